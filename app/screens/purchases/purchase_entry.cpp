/*
 * Turns the texts typed on the purchase form into figures per smallest unit, line totals and
 * request rows. An entry keeps its cost and price as text for one of the chosen level and divides
 * by `size` whenever a unit rate is needed, so `size` and the texts have to change together. The
 * collection holds entries by medicine uid and shares them with the form's rows, so an edit there
 * shows in the next sum. Its argument-free used() and total() find nothing until setOrder() has
 * run.
 */
#include "screens/purchases/purchase_entry.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "core/fmt.h"
#include "core/lang.h"
#include "core/money.h"
#include "data/repo/sales.h"
#include "widgets/stock_kit.h"

namespace {
QString S(const char* s) { return QString::fromLatin1(s); }
}  // namespace

// Blank and unreadable text both give 0, so callers that must tell them apart ask the field's rule
// first.
double PurchaseEntry::number(const QString& text) {
  double v = 0;
  return parseNumber(text.trimmed(), &v) ? v : 0.0;
}

PurchaseEntry::PurchaseEntry(const Row& medicine) {
  levels = Fmt::levelsOf(medicine);
  // Set before the rates below, because setRate() multiplies by it: a unit cost of 2 with a start
  // level of 10 is written as 20.
  size = Fmt::startLevel(medicine, S("buy_unit")).size;
  for (const QVariant& v : asList(medicine.value(S("batches")))) {
    if (v.typeId() != QMetaType::QVariantMap) continue;
    if (!asBool(asMap(v).value(S("expired")))) batches << v;
  }
  if (asDouble(medicine.value(S("cost"))) > 0) setRate(cost, asDouble(medicine.value(S("cost"))));
  if (asDouble(medicine.value(S("price"))) > 0) setRate(price, asDouble(medicine.value(S("price"))));
}

QString PurchaseEntry::rateIn(int size, double perUnit) {
  if (size <= 1) return rateText(perUnit);
  return Fmt::qty(perUnit * size);
}

QString PurchaseEntry::setRate(QString& field, double perUnit) const {
  field = rateIn(size, perUnit);
  return field;
}

// With "3" at 50 in a level of 10, switching to size 1 carries 30 smallest units and a unit cost
// of 5 over, so the cost reads 5.
void PurchaseEntry::setLevel(int newSize) {
  if (newSize == size) return;
  bool known = false;
  for (const PackLevel& l : levels) known = known || l.size == newSize;
  // A size outside `levels` is ignored, which keeps level() and the divisions by `size`
  // meaningful.
  if (!known) return;
  // Both rates are read while `size` is still the old one; after the switch the same text would
  // divide by the wrong number.
  const double oldCost = unitCost();
  const double oldPrice = unitPrice();
  // Only a figure its rule takes is turned into the new level; any other text stays as typed, with
  // its words under the field.
  const bool hadCost = !cost.trimmed().isEmpty() && costRule().read(cost);
  const bool hadPrice = !price.trimmed().isEmpty() && priceRule().read(price);
  const double q = number(qty);
  // The quantity is judged and converted before `size` changes, since its rule and the product
  // both depend on the old level.
  if (q > 0 && qtyRule().read(qty)) qty = Fmt::qty(Fmt::switchCount(newSize, q * size));
  size = newSize;
  if (hadCost) setRate(cost, oldCost);
  if (hadPrice) setRate(price, oldPrice);
}

bool PurchaseEntry::pickBatch(const QString& choice) {
  if (choice == QLatin1String("new") || choice == QLatin1String("custom")) {
    // A previous batch's expiry was that batch's; one the owner picked for this line stays.
    if (batchMode == QLatin1String("prev")) expiry = QDate();
    batchMode = choice;
    batchUid.clear();
    prevNo.clear();
    batchNo.clear();
    return true;
  }
  for (const QVariant& v : batches) {
    const Row b = asMap(v);
    if (asStr(b.value(S("uid"))) != choice) continue;
    batchMode = S("prev");
    batchUid = choice;
    prevNo = asStr(b.value(S("batch_no")));
    // Only the first ten characters are parsed, so a time following the date is dropped.
    expiry = Fmt::parse(asStr(b.value(S("expiry"))).left(10));
    // A batch without a cost or price above 0 leaves the typed figure alone.
    if (asDouble(b.value(S("cost"))) > 0) setRate(cost, asDouble(b.value(S("cost"))));
    if (asDouble(b.value(S("price"))) > 0) setRate(price, asDouble(b.value(S("price"))));
    return true;
  }
  // An unknown uid leaves the line as it was.
  return false;
}

bool PurchaseEntry::on() const {
  const QString t = qty.trimmed();
  double v = 0;
  // "abc" does not parse and so takes part, to be refused later; "0" does not.
  return !t.isEmpty() && !(parseNumber(t, &v) && v == 0);
}

NumberRule PurchaseEntry::qtyRule() const {
  return NumberRule::stockCount(size, level().name, levels.isEmpty() ? QString() : levels.last().name);
}

