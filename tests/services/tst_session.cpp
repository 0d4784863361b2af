/*
 * Runs Session against a fake service, a temporary database and a token store in memory, from
 * start-up through sign-in, shop switch, refresh and sign-out. A typical case seeds settings and
 * records, calls a Session method, waits for its future with finish() and then compares the
 * session's cached settings, the settings table and the requests the service received. Session and
 * SyncService are singletons, so init() and cleanup() reset them around a case. Started with
 * kSwitcherFlag, the same program is instead the child process whose shop switch fails at the
 * disk, which one case kills or closes.
 */
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>
#include <cstdio>
#include <memory>

#include "net/remote_api.h"
#include "core/clock.h"
#include "core/futures.h"
#include "services/session.h"
#include "services/token_store.h"
#include "data/books.h"
#include "data/app_db.h"
#include "data/backup.h"
#include "data/data_snapshot.h"
#include "data/repo/frame.h"
#include "data/repo/settings.h"
#include "support/disk_faults.h"
#include "support/fake_service.h"
#include "support/future_wait.h"
#include "support/private_home.h"
#include "support/temp_db.h"
#include "sync/sync_service.h"
#include "data/sync_tables.h"

using Reply = FakeService::Reply;

namespace {
const QString kPassword = QStringLiteral("secret1");

qint64 count(const QString& sql) {
  return onDb([sql](Db& db) { return db.scalar(sql).toLongLong(); });
}

// Reads the table itself, not the session's cache, so a case can check that the two agree. A
// missing key and an empty value both come back as an empty string; where the difference matters,
// the rows must be counted instead.
QString stored(const QString& key) {
  return onDb([key](Db& db) { return db.scalar(QStringLiteral("SELECT value FROM settings WHERE key = ?"), {key}).toString(); });
}

// Writes beneath the session, without Session::saveSettings(). A case that wants the session to
// know these values calls restore() afterwards.
void seedSettings(const Settings& s) {
  onDb([s](Db&) {
    Repo::saveSettings(s);
    return 0;
  });
}

// One row in every synced table, a tombstone, a hidden catalogue mark and the books.
void seedShopRecords() {
  onDb([](Db& db) {
    // The uid carries the table's name, as in old-customers, so that shopRecords() can tell the
    // seeded rows from rows a sync or a case adds later.
    for (const SyncTable& t : syncTables()) db.run(QStringLiteral("INSERT INTO %1 (uid) VALUES ('old-%1')").arg(t.name));
    db.run(QStringLiteral("INSERT INTO sync_tombstones (tbl, uid, deleted_at) VALUES ('customers', 'gone', 1)"));
    db.run(QStringLiteral("INSERT INTO catalog_hidden (tbl, uid) VALUES ('medicines', 'cm1')"));
    Books::ensureChart(db);
    return 0;
  });
}

// Sums the tombstones, the hidden marks, the accounts of the books and the seeded rows that are
// left. Zero means the old shop is gone from the device; an unchanged sum means none of this was
// removed. A row with another uid, such as a sale 'late', does not move the sum and needs a check
// of its own.
qint64 shopRecords() {
  qint64 n = count(QStringLiteral("SELECT COUNT(*) FROM sync_tombstones")) +
             count(QStringLiteral("SELECT COUNT(*) FROM catalog_hidden")) +
             count(QStringLiteral("SELECT COUNT(*) FROM acc_accounts"));
  for (const SyncTable& t : syncTables())
    n += count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE uid = 'old-%1'").arg(t.name));
  return n;
}

// The documents folder the test's backups go to.
QString backupDocuments() {
  // Static, so the folder is shared by the cases and stays until the program ends; a path returned
  // earlier remains good in later checks.
  static QTemporaryDir documents;
  return documents.path();
}

// Saves a backup file of the device's records, as the question of a switch does before it
// answers yes.
QString saveBackup() {
  return AppDb::call([] { return Backup::_saveIn(backupDocuments()); });
}

// The counter's open bills as it keeps them for a shop: one bill of one line, for this customer.
QString openBill(const QString& shopId, const QString& customer) {
  // Only the shop and the customer vary, so two calls for one shop with different customers stand
  // for the same bill before and after an edit.
  const QVariantMap bill{{"id", "bill-1"},
                         {"number", 1},
                         {"customer_name", customer},
                         {"lines", QVariantList{QVariantMap{{"uid", "old-medicines"}, {"name", "Panadol"}, {"qty", 45}}}}};
  return QString::fromUtf8(
      QJsonDocument::fromVariant(QVariantMap{{"shop", shopId}, {"index", 0}, {"bills", QVariantList{bill}}})
          .toJson(QJsonDocument::Compact));
}

// What the sign-in says when the disk fails at the commit of a switch to "Noor Pharmacy" from
// "Old", whose records the backup file holds.
QString unsureSwitchWords(const QString& backup) {
  // Worded here once because two cases compare against it: one reads the message from the failed
  // future, the other from the output of the child process.
  return QStringLiteral("The disk failed while this device was being changed to Noor Pharmacy, so the change may or "
                        "may not have been kept. Nothing more can be saved now. Close Calvora and open it again: it "
                        "will then say which shop this device holds. The backup file %1 keeps the records of Old.")
      .arg(QDir::toNativeSeparators(backup));
}

// What the next start says of that switch, as the file holds it.
QString switchOutcomeWords(bool kept, const QString& backup) {
  // Both wordings name the backup file, since the old shop's records are in it whether the switch
  // was kept or not.
  const QString file = QDir::toNativeSeparators(backup);
  return kept ? QStringLiteral("The disk failed the last time this device was changed from Old to Noor Pharmacy. The "
                               "change was kept: this device now holds the records of Noor Pharmacy. The records of "
                               "Old are in the backup file %1.")
                    .arg(file)
              : QStringLiteral("The disk failed the last time this device was changed from Old to Noor Pharmacy. The "
                               "change was not kept: this device still holds the records of Old, and their backup "
                               "file %1 is kept too.")
                    .arg(file);
}

// The settings of the offline shop "Old" that the switch tests leave.
const Settings kOldShop{{"shop_id", "old-shop"}, {"shop_name", "Old"}, {"shop_mode", "offline"},
                        {"sync_cursor", "77"}, {"currency", "USD"}};

// main() looks for this as the first argument, before Qt Test reads the command line.
const char* kSwitcherFlag = "--switcher";

// The child: a device of the shop "Old" with its records, switched to the offline shop "Noor
// Pharmacy" as a sign-in does it, the backup saved at the question in the documents folder of
// the home it was given; the sync of the switch's commit fails. It says the sign-in's failure in
// one line, then waits to be killed, or closes the program ("close").
int runSwitcher(int argc, char** argv) {
  // Expects the flag, the database folder and the way to end. The exit codes tell the failures
  // apart: 2 for missing arguments, 3 when restore() does not finish, 4 when the sign-in does not
  // finish, and 5 when the parent has not killed it in twenty seconds.
  QCoreApplication app(argc, argv);
  if (argc < 4) return 2;
  qputenv("CALVORA_API_BASE", "http://127.0.0.1:9");
  // Installed before the folder is set, so that the database is opened through the layer that can
  // fail.
  DiskFaults::install();
  AppDb::setFolder(QString::fromLocal8Bit(argv[2]));
  Session& session = Session::instance();
  session.setTokenStore(std::make_unique<MemoryTokenStore>());
  seedSettings(kOldShop);
  seedShopRecords();
  if (!finish(session.restore())) return 3;
  // The reply is made up here and handed to acceptSignIn(), so the child needs no service to sign
  // in.
  const Row reply{{"token", "tok"},
                  {"user", QVariantMap{{"name", "Sara"}, {"email", "sara@example.com"}, {"role", "owner"}}},
                  {"shop", QVariantMap{{"id", "new-shop"}, {"name", "Noor Pharmacy"}, {"mode", "offline"}}}};
  QFuture<void> f = session.acceptSignIn(reply, [](const QString&) {
    // Backup::save() picks the documents folder by itself. The parent has pointed HOME at a
    // temporary folder, and looks for the file there.
    AppDb::call([] { return Backup::save(); });
    // The log then holds the switch's commit alone: a disk that loses what it did not sync loses
    // all of it. The log's first sync is of its new header, the second the commit's own.
    AppDb::call([] { AppDb::db().exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")); });
    DiskFaults::failLogSync(2);
    return QtFuture::makeReadyFuture(true);
  });
  if (!finish(f)) return 4;
  const std::optional<ApiException> refusal = futureFailure(f);
  // One line in either case: the parent reads up to the newline and compares the text.
  std::fprintf(stdout, "%s\n", refusal ? refusal->message().toUtf8().constData() : "switched");
  // Output to a pipe is buffered. Without the flush the line could still be in memory when the
  // parent kills this process, or the parent could wait for a newline that was not sent.
  std::fflush(stdout);
  if (qstrcmp(argv[3], "close") == 0) {
    AppDb::shutdown();
    return 0;
  }
  QTimer::singleShot(20000, &app, [] { QCoreApplication::exit(5); });  // never outlives its parent
  return app.exec();
}

// The shop-switch question, answered by the test; a yes first saves the backup.
struct Asker {
  int asked = 0;
  QString shopName;
  bool answer = true;
  bool backup = true;
  QString saved;  // the backup file the last yes saved
  // The returned function keeps a pointer to this Asker, which therefore has to outlive the
  // sign-in it is given to. With backup set to false it says yes without saving a file, and leaves
  // that to the case.
  Session::ConfirmSwitchShop fn() {
    return [this](const QString& name) {
      ++asked;
      shopName = name;
      // The backup is saved before the yes is given, because the switch checks for it once the
      // answer is there.
      if (answer && backup) saved = saveBackup();
      return QtFuture::makeReadyFuture(answer);
    };
  }
};
}  // namespace

class TstSession : public QObject {
  Q_OBJECT
  std::unique_ptr<FakeService> _fake;
  std::unique_ptr<TempDb> _db;
  // Points into the token store that the session owns; freshSession() sets it anew whenever it
  // replaces that store. Through it a case can plant a token, or count writes and removals.
  MemoryTokenStore* store = nullptr;
  Session& session = Session::instance();
  SyncService& sync = SyncService::instance();
  // Counts the sync runs asked for while the override of freshSession() is in place.
  int runs = 0;

  // Puts the singletons in the state of a program just started, with an empty token store, and
  // leaves the database alone. Cases therefore also use it in mid-course to play a second start
  // over the same records.
  void freshSession() {
    session._resetForTest();
    auto s = std::make_unique<MemoryTokenStore>();
    store = s.get();
    session.setTokenStore(std::move(s));
    sync._resetForTest();
    runs = 0;
    sync._runOverride = [this] {
      ++runs;
      return Futures::done();
    };
  }

  // Signs in as the owner of a new shop on the fake service; returns the shop id.
  QString signInOwner(const QString& email, const QString& mode, const QString& shopName = QStringLiteral("Shifa")) {
    const FakeService::User u = _fake->addOwner(email, kPassword, QStringLiteral("Sara"), shopName, mode);
    QFuture<void> f = session.signIn(email, kPassword);
    // An empty id tells the caller that the sign-in failed, which is why the cases check the
    // result with isEmpty() before going on.
    if (!finish(f) || failed(f)) return QString();
    return u.shopId;
  }

private slots:
  void initTestCase() { RemoteApi::setTimeouts({2000, 2000, 2000, 50}); }

  void init() {
    // A service of its own for every case: its users and tokens start empty.
    _fake = std::make_unique<FakeService>();
    QVERIFY(_fake->start());
    // The address is read after start(), once the service is listening, and set before the session
    // makes its first request.
    qputenv("CALVORA_API_BASE", _fake->base().toUtf8());
    // An empty time takes away a fixed time that a case has set.
    Clock::setNow(QDateTime());
    _db = std::make_unique<TempDb>();
    freshSession();
  }

  void cleanup() {
    // Background work may still use the database and the service after a case has ended. It has to
    // come to rest before the resets below, and those come before _db and _fake are destroyed.
    QTRY_VERIFY_WITH_TIMEOUT(!sync.running() && !sync.catalogRunning() && !session.refreshing(), 10000);
    // Delivers what finished work has queued for this thread while the objects it refers to still
    // exist.
    runQueued();
    sync._resetForTest();
    session._resetForTest();
    Clock::setNow(QDateTime());
    _db.reset();
    _fake.reset();
  }

  // --- start-up and getters ----------------------------------------------------------------

  void freshDevice() {
    QSignalSpy spy(&session, &Session::changed);
    QVERIFY(!session.ready());
    QVERIFY(finish(session.restore()));
    QVERIFY(session.ready());
    QVERIFY(session.startupError().isEmpty());
    QVERIFY(spy.count() >= 1);
    QVERIFY(!session.signedIn());
    QVERIFY(!session.hasToken());
    QCOMPARE(session.shopName(), QStringLiteral("My pharmacy"));
    QCOMPARE(session.currency(), QStringLiteral("Rs"));
    QCOMPARE(session.taxPercent(), 0.0);
    QCOMPARE(session.expiryAlertDays(), 60);
    QCOMPARE(session.reorderDefault(), 10);
    // With no profile stored the role reads as owner, so code that asks for the role has to check
    // signedIn() as well.
    QCOMPARE(session.role(), QStringLiteral("owner"));
    QCOMPARE(session.userName(), QStringLiteral("User"));
    QCOMPARE(session.userEmail(), QString());
    QCOMPARE(session.mode(), QStringLiteral("online"));
    const Row shop = session.shop();
    QCOMPARE(shop.value("name").toString(), QString());
    QCOMPARE(shop.value("currency").toString(), QStringLiteral("Rs"));
    QCOMPARE(shop.value("expiry_alert_days").toInt(), 60);
    QCOMPARE(shop.value("reorder_default").toInt(), 10);
    QCOMPARE(shop.size(), 9);
    // restore() leaves this hook in place. It is what signs the device out when the service
    // answers 401, so a case that tests that must call restore() first.
    QVERIFY(RemoteApi::instance().onAuthLost);
    QCOMPARE(_fake->count(), 0);  // signed out: no profile request
  }

  // The alert days are held between 7 and 365: 3 becomes 7 and 999 becomes 365. A value that is
  // not a whole number falls back to the default instead of being rounded, so both "abc" and
  // "30.5" give 60. The low-stock level has a floor of 0, and a tax of "nan" counts as 0.
  void settingGetters_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("alert days below") << "expiry_alert_days" << "3" << QVariant(7);
    QTest::newRow("alert days above") << "expiry_alert_days" << "999" << QVariant(365);
    QTest::newRow("alert days text") << "expiry_alert_days" << "abc" << QVariant(60);
    QTest::newRow("alert days fraction") << "expiry_alert_days" << "30.5" << QVariant(60);
    QTest::newRow("alert days") << "expiry_alert_days" << "45" << QVariant(45);
    QTest::newRow("reorder negative") << "reorder_default" << "-5" << QVariant(0);
    QTest::newRow("reorder text") << "reorder_default" << "abc" << QVariant(10);
    QTest::newRow("reorder") << "reorder_default" << "25" << QVariant(25);
    QTest::newRow("tax text") << "tax_percent" << "abc" << QVariant(0.0);
    QTest::newRow("tax nan") << "tax_percent" << "nan" << QVariant(0.0);
    QTest::newRow("tax") << "tax_percent" << "17.5" << QVariant(17.5);
    QTest::newRow("currency") << "currency" << "PKR" << QVariant("PKR");
    QTest::newRow("currency empty") << "currency" << "" << QVariant("Rs");
    QTest::newRow("shop name") << "shop_name" << "Shifa" << QVariant("Shifa");
  }
  void settingGetters() {
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QVariant, expected);
    // The text is stored as given; the limits are applied when a getter reads it.
    QVERIFY(finish(session.saveSettings({{key, value}})));
    QVariant got;
    if (key == "expiry_alert_days") got = session.expiryAlertDays();
    else if (key == "reorder_default") got = session.reorderDefault();
    else if (key == "tax_percent") got = session.taxPercent();
    else if (key == "currency") got = session.currency();
    else got = session.shopName();
    QCOMPARE(got, expected);
  }

