#include <QTest>

#include "core/clock.h"
#include "data/app_db.h"
#include "data/repo/frame.h"
#include "data/repo/parties.h"
#include "data/repo/quotations.h"
#include "data/repo/sales.h"
#include "support/api_failure.h"
#include "support/seed.h"
#include "support/temp_db.h"

namespace {
const QDate kToday(2025, 6, 10);
QString day(int offset) { return kToday.addDays(offset).toString("yyyy-MM-dd"); }

Row quote(const Row& body, SaleRights rights = SaleRights::all()) {
  return AppDb::call([=] { return Repo::createQuotation(body, rights); });
}
Row line(const QString& med, const QVariant& qty, const QVariant& price = {}, const Row& extra = {}) {
  Row l = extra;
  l.insert("medicine_uid", med);
  l.insert("qty", qty);
  if (price.isValid()) l.insert("price", price);
  return l;
}
Row detail(const QString& uid) {
  return AppDb::call([=] { return Repo::quotation(uid); });
}
Row convert(const QString& uid, const Row& body = {}, bool udhaar = true) {
  return AppDb::call([=] { return Repo::convertQuotation(uid, body, udhaar); });
}
QString newCustomer(const QString& name, const QString& phone) {
  return AppDb::call([=] { return Repo::saveCustomer(Row{{"name", name}, {"phone", phone}}).value("uid").toString(); });
}
qint64 quoteRows() {
  return Seed::count("SELECT (SELECT COUNT(*) FROM quotations) + (SELECT COUNT(*) FROM quotation_items)");
}
}  // namespace

class TestQuotations : public QObject {
  Q_OBJECT

private slots:
  void init() { Clock::setNow(QDateTime(kToday, QTime(16, 20, 5))); }
  void cleanup() { Clock::setNow({}); }

  void savedAndReadWithStock() {
    TempDb db;
    Seed::setting("tax_percent", "5");
    Seed::setting("shop_name", "Care Pharmacy");
    const QString panadol = Seed::medicine("Panadol", 10);
    Seed::batch(panadol, 5, day(30), 12, 4, "A");   // earliest sellable: its price leads
    Seed::batch(panadol, 3, day(0), 0, 4, "T");     // expires today: still stock
    Seed::batch(panadol, 50, day(-1), 11, 4, "X");  // expired: no stock for the quotation
    Seed::batch(panadol, 0, "", 13, 4, "U");
    const QString syrup = Seed::medicine("Syrup", 80);

    const Row ref = quote(Row{{"customer_name", " Walk in Ali "},
                              {"date", "2025-06-09"},
                              {"discount", 15.5},
                              {"note", " deliver by Friday "},
                              {"lines", QVariantList{line(panadol, 10), line(syrup, 1, 75.5), line(panadol, 0)}}});
    QCOMPARE(ref.value("no").toString(), QString("Q-00001"));
    QCOMPARE(ref.value("duplicate").toBool(), false);
    const Row q = detail(ref.value("uid").toString());
    // The batch expiring today sells first; its price of 0 gives way to the medicine's 10.
    QCOMPARE(q.value("subtotal").toDouble(), 175.5);
    QCOMPARE(q.value("discount").toDouble(), 15.5);
    QCOMPARE(q.value("tax").toDouble(), 8.0);
    QCOMPARE(q.value("total").toDouble(), 168.0);
    QCOMPARE(q.value("status").toString(), QString("open"));
    QCOMPARE(q.value("customer").toString(), QString("Walk in Ali"));
    QCOMPARE(q.value("note").toString(), QString(" deliver by Friday "));
    QCOMPARE(q.value("date").toString(), QString("2025-06-09 16:20:05"));
    QCOMPARE(q.value("ref").toString(), QString("Q-00001"));
    QVERIFY(q.value("sale").isNull());
    QCOMPARE(q.value("shop").toMap().value("name").toString(), QString("Care Pharmacy"));
    QVERIFY(q.value("customer_uid").isNull());

    const QVariantList items = q.value("items").toList();
    QCOMPARE(items.size(), 2);
    const Row first = items.at(0).toMap();
    QCOMPARE(first.value("name").toString(), QString("Panadol"));
    QCOMPARE(first.value("price").toDouble(), 10.0);
    QCOMPARE(first.value("amount").toDouble(), 100.0);
    QCOMPARE(first.value("stock").toDouble(), 8.0);
    QCOMPARE(first.value("short").toBool(), true);
    QCOMPARE(first.value("pack_unit").toString(), QString());
    QCOMPARE(first.value("med_pack_size").toInt(), 1);
    QVERIFY(!first.contains("batch_uid"));
    const Row second = items.at(1).toMap();
    QCOMPARE(second.value("price").toDouble(), 75.5);
    QCOMPARE(second.value("stock").toDouble(), 0.0);
    QCOMPARE(second.value("short").toBool(), true);
  }

