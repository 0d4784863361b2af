/*
 * Holds one open bill as a list of lines and keeps quantities within a medicine's stock as items
 * are added, resized or moved to another level or batch. A change looks up its line with _find(),
 * limits a raised quantity by what the medicine's other lines hold, and ends in _changed(), which
 * drops the sale reference and signals; setQuote(), clear() and updateStock() emit the signal
 * themselves. No total is stored: splits() shares the offered batches among the lines in bill
 * order, and the totals are worked out of those parts on each call. toJson() and fromJson() carry
 * the bill through storage.
 */
#include "selling/cart_model.h"

#include <QSet>
#include <cmath>

#include "core/fmt.h"
#include "core/lang.h"
#include "core/level_words.h"
#include "core/money.h"
#include "data/repo/frame.h"
#include "data/repo/sales.h"

namespace {
using Money::round2;

// Slack for comparing quantities held as doubles: 30 units still fit a stock of 29.99999, and a
// remainder this small counts as nothing left.
constexpr double kQtyEps = 0.0001;

// An empty text is stored as null; fromJson() turns the null back into an empty text.
QVariant nullable(const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); }

QString productUid(const Row& product) {
  const QString uid = asStr(product.value(QStringLiteral("uid")));
  return uid.isEmpty() ? asStr(product.value(QStringLiteral("id"))) : uid;
}

// Whole items of a level that fit in what is left.
double fitWhole(double avail, int size) {
  // With 22 units left and strips of 10 this gives 20; with 7 left it gives 0, so callers must
  // check that something fits. The slack keeps 19.99999 from dropping to one strip. Single units
  // pass through unrounded, fractions included.
  return size > 1 ? std::floor((avail + kQtyEps) / size) * size : avail;
}

// The result points into the list passed in, so it holds only while that list is unchanged; null
// when the uid is not offered.
const CartBatch* findBatch(const QList<CartBatch>& batches, const QString& uid) {
  for (const CartBatch& b : batches)
    if (b.uid == uid) return &b;
  return nullptr;
}

QString outOfStock(const QString& name) { return ::tr("{name} is out of stock.", {{"name", name}}); }
}  // namespace

CartModel::CartModel(const QString& id, int number, QObject* parent)
    : QObject(parent), _id(id.isEmpty() ? Repo::newUid() : id), _number(number) {}

// Repeated calls give the same uid until _changed() or clear() drops it, so a retried save of an
// unchanged bill carries the same reference. Making one does not alter the bill, so nothing is
// emitted.
QString CartModel::saleRef() {
  if (_ref.isEmpty()) _ref = Repo::newUid();
  return _ref;
}

// --- reading -------------------------------------------------------------------------------

bool CartModel::isBlank() const {
  return _lines.isEmpty() && _customerUid.isEmpty() && _customerName.isEmpty() && _customerPhone.isEmpty() &&
         _note.isEmpty() && _discount == 0;
}

// A name of spaces alone counts as none here, so the bill shows its number.
QString CartModel::label() const {
  const QString name = _customerName.trimmed();
  return name.isEmpty() ? QStringLiteral("Bill ") + QString::number(_number) : name;
}

// Given a medicine uid, this adds up its lines over all batches and levels; given a longer line
// key, it finds that line alone. The stock checks in _addOne() and addFromBatch() rely on the
// first form.
double CartModel::qtyOf(const QString& key) const {
  double sum = 0;
  for (const CartLine& l : _lines)
    if (l.uid == key || l.key() == key) sum += l.qty;
  return sum;
}

// A strip line of 10 and a pack line of 100 give 110 / 10 = 11. With a single-unit line of 5
// beside the strip, the smallest size is 1 and the answer is 15 units. A strip line holding 25
// units makes 2.5 strips, not a whole count, so 25 is returned.
double CartModel::countOf(const QString& uid) const {
  double sum = 0;
  int size = 0;
  for (const CartLine& l : _lines)
    if (l.uid == uid) {
      sum += l.qty;
      // A size of 0 means no line of the medicine has been met yet; left at 0, the method returns
      // the sum of 0.
      size = size ? std::min(size, l.lineSize) : l.lineSize;
    }
  if (size < 2) return sum;
  const double count = sum / size;
  return std::abs(count - std::round(count)) < 0.0001 ? std::round(count) : sum;
}

