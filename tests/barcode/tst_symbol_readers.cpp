#include <QTest>
#include <cmath>

#include "barcode/symbol_readers.h"

using namespace SymbolReaders;

namespace {
// Module strings of real symbols ("1" a dark module), as a reference encoder drew them.
const char* kEan13 = "10100010110100111011001100100110111101001110101010110011011011001000010101110010011101000100101";  // 5901234123457
const char* kEan13Zero = "10100011010011001001001101111010100011011000101010101000010001001001000111010011100101001110101";  // 0012345678905
const char* kEan13Other = "10100010110100111011001100100110111101001110101010110011011011001000010101110010100001011100101";  // 5901234123464
const char* kEan8 = "1010001011010111101111010110111010101001110111001010001001011100101";  // 96385074
const char* kCode128 = "1101001000010100011000100100001101001110011011001101100101110011001100011101011";  // Ab1!
const char* kCode128Long = "110100100001000100011010100011000100011011101110101100010001110110110001011101010001100010011011100101110111101100100111011101001100101111011101100011101011";  // CALVORA-2024
const char* kCode128C = "110100111001100110110011101101110101110110001000010110011011011110100001101001100011101011";  // 0123456789
const char* kCode39One = "10010110110101101010010110100101101101";  // *A*
const char* kCode39Two = "100101101101011010100101101011010010110100101101101";  // *AB*
const char* kCode39P = "10010110110101011011010010110100101011010110010101101001011010110100101101101";  // *P12X*
const char* kItf4 = "101011101000101011100011101110100010100011101";  // 1234
const char* kItf6 = "101011101000101011100011101110100010100011101000111000101011101";  // 123456
const char* kItf14 = "101011101000101011100011101110100010100011101000111000101010001010111000111010111010001110001011101000101011100011100011101010100011101";  // 12345678901231

// A line: `quiet` light modules, the symbol, `trail` light modules, at `scale` pixels a module.
// A scale with a fraction gives modules of two widths along the line, as a photo's would.
BarRuns line(const QString& modules, double scale = 3, int quiet = 12, int trail = 12) {
  QString all = QString(quiet, '0') + modules + QString(trail, '0');
  std::vector<bool> px;
  for (int i = 0; i < all.size(); ++i) {
    const int from = int(std::lround(i * scale)), to = int(std::lround((i + 1) * scale));
    px.insert(px.end(), size_t(to - from), all.at(i) == '1');
  }
  return *BarRuns::of(px);
}

QString orNothing(const std::optional<QString>& t) { return t.value_or("-"); }

// A symbol's elements (runs of equal modules) drawn again at the pixel widths given: the narrow
// ones (one module) taking the widths of `narrow` in turn, the wide ones those of `wide`; the
// elements from `from` to `to` grown by `grow` times. Quiet zones of 40 pixels.
BarRuns redrawn(const QString& modules, const QList<int>& narrow, const QList<int>& wide, int from = 0,
                int to = 0, double grow = 1) {
  BarRuns r;
  r.widths.push_back(40);
  r.dark.push_back(0);
  int n = 0, w = 0;
  for (int i = 0; i < modules.size();) {
    int j = i;
    while (j < modules.size() && modules.at(j) == modules.at(i)) ++j;
    int px = j - i == 1 ? narrow[n++ % narrow.size()] : wide[w++ % wide.size()];
    const int element = r.size() - 1;
    if (element >= from && element < to) px = int(std::lround(px * grow));
    r.widths.push_back(px);
    r.dark.push_back(modules.at(i) == '1');
    i = j;
  }
  r.widths.push_back(40);
  r.dark.push_back(0);
  return r;
}

// A line at three pixels a module with the given elements (counted from the symbol's first bar)
// grown by one module into the element after them, as a blur can smear an edge.
BarRuns smeared(const QString& modules, const QList<int>& elements) {
  BarRuns r = line(modules, 3);
  for (const int e : elements) {
    r.widths[size_t(e + 1)] += 3;
    r.widths[size_t(e + 2)] -= 3;
  }
  return r;
}
}  // namespace

