#pragma once
#include <QDate>
#include <QFuture>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

#include "core/lang.h"
#include "widgets/theme/tone.h"

class QLineEdit;
class QWidget;

// Small routines that the stock, purchase, category, accounts and people screens share: one
// request with its failure told to the user, the bottom sheet, the texts of days, quantities and
// rates, the expiry label and tone of a batch and the expiry picker. Number fields have their rule
// in the screen kit (widgets/forms/number_input.h).
// Nothing here keeps data between calls; everything runs on the user-interface thread.

// Runs one request for the screen that holds `context`. The answer is the request's value (a
// null value included: a request may succeed with nothing to say), or none after a failure,
// whose message has then been shown as an error toast while the screen is still there. Never
// fails; a screen that is gone gets no toast.
QFuture<std::optional<QVariant>> apiCall(QWidget* context, std::function<QFuture<QVariant>()> call);

// A refusal of the service, kept so a form can show it at the field it is about.
struct Refusal {
  int status = 0;
  QString message;
};
// The same answer as `sent`, which also writes a refusal's status and message into `into`.
QFuture<QVariant> keepRefusal(QFuture<QVariant> sent, std::shared_ptr<Refusal> into);

// Opens `content` in a modal sheet that rises from the bottom of the window of `context`. It
// completes with the value the content closed it with (closeSheet), or none when the user
// dismissed it (Escape, a tap beside it, dragging its handle down).
QFuture<std::optional<QVariant>> showSheet(QWidget* context, QWidget* content);
// Closes the sheet that holds `inside` with `value`; false when `inside` is in no sheet.
bool closeSheet(QWidget* inside, const QVariant& value = QVariant(true));

// "05 Mar 2024" for a stored day or time, "-" for anything that is not one.
QString dayText(const QVariant& value);
// The number in a field, 0 when the field holds none (thousands separators are no number).
double numOf(const QLineEdit* field);
// A quantity or amount for a field: whole, or up to 2 decimals; empty for 0 with blankZero.
QString numText(const QVariant& value, bool blankZero = false);
// A price or cost per smallest unit: up to 4 decimals, no trailing zeros.
QString rateText(double rate);

// Whole days to a batch's expiry ("days_left"): none for a batch without an expiry.
std::optional<int> daysLeftOf(const QVariant& value);
// "No expiry", "Expired", "Expires today" or "12d left", in English.
QString expiryLabel(std::optional<int> days);
// The same as a text with a place for the days ("{n}d left") and what fills it, for a pill that
// words it whole in the user's language.
struct ExpiryWords {
  QString text;
  TrArgs args;
};
ExpiryWords expiryWords(std::optional<int> days);
// Bad once expired, warn within the shop's expiry alert days (read at each call), else ok.
Tone expiryTone(std::optional<int> days);

// Asks for an expiry day from today up to 1 January twenty years on, starting on `current`, or
// a year from today when there is none or it has passed. None when the user backs out.
QFuture<std::optional<QDate>> pickExpiryDate(QWidget* context, const QDate& current);
