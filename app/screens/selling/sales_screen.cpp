/*
 * Shows a period's saved sales in a paged list, as cards when narrow and as table lines when wide.
 * The range, its days as they read now and the search text make up a key; setRange(), setSearch()
 * and showEvent() end in refreshKey(), which makes a new list when that key differs. The list asks
 * for pages with query() and hands the answer to build(), or to appendNarrow() when more rows join
 * a narrow list. Rows are made as they scroll into sight, so the row builders keep the data they
 * need. A click in either form leads to open().
 */
#include "screens/selling/sales_screen.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "core/fmt.h"
#include "core/level_words.h"
#include "core/lang.h"
#include "screens/shared/sales_common.h"
#include "screens/nav/pages.h"
#include "screens/shell/menu_pages.h"
#include "screens/shell/shell_nav.h"
#include "screens/shell/user_menu.h"
#include "services/session.h"
#include "widgets/badges/icon_badge.h"
#include "widgets/badges/pill.h"
#include "widgets/buttons/menu_button.h"
#include "widgets/buttons/web_button.h"
#include "widgets/feedback/empty_state.h"
#include "widgets/dialogs/date_range_dialog.h"
#include "widgets/forms/range_chips.h"
#include "widgets/forms/search_field.h"
#include "widgets/layout/app_card.h"
#include "widgets/layout/constrained.h"
#include "widgets/layout/layout_kit.h"
#include "widgets/layout/page_head.h"
#include "widgets/layout/wide_watch.h"
#include "widgets/paging/lazy_rows.h"
#include "widgets/paging/paged_view.h"
#include "widgets/tables/serial_row.h"
#include "widgets/tables/serial_text.h"
#include "widgets/text/clamp_label.h"
#include "widgets/text/elide_label.h"
#include "widgets/theme/app_theme.h"
#include "widgets/tiles/stat_tile.h"

namespace {
#define S QStringLiteral

QString money(double value) { return Fmt::money(value, Session::instance().currency()); }

// "05 Mar 14:05" of a sale ("05 Mar 2024 14:05" in another year than today's): the short date and,
// when the text holds one, the time.
QString whenOf(const Row& row) {
  const QVariant date = row.value(S("date"));
  const QString time = timeOf(date);
  return time.isEmpty() ? Fmt::shortDate(date) : Fmt::shortDate(date) + QLatin1Char(' ') + time;
}

// One line of the wide list; a click opens the sale.
class SaleLine : public QFrame {
public:
  SaleLine(std::function<void()> onTap, QWidget* parent = nullptr) : QFrame(parent), _onTap(std::move(onTap)) {
    setObjectName(S("saleLine"));
    setCursor(Qt::PointingHandCursor);
    // Takes focus by Tab as well as by click, without which keyPressEvent() could not be reached
    // from the keyboard alone.
    setFocusPolicy(Qt::StrongFocus);
  }

protected:
  void mouseReleaseEvent(QMouseEvent* e) override {
    // Acts on release and only inside the line, so a press can be called off by sliding away
    // before letting go.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && _onTap) _onTap();
    QFrame::mouseReleaseEvent(e);
  }
  void keyPressEvent(QKeyEvent* e) override {
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space) && _onTap) {
      _onTap();
      // The key is used up here; passing it on would offer it to the parent widgets as well.
      return;
    }
    QFrame::keyPressEvent(e);
  }

private:
  std::function<void()> _onTap;
};

QLabel* label(const QString& text, const QString& name, const QString& look = {}) {
  auto* l = new ElideLabel(text);
  l->setObjectName(name);
  if (!look.isEmpty()) l->setProperty("look", look);
  return l;
}