class TstSymbolReaders : public QObject {
  Q_OBJECT
private slots:
  void symbols_data() {
    QTest::addColumn<QString>("modules");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QString>("text");
    QTest::newRow("EAN-13") << kEan13 << 3.0 << "5901234123457";
    QTest::newRow("EAN-13 small bars") << kEan13 << 1.7 << "5901234123457";
    QTest::newRow("EAN-13 with a leading 0 is UPC-A") << kEan13Zero << 2.6 << "012345678905";
    QTest::newRow("EAN-8") << kEan8 << 3.4 << "96385074";
    QTest::newRow("Code 128 set B") << kCode128 << 2.5 << "Ab1!";
    QTest::newRow("Code 128 longer") << kCode128Long << 2.0 << "CALVORA-2024";
    QTest::newRow("Code 128 set C") << kCode128C << 4.3 << "0123456789";
    QTest::newRow("Code 39 two characters") << kCode39Two << 3.0 << "AB";
    QTest::newRow("Code 39 one character") << kCode39One << 3.0 << "-";
    QTest::newRow("Code 39 four characters") << kCode39P << 2.5 << "P12X";
    QTest::newRow("ITF six digits") << kItf6 << 3.0 << "123456";
    QTest::newRow("ITF four digits") << kItf4 << 3.0 << "-";
    QTest::newRow("ITF fourteen digits") << kItf14 << 2.5 << "12345678901231";
  }
  void symbols() {
    QFETCH(QString, modules);
    QFETCH(double, scale);
    QFETCH(QString, text);
    const BarRuns forward = line(modules, scale);
    const auto any = [](const BarRuns& r) {
      std::optional<QString> t = ean(r);
      if (!t) t = code128(r);
      if (!t) t = code39(r);
      if (!t) t = itf(r);
      return orNothing(t);
    };
    QCOMPARE(any(forward), text);
    // Read from its other end the symbol gives its own text or nothing, never other text.
    const QString back = any(forward.reversed());
    QVERIFY2(back == text || back == "-", qPrintable(back));
  }

  void eanWithAWrongCheckDigitIsNotRead() {
    // The first twelve digits of 5901234123457 with the check digit of another number.
    const QString mixed = QString(kEan13).left(85) + QString(kEan13Other).mid(85, 7) + QString(kEan13).mid(92);
    QCOMPARE(orNothing(ean(line(mixed))), QString("-"));
    QVERIFY(!eanCheck("5901234123454"));
    QVERIFY(eanCheck("5901234123457"));
    QVERIFY(eanCheck("96385074"));
    QVERIFY(eanCheck("012345678905"));
  }

  void eanNeedsItsQuietZone_data() {
    QTest::addColumn<int>("quiet");
    QTest::addColumn<QString>("text");
    QTest::newRow("two modules") << 2 << "-";
    QTest::newRow("three modules") << 3 << "5901234123457";
  }
  void eanNeedsItsQuietZone() {
    QFETCH(int, quiet);
    // A dark edge before the quiet zone, so the white before the guard is only `quiet` wide.
    QTEST(orNothing(ean(line("1111" + QString(quiet, '0') + kEan13, 3, 4, 12))), "text");
  }

  void ean8EndingAtThePictureEdgeIsRead() {
    const BarRuns r = line(kEan8, 3, 12, 0);
    QVERIFY(r.dark.back());  // the line ends on the end guard's bar
    QCOMPARE(orNothing(ean(r)), QString("96385074"));
  }

  void code128Text_data() {
    QTest::addColumn<QList<int>>("values");
    QTest::addColumn<QString>("text");
    QTest::newRow("set B letters") << QList<int>{104, 33, 34} << "AB";
    QTest::newRow("set C pairs") << QList<int>{105, 12, 5} << "1205";
    QTest::newRow("set A shift") << QList<int>{103, 98, 65, 33} << "aA";
    QTest::newRow("set A control") << QList<int>{103, 65} << QString(QChar(1));
    QTest::newRow("C to B") << QList<int>{105, 12, 100, 33} << "12A";
    QTest::newRow("function 4 in B") << QList<int>{104, 100, 33} << "A";
    QTest::newRow("GS1 function 1 adds nothing") << QList<int>{105, 102, 1, 10, 102, 21} << "011021";
  }
  void code128Text() {
    QFETCH(QList<int>, values);
    QTEST(SymbolReaders::code128Text(values), "text");
  }

  void code128WithoutDataGivesNothing() {
    // Start B, its check value (1) and the stop, with quiet zones: no data value.
    BarRuns r;
    r.widths = {30, 4, 2, 2, 4, 2, 8, 4, 4, 4, 2, 4, 4, 4, 6, 6, 2, 2, 2, 4, 30};
    for (int i = 0; i < r.size(); ++i) r.dark.push_back(i % 2 == 1);
    QCOMPARE(orNothing(code128(r)), QString("-"));
  }

  void itfCutByTheEdgeGivesNothingOrTheWhole_data() {
    QTest::addColumn<int>("keep");
    for (int keep = 40; keep < 135; keep += 7) QTest::addRow("%d modules", keep) << keep;
  }
  void itfCutByTheEdgeGivesNothingOrTheWhole() {
    QFETCH(int, keep);
    const BarRuns r = line(QString(kItf14).left(keep), 3, 12, 0);
    for (const BarRuns& d : {r, r.reversed()}) {
      const QString t = orNothing(itf(d));
      QVERIFY2(t == "-" || t == "12345678901231", qPrintable(t));
    }
  }

  void itfQuietZoneMustEndTheSymbol_data() {
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("text");
    // Bars of the same size going on past the quiet zone: the gap is a stretch a glare spot
    // washed out inside a longer symbol, and what was read is only its first part.
    QTest::newRow("bars go on") << QString(12, '0') + kItf4 << "-";
    QTest::newRow("nothing after") << QString() << "123456";
    QTest::newRow("a broad edge after") << QString(12, '0') + QString(30, '1') + QString(20, '0') << "123456";
  }
  void itfQuietZoneMustEndTheSymbol() {
    QFETCH(QString, after);
    QTEST(orNothing(itf(line(kItf6 + after))), "text");
  }

