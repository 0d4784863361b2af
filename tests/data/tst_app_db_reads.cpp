#include <QObject>
#include <QSemaphore>
#include <QTest>
#include <atomic>
#include <memory>

#include "core/read_scope.h"
#include "data/app_db.h"
#include "data/books.h"
#include "support/future_wait.h"
#include "support/temp_db.h"

namespace {
qint64 countRows() { return AppDb::db().scalar(QStringLiteral("SELECT COUNT(*) FROM t")).toLongLong(); }

void insertRow() { AppDb::db().run(QStringLiteral("INSERT INTO t (n) VALUES (1)")); }

// A read that would take SQLite minutes to finish.
qint64 endlessCount(std::atomic<bool>* started) {
  started->store(true);
  return AppDb::db()
      .scalar(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 4000000000) "
                             "SELECT COUNT(*) FROM c"))
      .toLongLong();
}

qint64 journalTotal() {
  return asMap(Books::journal({}, {}, {}, {}, {}, Books::Paging{50, 0, true})).value(QStringLiteral("total")).toLongLong();
}
}  // namespace

// The reads beside the worker: each sees every write asked before it and reads one snapshot, a
// write never waits behind one, and one that nobody waits for any more gives way.
class TstAppDbReads : public QObject {
  Q_OBJECT
  std::unique_ptr<TempDb> _temp;

private slots:
  void init() {
    _temp = std::make_unique<TempDb>();
    onDb([](Db& db) { db.exec(QStringLiteral("CREATE TABLE t (n INTEGER)")); });
  }
  void cleanup() { _temp.reset(); }

  void aReadSeesEveryWriteAskedBeforeIt() {
    QSemaphore hold;
    // The write is held until the read has been asked: a read that went ahead of it counts none.
    const QFuture<void> write = AppDb::run([&hold] {
      hold.acquire();
      insertRow();
    });
    const QFuture<qint64> read = AppDb::read([] { return countRows(); });
    hold.release();
    QVERIFY(finish(read));
    QCOMPARE(read.result(), qint64(1));
    QVERIFY(finish(write));
  }

  void aWriteGoesOnWhileAReadHoldsItsSnapshot() {
    QSemaphore started, letGo;
    const QFuture<QList<qint64>> read = AppDb::read([&] {
      const qint64 before = countRows();
      started.release();
      letGo.acquire();
      return QList<qint64>{before, countRows()};
    });
    QVERIFY(started.tryAcquire(1, 10000));
    const QFuture<void> write = AppDb::run([] { insertRow(); });
    // Queued behind the read, the write would wait for as long as the read is held.
    QTRY_VERIFY_WITH_TIMEOUT(write.isFinished(), 10000);
    QCOMPARE(AppDb::call([] { return countRows(); }), qint64(1));
    letGo.release();
    QVERIFY(finish(read));
    QCOMPARE(read.result(), (QList<qint64>{0, 0}));
    const QFuture<qint64> after = AppDb::read([] { return countRows(); });
    QVERIFY(finish(after));
    QCOMPARE(after.result(), qint64(1));
  }

  // A page's short read asked after its long one is answered while the long one still reads.
  void aShortReadRunsBesideALongOne() {
    QSemaphore started, letGo;
    const QFuture<qint64> longRead = AppDb::read([&] {
      started.release();
      letGo.tryAcquire(1, 20000);
      return countRows();
    });
    QVERIFY(started.tryAcquire(1, 10000));
    const QFuture<qint64> shortRead = AppDb::read([] { return countRows(); });
    const bool answered = finish(shortRead, 5000);
    letGo.release();
    QVERIFY(finish(longRead));
    QVERIFY(answered);
    QCOMPARE(shortRead.result(), qint64(0));
  }

  void aRunningReadNobodyWaitsForGivesWay_data() {
    QTest::addColumn<QString>("how");
    // Later: the read is asked in a later step of the page's load, once a first read answered.
    QTest::addColumn<bool>("later");
    QTest::newRow("the page is left") << QStringLiteral("left") << false;
    QTest::newRow("the page asks again") << QStringLiteral("again") << false;
    QTest::newRow("its future is cancelled") << QStringLiteral("cancel") << false;
    QTest::newRow("the page is left, a later step") << QStringLiteral("left") << true;
    QTest::newRow("the page asks again, a later step") << QStringLiteral("again") << true;
  }
  void aRunningReadNobodyWaitsForGivesWay() {
    QFETCH(QString, how);
    QFETCH(bool, later);
    auto page = std::make_unique<QObject>();
    std::atomic<bool> started{false};
    QFuture<qint64> endless;
    ReadScope::Flag load;
    {
      ReadScope scope(page.get());
      load = ReadScope::current();
      if (!later) endless = AppDb::read([&started] { return endlessCount(&started); });
    }
    if (later) {
      ReadScope again(load);
      endless = AppDb::read([&started] { return endlessCount(&started); });
    }
    QTRY_VERIFY_WITH_TIMEOUT(started.load(), 10000);
    QFuture<qint64> next;
    if (how == QLatin1String("left")) {
      page.reset();
      next = AppDb::read([] { return countRows(); });
    } else if (how == QLatin1String("again")) {
      ReadScope scope(page.get());
      next = AppDb::read([] { return countRows(); });
    } else {
      endless.cancel();
      next = AppDb::read([] { return countRows(); });
    }
    // SQLite stops the abandoned read at its next step; the next read is answered after it.
    QVERIFY(finish(next, 10000));
    QCOMPARE(next.result(), qint64(0));
    QVERIFY(finish(endless, 10000));
    QVERIFY(endless.isCanceled());
    // The reader's connection goes on reading.
    const QFuture<qint64> after = AppDb::read([] { return countRows(); });
    QVERIFY(finish(after));
    QCOMPARE(after.result(), qint64(0));
  }

