#pragma once
#include <QString>
#include <QtGlobal>

// Keys as a keyboard-wedge scanner sends them, to whatever has the focus.
namespace ScannerKeys {
// A press and release of `key`, stamped at `ms` as a scanner's keys are stamped.
void press(int key, const QString& text, qint64 ms, Qt::KeyboardModifiers mods = Qt::NoModifier);
// A burst: the code 10 ms a key, then Enter, well after any burst before it.
void burst(const QString& code);
}  // namespace ScannerKeys
