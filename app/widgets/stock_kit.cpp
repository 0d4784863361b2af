/*
 * Turns requests and dialogs into futures a screen can wait on, and stored values into the texts
 * and tones it shows. apiCall folds a failed request into an empty answer; keepRefusal passes a
 * request's outcome through unchanged and notes a refusal on the way, so it can wrap the request
 * given to apiCall. The sheet and the expiry picker each settle a promise when their dialog
 * finishes or, failing that, is destroyed. The expiry helpers turn a day count into words and a
 * tone, an absent count meaning no expiry.
 */
#include "widgets/stock_kit.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPromise>
#include <cmath>

#include "core/fmt.h"
#include "core/futures.h"
#include "selling/date_range_choice.h"
#include "services/session.h"
#include "widgets/dialogs/expiry_date_dialog.h"
#include "widgets/dialogs/sheet_dialog.h"
#include "widgets/feedback/toast_host.h"
#include "core/lang.h"

namespace {

const char* const kGeneric = "Something went wrong. Please try again.";

}  // namespace

QFuture<std::optional<QVariant>> apiCall(QWidget* context, std::function<QFuture<QVariant>()> call) {
  // QPromise can't be copied, so the failure handler and the continuation share one through a
  // pointer.
  auto promise = std::make_shared<QPromise<std::optional<QVariant>>>();
  promise->start();
  QFuture<std::optional<QVariant>> answer = promise->future();
  QPointer<QWidget> screen(context);
  auto fail = [promise, screen](const ApiException& refusal) {
    if (screen) showToast(screen, refusal);
    promise->addResult(std::nullopt);
    promise->finish();
  };
  const ApiException generic(QString::fromLatin1(kGeneric));
  QFuture<QVariant> pending;
  // The call may throw before it returns a future; that too becomes a finished, empty answer for
  // the caller.
  try {
    pending = call();
  } catch (const ApiException& e) {
    fail(e);
    return answer;
  } catch (...) {
    fail(generic);
    return answer;
  }
  // The application object outlives every screen, so the answer always comes; only the toast
  // depends on the screen still being there.
  Futures::whenDone(pending, QCoreApplication::instance(), [promise, fail, generic](QFuture<QVariant> f) {
    try {
      Futures::rethrow(f);
      // Without a result there is nothing for f.result() to read. A null QVariant still counts as
      // one result and passes as success.
      if (f.isCanceled() || f.resultCount() == 0) {
        fail(generic);
        return;
      }
      promise->addResult(std::optional<QVariant>(f.result()));
      promise->finish();
    } catch (const ApiException& e) {
      fail(e);
    } catch (...) {
      fail(generic);
    }
  });
  return answer;
}

QFuture<QVariant> keepRefusal(QFuture<QVariant> sent, std::shared_ptr<Refusal> into) {
  auto passed = std::make_shared<QPromise<QVariant>>();
  passed->start();
  // One continuation passes the answer on as it came; a future keeps only one.
  Futures::whenDone(sent, QCoreApplication::instance(), [passed, into](QFuture<QVariant> f) {
    try {
      Futures::rethrow(f);
      // With no value to pass on, the returned future finishes empty, which apiCall reports with
      // its generic message.
      if (!f.isCanceled() && f.resultCount() > 0) passed->addResult(f.result());
    } catch (const ApiException& e) {
      *into = Refusal{e.status(), e.message()};
      // Passing on the current exception keeps its type, so a later handler can still catch an
      // ApiException.
      passed->setException(std::current_exception());
    } catch (...) {
      passed->setException(std::current_exception());
    }
    passed->finish();
  });
  return passed->future();
}

QFuture<std::optional<QVariant>> showSheet(QWidget* context, QWidget* content) {
  auto promise = std::make_shared<QPromise<std::optional<QVariant>>>();
  promise->start();
  QFuture<std::optional<QVariant>> answer = promise->future();
  auto* sheet = new SheetDialog(content, context ? context->window() : nullptr);
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  // The first call wins: an accepted sheet settles with its value, and the destruction that
  // follows finds the promise finished.
  auto settle = [promise](std::optional<QVariant> v) {
    if (promise->future().isFinished()) return;
    promise->addResult(v);
    promise->finish();
  };
  QObject::connect(sheet, &QDialog::finished, sheet, [sheet, settle](int result) {
    settle(result == QDialog::Accepted ? std::optional<QVariant>(sheet->value()) : std::nullopt);
  });
  // Covers a sheet deleted without finishing, for example along with its parent window, so the
  // waiting caller still gets an answer.
  QObject::connect(sheet, &QObject::destroyed, [settle] { settle(std::nullopt); });
  sheet->open();
  return answer;
}

