/*
 * Checks the arithmetic behind a purchase line without any window: a quantity, cost and price
 * typed at one package level are turned into the row that gets stored per smallest unit. The two
 * builders supply medicine rows, one with three levels and one with a single level, and each test
 * changes a line's fields directly and then reads back its text, total or body. The later tests
 * move up to the collection that holds one line per medicine. There the typing order is
 * deliberately different from the list order, because the results must follow the list.
 */
#include <QTest>

#include "screens/purchases/purchase_entry.h"

namespace {
// Box (100) > Strip (10) > Tablet, bought by the box unless told otherwise.
Row boxed(const QString& uid = QStringLiteral("m1"), const Row& over = {}) {
  // The cost and price are stored per Tablet, so a cost of 2.5 shows as 25 at the strip level and
  // 250 at the box level. The price has six decimals so that rounding shows up in the text.
  Row m{{"uid", uid},        {"name", "Panadol"},   {"unit", "Tablet"},   {"pack_unit", "Box"},
        {"pack_size", 100},  {"strip_unit", "Strip"}, {"strip_size", 10},  {"buy_unit", "pack"},
        {"cost", 2.5},       {"price", 3.333333}};
  // Inserting an existing key replaces its value, so an override wins over the default above it.
  for (auto it = over.cbegin(); it != over.cend(); ++it) m.insert(it.key(), it.value());
  return m;
}

// A medicine with one level, since both sizes are 1. It carries no cost, price or buying level, so
// a test that needs one passes it in the overrides.
Row single(const QString& uid, const Row& over = {}) {
  Row m{{"uid", uid}, {"name", "Syrup"}, {"unit", "Bottle"}, {"pack_size", 1}, {"strip_size", 1}};
  for (auto it = over.cbegin(); it != over.cend(); ++it) m.insert(it.key(), it.value());
  return m;
}
}  // namespace

// Qt Test runs a slot once per row of the slot with the same name plus "_data", and a slot without
// such a partner once.
class TstPurchaseEntry : public QObject {
  Q_OBJECT

private slots:
  void opensInTheBuyingLevel_data() {
    QTest::addColumn<Row>("medicine");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("cost");
    QTest::addColumn<QString>("price");
    // The price is 3.333333 x 10 = 33.33333, shown with two decimals at this level, while the cost
    // 2.5 x 10 gives a plain 25 with no trailing zeros.
    QTest::newRow("strips show the stored rates per strip")
        << boxed("m1", {{"buy_unit", "strip"}}) << 10 << "25" << "33.33";
    QTest::newRow("an unknown buying level starts at the box") << boxed("m1", {{"buy_unit", ""}}) << 100 << "250"
                                                               << "333.33";
    // At the single level 1.23456 rounds to four decimals, 1.2346. The row has no cost, so the
    // cost field opens blank.
    QTest::newRow("one level keeps four decimals") << single("s", {{"price", 1.23456}}) << 1 << "" << "1.2346";
    // A stored cost of 0 also opens blank and not as "0", so a missing cost has to be typed on
    // purpose.
    QTest::newRow("an eighth stays exact") << single("s", {{"price", 0.125}, {"cost", 0}}) << 1 << "" << "0.125";
  }
  void opensInTheBuyingLevel() {
    QFETCH(Row, medicine);
    const PurchaseEntry e(medicine);
    QFETCH(int, size);
    QCOMPARE(e.size, size);
    QTEST(e.cost, "cost");
    QTEST(e.price, "price");
    QCOMPARE(e.batchMode, QStringLiteral("new"));
    // A line without a quantity does not take part in the purchase, even when its cost and price
    // are already filled in from the medicine.
    QVERIFY(!e.on());
  }

