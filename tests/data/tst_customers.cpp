/*
 * Checks how the repository layer keeps customers, their ledgers and the payments that customers
 * and suppliers make, using Qt Test. Each test builds its own TempDb, fills it through the helpers
 * here and in Seed, then reads results back through Repo or counts rows with plain SQL. Because
 * the database is fresh, receipt and sale numbers start at 00001 and can be compared literally.
 * Tests that depend on the current time set the shared Clock, which is reset after every test.
 * Refusals are checked by message and code, and several tests also compare Repo::changeCount() to
 * show that a refused call wrote nothing.
 */
#include <QTest>

#include "core/clock.h"
#include "data/app_db.h"
#include "data/repo/frame.h"
#include "data/repo/parties.h"
#include "data/txn.h"
#include "support/api_failure.h"
#include "support/seed.h"
#include "support/temp_db.h"

namespace {
// Returns the uid of the saved customer. The opening balance is a QVariant so that a test can pass
// text such as "12.345" as well as a number.
QString newCustomer(const QString& name, const QString& phone, const QVariant& opening = 0) {
  return AppDb::call([=] {
    return Repo::saveCustomer(Row{{"name", name}, {"phone", phone}, {"opening_balance", opening}})
        .value("uid")
        .toString();
  });
}

// A receipt into cash in hand unless `extra` names another account.
Row pay(const QString& customer, const QVariant& amount, const Row& extra = {}) {
  // The customer and amount overwrite the same keys in extra, while the account is filled in only
  // when the key is absent. A test that needs the key left out must build its own body.
  Row body = extra;
  body.insert("customer_uid", customer);
  body.insert("amount", amount);
  if (!body.contains("account_code")) body.insert("account_code", "1001");
  return AppDb::call([=] { return Repo::addPayment(body); });
}

// Keeps the order of the rows, so comparing the result checks sorting as well as filtering.
QStringList names(const QVariantList& rows) {
  QStringList out;
  for (const QVariant& r : rows) out << r.toMap().value("name").toString();
  return out;
}
}  // namespace

// Qt Test finds the private slots through the meta-object and runs them as tests. A slot ending in
// _data only fills the table for the test of the same name, which then runs once for each row.
class TestCustomers : public QObject {
  Q_OBJECT

private slots:
  // Qt Test calls this after each test function and each data row, even when a check failed and
  // returned early, so a time set by one test cannot leak into the next.
  void cleanup() { Clock::setNow({}); }

