#pragma once
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include "core/values.h"

namespace Repo {

// A sellable batch of a medicine on the counter's list: priced at its medicine's price where it
// has no price of its own, and without what it cost.
struct ProductBatch {
  QVariant uid;
  QString batchNo;
  QString expiry;  // key; empty when none
  double qty = 0;
  double price = 0;

  bool operator==(const ProductBatch&) const = default;
};

// One medicine of the point of sale's list read into fields, without a map per row: its stored
// columns as they are stored (a null stays null), its packing as shown, its stock figures and
// its sellable batches in selling order. The counter makes a row map only for the few medicines
// it paints or puts on a bill.
struct Product {
  QVariant uid, name, generic, categoryUid, sku, unit, createdAt, updatedAt;
  QVariant category;  // the category's name
  QString packUnit, stripUnit, buyUnit, sellUnit, stripBarcode, packBarcode;
  qint64 packSize = 1, stripSize = 1;
  double reorderLevel = 0, price = 0, cost = 0;
  double stock = 0, expired = 0, value = 0, priceMin = 0, priceMax = 0, nextPrice = 0;
  bool active = true, isLow = false;
  // False: the row holds no cost figures ("cost", "value"), as the counter is shown none.
  bool costs = true;
  QList<ProductBatch> batches;

  // The row of the medicine lists' answer, with its "batches".
  Row toRow() const;
  // A row of that answer read back; keys it lacks read as empty or 0.
  static Product fromRow(const Row& row);
  // "pack", "strip" or "unit" when code is one of its barcodes (pack, strip, SKU, in that turn).
  QString barcodeLevel(const QString& code) const;

  bool operator==(const Product&) const = default;
};

using Products = QList<Product>;

}  // namespace Repo

Q_DECLARE_METATYPE(Repo::Products)
