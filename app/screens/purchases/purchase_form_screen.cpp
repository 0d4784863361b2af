#include "screens/purchases/purchase_form_screen.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLabel>
#include <QPromise>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <QToolButton>
#include <QSet>
#include <algorithm>
#include <utility>
#include <vector>

#include "barcode/beep.h"
#include "barcode/find_barcode.h"
#include "core/clock.h"
#include "core/fmt.h"
#include "core/futures.h"
#include "core/lang.h"
#include "core/money.h"
#include "screens/shared/money_account_field.h"
#include "screens/nav/pages.h"
#include "screens/shared/record_sheet.h"
#include "screens/purchases/purchase_row.h"
#include "screens/root/navigator.h"
#include "screens/shared/scanner_page.h"
#include "screens/shell/menu_pages.h"
#include "screens/shared/stock_page_bar.h"
#include "services/api_client.h"
#include "services/session.h"
#include "widgets/forms/number_input.h"
#include "widgets/dialogs/confirm_dialog.h"
#include "widgets/forms/enter_moves_focus.h"
#include "widgets/dialogs/day_picker_dialog.h"
#include "widgets/feedback/empty_state.h"
#include "widgets/feedback/loading_view.h"
#include "widgets/feedback/toast_host.h"
#include "widgets/forms/filter_chips_row.h"
#include "widgets/forms/keyboard_scan_listener.h"
#include "widgets/forms/search_field.h"
#include "widgets/layout/layout_kit.h"
#include "widgets/layout/page_head.h"
#include "widgets/layout/sheet_body.h"
#include "widgets/layout/wide_watch.h"
#include "widgets/stock_kit.h"
#include "widgets/theme/app_icons.h"
#include "widgets/theme/app_theme.h"

namespace {
QString S(const char* s) { return QString::fromLatin1(s); }

// The list builds the rows in view and this many views' height beyond, so a scroll finds the next
// ones ready; a catalogue of thousands is never built whole.
constexpr double kAhead = 0.5;
// How long one turn of the event loop may make rows: the next ones follow in the next turns, so
// the window keeps answering while a list fills. A line with its drop-downs and fields takes some
// milliseconds to make and style: one is made at the least, and another only when the turn's
// rows so far say it ends within the time, so that the rows of a turn are painted together
// rather than the window painted again for every one.
constexpr qint64 kTurnNs = 10'000'000;
constexpr int kDetailsWidth = 360;

bool can(const char* key) { return Session::instance().can(QLatin1String(key)); }

// A load of the form: its value, or none after any failure (the form then offers less).
template <typename F>
void ask(QObject* context, QFuture<QVariant> request, F onAnswer) {
  Futures::whenDone(request, context, [onAnswer](QFuture<QVariant> f) {
    std::optional<QVariant> value;
    try {
      Futures::rethrow(f);
      if (!f.isCanceled() && f.resultCount() > 0) value = f.result();
    } catch (...) {
    }
    onAnswer(value);
  });
}

int rank(const Row& m) {
  if (asBool(m.value(S("catalog")))) return 3;
  if (!(asDouble(m.value(S("stock"))) > 0)) return 0;
  if (asBool(m.value(S("is_low")))) return 1;
  return 2;
}

QString currency() { return Session::instance().currency(); }

// The medicines in the form's order: by rank, then by name. Up to 50000 rows: each row's key is
// worked out once, then the keys are sorted.
QVariantList inOrder(const QVariantList& all) {
  struct Keyed {
    int rank;
    QString name;
    QVariant row;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(size_t(all.size()));
  for (const QVariant& v : all)
    if (v.typeId() == QMetaType::QVariantMap) {
      const Row m = asMap(v);
      keyed.push_back({rank(m), asStr(m.value(S("name"))).toLower(), v});
    }
  std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
    return a.rank != b.rank ? a.rank < b.rank : a.name < b.name;
  });
  QVariantList rows;
  rows.reserve(qsizetype(keyed.size()));
  for (Keyed& k : keyed) rows << std::move(k.row);
  return rows;
}

// The details column: as wide as asked beside the rows, yet no floor under the window's width,
// so a window shrunk below the wide layout is not held wide while it switches.
class DetailsColumn : public QScrollArea {
public:
  DetailsColumn(int width, QWidget* parent) : QScrollArea(parent), _width(width) {
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    setMaximumWidth(width);
  }
  QSize sizeHint() const override { return {_width, QScrollArea::sizeHint().height()}; }
  QSize minimumSizeHint() const override { return {0, QScrollArea::minimumSizeHint().height()}; }

private:
  int _width;
};

const Pages::Registration newPurchase(PageId::newPurchase, "New purchase", Pages::over,
    // Started with a medicine (the row's "uid") or a supplier (the uid), or empty. The form is
    // made inside the stack it goes on: moved in once made, all it holds would be styled again.
    [](const PageArgs& a, QWidget* from) {
      return new PurchaseFormScreen(asStr(a.row.value(QStringLiteral("uid"))), a.uid, Navigator::of(from));
    });

// Suppliers as the service lists them: by name, whatever its case.
QVariantList inNameOrder(QVariantList list) {
  std::stable_sort(list.begin(), list.end(), [](const QVariant& a, const QVariant& b) {
    return asStr(asMap(a).value(S("name"))).toLower() < asStr(asMap(b).value(S("name"))).toLower();
  });
  return list;
}

}  // namespace

std::function<QFuture<QVariant>(const QString&, const QString&, const QVariant&)> PurchaseFormScreen::_send;

QFuture<QVariant> PurchaseFormScreen::send(const QString& method, const QString& path, const QVariant& value) {
  if (_send) return _send(method, path, value);
  if (method == QLatin1String("POST")) return ApiClient::instance().post(path, value);
  Query query;
  const Row q = asMap(value);
  for (auto it = q.cbegin(); it != q.cend(); ++it) query.insert(it.key(), asStr(it.value()));
  return ApiClient::instance().get(path, query);
}