  void ledgerRunsTheBalance() {
    TempDb db;
    // Must come before the customer is created: the ledger dates the opening entry from this time,
    // as the last check of the test shows.
    Clock::setNow(QDateTime(QDate(2024, 5, 10), QTime(12, 0)));
    const QString c = newCustomer("Bilal", "03001234567", 500);
    const QString med = Seed::medicine("Panadol");
    // A sale of 1200 with 700 paid at once gives two ledger entries, a debit for the sale and a
    // credit for the payment.
    Seed::sale(c, "2024-05-10 09:00:00", 1200, 700, {{med, 120, 10, 5, {}}});
    pay(c, 300, {{"date", "2024-05-11 10:00:00"}, {"method", "jazzcash"}});

    const Row ledger = AppDb::call([&] { return Repo::ledger(c); });
    QCOMPARE(ledger.value("customer").toMap().value("balance").toDouble(), 700.0);
    const QVariantList e = ledger.value("entries").toList();
    // A failed QCOMPARE returns from the test, so this also keeps the e.at(i) calls below in
    // range.
    QCOMPARE(e.size(), 4);
    const QStringList kinds{"opening", "sale", "payment", "payment"};
    // Debits raise what the customer owes and credits lower it: 500, then 500 + 1200 = 1700, 1700
    // - 700 = 1000 and 1000 - 300 = 700. The last figure must equal the balance on the customer
    // row checked above.
    const QList<double> debit{500, 1200, 0, 0}, credit{0, 0, 700, 300}, balance{500, 1700, 1000, 700};
    for (int i = 0; i < 4; ++i) {
      const Row r = e.at(i).toMap();
      QCOMPARE(r.value("kind").toString(), kinds.at(i));
      QCOMPARE(r.value("debit").toDouble(), debit.at(i));
      QCOMPARE(r.value("credit").toDouble(), credit.at(i));
      QCOMPARE(r.value("balance").toDouble(), balance.at(i));
    }
    const Row sale = e.at(1).toMap();
    QCOMPARE(sale.value("ref").toString(), QString("S-00001"));
    QCOMPARE(sale.value("detail").toString(), QString("120 Tablet x Panadol"));
    const Row withSale = e.at(2).toMap();
    // A payment taken with a sale names that sale in its detail but keeps its own receipt number
    // as ref. The later payment, tied to no sale, shows just its method.
    QCOMPARE(withSale.value("detail").toString(), QString("cash \u00B7 S-00001"));
    QCOMPARE(withSale.value("ref").toString(), QString("R-00001"));
    const Row later = e.at(3).toMap();
    QCOMPARE(later.value("detail").toString(), QString("jazzcash"));
    QCOMPARE(later.value("method").toString(), QString("jazzcash"));
    // The key is left out of the opening entry altogether, not set to null.
    QVERIFY(!e.at(0).toMap().contains("method"));
    // The opening entry is dated 12:00, later than the 09:00 sale, and still comes first: it leads
    // the ledger whatever its date.
    QCOMPARE(e.at(0).toMap().value("date").toString(), QString("2024-05-10 12:00:00"));
  }

  void ledgerOpeningCreditAndOrder() {
    TempDb db;
    const QString c = newCustomer("Sana", "", -200);
    // A payment stored before a sale of the same moment still follows the sale.
    pay(c, 50, {{"date", "2024-06-01 10:00:00"}});
    Seed::sale(c, "2024-06-01 10:00:00", 100, 0);
    const QVariantList e = AppDb::call([&] { return Repo::ledger(c); }).value("entries").toList();
    QCOMPARE(e.size(), 3);
    // A negative opening balance is shown as a positive credit with no debit. The running balance
    // goes -200, then -200 + 100 = -100 after the sale, then -100 - 50 = -150 after the payment.
    QCOMPARE(e.at(0).toMap().value("debit").toDouble(), 0.0);
    QCOMPARE(e.at(0).toMap().value("credit").toDouble(), 200.0);
    QCOMPARE(e.at(0).toMap().value("balance").toDouble(), -200.0);
    QCOMPARE(e.at(1).toMap().value("kind").toString(), QString("sale"));
    QCOMPARE(e.at(2).toMap().value("kind").toString(), QString("payment"));
    QCOMPARE(e.at(2).toMap().value("balance").toDouble(), -150.0);
  }

  void udhaarFilterAndOwedSum() {
    TempDb db;
    // Forms round opening balances to cents; a balance of half a cent can still arrive by sync.
    const QString almost = newCustomer("Almost", "1", 0);
    // Written straight to the table, because saving through Repo would round the half cent away.
    AppDb::call([&] { AppDb::db().run("UPDATE customers SET opening_balance = 0.005 WHERE uid = ?", {almost}); });
    newCustomer("Owes", "2", 0.01);
    newCustomer("Owes more", "3", 250);
    newCustomer("Credit", "4", -40);
    const Row page = AppDb::call([] { return Repo::customersPage("udhaar"); });
    // The filter drops the half cent and the credit of -40, keeps 0.01, and puts the largest debt
    // first.
    QCOMPARE(names(page.value("rows").toList()), QStringList({"Owes more", "Owes"}));
    QCOMPARE(page.value("total").toLongLong(), 2);
    QCOMPARE(page.value("sum").toMap().value("owed").toDouble(), 250.01);
    const Row all = AppDb::call([] { return Repo::customersPage("all"); });
    QCOMPARE(names(all.value("rows").toList()), QStringList({"Almost", "Credit", "Owes", "Owes more"}));
    // Listing everyone does not change the sum: it is still 250 + 0.01, with the half cent not
    // added and the credit of 40 not taken off. This list is ordered by name.
    QCOMPARE(all.value("sum").toMap().value("owed").toDouble(), 250.01);
    // The last argument set to false leaves the sum out of the page.
    QVERIFY(!AppDb::call([] { return Repo::customersPage("all", {}, {}, {}, false); }).contains("sum"));
  }

