// Repository timings on a realistic shop: every operation is measured beside the least SQLite
// work it must do (the same reads and writes written directly with the Db wrapper), and the
// ratio of the medians is checked against its target.
//
// Build in Release (scripts/build.sh) and run build/bench/bench_repo [runs].
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "data/app_db.h"
#include "data/repo/frame.h"
#include "data/repo/medicines.h"
#include "data/repo/reports.h"
#include "data/repo/sales.h"
#include "bench_shop.h"

namespace {

using namespace benchshop;


// One measured operation. More can be appended to the list in main() (the dashboard over 30
// days and a month's report are meant to join it) without touching the runner.
struct BenchOp {
  QString name;
  double target;                 // allowed ratio of the operation's median to the least work's median
  std::function<void(int)> run;  // one run; the argument is the run's index
  std::function<void(int)> least;
};

void leastMedicineSearch(Db& db, const QString& q) {
  const QString pat = "%" + q + "%";
  const QString where =
      " FROM medicines m LEFT JOIN categories c ON c.uid = m.category_uid WHERE m.active = 1 AND (m.name LIKE ? "
      "ESCAPE '\\' OR m.generic LIKE ? ESCAPE '\\' OR m.sku = ? OR m.strip_barcode = ? OR m.pack_barcode = ?)";
  const QVariantList rows = db.query("SELECT m.*, c.name AS category" + where + " ORDER BY m.name COLLATE NOCASE "
                                     "LIMIT 1000", {pat, pat, q, q, q});
  db.scalar("SELECT COUNT(*)" + where, {pat, pat, q, q, q});
  QStringList uids;
  for (const QVariant& v : rows) uids << v.toMap().value("uid").toString();
  db.query("SELECT b.uid, b.medicine_uid, b.expiry, b.cost, b.price, " + kStock +
               " AS q FROM batches b WHERE b.medicine_uid IN (SELECT value FROM json_each(?))",
           {QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(uids)).toJson(QJsonDocument::Compact))});
  db.query("SELECT cm.* FROM catalog_medicines cm WHERE cm.active = 1 AND (cm.name LIKE ? ESCAPE '\\' OR "
           "cm.generic LIKE ? ESCAPE '\\' OR cm.sku = ?) ORDER BY cm.name COLLATE NOCASE LIMIT 1000",
           {pat, pat, q});
}

void leastSale(Db& db, const QString& uid) {
  const Row s = db.one("SELECT s.*, c.name AS saved_name, c.address AS customer_address, c.opening_balance AS "
                       "opening FROM sales s LEFT JOIN customers c ON c.uid = s.customer_uid WHERE s.uid = ?",
                       {uid});
  db.query("SELECT si.*, m.name, m.unit, m.pack_unit, m.strip_unit, m.strip_size, m.pack_size AS mp, b.batch_no, "
           "b.expiry FROM sale_items si JOIN medicines m ON m.uid = si.medicine_uid LEFT JOIN batches b ON "
           "b.uid = si.batch_uid WHERE si.sale_uid = ? ORDER BY si.rowid",
           {uid});
  db.scalar("SELECT method FROM payments WHERE sale_uid = ? ORDER BY rowid LIMIT 1", {uid});
  const QString customer = s.value("customer_uid").toString();
  if (!customer.isEmpty())
    db.one("SELECT (SELECT SUM(total) FROM sales WHERE customer_uid = ?1), (SELECT SUM(amount) FROM payments WHERE "
           "customer_uid = ?1)",
           {customer});
  db.query("SELECT key, value FROM settings");
}

