#include "widgets/layout/screen_kit.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

void centreColumn(QWidget* page, QWidget* column) {
  auto* holder = new QWidget();
  auto* hl = new QHBoxLayout(holder);
  // The column brings its own margins; a narrow window gives it every pixel it has.
  hl->setContentsMargins(0, 0, 0, 0);
  hl->setSpacing(0);
  hl->addStretch();
  hl->addWidget(column, 1);
  hl->addStretch();
  auto* inner = new QWidget();
  auto* outer = new QVBoxLayout(inner);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addStretch();
  outer->addWidget(holder);
  outer->addStretch();
  auto* scroll = new QScrollArea();
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidget(inner);
  // The page's own background shows through; the frame is no stop of the focus order.
  inner->setAutoFillBackground(false);
  scroll->setFocusPolicy(Qt::NoFocus);
  auto* lay = new QVBoxLayout(page);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->addWidget(scroll);
}
