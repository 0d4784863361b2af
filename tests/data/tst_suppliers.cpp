/*
 * Tests the supplier records of Repo against a temporary database: saving, deleting, the ledger,
 * the paged list and payments, with customers taking part only in the deletion table. Each test
 * body opens its own TempDb first, so row counts, purchase numbers and medicine names start
 * afresh. The helpers save, buy and payTo build the history through the same Repo calls that are
 * under test, and the checks then read back Repo rows or count table rows with Seed::count. A
 * supplier's balance is the opening balance plus purchases less payments, so a positive figure is
 * money owed to the supplier and a negative one is an advance.
 */
#include <QTest>

#include "core/clock.h"
#include "data/app_db.h"
#include "data/repo/parties.h"
#include "data/repo/purchases.h"
#include "support/api_failure.h"
#include "support/seed.h"
#include "support/temp_db.h"

namespace {
// An empty uid stores a new supplier; a given one edits that supplier. Either way the uid of the
// stored row comes back, so a test can chain on it.
QString save(const Row& body, const QString& uid = {}) {
  return AppDb::call([=] { return Repo::saveSupplier(body, uid); }).value("uid").toString();
}

// Buys one line of a medicine made for this call. The part of qty * cost not covered by paid
// becomes debt: qty 1, cost 10, paid 0 leaves 10 owed.
Row buy(const QString& supplier, double qty, double cost, double paid, const QString& date,
        const QString& invoice = {}) {
  // The count is taken before the medicine is inserted, so the first purchase in a fresh database
  // is of "Stock 0", a name ledger() relies on, and later calls get names of their own.
  const QString med = Seed::medicine("Stock " + QString::number(Seed::count("SELECT COUNT(*) FROM medicines")));
  return AppDb::call([=] {
    return Repo::createPurchase(Row{{"supplier_uid", supplier},
                                    {"paid", paid},
                                    {"date", date},
                                    {"invoice_no", invoice},
                                    {"lines", QVariantList{Row{{"medicine_uid", med}, {"qty", qty}, {"cost", cost}}}}});
  });
}

// A payment out of cash in hand unless `extra` names another account.
Row payTo(const QString& supplier, const QVariant& amount, const Row& extra = {}) {
  // The supplier and amount arguments overwrite the same keys in extra, while an account_code
  // given there is kept.
  Row body = extra;
  body.insert("supplier_uid", supplier);
  body.insert("amount", amount);
  if (!body.contains("account_code")) body.insert("account_code", "1001");
  return AppDb::call([=] { return Repo::addSupplierPayment(body); });
}

// Keeps the order of the rows, so comparing the result also checks the sorting.
QStringList names(const QVariantList& rows) {
  QStringList out;
  for (const QVariant& r : rows) out << r.toMap().value("name").toString();
  return out;
}
}  // namespace

class TestSuppliers : public QObject {
  Q_OBJECT

private slots:
  // QtTest runs this after each test function and each data row, also when a check has failed and
  // returned early, so a time pinned by ledger() or payments() does not reach the next one.
  void cleanup() { Clock::setNow({}); }

  void namesAreUnique() {
    TempDb db;
    const QString a = save(Row{{"name", "Getz Pharma"}, {"email", "orders@getz.pk"}});
    // Paid in full (1 x 1, paid 1), so the balance is zero and the delete below is not refused,
    // yet the purchase still points at the supplier.
    buy(a, 1, 1, 1, "2025-01-01");
    AppDb::call([&] { return Repo::deleteSupplier(a); });  // archived: it has a purchase
    // Matching ignores case and outer spaces, and an archived supplier still holds its name.
    EXPECT_REFUSAL(save(Row{{"name", " getz PHARMA "}}), "A supplier with this name already exists", "conflict");
    EXPECT_REFUSAL(save(Row{{"name", ""}}), "Enter a name", "bad_request");

    // Renaming to its own name in another case is fine; the edit brings it back and clears
    // what the body leaves out.
    QCOMPARE(save(Row{{"name", "GETZ pharma"}, {"phone", "042-111"}}, a), a);
    const Row s = AppDb::call([&] { return Repo::supplier(a); });
    QCOMPARE(s.value("name").toString(), QString("GETZ pharma"));
    QCOMPARE(s.value("active").toBool(), true);
    // The email set at creation is missing from the edit's body, so it ends up empty.
    QCOMPARE(s.value("email").toString(), QString());
    QCOMPARE(s.value("phone").toString(), QString("042-111"));

    // An edit of an unknown uid is not found and changes nothing.
    EXPECT_REFUSAL(save(Row{{"name", "Ghost"}}, "nobody"), "Not found.", "not_found");
    QCOMPARE(Seed::count("SELECT COUNT(*) FROM suppliers"), 1);
  }

