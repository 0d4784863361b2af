#pragma once
#include <QDateTime>

// The one source of "now", so that tests can fix the time.
namespace Clock {
QDateTime now();
// Tests only: a fixed local time; an invalid value returns to the system clock.
void setNow(const QDateTime& fixed);
qint64 nowMs();
}  // namespace Clock