// The items of a sale, whole: a cashier looks for a medicine sold, so the list wraps onto more
// lines rather than ending in an ellipsis.
QLabel* wrapped(const QString& text, const QString& name, const QString& look = {}) {
  auto* l = new QLabel(text);
  l->setObjectName(name);
  l->setTextFormat(Qt::PlainText);
  l->setWordWrap(true);
  // With an ignored width hint a long items text cannot widen the row; the label takes the width
  // it is given and wraps within it.
  l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  if (!look.isEmpty()) l->setProperty("look", look);
  return l;
}

QLabel* plain(const QString& text, const QString& name, const QString& look = {}) {
  auto* l = new QLabel(text);
  l->setObjectName(name);
  // Names and references come from stored data, so a "<" in them is shown as typed and not read as
  // markup.
  l->setTextFormat(Qt::PlainText);
  if (!look.isEmpty()) l->setProperty("look", look);
  return l;
}

// The shell's "sales" tab.
const Pages::Registration salesTab(PageId::sales, "Sales", Pages::menu,
    [](const PageArgs&, QWidget*) { return new SalesScreen(); });

void paintRed(QLabel* l) {
  QPalette pal = l->palette();
  // WindowText is the role a label draws its text with; the rest of the palette is kept.
  pal.setColor(QPalette::WindowText, AppTheme::color(AppTheme::error));
  l->setPalette(pal);
}
}  // namespace

// Starts on the first of the standard choices with an empty search. The controls are made before
// arrange(), which places them, and the list comes last because it needs the page layout and the
// range.
SalesScreen::SalesScreen(Source source, QWidget* parent)
    : QWidget(parent), _source(std::move(source)), _choices(DateRangeChoice::standard()), _range(_choices.first()) {
  setObjectName(S("salesScreen"));
  _page = new QVBoxLayout(this);
  _page->setContentsMargins(0, 0, 0, 0);
  _page->setSpacing(0);

  _bar = new QFrame();
  _bar->setObjectName(S("salesBar"));
  _bar->setProperty("look", S("appBar"));
  auto* barRow = new QHBoxLayout(_bar);
  barRow->setContentsMargins(AppTheme::spaceS, AppTheme::spaceXs, AppTheme::spaceS, AppTheme::spaceXs);
  barRow->setSpacing(AppTheme::spaceS);
  barRow->addWidget(MenuButton::maybe());
  _barTitle = plain(QString(), S("salesTitle"), S("title"));
  barRow->addWidget(_barTitle, 1);
  barRow->addWidget(new UserMenuButton(false));
  _bar->setMinimumHeight(52);
  _page->addWidget(_bar);

  _head = new QWidget();
  _head->setObjectName(S("salesHead"));
  new QVBoxLayout(_head);
  _head->layout()->setContentsMargins(AppTheme::spaceXl, AppTheme::spaceL, AppTheme::spaceXl, 0);
  _page->addWidget(_head);

  _controls = new QWidget();
  _controls->setObjectName(S("salesControls"));
  _controlsLayout = new QBoxLayout(QBoxLayout::TopToBottom, _controls);
  _search = new SearchField(S("Invoice no, customer or phone"));
  _search->setObjectName(S("salesSearch"));
  connect(_search, &SearchField::changed, this, [this](const QString& q) { setSearch(q); });
  _chips = new RangeChips(_range, _choices, [this](const DateRangeChoice& r) { setRange(r); });
  _chips->setObjectName(S("salesRange"));
  _page->addWidget(_controls);

  new WideWatch(this, [this](bool wide) { arrange(wide); });
  arrange(isWideLayout(this));
  retranslate();
  // Stored before the list is made, so the first showEvent() finds the same key and does not ask
  // for the first page twice.
  _key = listKey();
  remakeList();
}

Query SalesScreen::query(const DateRangeChoice& range, const QString& q) {
  // Made afresh from the range at each call, because fromYmd() and toYmd() of a choice such as
  // "Today" move with the calendar.
  return Query{{S("from"), range.fromYmd()}, {S("to"), range.toYmd()}, {S("q"), q}};
}

QString SalesScreen::listKey() const { return periodListKey(S("sales"), _range, _q); }

