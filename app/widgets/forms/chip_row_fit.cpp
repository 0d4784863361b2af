/*
 * Replaces the layout of a scroll area's inner widget with a flow layout, then fixes the area's
 * height to what the flow needs at the viewport's width.
 */
#include "widgets/forms/chip_row_fit.h"

#include <QLayout>
#include <QScrollArea>
#include <QWidget>

#include "widgets/layout/flow_layout.h"

namespace {
const char* const kWraps = "chipRowWraps";
}

void ChipRowFit::wrap(QScrollArea* area) {
  QWidget* row = area ? area->widget() : nullptr;
  if (!row || area->property(kWraps).toBool()) return;
  QList<QWidget*> chips;
  QMargins margins;
  int spacing = 6;
  if (QLayout* line = row->layout()) {
    margins = line->contentsMargins();
    spacing = line->spacing() >= 0 ? line->spacing() : spacing;
    // Deleting a layout item leaves its widget alive, so the chips stay children of the row;
    // stretches and spacers are dropped here.
    while (QLayoutItem* item = line->takeAt(0)) {
      if (QWidget* w = item->widget()) chips << w;
      delete item;
    }
    // A widget holds one layout at a time, so this one goes before the flow is set.
    delete line;
  }
  auto* flow = new FlowLayout(row, spacing, spacing);
  flow->setContentsMargins(margins);
  for (QWidget* chip : chips) flow->addWidget(chip);
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  area->setProperty(kWraps, true);
  fit(area);
}

void ChipRowFit::fit(QScrollArea* area) {
  QWidget* row = area ? area->widget() : nullptr;
  if (!row || !row->layout()) return;
  const int width = area->viewport()->width();
  const int height = row->layout()->heightForWidth(width);
  area->setFixedHeight(height + 2);
  row->resize(width, height);
}
