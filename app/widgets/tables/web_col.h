#pragma once
#include <QList>
#include <QString>
#include <optional>

// One column of a desktop table: the heading (translated when shown), its share of the width
// left by fixed columns, right alignment for numbers, or a fixed width; a shared column may ask
// for at least some width (the widest figure it holds), which it then takes from the others.
struct WebCol {
  QString label;
  int flex = 1;
  bool numeric = false;
  std::optional<qreal> width;
  qreal least = 0;

  // Left edge and width of every column for a row `total` pixels wide.
  static QList<QPair<int, int>> spans(const QList<WebCol>& cols, int total, int gap);
};
