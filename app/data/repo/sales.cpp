// Saving a bill as a sale: lines cleaned and merged, each split over the sellable batches
// (the chosen batch first, then earliest expiry, undated last), totals, udhaar rules, numbers.
#include <cmath>

#include "core/money.h"
#include "data/repo/detail.h"
#include "data/repo/document.h"
#include "data/repo/medicines.h"
#include "data/repo/sales.h"
#include "data/repo/sell_support.h"

using namespace Repo::detail;

namespace {

// Tells a key that was sent from one that is missing or null. For "paid" the two mean different
// things: no value means the whole total was paid, a 0 means nothing was.
bool present(const Row& m, const QString& key) {
  const QVariant v = m.value(key);
  return v.isValid() && !v.isNull();
}

// Two entries become one line only when medicine, batch, price and pack all agree. The separator
// character keeps neighbouring parts from running together, and 17 digits are enough to tell any
// two different doubles apart.
QString mergeKey(const QString& medicine, const QVariant& batch, double price, int pack) {
  return medicine + QLatin1Char('\x1f') + batch.toString() + QLatin1Char('\x1f') + QString::number(price, 'g', 17) +
         QLatin1Char('\x1f') + QString::number(pack);
}

}  // namespace

namespace Repo {
namespace {

// The batches a line of qty sells from: the chosen batch first, then the sellable ones in selling
// order. taken: batch uid to the quantity that earlier lines of the same sale took from it.
QVariantList allocate(Txn& t, const QString& medicineUid, const QString& name, const QVariant& batchUid,
                      QHash<QString, double>& taken, double base, double qty) {
  // Candidates in selling order: stock above 0, not expired (expiry today still sells).
  QVariantList candidates = _sellBatches(t.db(), medicineUid).value(medicineUid);
  const QString chosen = batchUid.isNull() ? QString() : batchUid.toString();
  if (!chosen.isEmpty()) {
    int at = -1;
    for (int i = 0; i < candidates.size(); ++i) {
      if (candidates.at(i).toMap().value(QStringLiteral("uid")).toString() == chosen) {
        at = i;
        break;
      }
    }
    // A chosen batch that is no longer among the candidates stops the sale, so the bill does not
    // quietly take from another batch than the one picked.
    if (at < 0)
      throw badRequest(QStringLiteral("The chosen batch of ") + name +
                       QStringLiteral(" has no stock left or has expired. Pick another batch."));
    // The other candidates keep their order, so whatever the chosen batch cannot cover spills over
    // to them.
    candidates.move(at, 0);
  }
  // Runs parallel to candidates by index, so it has to be filled after the chosen batch has moved
  // to the front.
  QList<double> free;
  double available = 0;
  for (const QVariant& c : std::as_const(candidates)) {
    const Row b = c.toMap();
    // The moves of earlier lines are not written yet, so the stock read above still includes what
    // they took. With 10 in stock and 4 taken by an earlier line, 6 are free here.
    const double f = round2(num(b.value(QStringLiteral("qty"))) - taken.value(b.value(QStringLiteral("uid")).toString()));
    free << f;
    if (f > 0) available += f;
  }
  available = round2(available);
  // The small margin absorbs floating-point noise. Quantities are kept to two decimals, so a real
  // shortage is at least 0.01 and is still caught.
  if (qty > available + 0.0001)
    throw badRequest(QStringLiteral("Not enough stock for ") + name + QStringLiteral(": ") + _qtyText(available) +
                     QStringLiteral(" available, selling ") + _qtyText(qty) +
                     QStringLiteral(". Add stock with a purchase first."));
  QVariantList parts;
  double remaining = qty;
  for (int i = 0; i < candidates.size() && remaining > 0.0001; ++i) {
    if (free.at(i) <= 0) continue;
    const Row b = candidates.at(i).toMap();
    const QString uid = b.value(QStringLiteral("uid")).toString();
    const double take = round2(std::min(remaining, free.at(i)));
    const double bp = num(b.value(QStringLiteral("price")));
    // What the part costs is what its batch's worth falls by, to the paisa: a unit's cost taken
    // times the units and rounded once for the bill left the books' stock a part of a paisa
    // apart from the batch's worth at every sale of a unit of a box bought whole.
    const double unitCost = num(b.value(QStringLiteral("cost")));
    // With 3 units free at 3.3333, selling them one at a time takes 10.00 - 6.67 = 3.33, then 6.67
    // - 3.33 = 3.34, then 3.33. That adds up to the batch's full 10.00, where 3.33 each time would
    // leave a paisa behind.
    const double worthTaken =
        batchWorth(free.at(i), unitCost) - batchWorth(round2(free.at(i) - take), unitCost);
    // The cost is the worth taken spread over the units and left unrounded, so that quantity times
    // cost gives the same worth back when the bill is written. A batch without a price of its own
    // sells at the medicine's price.
    parts << Row{{QStringLiteral("batch_uid"), uid},
                 {QStringLiteral("qty"), take},
                 {QStringLiteral("cost"), take > 0 ? worthTaken / take : unitCost},
                 {QStringLiteral("price"), bp > 0 ? bp : base}};
    // Recorded at once, so that a later line of the same medicine sees this batch as already
    // reduced.
    taken[uid] = round2(taken.value(uid) + take);
    remaining = round2(remaining - take);
  }
  return parts;
}

}  // namespace
}  // namespace Repo

