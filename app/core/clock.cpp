#include "core/clock.h"

#include <atomic>

namespace {
std::atomic<qint64> fixedMs{-1};
}

namespace Clock {
QDateTime now() {
  const qint64 f = fixedMs.load();
  return f < 0 ? QDateTime::currentDateTime() : QDateTime::fromMSecsSinceEpoch(f);
}
void setNow(const QDateTime& fixed) { fixedMs.store(fixed.isValid() ? fixed.toMSecsSinceEpoch() : -1); }
qint64 nowMs() { return now().toMSecsSinceEpoch(); }
}  // namespace Clock
