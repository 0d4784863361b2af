/*
 * Holds two groups of widgets in one box layout and switches its direction with the window's
 * shape. Each group is wrapped once in a column widget, so arrange() only changes layout settings
 * and moves no widget to another parent.
 */
#include "widgets/layout/desk_columns.h"

#include <QBoxLayout>

#include "widgets/theme/app_theme.h"
#include "widgets/layout/wide_watch.h"

namespace {
QWidget* column(const QList<QWidget*>& items, QWidget* parent) {
  auto* w = new QWidget(parent);
  auto* lay = new QVBoxLayout(w);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(AppTheme::spaceM);
  for (QWidget* i : items) lay->addWidget(i);
  return w;
}
}  // namespace

DeskColumns::DeskColumns(const QList<QWidget*>& left, const QList<QWidget*>& right, int endSpace, QWidget* parent)
    : QWidget(parent), _endSpace(endSpace) {
  _outer = new QBoxLayout(QBoxLayout::TopToBottom, this);
  _left = column(left, this);
  _right = column(right, this);
  _outer->addWidget(_left, 1);
  _outer->addWidget(_right, 1);
  _watch = new WideWatch(this, [this](bool wide) { arrange(wide); });
  _watch->check();
}

void DeskColumns::arrange(bool wide) {
  _sideBySide = wide;
  _outer->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
  _outer->setSpacing(wide ? AppTheme::spaceL : _endSpace);
  _outer->setContentsMargins(0, 0, 0, _endSpace);
  // Top alignment keeps the shorter column at its own height beside a taller one; the empty
  // alignment lets it fill its cell again.
  const Qt::Alignment a = wide ? Qt::AlignTop : Qt::Alignment();
  _outer->setAlignment(_left, a);
  _outer->setAlignment(_right, a);
  // Stretch acts along the layout's direction: equal shares of the width side by side, none of the
  // height when stacked.
  _outer->setStretchFactor(_left, wide ? 1 : 0);
  _outer->setStretchFactor(_right, wide ? 1 : 0);
}
