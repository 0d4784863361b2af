/*
 * Holds the parts for reading posting lines: the card for one line, the ledger of one account, and
 * a ledger found by account code. The journal shares LineTile and the source labels with the
 * ledger. LedgerScreen draws opening, totals and closing from the server's reply and the lines
 * from a PagedList, with the same reply feeding both. MoneyLedgerScreen looks its code up in the
 * chart and then places a LedgerScreen for the id it finds. A tap on a line goes through
 * canOpenSource() when the tile is built and openSource() when it is pressed.
 */
#include "screens/accounts/ledger_screen.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPromise>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

#include "core/api_exception.h"
#include "core/fmt.h"
#include "core/lang.h"
#include "screens/accounts/account_dialog.h"
#include "screens/accounts/accounts_kit.h"
#include "screens/root/navigator.h"
#include "screens/accounts/local_note.h"
#include "screens/accounts/screen_parts.h"
#include "screens/accounts/voucher_dialog.h"
#include "screens/nav/pages.h"
#include "screens/shared/account_names.h"
#include "screens/shell/menu_pages.h"
#include "services/api_client.h"
#include "services/session.h"
#include "widgets/badges/icon_badge.h"
#include "widgets/dialogs/date_range_dialog.h"
#include "widgets/feedback/empty_state.h"
#include "widgets/feedback/error_view.h"
#include "widgets/feedback/live_view.h"
#include "widgets/feedback/loading_view.h"
#include "widgets/feedback/toast_host.h"
#include "widgets/forms/range_chips.h"
#include "widgets/layout/app_card.h"
#include "widgets/paging/page_result.h"
#include "widgets/paging/paged_list.h"
#include "widgets/stock_kit.h"
#include "widgets/text/clamp_label.h"
#include "widgets/text/elide_label.h"
#include "widgets/text/two_line.h"
#include "widgets/theme/app_icons.h"
#include "widgets/theme/app_theme.h"
#include "widgets/tiles/info_row.h"

namespace {
// UTF-8 matters here, because the separator " · " used in several texts is not ASCII.
QString S(const char* s) { return QString::fromUtf8(s); }

// Completes at once when no page can be made for the id; otherwise the future is the one the push
// returns.
QFuture<void> pushDetail(QWidget* context, PageId id, const QString& uid) {
  QWidget* page = Pages::make(id, PageArgs::record(uid), context);
  if (!page) return QtFuture::makeReadyFuture();
  return AccountsKit::push(context, page);
}

// The kind of an entry from the number its posting text begins with (EXP-0007 · ...).
QString kindOfNumber(const QString& description) {
  // Takes the text before the first hyphen: "EXP-0007 · Rent" gives "EXP" and so "expense". A text
  // without a hyphen is compared whole, and whatever matches none of the three prefixes counts as
  // a journal entry.
  const QString prefix = description.section(QLatin1Char('-'), 0, 0);
  if (prefix == QLatin1String("EXP")) return S("expense");
  if (prefix == QLatin1String("INC")) return S("income");
  if (prefix == QLatin1String("TRF")) return S("transfer");
  return S("journal");
}
}  // namespace

// sourceLabel() finds its label by position in this list, so both lists must keep the same order
// and length. Position 3, for instance, is "sup_payment" here and "Supplier payment" there.
const QStringList& sourceTypes() {
  static const QStringList types{S("sale"),         S("payment"),     S("purchase"), S("sup_payment"),  S("cust_opening"),
                                 S("sup_opening"),  S("stock"),       S("voucher"),  S("acct_opening")};
  return types;
}

QString sourceLabel(const QString& refType) {
  static const QStringList labels{S("Sale"),          S("Payment"),          S("Purchase"),
                                  S("Supplier payment"), S("Customer opening"), S("Supplier opening"),
                                  S("Stock change"),  S("Entry"),            S("Account opening")};
  const int at = sourceTypes().indexOf(refType);
  // The result is the untranslated label, which callers pass through ::tr(). An unknown type comes
  // back as it is, so a line of a new kind still shows something.
  return at < 0 ? refType : labels.at(at);
}

Tone typeTone(const QString& type) {
  if (type == QLatin1String("asset")) return Tone::info;
  if (type == QLatin1String("liability")) return Tone::warn;
  if (type == QLatin1String("income")) return Tone::ok;
  if (type == QLatin1String("expense")) return Tone::bad;
  return Tone::neutral;
}

