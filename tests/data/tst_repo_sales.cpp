/*
 * Exercises the sale functions of Repo against a temporary database, from pricing one line to
 * deleting a whole sale. init gives each test a new TempDb and a fixed clock, and cleanup drops
 * them, so no test relies on another. A typical test seeds medicines and batches, builds a request
 * with bill, posts it through sell and then reads the stored rows back with items, saleRow, count
 * or stockOf. Refused requests go through refusal, which yields the ApiException, and many of
 * those tests also check that nothing was written. Slots ending in _data supply the rows for the
 * slot they are named after.
 */
#include <QtTest>
#include <memory>

#include "data/repo/detail.h"
#include "data/repo/frame.h"
#include "data/repo/medicines.h"
#include "data/repo/quotations.h"
#include "data/repo/sales.h"
#include "data/repo/settings.h"
#include "support/seed.h"
#include "support/temp_db.h"

using namespace Seed;

// Queries are written with designated initializers that name only the fields a case sets.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"


class TestRepoSales : public QObject {
  Q_OBJECT
  std::unique_ptr<TempDb> _db;

  // Grants full rights unless told otherwise, so a test about stock or dates is not stopped by a
  // permission rule. Tests about a right pass a narrower SaleRights.
  static Row sell(const Row& body, const SaleRights& rights = SaleRights::all()) {
    return AppDb::call([&] { return Repo::createSale(body, rights); });
  }
  // Takes extra by value because it adds the lines to its own copy. A bill with no "paid" field
  // counts as paid in full, which is why the plain walk-in bills in these tests do not run into
  // the udhaar rule.
  static Row bill(const QVariantList& lines, Row extra = {}) {
    extra.insert("lines", lines);
    return extra;
  }
  // The sale's items as "batch:qty@price" in stored order.
  static QStringList items(const QString& sale) {
    QStringList out;
    // Ordering by rowid returns the rows in the order they were inserted, so comparing the list
    // also checks the order in which batches were drawn.
    for (const QVariant& v : AppDb::call([&] {
           return AppDb::db().query("SELECT b.batch_no, si.qty, si.price FROM sale_items si "
                                    "JOIN batches b ON b.uid = si.batch_uid WHERE si.sale_uid = ? ORDER BY si.rowid",
                                    {sale});
         })) {
      const Row r = v.toMap();
      // arg prints a double in its short form, so a quantity of 2.0 reads "2" and a price of 12.5
      // reads "12.5". Expected strings must be written the same way.
      out << QStringLiteral("%1:%2@%3").arg(r.value("batch_no").toString()).arg(r.value("qty").toDouble()).arg(
                 r.value("price").toDouble());
    }
    return out;
  }
  // Reads the row straight from the table, so a test sees what was stored and not what createSale
  // reported.
  static Row saleRow(const QString& uid) {
    return AppDb::call([&] { return AppDb::db().one("SELECT * FROM sales WHERE uid = ?", {uid}); });
  }

private slots:
  // Runs before every data row as well as every plain test. Expiry and date expectations count
  // from 15 June 2025, so the clock has to be set before a test seeds its batches.
  void init() {
    _db = std::make_unique<TempDb>();
    fixToday(QDate(2025, 6, 15));
    Repo::onlineNumbering = false;
  }
  // Qt Test calls this even when a comparison has failed and left the test early, so a changed
  // clock or numbering mode does not leak into the next test.
  void cleanup() {
    _db.reset();
    Clock::setNow(QDateTime());
    Repo::onlineNumbering = false;
  }

  // The price is rounded per level first and then multiplied by the number of levels, so the level
  // changes the amount even when quantity and unit price stay the same.
  void lineAmount_data() {
    QTest::addColumn<double>("qty");
    QTest::addColumn<double>("price");
    QTest::addColumn<double>("level");
    QTest::addColumn<double>("amount");
    // A dozen costs 12 x 0.8333 = 9.9996, rounded to 10.00, and 600 units are 50 dozens, giving
    // 500.00. The same 600 units at level 1 give 499.98.
    QTest::newRow("whole levels at the rounded level price") << 600.0 << 0.8333 << 12.0 << 500.0;
    // Seven units do not fill a level of 12, so they are charged at the unit price: 7 x 0.8333 =
    // 5.8331, rounded to 5.83.
    QTest::newRow("loose units") << 7.0 << 0.8333 << 12.0 << 5.83;
    QTest::newRow("unit level") << 600.0 << 0.8333 << 1.0 << 499.98;
    // 12.9 is cut to 12, not rounded to 13. Two dozens at 10.00 make 20.00.
    QTest::newRow("level cut to whole") << 24.0 << 0.8333 << 12.9 << 20.0;
    // Level 0 is treated as 1, which also avoids dividing by zero: 3 x 1.5 = 4.5.
    QTest::newRow("below one is one") << 3.0 << 1.5 << 0.0 << 4.5;
  }
  void lineAmount() {
    QFETCH(double, qty);
    QFETCH(double, price);
    QFETCH(double, level);
    QFETCH(double, amount);
    QCOMPARE(Repo::lineAmount(qty, price, level), amount);
  }

