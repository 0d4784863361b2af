/*
 * Builds a row of logo picture, gap and two-part name, all sized from one height given at
 * construction. The logo is drawn once into a pixmap there, and whether that gave a picture is
 * remembered for callers.
 */
#include "widgets/theme/brand_mark.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include "widgets/theme/app_theme.h"

namespace {
QPixmap roundedLogo(int side) {
  const QImage src(QStringLiteral(":/brand/logo.png"));
  if (src.isNull()) return {};
  // Drawn in device pixels to stay sharp on dense screens: side 40 at ratio 1.5 gives 60 pixels,
  // and setting the ratio on the pixmap brings it back to 40 logical ones.
  const qreal dpr = qApp ? qApp->devicePixelRatio() : 1.0;
  const int px = qRound(side * dpr);
  QImage out(px, px, QImage::Format_ARGB32_Premultiplied);
  out.fill(Qt::transparent);
  QPainter p(&out);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  QPainterPath clip;
  clip.addRoundedRect(QRectF(0, 0, px, px), px * 0.22, px * 0.22);
  p.setClipPath(clip);
  p.drawImage(QRect(0, 0, px, px), src);
  p.end();
  QPixmap pm = QPixmap::fromImage(out);
  pm.setDevicePixelRatio(dpr);
  return pm;
}
}  // namespace

BrandMark::BrandMark(int height, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("brandMark"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  _logo = new QLabel(this);
  _logo->setFixedSize(height, height);
  const QPixmap pm = roundedLogo(height);
  // A null pixmap leaves the fixed square empty, so the name keeps its place.
  _hasLogo = !pm.isNull();
  _logo->setPixmap(pm);
  row->addWidget(_logo);
  row->addSpacing(qRound(height * 0.22));
  // The name is the product's own word in both languages.
  _first = new QLabel(QStringLiteral("Calv"), this);
  _last = new QLabel(QStringLiteral("ora"), this);
  QFont f = font();
  // Height 40 gives 17 pixels; height 16 would give 7, so the floor of 8 applies.
  f.setPixelSize(qMax(8, qRound(height * 0.42)));
  f.setWeight(QFont::ExtraBold);
  for (QLabel* l : {_first, _last}) {
    l->setTextFormat(Qt::PlainText);
    l->setFont(f);
    row->addWidget(l, 0, Qt::AlignVCenter);
  }
  _first->setProperty("look", QStringLiteral("brand"));
  _last->setProperty("look", QStringLiteral("brandAccent"));
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QString BrandMark::name() const { return _first->text() + _last->text(); }
