#include "screens/selling/pos_screen.h"

#include <algorithm>
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include "barcode/beep.h"
#include "barcode/find_barcode.h"
#include "core/data_bus.h"
#include "core/futures.h"
#include "core/lang.h"
#include "screens/nav/pages.h"
#include "screens/root/navigator.h"
#include "screens/selling/bill_cards.h"
#include "screens/selling/bill_form.h"
#include "screens/selling/bill_line_list.h"
#include "screens/selling/bill_mode_switch.h"
#include "screens/selling/bill_tabs.h"
#include "screens/selling/bill_text.h"
#include "screens/selling/bill_totals.h"
#include "screens/selling/desk_bill_line.h"
#include "screens/selling/product_delegate.h"
#include "screens/selling/product_list_model.h"
#include "screens/selling/sale_receipt_screen.h"
#include "screens/selling/save_bill_button.h"
#include "screens/selling/unsaved_bills_notice.h"
#include "screens/shared/scanner_page.h"
#include "screens/shared/seg_buttons.h"
#include "screens/shell/shell_nav.h"
#include "screens/shell/user_menu.h"
#include "selling/bill_book.h"
#include "selling/cart_model.h"
#include "selling/pos_full_screen.h"
#include "selling/submit_bill.h"
#include "services/api_client.h"
#include "services/session.h"
#include "widgets/buttons/menu_button.h"
#include "widgets/buttons/web_button.h"
#include "widgets/dialogs/confirm_dialog.h"
#include "widgets/feedback/empty_state.h"
#include "widgets/feedback/error_box.h"
#include "widgets/feedback/error_view.h"
#include "widgets/feedback/live_view.h"
#include "widgets/feedback/loading_view.h"
#include "widgets/feedback/pull_refresh.h"
#include "widgets/feedback/toast_host.h"
#include "widgets/forms/field_box.h"
#include "widgets/forms/keyboard_scan_listener.h"
#include "widgets/forms/number_input.h"
#include "widgets/forms/field_error.h"
#include "widgets/forms/search_field.h"
#include "widgets/layout/app_card.h"
#include "widgets/layout/layout_kit.h"
#include "widgets/layout/reading_order.h"
#include "widgets/layout/wide_watch.h"
#include "widgets/text/elide_label.h"
#include "widgets/text/one_line.h"
#include "widgets/theme/app_icons.h"
#include "widgets/theme/app_theme.h"

namespace {
QString S(const char* s) { return QString::fromLatin1(s); }
bool can(const char* key) { return Session::instance().can(S(key)); }

QLabel* plainLabel(QWidget* parent, const char* look = nullptr) {
  auto* l = new QLabel(parent);
  l->setTextFormat(Qt::PlainText);
  if (look) l->setProperty("look", S(look));
  return l;
}

QToolButton* iconButton(const QString& icon, const QString& name, QWidget* parent, QRgb color = AppTheme::ink,
                        int size = 20) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setIcon(AppIcons::icon(icon, AppTheme::color(color), AppTheme::color(AppTheme::hint), size));
  b->setIconSize(QSize(size, size));
  return b;
}

QWidget* panel(QWidget* parent, const QString& name) {
  auto* w = new QFrame(parent);
  w->setObjectName(name);
  w->setProperty("look", S("card"));
  return w;
}
}  // namespace

std::function<QFuture<QVariant>(const QString&)> PosScreen::_getOverride;

namespace {
// The narrow list's room after its last card, met only once it is scrolled to its end: a strip
// under the list would take that room from the cards at every scroll.
constexpr int kEndRoom = 16;

class CardList : public QListView {
public:
  void setEndRoom(int room) {
    if (room == _room) return;
    _room = room;
    updateGeometries();
  }

protected:
  void updateGeometries() override {
    QListView::updateGeometries();
    if (_room <= 0 || model() == nullptr || model()->rowCount() == 0) return;
    QScrollBar* bar = verticalScrollBar();
    bar->setRange(0, std::max(0, contentsSize().height() + _room - viewport()->height()));
  }

private:
  int _room = 0;
};
}  // namespace

namespace {
QFuture<QVariant> read(const QString& path) {
  if (PosScreen::_getOverride) return PosScreen::_getOverride(path);
  // The list comes in fields, without a map per medicine: the counter makes the maps of the few
  // it paints.
  if (path == QLatin1String("/products")) return ApiClient::instance().get(path, Query{{S("counter"), S("1")}});
  return ApiClient::instance().get(path);
}
}  // namespace

PosPages& PosPages::installed() {
  static PosPages pages;
  return pages;
}

void PosScreen::startQuote() {
  if (Session::instance().can(S("quotations.add"))) BillBook::instance().startQuote();
}

namespace {
// The whole field in the area's view: a line edit tells the area only where its cursor is, so
// the area's own call would leave the field's lower part under the edge.
void wholeIntoView(QScrollArea* area, QWidget* field) {
  if (!area->widget() || !area->widget()->isAncestorOf(field)) return;
  const QPoint centre = field->mapTo(area->widget(), field->rect().center());
  area->ensureVisible(centre.x(), centre.y(), field->width() / 2, field->height() / 2 + AppTheme::spaceS);
}
}  // namespace

PosScreen::PosScreen(QWidget* parent, bool readNow) : QWidget(parent), _book(&BillBook::instance()) {
  setObjectName(S("posScreen"));
  // The read of the list is the longest wait of the first opening: it runs beside the building
  // of the screen rather than after it, and the first load takes it.
  if (readNow) {
    _askedAheadAt = DataBus::instance().count();
    _productsReply = read(S("/products"));
    _topReply = read(S("/top-sellers"));
  }
  // It takes the keys of a scanner after a press on its list, but is no stop of Tab: it draws
  // nothing to show that it has the focus.
  setFocusPolicy(Qt::ClickFocus);
  _model = new ProductListModel(this);
  // A new list (a search, the medicines read again) marks its first row while a search is typed.
  connect(_model, &QAbstractItemModel::modelReset, this,
          [this] { markRow(!_query.isEmpty() && _model->visibleCount() > 0 ? 0 : -1); });
  _model->setInBill([this](const QString& uid) { return bill() ? bill()->qtyOf(uid) : 0.0; });
  _model->setInBillCount([this](const QString& uid) { return bill() ? bill()->countOf(uid) : 0.0; });
  // Every part is made in its place in the window: a part built elsewhere and moved in is styled
  // again, widget by widget, as it moves.
  _listener = new KeyboardScanListener(nullptr, this);
  _content = new QWidget(_listener);
  _listener->hold(_content);
  _content->setObjectName(S("posContent"));
  // The shape's marks are on the content before its parts are made, so each part is styled for
  // the shape once, as it is first shown.
  _wide = isWideLayout(this);
  webDensity(_content, _wide);
  AppTheme::desktop(_content, _wide);
  auto* col = new QVBoxLayout(_content);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);
  // Both columns are made in the row that holds them: made beside it and moved in, each part was
  // styled again as it moved. The bill tabs of each width are made when that width first shows
  // (makeTabs): the other width's tabs were made for nothing at every opening.
  _deskRow = new QWidget(_content);
  auto* tr = new QVBoxLayout(_deskRow);
  tr->setContentsMargins(AppTheme::spaceL, 0, AppTheme::spaceL, 0);
  _tabsFull = iconButton(S("fullscreen_exit"), S("tabsFullScreen"), nullptr);
  connect(_tabsFull, &QToolButton::clicked, this, [] { PosFullScreen::toggle(); });
  col->addWidget(_deskRow);
  auto* body = new QWidget(_content);
  auto* row = new QHBoxLayout(body);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(AppTheme::spaceM);
  buildProducts(body);
  // The bill column's body is made when the wide arrangement first shows (makeColumn).
  _column = new QWidget(body);
  _column->setObjectName(S("billColumn"));
  auto* billCol = new QVBoxLayout(_column);
  billCol->setContentsMargins(0, 0, 0, 0);
  billCol->setSpacing(AppTheme::spaceS);
  row->addWidget(_panel, 1);
  row->addWidget(_column);
  col->addWidget(body, 1);
  body->setObjectName(S("posBody"));

  connect(_listener, &KeyboardScanListener::scanned, this, &PosScreen::scanned);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(_listener);
  buildShortcuts();

  connect(_book, &BillBook::changed, this, &PosScreen::refresh);
  connect(_book, &BillBook::unsavedChanged, this, &PosScreen::showUnsaved);
  connect(&PosFullScreen::instance(), &PosFullScreen::activeChanged, this, &PosScreen::refresh);
  connect(&Session::instance(), &Session::changed, this, &PosScreen::refresh);
  _reload = std::make_unique<DataBusReload>(this, [this] { onDataChanged(); });
  // The first report of the width only repeats what the screen was built for.
  _watch = new WideWatch(this, [this](bool wide) {
    if (wide != _wide) setWide(wide);
  });
  _wide = isWideLayout(this);
  // A counter made to be shown makes its bill tabs and its bill column (the narrow cart bar) in
  // the turn after it first shows: made in the turn that builds and shows the whole screen, they
  // held the window about 30 ms longer.
  _tabsLater = readNow;
  setWide(_wide);
  _book->load().then(this, [this] {
    _book->checkShop();
    refresh();
    // A bill whose sale was stored just before the program ended is closed, and said so: the
    // cashier last saw it open.
    const QStringList saved = _book->takeClosedAsSaved();
    if (saved.size() == 1)
      showToast(this, ::tr("Sale {no} was saved before Calvora closed, so its bill was closed.",
                           {{QStringLiteral("no"), saved.first()}}));
    else if (!saved.isEmpty())
      showToast(this, ::tr("Sales {no} were saved before Calvora closed, so their bills were closed.",
                           {{QStringLiteral("no"), saved.join(QStringLiteral(", "))}}));
  });
  // A field of the bill that takes the focus, by a key, a click or the program, comes into view
  // in the bill's column, whichever way the focus came.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    if (!now || !_column || !_column->isAncestorOf(now)) return;
    for (QWidget* w = now->parentWidget(); w && w != _column; w = w->parentWidget())
      if (auto* area = qobject_cast<QScrollArea*>(w)) wholeIntoView(area, now);
  });
  showUnsaved();
  retranslate();
  refresh();
}