  void saveSettingsMergesIntoTheCache() {
    QVERIFY(finish(session.saveSettings({{"a", "1"}, {"b", "2"}})));
    QSignalSpy spy(&session, &Session::changed);
    QFuture<void> f = session.saveSettings({{"b", "3"}, {"c", "4"}});
    QVERIFY(finish(f));
    QVERIFY(!failed(f));
    // Two keys saved in one call make one signal. Of the earlier values a stays at 1, b is
    // replaced by 3, and c is added.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(session.setting("a"), QStringLiteral("1"));
    QCOMPARE(session.setting("b"), QStringLiteral("3"));
    QCOMPARE(session.setting("c"), QStringLiteral("4"));
    QCOMPARE(stored("b"), QStringLiteral("3"));
    QCOMPARE(session.setting("missing"), QString());

    // A failed save changes nothing and reaches the caller.
    onDb([](Db& db) { return db.run(QStringLiteral("DROP TABLE settings")); });
    f = session.saveSettings({{"a", "9"}});
    QVERIFY(finish(f));
    QVERIFY(failed(f));
    // The cache still has 1 and no further signal came, so the cache follows the table and does
    // not run ahead of it.
    QCOMPARE(session.setting("a"), QStringLiteral("1"));
    QCOMPARE(spy.count(), 1);
  }

