/*
 * Tests the reading of list replies into page slices and the page arithmetic over them. Literal
 * JSON replies go through the reader with an offset, and the rows kept, the total and the raw map
 * are compared with the expected ones. The page counter is driven directly, with a signal spy
 * showing which moves are announced and which are silent. The last cases send real requests to a
 * fake service and switch the language, so they put the environment variable and the language back
 * when they end.
 */
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

#include "core/lang.h"
#include "widgets/paging/page_ctrl.h"
#include "core/api_exception.h"
#include "widgets/paging/page_result.h"
#include "support/fake_service.h"
#include "support/temp_db.h"

// Replies are written as JSON so that the cases read like what the writers send.
static QVariant json(const char* text) {
  if (QByteArray(text).isEmpty()) return QVariant();
  // The brackets let a bare number or text such as 12 or "oops" be parsed: it becomes the one
  // element of an array and is taken out again. Text that does not parse gives an empty document,
  // and so an invalid QVariant.
  return QJsonDocument::fromJson(QByteArray("[") + text + "]").toVariant().toList().value(0);
}

// Qt Test runs a slot once for each row of the slot with the same name plus "_data". The column
// names and types there must match the QFETCH calls.
class TstPageResult : public QObject {
  Q_OBJECT
private slots:
  void from_data() {
    QTest::addColumn<QString>("reply");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<bool>("rawEmpty");
    const QString thirty = [] {
      QStringList rows;
      for (int i = 0; i < 30; ++i) rows << QStringLiteral("{\"id\":%1}").arg(i);
      return QLatin1Char('[') + rows.join(QLatin1Char(',')) + QLatin1Char(']');
    }();
    QStringList thirtyIds;
    for (int i = 0; i < 30; ++i) thirtyIds << QString::number(i);
    // A bare list carries no total, so it is the offset plus the list's length: 50 + 30 = 80. The
    // raw map stays empty, as for every reply that is not a map.
    QTest::newRow("bare list") << thirty << 50 << thirtyIds << qint64(80) << true;
    // The total counts all five elements, though only the two maps become rows; counting the rows
    // kept would give 2.
    QTest::newRow("bare list skips non-rows but counts them")
        << R"([{"id":1}, 7, "x", null, {"id":2}])" << 0 << QStringList{"1", "2"} << qint64(5) << true;
    QTest::newRow("rows and total") << R"({"rows":[{"id":1}],"total":41})" << 0 << QStringList{"1"} << qint64(41)
                                    << false;
    QTest::newRow("items and count") << R"({"items":[{"id":3},{"id":4}],"count":9})" << 0
                                     << QStringList{"3", "4"} << qint64(9) << false;
    // A null "rows" counts as absent, so "items" is read; the total is then 10 + 1 = 11.
    QTest::newRow("rows null falls to items") << R"({"rows":null,"items":[{"id":3}]})" << 10 << QStringList{"3"}
                                              << qint64(11) << false;
    // "rows" is present but is a map, so the slice is empty and "items" is not tried.
    QTest::newRow("rows not a list ignores items") << R"({"rows":{"id":1},"items":[{"id":3}],"total":5})" << 0
                                                   << QStringList{} << qint64(5) << false;
    QTest::newRow("rows text") << R"({"rows":"none"})" << 20 << QStringList{} << qint64(20) << false;
    QTest::newRow("no total, no count") << R"({"rows":[{"id":1},{"id":2},{"id":3},{"id":4},{"id":5},{"id":6},{"id":7}]})"
                                        << 100 << QStringList{"1", "2", "3", "4", "5", "6", "7"} << qint64(107)
                                        << false;
    // The "total" key decides by being there, even when null: the result is 0, neither the count
    // of 12 nor the offset plus one row.
    QTest::newRow("total null beats count") << R"({"rows":[{"id":1}],"total":null,"count":12})" << 0
                                            << QStringList{"1"} << qint64(0) << false;
    // Text is read as a number and cut, not rounded: 37.9 gives 37.
    QTest::newRow("total as text") << R"({"rows":[],"total":"37.9"})" << 0 << QStringList{} << qint64(37) << false;
    QTest::newRow("total unparsable") << R"({"rows":[],"total":"many"})" << 0 << QStringList{} << qint64(0) << false;
    QTest::newRow("total fraction truncated") << R"({"rows":[],"total":12.7})" << 0 << QStringList{} << qint64(12)
                                              << false;
    QTest::newRow("total a map") << R"({"rows":[],"total":{"n":1},"count":4})" << 0 << QStringList{} << qint64(0)
                                 << false;
    // With nothing to read, the total falls back to the offset plus no rows, 30 + 0.
    QTest::newRow("null reply") << "" << 30 << QStringList{} << qint64(30) << true;
    QTest::newRow("text reply") << R"("oops")" << 30 << QStringList{} << qint64(30) << true;
    QTest::newRow("number reply") << "12" << 0 << QStringList{} << qint64(0) << true;
  }
  void from() {
    QFETCH(QString, reply);
    QFETCH(int, offset);
    QFETCH(QStringList, ids);
    QFETCH(qint64, total);
    QFETCH(bool, rawEmpty);
    const PageResult r = PageResult::from(json(reply.toUtf8().constData()), offset);
    QStringList got;
    for (const Row& row : r.items) got << row.value(QStringLiteral("id")).toString();
    QCOMPARE(got, ids);
    QCOMPARE(r.total, total);
    QCOMPARE(r.raw.isEmpty(), rawEmpty);
  }

