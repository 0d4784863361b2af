/*
 * Checks that a barcode field, its drawing and its scan button keep in step. Text reaches the line
 * edit by typing, by setScanned() or through ScanButton::opener, white space is dropped on the
 * way, and the frame's code then equals the field's text. The frame and the preview are also tried
 * alone, for shrinking and for text that cannot be drawn, and a page of boxes is searched for
 * clipped text.
 */
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include "support/clip_check.h"
#include "widgets/buttons/scan_button.h"
#include "widgets/forms/barcode_box.h"
#include "widgets/forms/barcode_preview.h"

class TstBarcodeBox : public QObject {
  Q_OBJECT
private slots:
  void theDrawingFollowsTheTyping() {
    auto* edit = new QLineEdit;
    BarcodeBox box("Barcode of 1 Strip", edit);
    box.resize(360, 200);
    box.show();
    auto* empty = box.findChild<QLabel*>("noBarcode");
    QVERIFY(empty->isVisible());
    QCOMPARE(empty->text(), QString("No barcode yet"));
    QTest::keyClicks(edit, "5");
    QVERIFY(!empty->isVisible());
    QCOMPARE(box.frame()->code(), QString("5"));
    // The typed space is dropped, so " 9" after "5" makes "59".
    QTest::keyClicks(edit, " 9");
    QCOMPARE(edit->text(), QString("59"));
    // A scan replaces the 59 instead of adding to it, and loses its spaces and tab.
    box.setScanned(" 5901 2341\t23457 ");
    QCOMPARE(edit->text(), QString("5901234123457"));
    QCOMPARE(box.frame()->code(), QString("5901234123457"));
  }

  void aScannedCodeComesFromThePage() {
    auto* edit = new QLineEdit("OLD");
    BarcodeBox box("Barcode of 1 Box", edit);
    box.show();
    ScanButton::opener = [](QWidget*) { return QtFuture::makeReadyFuture(QString(" 96385 074 ")); };
    QTest::mouseClick(box.scanButton(), Qt::LeftButton);
    QTRY_COMPARE(edit->text(), QString("96385074"));
    // An empty result stands for a scan that gave no code: the field must keep the earlier one.
    ScanButton::opener = [](QWidget*) { return QtFuture::makeReadyFuture(QString()); };
    QTest::mouseClick(box.scanButton(), Qt::LeftButton);
    QTest::qWait(0);
    QCOMPARE(edit->text(), QString("96385074"));
    // The opener is static, so it is emptied for the tests that follow.
    ScanButton::opener = {};
  }

  void longCodesShrinkShortOnesKeepTheirSize() {
    BarcodeFrame frame;
    frame.resize(250, 96);
    frame.setCode("5901234123457");
    QCOMPARE(frame.scale(), 1.0);
    frame.setCode("A-VERY-LONG-CODE-FOR-A-LABEL-0123456789");
    QVERIFY(frame.scale() < 1.0);
    QVERIFY(!BarcodePreview(QString::fromUtf8("\xd8\xaf\xd9\x88\xd8\xa7")).drawn());
    QVERIFY(BarcodePreview("5901234123457").drawn());
  }

  void nothingIsClipped() {
    QWidget page;
    auto* column = new QVBoxLayout(&page);
    column->addWidget(new BarcodeBox("Barcode of 1 Strip", new QLineEdit("5901234123457")));
    column->addWidget(new BarcodeBox("Barcode of 1 Box", new QLineEdit));
    column->addWidget(new BarcodeView("Barcode of 1 Tablet", "96385074"));
    column->addStretch(1);
    page.show();
    CHECK_NO_CLIPPED_TEXT(&page);
  }
};

QTEST_MAIN(TstBarcodeBox)
#include "tst_barcode_box.moc"
