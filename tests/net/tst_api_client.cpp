/*
 * Drives the one shared RemoteApi against small local services and checks both what goes over the
 * wire and what the returned future brings back. A test points the client at a service through an
 * environment variable, queues the replies it wants for a path, makes the call, waits in settle()
 * and compares the Outcome and the requests the service recorded. A queued reply is used up by one
 * request, after which the handlers registered in initTestCase() answer again. The client is the
 * same object throughout, so init() puts back its address, token and hook before each test.
 */
#include <QHttpPart>
#include <QJsonDocument>
#include <QtTest>
#include <thread>

#include "core/build_config.h"
#include "net/remote_api.h"
#include "services/public_config.h"
#include "support/fake_service.h"
#include "support/future_wait.h"
#include "support/silent_service.h"

using Reply = FakeService::Reply;
// Needed by the tables that carry a Reply as a column (addColumn<Reply>, QFETCH). The macro
// specialises a Qt template, so it has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(FakeService::Reply)

namespace {


// Both sentences are compared whole with the message of a failed call, so a change of wording in
// the client has to be made here too. The two failures share the code "network" and the status 0;
// only the text tells them apart.
const QString kTooSlow = QStringLiteral("The server is taking too long to answer. Please try again.");
const QString kNoNetwork = QStringLiteral("No internet connection. Check your network and try again.");

}  // namespace

// The fake service starts once for the class and its handlers stay registered, while what a test
// queues or records is cleared by init().
class TestApiClient : public QObject {
  Q_OBJECT
  FakeService fake;
  RemoteApi& api = RemoteApi::instance();
  // Short limits keep the time-out tests quick. A Reply::slow(3000) lies well beyond the largest
  // value here, 1000, so the client gives up before it arrives.
  RemoteApi::Timeouts fast{400, 1000, 400, 50};

  // The client takes the address from the environment when a call is made, so a test can move it
  // to another service midway. The variable belongs to the whole process and holds until the next
  // init() sets it again.
  void useBase(const QString& base) { qputenv("CALVORA_API_BASE", base.toUtf8()); }

private slots:
  void initTestCase() {
    QVERIFY(fake.start());
    RemoteApi::setTimeouts(fast);
    fake.on("GET", "/ping", [](const FakeService::Request&) { return Reply::json(QVariantMap{{"pong", true}}); });
    // Sends the request's JSON back, or the text "none" when there was no readable value. bodies()
    // relies on that to see that a DELETE carried nothing.
    auto echo = [](const FakeService::Request& r) { return Reply::json(r.json().isValid() ? r.json() : QVariant("none")); };
    fake.on("POST", "/echo", echo);
    fake.on("PUT", "/echo", echo);
    fake.on("DELETE", "/echo", echo);
  }

  // Runs before each test and each table row. Replies a test left unused have to go, or the next
  // request to the same path would be answered by them.
  void init() {
    useBase(fake.base());
    fake.clearRequests();
    fake.clearQueued();
    api.setToken(QString());
    // Hooks set by the tests capture local variables by reference. Left in place, a later 401
    // would call into a function that has already returned.
    api.onAuthLost = nullptr;
  }

  void headersWithoutToken() {
    const Outcome o = settle(api.remoteGet("/ping"));
    QVERIFY(o.ok);
    QCOMPARE(o.value.toMap().value("pong"), QVariant(true));
    const auto r = fake.last();
    QCOMPARE(r.method, QString("GET"));
    QCOMPARE(r.path, QString("/api/ping"));
    QCOMPARE(r.header("accept"), QByteArray("application/json"));
    QCOMPARE(r.header("x-client"), QByteArray("clv-mobile/2"));
    QVERIFY(!r.hasHeader("authorization"));
    // A request without a body names no content type; the one for a POST or PUT is checked in
    // bodies().
    QVERIFY(!r.hasHeader("content-type"));
    QVERIFY(r.body.isEmpty());
  }

  void headersWithToken() {
    api.setToken("secret-1");
    QVERIFY(settle(api.remoteGet("/ping")).ok);
    QCOMPARE(fake.last().header("authorization"), QByteArray("Bearer secret-1"));
  }

