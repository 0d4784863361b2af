/*
 * Breaks plain text into a bounded number of lines and draws them itself. Height, painting and the
 * tooltip test all go through linesFor(), which keeps the results for two widths and calls
 * breakLines() for a new one, so what is measured is what is drawn. A change of text, font or line
 * bound discards both results.
 */
#include "widgets/text/clamp_label.h"

#include <QHelpEvent>
#include <QPainter>
#include <QTextLayout>
#include <QToolTip>

#include "widgets/text/drawn_text.h"
#include "core/shown_text.h"

ClampLabel::ClampLabel(int maxLines, QWidget* parent) : QLabel(parent), _maxLines(qMax(1, maxLines)) {
  setTextFormat(Qt::PlainText);
  setWordWrap(true);
  // Ignored lets a layout give the label any width, whatever its hint; the height then follows
  // from that width.
  QSizePolicy p(QSizePolicy::Ignored, QSizePolicy::Preferred);
  p.setHeightForWidth(true);
  setSizePolicy(p);
}

void ClampLabel::setMaxLines(int maxLines) {
  // With a bound of 0 the test for the last line in breakLines() would never hold, and the lines
  // would run on without limit.
  maxLines = qMax(1, maxLines);
  if (maxLines == _maxLines) return;
  _maxLines = maxLines;
  for (Broken& b : _broken) b.width = -1;
  updateGeometry();
  update();
}

QStringList ClampLabel::linesFor(int width, bool* cut) const {
  // A new text or font breaks every width again.
  if (text() != _brokenText || font() != _brokenFont) {
    _brokenText = text();
    _brokenFont = font();
    for (Broken& b : _broken) b.width = -1;
  }
  for (const Broken& b : _broken)
    if (b.width == width) {
      if (cut) *cut = b.cut;
      return b.lines;
    }
  // The two slots are overwritten in turn: after widths 200 and 300, a width of 250 replaces 200.
  Broken& b = _broken[_older];
  _older = 1 - _older;
  b.width = width;
  b.lines = breakLines(width, &b.cut);
  if (cut) *cut = b.cut;
  return b.lines;
}

QStringList ClampLabel::breakLines(int width, bool* cut) const {
  QStringList out;
  if (cut) *cut = false;
  // A typed line break starts a new line, as the text's author meant.
  QString t = ShownText::neutral(text());
  // The pair goes first, or "\r\n" would become two breaks and leave a blank line.
  t.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator));
  t.replace(QLatin1Char('\n'), QChar::LineSeparator);
  t.replace(QLatin1Char('\r'), QChar::LineSeparator);
  if (t.isEmpty() || width <= 0) return out;
  const QFontMetrics fm(font());
  QTextLayout layout(t, font());
  QTextOption opt;
  opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(opt);
  auto clean = [](QString line) { return line.replace(QChar::LineSeparator, QLatin1Char(' ')).trimmed(); };
  layout.beginLayout();
  while (true) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(width);
    // With a bound of 3 this holds once two lines are out; line breaks left in the rest become
    // spaces.
    if (out.size() == _maxLines - 1) {
      // The last line allowed takes the rest of the text, cut to fit.
      const QString rest = clean(t.mid(line.textStart())).simplified();
      const QString shown = fm.elidedText(rest, Qt::ElideRight, width);
      if (cut) *cut = shown != rest;
      out << shown;
      break;
    }
    out << clean(t.mid(line.textStart(), line.textLength()));
  }
  layout.endLayout();
  return out;
}

QStringList ClampLabel::shownLines() const { return linesFor(contentsRect().width()); }

bool ClampLabel::isCut() const {
  bool cut = false;
  linesFor(contentsRect().width(), &cut);
  return cut;
}

int ClampLabel::heightForWidth(int width) const {
  // Lines are broken for the width inside the margins, as in painting. Empty text has no lines but
  // still gets the height of one.
  const int lines = qMax(1, int(linesFor(width - contentsMargins().left() - contentsMargins().right()).size()));
  return lines * fontMetrics().lineSpacing() + contentsMargins().top() + contentsMargins().bottom();
}

QSize ClampLabel::sizeHint() const {
  // The hint stops at 400, so a long text asks for more height instead of more width.
  const int w = qMin(fontMetrics().horizontalAdvance(ShownText::neutral(text())) + 2, 400);
  return QSize(w, heightForWidth(w));
}

QSize ClampLabel::minimumSizeHint() const { return QSize(0, fontMetrics().lineSpacing()); }

void ClampLabel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setPen(palette().color(foregroundRole()));
  p.setFont(font());
  const QRect r = contentsRect();
  int y = r.top();
  const int step = fontMetrics().lineSpacing();
  const QStringList lines = shownLines();
  const int flags = int(alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter | Qt::TextSingleLine;
  QRect drawn;
  for (const QString& line : lines) {
    QRect box;
    // The box returned is where the text really landed; together the boxes give the drawn area
    // reported below.
    p.drawText(QRect(r.left(), y, r.width(), step), flags, line, &box);
    drawn = drawn.united(box);
    y += step;
  }
  if (DrawnText::recording())
    DrawnText::reportAt(this, font(), r, drawn.isNull() ? QRect(r.topLeft(), QSize(0, 0)) : drawn,
                        ShownText::neutral(text()).simplified(),
                        lines.join(QLatin1Char(' ')).simplified(), property("mayElide").toBool());
}

bool ClampLabel::event(QEvent* e) {
  if (e->type() == QEvent::ToolTip && toolTip().isEmpty() && isCut()) {
    QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(), ShownText::tip(text()), this);
    return true;
  }
  return QLabel::event(e);
}
