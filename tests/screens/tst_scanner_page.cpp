/*
 * Drives the barcode scanner page with a camera made up in memory and checks which codes reach the
 * handler, what the page shows and what its future holds once it closes. A test installs the fake
 * camera first, then starts a scan on the window made by init and looks the page's widgets up by
 * object name. The fake camera counts pictures and opened indexes in the test object, and the
 * handler logs codes there too, so the checks compare these logs with the labels. Results that
 * arrive through the event loop are awaited with the QTRY macros.
 */
#include <QBuffer>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "barcode/scan_repeat_guard.h"
#include "support/app_window.h"
#include "support/clip_check.h"
#include "core/clock.h"
#include "core/lang.h"
#include "screens/shared/scanner_page.h"
#include "services/native_services.h"
#include "support/short_delays.h"

namespace {
// One character per module of the symbol, 95 in all, where a 1 is a dark bar and a 0 a light gap.
const char* kEan13 = "10100010110100111011001100100110111101001110101010110011011011001000010101110010011101000100101";  // 5901234123457

// Paints the symbol as dark bars on light grey and returns it as JPEG bytes. The 95 modules of 3
// px cover x 150 to 434 of the 640, which leaves a light margin on both sides; a barcode needs
// such a quiet zone to be found.
QByteArray eanPhoto() {
  QImage img(640, 360, QImage::Format_RGB32);
  img.fill(QColor(220, 220, 220));
  QPainter p(&img);
  const QString m(kEan13);
  for (int i = 0; i < m.size(); ++i)
    if (m.at(i) == '1') p.fillRect(150 + i * 3, 60, 3, 240, QColor(20, 20, 20));
  // The painter has to let go of the image before it is saved.
  p.end();
  QByteArray out;
  QBuffer b(&out);
  b.open(QIODevice::WriteOnly);
  img.save(&b, "JPG", 92);
  return out;
}

// Cameras that serve one picture again and again.
struct FakeStream : CameraStream {
  QByteArray bytes;
  // Counter owned by the test object. It outlives the stream, so a test can tell from it that more
  // pictures were taken.
  int* stills;
  FakeStream(QByteArray b, int* s) : bytes(std::move(b)), stills(s) {}
  QSize previewSize() const override { return {640, 360}; }
  QFuture<QByteArray> still() override {
    ++*stills;
    return QtFuture::makeReadyFuture(bytes);
  }
};

struct FakeCamera : CameraService {
  QStringList names;
  QByteArray bytes;
  QList<int>* opened;
  int* stills;
  QStringList cameras() override { return names; }
  // Logs the index at once, then hands back a finished future. The one preview frame waits for the
  // next turn of the event loop, so the caller has time to connect to the stream; the lambda's
  // shared pointer keeps the stream alive until then.
  QFuture<std::shared_ptr<CameraStream>> open(int index) override {
    opened->append(index);
    auto s = std::make_shared<FakeStream>(bytes, stills);
    QTimer::singleShot(0, s.get(), [s] { emit s->frame(QImage::fromData(s->bytes)); });
    return QtFuture::makeReadyFuture(std::shared_ptr<CameraStream>(s));
  }
};
}  // namespace

class TstScannerPage : public QObject {
  Q_OBJECT
  QList<int> _opened;
  int _stills = 0;
  QWidget* _window = nullptr;
  QStringList _handled;

  // Must run before the scan starts. With a count of 0 the list of names is empty, which is how
  // the tests get the page without a camera. The fake keeps pointers to _opened and _stills, so
  // these belong to the test object and not to one test.
  void cameras(int count) {
    auto fake = std::make_unique<FakeCamera>();
    for (int i = 0; i < count; ++i) fake->names << QString("Camera %1").arg(i);
    fake->bytes = eanPhoto();
    fake->opened = &_opened;
    fake->stills = &_stills;
    NativeServices::setCamera(std::move(fake));
  }
  // Null once the page has closed, which the cancel test relies on.
  ScannerPage* page() const { return _window->findChild<ScannerPage*>(); }
  // A handler that adds every code but "BAD".
  ScanHandler adder() {
    // Logs the code before judging it, so refused codes stand in _handled too. Its futures are
    // already finished when returned.
    return [this](const QString& code) {
      _handled << code;
      if (code == "BAD") return QtFuture::makeReadyFuture(ScanResult{false, "No medicine with barcode BAD"});
      return QtFuture::makeReadyFuture(ScanResult{true, "Added 1 Strip: " + code});
    };
  }
  void typeCode(const QString& code) {
    auto* field = page()->findChild<QLineEdit*>("typedCode");
    QTest::keyClicks(field, code);
    QTest::keyClick(field, Qt::Key_Return);
  }

private slots:
  // The window has to be really on screen, because the tests ask isVisible and the keyboard focus
  // of its children.
  void init() {
    _opened.clear();
    _stills = 0;
    _handled.clear();
    _window = new QWidget;
    _window->resize(900, 700);
    _window->show();
    QVERIFY(QTest::qWaitForWindowExposed(_window));
  }
  // Runs after a failed test as well, so a language or a fixed time set in one test does not reach
  // the next. Deleting the window takes a page still open in it along.
  void cleanup() {
    Lang::instance().set(QStringLiteral("en")).waitForFinished();
    delete _window;
    Clock::setNow(QDateTime());
  }

