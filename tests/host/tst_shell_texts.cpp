// The signed-in frame's own texts in the program's window: in Roman Urdu nothing of the shell is
// left in English, at both window sizes.
#include <QTest>

#include "host/host_window.h"
#include "support/app_window.h"
#include "support/screen_checks.h"

class TstShellTexts : public QObject {
  Q_OBJECT

private slots:
  void homeReadsWhole() {
    AppWindow program(HostWindow::defaultSize);
    QVERIFY2(program.signIn(), qPrintable(program.lastMiss()));
    CHECK_SCREEN(program.window());
  }
};

QTEST_MAIN(TstShellTexts)
#include "tst_shell_texts.moc"
