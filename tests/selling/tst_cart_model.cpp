/*
 * Checks the arithmetic and rules of one bill: selling by tablet, strip or box, limits set by
 * stock, joining of lines, batch prices, discount and tax, and the stored form. Quantities are
 * counted in the smallest unit, and a line's size says how many of them make one sold item. Small
 * helpers build medicine rows, batches and stored lines; a test either adds rows to an empty bill
 * or starts from stored lines, then compares the resulting lines and the message given back. An
 * empty message means the change went through as asked.
 */
#include <QSignalSpy>
#include <QTest>

#include "selling/cart_model.h"

namespace {
// A sell-list row: tablets in strips of 10 (and boxes when pack is given), sold by the strip.
Row product(double stock, const QVariantList& batches = {}, int pack = 1, const QString& sellUnit = "strip") {
  return Row{{"uid", "m1"},          {"name", "Panadol"},   {"stock", stock},       {"price", 2.0},
             {"unit", "Tablet"},     {"pack_size", pack},   {"pack_unit", "Box"},   {"strip_size", 10},
             {"strip_unit", "Strip"}, {"sell_unit", sellUnit}, {"batches", batches}};
}

// The expiry is the same for every batch, so in these tests the order of batches is simply the
// order of the list.
Row batch(const QString& uid, double qty, double price) {
  return Row{{"uid", uid}, {"batch_no", uid.toUpper()}, {"expiry", "2030-01-01"}, {"qty", qty}, {"price", price}};
}

// A stored line of the same medicine; list defaults to the price.
Row line(double qty, int size, const QString& chosen, const QVariantList& batches, double price = 2,
         QVariant list = {}, double stock = 23) {
  Row l{{"uid", "m1"},          {"name", "Panadol"}, {"unit", "Tablet"},     {"price", price},
        {"stock", stock},       {"qty", qty},        {"batch", chosen},      {"batches", batches},
        {"strip_size", 10},     {"strip_unit", "Strip"}, {"line_size", size}};
  if (list.isValid()) l.insert("list", list);
  return l;
}

// Goes through fromJson and not add, so a bill can start in a state add would refuse, such as 26
// tablets with 23 in stock.
std::unique_ptr<CartModel> billOf(const QVariantList& lines, double discount = 0, bool percent = false) {
  return CartModel::fromJson(Row{{"lines", lines}, {"discount", discount}, {"discount_percent", percent}});
}

// "qty x size" of each line, in order.
QString shape(const CartModel& bill) {
  // The first figure is the whole quantity, not a count of items: "20x10" is two strips of ten.
  QStringList out;
  for (const CartLine& l : bill.lines()) out << QString::number(l.qty) + "x" + QString::number(l.lineSize);
  return out.join(", ");
}
}  // namespace

class TstCartModel : public QObject {
  Q_OBJECT
private slots:
  void addTakesTheSellLevel_data() {
    QTest::addColumn<double>("stock");
    QTest::addColumn<int>("adds");
    QTest::addColumn<QString>("lines");
    QTest::addColumn<QString>("message");
    QTest::newRow("a strip") << 30.0 << 1 << "10x10" << "";
    // Six tablets do not make a strip of 10, so add steps down to a single tablet instead of
    // refusing.
    QTest::newRow("6 tablets left: one tablet, not a strip") << 6.0 << 1 << "1x1" << "";
    QTest::newRow("again: the line's level once more") << 30.0 << 2 << "20x10" << "";
    QTest::newRow("no stock") << 0.0 << 1 << "" << "Panadol is out of stock.";
    // The second strip would need 20 of 15. It is refused whole, the first one stays, and the
    // message splits 15 into 1 strip and 5 tablets.
    QTest::newRow("the next strip passes the stock")
        << 15.0 << 2 << "10x10" << "Only 1 Strip + 5 Tablet of Panadol in stock.";
  }
  void addTakesTheSellLevel() {
    QFETCH(QString, lines);
    QFETCH(QString, message);
    QFETCH(double, stock);
    QFETCH(int, adds);
    CartModel bill;
    QString said;
    // Only the last message is kept; an earlier add that went wrong would show in the lines.
    for (int i = 0; i < adds; ++i) said = bill.add(product(stock, {batch("b1", stock, 2.5)}));
    QCOMPARE(shape(bill), lines);
    QCOMPARE(said, message);
    if (!bill.isEmpty()) {
      QCOMPARE(bill.lines()[0].batch, QString("b1"));
      // The batch's own price of 2.5 wins over the 2.0 on the medicine's row.
      QCOMPARE(bill.lines()[0].price, 2.5);
    }
  }

