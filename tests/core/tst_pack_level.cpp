/*
 * Checks how quantities and prices are put into a medicine's packing levels, such as box, strip
 * and tablet. Fmt first turns a row's sizes and names into a list of levels, largest first and
 * ending with the single unit; the other functions use such a list to split a count, choose a
 * level or write a rate. Quantities and prices are per unit throughout, and a level's size is its
 * number of units. The two helpers below build the usual medicine, and the tests share no changing
 * state, so their order doesn't matter.
 */
#include <QtTest>

#include "core/fmt.h"

namespace {
// Each size counts tablets, not the next smaller level: the box is 100, not 10 strips. The
// expected lists in this file keep the same order, largest first.
PackLevels boxStripTablet() {
  return {{"pack", "Box", 100}, {"strip", "Strip", 10}, {"unit", "Tablet", 1}};
}
// The sizes are QVariants so that a test can pass a null, a blank or a text, as a stored row might
// hold.
Row medicine(const QVariant& pack, const QVariant& strip, const QVariantMap& more = {}) {
  Row m{{"unit", "Tablet"}, {"pack_size", pack}, {"pack_unit", "Box"}, {"strip_size", strip}, {"strip_unit", "Strip"}};
  // insert replaces a value already there, so an entry in more wins over the ones set above.
  for (auto it = more.begin(); it != more.end(); ++it) m.insert(it.key(), it.value());
  return m;
}
}  // namespace

// The data tables carry PackLevels inside a QVariant. The macro specialises a Qt template, so it
// stands outside the unnamed namespace and before the class that uses the type.
Q_DECLARE_METATYPE(PackLevels)

class TstPackLevel : public QObject {
  Q_OBJECT
private slots:
  void label() {
    // The extra parentheses keep the commas within the braces from splitting the macro's
    // arguments. A size of 1 adds nothing to the name, so the unit's label is the name alone.
    QCOMPARE((PackLevel{"strip", "Strip", 10}.label()), QString("Strip of 10"));
    QCOMPARE((PackLevel{"unit", "Tablet", 1}.label()), QString("Tablet"));
  }

  // A size is a whole number of at least 1 whatever the row holds, so it can be divided by without
  // a check.
  void packSize_data() {
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("expected");
    QTest::newRow("null") << QVariant() << 1;
    QTest::newRow("empty") << QVariant("") << 1;
    QTest::newRow("text 0") << QVariant("0") << 1;
    // Cut to a whole number this would be 0, so the lower limit of 1 applies.
    QTest::newRow("half") << QVariant(0.5) << 1;
    QTest::newRow("negative") << QVariant(-10) << 1;
    // The fraction is cut off, not rounded: 12.9 gives 12.
    QTest::newRow("text 12.9") << QVariant("12.9") << 12;
    QTest::newRow("number") << QVariant(100) << 100;
    // Too big for an int, where a plain cast would be undefined in C++, so the largest int is
    // expected.
    QTest::newRow("huge") << QVariant(1e300) << INT_MAX;
  }
  void packSize() {
    QFETCH(QVariant, value);
    QFETCH(int, expected);
    QCOMPARE(Fmt::packSize(value), expected);
  }

  // A null, an empty text or one of blanks only takes the level's default name; any other name is
  // kept, without the blanks around it.
  void names() {
    QCOMPARE(Fmt::packName(QVariant()), QString("Box"));
    QCOMPARE(Fmt::stripName("   "), QString("Strip"));
    QCOMPARE(Fmt::unitName(""), QString("Unit"));
    QCOMPARE(Fmt::unitName("  Capsule "), QString("Capsule"));
    QCOMPARE(Fmt::packName("Carton"), QString("Carton"));
  }

