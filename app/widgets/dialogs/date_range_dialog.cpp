/*
 * Runs the choice of a range on one calendar, with _fromDate and _toDate as its state. The
 * constructor seeds that pair or leaves it empty; then a press on a day goes through pick, which
 * changes the pair and calls mark to repaint the days and set OK, and retranslate to rewrite the
 * labels. A language switch runs retranslate without mark, since the marks hold no words.
 */
#include "widgets/dialogs/date_range_dialog.h"

#include <QCalendarWidget>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextCharFormat>
#include <QVBoxLayout>

#include "core/fmt.h"
#include "core/lang.h"
#include "widgets/dialogs/calendar_days.h"
#include "widgets/dialogs/dialog_buttons.h"
#include "widgets/theme/app_theme.h"

DateRangeDialog::DateRangeDialog(const QDate& first, const QDate& last, const QDate& from, const QDate& to,
                                 QWidget* parent)
    : QDialog(parent), _title(new QLabel(this)), _fromLabel(new QLabel(this)), _toLabel(new QLabel(this)),
      _calendar(new QCalendarWidget(this)), _cancel(new QPushButton(this)), _ok(new QPushButton(this)) {
  setObjectName(QStringLiteral("dateRangeDialog"));
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(AppTheme::spaceL, AppTheme::spaceL, AppTheme::spaceL, AppTheme::spaceM);
  layout->setSpacing(AppTheme::spaceS);
  _title->setProperty("look", QStringLiteral("titleMedium"));
  layout->addWidget(_title);
  auto* ends = new QHBoxLayout();
  ends->setSpacing(AppTheme::spaceL);
  for (QLabel* l : {_fromLabel, _toLabel}) {
    l->setObjectName(l == _fromLabel ? QStringLiteral("rangeFrom") : QStringLiteral("rangeTo"));
    l->setTextFormat(Qt::PlainText);
    ends->addWidget(l);
  }
  ends->addStretch(1);
  layout->addLayout(ends);

  _calendar->setObjectName(QStringLiteral("rangeCalendar"));
  _calendar->setDateRange(first, last);
  _calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  namesInTheUsersLanguage(_calendar);
  if (from.isValid() && to.isValid()) {
    // Ends given in the wrong order are sorted, then cut to the span: with 1 to 31 March on offer,
    // 20 March and 25 February become 1 to 20 March.
    _fromDate = qMax(first, qMin(from, to));
    _toDate = qMin(last, qMax(from, to));
    _calendar->setSelectedDate(_toDate);
  } else {
    _calendar->setCurrentPage(last.year(), last.month());
  }
  connect(_calendar, &QCalendarWidget::clicked, this, &DateRangeDialog::pick);
  layout->addWidget(_calendar, 1);

  addCancelOkRow(this, layout, _cancel, _ok);
  mark();
  retranslate();
}

void DateRangeDialog::pick(const QDate& day) {
  if (!day.isValid()) return;
  // A new range starts when nothing is marked or both ends are: after 5 to 12, a press on 20
  // leaves 20 as the start and no end.
  if (!_fromDate.isValid() || _toDate.isValid()) {
    _fromDate = day;
    _toDate = QDate();
  } else {
    // The end is worked out first because the next line overwrites the start: 12 then 5 gives 5 to
    // 12, the same day twice a range of one day.
    _toDate = qMax(_fromDate, day);
    _fromDate = qMin(_fromDate, day);
  }
  mark();
  retranslate();
}

void DateRangeDialog::mark() {
  // A null date clears the format of every day, the grey ones too, so those are drawn again before
  // the range is laid on.
  _calendar->setDateTextFormat(QDate(), QTextCharFormat());
  greyDaysOutOfRange(_calendar);
  if (_fromDate.isValid()) {
    QTextCharFormat inside;
    inside.setBackground(AppTheme::toneBackground(Tone::ok));
    const QDate end = _toDate.isValid() ? _toDate : _fromDate;
    for (QDate d = _fromDate; d <= end; d = d.addDays(1)) _calendar->setDateTextFormat(d, inside);
  }
  _ok->setEnabled(_fromDate.isValid() && _toDate.isValid());
}

void DateRangeDialog::retranslate() {
  setWindowTitle(::tr("Choose dates"));
  _title->setText(::tr("Choose dates"));
  const auto day = [](const QDate& d) { return d.isValid() ? Fmt::shortDate(Fmt::ymd(d)) : QStringLiteral("-"); };
  _fromLabel->setText(::tr("From") + QStringLiteral(": ") + day(_fromDate));
  _toLabel->setText(::tr("To") + QStringLiteral(": ") + day(_toDate));
  _cancel->setText(::tr("Cancel"));
  _ok->setText(::tr("OK"));
}

void DateRangeDialog::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QDialog::changeEvent(event);
}