PurchaseFormScreen::PurchaseFormScreen(const QString& medicineUid, const QString& supplierUid, QWidget* parent)
    : QWidget(parent) {
  setObjectName(S("purchaseFormScreen"));
  setProperty("look", S("surface"));
  setAttribute(Qt::WA_StyledBackground);
  setFocusPolicy(Qt::StrongFocus);
  _draft.date = Clock::now();
  _draft.supplierUid = supplierUid;

  // Every widget is made inside its parent: one moved in after it was styled is styled again,
  // with all it holds, and one styled while it had no parent parses the program's sheet.
  auto* content = new QWidget(this);
  _listener = new KeyboardScanListener(content, this);
  auto* page = new QVBoxLayout(content);
  page->setContentsMargins(0, 0, 0, 0);
  page->setSpacing(0);

  _narrowBar = new StockPageBar(S("Add stock"), content);
  _narrowBar->setObjectName(S("purchaseBar"));
  page->addWidget(_narrowBar);

  _wideHead = new QWidget(content);
  auto* wh = new QHBoxLayout(_wideHead);
  wh->setContentsMargins(AppTheme::spaceL, AppTheme::spaceM, AppTheme::spaceL, AppTheme::spaceS);
  wh->setSpacing(AppTheme::spaceS);
  _back = new QToolButton(_wideHead);
  _back->setObjectName(S("purchaseBack"));
  _back->setAutoRaise(true);
  _back->setIcon(AppIcons::icon(S("back"), AppTheme::color(AppTheme::ink), AppTheme::color(AppTheme::hint), 22));
  _back->setIconSize(QSize(22, 22));
  _back->setFixedSize(40, 40);
  connect(_back, &QToolButton::clicked, this, [this] {
    if (Navigator* nav = Navigator::of(this); nav && nav->currentWidget() == this) nav->requestPop();
  });
  wh->addWidget(_back, 0, Qt::AlignTop);
  _pageHead = new PageHead(S("Add stock"), S("Medicines received from a supplier, with batch and expiry"), {},
                           QMargins(), _wideHead);
  // The form's own back control stands beside the heading.
  _pageHead->dropBackButton();
  wh->addWidget(_pageHead, 1);
  page->addWidget(_wideHead);

  auto* body = new QHBoxLayout();
  body->setContentsMargins(0, 0, 0, 0);
  body->setSpacing(AppTheme::spaceL);
  body->addWidget(buildRowsPanel(content), 1);
  _detailsScroll = new DetailsColumn(kDetailsWidth + AppTheme::spaceL, content);
  _detailsScroll->setObjectName(S("purchaseDetailsScroll"));
  // The scroll areas are no stops of their own: Tab goes from field to field.
  _detailsScroll->setFocusPolicy(Qt::NoFocus);
  _detailsScroll->setFrameShape(QFrame::NoFrame);
  _detailsScroll->setWidgetResizable(true);
  _detailsScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* detailsPad = new QWidget(_detailsScroll);
  _detailsScroll->setWidget(detailsPad);
  auto* dp = new QVBoxLayout(detailsPad);
  dp->setContentsMargins(0, 0, AppTheme::spaceL, AppTheme::spaceL);
  _details = new PurchaseDetails(&_draft, detailHooks(), detailsPad);
  dp->addWidget(_details);
  body->addWidget(_detailsScroll);
  page->addLayout(body, 1);

  _bottomBar = new QFrame(content);
  _bottomBar->setObjectName(S("purchaseBottomBar"));
  _bottomBar->setProperty("look", S("bottomBar"));
  auto* bar = new QHBoxLayout(_bottomBar);
  bar->setContentsMargins(AppTheme::spaceL, AppTheme::spaceS, AppTheme::spaceL, AppTheme::spaceS);
  bar->setSpacing(AppTheme::spaceM);
  auto* sums = new QVBoxLayout();
  sums->setSpacing(0);
  _barCount = new QLabel(_bottomBar);
  _barCount->setObjectName(S("purchaseBarCount"));
  _barCount->setTextFormat(Qt::PlainText);
  _barCount->setProperty("look", S("muted"));
  _barTotal = new QLabel(_bottomBar);
  _barTotal->setObjectName(S("purchaseBarTotal"));
  _barTotal->setTextFormat(Qt::PlainText);
  _barTotal->setProperty("look", S("titleMedium"));
  sums->addWidget(_barCount);
  sums->addWidget(_barTotal);
  bar->addLayout(sums, 1);
  _barSave = new QPushButton(_bottomBar);
  _barSave->setObjectName(S("purchaseBarSave"));
  _barSave->setProperty("kind", S("primary"));
  _barSave->setAutoDefault(false);
  _barSave->setIcon(AppIcons::icon(S("check"), AppTheme::color(AppTheme::white), AppTheme::color(AppTheme::white), 18));
  connect(_barSave, &QPushButton::clicked, this, [this] { openSave(); });
  bar->addWidget(_barSave);
  page->addWidget(_bottomBar);

  connect(_listener, &KeyboardScanListener::scanned, this, &PurchaseFormScreen::scanned);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(_listener);

  // Made inside its window, the form is laid out for that window's width at once: laid out
  // narrow and turned wide when shown, it would do the work twice in the key's turn.
  _watch = new WideWatch(this, [this](bool wide) { setWide(wide); });
  // Its texts, totals and list (loading) come with it.
  setWide(_watch->wide());
  loadSuppliers();
  loadMedicines(medicineUid);
}

