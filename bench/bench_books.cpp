// The books on a realistic shop (bench_repo's 100,000 sales, plus purchases, supplier payments
// and vouchers): each read is timed right after a write (the first call) and again (repeated),
// beside the least SQL that computes the same sums with aggregate queries through the project's
// wrapper and beside its least work through SQLite's C API on the same connection (the file's
// kept sums by day, statements prepared once, columns folded as they are stepped); a sale written
// between books reads is timed beside its own least work. Then as the screens ask: the accounts
// overview and the journal's first page on the reads' own connection beside the worker, each right
// after a sale, beside their least work through SQLite's C API on a read-only connection of its
// own, also right after a sale (statements prepared once, columns read by type and folded as
// they are stepped, no row built), and a sale saved while the journal is loading
// beside a sale saved alone.
//
// Build in Release (scripts/build.sh) and run build/bench/bench_books [runs] [kept folder] [only]; with
// `only`, just the books reads whose names hold it.
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFutureWatcher>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <vector>
#include <memory>

#include "bench_shop.h"
#include "data/books.h"
#include "data/repo/sales.h"
#include <QThread>

using namespace benchshop;

namespace {

constexpr int kSuppliers = 60;
constexpr int kPurchases = 5000;
constexpr int kVouchers = 3000;

// Purchases with their supplier payments and the user's vouchers, on top of the shared shop.
void seedBooks() {
  Db& db = AppDb::db();
  QRandomGenerator r(7);
  const QString today = Repo::todayKey();
  const QString start = Repo::addDays(today, -365);
  db.exec("PRAGMA journal_mode = OFF");
  db.exec("PRAGMA synchronous = OFF");
  db.run("UPDATE sync_flag SET applying = 1");
  Books::ensureChart(db);
  Transaction tx(db);
  QStringList suppliers;
  for (int i = 0; i < kSuppliers; ++i) {
    suppliers << hex(r);
    db.run("INSERT INTO suppliers (uid, name, phone, email, address, opening_balance, note, active, created_at) "
           "VALUES (?, ?, '', '', '', ?, '', 1, ?)",
           {suppliers.last(), QStringLiteral("Supplier %1").arg(i), double(r.bounded(5000)), start + " 09:00:00"});
  }
  QStringList medicines;
  for (const QVariant& v : db.query("SELECT uid FROM medicines ORDER BY rowid")) medicines << v.toMap().value("uid").toString();
  for (int p = 0; p < kPurchases; ++p) {
    const QString uid = hex(r), date = Repo::addDays(start, p * 365 / kPurchases) + " 11:00:00";
    const double total = Repo::round2(100 + r.bounded(500000) / 100.0);
    const QString sup = suppliers[r.bounded(kSuppliers)];
    db.run("INSERT INTO purchases (uid, no, supplier_uid, invoice_no, date, total, paid, note, created_at) VALUES "
           "(?, ?, ?, ?, ?, ?, ?, '', ?)",
           {uid, p + 1, sup, QStringLiteral("INV-%1").arg(p), date, total, total / 2, date});
    // Each purchase brings one box into a batch of its own, as the program records a purchase, so
    // the books' stock and the batches' worth stay one figure on this file too.
    const QString med = medicines[r.bounded(int(medicines.size()))], batch = hex(r);
    db.run("INSERT INTO batches (uid, medicine_uid, supplier_uid, purchase_uid, batch_no, expiry, cost, price, "
           "received_at) VALUES (?, ?, ?, ?, ?, ?, ?, 0, ?)",
           {batch, med, sup, uid, QStringLiteral("P%1").arg(p + 1), Repo::addDays(today, 400), total, date});
    db.run("INSERT INTO purchase_items (uid, purchase_uid, medicine_uid, batch_uid, qty, cost, price, amount, "
           "pack_size) VALUES (?, ?, ?, ?, 1, ?, 0, ?, 1)",
           {hex(r), uid, med, batch, total, total});
    db.run("INSERT INTO stock_moves (uid, medicine_uid, batch_uid, date, qty_delta, reason, ref, src_uid, worth) "
           "VALUES (?, ?, ?, ?, 1, 'purchase', ?, ?, ?)",
           {hex(r), med, batch, date, Repo::docNo("P", p + 1), uid, total});
    db.run("INSERT INTO supplier_payments (uid, supplier_uid, purchase_uid, date, amount, method, note, created_at, "
           "account_code) VALUES (?, ?, ?, ?, ?, ?, '', ?, '')",
           {hex(r), sup, uid, date, Repo::round2(total / 2), r.bounded(2) ? "cash" : "bank", date});
  }
  const QVariantList ids = db.query("SELECT id, code FROM acc_accounts");
  QHash<QString, qint64> id;
  for (const QVariant& v : ids) id.insert(v.toMap().value("code").toString(), v.toMap().value("id").toLongLong());
  static const char* expenses[] = {"4002", "4003", "4004", "4010"};
  for (int v = 0; v < kVouchers; ++v) {
    const QString date = Repo::addDays(start, v * 365 / kVouchers);
    db.run("INSERT INTO acc_vouchers (kind, no, date, debit_account_id, credit_account_id, amount, note, party, staff, "
           "created_at, updated_at, deleted, uploaded) VALUES ('expense', ?, ?, ?, ?, ?, 'bench', '', 'Ali', ?, ?, 0, 0)",
           {v + 1, date, id.value(expenses[v % 4]), id.value(v % 3 ? "1001" : "1002"), double(100 + r.bounded(5000)),
            date + " 12:00:00", date + " 12:00:00"});
  }
  tx.commit();
  db.run("UPDATE sync_flag SET applying = 0");
  db.exec("PRAGMA journal_mode = WAL");
}

// --- the least SQL: the same sums, written directly -------------------------------------------

const QString kDated = QStringLiteral("date < ?1");

// Every sum the statements need up to a day (and, with from, the part from that day on).
void leastSums(Db& db, const QString& end, const QString& from) {
  const QVariantList a{end, from.isEmpty() ? QStringLiteral("0000") : from};
  db.one("SELECT SUM(subtotal), SUM(discount), SUM(tax), SUM(CASE WHEN date >= ?2 THEN subtotal END), SUM(CASE WHEN "
         "date >= ?2 THEN discount END) FROM sales WHERE date < ?1",
         a);
  db.one("SELECT SUM(round(g.c * 100) / 100.0), SUM(CASE WHEN s.date >= ?2 THEN round(g.c * 100) / 100.0 END) FROM "
         "(SELECT sale_uid, SUM(qty * cost) AS c FROM sale_items GROUP BY sale_uid) g JOIN sales s ON s.uid = "
         "g.sale_uid WHERE s.date < ?1",
         a);
  db.query("SELECT account_code, method, SUM(amount) FROM payments WHERE date < ?1 GROUP BY account_code, method", {end});
  db.one("SELECT SUM(total) FROM purchases WHERE date < ?1", {end});
  db.query("SELECT account_code, method, SUM(amount) FROM supplier_payments WHERE date < ?1 GROUP BY account_code, "
           "method",
           {end});
  db.one("SELECT (SELECT SUM(opening_balance) FROM customers WHERE created_at < ?1), (SELECT SUM(opening_balance) FROM "
         "suppliers WHERE created_at < ?1)",
         {end});
  db.query("SELECT m.reason, SUM(round(IFNULL(m.worth, m.qty_delta * b.cost) * 100) / 100.0), SUM(CASE WHEN m.date >= ?2 THEN "
           "round(IFNULL(m.worth, m.qty_delta * b.cost) * 100) / 100.0 END) FROM stock_moves m JOIN batches b ON b.uid = m.batch_uid "
           "WHERE m.reason IN ('opening', 'adjust', 'expired', 'damaged', 'return') AND m.date < ?1 GROUP BY m.reason",
           a);
  db.query("SELECT debit_account_id, credit_account_id, SUM(amount), SUM(CASE WHEN date >= ?2 THEN amount END) FROM "
           "acc_vouchers WHERE deleted = 0 AND date < ?1 GROUP BY debit_account_id, credit_account_id",
           a);
  db.query("SELECT * FROM acc_accounts ORDER BY code");
}

// The first page of the customers' account, as one writes it for this file: its sums from the
// kept sums by day for the sales and payments and from the records for the customers' openings
// and the vouchers, then its 50 newest lines (each record kind's newest 50 through its date
// index, merged) with what their descriptions read.
const char* const kLedgerKept =
    "SELECT src, k, SUM(net), SUM(pos), SUM(cnt) FROM book_sums WHERE (src = 'sale' AND k < 3) OR src = 'payment' "
    "GROUP BY src, k";
const char* const kLedgerOpenings =
    "SELECT SUM(round(opening_balance * 100)), SUM(max(round(opening_balance * 100), 0)), SUM(round(opening_balance "
    "* 100) <> 0) FROM customers";
const char* const kLedgerVouchers =
    "SELECT SUM(CASE WHEN debit_account_id = CAST(?1 AS INTEGER) THEN amount ELSE -amount END), COUNT(*) FROM "
    "acc_vouchers WHERE deleted = 0 AND (debit_account_id = CAST(?1 AS INTEGER) OR credit_account_id = CAST(?1 AS "
    "INTEGER))";
// Each kind's newest rows: date, kind, key.
const char* const kLedgerNewest[] = {
    "SELECT date AS d, 0 AS k, rowid AS r FROM sales ORDER BY date DESC LIMIT 50",
    "SELECT date AS d, 1 AS k, rowid AS r FROM payments ORDER BY date DESC LIMIT 50",
    "SELECT created_at AS d, 2 AS k, rowid AS r FROM customers WHERE opening_balance <> 0 ORDER BY created_at DESC "
    "LIMIT 50",
    "SELECT date AS d, 3 AS k, id AS r FROM acc_vouchers WHERE deleted = 0 AND (debit_account_id = CAST(?1 AS INTEGER) OR "
    "credit_account_id = CAST(?1 AS INTEGER)) ORDER BY date DESC LIMIT 50"};
const char* const kLedgerSaleNames =
    "SELECT s.no, s.customer_name, c.name FROM sales s LEFT JOIN customers c ON c.uid = s.customer_uid WHERE s.rowid "
    "IN (SELECT value FROM json_each(?1))";
const char* const kLedgerPaymentNames =
    "SELECT p.no, (SELECT no FROM sales x WHERE x.uid = p.sale_uid), c.name FROM payments p LEFT JOIN customers c ON "
    "c.uid = p.customer_uid WHERE p.rowid IN (SELECT value FROM json_each(?1))";

struct Newest {
  QByteArray date;
  int kind = 0;
  qint64 key = 0;
};

// The page's 50 newest records of all kinds (a sale gives at least one line), as JSON lists of
// the sales' and the payments' keys.
QPair<QByteArray, QByteArray> newestKeys(std::vector<Newest>& all) {
  std::sort(all.begin(), all.end(), [](const Newest& a, const Newest& b) {
    return a.date != b.date ? a.date > b.date : a.kind != b.kind ? a.kind > b.kind : a.key > b.key;
  });
  QByteArray sales = "[", payments = "[";
  for (size_t i = 0; i < std::min<size_t>(all.size(), 50); ++i) {
    if (all[i].kind > 1) continue;
    QByteArray& list = all[i].kind == 0 ? sales : payments;
    if (list.size() > 1) list += ',';
    list += QByteArray::number(all[i].key);
  }
  return {sales + ']', payments + ']'};
}

void leastLedger(Db& db, qint64 receivable) {
  db.query(kLedgerKept);
  db.one(kLedgerOpenings);
  db.one(kLedgerVouchers, {receivable});
  std::vector<Newest> all;
  for (const char* sql : kLedgerNewest)
    for (const QVariant& v : db.query(sql, QString(sql).contains("?1") ? QVariantList{receivable} : QVariantList{})) {
      const Row m = v.toMap();
      all.push_back(Newest{m.value("d").toString().toUtf8(), m.value("k").toInt(), m.value("r").toLongLong()});
    }
  const auto [sales, payments] = newestKeys(all);
  db.query(kLedgerSaleNames, {QString::fromUtf8(sales)});
  db.query(kLedgerPaymentNames, {QString::fromUtf8(payments)});
}


// --- the least work through SQLite's C API -----------------------------------------------------

// Statements prepared once on a connection; every row's columns read by type and folded into one
// figure as they are stepped.
class Raw {
public:
  explicit Raw(sqlite3* h) : _h(h) {}
  ~Raw() {
    for (sqlite3_stmt* st : std::as_const(_stmts)) sqlite3_finalize(st);
  }
  // The statement of sql, prepared once, with args bound.
  sqlite3_stmt* bound(const char* sql, const QList<QByteArray>& args) {
    sqlite3_stmt*& st = _stmts[sql];
    if (!st && sqlite3_prepare_v3(_h, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK) {
      std::fprintf(stderr, "prepare failed: %s\n%s\n", sqlite3_errmsg(_h), sql);
      std::exit(1);
    }
    for (int i = 0; i < args.size(); ++i)
      sqlite3_bind_text(st, i + 1, args[i].constData(), int(args[i].size()), SQLITE_STATIC);
    return st;
  }
  double fold(const char* sql, const QList<QByteArray>& args = {}) {
    sqlite3_stmt* st = bound(sql, args);
    double sum = 0;
    const int cols = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW)
      for (int c = 0; c < cols; ++c) {
        const int type = sqlite3_column_type(st, c);
        if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) sum += sqlite3_column_double(st, c);
        else if (type == SQLITE_TEXT) sum += sqlite3_column_bytes(st, c);
      }
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    return sum;
  }
  // Steps a statement, handing each row to fn.
  template <typename F>
  void each(const char* sql, const QList<QByteArray>& args, F fn) {
    sqlite3_stmt* st = bound(sql, args);
    while (sqlite3_step(st) == SQLITE_ROW) fn(st);
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
  }

private:
  sqlite3* _h;
  QHash<QByteArray, sqlite3_stmt*> _stmts;
};

