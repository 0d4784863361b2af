/*
 * Checks the drawing side by the kind chosen for a code, by reading drawn bars back through the
 * decoder, and by the codes that must yield no picture.
 */
#include <QPainter>
#include <QTest>

#include "barcode/barcode_decoder.h"
#include "barcode/barcode_drawing.h"

class TstBarcodeDrawing : public QObject {
  Q_OBJECT
private slots:
  void kindFollowsTheCode_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("kind");
    QTest::newRow("EAN-13") << "5901234123457" << "ean13";
    // The first twelve digits weigh 17 + 3 * 22 = 83, so only 7 completes them to 90; ending in 8,
    // the code falls back to Code 128.
    QTest::newRow("EAN-13 with a wrong check digit") << "5901234123458" << "code128";
    QTest::newRow("UPC-A") << "036000291452" << "upca";
    QTest::newRow("UPC-A with a wrong check digit") << "036000291453" << "code128";
    QTest::newRow("EAN-8") << "96385074" << "ean8";
    QTest::newRow("letters") << "ABC-123" << "code128";
    QTest::newRow("other length") << "12345" << "code128";
    QTest::newRow("spaces around") << " 96385074 " << "ean8";
  }
  void kindFollowsTheCode() {
    QFETCH(QString, code);
    QTEST(barcodeKind(code), "kind");
  }

  void aDrawnCodeReadsBack_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("read");
    QTest::newRow("EAN-13") << "5901234123457" << "5901234123457";
    QTest::newRow("EAN-8") << "96385074" << "96385074";
    // Must come back as 12 digits, without the leading 0 of its EAN-13 form.
    QTest::newRow("UPC-A") << "036000291452" << "036000291452";
    QTest::newRow("Code 128") << "PANADOL-500" << "PANADOL-500";
  }
  void aDrawnCodeReadsBack() {
    QFETCH(QString, code);
    QFETCH(QString, read);
    const std::optional<QImage> bars = drawBarcode(code, QSize(440, 80));
    // Stops the row here when nothing was drawn, before the optional is dereferenced.
    QVERIFY(bars);
    // Laid on a page with room around it, as a label would be.
    QImage page(640, 200, QImage::Format_RGB32);
    page.fill(Qt::white);
    // The temporary painter ends with this statement, so the page is finished before it is
    // decoded.
    QPainter(&page).drawImage(100, 60, *bars);
    QCOMPARE(BarcodeDecoder::decodeImage(page).value_or("-"), read);
  }

  void whatCannotBeDrawnIsRefused() {
    QVERIFY(!drawBarcode(QString::fromUtf8("DAWA-\xd8\xaf"), QSize(220, 60)));
    QVERIFY(!drawBarcode("", QSize(220, 60)));
    // Code 128 can encode a tab in its set A, yet refusal is expected.
    QVERIFY(!drawBarcode("TAB\tIN", QSize(220, 60)));
  }
};

QTEST_GUILESS_MAIN(TstBarcodeDrawing)
#include "tst_barcode_drawing.moc"