QWidget* PurchaseFormScreen::buildRowsPanel(QWidget* parent) {
  auto* panel = new QWidget(parent);
  panel->setObjectName(S("purchaseRowsPanel"));
  webDensity(panel);
  auto* col = new QVBoxLayout(panel);
  col->setContentsMargins(AppTheme::spaceL, AppTheme::spaceS, 0, 0);
  col->setSpacing(AppTheme::spaceS);

  auto* top = new QHBoxLayout();
  top->setSpacing(AppTheme::spaceS);
  _search = new SearchField(S("Search medicine"), 200, panel);
  _search->setObjectName(S("purchaseSearch"));
  connect(_search, &SearchField::changed, this, [this](const QString& text) { searchTyped(text); });
  connect(_search, &SearchField::submitted, this, [this](const QString& text) {
    settleTyped();
    handleCode(text, true);
  });
  // Enter goes to the line marked, not to the next control; a key typed takes the mark away, as
  // the lines it stood on are going.
  EnterMovesFocus::setEnterAction(_search->edit(), S("search"));
  connect(_search->edit(), &QLineEdit::textEdited, this, [this] { mark(QString()); });
  _search->edit()->installEventFilter(this);
  top->addWidget(_search, 1);
  _scanButton = new QToolButton(panel);
  _scanButton->setObjectName(S("purchaseScan"));
  _scanButton->setIcon(AppIcons::icon(S("scan"), AppTheme::color(AppTheme::ink), AppTheme::color(AppTheme::hint), 20));
  _scanButton->setIconSize(QSize(20, 20));
  _scanButton->setFixedSize(40, 40);
  connect(_scanButton, &QToolButton::clicked, this, [this] { scanWithCamera(); });
  top->addWidget(_scanButton);
  _newMedicine = new QPushButton(panel);
  _newMedicine->setObjectName(S("purchaseNewMedicine"));
  _newMedicine->setAutoDefault(false);
  _newMedicine->setIcon(AppIcons::icon(S("plus"), AppTheme::color(AppTheme::primary), AppTheme::color(AppTheme::hint), 18));
  _newMedicine->setVisible(can("medicines.add"));
  connect(_newMedicine, &QPushButton::clicked, this, [this] { newMedicine(); });
  top->addWidget(_newMedicine);
  col->addLayout(top);

  _chips = new FilterChipsRow({{S("all"), S("All")}, {S("selected"), S("In this purchase")}}, _filter,
                              [this](const QString& key) {
                                _filter = key;
                                _shown = 0;
                                _chips->setSelected(key);
                                relist();
                                markFirstFound();
                                refresh();
                              },
                              panel);
  _chips->setObjectName(S("purchaseFilter"));
  col->addWidget(_chips);

  _listStack = new QStackedWidget(panel);
  _loading = new LoadingView(QString(), _listStack);
  _listStack->addWidget(_loading);
  _addAsNew = new QPushButton(_listStack);
  _addAsNew->setObjectName(S("purchaseAddAsNew"));
  _addAsNew->setProperty("kind", S("outline"));
  _addAsNew->setAutoDefault(false);
  // It asks no width of the list: its words are fitted to the width the list has (fitAddAsNew).
  _addAsNew->setMinimumWidth(1);
  connect(_addAsNew, &QPushButton::clicked, this, [this] {
    // A code scanned or typed that matched nothing is the new medicine's barcode, not its name.
    settleTyped();
    const QString q = _query.trimmed();
    if (q == _unknownCode || isDigitCode(q)) newMedicine(q);
    else newMedicine();
  });
  _emptyAll = new EmptyState(S("medicine"), S("Nothing found"), QString(), _addAsNew, _listStack);
  _emptyAll->setObjectName(S("purchaseEmptyAll"));
  _emptyAll->installEventFilter(this);
  _listStack->addWidget(_emptyAll);
  _emptySelected = new EmptyState(S("medicine"), S("Nothing in this purchase yet"),
                                  S("Type the quantity on the medicines you received."), nullptr, _listStack);
  _emptySelected->setObjectName(S("purchaseEmptySelected"));
  _listStack->addWidget(_emptySelected);
  _listScroll = new QScrollArea(_listStack);
  _listScroll->setObjectName(S("purchaseList"));
  _listScroll->setFocusPolicy(Qt::NoFocus);
  _listScroll->setFrameShape(QFrame::NoFrame);
  _listScroll->setWidgetResizable(true);
  _listScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _listBody = new QWidget(_listScroll);
  _listScroll->setWidget(_listBody);
  _rowsLayout = new QVBoxLayout(_listBody);
  _rowsLayout->setContentsMargins(0, 0, AppTheme::spaceS, AppTheme::spaceL);
  _rowsLayout->setSpacing(AppTheme::spaceS);
  _loadingMore = new QLabel(_listBody);
  _loadingMore->setObjectName(S("purchaseLoadingMore"));
  _loadingMore->setTextFormat(Qt::PlainText);
  _loadingMore->setAlignment(Qt::AlignCenter);
  _loadingMore->setProperty("look", S("muted"));
  connect(_listScroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { showMore(); });
  connect(_listScroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { showMore(); });
  _listStack->addWidget(_listScroll);
  col->addWidget(_listStack, 1);
  return panel;
}

PurchaseDetails::Hooks PurchaseFormScreen::detailHooks() {
  PurchaseDetails::Hooks h;
  // The form's refresh also shows the change on the sheet while it is open.
  h.update = [this](const std::function<void(PurchaseDraft&)>& fn) { update(fn); };
  h.save = [this] { save(); };
  h.newSupplier = [this] { newSupplier(); };
  h.pickDate = [this] { pickDate(); };
  h.count = [this] { return int(_lines.used().size()); };
  h.free = [this] {
    int n = 0;
    for (const PurchaseLines::Pair& p : _lines.used()) n += p.second->free() ? 1 : 0;
    return n;
  };
  h.total = [this] { return _lines.total(); };
  h.currency = [] { return currency(); };
  return h;
}

// --- layout -----------------------------------------------------------------------------------

void PurchaseFormScreen::setWide(bool wide) {
  if (_laidOut && wide == _wide) return;
  _laidOut = true;
  _wide = wide;
  _wideHead->setVisible(wide);
  _narrowBar->setVisible(!wide);
  _detailsScroll->setVisible(wide);
  _bottomBar->setVisible(!wide);
  // A narrow window gives the rows its whole width.
  if (auto* l = _search->parentWidget()->layout()) l->setContentsMargins(wide ? AppTheme::spaceL : AppTheme::spaceS,
                                                                        AppTheme::spaceS, wide ? 0 : AppTheme::spaceS, 0);
  _search->setHint(wide ? S("Search a medicine to add, or scan its barcode") : S("Search medicine"));
  _scanButton->setAutoRaise(!wide);
  AppTheme::setProp(_newMedicine, "kind", wide ? S("outline") : S("icon"));
  for (PurchaseRow* r : std::as_const(_rows)) r->setWide(wide);
  retranslate();
}

void PurchaseFormScreen::retranslate() {
  _back->setToolTip(::tr("Back"));
  _scanButton->setToolTip(_wide ? ::tr("Scan with the camera") : ::tr("Scan barcode"));
  _newMedicine->setText(_wide ? ::tr("New medicine") : QString());
  _newMedicine->setToolTip(::tr("New medicine"));
  _barSave->setText(::tr("Save stock"));
  _loadingMore->setText(::tr("Loading more"));
  refresh();
  relist();
}

bool PurchaseFormScreen::eventFilter(QObject* watched, QEvent* e) {
  if (watched == _emptyAll && e->type() == QEvent::Resize && _addAsNew->isVisibleTo(_emptyAll)) fitAddAsNew();
  if (watched == _search->edit() && e->type() == QEvent::KeyPress) {
    // Up and Down in the search move the mark along the medicines found; the keys stay in it.
    auto* k = static_cast<QKeyEvent*>(e);
    const bool arrow = k->key() == Qt::Key_Down || k->key() == Qt::Key_Up;
    if (arrow && !(k->modifiers() & ~Qt::KeypadModifier) && !_markedUid.isEmpty()) {
      const QVariantList list = listed();
      const int at = markedRow();
      const int to = std::clamp(at + (k->key() == Qt::Key_Down ? 1 : -1), 0, int(list.size()) - 1);
      if (at >= 0 && to != at) {
        // A line further down than those built is built first.
        if (to >= _shown) {
          _shown = to + 1;
          relist();
        }
        mark(asStr(asMap(list.at(to)).value(S("uid"))));
      }
      return true;
    }
  }
  return QWidget::eventFilter(watched, e);
}

