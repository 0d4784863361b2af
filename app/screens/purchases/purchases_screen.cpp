/*
 * Shows the purchases of a day range that match a search text, as tappable cards at narrow width
 * and as rows under two totals at wide width. The range and the search text are the state the list
 * depends on: a change to either stores the new value, compares a key made from both, and makes
 * the list anew if the key differs. The list then asks back for its query and hands its data to
 * build(), which picks the narrow or wide body. Width changes go separately through arrange(),
 * which swaps the bars, buttons and controls around the list. Tapping a purchase opens its page by
 * uid.
 */
#include "screens/purchases/purchases_screen.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/fmt.h"
#include "core/lang.h"
#include "core/level_words.h"
#include "screens/shared/no_access_page.h"
#include "screens/shared/sales_common.h"
#include "screens/nav/pages.h"
#include "screens/shell/menu_pages.h"
#include "screens/shared/stock_page_bar.h"
#include "services/session.h"
#include "widgets/badges/icon_badge.h"
#include "widgets/badges/initials_box.h"
#include "widgets/badges/pill.h"
#include "widgets/badges/web_tag.h"
#include "widgets/buttons/floating_button.h"
#include "widgets/buttons/web_button.h"
#include "widgets/feedback/empty_state.h"
#include "widgets/forms/search_field.h"
#include "widgets/layout/app_card.h"
#include "widgets/layout/constrained.h"
#include "widgets/layout/layout_kit.h"
#include "widgets/layout/page_head.h"
#include "widgets/layout/wide_watch.h"
#include "widgets/paging/paged_view.h"
#include "widgets/stock_kit.h"
#include "widgets/tables/serial_row.h"
#include "widgets/tables/serial_text.h"
#include "widgets/tables/web_list_row.h"
#include "widgets/text/clamp_label.h"
#include "widgets/text/two_line.h"
#include "widgets/theme/app_icons.h"
#include "widgets/theme/app_theme.h"
#include "widgets/tiles/tile_row.h"
#include "widgets/tiles/total_bar.h"
#include "widgets/tiles/web_total.h"

// Takes string literals alone, since QStringLiteral lays the text out at compile time; a QString
// variable cannot be passed through it.
#define S QStringLiteral

namespace {
// Constructing this object is what registers the page, so it stays although nothing here reads it
// again. The factory uses neither the page arguments nor the parent it is given.
const Pages::Registration purchasesPage(PageId::purchases, "Purchases", Pages::menu,
    [](const PageArgs&, QWidget*) { return new PurchasesScreen(); });

// The currency is read from the session at each call, so rows built after it changes carry the new
// one.
QString money(const QVariant& value) { return Fmt::money(value, Session::instance().currency()); }

// A name made of blanks counts as missing, so the row never starts with an empty title or
// initials.
QString supplierOf(const Row& row) {
  const QString name = asStr(row.value(S("supplier_name"))).trimmed();
  return name.isEmpty() ? ::tr(S("No supplier")) : name;
}

// Empty parts are dropped before joining, so callers can pass a missing invoice or item text as an
// empty string: "A", "", "B" gives "A · B", without a doubled separator.
QString joined(const QStringList& parts) {
  QStringList kept;
  for (const QString& p : parts)
    if (!p.isEmpty()) kept << p;
  return kept.join(S(" · "));
}

// Plain text keeps a label from guessing at rich text, so a value that looks like markup is shown
// as it stands.
QLabel* strongText(const QString& text, const QString& name) {
  auto* l = new QLabel(text);
  l->setObjectName(name);
  l->setTextFormat(Qt::PlainText);
  l->setProperty("look", S("strong"));
  return l;
}
}  // namespace

