#include "widgets/stock_kit.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPromise>
#include <QValidator>
#include <cmath>

#include "core/fmt.h"
#include "core/futures.h"
#include "selling/date_range_choice.h"
#include "services/session.h"
#include "widgets/dialogs/expiry_date_dialog.h"
#include "widgets/dialogs/sheet_dialog.h"
#include "widgets/feedback/toast_host.h"
#include "widgets/forms/field_box.h"
#include "core/lang.h"

namespace {

const char* const kGeneric = "Something went wrong. Please try again.";

// The largest figure the service takes in any number it is sent.
constexpr double kLargestTyped = 1e9;

// Lets through only the characters of `allowed`: a typed or pasted text loses the others and
// keeps the rest, with the cursor where it belongs.
class CharFilter : public QValidator {
public:
  CharFilter(const QString& allowed, QObject* parent, std::function<void()> onDropped = {})
      : QValidator(parent), _allowed(allowed), _onDropped(std::move(onDropped)) {}
  State validate(QString& input, int& pos) const override {
    QString kept;
    kept.reserve(input.size());
    int newPos = pos;
    for (int i = 0; i < input.size(); ++i) {
      if (_allowed.contains(input.at(i))) {
        kept.append(input.at(i));
      } else if (i < pos) {
        --newPos;
      }
    }
    // A figure the service would refuse does not get in: the key that would make it is refused.
    double v = 0;
    if (_largest && parseNumber(kept, &v) && std::fabs(v) > _largest()) return Invalid;
    if (kept.size() != input.size() && _onDropped) _onDropped();
    input = kept;
    pos = qBound(0, newPos, int(kept.size()));
    return Acceptable;
  }
  std::function<double()> _largest = [] { return kLargestTyped; };

private:
  QString _allowed;
  std::function<void()> _onDropped;
};

}  // namespace

