/*
 * Checks how a RouteTable picks a row for a method and path, which rights it asks for, when it
 * strips costs, and how reads are shared and ordered on the database worker. The cases sign in
 * with chosen rights and send requests to one small table, whose echo() handler answers with what
 * it was handed. The counter handled shows whether a request got as far as the handler. The last
 * two cases hold the worker with a semaphore, so that several requests are queued before the first
 * of them can run.
 */
#include <QSemaphore>
#include <QTest>
#include <atomic>
#include <memory>

#include "data/app_db.h"
#include "data/repo/sales.h"
#include "services/local_api.h"
#include "services/route_table.h"
#include "support/future_wait.h"
#include "support/sign_in.h"
#include "support/temp_db.h"

namespace {
// Atomic because the handlers run on the database worker while the test thread reads the count.
// Only echo() raises it; slow() does not.
std::atomic<int> handled{0};

// Answers what the handler was handed, with a cost figure beside it.
QVariant echo(const RouteCall& c) {
  ++handled;
  QVariantMap params;
  for (auto it = c.params.begin(); it != c.params.end(); ++it) params.insert(it.key(), it.value());
  QVariantMap query;
  for (auto it = c.query.begin(); it != c.query.end(); ++it) query.insert(it.key(), it.value());
  return Row{{"params", params},
             {"query", query},
             {"body", c.body},
             {"udhaar", c.rights.sellUdhaar},
             {"discount", c.rights.giveDiscount},
             {"name", "Panadol"},
             {"cost", 6}};
}

// A read that waits until the test lets it go, or ten seconds.
QSemaphore slowGo;
QVariant slow(const RouteCall&) {
  // The limit keeps a failed case from blocking the worker for good.
  slowGo.tryAcquire(1, 10000);
  return QStringLiteral("slow");
}

const RouteTable& table() {
  static const RouteTable t({
      {Route::Get, "/things", {}, Route::Keep, echo},
      {Route::Get, "/things/:uid", {"inventory", "purchases"}, Route::Strip, echo},
      {Route::Get, "/things/:uid/*", {"reports"}, Route::Keep, echo},
      {Route::Post, "/things/:uid/convert", {"quotations+sales.add"}, Route::Keep, echo},
      {Route::Post, "/things/*", {"sales.add"}, Route::Keep, echo},
      {Route::Get, "/vault/:uid", {"reports"}, Route::Keep, echo},
      {Route::Get, "/vault/*", {"reports"}},
      {Route::Get, "/slow", {}, Route::Keep, slow},
  });
  return t;
}

QVariantList list(const QStringList& keys) {
  QVariantList l;
  for (const QString& k : keys) l << k;
  return l;
}

// A name it does not know becomes a GET, so a misspelt method in a data row would quietly test the
// wrong thing.
Route::Method methodOf(const QString& name) {
  if (name == QLatin1String("POST")) return Route::Post;
  if (name == QLatin1String("PUT")) return Route::Put;
  if (name == QLatin1String("DELETE")) return Route::Delete;
  return Route::Get;
}
}  // namespace

class TstRouteTable : public QObject {
  Q_OBJECT
  std::unique_ptr<TempDb> _db;

private slots:
  void initTestCase() { qputenv("CALVORA_API_BASE", "http://127.0.0.1:9"); }

  void init() {
    _db = std::make_unique<TempDb>();
    startSignedOut();
  }

  void cleanup() {
    // The session ends while its database is still there.
    endSession();
    _db.reset();
  }

