#pragma once
#include <QWidget>

class QLabel;
class QPushButton;

// The window of a copy of the program that does not start: another copy runs on the same data,
// or the data folder could not be locked. It says so and closes with OK or Esc.
class SecondCopyNotice : public QWidget {
  Q_OBJECT
public:
  // Another copy runs on the same data.
  explicit SecondCopyNotice(QWidget* parent = nullptr);
  // The data folder, as the system writes its path, could not be locked.
  explicit SecondCopyNotice(const QString& unlockedFolder, QWidget* parent = nullptr);

  static QString titleText();
  static QString bodyText();
  static QString noLockTitleText();
  static QString noLockBodyText(const QString& folder);
  QLabel* titleLabel() const { return _title; }
  QLabel* textLabel() const { return _text; }

protected:
  void keyPressEvent(QKeyEvent* e) override;

private:
  SecondCopyNotice(const QString& title, const QString& body, QWidget* parent);
  QLabel* _title;
  QLabel* _text;
  QPushButton* _ok;
};