QString CartModel::unitsText(const CartLine& line, double qty) { return Fmt::levelsQty(qty, shownLevels(line.levels())); }

// An exact key wins over a uid match. Otherwise a plain uid finds the medicine's last line, so
// adding a medicine again raises the line added most recently. Callers that need the exact line
// must compare the key themselves.
int CartModel::_find(const QString& key) const {
  for (int i = 0; i < _lines.size(); ++i)
    if (_lines[i].key() == key) return i;
  for (int i = int(_lines.size()) - 1; i >= 0; --i)
    if (_lines[i].uid == key) return i;
  return -1;
}

// What the medicine's other lines hold, whatever their batch or level, since they all draw on the
// same stock. The index must be a valid line.
double CartModel::_others(int index) const {
  double sum = 0;
  for (int i = 0; i < _lines.size(); ++i)
    if (i != index && _lines[i].uid == _lines[index].uid) sum += _lines[i].qty;
  return sum;
}

QString CartModel::_stockMessage(const CartLine& line) const {
  return ::tr("Only {stock} in stock.", {{"stock", unitsText(line, line.stock)}});
}

// A changed bill is no longer the sale the reference was made for. It is cleared before the
// signal, so a listener that reads or stores the bill does not pick up the old one.
void CartModel::_changed() {
  _ref.clear();
  emit changed();
}

// --- adding --------------------------------------------------------------------------------

QString CartModel::add(const Row& product) { return _addOne(product, 0, true); }

QString CartModel::addLevel(const Row& product, int size) { return _addOne(product, std::max(size, 1), false); }

// Shared by add() and addLevel(). The step is both the units added and the line size of a new
// line. Every refusal comes before the first write, so a returned message means the bill is
// untouched.
QString CartModel::_addOne(const Row& product, int size, bool fromSellLevel) {
  const QString uid = productUid(product);
  const QString name = asStr(product.value(QStringLiteral("name")));
  const double stock = asNum(product.value(QStringLiteral("stock")));
  const QList<CartBatch> batches = CartBatch::listOf(product.value(QStringLiteral("batches")));
  const double held = qtyOf(uid);

  int existing = -1;
  int step = size;
  if (fromSellLevel) {
    existing = _find(uid);
    step = Fmt::startLevel(product, QStringLiteral("sell_unit")).size;
    // With 7 units in stock and a starting strip of 10, the medicine is sold by the unit instead.
    // An existing line overrides this just below: it grows by its own size or the request is
    // refused.
    if (step > 1 && held + step > stock + kQtyEps) step = 1;
    if (existing >= 0) step = _lines[existing].lineSize;
  } else {
    // A scanned level joins only a line of exactly that size, the last one if several batches have
    // it; otherwise it starts a line of its own.
    for (int i = int(_lines.size()) - 1; i >= 0 && existing < 0; --i)
      if (_lines[i].uid == uid && _lines[i].lineSize == size) existing = i;
  }

  if (!(stock > 0)) return outOfStock(name);
  // The limit is on the medicine as a whole, so held counts its lines of every batch and level.
  if (held + step > stock + kQtyEps)
    return ::tr("Only {stock} of {name} in stock.", {{"stock", shownStockOf(product)}, {"name", name}});

  if (existing >= 0) {
    CartLine& l = _lines[existing];
    l.stock = stock;
    // A row without batches leaves the line's known ones in place, so its chosen batch stays
    // offered.
    if (!batches.isEmpty()) l.batches = batches;
    l.qty = round2(l.qty + step);
  } else {
    CartLine l;
    l.uid = uid;
    l.name = name;
    l.unit = Fmt::unitName(product.value(QStringLiteral("unit")));
    l.stock = stock;
    l.batches = batches;
    // The first batch in sell order is chosen and sets the price; the product's own price serves
    // only when no batch is offered.
    l.batch = batches.isEmpty() ? QString() : batches.first().uid;
    l.price = batches.isEmpty() ? asNum(product.value(QStringLiteral("price"))) : batches.first().price;
    l.qty = step;
    l.lineSize = step;
    l.packSize = Fmt::packSize(product.value(QStringLiteral("pack_size")));
    l.packUnit = asStr(product.value(QStringLiteral("pack_unit")));
    l.stripSize = Fmt::packSize(product.value(QStringLiteral("strip_size")));
    l.stripUnit = asStr(product.value(QStringLiteral("strip_unit")));
    // Must follow the price and the sizes: it takes the list price from the price, so a new line
    // does not count as repriced, and checks the line size against the levels. A size of 12 the
    // medicine lacks becomes a line size of 1 that still holds 12 units.
    l.settle();
    // A level the medicine does not have falls back to single units, whose line may be there
    // already: no two lines share a key.
    const int same = _find(l.key());
    // _find() may have matched on the uid alone, which would be another batch or level, so the key
    // is compared again before merging.
    if (same >= 0 && _lines[same].key() == l.key())
      _lines[same].qty = round2(_lines[same].qty + l.qty);
    else
      _lines.append(l);
  }
  _changed();
  return {};
}

