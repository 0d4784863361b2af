// Repository timings on a realistic shop at two sizes of history: every operation is measured
// beside its least work (what a careful engineer would write for the same answer over the same
// file, with the Db wrapper), and checked against two targets: its median within 1.5x of the
// least work's, and its growth from the small file to the large one.
//
// Build in Release (scripts/build.sh) and run build/bench/bench_repo [runs] [folder]. A folder
// keeps the seeded files for later runs (one sub-folder per size).
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

#include "bench_shop.h"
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
};

QString jsonKeys(const QStringList& keys) {
  return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(keys)).toJson(QJsonDocument::Compact));
}

const char* kLive = "(b.expiry IS NULL OR b.expiry = '' OR b.expiry >= ?)";

// The medicines a search finds (a page of 1000) with their batches' stock, and the catalogue's.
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
  db.query("SELECT b.uid, b.medicine_uid, b.batch_no, b.expiry, b.cost, b.price, bs.qty FROM batches b "
           "JOIN batch_stock bs ON bs.batch_uid = b.uid WHERE b.medicine_uid IN (SELECT value FROM json_each(?))",
           {jsonKeys(uids)});
  db.query("SELECT cm.* FROM catalog_medicines cm WHERE cm.active = 1 AND (cm.name LIKE ? ESCAPE '\\' OR "
           "cm.generic LIKE ? ESCAPE '\\' OR cm.sku = ?) ORDER BY cm.name COLLATE NOCASE LIMIT 1000",
           {pat, pat, q});
}

