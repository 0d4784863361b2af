#pragma once
#include <QFuture>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

#include "core/values.h"
#include "widgets/text/elide_label.h"

class BillForm;
class BillLineList;
class BillTotals;
class CartModel;
class EmptyState;
class QBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class SaleDoneBar;
class SaleReceiptView;
class SaveBillButton;
class WideWatch;

// Where a bill is finished on a narrow window: its lines with their editors, who it is for, the
// discount, the payment and the note, the totals, and the save. After a saved sale the page shows
// the receipt in place; a saved quotation closes the page and opens the quotation. The page edits
// the open bill it was given, which stays open until it is saved. It answers true through
// closed() when a sale or quotation was saved on it, false otherwise.
class CheckoutScreen : public QWidget {
  Q_OBJECT
public:
  explicit CheckoutScreen(std::shared_ptr<CartModel> bill, QWidget* parent = nullptr);

  // Saves the bill (Ctrl+Enter and the save button).
  void save();
  // Leaves the page: true once a sale is saved here, else false. Refused while a save runs.
  void close();

  CartModel* bill() const { return _bill.get(); }
  bool busy() const { return _busy; }
  QString error() const { return _error; }
  std::optional<Row> sale() const { return _sale; }
  QString number() const { return _number; }
  QLabel* titleLabel() const { return _title; }
  QToolButton* backButton() const { return _back; }
  SaveBillButton* saveButton() const { return _save; }
  QLabel* totalLabel() const { return _total; }
  QPushButton* addMoreButton() const { return _addMore; }
  EmptyState* emptyState() const { return _empty; }
  QPushButton* addItemsButton() const { return _addItems; }
  BillForm* form() const { return _form; }
  BillLineList* lineList() const { return _lines; }
  QWidget* checkoutBar() const { return _bar; }
  SaleReceiptView* receipt() const { return _receipt; }
  SaleDoneBar* doneBar() const { return _done; }

  // Installs the cards of a bill, the customer chooser and this page into the point-of-sale
  // screen's hooks. The program does it once at start; tests where they need them.
  static void install();

signals:
  void closed(bool saved);

protected:
  bool event(QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void changeEvent(QEvent* e) override;

private:
  void refresh();
  void retranslate();
  void showSaved();
  void setWide(bool wide);
  void setErrorBox();
  void showError();
  // A save the bill's payment refuses for want of a saved customer, said at the customer card.
  bool refusedAtCustomer();
  std::shared_ptr<CartModel> _bill;
  bool _busy = false;
  QString _error;
  std::optional<Row> _sale;
  QString _number;
  bool _finished = false;
  bool _savedQuote = false;

  QToolButton* _back;
  ElideLabel* _title;
  QStackedWidget* _bodies;
  QScrollArea* _scroll;
  QStackedWidget* _editing;
  EmptyState* _empty;
  QPushButton* _addItems;
  QWidget* _filled;
  QVBoxLayout* _errorHolder;
  QPointer<QWidget> _errorBox;
  QBoxLayout* _split;
  QWidget* _left;
  QWidget* _right;
  QLabel* _count;
  QPushButton* _addMore;
  BillLineList* _lines;
  BillForm* _form;
  QLabel* _summary;
  BillTotals* _totals;
  QStackedWidget* _bars;
  QWidget* _bar;
  QLabel* _totalCaption;
  QLabel* _total;
  SaveBillButton* _save;
  SaleReceiptView* _receipt = nullptr;
  SaleDoneBar* _done = nullptr;
  WideWatch* _watch;
  // The bill as it was when a save was refused, in what the cashier can mend.
  Row _refused;
};

// Pushes the checkout of `bill` on the nearest page stack of `context` and answers when it is
// closed: true when the bill was saved there.
QFuture<bool> openCheckout(QWidget* context, std::shared_ptr<CartModel> bill);
