#include "widgets/text/figure_lines.h"

#include <QFontMetrics>
#include <QStringList>

QString FigureLines::stack(const QString& text, const QFontMetrics& fm, int width) {
  if (fm.horizontalAdvance(text) <= width) return text;
  const QString joint = QStringLiteral(" + ");
  const QStringList parts = text.split(joint);
  QStringList lines;
  QString line;
  for (int i = 0; i < parts.size(); ++i) {
    // A line that goes on ends with the joint, so it reads as a sum still going.
    const QString part = parts[i] + (i + 1 < parts.size() ? QStringLiteral(" +") : QString());
    const QString longer = line.isEmpty() ? part : line + QLatin1Char(' ') + part;
    if (!line.isEmpty() && fm.horizontalAdvance(longer) > width) {
      lines << line;
      line = part;
    } else {
      line = longer;
    }
  }
  lines << line;
  return lines.join(QLatin1Char('\n'));
}
