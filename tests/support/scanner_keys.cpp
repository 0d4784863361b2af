/*
 * Sends made-up key events straight to the focused widget, with timestamps counted rather than
 * read from a clock, so the stamped gaps stay the same however slowly the test runs.
 */
#include "support/scanner_keys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>

void ScannerKeys::press(int key, const QString& text, qint64 ms, Qt::KeyboardModifiers mods) {
  QWidget* to = QApplication::focusWidget();
  QVERIFY(to);
  QKeyEvent down(QEvent::KeyPress, key, mods, text);
  down.setTimestamp(ulong(ms));
  QApplication::sendEvent(to, &down);
  QKeyEvent up(QEvent::KeyRelease, key, mods, text);
  up.setTimestamp(ulong(ms + 1));
  QApplication::sendEvent(to, &up);
}

void ScannerKeys::burst(const QString& code) {
  // Kept between calls so stamps keep rising: the first burst starts at 105000, the next at
  // 110000.
  static qint64 clock = 100000;
  clock += 5000;
  for (int i = 0; i < code.size(); ++i) press(code.at(i).unicode(), code.mid(i, 1), clock + i * 10);
  press(Qt::Key_Return, QStringLiteral("\r"), clock + code.size() * 10);
}
