/*
 * Checks the fake online service itself, through the real client, so that tests built on it can
 * rely on its sign-in, sign-up, token and e-mail code replies. Each test gets a new service with
 * no accounts, fills it with addOwner(), addUser() or a sign-up, calls a path through the shared
 * RemoteApi and reads the answer that settle() collects. The service's own record of tokens and
 * requests is then compared with what the client was told.
 */
#include <QtTest>

#include "net/remote_api.h"
#include "support/fake_service.h"

// The fake online service answers the sign-in and account paths the way the session expects.
namespace {

// The status starts at -1, which is neither an HTTP status nor the 0 the client gives for a
// network failure. A call that never finished can thus be told from one that failed.
struct Outcome {
  bool ok = false;
  QVariantMap map;
  QString message;
  QString code;
  int status = -1;
};

// Runs the event loop for up to 5 seconds until the future is done; blocking instead would keep
// the client from receiving its answer. result() rethrows the client's ApiException, which becomes
// the failed Outcome. An answer that isn't an object leaves the map empty with ok still true.
Outcome settle(QFuture<QVariant> f) {
  Outcome o;
  if (!QTest::qWaitFor([&] { return f.isFinished(); }, 5000)) return o;
  try {
    o.map = f.result().toMap();
    o.ok = true;
  } catch (const ApiException& e) {
    o.message = e.message();
    o.code = e.code();
    o.status = e.status();
  }
  return o;
}

QVariantMap loginBody(const QString& login, const QString& password) {
  return {{"login", login}, {"password", password}, {"client", "mobile"}, {"device", "Windows 10"}};
}

QVariantMap signupBody(const QString& email, const QString& mode, const QString& code = {}) {
  QVariantMap b{{"shop_name", "Noor Medical"}, {"owner_name", "Ayesha"}, {"phone", "0300 1234567"},
                {"email", email},           {"password", "secret1"},    {"mode", mode},
                {"client", "mobile"},       {"app_build", 27},          {"device", "Windows 10"}};
  // The key is left out when there is no code, so the service sees a sign-up without one and not
  // one with an empty code.
  if (!code.isEmpty()) b.insert("email_code", code);
  return b;
}

}  // namespace

class TestFakeService : public QObject {
  Q_OBJECT
  std::unique_ptr<FakeService> fake;
  RemoteApi& api = RemoteApi::instance();

private slots:
  // A new service for each test and each table row means that accounts and tokens never carry
  // over. The address is read after start() because the new service may have another port. The
  // client stays the same object, so its token and hook are cleared here.
  void init() {
    fake = std::make_unique<FakeService>();
    QVERIFY(fake->start());
    qputenv("CALVORA_API_BASE", fake->base().toUtf8());
    api.setToken(QString());
    api.onAuthLost = nullptr;
  }

  void loginAnswersAuthReply_data() {
    QTest::addColumn<QString>("mode");
    QTest::newRow("online") << "online";
    QTest::newRow("offline") << "offline";
  }
  void loginAnswersAuthReply() {
    QFETCH(QString, mode);
    fake->addOwner("owner@shop.pk", "pass123", "Ayesha", "Noor Medical", mode);
    const Outcome o = settle(api.remotePost("/auth/login", loginBody("  Owner@Shop.pk ", "pass123")));
    QVERIFY2(o.ok, qPrintable(o.message));
    const QString token = o.map.value("token").toString();
    QVERIFY(!token.isEmpty());
    QVERIFY(fake->tokenValid(token));
    const QVariantMap user = o.map.value("user").toMap();
    QCOMPARE(user.value("email"), QVariant("owner@shop.pk"));
    QCOMPARE(user.value("name"), QVariant("Ayesha"));
    QCOMPARE(user.value("role"), QVariant("owner"));
    QCOMPARE(user.value("is_super"), QVariant(false));
    QVERIFY(user.value("perms").canConvert<QVariantList>());
    const QVariantMap shop = o.map.value("shop").toMap();
    QCOMPARE(shop.value("name"), QVariant("Noor Medical"));
    QCOMPARE(shop.value("mode"), QVariant(mode));
    QVERIFY(!shop.value("id").toString().isEmpty());
    for (const char* k : {"owner_name", "phone", "address", "currency", "receipt_note", "tax_percent",
                          "expiry_alert_days", "reorder_default"})
      QVERIFY2(shop.contains(k), k);
    // The password never comes back.
    QVERIFY(!fake->last().body.isEmpty());
    QVERIFY(!QJsonDocument::fromVariant(o.map).toJson().contains("pass123"));
  }