  void bodies() {
    api.setToken("t");
    // An empty QVariant goes out as JSON null and, echoed by the service, comes back as an invalid
    // QVariant. The key's value is therefore tested with isValid() and not compared.
    Outcome o = settle(api.remotePost("/echo", QVariantMap{{"name", "Ali"}, {"qty", 2}, {"note", QVariant()}}));
    QVERIFY(o.ok);
    QCOMPARE(fake.last().header("content-type"), QByteArray("application/json"));
    QCOMPARE(fake.last().jsonMap().value("name"), QVariant("Ali"));
    QCOMPARE(o.value.toMap().value("qty").toInt(), 2);
    QVERIFY(!o.value.toMap().value("note").isValid());  // JSON null comes back as nothing

    // A POST without a body still sends an empty JSON object, so the service has something to
    // parse. DELETE differs: it sends no bytes at all.
    QVERIFY(settle(api.remotePost("/echo")).ok);
    QCOMPARE(fake.last().body, QByteArray("{}"));

    QVERIFY(settle(api.remotePut("/echo", QVariantMap{{"a", 1}})).ok);
    QCOMPARE(fake.last().method, QString("PUT"));
    QCOMPARE(fake.last().header("content-type"), QByteArray("application/json"));
    QCOMPARE(fake.last().jsonMap().value("a").toInt(), 1);

    o = settle(api.remoteDelete("/echo"));
    QVERIFY(o.ok);
    QCOMPARE(fake.last().method, QString("DELETE"));
    QVERIFY(fake.last().body.isEmpty());
    QVERIFY(!fake.last().hasHeader("content-type"));
    QCOMPARE(o.value, QVariant("none"));
  }

  void getRetriedOnceAfterTimeout() {
    // Only the first attempt meets the slow reply. The retry finds the queue empty and gets the
    // registered "pong" answer, so the call succeeds with two requests recorded.
    fake.queueReply("/ping", Reply::slow(3000));
    const Outcome o = settle(api.remoteGet("/ping"));
    QVERIFY(o.ok);
    QCOMPARE(o.value.toMap().value("pong"), QVariant(true));
    QCOMPARE(fake.requestsTo("/ping").size(), 2);
  }

  void getFailsAfterTwoTimeouts() {
    fake.queueReply("/ping", Reply::slow(3000));
    // One slow reply for each attempt. With a single one queued the retry would succeed, as in
    // getRetriedOnceAfterTimeout().
    fake.queueReply("/ping", Reply::slow(3000));
    const Outcome o = settle(api.remoteGet("/ping"));
    QVERIFY(o.done && !o.ok);
    QCOMPARE(o.message, kTooSlow);
    QCOMPARE(o.code, QString("network"));
    QCOMPARE(o.status, 0);
    QCOMPARE(fake.requestsTo("/ping").size(), 2);
  }

  // A service that takes the connection and then says nothing, or sends its reply a byte at a
  // time without end, fails each attempt at the time limit with the time-out's words; a GET
  // tries twice, a write once.
  void misbehavingServiceTimesOut_data() {
    QTest::addColumn<QString>("method");
    // The enum value travels through the table as an int and is cast back to SilentService::Kind
    // in the test, so the enum itself needs no registering with Qt.
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("attempts");
    QTest::newRow("GET, silent") << "GET" << int(SilentService::silent) << 2;
    QTest::newRow("POST, silent") << "POST" << int(SilentService::silent) << 1;
    QTest::newRow("GET, trickling") << "GET" << int(SilentService::trickling) << 2;
    QTest::newRow("PUT, trickling") << "PUT" << int(SilentService::trickling) << 1;
  }
  // The client is pointed at a separate service for the row, and that service lives only as long
  // as this function. Its count of connections stands for the number of attempts, as no complete
  // exchange takes place: 2 for a GET, 1 for a POST or PUT.
  void misbehavingServiceTimesOut() {
    QFETCH(QString, method);
    QFETCH(int, kind);
    QFETCH(int, attempts);
    SilentService silent{SilentService::Kind(kind)};
    QVERIFY(silent.isListening());
    useBase(silent.base());
    const Outcome o = settle(call(method, "/ping"));
    QVERIFY(o.done && !o.ok);
    QCOMPARE(o.message, kTooSlow);
    QCOMPARE(o.code, QString("network"));
    QCOMPARE(o.status, 0);
    QCOMPARE(silent.connections(), attempts);
  }