// --- line changes --------------------------------------------------------------------------

QString CartModel::setQty(const QString& key, double qty) {
  const int i = _find(key);
  if (i < 0) return {};
  const double avail = round2(_lines[i].stock - _others(i));
  QString message;
  if (!(qty > kQtyEps)) {
    _lines.removeAt(i);
  } else if (qty > avail + kQtyEps) {
    // Made before the line may be removed, since the text is built from it.
    message = _stockMessage(_lines[i]);
    const double fit = fitWhole(avail, _lines[i].lineSize);
    if (fit > kQtyEps) _lines[i].qty = round2(fit);
    else _lines.removeAt(i);
  } else {
    _lines[i].qty = round2(qty);
  }
  _changed();
  return message;
}

// A negative or non-finite price is ignored without a signal. Pricing a line by hand again also
// takes it off the list that pricesSetBack() reports.
void CartModel::setPrice(const QString& key, double price) {
  const int i = _find(key);
  if (i < 0 || !std::isfinite(price) || price < 0) return;
  _lines[i].price = Money::round4(price);
  _setBack.removeAll(_lines[i].key());
  _changed();
}

// Only a size among the line's own levels is accepted. The quantity becomes a count of the new
// level times its size, cut to whole items that fit. When none fits, the line keeps its old level
// and quantity, yet the message is returned and changed() is emitted.
QString CartModel::setLevel(const QString& key, int size) {
  const int i = _find(key);
  if (i < 0 || _lines[i].lineSize == size) return {};
  bool known = false;
  for (const PackLevel& l : _lines[i].levels()) known = known || l.size == size;
  if (!known) return {};

  double newQty = round2(Fmt::switchCount(size, _lines[i].qty) * size);
  const double avail = round2(_lines[i].stock - _others(i));
  QString message;
  if (newQty > avail + kQtyEps) {
    newQty = fitWhole(avail, size);
    message = _stockMessage(_lines[i]);
  }
  if (newQty > kQtyEps) {
    // A line with the same medicine, batch and new size would share the key, so the two are joined
    // and the target keeps its price. The sum stays within the stock because avail already left
    // out what the target holds.
    int target = -1;
    for (int j = 0; j < _lines.size() && target < 0; ++j)
      if (j != i && _lines[j].uid == _lines[i].uid && _lines[j].batch == _lines[i].batch && _lines[j].lineSize == size)
        target = j;
    if (target >= 0) {
      _lines[target].qty = round2(_lines[target].qty + newQty);
      _lines.removeAt(i);
    } else {
      _lines[i].lineSize = size;
      _lines[i].qty = round2(newQty);
    }
  }
  _changed();
  return message;
}

