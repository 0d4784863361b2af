#pragma once
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cmath>

#include "core/values.h"

// Small helpers shared by the medicine, stock and sale parts of the repository.
namespace RepoSell {

// A pack or strip size read back from the database: the whole part, and 1 below 2.
inline int packOf(const QVariant& v) {
  double d = 0;
  if (isNumber(v)) d = v.toDouble();
  else if (v.isValid() && !v.isNull()) parseNumber(v.toString(), &d);
  if (!std::isfinite(d)) return 1;
  d = std::trunc(d);
  if (d < 2) return 1;
  return d > 1e9 ? 1000000000 : int(d);
}

// A quantity for people: 2 decimals at most, none when whole ("12", "2.5").
inline QString qtyText(double x) {
  const double r = std::round(x * 100.0) / 100.0;
  if (r == std::trunc(r) && std::fabs(r) < 1e15) return QString::number(qint64(r));
  return QString::number(r, 'f', 2).remove(QRegularExpression(QStringLiteral("0+$")));
}

// A list of keys bound as one parameter, read back in SQL with json_each(?): one statement
// text whatever the number of keys.
inline QString jsonList(const QStringList& keys) {
  return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(keys)).toJson(QJsonDocument::Compact));
}

}  // namespace RepoSell
