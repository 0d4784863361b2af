#pragma once
#include <QHash>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "selling/cart_line.h"

class CartModel;
class QVBoxLayout;

// The lines of one bill, one row widget per line keyed by the line's key, in the bill's order
// with thin dividers. On every change of the bill only the rows whose line changed are given
// their line again; rows of lines that left the bill go after the current event.
class BillLineList : public QWidget {
  Q_OBJECT
public:
  using Make = std::function<QWidget*(CartModel* bill, const CartLine& line, QWidget* parent)>;
  using Update = std::function<void(QWidget* row, const CartLine& line)>;

  BillLineList(CartModel* bill, Make make, Update update, QWidget* parent = nullptr);
  void setBill(CartModel* bill);
  CartModel* bill() const;
  // The row of a line key; none when no line has it.
  QWidget* rowOf(const QString& key) const;
  QList<QWidget*> rows() const;
  // How many rows were made or given a line since the list was built (for the bench).
  int updates() const { return _updates; }

private:
  void sync();
  QPointer<CartModel> _bill;
  Make _make;
  Update _update;
  QVBoxLayout* _layout;
  struct Entry {
    QPointer<QWidget> row;
    QPointer<QWidget> divider;
    Row shown;
  };
  QHash<QString, Entry> _rows;
  QStringList _order;
  QMetaObject::Connection _listen;
  int _updates = 0;
};
