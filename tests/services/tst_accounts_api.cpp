/*
 * Sends account and money-account calls through ApiClient and checks whether the fake online
 * service or the temporary database on this device answered them. The tests sign in with a role, a
 * shop mode and rights, clear the recorded requests, then compare the outcome of a call with what
 * the fake received and what the tables hold. CALVORA_API_BASE decides where online requests go,
 * so a test can cut and restore the connection midway. The session, the showingLocal flag and the
 * environment outlive a single test, so init and cleanup put them back around each one.
 */
#include <QSignalSpy>
#include <QtTest>

#include "data/app_db.h"
#include "services/accounts_api.h"
#include "services/api_client.h"
#include "services/session.h"
#include "support/fake_service.h"
#include "support/future_wait.h"
#include "support/sign_in.h"
#include "support/temp_db.h"

// The books' paths: answered on this device for an offline shop, online for an online one, and
// from this device again while the online service cannot be reached.
class TestAccountsApi : public QObject {
  Q_OBJECT
  FakeService fake;
  ApiClient& api = ApiClient::instance();
  std::unique_ptr<TempDb> _db;
  QByteArray _base;

  // Builds the sign-in reply by hand and gives it to Session::acceptSignIn, so no login request is
  // needed. An owner is always registered first, because that creates the shop; any other role
  // becomes a second user with the owner's shopId.
  void signIn(const QString& role, const QString& mode, const QVariant& perms = {}) {
    // The fake knows the same user, so that a profile refresh keeps the role and the rights.
    const FakeService::User owner = fake.addOwner("owner-" + role + "@example.com", "pw-123456", "Ali", "Shifa", mode);
    FakeService::User u = owner;
    if (role != "owner") {
      FakeService::User staff;
      staff.email = role + QString::number(fake.count()) + "@example.com";
      staff.password = "pw-123456";
      staff.name = "Ali";
      staff.role = role;
      staff.perms = perms.toStringList();
      staff.shopId = owner.shopId;
      u = fake.addUser(staff);
    }
    QVariantMap user{{"name", "Ali"}, {"email", u.email}, {"role", role}};
    // A default QVariant is invalid and leaves the perms key out of the reply, as for the owner.
    // An empty QStringList is still valid, so it is sent as a user without rights.
    if (perms.isValid()) user.insert("perms", perms);
    const Row reply{{"token", fake.issueToken(u.email)},
                    {"user", user},
                    {"shop", QVariantMap{{"id", u.shopId}, {"name", "Shifa"}, {"mode", mode}}}};
    QFuture<void> f = Session::instance().acceptSignIn(reply);
    QVERIFY(finish(f));
    QVERIFY(!failed(f));
    // What the sign-in itself sent (sync, catalogue) is over before a test counts requests.
    QTRY_VERIFY(!SyncService::instance().catalogRunning() && !SyncService::instance().running());
  }
  // Works by changing the environment after sign-in, so the test relies on the next request
  // reading the new base. When down, the base names a local port where no service is expected to
  // listen.
  void networkDown(bool down) {
    qputenv("CALVORA_API_BASE", down ? QByteArray("http://127.0.0.1:1") : _base);
  }

private slots:
  void initTestCase() {
    QVERIFY(fake.start());
    _base = fake.base().toUtf8();
    qputenv("CALVORA_API_BASE", _base);
    // These settings are static and hold for the whole run, so they are made once, before the
    // first sign-in.
    RemoteApi::setTimeouts({1500, 1500, 400, 20});
    AccountsApi::flushWaitMs = 500;
  }
  // A failed check returns from a test at once and can skip its own networkDown(false), which is
  // why the base is restored here for every test. Queued replies are dropped for the same reason:
  // one left unused would answer a later test.
  void init() {
    _db = std::make_unique<TempDb>();
    startSignedOut();
    fake.seedBooks();
    fake.clearRequests();
    fake.clearQueued();
    networkDown(false);
  }
  // The session ends while its database still exists; the database goes last. The flag is shared
  // by the process, and a leftover true would upset the change count in the network test.
  void cleanup() {
    endSession();
    AccountsApi::showingLocal().set(false);
    _db.reset();
  }

