/*
 * Draws a label's text on a single line, cut with an ellipsis to the width of its contents.
 * Painting and the tooltip check both go through shownText(), which elides afresh from text() on
 * each call, so no cut copy is stored that could go stale. The drawn text and the whole one are
 * also reported to DrawnText.
 */
#include "widgets/text/elide_label.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include "widgets/text/drawn_text.h"
#include "core/shown_text.h"

ElideLabel::ElideLabel(QWidget* parent) : ElideLabel(QString(), parent) {}

ElideLabel::ElideLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
  setTextFormat(Qt::PlainText);
  setWordWrap(false);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

namespace {
// The text on one line, as it may be drawn.
QString oneLine(const QString& text) {
  QString one = ShownText::neutral(text);
  one.replace(QLatin1Char('\n'), QLatin1Char(' '));
  return one;
}
}  // namespace

QString ElideLabel::shownText() const {
  const QString one = oneLine(text());
  return fontMetrics().elidedText(one, _mode, contentsRect().width());
}

void ElideLabel::setElideMode(Qt::TextElideMode mode) {
  _mode = mode;
  update();
}

QSize ElideLabel::minimumSizeHint() const {
  const QSize s = QLabel::minimumSizeHint();
  // Twice the width of an ellipsis is enough as a minimum, so a layout may squeeze the label far
  // below its text; a text with a smaller hint keeps that.
  return QSize(qMin(s.width(), fontMetrics().horizontalAdvance(QStringLiteral("…")) * 2), s.height());
}

void ElideLabel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setFont(font());
  p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
  const QString shown = shownText();
  const int flags = int(alignment()) | Qt::TextSingleLine;
  p.drawText(contentsRect(), flags, shown);
  DrawnText::report(this, font(), contentsRect(), flags, oneLine(text()), shown);
}

bool ElideLabel::event(QEvent* e) {
  if (e->type() == QEvent::ToolTip && toolTip().isEmpty()) {
    const QString one = oneLine(text());
    // Both sides are in the one-line form: compared with text() itself, a line break alone would
    // count as a cut.
    if (!one.isEmpty() && shownText() != one) {
      QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(), ShownText::tip(text()), this);
      return true;
    }
  }
  return QLabel::event(e);
}
