#include "widgets/dialogs/expiry_date_dialog.h"

#include <QCalendarWidget>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextCharFormat>
#include <QVBoxLayout>

#include "core/lang.h"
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
  _calendar->setDateRange(first, last);
  _calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  _calendar->setSelectedDate(start);
  // Days before the first that can be picked still show in its month's page (and the week
  // before it); they are drawn as disabled so they do not look like a choice. Pages before that
  // month cannot be reached.
  QTextCharFormat past;
  past.setForeground(_calendar->palette().brush(QPalette::Disabled, QPalette::Text));
  for (QDate d = first.addDays(1 - first.day()).addDays(-14); d.isValid() && d < first; d = d.addDays(1))
    _calendar->setDateTextFormat(d, past);
  layout->addWidget(_calendar, 1);
  addCancelOkRow(this, layout, _cancel, _ok);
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
