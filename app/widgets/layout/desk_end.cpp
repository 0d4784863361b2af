/*
 * Positions a single child by hand, again on each resize, layout request or change of window
 * shape, and passes the child's size hints on as its own.
 */
#include "widgets/layout/desk_end.h"

#include <QEvent>

#include "widgets/layout/layout_kit.h"
#include "widgets/layout/wide_watch.h"

DeskEnd::DeskEnd(QWidget* child, QWidget* parent) : QWidget(parent), _child(child) {
  _child->setParent(this);
  setSizePolicy(QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed));
  _watch = new WideWatch(this, [this](bool) { place(); });
  _watch->check();
}

void DeskEnd::place() {
  if (isWideLayout(this)) {
    // In a box 1000 wide a child with a hint of 300 lands at x = 700; the cap keeps x from going
    // below 0.
    const int w = qMin(width(), _child->sizeHint().width());
    _child->setGeometry(width() - w, 0, w, height());
  } else {
    _child->setGeometry(0, 0, width(), height());
  }
}

bool DeskEnd::event(QEvent* e) {
  if (e->type() == QEvent::LayoutRequest) {
    updateGeometry();
    place();
  }
  return QWidget::event(e);
}

void DeskEnd::resizeEvent(QResizeEvent*) { place(); }
