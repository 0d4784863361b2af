#pragma once

// The program's own pauses: a search field waiting for typing to stop, a toast's time on
// screen, the sync that follows a change, a screen's fade. Every such timer takes its length
// through scaled(), so tests can shorten them all at once instead of sleeping through them.
namespace Delays {
// ms as the program waits it: ms itself, or the share that a test set.
int scaled(int ms);
// Tests only: every pause runs at percent per cent of its length (100, the default, restores).
void setScaleForTests(int percent);
int scalePercent();
}  // namespace Delays
