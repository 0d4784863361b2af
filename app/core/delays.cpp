#include "core/delays.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

namespace {
std::atomic<int> percent{100};
}

namespace Delays {
int scaled(int ms) {
  const int p = percent.load();
  if (p == 100 || ms <= 0) return ms;
  // A shortened pause is still a pause: never 0, which would make it fire before queued work.
  return std::max(1, int(std::int64_t(ms) * p / 100));
}
void setScaleForTests(int p) { percent.store(p > 0 ? p : 100); }
int scalePercent() { return percent.load(); }
}  // namespace Delays
