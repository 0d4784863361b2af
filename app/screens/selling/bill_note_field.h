#pragma once
#include <QPointer>
#include <QWidget>

class CartModel;
class FieldBox;
class QLineEdit;

// The bill's note, written into the bill as typed (the save trims it), at most 200 characters.
class BillNoteField : public QWidget {
  Q_OBJECT
public:
  explicit BillNoteField(CartModel* bill, QWidget* parent = nullptr);
  QLineEdit* field() const { return _field; }

private:
  QPointer<CartModel> _bill;
  FieldBox* _box;
  QLineEdit* _field;
};