  // A party with a balance either way keeps it: deleting one is refused with what to do first.
  // One at zero is hidden when records point at it, else removed.
  void deletingKeepsEveryDebt_data() {
    QTest::addColumn<bool>("supplier");
    QTest::addColumn<double>("opening");
    // A fourth value, "paid", makes a lone payment of 40 with no sale or purchase behind it.
    QTest::addColumn<QString>("history");  // "", "owing" or "settled"
    QTest::addColumn<QString>("outcome");  // "deleted", "archived" or the refusal
    // A debt of the records is settled by a payment; only one that is the opening balance may be
    // set right by editing it.
    const QString owes = "This customer still owes you money, so it cannot be deleted. Receive the payment first.";
    const QString owesOpening = "This customer still owes you the opening balance, so it cannot be deleted. Receive the payment, or "
                         "edit the opening balance if it was entered by mistake, first.";
    const QString owed = "You still owe this supplier money, so it cannot be deleted. Pay the supplier first.";
    const QString owedOpening = "You still owe this supplier the opening balance, so it cannot be deleted. Pay the supplier, or edit "
                         "the opening balance if it was entered by mistake, first.";
    QTest::newRow("customer: opening udhaar only") << false << 500.0 << "" << owesOpening;
    // With both an opening balance and a sale owing, the plain refusal is expected, without the
    // advice to edit the opening balance.
    QTest::newRow("customer: opening udhaar and a sale owing") << false << 100.0 << "owing" << owes;
    QTest::newRow("customer: advance only")
        << false << -200.0 << ""
        << "This customer has paid you in advance, so it cannot be deleted. Edit the opening balance to make "
           "the balance zero first.";
    QTest::newRow("customer: owes after a sale") << false << 0.0 << "owing" << owes;
    QTest::newRow("customer: settled history") << false << 0.0 << "settled" << "archived";
    // 40 opening less the payment of 40 is zero, but the payment row points at the customer, so it
    // is archived and not removed.
    QTest::newRow("customer: opening paid off") << false << 40.0 << "paid" << "archived";
    QTest::newRow("customer: nothing") << false << 0.0 << "" << "deleted";
    QTest::newRow("supplier: opening balance only") << true << 1000.0 << "" << owedOpening;
    QTest::newRow("supplier: opening balance and a purchase owed") << true << 100.0 << "owing" << owed;
    QTest::newRow("supplier: owed after a purchase") << true << 0.0 << "owing" << owed;
    // No opening balance and a payment of 40 gives -40, an advance, which blocks deletion just as
    // a debt does.
    QTest::newRow("supplier: paid ahead")
        << true << 0.0 << "paid"
        << "This supplier holds money you paid in advance, so it cannot be deleted. Buy against the advance, or "
           "delete the payment that was too much, first.";
    QTest::newRow("supplier: settled purchase") << true << 0.0 << "settled" << "archived";
    QTest::newRow("supplier: opening paid off") << true << 40.0 << "paid" << "archived";
    QTest::newRow("supplier: nothing") << true << 0.0 << "" << "deleted";
  }
  void deletingKeepsEveryDebt() {
    QFETCH(bool, supplier);
    QFETCH(double, opening);
    QFETCH(QString, history);
    QFETCH(QString, outcome);
    TempDb db;
    const QString table = supplier ? "suppliers" : "customers";
    QString uid;
    // Each branch builds the same kind of history for its party. The customer sale that is owing
    // leaves 300 - 25 = 275, the purchase that is owing leaves 10.
    if (supplier) {
      uid = save(Row{{"name", "Subject"}, {"opening_balance", opening}});
      if (history == "owing") buy(uid, 1, 10, 0, "2025-01-01");
      if (history == "settled") buy(uid, 1, 10, 10, "2025-01-01");
      if (history == "paid") payTo(uid, 40);
    } else {
      uid = Seed::customer("Subject", "", opening);
      if (history == "owing") Seed::sale(uid, "2025-01-01 10:00:00", 300, 25);
      if (history == "settled") Seed::sale(uid, "2025-01-01 10:00:00", 300, 300);
      if (history == "paid")
        AppDb::call([&] { return Repo::addPayment(Row{{"customer_uid", uid}, {"amount", 40}, {"account_code", "1001"}}); });
    }
    // Not run here: the refusal rows pass it to EXPECT_REFUSAL, the others to AppDb::call.
    auto remove = [&] { return supplier ? Repo::deleteSupplier(uid) : Repo::deleteCustomer(uid); };
    const QString active = "SELECT COUNT(*) FROM " + table + " WHERE active = 1";
    // Any other outcome is the exact refusal text, and the party must still be active after it.
    if (outcome != "deleted" && outcome != "archived") {
      EXPECT_REFUSAL(remove(), outcome, "conflict");
      QCOMPARE(Seed::count(active), 1);
      return;
    }
    const Row r = AppDb::call(remove);
    QCOMPARE(r.value("deleted").toBool(), outcome == "deleted");
    QCOMPARE(r.value("archived").toBool(), outcome == "archived");
    QCOMPARE(Seed::count(active), 0);
    // Archiving keeps the row with active off; deleting leaves no row at all.
    QCOMPARE(Seed::count("SELECT COUNT(*) FROM " + table), outcome == "archived" ? 1 : 0);
  }