// The starting range is the third preset, so dayRangePresets() must give at least three. _range is
// read out of _ranges here, which needs _ranges declared before it in the class, as members are
// initialised in declaration order.
PurchasesScreen::PurchasesScreen(Source source, QWidget* parent)
    : QWidget(parent), _source(std::move(source)), _ranges(dayRangePresets()), _range(_ranges.at(2)) {
  setObjectName(S("purchasesScreen"));
  _page = new QVBoxLayout(this);
  _page->setContentsMargins(0, 0, 0, 0);
  _page->setSpacing(0);
  const Session& s = Session::instance();
  // Without this right the page ends here: no bar, controls, width watch or list is made. Methods
  // that can still be called from outside must allow for that, as refreshKey() does by testing
  // _search.
  if (!s.can(S("purchases"))) {
    _page->addWidget(new NoAccessPage(S("Purchases"), S("Purchases")));
    return;
  }

  _bar = new StockPageBar(S("Purchases"));
  _page->addWidget(_bar);

  _head = new QWidget();
  _head->setObjectName(S("purchasesHead"));
  auto* headLayout = new QVBoxLayout(_head);
  headLayout->setContentsMargins(0, 0, 0, 0);
  QList<QWidget*> actions;
  // Both add buttons exist only with the right to add. The floating one is a child of the screen
  // and not of a layout, so it can lie over the list; later code tests _floating before using it.
  if (s.can(S("purchases.add"))) {
    _headAdd = new WebButton(S("Add stock"), S("tray_download"), WebButtonKind::primary, [this] { _new(); });
    _headAdd->setObjectName(S("addStockWide"));
    actions << _headAdd;
    _floating = new FloatingButton(S("Add stock"), S("plus"), this);
    _floating->setObjectName(S("addStockFloating"));
    connect(_floating, &QPushButton::clicked, this, [this] { _new(); });
  }
  headLayout->addWidget(new PageHead(S("Purchases"), S("Stock received from suppliers"), actions,
                                     QMargins(AppTheme::spaceXl, AppTheme::spaceL, AppTheme::spaceXl, 0)));
  _page->addWidget(_head);

  // The search field and the chips are not placed here: arrange() hands them to this layout, in
  // the form the width calls for.
  _controls = new QWidget();
  _controls->setObjectName(S("purchasesControls"));
  _controlsLayout = new QBoxLayout(QBoxLayout::TopToBottom, _controls);
  _search = new SearchField(S("Invoice no or supplier"));
  _search->setObjectName(S("purchasesSearch"));
  connect(_search, &SearchField::changed, this, [this](const QString& q) { setSearch(q); });
  _chips = new DayRangeChips(_range, _ranges, [this](const DayRange& r) { setRange(r); });
  _chips->setObjectName(S("purchasesRange"));
  _page->addWidget(_controls);

  new WideWatch(this, [this](bool wide) { arrange(wide); });
  // The first arrangement is made directly, so the controls are in place before the list is made
  // below them.
  arrange(isWideLayout(this));
  // Set before the first list, so that choosing the range and search already shown does not make
  // it again.
  _key = listKey();
  remakeList();
}

Query PurchasesScreen::query(const DayRange& range, const QString& q) {
  return Query{{S("from"), range.fromYmd()}, {S("to"), range.toYmd()}, {S("q"), q}, {S("supplier"), QString()}};
}

// The key must cover whatever query() sends that can change; a value left out of it would change
// without the list being made anew.
QString PurchasesScreen::listKey() const { return periodListKey(S("purchases"), _range, _q); }

void PurchasesScreen::setRange(const DayRange& range) {
  // Stored before refreshKey(), which builds its key from it. The chips are told as well, since
  // the range may be set by a caller other than them.
  _range = range;
  if (_chips) _chips->setSelected(range);
  refreshKey();
}

void PurchasesScreen::setSearch(const QString& q) {
  // Trimmed, so typing a space after "abc" leaves the key as it was and the list stays.
  _q = q.trimmed();
  refreshKey();
}

void PurchasesScreen::refreshKey() {
  // No search field means the constructor stopped at the access check, and there is no list to
  // make again.
  if (!_search) return;
  const QString key = listKey();
  if (key == _key) return;
  _key = key;
  remakeList();
}

QPushButton* PurchasesScreen::addButton() const {
  // Null when the user may not add purchases, as neither button was made.
  if (_wide) return _headAdd.data();
  return _floating.data();
}

void PurchasesScreen::remakeList() {
  // The query lambda reads _range and _q when it is called, so it sends the values held at that
  // moment and not those from when the list was made.
  remakePeriodList(_page, _list, this, S("/purchases"), [this] { return query(_range, _q); }, _source,
                   [this](const PagedData& d) { return build(d); }, S("purchasesList"));
}

// Needs the bar, head and controls, so it must not run on a page that ended at the access check.
// The wide add button sits in the head and is hidden with it; the floating one is switched by
// itself.
void PurchasesScreen::arrange(bool wide) {
  _wide = wide;
  webDensity(this, wide);
  _bar->setVisible(!wide);
  _head->setVisible(wide);
  if (_floating) _floating->setVisible(!wide);
  arrangePeriodControls(_controlsLayout, _search, _chips, wide, S("Search supplier or invoice"),
                        S("Invoice no or supplier"));
}

