/*
 * Serves the products that match a search to a list view, keeping the full load, its search keys
 * and its row maps in one shared order. The closure from prepare() compares and keys a load, and
 * setProducts() swaps the result in under a model reset; setQuery() only picks the matching
 * positions anew. A view row is a position in _shown, which leads to a position in _all, where
 * rowAt() makes the map that data() takes its texts from. In-bill figures are not stored: they are
 * asked of the callbacks at each read.
 */
#include "screens/selling/product_list_model.h"

#include <QThreadPool>
#include <utility>

#include "core/fmt.h"
#include "core/lang.h"
#include "core/level_words.h"
#include "services/session.h"

namespace {
QString S(const char* s) { return QString::fromLatin1(s); }

double stockOf(const Row& p) { return asNum(p.value(S("stock"))); }

// "next_price", or "price" when the row has none.
double nextPrice(const Row& p) {
  // A null counts as absent too, but a next_price of 0 is a value and is used.
  const QVariant next = p.value(S("next_price"));
  return asNum(next.isValid() && !next.isNull() ? next : p.value(S("price")));
}
}  // namespace

ProductListModel::ProductListModel(QObject* parent) : QAbstractListModel(parent) {}

QString ProductListModel::searchKey(const Repo::Product& p) {
  QString key = asStr(p.name);
  for (const QString& part : {asStr(p.generic), asStr(p.sku), p.stripBarcode, p.packBarcode}) {
    // The blank keeps a query without blanks from matching across the end of one part and the
    // start of the next.
    key += QLatin1Char(' ');
    key += part;
  }
  return key.toLower();
}

std::function<ProductListModel::Fresh()> ProductListModel::prepare(Repo::Products rows) const {
  // Copies that share the held list, its keys and its index: the model may take another list
  // meanwhile without touching them.
  return [rows = std::move(rows), base = _all, oldKeys = _keys, oldAt = _at]() mutable {
    Fresh fresh;
    // Holding base keeps its memory in use, so setProducts() can tell by address whether the model
    // still has this list.
    fresh.base = base;
    // A reload that changed nothing leaves the list, its rows made and its scroll as they are.
    if (rows == base) {
      fresh.same = true;
      return fresh;
    }
    // After a sale most medicines come back with the same names and codes: their keys are kept.
    fresh.keys.reserve(rows.size());
    fresh.at.reserve(rows.size());
    for (int i = 0; i < rows.size(); ++i) {
      const Repo::Product& p = rows.at(i);
      const QString uid = asStr(p.uid);
      const int was = oldAt.value(uid, -1);
      const Repo::Product* old = was >= 0 ? &base.at(was) : nullptr;
      // Exactly the fields searchKey() reads are compared: a changed stock keeps the old key, a
      // changed sku makes a new one.
      const bool same = old && old->name == p.name && old->generic == p.generic && old->sku == p.sku &&
                        old->stripBarcode == p.stripBarcode && old->packBarcode == p.packBarcode;
      fresh.keys << (same ? oldKeys.at(was) : searchKey(p));
      // A uid that comes twice leads to its later position, as insert() replaces the earlier one.
      fresh.at.insert(uid, i);
    }
    fresh.rows = std::move(rows);
    return fresh;
  };
}

bool ProductListModel::setProducts(Repo::Products rows) { return setProducts(prepare(std::move(rows))()); }

// The held list is recognised by address and size, which costs the same for any length. An
// unchanged load returns before the reset begins, so the view hears nothing of it.
bool ProductListModel::setProducts(Fresh fresh) {
  // Made against another list than the one held: made again against this one.
  if (fresh.base.constData() != _all.constData() || fresh.base.size() != _all.size()) {
    // An unchanged load carries no rows of its own, but it equals its base, so base goes into the
    // new comparison in its place.
    if (fresh.same) fresh.rows = fresh.base;
    fresh = prepare(std::move(fresh.rows))();
  }
  if (fresh.same) return false;
  // The four containers change together inside the reset: _rows needs one empty slot per product,
  // _keys and _at must fit the new order, and filter() reads the new keys.
  beginResetModel();
  Repo::Products gone = std::exchange(_all, std::move(fresh.rows));
  // The size is that of the new list, which the line above has already put into _all.
  QList<Row> goneRows = std::exchange(_rows, QList<Row>(_all.size()));
  _keys = std::move(fresh.keys);
  _at = std::move(fresh.at);
  filter();
  endResetModel();
  // The old list of thousands of medicines is let go beside the window's thread, not on it, with
  // the copy the fresh one was made against.
  QThreadPool::globalInstance()->start(
      [gone = std::move(gone), goneRows = std::move(goneRows), base = std::move(fresh.base)]() mutable {
        // Cleared in the body, so these references are given up while the task runs, not when its
        // closure is destroyed.
        base.clear();
        gone.clear();
        goneRows.clear();
      });
  return true;
}

// Fills the slot of product i at the first request, through the mutable _rows and without a lock,
// so calls belong on one thread. The reference lasts until setProducts() replaces _rows.
const Row& ProductListModel::rowAt(int i) const {
  Row& r = _rows[i];
  if (r.isEmpty()) {
    r = _all.at(i).toRow();
    // With "_s" inside, a made row is never empty, so isEmpty() can mark the ones still to be
    // made.
    r.insert(S("_s"), _keys.at(i));
  }
  return r;
}

// Makes the row map of every product not yet asked for, which is the cost that rowAt() otherwise
// spreads out.
QVariantList ProductListModel::products() const {
  QVariantList out;
  out.reserve(_all.size());
  for (int i = 0; i < _all.size(); ++i) out << QVariant(rowAt(i));
  return out;
}

