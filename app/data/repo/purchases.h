#pragma once
#include <QString>
#include <optional>

#include "data/repo/frame.h"

namespace Repo {

// Writes the purchase, one batch (new or topped up), item and stock move per line, and the
// supplier payment for what was paid at once. Answers {"uid", "no"}.
Row createPurchase(const Row& body);
// from and to are day keys (YYYY-MM-DD); either may be missing. q searches the invoice number
// and the supplier's name.
struct PurchaseQuery {
  QVariant from;
  QVariant to;
  QString supplier;
  QString q;
  std::optional<qint64> limit;
  std::optional<qint64> offset;
  bool count = true;
};
Row purchasesPage(const PurchaseQuery& query);
// The rows of purchasesPage without counting.
QVariantList purchases(PurchaseQuery query);
Row purchase(const QString& uid);
// Refused once any of the purchase's stock was sold, counted, written off or topped up again.
Row deletePurchase(const QString& uid);
// The 20 batches of the medicine received last, whatever their stock.
QVariantList purchaseBatches(const QString& medicineUid);
// The batch number after the medicine's highest all-digit number, at least three digits ("001").
// Inside a write pass the write's connection so that batches written earlier in it count.
QString nextBatchNo(const QString& medicineUid);
QString nextBatchNo(const QString& medicineUid, Db& db);

}  // namespace Repo