  void linePrices() {
    TempDb db;
    const QString m = Seed::medicine("Priced", 10);
    const QString early = Seed::batch(m, 5, day(30), 12, 4, "A");
    const QString later = Seed::batch(m, 5, day(60), 14, 4, "B");
    const QString empty = Seed::batch(m, 0, day(10), 99, 4, "E");
    const Row r = quote(Row{{"lines", QVariantList{line(m, 1),                                      // earliest batch
                                                   line(m, 2, {}, {{"batch_uid", later}}),          // the chosen one
                                                   line(m, 3, {}, {{"batch_uid", empty}}),          // chosen, empty: earliest
                                                   line(m, 4, 9.5), line(m, 1, -1, {{"batch_uid", early}})}}});
    const QVariantList items = detail(r.value("uid").toString()).value("items").toList();
    QList<double> prices;
    for (const QVariant& i : items) prices << i.toMap().value("price").toDouble();
    // Lines merge only with the same batch choice, so each of these stays a line of its own.
    QCOMPARE(prices, QList<double>({12, 14, 12, 9.5, 12}));

    // Without the price right a sent price quietly gives way to the stored one.
    const Row plain = quote(Row{{"lines", QVariantList{line(m, 1, 99), "not a line"}}}, SaleRights{false, true, true});
    QCOMPARE(detail(plain.value("uid").toString()).value("items").toList().first().toMap().value("price").toDouble(), 12.0);
  }

  void refusals() {
    TempDb db;
    const QString m = Seed::medicine("Refused", 10);
    const qint64 before = quoteRows();
    EXPECT_REFUSAL(Repo::createQuotation(Row{{"discount", 5}, {"lines", QVariantList{line(m, 1)}}}, SaleRights{true, false, true}),
                   "The shop owner has not let you give a discount. Ask them to turn it on under Roles & permissions.",
                   "NO_PERMISSION");
    EXPECT_REFUSAL(Repo::createQuotation(Row{{"discount", -5}, {"lines", QVariantList{line(m, 1)}}}, SaleRights::all()),
                   "The discount cannot be below 0", "bad_request");
    EXPECT_REFUSAL(Repo::createQuotation(Row{{"customer_uid", "nobody"}, {"lines", QVariantList{line(m, 1)}}}, SaleRights::all()),
                   "Customer not found", "not_found");
    EXPECT_REFUSAL(Repo::createQuotation(Row{{"lines", QVariantList{line(m, 0)}}}, SaleRights::all()),
                   "Add at least one medicine", "bad_request");
    EXPECT_REFUSAL(Repo::createQuotation(Row{{"lines", QVariantList{line("ghost", 1)}}}, SaleRights::all()),
                   "One of the medicines was not found", "bad_request");
    EXPECT_REFUSAL(Repo::createQuotation(Row{{"lines", QVariantList{line(m, 1, {}, {{"pack_size", "1.5"}})}}}, SaleRights::all()),
                   "Units in one pack must be a whole number", "bad_request");
    QCOMPARE(quoteRows(), before);
    EXPECT_REFUSAL(Repo::quotation("nope"), "Quotation not found", "not_found");
    EXPECT_REFUSAL(Repo::convertQuotation("nope", {}, true), "Quotation not found", "not_found");
    EXPECT_REFUSAL(Repo::deleteQuotation("nope"), "Quotation not found", "not_found");
  }