// The whole save runs on one Txn: the stock is read and the bill written inside the same write.
Row Repo::createSale(const Row& body, const SaleRights& rights) {
  return _write([&](Txn& t) { return _saleIn(t, body, rights); });
}

// Everything that can refuse the bill on its lines, rights or udhaar runs before writeDocument.
// Line prices may stay open (-1) until allocate has named the batches, so totals and the unpaid
// amount can only be worked out after the split.
Row Repo::detail::_saleIn(Txn& t, const Row& body, const SaleRights& rights) {
  const QString bodyUid = asStr(body.value(QStringLiteral("uid")));
  const Row again =
      storedAgain(t, QStringLiteral("SELECT uid, no FROM sales WHERE uid = ?"), QStringLiteral("S"), bodyUid);
  // Answered before any other check: the first save already took the stock, so running a resent
  // bill through allocate could refuse it for lack of stock.
  if (!again.isEmpty()) return again;

  const QVariant given = _dateIn(body, QStringLiteral("date"));
  const QString date = given.isValid() ? given.toString() : toDb();

  const auto [customerUid, customerName, customerPhone] = formCustomer(t, body);

  // A negative discount would raise the total and a negative payment would be stored as paid:
  // neither is a bill, so both are refused.
  const double discount = _numberOr0(body, QStringLiteral("discount"), QStringLiteral("Discount"), Sign::Any);
  if (discount < 0) throw badRequest(QStringLiteral("The discount cannot be below 0"));
  const bool paidGiven = present(body, QStringLiteral("paid"));
  const double paidAsked = _numberOr0(body, QStringLiteral("paid"), QStringLiteral("Amount paid"), Sign::Any);
  if (paidAsked < 0) throw badRequest(QStringLiteral("The amount paid cannot be below 0"));
  if (discount > 0 && !rights.giveDiscount) throw noRight(QStringLiteral("give a discount"));

  const QVariantList lines = _cleanLines(t, asList(body.value(QStringLiteral("lines"))), false);

  // Shared by all lines of the bill; a fresh one per line would let two lines sell the same units.
  QHash<QString, double> taken;
  QVariantList items;
  for (const QVariant& lv : lines) {
    const Row line = lv.toMap();
    const QString med = line.value(QStringLiteral("medicine_uid")).toString();
    const double linePrice = num(line.value(QStringLiteral("price")));
    const int pack = int(asInt(line.value(QStringLiteral("pack_size"))));
    const QVariantList parts =
        allocate(t, med, line.value(QStringLiteral("name")).toString(), line.value(QStringLiteral("batch_uid")), taken,
                 num(line.value(QStringLiteral("base"))), num(line.value(QStringLiteral("qty"))));
    for (const QVariant& pv : parts) {
      const Row part = pv.toMap();
      const double partPrice = num(part.value(QStringLiteral("price")));
      // Checked against each part, not once per line. A line priced 5 that is split over batches
      // priced 5 and 6 passes for the first part and needs the right for the second. A line price
      // of -1 takes each batch's own price and needs no right.
      if (linePrice >= 0 && !rights.changePrice && !Money::sameAmount(linePrice, partPrice))
        throw noRight(QStringLiteral("change the selling price"));
      items << Row{{QStringLiteral("medicine_uid"), med},
                   {QStringLiteral("pack_size"), pack},
                   {QStringLiteral("batch_uid"), part.value(QStringLiteral("batch_uid"))},
                   {QStringLiteral("qty"), part.value(QStringLiteral("qty"))},
                   {QStringLiteral("cost"), part.value(QStringLiteral("cost"))},
                   {QStringLiteral("price"), Money::round4(linePrice >= 0 ? linePrice : partPrice)}};
    }
  }

  const QString type = asStr(body.value(QStringLiteral("discount_type")), QStringLiteral("amount"));
  const Row tot = totals(items, type, discount, _taxPercent(t));
  const double total = num(tot.value(QStringLiteral("total")));
  // No payment given counts as paid in full, and a larger one is cut to the total: 500 handed over
  // for a bill of 480 is stored as 480.
  const double paid = round2(paidGiven ? std::min(paidAsked, total) : total);

  // Both figures are rounded to two decimals, so 0.009 ignores floating-point noise while a
  // shortfall of a single paisa still counts as udhaar.
  if (paid < total - 0.009) {
    if (customerUid.isEmpty())
      throw badRequest(QStringLiteral("To give udhaar (unpaid amount), pick a saved customer"));
    // formCustomer has already filled a blank phone from the stored customer, so this refuses only
    // when neither the form nor the record has one.
    if (customerPhone.trimmed().isEmpty())
      throw badRequest(QStringLiteral("Add the customer's phone number to give udhaar"));
    if (!rights.sellUdhaar) throw noRight(QStringLiteral("sell on udhaar"));
  }

  DocumentParts doc;
  doc.uid = bodyUid;
  doc.date = date;
  doc.party = customerUid.isEmpty() ? QVariant() : QVariant(customerUid);
  doc.header = Row{{QStringLiteral("customer_name"), customerName},
                   {QStringLiteral("customer_phone"), customerPhone},
                   {QStringLiteral("subtotal"), tot.value(QStringLiteral("subtotal"))},
                   {QStringLiteral("discount"), tot.value(QStringLiteral("discount"))},
                   {QStringLiteral("tax"), tot.value(QStringLiteral("tax"))},
                   {QStringLiteral("total"), total},
                   {QStringLiteral("note"), asStr(body.value(QStringLiteral("note")))}};
  for (const QVariant& iv : std::as_const(items)) {
    const Row item = iv.toMap();
    const double qty = num(item.value(QStringLiteral("qty")));
    const double cost = num(item.value(QStringLiteral("cost")));
    // A part's cost is what its batch's worth falls by: the move takes that out of the batch.
    doc.items << DocumentItem{item.value(QStringLiteral("medicine_uid")).toString(),
                              item.value(QStringLiteral("batch_uid")).toString(),
                              qty,
                              cost,
                              num(item.value(QStringLiteral("price"))),
                              int(asInt(item.value(QStringLiteral("pack_size")))),
                              -round2(qty * cost)};
  }
  doc.paid = paid;
  doc.method = body.value(QStringLiteral("method"));
  doc.accountCode = body.value(QStringLiteral("account_code"));
  Row written = writeDocument(t, kSaleDocument, doc);
  // storedAgain sets the same key to true, so the caller can tell a new sale from a resent one.
  written.insert(QStringLiteral("duplicate"), false);
  return written;
}