  void listFiguresAndSearch() {
    TempDb db;
    const QString a = newCustomer("Asad", "0300-111", 0);
    newCustomer("Hina", "0321-222", 0);
    const QString z = newCustomer("Zara 50% off", "0300-333", 0);
    Seed::sale(a, "2024-01-02 10:00:00", 100, 100);
    Seed::sale(a, "2024-03-04 10:00:00", 50, 20);
    // Zara's phone also contains 0300, so the search below would return her as well if the delete
    // had left her in the list.
    AppDb::call([&] { return Repo::deleteCustomer(z); });  // no records: deleted

    // The blanks around the search text have to be ignored, since no stored phone contains them.
    const QVariantList found = AppDb::call([] { return Repo::customers("all", {}, {}, " 0300 "); });
    QCOMPARE(names(found), QStringList({"Asad"}));
    const Row r = found.first().toMap();
    QCOMPARE(r.value("visits").toLongLong(), 2);
    // Spent is the total of the sales, 100 + 50, not the 120 paid. The balance is the difference,
    // 150 - 120 = 30.
    QCOMPARE(r.value("spent").toDouble(), 150.0);
    QCOMPARE(r.value("last_visit").toString(), QString("2024-03-04 10:00:00"));
    QCOMPARE(r.value("balance").toDouble(), 30.0);
    // Compares the type itself, because toBool() would also accept an integer 1.
    QCOMPARE(r.value("active").typeId(), QMetaType::Bool);
    QVERIFY(!r.contains("dirty"));

    // The search text's own wildcards match only themselves.
    newCustomer("Percent 5%", "", 0);
    // Taken as a wildcard, the percent sign would bring back Asad and Hina too. The underscore
    // finds nobody because no name or phone here contains one.
    QCOMPARE(names(AppDb::call([] { return Repo::customers("all", {}, {}, "%"); })), QStringList({"Percent 5%"}));
    QCOMPARE(names(AppDb::call([] { return Repo::customers("all", {}, {}, "_"); })), QStringList());
  }

  void archivedCustomers() {
    TempDb db;
    const QString c = newCustomer("Kamran", "0333", 0);
    // The quotation gives the customer a record that refers to it. That makes deleteCustomer
    // archive the row, where deleteWithoutRecords sees it removed.
    AppDb::call([&] {
      Repo::_write([&](Txn& t) {
        t.insert("quotations", Row{{"customer_uid", c}, {"date", Repo::toDb()}, {"status", "open"}});
      });
    });
    const Row del = AppDb::call([&] { return Repo::deleteCustomer(c); });
    QCOMPARE(del.value("archived").toBool(), true);
    QCOMPARE(del.value("deleted").toBool(), false);
    // The default list hides an archived customer, but a lookup by uid still finds it.
    QVERIFY(AppDb::call([] { return Repo::customers(); }).isEmpty());
    QCOMPARE(AppDb::call([&] { return Repo::customer(c); }).value("active").toBool(), false);

    // Its phone stays taken; saving the archived customer itself brings it back.
    EXPECT_REFUSAL(Repo::saveCustomer(Row{{"name", "Other"}, {"phone", "0333"}}),
                   "A customer with this phone number already exists", "conflict");
    // The body says nothing about active, so the save itself restores the customer. It also trims
    // the name.
    AppDb::call([&] { return Repo::saveCustomer(Row{{"name", " Kamran K "}, {"phone", "0333"}}, c); });
    const Row back = AppDb::call([&] { return Repo::customer(c); });
    QCOMPARE(back.value("active").toBool(), true);
    QCOMPARE(back.value("name").toString(), QString("Kamran K"));
  }

