/*
 * Tests the dashboard, the period report and the table counts against seeded sales, payments and
 * purchases. The clock is fixed at 15:00 on 20 May 2025 before a case runs, and each case then
 * opens a temporary database of its own, so the dates from day() and at() fall on a known side of
 * today. The cases mostly place rows just inside and just outside a limit and give them amounts
 * that show in the sum which of them were counted.
 */
#include <QTest>

#include "core/clock.h"
#include "data/app_db.h"
#include "data/repo/parties.h"
#include "data/repo/purchases.h"
#include "data/repo/reports.h"
#include "support/seed.h"
#include "support/temp_db.h"
#include "data/sync_tables.h"

namespace {
const QDate kToday(2025, 5, 20);

QString day(int offset) { return kToday.addDays(offset).toString("yyyy-MM-dd"); }
// Defaults to 10:00, which is before the fixed 15:00, so at(0) is a sale already made today.
QString at(int offset, const QString& time = "10:00:00") { return day(offset) + " " + time; }

Row dashboard(int days) {
  return AppDb::call([=] { return Repo::dashboard(days); });
}
// A payment body with the money account its method goes by.
Row paidFrom(Row body) {
  // An absent method reads as an empty text and goes with cash, so a body without one gets 1001;
  // "jazzcash" gets 1002.
  body.insert("account_code", QStringList{"", "cash"}.contains(body.value("method").toString()) ? "1001" : "1002");
  return body;
}
Row report(const QVariant& from, const QVariant& to) {
  return AppDb::call([=] { return Repo::report(from, to); });
}
}  // namespace

class TestReports : public QObject {
  Q_OBJECT

private slots:
  // Set before the case creates its database, so whatever the setup dates by the clock falls on
  // the fixed day too.
  void init() { Clock::setNow(QDateTime(kToday, QTime(15, 0))); }
  void cleanup() { Clock::setNow({}); }

  void dashboardWindows_data() {
    QTest::addColumn<int>("asked");
    QTest::addColumn<int>("days");
    QTest::newRow("7") << 7 << 7;
    QTest::newRow("30") << 30 << 30;
    QTest::newRow("90") << 90 << 90;
    // Only 7, 30 and 90 are periods of their own; other numbers, zero and negative ones included,
    // fall back to 30.
    QTest::newRow("14 means 30") << 14 << 30;
    QTest::newRow("0 means 30") << 0 << 30;
    QTest::newRow("-7 means 30") << -7 << 30;
  }
  void dashboardWindows() {
    QFETCH(int, asked);
    QFETCH(int, days);
    TempDb db;
    const QString m = Seed::medicine("Windowed");
    Seed::sale({}, at(0), 100, 100, {{m, 1, 100, 40, {}}});       // today
    // The period includes today, so 7 days start at offset -6. This sale sits on the first second
    // of that day and the next one a second before it, which belongs to the previous period.
    Seed::sale({}, at(-(days - 1), "00:00:00"), 10, 10);           // first day of the period
    Seed::sale({}, at(-days, "23:59:59"), 1, 1);                   // last day of the previous period
    // For 7 days the previous period runs from offset -13 to -7. The sale at -14 is in neither,
    // and its 1000 would stand out in the sums.
    Seed::sale({}, at(-(2 * days - 1)), 2, 2);                     // first day of the previous period
    Seed::sale({}, at(-2 * days), 1000, 1000);                     // before both
    Seed::sale({}, at(1, "08:00:00"), 5000, 5000);                 // tomorrow: a wrong clock

    const Row d = dashboard(asked);
    QCOMPARE(d.value("period_days").toInt(), days);
    QCOMPARE(d.value("today_sales").toDouble(), 100.0);
    QCOMPARE(d.value("today_invoices").toLongLong(), 1);
    const Row period = d.value("period").toMap();
    QCOMPARE(period.value("invoices").toLongLong(), 2);
    // 100 from today and 10 from the first day. Tomorrow's 5000 is left out, so the period has an
    // upper limit as well.
    QCOMPARE(period.value("revenue").toDouble(), 110.0);
    QCOMPARE(period.value("cogs").toDouble(), 40.0);
    const Row previous = d.value("previous").toMap();
    QCOMPARE(previous.value("invoices").toLongLong(), 2);
    QCOMPARE(previous.value("revenue").toDouble(), 3.0);

    const QVariantList series = d.value("series").toList();
    QCOMPARE(series.size(), days);
    QCOMPARE(series.first().toMap().value("day").toString(), day(1 - days));
    QCOMPARE(series.first().toMap().value("total").toDouble(), 10.0);
    QCOMPARE(series.last().toMap().value("day").toString(), day(0));
    QCOMPARE(series.last().toMap().value("count").toLongLong(), 1);
    // A day without sales still has its entry, with zeros. The series therefore has exactly as
    // many entries as the period has days.
    QCOMPARE(series.at(1).toMap().value("count").toLongLong(), 0);
    QCOMPARE(series.at(1).toMap().value("total").toDouble(), 0.0);

    const QVariantList top = d.value("top_medicines").toList();
    QCOMPARE(top.size(), 1);
    // 100 taken less the cost of 40. The other sales were seeded without items, so one medicine is
    // all there is to rank.
    QCOMPARE(top.first().toMap().value("profit").toDouble(), 60.0);

    // The newest sale of all, tomorrow's included, leads the recent list.
    const QVariantList recent = d.value("recent").toList();
    QCOMPARE(recent.size(), 6);
    QCOMPARE(recent.first().toMap().value("total").toDouble(), 5000.0);
    QVERIFY(d.value("inventory").toMap().contains("stock_value"));
  }

