/*
 * Writes shop records straight into the database and reads back what tests assert on. A medicine's
 * uid goes into batch, and the batch's uid into stockOf or a line. Reads and writes alike pass
 * through AppDb::call, and the row builders for batches and customers also run inside
 * Repo::_write, which hands them the Txn they insert with. Dates come from Clock, so fixToday has
 * to run before day for its results to be predictable.
 */
#pragma once
#include <QDate>
#include <QString>

#include "core/api_exception.h"
#include "core/clock.h"
#include "data/app_db.h"
#include "data/repo/detail.h"
#include "data/repo/frame.h"
#include "data/repo/medicines.h"
#include "data/txn.h"

// Small builders of shop records for repository tests; each runs on the database worker.
namespace ShopSeed {

// Fixes "now" at 10:00 on the given day so that expiry tests do not depend on the calendar.
inline void fixToday(const QDate& day) { Clock::setNow(QDateTime(day, QTime(10, 0))); }
// Negative offsets give past dates: with today fixed at 2025-06-15, day(-1) is "2025-06-14" and
// day(30) is "2025-07-15".
inline QString day(int offset) { return Clock::now().date().addDays(offset).toString(QStringLiteral("yyyy-MM-dd")); }

// Goes through the real save, so its rules apply to the row. The name and price arguments win over
// the same keys in extra, which is a copy, so the caller's row stays as it was.
inline QString medicine(const QString& name, double price, Row extra = {}) {
  extra.insert(QStringLiteral("name"), name);
  extra.insert(QStringLiteral("price"), price);
  return AppDb::call([&] { return Repo::saveMedicine(extra).value(QStringLiteral("uid")).toString(); });
}

// A batch with one "purchase" move of qty (none when qty is 0); expiry "" for an undated batch.
inline QString batch(const QString& med, double qty, const QString& expiry, double price = 0, double cost = 0,
                     const QString& batchNo = QStringLiteral("B1")) {
  return AppDb::call([&] {
    return Repo::_write([&](Txn& t) {
      const QString b = t.insert(QStringLiteral("batches"), Row{{QStringLiteral("medicine_uid"), med},
                                                                {QStringLiteral("batch_no"), batchNo},
                                                                {QStringLiteral("expiry"), expiry},
                                                                {QStringLiteral("cost"), cost},
                                                                {QStringLiteral("price"), price},
                                                                {QStringLiteral("received_at"), Repo::toDb()}});
      // The reference is fixed text: no purchase row is written, so a test that follows the move
      // back to its purchase finds none.
      Repo::detail::_move(t, med, b, QStringLiteral("purchase"), Repo::toDb(), QStringLiteral("P-00001"), qty);
      return b;
    });
  });
}

// The opening balance is stored on the customer's row alone; no sale or payment is written for it.
inline QString customer(const QString& name, const QString& phone, double opening = 0) {
  return AppDb::call([&] {
    return Repo::_write([&](Txn& t) {
      return t.insert(QStringLiteral("customers"), Row{{QStringLiteral("name"), name},
                                                       {QStringLiteral("phone"), phone},
                                                       {QStringLiteral("opening_balance"), opening},
                                                       {QStringLiteral("active"), 1},
                                                       {QStringLiteral("created_at"), Repo::toDb()}});
    });
  });
}

// Adds up the batch's moves: 10 in and 3 out give 7. SUM over no rows is NULL, which IFNULL turns
// into 0 for a batch without moves.
inline double stockOf(const QString& batchUid) {
  return AppDb::call([&] {
    return Repo::num(AppDb::db().scalar(
        QStringLiteral("SELECT IFNULL(SUM(qty_delta), 0) FROM stock_moves WHERE batch_uid = ?"), {batchUid}));
  });
}

// Reads a single value, so the statement must do the counting itself, as SELECT COUNT(*) does.
inline qint64 count(const QString& sql, const QVariantList& args = {}) {
  return AppDb::call([&] { return AppDb::db().scalar(sql, args).toLongLong(); });
}

// An argument left out leaves its key out of the row, while a price of 0 is a valid QVariant and
// is kept, so the two cases stay distinct.
inline Row line(const QString& med, const QVariant& qty, const QVariant& price = QVariant(), const QVariant& batch = QVariant(),
                const QVariant& pack = QVariant()) {
  Row l{{QStringLiteral("medicine_uid"), med}, {QStringLiteral("qty"), qty}};
  if (price.isValid()) l.insert(QStringLiteral("price"), price);
  if (batch.isValid()) l.insert(QStringLiteral("batch_uid"), batch);
  if (pack.isValid()) l.insert(QStringLiteral("pack_size"), pack);
  return l;
}

// The refusal that fn ends with on the worker; an ApiException with code "none" when it succeeded.
template <typename F>
ApiException refusal(F fn) {
  // Only ApiException is caught; an exception of another type goes on to the test.
  try {
    AppDb::call([&] { fn(); });
  } catch (const ApiException& e) {
    return e;
  }
  return ApiException(QStringLiteral("no refusal"), QStringLiteral("none"), 0);
}

}  // namespace ShopSeed
