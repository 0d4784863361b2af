/*
 * Turns bill values into display text, with counts, labels and fallback words looked up through
 * ::tr at each call, so a caller has to ask again after a language change.
 */
#include "screens/selling/bill_text.h"

#include "core/fmt.h"
#include "core/lang.h"
#include "core/level_words.h"
#include "selling/cart_model.h"
#include "services/session.h"

QString billMoney(double value) { return Fmt::money(value, Session::instance().currency()); }

QString levelLabel(const PackLevel& level) { return shownLabel(level); }

QString levelLabel(const QString& englishLabel) {
  // The last " of " is the split, so a name may hold one itself: "Patta of 10" gives at 5, and the
  // text four characters on reads as size 10.
  const int at = englishLabel.lastIndexOf(QStringLiteral(" of "));
  bool whole = false;
  const int size = at > 0 ? englishLabel.mid(at + 4).toInt(&whole) : 0;
  // Unless a whole number of 2 or more follows a name, the full text counts as a name: "Patta of
  // 1" goes undivided to shownLevelName.
  if (!whole || size < 2) return shownLevelName(englishLabel);
  return levelLabel(PackLevel{QString(), englishLabel.left(at), size});
}

QString batchLabel(const CartBatch& batch) {
  QString out = batch.batchNo.isEmpty() ? ::tr("No batch no") : ::tr("Batch {no}", {{"no", batch.batchNo}});
  out += batch.expiry.isEmpty() ? ::tr(", no expiry") : ::tr(", exp {date}", {{"date", Fmt::date(batch.expiry)}});
  return out;
}

QString itemsTr(int count) {
  return count == 1 ? ::tr("1 item") : ::tr("{n} items", {{"n", count}});
}

QString billTabLine(const CartModel& bill, bool desk) {
  if (bill.isEmpty()) return bill.quote() ? ::tr("Quotation") : ::tr("Empty");
  const int count = int(bill.lines().size());
  // Without a known total a dash stands in the money's place, as in "2 items, -".
  const std::optional<double> total = bill.knownTotal(Session::instance().taxPercent());
  const TrArgs args{{"n", count}, {"total", total ? billMoney(*total) : QStringLiteral("-")}};
  // Whole texts, so the count's word reads as the cart bar's in either language.
  if (desk) return count == 1 ? ::tr("1 item · {total}", args) : ::tr("{n} items · {total}", args);
  return count == 1 ? ::tr("1 item, {total}", args) : ::tr("{n} items, {total}", args);
}