  void deleteWithoutRecords() {
    TempDb db;
    const QString c = newCustomer("Gone", "", 0);
    const Row del = AppDb::call([&] { return Repo::deleteCustomer(c); });
    QCOMPARE(del.value("deleted").toBool(), true);
    QCOMPARE(Seed::count("SELECT COUNT(*) FROM customers"), 0);
    // The row is gone, but a tombstone with its table and uid keeps the deletion on record for
    // sync.
    QCOMPARE(Seed::count("SELECT COUNT(*) FROM sync_tombstones WHERE tbl = 'customers' AND uid = ?", {c}), 1);
    EXPECT_REFUSAL(Repo::customer(c), "Customer not found", "not_found");
    EXPECT_REFUSAL(Repo::ledger(c), "Customer not found", "not_found");
  }

  void saveRules() {
    TempDb db;
    EXPECT_REFUSAL(Repo::saveCustomer(Row{{"name", "   "}}), "Enter a name", "bad_request");
    const QString c = newCustomer("Nadia", "0345", "12.345");
    // Text that reads as a number is accepted and rounded to cents, so 12.345 becomes 12.35.
    QCOMPARE(AppDb::call([&] { return Repo::customer(c); }).value("opening_balance").toDouble(), 12.35);
    // Its own phone is no conflict.
    AppDb::call([&] { return Repo::saveCustomer(Row{{"name", "Nadia"}, {"phone", "0345"}, {"opening_balance", ""}}, c); });
    // An empty opening balance is stored as 0 and replaces the earlier 12.35. It is not refused
    // like other text that is no number.
    QCOMPARE(AppDb::call([&] { return Repo::customer(c); }).value("opening_balance").toDouble(), 0.0);
    AppDb::call([&] { return Repo::saveCustomer(Row{{"name", "Nadia"}, {"opening_balance", -250}}, c); });
    QCOMPARE(AppDb::call([&] { return Repo::customer(c); }).value("opening_balance").toDouble(), -250.0);
    // An opening balance that is no number is refused, never kept as 0.
    EXPECT_REFUSAL(Repo::saveCustomer(Row{{"name", "Nadia"}, {"opening_balance", "nan"}}, c),
                   "Opening balance must be a number", "bad_request");
    EXPECT_REFUSAL(Repo::saveCustomer(Row{{"name", "Nadia"}, {"opening_balance", "12,5"}}, c),
                   "Opening balance must be a number", "bad_request");
    EXPECT_REFUSAL(Repo::saveCustomer(Row{{"name", "Nadia"}, {"opening_balance", -1e10}}, c),
                   "Opening balance cannot be less than -1,000,000,000", "bad_request");
    // 1e305 is still a finite double, so it passes the number check and is refused by the upper
    // limit, with a different message.
    EXPECT_REFUSAL(Repo::saveCustomer(Row{{"name", "Rich"}, {"opening_balance", 1e305}}),
                   "Opening balance cannot be more than 1,000,000,000", "bad_request");
    // None of the refused saves above touched the stored row.
    QCOMPARE(AppDb::call([&] { return Repo::customer(c); }).value("opening_balance").toDouble(), -250.0);
    // An unknown uid is not found, and nothing is written.
    const qint64 changes = Repo::changeCount();
    const ApiException e = apiFailure([&] { Repo::saveCustomer(Row{{"name", "Ghost"}}, "nope"); });
    QCOMPARE(e.status(), 404);
    QCOMPARE(e.message(), QString("Not found."));
    QCOMPARE(Repo::changeCount(), changes);
    // Only Nadia exists: neither Rich nor Ghost was inserted.
    QCOMPARE(Seed::count("SELECT COUNT(*) FROM customers"), 1);
  }