  // What customers owe is added up per customer, and only real debts count: 300 - 100 = 200 and
  // 50.26 make 250.26 from two customers. The 80 in credit is not taken off the others' debt, and
  // the archived customer's 70 is left out.
  void dashboardCredit() {
    TempDb db;
    auto customer = [](const QString& name, double opening) {
      return AppDb::call([=] {
        return Repo::saveCustomer(Row{{"name", name}, {"opening_balance", opening}}).value("uid").toString();
      });
    };
    const QString a = customer("Owes", 0);
    Seed::sale(a, at(1), 300, 100);  // a future-dated sale still counts in what is owed
    customer("Owes too", 50.26);
    const QString half = customer("Half a cent", 0);
    // Written straight into the row so that exactly half a cent is stored. It must add neither to
    // the amount nor to the number of customers.
    AppDb::call([&] { AppDb::db().run("UPDATE customers SET opening_balance = 0.005 WHERE uid = ?", {half}); });
    customer("In credit", -80);
    const QString gone = customer("Archived", 0);
    Seed::sale(gone, at(-1), 70, 0);
    // Archived with its debt, as a copy from before such deletions were refused left it.
    AppDb::call([&] { AppDb::db().run("UPDATE customers SET active = 0 WHERE uid = ?", {gone}); });

    const Row d = dashboard(30);
    QCOMPARE(d.value("udhaar").toDouble(), 250.26);
    QCOMPARE(d.value("udhaar_customers").toLongLong(), 2);
  }

  void periodFigures() {
    TempDb db;
    const QString m = Seed::medicine("Costly");
    // Revenue is 1000 with 50 of tax in it, and the cost of 600.004 is reported as 600. Profit is
    // 1000 - 50 - 600 = 350, and the margin is taken from the full revenue: 350 / 1000 = 35
    // percent.
    Seed::sale({}, at(0), 1000, 1000, {{m, 1, 950, 600.004, {}}}, 0, 50);
    const Row t = report(day(0), day(0)).value("totals").toMap();
    QCOMPARE(t.value("revenue").toDouble(), 1000.0);
    QCOMPARE(t.value("tax").toDouble(), 50.0);
    QCOMPARE(t.value("cogs").toDouble(), 600.0);
    QCOMPARE(t.value("profit").toDouble(), 350.0);
    QCOMPARE(t.value("margin").toDouble(), 35.0);
    QCOMPARE(t.value("avg_bill").toDouble(), 1000.0);

    const Row none = report(day(-5), day(-5)).value("totals").toMap();
    QCOMPARE(none.value("invoices").toLongLong(), 0);
    // With no revenue there is nothing to divide by. The margin is then present but null, so a
    // reader can tell "no margin" from a margin of 0, while the average bill is simply 0.
    QVERIFY(none.contains("margin"));
    QVERIFY(none.value("margin").isNull());
    QCOMPARE(none.value("avg_bill").toDouble(), 0.0);
    QCOMPARE(none.value("revenue").toDouble(), 0.0);
  }

