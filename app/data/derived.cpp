#include "data/derived.h"

#include "data/book_postings.h"
#include "data/db.h"

namespace {

// Written without IF NOT EXISTS and on one line each, so that the text SQLite keeps for them is
// exactly this and a changed or missing piece shows by comparison.
const char* const kStockObjects[][3] = {
    {"table", "batch_stock",
     "CREATE TABLE batch_stock (batch_uid TEXT NOT NULL, medicine_uid TEXT NOT NULL, qty REAL NOT NULL DEFAULT 0, "
     "PRIMARY KEY (batch_uid, medicine_uid)) WITHOUT ROWID"},
    {"index", "batch_stock_medicine", "CREATE INDEX batch_stock_medicine ON batch_stock (medicine_uid)"},
    // No sync guard: pulled moves change stock like the shop's own.
    {"trigger", "batch_stock_move_ins",
     "CREATE TRIGGER batch_stock_move_ins AFTER INSERT ON stock_moves BEGIN "
     "INSERT INTO batch_stock (batch_uid, medicine_uid, qty) "
     "VALUES (IFNULL(NEW.batch_uid, ''), IFNULL(NEW.medicine_uid, ''), IFNULL(NEW.qty_delta, 0)) "
     "ON CONFLICT (batch_uid, medicine_uid) DO UPDATE SET qty = qty + excluded.qty; END"},
    {"trigger", "batch_stock_move_del",
     "CREATE TRIGGER batch_stock_move_del AFTER DELETE ON stock_moves BEGIN "
     "UPDATE batch_stock SET qty = qty - IFNULL(OLD.qty_delta, 0) "
     "WHERE batch_uid = IFNULL(OLD.batch_uid, '') AND medicine_uid = IFNULL(OLD.medicine_uid, ''); END"},
    {"trigger", "batch_stock_move_upd",
     "CREATE TRIGGER batch_stock_move_upd AFTER UPDATE OF batch_uid, medicine_uid, qty_delta ON stock_moves BEGIN "
     "UPDATE batch_stock SET qty = qty - IFNULL(OLD.qty_delta, 0) "
     "WHERE batch_uid = IFNULL(OLD.batch_uid, '') AND medicine_uid = IFNULL(OLD.medicine_uid, ''); "
     "INSERT INTO batch_stock (batch_uid, medicine_uid, qty) "
     "VALUES (IFNULL(NEW.batch_uid, ''), IFNULL(NEW.medicine_uid, ''), IFNULL(NEW.qty_delta, 0)) "
     "ON CONFLICT (batch_uid, medicine_uid) DO UPDATE SET qty = qty + excluded.qty; END"},
};

const QString kFill = QStringLiteral(
    "INSERT INTO %1batch_stock (batch_uid, medicine_uid, qty) SELECT IFNULL(batch_uid, ''), IFNULL(medicine_uid, ''), "
    "SUM(IFNULL(qty_delta, 0)) FROM stock_moves GROUP BY 1, 2");

}  // namespace

QStringList Derived::stockSchema() {
  QStringList out;
  for (const auto& o : kStockObjects) out << QString::fromLatin1(o[2]);
  return out;
}

QStringList Derived::extraIndexes() {
  // Document numbers: the next number is the last one plus one, read from the end of the index.
  static const char* const indexes[] = {
      "CREATE INDEX IF NOT EXISTS ix_sales_no ON sales(no)",
      "CREATE INDEX IF NOT EXISTS ix_payments_no ON payments(no)",
      "CREATE INDEX IF NOT EXISTS ix_purchases_no ON purchases(no)",
      "CREATE INDEX IF NOT EXISTS ix_quotations_no ON quotations(no)",
      "CREATE INDEX IF NOT EXISTS ix_payments_date ON payments(date)",
      // Covering: the figures of a period of sales read from the index alone, each sale's lines
      // from theirs, and what customers owe from two index walks.
      "CREATE INDEX IF NOT EXISTS ix_sales_date_figures ON sales(date, total, discount, tax, paid, uid)",
      "CREATE INDEX IF NOT EXISTS ix_sale_items_sale_figures ON sale_items(sale_uid, medicine_uid, qty, cost, amount)",
      "CREATE INDEX IF NOT EXISTS ix_sales_customer_total ON sales(customer_uid, total)",
      "CREATE INDEX IF NOT EXISTS ix_payments_customer_amount ON payments(customer_uid, amount)",
      // The batch lists run in expiry order with undated batches last: a page is read from the
      // head of this index instead of sorting every batch.
      "CREATE INDEX IF NOT EXISTS ix_batches_expiry_order ON batches((expiry IS NULL OR expiry = ''), expiry)",
      // The stock's history runs newest first over every move: a page is read from the end of
      // this index.
      "CREATE INDEX IF NOT EXISTS ix_stock_moves_date ON stock_moves(date)",
  };
  QStringList out;
  for (const char* s : indexes) out << QString::fromLatin1(s);
  // The books' line pages read the newest rows of each record through these.
  out << BookPostings::indexes();
  return out;
}

bool Derived::stockSound(Db& db) {
  for (const auto& o : kStockObjects) {
    const QVariant sql = db.scalar(QStringLiteral("SELECT sql FROM main.sqlite_master WHERE type = ? AND name = ?"),
                                   {QString::fromLatin1(o[0]), QString::fromLatin1(o[1])});
    if (sql.toString() != QLatin1String(o[2])) return false;
  }
  return true;
}

void Derived::ensure(Db& db) {
  for (const QString& s : extraIndexes()) db.exec(s);
  if (!BookPostings::keptSound(db)) BookPostings::makeKept(db);
  if (stockSound(db)) return;
  for (const auto& o : kStockObjects) {
    if (qstrcmp(o[0], "trigger") == 0) db.exec(QStringLiteral("DROP TRIGGER IF EXISTS main.%1").arg(QLatin1String(o[1])));
  }
  db.exec(QStringLiteral("DROP INDEX IF EXISTS main.batch_stock_medicine"));
  db.exec(QStringLiteral("DROP TABLE IF EXISTS main.batch_stock"));
  db.exec(QString::fromLatin1(kStockObjects[0][2]));
  db.exec(kFill.arg(QString()));
  for (size_t i = 1; i < std::size(kStockObjects); ++i) db.exec(QString::fromLatin1(kStockObjects[i][2]));
}

void Derived::standIn(Db& db) {
  if (stockSound(db)) return;
  db.exec(QStringLiteral("DROP TABLE IF EXISTS temp.batch_stock"));
  db.exec(QStringLiteral("CREATE TEMP TABLE batch_stock (batch_uid TEXT NOT NULL, medicine_uid TEXT NOT NULL, "
                         "qty REAL NOT NULL DEFAULT 0, PRIMARY KEY (batch_uid, medicine_uid)) WITHOUT ROWID"));
  db.exec(kFill.arg(QStringLiteral("temp.")));
}