double SalesScreen::sum(const PageResult& result, const QList<Row>& rows, const QString& key, bool* fromAnswer) {
  return listSum(result, rows, key, fromAnswer);
}

QString SalesScreen::emptyText(const DateRangeChoice& range, const QString& q) {
  // The label is lowered to sit inside the sentence: "Today" gives "No sales for today."
  const QString period = range.shownLabel().toLower();
  QString text = q.isEmpty() ? ::tr(S("No sales for {period}."), {{"period", period}})
                             : ::tr(S("No sales for {period} matching \"{q}\"."), {{"period", period}, {"q", q}});
  // Where the language puts the period first, the sentence still opens with a capital.
  if (!text.isEmpty()) text[0] = text.at(0).toUpper();
  return text;
}

// The chips are told as well, so a range set from code and one picked by hand leave the same chip
// marked.
void SalesScreen::setRange(const DateRangeChoice& range) {
  _range = range;
  _chips->setSelected(range);
  refreshKey();
}

void SalesScreen::setSearch(const QString& q) {
  // Blanks at the ends are dropped before the key is made: typing "ali " after "ali" leaves the
  // key as it was and starts no new request.
  _q = q.trimmed();
  refreshKey();
}

void SalesScreen::refreshKey() {
  const QString key = listKey();
  if (key == _key) return;
  // The new key is kept before the list is remade, so a repeated call with the same range and
  // search stops at the comparison above.
  _key = key;
  remakeList();
}

void SalesScreen::remakeList() {
  // The period's days are read at each request: "Today" after midnight is the new day.
  remakePeriodList(_page, _list, this, S("/sales"), [this] { return query(_range, _q); }, _source,
                   [this](const PagedData& d) { return build(d); }, S("salesList"));
  // The callback is set on the list object itself, so each newly made list has to be given it
  // again.
  _list->setAppend([this](QWidget* content, const PagedData& d, int from) { return appendNarrow(content, d, from); });
}

// Switches the page between its two forms: the bar for narrow, the heading for wide. The heading
// is built anew on each call, while the search field and chips are the same objects moved about,
// so the typed text and the chosen range survive a resize.
void SalesScreen::arrange(bool wide) {
  _wide = wide;
  webDensity(this, wide);
  _bar->setVisible(!wide);
  _head->setVisible(wide);
  QLayout* head = _head->layout();
  // takeAt() hands over the layout item but does not delete the widget in it, so both are deleted
  // here. Without this a second wide call would stack another heading under the first.
  while (QLayoutItem* item = head->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  // Stays null when narrow, outside a shell, or for a user without the "sales.add" right; callers
  // of newSaleButton() must allow for that.
  _newSale = nullptr;
  if (wide) {
    QList<QWidget*> actions;
    QPointer<SalesScreen> self(this);
    if (ShellNav::of(this) && Session::instance().can(S("sales.add"))) {
      _newSale = new WebButton(S("New Sale"), S("plus"), WebButtonKind::amber, [self] {
        if (!self) return;
        // The shell is looked up at the press rather than kept from the time the button was made,
        // so the button holds no pointer to it that could go stale.
        if (ShellNav* nav = ShellNav::of(self)) nav->goTo(S("sell"));
      });
      _newSale->setObjectName(S("newSaleButton"));
      actions << _newSale;
    }
    head->addWidget(new PageHead(S("Sales"), QString(), actions));
  }
  arrangePeriodControls(_controlsLayout, _search, _chips, wide, S("Search customer or bill no."),
                        S("Invoice no, customer or phone"));
}

void SalesScreen::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // A tab kept since yesterday asks for the new day once it is looked at again.
  refreshKey();
}

void SalesScreen::retranslate() { _barTitle->setText(::tr(S("Sales"))); }

