/*
 * Shows one purchase as a page of its own and lets a user with the right delete it. The AsyncView
 * loads the record and passes the reply to build(), which makes the whole column anew; data
 * changes and a change of language ask the view to load again. remove() is steered by two flags:
 * _deleteRunning blocks a second press from the first one on, and _deleting stops the reloads once
 * the user has confirmed. The static text functions need no screen, and infoRows() and lineTexts()
 * read the shown widgets back by object name.
 */
#include "screens/purchases/purchase_detail_screen.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/fmt.h"
#include "core/futures.h"
#include "core/lang.h"
#include "core/level_words.h"
#include "core/money.h"
#include "screens/nav/pages.h"
#include "screens/shared/sales_common.h"
#include "services/api_client.h"
#include "services/session.h"
#include "widgets/dialogs/confirm_dialog.h"
#include "widgets/feedback/async_view.h"
#include "widgets/feedback/live_view.h"
#include "widgets/feedback/toast_host.h"
#include "widgets/layout/app_card.h"
#include "widgets/layout/section_header.h"
#include "widgets/stock_kit.h"
#include "widgets/text/clamp_label.h"
#include "widgets/text/two_line.h"
#include "widgets/theme/app_icons.h"
#include "widgets/theme/app_theme.h"
#include "widgets/tiles/info_row.h"

// QStringLiteral takes only a literal, so a key held in a variable has to go through
// QLatin1String, as in textOf().
#define S QStringLiteral

namespace {
// A purchase opens as its own page from the purchases list, a supplier's ledger and the books.
const Pages::Registration page(PageId::purchase, "Purchase", Pages::over,
    [](const PageArgs& a, QWidget*) { return new PurchaseDetailScreen(a.uid); });

// Trimming makes a field of spaces count as empty in the isEmpty() tests of the callers.
QString textOf(const Row& row, const char* key) { return asStr(row.value(QLatin1String(key))).trimmed(); }

// The line at its cost, checked against its amount; the level names as a screen shows them.
LevelLine costLine(const Row& line) {
  // A missing or null amount is passed on as nullopt and not as 0, which would be checked as a
  // real amount of zero.
  const QVariant amount = line.value(S("amount"));
  return Fmt::levelLine(line.value(S("qty")), line.value(S("cost")), shownLevels(Fmt::itemLevels(line)),
                        Fmt::packSize(line.value(S("pack_size"))),
                        amount.isValid() && !amount.isNull() ? std::optional<double>(asDouble(amount)) : std::nullopt);
}
}  // namespace

QString PurchaseDetailScreen::itemCostText(const Row& line, const QString& currency) {
  return costLine(line).text(currency);
}

QString PurchaseDetailScreen::itemSellText(const Row& line, const QString& currency) {
  // The selling price of the level the cost is given for.
  const LevelLine cost = costLine(line);
  const double unitPrice = asDouble(line.value(S("price")));
  // The price is held for one unit and scaled to the level the cost speaks of: at 3.20 a unit and
  // a level of 100 units it becomes 320. A size of 1 or less leaves the price as it came, without
  // rounding.
  const double rate = cost.size > 1 ? Money::round2(unitPrice * cost.size) : unitPrice;
  const QString text = ::tr(S("sell {price}"), {{"price", currency + QLatin1Char(' ') + Fmt::rate(rate)}});
  // With fewer than two levels there is no other unit to confuse it with, so "per" is left out.
  if (Fmt::itemLevels(line).size() < 2) return text;
  return ::tr(S("{rate} per {unit}"), {{"rate", text}, {"unit", cost.per}});
}

// The text has four parts whatever the line holds: a missing batch is shown as "-" and a missing
// expiry is said in words, so each part keeps its position.
QString PurchaseDetailScreen::itemText(const Row& line, const QString& currency) {
  const QString batch = textOf(line, "batch_no");
  const QString expiry = textOf(line, "expiry");
  return QStringList{itemCostText(line, currency), itemSellText(line, currency),
                     ::tr(S("Batch {no}"), {{"no", batch.isEmpty() ? S("-") : batch}}),
                     expiry.isEmpty() ? ::tr(S("No expiry")) : ::tr(S("Exp {date}"), {{"date", Fmt::date(expiry)}})}
      .join(S(" · "));
}