  // Search text is cut before it becomes a pattern: a pasted page of text finds what its start
  // finds instead of failing.
  void longSearchText() {
    TempDb db;
    const QString name = QString(200, QLatin1Char('a'));
    newCustomer(name, "0300", 0);
    newCustomer("Other", "0301", 0);
    for (const qsizetype size : {qsizetype(201), qsizetype(50000)}) {
      // Adds 1 or 49,800 percent signs after the name. These match only themselves, so the
      // customer is found only if the text is cut to its first 200 characters or fewer. Other
      // stays out, so the cut must leave some text to match.
      const QString q = name + QString(size - 200, QLatin1Char('%'));
      QCOMPARE(names(AppDb::call([&] { return Repo::customers("all", {}, {}, q); })), QStringList({name}));
    }
  }

  void paymentAmounts_data() {
    QTest::addColumn<QVariant>("amount");
    // A stored value of -1 marks a refused amount. No accepted amount is negative, so the test can
    // branch on the sign.
    QTest::addColumn<double>("stored");
    QTest::addColumn<QString>("refusal");
    const QString none = "Enter an amount";
    const QString word = "Amount must be a number";
    QTest::newRow("text rounds") << QVariant("12.345") << 12.35 << "";
    QTest::newRow("number") << QVariant(99.999) << 100.0 << "";
    QTest::newRow("largest") << QVariant(1e9) << 1e9 << "";
    QTest::newRow("zero") << QVariant(0) << -1.0 << none;
    // The amount is judged after rounding: 0.004 becomes 0.00 and counts as no amount.
    QTest::newRow("rounds to zero") << QVariant(0.004) << -1.0 << none;
    QTest::newRow("negative") << QVariant(-5) << -1.0 << none;
    QTest::newRow("missing") << QVariant() << -1.0 << none;
    QTest::newRow("blank") << QVariant(" ") << -1.0 << none;
    QTest::newRow("not a number") << QVariant("abc") << -1.0 << word;
    QTest::newRow("comma") << QVariant("12,5") << -1.0 << word;
    QTest::newRow("nan") << QVariant("nan") << -1.0 << word;
    QTest::newRow("inf") << QVariant("inf") << -1.0 << word;
    // 1e999 does not fit in a double, so it is refused as no number, while the 1e305 below fits
    // and meets the limit instead. The limit of 1e9 itself is allowed.
    QTest::newRow("overflow") << QVariant("1e999") << -1.0 << word;
    QTest::newRow("too large") << QVariant(1e305) << -1.0 << "Amount cannot be more than 1,000,000,000";
  }
  void paymentAmounts() {
    QFETCH(QVariant, amount);
    QFETCH(double, stored);
    QFETCH(QString, refusal);
    TempDb db;
    const QString c = newCustomer("Payer", "", 0);
    // Read after the customer is saved, so that only the payment can move the count.
    const qint64 before = Repo::changeCount();
    if (stored < 0) {
      EXPECT_REFUSAL(pay(c, amount), refusal, "bad_request");
      QCOMPARE(Repo::changeCount(), before);
      QCOMPARE(Seed::count("SELECT COUNT(*) FROM payments"), 0);
    } else {
      const Row ref = pay(c, amount);
      QCOMPARE(ref.value("no").toString(), QString("R-00001"));
      QCOMPARE(AppDb::call([&] { return Repo::payment(ref.value("uid").toString()); }).value("amount").toDouble(), stored);
      // One payment must count as exactly one change.
      QCOMPARE(Repo::changeCount(), before + 1);
    }
  }