void PosScreen::showUnsaved() {
  // Made at the first failure, above the list and the bill at both widths; it follows the book
  // from then on.
  if (_unsavedNotice || !_book->unsaved()) return;
  _unsavedNotice = new UnsavedBillsNotice(_book, _content);
  auto* col = static_cast<QVBoxLayout*>(_content->layout());
  col->insertWidget(col->indexOf(_content->findChild<QWidget*>(S("posBody"), Qt::FindDirectChildrenOnly)),
                    _unsavedNotice);
}

PosScreen::~PosScreen() {
  _alive.reset();
  qApp->removeEventFilter(this);
  if (PosFullScreen::active())
    QMetaObject::invokeMethod(qApp, [] { PosFullScreen::exit(); }, Qt::QueuedConnection);
}

// --- building -------------------------------------------------------------------------------------

void PosScreen::buildHeader() {
  _header = new QWidget(_content);
  static_cast<QVBoxLayout*>(_content->layout())->insertWidget(0, _header);
  _header->setObjectName(S("posHeader"));
  auto* row = new QHBoxLayout(_header);
  row->setContentsMargins(AppTheme::spaceL, AppTheme::spaceS, AppTheme::spaceL, AppTheme::spaceS);
  row->setSpacing(AppTheme::spaceM);
  _back = iconButton(S("back"), S("posBack"), _header);
  _back->setFixedSize(36, 36);
  connect(_back, &QToolButton::clicked, this, [this] {
    if (PosFullScreen::active()) PosFullScreen::exit();
    else goHome();
  });
  row->addWidget(_back);
  auto* texts = new QVBoxLayout();
  texts->setSpacing(0);
  _title = plainLabel(_header);
  _title->setObjectName(S("posTitle"));
  QFont f = _title->font();
  f.setPixelSize(AppTheme::fontTitleDesktop);
  f.setBold(true);
  _title->setFont(f);
  _subtitle = new ElideLabel(_header);
  _subtitle->setObjectName(S("posSubtitle"));
  _subtitle->setProperty("look", S("muted"));
  texts->addWidget(_title);
  texts->addWidget(_subtitle);
  row->addLayout(texts, 1);
  _fullOn = new WebButton(S("Full screen"), S("fullscreen"), WebButtonKind::outline, [] { PosFullScreen::toggle(); }, _header);
  _fullOn->setObjectName(S("fullScreen"));
  _fullOff = new WebButton(S("Exit full screen"), S("fullscreen_exit"), WebButtonKind::outline, [] { PosFullScreen::toggle(); },
                           _header);
  _fullOff->setObjectName(S("exitFullScreen"));
  row->addWidget(_fullOn);
  row->addWidget(_fullOff);
  _mode = new SegButtons({{false, S("Sale")}, {true, S("Quotation")}}, false,
                         [this](const QVariant& v) {
                           if (CartModel* b = bill()) b->setQuote(v.toBool());
                           refresh();
                         },
                         false, 40, _header);
  _mode->setObjectName(S("posMode"));
  row->addWidget(_mode);
}

void PosScreen::makeBars() {
  // Each arrangement's own bars and buttons are made when it first shows (the narrow cart bar
  // with the bill's parts, makeCartBar), as a counter is mostly used at one width.
  auto* searchRow = static_cast<QHBoxLayout*>(_panel->layout()->itemAt(0)->layout());
  if (_wide && !_header) {
    buildHeader();
    _scanWide = new WebButton(S("Barcode Scanner"), S("scan"), WebButtonKind::outline, [this] { scan(); }, _panel);
    _scanWide->setObjectName(S("scanWide"));
    _newMedicine = new WebButton(S("New medicine"), S("plus"), WebButtonKind::primary, [this] { newMedicineHere(); }, _panel);
    _newMedicine->setObjectName(S("newMedicine"));
    searchRow->insertWidget(1, _scanWide);
    searchRow->insertWidget(2, _newMedicine);
  }
  if (!_wide && !_appBar) {
    buildAppBar();
    _scanNarrow = iconButton(S("scan"), S("scanNarrow"), _panel, AppTheme::white);
    _scanNarrow->setFixedSize(44, 44);
    _scanNarrow->setStyleSheet(QStringLiteral("QToolButton { background: %1; border-radius: 12px; }")
                                   .arg(AppTheme::color(AppTheme::primary).name()));
    connect(_scanNarrow, &QToolButton::clicked, this, [this] { scan(); });
    searchRow->addWidget(_scanNarrow);
  }
  translateBars();
}

void PosScreen::makeCartBar() {
  if (_cartPlace) return;
  buildCartBar();
  auto* col = static_cast<QVBoxLayout*>(_content->layout());
  col->addWidget(_cartPlace);
  col->addWidget(_cartRoom);
  translateBars();
}

void PosScreen::buildAppBar() {
  _appBar = new QFrame(_content);
  static_cast<QVBoxLayout*>(_content->layout())->insertWidget(0, _appBar);
  _appBar->setObjectName(S("posAppBar"));
  _appBar->setProperty("look", S("appBar"));
  auto* row = new QHBoxLayout(_appBar);
  row->setContentsMargins(AppTheme::spaceS, AppTheme::spaceXs, AppTheme::spaceS, AppTheme::spaceXs);
  row->setSpacing(AppTheme::spaceXs);
  row->addWidget(new MenuButton(_appBar));
  _appTitle = plainLabel(_appBar, "title");
  _appTitle->setObjectName(S("posAppTitle"));
  row->addWidget(_appTitle, 1);
  _reloadButton = iconButton(S("refresh"), S("posReload"), _appBar);
  connect(_reloadButton, &QToolButton::clicked, this, [this] { load(false); });
  _fullButton = iconButton(S("fullscreen"), S("posFullScreen"), _appBar);
  connect(_fullButton, &QToolButton::clicked, this, [] { PosFullScreen::toggle(); });
  row->addWidget(_reloadButton);
  row->addWidget(_fullButton);
  row->addWidget(new UserMenuButton(false, _appBar));
}

void PosScreen::buildProducts(QWidget* body) {
  _panel = new QWidget(body);
  _panel->setObjectName(S("posProducts"));
  if (_wide) _panel->setProperty("look", S("card"));
  auto* col = new QVBoxLayout(_panel);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(AppTheme::spaceS);
  auto* searchRow = new QHBoxLayout();
  searchRow->setSpacing(AppTheme::spaceS);
  _search = new SearchField(S("Search medicine or scan barcode"), 120, _panel);
  _search->setObjectName(S("posSearch"));
  connect(_search, &SearchField::changed, this, &PosScreen::onSearch);
  connect(_search, &SearchField::submitted, this, [this](const QString& text) {
    onSearch(text);
    quickAdd(text.trimmed());
  });
  searchRow->addWidget(_search, 1);
  // The buttons beside the search are each width's own (makeBars).
  col->addLayout(searchRow);

  // The row of top sellers is made when it first has any (makeTopRow).
  auto* line = new QFrame(_panel);
  line->setProperty("look", S("divider"));
  line->setFixedHeight(1);
  col->addWidget(line);
  _divider = line;

  _states = new QStackedWidget(_panel);
  _states->setObjectName(S("productStates"));
  // The list's other states and the list itself are made when first shown (statePage): a counter
  // opens on its loading state and seldom meets an empty shop or a failed read.
  _loadingView = new LoadingView(S("Loading medicines..."));
  _states->addWidget(_loadingView);
  connect(_states, &QStackedWidget::currentChanged, this, &PosScreen::fitStates);
  fitStates();
  col->addWidget(_states, 1);
  // A window made shorter or a banner over the page can leave the list too little room for the
  // top sellers as well.
  _states->installEventFilter(this);
}

void PosScreen::fitStates() {
  // Only the state shown asks for its height: a state that is not shown must not squeeze the
  // cart bar under the list on a short window.
  for (int i = 0; i < _states->count(); ++i) {
    QWidget* page = _states->widget(i);
    if (!page->property("ownVertical").isValid()) page->setProperty("ownVertical", int(page->sizePolicy().verticalPolicy()));
    QSizePolicy policy = page->sizePolicy();
    policy.setVerticalPolicy(page == _states->currentWidget() ? QSizePolicy::Policy(page->property("ownVertical").toInt())
                                                               : QSizePolicy::Ignored);
    page->setSizePolicy(policy);
  }
}

void PosScreen::addState(QWidget* page) {
  _states->addWidget(page);
  fitStates();
}

QListView* PosScreen::listView() const {
  // Asked for before the list first showed, it is made then.
  return const_cast<PosScreen*>(this)->makeList();
}

QListView* PosScreen::makeList() {
  if (_list) return _list;
  auto* list = new CardList();
  list->setEndRoom(_wide ? 0 : kEndRoom);
  _list = list;
  _list->setObjectName(S("productList"));
  _list->setModel(_model);
  _delegate = new ProductDelegate(_list);
  _delegate->setWide(_wide);
  _delegate->setMarked(_marked);
  _list->setItemDelegate(_delegate);
  _list->setUniformItemSizes(true);
  _list->setSelectionMode(QAbstractItemView::NoSelection);
  _list->setFocusPolicy(Qt::NoFocus);
  _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  _list->setFrameShape(QFrame::NoFrame);
  _list->setMouseTracking(true);
  _list->viewport()->installEventFilter(this);
  // On a phone's width the list is pulled down past its top to bring in what changed elsewhere,
  // a quiet load; the wide counter's list is not pulled.
  _pull = new PullRefresh(_list, [this] {
    if (!_loading) load(true);
  });
  _pull->setEnabled(!_wide);
  connect(_list->verticalScrollBar(), &QScrollBar::valueChanged, this, &PosScreen::foldBars);
  connect(_delegate, &ProductDelegate::pressed, this, [this](int r) { add(_model->visibleAt(r)); });
  connect(_delegate, &ProductDelegate::plus, this, [this](int r) { add(_model->visibleAt(r)); });
  connect(_delegate, &ProductDelegate::minus, this, [this](int r) { minusOf(_model->visibleAt(r)); });
  addState(_list);
  return _list;
}

