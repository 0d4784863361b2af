#include "widgets/paging/lazy_rows.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <limits>

namespace {
// The longest a turn of making rows takes, as the rows made so far in it say: a row of many
// styled parts costs more than its height tells, and half a screen of them held the window
// still for longer than a person notices on a busy machine.
constexpr qint64 kTurnNs = 10'000'000;

// A screen's height before the list knows its own: the tallest window shown.
int tallestWindow() {
  int h = 0;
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
  _goal = tallestWindow();
  _first = _goal;
  makeSlice();
  if (_made < _count) {
    // Placed in its scrolling areas only after this: they are looked for once the list shows.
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

QWidget* LazyRows::row(int i) const { return i >= 0 && i < _rows.size() ? _rows.at(i).data() : nullptr; }

QWidget* LazyRows::lastMade() const {
  for (qsizetype i = _rows.size() - 1; i >= 0; --i)
    if (_rows.at(i)) return _rows.at(i);
  return nullptr;
}

void LazyRows::makeHeight(int height) { makeRows(height, -1); }

void LazyRows::makeRows(int height, qint64 turnNs) {
  QElapsedTimer turn;
  turn.start();
  // A row is made at the least; another only while the turn's rows so far say it ends in time.
  int madeNow = 0;
  const auto another = [&] {
    return turnNs < 0 || madeNow == 0 || turn.nsecsElapsed() / madeNow * (madeNow + 1) <= turnNs;
  };
  while (_made < _count && _height < height && another()) {
    ++madeNow;
    QWidget* row = _make(_made++);
    _rows << row;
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
  if (madeNow > 0) settle();
  if (!_ready && (_made >= _count || _height >= _first)) {
    _ready = true;
    // Told after this turn: the one who made the list may still be putting it together.
    QTimer::singleShot(0, this, &LazyRows::madeReady);
  }
  // Where the last row made comes to stand tells whether more are wanted: its placing is waited for.
  QWidget* last = _made < _count ? lastMade() : nullptr;
  if (last != _watchedRow) {
    if (_watchedRow) _watchedRow->removeEventFilter(this);
    _watchedRow = last;
    if (last) last->installEventFilter(this);
  }
}

void LazyRows::readyAt(int height) {
  _first = std::max(_first, height);
  _goal = std::max(_goal, height);
  if (_ready) makeHeight(height);
  else later();
}

void LazyRows::settle() {
  if (!_in || !_in->isVisible()) return;
  // A row put in a shown layout shows only after the window's next turn, and the layout gives
  // out the room it has before the scrolling area round it grows: meanwhile the rows stood
  // squashed into the old height, or a list scrolled to its end was cut back, the rows in sight
  // thrown down. The new rows are shown and every layout placed at once, before anything is
  // painted.
  for (QWidget* w : _in->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    if (!w->isVisible() && !w->testAttribute(Qt::WA_WState_ExplicitShowHide)) w->show();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

int LazyRows::screenful() const {
  for (const QPointer<QAbstractScrollArea>& a : _areas)
    if (a && a->isVisible() && a->viewport()->height() > 0) return a->viewport()->height();
  if (_in && _in->isVisible()) return _in->window()->height();
  return tallestWindow();
}

void LazyRows::makeSlice() { makeRows(std::min(_goal, _height + std::max(1, screenful() / 2)), kTurnNs); }

void LazyRows::makeAll() { makeHeight(std::numeric_limits<int>::max()); }

void LazyRows::grow(int count) {
  if (count <= _count) return;
  if (_made >= _count && _in) _in->installEventFilter(this);
  _count = count;
  later();
}

bool LazyRows::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Show:
    case QEvent::ParentChange:
    case QEvent::Resize:
    case QEvent::Move:
    case QEvent::LayoutRequest:
      if (watched == _in || watched == _watchedRow || event->type() == QEvent::Resize) later();
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

void LazyRows::watchAreas() {
  if (!_in) return;
  // Every area round the list, the nearest first: the one that scrolls the rows may be any of
  // them, and an outer one may scroll while the nearest shows all it holds.
  for (QWidget* p = _in->parentWidget(); p; p = p->parentWidget()) {
    auto* a = qobject_cast<QAbstractScrollArea*>(p);
    if (!a || _areas.contains(a)) continue;
    _areas << a;
    QScrollBar* bar = a->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, &LazyRows::later);
    connect(bar, &QScrollBar::rangeChanged, this, &LazyRows::later);
    // A window made taller shows more of the list.
    a->viewport()->installEventFilter(this);
  }
}

void LazyRows::later() {
  if (_soon.isActive() || _made >= _count) return;
  // After the layout has placed what was made: where the rows stand tells how much is left.
  // A timer, not a queued call: the window's timers and paints come before it, where a queued
  // call after each half screen ran before them, as if the screenful were made in one go.
  _soon.start();
}

bool LazyRows::nearTheEnd() const {
  if (!_in || !_in->isVisible()) return false;
  const QWidget* window = _in->window();
  // The part of the list in sight: its rectangle cut by each widget round it (a scrolling
  // area's view among them), in the window's terms.
  QRect seen = _in->rect();
  for (const QWidget* w = _in; w != window; w = w->parentWidget()) {
    seen = seen.translated(w->pos()) & w->parentWidget()->rect();
    if (seen.isEmpty()) return false;
  }
  int end = _in->mapTo(window, QPoint(0, 0)).y();
  if (const QWidget* last = lastMade()) {
    // Not placed yet: its showing and placing ask again.
    if (!last->isVisible()) return false;
    end = last->mapTo(window, QPoint(0, last->height())).y();
  }
  // Within a third of a screen below what is in sight, the next rows are made before they are
  // scrolled to.
  return end <= seen.bottom() + screenful() / 3;
}

void LazyRows::fill() {
  watchAreas();
  if (_made < _count && _height < _goal) {
    // The rest of the screenful asked for, in sight or not, as a screenful was made at once.
    makeSlice();
  } else if (_made < _count && nearTheEnd()) {
    // The end of the rows made is in sight or near it: another screenful is made.
    _goal = _height + screenful();
    makeSlice();
  }
  if (_made >= _count) {
    if (_in) _in->removeEventFilter(this);
    if (_watchedRow) _watchedRow->removeEventFilter(this);
    _watchedRow = nullptr;
  } else if (_height < _goal) {
    later();
  }
}
