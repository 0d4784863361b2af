#pragma once
#include <QList>
#include <QVariantList>

#include "core/values.h"

// A party's ledger (customer or supplier): the opening entry, the documents and the payments in
// date order with a running balance.
class Ledger {
public:
  enum Kind { Opening = 0, Document = 1, Payment = 2 };
  struct Line {
    Row entry;     // needs "date", "debit" and "credit"; "balance" is added
    Kind kind;
    qint64 n = 0;  // document number; orders entries of one kind on one date
  };
  // Sorts: opening first; then by the date text; on equal dates documents before payments, then
  // the smaller number, then the order given. Each entry gets the balance after it.
  static QVariantList walk(QList<Line> lines);
  // The opening balance as the first entry: a positive amount is owed by the party (a debit),
  // a negative one is owed to it (a credit).
  static Line opening(const QString& date, double amount);
};
