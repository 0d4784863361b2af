/*
 * Compares a payment key with the known ones in turn to find its English label.
 */
#include "selling/pay_method.h"

#include "core/values.h"

QString payMethodLabel(const QVariant& method) {
  // The fallback is a key too, matched just below.
  const QString key = asStr(method, QStringLiteral("cash"));
  if (key == QLatin1String("cash")) return QStringLiteral("Cash");
  if (key == QLatin1String("bank")) return QStringLiteral("Bank");
  if (key == QLatin1String("jazzcash")) return QStringLiteral("JazzCash");
  if (key == QLatin1String("easypaisa")) return QStringLiteral("Easypaisa");
  if (key == QLatin1String("cheque")) return QStringLiteral("Cheque");
  return key;
}