QWidget* PosScreen::statePage(const QString& state) {
  if (state == QLatin1String("error")) {
    if (!_errorView) {
      _errorView = new ErrorView(QString(), [this] { load(false); }, false);
      addState(_errorView);
    }
    return _errorView;
  }
  if (state == QLatin1String("empty")) {
    if (!_emptyView) {
      _emptyReload = new QPushButton();
      _emptyReload->setObjectName(S("emptyReload"));
      _emptyReload->setProperty("kind", S("outline"));
      connect(_emptyReload, &QPushButton::clicked, this, [this] { load(false); });
      _emptyView = new EmptyState(S("inbox"), S("No medicines yet"),
                                  S("Add a medicine and its stock first. It will show here to sell."), _emptyReload);
      addState(_emptyView);
      translateStates();
    }
    return _emptyView;
  }
  if (state == QLatin1String("nomatch")) {
    if (!_noMatch) {
      _noMatch = new QWidget();
      auto* nm = new QVBoxLayout(_noMatch);
      nm->addStretch(1);
      auto* nmTitle = plainLabel(_noMatch, "titleMedium");
      nmTitle->setObjectName(S("noMatchTitle"));
      nmTitle->setAlignment(Qt::AlignCenter);
      _noMatchText = plainLabel(_noMatch, "muted");
      _noMatchText->setObjectName(S("noMatchText"));
      _noMatchText->setAlignment(Qt::AlignCenter);
      _noMatchText->setWordWrap(true);
      nm->addWidget(nmTitle);
      nm->addWidget(_noMatchText);
      nm->addStretch(2);
      addState(_noMatch);
      translateStates();
    }
    return _noMatch;
  }
  return _loadingView;
}

void PosScreen::makeTopRow() {
  if (_topRow) return;
  _topRow = new QScrollArea(_panel);
  _topRow->setObjectName(S("topSellers"));
  _topRow->setFrameShape(QFrame::NoFrame);
  _topRow->setWidgetResizable(false);
  _topRow->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _topRow->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _topRow->setFocusPolicy(Qt::NoFocus);
  _topRow->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
  _topInner = new QWidget();
  auto* tr = new QHBoxLayout(_topInner);
  tr->setSpacing(6);
  // The row scrolls sideways rather than squeezing the chips below their names.
  tr->setSizeConstraint(QLayout::SetMinimumSize);
  _topRow->setWidget(_topInner);
  placeTopRow();
  // Below the search row.
  static_cast<QVBoxLayout*>(_panel->layout())->insertWidget(1, _topRow);
}

void PosScreen::placeTopRow() {
  if (!_topInner) return;
  // The narrow row keeps its room under the chips, as the search row does.
  _topRow->setFixedHeight(_wide ? 36 : 36 + AppTheme::spaceS);
  // Inside the scrolled row: the style sheet sets the scroll area's own margins when it polishes.
  _topInner->layout()->setContentsMargins(_wide ? 0 : AppTheme::spaceM, 0, _wide ? 0 : AppTheme::spaceM, 0);
  _topInner->adjustSize();
}

void PosScreen::makeColumn() {
  if (_lines) return;
  auto* col = static_cast<QVBoxLayout*>(_column->layout());
  auto* scroll = new QScrollArea(_column);
  scroll->setObjectName(S("billScroll"));
  // Tab goes to the fields inside, not to the area around them, which draws no focus.
  scroll->setFocusPolicy(Qt::NoFocus);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
  auto* inner = new QWidget();
  auto* ic = new QVBoxLayout(inner);
  ic->setContentsMargins(0, 0, 0, 0);
  ic->setSpacing(AppTheme::spaceS);

  // The customer card.
  auto* custBody = new QWidget();
  auto* cr = new QHBoxLayout(custBody);
  cr->setContentsMargins(0, 0, 0, 0);
  cr->setSpacing(AppTheme::spaceM);
  _custIcon = new QLabel(custBody);
  _custIcon->setFixedSize(36, 36);
  _custIcon->setAlignment(Qt::AlignCenter);
  cr->addWidget(_custIcon);
  auto* ct = new QVBoxLayout();
  ct->setSpacing(0);
  _custCaption = plainLabel(custBody, "caption");
  _custCaption->setObjectName(S("customerCaption"));
  _custName = new ElideLabel(custBody);
  _custName->setObjectName(S("customerName"));
  _custName->setProperty("look", S("strong"));
  _custUdhaar = plainLabel(custBody);
  _custUdhaar->setObjectName(S("customerUdhaar"));
  _custUdhaar->setProperty("tone", S("warn"));
  ct->addWidget(_custCaption);
  ct->addWidget(_custName);
  ct->addWidget(_custUdhaar);
  cr->addLayout(ct, 1);
  _custClear = iconButton(S("close"), S("walkIn"), custBody, AppTheme::muted, 16);
  _custClear->setFixedSize(28, 28);
  connect(_custClear, &QToolButton::clicked, this, [this] {
    if (CartModel* b = bill()) b->setCustomer();
  });
  cr->addWidget(_custClear);
  _custMore = new QLabel(custBody);
  _custMore->setPixmap(AppIcons::pixmap(S("chevron_down"), AppTheme::color(AppTheme::muted), 18));
  cr->addWidget(_custMore);
  auto* custCard = new AppCard(custBody);
  custCard->setObjectName(S("customerCard"));
  custCard->setOnTap([this] {
    const auto& pick = BillCards::installed().pickCustomer;
    if (!pick) return;
    QPointer<CartModel> target(bill());
    pick(this).then(this, [this, target](std::optional<Row> c) {
      if (!c || !target || !shown()) return;
      target->setCustomer(asStr(c->value(S("uid"))), asStr(c->value(S("name"))), asStr(c->value(S("phone"))),
                          asNum(c->value(S("balance"))));
    });
  });
  _customerCard = custCard;
  ic->addWidget(custCard);
  _custWords = new FieldError(inner);
  _custWords->setObjectName(S("customerWords"));
  _custWords->setBuddy(custCard);
  ic->addWidget(_custWords);

  // The bill card.
  auto* billCard = panel(inner, S("billCard"));
  auto* bc = new QVBoxLayout(billCard);
  bc->setContentsMargins(AppTheme::spaceM, AppTheme::spaceS, AppTheme::spaceM, AppTheme::spaceS);
  bc->setSpacing(AppTheme::spaceXs);
  auto* bh = new QHBoxLayout();
  _billTitle = plainLabel(billCard, "section");
  _billTitle->setObjectName(S("billTitle"));
  _clear = new QPushButton(billCard);
  _clear->setObjectName(S("clearBill"));
  _clear->setProperty("kind", S("text"));
  // The deep red of the bad tone: the error red reads at 3.7:1 on white, too faint for a word.
  _clear->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(AppTheme::toneInk(Tone::bad).name()));
  _clear->setAutoDefault(false);
  connect(_clear, &QPushButton::clicked, this, [this] { confirmClear(); });
  bh->addWidget(_billTitle, 1);
  bh->addWidget(_clear);
  bc->addLayout(bh);
  _lines = new BillLineList(
      nullptr, [](CartModel* b, const CartLine& l, QWidget* p) { return new DeskBillLine(b, l, p); },
      [](QWidget* r, const CartLine& l) { static_cast<DeskBillLine*>(r)->setLine(l); }, billCard);
  bc->addWidget(_lines);
  _emptyBill = new QWidget(billCard);
  _emptyBill->setObjectName(S("emptyBill"));
  auto* eb = new QVBoxLayout(_emptyBill);
  eb->setContentsMargins(0, AppTheme::spaceL, 0, AppTheme::spaceL);
  auto* basket = new QLabel(_emptyBill);
  basket->setPixmap(AppIcons::pixmap(S("cart"), AppTheme::color(AppTheme::hint), 32));
  basket->setAlignment(Qt::AlignCenter);
  auto* e1 = plainLabel(_emptyBill, "strong");
  e1->setObjectName(S("emptyBillTitle"));
  e1->setAlignment(Qt::AlignCenter);
  auto* e2 = plainLabel(_emptyBill, "muted");
  e2->setObjectName(S("emptyBillText"));
  e2->setAlignment(Qt::AlignCenter);
  e2->setWordWrap(true);
  eb->addWidget(basket);
  eb->addWidget(e1);
  eb->addWidget(e2);
  bc->addWidget(_emptyBill);
  ic->addWidget(billCard);

  auto* totalsCard = panel(inner, S("totalsCard"));
  _totalsBox = new QVBoxLayout(totalsCard);
  _totalsBox->setContentsMargins(AppTheme::spaceM, AppTheme::spaceS, AppTheme::spaceM, AppTheme::spaceS);
  _totalsBox->setSpacing(AppTheme::spaceS);
  ic->addWidget(totalsCard);
  auto* noteHolder = new QWidget(inner);
  _noteBox = new QVBoxLayout(noteHolder);
  _noteBox->setContentsMargins(0, 0, 0, 0);
  ic->addWidget(noteHolder);
  ic->addStretch(1);
  scroll->setWidget(inner);
  col->addWidget(scroll, 1);

  auto* errHolder = new QWidget(_column);
  _errorBox = new QVBoxLayout(errHolder);
  _errorBox->setContentsMargins(0, 0, 0, 0);
  col->addWidget(errHolder);
  _save = new SaveBillButton(false, false, [this] { save(bill()); }, 48, _column);
  col->addWidget(_save);
  _hint = plainLabel(_column, "caption");
  _hint->setObjectName(S("posHint"));
  _hint->setAlignment(Qt::AlignCenter);
  _hint->setWordWrap(true);
  col->addWidget(_hint);
  translateColumn();
  _lines->setBill(_boundBill);
  // Made in a column already shown: shown now, in this turn, not by the layout in a later one.
  if (_column->isVisible())
    for (QWidget* w : {static_cast<QWidget*>(scroll), errHolder, static_cast<QWidget*>(_save), static_cast<QWidget*>(_hint)})
      w->show();
}

