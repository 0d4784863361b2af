#include <QTest>

#include "core/clock.h"
#include "data/app_db.h"
#include "data/repo/detail.h"
#include "data/repo/frame.h"
#include "data/repo/medicines.h"
#include "data/repo/parties.h"
#include "data/repo/purchases.h"
#include "support/api_failure.h"
#include "support/seed.h"
#include "support/temp_db.h"

namespace {
Row buy(const Row& body) {
  return AppDb::call([=] { return Repo::createPurchase(body); });
}

Row line(const QString& medicine, const QVariant& qty, const QVariant& cost, const QVariant& price = 0,
         const Row& extra = {}) {
  Row l = extra;
  l.insert("medicine_uid", medicine);
  l.insert("qty", qty);
  l.insert("cost", cost);
  l.insert("price", price);
  return l;
}

QString newSupplier(const QString& name) {
  return AppDb::call([=] { return Repo::saveSupplier(Row{{"name", name}}); }).value("uid").toString();
}

Row medicineRow(const QString& uid) {
  return AppDb::call([=] { return AppDb::db().one("SELECT * FROM medicines WHERE uid = ?", {uid}); });
}

Row batchRow(const QString& uid) {
  return AppDb::call([=] {
    return AppDb::db().one(
        "SELECT b.*, IFNULL((SELECT SUM(qty_delta) FROM stock_moves WHERE batch_uid = b.uid), 0) AS stock "
        "FROM batches b WHERE b.uid = ?",
        {uid});
  });
}

qint64 rowsWritten() {
  return Seed::count("SELECT (SELECT COUNT(*) FROM purchases) + (SELECT COUNT(*) FROM purchase_items) + "
                     "(SELECT COUNT(*) FROM batches) + (SELECT COUNT(*) FROM stock_moves) + "
                     "(SELECT COUNT(*) FROM supplier_payments)");
}
}  // namespace

class TestPurchases : public QObject {
  Q_OBJECT

private slots:
  void init() { Clock::setNow(QDateTime(QDate(2025, 3, 10), QTime(11, 30, 0))); }
  void cleanup() {
    Clock::setNow({});
    Repo::onlineNumbering = false;
  }

