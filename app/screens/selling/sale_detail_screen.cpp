/*
 * Shows one saved sale and lets it be paid or deleted. The AsyncView runs the loader and hands its
 * value to build, which makes a whole new column of notice, buttons and receipt for each result; a
 * change of the shop's data comes in through onDataChanged and starts that round again. The button
 * pointers therefore refer to the latest column and may be null. receive and remove work from the
 * data the view holds at that moment.
 */
#include "screens/selling/sale_detail_screen.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/fmt.h"
#include "core/futures.h"
#include "core/lang.h"
#include "screens/nav/pages.h"
#include "screens/shared/pay_sheet.h"
#include "screens/selling/receipt_actions.h"
#include "screens/selling/receipt_card.h"
#include "screens/shared/sales_common.h"
#include "selling/receipt.h"
#include "services/api_client.h"
#include "services/session.h"
#include "widgets/dialogs/confirm_dialog.h"
#include "widgets/feedback/async_view.h"
#include "widgets/feedback/live_view.h"
#include "widgets/feedback/notice_box.h"
#include "widgets/feedback/toast_host.h"
#include "widgets/layout/constrained.h"
#include "widgets/theme/app_icons.h"
#include "widgets/theme/app_theme.h"

// Defined after the includes, so that this one-letter macro can't replace an S inside the headers.
// It takes string literals only, not variables.
#define S QStringLiteral

namespace {
// A saved sale opens as its own page from the sales list, a quotation, the books and the dashboard.
const Pages::Registration page(PageId::sale, "Sale", Pages::over,
    [](const PageArgs& a, QWidget*) { return new SaleDetailScreen(a.uid); });

// The text is shown as given, so callers translate it first. The button has no parent until a
// layout takes it in.
QPushButton* outlined(const QString& text, const QString& icon, const QColor& ink, const QString& name) {
  auto* b = new QPushButton(text);
  b->setObjectName(name);
  b->setProperty("kind", S("outline"));
  b->setIcon(AppIcons::icon(icon, ink, AppTheme::color(AppTheme::hint), 18));
  b->setMinimumHeight(44);
  return b;
}
}  // namespace

// One function for the whole program, made empty on the first call. It is returned by reference,
// so assigning to the result installs a sheet for every sale page.
SaleDetailScreen::ReceivePayment& SaleDetailScreen::receivePayment() {
  static ReceivePayment sheet;
  return sheet;
}

SaleDetailScreen::SaleDetailScreen(const QString& uid, std::function<QFuture<QVariant>()> load, QWidget* parent)
    : RecordPage(uid, parent) {
  setObjectName(S("saleDetailScreen"));
  setProperty("look", S("surface"));
  setAttribute(Qt::WA_StyledBackground);
  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(0, 0, 0, 0);
  page->setSpacing(0);
  _bar = new BackBar(S("Sale"), this);
  page->addWidget(_bar);
  const QString path = S("/sales/") + uid;
  // The path is captured by value, as the loader runs again on reloads, long after this
  // constructor has returned.
  if (!load) load = [path] { return ApiClient::instance().get(path); };
  _view = new AsyncView(load,
                        [this](const QVariant& value, AsyncView*) { return build(value); });
  _view->setObjectName(S("saleDetailView"));
  page->addWidget(_view, 1);
  // Made after _view, which its callback uses through onDataChanged.
  _reload = std::make_unique<DataBusReload>(this, [this] { onDataChanged(); });
}

// Defined here rather than in the class, because unique_ptr needs the full DataBusReload type
// where it is destroyed and the header declares that class in advance.
SaleDetailScreen::~SaleDetailScreen() = default;

void SaleDetailScreen::onDataChanged() {
  // The sale is on its way out: asking for it again would only show "not found".
  if (_deleting) return;
  _view->reload(false);
}

