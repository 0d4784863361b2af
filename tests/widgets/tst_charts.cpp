#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTest>

#include "widgets/charts/bar_list.h"
#include "widgets/charts/sales_chart.h"
#include "widgets/theme/app_theme.h"

namespace {
QString S(const char* s) { return QString::fromLatin1(s); }
const QColor kBar(0x7F, 0xD8, 0xC6);
const QColor kPicked(0x0B, 0x6E, 0x63);

QStringList dayLabels(int n) {
  QStringList out;
  for (int i = 0; i < n; ++i) out << QString::number(i + 1);
  return out;
}
}  // namespace

class TstCharts : public QObject {
  Q_OBJECT

private slots:
  void initTestCase() { AppTheme::apply(*qApp); }

  void niceAxisTop_data() {
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("nice");
    QTest::newRow("0.3") << 0.3 << 0.5;
    QTest::newRow("7") << 7.0 << 10.0;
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
    QVERIFY2(qFuzzyCompare(Chart::_nice(x), nice), qPrintable(QString::number(Chart::_nice(x))));
  }

  void pickedBar_data() {
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("width");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("picked");  // -1: nothing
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
    QCOMPARE(got.value_or(-1), picked);
  }

  void allZeroValuesLabelTheAxisUpToOne() {
    const SalesChart::Layout l = SalesChart::layoutFor({0, 0, 0}, 3, std::nullopt, 400, 190);
    QCOMPARE(l.axisMax, 1.0);
    QCOMPARE(l.valueLabels, (QStringList{S("0"), S("0.3"), S("0.7"), S("1")}));
    for (const SalesChart::Bar& b : l.bars) QCOMPARE(b.rect.height(), 0.0);
  }

  void dayLabelsStandUnderEveryFewBars_data() {
    QTest::addColumn<int>("bars");
    QTest::addColumn<QList<int>>("labelled");
    QTest::newRow("7 days") << 7 << QList<int>{0, 2, 4, 6};
    QTest::newRow("30 days") << 30 << QList<int>{0, 5, 10, 15, 20, 25};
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
    QCOMPARE(l.bars[0].rect.center().x(), 36 + 150.0);
    QCOMPARE(l.bars[0].rect.bottom(), 170.0);
  }

  void aNegativeValuePaintsNothingBelowTheBaseline() {
    SalesChart chart({S("1"), S("2"), S("3")}, {100, -400, 50}, 190, S("Rs"), kBar, kPicked);
    chart.resize(336, 212);
    const SalesChart::Layout l = SalesChart::layoutFor(chart.values(), 3, std::nullopt, 336, 190);
    QCOMPARE(l.bars[1].rect.height(), 0.0);
    QCOMPARE(l.axisMax, 100.0);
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
    const double slot = (chart.area()->width() - 36.0) / 7;
    QTest::mousePress(chart.area(), Qt::LeftButton, {}, QPoint(int(36 + 2.5 * slot), 50));
    QCOMPARE(chart.picked().value_or(-1), 2);
    QCOMPARE(chart.captionText(), S("3:  Rs 3"));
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
    QCOMPARE(list.fractions(), (QList<double>{1.0, 0.25, 0.0}));
    BarList empty({{S("A"), 0, {}}, {S("B"), -3, {}}}, S("Rs"), kBar);
    QCOMPARE(empty.fractions(), (QList<double>{0.0, 0.0}));
  }
};

QTEST_MAIN(TstCharts)
#include "tst_charts.moc"
