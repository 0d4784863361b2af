#include "widgets/tables/web_col.h"

#include <QtMath>
#include <algorithm>

QList<QPair<int, int>> WebCol::spans(const QList<WebCol>& cols, int total, int gap) {
  QList<QPair<int, int>> out;
  const int gaps = cols.isEmpty() ? 0 : gap * int(cols.size() - 1);
  // A shared column whose share falls short of its least width is held at that width, and the
  // others share what is left; holding one may leave another short, so this goes round again.
  QList<std::optional<qreal>> held;
  for (const WebCol& c : cols) held << c.width;
  QList<qreal> widths(cols.size(), 0);
  for (bool again = true; again;) {
    again = false;
    qreal fixed = 0;
    int flexSum = 0;
    for (int i = 0; i < cols.size(); ++i) {
      if (held[i]) fixed += *held[i];
      else flexSum += std::max(cols[i].flex, 0);
    }
    const qreal left = std::max<qreal>(0, total - gaps - fixed);
    for (int i = 0; i < cols.size(); ++i) {
      widths[i] = held[i] ? *held[i] : (flexSum > 0 ? left * std::max(cols[i].flex, 0) / flexSum : 0);
      if (!held[i] && widths[i] < cols[i].least) {
        held[i] = cols[i].least;
        again = true;
      }
    }
  }
  qreal x = 0;
  for (int i = 0; i < cols.size(); ++i) {
    out.append({qRound(x), qRound(x + widths[i]) - qRound(x)});
    x += widths[i] + gap;
  }
  return out;
}
