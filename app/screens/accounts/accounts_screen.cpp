/*
 * Puts the sections of the shop's books on one screen and builds the overview among them.
 * AccountsScreen::setSection() changes the title, the bar and the view under them together. In the
 * overview, the chosen range leads through showLive() to a LiveView, whose loader joins the
 * summary and the books check into one value that build() turns into tiles, cards and the check
 * panel. A tap on the net tile travels back through a callback to setSection(). Callbacks that may
 * outlive their widget hold it by QPointer and test it first.
 */
#include "screens/accounts/accounts_screen.h"

#include <cmath>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPromise>
#include <QVBoxLayout>
#include <memory>

#include "core/api_exception.h"
#include "core/clock.h"
#include "core/fmt.h"
#include "core/lang.h"
#include "core/read_scope.h"
#include "screens/accounts/accounts_kit.h"
#include "screens/accounts/books_check.h"
#include "screens/accounts/chart_view.h"
#include "screens/accounts/entries_view.h"
#include "screens/accounts/journal_view.h"
#include "screens/accounts/ledger_screen.h"
#include "screens/accounts/loans_view.h"
#include "screens/accounts/screen_parts.h"
#include "screens/accounts/section_list.h"
#include "screens/accounts/statements_view.h"
#include "screens/accounts/voucher_dialog.h"
#include "screens/nav/pages.h"
#include "screens/shared/account_names.h"
#include "screens/shell/menu_pages.h"
#include "services/api_client.h"
#include "services/session.h"
#include "widgets/badges/icon_badge.h"
#include "widgets/buttons/web_button.h"
#include "widgets/dialogs/date_range_dialog.h"
#include "widgets/feedback/empty_state.h"
#include "widgets/feedback/live_view.h"
#include "widgets/forms/range_chips.h"
#include "widgets/layout/app_card.h"
#include "widgets/layout/desk_columns.h"
#include "widgets/layout/flow_layout.h"
#include "widgets/layout/layout_kit.h"
#include "widgets/layout/page_head.h"
#include "widgets/layout/section_header.h"
#include "widgets/layout/wide_watch.h"
#include "widgets/text/elide_label.h"
#include "widgets/theme/app_theme.h"
#include "widgets/tiles/info_row.h"
#include "widgets/tiles/stat_tile.h"

namespace {
QString S(const char* s) { return QString::fromUtf8(s); }
constexpr QRgb kGreen = 0xFF2E7D32;
constexpr QRgb kRed = 0xFFA1271D;

// The pages are made without a parent, so whoever calls one of the factories below has to take
// ownership.
QWidget* sectionPage(const char* key) {
  return new AccountsScreen(S(key));
}

const Pages::Registration overviewPage(PageId::overview, "Overview", Pages::menu,
    [](const PageArgs&, QWidget*) { return sectionPage("overview"); });
const Pages::Registration entriesPage(PageId::entries, "Expenses and entries", Pages::menu,
    [](const PageArgs&, QWidget*) { return sectionPage("entries"); });
const Pages::Registration loansPage(PageId::loans, "Loans", Pages::menu,
    [](const PageArgs&, QWidget*) { return sectionPage("loans"); });
const Pages::Registration chartPage(PageId::chartOfAccounts, "Chart of accounts", Pages::menu,
    [](const PageArgs&, QWidget*) { return sectionPage("chart"); });
const Pages::Registration journalPage(PageId::journal, "Journal", Pages::menu,
    [](const PageArgs&, QWidget*) { return sectionPage("journal"); });
const Pages::Registration statementsPage(PageId::statements, "Statements", Pages::menu,
    [](const PageArgs&, QWidget*) { return sectionPage("statements"); });
// Opens the same section as the page before it, so the title on the screen reads "Statements" here
// too.
const Pages::Registration profitPage(PageId::profitAndLoss, "Profit and loss", Pages::menu,
    [](const PageArgs&, QWidget*) { return sectionPage("statements"); });
// The two money pages go straight to the ledger of one account, chosen by its code, and do not use
// AccountsScreen.
const Pages::Registration cashPage(PageId::cashInHand, "Cash in hand", Pages::menu,
    [](const PageArgs&, QWidget*) { return new MoneyLedgerScreen(S("1001"), S("Cash in hand")); });
const Pages::Registration bankPage(PageId::bankAndWallets, "Bank and wallets", Pages::menu,
    [](const PageArgs&, QWidget*) { return new MoneyLedgerScreen(S("1002"), S("Bank and wallets")); });

const AccountsSection& sectionOf(const QString& key) {
  // An unknown key falls back to the first section, the overview. The reference stays valid
  // because the list is static.
  for (const AccountsSection& s : AccountsScreen::sections())
    if (s.key == key) return s;
  return AccountsScreen::sections().first();
}
}  // namespace

