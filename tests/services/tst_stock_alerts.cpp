/*
 * Checks how stock alerts turn a rise in out-of-stock, running-low, expired or expiring counts
 * into desktop notifications and toasts. Most tests seed medicines and batches, sign in and run
 * one check to store a baseline, then change the stock, check again and read what was recorded.
 * Notifications land in a recording backend and toasts in a list, so nothing reaches a real
 * desktop. The alerts object is a singleton shared by the whole run, so it is reset before and
 * after each test, and the baseline is kept in the settings under a key that carries the shop's
 * id.
 */
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

#include "core/data_bus.h"
#include "core/lang.h"
#include "data/app_db.h"
#include "data/repo/settings.h"
#include "services/api_client.h"
#include "services/notify.h"
#include "services/session.h"
#include "services/stock_alerts.h"
#include "support/future_wait.h"
#include "support/recording_notify_backend.h"
#include "support/seed.h"
#include "support/sign_in.h"
#include "support/temp_db.h"

namespace {
QString S(const char* s) { return QString::fromLatin1(s); }

// Medicines with no stock at all.
void outOfStock(const QStringList& names) {
  for (const QString& n : names) Seed::medicine(n);
}
// Medicines with 5 in stock, under their reorder level of 10.
void runningLow(const QStringList& names) {
  // The batch ends 400 days out, far beyond the 60-day expiry window, so it moves the low count
  // and leaves the expiry counts alone.
  for (const QString& n : names) Seed::batch(Seed::medicine(n), 5, Seed::day(400));
}

// Reads a setting straight from the database, so a test sees what was really saved and not what
// the alerts object holds in memory.
QString stored(const QString& key) {
  return AppDb::call([key] { return Repo::getSettings().value(key); });
}

// The counts of the stored baseline, without the uids of the medicines it also keeps.
QString storedCounts(const QString& key) {
  // Text that is no JSON object gives an empty object here, so the result is then "{}".
  // QJsonObject keeps its keys sorted, which is why the expected strings list expired, expiring,
  // low, out in that order.
  QJsonObject o = QJsonDocument::fromJson(stored(key).toUtf8()).object();
  o.remove(S("out_uids"));
  o.remove(S("low_uids"));
  return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}
}  // namespace

class TstStockAlerts : public QObject {
  Q_OBJECT
  std::unique_ptr<TempDb> db;
  // Not owned: Notify is handed the backend, and this pointer is only good from init() until
  // cleanup() takes the backend away.
  RecordingNotifyBackend* rec = nullptr;
  QStringList toasts;
  StockAlerts& alerts = StockAlerts::instance();

  void refresh() { QVERIFY(finish(alerts.refresh())); }

private slots:
  void init() {
    db = std::make_unique<TempDb>();
    // A fixed today makes the day offsets in the tests land on the same dates in every run.
    Seed::fixToday(QDate(2026, 3, 10));
    startSignedOut();
    auto b = std::make_unique<RecordingNotifyBackend>();
    // The pointer is taken before the move, which leaves b empty.
    rec = b.get();
    Notify::setBackend(std::move(b));
    toasts.clear();
    // The alert hands over a callable, not a string; calling it at once records the words in the
    // language in force when the toast is raised.
    StockAlerts::setToast([this](const StockAlerts::Text& t) { toasts << t(); });
    alerts._resetForTest();
  }

  // The language goes back to English first, while the database is still there, because one test
  // switches it and the later ones compare English text.
  void cleanup() {
    (void)finish(Lang::instance().set(S("en")));
    // The toast function captures this test object, so it is dropped before the object can go
    // away.
    StockAlerts::setToast(nullptr);
    Notify::setBackend(nullptr);
    alerts._resetForTest();
    endSession();
    db.reset();
  }

  void countWords() {
    // The singular form serves exactly 1; 0 takes the plural, and each {n} in the text is filled
    // in, not just the first.
    QCOMPARE(StockAlerts::_count(1, S("1 batch"), S("{n} batches")), S("1 batch"));
    QCOMPARE(StockAlerts::_count(0, S("1 batch"), S("{n} batches")), S("0 batches"));
    QCOMPARE(StockAlerts::_count(12, S("1 batch"), S("{n} batches, {n}")), S("12 batches, 12"));
  }

