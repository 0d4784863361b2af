/*
 * Runs the sync service of a device against a fake service in the same process and checks both
 * ends: the requests that arrived and the rows left in the local database. Before each test a new
 * shop is made and the device signed in; a test then writes rows, lets a run go to its end and
 * compares. Bad answers come from queued replies, replaced handlers or a slot on requestArrived,
 * which can also edit a row while its request is under way. Started with a flag, the same program
 * is instead a child that uploads a device and waits to be killed.
 */
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "core/clock.h"
#include "core/data_bus.h"
#include "data/app_db.h"
#include "data/db.h"
#include "data/repo/frame.h"
#include "data/repo/sales.h"
#include "data/sync_tables.h"
#include "net/remote_api.h"
#include "support/fake_service.h"
#include "support/future_wait.h"
#include "support/seed.h"
#include "support/sync_fixture.h"
#include "support/temp_db.h"
#include "sync/sync_rows.h"
#include "sync/sync_service.h"

namespace {
QString S(const char* s) { return QString::fromLatin1(s); }

void exec(const QString& sql, const QVariantList& args = {}) {
  onDb([sql, args](Db& db) { return db.run(sql, args); });
}

// n rows of a table written as the shop's own writes would (the triggers mark them dirty).
void dirtyRows(const QString& table, int n, const QString& prefix) {
  // Row i gets the uid prefix + i and the bare prefix as its name: ("medicines", 3, "m") gives m0,
  // m1 and m2, each named "m". Tests rely on both, so a changed pattern breaks their expected
  // values.
  onDb([=](Db& db) {
    Transaction tx(db);
    for (int i = 0; i < n; ++i)
      db.run(S("INSERT INTO %1 (uid, name) VALUES (?, ?)").arg(table), {prefix + QString::number(i), prefix});
    tx.commit();
    return 0;
  });
}

const char* kUploaderFlag = "--uploader";

// The child: signed in by the token argv[3], it sends the whole device in the data folder argv[2]
// to the service the parent runs, and waits there until it is killed.
int runUploader(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // The program's name, the flag, the folder and the token make four entries; with fewer the child
  // ends with code 2 before it touches a database.
  if (argc < 4) return 2;
  // Set before the first use of the database below, so that the child's rows and its upload body
  // land in the parent's folder.
  AppDb::setFolder(QString::fromLocal8Bit(argv[2]));
  RemoteApi::instance().setToken(QString::fromLocal8Bit(argv[3]));
  AppDb::call([] { return AppDb::db().run(S("INSERT INTO customers (uid, name) VALUES ('k1', 'Sent Customer')")); });
  // The returned future is dropped: the upload goes on in the event loop entered below, and the
  // child has no interest in its result.
  SyncService::instance().uploadAll();
  QTimer::singleShot(60000, &app, &QCoreApplication::quit);  // never outlives a parent that failed to kill it
  return app.exec();
}

// A missing "changes", or one that is not an object, gives an empty map here, so tests that must
// tell the two apart look at the body itself.
QVariantMap changesOf(const FakeService::Request& r) { return r.jsonMap().value(S("changes")).toMap(); }
// An absent table also counts as 0; where absence matters, the tests ask contains() instead.
int listSize(const QVariantMap& changes, const char* table) { return int(changes.value(S(table)).toList().size()); }

// Everything that still waits to be sent: the dirty rows of every synced table plus the deletions,
// which have no row left to carry a mark.
qint64 dirtyCount() {
  qint64 n = 0;
  for (const SyncTable& t : syncTables()) n += dbCount(S("SELECT COUNT(*) FROM %1 WHERE dirty = 1").arg(t.name));
  return n + dbCount(S("SELECT COUNT(*) FROM sync_tombstones"));
}
}  // namespace

// All tests share one fake service and the single SyncService, so what one test changes in them
// must be undone before the next. The helpers above the slots section are not run as tests.
class TstSyncEngine : public QObject {
  Q_OBJECT
  FakeService service;
  // Declared after the service it is built on, so it is destroyed before it.
  std::unique_ptr<SyncDevice> device;
  SyncService& s = SyncService::instance();
  // Goes into each owner's email, so every shop made during the program's life has an account of
  // its own in the shared service.
  int owners = 0;

  // A fresh online shop with this device signed in.
  void freshShop(const QString& role = S("owner")) {
    // Called by init() for each test, and once more by a test that needs another role, since the
    // role is given at sign-in.
    const QString email = S("owner%1@example.com").arg(++owners);
    service.addOwner(email, S("secret1"), S("Sara"), S("Shifa"), S("online"));
    // Work still under way uses the old device's database, so it must end before that device is
    // dropped.
    syncSettled();
    // Assigning the new device alone would build it first and destroy the old one afterwards.
    device.reset();  // its folder goes before the next one is set
    device = std::make_unique<SyncDevice>(service, email);
    device->signIn(role);
    // Signing in makes requests too; without this the tests' request counts and indexes would be
    // off.
    service.clearRequests();
  }

  // One run from the stopped service; completes when it has ended.
  void run() {
    // The first run of a test goes through start(), later ones through sync(). A failed check here
    // returns from this helper only, and the calling test goes on to its own comparisons.
    if (s.started()) QVERIFY(finish(s.sync()));
    else QVERIFY(finish(s.start()));
    syncSettled();
  }

private slots:
  void initTestCase() {
    QVERIFY(service.start());
    // Set in this process's environment, so the child of the killed upload test inherits it and
    // reaches the same service.
    qputenv("CALVORA_API_BASE", service.base().toUtf8());
  }

  // Qt Test calls this before every test and every data row. The settings are put back here and
  // not at the end of the tests that change them, because a failed check leaves a test at once.
  void init() {
    Clock::setNow(QDateTime());
    service.setNowMs(0);
    service.setPartialRows(false);
    service.setPageCap(0);
    service.clearCatalog();
    service.clearQueued();
    // Tests hang a lambda here that holds a reference to one of their local counters, so it must
    // be gone before the sign-in below can write rows.
    Repo::onChange = nullptr;
    freshShop();
  }

  // Runs after failed tests as well. Pending work ends first, then the two singletons are reset,
  // and the device goes last because they work on its database until then.
  void cleanup() {
    syncSettled();
    s._resetForTest();
    Session::instance()._resetForTest();
    // Undoes the 300 ms limit of the slow push case, which would otherwise hold for the tests
    // after it.
    RemoteApi::setTimeouts({});
    Clock::setNow(QDateTime());
    device.reset();
  }

  // --- push ----------------------------------------------------------------------------------

  void pushSendsBatchesOf800InTableOrder() {
    // 860 rows against a batch size of 800: the first push is filled by medicines alone, and the
    // second takes the other 50 and has room for the 10 customers.
    dirtyRows(S("medicines"), 850, S("m"));
    dirtyRows(S("customers"), 10, S("k"));
    run();
    QCOMPARE(s.state(), SyncState::idle);
    const auto pushes = service.requestsTo(S("/sync/push"));
    QCOMPARE(pushes.size(), 2);
    const QVariantMap first = changesOf(pushes[0]);
    QCOMPARE(listSize(first, "medicines"), 800);
    // A table that gets no room in a batch is left out altogether, not sent as an empty list.
    QVERIFY(!first.contains(S("customers")));
    const QVariantMap second = changesOf(pushes[1]);
    QCOMPARE(listSize(second, "medicines"), 50);
    QCOMPARE(listSize(second, "customers"), 10);
    // Rows go in storage order, each with its wire columns and "deleted": 0.
    const QVariantMap row = first.value(S("medicines")).toList().first().toMap();
    QCOMPARE(row.value(S("uid")).toString(), S("m0"));
    QCOMPARE(row.value(S("deleted")).toInt(), 0);
    for (const QString& c : syncTable(S("medicines"))->wireCols()) QVERIFY2(row.contains(c), qPrintable(c));
    // The device's own time at sending, from which the service works out how far the two clocks
    // are apart.
    QVERIFY(pushes[0].jsonMap().value(S("client_now")).toLongLong() > 0);
    // The profile goes only when it has changed, and nothing was saved here.
    QVERIFY(!pushes[0].jsonMap().contains(S("profile")));
    QCOMPARE(dirtyCount(), 0);
    QCOMPARE(service.syncRows(device->shopId, S("medicines")).size(), 850);
    QCOMPARE(s.pending(), 0);
  }

