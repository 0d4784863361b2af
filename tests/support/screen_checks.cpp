#include "support/screen_checks.h"

#include <QCoreApplication>
#include <QWidget>

#include "core/lang.h"
#include "support/language_check.h"
#include "support/look_check.h"

void settleScreen() {
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }
}

QStringList screenFaults(QWidget* window, const std::function<void()>& prepare) {
  QStringList out;
  if (!window) return out;
  if (!window->isVisible()) {
    window->show();
    (void)QTest::qWaitForWindowExposed(window);
  }
  for (const char* lang : {"en", "ur"}) {
    Lang::instance().set(QString::fromLatin1(lang)).waitForFinished();
    for (const QSize size : {QSize(1366, 820), QSize(420, 600)}) {
      window->resize(size);
      settleScreen();
      if (prepare) prepare();
      settleScreen();
      const QString at = QStringLiteral("[%1x%2 %3] ").arg(size.width()).arg(size.height()).arg(QLatin1String(lang));
      if (window->width() > size.width() || window->height() > size.height())
        out << at + QStringLiteral("the window cannot be made %1 x %2: it stays %3 x %4")
                        .arg(size.width()).arg(size.height()).arg(window->width()).arg(window->height());
      for (const QString& f : lookFaults(window)) out << at + f;
      for (const QString& f : unreachableRows(window)) out << at + f;
      if (QLatin1String(lang) == QLatin1String("ur"))
        for (const QString& f : languageFaults(window)) out << at + f;
    }
  }
  Lang::instance().set(QStringLiteral("en")).waitForFinished();
  settleScreen();
  return out;
}
