/*
 * Drives the process-wide SyncService from start to stop and checks its state, error text, pending
 * count and number of runs. In place of real network work, most tests put a run body of their own
 * into _runOverride or _catalogOverride, while two point CALVORA_API_BASE at a local service that
 * stays silent. The service, session, token, clock and change hook are shared by the whole
 * process, so init() and cleanup() reset them around each test, each with a fresh database. Tests
 * that need to act in the middle of a run return a future they finish by hand. Others wait for the
 * run and then compare what it left behind.
 */
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

#include "net/remote_api.h"
#include "core/clock.h"
#include "core/futures.h"
#include "services/session.h"
#include "services/token_store.h"
#include "data/backup.h"
#include "data/books.h"
#include "data/repo/frame.h"
#include "data/repo/settings.h"
#include "support/future_wait.h"
#include "support/short_delays.h"
#include "support/silent_service.h"
#include "support/temp_db.h"
#include "sync/sync_service.h"
#include "data/sync_tables.h"

namespace {
// A run body that the test finishes by hand.
struct Gate {
  // Counts runs begun, not runs finished: it goes up as soon as the service calls the body.
  int runs = 0;
  // Holds the promise of the latest run alone. A further next() replaces it, so finish one run
  // before the following one begins, or its future can no longer be completed from here.
  std::shared_ptr<QPromise<void>> p;
  // The promise is started but left unfinished, so the run that waits on the returned future stays
  // under way until open() or fail().
  QFuture<void> next() {
    ++runs;
    p = std::make_shared<QPromise<void>>();
    p->start();
    return p->future();
  }
  // Needs a next() before it, since p is null until then.
  void open() { p->finish(); }
  // The exception goes in before finish(): a promise already finished ignores it, and the run
  // would look like a success.
  void fail(const QException& e) {
    p->setException(e);
    p->finish();
  }
};

// Suited to queries that yield one number: a value that can't be read as a number comes back as 0,
// just like an empty table.
qint64 count(const QString& sql) {
  return onDb([sql](Db& db) { return db.scalar(sql).toLongLong(); });
}
}  // namespace

// Qt Test finds the private slots by name. It runs initTestCase() once, init() and cleanup()
// around each test and each data row, and feeds a test from the slot with the same name plus
// _data.
class TstSyncService : public QObject {
  Q_OBJECT
  std::unique_ptr<TempDb> _db;
  // A reference to the single instance, not a fresh service: timers, state and overrides outlive a
  // test unless they are reset.
  SyncService& s = SyncService::instance();

private slots:
  void initTestCase() {
    // Nothing in these tests may reach a real service: a closed local port refuses at once.
    qputenv("CALVORA_API_BASE", "http://127.0.0.1:9");
  }

  // The previous database is already gone here because cleanup() resets _db. Without that,
  // make_unique would build the new one while the old one still existed.
  void init() {
    _db = std::make_unique<TempDb>();
    Session::instance()._resetForTest();
    Session::instance().setTokenStore(std::make_unique<MemoryTokenStore>());
    s._resetForTest();
    // A test may leave a hook that captures its local variables by reference. Calling it after
    // that test has returned would touch dead variables.
    Repo::onChange = nullptr;
    // A run without a token ends as signedOut before it reaches the run body, so tests get one by
    // default.
    RemoteApi::instance().setToken(QStringLiteral("tok"));
    Clock::setNow(QDateTime());
  }

  // A run or catalogue pull still under way may use the shared state and the database. So the wait
  // comes first, then the resets, and the database goes last.
  void cleanup() {
    QTRY_VERIFY_WITH_TIMEOUT(!s.running() && !s.catalogRunning(), 10000);
    s._resetForTest();
    Session::instance()._resetForTest();
    Clock::setNow(QDateTime());
    _db.reset();
  }

