#include "widgets/layout/screen_kit.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

void centreColumn(QWidget* page, QWidget* column) {
  auto* holder = new QWidget();
  auto* hl = new QHBoxLayout(holder);
  hl->addStretch();
  hl->addWidget(column, 1);
  hl->addStretch();
  auto* inner = new QWidget();
  auto* outer = new QVBoxLayout(inner);
  outer->addStretch();
  outer->addWidget(holder);
  outer->addStretch();
  auto* scroll = new QScrollArea();
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidget(inner);
  auto* lay = new QVBoxLayout(page);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->addWidget(scroll);
}

void scaleFont(QWidget* w, double factor, int weight) {
  QFont f = w->font();
  if (f.pointSizeF() > 0) f.setPointSizeF(f.pointSizeF() * factor);
  else if (f.pixelSize() > 0) f.setPixelSize(qRound(f.pixelSize() * factor));
  if (weight >= 0) f.setWeight(QFont::Weight(weight));
  w->setFont(f);
}
