/*
 * Checks how a path decides who answers it: the local service, the accounts service or the online
 * service. The small steps are tested alone first, namely taking the first segment, matching it to
 * a route set and splitting off the query. Whole calls through ApiClient follow, where the number
 * of requests at the fake shows whether a call left the device. That count means something only
 * because signIn waits for background traffic to end and then clears it.
 */
#include <QtTest>

#include "services/api_client.h"
#include "services/accounts_api.h"
#include "services/local_api.h"
#include "support/fake_service.h"
#include "support/future_wait.h"
#include "support/sign_in.h"
#include "support/temp_db.h"

class TestApiRouting : public QObject {
  Q_OBJECT
  FakeService fake;
  ApiClient& api = ApiClient::instance();
  std::unique_ptr<TempDb> _db;

private slots:
  void initTestCase() {
    QVERIFY(fake.start());
    qputenv("CALVORA_API_BASE", fake.base().toUtf8());
    // No case here waits for a timeout: a loaded machine must not turn a slow reply into a failure.
    RemoteApi::setTimeouts({10000, 10000, 400, 50});
    // Four methods times five paths give 20 handlers, all with the same reply. Its "online" mark
    // lets a test recognise an answer that came from the fake.
    for (const char* m : {"GET", "POST", "PUT", "DELETE"})
      for (const char* p : {"/Customers", "/auth/me", "/team", "/public/config", "/x"})
        fake.on(m, p, [](const FakeService::Request&) { return FakeService::Reply::json(QVariantMap{{"online", true}}); });
  }
  // The local paths answer only a signed-in user. Signing in to an offline shop fetches the shared
  // medicine list; that request is over before a test starts counting.
  void signIn(const QString& role, const QVariant& perms = {}) {
    signInAs(role, perms);
    QTRY_VERIFY_WITH_TIMEOUT(!SyncService::instance().running() && !SyncService::instance().catalogRunning(), 10000);
    fake.clearRequests();
  }
  // Each test begins as a signed-in owner, so rights cannot be the cause of a failure unless a
  // test signs in again with another role.
  void init() {
    _db = std::make_unique<TempDb>();
    startSignedOut();
    signIn("owner");
  }
  void cleanup() {
    endSession();
    _db.reset();
  }

