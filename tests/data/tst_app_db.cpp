#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include "core/api_exception.h"
#include "core/clock.h"
#include "data/app_db.h"
#include "data/book_postings.h"
#include "data/derived.h"
#include "data/repo/medicines.h"
#include "data/repo/parties.h"
#include "data/repo/sales.h"
#include "support/disk_faults.h"
#include "support/seed.h"
#include "support/future_wait.h"
#include "support/locked_path.h"
#include "support/temp_db.h"
#include "data/sync_tables.h"

namespace {
qint64 count(Db& db, const QString& sql, const QVariantList& args = {}) { return db.scalar(sql, args).toLongLong(); }

QStringList columnsOf(Db& db, const QString& table) {
  QStringList out;
  for (const QVariant& r : db.query(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table}))
    out << r.toMap().value(QStringLiteral("name")).toString();
  return out;
}

QString triggerSql(Db& db, const QString& name) {
  return db.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'trigger' AND name = ?"), {name}).toString();
}

// Writes a file with the schema an older program left: the synced tables without the columns
// added later, the old triggers, and the user version given.
void writeOldFile(const QString& path, int version) {
  Db db;
  db.open(path);
  QStringList addedLater{"pack_unit", "pack_size", "strip_unit", "strip_size", "buy_unit", "sell_unit",
                         "strip_barcode", "pack_barcode"};
  db.exec(QStringLiteral("CREATE TABLE settings (key TEXT PRIMARY KEY, value TEXT)"));
  db.exec(QStringLiteral("CREATE TABLE sync_flag (applying INTEGER NOT NULL DEFAULT 0)"));
  db.exec(QStringLiteral("INSERT INTO sync_flag VALUES (1)"));
  db.exec(QStringLiteral("CREATE TABLE sync_tombstones (tbl TEXT NOT NULL, uid TEXT NOT NULL, deleted_at INTEGER NOT NULL, PRIMARY KEY (tbl, uid))"));
  if (version >= 2) {
    QStringList b;
    AppDb::_catalogTables(b);
    for (const QString& s : b) db.exec(s);
  }
  if (version >= 3) {
    QStringList b;
    AppDb::_bookTables(b);
    for (const QString& s : b) db.exec(s);
  }
  if (version >= 3 && version <= 5) {
    // Early book tables had no party column.
    db.exec(QStringLiteral("CREATE TABLE v (id INTEGER)"));
    db.exec(QStringLiteral("DROP TABLE acc_vouchers"));
    db.exec(QStringLiteral("CREATE TABLE acc_vouchers (id INTEGER PRIMARY KEY AUTOINCREMENT, kind TEXT NOT NULL, no INTEGER NOT NULL, "
                           "date TEXT NOT NULL, debit_account_id INTEGER NOT NULL, credit_account_id INTEGER NOT NULL, "
                           "amount REAL NOT NULL, note TEXT NOT NULL DEFAULT '', staff TEXT, created_at TEXT, updated_at TEXT, "
                           "deleted INTEGER NOT NULL DEFAULT 0, uploaded INTEGER NOT NULL DEFAULT 0)"));
    db.exec(QStringLiteral("DROP TABLE v"));
  }
  for (const SyncTable& t : syncTables()) {
    SyncTable old = t;
    if (version < 4) {
      if (t.name == QLatin1String("medicines")) {
        for (const QString& c : addedLater) old.columns.removeAll(c);
      }
      if (t.name.endsWith(QLatin1String("_items"))) old.columns.removeAll(QStringLiteral("pack_size"));
    }
    if (version < 5 && (t.name == QLatin1String("payments") || t.name == QLatin1String("supplier_payments")))
      old.columns.removeAll(QStringLiteral("account_code"));
    if (version < 7 && t.name == QLatin1String("stock_moves")) old.columns.removeAll(QStringLiteral("worth"));
    QStringList cols{QStringLiteral("uid TEXT PRIMARY KEY")};
    if (old.hasPrefix()) cols << QStringLiteral("no INTEGER");
    for (const QString& c : old.columns) cols << old.declaration(c);
    cols << QStringLiteral("updated_at INTEGER NOT NULL DEFAULT 0") << QStringLiteral("dirty INTEGER NOT NULL DEFAULT 1");
    db.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(old.name, cols.join(QStringLiteral(", "))));
    for (const QString& s : AppDb::_triggers(old)) db.exec(s);
  }
  db.exec(QStringLiteral("INSERT INTO medicines (uid, name, price) VALUES ('m1', 'Panadol', 2)"));
  db.exec(QStringLiteral("PRAGMA user_version = %1").arg(version));
  db.close();
}
}  // namespace

