#pragma once
// The realistic shop that the benchmarks share: its seeding (a child process writes it once
// with direct SQL), the way an operation is timed, and the least work of a sale.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

#include "data/app_db.h"
#include "data/repo/frame.h"

namespace benchshop {

inline constexpr int kMedicines = 5000;
inline constexpr int kBatchesPerMedicine = 4;  // 20,000 batches
inline constexpr int kSales = 100000;
// A busy counter's day: a year of this is kSales. A smaller shop file is the same counter over
// fewer days, so a period of days holds the same sales whatever the history.
inline constexpr int kSalesPerDay = 274;
inline constexpr int kCustomers = 2000;

// The books check's stock line, as the overview shows it: the books' stock beside the batches'
// worth. A shop the program made keeps the two one figure.
inline void printStockCheck(const QVariantMap& stock) {
  std::printf("books check of the file: stock in the books Rs %.2f, in the batches Rs %.2f, %s\n",
              stock.value(QStringLiteral("ledger")).toDouble(), stock.value(QStringLiteral("records")).toDouble(),
              stock.value(QStringLiteral("matches")).toBool() ? "matches" : "DOES NOT MATCH");
  std::fflush(stdout);
}

struct Figures {
  double median = 0;
  double p95 = 0;
};

// The calling thread's processor time in milliseconds: what a screen costs the user-interface
// thread, untouched by other programs on a busy machine and by the waits for the database.
inline double threadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

inline Figures figuresOf(std::vector<double>& ms) {
  std::sort(ms.begin(), ms.end());
  return {ms[ms.size() / 2], ms[std::min(ms.size() - 1, size_t(double(ms.size()) * 0.95))]};
}

inline Figures measure(const std::function<void(int)>& fn, int runs, int warmup) {
  for (int i = 0; i < warmup; ++i) fn(i);
  std::vector<double> ms;
  ms.reserve(runs);
  QElapsedTimer t;
  for (int i = 0; i < runs; ++i) {
    t.start();
    fn(warmup + i);
    ms.push_back(double(t.nsecsElapsed()) / 1e6);
  }
  return figuresOf(ms);
}

// Wall time and the calling thread's processor time of the same runs.
inline std::pair<Figures, Figures> measureWithCpu(const std::function<void(int)>& fn, int runs, int warmup) {
  for (int i = 0; i < warmup; ++i) fn(i);
  std::vector<double> wall, cpu;
  QElapsedTimer t;
  for (int i = 0; i < runs; ++i) {
    const double c0 = threadCpuMs();
    t.start();
    fn(warmup + i);
    wall.push_back(double(t.nsecsElapsed()) / 1e6);
    cpu.push_back(threadCpuMs() - c0);
  }
  return {figuresOf(wall), figuresOf(cpu)};
}

inline double peakMb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

inline QString hex(QRandomGenerator& r) {
  quint32 w[4];
  r.fillRange(w, 4);
  return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(w), sizeof(w)).toHex());
}

struct Shop {
  QStringList medicines;
  QStringList names;
  QStringList skus;
  QStringList sales;
};

