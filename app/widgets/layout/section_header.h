#pragma once
#include <QMargins>
#include <QWidget>

class QLabel;

// A section heading: the translated title in the small title style, taking the free width, and an
// optional trailing control at the right end. The first heading of a second DeskColumns column
// takes deskHeadPad as its padding.
class SectionHeader : public QWidget {
  Q_OBJECT
public:
  SectionHeader(const QString& title, QWidget* trailing = nullptr, const QMargins& padding = QMargins(),
                QWidget* parent = nullptr);
  void setPadding(const QMargins& padding);
  QLabel* titleLabel() const { return _title; }

protected:
  void changeEvent(QEvent* e) override;

private:
  void retranslate();
  QString _titleSrc;
  QLabel* _title;
};
