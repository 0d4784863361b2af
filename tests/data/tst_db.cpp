#include <QTemporaryDir>
#include <QtTest>
#include <sqlite3.h>

#include <stdexcept>

#include "data/db.h"

// The transaction guard over plain connections to one file (no database worker needed).
class TstDb : public QObject {
  Q_OBJECT
  QTemporaryDir dir;
  Db db;

  QString file() const { return dir.filePath(QStringLiteral("guard.db")); }
  qint64 rows() { return db.scalar(QStringLiteral("SELECT COUNT(*) FROM t")).toLongLong(); }
  void insert(int x) { db.run(QStringLiteral("INSERT INTO t VALUES (?)"), {x}); }

private slots:
  void init() {
    QFile::remove(file());
    db.open(file());
    db.exec(QStringLiteral("CREATE TABLE t (x INTEGER)"));
  }
  void cleanup() { db.close(); }

  // Every mode keeps its writes once committed; an immediate or exclusive transaction holds the
  // write lock from its start, a deferred one only from its first write.
  void commitKeepsTheWrites_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("locksAtOnce");
    QTest::newRow("deferred") << int(Transaction::Deferred) << false;
    QTest::newRow("immediate") << int(Transaction::Immediate) << true;
    QTest::newRow("exclusive") << int(Transaction::Exclusive) << true;
  }
  void commitKeepsTheWrites() {
    QFETCH(int, mode);
    QFETCH(bool, locksAtOnce);
    Db other;
    other.open(file());
    sqlite3_busy_timeout(other.handle(), 0);
    {
      Transaction tx(db, Transaction::Mode(mode));
      QVERIFY(tx.owns());
      QVERIFY(db.inTransaction());
      bool otherWrote = true;
      try {
        other.run(QStringLiteral("INSERT INTO t VALUES (0)"));
      } catch (const DbError& e) {
        otherWrote = false;
        QCOMPARE(e.code() & 0xff, SQLITE_BUSY);
      }
      QCOMPARE(otherWrote, !locksAtOnce);
      insert(1);
      tx.commit();
      QVERIFY(!tx.owns());
      QVERIFY(!db.inTransaction());
    }
    QCOMPARE(other.scalar(QStringLiteral("SELECT COUNT(*) FROM t WHERE x = 1")).toLongLong(), 1);
  }

  // Whether the scope is left by an exception or simply without commit(), the writes are undone.
  void leavingWithoutCommitRollsBack_data() {
    QTest::addColumn<bool>("throws");
    QTest::newRow("exception") << true;
    QTest::newRow("plain exit") << false;
  }
  void leavingWithoutCommitRollsBack() {
    QFETCH(bool, throws);
    insert(1);
    try {
      Transaction tx(db);
      insert(2);
      if (throws) throw std::runtime_error("stopped half-way");
    } catch (const std::runtime_error&) {
    }
    QVERIFY(!db.inTransaction());
    QCOMPARE(rows(), 1);
  }

  // A commit that fails (another connection still reads) leaves the transaction open, and the
  // guard then rolls it back instead of leaving the connection stuck inside it.
  void failedCommitRollsBack() {
    sqlite3_busy_timeout(db.handle(), 0);
    Db reader;
    reader.open(file());
    Transaction reading(reader, Transaction::Deferred);
    reader.scalar(QStringLiteral("SELECT COUNT(*) FROM t"));
    {
      Transaction tx(db);
      insert(1);
      QVERIFY_THROWS_EXCEPTION(DbError, tx.commit());
      QVERIFY(tx.owns());
    }
    QVERIFY(!db.inTransaction());
    reading.commit();
    QCOMPARE(rows(), 0);
  }

  // SQLite cannot nest transactions: a second guard is refused with a message that says so and
  // leaves the open one as it was; ending a transaction twice is refused too.
  void nestingIsRefused() {
    Transaction outer(db);
    insert(1);
    try {
      Transaction inner(db);
      QFAIL("a second transaction began inside the first");
    } catch (const DbError& e) {
      QVERIFY2(e.message().contains(QStringLiteral("already open")), qPrintable(e.message()));
    }
    QVERIFY(outer.owns());
    outer.commit();
    QCOMPARE(rows(), 1);
    QVERIFY_THROWS_EXCEPTION(DbError, outer.commit());
  }

  // A guard made to join takes part in the open transaction and leaves its end to the owner;
  // with none open it begins and commits one of its own.
  void joiningGuardLeavesTheEndToTheOwner() {
    {
      Transaction outer(db);
      {
        Transaction joined(db, Transaction::Immediate, Transaction::JoinOpen);
        QVERIFY(!joined.owns());
        insert(1);
        joined.commit();
      }
      QVERIFY(db.inTransaction());
    }
    QCOMPARE(rows(), 0);

    {
      Transaction alone(db, Transaction::Immediate, Transaction::JoinOpen);
      QVERIFY(alone.owns());
      insert(2);
      alone.commit();
    }
    QVERIFY(!db.inTransaction());
    QCOMPARE(rows(), 1);
  }
};

QTEST_GUILESS_MAIN(TstDb)
#include "tst_db.moc"
