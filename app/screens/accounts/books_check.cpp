/*
 * Turns one check row into a card: a balance line, one block each for receivable and payable, and
 * a stock block when the row has one. Everything above the button is drawn from `_check`, so a new
 * row or a language change empties that area and builds it again. A rebuild runs from confirmation
 * to request to toast, then calls the refresh callback; the figures on the card stay as they were
 * until `setCheck` brings a new row. The toast and the card judge a part by the same comparison,
 * so they agree on the same row.
 */
#include "screens/accounts/books_check.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "core/futures.h"
#include "core/lang.h"
#include "screens/accounts/accounts_kit.h"
#include "services/api_client.h"
#include "services/session.h"
#include "widgets/badges/pill.h"
#include "widgets/dialogs/confirm_dialog.h"
#include "widgets/feedback/spinner.h"
#include "widgets/feedback/toast_host.h"
#include "widgets/layout/app_card.h"
#include "widgets/stock_kit.h"
#include "widgets/theme/app_icons.h"
#include "widgets/theme/app_theme.h"
#include "widgets/tiles/info_row.h"

namespace {
// Reads the literal as Latin-1, so keys and texts passed here must stay within it; UTF-8 bytes
// beyond ASCII would come out as wrong letters.
QString S(const char* s) { return QString::fromLatin1(s); }
// The leading FF is full opacity: `row` converts these with `fromRgba`, which keeps the alpha, so
// a value without it would draw an invisible icon.
constexpr QRgb kGreen = 0xFF2E7D32;
constexpr QRgb kRed = 0xFFA1271D;

QLabel* plain(const QString& text, const char* look, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  // Without a fixed format QLabel guesses, and a text that looks like markup would be rendered
  // instead of shown as written.
  l->setTextFormat(Qt::PlainText);
  l->setWordWrap(true);
  if (look) l->setProperty("look", S(look));
  return l;
}
}  // namespace