  // A shared read is stopped when nobody waits for it; a page that joins it just after must be
  // told it was given up (and so asks again), never shown the read's "interrupted" as an error.
  void aReadStoppedAsNobodyWaitedEndsGivenUpWhenSomeoneWaitsAgain() {
    std::atomic<bool> started{false};
    std::atomic<bool> told{false};
    QFuture<qint64> read = AppDb::readUnless([&started] { return endlessCount(&started); },
                                             [&] { return started.load() && !told.exchange(true); });
    QVERIFY(finish(read, 10000));
    QVERIFY(told.load());
    QVERIFY(read.isCanceled());
    // A failed future reads as cancelled too: it must hold no failure.
    bool failed = false;
    try {
      read.waitForFinished();
    } catch (...) {
      failed = true;
    }
    QVERIFY(!failed);
  }

  void aQueuedReadOfALeftPageNeverRuns_data() {
    QTest::addColumn<bool>("onWorker");
    QTest::newRow("beside the worker") << false;
    QTest::newRow("on the worker") << true;
  }
  void aQueuedReadOfALeftPageNeverRuns() {
    QFETCH(bool, onWorker);
    QSemaphore busy, letGo;
    const auto hold = [&] {
      busy.release();
      letGo.acquire();
    };
    // Beside the worker, a read stays queued only while every reader is busy.
    const int holders = onWorker ? 1 : AppDb::readers;
    QList<QFuture<void>> held;
    for (int i = 0; i < holders; ++i) held << (onWorker ? AppDb::run(hold) : AppDb::read(hold));
    QVERIFY(busy.tryAcquire(holders, 10000));
    auto page = std::make_unique<QObject>();
    std::atomic<bool> ran{false};
    const auto count = [&ran] {
      ran.store(true);
      return countRows();
    };
    QFuture<qint64> queued;
    QFuture<void> write;
    {
      ReadScope scope(page.get());
      queued = onWorker ? AppDb::ask(count, ReadScope::current()) : AppDb::read(count);
      // A write asked by the page still runs.
      write = AppDb::ask([] { insertRow(); });
    }
    page.reset();
    letGo.release(holders);
    for (const QFuture<void>& f : held) QVERIFY(finish(f));
    QVERIFY(finish(queued));
    QVERIFY(queued.isCanceled());
    QVERIFY(!ran.load());
    QVERIFY(finish(write));
    QCOMPARE(AppDb::call([] { return countRows(); }), qint64(1));
  }

  // A fresh file has no chart yet: the first read of the books makes it on the worker, and a
  // later read sees a voucher written in between.
  void theBooksReadBesideTheWorker() {
    const QFuture<qint64> first = AppDb::read([] { return journalTotal(); });
    QVERIFY(finish(first));
    QCOMPARE(first.result(), qint64(0));
    QCOMPARE(AppDb::call([] { return AppDb::db().scalar(QStringLiteral("SELECT COUNT(*) FROM acc_accounts")); }).toInt(),
             20);
    AppDb::call([] {
      Db& db = AppDb::db();
      db.run(QStringLiteral(
          "INSERT INTO acc_vouchers (kind, no, date, debit_account_id, credit_account_id, amount, note, party, staff, "
          "created_at, updated_at, deleted, uploaded) SELECT 'expense', 1, '2026-01-05', d.id, c.id, 250, '', '', "
          "'Ali', '2026-01-05 10:00:00', '2026-01-05 10:00:00', 0, 0 FROM acc_accounts d, acc_accounts c WHERE "
          "d.code = '4003' AND c.code = '1001'"));
      Books::_changed();
    });
    const QFuture<qint64> second = AppDb::read([] { return journalTotal(); });
    QVERIFY(finish(second));
    QCOMPARE(second.result(), qint64(2));
  }
};

QTEST_GUILESS_MAIN(TstAppDbReads)
#include "tst_app_db_reads.moc"
