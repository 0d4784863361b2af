/*
 * Shows the loans of a business per person, with what is left to pay back and to receive, and lets
 * the user record, pay back, receive and delete loan entries. A LiveView fetches the reply and
 * hands it to build, which keeps the people list in _people for the loan dialog and makes one card
 * per person shown. A card's buttons open the loan dialog through form, or a history dialog whose
 * tiles can delete single vouchers. When either dialog has closed, the view reloads, so balances
 * come from the server and are not adjusted here. Callbacks that may run after a dialog or request
 * hold a QPointer, since a reload or navigation can delete widgets meanwhile.
 */
#include "screens/accounts/loans_view.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPromise>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>
#include <memory>

#include "core/lang.h"
#include "screens/accounts/accounts_kit.h"
#include "screens/accounts/loan_dialog.h"
#include "screens/accounts/screen_parts.h"
#include "screens/accounts/section_list.h"
#include "services/api_client.h"
#include "services/session.h"
#include "widgets/badges/pill.h"
#include "widgets/buttons/web_button.h"
#include "widgets/dialogs/confirm_dialog.h"
#include "widgets/dialogs/form_dialog.h"
#include "widgets/feedback/empty_state.h"
#include "widgets/feedback/live_view.h"
#include "widgets/forms/filter_chips_row.h"
#include "widgets/layout/app_card.h"
#include "widgets/layout/layout_kit.h"
#include "widgets/layout/wide_watch.h"
#include "widgets/stock_kit.h"
#include "widgets/text/elide_label.h"
#include "widgets/text/two_line.h"
#include "widgets/theme/app_icons.h"
#include "widgets/theme/app_theme.h"
#include "widgets/tiles/stat_tile.h"
#include "widgets/tiles/tile_row.h"

namespace {
// Decodes as UTF-8 because some literals, such as the " · " separator, are not plain ASCII.
QString S(const char* s) { return QString::fromUtf8(s); }
// The leading FF is the alpha byte. QColor::fromRgba reads it, so a colour written without it
// would be fully transparent. Red marks money owed or going out, teal money due or coming in.
constexpr QRgb kRed = 0xFFA1271D;
constexpr QRgb kTeal = 0xFF0A5249;

// Returns the button without a parent; adding it to a layout that belongs to a widget gives it
// one.
QPushButton* outlineButton(const QString& text, const char* name) {
  auto* b = new QPushButton(text);
  b->setObjectName(S(name));
  b->setProperty("kind", S("outline"));
  // Inside a dialog a QPushButton is auto-default, so Enter could press it. This turns that off.
  b->setAutoDefault(false);
  return b;
}
}  // namespace

// Tells whether a person still has a balance on either side. Amounts are doubles, so anything up
// to 0.009 counts as zero: a remainder of 0.004 is settled, 0.01 is still open. The sign is
// ignored, so a balance of -5 keeps the person open as well.
bool LoansView::open(const Row& p) {
  return std::fabs(asNum(p.value(S("to_pay")))) > 0.009 || std::fabs(asNum(p.value(S("to_receive")))) > 0.009;
}

// --- one side of a card ---------------------------------------------------------------------------