  void tombstonesGoWhenTheBudgetAllows() {
    // Exactly one full batch, so the first push has no room left for a single deletion and the
    // five must wait for the second.
    dirtyRows(S("medicines"), 800, S("m"));
    dirtyRows(S("customers"), 5, S("k"));
    // The customers were never sent: only their deletions wait, as tombstones.
    exec(S("UPDATE customers SET dirty = 0"));
    // The delete leaves a tombstone for each row whether it was dirty or not, so five wait here
    // although the service has never seen these uids.
    exec(S("DELETE FROM customers"));
    QCOMPARE(dbCount(S("SELECT COUNT(*) FROM sync_tombstones")), 5);
    run();
    const auto pushes = service.requestsTo(S("/sync/push"));
    QCOMPARE(pushes.size(), 2);
    QVERIFY(!changesOf(pushes[0]).contains(S("customers")));
    const QVariantList tombs = changesOf(pushes[1]).value(S("customers")).toList();
    QCOMPARE(tombs.size(), 5);
    const QVariantMap t = tombs.first().toMap();
    QCOMPARE(t.value(S("deleted")).toInt(), 1);
    // A tombstone carries nothing but these three fields. The map keeps its keys sorted, so the
    // order in this comparison is alphabetical and not the order of sending.
    QCOMPARE(QStringList(t.keys()), (QStringList{S("deleted"), S("uid"), S("updated_at")}));
    QCOMPARE(dbCount(S("SELECT COUNT(*) FROM sync_tombstones")), 0);
    // The service keeps a deleted row and marks it, even for a uid it first hears of through its
    // deletion.
    QCOMPARE(service.syncRow(device->shopId, S("customers"), S("k0")).value(S("deleted")).toInt(), 1);
  }

  void theProfileGoesFromOwnersAndManagersOnly_data() {
    QTest::addColumn<QString>("role");
    QTest::addColumn<bool>("sent");
    QTest::newRow("owner") << "owner" << true;
    QTest::newRow("manager") << "manager" << true;
    QTest::newRow("cashier") << "cashier" << false;
  }
  void theProfileGoesFromOwnersAndManagersOnly() {
    QFETCH(QString, role);
    QFETCH(bool, sent);
    // Replaces the owner's device that init() signed in.
    freshShop(role);
    QVERIFY(finish(Session::instance().saveShop({{S("shop_name"), S("Shifa Plus")}, {S("tax_percent"), S("5")}})));
    // Read before the run: this save time must come back as the wire's updated_at and, after a
    // successful push, as profile_pushed.
    const QString at = Session::instance().setting(S("profile_at"));
    run();
    const auto pushes = service.requestsTo(S("/sync/push"));
    // Nothing else is dirty, so a profile that may not go means no push request at all.
    QCOMPARE(pushes.size(), sent ? 1 : 0);
    if (sent) {
      const QVariantMap body = pushes[0].jsonMap();
      // The profile alone is reason enough for a push; its changes are then an empty object.
      QCOMPARE(body.value(S("changes")).toMap().size(), 0);
      const QVariantMap profile = body.value(S("profile")).toMap();
      QCOMPARE(profile.value(S("name")).toString(), S("Shifa Plus"));
      QCOMPARE(profile.value(S("tax_percent")).toDouble(), 5.0);
      // Not among the saved values: the profile is sent whole, not just the settings that changed.
      QCOMPARE(profile.value(S("currency")).toString(), S("Rs"));
      QCOMPARE(profile.value(S("updated_at")).toLongLong(), at.toLongLong());
      QCOMPARE(Session::instance().setting(S("profile_pushed")), at);
      QCOMPARE(service.shop(device->shopId)->name, S("Shifa Plus"));
    } else {
      // The change stays unsent on a cashier's device, and profile_pushed must not claim
      // otherwise.
      QVERIFY(Session::instance().setting(S("profile_pushed")) != at);
    }
    // Nothing more to send.
    service.clearRequests();
    // For the owner and the manager this shows that profile_pushed stops a second sending; for the
    // cashier, that the unsent change is still held back.
    QVERIFY(finish(s.sync()));
    QCOMPARE(service.requestsTo(S("/sync/push")).size(), 0);
  }

  void aRowEditedDuringThePushGoesAgain() {
    dirtyRows(S("medicines"), 3, S("m"));
    // An old time, so the edit below surely gives a new one.
    exec(S("UPDATE medicines SET updated_at = 1000 WHERE uid = 'm1'"));
    int pushes = 0;
    // The request has arrived, so its body already holds the old price. Only the first push is
    // followed by an edit: editing on each one would make the row dirty again every time and the
    // run would have no end.
    auto edit = connect(&service, &FakeService::requestArrived, this, [&](const QString&, const QString& path) {
      if (path == QLatin1String("/api/sync/push") && ++pushes == 1)
        exec(S("UPDATE medicines SET price = 99 WHERE uid = 'm1'"));
    });
    run();
    disconnect(edit);
    const auto sent = service.requestsTo(S("/sync/push"));
    // Both pushes belong to one run. The reply to the first clears m0 and m2, but m1 has a newer
    // time than the one sent and keeps its mark, so the second push holds m1 alone.
    QCOMPARE(sent.size(), 2);
    const QVariantList again = changesOf(sent[1]).value(S("medicines")).toList();
    QCOMPARE(again.size(), 1);
    QCOMPARE(again.first().toMap().value(S("price")).toDouble(), 99.0);
    QCOMPARE(service.syncRow(device->shopId, S("medicines"), S("m1")).value(S("price")).toDouble(), 99.0);
    QCOMPARE(dirtyCount(), 0);
  }

  void rejectedRows_data() {
    QTest::addColumn<bool>("withRow");
    QTest::addColumn<bool>("editedMeanwhile");
    QTest::newRow("service copy") << true << false;
    QTest::newRow("no copy") << false << false;
    QTest::newRow("no copy, edited during the request") << false << true;
  }
  void rejectedRows() {
    QFETCH(bool, withRow);
    QFETCH(bool, editedMeanwhile);
    // The service's m0 has time 5000 and the local one is set to 1000 below, so each side's copy
    // can be told by its name, price and time.
    service.putSyncRow(device->shopId, S("medicines"),
                       {{S("uid"), S("m0")}, {S("name"), S("Service name")}, {S("price"), 7}, {S("updated_at"), 5000}});
    dirtyRows(S("medicines"), 2, S("m"));
    exec(S("UPDATE medicines SET updated_at = 1000 WHERE uid = 'm0'"));
    service.rejectNext(S("medicines"), S("m0"), withRow);
    auto edit = connect(&service, &FakeService::requestArrived, this, [&](const QString&, const QString& path) {
      // The edit falls between the sending of the row and the reply that rejects it.
      if (editedMeanwhile && path == QLatin1String("/api/sync/push"))
        exec(S("UPDATE medicines SET name = 'Edited' WHERE uid = 'm0'"));
    });
    // Only the push: the pull would bring the service's copy anyway.
    service.queueReply(S("/sync/pull"), FakeService::Reply::error(500, S("Pull off.")));
    run();
    disconnect(edit);
    // A rejected row is not offered again in the same run, not even after an edit.
    QCOMPARE(service.requestsTo(S("/sync/push")).size(), 1);
    const Row local = onDb([](Db& db) { return db.one(S("SELECT name, price, dirty, updated_at FROM medicines WHERE uid = 'm0'")); });
    // All three cases end clean. Unlike an accepted row, a rejected one loses its mark even when
    // it was edited during the request; otherwise it would be sent and refused on every run.
    QCOMPARE(local.value(S("dirty")).toInt(), 0);
    if (withRow) {
      // The copy that came with the rejection replaces the local row together with its time.
      QCOMPARE(local.value(S("name")).toString(), S("Service name"));
      QCOMPARE(local.value(S("price")).toDouble(), 7.0);
      QCOMPARE(local.value(S("updated_at")).toLongLong(), 5000);
    } else {
      // With no copy to take, the local values stay as they are: "m" is the name dirtyRows() gave,
      // "Edited" the one from the slot above.
      QCOMPARE(local.value(S("name")).toString(), editedMeanwhile ? S("Edited") : S("m"));
    }
    // The other row of the same batch was accepted and is marked sent as usual.
    QCOMPARE(dbCount(S("SELECT dirty FROM medicines WHERE uid = 'm1'")), 0);
  }

