// Stock screens' reads on a shop of 5,000 medicines and 20,000 batches (expired, expiring and
// later, a few moves each), timed through the request path beside the least indexed SQL that
// reads the same rows, plus one in-memory search pass of the near-expiry screen.
//
// Build in Release (scripts/build.sh) and run build/bench/bench_stock [runs].
#include <QCoreApplication>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

#include "bench_shop.h"
#include "data/app_db.h"
#include "data/repo/frame.h"
#include "screens/stock/near_expiry_screen.h"
#include "services/api_client.h"
#include "services/session.h"
#include "services/token_store.h"

namespace {

using namespace benchshop;

// The benchmark's 20,000 batches are this count times the 5,000 medicines.
constexpr int kBatchesEach = 4;

// Blocks the caller until the future is done while a local event loop keeps delivering events,
// then hands back the future's value. A future that is already finished skips the loop.
template <typename T>
T wait(QFuture<T> f) {
  if (!f.isFinished()) {
    QEventLoop loop;
    QFutureWatcher<T> w;
    // Connected before setFuture, so the finished signal has a receiver from the start.
    QObject::connect(&w, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    w.setFuture(f);
    // The future may finish while the watcher is being set up, so it is checked again. If it
    // finishes just after this check, the watcher's signal still arrives through the event loop
    // and ends it.
    if (!f.isFinished()) loop.exec();
  }
  return f.result();
}

// Medicines with four batches each: about one in eight expired, one in eight within the alert
// days, the rest later or undated; each batch has its opening and one or two sales.
void seedStock() {
  // Runs inside AppDb::call, as main does it, since it uses AppDb::db() directly.
  Db& db = AppDb::db();
  // A fixed seed gives the same draws in each run, so only the dates, counted from today, differ
  // between days.
  QRandomGenerator r(7);
  const QString today = Repo::todayKey();
  db.exec("PRAGMA journal_mode = OFF");
  db.exec("PRAGMA synchronous = OFF");
  db.run("UPDATE sync_flag SET applying = 1");
  // One transaction holds all the inserts. Without it SQLite would commit after each statement.
  Transaction tx(db);
  for (int i = 0; i < kMedicines; ++i) {
    const QString uid = hex(r);
    // Strengths run from 50 to 500 mg and prices from 1.00 to 5.99. The values stand in a braced
    // list, which C++ evaluates left to right, so the random draws keep their order.
    db.run("INSERT INTO medicines (uid, name, generic, sku, unit, reorder_level, price, cost, active, created_at, "
           "pack_unit, pack_size, strip_unit, strip_size, buy_unit, sell_unit, strip_barcode, pack_barcode) "
           "VALUES (?, ?, '', ?, 'Tablet', 10, ?, ?, 1, ?, 'Box', 100, 'Strip', 10, 'pack', 'strip', '', '')",
           {uid, QStringLiteral("Medicine %1 %2mg").arg(i).arg(50 * (1 + r.bounded(10))), QStringLiteral("S%1").arg(i),
            1 + r.bounded(500) / 100.0, 0.7, today + " 09:00:00"});
    for (int k = 0; k < kBatchesEach; ++k) {
      const QString b = hex(r);
      // Of eight equal picks, 0 is expired by 1 to 299 days, 1 expires in 0 to 60 days, 2 has no
      // date, and 3 to 7 expire in 61 to 719 days. The upper bound of bounded is exclusive, so no
      // later batch falls inside the 60 days that the least reads use.
      const int pick = r.bounded(8);
      const QString expiry = pick == 0   ? Repo::addDays(today, -r.bounded(1, 300))
                             : pick == 1 ? Repo::addDays(today, r.bounded(0, 61))
                             : pick == 2 ? QString()
                                         : Repo::addDays(today, r.bounded(61, 720));
      db.run("INSERT INTO batches (uid, medicine_uid, batch_no, expiry, cost, price, received_at) "
             "VALUES (?, ?, ?, ?, 0.7, 1.2, ?)",
             {b, uid, QStringLiteral("B%1-%2").arg(i).arg(k), expiry, today + " 09:00:00"});
      // The opening 200 is more than the sales below can take: at most two of 30 each. The moves
      // of a batch therefore sum to between 140 and 199, and no batch is sold out.
      db.run("INSERT INTO stock_moves (uid, medicine_uid, batch_uid, date, qty_delta, reason, ref, src_uid) "
             "VALUES (?, ?, ?, ?, 200, 'opening', 'Opening stock', '')",
             {hex(r), uid, b, today + " 09:00:00"});
      // The number of sales is drawn once, in the loop's first clause, and not again on each pass.
      for (int s = 0, n = 1 + r.bounded(2); s < n; ++s)
        db.run("INSERT INTO stock_moves (uid, medicine_uid, batch_uid, date, qty_delta, reason, ref, src_uid) "
               "VALUES (?, ?, ?, ?, ?, 'sale', 'S-00001', '')",
               {hex(r), uid, b, today + " 10:00:00", -double(1 + r.bounded(30))});
    }
  }
  // Committed before the journal mode changes back, which SQLite refuses inside a transaction.
  tx.commit();
  db.run("UPDATE sync_flag SET applying = 0");
  db.exec("PRAGMA journal_mode = WAL");
}

// The least work: one indexed read of the batches a filter keeps, each with its quantity from the
// per-batch stock table, and for a page one more statement that counts and sums the whole match.
const QString kLeastRows = QStringLiteral(
    "SELECT b.*, m.name, m.unit, m.pack_unit, m.pack_size, m.strip_unit, m.strip_size, s.name AS supplier, "
    "ROUND(bs.qty, 2) AS qty FROM batches b JOIN batch_stock bs ON bs.batch_uid = b.uid AND bs.medicine_uid = "
    "b.medicine_uid JOIN medicines m ON m.uid = b.medicine_uid LEFT JOIN suppliers s ON s.uid = b.supplier_uid "
    "WHERE ROUND(bs.qty, 2) > 0 %1 ORDER BY IFNULL(b.expiry, '') = '', b.expiry, m.name COLLATE NOCASE "
    "LIMIT ? OFFSET ?");
// Needs no medicine or supplier names, so it leaves out those joins. It must keep the same stock
// test and filter clause as the rows above, or the totals would describe a different match.
const QString kLeastSums = QStringLiteral(
    "SELECT COUNT(*), SUM(ROUND(bs.qty, 2)), SUM(ROUND(bs.qty, 2) * b.cost) FROM batches b JOIN batch_stock bs ON "
    "bs.batch_uid = b.uid AND bs.medicine_uid = b.medicine_uid WHERE ROUND(bs.qty, 2) > 0 %1");

// Day keys compare as text in date order. An empty expiry sorts before any day, so the expired
// clause must exclude it, while the expiring clause drops it by its lower bound. A batch that
// expires today is expiring, not expired. An empty filter adds no clause.
QString whereOf(const QString& filter) {
  if (filter == QLatin1String("expired")) return QStringLiteral("AND b.expiry <> '' AND b.expiry < ?1");
  if (filter == QLatin1String("expiring")) return QStringLiteral("AND b.expiry >= ?1 AND b.expiry <= ?2");
  return QString();
}

// Takes an empty filter, "expired" or "expiring". Another name would add a date to the arguments
// with no mark in the SQL to receive it.
QVariantList leastRows(const QString& filter, int limit) {
  return AppDb::call([filter, limit] {
    const QString today = Repo::todayKey();
    QString sql = kLeastRows.arg(whereOf(filter));
    QVariantList args;
    if (!filter.isEmpty()) {
      // The numbered marks become plain ones, so values bind in the order they are appended. For
      // "expiring" that is today, today plus 60 days, the limit and the offset 0.
      sql.replace("?1", "?").replace("?2", "?");
      args << today;
      if (filter == QLatin1String("expiring")) args << Repo::addDays(today, 60);
    }
    args << limit << 0;
    return AppDb::db().query(sql, args);
  });
}

// The totals cover the whole match, so their arguments are just the filter's dates, with no limit
// or offset. Both results are dropped because only the time counts.
void leastPage(const QString& filter) {
  leastRows(filter, 50);
  AppDb::call([filter] {
    const QString today = Repo::todayKey();
    QString sql = kLeastSums.arg(whereOf(filter));
    QVariantList args;
    if (!filter.isEmpty()) {
      sql.replace("?1", "?").replace("?2", "?");
      args << today;
      if (filter == QLatin1String("expiring")) args << Repo::addDays(today, 60);
    }
    AppDb::db().one(sql, args);
  });
}

// The ratio compares medians: 3.00 ms against 2.00 ms prints 1.50x. The floor of 0.001 ms keeps a
// zero median from dividing. The widths must agree with the header that main prints.
void line(const char* name, const Figures& ours, const Figures& least) {
  std::printf("%-34s %9.2f %9.2f %9.2f %9.2f %7.2fx\n", name, ours.median, ours.p95, least.median, least.p95,
              ours.median / std::max(least.median, 0.001));
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // Without an argument there are 15 runs. Text that is not a number reads as 0 and is raised to
  // 5.
  const int runs = std::max(5, argc > 1 ? QByteArray(argv[1]).toInt() : 15);
  QTemporaryDir dir;
  AppDb::setFolder(dir.path());
  QElapsedTimer seeding;
  seeding.start();
  AppDb::call([] { seedStock(); });
  std::printf("seeded %d medicines, %d batches in %.1f s\n", kMedicines, kMedicines * kBatchesEach,
              double(seeding.elapsed()) / 1000.0);

  Session::instance().setTokenStore(std::make_unique<MemoryTokenStore>());
  const Row reply{{"token", "bench"},
                  {"user", Row{{"name", "Owner"}, {"email", "owner@example.com"}, {"role", "owner"}}},
                  {"shop", Row{{"id", "bench-shop"}, {"name", "Bench"}, {"mode", "offline"}}}};
  // wait returns the future's value, so the continuation gives this one a bool to hand back.
  wait(Session::instance().acceptSignIn(reply).then([] { return true; }));

  std::printf("%-34s %9s %9s %9s %9s %8s\n", "ms", "median", "p95", "least", "least p95", "ratio");
  auto get = [](const Query& q) { return wait(ApiClient::instance().get(QStringLiteral("/inventory/batches"), q)); };
  QVariantList loaded;
  const Figures nearOurs = measure(
      [&](int) {
        // The first list replaces what the previous run loaded and the second is appended, so
        // after the measuring, loaded holds one run's rows for the search pass below. The limit of
        // 50,000 is above the 20,000 batches, so neither list is cut.
        loaded = asList(get({{"q", ""}, {"limit", "50000"}, {"filter", "expired"}}));
        loaded += asList(get({{"q", ""}, {"limit", "50000"}, {"filter", "expiring"}}));
      },
      runs, 2);
  const Figures nearLeast = measure(
      [&](int) {
        leastRows(QStringLiteral("expired"), 50000);
        leastRows(QStringLiteral("expiring"), 50000);
      },
      runs, 2);
  line("near expiry, both lists", nearOurs, nearLeast);
  for (const QString& filter : {QString(), QStringLiteral("expiring"), QStringLiteral("expired")}) {
    const Figures ours = measure(
        [&](int) { get({{"filter", filter}, {"q", ""}, {"paged", "1"}, {"limit", "50"}, {"offset", "0"}}); }, runs, 2);
    const Figures least = measure([&](int) { leastPage(filter); }, runs, 2);
    // A named byte array keeps the text alive while line prints from its pointer.
    const QByteArray name = ("batches page 1, filter \"" + filter + "\"").toUtf8();
    line(name.constData(), ours, least);
  }

  // Converted before the clock starts, so the pass times the matching and not the unpacking.
  QList<Row> rows;
  for (const QVariant& v : loaded) rows << asMap(v);
  const Figures pass = measure(
      [&](int i) {
        // The search text cycles from b0 to b49, so successive passes do not repeat one query.
        const QString q = QStringLiteral("b%1").arg(i % 50);
        int kept = 0;
        for (const Row& r : rows) kept += NearExpiryBody::matches(r, q) ? 1 : 0;
        (void)kept;
      },
      runs, 2);
  std::printf("in-memory search pass over %lld rows: median %.2f ms, p95 %.2f ms\n", qlonglong(rows.size()), pass.median,
              pass.p95);
  // The target is printed for the reader and not enforced: the exit code is 0 whatever the ratios.
  std::printf("target: every ratio within 2x\n");
  // Comes before dir leaves scope and removes the folder that holds the database.
  AppDb::shutdown();
  return 0;
}
