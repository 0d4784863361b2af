#include "core/clock.h"

#include <atomic>

namespace {
// A fixed time may lie before 1970, so "not fixed" has its own flag rather than a negative value.
std::atomic<bool> fixed{false};
std::atomic<qint64> fixedMs{0};
}

namespace Clock {
QDateTime now() {
  return fixed.load() ? QDateTime::fromMSecsSinceEpoch(fixedMs.load()) : QDateTime::currentDateTime();
}
void setNow(const QDateTime& time) {
  if (time.isValid()) fixedMs.store(time.toMSecsSinceEpoch());
  fixed.store(time.isValid());
}
qint64 nowMs() { return now().toMSecsSinceEpoch(); }
}  // namespace Clock