// A realistic shop written with direct SQL in big transactions; the change triggers are held
// silent as while the sync engine applies pulled rows. Its sales run up to today at
// kSalesPerDay.
inline Shop seed(int salesCount = kSales) {
  Shop shop;
  Db& db = AppDb::db();
  QRandomGenerator r(42);
  static const char* heads[] = {"Amo", "Para", "Ceta", "Ibu", "Calpo", "Bru", "Flag", "Cipro", "Levo", "Metro",
                                "Panto", "Ome", "Lora", "Diclo", "Napro", "Azi", "Clari", "Doxy", "Ator", "Rosu",
                                "Losa", "Valsa", "Amlo", "Gliba", "Metfo", "Sita", "Insu", "Salbu", "Monte", "Fexo"};
  static const char* tails[] = {"xil", "mol", "fen", "zol", "cin", "pril", "tan", "pine", "mide", "stat", "ride", "lin"};
  static const char* forms[] = {"Tablets", "Capsules", "Syrup", "Injection", "Drops", "Cream"};
  const QString today = Repo::todayKey();

  // A large page cache keeps the random-key indexes in memory while seeding.
  // Seeding runs in a process of its own with no journal and one transaction: a throw-away file
  // written once. The measuring process then opens it as the program would.
  db.exec("PRAGMA cache_size = -1048576");
  db.exec("PRAGMA journal_mode = OFF");
  db.exec("PRAGMA synchronous = OFF");
  db.run("UPDATE sync_flag SET applying = 1");
  Transaction tx(db);
  for (int i = 0; i < kCustomers; ++i)
    db.run("INSERT INTO customers (uid, name, phone, address, opening_balance, note, active, created_at) "
           "VALUES (?, ?, ?, '', ?, '', 1, ?)",
           {QStringLiteral("cust%1").arg(i, 6, 10, QLatin1Char('0')), QStringLiteral("Customer %1").arg(i),
            QStringLiteral("03%1").arg(100000000 + i), double(r.bounded(500)), today + " 09:00:00"});
  QList<QStringList> batchesOf;
  QList<QList<double>> pricesOf;
  // Each batch's stock and cost as the sales take from it: a sale's part costs what its batch's
  // worth falls by, and every move holds what it changed its batch's worth by, as the shop's own
  // writes keep them.
  QList<QList<double>> stockOf, costOf;
  const auto worthAt = [](double qty, double cost) { return qty > 0 ? Repo::batchWorth(Repo::round2(qty), cost) : 0.0; };
  for (int i = 0; i < kMedicines; ++i) {
    const QString uid = hex(r);
    const QString name = QStringLiteral("%1%2 %3 %4mg")
                             .arg(QLatin1String(heads[r.bounded(30)]), QLatin1String(tails[r.bounded(12)]),
                                  QLatin1String(forms[r.bounded(6)]))
                             .arg((1 + r.bounded(20)) * 25) +
                         QStringLiteral(" #%1").arg(i);
    const QString sku = QStringLiteral("896%1").arg(1000000000LL + i * 7919LL % 9000000000LL, 10, 10, QLatin1Char('0'));
    const double price = 1 + r.bounded(2000) / 100.0;
    const bool strips = r.bounded(2) == 0;
    db.run("INSERT INTO medicines (uid, name, generic, category_uid, sku, unit, reorder_level, price, cost, active, "
           "created_at, pack_unit, pack_size, strip_unit, strip_size, buy_unit, sell_unit, strip_barcode, "
           "pack_barcode) VALUES (?, ?, ?, ?, ?, 'Tablet', 10, ?, ?, 1, ?, 'Box', ?, ?, ?, 'pack', ?, '', ?)",
           {uid, name, QStringLiteral("Generic %1").arg(i % 700),
            QStringLiteral("seedcat") + QString(22, QLatin1Char('0')) + QStringLiteral("%1").arg(1 + i % 8, 2, 10, QLatin1Char('0')),
            sku, price, price * 0.7, today + " 09:00:00", strips ? 30 : 1, strips ? "Strip" : "", strips ? 10 : 1,
            strips ? "strip" : "unit", strips ? QStringLiteral("897%1").arg(i, 10, 10, QLatin1Char('0')) : QString()});
    shop.medicines << uid;
    shop.names << name;
    shop.skus << sku;
    QStringList batches;
    QList<double> prices, stocks, costs;
    for (int k = 0; k < kBatchesPerMedicine; ++k) {
      const QString b = hex(r);
      // One batch in twenty has expired; the rest expire over the next two years.
      const int days = r.bounded(20) == 0 ? -r.bounded(1, 200) : r.bounded(1, 720);
      const double bp = r.bounded(3) == 0 ? 0 : price;
      db.run("INSERT INTO batches (uid, medicine_uid, supplier_uid, purchase_uid, batch_no, expiry, cost, price, "
             "received_at) VALUES (?, ?, NULL, NULL, ?, ?, ?, ?, ?)",
             {b, uid, QStringLiteral("B%1").arg(k + 1), Repo::addDays(today, days), price * 0.7, bp,
              today + " 09:00:00"});
      db.run("INSERT INTO stock_moves (uid, medicine_uid, batch_uid, date, qty_delta, reason, ref, src_uid, worth) "
             "VALUES (?, ?, ?, ?, 100000, 'opening', 'Opening stock', '', ?)",
             {hex(r), uid, b, today + " 09:00:00", worthAt(100000, price * 0.7)});
      batches << b;
      prices << (bp > 0 ? bp : price);
      stocks << 100000;
      costs << price * 0.7;
    }
    batchesOf << batches;
    pricesOf << prices;
    stockOf << stocks;
    costOf << costs;
  }

  const int spanDays = (salesCount + kSalesPerDay - 1) / kSalesPerDay;
  const QString start = Repo::addDays(today, 1 - spanDays);
  for (int s = 0; s < salesCount; ++s) {
    const QString uid = hex(r);
    const QString date = Repo::addDays(start, s / kSalesPerDay) +
                         QStringLiteral(" %1:%2:%3").arg(8 + s % 12, 2, 10, QLatin1Char('0')).arg(s % 60, 2, 10, QLatin1Char('0')).arg((s * 7) % 60, 2, 10, QLatin1Char('0'));
    const bool saved = r.bounded(10) < 3;
    const QString customer = saved ? QStringLiteral("cust%1").arg(r.bounded(kCustomers), 6, 10, QLatin1Char('0')) : QString();
    const int lines = 1 + r.bounded(6);
    double subtotal = 0;
    for (int l = 0; l < lines; ++l) {
      const int m = r.bounded(kMedicines);
      const int k = r.bounded(kBatchesPerMedicine);
      const double qty = 1 + r.bounded(20);
      const double price = pricesOf[m][k];
      const double amount = Repo::round2(qty * price);
      subtotal += amount;
      double& held = stockOf[m][k];
      const double taken = worthAt(held, costOf[m][k]) - worthAt(held - qty, costOf[m][k]);
      held = Repo::round2(held - qty);
      db.run("INSERT INTO sale_items (uid, sale_uid, medicine_uid, batch_uid, qty, price, cost, amount, pack_size) "
             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 1)",
             {hex(r), uid, shop.medicines[m], batchesOf[m][k], qty, price, taken / qty, amount});
      db.run("INSERT INTO stock_moves (uid, medicine_uid, batch_uid, date, qty_delta, reason, ref, src_uid, worth) "
             "VALUES (?, ?, ?, ?, ?, 'sale', ?, ?, ?)",
             {hex(r), shop.medicines[m], batchesOf[m][k], date, -qty, Repo::docNo("S", s + 1), uid,
              -Repo::round2(taken)});
    }
    subtotal = Repo::round2(subtotal);
    const double paid = saved && r.bounded(4) == 0 ? Repo::round2(subtotal / 2) : subtotal;
    db.run("INSERT INTO sales (uid, no, customer_uid, customer_name, customer_phone, date, subtotal, discount, tax, "
           "total, paid, note, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, 0, 0, ?, ?, '', ?)",
           {uid, s + 1, saved ? QVariant(customer) : QVariant(), saved ? QString() : QStringLiteral("Walk-in"), QString(),
            date, subtotal, subtotal, paid, date});
    if (paid > 0)
      db.run("INSERT INTO payments (uid, no, customer_uid, sale_uid, date, amount, method, note, created_at, "
             "account_code) VALUES (?, ?, ?, ?, ?, ?, 'cash', '', ?, '')",
             {hex(r), s + 1, saved ? QVariant(customer) : QVariant(), uid, date, paid, date});
    shop.sales << uid;
  }
  tx.commit();
  db.run("UPDATE sync_flag SET applying = 0");
  db.exec("PRAGMA journal_mode = WAL");
  return shop;
}

