#include <cmath>
// The demo shop of the README: its seeding program fills the database the program works on, both
// after the first sign-in (when the shared catalogue already holds some of its medicines) and on a
// database no one signed in to yet, and the counter then sells what it added.
#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QLineEdit>
#include <QListView>
#include <QProcess>
#include <QTest>

#include "core/data_bus.h"
#include "data/app_db.h"
#include "data/repo/medicines.h"
#include "data/repo/parties.h"
#include "host/host_window.h"
#include "screens/selling/pos_screen.h"
#include "screens/selling/product_list_model.h"
#include "screens/shell/home_shell.h"
#include "support/app_window.h"

namespace {
struct SeedRun {
  int exitCode = -1;
  QString out;
  QString err;
};

SeedRun runSeed(const QString& folder) {
  QProcess p;
  p.start(QStringLiteral(CALVORA_DEVSEED), {QStringLiteral("--folder"), folder});
  SeedRun r;
  if (!p.waitForFinished(120000)) return r;
  r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
  r.err = QString::fromLocal8Bit(p.readAllStandardError());
  return r;
}

// The names of the "medicine <name>" lines of the seed's report.
QStringList seededMedicines(const QString& out) {
  QStringList names;
  for (const QString& line : out.split(QLatin1Char('\n')))
    if (line.startsWith(QLatin1String("medicine "))) names << line.mid(9);
  return names;
}
}  // namespace

class TstDemoShop : public QObject {
  Q_OBJECT

private slots:

  void counterSellsTheSeededShop_data() {
    QTest::addColumn<bool>("signInFirst");
    QTest::newRow("after the first sign-in") << true;
    QTest::newRow("before any sign-in") << false;
  }
  void counterSellsTheSeededShop() {
    QFETCH(bool, signInFirst);
    // The shared catalogue of the development stand-in holds some of the seed's medicines.
    AppWindow program(HostWindow::defaultSize, QStringLiteral("offline"), QDate(),
                      signInFirst ? AppWindow::Start::now : AppWindow::Start::later);
    program.service().addDevCatalog(QDateTime::currentMSecsSinceEpoch());
    const QString folder = program.dataFolder();
    if (signInFirst) {
      QVERIFY2(program.signIn(), qPrintable(program.lastMiss()));
      QVERIFY(program.waitForSync());
      QVERIFY(AppDb::call([] {
                return AppDb::db().scalar(QStringLiteral("SELECT COUNT(*) FROM catalog_medicines")).toInt();
              }) > 0);
    }
    const SeedRun seed = runSeed(folder);
    QVERIFY2(seed.exitCode == 0, qPrintable(seed.err));
    const QStringList names = seededMedicines(seed.out);
    QVERIFY2(names.size() >= 10, qPrintable(seed.out));
    if (!signInFirst) {
      program.start();
      QVERIFY2(program.signIn(), qPrintable(program.lastMiss()));
      QVERIFY(program.waitForSync());
    }

    // What the shop holds: every level sold, dated batches, customers of whom one owes, a supplier.
    const QVariantList shop = AppDb::call([] {
      return AppDb::db().query(QStringLiteral(
          "SELECT m.name, m.sell_unit, (SELECT COUNT(*) FROM batches b WHERE b.medicine_uid = m.uid AND "
          "b.expiry <> '') AS dated, (SELECT COUNT(*) FROM batches b WHERE b.medicine_uid = m.uid AND "
          "IFNULL(b.expiry, '') = '') AS undated FROM medicines m"));
    });
    QSet<QString> levels;
    QStringList stocked;
    for (const QVariant& v : shop) {
      const Row m = v.toMap();
      levels << m.value(QStringLiteral("sell_unit")).toString();
      QCOMPARE(m.value(QStringLiteral("undated")).toInt(), 0);
      if (m.value(QStringLiteral("dated")).toInt() > 0) stocked << m.value(QStringLiteral("name")).toString();
    }
    QCOMPARE(levels, (QSet<QString>{QStringLiteral("pack"), QStringLiteral("strip"), QStringLiteral("unit")}));
    QVERIFY(stocked.size() >= 10);
    // Each batch holds whole units: a shop counts tablets, not halves of them.
    const QVariantList parts = AppDb::call([] {
      return AppDb::db().query(QStringLiteral(
          "SELECT m.name, b.batch_no, SUM(s.qty_delta) AS qty FROM stock_moves s JOIN batches b ON b.uid = s.batch_uid "
          "JOIN medicines m ON m.uid = b.medicine_uid GROUP BY b.uid"));
    });
    QVERIFY(!parts.isEmpty());
    for (const QVariant& v : parts) {
      const Row b = v.toMap();
      const double qty = b.value(QStringLiteral("qty")).toDouble();
      QVERIFY2(qty == std::floor(qty), qPrintable(QStringLiteral("%1 %2 holds %3").arg(b.value(QStringLiteral("name")).toString(),
                                                                                       b.value(QStringLiteral("batch_no")).toString()).arg(qty)));
    }
    const QVariantList customers = AppDb::call([] { return Repo::customers(); });
    QCOMPARE(customers.size(), 3);
    bool owing = false;
    for (const QVariant& c : customers) owing = owing || c.toMap().value(QStringLiteral("balance")).toDouble() > 0;
    QVERIFY(owing);
    QCOMPARE(AppDb::call([] { return Repo::suppliers({}); }).size(), 1);

    // The counter, opened with its key, lists each medicine with its stock.
    DataBus::instance().bump();
    program.key(Qt::Key_F2);
    QTRY_COMPARE(program.shell()->currentTab(), QStringLiteral("sell"));
    auto* pos = qobject_cast<PosScreen*>(program.shell()->tabPage(QStringLiteral("sell")));
    QVERIFY(pos);
    for (const QString& name : std::as_const(names)) {
      const bool inStock = stocked.contains(name);
      QTRY_VERIFY2_WITH_TIMEOUT(
          [&] {
            for (const QVariant& v : pos->listModel()->products()) {
              const Row p = v.toMap();
              if (p.value(QStringLiteral("name")).toString() == name)
                return !inStock || p.value(QStringLiteral("stock")).toDouble() > 0;
            }
            return false;
          }(),
          qPrintable(name), 10000);
    }
  }
};

QTEST_MAIN(TstDemoShop)
#include "tst_demo_shop.moc"