  // A request asked for on another thread (a continuation that runs where the database's worker
  // finished) is sent, timed and retried on the client's own thread, where its network lives.
  void aRequestFromAnotherThreadIsSentOnTheClientsThread() {
    fake.queueReply("/ping", Reply::slow(3000));
    QFuture<QVariant> asked;
    // The thread has no event loop and has ended by the time join() returns, well before the slow
    // first attempt times out. A timer or reply tied to it would never fire, so the success after
    // two requests shows that the work moved to the client's thread.
    std::thread([&] { asked = api.remoteGet("/ping"); }).join();
    const Outcome o = settle(asked);
    QVERIFY2(o.ok, qPrintable(o.message));
    QCOMPARE(o.value.toMap().value("pong"), QVariant(true));
    QCOMPARE(fake.requestsTo("/ping").size(), 2);
    // A QNetworkAccessManager may be used only from the thread it belongs to, so it has to share
    // the client's.
    QVERIFY(api.network()->thread() == api.thread());
  }

  // Picks the client's method by name for the table-driven tests; a name other than GET, POST or
  // PUT ends as a DELETE. It stands among the slots, but Qt Test runs only those that return void
  // and take no arguments, so it isn't taken for a test.
  QFuture<QVariant> call(const QString& method, const QString& path) {
    if (method == "GET") return api.remoteGet(path);
    if (method == "POST") return api.remotePost(path, QVariantMap{{"a", 1}});
    if (method == "PUT") return api.remotePut(path, QVariantMap{{"a", 1}});
    return api.remoteDelete(path);
  }

  void writesNeverRetried_data() {
    QTest::addColumn<QString>("method");
    for (const char* m : {"POST", "PUT", "DELETE"}) QTest::newRow(m) << QString(m);
  }
  // Repeating a write could carry it out twice when the first one had arrived and only its answer
  // was late. The queued reply goes by path alone, so one line serves all three methods.
  void writesNeverRetried() {
    QFETCH(QString, method);
    fake.queueReply("/echo", Reply::slow(3000));
    const Outcome o = settle(call(method, "/echo"));
    QVERIFY(o.done && !o.ok);
    QCOMPARE(o.message, kTooSlow);
    QCOMPARE(o.code, QString("network"));
    QCOMPARE(o.status, 0);
    // No signal marks a retry that never comes: wait long enough for one to have arrived, had one
    // been made (the retry wait is shortened in these tests).
    runEventsFor(fast.retryWait * 4);
    QCOMPARE(fake.requestsTo("/echo").size(), 1);
  }

  void brokenConnection_data() {
    QTest::addColumn<QString>("method");
    for (const char* m : {"GET", "POST", "PUT", "DELETE"}) QTest::newRow(m) << QString(m);
  }
  void brokenConnection() {
    QFETCH(QString, method);
    // Qt's transport itself sends again when a connection closes before any reply byte; enough
    // closed connections for every send.
    for (int i = 0; i < 12; ++i) fake.queueReply("*", Reply::dropped());
    // GET goes to "/ping" and the others to "/echo", where their handlers are registered. The
    // replies queued under "*" serve both paths.
    const Outcome o = settle(call(method, method == "GET" ? "/ping" : "/echo"));
    QVERIFY(o.done && !o.ok);
    QCOMPARE(o.message, kNoNetwork);
    QCOMPARE(o.code, QString("network"));
    QCOMPARE(o.status, 0);
  }

