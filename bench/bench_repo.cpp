// Repository timings on a realistic shop at two sizes of history: every operation is measured
// beside its least work (what a careful engineer would write for the same answer over the same
// file, against SQLite's C API: raw_sqlite.h), and checked against two targets: its median within
// 1.5x of the least work's, and its growth from the small file to the large one. A sale's least
// work is a write through the Db wrapper, shared with the other benchmarks.
//
// Build in Release (scripts/build.sh) and run build/bench/bench_repo [runs] [folder]. A folder
// keeps the seeded files for later runs (one sub-folder per size).
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>
#include <cstdio>
#include <functional>
#include <memory>

#include "bench_shop.h"
#include "raw_report.h"
#include "raw_sqlite.h"
#include "data/app_db.h"
#include "data/repo/frame.h"
#include "data/repo/medicines.h"
#include "data/repo/reports.h"
#include "data/repo/sales.h"
#include "data/repo/stock.h"

namespace {

using namespace benchshop;

const int kSizes[] = {10000, 100000};

struct BenchOp {
  QString name;
  double growth;                 // allowed ratio of the large file's median to the small one's
  std::function<void(int)> run;  // one run; the argument is the run's index
  std::function<void(int)> least;
  // A read of a different record each run: the record's pages are read in once before both are
  // timed, so that neither pays for the other's first reading of them from the file.
  bool warm = false;
};


// ---- the least work of each read, against SQLite's C API --------------------------------------
// What a careful engineer would write for the same answer over the same file: the fewest
// statements, each read through the best index, prepared once, their rows folded into plain
// structures as they are stepped.

using rawsql::integer;
using rawsql::isNull;
using rawsql::real;
using rawsql::Statements;
using rawsql::Stmt;
using rawsql::text;

using rawsql::r2;
using rawsql::RawStock;
using rawsql::rawDays;
using rawsql::rawReport;
using rawsql::rawStock;
using rawsql::rawTop;

struct RawBatch {
  QString uid, batchNo, expiry;
  double qty = 0, price = 0, cost = 0;
};

struct RawMedicine {
  QString uid, name, generic, categoryUid, sku, unit, createdAt, packUnit, stripUnit, buyUnit, sellUnit,
      stripBarcode, packBarcode, category;
  double reorder = 0, price = 0, cost = 0, stock = 0, expired = 0, value = 0, priceMin = 0, priceMax = 0,
         nextPrice = 0;
  qint64 packSize = 1, stripSize = 1, updatedAt = 0;
  bool active = true, catalog = false;
  std::vector<RawBatch> batches;
};

#define RAW_MED_COLS                                                                                         \
  "m.uid, m.name, m.generic, m.category_uid, m.sku, m.unit, m.created_at, m.pack_unit, m.strip_unit, "       \
  "m.buy_unit, m.sell_unit, m.strip_barcode, m.pack_barcode, c.name, m.reorder_level, m.price, m.cost, "     \
  "m.pack_size, m.strip_size, m.updated_at, m.active"

RawMedicine rawMedicine(sqlite3_stmt* st) {
  RawMedicine m;
  m.uid = text(st, 0);
  m.name = text(st, 1);
  m.generic = text(st, 2);
  m.categoryUid = text(st, 3);
  m.sku = text(st, 4);
  m.unit = text(st, 5);
  m.createdAt = text(st, 6);
  m.packUnit = text(st, 7);
  m.stripUnit = text(st, 8);
  m.buyUnit = text(st, 9);
  m.sellUnit = text(st, 10);
  m.stripBarcode = text(st, 11);
  m.packBarcode = text(st, 12);
  m.category = text(st, 13);
  m.reorder = real(st, 14);
  m.price = real(st, 15);
  m.cost = real(st, 16);
  m.packSize = std::max<qint64>(1, integer(st, 17));
  m.stripSize = std::max<qint64>(1, integer(st, 18));
  m.updatedAt = integer(st, 19);
  m.active = integer(st, 20) == 1;
  return m;
}

// One batch's stock folded into its medicine; the columns from at on are uid, batch_no, expiry,
// cost, price, stock.
void foldBatch(RawMedicine& m, sqlite3_stmt* st, int at, const QByteArray& today) {
  const auto* e = reinterpret_cast<const char*>(sqlite3_column_text(st, at + 2));
  const int eb = sqlite3_column_bytes(st, at + 2);
  const double q = real(st, at + 5), cost = real(st, at + 3);
  if (eb > 0 && std::string_view(e, size_t(eb)) < std::string_view(today.constData(), size_t(today.size()))) {
    m.expired += q;
    return;
  }
  m.stock += q;
  m.value += q * cost;
  if (r2(q) <= 0) return;
  m.batches.push_back(RawBatch{text(st, at), text(st, at + 1), eb >= 10 ? QString::fromUtf8(e, 10) : QString(), r2(q),
                               real(st, at + 4), cost});
}

// The batches in selling order, priced at the medicine's price where they have none, and the
// medicine's price range.
void finishMedicine(RawMedicine& m, bool sortBatches) {
  if (sortBatches)
    std::sort(m.batches.begin(), m.batches.end(), [](const RawBatch& a, const RawBatch& b) {
      if (a.expiry.isEmpty() != b.expiry.isEmpty()) return b.expiry.isEmpty();
      return a.expiry < b.expiry;
    });
  m.stock = r2(m.stock);
  m.expired = r2(m.expired);
  m.value = r2(m.value);
  m.priceMin = m.priceMax = m.nextPrice = m.price;
  for (size_t i = 0; i < m.batches.size(); ++i) {
    RawBatch& b = m.batches[i];
    if (b.price <= 0) b.price = m.price;
    if (i == 0) m.priceMin = m.priceMax = m.nextPrice = b.price;
    m.priceMin = std::min(m.priceMin, b.price);
    m.priceMax = std::max(m.priceMax, b.price);
  }
}

// Every active medicine in name order with its stock figures and sellable batches.
void rawProducts(Statements& s, const QByteArray& today, std::vector<RawMedicine>& out) {
  out.clear();
  QHash<QString, qsizetype> at;
  s("SELECT " RAW_MED_COLS " FROM medicines m LEFT JOIN categories c ON c.uid = m.category_uid "
    "WHERE m.active = 1 ORDER BY m.name COLLATE NOCASE")
      .each([&](sqlite3_stmt* st) {
        out.push_back(rawMedicine(st));
        at.insert(out.back().uid, qsizetype(out.size()) - 1);
      });
  s("SELECT b.medicine_uid, b.uid, b.batch_no, b.expiry, b.cost, b.price, SUM(bs.qty) FROM batch_stock bs "
    "JOIN batches b ON b.uid = bs.batch_uid GROUP BY bs.batch_uid")
      .each([&](sqlite3_stmt* st) {
        const auto it = at.constFind(text(st, 0));
        if (it != at.constEnd()) foldBatch(out[size_t(*it)], st, 1, today);
      });
  for (RawMedicine& m : out) finishMedicine(m, true);
}

// A search of the medicine list: a page of up to 1000 of the shop's medicines with their
// figures, then the shared catalogue's; counted only when a page is full.
void rawMedicineSearch(Statements& s, const QString& q, const QByteArray& today, std::vector<RawMedicine>& out) {
  out.clear();
  const QString pat = "%" + q + "%";
  s("SELECT " RAW_MED_COLS " FROM medicines m LEFT JOIN categories c ON c.uid = m.category_uid "
    "WHERE m.active = 1 AND (m.name LIKE ?1 ESCAPE '\\' OR m.generic LIKE ?1 ESCAPE '\\' OR m.sku = ?2 "
    "OR m.strip_barcode = ?2 OR m.pack_barcode = ?2) ORDER BY m.name COLLATE NOCASE LIMIT 1000")
      .bind(1, pat)
      .bind(2, q)
      .each([&](sqlite3_stmt* st) { out.push_back(rawMedicine(st)); });
  qint64 total = qint64(out.size());
  if (total == 1000)
    s("SELECT COUNT(*) FROM medicines m WHERE m.active = 1 AND (m.name LIKE ?1 ESCAPE '\\' OR m.generic LIKE ?1 "
      "ESCAPE '\\' OR m.sku = ?2 OR m.strip_barcode = ?2 OR m.pack_barcode = ?2)")
        .bind(1, pat)
        .bind(2, q)
        .each([&](sqlite3_stmt* st) { total = integer(st, 0); });
  Stmt& batches = s("SELECT b.uid, b.batch_no, b.expiry, b.cost, b.price, (SELECT SUM(bs.qty) FROM batch_stock bs "
                    "WHERE bs.batch_uid = b.uid) FROM batches b WHERE b.medicine_uid = ? "
                    "ORDER BY (b.expiry IS NULL OR b.expiry = ''), b.expiry, b.rowid");
  for (RawMedicine& m : out) {
    batches.bind(1, m.uid).each([&](sqlite3_stmt* st) { foldBatch(m, st, 0, today); });
    finishMedicine(m, false);
  }
  const qint64 room = 1000 - qint64(out.size());
  if (room <= 0) return;
  s("SELECT cm.uid, cm.name, cm.generic, cm.category_uid, cm.sku, cm.unit, cm.price, COALESCE(c.name, cc.name) "
    "FROM catalog_medicines cm LEFT JOIN categories c ON c.uid = cm.category_uid "
    "LEFT JOIN catalog_categories cc ON cc.uid = cm.category_uid "
    "WHERE cm.active = 1 AND NOT EXISTS (SELECT 1 FROM medicines m WHERE m.uid = cm.uid) "
    "AND NOT EXISTS (SELECT 1 FROM catalog_hidden h WHERE h.tbl = 'medicines' AND h.uid = cm.uid) "
    "AND (cm.name LIKE ?1 ESCAPE '\\' OR cm.generic LIKE ?1 ESCAPE '\\' OR cm.sku = ?2) "
    "ORDER BY cm.name COLLATE NOCASE LIMIT ?3")
      .bind(1, pat)
      .bind(2, q)
      .bind(3, room)
      .each([&](sqlite3_stmt* st) {
        RawMedicine m;
        m.uid = text(st, 0);
        m.name = text(st, 1);
        m.generic = text(st, 2);
        m.categoryUid = text(st, 3);
        m.sku = text(st, 4);
        m.unit = text(st, 5);
        m.price = m.priceMin = m.priceMax = m.nextPrice = real(st, 6);
        m.category = text(st, 7);
        m.catalog = true;
        out.push_back(std::move(m));
      });
  if (total < 0) std::abort();
}

struct RawSaleLine {
  QString medicineUid, name, unit, packUnit, stripUnit, batchNos, expiry;
  double price = 0, qty = 0, amount = 0;
  qint64 packSize = 1, stripSize = 1, medPackSize = 1;
};

struct RawSale {
  QString uid, customerUid, customerName, customerPhone, date, note, createdAt, customer, address, method;
  QString shopName, shopAddress, shopPhone, currency, receiptNote;
  qint64 no = 0;
  double subtotal = 0, discount = 0, tax = 0, total = 0, paid = 0, due = 0, balance = 0;
  std::vector<RawSaleLine> lines;
};

// One sale as its receipt shows it: lines of one medicine at one price together, its customer's
// balance, the way it was paid and the shop's heading.
void rawSale(Statements& s, const QString& uid, RawSale& out) {
  out = RawSale();
  QString savedUid;
  double opening = 0;
  s("SELECT s.uid, s.no, s.customer_uid, s.customer_name, s.customer_phone, s.date, s.subtotal, s.discount, "
    "s.tax, s.total, s.paid, s.note, s.created_at, c.uid, c.name, c.address, c.opening_balance FROM sales s "
    "LEFT JOIN customers c ON c.uid = s.customer_uid WHERE s.uid = ?")
      .bind(1, uid)
      .each([&](sqlite3_stmt* st) {
        out.uid = text(st, 0);
        out.no = integer(st, 1);
        out.customerUid = text(st, 2);
        out.customerName = text(st, 3);
        out.customerPhone = text(st, 4);
        out.date = text(st, 5);
        out.subtotal = real(st, 6);
        out.discount = real(st, 7);
        out.tax = real(st, 8);
        out.total = real(st, 9);
        out.paid = real(st, 10);
        out.note = text(st, 11);
        out.createdAt = text(st, 12);
        savedUid = text(st, 13);
        out.customer = out.customerName.isEmpty() ? text(st, 14) : out.customerName;
        out.address = text(st, 15);
        opening = real(st, 16);
      });
  out.due = r2(out.total - out.paid);
  s("SELECT si.medicine_uid, si.price, si.qty, si.amount, si.pack_size, m.name, m.unit, m.pack_unit, "
    "m.strip_unit, m.strip_size, m.pack_size, b.batch_no, b.expiry FROM sale_items si "
    "JOIN medicines m ON m.uid = si.medicine_uid LEFT JOIN batches b ON b.uid = si.batch_uid "
    "WHERE si.sale_uid = ? ORDER BY si.rowid")
      .bind(1, uid)
      .each([&](sqlite3_stmt* st) {
        const QString med = text(st, 0);
        const double price = real(st, 1);
        RawSaleLine* line = nullptr;
        for (RawSaleLine& l : out.lines)
          if (l.medicineUid == med && l.price == price) line = &l;
        if (!line) {
          out.lines.push_back(RawSaleLine{med, text(st, 5), text(st, 6), text(st, 7), text(st, 8), QString(),
                                          QString(), price, 0, 0, 1, std::max<qint64>(1, integer(st, 9)),
                                          std::max<qint64>(1, integer(st, 10))});
          line = &out.lines.back();
        }
        line->qty = r2(line->qty + real(st, 2));
        line->amount = r2(line->amount + real(st, 3));
        line->packSize = std::max(line->packSize, integer(st, 4));
        const QString batchNo = text(st, 11);
        if (!batchNo.isEmpty() && !line->batchNos.contains(batchNo))
          line->batchNos += (line->batchNos.isEmpty() ? QString() : QStringLiteral(", ")) + batchNo;
        const QString expiry = text(st, 12).left(10);
        if (!expiry.isEmpty() && (line->expiry.isEmpty() || expiry < line->expiry)) line->expiry = expiry;
      });
  s("SELECT method FROM payments WHERE sale_uid = ? ORDER BY rowid LIMIT 1").bind(1, uid).each([&](sqlite3_stmt* st) {
    out.method = text(st, 0);
  });
  if (!savedUid.isEmpty())
    s("SELECT (SELECT IFNULL(SUM(total), 0) FROM sales WHERE customer_uid = ?1), "
      "(SELECT IFNULL(SUM(amount), 0) FROM payments WHERE customer_uid = ?1)")
        .bind(1, savedUid)
        .each([&](sqlite3_stmt* st) { out.balance = r2(opening + real(st, 0) - real(st, 1)); });
  s("SELECT key, value FROM settings").each([&](sqlite3_stmt* st) {
    const std::string_view key(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                               size_t(sqlite3_column_bytes(st, 0)));
    if (key == "shop_name") out.shopName = text(st, 1);
    else if (key == "address") out.shopAddress = text(st, 1);
    else if (key == "phone") out.shopPhone = text(st, 1);
    else if (key == "currency") out.currency = text(st, 1);
    else if (key == "receipt_note") out.receiptNote = text(st, 1);
  });
}

struct RawSaleRow {
  QString uid, customerUid, customerName, customerPhone, date, note, createdAt, customer, itemsText;
  qint64 no = 0, items = 0;
  double subtotal = 0, discount = 0, tax = 0, total = 0, paid = 0, due = 0;
};

struct RawSalesPage {
  std::vector<RawSaleRow> rows;
  qint64 count = 0;
  double total = 0, discount = 0, due = 0;
};

RawSaleRow rawSaleRow(sqlite3_stmt* st) {
  RawSaleRow r;
  r.uid = text(st, 0);
  r.no = integer(st, 1);
  r.customerUid = text(st, 2);
  r.customerName = text(st, 3);
  r.customerPhone = text(st, 4);
  r.date = text(st, 5);
  r.subtotal = real(st, 6);
  r.discount = real(st, 7);
  r.tax = real(st, 8);
  r.total = real(st, 9);
  r.paid = real(st, 10);
  r.note = text(st, 11);
  r.createdAt = text(st, 12);
  r.customer = !r.customerName.isEmpty() ? r.customerName : isNull(st, 13) ? QStringLiteral("Walk-in") : text(st, 13);
  r.due = r2(r.total - r.paid);
  return r;
}

#define RAW_SALE_COLS                                                                                          \
  "s.uid, s.no, s.customer_uid, s.customer_name, s.customer_phone, s.date, s.subtotal, s.discount, s.tax, "    \
  "s.total, s.paid, s.note, s.created_at, c.name"

// The sales list's first page (500) with each sale's medicines in a line, and the count and
// sums of the whole list: from the page itself when it holds the whole list.
void rawSalesPage(Statements& s, const QString& from, const QString& to, RawSalesPage& out) {
  out = RawSalesPage();
  auto add = [&](sqlite3_stmt* st) { out.rows.push_back(rawSaleRow(st)); };
  const bool all = from.isEmpty();
  if (all)
    s("SELECT " RAW_SALE_COLS " FROM sales s LEFT JOIN customers c ON c.uid = s.customer_uid "
      "ORDER BY s.date DESC, s.rowid DESC LIMIT 500")
        .each(add);
  else
    s("SELECT " RAW_SALE_COLS " FROM sales s LEFT JOIN customers c ON c.uid = s.customer_uid "
      "WHERE s.date >= ?1 AND s.date < ?2 ORDER BY s.date DESC, s.rowid DESC LIMIT 500")
        .bind(1, from)
        .bind(2, to)
        .each(add);
  auto sums = [&](sqlite3_stmt* st) {
    out.count = integer(st, 0);
    out.total = r2(real(st, 1));
    out.discount = r2(real(st, 2));
    out.due = r2(real(st, 3));
  };
  if (out.rows.size() < 500) {
    out.count = qint64(out.rows.size());
    for (const RawSaleRow& r : out.rows) {
      out.total += r.total;
      out.discount += r.discount;
      out.due += r.total - r.paid;
    }
  } else if (all) {
    s("SELECT COUNT(*), SUM(total), SUM(discount), SUM(total - paid) FROM sales").each(sums);
  } else {
    s("SELECT COUNT(*), SUM(total), SUM(discount), SUM(total - paid) FROM sales WHERE date >= ?1 AND date < ?2")
        .bind(1, from)
        .bind(2, to)
        .each(sums);
  }
  Stmt& items = s("SELECT m.name, SUM(si.qty) FROM sale_items si LEFT JOIN medicines m ON m.uid = si.medicine_uid "
                  "WHERE si.sale_uid = ? GROUP BY si.medicine_uid ORDER BY m.name COLLATE NOCASE");
  for (RawSaleRow& r : out.rows) {
    items.bind(1, r.uid).each([&](sqlite3_stmt* st) {
      ++r.items;
      if (isNull(st, 0)) return;
      if (!r.itemsText.isEmpty()) r.itemsText += QStringLiteral(", ");
      r.itemsText += QString::number(r2(real(st, 1))) + QStringLiteral(" x ") + text(st, 0);
    });
  }
}

void rawDashboard(Statements& s, const QString& today, const QByteArray& todayKey) {
  rawsql::Fold f;
  const QString tomorrow = Repo::addDays(today, 1);
  const QString first = Repo::addDays(today, -29);
  rawDays(s, Repo::addDays(first, -30), tomorrow, f);
  s("SELECT SUM(CASE WHEN b > 0.009 THEN b END), SUM(b > 0.009) FROM (SELECT c.opening_balance + IFNULL(s.t, 0) - "
    "IFNULL(p.a, 0) AS b FROM customers c LEFT JOIN (SELECT customer_uid AS cu, SUM(total) AS t FROM sales "
    "GROUP BY 1) s ON s.cu = c.uid LEFT JOIN (SELECT customer_uid AS cu, SUM(amount) AS a FROM payments "
    "GROUP BY 1) p ON p.cu = c.uid WHERE c.active = 1)")
      .each([&](sqlite3_stmt* st) { f.row(st); });
  rawTop(s, first, tomorrow, 5, f);
  RawStock stock;
  rawStock(s, todayKey, stock);
  std::vector<RawSaleRow> recent;
  s("SELECT " RAW_SALE_COLS " FROM sales s LEFT JOIN customers c ON c.uid = s.customer_uid "
    "ORDER BY s.date DESC, s.rowid DESC LIMIT 6")
      .each([&](sqlite3_stmt* st) { recent.push_back(rawSaleRow(st)); });
  Stmt& items = s("SELECT m.name, SUM(si.qty) FROM sale_items si JOIN medicines m ON m.uid = si.medicine_uid "
                  "WHERE si.sale_uid = ? GROUP BY si.medicine_uid");
  for (const RawSaleRow& r : recent) items.bind(1, r.uid).each([&](sqlite3_stmt* st) { f.row(st); });
}

// The operation and its least work run by turns, so that a change in the machine's load while
// measuring touches both alike. Answers the times of both, in ms.
std::pair<QJsonArray, QJsonArray> samplePair(const BenchOp& op, int runs, int warmup, int first) {
  for (int i = 0; i < warmup; ++i) {
    op.least(first + i);
    op.run(first + i);
  }
  QJsonArray ran, least;
  QElapsedTimer t;
  for (int i = warmup; i < warmup + runs; ++i) {
    if (op.warm) op.run(first + i);
    t.start();
    op.least(first + i);
    least.append(double(t.nsecsElapsed()) / 1e6);
    t.start();
    op.run(first + i);
    ran.append(double(t.nsecsElapsed()) / 1e6);
  }
  return {ran, least};
}

Figures figuresOf(const QJsonArray& samples) {
  std::vector<double> ms;
  for (const QJsonValue& v : samples) ms.push_back(v.toDouble());
  std::sort(ms.begin(), ms.end());
  if (ms.empty()) return {};
  return Figures{ms[ms.size() / 2], ms[std::min(ms.size() - 1, size_t(double(ms.size()) * 0.95))]};
}

// Measures every operation on one file for one round and writes the times to out (JSON). Runs
// are numbered from first, so that each round sells from rows of its own.
int measureSize(const QString& folder, int sales, int runs, int first, const QString& out, int argc, char** argv) {
  QCoreApplication app(argc, argv);
  AppDb::setFolder(folder);
  const Shop shop = AppDb::call([sales] { return load(sales); });
  const double fileMb = double(QFileInfo(AppDb::filePath()).size()) / 1048576.0;

  const QString today = Repo::todayKey();
  // Bills of five medicines, rotating over the list so that every run sells from fresh rows.
  auto billMeds = [&](int i) {
    QStringList meds;
    for (int k = 0; k < 5; ++k) meds << shop.medicines.at((i * 5 + k) * 7 % shop.medicines.size());
    return meds;
  };
  // Name prefixes that match a few dozen medicines each.
  auto prefix = [&](int i) { return shop.names.at(i * 37 % shop.names.size()).left(6); };
  const QString monthStart = Repo::addDays(today, -30);
  const QByteArray todayKey = today.toLatin1();
  // The least work's statements live on the database worker's connection, prepared at first use.
  std::unique_ptr<Statements> rawStatements;
  auto raw = [&]() -> Statements& {
    if (!rawStatements) rawStatements = std::make_unique<Statements>(AppDb::db().handle());
    return *rawStatements;
  };

  QList<BenchOp> ops;
  ops << BenchOp{"createSale (5 lines)", 1.3,
                 [&](int i) {
                   QVariantList lines;
                   for (const QString& m : billMeds(i)) lines << Row{{"medicine_uid", m}, {"qty", 2}};
                   Repo::createSale(Row{{"uid", Repo::newUid()}, {"lines", lines}}, SaleRights::all());
                 },
                 [&](int i) { leastCreateSale(AppDb::db(), billMeds(i + 100000), today); }};
  ops << BenchOp{"products (point of sale list)", 1.3, [&](int) { Repo::counterProducts(); },
                 [&](int) {
                   std::vector<RawMedicine> out;
                   rawProducts(raw(), todayKey, out);
                 }};
  ops << BenchOp{"medicinesPage (name prefix)", 0,
                 [&](int i) {
                   Repo::MedicineQuery q;
                   q.q = prefix(i);
                   Repo::medicinesPage(q);
                 },
                 [&](int i) {
                   std::vector<RawMedicine> out;
                   rawMedicineSearch(raw(), prefix(i), todayKey, out);
                 },
                 true};
  ops << BenchOp{"medicinesPage (exact barcode)", 0,
                 [&](int i) {
                   Repo::MedicineQuery q;
                   q.q = shop.skus.at(i * 13 % shop.skus.size());
                   Repo::medicinesPage(q);
                 },
                 [&](int i) {
                   std::vector<RawMedicine> out;
                   rawMedicineSearch(raw(), shop.skus.at(i * 13 % shop.skus.size()), todayKey, out);
                 },
                 true};
  ops << BenchOp{"sale (by uid)", 0, [&](int i) { Repo::sale(shop.sales.at(i * 101 % shop.sales.size())); },
                 [&](int i) {
                   RawSale out;
                   rawSale(raw(), shop.sales.at(i * 101 % shop.sales.size()), out);
                 },
                 true};
  // The sales screen opens on today; its count and sums cover the day. The whole history's page
  // sums every sale ever made, so it grows with history by what it answers: ratio only.
  ops << BenchOp{"salesPage (today, first page)", 1.3,
                 [&](int) {
                   Repo::SaleQuery q;
                   q.from = today;
                   q.to = today;
                   Repo::salesPage(q);
                 },
                 [&](int) {
                   RawSalesPage out;
                   rawSalesPage(raw(), today, Repo::addDays(today, 1), out);
                 }};
  ops << BenchOp{"salesPage (all history, first)", 0, [&](int) { Repo::salesPage(Repo::SaleQuery()); },
                 [&](int) {
                   RawSalesPage out;
                   rawSalesPage(raw(), QString(), QString(), out);
                 }};
  ops << BenchOp{"inventorySummary", 1.3, [&](int) { Repo::inventorySummary(); },
                 [&](int) {
                   RawStock out;
                   rawStock(raw(), todayKey, out);
                 }};
  ops << BenchOp{"dashboard (30 days)", 2.0, [&](int) { Repo::dashboard(30); },
                 [&](int) { rawDashboard(raw(), today, todayKey); }};
  ops << BenchOp{"report (one month)", 2.0, [&](int) { Repo::report(monthStart, today); },
                 [&](int) { rawReport(raw(), monthStart, Repo::addDays(today, 1), todayKey); }};

  // CALVORA_BENCH_ONLY=<words> measures only the operations whose name holds them, to look into one.
  const QString only = qEnvironmentVariable("CALVORA_BENCH_ONLY");
  if (!only.isEmpty()) ops.removeIf([&](const BenchOp& op) { return !op.name.contains(only); });

  QJsonArray figures;
  for (const BenchOp& op : ops) {
    const auto [ran, least] = AppDb::call([&] { return samplePair(op, runs, 10, first); });
    figures.append(QJsonObject{{"name", op.name}, {"growth", op.growth}, {"runs", ran}, {"least", least},
                               {"peak", peakMb()}, {"file", fileMb}});
  }
  AppDb::call([&] { rawStatements.reset(); });
  AppDb::shutdown();
  QFile f(out);
  if (!f.open(QIODevice::WriteOnly)) return 1;
  f.write(QJsonDocument(figures).toJson());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = std::max(50, argc > 1 ? QByteArray(argv[1]).toInt() : 200);
  const ShopFolder shopFolder(argc, argv, 2);
  const QString& base = shopFolder.path();
  std::printf("%d runs per operation; a ratio above 1.5 to the least work is marked !\n", runs);

  for (int sales : kSizes) {
    if (!seedOnce(QDir(base).filePath(QString::number(sales)), sales, argc, argv)) return 1;
  }
  // The sizes are measured by turns, a share of the runs at a time, so that a change in the
  // machine's load touches both sizes alike and the growth between them stays honest. Each turn
  // is a process of its own: no thread exists yet here, and its peak memory is its own.
  const int rounds = 8;
  const int perRound = (runs + rounds - 1) / rounds;
  QList<QJsonArray> bySize(std::size(kSizes));
  for (int round = 0; round < rounds; ++round) {
    for (size_t k = 0; k < std::size(kSizes); ++k) {
      const int sales = kSizes[k];
      const QString folder = QDir(base).filePath(QString::number(sales));
      const QString out = QDir(folder).filePath("figures.json");
      QFile::remove(out);
      const pid_t pid = fork();
      if (pid == 0) std::_Exit(measureSize(folder, sales, perRound, round * (perRound + 10), out, argc, argv));
      int status = 0;
      waitpid(pid, &status, 0);
      QFile f(out);
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "measuring %d sales failed\n", sales);
        return 1;
      }
      const QJsonArray got = QJsonDocument::fromJson(f.readAll()).array();
      if (bySize[k].isEmpty()) {
        bySize[k] = got;
        continue;
      }
      for (qsizetype i = 0; i < got.size(); ++i) {
        QJsonObject o = bySize[k].at(i).toObject();
        const QJsonObject g = got.at(i).toObject();
        QJsonArray ran = o["runs"].toArray(), least = o["least"].toArray();
        for (const QJsonValue& v : g["runs"].toArray()) ran.append(v);
        for (const QJsonValue& v : g["least"].toArray()) least.append(v);
        o["runs"] = ran;
        o["least"] = least;
        o["peak"] = std::max(o["peak"].toDouble(), g["peak"].toDouble());
        o["file"] = g["file"];
        bySize[k][i] = o;
      }
    }
    std::printf("round %d of %d measured\n", round + 1, rounds);
    std::fflush(stdout);
  }

  // Medians and 95th percentiles over all rounds.
  for (size_t k = 0; k < std::size(kSizes); ++k) {
    std::printf("\n%d sales: file %.0f MB\n", kSizes[k], bySize[k].first().toObject()["file"].toDouble());
    std::printf("%-32s %9s %9s %10s %10s %6s %8s\n", "operation (ms)", "median", "p95", "least med", "least p95",
                "ratio", "peak MB");
    for (qsizetype i = 0; i < bySize[k].size(); ++i) {
      QJsonObject o = bySize[k].at(i).toObject();
      const Figures fig = figuresOf(o["runs"].toArray()), least = figuresOf(o["least"].toArray());
      const double ratio = fig.median / least.median;
      std::printf("%-32s %9.3f %9.3f %10.3f %10.3f %5.2f%s %8.0f\n", qPrintable(o["name"].toString()), fig.median,
                  fig.p95, least.median, least.p95, ratio, ratio <= 1.5 ? " " : "!", o["peak"].toDouble());
      o["median"] = fig.median;
      o["least_median"] = least.median;
      bySize[k][i] = o;
    }
  }

  std::printf("\n%-32s %10s %10s %8s %8s %10s\n", "growth (median)", "10,000", "100,000", "growth", "target",
              "worst ratio");
  bool allMet = true;
  for (qsizetype i = 0; i < bySize.first().size(); ++i) {
    const QJsonObject small = bySize.first().at(i).toObject();
    const QJsonObject large = bySize.last().at(i).toObject();
    const double growth = large["median"].toDouble() / small["median"].toDouble();
    const double target = small["growth"].toDouble();
    const double ratio = std::max(small["median"].toDouble() / small["least_median"].toDouble(),
                                  large["median"].toDouble() / large["least_median"].toDouble());
    const bool met = (target <= 0 || growth <= target) && ratio <= 1.5;
    allMet &= met;
    std::printf("%-32s %10.3f %10.3f %7.2fx %7s %9.2fx%s\n", qPrintable(small["name"].toString()),
                small["median"].toDouble(), large["median"].toDouble(), growth,
                target > 0 ? qPrintable(QStringLiteral("%1x").arg(target, 0, 'f', 1)) : "-", ratio, met ? "" : " !");
  }
  std::printf("\n%s\n", allMet ? "all targets met" : "targets missed (marked !)");
  return 0;
}
