#include "widgets/tiles/tile_row.h"

#include <QHBoxLayout>

TileRow::TileRow(const QList<QWidget*>& tiles, int gap, QWidget* parent) : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(gap);
  for (QWidget* t : tiles) {
    // Ignoring the tiles' own width hints is what makes the shares equal.
    QSizePolicy sp = t->sizePolicy();
    sp.setHorizontalPolicy(QSizePolicy::Ignored);
    sp.setVerticalPolicy(QSizePolicy::Preferred);
    t->setSizePolicy(sp);
    row->addWidget(t, 1);
  }
}