  void offlineShopKeepsItsBooksHere() {
    signIn("owner", "offline");
    // Sign-in sends requests of its own, so the count starts again here; the zero at the end then
    // covers the read, the write and the refused delete together.
    fake.clearRequests();
    const Outcome read = settle(api.get("/accounts/summary", {{"from", "2024-01-01"}}));
    QVERIFY2(read.ok, qPrintable(read.message));
    QVERIFY(read.value.toMap().contains("money"));
    const Outcome write = settle(api.post("/accounts/vouchers", QVariantMap{{"kind", "expense"}, {"amount", 10},
                                                                             {"debit_account_id", 12},
                                                                             {"credit_account_id", 1}}));
    QVERIFY2(write.ok, qPrintable(write.message));
    // The database is new for each test, so the first expense gets number 1.
    QCOMPARE(write.value.toMap().value("no").toString(), QString("EXP-0001"));
    // The posted body names no staff, so the stored name can only come from the signed-in user.
    const QString staff = AppDb::call([] { return AppDb::db().scalar("SELECT staff FROM acc_vouchers").toString(); });
    QCOMPARE(staff, QString("Ali"));
    const Outcome bad = settle(api.del("/accounts/vouchers/abc"));
    QCOMPARE(bad.message, QString("Not found."));
    QCOMPARE(bad.status, 404);
    QCOMPARE(fake.count(), 0);
    QVERIFY(!AccountsApi::showingLocal().value());
  }

  void onlineShopAsksTheOnlineBooks() {
    signIn("owner", "online");
    fake.clearRequests();
    // One item is in the path and one in the map. The request must arrive with both, and with the
    // query cut from the path it is recorded under.
    const Outcome read = settle(api.get("/accounts/ledger/7?from=2024-01-01", {{"paged", "1"}}));
    QVERIFY2(read.ok, qPrintable(read.message));
    QCOMPARE(read.value.toMap().value("account").toMap().value("code"), QVariant("2002"));
    QCOMPARE(fake.requestsTo("/accounts/ledger/7").size(), 1);
    QCOMPARE(fake.requestsTo("/accounts/ledger/7").first().queryItems(),
             (QMap<QString, QString>{{"from", "2024-01-01"}, {"paged", "1"}}));
    // Writes go online only; a path the device would not know is the online service's to judge.
    QVERIFY(settle(api.post("/accounts/chart", QVariantMap{{"name", "Locker"}, {"account_type", "asset"}})).ok);
    // The same bad id is answered on the device for an offline shop. Here the recorded request
    // shows that it was sent on without being judged first.
    const Outcome del = settle(api.del("/accounts/vouchers/abc"));
    QCOMPARE(del.status, 404);
    QCOMPARE(fake.requestsTo("/accounts/vouchers/abc").size(), 1);
    // The table is read directly, because the successful answer to the post cannot tell whether a
    // row was also written on this device.
    QCOMPARE(AppDb::call([] { return AppDb::db().scalar("SELECT COUNT(*) FROM acc_accounts WHERE code = '1100'").toLongLong(); }), 0);
  }

  void networkDownShowsTheLocalBooksThenTheOnlineOnes() {
    signIn("owner", "online");
    // The spy has to exist before the connection drops, or it would miss the first change.
    QSignalSpy spy(&AccountsApi::showingLocal(), &LocalBooksFlag::changed);
    networkDown(true);
    const Outcome local = settle(api.get("/accounts/chart"), 10000);
    QVERIFY2(local.ok, qPrintable(local.message));
    QVERIFY(local.value.toList().size() >= 19);  // the chart on this device
    QVERIFY(AccountsApi::showingLocal().value());
    // A write has no local fallback: it fails with the code "network" instead of being stored
    // here, where the online books would not know of it.
    const Outcome write = settle(api.post("/accounts/vouchers", QVariantMap{{"kind", "expense"}}), 10000);
    QCOMPARE(write.code, QString("network"));
    QVERIFY(write.message.startsWith("Connect to the internet to add or change entries."));
    // No new sign-in is needed; the next successful online read is enough to turn the flag off.
    networkDown(false);
    const Outcome online = settle(api.get("/accounts/check"));
    QVERIFY2(online.ok, qPrintable(online.message));
    QCOMPARE(online.value.toMap().value("balanced"), QVariant(true));
    QCOMPARE(fake.requestsTo("/accounts/check").size(), 1);
    QVERIFY(!AccountsApi::showingLocal().value());
    // One change to true at the local read and one back to false at the online read. The failed
    // write in between must not signal, since the flag was already true.
    QCOMPARE(spy.count(), 2);
  }

