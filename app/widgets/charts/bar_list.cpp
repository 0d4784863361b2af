/*
 * Draws one row per item, with label and value on a line, then the bar, then the caption.
 * fractions() scales the bars, while rowHeight() drives both the size hints and the step between
 * painted rows, so the layout and the drawing agree. Changes of items, font or language ask for a
 * repaint, and for a new layout where the height may differ.
 */
#include "widgets/charts/bar_list.h"

#include <QEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "core/fmt.h"
#include "core/lang.h"
#include "core/shown_text.h"
#include "widgets/text/drawn_text.h"
#include "widgets/theme/app_theme.h"

namespace {
constexpr int kPadV = 6;
constexpr int kBarGap = 5;
constexpr int kBarHeight = 7;
constexpr int kCaptionGap = 3;

QFont labelFont(const QFont& base) {
  QFont f = base;
  f.setPixelSize(AppTheme::fontBody - 1);
  f.setWeight(QFont::DemiBold);
  return f;
}
QFont valueFont(const QFont& base) {
  QFont f = labelFont(base);
  f.setWeight(QFont::Bold);
  return f;
}
QFont captionFont(const QFont& base) {
  QFont f = base;
  f.setPixelSize(AppTheme::fontSmall);
  f.setWeight(QFont::Normal);
  return f;
}
}  // namespace

BarList::BarList(const QList<BarItem>& items, const QString& prefix, const QColor& barColor, QWidget* parent)
    : QWidget(parent), _items(items), _prefix(prefix), _color(barColor) {
  setObjectName(QStringLiteral("barList"));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Values 50, 200 and -10 give 0.25, 1 and 0. A NaN or infinite value counts as 0, so it neither
// sets the scale nor fills its bar.
QList<double> BarList::fractions() const {
  double max = 0;
  for (const BarItem& i : _items) max = std::max(max, std::isfinite(i.value) ? i.value : 0.0);
  // With no value above 0 the divisor becomes 1, which avoids 0 / 0 and leaves each bar empty.
  if (!(max > 0)) max = 1;
  QList<double> out;
  for (const BarItem& i : _items) out << std::clamp(std::isfinite(i.value) ? i.value / max : 0.0, 0.0, 1.0);
  return out;
}

// Must add up the same steps paintEvent takes, or rows overlap or drift apart. With a value font
// 17 high and a caption font 14 high, a row is 6 + 17 + 5 + 7 + 3 + 14 + 6 = 58.
int BarList::rowHeight() const {
  return kPadV + QFontMetrics(valueFont(font())).height() + kBarGap + kBarHeight + kCaptionGap +
         QFontMetrics(captionFont(font())).height() + kPadV;
}

QSize BarList::sizeHint() const { return QSize(240, rowHeight() * int(_items.size())); }
QSize BarList::minimumSizeHint() const { return QSize(80, rowHeight() * int(_items.size())); }

void BarList::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QList<double> frac = fractions();
  const QFont lf = labelFont(font()), vf = valueFont(font()), cf = captionFont(font());
  const QFontMetrics lm(lf), vm(vf), cm(cf);
  const int w = width();
  int y = 0;
  for (int i = 0; i < _items.size(); ++i) {
    const BarItem& item = _items[i];
    int top = y + kPadV;
    const QString value = _prefix + QLatin1Char(' ') + Fmt::number(item.value);
    // A pixel of room over the measured advance: elidedText measures a little wider than
    // horizontalAdvance and would cut the currency off an amount that fits.
    const int valueW = std::min(vm.horizontalAdvance(value) + 2, w);
    p.setPen(AppTheme::color(AppTheme::ink));
    p.setFont(vf);
    const QRect valueBox(w - valueW, top, valueW, vm.height());
    const QString valueShown = vm.elidedText(value, Qt::ElideLeft, valueW);
    p.drawText(valueBox, Qt::AlignRight | Qt::AlignVCenter, valueShown);
    DrawnText::report(this, vf, valueBox, Qt::AlignRight | Qt::AlignVCenter, value, valueShown);
    p.setFont(lf);
    // The value takes its width first and the label gets what is left after a gap of 8. At w = 100
    // and valueW = 95 that would be -3, hence the floor of 0.
    const int labelW = std::max(0, w - valueW - 8);
    const QRect labelBox(0, top, labelW, vm.height());
    // A name is drawn without the characters that steer the writing direction.
    const QString label = ShownText::neutral(item.label);
    const QString labelShown = lm.elidedText(label, Qt::ElideRight, labelW);
    p.drawText(labelBox, Qt::AlignLeft | Qt::AlignVCenter, labelShown);
    // A label cut with an ellipsis is what the list does with a long name.
    DrawnText::report(this, lf, labelBox, Qt::AlignLeft | Qt::AlignVCenter, label, labelShown, true);
    top += vm.height() + kBarGap;
    const QRectF track(0, top, w, kBarHeight);
    p.setPen(Qt::NoPen);
    p.setBrush(AppTheme::color(AppTheme::line));
    p.drawRoundedRect(track, kBarHeight / 2.0, kBarHeight / 2.0);
    if (frac[i] > 0) {
      p.setBrush(_color);
      // A bar is at least as wide as it is high, so its rounded ends keep their shape: 1% of 200
      // would be 2 pixels and is drawn 7 wide.
      p.drawRoundedRect(QRectF(0, top, std::max(double(kBarHeight), w * frac[i]), kBarHeight), kBarHeight / 2.0,
                        kBarHeight / 2.0);
    }
    top += kBarHeight + kCaptionGap;
    p.setFont(cf);
    p.setPen(AppTheme::color(AppTheme::muted));
    const QRect captionBox(0, top, w, cm.height());
    const QString caption = ::tr(item.caption), captionShown = cm.elidedText(caption, Qt::ElideRight, w);
    p.drawText(captionBox, Qt::AlignLeft | Qt::AlignVCenter, captionShown);
    DrawnText::report(this, cf, captionBox, Qt::AlignLeft | Qt::AlignVCenter, caption, captionShown);
    y += rowHeight();
  }
}

void BarList::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange || e->type() == QEvent::FontChange) {
    // A new font changes rowHeight() and so the size hints, which the parent layout rereads only
    // after updateGeometry().
    updateGeometry();
    update();
  }
  QWidget::changeEvent(e);
}

void BarList::setItems(const QList<BarItem>& items) {
  // The sizes are compared first because this form of std::equal reads as many elements from
  // _items as items holds. A NaN value never equals itself, so a list with one always counts as
  // changed.
  const bool same = items.size() == _items.size() &&
                    std::equal(items.begin(), items.end(), _items.begin(), [](const BarItem& a, const BarItem& b) {
                      return a.label == b.label && a.value == b.value && a.caption == b.caption;
                    });
  if (same) return;
  // Taken before the assignment, after which both sizes would be equal. The height depends only on
  // the number of rows, so new values alone need just a repaint.
  const bool resized = items.size() != _items.size();
  _items = items;
  if (resized) updateGeometry();
  update();
}
