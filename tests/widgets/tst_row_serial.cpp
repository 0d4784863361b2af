#include <QLabel>
#include <QTest>
#include <cmath>
#include <QVBoxLayout>

#include "widgets/layout/app_card.h"
#include "widgets/theme/app_theme.h"
#include "widgets/tables/row_serial.h"
#include "widgets/tables/serial_row.h"
#include "widgets/tables/serial_text.h"

namespace {
AppCard* cardWith(const QString& text) {
  auto* l = new QLabel(text);
  l->setTextFormat(Qt::PlainText);
  return new AppCard(l);
}
}  // namespace

class TstRowSerial : public QObject {
  Q_OBJECT

private slots:
  void initTestCase() { AppTheme::apply(*qApp); }

  void widths_data() {
    QTest::addColumn<qint64>("n");
    QTest::addColumn<qreal>("width");
    QTest::newRow("0 counts as 1") << qint64(0) << 15.5;
    QTest::newRow("negative counts as 1") << qint64(-5) << 15.5;
    QTest::newRow("9") << qint64(9) << 15.5;
    QTest::newRow("10") << qint64(10) << 23.0;
    QTest::newRow("99") << qint64(99) << 23.0;
    QTest::newRow("1000") << qint64(1000) << 38.0;
    QTest::newRow("ten billion") << qint64(10000000000) << 8 + 11 * 7.5;
  }
  void widths() {
    QFETCH(qint64, n);
    QFETCH(qreal, width);
    QCOMPARE(serialWidth(n), width);
  }

  // Rows are numbered across the whole list: page 2 with 50 rows a page starts at 51, and the
  // column is as wide as the largest number on screen needs.
  void numbersAcrossPages() {
    const qint64 offset = 50;
    const int shown = 50;
    QWidget list;
    auto* lay = new QVBoxLayout(&list);
    QList<AppCard*> cards;
    for (int j = 0; j < shown; ++j) {
      auto* card = cardWith(QStringLiteral("row %1").arg(j));
      cards << card;
      lay->addWidget(new SerialRow(int(offset + j + 1), serialWidth(offset + shown), card));
    }
    list.show();
    QCOMPARE(cards.first()->serialNumber(), 51);
    QCOMPARE(cards.first()->serialLabel()->text(), QStringLiteral("51"));
    QVERIFY(cards.first()->serialLabel()->isVisible());
    QCOMPARE(cards.last()->serialLabel()->text(), QStringLiteral("100"));
    // serialWidth(100) = 30.5, plus 4 inside the row.
    QCOMPARE(cards.first()->serialLabel()->width(), 35);
    QCOMPARE(cards.last()->serialLabel()->width(), 35);
  }

  void cardOutsideListShowsNoNumber() {
    QWidget w;
    auto* lay = new QVBoxLayout(&w);
    auto* card = cardWith(QStringLiteral("x"));
    lay->addWidget(card);
    w.show();
    QCOMPARE(card->serialNumber(), 0);
    QVERIFY(!card->serialLabel()->isVisible());
  }

  void numberZeroShowsNothing() {
    auto* card = cardWith(QStringLiteral("x"));
    SerialRow row(0, serialWidth(10), card);
    row.show();
    QCOMPARE(card->serialNumber(), 0);
    QVERIFY(!card->serialLabel()->isVisible());
  }

  // A card inside a numbered row that itself holds a card shows the number once, on the outer
  // card, whichever order the pieces are put together in.
  void nestedCardShowsNumberOnce_data() {
    QTest::addColumn<bool>("innerFirst");
    QTest::newRow("inner card built first") << true;
    QTest::newRow("inner card added later") << false;
  }
  void nestedCardShowsNumberOnce() {
    QFETCH(bool, innerFirst);
    AppCard* inner = cardWith(QStringLiteral("inner"));
    auto* outer = new AppCard;
    if (innerFirst) outer->setChild(inner);
    // An ordinary widget between the row and the card must not hide the number.
    auto* between = new QWidget;
    (new QVBoxLayout(between))->addWidget(outer);
    SerialRow row(7, serialWidth(9), between);
    if (!innerFirst) outer->setChild(inner);
    row.show();
    QCOMPARE(outer->serialNumber(), 7);
    QCOMPARE(outer->serialLabel()->text(), QStringLiteral("7"));
    QCOMPARE(inner->serialNumber(), 0);
    QVERIFY(!inner->serialLabel()->isVisible());
  }

  // A reused row that takes another number shows the new one at once.
  void renumberedRowFollows() {
    AppCard* inner = cardWith(QStringLiteral("inner"));
    auto* outer = new AppCard(inner);
    SerialRow row(3, serialWidth(9), outer);
    row.show();
    row.setSerial(12, serialWidth(99));
    QCOMPARE(outer->serialLabel()->text(), QStringLiteral("12"));
    QCOMPARE(outer->serialLabel()->width(), 27);
    QCOMPARE(inner->serialNumber(), 0);
    row.setSerial(0, 0);
    QCOMPARE(outer->serialNumber(), 0);
    QVERIFY(!outer->serialLabel()->isVisible());
  }

  void lookupFindsNearest() {
    QWidget top;
    RowSerial::place(&top, RowSerial{4, 20});
    auto* mid = new QWidget(&top);
    auto* leaf = new QWidget(mid);
    QCOMPARE(RowSerial::of(leaf)->number, 4);
    RowSerial::place(mid, RowSerial{0, 0});
    QCOMPARE(RowSerial::of(leaf)->number, 0);
    RowSerial::clear(mid);
    QCOMPARE(RowSerial::of(leaf)->number, 4);
    QVERIFY(!RowSerial::of(&top).has_value());
  }

  // The number column is as wide as the page's largest number needs, whatever the row's own.
  void serialText() {
    SerialText t(101, serialWidth(150));
    QCOMPARE(t.text(), QStringLiteral("101"));
    QCOMPARE(t.textFormat(), Qt::PlainText);
    QVERIFY(t.alignment() & Qt::AlignLeft);
    const int width = int(std::ceil(serialWidth(150))) + 4;
    QCOMPARE(t.minimumWidth(), width);
    QCOMPARE(t.maximumWidth(), width);
    t.setNumber(5);
    QCOMPARE(t.text(), QStringLiteral("5"));
    QCOMPARE(t.maximumWidth(), width);
  }
};

QTEST_MAIN(TstRowSerial)
#include "tst_row_serial.moc"
