/*
 * Cuts a loose number down to a whole pack size from 1 to 1000000000, and writes quantities as
 * short text.
 */
#include <cmath>

#include "data/repo.h"

int Repo::packOf(const QVariant& value) {
  const double d = std::trunc(_n(value));
  if (d < 2) return 1;
  return d > 1e9 ? 1000000000 : int(d);
}

// 12.004 rounds to 12 and prints as "12", while 1.5 keeps its fraction.
QString Repo::_qtyText(double x) {
  const double r = round2(x);
  if (r == std::floor(r) && std::fabs(r) < 1e15) return QString::number(qint64(r));
  return QString::number(r, 'g', QLocale::FloatingPointShortest);
}