// Ignores a batch that is not offered. The quantity is not limited by the batch: splits() takes
// any excess from the others.
void CartModel::setBatch(const QString& key, const QString& batchUid) {
  const int i = _find(key);
  if (i < 0 || _lines[i].batch == batchUid) return;
  const CartBatch* b = findBatch(_lines[i].batches, batchUid);
  if (!b) return;
  const CartBatch picked = *b;
  int target = -1;
  for (int j = 0; j < _lines.size() && target < 0; ++j)
    if (j != i && _lines[j].uid == _lines[i].uid && _lines[j].batch == batchUid &&
        _lines[j].lineSize == _lines[i].lineSize)
      target = j;
  if (target >= 0) {
    _lines[target].qty = round2(_lines[target].qty + _lines[i].qty);
    _lines.removeAt(i);
  } else {
    CartLine& l = _lines[i];
    // Read before the list price changes, because it depends on comparing the two. A line at its
    // list price of 5 moves to the new batch's 6; one set by hand to 4.5 keeps 4.5 while its list
    // price becomes 6.
    const bool repriced = l.repriced();
    l.batch = batchUid;
    l.list = picked.price;
    if (!repriced) l.price = picked.price;
  }
  _changed();
}

// Adds one item of the line's level from another offered batch, leaving the given line's own
// quantity alone unless it is already on that batch. The new line goes directly below it at the
// batch's price, even if the given line was repriced.
QString CartModel::addFromBatch(const QString& key, const QString& batchUid) {
  const int i = _find(key);
  if (i < 0) return {};
  const CartBatch* b = findBatch(_lines[i].batches, batchUid);
  if (!b) return {};
  // A copy, because inserting into the list may move the original.
  const CartLine line = _lines[i];
  if (qtyOf(line.uid) + line.lineSize > line.stock + kQtyEps)
    return ::tr("Only {stock} of {name} in stock.", {{"stock", unitsText(line, line.stock)}, {"name", line.name}});
  int target = -1;
  for (int j = 0; j < _lines.size() && target < 0; ++j)
    if (_lines[j].uid == line.uid && _lines[j].batch == batchUid && _lines[j].lineSize == line.lineSize) target = j;
  if (target >= 0) {
    _lines[target].qty = round2(_lines[target].qty + line.lineSize);
  } else {
    CartLine l = line;
    l.batch = batchUid;
    l.price = b->price;
    l.list = b->price;
    l.qty = line.lineSize;
    _lines.insert(i + 1, l);
  }
  _changed();
  return {};
}

void CartModel::remove(const QString& key) {
  const int i = _find(key);
  if (i < 0) return;
  _lines.removeAt(i);
  _changed();
}

// Customer, discount and payment fields stay, as does the bill's id; clear() resets those too. The
// notes about prices and a discount set back go with the lines.
void CartModel::clearItems() {
  if (_lines.isEmpty()) return;
  _lines.clear();
  _setBack.clear();
  _discountBack = 0;
  _changed();
}

bool CartModel::setPricesBack() {
  bool any = false;
  for (CartLine& l : _lines) {
    if (!l.repriced()) continue;
    l.price = l.list;
    // The price is not part of the key, so the key still finds the line for pricesSetBack().
    if (!_setBack.contains(l.key())) _setBack << l.key();
    any = true;
  }
  if (any) _changed();
  return any;
}

QStringList CartModel::pricesSetBack() const {
  QStringList names;
  for (const CartLine& l : _lines)
    if (_setBack.contains(l.key())) names << l.name;
  return names;
}

// --- bill fields ---------------------------------------------------------------------------

void CartModel::setCustomer(const QString& uid, const QString& name, const QString& phone, double balance) {
  _customerUid = uid;
  _customerName = name;
  _customerPhone = phone;
  _customerBalance = std::isfinite(balance) ? balance : 0;
  // Anything but full payment needs a saved customer, so a bill that loses its customer uid
  // returns to full payment.
  if (uid.isEmpty() && _pay != QLatin1String("full")) _pay = QStringLiteral("full");
  _changed();
}

void CartModel::setWalkIn(const QString& name, const QString& phone) {
  if (!_customerUid.isEmpty()) return;
  _customerName = name;
  _customerPhone = phone;
  _changed();
}

