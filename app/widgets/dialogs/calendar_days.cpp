#include "widgets/dialogs/calendar_days.h"

#include <QBoxLayout>
#include <QCalendarWidget>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QToolButton>
#include <QTextCharFormat>
#include <algorithm>

#include "core/fmt.h"
#include "core/lang.h"
#include "widgets/text/one_line.h"
#include "widgets/theme/app_theme.h"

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
      // The calendar is made as wide as seven of the longest name ("Jumeraat"); only a window too
      // narrow even for that draws a name smaller rather than cut.
      auto* l = new OneLine();
      l->setObjectName(QStringLiteral("calendarDayName"));
      l->setAlignment(Qt::AlignCenter);
      l->setProperty("look", QStringLiteral("caption"));
      // The caption's size also where no style sheet reaches (a dialog without a parent), so the
      // columns are measured for the size the names are drawn at.
      QFont small = l->font();
      small.setPixelSize(AppTheme::fontCaption);
      l->setFont(small);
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
    fitColumns();
    QWidget::showEvent(e);
  }

private:
  void retranslate() {
    const int first = int(_calendar->firstDayOfWeek()) - 1;
    for (int i = 0; i < 7; ++i) _names[i]->setText(::tr(Fmt::weekday((first + i) % 7 + 1)));
    fitColumns();
  }
  // Each column as wide as the longest name at its own size, with a little room on either side:
  // the calendar asks for that width (it keeps at least what it asks for itself).
  void fitColumns() {
    int widest = 0;
    for (OneLine* l : _names) {
      l->ensurePolished();
      widest = std::max(widest, l->fontMetrics().horizontalAdvance(l->text()));
    }
    const int want = std::max(7 * (widest + AppTheme::spaceXs), _calendar->minimumSizeHint().width());
    if (_calendar->minimumWidth() != want) _calendar->setMinimumWidth(want);
  }
  QCalendarWidget* _calendar;
  QList<OneLine*> _names;
};

// Names the month on the calendar's bar and in the bar's list of months as the dates' table does,
// in the user's language. The calendar writes its locale's name again whenever its page changes
// (and at a change of locale): each time the name is written anew after it.
class MonthNames : public QObject {
public:
  explicit MonthNames(QCalendarWidget* calendar)
      : QObject(calendar), _calendar(calendar),
        _button(calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"))) {
    setObjectName(QStringLiteral("calendarMonthNames"));
    connect(calendar, &QCalendarWidget::currentPageChanged, this, &MonthNames::rename);
    calendar->installEventFilter(this);
    rename();
  }

protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched == _calendar && e->type() == QEvent::LanguageChange) rename();
    // The calendar renames its months after the filters have seen the event.
    if (watched == _calendar && e->type() == QEvent::LocaleChange)
      QMetaObject::invokeMethod(this, &MonthNames::rename, Qt::QueuedConnection);
    return QObject::eventFilter(watched, e);
  }

private:
  void rename() {
    if (!_button) return;
    _button->setText(::tr(Fmt::month(_calendar->monthShown())));
    if (QMenu* months = _button->menu())
      for (QAction* a : months->actions())
        if (const int m = a->data().toInt(); m >= 1 && m <= 12) a->setText(::tr(Fmt::month(m)));
  }
  QCalendarWidget* _calendar;
  QPointer<QToolButton> _button;
};
}  // namespace

void namesInTheUsersLanguage(QCalendarWidget* calendar) {
  auto* column = qobject_cast<QBoxLayout*>(calendar->layout());
  if (!column || calendar->findChild<QWidget*>(QStringLiteral("calendarDayNames"), Qt::FindDirectChildrenOnly)) return;
  calendar->setHorizontalHeaderFormat(QCalendarWidget::NoHorizontalHeader);
  // Below the month's bar, above the days.
  column->insertWidget(1, new DayNames(calendar));
  new MonthNames(calendar);
}
