#pragma once
#include <QFuture>
#include <QString>

#include "barcode/scan_result.h"

// The short sounds that answer a scan. Off under the test runner, so no test makes a noise;
// a desktop has no haptic engine, so the sounds are the whole feedback here.
class Beep {
public:
  static const QString okSound;   // "sounds/beep_ok.wav"
  static const QString badSound;  // "sounds/beep_bad.wav"

  // Fixed at first use: false under the test runner, true otherwise.
  static bool enabled();
  // For the tests of the feedback itself.
  static void setEnabled(bool on);

  // Loads both sounds once, so the first scan is not delayed; safe to call any number of times.
  static QFuture<void> preload();
  // Start the sound and return at once; a second beep while the first sounds restarts it.
  static void ok();
  static void bad();
  static void of(const ScanResult& result);
};