void PosScreen::buildCartBar() {
  _cartPlace = new QFrame(_content);
  _cartPlace->setObjectName(S("cartPlace"));
  _cartPlace->setProperty("look", S("bottomBar"));
  // The room under the bar is a widget of its own: a bottom bar keeps the theme's one height,
  // which holds the two lines of the summary and no more.
  _cartRoom = new QWidget(_content);
  _cartRoom->setObjectName(S("cartRoom"));
  // The bar and the words of an empty bill take turns in the one place, at its one height.
  auto* turns = new QStackedLayout(_cartPlace);
  turns->setContentsMargins(0, 0, 0, 0);
  _cartBar = new QWidget(_cartPlace);
  _cartBar->setObjectName(S("cartBar"));
  _cartHint = plainLabel(_cartPlace, "muted");
  _cartHint->setObjectName(S("cartHint"));
  _cartHint->setAlignment(Qt::AlignCenter);
  _cartHint->setWordWrap(true);
  _cartHint->setContentsMargins(AppTheme::spaceL, 0, AppTheme::spaceL, 0);
  turns->addWidget(_cartBar);
  turns->addWidget(_cartHint);
  auto* row = new QHBoxLayout(_cartBar);
  row->setContentsMargins(AppTheme::spaceL, AppTheme::spaceS, AppTheme::spaceL, AppTheme::spaceS);
  row->setSpacing(AppTheme::spaceS);
  auto* left = new QWidget();
  auto* lc = new QVBoxLayout(left);
  lc->setContentsMargins(0, 0, 0, 0);
  lc->setSpacing(0);
  _cartItems = new ElideLabel(left);
  _cartItems->setObjectName(S("cartItems"));
  _cartItems->setProperty("look", S("muted"));
  // The bill's total is never cut: it is drawn smaller where the bar is narrow.
  _cartTotal = new OneLine(QString(), left);
  _cartTotal->setObjectName(S("cartTotal"));
  _cartTotal->setProperty("look", S("headline"));
  lc->addWidget(_cartItems);
  lc->addWidget(_cartTotal);
  auto* leftCard = new AppCard(left);
  leftCard->setObjectName(S("cartSummary"));
  // The summary's lines stand inside the card's border, clear of it.
  leftCard->setPadding(QMargins(AppTheme::spaceM, 0, AppTheme::spaceM, 0));
  leftCard->setColor(Qt::transparent);
  leftCard->setOnTap([this] { checkout(); });
  row->addWidget(leftCard, 1);
  _cartClear = iconButton(S("delete"), S("cartClear"), _cartBar, AppTheme::error);
  connect(_cartClear, &QToolButton::clicked, this, [this] { confirmClear(); });
  row->addWidget(_cartClear);
  _checkout = new QPushButton(_cartBar);
  _checkout->setObjectName(S("checkout"));
  _checkout->setProperty("kind", S("primary"));
  _checkout->setAutoDefault(false);
  _checkout->setIcon(AppIcons::icon(S("cart"), AppTheme::color(AppTheme::white), AppTheme::color(AppTheme::white), 18));
  connect(_checkout, &QPushButton::clicked, this, [this] { checkout(); });
  row->addWidget(_checkout);
}

void PosScreen::buildShortcuts() {
  auto bind = [this](const QKeySequence& keys, std::function<void()> action) {
    // The counter's keys hold wherever the focus is in the window while the counter shows (a
    // field's Enter may have moved it past the bill's last field).
    auto* s = new QShortcut(keys, this);
    s->setContext(Qt::WindowShortcut);
    connect(s, &QShortcut::activated, this, std::move(action));
    _shortcuts << s;
    return s;
  };
  auto saveOrCheckout = [this] {
    if (_wide) save(bill());
    else checkout();
  };
  bind(QKeySequence(Qt::CTRL | Qt::Key_Return), saveOrCheckout);
  bind(QKeySequence(Qt::CTRL | Qt::Key_Enter), saveOrCheckout);
  bind(QKeySequence(Qt::CTRL | Qt::Key_T), [this] { newBill(); });
  bind(QKeySequence(Qt::CTRL | Qt::Key_W), [this] {
    if (CartModel* b = bill()) closeBill(b);
  });
  bind(QKeySequence(Qt::Key_F11), [] { PosFullScreen::toggle(); });
  // Escape is taken only while it has something to do, so fields and dialogs keep theirs.
  _escape = bind(QKeySequence(Qt::Key_Escape), [] { PosFullScreen::exit(); });
}

// --- state -----------------------------------------------------------------------------------------

CartModel* PosScreen::bill() const {
  return _book->bills().isEmpty() ? nullptr : _book->current().get();
}

QVariantList PosScreen::products() const { return _model->products(); }
QVariantList PosScreen::visible() const { return _model->visible(); }
bool PosScreen::saving(const CartModel* b) const { return b && _saving.contains(b->id()); }
QString PosScreen::billError(const CartModel* b) const { return b ? _errors.value(b->id()) : QString(); }

QString PosScreen::listState() const {
  const QWidget* w = _states->currentWidget();
  if (w == _loadingView) return S("loading");
  if (w == _errorView) return S("error");
  if (w == _emptyView) return S("empty");
  if (w == _noMatch) return S("nomatch");
  return S("list");
}

bool PosScreen::shown() const { return isVisible(); }

std::shared_ptr<CartModel> PosScreen::ptrOf(const CartModel* b) const {
  for (const BillPtr& p : _book->bills())
    if (p.get() == b) return p;
  return nullptr;
}

bool PosScreen::inShell() const {
  for (const QWidget* w = parentWidget(); w; w = w->parentWidget())
    if (w->property("shellNav").toBool()) return true;
  return false;
}

void PosScreen::goHome() {
  // Through the shell's own way between its tabs: a call by name found no such method and the
  // back arrow did nothing.
  if (ShellNav* nav = ShellNav::of(this)) nav->goTo(S("home"));
}

// --- loading ---------------------------------------------------------------------------------------

QFuture<void> PosScreen::load(bool quiet) {
  _loadedAt = DataBus::instance().count();
  if (!quiet) {
    _loading = true;
    _loadError.reset();
    refresh();
  }
  auto p = std::make_shared<QPromise<void>>();
  p->start();
  _loadWaiters << p;
  const quint64 ticket = ++_loadTicket;
  // A load asked while one runs takes its place rather than following it: the same read asked
  // with no write since is answered by the one on its way, and an earlier read that can no longer
  // be the newest is given up (never started when still queued, stopped when running). Whoever
  // waited for the earlier load waits for this one.
  // The reads asked as the screen was made are this load's own while the shop's data has not
  // changed since.
  const bool ahead = std::exchange(_askedAheadAt, -1) == _loadedAt && _productsReply.isValid() && _topReply.isValid();
  const QFuture<QVariant> reply = ahead ? _productsReply : read(S("/products"));
  if (!ahead && _productsReply.isValid() && !_productsReply.isFinished()) _productsReply.cancel();
  _productsReply = reply;
  // The top sellers are asked with the list, not after it has come: they read while the list is
  // applied, and show with it. They are applied after it, as the chips name its medicines.
  const QFuture<QVariant> top = ahead ? _topReply : read(S("/top-sellers"));
  if (!ahead && _topReply.isValid() && !_topReply.isFinished()) _topReply.cancel();
  _topReply = top;
  std::weak_ptr<int> alive = _alive;
  // Every load asked so far ends with this one.
  const auto ended = [this] {
    const auto waiters = std::exchange(_loadWaiters, {});
    emit loadEnded();
    for (const auto& w : waiters) w->finish();
  };
  Futures::whenDone(reply, this, [this, quiet, ticket, alive, ended, top](QFuture<QVariant> f) {
    if (alive.expired() || ticket != _loadTicket) return;
    _productsReply = QFuture<QVariant>();
    // Whatever happens here, the load ends: a flag left set would skip every later load.
    QVariant reply;
    std::optional<ApiException> failure;
    try {
      Futures::rethrow(f);
      if (!f.isCanceled() && f.resultCount() > 0) reply = f.result();
    } catch (const ApiException& e) {
      failure = e;
    } catch (...) {
      failure = ApiException(S("Something went wrong. Please try again."), S("error"));
    }
    if (failure) {
      _loadError = failure;
      _loadedAt = -1;
      _loading = false;
      refresh();
      if (quiet && shown()) showToast(this, ::tr(failure->message()), true);
      ended();
      return;
    }
    Repo::Products rows;
    if (reply.metaType() == QMetaType::fromType<Repo::Products>()) {
      rows = reply.value<Repo::Products>();
    } else {
      const QVariantList maps =
          reply.typeId() == QMetaType::QVariantList ? reply.toList() : asList(asMap(reply).value(S("products")));
      rows.reserve(maps.size());
      for (const QVariant& v : maps) rows.append(Repo::Product::fromRow(v.toMap()));
    }
    // Only the medicines on the open bills' lines take the fresh stock: the maps are made for
    // those alone, not for the whole list on every load.
    QSet<QString> onBills;
    for (const BillPtr& b : _book->bills())
      for (const CartLine& l : b->lines()) onBills.insert(l.uid);
    QHash<QString, double> stock;
    QHash<QString, QList<CartBatch>> batches;
    for (const Repo::Product& r : std::as_const(rows)) {
      if (onBills.isEmpty()) break;
      const QString uid = asStr(r.uid);
      if (!onBills.contains(uid)) continue;
      stock.insert(uid, r.stock);
      QList<CartBatch> list;
      list.reserve(r.batches.size());
      for (const Repo::ProductBatch& b : r.batches) {
        const QString batch = asStr(b.uid);
        if (!batch.isEmpty()) list.append({batch, b.batchNo, b.expiry, b.qty, b.price});
      }
      batches.insert(uid, list);
    }
    _book->updateStock(stock, batches);
    // The search keys of thousands of medicines, and the test that anything changed at all, are
    // made beside the window's thread; the list is taken on it.
    QtConcurrent::run(_model->prepare(std::move(rows)))
        .then(this, [this, ticket, alive, ended, top](ProductListModel::Fresh fresh) {
          if (alive.expired() || ticket != _loadTicket) return;
          applyLoad(std::move(fresh), ticket, ended, top);
        });
  });
  return p->future();
}

