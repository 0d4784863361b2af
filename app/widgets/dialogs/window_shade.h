#pragma once
#include <QColor>
#include <QPixmap>

class QPainter;
class QWidget;

// What an overlay window (a sheet, the alerts popup) shows around its panel: the window below,
// dimmed. A see-through window needs a compositing window manager, and without one every
// see-through pixel turns black and hides the program; so the overlay is opaque and paints a
// picture of the window below itself.
class WindowShade {
public:
  explicit WindowShade(QColor shade) : _shade(shade) {}
  // Takes a new picture of `below`: when the overlay shows, and after the window below moved or
  // was resized (it lays itself out again first).
  void take(QWidget* below);
  // Paints the picture, dimmed, over all of `overlay` (which covers the window below exactly).
  void paint(QPainter& p, const QWidget* overlay) const;

private:
  QColor _shade;
  QPixmap _below;
};