// The accounts overview as one writes it for this file: the sums up to a day (and, with from,
// the part from that day on) from the file's kept sums by day for the records that keep them
// and from the records for the rest, then the check's totals of the records themselves, the
// parties' owed and advances apart and the batches' worth.
double rawKeptSums(Raw& raw, const QByteArray& end, const QByteArray& from) {
  const QList<QByteArray> a{end, from.isEmpty() ? QByteArray("0000") : from};
  double x = 0;
  x += raw.fold("SELECT src, k, coded, code, cash, SUM(net), SUM(CASE WHEN day >= ?2 THEN net END) FROM book_sums WHERE "
                "day < ?1 GROUP BY src, k, coded, code, cash",
                a);
  x += raw.fold("SELECT (SELECT SUM(opening_balance) FROM customers WHERE created_at < ?1), (SELECT "
                "SUM(opening_balance) FROM suppliers WHERE created_at < ?1)",
                {end});
  x += raw.fold("SELECT m.reason, SUM(round(IFNULL(m.worth, m.qty_delta * b.cost) * 100) / 100.0), SUM(CASE WHEN m.date >= ?2 THEN "
                "round(IFNULL(m.worth, m.qty_delta * b.cost) * 100) / 100.0 END) FROM stock_moves m JOIN batches b ON b.uid = "
                "m.batch_uid WHERE m.reason IN ('opening', 'adjust', 'expired', 'damaged', 'return') AND m.date < ?1 "
                "GROUP BY m.reason",
                a);
  x += raw.fold("SELECT debit_account_id, credit_account_id, SUM(amount), SUM(CASE WHEN date >= ?2 THEN amount END) "
                "FROM acc_vouchers WHERE deleted = 0 AND date < ?1 GROUP BY debit_account_id, credit_account_id",
                a);
  x += raw.fold("SELECT * FROM acc_accounts ORDER BY code");
  return x;
}

