#pragma once
#include <QPointer>
#include <QWidget>

class CartModel;
class SegButtons;

// The choice between a sale and a quotation for one bill; the bill's flag decides the
// selected segment and a press sets the flag (the bill keeps its retry reference).
class BillModeSwitch : public QWidget {
  Q_OBJECT
public:
  explicit BillModeSwitch(CartModel* model, int height = 40, bool expand = true, QWidget* parent = nullptr);
  SegButtons* segments() const { return _seg; }

private:
  void refresh();
  QPointer<CartModel> _model;
  SegButtons* _seg;
};