  void uploadPendingKeepsTheBooksHere() {
    signIn("owner", "online");
    // With this setting on, even an online shop with a working connection reads its books from the
    // device. Only requests for the tested path are counted, so other traffic cannot disturb the
    // result.
    QVERIFY(finish(Session::instance().saveSettings({{"upload_pending", "1"}})));
    fake.clearRequests();
    QVERIFY(settle(api.get("/accounts/trial-balance")).ok);
    QCOMPARE(fake.requestsTo("/accounts/trial-balance").size(), 0);
  }

  void rebuildIsTheOwnersAlone() {
    // The manager holds every accounts right listed here and is still refused, so the check must
    // be on the role and not on the rights.
    const QStringList everything{"accounts", "accounts.add", "accounts.edit", "accounts.delete"};
    signIn("manager", "offline", everything);
    const Outcome refused = settle(api.post("/accounts/rebuild"));
    QCOMPARE(refused.message, QString("You do not have permission for this."));
    QCOMPARE(refused.status, 403);
    // Repeats the sign-out steps of cleanup and init but keeps the same database, so the owner
    // rebuilds the books the manager was refused on.
    endSession();
    startSignedOut();
    signIn("owner", "offline");
    const Outcome check = settle(api.post("/accounts/rebuild"));
    QVERIFY2(check.ok, qPrintable(check.message));
    QVERIFY(check.value.toMap().value("balanced").toBool());
  }

  // Rows with another section's add or delete right, such as customers.delete, show that it does
  // not open the accounts paths without the accounts right itself.
  void rightsOfTheBooks_data() {
    QTest::addColumn<QStringList>("perms");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("cashier money accounts") << QStringList{"sales"} << "GET" << "/money-accounts" << true;
    QTest::newRow("reports only money accounts") << QStringList{"reports"} << "GET" << "/money-accounts" << false;
    QTest::newRow("no accounts right") << QStringList{"sales"} << "GET" << "/accounts/chart" << false;
    QTest::newRow("add without accounts") << QStringList{"sales", "customers.add"} << "POST" << "/accounts/chart" << false;
    QTest::newRow("delete without accounts") << QStringList{"customers.delete"} << "DELETE" << "/accounts/vouchers/1"
                                             << false;
    QTest::newRow("rebuild with accounts") << QStringList{"accounts"} << "POST" << "/accounts/rebuild" << false;
    QTest::newRow("see and delete") << QStringList{"accounts", "accounts.delete"} << "DELETE" << "/accounts/chart/99"
                                    << true;
  }
  void rightsOfTheBooks() {
    QFETCH(QStringList, perms);
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(bool, allowed);
    signIn("cashier", "offline", perms);
    const Outcome o = settle(method == "GET" ? api.get(path) : method == "POST" ? api.post(path, QVariantMap{})
                                                           : method == "PUT"  ? api.put(path, QVariantMap{})
                                                                              : api.del(path));
    QVERIFY(o.done);
    // Only 403 counts as refused. Deleting account 99 with the right to do so may end in another
    // error, such as not found, and the row still passes.
    QCOMPARE(o.status == 403, !allowed);
  }

