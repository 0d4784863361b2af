/*
 * Multiplies a font's size in whichever unit it carries; a negative weight keeps the weight it
 * had.
 */
#include "screens/screen_fonts.h"

#include <QWidget>

void scaleFont(QWidget* w, double factor, int weight) {
  QFont f = w->font();
  if (f.pointSizeF() > 0) f.setPointSizeF(f.pointSizeF() * factor);
  else if (f.pixelSize() > 0) f.setPixelSize(qRound(f.pixelSize() * factor));
  if (weight >= 0) f.setWeight(QFont::Weight(weight));
  w->setFont(f);
}
