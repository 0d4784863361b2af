#include "widgets/text/one_line.h"

#include <QPainter>

#include "core/shown_text.h"
#include "widgets/text/drawn_text.h"

OneLine::OneLine(const QString& text, QWidget* parent) : QLabel(text, parent) {
  setTextFormat(Qt::PlainText);
  setWordWrap(false);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

qreal OneLine::shownPixelSize() const {
  const QFontInfo info(font());
  const qreal base = info.pixelSize();
  const int need = fontMetrics().horizontalAdvance(text());
  const int have = contentsRect().width();
  if (need <= have || need <= 0) return base;
  return qMax<qreal>(1.0, base * have / need);
}

void OneLine::setAskWholeWidth(bool on) {
  _askWhole = on;
  updateGeometry();
}

QSize OneLine::minimumSizeHint() const {
  const QSize whole = QLabel::minimumSizeHint();
  return _askWhole ? whole : QSize(0, whole.height());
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
