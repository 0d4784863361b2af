// The packing-level operations of Fmt.
#include <QStringList>
#include <climits>
#include <cmath>

#include "core/fmt.h"
#include "core/money.h"

namespace {
// Text that is blank after trimming counts as missing, so a stored "  " gives the fallback just as
// null does.
QString nameOr(const QVariant& v, const char* fallback) {
  const QString t = (v.isValid() && !v.isNull()) ? asStr(v).trimmed() : QString();
  return t.isEmpty() ? QString::fromLatin1(fallback) : t;
}

// A key that is present but holds null counts as absent, so callers go on to their second source
// instead of reading a null.
bool has(const Row& row, const QString& key) {
  const auto it = row.constFind(key);
  return it != row.cend() && it->isValid() && !it->isNull();
}

// Relies on levels() putting the size 1 level at the end, so the last name is that of the smallest
// unit.
QString lastName(const PackLevels& levels) {
  return levels.isEmpty() ? QStringLiteral("Unit") : levels.last().name;
}

QString whole(double v) { return QString::number(qint64(v)); }
}  // namespace

// The fraction is cut, so 10.9 gives 10, and zero or a negative number gives 1. Code that divides
// by a level's size therefore never divides by zero.
int Fmt::packSize(const QVariant& value) {
  const double d = std::trunc(asDouble(value));
  if (d < 1) return 1;
  // A size beyond any real packing would not fit the level's whole number.
  return d >= double(INT_MAX) ? INT_MAX : int(d);
}

QString Fmt::packName(const QVariant& value) { return nameOr(value, "Box"); }
QString Fmt::stripName(const QVariant& value) { return nameOr(value, "Strip"); }
QString Fmt::unitName(const QVariant& value) { return nameOr(value, "Unit"); }

// Builds the list in the fixed order pack, strip, unit, and ends it with a level of size 1. Other
// methods depend on that: first() is taken as the biggest packing and last() as the smallest unit.
// Sizes 100 and 10 give three levels; sizes 1 and 1 give the unit alone.
PackLevels Fmt::levels(const QVariant& unit, const QVariant& packSizeValue, const QVariant& packNameValue,
                       const QVariant& stripSize, const QVariant& stripNameValue) {
  const int p = packSize(packSizeValue);
  const int s = packSize(stripSize);
  PackLevels out;
  if (p > 1) out.append({QStringLiteral("pack"), packName(packNameValue), p});
  // A strip as big as the pack is left out, because levelOfSize() finds a level by its size and
  // could not tell the two apart.
  if (s > 1 && s != p) out.append({QStringLiteral("strip"), stripName(stripNameValue), s});
  out.append({QStringLiteral("unit"), unitName(unit), 1});
  return out;
}

PackLevels Fmt::levelsOf(const Row& m) {
  return levels(m.value("unit"), m.value("pack_size"), m.value("pack_unit"), m.value("strip_size"),
                m.value("strip_unit"));
}

PackLevels Fmt::itemLevels(const Row& line) {
  const QVariant pack = has(line, "med_pack_size") ? line.value("med_pack_size") : line.value("pack_size");
  return levels(line.value("unit"), pack, line.value("pack_unit"), line.value("strip_size"), line.value("strip_unit"));
}

bool Fmt::hasLevels(const Row& medicine) { return levelsOf(medicine).size() > 1; }

// An unmatched size gives the last level, not a failure, so a caller that needs an exact match
// must compare the returned size, as levelLine() does.
PackLevel Fmt::levelOfSize(const PackLevels& levels, int size) {
  for (const PackLevel& l : levels)
    if (l.size == size) return l;
  if (levels.isEmpty()) return {QStringLiteral("unit"), QStringLiteral("Unit"), 1};
  return levels.last();
}