// Decides whether LineTile gets a tap action at all, so it must accept only what openSource() can
// open. A voucher opens in a dialog and needs no page; a sale or purchase also needs its page to
// be present.
bool canOpenSource(const Row& line) {
  const QString type = asStr(line.value(S("ref_type")));
  if (asStr(line.value(S("ref_uid"))).isEmpty()) return false;
  if (type == QLatin1String("voucher")) return true;
  if (type == QLatin1String("sale")) return Pages::has(PageId::sale);
  if (type == QLatin1String("purchase")) return Pages::has(PageId::purchase);
  return false;
}

// Sales and purchases are pushed as pages by their uid. A voucher needs its whole row for the
// form, so the entries of its kind are fetched and searched for the id.
QFuture<void> openSource(QWidget* context, const Row& line) {
  const QString type = asStr(line.value(S("ref_type")));
  const QString uid = asStr(line.value(S("ref_uid")));
  if (uid.isEmpty()) return QtFuture::makeReadyFuture();
  if (type == QLatin1String("sale")) return pushDetail(context, PageId::sale, uid);
  if (type == QLatin1String("purchase")) return pushDetail(context, PageId::purchase, uid);
  if (type != QLatin1String("voucher")) return QtFuture::makeReadyFuture();
  bool ok = false;
  // For a voucher, ref_uid holds a numeric id as text; anything that is not a number opens
  // nothing.
  const qint64 id = uid.toLongLong(&ok);
  if (!ok) return QtFuture::makeReadyFuture();
  // The line says only "voucher", while the request and the form need the exact kind, so it is
  // read from the number in the description.
  const QString kind = kindOfNumber(asStr(line.value(S("description"))));
  // Shared by the callbacks below, since which of them ends the wait isn't known beforehand. Each
  // path through them has to finish it, or the caller's future would stay open.
  auto done = std::make_shared<QPromise<void>>();
  done->start();
  // The reply may come after the widget has gone, so the callbacks test this pointer before
  // showing a form or a toast.
  QPointer<QWidget> ctx(context);
  ApiClient::instance()
      .get(S("/accounts/vouchers"), Query{{S("kind"), kind}, {S("limit"), S("50000")}})
      .then(context,
            [ctx, done, kind, id](const QVariant& reply) {
              for (const QVariant& v : asList(reply)) {
                const Row row = asMap(v);
                if (asInt(row.value(S("id"))) != id) continue;
                // Leaves the loop, not the callback, so the finish() after the loop still
                // completes the future.
                if (!ctx || !AccountsKit::stillShown(ctx)) break;
                // Completion waits for the form to close, hence the return, which skips the
                // finish() below.
                showVoucherForm(ctx, kind, row).then([done] { done->finish(); });
                return;
              }
              // Reached when no row has the id or the context is no longer on screen: nothing
              // opens and the caller is released.
              done->finish();
            })
      .onFailed(context,
                [ctx, done](const ApiException& e) {
                  if (ctx && AccountsKit::stillShown(ctx)) showToast(ctx, e);
                  done->finish();
                })
      .onFailed([done] { done->finish(); });
  return done->future();
}

// --- line tile ------------------------------------------------------------------------------------