  void levelSwitchesConvertWhatWasTyped_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<QString>("qty");
    QTest::addColumn<QString>("cost");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("qtyAfter");
    QTest::addColumn<QString>("costAfter");
    // The quantity is multiplied by 10 and the cost divided by 10, so the line's total stays at
    // 90.
    QTest::newRow("3 strips are 30 tablets") << 10 << "3" << "30" << 1 << "30" << "3";
    // 15 / 10 = 1.5 is cut down to 1 whole strip and not rounded up to 2. The cost still converts
    // exactly, 3 x 10 = 30.
    QTest::newRow("15 tablets make 1 strip") << 1 << "15" << "3" << 10 << "1" << "30";
    // 5 / 10 would cut down to 0, so any quantity above zero is held at 1 or more.
    QTest::newRow("5 tablets still make 1 strip") << 1 << "5" << "" << 10 << "1" << "";
    QTest::newRow("no quantity stays none") << 10 << "" << "" << 1 << "" << "";
    // The minimum of 1 does not apply to a typed zero, otherwise switching the level would put an
    // unused line into the purchase.
    QTest::newRow("zero stays zero") << 10 << "0" << "25" << 100 << "0" << "250";
    QTest::newRow("a size it does not have changes nothing") << 10 << "3" << "30" << 7 << "3" << "30";
  }
  void levelSwitchesConvertWhatWasTyped() {
    QFETCH(int, from);
    // Zero rates make the cost and price open blank, and the first switch happens before anything
    // is typed, so the second switch alone converts the test's figures.
    PurchaseEntry e(boxed("m1", {{"cost", 0}, {"price", 0}}));
    e.setLevel(from);
    QFETCH(QString, qty);
    QFETCH(QString, cost);
    QFETCH(int, to);
    e.qty = qty;
    e.cost = cost;
    e.setLevel(to);
    QTEST(e.qty, "qtyAfter");
    QTEST(e.cost, "costAfter");
  }

  void costRoundTripsAndTheSameLevelTouchesNothing() {
    PurchaseEntry e(boxed("m1", {{"buy_unit", "strip"}}));
    e.cost = QStringLiteral("30");
    e.setLevel(1);
    QCOMPARE(e.cost, QStringLiteral("3"));
    e.setLevel(10);
    QCOMPARE(e.cost, QStringLiteral("30"));
    // The spaces and trailing zeros are there to reveal a rewrite: choosing the level that is
    // already set must leave the text exactly as typed.
    e.price = QStringLiteral(" 40.000 ");
    e.setLevel(10);
    QCOMPARE(e.price, QStringLiteral(" 40.000 "));
  }

  void totalsFollowTheStoredRule_data() {
    QTest::addColumn<QString>("qty");
    QTest::addColumn<double>("total");
    QTest::addColumn<bool>("on");
    QTest::newRow("whole boxes at the box rate") << "2" << 2000.0 << true;
    // 1.5 boxes of 30 are 45 units. A unit cost rounded to 33.33 would give 1499.85, so 1500
    // proves that the rate is not rounded before it is multiplied.
    QTest::newRow("part boxes at the unit rate") << "1.5" << 1500.0 << true;
    QTest::newRow("zero") << "0" << 0.0 << false;
    // A quantity that reads as no figure takes part, so the save stops at its words.
    QTest::newRow("not a number") << "abc" << 0.0 << true;
    QTest::newRow("blank") << "" << 0.0 << false;
  }
  void totalsFollowTheStoredRule() {
    // With no buying level given the line opens at the pack size of 30, so the typed cost of 1000
    // is for a whole box.
    PurchaseEntry e(single("x", {{"pack_unit", "Box"}, {"pack_size", 30}}));
    QCOMPARE(e.size, 30);
    QFETCH(QString, qty);
    QFETCH(double, total);
    QFETCH(bool, on);
    e.qty = qty;
    e.cost = QStringLiteral("1000");
    QCOMPARE(e.total(), total);
    QCOMPARE(e.on(), on);
  }

  void batchChoices() {
    const QVariantList batches{
        Row{{"uid", "b1"}, {"batch_no", "004"}, {"expiry", "2026-06-30"}, {"cost", 0}, {"price", 6}},
        Row{{"uid", "b2"}, {"batch_no", "003"}, {"expiry", "2024-01-01"}, {"expired", "1"}},
        QStringLiteral("not a batch")};
    PurchaseEntry e(boxed("m1", {{"buy_unit", "strip"}, {"batches", batches}}));
    // The entry marked expired and the entry that is no row are both dropped when the line is
    // built, which leaves b1.
    QCOMPARE(e.batches.size(), 1);
    // Picking a batch that was dropped is refused, and the line keeps the mode it had.
    QVERIFY(!e.pickBatch(QStringLiteral("b2")));
    QCOMPARE(e.batchMode, QStringLiteral("new"));

    // A previous batch with cost 0 keeps the typed cost and takes its price and expiry.
    e.cost = QStringLiteral("27");
    QVERIFY(e.pickBatch(QStringLiteral("b1")));
    QCOMPARE(e.batchMode, QStringLiteral("prev"));
    QCOMPARE(e.prevNo, QStringLiteral("004"));
    QCOMPARE(e.expiry, QDate(2026, 6, 30));
    QCOMPARE(e.cost, QStringLiteral("27"));
    // The batch stores its price per Tablet, so 6 becomes 60 at the strip level the line is in.
    QCOMPARE(e.price, QStringLiteral("60"));
    e.qty = QStringLiteral("2");
    Row line = e.body(boxed());
    QCOMPARE(line.value("batch_uid").toString(), QStringLiteral("b1"));
    QCOMPARE(line.value("batch_no").toString(), QStringLiteral("004"));

    // A typed number after it empties the batch and its expiry but keeps the rates.
    QVERIFY(e.pickBatch(QStringLiteral("custom")));
    // The link to the old batch has to go together with its number and expiry, or newly received
    // stock would be sent under the old batch's uid.
    QVERIFY(e.batchUid.isEmpty() && e.prevNo.isEmpty() && !e.expiry.isValid());
    QCOMPARE(e.price, QStringLiteral("60"));
    e.batchNo = QStringLiteral(" A-17 ");
    line = e.body(boxed());
    QCOMPARE(line.value("batch_no").toString(), QStringLiteral("A-17"));
    QVERIFY(line.value("batch_uid").isNull());
    QVERIFY(e.pickBatch(QStringLiteral("new")));
    // Once the choice is "new" the body sends an empty number, although " A-17 " was typed a
    // moment before.
    QCOMPARE(e.body(boxed()).value("batch_no").toString(), QString());
  }

  void workedExampleLine() {
    PurchaseEntry e(boxed("m1", {{"buy_unit", "strip"}, {"cost", 0}, {"price", 0}}));
    e.qty = QStringLiteral("3");
    e.cost = QStringLiteral("25");
    e.price = QStringLiteral("30");
    e.expiry = QDate(2026, 6, 30);
    const Row line = e.body(boxed());
    QCOMPARE(line.value("medicine_uid").toString(), QStringLiteral("m1"));
    // The line's pack size is that of the chosen level, the strip, and not the medicine's 100. The
    // quantity is 3 x 10 = 30, the cost 25 / 10 = 2.5 and the price 30 / 10 = 3.
    QCOMPARE(line.value("pack_size").toInt(), 10);
    QCOMPARE(line.value("qty").toDouble(), 30.0);
    QCOMPARE(line.value("cost").toDouble(), 2.5);
    QCOMPARE(line.value("price").toDouble(), 3.0);
    QCOMPARE(line.value("batch_no").toString(), QString());
    QCOMPARE(line.value("expiry").toString(), QStringLiteral("2026-06-30"));
    // Reading a missing key also gives a null value, so the key's presence is checked separately:
    // a new batch sends batch_uid as an explicit null.
    QVERIFY(line.contains("batch_uid") && line.value("batch_uid").isNull());
    // The expiry date itself still counts as good; the line is expired from the day after.
    QVERIFY(e.expired(QDate(2026, 7, 1)));
    QVERIFY(!e.expired(QDate(2026, 6, 30)));
  }

  void linesInListOrder() {
    PurchaseLines lines;
    const QVariantList meds{boxed("a"), single("b"), single("c"), single("gone")};
    // The third medicine is typed before the first. Asking for a medicine's entry again must
    // return the same entry, or the quantity would be lost before the cost is set.
    lines.entryOf(asMap(meds[2]))->qty = QStringLiteral("2");
    lines.entryOf(asMap(meds[2]))->cost = QStringLiteral("1.255");
    lines.entryOf(asMap(meds[0]))->qty = QStringLiteral("1");
    lines.entryOf(asMap(meds[0]))->cost = QStringLiteral("100");
    lines.entryOf(asMap(meds[1]))->qty = QStringLiteral("0");
    lines.entryOf(single("elsewhere"))->qty = QStringLiteral("5");
    const QList<PurchaseLines::Pair> used = lines.used(meds);
    QCOMPARE(used.size(), 2);
    QCOMPARE(asStr(used[0].first.value("uid")), QStringLiteral("a"));
    QCOMPARE(asStr(used[1].first.value("uid")), QStringLiteral("c"));
    // 1 x 100 + 2 x 1.255 = 102.51. Rounding the cost to 1.26 first would give 102.52.
    QCOMPARE(lines.total(meds), 102.51);

    // Clear gives the medicine a fresh line the next time.
    auto a = lines.entryOf(asMap(meds[0]));
    // Changing the batch mode makes the old line differ from a new one, so the checks below can
    // tell a fresh line from a reused one.
    a->pickBatch(QStringLiteral("custom"));
    QVERIFY(lines.clear(asMap(meds[0])));
    auto fresh = lines.entryOf(asMap(meds[0]));
    QVERIFY(fresh != a);
    QVERIFY(fresh->qty.isEmpty());
    QCOMPARE(fresh->batchMode, QStringLiteral("new"));
    // The typed 100 is gone and the cost is worked out from the medicine again, 2.5 x 100.
    QCOMPARE(fresh->cost, QStringLiteral("250"));
  }

  // The form keeps its list's order once and finds its lines from the lines alone: the same
  // lines in the same order as a pass over the list, a line of a medicine not listed left out,
  // a medicine put in front leading, a cleared line gone.
  void linesFollowTheKeptOrder() {
    PurchaseLines lines;
    QVariantList meds{boxed("a"), single("b"), single("c"), single("d")};
    lines.setOrder(meds);
    lines.entryOf(asMap(meds[3]))->qty = QStringLiteral("1");
    lines.entryOf(asMap(meds[3]))->cost = QStringLiteral("4");
    lines.entryOf(asMap(meds[0]))->qty = QStringLiteral("2");
    lines.entryOf(asMap(meds[0]))->cost = QStringLiteral("100");
    lines.entryOf(asMap(meds[1]))->qty = QStringLiteral("0");
    lines.entryOf(single("elsewhere"))->qty = QStringLiteral("5");
    const auto uids = [](const QList<PurchaseLines::Pair>& used) {
      QStringList out;
      for (const PurchaseLines::Pair& p : used) out << asStr(p.first.value("uid"));
      return out;
    };
    // "d" was typed first but "a" leads the kept order. The zero line "b" and the unlisted
    // "elsewhere" are left out.
    QCOMPARE(uids(lines.used()), (QStringList{"a", "d"}));
    QCOMPARE(uids(lines.used()), uids(lines.used(meds)));
    // 2 x 100 + 1 x 4. The overloads without an argument rely on the order set above and must
    // agree with those that are given the list.
    QCOMPARE(lines.total(), 204.0);
    QCOMPARE(lines.total(), lines.total(meds));

    // Putting a row in front moves the others along by one, so index 4 below is "d". The order has
    // to be set again for the lines to follow it.
    meds.prepend(single("new"));
    lines.setOrder(meds);
    lines.entryOf(asMap(meds[0]))->qty = QStringLiteral("3");
    lines.entryOf(asMap(meds[0]))->cost = QStringLiteral("1.5");
    QVERIFY(lines.clear(asMap(meds[4])));
    QCOMPARE(uids(lines.used()), (QStringList{"new", "a"}));
    // "new" adds 3 x 1.5 = 4.5 to the 200 of "a", and the cleared "d" no longer counts.
    QCOMPARE(lines.total(), 204.5);
    // The row handed back is the listed medicine's.
    QCOMPARE(asStr(lines.used().first().first.value("name")), QStringLiteral("Syrup"));
  }
};

// Nothing here needs a display, so the runner starts without a GUI application. The include below
// it brings in the meta-object code that a Q_OBJECT class defined in a source file needs.
QTEST_GUILESS_MAIN(TstPurchaseEntry)
#include "tst_purchase_entry.moc"