  // The outcome column holds "ok" or the error code expected, and costs says whether the answer
  // still carries its cost figure. For a refusal costs is not looked at.
  void rightsNotFoundAndCosts_data() {
    QTest::addColumn<QString>("role");
    QTest::addColumn<QStringList>("perms");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<bool>("costs");
    // This row is Keep, so even a cashier with no rights sees the cost.
    QTest::newRow("no right needed") << "cashier" << QStringList{} << "GET" << "/things" << "ok" << true;
    QTest::newRow("right missing") << "cashier" << QStringList{"sales"} << "GET" << "/things/t1" << "NO_PERMISSION" << false;
    QTest::newRow("one of the rights") << "cashier" << QStringList{"purchases"} << "GET" << "/things/t1" << "ok" << false;
    QTest::newRow("the other right") << "cashier" << QStringList{"inventory"} << "GET" << "/things/t1" << "ok" << false;
    QTest::newRow("cost view keeps costs") << "cashier" << QStringList{"inventory", "cost.view"} << "GET" << "/things/t1"
                                           << "ok" << true;
    // An owner passes with an empty list of rights and keeps the costs on a Strip row.
    QTest::newRow("owner") << "owner" << QStringList{} << "GET" << "/things/t1" << "ok" << true;
    QTest::newRow("the fixed row wins over *") << "cashier" << QStringList{"reports"} << "GET" << "/things/t1"
                                               << "NO_PERMISSION" << false;
    // uid takes t1 and * takes a/b.
    QTest::newRow("* takes further segments") << "cashier" << QStringList{"reports"} << "GET" << "/things/t1/a/b" << "ok"
                                              << true;
    QTest::newRow("* takes no segment") << "cashier" << QStringList{"sales.add"} << "POST" << "/things" << "ok" << true;
    // sales.delete does not stand in for sales.add, although both begin with the same word.
    QTest::newRow("both needed, one held") << "cashier" << QStringList{"quotations", "sales.delete"} << "POST"
                                           << "/things/t1/convert" << "NO_PERMISSION" << false;
    QTest::newRow("both needed, other held") << "cashier" << QStringList{"sales.add"} << "POST" << "/things/t1/convert"
                                             << "NO_PERMISSION" << false;
    QTest::newRow("both held") << "cashier" << QStringList{"quotations", "sales.add"} << "POST" << "/things/t1/convert"
                               << "ok" << true;
    QTest::newRow("guard refuses") << "cashier" << QStringList{"sales"} << "GET" << "/vault/a/b" << "NO_PERMISSION" << false;
    QTest::newRow("guard, then not found") << "cashier" << QStringList{"reports"} << "GET" << "/vault/a/b" << "not_found"
                                           << false;
    QTest::newRow("guard without segments") << "owner" << QStringList{} << "GET" << "/vault" << "not_found" << false;
    QTest::newRow("unknown path") << "owner" << QStringList{} << "GET" << "/thing" << "not_found" << false;
    QTest::newRow("unknown method") << "owner" << QStringList{} << "PUT" << "/things" << "not_found" << false;
    // The path has a GET row but no DELETE row, and that is settled before rights are looked at:
    // the answer is 404 rather than 403.
    QTest::newRow("not found needs no right") << "cashier" << QStringList{} << "DELETE" << "/things/t1" << "not_found"
                                              << false;
  }
  void rightsNotFoundAndCosts() {
    QFETCH(QString, role);
    QFETCH(QStringList, perms);
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(QString, outcome);
    QFETCH(bool, costs);
    signInAs(role, list(perms));
    // The counter runs on from row to row, so the checks below compare with its value before the
    // request.
    const int before = handled;
    const Outcome o = settle(table().answer(methodOf(method), path, {}, QVariantMap{{"name", "x"}}));
    QVERIFY(o.done);
    if (outcome == QLatin1String("ok")) {
      QVERIFY2(o.ok, qPrintable(o.message));
      QCOMPARE(handled, before + 1);
      const Row answer = o.value.toMap();
      QCOMPARE(answer.value("name").toString(), QStringLiteral("Panadol"));
      QCOMPARE(answer.contains("cost"), costs);
      return;
    }
    QCOMPARE(handled, before);  // a refusal never reaches the handler
    QCOMPARE(o.code, outcome);
    if (outcome == QLatin1String("NO_PERMISSION")) {
      QCOMPARE(o.message, QStringLiteral("You do not have permission for this."));
      QCOMPARE(o.status, 403);
    } else {
      QCOMPARE(o.message, QStringLiteral("Not found."));
      QCOMPARE(o.status, 404);
    }
  }

  void theHandlerIsHandedTheRequest() {
    signInAs("cashier", list({"reports", "sales.add", "sale.udhaar"}));
    // The path's own query and the query argument are merged, and the argument wins: q=a in the
    // path and q=b beside it give b, while from comes through from the path alone.
    Outcome o = settle(table().answer(Route::Get, "/things/t1/more?q=a&from=2024-01-01", {{"q", "b"}}));
    QVERIFY2(o.ok, qPrintable(o.message));
    Row a = o.value.toMap();
    QCOMPARE(a.value("params").toMap(), (QVariantMap{{"uid", "t1"}}));
    QCOMPARE(a.value("query").toMap(), (QVariantMap{{"from", "2024-01-01"}, {"q", "b"}}));
    // The right sale.udhaar was given and no discount right was, so the handler sees the one flag
    // set and the other clear.
    QVERIFY(a.value("udhaar").toBool());
    QVERIFY(!a.value("discount").toBool());

    o = settle(table().answer(Route::Post, "/things", {}, QVariantMap{{"qty", 2}}));
    QVERIFY2(o.ok, qPrintable(o.message));
    QCOMPARE(o.value.toMap().value("body").toMap(), (QVariantMap{{"qty", 2}}));
    // A body that is not a map arrives as an empty one.
    o = settle(table().answer(Route::Post, "/things", {}, QVariantList{1, 2}));
    QVERIFY2(o.ok, qPrintable(o.message));
    QCOMPARE(o.value.toMap().value("body").toMap(), QVariantMap{});
  }

