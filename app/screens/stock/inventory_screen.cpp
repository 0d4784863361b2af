/*
 * Builds the inventory page: a strip of figures from /inventory/summary over five tabs for low
 * stock, batches expiring or expired, all batches, and the history of moves. InventoryScreen
 * checks the rights, then makes the strip and all the tab views at once; a tap on a chip goes
 * through showTab, which only switches the stack, so a tab keeps its search while another is open.
 * The paged views fetch slices by limit and offset. The order of the tabs is shared by kTabs, the
 * stack and the page's part names, and must be the same in all three.
 */
#include "screens/stock/inventory_screen.h"

#include <QEvent>
#include <algorithm>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/fmt.h"
#include "core/lang.h"
#include "core/level_words.h"
#include "screens/nav/pages.h"
#include "screens/shell/menu_pages.h"
#include "screens/stock/batches_view.h"
#include "screens/stock/move_tile.h"
#include "screens/shared/stock_page_bar.h"
#include "services/api_client.h"
#include "services/session.h"
#include "widgets/badges/icon_badge.h"
#include "widgets/buttons/web_button.h"
#include "widgets/feedback/empty_state.h"
#include "widgets/feedback/live_view.h"
#include "widgets/forms/filter_chips_row.h"
#include "widgets/forms/search_field.h"
#include "widgets/layout/app_card.h"
#include "widgets/layout/wide_watch.h"
#include "widgets/layout/wrap_rows.h"
#include "widgets/paging/page_result.h"
#include "widgets/paging/paged_list.h"
#include "widgets/text/clamp_label.h"
#include "widgets/text/elide_label.h"
#include "widgets/text/one_line.h"
#include "widgets/text/two_line.h"
#include "widgets/theme/app_icons.h"
#include "widgets/theme/app_theme.h"

namespace {

// A tab is known by its place here: the index becomes the chip's key and the index into the stack.
// A tab added or moved here must be added or moved in the stack, in the part names at the end and
// in the bounds 5 and 4 of the constructor.
const char* const kTabs[] = {"Low stock", "Expiring soon", "Expired", "All batches", "History"};

qint64 count(const Row& s, const char* key) { return asInt(s.value(QLatin1String(key))); }

// One figure of the strip: 150 wide (wider for a figure too long to shrink into it), the label,
// the value in its tone's ink, an optional line. A card whose line must read whole (it says what
// its figure leaves out) grows to hold it. Its least width is kept as the card's "need".
AppCard* card(const QString& key, const QString& label, const QString& value, Tone tone, const QString& line,
              bool wholeLine = false) {
  auto* c = new AppCard();
  c->setObjectName(QStringLiteral("figure_") + key);
  auto* body = new QWidget();
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(AppTheme::spaceXs);
  auto* l = new ElideLabel(label);
  l->setObjectName(QStringLiteral("figureLabel"));
  l->setProperty("look", QStringLiteral("muted"));
  column->addWidget(l);
  // A figure keeps every digit: too wide for the tile, it is drawn smaller.
  auto* v = new OneLine(value);
  v->setObjectName(QStringLiteral("figureValue"));
  v->setStyleSheet(QStringLiteral("font-size: %1px; font-weight: 800; color: %2;")
                       .arg(AppTheme::fontHeadline)
                       .arg(AppTheme::toneInk(tone).name()));
  column->addWidget(v);
  ElideLabel* n = nullptr;
  if (!line.isEmpty()) {
    n = new ElideLabel(line);
    n->setObjectName(QStringLiteral("figureLine"));
    n->setProperty("look", QStringLiteral("caption"));
    column->addWidget(n);
  }
  column->addStretch(1);
  c->setChild(body);
  // A figure that would have to be drawn below its floor widens its card instead, and so does a
  // line that must read whole: a figure is never cut.
  const int padding = c->padding().left() + c->padding().right();
  // The style sheet's font takes effect when the label is polished, which Qt otherwise puts off
  // until it is shown. Measured before that, the width would be that of the default font.
  v->ensurePolished();
  // The card's padding is added because the label only gets what is left inside it. With a floor
  // width of 140 and 12 of padding on each side the need is 164; with a floor of 100 it would be
  // 124, so 150 holds.
  int need = std::max(150, v->floorWidth() + padding);
  if (wholeLine && n) {
    n->ensurePolished();
    need = std::max(need, n->sizeHint().width() + padding);
  }
  // Kept as a property because fill uses it in two ways: as the fixed width in the scrolling row
  // and as the least width in the wrapping rows.
  c->setProperty("need", need);
  return c;
}

}  // namespace