double rawOverview(Raw& raw, const QByteArray& end, const QByteArray& month) {
  double x = rawKeptSums(raw, end, month) + rawKeptSums(raw, end, {});
  x += raw.fold("SELECT (SELECT SUM(opening_balance) FROM customers), (SELECT SUM(total) FROM sales), (SELECT "
                "SUM(amount) FROM payments), (SELECT SUM(total) FROM sales WHERE customer_uid IN (SELECT uid FROM "
                "customers)), (SELECT SUM(amount) FROM payments WHERE customer_uid IN (SELECT uid FROM customers))");
  x += raw.fold("SELECT (SELECT SUM(opening_balance) FROM suppliers), (SELECT SUM(total) FROM purchases), (SELECT "
                "SUM(amount) FROM supplier_payments), (SELECT SUM(total) FROM purchases WHERE supplier_uid IN (SELECT "
                "uid FROM suppliers)), (SELECT SUM(amount) FROM supplier_payments WHERE supplier_uid IN (SELECT uid "
                "FROM suppliers))");
  // What the parties owe and what they paid ahead, apart, and what the batches are worth.
  x += raw.fold("SELECT SUM(CASE WHEN b > 0.009 THEN b END), SUM(CASE WHEN b < -0.009 THEN -b END) FROM (SELECT "
                "c.opening_balance + IFNULL((SELECT SUM(s.total) FROM sales s WHERE s.customer_uid = c.uid), 0) - "
                "IFNULL((SELECT SUM(p.amount) FROM payments p WHERE p.customer_uid = c.uid), 0) AS b FROM customers c)");
  x += raw.fold("SELECT SUM(CASE WHEN b > 0.009 THEN b END), SUM(CASE WHEN b < -0.009 THEN -b END) FROM (SELECT "
                "s.opening_balance + IFNULL((SELECT SUM(p.total) FROM purchases p WHERE p.supplier_uid = s.uid), 0) - "
                "IFNULL((SELECT SUM(sp.amount) FROM supplier_payments sp WHERE sp.supplier_uid = s.uid), 0) AS b FROM "
                "suppliers s)");
  x += raw.fold("SELECT SUM(round(z.q * b.cost * 100)) FROM (SELECT batch_uid, ROUND(SUM(qty), 2) AS q FROM batch_stock "
                "GROUP BY batch_uid) z JOIN batches b ON b.uid = z.batch_uid WHERE z.q > 0");
  return x;
}

