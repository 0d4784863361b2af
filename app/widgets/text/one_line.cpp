/*
 * Fits a text on one line by scaling its font to the width at hand. shownPixelSize() works out the
 * size from the room and the need, floorPixelSize() bounds it from below, and floorWidth() turns
 * that bound into the minimum width asked of layouts.
 */
#include "widgets/text/one_line.h"

#include <QPainter>

#include "core/shown_text.h"
#include "widgets/text/drawn_text.h"

OneLine::OneLine(const QString& text, QWidget* parent) : QLabel(text, parent) {
  setTextFormat(Qt::PlainText);
  setWordWrap(false);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

namespace {
// Smaller than this a figure is hard to read at a glance.
constexpr qreal kFloorShare = 0.75;
constexpr qreal kFloorPixels = 10;
}  // namespace

qreal OneLine::floorPixelSize() const {
  const qreal base = QFontInfo(font()).pixelSize();
  // A 16 px font has its floor at 12; a 12 px font at 10, as three quarters would be 9; an 8 px
  // font at 8, since the floor must not exceed the label's own size.
  return qMin(base, qMax(base * kFloorShare, kFloorPixels));
}

int OneLine::floorWidth() const {
  QFont f = font();
  f.setPixelSize(qMax(1, int(floorPixelSize())));
  const QMargins m = contentsMargins();
  return QFontMetrics(f).horizontalAdvance(ShownText::neutral(text())) + m.left() + m.right() + 2 * margin() + 1;
}

qreal OneLine::shownPixelSize() const {
  const QFontInfo info(font());
  const qreal base = info.pixelSize();
  const int need = fontMetrics().horizontalAdvance(text());
  const int have = contentsRect().width();
  if (need <= have || need <= 0) return base;
  // A 16 px text that needs 200 px and has 180 gives 14.4, which paintEvent() draws at 14, as a
  // font takes whole pixels. With 100 px the ratio gives 8 and the floor of 12 holds.
  return qMax(floorPixelSize(), base * have / need);
}

void OneLine::setAskWholeWidth(bool on) {
  _askWhole = on;
  updateGeometry();
}

QSize OneLine::minimumSizeHint() const {
  const QSize whole = QLabel::minimumSizeHint();
  return _askWhole ? whole : QSize(qMin(whole.width(), floorWidth()), whole.height());
}

void OneLine::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QFont f = font();
  const qreal size = shownPixelSize();
  if (size < QFontInfo(font()).pixelSize()) f.setPixelSize(qMax(1, int(size)));
  p.setFont(f);
  p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
  const int flags = int(alignment()) | Qt::TextSingleLine;
  const QString shown = ShownText::neutral(text());
  p.drawText(contentsRect(), flags, shown);
  DrawnText::report(this, f, contentsRect(), flags, shown, shown, false, size / qMax<qreal>(1, QFontInfo(font()).pixelSize()));
}
