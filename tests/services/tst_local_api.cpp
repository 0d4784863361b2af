/*
 * Drives LocalApi the way a page does, with a method, a path, a query and a body, and checks the
 * answer or the refusal that comes back. Each test function and data row gets its own temporary
 * database and starts signed in as the owner; tests about rights then call signInAs to change the
 * user over the same data. request sends the call and answer waits for its future, turning the
 * outcome into a plain Answer. Seed writes and counts rows directly, so what a request changed is
 * checked without trusting its reply.
 */
#include <QSemaphore>
#include <QTest>
#include <functional>
#include <memory>

#include "net/remote_api.h"
#include "services/session.h"
#include "services/local_api.h"
#include "services/route_table.h"
#include "data/repo/frame.h"
#include "data/repo/sales.h"
#include "support/future_wait.h"
#include "support/seed.h"
#include "support/sign_in.h"
#include "support/temp_db.h"

namespace {
// The outcome of one request: a value, or the error that took its place. code() gives "ok" when
// there is no error, so a test can compare success and refusal as one string.
struct Answer {
  QVariant value;
  std::optional<ApiException> error;
  QString code() const { return error ? error->code() : QStringLiteral("ok"); }
};

// Waits for the future and never throws the failure at the test. A future that does not finish
// becomes an error with code "timeout" and status 0, so the test fails on a comparison instead of
// reading a result that is not there.
Answer answer(QFuture<QVariant> f) {
  Answer a;
  if (!finish(f)) {
    a.error = ApiException(QStringLiteral("(no answer)"), QStringLiteral("timeout"), 0);
    return a;
  }
  a.error = futureFailure(f);
  // The failure is looked at first because result() on a failed future throws it again. A future
  // that finished without a result leaves the value invalid.
  if (!a.error && f.resultCount() > 0) a.value = f.result();
  return a;
}

// The query goes along with GET only and the body with POST and PUT only. Every method name other
// than those three is sent as a delete, so a misspelt one in a table would delete.
Answer request(const QString& method, const QString& path, const QVariant& body = {}, const Query& query = {}) {
  if (method == QLatin1String("GET")) return answer(LocalApi::get(path, query));
  if (method == QLatin1String("POST")) return answer(LocalApi::post(path, body));
  if (method == QLatin1String("PUT")) return answer(LocalApi::put(path, body));
  return answer(LocalApi::del(path));
}

// Whether a cost key is left anywhere in the answer.
bool hasCostKey(const QVariant& v) {
  // Keys are compared whole, so "price" or "total" in an answer does not count as a cost. A new
  // cost field has to be added here, or the stripping tests will not notice it.
  static const QStringList keys{"cost", "value", "stock_value", "expired_value", "cogs", "profit", "margin"};
  // Lists and maps are searched to any depth; a value of another type ends the search on that
  // branch.
  if (v.typeId() == QMetaType::QVariantList) {
    for (const QVariant& e : v.toList())
      if (hasCostKey(e)) return true;
    return false;
  }
  if (v.typeId() == QMetaType::QVariantMap) {
    const QVariantMap m = v.toMap();
    // The key alone is enough, whatever its value: an answer that keeps "cost" with a null in it
    // still counts as showing costs.
    for (auto it = m.begin(); it != m.end(); ++it)
      if (keys.contains(it.key()) || hasCostKey(it.value())) return true;
  }
  return false;
}

// Keeps the order of the rows, which the sorting and paging tests rely on. A row without a name
// gives an empty string, and a value that is not a list gives an empty list.
QStringList names(const QVariant& rows) {
  QStringList out;
  for (const QVariant& r : rows.toList()) out << r.toMap().value("name").toString();
  return out;
}
}  // namespace

// The fixture holds one temporary database at a time, made in init and dropped in cleanup, so
// neither rows nor sign-ins carry over between tests or data rows.
class TstLocalApi : public QObject {
  Q_OBJECT
  std::unique_ptr<TempDb> _db;

private slots:
  // Set before the first init opens a session, and points at this machine so that the tests do not
  // depend on a remote server.
  void initTestCase() { qputenv("CALVORA_API_BASE", "http://127.0.0.1:9"); }

  void init() {
    _db = std::make_unique<TempDb>();
    // The database comes first and the session is started over it; cleanup goes the other way,
    // ending the session before the database is dropped.
    startSignedOut();
    signInAs("owner");
  }

  void cleanup() {
    endSession();
    _db.reset();
  }