void SalesScreen::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) {
    // The bar title is set directly. A list with no answer yet needs no reload, since the row
    // texts are translated when they are built.
    retranslate();
    // The list's texts are built from values; build them again in the new language.
    if (_list && _list->result()) _list->reload();
  }
  QWidget::changeEvent(e);
}

void SalesScreen::open(const Row& row) {
  // Only the uid is passed on, so the page that opens gets none of the row's other values, which
  // may be older than the stored sale.
  Pages::open(this, PageId::sale, PageArgs::record(asStr(row.value(S("uid")))));
}

QWidget* SalesScreen::build(const PagedData& d) {
  // Asks the view that is being filled and not _wide, so the content fits the form that view is in
  // at this moment.
  return d.view->wide() ? wideList(d) : narrowList(d);
}

QWidget* SalesScreen::emptyState() {
  auto* empty = new EmptyState(S("receipt"), S("No sales"), S("-"));
  empty->setObjectName(S("salesEmpty"));
  // The sentence is already translated and filled in with the period and search, so it goes
  // straight onto the label in place of "-".
  empty->textLabel()->setText(emptyText(_range, _q));
  return empty;
}

QWidget* SalesScreen::narrowSummary(const PagedData& d) {
  bool fromAnswer = false;
  // Only the sum of "total" reports whether it came from the answer, and the note below rests on
  // that alone: when the rows were added up here instead, the card says that its totals cover the
  // bills shown.
  const double total = sum(d.result, d.rows, S("total"), &fromAnswer);
  const double due = sum(d.result, d.rows, S("due"));
  auto* summary = new QWidget();
  auto* row = new QHBoxLayout(summary);
  row->setContentsMargins(0, 0, 0, 0);
  auto* left = new QVBoxLayout();
  left->setSpacing(2);
  const QString count = Fmt::number(double(d.total));
  left->addWidget(plain(::tr(d.total == 1 ? S("{n} sale") : S("{n} sales"), {{"n", count}}), S("summaryCount"), S("strong")));
  // The same limit as for a due amount elsewhere on the page's totals: 0.004 left over from adding
  // fractions shows no udhaar line.
  if (due > 0.009) {
    QLabel* owed = plain(::tr(S("Udhaar {amount}"), {{"amount", money(due)}}), S("summaryDue"), S("muted"));
    left->addWidget(owed);
  }
  if (!fromAnswer) left->addWidget(plain(::tr(S("Totals of the bills shown")), S("summaryNote"), S("caption")));
  row->addLayout(left, 1);
  row->addWidget(plain(money(total), S("summaryTotal"), S("titleMedium")), 0, Qt::AlignRight | Qt::AlignVCenter);
  auto* card = new AppCard(summary);
  card->setObjectName(S("salesSummary"));
  auto* box = new Constrained(card);
  box->setObjectName(S("salesSummaryBox"));
  return box;
}

QWidget* SalesScreen::narrowRow(const Row& row, int serial, qreal serialW) {
  return new Constrained(new SerialRow(serial, serialW, saleCard(row, serial)));
}

QWidget* SalesScreen::narrowFooter(const PagedData& d) {
  auto* box = new Constrained(d.footer);
  // appendNarrow() finds the old footer by this name to take it away; the two must change
  // together. The same holds for "salesSummaryBox".
  box->setObjectName(S("salesMoreBox"));
  return box;
}