// A shop seeded by an earlier run into the kept folder.
inline Shop load(int salesCount = kSales) {
  Shop shop;
  Db& db = AppDb::db();
  for (const QVariant& v : db.query("SELECT uid, name, sku FROM medicines ORDER BY rowid")) {
    const Row r = v.toMap();
    shop.medicines << r.value("uid").toString();
    shop.names << r.value("name").toString();
    shop.skus << r.value("sku").toString();
  }
  // A spread of about 2,000 sales is enough to look up; holding every uid of a large file would
  // leave the measuring process's heap cut into 100,000 small pieces, which then slows every
  // allocation measured after it and reads as growth with history.
  const int step = std::max(1, salesCount / 2000);
  for (const QVariant& v : db.query("SELECT uid FROM sales WHERE rowid % ? = 0 ORDER BY rowid LIMIT ?",
                                    {step, salesCount}))
    shop.sales << v.toMap().value("uid").toString();
  return shop;
}

// ---- the least work of each operation, written directly -------------------------------------
// What a careful engineer would write for the same answer over the same file (its stock table
// and indexes included): the fewest statements, each read through the best index.

// A bill of two of each medicine from its first sellable batch, paid in cash.
inline void leastCreateSale(Db& db, const QStringList& meds, const QString& today) {
  const QString uid = Repo::newUid();
  Transaction tx(db);
  db.scalar("SELECT 1 FROM sales WHERE uid = ?", {uid});
  struct Part {
    QString med, batch;
    double qty, price, cost, worth;
  };
  QList<Part> parts;
  QString last;
  for (const QVariant& v : db.query(
           "SELECT m.uid AS mu, m.price AS mp, b.uid AS bu, b.price AS bp, b.cost AS cost, bs.qty AS held FROM "
           "json_each(?) j "
           "JOIN medicines m ON m.uid = j.value JOIN batches b ON b.medicine_uid = m.uid "
           "JOIN batch_stock bs ON bs.batch_uid = b.uid "
           "WHERE bs.qty >= 2 AND (b.expiry IS NULL OR b.expiry = '' OR b.expiry >= ?) "
           "ORDER BY m.uid, (b.expiry IS NULL OR b.expiry = ''), b.expiry",
           {QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(meds)).toJson(QJsonDocument::Compact)),
            today})) {
    const Row x = v.toMap();
    const QString mu = x.value("mu").toString();
    if (mu == last) continue;
    last = mu;
    const double bp = x.value("bp").toDouble();
    const double cost = x.value("cost").toDouble(), held = Repo::round2(x.value("held").toDouble());
    const double taken = Repo::batchWorth(held, cost) - Repo::batchWorth(Repo::round2(held - 2), cost);
    parts << Part{mu, x.value("bu").toString(), 2, bp > 0 ? bp : x.value("mp").toDouble(), taken / 2, -Repo::round2(taken)};
  }
  db.scalar("SELECT value FROM settings WHERE key = 'tax_percent'");
  const qint64 no = db.scalar("SELECT IFNULL(MAX(no), 0) + 1 FROM sales").toLongLong();
  double total = 0;
  for (const Part& p : parts) total += Repo::round2(p.qty * p.price);
  const QString now = Repo::toDb();
  db.run("INSERT INTO sales (uid, no, customer_uid, customer_name, customer_phone, date, subtotal, discount, tax, total, "
         "paid, note, created_at) VALUES (?, ?, NULL, '', '', ?, ?, 0, 0, ?, ?, '', ?)",
         {uid, no, now, total, total, total, now});
  for (const Part& p : parts) {
    db.run("INSERT INTO sale_items (uid, sale_uid, medicine_uid, batch_uid, qty, price, cost, amount, pack_size) "
           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 1)",
           {Repo::newUid(), uid, p.med, p.batch, p.qty, p.price, p.cost, Repo::round2(p.qty * p.price)});
    db.run("INSERT INTO stock_moves (uid, medicine_uid, batch_uid, date, qty_delta, reason, ref, src_uid, worth) "
           "VALUES (?, ?, ?, ?, ?, 'sale', ?, ?, ?)",
           {Repo::newUid(), p.med, p.batch, now, -p.qty, Repo::docNo("S", no), uid, p.worth});
  }
  const qint64 pay = db.scalar("SELECT IFNULL(MAX(no), 0) + 1 FROM payments").toLongLong();
  db.run("INSERT INTO payments (uid, no, customer_uid, sale_uid, date, amount, method, note, created_at, account_code) "
         "VALUES (?, ?, NULL, ?, ?, ?, 'cash', '', ?, '')",
         {Repo::newUid(), pay, uid, now, total, now});
  tx.commit();
}