  void writesEveryRow() {
    TempDb db;
    const QString sup = newSupplier("Medi Traders");
    const QString a = Seed::medicine("Amoxil", 10, {{"cost", 5}});
    const QString b = Seed::medicine("Brufen", 4, {{"cost", 2}});
    const Row ref = buy(Row{{"supplier_uid", sup},
                            {"date", "2025-03-09"},
                            {"paid", 100},
                            {"method", "bank"},
                            {"account_code", "1002"},
                            {"note", " first "},
                            {"lines", QVariantList{line(a, 120, "0.8333", 12, {{"pack_size", 12}, {"expiry", "2026-01-31 00:00"}}),
                                                   line(b, 10, 2.5, 0, {{"batch_no", " X9 "}})}}});
    QCOMPARE(ref.value("no").toString(), QString("P-00001"));
    const QString uid = ref.value("uid").toString();

    const Row p = AppDb::call([&] { return Repo::purchase(uid); });
    // 10 packs at 0.8333 a unit: the pack cost is rounded first (10.00), not 99.996.
    QCOMPARE(p.value("total").toDouble(), 125.0);
    QCOMPARE(p.value("paid").toDouble(), 100.0);
    QCOMPARE(p.value("due").toDouble(), 25.0);
    QCOMPARE(p.value("invoice_no").toString(), QString("P-00001"));
    QCOMPARE(p.value("date").toString(), QString("2025-03-09 11:30:00"));
    QCOMPARE(p.value("note").toString(), QString(" first "));
    QCOMPARE(p.value("supplier_name").toString(), QString("Medi Traders"));
    const QVariantList items = p.value("items").toList();
    QCOMPARE(items.size(), 2);
    const Row i0 = items.at(0).toMap();
    QCOMPARE(i0.value("name").toString(), QString("Amoxil"));
    QCOMPARE(i0.value("amount").toDouble(), 100.0);
    QCOMPARE(i0.value("pack_size").toInt(), 12);
    QCOMPARE(i0.value("expiry").toString(), QString("2026-01-31"));
    QCOMPARE(i0.value("batch_no").toString(), QString("001"));
    const Row i1 = items.at(1).toMap();
    QCOMPARE(i1.value("batch_no").toString(), QString("X9"));
    QCOMPARE(i1.value("price").toDouble(), 4.0);  // no price given: the medicine's
    QVERIFY(!i1.contains("dirty"));

    const Row batch = batchRow(i0.value("batch_uid").toString());
    QCOMPARE(batch.value("stock").toDouble(), 120.0);
    QCOMPARE(batch.value("purchase_uid").toString(), uid);
    QCOMPARE(batch.value("supplier_uid").toString(), sup);
    QCOMPARE(batch.value("received_at").toString(), QString("2025-03-09 11:30:00"));
    const Row move = AppDb::call([&] {
      return AppDb::db().one("SELECT * FROM stock_moves WHERE batch_uid = ?", {i0.value("batch_uid")});
    });
    QCOMPARE(move.value("reason").toString(), QString("purchase"));
    QCOMPARE(move.value("ref").toString(), QString("P-00001"));
    QCOMPARE(move.value("src_uid").toString(), uid);
    QCOMPARE(move.value("date").toString(), QString("2025-03-09 11:30:00"));

    const Row pay = AppDb::call([&] { return AppDb::db().one("SELECT * FROM supplier_payments WHERE purchase_uid = ?", {uid}); });
    QCOMPARE(pay.value("amount").toDouble(), 100.0);
    QCOMPARE(pay.value("method").toString(), QString("bank"));
    QCOMPARE(pay.value("account_code").toString(), QString("1002"));
    QCOMPARE(pay.value("supplier_uid").toString(), sup);

    QCOMPARE(medicineRow(a).value("cost").toDouble(), 0.8333);
    QCOMPARE(medicineRow(a).value("price").toDouble(), 12.0);
    QCOMPARE(medicineRow(b).value("cost").toDouble(), 2.5);
    QCOMPARE(medicineRow(b).value("price").toDouble(), 4.0);
  }

  void paidIsCappedAndOptional() {
    TempDb db;
    const QString m = Seed::medicine("Capped");
    const Row over = buy(Row{{"paid", 999}, {"lines", QVariantList{line(m, 10, 3)}}});
    QCOMPARE(Seed::count("SELECT COUNT(*) FROM supplier_payments WHERE amount = 30 AND supplier_uid IS NULL"), 1);
    QCOMPARE(AppDb::call([&] { return Repo::purchase(over.value("uid").toString()); }).value("paid").toDouble(), 30.0);
    // Nothing paid: no payment, and the account is never looked at.
    buy(Row{{"paid", 0}, {"account_code", "9999"}, {"lines", QVariantList{line(m, 1, 3)}}});
    QCOMPARE(Seed::count("SELECT COUNT(*) FROM supplier_payments"), 1);
    EXPECT_REFUSAL(buy(Row{{"paid", 5}, {"account_code", "9999"}, {"lines", QVariantList{line(m, 1, 3)}}}),
                   "Choose a cash, bank or wallet account from the chart of accounts", "bad_request");
    QCOMPARE(Seed::count("SELECT COUNT(*) FROM purchases"), 2);
  }

