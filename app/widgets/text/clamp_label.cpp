#include "widgets/text/clamp_label.h"

#include <QPainter>
#include <QTextLayout>

#include "widgets/text/drawn_text.h"

ClampLabel::ClampLabel(int maxLines, QWidget* parent) : QLabel(parent), _maxLines(qMax(1, maxLines)) {
  setTextFormat(Qt::PlainText);
  setWordWrap(true);
  setProperty("mayElide", true);
  QSizePolicy p(QSizePolicy::Ignored, QSizePolicy::Preferred);
  p.setHeightForWidth(true);
  setSizePolicy(p);
}

QStringList ClampLabel::linesFor(int width) const {
  QStringList out;
  const QString t = text();
  if (t.isEmpty() || width <= 0) return out;
  const QFontMetrics fm(font());
  QTextLayout layout(t, font());
  QTextOption opt;
  opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(opt);
  layout.beginLayout();
  while (true) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(width);
    if (out.size() == _maxLines - 1) {
      // The last line allowed takes the rest of the text, cut to fit.
      const QString rest = t.mid(line.textStart()).simplified();
      out << fm.elidedText(rest, Qt::ElideRight, width);
      break;
    }
    out << t.mid(line.textStart(), line.textLength()).trimmed();
  }
  layout.endLayout();
  return out;
}

QStringList ClampLabel::shownLines() const { return linesFor(contentsRect().width()); }

int ClampLabel::heightForWidth(int width) const {
  const int lines = qMax(1, int(linesFor(width - contentsMargins().left() - contentsMargins().right()).size()));
  return lines * fontMetrics().lineSpacing() + contentsMargins().top() + contentsMargins().bottom();
}

QSize ClampLabel::sizeHint() const {
  const int w = qMin(fontMetrics().horizontalAdvance(text()) + 2, 400);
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
  int widest = 0;
  for (const QString& line : lines) {
    p.drawText(QRect(r.left(), y, r.width(), step), Qt::AlignLeft | Qt::AlignVCenter, line);
    widest = qMax(widest, fontMetrics().horizontalAdvance(line));
    y += step;
  }
  if (DrawnText::recording())
    DrawnText::reportAt(this, font(), r, QRect(r.left(), r.top(), widest, y - r.top()), text().simplified(),
                        lines.join(QLatin1Char(' ')).simplified(), true);
}