// Builds the column in the order summary, cards, footer, stretch. The cards are made later than
// the footer for the most part, so they are inserted at a counted place instead of added at the
// end.
QWidget* SalesScreen::narrowList(const PagedData& d) {
  auto* body = new QWidget();
  body->setObjectName(S("salesBody"));
  // Made in place under the view: a tree made apart and then moved under it is styled again.
  QScrollArea* scroll = listScroll(body, d.view);
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(AppTheme::spaceM, AppTheme::spaceS, AppTheme::spaceM, AppTheme::spaceXl);
  column->setSpacing(AppTheme::spaceS);
  // Dropped first, so an empty list leaves it null and appendNarrow() then refuses to extend it.
  _narrow.reset();
  if (d.rows.isEmpty()) {
    column->addWidget(emptyState());
  } else {
    column->addWidget(narrowSummary(d));
    // Only the cards in sight are made; the others as the list is scrolled to them.
    auto shown = std::make_shared<NarrowRows>(NarrowRows{d.rows, d.serialW});
    _narrow = shown;
    // The next free place for a card. Only the summary is in the column now, so it starts at 1:
    // the first card goes in at 1, the second at 2, and the footer and stretch move down. It is
    // shared because the count must last from one call of the builder to the next. This relies on
    // rows being made in order and on nothing being put above them later.
    auto at = std::make_shared<int>(column->count());
    new LazyRows(body, int(d.rows.size()), [this, column, at, shown](int j) {
      QWidget* row = narrowRow(shown->rows.at(j), j + 1, shown->serialW);
      column->insertWidget((*at)++, row);
      return row;
    });
    if (d.footer) column->addWidget(narrowFooter(d));
  }
  column->addStretch(1);
  d.view->attachScroll(scroll);
  return scroll;
}

// Extends the list in place, which keeps the cards already made. It expects d.rows to hold the
// whole list, old rows and new: with 50 shown and 50 more, from is 50 and d.rows has 100. Returns
// false when the content is not a narrow list with rows, or when its counts disagree with from;
// these checks all come before the first change, so a refusal leaves the list untouched.
bool SalesScreen::appendNarrow(QWidget* content, const PagedData& d, int from) {
  auto* scroll = qobject_cast<QScrollArea*>(content);
  QWidget* body = scroll ? scroll->widget() : nullptr;
  auto* column = body ? qobject_cast<QVBoxLayout*>(body->layout()) : nullptr;
  auto* summary = body ? body->findChild<QWidget*>(S("salesSummaryBox"), Qt::FindDirectChildrenOnly) : nullptr;
  LazyRows* lazy = body ? body->findChild<LazyRows*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
  if (!column || !summary || !lazy || !_narrow || lazy->count() != from || _narrow->rows.size() != from) return false;
  // The rows already shown stay; a number column grown by a digit widens under them too.
  _narrow->rows = d.rows;
  _narrow->serialW = d.serialW;
  // Searches at any depth, since each SerialRow sits inside a Constrained box. The row keeps its
  // number and gets only the new column width.
  for (SerialRow* row : body->findChildren<SerialRow*>()) row->setSerial(row->number(), d.serialW);
  // The summary's sums may be of the bills shown: it is made again, small as it is.
  QWidget* fresh = narrowSummary(d);
  // The new summary takes the old one's place at index 0, so the counted place of the next card
  // still holds. replaceWidget() returns the old layout item, which is deleted here, but leaves
  // the old widget alive under the body; hence the hide and the deferred delete below.
  delete column->replaceWidget(summary, fresh);
  summary->hide();
  summary->deleteLater();
  if (QWidget* more = body->findChild<QWidget*>(S("salesMoreBox"), Qt::FindDirectChildrenOnly)) {
    column->removeWidget(more);
    // Hidden at once so it does not linger over the cards, and deleted only later because a press
    // on this very footer may be what led here.
    more->hide();
    more->deleteLater();
  }
  // Before the stretch that ends the column; the new page's cards go before it as they are made.
  if (d.footer) column->insertWidget(column->count() - 1, narrowFooter(d));
  // Must follow the change of _narrow->rows: the builder reads row j from there, and an index of
  // the new page would lie beyond the old rows.
  lazy->grow(int(d.rows.size()));
  return true;
}