// The journal's first page as one writes it for this file: the totals of every line (the
// file's kept sums by day for the records that keep them, sales with their cost of medicines
// sold among them; the rest from the records), then the page's lines in the journal's order
// (day newest first, kind, record, posting) with the names they read.
double rawJournalPage(Raw& raw) {
  double x = 0;
  x += raw.fold("SELECT SUM(2 * pos - net), SUM(cnt) FROM book_sums");
  x += raw.fold("SELECT SUM(abs(round(IFNULL(m.worth, m.qty_delta * b.cost) * 100))), SUM(round(IFNULL(m.worth, m.qty_delta * b.cost) * 100) <> 0) FROM "
                "stock_moves m JOIN batches b ON b.uid = m.batch_uid WHERE m.reason IN ('opening', 'adjust', "
                "'expired', 'damaged', 'return')");
  x += raw.fold("SELECT (SELECT SUM(abs(round(opening_balance * 100))) FROM customers), (SELECT "
                "SUM(abs(round(opening_balance * 100))) FROM suppliers), (SELECT SUM(abs(round(amount * 100))) FROM "
                "acc_vouchers WHERE deleted = 0), (SELECT COUNT(*) FROM acc_vouchers WHERE deleted = 0 AND amount <> "
                "0), (SELECT SUM(abs(round(opening_balance * 100))) FROM acc_accounts WHERE code NOT IN ('1003', "
                "'1004', '2001', '2002', '3001', '4001', '4005', '4006', '9001', '1005', '2003'))");
  struct Line {
    QByteArray day, uid;
    int kind = 0;
    int posting = 0;
    double amount = 0;
    QByteArray text;
  };
  std::vector<Line> lines;
  lines.reserve(4096);
  const auto text = [](sqlite3_stmt* st, int c) {
    return QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, c)), sqlite3_column_bytes(st, c));
  };
  // Each row: day, uid, then its amounts, then what its text reads.
  const auto add = [&](int kind, int amounts) {
    return [&, kind, amounts](sqlite3_stmt* st) {
      const QByteArray day = text(st, 0).left(10), uid = text(st, 1);
      QByteArray t;
      for (int c = 2 + amounts; c < sqlite3_column_count(st); ++c) t += text(st, c);
      for (int k = 0; k < amounts; ++k) {
        const double a = std::round(sqlite3_column_double(st, 2 + k) * 100) / 100;
        if (a != 0) lines.push_back(Line{day, uid, kind, k, a, t});
      }
    };
  };
  // Day by day from the newest, each kind of record in the journal's turn, each kind's rows of
  // the day in key order, until the page's 25 postings (50 lines) are there.
  static const char* const kinds[] = {
      "SELECT IFNULL(opening_date, created_at), CAST(id AS TEXT), opening_balance, name FROM acc_accounts WHERE "
      "opening_balance <> 0 AND code NOT IN ('1003', '1004', '2001', '2002', '3001', '4001', '4005', '4006', '9001', "
      "'1005', '2003') AND IFNULL(opening_date, created_at) >= ?1 AND IFNULL(opening_date, created_at) < ?2 ORDER BY "
      "2 LIMIT ?3",
      "SELECT created_at, uid, opening_balance, name FROM customers WHERE opening_balance <> 0 AND created_at >= ?1 AND "
      "created_at < ?2 ORDER BY uid LIMIT ?3",
      "SELECT p.date, p.uid, p.amount, p.no, p.method, c.name, x.no FROM payments p LEFT JOIN customers c ON c.uid = "
      "p.customer_uid LEFT JOIN sales x ON x.uid = p.sale_uid WHERE p.date >= ?1 AND p.date < ?2 ORDER BY p.uid LIMIT ?3",
      "SELECT p.date, p.uid, p.total, p.no, p.invoice_no, s.name FROM purchases p LEFT JOIN suppliers s ON s.uid = "
      "p.supplier_uid WHERE p.date >= ?1 AND p.date < ?2 ORDER BY p.uid LIMIT ?3",
      "SELECT s.date, s.uid, s.subtotal, s.discount, s.tax, (SELECT SUM(i.qty * i.cost) FROM sale_items i WHERE "
      "i.sale_uid = s.uid), s.no, s.customer_name, c.name FROM sales s LEFT JOIN customers c ON c.uid = "
      "s.customer_uid WHERE s.date >= ?1 AND s.date < ?2 ORDER BY s.uid LIMIT ?3",
      "SELECT m.date, m.uid, IFNULL(m.worth, m.qty_delta * b.cost), m.reason, d.name, b.batch_no FROM stock_moves m JOIN batches b ON "
      "b.uid = m.batch_uid LEFT JOIN medicines d ON d.uid = m.medicine_uid WHERE m.reason IN ('opening', 'adjust', "
      "'expired', 'damaged', 'return') AND m.date >= ?1 AND m.date < ?2 ORDER BY m.uid LIMIT ?3",
      "SELECT created_at, uid, opening_balance, name FROM suppliers WHERE opening_balance <> 0 AND created_at >= ?1 AND "
      "created_at < ?2 ORDER BY uid LIMIT ?3",
      "SELECT p.date, p.uid, p.amount, p.method, s.name, x.no FROM supplier_payments p LEFT JOIN suppliers s ON s.uid = "
      "p.supplier_uid LEFT JOIN purchases x ON x.uid = p.purchase_uid WHERE p.date >= ?1 AND p.date < ?2 ORDER BY "
      "p.uid LIMIT ?3",
      "SELECT v.date, CAST(v.id AS TEXT), v.amount, v.kind, v.no, v.note, v.party, d.name, c.name FROM acc_vouchers v "
      "JOIN acc_accounts d ON d.id = v.debit_account_id JOIN acc_accounts c ON c.id = v.credit_account_id WHERE "
      "v.deleted = 0 AND v.date >= ?1 AND v.date < ?2 ORDER BY 2 LIMIT ?3"};
  static const int amounts[] = {1, 1, 1, 1, 4, 1, 1, 1, 1};
  const char* newestBefore =
      "SELECT substr(max(d), 1, 10) FROM (SELECT max(date) AS d FROM sales WHERE date < ?1 UNION ALL SELECT max(date) "
      "FROM payments WHERE date < ?1 UNION ALL SELECT max(date) FROM purchases WHERE date < ?1 UNION ALL SELECT "
      "max(date) FROM supplier_payments WHERE date < ?1 UNION ALL SELECT max(date) FROM stock_moves WHERE reason IN "
      "('opening', 'adjust', 'expired', 'damaged', 'return') AND date < ?1 UNION ALL SELECT max(date) FROM "
      "acc_vouchers WHERE deleted = 0 AND date < ?1 UNION ALL SELECT max(created_at) FROM customers WHERE "
      "opening_balance <> 0 AND created_at < ?1 UNION ALL SELECT max(created_at) FROM suppliers WHERE opening_balance "
      "<> 0 AND created_at < ?1 UNION ALL SELECT max(IFNULL(opening_date, created_at)) FROM acc_accounts WHERE "
      "opening_balance <> 0 AND IFNULL(opening_date, created_at) < ?1)";
  QByteArray day = "9999";
  const size_t page = 25;  // postings: the page's 50 lines
  while (lines.size() < page) {
    QByteArray next;
    raw.each(newestBefore, {day}, [&](sqlite3_stmt* st) { next = text(st, 0); });
    if (next.isEmpty()) break;
    day = next;
    for (int kind = 0; kind < 9 && lines.size() < page; ++kind)
      raw.each(kinds[kind], {day, day + "z", QByteArray::number(qint64(page - lines.size()))}, add(kind, amounts[kind]));
  }
  const size_t shown = std::min(lines.size(), page);
  for (size_t i = 0; i < shown; ++i) x += lines[i].amount + double(lines[i].text.size());
  return x;
}