void leastSalesPage(Db& db) {
  const QVariantList rows = db.query("SELECT s.*, c.name AS saved_name FROM sales s LEFT JOIN customers c ON "
                                     "c.uid = s.customer_uid ORDER BY s.date DESC, s.rowid DESC LIMIT 500");
  db.one("SELECT COUNT(*), SUM(total), SUM(discount), SUM(total - paid) FROM sales");
  QStringList uids;
  for (const QVariant& v : rows) uids << v.toMap().value("uid").toString();
  db.query("SELECT si.sale_uid, m.name, SUM(si.qty) FROM sale_items si LEFT JOIN medicines m ON m.uid = "
           "si.medicine_uid WHERE si.sale_uid IN (SELECT value FROM json_each(?)) GROUP BY si.sale_uid, "
           "si.medicine_uid ORDER BY m.name COLLATE NOCASE",
           {QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(uids)).toJson(QJsonDocument::Compact))});
}

// The shop's stock figures as the dashboard and the reports show them: every batch's stock from
// one pass over the moves, summed per batch and per active medicine.
void leastStock(Db& db, const QString& today) {
  static const QString stock = QStringLiteral(
      "(SELECT batch_uid, SUM(qty_delta) AS q FROM stock_moves NOT INDEXED GROUP BY batch_uid) s "
      "JOIN batches b ON b.uid = s.batch_uid");
  db.one("SELECT SUM(CASE WHEN live THEN q * cost ELSE 0 END), SUM(CASE WHEN live THEN q * price ELSE 0 END), "
         "SUM(live), SUM(CASE WHEN expiry >= ?1 AND expiry <= ?2 THEN 1 ELSE 0 END), SUM(1 - live), "
         "SUM(CASE WHEN live THEN 0 ELSE q * cost END) FROM (SELECT b.expiry AS expiry, b.cost AS cost, b.price AS "
         "price, s.q AS q, (b.expiry IS NULL OR b.expiry = '' OR b.expiry >= ?1) AS live FROM " + stock + ") "
         "WHERE q > 0",
         {today, Repo::addDays(today, 60)});
  db.query("SELECT m.uid, m.reorder_level, x.stock FROM medicines m LEFT JOIN (SELECT b.medicine_uid AS uid, "
           "SUM(s.q) AS stock FROM " + stock + " WHERE b.expiry IS NULL OR b.expiry = '' OR b.expiry >= ? "
           "GROUP BY b.medicine_uid) x ON x.uid = m.uid WHERE m.active = 1",
           {today});
}

void leastPeriod(Db& db, const QString& first, const QString& end) {
  db.one("SELECT COUNT(*), SUM(total), SUM(discount), SUM(tax), (SELECT SUM(si.qty * si.cost) FROM sale_items si "
         "JOIN sales s2 ON s2.uid = si.sale_uid WHERE s2.date >= ?1 AND s2.date < ?2) FROM sales WHERE date >= ?1 "
         "AND date < ?2",
         {first, end});
}

void leastTop(Db& db, const QString& first, const QString& end, int n) {
  db.query("SELECT si.medicine_uid, m.name, SUM(si.qty), SUM(si.amount) AS revenue, SUM(si.amount - si.qty * "
           "si.cost) FROM sale_items si JOIN sales s ON s.uid = si.sale_uid JOIN medicines m ON m.uid = "
           "si.medicine_uid WHERE s.date >= ? AND s.date < ? GROUP BY si.medicine_uid ORDER BY revenue DESC LIMIT ?",
           {first, end, n});
}