  void noServiceListening() {
    // A port with nobody listening: the one a closed service just released.
    auto gone = std::make_unique<FakeService>();
    // The service has to start to be given a port at all. Its address is copied before reset()
    // destroys it, since the object can't be asked afterwards.
    QVERIFY(gone->start());
    const QString base = gone->base();
    gone.reset();
    useBase(base);
    const Outcome o = settle(api.remoteGet("/ping"));
    QCOMPARE(o.message, kNoNetwork);
    QCOMPARE(o.code, QString("network"));
    QCOMPARE(o.status, 0);
  }

  // Each row gives a reply and the message, code and status the failure must carry. The service's
  // own message wins, the first one if it is a list; without one the words follow the status. A
  // code that is text is kept, otherwise it is built from the status, so a bare 422 gives
  // "http_422".
  void refusals_data() {
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("status");
    const QString generic400 = "Something went wrong (error 400). Please try again.";
    const QString server = "The server had a problem. Please try again shortly.";
    QTest::newRow("message list and code")
        << Reply::error(400, QVariantList{"Name is required.", "Phone is required."}, "VALIDATION")
        << "Name is required." << "VALIDATION" << 400;
    QTest::newRow("message text and code") << Reply::error(409, "This name is taken.", "conflict")
                                           << "This name is taken." << "conflict" << 409;
    QTest::newRow("message without code") << Reply::error(403, "Owners only.") << "Owners only." << "http_403" << 403;
    QTest::newRow("code without message") << Reply::error(409, QVariant(), "DUPLICATE")
                                          << "Something went wrong (error 409). Please try again." << "DUPLICATE" << 409;
    // The code 7 is a number and not text, so it is passed over and the status supplies
    // "http_400". The message beside it is still used.
    QTest::newRow("numeric code") << Reply::error(400, "Bad input.", 7) << "Bad input." << "http_400" << 400;
    QTest::newRow("empty message text") << Reply::error(400, "") << generic400 << "http_400" << 400;
    QTest::newRow("empty message list") << Reply::error(400, QVariantList{}) << generic400 << "http_400" << 400;
    QTest::newRow("422 empty body") << Reply::empty(422) << "Something went wrong (error 422). Please try again."
                                    << "http_422" << 422;
    QTest::newRow("404 empty body") << Reply::empty(404) << "Not found." << "http_404" << 404;
    QTest::newRow("429 empty body") << Reply::empty(429) << "Too many requests. Please wait a moment." << "http_429" << 429;
    QTest::newRow("400 not JSON") << Reply::text("<h1>Bad</h1>", 400) << generic400 << "http_400" << 400;
    QTest::newRow("500 empty body") << Reply::empty(500) << server << "http_500" << 500;
    QTest::newRow("503 not JSON") << Reply::text("<html>Service Unavailable</html>", 503) << server << "http_503" << 503;
    // The service's own sentence comes before the general one for server trouble, even for a 5xx.
    // Compare the 500 and 503 rows, which bring no message.
    QTest::newRow("502 message") << Reply::error(502, "Upstream is down.") << "Upstream is down." << "http_502" << 502;
    // Valid JSON, but a list at the top has no message or code to look up, so it counts the same
    // as a body that can't be read.
    QTest::newRow("list reply") << Reply::json(QVariantList{"x"}, 400) << generic400 << "http_400" << 400;
    QTest::newRow("401 without token") << Reply::error(401, "Please sign in again.", "UNAUTHORIZED")
                                       << "Please sign in again." << "UNAUTHORIZED" << 401;
    // A 200 that is not JSON is no answer of the service (a network's sign-in page, a cut body).
    const QString unreadable = "The server's answer could not be read. Please try again.";
    QTest::newRow("200 web page") << Reply::text("<!DOCTYPE html><html><body>Welcome</body></html>", 200)
                                  << unreadable << "network" << 0;
    // Two values with a comma and no brackets are not one JSON document. Reading just the leading
    // 1 would pass off a damaged answer as a result.
    QTest::newRow("200 two values") << Reply::text("1,2", 200) << unreadable << "network" << 0;
    // The bytes 0xff and 0xfe never occur in UTF-8, so the text between the quotes can't be
    // decoded. The status is 0 here and not 200, as with a network failure.
    QTest::newRow("200 not UTF-8") << Reply::text("\"\xff\xfe\"", 200) << unreadable << "network" << 0;
  }
  void refusals() {
    QFETCH(Reply, reply);
    QFETCH(QString, message);
    QFETCH(QString, code);
    QFETCH(int, status);
    int hookCalls = 0;
    // Counts calls of the hook. init() has cleared the token, so even the row with a 401 must
    // leave the count at 0: there is no session to lose.
    api.onAuthLost = [&](const ApiException&) { ++hookCalls; };
    fake.queueReply("/ping", reply);
    const Outcome o = settle(api.remoteGet("/ping"));
    QVERIFY(o.done);
    QVERIFY(!o.ok);
    QCOMPARE(o.message, message);
    QCOMPARE(o.code, code);
    QCOMPARE(o.status, status);
    // A reply is never retried, whatever its status; no token, so no hook.
    QCOMPARE(fake.requestsTo("/ping").size(), 1);
    QCOMPARE(hookCalls, 0);
  }

