/*
 * Follows a scan from key presses to the answer the user gets. Timed keys go into ScanBurst, which
 * gives a code on enter; findBarcode looks a code up in a list of medicines and names the level it
 * stands for; a result then becomes a text and a sound. The Beep tests share static state: sound
 * is off until a test turns it on, and that test turns it off again.
 */
#include <QFile>
#include <QTest>

#include "barcode/beep.h"
#include "barcode/find_barcode.h"
#include "barcode/scan_burst.h"
#include "services/native_services.h"
#include "support/recording_sounds.h"

namespace {
// Builds one medicine row as findBarcode reads it, with the unit's code under "sku". A code left
// out is stored as an empty string, and a test passes sizes of 1 to get a medicine without strip
// and pack levels.
QVariantMap med(const QString& name, const QString& unitCode, const QString& stripCode = {},
                const QString& packCode = {}, int strip = 10, int pack = 100) {
  return {{"name", name}, {"unit", "Tablet"}, {"strip_unit", "Strip"}, {"strip_size", strip},
          {"pack_unit", "Box"}, {"pack_size", pack}, {"sku", unitCode},
          {"strip_barcode", stripCode}, {"pack_barcode", packCode}};
}
}  // namespace

class TstScanMatching : public QObject {
  Q_OBJECT
private slots:
  void findsTheMedicineAndLevel_data() {
    QTest::addColumn<QVariantList>("medicines");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");  // empty: no match
    QTest::addColumn<QString>("level");

    const QVariantList plain{med("Panadol", "1111", "2222", "3333"), med("Brufen", "4444")};
    QTest::newRow("spaces around the code") << plain << "  2222 \t" << "Panadol" << "strip";
    QTest::newRow("unit barcode gives the unit") << plain << "1111" << "Panadol" << "unit";
    QTest::newRow("pack barcode") << plain << "3333" << "Panadol" << "pack";
    QTest::newRow("list order between medicines") << plain << "4444" << "Brufen" << "unit";
    QTest::newRow("nothing matches") << plain << "9999" << "" << "";
    // The medicine's own codes are empty too, so a bare comparison would find it. Empty and
    // all-space codes must match nothing.
    QTest::newRow("empty code") << QVariantList{med("Blank", "", "", "")} << "" << "" << "";
    QTest::newRow("all-space code") << QVariantList{med("Blank", "", "", "")} << "   " << "" << "";

    // Strip and pack both hold 5555, so the result shows that the pack takes precedence.
    QTest::newRow("same code on pack and strip gives the pack")
        << QVariantList{med("Twice", "1", "5555", "5555")} << "5555" << "Twice" << "pack";
    // With a pack size of 1 there is no pack level to give, yet the medicine is still found, as a
    // unit.
    QTest::newRow("pack barcode without a pack level gives the unit")
        << QVariantList{med("Loose", "", "", "6666", 1, 1)} << "6666" << "Loose" << "unit";

    // A 12-digit UPC-A code is the same number as the 13-digit EAN-13 with a 0 in front, and
    // scanners may send either form. So 123456789012 must find 0123456789012, and the other way
    // round.
    const QVariantList upc{med("Zero-led", "0123456789012"), med("Short", "987654321098")};
    QTest::newRow("12 digits match the 0-led 13") << upc << "123456789012" << "Zero-led" << "unit";
    QTest::newRow("0-led 13 digits match the 12") << upc << "0987654321098" << "Short" << "unit";
    // A 0 in front would make this code equal the stored one, so the row fails if only the length
    // is checked and not that all characters are digits.
    QTest::newRow("12 characters with a letter get no second form")
        << QVariantList{med("Zero-led", "012345678901A")} << "12345678901A" << "" << "";
    // The medicine with the other form comes first in the list. A single pass that accepted both
    // forms would stop there, so exact matches have to be looked for through the whole list first.
    QTest::newRow("exact beats the other form, wherever it stands")
        << QVariantList{med("Other form", "0123456789012"), med("Exact", "123456789012")}
        << "123456789012" << "Exact" << "unit";
    QTest::newRow("exact beats the other form, 13 digits")
        << QVariantList{med("Other form", "123456789012"), med("Exact", "0123456789012")}
        << "0123456789012" << "Exact" << "unit";
  }
  void findsTheMedicineAndLevel() {
    QFETCH(QVariantList, medicines);
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QString, level);
    const std::optional<BarcodeMatch> m = findBarcode(medicines, code);
    if (name.isEmpty()) {
      QVERIFY(!m);
      return;
    }
    QVERIFY(m);
    QCOMPARE(m->medicine.value("name").toString(), name);
    QCOMPARE(m->level.key, level);
  }

  void texts() {
    const std::optional<BarcodeMatch> m = findBarcode({med("Panadol", "1111", "2222")}, "2222");
    QVERIFY(m);
    QCOMPARE(addedText(*m), QString("Added 1 Strip: Panadol"));
    // A match without a medicine name still gives the text, with nothing after the colon.
    QCOMPARE(addedText(BarcodeMatch{{}, {"unit", "Tablet", 1}}), QString("Added 1 Tablet: "));

    const ScanResult unknown = unknownBarcode("123");
    QVERIFY(!unknown.ok);
    QCOMPARE(unknown.message, QString("No medicine with barcode 123"));
    // unknown() depends on both fields: the result must have failed and carry the no-medicine
    // message. The next two checks break one condition each.
    QVERIFY(unknown.unknown());
    QVERIFY(!(ScanResult{false, "Could not add 123. Try again."}.unknown()));
    QVERIFY(!(ScanResult{true, "No medicine with barcode 123"}.unknown()));
  }

  void looksLikeBarcode_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("looks");
    // The least length is four, counted after the ends are trimmed.
    QTest::newRow("three characters") << "abc" << false;
    QTest::newRow("four with spaces around") << "  abcd  " << true;
    QTest::newRow("a space inside") << "ab cd" << false;
    QTest::newRow("a tab inside is no space") << "ab\tcd" << true;
  }
  void looksLikeBarcode() {
    QFETCH(QString, text);
    // The leading :: is needed because this slot has the same name as the function and hides it.
    QTEST(::looksLikeBarcode(text), "looks");
  }

  void burst_data() {
    // Keys as "<char>@<ms>", Enter as "enter@<ms>".
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("code");  // "-" for none
    QTest::newRow("four fast characters")
        << QStringList{"1@0", "2@10", "3@20", "4@30", "enter@40"} << "1234";
    QTest::newRow("three are too few") << QStringList{"1@0", "2@10", "3@20", "enter@30"} << "-";
    // The last character came at 30, so enter at 91 is 61 ms later and just too late; the next
    // row's 90 is exactly at the limit and still counts.
    QTest::newRow("enter 61 ms late") << QStringList{"1@0", "2@10", "3@20", "4@30", "enter@91"} << "-";
    QTest::newRow("enter exactly 60 ms later")
        << QStringList{"1@0", "2@10", "3@20", "4@30", "enter@90"} << "1234";
    // The 100 ms gap after the 9 drops it, and the code is built from the 1 on.
    QTest::newRow("a pause starts again")
        << QStringList{"9@0", "1@100", "2@110", "3@120", "4@130", "enter@140"} << "1234";
    QTest::newRow("a pause leaves too few")
        << QStringList{"9@0", "8@10", "1@100", "2@110", "3@120", "enter@130"} << "-";
    QTest::newRow("spaces trimmed, inner space kept")
        << QStringList{" @0", "A@5", " @10", "B@15", "C@20", " @25", "enter@30"} << "A BC";
    QTest::newRow("slow typing never forms a code")
        << QStringList{"1@0", "2@200", "3@400", "4@600", "enter@800"} << "-";
  }
  void burst() {
    QFETCH(QStringList, keys);
    QFETCH(QString, code);
    ScanBurst b;
    std::optional<QString> got;
    for (const QString& k : keys) {
      const QString what = k.section('@', 0, 0);
      const qint64 at = k.section('@', 1).toLongLong();
      if (what == "enter") got = b.enter(at);
      else b.character(what.at(0), at);
    }
    QCOMPARE(got.value_or("-"), code);
    // Enter empties the buffer whether or not it gave a code, so rejected keys can't lead into the
    // next scan.
    QVERIFY(b.buffer().isEmpty());
  }

  void beepIsSilentUnderTests() {
    QStringList played, loaded;
    NativeServices::setSounds(std::make_unique<RecordingSounds>(&played, &loaded));
    QVERIFY(!Beep::enabled());
    Beep::preload();
    Beep::of({true, "x"});
    Beep::bad();
    QVERIFY(played.isEmpty());
    QVERIFY(loaded.isEmpty());
  }

  void beepPlaysTheSoundOfTheResult() {
    QStringList played, loaded;
    NativeServices::setSounds(std::make_unique<RecordingSounds>(&played, &loaded));
    Beep::setEnabled(true);
    Beep::of({true, "Added"});
    Beep::of(unknownBarcode("1234"));
    Beep::ok();
    Beep::preload();
    // Turned off before the comparisons, because a failing QCOMPARE leaves the function at once
    // and sound would stay on for later tests.
    Beep::setEnabled(false);
    QCOMPARE(played, (QStringList{"sounds/beep_ok.wav", "sounds/beep_bad.wav", "sounds/beep_ok.wav"}));
    // Loaded once, before the first sound.
    QCOMPARE(loaded, (QStringList{"sounds/beep_ok.wav", "sounds/beep_bad.wav"}));
  }

  void soundsAreAmongTheAssets() {
    for (const QString& s : {Beep::okSound, Beep::badSound}) {
      QFile f(":/" + s);
      QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(s));
      // A WAV file starts with the four bytes RIFF, so this also catches an asset that opens but
      // holds something else.
      QCOMPARE(f.read(4), QByteArray("RIFF"));
    }
  }
};

QTEST_GUILESS_MAIN(TstScanMatching)
#include "tst_scan_matching.moc"