QWidget* SalesScreen::saleCard(const Row& row, int serial) {
  Q_UNUSED(serial);
  auto* content = new QWidget();
  auto* line = new QHBoxLayout(content);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(AppTheme::spaceM);
  line->addWidget(new IconBadge(S("receipt"), Tone::ok, 36), 0, Qt::AlignVCenter);
  // Each line shares the width with its own figure only: the bill and its customer beside the
  // total, the items beside the due or the time.
  auto* lines = new QVBoxLayout();
  lines->setSpacing(2);
  auto* top = new QHBoxLayout();
  top->setSpacing(AppTheme::spaceS);
  top->addWidget(label(asStr(row.value(S("ref"))) + S("  ") + customerOf(row), S("saleTitle"), S("strong")), 1);
  top->addWidget(plain(money(asDouble(row.value(S("total")))), S("saleTotal"), S("strong")), 0, Qt::AlignRight | Qt::AlignTop);
  lines->addLayout(top);
  auto* bottom = new QHBoxLayout();
  bottom->setSpacing(AppTheme::spaceS);
  // Two lines of the items at most, so the card stays a row of the list; the whole list is in
  // the tooltip and on the sale's page.
  auto* items = new ClampLabel(2);
  items->setObjectName(S("saleItems"));
  items->setProperty("mayElide", true);
  items->setProperty("look", S("muted"));
  items->setText(shownItemsText(asStr(row.value(S("items_text")))));
  bottom->addWidget(items, 1);
  // A bill with money owed shows the amount in place of its time; only a settled one shows when it
  // was made.
  if (moneyOwed(row.value(S("due")))) {
    auto* pill = new Pill(::tr(S("Due {amount}"), {{"amount", money(asDouble(row.value(S("due"))))}}), Tone::warn);
    pill->setObjectName(S("saleDue"));
    bottom->addWidget(pill, 0, Qt::AlignRight | Qt::AlignTop);
  } else {
    bottom->addWidget(plain(whenOf(row), S("saleWhen"), S("caption")), 0, Qt::AlignRight | Qt::AlignTop);
  }
  lines->addLayout(bottom);
  line->addLayout(lines, 1);
  auto* card = new AppCard(content);
  card->setObjectName(S("saleCard"));
  QPointer<SalesScreen> self(this);
  // Keeps its own copy of the row, so the tap does not depend on the list's data, and a guarded
  // pointer in case the screen is gone.
  card->setOnTap([self, row] {
    if (self) self->open(row);
  });
  return card;
}

QWidget* SalesScreen::wideList(const PagedData& d) {
  auto* body = new QWidget();
  body->setObjectName(S("salesBody"));
  QScrollArea* scroll = listScroll(body, d.view);
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(AppTheme::spaceXl, AppTheme::spaceS, AppTheme::spaceXl, AppTheme::spaceXl);
  column->setSpacing(AppTheme::spaceM);

  bool fromAnswer = false;
  const double total = sum(d.result, d.rows, S("total"), &fromAnswer);
  const double discount = sum(d.result, d.rows, S("discount"));
  const double due = sum(d.result, d.rows, S("due"));
  // Tells whether the discount and due tiles cover the whole search or just this page, judged by
  // where the total came from.
  const QString caption = fromAnswer ? S("on these bills") : S("on this page");
  auto* tiles = new QHBoxLayout();
  tiles->setSpacing(12);
  const QString bills = d.total == 1 ? ::tr(S("1 bill")) : ::tr(S("{n} bills"), {{"n", Fmt::number(double(d.total))}});
  auto* salesTile = new StatTile(S("receipt"), money(total), S("Sales"), bills, Tone::ok);
  salesTile->setObjectName(S("tileSales"));
  auto* discountTile = new StatTile(S("tag"), money(discount), S("Discount"), caption, Tone::info);
  discountTile->setObjectName(S("tileDiscount"));
  auto* dueTile = new StatTile(S("wallet"), money(due), S("Udhaar"), caption, Tone::warn,
                               due > 0.009 ? AppTheme::color(AppTheme::error) : QColor());
  dueTile->setObjectName(S("tileDue"));
  tiles->addWidget(salesTile, 1);
  tiles->addWidget(discountTile, 1);
  tiles->addWidget(dueTile, 1);
  column->addLayout(tiles);

  if (d.rows.isEmpty()) {
    column->addWidget(rowsCard({}, emptyState(), S("salesCard")));
  } else {
    // Only the rows in sight are made; the others as the page is scrolled to them.
    auto* box = new QWidget();
    auto* lines = new QVBoxLayout(box);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(0);
    auto* card = new AppCard(box);
    card->setObjectName(S("salesCard"));
    column->addWidget(card);
    new LazyRows(box, int(d.rows.size()),
                 [this, lines, rows = d.rows, offset = d.offset, serialW = d.serialW](int j) {
                   // Each divider is made together with the row below it, so none stands above the
                   // first row or trails after the last one made so far.
                   if (j > 0) {
                     auto* divider = new QFrame();
                     divider->setProperty("look", S("divider"));
                     lines->addWidget(divider);
                   }
                   QWidget* row = saleRow(rows.at(j), int(offset + j + 1), serialW);
                   lines->addWidget(row);
                   return row;
                 });
  }
  if (d.footer) column->addWidget(d.footer);
  column->addStretch(1);
  d.view->attachScroll(scroll);
  return scroll;
}