  void sum_data() {
    QTest::addColumn<QString>("reply");
    QTest::addColumn<bool>("present");
    QTest::addColumn<double>("value");
    QTest::newRow("missing") << R"({"rows":[]})" << false << 0.0;
    QTest::newRow("single number (books)") << R"({"rows":[],"sum":12})" << false << 0.0;
    QTest::newRow("map without key") << R"({"rows":[],"sum":{"total":3}})" << false << 0.0;
    QTest::newRow("number") << R"({"rows":[],"sum":{"due":40.25}})" << true << 40.25;
    QTest::newRow("text") << R"({"rows":[],"sum":{"due":"12.5"}})" << true << 12.5;
    // A key that is there with a null value gives 0.0, which differs from no sum at all.
    QTest::newRow("null value") << R"({"rows":[],"sum":{"due":null}})" << true << 0.0;
    // The "sum" here belongs to a row; a bare list has no map around it to hold sums.
    QTest::newRow("bare list") << R"([{"sum":{"due":1}}])" << false << 0.0;
  }
  void sum() {
    QFETCH(QString, reply);
    QFETCH(bool, present);
    QFETCH(double, value);
    const auto s = PageResult::from(json(reply.toUtf8().constData()), 0).sum(QStringLiteral("due"));
    QCOMPARE(s.has_value(), present);
    if (present) QCOMPARE(*s, value);
  }

  void emptyList() {
    PageCtrl c(50);
    QCOMPARE(c.first(), qint64(0));
    QCOMPARE(c.last(), qint64(0));
    // An empty list still has one page, so page 0 is valid.
    QCOMPARE(c.pageCount(), 1);
    QVERIFY(!c.hasNext());
    QCOMPARE(c.rangeText(), QStringLiteral("0-0 of 0"));
  }

  void pageArithmetic() {
    PageCtrl c(50);
    QSignalSpy spy(&c, &PageCtrl::changed);
    // 101 rows at 50 a page make three pages, numbered 0 to 2. False means the current page did
    // not have to move.
    QVERIFY(!c.setTotal(101));
    QCOMPARE(spy.count(), 0);
    QCOMPARE(c.pageCount(), 3);
    c.lastPage();
    QCOMPARE(c.page(), 2);
    QCOMPARE(c.rangeText(), QStringLiteral("101-101 of 101"));
    QVERIFY(!c.hasNext());
    c.go(-5);
    QCOMPARE(c.page(), 0);
    c.go(999);
    QCOMPARE(c.page(), 2);
    // One signal each for the moves 0 to 2, 2 to 0 and 0 to 2; out-of-range pages are clamped
    // first.
    QCOMPARE(spy.count(), 3);
    c.go(2);
    c.lastPage();
    QCOMPARE(spy.count(), 3);  // going to the current page notifies nobody
    c.prev();
    QCOMPARE(c.rangeText(), QStringLiteral("51-100 of 101"));
    c.firstPage();
    c.prev();
    QCOMPARE(c.page(), 0);
    // Two more signals, for 2 to 1 and 1 to 0; the step back from page 0 goes nowhere and is
    // silent.
    QCOMPARE(spy.count(), 5);
    c.setTotal(1234);
    c.go(1);
    QCOMPARE(c.rangeText(), QStringLiteral("51-100 of 1,234"));
  }