  void firstSegment_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("first");
    QTest::newRow("plain") << "/sales" << "sales";
    QTest::newRow("no slash") << "sales" << "sales";
    QTest::newRow("doubled slashes") << "//sales/" << "sales";
    QTest::newRow("deeper") << "/customers/abc/ledger" << "customers";
    // The query has to be cut off before the path is divided, or the slash in x=1/2 would count as
    // part of the path.
    QTest::newRow("query") << "/sales?x=1/2" << "sales";
    // Paths without any segment give an empty string, which then matches no route set and falls to
    // the online service.
    QTest::newRow("only slashes") << "///" << "";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("only query") << "?a=b" << "";
  }
  void firstSegment() {
    QFETCH(QString, path);
    QFETCH(QString, first);
    QCOMPARE(RemoteApi::firstSegment(path), first);
  }

  void routeSets_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("service");
    // The path doubles as the row name, so a failing row shows directly which route is wrong.
    for (const char* p : {"/dashboard", "/reports/sales", "/categories", "/products", "/top-sellers", "/medicines/x",
                          "/inventory", "/customers", "//customers/", "/sales", "/sales?x=1", "/payments", "/quotations",
                          "/suppliers", "/supplier-payments", "/purchases"})
      QTest::newRow(p) << QString(p) << "local";
    for (const char* p : {"/accounts", "/accounts/chart", "/money-accounts", "money-accounts/"})
      QTest::newRow(p) << QString(p) << "accounts";
    // Near misses belong here: a match needs the whole segment in the same case, so /sale,
    // /sales-x, /accounting and /SALES are not taken for local paths.
    for (const char* p : {"/Customers", "/SALES", "/sale", "/sales-x", "/auth/me", "/team", "/public/config",
                          "/sync/push", "/accounting", "/", ""})
      QTest::newRow(p) << QString(p) << "online";
  }
  void routeSets() {
    QFETCH(QString, path);
    QFETCH(QString, service);
    const bool local = LocalApi::handles(path);
    const bool accounts = AccountsApi::handles(path);
    // Both services are asked about every path, so one claimed by the two of them fails. "online"
    // means that neither claims it.
    QCOMPARE(local, service == "local");
    QCOMPARE(accounts, service == "accounts");
  }

  void split_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<Query>("given");
    QTest::addColumn<QString>("outPath");
    QTest::addColumn<Query>("outQuery");
    QTest::newRow("no query part") << "/sales" << Query{} << "/sales" << Query{};
    QTest::newRow("given only") << "/sales" << Query{{"q", "ali"}} << "/sales" << Query{{"q", "ali"}};
    QTest::newRow("path query") << "/sales?from=2024-01-01&q=ali" << Query{} << "/sales"
                                << Query{{"from", "2024-01-01"}, {"q", "ali"}};
    // On a clash the map given by the caller beats the path: q becomes bob, while from, which only
    // the path has, is kept.
    QTest::newRow("given wins") << "/sales?from=2024-01-01&q=ali" << Query{{"q", "bob"}} << "/sales"
                                << Query{{"from", "2024-01-01"}, {"q", "bob"}};
    // Pairs are separated before they are decoded, so %26 ends up as a plain ampersand inside the
    // value. The name ends at the first literal equals sign: k%3D=v=w gives the name "k=" and the
    // value "v=w". A name alone gets an empty value.
    QTest::newRow("decoding") << "/x?name=a+b%26c&k%3D=v=w&flag" << Query{} << "/x"
                              << Query{{"name", "a b&c"}, {"k=", "v=w"}, {"flag", ""}};
    // Only the first question mark separates path and query; the second stays in the value.
    QTest::newRow("cut at first ?") << "/x?a=1?b=2" << Query{} << "/x" << Query{{"a", "1?b=2"}};
  }
  void split() {
    QFETCH(QString, path);
    QFETCH(Query, given);
    QFETCH(QString, outPath);
    QFETCH(Query, outQuery);
    const auto [p, q] = RemoteApi::_split(path, given);
    QCOMPARE(p, outPath);
    QCOMPARE(q, outQuery);
  }

  // Local paths never reach the online service, whatever the local service answers.
  void localPathsStayLocal_data() {
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::newRow("get //customers/") << "GET" << "//customers/";
    QTest::newRow("get /sales?from=&q=ali") << "GET" << "/sales?from=2024-01-01&q=ali";
    QTest::newRow("post /sales") << "POST" << "/sales";
    QTest::newRow("put /customers/x") << "PUT" << "/customers/x";
    QTest::newRow("delete /sales/x") << "DELETE" << "/sales/x";
    QTest::newRow("get /accounts/chart") << "GET" << "/accounts/chart";
  }
  void localPathsStayLocal() {
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFuture<QVariant> f = method == "GET"    ? api.get(path)
                          : method == "POST" ? api.post(path, QVariantMap{})
                          : method == "PUT"  ? api.put(path, QVariantMap{})
                                             : api.del(path);
    // Success is not asked for: the unknown ids and empty bodies used here may well be refused.
    // The call only has to finish without a request to the fake.
    QVERIFY(settle(f).done);
    QCOMPARE(fake.count(), 0);
  }

  void unknownLocalPathsNotFound_data() {
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    // The first segment is enough to claim a path for the local service. If nothing there answers
    // the rest, the call ends in a 404 made on the device and is not passed on.
    QTest::newRow("get /supplier-payments") << "GET" << "/supplier-payments";
    QTest::newRow("post /reports?x=1") << "POST" << "/reports?x=1";
  }
  void unknownLocalPathsNotFound() {
    QFETCH(QString, method);
    QFETCH(QString, path);
    const Outcome o = settle(method == "GET" ? api.get(path) : api.post(path, QVariantMap{}));
    QVERIFY(o.done);
    QCOMPARE(o.message, QString("Not found."));
    QCOMPARE(o.code, QString("not_found"));
    QCOMPARE(o.status, 404);
    QCOMPARE(fake.count(), 0);
  }

  void onlinePaths_data() {
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("arrived");
    QTest::newRow("get /Customers") << "GET" << "/Customers" << "/api/Customers";
    QTest::newRow("get /auth/me") << "GET" << "/auth/me" << "/api/auth/me";
    // A missing leading slash is added on the way, so "team" and "/team" reach the same address.
    QTest::newRow("get team") << "GET" << "team" << "/api/team";
    QTest::newRow("get /public/config") << "GET" << "/public/config" << "/api/public/config";
    QTest::newRow("post /x") << "POST" << "/x" << "/api/x";
    QTest::newRow("put /x") << "PUT" << "/x" << "/api/x";
    QTest::newRow("delete /x") << "DELETE" << "/x" << "/api/x";
  }
  void onlinePaths() {
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(QString, arrived);
    QFuture<QVariant> f = method == "GET"    ? api.get(path)
                          : method == "POST" ? api.post(path, QVariantMap{})
                          : method == "PUT"  ? api.put(path, QVariantMap{})
                                             : api.del(path);
    const Outcome o = settle(f);
    QVERIFY(o.ok);
    // The mark shows that the caller receives the body of the fake's reply, not merely a success.
    QCOMPARE(o.value.toMap().value("online"), QVariant(true));
    // Exactly one request: a successful call is neither repeated nor followed by another one.
    QCOMPARE(fake.count(), 1);
    QCOMPARE(fake.last().method, method);
    QCOMPARE(fake.last().path, arrived);
  }

  void onlineGetCarriesMergedQuery() {
    // The caller's bob replaces ali, from passes through unchanged, and to, which has no value, is
    // left out of the request that arrives.
    QVERIFY(settle(api.get("/team?q=ali&from=2024-01-01&to=", {{"q", "bob"}})).ok);
    QCOMPARE(fake.last().path, QString("/api/team"));
    QCOMPARE(fake.last().queryItems(), (QMap<QString, QString>{{"q", "bob"}, {"from", "2024-01-01"}}));
  }

  // A right in any of the four sections sales, customers, purchases or suppliers is enough, even a
  // narrow one such as suppliers.edit without suppliers. Stock, cost and report rights do not
  // count, and the owner needs none.
  void moneyAccountsNeedASellingOrBuyingRight_data() {
    QTest::addColumn<QString>("role");
    QTest::addColumn<QStringList>("perms");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("owner") << "owner" << QStringList{} << true;
    QTest::newRow("seller") << "cashier" << QStringList{"sales.add"} << true;
    QTest::newRow("customers") << "cashier" << QStringList{"customers"} << true;
    QTest::newRow("buyer") << "cashier" << QStringList{"purchases.add"} << true;
    QTest::newRow("suppliers") << "cashier" << QStringList{"suppliers.edit"} << true;
    QTest::newRow("reports only") << "cashier" << QStringList{"reports"} << false;
    QTest::newRow("nothing") << "cashier" << QStringList{} << false;
    QTest::newRow("stock and costs") << "manager" << QStringList{"inventory", "cost.view"} << false;
  }
  void moneyAccountsNeedASellingOrBuyingRight() {
    QFETCH(QString, role);
    QFETCH(QStringList, perms);
    QFETCH(bool, allowed);
    // Replaces the owner signed in by init. Wrapping the list keeps an empty one valid, so
    // "nothing" really means a user with no rights.
    signIn(role, QVariant(perms));
    const Outcome o = settle(api.get("/money-accounts"));
    QVERIFY(o.done);
    if (allowed) {
      QVERIFY2(o.ok, qPrintable(o.message));
      QVERIFY(!o.value.toList().isEmpty());
    } else {
      QCOMPARE(o.status, 403);
      QCOMPARE(o.message, QString("You do not have permission for this."));
    }
    // Applies to both outcomes: the refusal is decided on the device too.
    QCOMPARE(fake.count(), 0);
  }

  void moneyAccountsFromLocalBooks() {
    const Outcome o = settle(api.get("/money-accounts"));
    QVERIFY2(o.ok, qPrintable(o.message));
    QStringList codes;
    for (const QVariant& a : o.value.toList()) codes << a.toMap().value("code").toString();
    // Looks for two codes instead of an exact list, so further money accounts in the chart do not
    // break the test.
    QVERIFY(codes.contains("1001"));
    QVERIFY(codes.contains("1002"));
    QCOMPARE(fake.count(), 0);
  }
};

QTEST_GUILESS_MAIN(TestApiRouting)
#include "tst_api_routing.moc"
