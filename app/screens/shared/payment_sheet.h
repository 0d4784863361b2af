#pragma once
#include <QFuture>
#include <QPointer>
#include <QWidget>
#include <optional>

#include "core/values.h"

class BusyButton;
class ElideLabel;
class ErrorBox;
class FieldBox;
class IconBadge;
class PayAccountChips;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class SheetBody;

// Money a customer pays towards their udhaar, recorded as a customer receipt: who pays (chosen
// here when not given), how much (their balance to start with), into which money account, and a
// note. It closes with true once the payment is stored.
class PaymentSheet : public QWidget {
  Q_OBJECT
public:
  explicit PaymentSheet(const std::optional<Row>& customer, QWidget* parent = nullptr);

  // Sets who pays and writes their balance into the amount, over anything typed before.
  void setCustomer(const std::optional<Row>& customer);
  // The customer card: the customer chooser.
  void pick();
  void save();

  std::optional<Row> customer() const { return _customer; }
  QString method() const { return _method; }
  QString accountCode() const { return _account; }
  bool busy() const { return _busy; }
  QString error() const { return _errorText; }
  QWidget* customerCard() const { return _card; }
  QLabel* customerName() const;
  QLineEdit* amountEdit() const { return _amount; }
  QLineEdit* noteEdit() const { return _note; }
  PayAccountChips* chips() const { return _chips; }
  BusyButton* saveButton() const { return _save; }

protected:
  void changeEvent(QEvent* e) override;

private:
  void retranslate();
  void refreshCustomer();
  // Says under the amount the advance that more than the customer owes leaves.
  void sayAdvance();
  void showError(const QString& text);
  std::optional<Row> _customer;
  QString _method = QStringLiteral("cash");
  QString _account;
  bool _busy = false;
  bool _waiting = false;  // a press waits for the money accounts
  QString _errorText;
  SheetBody* _body;
  QVBoxLayout* _errorHolder;
  QPointer<ErrorBox> _errorBox;
  QWidget* _card;
  IconBadge* _badge;
  ElideLabel* _name;
  QLabel* _balance;
  FieldBox* _amountBox;
  QLineEdit* _amount;
  PayAccountChips* _chips;
  FieldBox* _noteBox;
  QLineEdit* _note;
  BusyButton* _save;
};

// Opens the payment sheet over the window of `context`, for `customer` or for one chosen in it;
// true only when a payment was stored.
QFuture<bool> receivePayment(QWidget* context, const std::optional<Row>& customer = std::nullopt);
