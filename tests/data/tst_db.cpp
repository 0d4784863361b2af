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

  // The row reader gives each stored value by its type, as the row maps of query give it.
  void readerGivesEachColumnByType_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("real");
    QTest::newRow("integer") << "42" << int(DbRows::Integer) << "42" << 42.0;
    QTest::newRow("real") << "2.5" << int(DbRows::Real) << "2.5" << 2.5;
    QTest::newRow("text") << "'Panadol 500'" << int(DbRows::Text) << "Panadol 500" << 0.0;
    QTest::newRow("numeric text") << "'12.75'" << int(DbRows::Text) << "12.75" << 12.75;
    QTest::newRow("non-ascii text") << QStringLiteral("'Dawā é'") << int(DbRows::Text) << QStringLiteral("Dawā é") << 0.0;
    QTest::newRow("null") << "NULL" << int(DbRows::Null) << "" << 0.0;
  }
  void readerGivesEachColumnByType() {
    QFETCH(QString, stored);
    QFETCH(int, type);
    QFETCH(QString, text);
    QFETCH(double, real);
    const QString sql = QStringLiteral("SELECT %1 AS v, 7 AS n").arg(stored);
    DbRows rows = db.rows(sql);
    QCOMPARE(rows.columns(), 2);
    QCOMPARE(rows.name(0), QStringLiteral("v"));
    QVERIFY(rows.next());
    QCOMPARE(int(rows.type(0)), type);
    QCOMPARE(rows.isNull(0), type == DbRows::Null);
    QCOMPARE(rows.text(0), text);
    QCOMPARE(rows.real(0), real);
    QCOMPARE(rows.integer(1), 7);
    QCOMPARE(rows.value(0), db.one(sql).value(QStringLiteral("v")));
    QCOMPARE(QString::fromUtf8(rows.bytes(0)), text);
    QVERIFY(!rows.next());
  }

  // A reader's statement stays its own while other reads run: the same statement read before
  // its first row or again inside it, hundreds of other statements filling the cache, and a
  // refused read.
  void readerKeepsItsRowsWhileOthersRead() {
    for (int x = 1; x <= 5; ++x) insert(x);
    const QString sql = QStringLiteral("SELECT x FROM t WHERE x >= ? ORDER BY x");
    QList<qint64> outer, inner, late;
    {
      DbRows before = db.rows(sql, {3});
      QCOMPARE(db.query(sql, {1}).size(), 5);
      while (before.next()) late << before.integer(0);
    }
    QCOMPARE(late, (QList<qint64>{3, 4, 5}));
    {
      DbRows rows = db.rows(sql, {1});
      while (rows.next()) {
        outer << rows.integer(0);
        if (outer.size() == 2) {
          DbRows again = db.rows(sql, {4});
          while (again.next()) inner << again.integer(0);
          for (int k = 0; k < 450; ++k) db.scalar(QStringLiteral("SELECT %1").arg(k));
          QVERIFY_THROWS_EXCEPTION(DbError, db.rows(sql, {1, 2}));
        }
      }
    }
    QCOMPARE(outer, (QList<qint64>{1, 2, 3, 4, 5}));
    QCOMPARE(inner, (QList<qint64>{4, 5}));
    // Every statement was let go: a write may commit and the cache is usable.
    QCOMPARE(db.query(sql, {5}).size(), 1);
    insert(6);
    QCOMPARE(rows(), 6);
  }
};

QTEST_GUILESS_MAIN(TstDb)
#include "tst_db.moc"
