#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

#include "core/clock.h"
#include "data/backup.h"
#include "data/data_snapshot.h"
#include "data/app_db.h"
#include "data/books.h"
#include "data/repo/frame.h"
#include "data/repo/parties.h"
#include "support/seed.h"
#include "support/private_home.h"
#include "support/small_disk.h"
#include "support/temp_db.h"
#include "data/sync_tables.h"

namespace {
QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QJsonObject parse(const QByteArray& bytes) {
  QJsonParseError err;
  const QJsonDocument doc = QJsonDocument::fromJson(bytes, &err);
  if (err.error != QJsonParseError::NoError) qWarning() << err.errorString() << err.offset;
  return doc.object();
}

QString saveIn(const QString& docs, bool* replaced = nullptr) {
  return AppDb::call([=] { return Backup::_saveIn(docs, replaced); });
}

// The message of a save that must fail; empty when it went through.
QString refusal(const QString& docs) {
  try {
    saveIn(docs);
  } catch (const ApiException& e) {
    return e.message();
  }
  return {};
}

void addCustomers(int n) {
  AppDb::call([n] {
    AppDb::db().run(QStringLiteral("WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < %1) "
                                   "INSERT INTO customers (uid, name, phone, address) SELECT 'bulk-' || i, "
                                   "'Customer number ' || i, '0300-' || (1000000 + i), 'Street ' || i FROM k")
                        .arg(n));
  });
}

// A stored value and the same value read back from the file; whole numbers stored as reals read
// back as integers.
bool sameValue(const QVariant& stored, const QJsonValue& read) {
  if (stored.isNull()) return read.isNull();
  if (read.isDouble()) return qFuzzyCompare(1.0 + stored.toDouble(), 1.0 + read.toDouble());
  return read.toVariant() == stored;
}

QStringList filesIn(const QString& folder) { return QDir(folder).entryList(QDir::Files | QDir::Hidden); }

const char* kSaverFlag = "--backup-saver";

// The child: saves backups of the database in argv[2] into the documents folder argv[3] until
// it is killed.
int runSaver(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 4) return 2;
  AppDb::setFolder(QString::fromLocal8Bit(argv[2]));
  const QString docs = QString::fromLocal8Bit(argv[3]);
  QElapsedTimer alive;
  alive.start();
  while (alive.elapsed() < 60000)  // never outlives a parent that failed to kill it
    saveIn(docs);
  return 0;
}
}  // namespace

class TestBackup : public QObject {
  Q_OBJECT

private slots:
  void cleanup() { Clock::setNow({}); }

  void newDatabase() {
    TempDb db;
    QTemporaryDir docs;
    Clock::setNow(QDateTime(QDate(2025, 7, 1), QTime(10, 0, 0, 250)));
    const QString path = saveIn(docs.path() + "/nested/documents");
    QCOMPARE(QFileInfo(path).fileName(), QString("calvora-my-pharmacy-2025-07-01.json"));
    QCOMPARE(QFileInfo(path).dir().dirName(), QString("Calvora Backups"));

    const QByteArray bytes = readAll(path);
    QVERIFY(!bytes.contains('\n'));  // compact
    const QJsonObject doc = parse(bytes);
    QCOMPARE(doc.value("format").toString(), QString("calvora-data"));
    QCOMPARE(doc.value("schema").toInt(), 1);
    QCOMPARE(doc.value("exported_at").toString(),
             DataSnapshot::exportedAt(QDateTime(QDate(2025, 7, 1), QTime(10, 0, 0, 250))));
    QVERIFY(doc.value("exported_at").toString().endsWith(".250Z"));
    QVERIFY(bytes.startsWith("{\"format\":\"calvora-data\",\"schema\":1,\"exported_at\":"));

    // The fourteen tables, in the synced-table order.
    const QJsonObject tables = doc.value("tables").toObject();
    QCOMPARE(tables.size(), 14);
    qsizetype at = bytes.indexOf("\"tables\":{");
    QVERIFY(at > 0);
    for (const SyncTable& t : syncTables()) {
      const qsizetype next = bytes.indexOf("\"" + t.name.toUtf8() + "\":[", at);
      QVERIFY2(next > at, qPrintable(t.name));
      at = next;
      QCOMPARE(tables.value(t.name).toArray().size(), t.name == "categories" ? 8 : 0);
    }
    const QJsonObject seed = tables.value("categories").toArray().first().toObject();
    QCOMPARE(seed.value("name").toString(), QString("Tablets"));
    QCOMPARE(seed.value("updated_at").toInteger(), 1);
    QVERIFY(seed.value("active").isDouble());
    QVERIFY(!seed.contains("dirty"));

    const QJsonObject shop = doc.value("shop").toObject();
    QCOMPARE(shop.value("currency").toString(), QString("Rs"));
    QCOMPARE(shop.value("name").toString(), QString());
    QCOMPARE(shop.value("expiry_alert_days").toInt(), 60);
    QCOMPARE(shop.value("reorder_default").toInt(), 10);
    QCOMPARE(shop.value("tax_percent").toDouble(), 0.0);
  }

