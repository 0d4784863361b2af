#pragma once
#include <QFuture>
#include <QHash>
#include <QPromise>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "barcode/scan_result.h"
#include "core/api_exception.h"
#include "core/values.h"
#include "selling/cart_line.h"
#include "screens/selling/product_list_model.h"

class FieldError;
class BillBook;
class BillLineList;
class BillTabs;
class BillTotals;
class CartModel;
class DataBusReload;
class EmptyState;
class ErrorView;
class KeyboardScanListener;
class LoadingView;
class UnsavedBillsNotice;
class ProductDelegate;
class ProductListModel;
class PullRefresh;
class QLabel;
class Toast;
class QListView;
class QPushButton;
class QScrollArea;
class QShortcut;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class SaveBillButton;
class SearchField;
class SegButtons;
class WebButton;
class WideWatch;

// The pages the counter opens that other parts of the program make. Each answers when its page
// is closed.
struct PosPages {
  // The checkout of the current bill; true when the bill was saved there.
  std::function<QFuture<bool>(QWidget* context, std::shared_ptr<CartModel> bill)> checkout;
  // A saved quotation's detail.
  std::function<QFuture<void>(QWidget* context, const QString& uid)> quotation;

  static PosPages& installed();
};

// The counter: the shop's medicines found by name, generic or barcode and added to the current
// open bill by a press, Enter, a keyboard-wedge scanner or the camera; up to ten open bills; the
// bill edited and saved beside the list on a wide window, or finished on the checkout page on a
// narrow one. Both arrangements share one state and swap at 900 px without a reload.
class PosScreen : public QWidget {
  Q_OBJECT
public:
  // Made to be shown at once (readNow): the list and the top sellers are asked for before the
  // screen's parts are built, and read while they are.
  explicit PosScreen(QWidget* parent = nullptr, bool readNow = false);
  ~PosScreen() override;

  // Turns the current blank bill (or a new one) into a quotation, for a user who may make them.
  static void startQuote();

  // --- state ------------------------------------------------------------------------------------
  BillBook& book() const { return *_book; }
  CartModel* bill() const;
  bool loadingFlag() const { return _loading; }
  std::optional<ApiException> loadError() const { return _loadError; }
  QString query() const { return _query; }
  // The row of the list that Enter in the search adds, marked on the list: the first one found
  // as the search changes, moved by Up and Down in the search; -1 while nothing is searched.
  int markedRow() const { return _marked; }
  QVariantList products() const;
  QVariantList visible() const;
  QStringList topSellers() const { return _topSellers; }
  bool saving(const CartModel* bill) const;
  QString billError(const CartModel* bill) const;
  bool wide() const { return _wide; }
  ProductListModel* listModel() const { return _model; }
  QListView* listView() const;
  SearchField* searchField() const { return _search; }
  // Which of the five list states shows: "loading", "error", "empty", "nomatch" or "list".
  QString listState() const;

  // --- operations ---------------------------------------------------------------------------------
  QFuture<void> load(bool quiet = false);
  void add(const Row& product);
  void scanned(const QString& code);
  ScanResult scanCode(const QString& code);
  void quickAdd(const QString& text);
  void unknownCode(const QString& text);
  void confirmClear();
  void closeBill(CartModel* bill);
  void checkout();
  void save(CartModel* bill);
  void newBill();
  void switchBill(int step);
  void newMedicineHere();
  void scan();
  void focusSearch();
  void clearSearch();
  // The shell brought the sell tab forward: a quiet load unless a full one runs.
  void sellFocused();
  // The counter's key: its search takes the keys, wherever they were on the counter, at both widths.
  void takeSearchKeys();
  void markRow(int row);
  void onDataChanged();
  // The first load begins now, while the screen is still being put in its place, rather than
  // once it shows; it takes the reads asked as the screen was made.
  void loadAhead();