// --- summary strip ------------------------------------------------------------------------------

StockSummaryStrip::StockSummaryStrip(const Row& summary, QWidget* parent)
    : QWidget(parent), _summary(summary), _scroll(new QScrollArea(this)) {
  setObjectName(QStringLiteral("summaryStrip"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  _scroll->setFrameShape(QFrame::NoFrame);
  _scroll->setWidgetResizable(true);
  _scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  layout->addWidget(_scroll);
  // The cards are made again only when the window passes between wide and narrow; a resize that
  // stays on one side leaves them as they are.
  _watch = new WideWatch(this, [this](bool wide) {
    if (wide != _wide || !_built) fill();
  });
  _wide = _watch->wide();
  fill();
}

// Makes all the cards anew from the kept summary, then throws the old ones away and lays the new
// ones out for the present width. It serves the first build, a change of width and a change of
// language alike, so it must work whatever layout came before. A user who may see cost gets six
// cards; others get five, without the stock value.
void StockSummaryStrip::fill() {
  const Session& s = Session::instance();
  const QString cur = s.currency();
  const bool cost = s.seeCost();
  QList<AppCard*> cards;
  // The stock value is of the stock that can still be sold: the books and the batches count the
  // expired stock too, so the figure says what it leaves out.
  const double expiredWorth = asDouble(_summary.value(QStringLiteral("expired_value")));
  if (cost)
    cards << card(QStringLiteral("stockValue"), ::tr("Stock value"),
                  Fmt::moneyWhole(_summary.value(QStringLiteral("stock_value")), cur), Tone::ok,
                  expiredWorth > 0 ? ::tr("at cost, leaves out {amount} expired",
                                          {{"amount", Fmt::moneyWhole(expiredWorth, cur)}})
                                   : ::tr("at cost"),
                  true);
  cards << card(QStringLiteral("retailValue"), ::tr("Retail value"),
                Fmt::moneyWhole(_summary.value(QStringLiteral("retail_value")), cur), Tone::ok, ::tr("at sale price"));
  const qint64 low = count(_summary, "low"), out = count(_summary, "out"), expiring = count(_summary, "expiring");
  cards << card(QStringLiteral("low"), ::tr("Low stock"), QString::number(low), low < 1 ? Tone::ok : Tone::warn,
                ::tr("{n} medicines", {{"n", QString::number(count(_summary, "medicines"))}}));
  cards << card(QStringLiteral("out"), ::tr("Out of stock"), QString::number(out), out < 1 ? Tone::ok : Tone::bad,
                QString());
  // The days the summary was counted with come first, so the words match the figure; the session's
  // setting only fills in when the summary has none or holds a null.
  const QVariant days = _summary.value(QStringLiteral("alert_days"));
  const qint64 alertDays = days.isValid() && !days.isNull() ? asInt(days) : s.expiryAlertDays();
  cards << card(QStringLiteral("expiring"), ::tr("Expiring soon"), QString::number(expiring),
                expiring < 1 ? Tone::ok : Tone::warn, ::tr("batches in {n} days", {{"n", QString::number(alertDays)}}));
  const qint64 expiredBatches = count(_summary, "expired_batches");
  // With the right to see cost the figure is the money lost and the batches go on the line below:
  // 1 gives "1 batch", 3 gives "3 batches". Without it the number of batches is itself the figure,
  // so no cost is shown.
  if (cost) {
    const double worth = expiredWorth;
    cards << card(QStringLiteral("expired"), ::tr("Expired"), Fmt::moneyWhole(worth, cur),
                  worth > 0 ? Tone::bad : Tone::ok,
                  ::tr(expiredBatches == 1 ? QStringLiteral("{n} batch") : QStringLiteral("{n} batches"),
                       {{"n", QString::number(expiredBatches)}}));
  } else {
    cards << card(QStringLiteral("expired"), ::tr("Expired"), QString::number(expiredBatches),
                  expiredBatches < 1 ? Tone::ok : Tone::bad, ::tr("batches"));
  }
  _wide = _watch->wide();
  _built = true;
  // takeWidget hands the old row over to the caller, so it has to be deleted here. Either holder
  // may be null, at the first build or after the other layout, and deleting null does nothing.
  // _grid is cleared because the narrow branch makes no new one, and the next fill would otherwise
  // delete it twice.
  delete _scroll->takeWidget();
  delete _grid;
  _grid = nullptr;
  if (!_wide) {
    // A narrow window keeps one row of cards that scrolls sideways, each at its own width.
    layout()->setContentsMargins(0, 0, 0, 0);
    // Fixes both the least and the greatest height, which the wide branch has to undo. The margins
    // sit inside the scrolled row, not around the scroll area, so the cards can slide right up to
    // the window's edges.
    setFixedHeight(100);
    auto* row = new QWidget();
    row->setAutoFillBackground(false);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(AppTheme::spaceL, AppTheme::spaceS, AppTheme::spaceL, AppTheme::spaceS);
    line->setSpacing(AppTheme::spaceS);
    for (AppCard* c : cards) {
      c->setFixedWidth(c->property("need").toInt());
      line->addWidget(c);
    }
    line->addStretch(1);
    _scroll->setWidget(row);
    _scroll->show();
    return;
  }
  // A wide window shows every card: on one row where they fit at their widths, else on as few
  // rows as hold them, so none runs past the page behind a scroll bar.
  setMinimumHeight(0);
  // Lifts the upper half of the fixed height left by the narrow layout; without it a second row of
  // cards would have no room after the window is widened.
  setMaximumHeight(QWIDGETSIZE_MAX);
  _scroll->hide();
  _grid = new QWidget(this);
  _grid->setObjectName(QStringLiteral("summaryRows"));
  auto* rows = new WrapRows(_grid, AppTheme::spaceS);
  for (AppCard* c : cards) {
    // A least width here, not a fixed one as in the narrow row, so a card may be given more than
    // it needs but not less.
    c->setMinimumWidth(c->property("need").toInt());
    rows->addWidget(c);
  }
  layout()->setContentsMargins(AppTheme::spaceL, AppTheme::spaceS, AppTheme::spaceL, AppTheme::spaceS);
  layout()->addWidget(_grid);
}

// Reads the label and value of each card back from the layout in use, for example "Low stock" with
// "4". The holder must be chosen by _wide, since fill leaves the other one empty.
QList<QPair<QString, QString>> StockSummaryStrip::cards() const {
  QList<QPair<QString, QString>> out;
  QWidget* holder = _wide ? _grid : _scroll->widget();
  if (!holder) return out;
  for (AppCard* c : holder->findChildren<AppCard*>()) {
    auto* l = c->findChild<QLabel*>(QStringLiteral("figureLabel"));
    auto* v = c->findChild<QLabel*>(QStringLiteral("figureValue"));
    out << qMakePair(l ? l->text() : QString(), v ? v->text() : QString());
  }
  return out;
}

// The queued call is bound to the strip, so Qt drops it if the strip is deleted before its turn
// comes.
void StockSummaryStrip::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  // Rebuilt after the event has passed, so the cards being replaced are not mid-event.
  if (e->type() == QEvent::LanguageChange) QMetaObject::invokeMethod(this, [this] { fill(); }, Qt::QueuedConnection);
}

// --- low stock ----------------------------------------------------------------------------------

LowStockView::LowStockView(QWidget* parent) : QWidget(parent), _layout(new QVBoxLayout(this)) {
  setObjectName(QStringLiteral("lowStockView"));
  _layout->setContentsMargins(0, 0, 0, 0);
  _layout->setSpacing(AppTheme::spaceS);
  _search = new SearchField(QStringLiteral("Search medicine"), 350);
  _search->setObjectName(QStringLiteral("lowSearch"));
  auto* top = new QWidget();
  auto* topColumn = new QVBoxLayout(top);
  topColumn->setContentsMargins(AppTheme::spaceL, AppTheme::spaceM, AppTheme::spaceL, 0);
  topColumn->addWidget(_search);
  _layout->addWidget(top);
  connect(_search, &SearchField::changed, this, &LowStockView::setQuery);
  // Called directly, because setQuery would return at once for an empty search: _q is still empty
  // and nothing would have changed.
  rebuildList();
}

void LowStockView::setQuery(const QString& q) {
  // Compared after trimming, so a space typed at the end of a word does not fetch the same list
  // again.
  if (q.trimmed() == _q) return;
  _q = q.trimmed();
  rebuildList();
}

// The first call makes the list; later ones only hand it a new fetch. The row maker and kindsOf
// stay those of the first call, which works because neither holds the search text: kindsOf writes
// to the Kinds it shares with the view, and row reads them there.
void LowStockView::rebuildList() {
  const QString q = _q;
  // The search text is copied into the fetch, so a slice asked for later still belongs to the
  // search it was made for, even if _q has moved on.
  auto fetch = [q](int limit, int offset) {
    return PageResult::get(QStringLiteral("/medicines"), Query{{"q", q}, {"filter", "reorder"}}, limit, offset);
  };
  // The list comes out of stock first: the heading of each kind stands over the row of the
  // slice that is the first of its kind in the whole list. Told before the slice's rows are made.
  const auto kindsOf = [kinds = _kinds](const PagedData& d) -> QWidget* {
    *kinds = Kinds{};
    // These are sums over the whole list, not over the slice, so they also tell where the second
    // kind begins: with 3 out of stock, places 0 to 2 are out and place 3 is the first that is
    // low.
    kinds->out = qint64(d.result.sum(QStringLiteral("out")).value_or(0));
    kinds->low = qint64(d.result.sum(QStringLiteral("low")).value_or(0));
    for (qsizetype i = 0; i < d.rows.size(); ++i) {
      // The place in the whole list, not in the slice. With 60 out of stock and slices of 50, the
      // second slice starts at offset 50 and its row 10 is place 60, the first low one. With none
      // out of stock, place 0 is the first low row. A slice holding neither start leaves both uids
      // cleared, so no heading is repeated on it.
      const qint64 at = d.offset + i;
      const QString uid = asStr(d.rows.at(i).value(QStringLiteral("uid")));
      if (at == 0 && kinds->out > 0) kinds->outFirst = uid;
      if (at == kinds->out && kinds->low > 0) kinds->lowFirst = uid;
    }
    // No widget is added for the slice; the call is there only to fill in the kinds.
    return nullptr;
  };
  // Another search: the list on screen asks again, its rows in sight until the new ones come.
  if (_list) {
    _list->refilter(fetch);
    return;
  }
  _list = new PagedList(fetch, [this](const Row& r) { return row(r); }, kindsOf,
                        PagedList::Empty{QStringLiteral("check_circle"), QStringLiteral("All good"),
                                         QStringLiteral("No medicine is running low or out of stock.")},
                        QMargins(AppTheme::spaceL, AppTheme::spaceS, AppTheme::spaceL, AppTheme::spaceL), 50,
                        QStringLiteral("low"));
  _list->setObjectName(QStringLiteral("lowList"));
  _layout->addWidget(_list, 1);
}

// Makes the card for one medicine, with a heading above it if kindsOf has marked it as the first
// of its kind. It therefore depends on kindsOf having run for the same slice. Stock above 0 is low
// and gets the warning tone; 0 or less is out of stock and gets the bad tone.
QWidget* LowStockView::row(const Row& m) {
  const bool some = asDouble(m.value(QStringLiteral("stock"))) > 0;
  const Tone tone = some ? Tone::warn : Tone::bad;
  const QString uid = asStr(m.value(QStringLiteral("uid")));
  auto* cardWidget = new AppCard();
  cardWidget->setObjectName(QStringLiteral("lowRow"));
  auto* body = new QWidget();
  auto* line = new QHBoxLayout(body);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(AppTheme::spaceM);
  auto* badge = new IconBadge(some ? QStringLiteral("warning") : QStringLiteral("cart_off"), tone, 38);
  badge->setObjectName(QStringLiteral("lowBadge"));
  line->addWidget(badge, 0, Qt::AlignVCenter);
  QPushButton* reorder = nullptr;
  if (Session::instance().can(QStringLiteral("purchases.add"))) {
    reorder = new QPushButton(::tr("Reorder"));
    reorder->setObjectName(QStringLiteral("reorder"));
    reorder->setProperty("kind", QStringLiteral("text"));
    // In a dialog Qt makes push buttons auto-default, and Enter could then press this one; that is
    // turned off. The whole row is captured by value, since the new purchase starts with this
    // medicine after this call has returned.
    reorder->setAutoDefault(false);
    connect(reorder, &QPushButton::clicked, this, [this, m] { Pages::open(this, PageId::newPurchase, PageArgs::startingWith(m)); });
  }
  // Kept as a function with its own copy of the row, so the same words can be made now and again
  // at each change of language.
  const auto detail = [m] {
    return ::tr("{stock} left · reorder at {level} {unit}",
                {{"stock", shownStockOf(m)},
                 {"level", Fmt::qty(m.value(QStringLiteral("reorder_level")))},
                 {"unit", shownLevelName(Fmt::unitName(m.value(QStringLiteral("unit"))))}});
  };
  auto* text = new TwoLine(asStr(m.value(QStringLiteral("name"))), detail(), reorder);
  // The row's words are put together from figures: a language switch makes them again.
  connect(&Lang::instance(), &Lang::changed, text, [text, reorder, detail, name = asStr(m.value(QStringLiteral("name")))] {
    text->setTexts(name, detail());
    if (reorder) reorder->setText(::tr("Reorder"));
  });
  text->descriptionLabel()->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::toneInk(tone).name()));
  // What is left and when to order again are figures: beside the Reorder button on a narrow
  // window, in the longer Roman Urdu, they take a third line rather than end in an ellipsis.
  text->descriptionLabel()->setMaxLines(3);
  line->addWidget(text, 1);
  cardWidget->setChild(body);
  cardWidget->setOnTap([this, uid] { Pages::open(this, PageId::medicine, PageArgs::record(uid)); });
  // The uid must match and the row's own stock must agree with the kind, so a row cannot stand
  // under the heading of the other kind.
  const bool outHead = !some && uid == _kinds->outFirst, lowHead = some && uid == _kinds->lowFirst;
  if (!outHead && !lowHead) return cardWidget;
  // The first row of a kind carries the kind's heading and its count over the whole list.
  auto* holder = new QWidget();
  auto* column = new QVBoxLayout(holder);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(AppTheme::spaceS);
  const qint64 n = outHead ? _kinds->out : _kinds->low;
  const QString words = outHead ? QStringLiteral("Out of stock ({n})") : QStringLiteral("Low stock ({n})");
  auto* head = new QLabel(::tr(words, {{"n", QString::number(n)}}));
  head->setObjectName(outHead ? QStringLiteral("outHeading") : QStringLiteral("lowHeading"));
  head->setTextFormat(Qt::PlainText);
  head->setProperty("look", QStringLiteral("section"));
  // The label is the context of the connection, so it ends when the label is deleted with its
  // slice. The untranslated words and the count are captured, because the text on show can't be
  // turned into another language.
  connect(&Lang::instance(), &Lang::changed, head,
          [head, words, n] { head->setText(::tr(words, {{"n", QString::number(n)}})); });
  column->addWidget(head);
  column->addWidget(cardWidget);
  return holder;
}

