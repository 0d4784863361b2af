// Reads over the shop's medicines and the shared catalogue.
#include <QDate>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "data/repo/detail.h"
#include "data/repo/medicines.h"
#include "data/repo/product.h"
#include "data/repo/sell_support.h"
#include "data/repo/sql_like.h"

using namespace Repo::detail;

namespace Repo {
namespace {

// A catalogue medicine the shop has not taken yet, shaped like a shop medicine without stock.
Row catalogOut(const Row& c) {
  const double price = num(c.value(QStringLiteral("price")));
  const QVariant cat = c.value(QStringLiteral("category"));
  return Row{{QStringLiteral("uid"), c.value(QStringLiteral("uid"))},
             {QStringLiteral("name"), c.value(QStringLiteral("name"))},
             {QStringLiteral("category_uid"), c.value(QStringLiteral("category_uid"))},
             {QStringLiteral("generic"), asStr(c.value(QStringLiteral("generic")))},
             {QStringLiteral("sku"), asStr(c.value(QStringLiteral("sku")))},
             {QStringLiteral("unit"), c.value(QStringLiteral("unit")).isNull() ? QStringLiteral("Unit")
                                                                              : asStr(c.value(QStringLiteral("unit")))},
             {QStringLiteral("category"), cat.isNull() ? QVariant() : cat},
             {QStringLiteral("price"), price},
             {QStringLiteral("pack_unit"), QString()},
             {QStringLiteral("strip_unit"), QString()},
             {QStringLiteral("strip_barcode"), QString()},
             {QStringLiteral("pack_barcode"), QString()},
             {QStringLiteral("pack_size"), 1},
             {QStringLiteral("strip_size"), 1},
             {QStringLiteral("buy_unit"), QStringLiteral("unit")},
             {QStringLiteral("sell_unit"), QStringLiteral("unit")},
             {QStringLiteral("reorder_level"), 0.0},
             {QStringLiteral("cost"), 0.0},
             {QStringLiteral("active"), true},
             {QStringLiteral("created_at"), QVariant()},
             {QStringLiteral("updated_at"), 0},
             {QStringLiteral("stock"), 0.0},
             {QStringLiteral("expired"), 0.0},
             {QStringLiteral("value"), 0.0},
             {QStringLiteral("is_low"), false},
             {QStringLiteral("price_min"), price},
             {QStringLiteral("price_max"), price},
             {QStringLiteral("next_price"), price},
             {QStringLiteral("catalog"), true}};
}

}  // namespace
}  // namespace Repo

namespace {

const QString kMedicineList = QStringLiteral(
    "SELECT m.*, c.name AS category FROM medicines m LEFT JOIN categories c ON c.uid = m.category_uid");

// Stock figures are computed per medicine from per-batch sums. The conditions of the stored text
// (not the expiry key) decide what counts as expired, as every SQL condition does.
const QString kFigureList = QStringLiteral(
    "SELECT * FROM (SELECT m.*, c.name AS category, IFNULL(f.stock, 0) AS stock, IFNULL(f.expired, 0) AS expired "
    "FROM medicines m LEFT JOIN categories c ON c.uid = m.category_uid "
    "LEFT JOIN (SELECT bq.mu AS mu, "
    "SUM(CASE WHEN bq.ex IS NULL OR bq.ex = '' OR bq.ex >= ? THEN IFNULL(bq.q, 0) ELSE 0 END) AS stock, "
    "SUM(CASE WHEN bq.ex <> '' AND bq.ex < ? THEN IFNULL(bq.q, 0) ELSE 0 END) AS expired "
    "FROM (SELECT b.medicine_uid AS mu, b.expiry AS ex, ") + _batchStock(QStringLiteral("b.uid")) +
    QStringLiteral(" AS q FROM batches b) bq GROUP BY bq.mu) f ON f.mu = m.uid");

const QString kBatchFigures = QStringLiteral(
    "SELECT b.uid AS uid, b.medicine_uid AS medicine_uid, b.batch_no AS batch_no, b.expiry AS expiry, "
    "b.cost AS cost, b.price AS price, ") + _batchStock(QStringLiteral("b.uid")) +
    QStringLiteral(" AS q FROM batches b");
const QString kBatchFiguresOrder =
    QStringLiteral(" ORDER BY b.medicine_uid, (b.expiry IS NULL OR b.expiry = ''), b.expiry, b.rowid");

const QString kCatalogList = QStringLiteral(
    "SELECT cm.*, COALESCE(c.name, cc.name) AS category FROM catalog_medicines cm "
    "LEFT JOIN categories c ON c.uid = cm.category_uid "
    "LEFT JOIN catalog_categories cc ON cc.uid = cm.category_uid "
    "WHERE cm.active = 1 AND NOT EXISTS (SELECT 1 FROM medicines m WHERE m.uid = cm.uid) "
    "AND NOT EXISTS (SELECT 1 FROM catalog_hidden h WHERE h.tbl = 'medicines' AND h.uid = cm.uid)");

// A sellable batch as the lists show it.
struct SellBatch {
  QVariant uid;
  QString batchNo;
  QString expiry;  // key; empty when none
  double qty = 0;
  double price = 0;  // the batch's own; 0 when it sells at the medicine's price
  double cost = 0;
  // Where the batch sells when its medicine's batches are put in order after reading: its stored
  // expiry's kind in SQL's order of kinds (0 none, 1 a number, 2 text, 3 bytes), that expiry, and
  // its row.
  int rank = 0;
  double number = 0;
  QString stored;
  qint64 rowid = 0;
};

struct MedFigures {
  double stock = 0;
  double expired = 0;
  double value = 0;
  std::vector<SellBatch> sellable;  // in selling order
};

// Folds one batch into its medicine's figures; raw is its stored expiry text. The stored text
// (not the expiry key) decides what counts as expired, as every SQL condition does.
// Answers the sellable batch it added, if any.
SellBatch* addBatch(MedFigures& f, const QVariant& uid, const QString& batchNo, const QString& raw, double cost,
                    double price, double q, const QString& today) {
  if (!raw.isEmpty() && raw < today) {
    f.expired += q;
    return nullptr;
  }
  f.stock += q;
  f.value += Repo::batchWorth(Repo::round2(q), cost);  // as its batches are shown, each to the paisa
  if (Repo::round2(q) <= 0) return nullptr;
  f.sellable.push_back(SellBatch{uid, batchNo, _expiryKey(raw), Repo::round2(q), price, cost, 0, 0, QString(), 0});
  return &f.sellable.back();
}

// Whether a comes before b in the order of their UTF-8 bytes, as SQL compares text. Below the
// surrogates the order of UTF-16 units is that order.
bool utf8Less(const QString& a, const QString& b) {
  const qsizetype n = std::min(a.size(), b.size());
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t x = a.at(i).unicode(), y = b.at(i).unicode();
    if (x == y) continue;
    if (x >= 0xD800 || y >= 0xD800) return a.toUtf8() < b.toUtf8();
    return x < y;
  }
  return a.size() < b.size();
}