  // handles() goes by the first word of the path and looks at neither method nor rights. That is
  // why vault/a/b/c counts as handled though no row could answer it with data.
  void handlesTheFirstWordsOfItsRows_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("handled");
    QTest::newRow("row") << "/things" << true;
    QTest::newRow("deeper than any row") << "vault/a/b/c" << true;
    // Empty segments are skipped and the query is cut off before the first word is read.
    QTest::newRow("doubled slashes and a query") << "//vault/?x=1" << true;
    QTest::newRow("another word") << "/thing" << false;
    // The word stands in the query, so the path itself has no first word.
    QTest::newRow("only a query") << "/?things" << false;
    QTest::newRow("empty") << "" << false;
  }
  void handlesTheFirstWordsOfItsRows() {
    QFETCH(QString, path);
    QFETCH(bool, handled);
    // The fetched bool hides the counter of the same name here.
    QCOMPARE(table().handles(path), handled);
  }
  // The same read asked again while it is on its way takes its answer, so two pages that reload
  // after one change wait for one read; once a write was asked meanwhile, it reads afresh.
  void aReadAskedAgainOnItsWayTakesItsAnswer_data() {
    QTest::addColumn<bool>("writeBetween");
    QTest::addColumn<int>("reads");
    QTest::newRow("nothing written meanwhile") << false << 1;
    QTest::newRow("a write asked meanwhile") << true << 2;
  }
  void aReadAskedAgainOnItsWayTakesItsAnswer() {
    QFETCH(bool, writeBetween);
    QFETCH(int, reads);
    signInAs(QStringLiteral("owner"));
    QSemaphore busy, letGo;
    // This job occupies the worker until letGo is released, so the reads below are all asked while
    // the first is still waiting.
    const QFuture<void> held = AppDb::run([&] {
      busy.release();
      letGo.acquire();
    });
    // Waits until the job has really started; before that a read could still get ahead of it.
    QVERIFY(busy.tryAcquire(1, 10000));
    handled = 0;
    const QFuture<QVariant> first = table().answer(Route::Get, QStringLiteral("/things?x=1"));
    QFuture<void> write;
    // The job writes nothing: having been asked through AppDb::ask() is enough to make the second
    // read a fresh one.
    if (writeBetween) write = AppDb::ask([] {});
    const QFuture<QVariant> second = table().answer(Route::Get, QStringLiteral("/things?x=1"));
    const QFuture<QVariant> other = table().answer(Route::Get, QStringLiteral("/things?x=2"));
    letGo.release();
    for (const QFuture<QVariant>& f : {first, second, other}) QVERIFY(finish(f));
    // The read with x=2 differs in its query and so runs by itself, which is the + 1: two handler
    // calls when the x=1 reads share an answer, three when a write came between them.
    QCOMPARE(handled.load(), reads + 1);
    QCOMPARE(asMap(asMap(second.result()).value("query")).value("x").toString(), QStringLiteral("1"));
    QCOMPARE(asMap(asMap(first.result()).value("query")).value("x").toString(), QStringLiteral("1"));
    QCOMPARE(asMap(asMap(other.result()).value("query")).value("x").toString(), QStringLiteral("2"));
    QVERIFY(finish(held));
  }

  // The counter reads a sale back as soon as it is saved: that read goes before the reads
  // already queued on the worker (the reloads its save set off), not after them.
  void aSaleReadBackGoesBeforeQueuedReads() {
    signInAs(QStringLiteral("owner"));
    QSemaphore busy, letGo;
    const QFuture<void> held = AppDb::run([&] {
      busy.release();
      letGo.acquire();
    });
    QVERIFY(busy.tryAcquire(1, 10000));
    const QFuture<QVariant> queued = table().answer(Route::Get, QStringLiteral("/slow"));
    // No such sale exists, but only the order matters here: finish() waits for an end, be it an
    // answer or an error.
    const QFuture<QVariant> readBack = LocalApi::get(QStringLiteral("/sales/none"));
    letGo.release();
    // Five seconds is less than the ten slow() may wait. If the read back stood behind /slow, it
    // would time out here and first would be false.
    const bool first = finish(readBack, 5000);
    // slow() is let go and the queue drained before first is checked, because a failing QVERIFY
    // returns at once and would leave the worker waiting.
    slowGo.release();
    QVERIFY(finish(queued));
    QVERIFY(finish(held));
    QVERIFY(first);
  }
};

QTEST_GUILESS_MAIN(TstRouteTable)
#include "tst_route_table.moc"
