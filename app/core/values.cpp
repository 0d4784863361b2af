/*
 * Turns loosely typed QVariants into plain maps, lists, text, numbers and flags. asInt and
 * asDouble both go through asNum, which hands text to parseNumber, so one set of rules decides
 * what text counts as a number. asStrOrNull builds on asStr in the same way.
 */
#include "core/values.h"

#include <QRegularExpression>
#include <cmath>

static bool isNull(const QVariant& v) { return !v.isValid() || v.isNull(); }

bool isNumber(const QVariant& v) {
  switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Long: case QMetaType::ULong:
    case QMetaType::Short: case QMetaType::UShort:
      return true;
    default:
      return false;
  }
}

bool parseNumber(const QString& text, double* out) {
  // Takes "5.", ".5" and "-1e3", but not "1,000" or "0x1F". out is written only on success, so a
  // caller's value survives a failure.
  static const QRegularExpression re(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
  const QString t = text.trimmed();
  if (t.isEmpty() || !re.match(t).hasMatch()) return false;
  bool ok = false;
  const double d = t.toDouble(&ok);
  if (!ok || !std::isfinite(d)) return false;
  *out = d;
  return true;
}

Row asMap(const QVariant& v) {
  if (v.typeId() == QMetaType::QVariantMap) return v.toMap();
  if (v.typeId() == QMetaType::QVariantHash) {
    Row r;
    const auto h = v.toHash();
    for (auto it = h.begin(); it != h.end(); ++it) r.insert(it.key(), it.value());
    return r;
  }
  return {};
}

QVariantList asList(const QVariant& v) {
  QVariantList out;
  if (v.typeId() != QMetaType::QVariantList && v.typeId() != QMetaType::QStringList) return out;
  for (const QVariant& e : v.toList()) {
    // Elements that are not maps are dropped, so positions may shift and a string list gives an
    // empty list.
    if (e.typeId() == QMetaType::QVariantMap || e.typeId() == QMetaType::QVariantHash) out.append(asMap(e));
  }
  return out;
}

QString asStr(const QVariant& v, const QString& fallback) {
  if (isNull(v)) return fallback;
  QString s;
  if (v.typeId() == QMetaType::Double) {
    // The 1e15 bound keeps the cast within qint64: 3.0 gives "3", 2.5 stays "2.5".
    const double d = v.toDouble();
    // Whole numbers print without a fraction, as JSON would.
    s = (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15) ? QString::number(qint64(d))
                                                                          : QString::number(d, 'g', 15);
  } else if (v.typeId() == QMetaType::Bool) {
    s = v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
  } else {
    s = v.toString();
  }
  // Empty text counts as missing, just like null.
  return s.isEmpty() ? fallback : s;
}

QVariant asStrOrNull(const QVariant& v) {
  if (isNull(v)) return {};
  const QString s = asStr(v).trimmed();
  return s.isEmpty() ? QVariant() : QVariant(s);
}

double asNum(const QVariant& v) {
  if (isNumber(v)) {
    const double d = v.toDouble();
    return std::isfinite(d) ? d : 0.0;
  }
  if (v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray) {
    double d = 0;
    return parseNumber(v.toString(), &d) ? d : 0.0;
  }
  return 0.0;
}

qint64 asInt(const QVariant& v) {
  const double d = std::trunc(asNum(v));
  // Casting a double beyond qint64's range is undefined, so values are pinned slightly inside the
  // limit of about 9.22e18. Truncation is toward zero: -2.7 gives -2.
  if (d >= 9.2e18) return std::numeric_limits<qint64>::max();
  if (d <= -9.2e18) return std::numeric_limits<qint64>::min();
  return qint64(d);
}

double asDouble(const QVariant& v) { return asNum(v); }

bool asBool(const QVariant& v) {
  if (v.typeId() == QMetaType::Bool) return v.toBool();
  // Only exactly 1 is true; 2 and -1 give false.
  if (isNumber(v)) return v.toDouble() == 1.0;
  if (v.typeId() == QMetaType::QString) {
    // The match is exact: "True" and " 1" give false.
    const QString s = v.toString();
    return s == QLatin1String("1") || s == QLatin1String("true");
  }
  return false;
}
