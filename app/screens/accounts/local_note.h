#pragma once
#include <QWidget>

class NoticeBox;

// At the top of every section of the books: while the figures come from this device because the
// online service was out of reach, a warning that entries made online are missing. It follows
// the flag as it changes and takes no room while the flag is off.
class LocalNote : public QWidget {
  Q_OBJECT
public:
  explicit LocalNote(QWidget* parent = nullptr);
  NoticeBox* notice() const { return _notice; }

private:
  void follow(bool on);
  NoticeBox* _notice;
};
