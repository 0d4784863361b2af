#pragma once
#include <QFuture>
#include <QWidget>
#include <optional>

#include "core/values.h"

class BusyButton;
class FieldBox;
class PayAccountChips;
class QLabel;
class QLineEdit;
class SheetBody;

// Money between the shop and one party outside a bill or a purchase: a customer paying off
// udhaar (a receipt, "/payments") or the shop paying a supplier ("/supplier-payments"). The
// amount starts at what is owed; the money account decides the method. Closes with true once
// the payment is saved.
class PaySheet : public QWidget {
  Q_OBJECT
public:
  // party: the customer or supplier row ("uid", "name", "balance": positive when owed).
  PaySheet(const Row& party, bool isSupplier, QWidget* parent = nullptr);

  QLineEdit* amountField() const { return _amount; }
  FieldBox* amountBox() const { return _amountBox; }
  QLineEdit* noteField() const { return _note; }
  PayAccountChips* accountChips() const { return _chips; }
  BusyButton* saveButton() const { return _save; }
  // The "Owes you ..." / "You owe ..." line; none when nothing is owed.
  QLabel* owesLabel() const { return _owes; }
  SheetBody* body() const { return _body; }
  QString method() const { return _method; }
  QString accountCode() const { return _account; }
  bool busy() const { return _busy; }

  void save();

protected:
  void showEvent(QShowEvent* e) override;
  void changeEvent(QEvent* e) override;

private:
  void retranslate();
  void sayAdvance();
  void send(double amount);
  bool shown() const;
  void setBusy(bool busy);

  Row _party;
  bool _supplier;
  QString _method = QStringLiteral("cash");
  QString _account;
  bool _busy = false;
  bool _waiting = false;  // a press waits for the money accounts
  SheetBody* _body;
  QLabel* _owes = nullptr;
  FieldBox* _amountBox;
  QLineEdit* _amount;
  PayAccountChips* _chips;
  FieldBox* _noteBox;
  QLineEdit* _note;
  BusyButton* _save;
};

// Takes a payment from a customer; true once it was saved, false when dismissed.
QFuture<bool> receivePaymentSheet(QWidget* context, const Row& customer);
// Pays a supplier outside a purchase, asking first when the account holds too little; true once
// it was saved, false when dismissed.
QFuture<bool> paySupplierSheet(QWidget* context, const Row& supplier);

// The words under a payment's amount that is more than is owed: the advance it leaves with the
// other side; none when it leaves none. balance: what is owed, positive when owed to the payee.
QString advanceWords(std::optional<double> amount, double balance, const QString& currency);