PackLevel Fmt::startLevel(const Row& medicine, const QString& key) {
  const PackLevels ls = levelsOf(medicine);
  const QString wanted = asStr(medicine.value(key));
  for (const PackLevel& l : ls)
    if (l.key == wanted) return l;
  const auto hasKey = [&](const char* k) {
    for (const PackLevel& l : ls)
      if (l.key == QLatin1String(k)) return true;
    return false;
  };
  QString fallback = QStringLiteral("unit");
  // Buying without a pack level falls through to the strip. Selling without a strip starts at the
  // unit, even when there is a pack.
  if (key == QLatin1String("buy_unit") && hasKey("pack"))
    fallback = QStringLiteral("pack");
  else if (hasKey("strip"))
    fallback = QStringLiteral("strip");
  for (const PackLevel& l : ls)
    if (l.key == fallback) return l;
  return ls.last();
}

double Fmt::switchCount(int size, double quantity) {
  // Written as a negated test so that a NaN quantity also gives 0.
  if (!(quantity > 0)) return 0;
  const double q = quantity / (size <= 0 ? 1 : size);
  const double r = std::round(q);
  // Absorbs the tiny error of the division, which could otherwise make floor() drop a whole level.
  if (std::fabs(q - r) < 1e-9) return r;
  // A part level is cut off, but never to nothing: with size 10, a quantity of 25 gives 2 and a
  // quantity of 5 gives 1.
  return std::max(1.0, std::floor(q));
}

// Takes as many of each level as fit and passes the remainder down. With levels of 100, 10 and 1,
// a quantity of 125 becomes 1 pack + 2 strips + 5 units.
QString Fmt::levelsQty(const QVariant& quantity, const PackLevels& levels) {
  double a = asDouble(quantity);
  const QString unit = lastName(levels);
  // Zero and negative quantities are not split; they show as a plain count of the smallest unit.
  if (levels.size() < 2 || a <= 0) return qty(a) + QLatin1Char(' ') + unit;
  QStringList parts;
  for (const PackLevel& l : levels) {
    if (l.size > 1) {
      const double c = std::floor(a / l.size + 1e-9);
      if (c > 0) {
        parts << whole(c) + QLatin1Char(' ') + l.name;
        a -= c * l.size;
      }
    } else if (std::fabs(a) > 1e-4) {
      parts << qty(a) + QLatin1Char(' ') + l.name;
    }
  }
  // Reached when a positive quantity is too small to count at any level, such as 0.00005.
  if (parts.isEmpty()) return QStringLiteral("0 ") + unit;
  return parts.join(QStringLiteral(" + "));
}

QString Fmt::stockOf(const Row& medicine, const QString& key) {
  return levelsQty(medicine.value(key), levelsOf(medicine));
}

// Tries the entered level first and falls back to smallest units. A quantity of 20 at 1.50 with
// enteredSize 10 reads as 2 of that level at 15.00, provided the level exists, the count is whole
// and any given amount agrees.
LevelLine Fmt::levelLine(const QVariant& quantity, const QVariant& unitPrice, const PackLevels& levels,
                         int enteredSize, std::optional<double> amount) {
  const double q = asDouble(quantity);
  const double r = asDouble(unitPrice);
  if (enteredSize > 1 && q > 0) {
    const double exact = q / enteredSize;
    const double k = std::round(exact);
    const PackLevel level = levelOfSize(levels, enteredSize);
    // Rounded before it is compared with the amount, because this rounded rate is the one shown:
    // 1.7444 for a size of 10 gives 17.44.
    const double rate = Money::round2(r * enteredSize);
    // Folded lines of one price may have been charged partly by the unit: then the level's rate
    // would not give what was charged.
    if (std::fabs(exact - k) < 1e-4 && level.size == enteredSize && (!amount || std::fabs(k * rate - *amount) < 0.005))
      return {level.name, level.size, whole(k) + QLatin1Char(' ') + level.name, rate, {}};
  }
  const QString unit = lastName(levels);
  LevelLine out{unit, 1, levelsQty(q, levels), r, {}};
  const QString units = qty(q) + QLatin1Char(' ') + unit;
  // The plain count is added only when the split text differs from it, so 25 units shown as 2
  // strips + 5 units also carry the 25.
  if (out.qty != units) out.counted = units;
  // Each folded part was rounded to the paisa on its own: past a paisa in all, the rate shown is
  // the one that was charged on the whole, with as many decimals as it needs to give the amount.
  if (amount && q != 0 && std::fabs(q * r - *amount) > 0.01 + 1e-9) {
    // Uses the fewest decimals, from 4 to 6, that give the amount back. For 1000 units and
    // 3333.33, the rate 3.3333 gives 3333.30 and is refused, while 3.33333 fits. If none fits, the
    // six-decimal rate stays.
    const double shared = *amount / q;
    for (int places = 4; places <= 6; ++places) {
      const double scale = std::pow(10.0, places);
      out.rate = std::round(shared * scale) / scale;
      if (std::fabs(q * out.rate - *amount) <= 0.005) break;
    }
  }
  return out;
}

