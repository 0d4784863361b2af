#pragma once
#include <QWidget>

class QLabel;
class QPushButton;

// The window of a copy of the program that was turned away because another copy runs on the
// same data: it says so and closes with OK or Esc.
class SecondCopyNotice : public QWidget {
  Q_OBJECT
public:
  explicit SecondCopyNotice(QWidget* parent = nullptr);

  static QString titleText();
  static QString bodyText();
  QLabel* titleLabel() const { return _title; }
  QLabel* textLabel() const { return _text; }

protected:
  void keyPressEvent(QKeyEvent* e) override;

private:
  QLabel* _title;
  QLabel* _text;
  QPushButton* _ok;
};