// --- history ------------------------------------------------------------------------------------

StockMovesView::StockMovesView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("stockMovesView"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto fetch = [](int limit, int offset) {
    return PageResult::get(QStringLiteral("/inventory/moves"), Query{{"medicine", ""}}, limit, offset);
  };
  // The empty braces stand where LowStockView passes kindsOf: the moves have no kinds, so no
  // headings are worked out. Neither function captures the view.
  _list = new PagedList(fetch, [](const Row& r) { return new MoveTile(r, true); }, {},
                        PagedList::Empty{QStringLiteral("history"), QStringLiteral("No stock changes yet"), QString()},
                        QMargins(AppTheme::spaceL, AppTheme::spaceM, AppTheme::spaceL, AppTheme::spaceL), 50,
                        QStringLiteral("moves"));
  _list->setObjectName(QStringLiteral("movesList"));
  layout->addWidget(_list);
}

// --- the screen ---------------------------------------------------------------------------------

InventoryScreen::InventoryScreen(int tab, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("inventoryScreen"));
  setProperty("look", QStringLiteral("surface"));
  setAttribute(Qt::WA_StyledBackground);
  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(0, 0, 0, 0);
  page->setSpacing(0);
  auto* bar = new StockPageBar(QStringLiteral("Inventory"));
  page->addWidget(bar);
  const Session& s = Session::instance();
  // Without the right the page ends here, with neither summary nor tabs, and nothing of the stock
  // is asked for. Code that uses the tabs has to allow for this, as showTab does by testing _tabs.
  if (!s.can(QStringLiteral("inventory"))) {
    page->addSpacing(40);
    page->addWidget(new EmptyState(QStringLiteral("lock"), QStringLiteral("No access"),
                                   QStringLiteral("Ask the owner for Inventory access.")));
    page->addStretch(1);
    return;
  }
  if (s.can(QStringLiteral("purchases.add"))) {
    // The bar takes one action, so both forms of the button share a holder. The watch belongs to
    // the holder, as the buttons do, so the pointers it captures last as long as it does.
    auto* holder = new QWidget();
    auto* stack = new QHBoxLayout(holder);
    stack->setContentsMargins(0, 0, 0, 0);
    auto* wideButton = new WebButton(QStringLiteral("Add stock"), QStringLiteral("inbox"), WebButtonKind::primary,
                                     [this] { Pages::open(this, PageId::newPurchase); });
    wideButton->setObjectName(QStringLiteral("addStock"));
    auto* narrowButton = new QToolButton();
    narrowButton->setObjectName(QStringLiteral("addStockIcon"));
    narrowButton->setIcon(AppIcons::icon(QStringLiteral("inbox"), AppTheme::color(AppTheme::ink),
                                         AppTheme::color(AppTheme::hint), 22));
    narrowButton->setIconSize(QSize(22, 22));
    narrowButton->setFixedSize(40, 40);
    connect(narrowButton, &QToolButton::clicked, this, [this] { Pages::open(this, PageId::newPurchase); });
    stack->addWidget(wideButton);
    stack->addWidget(narrowButton);
    auto* watch = new WideWatch(holder, [wideButton, narrowButton](bool wide) {
      wideButton->setVisible(wide);
      narrowButton->setVisible(!wide);
    });
    watch->check();
    bar->addAction(holder);
    _addStock = holder;
  }

  // Each answer makes a new strip from its own map; the strip is not updated in place.
  _summary = new LiveView([] { return ApiClient::instance().get(QStringLiteral("/inventory/summary")); },
                          [](const QVariant& v, AsyncView*) -> QWidget* { return new StockSummaryStrip(asMap(v)); });
  _summary->setObjectName(QStringLiteral("inventorySummary"));
  page->addWidget(_summary);

  // The tabs are a row of chips that takes a second line when the window is too narrow for all five.
  FilterChipsRow::Options options;
  for (int i = 0; i < 5; ++i) options << qMakePair(QString::number(i), QString::fromLatin1(kTabs[i]));
  // Brings a tab from outside into range, so the chip and the stack start on one that exists: -1
  // becomes 0 and 9 becomes 4.
  const int first = qBound(0, tab, 4);
  _tabBar = new FilterChipsRow(options, QString::number(first), [this](const QString& key) { showTab(key.toInt()); });
  _tabBar->setObjectName(QStringLiteral("inventoryTabBar"));
  auto* tabRow = new QWidget();
  auto* tabLine = new QVBoxLayout(tabRow);
  tabLine->setContentsMargins(AppTheme::spaceL, AppTheme::spaceXs, AppTheme::spaceL, 0);
  tabLine->addWidget(_tabBar);
  page->addWidget(tabRow);
  _tabs = new QStackedWidget();
  _tabs->setObjectName(QStringLiteral("inventoryTabs"));
  // Added in the order of kTabs, since the index alone ties a chip to its view. The three batch
  // views differ only in their filter and go without chips, as the tab has already chosen it.
  _tabs->addWidget(new LowStockView());
  _tabs->addWidget(new BatchesView(QStringLiteral("expiring"), false));
  _tabs->addWidget(new BatchesView(QStringLiteral("expired"), false));
  _tabs->addWidget(new BatchesView(QString(), false));
  _tabs->addWidget(new StockMovesView());
  _tabs->setCurrentIndex(first);
  page->addWidget(_tabs, 1);
}

void InventoryScreen::showTab(int index) {
  // An index without a view is ignored, so chip and stack stay on the tab they had. Both are set
  // below because the call need not come from a tap on the chip.
  if (!_tabs || index < 0 || index >= _tabs->count()) return;
  _tabBar->setSelected(QString::number(index));
  _tabs->setCurrentIndex(index);
}

namespace {
const Pages::Registration page(PageId::inventory, "Inventory", Pages::menu,
    [](const PageArgs& a, QWidget*) {
      // The place of a name is its tab, so "expired" opens 2 and "history" 4. An unknown or
      // missing part gives -1, which max turns into 0, the low stock tab.
      static const QStringList parts{QStringLiteral("low"), QStringLiteral("expiring"), QStringLiteral("expired"),
                                     QStringLiteral("batches"), QStringLiteral("history")};
      return new InventoryScreen(std::max(0, int(parts.indexOf(a.part))));
    });
}  // namespace
