#pragma once
#include <QString>
#include <optional>

// Tells a keyboard-wedge scanner from a person at the keyboard: a scanner types the whole code
// with at most 60 ms between keys and ends it with Enter. Times are the key events' own stamps
// in milliseconds.
class ScanBurst {
public:
  static constexpr qint64 gapMs = 60;
  static constexpr int minLength = 4;

  // A character more than the gap after the last one starts the buffer again.
  void character(QChar c, qint64 timeMs);
  // The trimmed code when Enter closes a fast enough burst of at least four characters; the
  // buffer is emptied either way.
  std::optional<QString> enter(qint64 timeMs);
  // What enter() would give, without emptying the buffer.
  std::optional<QString> peek(qint64 timeMs) const;
  void reset();
  QString buffer() const { return _buffer; }

private:
  QString _buffer;
  std::optional<qint64> _last;
};
