#include "core/level_words.h"

#include <QRegularExpression>
#include <QSet>

#include "core/fmt.h"
#include "core/lang.h"

namespace {

// The unit choices, the name suggestions and the defaults of the packing levels: only these are
// the program's words; "Open" typed as a strip's name must not read as a command.
const QStringList& ownWords() {
  static const QStringList own{QStringLiteral("Tablet"), QStringLiteral("Capsule"), QStringLiteral("Strip"),
                               QStringLiteral("Pack"),   QStringLiteral("Box"),     QStringLiteral("Bottle"),
                               QStringLiteral("Tube"),   QStringLiteral("Vial"),    QStringLiteral("Ampoule"),
                               QStringLiteral("Sachet"), QStringLiteral("Piece"),   QStringLiteral("Unit"),
                               QStringLiteral("Blister"), QStringLiteral("Card"),   QStringLiteral("Carton")};
  return own;
}

}  // namespace

QString shownLevelName(const QString& name) {
  static const QSet<QString> own(ownWords().cbegin(), ownWords().cend());
  return own.contains(name) ? ::tr(name) : name;
}

QString shownItemsText(const QString& summary) {
  // "2 Box + 3 Strip x Panadol, 5 Tablet x Brufen": a word of the program's own that follows a
  // quantity at the start of an item (also after a purchase's bill number and " · "), or after
  // " + ", and comes before " x " or " + ".
  static const QRegularExpression quantity(
      QStringLiteral("(^|, | \\+ | \u00B7 )([0-9][0-9,]*(?:\\.[0-9]+)?) (%1)(?= x | \\+ )").arg(ownWords().join(QLatin1Char('|'))));
  QString out;
  qsizetype from = 0;
  for (QRegularExpressionMatchIterator it = quantity.globalMatch(summary); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    out += summary.mid(from, m.capturedStart(3) - from) + shownLevelName(m.captured(3));
    from = m.capturedEnd(3);
  }
  return out + summary.mid(from);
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