// Turns raw form entries into checked lines, merging equal ones into the place of the first. In a
// sale a price of -1 passes through for allocate to settle; for a quotation it is replaced here by
// a real price.
QVariantList Repo::detail::_cleanLines(Txn& t, const QVariantList& entries, bool quotation) {
  QVariantList out;
  QHash<QString, int> index;
  // Loaded at the first quotation line that needs a stored price, then reused for the rest.
  std::optional<QHash<QString, QVariantList>> sellable;
  for (const QVariant& ev : entries) {
    const Row e = asMap(ev);
    // A quantity that rounds to 0 is no line: stored, it would make a sale of nothing.
    const double qty = round2(_numberOr0(e, QStringLiteral("qty"), QStringLiteral("Quantity"), Sign::Any));
    // Written as a negation so that a quantity that is not a number is skipped too, along with
    // negatives and amounts such as 0.004 that round to 0.
    if (!(qty > 0)) continue;
    const int pack = _packIn(e.value(QStringLiteral("pack_size")));
    const Row med = _shopMedicine(t, e.value(QStringLiteral("medicine_uid")));
    if (med.isEmpty()) throw badRequest(QStringLiteral("One of the medicines was not found"));
    const QString medUid = med.value(QStringLiteral("uid")).toString();
    const double base = num(med.value(QStringLiteral("price")));
    // -1 is how the selling screens ask for the stored price; any other negative price is a slip.
    double price = _numberIn(e, QStringLiteral("price"), QStringLiteral("Selling price"), Sign::Any).value_or(-1.0);
    if (price < 0 && price != -1.0) throw badRequest(QStringLiteral("Selling price cannot be negative"));
    // Rounded before the merge key is built, so that prices differing only beyond the fourth
    // decimal do not split a line.
    price = price >= 0 ? Money::round4(price) : -1.0;
    const QString batchText = asStr(e.value(QStringLiteral("batch_uid")));
    const QVariant batch = batchText.isEmpty() ? QVariant() : QVariant(batchText);

    if (quotation && price < 0) {
      if (!sellable) sellable = _sellBatches(t.db());
      const QVariantList list = sellable->value(medUid);
      Row pick;
      for (const QVariant& b : list) {
        if (b.toMap().value(QStringLiteral("uid")).toString() == batchText && !batchText.isEmpty()) {
          pick = b.toMap();
          break;
        }
      }
      // When the chosen batch is not sellable, a quotation falls back to the first in selling
      // order, where a sale would be refused.
      if (pick.isEmpty() && !list.isEmpty()) pick = list.first().toMap();
      const double bp = num(pick.value(QStringLiteral("price")));
      price = (!pick.isEmpty() && bp > 0) ? bp : base;
    }

    // Built after the price is settled: a quotation line asking for the stored price merges with
    // one that names the same figure, while in a sale -1 and a named price stay apart.
    const QString key = mergeKey(medUid, batch, price, pack);
    const auto found = index.constFind(key);
    if (found != index.constEnd()) {
      Row merged = out.at(*found).toMap();
      merged.insert(QStringLiteral("qty"), round2(num(merged.value(QStringLiteral("qty"))) + qty));
      // The row read above is a copy, so the summed quantity has to be put back.
      out[*found] = merged;
      continue;
    }
    // The size before the append is the place the new line is about to take.
    index.insert(key, int(out.size()));
    out << Row{{QStringLiteral("medicine_uid"), medUid},
               {QStringLiteral("qty"), qty},
               {QStringLiteral("price"), price},
               {QStringLiteral("batch_uid"), batch},
               {QStringLiteral("name"), med.value(QStringLiteral("name"))},
               {QStringLiteral("base"), base},
               {QStringLiteral("pack_size"), pack}};
  }
  if (out.isEmpty()) throw badRequest(QStringLiteral("Add at least one medicine"));
  return out;
}

