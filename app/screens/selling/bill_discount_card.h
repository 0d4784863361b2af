#pragma once
#include <QPointer>
#include <QWidget>

#include "widgets/forms/number_input.h"

class CartModel;
class FieldBox;
class QLineEdit;
class QPushButton;
class SegButtons;

// The bill's discount as an amount or a percent of the subtotal, written into the bill at every
// key. The same number stays when the kind changes, so 10 typed as an amount becomes 10 % with
// one press. A figure beyond the bill's subtotal is held there, and the field says so. The dense
// form sits in the wide bill column; the card form on the checkout page.
class BillDiscountCard : public QWidget {
  Q_OBJECT
public:
  BillDiscountCard(CartModel* bill, bool dense, QWidget* parent = nullptr);

  QLineEdit* field() const { return _field; }
  FieldBox* fieldBox() const { return _box; }
  // Card form: the two chips; none in the dense form.
  QPushButton* amountChip() const { return _amountChip; }
  QPushButton* percentChip() const { return _percentChip; }
  // Dense form: the two segments; none in the card form.
  SegButtons* segments() const { return _seg; }

  // What the field holds as a discount: its figure, 0 for a text the rule refuses.
  static std::optional<double> numberIn(const QString& text);
  // A discount is no minus, and within the service's limit.
  static NumberRule discountRule();

protected:
  void changeEvent(QEvent* e) override;

private:
  void choose(bool percent);
  void refresh();
  void retranslate();
  QPointer<CartModel> _bill;
  bool _dense;
  FieldBox* _box;
  QLineEdit* _field;
  QPushButton* _amountChip = nullptr;
  QPushButton* _percentChip = nullptr;
  SegButtons* _seg = nullptr;
};