void PurchasesScreen::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) {
    // The rows' texts are joined from values and words; build them again in the new language.
    if (_list && _list->result()) _list->reload();
  }
  QWidget::changeEvent(e);
}


void PurchasesScreen::open(const Row& row) {
  Pages::open(this, PageId::purchase, PageArgs::record(asStr(row.value(S("uid")))));
}

void PurchasesScreen::_new() { Pages::open(this, PageId::newPurchase); }

// The width is asked of the view that is being filled, not of _wide, so the body matches the list
// it goes into.
QWidget* PurchasesScreen::build(const PagedData& d) { return d.view->wide() ? wideList(d) : narrowList(d); }

QWidget* PurchasesScreen::narrowList(const PagedData& d) {
  auto* body = new QWidget();
  body->setObjectName(S("purchasesBody"));
  auto* column = new QVBoxLayout(body);
  // Room at the foot for the floating button.
  column->setContentsMargins(AppTheme::spaceM, AppTheme::spaceS, AppTheme::spaceM,
                             _floating ? FloatingButton::listEnd() : AppTheme::spaceL);
  column->setSpacing(AppTheme::spaceS);
  if (d.rows.isEmpty()) {
    auto* empty = new EmptyState(S("boxes"), S("No purchases"), S("Record stock you receive with \"+ Add stock\"."));
    empty->setObjectName(S("purchasesEmpty"));
    column->addWidget(empty);
  } else {
    // While fromAnswer stays false, the amount is worded as "shown", so it is not read as the sum
    // of the full count beside it.
    bool fromAnswer = false;
    const double total = listSum(d.result, d.rows, S("total"), &fromAnswer);
    // One purchase has its own text, as the counted form would read "1 purchases".
    const QString count = d.total == 1 ? ::tr(S("1 purchase"))
                                       : ::tr(S("{n} purchases"), {{"n", Fmt::number(double(d.total))}});
    const QString value = fromAnswer ? money(total) : ::tr(S("{amount} shown"), {{"amount", money(total)}});
    auto* bar = new TotalBar(count, value);
    bar->setObjectName(S("purchasesTotal"));
    column->addWidget(new Constrained(bar));
    // Numbers run on across pages: with an offset of 50, the first row here is 51.
    for (int j = 0; j < d.rows.size(); ++j)
      column->addWidget(new Constrained(new SerialRow(int(d.offset + j + 1), d.serialW, tile(d.rows.at(j)))));
    if (d.footer) column->addWidget(new Constrained(d.footer));
  }
  column->addStretch(1);
  QScrollArea* scroll = listScroll(body);
  d.view->attachScroll(scroll);
  return scroll;
}

QWidget* PurchasesScreen::tile(const Row& row) {
  const QString invoice = asStr(row.value(S("invoice_no"))).trimmed();
  const QString title = asStr(row.value(S("ref"))) + S(" · ") + supplierOf(row);
  const QString description =
      joined({dayText(row.value(S("date"))), invoice.isEmpty() ? QString() : ::tr(S("Inv {no}"), {{"no", invoice}}),
              shownItemsText(asStr(row.value(S("items_text"))))});

  auto* right = new QWidget();
  auto* rightCol = new QVBoxLayout(right);
  rightCol->setContentsMargins(0, 0, 0, 0);
  rightCol->setSpacing(2);
  rightCol->addWidget(strongText(money(row.value(S("total"))), S("purchaseTotal")), 0, Qt::AlignRight);
  const double due = asDouble(row.value(S("due")));
  auto* pill = moneyOwed(due) ? new Pill(::tr(S("Due {amount}"), {{"amount", money(due)}}), Tone::warn)
                              : new Pill(S("Paid"), Tone::ok);
  pill->setObjectName(S("purchaseDue"));
  rightCol->addWidget(pill, 0, Qt::AlignRight);

  auto* content = new QWidget();
  auto* line = new QHBoxLayout(content);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(AppTheme::spaceM);
  line->addWidget(new IconBadge(S("boxes"), Tone::info, 38), 0, Qt::AlignVCenter);
  auto* text = new TwoLine(title, description, right);
  text->setObjectName(S("purchaseText"));
  // The day and invoice lead; the items after them are a summary, whole on the purchase's page.
  text->descriptionLabel()->setProperty("mayElide", true);
  line->addWidget(text, 1);
  auto* card = new AppCard(content);
  card->setObjectName(S("purchaseCard"));
  QPointer<PurchasesScreen> self(this);
  // The row is captured by value, so the card keeps its own copy after the page's data is gone.
  // The QPointer turns null if the screen is destroyed first, and the tap then does nothing.
  card->setOnTap([self, row] {
    if (self) self->open(row);
  });
  return card;
}