// The selling order: (expiry IS NULL OR expiry = ''), expiry, rowid, as SQL orders them.
bool sellsBefore(const SellBatch& a, const SellBatch& b) {
  const bool aUndated = a.rank == 0 || (a.rank == 2 && a.stored.isEmpty());
  const bool bUndated = b.rank == 0 || (b.rank == 2 && b.stored.isEmpty());
  if (aUndated != bUndated) return bUndated;
  if (a.rank != b.rank) return a.rank < b.rank;
  if (a.rank == 1 && a.number != b.number) return a.number < b.number;
  if (a.rank >= 2 && a.stored != b.stored) return utf8Less(a.stored, b.stored);
  return a.rowid < b.rowid;
}

// Figures of every medicine that has stock rows, keyed by the medicine's uid as stored. One walk
// over the stock table in its own order, each batch found by its key; a medicine's few batches
// are put in selling order here, so no statement sorts the whole stock.
QHash<QByteArray, MedFigures> allFigures(Db& db, const QString& today) {
  QHash<QByteArray, MedFigures> out;
  DbRows rows = db.rows(QStringLiteral(
      "SELECT b.uid, b.medicine_uid, b.batch_no, b.expiry, b.cost, b.price, SUM(bs.qty), b.rowid "
      "FROM batch_stock bs JOIN batches b ON b.uid = bs.batch_uid GROUP BY bs.batch_uid"));
  while (rows.next()) {
    // Looked up by the row's own bytes; a key of its own is made only for a new medicine.
    const QByteArrayView medicine = rows.bytes(1);
    auto f = out.find(QByteArray::fromRawData(medicine.data(), medicine.size()));
    if (f == out.end()) f = out.insert(medicine.toByteArray(), MedFigures());
    // Its kind is read before its text: reading a number as text may change what SQLite reports.
    const DbRows::Type kind = rows.type(3);
    const double number = kind == DbRows::Integer || kind == DbRows::Real ? rows.real(3) : 0;
    const QString expiry = rows.text(3);
    SellBatch* b = addBatch(*f, rows.value(0), rows.text(2), expiry, _numAt(rows, 4), _numAt(rows, 5),
                            _numAt(rows, 6), today);
    if (!b) continue;
    switch (kind) {
      case DbRows::Null: b->rank = 0; break;
      case DbRows::Text: b->rank = 2; break;
      case DbRows::Integer: case DbRows::Real: b->rank = 1; b->number = number; break;
      default: b->rank = 3; break;
    }
    b->stored = expiry;
    b->rowid = rows.integer(7);
  }
  for (MedFigures& f : out)
    if (f.sellable.size() > 1) std::sort(f.sellable.begin(), f.sellable.end(), sellsBefore);
  return out;
}

// Figures of the given medicines, or of all when uids is null. One query either way; its
// columns are uid, medicine_uid, batch_no, expiry, cost, price, q.
QHash<QString, MedFigures> figuresFor(Db& db, const QStringList* uids, const QString& today) {
  QHash<QString, MedFigures> out;
  if (uids && uids->isEmpty()) return out;
  if (!uids) {
    const QHash<QByteArray, MedFigures> all = allFigures(db, today);
    out.reserve(all.size());
    for (auto it = all.begin(); it != all.end(); ++it) out.insert(QString::fromUtf8(it.key()), it.value());
    return out;
  }
  DbRows rows = uids->size() == 1
                    ? db.rows(kBatchFigures + QStringLiteral(" WHERE b.medicine_uid = ?") + kBatchFiguresOrder,
                              {uids->first()})
                    : db.rows(kBatchFigures + QStringLiteral(" WHERE b.medicine_uid IN (SELECT value FROM json_each(?))") +
                                  kBatchFiguresOrder,
                              {jsonList(*uids)});
  // Rows come by medicine: the hash is searched once per medicine, not once per batch.
  QByteArray lastMedicine;
  MedFigures* f = nullptr;
  while (rows.next()) {
    const QByteArrayView medicine = rows.bytes(1);
    if (!f || medicine != lastMedicine) {
      lastMedicine = medicine.toByteArray();
      f = &out[rows.text(1)];
    }
    addBatch(*f, rows.value(0), rows.text(2), rows.text(3), _numAt(rows, 4), _numAt(rows, 5), _numAt(rows, 6),
             today);
  }
  return out;
}

// A sellable batch's row; priced at own where it has no price of its own when for the counter,
// which is shown no cost either.
Row batchRow(const SellBatch& b, bool forCounter, double own) {
  static const QString kBatchNo = QStringLiteral("batch_no"), kCost = QStringLiteral("cost"),
                       kExpiry = QStringLiteral("expiry"), kPrice = QStringLiteral("price"),
                       kQty = QStringLiteral("qty"), kUid = QStringLiteral("uid");
  // Keys appended in key order: each goes in at the end without a search.
  Row r;
  r.insert(r.cend(), kBatchNo, b.batchNo);
  if (!forCounter) r.insert(r.cend(), kCost, b.cost);
  r.insert(r.cend(), kExpiry, b.expiry.isEmpty() ? QVariant() : QVariant(b.expiry));
  r.insert(r.cend(), kPrice, forCounter && b.price <= 0 ? own : b.price);
  r.insert(r.cend(), kQty, b.qty);
  r.insert(r.cend(), kUid, b.uid);
  return r;
}

QVariantList batchRows(const MedFigures& f, bool forCounter, double own) {
  QVariantList out;
  out.reserve(qsizetype(f.sellable.size()));
  for (const SellBatch& b : f.sellable) out << QVariant(batchRow(b, forCounter, own));
  return out;
}