  // A service that takes the connection and never answers: the run ends at the time limit with
  // the time-out's words, and the failure stays in view: a run asked for meanwhile (the minute's
  // timer, the window shown again) does not start at once to cover it with "Syncing".
  void silentServiceEndsTheRunWithItsWords() {
    SilentService silent;
    QVERIFY(silent.isListening());
    qputenv("CALVORA_API_BASE", silent.base().toUtf8());
    // The time limits are static and would carry over into later tests, so the old ones are kept
    // and put back at the end.
    const RemoteApi::Timeouts before = RemoteApi::timeouts();
    RemoteApi::setTimeouts({300, 300, 300, 20});  // 300 ms stands for the 25 s limit
    QFuture<void> run = s.start();
    // Waiting for the first connection makes sure that the sync() below falls inside the run and
    // not before it.
    QTRY_COMPARE(silent.connections(), 1);
    s.sync();
    QVERIFY(finish(run));
    QCOMPARE(s.state(), SyncState::error);
    QCOMPARE(s.errorText(), QStringLiteral("The server is taking too long to answer. Please try again."));
    // The state is already error here. The extra second gives a wrongly started rerun time to show
    // itself, either as a changed state or as a third connection.
    runEventsFor(1000);
    QCOMPARE(s.state(), SyncState::error);
    QCOMPARE(silent.connections(), 2);  // the pull's two attempts, and nothing after them
    RemoteApi::setTimeouts(before);
    qputenv("CALVORA_API_BASE", "http://127.0.0.1:9");
  }

  // A counter that keeps selling while the service is down: the failure stays in view with the
  // time of the next try, the sales made meanwhile start no run of their own, the try at that
  // time runs with the failure still shown, and only a run that succeeds ends it.
  void aFailureStaysInViewWhileTheCounterSells() {
    SilentService silent;
    QVERIFY(silent.isListening());
    qputenv("CALVORA_API_BASE", silent.base().toUtf8());
    const RemoteApi::Timeouts before = RemoteApi::timeouts();
    RemoteApi::setTimeouts({200, 200, 200, 20});  // 200 ms stands for the 25 s limit
    ShortDelays fast(5);                          // a change's run after 150 ms, the minute's after 3 s
    // Records the state at each signal, so a brief pass through syncing is caught even when the
    // state is back to error by the time it is compared.
    QList<SyncState> seen;
    const QMetaObject::Connection watch =
        connect(&s, &SyncService::stateChanged, this, [&] { seen << s.state(); });
    QVERIFY(finish(s.start()));
    QCOMPARE(s.state(), SyncState::error);
    // The failed run's own attempts are the baseline; any connection above this number belongs to
    // a later run.
    const int failedAfter = silent.connections();
    QVERIFY(s.retryAt().isValid());
    QVERIFY(s.retryAt() > Clock::now());
    // The first run rightly went through syncing; from here on that state must not appear.
    seen.clear();
    // Ten sales 100 ms apart plus the 300 ms after them take about 1.3 s. That is far beyond the
    // 150 ms after which a change would normally start a run, yet short of the 3 s of the next
    // try, so a new connection here could only come from a sale.
    for (int sale = 0; sale < 10; ++sale) {
      s.changed();
      runEventsFor(100);
    }
    runEventsFor(300);
    QCOMPARE(silent.connections(), failedAfter);
    QVERIFY(!seen.contains(SyncState::syncing));
    QCOMPARE(s.state(), SyncState::error);

    // The first new connection marks the start of the scheduled try, so the two checks after it
    // look at the service while that try is running.
    QTRY_VERIFY_WITH_TIMEOUT(silent.connections() > failedAfter, 10000);
    QVERIFY(s.retrying());
    QCOMPARE(s.state(), SyncState::error);
    QTRY_VERIFY_WITH_TIMEOUT(!s.running(), 10000);
    QCOMPARE(s.state(), SyncState::error);
    // The list has not been cleared since before the sales, so this covers the retry as well.
    QVERIFY(!seen.contains(SyncState::syncing));

    // The service answers again: the next try goes through and the failure is over.
    s._runOverride = [] { return Futures::done(); };
    // The new body succeeds without any network, and the test starts no run itself: only the
    // service's own next try can bring the state to idle.
    QTRY_COMPARE_WITH_TIMEOUT(s.state(), SyncState::idle, 10000);
    QVERIFY(!s.retryAt().isValid());
    QVERIFY(s.errorText().isEmpty());
    disconnect(watch);
    RemoteApi::setTimeouts(before);
    qputenv("CALVORA_API_BASE", "http://127.0.0.1:9");
  }

