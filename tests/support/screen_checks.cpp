/*
 * Drives a window through two languages and two sizes and gathers what the look and language
 * checks report. Stillness is judged by hashing what is on screen: settleScreen compares that hash
 * from turn to turn, and both fault collectors wait on it before they check, since a check made in
 * the middle of a relayout would measure positions that are about to change.
 */
#include "support/screen_checks.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QScrollBar>
#include <QWidget>

#include "core/lang.h"
#include "support/language_check.h"
#include "support/look_check.h"

namespace {

// What the shown windows show, as far as a relayout changes it: which widgets are in sight, where
// they stand, how far each area scrolls and the texts of labels.
size_t shownState() {
  size_t h = 0;
  // Folds each value into the running hash, so the order in which widgets are met counts as well
  // as their values.
  const auto mix = [&h](size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (!top->isVisible()) continue;
    mix(qHash(quintptr(top)));
    QList<QWidget*> all = top->findChildren<QWidget*>();
    all.prepend(top);
    for (QWidget* w : all) {
      if (!w->isVisible()) continue;
      const QRect g = w->geometry();
      mix(qHash(quintptr(w)));
      mix(size_t(g.x()) * 31 + size_t(g.y()));
      mix(size_t(g.width()) * 31 + size_t(g.height()));
      if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) {
        mix(size_t(area->verticalScrollBar()->value()) * 31 + size_t(area->verticalScrollBar()->maximum()));
        mix(size_t(area->horizontalScrollBar()->value()) * 31 + size_t(area->horizontalScrollBar()->maximum()));
      }
      if (auto* label = qobject_cast<QLabel*>(w)) mix(qHash(label->text()));
    }
  }
  return h;
}

}  // namespace

void settleScreen(int mostMs) {
  QElapsedTimer clock;
  clock.start();
  size_t was = shownState();
  // Still through two turns in a row, each with time for timers and posted work.
  for (int still = 0; still < 2 && clock.elapsed() < mostMs;) {
    QCoreApplication::sendPostedEvents();
    QTest::qWait(3);
    QCoreApplication::sendPostedEvents();
    const size_t now = shownState();
    // One change starts the count again: hashes A, B, B, B give 0, 1, 2 and end the loop on the
    // third turn. The time limit is tested between turns, so a slow turn can overrun it.
    still = now == was ? still + 1 : 0;
    was = now;
  }
}

QStringList settledFaults(const std::function<QStringList()>& check) {
  settleScreen();
  const QStringList first = check();
  if (first.isEmpty()) return first;
  QTest::qWait(200);
  settleScreen();
  return check();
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
      // Settled before prepare so that it acts on a finished layout, and again after it so that
      // the checks see what it opened or filled.
      settleScreen();
      if (prepare) prepare();
      settleScreen();
      const QString at = QStringLiteral("[%1x%2 %3] ").arg(size.width()).arg(size.height()).arg(QLatin1String(lang));
      // A resize stops at the window's minimum size: with a minimum width of 480, asking for 420
      // leaves 480, which is reported here.
      if (window->width() > size.width() || window->height() > size.height())
        out << at + QStringLiteral("the window cannot be made %1 x %2: it stays %3 x %4")
                        .arg(size.width()).arg(size.height()).arg(window->width()).arg(window->height());
      for (const QString& f : lookFaults(window)) out << at + f;
      for (const QString& f : unreachableRows(window)) out << at + f;
      if (QLatin1String(lang) == QLatin1String("ur"))
        for (const QString& f : languageFaults(window)) out << at + f;
    }
  }
  // The language goes back to English but the size does not: the window stays as the last 420 x
  // 600 resize left it.
  Lang::instance().set(QStringLiteral("en")).waitForFinished();
  settleScreen();
  return out;
}