  void rowsAsStored() {
    TempDb db;
    QTemporaryDir docs;
    Seed::setting("shop_name", "Al-Shifa Medical Store #2");
    Seed::setting("tax_percent", "5");
    Seed::setting("expiry_alert_days", "500");
    const QString awkward = QString::fromUtf8("Qu\"ote\\ line\nbreak\ttab \x01 Dawa\u0626\u06CC \U0001F48A");
    const QString c = AppDb::call([&] {
      return Repo::saveCustomer(Row{{"name", awkward}, {"phone", "0300"}, {"opening_balance", 12.5}});
    }).value("uid").toString();
    const QString m = Seed::medicine("Panadol");
    const QString sale = Seed::sale(c, "2025-01-02 10:00:00", 100, 40, {{m, 10, 10, 4, {}}});

    const QString path = saveIn(docs.path());
    QVERIFY(path.endsWith("calvora-al-shifa-medical-store-2-" + AppDb::call([] { return Repo::todayKey(); }) + ".json"));
    const QByteArray bytes = readAll(path);
    const QJsonObject doc = parse(bytes);
    const QJsonObject tables = doc.value("tables").toObject();

    const QJsonObject customer = tables.value("customers").toArray().first().toObject();
    QCOMPARE(customer.value("name").toString(), awkward);
    QCOMPARE(customer.value("opening_balance").toDouble(), 12.5);
    QCOMPARE(customer.value("uid").toString(), c);
    QCOMPARE(customer.keys().size(), 2 + syncTable("customers")->wireCols().size());

    // A numbered table carries "no" right after "updated_at"; an item table has none.
    QVERIFY(QRegularExpression("\"sales\":\\[\\{\"uid\":\"" + sale + "\",\"updated_at\":\\d+,\"no\":1,\"customer_uid\"")
                .match(QString::fromUtf8(bytes))
                .hasMatch());
    const QJsonObject item = tables.value("sale_items").toArray().first().toObject();
    QVERIFY(!item.contains("no"));
    QCOMPARE(item.value("pack_size").toInt(), 1);
    QVERIFY(item.value("batch_uid").isString());
    const QJsonObject payment = tables.value("payments").toArray().first().toObject();
    QVERIFY(payment.value("no").isDouble());
    const QJsonObject saleRow = tables.value("sales").toArray().first().toObject();
    QCOMPARE(saleRow.value("total").toDouble(), 100.0);
    QCOMPARE(saleRow.value("customer_name").toString(), QString());

    const QJsonObject shop = doc.value("shop").toObject();
    QCOMPARE(shop.value("name").toString(), QString("Al-Shifa Medical Store #2"));
    QCOMPARE(shop.value("tax_percent").toDouble(), 5.0);
    QCOMPARE(shop.value("expiry_alert_days").toInt(), 365);

    // The map form holds the same document.
    const Row snap = AppDb::call([] { return Backup::snapshot(); });
    QCOMPARE(snap.value("format").toString(), QString("calvora-data"));
    QCOMPARE(snap.value("tables").toMap().value("customers").toList().first().toMap().value("name").toString(), awkward);
    QCOMPARE(snap.value("tables").toMap().size(), 14);
    QCOMPARE(snap.value("shop").toMap().value("name").toString(), QString("Al-Shifa Medical Store #2"));
  }

