#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <optional>

#include "core/pack_level.h"
#include "core/values.h"

// The short texts for numbers, amounts, quantities and dates that screens, receipts and
// reports show, and the packing-level views of quantities. The texts are English in both
// languages, but for the months of the dates a person reads, which follow the language in force;
// nothing here keeps state.
class Fmt {
public:
  // --- numbers and money ----------------------------------------------------------------
  // Grouped with ","; without decimals the value shows 2 decimals only when its fraction
  // reaches 0.005.
  static QString number(double value, std::optional<int> decimals = std::nullopt);
  static QString money(const QVariant& value, const QString& currency);
  // A rate beside a quantity: as number() writes it, but with the decimals the rate has beyond
  // the paisa (a price per tablet of 1.7444; at most 6), so that the quantity times the rate
  // shown is the amount.
  static QString rate(double value);
  static QString moneyWhole(const QVariant& value, const QString& currency);
  // A whole number when within 0.0001 of one, else up to 2 decimals.
  static QString qty(const QVariant& value);
  // A margin or share in percent, as every screen shows it: one decimal ("23.5").
  static QString percent(const QVariant& value);
  // Chart labels: "1.3M", "12.5k", "951", "9.5".
  static QString compact(double value);
  // Drops trailing zeros after a point, and the point when nothing is left after it.
  static QString _trim(const QString& text);

  // --- dates ----------------------------------------------------------------------------
  // The day of a "YYYY-MM-DD..." text; invalid when the text is not one.
  static QDate parse(const QVariant& text);
  // The month in the language in force ("05 Maarch 2024" in Roman Urdu): a text shown is made
  // again at a switch of language, as its other words are.
  static QString date(const QVariant& text);       // "05 Mar 2024" or "-"
  static QString shortDate(const QVariant& text);  // "05 Mar" or "-"
  // date() in English whatever the language: the printed receipt and quotation, which are English.
  static QString englishDate(const QVariant& text);
  static QString weekday(const QVariant& text);    // "Mon" … "Sun", or empty
  static QString weekday(int dayOfWeek);           // 1 "Mon" … 7 "Sun", or empty
  static QString month(int month);                 // 1 "Jan" … 12 "Dec", or empty; English, the dictionary's key
  static QString ymd(const QDate& date);
  static QString ymd(const QDateTime& time);  // the local day of the time
  // An ISO 8601 date and time in local time; invalid when empty or unreadable.
  static QDateTime parseTime(const QVariant& text);
  // "just now", "5 min ago", "3 h ago", "1 day ago", "4 days ago", then the date.
  static QString ago(const QDateTime& time);
  // ago() as a person reads it in the language in force ("5 min ago" in English).
  static QString agoShown(const QDateTime& time);
  // Percentage change; none when before is zero.
  static std::optional<double> change(double now, double before);

  // --- packing levels -------------------------------------------------------------------
  static int packSize(const QVariant& value);
  static QString packName(const QVariant& value);
  static QString stripName(const QVariant& value);
  static QString unitName(const QVariant& value);
  static PackLevels levels(const QVariant& unit, const QVariant& packSize, const QVariant& packName,
                           const QVariant& stripSize, const QVariant& stripName);
  static PackLevels levelsOf(const Row& medicine);
  // A line's levels: its medicine's pack size ("med_pack_size") wins over the line's own.
  static PackLevels itemLevels(const Row& line);
  static bool hasLevels(const Row& medicine);
  static PackLevel levelOfSize(const PackLevels& levels, int size);
  // The level a screen starts at: the row's "sell_unit" or "buy_unit" when it names one of the
  // medicine's levels, else the strip for selling and the pack for buying when there is one.
  static PackLevel startLevel(const Row& medicine, const QString& key);
  // How many of a level of that size a quantity of smallest units makes (at least 1 when
  // there is any quantity).
  static double switchCount(int size, double quantity);
  static QString levelsQty(const QVariant& quantity, const PackLevels& levels);
  static QString stockOf(const Row& medicine, const QString& key = QStringLiteral("stock"));
  // A line of that quantity and price per smallest unit, entered in the level of enteredSize.
  // Given the line's amount, the line reads in its level only when that level's rate gives the
  // amount; and when the price per smallest unit does not give it either (lines of several
  // batches folded into one), the rate is the amount shared over the units.
  static LevelLine levelLine(const QVariant& quantity, const QVariant& unitPrice, const PackLevels& levels,
                             int enteredSize, std::optional<double> amount = std::nullopt);
  // The same of a stored line's "qty", price and "pack_size", checked against its "amount"
  // when it has one.
  static LevelLine itemLine(const Row& line, const QString& priceKey = QStringLiteral("price"));
  static QString packingText(const PackLevels& levels);
  static QString packLabel(const Row& medicine);
  static QString priceRange(const Row& medicine, const QString& currency);
  static QString packPrice(const Row& medicine, const QString& currency);
};