  // A wrong password and an unknown user get the same 401, while an empty form is a 400, refused
  // before any account matters.
  void loginRefusals_data() {
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("status");
    QTest::newRow("wrong password") << "owner@shop.pk" << "nope" << 401;
    QTest::newRow("unknown user") << "who@shop.pk" << "pass123" << 401;
    QTest::newRow("empty") << "" << "" << 400;
  }
  void loginRefusals() {
    QFETCH(QString, login);
    QFETCH(QString, password);
    QFETCH(int, status);
    fake->addOwner("owner@shop.pk", "pass123", "Ayesha", "Noor Medical");
    const Outcome o = settle(api.remotePost("/auth/login", loginBody(login, password)));
    QVERIFY(!o.ok);
    QCOMPARE(o.status, status);
    QVERIFY(!o.message.isEmpty());
  }

  void staffUserOfAShop() {
    const auto owner = fake->addOwner("owner@shop.pk", "pass123", "Ayesha", "Noor Medical", "offline");
    FakeService::User cashier;
    cashier.email = "cash@shop.pk";
    cashier.password = "pass456";
    cashier.name = "Bilal";
    cashier.role = "cashier";
    cashier.perms = {"sales", "sales.add"};
    // The shop's id is what ties the cashier to the owner's shop. The reply must therefore bring
    // that shop with its "offline" mode, though the cashier's record sets no mode.
    cashier.shopId = owner.shopId;
    fake->addUser(cashier);
    const Outcome o = settle(api.remotePost("/auth/login", loginBody("cash@shop.pk", "pass456")));
    QVERIFY(o.ok);
    QCOMPARE(o.map.value("user").toMap().value("role"), QVariant("cashier"));
    QCOMPARE(o.map.value("user").toMap().value("perms").toList().size(), 2);
    QCOMPARE(o.map.value("shop").toMap().value("id"), QVariant(owner.shopId));
    QCOMPARE(o.map.value("shop").toMap().value("mode"), QVariant("offline"));
  }

  void meNeedsAValidToken() {
    fake->addOwner("owner@shop.pk", "pass123", "Ayesha", "Noor Medical");
    QCOMPARE(settle(api.remoteGet("/auth/me")).status, 401);
    // issueToken() gives a token without a login request. The reply then has the user and the shop
    // as a login does, but no token, as the client already holds one.
    api.setToken(fake->issueToken("owner@shop.pk"));
    const Outcome o = settle(api.remoteGet("/auth/me"));
    QVERIFY(o.ok);
    QVERIFY(!o.map.contains("token"));
    QCOMPARE(o.map.value("user").toMap().value("email"), QVariant("owner@shop.pk"));
    QCOMPARE(o.map.value("shop").toMap().value("name"), QVariant("Noor Medical"));
  }

  void logoutRevokes() {
    fake->addOwner("owner@shop.pk", "pass123", "Ayesha", "Noor Medical");
    const QString token = fake->issueToken("owner@shop.pk");
    QFuture<void> f = api.revoke(token);
    QVERIFY(QTest::qWaitFor([&] { return f.isFinished(); }, 3000));
    QVERIFY(!fake->tokenValid(token));
    QCOMPARE(fake->revokedTokens(), QStringList{token});
    // The client doesn't know that the token was revoked and still sends it, so the 401 comes from
    // the service's own check.
    api.setToken(token);
    QCOMPARE(settle(api.remoteGet("/auth/me")).status, 401);
  }