// The journal searched for a name, as one writes it for this file: the text can only stand in a
// name, a note or a bill's number, so the records are found from the few rows that hold it
// (customers, suppliers, medicines, batches and the names typed on bills, stepped through their
// index) and through the indexes on those keys, in that order (without the file's statistics
// the planner would read every bill instead); then the count and the sums of their lines, and
// the page's 25 newest records' lines with what they read.
double rawJournalSearch(Raw& raw, const QByteArray& text) {
  struct Found {
    QByteArray day;
    int kind = 0;
    qint64 key = 0;
    double amount = 0;
    QByteArray what;
  };
  std::vector<Found> found;
  found.reserve(4096);
  const auto col = [](sqlite3_stmt* st, int c) {
    return QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, c)), sqlite3_column_bytes(st, c));
  };
  // Each row: date, key, amount, then the texts it reads.
  const auto add = [&](int kind) {
    return [&, kind](sqlite3_stmt* st) {
      QByteArray what;
      for (int c = 3; c < sqlite3_column_count(st); ++c) what += col(st, c);
      found.push_back(Found{col(st, 0).left(10), kind, sqlite3_column_int64(st, 1), sqlite3_column_double(st, 2), what});
    };
  };
  const QByteArray like = "%" + text + "%";
  static const char* const reads[] = {
      "SELECT s.date, s.rowid, s.subtotal, s.no, c.name FROM customers c CROSS JOIN sales s ON s.customer_uid = c.uid WHERE "
      "c.name LIKE ?1 AND IFNULL(s.customer_name, '') = ''",
      "SELECT s.date, s.rowid, s.subtotal, s.no, s.customer_name FROM sales s WHERE s.customer_name IN (WITH RECURSIVE "
      "n(v) AS (SELECT MIN(customer_name) FROM sales UNION ALL SELECT (SELECT MIN(customer_name) FROM sales WHERE "
      "customer_name > n.v) FROM n WHERE n.v IS NOT NULL) SELECT v FROM n WHERE v LIKE ?1)",
      "SELECT p.date, p.rowid, p.amount, p.no, c.name, (SELECT x.no FROM sales x WHERE x.uid = p.sale_uid) FROM "
      "customers c CROSS JOIN payments p ON p.customer_uid = c.uid WHERE c.name LIKE ?1",
      "SELECT pu.date, pu.rowid, pu.total, pu.no, pu.invoice_no, su.name FROM purchases pu LEFT JOIN suppliers su ON "
      "su.uid = pu.supplier_uid WHERE pu.invoice_no LIKE ?1 OR su.name LIKE ?1",
      "SELECT sp.date, sp.rowid, sp.amount, su.name FROM suppliers su CROSS JOIN supplier_payments sp ON "
      "sp.supplier_uid = su.uid WHERE su.name LIKE ?1",
      "SELECT created_at, rowid, opening_balance, name FROM customers WHERE opening_balance <> 0 AND name LIKE ?1",
      "SELECT created_at, rowid, opening_balance, name FROM suppliers WHERE opening_balance <> 0 AND name LIKE ?1",
      "SELECT m.date, m.rowid, IFNULL(m.worth, m.qty_delta * b.cost), x.name, b.batch_no FROM stock_moves m JOIN medicines x ON x.uid = "
      "m.medicine_uid LEFT JOIN batches b ON b.uid = m.batch_uid WHERE m.reason IN ('opening', 'adjust', 'expired', "
      "'damaged', 'return') AND (m.medicine_uid IN (SELECT uid FROM medicines WHERE name LIKE ?1) OR m.batch_uid IN "
      "(SELECT uid FROM batches WHERE batch_no LIKE ?1))",
      "SELECT v.date, v.id, v.amount, v.no, v.note, v.party, d.name, c.name FROM acc_vouchers v JOIN acc_accounts d ON "
      "d.id = v.debit_account_id JOIN acc_accounts c ON c.id = v.credit_account_id WHERE v.deleted = 0 AND (v.note LIKE "
      "?1 OR v.party LIKE ?1 OR d.name LIKE ?1 OR c.name LIKE ?1)"};
  for (int kind = 0; kind < int(std::size(reads)); ++kind) raw.each(reads[kind], {like}, add(kind));
  // Two lines for each record with an amount; their sums, and the 25 newest records' lines.
  double lines = 0, sum = 0;
  for (const Found& f : found)
    if (std::round(f.amount * 100) != 0) {
      lines += 2;
      sum += std::fabs(std::round(f.amount * 100)) / 100;
    }
  const size_t shown = std::min<size_t>(found.size(), 25);
  std::partial_sort(found.begin(), found.begin() + std::ptrdiff_t(shown), found.end(), [](const Found& a, const Found& b) {
    return a.day != b.day ? a.day > b.day : a.kind != b.kind ? a.kind < b.kind : a.key < b.key;
  });
  double x = lines + sum;
  for (size_t i = 0; i < shown; ++i) x += found[i].amount + double(("Sale S-" + found[i].what).size());
  return x;
}

