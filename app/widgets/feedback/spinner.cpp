/*
 * Draws a turning arc on a fixed square: showing the widget starts a timer, each tick moves the
 * angle on and asks for a repaint, and hiding the widget stops the timer.
 */
#include "widgets/feedback/spinner.h"

#include <QPainter>
#include <QTimer>

#include "widgets/theme/app_theme.h"

Spinner::Spinner(int size, QWidget* parent)
    : QWidget(parent), _size(size), _color(AppTheme::color(AppTheme::spinnerGreen)), _timer(new QTimer(this)) {
  setFixedSize(size, size);
  _timer->setInterval(40);
  connect(_timer, &QTimer::timeout, this, [this] {
    _angle = (_angle + 30) % 360;
    update();
  });
}

void Spinner::setColor(const QColor& c) {
  _color = c;
  update();
}

bool Spinner::spinning() const { return _timer->isActive(); }

void Spinner::showEvent(QShowEvent*) { _timer->start(); }
void Spinner::hideEvent(QHideEvent*) { _timer->stop(); }

void Spinner::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal pen = qMax(2.0, _size / 10.0);
  QPen line(_color, pen, Qt::SolidLine, Qt::RoundCap);
  p.setPen(line);
  const QRectF r = QRectF(rect()).adjusted(pen, pen, -pen, -pen);
  // drawArc counts in sixteenths of a degree, anticlockwise when positive, so the minus sign turns
  // the arc clockwise.
  p.drawArc(r, -_angle * 16, 270 * 16);
}
