#pragma once
#include <QString>
#include <optional>

#include "data/repo/frame.h"
#include "data/repo/product.h"

namespace Repo {

// Filters of the medicine list; an unset catalog counts as true.
struct MedicineQuery {
  std::optional<bool> catalog;
  QString category;
  QString filter;
  std::optional<qint64> limit;
  std::optional<qint64> offset;
  QString q;
  bool count = true;
};
Row medicinesPage(const MedicineQuery& query);
// The rows of medicinesPage without counting.
QVariantList medicines(MedicineQuery query);
Row medicine(const QString& uid);
QVariantList products(bool catalog);
// The medicines the Add stock form offers, with only what its lines show and search by: the
// shop's active medicines with their stock (expired batches aside), then the shared catalogue's
// when asked. No batches: a line reads its own when it is chosen.
QVariantList purchaseProducts(bool catalog);
// The shop's medicines of products(false) as the counter reads them: in fields, without their
// costs.
Products counterProducts();
QVariantList topSellers();
QVariantList categories();
// "pack", "strip", "unit" or null.
QVariant barcodeLevel(const Row& medicine, const QString& code);
double reorderDefault(Db& db);
Row reorderInfo(Db& db);
Row reorderInfo();
int alertDays(Db& db);
int alertDays();
// The packing fields of a medicine as shown: unit names and the units bought and sold by, each
// falling back to a level the medicine has.
Row packing(qint64 packSize, qint64 stripSize, const QVariant& packUnit, const QVariant& stripUnit,
            const QVariant& buyUnit, const QVariant& sellUnit, const QVariant& stripBarcode,
            const QVariant& packBarcode);
// The same fields written into out, which may be the row they are read from.
void packingInto(Row& out, qint64 packSize, qint64 stripSize, const QVariant& packUnit, const QVariant& stripUnit,
                 const QVariant& buyUnit, const QVariant& sellUnit, const QVariant& stripBarcode,
                 const QVariant& packBarcode);
// A pack or strip size read back from the database: a whole number of at least 1.
int packOf(const QVariant& value);

// No uid: create.
Row saveMedicine(const Row& body, const std::optional<QString>& uid = std::nullopt);
Row adoptMedicine(const QString& uid);
Row deleteMedicine(const QString& uid);
Row saveCategory(const Row& body, const std::optional<QString>& uid = std::nullopt);
Row deleteCategory(const QString& uid);
void applyCatalog(const QVariantList& categories, const QVariantList& medicines);
Row setReorder(qint64 level, const QString& scope);

}  // namespace Repo
