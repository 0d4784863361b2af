#pragma once
#include <QStringList>
#include <QTest>
#include <functional>

class QWidget;

// Shows the program's window at 1366 x 820 and 420 x 600, in English and in Roman Urdu, and runs
// the look check in each and the language check in Roman Urdu. prepare, when given, runs after
// each resize and language switch (to open a page, fill a list...). Each fault is prefixed with
// the size and language. Leaves English on.
QStringList screenFaults(QWidget* window, const std::function<void()>& prepare = {});

// Lets queued layout, language and paint work run.
void settleScreen();

// In a test slot: fails with the list of faults.
#define CHECK_SCREEN(window, ...)                                                             \
  do {                                                                                        \
    const QStringList screenFaults_ = screenFaults(window, ##__VA_ARGS__);                    \
    QVERIFY2(screenFaults_.isEmpty(), qPrintable(screenFaults_.join(QLatin1Char('\n'))));     \
  } while (false)
