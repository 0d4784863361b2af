#pragma once
#include <QWidget>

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

protected:
  void changeEvent(QEvent* e) override;

private:
  void retranslate();
  QString _titleSrc, _textSrc;
  IconBadge* _badge;
  QLabel* _title;
  QLabel* _text;
};