  // Tests only: answers the screen's reads ("/products", "/top-sellers") in place of the
  // request client while set.
  static std::function<QFuture<QVariant>(const QString& path)> _getOverride;

signals:
  // A load ended (applied or failed); for whoever waits on it.
  void loadEnded();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  QSize minimumSizeHint() const override;
  void changeEvent(QEvent* e) override;

private:
  void buildHeader();
  void buildAppBar();
  void buildProducts(QWidget* body);
  void makeColumn();
  void buildCartBar();
  void makeBars();
  void makeCartBar();
  QListView* makeList();
  // The list's page of that state ("error", "empty" or "nomatch"), made when first asked for.
  QWidget* statePage(const QString& state);
  void addState(QWidget* page);
  void fitStates();
  void makeTopRow();
  void placeTopRow();
  void translateStates();
  void translateColumn();
  void translateBars();
  void buildShortcuts();
  void setWide(bool wide);
  void refresh();
  void refreshHeader();
  void makeTabs();
  void cardsSoon();
  // The bill column scrolled back to its top (the customer card).
  void billColumnToTop();
  // The narrow bars above the list fold away as the list scrolls down, and come back at its top.
  void foldBars();
  void setFolded(bool folded);
  void refreshList();
  void refreshTopRow();
  // Whether the narrow list keeps room for two cards under the strip of top sellers; the strip
  // gives way where it does not.
  bool chipsLeaveTwoCards() const;
  void refreshBillColumn();
  void refreshCartBar();
  void bindBill();
  void retranslate();
  // Says so once the open bills' last write failed.
  void showUnsaved();
  void fixMode(CartModel* bill);
  void onSearch(const QString& text);
  // Takes a load's list, made ready beside the window's thread, then its top sellers.
  void applyLoad(ProductListModel::Fresh fresh, quint64 ticket, const std::function<void()>& ended,
                 const QFuture<QVariant>& top);
  void minusOf(const Row& product);
  // Scrolls the bill column to the line that an add just brought or changed (the lines as they
  // were before it given), once the column has placed it.
  void revealLine(const QList<CartLine>& before);
  // The counter's own stops of Tab on the wide layout, in the order they read: the search, then
  // the bill column from the customer to Save.
  QList<QWidget*> tabStops() const;
  // Moves the focus one stop on (or back) from `from`; false when `from` is none of the stops.
  bool walkTab(QWidget* from, bool back);
  bool shown() const;
  std::shared_ptr<CartModel> ptrOf(const CartModel* bill) const;
  QPointer<QWidget> openPage(QWidget* page);
  bool inShell() const;
  void goHome();

  BillBook* _book;
  // Gone with the screen: late answers that Qt still delivers while the screen is torn down
  // are dropped on it.
  std::shared_ptr<int> _alive = std::make_shared<int>(0);
  std::unique_ptr<DataBusReload> _reload;
  bool _loading = true;
  // The change counter when the list last began to load (-1: it must load again).
  qint64 _loadedAt = -1;
  // The newest load, the read of its list while on its way, and everyone waiting for a load to
  // end: an answer to an older load is not applied.
  quint64 _loadTicket = 0;
  // The change counter when the reads were asked as the screen was made (-1: none waits).
  qint64 _askedAheadAt = -1;
  QFuture<QVariant> _productsReply;
  QFuture<QVariant> _topReply;
  QList<std::shared_ptr<QPromise<void>>> _loadWaiters;
  std::optional<ApiException> _loadError;
  QString _query;
  int _marked = -1;
  // The last code scanned or entered that matched no medicine.
  QString _unknownCode;
  QStringList _topSellers;
  QSet<QString> _saving;
  QHash<QString, QString> _errors;
  bool _wide = true;
  bool _refreshing = false;
  bool _folded = false;  // the narrow bars above the list, folded away while it is scrolled
  QWidget* _divider = nullptr;
  bool _again = false;
  bool _startedLoad = false;
  QString _boundId;
  QPointer<CartModel> _boundBill;
  QStringList _shownTop;

