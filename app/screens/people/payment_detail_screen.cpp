/*
 * Loads one payment and shows it as a card of label and value rows, with either a note about its
 * sale or a delete button below. The LiveView fetches the reply and hands it to build(), which
 * makes the scroll area and holder; fill() then writes the rows. A language change fills the same
 * holder again from the reply the view already has. remove() asks first, sends the deletion, and
 * leaves the page only when that succeeds.
 */
#include "screens/people/payment_detail_screen.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/fmt.h"
#include "core/lang.h"
#include "screens/shared/sales_common.h"
#include "screens/shell/menu_pages.h"
#include "screens/people/party_parts.h"
#include "selling/pay_method.h"
#include "services/api_client.h"
#include "services/session.h"
#include "widgets/dialogs/confirm_dialog.h"
#include "widgets/feedback/live_view.h"
#include "widgets/feedback/toast_host.h"
#include "widgets/layout/app_card.h"
#include "widgets/layout/constrained.h"
#include "widgets/stock_kit.h"
#include "widgets/theme/app_theme.h"
#include "widgets/tiles/info_row.h"

// The page bar and the LiveView are made once and stay; only the content that build() returns
// depends on the reply.
PaymentDetailScreen::PaymentDetailScreen(const QString& uid, QWidget* parent) : QWidget(parent), _uid(uid) {
  setObjectName(QStringLiteral("paymentDetail"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(new MenuPageBar(QStringLiteral("Payment")));
  const QString path = QStringLiteral("/payments/") + uid;
  // The request captures the path by value, so it does not reach back into the page when it runs.
  _live = new LiveView([path] { return ApiClient::instance().get(path); },
                       [this](const QVariant& reply, AsyncView* view) { return build(reply, view); });
  column->addWidget(_live, 1);
}

// The reply is copied into the fill function, and detailScroll() sets _holder before calling it.
// From then on changeEvent() has something to refill.
QWidget* PaymentDetailScreen::build(const QVariant& reply, QWidget* under) {
  return PartyParts::detailScroll(_holder, [this, reply](QWidget* holder) { fill(holder, reply); }, QString(), under);
}

// Can run any number of times on the same holder, since emptiedColumn() first deletes what an
// earlier run added.
void PaymentDetailScreen::fill(QWidget* holder, const QVariant& reply) {
  QVBoxLayout* column = PartyParts::emptiedColumn(holder);
  const Row p = asMap(reply);
  const QString currency = Session::instance().currency();
  auto* card = new AppCard();
  card->setObjectName(QStringLiteral("paymentCard"));
  auto* body = new QWidget();
  auto* rows = new QVBoxLayout(body);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(AppTheme::spaceS);
  // Each row is named "pay_" plus its key, so the name stays the same whatever the label's
  // language. Values are plain text because notes and customer names may hold characters that look
  // like markup.
  auto add = [rows](const QString& key, const QString& label, const QString& value, bool bold = false,
                    const QColor& color = QColor()) {
    auto* row = new InfoRow(label, value, bold, color);
    row->setObjectName(QStringLiteral("pay_") + key);
    row->valueLabel()->setTextFormat(Qt::PlainText);
    rows->addWidget(row);
  };
  add(QStringLiteral("receipt"), QStringLiteral("Receipt"), asStr(p.value(QStringLiteral("ref"))));
  add(QStringLiteral("date"), QStringLiteral("Date"), dayText(p.value(QStringLiteral("date"))));
  // A payment without a customer name shows "-", so the row stays in place, unlike the sale and
  // note rows, which are left out when blank.
  add(QStringLiteral("customer"), QStringLiteral("Customer"), asStr(p.value(QStringLiteral("customer_name")), QStringLiteral("-")));
  add(QStringLiteral("method"), QStringLiteral("Method"), ::tr(payMethodLabel(p.value(QStringLiteral("method")))));
  const QString saleRef = asStr(p.value(QStringLiteral("sale_ref"))).trimmed();
  if (!saleRef.isEmpty()) add(QStringLiteral("sale"), QStringLiteral("For sale"), saleRef);
  const QString note = asStr(p.value(QStringLiteral("note"))).trimmed();
  if (!note.isEmpty()) add(QStringLiteral("note"), QStringLiteral("Note"), note);
  auto* line = new QFrame();
  line->setProperty("look", QStringLiteral("divider"));
  line->setFixedHeight(1);
  rows->addWidget(line);
  add(QStringLiteral("amount"), QStringLiteral("Amount"), Fmt::money(p.value(QStringLiteral("amount")), currency), true,
      AppTheme::toneInk(Tone::ok));
  // A missing or null balance adds no row, which keeps "not given" apart from a real zero.
  const QVariant balance = p.value(QStringLiteral("customer_balance"));
  // What the customer owes now, or what they paid ahead, each called so: never a balance below nothing.
  if (balance.isValid() && !balance.isNull()) {
    // 500 gives "Udhaar now" with 500, -200 gives "Advance now" with 200, and a remainder such as
    // 0.004 is written as exactly zero under "Balance now".
    const double now = asDouble(balance);
    if (now < -0.009) add(QStringLiteral("balance"), QStringLiteral("Advance now"), Fmt::money(-now, currency));
    else if (now > 0.009) add(QStringLiteral("balance"), QStringLiteral("Udhaar now"), Fmt::money(now, currency));
    else add(QStringLiteral("balance"), QStringLiteral("Balance now"), Fmt::money(0.0, currency));
  }
  card->setChild(body);
  column->addWidget(new Constrained(card));

  // The choice rests on sale_uid, not on the sale_ref shown above. With a sale the delete button
  // is never made, whatever the user's rights; without one it still needs the customers.delete
  // right.
  if (!asStr(p.value(QStringLiteral("sale_uid"))).trimmed().isEmpty()) {
    auto* withSale = new QLabel(::tr("This payment was taken with a sale. Delete the sale to remove it."));
    withSale->setObjectName(QStringLiteral("takenWithSale"));
    withSale->setProperty("look", QStringLiteral("muted"));
    withSale->setWordWrap(true);
    column->addWidget(new Constrained(withSale));
  } else if (Session::instance().can(QStringLiteral("customers.delete"))) {
    QPushButton* del = PartyParts::actionButton(QStringLiteral("Delete payment"), QStringLiteral("delete"),
                                                PartyParts::Look::danger, QStringLiteral("deletePayment"));
    connect(del, &QPushButton::clicked, this, &PaymentDetailScreen::remove);
    column->addWidget(new Constrained(del));
  }
  // The stretch takes up the spare height, so the cards keep to the top of a tall window.
  column->addStretch(1);
}

// Confirmation and deletion both finish later, so the uid is copied and the page is held through a
// guarded pointer that turns null if it is destroyed.
void PaymentDetailScreen::remove() {
  QPointer<PaymentDetailScreen> self(this);
  const QString uid = _uid;
  confirmDialog(this, QStringLiteral("Delete this payment?"), QStringLiteral("The customer will owe this amount again."),
                QStringLiteral("Delete"),
                ConfirmKind::danger)
      .then(this, [self, uid](bool yes) {
        if (!yes || !self || !self->isVisible()) return;
        apiCall(self, [uid] { return ApiClient::instance().del(QStringLiteral("/payments/") + uid); })
            .then(self, [self](std::optional<QVariant> reply) {
              // No reply means the deletion did not go through: the payment stays on screen, with
              // no toast and no leaving.
              if (!reply || !self || !self->isVisible()) return;
              // Shown on the window because leaveDetail() takes this page away next.
              showToast(self->window(), QStringLiteral("Payment deleted."));
              leaveDetail(self);
            });
      });
}

void PaymentDetailScreen::changeEvent(QEvent* e) {
  // The refill is queued because it deletes the holder's widgets, which may still be due this same
  // event. _holder is tested again inside, as it can be gone by the time the call runs. Before the
  // first reply there is no holder and nothing to do.
  if (e->type() == QEvent::LanguageChange && _holder)
    QMetaObject::invokeMethod(
        this,
        [this] {
          if (_holder) fill(_holder, _live->view()->data());
        },
        Qt::QueuedConnection);
  QWidget::changeEvent(e);
}
