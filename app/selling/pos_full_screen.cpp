/*
 * Holds one shared flag and signals only real changes of it.
 */
#include "selling/pos_full_screen.h"

PosFullScreen& PosFullScreen::instance() {
  static PosFullScreen* one = new PosFullScreen();
  return *one;
}

void PosFullScreen::set(bool on) {
  if (on == _active) return;
  // Stored before the signal, so slots calling active() read the new value.
  _active = on;
  emit activeChanged(on);
}

bool PosFullScreen::toggle() {
  instance().set(!instance()._active);
  return instance()._active;
}

bool PosFullScreen::exit() {
  instance().set(false);
  return false;
}
