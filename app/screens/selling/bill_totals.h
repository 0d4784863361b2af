#pragma once
#include <QPointer>
#include <QWidget>
#include <optional>

class CartModel;
class NoticeBox;
class QGridLayout;
class QLabel;

// The amounts under a bill: subtotal, discount, tax, total, and for a sale not paid in full the
// amount paid now and the udhaar left; under them, what was set back for a user who may not give
// it (a hand-given price, a discount, udhaar). Follows the bill as it changes; holds nothing of
// its own.
class BillTotals : public QWidget {
  Q_OBJECT
public:
  explicit BillTotals(CartModel* model, QWidget* parent = nullptr);

  // What the bill's pay choice and typed amount take now, within 0 … total; none while the
  // amount typed for a part payment is one the paid field refuses.
  static std::optional<double> paidNow(const CartModel& bill, double total);
  // The amount label of a row ("subtotal", "discount", "tax", "total", "paid", "udhaar"); none
  // while the row is not shown.
  QLabel* amount(const QString& row) const;
  QLabel* caption(const QString& row) const;
  // Where the pay choice stands under the totals: the rows of the amount paid now and the udhaar
  // keep their room for a sale paid in full, so choosing Partial moves nothing below them.
  void keepPaymentRoom(bool keep);

protected:
  void changeEvent(QEvent* e) override;

private:
  void build();
  void refresh();
  QPointer<CartModel> _model;
  QGridLayout* _grid;
  NoticeBox* _setBack = nullptr;
  bool _keepPaymentRoom = false;
};