  void levels_data() {
    QTest::addColumn<QVariant>("unit");
    QTest::addColumn<QVariant>("pack");
    QTest::addColumn<QVariant>("strip");
    QTest::addColumn<PackLevels>("expected");
    QTest::newRow("three levels") << QVariant("Tablet") << QVariant(100) << QVariant(10) << boxStripTablet();
    // A strip must be smaller than the pack to be a level of its own; at 10 and 10 only the box
    // stays.
    QTest::newRow("strip as big as pack")
        << QVariant("Tablet") << QVariant(10) << QVariant(10)
        << PackLevels{{"pack", "Box", 10}, {"unit", "Tablet", 1}};
    // A blank size counts as 1, which is no more than the unit itself, so the pack drops out and
    // the strip becomes the largest level.
    QTest::newRow("no pack") << QVariant("Tablet") << QVariant("") << QVariant(10)
                             << PackLevels{{"strip", "Strip", 10}, {"unit", "Tablet", 1}};
    QTest::newRow("unit only") << QVariant("Bottle") << QVariant(1) << QVariant() << PackLevels{{"unit", "Bottle", 1}};
    // Sizes given as text are read as numbers and cut: "12.7" gives a strip of 12. The null unit
    // name becomes "Unit".
    QTest::newRow("text sizes") << QVariant() << QVariant("24") << QVariant("12.7")
                                << PackLevels{{"pack", "Box", 24}, {"strip", "Strip", 12}, {"unit", "Unit", 1}};
  }
  void levels() {
    QFETCH(QVariant, unit);
    QFETCH(QVariant, pack);
    QFETCH(QVariant, strip);
    QFETCH(PackLevels, expected);
    QCOMPARE(Fmt::levels(unit, pack, "Box", strip, "Strip"), expected);
  }

  void blankNamesTakeDefaults() {
    QCOMPARE(Fmt::levels(" ", 100, "", 10, QVariant()),
             (PackLevels{{"pack", "Box", 100}, {"strip", "Strip", 10}, {"unit", "Unit", 1}}));
  }

  void levelsOfRows() {
    QCOMPARE(Fmt::levelsOf(medicine(100, 10)), boxStripTablet());
    // The unit alone doesn't count: a row has levels once it has a pack or a strip above the unit.
    QVERIFY(Fmt::hasLevels(medicine(100, 10)));
    QVERIFY(!Fmt::hasLevels(medicine(1, 1)));
    QVERIFY(!Fmt::hasLevels(Row{}));
    // A line's own pack_size is the level it was entered in; the medicine's pack wins.
    Row line = medicine(10, 10, {{"med_pack_size", 100}});
    // The box of 100 comes from med_pack_size. The line's own pack_size of 10 would have left no
    // room for the strip.
    QCOMPARE(Fmt::itemLevels(line), boxStripTablet());
    // A null and a missing med_pack_size are treated alike: the line's pack_size of 10 is used,
    // and the strip, being as big, drops out.
    line["med_pack_size"] = QVariant();
    QCOMPARE(Fmt::itemLevels(line), (PackLevels{{"pack", "Box", 10}, {"unit", "Tablet", 1}}));
    line.remove("med_pack_size");
    QCOMPARE(Fmt::itemLevels(line), (PackLevels{{"pack", "Box", 10}, {"unit", "Tablet", 1}}));
  }

  void levelOfSize() {
    const PackLevels ls = boxStripTablet();
    QCOMPARE(Fmt::levelOfSize(ls, 10).key, QString("strip"));
    QCOMPARE(Fmt::levelOfSize(ls, 100).key, QString("pack"));
    // The size must match exactly. No level has 12, so the unit is the answer rather than the
    // nearest level.
    QCOMPARE(Fmt::levelOfSize(ls, 12).key, QString("unit"));
    // Even an empty list gives a usable level, a "Unit" of 1.
    QCOMPARE(Fmt::levelOfSize({}, 12), (PackLevel{"unit", "Unit", 1}));
  }

  // The row's own choice wins if the medicine has that level. Otherwise buying starts at the
  // largest level, and selling at the strip if there is one, else at the unit.
  void startLevel_data() {
    QTest::addColumn<Row>("med");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    const Row boxOnly = medicine(10, 1);
    QTest::newRow("sell, box and tablet") << boxOnly << "sell_unit" << "Tablet";
    QTest::newRow("buy, box and tablet") << boxOnly << "buy_unit" << "Box";
    QTest::newRow("sell names pack") << medicine(10, 1, {{"sell_unit", "pack"}}) << "sell_unit" << "Box";
    QTest::newRow("sell, three levels") << medicine(100, 10) << "sell_unit" << "Strip";
    QTest::newRow("buy, three levels") << medicine(100, 10) << "buy_unit" << "Box";
    QTest::newRow("buy, strip only") << medicine(1, 10) << "buy_unit" << "Strip";
    QTest::newRow("buy names unit") << medicine(100, 10, {{"buy_unit", "unit"}}) << "buy_unit" << "Tablet";
    // The row asks for a pack, but a pack of 1 is no level, so the choice is passed over and the
    // usual start for selling applies.
    QTest::newRow("names a missing level") << medicine(1, 10, {{"sell_unit", "pack"}}) << "sell_unit" << "Strip";
    QTest::newRow("unit only") << medicine(1, 1) << "buy_unit" << "Tablet";
  }
  void startLevel() {
    QFETCH(Row, med);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    QCOMPARE(Fmt::startLevel(med, key).name, expected);
  }