  void restoreTakesTheStoredAccount() {
    _fake->addOwner("sara@example.com", kPassword, "Sara", "Shifa", "offline");
    const QString token = _fake->issueToken("sara@example.com");
    seedSettings({{"account_json", R"({"user":{"name":"Old name","role":"owner"},"mode":"offline"})"},
                  {"shop_name", "Shifa"}});
    // The token and the stored profile together are what lets restore() sign in without asking the
    // service.
    store->value = token;
    QVERIFY(finish(session.restore()));
    QVERIFY(session.signedIn());
    QCOMPARE(RemoteApi::instance().token(), token);
    QCOMPARE(session.mode(), QStringLiteral("offline"));
    // An offline shop turns the online numbering off.
    QVERIFY(!Repo::onlineNumbering.load());
    // The profile is refreshed without waiting.
    QTRY_COMPARE(session.userName(), QStringLiteral("Sara"));
    QTRY_VERIFY(!session.refreshing());
    QCOMPARE(_fake->requestsTo("/auth/me").size(), 1);
    QCOMPARE(_fake->requestsTo("/auth/me").first().header("authorization"), "Bearer " + token.toUtf8());
    QCOMPARE(session.user().value("email").toString(), QStringLiteral("sara@example.com"));
  }

  // A token alone or a profile alone does not sign the device in. The text "[1,2]" is valid JSON
  // and counts as a profile although it is no object, whereas text that does not parse counts as
  // none.
  void restoreWithoutAUsableAccount_data() {
    QTest::addColumn<QString>("accountJson");
    QTest::addColumn<QString>("token");
    QTest::addColumn<bool>("hasProfile");
    QTest::newRow("no profile") << "" << "tok" << false;
    QTest::newRow("broken profile") << "{not json" << "tok" << false;
    QTest::newRow("profile not an object") << "[1,2]" << "" << true;
    QTest::newRow("no token") << R"({"user":{"name":"Sara"}})" << "" << true;
  }
  void restoreWithoutAUsableAccount() {
    QFETCH(QString, accountJson);
    QFETCH(QString, token);
    QFETCH(bool, hasProfile);
    seedSettings({{"account_json", accountJson}});
    store->value = token;
    QVERIFY(finish(session.restore()));
    QVERIFY(session.ready());
    QVERIFY(session.startupError().isEmpty());
    QCOMPARE(session.hasProfile(), hasProfile);
    QVERIFY(!session.signedIn());
    // Without a sign-in there is nobody to ask about, so no profile request may go out.
    QCOMPARE(_fake->requestsTo("/auth/me").size(), 0);
  }

