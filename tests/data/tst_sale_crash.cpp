// Sales are written by a child process that is killed (SIGKILL) at random moments; after every
// kill the file is opened again and must hold only whole sales.
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>
#include <cstdio>
#include <memory>

#include "data/book_postings.h"
#include "data/repo/frame.h"
#include "data/repo/sales.h"
#include "selling/bill_book.h"
#include "selling/cart_model.h"
#include "selling/submit_bill.h"
#include "services/session.h"
#include "services/token_store.h"
#include "support/future_wait.h"
#include "support/seed.h"
#include "support/temp_db.h"
#include "sync/sync_service.h"

namespace {

const char* kWriterFlag = "--sale-writer";
const char* kCounterFlag = "--counter";
const char* kSeedVariable = "CALVORA_CRASH_SEED";

// Signed in to one offline shop as its owner, as the counter is.
bool signIn() {
  Session::instance().setTokenStore(std::make_unique<MemoryTokenStore>());
  const Row reply{{"token", "tok"},
                  {"user", QVariantMap{{"name", "Ali"}, {"email", "ali@example.com"}, {"role", "owner"}}},
                  {"shop", QVariantMap{{"id", "shop-1"}, {"name", "Shifa"}, {"mode", "offline"}}}};
  QFuture<void> f = Session::instance().acceptSignIn(reply);
  if (!finish(f)) return false;
  try {
    f.waitForFinished();
  } catch (...) {
    return false;
  }
  return true;
}

// The child: the counter's open bills with one more tablet on the current bill, saved as a sale
// the way the checkout saves it; it says "saved <uid>" the moment the sale is stored and goes on
// as the checkout does (the bill is closed) until it is killed.
int runCounter(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 4) return 2;
  qputenv("CALVORA_API_BASE", "http://127.0.0.1:9");
  AppDb::setFolder(QString::fromLocal8Bit(argv[2]));
  const QString med = QString::fromLocal8Bit(argv[3]);
  if (!signIn()) return 3;
  BillBook& book = BillBook::instance();
  if (!finish(book.load())) return 4;
  const BillPtr bill = book.current();
  bill->add(Row{{"uid", med}, {"name", "Panadol"}, {"stock", 500}, {"price", 10.0}, {"unit", "Tablet"}});
  submitBill(bill).then(&app, [bill](const BillSaved& saved) {
    std::fprintf(stdout, "saved %s\n", qPrintable(saved.uid));
    std::fflush(stdout);
    BillBook::instance().close(bill.get());
  });
  QTimer::singleShot(20000, &app, [] { QCoreApplication::exit(5); });  // never outlives its parent
  return app.exec();
}

// The child: sells, repeats bills and deletes sales until it is killed.
int runWriter(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 4) return 2;
  AppDb::setFolder(QString::fromLocal8Bit(argv[2]));
  QRandomGenerator rnd(quint32(QByteArray(argv[3]).toUInt()));
  return AppDb::call([&] {
    Db& db = AppDb::db();
    QStringList meds, customers, recent;
    for (const QVariant& v : db.query("SELECT uid FROM medicines")) meds << v.toMap().value("uid").toString();
    for (const QVariant& v : db.query("SELECT uid FROM customers")) customers << v.toMap().value("uid").toString();
    std::fputs("go\n", stdout);
    std::fflush(stdout);
    QElapsedTimer alive;
    alive.start();
    while (alive.elapsed() < 20000) {  // never outlives a parent that failed to kill it
      const int dice = rnd.bounded(100);
      try {
        if (dice < 8 && !recent.isEmpty()) {
          Repo::deleteSale(recent.takeAt(rnd.bounded(int(recent.size()))));
          continue;
        }
        QVariantList lines;
        const int n = 1 + rnd.bounded(5);
        for (int i = 0; i < n; ++i)
          lines << Seed::line(meds.at(rnd.bounded(int(meds.size()))), 1 + rnd.bounded(30), QVariant(), QVariant(),
                                  rnd.bounded(3) == 0 ? 10 : 1);
        Row body{{"lines", lines}};
        body.insert("uid", dice < 16 && !recent.isEmpty() ? recent.last() : Repo::newUid());
        if (dice % 3 == 0) {
          body.insert("customer_uid", customers.at(rnd.bounded(int(customers.size()))));
          body.insert("paid", rnd.bounded(50));
        }
        if (dice % 5 == 0) body.insert("discount", rnd.bounded(5));
        const Row r = Repo::createSale(body, SaleRights::all());
        if (!r.value("duplicate").toBool()) recent << r.value("uid").toString();
      } catch (const ApiException&) {
        // A refusal (no stock left) is a normal answer; keep going.
      }
    }
    return 0;
  });
}

}  // namespace

