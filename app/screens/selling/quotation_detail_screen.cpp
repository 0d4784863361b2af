/*
 * Shows one quotation and turns it into a sale. An AsyncView loads the record by uid and hands
 * each answer to build(), which makes the whole column anew. convert() opens a ConvertSheet, whose
 * entries convertBody() checks and turns into the request body; the screen posts that body and
 * opens the sale that comes back. _busy covers the time of the post and is read by build() as
 * well, so a reload meanwhile does not free the buttons. Two static objects register the page and
 * give the counter its way to open it.
 */
#include "screens/selling/quotation_detail_screen.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QGridLayout>
#include <tuple>
#include <QVBoxLayout>
#include <cmath>

#include "core/fmt.h"
#include "core/futures.h"
#include "core/lang.h"
#include "core/money.h"
#include "core/level_words.h"
#include "screens/nav/pages.h"
#include "screens/shared/pay_account_chips.h"
#include "screens/selling/pos_screen.h"
#include "screens/selling/receipt_actions.h"
#include "screens/selling/receipt_card.h"
#include "screens/selling/sale_payment.h"
#include "screens/shared/sales_common.h"
#include "services/api_client.h"
#include "services/session.h"
#include "widgets/dialogs/sheet_dialog.h"
#include "widgets/forms/number_input.h"
#include "widgets/badges/icon_badge.h"
#include "widgets/buttons/busy_button.h"
#include "widgets/dialogs/confirm_dialog.h"
#include "widgets/feedback/async_view.h"
#include "widgets/feedback/error_box.h"
#include "widgets/feedback/live_view.h"
#include "widgets/feedback/notice_box.h"
#include "widgets/feedback/toast_host.h"
#include "widgets/forms/text_field.h"
#include "widgets/layout/app_card.h"
#include "widgets/layout/constrained.h"
#include "widgets/layout/flow_layout.h"
#include "widgets/layout/sheet_body.h"
#include "widgets/stock_kit.h"
#include "widgets/theme/app_icons.h"
#include "widgets/theme/app_theme.h"

// Takes string literals only; a name made at run time is joined on, as in S("mode_") + key.
#define S QStringLiteral

// --- the payment check ---------------------------------------------------------------------------

ConvertCheck convertBody(const QString& mode, const QString& amountText, double total, bool hasCustomer,
                         bool canUdhaar, const QString& method, const QString& accountCode) {
  // No value means paid in full and goes into the body as an empty QVariant, while 0 means nothing
  // is paid now. The two must stay apart, as the permission check below skips the first and tests
  // the second.
  std::optional<double> paid;
  if (mode == QLatin1String("udhaar")) paid = 0.0;
  if (mode == QLatin1String("partial")) {
    bool ok = false;
    // An empty text fails the conversion, so it gives the same message. The conversion accepts
    // words such as "inf" and "nan", which is why the result is tested for being finite.
    const double typed = amountText.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(typed) || typed < 0) return {std::nullopt, S("Enter the amount paid")};
    // More than the total is cut to it: 600 typed against 500 sends 500.
    paid = typed > total ? total : typed;
  }
  // This goes by the mode and not by the amount, so a part payment that covers the whole total
  // needs a customer too.
  if (mode != QLatin1String("full") && !hasCustomer)
    return {std::nullopt, S("Udhaar needs a saved customer on the quotation.")};
  // The margin lets a shortfall of rounding size pass as full. At a total of 100 the limit is
  // 99.991: 99.995 is taken as paid in full, 99.99 is not.
  if (paid && *paid < total - 0.009 && !canUdhaar)
    return {std::nullopt, S("The full amount must be paid. You cannot sell on udhaar.")};
  Row body{{S("paid"), paid ? QVariant(*paid) : QVariant()}, {S("method"), method}, {S("account_code"), accountCode}};
  return {body, QString()};
}

// --- the sheet -----------------------------------------------------------------------------------

