#include "widgets/layout/layout_kit.h"

#include <QPushButton>
#include <QWidget>

#include "widgets/theme/app_theme.h"

bool isWideLayout(const QWidget* w) {
  if (!w) return false;
  return w->window()->width() >= kWideFrom;
}

QMargins deskHeadPad(const QWidget* w) {
  return QMargins(0, isWideLayout(w) ? 0 : AppTheme::spaceL, 0, AppTheme::spaceS);
}

void webDensity(QWidget* w, bool on) {
  if (!w || w->property("dense").toBool() == on) return;
  w->setProperty("dense", on);
  AppTheme::repolishTree(w);
}

QSize btnSize(const QWidget* w, int width, int height) {
  return QSize(width, isWideLayout(w) ? AppTheme::desktopButtonHeight : height);
}

void amberButtonStyle(QPushButton* b, QSize minimumSize) {
  if (!b) return;
  // The desktop-button size rule (40 high, corners 8); the sheet is applied first so the minimum
  // given here is not overwritten by it.
  b->setProperty("web", true);
  AppTheme::setProp(b, "kind", QStringLiteral("amber"));
  b->ensurePolished();
  b->setMinimumSize(minimumSize);
}
