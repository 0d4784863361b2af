#pragma once
// Packing-level names as a screen shows them. The words the program offers itself ("Tablet",
// "Strip", "Box", ...) read in the chosen language; a name the shop typed reads as typed. What is
// stored, and the printed documents, keep the word itself, so these are only for texts to show.
#include <QString>

#include "core/pack_level.h"
#include "core/values.h"

QString shownLevelName(const QString& name);
// A sale's items summary ("2 Box + 3 Strip x Panadol, 5 Tablet x Brufen"), or a ledger line's
// ("INV-7 · 2 Box x Arinac"), with the packing words of its
// quantities as shown; the medicines' names stay as they are.
QString shownItemsText(const QString& summary);
// The same levels with their names as shown.
PackLevels shownLevels(const PackLevels& levels);
// "Strip of 10" as shown: "10 wala Patta" in Roman Urdu.
QString shownLabel(const PackLevel& level);
PackLevels shownLevelsOf(const Row& medicine);
// Fmt::stockOf with the names as shown.
QString shownStockOf(const Row& medicine, const QString& key = QStringLiteral("stock"));
// Fmt::priceRange with the word joining the two prices as shown: "Rs 12 se 13.50 tak".
QString shownPriceRange(const Row& medicine, const QString& currency);
// Fmt::packPrice with the names, and the words joining them, as shown.
QString shownPackPrice(const Row& medicine, const QString& currency);