void PosScreen::applyLoad(ProductListModel::Fresh fresh, quint64 ticket, const std::function<void()>& ended,
                          const QFuture<QVariant>& top) {
  std::weak_ptr<int> alive = _alive;
  const bool changed = _model->setProducts(std::move(fresh));
  const bool cardsDue = std::exchange(_cardsLater, false) | std::exchange(_tabsLater, false);
  const bool settled = !_loading && !_loadError;
  _loading = false;
  _loadError.reset();
  // A reload that brought the list the counter already shows leaves the screen as it is, not
  // painted again for nothing (a bill's stock that changed refreshed it on its own).
  if (changed || cardsDue || !settled) refresh();
  ended();
  Futures::whenDone(top, this, [this, ticket, alive](QFuture<QVariant> t) {
    // A newer load asked for them again with its own list.
    if (alive.expired() || ticket != _loadTicket) return;
    try {
      Futures::rethrow(t);
      if (t.isCanceled() || t.resultCount() == 0) return;
      QStringList uids;
      for (const QVariant& v : asList(t.result())) uids << asStr(asMap(v).value(S("uid")));
      if (uids == _topSellers) return;
      _topSellers = uids;
      refresh();
    } catch (...) {
      // The top sellers stay as they were.
    }
  });
}

void PosScreen::loadAhead() {
  if (_startedLoad) return;
  _startedLoad = true;
  load(false);
}

void PosScreen::onDataChanged() {
  // A change while a load runs is merged into it; one while the counter is out of sight is read
  // when it comes back.
  if (shown()) load(true);
}

void PosScreen::sellFocused() {
  if (!_loading && shown() && _loadedAt != DataBus::instance().count()) load(true);
}

void PosScreen::takeSearchKeys() {
  QTimer::singleShot(0, this, [this] {
    // A dialog or pop-up over the window keeps its keys.
    if (!shown() || QApplication::activeModalWidget() || QApplication::activePopupWidget()) return;
    // A narrow list scrolled past its bars brings the search back to type into.
    if (_folded) setFolded(false);
    if (!_search->isVisible()) return;
    _search->edit()->setFocus(Qt::ShortcutFocusReason);
    _search->edit()->selectAll();
  });
}

void PosScreen::markRow(int row) {
  _marked = row;
  if (!_delegate || !_list) return;
  _delegate->setMarked(row);
  _list->viewport()->update();
  if (row >= 0) _list->scrollTo(_model->index(row, 0));
}

void PosScreen::onSearch(const QString& text) {
  const QString q = text.trimmed();
  if (q == _query) return;
  _query = q;
  _model->setQuery(q);
  refresh();
}

// --- adding and scanning -------------------------------------------------------------------------------

void PosScreen::add(const Row& product) {
  CartModel* b = bill();
  if (!b) return;
  const QList<CartLine> before = b->lines();
  const QString refusal = b->add(product);
  revealLine(before);
  if (!refusal.isEmpty()) showToast(this, refusal, true);
}

void PosScreen::revealLine(const QList<CartLine>& before) {
  CartModel* b = bill();
  if (!b || !_wide || !_lines) return;
  // The line that came, else the one whose quantity changed.
  QString key;
  for (const CartLine& l : b->lines()) {
    const auto was = std::find_if(before.cbegin(), before.cend(), [&l](const CartLine& o) { return o.key() == l.key(); });
    if (was == before.cend()) {
      key = l.key();
      break;
    }
    if (key.isEmpty() && was->qty != l.qty) key = l.key();
  }
  if (key.isEmpty()) return;
  // Once the bill column has placed the line: its layouts settle in the window's next turn.
  QTimer::singleShot(0, this, [this, key] {
    QWidget* row = _lines ? _lines->rowOf(key) : nullptr;
    if (!row || !row->isVisible()) return;
    for (int pass = 0; pass < 4; ++pass) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (auto* scroll = _column->findChild<QScrollArea*>(S("billScroll"))) scroll->ensureWidgetVisible(row, 0, AppTheme::spaceS);
  });
}

void PosScreen::minusOf(const Row& product) {
  CartModel* b = bill();
  if (!b) return;
  const QString uid = asStr(product.value(S("uid")));
  const QList<CartLine> lines = b->lines();
  for (int i = int(lines.size()) - 1; i >= 0; --i)
    if (lines[i].uid == uid) {
      b->setQty(lines[i].key(), lines[i].qty - lines[i].lineSize);
      return;
    }
}

ScanResult PosScreen::scanCode(const QString& code) {
  const auto match = findBarcode(_model->all(), code);
  if (!match) return unknownBarcode(code);
  CartModel* b = bill();
  if (!b) return {false, QString()};
  const QList<CartLine> before = b->lines();
  const QString refusal = b->addLevel(match->medicine, match->level.size);
  revealLine(before);
  if (!refusal.isEmpty()) return {false, refusal};
  return addedResult(match->level.name, asStr(match->medicine.value(S("name"))));
}

void PosScreen::dropCodeToast() {
  // The host forgets a toast that is gone.
  if (!_codeToast) return;
  _codeToast->hide();
  _codeToast->deleteLater();
  _codeToast = nullptr;
}

void PosScreen::scanned(const QString& code) {
  dropCodeToast();
  const ScanResult r = scanCode(code);
  Beep::of(r);
  if (r.ok) return;
  if (r.unknown()) unknownCode(code);
  else showToast(this, r.shown(), true);
}

void PosScreen::unknownCode(const QString& text) {
  const bool code = looksLikeBarcode(text);
  if (code) _unknownCode = text.trimmed();
  if (code && can("medicines.add")) {
    QPointer<PosScreen> self(this);
    ToastHost* host = ToastHost::of(this);
    if (!host) return;
    _codeToast = host->show(::tr("No medicine with barcode {code}", {{"code", text}}), true, S("Add"), [self, text] {
      if (!self) return;
      Pages::open(self, PageId::newMedicine, PageArgs::startingWith(Row{{S("sku"), text}})).then(self, [self] {
        if (self && self->shown()) self->load(true);
      });
    });
    return;
  }
  showToast(this, code ? ::tr("No medicine with barcode {code}", {{"code", text}})
                       : ::tr("Nothing found for \"{text}\".", {{"text", text}}),
            true);
}

void PosScreen::quickAdd(const QString& text) {
  if (text.isEmpty()) return;
  dropCodeToast();
  if (findBarcode(_model->all(), text)) {
    scanned(text);
    clearSearch();
    return;
  }
  if (_model->visibleCount() == 0) {
    const bool code = looksLikeBarcode(text);
    if (code) Beep::bad();
    // The list's own panel already says that nothing was found: a message would say it twice.
    // Only the offer to make a medicine of an unknown barcode is more than the panel says.
    if (code && can("medicines.add")) unknownCode(text);
    return;
  }
  // The row marked on the list: the first found, or the one the arrows moved the mark to.
  if (_marked < 0 || _marked >= _model->visibleCount()) return;
  add(_model->visibleAt(_marked));
  clearSearch();
}

void PosScreen::clearSearch() {
  _search->setText(QString());
  onSearch(QString());
  if (_wide) _search->edit()->setFocus(Qt::OtherFocusReason);
}

void PosScreen::scan() {
  QPointer<PosScreen> self(this);
  ScanOptions options;
  options.continuous = true;
  options.title = S("Scan to sell");
  options.onCode = [self](const QString& code) {
    if (!self) return QtFuture::makeReadyFuture(ScanResult{false, QString()});
    return QtFuture::makeReadyFuture(self->scanCode(code));
  };
  Scanner::scan(this, options).then(this, [this](const QString&) { refresh(); });
}

void PosScreen::newMedicineHere() {
  Row initial;
  // A code scanned or typed that matched nothing is the new medicine's barcode, not its name.
  if (!_query.isEmpty())
    initial.insert(_query == _unknownCode || isDigitCode(_query) ? S("sku") : S("name"), _query);
  Pages::open(this, PageId::newMedicine, PageArgs::startingWith(initial)).then(this, [this] {
    if (shown()) load(true);
  });
}

// --- bills -------------------------------------------------------------------------------------------

void PosScreen::fixMode(CartModel* b) {
  if (!b) return;
  const bool sale = can("sales.add"), quote = can("quotations.add");
  if (!sale && quote && !b->quote()) b->setQuote(true);
  else if (!quote && b->quote()) b->setQuote(false);
  // A bill kept from a user with more rights would show a total that is not what gets stored.
  if (BillForm::holdsWithheldRights(b)) BillForm::dropWithheldRights(b);
}

void PosScreen::newBill() {
  const bool quote = !can("sales.add") && can("quotations.add");
  if (!_book->open(quote)) {
    showToast(this, ::tr("Up to 10 bills can be open. Save or close one first."), true);
    return;
  }
  focusSearch();
}

void PosScreen::switchBill(int step) {
  _book->step(step);
  focusSearch();
}

void PosScreen::focusSearch() {
  if (!_wide) return;
  QPointer<PosScreen> self(this);
  QTimer::singleShot(0, this, [this] {
    if (shown() && _wide) _search->edit()->setFocus(Qt::OtherFocusReason);
  });
}

