#pragma once
#include <QHash>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <utility>

#include "selling/cart_line.h"

class CartModel;

// The lines of one bill, one row widget per line keyed by the line's key, in the bill's order
// with thin dividers. On every change of the bill only the rows whose line changed are given
// their line again; rows of lines that left the bill go after the current event.
//
// The list stacks its rows itself, each at its own height for the list's width and extra room
// left below the last one: a line added or removed on a long bill lays out only its own row,
// where a box layout stretched or squeezed every other row into the list's old height first.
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

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

protected:
  bool event(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

private:
  struct Entry {
    QPointer<QWidget> row;
    QPointer<QWidget> divider;
    Row shown;
  };
  void sync();
  // Puts every row at its place for the list's width and tells the enclosing layout when the
  // list's own height or widths changed.
  void place();
  QList<const Entry*> stacked() const;
  // A row's height at a width, kept till the row changes.
  int rowHeight(const QWidget* row, int width) const;
  void forget(const QObject* row);
  void hints() const;

  QPointer<CartModel> _bill;
  Make _make;
  Update _update;
  QHash<QString, Entry> _rows;
  QStringList _order;
  QMetaObject::Connection _listen;
  int _updates = 0;
  mutable QHash<const QObject*, QList<QPair<int, int>>> _heights;
  // The size hint and the least size hint, kept till a row changes.
  mutable std::optional<std::pair<QSize, QSize>> _hint;
  // What the enclosing layout was last told: the widths of the hints and the height at the
  // list's width.
  QSize _toldHint, _toldMinimum;
  int _toldHeight = -1;
};
