/*
 * Tests the table widgets: how WebTable places cells under its columns, how WebTableList stacks
 * its head, rows, closing text and footer and makes rows lazily, and how WebListRow shows its
 * texts and reports a tap. The table tests share kCols and look up the parts by object name, so
 * renaming those objects breaks them. Geometry is read only after the widgets are shown, when the
 * layouts have run.
 */
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include "core/lang.h"
#include "support/temp_db.h"
#include "widgets/text/elide_label.h"
#include "widgets/badges/initials_box.h"
#include "widgets/tables/web_list_row.h"
#include "widgets/tables/web_table.h"
#include "widgets/tables/web_table_list.h"
#include "widgets/paging/lazy_rows.h"

namespace {
// Total has a fixed width of 120, so its weight of 1 takes no part in the sharing; the other three
// divide the remaining width 2 : 3 : 1.
const QList<WebCol> kCols{
    {QStringLiteral("Sale"), 2, false, std::nullopt},
    {QStringLiteral("Customer"), 3, false, std::nullopt},
    {QStringLiteral("Total"), 1, true, 120.0},
    {QStringLiteral("Status"), 1, false, std::nullopt},
};

// Index 2 is the Total column, the one whose cells are right-aligned. The number of texts may
// differ from the number of columns.
QList<QWidget*> cells(const QStringList& texts) {
  QList<QWidget*> out;
  for (int i = 0; i < texts.size(); ++i) out << WebTable::textCell(texts.at(i), i == 2);
  return out;
}

// Labels come in child order, which matches the columns only while the head creates them from left
// to right.
QStringList headings(QWidget* w) {
  QStringList out;
  for (QLabel* l : w->findChild<QWidget*>(QStringLiteral("tableHead"))->findChildren<QLabel*>()) out << l->text();
  return out;
}
}  // namespace

class TstWebTable : public QObject {
  Q_OBJECT
private slots:
  void cellsPlacedByColumns() {
    QWidget page;
    QList<int> taps;
    auto* table = new WebTable(kCols, {cells({"S-00001", "Ali", "1,200"}), cells({"S-00002", "Sara", "80", "Paid", "extra"})},
                               [&taps](int i) { taps << i; }, &page);
    auto* l = new QVBoxLayout(&page);
    l->addWidget(table);
    page.resize(800, 300);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    const auto rows = table->findChildren<QWidget*>(QStringLiteral("tableRow"));
    QCOMPARE(rows.size(), 2);
    QCOMPARE(headings(table), (QStringList{"Sale", "Customer", "Total", "Status"}));

    // Three cells under four columns: the last column stays empty.
    const auto first = rows.at(0)->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
    QCOMPARE(first.size(), 3);
    // The 32 is the row's padding of 16 on both sides. Widths are whole pixels, so the 2 : 3 check
    // below allows for rounding: 204 and 306 give a difference of 0, while 203 and 306 give 612 -
    // 609 = 3, which still passes.
    const auto spans = WebCol::spans(kCols, rows.at(0)->contentsRect().width() - 32, 12);
    QCOMPARE(spans.at(2).second, 120);  // the fixed column keeps its width
    // Flex columns share the rest 2 : 3 : 1.
    QVERIFY(qAbs(spans.at(1).second * 2 - spans.at(0).second * 3) <= 3);
    QLabel* total = first.at(2);
    QVERIFY(total->alignment() & Qt::AlignRight);
    // Spans hold an offset and a width counted from inside the padding, hence the added 16.
    // QRect::right() is the last pixel inside: offset 500 and width 120 give 635.
    QCOMPARE(total->geometry().right(), 16 + spans.at(2).first + spans.at(2).second - 1);

    // Cells beyond the columns are not shown.
    const auto second = rows.at(1)->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
    // The extra cell still exists as a child of the row; it is only hidden.
    QCOMPARE(second.size(), 5);
    QVERIFY(second.at(3)->isVisible());
    QVERIFY(!second.at(4)->isVisible());

    // The rows are clicked in reverse order, so the callback has to report the row's index and not
    // a running count.
    QTest::mouseClick(rows.at(1), Qt::LeftButton);
    QTest::mouseClick(rows.at(0), Qt::LeftButton);
    QCOMPARE(taps, (QList<int>{1, 0}));
  }

