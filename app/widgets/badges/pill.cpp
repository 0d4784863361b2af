#include "widgets/badges/pill.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include "core/lang.h"
#include "widgets/theme/app_icons.h"
#include "widgets/theme/app_theme.h"

Pill::Pill(const QString& text, Tone tone, const QString& icon, QWidget* parent)
    : QWidget(parent), _text(text), _icon(icon), _tone(tone) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(10, 3, 10, 3);
  row->setSpacing(AppTheme::spaceXs);
  _iconLabel = new QLabel(this);
  _label = new QLabel(this);
  _label->setTextFormat(Qt::PlainText);
  QFont f = _label->font();
  f.setBold(true);
  f.setPixelSize(AppTheme::fontSmall);
  _label->setFont(f);
  row->addWidget(_iconLabel);
  row->addWidget(_label);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  restyle();
  retranslate();
}

void Pill::setText(const QString& text) {
  _text = text;
  retranslate();
}

void Pill::setTone(Tone tone) {
  _tone = tone;
  restyle();
}

QString Pill::shownText() const { return _label->text(); }

void Pill::restyle() {
  AppTheme::setProp(_label, "tone", AppTheme::toneName(_tone));
  _iconLabel->setVisible(!_icon.isEmpty());
  if (!_icon.isEmpty()) _iconLabel->setPixmap(AppIcons::pixmap(_icon, AppTheme::toneInk(_tone), 14));
  update();
}

void Pill::retranslate() { _label->setText(::tr(_text)); }

void Pill::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(e);
}

void Pill::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  path.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
  p.fillPath(path, AppTheme::toneBackground(_tone));
}