  void unreadableDataBecomesTheStartupError() {
    QTemporaryDir bad;
    QFile f(bad.filePath("calvora.db"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // These bytes are not an SQLite file, so opening the database fails.
    f.write(QByteArray(4096, 'x'));
    f.close();
    AppDb::setFolder(bad.path());
    // restore() still finishes and the session becomes ready: the failure is shown through
    // startupError() and not through the future.
    QVERIFY(finish(session.restore()));
    QVERIFY(session.ready());
    QVERIFY(session.startupError().startsWith("The app could not open its data on this device. "));
    // Something has to follow the fixed sentence, namely the reason the database gave.
    QVERIFY(session.startupError().size() > QStringLiteral("The app could not open its data on this device. ").size());

    QSignalSpy spy(&session, &Session::changed);
    AppDb::setFolder(_db->path());
    QFuture<void> retry = session.retryStartup();
    // Checked before waiting: the retry takes back the ready state and the old error at once, so a
    // screen can show that it is starting again.
    QVERIFY(!session.ready());
    QVERIFY(session.startupError().isEmpty());
    QVERIFY(finish(retry));
    QVERIFY(session.ready());
    QVERIFY(session.startupError().isEmpty());
    // One signal for going back to not ready and one for becoming ready again, at the least.
    QVERIFY(spy.count() >= 2);
  }

  // --- signing in ----------------------------------------------------------------------------

  void signInOnAFreshDevice_data() {
    QTest::addColumn<QString>("mode");
    QTest::newRow("offline shop") << "offline";
    QTest::newRow("online shop") << "online";
  }
  void signInOnAFreshDevice() {
    QFETCH(QString, mode);
    _fake->addOwner("sara@example.com", kPassword, "Sara", "Shifa", mode);
    // Profile values set at the service before the sign-in, to be found as settings on the device
    // afterwards. The tax is the number 5 there and the text "5" here.
    _fake->shop(_fake->user("sara@example.com")->shopId)->profile.insert("tax_percent", 5);
    _fake->shop(_fake->user("sara@example.com")->shopId)->profile.insert("receipt_note", "Thank you");
    QSignalSpy spy(&session, &Session::changed);
    // The spaces around the email are to be removed, but the one before the password must stay,
    // which makes this first attempt fail.
    QFuture<void> f = session.signIn("  sara@example.com ", " " + kPassword);
    QVERIFY(finish(f));
    QVERIFY(failed(f));  // the password is sent as typed
    QCOMPARE(_fake->requestsTo("/auth/login").last().jsonMap().value("password").toString(), " " + kPassword);

    f = session.signIn("  sara@example.com ", kPassword);
    QVERIFY(finish(f));
    QVERIFY(!failed(f));
    const QVariantMap body = _fake->requestsTo("/auth/login").last().jsonMap();
    QCOMPARE(body.value("login").toString(), QStringLiteral("sara@example.com"));
    QCOMPARE(body.value("client").toString(), QStringLiteral("mobile"));
    QCOMPARE(body.value("device").toString(), Session::deviceName());
    // login, password, client and device, and nothing more.
    QCOMPARE(body.size(), 4);

    QVERIFY(session.signedIn());
    QVERIFY(spy.count() >= 1);
    QCOMPARE(session.mode(), mode);
    QCOMPARE(session.userName(), QStringLiteral("Sara"));
    // The stored token and the one the requests use must be the same, or the next start would sign
    // in with another.
    QCOMPARE(store->value, RemoteApi::instance().token());
    QVERIFY(_fake->tokenValid(store->value));
    QCOMPARE(stored("shop_id"), _fake->user("sara@example.com")->shopId);
    QCOMPARE(session.shopName(), QStringLiteral("Shifa"));
    QCOMPARE(session.setting("owner_name"), QStringLiteral("Sara"));
    QCOMPARE(session.setting("receipt_note"), QStringLiteral("Thank you"));
    QCOMPARE(session.setting("tax_percent"), QStringLiteral("5"));
    QCOMPARE(session.setting("expiry_alert_days"), QStringLiteral("60"));
    QCOMPARE(session.setting("reorder_default"), QStringLiteral("10"));
    const QVariantMap profile = QJsonDocument::fromJson(stored("account_json").toUtf8()).toVariant().toMap();
    QCOMPARE(profile.value("user").toMap().value("email").toString(), QStringLiteral("sara@example.com"));
    QCOMPARE(profile.value("mode").toString(), mode);
    QVERIFY(!profile.value("user").toMap().contains("token"));
    QVERIFY(!stored("account_json").contains(store->value));  // the token is never in the settings

    // An online shop starts the sync and asks for one run straight away; an offline shop does
    // neither.
    if (mode == "online") {
      QVERIFY(sync.started());
      QCOMPARE(runs, 1);
      QVERIFY(Repo::onlineNumbering.load());
    } else {
      QVERIFY(!sync.started());
      QCOMPARE(runs, 0);
      QCOMPARE(sync.state(), SyncState::offline);
    }
  }

  void refusedSignInChangesNothing() {
    _fake->addOwner("sara@example.com", kPassword, "Sara", "Shifa", "offline");
    QFuture<void> f = session.signIn("sara@example.com", "wrong");
    QVERIFY(finish(f));
    const auto e = futureFailure(f);
    QVERIFY(e);
    QCOMPARE(e->message(), QStringLiteral("Wrong email or password."));
    QCOMPARE(e->status(), 401);
    QVERIFY(!session.signedIn());
    QVERIFY(!session.hasToken());
    // A count of 0 shows that the store was not touched at all, which an empty value alone would
    // not prove.
    QCOMPARE(store->writes, 0);
    QCOMPARE(stored("shop_id"), QString());
  }

  void repliesThatCannotSignIn_data() {
    QTest::addColumn<QVariantMap>("reply");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("revoked");
    // Status 0 marks a failure found on the device, while the account refusal below carries 403 as
    // a service answer would.
    QTest::newRow("no token") << QVariantMap{{"user", QVariantMap{{"name", "A"}}}} << "Sign-in failed. Please try again." << 0
                              << false;
    QTest::newRow("super account") << QVariantMap{{"token", "super-tok"}, {"user", QVariantMap{{"is_super", true}}}}
                                   << "Use a shop account in the app." << 403 << true;
  }
  void repliesThatCannotSignIn() {
    QFETCH(QVariantMap, reply);
    QFETCH(QString, message);
    QFETCH(int, status);
    QFETCH(bool, revoked);
    // Handed over directly, because the first of these replies is one that the sign-in route of a
    // service would not normally give.
    QFuture<void> f = session.acceptSignIn(reply);
    QVERIFY(finish(f));
    const auto e = futureFailure(f);
    QVERIFY(e);
    QCOMPARE(e->message(), message);
    QCOMPARE(e->code(), QStringLiteral("error"));
    QCOMPARE(e->status(), status);
    QVERIFY(!session.hasToken());
    QCOMPARE(store->writes, 0);
    if (revoked) {
      // The refused token is ended at the service although it was not kept here, so the request
      // has to carry the token from the reply. It is sent without holding up the failure, hence
      // the wait.
      QTRY_COMPARE(_fake->requestsTo("/auth/logout").size(), 1);
      QCOMPARE(_fake->requestsTo("/auth/logout").first().header("authorization"), QByteArray("Bearer super-tok"));
    }
  }

  void superAccountOfTheServiceIsRefused() {
    FakeService::User u;
    u.email = "admin@example.com";
    u.password = kPassword;
    u.name = "Admin";
    u.isSuper = true;
    _fake->addUser(u);
    QFuture<void> f = session.signIn("admin@example.com", kPassword);
    QVERIFY(finish(f));
    const auto e = futureFailure(f);
    QVERIFY(e);
    QCOMPARE(e->message(), QStringLiteral("Use a shop account in the app."));
    QVERIFY(!session.signedIn());
  }

  void signInToTheShopOnTheDevice_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("reorder");
    QTest::newRow("online follows the reply") << "online" << "10";
    QTest::newRow("offline keeps the device's") << "offline" << "25";
  }
  // The shop id on the device equals the one in the reply, so there is no question and no removal.
  // The device's name "My Shifa" and its currency win over the service's values in both modes; the
  // low-stock level alone differs, with 10 from the service when online and the device's 25 when
  // offline.
  void signInToTheShopOnTheDevice() {
    QFETCH(QString, mode);
    QFETCH(QString, reorder);
    const FakeService::User u = _fake->addOwner("sara@example.com", kPassword, "Sara", "Shifa", mode);
    seedSettings({{"shop_id", u.shopId}, {"shop_name", "My Shifa"}, {"currency", "PKR"}, {"reorder_default", "25"}});
    seedShopRecords();
    QVERIFY(finish(session.restore()));
    // Taken after restore(), so that the sum compared later is what the device held just before
    // the sign-in.
    const qint64 records = shopRecords();
    Asker asker;
    QFuture<void> f = session.signIn("sara@example.com", kPassword, asker.fn());
    QVERIFY(finish(f));
    QVERIFY(!failed(f));
    QCOMPARE(asker.asked, 0);
    QCOMPARE(shopRecords(), records);
    QCOMPARE(session.setting("shop_name"), QStringLiteral("My Shifa"));
    QCOMPARE(session.setting("currency"), QStringLiteral("PKR"));
    QCOMPARE(session.setting("reorder_default"), reorder);
  }

  void shopSwitchRefusedKeepsEverything() {
    const FakeService::User u = _fake->addOwner("sara@example.com", kPassword, "Sara", "Noor Pharmacy", "online");
    const Settings before{{"shop_id", "old-shop"}, {"shop_name", "Old"}, {"sync_cursor", "77"}, {"account_json", ""}};
    seedSettings(before);
    seedShopRecords();
    QVERIFY(finish(session.restore()));
    const qint64 records = shopRecords();
    Asker asker;
    asker.answer = false;
    QSignalSpy spy(&session, &Session::changed);
    QFuture<void> f = session.signIn("sara@example.com", kPassword, asker.fn());
    QVERIFY(finish(f));
    const auto e = futureFailure(f);
    QVERIFY(e);
    QCOMPARE(e->message(), QStringLiteral("Sign-in cancelled. The records on this device were kept."));
    QCOMPARE(e->code(), QStringLiteral("cancelled"));
    QCOMPARE(e->status(), 0);
    QCOMPARE(asker.asked, 1);
    QCOMPARE(asker.shopName, QStringLiteral("Noor Pharmacy"));
    // The new token is ended at the service, and nothing on the device moved.
    QTRY_COMPARE(_fake->revokedTokens().size(), 1);
    QVERIFY(!session.hasToken());
    QVERIFY(!session.signedIn());
    QCOMPARE(store->writes, 0);
    QCOMPARE(shopRecords(), records);
    // Reads the table again for each seeded key, so a partly applied switch would show up here
    // even if the cache looked right.
    for (auto it = before.begin(); it != before.end(); ++it) QCOMPARE(stored(it.key()), it.value());
    // Nothing on the device changed, so listeners are not told of a change.
    QCOMPARE(spy.count(), 0);
    QVERIFY(!sync.started());
    Q_UNUSED(u);
  }

  void aFailedQuestionCountsAsNo() {
    _fake->addOwner("sara@example.com", kPassword, "Sara", "Noor", "online");
    seedSettings({{"shop_id", "old-shop"}});
    QVERIFY(finish(session.restore()));
    // A question that ends in an error, as when its screen is closed, must not be taken as consent
    // to remove records.
    QFuture<void> f = session.signIn("sara@example.com", kPassword, [](const QString&) {
      return QtFuture::makeExceptionalFuture<bool>(ApiException("screen gone"));
    });
    QVERIFY(finish(f));
    QVERIFY(futureFailure(f));
    QCOMPARE(futureFailure(f)->code(), QStringLiteral("cancelled"));
    // A default-constructed QFuture is already finished and cancelled and holds no result, so
    // there is no answer to read from it. That counts as no, too.
    f = session.signIn("sara@example.com", kPassword, [](const QString&) { return QFuture<bool>(); });
    QVERIFY(finish(f));
    QVERIFY(futureFailure(f));
    QCOMPARE(futureFailure(f)->code(), QStringLiteral("cancelled"));
    QCOMPARE(stored("shop_id"), QStringLiteral("old-shop"));
  }

  // The low-stock level shows who decides: online it is the service's 12, offline the device keeps
  // its 25.
  void shopSwitchAcceptedEmptiesTheDevice_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("reorder");
    QTest::newRow("online") << "online" << "12";
    QTest::newRow("offline") << "offline" << "25";
  }
  void shopSwitchAcceptedEmptiesTheDevice() {
    QFETCH(QString, mode);
    QFETCH(QString, reorder);
    const FakeService::User u = _fake->addOwner("sara@example.com", kPassword, "Sara", "Noor Pharmacy", mode);
    QVariantMap& profile = _fake->shop(u.shopId)->profile;
    profile.insert("phone", "042-111");
    profile.insert("reorder_default", 12);
    // Three kinds of keys are mixed here: the old shop's profile, its sync marks, and choices of
    // the device such as the language. The first two must be replaced or reset, and the last must
    // survive.
    seedSettings({{"shop_id", "old-shop"},       {"shop_name", "Old"},        {"owner_name", "Old owner"},
                  {"phone", "000"},              {"address", "Old street"},   {"receipt_note", "Old note"},
                  {"tax_percent", "16"},         {"currency", "USD"},         {"sync_cursor", "77"},
                  {"profile_at", "123"},         {"profile_pushed", "120"},   {"sync_last", "2024-01-01T00:00:00.000"},
                  {"upload_pending", "1"},       {"expiry_alert_days", "30"}, {"reorder_default", "25"},
                  {"app_lang", "ur"},            {"pos_bills", openBill("old-shop", "Kept bill")}});
    seedShopRecords();
    onDb([](Db& db) {
      // The catalogue belongs to no shop, so this row must still be there after the switch.
      return db.run(QStringLiteral("INSERT INTO catalog_medicines (uid, name) VALUES ('cm2', 'Panadol')"));
    });
    QVERIFY(finish(session.restore()));
    Asker asker;
    QFuture<void> f = session.signIn("sara@example.com", kPassword, asker.fn());
    QVERIFY(finish(f));
    QVERIFY(!failed(f));
    QCOMPARE(asker.asked, 1);
    QVERIFY(session.signedIn());

    for (const SyncTable& t : syncTables())
      QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE uid = 'old-%1'").arg(t.name)), 0);
    QCOMPARE(count("SELECT COUNT(*) FROM sync_tombstones"), 0);
    QCOMPARE(count("SELECT COUNT(*) FROM catalog_hidden"), 0);
    QCOMPARE(count("SELECT COUNT(*) FROM acc_vouchers"), 0);
    QCOMPARE(count("SELECT COUNT(*) FROM catalog_medicines"), 1);  // the shared catalogue stays
    // The flag is down again after the removal and not left raised.
    QCOMPARE(count("SELECT applying FROM sync_flag"), 0);
    // The old shop's open bills left with its records, and are in its backup with them.
    QCOMPARE(count("SELECT COUNT(*) FROM settings WHERE key = 'pos_bills'"), 0);
    // openBill() made exactly one bill, and the file was written before the yes.
    QCOMPARE(DataSnapshot::countRows(asker.saved).value("device/open_bills"), 1);
    QVERIFY(DataSnapshot::countRows(asker.saved).value("tables/medicines") > 0);

    // The new shop's profile, reset cursors; the device's own choices stay.
    QCOMPARE(stored("shop_id"), u.shopId);
    QCOMPARE(stored("shop_name"), QStringLiteral("Noor Pharmacy"));
    QCOMPARE(stored("owner_name"), QStringLiteral("Sara"));
    QCOMPARE(stored("phone"), QStringLiteral("042-111"));
    // The new shop has no address, and an absent value must clear "Old street" rather than leave
    // it in place.
    QCOMPARE(stored("address"), QString());
    QCOMPARE(stored("receipt_note"), QString());
    QCOMPARE(stored("tax_percent"), QStringLiteral("0"));
    QCOMPARE(stored("currency"), QStringLiteral("Rs"));
    QCOMPARE(stored("sync_cursor"), QStringLiteral("0"));
    QCOMPARE(stored("profile_at"), QStringLiteral("0"));
    QCOMPARE(stored("profile_pushed"), QStringLiteral("0"));
    QCOMPARE(stored("upload_pending"), QString());
    QCOMPARE(stored("expiry_alert_days"), QStringLiteral("30"));
    QCOMPARE(stored("reorder_default"), reorder);
    QCOMPARE(stored("app_lang"), QStringLiteral("ur"));
    if (mode == "online") {
      QVERIFY(sync.started());  // its first run wrote a new time
      QVERIFY(!stored("sync_last").startsWith("2024-01-01"));
    } else {
      QCOMPARE(stored("sync_last"), QString());
    }
    QCOMPARE(session.setting("shop_name"), stored("shop_name"));
  }

