#pragma once
#include <QDate>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariantList>
#include <memory>
#include <optional>

#include "core/pack_level.h"
#include "core/values.h"
#include "widgets/forms/number_input.h"

// What the user typed for one medicine on the purchase form: the quantity received in one of its
// packing levels, the cost and sale price of one of that level, the batch the stock goes into and
// its expiry. The typed values stay text until they are used, so switching the level converts
// them and a resize of the form keeps them; the request carries them per smallest unit.
class PurchaseEntry {
public:
  explicit PurchaseEntry(const Row& medicine);

  PackLevels levels;
  // Smallest units in one of the chosen level; always the size of one of `levels`.
  int size = 1;
  QString qty;
  QString cost;
  QString price;
  QString batchNo;
  // Invalid: no expiry.
  QDate expiry;
  // "new" (numbered by the shop), "prev" (a previous batch) or "custom" (the typed number).
  QString batchMode = QStringLiteral("new");
  QString batchUid;
  QString prevNo;
  QString suggestedNo;
  QVariantList batches;
  bool asked = false;
  // Answers to the request of the line's batch data still on their way.
  int waiting = 0;

  // Switches to the level of that size; the typed quantity, cost and price follow it.
  void setLevel(int newSize);
  // Writes a rate per smallest unit into `field` (cost or price) in the chosen level.
  QString setRate(QString& field, double perUnit) const;
  // A rate per smallest unit as typed for a level of `size`: up to 4 decimals for one unit,
  // up to 2 for a pack or strip.
  static QString rateIn(int size, double perUnit);
  // "new", "custom" or the uid of one of `batches`; false when nothing changed.
  bool pickBatch(const QString& choice);

  // A line takes part once its quantity holds anything but blank or 0, so a quantity its rule
  // refuses stops the save instead of leaving the line out in silence.
  bool on() const;
  // The rules of the typed figures. A quantity has no minus, stays within the service's
  // 1,000,000,000 smallest units, and makes whole smallest units: a smallest unit is not split.
  NumberRule qtyRule() const;
  // The cost of a line that takes part is asked for: a blank cost is stock with no cost at all,
  // which the books would count as pure profit; 0 is taken when typed.
  NumberRule costRule() const;
  static NumberRule priceRule();
  // The first of "qty", "cost" and "price" whose text its rule refuses, with the rule's words;
  // none when every figure is taken.
  std::optional<QPair<QString, QString>> refused() const;
  PackLevel level() const;
  double unitCost() const;
  double unitPrice() const;
  // What the line costs, by the rule the stored purchase uses, so the shown total is the stored one.
  double total() const;
  bool expired(const QDate& today) const;
  // A line that takes part with a cost of 0 typed.
  bool free() const;
  // The line as the purchase request carries it.
  Row body(const Row& medicine) const;

  // The typed number; 0 when blank or not a number.
  static double number(const QString& text);
};

// The lines of one purchase form, by medicine uid.
class PurchaseLines {
public:
  using Line = std::shared_ptr<PurchaseEntry>;
  using Pair = QPair<Row, Line>;

  // The medicine's line, made from its row the first time.
  Line entryOf(const Row& medicine);
  // None while the medicine has no line.
  Line find(const QString& uid) const { return _lines.value(uid); }
  // Drops the medicine's line; true when there was one.
  bool clear(const Row& medicine);
  // The lines that take part, in the order of `medicines` (the order of the request).
  QList<Pair> used(const QVariantList& medicines) const;
  double total(const QVariantList& medicines) const;

  // The medicines that give the lines their order, kept with the place of each uid, so that the
  // lines taking part are found from the lines alone: a form's typing costs its lines, never a
  // pass over a catalogue of tens of thousands.
  void setOrder(const QVariantList& medicines);
  // As used(medicines) and total(medicines) over the medicines of setOrder().
  QList<Pair> used() const;
  double total() const;

private:
  QHash<QString, Line> _lines;
  QVariantList _order;
  QHash<QString, qsizetype> _at;
};