void PurchaseFormScreen::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(e);
}

void PurchaseFormScreen::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  const Navigator* nav = Navigator::of(this);
  _back->setVisible(nav && nav->depth() > 1);
  _watch->check();
  refresh();
}

// --- the list ---------------------------------------------------------------------------------

QVariantList PurchaseFormScreen::listed() const {
  QVariantList out;
  if (!_medicines) return out;
  if (_filter == QLatin1String("selected")) {
    for (const PurchaseLines::Pair& p : _lines.used()) out << QVariant(p.first);
    return out;
  }
  const QString q = _query.trimmed().toLower();
  if (q.isEmpty()) return *_medicines;
  if (_found && _found->first == q) {
    out.reserve(_found->second.size());
    for (const int i : _found->second) out << _medicines->at(i);
    return out;
  }
  for (const QVariant& v : *_medicines)
    if (matches(asMap(v), q)) out << v;
  return out;
}

bool PurchaseFormScreen::matches(const Row& m, const QString& q) {
  return asStr(m.value(S("name"))).toLower().contains(q) || asStr(m.value(S("generic"))).toLower().contains(q) ||
         asStr(m.value(S("sku"))).toLower() == q || asStr(m.value(S("strip_barcode"))).toLower() == q ||
         asStr(m.value(S("pack_barcode"))).toLower() == q;
}

qsizetype PurchaseFormScreen::matchCount() const {
  const QString q = _query.trimmed().toLower();
  if (!_medicines) return 0;
  if (q.isEmpty()) return _medicines->size();
  if (_matched && _matched->first == q) return _matched->second;
  if (_found && _found->first == q) return _found->second.size();
  qsizetype n = 0;
  for (const QVariant& v : *_medicines) n += matches(asMap(v), q) ? 1 : 0;
  _matched = QPair<QString, qsizetype>(q, n);
  return n;
}

void PurchaseFormScreen::setMedicines(const QVariantList& list) {
  _medicines = list;
  _lines.setOrder(list);
  _matched.reset();
  _found.reset();
}

QList<PurchaseRow*> PurchaseFormScreen::shownRows() const {
  QList<PurchaseRow*> out;
  if (_listStack->currentWidget() != _listScroll) return out;
  for (int i = 0; i < _rowsLayout->count(); ++i)
    if (auto* r = qobject_cast<PurchaseRow*>(_rowsLayout->itemAt(i)->widget())) out << r;
  return out;
}

PurchaseRow* PurchaseFormScreen::rowOf(const QString& uid) const { return _rows.value(uid); }

int PurchaseFormScreen::markedRow() const {
  if (_markedUid.isEmpty()) return -1;
  const QVariantList list = listed();
  for (int i = 0; i < list.size(); ++i)
    if (asStr(asMap(list.at(i)).value(S("uid"))) == _markedUid) return i;
  return -1;
}

void PurchaseFormScreen::mark(const QString& uid) {
  if (uid != _markedUid) {
    if (PurchaseRow* was = _rows.value(_markedUid)) was->setMarked(false);
    _markedUid = uid;
  }
  PurchaseRow* row = _rows.value(uid);
  if (!row) return;
  row->setMarked(true);
  if (!row->isVisible()) return;
  if (QLayout* l = _listBody->layout()) l->activate();
  _listScroll->ensureWidgetVisible(row, 0, AppTheme::spaceS);
}

void PurchaseFormScreen::markFirstFound() {
  // The first medicine found, whether or not its line is built yet (a narrow list builds its
  // lines once it has its height): a line built later shows the mark it was made with.
  QString first;
  const QString q = _query.trimmed().toLower();
  if (_medicines && _filter == QLatin1String("all") && !q.isEmpty()) {
    if (_found && _found->first == q) {
      if (!_found->second.isEmpty()) first = asStr(asMap(_medicines->at(_found->second.first())).value(S("uid")));
    } else {
      for (const QVariant& v : *_medicines)
        if (matches(asMap(v), q)) {
          first = asStr(asMap(v).value(S("uid")));
          break;
        }
    }
  }
  mark(first);
}

PurchaseRow* PurchaseFormScreen::makeRow(const Row& medicine) {
  const QString uid = asStr(medicine.value(S("uid")));
  PurchaseRow::Hooks hooks;
  hooks.changed = [this] {
    refresh();
    if (_filter == QLatin1String("selected")) relist();
  };
  hooks.clear = [this, uid] { clearLine(uid); };
  hooks.wantBatches = [this, uid] {
    PurchaseRow* r = _rows.value(uid);
    if (r) loadBatches(r->medicine(), r->line());
  };
  hooks.pickExpiry = [this, uid] { pickExpiry(uid); };
  auto* row = new PurchaseRow(medicine, _lines.entryOf(medicine), hooks, _listBody);
  row->setMarked(uid == _markedUid);
  row->setWide(_wide);
  row->setCurrency(currency());
  _rows.insert(uid, row);
  return row;
}

void PurchaseFormScreen::relist() {
  if (!_medicines) {
    _listStack->setCurrentWidget(_loading);
    return;
  }
  const QVariantList list = listed();
  if (list.isEmpty()) {
    const bool selected = _filter == QLatin1String("selected");
    _listStack->setCurrentWidget(selected ? static_cast<QWidget*>(_emptySelected) : _emptyAll);
    const QString q = _query.trimmed();
    _addAsNew->setVisible(!selected && can("medicines.add") && !q.isEmpty());
    fitAddAsNew();
    return;
  }
  _listStack->setCurrentWidget(_listScroll);
  while (_rowsLayout->count() > 0) {
    QLayoutItem* item = _rowsLayout->takeAt(0);
    delete item;
  }
  QSet<PurchaseRow*> keep;
  // The rows shown before stay; then rows follow until they reach past the view's bottom. Their
  // heights are reckoned at the list's width: a row that turns out shorter leaves "Loading
  // more" in view, which builds the next ones.
  const QWidget* view = _listScroll->viewport();
  const QMargins margins = _rowsLayout->contentsMargins();
  const int width = std::max(1, view->width() - margins.left() - margins.right());
  const int reach = _listScroll->verticalScrollBar()->value() + int(view->height() * (1 + kAhead));
  int bottom = margins.top();
  int n = 0;
  int made = 0;
  QElapsedTimer turn;
  turn.start();
  const auto another = [&] { return made == 0 || turn.nsecsElapsed() / made * (made + 1) <= kTurnNs; };
  for (; n < list.size() && (n < _shown || (bottom < reach && another())); ++n) {
    const Row m = asMap(list[n]);
    PurchaseRow* row = _rows.value(asStr(m.value(S("uid"))));
    if (!row) {
      row = makeRow(m);
      ++made;
    }
    keep.insert(row);
    _rowsLayout->addWidget(row);
    row->show();
    bottom += (row->hasHeightForWidth() ? row->heightForWidth(width) : row->sizeHint().height()) +
              _rowsLayout->spacing();
  }
  _shown = n;
  if (made > 0 && bottom < reach && n < list.size()) {
    // The rest of the view's rows in the next turn, unless the list changed meanwhile.
    const int was = _shown;
    QTimer::singleShot(0, this, [this, was] {
      if (_shown == was) relist();
    });
  }
  for (PurchaseRow* r : std::as_const(_rows))
    if (!keep.contains(r)) r->hide();
  _rowsLayout->addWidget(_loadingMore);
  _loadingMore->setVisible(list.size() > _shown);
  _rowsLayout->addStretch(1);
  orderTabs();
  QTimer::singleShot(0, this, [this] { showMore(); });
}

