#pragma once
#include <QEvent>
#include <QMetaType>
#include <optional>

class QWidget;

// The row number a list puts above one row, for the row's card to show: `number` (0 shows none)
// and `width`, the width of the number column. It is held as a property of a widget and read by
// every widget below it; placing or changing it tells the widgets below with changeEventType().
struct RowSerial {
  int number = 0;
  qreal width = 0;

  // The nearest RowSerial above `w` (its parent first), or none.
  static std::optional<RowSerial> of(const QWidget* w);
  // Puts `s` on `holder` (or takes it away) and tells every widget below when it changed.
  static void place(QWidget* holder, const RowSerial& s);
  static void clear(QWidget* holder);
  static QEvent::Type changeEventType();

  bool operator==(const RowSerial& o) const { return number == o.number && width == o.width; }
};
Q_DECLARE_METATYPE(RowSerial)

// Width of the number column for numbers up to n: 7.5 per decimal digit of max(n, 1), plus 8.
qreal serialWidth(qint64 n);
