/*
 * Turns a shape and a colour into a QIcon that is stroked afresh at the size asked for. icon()
 * puts both in an Engine, whose paint() sets the pen and the scale before draw() strokes the
 * shape. pixmap() runs the same paint() on a transparent pixmap, so both routes give the same
 * picture.
 */
#include "widgets/line_icon.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {
// Every shape is drawn on a 24 × 24 grid and scaled to the requested size.
void draw(QPainter& p, LineIcon::Shape shape) {
  // Relies on the pen, the empty brush and the scale set by the caller.
  switch (shape) {
    case LineIcon::Search:
      p.drawEllipse(QPointF(10.5, 10.5), 6, 6);
      p.drawLine(QPointF(15, 15), QPointF(20, 20));
      break;
    case LineIcon::Clear:
      p.drawLine(QPointF(7, 7), QPointF(17, 17));
      p.drawLine(QPointF(17, 7), QPointF(7, 17));
      break;
    case LineIcon::Keyboard: {
      p.drawRoundedRect(QRectF(3, 6, 18, 12), 2, 2);
      // Five dots to a row, from x 6.5 to 17.5, centred in the frame that runs from 3 to 21.
      for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 5; ++col) p.drawPoint(QPointF(6.5 + col * 2.75, 9.5 + row * 2.5));
      p.drawLine(QPointF(8, 15), QPointF(16, 15));
      break;
    }
    case LineIcon::ChevronDown:
      p.drawPolyline(QPolygonF({QPointF(6, 9), QPointF(12, 15), QPointF(18, 9)}));
      break;
    case LineIcon::FirstPage:
      p.drawLine(QPointF(7, 6), QPointF(7, 18));
      p.drawPolyline(QPolygonF({QPointF(16, 6), QPointF(10, 12), QPointF(16, 18)}));
      break;
    case LineIcon::Previous:
      p.drawPolyline(QPolygonF({QPointF(15, 6), QPointF(9, 12), QPointF(15, 18)}));
      break;
    case LineIcon::Next:
      p.drawPolyline(QPolygonF({QPointF(9, 6), QPointF(15, 12), QPointF(9, 18)}));
      break;
    case LineIcon::LastPage:
      p.drawLine(QPointF(17, 6), QPointF(17, 18));
      p.drawPolyline(QPolygonF({QPointF(8, 6), QPointF(14, 12), QPointF(8, 18)}));
      break;
    case LineIcon::Eye:
    case LineIcon::EyeOff: {
      QPainterPath eye;
      // A quadratic curve goes only halfway to its control point: the upper lid, pulled towards y
      // 2, peaks at y 7.
      eye.moveTo(2, 12);
      eye.quadTo(12, 2, 22, 12);
      eye.quadTo(12, 22, 2, 12);
      p.drawPath(eye);
      p.drawEllipse(QPointF(12, 12), 3, 3);
      if (shape == LineIcon::EyeOff) p.drawLine(QPointF(4, 20), QPointF(20, 4));
      break;
    }
    case LineIcon::Lock:
      p.drawRoundedRect(QRectF(5, 11, 14, 10), 2, 2);
      // Arc angles are in sixteenths of a degree. This upper half ends at (8, 10) and (16, 10),
      // where the two short lines carry it down to the body.
      p.drawArc(QRectF(8, 4, 8, 12), 0, 180 * 16);
      p.drawLine(QPointF(8, 10), QPointF(8, 11));
      p.drawLine(QPointF(16, 10), QPointF(16, 11));
      break;
  }
}

class Engine : public QIconEngine {
public:
  Engine(LineIcon::Shape shape, QColor color) : _shape(shape), _color(color) {}
  void paint(QPainter* p, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    QColor c = _color;
    // Replaces the colour's own alpha; the other modes paint in the colour as given.
    if (mode == QIcon::Disabled) c.setAlphaF(0.38f);
    QPen pen(c, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    // Moved before scaling, or the offset would be scaled too. The pen scales with the grid: its
    // width of 2 becomes 4 in a 48-pixel icon.
    p->translate(rect.topLeft());
    p->scale(rect.width() / 24.0, rect.height() / 24.0);
    p->setPen(pen);
    p->setBrush(Qt::NoBrush);
    draw(*p, _shape);
    p->restore();
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    QPixmap pm(size);
    // A new pixmap's pixels are undefined until filled.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    paint(&p, QRect(QPoint(0, 0), size), mode, state);
    return pm;
  }
  QIconEngine* clone() const override { return new Engine(_shape, _color); }

private:
  LineIcon::Shape _shape;
  QColor _color;
};
}  // namespace

// The QIcon takes ownership of the engine.
QIcon LineIcon::icon(Shape shape, const QColor& color) { return QIcon(new Engine(shape, color)); }
