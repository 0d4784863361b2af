/*
 * Converts a bill line and its batches to rows that can be kept as JSON and back, and derives the
 * line's identity, unit and amounts from its fields. Reading back fills the plain fields first and
 * then settles the line, which repairs the sizes and fixes the list price. The price is held per
 * single unit, and the line size scales it for display.
 */
#include "selling/cart_line.h"

#include <cmath>

#include "core/fmt.h"
#include "core/money.h"
#include "data/repo/sales.h"

namespace {
// An empty batch is written as null, which reads back as empty: no batch chosen.
QVariant nullable(const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); }
}  // namespace

QList<CartBatch> CartBatch::listOf(const QVariant& value) {
  QList<CartBatch> out;
  for (const QVariant& v : asList(value)) {
    const Row r = asMap(v);
    const QString uid = asStr(r.value(QStringLiteral("uid")));
    // An entry without a uid could never be chosen, since an empty batch on the line means none.
    if (uid.isEmpty()) continue;
    out.append({uid, asStr(r.value(QStringLiteral("batch_no"))), asStr(r.value(QStringLiteral("expiry"))),
                asNum(r.value(QStringLiteral("qty"))), asNum(r.value(QStringLiteral("price")))});
  }
  return out;
}

Row CartBatch::toJson() const {
  return Row{{QStringLiteral("uid"), uid},
             {QStringLiteral("batch_no"), batchNo},
             {QStringLiteral("expiry"), expiry},
             {QStringLiteral("qty"), qty},
             {QStringLiteral("price"), price}};
}

void CartLine::settle(std::optional<double> listPrice) {
  // The sizes are raised to at least 1 before levels() reads them below.
  packSize = std::max(packSize, 1);
  stripSize = std::max(stripSize, 1);
  lineSize = std::max(lineSize, 1);
  // Without a list price the line's own price stands in, so repriced() answers false.
  list = listPrice.value_or(price);
  bool known = false;
  for (const PackLevel& l : levels()) known = known || l.size == lineSize;
  // With levels of 1 and 10, a line size of 7 falls back to 1.
  if (!known) lineSize = 1;
}

// Uid m1, batch b2 and line size 10 give "m1@b2#10"; without a batch and at size 1 the key is just
// "m1".
QString CartLine::key() const {
  QString k = uid;
  if (!batch.isEmpty()) k += QLatin1Char('@') + batch;
  if (lineSize >= 2) k += QLatin1Char('#') + QString::number(lineSize);
  return k;
}

PackLevels CartLine::levels() const { return Fmt::levels(unit, packSize, packUnit, stripSize, stripUnit); }

QString CartLine::lineUnit() const { return Fmt::levelOfSize(levels(), lineSize).name; }

// Null also when the chosen uid is no longer among the batches. The pointer leads into the line's
// own list, so it must not outlive a change to it.
const CartBatch* CartLine::chosen() const {
  if (batch.isEmpty()) return nullptr;
  for (const CartBatch& b : batches)
    if (b.uid == batch) return &b;
  return nullptr;
}

// The tolerance absorbs floating-point noise: 2.50 against 2.51 counts as repriced, a difference
// of 0.00005 does not.
bool CartLine::repriced() const { return std::fabs(price - list) > 0.0001; }

double CartLine::total() const { return Repo::lineAmount(qty, price, lineSize); }

// Rounded after multiplying: 0.333 at size 10 shows 3.33, where rounding first would give 3.30.
double CartLine::shownPrice() const { return Money::round2(price * lineSize); }

Row CartLine::toJson() const {
  QVariantList bs;
  for (const CartBatch& b : batches) bs << b.toJson();
  return Row{{QStringLiteral("uid"), uid},
             {QStringLiteral("name"), name},
             {QStringLiteral("unit"), unit},
             {QStringLiteral("list"), list},
             {QStringLiteral("price"), price},
             {QStringLiteral("stock"), stock},
             {QStringLiteral("qty"), qty},
             {QStringLiteral("batch"), nullable(batch)},
             {QStringLiteral("batches"), bs},
             {QStringLiteral("pack_size"), packSize},
             {QStringLiteral("pack_unit"), packUnit},
             {QStringLiteral("strip_size"), stripSize},
             {QStringLiteral("strip_unit"), stripUnit},
             {QStringLiteral("line_size"), lineSize}};
}

CartLine CartLine::fromJson(const Row& j) {
  CartLine l;
  l.uid = asStr(j.value(QStringLiteral("uid")));
  l.name = asStr(j.value(QStringLiteral("name")));
  l.unit = asStr(j.value(QStringLiteral("unit")), QStringLiteral("Unit"));
  l.price = asNum(j.value(QStringLiteral("price")));
  l.qty = asNum(j.value(QStringLiteral("qty")));
  l.stock = asNum(j.value(QStringLiteral("stock")));
  l.batch = asStrOrNull(j.value(QStringLiteral("batch"))).toString();
  l.batches = CartBatch::listOf(j.value(QStringLiteral("batches")));
  l.packSize = Fmt::packSize(j.value(QStringLiteral("pack_size")));
  l.packUnit = asStr(j.value(QStringLiteral("pack_unit")));
  l.stripSize = Fmt::packSize(j.value(QStringLiteral("strip_size")));
  l.stripUnit = asStr(j.value(QStringLiteral("strip_unit")));
  l.lineSize = Fmt::packSize(j.value(QStringLiteral("line_size")));
  const QVariant list = j.value(QStringLiteral("list"));
  // Comes last, as it needs the price, unit and sizes read above. A stored list price of 0 is
  // kept; only a missing or null one falls back to the price.
  l.settle(list.isValid() && !list.isNull() ? std::optional<double>(asNum(list)) : std::nullopt);
  return l;
}