  void aRejectionOfAnUnknownTableIsIgnored() {
    dirtyRows(S("customers"), 2, S("k"));
    // Two entries that fit no row: one names a table that is not synced, the other is not an
    // object. Both are skipped, and the reply still counts as good, so both customers are marked
    // sent.
    service.on(S("POST"), S("/sync/push"), [](const FakeService::Request&) {
      return FakeService::Reply::json(QVariantMap{
          {S("rejected"), QVariantList{QVariantMap{{S("table"), S("people; DROP TABLE sales")}, {S("uid"), S("k0")}},
                                       S("not an object")}}});
    });
    run();
    // The service outlives this test, so the handler is taken off again.
    service.on(S("POST"), S("/sync/push"), nullptr);
    QCOMPARE(s.state(), SyncState::idle);
    QCOMPARE(dbCount(S("SELECT COUNT(*) FROM customers WHERE dirty = 1")), 0);
    // The count needs the sales table to exist, so it also shows that the table name from the
    // reply never ran as SQL.
    QCOMPARE(dbCount(S("SELECT COUNT(*) FROM sales")), 0);
  }

  void aBadPushReplyMarksNothingSent_data() {
    QTest::addColumn<int>("kind");
    QTest::newRow("not JSON") << 0;
    QTest::newRow("a list") << 1;
    QTest::newRow("rejected is text") << 2;
    QTest::newRow("rejected is an object") << 3;
    QTest::newRow("empty body") << 4;
  }
  void aBadPushReplyMarksNothingSent() {
    QFETCH(int, kind);
    dirtyRows(S("customers"), 3, S("k"));
    // The column "kind" is an index into this array, so a new reply needs its data row at the same
    // position.
    const FakeService::Reply replies[] = {
        FakeService::Reply::text("<html>ok</html>", 200),
        FakeService::Reply::json(QVariantList{}),
        FakeService::Reply::json(QVariantMap{{S("rejected"), S("none")}}),
        FakeService::Reply::json(QVariantMap{{S("rejected"), QVariantMap{{S("k0"), 1}}}}),
        FakeService::Reply::empty(200),
    };
    service.queueReply(S("/sync/push"), replies[kind]);
    run();
    QCOMPARE(s.state(), SyncState::error);
    QVERIFY(!s.errorText().isEmpty());
    QCOMPARE(dbCount(S("SELECT COUNT(*) FROM customers WHERE dirty = 1")), 3);
    // The flag is up while the service's rows are being written, so that the triggers do not take
    // them for the shop's own. Left at 1, later edits would not be marked for sending.
    QCOMPARE(dbCount(S("SELECT applying FROM sync_flag")), 0);
    QCOMPARE(service.requestsTo(S("/sync/pull")).size(), 0);  // the run ended at the push
    QCOMPARE(s.pending(), 3);
  }

