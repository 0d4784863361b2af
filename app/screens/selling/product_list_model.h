#pragma once
#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QString>
#include <functional>

#include "core/values.h"
#include "data/repo/product.h"

// The sell list: every loaded product, each with its lower-case search key "_s", and the rows
// whose key holds the query, in the order of the reply. Filtering is one substring test per row
// over the precomputed keys; the view shows only the rows in view. The products are kept in
// fields: a product's row map is made when it is first painted or asked for, not for the whole
// catalogue at every load.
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
  static QString searchKey(const Repo::Product& product);

  // A fresh load made ready to take: its search keys and its index by uid.
  struct Fresh {
    Repo::Products rows;
    Repo::Products base;  // the list it was made against
    QStringList keys;
    QHash<QString, int> at;
    bool same = false;  // nothing changed from base
  };
  // Makes a fresh load ready against the list held now; the work it returns touches nothing of
  // the model, so it may run on any thread.
  std::function<Fresh()> prepare(Repo::Products rows) const;
  // Takes a fresh load; false when it held what the list held.
  bool setProducts(Repo::Products rows);
  bool setProducts(Fresh fresh);
  // Every loaded product's row, each with its "_s".
  QVariantList products() const;
  int count() const { return int(_all.size()); }
  const Repo::Product& productAt(int i) const { return _all.at(i); }
  // The row of loaded product i, with its "_s"; made once per load.
  const Row& rowAt(int i) const;
  // The loaded product of a medicine uid; -1 when none.
  int indexOf(const QString& uid) const { return _at.value(uid, -1); }
  const Repo::Products& all() const { return _all; }
  // The query as typed; matching is on its lower-cased form.
  void setQuery(const QString& query);
  QString query() const { return _query; }
  // The filtered rows, in order.
  QVariantList visible() const;
  Row visibleAt(int i) const { return rowAt(_shown.at(i)); }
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
  Repo::Products _all;
  mutable QList<Row> _rows;  // made on first ask; empty until then
  QStringList _keys;
  QHash<QString, int> _at;
  QList<int> _shown;
  QString _query;
  std::function<double(const QString&)> _inBill;
  std::function<double(const QString&)> _inBillCount;
};
