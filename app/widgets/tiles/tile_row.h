#pragma once
#include <QList>
#include <QWidget>

// Tiles side by side in one row, all of equal width, `gap` apart, all as tall as the tallest.
class TileRow : public QWidget {
  Q_OBJECT
public:
  explicit TileRow(const QList<QWidget*>& tiles, int gap = 12, QWidget* parent = nullptr);
};