  // A day that is no calendar day is refused with the message every record gives, and nothing
  // is stored or moved: on a new entry, a loan, an edit of an entry and an account's opening.
  void impossibleDatesAreRefused_data() {
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("date");
    // Five kinds of record times six dates give 30 rows, named like "voucher edit 2025-00-10". The
    // dates cover a day past the month's end, also in a leap year and with a time, a month of 13
    // or 0, a wrong order of parts and plain words.
    for (const char* what : {"voucher", "loan", "voucher edit", "account", "account edit"})
      for (const char* date : {"2025-02-30", "2025-13-45", "2024-02-30 10:00", "2025-00-10", "30-01-2025", "soon"})
        QTest::newRow(qPrintable(QString::fromLatin1(what) + " " + QString::fromLatin1(date)))
            << QString::fromLatin1(what) << QString::fromLatin1(date);
  }
  void impossibleDatesAreRefused() {
    QFETCH(QString, what);
    QFETCH(QString, date);
    signIn("owner", "offline");
    // Both bodies are complete and carry a real date, so once the date is swapped it is the only
    // reason left for a refusal.
    const QVariantMap expense{{"kind", "expense"}, {"amount", 10}, {"debit_account_id", 12}, {"credit_account_id", 1},
                              {"date", "2025-03-01"}};
    const QVariantMap account{{"name", "Locker"}, {"account_type", "asset"}, {"opening_date", "2025-03-01"}};
    const auto stored = [](const char* sql) { return AppDb::call([sql] { return AppDb::db().scalar(sql).toString(); }); };
    QString id;
    // An edit needs a record to work on, so a valid one is stored first and its id kept. For the
    // other cases id stays empty, which later selects post instead of put.
    if (what.endsWith(" edit")) {
      const Outcome first = settle(what == "account edit" ? api.post("/accounts/chart", account) : api.post("/accounts/vouchers", expense));
      QVERIFY2(first.ok, qPrintable(first.message));
      id = first.value.toMap().value("id").toString();
    }
    // All dates of both tables are joined into one string, so an added row changes it as well as a
    // moved date. It is taken after the first record is stored, and an empty table simply adds no
    // text.
    const QString before = stored("SELECT group_concat(date) FROM acc_vouchers") + "|" +
                           stored("SELECT group_concat(opening_date) FROM acc_accounts");
    QVariantMap body = what.startsWith("account") ? account : expense;
    // Accounts keep their date under opening_date and vouchers under date; the wrong key would
    // leave the valid date in place and the call would succeed.
    body.insert(what.startsWith("account") ? "opening_date" : "date", date);
    if (what == "loan") body = QVariantMap{{"kind", "loan_taken"}, {"party", "Ahmed"}, {"money_account_id", 1},
                                           {"amount", 500}, {"date", date}};
    const QString path = what.startsWith("account") ? "/accounts/chart" : "/accounts/vouchers";
    const Outcome o = settle(id.isEmpty() ? api.post(path, body) : api.put(path + "/" + id, body));
    QCOMPARE(o.status, 400);
    QCOMPARE(o.message, QString("Enter a real date, like 2025-01-31 or 2025-01-31 14:30"));
    QCOMPARE(stored("SELECT group_concat(date) FROM acc_vouchers") + "|" +
                 stored("SELECT group_concat(opening_date) FROM acc_accounts"),
             before);
  }

  void moneyAccountsFallBackWhenTheOnlineListIsMissing() {
    signIn("owner", "online");
    // The queued reply stands in front of the seeded list, so the online service works but answers
    // this one path with 404.
    fake.queueReply("/money-accounts", FakeService::Reply::error(404, "Not found."));
    const Outcome o = settle(api.get("/money-accounts"));
    QVERIFY2(o.ok, qPrintable(o.message));
    QCOMPARE(o.value.toList().size(), 2);
    // One request shows that the online list was tried first and the two accounts came from the
    // device afterwards.
    QCOMPARE(fake.requestsTo("/money-accounts").size(), 1);
  }
};

QTEST_GUILESS_MAIN(TestAccountsApi)
#include "tst_accounts_api.moc"