NumberRule PurchaseEntry::costRule() const {
  NumberRule rule;
  rule.name = S("Cost");
  // Follows the quantity, so a blank cost is refused only on a line that takes part.
  rule.required = on();
  rule.blank = S("Enter the cost. Type 0 if it came free.");
  return rule;
}

NumberRule PurchaseEntry::priceRule() {
  NumberRule rule;
  rule.name = S("Selling price");
  return rule;
}

// The order of the list decides which trouble is reported first; the form uses the key to find the
// field to focus.
std::optional<QPair<QString, QString>> PurchaseEntry::refused() const {
  const QList<QPair<QString, QString>> figures{{S("qty"), qtyRule().judge(qty)},
                                               {S("cost"), costRule().judge(cost)},
                                               {S("price"), priceRule().judge(price)}};
  for (const auto& f : figures)
    if (!f.second.isEmpty()) return f;
  return std::nullopt;
}

PackLevel PurchaseEntry::level() const { return Fmt::levelOfSize(levels, size); }

double PurchaseEntry::unitCost() const { return number(cost) / size; }

double PurchaseEntry::unitPrice() const { return number(price) / size; }

double PurchaseEntry::total() const {
  const double units = number(qty) * size;
  // A cost of 10 for a pack of 3 enters the sum as 3.3333 a unit.
  return Repo::lineAmount(units, Money::round4(unitCost()), size);
}

// Stock expiring today still passes; without an expiry it never counts as expired.
bool PurchaseEntry::expired(const QDate& today) const { return expiry.isValid() && expiry < today; }

bool PurchaseEntry::free() const {
  const std::optional<double> c = costRule().read(cost);
  return on() && c && *c == 0 && !cost.trimmed().isEmpty();
}

Row PurchaseEntry::body(const Row& medicine) const {
  Row line;
  line.insert(S("medicine_uid"), asStr(medicine.value(S("uid"))));
  line.insert(S("pack_size"), size);
  // Three packs of 10 at 50 go out as quantity 30 and cost 5, with the pack size 10 beside them.
  line.insert(S("qty"), number(qty) * size);
  line.insert(S("cost"), number(cost) / size);
  line.insert(S("price"), number(price) / size);
  QString no;
  if (batchMode == QLatin1String("prev")) no = prevNo;
  else if (batchMode == QLatin1String("custom")) no = batchNo.trimmed();
  // Empty for a "new" batch; only a previous batch also sends its uid.
  line.insert(S("batch_no"), no);
  line.insert(S("expiry"), expiry.isValid() ? Fmt::ymd(expiry) : QString());
  line.insert(S("batch_uid"), batchMode == QLatin1String("prev") ? QVariant(batchUid) : QVariant());
  return line;
}

PurchaseLines::Line PurchaseLines::entryOf(const Row& medicine) {
  const QString uid = asStr(medicine.value(S("uid")));
  Line& line = _lines[uid];
  // The row is read only on the first call; later calls return the same shared entry with what was
  // typed.
  if (!line) line = std::make_shared<PurchaseEntry>(medicine);
  return line;
}

// Callbacks still holding the entry keep it alive, but it no longer counts in the form.
bool PurchaseLines::clear(const Row& medicine) { return _lines.remove(asStr(medicine.value(S("uid")))) > 0; }

QList<PurchaseLines::Pair> PurchaseLines::used(const QVariantList& medicines) const {
  QList<Pair> out;
  for (const QVariant& v : medicines) {
    const Row m = asMap(v);
    const Line line = _lines.value(asStr(m.value(S("uid"))));
    if (line && line->on()) out << Pair(m, line);
  }
  return out;
}

double PurchaseLines::total(const QVariantList& medicines) const {
  double sum = 0;
  // A line with a refused figure counts for nothing until it is mended.
  for (const Pair& p : used(medicines))
    if (!p.second->refused()) sum += p.second->total();
  // Rounded once, after the lines are added.
  return Money::round2(sum);
}

// The list and the places are replaced together, as each place is an index into `_order`. A uid
// listed twice keeps its last place.
void PurchaseLines::setOrder(const QVariantList& medicines) {
  _order = medicines;
  _at.clear();
  _at.reserve(medicines.size());
  for (qsizetype i = 0; i < medicines.size(); ++i) _at.insert(asStr(asMap(medicines[i]).value(S("uid"))), i);
}

QList<PurchaseLines::Pair> PurchaseLines::used() const {
  std::vector<std::pair<qsizetype, Line>> placed;
  for (auto it = _lines.cbegin(); it != _lines.cend(); ++it) {
    if (!it.value() || !it.value()->on()) continue;
    const auto at = _at.constFind(it.key());
    // A line whose medicine is not in the current order is skipped here but stays stored.
    if (at != _at.cend()) placed.emplace_back(*at, it.value());
  }
  // The hash has no useful order, so the places restore that of the list.
  std::sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  QList<Pair> out;
  out.reserve(qsizetype(placed.size()));
  for (const auto& [at, line] : placed) out << Pair(asMap(_order[at]), line);
  return out;
}

double PurchaseLines::total() const {
  double sum = 0;
  for (const Pair& p : used())
    if (!p.second->refused()) sum += p.second->total();
  return Money::round2(sum);
}