  void nullsStayNull() {
    TempDb db;
    QTemporaryDir docs;
    AppDb::call([] {
      AppDb::db().run("INSERT INTO payments (uid, no, customer_uid, amount) VALUES ('p1', NULL, NULL, 5)");
    });
    const QJsonObject p = parse(readAll(saveIn(docs.path()))).value("tables").toObject().value("payments").toArray().first().toObject();
    QVERIFY(p.value("no").isNull());
    QVERIFY(p.value("customer_uid").isNull());
    QCOMPARE(p.value("amount").toDouble(), 5.0);
  }

  void sameDayReplaces() {
    TempDb db;
    QTemporaryDir docs;
    const QString first = saveIn(docs.path());
    AppDb::call([] { return Repo::saveCustomer(Row{{"name", "Later"}}); });
    const QString second = saveIn(docs.path());
    QCOMPARE(second, first);
    QCOMPARE(parse(readAll(second)).value("tables").toObject().value("customers").toArray().size(), 1);
    QCOMPARE(QDir(QFileInfo(first).path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
  }

  void failedSaveKeepsTheEarlierFile() {
    TempDb db;
    QTemporaryDir docs;
    const QString path = saveIn(docs.path());
    const QByteArray before = readAll(path);
    AppDb::call([] { return Repo::saveCustomer(Row{{"name", "Not in the backup"}}); });
    // The last table can no longer be read: the save fails after most of the file was written.
    AppDb::call([] { AppDb::db().exec("ALTER TABLE stock_moves RENAME TO stock_moves_gone"); });
    bool failed = false;
    try {
      saveIn(docs.path());
    } catch (const ApiException& e) {
      failed = true;
      QVERIFY2(e.message().contains("stock_moves"), qPrintable(e.message()));
    }
    QVERIFY(failed);
    QCOMPARE(readAll(path), before);
    QCOMPARE(QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    // The read transaction was closed: the connection can write again.
    AppDb::call([] { return Repo::saveCustomer(Row{{"name", "After"}}); });
  }

  // A file of the day is replaced only by a later save of the same shop (its id at the file's
  // start) that holds every record of it, an edited one counting as held; any other save gets a
  // numbered name of its own, and the earlier file stays byte for byte.
  void whatASaveOfTheDayReplaces_data() {
    QTest::addColumn<QString>("earlierShop");  // "-" for a file of an earlier version: no id
    QTest::addColumn<int>("earlierRecords");    // customers bulk-1 .. bulk-n
    QTest::addColumn<int>("laterRecords");
    QTest::addColumn<bool>("edited");  // the later save's customers changed since
    QTest::addColumn<bool>("replaced");
    QTest::newRow("the same shop, more records") << "shop-a" << 3 << 5 << false << true;
    QTest::newRow("the same shop, its records edited") << "shop-a" << 3 << 3 << true << true;
    QTest::newRow("the same shop, both without records") << "shop-a" << 0 << 0 << false << true;
    QTest::newRow("the same shop, emptied since") << "shop-a" << 3 << 0 << false << false;
    QTest::newRow("the same shop, a record gone since") << "shop-a" << 5 << 3 << false << false;
    QTest::newRow("another shop of the same name") << "shop-b" << 0 << 5 << false << false;
    QTest::newRow("another shop, neither with records") << "shop-b" << 0 << 0 << false << false;
    QTest::newRow("a file naming no shop") << "-" << 3 << 5 << false << false;
  }
  void whatASaveOfTheDayReplaces() {
    QFETCH(QString, earlierShop);
    QFETCH(int, earlierRecords);
    QFETCH(int, laterRecords);
    QFETCH(bool, edited);
    QFETCH(bool, replaced);
    TempDb db;
    // The data screen saves into the platform's documents folder: this test's.
    const PrivateHome home;
    const QString docs = QDir(home.path()).filePath("Documents");
    Clock::setNow(QDateTime(QDate(2025, 7, 1), QTime(10, 0)));
    Seed::setting("shop_name", "My Pharmacy");
    Seed::setting("shop_id", earlierShop == "-" ? QString() : earlierShop);
    if (earlierRecords) addCustomers(earlierRecords);
    bool replacedNow = true;
    const QString first = saveIn(docs, &replacedNow);
    QVERIFY(!replacedNow);
    QCOMPARE(QFileInfo(first).fileName(), QString("calvora-my-pharmacy-2025-07-01.json"));
    QCOMPARE(QFileInfo(first).path(), AppDb::call([] { return Backup::folder(); }));
    if (earlierShop == "-") {  // as an earlier version wrote it
      QByteArray bytes = readAll(first);
      QVERIFY(bytes.contains(",\"shop\":{\"id\":\"\","));
      bytes.replace(",\"shop\":{\"id\":\"\",", ",\"shop\":{");
      QFile f(first);
      QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
      f.write(bytes);
    }
    const QByteArray before = readAll(first);
    Seed::setting("shop_id", "shop-a");
    // Emptied as a shop switch empties a device: no deletion is left to send either.
    AppDb::call([] {
      AppDb::db().run("DELETE FROM customers");
      AppDb::db().run("DELETE FROM sync_tombstones");
    });
    if (laterRecords) addCustomers(laterRecords);
    if (edited)
      AppDb::call([] { AppDb::db().run("UPDATE customers SET name = name || ' (moved)', updated_at = updated_at + 1"); });
    const QString later = AppDb::call([&] { return Backup::save(&replacedNow); });
    QCOMPARE(replacedNow, replaced);
    QCOMPARE(later == first, replaced);
    if (!replaced) {
      QCOMPARE(QFileInfo(later).fileName(), QString("calvora-my-pharmacy-2025-07-01-2.json"));
      QCOMPARE(readAll(first), before);
    }
    QCOMPARE(DataSnapshot::shopIdOf(later).value_or("none"), QString("shop-a"));
    QCOMPARE(DataSnapshot::countRows(later).value("tables/customers"), qint64(laterRecords));
    // A third save of the same shop, holding all the second did, takes the place of its file.
    QCOMPARE(saveIn(docs, &replacedNow), later);
    QVERIFY(replacedNow);
  }

  // The save before a switch never takes a file's place: it goes to the free name asked for, the
  // one the question named, or to the next free one when that was taken since.
  void aSwitchsSaveTakesANameOfItsOwn() {
    TempDb db;
    QTemporaryDir docs;
    Clock::setNow(QDateTime(QDate(2025, 7, 1), QTime(10, 0)));
    addCustomers(2);
    const QString folder = QDir(docs.path()).filePath("Calvora Backups");
    const QString first = saveIn(docs.path());
    const QByteArray before = readAll(first);
    const QString wanted = QDir(folder).filePath("calvora-my-pharmacy-2025-07-01-2.json");
    QCOMPARE(AppDb::call([&] { return Backup::_freeIn(folder); }), wanted);
    QCOMPARE(AppDb::call([&] { return Backup::_saveIn(docs.path(), nullptr, true, wanted); }), wanted);
    // Asked for a name taken since, it takes the next free one.
    QCOMPARE(AppDb::call([&] { return Backup::_saveIn(docs.path(), nullptr, true, wanted); }),
             QDir(folder).filePath("calvora-my-pharmacy-2025-07-01-3.json"));
    QCOMPARE(readAll(first), before);
    QCOMPARE(AppDb::call([] { return Backup::heldFile(); }), QDir(folder).filePath("calvora-my-pharmacy-2025-07-01-3.json"));
  }

  // A save killed half-way leaves its hidden unfinished copy, holding the shop's records; the
  // next save removes it.
  void aKilledSaveLeavesNothingBehind() {
    TempDb db;
    QTemporaryDir docs;
    addCustomers(60000);
    const QString folder = QDir(docs.path()).filePath("Calvora Backups");
    const QStringList hidden{QStringLiteral(".calvora-*.json.*")};
    QStringList left;
    for (int attempt = 0; attempt < 5 && left.isEmpty(); ++attempt) {
      QProcess child;
      child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
      child.start(QCoreApplication::applicationFilePath(), {kSaverFlag, db.path(), docs.path()});
      QVERIFY(child.waitForStarted());
      // Killed once the unfinished copy holds a good part of the file.
      (void)QTest::qWaitFor(
          [&] {
            for (const QFileInfo& f : QDir(folder).entryInfoList(hidden, QDir::Files | QDir::Hidden))
              if (f.size() > 200000) return true;
            return child.state() == QProcess::NotRunning;
          },
          60000);
      child.kill();
      QVERIFY(child.waitForFinished());
      left = QDir(folder).entryList(hidden, QDir::Files | QDir::Hidden);
    }
    QVERIFY2(!left.isEmpty(), "no save was cut off half-way");
    const QString path = saveIn(docs.path());
    QCOMPARE(filesIn(folder), QStringList{QFileInfo(path).fileName()});
    QCOMPARE(DataSnapshot::countRows(path).value("tables/customers"), 60000);
  }

  // The documents folder on a disk that fills during the save: the save is refused with the
  // disk's reason, the earlier file of the day stays byte for byte, and nothing half-written is
  // left beside it. Once there is room again the save goes through.
  void aFullDiskKeepsTheEarlierFile() {
    QString disk;
    if (!SmallDisk::enter(&disk, 256)) return;
    TempDb db;
    addCustomers(100);
    const QString path = saveIn(disk);
    const QByteArray before = readAll(path);
    QVERIFY(before.size() > 10000);
    AppDb::call([] { AppDb::db().run("DELETE FROM customers"); });
    addCustomers(3000);  // about four times what the disk holds
    QCOMPARE(refusal(disk), QString("There is no space left on the disk"));
    QCOMPARE(readAll(path), before);
    QCOMPARE(filesIn(QFileInfo(path).path()), QStringList{QFileInfo(path).fileName()});

    // A disk already full to the last byte refuses a small file the same way.
    AppDb::call([] { AppDb::db().run("DELETE FROM customers WHERE CAST(substr(uid, 6) AS INTEGER) > 20"); });
    const QString filler = SmallDisk::fill(disk);
    QVERIFY(!filler.isEmpty());
    QCOMPARE(refusal(disk), QString("There is no space left on the disk"));
    QCOMPARE(readAll(path), before);
    QVERIFY(QFile::remove(filler));
    // Holding fewer records than the earlier file, it goes beside it.
    const QString later = saveIn(disk);
    QVERIFY(later != path);
    QCOMPARE(readAll(path), before);
    QCOMPARE(parse(readAll(later)).value("tables").toObject().value("customers").toArray().size(), 20);
  }

  // A backup names every customer with a phone: it is this user's alone, in folders made for it
  // alone; a folder that is not the program's own keeps its mode.
  void theFileIsThisUsersAlone() {
    TempDb db;
    QTemporaryDir docs;
    const mode_t mask = ::umask(022);
    using P = QFileDevice;
    const auto dirMode = P::ReadOwner | P::WriteOwner | P::ExeOwner | P::ReadUser | P::WriteUser | P::ExeUser;
    const auto fileMode = P::ReadOwner | P::WriteOwner | P::ReadUser | P::WriteUser;
    const QString made = docs.path() + "/made/documents";
    const QString path = saveIn(made);
    QCOMPARE(QFileInfo(path).permissions(), fileMode);
    QCOMPARE(QFileInfo(QFileInfo(path).path()).permissions(), dirMode);
    QCOMPARE(QFileInfo(made).permissions(), dirMode);
    QCOMPARE(QFileInfo(docs.path() + "/made").permissions(), dirMode);

    // A documents folder of the user's stays as it is; the program's own folder and a file saved
    // earlier open to others are closed.
    const QString open = docs.path() + "/open";
    const auto shared = dirMode | P::ReadGroup | P::ExeGroup | P::ReadOther | P::ExeOther;
    QVERIFY(QDir().mkpath(open + "/Calvora Backups"));
    QVERIFY(QFile::setPermissions(open, shared));
    QVERIFY(QFile::setPermissions(open + "/Calvora Backups", shared));
    const QString again = saveIn(open);
    QCOMPARE(QFileInfo(open).permissions(), shared);
    QCOMPARE(QFileInfo(open + "/Calvora Backups").permissions(), dirMode);
    QVERIFY(QFile::setPermissions(again, fileMode | P::ReadGroup | P::ReadOther));
    QCOMPARE(saveIn(open), again);
    QCOMPARE(QFileInfo(again).permissions(), fileMode);
    ::umask(mask);
  }

  // The books' own records, the hidden catalogue marks and the deletions still to send go into
  // sections of their own, every stored column as stored; the upload's document stays as the
  // online service knows it.
  void theBooksAndTheDevicesOwnRecordsAreInTheFile() {
    TempDb db;
    QTemporaryDir docs;
    AppDb::call([] {
      Db& d = AppDb::db();
      Books::ensureChart(d);
      const auto id = [&d](const char* code) { return d.scalar("SELECT id FROM acc_accounts WHERE code = ?", {code}); };
      Books::saveAccount(Row{{"name", "JazzCash Wallet"}, {"account_type", "asset"}, {"is_money", true},
                             {"opening_balance", 1500}});
      Books::saveVoucher(Row{{"kind", "expense"}, {"amount", 700}, {"note", "Rent \"June\"\nshop"},
                             {"debit_account_id", id("4003")}, {"credit_account_id", id("1001")}});
      Books::saveVoucher(Row{{"kind", "income"}, {"amount", 250.5}, {"debit_account_id", id("1001")},
                             {"credit_account_id", id("3002")}});
      Books::saveVoucher(Row{{"kind", "transfer"}, {"amount", 100}, {"debit_account_id", id("1002")},
                             {"credit_account_id", id("1001")}});
      Books::saveVoucher(Row{{"kind", "journal"}, {"amount", 5}, {"debit_account_id", id("4010")},
                             {"credit_account_id", id("1001")}});
      Books::saveVoucher(Row{{"kind", "loan_taken"}, {"amount", 5000}, {"party", "Haji Rashid"},
                             {"money_account_id", id("1001")}});
      Books::_sentTable(d);
      d.run("INSERT INTO acc_sent (voucher_id, online_id) VALUES (1, 901)");
      d.run("INSERT INTO catalog_hidden (tbl, uid) VALUES ('medicines', 'cm1')");
      d.run("INSERT INTO customers (uid, name) VALUES ('gone', 'Gone')");
      d.run("DELETE FROM customers WHERE uid = 'gone'");
      return 0;
    });
    const QByteArray bytes = readAll(saveIn(docs.path()));
    const QJsonObject doc = parse(bytes);
    QVERIFY(bytes.indexOf("\"tables\":{") < bytes.indexOf(",\"books\":{\"acc_accounts\":[{\"id\":"));
    QVERIFY(bytes.indexOf(",\"books\":{") < bytes.indexOf(",\"device\":{\"catalog_hidden\":[{\"tbl\":"));
    for (const auto& [section, names] : {std::pair{QString("books"), DataSnapshot::bookTables()},
                                         std::pair{QString("device"), DataSnapshot::deviceTables()}}) {
      // The device's section ends with the open bills, none here.
      QCOMPARE(doc.value(section).toObject().keys().size(), names.size() + (section == "device" ? 1 : 0));
      for (const QString& name : names) {
        const QVariantList stored = AppDb::call([&] { return AppDb::db().query("SELECT * FROM " + name + " ORDER BY rowid"); });
        const QJsonArray rows = doc.value(section).toObject().value(name).toArray();
        QVERIFY2(!stored.isEmpty(), qPrintable(name));
        QCOMPARE(rows.size(), stored.size());
        for (int i = 0; i < rows.size(); ++i) {
          const Row want = stored.at(i).toMap();
          const QJsonObject got = rows.at(i).toObject();
          QCOMPARE(got.keys(), want.keys());
          for (auto it = want.begin(); it != want.end(); ++it)
            QVERIFY2(sameValue(it.value(), got.value(it.key())), qPrintable(name + "." + it.key()));
        }
      }
    }
    const QJsonArray vouchers = doc.value("books").toObject().value("acc_vouchers").toArray();
    QStringList kinds;
    for (const QJsonValue& v : vouchers) kinds << v.toObject().value("kind").toString();
    QCOMPARE(kinds, QStringList({"expense", "income", "transfer", "journal", "loan_taken"}));
    QCOMPARE(vouchers.first().toObject().value("note").toString(), QString("Rent \"June\"\nshop"));
    QCOMPARE(vouchers.at(1).toObject().value("amount").toDouble(), 250.5);

    // The map form holds the same sections.
    const Row snap = AppDb::call([] { return Backup::snapshot(); });
    QCOMPARE(snap.value("books").toMap().value("acc_vouchers").toList().size(), 5);
    QCOMPARE(snap.value("device").toMap().value("catalog_hidden").toList().size(), 1);

    // The upload's document has neither section.
    QBuffer upload;
    QVERIFY(upload.open(QIODevice::WriteOnly));
    AppDb::call([&] { return DataSnapshot::writeJson(AppDb::db(), upload, Row{{"profile_updated_at", 5}}); });
    QCOMPARE(parse(upload.data()).keys(), QStringList({"exported_at", "format", "schema", "shop", "tables"}));
  }

  // The counter's open bills of the shop held go into the file with its records, each as the
  // counter keeps it; a blank one and a book kept for a shop that left stay out. The file holds
  // them as they stand: a bill changed since is not in it, so a switch then removes nothing.
  void theOpenBillsOfThisShopAreInTheFile_data() {
    QTest::addColumn<QString>("keptFor");
    QTest::addColumn<QStringList>("held");
    QTest::newRow("this shop's") << "shop-a" << QStringList{"b1", "b3"};
    QTest::newRow("a shop that left") << "shop-x" << QStringList{};
  }
  void theOpenBillsOfThisShopAreInTheFile() {
    QFETCH(QString, keptFor);
    QFETCH(QStringList, held);
    TempDb db;
    QTemporaryDir docs;
    Seed::setting("shop_id", "shop-a");
    const QVariantList bills{
        Row{{"id", "b1"}, {"number", 1}, {"discount", 0}, {"note", ""},
            {"lines", QVariantList{Row{{"uid", "m1"}, {"name", "Panadol"}, {"qty", 45}, {"unit", "Tablet"}}}}},
        Row{{"id", "b2"}, {"number", 2}, {"discount", 0}, {"note", ""}, {"customer_name", ""}, {"lines", QVariantList{}}},
        Row{{"id", "b3"}, {"number", 3}, {"discount", 0}, {"customer_name", "Haji Rashid"}, {"lines", QVariantList{}}}};
    const auto keep = [&](const QVariantList& list) {
      Seed::setting("pos_bills", QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(
                                                        {{"shop", keptFor}, {"index", 0}, {"bills", list}}))
                                                        .toJson(QJsonDocument::Compact)));
    };
    keep(bills);
    const QString path = saveIn(docs.path());
    const QJsonArray inFile = parse(readAll(path)).value("device").toObject().value("open_bills").toArray();
    QStringList ids;
    for (const QJsonValue& b : inFile) ids << b.toObject().value("id").toString();
    QCOMPARE(ids, held);
    QCOMPARE(DataSnapshot::countRows(path).value("device/open_bills", -1), qint64(held.size()));
    if (!held.isEmpty()) QCOMPARE(inFile.first().toObject(), QJsonObject::fromVariantMap(bills.first().toMap()));
    QCOMPARE(AppDb::call([] { return Backup::snapshot(); }).value("device").toMap().value("open_bills").toList().size(),
             held.size());

    AppDb::call([] {
      Backup::requireHeld(AppDb::db());
      return 0;
    });
    QVariantList changed = bills;
    Row third = changed.at(2).toMap();
    third.insert("customer_name", "Haji Rashid Sahib");
    changed[2] = third;
    keep(changed);
    bool refused = false;
    try {
      AppDb::call([] {
        Backup::requireHeld(AppDb::db());
        return 0;
      });
    } catch (const ApiException&) {
      refused = true;
    }
    QCOMPARE(refused, !held.isEmpty());
  }

  // The reader that checks a written file finds every way it can be broken.
  void aFileThatIsNotWholeDoesNotReadBack_data() {
    QTest::addColumn<QByteArray>("damage");
    QTest::newRow("cut short") << QByteArray("cut");
    QTest::newRow("zeros inside") << QByteArray("zeros");
    QTest::newRow("empty") << QByteArray("empty");
    QTest::newRow("a row gone") << QByteArray("row");
    QTest::newRow("trailing bytes") << QByteArray("tail");
  }
  void aFileThatIsNotWholeDoesNotReadBack() {
    QFETCH(QByteArray, damage);
    TempDb db;
    QTemporaryDir docs;
    addCustomers(50);
    const QString path = saveIn(docs.path());
    const DataSnapshot::Counts whole = DataSnapshot::countRows(path);
    QCOMPARE(whole.value("tables/customers"), 50);
    QCOMPARE(whole.value("tables/categories"), 8);
    QCOMPARE(whole.size(), 14 + 3 + 2 + 1);  // the synced tables, the books, the device's own and its open bills
    QByteArray bytes = readAll(path);
    if (damage == "cut") bytes.chop(bytes.size() / 3);
    if (damage == "zeros") bytes.replace(bytes.size() / 2, 512, QByteArray(512, '\0'));
    if (damage == "empty") bytes.clear();
    if (damage == "row") {  // still good JSON, one customer short
      const qsizetype from = bytes.indexOf(",{\"uid\":\"bulk-7\",");
      bytes.remove(from, bytes.indexOf('}', from) + 1 - from);
    }
    if (damage == "tail") bytes += "}";
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    bool refused = false;
    try {
      refused = DataSnapshot::countRows(path) != whole;
    } catch (const ApiException&) {
      refused = true;
    }
    QVERIFY(refused);
  }

  void slugs_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("slug");
    QTest::newRow("store") << "Al-Shifa Medical Store #2" << "al-shifa-medical-store-2";
    QTest::newRow("default") << "My pharmacy" << "my-pharmacy";
    QTest::newRow("urdu only") << QString::fromUtf8("\u062F\u0648\u0627\u062E\u0627\u0646\u06C1") << "shop";
    QTest::newRow("edges") << "  --Care+Cure--  " << "care-cure";
    QTest::newRow("accents") << QString::fromUtf8("Caf\u00E9 Pharma") << "caf-pharma";
    QTest::newRow("empty") << "" << "shop";
  }
  void slugs() {
    QFETCH(QString, name);
    QFETCH(QString, slug);
    QCOMPARE(Backup::_slug(name), slug);
  }
};

int main(int argc, char** argv) {
  if (argc > 1 && qstrcmp(argv[1], kSaverFlag) == 0) return runSaver(argc, argv);
  SmallDisk::prepare(argc, argv);
  QCoreApplication app(argc, argv);
  TestBackup test;
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&test, argc, argv);
}
#include "tst_backup.moc"
