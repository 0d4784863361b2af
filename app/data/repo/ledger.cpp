/*
 * Builds a party's statement: opening makes the entry that walk sorts to the top, and walk then
 * runs one balance down the lines, adding debits and taking off credits.
 */
#include "data/repo/ledger.h"

#include <algorithm>

#include "data/repo/frame.h"

Ledger::Line Ledger::opening(const QString& date, double amount) {
  return Line{Row{{QStringLiteral("date"), date},
                  {QStringLiteral("kind"), QStringLiteral("opening")},
                  {QStringLiteral("ref"), QString()},
                  {QStringLiteral("detail"), QString()},
                  {QStringLiteral("debit"), amount > 0 ? amount : 0.0},
                  {QStringLiteral("credit"), amount < 0 ? -amount : 0.0},
                  {QStringLiteral("uid"), QVariant()}},
              Opening, 0};
}

QVariantList Ledger::walk(QList<Line> lines) {
  std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) {
    if ((a.kind == Opening) != (b.kind == Opening)) return a.kind == Opening;
    const QString da = a.entry.value(QStringLiteral("date")).toString();
    const QString db = b.entry.value(QStringLiteral("date")).toString();
    // Compared as text, so a bare date sorts before the same date with a time, and then the kind
    // no longer decides.
    if (da != db) return da < db;
    if (a.kind != b.kind) return a.kind < b.kind;
    return a.n < b.n;
  });
  QVariantList out;
  out.reserve(lines.size());
  double balance = 0;
  for (Line& l : lines) {
    // Rounding at each step stops float error building up: an opening debit of 500, then a credit
    // of 200, gives 500, then 300.
    balance = Repo::round2(balance + Repo::num(l.entry.value(QStringLiteral("debit"))) -
                           Repo::num(l.entry.value(QStringLiteral("credit"))));
    l.entry.insert(QStringLiteral("balance"), balance);
    out << l.entry;
  }
  return out;
}
