#pragma once
#include <QPointer>
#include <QWidget>

#include "selling/cart_line.h"

class CartModel;
class ElideLabel;
class QBoxLayout;
class QLabel;
class QPushButton;
class QToolButton;
class QtyStepper;

// One line of an open bill on the narrow layout (the checkout page): name and the line's amount,
// price (editable with "sale.price") with a quantity stepper and a remove button, the "Sell in"
// level menu and batch chooser, and what the chosen batch cannot cover. Every change goes to the bill, whose
// refusals show as error toasts; the owner gives the row the line again when the bill changes.
class BillLineTile : public QWidget {
  Q_OBJECT
public:
  BillLineTile(CartModel* bill, const CartLine& line, QWidget* parent = nullptr);
  void setLine(const CartLine& line);
  const CartLine& line() const { return _line; }

  // The line operations both bill rows share. Each finds the line by its key when it acts, asks
  // through a dialog or sheet where it needs to, and drops the answer when the bill or the
  // calling screen is gone by then.
  static void editQty(QWidget* context, CartModel* bill, const CartLine& line);
  static void editPrice(QWidget* context, CartModel* bill, const CartLine& line);
  static void pickLevel(QWidget* context, CartModel* bill, const CartLine& line, int size);
  static void pickBatch(QWidget* context, CartModel* bill, const CartLine& line);
  // The user may change prices and this line's price differs from its list price.
  static bool edited(const CartLine& line);
  // The texts of the two dialogs, in the language of the moment.
  static QString qtyTitle(const CartLine& line);
  static QString priceTitle(const CartLine& line);
  static QString priceHint(const CartLine& line);

protected:
  void changeEvent(QEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

private:
  void refresh();
  // The price stands beside the count while both fit, else on a line of its own above it: a
  // price is never cut.
  void placePrice();
  QBoxLayout* _column;
  QBoxLayout* _middle;
  bool _priceAlone = false;
  QPointer<CartModel> _bill;
  CartLine _line;
  QLabel* _name;
  QPushButton* _batch;
  QToolButton* _level;
  QWidget* _choosers;
  QPushButton* _price;
  QLabel* _overflow;
  QLabel* _total;
  QtyStepper* _stepper;
  QToolButton* _remove;
};