  void ledger() {
    TempDb db;
    Clock::setNow(QDateTime(QDate(2025, 4, 1), QTime(9, 0)));
    const QString s = save(Row{{"name", "Ledgered"}, {"opening_balance", "-500"}});
    // Stored before the purchase but with the same date, so the order checked below cannot come
    // from the order of insertion.
    const QString own = payTo(s, 100, {{"date", "2025-03-01 08:00:00"}, {"method", "cheque"}}).value("uid").toString();
    const Row p = buy(s, 100, 10, 400, "2025-03-01 08:00:00", "INV-9");

    const Row ledger = AppDb::call([&] { return Repo::supplierLedger(s); });
    const QVariantList e = ledger.value("entries").toList();
    QCOMPARE(e.size(), 4);
    const Row opening = e.at(0).toMap();
    // As text, "0000" sorts before any real date, which keeps the opening entry first.
    QCOMPARE(opening.value("date").toString(), QString("0000"));
    // A negative opening balance shows as a positive credit, while the running balance keeps its
    // sign: -500, then +1000 for the purchase gives 500.
    QCOMPARE(opening.value("credit").toDouble(), 500.0);
    QCOMPARE(opening.value("balance").toDouble(), -500.0);
    const Row purchase = e.at(1).toMap();
    QCOMPARE(purchase.value("kind").toString(), QString("purchase"));
    QCOMPARE(purchase.value("debit").toDouble(), 1000.0);
    QCOMPARE(purchase.value("ref").toString(), QString("P-00001"));
    QCOMPARE(purchase.value("detail").toString(), QString("INV-9 \u00B7 100 Tablet x Stock 0"));
    QCOMPARE(purchase.value("balance").toDouble(), 500.0);
    // Both payments share the purchase's date and follow it.
    QList<Row> pays{e.at(2).toMap(), e.at(3).toMap()};
    // The order of the two payments between themselves is left open, so they are swapped if needed
    // to put the purchase's own payment first.
    if (pays.at(0).value("uid") == own) pays.swapItemsAt(0, 1);
    QCOMPARE(pays.at(0).value("standalone").toBool(), false);
    QCOMPARE(pays.at(0).value("ref").toString(), QString("P-00001"));
    QCOMPARE(pays.at(0).value("credit").toDouble(), 400.0);
    QCOMPARE(pays.at(1).value("standalone").toBool(), true);
    QCOMPARE(pays.at(1).value("ref").toString(), QString());
    QCOMPARE(pays.at(1).value("detail").toString(), QString("cheque"));
    // Read from the entries and not from pays, as the last running balance is the same in either
    // order: 500 - 400 - 100 = 0.
    QCOMPARE(e.at(3).toMap().value("balance").toDouble(), 0.0);
    QCOMPARE(ledger.value("supplier").toMap().value("balance").toDouble(), 0.0);
    QVERIFY(p.value("uid").isValid());

    EXPECT_REFUSAL(Repo::supplierLedger("nobody"), "Supplier not found", "not_found");
    EXPECT_REFUSAL(Repo::supplier("nobody"), "Supplier not found", "not_found");
  }

