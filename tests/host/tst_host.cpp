#include <QApplication>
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
    QCOMPARE(w.geometry().topLeft(), QPoint(60, 40));
    QCOMPARE(w.geometry().size(), QSize(1366, 820));
    QCOMPARE(w.minimumSize(), QSize(420, 600));
    w.resize(100, 100);
    QCOMPARE(w.size(), QSize(420, 600));
  }

  void noContentFailsToOpen() {
    HostWindow w(nullptr);
    QVERIFY(!w.open(QStringLiteral("Calvora"), HostWindow::defaultOrigin, HostWindow::defaultSize));
  }

  void nativeServicesInstalledAndReplaceable() {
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
      void play(const QString& a) override { *played << a; }
    };
    QStringList played;
    auto rec = std::make_unique<Recording>();
    rec->played = &played;
    NativeServices::setSounds(std::move(rec));
    NativeServices::sounds().play(QStringLiteral("sounds/beep_ok.wav"));
    QCOMPARE(played, QStringList{QStringLiteral("sounds/beep_ok.wav")});
  }

  void exitCodeZeroWhenClosed() {
    auto* content = new QWidget();
    QTimer::singleShot(50, content, [content] {
      QTRY_VERIFY(content->window()->isVisible());
      content->window()->close();
    });
    QCOMPARE(runHost(*qApp, content), 0);
  }
};

QTEST_MAIN(TstHost)
#include "tst_host.moc"
