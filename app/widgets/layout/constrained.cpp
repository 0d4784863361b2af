/*
 * Caps the width of one child and positions it by hand, with no layout of its own. The size hints,
 * height for width and final geometry all draw on limit(), so the height asked for matches the
 * width the child gets.
 */
#include "widgets/layout/constrained.h"

#include <QEvent>

#include "widgets/layout/layout_kit.h"
#include "widgets/layout/wide_watch.h"

Constrained::Constrained(QWidget* child, std::optional<int> maxWidth, QWidget* parent)
    : QWidget(parent), _child(child), _max(maxWidth) {
  _child->setParent(this);
  setSizePolicy(QSizePolicy(QSizePolicy::Preferred, _child->sizePolicy().verticalPolicy()));
  _watch = new WideWatch(this, [this](bool) {
    updateGeometry();
    place();
  });
  _watch->check();
}

int Constrained::maxFor(const QWidget* w) { return isWideLayout(w) ? QWIDGETSIZE_MAX : narrowMax; }

int Constrained::limit() const { return _max ? *_max : maxFor(this); }

QSize Constrained::sizeHint() const {
  QSize s = _child->sizeHint();
  s.setWidth(qMin(s.width(), limit()));
  return s;
}

QSize Constrained::minimumSizeHint() const {
  QSize s = _child->minimumSizeHint();
  s.setWidth(qMin(s.width(), limit()));
  return s;
}

bool Constrained::hasHeightForWidth() const { return _child->hasHeightForWidth(); }

int Constrained::heightForWidth(int w) const { return _child->heightForWidth(qMin(w, limit())); }

void Constrained::place() {
  const int w = qMin(width(), limit());
  // On the narrow layout a box 860 wide with a limit of 760 puts the child at x = 50.
  const int x = isWideLayout(this) ? 0 : (width() - w) / 2;
  _child->setGeometry(x, 0, w, height());
}

bool Constrained::event(QEvent* e) {
  // Without a layout here, a child's changed size hint arrives as this event and must be passed up
  // and applied by hand.
  if (e->type() == QEvent::LayoutRequest) {
    updateGeometry();
    place();
  }
  return QWidget::event(e);
}

void Constrained::resizeEvent(QResizeEvent*) { place(); }
