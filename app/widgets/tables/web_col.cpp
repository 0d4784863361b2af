#include "widgets/tables/web_col.h"

#include <QtMath>
#include <algorithm>

QList<QPair<int, int>> WebCol::spans(const QList<WebCol>& cols, int total, int gap) {
  QList<QPair<int, int>> out;
  const int gaps = cols.isEmpty() ? 0 : gap * int(cols.size() - 1);
  qreal fixed = 0;
  int flexSum = 0;
  for (const WebCol& c : cols) {
    if (c.width) fixed += *c.width;
    else flexSum += std::max(c.flex, 0);
  }
  const qreal left = std::max<qreal>(0, total - gaps - fixed);
  qreal x = 0;
  for (const WebCol& c : cols) {
    const qreal w = c.width ? *c.width : (flexSum > 0 ? left * std::max(c.flex, 0) / flexSum : 0);
    out.append({qRound(x), qRound(x + w) - qRound(x)});
    x += w + gap;
  }
  return out;
}