// The packing fields of a medicine as shown (see Repo::packing).
struct Packing {
  QString packUnit, stripUnit, buyUnit, sellUnit, stripBarcode, packBarcode;
  qint64 packSize = 1, stripSize = 1;
};
Packing packingOf(qint64 packSize, qint64 stripSize, const QVariant& packUnit, const QVariant& stripUnit,
                  const QVariant& buyUnit, const QVariant& sellUnit, const QVariant& stripBarcode,
                  const QVariant& packBarcode);

// How the columns of a medicine list's statement become the answered row, worked out once per
// read: every stored column but the sync flag, some of them read as numbers, flags or packing,
// and the figures beside them, all in key order so that a row is built by appending.
class MedShape {
public:
  enum Slot {
    Column, Category, Stock, Expired, Value, Reorder, Price, Cost, PackUnit, PackSize, StripUnit, StripSize,
    BuyUnit, SellUnit, StripBarcode, PackBarcode, Active, IsLow, PriceMin, PriceMax, NextPrice, Catalog, Batches
  };

  MedShape(const QStringList& names, bool forCounter) {
    static const std::pair<const char*, Slot> computed[] = {
        {"category", Category}, {"stock", Stock}, {"expired", Expired}, {"value", Value},
        {"reorder_level", Reorder}, {"price", Price}, {"cost", Cost}, {"pack_unit", PackUnit},
        {"pack_size", PackSize}, {"strip_unit", StripUnit}, {"strip_size", StripSize}, {"buy_unit", BuyUnit},
        {"sell_unit", SellUnit}, {"strip_barcode", StripBarcode}, {"pack_barcode", PackBarcode},
        {"active", Active}, {"is_low", IsLow}, {"price_min", PriceMin}, {"price_max", PriceMax},
        {"next_price", NextPrice}, {"catalog", Catalog}, {"batches", Batches}};
    std::map<QString, std::pair<Slot, int>> keys;
    QHash<QString, int> at;
    for (int i = 0; i < names.size(); ++i) {
      const QString& name = names.at(i);
      at.insert(name, i);  // the last of equal names stands, as in a row map
      if (name != QLatin1String("dirty")) keys[name] = {Column, i};
    }
    for (const auto& [name, slot] : computed) {
      if (slot == Batches && !forCounter) continue;
      keys[QString::fromLatin1(name)] = {slot, -1};
    }
    for (const auto& [name, where] : keys) _keys.push_back(Key{name, where.first, where.second});
    auto col = [&](const char* name) { return at.value(QString::fromLatin1(name), -1); };
    uid = col("uid");
    category = col("category");
    reorder = col("reorder_level");
    price = col("price");
    cost = col("cost");
    active = col("active");
    packSize = col("pack_size");
    stripSize = col("strip_size");
    packUnit = col("pack_unit");
    stripUnit = col("strip_unit");
    buyUnit = col("buy_unit");
    sellUnit = col("sell_unit");
    stripBarcode = col("strip_barcode");
    packBarcode = col("pack_barcode");
  }

  // The medicine of a row's values with its figures (none: no stock at all); at(i) gives the
  // value of column i.
  template <typename At>
  Row row(const At& at, const MedFigures* f, bool forCounter) const {
    auto v = [&](int i) { return i < 0 ? QVariant() : at(i); };
    const double stock = f ? Repo::round2(f->stock) : 0;
    const double reorderLevel = Repo::num(v(reorder));
    const double own = Repo::num(v(price));
    const Packing p = packingOf(Repo::packOf(v(packSize)), Repo::packOf(v(stripSize)), v(packUnit), v(stripUnit),
                                v(buyUnit), v(sellUnit), v(stripBarcode), v(packBarcode));
    double lo = own, hi = own, next = own;
    if (f) {
      for (size_t i = 0; i < f->sellable.size(); ++i) {
        const double bp = f->sellable[i].price;
        const double x = bp > 0 ? bp : own;
        if (i == 0) {
          lo = hi = next = x;
        } else {
          lo = std::min(lo, x);
          hi = std::max(hi, x);
        }
      }
    }
    Row out;
    for (const Key& k : _keys) {
      QVariant x;
      switch (k.slot) {
        case Column: x = at(k.column); break;
        case Category: x = v(category); break;
        case Stock: x = stock; break;
        case Expired: x = f ? Repo::round2(f->expired) : 0.0; break;
        case Value: x = f ? Repo::round2(f->value) : 0.0; break;
        case Reorder: x = reorderLevel; break;
        case Price: x = own; break;
        case Cost: x = Repo::num(v(cost)); break;
        case PackUnit: x = p.packUnit; break;
        case PackSize: x = p.packSize; break;
        case StripUnit: x = p.stripUnit; break;
        case StripSize: x = p.stripSize; break;
        case BuyUnit: x = p.buyUnit; break;
        case SellUnit: x = p.sellUnit; break;
        case StripBarcode: x = p.stripBarcode; break;
        case PackBarcode: x = p.packBarcode; break;
        case Active: x = asInt(v(active)) == 1; break;
        case IsLow: x = stock <= reorderLevel; break;
        case PriceMin: x = lo; break;
        case PriceMax: x = hi; break;
        case NextPrice: x = next; break;
        case Catalog: x = false; break;
        case Batches: x = f ? batchRows(*f, forCounter, own) : QVariantList(); break;
      }
      out.insert(out.cend(), k.name, std::move(x));
    }
    return out;
  }

  int uid = -1;

private:
  struct Key {
    QString name;
    Slot slot;
    int column;
  };
  std::vector<Key> _keys;
  int category = -1, reorder = -1, price = -1, cost = -1, active = -1, packSize = -1, stripSize = -1, packUnit = -1,
      stripUnit = -1, buyUnit = -1, sellUnit = -1, stripBarcode = -1, packBarcode = -1;
};

// A medicine of the shop as answered, with its stock figures and the price range of its sellable
// batches.
Row medOut(Row r, const MedFigures& f) {
  r.remove(QStringLiteral("dirty"));
  QStringList names;
  QVariantList values;
  for (auto it = r.cbegin(); it != r.cend(); ++it) {
    names << it.key();
    values << it.value();
  }
  return MedShape(names, false).row([&](int i) { return values.at(i); }, &f, false);
}

QVariant settingValue(Db& db, const QString& key) {
  return db.scalar(QStringLiteral("SELECT value FROM settings WHERE key = ?"), {key});
}