  void handlesTheLocalSegments_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("local");
    // The first segment decides: "/medicines/x" is local whatever follows it, a leading slash may
    // be absent, and a query after the path is cut off before the segment is compared.
    for (const char* p : {"/dashboard", "/reports/summary", "/categories", "/products", "/top-sellers", "/medicines/x",
                          "/inventory/batches", "/customers", "/sales/x", "/payments", "/quotations", "/suppliers",
                          "/supplier-payments", "/purchases", "medicines", "/customers?q=a"})
      QTest::newRow(p) << QString::fromLatin1(p) << true;
    // "/supplier" shows that the segment must match whole, not as the beginning of "/suppliers",
    // and "/?customers" that a word in the query is not taken for a segment.
    for (const char* p : {"/accounts/chart", "/money-accounts", "/auth/me", "/shop/permissions", "/", "", "/supplier",
                          "/?customers"})
      QTest::newRow(*p ? p : "(empty)") << QString::fromLatin1(p) << false;
  }
  void handlesTheLocalSegments() {
    QFETCH(QString, path);
    QFETCH(bool, local);
    QCOMPARE(LocalApi::handles(path), local);
  }

  // Each row gives a user, a request and whether the right is refused. A row with false says only
  // that the right was enough; many of them name ids such as c1 that do not exist, so their answer
  // may well be another error.
  void rightsDecideBeforeTheRepository_data() {
    QTest::addColumn<QString>("role");
    QTest::addColumn<QVariant>("perms");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("refused");
    // An invalid value means that the user has no list of rights at all, which is not the same as
    // list({}), an empty list. The last rows show what each role gets without one.
    const QVariant none;
    const auto list = [](std::initializer_list<const char*> keys) {
      QVariantList l;
      for (const char* k : keys) l << QString::fromLatin1(k);
      return QVariant(l);
    };
    // Reads that need no right.
    QTest::newRow("customers list") << "cashier" << list({}) << "GET" << "/customers" << false;
    QTest::newRow("one customer") << "cashier" << list({}) << "GET" << "/customers/c1" << false;
    // Reads with rights.
    QTest::newRow("ledger refused") << "cashier" << list({}) << "GET" << "/customers/c1/ledger" << true;
    QTest::newRow("ledger with module") << "cashier" << list({"customers"}) << "GET" << "/customers/c1/ledger" << false;
    QTest::newRow("payments refused") << "cashier" << list({}) << "GET" << "/payments" << true;
    QTest::newRow("payments by seller") << "cashier" << list({"sales.add"}) << "GET" << "/payments" << false;
    // The right of the area also guards longer paths under it, so a user without the right gets a
    // refusal here and not "Not found.".
    QTest::newRow("payments sub-path refused") << "cashier" << list({}) << "GET" << "/payments/p1/x" << true;
    QTest::newRow("suppliers by buyer") << "cashier" << list({"purchases.add"}) << "GET" << "/suppliers" << false;
    QTest::newRow("suppliers refused") << "cashier" << list({"sales"}) << "GET" << "/suppliers" << true;
    // purchases.add opens the list of suppliers, as the row for the buyer above shows, but not a
    // single supplier.
    QTest::newRow("one supplier needs suppliers") << "cashier" << list({"purchases.add"}) << "GET" << "/suppliers/s1" << true;
    QTest::newRow("supplier ledger") << "cashier" << list({"suppliers"}) << "GET" << "/suppliers/s1/ledger" << false;
    QTest::newRow("purchases sub-path refused") << "cashier" << list({"sales"}) << "GET" << "/purchases/a/b" << true;
    // A right to delete purchases is enough to read one, but two rows below it does not open the
    // batches of a medicine.
    QTest::newRow("purchase") << "cashier" << list({"purchases.delete"}) << "GET" << "/purchases/p1" << false;
    QTest::newRow("batches with inventory") << "cashier" << list({"inventory"}) << "GET" << "/medicines/m1/batches" << false;
    QTest::newRow("batches refused") << "cashier" << list({"purchases.delete"}) << "GET" << "/medicines/m1/batches" << true;
    QTest::newRow("next batch by buyer") << "cashier" << list({"purchases.add"}) << "GET" << "/medicines/m1/next-batch" << false;
    // The customers right reads one sale by its id, while the next row refuses the same user the
    // list of sales.
    QTest::newRow("sale by customers right") << "cashier" << list({"customers"}) << "GET" << "/sales/s1" << false;
    QTest::newRow("sales list needs sales") << "cashier" << list({"customers"}) << "GET" << "/sales" << true;
    // The query is part of the path here and must not become part of the segment the right is
    // looked up by.
    QTest::newRow("sales list") << "cashier" << list({"sales"}) << "GET" << "/sales?paged=1" << false;
    QTest::newRow("moves refused") << "cashier" << list({"sales"}) << "GET" << "/inventory/moves" << true;
    QTest::newRow("inventory sub-path refused") << "cashier" << list({"sales"}) << "GET" << "/inventory/nothing" << true;
    QTest::newRow("summary") << "cashier" << list({"inventory"}) << "GET" << "/inventory/summary" << false;
    QTest::newRow("medicine needs nothing") << "cashier" << list({}) << "GET" << "/medicines/m1/other" << false;
    QTest::newRow("products need nothing") << "cashier" << list({}) << "GET" << "/products" << false;
    QTest::newRow("dashboard needs nothing") << "cashier" << list({}) << "GET" << "/dashboard" << false;
    QTest::newRow("reports refused") << "cashier" << list({"sales"}) << "GET" << "/reports/summary" << true;
    QTest::newRow("reports") << "cashier" << list({"reports"}) << "GET" << "/reports/summary" << false;
    QTest::newRow("quotations sub-path refused") << "cashier" << list({"sales"}) << "GET" << "/quotations/a/b" << true;
    QTest::newRow("quotation list") << "cashier" << list({"quotations.add"}) << "GET" << "/quotations?paged=1" << false;
    // Writes.
    QTest::newRow("convert without quotations") << "cashier" << list({"sales.add"}) << "POST" << "/quotations/q1/convert" << true;
    QTest::newRow("convert without selling") << "cashier" << list({"quotations"}) << "POST" << "/quotations/q1/convert" << true;
    // Converting turns a quotation into a sale, so it takes both rights; the two rows above hold
    // one each and are refused.
    QTest::newRow("convert") << "cashier" << list({"quotations", "sales.add"}) << "POST" << "/quotations/q1/convert" << false;
    QTest::newRow("new quotation refused") << "cashier" << list({"quotations.delete"}) << "POST" << "/quotations" << true;
    QTest::newRow("new quotation") << "cashier" << list({"quotations.add"}) << "POST" << "/quotations/x" << false;
    QTest::newRow("delete quotation refused") << "cashier" << list({"quotations.add"}) << "DELETE" << "/quotations/q1" << true;
    QTest::newRow("sale refused") << "cashier" << list({"customers.add"}) << "POST" << "/sales" << true;
    QTest::newRow("count by inventory module") << "cashier" << list({"inventory"}) << "POST" << "/inventory/batches/b1/adjust" << false;
    // The plain key "inventory" allows the count when it stands alone, as in the row above. Once
    // the list holds a dotted key such as "sales.add", the plain key no longer stands for its
    // actions and the action has to be named itself.
    QTest::newRow("count refused") << "cashier" << list({"inventory", "sales.add"}) << "POST" << "/inventory/batches/b1/adjust" << true;
    QTest::newRow("write-off by inventory module") << "cashier" << list({"inventory"}) << "POST" << "/inventory/batches/b1/write-off" << false;
    QTest::newRow("adopt by buyer") << "cashier" << list({"purchases.add"}) << "POST" << "/medicines/m1/adopt" << false;
    QTest::newRow("adopt refused") << "cashier" << list({"medicines.edit"}) << "POST" << "/medicines/m1/adopt" << true;
    // The buyer may adopt a medicine, two rows above, but this right does not reach to creating
    // one.
    QTest::newRow("new medicine refused") << "cashier" << list({"purchases.add"}) << "POST" << "/medicines" << true;
    // Categories have no right of their own: they go by the medicines rights. The extra segments
    // change nothing, as a write of this kind reads the first one only.
    QTest::newRow("category with any segments") << "cashier" << list({"medicines.add"}) << "POST" << "/categories/x/y" << false;
    QTest::newRow("edit medicine refused") << "cashier" << list({"medicines.add"}) << "PUT" << "/medicines/m1" << true;
    QTest::newRow("edit category") << "cashier" << list({"medicines.edit"}) << "PUT" << "/categories/c1" << false;
    QTest::newRow("delete sale refused") << "cashier" << list({"sales.add"}) << "DELETE" << "/sales/s1" << true;
    QTest::newRow("delete category needs medicines") << "cashier" << list({"customers.delete"}) << "DELETE" << "/categories/c1" << true;
    // A seller may add a customer without holding customers.add, while customers.edit in the next
    // row is not enough.
    QTest::newRow("new customer by seller") << "cashier" << list({"sales.add"}) << "POST" << "/customers" << false;
    QTest::newRow("new customer refused") << "cashier" << list({"customers.edit"}) << "POST" << "/customers" << true;
    QTest::newRow("payment refused") << "cashier" << list({"customers.edit"}) << "POST" << "/payments" << true;
    QTest::newRow("supplier payment") << "cashier" << list({"suppliers.add"}) << "POST" << "/supplier-payments" << false;
    QTest::newRow("new supplier by buyer") << "cashier" << list({"purchases.add"}) << "POST" << "/suppliers" << false;
    QTest::newRow("purchase by module list") << "cashier" << list({"purchases"}) << "POST" << "/purchases" << false;
    // A dotted list has to name the action: purchases.delete does not allow adding, although the
    // plain module key in the row above does.
    QTest::newRow("purchase dotted refused") << "cashier" << list({"purchases.delete"}) << "POST" << "/purchases" << true;
    QTest::newRow("edit customer refused") << "cashier" << list({"customers.add"}) << "PUT" << "/customers/c1" << true;
    QTest::newRow("edit customer") << "cashier" << list({"customers.edit"}) << "PUT" << "/customers/c1" << false;
    QTest::newRow("edit supplier refused") << "cashier" << list({"suppliers.add"}) << "PUT" << "/suppliers/s1" << true;
    QTest::newRow("delete customer refused") << "cashier" << list({"customers.edit"}) << "DELETE" << "/customers/c1" << true;
    // The right is asked before the missing id is noticed. The owner gets "Not found." for the
    // same request in unknownPathsAreNotFound.
    QTest::newRow("delete without id tests the right first") << "cashier" << list({}) << "DELETE" << "/customers" << true;
    QTest::newRow("delete purchase refused") << "cashier" << list({"purchases.add"}) << "DELETE" << "/purchases/p1" << true;
    QTest::newRow("delete supplier payment") << "cashier" << list({"suppliers.delete"}) << "DELETE" << "/supplier-payments/x" << false;
    // Other roles.
    QTest::newRow("owner") << "owner" << list({}) << "DELETE" << "/purchases/p1" << false;
    // Without a list a manager passes and a cashier, in the next row, does not, so a missing list
    // is read by the role.
    QTest::newRow("manager without list") << "manager" << none << "GET" << "/payments" << false;
    QTest::newRow("cashier without list") << "cashier" << none << "GET" << "/payments" << true;
    // A role that is not known gets nothing from its list, even where the list names the very
    // right that is needed.
    QTest::newRow("unknown role") << "helper" << list({"customers"}) << "GET" << "/customers/c1/ledger" << true;
  }
  void rightsDecideBeforeTheRepository() {
    QFETCH(QString, role);
    QFETCH(QVariant, perms);
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(bool, refused);
    // Replaces the owner that init signed in; the database stays the same.
    signInAs(role, perms);
    // Taken after the sign-in, so that a difference at the end can come only from the request.
    const qint64 changes = Repo::changeCount();
    const Answer a = request(method, path, QVariantMap{{"name", "Bilal"}});
    if (refused) {
      QVERIFY(a.error);
      QCOMPARE(a.error->message(), QStringLiteral("You do not have permission for this."));
      QCOMPARE(a.error->code(), QStringLiteral("NO_PERMISSION"));
      QCOMPARE(a.error->status(), 403);
      QCOMPARE(Repo::changeCount(), changes);  // nothing was written
    } else {
      // Only the refusal for rights is ruled out. The request may still fail in the repository,
      // for instance because the id is not there.
      QVERIFY2(a.code() != QLatin1String("NO_PERMISSION"), qPrintable(path));
    }
  }

  void nobodySignedInIsRefusedEverywhere_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    // Every request is tried in two states: after a session was ended by signing out, and in a
    // session that was started anew with nobody in it.
    for (const char* how : {"signed out", "never signed in"}) {
      const auto row = [how](const char* method, const char* path) {
        QTest::addRow("%s: %s %s", how, method, path) << how << method << path;
      };
      // {s} and {m} stand for the ids of the sale and the medicine, which exist only once the test
      // itself has seeded them.
      row("DELETE", "/sales/{s}");
      row("GET", "/reports");
      row("GET", "/reports/summary");
      row("GET", "/medicines/{m}/batches");
      row("POST", "/customers");
      row("GET", "/customers");
      // An area that does not exist gets the same answer as the others, so the check for a
      // signed-in user comes before the path is looked up and tells nothing about which paths
      // there are.
      row("GET", "/no-such-area");
    }
  }
  void nobodySignedInIsRefusedEverywhere() {
    QFETCH(QString, how);
    QFETCH(QString, method);
    QFETCH(QString, path);
    // Seeded before the session ends, so that the delete below has a real sale to hit and a wrong
    // pass would show in the counts.
    const QString m = Seed::medicine("Panadol", 10, {{"cost", 6}});
    const QString b = Seed::batch(m, 20, "2030-01-01", 10, 6, "B1");
    const QString s = Seed::sale({}, Repo::toDb(), 20, 20, {Seed::SaleLine{m, 2, 10, 6, b}});
    if (how == QLatin1String("signed out")) {
      QFuture<void> out = Session::instance().signOut();
      QVERIFY(finish(out));
    } else {
      endSession();
      startSignedOut();
    }
    QVERIFY(!Session::instance().signedIn());
    const qint64 changes = Repo::changeCount();
    path.replace("{s}", s).replace("{m}", m);
    const Answer a = request(method, path, QVariantMap{{"name", "Bilal"}});
    QVERIFY(a.error);
    QCOMPARE(a.error->message(), QStringLiteral("Sign in first."));
    QCOMPARE(a.error->status(), 401);
    QCOMPARE(Repo::changeCount(), changes);
    // Looks at the tables themselves: the delete left the sale where it was, and the post added no
    // customer.
    QCOMPARE(Seed::count("SELECT COUNT(*) FROM sales WHERE uid = ?", {s}), 1);
    QCOMPARE(Seed::count("SELECT COUNT(*) FROM customers"), 0);
  }

  // A profile without a role is the owner's, as it always was; only a missing profile is refused.
  void aProfileWithoutARoleReadsAsTheOwner() {
    // The user has a name and no role. The profile itself is there, which sets this case apart
    // from nobody being signed in.
    const Row reply{{"token", "tok2"},
                    {"user", QVariantMap{{"name", "Ali"}}},
                    {"shop", QVariantMap{{"id", "shop-1"}, {"name", "Shifa"}, {"mode", "offline"}}}};
    QFuture<void> f = Session::instance().acceptSignIn(reply);
    QVERIFY(finish(f));
    QVERIFY(!failed(f));
    const QString m = Seed::medicine("Panadol", 10, {{"cost", 6}});
    Seed::batch(m, 20, "2030-01-01", 10, 6, "B1");
    const Answer batches = request("GET", "/medicines/" + m + "/batches");
    QCOMPARE(batches.code(), QStringLiteral("ok"));
    // Costs in the answer together with the delete that follows show the owner's rights from two
    // sides: what may be seen and what may be done.
    QVERIFY(hasCostKey(batches.value));
    QCOMPARE(request("DELETE", "/medicines/" + m).code(), QStringLiteral("ok"));
  }

  void aRefusedWriteLeavesNoRecord() {
    signInAs("cashier", QVariantList{"customers.edit"});
    QCOMPARE(request("POST", "/customers", QVariantMap{{"name", "Bilal"}}).code(), QStringLiteral("NO_PERMISSION"));
    // The count proves that the right was tested before the write, not after it. The same body
    // with customers.add then makes exactly one row.
    QCOMPARE(Seed::count("SELECT COUNT(*) FROM customers"), 0);
    signInAs("cashier", QVariantList{"customers.add"});
    const Answer a = request("POST", "/customers", QVariantMap{{"name", "Bilal"}});
    QCOMPARE(a.code(), QStringLiteral("ok"));
    QCOMPARE(Seed::count("SELECT COUNT(*) FROM customers"), 1);
    QVERIFY(!a.value.toMap().value("uid").toString().isEmpty());
  }

  void rightsFollowTheSessionAtEachRequest() {
    // Made as the owner, so the customer is really there and the answers below differ only by who
    // asks.
    const QString c = request("POST", "/customers", QVariantMap{{"name", "Bilal"}}).value.toMap().value("uid").toString();
    QCOMPARE(request("GET", "/customers/" + c + "/ledger").code(), QStringLiteral("ok"));
    // Same database and same path, another user: the ledger that was just allowed is now refused,
    // so no earlier decision is kept. The customer itself needs no right and still opens.
    signInAs("cashier", QVariantList{"sales.add"});
    QCOMPARE(request("GET", "/customers/" + c + "/ledger").code(), QStringLiteral("NO_PERMISSION"));
    QCOMPARE(request("GET", "/customers/" + c).code(), QStringLiteral("ok"));
  }

  void unknownPathsAreNotFound_data() {
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    // Supplier payments are local and can be posted or deleted, but there is no reading them under
    // this path.
    QTest::newRow("supplier payments read") << "GET" << "/supplier-payments";
    QTest::newRow("inventory without sub-path") << "GET" << "/inventory";
    QTest::newRow("customer sub-path") << "GET" << "/customers/c1/orders";
    QTest::newRow("deep supplier") << "GET" << "/suppliers/s1/ledger/x";
    QTest::newRow("not local") << "GET" << "/accounts";
    QTest::newRow("empty") << "GET" << "/";
    QTest::newRow("post dashboard") << "POST" << "/dashboard";
    QTest::newRow("post reports") << "POST" << "/reports";
    QTest::newRow("post products") << "POST" << "/products";
    QTest::newRow("post top sellers") << "POST" << "/top-sellers";
    QTest::newRow("post inventory") << "POST" << "/inventory/batches";
    // An update needs exactly an area and an id; this row has one segment too few and the next one
    // too many.
    QTest::newRow("put without id") << "PUT" << "/customers";
    QTest::newRow("put deep") << "PUT" << "/customers/c1/x";
    QTest::newRow("put sales") << "PUT" << "/sales/s1";
    QTest::newRow("delete inventory") << "DELETE" << "/inventory/b1";
    QTest::newRow("delete without id") << "DELETE" << "/customers";
    QTest::newRow("delete deep") << "DELETE" << "/payments/p1/x";
    QTest::newRow("delete dashboard") << "DELETE" << "/dashboard/x";
  }
  void unknownPathsAreNotFound() {
    QFETCH(QString, method);
    QFETCH(QString, path);
    // The owner of init is still signed in, so no missing right can hide the answer about the
    // path.
    const Answer a = request(method, path, QVariantMap{{"name", "x"}});
    QVERIFY(a.error);
    QCOMPARE(a.error->message(), QStringLiteral("Not found."));
    QCOMPARE(a.error->code(), QStringLiteral("not_found"));
    QCOMPARE(a.error->status(), 404);
  }

  void notFoundNeedsNoRight() {
    signInAs("cashier", QVariantList{});
    // There is no route for this delete and therefore no right to ask for, so even a user with an
    // empty list hears that the path is unknown.
    QCOMPARE(request("DELETE", "/inventory/b1").code(), QStringLiteral("not_found"));
    // An update without an id also ends as not found before rights come in, unlike a delete
    // without one, where the right is tested first.
    QCOMPARE(request("PUT", "/customers").code(), QStringLiteral("not_found"));
  }

  void repositoryRefusalsPassThrough() {
    Answer a = request("GET", "/customers/nobody");
    QVERIFY(a.error);
    QCOMPARE(a.error->code(), QStringLiteral("not_found"));
    // The router's own refusal has the same code but reads "Not found.", so the message is what
    // shows that the repository answered.
    QCOMPARE(a.error->message(), QStringLiteral("Customer not found"));
    // A body that is not a map is an empty one: the repository asks for the name.
    a = request("POST", "/customers", QStringLiteral("Bilal"));
    QVERIFY(a.error);
    QCOMPARE(a.error->code(), QStringLiteral("bad_request"));
    QCOMPARE(a.error->message(), QStringLiteral("Enter a name"));
  }

  void writesReadNoSegmentAfterTheFirst() {
    // Whatever follows the area is ignored when a customer is posted: it neither fails the request
    // nor becomes the id or the name.
    const Answer a = request("POST", "/customers/whatever", QVariantMap{{"name", "Bilal"}});
    QCOMPARE(a.code(), QStringLiteral("ok"));
    QCOMPARE(Seed::count("SELECT COUNT(*) FROM customers WHERE name = 'Bilal'"), 1);
  }

  void postRecordsASupplierPayment() {
    const QString s = request("POST", "/suppliers", QVariantMap{{"name", "Medi Traders"}}).value.toMap().value("uid").toString();
    QVERIFY(!s.isEmpty());
    // The supplier has to exist first, and its uid links the payment to it.
    const Answer a = request("POST", "/supplier-payments", QVariantMap{{"supplier_uid", s}, {"amount", 500}, {"account_code", "1001"}});
    QCOMPARE(a.code(), QStringLiteral("ok"));
    QCOMPARE(Seed::count("SELECT COUNT(*) FROM supplier_payments"), 1);
    // With no way to read payments here, the row had to be counted in the table.
    QCOMPARE(request("GET", "/supplier-payments").code(), QStringLiteral("not_found"));
  }

  void costsAreStrippedForUsersWithoutCostView_data() {
    QTest::addColumn<QString>("role");
    QTest::addColumn<QVariant>("perms");
    QTest::addColumn<bool>("costs");
    QTest::newRow("owner") << "owner" << QVariant() << true;
    QTest::newRow("manager without list") << "manager" << QVariant() << true;
    QTest::newRow("cashier") << "cashier" << QVariant(QVariantList{"inventory", "purchases"}) << false;
    // cost.view is a dotted key, so the list names inventory.edit instead of the plain module to
    // keep the batches open to this user.
    QTest::newRow("cashier with cost view") << "cashier" << QVariant(QVariantList{"inventory.edit", "purchases", "cost.view"})
                                            << true;
  }
  void costsAreStrippedForUsersWithoutCostView() {
    QFETCH(QString, role);
    QFETCH(QVariant, perms);
    QFETCH(bool, costs);
    const QString m = Seed::medicine("Panadol", 10, {{"cost", 6}});
    Seed::batch(m, 20, "2030-01-01", 10, 6, "B1");
    // Comes after the seeding, so every role asks about the same batch with a cost of 6.
    signInAs(role, perms);
    const Answer batches = request("GET", "/medicines/" + m + "/batches");
    QCOMPARE(batches.code(), QStringLiteral("ok"));
    // One row and its batch number must remain for every role: stripping takes the cost keys out
    // of a row and leaves the row itself.
    QCOMPARE(batches.value.toList().size(), 1);
    QCOMPARE(hasCostKey(batches.value), costs);
    QCOMPARE(batches.value.toList().first().toMap().value("batch_no").toString(), QStringLiteral("B1"));
  }

  void everyCostedAnswerIsStripped_data() {
    QTest::addColumn<QString>("path");
    for (const char* p : {"/dashboard", "/dashboard?days=7", "/reports", "/reports/summary?from=2000-01-01", "/products",
                          "/medicines", "/medicines?paged=1", "/medicines/{m}", "/medicines/{m}/batches",
                          "/inventory/summary", "/inventory/batches", "/inventory/batches?paged=1&limit=5"})
      QTest::newRow(p) << QString::fromLatin1(p);
  }
  void everyCostedAnswerIsStripped() {
    QFETCH(QString, path);
    const QString m = Seed::medicine("Panadol", 10, {{"cost", 6}});
    const QString b = Seed::batch(m, 20, "2030-01-01", 10, 6, "B1");
    // The sale gives the dashboard and the reports figures to work with: 2 sold at 10 with a cost
    // of 6 is 20 taken against 12 in cost.
    Seed::sale({}, Repo::toDb(), 20, 20, {Seed::SaleLine{m, 2, 10, 6, b}});
    path.replace("{m}", m);
    const Answer full = request("GET", path);
    QCOMPARE(full.code(), QStringLiteral("ok"));
    // Without a cost in the owner's answer the check on the cashier's would pass for nothing.
    QVERIFY2(hasCostKey(full.value), "the owner sees costs");
    // These rights open every path in the table, and cost.view is left out, so the two answers
    // differ by the costs and not by a refusal.
    signInAs("cashier", QVariantList{"inventory", "purchases.add", "sales", "reports"});
    const Answer cut = request("GET", path);
    QCOMPARE(cut.code(), QStringLiteral("ok"));
    QVERIFY(!hasCostKey(cut.value));
    QVERIFY(cut.value.isValid());
  }

  void dashboardDays_data() {
    QTest::addColumn<QString>("days");
    QTest::addColumn<int>("series");
    QTest::newRow("none") << "" << 30;
    QTest::newRow("7") << "7" << 7;
    QTest::newRow("90") << "90" << 90;
    // 14 is a valid number but not a period on offer, so it falls back to 30 just as text does.
    QTest::newRow("14") << "14" << 30;
    QTest::newRow("text") << "abc" << 30;
  }
  void dashboardDays() {
    QFETCH(QString, days);
    QFETCH(int, series);
    // The first row sends no days key at all, which is not the same request as one with an empty
    // value.
    const Answer a = request("GET", "/dashboard", {}, days.isEmpty() ? Query{} : Query{{"days", days}});
    QCOMPARE(a.code(), QStringLiteral("ok"));
    QCOMPARE(a.value.toMap().value("series").toList().size(), series);
  }

  void quotationsTakeTheUsersSellingRights() {
    const QString m = Seed::medicine("Panadol", 10, {{"cost", 6}});
    // 2 at 10 is 20, less a discount of 5. The discount is the part that needs a right beyond
    // quotations.add.
    const QVariantMap offer{{"customer_name", "Bilal"},
                            {"discount", 5},
                            {"lines", QVariantList{QVariantMap{{"medicine_uid", m}, {"qty", 2}, {"price", 10}, {"pack_size", 1}}}}};
    signInAs("cashier", QVariantList{"quotations.add"});
    Answer a = request("POST", "/quotations", offer);
    QCOMPARE(a.code(), QStringLiteral("NO_PERMISSION"));
    // The code is the same as the router's refusal, so only the message shows that the request got
    // past the router and was stopped over the discount.
    QVERIFY(a.error->message() != QStringLiteral("You do not have permission for this."));
    signInAs("cashier", QVariantList{"quotations.add", "sale.discount"});
    a = request("POST", "/quotations", offer);
    QCOMPARE(a.code(), QStringLiteral("ok"));
    const QString q = a.value.toMap().value("uid").toString();
    QCOMPARE(request("GET", "/quotations/" + q).code(), QStringLiteral("ok"));
    // The open quotation must be missing from the converted ones and present among the open ones,
    // so the status really filters.
    QCOMPARE(names(request("GET", "/quotations", {}, {{"status", "converted"}}).value).size(), 0);
    QCOMPARE(request("GET", "/quotations", {}, {{"status", "open"}}).value.toList().size(), 1);
    // Neither quotations.add nor sale.discount covers deleting, not even a quotation this user has
    // just made.
    QCOMPARE(request("DELETE", "/quotations/" + q).code(), QStringLiteral("NO_PERMISSION"));
  }

  void answersWithoutCostStrippingKeepCosts() {
    const QString m = Seed::medicine("Panadol", 10, {{"cost", 6}});
    const QString s = request("POST", "/suppliers", QVariantMap{{"name", "Medi Traders"}}).value.toMap().value("uid").toString();
    const Answer bought = request(
        "POST", "/purchases",
        QVariantMap{{"supplier_uid", s},
                    {"lines", QVariantList{QVariantMap{{"medicine_uid", m}, {"qty", 10}, {"cost", 6}, {"price", 10}}}}});
    QCOMPARE(bought.code(), QStringLiteral("ok"));
    // The plain purchases right holds no cost.view, yet the purchase comes back with its costs:
    // this answer is passed on as it is, unlike the medicine and inventory ones.
    signInAs("cashier", QVariantList{"purchases"});
    const Answer p = request("GET", "/purchases/" + bought.value.toMap().value("uid").toString());
    QCOMPARE(p.code(), QStringLiteral("ok"));
    QVERIFY(hasCostKey(p.value));
  }

  // The shop-wide low-stock level reaches every medicine, so its write is guarded like an edit.
  void lowStockLevelNeedsTheEditRight() {
    const QString m = Seed::medicine("Panadol", 10, {{"reorder_level", 10}});
    signInAs("cashier", QVariantList{"medicines.add", "inventory"});
    // Reading the level is open to this user; only the change below asks for medicines.edit.
    const Answer info = request("GET", "/medicines/reorder");
    QCOMPARE(info.code(), QStringLiteral("ok"));
    QCOMPARE(info.value.toMap().value("medicines").toInt(), 1);
    const qint64 changes = Repo::changeCount();
    Answer a = request("PUT", "/medicines/reorder", QVariantMap{{"level", 3}, {"scope", "all"}});
    QVERIFY(a.error);
    QCOMPARE(a.error->message(), QStringLiteral("You do not have permission for this."));
    QCOMPARE(Repo::changeCount(), changes);
    // The medicine still has its level of 10, besides no change being counted.
    QCOMPARE(Seed::count("SELECT COUNT(*) FROM medicines WHERE reorder_level = 10"), 1);

    signInAs("cashier", QVariantList{"medicines.edit"});
    // The right is there now, so the refusal is about the value: a level has to be a whole number.
    a = request("PUT", "/medicines/reorder", QVariantMap{{"level", 1.5}, {"scope", "all"}});
    QCOMPARE(a.code(), QStringLiteral("bad_request"));
    a = request("PUT", "/medicines/reorder", QVariantMap{{"level", 3}, {"scope", "all"}});
    QCOMPARE(a.code(), QStringLiteral("ok"));
    QCOMPARE(a.value.toMap().value("level").toInt(), 3);
    // Checked on the medicine itself, which went from 10 to 3, and not only in the reply.
    QCOMPARE(Seed::count("SELECT COUNT(*) FROM medicines WHERE uid = ? AND reorder_level = 3", {m}), 1);
  }

  void listsReadLimitOffsetAndPaged_data() {
    QTest::addColumn<Query>("query");
    QTest::addColumn<QString>("pathQuery");
    QTest::addColumn<bool>("paged");
    QTest::addColumn<QStringList>("rows");
    // The order expected without other wishes is by name, although the test adds Chand first.
    const QStringList all{"Asad", "Bilal", "Chand"};
    QTest::newRow("defaults") << Query{} << "" << false << all;
    QTest::newRow("limit") << Query{{"limit", "2"}} << "" << false << QStringList{"Asad", "Bilal"};
    // Offset counts from 0 in the sorted list: skipping 1 passes Asad, and a limit of 1 then
    // leaves Bilal.
    QTest::newRow("limit and offset") << Query{{"limit", "1"}, {"offset", "1"}} << "" << false << QStringList{"Bilal"};
    // A limit or an offset that is not a whole number counts as not given and is no error, so all
    // three rows come back.
    QTest::newRow("limit not a number") << Query{{"limit", "abc"}} << "" << false << all;
    QTest::newRow("offset not a number") << Query{{"offset", "1.5"}} << "" << false << all;
    QTest::newRow("paged") << Query{{"paged", "1"}, {"limit", "2"}} << "" << true << QStringList{"Asad", "Bilal"};
    // Only the exact text "1" asks for pages; with "true" the answer stays a plain list.
    QTest::newRow("paged must be 1") << Query{{"paged", "true"}} << "" << false << all;
    QTest::newRow("search") << Query{{"q", "bil"}} << "" << false << QStringList{"Bilal"};
    QTest::newRow("query in the path") << Query{} << "?q=cha&paged=1" << true << QStringList{"Chand"};
    // Both name q, and the one given beside the path is used: "asa" finds Asad, where "cha" would
    // have found Chand.
    QTest::newRow("given query wins") << Query{{"q", "asa"}} << "?q=cha" << false << QStringList{"Asad"};
  }
  void listsReadLimitOffsetAndPaged() {
    QFETCH(Query, query);
    QFETCH(QString, pathQuery);
    QFETCH(bool, paged);
    QFETCH(QStringList, rows);
    for (const char* n : {"Chand", "Asad", "Bilal"})
      QCOMPARE(request("POST", "/customers", QVariantMap{{"name", n}}).code(), QStringLiteral("ok"));
    const Answer a = request("GET", "/customers" + pathQuery, {}, query);
    QCOMPARE(a.code(), QStringLiteral("ok"));
    // A paged answer is a map with the rows and a total, any other is the bare list, so a caller
    // has to know which one it asked for.
    if (paged) {
      QCOMPARE(a.value.typeId(), QMetaType::QVariantMap);
      QCOMPARE(names(a.value.toMap().value("rows")), rows);
      QVERIFY(a.value.toMap().contains("total"));
    } else {
      QCOMPARE(a.value.typeId(), QMetaType::QVariantList);
      QCOMPARE(names(a.value), rows);
    }
  }

  void catalogueFlag_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("names");
    // Brufen is put into the catalogue only and Panadol into the shop only, so the names in the
    // answer show which of the two were read.
    const QStringList both{"Brufen", "Panadol"};
    const QStringList shop{"Panadol"};
    QTest::newRow("medicines, not given") << "/medicines" << both;
    // A value that is no flag counts as not given, and then the default of the path holds. For
    // medicines that includes the catalogue; for products, further down, the same "yes" leaves it
    // out.
    QTest::newRow("medicines, not a flag") << "/medicines?catalog=yes" << both;
    QTest::newRow("medicines, 0") << "/medicines?catalog=0" << shop;
    QTest::newRow("medicines, false") << "/medicines?catalog=false" << shop;
    QTest::newRow("medicines, true") << "/medicines?catalog=true" << both;
    QTest::newRow("products, not given") << "/products" << shop;
    QTest::newRow("products, 0") << "/products?catalog=0" << shop;
    QTest::newRow("products, yes") << "/products?catalog=yes" << shop;
    QTest::newRow("products, 1") << "/products?catalog=1" << both;
    // Asking for a purchase does not bring the catalogue in by itself; the catalog flag still has
    // to say so.
    QTest::newRow("products for a purchase") << "/products?purchase=1" << shop;
    QTest::newRow("products for a purchase, 1") << "/products?purchase=1&catalog=1" << both;
  }
  void catalogueFlag() {
    QFETCH(QString, path);
    QFETCH(QStringList, names);
    Seed::medicine("Panadol", 10, {{"cost", 6}});
    // Written straight into the catalogue table, so that Brufen has no row among the shop's
    // medicines.
    onDb([](Db& db) {
      return db.run(QStringLiteral("INSERT INTO catalog_medicines (uid, name, price) VALUES ('cat1', 'Brufen', 12)"));
    });
    const Answer a = request("GET", path);
    QCOMPARE(a.code(), QStringLiteral("ok"));
    // The fetched column is also called names and hides the helper, so the helper is reached
    // through the global scope.
    QStringList got = ::names(a.value);
    // The rows are sorted before comparing, so this test says nothing about the order of the
    // answer.
    got.sort();
    QCOMPARE(got, names);
  }

  void batchActionsReadTheirBodyKeys() {
    const QString m = Seed::medicine("Panadol", 10, {{"cost", 6}});
    const QString b = Seed::batch(m, 20, "2030-01-01", 10, 6, "B1");
    QCOMPARE(request("POST", "/inventory/batches/" + b + "/adjust", QVariantMap{{"qty", 12}}).code(), QStringLiteral("ok"));
    // The qty in the body is the counted stock, not a difference: the moves of the batch now add
    // up to 12, where adding 12 to the 20 seeded would give 32.
    QCOMPARE(Seed::count("SELECT SUM(qty_delta) FROM stock_moves WHERE batch_uid = ?", {b}), 12);
    // No note was sent, so the move carries the default text; the count further down sends "Shelf"
    // and finds that instead.
    QCOMPARE(Seed::count("SELECT COUNT(*) FROM stock_moves WHERE reason = 'adjust' AND ref = 'Stock count'"), 1);
    // No quantity counts as 0.
    QCOMPARE(request("POST", "/inventory/batches/" + b + "/adjust", QVariantMap{{"note", "Shelf"}}).code(), QStringLiteral("ok"));
    // Leaving the quantity out empties the batch: the moves go from a sum of 12 to 0.
    QCOMPARE(Seed::count("SELECT SUM(qty_delta) FROM stock_moves WHERE batch_uid = ?", {b}), 0);
    QCOMPARE(Seed::count("SELECT COUNT(*) FROM stock_moves WHERE reason = 'adjust' AND ref = 'Shelf'"), 1);

    const QString b2 = Seed::batch(m, 5, "2030-01-01", 10, 6, "B2");
    // A write-off needs no body at all and is recorded with the reason "expired".
    QCOMPARE(request("POST", "/inventory/batches/" + b2 + "/write-off", QVariant()).code(), QStringLiteral("ok"));
    QCOMPARE(Seed::count("SELECT COUNT(*) FROM stock_moves WHERE batch_uid = ? AND reason = 'expired'", {b2}), 1);
    // Only known actions on a batch are accepted; the owner gets "not_found" for this one, so no
    // right is involved.
    QCOMPARE(request("POST", "/inventory/batches/" + b2 + "/count", QVariantMap{}).code(), QStringLiteral("not_found"));
  }

  void salesTakeTheUsersSellingRights_data() {
    QTest::addColumn<QString>("role");
    QTest::addColumn<QVariant>("perms");
    QTest::addColumn<QString>("code");
    QTest::newRow("owner") << "owner" << QVariant(QVariantList{}) << "ok";
    QTest::newRow("seller with udhaar") << "cashier" << QVariant(QVariantList{"sales.add", "sale.udhaar"}) << "ok";
    // sales.add takes the request past the router, and the sale is then refused because leaving it
    // unpaid needs sale.udhaar.
    QTest::newRow("seller without udhaar") << "cashier" << QVariant(QVariantList{"sales.add"}) << "NO_PERMISSION";
  }
  void salesTakeTheUsersSellingRights() {
    QFETCH(QString, role);
    QFETCH(QVariant, perms);
    QFETCH(QString, code);
    const QString m = Seed::medicine("Panadol", 10, {{"cost", 6}});
    Seed::batch(m, 20, "2030-01-01", 10, 6, "B1");
    // Added by the owner of init, before the role changes, so the seller needs no right over
    // customers for this test.
    const QString c = request("POST", "/customers", QVariantMap{{"name", "Bilal"}, {"phone", "03001234567"}})
                          .value.toMap().value("uid").toString();
    QVERIFY(!c.isEmpty());
    signInAs(role, perms);
    // 2 at 10 makes 20 and nothing is paid, so the whole sum stays owed by the customer. That is
    // what calls for the udhaar right.
    const QVariantMap unpaid{{"customer_uid", c},
                             {"paid", 0},
                             {"lines", QVariantList{QVariantMap{{"medicine_uid", m}, {"qty", 2}, {"price", 10}, {"pack_size", 1}}}}};
    const Answer a = request("POST", "/sales", unpaid);
    QCOMPARE(a.code(), code);
    if (a.error) {
      // The repository's own refusal, not the router's.
      QVERIFY(a.error->message() != QStringLiteral("You do not have permission for this."));
      // The refusal must leave nothing half saved.
      QCOMPARE(Seed::count("SELECT COUNT(*) FROM sales"), 0);
    } else {
      QCOMPARE(Seed::count("SELECT COUNT(*) FROM sales"), 1);
      const Answer sale = request("GET", "/sales/" + a.value.toMap().value("uid").toString());
      QCOMPARE(sale.code(), QStringLiteral("ok"));
      // Read back through the API: 2 at 10 is 20.
      QCOMPARE(sale.value.toMap().value("total").toDouble(), 20.0);
    }
  }

  // A sale saved while a page's reads wait (a long report and the sales list held behind a read
  // beside the worker, the counter's list queued on a busy worker) is saved before every one of
  // them.
  void aSaleIsSavedBeforeTheReadsAskedBeforeIt() {
    const QString m = Seed::medicine("Panadol", 10, {{"cost", 6}});
    Seed::batch(m, 20, "2030-01-01", 10, 6, "B1");
    const QString c = request("POST", "/customers", QVariantMap{{"name", "Bilal"}}).value.toMap().value("uid").toString();
    // They work in pairs: Busy tells the test that a blocked task has really begun, and Go keeps
    // it there until the test lets it continue.
    QSemaphore workerBusy, workerGo, readerBusy, readerGo;
    // Every reader beside the worker is held by a long read.
    QList<QFuture<void>> longReads;
    // One blocking read for each reader, so none is left free for the reads that the test asks for
    // later.
    for (int i = 0; i < AppDb::readers; ++i)
      longReads << AppDb::read([&] {
        readerBusy.release();
        readerGo.acquire();
      });
    // Waits until all of them are running. Without this a reader could still be free, and a read
    // could finish before the sale for reasons of timing alone.
    QVERIFY(readerBusy.tryAcquire(AppDb::readers, 10000));
    // Holds the worker in the same way, so the reads and the sale all pile up before anything is
    // carried out.
    const QFuture<void> earlier = AppDb::run([&] {
      workerBusy.release();
      workerGo.acquire();
    });
    QVERIFY(workerBusy.tryAcquire(1, 10000));
    QStringList done;
    QList<QFuture<void>> answers;
    const auto watch = [&](const QString& name, QFuture<QVariant> f) {
      // The continuation runs on the thread of qApp, the one the test runs on, so done needs no
      // lock and its order is the order in which the answers arrived.
      answers << f.then(qApp, [&done, name](const QVariant&) { done << name; });
    };
    const QStringList reads{"/reports/summary", "/sales", "/customers/" + c + "/ledger", "/products"};
    for (const QString& path : reads) watch(path, LocalApi::get(path));
    const QVariantMap sale{{"paid", 10},
                           {"lines", QVariantList{QVariantMap{{"medicine_uid", m}, {"qty", 1}, {"price", 10}, {"pack_size", 1}}}}};
    // Asked last, after the four reads.
    watch("sale", LocalApi::post("/sales", sale));
    // Only the worker is let go; the readers stay blocked until the sale has been checked.
    workerGo.release();
    // Keeps the event loop running while it waits, which the continuations need in order to be
    // delivered.
    QTRY_VERIFY_WITH_TIMEOUT(done.contains("sale"), 10000);
    // First in the list although it was asked last: none of the reads, not even the one queued on
    // the worker, was answered ahead of it.
    QCOMPARE(done.first(), QStringLiteral("sale"));
    readerGo.release(AppDb::readers);
    for (const QFuture<void>& f : answers) QVERIFY(finish(f));
    // The four reads and the sale make 5, so no read was lost by being put behind the sale.
    QCOMPARE(done.size(), reads.size() + 1);
    // The blocking tasks use the semaphores of this function by reference, so they are waited for
    // before it ends.
    QVERIFY(finish(earlier));
    for (const QFuture<void>& f : longReads) QVERIFY(finish(f));
  }

  void customersFilterDefaultsToAll() {
    // Only Asad starts with a balance, 100 owed, which is what sets the two apart for the udhaar
    // filter.
    for (const char* n : {"Asad", "Bilal"}) request("POST", "/customers", QVariantMap{{"name", n}, {"opening_balance", QString::fromLatin1(n) == "Asad" ? 100 : 0}});
    // The list stands in parentheses because the macro would otherwise take the comma between the
    // names for one between its arguments.
    QCOMPARE(names(request("GET", "/customers").value), (QStringList{"Asad", "Bilal"}));
    QCOMPARE(names(request("GET", "/customers", {}, {{"filter", "udhaar"}}).value), QStringList{"Asad"});
  }

  void queryPieces() {
    QVERIFY(RouteCall::_int({{"limit", "25"}}, "limit") == std::optional<qint64>(25));
    // Spaces around the number are allowed.
    QVERIFY(RouteCall::_int({{"limit", " 7 "}}, "limit") == std::optional<qint64>(7));
    // Text that is no number and an empty one give the same as a missing key, so the caller falls
    // back to its own default and never sees a 0 that nobody sent.
    QVERIFY(RouteCall::_int({{"limit", "x"}}, "limit") == std::nullopt);
    QVERIFY(RouteCall::_int({{"limit", ""}}, "limit") == std::nullopt);
    QVERIFY(RouteCall::_int({}, "limit") == std::nullopt);
    QVERIFY(RouteCall::_flag("1") == std::optional<bool>(true));
    QVERIFY(RouteCall::_flag("true") == std::optional<bool>(true));
    QVERIFY(RouteCall::_flag("0") == std::optional<bool>(false));
    QVERIFY(RouteCall::_flag("false") == std::optional<bool>(false));
    // Neither true nor false: the caller's default decides, which is why catalogueFlag expects
    // different results for "yes" on its two paths.
    QVERIFY(RouteCall::_flag("yes") == std::nullopt);
    QVERIFY(RouteCall::_flag("") == std::nullopt);
    // A list is not taken for a body, nor is an invalid value; both read as an empty map, so a
    // repository sees missing keys.
    QVERIFY(RouteCall::_body(QVariantList{1, 2}).isEmpty());
    QVERIFY(RouteCall::_body(QVariant()).isEmpty());
    QCOMPARE(RouteCall::_body(QVariantMap{{"a", 1}}).value("a").toInt(), 1);
  }

  void saleRightsFollowTheUser_data() {
    QTest::addColumn<QString>("role");
    QTest::addColumn<QVariant>("perms");
    QTest::addColumn<bool>("price");
    QTest::addColumn<bool>("discount");
    QTest::addColumn<bool>("udhaar");
    QTest::newRow("owner") << "owner" << QVariant(QVariantList{}) << true << true << true;
    // The plain key "sales" alone stands for all three extras. With the dotted "sales.add" in the
    // next row each extra has to be listed, and none is.
    QTest::newRow("cashier of modules") << "cashier" << QVariant(QVariantList{"sales"}) << true << true << true;
    QTest::newRow("cashier without extras") << "cashier" << QVariant(QVariantList{"sales.add"}) << false << false << false;
    QTest::newRow("discount only") << "cashier" << QVariant(QVariantList{"sales.add", "sale.discount"}) << false << true
                                   << false;
  }
  void saleRightsFollowTheUser() {
    QFETCH(QString, role);
    QFETCH(QVariant, perms);
    QFETCH(bool, price);
    QFETCH(bool, discount);
    QFETCH(bool, udhaar);
    signInAs(role, perms);
    // Takes no user: the rights are worked out from whoever is signed in at the moment of the
    // call, so signInAs has to come before it.
    const SaleRights r = RouteTable::_rights();
    QCOMPARE(r.changePrice, price);
    QCOMPARE(r.giveDiscount, discount);
    QCOMPARE(r.sellUdhaar, udhaar);
  }
};

// Runs with a core application and no window system; that is also the qApp whose event loop
// delivers the answers.
QTEST_GUILESS_MAIN(TstLocalApi)
#include "tst_local_api.moc"