namespace {
// The words on at most two lines no wider than room: one line when they fit it, else broken at
// the space that leaves the longer line shortest; empty when even two lines are too wide.
QString onTwoLines(const QString& words, const QFontMetrics& fm, int room) {
  if (fm.horizontalAdvance(words) <= room) return words;
  QString best;
  int bestWidth = room + 1;
  for (qsizetype at = words.indexOf(QLatin1Char(' ')); at > 0; at = words.indexOf(QLatin1Char(' '), at + 1)) {
    const int wider = std::max(fm.horizontalAdvance(words.left(at)), fm.horizontalAdvance(words.mid(at + 1)));
    if (wider < bestWidth) {
      bestWidth = wider;
      best = words.left(at) + QLatin1Char('\n') + words.mid(at + 1);
    }
  }
  return best;
}
}  // namespace

void PurchaseFormScreen::fitAddAsNew() {
  const QString q = _query.trimmed();
  const QString whole = ::tr("Add \"{query}\" as new medicine", {{"query", q}});
  // The button's words stand whole in the room the empty list gives it, on a second line where
  // one is too short (a language of longer words); a long search is cut in its middle, and the
  // pointer resting on the button reads it whole.
  const QFontMetrics fm = _addAsNew->fontMetrics();
  _addAsNew->setText(whole);
  const int chrome = _addAsNew->sizeHint().width() - fm.horizontalAdvance(whole);
  const int room = _emptyAll->width() - 2 * AppTheme::spaceXl - chrome;
  if (_emptyAll->width() <= 0) return;
  if (const QString lines = onTwoLines(whole, fm, room); !lines.isEmpty()) {
    _addAsNew->setText(lines);
    _addAsNew->setToolTip(QString());
    return;
  }
  // The longest middle-cut search that leaves the words two lines the room holds.
  int low = 0, high = fm.horizontalAdvance(q);
  QString fitted;
  while (low <= high) {
    const int width = (low + high) / 2;
    const QString lines = onTwoLines(
        ::tr("Add \"{query}\" as new medicine", {{"query", fm.elidedText(q, Qt::ElideMiddle, width)}}), fm, room);
    if (lines.isEmpty()) {
      high = width - 1;
    } else {
      fitted = lines;
      low = width + 1;
    }
  }
  if (fitted.isEmpty())
    fitted = ::tr("Add \"{query}\" as new medicine", {{"query", fm.elidedText(q, Qt::ElideMiddle, 0)}});
  _addAsNew->setText(fitted);
  _addAsNew->setToolTip(whole);
}