  void refusals_data() {
    QTest::addColumn<Row>("body");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("code");
    const QString m = "MED";
    auto body = [](const QVariantList& lines, const Row& extra = {}) {
      Row b = extra;
      b.insert("lines", lines);
      return b;
    };
    QTest::newRow("no lines") << body({}) << "Add at least one medicine with a quantity" << "bad_request";
    QTest::newRow("lines not a list") << Row{{"lines", "x"}} << "Add at least one medicine with a quantity" << "bad_request";
    QTest::newRow("all zero") << body({line(m, 0, 1), line(m, "", 1)}) << "Add at least one medicine with a quantity" << "bad_request";
    QTest::newRow("nan quantity") << body({line(m, "nan", 1)}) << "Quantity must be a number" << "bad_request";
    QTest::newRow("rounds to zero") << body({line(m, 0.004, 1)}) << "Add at least one medicine with a quantity" << "bad_request";
    QTest::newRow("pack first") << body({line(m, 0, 1, 0, {{"pack_size", 0}})}) << "A pack has at least 1 unit" << "bad_request";
    QTest::newRow("pack fraction") << body({line(m, 5, 1, 0, {{"pack_size", "2.5"}})}) << "Units in one pack must be a whole number" << "bad_request";
    QTest::newRow("pack text") << body({line(m, 5, 1, 0, {{"pack_size", "inf"}})}) << "Units in one pack must be a whole number" << "bad_request";
    QTest::newRow("pack too big") << body({line(m, 5, 1, 0, {{"pack_size", 10001}})}) << "A pack has at most 10000 units" << "bad_request";
    QTest::newRow("negative qty") << body({line(m, -3, 1)}) << "Quantity cannot be negative" << "bad_request";
    QTest::newRow("negative cost") << body({line(m, 3, "-1")}) << "Cost cannot be negative" << "bad_request";
    QTest::newRow("negative price") << body({line(m, 3, 1, -1)}) << "Selling price cannot be negative" << "bad_request";
    QTest::newRow("negative paid") << body({line(m, 3, 1)}, {{"paid", -10}}) << "Amount paid cannot be negative" << "bad_request";
    // Figures that are there but are no numbers, or too large to add up, are never stored as 0.
    QTest::newRow("quantity word") << body({line(m, "abc", 1)}) << "Quantity must be a number" << "bad_request";
    QTest::newRow("quantity too large") << body({line(m, 1e305, 1)}) << "Quantity cannot be more than 1,000,000,000" << "bad_request";
    QTest::newRow("cost with comma") << body({line(m, 3, "12,5")}) << "Cost must be a number" << "bad_request";
    QTest::newRow("cost overflows") << body({line(m, 3, "1e400")}) << "Cost must be a number" << "bad_request";
    QTest::newRow("cost too large") << body({line(m, 3, 1000000000.5)}) << "Cost cannot be more than 1,000,000,000" << "bad_request";
    QTest::newRow("price word") << body({line(m, 3, 1, "ten")}) << "Selling price must be a number" << "bad_request";
    QTest::newRow("price too large") << body({line(m, 3, 1, 1e305)}) << "Selling price cannot be more than 1,000,000,000" << "bad_request";
    QTest::newRow("paid word") << body({line(m, 3, 1)}, {{"paid", "all"}}) << "Amount paid must be a number" << "bad_request";
    QTest::newRow("paid too large") << body({line(m, 3, 1)}, {{"paid", 2e9}}) << "Amount paid cannot be more than 1,000,000,000" << "bad_request";
    // An expiry that is given must be a day of the calendar.
    for (const char* e : {"soon", "12/2030", "2099-99-99", "2027-02-29", "2030-01-01x"})
      QTest::addRow("expiry %s", e) << body({line(m, 3, 1, 0, {{"expiry", e}})}) << "Enter the expiry as a real date, like 2027-06-30"
                                    << "bad_request";
    for (const char* d : {"2025-13-45", "2025-02-30 99:99:99", "0000-00-00", "2025-02-29", "2025-03-01 24:00", "01/03/2025"})
      QTest::addRow("date %s", d) << body({line(m, 3, 1)}, {{"date", d}})
                                  << "Enter a real date, like 2025-01-31 or 2025-01-31 14:30" << "bad_request";
    QTest::newRow("no supplier") << body({line(m, 3, 1)}, {{"supplier_uid", "nobody"}}) << "Supplier not found" << "not_found";
    QTest::newRow("no medicine") << body({line(m, 3, 1), line("ghost", 1, 1)}) << "One of the medicines was not found" << "bad_request";
    QTest::newRow("no batch") << body({line(m, 3, 1, 0, {{"batch_uid", "gone"}})})
                              << "The previous batch of Known was not found. Pick it again or start a new batch." << "bad_request";
    QTest::newRow("expired") << body({line(m, 3, 1, 0, {{"expiry", "2025-03-09"}})})
                             << "Cannot receive expired stock: Known expired on 2025-03-09" << "bad_request";
  }
  void refusals() {
    QFETCH(Row, body);
    QFETCH(QString, message);
    QFETCH(QString, code);
    TempDb db;
    const QString m = Seed::medicine("Known");
    QVariantList lines;
    for (const QVariant& v : body.value("lines").toList()) {
      Row l = v.toMap();
      if (l.value("medicine_uid") == "MED") l.insert("medicine_uid", m);
      lines << l;
    }
    if (body.value("lines").typeId() == QMetaType::QVariantList) body.insert("lines", lines);
    const qint64 before = rowsWritten();
    const qint64 changes = Repo::changeCount();
    const ApiException e = apiFailure([&] { Repo::createPurchase(body); });
    QCOMPARE(e.message(), message);
    QCOMPARE(e.code(), code);
    QCOMPARE(rowsWritten(), before);
    QCOMPARE(Repo::changeCount(), changes);
  }