// Choosing a mode also ends the notice kept by setPayBack(); choosing the current mode again
// leaves it standing.
void CartModel::setPayMode(const QString& mode) {
  if (mode == _pay) return;
  _pay = mode;
  _payBack = false;
  _changed();
}

// A missing value is refused, whereas a negative, zero or non-finite one is taken as no discount,
// and the total stays known.
void CartModel::setDiscount(bool percent, std::optional<double> value) {
  _discountRefused = !value;
  _discount = value && std::isfinite(*value) && *value > 0 ? *value : 0;
  _discountPercent = percent;
  _discountBack = 0;
  _changed();
}

bool CartModel::setDiscountBack() {
  if (_discount <= 0) return false;
  // Worked out before the discount is zeroed, and kept as the amount it took off even when it was
  // a percentage.
  const double taken = discountAmount();
  _discount = 0;
  _discountPercent = false;
  _discountBack = taken;
  _changed();
  return true;
}

bool CartModel::setPayBack() {
  if (_pay == QLatin1String("full")) return false;
  _pay = QStringLiteral("full");
  _payBack = true;
  _changed();
  return true;
}

void CartModel::setMethod(const QString& method) {
  if (method == _method) return;
  _method = method;
  _changed();
}

void CartModel::setAccount(const QString& code) {
  if (code == _account) return;
  _account = code;
  _changed();
}

void CartModel::setPaidText(const QString& text) {
  _paid = text;
  _changed();
}

void CartModel::setNote(const QString& text) {
  _note = text;
  _changed();
}

void CartModel::setQuote(bool quote) {
  if (quote == _quote) return;
  _quote = quote;
  // Emitted directly, since _changed() would clear the reference.
  emit changed();
}

void CartModel::clear() {
  _lines.clear();
  _id = Repo::newUid();
  _customerUid.clear();
  _customerName.clear();
  _customerPhone.clear();
  _customerBalance = 0;
  _discount = 0;
  _discountPercent = false;
  _discountRefused = false;
  _pay = QStringLiteral("full");
  _method = QStringLiteral("cash");
  _account.clear();
  _paid.clear();
  _note.clear();
  _quote = false;
  _ref.clear();
  _setBack.clear();
  _discountBack = 0;
  _payBack = false;
  // Sent once after all fields are reset, so no listener sees a half-cleared bill.
  emit changed();
}

// A medicine absent from a map keeps what it had, while one present with an empty batch list loses
// its chosen batch but keeps its price. Quantities are not cut when the stock falls; only merging
// changes them.
void CartModel::updateStock(const QHash<QString, double>& stock, const QHash<QString, QList<CartBatch>>& batches) {
  bool any = false;
  for (CartLine& l : _lines) {
    const auto s = stock.constFind(l.uid);
    if (s != stock.cend() && std::fabs(*s - l.stock) > kQtyEps) {
      l.stock = *s;
      any = true;
    }
    const auto b = batches.constFind(l.uid);
    if (b == batches.cend()) continue;
    l.batches = *b;
    any = true;
    if (!l.batch.isEmpty() && !findBatch(l.batches, l.batch)) {
      const bool repriced = l.repriced();
      if (l.batches.isEmpty()) {
        l.batch.clear();
      } else {
        // The chosen batch is no longer offered, so the first in sell order replaces it, and the
        // price follows unless it was set by hand.
        l.batch = l.batches.first().uid;
        l.list = l.batches.first().price;
        if (!repriced) l.price = l.list;
      }
    }
  }
  // Lines that moved to the same batch are one line now: the first keeps its place.
  QHash<QString, int> seen;
  // If batch A is gone and B comes first, a line of 10 from A and one of 5 from B become one line
  // of 15. The index advances only when a line stays, and removals happen after the remembered
  // positions, which therefore remain valid.
  for (int i = 0; i < _lines.size();) {
    const QString k = _lines[i].key();
    const auto it = seen.constFind(k);
    if (it == seen.cend()) {
      seen.insert(k, i++);
      continue;
    }
    _lines[*it].qty = round2(_lines[*it].qty + _lines[i].qty);
    _lines.removeAt(i);
    any = true;
  }
  if (any) emit changed();
}

