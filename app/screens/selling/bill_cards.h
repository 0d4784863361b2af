#pragma once
#include <QFuture>
#include <functional>
#include <optional>

#include "core/values.h"

class CartModel;
class QWidget;

// The makers of a bill's customer, discount, payment and note cards and of the sale customer
// chooser. The checkout cards install them when the program starts; where one is not installed
// the bill form and the wide bill column leave its place empty (and the customer card of the
// bill column does nothing on a press).
struct BillCards {
  // The card for `bill`; compact is the wide bill column's form.
  using Card = std::function<QWidget*(CartModel* bill, bool compact, QWidget* parent)>;
  Card customer;
  Card discount;
  Card payment;
  Card note;
  // A saved customer ("uid", "name", "phone", "balance"), or none when the chooser closed.
  std::function<QFuture<std::optional<Row>>(QWidget* context)> pickCustomer;

  static BillCards& installed();
};
