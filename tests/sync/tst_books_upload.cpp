/*
 * Checks what an upload of the local books sends, what it counts and what it leaves pending. Each
 * test writes accounts and vouchers through Books on the database worker, runs BooksUpload against
 * the fake service, then compares the requests and the online books with the local marks. The fake
 * service and the API token last for the whole run, while the database is new for each test, so
 * init() has to put the fake's state back as well.
 */
#include <QtTest>

#include "data/app_db.h"
#include "data/books.h"
#include "net/remote_api.h"
#include "support/fake_service.h"
#include "support/future_wait.h"
#include "support/temp_db.h"
#include "sync/books_upload.h"
#include "sync/sync_service.h"

// Sending the books of this device to the online books through the fake online service.
class TestBooksUpload : public QObject {
  Q_OBJECT
  FakeService fake;
  std::unique_ptr<TempDb> _db;

  // The chart is ensured first because a new database may not hold the account yet. Other helpers
  // and tests call this from inside AppDb::call, so it relies on such calls being able to nest.
  static qint64 id(const QString& code) {
    return AppDb::call([=] {
      Books::ensureChart();
      return AppDb::db().scalar("SELECT id FROM acc_accounts WHERE code = ?", {code}).toLongLong();
    });
  }
  static qint64 expense(double amount, const QString& note = {}) {
    return AppDb::call([=] {
      return Books::saveVoucher(Row{{"kind", "expense"}, {"amount", amount}, {"note", note},
                                    {"debit_account_id", id("4003")}, {"credit_account_id", id("1001")}})
          .value("id")
          .toLongLong();
    });
  }
  // The upload's outcome: the number sent, or -1 when it failed.
  static int upload() {
    // The future's result() throws the upload's ApiException again, which becomes -1; -2 keeps an
    // upload that did not finish apart from one that failed.
    QFuture<int> f = BooksUpload::uploadTo(RemoteApi::instance());
    if (!finish(f)) return -2;
    try {
      return f.result();
    } catch (const ApiException&) {
      return -1;
    }
  }
  static bool pending() { return AppDb::call([] { return Books::hasPendingUpload(); }); }
  // Takes the path without "/api" and matches it whole, so a request to /accounts/chart/1 does not
  // count for /accounts/chart.
  int requests(const QString& method, const QString& path) const {
    int n = 0;
    for (const FakeService::Request& r : fake.requests())
      if (r.method == method && r.path == "/api" + path) ++n;
    return n;
  }

private slots:
  void initTestCase() {
    QVERIFY(fake.start());
    qputenv("CALVORA_API_BASE", fake.base().toUtf8());
    RemoteApi::setTimeouts({2000, 2000, 400, 20});
    fake.addOwner("owner@example.com", "pw-123456", "Ali", "Shifa");
    // The token goes straight to the API client, so these tests need no session sign-in.
    RemoteApi::instance().setToken(fake.issueToken("owner@example.com"));
  }
  void init() {
    _db = std::make_unique<TempDb>();
    // Counts such as two online vouchers after two expenses hold only when no voucher or request
    // of an earlier test remains.
    fake.seedBooks();
    fake.clearRequests();
    fake.clearQueued();
  }
  void cleanup() { _db.reset(); }

  void chartAndVouchersGoUpOnce() {
    AppDb::call([] {
      Books::saveAccount(Row{{"name", "Locker"}, {"account_type", "asset"}, {"is_money", true}, {"opening_balance", 250}});
      Books::saveAccount(Row{{"name", "Till"}, {"account_type", "asset"}, {"is_money", true}}, id("1001"));
    });
    expense(100, "rent");
    expense(50);
    QVERIFY(pending());
    // Only the two vouchers are counted; the new account and the renamed one go up too but do not
    // add to the number.
    QCOMPARE(upload(), 2);
    QCOMPARE(requests("POST", "/accounts/chart"), 1);
    QCOMPARE(requests("PUT", "/accounts/chart/1"), 1);  // the built-in cash account, renamed here
    QCOMPARE(fake.booksVouchers().size(), 2);
    bool found = false;
    for (const QVariant& v : fake.booksChart())
      if (v.toMap().value("name") == "Locker") found = v.toMap().value("opening_balance").toDouble() == 250;
    QVERIFY(found);
    QVERIFY(!pending());

    // With nothing pending, an upload still reads the online chart once and sends nothing.
    fake.clearRequests();
    QCOMPARE(upload(), 0);
    QCOMPARE(fake.count(), 1);
    QCOMPARE(fake.last().method, QString("GET"));
    QCOMPARE(fake.last().path, QString("/api/accounts/chart"));
  }

