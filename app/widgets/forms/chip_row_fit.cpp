#include "widgets/forms/chip_row_fit.h"

#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>

#include "widgets/layout/flow_layout.h"

namespace {
const char* const kWraps = "chipRowWraps";
}

void ChipRowFit::wrap(QScrollArea* area) {
  QWidget* row = area ? area->widget() : nullptr;
  if (!row || wraps(area)) return;
  QList<QWidget*> chips;
  QMargins margins;
  int spacing = 6;
  if (QLayout* line = row->layout()) {
    margins = line->contentsMargins();
    spacing = line->spacing() >= 0 ? line->spacing() : spacing;
    while (QLayoutItem* item = line->takeAt(0)) {
      if (QWidget* w = item->widget()) chips << w;
      delete item;
    }
    delete line;
  }
  auto* flow = new FlowLayout(row, spacing, spacing);
  flow->setContentsMargins(margins);
  for (QWidget* chip : chips) flow->addWidget(chip);
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  area->setProperty(kWraps, true);
  fit(area);
}

bool ChipRowFit::wraps(const QScrollArea* area) { return area && area->property(kWraps).toBool(); }

void ChipRowFit::fit(QScrollArea* area) {
  QWidget* row = area ? area->widget() : nullptr;
  if (!row || !row->layout()) return;
  if (wraps(area)) {
    const int width = area->viewport()->width();
    const int height = row->layout()->heightForWidth(width);
    area->setFixedHeight(height + 2);
    row->resize(width, height);
    return;
  }
  const QSize hint = row->sizeHint();
  // The scroll bar takes room only while the chips are wider than the area, and then it goes
  // below them rather than over them.
  const bool scrolls = hint.width() > area->width();
  const int bar = scrolls ? area->horizontalScrollBar()->sizeHint().height() : 0;
  area->setFixedHeight(hint.height() + bar + 2);
  row->resize(qMax(hint.width(), area->viewport()->width()), hint.height());
}