QFuture<std::optional<QVariant>> apiCall(QWidget* context, std::function<QFuture<QVariant>()> call) {
  auto promise = std::make_shared<QPromise<std::optional<QVariant>>>();
  promise->start();
  QFuture<std::optional<QVariant>> answer = promise->future();
  QPointer<QWidget> screen(context);
  auto fail = [promise, screen](const QString& message) {
    if (screen) showToast(screen, message, true);
    promise->addResult(std::nullopt);
    promise->finish();
  };
  QFuture<QVariant> pending;
  try {
    pending = call();
  } catch (const ApiException& e) {
    fail(e.message());
    return answer;
  } catch (...) {
    fail(QString::fromLatin1(kGeneric));
    return answer;
  }
  // The application object outlives every screen, so the answer always comes; only the toast
  // depends on the screen still being there.
  Futures::whenDone(pending, QCoreApplication::instance(), [promise, fail](QFuture<QVariant> f) {
    try {
      Futures::rethrow(f);
      if (f.isCanceled() || f.resultCount() == 0) {
        fail(QString::fromLatin1(kGeneric));
        return;
      }
      promise->addResult(std::optional<QVariant>(f.result()));
      promise->finish();
    } catch (const ApiException& e) {
      fail(e.message());
    } catch (...) {
      fail(QString::fromLatin1(kGeneric));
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
      if (!f.isCanceled() && f.resultCount() > 0) passed->addResult(f.result());
    } catch (const ApiException& e) {
      *into = Refusal{e.status(), e.message()};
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
  auto settle = [promise](std::optional<QVariant> v) {
    if (promise->future().isFinished()) return;
    promise->addResult(v);
    promise->finish();
  };
  QObject::connect(sheet, &QDialog::finished, sheet, [sheet, settle](int result) {
    settle(result == QDialog::Accepted ? std::optional<QVariant>(sheet->value()) : std::nullopt);
  });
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
  if (blankZero && v == 0) return QString();
  return Fmt::qty(v);
}

QString rateText(double rate) {
  const double r = std::round(rate * 10000.0) / 10000.0;
  QString t = QString::number(r, 'f', 4);
  while (t.endsWith(QLatin1Char('0'))) t.chop(1);
  if (t.endsWith(QLatin1Char('.'))) t.chop(1);
  // -0.00004 rounds to a negative zero.
  if (t == QLatin1String("-0")) t = QStringLiteral("0");
  return t;
}

std::optional<int> daysLeftOf(const QVariant& value) {
  if (value.isNull() || !value.isValid()) return std::nullopt;
  return int(asInt(value));
}

QString expiryLabel(std::optional<int> days) {
  if (!days) return QStringLiteral("No expiry");
  if (*days < 0) return QStringLiteral("Expired");
  if (*days == 0) return QStringLiteral("Expires today");
  return QString::number(*days) + QStringLiteral("d left");
}

Tone expiryTone(std::optional<int> days) {
  if (!days) return Tone::neutral;
  if (*days < 0) return Tone::bad;
  return *days <= Session::instance().expiryAlertDays() ? Tone::warn : Tone::ok;
}

QFuture<std::optional<QDate>> pickExpiryDate(QWidget* context, const QDate& current) {
  const QDate today = DateRangeChoice::_today();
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
    settle(result == QDialog::Accepted && dialog->date().isValid() ? std::optional<QDate>(dialog->date()) : std::nullopt);
  });
  QObject::connect(dialog, &QObject::destroyed, [settle] { settle(std::nullopt); });
  dialog->open();
  return answer;
}

namespace {

FieldBox* frameOf(QLineEdit* field) {
  for (QWidget* w = field->parentWidget(); w; w = w->parentWidget())
    if (auto* box = qobject_cast<FieldBox*>(w)) return box;
  return nullptr;
}

// Tells under the field, as soon as it is typed, that its text reads as no number; the note goes
// once the text reads again. The frame is looked up at each change, since a field is usually
// filtered before it is put into its frame.
void sayWhenUnreadable(QLineEdit* field) {
  // Judged once the key has been dealt with, after the screen's own handlers (which often clear
  // the field's error on an edit) have run.
  QObject::connect(field, &QLineEdit::textChanged, field, [field] {
    QMetaObject::invokeMethod(
        field,
        [field] {
          FieldBox* box = frameOf(field);
          if (!box) return;
          const QString t = field->text().trimmed();
          // A lone point or sign is a number still being typed.
          const bool started = t == QLatin1String(".") || t == QLatin1String("-") || t == QLatin1String("-.");
          double v = 0;
          const QString note = ::tr("Enter a number, like 35.50");
          // Another error already under the field (a save's verdict) is left standing.
          const bool free = box->error().isEmpty() || box->error() == note;
          if (!t.isEmpty() && !started && !parseNumber(t, &v)) {
            if (free) box->setError(note);
          } else if (box->error() == note) {
            box->setError(QString());
          }
        },
        Qt::QueuedConnection);
  });
}

}  // namespace

void decimalInput(QLineEdit* field) {
  field->setValidator(new CharFilter(QStringLiteral("0123456789."), field));
  sayWhenUnreadable(field);
}

void signedDecimalInput(QLineEdit* field) {
  field->setValidator(new CharFilter(QStringLiteral("0123456789.-"), field));
  sayWhenUnreadable(field);
}

void wholeInput(QLineEdit* field) {
  // A refused point would otherwise turn "1.5" into "15" without a word; the note stays until
  // the text is taken back or emptied, so it is still there beside the figure it explains.
  QPointer<QLineEdit> guarded(field);
  // Told once the key has been dealt with, after whatever the edit itself clears.
  field->setValidator(new CharFilter(QStringLiteral("0123456789"), field, [guarded] {
    if (!guarded) return;
    QMetaObject::invokeMethod(
        guarded.data(), [guarded] {
          if (FieldBox* box = guarded ? frameOf(guarded) : nullptr) box->setError(::tr("Enter a whole number"));
        },
        Qt::QueuedConnection);
  }));
  auto length = std::make_shared<int>(int(field->text().size()));
  QObject::connect(field, &QLineEdit::textChanged, field, [field, length](const QString& text) {
    const bool shorter = text.size() < *length;
    *length = int(text.size());
    FieldBox* box = frameOf(field);
    if (box && (shorter || text.isEmpty()) && box->error() == ::tr("Enter a whole number")) box->setError(QString());
  });
}

void capInput(QLineEdit* field, std::function<double()> largest) {
  if (auto* filter = dynamic_cast<CharFilter*>(const_cast<QValidator*>(field->validator()))) filter->_largest = std::move(largest);
}
