#pragma once
#include <QString>
#include <QVariant>

#include "core/money.h"
#include "data/app_db.h"
#include "data/repo/frame.h"
#include "data/repo/settings.h"
#include "data/txn.h"

// Small record builders for repository tests. They write rows the way the shop's own writes
// store them, without going through the operations under test.
namespace Seed {

inline QString medicine(const QString& name, double price = 10, double cost = 5, const QString& categoryUid = {},
                        double reorder = 10) {
  return AppDb::call([=] {
    return Repo::_write([&](Txn& t) {
      return t.insert(QStringLiteral("medicines"),
                      Row{{"name", name}, {"generic", ""}, {"category_uid", categoryUid.isEmpty() ? QVariant() : categoryUid},
                          {"sku", ""}, {"unit", "Tablet"}, {"reorder_level", reorder}, {"price", price}, {"cost", cost},
                          {"active", 1}, {"created_at", Repo::toDb()}, {"pack_unit", ""}, {"pack_size", 1},
                          {"strip_unit", ""}, {"strip_size", 1}, {"buy_unit", "unit"}, {"sell_unit", "unit"},
                          {"strip_barcode", ""}, {"pack_barcode", ""}});
    });
  });
}

// A batch with opening stock (no move when qty is 0).
inline QString batch(const QString& medicineUid, double qty, double cost = 5, double price = 10,
                     const QString& expiry = {}, const QString& batchNo = QStringLiteral("001")) {
  return AppDb::call([=] {
    return Repo::_write([&](Txn& t) {
      const QString b = t.insert(QStringLiteral("batches"),
                                 Row{{"medicine_uid", medicineUid}, {"batch_no", batchNo}, {"expiry", expiry},
                                     {"cost", cost}, {"price", price}, {"received_at", Repo::toDb()}});
      if (qty != 0)
        t.insert(QStringLiteral("stock_moves"),
                 Row{{"medicine_uid", medicineUid}, {"batch_uid", b}, {"date", Repo::toDb()}, {"qty_delta", qty},
                     {"reason", "opening"}, {"ref", "Opening stock"}, {"src_uid", ""}});
      return b;
    });
  });
}

// One stock move on a batch (a sale, a count, a write-off), written as those writes do.
inline void move(const QString& medicineUid, const QString& batchUid, double qty, const QString& reason,
                 const QString& src = {}) {
  AppDb::call([=] {
    Repo::_write([&](Txn& t) {
      t.insert(QStringLiteral("stock_moves"),
               Row{{"medicine_uid", medicineUid}, {"batch_uid", batchUid}, {"date", Repo::toDb()}, {"qty_delta", qty},
                   {"reason", reason}, {"ref", reason}, {"src_uid", src}});
    });
  });
}

struct SaleLine {
  QString medicine;
  double qty;
  double price;
  double cost;
  QString batch;
};

// A sale as the sale write stores it: the row, its items with their stock moves and, when
// something was paid, the payment taken with it. Returns the sale uid.
inline QString sale(const QString& customerUid, const QString& date, double total, double paid,
                    const QList<SaleLine>& lines = {}, double discount = 0, double tax = 0) {
  return AppDb::call([=] {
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
                     {"price", l.price}, {"cost", l.cost}, {"amount", Money::round2(l.qty * l.price)}, {"pack_size", 1}});
        if (!l.batch.isEmpty())
          t.insert(QStringLiteral("stock_moves"),
                   Row{{"medicine_uid", l.medicine}, {"batch_uid", l.batch}, {"date", date}, {"qty_delta", -l.qty},
                       {"reason", "sale"}, {"ref", ref}, {"src_uid", uid}});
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

inline void setting(const QString& key, const QString& value) {
  AppDb::call([=] { Repo::saveSettings({{key, value}}); });
}

// The number of rows of a table that match a condition (constant SQL from the test).
inline qint64 count(const QString& sql, const QVariantList& args = {}) {
  return AppDb::call([=] { return AppDb::db().scalar(sql, args).toLongLong(); });
}

}  // namespace Seed