  // Turns a count of units into a count of a level when the level is switched: 35 tablets in
  // strips of 10 give 3. A positive quantity never falls to 0, so 5 tablets give 1 strip, while
  // zero and less give 0.
  void switchCount_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<double>("qty");
    QTest::addColumn<double>("expected");
    QTest::newRow("rounds down") << 10 << 35.0 << 3.0;
    QTest::newRow("exact") << 10 << 30.0 << 3.0;
    QTest::newRow("at least one") << 10 << 5.0 << 1.0;
    QTest::newRow("nothing") << 10 << 0.0 << 0.0;
    QTest::newRow("negative") << 10 << -20.0 << 0.0;
    // A size of 0 is taken as 1, which avoids dividing by zero.
    QTest::newRow("size 0") << 0 << 5.0 << 5.0;
    // The product is meant to be 9 but may come out a hair below it in floating point; plain
    // rounding down would then give 2 instead of 3.
    QTest::newRow("near whole") << 3 << 0.3 * 3 * 10 << 3.0;
    QTest::newRow("unit fraction") << 1 << 2.5 << 2.0;
  }
  void switchCount() {
    QFETCH(int, size);
    QFETCH(double, qty);
    QFETCH(double, expected);
    QCOMPARE(Fmt::switchCount(size, qty), expected);
  }

  void levelsQty_data() {
    QTest::addColumn<QVariant>("qty");
    QTest::addColumn<PackLevels>("levels");
    QTest::addColumn<QString>("expected");
    const PackLevels bst = boxStripTablet();
    // The largest level is taken out first: 235 leaves 35 after 2 boxes, then 5 after 3 strips.
    QTest::newRow("all three") << QVariant(235) << bst << "2 Box + 3 Strip + 5 Tablet";
    // Levels with a count of 0 are left out, except that a quantity of zero still reads "0
    // Tablet".
    QTest::newRow("whole boxes") << QVariant(200) << bst << "2 Box";
    QTest::newRow("half a tablet") << QVariant(0.5) << bst << "0.5 Tablet";
    QTest::newRow("zero") << QVariant(0) << bst << "0 Tablet";
    // A negative quantity is not split into levels but given in units.
    QTest::newRow("negative") << QVariant(-5) << bst << "-5 Tablet";
    // Rounding has to come before the split, or this would read as 9 strips and nearly 10 tablets.
    QTest::newRow("just below a box") << QVariant(99.99999999) << bst << "1 Box";
    QTest::newRow("just above five") << QVariant(5.00001) << bst << "5 Tablet";
    // A fraction stays with the unit: 12.5 leaves 2.5 tablets after one strip.
    QTest::newRow("strip and fraction") << QVariant(12.5) << bst << "1 Strip + 2.5 Tablet";
    QTest::newRow("text") << QVariant("110") << bst << "1 Box + 1 Strip";
    QTest::newRow("one level") << QVariant(12) << PackLevels{{"unit", "Tablet", 1}} << "12 Tablet";
    QTest::newRow("no levels") << QVariant(3) << PackLevels{} << "3 Unit";
    QTest::newRow("null") << QVariant() << bst << "0 Tablet";
  }
  void levelsQty() {
    QFETCH(QVariant, qty);
    QFETCH(PackLevels, levels);
    QFETCH(QString, expected);
    QCOMPARE(Fmt::levelsQty(qty, levels), expected);
  }

  void stockOf() {
    QCOMPARE(Fmt::stockOf(medicine(100, 10, {{"stock", 235}})), QString("2 Box + 3 Strip + 5 Tablet"));
    // The second argument names the column to read; without it the stock column is used, and a row
    // that has no such column counts as 0.
    QCOMPARE(Fmt::stockOf(medicine(100, 10, {{"left", 30}}), "left"), QString("3 Strip"));
    QCOMPARE(Fmt::stockOf(medicine(100, 10)), QString("0 Tablet"));
  }

  // The count just before " x " is of the level the rate is for: a line charged at a level's
  // rate reads in that level, any other as the units its unit price multiplies.
  void levelLine_data() {
    QTest::addColumn<QVariant>("qty");
    QTest::addColumn<QVariant>("price");
    QTest::addColumn<PackLevels>("levels");
    QTest::addColumn<int>("size");
    QTest::addColumn<QVariant>("amount");  // none: not checked against one
    QTest::addColumn<QString>("per");
    QTest::addColumn<QString>("qtyText");
    QTest::addColumn<QString>("text");
    const PackLevels bst = boxStripTablet();
    const PackLevels one{{"unit", "Bottle", 1}};
    const QVariant none;
    // 30 tablets are exactly 3 strips of 10, so the line reads in strips at 10 x 1.2 = 12.
    QTest::newRow("whole strips") << QVariant(30) << QVariant(1.2) << bst << 10 << none << "Strip" << "3 Strip"
                                  << "3 Strip x 12";
    // 35 tablets are no whole number of strips, so the count is repeated in tablets beside the
    // tablet's price.
    QTest::newRow("mixed") << QVariant(35) << QVariant(1.2) << bst << 10 << none << "Tablet" << "3 Strip + 5 Tablet"
                           << "3 Strip + 5 Tablet, 35 Tablet x 1.20";
    QTest::newRow("no such level") << QVariant(36) << QVariant(1.2) << bst << 12 << none << "Tablet"
                                   << "3 Strip + 6 Tablet" << "3 Strip + 6 Tablet, 36 Tablet x 1.20";
    // The box's rate of 12.345 is shown as 12.35, and 2 x 12.35 gives the 24.70 charged, so the
    // line may read in boxes.
    QTest::newRow("rate rounded") << QVariant(200) << QVariant(0.12345) << bst << 100 << QVariant(24.70) << "Box"
                                  << "2 Box" << "2 Box x 12.35";
    QTest::newRow("entered in units") << QVariant(30) << QVariant(1.2) << bst << 1 << none << "Tablet" << "3 Strip"
                                      << "3 Strip, 30 Tablet x 1.20";
    // The quantity already reads in tablets, so it isn't written a second time.
    QTest::newRow("below a strip") << QVariant(7) << QVariant(1.2) << bst << 1 << none << "Tablet" << "7 Tablet"
                                   << "7 Tablet x 1.20";
    QTest::newRow("one level") << QVariant(2.5) << QVariant(120) << one << 1 << none << "Bottle" << "2.5 Bottle"
                               << "2.5 Bottle x 120";
    // Zero would divide evenly by 10, yet it reads in the unit and not as 0 strips.
    QTest::newRow("nothing") << QVariant(0) << QVariant(1.2) << bst << 10 << none << "Tablet" << "0 Tablet"
                             << "0 Tablet x 1.20";
    QTest::newRow("near whole") << QVariant(29.99999) << QVariant("2") << bst << 10 << none << "Strip" << "3 Strip"
                                << "3 Strip x 20";
    // 20 x 1.7444 is 34.888, charged as 34.89. With the price cut to 1.74 the line would come to
    // 34.80, so the further decimals are shown.
    QTest::newRow("paise beyond the paisa") << QVariant(20) << QVariant(1.7444) << bst << 1 << QVariant(34.89)
                                            << "Tablet" << "2 Strip" << "2 Strip, 20 Tablet x 1.7444";
    // Two batches of one strip line, 15 and 35 tablets, each charged by the unit: the strip's
    // rate would make 87.20 of the 87.22 charged.
    QTest::newRow("strips charged by the unit") << QVariant(50) << QVariant(1.7444) << bst << 10 << QVariant(87.22)
                                                << "Tablet" << "5 Strip" << "5 Strip, 50 Tablet x 1.7444";
    // Lines folded into one whose paise add up past a paisa: the rate that was charged.
    QTest::newRow("folded past a paisa") << QVariant(15) << QVariant(1.7444) << bst << 1 << QVariant(26.13)
                                         << "Tablet" << "1 Strip + 5 Tablet" << "1 Strip + 5 Tablet, 15 Tablet x 1.742";
  }
  void levelLine() {
    QFETCH(QVariant, qty);
    QFETCH(QVariant, price);
    QFETCH(PackLevels, levels);
    QFETCH(int, size);
    QFETCH(QVariant, amount);
    QFETCH(QString, per);
    QFETCH(QString, qtyText);
    QFETCH(QString, text);
    // A null amount becomes nullopt, meaning there is no charge to compare with. When an amount is
    // given and the price doesn't lead to it, the rate comes from the amount: 26.13 over 15
    // tablets gives 1.742, not 1.7444.
    const LevelLine l = Fmt::levelLine(qty, price, levels, size,
                                       amount.isValid() ? std::optional<double>(amount.toDouble()) : std::nullopt);
    QCOMPARE(l.per, per);
    QCOMPARE(l.qty, qtyText);
    QCOMPARE(l.text(), text);
    // The currency belongs right after the " x ". Cutting the expected text there and putting "Rs
    // " in between spares a further column in the table.
    QCOMPARE(l.text("Rs"), text.section(" x ", 0, 0) + " x Rs " + text.section(" x ", 1));
  }

  void itemLine() {
    // A purchase line entered in boxes, shown at its cost.
    Row line = medicine(10, 1, {{"qty", 200}, {"cost", 0.5}, {"price", 0.8}, {"med_pack_size", 100}});
    // From here the line has a box of 100 and strips of 10, and pack_size says that it was entered
    // in boxes.
    line["pack_size"] = 100;
    line["strip_size"] = 10;
    // The cost is per tablet, so the box's rate is 100 x 0.5 = 50, and 200 tablets are 2 boxes.
    LevelLine l = Fmt::itemLine(line, "cost");
    QCOMPARE(l.per, QString("Box"));
    QCOMPARE(l.qty, QString("2 Box"));
    QCOMPARE(l.rate, 50.0);
    // Without a column name the rate comes from price: 100 x 0.8 = 80.
    l = Fmt::itemLine(line);
    QCOMPARE(l.rate, 80.0);
    // Entered in strips; the line's own pack_size is the strip.
    line["pack_size"] = 10;
    // The box is still known from med_pack_size, so a pack_size of 10 now points to the strip: 3
    // strips at 10 x 0.8 = 8.
    line["qty"] = 30;
    l = Fmt::itemLine(line);
    QCOMPARE(l.qty, QString("3 Strip"));
    QCOMPARE(l.rate, 8.0);
    // Its amount is what the strips were charged: it reads in strips.
    line["amount"] = 24.0;
    QCOMPARE(Fmt::itemLine(line).text(), QString("3 Strip x 8"));
    // No entered level.
    line.remove("pack_size");
    // With no entered level the line falls back to tablets, though 30 of them still make whole
    // strips. The amount of 24 set above fits here too: 30 x 0.80.
    l = Fmt::itemLine(line);
    QCOMPARE(l.per, QString("Tablet"));
    QCOMPARE(l.text(), QString("3 Strip, 30 Tablet x 0.80"));
  }

  // A rate has no decimals when whole and at least two otherwise, with more only where the value
  // needs them.
  void rate_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("whole") << 40.0 << "40";
    QTest::newRow("paise") << 5.5 << "5.50";
    QTest::newRow("beyond the paisa") << 1.7444 << "1.7444";
    QTest::newRow("a tenth of a paisa") << 0.001 << "0.001";
    QTest::newRow("grouped") << 12345.125 << "12,345.125";
    // The sum is slightly more than 0.3 in floating point, and that remainder must not show as
    // extra decimals.
    QTest::newRow("float noise") << 0.1 + 0.2 << "0.30";
    // At six places this is 1.742000, and the zeros at the end are dropped.
    QTest::newRow("six places") << 1.7420001 << "1.742";
  }
  void rate() {
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(Fmt::rate(value), expected);
  }

  void packingText_data() {
    QTest::addColumn<PackLevels>("levels");
    QTest::addColumn<QString>("expected");
    QTest::newRow("three") << boxStripTablet() << "1 Box = 10 Strip = 100 Tablet";
    // Only whole strips are counted: 25 tablets hold 2 strips of 10, and the 5 left over are not
    // mentioned.
    QTest::newRow("uneven") << PackLevels{{"pack", "Box", 25}, {"strip", "Strip", 10}, {"unit", "Tablet", 1}}
                            << "1 Box = 2 Strip = 25 Tablet";
    QTest::newRow("two") << PackLevels{{"strip", "Strip", 10}, {"unit", "Tablet", 1}} << "1 Strip = 10 Tablet";
    // A single level has nothing to be equal to, so the text is empty.
    QTest::newRow("unit only") << PackLevels{{"unit", "Tablet", 1}} << "";
    QTest::newRow("none") << PackLevels{} << "";
  }
  void packingText() {
    QFETCH(PackLevels, levels);
    QFETCH(QString, expected);
    QCOMPARE(Fmt::packingText(levels), expected);
  }

  // Gives the same text as packingText, but straight from a medicine's row.
  void packLabel() {
    QCOMPARE(Fmt::packLabel(medicine(100, 10)), QString("1 Box = 10 Strip = 100 Tablet"));
    QCOMPARE(Fmt::packLabel(medicine(1, 1)), QString());
  }

  void priceRange_data() {
    QTest::addColumn<Row>("med");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no range") << Row{{"price", 12}} << "Rs 12";
    QTest::newRow("range") << Row{{"price", 12}, {"price_min", 12}, {"price_max", 13.5}} << "Rs 12 to 13.50";
    // The two ends differ by less than half a paisa and would both be written as 12, so a single
    // price is shown.
    QTest::newRow("range under half a paisa") << Row{{"price", 12}, {"price_min", 12}, {"price_max", 12.004}}
                                              << "Rs 12";
    // A bound that is missing is replaced by the price itself, whichever end it is.
    QTest::newRow("only max") << Row{{"price", 12}, {"price_max", 15}} << "Rs 12 to 15";
    QTest::newRow("only min") << Row{{"price", 12}, {"price_min", 10.5}} << "Rs 10.50 to 12";
    QTest::newRow("null bounds") << Row{{"price", 12}, {"price_min", QVariant()}, {"price_max", QVariant()}}
                                 << "Rs 12";
    QTest::newRow("grouped") << Row{{"price", 1500}, {"price_min", 1200}, {"price_max", 1500}} << "Rs 1,200 to 1,500";
    QTest::newRow("no price") << Row{} << "Rs 0";
  }
  void priceRange() {
    QFETCH(Row, med);
    QFETCH(QString, expected);
    QCOMPARE(Fmt::priceRange(med, "Rs"), expected);
  }

  // The first price is for a whole level and the second for the unit, which alone carries the
  // range. A medicine with no level above the unit shows just the range.
  void packPrice_data() {
    QTest::addColumn<Row>("med");
    QTest::addColumn<QString>("expected");
    QTest::newRow("unit only") << medicine(1, 1, {{"price", 12}, {"price_min", 12}, {"price_max", 13.5}})
                               << "Rs 12 to 13.50";
    // The row names no sell_unit, so the strip is taken as in startLevel: 10 x 1.2 = 12.
    QTest::newRow("sells by strip") << medicine(100, 10, {{"price", 1.2}}) << "Rs 12 per Strip, Rs 1.20 per Tablet";
    // The unit's price is shown in any case, so a medicine sold by the unit gets the price of its
    // first level, the box, in front.
    QTest::newRow("sells by unit: first level")
        << medicine(100, 1, {{"price", 1.2}, {"sell_unit", "unit"}}) << "Rs 120 per Box, Rs 1.20 per Tablet";
    // The strip's price follows next_price when there is one: 10 x 1.5 = 15, not the 12 that price
    // would give.
    QTest::newRow("next batch price")
        << medicine(100, 10, {{"price", 1.2}, {"next_price", 1.5}, {"price_min", 1.2}, {"price_max", 1.5}})
        << "Rs 15 per Strip, Rs 1.20 to 1.50 per Tablet";
    // A null next_price counts as none, so the strip goes back to 10 x 1.2 = 12.
    QTest::newRow("null next price") << medicine(100, 10, {{"price", 1.2}, {"next_price", QVariant()}})
                                     << "Rs 12 per Strip, Rs 1.20 per Tablet";
  }
  void packPrice() {
    QFETCH(Row, med);
    QFETCH(QString, expected);
    QCOMPARE(Fmt::packPrice(med, "Rs"), expected);
  }
};

// Runs without an application object, so a test added here can't rely on an event loop.
QTEST_APPLESS_MAIN(TstPackLevel)
#include "tst_pack_level.moc"