bool isLevel(const QString& s) {
  return s == QLatin1String("unit") || s == QLatin1String("strip") || s == QLatin1String("pack");
}

struct MedicinePage {
  QVariantList rows;
  qint64 total = 0;
  qint64 own = 0;
  Row sums;  // the filter "reorder": how many of the list are out of stock and running low
};

// With forCounter each shop medicine also carries its sellable batches as the counter is shown
// them: without what they cost, priced at the medicine's price where they have none.
MedicinePage readMedicines(const Repo::MedicineQuery& a, bool forCounter = false) {
  Db& db = AppDb::db();
  const QString today = Repo::todayKey();
  const QString q = a.q.trimmed();
  const QString filter = a.filter;
  const int pageSize = int(std::clamp<qint64>(a.limit.value_or(1000), 1, 50000));
  const qint64 offset = std::max<qint64>(a.offset.value_or(0), 0);

  QString where = QStringLiteral(" WHERE m.active = ?");
  QVariantList whereArgs{filter == QLatin1String("inactive") ? 0 : 1};
  if (!q.isEmpty()) {
    where += QStringLiteral(" AND (m.name LIKE ? ESCAPE '\\' OR m.generic LIKE ? ESCAPE '\\' OR m.sku = ? "
                            "OR m.strip_barcode = ? OR m.pack_barcode = ?)");
    const QString pat = SqlLike::contains(q);
    whereArgs << pat << pat << q << q << q;
  }
  if (!a.category.isEmpty()) {
    where += QStringLiteral(" AND m.category_uid = ?");
    whereArgs << a.category;
  }

  QString sql;
  QVariantList args;
  QString having;
  // Running low is at or below the level with some left: the medicines out of stock are the
  // filter "out"'s alone, as the stock summary counts them.
  // "reorder" is both, the medicines to buy again: those out of stock first, then those running
  // low, each kind by name, so that each kind reads together under its own count.
  const bool reorder = filter == QLatin1String("reorder");
  if (filter == QLatin1String("low"))
    having = QStringLiteral(" WHERE ROUND(z.stock, 2) <= z.reorder_level AND ROUND(z.stock, 2) > 0");
  else if (filter == QLatin1String("out")) having = QStringLiteral(" WHERE ROUND(z.stock, 2) <= 0");
  else if (reorder) having = QStringLiteral(" WHERE ROUND(z.stock, 2) <= 0 OR ROUND(z.stock, 2) <= z.reorder_level");
  else if (filter == QLatin1String("expired")) having = QStringLiteral(" WHERE ROUND(z.expired, 2) > 0");
  if (having.isEmpty()) {
    // Without a stock filter the page is chosen first and the figures are read for its rows only.
    sql = kMedicineList + where + QStringLiteral(" ORDER BY m.name COLLATE NOCASE");
    args = whereArgs;
  } else {
    sql = kFigureList + where + QStringLiteral(") z") + having +
          (reorder ? QStringLiteral(" ORDER BY ROUND(z.stock, 2) > 0, z.name COLLATE NOCASE")
                   : QStringLiteral(" ORDER BY z.name COLLATE NOCASE"));
    args << today << today << whereArgs;
  }

  QVariantList pageArgs = args;
  pageArgs << pageSize << offset;
  MedicinePage out;
  // A page that may hold the whole list (the counter's) takes the figures of every medicine in
  // one walk first, and makes each row as its medicine is stepped.
  const bool whole = having.isEmpty() && q.isEmpty() && a.category.isEmpty() && pageSize > 2000;
  if (whole) {
    const QHash<QByteArray, MedFigures> figs = allFigures(db, today);
    DbRows rows = db.rows(sql + QStringLiteral(" LIMIT ? OFFSET ?"), pageArgs);
    QStringList names;
    for (int i = 0; i < rows.columns(); ++i) names << rows.name(i);
    const MedShape shape(names, forCounter);
    const auto at = [&](int c) { return rows.value(c); };
    while (rows.next()) {
      auto f = figs.constEnd();
      if (shape.uid >= 0) {
        const QByteArrayView uid = rows.bytes(shape.uid);
        f = figs.constFind(QByteArray::fromRawData(uid.data(), uid.size()));
      }
      out.rows << QVariant(shape.row(at, f == figs.constEnd() ? nullptr : &*f, forCounter));
    }
  } else {
    // The page's rows are read as plain values: each becomes its answered row in one go once the
    // figures of the page are known.
    DbRows rows = db.rows(sql + QStringLiteral(" LIMIT ? OFFSET ?"), pageArgs);
    QStringList names;
    for (int i = 0; i < rows.columns(); ++i) names << rows.name(i);
    const MedShape shape(names, forCounter);
    std::vector<QVariantList> values;
    QStringList uids;
    while (rows.next()) {
      QVariantList v;
      v.reserve(names.size());
      for (int i = 0; i < names.size(); ++i) v << rows.value(i);
      uids << (shape.uid < 0 ? QString() : v.at(shape.uid).toString());
      values.push_back(std::move(v));
    }
    // A very long page reads every batch in one pass instead of binding thousands of keys.
    const QHash<QString, MedFigures> figs = figuresFor(db, uids.size() > 2000 ? nullptr : &uids, today);
    out.rows.reserve(qsizetype(values.size()));
    for (size_t i = 0; i < values.size(); ++i) {
      const auto f = figs.constFind(uids.at(qsizetype(i)));
      const QVariantList& v = values[i];
      out.rows << QVariant(shape.row([&](int c) { return v.at(c); }, f == figs.constEnd() ? nullptr : &*f, forCounter));
      values[i] = QVariantList();
    }
  }
  const qint64 found = out.rows.size();
  qint64 own = offset + found;
  // A page that ends before its limit ends the list; otherwise (or past the end) it is counted.
  const bool ended = found < pageSize && (found > 0 || offset == 0);
  if (!ended && (a.count || found == 0))
    own = db.scalar(QStringLiteral("SELECT COUNT(*) FROM (%1)").arg(sql), args).toLongLong();
  out.own = own;
  out.total = own;
  if (reorder && a.count) {
    // Each kind's count over the whole list, for the heading over its rows: told from the rows
    // when the page holds the whole list, else read over it.
    qint64 outs = 0, lows = 0;
    if (ended && offset == 0) {
      for (const QVariant& v : std::as_const(out.rows)) ++(Repo::num(v.toMap().value(QStringLiteral("stock"))) > 0 ? lows : outs);
    } else {
      const Row kinds = db.one(QStringLiteral("SELECT IFNULL(SUM(ROUND(stock, 2) <= 0), 0) AS out, "
                                              "IFNULL(SUM(ROUND(stock, 2) > 0), 0) AS low FROM (%1)")
                                   .arg(sql),
                               args);
      outs = asInt(kinds.value(QStringLiteral("out")));
      lows = asInt(kinds.value(QStringLiteral("low")));
    }
    out.sums = Row{{QStringLiteral("out"), outs}, {QStringLiteral("low"), lows}};
  }

  const bool withCatalog = filter.isEmpty() && a.catalog.value_or(true);
  if (!withCatalog) return out;

  QString csql = kCatalogList;
  QVariantList cargs;
  if (!q.isEmpty()) {
    csql += QStringLiteral(" AND (cm.name LIKE ? ESCAPE '\\' OR cm.generic LIKE ? ESCAPE '\\' OR cm.sku = ?)");
    const QString pat = SqlLike::contains(q);
    cargs << pat << pat << q;
  }
  if (!a.category.isEmpty()) {
    csql += QStringLiteral(" AND cm.category_uid = ?");
    cargs << a.category;
  }
  csql += QStringLiteral(" ORDER BY cm.name COLLATE NOCASE, cm.rowid");
  const int shopRows = int(found);
  if (shopRows >= pageSize) {
    // The page is full of the shop's rows; the catalogue only adds to the count.
    if (a.count) out.total += db.scalar(QStringLiteral("SELECT COUNT(*) FROM (%1)").arg(csql), cargs).toLongLong();
    return out;
  }
  const Repo::Page cat =
      Repo::readPage(db, csql, cargs, a.count, 1000, pageSize - shopRows, std::max<qint64>(offset - own, 0));
  for (const QVariant& v : cat.rows) {
    Row r = Repo::catalogOut(v.toMap());
    // Catalogue medicines have no batches of the shop.
    if (forCounter) r.insert(QStringLiteral("batches"), QVariantList());
    out.rows << r;
  }
  out.total += a.count ? cat.total : qint64(cat.rows.size());
  return out;
}

