// The dialogs the system's own tasks open from the program (printing, choosing a file) are drawn
// as the platform draws them, not with the program's sheet, while the program's window keeps it.
#include <QApplication>
#include <QDialog>
#include <QPageSize>
#include <QStyle>
#include <QTest>
#include <QTimer>

#include "host/native_plugins.h"
#include "services/native_services.h"
#include "screens/shell/home_shell.h"
#include "support/app_window.h"

namespace {
bool sheetStyled(const QWidget* w) { return w->style()->inherits("QStyleSheetStyle"); }
}  // namespace

class TstPlatformDialogs : public QObject {
  Q_OBJECT

private slots:
  void initTestCase() { registerNativePlugins(); }

  void platformDialogsKeepTheirOwnLook_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("dialogClass");
    QTest::newRow("print") << "print" << "QPrintDialog";
    QTest::newRow("open file") << "file" << "QFileDialog";
  }
  void platformDialogsKeepTheirOwnLook() {
    QFETCH(QString, kind);
    QFETCH(QString, dialogClass);
    AppWindow program;
    QVERIFY2(program.signIn(), qPrintable(program.lastMiss()));
    HomeShell* shell = program.shell();
    QVERIFY(sheetStyled(shell));

    // The dialog runs its own loop: a watcher looks for it there, notes what took the sheet and
    // closes it.
    bool seen = false;
    QStringList styled;
    QTimer watch;
    watch.setInterval(20);
    connect(&watch, &QTimer::timeout, this, [&] {
      for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* d = qobject_cast<QDialog*>(top);
        if (!d || !d->isVisible() || !d->inherits(qPrintable(dialogClass))) continue;
        seen = true;
        if (sheetStyled(d)) styled << QStringLiteral("the dialog");
        for (QWidget* w : d->findChildren<QWidget*>())
          if (sheetStyled(w)) styled << QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->objectName();
        watch.stop();
        d->reject();
        return;
      }
    });
    watch.start();
    if (kind == QLatin1String("print"))
      NativeServices::printing().print(shell, QStringLiteral("Receipt"), QPageSize(QPageSize::A4), [](QPagedPaintDevice&) {});
    else
      NativeServices::files().openFile(shell, QStringLiteral("Choose a picture"), QStringLiteral("Pictures (*.png *.jpg)"));
    watch.stop();
    QVERIFY(seen);
    QVERIFY2(styled.isEmpty(), qPrintable(styled.join(QStringLiteral(", "))));
    // The program's own window keeps its look after the dialog.
    QVERIFY(sheetStyled(shell));
  }
};

QTEST_MAIN(TstPlatformDialogs)
#include "tst_platform_dialogs.moc"
