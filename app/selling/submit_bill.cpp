/*
 * Checks an open bill, builds its request body and posts it as a quotation or a sale. submitBill
 * picks the road and turns whatever is thrown before the sending into a failed future, so a caller
 * meets faults of the bill and of the request in one place, and billErrorText puts both into
 * words. The sale road settles the payment first, then takes the bill's reference, flushes a new
 * one to the open bills, posts, and reads the stored sale back. Both roads share _baseBody and
 * _lines, which hold back prices and discounts that the user has no right to set.
 */
#include "selling/submit_bill.h"

#include <QCoreApplication>
#include <cmath>

#include "core/api_exception.h"
#include "core/money.h"
#include "data/repo/frame.h"
#include "selling/bill_book.h"
#include "selling/cart_model.h"
#include "services/api_client.h"
#include "services/session.h"

namespace {
bool can(const char* right) { return Session::instance().can(QString::fromLatin1(right)); }

// Leaves the sale empty: a quotation keeps it so, and submitSale fills it after the read-back.
BillSaved savedFrom(const QVariant& reply, bool quote) {
  const Row r = asMap(reply);
  return BillSaved{quote, asStr(r.value(QStringLiteral("uid"))), asStr(r.value(QStringLiteral("no"))), std::nullopt};
}

QFuture<BillSaved> submitQuotation(const CartModel& bill) {
  if (!can("quotations.add")) throw BillProblem(QStringLiteral("You cannot make quotations."));
  // A quotation takes no stock: each attempt is a new record.
  Row body = _baseBody(bill);
  body.insert(QStringLiteral("uid"), Repo::newUid());
  return ApiClient::instance().post(QStringLiteral("/quotations"), body).then([](const QVariant& reply) {
    return savedFrom(reply, true);
  });
}

QFuture<BillSaved> submitSale(const std::shared_ptr<CartModel>& bill) {
  if (!can("sales.add")) throw BillProblem(QStringLiteral("You cannot make sales."));
  // Throws on a payment that cannot stand, so it comes before the bill is asked for its reference
  // and before anything is sent.
  const QVariant paid = billPaid(*bill);
  const double total = bill->total(Session::instance().taxPercent());
  // Has to be read before saleRef() below: once the bill has its reference, a new one could not be
  // told from an old one and the flush would be skipped.
  const bool fresh = bill->ref().isEmpty();
  Row body = _baseBody(*bill);
  body.insert(QStringLiteral("uid"), bill->saleRef());
  body.insert(QStringLiteral("paid"), paid);
  body.insert(QStringLiteral("method"), bill->method());
  // On udhaar no money comes in, so no account is named.
  body.insert(QStringLiteral("account_code"),
              bill->pay() == QLatin1String("udhaar") ? QString() : bill->account());

  // A new reference is stored with the open bills before the sale is sent: should the program
  // end before the answer is seen, the bill comes back with it and a second send stores nothing.
  BillBook* book = BillBook::of(bill.get());
  // A bill that already had its reference, or that belongs to no book, goes on at once.
  QFuture<void> kept = fresh && book ? book->flush() : QtFuture::makeReadyFuture();
  QObject* ui = QCoreApplication::instance();
  // A cancelled flush would skip the steps after it, so it is turned into a finished one and the
  // sale is still sent. A flush that fails with an exception does stop the sale, and the caller
  // gets that failure.
  return kept.onCanceled(ui, [] {})
      .then(ui, [body] { return ApiClient::instance().post(QStringLiteral("/sales"), body); })
      .unwrap()
      .then(ui,
            [total](const QVariant& reply) {
              const BillSaved saved = savedFrom(reply, false);
              // Stands in for the detail when the read fails: the total is the one worked out
              // before the sending, and the list of items is empty.
              const Row fallback{{QStringLiteral("uid"), saved.uid},
                                 {QStringLiteral("ref"), saved.no},
                                 {QStringLiteral("total"), total},
                                 {QStringLiteral("items"), QVariantList()}};
              // The sale is stored whatever the read-back does.
              return ApiClient::instance()
                  .get(QStringLiteral("/sales/") + saved.uid)
                  .then([](const QVariant& v) { return asMap(v); })
                  .onFailed([fallback] { return fallback; })
                  .then([saved](const Row& sale) {
                    BillSaved out = saved;
                    out.sale = sale;
                    return out;
                  });
            })
      .unwrap();
}
}  // namespace

