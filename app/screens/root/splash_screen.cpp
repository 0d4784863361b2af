/*
 * Stacks the brand mark over the spinner, held in the middle by equal stretches above and below.
 */
#include "screens/root/splash_screen.h"

#include <QVBoxLayout>

#include "widgets/theme/brand_mark.h"
#include "widgets/feedback/spinner.h"

SplashScreen::SplashScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("splashScreen"));
  // The automatic fill paints the palette's Window colour, so the white ground needs both this and
  // the changed palette.
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, Qt::white);
  setPalette(p);
  auto* lay = new QVBoxLayout(this);
  lay->addStretch();
  lay->addWidget(new BrandMark(58), 0, Qt::AlignHCenter);
  lay->addSpacing(24);
  lay->addWidget(new Spinner(24), 0, Qt::AlignHCenter);
  lay->addStretch();
}
