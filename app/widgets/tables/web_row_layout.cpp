/*
 * Lays out the cells of a table row in columns whose edges come from WebCol::spans. The size hints
 * report the height the cells need, never below the least height, and setGeometry places each cell
 * once the real width is known.
 */
#include "widgets/tables/web_row_layout.h"

#include <QWidget>

WebRowLayout::WebRowLayout(const QList<WebCol>& cols, QWidget* parent) : QLayout(parent), _cols(cols) {}

WebRowLayout::~WebRowLayout() {
  while (QLayoutItem* item = takeAt(0)) delete item;
}

void WebRowLayout::addItem(QLayoutItem* item) { _items.append(item); }

// Gives null past the end, which is how Qt's walks over a layout know to stop.
QLayoutItem* WebRowLayout::itemAt(int index) const { return _items.value(index); }

QLayoutItem* WebRowLayout::takeAt(int index) {
  if (index < 0 || index >= _items.size()) return nullptr;
  return _items.takeAt(index);
}

QSize WebRowLayout::sizeHint() const {
  int h = 0, w = 0;
  for (int i = 0; i < _items.size() && i < _cols.size(); ++i) {
    const QSize s = _items.at(i)->sizeHint();
    h = std::max(h, s.height());
    w += _cols.at(i).width ? int(*_cols.at(i).width) : s.width();
  }
  const QMargins m = contentsMargins();
  // Gaps count every column, filled or not: four columns add 3 * 12 = 36.
  return QSize(w + kGap * std::max<int>(0, int(_cols.size()) - 1) + m.left() + m.right(),
               std::max(_least, h + m.top() + m.bottom()));
}

QSize WebRowLayout::minimumSize() const {
  int h = 0;
  for (int i = 0; i < _items.size() && i < _cols.size(); ++i) h = std::max(h, _items.at(i)->minimumSize().height());
  const QMargins m = contentsMargins();
  // Only the margins bound the width, so a row can be narrower than its cells' hints.
  return QSize(m.left() + m.right(), std::max(_least, h + m.top() + m.bottom()));
}

void WebRowLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  const QRect r = rect.marginsRemoved(contentsMargins());
  const auto spans = WebCol::spans(_cols, r.width(), kGap);
  for (int i = 0; i < _items.size(); ++i) {
    QLayoutItem* item = _items.at(i);
    if (i >= _cols.size()) {
      if (QWidget* w = item->widget()) w->hide();
      continue;
    }
    const QRect cell(r.x() + spans.at(i).first, r.y(), spans.at(i).second, r.height());
    const QSize hint = item->sizeHint().boundedTo(cell.size());
    // A cell that may grow (a text) takes the whole column, so it can end in an ellipsis there;
    // a fixed one (a tag, a button) keeps its own width.
    const QWidget* widget = item->widget();
    const bool grows = widget && (widget->sizePolicy().horizontalPolicy() & QSizePolicy::GrowFlag);
    const int w = grows ? cell.width() : std::min(cell.width(), std::max(hint.width(), item->minimumSize().width()));
    const int h = std::min(cell.height(), hint.height());
    // QRect::right() is x + width - 1, hence the + 1: a cell at 100, 80 wide, puts a 30 wide item
    // at 179 + 1 - 30 = 150.
    const int x = _cols.at(i).numeric ? cell.right() + 1 - w : cell.x();
    item->setGeometry(QRect(x, cell.y() + (cell.height() - h) / 2, w, h));
  }
}
