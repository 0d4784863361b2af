#pragma once
#include <QFuture>
#include <QHash>
#include <QPointer>
#include <QWidget>
#include <optional>

#include "barcode/scan_result.h"
#include "screens/purchases/purchase_details.h"
#include "screens/purchases/purchase_entry.h"
#include "screens/root/leave_guard.h"

class EmptyState;
class FilterChipsRow;
class KeyboardScanListener;
class LoadingView;
class PageHead;
class PurchaseRow;
class QFrame;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class SearchField;
class StockPageBar;
class WideWatch;

// "Add stock": one purchase from a supplier's invoice. The rows panel lists every medicine that
// can be bought, each with its line (quantity, level, cost, price, batch, expiry); the details
// panel holds the supplier, invoice, date, payment and note with the totals and "Save stock".
// Wide windows show both panels side by side; narrow ones show the rows with a bottom bar whose
// "Save stock" opens the details in a sheet. A keyboard scanner or the camera adds one of the
// scanned level to the medicine's line.
class PurchaseFormScreen : public QWidget, public LeaveGuard {
  Q_OBJECT
public:
  explicit PurchaseFormScreen(const QString& medicineUid = {}, const QString& supplierUid = {},
                              QWidget* parent = nullptr);

  // Stores the purchase; true when it was stored (the form then closes).
  QFuture<bool> save();
  // Narrow windows: the details in a sheet, whose "Save stock" saves. Completes when it closes.
  QFuture<void> openSave();
  // The first reason the form cannot be saved; empty when it can.
  QString problem() const;
  // One scanned code: one more of its level on the medicine's line.
  ScanResult scanCode(const QString& code);
  // A code from the keyboard scanner or Enter in the search box, with its sound and message.
  void scanned(const QString& code);

  const PurchaseDraft& draft() const { return _draft; }
  PurchaseLines& lines() { return _lines; }
  std::optional<QVariantList> medicines() const { return _medicines; }
  QVariantList listed() const;
  QList<PurchaseRow*> shownRows() const;
  PurchaseRow* rowOf(const QString& uid) const;
  // The place in listed() of the line Enter in the search goes to, marked on it: the first one
  // found once a search is typed, moved by Up and Down in the search; -1 when none is.
  int markedRow() const;
  bool wide() const { return _wide; }

  SearchField* searchField() const { return _search; }
  FilterChipsRow* filterChips() const { return _chips; }
  PurchaseDetails* details() const { return _details; }
  PurchaseDetails* sheetDetails() const { return _sheetDetails; }
  QLabel* barCount() const { return _barCount; }
  QLabel* barTotal() const { return _barTotal; }
  QPushButton* barSave() const { return _barSave; }
  QToolButton* scanButton() const { return _scanButton; }
  QPushButton* newMedicineButton() const { return _newMedicine; }
  QPushButton* addAsNewButton() const { return _addAsNew; }
  EmptyState* emptyAll() const { return _emptyAll; }
  EmptyState* emptySelected() const { return _emptySelected; }
  QLabel* loadingMore() const { return _loadingMore; }
  QScrollArea* listScroll() const { return _listScroll; }

  // Tests stand in for the request client here: method ("GET", "POST"), path, and the query
  // (GET) or body (POST).
  static std::function<QFuture<QVariant>(const QString& method, const QString& path, const QVariant& value)> _send;

  // Asks "Discard changes?" first while the purchase holds lines not saved.
  QFuture<bool> mayLeave() override;

protected:
  void changeEvent(QEvent* e) override;
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

private:
  QWidget* buildRowsPanel(QWidget* parent);
  // The keyboard's order: the search, then the lines shown, then the scanner, "New medicine"
  // and the chips.
  void orderTabs();
  // Words the empty list's "Add as new medicine" button shows, whole at the list's width.
  void fitAddAsNew();
  void setWide(bool wide);
  void retranslate();
  // The totals, counts, chips, bottom bar and details follow the lines and the draft.
  void refresh();
  // The list area follows the medicines, the search, the filter and how many rows are shown.
  void relist();
  void showMore();
  void setQuery(const QString& query, bool showInBox);
  // Marks the line of this medicine (none for an empty uid) and brings it into view.
  void mark(const QString& uid);
  // A search that lists medicines marks the first; an unsearched list or the lines of the
  // purchase mark none.
  void markFirstFound();
  // A text typed in the search: what it finds is worked out beside the window's thread and the
  // list follows once that is known; a newer text drops the answer of an older one.
  void searchTyped(const QString& query);
  // Puts a typed text still being searched in force at once (Enter on it, a new medicine).
  void settleTyped();
  void update(const std::function<void(PurchaseDraft&)>& fn);
  PurchaseRow* makeRow(const Row& medicine);
  void showTrouble();
  void clearLine(const QString& uid);
  void pickExpiry(const QString& uid);
  void loadMedicines(const QString& medicineUid);
  void loadSuppliers();
  void loadBatches(const Row& medicine, PurchaseLines::Line line);
  void newMedicine(const QString& barcode = {});
  void newSupplier();
  void pickDate();
  void scanWithCamera();
  void handleCode(const QString& code, bool fromBox);
  void closeForm();
  void syncRow(const QString& uid);
  // The list of medicines the form offers, with the order the lines follow.
  void setMedicines(const QVariantList& list);
  static bool matches(const Row& medicine, const QString& lowerQuery);
  // How many medicines the search finds, worked out once for a search and list.
  qsizetype matchCount() const;
  Row body() const;
  static QFuture<QVariant> send(const QString& method, const QString& path, const QVariant& value = {});
  PurchaseDetails::Hooks detailHooks();

  PurchaseDraft _draft;
  PurchaseLines _lines;
  std::optional<QVariantList> _medicines;
  mutable std::optional<QPair<QString, qsizetype>> _matched;
  // The places in the list of what a search found, worked out beside the window's thread.
  std::optional<QPair<QString, QList<int>>> _found;
  // The typed text being searched for, and the count of texts typed.
  std::optional<QString> _typed;
  int _typedCount = 0;
  QString _query;
  QString _markedUid;
  // The last code scanned or entered that matched no medicine.
  QString _unknownCode;
  QString _filter = QStringLiteral("all");
  // How many rows the list shows: those in view and a little beyond.
  int _shown = 0;
  bool _wide = false;
  // Whether the layout of a width was made yet.
  bool _laidOut = false;
  bool _closed = false;

  KeyboardScanListener* _listener;
  QWidget* _wideHead;
  QToolButton* _back;
  PageHead* _pageHead;
  StockPageBar* _narrowBar;
  SearchField* _search;
  QToolButton* _scanButton;
  QPushButton* _newMedicine;
  FilterChipsRow* _chips;
  QStackedWidget* _listStack;
  LoadingView* _loading;
  EmptyState* _emptyAll;
  EmptyState* _emptySelected;
  QPushButton* _addAsNew;
  QScrollArea* _listScroll;
  QWidget* _listBody;
  QVBoxLayout* _rowsLayout;
  QLabel* _loadingMore;
  QHash<QString, PurchaseRow*> _rows;
  QScrollArea* _detailsScroll;
  PurchaseDetails* _details;
  QPointer<PurchaseDetails> _sheetDetails;
  QFrame* _bottomBar;
  QLabel* _barCount;
  QLabel* _barTotal;
  QPushButton* _barSave;
  WideWatch* _watch;
};
