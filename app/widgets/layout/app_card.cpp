/*
 * Paints a rounded card around a body column, with an optional row number at its left. A tap
 * action turns on focus, the hand cursor and the pressed, hover and marked looks; mouse and
 * keyboard both end in tap(). The number is read again when the serial changes, the card gets
 * another parent or it is shown.
 */
#include "widgets/layout/app_card.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "widgets/theme/app_theme.h"
#include "widgets/tables/row_serial.h"

AppCard::AppCard(QWidget* child, QWidget* parent) : QWidget(parent), _body(new QWidget(this)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(AppTheme::spaceM, AppTheme::spaceM, AppTheme::spaceM, AppTheme::spaceM);
  row->setSpacing(0);
  _serialLabel = new QLabel(this);
  _serialLabel->setObjectName(QStringLiteral("rowSerial"));
  _serialLabel->setTextFormat(Qt::PlainText);
  _serialLabel->setProperty("look", QStringLiteral("serial"));
  _serialLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  _serialLabel->hide();
  row->addWidget(_serialLabel);
  _bodyLayout = new QVBoxLayout(_body);
  _bodyLayout->setContentsMargins(0, 0, 0, 0);
  _bodyLayout->setSpacing(AppTheme::spaceS);
  row->addWidget(_body, 1);
  setChild(child);
  readSerial();
}

void AppCard::setChild(QWidget* child) {
  // Setting the same child again must stop here, or the child would be deleted while still in use.
  // A different child replaces the old one, which the card deletes; null leaves the body empty.
  if (_child == child) return;
  if (_child) {
    _bodyLayout->removeWidget(_child);
    // Deleted later, so a child may be replaced from within one of its own signals.
    _child->deleteLater();
  }
  _child = child;
  if (child) _bodyLayout->addWidget(child);
}

void AppCard::setPadding(const QMargins& m) { layout()->setContentsMargins(m); }
QMargins AppCard::padding() const { return layout()->contentsMargins(); }

void AppCard::setColor(const QColor& c) {
  _color = c;
  update();
}
// Until a valid colour is set, the theme's white is looked up at each call.
QColor AppCard::color() const { return _color.isValid() ? _color : AppTheme::color(AppTheme::white); }

void AppCard::setOnTap(std::function<void()> onTap) {
  _onTap = std::move(onTap);
  // An empty function makes the card plain again: no focus, no hand cursor and no tint.
  setFocusPolicy(_onTap ? Qt::StrongFocus : Qt::NoFocus);
  setCursor(_onTap ? Qt::PointingHandCursor : Qt::ArrowCursor);
  setAttribute(Qt::WA_Hover, bool(_onTap));
  update();
}

void AppCard::readSerial() {
  const auto s = RowSerial::of(this);
  // A missing serial and a number of 0 or less both count as no number.
  const int number = s && s->number > 0 ? s->number : 0;
  if (number > 0) {
    _serialLabel->setText(QString::number(number));
    // Rounded up so the digits are not cut: a width of 23.2 gives 24 pixels.
    _serialLabel->setFixedWidth(qCeil(s->width));
    _serialLabel->show();
    // Cards nested in this one belong to the same row and show no number of their own.
    RowSerial::place(_body, RowSerial{0, 0});
  } else {
    _serialLabel->hide();
    RowSerial::clear(_body);
  }
  _serial = number;
}

bool AppCard::event(QEvent* e) {
  if (e->type() == RowSerial::changeEventType() || e->type() == QEvent::ParentChange || e->type() == QEvent::Show)
    readSerial();
  return QWidget::event(e);
}

void AppCard::tap() {
  if (!_onTap) return;
  _onTap();
}

void AppCard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // A pen is centred on its path, so the half-pixel inset puts a 1-pixel border on whole pixels.
  const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath path;
  path.addRoundedRect(r, AppTheme::radius, AppTheme::radius);
  p.fillPath(path, color());
  // The row a chooser's Enter takes (ChooserMark) is tinted and ringed as the focused one is.
  const bool marked = _onTap && property("marked").toBool();
  if (_onTap && (_pressed || _hover || marked)) {
    QColor ink = AppTheme::color(AppTheme::primary);
    // The strongest state wins: a card both pressed and marked gets 0.10, a marked one under the
    // pointer 0.08.
    ink.setAlphaF(_pressed ? 0.10 : marked ? 0.08 : 0.04);
    p.fillPath(path, ink);
  }
  const bool focused = _onTap && (hasFocus() || marked);
  p.setPen(QPen(AppTheme::color(focused ? AppTheme::focusGreen : AppTheme::border), focused ? 2 : 1));
  p.drawPath(path);
}

void AppCard::mousePressEvent(QMouseEvent* e) {
  // Without a tap action the press goes to the base class, which lets it pass on to the parent.
  if (!_onTap || e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
  _pressed = true;
  update();
}

void AppCard::mouseReleaseEvent(QMouseEvent* e) {
  if (!_onTap || e->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(e);
  const bool was = _pressed;
  _pressed = false;
  update();
  // A tap needs the press and the release both on the card; dragging off before letting go cancels
  // it. The callback comes last, after the card's own state is settled.
  if (was && rect().contains(e->position().toPoint())) tap();
}

void AppCard::keyPressEvent(QKeyEvent* e) {
  if (_onTap && (e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
    tap();
    return;
  }
  QWidget::keyPressEvent(e);
}

void AppCard::enterEvent(QEnterEvent*) {
  // Kept even without a tap action, so a card given one while under the pointer is tinted at once.
  _hover = true;
  if (_onTap) update();
}

void AppCard::leaveEvent(QEvent*) {
  _hover = false;
  _pressed = false;
  if (_onTap) update();
}
