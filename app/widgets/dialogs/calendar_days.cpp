#include "widgets/dialogs/calendar_days.h"

#include <QBoxLayout>
#include <QCalendarWidget>
#include <QEvent>
#include <QLabel>
#include <QTextCharFormat>

#include "core/fmt.h"
#include "core/lang.h"
#include "widgets/text/one_line.h"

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

namespace {
// The seven day names over the calendar's columns, from its first day of the week on.
class DayNames : public QWidget {
public:
  explicit DayNames(QCalendarWidget* calendar) : QWidget(calendar), _calendar(calendar) {
    setObjectName(QStringLiteral("calendarDayNames"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(0);
    for (int i = 0; i < 7; ++i) {
      // A long name ("Jumeraat") is drawn smaller in a narrow column rather than cut.
      auto* l = new OneLine();
      l->setObjectName(QStringLiteral("calendarDayName"));
      l->setAlignment(Qt::AlignCenter);
      l->setProperty("look", QStringLiteral("caption"));
      // The calendar's columns are all as wide: so are the names, whatever their length.
      row->addWidget(l, 1);
      _names << l;
    }
    retranslate();
  }

protected:
  void changeEvent(QEvent* e) override {
    if (e->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(e);
  }
  // The calendar measures itself for its month's bar and six weeks of days only: it is asked for
  // this row too, so the weeks keep the room they had with the calendar's own row of names.
  void showEvent(QShowEvent* e) override {
    const int want = _calendar->sizeHint().height() + sizeHint().height();
    if (_calendar->minimumHeight() < want) _calendar->setMinimumHeight(want);
    QWidget::showEvent(e);
  }

private:
  void retranslate() {
    const int first = int(_calendar->firstDayOfWeek()) - 1;
    for (int i = 0; i < 7; ++i) _names[i]->setText(::tr(Fmt::weekday((first + i) % 7 + 1)));
  }
  QCalendarWidget* _calendar;
  QList<OneLine*> _names;
};
}  // namespace

void dayNamesInTheUsersLanguage(QCalendarWidget* calendar) {
  auto* column = qobject_cast<QBoxLayout*>(calendar->layout());
  if (!column || calendar->findChild<QWidget*>(QStringLiteral("calendarDayNames"), Qt::FindDirectChildrenOnly)) return;
  calendar->setHorizontalHeaderFormat(QCalendarWidget::NoHorizontalHeader);
  // Below the month's bar, above the days.
  column->insertWidget(1, new DayNames(calendar));
}
