/*
 * Turns a medicine of the sale list into the key-value row the lists answer with and back again,
 * and tells which packing level a scanned code stands for. toRow and fromRow use the same key
 * names, so a key renamed in one must be renamed in the other. Whether the row has a "cost" key
 * carries the costs flag between them, and the batches keep their order both ways.
 */
#include "data/repo/product.h"

#include "data/repo/frame.h"
#include "data/repo/medicines.h"

namespace {
// Builds a new string at each call, which is why toRow, run for whole lists, keeps its keys in
// statics.
QString S(const char* s) { return QString::fromLatin1(s); }
}  // namespace

Row Repo::Product::toRow() const {
  static const QString kActive = S("active"), kBatches = S("batches"), kBuyUnit = S("buy_unit"),
                       kCatalog = S("catalog"), kCategory = S("category"), kCategoryUid = S("category_uid"),
                       kCost = S("cost"), kCreatedAt = S("created_at"), kExpired = S("expired"),
                       kGeneric = S("generic"), kIsLow = S("is_low"), kName = S("name"), kNextPrice = S("next_price"),
                       kPackBarcode = S("pack_barcode"), kPackSize = S("pack_size"), kPackUnit = S("pack_unit"),
                       kPrice = S("price"), kPriceMax = S("price_max"), kPriceMin = S("price_min"),
                       kReorder = S("reorder_level"), kSellUnit = S("sell_unit"), kSku = S("sku"),
                       kStock = S("stock"), kStripBarcode = S("strip_barcode"), kStripSize = S("strip_size"),
                       kStripUnit = S("strip_unit"), kUid = S("uid"), kUnit = S("unit"), kUpdatedAt = S("updated_at"),
                       kValue = S("value"), kBatchNo = S("batch_no"), kExpiry = S("expiry"), kQty = S("qty");
  QVariantList list;
  list.reserve(batches.size());
  for (const ProductBatch& b : batches) {
    Row r;
    // The end hint used for the medicine's row below applies here too, so these five keys must
    // stay in ascending order. One out of order would still land in its place, but only after a
    // search.
    r.insert(r.cend(), kBatchNo, b.batchNo);
    // No expiry goes out as a null value, not as an empty text.
    r.insert(r.cend(), kExpiry, b.expiry.isEmpty() ? QVariant() : QVariant(b.expiry));
    r.insert(r.cend(), kPrice, b.price);
    r.insert(r.cend(), kQty, b.qty);
    r.insert(r.cend(), kUid, b.uid);
    list << QVariant(r);
  }
  // Keys appended in key order: each goes in at the end without a search.
  Row r;
  r.insert(r.cend(), kActive, active);
  r.insert(r.cend(), kBatches, list);
  r.insert(r.cend(), kBuyUnit, buyUnit);
  // A constant: Product has no field for it and fromRow does not read it.
  r.insert(r.cend(), kCatalog, false);
  r.insert(r.cend(), kCategory, category);
  r.insert(r.cend(), kCategoryUid, categoryUid);
  // Left out, not sent as 0, when costs is false; "value" below follows the same flag.
  if (costs) r.insert(r.cend(), kCost, cost);
  r.insert(r.cend(), kCreatedAt, createdAt);
  r.insert(r.cend(), kExpired, expired);
  r.insert(r.cend(), kGeneric, generic);
  r.insert(r.cend(), kIsLow, isLow);
  r.insert(r.cend(), kName, name);
  r.insert(r.cend(), kNextPrice, nextPrice);
  r.insert(r.cend(), kPackBarcode, packBarcode);
  r.insert(r.cend(), kPackSize, packSize);
  r.insert(r.cend(), kPackUnit, packUnit);
  r.insert(r.cend(), kPrice, price);
  r.insert(r.cend(), kPriceMax, priceMax);
  r.insert(r.cend(), kPriceMin, priceMin);
  r.insert(r.cend(), kReorder, reorderLevel);
  r.insert(r.cend(), kSellUnit, sellUnit);
  r.insert(r.cend(), kSku, sku);
  r.insert(r.cend(), kStock, stock);
  r.insert(r.cend(), kStripBarcode, stripBarcode);
  r.insert(r.cend(), kStripSize, stripSize);
  r.insert(r.cend(), kStripUnit, stripUnit);
  r.insert(r.cend(), kUid, uid);
  r.insert(r.cend(), kUnit, unit);
  r.insert(r.cend(), kUpdatedAt, updatedAt);
  if (costs) r.insert(r.cend(), kValue, value);
  return r;
}

Repo::Product Repo::Product::fromRow(const Row& r) {
  Product p;
  p.uid = r.value(S("uid"));
  p.name = r.value(S("name"));
  p.generic = r.value(S("generic"));
  p.categoryUid = r.value(S("category_uid"));
  p.sku = r.value(S("sku"));
  p.unit = r.value(S("unit"));
  p.createdAt = r.value(S("created_at"));
  p.updatedAt = r.value(S("updated_at"));
  p.category = r.value(S("category"));
  p.packUnit = asStr(r.value(S("pack_unit")));
  p.stripUnit = asStr(r.value(S("strip_unit")));
  p.buyUnit = asStr(r.value(S("buy_unit")));
  p.sellUnit = asStr(r.value(S("sell_unit")));
  p.stripBarcode = asStr(r.value(S("strip_barcode")));
  p.packBarcode = asStr(r.value(S("pack_barcode")));
  p.packSize = packOf(r.value(S("pack_size")));
  p.stripSize = packOf(r.value(S("strip_size")));
  p.reorderLevel = num(r.value(S("reorder_level")));
  p.price = num(r.value(S("price")));
  // The key's presence decides, not its figure: a cost of 0 still counts as known.
  p.costs = r.contains(S("cost"));
  p.cost = num(r.value(S("cost")));
  p.stock = num(r.value(S("stock")));
  p.expired = num(r.value(S("expired")));
  p.value = num(r.value(S("value")));
  // A row without a price range sells at its price.
  const QVariant next = r.value(S("next_price"));
  // Needs p.price, read above: a row with price 12 and none of the three range keys gets 12 for
  // each. A null next_price falls back as well.
  p.nextPrice = next.isValid() && !next.isNull() ? num(next) : p.price;
  p.priceMin = r.contains(S("price_min")) ? num(r.value(S("price_min"))) : p.price;
  p.priceMax = r.contains(S("price_max")) ? num(r.value(S("price_max"))) : p.price;
  // A missing "active" means active, unlike the other flags.
  p.active = !r.contains(S("active")) || asBool(r.value(S("active")));
  p.isLow = asBool(r.value(S("is_low")));
  for (const QVariant& v : asList(r.value(S("batches")))) {
    const Row b = asMap(v);
    // Filled by position, in the order the fields are declared. Swapping qty and price in the
    // struct would still compile, as both are doubles.
    p.batches.append(ProductBatch{b.value(S("uid")), asStr(b.value(S("batch_no"))), asStr(b.value(S("expiry"))),
                                  num(b.value(S("qty"))), num(b.value(S("price")))});
  }
  return p;
}

QString Repo::Product::barcodeLevel(const QString& code) const {
  // Only the given code is trimmed. The stored ones are compared as they are, case included, and a
  // code on both pack and SKU gives "pack".
  const QString c = code.trimmed();
  if (c.isEmpty()) return {};
  if (!packBarcode.isEmpty() && packBarcode == c) return S("pack");
  if (!stripBarcode.isEmpty() && stripBarcode == c) return S("strip");
  const QString own = asStr(sku);
  if (!own.isEmpty() && own == c) return S("unit");
  return {};
}