// The counter's list read straight into fields: one statement over the shop's active medicines
// with their columns by index, and the figures of every medicine from one walk over the stock.
Repo::Products readProducts() {
  Db& db = AppDb::db();
  const QString today = Repo::todayKey();
  const QHash<QByteArray, MedFigures> figs = allFigures(db, today);
  DbRows rows = db.rows(QStringLiteral(
      "SELECT m.uid, m.name, m.generic, m.category_uid, m.sku, m.unit, m.created_at, m.updated_at, c.name, "
      "m.reorder_level, m.price, m.cost, m.active, m.pack_size, m.strip_size, m.pack_unit, m.strip_unit, m.buy_unit, "
      "m.sell_unit, m.strip_barcode, m.pack_barcode FROM medicines m LEFT JOIN categories c ON c.uid = m.category_uid "
      "WHERE m.active = 1 ORDER BY m.name COLLATE NOCASE LIMIT 50000"));
  Repo::Products out;
  while (rows.next()) {
    Repo::Product p;
    p.uid = rows.value(0);
    p.name = rows.value(1);
    p.generic = rows.value(2);
    p.categoryUid = rows.value(3);
    p.sku = rows.value(4);
    p.unit = rows.value(5);
    p.createdAt = rows.value(6);
    p.updatedAt = rows.value(7);
    p.category = rows.value(8);
    p.reorderLevel = _numAt(rows, 9);
    p.price = _numAt(rows, 10);
    p.cost = _numAt(rows, 11);
    p.active = rows.type(12) == DbRows::Integer ? rows.integer(12) == 1 : asInt(rows.value(12)) == 1;
    const Packing k = packingOf(Repo::packOf(rows.value(13)), Repo::packOf(rows.value(14)), rows.value(15),
                                rows.value(16), rows.value(17), rows.value(18), rows.value(19), rows.value(20));
    p.packUnit = k.packUnit;
    p.stripUnit = k.stripUnit;
    p.buyUnit = k.buyUnit;
    p.sellUnit = k.sellUnit;
    p.stripBarcode = k.stripBarcode;
    p.packBarcode = k.packBarcode;
    p.packSize = k.packSize;
    p.stripSize = k.stripSize;
    p.costs = false;
    p.priceMin = p.priceMax = p.nextPrice = p.price;
    const QByteArrayView uid = rows.bytes(0);
    const auto f = figs.constFind(QByteArray::fromRawData(uid.data(), uid.size()));
    if (f != figs.constEnd()) {
      p.stock = Repo::round2(f->stock);
      p.expired = Repo::round2(f->expired);
      p.value = Repo::round2(f->value);
      p.batches.reserve(qsizetype(f->sellable.size()));
      for (size_t i = 0; i < f->sellable.size(); ++i) {
        const SellBatch& b = f->sellable[i];
        const double x = b.price > 0 ? b.price : p.price;
        if (i == 0) {
          p.priceMin = p.priceMax = p.nextPrice = x;
        } else {
          p.priceMin = std::min(p.priceMin, x);
          p.priceMax = std::max(p.priceMax, x);
        }
        p.batches.append(Repo::ProductBatch{b.uid, b.batchNo, b.expiry, b.qty, x});
      }
    }
    p.isLow = p.stock <= p.reorderLevel;
    out.append(std::move(p));
  }
  return out;
}

}  // namespace

Row Repo::medicinesPage(const MedicineQuery& query) {
  const MedicinePage p = readMedicines(query);
  Row out{{QStringLiteral("rows"), p.rows}, {QStringLiteral("total"), p.total}, {QStringLiteral("own"), p.own}};
  if (!p.sums.isEmpty()) out.insert(QStringLiteral("sum"), p.sums);
  return out;
}

QVariantList Repo::medicines(MedicineQuery query) {
  query.count = false;
  return readMedicines(query).rows;
}