// At 0.3333 a unit and 30 to a pack, 300 units are 10 packs of 10.00 each, so 100.00; charged by
// the unit they would come to 99.99.
double Repo::lineAmount(double qty, double price, double levelSize) {
  const int level = packOf(levelSize);
  if (level > 1) {
    const double levels = qty / level;
    // The division can land a hair off a whole number, hence the tolerance. 45 units of a 30 pack
    // make 1.5 levels and are charged by the unit.
    if (std::fabs(levels - std::round(levels)) < 1e-9)
      return round2(std::round(levels) * round2(price * level));
  }
  return round2(qty * price);
}

// Lines are rounded one by one before they are added, so the subtotal matches the amounts shown
// per line. A subtotal of 200 with 10 percent off and 5 percent tax gives a discount of 20, tax of
// 9 and a total of 189.
Row Repo::totals(const QVariantList& lines, const QString& discountType, double discount, double taxPercent) {
  double sum = 0;
  for (const QVariant& v : lines) {
    const Row l = asMap(v);
    sum += lineAmount(asNum(l.value(QStringLiteral("qty"))), asNum(l.value(QStringLiteral("price"))),
                      packOf(l.value(QStringLiteral("pack_size"))));
  }
  const double subtotal = round2(sum);
  // Any type other than "percent" is taken as an amount. Only the upper end is limited here;
  // _saleIn refuses a negative discount before calling.
  double disc = discountType == QLatin1String("percent") ? subtotal * std::min(discount, 100.0) / 100.0 : discount;
  disc = round2(std::min(disc, subtotal));
  const double tax = round2(taxPercent * (subtotal - disc) / 100.0);
  return Row{{QStringLiteral("subtotal"), subtotal},
             {QStringLiteral("discount"), disc},
             {QStringLiteral("tax"), tax},
             {QStringLiteral("total"), round2(subtotal - disc + tax)}};
}

double Repo::detail::_taxPercent(Txn& t) {
  const QVariant v = t.scalar(QStringLiteral("SELECT value FROM settings WHERE key = 'tax_percent'"));
  double d = 0;
  // A missing, null or unreadable setting means no tax, so it does not block the sale.
  if (!v.isValid() || v.isNull() || !parseNumber(v.toString(), &d)) return 0;
  return d;
}