  // Before start() even sync(true), the form that hands a failure to its caller, returns a
  // finished future without error, runs nothing and sends no signal.
  void syncOnStoppedServiceDoesNothing() {
    int runs = 0;
    s._runOverride = [&] {
      ++runs;
      return Futures::done();
    };
    QSignalSpy spy(&s, &SyncService::stateChanged);
    QFuture<void> f = s.sync(true);
    QVERIFY(f.isFinished());
    QVERIFY(!failed(f));
    QCOMPARE(runs, 0);
    QCOMPARE(spy.count(), 0);
    QCOMPARE(s.state(), SyncState::offline);
  }

  void startRunsOneSyncAndKeepsTime() {
    int runs = 0;
    s._runOverride = [&] {
      ++runs;
      return Futures::done();
    };
    QVERIFY(finish(s.start()));
    QCOMPARE(runs, 1);
    QVERIFY(s.started());
    // Numbering follows the service: on once it has started, off again after stop().
    QVERIFY(Repo::onlineNumbering.load());
    QCOMPARE(s.state(), SyncState::idle);
    QVERIFY(s.errorText().isEmpty());
    QVERIFY(s.periodicTimer()->isActive());
    QCOMPARE(s.periodicTimer()->interval(), 60000);
    QVERIFY(s.lastSync().isValid());
    const QString stored = onDb([](Db& db) {
      return db.scalar(QStringLiteral("SELECT value FROM settings WHERE key = 'sync_last'")).toString();
    });
    // The row in the database and the session's copy must agree, or the time shown would change
    // after a restart.
    QCOMPARE(stored, Session::instance().setting(QStringLiteral("sync_last")));
    // The text carries no zone mark, so fromString() reads it as local time. Together with the
    // milliseconds this lets it compare equal to lastSync() below.
    QVERIFY(!stored.contains(QLatin1Char('Z')) && !stored.contains(QLatin1Char('+')));
    QCOMPARE(QDateTime::fromString(stored, Qt::ISODateWithMs), s.lastSync());
  }

  // The expected count includes the run made by start(): 1 means stop() ran nothing more, 2 means
  // it made one last run.
  void stopEndsTheService_data() {
    QTest::addColumn<bool>("flush");
    QTest::addColumn<int>("runs");
    QTest::newRow("without last run") << false << 1;
    QTest::newRow("with last run") << true << 2;
  }
  void stopEndsTheService() {
    QFETCH(bool, flush);
    QFETCH(int, runs);
    int done = 0;
    s._runOverride = [&] {
      ++done;
      return Futures::done();
    };
    QVERIFY(finish(s.start()));
    // Leaves the pause after a change ticking, so that stop() has a waiting run to cancel as well
    // as the periodic timer.
    s.changed();
    QVERIFY(s.debounceTimer()->isActive());
    QSignalSpy spy(&s, &SyncService::stateChanged);
    QFuture<void> f = s.stop(flush);
    QVERIFY(finish(f));
    QVERIFY(!failed(f));
    QCOMPARE(done, runs);
    QVERIFY(!s.started());
    QVERIFY(!Repo::onlineNumbering.load());
    QCOMPARE(s.state(), SyncState::offline);
    QVERIFY(!s.periodicTimer()->isActive());
    QVERIFY(!s.debounceTimer()->isActive());
    QVERIFY(spy.count() >= 1);
  }

  // Call 1 is the run of start() and succeeds; call 2 is the last run of stop(true) and fails. The
  // caller of stop() sees no failure and the state is offline, but the error text of that last run
  // remains readable.
  void stopIgnoresAFailedLastRun() {
    int calls = 0;
    s._runOverride = [&] {
      return ++calls == 1 ? Futures::done()
                          : Futures::failed<void>(ApiException(QStringLiteral("No internet."), QStringLiteral("network"), 0));
    };
    QVERIFY(finish(s.start()));
    QFuture<void> f = s.stop(true);
    QVERIFY(finish(f));
    QVERIFY(!failed(f));
    QCOMPARE(calls, 2);
    QCOMPARE(s.state(), SyncState::offline);
    QCOMPARE(s.errorText(), QStringLiteral("No internet."));
  }