  // An invalid QVariant in the expected column means that the call succeeds with no value. An
  // empty 200, a 204 and a JSON null all end that way, so a caller can't tell them apart.
  void successBodies_data() {
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("200 empty") << Reply::empty(200) << QVariant();
    QTest::newRow("204") << Reply::empty(204) << QVariant();
    QTest::newRow("201 object") << Reply::json(QVariantMap{{"id", "x"}}, 201) << QVariant(QVariantMap{{"id", "x"}});
    QTest::newRow("list") << Reply::json(QVariantList{1, "a"}) << QVariant(QVariantList{1, "a"});
    QTest::newRow("bare number") << Reply::text("42", 200) << QVariant(42);
    QTest::newRow("bare text") << Reply::text("\"ok\"", 200) << QVariant("ok");
    QTest::newRow("null") << Reply::text("null", 200) << QVariant();
  }
  void successBodies() {
    QFETCH(Reply, reply);
    QFETCH(QVariant, expected);
    fake.queueReply("/ping", reply);
    const Outcome o = settle(api.remoteGet("/ping"));
    QVERIFY(o.ok);
    if (!expected.isValid()) {
      QVERIFY2(!o.value.isValid(), qPrintable(o.value.toString()));
    } else if (expected.typeId() == QMetaType::Int) {
      // A JSON number may come back in another numeric type than int, so the values are compared
      // as ints and not as variants.
      QCOMPARE(o.value.toInt(), expected.toInt());
    } else {
      // The value is wrapped in a list because a QJsonDocument holds only an object or an array at
      // its top. A bare "ok" would give an empty document, and two empty documents match whatever
      // the texts were; as ["ok"] it is really compared.
      QCOMPARE(QJsonDocument::fromVariant(QVariantList{o.value}), QJsonDocument::fromVariant(QVariantList{expected}));
    }
  }

  // A 401 that answers a token replaced since (the user signed in again meanwhile) speaks of
  // that old token only: the new session stays.
  void lateRefusalOfOldToken() {
    int hookCalls = 0;
    api.onAuthLost = [&](const ApiException&) { ++hookCalls; };
    api.setToken("old");
    // The 200 ms delay lets setToken("new") run before the refusal arrives, yet is short enough
    // not to end as a time-out. The client must then compare the token the request carried, "old",
    // with the present one.
    fake.queueReply("/ping", Reply::slow(200, Reply::error(401, "Please sign in again.", "UNAUTHORIZED")));
    QFuture<QVariant> f = api.remoteGet("/ping");
    api.setToken("new");
    const Outcome o = settle(f);
    QCOMPARE(o.status, 401);
    QCOMPARE(hookCalls, 0);
    QCOMPARE(api.token(), QString("new"));
  }

