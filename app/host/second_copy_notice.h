#pragma once
#include <QWidget>

class QLabel;
class QPushButton;

// The window of a copy of the program that does not start: another copy runs on the same data,
// the data folder could not be locked, or the data file could be reached by another path. It
// says so and closes with OK or Esc.
class SecondCopyNotice : public QWidget {
  Q_OBJECT
public:
  // Another copy runs on the same data.
  explicit SecondCopyNotice(QWidget* parent = nullptr);
  // The data folder, as the system writes its path, could not be locked.
  explicit SecondCopyNotice(const QString& unlockedFolder, QWidget* parent = nullptr);

  // The data file, or a side file of it, as the system writes its path, is a symbolic link that
  // leads to target, or has another name (a hard link) when target is empty.
  static SecondCopyNotice* linked(const QString& file, const QString& target, QWidget* parent = nullptr);

  static QString titleText();
  static QString bodyText();
  static QString noLockTitleText();
  static QString noLockBodyText(const QString& folder);
  static QString linkedTitleText();
  static QString linkedBodyText(const QString& file, const QString& target);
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
