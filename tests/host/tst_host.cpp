#include <QApplication>
#include <QTest>
#include <QTimer>

#include "host/host_run.h"
#include "host/host_window.h"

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
