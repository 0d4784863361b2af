/*
 * Checks the texts made from numbers, money, quantities, dates and times, and the parsing of dates
 * and times from text. Most tests are tables whose rows pin down rounding, limits and bad input.
 * Two things outside the rows decide results: the clock, which tests of relative dates set
 * themselves and cleanup resets, and the time zone, which main fixes before any test runs.
 */
#include <QtTest>
#include <ctime>

#include "core/clock.h"
#include "core/fmt.h"

using OptInt = std::optional<int>;
using OptDouble = std::optional<double>;
// QTest keeps column values by their meta type, so optionals must be declared before addColumn and
// QFETCH can use them.
Q_DECLARE_METATYPE(OptInt)
Q_DECLARE_METATYPE(OptDouble)

class TstFmt : public QObject {
  Q_OBJECT
private slots:
  // Runs after every test function and data row, so a time fixed by one doesn't carry over to the
  // next.
  void cleanup() { Clock::setNow(QDateTime()); }

  // Without a given number of decimals, a value shows none if its fraction is below about 0.005,
  // and two otherwise.
  void number_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<OptInt>("decimals");
    QTest::addColumn<QString>("expected");
    const OptInt none;
    QTest::newRow("grouped, 2 decimals") << 1234567.891 << none << "1,234,567.89";
    QTest::newRow("tiny fraction dropped") << 1234.004 << none << "1,234";
    QTest::newRow("half shows 2 decimals") << 2.5 << none << "2.50";
    QTest::newRow("negative grouped") << -1500.0 << none << "-1,500";
    // The fraction is measured from the whole number below, not the nearest one: 0.999 is far
    // above the bound, so two decimals are chosen and rounding then gives 1,000.00. The commas
    // must therefore be set after rounding.
    QTest::newRow("rounds up into thousands") << 999.999 << none << "1,000.00";
    QTest::newRow("choice before rounding") << 2.996 << none << "3.00";
    QTest::newRow("fraction above the bound") << 7.006 << none << "7.01";
    QTest::newRow("7.005 is just below the bound") << 7.005 << none << "7";
    QTest::newRow("zero") << 0.0 << none << "0";
    QTest::newRow("three digits, no comma") << 999.0 << none << "999";
    QTest::newRow("four digits") << 1000.0 << none << "1,000";
    QTest::newRow("six digits") << 123456.0 << none << "123,456";
    QTest::newRow("seven digits") << 1000000.0 << none << "1,000,000";
    QTest::newRow("negative fraction") << -0.5 << none << "-0.50";
    // The value rounds to 0 but the minus stays, unlike in qty, where a tiny negative gives a
    // plain 0.
    QTest::newRow("sign kept from the value") << -0.001 << none << "-0";
    QTest::newRow("decimals 0 rounds half up") << 1250.5 << OptInt(0) << "1,251";
    // 0.125 is exact in binary, so this is a true half. Rounding half to even would give 0.12 here
    // and -2 in the next row.
    QTest::newRow("exact half away from zero") << 0.125 << OptInt(2) << "0.13";
    QTest::newRow("negative exact half") << -2.5 << OptInt(0) << "-3";
    QTest::newRow("decimals 1") << 1234.56 << OptInt(1) << "1,234.6";
    QTest::newRow("decimals on whole") << 5.0 << OptInt(2) << "5.00";
    QTest::newRow("not finite") << qQNaN() << none << "0";
    QTest::newRow("infinite") << qInf() << none << "0";
  }
  void number() {
    QFETCH(double, value);
    QFETCH(OptInt, decimals);
    QFETCH(QString, expected);
    QCOMPARE(Fmt::number(value, decimals), expected);
  }

  void money_data() {
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("money");
    QTest::addColumn<QString>("whole");
    QTest::newRow("null") << QVariant() << "Rs 0" << "Rs 0";
    QTest::newRow("not a number") << QVariant("abc") << "Rs 0" << "Rs 0";
    // Qt's text conversion accepts "nan" as a number, so checking that the conversion worked is
    // not enough; the value must be finite too.
    QTest::newRow("nan text") << QVariant("nan") << "Rs 0" << "Rs 0";
    QTest::newRow("number text") << QVariant("12.5") << "Rs 12.50" << "Rs 13";
    QTest::newRow("double") << QVariant(1250.5) << "Rs 1,250.50" << "Rs 1,251";
    QTest::newRow("integer") << QVariant(qint64(-42000)) << "Rs -42,000" << "Rs -42,000";
    // A bool would convert to 1 as a QVariant, but it is no amount and counts as 0.
    QTest::newRow("bool") << QVariant(true) << "Rs 0" << "Rs 0";
  }
  void money() {
    QFETCH(QVariant, value);
    QFETCH(QString, money);
    QFETCH(QString, whole);
    QCOMPARE(Fmt::money(value, "Rs"), money);
    QCOMPARE(Fmt::moneyWhole(value, "Rs"), whole);
  }

  void currencyIsTakenAsGiven() {
    QCOMPARE(Fmt::money(5, "PKR"), QString("PKR 5"));
    // The space after the currency stays even when the currency is empty.
    QCOMPARE(Fmt::money(5, ""), QString(" 5"));
  }

  // Quantities show at most two decimals, lose trailing zeros and have no commas, so 2.25 stays,
  // 2.50 becomes 2.5 and 1234 is not grouped.
  void qty_data() {
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("near whole") << QVariant(2.99995) << "3";
    QTest::newRow("rounds to whole at 2 decimals") << QVariant(2.9998) << "3";
    QTest::newRow("one decimal") << QVariant(2.9) << "2.9";
    QTest::newRow("no separators") << QVariant(1234) << "1234";
    QTest::newRow("negative whole") << QVariant(-3.0) << "-3";
    QTest::newRow("tiny negative") << QVariant(-0.00001) << "0";
    QTest::newRow("third") << QVariant(0.333) << "0.33";
    QTest::newRow("two decimals") << QVariant(2.25) << "2.25";
    QTest::newRow("half") << QVariant(2.5) << "2.5";
    QTest::newRow("text") << QVariant("7.50") << "7.5";
    QTest::newRow("null") << QVariant() << "0";
    QTest::newRow("garbage") << QVariant("x") << "0";
  }
  void qty() {
    QFETCH(QVariant, value);
    QFETCH(QString, expected);
    QCOMPARE(Fmt::qty(value), expected);
  }

  // The unit is chosen from the value before rounding. So 999.96 stays without a k and shows 1000,
  // and 999999 is 999.999 thousand and shows 1000k, not 1M.
  void compact_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("rounds to 1000") << 999.96 << "1000";
    QTest::newRow("negative k") << -2500.0 << "-2.5k";
    QTest::newRow("zero") << 0.0 << "0";
    // 1.25 is an exact half at one decimal and rounds up to 1.3.
    QTest::newRow("M") << 1250000.0 << "1.3M";
    QTest::newRow("whole M") << 1000000.0 << "1M";
    QTest::newRow("k") << 12500.0 << "12.5k";
    QTest::newRow("just below M") << 999999.0 << "1000k";
    QTest::newRow("below ten") << 9.5 << "9.5";
    // Below ten one decimal is kept, so 9.96 becomes 10.0 and then loses its zero. Larger values
    // below a thousand show none, as 950.6 does.
    QTest::newRow("below ten rounds to ten") << 9.96 << "10";
    QTest::newRow("hundreds") << 950.6 << "951";
    QTest::newRow("whole below ten") << 7.0 << "7";
    QTest::newRow("negative small") << -0.5 << "-0.5";
  }
  void compact() {
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(Fmt::compact(value), expected);
  }

  void trim_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("one zero") << "12.50" << "12.5";
    QTest::newRow("all zeros") << "3.00" << "3";
    // Without a decimal point the zeros belong to the number and must stay, or 100 would turn into
    // 1.
    QTest::newRow("no point") << "100" << "100";
    QTest::newRow("no zeros") << "1.25" << "1.25";
    QTest::newRow("empty") << "" << "";
  }
  void trim() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(Fmt::_trim(text), expected);
  }

  // Today is 17 December 2024: a short date of that year leaves the year out, one of any other
  // year (the year before, the one after) names it.
  void dates_data() {
    QTest::addColumn<QVariant>("text");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("shortDate");
    QTest::addColumn<QString>("weekday");
    QTest::newRow("day key") << QVariant("2024-03-05") << "05 Mar 2024" << "05 Mar" << "Tue";
    QTest::newRow("local time") << QVariant("2024-03-05 14:22:10") << "05 Mar 2024" << "05 Mar" << "Tue";
    QTest::newRow("sunday") << QVariant("2024-12-29") << "29 Dec 2024" << "29 Dec" << "Sun";
    QTest::newRow("monday") << QVariant("2024-01-01T00:00:00Z") << "01 Jan 2024" << "01 Jan" << "Mon";
    QTest::newRow("a year ago, same day") << QVariant("2023-12-17") << "17 Dec 2023" << "17 Dec 2023" << "Sun";
    QTest::newRow("last year's last day") << QVariant("2023-12-31 23:59:00") << "31 Dec 2023" << "31 Dec 2023"
                                          << "Sun";
    QTest::newRow("next year") << QVariant("2025-01-02") << "02 Jan 2025" << "02 Jan 2025" << "Thu";
    QTest::newRow("long ago") << QVariant("1999-07-04") << "04 Jul 1999" << "04 Jul 1999" << "Sun";
    // Month and day need two digits each. For text that is no date, date and shortDate give a dash
    // but weekday gives an empty text.
    QTest::newRow("short text") << QVariant("2024-3-5") << "-" << "-" << "";
    QTest::newRow("empty") << QVariant("") << "-" << "-" << "";
    QTest::newRow("null") << QVariant() << "-" << "-" << "";
    QTest::newRow("slashes") << QVariant("2024/03/05") << "-" << "-" << "";
    // The form is right but the calendar has no such day, so it must be refused and not moved into
    // March.
    QTest::newRow("no such day") << QVariant("2024-02-30") << "-" << "-" << "";
    QTest::newRow("month 13") << QVariant("2024-13-01") << "-" << "-" << "";
    QTest::newRow("leap day") << QVariant("2024-02-29") << "29 Feb 2024" << "29 Feb" << "Thu";
  }
  void dates() {
    Clock::setNow(QDateTime(QDate(2024, 12, 17), QTime(9, 0)));
    QFETCH(QVariant, text);
    QFETCH(QString, date);
    QFETCH(QString, shortDate);
    QFETCH(QString, weekday);
    QCOMPARE(Fmt::date(text), date);
    QCOMPARE(Fmt::shortDate(text), shortDate);
    QCOMPARE(Fmt::weekday(text), weekday);
  }

  void parseGivesTheDay() {
    QCOMPARE(Fmt::parse("2024-03-05 14:22:10"), QDate(2024, 3, 5));
    QCOMPARE(Fmt::parse("2024-03-05"), Fmt::parse("2024-03-05 14:22:10"));
    // Ten characters, as long as a day key, so length alone would let it through; the hyphens are
    // missing.
    QVERIFY(!Fmt::parse("20240305xx").isValid());
  }

  void ymd() {
    QCOMPARE(Fmt::ymd(QDate(2024, 3, 5)), QString("2024-03-05"));
    // The year is filled up to four digits, which keeps day keys the same length and in date order
    // when sorted as text.
    QCOMPARE(Fmt::ymd(QDate(987, 11, 20)), QString("0987-11-20"));
    QCOMPARE(Fmt::ymd(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59))), QString("2024-12-31"));
  }

  // The test runs in a fixed zone five hours ahead of UTC (see main).
  void parseTime_data() {
    QTest::addColumn<QVariant>("text");
    QTest::addColumn<QDateTime>("expected");
    // 09:00 local is 04:00 UTC in the test's zone. The offset row agrees: 06:00 at +02:00 is also
    // 04:00 UTC.
    const QDateTime nine(QDate(2024, 3, 5), QTime(9, 0));
    QTest::newRow("local text") << QVariant("2024-03-05 09:00:00") << nine;
    QTest::newRow("local with T") << QVariant("2024-03-05T09:00:00") << nine;
    QTest::newRow("utc") << QVariant("2024-03-05T04:00:00Z") << nine;
    QTest::newRow("offset") << QVariant("2024-03-05T06:00:00+02:00") << nine;
    QTest::newRow("milliseconds") << QVariant("2024-03-05T04:00:00.250Z") << nine.addMSecs(250);
    // Digits past the milliseconds are dropped: 250400 microseconds give 250 ms.
    QTest::newRow("microseconds") << QVariant("2024-03-05T04:00:00.250400Z") << nine.addMSecs(250);
    QTest::newRow("day only") << QVariant("2024-03-05") << QDateTime(QDate(2024, 3, 5), QTime(0, 0));
    QTest::newRow("null") << QVariant() << QDateTime();
    QTest::newRow("empty") << QVariant("") << QDateTime();
    QTest::newRow("garbage") << QVariant("yesterday") << QDateTime();
    QTest::newRow("slashes") << QVariant("2024/03/05 09:00:00") << QDateTime();
    QTest::newRow("bad hour") << QVariant("2024-03-05 25:00:00") << QDateTime();
  }
  void parseTime() {
    QFETCH(QVariant, text);
    QFETCH(QDateTime, expected);
    const QDateTime got = Fmt::parseTime(text);
    QCOMPARE(got.isValid(), expected.isValid());
    if (!expected.isValid()) return;
    QCOMPARE(got, expected);
    // Two QDateTimes are equal when they mean the same instant, so a result left in UTC would pass
    // the comparison above. This line and the next require it to be in local time.
    QCOMPARE(got.timeSpec(), Qt::LocalTime);
    QCOMPARE(got.time(), expected.time());
  }

  void ago_data() {
    QTest::addColumn<qint64>("secondsAgo");
    QTest::addColumn<QString>("expected");
    QTest::newRow("now") << qint64(0) << "just now";
    QTest::newRow("59 s") << qint64(59) << "just now";
    QTest::newRow("future") << qint64(-3600) << "just now";
    QTest::newRow("60 s") << qint64(60) << "1 min ago";
    // Units are cut down, not rounded: 359 seconds are 5 minutes, though nearly 6.
    QTest::newRow("5 min") << qint64(5 * 60 + 59) << "5 min ago";
    QTest::newRow("59 min") << qint64(59 * 60 + 59) << "59 min ago";
    QTest::newRow("60 min") << qint64(3600) << "1 h ago";
    QTest::newRow("23 h 59 min") << qint64(23 * 3600 + 59 * 60) << "23 h ago";
    QTest::newRow("24 h") << qint64(24 * 3600) << "1 day ago";
    QTest::newRow("47 h") << qint64(47 * 3600) << "1 day ago";
    QTest::newRow("2 days") << qint64(2 * 86400) << "2 days ago";
    QTest::newRow("6 days 23 h") << qint64(6 * 86400 + 23 * 3600) << "6 days ago";
    // From seven days on the text is the date itself: 12 March less 7 days is 5 March.
    QTest::newRow("exactly 7 days") << qint64(7 * 86400) << "05 Mar 2024";
    // The 366 days span 29 February 2024, so they lead back to the same day of the year before.
    QTest::newRow("a year") << qint64(366 * 86400) << "12 Mar 2023";
  }
  void ago() {
    QFETCH(qint64, secondsAgo);
    QFETCH(QString, expected);
    const QDateTime now(QDate(2024, 3, 12), QTime(10, 0));
    Clock::setNow(now);
    QCOMPARE(Fmt::ago(now.addSecs(-secondsAgo)), expected);
  }

  void agoNever() { QCOMPARE(Fmt::ago(QDateTime()), QString("never")); }

  void agoOfParsedTime() {
    Clock::setNow(QDateTime(QDate(2024, 3, 5), QTime(9, 5)));
    // 04:00 UTC is 09:00 local, five minutes before the fixed time. Read as local time it would be
    // hours ago.
    QCOMPARE(Fmt::ago(Fmt::parseTime("2024-03-05T04:00:00Z")), QString("5 min ago"));
  }

  void change_data() {
    QTest::addColumn<double>("now");
    QTest::addColumn<double>("before");
    QTest::addColumn<OptDouble>("expected");
    QTest::newRow("up") << 150.0 << 100.0 << OptDouble(50);
    QTest::newRow("down") << 50.0 << 100.0 << OptDouble(-50);
    // There is no percentage of a zero base, so the result is empty, not 0 or infinite.
    QTest::newRow("no base") << 150.0 << 0.0 << OptDouble();
    // The difference is divided by the base with its sign: 50 / -100 gives -50 percent, although
    // the value rose.
    QTest::newRow("negative base") << -50.0 << -100.0 << OptDouble(-50);
    QTest::newRow("not rounded") << 1.0 << 3.0 << OptDouble(-200.0 / 3.0);
  }
  void change() {
    QFETCH(double, now);
    QFETCH(double, before);
    QFETCH(OptDouble, expected);
    const OptDouble got = Fmt::change(now, before);
    // Compared first, so that the values below are read only when both exist.
    QCOMPARE(got.has_value(), expected.has_value());
    if (expected) QCOMPARE(*got, *expected);
  }
};

// Written out in place of a QTest main macro, because the zone has to be set before the first
// test.
int main(int argc, char** argv) {
  // A fixed zone without daylight saving, so that the local-time cases mean the same everywhere.
  qputenv("TZ", "PKT-5");
  // Makes the C library take up the new TZ value. In that notation the sign is reversed: -5 means
  // five hours ahead of UTC.
  tzset();
  TstFmt t;
  return QTest::qExec(&t, argc, argv);
}
#include "tst_fmt.moc"