class TestSaleCrash : public QObject {
  Q_OBJECT

  static QStringList problems() {
    return AppDb::call([] {
      Db& db = AppDb::db();
      QStringList out;
      const QString integrity = db.scalar("PRAGMA integrity_check").toString();
      if (integrity != "ok") out << "integrity: " + integrity;
      auto none = [&](const char* what, const char* sql) {
        const QVariantList rows = db.query(QString::fromLatin1(sql));
        if (!rows.isEmpty())
          out << QStringLiteral("%1 (%2 rows, first %3)")
                     .arg(QLatin1String(what))
                     .arg(rows.size())
                     .arg(QString::fromUtf8(QJsonDocument::fromVariant(rows.first()).toJson(QJsonDocument::Compact)));
      };
      none("sale without items",
           "SELECT s.uid FROM sales s WHERE NOT EXISTS (SELECT 1 FROM sale_items si WHERE si.sale_uid = s.uid)");
      none("items that do not add up to the subtotal",
           "SELECT s.uid, s.subtotal, SUM(si.amount) AS a FROM sales s JOIN sale_items si ON si.sale_uid = s.uid "
           "GROUP BY s.uid HAVING ABS(s.subtotal - SUM(si.amount)) > 0.009");
      none("items without their stock moves",
           "SELECT s.uid FROM sales s WHERE (SELECT COUNT(*) FROM sale_items si WHERE si.sale_uid = s.uid) <> "
           "(SELECT COUNT(*) FROM stock_moves m WHERE m.src_uid = s.uid AND m.reason = 'sale') "
           "OR ABS((SELECT SUM(qty) FROM sale_items si WHERE si.sale_uid = s.uid) + "
           "(SELECT SUM(qty_delta) FROM stock_moves m WHERE m.src_uid = s.uid AND m.reason = 'sale')) > 0.0001");
      none("paid sale without its payment",
           "SELECT s.uid FROM sales s WHERE s.paid > 0 AND NOT EXISTS (SELECT 1 FROM payments p "
           "WHERE p.sale_uid = s.uid AND ABS(p.amount - s.paid) < 0.009)");
      none("payment of a sale that is gone",
           "SELECT p.uid FROM payments p WHERE p.sale_uid IS NOT NULL AND NOT EXISTS (SELECT 1 FROM sales s "
           "WHERE s.uid = p.sale_uid)");
      none("deleted sale whose stock did not come back",
           "SELECT m.src_uid, m.batch_uid FROM stock_moves m WHERE m.reason IN ('sale', 'sale_del') AND NOT EXISTS "
           "(SELECT 1 FROM sales s WHERE s.uid = m.src_uid) GROUP BY m.src_uid, m.batch_uid "
           "HAVING ABS(SUM(m.qty_delta)) > 0.0001");
      none("batch stock that is not what came in less what the stored sales hold",
           "SELECT b.uid, (SELECT SUM(qty_delta) FROM stock_moves m WHERE m.batch_uid = b.uid) AS stock, "
           "(SELECT SUM(qty_delta) FROM stock_moves m WHERE m.batch_uid = b.uid AND m.reason = 'purchase') - "
           "IFNULL((SELECT SUM(qty) FROM sale_items si WHERE si.batch_uid = b.uid), 0) AS expected FROM batches b "
           "WHERE ABS(stock - expected) > 0.0001 OR stock < -0.0001");
      none("stock table that is not the sum of the moves", qPrintable(Seed::kStockDriftSql));
      none("sale number used twice",
           "SELECT no FROM sales WHERE no IS NOT NULL GROUP BY no HAVING COUNT(*) > 1");
      none("receipt number used twice",
           "SELECT no FROM payments WHERE no IS NOT NULL GROUP BY no HAVING COUNT(*) > 1");
      // The books' kept sums against the same sums made afresh in a transaction that is undone.
      const QString kept = QStringLiteral("SELECT src, k, day, coded, code, cash, net, pos, cnt FROM main.book_sums "
                                          "WHERE net <> 0 OR pos <> 0 OR cnt <> 0");
      db.exec(QStringLiteral("DROP TABLE IF EXISTS temp.kept_held"));
      db.exec(QStringLiteral("CREATE TEMP TABLE kept_held AS ") + kept);
      {
        Transaction tx(db);
        BookPostings::makeKept(db);
        none("books sums by day that the records do not give",
             qPrintable(QStringLiteral("SELECT * FROM (SELECT * FROM temp.kept_held EXCEPT %1) UNION ALL "
                                       "SELECT * FROM (%1 EXCEPT SELECT * FROM temp.kept_held)")
                            .arg(kept)));
      }
      db.exec(QStringLiteral("DROP TABLE temp.kept_held"));
      return out;
    });
  }

private slots:
  void killedWriterLeavesWholeSales() {
    TempDb dir;
    Seed::fixToday(QDate::currentDate());
    for (int i = 0; i < 25; ++i) {
      const QString m = Seed::medicine(QStringLiteral("Medicine %1").arg(i), 1 + i % 7, {{"pack_size", 10}});
      Seed::batch(m, 400, Seed::day(30 + i), 0, 0.5, "A");
      Seed::batch(m, 600, Seed::day(200 + i), 0, 0.5, "B");
    }
    for (int i = 0; i < 5; ++i) Seed::customer(QStringLiteral("Customer %1").arg(i), QStringLiteral("03%1").arg(i));
    Clock::setNow(QDateTime());
    const QString folder = dir.path();

    // A failure names its seed; CALVORA_CRASH_SEED=<seed> runs the same writers and kill times again.
    quint32 seed = QRandomGenerator::global()->generate();
    if (qEnvironmentVariableIsSet(kSeedVariable)) {
      bool ok = false;
      seed = qEnvironmentVariable(kSeedVariable).trimmed().toUInt(&ok);
      QVERIFY2(ok, qPrintable(QStringLiteral("%1 is not a seed: %2").arg(QLatin1String(kSeedVariable),
                                                                              qEnvironmentVariable(kSeedVariable))));
    }
    qInfo("seed %u (%s=%u replays it)", seed, kSeedVariable, seed);
    QRandomGenerator rnd(seed);
    qint64 lastNo = 0;
    int grew = 0;
    for (int round = 0; round < 24; ++round) {
      AppDb::setFolder(QDir(folder).filePath("parked"));  // the parent lets go of the file
      QProcess child;
      child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
      child.start(QCoreApplication::applicationFilePath(),
                  {QString::fromLatin1(kWriterFlag), folder, QString::number(rnd.generate())});
      QVERIFY2(child.waitForStarted(5000), "writer did not start");
      QVERIFY2(child.waitForReadyRead(10000), "writer did not get going");
      QThread::msleep(rnd.bounded(5, 160));
      child.kill();
      QVERIFY(child.waitForFinished(5000));
      QCOMPARE(child.exitStatus(), QProcess::CrashExit);

      AppDb::setFolder(folder);
      const QStringList found = problems();
      QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("round %1, seed %2: %3").arg(round).arg(seed).arg(found.join("; "))));
      const qint64 no = Seed::count("SELECT IFNULL(MAX(no), 0) FROM sales");
      if (no > lastNo) ++grew;
      lastNo = no;
    }
    qInfo("%lld sales stored, %lld deleted", Seed::count("SELECT COUNT(*) FROM sales"),
          Seed::count("SELECT COUNT(DISTINCT src_uid) FROM stock_moves WHERE reason = 'sale_del'"));
    // Kills land at random, some before the first commit of a round: only ask for steady progress.
    QVERIFY2(grew >= 6 && Seed::count("SELECT COUNT(*) FROM sales") >= 20,
             "the writer hardly wrote before it was killed");
    QVERIFY(Seed::count("SELECT COUNT(*) FROM stock_moves WHERE reason = 'sale_del'") > 0);
  }

  // A sale stored just before the program is killed, before the open bills are kept again: at
  // the next start its bill is not offered for saving again, so a change to it cannot store the
  // same tablets a second time. The kill lands 0 to 80 ms after the sale is stored.
  void aSaleStoredBeforeAKillIsNoOpenBill() {
    TempDb dir;
    const QString med = Seed::medicine("Panadol", 10);
    Seed::batch(med, 500, "");
    const QString folder = dir.path();
    AppDb::setFolder(QDir(folder).filePath("parked"));
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kCounterFlag), folder, med});
    QVERIFY2(child.waitForStarted(5000), "the counter did not start");
    QByteArray said;
    QElapsedTimer waited;
    waited.start();
    while (!said.contains('\n') && waited.elapsed() < 20000 && child.state() == QProcess::Running)
      if (child.waitForReadyRead(200)) said += child.readAll();
    QVERIFY2(said.startsWith("saved "), said.constData());
    const QString uid = QString::fromLatin1(said.mid(6).trimmed());
    QThread::msleep(QRandomGenerator::global()->bounded(0, 81));
    child.kill();
    QVERIFY(child.waitForFinished(5000));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);

    AppDb::setFolder(folder);
    qputenv("CALVORA_API_BASE", "http://127.0.0.1:9");
    QVERIFY(signIn());
    QCOMPARE(Seed::count("SELECT COUNT(*) FROM sales WHERE uid = ?", {uid}), 1);
    BillBook& book = BillBook::instance();
    QVERIFY(finish(book.load()));
    for (const BillPtr& b : book.bills()) {
      QVERIFY2(b->ref() != uid, "the stored sale came back as an open bill");
      QVERIFY2(b->isBlank(), qPrintable(QStringLiteral("bill %1 came back with %2 lines").arg(b->number()).arg(b->lines().size())));
    }
    QCOMPARE(book.takeClosedAsSaved(), QStringList{"S-00001"});
    QVERIFY(book.takeClosedAsSaved().isEmpty());

    // The next sale at the counter holds what is put on it now, and nothing of the one before.
    const BillPtr next = book.current();
    next->add(Row{{"uid", med}, {"name", "Panadol"}, {"stock", 499}, {"price", 10.0}, {"unit", "Tablet"}});
    QFuture<BillSaved> saved = submitBill(next);
    QVERIFY(finish(saved));
    QCOMPARE(Seed::count("SELECT COUNT(*) FROM sales"), 2);
    QCOMPARE(Seed::count("SELECT SUM(qty) FROM sale_items WHERE sale_uid = ?", {saved.result().uid}), 1);
    // The closed bill leaves the kept book too: the next start has nothing to close again.
    QTRY_VERIFY(!book.savePending());
    const QString kept = AppDb::call([] { return Repo::getSettings().value("pos_bills"); });
    QVERIFY2(!kept.contains(uid), qPrintable(kept));
    QTRY_VERIFY_WITH_TIMEOUT(!SyncService::instance().running() && !SyncService::instance().catalogRunning(), 10000);
  }

  // The checks above must see a half-written sale, or a clean run proves nothing.
  void checksSeeBrokenRecords_data() {
    QTest::addColumn<QString>("damage");
    QTest::newRow("items lost") << "DELETE FROM sale_items WHERE rowid = (SELECT MIN(rowid) FROM sale_items)";
    QTest::newRow("move lost") << "DELETE FROM stock_moves WHERE reason = 'sale'";
    QTest::newRow("payment lost") << "DELETE FROM payments";
    QTest::newRow("number twice") << "UPDATE sales SET no = 1";
    QTest::newRow("stock table off") << "UPDATE batch_stock SET qty = qty + 1";
    QTest::newRow("books sums off") << "UPDATE book_sums SET net = net + 1 WHERE src = 'payment'";
    QTest::newRow("stray move") << "INSERT INTO stock_moves (uid, medicine_uid, batch_uid, qty_delta, reason) "
                                   "SELECT 'x', medicine_uid, batch_uid, -1, 'sale_del' FROM stock_moves LIMIT 1";
  }
  void checksSeeBrokenRecords() {
    QFETCH(QString, damage);
    TempDb dir;
    const QString m = Seed::medicine("Panadol", 2);
    Seed::batch(m, 50, "");
    for (int i = 0; i < 2; ++i)
      AppDb::call([&] { Repo::createSale(Row{{"lines", QVariantList{Seed::line(m, 3)}}}, SaleRights::all()); });
    QVERIFY(problems().isEmpty());
    AppDb::call([&] { AppDb::db().run(damage); });
    QVERIFY(!problems().isEmpty());
  }
};

int main(int argc, char** argv) {
  if (argc > 1 && qstrcmp(argv[1], kWriterFlag) == 0) return runWriter(argc, argv);
  if (argc > 1 && qstrcmp(argv[1], kCounterFlag) == 0) return runCounter(argc, argv);
  QCoreApplication app(argc, argv);
  TestSaleCrash test;
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&test, argc, argv);
}

#include "tst_sale_crash.moc"