  void signup_data() {
    QTest::addColumn<QString>("mode");
    QTest::newRow("online") << "online";
    QTest::newRow("offline") << "offline";
  }
  void signup() {
    QFETCH(QString, mode);
    const Outcome o = settle(api.remotePost("/auth/signup", signupBody("new@shop.pk", mode)));
    QVERIFY2(o.ok, qPrintable(o.message));
    QVERIFY(fake->tokenValid(o.map.value("token").toString()));
    QCOMPARE(o.map.value("user").toMap().value("role"), QVariant("owner"));
    QCOMPARE(o.map.value("shop").toMap().value("mode"), QVariant(mode));
    QCOMPARE(o.map.value("shop").toMap().value("phone"), QVariant("0300 1234567"));
    // Then signs in with the same details.
    QVERIFY(settle(api.remotePost("/auth/login", loginBody("new@shop.pk", "secret1"))).ok);
    // A second account on the same address is refused.
    const Outcome again = settle(api.remotePost("/auth/signup", signupBody("NEW@shop.pk", mode)));
    QCOMPARE(again.status, 409);
    QCOMPARE(again.code, QString("EMAIL_TAKEN"));
  }

  void signupValidation() {
    // Both the mode and the password are made wrong. The service answers with a list of messages,
    // and the client passes on the first, here the one about the 3-character password.
    QVariantMap body = signupBody("x@shop.pk", "sideways");
    body.insert("password", "123");
    const Outcome o = settle(api.remotePost("/auth/signup", body));
    QCOMPARE(o.status, 400);
    QCOMPARE(o.code, QString("VALIDATION"));
    QCOMPARE(o.message, QString("Password must be at least 6 characters."));  // the first of the list
  }

  void emailCodeAndVerifiedSignup() {
    // With this on, a sign-up without a code is refused. The code is asked for with spaces around
    // the address but looked up without them, so the service has to trim it.
    fake->setPublicConfig({{"email_verify", true}});
    QCOMPARE(settle(api.remotePost("/auth/signup", signupBody("v@shop.pk", "online"))).code, QString("CODE_INVALID"));
    QVERIFY(settle(api.remotePost("/auth/email-code", QVariantMap{{"email", " v@shop.pk "}, {"purpose", "signup"}})).ok);
    const QString code = fake->emailCode("v@shop.pk");
    QCOMPARE(code.size(), 6);
    // Seven characters can never equal the six-character code, so this refusal doesn't depend on
    // which code was drawn.
    QCOMPARE(settle(api.remotePost("/auth/signup", signupBody("v@shop.pk", "online", "000000x"))).code,
             QString("CODE_INVALID"));
    QVERIFY(settle(api.remotePost("/auth/signup", signupBody("v@shop.pk", "online", code))).ok);

    // From here on a second request for a code straight after the first is refused, and the
    // message must name the 60. The first reset request still passes, although a sign-up code went
    // to the same address before.
    fake->setEmailCodeWait(true);
    const QVariantMap reset{{"email", "v@shop.pk"}, {"purpose", "reset"}};
    QVERIFY(settle(api.remotePost("/auth/email-code", reset)).ok);
    const Outcome wait = settle(api.remotePost("/auth/email-code", reset));
    QCOMPARE(wait.code, QString("CODE_WAIT"));
    QVERIFY(wait.message.contains("60"));
    QCOMPARE(settle(api.remotePost("/auth/email-code", QVariantMap{{"email", "bad"}, {"purpose", "reset"}})).status, 400);
  }

  void publicConfigAndUnknownPaths() {
    const Outcome config = settle(api.remoteGet("/public/config"));
    QVERIFY(config.ok);
    QCOMPARE(config.map.value("email_verify"), QVariant(false));
    QCOMPARE(settle(api.remoteGet("/nowhere")).status, 404);
    // The path exists but only for GET, so the answer is 405 and not the 404 of an unknown path.
    QCOMPARE(settle(api.remotePost("/auth/me")).status, 405);
  }

  void recordsRequests() {
    api.setToken("abc");
    // The answer itself is of no interest; settle() is called so that the request has arrived
    // before the record is read.
    settle(api.remoteGet("/public/config", {{"v", "2"}}));
    const auto r = fake->last();
    QCOMPARE(r.method, QString("GET"));
    QCOMPARE(r.path, QString("/api/public/config"));
    QCOMPARE(r.queryItems().value("v"), QString("2"));
    QCOMPARE(r.header("Authorization"), QByteArray("Bearer abc"));
    // The filter takes the path as the client's caller writes it, without the "/api" that the
    // recorded path carries.
    QCOMPARE(fake->requestsTo("/public/config").size(), 1);
  }
};

QTEST_GUILESS_MAIN(TestFakeService)
#include "tst_fake_service.moc"
