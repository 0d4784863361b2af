#pragma once
#include <QFuture>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <memory>
#include <optional>

#include "core/values.h"
#include "screens/shared/sales_common.h"
#include "widgets/buttons/busy_button.h"

class AsyncView;
class BackBar;
class BusyButton;
class DataBusReload;
class ErrorBox;
class PayAccountChips;
class SheetBody;
class QLabel;
class QPushButton;
class TextField;

// What the sale made from a quotation is paid with: the body to send, or the message that keeps
// the sheet open. mode is "full", "partial" or "udhaar"; "paid" is null for "full" (the whole
// total), 0 for udhaar, and for a part payment the typed amount capped at the total.
struct ConvertCheck {
  std::optional<Row> body;
  QString error;
};
ConvertCheck convertBody(const QString& mode, const QString& amountText, double total, bool hasCustomer,
                         bool canUdhaar, const QString& method, const QString& accountCode);

// The payment of a quotation that becomes a sale: paid in full, in part or on udhaar (the last two
// only for a quotation with a customer and a user who may sell on udhaar), into which money account.
// Closes its sheet with the conversion body.
class ConvertSheet : public QWidget {
  Q_OBJECT
public:
  explicit ConvertSheet(const Row& quotation, QWidget* parent = nullptr);

  QString mode() const { return _mode; }
  void setMode(const QString& mode);
  QString error() const { return _error; }
  QList<QPushButton*> modeChips() const { return _chips; }
  TextField* amountField() const { return _amount; }
  // What is kept of an amount paid above the total; hidden while there is none.
  QLabel* keptLabel() const { return _kept; }
  // What is paid now and the udhaar left, shown for a part payment and for udhaar.
  QLabel* paidNowLabel() const { return _paidNow; }
  QLabel* udhaarLeftLabel() const { return _udhaarLeft; }
  PayAccountChips* accountChips() const { return _accounts; }
  QPushButton* saveButton() const { return _save; }
  QLabel* note() const { return _note; }
  // Checks the choice and closes the sheet with the body, or shows why not.
  void done();

signals:
  void finished(const Row& body);

protected:
  void changeEvent(QEvent* e) override;

private:
  void refresh();
  void retranslate();
  // Says under the amount what is kept of a figure above the total, what is paid now and the
  // udhaar left.
  void sayPaid();
  Row _quote;
  QString _mode = QStringLiteral("full");
  QString _method = QStringLiteral("cash");
  QString _code;
  QString _error;
  bool _hasCustomer;
  bool _canUdhaar;
  QLabel* _total;
  ErrorBox* _errorBox = nullptr;
  QWidget* _errorSlot;
  QList<QPushButton*> _chips;
  QLabel* _note;
  TextField* _amount;
  QLabel* _kept;
  QWidget* _owing;
  QLabel* _paidCaption;
  QLabel* _paidNow;
  QLabel* _leftCaption;
  QLabel* _udhaarLeft;
  PayAccountChips* _accounts;
  QPushButton* _save;
  SheetBody* _body = nullptr;
};

// One quotation as a document: whether it is still open or sold, a warning when the stock does not
// cover it, turning it into a sale, the way to the sale made from it, and deleting it.
class QuotationDetailScreen : public RecordPage {
  Q_OBJECT
public:
  explicit QuotationDetailScreen(const QString& uid, QWidget* parent = nullptr);
  ~QuotationDetailScreen() override;

  BusyButton* convertButton() const { return _convertButton; }
  QPushButton* viewSaleButton() const { return _viewSale; }
  QPushButton* deleteButton() const { return _deleteButton; }
  // The open payment sheet, while it is shown.
  ConvertSheet* sheet() const { return _sheet; }

  // A copy of the quotation that the receipt lays out as a quotation.
  static Row asDoc(const Row& quotation);
  // "Not enough stock: ..." for an open quotation with short items, else empty.
  static QString shortText(const Row& quotation);

  void onDataChanged();
  QFuture<void> convert();
  QFuture<void> remove();

private:
  QWidget* build(const QVariant& value);
  void setBusy(bool busy) override;

  BackBar* _bar;
  std::unique_ptr<DataBusReload> _reload;
  QPointer<BusyButton> _convertButton;
  QPointer<QPushButton> _viewSale;
  QPointer<QPushButton> _deleteButton;
  QPointer<ConvertSheet> _sheet;
};