QWidget* SaleDetailScreen::build(const QVariant& value) {
  const Row sale = asMap(value);
  const Session& s = Session::instance();
  auto* column = new QWidget();
  column->setObjectName(S("saleDetailColumn"));
  auto* list = new QVBoxLayout(column);
  list->setContentsMargins(0, 0, 0, 0);
  list->setSpacing(AppTheme::spaceM);

  // Cleared before the checks, so that receiveButton() gives null when this load adds no button,
  // for example once the sale has been paid.
  _receiveButton = nullptr;
  if (moneyOwed(sale.value(S("due")))) {
    const QString owed = Fmt::money(sale.value(S("due")), Receipt::currency(sale));
    auto* notice = new NoticeBox(::tr(S("Udhaar {amount} on this sale"), {{"amount", owed}}), Tone::warn, QString(),
                                 S("wallet"));
    notice->setObjectName(S("saleDueNotice"));
    // The words are already translated and hold an amount, so they are no key to look up again.
    notice->setTranslated(false);
    list->addWidget(notice);
    // A sale without a customer has nobody to take the payment from: the notice still shows, but
    // no button, and receive would return at once.
    const bool hasCustomer = !asStr(sale.value(S("customer_uid"))).trimmed().isEmpty();
    if (hasCustomer && s.can(S("customers.add"))) {
      _receiveButton = outlined(::tr(S("Receive payment")), S("cash"), AppTheme::color(AppTheme::darkGreen),
                                S("receivePaymentButton"));
      connect(_receiveButton, &QPushButton::clicked, this, [this] { receive(); });
      list->addWidget(_receiveButton);
    }
  }
  list->addWidget(new ReceiptActions(sale));
  list->addWidget(new ReceiptCard(sale));
  _deleteButton = nullptr;
  if (s.can(S("sales.delete"))) {
    _deleteButton = outlined(::tr(S("Delete sale")), S("delete"), AppTheme::color(AppTheme::error), S("deleteSaleButton"));
    QPalette pal = _deleteButton->palette();
    pal.setColor(QPalette::ButtonText, AppTheme::toneInk(Tone::bad));
    _deleteButton->setPalette(pal);
    // A colour in the button's own style sheet wins over one from a wider sheet, which the palette
    // entry alone would not.
    _deleteButton->setStyleSheet(S("QPushButton { color: %1; }").arg(AppTheme::toneInk(Tone::bad).name()));
    // A load that ends while the page is busy makes a new button, which setBusy had no chance to
    // disable.
    _deleteButton->setEnabled(!_busy);
    connect(_deleteButton, &QPushButton::clicked, this, [this] { remove(); });
    list->addWidget(_deleteButton);
  }
  list->addStretch(1);

  QScrollArea* scroll = recordScroll(column, 520);
  scroll->setObjectName(S("saleDetailScroll"));
  return scroll;
}

// The flag is stored as well as applied, so the next build can read it. There is no button before
// the first load or without the right to delete.
void SaleDetailScreen::setBusy(bool busy) {
  _busy = busy;
  if (_deleteButton) _deleteButton->setEnabled(!busy);
}

// Fetches the customer's current row first and opens the payment sheet with that, since the sale
// gives only the customer's uid.
QFuture<void> SaleDetailScreen::receive() {
  const Row sale = asMap(_view->data());
  const QString customerUid = asStr(sale.value(S("customer_uid"))).trimmed();
  if (customerUid.isEmpty()) return Futures::done();
  QPointer<SaleDetailScreen> self(this);
  // The first step returns a future of its own, so unwrap makes the whole chain wait for the sheet
  // to finish, not just to open. Its yes or no is then dropped. A failure in the fetch or in the
  // sheet ends in the one handler below, which shows it.
  return ApiClient::instance()
      .get(S("/customers/") + customerUid)
      .then(this,
            [self](const QVariant& customer) -> QFuture<bool> {
              // The page may have been closed while the customer was on its way; then no sheet
              // opens.
              if (!self) return QtFuture::makeReadyFuture(false);
              // The counter's own payment sheet when it has installed one, else the one of the
              // customer pages.
              if (receivePayment()) return receivePayment()(self, asMap(customer));
              return receivePaymentSheet(self, asMap(customer));
            })
      .unwrap()
      .then([](bool) {})
      .onFailed(this, [self] {
        if (self) showError(self, std::current_exception());
      });
}

// The ref serves only the wording of the question. What is deleted is set by _uid, the same path
// the sale is loaded from by default.
QFuture<void> SaleDetailScreen::remove() {
  const QString ref = asStr(asMap(_view->data()).value(S("ref")));
  return askDelete(::tr(S("Delete {ref}?"), {{"ref", ref}}),
                   S("The items go back into stock (the same batches) and the payment of this sale is removed. "
                     "This cannot be undone."),
                   S("/sales/") + _uid, S("Sale deleted. Stock is back."));
}
