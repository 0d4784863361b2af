#include "widgets/paging/lazy_rows.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <limits>

namespace {
// A screen's height before the list knows its own: the tallest window shown.
int screenful(const QAbstractScrollArea* area) {
  int h = area && area->isVisible() ? area->viewport()->height() : 0;
  if (h <= 0)
    for (const QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible()) h = std::max(h, w->height());
  return h > 0 ? h : 900;
}
}  // namespace

LazyRows::LazyRows(QWidget* in, int count, Make make)
    : QObject(in), _in(in), _count(std::max(count, 0)), _make(std::move(make)) {
  setObjectName(QStringLiteral("lazyRows"));
  _soon.setSingleShot(true);
  _soon.setInterval(0);
  connect(&_soon, &QTimer::timeout, this, &LazyRows::fill);
  _goal = screenful(nullptr);
  makeSlice();
  if (_made < _count) {
    // Placed in its scrolling area only after this: it is looked for once the list shows.
    in->installEventFilter(this);
    later();
  }
}

LazyRows* LazyRows::of(const QWidget* area) {
  if (!area) return nullptr;
  for (LazyRows* r : area->findChildren<LazyRows*>())
    if (r->_in && (r->_in == area || area->isAncestorOf(r->_in))) return r;
  return nullptr;
}

void LazyRows::makeHeight(int height) {
  while (_made < _count && _height < height) {
    QWidget* row = _make(_made++);
    if (!row) continue;
    _height += std::max(1, row->sizeHint().height());
    // In the focus chain after the row above it, not after what was made since (the list's
    // "Load more" below): a Tab walks the rows in order, and a focused button that hides
    // hands the focus on to what follows it rather than to a row further up the list.
    QList<QWidget*> takers = row->findChildren<QWidget*>();
    takers.prepend(row);
    for (QWidget* w : takers) {
      if (!(w->focusPolicy() & Qt::TabFocus)) continue;
      if (_lastTaker && _lastTaker->window() == w->window()) QWidget::setTabOrder(_lastTaker, w);
      _lastTaker = w;
    }
  }
}

void LazyRows::makeSlice() { makeHeight(std::min(_goal, _height + std::max(1, screenful(_area) / 2))); }

void LazyRows::makeAll() { makeHeight(std::numeric_limits<int>::max()); }

void LazyRows::grow(int count) {
  if (count <= _count) return;
  _count = count;
  later();
}

bool LazyRows::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _in && (event->type() == QEvent::Show || event->type() == QEvent::ParentChange)) later();
  return QObject::eventFilter(watched, event);
}

void LazyRows::watchArea() {
  if (_area || !_in) return;
  for (QWidget* p = _in->parentWidget(); p; p = p->parentWidget())
    if (auto* a = qobject_cast<QAbstractScrollArea*>(p)) {
      _area = a;
      break;
    }
  if (!_area) return;
  QScrollBar* bar = _area->verticalScrollBar();
  connect(bar, &QScrollBar::valueChanged, this, &LazyRows::later);
  connect(bar, &QScrollBar::rangeChanged, this, &LazyRows::later);
}

void LazyRows::later() {
  if (_soon.isActive() || _made >= _count) return;
  // After the layout has placed what was made: the scroll bar's range tells how much is left.
  // A timer, not a queued call: the window's timers and paints come before it, where a queued
  // call after each half screen ran before them, as if the screenful were made in one go.
  _soon.start();
}

void LazyRows::fill() {
  watchArea();
  if (_made < _count && _height < _goal) {
    // The rest of the screenful asked for, in sight or not, as a screenful was made at once.
    makeSlice();
  } else if (_area && _area->isVisible() && _made < _count) {
    const QScrollBar* bar = _area->verticalScrollBar();
    const int view = _area->viewport()->height();
    // Near the end of what is made: another screenful is made.
    if (bar->maximum() - bar->value() < view / 3) {
      _goal = _height + view;
      makeSlice();
    }
  }
  if (_made >= _count) {
    if (_in) _in->removeEventFilter(this);
  } else if (_height < _goal) {
    later();
  }
}