  // The window is 1500 ms from the last accepted read. After a read at 0, those at 1499 and 1000
  // are refused and 1500 passes; had the refusal at 1499 renewed the time, 1500 would be only 1 ms
  // later. The A at 1502 passes although A was taken at 1500, because B came between.
  void repeatGuard() {
    ScanRepeatGuard g;
    QVERIFY(g.accept("A", 0));
    QVERIFY(!g.accept("A", 1499));
    QVERIFY(!g.accept("A", 1000));  // refused reads do not renew the time
    QVERIFY(g.accept("A", 1500));
    QVERIFY(g.accept("B", 1501));
    QVERIFY(g.accept("A", 1502));
  }

  // The clock stands still at t0, so the window cannot run out while pictures keep coming. Only
  // the move by 1500 ms lets the same code count again.
  void aHeldCodeCountsOnceAndAgainAfterTheWindow() {
    ShortDelays fast;
    cameras(1);
    const QDateTime t0(QDate(2025, 1, 1), QTime(10, 0));
    Clock::setNow(t0);
    Scanner::scan(_window, {true, adder(), "Scan to sell"});
    QTRY_COMPARE(_handled.size(), 1);
    QCOMPARE(_handled.first(), QString("5901234123457"));
    // More pictures of the same code in the window change nothing.
    const int seen = _stills;
    QTRY_VERIFY(_stills >= seen + 3);
    QCOMPARE(_handled.size(), 1);
    Clock::setNow(t0.addMSecs(1500));
    QTRY_COMPARE(_handled.size(), 2);
    QTRY_COMPARE(page()->findChild<QPushButton*>("scannerDone")->text(), QString("Done (2 added)"));
  }

  // Typed codes are not held back as repeats: three entries of 1234 make three calls. The refused
  // one is the fourth call, yet the button still says 3 added. Closing gives an empty string,
  // since the codes already went to the handler.
  void withoutACameraTypedCodesCountEveryTime() {
    cameras(0);
    QFuture<QString> done = Scanner::scan(_window, {true, adder(), "Scan to sell"});
    auto* error = page()->findChild<QLabel*>("cameraError");
    QTRY_COMPARE(error->text(), QString("No camera found on this computer."));
    QTRY_COMPARE(QApplication::focusWidget(), page()->findChild<QLineEdit*>("typedCode"));
    typeCode("1234");
    typeCode("1234");
    typeCode("12 34");  // white space cannot be typed in
    QCOMPARE(_handled, (QStringList{"1234", "1234", "1234"}));
    typeCode("BAD");
    auto* done_ = page()->findChild<QPushButton*>("scannerDone");
    QCOMPARE(done_->text(), QString("Done (3 added)"));
    auto* result = page()->findChild<QLabel*>("scanResult");
    QVERIFY(result->isVisible());
    QCOMPARE(result->text(), QString("No medicine with barcode BAD"));
    QCOMPARE(result->property("tone").toString(), QString("bad"));
    QTest::mouseClick(done_, Qt::LeftButton);
    QTRY_VERIFY(done.isFinished());
    QCOMPARE(done.result(), QString());
  }

  // With false as the first option a refused code leaves the page open for another try, and the
  // first accepted one closes it and becomes the result.
  void singleModeClosesOnTheFirstSuccess() {
    cameras(0);
    QFuture<QString> done = Scanner::scan(_window, {false, adder(), "Find by barcode"});
    QTRY_VERIFY(page()->findChild<QLabel*>("cameraError")->isVisible());
    typeCode("BAD");
    QVERIFY(!done.isFinished());
    QCOMPARE(page()->findChild<QLabel*>("scanResult")->text(), QString("No medicine with barcode BAD"));
    typeCode("4006381333931");
    QTRY_VERIFY(done.isFinished());
    QCOMPARE(done.result(), QString("4006381333931"));
  }

  // The exception's own text, "x", is not shown; the page puts a fixed sentence with the typed
  // code in its place and stays open.
  void aFailingHandlerShowsItsMessage() {
    cameras(0);
    Scanner::scan(_window, {true, [](const QString&) {
                              return QtFuture::makeExceptionalFuture<ScanResult>(
                                  std::make_exception_ptr(std::runtime_error("x")));
                            }, "Scan"});
    QTRY_VERIFY(page()->findChild<QLabel*>("cameraError")->isVisible());
    typeCode("777");
    QCOMPARE(page()->findChild<QLabel*>("scanResult")->text(), QString("Could not add 777. Try again."));
    // One sentence of the dictionary, the code in its place, that takes a switch of language.
    Lang::instance().set(QStringLiteral("ur")).waitForFinished();
    QTRY_COMPARE(page()->findChild<QLabel*>("scanResult")->text(), QString("777 shamil nahin ho saka. Dobara koshish karein."));
    Lang::instance().set(QStringLiteral("en")).waitForFinished();
    QVERIFY(page());
  }