  void sizeAndTotal() {
    PageCtrl zero(0);
    QCOMPARE(zero.size(), 1);
    PageCtrl c(25);
    QSignalSpy spy(&c, &PageCtrl::changed);
    c.setTotal(200);
    c.go(3);
    QCOMPARE(spy.count(), 1);
    c.setSize(25);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(c.page(), 3);
    // A size below 1 becomes 1. The new size returns to page 0, and both changes together give one
    // signal.
    c.setSize(0);
    QCOMPARE(c.size(), 1);
    QCOMPARE(c.page(), 0);
    QCOMPARE(spy.count(), 2);
    c.setSize(50);
    c.go(3);
    // The list shrank to two pages: the page moves back silently and says so.
    spy.clear();
    // 90 rows at 50 a page leave pages 0 and 1, so page 3 becomes 1 and the call returns true.
    QVERIFY(c.setTotal(90));
    QCOMPARE(c.page(), 1);
    QVERIFY(c.setTotal(-4));
    QCOMPARE(c.total(), qint64(0));
    QCOMPARE(c.page(), 0);
    QCOMPARE(spy.count(), 0);
    c.reset();
    QCOMPARE(spy.count(), 0);
  }

  // The slice is asked with "paged", "limit" and "offset" over the list's own filters, and
  // the reply is read at that offset.
  void getAsksForTheSlice() {
    FakeService fake;
    QVERIFY(fake.start());
    qputenv("CALVORA_API_BASE", fake.base().toUtf8());
    fake.on(QStringLiteral("GET"), QStringLiteral("/team"), [](const FakeService::Request&) {
      return FakeService::Reply::json(QVariantList{QVariantMap{{"id", 1}}, QVariantMap{{"id", 2}}});
    });
    // The path's offset of 7 and the query's limit of 999 must both give way to the 25 and 50
    // passed as arguments, while "role" and "q" are kept.
    QFuture<PageResult> f = PageResult::get(QStringLiteral("/team?role=cashier&offset=7"),
                                            Query{{"limit", "999"}, {"q", "ali"}}, 25, 50);
    QTRY_VERIFY_WITH_TIMEOUT(f.isFinished(), 10000);
    const PageResult r = f.result();
    QCOMPARE(r.items.size(), 2);
    // The reply is a bare list of two rows, so the total is 50 + 2.
    QCOMPARE(r.total, qint64(52));
    const auto query = fake.last().queryItems();
    QCOMPARE(query.value("paged"), QStringLiteral("1"));
    QCOMPARE(query.value("limit"), QStringLiteral("25"));
    QCOMPARE(query.value("offset"), QStringLiteral("50"));
    QCOMPARE(query.value("q"), QStringLiteral("ali"));
    QCOMPARE(query.value("role"), QStringLiteral("cashier"));

    // A refusal passes through unchanged.
    fake.queueReply(QStringLiteral("/team"), FakeService::Reply::error(403, QStringLiteral("You do not have permission for this."),
                                                                      QStringLiteral("NO_PERMISSION")));
    QFuture<PageResult> refused = PageResult::get(QStringLiteral("/team"), {}, 50, 0);
    QTRY_VERIFY_WITH_TIMEOUT(refused.isFinished(), 10000);
    try {
      // Waiting on a failed future rethrows its exception, so the next line is reached only if the
      // refusal was lost.
      refused.waitForFinished();
      QFAIL("a refusal must fail the slice");
    } catch (const ApiException& e) {
      QCOMPARE(e.code(), QStringLiteral("NO_PERMISSION"));
      QCOMPARE(e.status(), 403);
    }
    qunsetenv("CALVORA_API_BASE");
  }

  void rangeTextInRomanUrdu() {
    TempDb db;
    PageCtrl c(50);
    c.setTotal(120);
    // The counter was made before the switch: its text follows the language at the time of the
    // call.
    Lang::instance().set(QStringLiteral("ur")).waitForFinished();
    QCOMPARE(c.rangeText(), QStringLiteral("120 mein se 1-50"));
    Lang::instance().set(QStringLiteral("en")).waitForFinished();
  }
};

QTEST_MAIN(TstPageResult)
#include "tst_page_result.moc"
