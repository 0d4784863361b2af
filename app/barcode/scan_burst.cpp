/*
 * Collects keystrokes into a code and judges by their timing whether a scanner typed them.
 */
#include "barcode/scan_burst.h"

void ScanBurst::character(QChar c, qint64 timeMs) {
  if (_last && timeMs - *_last > gapMs) _buffer.clear();
  _buffer.append(c);
  _last = timeMs;
}

std::optional<QString> ScanBurst::peek(qint64 timeMs) const {
  const QString code = _buffer.trimmed();
  if (!_last || timeMs - *_last > gapMs || code.size() < minLength) return std::nullopt;
  return code;
}

std::optional<QString> ScanBurst::enter(qint64 timeMs) {
  // Read before the reset, which clears both the text and the time that peek needs.
  const std::optional<QString> code = peek(timeMs);
  reset();
  return code;
}

void ScanBurst::reset() {
  _buffer.clear();
  _last.reset();
}
