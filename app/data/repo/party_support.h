#pragma once
#include <QString>
#include <cmath>

#include "data/repo/detail.h"
#include "data/txn.h"

// Helpers shared by the customer and supplier parts of the repository: both keep the same kind
// of party record with an opening balance, shown and retired the same way.
namespace Repo::detail {

// The stored form of a customer or (with email) a supplier.
Row _party(const Row& form, bool email = false);

// A party row as shown: the balance rounded to 2 decimals and "active" as a flag. A list row
// (countKey not empty) also carries how many documents the party has under countKey, and
// what they came to under "spent".
inline Row partyOut(const Row& dbRow, const QString& countKey = {}) {
  Row r = _row(dbRow);
  r.insert(QStringLiteral("balance"), round2(num(r.value(QStringLiteral("balance")))));
  r.insert(QStringLiteral("opening_balance"), num(r.value(QStringLiteral("opening_balance"))));
  r.insert(QStringLiteral("active"), num(r.value(QStringLiteral("active"))) == 1);
  if (!countKey.isEmpty()) {
    r.insert(countKey, qint64(num(r.value(countKey))));
    r.insert(QStringLiteral("spent"), round2(num(r.value(QStringLiteral("spent")))));
  }
  return r;
}

// Why a party with this balance may not be deleted: a debt either way stays until it is paid or
// set to zero, or the books would still hold a debt that no list shows. Empty when it may go.
// The way out depends on where the debt comes from: a debt of sales or purchases is settled by a
// payment, and only a debt that is the opening balance itself may be set right by editing it (a
// changed opening balance would otherwise hide a real debt from the books).
struct PartyDebtWords {
  QString owes;            // balance above zero, made by the records
  QString advance;         // balance below zero, made by the records
  QString owesOpening;     // balance above zero that is the opening balance
  QString advanceOpening;  // balance below zero that is the opening balance
};
inline QString debtRefusal(double balance, double opening, const PartyDebtWords& words) {
  const bool isOpening = std::abs(balance - opening) < 0.009;
  if (balance > 0.009) return isOpening ? words.owesOpening : words.owes;
  if (balance < -0.009) return isOpening ? words.advanceOpening : words.advance;
  return {};
}

// A party with a balance is kept as it is; one that documents or payments still point at
// (uses > 0) is only archived, so they keep their name; one that nothing points at is deleted.
inline Row archiveOrDelete(Txn& t, const QString& table, const QString& uid, qint64 uses, double balance,
                           double opening, const PartyDebtWords& words) {
  const QString refusal = debtRefusal(balance, opening, words);
  if (!refusal.isEmpty()) throw conflict(refusal);
  if (uses > 0) {
    t.update(table, uid, Row{{QStringLiteral("active"), 0}});
    return Row{{QStringLiteral("deleted"), false}, {QStringLiteral("archived"), true}};
  }
  t.remove(table, uid);
  return Row{{QStringLiteral("deleted"), true}, {QStringLiteral("archived"), false}};
}

}  // namespace Repo::detail
