/*
 * Checks how loosely typed QVariant values are read as booleans, numbers, text, maps and lists,
 * where a value that does not fit gives a default or an empty result, not an error. Several slots
 * share the name of the free function they test, so the calls need the leading :: to reach the
 * function and not the slot.
 */
#include <QtTest>

#include "core/values.h"

class TestValues : public QObject {
  Q_OBJECT
private slots:
  void asBool_data() {
    QTest::addColumn<QVariant>("v");
    QTest::addColumn<bool>("expected");
    QTest::newRow("true") << QVariant(true) << true;
    QTest::newRow("false") << QVariant(false) << false;
    QTest::newRow("1") << QVariant(1) << true;
    QTest::newRow("1.0") << QVariant(1.0) << true;
    // Only one counts as true, not every number other than zero.
    QTest::newRow("2") << QVariant(2) << false;
    QTest::newRow("0") << QVariant(0) << false;
    QTest::newRow("text 1") << QVariant("1") << true;
    QTest::newRow("text true") << QVariant("true") << true;
    // The match is exact; QVariant's own toBool() would take both this and "yes" as true.
    QTest::newRow("text TRUE") << QVariant("TRUE") << false;
    QTest::newRow("text yes") << QVariant("yes") << false;
    QTest::newRow("nothing") << QVariant() << false;
  }
  void asBool() {
    QFETCH(QVariant, v);
    QFETCH(bool, expected);
    QCOMPARE(::asBool(v), expected);
  }

  void asNum_data() {
    QTest::addColumn<QVariant>("v");
    QTest::addColumn<double>("num");
    QTest::addColumn<qint64>("integer");
    QTest::newRow("text 12.5") << QVariant("12.5") << 12.5 << qint64(12);
    QTest::newRow("text abc") << QVariant("abc") << 0.0 << qint64(0);
    QTest::newRow("nothing") << QVariant() << 0.0 << qint64(0);
    QTest::newRow("text 7.9") << QVariant("7.9") << 7.9 << qint64(7);
    // The whole number is cut towards zero, so -7.9 gives -7; rounding down would give -8.
    QTest::newRow("text -7.9") << QVariant("-7.9") << -7.9 << qint64(-7);
    QTest::newRow("number") << QVariant(3.25) << 3.25 << qint64(3);
    QTest::newRow("integer") << QVariant(qint64(42)) << 42.0 << qint64(42);
    // Qt parses "nan" and "inf" as doubles, so they have to be turned to 0 on purpose.
    QTest::newRow("text nan") << QVariant("nan") << 0.0 << qint64(0);
    QTest::newRow("text inf") << QVariant("inf") << 0.0 << qint64(0);
    QTest::newRow("bool") << QVariant(true) << 0.0 << qint64(0);
    QTest::newRow("list") << QVariant(QVariantList{1}) << 0.0 << qint64(0);
  }
  void asNum() {
    QFETCH(QVariant, v);
    QFETCH(double, num);
    QFETCH(qint64, integer);
    QCOMPARE(::asNum(v), num);
    QCOMPARE(::asDouble(v), num);
    QCOMPARE(::asInt(v), integer);
  }

  void asStr() {
    QCOMPARE(::asStr(QVariant("")), QString(""));
    // The fallback stands in for empty text as well as for a missing value.
    QCOMPARE(::asStr(QVariant(""), "x"), QString("x"));
    QCOMPARE(::asStr(QVariant(), "x"), QString("x"));
    QCOMPARE(::asStr(QVariant()), QString(""));
    // Spaces are kept here, while asStrOrNull() trims them and gives an invalid value if nothing
    // is left.
    QCOMPARE(::asStr(QVariant(" a ")), QString(" a "));
    QCOMPARE(::asStr(QVariant(101.0)), QString("101"));
    QCOMPARE(::asStr(QVariant(qint64(7))), QString("7"));
    QCOMPARE(::asStr(QVariant(2.5)), QString("2.5"));
  }

  void asStrOrNull() {
    QVERIFY(!::asStrOrNull(QVariant("   ")).isValid());
    QVERIFY(!::asStrOrNull(QVariant()).isValid());
    QCOMPARE(::asStrOrNull(QVariant("  ali ")), QVariant("ali"));
  }

  void asMapAndList() {
    const QVariantMap m{{"a", 1}};
    QCOMPARE(::asMap(QVariant(m)), m);
    QVERIFY(::asMap(QVariant("x")).isEmpty());
    QVERIFY(::asMap(QVariant()).isEmpty());
    QVERIFY(::asMap(QVariant(QVariantList{m})).isEmpty());

    const QVariantList mixed{QVariant(m), QVariant(3), QVariant("text")};
    const QVariantList l = ::asList(QVariant(mixed));
    // Only entries that are maps are kept: 3 and "text" drop out, so positions can differ from the
    // list passed in.
    QCOMPARE(l.size(), 1);
    QCOMPARE(l.first().toMap(), m);
    // A single map is not wrapped into a list of one.
    QVERIFY(::asList(QVariant(m)).isEmpty());
    QVERIFY(::asList(QVariant()).isEmpty());
  }
};

QTEST_GUILESS_MAIN(TestValues)
#include "tst_values.moc"
