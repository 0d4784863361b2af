#pragma once
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

#include "core/pack_level.h"
#include "core/values.h"

// One batch a bill line may be sold from, as the sell list offers it.
struct CartBatch {
  QString uid;
  QString batchNo;
  QString expiry;
  double qty = 0;
  double price = 0;

  // The batches of a list in their given (sell) order; elements without a uid are skipped.
  static QList<CartBatch> listOf(const QVariant& value);
  Row toJson() const;
};

// One line of a bill: one medicine at one packing level and, as a rule, one chosen batch.
// Quantities are in the medicine's smallest unit, prices per smallest unit.
struct CartLine {
  QString uid;
  QString name;
  QString unit = QStringLiteral("Unit");
  double list = 0;   // the chosen batch's price when the line was made or its batch changed
  double price = 0;  // the bill's price; differs from list only when edited on the line
  double stock = 0;
  double qty = 0;
  QString batch;  // chosen batch uid; empty for none
  QList<CartBatch> batches;
  int packSize = 1;
  QString packUnit;
  int stripSize = 1;
  QString stripUnit;
  int lineSize = 1;

  // Applies the rules every line obeys: sizes of at least 1, a line size that is one of the
  // line's levels (else 1), and a list price (the price when none is given).
  void settle(std::optional<double> listPrice = std::nullopt);

  // The line's identity in its bill: uid, "@batch" when chosen, "#size" from size 2.
  QString key() const;
  PackLevels levels() const;
  bool hasLevels() const { return levels().size() > 1; }
  QString lineUnit() const;
  // The offered batch that is the chosen one; none when the choice is not offered.
  const CartBatch* chosen() const;
  bool repriced() const;
  // The line at its own price, without the batch split.
  double total() const;
  // The price of one item of the line's level.
  double shownPrice() const;

  Row toJson() const;
  // A line read from stored JSON; missing or mistyped values take their defaults.
  static CartLine fromJson(const Row& json);
};