LevelLine Fmt::itemLine(const Row& line, const QString& priceKey) {
  const std::optional<double> amount =
      has(line, QStringLiteral("amount")) ? std::optional<double>(asDouble(line.value("amount"))) : std::nullopt;
  // The line's own pack_size is the entered size, while itemLevels() may take the medicine's. When
  // the two differ and no level has the entered size, levelLine() writes the line in smallest
  // units.
  return levelLine(line.value("qty"), line.value(priceKey), itemLevels(line), packSize(line.value("pack_size")), amount);
}

QString LevelLine::text(const QString& currency) const {
  const QString r = currency.isEmpty() ? Fmt::rate(rate) : currency + QLatin1Char(' ') + Fmt::rate(rate);
  return (counted.isEmpty() ? qty : qty + QStringLiteral(", ") + counted) + QStringLiteral(" x ") + r;
}

QString Fmt::packingText(const PackLevels& levels) {
  if (levels.size() < 2) return {};
  const PackLevel& first = levels.first();
  QStringList parts{QStringLiteral("1 ") + first.name};
  // Each count is relative to the first level, not to the one before it: sizes 100, 10 and 1 give
  // 1 pack = 10 strips = 100 units.
  for (qsizetype i = 1; i < levels.size(); ++i)
    parts << QString::number(first.size / levels[i].size) + QLatin1Char(' ') + levels[i].name;
  return parts.join(QStringLiteral(" = "));
}

QString Fmt::packLabel(const Row& medicine) { return packingText(levelsOf(medicine)); }

QString Fmt::priceRange(const Row& m, const QString& currency) {
  const double u = asDouble(m.value("price"));
  // A null bound counts as absent: it would otherwise show as a price of 0.
  const double low = has(m, "price_min") ? asDouble(m.value("price_min")) : u;
  const double high = has(m, "price_max") ? asDouble(m.value("price_max")) : u;
  // Bounds less than half a paisa apart show as one price. In a range, the currency stands only
  // before the lower one.
  if (std::fabs(high - low) >= 0.005) return money(low, currency) + QStringLiteral(" to ") + number(high);
  return money(low, currency);
}

QString Fmt::packPrice(const Row& m, const QString& currency) {
  const PackLevels ls = levelsOf(m);
  if (ls.size() < 2) return priceRange(m, currency);
  PackLevel level = startLevel(m, QStringLiteral("sell_unit"));
  // startLevel() can answer with the unit, whose price the second half of the text already gives,
  // so the biggest level is priced instead.
  if (level.size < 2) level = ls.first();
  // A next_price that is not null goes before the price; either is per smallest unit, so it is
  // multiplied by the level's size.
  const double unitPrice = asDouble(has(m, "next_price") ? m.value("next_price") : m.value("price"));
  return money(unitPrice * level.size, currency) + QStringLiteral(" per ") + level.name + QStringLiteral(", ") +
         priceRange(m, currency) + QStringLiteral(" per ") + ls.last().name;
}
