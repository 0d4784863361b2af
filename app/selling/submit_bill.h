#pragma once
#include <QException>
#include <QFuture>
#include <QString>
#include <QVariant>
#include <exception>
#include <memory>
#include <optional>

#include "core/values.h"

class CartModel;

// A fault of the bill itself, found before anything is sent; carries the English message for
// the user (screens show it through tr) and the part of the bill it is about, for a screen to
// say it there.
class BillProblem : public QException {
public:
  enum class Part { bill, paid, customer };
  explicit BillProblem(QString message, Part part = Part::bill)
      : _message(std::move(message)), _utf8(_message.toUtf8()), _part(part) {}
  const QString& message() const { return _message; }
  Part part() const { return _part; }
  void raise() const override { throw *this; }
  BillProblem* clone() const override { return new BillProblem(*this); }
  const char* what() const noexcept override { return _utf8.constData(); }

private:
  QString _message;
  QByteArray _utf8;
  Part _part;
};

// What a saved bill became.
struct BillSaved {
  bool quote = false;
  QString uid;
  QString no;  // S-00042, Q-00012, or empty when the reply had none
  // A sale's detail as read back, or a small record of it when the read failed; none for a
  // quotation.
  std::optional<Row> sale;
};

// Turns an open bill into a stored sale or quotation through the request client. Checks the
// bill and the user's rights first, in a fixed order; a sale goes under the bill's retry
// reference (kept with the open bills before it is sent), so sending the unchanged bill again
// stores one sale. Never shows anything and never closes the bill.
QFuture<BillSaved> submitBill(const std::shared_ptr<CartModel>& bill);
// The "paid" of a sale: none (invalid) when paid in full, else the amount paid now. Throws
// BillProblem.
QVariant billPaid(const CartModel& bill);
// Whether the sale, as its payment stands typed, leaves money owing: on udhaar, or paid in part
// with an amount below the total or none that can be read yet. Paid in full, or in part with the
// whole total, leaves nothing owing, and a walk-in bill needs no saved customer.
bool billLeavesUdhaar(const CartModel& bill);
// The English message to show for a failure of the road: a BillProblem's or an ApiException's,
// else "Something went wrong. Please try again.".
QString billErrorText(const std::exception_ptr& error);

// The body pieces, public for the callers that show them.
Row _baseBody(const CartModel& bill);
QVariantList _lines(const CartModel& bill);
