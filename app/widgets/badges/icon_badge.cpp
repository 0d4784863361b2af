/*
 * Paints a rounded square in the tone's background with a centred icon in its ink. The setters
 * only store the new value and call update(), so a change shows at the next paint event.
 */
#include "widgets/badges/icon_badge.h"

#include <QPainter>
#include <QPainterPath>

#include "widgets/theme/app_icons.h"
#include "widgets/theme/app_theme.h"

IconBadge::IconBadge(const QString& icon, Tone tone, int size, QWidget* parent)
    : QWidget(parent), _icon(icon), _tone(tone), _size(size) {
  setFixedSize(size, size);
}

void IconBadge::setIcon(const QString& icon) {
  _icon = icon;
  update();
}

void IconBadge::setTone(Tone tone) {
  if (tone == _tone) return;
  _tone = tone;
  update();
}

void IconBadge::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  // The corner shrinks with small badges: at a size of 20 it is at most 5.6, however large the
  // theme's radius is.
  const qreal r = qMin<qreal>(AppTheme::radius, _size * 0.28);
  path.addRoundedRect(QRectF(rect()), r, r);
  p.fillPath(path, AppTheme::toneBackground(_tone));
  const int side = qRound(_size * 0.5);
  const QPixmap pm = AppIcons::pixmap(_icon, AppTheme::toneInk(_tone), side);
  p.drawPixmap(QRect((width() - side) / 2, (height() - side) / 2, side, side), pm);
}