  void emptyTableListShowsHeadClosingAndFooter() {
    auto* footer = new QPushButton(QStringLiteral("pager"));
    footer->setObjectName(QStringLiteral("footer"));
    // With no rows, neither the cell maker nor the tap callback may be called, so both can be
    // empty.
    WebTableList list(kCols, 0, {}, {}, QStringLiteral("No sales yet"), footer);
    list.resize(800, 400);
    list.show();
    QVERIFY(list.findChildren<QWidget*>(QStringLiteral("tableRow")).isEmpty());
    auto* head = list.findChild<QWidget*>(QStringLiteral("tableHead"));
    auto* closing = list.findChild<QLabel*>(QStringLiteral("closingText"));
    QVERIFY(head && closing && footer->isVisible());
    QCOMPARE(closing->text(), QStringLiteral("No sales yet"));
    QVERIFY(head->mapTo(&list, QPoint(0, head->height())).y() <= closing->mapTo(&list, QPoint(0, 0)).y());
    // mapTo needs list to be an ancestor, so the footer must have been placed inside it by now.
    QVERIFY(closing->mapTo(&list, QPoint(0, closing->height())).y() <= footer->mapTo(&list, QPoint(0, 0)).y());
  }

  void tableListRowsAndLanguage() {
    TempDb db;
    int tapped = -1;
    WebTableList list(
        kCols, 40, [](int i) { return cells({QStringLiteral("S-%1").arg(i), "<b>Ali</b>", "10"}); },
        [&tapped](int i) { tapped = i; }, QStringLiteral("Close"), nullptr);
    list.resize(800, 300);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    // The rows in sight are made first, the rest as the list is scrolled to them.
    const int first = int(list.findChildren<QWidget*>(QStringLiteral("tableRow")).size());
    QVERIFY2(first > 0 && first < 40, qPrintable(QString::number(first)));
    // Rows 3 and 39 are looked up by index below, so all 40 must exist first.
    for (LazyRows* lazy : list.findChildren<LazyRows*>()) lazy->makeAll();
    QCoreApplication::processEvents();
    const auto rows = list.findChildren<QWidget*>(QStringLiteral("tableRow"));
    QCOMPARE(rows.size(), 40);
    QCOMPARE(rows.at(3)->findChildren<QLabel*>().at(1)->text(), QStringLiteral("<b>Ali</b>"));
    // Moves off the top so that the later check can tell a kept position from a list rebuilt and
    // reset to 0.
    list.verticalScrollBar()->setValue(200);
    // The click goes straight to the row widget, so row 39 need not be scrolled into sight.
    QTest::mouseClick(rows.at(39), Qt::LeftButton, {}, QPoint(5, 5));
    Lang::instance().set(QStringLiteral("ur")).waitForFinished();
    QTRY_COMPARE(list.findChild<QLabel*>(QStringLiteral("closingText"))->text(), QStringLiteral("Band karein"));
    QCOMPARE(list.verticalScrollBar()->value(), 200);
    Lang::instance().set(QStringLiteral("en")).waitForFinished();
    QCOMPARE(tapped, 39);
  }

  void listRow() {
    // Declared before row, whose callback holds a reference to it, so it outlives the row.
    int taps = 0;
    WebListRow row(nullptr, new InitialsBox(QStringLiteral("Green Leaf"), Tone::ok), QStringLiteral("Green Leaf Medical"),
                   QStringLiteral("0300 1234567"), new QLabel(QStringLiteral("Rs 500")), [&taps] { ++taps; });
    row.resize(500, 60);
    row.show();
    QCOMPARE(row.titleLabel()->text(), QStringLiteral("Green Leaf Medical"));
    QCOMPARE(row.subtitleLabel()->text(), QStringLiteral("0300 1234567"));
    QTest::mouseClick(&row, Qt::LeftButton);
    QCOMPARE(taps, 1);
  }
};

QTEST_MAIN(TstWebTable)
#include "tst_web_table.moc"
