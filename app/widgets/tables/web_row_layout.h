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
};