  void listAndOwed() {
    TempDb db;
    const QString a = save(Row{{"name", "bravo"}, {"phone", "0300-1"}, {"opening_balance", 100}});
    save(Row{{"name", "Alpha"}, {"email", "sales@alpha.pk"}, {"opening_balance", -20}});
    const QString half = save(Row{{"name", "Charlie"}});
    // Written straight to the table, past saveSupplier, to have a balance of half a hundredth in
    // the list.
    AppDb::call([&] { AppDb::db().run("UPDATE suppliers SET opening_balance = 0.005 WHERE uid = ?", {half}); });
    buy(a, 10, 5, 20, "2025-01-01");
    buy(a, 1, 5, 0, "2025-01-02");

    const Row page = AppDb::call([] { return Repo::suppliersPage({}); });
    // Sorting ignores case; by character code "bravo" would come after "Charlie".
    QCOMPARE(names(page.value("rows").toList()), QStringList({"Alpha", "bravo", "Charlie"}));
    // Only bravo counts: 100 opening + 55 bought - 20 paid = 135. Alpha's advance of 20 is not
    // taken off, and Charlie's 0.005 does not show in the sum.
    QCOMPARE(page.value("sum").toMap().value("owed").toDouble(), 135.0);
    const Row b = page.value("rows").toList().at(1).toMap();
    QCOMPARE(b.value("purchases").toLongLong(), 2);
    QCOMPARE(b.value("spent").toDouble(), 55.0);
    QCOMPARE(b.value("balance").toDouble(), 135.0);
    QVERIFY(!b.contains("dirty"));

    QCOMPARE(names(AppDb::call([] { return Repo::suppliers({.q = "ALPHA.PK"}); })), QStringList({"Alpha"}));
    QCOMPARE(names(AppDb::call([] { return Repo::suppliers({.q = "0300"}); })), QStringList({"bravo"}));
    // In SQL LIKE a bare underscore matches any character, so an empty result shows that it is
    // searched for literally.
    QCOMPARE(names(AppDb::call([] { return Repo::suppliers({.q = "_"}); })), QStringList());
    const Row paged = AppDb::call([] { return Repo::suppliersPage({.limit = 1, .offset = 1}); });
    // The total counts all matching suppliers, not just the one row on this page.
    QCOMPARE(paged.value("total").toLongLong(), 3);
    QCOMPARE(names(paged.value("rows").toList()), QStringList({"bravo"}));
  }

