#pragma once
#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

struct BarItem {
  QString label;
  double value = 0;
  QString caption;  // translated when shown
};

// A column of labelled horizontal bars scaled to the largest value: each item's label with the
// prefix and value at the right, a rounded bar of value / largest on a light track, and its
// caption in small grey type. Values at or below 0 draw an empty bar. It does not scroll itself.
class BarList : public QWidget {
  Q_OBJECT
public:
  BarList(const QList<BarItem>& items, const QString& prefix, const QColor& barColor, QWidget* parent = nullptr);
  const QList<BarItem>& items() const { return _items; }
  // New rows in place; drawn again only when they differ.
  void setItems(const QList<BarItem>& items);
  // The filled share of each item's bar, 0..1.
  QList<double> fractions() const;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return false; }

protected:
  void paintEvent(QPaintEvent*) override;
  void changeEvent(QEvent* e) override;

private:
  int rowHeight() const;
  QList<BarItem> _items;
  QString _prefix;
  QColor _color;
};