  void changedSchedulesOneRunAfterTheLastChange() {
    const ShortDelays fast(25);  // the pause after a change: 750 ms instead of 3 s
    int runs = 0;
    s._runOverride = [&] {
      ++runs;
      return Futures::done();
    };
    s.changed();
    QVERIFY(!s.debounceTimer()->isActive());  // stopped: nothing scheduled

    QVERIFY(finish(s.start()));
    QCOMPARE(runs, 1);
    s.changed();
    QVERIFY(s.debounceTimer()->isActive());
    QCOMPARE(s.debounceTimer()->interval(), Delays::scaled(3000));
    QTest::qWait(Delays::scaled(1000));  // the time between the two changes, not a wait for an outcome
    s.changed();
    // With delays at 25 percent the pause is 750 ms and the wait above 250 ms. Had the second
    // change not restarted the timer, about 500 ms would be left, below the 625 ms asked for here.
    const int left = s.debounceTimer()->remainingTime();
    QVERIFY2(left > Delays::scaled(2500), qPrintable(QString::number(left)));  // restarted by the second change
    QCOMPARE(runs, 1);
    QTRY_COMPARE_WITH_TIMEOUT(runs, 2, 6000);
    QVERIFY(!s.debounceTimer()->isActive());
  }

  void callsDuringARunCollapseIntoOneMore() {
    Gate gate;
    s._runOverride = [&] { return gate.next(); };
    QFuture<void> first = s.start();
    QCOMPARE(gate.runs, 1);
    QCOMPARE(s.state(), SyncState::syncing);
    // A call during a run gets a finished future at once, while the first future stays open. A
    // finished future from sync() therefore does not prove that the data has been synced.
    for (int i = 0; i < 3; ++i) QVERIFY(s.sync().isFinished());
    QVERIFY(!first.isFinished());
    gate.open();
    QVERIFY(finish(first));
    // The test starts nothing here: the second run comes from the three calls remembered during
    // the first.
    QTRY_COMPARE(gate.runs, 2);
    // A run's end is told once its pending count is in, and a rerun would start right then.
    QSignalSpy told(&s, &SyncService::stateChanged);
    gate.open();
    QTRY_VERIFY(!s.running());
    QTRY_VERIFY(!told.isEmpty());
    QCOMPARE(gate.runs, 2);
    QCOMPARE(s.state(), SyncState::idle);
  }

  // Run 1 belongs to start(), run 2 fails with a rerun waiting, run 3 is asked for by hand, and
  // run 4 is the rerun kept since run 2. The failure cancels the immediate rerun but not the
  // request for it.
  void aFailedRunReportedToTheCallerStartsNoRerun() {
    Gate gate;
    s._runOverride = [&] { return gate.next(); };
    QFuture<void> started = s.start();
    gate.open();
    QVERIFY(finish(started));

    QFuture<void> f = s.sync(true);
    s.sync();  // asks for a rerun
    gate.fail(ApiException(QStringLiteral("No internet connection."), QStringLiteral("network"), 0));
    QVERIFY(finish(f));
    const auto e = futureFailure(f);
    QVERIFY(e);
    QCOMPARE(e->code(), QStringLiteral("network"));
    QCOMPARE(s.state(), SyncState::error);
    QCOMPARE(s.errorText(), QStringLiteral("No internet connection."));
    // Lets queued work run, so that a rerun wrongly started by the failure would show in the
    // count.
    runQueued();
    QCOMPARE(gate.runs, 2);

    // The waiting rerun follows the next run that completes.
    QFuture<void> third = s.sync();
    gate.open();
    QVERIFY(finish(third));
    QTRY_COMPARE(gate.runs, 4);
    gate.open();
    QTRY_VERIFY(!s.running());
    QCOMPARE(s.state(), SyncState::idle);
    QVERIFY(s.errorText().isEmpty());
  }

