/*
 * Shows a percentage change as a rounded badge with an arrow. setChange() derives tone, arrow and
 * text from the number, and painting uses only the stored tone.
 */
#include "widgets/badges/change_badge.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "widgets/theme/app_icons.h"
#include "widgets/theme/app_theme.h"

namespace {
// A change that is not a number (a division by a zero base upstream) reads as no change.
double clean(double change) { return std::isfinite(change) ? change : 0.0; }
}  // namespace

Tone ChangeBadge::toneFor(double change) {
  change = clean(change);
  // The limit itself counts as a change: -0.5 is bad, while -0.4 is neutral though its text reads
  // 0.4%.
  if (change == 0 || std::fabs(change) < 0.5) return Tone::neutral;
  return change > 0 ? Tone::ok : Tone::bad;
}

// Zero points up, and so does a value that is not finite.
bool ChangeBadge::arrowUp(double change) { return clean(change) >= 0; }

// The sign is dropped: -12.4 reads 12%, and only arrow and tone show the direction.
QString ChangeBadge::textFor(double change) {
  const double m = std::fabs(clean(change));
  // The number of decimals is chosen before rounding: 9.96 reads 10.0%.
  return QString::number(m, 'f', m >= 10 ? 0 : 1) + QLatin1Char('%');
}

ChangeBadge::ChangeBadge(double change, QWidget* parent) : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(6, 2, 8, 2);
  row->setSpacing(2);
  _arrow = new QLabel(this);
  _arrow->setObjectName(QStringLiteral("changeArrow"));
  _label = new QLabel(this);
  _label->setObjectName(QStringLiteral("changeText"));
  _label->setTextFormat(Qt::PlainText);
  QFont f = _label->font();
  f.setPixelSize(AppTheme::fontCaption);
  f.setBold(true);
  _label->setFont(f);
  row->addWidget(_arrow);
  row->addWidget(_label);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setChange(change);
}

void ChangeBadge::setChange(double change) {
  // Going from 12.1 to 12.3 changes nothing visible, so the work is skipped. An empty label marks
  // the first call, which must always fill the badge.
  if (!_label->text().isEmpty() && textFor(change) == _label->text() && toneFor(change) == _tone &&
      arrowUp(change) == _up)
    return;
  _tone = toneFor(change);
  _up = arrowUp(change);
  _label->setText(textFor(change));
  AppTheme::setProp(_label, "tone", AppTheme::toneName(_tone));
  _arrow->setPixmap(AppIcons::pixmap(_up ? QStringLiteral("arrow_up_right") : QStringLiteral("arrow_down_right"),
                                     AppTheme::toneInk(_tone), 12));
  _arrow->setProperty("icon", _up ? QStringLiteral("arrow_up_right") : QStringLiteral("arrow_down_right"));
  // The background depends on the tone and is painted by this widget, not by the labels.
  update();
}

QString ChangeBadge::text() const { return _label->text(); }

void ChangeBadge::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  // A radius of half the height makes the ends full half circles.
  path.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
  p.fillPath(path, AppTheme::toneBackground(_tone));
}