  void storedFiguresAndDays_data() {
    QTest::addColumn<Row>("extra");
    QTest::addColumn<Row>("body");
    QTest::addColumn<QString>("expiry");
    QTest::addColumn<QString>("date");
    QTest::addColumn<double>("cost");
    QTest::newRow("no expiry key") << Row{} << Row{} << "" << "2025-03-10 11:30:00" << 4.5;
    QTest::newRow("empty expiry") << Row{{"expiry", ""}} << Row{} << "" << "2025-03-10 11:30:00" << 4.5;
    QTest::newRow("null expiry") << Row{{"expiry", QVariant::fromValue(nullptr)}} << Row{} << "" << "2025-03-10 11:30:00" << 4.5;
    QTest::newRow("expiry day") << Row{{"expiry", "2028-02-29"}} << Row{} << "2028-02-29" << "2025-03-10 11:30:00" << 4.5;
    QTest::newRow("expiry with time") << Row{{"expiry", "2028-02-29T00:00:00Z"}} << Row{} << "2028-02-29"
                                      << "2025-03-10 11:30:00" << 4.5;
    QTest::newRow("leap day") << Row{} << Row{{"date", "2024-02-29"}} << "" << "2024-02-29 11:30:00" << 4.5;
    QTest::newRow("date and time") << Row{} << Row{{"date", "2025-03-01T23:59"}} << "" << "2025-03-01 23:59:00" << 4.5;
    QTest::newRow("blank date") << Row{} << Row{{"date", "  "}} << "" << "2025-03-10 11:30:00" << 4.5;
    QTest::newRow("cost as text") << Row{{"cost", " 7.25 "}} << Row{} << "" << "2025-03-10 11:30:00" << 7.25;
    QTest::newRow("largest cost") << Row{{"cost", 1e9}} << Row{} << "" << "2025-03-10 11:30:00" << 1e9;
  }
  void storedFiguresAndDays() {
    QFETCH(Row, extra);
    QFETCH(Row, body);
    QFETCH(QString, expiry);
    QFETCH(QString, date);
    QFETCH(double, cost);
    TempDb db;
    const QString m = Seed::medicine("Known");
    Row l = line(m, 2, 4.5, 0, {});
    for (auto it = extra.begin(); it != extra.end(); ++it) l.insert(it.key(), it.value());
    body.insert("lines", QVariantList{l});
    const QString uid = buy(body).value("uid").toString();
    const Row item = AppDb::call([=] {
      return AppDb::db().one("SELECT pi.cost, b.expiry, p.date FROM purchase_items pi JOIN batches b ON b.uid = pi.batch_uid "
                             "JOIN purchases p ON p.uid = pi.purchase_uid WHERE pi.purchase_uid = ?",
                             {uid});
    });
    QCOMPARE(item.value("expiry").toString(), expiry);
    QCOMPARE(item.value("date").toString(), date);
    QCOMPARE(item.value("cost").toDouble(), cost);
  }

