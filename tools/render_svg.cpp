// Renders an SVG to a square PNG: render_svg in.svg out.png size
// Used for the logo: the SVG is the source, the PNG is what the screens load.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc != 4) {
    std::fprintf(stderr, "usage: render_svg in.svg out.png size\n");
    return 2;
  }
  QSvgRenderer svg(QString::fromLocal8Bit(argv[1]));
  if (!svg.isValid()) return 1;
  const int size = QByteArray(argv[3]).toInt();
  QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  svg.render(&p);
  p.end();
  return img.save(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
}