  // A run of the first shop still waiting on the service when the device signs out and into
  // another shop brings nothing of the first shop into the second: no record, cursor or name.
  void aRunOutlivingASwitchLeavesTheNextShopAlone() {
    // Back to the real sync, since this case is about an answer that a run is still waiting for.
    sync._runOverride = nullptr;
    QVERIFY(!signInOwner("sara@example.com", "online").isEmpty());
    QTRY_VERIFY(!sync.running());
    const QVariantMap customer{{"uid", "from-first"}, {"name", "First shop's customer"}, {"updated_at", 1000}};
    const QVariantMap late{{"changes", QVariantMap{{"customers", QVariantList{customer}}}},
                           {"version", 99},
                           {"more", false},
                           {"shop", QVariantMap{{"name", "Shifa"}, {"phone", "0300-1111111"}, {"profile_updated_at", 5000}}}};
    // The delay leaves time for the sign-out and the second sign-in while the first shop's answer
    // is held back. That answer carries a customer, version 99 and a phone number, so that a leak
    // into records, cursor or profile can be told apart.
    _fake->queueReply("/sync/pull", Reply::slow(1500, Reply::json(late)));
    const qsizetype pulls = _fake->requestsTo("/sync/pull").size();
    QFuture<void> run = sync.sync();
    // The request has to reach the service before the sign-out; otherwise the run might end
    // without having asked.
    QTRY_COMPARE(_fake->requestsTo("/sync/pull").size(), pulls + 1);
    QVERIFY(finish(session.signOut()));

    const FakeService::User u = _fake->addOwner("bilal@example.com", kPassword, "Bilal", "Noor Pharmacy", "online");
    Asker asker;
    QFuture<void> in = session.signIn("bilal@example.com", kPassword, asker.fn());
    QVERIFY(finish(in));
    QVERIFY(!failed(in));
    QCOMPARE(asker.asked, 1);
    // Guards the case itself: had the run ended earlier, the checks below would pass without
    // proving anything.
    QVERIFY(!run.isFinished());  // the first shop's answer is still on its way
    QVERIFY(finish(run));
    QTRY_VERIFY(!sync.running());
    runQueued();

    QCOMPARE(count("SELECT COUNT(*) FROM customers WHERE uid = 'from-first'"), 0);
    // 99 is the version in the late answer and would become the cursor if that answer were taken.
    QVERIFY(stored("sync_cursor") != QStringLiteral("99"));
    QCOMPARE(stored("shop_id"), u.shopId);
    QCOMPARE(stored("shop_name"), QStringLiteral("Noor Pharmacy"));
    QCOMPARE(stored("phone"), QString());
    // The cache must not hold a cursor that the table does not.
    QCOMPARE(session.setting("sync_cursor"), stored("sync_cursor"));
    QCOMPARE(session.shopName(), QStringLiteral("Noor Pharmacy"));
    // The second shop's own run followed, and its state is its own.
    QVERIFY(sync.started());
    QCOMPARE(sync.state(), SyncState::idle);
  }

  // A yes to the switch removes nothing unless a backup checked whole holds every record: none
  // saved, or a record come in since, keeps the device as it was and ends the new sign-in.
  void aSwitchWithoutAWholeBackupRemovesNothing_data() {
    QTest::addColumn<QString>("since");
    QTest::newRow("no backup") << "";
    QTest::newRow("a sale since the backup") << "sale";
    QTest::newRow("an open bill changed since the backup") << "bill";
  }
  void aSwitchWithoutAWholeBackupRemovesNothing() {
    QFETCH(QString, since);
    // An empty text in the column means that no backup is saved at all; the two other rows save
    // one and then change a record.
    const bool saved = !since.isEmpty();
    _fake->addOwner("sara@example.com", kPassword, "Sara", "Noor Pharmacy", "offline");
    const Settings before{{"shop_id", "old-shop"}, {"shop_name", "Old"}, {"sync_cursor", "77"},
                          {"pos_bills", openBill("old-shop", "First")}};
    seedSettings(before);
    seedShopRecords();
    QVERIFY(finish(session.restore()));
    Asker asker;
    asker.backup = false;
    Session::ConfirmSwitchShop ask = asker.fn();
    // Follows the bill text that should be on the device at the end: the first one, or the changed
    // one when the case edits it.
    QString bills = before.value("pos_bills");
    if (saved)
      ask = [&](const QString& name) {
        // The order is the point: first the file, then the change it cannot contain, then the yes.
        saveBackup();
        if (since == "sale") onDb([](Db& db) { return db.run(QStringLiteral("INSERT INTO sales (uid) VALUES ('late')")); });
        else seedSettings({{"pos_bills", bills = openBill("old-shop", "Changed")}});
        return asker.fn()(name);
      };
    // The late sale has another uid than the seeded rows, so this sum holds in all three rows of
    // the table; the sale is counted separately further down.
    const qint64 records = shopRecords();
    const qint64 accounts = count("SELECT COUNT(*) FROM acc_accounts");
    QFuture<void> f = session.signIn("sara@example.com", kPassword, ask);
    QVERIFY(finish(f));
    QVERIFY(failed(f));
    QCOMPARE(futureFailure(f)->message(),
             QStringLiteral("The records on this device were kept: the backup file does not hold all of them. "
                            "Please try again."));
    // The removal must not have begun: records, books and settings are compared one after another
    // with what was there before.
    QCOMPARE(shopRecords(), records);
    QCOMPARE(count("SELECT COUNT(*) FROM acc_accounts"), accounts);
    QCOMPARE(count("SELECT COUNT(*) FROM sales WHERE uid = 'late'"), since == "sale" ? 1 : 0);
    QCOMPARE(stored("pos_bills"), bills);
    for (auto it = before.begin(); it != before.end(); ++it)
      if (it.key() != "pos_bills") QCOMPARE(stored(it.key()), it.value());
    // The service had already given a token when the switch was refused, so that token has to be
    // ended there.
    QTRY_COMPARE(_fake->revokedTokens().size(), 1);
    QVERIFY(!session.hasToken());
    QVERIFY(!session.signedIn());
    QCOMPARE(store->writes, 0);
  }

