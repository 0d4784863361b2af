#pragma once
#include <QString>
#include <optional>

// A code held steadily in front of the camera is read on picture after picture; it counts once,
// and again only when the window has passed since it last counted.
class ScanRepeatGuard {
public:
  explicit ScanRepeatGuard(qint64 windowMs = 1500) : _windowMs(windowMs) {}
  // False for the code last accepted when less than the window has passed since; a refused
  // read does not renew the time.
  bool accept(const QString& code, qint64 timeMs);

private:
  qint64 _windowMs;
  QString _last;
  std::optional<qint64> _at;
};
