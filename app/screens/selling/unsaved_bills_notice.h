#pragma once
#include "widgets/feedback/notice_box.h"

class ApiException;
class BillBook;

// Above the bills while the open bills' last write has failed: why, that the bills on screen are
// the only copy now, and that they are written by themselves once they can be. It hides as soon
// as a write lands and comes back with the next failure.
class UnsavedBillsNotice : public NoticeBox {
  Q_OBJECT
public:
  explicit UnsavedBillsNotice(BillBook* book, QWidget* parent = nullptr);
  // In the language shown.
  static QString textFor(const ApiException& why);

protected:
  void changeEvent(QEvent* e) override;

private:
  void follow();
  BillBook* _book;
};
