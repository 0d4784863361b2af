/*
 * Drops quick repeats by remembering one code, so A, B, A all count.
 */
#include "barcode/scan_repeat_guard.h"

bool ScanRepeatGuard::accept(const QString& code, qint64 timeMs) {
  if (_at && code == _last && timeMs - *_at < _windowMs) return false;
  _last = code;
  _at = timeMs;
  return true;
}
