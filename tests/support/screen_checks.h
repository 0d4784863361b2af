#pragma once
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <functional>

class QWidget;

// Shows the program's window at 1366 x 820 and 420 x 600, in English and in Roman Urdu, and runs
// the look check in each and the language check in Roman Urdu. prepare, when given, runs after
// each resize and language switch (to open a page, fill a list...). Each fault is prefixed with
// the size and language. Leaves English on.
QStringList screenFaults(QWidget* window, const std::function<void()>& prepare = {});

// Runs the shown windows' queued work until what they show stops changing: layouts, timers of
// no delay and the relayouts each of them sets off, which on a loaded machine take more turns
// than any fixed count of turns gives. Gives up after mostMs (an animation that never ends).
void settleScreen(int mostMs = 1500);

// The faults `check` finds in the settled windows. A check that finds some looks again once the
// windows had a while more to settle, and what it then finds is the answer: a relayout still on
// its way when the machine is loaded is no fault; what a person keeps seeing is.
QStringList settledFaults(const std::function<QStringList()>& check);

// The same for a check of one widget, which may be gone by the second look.
template <typename W>
QStringList settledFaults(W* w, QStringList (*check)(W*)) {
  const QPointer<W> held(w);
  return settledFaults([&held, check] { return held ? check(held) : QStringList(); });
}

// In a test slot: fails with the list of faults.
#define CHECK_SCREEN(window, ...)                                                             \
  do {                                                                                        \
    const QStringList screenFaults_ = screenFaults(window, ##__VA_ARGS__);                    \
    QVERIFY2(screenFaults_.isEmpty(), qPrintable(screenFaults_.join(QLatin1Char('\n'))));     \
  } while (false)
