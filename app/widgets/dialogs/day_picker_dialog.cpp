/*
 * Shows one calendar in a dialog and hands the chosen day back as a future. pickDay builds the
 * dialog, opens it and returns at once; the calendar's own selection holds the choice until the
 * finished handler reads it through date(). The dialog deletes itself on closing, and whichever
 * signal comes first, finished or destroyed, settles the future.
 */
#include "widgets/dialogs/day_picker_dialog.h"

#include <QCalendarWidget>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPromise>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

#include "core/lang.h"
#include "widgets/dialogs/calendar_days.h"
#include "widgets/dialogs/dialog_buttons.h"
#include "widgets/theme/app_theme.h"

DayPickerDialog::DayPickerDialog(const QDate& first, const QDate& last, const QDate& start, const QString& title,
                                 QWidget* parent)
    : QDialog(parent), _titleSrc(title), _title(new QLabel(this)), _calendar(new QCalendarWidget(this)),
      _cancel(new QPushButton(this)), _ok(new QPushButton(this)) {
  setObjectName(QStringLiteral("dayPicker"));
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(AppTheme::spaceL, AppTheme::spaceL, AppTheme::spaceL, AppTheme::spaceM);
  layout->setSpacing(AppTheme::spaceM);
  _title->setTextFormat(Qt::PlainText);
  _title->setProperty("look", QStringLiteral("titleMedium"));
  layout->addWidget(_title);
  _calendar->setObjectName(QStringLiteral("dayCalendar"));
  _calendar->setDateRange(first, last);
  _calendar->setGridVisible(false);
  _calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  namesInTheUsersLanguage(_calendar);
  // An invalid start falls back to the last day; with 1 to 31 March on offer, a start of 5 April
  // opens on 31 March.
  QDate open = start.isValid() ? start : last;
  if (open < first) open = first;
  if (open > last) open = last;
  _calendar->setSelectedDate(open);
  greyDaysOutOfRange(_calendar);
  layout->addWidget(_calendar);
  addCancelOkRow(this, layout, _cancel, _ok);
  // A double click or Enter on a day accepts without the OK button.
  connect(_calendar, &QCalendarWidget::activated, this, &QDialog::accept);
  retranslate();
}

QDate DayPickerDialog::date() const { return _calendar->selectedDate(); }

void DayPickerDialog::retranslate() {
  setWindowTitle(::tr(_titleSrc));
  _title->setText(::tr(_titleSrc));
  _cancel->setText(tr("Cancel"));
  _ok->setText(tr("OK"));
}

void DayPickerDialog::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QDialog::changeEvent(event);
}

QFuture<std::optional<QDate>> pickDay(QWidget* context, const QDate& first, const QDate& last, const QDate& start,
                                      const QString& title) {
  auto promise = std::make_shared<QPromise<std::optional<QDate>>>();
  promise->start();
  auto* dialog = new DayPickerDialog(first, last, start, title, context ? context->window() : nullptr);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  // Both handlers below share the promise, and a normal close sends both signals: the second finds
  // it finished and leaves the answer alone.
  const auto answer = [promise](std::optional<QDate> day) {
    if (promise->future().isFinished()) return;
    promise->addResult(day);
    promise->finish();
  };
  QObject::connect(dialog, &QDialog::finished, dialog, [dialog, answer](int result) {
    answer(result == QDialog::Accepted ? std::optional<QDate>(dialog->date()) : std::nullopt);
  });
  // No context object here, and no use of the dialog: by now only its QObject part is left, so
  // date() could not be called.
  QObject::connect(dialog, &QObject::destroyed, [answer] { answer(std::nullopt); });
  dialog->open();
  return promise->future();
}