// --- split and totals ----------------------------------------------------------------------

double CartModel::Split::total() const {
  double sum = 0;
  for (const Part& p : parts) sum += Repo::lineAmount(p.qty, p.price, packSize);
  return round2(sum);
}

QList<CartModel::Split> CartModel::splits() const {
  QList<Split> out;
  out.reserve(_lines.size());
  // Units already taken from each batch by the lines above, shared over the whole bill so that no
  // batch is given out twice.
  QHash<QString, double> used;
  for (const CartLine& line : _lines) {
    Split s;
    s.packSize = line.lineSize;
    if (line.batches.isEmpty()) {
      // A line without batches still gets its entry: lineTotal() and overflow() look up the result
      // by line position.
      s.parts.append({line.qty, line.price});
      out.append(s);
      continue;
    }
    QList<const CartBatch*> order;
    const CartBatch* chosen = line.chosen();
    if (chosen) order.append(chosen);
    for (const CartBatch& b : line.batches)
      if (&b != chosen) order.append(&b);
    double remaining = line.qty;
    const bool repriced = line.repriced();
    // Say A holds 10 at 5 and B 20 at 6. A line of 15 on A takes 10 at 5 and 5 at 6, with a
    // chosenQty of 10. A line of 16 on B below it finds 15 left there and none in A, so 1 remains.
    // A price set by hand applies to every part.
    for (const CartBatch* b : order) {
      if (!(remaining > kQtyEps)) break;
      const double free = round2(b->qty - used.value(b->uid, 0));
      if (!(free > 0)) continue;
      const double take = round2(std::min(remaining, free));
      used[b->uid] = round2(used.value(b->uid, 0) + take);
      s.parts.append({take, repriced ? line.price : b->price});
      if (b == chosen) s.chosenQty = take;
      remaining = round2(remaining - take);
    }
    // What no batch covers is counted at the line's own price, so the parts still add up to the
    // quantity.
    if (remaining > kQtyEps) s.parts.append({remaining, line.price});
    out.append(s);
  }
  return out;
}

// The whole bill is split, because a line's parts depend on the lines above it. A line whose key
// is not on the bill is totalled at its own price.
double CartModel::lineTotal(const CartLine& line) const {
  const QString k = line.key();
  for (int i = 0; i < _lines.size(); ++i)
    if (_lines[i].key() == k) return splits().at(i).total();
  return line.total();
}

// A line of 15 on a batch of 10 answers 5, and more if lines above already took from that batch.
double CartModel::overflow(const CartLine& line) const {
  const QString k = line.key();
  for (int i = 0; i < _lines.size(); ++i) {
    if (_lines[i].key() != k) continue;
    if (!_lines[i].chosen()) return 0;
    const double over = round2(_lines[i].qty - splits().at(i).chosenQty);
    return over > kQtyEps ? over : 0;
  }
  return 0;
}

namespace {
// Every figure of the bill comes from this one calculation over the split parts, so subtotal,
// discount, tax and total rest on the same quantities and prices.
Row totalsOf(const CartModel& bill, double taxPercent) {
  QVariantList items;
  for (const CartModel::Split& s : bill.splits())
    for (const CartModel::Part& p : s.parts)
      items << Row{{QStringLiteral("qty"), p.qty}, {QStringLiteral("price"), p.price},
                   {QStringLiteral("pack_size"), s.packSize}};
  return Repo::totals(items, bill.discountPercent() ? QStringLiteral("percent") : QStringLiteral("amount"),
                      bill.discount(), taxPercent);
}
}  // namespace

double CartModel::subtotal() const { return asNum(totalsOf(*this, 0).value(QStringLiteral("subtotal"))); }
double CartModel::discountAmount() const { return asNum(totalsOf(*this, 0).value(QStringLiteral("discount"))); }
double CartModel::tax(double taxPercent) const {
  return asNum(totalsOf(*this, taxPercent).value(QStringLiteral("tax")));
}
double CartModel::total(double taxPercent) const {
  return asNum(totalsOf(*this, taxPercent).value(QStringLiteral("total")));
}