  void addLevelKeepsTheScannedLevel() {
    // Boxes of 10 tablets, 15 in stock, 6 on the bill already.
    CartModel bill;
    QVERIFY(bill.addLevel(product(15, {}, 10), 1).isEmpty());
    QCOMPARE(bill.setQty("m1", 6), QString());
    // 6 on the bill and a box of 10 make 16, above 15. Unlike add, a scanned level never steps
    // down to tablets, so the bill stays as it was.
    QCOMPARE(bill.addLevel(product(15, {}, 10), 10), QString("Only 1 Box + 5 Tablet of Panadol in stock."));
    QCOMPARE(shape(bill), QString("6x1"));
    QVERIFY(bill.addLevel(product(15, {}, 10), 1).isEmpty());
    QCOMPARE(shape(bill), QString("7x1"));

    // Two strip scans make one line of two strips; a box scan makes a line of its own.
    CartModel strips;
    // Boxes of 20 here, so that a strip and a box differ in size and cannot share a line.
    const Row p = product(100, {batch("b1", 100, 1)}, 20);
    QVERIFY(strips.addLevel(p, 10).isEmpty());
    QVERIFY(strips.addLevel(p, 10).isEmpty());
    QVERIFY(strips.addLevel(p, 20).isEmpty());
    QCOMPARE(shape(strips), QString("20x10, 20x20"));
    QCOMPARE(strips.addLevel(product(0), 10), QString("Panadol is out of stock."));
  }

  void setQtyStaysWithinStock_data() {
    QTest::addColumn<QVariantList>("lines");
    QTest::addColumn<double>("qty");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("message");
    // 25 is first cut to the 23 in stock and then down to whole strips, which gives 20.
    QTest::newRow("25 on strips of 10 with 23 in stock")
        << QVariantList{line(10, 10, "", {})} << 25.0 << "20x10" << "Only 2 Strip + 3 Tablet in stock.";
    QTest::newRow("within stock") << QVariantList{line(10, 1, "", {})} << 7.0 << "7x1" << "";
    QTest::newRow("0 removes the line") << QVariantList{line(10, 1, "", {})} << 0.0 << "" << "";
    // The other line already holds all 23, so nothing remains for this one; it goes, and the
    // message still tells why.
    QTest::newRow("nothing left for the line: removed")
        << QVariantList{line(3, 1, "", {}), line(23, 1, "b2", {})} << 5.0 << "23x1"
        << "Only 2 Strip + 3 Tablet in stock.";
  }
  void setQtyStaysWithinStock() {
    QFETCH(QString, message);
    QFETCH(QString, after);
    QFETCH(QVariantList, lines);
    QFETCH(double, qty);
    auto bill = billOf(lines);
    // The key is asked of the line itself, since the lines in the table differ in batch and size.
    QCOMPARE(bill->setQty(bill->lines()[0].key(), qty), message);
    QCOMPARE(shape(*bill), after);
  }

  void setLevelSwitchesWholeItems_data() {
    QTest::addColumn<double>("qty");
    QTest::addColumn<double>("stock");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("message");
    // 15 tablets hold one whole strip, and the 5 left over are dropped.
    QTest::newRow("15 tablets: 1 strip") << 15.0 << 23.0 << "10x10" << "";
    QTest::newRow("20 tablets: 2 strips") << 20.0 << 23.0 << "20x10" << "";
    // Less than one strip is raised to a full one, as long as the stock covers it.
    QTest::newRow("5 tablets: 1 strip") << 5.0 << 23.0 << "10x10" << "";
    // With 8 in stock even one strip is too much, so the line keeps its old level and quantity.
    QTest::newRow("no whole strip in stock: unchanged") << 5.0 << 8.0 << "5x1" << "Only 8 Tablet in stock.";
  }
  void setLevelSwitchesWholeItems() {
    QFETCH(QString, message);
    QFETCH(QString, after);
    QFETCH(double, qty);
    QFETCH(double, stock);
    auto bill = billOf({line(qty, 1, "", {}, 2, {}, stock)});
    QCOMPARE(bill->setLevel("m1", 10), message);
    QCOMPARE(shape(*bill), after);
  }