  void reportRanges() {
    TempDb db;
    Seed::sale({}, "2024-05-31 23:59:59", 10, 10);
    Seed::sale({}, "2024-06-01 00:00:00", 20, 20);
    const Row all = report({}, {});
    // Open ends become the lowest and highest date texts, which works because dates in this form
    // compare as text in the order of time.
    QCOMPARE(all.value("from").toString(), QString("0000-00-00"));
    QCOMPARE(all.value("to").toString(), QString("9999-12-31"));
    QCOMPARE(all.value("totals").toMap().value("invoices").toLongLong(), 2);

    const Row may = report("2024-05-01", "2024-05-31");
    // The "to" handed back is the day after the one asked for and is itself not included. That way
    // 23:59:59 on 31 May is in and 00:00:00 on 1 June is not.
    QCOMPARE(may.value("to").toString(), QString("2024-06-01"));
    QCOMPARE(may.value("totals").toMap().value("revenue").toDouble(), 10.0);

    // Backwards: nothing, and no error.
    const Row backwards = report("2024-06-30", "2024-05-01");
    QVERIFY(backwards.value("staff").toList().isEmpty());
    QVERIFY(backwards.value("by_day").toList().isEmpty());
    QVERIFY(backwards.value("top_medicines").toList().isEmpty());
    QVERIFY(backwards.value("totals").toMap().value("margin").isNull());
    QCOMPARE(backwards.value("purchases").toMap().value("count").toLongLong(), 0);
    QCOMPARE(backwards.value("supplier_paid").toDouble(), 0.0);
  }