BooksCheck::BooksCheck(const Row& check, std::function<QFuture<void>()> refresh, QWidget* parent)
    : QWidget(parent), _check(check), _refresh(std::move(refresh)) {
  setObjectName(S("booksCheck"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* column = new QWidget();
  auto* columnLayout = new QVBoxLayout(column);
  columnLayout->setContentsMargins(0, 0, 0, 0);
  columnLayout->setSpacing(AppTheme::spaceM);
  // The drawn part has a widget of its own, apart from the button, so `redraw` can empty its
  // layout without reaching the button or spinner.
  _content = new QWidget(column);
  _contentLayout = new QVBoxLayout(_content);
  _contentLayout->setContentsMargins(0, 0, 0, 0);
  _contentLayout->setSpacing(AppTheme::spaceS);
  columnLayout->addWidget(_content);
  _rebuild = new QPushButton(column);
  _rebuild->setObjectName(S("rebuildBooks"));
  _rebuild->setProperty("kind", S("outline"));
  // Inside a dialog a push button is auto-default, and Enter could then start a rebuild.
  _rebuild->setAutoDefault(false);
  _rebuild->setIcon(AppIcons::icon(S("refresh"), AppTheme::color(AppTheme::darkGreen), AppTheme::color(AppTheme::hint), 18));
  _spinner = new Spinner(16, _rebuild);
  _spinner->hide();
  connect(_rebuild, &QPushButton::clicked, this, &BooksCheck::rebuild);
  columnLayout->addWidget(_rebuild, 0, Qt::AlignLeft);
  _card = new AppCard(column, this);
  outer->addWidget(_card);
  // Must come after the content layout and the button exist, as `redraw` clears the one and sets
  // the visibility of the other.
  redraw();
  retranslateButton();
}

// Leaves `_busy` alone, so a check that arrives during a rebuild changes the figures while the
// button stays disabled.
void BooksCheck::setCheck(const Row& check) {
  _check = check;
  redraw();
}

// `title` is translated here, while `text` is shown as given, so the caller must pass it already
// translated and filled in.
void BooksCheck::row(bool ok, const QString& title, const QString& text) {
  auto* line = new QWidget(_content);
  auto* layout = new QHBoxLayout(line);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(AppTheme::spaceS);
  auto* icon = new QLabel(line);
  icon->setObjectName(S("balanceIcon"));
  icon->setPixmap(AppIcons::pixmap(ok ? S("check_circle") : S("error"), QColor::fromRgba(ok ? kGreen : kRed), 24));
  layout->addWidget(icon, 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout();
  texts->setSpacing(2);
  auto* head = plain(::tr(title), "strong", line);
  head->setObjectName(S("balanceTitle"));
  if (!ok) head->setProperty("tone", S("bad"));
  auto* sub = plain(text, "muted", line);
  sub->setObjectName(S("balanceText"));
  texts->addWidget(head);
  texts->addWidget(sub);
  layout->addLayout(texts, 1);
  _contentLayout->addWidget(line);
}

namespace {
// Figures that agree within a paisa match whatever the flag says (zero matches zero).
bool partMatches(const Row& part) {
  // A true flag settles it; otherwise the gap decides. Books of 1500.004 against records of
  // 1500.00 differ by 0.004 and match, while 1500.02 differs by 0.02 and does not. The absolute
  // value treats a surplus on either side alike.
  return asBool(part.value(S("matches"))) ||
         std::fabs(asNum(part.value(S("ledger"))) - asNum(part.value(S("records")))) < 0.01;
}
// Stock that differs while moves written by an older version, valued at their batch's cost of
// today, may be what it differs by: the check cannot tell, and says so instead of an alarm that
// no rebuild can clear.
bool stockUnsure(const Row& part) { return !partMatches(part) && asNum(part.value(S("older"))) > 0; }
}  // namespace

void BooksCheck::partHead(const QString& title, const Row& part, bool unsure) {
  auto* divider = new QFrame(_content);
  divider->setProperty("look", S("divider"));
  divider->setFixedHeight(1);
  _contentLayout->addWidget(divider);
  auto* head = new QWidget(_content);
  auto* headLayout = new QHBoxLayout(head);
  headLayout->setContentsMargins(0, 0, 0, 0);
  auto* name = plain(::tr(title), "strong", head);
  name->setWordWrap(false);
  headLayout->addWidget(name, 1);
  const bool matches = partMatches(part);
  // `unsure` is tested first and replaces the verdict. It hides no match, since `stockUnsure` is
  // true only for a part that fails `partMatches`.
  auto* pill = unsure    ? new Pill(S("Cannot be sure"), Tone::warn, QString(), head)
               : matches ? new Pill(S("Matches"), Tone::ok, QString(), head)
                         : new Pill(S("Does not match"), Tone::bad, QString(), head);
  pill->setObjectName(S("matchPill"));
  headLayout->addWidget(pill, 0, Qt::AlignRight);
  _contentLayout->addWidget(head);
}

void BooksCheck::caption(const QString& text, const char* name) {
  auto* small = plain(text, "caption", _content);
  small->setObjectName(S(name));
  _contentLayout->addWidget(small);
}

void BooksCheck::party(bool customers, const Row& part, const QString& partyLabel, const QString& note) {
  // Named as the overview names the figure: udhaar or payable, a net of the advances, or the
  // advances left; the figures are read the way the name says.
  const AccountsKit::NetFigure named =
      AccountsKit::netFigure(customers, asNum(part.value(S("ledger"))), asNum(part.value(S("advances"))));
  // One sign is applied to the books, records, party and unassigned figures, so they all read in
  // the direction the heading names. With a sign of -1, a ledger of -500 is shown as 500.
  const auto figure = [&](const char* key) { return AccountsKit::money(named.sign * asNum(part.value(S(key)))); };
  partHead(named.label, part);
  // Chosen by the key the part carries, not by `customers`; a part without "customers" is read as
  // a supplier part.
  const QString partyKey = part.contains(S("customers")) ? S("customers") : S("suppliers");
  _contentLayout->addWidget(new InfoRow(S("In the books"), figure("ledger"), false, QColor(), _content));
  _contentLayout->addWidget(new InfoRow(S("In the records"), figure("records"), false, QColor(), _content));
  _contentLayout->addWidget(new InfoRow(partyLabel, AccountsKit::money(named.sign * asNum(part.value(partyKey))), false,
                                        QColor(), _content));
  // The unassigned sum may be of either sign, hence the absolute value. The limit sits just under
  // 0.01, so one hundredth is shown but a rounding residue such as 0.004 is not.
  if (std::fabs(asNum(part.value(S("unassigned")))) > 0.009) {
    auto* loose = new InfoRow(S("Not linked to anyone"), figure("unassigned"), false, QColor(), _content);
    loose->setObjectName(S("unassigned"));
    _contentLayout->addWidget(loose);
    caption(::tr(note), "unassignedNote");
  }
  // The figures net what some owe against what others paid ahead: the advances are named.
  const double advances = asNum(part.value(S("advances")));
  if (advances > 0.009)
    caption(::tr(S("These figures are after {amount} of advances."), {{S("amount"), AccountsKit::money(advances)}}),
            "advancesNote");
}

void BooksCheck::stock(const Row& part) {
  // Worked out once for both the pill and the note below. With books 900, records 1000, no true
  // flag and an older count of 2, the pill says it cannot be sure and the note gives 2; with a
  // count of 0 the pill says the figures do not match and no note follows.
  const bool unsure = stockUnsure(part);
  partHead(S("Stock at cost"), part, unsure);
  _contentLayout->addWidget(new InfoRow(S("In the books"), AccountsKit::money(part.value(S("ledger"))), false, QColor(), _content));
  _contentLayout->addWidget(new InfoRow(S("In the batches"), AccountsKit::money(part.value(S("records"))), false, QColor(), _content));
  const double expired = asNum(part.value(S("expired")));
  if (expired > 0.009)
    caption(::tr(S("Both include {amount} of expired stock."), {{S("amount"), AccountsKit::money(expired)}}),
            "expiredNote");
  if (unsure)
    caption(::tr(S("{count} stock change(s) were saved by an older version without their value. The books count them "
                   "at their batch's cost of today, so where a batch's cost has changed since, these two figures "
                   "cannot be checked against each other."),
                 {{S("count"), QString::number(asInt(part.value(S("older"))))}}),
            "olderNote");
}

// Reports only the first problem found, in the order balance, customers, suppliers, stock, so a
// later mismatch goes unmentioned until the earlier ones are gone.
QString BooksCheck::rebuiltText(const Row& check) {
  // The types are tested before any figure is compared, because two absent figures show no
  // difference and a missing side would otherwise pass as matching.
  const bool readable = check.value(S("balanced")).typeId() == QMetaType::Bool &&
                        check.value(S("receivable")).typeId() == QMetaType::QVariantMap &&
                        check.value(S("payable")).typeId() == QMetaType::QVariantMap;
  if (!readable) return S("Books rebuilt. Please check the result.");
  if (!asBool(check.value(S("balanced")))) return S("Books rebuilt, but debits and credits are not equal.");
  if (!partMatches(asMap(check.value(S("receivable")))))
    return S("Books rebuilt, but the customers udhaar does not match the records.");
  if (!partMatches(asMap(check.value(S("payable")))))
    return S("Books rebuilt, but the suppliers payable does not match the records.");
  // A check without the stock (an older online service's) says nothing of it.
  const Row stock = asMap(check.value(S("stock")));
  // Has to precede the plain mismatch test: unsure stock fails `partMatches` too, so in the
  // reverse order this message would never be reached.
  if (stockUnsure(stock)) return S("Books rebuilt. Stock changes saved by an older version cannot be checked.");
  if (!partMatches(stock)) return S("Books rebuilt, but the stock at cost does not match the batches.");
  return S("Books rebuilt and balanced");
}

void BooksCheck::redraw() {
  // The card is drawn afresh from the check; the button and its busy state stay.
  while (QLayoutItem* item = _contentLayout->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      // `deleteLater` waits for the event loop, so the old widget remains a child of `_content`
      // for a while. Hiding it now keeps it from showing beside the new rows and lets `shownTexts`
      // skip it.
      w->hide();
      w->deleteLater();
    }
    // `takeAt` hands over the layout item, which must be freed here; this does not delete the
    // widget it held.
    delete item;
  }
  // Only a reply that gives the balance and both sides' figures is a check; anything else (a
  // stand-in's placeholder, a failed read) is one that could not be loaded, never an alarm.
  const bool readable = _check.value(S("balanced")).typeId() == QMetaType::Bool &&
                        _check.value(S("receivable")).typeId() == QMetaType::QVariantMap &&
                        _check.value(S("payable")).typeId() == QMetaType::QVariantMap;
  if (!readable) {
    auto* none = plain(::tr(S("The books check could not be loaded.")), "muted", _content);
    none->setObjectName(S("checkMissing"));
    _contentLayout->addWidget(none);
  } else {
    const bool balanced = asBool(_check.value(S("balanced")));
    row(balanced, balanced ? S("Balanced") : S("Not balanced"),
        ::tr(S("Debits {dr}, credits {cr}"), {{S("dr"), AccountsKit::money(_check.value(S("total_debit")))},
                                               {S("cr"), AccountsKit::money(_check.value(S("total_credit")))}}));
    party(true, asMap(_check.value(S("receivable"))), S("Saved customers"),
          S("Udhaar on walk-in bills or on customers that were removed. It is still owed to the shop."));
    party(false, asMap(_check.value(S("payable"))), S("Saved suppliers"),
          S("Payable on purchases with no supplier or a removed supplier. It is still owed."));
    // A check that does not cover the stock (an older online service's) shows none.
    if (_check.value(S("stock")).typeId() == QMetaType::QVariantMap) stock(asMap(_check.value(S("stock"))));
    auto* foot = plain(::tr(S("Every sale, payment and purchase posts a debit and an equal credit, so debits always "
                              "equal credits.")),
                       "caption", _content);
    _contentLayout->addWidget(foot);
  }
  // Set after both branches, so an owner can still rebuild when the check could not be loaded. The
  // role is read anew at each redraw.
  _rebuild->setVisible(Session::instance().role() == QLatin1String("owner"));
}

QStringList BooksCheck::shownTexts() const {
  QStringList out;
  for (QLabel* l : _content->findChildren<QLabel*>())
    if (!l->text().isEmpty() && !l->isHidden() && !l->parentWidget()->isHidden()) out << l->text();
  return out;
}

void BooksCheck::rebuild() {
  if (_busy) return;
  // Becomes null if the card is destroyed while the dialog is open or the request is running, so
  // each callback tests it before touching the card.
  QPointer<BooksCheck> self(this);
  Futures::whenDone(
      confirmDialog(this, S("Rebuild the books?"),
                    S("Every sale, payment, purchase, supplier payment, opening balance and stock change is posted "
                      "again from your records. Your own entries (expenses, income, transfers, journal entries) stay "
                      "as they are."),
                    S("Rebuild")),
      this, [self](QFuture<bool> answer) {
        bool yes = false;
        try {
          // A cancelled future holds no result, and `result()` rethrows a stored exception; both
          // cases leave `yes` false and nothing is posted.
          yes = answer.resultCount() > 0 && answer.result();
        } catch (...) {
        }
        if (!yes || !self) return;
        self->setBusy(true);
        Futures::whenDone(apiCall(self, [] { return ApiClient::instance().post(S("/accounts/rebuild")); }), self,
                          [self](QFuture<std::optional<QVariant>> f) {
                            if (!self) return;
                            // Comes before the reply is examined, so the button is usable again
                            // even when the request brought nothing back.
                            self->setBusy(false);
                            // The count is checked first because `result()` may not be called on a
                            // future without one. An empty reply ends here, with no toast and no
                            // reload.
                            if (f.resultCount() == 0 || !f.result()) return;
                            showToast(self, rebuiltText(asMap(*f.result())));
                            // The callback may be unset, and calling an empty `std::function`
                            // throws.
                            if (self->_refresh) self->_refresh();
                          });
      });
}

void BooksCheck::setBusy(bool on) {
  _busy = on;
  _rebuild->setEnabled(!on);
  if (on) {
    _rebuild->setIcon(QIcon());
    // The spinner is in no layout, so it is placed by hand where the icon was. A button 36 high
    // gives (36 - 16) / 2 = 10 from the top; the height is read at each start because layout can
    // change it.
    _spinner->move(12, (_rebuild->height() - 16) / 2);
    _spinner->show();
  } else {
    _spinner->hide();
    _rebuild->setIcon(AppIcons::icon(S("refresh"), AppTheme::color(AppTheme::darkGreen), AppTheme::color(AppTheme::hint), 18));
  }
}

void BooksCheck::retranslateButton() { _rebuild->setText(tr("Rebuild books from records")); }

void BooksCheck::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) {
    // Labels hold finished text, so a new language needs them made again; the button lies outside
    // the redrawn area and is renewed separately.
    retranslateButton();
    redraw();
  }
  QWidget::changeEvent(event);
}
