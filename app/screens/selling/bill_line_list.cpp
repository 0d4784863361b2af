#include "screens/selling/bill_line_list.h"

#include <QFrame>
#include <QVBoxLayout>

#include "selling/cart_model.h"

BillLineList::BillLineList(CartModel* bill, Make make, Update update, QWidget* parent)
    : QWidget(parent), _make(std::move(make)), _update(std::move(update)), _layout(new QVBoxLayout(this)) {
  setObjectName(QStringLiteral("billLines"));
  _layout->setContentsMargins(0, 0, 0, 0);
  _layout->setSpacing(0);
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
  _bill = bill;
  if (bill) _listen = connect(bill, &CartModel::changed, this, &BillLineList::sync);
  sync();
}

QWidget* BillLineList::rowOf(const QString& key) const { return _rows.value(key).row.data(); }

QList<QWidget*> BillLineList::rows() const {
  QList<QWidget*> out;
  for (const QString& k : _order)
    if (QWidget* w = _rows.value(k).row) out << w;
  return out;
}

void BillLineList::sync() {
  const QList<CartLine> lines = _bill ? _bill->lines() : QList<CartLine>();
  QHash<QString, Entry> kept;
  QStringList order;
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
      ++_updates;
    } else if (shown != e.shown) {
      _update(e.row, line);
      ++_updates;
    }
    e.shown = shown;
    if (!e.divider) {
      auto* d = new QFrame(this);
      d->setProperty("look", QStringLiteral("divider"));
      d->setFixedHeight(1);
      e.divider = d;
    }
    kept.insert(key, e);
    order << key;
  }
  for (Entry& gone : _rows)
    for (QWidget* w : {gone.row.data(), gone.divider.data()})
      if (w) {
        w->hide();
        w->deleteLater();
      }
  _rows = kept;
  if (order != _order) {
    while (_layout->count()) delete _layout->takeAt(0);
    for (int i = 0; i < order.size(); ++i) {
      const Entry& e = _rows[order[i]];
      if (i > 0) _layout->addWidget(e.divider);
      e.divider->setVisible(i > 0);
      _layout->addWidget(e.row);
      e.row->show();
    }
  }
  _order = order;
}
CartModel* BillLineList::bill() const { return _bill; }
