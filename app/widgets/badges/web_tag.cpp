/*
 * Shows a translated text on a rounded block of colour: the child label draws the text, and
 * paintEvent() fills the block behind it. The untranslated text stays in _text, so a change of
 * language can look it up afresh.
 */
#include "widgets/badges/web_tag.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include "core/lang.h"
#include "widgets/theme/app_theme.h"

WebTag::WebTag(const QString& text, const QColor& color, const QColor& textColor, QWidget* parent)
    : QWidget(parent), _text(text), _color(color) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(8, 2, 8, 2);
  _label = new QLabel(this);
  _label->setTextFormat(Qt::PlainText);
  QFont f = _label->font();
  f.setPixelSize(AppTheme::fontCaption);
  f.setWeight(QFont::DemiBold);
  _label->setFont(f);
  QPalette pal = _label->palette();
  // The text colour lives in the label's own palette from here on; only the background colour is
  // kept as a field, for paintEvent().
  pal.setColor(QPalette::WindowText, textColor);
  _label->setPalette(pal);
  row->addWidget(_label);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  retranslate();
}

QString WebTag::shownText() const { return _label->text(); }
void WebTag::retranslate() { _label->setText(::tr(_text)); }

void WebTag::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(e);
}

void WebTag::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  path.addRoundedRect(QRectF(rect()), 6, 6);
  p.fillPath(path, _color);
}
