#pragma once
#include <QPointer>
#include <QWidget>

class CartModel;
class FieldBox;
class NoticeBox;
class PayAccountChips;
class QLabel;
class QLineEdit;
class QPushButton;
class SegButtons;

// How a sale is paid: in full, in part or on udhaar (the last two only for users who may sell
// on udhaar), the amount paid now for a part payment, and the money account that takes the
// money. A bill whose account is not one of the shop's takes the account the chips show as
// chosen, without a tap. Everything is written into the bill at once.
class BillPaymentCard : public QWidget {
  Q_OBJECT
public:
  BillPaymentCard(CartModel* bill, bool dense, QWidget* parent = nullptr);

  // The pay-mode choices in order ("full", "partial", "udhaar"), as offered to this user.
  QStringList modes() const;
  // The choice of a mode; none when it is not offered. Chips in the card form, segments in the
  // dense form.
  QPushButton* modeButton(const QString& mode) const;
  QLabel* rightsNote() const { return _rightsNote; }
  NoticeBox* warning() const { return _warning; }
  QLineEdit* paidField() const { return _paid; }
  FieldBox* paidBox() const { return _paidBox; }
  PayAccountChips* chips() const { return _chips; }

protected:
  void changeEvent(QEvent* e) override;

private:
  void buildModes();
  void refresh();
  void retranslate();
  QPointer<CartModel> _bill;
  bool _dense;
  QWidget* _modeBox;
  SegButtons* _seg = nullptr;
  QList<QPushButton*> _modeChips;
  QLabel* _rightsNote;
  NoticeBox* _warning;
  FieldBox* _paidBox;
  QLineEdit* _paid;
  PayAccountChips* _chips;
};