// The customers' account's first page as leastLedger reads it, through SQLite's C API.
double rawLedger(Raw& raw, const QByteArray& receivable) {
  double x = raw.fold(kLedgerKept) + raw.fold(kLedgerOpenings) + raw.fold(kLedgerVouchers, {receivable});
  std::vector<Newest> all;
  all.reserve(200);
  for (const char* sql : kLedgerNewest)
    raw.each(sql, std::strstr(sql, "?1") ? QList<QByteArray>{receivable} : QList<QByteArray>{}, [&](sqlite3_stmt* st) {
      all.push_back(Newest{QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), sqlite3_column_bytes(st, 0)),
                           sqlite3_column_int(st, 1), sqlite3_column_int64(st, 2)});
    });
  const auto [sales, payments] = newestKeys(all);
  x += raw.fold(kLedgerSaleNames, {sales});
  x += raw.fold(kLedgerPaymentNames, {payments});
  return x;
}

// Waits for a future while this thread's event loop runs (reads finish on it).
template <typename T>
void await(const QFuture<T>& f) {
  if (f.isFinished()) return;
  QEventLoop loop;
  QFutureWatcher<T> watcher;
  QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
  watcher.setFuture(f);
  if (!f.isFinished()) loop.exec();
}

template <typename F>
double timed(F fn) {
  QElapsedTimer t;
  t.start();
  fn();
  return double(t.nsecsElapsed()) / 1e6;
}

void report(const char* name, const Figures& op, const Figures& least, double target) {
  const double ratio = op.median / least.median;
  std::printf("%-34s median %8.2f ms  p95 %8.2f ms | least %8.2f ms | ratio %5.2f (target %.1f) %s\n", name, op.median,
              op.p95, least.median, ratio, target, ratio <= target ? "ok" : "OVER");
}