  void repeatedUidIsTheSameQuotation() {
    TempDb db;
    const QString m = Seed::medicine("Again", 10);
    const Row body{{"uid", "0123456789abcdef0123456789abcdef"}, {"lines", QVariantList{line(m, 2)}}};
    const Row first = quote(body);
    const qint64 rows = quoteRows();
    const qint64 changes = Repo::changeCount();
    Row changed = body;
    changed.insert("lines", QVariantList{line(m, 7)});
    const Row second = quote(changed);
    QCOMPARE(second.value("uid"), first.value("uid"));
    QCOMPARE(second.value("no").toString(), QString("Q-00001"));
    QCOMPARE(second.value("duplicate").toBool(), true);
    QCOMPARE(quoteRows(), rows);
    QCOMPARE(Repo::changeCount(), changes + 1);
    QCOMPARE(detail(first.value("uid").toString()).value("total").toDouble(), 20.0);
  }

  void convertedOnceUntilTheSaleGoes() {
    TempDb db;
    Seed::setting("tax_percent", "5");
    const QString c = newCustomer("Rafiq", "0300-5");
    const QString m = Seed::medicine("Converted", 10);
    Seed::batch(m, 4, day(20), 10, 3, "A");
    Seed::batch(m, 20, day(90), 11, 3, "B");
    const QString uid = quote(Row{{"customer_uid", c}, {"discount", 5}, {"note", "deliver by Friday"},
                                  {"lines", QVariantList{line(m, 10, 12)}}})
                            .value("uid")
                            .toString();
    Seed::setting("tax_percent", "0");

    const Row sale = convert(uid, Row{{"paid", 50}, {"method", "easypaisa"}});
    QCOMPARE(sale.value("no").toString(), QString("S-00001"));
    QCOMPARE(sale.value("duplicate").toBool(), false);
    const Row s = AppDb::call([&] { return Repo::sale(sale.value("uid").toString()); });
    QCOMPARE(s.value("subtotal").toDouble(), 120.0);
    QCOMPARE(s.value("discount").toDouble(), 5.0);
    QCOMPARE(s.value("tax").toDouble(), 0.0);
    QCOMPARE(s.value("total").toDouble(), 115.0);
    QCOMPARE(s.value("paid").toDouble(), 50.0);
    QCOMPARE(s.value("note").toString(), QString("Q-00001: deliver by Friday"));
    QCOMPARE(s.value("customer_uid").toString(), c);
    QCOMPARE(s.value("method").toString(), QString("easypaisa"));
    QCOMPARE(Seed::count("SELECT COUNT(*) FROM sale_items WHERE sale_uid = ?", {sale.value("uid")}), 2);  // 4 from A, 6 from B

    Row q = detail(uid);
    QCOMPARE(q.value("status").toString(), QString("converted"));
    QCOMPARE(q.value("sale_uid"), sale.value("uid"));
    QCOMPARE(q.value("sale").toMap().value("ref").toString(), QString("S-00001"));

    EXPECT_REFUSAL(Repo::convertQuotation(uid, {}, true), "This quotation was already turned into a sale", "conflict");
    QCOMPARE(Seed::count("SELECT COUNT(*) FROM sales"), 1);

    AppDb::call([&] { return Repo::deleteSale(sale.value("uid").toString()); });
    q = detail(uid);
    QCOMPARE(q.value("status").toString(), QString("open"));
    QVERIFY(q.value("sale").isNull());
    const Row again = convert(uid);
    QCOMPARE(again.value("no").toString(), QString("S-00001"));
    QCOMPARE(AppDb::call([&] { return Repo::sale(again.value("uid").toString()); }).value("paid").toDouble(), 115.0);

    // Deleting the converted quotation keeps its sale.
    AppDb::call([&] { return Repo::deleteQuotation(uid); });
    QCOMPARE(quoteRows(), 0);
    QCOMPARE(Seed::count("SELECT COUNT(*) FROM sales"), 1);
  }

