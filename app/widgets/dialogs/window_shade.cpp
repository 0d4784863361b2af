#include "widgets/dialogs/window_shade.h"

#include <QPainter>
#include <QWidget>

void WindowShade::take(QWidget* below) {
  if (below && below->isVisible()) _below = below->grab();
}

void WindowShade::paint(QPainter& p, const QWidget* overlay) const {
  const QRect all = overlay->rect();
  // Where the picture does not reach yet (a resize not laid out), the window's own colour.
  p.fillRect(all, overlay->palette().window());
  if (!_below.isNull()) p.drawPixmap(0, 0, _below);
  p.fillRect(all, _shade);
}