LoanSide::LoanSide(const QString& label, double amount, const QString& detail, bool owe, const QString& actionLabel,
                   std::function<void()> action, QWidget* parent)
    : QWidget(parent), _settled(std::fabs(amount) < 0.01) {
  // The label and the button text are translated here, while the detail line must arrive
  // translated and with its figures filled in. An amount closer to zero than 0.01 sets _settled,
  // which adds the pill and mutes the figure.
  setObjectName(owe ? S("sidePay") : S("sideReceive"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(AppTheme::spaceXs);
  column->addWidget(AccountsParts::divider());
  auto* line = new QBoxLayout(QBoxLayout::LeftToRight);
  line->setSpacing(AppTheme::spaceM);
  auto* text = new QVBoxLayout();
  text->setSpacing(2);
  auto* head = new QHBoxLayout();
  head->setSpacing(AppTheme::spaceS);
  head->addWidget(AccountsParts::label(::tr(label), "caption", false));
  if (_settled) {
    auto* pill = new Pill(S("Settled"), Tone::ok);
    pill->setObjectName(S("settledPill"));
    head->addWidget(pill);
  }
  head->addStretch(1);
  text->addLayout(head);
  auto* value = AccountsParts::label(AccountsKit::money(amount), nullptr, false);
  value->setObjectName(S("sideAmount"));
  // Being settled wins over the side's own colour, so a paid-off loan no longer shows in red.
  AccountsParts::paint(value, _settled ? AppTheme::color(AppTheme::muted) : QColor::fromRgba(owe ? kRed : kTeal), true,
                       AppTheme::fontHeadline);
  text->addWidget(value);
  // "{paid} paid back of {total}" wraps rather than cut a figure, beside the button on a
  // phone-wide window.
  auto* d = AccountsParts::label(detail, "muted");
  d->setObjectName(S("sideDetail"));
  text->addWidget(d);
  line->addLayout(text, 1);
  // An empty function means that nothing can be done on this side, and then no button is made. The
  // caller decides this from the user's rights and the amount left.
  if (action) {
    _action = outlineButton(::tr(actionLabel), owe ? "payBack" : "receiveBack");
    connect(_action, &QPushButton::clicked, this, [action] { action(); });
    line->addWidget(_action, 0, Qt::AlignVCenter);
    // On a phone-wide window the button goes under the figures, which keep the width they need.
    new WideWatch(this, [this, line](bool wide) {
      // The button must already be in the line when this runs, since setAlignment finds it by
      // looking through the layout. Both settings change together: centred beside the figures when
      // wide, at the left edge below them when narrow.
      line->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
      line->setAlignment(_action, wide ? Qt::AlignVCenter : Qt::AlignLeft);
    });
  }
  column->addLayout(line);
}

// --- history entry --------------------------------------------------------------------------------

LoanEntryTile::LoanEntryTile(const Row& voucher, std::function<void()> reload, QWidget* parent)
    : QWidget(parent), _voucher(voucher), _reload(std::move(reload)) {
  // Keeps its own copy of the voucher and of the reload callback, because remove needs both long
  // after the row that it was built from is gone.
  setObjectName(S("loanEntry"));
  const QString kind = asStr(voucher.value(S("kind")));
  const LoanKind* k = LoanKinds::of(kind);
  // A kind that LoanKinds does not know is treated as money in, so it gets a plus sign, teal and
  // the debit side. It still shows, with the handshake icon and its raw key as the title.
  const bool in = !k || k->moneyIn;
  auto* line = new QHBoxLayout(this);
  line->setContentsMargins(0, AppTheme::spaceXs, 0, AppTheme::spaceXs);
  line->setSpacing(AppTheme::spaceM);
  auto* icon = new QLabel();
  icon->setPixmap(k ? AppIcons::pixmap(k->icon, QColor::fromRgba(k->colour), 24)
                    : AppIcons::pixmap(S("handshake"), AppTheme::color(AppTheme::muted), 24));
  line->addWidget(icon, 0, Qt::AlignTop);
  auto* text = new QVBoxLayout();
  text->setSpacing(2);
  auto* title = new ElideLabel(k ? ::tr(k->entryLabel) : kind);
  title->setObjectName(S("entryTitle"));
  title->setStyleSheet(S("font-weight: 700;"));
  text->addWidget(title);
  // Money coming in is debited to the account that receives it and money going out is credited, so
  // this picks the voucher side that names the cash or bank account. The note comes last and is
  // left out when empty, so no separator is left hanging.
  QString sub = dayText(voucher.value(S("date"))) + S(" · ") + asStr(voucher.value(S("no"))) + S(" · ") +
                AccountsKit::sideName(voucher, in ? S("debit") : S("credit"));
  const QString note = asStr(voucher.value(S("note")));
  if (!note.isEmpty()) sub += S(" · ") + note;
  auto* subtitle = AccountsParts::label(sub, "muted");
  subtitle->setObjectName(S("entrySubtitle"));
  text->addWidget(subtitle);
  line->addLayout(text, 1);
  // The direction reads as on the people's ledgers ("- Rs 500"), apart from the amount, so it is
  // never taken for a negative amount ("Rs -500").
  auto* amount = AccountsParts::label((in ? S("+ ") : S("- ")) + AccountsKit::money(voucher.value(S("amount"))),
                                      nullptr, false);
  amount->setObjectName(S("entryAmount"));
  AccountsParts::paint(amount, QColor::fromRgba(in ? kTeal : kRed), true);
  line->addWidget(amount, 0, Qt::AlignTop);
  // Without the right to delete, the button is not created at all, so _delete may only be used
  // after checking it.
  if (Session::instance().can(S("accounts.delete"))) {
    _delete = new QPushButton();
    _delete->setObjectName(S("deleteEntry"));
    _delete->setFlat(true);
    _delete->setAutoDefault(false);
    _delete->setToolTip(::tr(S("Delete")));
    _delete->setIcon(AppIcons::icon(S("delete"), QColor::fromRgba(kRed), AppTheme::color(AppTheme::hint), 20));
    connect(_delete, &QPushButton::clicked, this, &LoanEntryTile::remove);
    line->addWidget(_delete, 0, Qt::AlignTop);
  }
}

// Asks first, then deletes the voucher on the server and lets the owner reload. The tile does not
// remove itself from the list; it goes when the list is built again.
void LoanEntryTile::remove() {
  const QString no = asStr(_voucher.value(S("no")));
  // Number and path are worked out before the question is shown, so the later steps do not read
  // the voucher again.
  const QString path = S("/accounts/vouchers/") + QString::number(asInt(_voucher.value(S("id"))));
  QPointer<LoanEntryTile> self(this);
  confirmDialog(this, S("Delete this entry?"), {}, S("{no} will be removed from your books."), {{S("no"), no}},
                S("Delete"), ConfirmKind::danger)
      .then(this, [self, path](bool yes) {
        if (!yes || !self || !AccountsKit::stillShown(self)) return;
        // Copied out of the tile because the tile may be deleted while the request runs. The last
        // step therefore uses this copy and not self.
        std::function<void()> reload = self->_reload;
        apiCall(self, [path] { return ApiClient::instance().del(path); })
            .then([reload](const std::optional<QVariant>& reply) {
              // Without a reply value the list is left as it is, with the entry still in it.
              if (reply && reload) reload();
            });
      });
}

// --- history dialog -------------------------------------------------------------------------------

QFuture<void> showLoanHistory(QWidget* context, const QString& party) {
  // The promise is shared between this function, which returns its future at once, and the
  // destroyed handler, which finishes it later. When the context is no longer shown, it is
  // finished straight away so that a caller waiting on it still continues.
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  if (!AccountsKit::stillShown(context)) {
    promise->finish();
    return promise->future();
  }
  // The parent is the window and not the context widget, so the dialog does not go away when the
  // context is rebuilt beneath it.
  auto* dialog = new FormDialog(context->window());
  dialog->setObjectName(S("loanHistory"));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setTitle(party, S("history"));
  QPointer<QDialog> d(dialog);
  // The builder below needs the view that it is itself passed to. This shared holder starts empty
  // and is filled once the view exists; as a QPointer it turns null when the view is deleted, and
  // a tile's late reload then does nothing.
  auto live = std::make_shared<QPointer<LiveView>>();
  auto* view = new LiveView(
      [party] {
        return AccountsKit::withAccountCodes(
            ApiClient::instance().get(S("/accounts/vouchers"), Query{{S("kind"), S("loans")}, {S("party"), party}}));
      },
      [live](const QVariant& data, AsyncView*) -> QWidget* {
        const QVariantList rows = asList(data);
        if (rows.isEmpty()) return new EmptyState(S("handshake"), S("No loans yet"));
        auto* scroll = new QScrollArea();
        scroll->setFrameShape(QFrame::NoFrame);
        // The body follows the width of the viewport, so long subtitles wrap. Without this they
        // could be cut off, as the horizontal scroll bar is turned off.
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* body = new QWidget();
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        for (int i = 0; i < rows.size(); ++i) {
          if (i > 0) column->addWidget(AccountsParts::divider());
          column->addWidget(new LoanEntryTile(asMap(rows.at(i)), [live] {
            if (*live) (*live)->reload();
          }));
        }
        // Takes up the spare height, so a short history stays at the top and its rows are not
        // spread apart.
        column->addStretch(1);
        scroll->setWidget(body);
        // Must come after setWidget, which turns the background fill on.
        body->setAutoFillBackground(false);
        return scroll;
      });
  *live = view;
  view->setObjectName(S("historyList"));
  // Wants 420 but leaves 200 of the window's height free: a window 800 high gives 420, one 500
  // high gives 300. The minimum width below works the same way, so a window 400 wide gives 368.
  view->setMinimumHeight(qMin(420, context->window()->height() - 200));
  dialog->body()->addWidget(view);
  auto* close = new QPushButton(::tr(S("Close")));
  close->setObjectName(S("closeHistory"));
  close->setProperty("kind", S("text"));
  close->setAutoDefault(false);
  QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
  dialog->buttons()->addStretch(1);
  dialog->buttons()->addWidget(close);
  dialog->setMinimumWidth(qMin(480, context->window()->width() - 32));
  // Closing deletes the dialog because of WA_DeleteOnClose, so this one handler covers the Close
  // button, Escape and the window being destroyed. Finishing the promise here is what lets the
  // caller reload.
  QObject::connect(dialog, &QObject::destroyed, [promise] {
    if (!promise->future().isFinished()) promise->finish();
  });
  dialog->open();
  return promise->future();
}

// --- the view -------------------------------------------------------------------------------------

LoansView::LoansView(QWidget* parent) : QWidget(parent) {
  // The add buttons sit beside the LiveView in the section list and not inside it, so they stay in
  // place while the loans are loaded or rebuilt.
  setObjectName(S("loansView"));
  _live = new LiveView([] { return ApiClient::instance().get(S("/accounts/loans")); },
                       [this](const QVariant& data, AsyncView*) { return build(data); });
  QList<QWidget*> parts;
  if (Session::instance().can(S("accounts.add"))) {
    auto* buttons = new QWidget();
    buttons->setObjectName(S("loanButtons"));
    auto* line = new QHBoxLayout(buttons);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(AppTheme::spaceS);
    QPointer<LoansView> self(this);
    auto* given = new WebButton(S("Loan given"), S("arrow_up_right"), WebButtonKind::outline, [self] {
      if (self) self->form(S("loan_given"));
    });
    given->setObjectName(S("loanGiven"));
    auto* taken = new WebButton(S("Loan taken"), S("arrow_down_left"), WebButtonKind::primary, [self] {
      if (self) self->form(S("loan_taken"));
    });
    taken->setObjectName(S("loanTaken"));
    // Two empty stretching widgets place the buttons. A hidden widget takes no room in a layout,
    // so on a wide window the leading one pushes the buttons to the right, and on a narrow one the
    // trailing one keeps them at the left.
    auto* lead = new QWidget();
    line->addWidget(lead, 1);
    line->addWidget(given);
    line->addWidget(taken);
    auto* trail = new QWidget();
    line->addWidget(trail, 1);
    new WideWatch(buttons, [lead, trail](bool wide) {
      lead->setVisible(wide);
      trail->setVisible(!wide);
    });
    parts << buttons;
  }
  parts << _live;
  auto* list = new SectionList(parts, [this] { return _live->reload(); });
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(list);
  // The texts in the content are translated while it is built, so a change of language needs a new
  // build.
  AccountsParts::onLanguage(this, [this] { _live->reload(); });
}

void LoansView::setOpenOnly(bool on) {
  // Set before the reload, because build reads the flag to choose the people and the selected
  // chip.
  _openOnly = on;
  _live->reload();
}

// Opens the loan dialog for one kind of voucher. An empty person leaves the party unset, as for a
// new loan from the top buttons; a card passes its person and the amount left as the maximum. The
// reload follows whether the entry was saved or cancelled, and the returned future does not wait
// for it to end.
QFuture<void> LoansView::form(const QString& kind, std::optional<double> max, const Row& person) {
  std::optional<QString> party;
  if (!person.isEmpty()) party = asStr(person.value(S("party")));
  QPointer<LoansView> self(this);
  return showLoanForm(this, kind, max, party, _people).then(this, [self] {
    if (self) self->_live->reload();
  });
}

QWidget* LoansView::build(const QVariant& data) {
  const Row reply = asMap(data);
  // Stored and not just used here, because form passes it to the dialog as the known people. It is
  // as fresh as the last load.
  _people = asList(reply.value(S("people")));
  const Row totals = asMap(reply.value(S("totals")));
  auto* page = new QWidget();
  page->setObjectName(S("loansContent"));
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(AppTheme::spaceM);
  auto* owe = new StatTile(S("arrow_down_left"), AccountsKit::money(totals.value(S("to_pay"))), S("You owe (loans taken)"),
                           ::tr(S("{amount} taken in all"), {{S("amount"), AccountsKit::money(totals.value(S("taken")))}}),
                           Tone::bad);
  owe->setObjectName(S("tileOwe"));
  auto* owed = new StatTile(S("arrow_up_right"), AccountsKit::money(totals.value(S("to_receive"))),
                            S("Owed to you (loans given)"),
                            ::tr(S("{amount} given in all"), {{S("amount"), AccountsKit::money(totals.value(S("given")))}}),
                            Tone::ok);
  owed->setObjectName(S("tileOwed"));
  // Side by side where both labels fit whole; on the narrow layout one above the other, since
  // "Owed to you (loans given)" does not fit half of a phone-wide window.
  auto* tiles = new TileRow({owe, owed});
  tiles->setObjectName(S("loanTiles"));
  new WideWatch(tiles, [tiles](bool wide) {
    // Does nothing if the row's layout is not a box layout.
    if (auto* row = qobject_cast<QBoxLayout*>(tiles->layout()))
      row->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
  });
  column->addWidget(tiles);
  // Both lists are filled whatever the filter, since each chip shows its own count: five people of
  // whom two have a balance give "Not settled (2)" and "All (5)". The order of the reply is kept.
  QList<Row> openPeople, all;
  for (const QVariant& v : _people) {
    all << asMap(v);
    if (open(asMap(v))) openPeople << asMap(v);
  }
  QPointer<LoansView> self(this);
  auto* chips = new FilterChipsRow(
      {{S("open"), ::tr(S("Not settled ({n})"), {{S("n"), QString::number(openPeople.size())}})},
       {S("all"), ::tr(S("All ({n})"), {{S("n"), QString::number(all.size())}})}},
      _openOnly ? S("open") : S("all"), [self](const QString& key) {
        if (self) self->setOpenOnly(key == QLatin1String("open"));
      });
  chips->setObjectName(S("loanChips"));
  column->addWidget(chips);
  const QList<Row>& shown = _openOnly ? openPeople : all;
  if (shown.isEmpty()) {
    // The two messages differ because an empty page has two causes: no loans at all, or the open
    // filter hiding people who are all settled.
    auto* empty = all.isEmpty()
                      ? new EmptyState(S("handshake"), S("No loans yet"),
                                       S("Record money borrowed from a person or bank, or lent to staff."))
                      : new EmptyState(S("handshake"), S("Every loan is settled"));
    empty->setObjectName(S("loansEmpty"));
    column->addWidget(empty);
  }
  for (const Row& p : shown) column->addWidget(personCard(p));
  column->addWidget(AccountsParts::label(
      ::tr(S("Each entry is posted to the books: Loans taken or Loans given on one side, cash or bank on the other.")),
      "caption"));
  return page;
}

// Builds the card of one person. Someone who has both borrowed and lent gets two sides, each with
// its own balance; the two are not set off against each other.
QWidget* LoansView::personCard(const Row& p) {
  const QString party = asStr(p.value(S("party")));
  const bool canAdd = Session::instance().can(S("accounts.add"));
  QPointer<LoansView> self(this);
  auto* body = new QWidget();
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(AppTheme::spaceS);
  const QVariant last = p.value(S("last_date"));
  // A missing or empty date shows as a dash, so dayText is not asked to format it.
  const QString lastText = last.isNull() || asStr(last).isEmpty() ? S("-") : dayText(last);
  auto* history = new QPushButton(::tr(S("History")));
  history->setObjectName(S("historyButton"));
  history->setProperty("kind", S("text"));
  history->setAutoDefault(false);
  history->setIcon(AppIcons::icon(S("history"), AppTheme::color(AppTheme::primary), AppTheme::color(AppTheme::hint), 18));
  connect(history, &QPushButton::clicked, this, [self, party] {
    if (!self) return;
    // Entries can be deleted in the history, which changes the balances, so the view reloads once
    // that dialog is gone.
    showLoanHistory(self, party).then(self, [self] {
      if (self) self->_live->reload();
    });
  });
  const qint64 entries = asInt(p.value(S("entries")));
  auto* head = new TwoLine(party,
                           ::tr(entries == 1 ? S("Last entry {date} · 1 entry") : S("Last entry {date} · {n} entries"),
                                {{S("date"), lastText}, {S("n"), QString::number(entries)}}),
                           history);
  head->setObjectName(S("personHead"));
  column->addWidget(head);
  const double toPay = asNum(p.value(S("to_pay"))), toReceive = asNum(p.value(S("to_receive")));
  // The test is on the total taken, not on what is left, so a loan that is paid off keeps its side
  // and shows as settled.
  if (asNum(p.value(S("taken"))) > 0) {
    std::function<void()> act;
    // Captures the amount and the row by value, since p refers to a list that ends with build
    // while the button lives on. With 1000 taken and 400 repaid, to_pay is 600: the side shows 600
    // with "400 paid back of 1000", and the dialog opens with 600 as its maximum.
    if (canAdd && toPay > 0.009) act = [self, toPay, p] {
      if (self) self->form(S("loan_repay"), toPay, p);
    };
    column->addWidget(new LoanSide(S("Left to pay back"), toPay,
                                   ::tr(S("{paid} paid back of {total}"),
                                        {{S("paid"), AccountsKit::money(p.value(S("repaid")))},
                                         {S("total"), AccountsKit::money(p.value(S("taken")))}}),
                                   true, S("Pay back"), act));
  }
  if (asNum(p.value(S("given"))) > 0) {
    std::function<void()> act;
    // Mirrors the side above for money lent. Both need the right to add entries and a positive
    // balance, so a negative one shows its figure without a button.
    if (canAdd && toReceive > 0.009) act = [self, toReceive, p] {
      if (self) self->form(S("loan_back"), toReceive, p);
    };
    column->addWidget(new LoanSide(S("Left to receive"), toReceive,
                                   ::tr(S("{paid} received back of {total}"),
                                        {{S("paid"), AccountsKit::money(p.value(S("received")))},
                                         {S("total"), AccountsKit::money(p.value(S("given")))}}),
                                   false, S("Receive back"), act));
  }
  auto* card = new AppCard(body);
  card->setObjectName(S("personCard"));
  card->setProperty("party", party);
  return card;
}