PurchaseDetailScreen::PurchaseDetailScreen(const QString& uid, std::function<QFuture<QVariant>()> load, QWidget* parent)
    : QWidget(parent), _uid(uid) {
  setObjectName(S("purchaseDetailScreen"));
  setProperty("look", S("surface"));
  setAttribute(Qt::WA_StyledBackground);
  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(0, 0, 0, 0);
  page->setSpacing(0);
  _bar = new BackBar(S("Purchase"), this);
  page->addWidget(_bar);
  const QString path = S("/purchases/") + uid;
  // The default loader captures the path alone and not the screen, so a request does not depend on
  // the page still being there.
  if (!load) load = [path] { return ApiClient::instance().get(path); };
  // The view has to exist before _reload is made, because the reload callback uses it.
  _view = new AsyncView(load, [this](const QVariant& value, AsyncView*) { return build(value); });
  _view->setObjectName(S("purchaseDetailView"));
  page->addWidget(_view, 1);
  // Reloads on every change of the shop's data, except once this purchase is on its way out:
  // asking for it again would only show "not found".
  _reload = std::make_unique<DataBusReload>(this, [this] {
    if (!_deleting) _view->reload(false);
  });
}

// Defined here because the header only declares DataBusReload, and unique_ptr needs the complete
// type to delete it.
PurchaseDetailScreen::~PurchaseDetailScreen() = default;

// Runs again for each reply the view shows, so it makes every widget anew and keeps none from an
// earlier run; only _deleteButton is remembered outside the column.
QWidget* PurchaseDetailScreen::build(const QVariant& value) {
  const Row p = asMap(value);
  const QString currency = Session::instance().currency();
  auto* column = new QWidget();
  column->setObjectName(S("purchaseDetailColumn"));
  auto* list = new QVBoxLayout(column);
  list->setContentsMargins(0, 0, 0, 0);
  list->setSpacing(AppTheme::spaceS);

  auto* info = new QWidget();
  auto* infoCol = new QVBoxLayout(info);
  infoCol->setContentsMargins(0, 0, 0, 0);
  infoCol->setSpacing(AppTheme::spaceS);
  // The label is also stored as given in "labelSource", so infoRows() can return it untranslated
  // whatever the row displays. The object name is what infoRows() searches for.
  const auto row = [infoCol](const QString& label, const QString& value, bool bold = false, const QColor& ink = {}) {
    auto* r = new InfoRow(label, value, bold, ink);
    r->setObjectName(S("infoRow"));
    r->setProperty("labelSource", label);
    infoCol->addWidget(r);
    return r;
  };
  row(S("Purchase"), asStr(p.value(S("ref"))));
  row(S("Date"), dayText(p.value(S("date"))));
  const QString supplier = textOf(p, "supplier_name");
  row(S("Supplier"), supplier.isEmpty() ? ::tr(S("No supplier")) : supplier);
  // Key in the reply and label on screen. These rows are left out when blank, unlike the supplier
  // row, which then says "No supplier".
  const std::pair<const char*, const char*> optional[] = {
      {"supplier_phone", "Phone"}, {"invoice_no", "Invoice no"}, {"note", "Note"}};
  for (const auto& [key, label] : optional) {
    const QString v = textOf(p, key);
    if (!v.isEmpty()) row(QLatin1String(label), v);
  }
  auto* divider = new QFrame();
  divider->setProperty("look", S("divider"));
  divider->setFixedHeight(1);
  infoCol->addWidget(divider);
  row(S("Total"), Fmt::money(p.value(S("total")), currency), true, AppTheme::toneInk(Tone::ok));
  row(S("Paid"), Fmt::money(p.value(S("paid")), currency));
  const bool owed = moneyOwed(p.value(S("due")));
  row(S("Payable"), Fmt::money(p.value(S("due")), currency), false, AppTheme::toneInk(owed ? Tone::warn : Tone::ok));
  auto* infoCard = new AppCard(info);
  infoCard->setObjectName(S("purchaseInfo"));
  list->addWidget(infoCard);

  const QVariantList items = asList(p.value(S("items")));
  list->addWidget(new SectionHeader(::tr(S("Items ({n})"), {{"n", int(items.size())}})));
  // The cards hold a guarded pointer, so a tap that comes after the screen is gone does nothing.
  QPointer<PurchaseDetailScreen> self(this);
  for (const QVariant& v : items) {
    const Row line = asMap(v);
    auto* amount = new QLabel(currency + QLatin1Char(' ') + Fmt::number(asDouble(line.value(S("amount")))));
    amount->setTextFormat(Qt::PlainText);
    amount->setProperty("look", S("strong"));
    auto* text = new TwoLine(asStr(line.value(S("name"))), itemText(line, currency), amount);
    text->setObjectName(S("purchaseLine"));
    // What came, at what cost and price, reads whole: in Roman Urdu it may take a third line.
    text->descriptionLabel()->setMaxLines(3);
    auto* card = new AppCard(text);
    card->setObjectName(S("purchaseLineCard"));
    const QString medicine = asStr(line.value(S("medicine_uid")));
    card->setOnTap([self, medicine] {
      if (self) Pages::open(self, PageId::medicine, PageArgs::record(medicine));
    });
    list->addWidget(card);
  }

  // Cleared first because a rebuild may find the right taken away; otherwise the pointer could
  // still lead to the button of the previous column.
  _deleteButton = nullptr;
  if (Session::instance().can(S("purchases.delete"))) {
    list->addSpacing(AppTheme::spaceM - AppTheme::spaceS);
    const QColor red = AppTheme::toneInk(Tone::bad);  // 4.5:1 on white, where the error colour reads 3.7:1
    _deleteButton = new QPushButton(::tr(S("Delete purchase")));
    _deleteButton->setObjectName(S("deletePurchaseButton"));
    _deleteButton->setProperty("kind", S("outline"));
    _deleteButton->setIcon(AppIcons::icon(S("delete"), red, AppTheme::color(AppTheme::hint), 18));
    _deleteButton->setMinimumHeight(44);
    _deleteButton->setStyleSheet(S("QPushButton { color: %1; }").arg(red.name()));
    // Reloads go on while the question is open, so a new button may be built in the middle of a
    // deletion. It takes over the running state and cannot start a second one.
    _deleteButton->setEnabled(!_deleteRunning);
    connect(_deleteButton, &QPushButton::clicked, this, [this] { remove(); });
    list->addWidget(_deleteButton);
  }
  list->addStretch(1);

  QScrollArea* scroll = recordScroll(column, 640);
  scroll->setObjectName(S("purchaseDetailScroll"));
  return scroll;
}

