#include "widgets/forms/form_rules.h"

#include <QRegularExpression>

#include "core/lang.h"
#include "core/values.h"

namespace {
// Outer white space removed and inner runs of white space made one space.
QString squeezed(const QString& text) { return text.simplified(); }

bool hasLetter(const QString& t) {
  static const QRegularExpression letter(QStringLiteral("\\p{L}"), QRegularExpression::UseUnicodePropertiesOption);
  return letter.match(t).hasMatch();
}
}  // namespace

QString emailRule(const QString& text) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return QStringLiteral("Enter your email");
  static const QRegularExpression re(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"),
                                     QRegularExpression::UseUnicodePropertiesOption);
  if (!re.match(t).hasMatch()) return QStringLiteral("Enter a valid email");
  return {};
}

QString passwordRule(const QString& text) {
  if (text.size() < 6) return QStringLiteral("At least 6 characters");
  if (text.size() > 100) return QStringLiteral("At most 100 characters");
  return {};
}

QString phoneRule(const QString& text) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return QStringLiteral("Enter the shop phone number");
  static const QRegularExpression re(QStringLiteral("^[0-9+\\- ]+$"));
  if (!re.match(t).hasMatch()) return QStringLiteral("Enter a valid phone number");
  int digits = 0;
  for (QChar c : t) digits += (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ? 1 : 0;
  if (digits < 7 || digits > 15) return QStringLiteral("Enter a real phone number, like 0300 1234567");
  return {};
}

QString personNameRule(const QString& text) {
  const QString t = squeezed(text);
  if (t.size() < 2 || t.size() > 50) return QStringLiteral("Name must be 2 to 50 letters");
  // Combining marks belong to the letters they sit on (vowel signs, harakat); a name also needs
  // at least one letter, so ". -" is not a name.
  static const QRegularExpression re(QStringLiteral("^[\\p{L}\\p{M} .'\\-]+$"),
                                     QRegularExpression::UseUnicodePropertiesOption);
  if (!re.match(t).hasMatch() || !hasLetter(t)) return QStringLiteral("Use letters only");
  return {};
}

QString shopNameRule(const QString& text) {
  const QString t = squeezed(text);
  if (t.size() < 2 || t.size() > 50) return QStringLiteral("Name must be 2 to 50 characters");
  static const QRegularExpression re(QStringLiteral("^[\\p{L}\\p{M}\\p{N} .,&'\\-()/#]+$"),
                                     QRegularExpression::UseUnicodePropertiesOption);
  if (!re.match(t).hasMatch() || !hasLetter(t))
    return QStringLiteral("Use letters, numbers and . , & ' - ( ) / # only");
  return {};
}

bool phoneLooksReal(const QString& text) {
  QString digits;
  for (QChar c : text)
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits += c;
  if (digits.size() < 10 || digits.size() > 13) return false;
  if (!digits.startsWith(QLatin1Char('0')) && !digits.startsWith(QLatin1String("92"))) return false;
  int run = 1;
  for (int i = 1; i < digits.size(); ++i) {
    run = digits[i] == digits[i - 1] ? run + 1 : 1;
    if (run >= 7) return false;
  }
  // All digits equal is a run as long as the number, which the loop above has already refused.
  return true;
}

QString FieldSpec::_check(const FieldSpec& field, const QString& text) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return field.required ? ::tr("Enter the {what}", {{"what", ::tr(field.label).toLower()}}) : QString();
  if (field.phone && !phoneLooksReal(t)) return ::tr("Enter a real phone number, like 0300 1234567");
  return field.money ? field.numberRule().judge(t) : QString();
}

NumberRule FieldSpec::numberRule() const {
  NumberRule rule;
  // The opening balances are the only money fields of these forms; their refusals read as the
  // service's do.
  rule.name = QStringLiteral("Opening balance");
  rule.negative = true;
  rule.notNumber = QStringLiteral("Enter an amount");
  return rule;
}
