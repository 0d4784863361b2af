/*
 * Keeps a row number and its column width as a dynamic property on a holder widget. Widgets below
 * find it by walking up their parents, and placing, changing or clearing it sends them a change
 * event before the call returns.
 */
#include "widgets/tables/row_serial.h"

#include <QCoreApplication>
#include <QVariant>
#include <QWidget>

namespace {
constexpr const char* kProp = "rowSerial";

void tellBelow(QWidget* holder) {
  const auto kids = holder->findChildren<QWidget*>();
  for (QWidget* k : kids) {
    QEvent e(RowSerial::changeEventType());
    QCoreApplication::sendEvent(k, &e);
  }
}
}  // namespace

qreal serialWidth(qint64 n) {
  // Without the floor of 1, a 0 would count no digit; 0 gives 15.5 and 120 gives 30.5.
  qint64 v = qMax<qint64>(n, 1);
  int digits = 0;
  for (; v > 0; v /= 10) ++digits;
  return digits * 7.5 + 8;
}

QEvent::Type RowSerial::changeEventType() {
  static const QEvent::Type t = QEvent::Type(QEvent::registerEventType());
  return t;
}

std::optional<RowSerial> RowSerial::of(const QWidget* w) {
  for (const QWidget* p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget()) {
    const QVariant v = p->property(kProp);
    if (v.isValid()) return v.value<RowSerial>();
  }
  return std::nullopt;
}

void RowSerial::place(QWidget* holder, const RowSerial& s) {
  if (!holder) return;
  const QVariant old = holder->property(kProp);
  if (old.isValid() && old.value<RowSerial>() == s) return;
  holder->setProperty(kProp, QVariant::fromValue(s));
  tellBelow(holder);
}

void RowSerial::clear(QWidget* holder) {
  if (!holder || !holder->property(kProp).isValid()) return;
  // An invalid value removes the property, so of() walks on to a holder further up.
  holder->setProperty(kProp, QVariant());
  tellBelow(holder);
}
