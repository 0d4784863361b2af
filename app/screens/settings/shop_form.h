#pragma once
#include <QMap>

#include "widgets/forms/number_input.h"
#include "widgets/layout/app_card.h"

class BusyButton;
class FieldBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

// The shop's profile as receipts print it, with the sales-tax percent and the expiry alert days,
// for the owner and managers. Saved on this device; an online shop sends it with the next sync.
class ShopForm : public AppCard {
  Q_OBJECT
public:
  explicit ShopForm(QWidget* parent = nullptr);

  // A percent as stored: whole numbers without decimals, others in their shortest exact form.
  static QString _taxText(double v);
  // The sales-tax percent, 0 to 50, and the expiry alert, whole days up to 365 (at least 7 on
  // saving), as their fields read them.
  static NumberRule taxRule();
  static NumberRule alertRule();

  QLineEdit* nameEdit() const { return _name; }
  QLineEdit* ownerEdit() const { return _owner; }
  QLineEdit* phoneEdit() const { return _phone; }
  QPlainTextEdit* addressEdit() const { return _address; }
  QLineEdit* currencyEdit() const { return _currency; }
  QLineEdit* taxEdit() const { return _tax; }
  QLineEdit* alertEdit() const { return _alert; }
  QPlainTextEdit* noteEdit() const { return _note; }
  BusyButton* saveButton() const { return _save; }
  // The box of a field by its settings key ("tax_percent", ...), to read its message.
  FieldBox* box(const QString& key) const { return _boxes.value(key); }

protected:
  void changeEvent(QEvent* e) override;

private:
  void retranslate();
  bool validate();
  void _save_();
  // Puts what is stored now into the fields that read otherwise.
  void showSaved();
  bool _busy = false;
  QLineEdit* _name;
  QLineEdit* _owner;
  QLineEdit* _phone;
  QPlainTextEdit* _address;
  QLineEdit* _currency;
  QLineEdit* _tax;
  QLineEdit* _alert;
  QPlainTextEdit* _note;
  QMap<QString, FieldBox*> _boxes;
  QLabel* _taxNote;
  BusyButton* _save;
};
