#pragma once
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

#include "data/repo/frame.h"

// The write that a sale and a purchase share once their figures are settled: the numbered
// header, one item row and stock move per item, and the payment made with the document.
namespace Repo::detail {

// What sets one kind of document apart when it is written.
struct DocumentKind {
  const char* table;        // the numbered header table
  const char* prefix;       // of the document number, "S-00042"
  const char* itemTable;
  const char* ownerColumn;  // the items' and the payment's link to the document
  const char* partyColumn;  // the customer or supplier
  const char* moveReason;
  double moveSign;          // -1: the items leave stock, +1: they come in
  bool amountAtCost;        // an item's amount is its quantity at cost (else at price)
  const char* payTable;
  bool numberedPayments;
  const char* ownRefColumn; // when blank (and numbered), it takes the document's own number; may be null
};
inline constexpr DocumentKind kSaleDocument{"sales", "S", "sale_items", "sale_uid", "customer_uid", "sale", -1.0,
                                            false, "payments", true, nullptr};
inline constexpr DocumentKind kPurchaseDocument{"purchases", "P", "purchase_items", "purchase_uid", "supplier_uid",
                                                "purchase", 1.0, true, "supplier_payments", false, "invoice_no"};

struct DocumentItem {
  QString medicine;
  QString batch;
  double qty = 0;
  double cost = 0;
  double price = 0;
  int pack = 1;
  // What the item changes its batch's worth by; none: worked out from the batch's cost as it
  // stands when the item is written.
  std::optional<double> worth = std::nullopt;
};

struct DocumentParts {
  QString uid;     // the document's own uid when the caller gives one; empty: a new one
  QString date;
  QVariant party;  // uid or null
  Row header;      // the table's own columns (totals, names, note ...)
  QList<DocumentItem> items;
  double paid = 0;
  QVariant method;
  QVariant accountCode;
  // Runs before each item is written, with its index and the document's uid: the place to
  // make or top up the item's batch.
  std::function<void(DocumentItem& item, int index, const QString& documentUid)> prepare;
};

// Writes the document; answers {"uid", "no"} with the number as people read it.
Row writeDocument(Txn& t, const DocumentKind& kind, const DocumentParts& parts);

}  // namespace Repo::detail
