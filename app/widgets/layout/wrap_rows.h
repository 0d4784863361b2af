#pragma once
#include <QHash>
#include <QLayout>
#include <functional>

// Items in as few rows as hold each at the width it needs, as many to a row as the others (the
// last row may hold fewer); the room a row has left goes to its items alike, and the items of a
// row are as tall as its tallest. An item wider than the whole width has a row of its own. What
// decides is the width alone, so the layout never asks for another width as the rows change: its
// height follows its width.
class WrapRows : public QLayout {
public:
  explicit WrapRows(QWidget* parent = nullptr, int spacing = 8);
  ~WrapRows() override;

  // The width w needs to show what it holds whole, asked each time the rows are made; by default
  // its least width.
  void setNeed(QWidget* w, std::function<int()> need);
  // How many rows the items take at this width.
  int rowsAt(int width) const;

  void addItem(QLayoutItem* item) override;
  int count() const override { return int(_items.size()); }
  QLayoutItem* itemAt(int index) const override { return _items.value(index); }
  QLayoutItem* takeAt(int index) override;
  Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override { return place(QRect(0, 0, width, 0), false); }
  QSize minimumSize() const override;
  QSize sizeHint() const override;
  void setGeometry(const QRect& rect) override;

private:
  int need(QLayoutItem* item) const;
  // The shown items, a row at a time, for this inner width.
  QList<QList<QLayoutItem*>> rows(int width) const;
  // Places the items in rect (only measures when !apply) and gives the height used.
  int place(const QRect& rect, bool apply) const;
  QList<QLayoutItem*> _items;
  QHash<QWidget*, std::function<int()>> _needs;
};