  void cancelAndCloseGiveNothing_data() {
    QTest::addColumn<QString>("button");
    QTest::newRow("Cancel") << "scannerDone";
    QTest::newRow("title bar") << "scannerClose";
  }
  void cancelAndCloseGiveNothing() {
    QFETCH(QString, button);
    cameras(1);
    QFuture<QString> done = Scanner::scan(_window);
    QCOMPARE(page()->findChild<QPushButton*>("scannerDone") ? page()->findChild<QPushButton*>("scannerDone")->text()
                                                           : QString(), QString("Cancel"));
    auto* b = page()->findChild<QAbstractButton*>(button);
    QTest::mouseClick(b, Qt::LeftButton);
    QTRY_VERIFY(done.isFinished());
    QCOMPARE(done.result(), QString());
    QTRY_VERIFY(!page());
  }

  // Without a handler there is nothing to accept or refuse a code, so the first one read is itself
  // the result.
  void withoutAHandlerTheFirstCodeCloses() {
    ShortDelays fast;
    cameras(1);
    QFuture<QString> done = Scanner::scan(_window);
    QTRY_VERIFY(done.isFinished());
    QCOMPARE(done.result(), QString("5901234123457"));
  }

  // The switch is clicked twice: two cameras go 0, 1 and back to 0, while a single camera is not
  // opened again.
  void switchingCameras_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<int>>("opened");
    QTest::newRow("one camera") << 1 << QList<int>{0};
    QTest::newRow("two cameras") << 2 << QList<int>{0, 1, 0};
  }
  void switchingCameras() {
    QFETCH(int, count);
    cameras(count);
    Scanner::scan(_window, {true, adder(), "Scan"});
    // The first camera must be open before the clicks, or the log would not start with it.
    QTRY_COMPARE(_opened.size(), 1);
    auto* sw = page()->findChild<QToolButton*>("scannerSwitch");
    QTest::mouseClick(sw, Qt::LeftButton);
    QTest::mouseClick(sw, Qt::LeftButton);
    QTEST(_opened, "opened");
  }

  void nothingIsClipped_data() {
    QTest::addColumn<int>("count");
    QTest::newRow("camera") << 1;
    QTest::newRow("no camera") << 0;
  }
  void nothingIsClipped() {
    QFETCH(int, count);
    cameras(count);
    Scanner::scan(_window, {true, adder(), "Scan to sell"});
    // Without a camera the error label and a refused code's message add text, so both are brought
    // up before the check.
    if (count == 0) {
      QTRY_VERIFY(page()->findChild<QLabel*>("cameraError")->isVisible());
      typeCode("BAD");
    }
    CHECK_NO_CLIPPED_TEXT(_window);
  }

  // The code field's tick is a mark inside the field: opened from the counter in the program's
  // window, it stands whole within the field's border.
  void theTickStandsWholeInTheCodeField_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("wide") << QSize(1366, 820);
    QTest::newRow("narrow") << QSize(420, 600);
  }
  void theTickStandsWholeInTheCodeField() {
    QFETCH(QSize, size);
    // The app window opened below takes the place of the plain one from init.
    _window->hide();
    cameras(0);
    AppWindow app(size);
    QVERIFY2(app.signInWithRights({}), qPrintable(app.lastMiss()));
    QVERIFY2(app.openCounter(0), qPrintable(app.lastMiss()));
    // Below 900 px the counter has another scan button than on a wide window, hence the two names.
    QVERIFY(app.click(size.width() < 900 ? "scanNarrow" : "scanWide"));
    QLineEdit* field = nullptr;
    QTRY_VERIFY((field = qobject_cast<QLineEdit*>(app.find("typedCode"))) && field->isVisible());
    QToolButton* tick = nullptr;
    for (QToolButton* b : field->findChildren<QToolButton*>())
      if (b->isVisibleTo(field) && b->defaultAction() && b->defaultAction()->objectName() == "useTypedCode") tick = b;
    QVERIFY(tick);
    // Taking 1 px off each side leaves out the field's border, so a tick that touches it fails.
    const QRect inside = field->rect().adjusted(1, 1, -1, -1);
    QVERIFY2(inside.contains(tick->geometry()),
             qPrintable(QString("tick at %1,%2 %3x%4 in a field of %5x%6")
                            .arg(tick->x()).arg(tick->y()).arg(tick->width()).arg(tick->height())
                            .arg(field->width()).arg(field->height())));
  }
};

// The class with Q_OBJECT stands in a .cpp file, so the moc output has to be included after it.
QTEST_MAIN(TstScannerPage)
#include "tst_scanner_page.moc"
