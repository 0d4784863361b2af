#include "widgets/forms/number_input.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <cmath>

#include "core/fmt.h"
#include "core/lang.h"
#include "core/level_words.h"
#include "widgets/forms/field_box.h"
#include "widgets/forms/text_field.h"

namespace {

// Digits with at most one point, and a minus only in front: what a person types for a figure.
// Separators, a plus, an exponent or a second point are no figure this program reads.
bool readFigure(const QString& t, double* out) {
  static const QRegularExpression figure(QStringLiteral("^-?(\\d+\\.?\\d*|\\.\\d+)$"));
  if (!figure.match(t).hasMatch()) return false;
  bool ok = false;
  const double v = t.toDouble(&ok);
  if (!ok || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

QString orUsual(const QString& own, const QString& usual) { return ::tr(own.isEmpty() ? usual : own); }

}  // namespace

NumberRule NumberRule::amount() {
  NumberRule r;
  r.required = true;
  r.aboveZero = true;
  r.notNumber = QStringLiteral("Enter an amount");
  r.belowZero = QStringLiteral("The amount cannot be negative");
  r.tooLarge = QStringLiteral("The amount is too large");
  r.blank = QStringLiteral("Enter an amount");
  return r;
}

NumberRule NumberRule::payment() {
  NumberRule r = amount();
  r.tooLarge.clear();
  return r;
}

NumberRule NumberRule::stockCount(int size, const QString& level, const QString& unit) {
  NumberRule rule;
  rule.name = QStringLiteral("Quantity");
  const int n = size < 1 ? 1 : size;
  rule.largest = 1e9 / n;
  rule.whole = n == 1;
  rule.more = [n, level, unit](double v) {
    const double units = v * n;
    if (std::fabs(units - std::round(units)) < 1e-6) return QString();
    return ::tr("{unit} cannot be split: {qty} {level} is {units} {unit}",
                {{"unit", shownLevelName(unit)},
                 {"qty", Fmt::qty(v)},
                 {"level", shownLevelName(level)},
                 {"units", Fmt::qty(units)}});
  };
  return rule;
}

QString NumberRule::judge(const QString& text, bool final) const {
  const QString t = text.trimmed();
  const QString below = orUsual(belowZero, name + QStringLiteral(" cannot be negative"));
  if (t.isEmpty()) return final && required ? orUsual(blank, QStringLiteral("Enter an amount")) : QString();
  if (!final && (t == QLatin1String("-") || t == QLatin1String(".") || t == QLatin1String("-.")))
    return t.startsWith(QLatin1Char('-')) && !negative ? below : QString();
  double v = 0;
  // A figure taken only whole is not shown a figure with decimals as the way to write one.
  if (!readFigure(t, &v))
    return notNumber.isEmpty() && whole ? orUsual(notWhole, QStringLiteral("Enter a whole number"))
                                        : orUsual(notNumber, QStringLiteral("Enter a number, like 35.50"));
  if (v < 0 && !negative) return below;
  if (whole && v != std::floor(v)) return orUsual(notWhole, QStringLiteral("Enter a whole number"));
  const double top = largestNow ? largestNow() : largest;
  // A figure within a hundredth of the limit is the limit typed, not a figure above it.
  if (v > top + 1e-9) {
    if (!tooLarge.isEmpty()) return ::tr(tooLarge);
    return ::tr(name + QStringLiteral(" cannot be more than {n}"), {{QStringLiteral("n"), Fmt::number(top)}});
  }
  if (v < -top - 1e-9)
    return ::tr(name + QStringLiteral(" cannot be less than {n}"), {{QStringLiteral("n"), Fmt::number(-top)}});
  if (final && aboveZero && !(v > 0)) return orUsual(blank, QStringLiteral("Enter an amount"));
  return more ? more(v) : QString();
}

QStringList NumberRule::sayings() const {
  QStringList out;
  out << (notNumber.isEmpty() && whole ? orUsual(notWhole, QStringLiteral("Enter a whole number"))
                                       : orUsual(notNumber, QStringLiteral("Enter a number, like 35.50")));
  if (whole) out << orUsual(notWhole, QStringLiteral("Enter a whole number"));
  if (!negative) out << orUsual(belowZero, name + QStringLiteral(" cannot be negative"));
  const double top = largestNow ? largestNow() : largest;
  out << (tooLarge.isEmpty() ? ::tr(name + QStringLiteral(" cannot be more than {n}"), {{QStringLiteral("n"), Fmt::number(top)}})
                             : ::tr(tooLarge));
  if (negative)
    out << ::tr(name + QStringLiteral(" cannot be less than {n}"), {{QStringLiteral("n"), Fmt::number(-top)}});
  if (required || aboveZero) out << orUsual(blank, QStringLiteral("Enter an amount"));
  return out;
}

std::optional<double> NumberRule::read(const QString& text) const {
  if (!judge(text).isEmpty()) return std::nullopt;
  double v = 0;
  return readFigure(text.trimmed(), &v) ? v : 0.0;
}

NumberInput::NumberInput(QLineEdit* field, NumberRule rule) : QObject(field), _field(field), _rule(std::move(rule)) {
  setObjectName(QStringLiteral("numberInput"));
  // Judged at once, and again once the key has been dealt with, after the screen's own handlers
  // (which often clear the field's words on an edit) have run.
  connect(field, &QLineEdit::textChanged, this, &NumberInput::judgeTyped);
  connect(field, &QLineEdit::textChanged, this, &NumberInput::judgeTyped, Qt::QueuedConnection);
}

NumberInput* NumberInput::attach(QLineEdit* field, NumberRule rule) {
  // Any filter that took keys out would change what was typed without a word.
  field->setValidator(nullptr);
  // A length cap drops the keys past it as silently: a figure too long is told, not cut.
  field->setMaxLength(32767);
  field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  if (NumberInput* bound = of(field)) {
    bound->setRule(std::move(rule));
    return bound;
  }
  auto* input = new NumberInput(field, std::move(rule));
  input->judgeTyped();
  input->remeasure();
  return input;
}

NumberInput* NumberInput::of(const QLineEdit* field) {
  return field ? field->findChild<NumberInput*>(QStringLiteral("numberInput"), Qt::FindDirectChildrenOnly) : nullptr;
}

bool NumberInput::checkAll(QWidget* root) {
  bool passed = true;
  for (QLineEdit* field : root->findChildren<QLineEdit*>())
    if (NumberInput* input = of(field); input && field->isVisibleTo(root)) passed = input->check() && passed;
  return passed;
}

bool NumberInput::readyToSave(QWidget* root) {
  const bool passed = checkAll(root);
  return !FieldBox::revealFirstError(root) && passed;
}

void NumberInput::setRule(NumberRule rule) {
  _rule = std::move(rule);
  _checked.reset();
  judgeTyped();
  remeasure();
}

void NumberInput::remeasure() {
  if (!_field) return;
  for (QWidget* w = _field->parentWidget(); w; w = w->parentWidget())
    if (auto* box = qobject_cast<FieldBox*>(w)) return box->remeasure();
}

bool NumberInput::check() {
  if (!_field) return false;
  _checked = _field->text();
  const QString words = _rule.judge(*_checked, true);
  show(words, true);
  return words.isEmpty();
}

std::optional<double> NumberInput::value() const { return _field ? _rule.read(_field->text()) : std::nullopt; }

void NumberInput::judgeTyped() {
  if (!_field) return;
  // The judgement of the last key, queued, may come after a save has judged the same text in
  // full: the save's words stand until the text changes.
  if (_checked && *_checked == _field->text()) return;
  _checked.reset();
  show(_rule.judge(_field->text(), false), false);
}

QString NumberInput::shownNow() const {
  if (_say) return _said;
  for (QWidget* w = _field->parentWidget(); w; w = w->parentWidget()) {
    if (auto* box = qobject_cast<FieldBox*>(w)) return box->error();
    if (auto* text = qobject_cast<TextField*>(w)) return text->error();
  }
  return _said;
}

void NumberInput::show(const QString& words, bool over) {
  if (!_field) return;
  const QString now = shownNow();
  // Our words were taken away or replaced by another check's.
  if (!_said.isEmpty() && now != _said) _said.clear();
  if (words.isEmpty() && _said.isEmpty()) return;
  // Words of another check (a save's verdict) stand while the text is being typed; a save's own
  // check says what is wrong over them.
  if (!words.isEmpty() && !over && !now.isEmpty() && now != _said) return;
  _said = words;
  if (words == now) return;
  if (_say) {
    _say(words);
    return;
  }
  for (QWidget* w = _field->parentWidget(); w; w = w->parentWidget()) {
    if (auto* box = qobject_cast<FieldBox*>(w)) return box->setError(words);
    if (auto* text = qobject_cast<TextField*>(w)) return text->setError(words);
  }
}
