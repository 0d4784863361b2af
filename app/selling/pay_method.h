#pragma once
#include <QString>
#include <QVariant>

// The English label of a payment method key ("jazzcash" gives "JazzCash"); screens pass it
// through tr, receipts print it as it is. Keys are exact and case-sensitive: any other key is
// its own label, and none or an empty key gives "Cash".
QString payMethodLabel(const QVariant& method);