void PosScreen::confirmClear() {
  CartModel* b = bill();
  if (!b || b->isEmpty()) return;
  QPointer<CartModel> target(b);
  confirmDialog(this, S("Clear the bill?"), S("Remove all items from {bill}?"), S("Clear"), ConfirmKind::danger,
                {{S("bill"), b->label()}})
      .then(this, [target](bool yes) {
        if (yes && target) target->clearItems();
      });
}

void PosScreen::closeBill(CartModel* b) {
  if (!b || saving(b)) return;
  QPointer<CartModel> target(b);
  auto close = [this, target] {
    if (!target || saving(target)) return;
    _errors.remove(target->id());
    _book->close(target);
    focusSearch();
  };
  if (b->isEmpty()) {
    close();
    return;
  }
  const int n = int(b->lines().size());
  confirmDialog(this, S("Close {bill}?"), {{S("bill"), b->label()}},
                n == 1 ? S("1 item on this bill will be removed.") : S("{n} items on this bill will be removed."),
                {{S("n"), n}}, S("Close bill"), ConfirmKind::danger)
      .then(this, [this, close](bool yes) {
        if (yes && shown()) close();
      });
}

void PosScreen::checkout() {
  CartModel* b = bill();
  if (!b || b->isEmpty()) return;
  PosPages::installed().checkout(this, ptrOf(b)).then(this, [this](bool saved) {
    if (!shown()) return;
    if (saved) {
      _search->setText(QString());
      onSearch(QString());
    }
    load(true);
  });
}

void PosScreen::save(CartModel* b) {
  BillPtr ptr = ptrOf(b);
  if (!ptr || saving(b) || b->isEmpty()) return;
  // A figure refused in its field (a discount of "1.2.3") or held at its limit (a discount of
  // 5000 %) is no figure the bill may be sold at: the field comes into view with its words.
  if (_wide && _lines && !NumberInput::readyToSave(_column)) return;
  // Part paid or on udhaar with no saved customer is the customer card's to mend: the words stand
  // under it, and it comes into view with the keys.
  if (_wide && _custWords && _customerCard->isVisible() && !b->quote()) {
    try {
      billPaid(*b);
    } catch (const BillProblem& problem) {
      if (problem.part() == BillProblem::Part::customer) {
        _custWordsBill = b->id();
        _custWords->setMessage(problem.message());
        FieldBox::revealFirstError(_column);
        return;
      }
    } catch (...) {
    }
  }
  // Fields being edited give up their values first; the keys stay with the screen.
  if (QWidget* f = QApplication::focusWidget(); f && isAncestorOf(f)) setFocus(Qt::OtherFocusReason);
  const QString id = b->id();
  dropCodeToast();
  _saving.insert(id);
  _errors.remove(id);
  refresh();
  QPointer<PosScreen> self(this);
  std::weak_ptr<int> alive = _alive;
  Futures::whenDone(submitBill(ptr), this, [this, ptr, id, alive](QFuture<BillSaved> f) {
    if (alive.expired()) return;
    std::optional<BillSaved> saved;
    QString error;
    try {
      Futures::rethrow(f);
      if (f.resultCount() > 0) saved = f.result();
      else error = billErrorText(std::make_exception_ptr(std::runtime_error("cancelled")));
    } catch (...) {
      error = billErrorText(std::current_exception());
    }
    if (!saved) {
      _saving.remove(id);
      _errors.insert(id, error);
      refresh();
      return;
    }
    if (!shown() || saved->quote) {
      _saving.remove(id);
      _book->close(ptr.get());
      refresh();
    }
    if (!shown()) return;
    if (saved->quote) {
      showToast(this, ::tr("Quotation {no} saved. No stock was taken.", {{"no", saved->no}}));
      PosPages::installed().quotation(this, saved->uid).then(this, [this] { focusSearch(); });
      return;
    }
    // Made in the stack of pages that shows it, so it is styled once.
    QPointer<SaleReceiptScreen> page =
        new SaleReceiptScreen(saved->sale.value_or(Row()), saved->no, Navigator::of(this));
    // Shown in the window's next turn: made and shown in one, the page held the window as long
    // as both. The bill stays saving until then, so a second Ctrl+Enter meanwhile saves nothing.
    QTimer::singleShot(0, this, [this, ptr, id, page] {
      _saving.remove(id);
      if (page && shown()) {
        connect(page, &SaleReceiptScreen::closed, this, [this] { focusSearch(); });
        openPage(page);
      } else if (page) {
        page->deleteLater();
      }
      // The next bill is opened behind the sale's page: its cards are made when the counter
      // shows again.
      _book->close(ptr.get());
      refresh();
    });
  });
}

QPointer<QWidget> PosScreen::openPage(QWidget* page) {
  if (Navigator* nav = Navigator::of(this)) {
    nav->push(page);
  } else {
    page->setAttribute(Qt::WA_DeleteOnClose);
    page->setParent(window(), Qt::Window);
    page->show();
  }
  return page;
}

// --- keys and events ----------------------------------------------------------------------------------

QList<QWidget*> PosScreen::tabStops() const {
  if (!_wide || !_lines || !_column->isVisible()) return {};
  // The scrolling part reads in its own place, where a part scrolled out of sight below still
  // comes before the Save under it; then what stands under it.
  auto* scroll = _column->findChild<QScrollArea*>(S("billScroll"), Qt::FindDirectChildrenOnly);
  QWidget* inner = scroll ? scroll->widget() : nullptr;
  QList<QWidget*> scrolled, under;
  for (QWidget* w : _column->findChildren<QWidget*>()) {
    // A widget that hands its focus on is reached through the one it hands it to; an area that
    // scrolls draws nothing of its own.
    if (!(w->focusPolicy() & Qt::TabFocus) || w->focusProxy() || qobject_cast<QAbstractScrollArea*>(w)) continue;
    if (!w->isVisible() || !w->isEnabled() || w->window() != window()) continue;
    (inner && inner->isAncestorOf(w) ? scrolled : under) << w;
  }
  if (inner) sortInReadingOrder(scrolled, inner);
  sortInReadingOrder(under, _column);
  return QList<QWidget*>{_search->edit()} + scrolled + under;
}

bool PosScreen::walkTab(QWidget* from, bool back) {
  const QList<QWidget*> stops = tabStops();
  const qsizetype at = stops.indexOf(from);
  if (at < 0) return false;
  QWidget* to = nullptr;
  if (back ? at > 0 : at + 1 < stops.size()) {
    to = stops[back ? at - 1 : at + 1];
  } else {
    // Past the search or past Save: on to the rest of the window, as its own order has it.
    for (QWidget* w = back ? from->previousInFocusChain() : from->nextInFocusChain(); w && w != from;
         w = back ? w->previousInFocusChain() : w->nextInFocusChain()) {
      if (stops.contains(w) || w->focusProxy() || !(w->focusPolicy() & Qt::TabFocus)) continue;
      if (w->isVisible() && w->isEnabled() && w->window() == window()) {
        to = w;
        break;
      }
    }
    if (!to) to = stops[back ? stops.size() - 1 : 0];
  }
  to->setFocus(back ? Qt::BacktabFocusReason : Qt::TabFocusReason);
  // Each scrolling area around it brings it in, the line's own row of levels first.
  for (QWidget* w = to->parentWidget(); w && w != window(); w = w->parentWidget())
    if (auto* area = qobject_cast<QScrollArea*>(w)) wholeIntoView(area, to);
  return true;
}

bool PosScreen::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (watched == _states && type == QEvent::Resize && !_wide) refreshTopRow();
  // A pointer that left the list means its next press there is a new one.
  if (_list && watched == _list->viewport() && type == QEvent::Leave) _delegate->forgetPress();
  if (type == QEvent::KeyPress && watched == _search->edit()) {
    // Up and Down in the search move the mark along the medicines found; the keys stay in it.
    auto* k = static_cast<QKeyEvent*>(event);
    const bool arrow = k->key() == Qt::Key_Down || k->key() == Qt::Key_Up;
    if (arrow && !(k->modifiers() & ~Qt::KeypadModifier) && _marked >= 0) {
      markRow(std::clamp(_marked + (k->key() == Qt::Key_Down ? 1 : -1), 0, _model->visibleCount() - 1));
      return true;
    }
  }
  if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(event);
    const bool ctrl = k->modifiers() & Qt::ControlModifier;
    const bool tab = k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab;
    QWidget* focus = QApplication::focusWidget();
    // Tab walks the counter's own fields in the order they show, from the search through the
    // bill to Save, not the window's order of making (the menu, the headers, then the bill).
    if (tab && type == QEvent::KeyPress && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
        watched == focus && _wide && isVisible() && !QApplication::activeModalWidget() &&
        !QApplication::activePopupWidget()) {
      const bool back = k->key() == Qt::Key_Backtab || (k->modifiers() & Qt::ShiftModifier);
      if (walkTab(focus, back)) return true;
    }
    if (ctrl && tab && isVisible() && focus && (focus == this || isAncestorOf(focus)) &&
        !QApplication::activeModalWidget()) {
      if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
      }
      const bool back = k->key() == Qt::Key_Backtab || (k->modifiers() & Qt::ShiftModifier);
      switchBill(back ? -1 : 1);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void PosScreen::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  qApp->installEventFilter(this);
  _watch->check();
  if (!_startedLoad) {
    _startedLoad = true;
    QTimer::singleShot(0, this, [this] {
      if (shown()) load(false);
      else _startedLoad = false;
    });
  } else if (!_loading && _loadedAt != DataBus::instance().count()) {
    // The shop's data changed while the counter was out of sight.
    load(true);
  }
  // Coming back to the counter, the bill shows from its top: its customer first.
  billColumnToTop();
  QWidget* focus = QApplication::focusWidget();
  if (!focus || !isAncestorOf(focus)) {
    if (_wide) _search->edit()->setFocus(Qt::OtherFocusReason);
    else setFocus(Qt::OtherFocusReason);
  }
  // Shown while its list still loads, the counter makes the bill's cards in a later turn of the
  // window rather than in the one that builds and shows it, which held the window twice as long;
  // the list, which takes far longer to come, is never shown before them. On a timer, not a
  // queued call: queued calls run with the painting of the new screen before the window's own
  // timers, so the window would be held as long as before.
  const bool cardsWait = !_cardsMade && _wide && _loading && _model->count() == 0 && !_cardsLater;
  if (cardsWait) _cardsLater = true;
  // The tabs come first, in a turn of their own, and the cards in the one after: together they
  // would hold the window as long as one of them held the first.
  if (_tabsLater) {
    QTimer::singleShot(1, this, [this] {
      if (std::exchange(_tabsLater, false)) refresh();
      if (_cardsLater) cardsSoon();
    });
  } else if (cardsWait) {
    cardsSoon();
  }
  refresh();
}

