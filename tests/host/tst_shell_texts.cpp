// The signed-in frame's own texts in the program's window: in Roman Urdu nothing of the shell is
// left in English, at both window sizes.
#include <QTest>

#include "core/lang.h"
#include "signed_in_program.h"
#include "support/screen_checks.h"

class TstShellTexts : public QObject {
  Q_OBJECT
  SignedInProgram program;

private slots:
  void init() { program.prepare(); }
  void cleanup() {
    Lang::instance().set(QStringLiteral("en")).waitForFinished();
    program.stop();
  }

  void homeReadsWhole() {
    program.start();
    program.signIn();
    CHECK_SCREEN(program.window.get());
  }
};

QTEST_MAIN(TstShellTexts)
#include "tst_shell_texts.moc"
