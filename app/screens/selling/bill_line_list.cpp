#include "screens/selling/bill_line_list.h"

#include <QEvent>
#include <QFrame>
#include <algorithm>

#include "selling/cart_model.h"

namespace {
constexpr int kDivider = 1;

// How many widths a row keeps its height for: the list's own and the few the enclosing layouts
// try for their least sizes.
constexpr int kWidthsKept = 6;

// A row's height at this width as a box layout would give it with no room to spare.
int measure(const QWidget* row, int width) {
  int h = row->hasHeightForWidth() ? row->heightForWidth(width) : -1;
  if (h < 0) h = std::max(row->sizeHint().height(), row->minimumSizeHint().height());
  return std::clamp(h, row->minimumHeight(), std::max(row->minimumHeight(), row->maximumHeight()));
}
}  // namespace

int BillLineList::rowHeight(const QWidget* row, int width) const {
  // A row keeps one measure of its own, so asking for a second width measures its wrapped texts
  // again each time; the enclosing layouts ask for several on every change of the bill.
  QList<QPair<int, int>>& known = _heights[row];
  for (const auto& [w, h] : known)
    if (w == width) return h;
  if (known.size() >= kWidthsKept) known.removeFirst();
  const int h = measure(row, width);
  known.append({width, h});
  return h;
}

void BillLineList::forget(const QObject* row) {
  _heights.remove(row);
  _hint.reset();
}

bool BillLineList::eventFilter(QObject* watched, QEvent* e) {
  switch (e->type()) {
    // The row's own layout changed, or its texts, font or style are about to.
    case QEvent::LayoutRequest:
    case QEvent::LanguageChange:
    case QEvent::FontChange:
    case QEvent::StyleChange:
      forget(watched);
      break;
    default:
      break;
  }
  return QWidget::eventFilter(watched, e);
}

BillLineList::BillLineList(CartModel* bill, Make make, Update update, QWidget* parent)
    : QWidget(parent), _make(std::move(make)), _update(std::move(update)) {
  setObjectName(QStringLiteral("billLines"));
  setBill(bill);
}

void BillLineList::setBill(CartModel* bill) {
  if (_bill == bill && bill) return;
  disconnect(_listen);
  for (Entry& e : _rows) {
    for (QWidget* w : {e.row.data(), e.divider.data()})
      if (w) {
        w->hide();
        w->deleteLater();
      }
  }
  _rows.clear();
  _order.clear();
  _heights.clear();
  _hint.reset();
  _bill = bill;
  if (bill) _listen = connect(bill, &CartModel::changed, this, &BillLineList::sync);
  sync();
}

QWidget* BillLineList::rowOf(const QString& key) const { return _rows.value(key).row.data(); }

QList<QWidget*> BillLineList::rows() const {
  QList<QWidget*> out;
  for (const Entry* e : stacked()) out << e->row;
  return out;
}

QList<const BillLineList::Entry*> BillLineList::stacked() const {
  QList<const Entry*> out;
  for (const QString& k : _order) {
    const auto it = _rows.constFind(k);
    if (it != _rows.cend() && it->row) out << &*it;
  }
  return out;
}

void BillLineList::sync() {
  const QList<CartLine> lines = _bill ? _bill->lines() : QList<CartLine>();
  QHash<QString, Entry> kept;
  QStringList order;
  QList<QWidget*> fresh;
  for (const CartLine& line : lines) {
    const QString key = line.key();
    Entry e = _rows.take(key);
    // The totals of a line depend on the lines above it (the batch split), so the amount shown
    // joins what the row was last given.
    Row shown = line.toJson();
    shown.insert(QStringLiteral("_total"), _bill->lineTotal(line));
    shown.insert(QStringLiteral("_over"), _bill->overflow(line));
    if (!e.row) {
      e.row = _make(_bill, line, this);
      e.row->installEventFilter(this);
      forget(e.row);  // a row gone before may have left its heights at the same address
      fresh << e.row;
      ++_updates;
    } else if (shown != e.shown) {
      _update(e.row, line);
      forget(e.row);
      ++_updates;
    }
    e.shown = shown;
    if (!e.divider) {
      auto* d = new QFrame(this);
      d->setProperty("look", QStringLiteral("divider"));
      d->setFixedHeight(kDivider);
      e.divider = d;
    }
    kept.insert(key, e);
    order << key;
  }
  for (Entry& gone : _rows) {
    forget(gone.row);
    for (QWidget* w : {gone.row.data(), gone.divider.data()})
      if (w) {
        w->removeEventFilter(this);
        w->hide();
        w->deleteLater();
      }
  }
  _rows = kept;
  _hint.reset();
  _order = order;
  // New rows get their place before they show, so showing one lays out that row alone.
  place();
  for (int i = 0; i < order.size(); ++i) {
    const Entry& e = _rows[order[i]];
    e.divider->setVisible(i > 0);
    if (fresh.contains(e.row)) e.row->show();
  }
}

void BillLineList::place() {
  const int w = width();
  int y = 0;
  const QList<const Entry*> all = stacked();
  for (const Entry* e : all) {
    if (e != all.constFirst()) {
      e->divider->setGeometry(0, y, w, kDivider);
      y += kDivider;
    }
    const int h = rowHeight(e->row, w);
    e->row->setGeometry(0, y, w, h);
    y += h;
  }
  const QSize hint = sizeHint(), minimum = minimumSizeHint();
  if (y != _toldHeight || hint != _toldHint || minimum != _toldMinimum) {
    _toldHeight = y;
    _toldHint = hint;
    _toldMinimum = minimum;
    updateGeometry();
  }
}

int BillLineList::heightForWidth(int width) const {
  int h = 0;
  const QList<const Entry*> all = stacked();
  for (const Entry* e : all) h += rowHeight(e->row, width);
  return h + std::max<int>(0, all.size() - 1) * kDivider;
}

void BillLineList::hints() const {
  if (_hint) return;
  QSize hint, least;
  const QList<const Entry*> all = stacked();
  for (const Entry* e : all) {
    const QSize r = e->row->sizeHint().expandedTo(e->row->minimumSizeHint());
    hint = QSize(std::max(hint.width(), r.width()), hint.height() + r.height());
    const QSize m = e->row->minimumSizeHint().expandedTo(e->row->minimumSize());
    least = QSize(std::max(least.width(), m.width()), least.height() + m.height());
  }
  const QSize dividers(0, std::max<int>(0, all.size() - 1) * kDivider);
  _hint = std::pair(hint + dividers, least + dividers);
}

QSize BillLineList::sizeHint() const {
  hints();
  return _hint->first;
}

QSize BillLineList::minimumSizeHint() const {
  hints();
  return _hint->second;
}

bool BillLineList::event(QEvent* e) {
  switch (e->type()) {
    // A row whose own layout changed (a text or a part shown or hidden) asks for its place again.
    case QEvent::LayoutRequest:
      place();
      break;
    // Rows changed while the list was hidden may not have said so.
    case QEvent::Show:
      _heights.clear();
      _hint.reset();
      place();
      break;
    default:
      break;
  }
  return QWidget::event(e);
}

void BillLineList::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  place();
}

CartModel* BillLineList::bill() const { return _bill; }
