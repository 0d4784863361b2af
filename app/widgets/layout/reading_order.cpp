/*
 * Reorders a list of widgets by position in three passes: sort by top edge, group into lines, then
 * sort within each line. Positions are mapped to the frame first, so widgets with different
 * parents compare correctly.
 */
#include "widgets/layout/reading_order.h"

#include <QRect>
#include <QWidget>
#include <algorithm>

void sortInReadingOrder(QList<QWidget*>& widgets, const QWidget* frame) {
  struct Placed {
    QWidget* w;
    QRect r;
  };
  QList<Placed> placed;
  placed.reserve(widgets.size());
  for (QWidget* w : widgets) placed.append({w, QRect(w->mapTo(frame, QPoint(0, 0)), w->size())});
  std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) { return a.r.top() < b.r.top(); });
  // Lines, from the top: a widget whose middle falls within the height of the line's first
  // widget joins that line.
  QList<QList<Placed>> lines;
  for (const Placed& p : placed) {
    if (!lines.isEmpty()) {
      const QRect first = lines.last().first().r;
      const int middle = p.r.center().y();
      // Only the line's first widget counts, so a line cannot creep downwards. Beside a field at 0
      // to 39, a button at 10 to 29 has its middle at 19 and joins.
      if (middle >= first.top() && middle <= first.bottom()) {
        lines.last().append(p);
        continue;
      }
    }
    lines.append({p});
  }
  const bool rtl = frame->layoutDirection() == Qt::RightToLeft;
  widgets.clear();
  for (QList<Placed>& line : lines) {
    std::stable_sort(line.begin(), line.end(), [rtl](const Placed& a, const Placed& b) {
      return rtl ? a.r.right() > b.r.right() : a.r.left() < b.r.left();
    });
    for (const Placed& p : line) widgets.append(p.w);
  }
}