  // A path that climbs out of "/api" never leaves the program, whichever way it is written.
  void dottedPathsNeverSent_data() {
    // With "/api" put in front, "/sales/../../auth/me" would resolve to "/auth/me", outside the
    // service's paths. "%2e" is a dot once decoded, in capitals too, so it counts as one. The
    // single dot climbs nowhere but is refused as well.
    QTest::addColumn<QString>("path");
    QTest::newRow("up") << "/../../x";
    QTest::newRow("inside") << "/sales/../../auth/me";
    QTest::newRow("encoded") << "/%2e%2e/x";
    QTest::newRow("encoded capitals") << "/sales/%2E%2E";
    QTest::newRow("dot") << "/./x";
  }
  void dottedPathsNeverSent() {
    QFETCH(QString, path);
    api.setToken("tok");
    const Outcome o = settle(api.remoteGet(path));
    QVERIFY(o.done);
    QVERIFY(!o.ok);
    QCOMPARE(o.code, QString("bad_request"));
    // The failure alone would not prove this, as a request that was sent could fail too. The empty
    // record shows that the path was turned down before sending.
    QVERIFY(fake.requests().isEmpty());
    QVERIFY(!settle(api.remotePost(path, QVariantMap{})).ok);
    QVERIFY(fake.requests().isEmpty());
  }

  void authLostHook() {
    QList<ApiException> seen;
    // Clears the token from within the client's own call to the hook, so the client has to stand a
    // change of token at that point and still finish the future with the 401.
    api.onAuthLost = [&](const ApiException& e) {
      seen.append(e);
      api.setToken(QString());  // as the session does
    };
    api.setToken("expired");
    fake.queueReply("/ping", Reply::error(401, "Please sign in again.", "UNAUTHORIZED"));
    const Outcome o = settle(api.remoteGet("/ping"));
    QCOMPARE(o.status, 401);
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen.first().message(), QString("Please sign in again."));
    QCOMPARE(seen.first().code(), QString("UNAUTHORIZED"));
    QCOMPARE(seen.first().status(), 401);