  void firstCheckIsSilentThenOutOfStockRiseNamesThree() {
    signInAs(S("owner"));
    outOfStock({S("Panadol"), S("Brufen")});
    refresh();
    // With no baseline stored yet, the two medicines are counted and saved but not told.
    QCOMPARE(alerts.outOfStock(), 2);
    QVERIFY(rec->shown.isEmpty());
    QVERIFY(toasts.isEmpty());
    QCOMPARE(storedCounts(S("alert_seen_shop-1")), S(R"({"expired":0,"expiring":0,"low":0,"out":2})"));

    // The three new ones are named, not Brufen, out of stock before; all three are named.
    outOfStock({S("Augmentin"), S("Calpol"), S("Disprin")});
    refresh();
    QCOMPARE(alerts.outOfStock(), 5);
    // Out of stock went from 2 to 5, and the three newcomers make one notification, not three.
    QCOMPARE(rec->shown.size(), 1);
    QCOMPARE(rec->shown[0].id, 1);
    QCOMPARE(rec->shown[0].title, S("3 more medicines are now out of stock"));
    QCOMPARE(rec->shown[0].body, S("Augmentin, Calpol, Disprin"));
    QCOMPARE(rec->shown[0].payload, S("out"));
    QCOMPARE(toasts, QStringList{S("3 more medicines are now out of stock: Augmentin, Calpol, Disprin")});

    // Nothing rose since: nothing more is told.
    refresh();
    QCOMPARE(rec->shown.size(), 1);
  }

  void whichRiseIsTold_data() {
    QTest::addColumn<int>("moreOut");
    QTest::addColumn<int>("moreLow");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("body");
    // One medicine runs out and two run low in the same check: only the out-of-stock alert, id 1,
    // is shown.
    QTest::newRow("out and low: only out") << 1 << 2 << 1 << S("A medicine is now out of stock") << S("Out 0");
    QTest::newRow("low alone") << 0 << 2 << 2 << S("2 more medicines are now running low") << S("Low 0, Low 1");
    QTest::newRow("one low") << 0 << 1 << 2 << S("A medicine is now running low") << S("Low 0");
  }
  void whichRiseIsTold() {
    QFETCH(int, moreOut);
    QFETCH(int, moreLow);
    QFETCH(int, id);
    QFETCH(QString, title);
    QFETCH(QString, body);
    signInAs(S("owner"));
    // Stores a baseline of zeros. Without this check the next one would be the first, and so
    // silent.
    refresh();
    QStringList out, low;
    for (int i = 0; i < moreOut; ++i) out << S("Out %1").arg(i);
    for (int i = 0; i < moreLow; ++i) low << S("Low %1").arg(i);
    outOfStock(out);
    runningLow(low);
    refresh();
    QCOMPARE(rec->shown.size(), 1);
    QCOMPARE(rec->shown[0].id, id);
    QCOMPARE(rec->shown[0].title, title);
    QCOMPARE(rec->shown[0].body, body);
  }