  void itfWithAStretchWashedOutGivesNothing_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    // A glare spot turns five bars and the spaces between them into one light run, which the
    // pair it falls in could take for a wide space: the number read lacks two digits.
    QTest::newRow("near the start") << 19 << 40;
    QTest::newRow("in the middle") << 81 << 102;
    QTest::newRow("before the stop") << 109 << 130;
  }
  void itfWithAStretchWashedOutGivesNothing() {
    QFETCH(int, from);
    QFETCH(int, to);
    QString modules = kItf14;
    modules.replace(from, to - from, QString(to - from, '0'));
    for (const double scale : {2.5, 3.0}) {
      const BarRuns r = line(modules, scale);
      for (const BarRuns& d : {r, r.reversed()}) QCOMPARE(orNothing(itf(d)), QString("-"));
    }
  }

  void code39UpsideDownGivesNothingOrItsText() {
    // Read from its other end, a symbol's characters are other characters' patterns; the "P"
    // among them once made up a start "*" inside the symbol.
    for (double scale : {2.5, 3.0, 3.7, 4.0}) {
      const BarRuns r = line(kCode39P, scale);
      const BarRuns back = r.reversed();
      for (const BarRuns& d : {r, back}) {
        const QString t = orNothing(code39(d));
        QVERIFY2(t == "-" || t == "P12X", qPrintable(t));
      }
    }
  }

  void code39WideElementsOfOtherProportions_data() {
    QTest::addColumn<QList<int>>("narrow");
    QTest::addColumn<QList<int>>("wide");
    QTest::addColumn<QString>("text");
    // Whole pixels of a symbol whose wide elements are 2.2 narrow ones wide: 3.2 and 7 pixels.
    QTest::newRow("2.2 times, narrow 3 or 4, wide 6 or 7") << QList<int>{3, 4, 3} << QList<int>{6, 7} << "P12X";
    QTest::newRow("2.5 times, narrow 2 or 3, wide 6") << QList<int>{2, 3} << QList<int>{6} << "P12X";
    QTest::newRow("3 times") << QList<int>{3} << QList<int>{9} << "P12X";
    QTest::newRow("wide hardly wider") << QList<int>{4} << QList<int>{5} << "-";
  }
  void code39WideElementsOfOtherProportions() {
    QFETCH(QList<int>, narrow);
    QFETCH(QList<int>, wide);
    QTEST(orNothing(code39(redrawn(kCode39P, narrow, wide))), "text");
  }

  void code39CharacterOfAnotherWidthEndsTheRead_data() {
    QTest::addColumn<double>("grow");
    QTest::addColumn<QString>("text");
    QTest::newRow("as wide") << 1.0 << "P12X";
    QTest::newRow("a tenth wider") << 1.1 << "P12X";
    QTest::newRow("a third wider") << 1.34 << "-";
    QTest::newRow("a third narrower") << 0.66 << "-";
  }
  void code39CharacterOfAnotherWidthEndsTheRead() {
    QFETCH(double, grow);
    // The third character, "1", is elements 20 to 28: nine elements and a gap a character.
    QTEST(orNothing(code39(redrawn(kCode39P, {3}, {6}, 20, 29, grow))), "text");
  }

  void code128TakesOnePoorCharacterOnlyWhenAsked_data() {
    QTest::addColumn<QList<int>>("smears");
    QTest::addColumn<QString>("strict");
    QTest::addColumn<QString>("lenient");
    QTest::addColumn<bool>("poor");
    QTest::newRow("sharp") << QList<int>{} << "CALVORA-2024" << "CALVORA-2024" << false;
    // The fourth character's first space (element 19) runs a module into its next bar.
    QTest::newRow("one smeared character") << QList<int>{19} << "-" << "CALVORA-2024" << true;
    QTest::newRow("two smeared characters") << QList<int>{19, 45} << "-" << "-" << false;
  }
  void code128TakesOnePoorCharacterOnlyWhenAsked() {
    QFETCH(QList<int>, smears);
    QFETCH(bool, poor);
    const BarRuns r = smeared(kCode128Long, smears);
    QTEST(orNothing(code128(r)), "strict");
    bool wasPoor = false;
    QTEST(orNothing(code128(r, &wasPoor)), "lenient");
    QCOMPARE(wasPoor, poor);
  }

  void misfitAndGuard() {
    BarRuns r;
    r.widths = {9, 3, 3, 3, 9};
    r.dark = {0, 1, 0, 1, 0};
    const int ones[3] = {1, 1, 1};
    QCOMPARE(misfit(r, 1, ones, 3), 0.0);
    QVERIFY(guard(r, 1, 3));
    r.widths = {9, 3, 9, 3, 9};
    QVERIFY(!guard(r, 1, 3));
  }
};

QTEST_GUILESS_MAIN(TstSymbolReaders)
#include "tst_symbol_readers.moc"
