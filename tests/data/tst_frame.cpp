/*
 * Checks the helpers shared by the data layer on a fresh temporary database per case: reading of
 * numbers, dates and typed columns, paging, the write path, money accounts, settings, the chart of
 * accounts, voucher numbers and the list of synced tables. Database work is passed as a closure to
 * onDb, which gives its result back to the test; writes go one step further through Repo::_write,
 * which hands the body a Txn and undoes everything if the body throws. The clock, the change
 * listener and the online numbering flag are global, so a case may set them freely only because
 * cleanup puts them back.
 */
#include <QRegularExpression>
#include <QtTest>
#include <memory>

#include "core/clock.h"
#include "data/books.h"
#include "data/repo/detail.h"
#include "data/repo/frame.h"
#include "data/repo/medicines.h"
#include "data/repo/settings.h"
#include "data/txn.h"
#include "support/temp_db.h"
#include "data/sync_tables.h"

using OptLimit = std::optional<qint64>;
// QTest::addColumn and QFETCH store cells by meta-type, so the optional has to be declared, at
// global scope, before page_data makes columns of it. An empty optional in a row means that the
// argument was not given.
Q_DECLARE_METATYPE(OptLimit)

namespace {
// Reads one value as an integer, so it also serves for a query that is not a COUNT, such as the
// status of one account. A null reads as 0 here, which matters when the expected value is 0.
qint64 count(const QString& sql, const QVariantList& args = {}) {
  return onDb([sql, args](Db& db) { return db.scalar(sql, args).toLongLong(); });
}

// Runs a write on the worker; gives back the refusal it ends with, if any.
template <typename F>
std::optional<ApiException> failingWrite(F body) {
  // An ApiException alone is turned into a result; an exception of an unrelated type goes on to
  // the caller and fails the case. The exception is returned as a copy, so it outlives the
  // handler, and nullopt means that the write went through.
  try {
    onDb([body](Db&) mutable { Repo::_write(body); return 0; });
  } catch (const ApiException& e) {
    return e;
  }
  return std::nullopt;
}

// A plain table of numbered values for the paging cases.
void makeNumbers(int n) {
  onDb([n](Db& db) {
    db.exec("CREATE TABLE t_numbers (x INTEGER, v REAL)");
    // The recursion starts at 1 and adds a row while x < n, so n = 60 stores 1 to 60. The factor
    // 0.125 is a power of two: each v and their sums are exact in a double, which lets the paging
    // case compare a total without a tolerance.
    db.run("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < ?) "
           "INSERT INTO t_numbers SELECT x, x * 0.125 FROM c",
           {n});
    return 0;
  });
}
}  // namespace

// Each private slot is one case. A slot with a partner ending in _data runs once per row of that
// table, with init and cleanup around every row, so no row sees what another one stored.
class TstFrame : public QObject {
  Q_OBJECT
  std::unique_ptr<TempDb> tmp;

private slots:
  // The new TempDb is built before the pointer lets go of an old one, so cleanup must already have
  // emptied it, or two would exist at once for a moment.
  void init() { tmp = std::make_unique<TempDb>(); }
  void cleanup() {
    tmp.reset();
    // The clock is global, like the numbering flag below. Without this, the 2030 date fixed by
    // dateIn or normDate would still hold in the cases after them.
    Clock::setNow(QDateTime());
    Repo::onlineNumbering = false;
    // Deliver the notifications still queued, so that none reaches the next case's listener.
    Repo::onChange = nullptr;
    // The listeners set by the cases hold a reference to a counter local to the case, which is
    // gone by now. That is why onChange is cleared before the queue is run, not after.
    QCoreApplication::processEvents();
  }

  // --- numbers, uids, values -------------------------------------------------------------

  void docNo_data() {
    // A number is padded to five digits and a longer one stays whole. Whatever is not a positive,
    // finite number in range gives "new" in its place. A fraction is cut, not rounded: 12.9 gives
    // P-00012. The row with 1e30 matters because it is past the range of a 64-bit integer (about
    // 9.2e18), and C++ leaves the conversion of such a double undefined, so the range has to be
    // checked first.
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("number") << "S" << QVariant(42) << "S-00042";
    QTest::newRow("text") << "S" << QVariant("7") << "S-00007";
    QTest::newRow("six digits whole") << "R" << QVariant(123456) << "R-123456";
    QTest::newRow("none") << "Q" << QVariant() << "Q-new";
    QTest::newRow("zero") << "Q" << QVariant(0) << "Q-new";
    QTest::newRow("text x") << "Q" << QVariant("x") << "Q-new";
    QTest::newRow("negative") << "Q" << QVariant(-3) << "Q-new";
    QTest::newRow("fraction cut") << "P" << QVariant(12.9) << "P-00012";
    QTest::newRow("stored integer") << "S" << QVariant(qint64(5)) << "S-00005";
    QTest::newRow("not finite") << "S" << QVariant(qInf()) << "S-new";
    QTest::newRow("far too large") << "S" << QVariant(1e30) << "S-new";
  }
  void docNo() {
    QFETCH(QString, prefix);
    QFETCH(QVariant, value);
    QFETCH(QString, expected);
    QCOMPARE(Repo::docNo(prefix, value), expected);
  }

  void newUid() {
    // 16 bytes as 32 lower-case hex digits, without dashes. A byte printed without its leading
    // zero would make the text shorter and fail the match.
    static const QRegularExpression re("^[0-9a-f]{32}$");
    QSet<QString> seen;
    bool leadingZero = false;
    for (int i = 0; i < 500; ++i) {
      const QString u = Repo::newUid();
      QVERIFY2(re.match(u).hasMatch(), qPrintable(u));
      seen.insert(u);
      // Every byte is two digits: some byte below 16 shows up as "0x" somewhere in 500 uids.
      for (int b = 0; b < 32; b += 2) leadingZero |= u.at(b) == QLatin1Char('0');
    }
    QCOMPARE(seen.size(), 500);
    QVERIFY(leadingZero);
  }