  void linesWithOneKeyAreJoined() {
    const QVariantList batches{batch("b1", 50, 2), batch("b2", 50, 2)};
    // A level switch onto a level that another line of the batch sells in.
    auto bill = billOf({line(5, 1, "b1", batches), line(10, 10, "b1", batches)});
    // The 5 tablets first become one strip of 10 and then join the line that already holds 10.
    QCOMPARE(bill->setLevel("m1@b1", 10), QString());
    QCOMPARE(shape(*bill), QString("20x10"));

    // A batch change onto a line of the same batch and level.
    bill = billOf({line(3, 1, "b1", batches), line(4, 1, "b2", batches)});
    bill->setBatch("m1@b2", "b1");
    QCOMPARE(shape(*bill), QString("7x1"));

    // A stock refresh that takes a batch away moves its line onto the first batch.
    bill = billOf({line(3, 1, "b1", batches), line(4, 1, "b2", batches)});
    QSignalSpy changed(bill.get(), &CartModel::changed);
    // b2 is missing from the new list, so its 4 tablets move to b1 and join the 3 there; listeners
    // hear of the whole refresh once.
    bill->updateStock({{"m1", 40.0}}, {{"m1", CartBatch::listOf(QVariantList{batch("b1", 40, 2)})}});
    QCOMPARE(shape(*bill), QString("7x1"));
    QCOMPARE(bill->lines()[0].stock, 40.0);
    QCOMPARE(changed.count(), 1);

    // Reading keeps the first of two lines with one key.
    bill = billOf({line(3, 1, "b1", batches), line(4, 1, "b1", batches), line(0, 1, "b2", batches),
                   Row{{"qty", 2}, {"price", 1}}});
    // Stored duplicates are not added up, or this would be 7. The line with quantity 0 and the row
    // without a uid are left out too.
    QCOMPARE(shape(*bill), QString("3x1"));
  }

  // The list price is 2.0. A price of 2.5 counts as edited, while 2.00005 is only 0.00005 away and
  // counts as the list price itself.
  void batchChangeKeepsAnEditedPrice_data() {
    QTest::addColumn<double>("price");
    QTest::addColumn<double>("after");
    QTest::newRow("edited: kept") << 2.5 << 2.5;
    QTest::newRow("within 0.0001 of the list: the new batch's") << 2.00005 << 3.0;
  }
  void batchChangeKeepsAnEditedPrice() {
    QFETCH(double, after);
    QFETCH(double, price);
    auto bill = billOf({line(4, 1, "b1", {batch("b1", 50, 2), batch("b2", 50, 3)}, price, 2.0)});
    bill->setBatch("m1@b1", "b2");
    QCOMPARE(bill->lines()[0].batch, QString("b2"));
    // The list price follows the batch in both rows; only the selling price may stay behind.
    QCOMPARE(bill->lines()[0].list, 3.0);
    QCOMPARE(bill->lines()[0].price, after);
  }

  void addFromBatchAddsOneItemOfTheLevel() {
    const QVariantList batches{batch("b1", 15, 2), batch("b2", 15, 3)};
    auto bill = billOf({line(10, 10, "b1", batches, 2, {}, 30)});
    // This key names the medicine, the batch and the line size. One more strip is added from b2,
    // on a line of its own because the batch differs.
    QVERIFY(bill->addFromBatch("m1@b1#10", "b2").isEmpty());
    QCOMPARE(shape(*bill), QString("10x10, 10x10"));
    QCOMPARE(bill->lines()[1].batch, QString("b2"));
    QCOMPARE(bill->lines()[1].price, 3.0);
    QVERIFY(bill->addFromBatch("m1@b1#10", "b2").isEmpty());
    // b2 now has 20 tablets against a batch quantity of 15. The limit here is the medicine's stock
    // of 30, which b1 and b2 use up together.
    QCOMPARE(shape(*bill), QString("10x10, 20x10"));
    QCOMPARE(bill->addFromBatch("m1@b1#10", "b2"), QString("Only 3 Strip of Panadol in stock."));
  }

