#pragma once
#include <QString>
#include <optional>

#include "data/repo/sales.h"

namespace Repo {

// Saves a priced offer: lines, discount and tax like a sale, without stock, batches or payment.
// A uid already stored is answered with its number and nothing is written ("duplicate" true).
Row createQuotation(const Row& body, const SaleRights& rights);
// status "open" or "converted" filters; anything else lists all. q searches the customer's
// name and phone, and the number its digits spell.
Row quotationsPage(std::optional<qint64> limit = {}, std::optional<qint64> offset = {}, const QString& q = {},
                   const QString& status = {}, bool count = true);
QVariantList quotations(std::optional<qint64> limit = {}, std::optional<qint64> offset = {}, const QString& q = {},
                        const QString& status = {});
// With each line's "stock" today and whether it is "short" of the quoted quantity.
Row quotation(const QString& uid);
// Turns an open quotation into a sale at its prices and discount; body: "paid" (missing: all),
// "method", "account_code". Answers the sale's {"uid", "no", "duplicate"}.
Row convertQuotation(const QString& uid, const Row& body, bool sellUdhaar);
Row deleteQuotation(const QString& uid);

}  // namespace Repo
