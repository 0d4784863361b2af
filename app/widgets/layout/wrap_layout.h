#pragma once
#include <QLayout>
#include <QList>

// Lays its widgets out left to right at their preferred sizes and starts a new line when the next
// one would not fit, so a row of buttons stays whole in a narrow window.
class WrapLayout : public QLayout {
public:
  explicit WrapLayout(QWidget* parent = nullptr, int hSpacing = 8, int vSpacing = 8);
  ~WrapLayout() override;

  void addItem(QLayoutItem* item) override;
  int count() const override { return int(_items.size()); }
  QLayoutItem* itemAt(int index) const override { return _items.value(index); }
  QLayoutItem* takeAt(int index) override;
  Qt::Orientations expandingDirections() const override { return {}; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
  QSize sizeHint() const override { return minimumSize(); }
  QSize minimumSize() const override;
  void setGeometry(const QRect& rect) override;

private:
  int arrange(const QRect& rect, bool apply) const;
  QList<QLayoutItem*> _items;
  int _h;
  int _v;
};