  void payments_data() {
    QTest::addColumn<QVariant>("amount");
    QTest::addColumn<QString>("refusal");
    // Text that reads as a number is accepted and rounded to two decimals, here to 250.56.
    QTest::newRow("text") << QVariant("250.555") << "";
    QTest::newRow("zero") << QVariant(0) << "Enter an amount";
    QTest::newRow("negative") << QVariant(-10) << "Enter an amount";
    QTest::newRow("not a number") << QVariant("ten") << "Amount must be a number";
    QTest::newRow("inf") << QVariant("inf") << "Amount must be a number";
  }
  void payments() {
    QFETCH(QVariant, amount);
    QFETCH(QString, refusal);
    TempDb db;
    Clock::setNow(QDateTime(QDate(2025, 4, 1), QTime(9, 15, 30)));
    const QString s = save(Row{{"name", "Payee"}});
    if (!refusal.isEmpty()) {
      EXPECT_REFUSAL(payTo(s, amount), refusal, "bad_request");
      QCOMPARE(Seed::count("SELECT COUNT(*) FROM supplier_payments"), 0);
      return;
    }
    const QString uid = payTo(s, amount, {{"date", "2025-03-05"}, {"note", " n "}, {"account_code", "1001"}}).value("uid").toString();
    const Row row = AppDb::call([&] { return AppDb::db().one("SELECT * FROM supplier_payments WHERE uid = ?", {uid}); });
    QCOMPARE(row.value("amount").toDouble(), 250.56);
    // A date without a time takes its time of day from the pinned clock.
    QCOMPARE(row.value("date").toString(), QString("2025-03-05 09:15:30"));
    QCOMPARE(row.value("method").toString(), QString("cash"));
    // The note keeps its outer spaces, unlike a supplier name, which is compared without them.
    QCOMPARE(row.value("note").toString(), QString(" n "));
    QCOMPARE(row.value("account_code").toString(), QString("1001"));
    QVERIFY(row.value("purchase_uid").isNull());
  }

  void paymentRefusals() {
    TempDb db;
    const QString s = save(Row{{"name", "Refused"}});
    EXPECT_REFUSAL(payTo("nobody", 10), "Supplier not found", "not_found");
    EXPECT_REFUSAL(payTo(s, "10,5"), "Amount must be a number", "bad_request");
    // A finite number, so it passes the number check and is stopped by the upper limit.
    EXPECT_REFUSAL(payTo(s, 1e305), "Amount cannot be more than 1,000,000,000", "bad_request");
    EXPECT_REFUSAL(payTo(s, 10, {{"date", "2025-02-30 99:99:99"}}), "Enter a real date, like 2025-01-31 or 2025-01-31 14:30",
                   "bad_request");
    EXPECT_REFUSAL(save(Row{{"name", "Owed"}, {"opening_balance", "abc"}}), "Opening balance must be a number", "bad_request");
    // Must come before the purchase below, whose paid part of 30 adds a payment row of its own.
    QCOMPARE(Seed::count("SELECT COUNT(*) FROM supplier_payments"), 0);
    EXPECT_REFUSAL(payTo(s, 10, {{"account_code", "1003"}}),
                   "Choose a cash, bank or wallet account from the chart of accounts", "bad_request");
    const QString purchase = buy(s, 10, 10, 30, "2025-01-01").value("uid").toString();
    // The payment made along with the purchase is found by its purchase_uid, which is null for a
    // standalone payment.
    const QString linked = AppDb::call([&] {
      return AppDb::db().scalar("SELECT uid FROM supplier_payments WHERE purchase_uid = ?", {purchase}).toString();
    });
    EXPECT_REFUSAL(Repo::deleteSupplierPayment(linked),
                   "This payment belongs to a purchase. Delete the purchase instead.", "bad_request");
    const QString own = payTo(s, 5).value("uid").toString();
    QCOMPARE(AppDb::call([&] { return Repo::deleteSupplierPayment(own); }).value("ok").toBool(), true);
    // Deleting the same payment twice is refused, not silently accepted.
    EXPECT_REFUSAL(Repo::deleteSupplierPayment(own), "Payment not found", "not_found");
    // Once the purchase is gone its payment goes with it.
    AppDb::call([&] { return Repo::deletePurchase(purchase); });
    QCOMPARE(Seed::count("SELECT COUNT(*) FROM supplier_payments"), 0);
  }
};

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestSuppliers)
#include "tst_suppliers.moc"
