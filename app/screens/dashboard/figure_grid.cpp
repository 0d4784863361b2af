/*
 * Arranges child widgets in wrapping rows without a QLayout: place() both measures the height and,
 * on request, sets the geometry, so the height reported to the parent and the rows shown follow
 * the same sums.
 */
#include "screens/dashboard/figure_grid.h"

#include <QEvent>
#include <algorithm>

FigureGrid::FigureGrid(const QList<QWidget*>& items, Columns columns, int gap, QWidget* parent)
    : QWidget(parent), _items(items), _columns(std::move(columns)), _gap(gap) {
  for (QWidget* w : _items) w->setParent(this);
  QSizePolicy p(QSizePolicy::Preferred, QSizePolicy::Preferred);
  p.setHeightForWidth(true);
  setSizePolicy(p);
}

// At least 1: a zero would divide by zero in itemWidth() and keep the loop in place() from
// advancing.
int FigureGrid::columnsAt(int width) const { return std::max(1, _columns ? _columns(width) : 1); }

int FigureGrid::itemWidth(int width) const {
  const int c = columnsAt(width);
  // The division rounds down: 401 wide, 3 columns, gap 8 gives 385 / 3 = 128, leaving one pixel
  // free.
  return std::max(0, (width - (c - 1) * _gap) / c);
}

int FigureGrid::place(int width, bool apply) const {
  const int c = columnsAt(width);
  const int w = itemWidth(width);
  int y = 0;
  for (int start = 0; start < _items.size(); start += c) {
    int h = 0;
    for (int i = start; i < std::min<int>(start + c, _items.size()); ++i) {
      QWidget* item = _items[i];
      const int ih = item->hasHeightForWidth() ? item->heightForWidth(w) : item->sizeHint().height();
      h = std::max({h, ih, item->minimumSizeHint().height(), item->minimumHeight()});
    }
    if (apply)
      for (int i = start; i < std::min<int>(start + c, _items.size()); ++i)
        _items[i]->setGeometry((i - start) * (w + _gap), y, w, h);
    y += h + _gap;
  }
  // Takes off the gap added after the last row.
  return _items.isEmpty() ? 0 : y - _gap;
}

QSize FigureGrid::sizeHint() const { return QSize(400, heightForWidth(width() > 0 ? width() : 400)); }
QSize FigureGrid::minimumSizeHint() const { return QSize(0, heightForWidth(width() > 0 ? width() : 400)); }
int FigureGrid::heightForWidth(int w) const { return place(w, false); }

void FigureGrid::resizeEvent(QResizeEvent*) {
  place(width(), true);
  // The size hints depend on the current width, so the parent must ask again.
  updateGeometry();
}

bool FigureGrid::event(QEvent* e) {
  // With no layout here, an item's changed size hint arrives as a LayoutRequest.
  if (e->type() == QEvent::LayoutRequest || e->type() == QEvent::FontChange || e->type() == QEvent::LanguageChange) {
    place(width(), true);
    updateGeometry();
  }
  return QWidget::event(e);
}
