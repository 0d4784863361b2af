/*
 * Checks the charts at two levels. The arithmetic (rounding the axis, choosing a bar from an x
 * position, placing bars and labels) is called directly with plain numbers through static
 * functions. Real SalesChart widgets are then painted, pressed and dragged, and the result is
 * compared with a layout worked out from the same values and width. Painted text is read back
 * through DrawnText, whose recording has to be on while the chart paints.
 */
#include <QApplication>
#include <QFontMetrics>
#include <algorithm>
#include <QImage>
#include <QMouseEvent>
#include <QTest>

#include "widgets/charts/bar_list.h"
#include "widgets/charts/sales_chart.h"
#include "widgets/text/drawn_text.h"
#include "widgets/theme/app_theme.h"

namespace {
QString S(const char* s) { return QString::fromLatin1(s); }
const QColor kBar(0x7F, 0xD8, 0xC6);
const QColor kPicked(0x0B, 0x6E, 0x63);

// Gives the labels "1" to "n", so the bar at index i is labelled i + 1.
QStringList dayLabels(int n) {
  QStringList out;
  for (int i = 0; i < n; ++i) out << QString::number(i + 1);
  return out;
}
}  // namespace

class TstCharts : public QObject {
  Q_OBJECT

private slots:
  // Applied once before the first test, so that all the charts here are measured and painted under
  // the same theme.
  void initTestCase() { AppTheme::apply(*qApp); }

  void niceAxisTop_data() {
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("nice");
    QTest::newRow("0.3") << 0.3 << 0.5;
    QTest::newRow("7") << 7.0 << 10.0;
    // The result is the next of 1, 2, 2.5, 5 or 10 times a power of ten: 1234 goes up to 2000 and
    // 2600 to 5000, while a value already on such a step, like 2500, stays.
    QTest::newRow("1234") << 1234.0 << 2000.0;
    QTest::newRow("2500") << 2500.0 << 2500.0;
    QTest::newRow("2600") << 2600.0 << 5000.0;
    QTest::newRow("1") << 1.0 << 1.0;
    QTest::newRow("10000") << 10000.0 << 10000.0;
    QTest::newRow("0.012") << 0.012 << 0.02;
  }
  void niceAxisTop() {
    QFETCH(double, x);
    QFETCH(double, nice);
    // Compared loosely, because scaling by a power of ten need not give a figure like 0.02 to the
    // last bit.
    QVERIFY2(qFuzzyCompare(Chart::_nice(x), nice), qPrintable(QString::number(Chart::_nice(x))));
  }

  void pickedBar_data() {
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("width");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("picked");  // -1: nothing
    // The plot starts 36 from the left, so 436 leaves 400 for 7 bars, about 57.1 each. The first
    // row's x is about 178.9, which lies 2.5 slots in and picks index 2. An x outside the plot
    // goes to the nearest end bar, and a width of 36 or less leaves no plot to pick from.
    const double slot = (436.0 - 36) / 7;
    QTest::newRow("two and a half slots in") << 36 + 2.5 * slot << 436.0 << 7 << 2;
    QTest::newRow("left of the plot") << 10.0 << 436.0 << 7 << 0;
    QTest::newRow("right of the last slot") << 900.0 << 436.0 << 7 << 6;
    QTest::newRow("no values") << 100.0 << 436.0 << 0 << -1;
    QTest::newRow("width 36") << 20.0 << 36.0 << 7 << -1;
    QTest::newRow("width 30") << 20.0 << 30.0 << 7 << -1;
  }
  void pickedBar() {
    QFETCH(double, x);
    QFETCH(double, width);
    QFETCH(int, count);
    QFETCH(int, picked);
    const std::optional<int> got = Chart::_pick(x, width, count);
    // No index is negative, so -1 can stand for an empty result in the table.
    QCOMPARE(got.value_or(-1), picked);
  }

