#pragma once
#include <QPointer>
#include <QWidget>

class BillModeSwitch;
class CartModel;
class QLabel;
class QVBoxLayout;

// The stacked form of one open bill on the narrow layout: the sale or quotation switch, the
// customer, discount and payment cards and the note. Given another bill, every card starts
// afresh with that bill's values. A bill that holds a discount, a pay mode or a price the user
// may no longer give is set back one step after the event that showed it, never while it is drawn.
class BillForm : public QWidget {
  Q_OBJECT
public:
  explicit BillForm(CartModel* bill, QWidget* parent = nullptr);
  void setBill(CartModel* bill);
  CartModel* bill() const;
  BillModeSwitch* modeSwitch() const { return _switch; }
  // The card of a section ("cust", "disc", "pay", "note"); none while it is not shown.
  QWidget* card(const QString& key) const;
  // Whether the bill holds a discount, a pay mode or a line price that the signed-in user may
  // not give.
  static bool holdsWithheldRights(const CartModel* bill);
  // Sets such a discount back to an amount of 0, such a pay mode back to "full" and such prices
  // back to the list price (the bill's totals then say which).
  static void dropWithheldRights(CartModel* bill);

protected:
  void changeEvent(QEvent* e) override;
  void showEvent(QShowEvent* e) override;

private:
  void rebuild();
  void refresh();
  void checkRights();
  void fixRights();
  void retranslate();
  QPointer<CartModel> _bill;
  QVBoxLayout* _layout;
  QPointer<BillModeSwitch> _switch;
  QLabel* _custTitle = nullptr;
  QLabel* _discTitle = nullptr;
  QLabel* _payTitle = nullptr;
  QPointer<QWidget> _cust, _disc, _pay, _note;
  bool _fixQueued = false;
  QMetaObject::Connection _listen;
};