ConvertSheet::ConvertSheet(const Row& quotation, QWidget* parent)
    : QWidget(parent), _quote(quotation),
      _hasCustomer(!asStr(quotation.value(S("customer_uid"))).trimmed().isEmpty()),
      _canUdhaar(Session::instance().can(S("sale.udhaar"))) {
  setObjectName(S("convertSheet"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* body = new SheetBody(S("Make the sale"));
  outer->addWidget(body);

  _total = new QLabel();
  _total->setObjectName(S("convertTotal"));
  _total->setTextFormat(Qt::PlainText);
  _total->setProperty("look", S("strong"));
  body->addWidget(_total);

  // The slot holds the message's place between the total and the chips, while refresh() deletes
  // and remakes the box inside it.
  _errorSlot = new QWidget();
  auto* slot = new QVBoxLayout(_errorSlot);
  slot->setContentsMargins(0, 0, 0, 0);
  _errorSlot->hide();
  body->addWidget(_errorSlot);

  auto* chipBox = new QWidget();
  auto* flow = new FlowLayout(chipBox, 8, 8);
  // Both other modes can leave money owing, so they need a saved customer as well as the right to
  // sell on udhaar. convertBody() tests the same two conditions again on saving.
  QStringList modes{S("full")};
  if (_hasCustomer && _canUdhaar) modes << S("partial") << S("udhaar");
  for (const QString& key : modes) {
    auto* chip = new QPushButton();
    chip->setObjectName(S("mode_") + key);
    chip->setProperty("kind", S("chip"));
    // The key is kept on the chip itself: refresh() compares it with _mode, and retranslate()
    // makes the chip's words from it.
    chip->setProperty("value", key);
    chip->setCheckable(true);
    connect(chip, &QPushButton::clicked, this, [this, key] { setMode(key); });
    flow->addWidget(chip);
    _chips << chip;
  }
  body->addWidget(chipBox);

  _note = new QLabel();
  _note->setObjectName(S("udhaarNote"));
  _note->setWordWrap(true);
  _note->setProperty("look", S("muted"));
  _note->setVisible(!_canUdhaar);
  body->addWidget(_note);

  _amount = new TextField(S("Amount paid"), S("cash"));
  _amount->setObjectName(S("amountField"));
  NumberRule paid = SalePayment::paidRule();
  // Part paid with nothing typed is said under the amount on saving, as a figure it refuses is.
  paid.required = true;
  paid.blank = S("Enter the amount paid");
  NumberInput::attach(_amount->edit(), paid);
  body->addWidget(_amount);
  // An amount above the total makes the sale paid in full: said under the amount as it is typed.
  _kept = new QLabel();
  _kept->setObjectName(S("amountKept"));
  _kept->setTextFormat(Qt::PlainText);
  _kept->setWordWrap(true);
  _kept->setProperty("look", S("muted"));
  body->addWidget(_kept);
  // What is paid now and the udhaar left, as the checkout's totals show them.
  _owing = new QWidget();
  _owing->setObjectName(S("convertOwing"));
  QGridLayout* owing = SalePayment::amountGrid(_owing);
  std::tie(_paidCaption, _paidNow) = SalePayment::amountRow(owing, 0, "");
  std::tie(_leftCaption, _udhaarLeft) = SalePayment::amountRow(owing, 1, "warn");
  _paidNow->setObjectName(S("convertPaidNow"));
  _udhaarLeft->setObjectName(S("convertUdhaarLeft"));
  body->addWidget(_owing);
  // Where part payment and udhaar are offered, what they bring keeps its room in every choice,
  // so choosing one moves nothing under the pointer, and the words of an amount above the total
  // come and go in room of their own. The accounts come last: udhaar, which takes no money in,
  // takes them away from under nothing.
  const bool offered = _chips.size() > 1;
  // With the full chip alone no press can bring these three in, so they give up their room instead
  // of leaving a gap.
  for (QWidget* w : {static_cast<QWidget*>(_amount), static_cast<QWidget*>(_kept), _owing}) {
    // sizePolicy() returns a copy, so the change counts only once it is set back.
    QSizePolicy room = w->sizePolicy();
    room.setRetainSizeWhenHidden(offered);
    w->setSizePolicy(room);
  }
  // The words and figures below follow each change of the text, before anything is saved.
  connect(_amount->edit(), &QLineEdit::textChanged, this, &ConvertSheet::sayPaid);

  // Code and method arrive together and are kept as a pair. done() sends the last pair in every
  // mode, also for udhaar, where the chips are hidden.
  _accounts = new PayAccountChips(_code, [this](const QString& code, const QString& method) {
    _code = code;
    _method = method;
  }, S("Received into"));
  _accounts->setObjectName(S("convertAccounts"));
  body->addWidget(_accounts);

  // Ctrl+Enter saves from any field or chip, as the checkout does.
  SalePayment::saveOnCtrlEnter(this, Qt::WidgetWithChildrenShortcut, [this] { done(); });

  _save = new QPushButton();
  _save->setObjectName(S("convertSave"));
  _save->setProperty("kind", S("primary"));
  _save->setIcon(AppIcons::icon(S("check"), AppTheme::color(AppTheme::white), AppTheme::color(AppTheme::hint), 18));
  _save->setMinimumHeight(48);
  connect(_save, &QPushButton::clicked, this, [this] { done(); });
  // Out of the scrolling part: one press saves, at any window height.
  body->setFooter(_save);
  // Kept for done(), which scrolls a refusal into view through it.
  _body = body;
  // These two come last, as they write to nearly everything made above: first the words, then what
  // the current mode shows or hides.
  retranslate();
  refresh();
}

void ConvertSheet::setMode(const QString& mode) {
  // Read before _mode changes, to tell entering part payment from pressing its chip again.
  const bool wasPartial = _mode == QLatin1String("partial");
  _mode = mode;
  refresh();
  // Follows refresh(), which has made the field visible. Pressing the chip a second time does not
  // pull the focus back.
  if (_mode == QLatin1String("partial") && !wasPartial) _amount->edit()->setFocus(Qt::OtherFocusReason);
}

// Brings the whole sheet in line with _mode and _error. It can be called at any time, since it
// works from those two alone and keeps nothing of the earlier state.
void ConvertSheet::refresh() {
  // Every chip is set, not just the new one: a checkable button flips itself when clicked, so
  // pressing the chosen chip again would otherwise leave none checked.
  for (QPushButton* chip : _chips) chip->setChecked(chip->property("value").toString() == _mode);
  _amount->setVisible(_mode == QLatin1String("partial"));
  _owing->setVisible(_mode != QLatin1String("full"));
  sayPaid();
  _accounts->setVisible(_mode != QLatin1String("udhaar"));
  if (_errorBox) {
    // Deleted at once and not later, so the slot's layout never holds the old message beside the
    // new one.
    delete _errorBox;
    _errorBox = nullptr;
  }
  if (!_error.isEmpty()) {
    _errorBox = new ErrorBox(_error);
    _errorBox->setObjectName(S("convertError"));
    _errorSlot->layout()->addWidget(_errorBox);
    // Shown explicitly, since done() scrolls to the box as soon as refresh() returns.
    _errorBox->show();
  }
  _errorSlot->setVisible(!_error.isEmpty());
}

// Rewrites the hint and the two money rows from the field, the mode and the total. It runs on
// every edit, so it must not write to the amount field, whose textChanged would call it again.
void ConvertSheet::sayPaid() {
  const QString currency = Session::instance().currency();
  const double total = asDouble(_quote.value(S("total")));
  const std::optional<double> typed = NumberInput::of(_amount->edit())->value();
  const bool partial = _mode == QLatin1String("partial");
  // The words stand in their label while it is hidden, so the room it keeps is theirs.
  _kept->setText(SalePayment::keptWords(total));
  _kept->setVisible(partial && SalePayment::above(typed, total));
  // Nothing typed for a part payment is no amount yet, and paid in full shows neither row.
  const bool blank = _amount->edit()->text().trimmed().isEmpty();
  std::optional<double> paid;
  // In full mode paid stays without a value, and both rows then show the dash. With 200 paid of
  // 500 the rows show 200 and 300.
  if (_mode != QLatin1String("full")) paid = SalePayment::paidNow(_mode, blank ? std::nullopt : typed, total);
  const QString none = S("-");
  _paidCaption->setText(::tr("Paid now"));
  _leftCaption->setText(::tr("Udhaar"));
  _paidNow->setText(paid ? Fmt::money(*paid, currency) : none);
  // Rounded after the subtraction, which can leave a binary remainder: 0.3 - 0.1 comes out
  // slightly under 0.2.
  _udhaarLeft->setText(paid ? Fmt::money(Money::round2(total - *paid), currency) : none);
}

void ConvertSheet::retranslate() {
  const QString currency = Session::instance().currency();
  _total->setText(::tr(S("Total {amount}"), {{"amount", Fmt::money(_quote.value(S("total")), currency)}}));
  for (QPushButton* chip : _chips) chip->setText(::tr(SalePayment::label(chip->property("value").toString())));
  _note->setText(::tr(S("The full amount is paid now. Ask the owner if you need to sell on udhaar.")));
  _amount->labelText()->setText(::tr(S("Amount paid ({currency})"), {{"currency", currency}}));
  _save->setText(::tr(S("Save sale")));
  // The captions and the words on an amount above the total are set there, so a change of language
  // has to pass through it.
  sayPaid();
}

void ConvertSheet::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(e);
}

// Both the save button and Ctrl+Enter end here. The fields' own rules are asked first, then
// convertBody() judges the payment as a whole; only a body that passes both leaves the sheet.
void ConvertSheet::done() {
  // A figure refused under the amount is told there, comes into view with the keys, and sends
  // nothing.
  if (!NumberInput::readyToSave(this)) return;
  const ConvertCheck check = convertBody(_mode, _amount->edit()->text(), asDouble(_quote.value(S("total"))), _hasCustomer,
                                         _canUdhaar, _method, _code);
  if (!check.body) {
    _error = check.error;
    refresh();
    // The box exists only after refresh() has made it from _error, so the scrolling has to follow.
    if (_errorBox) _body->reveal(_errorBox);
    return;
  }
  _error.clear();
  // Sent before the sheet is closed, while it is still whole. Listeners and the sheet's result get
  // the same body; convert() waits for the result.
  emit finished(*check.body);
  closeSheet(this, QVariant(*check.body));
}

// --- the screen ----------------------------------------------------------------------------------

namespace {
// A quotation opens over the list of quotations and over the counter that has just saved it.
const Pages::Registration page(PageId::quotation, "Quotation", Pages::over,
    [](const PageArgs& a, QWidget*) { return new QuotationDetailScreen(a.uid); });

QPushButton* outlinedRed(const QString& text, const QString& name) {
  auto* b = new QPushButton(text);
  b->setObjectName(name);
  b->setProperty("kind", S("outline"));
  const QColor red = AppTheme::color(AppTheme::error);
  b->setIcon(AppIcons::icon(S("delete"), red, AppTheme::color(AppTheme::hint), 18));
  // The style sheet colours the words only; the icon carries its own red, and another colour for
  // when the button is disabled.
  b->setStyleSheet(S("QPushButton { color: %1; }").arg(AppTheme::toneInk(Tone::bad).name()));
  b->setMinimumHeight(44);
  return b;
}
}  // namespace

QuotationDetailScreen::QuotationDetailScreen(const QString& uid, QWidget* parent) : RecordPage(uid, parent) {
  setObjectName(S("quotationDetailScreen"));
  setProperty("look", S("surface"));
  setAttribute(Qt::WA_StyledBackground);
  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(0, 0, 0, 0);
  page->setSpacing(0);
  _bar = new BackBar(S("Quotation"), this);
  page->addWidget(_bar);
  const QString path = S("/quotations/") + uid;
  // The fetch captures the path by value, so it needs nothing of the screen while it runs.
  _view = new AsyncView([path] { return ApiClient::instance().get(path); },
                        [this](const QVariant& value, AsyncView*) { return build(value); });
  _view->setObjectName(S("quotationDetailView"));
  page->addWidget(_view, 1);
  // Made after _view, because onDataChanged() reloads through it.
  _reload = std::make_unique<DataBusReload>(this, [this] { onDataChanged(); });
}

QuotationDetailScreen::~QuotationDetailScreen() = default;

Row QuotationDetailScreen::asDoc(const Row& quotation) {
  // The label goes into a copy, so the loaded quotation keeps the fields it came with.
  Row doc = quotation;
  doc.insert(S("doc_label"), S("Quotation"));
  return doc;
}

// An empty answer means nothing stands in the way: the quotation is no longer open, or no item is
// marked short. build() uses the text twice, as the notice and as the reason to disable the
// convert button. The marks come with the record; no stock is compared here.
QString QuotationDetailScreen::shortText(const Row& quotation) {
  if (asStr(quotation.value(S("status"))) != QLatin1String("open")) return QString();
  QStringList parts;
  for (const QVariant& v : asList(quotation.value(S("items")))) {
    const Row item = asMap(v);
    if (!asBool(item.value(S("short")))) continue;
    parts << ::tr(S("{name} (only {qty} in stock)"),
                  {{"name", asStr(item.value(S("name")))},
                   {"qty", Fmt::levelsQty(item.value(S("stock")), shownLevels(Fmt::itemLevels(item)))}});
  }
  if (parts.isEmpty()) return QString();
  return ::tr(S("Not enough stock: {items}. Add stock first."), {{"items", parts.join(S(", "))}});
}

void QuotationDetailScreen::onDataChanged() {
  // While a delete is under way the record may already be gone, so it is not asked for again.
  if (_deleting) return;
  _view->reload(false);
}

// Runs for every answer and returns a complete new column. The button members always refer to the
// latest column, so each is cleared before it may be set again.
QWidget* QuotationDetailScreen::build(const QVariant& value) {
  const Row quote = asMap(value);
  const Session& s = Session::instance();
  const bool open = asStr(quote.value(S("status"))) == QLatin1String("open");
  // An open quotation has no sale to show: the map is then empty, which also rules out the view
  // button below.
  const Row sale = asMap(quote.value(S("sale")));
  auto* column = new QWidget();
  column->setObjectName(S("quotationDetailColumn"));
  auto* list = new QVBoxLayout(column);
  list->setContentsMargins(0, 0, 0, 0);
  list->setSpacing(AppTheme::spaceM);

  auto* status = new QWidget();
  auto* statusRow = new QHBoxLayout(status);
  statusRow->setContentsMargins(0, 0, 0, 0);
  statusRow->setSpacing(AppTheme::spaceM);
  statusRow->addWidget(new IconBadge(open ? S("quote") : S("check_circle"), open ? Tone::info : Tone::ok, 40));
  const QString saleRef = asStr(sale.value(S("ref")));
  auto* statusText = new QLabel(open ? ::tr(S("Open quotation. No stock has left the shop."))
                                     : ::tr(S("Sold as {ref}."), {{"ref", saleRef.isEmpty() ? ::tr(S("a sale")) : saleRef}}));
  statusText->setObjectName(S("quotationStatusText"));
  statusText->setTextFormat(Qt::PlainText);
  statusText->setWordWrap(true);
  statusRow->addWidget(statusText, 1);
  auto* statusCard = new AppCard(status);
  statusCard->setObjectName(S("quotationStatus"));
  list->addWidget(statusCard);

  const QString shortage = shortText(quote);
  if (!shortage.isEmpty()) {
    auto* warn = new NoticeBox(shortage, Tone::warn);
    warn->setObjectName(S("quotationShort"));
    // shortText() has already translated the sentence and filled in names and quantities, so the
    // box must take it as it stands.
    warn->setTranslated(false);
    list->addWidget(warn);
  }

  // Neither branch below is sure to run, and setBusy() would otherwise reach for a button of the
  // previous column.
  _convertButton = nullptr;
  _viewSale = nullptr;
  // Making the sale takes the right to quotations and the right to add sales. Without both, an
  // open quotation goes on to the next branch, which asks for a sale.
  if (open && s.can(S("quotations")) && s.can(S("sales.add"))) {
    _convertButton = new BusyButton(S("Turn into a sale"), [this] { convert(); }, S("cart"));
    _convertButton->setObjectName(S("convertButton"));
    _convertButton->setMinimumHeight(50);
    // A reload can arrive while the post is running; the new button takes over the busy state
    // instead of offering a second press.
    _convertButton->setBusy(_busy);
    _convertButton->setEnabled(shortage.isEmpty());
    list->addWidget(_convertButton);
  } else if (!sale.isEmpty() && s.can(S("sales"))) {
    _viewSale = new QPushButton(::tr(S("View sale {ref}"), {{"ref", saleRef}}));
    _viewSale->setObjectName(S("viewSaleButton"));
    _viewSale->setProperty("kind", S("primary"));
    _viewSale->setIcon(AppIcons::icon(S("receipt"), AppTheme::color(AppTheme::white), AppTheme::color(AppTheme::hint), 18));
    _viewSale->setMinimumHeight(48);
    // Copied for the click, as the sale's map ends with this call.
    const QString saleUid = asStr(sale.value(S("uid")));
    connect(_viewSale, &QPushButton::clicked, this,
            [this, saleUid] { Pages::open(this, PageId::sale, PageArgs::record(saleUid)); });
    list->addWidget(_viewSale);
  }

  const Row doc = asDoc(quote);
  list->addWidget(new ReceiptActions(doc));
  list->addWidget(new ReceiptCard(doc));
  _deleteButton = nullptr;
  if (s.can(S("quotations.delete"))) {
    _deleteButton = outlinedRed(::tr(S("Delete quotation")), S("deleteQuotationButton"));
    _deleteButton->setEnabled(!_busy);
    connect(_deleteButton, &QPushButton::clicked, this, [this] { remove(); });
    list->addWidget(_deleteButton);
  }
  list->addStretch(1);

  QScrollArea* scroll = recordScroll(column, 560);
  scroll->setObjectName(S("quotationDetailScroll"));
  return scroll;
}

// Remembers the state for buttons built later and applies it to those on show. Either button can
// be null, depending on the user's rights and on whether the quotation is open.
void QuotationDetailScreen::setBusy(bool busy) {
  _busy = busy;
  if (_convertButton) _convertButton->setBusy(busy);
  if (_deleteButton) _deleteButton->setEnabled(!busy);
}

// The future ends when the sheet is closed without saving, when the post fails, or when the
// opening of the new sale has ended. A call while busy or before the record is loaded opens no
// sheet and returns a finished future.
QFuture<void> QuotationDetailScreen::convert() {
  if (_busy || !_view->hasData()) return Futures::done();
  const Row quote = asMap(_view->data());
  auto* sheet = new ConvertSheet(quote);
  _sheet = sheet;
  // The screen can be closed while the sheet is open or the post is running; this pointer then
  // turns null, and each later step asks it first.
  QPointer<QuotationDetailScreen> self(this);
  // A QPromise cannot be copied, but several closures must be able to end it, so they share one.
  auto ended = std::make_shared<QPromise<void>>();
  ended->start();
  auto finish = [self, ended] {
    if (self) self->setBusy(false);
    ended->finish();
  };
  showSheet(this, sheet).then(this, [self, ended, finish](const std::optional<QVariant>& body) {
    // No body means the sheet was closed without saving, and a screen gone or hidden starts no
    // sale. Busy is not set yet at this point, so ending the promise is enough.
    if (!body || !self || !self->isVisible()) {
      ended->finish();
      return;
    }
    self->setBusy(true);
    ApiClient::instance()
        .post(S("/quotations/") + self->_uid + S("/convert"), *body)
        .then(self.data(),
              [self](const QVariant& answer) -> QFuture<void> {
                if (!self) return Futures::done();
                const Row made = asMap(answer);
                showToast(self, ::tr(S("Sale {no} saved."), {{"no", asStr(made.value(S("no")))}}));
                // The opening's own future is returned and unwrapped, so the screen stays busy
                // until that has ended too.
                return Pages::open(self, PageId::sale, PageArgs::record(asStr(made.value(S("uid")))));
              })
        .unwrap()
        .then(self.data(), [finish] { finish(); })
        .onFailed(self.data(), [self, finish] {
          // A failure of the post or of the opening skips the steps between and lands here. The
          // handler runs while the exception is being handled, which is what lets
          // current_exception() find it.
          if (self) showError(self, std::current_exception());
          finish();
        });
  });
  return ended->future();
}

// askDelete() gets the question, the path and the closing words. Only the title is translated
// here, because the reference is filled into it.
QFuture<void> QuotationDetailScreen::remove() {
  const QString ref = asStr(asMap(_view->data()).value(S("ref")));
  return askDelete(::tr(S("Delete {ref}?"), {{"ref", ref}}), S("The quotation will be removed. Stock does not change."),
                   S("/quotations/") + _uid, S("Quotation deleted."));
}

namespace {
// The counter opens a quotation it has just saved here.
[[maybe_unused]] const bool quotationPage = [] {
  // Runs once while the program starts; the constant exists only to make that happen. The counter
  // calls the function stored here and so needs no knowledge of this screen's class.
  PosPages::installed().quotation = [](QWidget* context, const QString& uid) {
    return Pages::open(context, PageId::quotation, PageArgs::record(uid));
  };
  return true;
}();
}  // namespace
