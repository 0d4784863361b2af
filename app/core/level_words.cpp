#include "core/level_words.h"

#include <QSet>

#include "core/fmt.h"
#include "core/lang.h"

QString shownLevelName(const QString& name) {
  // The unit choices, the name suggestions and the defaults of the packing levels: only these
  // are the program's words; "Open" typed as a strip's name must not read as a command.
  static const QSet<QString> own{QStringLiteral("Tablet"), QStringLiteral("Capsule"), QStringLiteral("Strip"),
                                 QStringLiteral("Pack"),   QStringLiteral("Box"),     QStringLiteral("Bottle"),
                                 QStringLiteral("Tube"),   QStringLiteral("Vial"),    QStringLiteral("Ampoule"),
                                 QStringLiteral("Sachet"), QStringLiteral("Piece"),   QStringLiteral("Unit"),
                                 QStringLiteral("Blister"), QStringLiteral("Card"),   QStringLiteral("Carton")};
  return own.contains(name) ? ::tr(name) : name;
}

PackLevels shownLevels(const PackLevels& levels) {
  PackLevels out = levels;
  for (PackLevel& l : out) l.name = shownLevelName(l.name);
  return out;
}

QString shownLabel(const PackLevel& level) {
  if (level.size < 2) return shownLevelName(level.name);
  return ::tr(QStringLiteral("{name} of {size}"), {{"name", shownLevelName(level.name)}, {"size", level.size}});
}

PackLevels shownLevelsOf(const Row& medicine) { return shownLevels(Fmt::levelsOf(medicine)); }

QString shownStockOf(const Row& medicine, const QString& key) {
  return Fmt::levelsQty(medicine.value(key), shownLevelsOf(medicine));
}

QString shownPriceRange(const Row& m, const QString& currency) {
  const QString range = Fmt::priceRange(m, currency);
  const QString joint = QStringLiteral(" to ");
  const qsizetype at = range.indexOf(joint);
  if (at < 0) return range;
  return ::tr(QStringLiteral("{low} to {high}"), {{"low", range.left(at)}, {"high", range.mid(at + joint.size())}});
}

QString shownPackPrice(const Row& m, const QString& currency) {
  const PackLevels ls = Fmt::levelsOf(m);
  if (ls.size() < 2) return shownPriceRange(m, currency);
  PackLevel level = Fmt::startLevel(m, QStringLiteral("sell_unit"));
  if (level.size < 2) level = ls.first();
  const QVariant next = m.value(QStringLiteral("next_price"));
  const bool hasNext = next.isValid() && !next.isNull();
  const double unitPrice = asDouble(hasNext ? next : m.value(QStringLiteral("price")));
  const QString per = QStringLiteral("{money} per {unit}");
  return ::tr(per, {{"money", Fmt::money(unitPrice * level.size, currency)}, {"unit", shownLevelName(level.name)}}) +
         QStringLiteral(", ") +
         ::tr(per, {{"money", shownPriceRange(m, currency)}, {"unit", shownLevelName(ls.last().name)}});
}