  // A disk that fails to write while the device changes shop: the removal of the old shop and
  // the new shop's settings go in one write, so the device holds the one shop or the other,
  // whole, never the old shop's settings over emptied records. A failure at that write's commit
  // is told as a change that may or may not have been kept, and nothing more is written; the
  // next start says which shop the device holds, and the backup saved for the switch stays as it
  // was through the next sign-in.
  void aSwitchTheDiskFailsHoldsOneShopWhole_data() {
    QTest::addColumn<int>("failingSync");
    QTest::newRow("the first write after the question") << 1;
    QTest::newRow("the second write after the question") << 2;
  }
  // The failing sync may or may not hit the commit of the switch, and after a failure the file may
  // hold either shop. The case therefore does not fix the outcome beforehand: it finds out which
  // one came about and then demands that everything else fits it.
  void aSwitchTheDiskFailsHoldsOneShopWhole() {
    QFETCH(int, failingSync);
    DiskFaults::install();
    AppDb::setFolder(_db->path());  // opened again, through the failing layer
    const FakeService::User u = _fake->addOwner("sara@example.com", kPassword, "Sara", "Noor Pharmacy", "offline");
    seedSettings(kOldShop);
    seedShopRecords();
    QVERIFY(finish(session.restore()));
    const qint64 records = shopRecords();
    QTemporaryDir documents;
    QString backup;
    int asked = 0;
    const Session::ConfirmSwitchShop ask = [&](const QString&) {
      ++asked;
      backup = AppDb::call([&] { return Backup::_saveIn(documents.path()); });
      return QtFuture::makeReadyFuture(true);
    };
    const Session::ConfirmSwitchShop askThenFail = [&](const QString& name) {
      QFuture<bool> yes = ask(name);
      // Set after ask() has saved the backup, so the syncs counted are those that follow the
      // question and the backup itself is not disturbed.
      DiskFaults::failLogSync(failingSync);
      return yes;
    };
    QFuture<void> f = session.signIn("sara@example.com", kPassword, askThenFail);
    QVERIFY(finish(f));
    // Shows that the sign-in did write through the failing layer; with no sync seen, the case
    // would have tested nothing.
    QVERIFY(DiskFaults::logSyncs() >= 1);
    DiskFaults::clear();
    const DataSnapshot::Counts held = DataSnapshot::countRows(backup);
    QVERIFY(Backup::_records(held) > 0);
    const bool unsure = failed(f);
    if (unsure) {
      const auto e = futureFailure(f);
      QVERIFY(e);
      QCOMPARE(e->message(), unsureSwitchWords(backup));
      QCOMPARE(e->code(), QStringLiteral("disk_failed_unsure"));
      QVERIFY(AppDb::call([] { return AppDb::diskFailed(); }));
      // After an unsure commit the session goes on showing the old shop, since the new settings
      // may not be in the file.
      for (auto it = kOldShop.begin(); it != kOldShop.end(); ++it) QCOMPARE(session.setting(it.key()), it.value());
      QVERIFY(!session.signedIn());
      QCOMPARE(store->writes, 0);
      QTRY_COMPARE(_fake->revokedTokens().size(), 1);
    } else {
      QCOMPARE(shopRecords(), 0);
      QCOMPARE(stored("shop_id"), u.shopId);
      QCOMPARE(stored("currency"), QStringLiteral("Rs"));
      QVERIFY(session.signedIn());
    }
    QTRY_VERIFY_WITH_TIMEOUT(!sync.running() && !sync.catalogRunning() && !session.refreshing(), 10000);

    // The next start: the file opened afresh holds one shop whole, and says which when the
    // switch was unsure.
    finish(session.signOut());
    AppDb::setFolder(_db->path());
    freshSession();
    QVERIFY(finish(session.restore()));
    // The shop id decides what to expect. With the new id the old records must be gone, and with
    // the old id all of them must be there together with the old settings.
    const bool switched = stored("shop_id") == u.shopId;
    if (switched) {
      QCOMPARE(shopRecords(), 0);
      QCOMPARE(stored("currency"), QStringLiteral("Rs"));
    } else {
      QCOMPARE(shopRecords(), records);
      for (auto it = kOldShop.begin(); it != kOldShop.end(); ++it) QCOMPARE(stored(it.key()), it.value());
      QCOMPARE(stored("account_json"), QString());
    }
    // The notice appears after an unsure switch and not after one that went through.
    QCOMPARE(session.unsureSwitchText(), unsure ? switchOutcomeWords(switched, backup) : QString());

    // With the disk sound again the sign-in goes through, and the old shop's file still holds
    // every record it held.
    f = session.signIn("sara@example.com", kPassword, ask);
    QVERIFY(finish(f));
    QVERIFY(!failed(f));
    QCOMPARE(shopRecords(), 0);
    QCOMPARE(stored("shop_id"), u.shopId);
    // The first sign-in asked once. The second asks again only if the device still holds the old
    // shop, which makes two.
    QCOMPARE(asked, switched ? 1 : 2);
    // When the question came a second time, ask() has put the newer file's path in backup. Either
    // way the file named there has to hold the same counts as the first one did.
    QCOMPARE(DataSnapshot::countRows(backup), held);
    QCOMPARE(DataSnapshot::shopIdOf(backup).value_or("none"), QStringLiteral("old-shop"));
    session.dropUnsureSwitch();
    QVERIFY(session.unsureSwitchText().isEmpty());
    // Dropping the notice leaves no -switch file beside the database, so a later start has nothing
    // to report.
    QVERIFY(!QFileInfo::exists(AppDb::filePath() + "-switch"));
  }