// Every active medicine in name order, each with its batches and their stock.
void leastProducts(Db& db) {
  const QVariantList meds = db.query("SELECT m.*, c.name AS category FROM medicines m LEFT JOIN categories c ON "
                                     "c.uid = m.category_uid WHERE m.active = 1 ORDER BY m.name COLLATE NOCASE");
  QHash<QString, QVariantList> batchesOf;
  for (const QVariant& v : db.query("SELECT b.medicine_uid AS mu, b.uid, b.batch_no, b.expiry, b.cost, b.price, "
                                    "bs.qty FROM batch_stock bs JOIN batches b ON b.uid = bs.batch_uid "
                                    "ORDER BY (b.expiry IS NULL OR b.expiry = ''), b.expiry"))
    batchesOf[v.toMap().value("mu").toString()] << v;
  qsizetype n = 0;
  for (const QVariant& m : meds) n += batchesOf.value(m.toMap().value("uid").toString()).size();
  if (n < 0) std::abort();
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

// The newest 500 sales with their customers and medicines, and the count and sums of all.
// The sales list's first page with its count and sums; from and to bound the day when given.
void leastSalesPage(Db& db, const QString& from = {}, const QString& to = {}) {
  const QString where = from.isEmpty() ? QString() : QStringLiteral(" WHERE s.date >= ?1 AND s.date < ?2");
  const QVariantList args = from.isEmpty() ? QVariantList() : QVariantList{from, to};
  const QVariantList rows = db.query("SELECT s.*, c.name AS saved_name FROM sales s LEFT JOIN customers c ON "
                                     "c.uid = s.customer_uid" + where + " ORDER BY s.date DESC, s.rowid DESC LIMIT 500",
                                     args);
  db.one("SELECT COUNT(*), SUM(total), SUM(discount), SUM(total - paid) FROM sales s" + where, args);
  QStringList uids;
  for (const QVariant& v : rows) uids << v.toMap().value("uid").toString();
  db.query("SELECT si.sale_uid, m.name, SUM(si.qty) FROM sale_items si LEFT JOIN medicines m ON m.uid = "
           "si.medicine_uid WHERE si.sale_uid IN (SELECT value FROM json_each(?)) GROUP BY si.sale_uid, "
           "si.medicine_uid ORDER BY m.name COLLATE NOCASE",
           {jsonKeys(uids)});
}

// The shop's stock figures: batch sums and medicine counts, both from the stock table.
void leastStock(Db& db, const QString& today) {
  db.one(QStringLiteral("SELECT SUM(CASE WHEN %1 THEN bs.qty * b.cost END), SUM(CASE WHEN %1 THEN bs.qty * b.price END), "
                        "SUM(%1), SUM(b.expiry >= ?1 AND b.expiry <= ?2), SUM(NOT %1), "
                        "SUM(CASE WHEN NOT %1 THEN bs.qty * b.cost END) FROM batch_stock bs "
                        "JOIN batches b ON b.uid = bs.batch_uid WHERE ROUND(bs.qty, 2) > 0")
             .arg(QString::fromLatin1(kLive).replace("?", "?1")),
         {today, Repo::addDays(today, 60)});
  db.one(QStringLiteral("SELECT COUNT(*), SUM(IFNULL(x.q, 0) <= m.reorder_level), SUM(IFNULL(x.q, 0) <= 0) "
                        "FROM medicines m LEFT JOIN (SELECT b.medicine_uid AS mu, SUM(bs.qty) AS q FROM batch_stock bs "
                        "JOIN batches b ON b.uid = bs.batch_uid WHERE %1 GROUP BY b.medicine_uid) x ON x.mu = m.uid "
                        "WHERE m.active = 1")
             .arg(QLatin1String(kLive)),
         {today});
}

// Sales by day over [first, end), with the cost of what they sold.
QVariantList leastDays(Db& db, const QString& first, const QString& end) {
  return db.query("SELECT substr(s.date, 1, 10) AS day, COUNT(*), SUM(s.total), SUM(s.discount), SUM(s.tax), "
                  "SUM((SELECT SUM(qty * cost) FROM sale_items WHERE sale_uid = s.uid)) FROM sales s "
                  "WHERE s.date >= ? AND s.date < ? GROUP BY 1",
                  {first, end});
}

QVariantList leastTop(Db& db, const QString& first, const QString& end, int n) {
  return db.query("SELECT m.name, m.unit, m.pack_unit, m.pack_size, m.strip_size, m.strip_unit, x.* FROM "
                  "(SELECT si.medicine_uid AS mu, SUM(si.qty), SUM(si.amount) AS revenue, SUM(si.amount - si.qty * "
                  "si.cost) FROM sales s JOIN sale_items si ON si.sale_uid = s.uid WHERE s.date >= ? AND s.date < ? "
                  "GROUP BY si.medicine_uid ORDER BY revenue DESC LIMIT ?) x JOIN medicines m ON m.uid = x.mu",
                  {first, end, n});
}

void leastDashboard(Db& db, const QString& today) {
  const QString tomorrow = Repo::addDays(today, 1);
  const QString first = Repo::addDays(today, -29);
  leastDays(db, Repo::addDays(first, -30), tomorrow);
  db.one("SELECT SUM(CASE WHEN b > 0.009 THEN b END), SUM(b > 0.009) FROM (SELECT c.opening_balance + IFNULL(s.t, 0) - IFNULL(p.a, 0) AS b "
         "FROM customers c LEFT JOIN (SELECT customer_uid AS cu, SUM(total) AS t FROM sales GROUP BY 1) s "
         "ON s.cu = c.uid LEFT JOIN (SELECT customer_uid AS cu, SUM(amount) AS a FROM payments GROUP BY 1) p "
         "ON p.cu = c.uid WHERE c.active = 1)");
  leastTop(db, first, tomorrow, 5);
  leastStock(db, today);
  const QVariantList recent = db.query("SELECT s.*, c.name FROM sales s LEFT JOIN customers c ON c.uid = "
                                       "s.customer_uid ORDER BY s.date DESC, s.rowid DESC LIMIT 6");
  QStringList uids;
  for (const QVariant& v : recent) uids << v.toMap().value("uid").toString();
  db.query("SELECT si.sale_uid, m.name, SUM(si.qty) FROM sale_items si JOIN medicines m ON m.uid = si.medicine_uid "
           "WHERE si.sale_uid IN (SELECT value FROM json_each(?)) GROUP BY si.sale_uid, si.medicine_uid",
           {jsonKeys(uids)});
}

void leastReport(Db& db, const QString& first, const QString& end, const QString& today) {
  leastDays(db, first, end);
  leastTop(db, first, end, 15);
  db.query("SELECT c.name, SUM(x.q), SUM(x.r) AS revenue, SUM(x.p) FROM (SELECT si.medicine_uid AS mu, SUM(si.qty) AS "
           "q, SUM(si.amount) AS r, SUM(si.amount - si.qty * si.cost) AS p FROM sales s JOIN sale_items si ON "
           "si.sale_uid = s.uid WHERE s.date >= ? AND s.date < ? GROUP BY 1) x JOIN medicines m ON m.uid = x.mu "
           "LEFT JOIN categories c ON c.uid = m.category_uid GROUP BY c.name ORDER BY revenue DESC",
           {first, end});
  db.query("SELECT method, COUNT(*), SUM(amount) FROM payments WHERE date >= ? AND date < ? GROUP BY method",
           {first, end});
  db.one("SELECT COUNT(*), SUM(total), SUM(paid) FROM purchases WHERE date >= ? AND date < ?", {first, end});
  db.scalar("SELECT SUM(amount) FROM supplier_payments WHERE date >= ? AND date < ?", {first, end});
  leastStock(db, today);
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

// Seeds the file of one size when the folder has none, in a process of its own so that the
// measuring process's peak memory is its own.
bool seedOnce(const QString& folder, int sales, int argc, char** argv) {
  if (QFile::exists(QDir(folder).filePath("calvora.db"))) return true;
  QDir().mkpath(folder);
  QElapsedTimer seeding;
  seeding.start();
  const pid_t pid = fork();
  if (pid == 0) {
    QCoreApplication child(argc, argv);
    AppDb::setFolder(folder);
    AppDb::call([sales] { seed(sales); });
    AppDb::shutdown();
    std::_Exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
  std::printf("seeded %d medicines, %d batches, %d sales, %d customers in %.1f s\n", kMedicines,
              kMedicines * kBatchesPerMedicine, sales, kCustomers, double(seeding.elapsed()) / 1000.0);
  std::fflush(stdout);
  return true;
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

  QList<BenchOp> ops;
  ops << BenchOp{"createSale (5 lines)", 1.3,
                 [&](int i) {
                   QVariantList lines;
                   for (const QString& m : billMeds(i)) lines << Row{{"medicine_uid", m}, {"qty", 2}};
                   Repo::createSale(Row{{"uid", Repo::newUid()}, {"lines", lines}}, SaleRights::all());
                 },
                 [&](int i) { leastCreateSale(AppDb::db(), billMeds(i + 100000), today); }};
  ops << BenchOp{"products (point of sale list)", 1.3, [&](int) { Repo::products(false); },
                 [&](int) { leastProducts(AppDb::db()); }};
  ops << BenchOp{"medicinesPage (name prefix)", 0,
                 [&](int i) {
                   Repo::MedicineQuery q;
                   q.q = prefix(i);
                   Repo::medicinesPage(q);
                 },
                 [&](int i) { leastMedicineSearch(AppDb::db(), prefix(i)); }};
  ops << BenchOp{"medicinesPage (exact barcode)", 0,
                 [&](int i) {
                   Repo::MedicineQuery q;
                   q.q = shop.skus.at(i * 13 % shop.skus.size());
                   Repo::medicinesPage(q);
                 },
                 [&](int i) { leastMedicineSearch(AppDb::db(), shop.skus.at(i * 13 % shop.skus.size())); }};
  ops << BenchOp{"sale (by uid)", 0, [&](int i) { Repo::sale(shop.sales.at(i * 101 % shop.sales.size())); },
                 [&](int i) { leastSale(AppDb::db(), shop.sales.at(i * 101 % shop.sales.size())); }};
  // The sales screen opens on today; its count and sums cover the day. The whole history's page
  // sums every sale ever made, so it grows with history by what it answers: ratio only.
  ops << BenchOp{"salesPage (today, first page)", 1.3,
                 [&](int) {
                   Repo::SaleQuery q;
                   q.from = today;
                   q.to = today;
                   Repo::salesPage(q);
                 },
                 [&](int) { leastSalesPage(AppDb::db(), today, Repo::addDays(today, 1)); }};
  ops << BenchOp{"salesPage (all history, first)", 0, [&](int) { Repo::salesPage(Repo::SaleQuery()); },
                 [&](int) { leastSalesPage(AppDb::db()); }};
  ops << BenchOp{"inventorySummary", 1.3, [&](int) { Repo::inventorySummary(); },
                 [&](int) { leastStock(AppDb::db(), today); }};
  ops << BenchOp{"dashboard (30 days)", 2.0, [&](int) { Repo::dashboard(30); },
                 [&](int) { leastDashboard(AppDb::db(), today); }};
  ops << BenchOp{"report (one month)", 2.0, [&](int) { Repo::report(monthStart, today); },
                 [&](int) { leastReport(AppDb::db(), monthStart, Repo::addDays(today, 1), today); }};

  // CALVORA_BENCH_ONLY=<words> measures only the operations whose name holds them, to look into one.
  const QString only = qEnvironmentVariable("CALVORA_BENCH_ONLY");
  if (!only.isEmpty()) ops.removeIf([&](const BenchOp& op) { return !op.name.contains(only); });

  QJsonArray figures;
  for (const BenchOp& op : ops) {
    const auto [ran, least] = AppDb::call([&] { return samplePair(op, runs, 10, first); });
    figures.append(QJsonObject{{"name", op.name}, {"growth", op.growth}, {"runs", ran}, {"least", least},
                               {"peak", peakMb()}, {"file", fileMb}});
  }
  AppDb::shutdown();
  QFile f(out);
  if (!f.open(QIODevice::WriteOnly)) return 1;
  f.write(QJsonDocument(figures).toJson());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = std::max(50, argc > 1 ? QByteArray(argv[1]).toInt() : 200);
  std::unique_ptr<QTemporaryDir> temp;
  QString base;
  if (argc > 2) {
    base = QString::fromLocal8Bit(argv[2]);
  } else {
    temp = std::make_unique<QTemporaryDir>();
    base = temp->path();
  }
  std::printf("%d runs per operation; a ratio above 1.5 to the least work is marked !\n", runs);

  for (int sales : kSizes) {
    if (!seedOnce(QDir(base).filePath(QString::number(sales)), sales, argc, argv)) {
      std::fprintf(stderr, "seeding failed\n");
      return 1;
    }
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