// Reads from the widgets, so the values are those on screen; before the first load there are none
// and the list is empty.
QList<QPair<QString, QString>> PurchaseDetailScreen::infoRows() const {
  QList<QPair<QString, QString>> out;
  for (InfoRow* r : findChildren<InfoRow*>(S("infoRow")))
    out << qMakePair(r->property("labelSource").toString(), r->valueLabel()->text());
  return out;
}

QStringList PurchaseDetailScreen::lineTexts() const {
  QStringList out;
  for (TwoLine* t : findChildren<TwoLine*>(S("purchaseLine"))) out << t->descriptionLabel()->text();
  return out;
}

// Asks first, then sends the request. The outer step returns a future of its own, and unwrap()
// joins the two, so the caller's future finishes only after the deletion has been answered and not
// as soon as the question is.
QFuture<void> PurchaseDetailScreen::remove() {
  // From the first press to the end of the deletion, the question included, presses count once.
  if (_deleteRunning) return Futures::done();
  _deleteRunning = true;
  if (_deleteButton) _deleteButton->setEnabled(false);
  const QString ref = asStr(asMap(_view->data()).value(S("ref")));
  QPointer<PurchaseDetailScreen> self(this);
  // Looks the button up when it runs, since a reload may have replaced the one that was disabled
  // above.
  const auto settle = [self] {
    if (!self) return;
    self->_deleteRunning = false;
    if (self->_deleteButton) self->_deleteButton->setEnabled(true);
  };
  return confirmDialog(this, S("Delete {ref}?"), {{S("ref"), ref}},
                       S("Its stock is removed again. Not possible once some of it was sold or counted."), {}, S("Delete"),
                       ConfirmKind::danger)
      .then(this,
            [self, settle](bool yes) -> QFuture<void> {
              // A page left while the question was open counts as a no.
              if (!self || !yes || !self->isVisible()) {
                settle();
                return Futures::done();
              }
              // Raised before the request goes out, so that a data change arriving meanwhile, even
              // one caused by this deletion, does not load the purchase again.
              self->_deleting = true;
              const QString path = S("/purchases/") + self->_uid;
              // The follow-up runs in the application's context: with the page as context, Qt
              // would cancel it if the page were destroyed first. That is why it tests self before
              // anything else.
              return apiCall(self, [path] { return ApiClient::instance().del(path); })
                  .then(QCoreApplication::instance(), [self, settle](const std::optional<QVariant>& reply) {
                    if (!self) return;
                    if (!reply) {
                      // Refused: the page stays as it was and follows the shop's data again.
                      self->_deleting = false;
                      settle();
                      return;
                    }
                    // Success leaves both flags set, so the page neither reloads nor takes another
                    // press while it closes. If it is already hidden, the message, the signal and
                    // the closing are skipped.
                    if (!self->isVisible()) return;
                    showToast(self, S("Purchase deleted."));
                    emit self->deleted();
                    leaveDetail(self);
                  });
            })
      .unwrap();
}

// Accepting the event keeps Escape from travelling on to the parent, which might act on it too.
void PurchaseDetailScreen::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) {
    leaveDetail(this);
    e->accept();
    return;
  }
  QWidget::keyPressEvent(e);
}

// Before the first reply there is nothing to redo: build() will use the new language when it runs.
void PurchaseDetailScreen::changeEvent(QEvent* e) {
  // The lines' texts are joined from values and words: build them again in the new language.
  if (e->type() == QEvent::LanguageChange && !_deleting && _view->hasData()) _view->reload(false);
  QWidget::changeEvent(e);
}