QFuture<BillSaved> submitBill(const std::shared_ptr<CartModel>& bill) {
  try {
    if (!bill || bill->isEmpty()) throw BillProblem(QStringLiteral("Add medicines first."));
    return bill->quote() ? submitQuotation(*bill) : submitSale(bill);
  } catch (...) {
    return QtFuture::makeExceptionalFuture<BillSaved>(std::current_exception());
  }
}

// With a total of 500, udhaar gives 0 and a partial payment of 200 gives 200. A partial payment of
// 500 or 600 leaves the result invalid, the same as paid in full, and then neither the udhaar
// right nor a saved customer is asked for.
QVariant billPaid(const CartModel& bill) {
  const double total = bill.total(Session::instance().taxPercent());
  QVariant paid;
  if (bill.pay() == QLatin1String("udhaar")) {
    paid = 0.0;
  } else if (bill.pay() == QLatin1String("partial")) {
    // "nan" and "inf" are no amount of money: parseNumber refuses them with every other word.
    double typed = 0;
    if (!parseNumber(bill.paid().trimmed(), &typed) || typed < 0)
      throw BillProblem(QStringLiteral("Enter the amount paid."), BillProblem::Part::paid);
    if (typed < total && !Money::sameAmount(typed, total)) paid = typed;
  }
  // A value here means that money stays owing, which takes both the right to sell so and a saved
  // customer who owes it.
  if (paid.isValid()) {
    if (!can("sale.udhaar"))
      throw BillProblem(QStringLiteral("The full amount must be paid. You cannot sell on udhaar."));
    if (bill.customerUid().isEmpty())
      throw BillProblem(QStringLiteral("Udhaar needs a saved customer. Choose or add one."), BillProblem::Part::customer);
  }
  return paid;
}

// Answers where billPaid would throw, so it can be asked while the amount is still being typed. An
// unreadable or negative amount, or a total not yet known, counts as owing.
bool billLeavesUdhaar(const CartModel& bill) {
  if (bill.quote()) return false;
  if (bill.pay() == QLatin1String("udhaar")) return true;
  if (bill.pay() != QLatin1String("partial")) return false;
  double typed = 0;
  if (!parseNumber(bill.paid().trimmed(), &typed) || typed < 0) return true;
  const std::optional<double> total = bill.knownTotal(Session::instance().taxPercent());
  if (!total) return true;
  return typed < *total && !Money::sameAmount(typed, *total);
}

// Rethrows the stored exception to sort it by type; a null pointer falls through to the general
// message.
QString billErrorText(const std::exception_ptr& error) {
  try {
    if (error) std::rethrow_exception(error);
  } catch (const BillProblem& e) {
    return e.message();
  } catch (const ApiException& e) {
    return e.message();
  } catch (...) {
  }
  return QStringLiteral("Something went wrong. Please try again.");
}

// Without the sale.discount right the discount goes as 0, whatever the bill holds.
Row _baseBody(const CartModel& bill) {
  const bool discount = can("sale.discount");
  return Row{{QStringLiteral("customer_uid"), bill.customerUid().isEmpty() ? QVariant() : bill.customerUid()},
             {QStringLiteral("customer_name"), bill.customerName().trimmed()},
             {QStringLiteral("customer_phone"), bill.customerPhone().trimmed()},
             {QStringLiteral("lines"), _lines(bill)},
             {QStringLiteral("discount"), discount ? bill.discount() : 0.0},
             {QStringLiteral("discount_type"),
              bill.discountPercent() ? QStringLiteral("percent") : QStringLiteral("amount")},
             {QStringLiteral("note"), bill.note().trimmed()}};
}

// A price is sent just when the user holds sale.price and the line was repriced; a repriced line
// without that right goes as -1 too.
QVariantList _lines(const CartModel& bill) {
  const bool price = can("sale.price");
  QVariantList out;
  for (const CartLine& l : bill.lines()) {
    Row line{{QStringLiteral("medicine_uid"), l.uid},
             {QStringLiteral("pack_size"), l.lineSize},
             {QStringLiteral("qty"), l.qty},
             // -1: the repository prices each batch the stock comes from at its own price.
             {QStringLiteral("price"), price && l.repriced() ? QVariant(l.price) : QVariant(-1)}};
    if (!l.batch.isEmpty()) line.insert(QStringLiteral("batch_uid"), l.batch);
    out << line;
  }
  return out;
}