  // An alert counts the medicines that came among the running low or the out of stock since the
  // last check and names them, not those there before; a count stored without its medicines
  // names none.
  void anAlertCountsAndNamesTheNewcomers_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("body");
    QTest::newRow("one more low beside low and out") << "low" << S("A medicine is now running low") << S("Amoxil");
    // The low count stays at 1, as Calpol leaves it and Amoxil joins it, so this alert can only
    // come from comparing the medicines themselves and not the totals.
    QTest::newRow("one restocked as another runs low")
        << "swap" << S("A medicine is now running low") << S("Amoxil");
    // Amoxil and the three seeded later make four; three are named and Hydryllin is cut to the
    // dots.
    QTest::newRow("four more out") << "four out" << S("4 more medicines are now out of stock")
                                   << S("Amoxil, Flagyl, Gravinate, ...");
    // The stored low count of 1 against 2 now still shows a rise of one, but nothing tells which
    // of the two is new, so the body falls back to the general line.
    QTest::newRow("counts stored without medicines") << "counts only" << S("A medicine is now running low")
                                                     << S("Open Calvora to see them.");
  }
  void anAlertCountsAndNamesTheNewcomers() {
    QFETCH(QString, how);
    QFETCH(QString, title);
    QFETCH(QString, body);
    signInAs(S("owner"));
    outOfStock({S("Brufen")});
    const QString calpol = Seed::medicine(S("Calpol"));
    const QString calpolBatch = Seed::batch(calpol, 5, Seed::day(400));
    const QString amoxil = Seed::medicine(S("Amoxil"));
    const QString amoxilBatch = Seed::batch(amoxil, 50, Seed::day(400));
    refresh();
    QCOMPARE(alerts.outOfStock(), 1);
    QCOMPARE(alerts.low(), 1);
    if (how == QLatin1String("counts only")) {
      QVERIFY(finish(Session::instance().saveSettings({{S("alert_seen_shop-1"), S(R"({"out":1,"low":1})")}})));
      // Drops what the alerts object remembers, so that the next check starts from the baseline
      // just written.
      alerts._resetForTest();
    }
    // Calpol goes from 5 to 55, above its reorder level of 10.
    if (how == QLatin1String("swap")) Seed::move(calpol, calpolBatch, 50, S("purchase"));
    if (how == QLatin1String("four out")) {
      Seed::move(amoxil, amoxilBatch, -50, S("sale"));
      outOfStock({S("Flagyl"), S("Gravinate"), S("Hydryllin")});
    } else {
      // Amoxil goes from 50 to 5, which is low but not out; the branch above takes it to 0
      // instead.
      Seed::move(amoxil, amoxilBatch, -45, S("sale"));
    }
    refresh();
    QCOMPARE(rec->shown.size(), 1);
    QCOMPARE(rec->shown[0].title, title);
    QCOMPARE(rec->shown[0].body, body);
  }

  // Selling the last 5 moves the medicine from one count to the other: low falls from 1 to 0 and
  // out rises from 0 to 1. The fall is not told.
  void lowTurningOutIsOneOutOfStockAlert() {
    signInAs(S("owner"));
    const QString m = Seed::medicine(S("Flagyl"));
    const QString b = Seed::batch(m, 5, Seed::day(400));
    refresh();
    QCOMPARE(alerts.low(), 1);
    Seed::move(m, b, -5, S("sale"));
    refresh();
    QCOMPARE(alerts.low(), 0);
    QCOMPARE(alerts.outOfStock(), 1);
    QCOMPARE(rec->shown.size(), 1);
    QCOMPARE(rec->shown[0].id, 1);
    QCOMPARE(rec->shown[0].title, S("A medicine is now out of stock"));
  }

  void expiredAndExpiringBatches() {
    signInAs(S("owner"));
    const QString m = Seed::medicine(S("Amoxil"));
    // This large, late batch keeps the medicine itself well stocked, so the batches added below
    // can raise only expiry alerts.
    Seed::batch(m, 50, Seed::day(400));
    refresh();
    Seed::batch(m, 10, Seed::day(-1), 0, 0, S("OLD"));
    Seed::batch(m, 10, Seed::day(20), 0, 0, S("SOON1"));
    Seed::batch(m, 10, Seed::day(30), 0, 0, S("SOON2"));
    refresh();
    QCOMPARE(alerts.expired(), 1);
    QCOMPARE(alerts.expiring(), 2);
    // The sum of both kinds: 1 expired and 2 expiring.
    QCOMPARE(alerts.expiry(), 3);
    QCOMPARE(rec->shown.size(), 2);
    QCOMPARE(rec->shown[0].id, 3);
    QCOMPARE(rec->shown[0].title, S("2 more batches now expire within 60 days"));
    QCOMPARE(rec->shown[0].body, S("Open Calvora to see them."));
    QCOMPARE(rec->shown[0].payload, S("expiry"));
    QCOMPARE(rec->shown[1].id, 4);
    QCOMPARE(rec->shown[1].title, S("1 batch has expired"));
    QCOMPARE(rec->shown[1].body, S("Open Calvora to see them."));
    // With no medicines to name, the toast is the title alone, without the colon and names an
    // out-of-stock toast adds.
    QCOMPARE(toasts.value(1), S("1 batch has expired"));
  }

  // The toast speaks the program's language with the dictionary's own rows, numbers filled in;
  // the desktop notification keeps its English title.
  void theToastReadsInRomanUrdu_data() {
    QTest::addColumn<int>("expiring");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<QString>("title");
    QTest::newRow("one batch") << 1 << S("1 aur batch ab 60 din mein expire hoga")
                               << S("1 more batch now expires within 60 days");
    QTest::newRow("two batches") << 2 << S("2 mazeed batches ab 60 din mein expire honge")
                                 << S("2 more batches now expire within 60 days");
  }
  void theToastReadsInRomanUrdu() {
    QFETCH(int, expiring);
    QFETCH(QString, toast);
    QFETCH(QString, title);
    signInAs(S("owner"));
    QVERIFY(finish(Lang::instance().set(S("ur"))));
    const QString m = Seed::medicine(S("Amoxil"));
    Seed::batch(m, 50, Seed::day(400));
    refresh();
    // The batches end 20 and 21 days out, both inside the 60-day window.
    for (int i = 0; i < expiring; ++i) Seed::batch(m, 10, Seed::day(20 + i), 0, 0, S("SOON") + QString::number(i));
    refresh();
    QCOMPARE(toasts, QStringList{toast});
    QCOMPARE(rec->shown.size(), 1);
    QCOMPARE(rec->shown[0].title, title);
  }

  void eachShopKeepsItsOwnBaseline() {
    signInAs(S("owner"));
    outOfStock({S("Panadol"), S("Brufen")});
    refresh();
    QVERIFY(rec->shown.isEmpty());
    // Another shop held on this device saw none out of stock at its last check.
    QVERIFY(finish(Session::instance().saveSettings(
        {{S("shop_id"), S("shop-2")}, {S("alert_seen_shop-2"), S(R"({"out":0,"low":0})")}})));
    refresh();
    QCOMPARE(rec->shown.size(), 1);
    QCOMPARE(rec->shown[0].title, S("2 more medicines are now out of stock"));
    // A stored count of 0 needs no uids beside it: whatever is out now is new, so both are named.
    // They come in name order, not in the order they were seeded.
    QCOMPARE(rec->shown[0].body, S("Brufen, Panadol"));
    // The check made as shop-2 left the baseline of shop-1 as it was.
    QCOMPARE(storedCounts(S("alert_seen_shop-1")), S(R"({"expired":0,"expiring":0,"low":0,"out":2})"));
  }

  void anUnreadableBaselineIsReplacedSilently() {
    signInAs(S("owner"));
    // The text is cut-off JSON. It counts as no baseline at all, so the check stays silent and
    // writes a proper one over it.
    QVERIFY(finish(Session::instance().saveSettings({{S("alert_seen_shop-1"), S("[1,2")}})));
    outOfStock({S("Panadol")});
    refresh();
    QVERIFY(rec->shown.isEmpty());
    QCOMPARE(storedCounts(S("alert_seen_shop-1")), S(R"({"expired":0,"expiring":0,"low":0,"out":1})"));
  }

  void anOvertakenReplyChangesNothing() {
    signInAs(S("owner"));
    refresh();
    // Attached after the first check, whose own signal would otherwise be counted.
    QSignalSpy spy(&alerts, &StockAlerts::changed);
    // The second check is asked before the first has been waited for. Both futures must still
    // finish, though just one result is taken.
    QFuture<void> first = alerts.refresh();
    QFuture<void> second = alerts.refresh();
    QVERIFY(finish(first));
    QVERIFY(finish(second));
    runQueued();
    // Only the newer reply was taken.
    QCOMPARE(spy.count(), 1);
  }

  // The first check after signing in takes the stock summary from the dashboard's read; a
  // change after that read was asked makes it read the stock again.
  void theFirstCheckTakesTheDashboardsSummaryUnlessStockChangedSince_data() {
    QTest::addColumn<bool>("changed");
    QTest::addColumn<int>("out");
    QTest::newRow("nothing changed") << false << 1;
    QTest::newRow("stock changed since") << true << 2;
  }
  void theFirstCheckTakesTheDashboardsSummaryUnlessStockChangedSince() {
    QFETCH(bool, changed);
    QFETCH(int, out);
    signInAs(S("owner"));
    outOfStock({S("Panadol")});
    const QFuture<QVariant> dashboard = ApiClient::instance().get(S("/dashboard"));
    // The bus count goes along with the read, so a later bump shows that the summary is older than
    // the stock.
    alerts.shareRead(dashboard, DataBus::instance().count());
    // The reply must be in before Brufen is added, so that the shared summary holds Panadol alone:
    // 1 out if it is used, 2 if the stock is read again.
    QVERIFY(finish(dashboard));
    // Written without a notice: only a check that reads the stock again can see it.
    outOfStock({S("Brufen")});
    if (changed) DataBus::instance().bump();
    QVERIFY(finish(alerts.refreshShared()));
    runQueued();
    QCOMPARE(alerts.outOfStock(), out);
  }

  void withoutStockRightsEverythingReadsZero_data() {
    QTest::addColumn<QStringList>("perms");
    QTest::newRow("sales only") << QStringList{S("sales"), S("sales.add")};
    // The summary is refused without "inventory"; the refusal is swallowed.
    QTest::newRow("medicines only") << QStringList{S("medicines")};
  }
  void withoutStockRightsEverythingReadsZero() {
    QFETCH(QStringList, perms);
    outOfStock({S("Panadol")});
    signInAs(S("cashier"), perms);
    refresh();
    // For someone with stock rights this would be a rise of two after the baseline check; here it
    // must stay unseen.
    outOfStock({S("Brufen"), S("Calpol")});
    refresh();
    QCOMPARE(alerts.outOfStock(), 0);
    QCOMPARE(alerts.expiry(), 0);
    QVERIFY(rec->shown.isEmpty());
    QVERIFY(toasts.isEmpty());
  }
};

// Runs on a core application without a GUI, so toasts can be checked only through the function set
// in init().
QTEST_GUILESS_MAIN(TstStockAlerts)
#include "tst_stock_alerts.moc"