bool CartModel::discountBeyondBill() const {
  // With no lines the subtotal gives nothing to measure against, so a discount entered before the
  // first item is not flagged.
  if (_discount <= 0 || isEmpty()) return false;
  if (_discountPercent) return _discount > 100 + 1e-9;
  // The slack absorbs rounding noise yet is below a hundredth: 100.01 off a subtotal of 100.00 is
  // beyond the bill.
  return _discount > subtotal() + 0.004;
}

std::optional<double> CartModel::knownTotal(double taxPercent) const {
  // A discount beyond the bill is no discount the bill is sold at: nothing is worked out of it
  // until it is lowered.
  if (_discountRefused || discountBeyondBill()) return std::nullopt;
  return total(taxPercent);
}

// --- stored form ---------------------------------------------------------------------------

Row CartModel::toJson() const {
  QVariantList lines;
  for (const CartLine& l : _lines) lines << l.toJson();
  return Row{{QStringLiteral("id"), _id},
             {QStringLiteral("number"), _number},
             {QStringLiteral("lines"), lines},
             {QStringLiteral("customer_uid"), nullable(_customerUid)},
             {QStringLiteral("customer_name"), _customerName},
             {QStringLiteral("customer_phone"), _customerPhone},
             {QStringLiteral("customer_balance"), _customerBalance},
             {QStringLiteral("discount"), _discount},
             {QStringLiteral("discount_percent"), _discountPercent},
             {QStringLiteral("pay"), _pay},
             {QStringLiteral("method"), _method},
             {QStringLiteral("account"), _account},
             {QStringLiteral("paid"), _paid},
             {QStringLiteral("note"), _note},
             {QStringLiteral("quote"), _quote},
             {QStringLiteral("ref"), nullable(_ref)}};
}

// Fields are written directly rather than through the setters, which would clear the stored
// reference. A blank id gets a new uid from the constructor.
std::unique_ptr<CartModel> CartModel::fromJson(const Row& j) {
  const qint64 number = asInt(j.value(QStringLiteral("number")));
  auto bill = std::make_unique<CartModel>(asStr(j.value(QStringLiteral("id"))).trimmed(),
                                          number < 1 ? 1 : int(std::min<qint64>(number, 1000000)));
  QSet<QString> keys;
  for (const QVariant& v : asList(j.value(QStringLiteral("lines")))) {
    const CartLine l = CartLine::fromJson(asMap(v));
    // Keys must be unique in a bill, so the first line with a key is kept and later ones are
    // dropped, not added together.
    if (l.uid.isEmpty() || !(l.qty > 0) || keys.contains(l.key())) continue;
    keys.insert(l.key());
    bill->_lines.append(l);
  }
  bill->_customerUid = asStrOrNull(j.value(QStringLiteral("customer_uid"))).toString();
  bill->_customerName = asStr(j.value(QStringLiteral("customer_name")));
  bill->_customerPhone = asStr(j.value(QStringLiteral("customer_phone")));
  bill->_customerBalance = asNum(j.value(QStringLiteral("customer_balance")));
  // A stored discount below 0 would raise the total: read as none, as setDiscount would.
  bill->_discount = std::max(0.0, asNum(j.value(QStringLiteral("discount"))));
  bill->_discountPercent = asBool(j.value(QStringLiteral("discount_percent")));
  const QString pay = asStr(j.value(QStringLiteral("pay")), QStringLiteral("full"));
  // A mode other than these two is read as full payment.
  bill->_pay = (pay == QLatin1String("partial") || pay == QLatin1String("udhaar")) ? pay : QStringLiteral("full");
  bill->_method = asStr(j.value(QStringLiteral("method")), QStringLiteral("cash"));
  bill->_account = asStr(j.value(QStringLiteral("account")));
  bill->_paid = asStr(j.value(QStringLiteral("paid")));
  bill->_note = asStr(j.value(QStringLiteral("note")));
  bill->_quote = asBool(j.value(QStringLiteral("quote")));
  bill->_ref = asStrOrNull(j.value(QStringLiteral("ref"))).toString();
  return bill;
}