const QList<AccountsSection>& AccountsScreen::sections() {
  // A new section needs its key both here and in the choice made in setSection(); a key without a
  // case there would show the overview under the new title.
  static const QList<AccountsSection> list{
      {S("overview"), S("Overview"), S("bank"), S("Money, udhaar, payable, stock and profit from your books")},
      {S("entries"), S("Expenses and entries"), S("receipt_long"), S("Expenses, other income, transfers and journal entries")},
      {S("loans"), S("Loans"), S("handshake"), S("Money you borrowed or lent, and what is left to pay back")},
      {S("chart"), S("Chart of accounts"), S("tree"), S("Every account in your books, grouped by type")},
      {S("journal"), S("Journal"), S("book"), S("Every debit and credit, grouped by event")},
      {S("statements"), S("Statements"), S("scale"), S("Profit and loss, balance sheet and trial balance")},
  };
  return list;
}

AccountsScreen::AccountsScreen(const QString& section, QWidget* parent) : QWidget(parent), _section(section) {
  setObjectName(S("accountsScreen"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // Without the permission the constructor stops before any section is built. _box and _head are
  // then never made, which is what body(), setSection() and arrange() test for.
  if (!Session::instance().can(S("accounts"))) {
    _section.clear();
    column->addWidget(new MenuPageBar(S("Accounts"), {}, this));
    column->addStretch(1);
    auto* empty = new EmptyState(S("lock"), S("No access"), S("Ask the owner to give you the Accounts permission."));
    empty->setObjectName(S("noAccess"));
    column->addWidget(empty);
    column->addStretch(2);
    return;
  }
  _barBox = new QWidget(this);
  auto* barLayout = new QVBoxLayout(_barBox);
  barLayout->setContentsMargins(0, 0, 0, 0);
  column->addWidget(_barBox);
  _head = new PageHead(QString(), QString(), {}, QMargins(AppTheme::spaceL, AppTheme::spaceL, AppTheme::spaceL, 0), this);
  _head->setObjectName(S("accountsHead"));
  column->addWidget(_head);
  _box = new KeyedBox(this);
  column->addWidget(_box, 1);
  // Comes after the bar's holder, the head and the box are made, because it writes to all three.
  setSection(section);
  auto* watch = new WideWatch(this, [this](bool wide) { arrange(wide); });
  // Gives the narrow arrangement as a definite start, so that the bar and the head do not both
  // show before the watch has judged the width.
  arrange(false);
  watch->check();
}

QWidget* AccountsScreen::body() const { return _box ? _box->current() : nullptr; }

void AccountsScreen::setSection(const QString& key) {
  if (!_box) return;
  const AccountsSection& s = sectionOf(key);
  // Set before place() is called, since the maker below reads _section to choose the view. Taking
  // the key from `s` means an unknown key is stored as the one really shown.
  _section = s.key;
  _head->setTitle(s.title);
  _head->setSubtitle(s.subtitle);
  // The bar is made anew for each section instead of being given a new title; deleting the old one
  // also takes it out of the layout.
  delete _bar;
  _bar = new MenuPageBar(s.title, {}, _barBox);
  _bar->setObjectName(S("accountsBar"));
  _barBox->layout()->addWidget(_bar);
  _box->place(_section, [this](QWidget* under) -> QWidget* {
    // Made apart: made under the box, its first list now and then never showed (seen one run in
    // four with four runs side by side), so it keeps the way it had until that is understood.
    if (_section == QLatin1String("entries")) return new EntriesView();
    if (_section == QLatin1String("loans")) return new LoansView(under);
    if (_section == QLatin1String("chart")) return new ChartView(under);
    if (_section == QLatin1String("journal")) return new JournalView(under);
    if (_section == QLatin1String("statements")) return new StatementsView(under);
    // The overview is what remains when no other key matched. It keeps the callback below, so the
    // screen is held by a guarded pointer.
    QPointer<AccountsScreen> self(this);
    return new OverviewView(
        [self](const QString& k) {
          if (self) self->setSection(k);
        },
        under);
  });
}

void AccountsScreen::arrange(bool wide) {
  if (!_head) return;
  // One of the two carries the title at a time: the page head on a wide window, the menu bar on a
  // narrow one.
  _head->setVisible(wide);
  _barBox->setVisible(!wide);
}

// --- overview ---------------------------------------------------------------------------------

namespace {
QFuture<QVariant> loadOverview(const QString& from, const QString& to) {
  // The check is asked once the summary has answered, outside the page's scope: it is given up
  // with the summary's read when the page is left or loads again.
  return ApiClient::instance()
      .get(S("/accounts/summary"), Query{{S("from"), from}, {S("to"), to}})
      .then([scope = ReadScope::current()](const QVariant& summary) {
        // A reply without the summary's figures is not a shop with nothing in it: showing
        // zeros would tell the owner a wrong story, so it fails as a reply that could not be read.
        const Row read = asMap(summary);
        // Throwing inside then() fails the returned future, and as the check is asked further
        // down, it is not requested at all in that case.
        if (read.value(S("period")).typeId() != QMetaType::QVariantMap ||
            read.value(S("money")).typeId() != QMetaType::QVariantList)
          throw ApiException::unreadable();
        // Joins the two replies into one result. It is shared because the handlers of the second
        // request outlive this function.
        auto p = std::make_shared<QPromise<QVariant>>();
        p->start();
        auto finish = [p, summary](const QVariant& check) {
          // build() reads these two keys: "s" for the summary as it came, and "check" for the
          // check's map, which is empty when that request failed.
          p->addResult(QVariant(Row{{S("s"), summary}, {S("check"), check}}));
          p->finish();
        };
        // The check never fails the overview: its panel tells of the failure instead.
        ReadScope again(scope);
        // The request has to start while `again` stands, because the scope captured with the
        // summary's read is what ties it to the page.
        ApiClient::instance()
            .get(S("/accounts/check"))
            .then([finish](const QVariant& check) { finish(QVariant(asMap(check))); })
            .onFailed([finish] { finish(QVariant(Row())); })
            .onCanceled([p] {
              // A cancelled check cancels the joined future as well; without finishing the
              // promise, whoever waits on it would never hear of an end.
              p->future().cancel();
              p->finish();
            });
        return p->future();
      })
      .unwrap();
}

QWidget* moneyCard(const QVariantList& money, QWidget* context) {
  auto* body = new QWidget();
  auto* rows = new QVBoxLayout(body);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(AppTheme::spaceS);
  double total = 0;
  QPointer<QWidget> ctx(context);
  for (const QVariant& v : money) {
    const Row a = asMap(v);
    // Negative balances lower the total: accounts of 500 and -200 give 300. With no accounts the
    // card still shows its total, of 0.
    total += asNum(a.value(S("balance")));
    const qint64 id = asInt(a.value(S("id")));
    // The id is copied into the handler, and the context is guarded because a tap could come after
    // it has gone.
    auto* row = new TapRow([ctx, id] {
      if (ctx) LedgerScreen::open(ctx, id);
    });
    row->setObjectName(S("moneyRow"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(AppTheme::spaceM);
    line->addWidget(new IconBadge(S("wallet"), Tone::info, 32));
    auto* names = new QVBoxLayout();
    names->setSpacing(0);
    auto* name = new ElideLabel(accountName(a));
    name->setStyleSheet(S("font-weight: 700;"));
    names->addWidget(name);
    auto* code = new ElideLabel(asStr(a.value(S("code"))));
    code->setProperty("look", S("muted"));
    names->addWidget(code);
    line->addLayout(names, 1);
    auto* amount = AccountsParts::label(AccountsKit::money(a.value(S("balance"))), nullptr, false);
    amount->setObjectName(S("moneyBalance"));
    // An amount that is not negative hands over a default, invalid QColor, meaning no special
    // colour.
    AccountsParts::paint(amount, AccountsKit::redIfNegative(a.value(S("balance"))).value_or(QColor()));
    line->addWidget(amount);
    rows->addWidget(row);
    // Added after the last account too, so a line also parts the accounts from the total.
    rows->addWidget(AccountsParts::divider());
  }
  auto* sum = new InfoRow(S("Total money"), AccountsKit::money(total), true);
  sum->setObjectName(S("totalMoney"));
  rows->addWidget(sum);
  auto* card = new AppCard(body);
  card->setObjectName(S("moneyCard"));
  return card;
}
}  // namespace

// Lays out the add buttons, the range chips and the box for the figures in one list. The box is
// made in the initialiser list, before it goes into `parts`, and is filled by showLive() only once
// the list stands in the layout.
OverviewView::OverviewView(std::function<void(const QString&)> onSection, QWidget* parent)
    : QWidget(parent), _onSection(std::move(onSection)), _range(DateRangeChoice::thisMonth()), _box(new KeyedBox()) {
  setObjectName(S("overviewView"));
  QList<QWidget*> parts;
  // Seeing the books and adding to them are separate permissions: without this one the buttons are
  // not made, while the rest of the overview stays.
  if (Session::instance().can(S("accounts.add"))) {
    auto* buttons = new QWidget();
    buttons->setObjectName(S("addButtons"));
    auto* flow = new FlowLayout(buttons, AppTheme::spaceS, AppTheme::spaceS);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const VoucherKind& k : AccountsKit::kinds()) {
      QPointer<OverviewView> self(this);
      // Copied, so that the handler has a key of its own and no reference to the loop variable.
      const QString kind = k.key;
      auto* b = new WebButton(k.addLabel, k.icon, WebButtonKind::outline, [self, kind] {
        if (self) showVoucherForm(self, kind);
      });
      b->setObjectName(S("add_") + k.key);
      flow->addWidget(b);
    }
    parts << buttons;
  }
  auto* chips = new RangeChips(_range, DateRangeChoice::standard(), [this](const DateRangeChoice& r) { setRange(r); });
  chips->setObjectName(S("overviewRange"));
  parts << chips << _box;
  auto* list = new SectionList(parts, [this]() -> QFuture<void> {
    // The list always gets a future to wait for; with no live view it is one that is already
    // complete.
    if (LiveView* l = live()) return l->reload();
    return QtFuture::makeReadyFuture();
  });
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(list);
  showLive();
  // Much of the page's text is translated while build() runs, so a change of language needs the
  // page built again, which the reload does.
  AccountsParts::onLanguage(this, [this] {
    if (LiveView* l = live()) l->reload();
  });
}

// Gives null when the box is empty or holds another kind of widget, so callers test it before use.
LiveView* OverviewView::live() const { return qobject_cast<LiveView*>(_box->current()); }

void OverviewView::setRange(const DateRangeChoice& range) {
  _range = range;
  showLive();
}

void OverviewView::showLive() {
  const QString from = _range.fromYmd(), to = _range.toYmd();
  // The days are part of the key beside the label, because a preset such as this month keeps its
  // name while its days move on.
  const QString key = S("ov|") + _range.label() + QLatin1Char('|') + from + QLatin1Char('|') + to;
  _box->place(key, [this, from, to] {
    // The days are copied into the loader, so a reload asks for the same range this view was made
    // for, even if _range has changed since.
    return new LiveView([from, to] { return loadOverview(from, to); },
                        [this](const QVariant& data, AsyncView*) { return build(data); });
  });
}

// Takes the value made by loadOverview() and returns a new page without a parent. All figures come
// from `data`; only the names of the period are read from _range.
QWidget* OverviewView::build(const QVariant& data) {
  const Row all = asMap(data);
  const Row s = asMap(all.value(S("s")));
  const Row period = asMap(s.value(S("period")));
  const QString asAt = ::tr(S("As at {x}"), {{S("x"), Fmt::date(s.value(S("as_at")))}});
  const QVariantList money = asList(s.value(S("money")));
  // Every money account except cash, code "1001", counts as bank and wallets: balances of 100 in
  // 1001, 300 in 1002 and 50 in another account give 350.
  double bank = 0;
  for (const QVariant& v : money)
    if (asStr(asMap(v).value(S("code"))) != QLatin1String("1001")) bank += asNum(asMap(v).value(S("balance")));
  const double net = asNum(period.value(S("net_profit")));
  // A result of exactly 0 counts as a profit.
  const bool profit = net >= 0;
  // A loss is called one and shown as what was lost, never as a loss below nothing.
  const double netShown = std::fabs(net);
  // Label, colour and amount change together: -1200 is shown as "Net loss", 1200, in red.
  const QColor netColour = QColor::fromRgba(profit ? kGreen : kRed);
  const QString netLabel = profit ? S("Net profit") : S("Net loss");

  auto* page = new QWidget();
  page->setObjectName(S("overviewContent"));
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(AppTheme::spaceM);
  // Captures by reference, which holds because the helper is used only while build() is running.
  auto tile = [&](const char* name, const QString& icon, const QVariant& value, const QString& label, const QString& note,
                  Tone tone, const QColor& colour, std::function<void()> onTap = {}) {
    auto* t = new StatTile(icon, AccountsKit::money(value), label, note, tone, colour, std::move(onTap));
    t->setObjectName(S(name));
    return static_cast<QWidget*>(t);
  };
  QPointer<OverviewView> self(this);
  // The books' udhaar and payable are the accounts' balances, each the net of what is owed and
  // what was paid ahead, and their stock holds the expired stock too. Where the check of today's
  // records tells those parts, the tiles as at today are named as nets and followed by what they
  // net or hold, each in a line of its own that wraps (a tile's note would be cut on a narrow window).
  const Row checked = asMap(all.value(S("check")));
  // The check speaks of today's records, so its parts may only be set beside a summary as at
  // today. For another day part() gives 0, no explaining line is added, and netFigure() is told of
  // no advances.
  const bool today = asStr(s.value(S("as_at"))) == Clock::now().date().toString(S("yyyy-MM-dd"));
  const auto part = [&](const char* key, const char* figure) {
    return today ? asNum(asMap(checked.value(S(key))).value(S(figure))) : 0.0;
  };
  QList<QLabel*> nets;
  const auto say = [&](const char* name, double amount, const char* words, TrArgs args) {
    // The same margin as in netFigure(), so where the books owe something, a line of explanation
    // appears exactly when the tile is named a net.
    if (amount <= 0.009) return;
    QLabel* l = AccountsParts::label(::tr(S(words), args), "caption", true);
    l->setObjectName(S(name));
    nets << l;
  };
  const double receivable = asNum(s.value(S("receivable"))), payable = asNum(s.value(S("payable")));
  const double customerAdvances = part("receivable", "advances"), supplierAdvances = part("payable", "advances");
  const AccountsKit::NetFigure owedToShop = AccountsKit::netFigure(true, receivable, customerAdvances);
  const AccountsKit::NetFigure owedByShop = AccountsKit::netFigure(false, payable, supplierAdvances);
  const auto parts = [](double figure, double advances) {
    // The figure is already what is owed less the advances, so adding them back gives the gross:
    // 800 with advances of 200 reads as 1000 less 200. It holds below nothing too: -500 with
    // advances of 700 reads as 200 less 700.
    return TrArgs{{S("owed"), AccountsKit::money(figure + advances)}, {S("advances"), AccountsKit::money(advances)}};
  };
  say("receivableNets", customerAdvances, "Customers: udhaar {owed} less advances {advances}.",
      parts(receivable, customerAdvances));
  say("payableNets", supplierAdvances, "Suppliers: payable {owed} less advances {advances}.",
      parts(payable, supplierAdvances));
  // The expired part is already inside the stock figure, so it is told in words and not taken off
  // the tile.
  say("stockHolds", part("stock", "expired"), "Stock at cost includes {amount} of expired stock.",
      {{S("amount"), AccountsKit::money(part("stock", "expired"))}});
  QList<QWidget*> tiles{
      tile("tileCash", S("cash"), s.value(S("cash")), S("Cash in hand"), asAt, Tone::ok,
           AccountsKit::redIfNegative(s.value(S("cash"))).value_or(QColor())),
      tile("tileBank", S("bank"), bank, S("Bank and wallets"), asAt, Tone::info,
           AccountsKit::redIfNegative(bank).value_or(QColor())),
      tile("tileReceivable", S("people"), owedToShop.value, owedToShop.label, asAt, Tone::bad, QColor()),
      tile("tilePayable", S("truck"), owedByShop.value, owedByShop.label, asAt, Tone::warn, QColor()),
      tile("tileStock", S("box"), s.value(S("stock")), S("Stock at cost"), asAt, Tone::ok, QColor()),
      tile("tileNet", S("trend_up"), netShown, netLabel,
           // The tile translates a preset's name itself; a custom range comes with its days.
           _range.isCustom() ? _range.shownLabel() : _range.label(), profit ? Tone::ok : Tone::bad, netColour,
           [self] {
             // Both are tested: the view may be gone by the time of the tap, and calling an empty
             // std::function would throw.
             if (self && self->_onSection) self->_onSection(S("statements"));
           }),
  };
  column->addWidget(new TileGrid(tiles));
  // Without lines the block is left out, so that no empty widget adds spacing to the column.
  if (!nets.isEmpty()) {
    auto* said = new QWidget();
    said->setObjectName(S("overviewNets"));
    auto* lines = new QVBoxLayout(said);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(AppTheme::spaceXs);
    for (QLabel* l : nets) lines->addWidget(l);
    column->addWidget(said);
  }

  auto* moneyHead = new SectionHeader(S("Money accounts"), AccountsParts::label(asAt, "muted", false));
  auto* result = new QWidget();
  auto* resultRows = new QVBoxLayout(result);
  resultRows->setContentsMargins(0, 0, 0, 0);
  resultRows->setSpacing(AppTheme::spaceS);
  // Held on its own because it is used twice, for the text and for the colour.
  const QVariant gross = period.value(S("gross_profit"));
  resultRows->addWidget(new InfoRow(S("Sales"), AccountsKit::money(period.value(S("sales")))));
  resultRows->addWidget(new InfoRow(S("Gross profit"), AccountsKit::money(gross), false,
                                    AccountsKit::redIfNegative(gross).value_or(QColor())));
  resultRows->addWidget(new InfoRow(S("Total income"), AccountsKit::money(period.value(S("income")))));
  resultRows->addWidget(new InfoRow(S("Total expenses"), AccountsKit::money(period.value(S("expense")))));
  // Uses the same label, amount and colour as the net tile, so the two cannot tell different
  // stories.
  auto* netRow = new InfoRow(netLabel, AccountsKit::money(netShown), true, netColour);
  netRow->setObjectName(S("periodNet"));
  resultRows->addWidget(netRow);
  auto* periodHead = new SectionHeader(::tr(S("Period: {x}"), {{S("x"), _range.shownLabel()}}), nullptr, deskHeadPad(this));
  periodHead->setObjectName(S("periodHead"));
  auto* periodCard = new AppCard(result);
  periodCard->setObjectName(S("periodCard"));
  // Each column pairs a heading with its card: the balances as at a day on one side, the results
  // over the chosen period on the other.
  column->addWidget(new DeskColumns({moneyHead, moneyCard(money, this)}, {periodHead, periodCard}));

  column->addWidget(new SectionHeader(S("Books check")));
  // The check arrives with the summary as one value, so asking for it again reloads the whole
  // overview. After a failed check the panel gets an empty map.
  auto* check = new BooksCheck(asMap(all.value(S("check"))), [self]() -> QFuture<void> {
    if (self && self->live()) return self->live()->reload();
    return QtFuture::makeReadyFuture();
  });
  column->addWidget(check);
  return page;
}