// Builds one table line: number, mark, customer over details, and amounts at the right. Whether
// money is owed is decided once and steers the mark's tone, the badge and the red due text, so the
// three agree.
QWidget* SalesScreen::saleRow(const Row& row, int serial, qreal serialW) {
  QPointer<SalesScreen> self(this);
  auto* line = new SaleLine([self, row] {
    if (self) self->open(row);
  });
  const bool owed = moneyOwed(row.value(S("due")));
  auto* h = new QHBoxLayout(line);
  h->setContentsMargins(AppTheme::spaceXs, AppTheme::spaceS, AppTheme::spaceXs, AppTheme::spaceS);
  h->setSpacing(AppTheme::spaceM);
  auto* number = new SerialText(serial, serialW);
  h->addWidget(number);
  auto* mark = new IconBadge(S("receipt"), owed ? Tone::bad : Tone::ok, 32);
  mark->setObjectName(S("saleMark"));
  h->addWidget(mark);
  auto* middle = new QVBoxLayout();
  middle->setSpacing(2);
  auto* top = new QHBoxLayout();
  top->setSpacing(AppTheme::spaceS);
  // The badge stands right after the name; the name gives way (ellipsis) when room runs out.
  top->addWidget(label(customerOf(row), S("saleCustomer"), S("strong")), 0);
  if (owed) {
    // Looked at only when something is due. A bill of 500 with 200 paid and 300 due reads
    // "Partial"; with nothing paid and 500 due it reads "Unpaid".
    const bool partial = moneyOwed(row.value(S("paid")));
    auto* badge = new Pill(partial ? S("Partial") : S("Unpaid"), partial ? Tone::warn : Tone::bad);
    badge->setObjectName(S("saleBadge"));
    top->addWidget(badge);
  }
  // Takes up the spare width, which keeps the badge beside the name instead of at the far edge.
  top->addStretch(1);
  middle->addLayout(top);
  middle->addWidget(wrapped(asStr(row.value(S("ref"))) + S(" · ") + whenOf(row) + S(" · ") + shownItemsText(asStr(row.value(S("items_text")))),
                            S("saleLineText"), S("muted")));
  h->addLayout(middle, 1);
  auto* right = new QVBoxLayout();
  right->setSpacing(2);
  right->addWidget(plain(money(asDouble(row.value(S("total")))), S("saleTotal"), S("strong")), 0, Qt::AlignRight);
  if (owed) {
    QLabel* due = plain(::tr(S("{amount} Due"), {{"amount", money(asDouble(row.value(S("due"))))}}), S("saleDueText"));
    paintRed(due);
    right->addWidget(due, 0, Qt::AlignRight);
  }
  h->addLayout(right);
  return line;
}

