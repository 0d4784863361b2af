#pragma once
#include <QList>
#include <QMargins>
#include <QPointer>
#include <QWidget>

#include "widgets/buttons/menu_button.h"

class ElideLabel;

// A page heading row: the page's way back when it lies above another page (none on a shell tab,
// whose side menu stands beside it), the translated title in large bold type (one line, ellipsis)
// with the translated subtitle below it when not empty, and the action controls at the right.
class PageHead : public QWidget {
  Q_OBJECT
public:
  PageHead(const QString& title, const QString& subtitle = QString(), const QList<QWidget*>& actions = {},
           const QMargins& padding = QMargins(), QWidget* parent = nullptr);
  void setTitle(const QString& title);
  void setSubtitle(const QString& subtitle);
  ElideLabel* titleLabel() const { return _title; }
  ElideLabel* subtitleLabel() const { return _subtitle; }
  // The leading back control; none once the page has put its own in its place.
  MenuButton* backButton() const { return _back; }
  void dropBackButton();

protected:
  void changeEvent(QEvent* e) override;

private:
  void retranslate();
  QString _titleSrc, _subtitleSrc;
  ElideLabel* _title;
  ElideLabel* _subtitle;
  QPointer<MenuButton> _back;
};