void leastDashboard(Db& db, const QString& today) {
  const QString tomorrow = Repo::addDays(today, 1);
  const QString first = Repo::addDays(today, -29);
  db.one("SELECT COUNT(*), SUM(total) FROM sales WHERE date >= ? AND date < ?", {today, tomorrow});
  leastPeriod(db, first, tomorrow);
  leastPeriod(db, Repo::addDays(first, -30), first);
  db.query("SELECT substr(date, 1, 10) AS day, COUNT(*), SUM(total) FROM sales WHERE date >= ? AND date < ? "
           "GROUP BY day",
           {first, tomorrow});
  db.one("SELECT SUM(CASE WHEN b > 0.009 THEN b ELSE 0 END), SUM(b > 0.009) FROM (SELECT c.opening_balance + "
         "IFNULL((SELECT SUM(total) FROM sales s WHERE s.customer_uid = c.uid), 0) - IFNULL((SELECT SUM(amount) "
         "FROM payments p WHERE p.customer_uid = c.uid), 0) AS b FROM customers c WHERE c.active = 1)");
  leastTop(db, first, tomorrow, 5);
  leastStock(db, today);
  const QVariantList recent = db.query("SELECT s.*, c.name FROM sales s LEFT JOIN customers c ON c.uid = "
                                       "s.customer_uid ORDER BY s.date DESC, s.rowid DESC LIMIT 6");
  QStringList uids;
  for (const QVariant& v : recent) uids << v.toMap().value("uid").toString();
  db.query("SELECT si.sale_uid, m.name, SUM(si.qty) FROM sale_items si JOIN medicines m ON m.uid = si.medicine_uid "
           "WHERE si.sale_uid IN (SELECT value FROM json_each(?)) GROUP BY si.sale_uid, si.medicine_uid",
           {QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(uids)).toJson(QJsonDocument::Compact))});
}