namespace {
using LockedPath::lock;
using LockedPath::unlock;

QByteArray bytesOf(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString dbFailure(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const DbError& e) {
    return e.message();
  }
  return QStringLiteral("(no failure)");
}
// The whole-file check, waited for.
AppDb::FileCheck checkNow() {
  QFuture<AppDb::FileCheck> check = AppDb::checkFile();
  check.waitForFinished();
  return check.result();
}
}  // namespace

class TstAppDb : public QObject {
  Q_OBJECT
private slots:
  void cleanup() { Clock::setNow(QDateTime()); }

  void newFileSchema() {
    TempDb tmp;
    onDb([](Db& db) {
      QCOMPARE(count(db, "PRAGMA user_version"), AppDb::schemaVersion);
      for (const SyncTable& t : syncTables()) QCOMPARE(columnsOf(db, t.name), t.allColumns());
      for (const char* fixed : {"settings", "sync_flag", "sync_tombstones", "catalog_categories", "catalog_medicines",
                                "catalog_hidden", "acc_accounts", "acc_vouchers"})
        QVERIFY2(!columnsOf(db, fixed).isEmpty(), fixed);
      // Three per synced table, three that keep the stock table, three per record kind whose
      // books sums the file keeps (sales, payments, purchases, supplier payments) and six that
      // move a sale's kept cost of medicines sold with its lines.
      QCOMPARE(count(db, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger'"), 63);
      QVERIFY(BookPostings::keptSound(db));
      QCOMPARE(count(db, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name LIKE 'ix\\_%' ESCAPE '\\'"),
               qint64(21 + Derived::extraIndexes().size()));
      QVERIFY(Derived::stockSound(db));
      QCOMPARE(count(db, "SELECT COUNT(*) FROM sync_flag"), 1);
      QCOMPARE(count(db, "SELECT applying FROM sync_flag"), 0);
      QCOMPARE(count(db, "SELECT COUNT(*) FROM sync_tombstones"), 0);
      const QVariantList cats = db.query(QStringLiteral("SELECT uid, name, updated_at, dirty, active FROM categories ORDER BY rowid"));
      QCOMPARE(cats.size(), 8);
      QCOMPARE(cats.first().toMap().value("uid").toString(), QStringLiteral("seedcat0000000000000000000000001").left(29) + "01");
      QCOMPARE(cats.first().toMap().value("uid").toString().size(), 31);
      QCOMPARE(cats.at(5).toMap().value("name").toString(), QStringLiteral("Ointments & creams"));
      for (const QVariant& c : cats) {
        QCOMPARE(c.toMap().value("updated_at").toLongLong(), 1);
        QCOMPARE(c.toMap().value("dirty").toLongLong(), 0);
        QCOMPARE(c.toMap().value("active").toLongLong(), 1);
      }
      QCOMPARE(db.scalar("PRAGMA journal_mode").toString(), QStringLiteral("wal"));
    });
  }

  void wireColumns() {
    QCOMPARE(syncTable("sales")->wireCols().first(), QStringLiteral("no"));
    QCOMPARE(syncTable("sale_items")->wireCols(), syncTable("sale_items")->columns);
    QCOMPARE(syncTables().size(), 14);
    QCOMPARE(syncTables().last().name, QStringLiteral("stock_moves"));
  }

  void triggersMarkChanges() {
    TempDb tmp;
    onDb([](Db& db) {
      const qint64 before = QDateTime::currentMSecsSinceEpoch();
      db.run("INSERT INTO customers (uid, name) VALUES ('c1', 'Ali')");
      Row r = db.one("SELECT updated_at, dirty, active FROM customers WHERE uid = 'c1'");
      QVERIFY(r.value("updated_at").toLongLong() >= before - 1000);
      QCOMPARE(r.value("dirty").toLongLong(), 1);
      QCOMPARE(r.value("active").toLongLong(), 1);  // integer columns default to 1

      db.run("UPDATE customers SET updated_at = 5, dirty = 0 WHERE uid = 'c1'");
      r = db.one("SELECT updated_at, dirty FROM customers WHERE uid = 'c1'");
      QCOMPARE(r.value("updated_at").toLongLong(), 5);
      QCOMPARE(r.value("dirty").toLongLong(), 0);

      db.run("UPDATE customers SET name = 'Ali' WHERE uid = 'c1'");  // same value still counts
      r = db.one("SELECT updated_at, dirty FROM customers WHERE uid = 'c1'");
      QVERIFY(r.value("updated_at").toLongLong() > 5);
      QCOMPARE(r.value("dirty").toLongLong(), 1);

      // Editing a seed category sends it online.
      db.run("UPDATE categories SET name = 'Tabs' WHERE uid LIKE 'seedcat%01'");
      QCOMPARE(count(db, "SELECT dirty FROM categories WHERE uid LIKE 'seedcat%01'"), 1);
      QVERIFY(count(db, "SELECT updated_at FROM categories WHERE uid LIKE 'seedcat%01'") > 1);

      db.run("UPDATE sales SET no = 3 WHERE uid = 'none'");
      db.run("INSERT INTO sales (uid, no) VALUES ('s1', 1)");
      db.run("UPDATE sales SET updated_at = 0, dirty = 0");
      db.run("UPDATE sales SET no = 2 WHERE uid = 's1'");
      QCOMPARE(count(db, "SELECT dirty FROM sales WHERE uid = 's1'"), 1);
    });
  }

  void tombstones() {
    TempDb tmp;
    onDb([](Db& db) {
      db.run("INSERT INTO customers (uid, name) VALUES ('c1', 'Ali')");
      db.run("DELETE FROM customers WHERE uid = 'c1'");
      QCOMPARE(count(db, "SELECT COUNT(*) FROM sync_tombstones WHERE tbl = 'customers' AND uid = 'c1'"), 1);
      db.run("UPDATE sync_tombstones SET deleted_at = 7");
      db.run("INSERT INTO customers (uid, name) VALUES ('c1', 'Ali again')");
      db.run("DELETE FROM customers WHERE uid = 'c1'");
      QCOMPARE(count(db, "SELECT COUNT(*) FROM sync_tombstones"), 1);
      QVERIFY(count(db, "SELECT deleted_at FROM sync_tombstones") > 7);
    });
  }

  void applyingSilencesTriggers() {
    TempDb tmp;
    onDb([](Db& db) {
      db.run("UPDATE sync_flag SET applying = 1");
      db.run("INSERT INTO customers (uid, name, updated_at, dirty) VALUES ('c1', 'Ali', 77, 0)");
      db.run("INSERT INTO customers (uid, name) VALUES ('c2', 'Bilal')");
      Row r = db.one("SELECT updated_at, dirty FROM customers WHERE uid = 'c1'");
      QCOMPARE(r.value("updated_at").toLongLong(), 77);
      QCOMPARE(r.value("dirty").toLongLong(), 0);
      r = db.one("SELECT updated_at, dirty FROM customers WHERE uid = 'c2'");
      QCOMPARE(r.value("updated_at").toLongLong(), 0);
      QCOMPARE(r.value("dirty").toLongLong(), 1);
      db.run("UPDATE customers SET name = 'A' WHERE uid = 'c1'");
      QCOMPARE(count(db, "SELECT updated_at FROM customers WHERE uid = 'c1'"), 77);
      db.run("DELETE FROM customers");
      QCOMPARE(count(db, "SELECT COUNT(*) FROM sync_tombstones"), 0);
    });
  }

  void reopenResetsApplying() {
    TempDb tmp;
    onDb([](Db& db) { db.run("UPDATE sync_flag SET applying = 1"); });
    AppDb::setFolder(tmp.path());
    onDb([](Db& db) { QCOMPARE(count(db, "SELECT applying FROM sync_flag"), 0); });
  }

  void upgrades_data() {
    QTest::addColumn<int>("version");
    QTest::newRow("v1") << 1;
    QTest::newRow("v3") << 3;
    QTest::newRow("v5") << 5;
    QTest::newRow("v6") << 6;
  }
  void upgrades() {
    QFETCH(int, version);
    TempDb tmp;
    AppDb::setFolder(QString());
    writeOldFile(QDir(tmp.path()).filePath("calvora.db"), version);
    if (version == 5) {
      // A version-5 file already has every column; it only gets the party check.
      Db db;
      db.open(QDir(tmp.path()).filePath("calvora.db"));
      db.exec("DROP TABLE medicines");
      SyncTable t = *syncTable("medicines");
      QStringList cols{QStringLiteral("uid TEXT PRIMARY KEY")};
      for (const QString& c : t.columns) cols << t.declaration(c);
      cols << "updated_at INTEGER NOT NULL DEFAULT 0" << "dirty INTEGER NOT NULL DEFAULT 1";
      db.exec(QStringLiteral("CREATE TABLE medicines (%1)").arg(cols.join(", ")));
      for (const QString& s : AppDb::_triggers(t)) db.exec(s);
      db.exec("INSERT INTO medicines (uid, name, price) VALUES ('m1', 'Panadol', 2)");
    }
    if (version == 6) {
      // A move of before moves kept their worth.
      Db db;
      db.open(QDir(tmp.path()).filePath("calvora.db"));
      db.exec("INSERT INTO stock_moves (uid, medicine_uid, batch_uid, qty_delta, reason) VALUES ('mv1', 'm1', 'b1', 5, "
              "'opening')");
    }
    AppDb::setFolder(tmp.path());
    onDb([version](Db& db) {
      QCOMPARE(count(db, "PRAGMA user_version"), AppDb::schemaVersion);
      if (version == 6) {
        QCOMPARE(count(db, "SELECT COUNT(*) FROM stock_moves WHERE uid = 'mv1' AND worth IS NULL"), 1);
        QVERIFY(triggerSql(db, "trg_stock_moves_upd").contains("worth"));
      }
      QCOMPARE(count(db, "SELECT applying FROM sync_flag"), 0);
      for (const SyncTable& t : syncTables()) {
        const QStringList have = columnsOf(db, t.name);
        for (const QString& c : t.allColumns()) QVERIFY2(have.contains(c), qPrintable(t.name + "." + c));
      }
      QVERIFY(columnsOf(db, "acc_vouchers").contains("party"));
      QVERIFY(!columnsOf(db, "catalog_medicines").isEmpty());
      const Row m = db.one("SELECT pack_size, strip_size, pack_unit FROM medicines WHERE uid = 'm1'");
      QCOMPARE(m.value("pack_size").toLongLong(), 1);
      QCOMPARE(m.value("strip_size").toLongLong(), 1);
      QVERIFY(m.value("pack_unit").isNull());
      if (version < 4) {
        // The renewed update triggers list the new columns.
        QVERIFY(triggerSql(db, "trg_medicines_upd").contains("pack_barcode"));
        QVERIFY(triggerSql(db, "trg_sale_items_upd").contains("pack_size"));
        QVERIFY(triggerSql(db, "trg_payments_upd").contains("account_code"));
        QVERIFY(triggerSql(db, "trg_supplier_payments_upd").contains("account_code"));
        db.run("UPDATE medicines SET updated_at = 0, dirty = 0");
        db.run("UPDATE medicines SET pack_size = 10 WHERE uid = 'm1'");
        QCOMPARE(count(db, "SELECT dirty FROM medicines WHERE uid = 'm1'"), 1);
      }
      // Three per synced table, three that keep the stock table, three per record kind whose
      // books sums the file keeps (sales, payments, purchases, supplier payments) and six that
      // move a sale's kept cost of medicines sold with its lines.
      QCOMPARE(count(db, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger'"), 63);
      QVERIFY(BookPostings::keptSound(db));
    });
  }

  void newerFileLeftAlone() {
    TempDb tmp;
    AppDb::setFolder(QString());
    const QString path = QDir(tmp.path()).filePath("calvora.db");
    {
      Db db;
      db.open(path);
      db.exec("CREATE TABLE future_table (x INTEGER)");
      db.exec("CREATE TABLE sync_flag (applying INTEGER NOT NULL DEFAULT 0)");
      db.exec("INSERT INTO sync_flag VALUES (1)");
      db.exec(QStringLiteral("PRAGMA user_version = %1").arg(AppDb::schemaVersion + 1));
    }
    const QByteArray before = bytesOf(path);
    AppDb::setFolder(tmp.path());
    // Refused before anything is written to it, the log mode and the sync flag included, and
    // refused again at every open: it is not this version's to change.
    for (int attempt = 0; attempt < 2; ++attempt) {
      int code = 0;
      QString message;
      try {
        onDb([](Db& db) { return db.scalar("SELECT 1"); });
      } catch (const DbError& e) {
        code = e.code();
        message = e.message();
      }
      QCOMPARE(code, AppDb::newerFileCode);
      QVERIFY2(message.contains("newer version"), qPrintable(message));
    }
    AppDb::setFolder(QString());
    QVERIFY(bytesOf(path) == before);
    Db db;
    db.open(path, true);
    QCOMPARE(count(db, "PRAGMA user_version"), AppDb::schemaVersion + 1);
    QCOMPARE(count(db, "SELECT applying FROM sync_flag"), 1);
    QCOMPARE(db.scalar("PRAGMA journal_mode").toString(), QString("delete"));
  }

  void unreadableFileFailsAndRetries() {
    TempDb tmp;
    AppDb::setFolder(QString());
    const QString path = QDir(tmp.path()).filePath("calvora.db");
    {
      QFile f(path);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(QByteArray(4096, 'x'));
    }
    AppDb::setFolder(tmp.path());
    bool failed = false;
    try {
      onDb([](Db& db) { return db.scalar("SELECT 1"); });
    } catch (const DbError&) {
      failed = true;
    }
    QVERIFY(failed);
    QVERIFY(QFile::remove(path));
    QCOMPARE(onDb([](Db& db) { return db.scalar("SELECT COUNT(*) FROM categories").toLongLong(); }), 8);
  }

  // The shop's records are this user's alone: a new data folder is 0700, the file and its side
  // files 0600; a folder and file left open to others by an older version are closed again.
  void dataIsPrivate() {
#ifndef Q_OS_UNIX
    QSKIP("file modes are a Unix matter");
#else
    QTemporaryDir base;
    const QString folder = QDir(base.path()).filePath(QStringLiteral("Calvora/data"));
    const QString file = QDir(folder).filePath(QStringLiteral("calvora.db"));
    using P = QFileDevice;
    const P::Permissions others = P::ReadGroup | P::WriteGroup | P::ExeGroup | P::ReadOther | P::WriteOther | P::ExeOther;
    const auto check = [&] {
      QCOMPARE(QFileInfo(folder).permissions() & others, P::Permissions());
      QVERIFY(QFileInfo(folder).permissions() & P::ExeOwner);
      for (const char* side : {"", "-wal", "-shm"}) {
        const QFileInfo f(file + QLatin1String(side));
        QVERIFY2(f.exists(), qPrintable(f.filePath()));
        QVERIFY2((f.permissions() & others) == P::Permissions(), qPrintable(f.filePath()));
        QVERIFY(f.permissions() & P::WriteOwner);
      }
    };
    AppDb::setFolder(folder);
    onDb([](Db& db) { db.run("INSERT INTO settings (key, value) VALUES ('shop_name', 'Shifa')"); });
    check();

    AppDb::setFolder(QString());
    QVERIFY(QFile::setPermissions(folder, QFileInfo(folder).permissions() | P::ReadGroup | P::ExeGroup | P::ReadOther |
                                              P::ExeOther));
    QVERIFY(QFile::setPermissions(file, QFileInfo(file).permissions() | P::ReadGroup | P::ReadOther));
    AppDb::setFolder(folder);
    QCOMPARE(onDb([](Db& db) { return db.scalar("SELECT value FROM settings WHERE key = 'shop_name'").toString(); }),
             QString("Shifa"));
    check();
    AppDb::setFolder(QString());
#endif
  }

  // A file or folder this user may not change is refused with a message naming it, before
  // SQLite makes any side file; once allowed again, the file opens.
  void unwritableFileRefused_data() {
    QTest::addColumn<QString>("locked");
    QTest::newRow("file") << "calvora.db";
    QTest::newRow("folder") << "";
    QTest::newRow("left-over side file") << "calvora.db-shm";
  }
  void unwritableFileRefused() {
    QFETCH(QString, locked);
    TempDb tmp;
    onDb([](Db& db) { db.run("INSERT INTO settings (key, value) VALUES ('shop_name', 'Shifa')"); });
    AppDb::setFolder(QString());
    const QDir dir(tmp.path());
    if (locked.endsWith("-shm")) {
      QFile side(dir.filePath(locked));
      QVERIFY(side.open(QIODevice::WriteOnly));
    }
    const QString target = locked.isEmpty() ? tmp.path() : dir.filePath(locked);
    const bool done = lock(target, locked.isEmpty());
    if (!done) {
      unlock(target);
      QSKIP("this user can write to any file here");
    }
    AppDb::setFolder(tmp.path());
    const QString message = dbFailure([] { onDb([](Db& db) { return db.scalar("SELECT 1"); }); });
    unlock(target);
    QVERIFY2(message.contains("cannot be changed by this user"), qPrintable(message));
    QVERIFY2(message.contains(QDir::toNativeSeparators(target)), qPrintable(message));
    if (!locked.endsWith("-shm")) {
      QVERIFY(!QFile::exists(dir.filePath("calvora.db-shm")));
      QVERIFY(!QFile::exists(dir.filePath("calvora.db-wal")));
    }
    QCOMPARE(onDb([](Db& db) { return db.scalar("SELECT value FROM settings WHERE key = 'shop_name'").toString(); }),
             QString("Shifa"));
  }

  // 4 KB of garbage in the middle of a file: the check finds it, nothing is written to the file
  // from then on, and the file is left exactly as it was found.
  void damagedFileIsNeverWritten() {
    TempDb tmp;
    onDb([](Db& db) {
      db.exec("CREATE TABLE t_fill (x INTEGER, v TEXT)");
      db.run("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 4000) "
             "INSERT INTO t_fill SELECT x, hex(randomblob(100)) FROM c");
    });
    QVERIFY(AppDb::call([] { return !AppDb::checkFile().result().damaged; }));
    AppDb::setFolder(QString());
    const QString path = QDir(tmp.path()).filePath("calvora.db");
    {
      QFile f(path);
      QVERIFY(f.open(QIODevice::ReadWrite));
      QVERIFY(f.size() > 200 * 1024);
      QByteArray garbage(4096, '\0');
      for (char& c : garbage) c = char(QRandomGenerator::global()->bounded(256));
      QVERIFY(f.seek((f.size() / 2) & ~qint64(4095)));
      QCOMPARE(f.write(garbage), qint64(4096));
    }
    const QByteArray before = bytesOf(path);

    AppDb::setFolder(tmp.path());
    QFuture<AppDb::FileCheck> check = AppDb::checkFile();
    QVERIFY(finish(check));
    QVERIFY(check.result().damaged);
    QCOMPARE(check.result().file, QDir::toNativeSeparators(path));
    QVERIFY(!check.result().detail.isEmpty());
    QVERIFY(AppDb::call([] { return AppDb::damaged(); }));

    // Every way of writing is refused: the repository with a clear message, SQLite itself below it.
    try {
      AppDb::call([] { Repo::saveCustomer(Row{{"name", "Bilal"}}); });
      QFAIL("the write went through");
    } catch (const ApiException& e) {
      QCOMPARE(e.message(), AppDb::damagedWriteText());
    }
    QVERIFY(dbFailure([] { onDb([](Db& db) { return db.run("DELETE FROM settings"); }); }) != "(no failure)");
    // Opened again, it stays read-only; what can still be read is read.
    AppDb::setFolder(tmp.path());
    QVERIFY(dbFailure([] { onDb([](Db& db) { return db.run("UPDATE sync_flag SET applying = 1"); }); }) !=
            "(no failure)");
    QCOMPARE(onDb([](Db& db) { return db.scalar("SELECT COUNT(*) FROM categories").toLongLong(); }), 8);
    AppDb::setFolder(QString());
    QVERIFY(bytesOf(path) == before);
  }

  // A file the program closed after a sound check is not read whole again at the next start
  // while it stays exactly as it was left; a file changed since in any way is checked again, and
  // a damaged one found.
  void anUnchangedFileIsNotCheckedAgain_data() {
    QTest::addColumn<QString>("change");
    QTest::newRow("unchanged") << "";
    QTest::newRow("page written over, times set back") << "garbage";
    QTest::newRow("written by another program") << "written";
    QTest::newRow("a log left beside it") << "log";
  }
  void anUnchangedFileIsNotCheckedAgain() {
    QFETCH(QString, change);
    TempDb tmp;
    onDb([](Db& db) {
      db.exec("CREATE TABLE t_fill (x INTEGER, v TEXT)");
      db.run("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 4000) "
             "INSERT INTO t_fill SELECT x, hex(randomblob(100)) FROM c");
    });
    QCOMPARE(checkNow().detail, QString("ok"));
    AppDb::shutdown();
    const QString path = tmp.file();
    QVERIFY(QFileInfo::exists(path + "-checked"));
    if (change == QLatin1String("garbage")) {
      const QDateTime modified = QFileInfo(path).lastModified();
      QFile f(path);
      QVERIFY(f.open(QIODevice::ReadWrite));
      QByteArray garbage(4096, '\0');
      for (char& c : garbage) c = char(QRandomGenerator::global()->bounded(256));
      QVERIFY(f.seek((f.size() / 2) & ~qint64(4095)));
      QCOMPARE(f.write(garbage), qint64(4096));
      f.close();
      QVERIFY(f.open(QIODevice::ReadWrite));
      QVERIFY(f.setFileTime(modified, QFileDevice::FileModificationTime));
    } else if (change == QLatin1String("written")) {
      Db other;
      other.open(path);
      other.run("UPDATE t_fill SET v = 'x' WHERE x = 7");
      other.close();
    } else if (change == QLatin1String("log")) {
      QFile log(path + "-wal");
      QVERIFY(log.open(QIODevice::WriteOnly));
    }
    const AppDb::FileCheck again = checkNow();
    QCOMPARE(again.damaged, change == QLatin1String("garbage"));
    // What the check reported: a file read whole says "ok" or its faults.
    if (change.isEmpty()) QCOMPARE(again.detail, QString("ok, unchanged since its last check"));
    else if (!again.damaged) QCOMPARE(again.detail, QString("ok"));
    // The mark is used once: what happens to the file now is checked at the next start, unless
    // this run closes it whole again.
    QVERIFY(!QFileInfo::exists(path + "-checked"));
    AppDb::setFolder(QString());
  }

  // A page that goes bad below the file system while the program runs, after a start that took
  // the file as sound by its mark: the first read or write that meets it says so, nothing more is
  // written to the file, and the next start checks it whole.
  void damageMetWhileRunningIsTold_data() {
    QTest::addColumn<bool>("metByWrite");
    QTest::newRow("met by a read") << false;
    QTest::newRow("met by a sale being saved") << true;
  }
  void damageMetWhileRunningIsTold() {
    QFETCH(bool, metByWrite);
    TempDb tmp;
    const QString med = Seed::medicine("Panadol", 2);
    Seed::batch(med, 500, "");
    for (int i = 0; i < 3; ++i)
      AppDb::call([&] { Repo::createSale(Row{{"lines", QVariantList{Seed::line(med, 2)}}}, SaleRights::all()); });
    const auto [page, pageSize] = onDb([](Db& db) {
      return std::make_pair(count(db, "SELECT rootpage FROM sqlite_master WHERE name = 'sales'"),
                            count(db, "PRAGMA page_size"));
    });
    QCOMPARE(checkNow().detail, QString("ok"));
    AppDb::shutdown();
    const QString path = tmp.file();
    QVERIFY(QFileInfo::exists(path + "-checked"));
    QCOMPARE(checkNow().detail, QString("ok, unchanged since its last check"));
    std::optional<AppDb::FileCheck> told;
    AppDb::setDamageListener([&told](const AppDb::FileCheck& c) { told = c; });
    {
      QFile f(path);
      QVERIFY(f.open(QIODevice::ReadWrite));
      QVERIFY(f.seek((page - 1) * pageSize));
      QCOMPARE(f.write(QByteArray(int(pageSize), '\x5a')), pageSize);
    }
    const QByteArray damaged = bytesOf(path);

    if (metByWrite) {
      const ApiException refused = Seed::refusal(
          [&] { Repo::createSale(Row{{"lines", QVariantList{Seed::line(med, 1)}}}, SaleRights::all()); });
      QCOMPARE(refused.message(), AppDb::damagedWriteText());
    } else {
      const QString failure = dbFailure([] { AppDb::call([] { Repo::sales(100); }); });
      QVERIFY2(failure.contains("malformed"), qPrintable(failure));
    }
    QTRY_VERIFY(told);
    QVERIFY(told->damaged);
    QCOMPARE(told->file, QDir::toNativeSeparators(path));
    QVERIFY(AppDb::call([] { return AppDb::damaged(); }));
    QVERIFY(checkNow().damaged);
    // Every later write is refused, also those to tables the damage did not reach.
    QCOMPARE(Seed::refusal([] { Repo::saveCustomer(Row{{"name", "Bilal"}}); }).message(), AppDb::damagedWriteText());
    QCOMPARE(Seed::refusal([] { Repo::saveSettings({{"shop_name", "Shifa"}}); }).message(), AppDb::damagedWriteText());
    QVERIFY(dbFailure([] { onDb([](Db& db) { return db.run("DELETE FROM settings"); }); }) != "(no failure)");
    // A clean close leaves no mark that would spare the file its check, and writes nothing into it.
    AppDb::shutdown();
    QVERIFY(!QFileInfo::exists(path + "-checked"));
    QVERIFY(bytesOf(path) == damaged);
    const AppDb::FileCheck again = checkNow();
    QVERIFY(again.damaged);
    QVERIFY(again.detail != "ok, unchanged since its last check");
    AppDb::setDamageListener({});
    AppDb::setFolder(QString());
    QVERIFY(bytesOf(path) == damaged);
  }

  // A write whose commit meets a disk that fails to sync its log, whichever way it is written
  // (the repository's own, the catalogue's, a bare statement): the person is told that it may or
  // may not have been kept, never that nothing changed; nothing more is written, not even by the
  // close; the close leaves no mark to spare the file its check; and the next opening checks the
  // file whole and finds the commit as its log holds it, which is why no later write may write
  // over that log.
  void aCommitTheDiskFailsMayBeKept_data() {
    QTest::addColumn<QString>("way");
    QTest::newRow("the repository") << "repository";
    QTest::newRow("the catalogue") << "catalogue";
    QTest::newRow("a bare statement") << "bare";
  }
  void aCommitTheDiskFailsMayBeKept() {
    QFETCH(QString, way);
    DiskFaults::install();
    TempDb tmp;
    const QString path = tmp.file();
    Seed::customer("Asad", "0300");
    std::optional<AppDb::FileCheck> told;
    AppDb::setDamageListener([&told](const AppDb::FileCheck& c) { told = c; });
    const auto written = [way] {
      return onDb([way](Db& db) {
        return way == "catalogue" ? count(db, "SELECT COUNT(*) FROM catalog_categories WHERE uid = 'cat-1'")
                                  : count(db, "SELECT COUNT(*) FROM customers WHERE name = 'Bilal'");
      });
    };

    DiskFaults::failLogSync(1);
    const ApiException refused = Seed::refusal([way] {
      if (way == "repository") Repo::saveCustomer(Row{{"name", "Bilal"}});
      else if (way == "catalogue") Repo::applyCatalog({Row{{"uid", "cat-1"}, {"name", "Tablets"}}}, {});
      else AppDb::db().run("INSERT INTO customers (uid, name) VALUES ('bare-1', 'Bilal')");
    });
    QCOMPARE(DiskFaults::logSyncs(), 1);
    DiskFaults::clear();
    QCOMPARE(refused.message(), AppDb::unsureWriteText());
    QCOMPARE(refused.code(), QStringLiteral("disk_failed_unsure"));
    QVERIFY(AppDb::call([] { return AppDb::diskFailed(); }));
    QTRY_VERIFY(told);
    QVERIFY(told->diskFailed);
    QVERIFY(!told->damaged);
    QCOMPARE(told->file, QDir::toNativeSeparators(path));
    QCOMPARE(written(), 0);  // undone for this run

    // Every later write is refused, the repository's and any other, and none reaches the file.
    QCOMPARE(Seed::refusal([] { Repo::saveCustomer(Row{{"name", "Chand"}}); }).message(), AppDb::diskFailedWriteText());
    QCOMPARE(Seed::refusal([] { Repo::saveSettings({{"shop_name", "Shifa"}}); }).message(), AppDb::diskFailedWriteText());
    QCOMPARE(Seed::refusal([] { AppDb::db().run("DELETE FROM customers"); }).message(), AppDb::diskFailedWriteText());
    QCOMPARE(DiskFaults::logSyncs(), 0);
    AppDb::shutdown();
    QVERIFY(!QFileInfo::exists(path + "-checked"));
    QVERIFY(QFileInfo::exists(path + "-wal"));
    AppDb::setDamageListener({});

    // Opened afresh, as at the next start: checked whole, the log taken in, writes go through.
    AppDb::setFolder(tmp.path());
    const AppDb::FileCheck again = checkNow();
    QCOMPARE(again.detail, QStringLiteral("ok"));
    QVERIFY(!again.diskFailed);
    QCOMPARE(written(), 1);
    QCOMPARE(onDb([](Db& db) { return count(db, "SELECT COUNT(*) FROM customers WHERE name = 'Asad'"); }), 1);
    AppDb::call([] { Repo::saveCustomer(Row{{"name", "Dawood"}}); });
  }

  void soundFilePassesTheCheck() {
    TempDb tmp;
    QFuture<AppDb::FileCheck> check = AppDb::checkFile();
    QVERIFY(finish(check));
    QVERIFY(!check.result().damaged);
    QCOMPARE(check.result().detail, QString("ok"));
    AppDb::call([] { Repo::saveCustomer(Row{{"name", "Bilal"}}); });
  }
};

QTEST_GUILESS_MAIN(TstAppDb)
#include "tst_app_db.moc"
