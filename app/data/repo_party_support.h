#pragma once
#include <QString>

#include "data/repo.h"
#include "data/txn.h"

// Helpers shared by the customer and supplier parts of the repository: both keep the same kind
// of party record with an opening balance, shown and retired the same way.
namespace RepoParty {

// A party row as shown: the balance rounded to 2 decimals and "active" as a flag. A list row
// (countKey not empty) also carries how many documents the party has under countKey, and
// what they came to under "spent".
inline Row out(const Row& dbRow, const QString& countKey = {}) {
  Row r = Repo::_row(dbRow);
  r.insert(QStringLiteral("balance"), Repo::round2(Repo::_n(r.value(QStringLiteral("balance")))));
  r.insert(QStringLiteral("opening_balance"), Repo::_n(r.value(QStringLiteral("opening_balance"))));
  r.insert(QStringLiteral("active"), Repo::_n(r.value(QStringLiteral("active"))) == 1);
  if (!countKey.isEmpty()) {
    r.insert(countKey, qint64(Repo::_n(r.value(countKey))));
    r.insert(QStringLiteral("spent"), Repo::round2(Repo::_n(r.value(QStringLiteral("spent")))));
  }
  return r;
}

// A party that documents or payments still point at (uses > 0) is only archived, so they keep
// their name; one that nothing points at is deleted.
inline Row archiveOrDelete(Txn& t, const QString& table, const QString& uid, qint64 uses) {
  if (uses > 0) {
    t.update(table, uid, Row{{QStringLiteral("active"), 0}});
    return Row{{QStringLiteral("deleted"), false}, {QStringLiteral("archived"), true}};
  }
  t.remove(table, uid);
  return Row{{QStringLiteral("deleted"), true}, {QStringLiteral("archived"), false}};
}

}  // namespace RepoParty