  void storedFormReadsBack() {
    auto bill = billOf({line(10, 10, "b1", {batch("b1", 50, 2)}, 2.5, 2.0)}, 5, true);
    bill->setCustomer("c1", "Ayesha", "0300", 120);
    bill->setPayMode("partial");
    bill->setPaidText("50");
    bill->setNote("Deliver");
    // Called for its effect: the bill gets a retry reference, so the stored form has one to carry.
    bill->saleRef();
    const Row json = bill->toJson();
    // Comparing the whole maps catches a value that is lost or altered on reading, though not one
    // that toJson itself leaves out.
    QCOMPARE(CartModel::fromJson(json)->toJson(), json);

    // Mistyped or unknown values take their defaults.
    auto odd = CartModel::fromJson(
        Row{{"id", "  "}, {"number", -3}, {"pay", "credit"}, {"discount", -4}, {"quote", "1"}, {"ref", " "}});
    // A blank id is replaced by a new one, so a bill never goes without.
    QVERIFY(!odd->id().isEmpty());
    QCOMPARE(odd->number(), 1);
    QCOMPARE(odd->pay(), QString("full"));
    QCOMPARE(odd->method(), QString("cash"));
    QCOMPARE(odd->discount(), 0.0);
    // The text "1" is accepted as true, whereas the unknown pay mode and the negative numbers
    // above fall back to their defaults.
    QVERIFY(odd->quote());
    QVERIFY(odd->ref().isEmpty());
  }

  void walkInCustomerPaysInFull() {
    CartModel bill;
    bill.setCustomer("c1", "Ayesha", "0300", 0);
    bill.setPayMode("udhaar");
    bill.setWalkIn("Someone", "");
    // A chosen customer wins: the walk-in name is ignored and the pay mode stays.
    QCOMPARE(bill.customerName(), QString("Ayesha"));
    QCOMPARE(bill.pay(), QString("udhaar"));
    bill.setCustomer();
    // Without arguments setCustomer takes the customer off, and the pay mode returns to full along
    // with it.
    QCOMPARE(bill.pay(), QString("full"));
    bill.setWalkIn("Bilal", "0311");
    QCOMPARE(bill.label(), QString("Bilal"));
  }

  void retryReferenceFollowsChanges() {
    CartModel bill;
    bill.add(product(30));
    const QString ref = bill.saleRef();
    QVERIFY(!ref.isEmpty());
    // Asking again gives the same reference, so a repeated save can be recognised as the same
    // sale.
    QCOMPARE(bill.saleRef(), ref);
    bill.setQuote(true);
    bill.setQuote(false);
    // Switching to a quotation and back leaves the lines alone, so the reference survives; ref
    // only reads it and makes none.
    QCOMPARE(bill.ref(), ref);
    bill.setQty("m1", 20);
    // With another quantity the old reference no longer fits the bill, so it is dropped and the
    // next saleRef makes a different one.
    QVERIFY(bill.ref().isEmpty());
    QVERIFY(bill.saleRef() != ref);
  }

  void clearKeepsTheNumber() {
    CartModel bill(QString(), 4);
    const QString id = bill.id();
    bill.add(product(30));
    bill.setQuote(true);
    bill.setDiscount(false, 5);
    QVERIFY(!bill.isBlank());
    bill.clear();
    QVERIFY(bill.isBlank());
    // The new id sets the emptied bill apart from the one before it, while the number stays with
    // its place in the book.
    QVERIFY(bill.id() != id);
    QCOMPARE(bill.number(), 4);
    QVERIFY(!bill.quote());
    QCOMPARE(bill.label(), QString("Bill 4"));
  }