    // Other refusals and answers with a token leave the session alone.
    api.setToken("fresh");
    fake.queueReply("/ping", Reply::error(403, "No."));
    QCOMPARE(settle(api.remoteGet("/ping")).status, 403);
    QVERIFY(settle(api.remoteGet("/ping")).ok);
    // Still the one entry from the expired token: neither the 403 nor the success after it called
    // the hook.
    QCOMPARE(seen.size(), 1);
  }

  // Entries with an empty value are left out, and if none remain there is no query at all. Signs
  // such as "&", "=" and "+" are encoded, so "a b&c=d+e" arrives as one value. An entry replaces
  // the one of the same name already in the path: q=ali becomes q=bob while from stays.
  void queryEntries() {
    QVERIFY(settle(api.remoteGet("/ping", {{"q", ""}, {"name", "a b&c=d+e"}, {"x", "1"}})).ok);
    const auto items = fake.last().queryItems();
    QVERIFY(!items.contains("q"));
    QCOMPARE(items.value("name"), QString("a b&c=d+e"));
    QCOMPARE(items.value("x"), QString("1"));

    QVERIFY(settle(api.remoteGet("/ping", {{"q", ""}, {"from", ""}})).ok);
    QVERIFY(!fake.last().hasQuery);

    QVERIFY(settle(api.remoteGet("/ping?q=ali&from=2024-01-01", {{"q", "bob"}})).ok);
    QCOMPARE(fake.last().path, QString("/api/ping"));
    QCOMPARE(fake.last().queryItems(), (QMap<QString, QString>{{"q", "bob"}, {"from", "2024-01-01"}}));
  }

  // Plain http is refused for hosts other than this machine, private addresses included. The ftp
  // row shows that a loopback host doesn't make up for a wrong scheme.
  void unsafeBaseRefused_data() {
    QTest::addColumn<QString>("base");
    QTest::newRow("http to another host") << "http://example.com";
    QTest::newRow("http to a private address") << "http://10.0.0.5:8080";
    QTest::newRow("other scheme") << "ftp://127.0.0.1";
    QTest::newRow("no host") << "https://";
  }
  void unsafeBaseRefused() {
    QFETCH(QString, base);
    useBase(base);
    api.setToken("secret");
    // The braced list is built before the loop body runs, so all five calls are made before the
    // first is waited for. Each kind of call is here because each has to pass the check of the
    // address.
    for (auto f : {api.remoteGet("/ping"), api.remotePost("/echo", QVariantMap{}), api.remotePut("/echo", QVariantMap{}),
                   api.remoteDelete("/echo"), api.postMultipart("/support/requests", {{"a", "b"}})}) {
      const Outcome o = settle(f);
      QVERIFY(o.done);
      QCOMPARE(o.code, QString("network"));
      QCOMPARE(o.status, 0);
      QVERIFY(o.message.contains("not secure"));
    }
    // revoke() reports nothing, so all that can be checked is that it finishes and that the fake
    // service saw no request.
    QFuture<void> revoked = api.revoke("secret");
    QVERIFY(QTest::qWaitFor([&] { return revoked.isFinished(); }, 2000));
    QCOMPARE(fake.count(), 0);
  }

  void loopbackAndHttpsAllowed() {
    QVERIFY(RemoteApi::isLoopbackHost("127.0.0.1"));
    QVERIFY(RemoteApi::isLoopbackHost("::1"));
    QVERIFY(RemoteApi::isLoopbackHost("localhost"));
    QVERIFY(!RemoteApi::isLoopbackHost("10.0.0.1"));
    // The host name is compared as a whole; a test of its beginning would let this one through.
    QVERIFY(!RemoteApi::isLoopbackHost("localhost.example.com"));

    // The slash at the end of the base is dropped before "/api" is added, so the address has no
    // double slash. The request is only built here and its header read; nothing is sent to that
    // host.
    useBase("https://api.example.com/");
    api.setToken("t");
    const QUrl url = RemoteApi::_uri("/auth/me", {{"a", "1"}});
    QCOMPARE(url.toString(), QString("https://api.example.com/api/auth/me?a=1"));
    QCOMPARE(api._request(url, false).rawHeader("Authorization"), QByteArray("Bearer t"));

    useBase(QStringLiteral("http://localhost:%1").arg(fake.port()));
    QVERIFY(settle(api.remoteGet("/ping")).ok);
  }

  void baseFromBuildSetting() {
    // Without the variable the address falls back to the one compiled in, stripped of slashes at
    // its end. The next init() sets the variable again.
    qunsetenv("CALVORA_API_BASE");
    QCOMPARE(RemoteApi::baseAddress(), QString(CALVORA_API_BASE_DEFAULT).remove(QRegularExpression("/+$")));
    QVERIFY(RemoteApi::baseAddress().startsWith("https://"));
  }

  // The token goes only where the request was addressed.
  void redirects() {
    // A redirect within the service is followed, which makes two requests. The second one names
    // the same port under localhost; that counts as another address, so it isn't followed and the
    // 302 itself becomes the failure.
    api.setToken("secret");
    fake.queueReply("/ping", Reply::redirect(fake.base() + "/api/ping?moved=1"));
    Outcome o = settle(api.remoteGet("/ping"));
    QVERIFY(o.ok);
    QCOMPARE(fake.count(), 2);
    QCOMPARE(fake.last().query, QString("moved=1"));

    fake.clearRequests();
    fake.queueReply("/ping", Reply::redirect(QStringLiteral("http://localhost:%1/api/ping").arg(fake.port())));
    o = settle(api.remoteGet("/ping"));
    QVERIFY(!o.ok);
    QCOMPARE(o.status, 302);
    QCOMPARE(o.code, QString("http_302"));
    QCOMPARE(fake.count(), 1);
  }

  void revokeSendsGivenToken() {
    api.setToken("current");
    // The token is passed in and not taken from the client, so an old session can be ended while
    // the client already holds another token.
    QFuture<void> f = api.revoke("old-token");
    QVERIFY(QTest::qWaitFor([&] { return f.isFinished(); }, 3000));
    const auto r = fake.last();
    QCOMPARE(r.method, QString("POST"));
    QCOMPARE(r.path, QString("/api/auth/logout"));
    QCOMPARE(r.header("authorization"), QByteArray("Bearer old-token"));
    QCOMPARE(r.header("accept"), QByteArray("application/json"));
    QVERIFY(!r.hasHeader("x-client"));
    QVERIFY(!r.hasHeader("content-type"));
    QVERIFY(r.body.isEmpty());
  }

  void revokeNeverFails_data() {
    QTest::addColumn<Reply>("reply");
    QTest::newRow("500") << Reply::empty(500);
    QTest::newRow("401") << Reply::error(401, "No.");
    QTest::newRow("slow") << Reply::slow(3000);
    QTest::newRow("dropped") << Reply::dropped();
  }
  void revokeNeverFails() {
    QFETCH(Reply, reply);
    int hookCalls = 0;
    api.onAuthLost = [&](const ApiException&) { ++hookCalls; };
    api.setToken("current");
    fake.queueReply("/auth/logout", reply);
    QFuture<void> f = api.revoke("old");
    QVERIFY(QTest::qWaitFor([&] { return f.isFinished(); }, 3000));
    f.waitForFinished();  // would rethrow a failure
    // Not an exact count, since a dropped connection may make Qt's transport send again by itself.
    QVERIFY(!fake.requestsTo("/auth/logout").isEmpty());
    QCOMPARE(hookCalls, 0);
  }

  void multipart() {
    api.setToken("t");
    fake.on("POST", "/support/requests", [](const FakeService::Request& r) {
      return Reply::json(QVariantMap{{"id", 5}, {"size", r.body.size()}}, 201);
    });
    // The empty file name makes the client use "screenshot.jpg" for the part.
    Outcome o = settle(api.postMultipart("/support/requests", {{"subject", "Printer"}, {"body", "It jams."}},
                                         QByteArray("JPEGDATA"), QString()));
    QVERIFY(o.ok);
    QCOMPARE(o.value.toMap().value("id").toInt(), 5);
    auto r = fake.last();
    QVERIFY(r.header("content-type").startsWith("multipart/form-data"));
    QCOMPARE(r.header("authorization"), QByteArray("Bearer t"));
    QCOMPARE(r.header("x-client"), QByteArray("clv-mobile/2"));
    QVERIFY(r.body.contains("name=\"subject\""));
    QVERIFY(r.body.contains("Printer"));
    QVERIFY(r.body.contains("name=\"files\"; filename=\"screenshot.jpg\""));
    QVERIFY(r.body.contains("application/octet-stream"));
    QVERIFY(r.body.contains("JPEGDATA"));

    // A file name cannot add headers of its own.
    QVERIFY(settle(api.postMultipart("/support/requests", {}, QByteArray("X"), "a\"\r\nX-Evil: 1.png")).ok);
    r = fake.last();
    QVERIFY(!r.body.contains("\r\nX-Evil"));
    QVERIFY(r.body.contains("filename=\"a___X-Evil: 1.png\""));

    // Without file bytes there is no file part.
    QVERIFY(settle(api.postMultipart("/support/requests", {{"subject", "Hi"}})).ok);
    QVERIFY(!fake.last().body.contains("name=\"files\""));
  }

  void publicConfig() {
    fake.setPublicConfig({{"email_verify", true}, {"support_phone", "0300 0000000"}});
    QFuture<Row> f = PublicConfig::load();
    QVERIFY(QTest::qWaitFor([&] { return f.isFinished(); }, 3000));
    const Row config = f.result();
    QVERIFY(PublicConfig::emailVerify(config));
    QCOMPARE(config.value("support_phone"), QVariant("0300 0000000"));
    // Of the texts, "1" counts as yes and "yes" does not; the real true is covered above.
    QVERIFY(!PublicConfig::emailVerify(Row{{"email_verify", "yes"}}));
    QVERIFY(PublicConfig::emailVerify(Row{{"email_verify", "1"}}));
    // The fake service is shared by the class and init() doesn't reset this setting, so the test
    // puts it back itself.
    fake.setPublicConfig({{"email_verify", false}});
  }
};

// No window is needed, but the event loop is: the network and the timers run on it while settle()
// waits.
QTEST_GUILESS_MAIN(TestApiClient)
#include "tst_api_client.moc"
