#pragma once
#include <QPointer>
#include <QWidget>

#include "selling/cart_line.h"

class CartModel;
class ElideLabel;
class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;
class SegButtons;

// One line of the bill column on the wide layout: name, the batch and stock line (a press
// changes the batch when the line offers more than one), the amount and a remove button; the
// "Sell in" levels; what the chosen batch cannot cover; and the editing row: less, the count
// (a press types it), more, and the price box (a press types it, with "sale.price").
class DeskBillLine : public QWidget {
  Q_OBJECT
public:
  DeskBillLine(CartModel* bill, const CartLine& line, QWidget* parent = nullptr);
  void setLine(const CartLine& line);
  const CartLine& line() const { return _line; }
  QString infoText() const;
  // The batch and stock line; a press changes the batch when the line offers more than one.
  QLabel* infoLabel() const;

protected:
  void changeEvent(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

private:
  void refresh();
  QPointer<CartModel> _bill;
  CartLine _line;
  ElideLabel* _name;
  QLabel* _info;
  QLabel* _total;
  QToolButton* _remove;
  QWidget* _levelRow;
  QLabel* _sellIn;
  SegButtons* _levels;
  QLabel* _inUnits;
  QLabel* _overflow;
  QToolButton* _less;
  QPushButton* _count;
  QToolButton* _more;
  QPushButton* _price;
};
