#pragma once
#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <functional>

#include "core/values.h"

// The sell list: every loaded product row, each with its lower-case search key "_s", and the
// rows whose key holds the query, in the order of the reply. Filtering is one substring test per
// row over the precomputed keys; the view shows only the rows in view.
class ProductListModel : public QAbstractListModel {
  Q_OBJECT
public:
  enum Role {
    RowRole = Qt::UserRole + 1,  // the product row
    SubRole,                     // generic and category, translated
    PriceRole,                   // the wide row's price text
    StockRole,                   // the wide row's stock text
    CardStockRole,               // the narrow card's stock line
    CardGenericRole,             // the narrow card's generic name (or unit word) line
    CardPriceRole,               // the narrow card's price, and its range line
    CardRangeRole,
    InBillRole,                  // smallest units of this medicine on the current bill
    PillRole,                    // the in-bill quantity over the medicine's levels
    OutRole,                     // out of stock
    LowRole,                     // low, not out
    CountRole,                   // the narrow card's stepper number: in the level sold in
  };

  explicit ProductListModel(QObject* parent = nullptr);

  // "name", "generic", "sku", "strip_barcode", "pack_barcode", lower-cased and joined by blanks.
  static QString searchKey(const Row& product);

  // Takes a fresh load; every row gets its "_s".
  void setProducts(QVariantList rows);
  const QVariantList& products() const { return _all; }
  // The query as typed; matching is on its lower-cased form.
  void setQuery(const QString& query);
  QString query() const { return _query; }
  // The filtered rows, in order.
  QVariantList visible() const;
  Row visibleAt(int i) const { return _all.at(_shown.at(i)).toMap(); }
  int visibleCount() const { return int(_shown.size()); }
  // Answers the in-bill quantity of a medicine uid; the view is told to repaint on bill changes.
  void setInBill(std::function<double(const QString&)> inBill);
  // Answers the stepper's count of a medicine uid; the in-bill quantity when not given.
  void setInBillCount(std::function<double(const QString&)> count);
  void billChanged();

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;

private:
  void filter();
  QVariantList _all;
  QStringList _keys;
  QList<int> _shown;
  QString _query;
  std::function<double(const QString&)> _inBill;
  std::function<double(const QString&)> _inBillCount;
};