  void expiryRules() {
    TempDb db;
    const QString m = Seed::medicine("Dated");
    buy(Row{{"lines", QVariantList{line(m, 5, 1, 0, {{"expiry", "2025-03-10"}})}}});  // today is accepted
    // A batch that has expired cannot be topped up unless the line brings a new expiry.
    const QString old = Seed::batch(m, 4, "2025-01-31", 2, 1, "OLD");
    EXPECT_REFUSAL(buy(Row{{"lines", QVariantList{line(m, 5, 1, 0, {{"batch_uid", old}})}}}),
                   "Cannot receive expired stock: Dated expired on 2025-01-31", "bad_request");
    buy(Row{{"lines", QVariantList{line(m, 5, 1, 0, {{"batch_uid", old}, {"expiry", "2027-01-01"}})}}});
    QCOMPARE(batchRow(old).value("expiry").toString(), QString("2027-01-01"));
    // A batch of another medicine is not this line's batch.
    const QString other = Seed::medicine("Other");
    EXPECT_REFUSAL(buy(Row{{"lines", QVariantList{line(other, 5, 1, 0, {{"batch_uid", old}})}}}),
                   "The previous batch of Other was not found. Pick it again or start a new batch.", "bad_request");
  }

  void topUpWeighsTheCost() {
    TempDb db;
    const QString m = Seed::medicine("Weighed", 9, {{"cost", 2}});
    const QString b = Seed::batch(m, 10, "2026-06-30", 9, 2, "B1");
    buy(Row{{"lines", QVariantList{line(m, 10, 4, 0, {{"batch_uid", b}})}}});
    Row after = batchRow(b);
    QCOMPARE(after.value("cost").toDouble(), 3.0);
    QCOMPARE(after.value("stock").toDouble(), 20.0);
    QCOMPARE(after.value("price").toDouble(), 9.0);  // no price given: the batch keeps its own
    QCOMPARE(after.value("batch_no").toString(), QString("B1"));
    QCOMPARE(after.value("expiry").toString(), QString("2026-06-30"));

    // Two lines on one batch in one purchase weigh one after the other:
    // (3 x 20 + 6 x 10) / 30 = 4, then (4 x 30 + 1 x 10) / 40 = 3.25.
    buy(Row{{"lines", QVariantList{line(m, 10, 6, 0, {{"batch_uid", b}}), line(m, 10, 1, 0, {{"batch_uid", b}})}}});
    QCOMPARE(batchRow(b).value("cost").toDouble(), 3.25);
    QCOMPARE(batchRow(b).value("stock").toDouble(), 40.0);

    // Stock below zero counts as none: the line's cost wins.
    const QString neg = Seed::batch(m, 0, "", 9, 2, "N");
    Seed::move(m, neg, -3, "sale");
    buy(Row{{"lines", QVariantList{line(m, 5, 7, 11, {{"batch_uid", neg}, {"batch_no", "N2"}})}}});
    after = batchRow(neg);
    QCOMPARE(after.value("cost").toDouble(), 7.0);
    QCOMPARE(after.value("price").toDouble(), 11.0);
    QCOMPARE(after.value("batch_no").toString(), QString("N2"));
    QCOMPARE(after.value("stock").toDouble(), 2.0);
  }