  // Halves go away from zero, judged after scaling by 100 in doubles. 0.125 is exact and gives
  // 12.5, hence 0.13. 2.675 is stored slightly low, yet times 100 it lands on 267.5 and goes to
  // 2.68; 1.005 times 100 stays just under 100.5 and goes to 1.0. Another way of rounding may
  // change these two rows, and with them stored amounts.
  void round2_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("expected");
    QTest::newRow("half up") << 0.125 << 0.13;
    QTest::newRow("half away from zero") << -2.675 << -2.68;
    QTest::newRow("just below half") << 1.005 << 1.0;
    QTest::newRow("plain") << 12.3456 << 12.35;
    QTest::newRow("whole") << 7.0 << 7.0;
    QTest::newRow("not finite") << qQNaN() << 0.0;
  }
  void round2() {
    QFETCH(double, value);
    QFETCH(double, expected);
    QCOMPARE(Repo::round2(value), expected);
  }

  // The lenient reading: what is not a number counts as 0 and nothing is refused, unlike
  // _numberIn. Text is trimmed but must be a number as a whole, so "12abc" gives 0 and not 12. The
  // "nan" row is there because Qt's own text conversion accepts that word, and a NaN let through
  // would spoil every sum it enters.
  void numberRule_data() {
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<double>("expected");
    QTest::newRow("number") << QVariant(2.5) << 2.5;
    QTest::newRow("text") << QVariant(" 12.75 ") << 12.75;
    QTest::newRow("none") << QVariant() << 0.0;
    QTest::newRow("garbage") << QVariant("12abc") << 0.0;
    QTest::newRow("nan text") << QVariant("nan") << 0.0;
    QTest::newRow("integer") << QVariant(qint64(-4)) << -4.0;
  }
  void numberRule() {
    QFETCH(QVariant, value);
    QFETCH(double, expected);
    QCOMPARE(Repo::num(value), expected);
  }

  // A column read by its type gives what the same column's variant gives through num, asStr
  // and packOf, whatever SQLite stored in it.
  void typedReadsAgree_data() {
    // Each text is pasted behind SELECT as an SQL literal, so the quotes belong to the SQL. The
    // rows cover SQLite's five storage classes and their awkward values: 9e999 overflows to
    // infinity, and 5e12 does not fit the int in which a pack is held.
    QTest::addColumn<QString>("stored");
    QTest::newRow("integer") << "42";
    QTest::newRow("negative integer") << "-3";
    QTest::newRow("real") << "2.5";
    QTest::newRow("whole real") << "7.0";
    QTest::newRow("infinite real") << "9e999";
    QTest::newRow("huge real") << "5e12";
    QTest::newRow("numeric text") << "' 12.75 '";
    QTest::newRow("text") << "'Box'";
    QTest::newRow("non-ascii text") << QStringLiteral("'Dawā'");
    QTest::newRow("empty text") << "''";
    QTest::newRow("null") << "NULL";
    QTest::newRow("blob") << "x'3132'";
  }
  void typedReadsAgree() {
    QFETCH(QString, stored);
    // Carries the results out of the closure, since the rows are read there while the comparisons
    // have to stand in the test itself: a failing QCOMPARE does a plain return, which a lambda
    // that returns a value cannot do.
    struct Read {
      QVariant value;
      double number = 0;
      QString text;
      int pack = 0;
    };
    const Read r = onDb([stored](Db& db) {
      DbRows rows = db.rows("SELECT " + stored);
      Read out;
      if (!rows.next()) return out;
      // Each read on a fresh step: a read of text may change how SQLite holds the value.
      out.value = rows.value(0);
      out.number = Repo::detail::_numAt(rows, 0);
      DbRows again = db.rows("SELECT " + stored);
      again.next();
      out.text = Repo::detail::_strAt(again, 0);
      DbRows third = db.rows("SELECT " + stored);
      third.next();
      out.pack = Repo::detail::_packAt(third, 0);
      return out;
    });
    QCOMPARE(r.number, Repo::num(r.value));
    QCOMPARE(r.text, asStr(r.value));
    // QString counts a null and an empty text as equal, so the comparison above cannot tell NULL
    // from ''. This line does.
    QCOMPARE(r.text.isNull(), asStr(r.value).isNull());
    QCOMPARE(r.pack, Repo::packOf(r.value));
  }

  // A row of a shape holds its own values: the shape and the rows made before keep theirs.
  void rowShape() {
    // The names are given once and each call pairs them with its values by position. A list or a
    // row passed as a value stays nested: Row{{"d", 4}} ends up under "c" and is not merged into
    // the outer row.
    const Repo::detail::RowShape shape{"a", "b", "c"};
    const Row first = shape(1, QStringLiteral("x"), QVariant());
    const Row second = shape(2.5, QVariantList{3}, Row{{"d", 4}});
    // The first row is compared only after the second was made. Had the two shared their storage,
    // "a" would read 2.5 here instead of 1.
    QCOMPARE(first, (Row{{"a", 1}, {"b", "x"}, {"c", QVariant()}}));
    QCOMPARE(second, (Row{{"a", 2.5}, {"b", QVariantList{3}}, {"c", Row{{"d", 4}}}}));
    QCOMPARE(shape(QVariant(), QVariant(), QVariant()), (Row{{"a", QVariant()}, {"b", QVariant()}, {"c", QVariant()}}));
  }

  // What a form gives: each value either reads as a number or is refused naming the field.
  void numberIn_data() {
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("negativeAllowed");
    QTest::addColumn<QVariant>("expected");  // invalid: not given
    QTest::addColumn<QString>("refusal");
    // An invalid expected value has two meanings, told apart by the refusal column: with an empty
    // refusal the field counts as not given, with a text the value must be refused with exactly
    // that message.
    const QVariant none;
    const QString word = "Price must be a number";
    QTest::newRow("number") << QVariant(12.5) << false << QVariant(12.5) << "";
    QTest::newRow("whole number") << QVariant(qint64(7)) << false << QVariant(7.0) << "";
    QTest::newRow("text") << QVariant(" 12.5 ") << false << QVariant(12.5) << "";
    QTest::newRow("exponent") << QVariant("1e3") << false << QVariant(1000.0) << "";
    // The limit itself is allowed: 1e9 passes and 1000000000.01 is refused. With negatives allowed
    // the same limit holds below zero, so -2e9 is refused with a message of its own.
    QTest::newRow("largest") << QVariant(1e9) << false << QVariant(1e9) << "";
    QTest::newRow("absent") << none << false << none << "";
    // Unlike QVariant(), a variant holding nullptr is valid, so the test does put it in the form.
    // This row is the key present with a null, the one before it the key missing; both count as
    // not given.
    QTest::newRow("null") << QVariant::fromValue(nullptr) << false << none << "";
    QTest::newRow("blank text") << QVariant("  ") << false << none << "";
    QTest::newRow("comma") << QVariant("12,5") << false << none << word;
    QTest::newRow("word") << QVariant("abc") << false << none << word;
    QTest::newRow("number then word") << QVariant("12abc") << false << none << word;
    // 1e400 is past the largest double, about 1.8e308. It is refused as not a number, not as too
    // large, since no finite value was read that could be held against the limit.
    QTest::newRow("overflowing text") << QVariant("1e400") << false << none << word;
    QTest::newRow("nan text") << QVariant("nan") << false << none << word;
    QTest::newRow("infinite number") << QVariant(qInf()) << false << none << word;
    QTest::newRow("nan number") << QVariant(qQNaN()) << false << none << word;
    QTest::newRow("list") << QVariant(QVariantList{1}) << false << none << word;
    QTest::newRow("map") << QVariant(QVariantMap{{"a", 1}}) << false << none << word;
    QTest::newRow("just above") << QVariant(1000000000.01) << false << none
                                << "Price cannot be more than 1,000,000,000";
    QTest::newRow("far above") << QVariant(1e305) << false << none << "Price cannot be more than 1,000,000,000";
    QTest::newRow("negative") << QVariant(-0.01) << false << none << "Price cannot be negative";
    QTest::newRow("negative text") << QVariant("-3") << false << none << "Price cannot be negative";
    QTest::newRow("negative allowed") << QVariant(-3) << true << QVariant(-3.0) << "";
    QTest::newRow("far below") << QVariant(-2e9) << true << none << "Price cannot be less than -1,000,000,000";
  }
  void numberIn() {
    QFETCH(QVariant, value);
    QFETCH(bool, negativeAllowed);
    QFETCH(QVariant, expected);
    QFETCH(QString, refusal);
    using namespace Repo::detail;
    Row form;
    if (value.isValid()) form.insert("price", value);
    try {
      // A refusal throws, so getting past this call means that the value was accepted, and the
      // next line fails the row if a refusal was expected.
      const std::optional<double> got = _numberIn(form, "price", "Price", negativeAllowed ? Sign::Any : Sign::NotNegative);
      QVERIFY2(refusal.isEmpty(), "not refused");
      QCOMPARE(got.has_value(), expected.isValid());
      if (got) QCOMPARE(*got, expected.toDouble());
      // The same reading with "not given" turned into 0. Values to be refused have already thrown
      // above, so this call is tried on accepted and missing values only.
      QCOMPARE(_numberOr0(form, "price", "Price", negativeAllowed ? Sign::Any : Sign::NotNegative),
               expected.isValid() ? expected.toDouble() : 0.0);
    } catch (const ApiException& e) {
      QCOMPARE(e.message(), refusal);
      QCOMPARE(e.status(), 400);
    }
  }

  // A day alone takes its time from the clock, which the test fixes at 14:22:10; hours and minutes
  // alone get seconds 00. A fraction and a zone mark are dropped without any shift, so
  // 23:59:59.999Z stays 23:59:59 on the same day. Text in the right pattern is still refused when
  // no such day or time exists, and a bare number is refused even if its digits look like a date.
  void dateIn_data() {
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("expected");  // invalid: refused; null: not given
    const QVariant refused;
    const QVariant none = QVariant::fromValue(nullptr);
    QTest::newRow("day") << QVariant("2024-03-05") << QVariant("2024-03-05 14:22:10");
    QTest::newRow("leap day") << QVariant("2024-02-29") << QVariant("2024-02-29 14:22:10");
    QTest::newRow("day and minutes") << QVariant("2024-03-05T09:15") << QVariant("2024-03-05 09:15:00");
    QTest::newRow("last second") << QVariant("2024-12-31 23:59:59.999Z") << QVariant("2024-12-31 23:59:59");
    QTest::newRow("blank") << QVariant(" ") << none;
    QTest::newRow("absent") << QVariant() << none;
    QTest::newRow("month 13") << QVariant("2025-13-45") << refused;
    QTest::newRow("30 February at 99:99") << QVariant("2025-02-30 99:99:99") << refused;
    QTest::newRow("year 0") << QVariant("0000-00-00") << refused;
    QTest::newRow("29 February of a common year") << QVariant("2025-02-29") << refused;
    QTest::newRow("hour 24") << QVariant("2025-01-31 24:00") << refused;
    QTest::newRow("minute 60") << QVariant("2025-01-31 10:60:00") << refused;
    QTest::newRow("other order") << QVariant("31/01/2025") << refused;
    QTest::newRow("number") << QVariant(20250131) << refused;
  }
  void dateIn() {
    QFETCH(QVariant, value);
    QFETCH(QVariant, expected);
    // The year 2030 appears in none of the rows, so a date part taken from the clock by mistake
    // would show up at once.
    Clock::setNow(QDateTime(QDate(2030, 1, 1), QTime(14, 22, 10)));
    Row form;
    if (value.isValid()) form.insert("date", value);
    try {
      const QVariant got = Repo::detail::_dateIn(form, "date");
      // This check has to come before the isNull test below: an invalid variant is null as well,
      // so a row meant to be refused would otherwise pass as "not given".
      QVERIFY2(expected.isValid(), "not refused");
      if (expected.isNull()) QVERIFY(!got.isValid());
      else QCOMPARE(got, expected);
    } catch (const ApiException& e) {
      QVERIFY2(!expected.isValid(), qPrintable(e.message()));
      QCOMPARE(e.message(), QString("Enter a real date, like 2025-01-31 or 2025-01-31 14:30"));
      QCOMPARE(e.status(), 400);
    }
  }

  // Differs from _dateIn in what it gives: the day alone, and empty text instead of an invalid
  // variant when nothing was entered. A real time after the day is dropped, but other text behind
  // it, as in "2030-12-31abc", is refused.
  void expiryIn_data() {
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("expected");  // "refused" when refused
    QTest::newRow("day") << QVariant("2030-12-31") << "2030-12-31";
    QTest::newRow("day with blanks") << QVariant(" 2030-12-31 ") << "2030-12-31";
    QTest::newRow("day and time") << QVariant("2030-12-31T00:00:00.000Z") << "2030-12-31";
    QTest::newRow("absent") << QVariant() << "";
    QTest::newRow("null") << QVariant::fromValue(nullptr) << "";
    QTest::newRow("empty") << QVariant("") << "";
    QTest::newRow("soon") << QVariant("soon") << "refused";
    QTest::newRow("month and year") << QVariant("12/2030") << "refused";
    QTest::newRow("month 99") << QVariant("2099-99-99") << "refused";
    QTest::newRow("30 February") << QVariant("2030-02-30") << "refused";
    QTest::newRow("day and more") << QVariant("2030-12-31abc") << "refused";
    QTest::newRow("number") << QVariant(20301231) << "refused";
  }
  void expiryIn() {
    QFETCH(QVariant, value);
    QFETCH(QString, expected);
    Row form;
    if (value.isValid()) form.insert("expiry", value);
    try {
      // If a value that should be refused is accepted, the result is compared with the word
      // "refused" and fails, so no separate check is needed.
      QCOMPARE(Repo::detail::_expiryIn(form, "expiry"), expected);
    } catch (const ApiException& e) {
      QCOMPARE(expected, QString("refused"));
      QCOMPARE(e.message(), QString("Enter the expiry as a real date, like 2027-06-30"));
    }
  }

  // Month, day and time parts are padded to two digits, while the year is written as it is, so 987
  // stays three digits long. _pad sets a least width and never cuts: 123 comes back whole.
  void times() {
    Clock::setNow(QDateTime(QDate(987, 1, 2), QTime(3, 4, 5)));
    QCOMPARE(Repo::toDb(), QString("987-01-02 03:04:05"));
    Clock::setNow(QDateTime(QDate(2024, 3, 5), QTime(9, 7, 0)));
    QCOMPARE(Repo::toDb(), QString("2024-03-05 09:07:00"));
    QCOMPARE(Repo::todayKey(), QString("2024-03-05"));
    QCOMPARE(Repo::detail::_pad(3), QString("03"));
    QCOMPARE(Repo::detail::_pad(123), QString("123"));
  }

  // Accepts the same forms as _dateIn but refuses nothing: text of another form, a number, an
  // empty value and a day or time that does not exist all give an invalid variant. A caller that
  // has to tell "not given" from "wrong" cannot learn it from this result.
  void normDate_data() {
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("day with blanks takes the time now") << QVariant("  2024-03-05 ") << QVariant("2024-03-05 14:22:10");
    QTest::newRow("hours and minutes") << QVariant("2024-03-05T09:15") << QVariant("2024-03-05 09:15:00");
    QTest::newRow("fraction and zone dropped") << QVariant("2024-03-05T09:15:30.123Z")
                                               << QVariant("2024-03-05 09:15:30");
    QTest::newRow("full local") << QVariant("2024-03-05 09:15:30") << QVariant("2024-03-05 09:15:30");
    QTest::newRow("other order") << QVariant("05/03/2024") << QVariant();
    QTest::newRow("number") << QVariant(20240305) << QVariant();
    QTest::newRow("none") << QVariant() << QVariant();
    QTest::newRow("empty") << QVariant("") << QVariant();
    QTest::newRow("no such month") << QVariant("2024-13-05") << QVariant();
    QTest::newRow("no such time") << QVariant("2024-02-28 99:99:99") << QVariant();
    QTest::newRow("no year 0") << QVariant("0000-00-00") << QVariant();
  }
  void normDate() {
    QFETCH(QVariant, value);
    QFETCH(QVariant, expected);
    Clock::setNow(QDateTime(QDate(2030, 1, 1), QTime(14, 22, 10)));
    QCOMPARE(Repo::normDate(value), expected);
  }

  // The second value is the day after the last one asked for, an end that is itself left out. For
  // March it is 2024-04-01, so a stored "2024-03-31 23:59:59" still sorts below it as text, which
  // it would not do against "2024-03-31". An open side gets a text that sorts before or after
  // ordinary dates. What is not a plain day, even a day with a time, leaves its side open without
  // an error.
  void range_data() {
    QTest::addColumn<QVariant>("from");
    QTest::addColumn<QVariant>("to");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("end");
    QTest::newRow("month") << QVariant("2024-03-01") << QVariant("2024-03-31") << "2024-03-01" << "2024-04-01";
    QTest::newRow("open start") << QVariant("") << QVariant("2024-12-31") << "0000-00-00" << "2025-01-01";
    QTest::newRow("open end") << QVariant("2024-03-01") << QVariant() << "2024-03-01" << "9999-12-31";
    QTest::newRow("not days") << QVariant("2024-03-01 10:00:00") << QVariant(20240301) << "0000-00-00"
                              << "9999-12-31";
  }
  void range() {
    QFETCH(QVariant, from);
    QFETCH(QVariant, to);
    QFETCH(QString, first);
    QFETCH(QString, end);
    const auto r = Repo::range(from, to);
    QCOMPARE(r.first, first);
    QCOMPARE(r.second, end);
  }

  void addDays_data() {
    QTest::addColumn<QString>("day");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("expected");
    QTest::newRow("leap day") << "2024-02-28" << 1 << "2024-02-29";
    QTest::newRow("no leap day") << "2023-02-28" << 1 << "2023-03-01";
    QTest::newRow("new year") << "2023-12-31" << 1 << "2024-01-01";
    QTest::newRow("back") << "2024-03-01" << -1 << "2024-02-29";
    // 365 days reach the same date of the next year here because 29 February 2024 lies before the
    // start; started in January 2024 they would end one day short of it.
    QTest::newRow("a year") << "2024-03-01" << 365 << "2025-03-01";
    // Days past the month's end roll over, as calendar arithmetic does.
    QTest::newRow("rolls over a short month") << "2024-02-30" << 1 << "2024-03-02";
    // Month 13 of 2024 is January 2025. In the row above, 30 February 2024 is read as 1 March, and
    // one day more gives 2 March. QDate treats both inputs as invalid, so building one straight
    // from the three parts would not give these results.
    QTest::newRow("rolls over month 13") << "2024-13-01" << 0 << "2025-01-01";
  }
  void addDays() {
    QFETCH(QString, day);
    QFETCH(int, n);
    QFETCH(QString, expected);
    QCOMPARE(Repo::addDays(day, n), expected);
  }

  void rowHelpers() {
    // The "dirty" mark is taken out of a row, while uid and updated_at stay.
    const Row r = Repo::detail::_row(Row{{"uid", "u"}, {"dirty", 1}, {"updated_at", 5}, {"name", "A"}});
    QCOMPARE(r, (Row{{"uid", "u"}, {"updated_at", 5}, {"name", "A"}}));
    const QVariantList rows{Row{{"a", 1}}};
    QCOMPARE(Repo::rowsOf(Repo::paged(rows, 9)), rows);
    const Row plain = Repo::paged(rows, 9);
    // The key "sum" is left out altogether when there are no sums, so a reader must test for it
    // and not expect an empty map.
    QVERIFY(!plain.contains("sum"));
    QCOMPARE(plain.value("total").toLongLong(), 9);
    const Row summed = Repo::paged(rows, 1, Row{{"total", 2.5}});
    QCOMPARE(summed.value("sum").toMap().value("total").toDouble(), 2.5);
  }

  void errors() {
    const ApiException bad = Repo::badRequest("B");
    QCOMPARE(bad.code(), QString("bad_request"));
    QCOMPARE(bad.status(), 400);
    QCOMPARE(Repo::notFound("N").status(), 404);
    QCOMPARE(Repo::conflict("C").code(), QString("conflict"));
    // The argument is put into the middle of a sentence, so it has to be a verb phrase such as
    // "give a discount". The code is in capitals, unlike those of the other helpers, and has to be
    // compared as such.
    const ApiException no = Repo::noRight("give a discount");
    QCOMPARE(no.code(), QString("NO_PERMISSION"));
    QCOMPARE(no.status(), 403);
    QCOMPARE(no.message(),
             QString("The shop owner has not let you give a discount. Ask them to turn it on under Roles & permissions."));
  }

  // --- paging ---------------------------------------------------------------------------

  void page_data() {
    // A missing limit takes the default that the test passes, 300. A given one is held between 1
    // and 50000, so 0 and -7 both read one row, and a negative offset counts as 0. At offset 50003
    // only the rows 50004 and 50005 are left, so a page may be shorter than its limit.
    QTest::addColumn<OptLimit>("limit");
    QTest::addColumn<OptLimit>("offset");
    QTest::addColumn<int>("rows");
    QTest::addColumn<qint64>("firstX");
    QTest::newRow("defaults") << OptLimit() << OptLimit() << 300 << qint64(1);
    QTest::newRow("limit 0 reads one row") << OptLimit(0) << OptLimit() << 1 << qint64(1);
    QTest::newRow("negative limit") << OptLimit(-7) << OptLimit() << 1 << qint64(1);
    QTest::newRow("limit held at 50000") << OptLimit(100000) << OptLimit() << 50000 << qint64(1);
    QTest::newRow("negative offset starts at 0") << OptLimit(5) << OptLimit(-5) << 5 << qint64(1);
    QTest::newRow("offset") << OptLimit(5) << OptLimit(10) << 5 << qint64(11);
    QTest::newRow("past the end") << OptLimit(5) << OptLimit(50003) << 2 << qint64(50004);
  }
  void page() {
    QFETCH(OptLimit, limit);
    QFETCH(OptLimit, offset);
    QFETCH(int, rows);
    QFETCH(qint64, firstX);
    // Five rows more than the largest page, so that the row asking for 100000 shows the limit at
    // work: 50000 rows come back while the total still says 50005.
    makeNumbers(50005);
    const Repo::Page p = onDb([&](Db& db) {
      // The total and the sums cover the whole list and not the page, which is why the checks
      // below expect the same figures for every limit and offset. The sums are named expressions
      // over the columns of the query, so v has to be selected even though no check reads it from
      // a row.
      return Repo::readPage(db, "SELECT x, v FROM t_numbers WHERE x > ? ORDER BY x", {0}, true, 300, limit, offset,
                            {{"total", "SUM(v)"}, {"top", "MAX(x)"}});
    });
    QCOMPARE(p.rows.size(), rows);
    QCOMPARE(p.rows.first().toMap().value("x").toLongLong(), firstX);
    QCOMPARE(p.total, qint64(50005));
    // The names come back in the order of the map's keys, not as they were passed: "top" sorts
    // before "total".
    QCOMPARE(p.sums.keys(), (QStringList{"top", "total"}));
    // 0.125 * (1 + ... + 50005), rounded to 2 decimals.
    QCOMPARE(p.sums.value("total").toDouble(), Repo::round2(0.125 * 50005.0 * 50006.0 / 2));
    QCOMPARE(p.sums.value("top").toDouble(), 50005.0);
  }

  // A page nearer the end is read from there: every page, at any size, is the whole list's rows
  // from its place, where many rows tie on the first key of the order.
  void pagesFromEitherEnd_data() {
    // Sizes 1 and 4 divide the 60 rows evenly, while 7 and 25 leave a short last page. At size 7
    // the page at offset 56 has 4 rows left, so a read from the end must take 4 rows and not 7, or
    // it would repeat rows of the page before.
    QTest::addColumn<int>("size");
    QTest::newRow("1") << 1;
    QTest::newRow("4") << 4;
    QTest::newRow("7") << 7;
    QTest::newRow("25") << 25;
  }
  void pagesFromEitherEnd() {
    QFETCH(int, size);
    makeNumbers(60);
    // x % 7 has seven values over 60 rows, so eight or nine rows tie on each. The second key, x,
    // settles the ties; without it the order within a tie would be open, and pages read from
    // different ends could repeat or miss rows.
    const QString sql = "SELECT x FROM t_numbers WHERE x > ? ORDER BY x % 7 DESC, x";
    const auto xs = [](const QVariantList& rows) {
      QList<qint64> out;
      for (const QVariant& r : rows) out << r.toMap().value("x").toLongLong();
      return out;
    };
    // One read with a limit above 60 gives the whole list from its start. It is the measure for
    // every page below.
    const QList<qint64> whole = xs(onDb([&](Db& db) { return Repo::readPage(db, sql, {0}, true, 300, 1000, 0).rows; }));
    QCOMPARE(whole.size(), 60);
    for (int offset = 0; offset < 60; offset += size) {
      const Repo::Page counted = onDb([&](Db& db) { return Repo::readPage(db, sql, {0}, true, 300, size, offset); });
      QCOMPARE(xs(counted.rows), whole.mid(offset, size));
      QCOMPARE(counted.total, qint64(60));
      // With the count known to the caller.
      const Repo::Page known = onDb([&](Db& db) { return Repo::readPage(db, sql, {0}, false, 300, size, offset, {}, 60); });
      QCOMPARE(xs(known.rows), whole.mid(offset, size));
    }
  }

  // Each term changes direction: DESC is dropped, ASC or nothing becomes DESC. Only the outermost
  // ORDER BY is turned, so the one in the subquery stays. Commas within brackets do not part
  // terms, as in f(a, b), the new DESC goes behind a COLLATE, and the keywords are found in either
  // case.
  void orderTurnedRound_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("turned");
    QTest::newRow("one term") << "SELECT x FROM t ORDER BY x" << "SELECT x FROM t ORDER BY x DESC";
    QTest::newRow("both ways") << "SELECT x FROM t ORDER BY a DESC, b ASC, c"
                               << "SELECT x FROM t ORDER BY a, b DESC, c DESC";
    QTest::newRow("a collation") << "SELECT * FROM (SELECT x FROM t ORDER BY y) z ORDER BY name COLLATE NOCASE, uid"
                                 << "SELECT * FROM (SELECT x FROM t ORDER BY y) z ORDER BY name COLLATE NOCASE DESC, uid DESC";
    QTest::newRow("a bracketed term") << "SELECT x FROM t order by (e IS NULL OR e = ''), f(a, b) desc"
                                      << "SELECT x FROM t order by (e IS NULL OR e = '') DESC, f(a, b)";
  }
  void orderTurnedRound() {
    QFETCH(QString, sql);
    QFETCH(QString, turned);
    QCOMPARE(Repo::reversedOrder(sql), turned);
  }

  void pageCountingOffAndEmpty() {
    makeNumbers(20);
    const Repo::Page off = onDb([](Db& db) {
      return Repo::readPage(db, "SELECT x FROM t_numbers ORDER BY x", {}, false, 300, 7, std::nullopt,
                            {{"total", "SUM(v)"}});
    });
    QCOMPARE(off.rows.size(), 7);
    // Without counting, the total is just the number of rows read, 7 of the 20 here, and the sums
    // asked for are not worked out. Such a total says nothing about whether more rows follow.
    QCOMPARE(off.total, qint64(7));
    QVERIFY(off.sums.isEmpty());
    QVERIFY(!Repo::paged(off.rows, off.total, off.sums).contains("sum"));

    // Sums over no rows are 0, not null.
    const Repo::Page none = onDb([](Db& db) {
      return Repo::readPage(db, "SELECT x, v FROM t_numbers WHERE x > ?", {1000}, true, 300, std::nullopt, std::nullopt,
                            {{"total", "SUM(v)"}});
    });
    QCOMPARE(none.total, qint64(0));
    QCOMPARE(none.sums.value("total").toDouble(), 0.0);
    QVERIFY(none.sums.value("total").isValid());
  }

  // --- the write path -------------------------------------------------------------------

  void writeNotifiesOnce() {
    int heard = 0;
    Repo::onChange = [&heard] { ++heard; };
    // The counter goes on over the life of the process, so the cases compare it with its value
    // before the write and not with a fixed number.
    const qint64 before = Repo::changeCount();
    const QString uid = onDb([](Db&) {
      return Repo::_write([](Txn& t) { return t.insert("customers", Row{{"name", "Ali"}, {"phone", "0300"}}); });
    });
    QCOMPARE(Repo::changeCount(), before + 1);
    // The count rises with the write, but the listener is called later from the event loop.
    // QTRY_COMPARE runs that loop until the call arrives; the extra processEvents further down
    // would bring out a second one.
    QTRY_COMPARE(heard, 1);
    QCOMPARE(count("SELECT COUNT(*) FROM customers WHERE uid = ?", {uid}), qint64(1));
    QCoreApplication::processEvents();
    QCOMPARE(heard, 1);
  }

  void failingWriteLeavesNothing() {
    int heard = 0;
    Repo::onChange = [&heard] { ++heard; };
    const qint64 before = Repo::changeCount();
    // The insert succeeds before the throw, so there is something to undo. The checks then look
    // for every trace a write can leave: the row, the change count and the notification.
    const auto e = failingWrite([](Txn& t) {
      t.insert("customers", Row{{"name", "Ali"}});
      throw Repo::badRequest("Refused");
    });
    QVERIFY(e.has_value());
    QCOMPARE(e->message(), QString("Refused"));
    QCOMPARE(e->code(), QString("bad_request"));
    QCOMPARE(Repo::changeCount(), before);
    QCOMPARE(count("SELECT COUNT(*) FROM customers"), qint64(0));
    QCoreApplication::processEvents();  // a change is posted before the write returns
    QCOMPARE(heard, 0);
  }

  void insertRefusesUnknownColumns() {
    const qint64 before = Repo::changeCount();
    // Column names cannot be bound as SQL parameters and become part of the statement's text, so a
    // name that the table does not have must be refused before the statement is built. The message
    // names the field.
    const auto e = failingWrite([](Txn& t) { t.insert("customers", Row{{"name", "Ali"}, {"colour", "red"}}); });
    QVERIFY(e.has_value());
    QCOMPARE(e->code(), QString("bad_request"));
    QCOMPARE(e->message(), QString("Unknown field: colour"));
    QCOMPARE(count("SELECT COUNT(*) FROM customers"), qint64(0));
    QCOMPARE(Repo::changeCount(), before);

    // The insert is valid and the refusal comes from the update after it. That no customer is left
    // shows that the whole write is undone, not just the step that failed.
    const auto u = failingWrite([](Txn& t) {
      const QString uid = t.insert("customers", Row{{"name", "Ali"}});
      t.update("customers", uid, Row{{"name", "B"}, {"; DROP TABLE customers", 1}});
    });
    QVERIFY(u.has_value());
    QCOMPARE(count("SELECT COUNT(*) FROM customers"), qint64(0));
  }

  void insertUpdateRemove() {
    const QStringList uids = onDb([](Db&) {
      return Repo::_write([](Txn& t) {
        QStringList out;
        out << t.insert("customers", Row{{"uid", "c1"}, {"name", "A"}});
        // A uid that is given is kept, but as text: the number 77 becomes "77", and the remove
        // below finds the row by that. An empty uid counts as none and gets a new one of 32
        // digits.
        out << t.insert("customers", Row{{"uid", 77}, {"name", "B"}});
        out << t.insert("customers", Row{{"uid", ""}, {"name", "C"}});
        t.update("customers", "c1", Row{{"name", "A2"}});
        // An update with no fields and an update of a uid that does not exist both do nothing and
        // raise no error, so a caller is not told that no row was changed.
        t.update("customers", "c1", Row{});
        t.update("customers", "nobody", Row{{"name", "Z"}});
        t.remove("customers", "77");
        t.removeWhere("customers", "name", "C");
        return out;
      });
    });
    QCOMPARE(uids.size(), 3);
    QCOMPARE(uids.at(0), QString("c1"));
    QCOMPARE(uids.at(1), QString("77"));
    QCOMPARE(uids.at(2).size(), 32);
    const QVariantList rows = onDb([](Db& db) { return db.query("SELECT uid, name FROM customers"); });
    QCOMPARE(rows, (QVariantList{Row{{"uid", "c1"}, {"name", "A2"}}}));

    // A uid that is already stored makes the whole write fail.
    const qint64 before = Repo::changeCount();
    // The error keeps its type on its way out through _write and onDb. "New" was inserted before
    // the clash on c1 and goes with it, so one customer is still stored afterwards.
    QVERIFY_THROWS_EXCEPTION(DbError, onDb([](Db&) {
      Repo::_write([](Txn& t) {
        t.insert("customers", Row{{"name", "New"}});
        t.insert("customers", Row{{"uid", "c1"}, {"name", "Again"}});
      });
      return 0;
    }));
    QCOMPARE(Repo::changeCount(), before);
    QCOMPARE(count("SELECT COUNT(*) FROM customers"), qint64(1));
  }

  void nextNo() {
    // The next number is worked out from the stored rows and not set aside: nothing is inserted
    // here, so the write after this one gets 1 again. It must therefore be used within the same
    // write that asked for it.
    const auto first = onDb([](Db&) { return Repo::_write([](Txn& t) { return t.nextNo("sales"); }); });
    QCOMPARE(first, std::optional<qint64>(1));
    const auto afterNull = onDb([](Db&) {
      return Repo::_write([](Txn& t) {
        t.insert("sales", Row{{"no", QVariant()}, {"total", 5}});
        return t.nextNo("sales");
      });
    });
    QCOMPARE(afterNull, std::optional<qint64>(1));
    const auto next = onDb([](Db&) {
      return Repo::_write([](Txn& t) {
        // The highest number counts, not the last one stored or the number of rows: with null, 41
        // and 7 in the table the next is 42. The row without a number is passed over.
        t.insert("sales", Row{{"no", 41}, {"total", 5}});
        t.insert("sales", Row{{"no", 7}, {"total", 5}});
        return t.nextNo("sales");
      });
    });
    QCOMPARE(next, std::optional<qint64>(42));
    // With online numbering on, no number is given at all, and the caller has to cope with an
    // empty optional. The flag is turned off again before the last check, so that the call there
    // really looks for a number in the table.
    Repo::onlineNumbering = true;
    const auto online = onDb([](Db&) { return Repo::_write([](Txn& t) { return t.nextNo("sales"); }); });
    QVERIFY(!online.has_value());
    Repo::onlineNumbering = false;
    // A table without numbers has none to give.
    QVERIFY_THROWS_EXCEPTION(DbError, onDb([](Db&) { return Repo::_write([](Txn& t) { return t.nextNo("customers"); }); }));
  }

  // --- money accounts -------------------------------------------------------------------

  void moneyAccount_data() {
    // An empty code means that no account was chosen and is let through as empty text. Any other
    // code has to name an account that is marked as money and active; the three refused rows each
    // fail this in a different way, yet get the same message.
    QTest::addColumn<QVariant>("code");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("refused");
    QTest::newRow("code between spaces") << QVariant(" 1001 ") << "1001" << false;
    QTest::newRow("number code") << QVariant(1002) << "1002" << false;
    QTest::newRow("empty") << QVariant("") << "" << false;
    QTest::newRow("none") << QVariant() << "" << false;
    QTest::newRow("not money") << QVariant("1003") << "" << true;
    QTest::newRow("archived") << QVariant("1100") << "" << true;
    QTest::newRow("unknown") << QVariant("7777") << "" << true;
  }
  void moneyAccount() {
    QFETCH(QVariant, code);
    QFETCH(QString, expected);
    QFETCH(bool, refused);
    onDb([](Db& db) {
      Books::ensureChart(db);
      // 1100 is marked as money but has status 0, so it is refused for its status alone. The chart
      // is made first, as 1001, 1002 and 1003 come from it.
      db.run("INSERT INTO acc_accounts (code, name, account_type, is_money, status) VALUES ('1100', 'Old till', "
             "'asset', 1, 0)");
      return 0;
    });
    QString got;
    try {
      got = onDb([code](Db&) { return Repo::_write([&](Txn& t) { return Repo::moneyAccount(t, code); }); });
    } catch (const ApiException& e) {
      QVERIFY(refused);
      QCOMPARE(e.code(), QString("bad_request"));
      QCOMPARE(e.message(), QString("Choose a cash, bank or wallet account from the chart of accounts"));
      // A refused row ends here, so the checks after the try block run for accepted codes only.
      return;
    }
    QVERIFY(!refused);
    QCOMPARE(got, expected);
  }

  void moneyAccountEnsuresChart() {
    // On a fresh file the chart is made inside the write before the code is looked up.
    const QString got = onDb([](Db&) { return Repo::_write([](Txn& t) { return Repo::moneyAccount(t, "1001"); }); });
    QCOMPARE(got, QString("1001"));
  }

  void moneyAccounts() {
    onDb([](Db& db) {
      Books::ensureChart(db);
      db.run("INSERT INTO acc_accounts (code, name, account_type, is_money, status, opening_balance) "
             "VALUES ('1010', 'JazzCash', 'asset', 1, 1, 250.5), ('1011', 'Closed', 'asset', 1, 0, 9)");
      return 0;
    });
    const QVariantList list = onDb([](Db&) { return Repo::moneyAccounts(); });
    // The two money accounts of the chart and 1010. 1011 is marked as money too but has status 0,
    // so it is left out. The list is in order of code, and with no entries booked the balance is
    // the opening balance, 250.5 for 1010.
    QCOMPARE(list.size(), 3);
    QCOMPARE(list.at(0).toMap(), (Row{{"code", "1001"}, {"name", "Cash in Hand"}, {"balance", 0.0}}));
    QCOMPARE(list.at(1).toMap().value("code"), QVariant("1002"));
    QCOMPARE(list.at(2).toMap(), (Row{{"code", "1010"}, {"name", "JazzCash"}, {"balance", 250.5}}));
  }

  // --- settings -------------------------------------------------------------------------

  void settingsRead() {
    onDb([](Db& db) {
      db.run("INSERT INTO settings (key, value) VALUES ('a', NULL), ('b', 'x'), ('c', '')");
      return 0;
    });
    const Settings s = onDb([](Db&) { return Repo::getSettings(); });
    QCOMPARE(s, (Settings{{"a", ""}, {"b", "x"}, {"c", ""}}));
    // A null value reads as empty text, as a stored empty value does: a null text is what a
    // missing key gives, and the two compare equal.
    QVERIFY(!s.value("a").isNull());
    QVERIFY(!s.value("c").isNull());
  }

  void settingsSave() {
    int heard = 0;
    Repo::onChange = [&heard] { ++heard; };
    const qint64 before = Repo::changeCount();
    onDb([](Db&) { Repo::saveSettings({{"app_lang", "en"}, {"currency", "PKR"}}); return 0; });
    // Saving replaces the value of each key that is passed and leaves the others alone, so
    // "currency" outlives this call. Saving an empty set does not clear the table.
    onDb([](Db&) { Repo::saveSettings({{"app_lang", "ur"}}); return 0; });
    onDb([](Db&) { Repo::saveSettings({}); return 0; });
    const Settings s = onDb([](Db&) { return Repo::getSettings(); });
    QCOMPARE(s, (Settings{{"app_lang", "ur"}, {"currency", "PKR"}}));
    QCOMPARE(count("SELECT COUNT(*) FROM settings"), qint64(2));
    // Unlike the writes of the cases above, saving settings neither raises the change count nor
    // calls the listener. Code that has to react to a changed setting cannot rely on onChange.
    QCOMPARE(Repo::changeCount(), before);
    QCoreApplication::processEvents();  // a change is posted before the write returns
    QCOMPARE(heard, 0);
  }

  void shopInfo_data() {
    QTest::addColumn<Settings>("settings");
    QTest::addColumn<QString>("currency");
    // "Rs" takes the place of a currency that is missing or empty. Text is not trimmed first, so
    // two blanks count as a value and are kept.
    QTest::newRow("empty table") << Settings{} << "Rs";
    QTest::newRow("PKR") << Settings{{"currency", "PKR"}} << "PKR";
    QTest::newRow("empty currency") << Settings{{"currency", ""}} << "Rs";
    QTest::newRow("two blanks kept") << Settings{{"currency", "  "}} << "  ";
  }
  void shopInfo() {
    QFETCH(Settings, settings);
    QFETCH(QString, currency);
    onDb([settings](Db&) { Repo::saveSettings(settings); return 0; });
    const Row info = onDb([](Db& db) { return Repo::shopInfo(db); });
    // All five keys are there even with an empty table, as empty text, so a reader need not test
    // for them.
    QCOMPARE(info, (Row{{"name", ""}, {"address", ""}, {"phone", ""}, {"currency", currency}, {"receipt_note", ""}}));
  }

  void shopInfoReadsTheTable() {
    onDb([](Db&) {
      Repo::saveSettings({{"shop_name", "Shifa"}, {"address", "Mall Road"}, {"phone", "042"}, {"receipt_note", "Thanks"}});
      return 0;
    });
    // Inside a write it reads through the open transaction.
    const Row info = onDb([](Db&) {
      return Repo::_write([](Txn& t) {
        // This name is not committed when shopInfo runs. Getting "Shifa 2" back shows that it
        // reads the table through the connection it is given; values kept from an earlier read
        // would still say "Shifa".
        t.run("INSERT OR REPLACE INTO settings (key, value) VALUES ('shop_name', 'Shifa 2')");
        return Repo::shopInfo(t.db());
      });
    });
    QCOMPARE(info.value("name"), QVariant("Shifa 2"));
    QCOMPARE(info.value("address"), QVariant("Mall Road"));
    QCOMPARE(info.value("phone"), QVariant("042"));
    QCOMPARE(info.value("receipt_note"), QVariant("Thanks"));
  }

  // --- chart of accounts ----------------------------------------------------------------

  void ensureChart() {
    onDb([](Db& db) { Books::ensureChart(db); return 0; });
    QCOMPARE(count("SELECT COUNT(*) FROM acc_accounts"), qint64(20));
    QCOMPARE(count("SELECT COUNT(*) FROM acc_accounts WHERE is_money = 1"), qint64(2));
    onDb([](Db& db) {
      // Three changes a shop could make before the chart is ensured again: a renamed account with
      // an opening balance, an archived one and a deleted one. The call adds only codes that are
      // missing, so the first two stay as changed and 4010 comes back with its default values,
      // making 20 again.
      db.run("UPDATE acc_accounts SET name = 'Galla', opening_balance = 500 WHERE code = '1001'");
      db.run("UPDATE acc_accounts SET status = 0 WHERE code = '4003'");
      db.run("DELETE FROM acc_accounts WHERE code = '4010'");
      Books::ensureChart(db);
      return 0;
    });
    QCOMPARE(count("SELECT COUNT(*) FROM acc_accounts"), qint64(20));
    const Row cash = onDb([](Db& db) { return db.one("SELECT name, opening_balance FROM acc_accounts WHERE code = '1001'"); });
    QCOMPARE(cash.value("name"), QVariant("Galla"));
    QCOMPARE(cash.value("opening_balance").toDouble(), 500.0);
    QCOMPARE(count("SELECT status FROM acc_accounts WHERE code = '4003'"), qint64(0));
    const Row misc = onDb([](Db& db) {
      return db.one("SELECT name, account_type, is_system, is_money, status, uploaded FROM acc_accounts WHERE code = '4010'");
    });
    QCOMPARE(misc, (Row{{"name", "Miscellaneous Expenses"}, {"account_type", "expense"}, {"is_system", 0},
                        {"is_money", 0}, {"status", 1}, {"uploaded", 1}}));
  }

  void ensureChartInsideWrite() {
    // Inside an open transaction it joins it: a refused write takes the chart back with it.
    failingWrite([](Txn& t) {
      Books::ensureChart(t.db());
      throw Repo::badRequest("no");
    });
    QCOMPARE(count("SELECT COUNT(*) FROM acc_accounts"), qint64(0));
  }

  void voucherNumbers() {
    // Padded to four digits, not five as in docNo, and a missing number gives 0000 and not "new".
    // A kind that is not known gets the plain prefix V, and longer numbers stay whole.
    QCOMPARE(Books::vno("journal", 12), QString("JV-0012"));
    QCOMPARE(Books::vno("other", 3), QString("V-0003"));
    QCOMPARE(Books::vno("expense", QVariant()), QString("EXP-0000"));
    QCOMPARE(Books::vno("loan_back", 12345), QString("LB-12345"));
    QVERIFY(Books::isLoan("loan_given"));
    QVERIFY(!Books::isLoan("journal"));
    QVERIFY(Books::isDebitNature("expense"));
    QVERIFY(!Books::isDebitNature("equity"));
  }

  void syncTableList() {
    // The size, both ends and the prefixes are fixed here, so adding, moving or removing a synced
    // table means changing this case as well.
    QCOMPARE(syncTables().size(), 14);
    QCOMPARE(syncTables().first().name, QString("categories"));
    QCOMPARE(syncTables().last().name, QString("stock_moves"));
    QVERIFY(syncTable("nope") == nullptr);
    const SyncTable* sales = syncTable("sales");
    // An unknown name gives a null pointer, so this check has to stand before the first use of
    // sales; a failing QVERIFY leaves the case.
    QVERIFY(sales);
    QCOMPARE(sales->prefix, QString("S"));
    QCOMPARE(sales->wireCols().first(), QString("no"));
    QCOMPARE(syncTable("customers")->wireCols().first(), QString("name"));
    QStringList prefixed;
    for (const SyncTable& t : syncTables())
      if (t.hasPrefix()) prefixed << t.name + ":" + t.prefix;
    QCOMPARE(prefixed, (QStringList{"purchases:P", "sales:S", "payments:R", "quotations:Q"}));
  }
};

// The guiless main sets up a QCoreApplication, which processEvents and QTRY_COMPARE need, and no
// display. The include after it brings in the generated meta-object code, which a Q_OBJECT class
// declared in a .cpp file cannot do without.
QTEST_GUILESS_MAIN(TstFrame)
#include "tst_frame.moc"