// The text is compared as typed, so a change of case alone is a new query and query() returns it.
void ProductListModel::setQuery(const QString& query) {
  if (query == _query) return;
  beginResetModel();
  _query = query;
  filter();
  endResetModel();
}

// Emits nothing itself: callers wrap it in a model reset. Positions are added in rising order,
// which keeps the order of the load.
void ProductListModel::filter() {
  _shown.clear();
  const QString q = _query.toLower();
  _shown.reserve(_keys.size());
  for (int i = 0; i < _keys.size(); ++i)
    if (q.isEmpty() || _keys[i].contains(q)) _shown << i;
}

QVariantList ProductListModel::visible() const {
  QVariantList out;
  out.reserve(_shown.size());
  for (int i : _shown) out << QVariant(rowAt(i));
  return out;
}

void ProductListModel::setInBill(std::function<double(const QString&)> inBill) { _inBill = std::move(inBill); }
void ProductListModel::setInBillCount(std::function<double(const QString&)> count) { _inBillCount = std::move(count); }

void ProductListModel::billChanged() {
  // With no rows shown the last index would be row -1, so nothing is sent.
  if (!_shown.isEmpty()) emit dataChanged(index(0), index(int(_shown.size()) - 1), {InBillRole, PillRole});
}

int ProductListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(_shown.size()); }

QVariant ProductListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= _shown.size()) return {};
  const Row& p = rowAt(_shown.at(index.row()));
  const double stock = stockOf(p);
  // Written as a negation so that zero, a negative stock and a NaN all count as out; low is then
  // possible only above zero.
  const bool out = !(stock > 0);
  const bool low = !out && asBool(p.value(S("is_low")));
  const QString currency = Session::instance().currency();
  switch (role) {
    case Qt::DisplayRole:
    // A name cut in its middle to fit shows whole while pointed at.
    case Qt::ToolTipRole:
      return asStr(p.value(S("name")));
    case RowRole:
      return p;
    case SubRole: {
      QStringList parts;
      for (const char* k : {"generic", "category"}) {
        const QString v = asStr(p.value(S(k))).trimmed();
        if (!v.isEmpty()) parts << v;
      }
      return parts.isEmpty() ? QString() : ::tr(parts.join(QStringLiteral(" · ")));
    }
    case PriceRole: {
      const PackLevel start = Fmt::startLevel(p, S("sell_unit"));
      // A larger starting level is priced whole: a next price of 2.5 at size 10 is shown as 25 for
      // that level.
      if (start.size < 2) return shownPriceRange(p, currency);
      return ::tr("{money} a {level}", {{"money", Fmt::money(nextPrice(p) * start.size, currency)}, {"level", shownLevelName(start.name)}});
    }
    case StockRole: {
      if (out) return ::tr("Out of stock");
      const PackLevels levels = Fmt::levelsOf(p);
      // last() relies on levelsOf() giving at least one level, also for a product without a split.
      const QString qty =
          levels.size() < 2 ? Fmt::qty(stock) + QLatin1Char(' ') + shownLevelName(levels.last().name) : shownStockOf(p);
      return ::tr("{qty} in stock", {{"qty", qty}});
    }
    case CardStockRole: {
      QString text;
      const PackLevels levels = Fmt::levelsOf(p);
      if (out) text = ::tr("Out of stock");
      else if (low) text = ::tr("Only {qty} in stock", {{"qty", shownStockOf(p)}});
      else text = ::tr("{qty} in stock", {{"qty", levels.size() > 1 ? shownStockOf(p) : Fmt::qty(stock)}});
      return text;
    }
    case CardGenericRole: {
      const QVariant generic = p.value(S("generic"));
      const QString extra =
          generic.isValid() && !generic.isNull() ? asStr(generic) : shownLevelName(asStr(p.value(S("unit"))).trimmed());
      return extra.trimmed();
    }
    case CardPriceRole: {
      const PackLevels levels = Fmt::levelsOf(p);
      if (levels.size() < 2) return shownPriceRange(p, currency);
      PackLevel shown = Fmt::startLevel(p, S("sell_unit"));
      // A product that starts at single units shows its first level here, as CardRangeRole gives
      // the price per unit: at size 10 and a next price of 3, this line says 30.
      if (shown.size == 1) shown = levels.first();
      return Fmt::money(nextPrice(p) * shown.size, currency) + QLatin1Char('/') + shownLevelName(shown.name);
    }
    case CardRangeRole: {
      if (Fmt::levelsOf(p).size() < 2) return QString();
      const QString unit = asStr(p.value(S("unit")), S("Unit"));
      return shownPriceRange(p, currency) + QLatin1Char('/') + shownLevelName(unit.isEmpty() ? S("Unit") : unit);
    }
    case InBillRole:
      return _inBill ? _inBill(asStr(p.value(S("uid")))) : 0.0;
    case CountRole: {
      const QString uid = asStr(p.value(S("uid")));
      return _inBillCount ? _inBillCount(uid) : _inBill ? _inBill(uid) : 0.0;
    }
    case PillRole: {
      const double q = _inBill ? _inBill(asStr(p.value(S("uid")))) : 0.0;
      // An empty text tells paintWide() that the medicine is not on the bill, which leaves out
      // both the chip and the tint.
      return q > 0 ? Fmt::levelsQty(q, shownLevelsOf(p)) : QString();
    }
    case OutRole:
      return out;
    case LowRole:
      return low;
    default:
      return {};
  }
}