  void pricesFollowUnlessAsked() {
    TempDb db;
    const QString m = Seed::medicine("Priced", 10, {{"cost", 5}});
    buy(Row{{"update_prices", false}, {"lines", QVariantList{line(m, 5, 6, 15)}}});
    QCOMPARE(medicineRow(m).value("price").toDouble(), 10.0);
    QCOMPARE(medicineRow(m).value("cost").toDouble(), 6.0);
    // A later line of the same purchase sees the price an earlier line set.
    const Row r = buy(Row{{"lines", QVariantList{line(m, 5, 6, 15.12345), line(m, 5, 6, 0)}}});
    QCOMPARE(medicineRow(m).value("price").toDouble(), 15.1235);
    const QVariantList items = AppDb::call([&] { return Repo::purchase(r.value("uid").toString()); }).value("items").toList();
    QCOMPARE(items.at(1).toMap().value("price").toDouble(), 15.1235);
    // Two numberless new batches of one medicine in one purchase take consecutive numbers.
    QCOMPARE(items.at(0).toMap().value("batch_no").toString(), QString("002"));
    QCOMPARE(items.at(1).toMap().value("batch_no").toString(), QString("003"));
  }

  void catalogueMedicineIsAdopted() {
    TempDb db;
    AppDb::call([] {
      Db& d = AppDb::db();
      d.run("INSERT INTO catalog_categories (uid, name) VALUES ('cc1', 'Antibiotics')");
      d.run("INSERT INTO catalog_medicines (uid, name, category_uid, unit, price) VALUES ('cm1', 'Augmentin', 'cc1', NULL, 55)");
      d.run("INSERT INTO catalog_hidden (tbl, uid) VALUES ('medicines', 'cm1')");
    });
    // A failing purchase takes the adoption back with it.
    EXPECT_REFUSAL(buy(Row{{"lines", QVariantList{line("cm1", 1, 1, 0, {{"expiry", "2020-01-01"}})}}}),
                   "Cannot receive expired stock: Augmentin expired on 2020-01-01", "bad_request");
    QCOMPARE(Seed::count("SELECT COUNT(*) FROM medicines WHERE uid = 'cm1'"), 0);
    buy(Row{{"lines", QVariantList{line("cm1", 10, 30)}}});
    const Row m = medicineRow("cm1");
    QCOMPARE(m.value("name").toString(), QString("Augmentin"));
    QCOMPARE(m.value("unit").toString(), QString("Unit"));
    QCOMPARE(m.value("category_uid").toString(), QString("cc1"));
    QCOMPARE(m.value("cost").toDouble(), 30.0);
    QCOMPARE(Seed::count("SELECT COUNT(*) FROM categories WHERE uid = 'cc1'"), 1);
    QCOMPARE(Seed::count("SELECT COUNT(*) FROM catalog_hidden"), 0);
  }

  void onlineNumbering() {
    TempDb db;
    const QString m = Seed::medicine("Online");
    Repo::onlineNumbering = true;
    const Row r = buy(Row{{"lines", QVariantList{line(m, 1, 1)}}});
    QCOMPARE(r.value("no").toString(), QString("P-new"));
    const Row p = AppDb::call([&] { return Repo::purchase(r.value("uid").toString()); });
    QCOMPARE(p.value("invoice_no").toString(), QString());
    QVERIFY(p.value("no").isNull());
    QCOMPARE(Seed::count("SELECT COUNT(*) FROM stock_moves WHERE ref = 'P-new'"), 1);
  }