  void aRefusedPushEndsTheRun_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("text");
    // Only 401 leads to signedOut; the other failures end in the error state. The service's own
    // words are shown when it sends some, and a fixed sentence otherwise.
    QTest::newRow("401") << 401 << "Session expired." << int(SyncState::signedOut) << "Session expired.";
    QTest::newRow("500 with message") << 500 << "Database down." << int(SyncState::error) << "Database down.";
    QTest::newRow("500 without message") << 500 << "" << int(SyncState::error)
                                         << "The server had a problem. Please try again shortly.";
    QTest::newRow("too slow") << 0 << "" << int(SyncState::error)
                              << "The server is taking too long to answer. Please try again.";
  }
  void aRefusedPushEndsTheRun() {
    QFETCH(int, status);
    QFETCH(QString, message);
    QFETCH(int, state);
    QFETCH(QString, text);
    dirtyRows(S("customers"), 2, S("k"));
    // Status 0 is no HTTP status: it chooses the case in which the reply comes after the device
    // has given up.
    if (status == 0) {
      RemoteApi::Timeouts t;
      t.request = 300;  // stands for the 25 s limit
      RemoteApi::setTimeouts(t);
      // 1500 ms against a limit of 300 ms, so the request times out well before the reply.
      service.queueReply(S("/sync/push"), FakeService::Reply::slow(1500));
    } else {
      // An empty message is turned into a null value, so the reply carries no text and the device
      // has to use its own sentence.
      service.queueReply(S("/sync/push"),
                         FakeService::Reply::error(status, message.isEmpty() ? QVariant() : QVariant(message)));
    }
    run();
    QCOMPARE(int(s.state()), state);
    QCOMPARE(s.errorText(), text);
    QCOMPARE(dbCount(S("SELECT COUNT(*) FROM customers WHERE dirty = 1")), 2);
    // This is the device's first run, so a valid time could only come from counting the failed one
    // as a sync.
    QVERIFY(!s.lastSync().isValid());
  }

  // --- pull and merge ------------------------------------------------------------------------

  void pullBringsTheServicesRowsAndCursor() {
    // The true and the 12.5 check how JSON types are stored; the times 777 and 778 are far in the
    // past and must be kept as sent, not replaced by the time of writing.
    service.putSyncRow(device->shopId, S("customers"),
                       {{S("uid"), S("c1")}, {S("name"), S("Bilal")}, {S("phone"), S("0300")}, {S("active"), true},
                        {S("opening_balance"), 12.5}, {S("updated_at"), 777}});
    service.putSyncRow(device->shopId, S("sales"),
                       {{S("uid"), S("s1")}, {S("no"), QVariant()}, {S("total"), 40}, {S("updated_at"), 778}});
    int hooks = 0;
    Repo::onChange = [&] { ++hooks; };
    run();
    QCOMPARE(s.state(), SyncState::idle);
    const Row c = onDb([](Db& db) { return db.one(S("SELECT * FROM customers WHERE uid = 'c1'")); });
    QCOMPARE(c.value(S("name")).toString(), S("Bilal"));
    QCOMPARE(c.value(S("active")).toInt(), 1);  // a boolean true is stored as 1
    QCOMPARE(c.value(S("opening_balance")).toDouble(), 12.5);
    QCOMPARE(c.value(S("updated_at")).toLongLong(), 777);
    QCOMPARE(c.value(S("dirty")).toInt(), 0);
    // The service numbered the sale.
    QCOMPARE(dbCount(S("SELECT no FROM sales WHERE uid = 's1'")), 1);
    // Writing pulled rows must not look like work of this device, neither as dirty rows nor as
    // deletions.
    QCOMPARE(dbCount(S("SELECT COUNT(*) FROM sync_tombstones")), 0);
    const QString cursor = QString::number(service.syncVersion(device->shopId));
    QCOMPARE(onDb([](Db& db) { return db.scalar(S("SELECT value FROM settings WHERE key = 'sync_cursor'")).toString(); }),
             cursor);
    // The cursor is checked in the database above and in the session's copy here; the two must
    // move together.
    QCOMPARE(Session::instance().setting(S("sync_cursor")), cursor);
    // One call for both rows and both tables, since they came in one page.
    QCOMPARE(hooks, 1);
    // The next run asks from there and finds nothing.
    service.clearRequests();
    QVERIFY(finish(s.sync()));
    const auto pulls = service.requestsTo(S("/sync/pull"));
    QCOMPARE(pulls.size(), 1);
    QCOMPARE(pulls[0].queryItems().value(S("since")), cursor);
    QCOMPARE(pulls[0].queryItems().value(S("limit")), S("2000"));
  }

  void aPartialRowChangesOnlyItsColumns() {
    // The whole row comes first, while partial rows are still off, so that the second run has
    // something to leave alone.
    service.putSyncRow(device->shopId, S("medicines"),
                       {{S("uid"), S("m1")}, {S("name"), S("Panadol")}, {S("price"), 10}, {S("unit"), S("Tablet")},
                        {S("updated_at"), 100}});
    run();
    service.setPartialRows(true);
    // Only the price and the time travel now: m1 goes from 10 to 12 and must keep its name and
    // unit.
    service.putSyncRow(device->shopId, S("medicines"), {{S("uid"), S("m1")}, {S("price"), 12}, {S("updated_at"), 200}});
    service.putSyncRow(device->shopId, S("medicines"), {{S("uid"), S("m2")}, {S("price"), 3}, {S("updated_at"), 300}});
    QVERIFY(finish(s.sync()));
    const Row m1 = onDb([](Db& db) { return db.one(S("SELECT * FROM medicines WHERE uid = 'm1'")); });
    QCOMPARE(m1.value(S("price")).toDouble(), 12.0);
    QCOMPARE(m1.value(S("name")).toString(), S("Panadol"));
    QCOMPARE(m1.value(S("unit")).toString(), S("Tablet"));
    QCOMPARE(m1.value(S("updated_at")).toLongLong(), 200);
    QCOMPARE(m1.value(S("dirty")).toInt(), 0);
    // A new uid takes the defaults for what the row does not carry.
    const Row m2 = onDb([](Db& db) { return db.one(S("SELECT * FROM medicines WHERE uid = 'm2'")); });
    QCOMPARE(m2.value(S("price")).toDouble(), 3.0);
    // The name has no default and stays null, while active has the default 1.
    QVERIFY(m2.value(S("name")).isNull());
    QCOMPARE(m2.value(S("active")).toInt(), 1);
    QCOMPARE(m2.value(S("dirty")).toInt(), 0);
  }

  void theMergeRule_data() {
    QTest::addColumn<int>("dirty");
    QTest::addColumn<qint64>("localAt");
    QTest::addColumn<qint64>("serverAt");
    QTest::addColumn<bool>("force");
    QTest::addColumn<bool>("serviceWins");
    // applyRow() gets a clock offset of -500 and moves the local time by it before comparing:
    // 10000 - 500 = 9500, which is later than 9400, so the local edit stays.
    QTest::newRow("local later on the service clock") << 1 << qint64(10000) << qint64(9400) << false << false;
    // 10000 - 500 = 9500 equals the service's time, and a tie goes to the service.
    QTest::newRow("equal times: the service") << 1 << qint64(10000) << qint64(9500) << false << true;
    // The local time is much later, but without the dirty mark there is no edit to protect.
    QTest::newRow("sent rows always follow") << 0 << qint64(10000) << qint64(10) << false << true;
    // Compared as it stands, 1 is later than 0 and the local row stays. Moved by the offset it
    // would be -499 and lose.
    QTest::newRow("time 1 is not moved") << 1 << qint64(1) << qint64(0) << false << false;
    // By its times this row would stay local, 9500 against 10; force skips the comparison, as a
    // rejected row needs.
    QTest::newRow("rejected rows are forced") << 1 << qint64(10000) << qint64(10) << true << true;
  }
  void theMergeRule() {
    QFETCH(int, dirty);
    QFETCH(qint64, localAt);
    QFETCH(qint64, serverAt);
    QFETCH(bool, force);
    QFETCH(bool, serviceWins);
    exec(S("INSERT INTO customers (uid, name) VALUES ('c1', 'Local')"));
    exec(S("UPDATE customers SET dirty = ?, updated_at = ? WHERE uid = 'c1'"), {dirty, localAt});
    const Row server{{S("uid"), S("c1")}, {S("name"), S("Service")}, {S("updated_at"), serverAt}};
    onDb([&](Db& db) {
      Transaction tx(db);
      // applyRow() leaves the flag to its caller. Raising and lowering it inside one transaction
      // means that no other write can fall in between.
      db.run(S("UPDATE sync_flag SET applying = 1"));
      SyncRows::applyRow(db, *syncTable(S("customers")), server, force, -500);
      db.run(S("UPDATE sync_flag SET applying = 0"));
      tx.commit();
      return 0;
    });
    const Row c = onDb([](Db& db) { return db.one(S("SELECT name, dirty, updated_at FROM customers WHERE uid = 'c1'")); });
    QCOMPARE(c.value(S("name")).toString(), serviceWins ? S("Service") : S("Local"));
    // A row taken from the service is clean. A row that stays local keeps its mark and its own
    // unmoved time, so it still goes out with the next push.
    QCOMPARE(c.value(S("dirty")).toInt(), serviceWins ? 0 : dirty);
    QCOMPARE(c.value(S("updated_at")).toLongLong(), serviceWins ? serverAt : localAt);
  }

  void aDeletionWinsOverALocalEdit() {
    service.putSyncRow(device->shopId, S("medicines"), {{S("uid"), S("m1")}, {S("name"), S("Panadol")}, {S("updated_at"), 5}});
    run();
    // Edited here after the last run, with a deletion of the same uid waiting as well.
    exec(S("UPDATE medicines SET name = 'Edited' WHERE uid = 'm1'"));
    // Put in by hand, since a real deletion would take the row away, and the test needs the edited
    // row and the tombstone at once.
    exec(S("INSERT INTO sync_tombstones (tbl, uid, deleted_at) VALUES ('medicines', 'm1', 1)"));
    QCOMPARE(dbCount(S("SELECT dirty FROM medicines WHERE uid = 'm1'")), 1);
    service.deleteSyncRow(device->shopId, S("medicines"), S("m1"), 10);
    // The page is applied directly because a run pushes before it pulls and would send the local
    // edit first.
    const QVariantMap page{{S("medicines"), QVariantList{service.syncRow(device->shopId, S("medicines"), S("m1"))}}};
    QVERIFY(onDb([&](Db& db) { return SyncRows::applyPage(db, page, 9, 0); }));
    // Times do not count for a deletion: it was made at 10, long before the local edit, and still
    // removes the dirty row.
    QCOMPARE(dbCount(S("SELECT COUNT(*) FROM medicines WHERE uid = 'm1'")), 0);
    // The waiting tombstone is gone, and removing the row left no new one that would be sent back.
    QCOMPARE(dbCount(S("SELECT COUNT(*) FROM sync_tombstones")), 0);
    // A deletion that comes from the service notes the uid in catalog_hidden as well.
    QCOMPARE(dbCount(S("SELECT COUNT(*) FROM catalog_hidden WHERE tbl = 'medicines' AND uid = 'm1'")), 1);
    QCOMPARE(dbCount(S("SELECT applying FROM sync_flag")), 0);
  }

  void deletionsTravelBothWays() {
    service.putSyncRow(device->shopId, S("customers"), {{S("uid"), S("c1")}, {S("name"), S("A")}, {S("updated_at"), 5}});
    service.putSyncRow(device->shopId, S("customers"), {{S("uid"), S("c2")}, {S("name"), S("B")}, {S("updated_at"), 5}});
    run();
    QCOMPARE(dbCount(S("SELECT COUNT(*) FROM customers")), 2);
    exec(S("DELETE FROM customers WHERE uid = 'c1'"));   // here
    // c2 is deleted at the service only, so one run has to push the deletion of c1 and pull that
    // of c2.
    service.deleteSyncRow(device->shopId, S("customers"), S("c2"), Clock::nowMs());  // elsewhere
    QVERIFY(finish(s.sync()));
    QCOMPARE(s.state(), SyncState::idle);
    QCOMPARE(service.syncRow(device->shopId, S("customers"), S("c1")).value(S("deleted")).toInt(), 1);
    QCOMPARE(dbCount(S("SELECT COUNT(*) FROM customers")), 0);
    QCOMPARE(dbCount(S("SELECT COUNT(*) FROM sync_tombstones")), 0);
    QCOMPARE(s.pending(), 0);
  }

  void oddPullReplies_data() {
    QTest::addColumn<QVariant>("reply");
    QTest::addColumn<QString>("cursor");
    QTest::addColumn<int>("pulls");
    QTest::addColumn<bool>("fails");
    // A reply without its place in the service's history is not the service's answer: the run
    // fails and the cursor stays, so the next run does not fetch everything again.
    QTest::newRow("no version") << QVariant(QVariantMap{{S("changes"), QVariantMap{}}, {S("more"), true}}) << "50" << 1
                                << true;
    QTest::newRow("version not a number") << QVariant(QVariantMap{{S("version"), S("soon")}}) << "50" << 1 << true;
    // A number in text form is accepted. The cursor takes the service's value even when it is
    // lower, from 50 down to 12.
    QTest::newRow("version as text") << QVariant(QVariantMap{{S("version"), S("12")}}) << "12" << 1 << false;
    // Only a real boolean asks for another page, so this run stops after one pull.
    QTest::newRow("more as text") << QVariant(QVariantMap{{S("version"), 30}, {S("more"), S("true")}}) << "30" << 1 << false;
    QTest::newRow("not an object") << QVariant(QVariantList{1, 2}) << "50" << 1 << true;
    // One table of the wrong type spoils the whole page: the good version 40 is not stored either.
    QTest::newRow("a table that is not a list")
        << QVariant(QVariantMap{{S("version"), 40}, {S("changes"), QVariantMap{{S("customers"), S("x")}}}}) << "50" << 1
        << true;
  }
  void oddPullReplies() {
    QFETCH(QVariant, reply);
    QFETCH(QString, cursor);
    QFETCH(int, pulls);
    QFETCH(bool, fails);
    // Any value other than those in the replies would do; a refused reply must leave exactly this
    // one.
    exec(S("INSERT OR REPLACE INTO settings (key, value) VALUES ('sync_cursor', '50')"));
    int asked = 0;
    service.on(S("GET"), S("/sync/pull"), [&](const FakeService::Request&) {
      // After the first page the service has nothing more.
      return ++asked == 1 ? FakeService::Reply::json(reply) : FakeService::Reply::json(QVariantMap{{S("version"), 0}});
    });
    run();
    service.on(S("GET"), S("/sync/pull"), nullptr);
    // An unwanted further pull gets an ending reply from the handler, so it shows up as a wrong
    // count here and not as an endless run.
    QCOMPARE(asked, pulls);
    QCOMPARE(s.state(), fails ? SyncState::error : SyncState::idle);
    QCOMPARE(onDb([](Db& db) { return db.scalar(S("SELECT value FROM settings WHERE key = 'sync_cursor'")).toString(); }),
             cursor);
  }

  // A network that answers every address with its own sign-in page, 200 and HTML: the run fails
  // with words, nothing is marked synced and neither cursor moves.
  void aWebPageIsNeverTakenForASync() {
    exec(S("INSERT OR REPLACE INTO settings (key, value) VALUES ('sync_cursor', '50')"));
    const FakeService::Reply page =
        FakeService::Reply::text("<!DOCTYPE html><html><body>Sign in to the network</body></html>", 200);
    service.on(S("GET"), S("/sync/pull"), [&](const FakeService::Request&) { return page; });
    service.on(S("GET"), S("/catalog/pull"), [&](const FakeService::Request&) { return page; });
    const QDateTime before = s.lastSync();
    run();
    QCOMPARE(s.state(), SyncState::error);
    QCOMPARE(s.errorText(), S("The server's answer could not be read. Please try again."));
    QCOMPARE(s.lastSync(), before);
    QCOMPARE(onDb([](Db& db) { return db.scalar(S("SELECT value FROM settings WHERE key = 'sync_cursor'")).toString(); }),
             S("50"));
    // Stored after the run, so that 120 is the value the catalogue pull below starts from.
    QVERIFY(finish(Session::instance().saveSettings({{S("catalog_cursor"), S("120")}})));
    // A catalogue pull completes normally even when its page cannot be read, so the cursor below
    // has to show that nothing was taken.
    QVERIFY(finish(s.syncCatalog()));
    service.on(S("GET"), S("/sync/pull"), nullptr);
    service.on(S("GET"), S("/catalog/pull"), nullptr);
    // Without a request the unchanged cursor would prove nothing.
    QVERIFY(!service.requestsTo(S("/catalog/pull")).isEmpty());
    QCOMPARE(onDb([](Db& db) { return db.scalar(S("SELECT value FROM settings WHERE key = 'catalog_cursor'")).toString(); }),
             S("120"));
  }

  void aFailedLaterPageKeepsTheEarlierOnes() {
    for (int i = 0; i < 5; ++i)
      service.putSyncRow(device->shopId, S("customers"),
                         {{S("uid"), S("c%1").arg(i)}, {S("name"), S("N")}, {S("updated_at"), 5}});
    // Five rows in pages of two: c0 and c1, then c2 and c3, then c4.
    service.setPageCap(2);
    int pulls = 0;
    // The signal comes before the service chooses its reply, so the error queued here answers this
    // same second pull.
    auto breakSecond = connect(&service, &FakeService::requestArrived, this, [&](const QString&, const QString& path) {
      if (path == QLatin1String("/api/sync/pull") && ++pulls == 2)
        service.queueReply(S("/sync/pull"), FakeService::Reply::error(500, S("Disk full.")));
    });
    int hooks = 0;
    Repo::onChange = [&] { ++hooks; };
    run();
    disconnect(breakSecond);
    QCOMPARE(s.state(), SyncState::error);
    QCOMPARE(s.errorText(), S("Disk full."));
    // Each page is stored together with its cursor, so the first one stays when the second fails:
    // two rows and the cursor 2.
    QCOMPARE(dbCount(S("SELECT COUNT(*) FROM customers")), 2);
    QCOMPARE(onDb([](Db& db) { return db.scalar(S("SELECT value FROM settings WHERE key = 'sync_cursor'")).toString(); }),
             S("2"));
    // The change is announced although the run failed, since the first page did change rows.
    QCOMPARE(hooks, 1);
    // The next run goes on from there.
    QVERIFY(finish(s.sync()));
    QCOMPARE(dbCount(S("SELECT COUNT(*) FROM customers")), 5);
    // Pulls 0 and 1 belong to the failed run, so index 2 is the first request of the next one.
    QCOMPARE(service.requestsTo(S("/sync/pull"))[2].queryItems().value(S("since")), S("2"));
  }

  void theShopProfileComesWhenNewer() {
    FakeService::Shop* shop = service.shop(device->shopId);
    shop->name = S("Shifa Online");
    shop->profile.insert(S("phone"), S("042-1"));
    shop->profile.insert(S("tax_percent"), 2.5);
    shop->profile.insert(S("reorder_default"), 25);
    // Later than the profile time of the freshly signed-in device, so the service's profile is
    // taken.
    shop->profile.insert(S("profile_updated_at"), 5000);
    run();
    Session& session = Session::instance();
    QCOMPARE(session.setting(S("shop_name")), S("Shifa Online"));
    QCOMPARE(session.setting(S("phone")), S("042-1"));
    // Settings are kept as text, so the number 2.5 comes back as a string.
    QCOMPARE(session.setting(S("tax_percent")), S("2.5"));
    QCOMPARE(session.setting(S("reorder_default")), S("25"));
    QCOMPARE(session.setting(S("profile_at")), S("5000"));
    // Set to the same time as profile_at: a profile that came from the service counts as already
    // sent and does not travel back.
    QCOMPARE(session.setting(S("profile_pushed")), S("5000"));
    // Equal times change no profile setting; the default level still follows.
    shop->name = S("Other");
    shop->profile.insert(S("reorder_default"), 30);
    QVERIFY(finish(s.sync()));
    QCOMPARE(session.setting(S("shop_name")), S("Shifa Online"));
    QCOMPARE(session.setting(S("reorder_default")), S("30"));
    QCOMPARE(service.requestsTo(S("/sync/push")).size(), 0);  // not sent back
  }

  // --- two devices ---------------------------------------------------------------------------

  void aSaleOnOneDeviceReachesTheOther() {
    // Kept for the second device, which signs in to the same shop.
    const QString email = device->email;
    // Device A: stock, then a sale numbered by the service.
    QVERIFY(finish(s.start()));
    const QString med = Seed::medicine(S("Panadol"), 10);
    const QString batch = Seed::batch(med, 20);
    const Row sale = AppDb::call([&] {
      return Repo::createSale(Row{{"lines", QVariantList{Row{{"medicine_uid", med}, {"qty", 3}}}}}, SaleRights::all());
    });
    // The number a sale shows until the service has given it a real one.
    QCOMPARE(sale.value(S("no")).toString(), S("S-new"));
    QVERIFY(finish(s.sync()));
    syncSettled();
    QCOMPARE(s.state(), SyncState::idle);
    QCOMPARE(dbCount(S("SELECT no FROM sales WHERE uid = ?"), {sale.value(S("uid"))}), 1);  // came back numbered
    QCOMPARE(s.pending(), 0);

    // Device B: a fresh folder pulls everything.
    s._resetForTest();
    SyncDevice b(service, email);
    b.signIn();
    run();
    QCOMPARE(s.state(), SyncState::idle);
    QCOMPARE(dbCount(S("SELECT no FROM sales WHERE uid = ?"), {sale.value(S("uid"))}), 1);
    QCOMPARE(dbCount(S("SELECT COUNT(*) FROM sale_items WHERE sale_uid = ?"), {sale.value(S("uid"))}), 1);
    // The stock is the sum of the batch's moves: 20 received and 3 sold leave 17.
    QCOMPARE(onDb([&](Db& db) {
               return db.scalar(S("SELECT SUM(qty_delta) FROM stock_moves WHERE batch_uid = ?"), {batch}).toDouble();
             }),
             17.0);
    // Each move came with what it changed its batch's worth by.
    QCOMPARE(dbCount(S("SELECT COUNT(*) FROM stock_moves WHERE batch_uid = ? AND worth IS NULL"), {batch}), 0);
    QCOMPARE(s.pending(), 0);
    b.db.reset();
    // The first device is put back in use because cleanup() ends the test with it.
    device->use();
  }

  // Pulled moves change stock like the shop's own, and the stock table never travels.
  void pulledMovesKeepTheStockTable() {
    const QString med = Seed::medicine(S("Panadol"), 10);
    // 20 pieces at a cost of 2.5 make this batch worth 50, the figure checked in the push and
    // again after the pull.
    const QString b1 = Seed::batch(med, 20, {}, 0, 2.5);
    const QString b2 = Seed::batch(med, 5, {}, 0, 0, S("B2"));
    const QString b3 = Seed::batch(med, 4, {}, 0, 0, S("B3"));
    run();
    const QVariantMap pushed = changesOf(service.requestsTo(S("/sync/push")).first());
    // Each new batch starts with one move for its opening quantity, so three batches give three
    // moves, with b1's first.
    QCOMPARE(pushed.value(S("stock_moves")).toList().size(), 3);
    QCOMPARE(asMap(pushed.value(S("stock_moves")).toList().first()).value(S("worth")).toDouble(), 50.0);
    QVERIFY(!pushed.contains(S("batch_stock")));
    auto moveOf = [](const QString& batch) {
      return onDb([batch](Db& db) { return db.scalar(S("SELECT uid FROM stock_moves WHERE batch_uid = ?"), {batch}); });
    };
    // Fetched now because the page below gives this move to b2, after which b1 has none to look
    // up.
    const QVariant firstMove = moveOf(b1);
    // 100 seconds ahead, later than the time of any row written here.
    const qint64 later = Clock::nowMs() + 100000;
    // One move of each kind: a new one of -2 on b2, the opening move of b1 shifted to b2 with a
    // quantity of 7, and the deletion of b3's only move.
    const QVariantMap page{
        {S("stock_moves"),
         QVariantList{Row{{S("uid"), S("pulled")}, {S("medicine_uid"), med}, {S("batch_uid"), b2},
                          {S("qty_delta"), -2}, {S("reason"), S("sale")}, {S("updated_at"), later}},
                      Row{{S("uid"), moveOf(b1)}, {S("batch_uid"), b2}, {S("qty_delta"), 7}, {S("updated_at"), later}},
                      Row{{S("uid"), moveOf(b3)}, {S("deleted"), 1}, {S("updated_at"), later}}}}};
    QVERIFY(onDb([&](Db& db) { return SyncRows::applyPage(db, page, 50, 0); }));
    QCOMPARE(Seed::stockDrift(), 0);
    QCOMPARE(Seed::stockOf(b1), 0.0);
    // 5 of its own, -2 from the new move and 7 from the shifted one make 10; b1 lost its 20 and b3
    // its 4.
    QCOMPARE(Seed::stockOf(b2), 10.0);
    QCOMPARE(Seed::stockOf(b3), 0.0);
    // Reads the stored stock table itself, which has to follow pulled moves without ever being
    // sent.
    QCOMPARE(dbCount(S("SELECT qty FROM batch_stock WHERE batch_uid = ?"), {b2}), 10);
    // A device that does not know a move's worth sends none: a new move is taken without one, and
    // a changed one keeps the worth it had.
    QCOMPARE(dbCount(S("SELECT COUNT(*) FROM stock_moves WHERE uid = 'pulled' AND worth IS NULL")), 1);
    QCOMPARE(dbCount(S("SELECT worth FROM stock_moves WHERE uid = ?"), {firstMove}), 50);
    // Carries only the uid, the worth and a later time, so the worth is filled in while the
    // quantity and batch stay.
    const QVariantMap worthSent{{S("stock_moves"), QVariantList{Row{{S("uid"), S("pulled")}, {S("worth"), -7.25},
                                                                    {S("updated_at"), later + 1}}}}};
    QVERIFY(onDb([&](Db& db) { return SyncRows::applyPage(db, worthSent, 51, 0); }));
    QCOMPARE(onDb([](Db& db) { return db.scalar(S("SELECT worth FROM stock_moves WHERE uid = 'pulled'")).toDouble(); }),
             -7.25);
  }

  // --- catalogue -----------------------------------------------------------------------------

  void catalogueRow(int i, bool medicine = true) {
    // The first argument has no default, so Qt Test, which runs only slots without parameters,
    // does not take this helper for a test. Row 1 is cm1 at a price of 6, or category cc1.
    if (medicine)
      service.addCatalogRow(S("medicines"), {{S("uid"), S("cm%1").arg(i)}, {S("name"), S("Cat med %1").arg(i)},
                                             {S("price"), 5 + i}, {S("active"), true}, {S("updated_at"), 10}});
    else
      service.addCatalogRow(S("categories"), {{S("uid"), S("cc%1").arg(i)}, {S("name"), S("Cat %1").arg(i)},
                                              {S("updated_at"), 10}});
  }

  void catalogueStoresPagesAndCursor() {
    // One category and four medicines in pages of two give three requests, and the second asks
    // from 2.
    service.setPageCap(2);
    catalogueRow(1, false);
    for (int i = 1; i <= 4; ++i) catalogueRow(i);
    const qint64 bumps = DataBus::instance().count();
    QVERIFY(finish(s.syncCatalog()));
    QCOMPARE(dbCount(S("SELECT COUNT(*) FROM catalog_medicines")), 4);
    QCOMPARE(dbCount(S("SELECT COUNT(*) FROM catalog_categories")), 1);
    QCOMPARE(Session::instance().setting(S("catalog_cursor")), QString::number(service.catalogVersion()));
    // The screens are told once for all three pages, not once for each.
    QCOMPARE(DataBus::instance().count(), bumps + 1);
    QVERIFY(s.lastCatalogPull().isValid());
    const auto pulls = service.requestsTo(S("/catalog/pull"));
    QCOMPARE(pulls.size(), 3);
    QCOMPARE(pulls[1].queryItems().value(S("since")), S("2"));
    QCOMPARE(pulls[0].queryItems().value(S("limit")), S("2000"));
    // Nothing new: one request, no reload.
    service.clearRequests();
    QVERIFY(finish(s.syncCatalog()));
    QCOMPARE(service.requestsTo(S("/catalog/pull")).size(), 1);
    QCOMPARE(DataBus::instance().count(), bumps + 1);
  }

  void oddCataloguePages_data() {
    QTest::addColumn<QVariant>("reply");
    QTest::addColumn<QString>("cursor");
    QTest::addColumn<int>("pulls");
    QTest::addColumn<int>("bumps");
    const QVariantList one{QVariantMap{{S("uid"), S("cm9")}, {S("name"), S("X")}}};
    // The page is stored, but asking on from the same cursor would bring the same page again, so
    // the pull stops in spite of "more".
    QTest::newRow("cursor equal to since stops")
        << QVariant(QVariantMap{{S("medicines"), one}, {S("cursor"), 120}, {S("more"), true}}) << "120" << 1 << 1;
    // Without a cursor the page has no place in the catalogue's history, so its row is not stored
    // and nothing is announced.
    QTest::newRow("no cursor stores nothing") << QVariant(QVariantMap{{S("medicines"), one}, {S("more"), true}}) << "120"
                                              << 1 << 0;
    QTest::newRow("not an object stores nothing") << QVariant(QVariantList{one}) << "120" << 1 << 0;
    // The cursor moves without an announcement, as no row changed.
    QTest::newRow("empty lists move the cursor only")
        << QVariant(QVariantMap{{S("medicines"), QVariantList{}}, {S("cursor"), 130}}) << "130" << 1 << 0;
  }
  void oddCataloguePages() {
    QFETCH(QVariant, reply);
    QFETCH(QString, cursor);
    QFETCH(int, pulls);
    QFETCH(int, bumps);
    QVERIFY(finish(Session::instance().saveSettings({{S("catalog_cursor"), S("120")}})));
    int asked = 0;
    service.on(S("GET"), S("/catalog/pull"), [&](const FakeService::Request&) {
      return ++asked == 1 ? FakeService::Reply::json(reply) : FakeService::Reply::json(QVariantMap{{S("cursor"), 0}});
    });
    const qint64 before = DataBus::instance().count();
    QVERIFY(finish(s.syncCatalog()));
    service.on(S("GET"), S("/catalog/pull"), nullptr);
    QCOMPARE(asked, pulls);
    QCOMPARE(onDb([](Db& db) { return db.scalar(S("SELECT value FROM settings WHERE key = 'catalog_cursor'")).toString(); }),
             cursor);
    QCOMPARE(DataBus::instance().count(), before + bumps);
  }

  void aCatalogueWithoutTokenAsksNothing() {
    // The token is taken away after the sign-in, whose requests are already cleared, so the count
    // below must stay at zero.
    RemoteApi::instance().setToken(QString());
    QVERIFY(finish(s.syncCatalog()));
    QCOMPARE(service.count(), 0);
  }

  void aFailedThirdCataloguePageKeepsTheFirstTwo() {
    service.setPageCap(2);
    // Seven rows in pages of two need four requests; the third fails, which leaves four rows and
    // the cursor 4.
    for (int i = 1; i <= 7; ++i) catalogueRow(i);
    int pulls = 0;
    auto breakThird = connect(&service, &FakeService::requestArrived, this, [&](const QString&, const QString& path) {
      if (path == QLatin1String("/api/catalog/pull") && ++pulls == 3)
        service.queueReply(S("/catalog/pull"), FakeService::Reply::error(500, S("Down.")));
    });
    const qint64 before = DataBus::instance().count();
    const QDateTime lastPull = s.lastCatalogPull();  // the sign-in's pull
    // Moves the clock on by a minute: if the failed pull were wrongly recorded as done, its time
    // would differ from lastPull.
    Clock::setNow(QDateTime::currentDateTime().addSecs(60));
    QFuture<void> f = s.syncCatalog();
    QVERIFY(finish(f));
    disconnect(breakThird);
    QVERIFY(!failed(f));  // never fails its caller
    QCOMPARE(dbCount(S("SELECT COUNT(*) FROM catalog_medicines")), 4);
    QCOMPARE(Session::instance().setting(S("catalog_cursor")), S("4"));
    QCOMPARE(s.lastCatalogPull(), lastPull);
    // One announcement covers the two stored pages, even though the pull ended in a failure.
    QCOMPARE(DataBus::instance().count(), before + 1);
    QVERIFY(!s.catalogRunning());
  }

  void aRunPullsTheCatalogueToo() {
    // Added after the sign-in's own pull, so only the run can have brought it.
    catalogueRow(1);
    run();
    QCOMPARE(s.state(), SyncState::idle);
    QCOMPARE(dbCount(S("SELECT COUNT(*) FROM catalog_medicines")), 1);
  }

  // --- device upload -------------------------------------------------------------------------

  void uploadSendsEverythingOnce() {
    dirtyRows(S("medicines"), 3, S("m"));
    dirtyRows(S("customers"), 2, S("k"));
    // Leaves one customer to upload and one waiting tombstone.
    exec(S("DELETE FROM customers WHERE uid = 'k1'"));
    exec(S("INSERT OR REPLACE INTO settings (key, value) VALUES ('sync_cursor', '77')"));
    // Starts below any real size, so that a missing progress signal shows as -1 in the comparison
    // with the body.
    qint64 total = -1;
    auto progress = connect(&s, &SyncService::uploadProgress, this, [&](qint64, qint64 all) { total = std::max(total, all); });
    // The body waiting to be sent holds every record: this user's alone.
    QList<QFileDevice::Permissions> modes;
    auto arrived = connect(&service, &FakeService::requestArrived, this, [&](const QString&, const QString& path) {
      if (path != QLatin1String("/api/sync/import")) return;
      // The request has arrived but is not answered yet, so the file is still there and its rights
      // can be read.
      for (const QFileInfo& f : QDir(AppDb::folder()).entryInfoList({S("calvora-upload-*.json")}, QDir::Files))
        modes << f.permissions();
      QCOMPARE(QDir(QDir::tempPath()).entryList({S("calvora-upload-*.json")}, QDir::Files), QStringList());
    });
    QFuture<void> f = s.uploadAll();
    QVERIFY(finish(f));
    disconnect(progress);
    disconnect(arrived);
    // The loop below would pass on an empty list, so at least one file must have been seen.
    QVERIFY(!modes.isEmpty());
    // Qt reports the rights of a file's owner both as Owner and as User, so both pairs are
    // expected; any right for the group or others breaks the equality.
    for (const QFileDevice::Permissions m : modes)
      QCOMPARE(m, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    QVERIFY(!failed(f));
    const auto imports = service.requestsTo(S("/sync/import"));
    QCOMPARE(imports.size(), 1);
    QCOMPARE(total, imports[0].body.size());
    QCOMPARE(imports[0].header("content-type"), QByteArray("application/json"));
    const QVariantMap body = imports[0].jsonMap();
    QCOMPARE(body.value(S("mode")).toString(), S("merge"));
    const QVariantMap data = body.value(S("data")).toMap();
    QCOMPARE(data.value(S("format")).toString(), S("calvora-data"));
    QCOMPARE(data.value(S("schema")).toInt(), 1);
    QVERIFY(data.value(S("exported_at")).toString().endsWith(QLatin1Char('Z')));
    QVERIFY(data.value(S("shop")).toMap().value(S("profile_updated_at")).toLongLong() > 0);
    const QVariantMap tables = data.value(S("tables")).toMap();
    QCOMPARE(tables.size(), 14);
    QCOMPARE(tables.value(S("medicines")).toList().size(), 3);
    // Only existing rows go into an upload: the deleted k1 is left out, and so are the fields
    // "deleted" and "dirty".
    QCOMPARE(tables.value(S("customers")).toList().size(), 1);
    const QVariantMap row = tables.value(S("medicines")).toList().first().toMap();
    QVERIFY(!row.contains(S("deleted")) && !row.contains(S("dirty")));
    // This counts tombstones too, so the waiting deletion of k1 is cleared along with the dirty
    // marks.
    QCOMPARE(dirtyCount(), 0);
    // The old place 77 is given up, so that the next pull starts from the beginning.
    QCOMPARE(onDb([](Db& db) { return db.scalar(S("SELECT value FROM settings WHERE key = 'sync_cursor'")).toString(); }),
             S("0"));
    QCOMPARE(service.syncRows(device->shopId, S("medicines")).size(), 3);
    QCOMPARE(s.pending(), 0);
    // The first run then pulls everything from the start.
    run();
    QCOMPARE(service.requestsTo(S("/sync/pull")).first().queryItems().value(S("since")), S("0"));
    QCOMPARE(service.requestsTo(S("/sync/push")).size(), 0);
  }

  // The body holds every record: a kill while it is sent leaves it in the program's own data
  // folder alone, never in the shared temporary one, and the next start removes it there.
  void aKilledUploadLeavesItsBodyForTheStartToRemove() {
    QTemporaryDir data, temp;
    // The reply is held back for a minute, so the child is certainly still waiting for it when it
    // is killed.
    service.queueReply(S("/sync/import"), FakeService::Reply::slow(60000));
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Gives the child a temporary folder of its own, where a single stray file would show up.
    env.insert(S("TMPDIR"), temp.path());
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The child is this same program. The token is issued directly, so the child needs no sign-in
    // request.
    child.start(QCoreApplication::applicationFilePath(), {S(kUploaderFlag), data.path(), service.issueToken(device->email)});
    QVERIFY(child.waitForStarted());
    // Killed once the whole body is on its way.
    QTRY_VERIFY_WITH_TIMEOUT(!service.requestsTo(S("/sync/import")).isEmpty() || child.state() == QProcess::NotRunning,
                             30000);
    // The wait above also ends when the child quits early, so that a broken child fails here and
    // not after the full 30 seconds.
    QCOMPARE(child.state(), QProcess::Running);
    // A kill gives the child no chance to tidy up, which is what leaves the body behind.
    child.kill();
    QVERIFY(child.waitForFinished());
    QVERIFY(service.requestsTo(S("/sync/import")).first().body.contains("Sent Customer"));
    QCOMPARE(QDir(temp.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    // The second pattern and the Hidden filter cover a body that still has a name with a leading
    // dot.
    const QStringList left{S("calvora-upload-*.json"), S(".calvora-upload-*")};
    QCOMPARE(QDir(data.path()).entryList(left, QDir::Files | QDir::Hidden).size(), 1);
    SyncRows::removeUploadLeftovers(data.path());
    QCOMPARE(QDir(data.path()).entryList(left, QDir::Files | QDir::Hidden), QStringList());
    // The cleaning takes the upload's files only; the database beside them stays.
    QVERIFY(QFileInfo::exists(QDir(data.path()).filePath(S("calvora.db"))));
  }

  void aRowChangedDuringTheUploadStaysDirty() {
    dirtyRows(S("medicines"), 2, S("m"));
    // An old time, so that the edit during the upload surely gives a different one. The marks are
    // cleared only for rows that still have the time they were sent with.
    exec(S("UPDATE medicines SET updated_at = 1000 WHERE uid = 'm0'"));
    auto edit = connect(&service, &FakeService::requestArrived, this, [&](const QString&, const QString& path) {
      if (path == QLatin1String("/api/sync/import")) exec(S("UPDATE medicines SET price = 3 WHERE uid = 'm0'"));
    });
    QVERIFY(finish(s.uploadAll()));
    disconnect(edit);
    QCOMPARE(dbCount(S("SELECT dirty FROM medicines WHERE uid = 'm0'")), 1);
    QCOMPARE(dbCount(S("SELECT dirty FROM medicines WHERE uid = 'm1'")), 0);
  }

  void anEmptyDeviceSendsFourteenEmptyLists() {
    onDb([](Db& db) {
      Transaction tx(db);
      // With the flag up, emptying the table is not recorded as deletions made by the shop.
      db.run(S("UPDATE sync_flag SET applying = 1"));
      db.run(S("DELETE FROM categories"));
      db.run(S("UPDATE sync_flag SET applying = 0"));
      tx.commit();
      return 0;
    });
    QVERIFY(finish(s.uploadAll()));
    const QVariantMap tables =
        service.requestsTo(S("/sync/import")).first().jsonMap().value(S("data")).toMap().value(S("tables")).toMap();
    QCOMPARE(tables.size(), 14);
    for (const SyncTable& t : syncTables()) {
      // The type is checked first because a missing table would also turn into an empty list.
      QVERIFY2(tables.value(t.name).typeId() == QMetaType::QVariantList, qPrintable(t.name));
      QVERIFY(tables.value(t.name).toList().isEmpty());
    }
  }

  void aRefusedUploadChangesNothing() {
    dirtyRows(S("customers"), 2, S("k"));
    exec(S("INSERT OR REPLACE INTO settings (key, value) VALUES ('sync_cursor', '77')"));
    service.queueReply(S("/sync/import"), FakeService::Reply::error(413, S("Too big.")));
    QFuture<void> f = s.uploadAll();
    QVERIFY(finish(f));
    // Unlike the catalogue pull, an upload passes its failure on to the caller, with the service's
    // own words.
    const auto e = futureFailure(f);
    QVERIFY(e);
    QCOMPARE(e->message(), S("Too big."));
    QCOMPARE(dbCount(S("SELECT COUNT(*) FROM customers WHERE dirty = 1")), 2);
    QCOMPARE(onDb([](Db& db) { return db.scalar(S("SELECT value FROM settings WHERE key = 'sync_cursor'")).toString(); }),
             S("77"));
  }

  void theServiceClockSetsTheOffset() {
    // Both clocks are set by hand, so the difference between them is exactly the 5000 ms expected
    // below.
    Clock::setNow(QDateTime::currentDateTime());
    service.setNowMs(Clock::nowMs() + 5000);
    dirtyRows(S("customers"), 1, S("k"));
    run();
    QCOMPARE(s.clockOffset(), 5000);
    // The service keeps the row on its own clock.
    const QVariantMap body = service.requestsTo(S("/sync/push")).first().jsonMap();
    const qint64 sentAt = body.value(S("client_now")).toLongLong();
    const qint64 local =
        body.value(S("changes")).toMap().value(S("customers")).toList().first().toMap().value(S("updated_at")).toLongLong();
    const qint64 kept = service.syncRow(device->shopId, S("customers"), S("k0")).value(S("updated_at")).toLongLong();
    // The service adds its own time minus client_now to the row's time, here local + 5000.
    QCOMPARE(kept, local + (service.nowMs() - sentAt));
    // The pull brought the service's copy back; the device now holds the service's time.
    QCOMPARE(dbCount(S("SELECT updated_at FROM customers WHERE uid = 'k0'")), kept);
  }
};

int main(int argc, char** argv) {
  // Looked at before anything else, because runUploader() makes its own QCoreApplication and a
  // process may have only one; Qt Test would also not know the flag.
  if (argc > 1 && qstrcmp(argv[1], kUploaderFlag) == 0) return runUploader(argc, argv);
  QCoreApplication app(argc, argv);
  TstSyncEngine test;
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&test, argc, argv);
}
#include "tst_sync_engine.moc"