// The same with the least work through the wrapper beside: the ratio and its target are to the
// least work through SQLite's C API.
void report(const char* name, const Figures& op, const Figures& wrapper, const Figures& least, double target) {
  const double ratio = op.median / least.median;
  std::printf("%-34s median %8.2f ms  p95 %8.2f ms | wrapper %8.2f ms | least %8.2f ms | ratio %5.2f (target %.1f) %s\n",
              name, op.median, op.p95, wrapper.median, least.median, ratio, target, ratio <= target ? "ok" : "OVER");
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = std::max(5, argc > 1 ? QByteArray(argv[1]).toInt() : 15);
  const QByteArray only = argc > 3 ? QByteArray(argv[3]) : QByteArray();
  const ShopFolder shopFolder(argc, argv, 2);
  const QString& folder = shopFolder.path();
  if (!seedOnce(folder, kSales, argc, argv, seedBooks)) return 1;
  QCoreApplication app(argc, argv);
  AppDb::setFolder(folder);
  AppDb::call([&] {
    Db& db = AppDb::db();
    const Shop shop = load();
    const QString today = Repo::todayKey();
    const QString end = Repo::addDays(today, 1);
    const QString month = today.left(8) + "01";
    const qint64 receivable = db.scalar("SELECT id FROM acc_accounts WHERE code = '1003'").toLongLong();
    std::printf("books over %d sales, %d purchases, %d vouchers; %d runs each\n", kSales, kPurchases, kVouchers, runs);
    printStockCheck(Books::check().value(QStringLiteral("stock")).toMap());

    struct Read {
      const char* name;
      std::function<void()> books;
      std::function<void()> wrapper;  // the least SQL through the project's wrapper
      std::function<void()> least;    // the least work through SQLite's C API
    };
    // On the worker's own connection, as the books' calls here read.
    Raw workerRaw(db.handle());
    const QByteArray endKey = end.toUtf8(), monthKey = month.toUtf8(), receivableKey = QByteArray::number(receivable);
    const Books::Paging firstPage{50, 0, true};
    const QList<Read> reads = {
        {"summary (this month)", [&] { Books::summary(month, today); }, [&] { leastSums(db, end, month); },
         [&] { rawKeptSums(workerRaw, endKey, monthKey); }},
        {"trialBalance", [] { Books::trialBalance(); }, [&] { leastSums(db, end, {}); },
         [&] { rawKeptSums(workerRaw, endKey, {}); }},
        {"balanceSheet", [] { Books::balanceSheet(); }, [&] { leastSums(db, end, {}); },
         [&] { rawKeptSums(workerRaw, endKey, {}); }},
        {"ledger 1003, first page", [&] { Books::ledger(receivable, {}, {}, firstPage); },
         [&] { leastLedger(db, receivable); }, [&] { rawLedger(workerRaw, receivableKey); }},
    };
    for (const Read& r : reads) {
      if (!only.isEmpty() && !QByteArray(r.name).contains(only)) continue;
      // First call after a write: the change counter moves before every run.
      const Figures first = measure([&](int) { Repo::notifyChanged(); r.books(); }, runs, 1);
      const Figures repeated = measure([&](int) { r.books(); }, runs * 10, 1);
      const Figures wrapper = measure([&](int) { r.wrapper(); }, runs, 1);
      const Figures least = measure([&](int) { r.least(); }, runs, 1);
      report((QByteArray(r.name) + ", first").constData(), first, wrapper, least, 2.0);
      report((QByteArray(r.name) + ", repeated").constData(), repeated, wrapper, least, 2.0);
    }

    if (!only.isEmpty()) return;
    // A sale between books reads: its cost must not grow with the books. Its least work is timed
    // between the same reads, which leave the same pages cold for both.
    const SaleRights rights = SaleRights::all();
    std::vector<double> ms, leastMs;
    for (int i = 0; i < runs + 1; ++i) {
      Books::summary(month, today);
      Books::ledger(receivable, {}, {}, firstPage);
      QElapsedTimer t;
      t.start();
      Repo::createSale(Row{{"lines", QVariantList{Row{{"medicine_uid", shop.medicines[i % shop.medicines.size()]},
                                                       {"qty", 2}}}}},
                       rights);
      if (i > 0) ms.push_back(double(t.nsecsElapsed()) / 1e6);
      Books::summary(month, today);
      Books::ledger(receivable, {}, {}, firstPage);
      t.start();
      leastCreateSale(db, {shop.medicines[(i + 13) % shop.medicines.size()]}, today);
      if (i > 0) leastMs.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    auto figures = [](std::vector<double>& v) {
      std::sort(v.begin(), v.end());
      return Figures{v[v.size() / 2], v[std::min(v.size() - 1, size_t(double(v.size()) * 0.95))]};
    };
    const Figures between = figures(ms), leastBetween = figures(leastMs);
    // A sale alone takes a millisecond or two, so it is timed many times; its processor time
    // (this thread's) is what the machine's load moves least.
    const auto [saleOnly, saleCpu] = measureWithCpu(
        [&](int i) {
          Repo::createSale(Row{{"lines", QVariantList{Row{{"medicine_uid", shop.medicines[(i + 7) % shop.medicines.size()]},
                                                           {"qty", 2}}}}},
                           rights);
        },
        runs * 10, 1);
    const auto [leastSale, leastSaleCpu] = measureWithCpu(
        [&](int i) { leastCreateSale(db, {shop.medicines[(i + 13) % shop.medicines.size()]}, today); }, runs * 10, 1);
    report("createSale between books reads", between, leastBetween, 1.5);
    report("createSale alone", saleOnly, leastSale, 1.5);
    report("createSale alone, processor time", saleCpu, leastSaleCpu, 1.5);
    std::printf("peak memory %.1f MB\n", peakMb());
  });

  if (!only.isEmpty()) {
    AppDb::shutdown();
    return 0;
  }
  // As the screens ask: from this (the user-interface) thread, the reads on their own
  // connection beside the worker, the sales on the worker.
  const Shop shop = AppDb::call([] { return load(); });
  const QString today = Repo::todayKey();
  const QByteArray end = Repo::addDays(today, 1).toUtf8();
  const QString month = today.left(8) + "01";
  const Books::Paging firstPage{50, 0, true};
  const SaleRights rights = SaleRights::all();
  int next = 0;
  const auto sell = [&] {
    const QString uid = shop.medicines[(next++ * 17) % shop.medicines.size()];
    return AppDb::run([uid, rights] {
      Repo::createSale(Row{{"lines", QVariantList{Row{{"medicine_uid", uid}, {"qty", 1}}}}}, rights);
    });
  };
  const auto overview = [&] {
    await(AppDb::read([&] { return Books::summary(month, today); }));
    await(AppDb::read([] { return Books::check(); }));
  };
  const auto journal = [&] { return AppDb::read([&] { return Books::journal({}, {}, {}, {}, {}, firstPage); }); };
  // The least work reads on a read-only connection of its own, as the screens' reads do: a write
  // on the worker empties its page cache as it empties theirs.
  sqlite3* own = nullptr;
  if (sqlite3_open_v2(AppDb::filePath().toUtf8().constData(), &own, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "open failed\n");
    return 1;
  }
  sqlite3_exec(own, "PRAGMA cache_size = -32768", nullptr, nullptr, nullptr);
  Raw* raw = new Raw(own);
  std::vector<double> overviewFirst, overviewAgain, journalFirst, journalAgain, leastOverview, leastJournal;
  for (int i = 0; i < runs + 1; ++i) {
    // Right after a sale, as the screen opens after one; then again, kept.
    sell().waitForFinished();
    const double o1 = timed(overview), o2 = timed(overview);
    sell().waitForFinished();
    const double j1 = timed([&] { await(journal()); }), j2 = timed([&] { await(journal()); });
    sell().waitForFinished();
    const double lo = timed([&] { rawOverview(*raw, end, month.toUtf8()); });
    sell().waitForFinished();
    const double lj = timed([&] { rawJournalPage(*raw); });
    if (i == 0) continue;
    overviewFirst.push_back(o1);
    overviewAgain.push_back(o2);
    journalFirst.push_back(j1);
    journalAgain.push_back(j2);
    leastOverview.push_back(lo);
    leastJournal.push_back(lj);
  }
  const Figures leastO = figuresOf(leastOverview), leastJ = figuresOf(leastJournal);
  const Figures jFirst = figuresOf(journalFirst);
  report("accounts overview, first", figuresOf(overviewFirst), leastO, 2.0);
  report("accounts overview, repeated", figuresOf(overviewAgain), leastO, 2.0);
  report("journal first page, first", jFirst, leastJ, 2.0);
  report("journal first page, repeated", figuresOf(journalAgain), leastJ, 2.0);
  std::printf("journal first page after a write: p95 %.2f ms (target under 300 ms) %s\n", jFirst.p95,
              jFirst.p95 < 300 ? "ok" : "OVER");

  // The journal searched, as its search field asks, right after a sale: a customer's name that a
  // few thousand lines read, and a word that no line reads; beside the least work for the same
  // answer, also right after a sale.
  for (const char* q : {"customer 17", "rent"}) {
    std::vector<double> searched, least, searchedCpu, leastCpu;
    for (int i = 0; i < runs + 1; ++i) {
      sell().waitForFinished();
      // The processor time of the thread that reads, which the machine's load moves least.
      double cpu = 0;
      const double ms = timed([&] {
        await(AppDb::read([&] {
          const double c0 = threadCpuMs();
          const QVariant page = Books::journal({}, {}, {}, {}, QString::fromLatin1(q), firstPage);
          cpu = threadCpuMs() - c0;
          return page;
        }));
      });
      sell().waitForFinished();
      const double c0 = threadCpuMs();
      const double lms = timed([&] { rawJournalSearch(*raw, q); });
      const double lcpu = threadCpuMs() - c0;
      if (i == 0) continue;
      searched.push_back(ms);
      least.push_back(lms);
      searchedCpu.push_back(cpu);
      leastCpu.push_back(lcpu);
    }
    const Figures f = figuresOf(searched), l = figuresOf(least);
    const Figures fc = figuresOf(searchedCpu), lc = figuresOf(leastCpu);
    std::printf("journal searched for \"%s\" after a write: median %.2f ms p95 %.2f ms | least %.2f ms | ratio %.2f "
                "(target 2.0) | target under 300 ms %s | processor time median %.2f ms, least %.2f ms, ratio %.2f\n",
                q, f.median, f.p95, l.median, f.median / l.median, f.median < 300 ? "ok" : "OVER", fc.median,
                lc.median, fc.median / lc.median);
  }

  // A sale saved while the journal is loading (right after a write, so it reads afresh), beside
  // a sale saved alone, and beside one queued behind the journal on the worker as one worker did.
  std::vector<double> alone, besideJournal, behindJournal;
  for (int i = 0; i < runs * 2 + 1; ++i) {
    const double a = timed([&] { sell().waitForFinished(); });
    std::atomic<bool> started{false};
    const QFuture<QVariant> loading = AppDb::read([&] {
      started = true;
      return Books::journal({}, {}, {}, {}, {}, firstPage);
    });
    while (!started) QThread::yieldCurrentThread();
    const double b = timed([&] { sell().waitForFinished(); });
    await(loading);
    QFuture<QVariant> queued = AppDb::run([&] { return Books::journal({}, {}, {}, {}, {}, firstPage); });
    const double c = timed([&] { sell().waitForFinished(); });
    queued.waitForFinished();
    if (i == 0) continue;
    alone.push_back(a);
    besideJournal.push_back(b);
    behindJournal.push_back(c);
  }
  const Figures saleAlone = figuresOf(alone), saleBeside = figuresOf(besideJournal),
                saleBehind = figuresOf(behindJournal);
  const double ratio = saleBeside.median / saleAlone.median;
  std::printf("sale saved alone: median %.2f ms p95 %.2f ms | while the journal loads: median %.2f ms p95 %.2f ms | "
              "ratio %.2f (target 2.0) %s | queued behind the journal on one worker: median %.2f ms\n",
              saleAlone.median, saleAlone.p95, saleBeside.median, saleBeside.p95, ratio, ratio <= 2.0 ? "ok" : "OVER",
              saleBehind.median);
  std::printf("peak memory %.1f MB\n", peakMb());
  delete raw;
  sqlite3_close(own);
  AppDb::shutdown();
  return 0;
}