  // The result columns are named discountOut and taxOut because discount and tax already name the
  // inputs.
  void totals_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<double>("discount");
    QTest::addColumn<double>("tax");
    QTest::addColumn<double>("subtotal");
    QTest::addColumn<double>("discountOut");
    QTest::addColumn<double>("taxOut");
    QTest::addColumn<double>("total");
    // Lines: 600 at 0.8333 in dozens (500.00) and 3 at 2.5 (7.50).
    QTest::newRow("no discount") << "amount" << 0.0 << 0.0 << 507.5 << 0.0 << 0.0 << 507.5;
    // A discount is capped at the subtotal, so 150 percent takes off 507.50 and the total stops at
    // 0 instead of going negative.
    QTest::newRow("percent above 100") << "percent" << 150.0 << 0.0 << 507.5 << 507.5 << 0.0 << 0.0;
    // Tax is worked out after the discount. With 900 capped to 507.50 nothing is left to tax, so
    // 17 percent gives 0.
    QTest::newRow("amount above subtotal") << "amount" << 900.0 << 17.0 << 507.5 << 507.5 << 0.0 << 0.0;
    // 10 percent of 507.50 is 50.75, leaving 456.75. Tax at 17 percent is 77.6475, rounded to
    // 77.65, and the total is 456.75 + 77.65 = 534.40.
    QTest::newRow("percent with tax") << "percent" << 10.0 << 17.0 << 507.5 << 50.75 << 77.65 << 534.4;
    // Only "percent" is read as a percentage here; an unknown type such as "flat" takes 7.50 off
    // as money.
    QTest::newRow("other type is an amount") << "flat" << 7.5 << 0.0 << 507.5 << 7.5 << 0.0 << 500.0;
  }
  void totals() {
    QFETCH(QString, type);
    QFETCH(double, discount);
    QFETCH(double, tax);
    // The second line sends its quantity as text and has no pack_size, so the case also covers
    // text numbers and the default level of 1.
    const QVariantList lines{Row{{"qty", 600}, {"price", 0.8333}, {"pack_size", 12}},
                             Row{{"qty", "3"}, {"price", 2.5}}};
    const Row t = Repo::totals(lines, type, discount, tax);
    QTEST(t.value("subtotal").toDouble(), "subtotal");
    QTEST(t.value("discount").toDouble(), "discountOut");
    QTEST(t.value("tax").toDouble(), "taxOut");
    QTEST(t.value("total").toDouble(), "total");
  }

  // Each expected part is one sale item. The order of the parts is the order in which stock must
  // be drawn.
  void allocation_data() {
    QTest::addColumn<double>("qty");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QStringList>("parts");
    // A expires first (4 left), B later (20), U undated (50), X expired yesterday (100),
    // T expires today (2).
    QTest::newRow("today, then earliest expiry") << 10.0 << "" << QStringList{"T:2@5", "A:4@5", "B:4@5"};
    QTest::newRow("chosen batch first") << 10.0 << "B" << QStringList{"B:10@5"};
    // The chosen batch gives its 20 first, then the remaining 3 follow the normal order: 2 from T,
    // which expires today, and 1 from A.
    QTest::newRow("chosen then selling order") << 23.0 << "B" << QStringList{"B:20@5", "T:2@5", "A:1@5"};
    QTest::newRow("undated last") << 30.0 << "" << QStringList{"T:2@5", "A:4@5", "B:20@5", "U:4@5"};
    QTest::newRow("everything sellable") << 76.0 << "" << QStringList{"T:2@5", "A:4@5", "B:20@5", "U:50@5"};
    // Sellable stock is 2 + 4 + 20 + 50 = 76. An excess of 0.0001 must not cause a refusal, nor
    // show up in the stored quantities.
    QTest::newRow("a hair over is the stock") << 76.0001 << "" << QStringList{"T:2@5", "A:4@5", "B:20@5", "U:50@5"};
  }
  void allocation() {
    QFETCH(double, qty);
    QFETCH(QString, chosen);
    QFETCH(QStringList, parts);
    const QString m = medicine("Panadol", 5);
    // Maps the batch letters used in the data rows to real uids, which exist only once the batches
    // are created for this run.
    QHash<QString, QString> b;
    b["A"] = batch(m, 4, day(10), 0, 1, "A");
    b["U"] = batch(m, 50, "", 0, 1, "U");
    b["B"] = batch(m, 20, day(40), 0, 1, "B");
    b["X"] = batch(m, 100, day(-1), 0, 1, "X");
    b["T"] = batch(m, 2, day(0), 0, 1, "T");
    // An empty letter becomes a null QVariant, meaning no batch was chosen and the selling order
    // decides.
    const Row r = sell(bill({line(m, qty, QVariant(), chosen.isEmpty() ? QVariant() : QVariant(b[chosen]))}));
    QCOMPARE(items(r.value("uid").toString()), parts);
    // X expired yesterday, so its 100 units stay untouched in every row, even when the sale takes
    // all the other stock.
    QCOMPARE(stockOf(b["X"]), 100.0);
  }

  // Each request here must fail as a whole. The checks at the end show that the refusals left no
  // sale behind and took nothing from batch A.
  void allocationRefusals() {
    const QString m = medicine("Cough syrup", 5);
    const QString a = batch(m, 2.5, day(10), 0, 1, "A");
    const QString x = batch(m, 9, day(-1), 0, 1, "X");
    // The 9 units of X have expired and do not count, so the message reports 2.5 available and not
    // 11.5.
    QCOMPARE(refusal([&] { sell(bill({line(m, 3)})); }).message(),
             "Not enough stock for Cough syrup: 2.5 available, selling 3. Add stock with a purchase first.");
    // A chosen batch that cannot be sold is refused by name. The sale does not quietly switch to
    // A, although A could cover the 1 unit.
    QCOMPARE(refusal([&] { sell(bill({line(m, 1, QVariant(), x)})); }).message(),
             "The chosen batch of Cough syrup has no stock left or has expired. Pick another batch.");
    QCOMPARE(refusal([&] { sell(bill({line("missing", 1)})); }).message(), "One of the medicines was not found");
    // Lines with a zero, negative or blank quantity are dropped without an error of their own. The
    // refusal comes from the bill having no lines left.
    QCOMPARE(refusal([&] { sell(bill({line(m, 0), line(m, -2), line(m, "")})); }).message(),
             "Add at least one medicine");
    QCOMPARE(refusal([&] { sell(bill({line(m, 1, QVariant(), QVariant(), 2.5)})); }).message(),
             "Units in one pack must be a whole number");
    QCOMPARE(count("SELECT COUNT(*) FROM sales"), 0);
    QCOMPARE(stockOf(a), 2.5);
  }

  // Lines that agree apart from quantity become one item, and the lines of one bill draw on the
  // same running stock, so a later line cannot sell units an earlier one took.
  void linesMergeAndShareBatches() {
    const QString m = medicine("Brufen", 1, {{"pack_size", 10}});
    const QString a = batch(m, 12, day(10), 0, 1, "A");
    batch(m, 30, day(20), 0, 1, "B");
    // Two unit lines merge; the pack line is another item and gets what the first left of A.
    const Row r = sell(bill({line(m, 3), line(m, 10, QVariant(), QVariant(), 10), line(m, 5)}));
    // The unit lines merge to 3 + 5 = 8 in the first line's place and take 8 of A's 12. The pack
    // line of 10 gets A's last 4 and then 6 from B.
    QCOMPARE(items(r.value("uid").toString()), QStringList({"A:8@1", "A:4@1", "B:6@1"}));
    QCOMPARE(stockOf(a), 0.0);
    // A batch that an earlier line used up is still a valid choice; the walk passes over it.
    const QString c = batch(m, 1, day(5), 0, 1, "C");
    const Row s = sell(bill({line(m, 1, QVariant(), c), line(m, 2, QVariant(), c)}));
    QCOMPARE(items(s.value("uid").toString()), QStringList({"C:1@1", "B:2@1"}));
  }

  // Prices are settled per batch, so one line can be stored at two prices. The right to change
  // prices matters only when the price sent differs from the stored one.
  void pricesAndPriceRight() {
    const QString m = medicine("Amoxil", 10);
    batch(m, 2, day(10), 0, 1, "A");     // sells at the medicine's price
    batch(m, 5, day(20), 12.5, 1, "B");  // has its own price
    // Three units take A's 2 at the medicine's price of 10 and 1 from B at its own 12.5, which
    // makes 32.50. No right is needed because the request names no price.
    const Row r = sell(bill({line(m, 3)}), SaleRights{});
    QCOMPARE(items(r.value("uid").toString()), QStringList({"A:2@10", "B:1@12.5"}));
    QCOMPARE(saleRow(r.value("uid").toString()).value("total").toDouble(), 32.5);
    // Sending the stored price (within 0.009) needs no right; another price does.
    sell(bill({line(m, 1, 12.509)}), SaleRights{});
    const ApiException e = refusal([&] { sell(bill({line(m, 1, 11)}), SaleRights{}); });
    QCOMPARE(e.code(), "NO_PERMISSION");
    QCOMPARE(e.status(), 403);
    QCOMPARE(e.message(), "The shop owner has not let you change the selling price. Ask them to turn it on under "
                          "Roles & permissions.");
    // A price typed with the right is kept to four decimals, so 9.123456 is stored as 9.1235.
    const Row own = sell(bill({line(m, 1, "9.123456")}));
    QCOMPARE(items(own.value("uid").toString()), QStringList({"B:1@9.1235"}));
    // A negative price means the stored one.
    QCOMPARE(items(sell(bill({line(m, 1, -1)}), SaleRights{}).value("uid").toString()), QStringList({"B:1@12.5"}));
  }

  // Calls the line cleaning step directly, as a quotation and then as a sale. A quotation needs a
  // price at once, while a sale can leave it open until batches are allocated.
  void quotationLinePrices() {
    const QString m = medicine("Amoxil", 10);
    const QString none = medicine("Nothing left", 7);
    batch(m, 2, day(10), 0, 1, "A");     // first in selling order, no price of its own
    const QString b = batch(m, 5, day(20), 12.5, 1, "B");
    const QVariantList lines = AppDb::call([&] {
      return Repo::_write([&](Txn& t) {
        // The final true selects quotation mode. The lines cover four price sources: the first
        // batch in selling order, a chosen batch, a medicine without stock, and a typed price.
        return Repo::detail::_cleanLines(t, {line(m, 1), line(m, 2, QVariant(), b), line(none, 3), line(m, 1, 4)}, true);
      });
    });
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines.at(0).toMap().value("price").toDouble(), 10.0);
    QCOMPARE(lines.at(1).toMap().value("price").toDouble(), 12.5);
    // With no batch to look at, the medicine's own price of 7 is used. Quoting 3 units of
    // something out of stock is not refused.
    QCOMPARE(lines.at(2).toMap().value("price").toDouble(), 7.0);
    QCOMPARE(lines.at(3).toMap().value("price").toDouble(), 4.0);
    QCOMPARE(lines.at(2).toMap().value("base").toDouble(), 7.0);
    QCOMPARE(lines.at(2).toMap().value("name").toString(), "Nothing left");
    // In sale mode the stored price stays -1 for the allocation to settle per batch.
    const QVariantList sale = AppDb::call([&] {
      return Repo::_write([&](Txn& t) { return Repo::detail::_cleanLines(t, {line(m, 1), line(m, 2)}, false); });
    });
    // The lines of 1 and 2 units merge into one line of 3, since both leave the price and the
    // batch open.
    QCOMPARE(sale.size(), 1);
    QCOMPARE(sale.first().toMap().value("price").toDouble(), -1.0);
    QCOMPARE(sale.first().toMap().value("qty").toDouble(), 3.0);
  }

  // A client that gets no reply can post the same uid again. The repeat must return the first
  // sale, marked as a duplicate, without adding items, stock moves or payments.
  void repeatedUid() {
    const QString m = medicine("Panadol", 2);
    batch(m, 10, day(10));
    const QString uid = Repo::newUid();
    // Read after the medicine and batch are set up, so the difference measured below comes from
    // the two posts alone.
    const qint64 before = Repo::changeCount();
    const Row first = sell(bill({line(m, 3)}, {{"uid", uid}}));
    const Row second = sell(bill({line(m, 3)}, {{"uid", uid}}));
    QCOMPARE(first.value("uid").toString(), uid);
    QCOMPARE(first.value("no").toString(), "S-00001");
    QCOMPARE(first.value("duplicate").toBool(), false);
    QCOMPARE(second.value("no").toString(), "S-00001");
    QCOMPARE(second.value("duplicate").toBool(), true);
    QCOMPARE(Repo::changeCount(), before + 2);
    QCOMPARE(count("SELECT COUNT(*) FROM sales"), 1);
    QCOMPARE(count("SELECT COUNT(*) FROM sale_items"), 1);
    QCOMPARE(count("SELECT COUNT(*) FROM stock_moves WHERE reason = 'sale'"), 1);
    QCOMPARE(count("SELECT COUNT(*) FROM payments"), 1);
    // Without a uid every post is a new sale.
    sell(bill({line(m, 1)}));
    // The two posts without a uid take numbers 2 and 3, which also shows that the repeated post
    // used up no number.
    QCOMPARE(sell(bill({line(m, 1)})).value("no").toString(), "S-00003");
  }

  // Udhaar needs a saved customer, a phone number and the seller's right. Each refusal row lacks
  // one of them; an empty code marks a row that must succeed.
  void udhaarRules_data() {
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QString>("storedPhone");
    QTest::addColumn<QString>("bodyPhone");
    QTest::addColumn<bool>("right");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");
    // A phone number typed on the bill does not stand in for a saved customer.
    QTest::newRow("walk-in") << false << "" << "0300" << true << "bad_request"
                             << "To give udhaar (unpaid amount), pick a saved customer";
    // The phone on the bill is only spaces, which counts as no phone at all.
    QTest::newRow("no phone") << true << "" << "  " << true << "bad_request"
                              << "Add the customer's phone number to give udhaar";
    QTest::newRow("no right") << true << "0300" << "" << false << "NO_PERMISSION"
                              << "The shop owner has not let you sell on udhaar. Ask them to turn it on under Roles "
                                 "& permissions.";
    // The saved customer has no phone, but the one sent with the bill is enough and is stored on
    // the sale.
    QTest::newRow("phone on the bill") << true << "" << "0311" << true << "" << "";
    QTest::newRow("allowed") << true << "0300" << "" << true << "" << "";
  }
  void udhaarRules() {
    QFETCH(bool, saved);
    QFETCH(QString, storedPhone);
    QFETCH(QString, bodyPhone);
    QFETCH(bool, right);
    QFETCH(QString, code);
    QFETCH(QString, message);
    const QString m = medicine("Panadol", 2);
    batch(m, 10, day(10));
    // Five units at 2 with nothing paid leave the full 10 owing, so the udhaar rules apply in
    // every row.
    Row body = bill({line(m, 5)}, {{"paid", 0}, {"customer_phone", bodyPhone}});
    if (saved) body.insert("customer_uid", customer("Ali", storedPhone));
    SaleRights rights = SaleRights::all();
    rights.sellUdhaar = right;
    if (code.isEmpty()) {
      const Row r = sell(body, rights);
      const Row s = saleRow(r.value("uid").toString());
      QCOMPARE(s.value("paid").toDouble(), 0.0);
      QCOMPARE(s.value("customer_name").toString(), "Ali");
      // The phone on the bill wins over the customer's saved one. The saved one is used only when
      // the bill brings none.
      QCOMPARE(s.value("customer_phone").toString(), bodyPhone.isEmpty() ? storedPhone : bodyPhone);
      // A payment of 0 is not recorded, so a sale made wholly on udhaar has no payment row.
      QCOMPARE(count("SELECT COUNT(*) FROM payments"), 0);
    } else {
      const ApiException e = refusal([&] { sell(body, rights); });
      QCOMPARE(e.code(), code);
      QCOMPARE(e.message(), message);
      QCOMPARE(count("SELECT COUNT(*) FROM sales"), 0);
      QCOMPARE(count("SELECT COUNT(*) FROM stock_moves WHERE reason = 'sale'"), 0);
    }
  }

  // The posted line is valid in every row, so the refusal can come only from the extra fields.
  void bodyRefusals_data() {
    QTest::addColumn<Row>("extra");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");
    QTest::newRow("negative discount") << Row{{"discount", -5}} << "bad_request" << "The discount cannot be below 0";
    QTest::newRow("negative percent") << Row{{"discount", "-10"}, {"discount_type", "percent"}} << "bad_request"
                                      << "The discount cannot be below 0";
    QTest::newRow("negative paid") << Row{{"paid", -1}} << "bad_request" << "The amount paid cannot be below 0";
    QTest::newRow("discount without right") << Row{{"discount", 1}} << "NO_PERMISSION"
                                            << "The shop owner has not let you give a discount. Ask them to turn it "
                                               "on under Roles & permissions.";
    QTest::newRow("unknown customer") << Row{{"customer_uid", "nobody"}} << "not_found" << "Customer not found";
    QTest::newRow("unknown account") << Row{{"account_code", "4001"}} << "bad_request"
                                     << "Choose a cash, bank or wallet account from the chart of accounts";
  }
  void bodyRefusals() {
    QFETCH(Row, extra);
    QFETCH(QString, code);
    QFETCH(QString, message);
    const QString m = medicine("Panadol", 2);
    batch(m, 10, day(10));
    // These rights leave discounts off. A negative discount is still reported as a bad request,
    // and only a real discount of 1 meets the permission error.
    const ApiException e = refusal([&] { sell(bill({line(m, 1)}, extra), SaleRights{false, false, true}); });
    QCOMPARE(e.code(), code);
    QCOMPARE(e.message(), message);
    QCOMPARE(count("SELECT COUNT(*) FROM sales"), 0);
  }

  // Checks the payment row written along with a sale: its amount, number, customer, method and
  // account.
  void paymentRows() {
    const QString m = medicine("Panadol", 2);
    batch(m, 100, day(10));
    const QString c = customer("Sara", "0321");
    // Paid above the total stores the total; walk-in payments carry no customer.
    const Row a = sell(bill({line(m, 5)}, {{"paid", 50}, {"method", "jazzcash"}, {"account_code", " 1002 "}}));
    // The bill is 5 x 2 = 10, so the 50 handed over is stored as 10 on the sale and on the payment
    // alike.
    QCOMPARE(saleRow(a.value("uid").toString()).value("paid").toDouble(), 10.0);
    Row p = AppDb::call([&] { return AppDb::db().one("SELECT * FROM payments WHERE sale_uid = ?", {a.value("uid")}); });
    QCOMPARE(p.value("amount").toDouble(), 10.0);
    QCOMPARE(p.value("no").toInt(), 1);
    QVERIFY(p.value("customer_uid").isNull());
    QCOMPARE(p.value("method").toString(), "jazzcash");
    // The account code was sent with spaces around it and is stored trimmed.
    QCOMPARE(p.value("account_code").toString(), "1002");
    // Part paid by a saved customer: the payment is the part, method cash by default.
    const Row b = sell(bill({line(m, 5)}, {{"paid", "4"}, {"customer_uid", c}, {"note", " keep "}}));
    p = AppDb::call([&] { return AppDb::db().one("SELECT * FROM payments WHERE sale_uid = ?", {b.value("uid")}); });
    QCOMPARE(p.value("amount").toDouble(), 4.0);
    QCOMPARE(p.value("no").toInt(), 2);
    QCOMPARE(p.value("customer_uid").toString(), c);
    QCOMPARE(p.value("method").toString(), "cash");
    QCOMPARE(p.value("account_code").toString(), "");
    // Unlike the account code, the note keeps its spaces exactly as sent.
    QCOMPARE(saleRow(b.value("uid").toString()).value("note").toString(), " keep ");
  }

  // The tax rate comes from the shop settings and not from the bill, and it applies to the amount
  // left after the discount.
  void taxFromSettings() {
    const QString m = medicine("Panadol", 10);
    batch(m, 100, day(10));
    AppDb::call([] { Repo::saveSettings({{"tax_percent", "17"}}); });
    const Row r = sell(bill({line(m, 10)}, {{"discount", 10}, {"discount_type", "percent"}}));
    const Row s = saleRow(r.value("uid").toString());
    QCOMPARE(s.value("subtotal").toDouble(), 100.0);
    QCOMPARE(s.value("discount").toDouble(), 10.0);
    // 100 less 10 percent leaves 90, and 17 percent of 90 is 15.30, so the total is 105.30.
    QCOMPARE(s.value("tax").toDouble(), 15.3);
    QCOMPARE(s.value("total").toDouble(), 105.3);
    // "inf" parses as a floating point value, so it needs its own guard. It must count as no tax,
    // or the total would become infinite.
    AppDb::call([] { Repo::saveSettings({{"tax_percent", "inf"}}); });
    QCOMPARE(saleRow(sell(bill({line(m, 1)})).value("uid").toString()).value("tax").toDouble(), 0.0);
  }

  // In this mode a sale is stored without a number: no stays NULL on the sale and on its payment,
  // and the text "S-new" takes its place in the reply and the stock move.
  void onlineNumbering() {
    const QString m = medicine("Panadol", 2);
    batch(m, 10, day(10));
    sell(bill({line(m, 1)}));
    Repo::onlineNumbering = true;
    const Row r = sell(bill({line(m, 1)}));
    QCOMPARE(r.value("no").toString(), "S-new");
    QVERIFY(saleRow(r.value("uid").toString()).value("no").isNull());
    QCOMPARE(count("SELECT COUNT(*) FROM payments WHERE no IS NULL AND sale_uid = ?", {r.value("uid")}), 1);
    // The stock move carries the sale's uid in src_uid, which still identifies the sale while its
    // ref is only the shared placeholder.
    QCOMPARE(count("SELECT COUNT(*) FROM stock_moves WHERE ref = 'S-new' AND src_uid = ?", {r.value("uid")}), 1);
  }

  // One timestamp is used for the sale, its stock move and its payment, so a backdated bill is
  // backdated in all three tables.
  void saleDate() {
    const QString m = medicine("Panadol", 2);
    batch(m, 10, day(10));
    const Row r = sell(bill({line(m, 1)}, {{"date", "2025-03-01"}}));
    const QString date = saleRow(r.value("uid").toString()).value("date").toString();
    // A date without a time takes the time of the fixed clock, 10:00:00.
    QCOMPARE(date, "2025-03-01 10:00:00");
    QCOMPARE(count("SELECT COUNT(*) FROM stock_moves WHERE date = ? AND reason = 'sale'", {date}), 1);
    QCOMPARE(count("SELECT COUNT(*) FROM payments WHERE date = ?", {date}), 1);
    // An empty date is not an error; it means now.
    const Row none = sell(bill({line(m, 1)}, {{"date", ""}}));
    QCOMPARE(saleRow(none.value("uid").toString()).value("date").toString(), "2025-06-15 10:00:00");
  }

  // The rows mix impossible days and times with formats that are not accepted. 2025-02-29 is
  // refused because 2025 is not a leap year, and 23:60 because minutes stop at 59.
  void datesThatAreNoDays_data() {
    QTest::addColumn<QVariant>("date");
    for (const char* d : {"2025-13-45", "2025-02-30 99:99:99", "0000-00-00", "2025-02-29", "2025-06-15 23:60",
                          "01/03/2025", "yesterday"})
      QTest::newRow(d) << QVariant(d);
    // The digits would spell a day, but a bare number is not accepted as a date.
    QTest::newRow("number") << QVariant(20250615);
  }
  // The stock check matters as much as the error, because a bad date must be caught without
  // leaving units taken from the batch.
  void datesThatAreNoDays() {
    QFETCH(QVariant, date);
    const QString m = medicine("Panadol", 2);
    const QString b = batch(m, 10, day(10));
    const ApiException e = refusal([&] { sell(bill({line(m, 1)}, {{"date", date}})); });
    QCOMPARE(e.code(), "bad_request");
    QCOMPARE(e.message(), "Enter a real date, like 2025-01-31 or 2025-01-31 14:30");
    QCOMPARE(count("SELECT COUNT(*) FROM sales"), 0);
    QCOMPARE(stockOf(b), 10.0);
  }

  // Text that is not a number must be refused and not read as 0. Otherwise a mistyped price could
  // give goods away, or a mistyped quantity could drop a line unnoticed.
  void figuresThatAreNoNumbers_data() {
    QTest::addColumn<Row>("line");
    QTest::addColumn<Row>("extra");
    QTest::addColumn<QString>("message");
    const Row one{{"qty", 1}};
    QTest::newRow("quantity with comma") << Row{{"qty", "1,5"}} << Row{} << "Quantity must be a number";
    QTest::newRow("quantity word") << Row{{"qty", "abc"}} << Row{} << "Quantity must be a number";
    // 1e400 is beyond the range of a double, so it is reported as not a number instead of as too
    // large.
    QTest::newRow("quantity overflows") << Row{{"qty", "1e400"}} << Row{} << "Quantity must be a number";
    QTest::newRow("quantity too large") << Row{{"qty", 2e9}} << Row{} << "Quantity cannot be more than 1,000,000,000";
    QTest::newRow("price word") << Row{{"qty", 1}, {"price", "free"}} << Row{} << "Selling price must be a number";
    QTest::newRow("price too large") << Row{{"qty", 1}, {"price", 1e305}} << Row{}
                                     << "Selling price cannot be more than 1,000,000,000";
    // Only -1 has the special meaning of taking the stored price; -5 is an error.
    QTest::newRow("price negative") << Row{{"qty", 1}, {"price", -5}} << Row{} << "Selling price cannot be negative";
    QTest::newRow("discount with comma") << one << Row{{"discount", "12,5"}} << "Discount must be a number";
    QTest::newRow("paid word") << one << Row{{"paid", "abc"}} << "Amount paid must be a number";
    QTest::newRow("paid too large") << one << Row{{"paid", 1e305}} << "Amount paid cannot be more than 1,000,000,000";
  }
  void figuresThatAreNoNumbers() {
    QFETCH(Row, line);
    QFETCH(Row, extra);
    QFETCH(QString, message);
    const QString m = medicine("Panadol", 2);
    const QString b = batch(m, 10, day(10));
    // Data rows are built before init opens the database for a run, so they cannot hold the
    // medicine's uid. It is added here.
    line.insert("medicine_uid", m);
    const ApiException e = refusal([&] { sell(bill({line}, extra)); });
    QCOMPARE(e.code(), "bad_request");
    QCOMPARE(e.message(), message);
    QCOMPARE(count("SELECT COUNT(*) FROM sales"), 0);
    QCOMPARE(stockOf(b), 10.0);
  }

  // These are the accepted forms next to the refused ones above: spaces around a number, numbers
  // sent as text, a blank price and extra decimals.
  void figuresAsStored_data() {
    QTest::addColumn<QVariant>("qty");
    QTest::addColumn<QVariant>("price");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("stored price asked with -1") << QVariant(2) << QVariant(-1) << QStringList{"B1:2@2"};
    QTest::newRow("price as text") << QVariant(" 3 ") << QVariant("2.5") << QStringList{"B1:3@2.5"};
    QTest::newRow("blank price takes the stored one") << QVariant(1) << QVariant("") << QStringList{"B1:1@2"};
    // Quantities are kept to two decimals, so 1.004 becomes 1.
    QTest::newRow("quantity rounded") << QVariant(1.004) << QVariant() << QStringList{"B1:1@2"};
  }
  void figuresAsStored() {
    QFETCH(QVariant, qty);
    QFETCH(QVariant, price);
    QFETCH(QStringList, items);
    const QString m = medicine("Panadol", 2);
    batch(m, 10, day(10));
    // this-> is needed because the fetched column named items hides the helper of the same name.
    QCOMPARE(this->items(sell(bill({line(m, qty, price)})).value("uid").toString()), items);
  }

  // A line that rounds to nothing is no line; a sale of only such lines is no sale and takes no
  // number, so the next real sale is still S-00001.
  void quantitiesThatRoundToNothing() {
    const QString m = medicine("Panadol", 2);
    const QString b = batch(m, 10, day(10));
    QCOMPARE(refusal([&] { sell(bill({line(m, 0.004)})); }).message(), "Add at least one medicine");
    QCOMPARE(refusal([&] { sell(bill({line(m, 0.004), line(m, "0.001")})); }).message(), "Add at least one medicine");
    QCOMPARE(count("SELECT COUNT(*) FROM sales"), 0);
    QCOMPARE(count("SELECT COUNT(*) FROM sale_items"), 0);
    QCOMPARE(stockOf(b), 10.0);
    // The 0.004 line is dropped and the other is sold, so one tiny line does not spoil the whole
    // bill.
    const Row r = sell(bill({line(m, 0.004), line(m, 1)}));
    QCOMPARE(r.value("no").toString(), "S-00001");
    QCOMPARE(items(r.value("uid").toString()), QStringList{"B1:1@2"});
    // Quotations follow the same rule: 0.003 disappears and one item is stored.
    const Row q = AppDb::call([&] {
      return Repo::createQuotation(bill({line(m, 0.003), line(m, 2)}), SaleRights::all());
    });
    QCOMPARE(count("SELECT COUNT(*) FROM quotation_items WHERE quotation_uid = ?", {q.value("uid")}), 1);
    QCOMPARE(refusal([&] { Repo::createQuotation(bill({line(m, 0.004)}), SaleRights::all()); }).message(),
             "Add at least one medicine");
  }

  // A line may name a catalogue entry that the shop has not stocked yet. The entry becomes a
  // medicine inside the sale's transaction, so a refused sale must undo that as well.
  void catalogueLineAdopts() {
    AppDb::call([] {
      Repo::applyCatalog({}, {Row{{"uid", "c1"}, {"name", "Calpol"}, {"price", 3}}});
    });
    // The message names Calpol, which shows that the catalogue entry was found before the stock
    // check failed.
    QCOMPARE(refusal([&] { sell(bill({line("c1", 1)})); }).message(),
             "Not enough stock for Calpol: 0 available, selling 1. Add stock with a purchase first.");
    QCOMPARE(count("SELECT COUNT(*) FROM medicines WHERE uid = 'c1'"), 0);  // rolled back with the sale
  }

  // Builds three sales on two days and checks the list's filters, search, sums and row texts
  // against them.
  void listAndSearch() {
    const QString para = medicine("Paracetamol 500mg", 1);
    const QString syrup = medicine("cough syrup", 4);
    batch(para, 100, day(10));
    batch(syrup, 100, day(10));
    const QString c = customer("Bilal", "0300-1234567", 5);
    // The batches were seeded while the clock stood at 15 June, so moving it back to 1 and 10 June
    // leaves them unexpired and gives the sales different days.
    fixToday(QDate(2025, 6, 1));
    const Row a = sell(bill({line(para, 12), line(syrup, 1.5)}));
    fixToday(QDate(2025, 6, 10));
    const Row b = sell(bill({line(para, 2)}, {{"customer_uid", c}, {"paid", 1}}));
    const Row w = sell(bill({line(syrup, 1)}, {{"customer_name", "Walk-in guest"}, {"customer_phone", "0333"}}));
    AppDb::call([&] {
      // Renames the customer after the sale, so the name stored on the sale and the current name
      // differ. Search has to find the new name, while the list still shows the old one.
      AppDb::db().run("UPDATE customers SET name = 'Bilal Khan' WHERE uid = ?", {c});
      AppDb::db().run("UPDATE sales SET no = 300 WHERE uid = ?", {w.value("uid")});
    });

    auto refs = [](const Repo::SaleQuery& q) {
      QStringList out;
      // toList returns a list of its own, so the loop does not depend on the temporary Row it was
      // taken from.
      for (const QVariant& v : AppDb::call([&] { return Repo::salesPage(q); }).value("rows").toList())
        out << v.toMap().value("ref").toString();
      return out;
    };
    QCOMPARE(refs({}), QStringList({"S-00300", "S-00002", "S-00001"}));
    // The end date covers the whole day: the sale was made at 10:00 and is still found with
    // 2025-06-01 as the last day.
    QCOMPARE(refs({.from = "2025-06-01", .to = "2025-06-01"}), QStringList({"S-00001"}));
    QCOMPARE(refs({.from = "2025-06-02"}), QStringList({"S-00300", "S-00002"}));
    QCOMPARE(refs({.q = "S-00002"}), QStringList({"S-00002"}));
    QCOMPARE(refs({.q = "bilal k"}), QStringList({"S-00002"}));
    QCOMPARE(refs({.q = "0300"}), QStringList({"S-00300", "S-00002"}));  // number 300 and a phone
    // Thirty digits do not fit a 64-bit sale number. The search must simply find nothing, not fail
    // or wrap round to some other number.
    QCOMPARE(refs({.q = "123456789012345678901234567890"}), QStringList());
    // The percent sign is matched as a plain character. As an SQL wildcard it would list every
    // sale.
    QCOMPARE(refs({.q = "%"}), QStringList());
    QCOMPARE(refs({.customer = c}), QStringList({"S-00002"}));

    const Row page = AppDb::call([] { return Repo::salesPage({}); });
    QCOMPARE(page.value("total").toInt(), 3);
    const Row sum = page.value("sum").toMap();
    // The first sale is 12 x 1 + 1.5 x 4 = 18, the others are 2 and 4, so the sum is 24. Only the
    // second has 1 unpaid.
    QCOMPARE(sum.value("total").toDouble(), 12 + 6 + 2 + 4.0);
    QCOMPARE(sum.value("due").toDouble(), 1.0);
    const QVariantList rows = page.value("rows").toList();
    QCOMPARE(rows.at(0).toMap().value("customer").toString(), "Walk-in guest");
    QCOMPARE(rows.at(1).toMap().value("customer").toString(), "Bilal");  // the name stored on the sale
    QCOMPARE(rows.at(1).toMap().value("due").toDouble(), 1.0);
    QCOMPARE(rows.at(2).toMap().value("customer").toString(), "Walk-in");
    QCOMPARE(rows.at(2).toMap().value("items").toInt(), 2);
    // The syrup comes first although it was billed second, so the text does not follow the order
    // of the bill.
    QCOMPARE(rows.at(2).toMap().value("items_text").toString(),
             "1.5 Tablet x cough syrup, 12 Tablet x Paracetamol 500mg");
    QVERIFY(!rows.at(2).toMap().contains("dirty"));
    QVERIFY(rows.at(2).toMap().value("staff").isNull());
    QCOMPARE(AppDb::call([] { return Repo::sales(1); }).size(), 1);
    QCOMPARE(AppDb::call([&] { return Repo::detail::_itemsText({a.value("uid").toString(), b.value("uid").toString()}); })
                 .value(b.value("uid").toString()),
             "2 Tablet x Paracetamol 500mg");
  }

  // A sale's and a purchase's item summaries name the level of every quantity, so that "20" sold
  // by the tablet never stands beside "1 Strip" as if it were 20 strips.
  void itemSummariesNameTheLevel_data() {
    QTest::addColumn<QString>("packing");
    QTest::addColumn<QVariantList>("lines");  // {qty, size} of one medicine
    QTest::addColumn<QString>("sold");
    QTest::addColumn<QString>("bought");
    // The quantity is always in base units and the size only tells the level it was entered at:
    // l(20, 10) is 20 tablets sold as strips, not 20 strips.
    auto l = [](double qty, int size) { return QVariant(QVariantList{qty, size}); };
    QTest::newRow("strips by the tablet") << "10x10" << QVariantList{l(20, 1)} << "2 Strip x M" << "2 Strip x M";
    QTest::newRow("whole strips") << "10x10" << QVariantList{l(20, 10)} << "2 Strip x M" << "2 Strip x M";
    QTest::newRow("boxes by the tablet") << "10x10" << QVariantList{l(200, 1)} << "2 Box x M" << "2 Box x M";
    QTest::newRow("few tablets") << "10x10" << QVariantList{l(7, 1)} << "7 Tablet x M" << "7 Tablet x M";
    // 125 tablets split from the largest level down: 1 box of 100, 2 strips of 10 and 5 loose
    // tablets.
    QTest::newRow("every level") << "10x10" << QVariantList{l(125, 1)} << "1 Box + 2 Strip + 5 Tablet x M"
                                 << "1 Box + 2 Strip + 5 Tablet x M";
    // A sale pools all quantities of a medicine before splitting them, 100 + 5 = 105. A purchase
    // keeps its lines apart, so the two texts differ here.
    QTest::newRow("a box and tablets") << "10x10" << QVariantList{l(100, 100), l(5, 1)} << "1 Box + 5 Tablet x M"
                                       << "1 Box x M, 5 Tablet x M";
    QTest::newRow("3x10 boxes") << "3x10" << QVariantList{l(60, 30)} << "2 Box x M" << "2 Box x M";
    // Strip and box both hold 30 here, and the larger name is used: 45 is 1 box and 15 tablets.
    QTest::newRow("1x30 tablets") << "1x30" << QVariantList{l(45, 1)} << "1 Box + 15 Tablet x M"
                                  << "1 Box + 15 Tablet x M";
    QTest::newRow("unit only") << "unit" << QVariantList{l(3, 1)} << "3 Bottle x M" << "3 Bottle x M";
    QTest::newRow("unit only, part") << "unit" << QVariantList{l(1.5, 1)} << "1.5 Bottle x M" << "1.5 Bottle x M";
  }
  void itemSummariesNameTheLevel() {
    QFETCH(QString, packing);
    QFETCH(QVariantList, lines);
    QFETCH(QString, sold);
    QFETCH(QString, bought);
    const QHash<QString, Row> packings{
        {"10x10", Row{{"pack_size", 100}, {"pack_unit", "Box"}, {"strip_size", 10}, {"strip_unit", "Strip"}}},
        {"1x30", Row{{"pack_size", 30}, {"pack_unit", "Box"}, {"strip_size", 30}, {"strip_unit", "Strip"}}},
        {"3x10", Row{{"pack_size", 30}, {"pack_unit", "Box"}, {"strip_size", 10}, {"strip_unit", "Strip"}}},
        {"unit", Row{{"unit", "Bottle"}}}};
    const QString m = medicine("M", 2, packings.value(packing));
    // Enough stock in a single batch for any row, so the summary is not affected by a line being
    // split over batches.
    batch(m, 10000, day(100));
    QVariantList body;
    QList<PurchaseLine> received;
    for (const QVariant& v : lines) {
      const QVariantList l = v.toList();
      body << line(m, l.at(0), QVariant(), QVariant(), l.at(1));
      // The same quantities and sizes go into a purchase, so both summary functions are tested on
      // equal input.
      received << PurchaseLine{m, l.at(0).toDouble(), 1, 2, l.at(1).toInt()};
    }
    const QString sale = sell(bill(body)).value("uid").toString();
    QCOMPARE(AppDb::call([&] { return Repo::detail::_itemsText({sale}); }).value(sale), sold);
    const QString purchase = Seed::purchase({}, day(0) + " 09:00:00", 0, received);
    QCOMPARE(AppDb::call([&] { return Repo::detail::_purItemsText({purchase}, AppDb::db()); }).value(purchase), bought);
  }

  // A sale's detail folds its stored items into one line per medicine and price, whichever batch
  // or pack level they were sold at.
  void saleDetail() {
    const QString m = medicine("Augmentin", 1.5, {{"pack_size", 10}, {"pack_unit", "Box"}});
    const QString other = medicine("Zinc", 2);
    // Created out of expiry order on purpose: B12 expires before B15, so it must be sold first.
    batch(m, 2, day(40), 0, 1, "B15");
    batch(m, 2, day(20), 0, 1, "B12");
    batch(m, 50, day(60), 0, 1, "B20");
    batch(other, 5, "", 0, 1, "Z");
    const QString c = customer("Hina", "0345", 100);
    AppDb::call([] { Repo::saveSettings({{"shop_name", "Care Pharmacy"}}); });
    // 3 from B12 + B15 at 1.5, a box of 10 and 3 loose units at 1.5, and Zinc at two prices.
    const Row r = sell(bill({line(m, 4), line(m, 10, QVariant(), QVariant(), 10), line(m, 3), line(other, 1),
                             line(other, 1, 2.5)},
                            {{"customer_uid", c}, {"paid", 10}, {"method", "bank"}}));
    const Row d = AppDb::call([&] { return Repo::sale(r.value("uid").toString()); });
    QCOMPARE(d.value("ref").toString(), "S-00001");
    QCOMPARE(d.value("customer").toString(), "Hina");
    QCOMPARE(d.value("method").toString(), "bank");
    QCOMPARE(d.value("shop").toMap().value("name").toString(), "Care Pharmacy");
    const double total = d.value("total").toDouble();
    // Augmentin is 4 + 10 + 3 = 17 units at 1.5, which is 25.50. Zinc adds 2 and 2.50, so the
    // total is 30.
    QCOMPARE(total, 25.5 + 2 + 2.5);
    QCOMPARE(d.value("due").toDouble(), total - 10);
    // The balance is the customer's opening 100 plus the unpaid part of this sale: 100 + 30 - 10 =
    // 120.
    QCOMPARE(d.value("customer_balance").toDouble(), 100 + total - 10);
    const QVariantList lines = d.value("items").toList();
    QCOMPARE(lines.size(), 3);
    const Row aug = lines.at(0).toMap();
    QCOMPARE(aug.value("qty").toDouble(), 17.0);
    QCOMPARE(aug.value("amount").toDouble(), 25.5);
    QCOMPARE(aug.value("pack_size").toInt(), 10);
    QCOMPARE(aug.value("med_pack_size").toInt(), 10);
    // The folded line lists every batch it drew from, and the expiry shown is the earliest of
    // them, B12's.
    QCOMPARE(aug.value("batch_no").toString(), "B12, B15, B20");
    QCOMPARE(aug.value("expiry").toString(), day(20));
    QCOMPARE(aug.value("pack_unit").toString(), "Box");
    QCOMPARE(lines.at(1).toMap().value("price").toDouble(), 2.0);
    QCOMPARE(lines.at(2).toMap().value("price").toDouble(), 2.5);
    QVERIFY(lines.at(1).toMap().value("expiry").isNull());

    const Row walk = sell(bill({line(other, 1)}));
    const Row wd = AppDb::call([&] { return Repo::sale(walk.value("uid").toString()); });
    QCOMPARE(wd.value("customer").toString(), "Walk-in");
    QVERIFY(wd.value("customer_balance").isNull());
    QVERIFY(wd.value("customer_address").isNull());
    QCOMPARE(refusal([] { Repo::sale("nope"); }).message(), "Sale not found");
  }

  // Both figures look back 30 days but differ at the edge: topSellers counts a sale from 16 May,
  // exactly 30 days back, while sold_30d leaves it out.
  void recentSalesFigures() {
    const QString a = medicine("A", 1);
    const QString b = medicine("B", 1);
    batch(a, 100, "");
    batch(b, 100, "");
    sell(bill({line(a, 1)}, {{"date", "2025-05-15 09:00"}}));  // 31 days ago: too old
    sell(bill({line(a, 2), line(b, 1)}, {{"date", "2025-05-16"}}));
    sell(bill({line(b, 1.5)}, {{"date", "2025-06-14 18:30"}}));
    sell(bill({line(b, 1)}));
    const QVariantList top = AppDb::call([] { return Repo::topSellers(); });
    QCOMPARE(top.size(), 2);
    QCOMPARE(top.at(0).toMap().value("uid").toString(), b);
    // bills counts sales, not units: B was on three bills in the window, and A's 2 units count as
    // one bill.
    QCOMPARE(top.at(0).toMap().value("bills").toInt(), 3);
    QCOMPARE(top.at(1).toMap().value("bills").toInt(), 1);
    const Row med = AppDb::call([&] { return Repo::medicine(b); });
    QCOMPARE(med.value("sold_30d").toDouble(), 2.5);  // the day 30 days back is outside
    QCOMPARE(med.value("last_sale").toString(), "2025-06-15 10:00:00");
    // A's sales were 31 and 30 days ago, both outside this stricter window, so the figure is 0.
    QCOMPARE(AppDb::call([&] { return Repo::medicine(a); }).value("sold_30d").toDouble(), 0.0);
  }

  // Deleting a sale has to undo everything it caused: stock, items, its own payment and the link
  // from a quotation. Other sales and later payments must stay as they are.
  void deletion() {
    const QString m = medicine("Panadol", 2);
    const QString a = batch(m, 4, day(10), 0, 1, "A");
    const QString b = batch(m, 20, day(40), 0, 1, "B");
    const QString c = customer("Ali", "0300");
    sell(bill({line(m, 1)}));
    // The first sale left 3 in A, so these 10 units are 3 from A and 7 from B. Both must go back
    // to the batch they came from.
    const Row s = sell(bill({line(m, 10)}, {{"customer_uid", c}, {"paid", 5}}));
    const QString uid = s.value("uid").toString();
    AppDb::call([&] {
      Repo::_write([&](Txn& t) {
        // Sets up a quotation that looks as if it had been turned into this sale. Deleting the
        // sale must open it again and clear the link.
        t.insert("quotations", Row{{"uid", "q1"}, {"status", "converted"}, {"sale_uid", uid}});
        t.insert("payments", Row{{"customer_uid", c}, {"amount", 3}, {"date", Repo::toDb()}});  // received later
      });
    });
    QCOMPARE(stockOf(a), 0.0);
    QCOMPARE(AppDb::call([&] { return Repo::deleteSale(uid); }).value("ok").toBool(), true);
    QCOMPARE(stockOf(a), 0.0 + 3);  // the first sale still holds one
    QCOMPARE(stockOf(b), 20.0);
    // Stock is returned by adding 'sale_del' moves that point back to the sale, one for each batch
    // it drew from.
    const QVariantList back = AppDb::call([&] {
      return AppDb::db().query("SELECT qty_delta, ref FROM stock_moves WHERE reason = 'sale_del' AND src_uid = ? "
                               "ORDER BY rowid",
                               {uid});
    });
    QCOMPARE(back.size(), 2);
    QCOMPARE(back.at(0).toMap().value("qty_delta").toDouble(), 3.0);
    QCOMPARE(back.at(1).toMap().value("qty_delta").toDouble(), 7.0);
    QCOMPARE(back.at(0).toMap().value("ref").toString(), "S-00002");
    QCOMPARE(count("SELECT COUNT(*) FROM sale_items WHERE sale_uid = ?", {uid}), 0);
    QCOMPARE(count("SELECT COUNT(*) FROM payments WHERE sale_uid = ?", {uid}), 0);
    // The 3 received later has no sale_uid, so it belongs to the customer and outlives the sale.
    QCOMPARE(count("SELECT COUNT(*) FROM payments WHERE customer_uid = ?", {c}), 1);
    const Row q = AppDb::call([] { return AppDb::db().one("SELECT status, sale_uid FROM quotations WHERE uid = 'q1'"); });
    QCOMPARE(q.value("status").toString(), "open");
    QVERIFY(q.value("sale_uid").isNull());
    // The tombstone keeps the uid of the deleted sale on record after its row is gone.
    QCOMPARE(count("SELECT COUNT(*) FROM sync_tombstones WHERE tbl = 'sales' AND uid = ?", {uid}), 1);
    QCOMPARE(refusal([&] { Repo::deleteSale(uid); }).code(), "not_found");
    // The highest number is free again.
    QCOMPARE(sell(bill({line(m, 1)})).value("no").toString(), "S-00002");
  }

  // Stock moves from a deleted sale stay in the table, so a second sale under the same uid shares
  // its src_uid with the old moves. Deleting it must return only what the second sale took.
  void deletingAReusedUidReturnsStockOnce() {
    const QString m = medicine("Panadol", 2);
    const QString a = batch(m, 10, day(10));
    const QString uid = Repo::newUid();
    sell(bill({line(m, 4)}, {{"uid", uid}}));
    AppDb::call([&] { Repo::deleteSale(uid); });
    sell(bill({line(m, 6)}, {{"uid", uid}}));
    QCOMPARE(stockOf(a), 4.0);
    AppDb::call([&] { Repo::deleteSale(uid); });
    // The second sale took 6, so stock goes from 4 back to 10. Adding back both sales' quantities
    // would give 14.
    QCOMPARE(stockOf(a), 10.0);
  }
};

// The guiless form runs the tests on a QCoreApplication, so no display is needed. The moc include
// that follows is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestRepoSales)
#include "tst_repo_sales.moc"
