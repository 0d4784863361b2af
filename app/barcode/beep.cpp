/*
 * Plays one of two sounds in answer to a scan, provided the shared flag is on. Each sound goes
 * through play, which loads both before the first one and swallows failures.
 */
#include "barcode/beep.h"

#include <optional>

#include "core/futures.h"
#include "core/test_run.h"
#include "services/native_services.h"

namespace {
std::optional<bool>& enabledFlag() {
  static std::optional<bool> flag;
  return flag;
}
// Set before loading starts, so a load that throws is not tried again.
bool loaded = false;

void play(const QString& asset) {
  if (!Beep::enabled()) return;
  Beep::preload();
  // A missing device or asset only means silence; the scan itself goes on.
  try {
    NativeServices::sounds().play(asset);
  } catch (...) {
  }
}
}  // namespace

const QString Beep::okSound = QStringLiteral("sounds/beep_ok.wav");
const QString Beep::badSound = QStringLiteral("sounds/beep_bad.wav");

bool Beep::enabled() {
  // An empty flag means undecided; a setEnabled call made earlier stands, and the test runner is
  // not asked.
  if (!enabledFlag()) enabledFlag() = !isTestRun();
  return *enabledFlag();
}

void Beep::setEnabled(bool on) { enabledFlag() = on; }

QFuture<void> Beep::preload() {
  if (!enabled() || loaded) return Futures::done();
  loaded = true;
  try {
    NativeServices::sounds().preload(okSound);
    NativeServices::sounds().preload(badSound);
  } catch (...) {
  }
  return Futures::done();
}

void Beep::ok() { play(okSound); }
void Beep::bad() { play(badSound); }
void Beep::of(const ScanResult& result) { result.ok ? ok() : bad(); }