// A narrow window leaves the list little room under its bars: scrolled down, the list takes the
// whole height between the frame and the cart bar, and the bars come back at its top.
void PosScreen::foldBars() {
  if (_wide || !_list || !_list->isVisible()) return setFolded(false);
  const QScrollBar* bar = _list->verticalScrollBar();
  if (_folded) {
    if (bar->value() == 0) setFolded(false);
    return;
  }
  // The room the bars give back; folded only when the list still scrolls past them afterwards, so
  // the list never lands back at its top by folding and unfolds at once.
  int room = 0;
  for (QWidget* w : {static_cast<QWidget*>(_appBar), static_cast<QWidget*>(_tabs), static_cast<QWidget*>(_search),
                     static_cast<QWidget*>(_topRow), static_cast<QWidget*>(_divider)})
    if (w && w->isVisible()) room += w->height() + AppTheme::spaceS;
  constexpr int kFoldAfter = 24;
  if (bar->value() > kFoldAfter && bar->maximum() > room + kFoldAfter) setFolded(true);
}

void PosScreen::setFolded(bool folded) {
  if (_folded == folded) return;
  _folded = folded;
  refreshHeader();
  refreshTopRow();
}

void PosScreen::billColumnToTop() {
  if (auto* scroll = _column->findChild<QScrollArea*>(S("billScroll"), Qt::FindDirectChildrenOnly))
    scroll->verticalScrollBar()->setValue(0);
}

void PosScreen::cardsSoon() {
  QTimer::singleShot(1, this, [this] {
    if (!std::exchange(_cardsLater, false)) return;
    refresh();
  });
}

void PosScreen::hideEvent(QHideEvent* e) {
  QWidget::hideEvent(e);
  // Another page took the window (the sale saved, a form): the question belongs to the counter.
  dropCodeToast();
  qApp->removeEventFilter(this);
  if (PosFullScreen::active()) QMetaObject::invokeMethod(qApp, [] { PosFullScreen::exit(); }, Qt::QueuedConnection);
}

// The two columns need more width than a narrow window has, but they give way to the narrow
// arrangement as soon as the window is narrower than the wide layout: claiming their width would
// hold a window that is made narrow in one step (restored, snapped) at the columns' width.
QSize PosScreen::minimumSizeHint() const {
  QSize least = QWidget::minimumSizeHint();
  if (_wide) least.setWidth(0);
  return least;
}

void PosScreen::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // The bill column widens on very wide windows.
  _column->setFixedWidth(window()->width() >= 1600 ? 440 : 400);
}

void PosScreen::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(e);
}

// --- drawing -------------------------------------------------------------------------------------------

void PosScreen::setWide(bool wide) {
  _wide = wide;
  _folded = false;
  // Showing a widget lays its window out at once; were the narrow bars shown while the wide
  // columns still stand, the window would grow to hold both and stay that wide.
  if (!wide)
    for (QWidget* w : {_column, _header, _deskRow, static_cast<QWidget*>(_scanWide),
                       static_cast<QWidget*>(_newMedicine)})
      if (w) w->setVisible(false);
  if (_list) {
    _delegate->setWide(wide);
    static_cast<CardList*>(_list)->setEndRoom(wide ? 0 : kEndRoom);
    _pull->setEnabled(!wide);
    _list->reset();
  }
  webDensity(_content, wide);
  AppTheme::desktop(_content, wide);
  _search->setHint(wide ? S("Search medicine or scan barcode") : S("Search name, generic or barcode"));
  _panel->layout()->setContentsMargins(wide ? AppTheme::spaceM : 0, wide ? AppTheme::spaceM : AppTheme::spaceS,
                                       wide ? AppTheme::spaceM : 0, 0);
  // The narrow list begins at the line under the search and its chips, each row keeping its room
  // below it: no strip of the page's own stands between them and the first card.
  _panel->layout()->setSpacing(wide ? AppTheme::spaceS : 0);
  for (QLayoutItem* item : {_panel->layout()->itemAt(0)})
    if (auto* l = item->layout())
      l->setContentsMargins(wide ? 0 : AppTheme::spaceM, 0, wide ? 0 : AppTheme::spaceM, wide ? 0 : AppTheme::spaceS);
  placeTopRow();
  const QString look = wide ? S("card") : QString();
  if (_panel->property("look").toString() != look) {
    _panel->setProperty("look", look);
    AppTheme::repolishTree(_panel);
  }
  // Made after the marks of the shape are set, so they are styled once.
  makeBars();
  refresh();
}

void PosScreen::refresh() {
  if (_refreshing) {
    _again = true;
    return;
  }
  _refreshing = true;
  do {
    _again = false;
    fixMode(bill());
    // The bill tabs of the width shown, and the wide bill column, unless they wait for the turn
    // after the counter first shows.
    if (!_tabsLater) {
      makeTabs();
      if (_wide) makeColumn();
      else makeCartBar();
    }
    bindBill();
    refreshHeader();
    refreshList();
    refreshTopRow();
    refreshBillColumn();
    refreshCartBar();
    _model->billChanged();
  } while (_again);
  _refreshing = false;
}

void PosScreen::bindBill() {
  CartModel* b = bill();
  if (b != _boundBill || !b || b->id() != _boundId) {
    if (_boundBill && _boundBill != b) disconnect(_boundBill, nullptr, this, nullptr);
    if (b && b != _boundBill) connect(b, &CartModel::changed, this, &PosScreen::refresh);
    _boundBill = b;
    _boundId = b ? b->id() : QString();
    if (_lines) _lines->setBill(b);
    // Another bill starts at its top, with its customer in sight, not at the offset where the
    // last one was left.
    billColumnToTop();
    // The totals and the cards belong to one bill: made afresh for another.
    for (QPointer<QWidget>* w : {&_discCard, &_payCard, &_noteCard})
      if (*w) {
        (*w)->hide();
        (*w)->deleteLater();
        *w = nullptr;
      }
    if (_totals) {
      _totals->hide();
      _totals->deleteLater();
    }
    _cardsMade = false;
  }
  // Made only when the bill column can be seen: not for the narrow window, which finishes a bill
  // on its checkout page, nor behind the page of a sale just saved, where the next bill's cards
  // would hold the window while that page is being shown.
  if (!b || !_lines || _cardsMade || _cardsLater || !_wide || !isVisible()) return;
  _cardsMade = true;
  const BillCards& cards = BillCards::installed();
  if (cards.discount) {
    _discCard = cards.discount(b, true, _totalsBox->parentWidget());
    if (_discCard) {
      _discCard->setObjectName(S("disc") + b->id());
      _totalsBox->insertWidget(0, _discCard);
    }
  }
  _totals = new BillTotals(b, _totalsBox->parentWidget());
  // The pay choice stands under the totals here: its Partial adds no rows above itself.
  _totals->keepPaymentRoom(true);
  _totalsBox->insertWidget(_discCard ? 1 : 0, _totals);
  if (cards.payment) {
    _payCard = cards.payment(b, true, _totalsBox->parentWidget());
    if (_payCard) {
      _payCard->setObjectName(S("pay") + b->id());
      _totalsBox->addWidget(_payCard);
    }
  }
  if (cards.note) {
    _noteCard = cards.note(b, true, _noteBox->parentWidget());
    if (_noteCard) {
      _noteCard->setObjectName(S("note") + b->id());
      _noteBox->addWidget(_noteCard);
    }
  }
  // Made into a column already shown: shown in this turn, not by the layout in a later one (the
  // discount and payment cards are shown or hidden by refreshBillColumn).
  _totals->show();
  if (_noteCard) _noteCard->show();
}

void PosScreen::refreshHeader() {
  CartModel* b = bill();
  const bool quote = b && b->quote();
  const bool full = PosFullScreen::active();
  if (_header) _header->setVisible(_wide);
  if (_appBar) _appBar->setVisible(!_wide && !full && !_folded);
  _deskRow->setVisible(_wide);
  if (_tabs) _tabs->setVisible(!_wide && !_folded);
  if (_tabs) _tabs->setTrailing(!_wide && full ? _tabsFull : nullptr);
  _tabsFull->setToolTip(::tr("Leave full screen (Esc)"));
  _escape->setEnabled(full);
  if (_scanWide) _scanWide->setVisible(_wide);
  if (_newMedicine) _newMedicine->setVisible(_wide && can("medicines.add"));
  if (_scanNarrow) _scanNarrow->setVisible(!_wide && !_folded);
  _search->setVisible(_wide || !_folded);
  _divider->setVisible(_wide || !_folded);
  _column->setVisible(_wide);
  _column->setFixedWidth(window()->width() >= 1600 ? 440 : 400);
  if (_header) {
    _back->setVisible(full || inShell());
    _fullOn->setVisible(!full);
    _fullOff->setVisible(full);
    _mode->setVisible(can("sales.add") && can("quotations.add"));
    _mode->setSelected(quote);
    _title->setText(quote ? ::tr("New Quotation") : ::tr("New Sale"));
    _subtitle->setText(quote ? ::tr("Search or scan a medicine, then save the quotation")
                             : ::tr("Search or scan a medicine, then save the bill"));
  }
  if (_appBar) {
    _appTitle->setText(quote ? ::tr("New quotation") : ::tr("New sale"));
    _reloadButton->setEnabled(!_loading);
    _fullButton->setIcon(AppIcons::icon(full ? S("fullscreen_exit") : S("fullscreen"), AppTheme::color(AppTheme::ink),
                                        AppTheme::color(AppTheme::hint), 20));
    _fullButton->setToolTip(full ? ::tr("Leave full screen (Esc)") : ::tr("Full screen (F11)"));
  }
}

