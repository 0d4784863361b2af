/*
 * Checks the desktop host from the outside: its window, the icon file for Windows, the native
 * services and printing through a dialog. Window cases open a HostWindow and compare what Qt
 * reports with fixed values. The printing cases queue a zero-delay timer before a call that blocks
 * in a modal dialog; the timer then drives the dialog from inside that loop, and the resulting PDF
 * is measured with the external pdfinfo tool. Service registration is state of the whole process,
 * so the case that expects none installed depends on nothing earlier having registered them.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QComboBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "host/host_run.h"
#include "host/host_window.h"
#include "host/native_plugins.h"
#include "services/native_services.h"

class TstHost : public QObject {
  Q_OBJECT
private slots:
  void opensAtItsPlaceAndSize() {
    HostWindow w(new QWidget());
    QVERIFY(w.open(QStringLiteral("Calvora"), HostWindow::defaultOrigin, HostWindow::defaultSize));
    QVERIFY(!w.isVisible());  // hidden until the first frame can be drawn
    QTRY_VERIFY(w.isVisible());
    QCOMPARE(w.windowTitle(), QStringLiteral("Calvora"));
    // The window and the dialogs it opens carry the product's mark.
    const QImage mark(QStringLiteral(":/brand/logo.png"));
    // Both images are brought to one format because QImage equality also compares formats. Sizes
    // must match too, so the mark itself has to be 256 by 256.
    for (const QIcon& icon : {w.windowIcon(), QApplication::windowIcon()}) {
      QVERIFY(!icon.isNull());
      QCOMPARE(icon.pixmap(QSize(256, 256)).toImage().convertToFormat(QImage::Format_ARGB32),
               mark.convertToFormat(QImage::Format_ARGB32));
    }
    QCOMPARE(w.geometry().topLeft(), QPoint(60, 40));
    QCOMPARE(w.geometry().size(), QSize(1366, 820));
    QCOMPARE(w.minimumSize(), QSize(420, 600));
    // 100 by 100 lies below the minimum in both directions, so Qt raises it to 420 by 600.
    w.resize(100, 100);
    QCOMPARE(w.size(), QSize(420, 600));
  }

  // The Windows build's icon group: six PNG pictures of the mark at the sizes the shell asks for.
  void windowsIconHoldsTheMarkAtEverySize() {
    QFile f(QStringLiteral(CALVORA_HOST_WINDOWS_DIR "/calvora.ico"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray ico = f.readAll();
    // Numbers in the file are little-endian: bytes 06 00 read as 6. The cast to uchar keeps a byte
    // of 0x80 or more from turning negative and spoiling the upper bits.
    auto u16 = [&](int at) { return quint16(uchar(ico[at]) | uchar(ico[at + 1]) << 8); };
    auto u32 = [&](int at) { return quint32(u16(at)) | quint32(u16(at + 2)) << 16; };
    QCOMPARE(u16(0), quint16(0));
    QCOMPARE(u16(2), quint16(1));
    QCOMPARE(u16(4), quint16(6));
    const QList<int> sizes{256, 64, 48, 32, 24, 16};
    for (int i = 0; i < 6; ++i) {
      // A 6-byte header is followed by 16-byte entries, so the entry for i = 2, the 48-pixel
      // picture, starts at byte 38.
      const int e = 6 + 16 * i;
      QCOMPARE(u16(e + 6), quint16(32));  // bits per pixel
      // The entry holds the picture's length at offset 8 and its position in the file at offset
      // 12.
      const QByteArray png = ico.mid(int(u32(e + 12)), int(u32(e + 8)));
      QVERIFY(png.startsWith("\x89PNG"));
      const QImage img = QImage::fromData(png, "PNG");
      QCOMPARE(img.size(), QSize(sizes[i], sizes[i]));
      QVERIFY(img.hasAlphaChannel());
      // The width has a single byte, which cannot hold 256; the format writes that size as 0.
      QCOMPARE(int(uchar(ico[e])), sizes[i] == 256 ? 0 : sizes[i]);
    }
  }

  void noContentFailsToOpen() {
    HostWindow w(nullptr);
    QVERIFY(!w.open(QStringLiteral("Calvora"), HostWindow::defaultOrigin, HostWindow::defaultSize));
  }

  void nativeServicesInstalledAndReplaceable() {
    // Must come before registerNativePlugins: until then a print request has to come back as
    // failed.
    QVERIFY(!NativeServices::installed());
    QCOMPARE(NativeServices::printing().print(nullptr, QStringLiteral("x"), QPageSize(QPageSize::A4),
                                             [](QPagedPaintDevice&) {}),
             PrintService::Result::failed);
    registerNativePlugins();
    QVERIFY(NativeServices::installed());
    NativeServices::camera().cameras();  // no camera is a normal state
    NativeServices::sounds().play(QStringLiteral("sounds/none.wav"));
    struct Recording : SoundPlayer {
      QStringList* played;
      // The names go to a list outside the player, because ownership of the player moves away in
      // setSounds and rec is empty afterwards.
      void play(const QString& a) override { *played << a; }
    };
    QStringList played;
    auto rec = std::make_unique<Recording>();
    rec->played = &played;
    NativeServices::setSounds(std::move(rec));
    NativeServices::sounds().play(QStringLiteral("sounds/beep_ok.wav"));
    QCOMPARE(played, QStringList{QStringLiteral("sounds/beep_ok.wav")});
  }

  // The print dialog opens at the paper it is given and the pages come out on it.
  void printingStartsAtTheGivenPaper_data() {
    QTest::addColumn<QPageSize>("start");
    QTest::addColumn<QSizeF>("points");
    // 80 mm / 25.4 * 72 gives 226.77 points; the expected width is the whole point, 227.
    QTest::newRow("80 mm roll") << QPageSize(QSizeF(226.77, 400), QPageSize::Point, QStringLiteral("Receipt 80 mm"),
                                             QPageSize::ExactMatch)
                                << QSizeF(227, 400);
    QTest::newRow("A4") << QPageSize(QPageSize::A4) << QSizeF(595, 842);
  }
  void printingStartsAtTheGivenPaper() {
    QFETCH(QPageSize, start);
    QFETCH(QSizeF, points);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("out.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    QString shownPaper;
    // Queued before printThroughDialog, which returns only once the dialog is closed; queued after
    // it, nothing would press the button.
    QTimer::singleShot(0, [&] {
      QTRY_VERIFY(qobject_cast<QPrintDialog*>(QApplication::activeModalWidget()));
      auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
      shownPaper = dialog->printer()->pageLayout().pageSize().name();
      dialog->accept();
    });
    const auto result = printThroughDialog(printer, nullptr, start, [](QPagedPaintDevice& device) {
      QPainter p(&device);
      p.drawText(QPointF(10, 20), QStringLiteral("Shifa"));
    });
    QVERIFY(result == PrintService::Result::printed);
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {file});
    QVERIFY(info.waitForFinished());
    const QString out = QString::fromUtf8(info.readAllStandardOutput());
    // A line such as "Page size: 595 x 842 pts" yields 595 and 842.
    const auto m = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(out);
    QVERIFY2(m.hasMatch(), qPrintable(out));
    // Less than one point of difference is allowed, so 226.77 also passes against 227. The paper
    // name seen in the dialog only adds to the failure message.
    QVERIFY2(std::abs(m.captured(1).toDouble() - points.width()) < 1 && std::abs(m.captured(2).toDouble() - points.height()) < 1,
             qPrintable(out + shownPaper));
  }

  // Opening the paper settings and closing them with OK keeps the roll the receipt starts on; a
  // paper is changed only by choosing another there.
  void thePaperSettingsKeepTheRoll_data() {
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QSizeF>("points");
    // An empty name means the size list is left alone and only OK is pressed.
    QTest::newRow("OK alone") << QString() << QSizeF(227, 400);
    QTest::newRow("A4 chosen") << QStringLiteral("A4") << QSizeF(595, 842);
  }
  void thePaperSettingsKeepTheRoll() {
    QFETCH(QString, chosen);
    QFETCH(QSizeF, points);
    const QPageSize roll(QSizeF(226.77, 400), QPageSize::Point, QStringLiteral("Receipt 80 mm"), QPageSize::ExactMatch);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("roll.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    // Proves that the settings were really visited; without it the "OK alone" row could pass when
    // the button is missing or disabled.
    bool opened = false;
    QTimer::singleShot(0, [&] {
      QTRY_VERIFY(qobject_cast<QPrintDialog*>(QApplication::activeModalWidget()));
      auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
      auto* properties = dialog->findChild<QAbstractButton*>(QStringLiteral("properties"));
      if (properties && properties->isEnabled()) {
        // The settings run a loop of their own: the paper is chosen and OK pressed from within it.
        QTimer::singleShot(0, [&] {
          // The print dialog is itself modal, so waiting for just any modal widget would pick it
          // up instead of the settings.
          QTRY_VERIFY(QApplication::activeModalWidget() && QApplication::activeModalWidget() != dialog);
          QWidget* settings = QApplication::activeModalWidget();
          if (!chosen.isEmpty()) {
            auto* sizes = settings->findChild<QComboBox*>(QStringLiteral("pageSizeCombo"));
            QVERIFY(sizes);
            // Matches by prefix, since an entry may carry more text after the name; -1 means no
            // such paper is offered.
            const int at = sizes->findText(chosen, Qt::MatchStartsWith);
            QVERIFY(at >= 0);
            sizes->setCurrentIndex(at);
            // Setting the index in code does not emit activated, which Qt reserves for a user's
            // choice, so it is emitted by hand.
            emit sizes->activated(at);
          }
          opened = true;
          qobject_cast<QDialog*>(settings)->accept();
        });
        // The click returns only after the settings have closed, so their timer is queued first
        // and the print dialog is accepted afterwards.
        properties->click();
      }
      dialog->accept();
    });
    const auto result = printThroughDialog(printer, nullptr, roll, [](QPagedPaintDevice& device) {
      QPainter p(&device);
      p.drawText(QPointF(10, 20), QStringLiteral("Shifa"));
    });
    QVERIFY(opened);
    QVERIFY(result == PrintService::Result::printed);
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {file});
    QVERIFY(info.waitForFinished());
    const QString out = QString::fromUtf8(info.readAllStandardOutput());
    const auto m = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(out);
    QVERIFY2(m.hasMatch() && std::abs(m.captured(1).toDouble() - points.width()) < 1 &&
                 std::abs(m.captured(2).toDouble() - points.height()) < 1,
             qPrintable(out));
  }

  void exitCodeZeroWhenClosed() {
    auto* content = new QWidget();
    // Queued before runHost blocks. Having content as context drops the call if the widget is gone
    // by then; closing its window is what lets runHost return.
    QTimer::singleShot(50, content, [content] {
      QTRY_VERIFY(content->window()->isVisible());
      content->window()->close();
    });
    QCOMPARE(runHost(*qApp, content), 0);
  }
};

QTEST_MAIN(TstHost)
#include "tst_host.moc"