  KeyboardScanListener* _listener;
  WideWatch* _watch;
  QWidget* _content;
  // wide header (parts marked nullptr are made when first needed)
  QWidget* _header = nullptr;
  QToolButton* _back = nullptr;
  QLabel* _title = nullptr;
  QLabel* _subtitle = nullptr;
  WebButton* _fullOn = nullptr;
  WebButton* _fullOff = nullptr;
  SegButtons* _mode = nullptr;
  // narrow app bar
  QWidget* _appBar = nullptr;
  QLabel* _appTitle = nullptr;
  QToolButton* _reloadButton = nullptr;
  QToolButton* _fullButton = nullptr;
  QWidget* _deskRow;
  BillTabs* _deskTabs = nullptr;
  BillTabs* _tabs = nullptr;
  QToolButton* _tabsFull;
  // products
  QWidget* _panel;
  SearchField* _search;
  WebButton* _scanWide = nullptr;
  WebButton* _newMedicine = nullptr;
  QToolButton* _scanNarrow = nullptr;
  QScrollArea* _topRow = nullptr;
  QWidget* _topInner = nullptr;
  QStackedWidget* _states;
  LoadingView* _loadingView;
  ErrorView* _errorView = nullptr;
  EmptyState* _emptyView = nullptr;
  QPushButton* _emptyReload = nullptr;
  QWidget* _noMatch = nullptr;
  QLabel* _noMatchText = nullptr;
  QListView* _list = nullptr;
  ProductListModel* _model;
  ProductDelegate* _delegate = nullptr;
  PullRefresh* _pull = nullptr;
  // bill column
  QWidget* _column;
  QWidget* _customerCard = nullptr;
  QLabel* _custIcon = nullptr;
  QLabel* _custCaption = nullptr;
  QLabel* _custName = nullptr;
  QLabel* _custUdhaar = nullptr;
  QToolButton* _custClear = nullptr;
  QLabel* _custMore = nullptr;
  // Why the bill's save was refused for want of a saved customer, and the bill it is about.
  FieldError* _custWords = nullptr;
  QString _custWordsBill;
  QLabel* _billTitle = nullptr;
  QPushButton* _clear = nullptr;
  BillLineList* _lines = nullptr;
  QWidget* _emptyBill = nullptr;
  QVBoxLayout* _totalsBox = nullptr;
  QPointer<QWidget> _discCard, _payCard, _noteCard;
  QPointer<BillTotals> _totals;
  // The cards of the bound bill are made (they wait until the bill column shows).
  bool _cardsMade = false;
  // They are made in the window's next turn.
  bool _cardsLater = false;
  // The bill tabs and the bill column (the narrow cart bar) of a counter made to be shown are
  // made in the turn after it first shows.
  bool _tabsLater = false;
  QVBoxLayout* _noteBox = nullptr;
  QVBoxLayout* _errorBox = nullptr;
  QPointer<QWidget> _errorShown;
  // The unknown-code toast with its "Add": it waits for an answer only while its code is the
  // last thing the counter was asked for.
  QPointer<Toast> _codeToast;
  void dropCodeToast();
  SaveBillButton* _save = nullptr;
  QLabel* _hint = nullptr;
  // The narrow cart bar's place, held under the list whether the bill has lines or not, so the
  // list never changes its height as the first medicine is added: the bar with lines, else a line
  // of words that is no control.
  QWidget* _cartPlace = nullptr;
  QWidget* _cartBar = nullptr;
  QLabel* _cartHint = nullptr;
  QWidget* _cartRoom = nullptr;
  bool _navHooked = false;
  QLabel* _cartItems = nullptr;
  QLabel* _cartTotal = nullptr;
  QToolButton* _cartClear = nullptr;
  QPushButton* _checkout = nullptr;
  QList<QShortcut*> _shortcuts;
  UnsavedBillsNotice* _unsavedNotice = nullptr;
  QShortcut* _escape;
};
