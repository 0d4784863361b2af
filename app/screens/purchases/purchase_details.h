#pragma once
#include <QDateTime>
#include <QVariantList>
#include <QWidget>
#include <functional>

class BusyButton;
class DateField;
class FilterChipsRow;
#include "widgets/forms/number_input.h"

class WrapRows;
class PayAccountChips;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

// What the purchase form holds besides its lines: the supplier, the invoice, the day, how it is
// paid and the note. Texts stay as typed, so the wide panel and the narrow sheet show the same.
struct PurchaseDraft {
  QString invoiceNo;
  QString note;
  QString paidText;
  QVariantList suppliers;
  QString supplierUid;
  QDateTime date;
  QString method = QStringLiteral("cash");
  QString accountCode;
  QString payment = QStringLiteral("full");
  bool updatePrices = true;
  bool saving = false;
  // The amount paid now of a part payment: no minus, within the service's limit.
  static NumberRule paidRule();
  // The words for a part payment's amount its rule refuses; empty otherwise.
  QString paidRefused() const;

  // What is paid now of `total`: all of it, nothing on credit, or the typed part (at most all).
  double paidNow(double total) const;
};

// The details of the purchase form: supplier, invoice number, date, payment, note, the totals and
// "Save stock". It shows a draft it does not own; every change goes through the owner's update,
// which applies it and refreshes whatever shows the draft.
class PurchaseDetails : public QWidget {
  Q_OBJECT
public:
  struct Hooks {
    std::function<void(const std::function<void(PurchaseDraft&)>&)> update;
    std::function<void()> save;
    std::function<void()> newSupplier;
    std::function<void()> pickDate;
    // The lines taking part and their total.
    std::function<int()> count;
    // How many of them have a cost of 0 typed.
    std::function<int()> free;
    std::function<double()> total;
    std::function<QString()> currency;
  };
  PurchaseDetails(const PurchaseDraft* draft, Hooks hooks, QWidget* parent = nullptr);

  // Shows the draft again.
  void refresh();

  QComboBox* supplierBox() const { return _supplier; }
  QToolButton* newSupplierButton() const { return _addSupplier; }
  QLineEdit* invoiceField() const { return _invoice; }
  DateField* dateField() const { return _date; }
  FilterChipsRow* paymentChips() const { return _payment; }
  QLineEdit* paidField() const { return _paid; }
  // What is kept of an amount paid now above the total; hidden while there is none.
  QLabel* paidKeptLabel() const { return _paidKept; }
  PayAccountChips* accountChips() const { return _accounts; }
  QLabel* payableLabel() const { return _payable; }
  QLabel* payableHint() const { return _payableHint; }
  QLabel* totalLabel() const { return _total; }
  QLabel* itemsLabel() const { return _items; }
  QCheckBox* updatePricesBox() const { return _updatePrices; }
  QLineEdit* noteField() const { return _note; }
  BusyButton* saveButton() const { return _save; }

protected:
  void changeEvent(QEvent* e) override;

private:
  void retranslate();
  void change(const std::function<void(PurchaseDraft&)>& fn);

  const PurchaseDraft* _draft;
  Hooks _hooks;
  bool _refreshing = false;
  QVariantList _listedSuppliers;

  QLabel* _supplierCap;
  QComboBox* _supplier;
  QToolButton* _addSupplier;
  QLabel* _noSuppliers;
  QLabel* _invoiceCap;
  QLineEdit* _invoice;
  WrapRows* _invoiceRow;
  DateField* _date;
  QLabel* _itemsCap;
  QLabel* _items;
  QLabel* _totalCap;
  QLabel* _total;
  FilterChipsRow* _payment;
  QWidget* _paidBox;
  QLabel* _paidCap;
  QLineEdit* _paid;
  QLabel* _paidKept;
  PayAccountChips* _accounts;
  QWidget* _payableRow;
  QLabel* _payableCap;
  QLabel* _payable;
  QLabel* _payableHint;
  QCheckBox* _updatePrices;
  QLabel* _updateHint;
  QLabel* _noteCap;
  QLineEdit* _note;
  BusyButton* _save;
};