  // The grid lines stand on round steps of 1, 2, 2.5 or 5 times a power of ten, three of which
  // reach the largest day, and each label reads its figure exactly.
  void axisStepsAreRound_data() {
    QTest::addColumn<double>("top");
    QTest::addColumn<QStringList>("labels");
    // A third of the largest value is rounded up to a round step: 1333333 / 3 is about 444444, the
    // step becomes 500k and the axis ends at three steps, 1.5M.
    QTest::newRow("a busy shop's day") << 1333333.0 << QStringList{S("0"), S("500k"), S("1M"), S("1.5M")};
    QTest::newRow("400k") << 400000.0 << QStringList{S("0"), S("200k"), S("400k"), S("600k")};
    QTest::newRow("2500") << 2500.0 << QStringList{S("0"), S("1k"), S("2k"), S("3k")};
    QTest::newRow("1234") << 1234.0 << QStringList{S("0"), S("500"), S("1k"), S("1.5k")};
    QTest::newRow("7") << 7.0 << QStringList{S("0"), S("2.5"), S("5"), S("7.5")};
    QTest::newRow("0.7") << 0.7 << QStringList{S("0"), S("0.25"), S("0.5"), S("0.75")};
    // 7500 / 3 is exactly 2500, already a round step, so the axis ends at the value itself with no
    // room above it.
    QTest::newRow("three steps exactly") << 7500.0 << QStringList{S("0"), S("2.5k"), S("5k"), S("7.5k")};
    // M is the largest unit used, so billions read as thousands of M.
    QTest::newRow("billions") << 15.2e9 << QStringList{S("0"), S("10000M"), S("20000M"), S("30000M")};
  }
  void axisStepsAreRound() {
    QFETCH(double, top);
    QFETCH(QStringList, labels);
    const SalesChart::Layout l = SalesChart::layoutFor({top / 2, top, 0}, 3, std::nullopt, 600, 190);
    QCOMPARE(l.valueLabels, labels);
    // The largest bar stands within the axis and reaches past its first step.
    QVERIFY(l.axisMax >= top && l.axisMax < top * 3);
  }

