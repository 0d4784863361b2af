/*
 * A flow layout in which arrange() both measures and places: heightForWidth() runs it without
 * touching the items and setGeometry() runs it for real, so both break lines alike at the same
 * width. The layout owns its items until takeAt() hands one out.
 */
#include "widgets/layout/wrap_layout.h"

#include <QWidget>

WrapLayout::WrapLayout(QWidget* parent, int hSpacing, int vSpacing) : QLayout(parent), _h(hSpacing), _v(vSpacing) {
  setContentsMargins(0, 0, 0, 0);
}

WrapLayout::~WrapLayout() {
  while (QLayoutItem* item = takeAt(0)) delete item;
}

void WrapLayout::addItem(QLayoutItem* item) { _items.append(item); }

QLayoutItem* WrapLayout::takeAt(int index) {
  if (index < 0 || index >= _items.size()) return nullptr;
  return _items.takeAt(index);
}

QSize WrapLayout::minimumSize() const {
  // As narrow as the widest item; as tall as that width needs.
  QSize size;
  for (const QLayoutItem* item : _items) size = size.expandedTo(item->minimumSize().expandedTo(item->sizeHint()));
  const QMargins m = contentsMargins();
  size += QSize(m.left() + m.right(), m.top() + m.bottom());
  return size;
}

void WrapLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  arrange(rect, true);
}

int WrapLayout::arrange(const QRect& rect, bool apply) const {
  const QMargins m = contentsMargins();
  const QRect area = rect.adjusted(m.left(), m.top(), -m.right(), -m.bottom());
  int x = area.x();
  int y = area.y();
  int lineHeight = 0;
  for (QLayoutItem* item : _items) {
    // A hidden widget takes neither room nor a gap.
    if (item->widget() && item->widget()->isHidden()) continue;
    const QSize hint = item->sizeHint();
    const int w = qMin(hint.width(), area.width());
    // The first item of a line never wraps. QRect::right() is one less than the edge, hence the +
    // 1: from x 0 in a width of 100, an item ending at 100 still fits.
    if (x > area.x() && x + w > area.right() + 1) {
      x = area.x();
      y += lineHeight + _v;
      lineHeight = 0;
    }
    if (apply) item->setGeometry(QRect(QPoint(x, y), QSize(w, hint.height())));
    x += w + _h;
    lineHeight = qMax(lineHeight, hint.height());
  }
  return y + lineHeight - rect.y() + m.bottom();
}
