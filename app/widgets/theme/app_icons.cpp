/*
 * Turns SVG resources into tinted pixmaps and icons. source() reads and keeps the bytes of a file,
 * pixmap() colours and renders them once for a given name, colour, size and screen ratio, and
 * icon() is put together from pixmap().
 */
#include "widgets/theme/app_icons.h"

#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

namespace {
QByteArray source(const QString& name) {
  static QHash<QString, QByteArray> cache;
  auto it = cache.constFind(name);
  if (it != cache.constEnd()) return it.value();
  QFile f(QStringLiteral(":/icons/") + name + QStringLiteral(".svg"));
  QByteArray data = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  // A file that cannot be opened is kept as empty bytes, so an unknown name is looked for only
  // once.
  cache.insert(name, data);
  return data;
}
}  // namespace

bool AppIcons::exists(const QString& name) { return !source(name).isEmpty(); }

QPixmap AppIcons::pixmap(const QString& name, const QColor& color, int size) {
  static QHash<QString, QPixmap> cache;
  const qreal dpr = qApp ? qApp->devicePixelRatio() : 1.0;
  const QString key = name + QLatin1Char('|') + color.name(QColor::HexArgb) + QLatin1Char('|') +
                      QString::number(size) + QLatin1Char('|') + QString::number(dpr);
  auto it = cache.constFind(key);
  if (it != cache.constEnd()) return it.value();
  QByteArray svg = source(name);
  if (svg.isEmpty() || size <= 0) return {};
  // The SVG gets the colour without its alpha; the painter's opacity adds that below.
  svg.replace("currentColor", color.name(QColor::HexRgb).toLatin1());
  QSvgRenderer r(svg);
  // At a ratio of 1.5 an 18 px icon is drawn 27 pixels wide; setDevicePixelRatio() below makes it
  // count as 18 again.
  const int side = qRound(size * dpr);
  QImage img(side, side, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  {
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    if (color.alpha() < 255) p.setOpacity(color.alphaF());
    r.render(&p);
  }
  QPixmap pm = QPixmap::fromImage(img);
  pm.setDevicePixelRatio(dpr);
  cache.insert(key, pm);
  return pm;
}

QIcon AppIcons::icon(const QString& name, const QColor& color, const QColor& disabledColor, int size) {
  QIcon icon;
  icon.addPixmap(pixmap(name, color, size), QIcon::Normal);
  icon.addPixmap(pixmap(name, color, size), QIcon::Active);
  icon.addPixmap(pixmap(name, disabledColor, size), QIcon::Disabled);
  return icon;
}