  void paymentFields() {
    TempDb db;
    Clock::setNow(QDateTime(QDate(2024, 6, 2), QTime(14, 5, 9)));
    const QString c = newCustomer("Fields", "", 1000);
    const Row ref = pay(c, 100, {{"date", "2024-05-01"}, {"note", " paid at door "}, {"account_code", " 1001 "}});
    const Row p = AppDb::call([&] { return Repo::payment(ref.value("uid").toString()); });
    // A date given without a time takes the time of day from the clock, here 14:05:09.
    QCOMPARE(p.value("date").toString(), QString("2024-05-01 14:05:09"));
    QCOMPARE(p.value("method").toString(), QString("cash"));
    // The note keeps its outer blanks, while the account code below is trimmed.
    QCOMPARE(p.value("note").toString(), QString(" paid at door "));
    QCOMPARE(p.value("account_code").toString(), QString("1001"));
    QCOMPARE(p.value("customer_name").toString(), QString("Fields"));
    // The balance already includes this payment: 1000 - 100 = 900.
    QCOMPARE(p.value("customer_balance").toDouble(), 900.0);
    QVERIFY(p.value("sale_ref").isNull());
    QCOMPARE(p.value("ref").toString(), QString("R-00001"));

    EXPECT_REFUSAL(pay(c, 10, {{"account_code", "3001"}}),
                   "Choose a cash, bank or wallet account from the chart of accounts", "bad_request");
    // These have the shape of a date but name no real day: month 13, 30 February with hour 99, all
    // zeros, and 29 February in 2023, which is not a leap year.
    for (const char* d : {"2024-13-45", "2024-02-30 99:99:99", "0000-00-00", "2023-02-29"})
      EXPECT_REFUSAL(pay(c, 10, {{"date", d}}), "Enter a real date, like 2025-01-31 or 2025-01-31 14:30", "bad_request");
    EXPECT_REFUSAL(pay("missing", 10), "Customer not found", "not_found");
    EXPECT_REFUSAL(pay("", 10), "Customer not found", "not_found");
    EXPECT_REFUSAL(Repo::payment("missing"), "Payment not found", "not_found");

    Repo::onlineNumbering = true;
    const Row online = pay(c, 5);
    // The flag is shared by all tests, so it is reset before the comparison, which would return
    // early on failure and leave it on. While it is on, a payment gets the placeholder R-new
    // instead of the next number.
    Repo::onlineNumbering = false;
    QCOMPARE(online.value("no").toString(), QString("R-new"));
  }

  // A payment on its own always moves money in or out of an account: one that names none, or one
  // that is no active money account, is refused and writes nothing, for customers and suppliers.
  void aPaymentNamesItsAccount_data() {
    QTest::addColumn<bool>("supplier");
    QTest::addColumn<QVariant>("code");  // an invalid QVariant: the key is left out
    QTest::addColumn<QString>("stored");  // empty: refused
    for (const bool supplier : {false, true}) {
      const QString who = supplier ? "supplier, " : "customer, ";
      QTest::newRow(qPrintable(who + "no key")) << supplier << QVariant() << "";
      QTest::newRow(qPrintable(who + "empty")) << supplier << QVariant("") << "";
      QTest::newRow(qPrintable(who + "blank")) << supplier << QVariant("  ") << "";
      // A null QString inside a QVariant is still valid, so the key is sent with a null value,
      // unlike the row with no key.
      QTest::newRow(qPrintable(who + "null")) << supplier << QVariant(QMetaType::fromType<QString>()) << "";
      QTest::newRow(qPrintable(who + "unknown")) << supplier << QVariant("9999") << "";
      QTest::newRow(qPrintable(who + "not money")) << supplier << QVariant("1003") << "";
      QTest::newRow(qPrintable(who + "cash")) << supplier << QVariant("1001") << "1001";
      QTest::newRow(qPrintable(who + "bank")) << supplier << QVariant(" 1002 ") << "1002";
    }
  }
  void aPaymentNamesItsAccount() {
    QFETCH(bool, supplier);
    QFETCH(QVariant, code);
    QFETCH(QString, stored);
    TempDb db;
    const QString party = supplier ? Seed::supplier("Owed", "", 500) : newCustomer("Owing", "", 500);
    // Built by hand because pay() would fill in account 1001 and hide the case of a missing key.
    Row body{{supplier ? "supplier_uid" : "customer_uid", party}, {"amount", 50}, {"method", "cash"}};
    if (code.isValid()) body.insert("account_code", code);
    const QString table = supplier ? "supplier_payments" : "payments";
    const qint64 before = Repo::changeCount();
    // Wrapped in a lambda so that the call runs inside EXPECT_REFUSAL or on its own, with one
    // expression for both kinds of party.
    const auto write = [&] { return AppDb::call([&] { return supplier ? Repo::addSupplierPayment(body) : Repo::addPayment(body); }); };
    if (stored.isEmpty()) {
      EXPECT_REFUSAL(write(), "Choose a cash, bank or wallet account from the chart of accounts", "bad_request");
      QCOMPARE(Seed::count("SELECT COUNT(*) FROM " + table), 0);
      QCOMPARE(Repo::changeCount(), before);
      // The refused receipt took no number: the next one is the first.
      if (!supplier) QCOMPARE(pay(party, 5).value("no").toString(), QString("R-00001"));
    } else {
      write();
      // Looks for the trimmed code, so " 1002 " must have been stored as 1002.
      QCOMPARE(Seed::count("SELECT COUNT(*) FROM " + table + " WHERE account_code = '" + stored + "'"), 1);
    }
  }

