#pragma once
#include <QList>
#include <QWidget>
#include <functional>

// Tiles (or buttons) in rows that wrap, `gap` apart both ways: the number in a row comes from the
// grid's width, every item of a row is as wide as the others and as tall as the tallest.
class FigureGrid : public QWidget {
  Q_OBJECT
public:
  using Columns = std::function<int(int width)>;
  FigureGrid(const QList<QWidget*>& items, Columns columns, int gap = 8, QWidget* parent = nullptr);
  int columnsAt(int width) const;
  // The width of one item at this grid width.
  int itemWidth(int width) const;
  QList<QWidget*> items() const { return _items; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int w) const override;

protected:
  void resizeEvent(QResizeEvent*) override;
  bool event(QEvent* e) override;

private:
  int place(int width, bool apply) const;
  QList<QWidget*> _items;
  Columns _columns;
  int _gap;
};
