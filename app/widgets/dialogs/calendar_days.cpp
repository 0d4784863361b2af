#include "widgets/dialogs/calendar_days.h"

#include <QCalendarWidget>
#include <QTextCharFormat>

void greyDaysOutOfRange(QCalendarWidget* calendar) {
  const QDate first = calendar->minimumDate(), last = calendar->maximumDate();
  QTextCharFormat out;
  out.setForeground(calendar->palette().brush(QPalette::Disabled, QPalette::Text));
  // Pages beyond those two months cannot be reached; a page shows at most two weeks around its month.
  for (QDate d = first.addDays(1 - first.day()).addDays(-14); d.isValid() && d < first; d = d.addDays(1))
    calendar->setDateTextFormat(d, out);
  const QDate end = last.addDays(last.daysInMonth() - last.day()).addDays(14);
  for (QDate d = last.addDays(1); d.isValid() && d <= end; d = d.addDays(1)) calendar->setDateTextFormat(d, out);
}