void leastReport(Db& db, const QString& first, const QString& end, const QString& today) {
  leastPeriod(db, first, end);
  leastTop(db, first, end, 15);
  db.query("SELECT c.name, SUM(si.qty), SUM(si.amount) AS revenue, SUM(si.amount - si.qty * si.cost) FROM "
           "sale_items si JOIN sales s ON s.uid = si.sale_uid JOIN medicines m ON m.uid = si.medicine_uid LEFT JOIN "
           "categories c ON c.uid = m.category_uid WHERE s.date >= ? AND s.date < ? GROUP BY c.name ORDER BY revenue "
           "DESC",
           {first, end});
  db.query("SELECT method, COUNT(*), SUM(amount) FROM payments WHERE date >= ? AND date < ? GROUP BY method",
           {first, end});
  db.one("SELECT COUNT(*), SUM(total), SUM(paid) FROM purchases WHERE date >= ? AND date < ?", {first, end});
  db.scalar("SELECT SUM(amount) FROM supplier_payments WHERE date >= ? AND date < ?", {first, end});
  db.query("SELECT substr(date, 1, 10) AS day, COUNT(*), SUM(total) FROM sales WHERE date >= ? AND date < ? "
           "GROUP BY day ORDER BY day",
           {first, end});
  db.one("SELECT COUNT(*), SUM(total) FROM sales WHERE date >= ? AND date < ?", {first, end});
  leastStock(db, today);
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = std::max(200, argc > 1 ? QByteArray(argv[1]).toInt() : 200);
  // A second argument names a folder to seed once and keep (later runs reuse it).
  std::unique_ptr<QTemporaryDir> temp;
  QString folder;
  if (argc > 2) {
    folder = QString::fromLocal8Bit(argv[2]);
  } else {
    temp = std::make_unique<QTemporaryDir>();
    folder = temp->path();
  }

  // Seeding runs in a forked child (before any thread exists) so that the peak memory printed
  // below belongs to the measured operations alone.
  QElapsedTimer seeding;
  seeding.start();
  if (!QFile::exists(QDir(folder).filePath("calvora.db"))) {
    const pid_t pid = fork();
    if (pid == 0) {
      QCoreApplication child(argc, argv);
      AppDb::setFolder(folder);
      AppDb::call([] { seed(); });
      AppDb::shutdown();
      std::_Exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::fprintf(stderr, "seeding failed\n");
      return 1;
    }
    std::printf("seeded %d medicines, %d batches, %d sales, %d customers in %.1f s\n", kMedicines,
                kMedicines * kBatchesPerMedicine, kSales, kCustomers, double(seeding.elapsed()) / 1000.0);
  }

  QCoreApplication app(argc, argv);
  AppDb::setFolder(folder);
  const Shop shop = AppDb::call([] { return load(); });
  std::printf("file %.0f MB; peak before measuring %.0f MB\n", double(QFileInfo(AppDb::filePath()).size()) / 1048576.0,
              peakMb());

  const QString today = Repo::todayKey();
  // Bills of five medicines, rotating over the list so that every run sells from fresh rows.
  auto billMeds = [&](int i) {
    QStringList out;
    for (int k = 0; k < 5; ++k) out << shop.medicines.at((i * 5 + k) * 7 % shop.medicines.size());
    return out;
  };
  // Name prefixes that match a few dozen medicines each.
  auto prefix = [&](int i) { return shop.names.at(i * 37 % shop.names.size()).left(6); };

  QList<BenchOp> ops;
  ops << BenchOp{"createSale (5 lines)", 1.5,
                 [&](int i) {
                   QVariantList lines;
                   for (const QString& m : billMeds(i))
                     lines << Row{{"medicine_uid", m}, {"qty", 2}};
                   Repo::createSale(Row{{"uid", Repo::newUid()}, {"lines", lines}}, SaleRights::all());
                 },
                 [&](int i) { leastCreateSale(AppDb::db(), billMeds(i + 100000), today); }};
  ops << BenchOp{"medicinesPage (name prefix)", 2.0,
                 [&](int i) { Repo::MedicineQuery q;
                   q.q = prefix(i);
                   Repo::medicinesPage(q);; },
                 [&](int i) { leastMedicineSearch(AppDb::db(), prefix(i)); }};
  ops << BenchOp{"medicinesPage (exact barcode)", 2.0,
                 [&](int i) { Repo::MedicineQuery q;
                   q.q = shop.skus.at(i * 13 % shop.skus.size());
                   Repo::medicinesPage(q);; },
                 [&](int i) { leastMedicineSearch(AppDb::db(), shop.skus.at(i * 13 % shop.skus.size())); }};
  ops << BenchOp{"sale (by uid)", 2.0,
                 [&](int i) { Repo::sale(shop.sales.at(i * 101 % shop.sales.size())); },
                 [&](int i) { leastSale(AppDb::db(), shop.sales.at(i * 101 % shop.sales.size())); }};
  ops << BenchOp{"salesPage (first page)", 2.0, [&](int) { Repo::salesPage(Repo::SaleQuery()); },
                 [&](int) { leastSalesPage(AppDb::db()); }};
  ops << BenchOp{"dashboard (30 days)", 2.0, [&](int) { Repo::dashboard(30); },
                 [&](int) { leastDashboard(AppDb::db(), today); }};
  // Last month, as the reports screen asks for it.
  const QString monthStart = Repo::addDays(today, -30);
  ops << BenchOp{"report (one month)", 2.0, [&](int) { Repo::report(monthStart, today); },
                 [&](int) { leastReport(AppDb::db(), monthStart, Repo::addDays(today, 1), today); }};
  // Further operations are appended here.

  std::printf("\n%-32s %10s %10s %12s %12s %7s %7s %9s\n", "operation (ms)", "median", "p95", "least med",
              "least p95", "ratio", "target", "peak MB");
  bool allMet = true;
  for (const BenchOp& op : ops) {
    const auto [fig, least] = AppDb::call([&] {
      const Figures l = measure(op.least, runs, 10);
      const Figures f = measure(op.run, runs, 10);
      return std::make_pair(f, l);
    });
    const double ratio = fig.median / least.median;
    const bool met = ratio <= op.target;
    allMet &= met;
    std::printf("%-32s %10.3f %10.3f %12.3f %12.3f %7.2f %6.1fx%s %8.0f\n", qPrintable(op.name), fig.median, fig.p95,
                least.median, least.p95, ratio, op.target, met ? " " : "!", peakMb());
  }
  std::printf("\n%s\n", allMet ? "all targets met" : "targets missed (marked !)");
  AppDb::shutdown();
  return 0;
}