QWidget* PurchasesScreen::wideList(const PagedData& d) {
  auto* body = new QWidget();
  body->setObjectName(S("purchasesBody"));
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(AppTheme::spaceXl, AppTheme::spaceS, AppTheme::spaceXl, AppTheme::spaceXl);
  column->setSpacing(AppTheme::spaceM);

  // The two totals are made for an empty list too, unlike the narrow look, which shows its total
  // bar only above purchases.
  const double total = listSum(d.result, d.rows, S("total"));
  const double due = listSum(d.result, d.rows, S("due"));
  const QString bills = d.total == 1 ? ::tr(S("1 bill")) : ::tr(S("{n} bills"), {{"n", Fmt::number(double(d.total))}});
  auto* spent = new WebTotal(S("Purchases"), money(total), bills);
  spent->setObjectName(S("tilePurchases"));
  // The unpaid part of the bills listed: what is owed to the suppliers beside them (their opening
  // balances, payments not set against a bill) is the suppliers page's.
  auto* payable = new WebTotal(S("Payable"), money(due), S("still to pay on these bills"),
                               moneyOwed(due) ? AppTheme::toneInk(Tone::bad) : QColor());
  payable->setObjectName(S("tilePayable"));
  column->addWidget(new TileRow({spent, payable}, 12));

  QList<QWidget*> rows;
  for (int j = 0; j < d.rows.size(); ++j) rows << wideRow(d.rows.at(j), int(d.offset + j + 1), d.serialW);
  // Stays null when there are rows, and rowsCard() is given both.
  EmptyState* empty = nullptr;
  if (rows.isEmpty()) {
    empty = new EmptyState(S("boxes"), S("No purchases"), S("Record stock you receive with Add stock."));
    empty->setObjectName(S("purchasesEmpty"));
  }
  column->addWidget(rowsCard(rows, empty, S("purchasesCard")));
  if (d.footer) column->addWidget(d.footer);
  column->addStretch(1);
  QScrollArea* scroll = listScroll(body);
  d.view->attachScroll(scroll);
  return scroll;
}

QWidget* PurchasesScreen::wideRow(const Row& row, int serial, qreal serialW) {
  const QString ref = asStr(row.value(S("ref")));
  const QString invoice = asStr(row.value(S("invoice_no"))).trimmed();
  // A purchase saved without an invoice number carries its own number there: said once is enough.
  const QString bill = invoice.isEmpty() || invoice == ref ? QString() : ::tr(S("Bill {n}"), {{"n", invoice}});
  // With ref "P-12" and invoice "88" this reads "P-12", the day, "Bill 88" and the items; with
  // invoice "P-12" the bill part is empty and joined() drops it.
  const QString subtitle = joined({ref, Fmt::shortDate(row.value(S("date"))), bill, shownItemsText(asStr(row.value(S("items_text"))))});
  const QString supplier = supplierOf(row);

  auto* number = new SerialText(serial, serialW);
  auto* right = new QWidget();
  auto* rightCol = new QVBoxLayout(right);
  rightCol->setContentsMargins(0, 0, 0, 0);
  rightCol->setSpacing(2);
  rightCol->addWidget(strongText(money(row.value(S("total"))), S("purchaseTotal")), 0, Qt::AlignRight);
  const double due = asDouble(row.value(S("due")));
  // An owed purchase shows the amount due in the bad tone; otherwise the tag says "Paid", so a
  // zero amount is not printed.
  auto* tag = moneyOwed(due) ? new WebTag(money(due), AppTheme::toneBackground(Tone::bad), AppTheme::toneInk(Tone::bad))
                             : new WebTag(S("Paid"), AppTheme::toneBackground(Tone::ok), AppTheme::toneInk(Tone::ok));
  tag->setObjectName(S("purchaseDue"));
  rightCol->addWidget(tag, 0, Qt::AlignRight);
  QPointer<PurchasesScreen> self(this);
  auto* line = new WebListRow(number, new InitialsBox(supplier, Tone::info), supplier, subtitle, right, [self, row] {
    if (self) self->open(row);
  });
  line->setObjectName(S("purchaseRow"));
  return line;
}