  void failedConversionLeavesItOpen() {
    TempDb db;
    const QString m = Seed::medicine("Scarce", 10);
    Seed::batch(m, 2, day(20), 10, 3, "A");
    const QString walkIn = quote(Row{{"lines", QVariantList{line(m, 2)}}}).value("uid").toString();
    EXPECT_REFUSAL(Repo::convertQuotation(walkIn, Row{{"paid", 0}}, true),
                   "To give udhaar (unpaid amount), pick a saved customer", "bad_request");
    const QString big = quote(Row{{"lines", QVariantList{line(m, 5)}}}).value("uid").toString();
    EXPECT_REFUSAL(Repo::convertQuotation(big, {}, true),
                   "Not enough stock for Scarce: 2 available, selling 5. Add stock with a purchase first.", "bad_request");
    const QString withCustomer = quote(Row{{"customer_uid", newCustomer("Udhaar", "0311")}, {"lines", QVariantList{line(m, 1)}}})
                                     .value("uid")
                                     .toString();
    EXPECT_REFUSAL(Repo::convertQuotation(withCustomer, Row{{"paid", 0}}, false),
                   "The shop owner has not let you sell on udhaar. Ask them to turn it on under Roles & permissions.",
                   "NO_PERMISSION");
    QCOMPARE(Seed::count("SELECT COUNT(*) FROM sales"), 0);
    QCOMPARE(Seed::count("SELECT COUNT(*) FROM quotations WHERE status = 'open' AND sale_uid IS NULL"), 3);
    // The null "paid" means the whole total.
    QCOMPARE(AppDb::call([&] { return Repo::sale(convert(walkIn, Row{{"paid", QVariant()}}).value("uid").toString()); })
                 .value("paid")
                 .toDouble(),
             20.0);
  }

  void catalogueLineAdopts() {
    TempDb db;
    AppDb::call([] {
      AppDb::db().run("INSERT INTO catalog_medicines (uid, name, unit, price) VALUES ('cm9', 'Flagyl', 'Tablet', 3.5)");
    });
    const Row r = quote(Row{{"lines", QVariantList{line("cm9", 10)}}});
    QCOMPARE(detail(r.value("uid").toString()).value("total").toDouble(), 35.0);
    QCOMPARE(Seed::count("SELECT COUNT(*) FROM medicines WHERE uid = 'cm9'"), 1);
  }

  void listAndSearch() {
    TempDb db;
    const QString m = Seed::medicine("Listed", 10);
    Seed::batch(m, 100, day(20), 10, 3, "A");
    quote(Row{{"customer_name", "Zeeshan"}, {"customer_phone", "0345-777"}, {"date", "2025-06-01"}, {"lines", QVariantList{line(m, 1)}}});
    const QString second = quote(Row{{"date", "2025-06-02"}, {"lines", QVariantList{line(m, 2), line(m, 3, 7)}}}).value("uid").toString();
    const QString third = quote(Row{{"customer_name", "100% Cure"}, {"date", "2025-06-03"}, {"lines", QVariantList{line(m, 4)}}}).value("uid").toString();
    convert(third);

    const Row all = AppDb::call([] { return Repo::quotationsPage(); });
    QCOMPARE(all.value("total").toLongLong(), 3);
    QCOMPARE(all.value("sum").toMap().value("total").toDouble(), 10.0 + 41 + 40);
    const QVariantList rows = all.value("rows").toList();
    QCOMPARE(rows.first().toMap().value("uid").toString(), third);
    const Row middle = rows.at(1).toMap();
    QCOMPARE(middle.value("customer").toString(), QString("Walk-in"));
    QCOMPARE(middle.value("items").toLongLong(), 2);
    QCOMPARE(middle.value("ref").toString(), QString("Q-00002"));

    QCOMPARE(AppDb::call([] { return Repo::quotations({}, {}, {}, "open"); }).size(), 2);
    QCOMPARE(AppDb::call([] { return Repo::quotations({}, {}, {}, "converted"); }).size(), 1);
    QCOMPARE(AppDb::call([] { return Repo::quotations({}, {}, {}, "OPEN"); }).size(), 3);
    QCOMPARE(AppDb::call([] { return Repo::quotations({}, {}, "zee"); }).size(), 1);
    QCOMPARE(AppDb::call([] { return Repo::quotations({}, {}, "0345"); }).size(), 1);
    QCOMPARE(AppDb::call([] { return Repo::quotations({}, {}, "%"); }).size(), 1);
    const QVariantList byNumber = AppDb::call([] { return Repo::quotations({}, {}, "Q-00002"); });
    QCOMPARE(byNumber.size(), 1);
    QCOMPARE(byNumber.first().toMap().value("uid").toString(), second);
    QCOMPARE(AppDb::call([] { return Repo::quotations({}, {}, "none"); }).size(), 0);
    QVERIFY(!AppDb::call([] { return Repo::quotationsPage({}, {}, {}, {}, false); }).contains("sum"));
  }
};

QTEST_GUILESS_MAIN(TestQuotations)
#include "tst_quotations.moc"