Row Repo::medicine(const QString& uid) {
  Db& db = AppDb::db();
  const int days = alertDays(db);
  const QString today = todayKey();
  const Row m = db.one(kMedicineList + QStringLiteral(" WHERE m.uid = ?"), {uid});
  if (m.isEmpty()) {
    const Row c = db.one(QStringLiteral("SELECT cm.*, cc.name AS category FROM catalog_medicines cm "
                                        "LEFT JOIN catalog_categories cc ON cc.uid = cm.category_uid WHERE cm.uid = ? "
                                        "AND NOT EXISTS (SELECT 1 FROM catalog_hidden h WHERE h.tbl = 'medicines' "
                                        "AND h.uid = cm.uid)"),
                         {uid});
    if (c.isEmpty()) throw notFound(QStringLiteral("Medicine not found"));
    Row out = catalogOut(c);
    out.insert(QStringLiteral("sold_30d"), 0.0);
    out.insert(QStringLiteral("last_sale"), QVariant());
    out.insert(QStringLiteral("batches"), QVariantList());
    out.insert(QStringLiteral("alert_days"), days);
    return out;
  }

  const QVariantList batchRows = db.query(
      QStringLiteral("SELECT b.*, s.name AS supplier, ") + _batchStock(QStringLiteral("b.uid")) +
          QStringLiteral(" AS q FROM batches b LEFT JOIN suppliers s ON s.uid = b.supplier_uid WHERE b.medicine_uid = ? "
                     "ORDER BY (b.expiry IS NULL OR b.expiry = ''), b.expiry, b.rowid"),
      {uid});
  MedFigures f;
  QVariantList detail;
  for (const QVariant& v : batchRows) {
    const Row b = v.toMap();
    addBatch(f, b.value(QStringLiteral("uid")), asStr(b.value(QStringLiteral("batch_no"))),
             asStr(b.value(QStringLiteral("expiry"))), num(b.value(QStringLiteral("cost"))),
             num(b.value(QStringLiteral("price"))), num(b.value(QStringLiteral("q"))), today);
    const double q = round2(num(b.value(QStringLiteral("q"))));
    if (q == 0) continue;
    Row e = _row(b);
    e.remove(QStringLiteral("q"));
    e.insert(QStringLiteral("qty"), q);
    e.insert(QStringLiteral("cost"), num(b.value(QStringLiteral("cost"))));
    e.insert(QStringLiteral("price"), num(b.value(QStringLiteral("price"))));
    const QString key = _expiryKey(b.value(QStringLiteral("expiry")));
    const QVariant left = _daysLeft(key, today);
    e.insert(QStringLiteral("expired"), !key.isEmpty() && key < today);
    e.insert(QStringLiteral("days_left"), left);
    e.insert(QStringLiteral("expiring"), !key.isEmpty() && key >= today && left.isValid() && left.toLongLong() <= days);
    detail << e;
  }
  Row out = medOut(m, f);

  const Row sold = db.one(QStringLiteral("SELECT SUM(si.qty) AS q, MAX(s.date) AS last FROM sale_items si "
                                         "JOIN sales s ON s.uid = si.sale_uid WHERE si.medicine_uid = ? AND s.date >= ?"),
                          {uid, addDays(today, -29)});
  out.insert(QStringLiteral("sold_30d"), round2(num(sold.value(QStringLiteral("q")))));
  out.insert(QStringLiteral("last_sale"), sold.value(QStringLiteral("last")));
  out.insert(QStringLiteral("batches"), detail);
  out.insert(QStringLiteral("alert_days"), days);
  return out;
}

Repo::Products Repo::counterProducts() { return readProducts(); }

QVariantList Repo::products(bool catalog) {
  MedicineQuery q;
  q.catalog = catalog;
  q.limit = 50000;
  q.count = false;
  return readMedicines(q, true).rows;
}

QVariantList Repo::purchaseProducts(bool catalog) {
  Db& db = AppDb::db();
  // Each medicine's stock now, its expired batches aside. The batches and their stock are each
  // read once in their stored order and matched here: matched in SQL, every stock row searches
  // the batches for its key. The stock is added up in the order of the batches' keys, as the
  // other lists add it. The batches' keys are kept end to end in one block and looked up there,
  // and what an expiry says is told here as SQL compares it: a copy of each key, and the test
  // worked out by the file, took most of this read.
  const QByteArray today = todayKey().toUtf8();
  QByteArray keys;
  struct Counted {
    qsizetype batch, batchSize, medicine, medicineSize;
  };
  std::vector<Counted> counts;
  DbRows batches = db.rows(QStringLiteral("SELECT uid, medicine_uid, expiry FROM batches"));
  while (batches.next()) {
    if (batches.type(0) == DbRows::Null) continue;
    // No expiry never ends and only text is a day, compared byte by byte; a blob is above every
    // text, so it counts as not expired, as SQL's own comparison has it.
    const DbRows::Type expiryType = batches.type(2);
    bool live = expiryType == DbRows::Null || expiryType == DbRows::Blob;
    if (expiryType == DbRows::Text) {
      const QByteArrayView expiry = batches.bytes(2);
      live = expiry.isEmpty() || expiry >= QByteArrayView(today);
    }
    if (!live) continue;
    const QByteArrayView uid = batches.bytes(0), medicine = batches.bytes(1);
    counts.push_back(Counted{keys.size(), uid.size(), keys.size() + uid.size(), medicine.size()});
    keys.append(uid.data(), uid.size());
    keys.append(medicine.data(), medicine.size());
  }
  const QByteArrayView block(keys);
  QHash<QByteArrayView, QByteArrayView> counted;  // a batch not expired: its medicine
  counted.reserve(qsizetype(counts.size()));
  for (const Counted& c : counts)
    counted.insert(block.sliced(c.batch, c.batchSize), block.sliced(c.medicine, c.medicineSize));
  QHash<QByteArrayView, double> stock;
  DbRows held = db.rows(QStringLiteral("SELECT batch_uid, qty FROM batch_stock"));
  while (held.next()) {
    const auto medicine = counted.constFind(held.bytes(0));
    if (medicine != counted.constEnd()) stock[*medicine] += _numAt(held, 1);
  }
  // Each row is a copy of one map of its keys with the values put in by key order: no key is
  // compared and the tree is not balanced again for each of thousands of rows.
  static const RowShape shape{QStringLiteral("buy_unit"),      QStringLiteral("catalog"),    QStringLiteral("cost"),
                              QStringLiteral("generic"),       QStringLiteral("is_low"),     QStringLiteral("name"),
                              QStringLiteral("pack_barcode"),  QStringLiteral("pack_size"),  QStringLiteral("pack_unit"),
                              QStringLiteral("price"),         QStringLiteral("sku"),        QStringLiteral("stock"),
                              QStringLiteral("strip_barcode"), QStringLiteral("strip_size"), QStringLiteral("strip_unit"),
                              QStringLiteral("uid"),           QStringLiteral("unit")};
  constexpr int kMost = 50000;
  DbRows rows = db.rows(QStringLiteral(
      "SELECT m.uid, m.name, m.generic, m.sku, m.unit, m.reorder_level, m.price, m.cost, m.pack_size, m.strip_size, "
      "m.pack_unit, m.strip_unit, m.buy_unit, m.sell_unit, m.strip_barcode, m.pack_barcode FROM medicines m "
      "WHERE m.active = 1 ORDER BY m.name COLLATE NOCASE LIMIT ?"),
      {kMost});
  QVariantList out;
  while (rows.next()) {
    const QByteArrayView uid = rows.bytes(0);
    const double own = round2(stock.value(uid, 0.0));
    const Packing p = packingOf(packOf(rows.value(8)), packOf(rows.value(9)), rows.value(10), rows.value(11),
                                rows.value(12), rows.value(13), rows.value(14), rows.value(15));
    out << QVariant(shape(p.buyUnit, false, _numAt(rows, 7), rows.value(2), own <= _numAt(rows, 5), rows.value(1),
                          p.packBarcode, p.packSize, p.packUnit, _numAt(rows, 6), rows.value(3), own, p.stripBarcode,
                          p.stripSize, p.stripUnit, rows.value(0), rows.value(4)));
  }
  if (!catalog || out.size() >= kMost) return out;
  const Page shared = readPage(db, kCatalogList + QStringLiteral(" ORDER BY cm.name COLLATE NOCASE"), {}, false, 1000,
                               kMost - out.size(), 0);
  for (const QVariant& v : shared.rows) out << QVariant(catalogOut(v.toMap()));
  return out;
}

