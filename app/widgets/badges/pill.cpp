/*
 * Lays an optional icon and a translated label in a row and paints a tone-coloured capsule behind
 * them. Two refresh paths keep it current: restyle() redoes what depends on the tone, while
 * retranslate() rebuilds the label from the stored text and arguments after a new text, width
 * limit or language.
 */
#include "widgets/badges/pill.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "core/lang.h"
#include "widgets/text/figure_lines.h"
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

// Empty arguments replace those of an earlier text, so none of them can fill a place in the new
// one.
void Pill::setText(const QString& text) { setText(text, {}); }

void Pill::setText(const QString& text, const TrArgs& args) {
  _text = text;
  _args = args;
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
  // The icon's colour is part of the pixmap, so each change of tone has to fetch it again.
  if (!_icon.isEmpty()) _iconLabel->setPixmap(AppIcons::pixmap(_icon, AppTheme::toneInk(_tone), 14));
  update();
}

void Pill::setMostWidth(int width) {
  _most = width;
  retranslate();
}

void Pill::retranslate() {
  const QString text = ::tr(_text, _args);
  if (_most <= 0) {
    _label->setText(text);
    return;
  }
  const QMargins m = layout()->contentsMargins();
  int room = _most - m.left() - m.right();
  // The text gets what margins, icon and gap leave: with a limit of 100 and an icon, 100 - 20 - 14
  // = 66, less the spacing.
  if (!_icon.isEmpty()) room -= 14 + layout()->spacing();
  _label->setText(FigureLines::stack(text, _label->fontMetrics(), room));
  _label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void Pill::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(e);
}

void Pill::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  // A figure stacked on several lines keeps corners no rounder than a one-line pill's, which
  // would cut into its text.
  const qreal radius = std::min(height() / 2.0, 12.0);
  path.addRoundedRect(QRectF(rect()), radius, radius);
  p.fillPath(path, AppTheme::toneBackground(_tone));
}