LineTile::LineTile(const Row& line, bool showBalance, bool showAccount, QWidget* parent)
    : QWidget(parent), _card(new AppCard()) {
  // Text, tones and the tap action are fixed from the line here. A language change reaches a tile
  // only when its list reloads and builds it anew.
  setObjectName(S("lineTile"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(_card);
  auto* body = new QWidget();
  // The amount stands beside the description; the date, account and source run under both, the
  // whole width of the card, so a narrow window's amount does not squeeze them into a column.
  auto* grid = new QGridLayout(body);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(AppTheme::spaceM);
  grid->setVerticalSpacing(2);
  // The description takes the spare width, so the amount beside it keeps the width it needs.
  grid->setColumnStretch(0, 1);
  auto* description = new ClampLabel(3);
  description->setObjectName(S("lineDescription"));
  // What the line is for leads; the party's name after it may end in an ellipsis, whole in the
  // tooltip and on the record's page.
  description->setProperty("mayElide", true);
  description->setText(AccountsKit::postingText(line));
  // Weights, colours and sizes come from the window's sheet through properties: a sheet of each
  // row's own would make a style for every label of a list of hundreds.
  description->setProperty("weight", S("semibold"));
  grid->addWidget(description, 0, 0, Qt::AlignTop);
  QStringList meta{dayText(line.value(S("date")))};
  // The journal mixes accounts and names each line's own; a ledger shows one account, so it leaves
  // this out and shows the running balance.
  if (showAccount)
    meta << asStr(line.value(S("code"))) + QLatin1Char(' ') +
                accountName(asStr(line.value(S("code"))), asStr(line.value(S("account"))));
  meta << ::tr(sourceLabel(asStr(line.value(S("ref_type")))));
  auto* sub = new ClampLabel(3);
  sub->setText(meta.join(S(" · ")));
  sub->setObjectName(S("lineMeta"));
  // The date, account and source go on to more lines where one is too short (a narrow window, a
  // long name in Roman Urdu): the account, which tells the line apart, reads whole. Only what a
  // third line cannot hold ends in an ellipsis.
  sub->setProperty("mayElide", true);
  sub->setProperty("look", S("muted"));
  grid->addWidget(sub, 1, 0, 1, 2);
  auto* right = new QVBoxLayout();
  right->setSpacing(2);
  const double debit = asNum(line.value(S("debit")));
  // The side is chosen by the debit alone: debit 500 reads "Debit (in)" with 500, while debit 0
  // and credit 300 reads "Credit (out)" with 300. A line with neither shows as a credit of zero.
  const bool in = debit > 0;
  _amount = AccountsParts::label(
      ::tr(in ? S("Debit (in)") : S("Credit (out)")) + QLatin1Char(' ') +
          AccountsKit::money(in ? line.value(S("debit")) : line.value(S("credit"))),
      "strong", false);
  _amount->setObjectName(S("lineAmount"));
  _amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  _amount->setProperty("tone", AppTheme::toneName(in ? Tone::info : Tone::warn));
  right->addWidget(_amount, 0, Qt::AlignRight);
  if (showBalance) {
    const QVariant balance = line.value(S("balance"));
    _balance = AccountsParts::label(AccountsKit::money(balance), "muted", false);
    _balance->setObjectName(S("lineBalance"));
    _balance->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // redIfNegative() serves only as a yes or no here. The colour itself comes through the tone
    // property, as for the other labels of the tile.
    if (AccountsKit::redIfNegative(balance)) _balance->setProperty("tone", AppTheme::toneName(Tone::bad));
    right->addWidget(_balance, 0, Qt::AlignRight);
  }
  grid->addLayout(right, 0, 1, Qt::AlignTop);
  _card->setChild(body);
  // A line that leads nowhere gets no tap action, so its card doesn't react to a press.
  if (canOpenSource(line)) {
    QPointer<LineTile> self(this);
    _card->setOnTap([self, line] {
      if (self) openSource(self, line);
    });
  }
}

// --- ledger screen --------------------------------------------------------------------------------

QFuture<void> LedgerScreen::open(QWidget* context, qint64 id) {
  return AccountsKit::push(context, new LedgerScreen(id, Navigator::of(context)));
}

// Starts with all time, so the first view has the account's whole history. The list is asked for
// at once, not when the screen is first shown.
LedgerScreen::LedgerScreen(qint64 id, QWidget* parent)
    : QWidget(parent), _id(id), _range(DateRangeChoice::allTime()), _box(new KeyedBox(this)) {
  setObjectName(S("ledgerScreen"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(new MenuPageBar(S("Ledger"), {}, this));
  column->addWidget(_box, 1);
  showList();
  AccountsParts::onLanguage(this, [this] {
    // A reload builds rows and header again, which brings both into the new language.
    if (PagedList* l = list()) l->reload();
  });
}

PagedList* LedgerScreen::list() const { return qobject_cast<PagedList*>(_box->current()); }

// The chips that call this sit in the list's header and are built anew with each reply, so here
// the range only needs to be stored.
void LedgerScreen::setRange(const DateRangeChoice& range) {
  _range = range;
  showList();
}

// Takes one of two ways: a list already on screen with a different key is given a new source,
// while the first list, or a call with an unchanged key, goes through place().
void LedgerScreen::showList() {
  const QString from = _range.fromYmd(), to = _range.toYmd();
  const QString key = S("led|") + QString::number(_id) + QLatin1Char('|') + _range.label() + QLatin1Char('|') + from +
                      QLatin1Char('|') + to;
  // Another period: the list on screen asks again, its lines in sight until the new ones come.
  if (PagedList* shown = list(); shown && _box->key() != key) {
    const QString path = S("/accounts/ledger/") + QString::number(_id);
    // The box must carry the new period's key before the list asks again. Otherwise the next call
    // with the same range would see a difference and refilter once more.
    _box->rekey(key);
    shown->refilter([path, from, to](int limit, int offset) {
      return AccountsKit::withAccountCodes(PageResult::get(path, Query{{S("from"), from}, {S("to"), to}}, limit, offset));
    });
    return;
  }
  _box->place(key, [this, from, to](QWidget* under) {
    const QString path = S("/accounts/ledger/") + QString::number(_id);
    auto* list = new PagedList(
        [path, from, to](int limit, int offset) {
          return AccountsKit::withAccountCodes(PageResult::get(path, Query{{S("from"), from}, {S("to"), to}}, limit, offset));
        },
        [](const Row& line) { return new LineTile(line, true, false); },
        [this](const PagedData& d) { return header(d.result.raw); },
        PagedList::Empty{S("book"), S("No entries in this period"), QString()},
        QMargins(AppTheme::spaceL, AppTheme::spaceL, AppTheme::spaceL, AppTheme::spaceL), kPageSize,
        S("acc_ledger"), under);
    return list;
  });
}

// Builds the block above the lines from one reply. Nothing is added up here: opening, closing and
// totals are shown as the server sent them. The range chips get the current _range, so a rebuilt
// header marks the period last chosen.
QWidget* LedgerScreen::header(const Row& reply) {
  const Row account = asMap(reply.value(S("account")));
  auto* head = new QWidget();
  head->setObjectName(S("ledgerHead"));
  auto* column = new QVBoxLayout(head);
  column->setContentsMargins(0, 0, 0, AppTheme::spaceM);
  column->setSpacing(AppTheme::spaceM);
  column->addWidget(new LocalNote());
  auto* who = new QWidget();
  auto* whoRow = new QHBoxLayout(who);
  whoRow->setContentsMargins(0, 0, 0, 0);
  whoRow->setSpacing(AppTheme::spaceM);
  whoRow->addWidget(new IconBadge(S("account_tree"), typeTone(asStr(account.value(S("account_type")))), 40));
  QString line = asStr(account.value(S("code"))) + S(" · ") + ::tr(typeLabel(asStr(account.value(S("account_type")))));
  // An archived account keeps its ledger; the word in the title line tells the reader why it is
  // missing elsewhere.
  if (!asBool(account.value(S("active")))) line += S(" · ") + ::tr(S("Archived"));
  auto* title = new TwoLine(accountName(account), line);
  title->setObjectName(S("ledgerTitle"));
  whoRow->addWidget(title, 1);
  // The edit button is left out, not greyed, for a user without the accounts.edit permission.
  if (Session::instance().can(S("accounts.edit"))) {
    auto* edit = new QToolButton();
    edit->setObjectName(S("editAccount"));
    edit->setToolTip(::tr(S("Edit account")));
    edit->setIcon(AppIcons::icon(S("edit"), AppTheme::color(AppTheme::darkGreen), AppTheme::color(AppTheme::hint), 20));
    edit->setAutoRaise(true);
    QPointer<QWidget> self(this);
    // The account row is copied into the handler, because the reply it came from is gone by the
    // time of the click.
    connect(edit, &QToolButton::clicked, this, [self, account] {
      if (self) showAccountForm(self, account);
    });
    whoRow->addWidget(edit);
  }
  column->addWidget(who);
  auto* chips = new RangeChips(_range, DateRangeChoice::standard(), [this](const DateRangeChoice& r) { setRange(r); });
  chips->setObjectName(S("ledgerRange"));
  column->addWidget(chips);
  auto* body = new QWidget();
  auto* rows = new QVBoxLayout(body);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(AppTheme::spaceS);
  const QVariant opening = reply.value(S("opening")), closing = reply.value(S("closing"));
  const Row totals = asMap(reply.value(S("totals")));
  QString openingText = AccountsKit::money(opening);
  // Only the all-time range has no lines before it, which is what the added words say.
  if (_range.all()) openingText += ::tr(S(" (from the start)"));
  // redIfNegative() gives a colour only for a negative amount; otherwise an invalid QColor is
  // passed, which carries no colour.
  auto* o = new InfoRow(S("Opening balance"), openingText, false, AccountsKit::redIfNegative(opening).value_or(QColor()));
  o->setObjectName(S("openingRow"));
  rows->addWidget(o);
  rows->addWidget(new InfoRow(S("Total debit"), AccountsKit::money(totals.value(S("debit")))));
  rows->addWidget(new InfoRow(S("Total credit"), AccountsKit::money(totals.value(S("credit")))));
  auto* c = new InfoRow(S("Closing balance"), AccountsKit::money(closing), true,
                        AccountsKit::redIfNegative(closing).value_or(QColor()));
  c->setObjectName(S("closingRow"));
  rows->addWidget(c);
  column->addWidget(new AppCard(body));
  return head;
}

// --- money ledger ---------------------------------------------------------------------------------

MoneyLedgerScreen::MoneyLedgerScreen(const QString& code, const QString& title, QWidget* parent)
    : QWidget(parent), _code(code), _title(title), _box(new KeyedBox(this)) {
  setObjectName(S("moneyLedgerScreen"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(_box);
  _box->place(S("loading"), [] { return new LoadingView(); });
  // Follows a renamed or restored account.
  _bus = std::make_unique<DataBusReload>(this, [this] {
    // A data change before the first showing is ignored, because the first showing loads fresh
    // data anyway.
    if (_shownOnce) reload();
  });
}

// Defined here and not in the header, where DataBusReload is only declared: unique_ptr needs the
// complete type to delete it.
MoneyLedgerScreen::~MoneyLedgerScreen() = default;

// Null while the box holds the loading view, the error view or the "Not found" page, since none of
// them is a LedgerScreen.
LedgerScreen* MoneyLedgerScreen::ledger() const { return qobject_cast<LedgerScreen*>(_box->current()); }

void MoneyLedgerScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A widget gets a show event each time it reappears. Only the first one loads; later changes
  // come through the data bus.
  if (!_shownOnce) {
    _shownOnce = true;
    reload();
  }
}

void MoneyLedgerScreen::reload() {
  // Numbers each request so that a late answer can be told apart. If reload 2 starts while 1 is
  // still out, the answer to 1 finds _generation at 2 and is dropped, whichever comes first.
  const int generation = ++_generation;
  QPointer<MoneyLedgerScreen> self(this);
  AccountsKit::loadChart()
      .then(this,
            [this, generation](const QVariantList& chart) {
              if (generation != _generation) return;
              for (const QVariant& v : chart) {
                const Row row = asMap(v);
                // Codes are compared as text, so "1001" must match in full.
                if (asStr(row.value(S("code"))) != _code) continue;
                const qint64 id = asInt(row.value(S("id")));
                // The key is built from the account's id and not its code, so it changes when the
                // code moves to another account.
                _box->place(S("id:") + QString::number(id), [id](QWidget* under) { return new LedgerScreen(id, under); });
                return;
              }
              // Runs only when the loop found no account with the code. An error goes to onFailed
              // below and gets a different page.
              _box->place(S("none"), [this] {
                auto* page = new QWidget();
                page->setObjectName(S("ledgerNotFound"));
                auto* column = new QVBoxLayout(page);
                column->setContentsMargins(0, 0, 0, 0);
                column->addWidget(new MenuPageBar(_title, {}, page));
                column->addStretch(1);
                // The books answered, but without this account: say which one is missing.
                auto* empty = new EmptyState(S("bank"), S("Not found"));
                empty->setObjectName(S("accountMissing"));
                const QString code = _code;
                // The maker holds its own copy of the code, so it can build the sentence again
                // without this screen.
                empty->setTextMaker([code] {
                  return ::tr(S("The chart of accounts has no account with the code {code}."), {{S("code"), code}});
                });
                column->addWidget(empty);
                column->addStretch(2);
                return page;
              });
            })
      .onFailed(this, [this, generation](const ApiException& e) {
        if (generation != _generation) return;
        // A failed reload leaves a ledger already shown in place.
        if (ledger()) return;
        // The message is part of the key, so a different error gets its own view. The view is
        // given reload() as its action, and a flag that is true only for the "network" code.
        _box->place(S("error:") + e.message(), [this, e] {
          return new ErrorView(e.message(), [this] { reload(); }, e.code() == QLatin1String("network"));
        });
      });
}
