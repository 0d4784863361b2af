#pragma once
#include <QLayout>
#include <QList>

// Lays its items out left to right and starts a new line when the next one does not fit, so a
// set of chips wraps on a narrow window instead of being squeezed or cut.
class FlowLayout : public QLayout {
public:
  explicit FlowLayout(QWidget* parent = nullptr, int hSpacing = 6, int vSpacing = 6);
  ~FlowLayout() override;

  void addItem(QLayoutItem* item) override;
  int count() const override { return int(_items.size()); }
  QLayoutItem* itemAt(int index) const override { return _items.value(index); }
  QLayoutItem* takeAt(int index) override;
  Qt::Orientations expandingDirections() const override { return {}; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override { return place(QRect(0, 0, width, 0), false); }
  QSize minimumSize() const override;
  QSize sizeHint() const override;
  void setGeometry(const QRect& rect) override;

private:
  // Places the items within rect (only measures when !apply) and gives the height used.
  int place(const QRect& rect, bool apply) const;
  QList<QLayoutItem*> _items;
  int _h;
  int _v;
};