  // The split and the totals, priced as the stored sale will be.
  void splitAndTotals_data() {
    QTest::addColumn<QVariantList>("lines");
    QTest::addColumn<double>("discount");
    QTest::addColumn<bool>("percent");
    QTest::addColumn<double>("taxPercent");
    QTest::addColumn<QVariantList>("lineTotals");
    QTest::addColumn<QVariantList>("overflow");
    QTest::addColumn<QVariantList>("totals");  // subtotal, discount, tax, total

    const QVariantList ab{batch("a", 20, 1), batch("b", 15, 1.2)};
    // 20 at 1 plus 10 at 1.2 make 32; the overflow is the 10 tablets the chosen batch could not
    // cover.
    QTest::newRow("30 over batches of 20 and 15")
        << QVariantList{line(30, 1, "a", ab, 1)} << 0.0 << false << 0.0 << QVariantList{32.0}
        << QVariantList{10.0} << QVariantList{32.0, 0.0, 0.0, 32.0};
    const QVariantList shared{batch("a", 25, 1), batch("b", 15, 1.5)};
    // Lines draw on a batch in order: the first takes 20 of a's 25, the second gets the last 5 at
    // 1 and 5 more from b at 1.5, which is 12.5.
    QTest::newRow("two lines share a batch")
        << QVariantList{line(20, 10, "a", shared, 1), line(10, 1, "a", shared, 1)} << 0.0 << false << 0.0
        << QVariantList{20.0, 12.5} << QVariantList{0.0, 5.0} << QVariantList{32.5, 0.0, 0.0, 32.5};
    QTest::newRow("beyond every batch: the line's price")
        << QVariantList{line(12, 1, "a", {batch("a", 8, 1)}, 1)} << 0.0 << false << 0.0 << QVariantList{12.0}
        << QVariantList{4.0} << QVariantList{12.0, 0.0, 0.0, 12.0};
    // The price of 2 differs from the list price of 1, so all 30 tablets cost 2; the split still
    // reports 10 beyond the batch.
    QTest::newRow("re-priced: its own price throughout")
        << QVariantList{line(30, 1, "a", ab, 2, 1.0)} << 0.0 << false << 0.0 << QVariantList{60.0}
        << QVariantList{10.0} << QVariantList{60.0, 0.0, 0.0, 60.0};
    // The split starts with the first batch on offer. The overflow is 0 because there is no chosen
    // batch left to run past.
    QTest::newRow("chosen batch no longer offered")
        << QVariantList{line(30, 1, "gone", ab, 1)} << 0.0 << false << 0.0 << QVariantList{32.0}
        << QVariantList{0.0} << QVariantList{32.0, 0.0, 0.0, 32.0};
    // The price is rounded per strip before multiplying: 3.333 becomes 3.33, and two strips make
    // 6.66.
    QTest::newRow("20 tablets in strips of 10 at 0.3333")
        << QVariantList{line(20, 10, "", {}, 0.3333)} << 0.0 << false << 0.0 << QVariantList{6.66}
        << QVariantList{0.0} << QVariantList{6.66, 0.0, 0.0, 6.66};
    // Sold singly, the same 20 tablets are rounded once at the end: 6.666 becomes 6.67.
    QTest::newRow("20 single tablets at 0.3333")
        << QVariantList{line(20, 1, "", {}, 0.3333)} << 0.0 << false << 0.0 << QVariantList{6.67}
        << QVariantList{0.0} << QVariantList{6.67, 0.0, 0.0, 6.67};
    // The discount stops at the subtotal of 20, so the tax is taken on 0 and the total cannot go
    // negative.
    QTest::newRow("150 percent off: total 0")
        << QVariantList{line(10, 1, "", {}, 2)} << 150.0 << true << 10.0 << QVariantList{20.0} << QVariantList{0.0}
        << QVariantList{20.0, 20.0, 0.0, 0.0};
    QTest::newRow("an amount above the subtotal is cut")
        << QVariantList{line(10, 1, "", {}, 2)} << 25.0 << false << 0.0 << QVariantList{20.0} << QVariantList{0.0}
        << QVariantList{20.0, 20.0, 0.0, 0.0};
    // 100 less 10 leaves 90, and 10 percent of that is 9, so the total is 99.
    QTest::newRow("tax after the discount")
        << QVariantList{line(50, 1, "", {}, 2)} << 10.0 << false << 10.0 << QVariantList{100.0}
        << QVariantList{0.0} << QVariantList{100.0, 10.0, 9.0, 99.0};
    QTest::newRow("empty bill") << QVariantList{} << 5.0 << false << 10.0 << QVariantList{} << QVariantList{}
                                << QVariantList{0.0, 0.0, 0.0, 0.0};
  }
  void splitAndTotals() {
    QFETCH(QVariantList, lines);
    QFETCH(double, discount);
    QFETCH(bool, percent);
    QFETCH(double, taxPercent);
    QFETCH(QVariantList, lineTotals);
    QFETCH(QVariantList, overflow);
    QFETCH(QVariantList, totals);
    auto bill = billOf(lines, discount, percent);
    // QCOMPARE leaves the test on a mismatch, so the loop below never indexes past the bill's
    // lines.
    QCOMPARE(bill->lines().size(), lineTotals.size());
    for (int i = 0; i < lineTotals.size(); ++i) {
      QCOMPARE(bill->lineTotal(bill->lines()[i]), lineTotals[i].toDouble());
      QCOMPARE(bill->overflow(bill->lines()[i]), overflow[i].toDouble());
    }
    QCOMPARE(bill->subtotal(), totals[0].toDouble());
    QCOMPARE(bill->discountAmount(), totals[1].toDouble());
    // The tax rate is passed with each call and is not part of the bill.
    QCOMPARE(bill->tax(taxPercent), totals[2].toDouble());
    QCOMPARE(bill->total(taxPercent), totals[3].toDouble());
  }
};

QTEST_GUILESS_MAIN(TstCartModel)
#include "tst_cart_model.moc"
