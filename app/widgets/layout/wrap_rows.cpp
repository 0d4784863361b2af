/*
 * Splits the shown items into rows of equal count by width alone. rows() picks the split from what
 * need() gives for each item, and place() walks it to measure or to set geometry, so
 * heightForWidth() and setGeometry() agree at the same width. The layout owns its items, and
 * takeAt() gives an item up together with its need callback.
 */
#include "widgets/layout/wrap_rows.h"

#include <QWidget>
#include <algorithm>

WrapRows::WrapRows(QWidget* parent, int spacing) : QLayout(parent) {
  setContentsMargins(0, 0, 0, 0);
  setSpacing(spacing);
}

WrapRows::~WrapRows() {
  while (QLayoutItem* item = takeAt(0)) delete item;
}

void WrapRows::setNeed(QWidget* w, std::function<int()> need) {
  _needs.insert(w, std::move(need));
  // A changed need may split the rows differently, so a new layout pass is asked for.
  invalidate();
}

void WrapRows::addItem(QLayoutItem* item) { _items.append(item); }

QLayoutItem* WrapRows::takeAt(int index) {
  if (index < 0 || index >= _items.size()) return nullptr;
  QLayoutItem* item = _items.takeAt(index);
  _needs.remove(item->widget());
  return item;
}

int WrapRows::need(QLayoutItem* item) const {
  const int least = item->minimumSize().width();
  const auto it = _needs.constFind(item->widget());
  // The callback can only raise the need above the item's minimum width; an empty one counts as
  // none.
  return it != _needs.constEnd() && *it ? std::max(least, (*it)()) : least;
}

QList<QList<QLayoutItem*>> WrapRows::rows(int width) const {
  QList<QLayoutItem*> shown;
  QList<int> needs;
  for (QLayoutItem* item : _items)
    if (!item->isEmpty()) {
      shown << item;
      needs << need(item);
    }
  const int n = int(shown.size());
  // The fewest rows of an even share of the items, each row at most as wide as the width.
  for (int r = 1; r <= n; ++r) {
    // Rounded up, so only the last row can be short: 7 items in 3 rows give 3, 3 and 1.
    const int per = (n + r - 1) / r;
    bool fits = true;
    for (int start = 0; start < n && fits; start += per) {
      int sum = 0;
      for (int i = start; i < std::min(n, start + per); ++i) sum += needs.at(i) + (i > start ? spacing() : 0);
      // A lone item passes even when too wide, so the search ends at one item to a row at the
      // latest.
      fits = sum <= width || per == 1;
    }
    if (!fits) continue;
    QList<QList<QLayoutItem*>> out;
    for (int start = 0; start < n; start += per) out << shown.mid(start, per);
    return out;
  }
  // Reached only when no item is shown.
  return {};
}

int WrapRows::rowsAt(int width) const {
  const QMargins m = contentsMargins();
  return int(rows(width - m.left() - m.right()).size());
}

int WrapRows::place(const QRect& rect, bool apply) const {
  const QRect area = rect.marginsRemoved(contentsMargins());
  int y = area.top();
  bool first = true;
  for (const QList<QLayoutItem*>& row : rows(area.width())) {
    // What the row has left goes to its items alike.
    int used = spacing() * int(row.size() - 1);
    for (QLayoutItem* item : row) used += need(item);
    const int k = int(row.size());
    const int spare = std::max(0, area.width() - used);
    QList<int> widths;
    int h = 0;
    for (int i = 0; i < k; ++i) {
      // The pixels left by the division go one each to the first items: a spare of 11 among 3
      // items adds 4, 4 and 3. A lone item gets exactly the row's width, even when it needs more.
      const int w = row.size() == 1 ? area.width() : need(row.at(i)) + spare / k + (i < spare % k ? 1 : 0);
      widths << w;
      QLayoutItem* item = row.at(i);
      h = std::max({h, item->hasHeightForWidth() ? item->heightForWidth(w) : item->sizeHint().height(),
                    item->minimumSize().height()});
    }
    if (!first) y += spacing();
    first = false;
    if (apply) {
      int x = area.left();
      for (int i = 0; i < k; ++i) {
        row.at(i)->setGeometry(QRect(x, y, widths.at(i), h));
        x += widths.at(i) + spacing();
      }
    }
    y += h;
  }
  const QMargins m = contentsMargins();
  // y started below the top margin, so the difference is the rows and gaps alone, and both margins
  // are added to give an outer height.
  return y - area.top() + m.top() + m.bottom();
}

QSize WrapRows::minimumSize() const {
  // One item to a row: as narrow as the widest item's need. The height follows the width given
  // (heightForWidth); the least is one row's.
  QSize size;
  for (QLayoutItem* item : _items)
    if (!item->isEmpty()) size = size.expandedTo(QSize(need(item), item->minimumSize().height()));
  const QMargins m = contentsMargins();
  return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize WrapRows::sizeHint() const {
  // Every item on one row.
  int w = 0;
  bool any = false;
  for (QLayoutItem* item : _items)
    if (!item->isEmpty()) {
      w += std::max(need(item), item->sizeHint().width()) + (any ? spacing() : 0);
      any = true;
    }
  const QMargins m = contentsMargins();
  w += m.left() + m.right();
  // heightForWidth() takes an outer width, so the margins have to be in w by now.
  return QSize(w, heightForWidth(w));
}

void WrapRows::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  place(rect, true);
}
