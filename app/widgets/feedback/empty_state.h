#pragma once
#include <QWidget>
#include <functional>

class IconBadge;
class QAbstractButton;
class QLabel;

// Stands in for a list or view with nothing to show: a large green icon badge, the translated
// title, the translated text when given (muted), and the action button when given.
class EmptyState : public QWidget {
  Q_OBJECT
public:
  EmptyState(const QString& icon, const QString& title, const QString& text = QString(),
             QAbstractButton* action = nullptr, QWidget* parent = nullptr);
  IconBadge* badge() const { return _badge; }
  QLabel* titleLabel() const { return _title; }
  QLabel* textLabel() const { return _text; }
  // A text put together from translated words and values, made again at each language change
  // (a fixed text is simply translated again).
  void setTextMaker(std::function<QString()> make);

protected:
  void changeEvent(QEvent* e) override;

private:
  void retranslate();
  QString _titleSrc, _textSrc;
  std::function<QString()> _make;
  IconBadge* _badge;
  QLabel* _title;
  QLabel* _text;
};