QVariantList Repo::topSellers() {
  const QString since = addDays(todayKey(), -30);
  QVariantList out;
  for (const QVariant& v : AppDb::db().query(
           // The month's sales first, from the date index, then each one's lines: left to itself
           // SQLite walks every line of all history and looks up its sale's date.
           QStringLiteral("SELECT si.medicine_uid AS uid, COUNT(DISTINCT si.sale_uid) AS bills FROM sales s "
                          "CROSS JOIN sale_items si ON si.sale_uid = s.uid WHERE s.date >= ? "
                          "GROUP BY si.medicine_uid ORDER BY bills DESC, si.medicine_uid LIMIT 12"),
           {since})) {
    const Row r = v.toMap();
    out << Row{{QStringLiteral("uid"), asStr(r.value(QStringLiteral("uid")))},
               {QStringLiteral("bills"), asInt(r.value(QStringLiteral("bills")))}};
  }
  return out;
}

QVariantList Repo::categories() {
  Db& db = AppDb::db();
  QVariantList all;
  for (const QVariant& v : db.query(QStringLiteral(
           "SELECT c.*, (SELECT COUNT(*) FROM medicines m WHERE m.category_uid = c.uid) AS medicines "
           "FROM categories c"))) {
    Row r = _row(v.toMap());
    r.insert(QStringLiteral("medicines"), asInt(r.value(QStringLiteral("medicines"))));
    r.insert(QStringLiteral("active"), asInt(r.value(QStringLiteral("active"))) == 1);
    r.insert(QStringLiteral("catalog"), false);
    all << r;
  }
  for (const QVariant& v : db.query(QStringLiteral(
           "SELECT cc.uid AS uid, cc.name AS name, (SELECT COUNT(*) FROM catalog_medicines cm "
           "WHERE cm.category_uid = cc.uid AND cm.active = 1) AS medicines FROM catalog_categories cc "
           "WHERE NOT EXISTS (SELECT 1 FROM categories c WHERE c.uid = cc.uid) "
           "AND NOT EXISTS (SELECT 1 FROM catalog_hidden h WHERE h.tbl = 'categories' AND h.uid = cc.uid)"))) {
    const Row r = v.toMap();
    all << Row{{QStringLiteral("uid"), r.value(QStringLiteral("uid"))},
               {QStringLiteral("name"), r.value(QStringLiteral("name"))},
               {QStringLiteral("description"), QString()},
               {QStringLiteral("medicines"), asInt(r.value(QStringLiteral("medicines")))},
               {QStringLiteral("active"), true},
               {QStringLiteral("catalog"), true}};
  }
  std::stable_sort(all.begin(), all.end(), [](const QVariant& a, const QVariant& b) {
    return asStr(a.toMap().value(QStringLiteral("name"))).toLower() <
           asStr(b.toMap().value(QStringLiteral("name"))).toLower();
  });
  return all;
}

QVariant Repo::barcodeLevel(const Row& medicine, const QString& code) {
  const QString c = code.trimmed();
  if (c.isEmpty()) return {};
  static const char* keys[][2] = {{"pack_barcode", "pack"}, {"strip_barcode", "strip"}, {"sku", "unit"}};
  for (const auto& k : keys) {
    const QString stored = asStr(medicine.value(QLatin1String(k[0])));
    if (!stored.isEmpty() && stored == c) return QString::fromLatin1(k[1]);
  }
  return {};
}

double Repo::reorderDefault(Db& db) {
  const QVariant v = settingValue(db, QStringLiteral("reorder_default"));
  double d = 0;
  if (!v.isValid() || v.isNull() || !parseNumber(v.toString(), &d)) return 10;
  return d < 0 ? 0 : d;
}

Row Repo::reorderInfo(Db& db) {
  const double d = reorderDefault(db);
  const Row r = db.one(QStringLiteral("SELECT COUNT(*) AS n, IFNULL(SUM(CASE WHEN reorder_level = ? THEN 1 ELSE 0 "
                                      "END), 0) AS on_level FROM medicines"),
                       {d});
  const qint64 n = asInt(r.value(QStringLiteral("n")));
  const qint64 on = asInt(r.value(QStringLiteral("on_level")));
  return Row{{QStringLiteral("level"), qint64(std::trunc(d))},
             {QStringLiteral("medicines"), n},
             {QStringLiteral("on_level"), on},
             {QStringLiteral("own_level"), n - on}};
}

