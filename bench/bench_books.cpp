// The books on a realistic shop (bench_repo's 100,000 sales, plus purchases, supplier payments
// and vouchers): each read is timed right after a write (the first call) and again (repeated),
// beside the least SQL that computes the same sums with aggregate queries; a sale written
// between books reads is timed beside its own least work.
//
// Build in Release (scripts/build.sh) and run build/bench/bench_books [runs] [kept folder].
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

#include "bench_shop.h"
#include "data/books.h"
#include "data/repo/sales.h"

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
  for (int p = 0; p < kPurchases; ++p) {
    const QString uid = hex(r), date = Repo::addDays(start, p * 365 / kPurchases) + " 11:00:00";
    const double total = Repo::round2(100 + r.bounded(500000) / 100.0);
    const QString sup = suppliers[r.bounded(kSuppliers)];
    db.run("INSERT INTO purchases (uid, no, supplier_uid, invoice_no, date, total, paid, note, created_at) VALUES "
           "(?, ?, ?, ?, ?, ?, ?, '', ?)",
           {uid, p + 1, sup, QStringLiteral("INV-%1").arg(p), date, total, total / 2, date});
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
  db.query("SELECT m.reason, SUM(round(m.qty_delta * b.cost * 100) / 100.0), SUM(CASE WHEN m.date >= ?2 THEN "
           "round(m.qty_delta * b.cost * 100) / 100.0 END) FROM stock_moves m JOIN batches b ON b.uid = m.batch_uid "
           "WHERE m.reason IN ('opening', 'adjust', 'expired', 'damaged', 'return') AND m.date < ?1 GROUP BY m.reason",
           a);
  db.query("SELECT debit_account_id, credit_account_id, SUM(amount), SUM(CASE WHEN date >= ?2 THEN amount END) FROM "
           "acc_vouchers WHERE deleted = 0 AND date < ?1 GROUP BY debit_account_id, credit_account_id",
           a);
  db.query("SELECT * FROM acc_accounts ORDER BY code");
}

// The first page of the customers' account: its sums and its 50 newest lines with what their
// descriptions read.
void leastLedger(Db& db, qint64 receivable) {
  db.one("SELECT (SELECT SUM(subtotal) + SUM(tax) - SUM(discount) FROM sales), (SELECT SUM(amount) FROM payments), "
         "(SELECT SUM(opening_balance) FROM customers), (SELECT COUNT(*) FROM sales), (SELECT COUNT(*) FROM payments)");
  db.one("SELECT SUM(amount) FROM acc_vouchers WHERE deleted = 0 AND (debit_account_id = ?1 OR credit_account_id = ?1)",
         {receivable});
  const QVariantList page = db.query(
      "SELECT * FROM (SELECT date, 0 AS k, rowid AS r, subtotal AS a FROM sales UNION ALL SELECT date, 1, rowid, amount "
      "FROM payments) ORDER BY date DESC, k DESC, r DESC LIMIT 50");
  QStringList sales, payments;
  for (const QVariant& v : page) (v.toMap().value("k").toInt() == 0 ? sales : payments) << v.toMap().value("r").toString();
  db.query("SELECT s.no, s.customer_name, c.name FROM sales s LEFT JOIN customers c ON c.uid = s.customer_uid WHERE "
           "s.rowid IN (SELECT value FROM json_each(?))",
           {"[" + sales.join(",") + "]"});
  db.query("SELECT p.no, (SELECT no FROM sales x WHERE x.uid = p.sale_uid), c.name FROM payments p LEFT JOIN customers "
           "c ON c.uid = p.customer_uid WHERE p.rowid IN (SELECT value FROM json_each(?))",
           {"[" + payments.join(",") + "]"});
}

void report(const char* name, const Figures& op, const Figures& least, double target) {
  const double ratio = op.median / least.median;
  std::printf("%-34s median %8.2f ms  p95 %8.2f ms | least %8.2f ms | ratio %5.2f (target %.1f) %s\n", name, op.median,
              op.p95, least.median, ratio, target, ratio <= target ? "ok" : "OVER");
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = std::max(5, argc > 1 ? QByteArray(argv[1]).toInt() : 15);
  std::unique_ptr<QTemporaryDir> temp;
  QString folder;
  if (argc > 2) {
    folder = QString::fromLocal8Bit(argv[2]);
  } else {
    temp = std::make_unique<QTemporaryDir>();
    folder = temp->path();
  }
  if (!QFile::exists(QDir(folder).filePath("calvora.db"))) {
    const pid_t pid = fork();
    if (pid == 0) {
      QCoreApplication child(argc, argv);
      AppDb::setFolder(folder);
      AppDb::call([] {
        seed();
        seedBooks();
      });
      AppDb::shutdown();
      std::_Exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::fprintf(stderr, "seeding failed\n");
      return 1;
    }
  }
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

    struct Read {
      const char* name;
      std::function<void()> books;
      std::function<void()> least;
    };
    const Books::Paging firstPage{50, 0, true};
    const QList<Read> reads = {
        {"summary (this month)", [&] { Books::summary(month, today); }, [&] { leastSums(db, end, month); }},
        {"trialBalance", [] { Books::trialBalance(); }, [&] { leastSums(db, end, {}); }},
        {"balanceSheet", [] { Books::balanceSheet(); }, [&] { leastSums(db, end, {}); }},
        {"ledger 1003, first page", [&] { Books::ledger(receivable, {}, {}, firstPage); },
         [&] { leastLedger(db, receivable); }},
    };
    for (const Read& r : reads) {
      // First call after a write: the change counter moves before every run.
      const Figures first = measure([&](int) { Repo::notifyChanged(); r.books(); }, runs, 1);
      const Figures repeated = measure([&](int) { r.books(); }, runs * 10, 1);
      const Figures least = measure([&](int) { r.least(); }, runs, 1);
      report((QByteArray(r.name) + ", first").constData(), first, least, 2.0);
      report((QByteArray(r.name) + ", repeated").constData(), repeated, least, 2.0);
    }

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
  AppDb::shutdown();
  return 0;
}
