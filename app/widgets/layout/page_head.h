#pragma once
#include <QList>
#include <QMargins>
#include <QWidget>

class ElideLabel;

// A page heading row: the translated title in large bold type (one line, ellipsis) with the
// translated subtitle below it when not empty, and the action controls at the right.
class PageHead : public QWidget {
  Q_OBJECT
public:
  PageHead(const QString& title, const QString& subtitle = QString(), const QList<QWidget*>& actions = {},
           const QMargins& padding = QMargins(), QWidget* parent = nullptr);
  void setTitle(const QString& title);
  void setSubtitle(const QString& subtitle);
  ElideLabel* titleLabel() const { return _title; }
  ElideLabel* subtitleLabel() const { return _subtitle; }

protected:
  void changeEvent(QEvent* e) override;

private:
  void retranslate();
  QString _titleSrc, _subtitleSrc;
  ElideLabel* _title;
  ElideLabel* _subtitle;
};