Row Repo::reorderInfo() { return reorderInfo(AppDb::db()); }

int Repo::alertDays(Db& db) {
  const QVariant v = settingValue(db, QStringLiteral("expiry_alert_days"));
  double d = 0;
  if (!v.isValid() || v.isNull() || !parseNumber(v.toString(), &d) || d != std::trunc(d)) return 60;
  return int(std::clamp(d, 7.0, 365.0));
}

int Repo::alertDays() { return alertDays(AppDb::db()); }

QHash<QString, QVariantList> Repo::detail::_sellBatches(Db& db, const QString& medicineUid) {
  const QString today = todayKey();
  const QStringList one{medicineUid};
  const QHash<QString, MedFigures> figs = figuresFor(db, medicineUid.isEmpty() ? nullptr : &one, today);
  QHash<QString, QVariantList> out;
  for (auto it = figs.begin(); it != figs.end(); ++it) {
    if (!it.value().sellable.empty()) out.insert(it.key(), batchRows(it.value(), false, 0));
  }
  return out;
}

Row Repo::packing(qint64 packSize, qint64 stripSize, const QVariant& packUnit, const QVariant& stripUnit,
                  const QVariant& buyUnit, const QVariant& sellUnit, const QVariant& stripBarcode,
                  const QVariant& packBarcode) {
  Row out;
  packingInto(out, packSize, stripSize, packUnit, stripUnit, buyUnit, sellUnit, stripBarcode, packBarcode);
  return out;
}

namespace {
Packing packingOf(qint64 packSize, qint64 stripSize, const QVariant& packUnit, const QVariant& stripUnit,
                  const QVariant& buyUnit, const QVariant& sellUnit, const QVariant& stripBarcode,
                  const QVariant& packBarcode) {
  const bool hasPack = packSize >= 2;
  const bool hasStrip = stripSize >= 2;
  auto has = [&](const QString& level) {
    return level == QLatin1String("unit") || (level == QLatin1String("strip") && hasStrip) ||
           (level == QLatin1String("pack") && hasPack);
  };
  const QString buy = asStr(buyUnit);
  const QString sell = asStr(sellUnit);
  const QString packName = asStr(packUnit).trimmed();
  const QString stripName = asStr(stripUnit).trimmed();
  Packing p;
  p.packUnit = hasPack ? (packName.isEmpty() ? QStringLiteral("Box") : packName) : QString();
  p.packSize = packSize;
  p.stripUnit = hasStrip ? (stripName.isEmpty() ? QStringLiteral("Strip") : stripName) : QString();
  p.stripSize = stripSize;
  p.buyUnit = isLevel(buy) && has(buy)
                  ? buy
                  : (hasPack ? QStringLiteral("pack") : hasStrip ? QStringLiteral("strip") : QStringLiteral("unit"));
  p.sellUnit = isLevel(sell) && has(sell) ? sell : (hasStrip ? QStringLiteral("strip") : QStringLiteral("unit"));
  p.stripBarcode = hasStrip ? asStr(stripBarcode).trimmed() : QString();
  p.packBarcode = hasPack ? asStr(packBarcode).trimmed() : QString();
  return p;
}
}  // namespace

void Repo::packingInto(Row& out, qint64 packSize, qint64 stripSize, const QVariant& packUnit,
                       const QVariant& stripUnit, const QVariant& buyUnit, const QVariant& sellUnit,
                       const QVariant& stripBarcode, const QVariant& packBarcode) {
  // Every input is read before out changes: out may be the row the inputs came from.
  const Packing p = packingOf(packSize, stripSize, packUnit, stripUnit, buyUnit, sellUnit, stripBarcode, packBarcode);
  out.insert(QStringLiteral("pack_unit"), p.packUnit);
  out.insert(QStringLiteral("pack_size"), p.packSize);
  out.insert(QStringLiteral("strip_unit"), p.stripUnit);
  out.insert(QStringLiteral("strip_size"), p.stripSize);
  out.insert(QStringLiteral("buy_unit"), p.buyUnit);
  out.insert(QStringLiteral("sell_unit"), p.sellUnit);
  out.insert(QStringLiteral("strip_barcode"), p.stripBarcode);
  out.insert(QStringLiteral("pack_barcode"), p.packBarcode);
}

QString Repo::detail::_expiryKey(const QVariant& v) {
  // Checked by hand: it runs for every batch of every list, and a pattern match was a large part
  // of reading the whole stock.
  QString s = asStr(v).trimmed();
  if (s.size() > 10) s.truncate(10);
  if (s.size() != 10) return {};
  for (int i = 0; i < 10; ++i) {
    const QChar c = s.at(i);
    const bool ok = (i == 4 || i == 7) ? c == QLatin1Char('-') : (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
    if (!ok) return {};
  }
  return s;
}

QVariant Repo::detail::_daysLeft(const QString& expiryKey, const QString& today) {
  if (expiryKey.isEmpty()) return {};
  const QDate e = QDate::fromString(expiryKey, QStringLiteral("yyyy-MM-dd"));
  const QDate t = QDate::fromString(today, QStringLiteral("yyyy-MM-dd"));
  if (!e.isValid() || !t.isValid()) return {};
  return qint64(t.daysTo(e));
}

namespace {
int packOfNumber(double n) {
  const double d = std::trunc(n);
  if (d < 2) return 1;
  return d > 1e9 ? 1000000000 : int(d);
}
}  // namespace

int Repo::packOf(const QVariant& value) { return packOfNumber(num(value)); }

double Repo::detail::_numAt(const DbRows& r, int i) {
  switch (r.type(i)) {
    case DbRows::Integer: case DbRows::Real: {
      const double d = r.real(i);
      return std::isfinite(d) ? d : 0.0;
    }
    case DbRows::Null: return 0;
    default: return num(r.value(i));
  }
}

QString Repo::detail::_strAt(const DbRows& r, int i) {
  switch (r.type(i)) {
    case DbRows::Text: {
      // asStr gives a null string for empty text.
      const QByteArrayView b = r.bytes(i);
      return b.isEmpty() ? QString() : QString::fromUtf8(b);
    }
    case DbRows::Null: return {};
    default: return asStr(r.value(i));
  }
}

int Repo::detail::_packAt(const DbRows& r, int i) { return packOfNumber(_numAt(r, i)); }