void PosScreen::makeTabs() {
  if (_wide && !_deskTabs) {
    _deskTabs = new BillTabs(
        _book, [this] { newBill(); }, [this](CartModel* b) { closeBill(b); }, true, nullptr, _deskRow);
    _deskTabs->setObjectName(S("deskTabs"));
    _deskRow->layout()->addWidget(_deskTabs);
    _deskTabs->setProperty("row", QVariant::fromValue<QObject*>(_deskRow));
  }
  if (!_wide && !_tabs) {
    _tabs = new BillTabs(
        _book, [this] { newBill(); }, [this](CartModel* b) { closeBill(b); }, false, nullptr, _content);
    _tabs->setObjectName(S("narrowTabs"));
    auto* col = static_cast<QVBoxLayout*>(_content->layout());
    col->insertWidget(col->indexOf(_deskRow) + 1, _tabs);
  }
}

void PosScreen::refreshList() {
  QWidget* want = nullptr;
  if (_loading && _model->count() == 0) {
    want = _loadingView;
  } else if (_loadError && _model->count() == 0) {
    want = statePage(S("error"));
    _errorView->setMessage(_loadError->message(), _loadError->code() == QLatin1String("network"));
  } else if (_model->count() == 0) {
    want = statePage(S("empty"));
  } else if (_model->visibleCount() == 0) {
    want = statePage(S("nomatch"));
    _noMatchText->setText(::tr("Nothing found for \"{q}\".", {{"q", _search->text().isEmpty() ? _query : _search->text()}}));
  } else {
    want = makeList();
  }
  if (_emptyReload) _emptyReload->setVisible(!_wide);
  if (_states->currentWidget() != want) _states->setCurrentWidget(want);
}

void PosScreen::refreshTopRow() {
  QStringList show;
  CartModel* b = bill();
  if (_query.trimmed().isEmpty() && !_topSellers.isEmpty()) {
    for (const QString& uid : _topSellers) {
      if (show.size() >= 10) break;
      const int i = _model->indexOf(uid);
      if (i < 0) continue;
      if (!(b && b->quote()) && !(_model->productAt(i).stock > 0)) continue;
      show << uid;
    }
  }
  if (!show.isEmpty()) makeTopRow();
  if (_topRow) _topRow->setVisible(!show.isEmpty() && !_folded && chipsLeaveTwoCards());
  if (show == _shownTop || !_topRow) return;
  _shownTop = show;
  auto* layout = static_cast<QHBoxLayout*>(_topInner->layout());
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
  if (show.isEmpty()) return;
  auto* caption = plainLabel(_topInner, "caption");
  caption->setObjectName(S("topCaption"));
  caption->setText(::tr("Top sellers"));
  layout->addWidget(caption);
  for (const QString& uid : show) {
    auto* chip = new QPushButton(asStr(_model->productAt(_model->indexOf(uid)).name), _topInner);
    chip->setObjectName(S("top_") + uid);
    chip->setProperty("kind", S("chip"));
    chip->setAutoDefault(false);
    chip->setFocusPolicy(Qt::NoFocus);
    // Measured as the style sheet draws it (its border around the chip's height), so the row
    // below takes its whole height.
    chip->ensurePolished();
    connect(chip, &QPushButton::clicked, this, [this, uid] {
      const int i = _model->indexOf(uid);
      if (i >= 0) add(_model->rowAt(i));
    });
    layout->addWidget(chip);
    chip->show();
  }
  // Shown at once, not by the layout's queued show, so the row takes the chips' width now.
  caption->show();
  _topInner->adjustSize();
}

bool PosScreen::chipsLeaveTwoCards() const {
  if (_wide || !_topRow || !_delegate || !_panel->isVisible()) return true;
  // Measured as if the strip stood, so its coming or going does not change the answer.
  const int withStrip = _states->height() - (_topRow->isHidden() ? _topRow->height() : 0);
  return withStrip >= 2 * _delegate->rowHeight();
}

void PosScreen::refreshBillColumn() {
  CartModel* b = bill();
  if (!b || !_lines) return;
  const bool busy = saving(b);
  const bool quote = b->quote();
  const bool saved = !b->customerUid().isEmpty();
  _custIcon->setPixmap(AppIcons::pixmap(saved ? S("person") : S("walk"), AppTheme::toneInk(saved ? Tone::ok : Tone::warn), 20));
  // Set only when it changes: each setting styles the mark again.
  const QString mark = QStringLiteral("background: %1; border-radius: 8px;")
                           .arg(AppTheme::toneBackground(saved ? Tone::ok : Tone::warn).name());
  if (_custIcon->styleSheet() != mark) _custIcon->setStyleSheet(mark);
  _custCaption->setText(::tr("Customer"));
  _custName->setText(saved ? b->customerName() : ::tr("Walk-in customer"));
  _custUdhaar->setVisible(saved && b->customerBalance() > 0.009);
  _custUdhaar->setText(::tr("Udhaar {amount}", {{"amount", billMoney(b->customerBalance())}}));
  _custClear->setVisible(saved);
  _custClear->setToolTip(::tr("Walk-in"));
  _custMore->setVisible(!saved);
  // The words go once a customer is chosen, the payment leaves no udhaar or another bill shows.
  if (_custWords && (saved || !billLeavesUdhaar(*b) || b->id() != _custWordsBill)) _custWords->setMessage(QString());
  _billTitle->setText(quote ? ::tr("Quotation") : ::tr("Bill"));
  _clear->setVisible(!b->isEmpty());
  _clear->setEnabled(!busy);
  _clear->setText(::tr("Clear"));
  _lines->setVisible(!b->isEmpty());
  _emptyBill->setVisible(b->isEmpty());
  if (_discCard) _discCard->setVisible(can("sale.discount"));
  if (_payCard) _payCard->setVisible(!quote);
  const QString error = _errors.value(b->id());
  const QString shownError = _errorShown ? _errorShown->property("text").toString() : QString();
  if (error != shownError || (!error.isEmpty() && !_errorShown)) {
    if (_errorShown) {
      _errorShown->hide();
      _errorShown->deleteLater();
      _errorShown = nullptr;
    }
    if (!error.isEmpty()) {
      _errorShown = new ErrorBox(error);
      _errorShown->setObjectName(S("billError"));
      _errorShown->setProperty("text", error);
      _errorBox->addWidget(_errorShown);
    }
  }
  _save->setQuote(quote);
  _save->setBusy(busy);
  const std::optional<double> total = b->knownTotal(Session::instance().taxPercent());
  _save->setSuffix(b->isEmpty() || !total ? QString() : QStringLiteral(" · ") + billMoney(*total));
  _save->setEnabled(!b->isEmpty() && !busy);
  if (busy) _save->setEnabled(true);  // the spinner keeps the button's look; presses do nothing
}

void PosScreen::refreshCartBar() {
  CartModel* b = bill();
  ShellNav* nav = ShellNav::of(this);
  if (nav && !_navHooked) {
    _navHooked = true;
    connect(nav, &ShellNav::changed, this, &PosScreen::refresh);
  }
  // Made with the narrow arrangement, which alone shows it.
  if (!_cartPlace) return;
  // The place stands under the list of medicines from the start, so a press on a card never
  // brings the bar where the next card was; with no list and an empty bill it gives its room to
  // the list's state.
  const bool lines = b && !b->isEmpty();
  const bool place = !_wide && (lines || listState() == QLatin1String("list"));
  _cartPlace->setVisible(place);
  static_cast<QStackedLayout*>(_cartPlace->layout())->setCurrentWidget(lines ? _cartBar : static_cast<QWidget*>(_cartHint));
  _cartHint->setText(::tr("Tap a medicine to add it."));
  // The shell keeps the docked Sell button a strip of its own below the screen, the room the
  // button needs below the bar.
  _cartRoom->setFixedHeight(nav && nav->dockedSell() ? 0 : AppTheme::spaceS);
  _cartRoom->setVisible(place);
  if (!b) return;
  _cartItems->setText((b->quote() ? ::tr("Quotation, ") : QString()) + itemsTr(int(b->lines().size())));
  const std::optional<double> total = b->knownTotal(Session::instance().taxPercent());
  _cartTotal->setText(total ? billMoney(*total) : QStringLiteral("-"));
  _cartClear->setToolTip(::tr("Clear"));
}

void PosScreen::retranslate() {
  translateStates();
  translateColumn();
  translateBars();
  _shownTop.clear();
  refresh();
}

// The texts of each part, set as it is made and again when the language changes.
void PosScreen::translateStates() {
  if (_noMatch) _noMatch->findChild<QLabel*>(S("noMatchTitle"))->setText(::tr("No match"));
  if (_emptyReload) _emptyReload->setText(::tr("Reload"));
}

void PosScreen::translateColumn() {
  if (!_lines) return;
  _column->findChild<QLabel*>(S("emptyBillTitle"))->setText(::tr("The bill is empty"));
  _column->findChild<QLabel*>(S("emptyBillText"))->setText(::tr("Click a medicine, or scan its barcode."));
  _hint->setText(::tr("Enter adds the first match. Ctrl+Enter saves. Ctrl+T opens a new bill."));
}

void PosScreen::translateBars() {
  if (_reloadButton) _reloadButton->setToolTip(::tr("Reload"));
  if (_scanNarrow) _scanNarrow->setToolTip(::tr("Scan barcode"));
  if (_checkout) _checkout->setText(::tr("Checkout"));
}
