/*
 * A wrapping layout in which place() does the line breaking both for measuring and for moving
 * items, so the height reported for a width agrees with the geometry applied later. Items that are
 * empty, such as hidden widgets, take neither room nor spacing there.
 */
#include "widgets/layout/flow_layout.h"

#include <QWidget>

FlowLayout::FlowLayout(QWidget* parent, int hSpacing, int vSpacing) : QLayout(parent), _h(hSpacing), _v(vSpacing) {
  setContentsMargins(0, 0, 0, 0);
}

// The layout owns its items; takeAt gives null once the list is empty, which ends the loop.
FlowLayout::~FlowLayout() {
  while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlowLayout::addItem(QLayoutItem* item) { _items.append(item); }

QLayoutItem* FlowLayout::takeAt(int index) {
  if (index < 0 || index >= _items.size()) return nullptr;
  return _items.takeAt(index);
}

QSize FlowLayout::minimumSize() const {
  QSize size;
  // The widest item sets the minimum width, since every item can stand on a line of its own.
  for (const QLayoutItem* item : _items) size = size.expandedTo(item->minimumSize());
  const QMargins m = contentsMargins();
  return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const {
  // One line of everything: the width the layout would like when there is room.
  int width = 0;
  int height = 0;
  int shown = 0;
  for (const QLayoutItem* item : _items) {
    if (item->isEmpty()) continue;
    const QSize s = item->sizeHint();
    width += s.width() + (shown++ ? _h : 0);
    height = qMax(height, s.height());
  }
  const QMargins m = contentsMargins();
  return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  place(rect, true);
}

int FlowLayout::place(const QRect& rect, bool apply) const {
  const QRect area = rect.marginsRemoved(contentsMargins());
  int x = area.x();
  int y = area.y();
  int lineHeight = 0;
  for (QLayoutItem* item : _items) {
    if (item->isEmpty()) continue;
    // An item wider than the whole line keeps the line to itself, at most as wide as the line.
    QSize s = item->sizeHint();
    s.setWidth(qMin(s.width(), qMax(area.width(), item->minimumSize().width())));
    // QRect::right() is one less than the true edge, hence the + 1: in an area from 0 to 100, an
    // item 40 wide at x = 60 still fits and one 41 wide wraps. The first item of a line never
    // wraps, however wide.
    if (x > area.x() && x + s.width() > area.right() + 1) {
      x = area.x();
      y += lineHeight + _v;
      lineHeight = 0;
    }
    if (apply) item->setGeometry(QRect(QPoint(x, y), s));
    x += s.width() + _h;
    lineHeight = qMax(lineHeight, s.height());
  }
  const QMargins m = contentsMargins();
  // y already includes the top margin, so only the last line and the bottom margin are added.
  return y + lineHeight - rect.y() + m.bottom();
}