// The folder a benchmark keeps its shop's file in: the one its command line names at argv[at]
// (an empty word names none), else a temporary one that goes with this.
class ShopFolder {
public:
  ShopFolder(int argc, char** argv, int at) {
    if (argc > at && argv[at][0]) {
      _path = QString::fromLocal8Bit(argv[at]);
    } else {
      _temp = std::make_unique<QTemporaryDir>();
      _path = _temp->path();
    }
  }
  const QString& path() const { return _path; }

private:
  std::unique_ptr<QTemporaryDir> _temp;
  QString _path;
};

// Seeds the file of one size when the folder has none, in a process of its own so that the
// measuring process's peak memory is its own; `more` adds a benchmark's own records to it there.
// Says so when the seeding fails.
inline bool seedOnce(const QString& folder, int sales, int argc, char** argv,
                     const std::function<void()>& more = {}) {
  if (QFile::exists(QDir(folder).filePath("calvora.db"))) return true;
  QDir().mkpath(folder);
  QElapsedTimer seeding;
  seeding.start();
  const pid_t pid = fork();
  if (pid == 0) {
    QCoreApplication child(argc, argv);
    AppDb::setFolder(folder);
    AppDb::call([sales, &more] {
      seed(sales);
      if (more) more();
    });
    AppDb::shutdown();
    std::_Exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "seeding failed\n");
    return false;
  }
  std::printf("seeded %d medicines, %d batches, %d sales, %d customers in %.1f s\n", kMedicines,
              kMedicines * kBatchesPerMedicine, sales, kCustomers, double(seeding.elapsed()) / 1000.0);
  std::fflush(stdout);
  return true;
}

}  // namespace benchshop
