/*
 * Lets the user choose one day within a span, with the calendar's selection as the only copy of
 * the choice. OK, or activating a day, accepts the dialog, and date() reads the selection back; a
 * language switch rewrites the texts and leaves the selection as it is.
 */
#include "widgets/dialogs/expiry_date_dialog.h"

#include <QCalendarWidget>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextCharFormat>
#include <QVBoxLayout>

#include "core/lang.h"
#include "widgets/dialogs/calendar_days.h"
#include "widgets/dialogs/dialog_buttons.h"
#include "widgets/theme/app_theme.h"

ExpiryDateDialog::ExpiryDateDialog(const QDate& first, const QDate& last, const QDate& start, QWidget* parent)
    : QDialog(parent), _title(new QLabel(this)), _calendar(new QCalendarWidget(this)), _cancel(new QPushButton(this)),
      _ok(new QPushButton(this)) {
  setObjectName(QStringLiteral("expiryDateDialog"));
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(AppTheme::spaceL, AppTheme::spaceL, AppTheme::spaceL, AppTheme::spaceM);
  layout->setSpacing(AppTheme::spaceS);
  _title->setProperty("look", QStringLiteral("titleMedium"));
  layout->addWidget(_title);
  _calendar->setObjectName(QStringLiteral("expiryCalendar"));
  // The range is set before the selection, which has to lie inside it, and before the greying,
  // which reads both ends from the calendar.
  _calendar->setDateRange(first, last);
  _calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  namesInTheUsersLanguage(_calendar);
  _calendar->setSelectedDate(start);
  greyDaysOutOfRange(_calendar);
  layout->addWidget(_calendar, 1);
  addCancelOkRow(this, layout, _cancel, _ok);
  // Enter or a double click on a day counts as OK.
  connect(_calendar, &QCalendarWidget::activated, this, &QDialog::accept);
  retranslate();
}

QDate ExpiryDateDialog::date() const { return _calendar->selectedDate(); }

void ExpiryDateDialog::retranslate() {
  _title->setText(::tr("Expiry date"));
  _cancel->setText(::tr("Cancel"));
  _ok->setText(::tr("OK"));
}

void ExpiryDateDialog::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QDialog::changeEvent(event);
}