  void deletion() {
    TempDb db;
    const QString sup = newSupplier("S");
    const QString m = Seed::medicine("Deletable");
    const QString first = buy(Row{{"supplier_uid", sup}, {"paid", 5}, {"lines", QVariantList{line(m, 10, 1)}}}).value("uid").toString();
    QCOMPARE(AppDb::call([&] { return Repo::deletePurchase(first); }).value("ok").toBool(), true);
    QCOMPARE(rowsWritten(), 0);
    QCOMPARE(Seed::count("SELECT COUNT(*) FROM sync_tombstones WHERE tbl = 'purchases' AND uid = ?", {first}), 1);
    EXPECT_REFUSAL(Repo::deletePurchase(first), "Purchase not found", "not_found");
    EXPECT_REFUSAL(Repo::purchase(first), "Purchase not found", "not_found");

    const QString moved = "Some of this stock has already been sold or adjusted, so the purchase cannot be deleted";
    // One unit of its batch sold.
    const QString sold = buy(Row{{"lines", QVariantList{line(m, 10, 1)}}}).value("uid").toString();
    const QString soldBatch = AppDb::call([&] {
      return AppDb::db().scalar("SELECT uid FROM batches WHERE purchase_uid = ?", {sold}).toString();
    });
    Seed::move(m, soldBatch, -1, "sale", "s1");
    EXPECT_REFUSAL(Repo::deletePurchase(sold), moved, "bad_request");

    // Its batch topped up by a later purchase.
    const QString base = buy(Row{{"lines", QVariantList{line(m, 10, 1)}}}).value("uid").toString();
    const QString baseBatch = AppDb::call([&] {
      return AppDb::db().scalar("SELECT uid FROM batches WHERE purchase_uid = ?", {base}).toString();
    });
    const QString topUp = buy(Row{{"lines", QVariantList{line(m, 4, 1, 0, {{"batch_uid", baseBatch}})}}}).value("uid").toString();
    EXPECT_REFUSAL(Repo::deletePurchase(base), moved, "bad_request");

    // The top-up itself can go while nothing has moved the batch since, taking only its own move.
    const qint64 before = Seed::count("SELECT COUNT(*) FROM stock_moves WHERE batch_uid = ?", {baseBatch});
    AppDb::call([&] { return Repo::deletePurchase(topUp); });
    QCOMPARE(Seed::count("SELECT COUNT(*) FROM batches WHERE uid = ?", {baseBatch}), 1);
    QCOMPARE(Seed::count("SELECT COUNT(*) FROM stock_moves WHERE batch_uid = ?", {baseBatch}), before - 1);
    // Once a sale has taken stock of the batch since, it cannot, even where the batch still holds what it added.
    const QString again = buy(Row{{"lines", QVariantList{line(m, 4, 1, 0, {{"batch_uid", baseBatch}})}}}).value("uid").toString();
    Seed::move(m, baseBatch, -1, "sale", "s2");
    EXPECT_REFUSAL(Repo::deletePurchase(again),
                   "A batch this purchase topped up has been sold from, counted, written off or topped up again "
                   "since, so the purchase cannot be deleted",
                   "bad_request");
  }

  void listAndSearch() {
    TempDb db;
    const QString s1 = newSupplier("Alpha Pharma");
    const QString s2 = newSupplier("Beta 100%");
    const QString a = Seed::medicine("Zinc");
    const QString b = Seed::medicine("alpha-lipoic");
    buy(Row{{"supplier_uid", s1}, {"invoice_no", "INV-7"}, {"date", "2025-02-01 10:00:00"}, {"paid", 10},
            {"lines", QVariantList{line(a, 2.5, 4), line(b, 3, 2), line(a, 1, 4)}}});
    buy(Row{{"supplier_uid", s2}, {"date", "2025-02-15 10:00:00"}, {"lines", QVariantList{line(a, 1, 50)}}});
    buy(Row{{"date", "2025-03-01 10:00:00"}, {"lines", QVariantList{line(b, 1, 5)}}});

    const Row feb = AppDb::call([] { return Repo::purchasesPage({.from = "2025-02-01", .to = "2025-02-28"}); });
    QCOMPARE(feb.value("total").toLongLong(), 2);
    const Row sums = feb.value("sum").toMap();
    QCOMPARE(sums.value("total").toDouble(), 70.0);
    QCOMPARE(sums.value("paid").toDouble(), 10.0);
    QCOMPARE(sums.value("due").toDouble(), 60.0);
    const QVariantList rows = feb.value("rows").toList();
    QCOMPARE(rows.at(0).toMap().value("supplier_name").toString(), QString("Beta 100%"));
    const Row older = rows.at(1).toMap();
    QCOMPARE(older.value("items").toLongLong(), 3);
    QCOMPARE(older.value("items_text").toString(), QString("3 Tablet x alpha-lipoic, 2.5 Tablet x Zinc, 1 Tablet x Zinc"));
    QCOMPARE(older.value("ref").toString(), QString("P-00001"));
    QCOMPARE(older.value("due").toDouble(), 10.0);

    QCOMPARE(AppDb::call([] { return Repo::purchases({.q = "inv-7"}); }).size(), 1);
    QCOMPARE(AppDb::call([] { return Repo::purchases({.q = "alpha"}); }).size(), 1);
    QCOMPARE(AppDb::call([] { return Repo::purchases({.q = "0%"}); }).size(), 1);
    QCOMPARE(AppDb::call([&] { return Repo::purchases({.supplier = s2}); }).size(), 1);
    QCOMPARE(AppDb::call([] { return Repo::purchases({}); }).size(), 3);
    QVERIFY(!AppDb::call([] { return Repo::purchasesPage({.count = false}); }).contains("sum"));
  }

