#pragma once
#include <QDate>
#include <QString>
#include <QVariant>

#include "core/api_exception.h"
#include "core/clock.h"
#include "core/money.h"
#include "data/app_db.h"
#include "data/repo/detail.h"
#include "data/repo/frame.h"
#include "data/repo/medicines.h"
#include "data/repo/sales.h"
#include "data/repo/settings.h"
#include "data/txn.h"

// Record builders for tests. They write rows the way the shop's own writes store them, without
// going through the operations under test, and run on the database worker. Every builder takes
// what the record is about first (medicine, quantity, expiry), then prices, then its name or number.
namespace Seed {

// Fixes "now" at 10:00 on the given day so that expiry tests do not depend on the calendar.
inline void fixToday(const QDate& day) { Clock::setNow(QDateTime(day, QTime(10, 0))); }
// The date `offset` days from now, as stored.
inline QString day(int offset) { return Clock::now().date().addDays(offset).toString(QStringLiteral("yyyy-MM-dd")); }

// A tablet medicine sold by the unit at `price`, cost 5, low-stock level 10; `fields` replace any
// of its columns (packing, category, cost, reorder level, barcodes).
inline QString medicine(const QString& name, double price = 10, const Row& fields = {}) {
  Row row{{"name", name},         {"generic", ""},     {"category_uid", QVariant()}, {"sku", ""},
          {"unit", "Tablet"},     {"reorder_level", 10}, {"price", price},           {"cost", 5},
          {"active", 1},          {"pack_unit", ""},   {"pack_size", 1},             {"strip_unit", ""},
          {"strip_size", 1},      {"buy_unit", "unit"}, {"sell_unit", "unit"},       {"strip_barcode", ""},
          {"pack_barcode", ""}};
  for (auto it = fields.cbegin(); it != fields.cend(); ++it) row.insert(it.key(), it.value());
  return AppDb::call([&] {
    return Repo::_write([&](Txn& t) {
      row.insert(QStringLiteral("created_at"), Repo::toDb());
      return t.insert(QStringLiteral("medicines"), row);
    });
  });
}

// A medicine stored through the medicine form's own save, for tests of what that save does (its
// opening stock, its postings): `fields` as the form sends them ("opening", packing, barcodes).
inline QString savedMedicine(const QString& name, double price, Row fields = {}) {
  fields.insert(QStringLiteral("name"), name);
  fields.insert(QStringLiteral("price"), price);
  return AppDb::call([&] { return Repo::saveMedicine(fields).value(QStringLiteral("uid")).toString(); });
}

// A batch with an opening stock move of qty (none when qty is 0). An empty expiry is an undated
// batch; price 0 sells at the medicine's price.
inline QString batch(const QString& medicineUid, double qty, const QString& expiry = {}, double price = 0,
                     double cost = 0, const QString& batchNo = QStringLiteral("B1")) {
  return AppDb::call([&] {
    return Repo::_write([&](Txn& t) {
      const QString b = t.insert(QStringLiteral("batches"),
                                 Row{{"medicine_uid", medicineUid}, {"batch_no", batchNo}, {"expiry", expiry},
                                     {"cost", cost}, {"price", price}, {"received_at", Repo::toDb()}});
      Repo::detail::_move(t, medicineUid, b, QStringLiteral("opening"), Repo::toDb(), QStringLiteral("Opening stock"),
                          qty);
      return b;
    });
  });
}

// One stock move on a batch (a sale, a count, a write-off), written as those writes do.
inline void move(const QString& medicineUid, const QString& batchUid, double qty, const QString& reason,
                 const QString& src = {}) {
  AppDb::call([&] {
    Repo::_write([&](Txn& t) { Repo::detail::_move(t, medicineUid, batchUid, reason, Repo::toDb(), reason, qty, src); });
  });
}

inline QString customer(const QString& name, const QString& phone, double opening = 0) {
  return AppDb::call([&] {
    return Repo::_write([&](Txn& t) {
      return t.insert(QStringLiteral("customers"), Row{{"name", name},
                                                       {"phone", phone},
                                                       {"opening_balance", opening},
                                                       {"active", 1},
                                                       {"created_at", Repo::toDb()}});
    });
  });
}

inline QString supplier(const QString& name, const QString& phone = {}, double opening = 0) {
  return AppDb::call([&] {
    return Repo::_write([&](Txn& t) {
      return t.insert(QStringLiteral("suppliers"), Row{{"name", name},
                                                       {"phone", phone},
                                                       {"opening_balance", opening},
                                                       {"active", 1},
                                                       {"created_at", Repo::toDb()}});
    });
  });
}

struct SaleLine {
  QString medicine;
  double qty;
  double price;
  double cost;
  QString batch;
  int pack = 1;  // the size of the level the line was sold in
};

// A sale as the sale write stores it: the row, its items with their stock moves and, when
// something was paid, the payment taken with it. Returns the sale uid.
inline QString sale(const QString& customerUid, const QString& date, double total, double paid,
                    const QList<SaleLine>& lines = {}, double discount = 0, double tax = 0) {
  return AppDb::call([&] {
    return Repo::_write([&](Txn& t) {
      const auto no = t.nextNo(QStringLiteral("sales"));
      double subtotal = 0;
      for (const SaleLine& l : lines) subtotal += Money::round2(l.qty * l.price);
      const QString uid = t.insert(
          QStringLiteral("sales"),
          Row{{"no", no ? QVariant(*no) : QVariant()}, {"customer_uid", customerUid.isEmpty() ? QVariant() : customerUid},
              {"customer_name", ""}, {"customer_phone", ""}, {"date", date}, {"subtotal", Money::round2(subtotal)},
              {"discount", discount}, {"tax", tax}, {"total", total}, {"paid", paid}, {"note", ""},
              {"created_at", Repo::toDb()}});
      const QString ref = Repo::docNo(QStringLiteral("S"), no ? QVariant(*no) : QVariant());
      for (const SaleLine& l : lines) {
        t.insert(QStringLiteral("sale_items"),
                 Row{{"sale_uid", uid}, {"medicine_uid", l.medicine}, {"batch_uid", l.batch}, {"qty", l.qty},
                     {"price", l.price}, {"cost", l.cost}, {"amount", Money::round2(l.qty * l.price)}, {"pack_size", l.pack}});
        if (!l.batch.isEmpty())
          t.insert(QStringLiteral("stock_moves"),
                   Row{{"medicine_uid", l.medicine}, {"batch_uid", l.batch}, {"date", date}, {"qty_delta", -l.qty},
                       {"reason", "sale"}, {"ref", ref}, {"src_uid", uid}, {"worth", -Money::round2(l.qty * l.cost)}});
      }
      if (paid > 0) {
        const auto pno = t.nextNo(QStringLiteral("payments"));
        t.insert(QStringLiteral("payments"),
                 Row{{"no", pno ? QVariant(*pno) : QVariant()},
                     {"customer_uid", customerUid.isEmpty() ? QVariant() : customerUid}, {"sale_uid", uid},
                     {"date", date}, {"amount", paid}, {"method", "cash"}, {"note", ""}, {"created_at", Repo::toDb()},
                     {"account_code", ""}});
      }
      return uid;
    });
  });
}

struct PurchaseLine {
  QString medicine;
  double qty;   // smallest units
  double cost;  // per smallest unit
  double price = 0;
  int pack = 1;  // the size of the level the line was typed in
  QString batchNo = QStringLiteral("B1");
  QString expiry = {};
};

// A purchase as the purchase write stores it: the row (a blank invoice number takes the
// purchase's own number), a new batch with its item and stock move per line and, when something
// was paid, the supplier payment made with it. The total is the lines' amounts. Returns the
// purchase uid.
inline QString purchase(const QString& supplierUid, const QString& date, double paid, const QList<PurchaseLine>& lines,
                        const QString& invoiceNo = {}, const QString& note = {}) {
  return AppDb::call([&] {
    return Repo::_write([&](Txn& t) {
      const auto no = t.nextNo(QStringLiteral("purchases"));
      const QString ref = Repo::docNo(QStringLiteral("P"), no ? QVariant(*no) : QVariant());
      const QVariant supplier = supplierUid.isEmpty() ? QVariant() : QVariant(supplierUid);
      double total = 0;
      for (const PurchaseLine& l : lines) total += Repo::lineAmount(l.qty, l.cost, l.pack);
      total = Money::round2(total);
      const QString uid = t.insert(
          QStringLiteral("purchases"),
          Row{{"no", no ? QVariant(*no) : QVariant()}, {"supplier_uid", supplier},
              {"invoice_no", invoiceNo.isEmpty() && no ? ref : invoiceNo}, {"date", date}, {"total", total},
              {"paid", paid}, {"note", note}, {"created_at", Repo::toDb()}});
      for (const PurchaseLine& l : lines) {
        const QString batch = t.insert(QStringLiteral("batches"),
                                       Row{{"medicine_uid", l.medicine}, {"supplier_uid", supplier}, {"purchase_uid", uid},
                                           {"batch_no", l.batchNo}, {"expiry", l.expiry}, {"cost", l.cost},
                                           {"price", l.price}, {"received_at", date}});
        t.insert(QStringLiteral("purchase_items"),
                 Row{{"purchase_uid", uid}, {"medicine_uid", l.medicine}, {"batch_uid", batch}, {"qty", l.qty},
                     {"cost", l.cost}, {"price", l.price}, {"amount", Repo::lineAmount(l.qty, l.cost, l.pack)},
                     {"pack_size", l.pack}});
        Repo::detail::_move(t, l.medicine, batch, QStringLiteral("purchase"), date, ref, l.qty, uid);
      }
      if (paid > 0)
        t.insert(QStringLiteral("supplier_payments"),
                 Row{{"supplier_uid", supplier}, {"purchase_uid", uid}, {"date", date}, {"amount", paid},
                     {"method", "cash"}, {"note", ""}, {"created_at", Repo::toDb()}, {"account_code", ""}});
      return uid;
    });
  });
}

// The batch that a purchase's line went into (its first one unless told).
inline QString purchaseBatch(const QString& purchaseUid, int line = 0) {
  return AppDb::call([&] {
    return AppDb::db()
        .scalar(QStringLiteral("SELECT batch_uid FROM purchase_items WHERE purchase_uid = ? ORDER BY rowid LIMIT 1 OFFSET ?"),
                {purchaseUid, line})
        .toString();
  });
}

// A medicine of the shared catalogue that the shop has not taken yet.
inline void catalogMedicine(const QString& uid, const QString& name, double price = 12, const QString& sku = {},
                            const QString& categoryUid = {}) {
  AppDb::call([&] {
    AppDb::db().run(QStringLiteral("INSERT INTO catalog_medicines (uid, name, price, sku, category_uid, active) "
                                   "VALUES (?, ?, ?, ?, ?, 1)"),
                    {uid, name, price, sku, categoryUid.isEmpty() ? QVariant() : QVariant(categoryUid)});
  });
}

// A category of the shared catalogue that the shop has not taken yet.
inline void catalogCategory(const QString& uid, const QString& name) {
  AppDb::call([&] {
    AppDb::db().run(QStringLiteral("INSERT INTO catalog_categories (uid, name) VALUES (?, ?)"), {uid, name});
  });
}

inline void setting(const QString& key, const QString& value) {
  AppDb::call([&] { Repo::saveSettings({{key, value}}); });
}

// A line of a sale, purchase or quotation body as the screens send it.
inline Row line(const QString& med, const QVariant& qty, const QVariant& price = QVariant(), const QVariant& batch = QVariant(),
                const QVariant& pack = QVariant()) {
  Row l{{"medicine_uid", med}, {"qty", qty}};
  if (price.isValid()) l.insert(QStringLiteral("price"), price);
  if (batch.isValid()) l.insert(QStringLiteral("batch_uid"), batch);
  if (pack.isValid()) l.insert(QStringLiteral("pack_size"), pack);
  return l;
}

// The stock left in a batch.
inline double stockOf(const QString& batchUid) {
  return AppDb::call([&] {
    return Repo::num(AppDb::db().scalar(
        QStringLiteral("SELECT IFNULL(SUM(qty_delta), 0) FROM stock_moves WHERE batch_uid = ?"), {batchUid}));
  });
}

// Rows where the per-batch stock table and the sum of the moves disagree (keyed by batch and
// medicine uid as the table keys them): none while the table is right.
inline const QString kStockDriftSql = QStringLiteral(
    "SELECT k.b AS batch_uid, k.m AS medicine_uid, t.qty AS kept, s.q AS summed FROM "
    "(SELECT batch_uid AS b, medicine_uid AS m FROM batch_stock UNION "
    "SELECT IFNULL(batch_uid, ''), IFNULL(medicine_uid, '') FROM stock_moves) k "
    "LEFT JOIN batch_stock t ON t.batch_uid = k.b AND t.medicine_uid = k.m "
    "LEFT JOIN (SELECT IFNULL(batch_uid, '') AS b, IFNULL(medicine_uid, '') AS m, SUM(qty_delta) AS q "
    "FROM stock_moves GROUP BY 1, 2) s ON s.b = k.b AND s.m = k.m "
    "WHERE ABS(IFNULL(t.qty, 0) - IFNULL(s.q, 0)) > 0.000001");
inline qint64 stockDrift() {
  return AppDb::call([] { return qint64(AppDb::db().query(kStockDriftSql).size()); });
}

// The number of rows that match a condition (constant SQL from the test).
inline qint64 count(const QString& sql, const QVariantList& args = {}) {
  return AppDb::call([&] { return AppDb::db().scalar(sql, args).toLongLong(); });
}

// The refusal that fn ends with on the worker; an ApiException with code "none" when it succeeded.
template <typename F>
ApiException refusal(F fn) {
  try {
    AppDb::call([&] { fn(); });
  } catch (const ApiException& e) {
    return e;
  }
  return ApiException(QStringLiteral("no refusal"), QStringLiteral("none"), 0);
}

}  // namespace Seed
