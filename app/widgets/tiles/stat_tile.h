#pragma once
#include <QColor>
#include <functional>

#include "widgets/tiles/figure_tile.h"

// A statistic tile: a small toned icon box and the value (scaled down to fit) on the first line,
// the translated label, and the translated note when not empty. Clicking runs onTap when given.
class StatTile : public FigureTile {
  Q_OBJECT
public:
  StatTile(const QString& icon, const QString& value, const QString& label, const QString& note, Tone tone,
           const QColor& valueColor = QColor(), std::function<void()> onTap = {}, QWidget* parent = nullptr);
};
