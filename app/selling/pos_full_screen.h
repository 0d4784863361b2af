#pragma once
#include <QObject>

// Whether the point-of-sale screen fills the window: one shared on/off value, off at start and
// never stored. The shell hides its frame while it is on. User-interface thread only.
class PosFullScreen : public QObject {
  Q_OBJECT
public:
  static PosFullScreen& instance();
  static bool active() { return instance()._active; }
  // Flips the value and answers the new one.
  static bool toggle();
  // Turns it off and answers false; when it is off already nobody is told.
  static bool exit();

signals:
  void activeChanged(bool active);

private:
  PosFullScreen() = default;
  void set(bool on);
  bool _active = false;
};