  // Painted as Home and Reports show it at a busy shop's size, every value label is drawn whole,
  // left of the plot, with the bars starting after the widest of them.
  void valueLabelsStandWhole_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<QList<double>>("values");
    QTest::newRow("wide, a busy shop's month") << 700 << QList<double>{1333333, 402000.5, 998000, 17};
    QTest::newRow("narrow, a busy shop's month") << 356 << QList<double>{1333333, 402000.5, 998000, 17};
    QTest::newRow("narrow, billions") << 356 << QList<double>{15212150170.0, 3e9};
    QTest::newRow("narrow, small") << 356 << QList<double>{7, 3};
    QList<double> month;
    for (int d = 0; d < 31; ++d) month << 1000.0 * (d % 7 + 1);
    QTest::newRow("narrow, a month of days") << 356 << month;
  }
  void valueLabelsStandWhole() {
    QFETCH(int, width);
    QFETCH(QList<double>, values);
    SalesChart chart(dayLabels(int(values.size())), values, 190, S("Rs"), kBar, kPicked);
    chart.resize(width, 212);
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    // Recording is a switch shared by all drawn text, so it is on only around this one painting.
    // repaint() paints before it returns, where update() would only queue it, so the pieces are
    // there to be read on the next line.
    DrawnText::setRecording(true);
    chart.area()->repaint();
    const QList<DrawnText::Piece> pieces = DrawnText::of(chart.area());
    DrawnText::setRecording(false);
    // Worked out with the area's own width and font. The gutter depends on how wide the value
    // labels are in that font, so another font could give a gutter that differs from the painted
    // one.
    const SalesChart::Layout l =
        SalesChart::layoutFor(values, int(values.size()), std::nullopt, chart.area()->width(), 190, chart.area()->font());
    // One piece for each value label and each labelled bar, and no other text in the plot.
    QCOMPARE(pieces.size(), l.valueLabels.size() + l.labelledBars.size());
    for (const QString& label : l.valueLabels) {
      // Looked up by the full text, so a shortened label is still found here and then fails on
      // what was shown.
      const auto it = std::find_if(pieces.begin(), pieces.end(), [&](const DrawnText::Piece& p) { return p.full == label; });
      QVERIFY2(it != pieces.end(), qPrintable(label));
      QCOMPARE(it->shown, label);
      QVERIFY2(it->rect.left() >= 0 && it->rect.right() < l.gutter, qPrintable(label));
      QVERIFY2(QFontMetrics(it->font).horizontalAdvance(label) <= it->box.width(), qPrintable(label));
    }
    for (const SalesChart::Bar& b : l.bars) QVERIFY(b.rect.left() >= l.gutter);
    // Every day's label stands inside the chart, the last one of a narrow month too.
    for (const DrawnText::Piece& p : pieces)
      QVERIFY2(p.box.left() >= 0 && p.box.right() < chart.area()->width(), qPrintable(p.full));
    // A press just right of the labels picks the first bar, as it lies there.
    chart.pick(l.bars.first().rect.center().x());
    QCOMPARE(chart.picked().value_or(-1), 0);
  }

  // Nothing above 0 (a day without sales, or only returns): the axis reads up to 1 in thirds.
  void allZeroValuesLabelTheAxisUpToOne_data() {
    QTest::addColumn<QList<double>>("values");
    QTest::newRow("all 0") << QList<double>{0, 0, 0};
    QTest::newRow("returns only") << QList<double>{-50, 0, -10};
  }
  void allZeroValuesLabelTheAxisUpToOne() {
    QFETCH(QList<double>, values);
    const SalesChart::Layout l = SalesChart::layoutFor(values, 3, std::nullopt, 400, 190);
    QCOMPARE(l.axisMax, 1.0);
    // With nothing above 0 the axis is simply 1 cut in three, not a round step: 1/3 and 2/3 are
    // shown with one decimal as 0.3 and 0.7.
    QCOMPARE(l.valueLabels, (QStringList{S("0"), S("0.3"), S("0.7"), S("1")}));
    QCOMPARE(l.bars.size(), 3);
    for (const SalesChart::Bar& b : l.bars) QCOMPARE(b.rect.height(), 0.0);
  }

  void dayLabelsStandUnderEveryFewBars_data() {
    QTest::addColumn<int>("bars");
    QTest::addColumn<QList<int>>("labelled");
    QTest::newRow("7 days") << 7 << QList<int>{0, 2, 4, 6};
    QTest::newRow("30 days") << 30 << QList<int>{0, 5, 10, 15, 20, 25};
    // No row gets more than six labels. For 31 days a label under every fifth bar would make
    // seven, so the gap grows to six.
    QTest::newRow("31 days") << 31 << QList<int>{0, 6, 12, 18, 24, 30};
    QTest::newRow("one day") << 1 << QList<int>{0};
  }
  void dayLabelsStandUnderEveryFewBars() {
    QFETCH(int, bars);
    QFETCH(QList<int>, labelled);
    const SalesChart::Layout l = SalesChart::layoutFor(QList<double>(bars, 5.0), bars, std::nullopt, 800, 190);
    QCOMPARE(l.labelledBars, labelled);
  }

  void oneBarIsCentredAndAtMost26Wide() {
    const SalesChart::Layout l = SalesChart::layoutFor({120}, 1, std::nullopt, 336, 190);
    QCOMPARE(l.bars.size(), 1);
    QCOMPARE(l.bars[0].rect.width(), 26.0);
    // A width of 336 less the 36 for the labels leaves one slot of 300, and its middle is 150 into
    // the plot. The bar stays 26 wide however wide the slot is.
    QCOMPARE(l.bars[0].rect.center().x(), 36 + 150.0);
    // The baseline lies 20 above the bottom of the 190 high area.
    QCOMPARE(l.bars[0].rect.bottom(), 170.0);
  }

  void aNegativeValuePaintsNothingBelowTheBaseline() {
    SalesChart chart({S("1"), S("2"), S("3")}, {100, -400, 50}, 190, S("Rs"), kBar, kPicked);
    chart.resize(336, 212);
    const SalesChart::Layout l = SalesChart::layoutFor(chart.values(), 3, std::nullopt, 336, 190);
    QCOMPARE(l.bars[1].rect.height(), 0.0);
    // Only the largest value sets the axis: 100 / 3 rounds up to a step of 50, three of which make
    // 150. The -400 plays no part.
    QCOMPARE(l.axisMax, 150.0);
    // Looks down the whole column through the middle of the second bar, where a bar drawn up or
    // down from the baseline would leave its colour.
    const QImage img = chart.area()->grab().toImage();
    const int x = int(l.bars[1].rect.center().x());
    for (int y = 0; y < img.height(); ++y) QVERIFY2(img.pixelColor(x, y) != kBar, qPrintable(QString::number(y)));
    // The caption still names the day as it was.
    chart.pick(l.bars[1].rect.center().x());
    QCOMPARE(chart.captionText(), S("2:  Rs -400"));
  }

  void pickingFollowsThePointerAndRepaintsOnlyOnChange() {
    SalesChart chart(dayLabels(7), {1, 2, 3, 4, 5, 6, 7}, 190, S("Rs"), kBar, kPicked);
    chart.resize(436, 212);
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    QCOMPARE(chart.captionText(), S("Tap a bar to see the day"));
    // Half a slot past a whole number of slots is the middle of a bar: 2.5 slots in is index 2,
    // and 4.5 is index 4.
    const double slot = (chart.area()->width() - 36.0) / 7;
    QTest::mousePress(chart.area(), Qt::LeftButton, {}, QPoint(int(36 + 2.5 * slot), 50));
    QCOMPARE(chart.picked().value_or(-1), 2);
    QCOMPARE(chart.captionText(), S("3:  Rs 3"));
    // A move has no button of its own, so the left button goes in as one still held down, which
    // makes this a drag.
    QMouseEvent drag(QEvent::MouseMove, QPointF(36 + 4.5 * slot, 50), chart.area()->mapToGlobal(QPointF(36 + 4.5 * slot, 50)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(chart.area(), &drag);
    QCOMPARE(chart.picked().value_or(-1), 4);
    // Painted now, so no update is left pending.
    chart.area()->repaint();
    const int painted = chart.paintCount();
    QStringList sameLabels = chart.labels();
    QList<double> sameValues = chart.values();
    chart.setData(sameLabels, sameValues);
    // Lets a queued update paint if there is one, so an unchanged count shows that setting equal
    // data asked for none.
    QTest::qWait(0);
    QCoreApplication::processEvents();
    QCOMPARE(chart.paintCount(), painted);
    // Fewer bars than the picked index: the hint is back and no bar is highlighted.
    chart.setData({S("1"), S("2")}, {1, 2});
    QCOMPARE(chart.captionText(), S("Tap a bar to see the day"));
    QTRY_VERIFY(chart.paintCount() > painted);
  }

  void noValuesDrawNothingAndIgnoreTouches() {
    SalesChart chart({}, {}, 190, S("Rs"), kBar, kPicked);
    chart.resize(400, 212);
    chart.pick(200);
    QVERIFY(!chart.picked());
    QVERIFY(SalesChart::layoutFor({}, 0, std::nullopt, 400, 190).bars.isEmpty());
  }

  void barListScalesToTheLargest() {
    BarList list({{S("Panadol"), 400, S("20 sold")}, {S("Brufen"), 100, S("5 sold")}, {S("Returned"), -50, S("")}},
                 S("Rs"), kBar);
    // Each value is divided by the largest, 400, so 100 gives 0.25. A negative value gives 0 and
    // not a negative length.
    QCOMPARE(list.fractions(), (QList<double>{1.0, 0.25, 0.0}));
    BarList empty({{S("A"), 0, {}}, {S("B"), -3, {}}}, S("Rs"), kBar);
    // With no value above 0 there is nothing to scale to, and the result must be 0 instead of a
    // division by zero.
    QCOMPARE(empty.fractions(), (QList<double>{0.0, 0.0}));
  }
};

QTEST_MAIN(TstCharts)
#include "tst_charts.moc"
