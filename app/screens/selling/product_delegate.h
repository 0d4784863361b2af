#pragma once
#include <QPoint>
#include <QStyledItemDelegate>
#include <optional>

// Paints the sell list's rows without a widget per product: the wide layout's 60-high row
// (medicine mark, name and generic, price and stock at the right, the in-bill pill) or the
// narrow layout's 92-high card (name, stock and generic name on lines of their own, the price
// at the right over the add mark or a quantity stepper). Reports presses on a row, and on a
// card's stepper minus and plus; a press that travels before it is let go is a drag of the list
// (a pull, a scroll), not a press. The stepper that a press on a card brings stands where the
// finger is: the same press again soon after is another press on the card, not on the stepper.
class ProductDelegate : public QStyledItemDelegate {
  Q_OBJECT
public:
  explicit ProductDelegate(QObject* parent = nullptr);
  void setWide(bool wide) { _wide = wide; }
  bool wide() const { return _wide; }
  int rowHeight() const { return _wide ? 60 : 92; }
  // The row the search's Enter adds, ringed as a chooser's marked row is; -1: none.
  void setMarked(int row) { _marked = row; }
  int marked() const { return _marked; }

  // Where a narrow card's stepper buttons sit in the row of the card.
  static QRect minusRect(const QRect& row);
  static QRect plusRect(const QRect& row);
  // The pointer left the list: its next press is not the last one again.
  void forgetPress() { _lastPress.reset(); }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

signals:
  void pressed(int row);
  void minus(int row);
  void plus(int row);

private:
  void paintWide(QPainter* p, const QRect& r, const QModelIndex& index) const;
  void paintCard(QPainter* p, const QRect& r, const QModelIndex& index) const;
  bool _wide = true;
  int _marked = -1;
  std::optional<QPoint> _pressAt;
  // The last press that added from a card: its row, where it was let go, and when.
  struct CardPress {
    int row;
    QPoint at;
    qint64 when;
  };
  std::optional<CardPress> _lastPress;
};
