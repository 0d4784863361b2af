/*
 * Checks payment method labels, date range presets and the full-screen switch, without a GUI. The
 * date tests pin the time through Clock::setNow() before they read a range, since the presets are
 * worked out from that clock. The pinned time and the full-screen state are shared by the whole
 * process, so each must be back in its resting state before another test runs.
 */
#include <QSignalSpy>
#include <QTest>

#include "core/clock.h"
#include "selling/date_range_choice.h"
#include "selling/pay_method.h"
#include "selling/pos_full_screen.h"

class TstSellingPieces : public QObject {
  Q_OBJECT
private slots:
  // Qt Test runs this after each data row, also after a failed check, so a time pinned by one row
  // does not reach the next.
  void cleanup() { Clock::setNow(QDateTime()); }

  void payMethodLabels_data() {
    QTest::addColumn<QVariant>("method");
    QTest::addColumn<QString>("label");
    QTest::newRow("cash") << QVariant("cash") << "Cash";
    QTest::newRow("bank") << QVariant("bank") << "Bank";
    QTest::newRow("jazzcash") << QVariant("jazzcash") << "JazzCash";
    QTest::newRow("easypaisa") << QVariant("easypaisa") << "Easypaisa";
    QTest::newRow("cheque") << QVariant("cheque") << "Cheque";
    QTest::newRow("keys are case-sensitive") << QVariant("JazzCash") << "JazzCash";
    QTest::newRow("Cash written otherwise is its own text") << QVariant("CASH") << "CASH";
    QTest::newRow("an unknown key") << QVariant("card") << "card";
    // An empty key and a null one both read as Cash, while an unknown key such as "card" is shown
    // as it stands.
    QTest::newRow("empty") << QVariant("") << "Cash";
    QTest::newRow("null") << QVariant() << "Cash";
  }
  void payMethodLabels() {
    QFETCH(QVariant, method);
    QTEST(payMethodLabel(method), "label");
  }

  void presetsFollowTheCalendar_data() {
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("week");
    QTest::addColumn<QString>("month");
    QTest::newRow("a Monday") << QDate(2025, 3, 10) << "2025-03-10" << "2025-03-01";
    // Weeks start on Monday: Sunday 16 March goes back six days to the 10th. From Sunday 1 June
    // the same six days cross into May, so the week can start before the month does.
    QTest::newRow("a Sunday") << QDate(2025, 3, 16) << "2025-03-10" << "2025-03-01";
    QTest::newRow("the 1st of a month") << QDate(2025, 6, 1) << "2025-05-26" << "2025-06-01";
  }
  void presetsFollowTheCalendar() {
    QFETCH(QDate, today);
    Clock::setNow(QDateTime(today, QTime(9, 30)));
    const QList<DateRangeChoice> list = DateRangeChoice::standard();
    QStringList labels;
    for (const DateRangeChoice& c : list) labels << c.label();
    QCOMPARE(labels, (QStringList{"Today", "This week", "This month", "All"}));
    const QString day = today.toString("yyyy-MM-dd");
    QCOMPARE(list[0].fromYmd(), day);
    QTEST(list[1].fromYmd(), "week");
    QTEST(list[2].fromYmd(), "month");
    // The three presets end today, not at the end of the week or month.
    for (int i = 0; i < 3; ++i) QCOMPARE(list[i].toYmd(), day);
    QVERIFY(list[3].all());
    QCOMPARE(list[3].fromYmd(), QString());
    QCOMPARE(list[3].toYmd(), QString());
  }

  // The list is built two minutes before it is read again, yet its presets give the new day: dates
  // are worked out on each read, not stored when the list is made.
  void aListOpenPastMidnightMovesOn() {
    Clock::setNow(QDateTime(QDate(2025, 3, 31), QTime(23, 59)));
    const QList<DateRangeChoice> list = DateRangeChoice::standard();
    const DateRangeChoice custom = DateRangeChoice::custom(QDate(2025, 3, 31), QDate(2025, 3, 31));
    QCOMPARE(list[0].fromYmd(), QString("2025-03-31"));
    Clock::setNow(QDateTime(QDate(2025, 4, 1), QTime(0, 1)));
    QCOMPARE(list[0].label(), QString("Today"));
    QCOMPARE(list[0].fromYmd(), QString("2025-04-01"));
    QCOMPARE(list[2].fromYmd(), QString("2025-04-01"));
    QCOMPARE(list[2].toYmd(), QString("2025-04-01"));
    // A custom range of that day keeps its day, and stays custom.
    QVERIFY(custom.isCustom());
    QCOMPARE(custom.label(), QString("31 Mar to 31 Mar"));
    QCOMPARE(custom.fromYmd(), QString("2025-03-31"));
    QCOMPARE(custom.toYmd(), QString("2025-03-31"));
    QVERIFY(!list.contains(custom));
    // Equality of presets does not depend on when they were made: this one is created in April and
    // matches the one from March.
    QVERIFY(list.contains(DateRangeChoice::thisMonth()));
  }

  // A day of this year reads without its year, one of another year with it.
  void customRangesNameOnlyOtherYears() {
    Clock::setNow(QDateTime(QDate(2025, 6, 15), QTime(10, 0)));
    // The days are passed in reverse, and the range still runs from the earlier to the later.
    const DateRangeChoice c = DateRangeChoice::custom(QDate(2025, 1, 5), QDate(2024, 12, 20));
    // Taken while the clock stands in 2025, because the label depends on the current year; the two
    // ends do not.
    const QString label = c.label();
    Clock::setNow(QDateTime());
    QCOMPARE(label, QString("20 Dec 2024 to 05 Jan"));
    QCOMPARE(c.fromYmd(), QString("2024-12-20"));
    QCOMPARE(c.toYmd(), QString("2025-01-05"));
    QVERIFY(!c.all());
  }

  // Both calls return the state after the call, so exit() gives false whether or not it changed
  // anything. The signal comes only on a real change: none for the first exit(), then one for
  // toggle() and one for the last exit().
  void fullScreenSwitch() {
    QSignalSpy told(&PosFullScreen::instance(), &PosFullScreen::activeChanged);
    QVERIFY(!PosFullScreen::active());
    QCOMPARE(PosFullScreen::exit(), false);
    QCOMPARE(told.count(), 0);
    QCOMPARE(PosFullScreen::toggle(), true);
    QVERIFY(PosFullScreen::active());
    QCOMPARE(PosFullScreen::exit(), false);
    QVERIFY(!PosFullScreen::active());
    QCOMPARE(told.count(), 2);
  }
};

QTEST_GUILESS_MAIN(TstSellingPieces)
#include "tst_selling_pieces.moc"