  // The kind column chooses the exception: a negative number gives a DbError, any other an
  // ApiException with that number as its status. Only 401 leads to signedOut; the other rows end
  // in error.
  void failureBecomesTheState_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("text");
    QTest::newRow("network") << 0 << int(SyncState::error) << QStringLiteral("No internet connection.");
    QTest::newRow("refused sign-in") << 401 << int(SyncState::signedOut) << QStringLiteral("Session expired.");
    QTest::newRow("conflict") << 409 << int(SyncState::error) << QStringLiteral("Conflict.");
    QTest::newRow("database") << -1 << int(SyncState::error) << QStringLiteral("disk I/O error");
  }
  void failureBecomesTheState() {
    QFETCH(int, kind);
    QFETCH(int, state);
    QFETCH(QString, text);
    s._runOverride = [&]() -> QFuture<void> {
      if (kind < 0) return Futures::failed<void>(DbError(text));
      return Futures::failed<void>(ApiException(text, QStringLiteral("x"), kind));
    };
    QFuture<void> f = s.start();
    QVERIFY(finish(f));
    QVERIFY(!failed(f));  // a run's failure is its state, not the caller's
    QCOMPARE(int(s.state()), state);
    QCOMPARE(s.errorText(), text);
    QVERIFY(!s.lastSync().isValid());
  }

  // The run body is not reached at all: runs stays 0 and the message comes from the service
  // itself.
  void aRunWithoutTokenAsksToSignIn() {
    int runs = 0;
    s._runOverride = [&] {
      ++runs;
      return Futures::done();
    };
    RemoteApi::instance().setToken(QString());
    QVERIFY(finish(s.start()));
    QCOMPARE(runs, 0);
    QCOMPARE(s.state(), SyncState::signedOut);
    QCOMPARE(s.errorText(), QStringLiteral("Please sign in again."));
  }

  // After stop() a late success leaves the state offline, but a late 401 still turns it into
  // signedOut, so the need to sign in again is not lost.
  void aRunThatOutlivesStopEnds_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("state");
    QTest::newRow("success") << 200 << int(SyncState::offline);
    QTest::newRow("401") << 401 << int(SyncState::signedOut);
  }
  void aRunThatOutlivesStopEnds() {
    QFETCH(int, status);
    QFETCH(int, state);
    Gate gate;
    s._runOverride = [&] { return gate.next(); };
    QFuture<void> first = s.start();
    // The gate is still closed, so this finishes only because stop() does not wait for the run
    // under way.
    QVERIFY(finish(s.stop()));
    QCOMPARE(s.state(), SyncState::offline);
    s.sync();  // a rerun asked during the run does nothing once stopped
    if (status == 200) gate.open();
    else gate.fail(ApiException(QStringLiteral("Please sign in again."), QStringLiteral("unauthorized"), status));
    QVERIFY(finish(first));
    QTRY_VERIFY(!s.running());
    runQueued();
    QCOMPARE(gate.runs, 1);
    QCOMPARE(int(s.state()), state);
  }

  void pendingCountsDirtyRowsAndTombstones() {
    QVERIFY(finish(s.countPending()));
    // Differences are compared, not totals, because a fresh database may already hold rows that
    // count as pending.
    const qint64 base = s.pending();
    // Four rows go in. m2 is marked as sent and drops out, while c2 is deleted but still counts
    // through its tombstone, which leaves 4 - 1 = 3.
    onDb([](Db& db) {
      db.run(QStringLiteral("INSERT INTO categories (uid, name) VALUES ('c1', 'A'), ('c2', 'B')"));
      db.run(QStringLiteral("INSERT INTO medicines (uid, name) VALUES ('m1', 'X'), ('m2', 'Y')"));
      db.run(QStringLiteral("UPDATE medicines SET dirty = 0 WHERE uid = 'm2'"));
      db.run(QStringLiteral("DELETE FROM categories WHERE uid = 'c2'"));
      return 0;
    });
    QVERIFY(finish(s.countPending()));
    QCOMPARE(s.pending(), base + 3);  // c1, m1 and the tombstone of c2
  }

  // Guards the order of database work: a count that could overtake a write already handed to
  // AppDb::ask would miss the new row.
  void pendingSeesAWriteAskedJustBefore() {
    QVERIFY(finish(s.countPending()));
    const qint64 base = s.pending();
    // Asked and not waited for: the count asked next still finds it.
    AppDb::ask([] { AppDb::db().run(QStringLiteral("INSERT INTO customers (uid, name) VALUES ('k9', 'Sana')")); });
    QVERIFY(finish(s.countPending()));
    QCOMPARE(s.pending(), base + 1);
  }

  void changedCountsAndNotifies() {
    QVERIFY(finish(s.start()));
    // Written straight to the database, so the service learns of the row only through changed().
    onDb([](Db& db) { return db.run(QStringLiteral("INSERT INTO customers (uid, name) VALUES ('k1', 'Ali')")); });
    QSignalSpy spy(&s, &SyncService::stateChanged);
    const qint64 before = s.pending();
    s.changed();
    QTRY_VERIFY(spy.count() >= 1);
    QCOMPARE(s.pending(), before + 1);
  }

  void wipeLocalEmptiesTheShopsRecords() {
    // Puts a row into each sync table, such as uid 'w-customers' in customers, so that a table the
    // wipe forgets shows up by name in the loop below.
    onDb([](Db& db) {
      for (const SyncTable& t : syncTables())
        db.run(QStringLiteral("INSERT INTO %1 (uid) VALUES ('w-%1')").arg(t.name));
      db.run(QStringLiteral("DELETE FROM customers WHERE uid = 'w-customers'"));  // a tombstone
      db.run(QStringLiteral("INSERT INTO catalog_hidden (tbl, uid) VALUES ('medicines', 'cm1')"));
      db.run(QStringLiteral("INSERT INTO catalog_medicines (uid, name) VALUES ('cm2', 'Panadol')"));
      db.run(QStringLiteral("INSERT INTO settings (key, value) VALUES ('app_lang', 'ur')"));
      Books::ensureChart(db);
      db.run(QStringLiteral("INSERT INTO acc_vouchers (kind, no, date, debit_account_id, credit_account_id, amount) "
                            "VALUES ('expense', 1, '2024-01-01', 1, 2, 50)"));
      return 0;
    });
    // Makes sure there are tombstones beforehand; otherwise the later check for zero would prove
    // nothing.
    QVERIFY(count(QStringLiteral("SELECT COUNT(*) FROM sync_tombstones")) > 0);
    int hooks = 0;
    Repo::onChange = [&] { ++hooks; };
    // The whole wipe must count as one change however many tables it empties, hence the + 1 below.
    const qint64 changes = Repo::changeCount();
    QSignalSpy spy(&s, &SyncService::stateChanged);

    QFuture<void> f = s.wipeLocal();
    QVERIFY(finish(f));
    QVERIFY(!failed(f));
    for (const SyncTable& t : syncTables())
      QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(t.name)), 0);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM sync_tombstones")), 0);  // no deletions to push
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM catalog_hidden")), 0);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM acc_vouchers")), 0);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM acc_accounts")), 0);
    // The wipe takes the shop's records only: the shared catalogue and the device's language
    // setting stay.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM catalog_medicines")), 1);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM settings WHERE key = 'app_lang'")), 1);
    QCOMPARE(count(QStringLiteral("SELECT applying FROM sync_flag")), 0);
    QCOMPARE(s.pending(), 0);
    QCOMPARE(Repo::changeCount(), changes + 1);
    QTRY_COMPARE(hooks, 1);
    // The changes that were waiting are gone: whoever shows their number hears of it.
    QCOMPARE(spy.count(), 1);
  }

  // What a switch removes is all in the backup it relies on: every row the wipe takes from any
  // table of the database is in the file, in one of its sections.
  void aWipeRemovesNothingTheBackupLacks() {
    onDb([](Db& db) {
      for (const SyncTable& t : syncTables())
        db.run(QStringLiteral("INSERT INTO %1 (uid) VALUES ('w-%1')").arg(t.name));
      db.run(QStringLiteral("INSERT INTO customers (uid) VALUES ('w-gone')"));
      db.run(QStringLiteral("DELETE FROM customers WHERE uid = 'w-gone'"));
      db.run(QStringLiteral("INSERT INTO catalog_hidden (tbl, uid) VALUES ('medicines', 'cm1')"));
      Books::ensureChart(db);
      db.run(QStringLiteral("INSERT INTO acc_vouchers (kind, no, date, debit_account_id, credit_account_id, amount) "
                            "VALUES ('expense', 1, '2024-01-01', 1, 2, 50)"));
      Books::_sentTable(db);
      db.run(QStringLiteral("INSERT INTO acc_sent (voucher_id, online_id) VALUES (1, 7)"));
      return 0;
    });
    // Takes the table names from the database itself, so a table added later is checked without
    // touching this test. SQLite's own tables are left out.
    const auto counts = [] {
      return onDb([](Db& db) {
        QMap<QString, qint64> out;
        for (const QVariant& v : db.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND "
                                                         "name NOT LIKE 'sqlite_%'"))) {
          const QString name = v.toMap().value(QStringLiteral("name")).toString();
          out.insert(name, db.scalar(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(name)).toLongLong());
        }
        return out;
      });
    };
    const QMap<QString, qint64> before = counts();
    QTemporaryDir documents;
    // The backup has to be written before the wipe; afterwards the rows it is compared with would
    // be gone.
    const QString file = AppDb::call([&] { return Backup::_saveIn(documents.path()); });
    QFuture<void> f = s.wipeLocal();
    QVERIFY(finish(f));
    QVERIFY(!failed(f));
    const QMap<QString, qint64> after = counts();
    QFile read(file);
    QVERIFY(read.open(QIODevice::ReadOnly));
    const QJsonObject doc = QJsonDocument::fromJson(read.readAll()).object();
    int removed = 0;
    for (auto it = before.begin(); it != before.end(); ++it) {
      // A table that lost nothing need not be in the file, so it is skipped.
      if (after.value(it.key()) >= it.value()) continue;
      ++removed;
      // Stays -1 if no section has the table, which keeps a missing table apart from one saved
      // with no rows.
      qint64 inFile = -1;
      for (const char* section : {"tables", "books", "device"}) {
        const QJsonValue rows = doc.value(QLatin1String(section)).toObject().value(it.key());
        if (rows.isArray()) inFile = rows.toArray().size();
      }
      // The file must hold the full count from before the wipe, even if only some of the rows were
      // removed.
      QVERIFY2(inFile == it.value(), qPrintable(QStringLiteral("%1: %2 rows removed, %3 in the backup")
                                                    .arg(it.key()).arg(it.value() - after.value(it.key())).arg(inFile)));
    }
    // At least 19 tables must have lost rows. Without this the loop could pass by skipping them
    // all.
    QVERIFY(removed >= 14 + 5);
  }

  // The wipe has to be all or nothing: when one delete fails, the rows, the tombstones, the
  // applying flag, the pending count and the change count must be as they were.
  void aFailedWipeKeepsEverything() {
    onDb([](Db& db) {
      db.run(QStringLiteral("INSERT INTO sales (uid) VALUES ('s1')"));
      // The trigger fires per deleted row, so without a row in this table the wipe would not fail.
      db.run(QStringLiteral("INSERT INTO catalog_hidden (tbl, uid) VALUES ('medicines', 'cm1')"));
      db.exec(QStringLiteral("CREATE TRIGGER boom BEFORE DELETE ON catalog_hidden BEGIN SELECT RAISE(ABORT, 'boom'); END"));
      return 0;
    });
    QVERIFY(finish(s.countPending()));
    const qint64 pending = s.pending();
    const qint64 changes = Repo::changeCount();
    QFuture<void> f = s.wipeLocal();
    QVERIFY(finish(f));
    QVERIFY(failed(f));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM sales")), 1);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM catalog_hidden")), 1);
    // Deleting the sale would leave a tombstone; one that survived the failed wipe would later
    // push a deletion of a sale that still exists.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM sync_tombstones WHERE tbl = 'sales'")), 0);
    QCOMPARE(count(QStringLiteral("SELECT applying FROM sync_flag")), 0);
    QCOMPARE(s.pending(), pending);
    QCOMPARE(Repo::changeCount(), changes);
  }

  void resumedPullsTheCatalogueAtMostEveryHalfHour() {
    int pulls = 0;
    s._catalogOverride = [&] {
      ++pulls;
      return Futures::done();
    };
    const QDateTime t0 = QDateTime::currentDateTime();
    Clock::setNow(t0);
    s.resumed();
    QTRY_COMPARE(pulls, 1);
    QTRY_VERIFY(!s.catalogRunning());
    QCOMPARE(s.lastCatalogPull(), t0);

    // The limit is exclusive: exactly catalogRestMs after the last pull nothing happens, one
    // millisecond later the next pull starts.
    Clock::setNow(t0.addMSecs(SyncService::catalogRestMs));
    s.resumed();
    runQueued();
    QCOMPARE(pulls, 1);
    Clock::setNow(t0.addMSecs(SyncService::catalogRestMs + 1));
    s.resumed();
    QTRY_COMPARE(pulls, 2);

    // Started, it syncs instead.
    int runs = 0;
    s._runOverride = [&] {
      ++runs;
      return Futures::done();
    };
    QVERIFY(finish(s.start()));
    QCOMPARE(runs, 1);
    // A day later the catalogue would be long due, so the unchanged pull count shows that a
    // started service takes the sync path instead.
    Clock::setNow(t0.addDays(1));
    s.resumed();
    QTRY_COMPARE(runs, 2);
    QCOMPARE(pulls, 2);
  }

  void catalogueNeedsATokenAndRunsOnce() {
    int pulls = 0;
    std::shared_ptr<QPromise<void>> gate;
    s._catalogOverride = [&] {
      ++pulls;
      gate = std::make_shared<QPromise<void>>();
      gate->start();
      return gate->future();
    };
    RemoteApi::instance().setToken(QString());
    QVERIFY(s.syncCatalog().isFinished());
    QCOMPARE(pulls, 0);
    RemoteApi::instance().setToken(QStringLiteral("tok"));
    QFuture<void> a = s.syncCatalog();
    // The first pull is still open, so the second call returns a finished future and starts no
    // pull of its own.
    QFuture<void> b = s.syncCatalog();
    QVERIFY(b.isFinished());
    QCOMPARE(pulls, 1);
    gate->setException(ApiException(QStringLiteral("offline"), QStringLiteral("network"), 0));
    gate->finish();
    QVERIFY(finish(a));
    QVERIFY(!failed(a));  // never fails its caller
    // A failed pull leaves no time behind, so it does not count as the last pull.
    QVERIFY(!s.lastCatalogPull().isValid());
  }

  // The service starts only in the first row. A shop that does not start still pulls the catalogue
  // once if it has a token; without one it does neither.
  void initStartsOnlyAnOnlineShopWithNothingToUpload_data() {
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("uploadPending");
    QTest::addColumn<bool>("started");
    QTest::addColumn<int>("pulls");
    QTest::newRow("online") << "tok" << "online" << "" << true << 0;
    QTest::newRow("offline shop") << "tok" << "offline" << "" << false << 1;
    QTest::newRow("upload waiting") << "tok" << "online" << "1" << false << 1;
    QTest::newRow("signed out") << "" << "online" << "" << false << 0;
  }
  void initStartsOnlyAnOnlineShopWithNothingToUpload() {
    QFETCH(QString, token);
    QFETCH(QString, mode);
    QFETCH(QString, uploadPending);
    QFETCH(bool, started);
    QFETCH(int, pulls);
    // Clears the token set by init(), so that the only one restore() can find is the one in the
    // store below.
    RemoteApi::instance().setToken(QString());
    const QString profile = QStringLiteral("{\"user\":{\"name\":\"Sara\",\"role\":\"owner\"},\"mode\":\"%1\"}").arg(mode);
    onDb([profile, uploadPending](Db&) {
      Repo::saveSettings({{QStringLiteral("account_json"), profile},
                          {QStringLiteral("upload_pending"), uploadPending},
                          {QStringLiteral("sync_last"), QStringLiteral("2024-05-01T10:11:12.345")}});
      return 0;
    });
    auto store = std::make_unique<MemoryTokenStore>();
    store->value = token;
    Session::instance().setTokenStore(std::move(store));
    int runs = 0, catalogue = 0;
    s._runOverride = [&] {
      ++runs;
      return Futures::done();
    };
    s._catalogOverride = [&] {
      ++catalogue;
      return Futures::done();
    };
    // The test does not call start() itself: restoring the session is what decides whether the
    // service begins.
    QVERIFY(finish(Session::instance().restore()));
    QVERIFY(Session::instance().startupError().isEmpty());
    QCOMPARE(s.started(), started);
    QCOMPARE(runs, started ? 1 : 0);
    QTRY_COMPARE(catalogue, pulls);
    if (!started) {
      QCOMPARE(s.state(), SyncState::offline);
      // Without a run the stored time is taken over as it is, milliseconds included. A started
      // shop is left out because its run sets a new time.
      QCOMPARE(s.lastSync(), QDateTime(QDate(2024, 5, 1), QTime(10, 11, 12, 345)));
    }
    RemoteApi::instance().setToken(QString());  // no profile refresh left behind
  }
};

// Supplies a main() with an event loop but no GUI, which the timers and futures here need. The moc
// include after it is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TstSyncService)
#include "tst_sync_service.moc"