void PurchaseFormScreen::orderTabs() {
  // Tab goes from the way back to the search, from the search straight into the lines in the
  // order shown, then to the search's buttons and chips, and on to the purchase's details.
  QList<QWidget*> chain{_back, _search->edit()};
  // A drop-down's list is a child of its box but a window of its own, outside this window's chain.
  const auto tabStop = [this](QWidget* w) { return (w->focusPolicy() & Qt::TabFocus) && w->window() == window(); };
  for (int i = 0; i < _rowsLayout->count(); ++i) {
    auto* row = qobject_cast<PurchaseRow*>(_rowsLayout->itemAt(i)->widget());
    if (!row) continue;
    for (QWidget* w : row->tabChain())
      if (tabStop(w)) chain << w;
  }
  chain << _scanButton << _newMedicine;
  for (QWidget* w : _chips->findChildren<QWidget*>())
    if (tabStop(w)) chain << w;
  // On a narrow window the details are in a sheet of their own.
  if (tabStop(_details->supplierBox())) chain << _details->supplierBox();
  for (int i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
}

QFuture<bool> PurchaseFormScreen::mayLeave() {
  if (_closed || _draft.saving || _lines.used().isEmpty())
    return QtFuture::makeReadyFuture(true);
  return confirmDialog(this, S("Discard changes?"), S("Your changes are not saved yet."), S("Discard"), ConfirmKind::danger);
}

void PurchaseFormScreen::showMore() {
  if (!_loadingMore->isVisible() || _listStack->currentWidget() != _listScroll) return;
  const QRect seen(QPoint(0, 0), _listScroll->viewport()->size());
  const QRect at(_loadingMore->mapTo(_listScroll->viewport(), QPoint(0, 0)), _loadingMore->size());
  if (!seen.intersects(at)) return;
  const int was = _shown;
  QTimer::singleShot(0, this, [this, was] {
    if (_shown != was) return;
    // One row more at the least, however tall the ones built were reckoned.
    _shown = was + 1;
    relist();
  });
}

void PurchaseFormScreen::setQuery(const QString& query, bool showInBox) {
  _query = query;
  _filter = S("all");
  _shown = 0;
  if (showInBox) _search->setText(query);
  _chips->setSelected(_filter);
  // From the top: the rows built are those of the first view.
  _listScroll->verticalScrollBar()->setValue(0);
  relist();
  markFirstFound();
  refresh();
  _listScroll->verticalScrollBar()->setValue(0);
}

void PurchaseFormScreen::searchTyped(const QString& query) {
  const int count = ++_typedCount;
  const QString q = query.trimmed().toLower();
  if (_medicines && _filter == QLatin1String("all") && query.trimmed() == _query.trimmed()) {
    // The list shows this search already (Enter reports the text again): it stays as it is, with
    // the line the arrows marked, and an older text still being searched is dropped.
    _typed.reset();
    if (_markedUid.isEmpty()) markFirstFound();
    return;
  }
  if (!_medicines || q.isEmpty()) {
    _typed.reset();
    setQuery(query, false);
    return;
  }
  _typed = query;
  // Thousands of medicines are gone through beside the window's thread, which goes on taking
  // the keys typed meanwhile.
  const QVariantList list = *_medicines;
  QPointer<PurchaseFormScreen> self(this);
  QtConcurrent::run([list, q] {
    QList<int> found;
    for (int i = 0; i < list.size(); ++i)
      if (matches(asMap(list.at(i)), q)) found << i;
    return found;
  }).then(this, [self, count, query, q, list](const QList<int>& found) {
    if (!self || count != self->_typedCount) return;
    self->_typed.reset();
    // Places found in a list since replaced say nothing: the new one is searched on the spot.
    if (self->_medicines && self->_medicines->size() == list.size() &&
        self->_medicines->constData() == list.constData())
      self->_found = QPair<QString, QList<int>>(q, found);
    self->setQuery(query, false);
  });
}

void PurchaseFormScreen::settleTyped() {
  if (!_typed) return;
  const QString query = *_typed;
  ++_typedCount;
  _typed.reset();
  setQuery(query, false);
}

void PurchaseFormScreen::refresh() {
  // Typing in a line lands here on every key: the lines' own figures, and the search's count as
  // it was worked out once for this search and list.
  const QList<PurchaseLines::Pair> used = _lines.used();
  const int count = int(used.size());
  double sum = 0;
  for (const PurchaseLines::Pair& p : used)
    if (!p.second->refused()) sum += p.second->total();
  const double total = Money::round2(sum);
  const qsizetype all = _filter == QLatin1String("all") ? matchCount() : (_medicines ? _medicines->size() : 0);
  _chips->setOptions({{S("all"), ::tr("All ({n})", {{"n", Fmt::number(double(all))}})},
                      {S("selected"), ::tr("In this purchase ({n})", {{"n", QString::number(count)}})}});
  _barCount->setText(count == 1 ? ::tr("1 item") : ::tr("{n} items", {{"n", QString::number(count)}}));
  _barTotal->setText(Fmt::money(total, currency()));
  _barSave->setEnabled(count > 0);
  _details->refresh();
  if (_sheetDetails) _sheetDetails->refresh();
}

void PurchaseFormScreen::update(const std::function<void(PurchaseDraft&)>& fn) {
  fn(_draft);
  refresh();
}

void PurchaseFormScreen::syncRow(const QString& uid) {
  if (PurchaseRow* r = _rows.value(uid)) r->sync();
}

void PurchaseFormScreen::clearLine(const QString& uid) {
  PurchaseRow* row = _rows.take(uid);
  if (!row) return;
  _lines.clear(row->medicine());
  row->hide();
  row->deleteLater();
  relist();
  refresh();
}

void PurchaseFormScreen::pickExpiry(const QString& uid) {
  PurchaseRow* row = _rows.value(uid);
  if (!row) return;
  const PurchaseLines::Line line = row->line();
  QPointer<PurchaseFormScreen> self(this);
  pickExpiryDate(this, line->expiry).then(this, [self, line, uid](std::optional<QDate> day) {
    if (!self || !day) return;
    line->expiry = *day;
    self->syncRow(uid);
    self->refresh();
  });
}

// --- loading ----------------------------------------------------------------------------------

void PurchaseFormScreen::loadMedicines(const QString& medicineUid) {
  QPointer<PurchaseFormScreen> self(this);
  // What the lines show and search by; a line's batches are read when it is chosen.
  ask(this, send(S("GET"), S("/products"), Row{{S("catalog"), S("1")}, {S("purchase"), S("1")}}),
      [self, medicineUid](std::optional<QVariant> answer) {
        if (!self) return;
        const QVariantList all = answer ? asList(*answer) : QVariantList();
        // Thousands of rows are put in order beside the window's thread, which goes on answering.
        QtConcurrent::run([all] { return inOrder(all); })
            .then(self.data(), [self, medicineUid](const QVariantList& rows) {
          if (!self) return;
          const auto apply = [self](const QVariantList& list, const std::optional<Row>& found) {
            if (!self) return;
            self->setMedicines(list);
            if (found) {
              self->_query = asStr(found->value(S("name")));
              self->_search->setText(self->_query);
            }
            self->relist();
            self->markFirstFound();
            self->refresh();
          };
          if (medicineUid.isEmpty()) return apply(rows, std::nullopt);
          for (const QVariant& v : rows)
            if (asStr(asMap(v).value(S("uid"))) == medicineUid) return apply(rows, asMap(v));
          ask(self, send(S("GET"), S("/medicines/") + medicineUid),
              [apply, rows](std::optional<QVariant> one) {
                const Row m = one ? asMap(*one) : Row();
                if (m.isEmpty()) return apply(rows, std::nullopt);
                QVariantList withIt{m};
                withIt += rows;
                apply(withIt, m);
              });
        });
      });
}

void PurchaseFormScreen::loadSuppliers() {
  QPointer<PurchaseFormScreen> self(this);
  ask(this, send(S("GET"), S("/suppliers")), [self](std::optional<QVariant> answer) {
    if (!self || !answer) return;
    QVariantList list;
    for (const QVariant& v : asList(*answer))
      if (v.typeId() == QMetaType::QVariantMap) list << v;
    const auto apply = [self, list](const QString& choice) {
      if (!self) return;
      self->update([&](PurchaseDraft& d) {
        // A supplier added while this list was on its way is not in it: it stays listed and
        // chosen, so the box never shows "No supplier" over a purchase that names one.
        QVariantList fresh = list;
        const auto listed = [&fresh](const QString& uid) {
          return std::any_of(fresh.begin(), fresh.end(),
                             [&uid](const QVariant& v) { return asStr(asMap(v).value(S("uid"))) == uid; });
        };
        for (const QVariant& v : d.suppliers) {
          const QString uid = asStr(asMap(v).value(S("uid")));
          if (uid == d.supplierUid && !listed(uid)) fresh << v;
        }
        d.suppliers = inNameOrder(fresh);
        if (d.supplierUid.isEmpty()) d.supplierUid = choice;
      });
    };
    const QString choice = self->_draft.supplierUid;
    if (!choice.isEmpty() || list.isEmpty()) return apply(choice);
    if (list.size() == 1) return apply(asStr(asMap(list.first()).value(S("uid"))));
    ask(self, send(S("GET"), S("/purchases"), Row{{S("limit"), S("1")}}),
        [apply, list](std::optional<QVariant> last) {
          const QVariantList rows = last ? asList(*last) : QVariantList();
          const QString uid = rows.isEmpty() ? QString() : asStr(asMap(rows.first()).value(S("supplier_uid")));
          QString choice;
          for (const QVariant& v : list)
            if (!uid.isEmpty() && asStr(asMap(v).value(S("uid"))) == uid) choice = uid;
          apply(choice);
        });
  });
}

void PurchaseFormScreen::loadBatches(const Row& medicine, PurchaseLines::Line line) {
  if (!line || line->asked) return;
  line->asked = true;
  const QString uid = asStr(medicine.value(S("uid")));
  const bool catalog = asBool(medicine.value(S("catalog")));
  line->waiting = catalog ? 1 : 2;
  QPointer<PurchaseFormScreen> self(this);
  // Each answer, or its failure, is counted, so a batch choice held closed for them opens.
  ask(this, send(S("GET"), S("/medicines/") + uid + S("/next-batch")),
      [self, line, uid](std::optional<QVariant> answer) {
        line->waiting = std::max(0, line->waiting - 1);
        if (!self) return;
        if (const QString no = answer ? asStr(asMap(*answer).value(S("batch_no"))) : QString(); !no.isEmpty())
          line->suggestedNo = no;
        self->syncRow(uid);
      });
  if (catalog) return;
  ask(this, send(S("GET"), S("/medicines/") + uid + S("/batches")),
      [self, line, uid](std::optional<QVariant> answer) {
        line->waiting = std::max(0, line->waiting - 1);
        if (!self) return;
        if (answer) {
          QVariantList keep;
          for (const QVariant& v : asList(*answer))
            if (v.typeId() == QMetaType::QVariantMap && !asBool(asMap(v).value(S("expired")))) keep << v;
          line->batches = keep;
        }
        self->syncRow(uid);
      });
}

void PurchaseFormScreen::newMedicine(const QString& barcode) {
  settleTyped();
  Row initial{{S("sku"), barcode}};
  if (barcode.isEmpty()) initial.insert(S("name"), _query.trimmed());
  QPointer<PurchaseFormScreen> self(this);
  Pages::ask(this, PageId::newMedicine, PageArgs{{}, initial, S("saved")}).then(this, [self](const QVariant& saved) {
    if (!self || saved.typeId() != QMetaType::QVariantMap) return;
    const Row m = asMap(saved);
    QVariantList meds = self->_medicines.value_or(QVariantList());
    bool present = false;
    for (const QVariant& v : meds) present = present || asStr(asMap(v).value(S("uid"))) == asStr(m.value(S("uid")));
    if (!present) meds.prepend(m);
    self->setMedicines(meds);
    self->setQuery(asStr(m.value(S("name"))), true);
  });
}

void PurchaseFormScreen::newSupplier() {
  QPointer<PurchaseFormScreen> self(this);
  addSupplierSheet(this).then(this, [self](const std::optional<Row>& added) {
    if (!self || !added) return;
    const Row s = *added;
    self->update([&](PurchaseDraft& d) {
      d.suppliers = inNameOrder(d.suppliers + QVariantList{s});
      d.supplierUid = asStr(s.value(S("uid")));
    });
  });
}

void PurchaseFormScreen::pickDate() {
  const QDate today = Clock::now().date();
  QPointer<PurchaseFormScreen> self(this);
  pickDay(this, QDate(today.year() - 5, 1, 1), today, _draft.date.date()).then(this, [self](std::optional<QDate> day) {
    if (!self || !day) return;
    self->update([&](PurchaseDraft& d) { d.date = QDateTime(*day, QTime(0, 0)); });
  });
}

// --- scanning ---------------------------------------------------------------------------------

void PurchaseFormScreen::scanWithCamera() {
  QPointer<PurchaseFormScreen> self(this);
  ScanOptions options;
  options.continuous = true;
  options.title = S("Scan to add stock");
  options.onCode = [self](const QString& code) {
    if (!self) return QtFuture::makeReadyFuture(unknownBarcode(code.trimmed()));
    return QtFuture::makeReadyFuture(self->scanCode(code));
  };
  Scanner::scan(this, options);
}

ScanResult PurchaseFormScreen::scanCode(const QString& raw) {
  const QString code = raw.trimmed();
  const std::optional<BarcodeMatch> match = findBarcode(_medicines.value_or(QVariantList()), code);
  if (!match) return unknownBarcode(code);
  const Row row = match->medicine;
  const PurchaseLines::Line line = _lines.entryOf(row);
  const QString name = asStr(row.value(S("name")));
  // A quantity its rule refuses is no count to add one to: it stays as typed, with its words.
  if (const auto refused = line->refused(); refused && refused->first == QLatin1String("qty")) {
    ScanResult r;
    r.message = ::tr("{name}: {words}", {{"name", name}, {"words", refused->second}});
    return r;
  }
  PackLevel level = match->level;
  if (level.key == QLatin1String("unit")) level = Fmt::startLevel(row, S("buy_unit"));
  line->setLevel(level.size);
  line->qty = Fmt::qty(PurchaseEntry::number(line->qty) + 1);
  setQuery(name, true);
  syncRow(asStr(row.value(S("uid"))));
  refresh();
  loadBatches(row, line);
  return addedResult(level.name, name);
}

void PurchaseFormScreen::scanned(const QString& code) { handleCode(code, false); }

void PurchaseFormScreen::handleCode(const QString& raw, bool fromBox) {
  const QString code = raw.trimmed();
  if (code.isEmpty()) return;
  const ScanResult result = scanCode(code);
  if (result.ok) {
    Beep::ok();
    return;
  }
  // A code that matched nothing says nothing while the list shows medicines: the text found
  // them by name, or the list was not filtered at all.
  if (!listed().isEmpty()) {
    if (!fromBox) return;
    // The person goes on at the quantity of the line marked, once Enter has done its turn; with
    // none marked Enter takes none.
    QPointer<PurchaseRow> marked = _rows.value(_markedUid);
    if (!marked) return;
    QTimer::singleShot(0, this, [marked] {
      if (marked && marked->isVisible() && marked->qtyField()) marked->qtyField()->setFocus(Qt::TabFocusReason);
    });
    return;
  }
  if (!looksLikeBarcode(code)) return;
  _unknownCode = code;
  Beep::bad();
  QPointer<PurchaseFormScreen> self(this);
  if (can("medicines.add"))
    showToast(this, ::tr("No medicine with barcode {code}", {{"code", code}}), true, S("Add"), [self, code] {
      if (self) self->newMedicine(code);
    });
  else
    showToast(this, ::tr("No medicine with barcode {code}", {{"code", code}}), true);
}

// --- saving -----------------------------------------------------------------------------------

QString PurchaseFormScreen::problem() const {
  const QList<PurchaseLines::Pair> used = _lines.used();
  if (used.isEmpty()) return S("Type the quantity on the medicines you received.");
  for (const PurchaseLines::Pair& p : used)
    if (const auto refused = p.second->refused())
      return ::tr("{name}: {words}", {{"name", asStr(p.first.value(S("name")))}, {"words", refused->second}});
  if (const QString paid = _draft.paidRefused(); !paid.isEmpty()) return paid;
  const QDate today = Clock::now().date();
  for (const PurchaseLines::Pair& p : used)
    if (p.second->expired(today))
      return ::tr("{name} has already expired. Expired stock cannot be received.",
                  {{"name", asStr(p.first.value(S("name")))}});
  return {};
}

// A refused save shows where the trouble is: the refused figure with its words under it, or the
// expired line's expiry, scrolled into view and focused.
void PurchaseFormScreen::showTrouble() {
  const QDate today = Clock::now().date();
  PurchaseRow* row = nullptr;
  QWidget* at = nullptr;
  for (const PurchaseLines::Pair& p : _lines.used()) {
    const auto refused = p.second->refused();
    if (refused) {
      row = _rows.value(asStr(p.first.value(S("uid"))));
      if (row) {
        at = row->figureField(refused->first);
        NumberInput::of(static_cast<QLineEdit*>(at))->check();
      }
      break;
    }
  }
  if (!row && !_draft.paidRefused().isEmpty()) {
    PurchaseDetails* shown = _sheetDetails && _sheetDetails->isVisible() ? _sheetDetails.data() : _details;
    if (NumberInput* paid = NumberInput::of(shown->paidField())) paid->check();
    if (shown == _details) _detailsScroll->ensureWidgetVisible(shown->paidField(), 0, AppTheme::spaceM);
    shown->paidField()->setFocus(Qt::OtherFocusReason);
    return;
  }
  if (!row)
    for (const PurchaseLines::Pair& p : _lines.used())
      if (p.second->expired(today)) {
        row = _rows.value(asStr(p.first.value(S("uid"))));
        if (row) at = row->expiryBox();
        break;
      }
  if (!at || !row->isVisible()) return;
  _listScroll->ensureWidgetVisible(row, 0, AppTheme::spaceM);
  at->setFocus(Qt::OtherFocusReason);
}

Row PurchaseFormScreen::body() const {
  QVariantList lines;
  for (const PurchaseLines::Pair& p : _lines.used()) lines << p.second->body(p.first);
  const double paid = _draft.paidNow(_lines.total());
  return Row{{S("supplier_uid"), _draft.supplierUid},
             {S("invoice_no"), _draft.invoiceNo.trimmed()},
             {S("date"), Fmt::ymd(_draft.date.date())},
             {S("lines"), lines},
             {S("paid"), paid},
             {S("method"), _draft.method},
             {S("account_code"), paid > 0 ? _draft.accountCode : QString()},
             {S("note"), _draft.note.trimmed()},
             {S("update_prices"), _draft.updatePrices}};
}

QFuture<bool> PurchaseFormScreen::save() {
  if (_draft.saving) return QtFuture::makeReadyFuture(false);
  if (const QString p = problem(); !p.isEmpty()) {
    showToast(this, p, true);
    showTrouble();
    return QtFuture::makeReadyFuture(false);
  }
  const double total = _lines.total();
  const double paid = _draft.paidNow(total);
  if (paid < total - 0.009 && _draft.supplierUid.isEmpty()) {
    showToast(this, S("To keep a payable, pick the supplier."), true);
    // The supplier choice the person sees: the sheet's on a narrow window, else the column's.
    PurchaseDetails* shown = _sheetDetails && _sheetDetails->isVisible() ? _sheetDetails.data() : _details;
    if (QWidget* supplier = shown->supplierBox(); supplier && supplier->isVisible()) {
      if (shown == _details) _detailsScroll->ensureWidgetVisible(supplier, 0, AppTheme::spaceM);
      supplier->setFocus(Qt::OtherFocusReason);
    }
    return QtFuture::makeReadyFuture(false);
  }
  // Busy from here: a second press while the balance is asked about must not save again.
  update([](PurchaseDraft& d) { d.saving = true; });
  auto promise = std::make_shared<QPromise<bool>>();
  promise->start();
  QFuture<bool> answer = promise->future();
  auto settle = [promise](bool stored) {
    if (promise->future().isFinished()) return;
    promise->addResult(stored);
    promise->finish();
  };
  QPointer<PurchaseFormScreen> self(this);
  const QFuture<bool> enough =
      paid > 0 ? MoneyAccountField::enoughFor(this, _draft.accountCode, paid) : QtFuture::makeReadyFuture(true);
  Futures::whenDone(enough, QCoreApplication::instance(), [self, settle](QFuture<bool> go) {
    bool ok = false;
    try {
      Futures::rethrow(go);
      ok = !go.isCanceled() && go.resultCount() > 0 && go.result();
    } catch (...) {
    }
    if (!self || self->_closed) return settle(false);
    if (!ok) {
      self->update([](PurchaseDraft& d) { d.saving = false; });
      return settle(false);
    }
    const Row request = self->body();
    apiCall(self, [request] { return send(S("POST"), S("/purchases"), request); })
        .then(QCoreApplication::instance(), [self, settle](const std::optional<QVariant>& stored) {
          if (!self) return settle(bool(stored));
          self->update([](PurchaseDraft& d) { d.saving = false; });
          if (!stored) return settle(false);
          showToast(self, ::tr("Stock added ({no}).", {{"no", asStr(asMap(*stored).value(S("no")))}}));
          if (self->_sheetDetails) closeSheet(self->_sheetDetails, true);
          else self->closeForm();
          settle(true);
        });
  });
  return answer;
}

QFuture<void> PurchaseFormScreen::openSave() {
  if (const QString p = problem(); !p.isEmpty()) {
    showToast(this, p, true);
    showTrouble();
    return Futures::done();
  }
  QPointer<PurchaseFormScreen> self(this);
  PurchaseDetails::Hooks hooks = detailHooks();
  hooks.save = [self] {
    if (!self) return;
    self->save().then(self.data(), [self](bool stored) {
      if (stored && self) self->closeForm();
    });
  };
  auto* details = new PurchaseDetails(&_draft, hooks);
  _sheetDetails = details;
  auto* sheet = new SheetBody(S("Save stock"), {details});
  sheet->setObjectName(S("purchaseSaveSheet"));
  details->refresh();
  return showSheet(this, sheet).then(this, [self](const std::optional<QVariant>&) {
    if (self) self->_sheetDetails = nullptr;
  });
}

void PurchaseFormScreen::closeForm() {
  if (_closed) return;
  _closed = true;
  if (Navigator* nav = Navigator::of(this); nav && nav->currentWidget() == this) {
    nav->pop();
    return;
  }
  if (isWindow()) close();
}
