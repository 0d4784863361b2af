#pragma once
#include <QLayout>
#include <QList>

#include "widgets/tables/web_col.h"

// Places cell k of a table row in column k: right-aligned in numeric columns, left-aligned
// otherwise, always vertically centred. Cells beyond the columns are hidden; missing cells
// leave their columns empty.
class WebRowLayout : public QLayout {
public:
  explicit WebRowLayout(const QList<WebCol>& cols, QWidget* parent = nullptr);
  ~WebRowLayout() override;

  static constexpr int kGap = 12;

  // The least height of the row, margins included; a row whose cells need more is as tall as
  // they need. (A widget's own minimum height would hide what its cells need from the layouts
  // round it, and the row would be squeezed under its texts.)
  void setLeastHeight(int height) { _least = height; }

  void addItem(QLayoutItem* item) override;
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  int count() const override { return int(_items.size()); }
  QSize sizeHint() const override;
  QSize minimumSize() const override;
  void setGeometry(const QRect& rect) override;

private:
  QList<WebCol> _cols;
  QList<QLayoutItem*> _items;
  int _least = 0;
};