bool closeSheet(QWidget* inside, const QVariant& value) {
  SheetDialog* sheet = SheetDialog::of(inside);
  if (!sheet) return false;
  sheet->closeWith(value);
  return true;
}

QString dayText(const QVariant& value) { return Fmt::date(asStrOrNull(value)); }

double numOf(const QLineEdit* field) {
  double v = 0;
  return field && parseNumber(field->text(), &v) ? v : 0.0;
}

QString numText(const QVariant& value, bool blankZero) {
  const double v = asDouble(value);
  // The test is on the unrounded number, so 0.001 isn't blanked but goes on to Fmt::qty.
  if (blankZero && v == 0) return QString();
  return Fmt::qty(v);
}

QString rateText(double rate) {
  const double r = std::round(rate * 10000.0) / 10000.0;
  // Four fixed decimals guarantee a point, where the stripping of zeros stops: 100 goes from
  // "100.0000" to "100." to "100", and 2.5 ends as "2.5".
  QString t = QString::number(r, 'f', 4);
  while (t.endsWith(QLatin1Char('0'))) t.chop(1);
  if (t.endsWith(QLatin1Char('.'))) t.chop(1);
  // -0.00004 rounds to a negative zero.
  if (t == QLatin1String("-0")) t = QStringLiteral("0");
  return t;
}

std::optional<int> daysLeftOf(const QVariant& value) {
  // Zero days means "Expires today", so a missing value has to stay apart from 0.
  if (value.isNull() || !value.isValid()) return std::nullopt;
  return int(asInt(value));
}

ExpiryWords expiryWords(std::optional<int> days) {
  if (!days) return {QStringLiteral("No expiry"), {}};
  if (*days < 0) return {QStringLiteral("Expired"), {}};
  if (*days == 0) return {QStringLiteral("Expires today"), {}};
  return {QStringLiteral("{n}d left"), {{QStringLiteral("n"), QString::number(*days)}}};
}

QString expiryLabel(std::optional<int> days) {
  const ExpiryWords w = expiryWords(days);
  return filled(w.text, w.args);
}

Tone expiryTone(std::optional<int> days) {
  if (!days) return Tone::neutral;
  if (*days < 0) return Tone::bad;
  // The limit itself still warns: with 30 alert days, 30 gives warn and 31 gives ok.
  return *days <= Session::instance().expiryAlertDays() ? Tone::warn : Tone::ok;
}

QFuture<std::optional<QDate>> pickExpiryDate(QWidget* context, const QDate& current) {
  const QDate today = DateRangeChoice::_today();
  // Today itself is kept as the start; only an earlier or invalid date is replaced.
  const QDate start = (!current.isValid() || current < today) ? today.addDays(365) : current;
  const QDate last(today.year() + 20, 1, 1);
  auto promise = std::make_shared<QPromise<std::optional<QDate>>>();
  promise->start();
  QFuture<std::optional<QDate>> answer = promise->future();
  auto* dialog = new ExpiryDateDialog(today, last, start, context ? context->window() : nullptr);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  auto settle = [promise](std::optional<QDate> d) {
    if (promise->future().isFinished()) return;
    promise->addResult(d);
    promise->finish();
  };
  QObject::connect(dialog, &QDialog::finished, dialog, [dialog, settle](int result) {
    // An accepted dialog whose date is invalid counts as no choice.
    settle(result == QDialog::Accepted && dialog->date().isValid() ? std::optional<QDate>(dialog->date()) : std::nullopt);
  });
  QObject::connect(dialog, &QObject::destroyed, [settle] { settle(std::nullopt); });
  dialog->open();
  return answer;
}