  void batchesForTheForm() {
    TempDb db;
    const QString m = Seed::medicine("Many");
    for (int i = 0; i < 22; ++i) Seed::batch(m, i, i == 21 ? "2025-03-09" : "2026-01-01", 2, 1, QString::number(i));
    const QVariantList rows = AppDb::call([&] { return Repo::purchaseBatches(m); });
    QCOMPARE(rows.size(), 20);
    const Row last = rows.first().toMap();  // same received time: the later stored first
    QCOMPARE(last.value("batch_no").toString(), QString("21"));
    QCOMPARE(last.value("expired").toBool(), true);
    QCOMPARE(last.value("qty").toDouble(), 21.0);
    QCOMPARE(rows.at(1).toMap().value("expired").toBool(), false);
  }

  void nextBatchNumbers_data() {
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("next");
    QTest::newRow("none") << QStringList() << "001";
    QTest::newRow("letters only") << QStringList({"A12", "", "B-7"}) << "001";
    QTest::newRow("007") << QStringList({"007", "A99"}) << "008";
    QTest::newRow("0999") << QStringList({"0999"}) << "1000";
    QTest::newRow("12") << QStringList({"12"}) << "013";
    QTest::newRow("99999") << QStringList({"99999", "5"}) << "100000";
    QTest::newRow("too long") << QStringList({"1234567890", "4"}) << "005";
  }
  void nextBatchNumbers() {
    QFETCH(QStringList, existing);
    QFETCH(QString, next);
    TempDb db;
    const QString m = Seed::medicine("Numbered");
    const QString other = Seed::medicine("Elsewhere");
    Seed::batch(other, 1, "", 1, 1, "500");
    for (const QString& no : existing) Seed::batch(m, 1, "", 1, 1, no);
    QCOMPARE(AppDb::call([&] { return Repo::nextBatchNo(m); }), next);
  }

  void quantityTextAndPackOf() {
    QCOMPARE(Repo::detail::_qtyText(2.999), QString("3"));
    QCOMPARE(Repo::detail::_qtyText(2.5), QString("2.5"));
    QCOMPARE(Repo::detail::_qtyText(1.0 / 3), QString("0.33"));
    QCOMPARE(Repo::detail::_qtyText(-4), QString("-4"));
    for (const QVariant& one : {QVariant(), QVariant(""), QVariant(0), QVariant(-4), QVariant(1.9), QVariant("nan")})
      QCOMPARE(Repo::packOf(one), 1);
    QCOMPARE(Repo::packOf("12"), 12);
    QCOMPARE(Repo::packOf(12.7), 12);
  }
};

QTEST_GUILESS_MAIN(TestPurchases)
#include "tst_purchases.moc"