  // The disk fails at the commit of a switch, and the program is then killed before anything
  // else is written, or closed: no mark spares the file its check, the next start reads it whole
  // and says which shop the device holds, as the log kept the switch or the disk lost it, and the
  // backup of the shop it left is there either way.
  void aSwitchTheDiskFailedIsToldAtTheNextStart_data() {
    // The rows differ in how the child ends and in whether the log survives. A lost log is tried
    // with a killed child, and the closed child keeps its log.
    QTest::addColumn<QString>("end");
    QTest::addColumn<bool>("logLost");
    QTest::newRow("killed, the log kept") << "kill" << false;
    QTest::newRow("killed, the log lost") << "kill" << true;
    QTest::newRow("closed") << "close" << false;
  }
  void aSwitchTheDiskFailedIsToldAtTheNextStart() {
    QFETCH(QString, end);
    QFETCH(bool, logLost);
    const QString folder = _db->path();
    const QString file = QDir(folder).filePath("calvora.db");
    QTemporaryDir home;
    AppDb::setFolder(QDir(folder).filePath("parked"));  // the file is the child's alone
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Sends the child's documents and configuration to a temporary folder, so its backup lands
    // where this case can find it and the user's own folders stay out of it.
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", QDir(home.path()).filePath(".config"));
    child.setProcessEnvironment(env);
    // The child's error output goes to that of the test, while its standard output stays readable
    // here for the one line expected.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The test program starts itself; main() sees the flag and becomes the switcher.
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kSwitcherFlag), folder, end});
    QVERIFY2(child.waitForStarted(5000), "the child did not start");
    QByteArray said;
    QElapsedTimer waited;
    waited.start();
    // Ends at the first whole line, after thirty seconds, or when the child stops running, so a
    // child that fails early does not hold the case up for the full time.
    while (!said.contains('\n') && waited.elapsed() < 30000 && child.state() == QProcess::Running)
      if (child.waitForReadyRead(200)) said += child.readAll();
    // Picks up what arrived between the last read and the end of the loop.
    said += child.readAll();
    const QStringList backups =
        QDir(QDir(home.path()).filePath("Documents/Calvora Backups")).entryList({"calvora-*.json"}, QDir::Files);
    // Exactly one file, the one saved at the question.
    QCOMPARE(backups.size(), 1);
    const QString backup = QDir(home.path()).filePath("Documents/Calvora Backups/" + backups.first());
    QCOMPARE(QString::fromUtf8(said.trimmed()), unsureSwitchWords(backup));
    if (end == QLatin1String("kill")) {
      child.kill();
      QVERIFY(child.waitForFinished(5000));
      // QProcess reports a killed process as a crash exit, which also shows that the child had not
      // ended by itself before the kill.
      QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    } else {
      QVERIFY(child.waitForFinished(10000));
      QCOMPARE(child.exitStatus(), QProcess::NormalExit);
      QCOMPARE(child.exitCode(), 0);
    }
    // With this mark absent, the next start has to read the database in full.
    QVERIFY(!QFileInfo::exists(file + "-checked"));
    // The commit of the switch is still in the log and not yet in the main file, which is what
    // makes the next step possible.
    QVERIFY(QFileInfo::exists(file + "-wal"));
    // Emptying the log plays a disk that lost what was not synced. The child had moved everything
    // earlier into the main file, so the switch alone disappears and the old shop's records
    // remain.
    if (logLost) QVERIFY(QFile::resize(file + "-wal", 0));

    AppDb::setFolder(folder);
    QVERIFY(finish(session.restore()));
    QVERIFY(session.startupError().isEmpty());
    QFuture<AppDb::FileCheck> check = AppDb::checkFile();
    QVERIFY(finish(check));
    QCOMPARE(check.result().detail, QStringLiteral("ok"));  // read whole
    QCOMPARE(stored("shop_id"), logLost ? QStringLiteral("old-shop") : QStringLiteral("new-shop"));
    // Kept is the opposite of logLost: with the log the device holds the new shop, without it the
    // old one.
    QCOMPARE(session.unsureSwitchText(), switchOutcomeWords(!logLost, backup));
    const DataSnapshot::Counts inBackup = DataSnapshot::countRows(backup);
    QVERIFY(Backup::_records(inBackup) > 0);
    QCOMPARE(DataSnapshot::shopIdOf(backup).value_or("none"), QStringLiteral("old-shop"));
    // With the switch lost, the database must hold as many records as the backup taken just before
    // it; with the switch kept, none of the seeded ones.
    if (logLost) QCOMPARE(Backup::_records(AppDb::call([] { return Backup::_count(AppDb::db()); })), Backup::_records(inBackup));
    else QCOMPARE(shopRecords(), 0);
    // Said until the person has read it.
    QSignalSpy spy(&session, &Session::changed);
    session.dropUnsureSwitch();
    QCOMPARE(spy.count(), 1);
    QVERIFY(!QFileInfo::exists(file + "-switch"));
    // One more start over the same file, to show that the notice does not come back once it was
    // dropped.
    freshSession();
    QVERIFY(finish(session.restore()));
    QVERIFY(session.unsureSwitchText().isEmpty());
  }

  // Backups of two shops of one slug (one name, or names of Urdu letters only) saved on one day
  // at the switches between them: each keeps a file of its own, and the first keeps the name
  // of the day.
  void switchesOnOneDayKeepEachShopsBackup_data() {
    // The slug is the part of the file name made from the shop's name. Two equal names give the
    // same one, and names without a letter it can use both become "shop".
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("slug");
    QTest::newRow("one name") << "My Pharmacy" << "My Pharmacy" << "my-pharmacy";
    QTest::newRow("Urdu names") << QString::fromUtf8("\u062F\u0648\u0627\u062E\u0627\u0646\u06C1")
                                << QString::fromUtf8("\u0634\u0641\u0627 \u062E\u0627\u0646\u06C1") << "shop";
  }
  void switchesOnOneDayKeepEachShopsBackup() {
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, slug);
    // A fixed day, because the date is part of the file name compared below.
    Clock::setNow(QDateTime(QDate(2025, 7, 1), QTime(9, 0)));
    const FakeService::User a = _fake->addOwner("a@example.com", kPassword, "Asad", first, "offline");
    const FakeService::User c = _fake->addOwner("c@example.com", kPassword, "Chand", second, "offline");
    QTemporaryDir documents;
    const Session::ConfirmSwitchShop ask = [&](const QString&) {
      AppDb::call([&] { return Backup::_saveIn(documents.path()); });
      return QtFuture::makeReadyFuture(true);
    };
    QVERIFY(finish(session.signIn("a@example.com", kPassword, ask)));
    seedShopRecords();
    const qint64 records = shopRecords();
    // The first round leaves shop a for shop c and backs up a; the second goes back to a and backs
    // up c. That makes two files of the same day and the same slug.
    for (const QString& email : {QStringLiteral("c@example.com"), QStringLiteral("a@example.com")}) {
      QVERIFY(finish(session.signOut()));
      QFuture<void> f = session.signIn(email, kPassword, ask);
      QVERIFY(finish(f));
      QVERIFY(!failed(f));
    }
    const QDir folder(QDir(documents.path()).filePath("Calvora Backups"));
    const QString day = folder.filePath("calvora-" + slug + "-2025-07-01");
    // entryList() sorts by name and - comes before the full stop, so the file ending in -2 stands
    // first although it was saved second.
    QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden),
             (QStringList{"calvora-" + slug + "-2025-07-01-2.json", "calvora-" + slug + "-2025-07-01.json"}));
    QCOMPARE(DataSnapshot::shopIdOf(day + ".json").value_or("none"), a.shopId);
    QCOMPARE(DataSnapshot::shopIdOf(day + "-2.json").value_or("none"), c.shopId);
    // A file that cannot be opened gives an empty text, which then fails the search for the first
    // table.
    const QByteArray saved = [&] {
      QFile f(day + ".json");
      return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // The first file must still hold the rows of shop a; had the second backup been written over
    // it, they would be missing.
    for (const SyncTable& t : syncTables()) QVERIFY2(saved.contains("\"old-" + t.name.toUtf8() + '"'), qPrintable(t.name));
    QVERIFY(records > 0);
  }

  // What a backup cut off by a kill left behind goes at the next start.
  void theStartRemovesAnUnfinishedBackup() {
    // Gives the program a home folder of its own, so that the clean-up at start touches this
    // folder and not the user's.
    const PrivateHome home;
    const QDir folder(QDir(home.path()).filePath("Documents/Calvora Backups"));
    QVERIFY(folder.mkpath("."));
    // Only the first name is that of an unfinished backup: hidden, with extra letters after .json.
    // The finished backup and the unrelated file must stay, even though the text written to all
    // three is equally cut short. They are listed in name order to match entryList().
    const QStringList names{".calvora-shifa-2025-07-01.json.a1B2c3", "calvora-shifa-2025-07-01.json", "notes.txt"};
    for (const QString& name : names) {
      QFile f(folder.filePath(name));
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write("{\"format\":\"calvora-data\",");
    }
    QVERIFY(finish(session.restore()));
    QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden), names.mid(1));
  }

  void theTwelveResetKeys() {
    const Settings reset = Session::shopResetSettings();
    QCOMPARE(reset.size(), 12);
    // The fallback "missing" tells a key that is present and empty from one that is not there,
    // which would otherwise both read as empty. Nine keys are emptied here and three set to "0"
    // below, which makes the twelve.
    for (const char* k : {"shop_name", "owner_name", "phone", "address", "receipt_note", "tax_percent", "currency",
                          "sync_last", "upload_pending"})
      QCOMPARE(reset.value(k, "missing"), QString());
    for (const char* k : {"sync_cursor", "profile_at", "profile_pushed"}) QCOMPARE(reset.value(k), QStringLiteral("0"));
    // The alert days are the device's own choice and survive a switch by sign-in; the shop id is
    // not among the reset values either.
    QVERIFY(!reset.contains("expiry_alert_days"));
    QVERIFY(!reset.contains("shop_id"));
  }

  // --- signing up ----------------------------------------------------------------------------

  void signUpSendsTheFormAndSignsIn_data() {
    // A code of spaces counts as no code, and then the field is left out of the request rather
    // than sent empty.
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("sent");
    QTest::newRow("no code") << "" << false;
    QTest::newRow("blank code") << "  " << false;
    QTest::newRow("code") << " 123456 " << true;
  }
  void signUpSendsTheFormAndSignsIn() {
    QFETCH(QString, code);
    QFETCH(bool, sent);
    // A device that holds another shop switches without a question: the registration asks first.
    seedSettings({{"shop_id", "old-shop"},
                  {"shop_name", "Old"},
                  {"expiry_alert_days", "100"},
                  {"reorder_default", "25"},
                  {"roles_matrix_json", "{\"manager\":[]}"}});
    seedShopRecords();
    QVERIFY(finish(session.restore()));
    saveBackup();  // as the registration's question does
    // The spaces around email, code, name, phone and shop name are there to be trimmed.
    QFuture<void> f = session.signUp(" new@example.com ", code, "offline", " Sara ", "secret12", " 0300 ", " New Shop ");
    QVERIFY(finish(f));
    QVERIFY2(!failed(f), qPrintable(futureFailure(f) ? futureFailure(f)->message() : QString()));
    const QVariantMap body = _fake->requestsTo("/auth/signup").last().jsonMap();
    QCOMPARE(body.value("shop_name").toString(), QStringLiteral("New Shop"));
    QCOMPARE(body.value("owner_name").toString(), QStringLiteral("Sara"));
    QCOMPARE(body.value("phone").toString(), QStringLiteral("0300"));
    QCOMPARE(body.value("email").toString(), QStringLiteral("new@example.com"));
    QCOMPARE(body.value("password").toString(), QStringLiteral("secret12"));
    QCOMPARE(body.value("mode").toString(), QStringLiteral("offline"));
    QCOMPARE(body.value("client").toString(), QStringLiteral("mobile"));
    QCOMPARE(body.value("app_build").toDouble(), 27.0);
    QVERIFY(body.value("app_build").typeId() != QMetaType::QString);
    QCOMPARE(body.value("device").toString(), Session::deviceName());
    QCOMPARE(body.contains("email_code"), sent);
    if (sent) QCOMPARE(body.value("email_code").toString(), QStringLiteral("123456"));

    QVERIFY(session.signedIn());
    QCOMPARE(session.mode(), QStringLiteral("offline"));
    QCOMPARE(session.shopName(), QStringLiteral("New Shop"));
    QCOMPARE(shopRecords(), 0);
    // The new shop starts from the defaults, not from the old shop's choices.
    QCOMPARE(session.expiryAlertDays(), 60);
    QCOMPARE(session.reorderDefault(), 10);
    // The old shop's table of roles must not decide what the staff of the new shop may do.
    QCOMPARE(session.setting("roles_matrix_json"), QString());
  }

  void signUpRefusalReachesTheCaller() {
    _fake->addOwner("taken@example.com", kPassword, "Sara", "Shifa", "online");
    QFuture<void> f = session.signUp("taken@example.com", "", "online", "Sara", "secret12", "0300", "Shop");
    QVERIFY(finish(f));
    const auto e = futureFailure(f);
    QVERIFY(e);
    // The service's own code is passed on, so a caller can tell a taken address from other
    // failures.
    QCOMPARE(e->code(), QStringLiteral("EMAIL_TAKEN"));
    QVERIFY(!session.signedIn());
  }

  // --- profile refresh -----------------------------------------------------------------------

  void refreshRunsOneAtATime() {
    QVERIFY(!signInOwner("sara@example.com", "online").isEmpty());
    // These device values differ from the service's, so that it shows below which side a refresh
    // follows.
    QVERIFY(finish(session.saveSettings({{"reorder_default", "40"}, {"shop_name", "Device name"}})));
    _fake->user("sara@example.com")->name = "Sara Khan";
    _fake->shop(_fake->user("sara@example.com")->shopId)->profile.insert("reorder_default", 15);
    _fake->shop(_fake->user("sara@example.com")->shopId)->profile.insert("phone", "111");
    _fake->clearRequests();
    // The delay keeps the first refresh running while the second is asked for.
    _fake->queueReply("/auth/me", Reply::slow(300, Reply::json(QVariantMap{})));
    QFuture<void> first = session.refreshProfile();
    QVERIFY(session.refreshing());
    QFuture<void> second = session.refreshProfile();
    // The second call does not wait for the first: its future is finished at once, and no second
    // request goes out.
    QVERIFY(second.isFinished());
    QVERIFY(finish(first));
    QVERIFY(!session.refreshing());
    QCOMPARE(_fake->requestsTo("/auth/me").size(), 1);
    // That reply had no user: it is not taken (the role would read as the owner's).
    QCOMPARE(session.userName(), QStringLiteral("Sara"));

    QSignalSpy spy(&session, &Session::changed);
    QVERIFY(finish(session.refreshProfile()));
    QCOMPARE(session.userName(), QStringLiteral("Sara Khan"));
    QVERIFY(spy.count() >= 1);
    // Online with a shop name set: the shop fields are the sync's, only the low-stock level follows.
    QCOMPARE(session.setting("shop_name"), QStringLiteral("Device name"));
    QCOMPARE(session.setting("phone"), QString());
    // The service's 15 replaces the 40 saved on the device.
    QCOMPARE(session.setting("reorder_default"), QStringLiteral("15"));
  }

  void refreshFailuresAreSwallowed() {
    QVERIFY(!signInOwner("sara@example.com", "offline").isEmpty());
    // Two errors are queued, so that a second attempt would fail as well.
    _fake->queueReply("/auth/me", Reply::error(500, "Down"));
    _fake->queueReply("/auth/me", Reply::error(500, "Down"));
    QFuture<void> f = session.refreshProfile();
    QVERIFY(finish(f));
    QVERIFY(!failed(f));
    QVERIFY(!session.refreshing());
    QVERIFY(session.signedIn());
    QCOMPARE(session.userName(), QStringLiteral("Sara"));
  }

  void aRefreshAnsweredAfterSignOutIsDropped() {
    QVERIFY(!signInOwner("sara@example.com", "offline").isEmpty());
    // The name in this late answer would bring a profile back after the sign-out if it were taken.
    _fake->queueReply("/auth/me", Reply::slow(400, Reply::json(QVariantMap{{"user", QVariantMap{{"name", "Late"}}}})));
    QFuture<void> refresh = session.refreshProfile();
    QVERIFY(finish(session.signOut()));
    QVERIFY(finish(refresh));
    runQueued();
    QVERIFY(!session.hasProfile());
    QCOMPARE(stored("account_json"), QString());
  }

  // The answer came before the sign-out, but was still being stored when the sign-out ended.
  void aRefreshStoredAcrossSignOutIsDropped() {
    QVERIFY(!signInOwner("sara@example.com", "offline").isEmpty());
    QSemaphore hold;
    // Blocks the database worker until hold is released. The job refers to a local of this case,
    // so it must be let go before the case returns.
    QFuture<void> busy = AppDb::run([&hold] { hold.acquire(); });
    QFuture<void> refresh = session.refreshProfile();
    QTRY_COMPARE(_fake->requestsTo("/auth/me").size(), 1);
    runEventsFor(300);  // the answer arrives; its write waits behind the busy database
    QFuture<void> out = session.signOut();
    // The token and the profile in memory go at once, although the database is still blocked and
    // nothing can be stored yet.
    QTRY_VERIFY(!session.hasToken());
    QVERIFY(!session.hasProfile());
    // Now the waiting write of the refresh and the clearing by the sign-out both run. Whatever
    // their order, no profile may be left in the table or in the cache.
    hold.release();
    QVERIFY(finish(busy));
    QVERIFY(finish(out));
    QVERIFY(finish(refresh));
    runQueued();
    QVERIFY(!session.hasProfile());
    QVERIFY(!session.signedIn());
    QCOMPARE(stored("account_json"), QString());
    QCOMPARE(session.setting("account_json"), QString());
  }

  // --- signing out ---------------------------------------------------------------------------

  void signOutRevokesAndKeepsTheRecords() {
    QVERIFY(!signInOwner("sara@example.com", "online").isEmpty());
    QVERIFY(finish(session.restore()));
    const QString token = RemoteApi::instance().token();
    QVERIFY(_fake->tokenValid(token));
    seedShopRecords();
    const qint64 records = shopRecords();
    // The sign-in has already asked for a run, so the last one is counted from here.
    const int runsBefore = runs;
    QSignalSpy spy(&session, &Session::changed);
    QFuture<void> f = session.signOut();
    QVERIFY(finish(f));
    QVERIFY(!failed(f));
    QCOMPARE(runs, runsBefore + 1);  // one last run before stopping
    QVERIFY(!sync.started());
    QCOMPARE(sync.state(), SyncState::offline);
    // The token is ended at the service without the sign-out waiting for it, hence the repeated
    // check.
    QTRY_VERIFY(_fake->revokedTokens().contains(token));
    QVERIFY(!session.hasToken());
    QVERIFY(!session.signedIn());
    QVERIFY(!session.hasProfile());
    QCOMPARE(store->value, QString());
    QVERIFY(store->removes >= 1);
    QCOMPARE(stored("account_json"), QString());
    QVERIFY(spy.count() >= 1);
    QCOMPARE(shopRecords(), records);
    QCOMPARE(stored("shop_name"), QStringLiteral("Shifa"));
    // The shop id stays with the records, so the next sign-in to the same shop needs no question
    // and removes nothing.
    QVERIFY(!stored("shop_id").isEmpty());
  }

  void anAnswer401SignsTheDeviceOut() {
    QVERIFY(!signInOwner("sara@example.com", "online").isEmpty());
    // Puts the hook for a lost sign-in in place, which the answer below is to set off.
    QVERIFY(finish(session.restore()));
    QTRY_VERIFY(!session.refreshing());
    QVERIFY(session.signedIn());
    QVERIFY(sync.started());
    seedShopRecords();
    const qint64 records = shopRecords();
    _fake->queueReply("/team", Reply::error(401, "Please sign in again.", "UNAUTHORIZED"));
    QSignalSpy spy(&session, &Session::changed);
    // Goes straight to RemoteApi and not through a Session method, to show that a 401 on an
    // ordinary request is enough.
    QFuture<QVariant> f = RemoteApi::instance().remoteGet("/team");
    QVERIFY(finish(f));
    QVERIFY(futureFailure(f));
    QCOMPARE(futureFailure(f)->status(), 401);
    QVERIFY(!session.signedIn());
    QVERIFY(!session.hasToken());
    // The token is dropped at once; stopping the sync and clearing the stored profile and token
    // follow shortly after, so these are waited for.
    QTRY_VERIFY(!sync.started());
    QTRY_COMPARE(stored("account_json"), QString());
    QTRY_COMPARE(store->value, QString());
    QTRY_VERIFY(spy.count() >= 1);
    QCOMPARE(shopRecords(), records);
    QCOMPARE(_fake->requestsTo("/auth/logout").size(), 0);  // the service already ended it
  }

  // --- shop profile --------------------------------------------------------------------------

  void saveShopStampsTheProfileAndSchedulesASync() {
    QVERIFY(!signInOwner("sara@example.com", "online").isEmpty());
    Clock::setNow(QDateTime(QDate(2025, 3, 1), QTime(9, 30)));
    QFuture<void> f = session.saveShop({{"shop_name", "Shifa Plus"}, {"phone", "042"}});
    QVERIFY(finish(f));
    QCOMPARE(stored("shop_name"), QStringLiteral("Shifa Plus"));
    // Exact because the clock stands still; this stamp marks when the shop's profile was last
    // changed here.
    QCOMPARE(stored("profile_at"), QString::number(Clock::nowMs()));
    // The sync is put on the timer and not run at once, so several edits in a row can share one
    // run.
    QVERIFY(sync.debounceTimer()->isActive());
  }

  void deviceNameIsOneLine() {
    const QString name = Session::deviceName();
    QVERIFY(!name.isEmpty());
    // simplified() turns line breaks and runs of spaces into single spaces and trims the ends, so
    // an equal text has none of them.
    QCOMPARE(name, name.simplified());
  }
};

int main(int argc, char** argv) {
  // Decided before the application object is made, because runSwitcher() makes its own and a
  // process can have just one at a time.
  if (argc > 1 && qstrcmp(argv[1], kSwitcherFlag) == 0) return runSwitcher(argc, argv);
  QCoreApplication app(argc, argv);
  TstSession test;
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&test, argc, argv);
}
#include "tst_session.moc"
