#pragma once
#include <QPointer>
#include <QWidget>

class CartModel;
class ElideLabel;
class FieldBox;
class FieldError;
class IconBadge;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// Who a bill is for: a saved customer (chosen or added here; needed for udhaar) or a walk-in
// customer with an optional name and phone that the bill's label and receipt follow as typed.
// The walk-in texts live in the bill, so a new card for the same bill starts from them.
class BillCustomerCard : public QWidget {
  Q_OBJECT
public:
  explicit BillCustomerCard(CartModel* bill, QWidget* parent = nullptr);

  // "Choose": the customer chooser; a chosen customer is put on the bill.
  void pick();
  // "New customer": the quick new customer with the walk-in texts filled in.
  void add();
  // The close mark: back to a walk-in customer with empty fields and the bill paid in full.
  void walkIn();
  // Says under Choose why a save was refused for want of a saved customer (English, through tr);
  // the words go once a customer is chosen or the bill is paid in full.
  void refuse(const QString& words);
  FieldError* refusal() const { return _words; }

  QPushButton* chooseButton() const { return _choose; }
  QPushButton* newButton() const { return _new; }
  QLineEdit* nameEdit() const { return _name; }
  QLineEdit* phoneEdit() const { return _phone; }
  QLabel* savedName() const;
  QLabel* savedLine() const { return _line; }
  QPushButton* changeButton() const { return _change; }
  QToolButton* walkInButton() const { return _clear; }

protected:
  void changeEvent(QEvent* e) override;

private:
  void use(const QVariantMap& customer);
  void typed();
  void refresh();
  void retranslate();
  QPointer<CartModel> _bill;
  bool _wasSaved = false;
  QWidget* _walkIn;
  QWidget* _saved;
  QPushButton* _choose;
  QPushButton* _new;
  QLabel* _or;
  FieldError* _words;
  FieldBox* _nameBox;
  FieldBox* _phoneBox;
  QLineEdit* _name;
  QLineEdit* _phone;
  IconBadge* _badge;
  ElideLabel* _savedName;
  QLabel* _line;
  QPushButton* _change;
  QToolButton* _clear;
};
