#pragma once
#include "core/delays.h"

// Runs the program's own pauses (a search field's typing pause, a toast's time on screen, the
// sync after a change, a screen's fade) at a share of their length while it lives, so a test
// waits on their outcome without sitting through the real lengths.
class ShortDelays {
public:
  explicit ShortDelays(int percent = 10) : _before(Delays::scalePercent()) { Delays::setScaleForTests(percent); }
  ~ShortDelays() { Delays::setScaleForTests(_before); }
  ShortDelays(const ShortDelays&) = delete;
  ShortDelays& operator=(const ShortDelays&) = delete;

private:
  int _before;
};