  void aFailedVoucherKeepsTheOnesBefore() {
    int posts = 0;
    // The third post fails and the others get an id. The first upload stops there with two
    // vouchers marked and the fourth not tried; the second sends the remaining two as posts 4 and
    // 5, so nothing goes up twice.
    fake.on("POST", "/accounts/vouchers", [&posts](const FakeService::Request&) {
      ++posts;
      if (posts == 3) return FakeService::Reply::error(500, "Try again later.");
      return FakeService::Reply::json(QVariantMap{{"id", 500 + posts}}, 201);
    });
    for (int i = 1; i <= 4; ++i) expense(i);
    QCOMPARE(upload(), -1);
    QCOMPARE(posts, 3);
    QCOMPARE(AppDb::call([] { return AppDb::db().scalar("SELECT COUNT(*) FROM acc_vouchers WHERE uploaded = 1").toLongLong(); }), 2);
    QVERIFY(pending());
    QCOMPARE(upload(), 2);
    QCOMPARE(posts, 5);
    QVERIFY(!pending());
    // The handler refers to the local posts and the fake outlives this function, so it must not
    // stay installed.
    fake.off("POST", "/accounts/vouchers");
  }

  void editedAndDeletedVouchersFollowTheirOnlineEntry() {
    const qint64 kept = expense(100), dropped = expense(40);
    QCOMPARE(upload(), 2);
    const QMap<qint64, QVariantMap> online = fake.booksVouchers();
    QCOMPARE(online.size(), 2);
    // Passing the id of a saved voucher edits it. The edit must reach the entry already online, so
    // no POST is expected, and the deletion must leave one voucher there, with amount 120.
    AppDb::call([=] {
      Books::saveVoucher(Row{{"kind", "expense"}, {"amount", 120}, {"debit_account_id", id("4003")},
                             {"credit_account_id", id("1001")}},
                         kept);
      Books::deleteVoucher(dropped);
    });
    QVERIFY(pending());
    fake.clearRequests();
    QCOMPARE(upload(), 1);
    QCOMPARE(requests("POST", "/accounts/vouchers"), 0);
    QCOMPARE(fake.booksVouchers().size(), 1);
    QCOMPARE(fake.booksVouchers().first().value("amount").toDouble(), 120.0);
    QVERIFY(!pending());
  }

  // Two opposite transfers of 5 bring the account back to zero while vouchers still refer to it.
  // The service therefore has to receive the account as well as both vouchers, although it is
  // archived here. The 21 in the DELETE path is the id the fake gives the new account, so it
  // depends on the seeded chart.
  void anArchivedAccountGoesUpThenAway() {
    const qint64 box = AppDb::call([] {
      return Books::saveAccount(Row{{"name", "Old Box"}, {"account_type", "asset"}, {"is_money", true}}).value("id").toLongLong();
    });
    AppDb::call([=] {
      Books::saveVoucher(Row{{"kind", "transfer"}, {"amount", 5}, {"debit_account_id", box}, {"credit_account_id", id("1001")}});
      // Emptied first: an account that holds money is never archived.
      Books::saveVoucher(Row{{"kind", "transfer"}, {"amount", 5}, {"debit_account_id", id("1001")}, {"credit_account_id", box}});
      Books::deleteAccount(box);
    });
    QCOMPARE(upload(), 2);
    QCOMPARE(requests("POST", "/accounts/chart"), 1);
    QCOMPARE(requests("POST", "/accounts/vouchers"), 2);
    QCOMPARE(requests("DELETE", "/accounts/chart/21"), 1);
    QVERIFY(!pending());
  }

  // An upload still waiting on the service when the device is emptied for another shop marks
  // nothing in the books that follow.
  void anUploadOutlivingAWipeMarksNothing() {
    expense(100, "rent");
    // Holding the answer back for 800 ms leaves time for the wipe while the voucher's request is
    // open.
    fake.queueReply("/accounts/vouchers", FakeService::Reply::slow(800, FakeService::Reply::json(QVariantMap{{"id", 77}})));
    QFuture<int> f = BooksUpload::uploadTo(RemoteApi::instance());
    // The wipe must not start before the request has reached the service, or the upload would not
    // be caught halfway.
    QTRY_COMPARE(requests("POST", "/accounts/vouchers"), 1);
    QVERIFY(finish(SyncService::instance().wipeLocal()));
    QVERIFY(finish(f));
    runQueued();
    QCOMPARE(AppDb::call([] { return AppDb::db().scalar("SELECT COUNT(*) FROM acc_sent").toLongLong(); }), 0);
    QVERIFY(!pending());
  }

  void afterWipeNothingWaits() {
    expense(10);
    AppDb::call([] {
      Transaction tx(AppDb::db());
      Books::wipe(AppDb::db());
      tx.commit();
    });
    QVERIFY(!pending());
    // Asking for the chart of emptied books must not leave anything to upload either.
    AppDb::call([] { Books::chart(); });
    QVERIFY(!pending());
  }
};

// Runs the tests with a core application and no GUI; the moc file is included below because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestBooksUpload)
#include "tst_books_upload.moc"