  void paymentList() {
    TempDb db;
    const QString a = newCustomer("A", "", 0);
    const QString b = newCustomer("B", "", 0);
    // The 80 paid with the sale is a payment row too, so March holds 80 + 10 + 20 = 110 in three
    // rows. The payment of 30 falls in April.
    const QString s = Seed::sale(a, "2024-03-01 09:00:00", 80, 80);
    pay(a, 10, {{"date", "2024-03-02 09:00:00"}});
    pay(b, 20, {{"date", "2024-03-03 09:00:00"}});
    pay(b, 30, {{"date", "2024-04-01 09:00:00"}});

    const Row march = AppDb::call([] { return Repo::paymentsPage({}, "2024-03-01", {}, {}, "2024-03-31"); });
    QCOMPARE(march.value("total").toLongLong(), 3);
    QCOMPARE(march.value("sum").toMap().value("amount").toDouble(), 110.0);
    const QVariantList rows = march.value("rows").toList();
    QCOMPARE(rows.first().toMap().value("amount").toDouble(), 20.0);  // newest first
    const Row withSale = rows.last().toMap();
    QCOMPARE(withSale.value("sale_uid").toString(), s);
    QCOMPARE(withSale.value("sale_ref").toString(), QString("S-00001"));

    // The limit of 1 cuts the rows returned but not the total, which still counts both payments.
    const Row ofB = AppDb::call([&] { return Repo::paymentsPage(b, {}, 1, {}, {}); });
    QCOMPARE(ofB.value("total").toLongLong(), 2);
    QCOMPARE(ofB.value("rows").toList().size(), 1);
    const QVariantList plain = AppDb::call([&] { return Repo::payments(b); });
    QCOMPARE(plain.size(), 2);
    QVERIFY(!AppDb::call([&] { return Repo::paymentsPage(b, {}, {}, {}, {}, false); }).contains("sum"));
  }

  void deletingPayments() {
    TempDb db;
    const QString c = newCustomer("Del", "", 0);
    Seed::sale(c, "2024-03-01 09:00:00", 80, 80);
    // Only the payment made by the seeded sale has a sale_uid, so this finds exactly that one.
    const QString withSale =
        AppDb::call([] { return AppDb::db().scalar("SELECT uid FROM payments WHERE sale_uid IS NOT NULL").toString(); });
    EXPECT_REFUSAL(Repo::deletePayment(withSale), "This payment belongs to a sale. Delete the sale instead.",
                   "bad_request");
    const QString own = pay(c, 5).value("uid").toString();
    QCOMPARE(AppDb::call([&] { return Repo::deletePayment(own); }).value("ok").toBool(), true);
    EXPECT_REFUSAL(Repo::deletePayment(own), "Payment not found", "not_found");
    // The payment that remains is the one that belongs to the sale.
    QCOMPARE(Seed::count("SELECT COUNT(*) FROM payments"), 1);
  }
};

// Runs the tests under a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestCustomers)
#include "tst_customers.moc"