  void reportSections() {
    TempDb db;
    // The key of a category that a new database already has; the report shows its name as
    // "Syrups".
    const QString syrups = "seedcat" + QString(22, '0') + "03";
    const QString a = Seed::medicine("Amoxil", 10, {{"cost", 4}, {"category_uid", syrups}});
    const QString b = Seed::medicine("Brufen", 5, {{"cost", 1}});
    // Points to a category that does not exist. Its sales must end up under "No category" together
    // with those of the medicine that has none, and not vanish from the report.
    const QString c = Seed::medicine("Calpol", 5, {{"cost", 1}, {"category_uid", "no-such-category"}});
    Seed::sale({}, "2025-05-01 09:00:00", 100, 100, {{a, 10, 10, 4, {}}});
    Seed::sale({}, "2025-05-01 18:00:00", 30, 0, {{b, 4, 5, 1, {}}, {c, 2, 5, 1, {}}});
    const QString gone = Seed::medicine("Deleted later");
    Seed::sale({}, "2025-05-03 10:00:00", 50, 50, {{gone, 5, 10, 2, {}}});
    // The sale items stay behind without their medicine. They still count in the cost of goods,
    // but not in the top medicines or the categories, which is why those add up to less than the
    // totals.
    AppDb::call([&] { AppDb::db().run("DELETE FROM medicines WHERE uid = ?", {gone}); });

    const QString customer = AppDb::call([] { return Repo::saveCustomer(Row{{"name", "Payer"}}).value("uid").toString(); });
    AppDb::call([&] { return Repo::addPayment(paidFrom(Row{{"customer_uid", customer}, {"amount", 25}, {"method", "jazzcash"}, {"date", "2025-05-02"}})); });
    // Inserted directly to get a payment whose method is NULL; the report counts it as cash.
    AppDb::call([] { AppDb::db().run("INSERT INTO payments (uid, amount, date, method) VALUES ('p-null', 7, '2025-05-02 10:00:00', NULL)"); });

    const QString sup = AppDb::call([] { return Repo::saveSupplier(Row{{"name", "Sup"}}).value("uid").toString(); });
    AppDb::call([&] {
      return Repo::createPurchase(Row{{"supplier_uid", sup}, {"date", "2025-05-02"}, {"paid", 40},
                                      {"lines", QVariantList{Row{{"medicine_uid", a}, {"qty", 10}, {"cost", 10}}}}});
    });
    AppDb::call([&] { return Repo::addSupplierPayment(paidFrom(Row{{"supplier_uid", sup}, {"amount", 15}, {"date", "2025-05-04"}})); });

    const Row r = report("2025-05-01", "2025-05-31");
    const Row totals = r.value("totals").toMap();
    QCOMPARE(totals.value("invoices").toLongLong(), 3);
    QCOMPARE(totals.value("cogs").toDouble(), 40.0 + 4 + 2 + 10);  // the gone medicine's items count here

    const QVariantList top = r.value("top_medicines").toList();
    QCOMPARE(top.size(), 3);
    QCOMPARE(top.first().toMap().value("name").toString(), QString("Amoxil"));
    QCOMPARE(top.first().toMap().value("revenue").toDouble(), 100.0);

    const QVariantList cats = r.value("categories").toList();
    QCOMPARE(cats.size(), 2);
    QCOMPARE(cats.at(0).toMap().value("category").toString(), QString("Syrups"));
    QCOMPARE(cats.at(0).toMap().value("profit").toDouble(), 60.0);
    QCOMPARE(cats.at(1).toMap().value("category").toString(), QString("No category"));
    // 4 x 5 and 2 x 5 make 30. The 50 from the deleted medicine would make it 80 if it were put
    // here.
    QCOMPARE(cats.at(1).toMap().value("revenue").toDouble(), 30.0);
    QCOMPARE(cats.at(1).toMap().value("qty").toDouble(), 6.0);

    const QVariantList moneyIn = r.value("money_in").toList();
    QCOMPARE(moneyIn.size(), 2);
    QCOMPARE(moneyIn.at(0).toMap().value("method").toString(), QString("cash"));
    QCOMPARE(moneyIn.at(0).toMap().value("count").toLongLong(), 3);
    // 100 and 50 paid with the sales and 7 without a method. The sale with nothing paid adds no
    // payment, so the count is 3.
    QCOMPARE(moneyIn.at(0).toMap().value("amount").toDouble(), 157.0);
    QCOMPARE(moneyIn.at(1).toMap().value("method").toString(), QString("jazzcash"));

    const Row bought = r.value("purchases").toMap();
    QCOMPARE(bought.value("count").toLongLong(), 1);
    QCOMPARE(bought.value("total").toDouble(), 100.0);
    QCOMPARE(bought.value("paid_at_purchase").toDouble(), 40.0);
    // The 40 paid with the purchase and the 15 paid later; paid_at_purchase above holds only the
    // first.
    QCOMPARE(r.value("supplier_paid").toDouble(), 55.0);

    const QVariantList byDay = r.value("by_day").toList();
    // Only days with sales are listed, unlike the dashboard's series: 2 May had payments and a
    // purchase but has no entry.
    QCOMPARE(byDay.size(), 2);
    QCOMPARE(byDay.at(0).toMap().value("day").toString(), QString("2025-05-01"));
    QCOMPARE(byDay.at(0).toMap().value("count").toLongLong(), 2);
    QCOMPARE(byDay.at(0).toMap().value("total").toDouble(), 130.0);

    const QVariantList staff = r.value("staff").toList();
    QCOMPARE(staff.size(), 1);
    QCOMPARE(staff.first().toMap().value("staff").toString(), QString("This device"));
    QCOMPARE(staff.first().toMap().value("total").toDouble(), 180.0);
    // Only the purchase made a batch; the seeded sales wrote none.
    QCOMPARE(r.value("stock").toMap().value("batches").toLongLong(), 1);
  }

  void counts() {
    TempDb db;
    Row c = AppDb::call([] { return Repo::counts(); });
    QCOMPARE(c.size(), 14);
    // A new database is not quite empty: it starts with 8 categories.
    for (const SyncTable& t : syncTables()) QCOMPARE(c.value(t.name).toLongLong(), t.name == "categories" ? 8 : 0);
    const QString gone = AppDb::call([] { return Repo::saveCustomer(Row{{"name", "Archived"}}).value("uid").toString(); });
    // Paid in full, so there is no debt to stand in the way of the delete. Having a sale, the
    // customer is kept as an archived row, and counts() counts rows whether archived or not. The
    // payment counted below comes from this sale.
    Seed::sale(gone, at(0), 10, 10);
    AppDb::call([&] { return Repo::deleteCustomer(gone); });
    c = AppDb::call([] { return Repo::counts(); });
    QCOMPARE(c.value("customers").toLongLong(), 1);
    QCOMPARE(c.value("sales").toLongLong(), 1);
    QCOMPARE(c.value("payments").toLongLong(), 1);
  }
};

QTEST_GUILESS_MAIN(TestReports)
#include "tst_reports.moc"
