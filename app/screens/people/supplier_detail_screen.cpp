/*
 * Shows one supplier: a summary card, the actions the user's rights allow, and the ledger.
 * detailFrame() sets up the page and loads the ledger reply, build() wraps it in a scroll area,
 * and fill() lays out the content and stores the record in _supplier. The button handlers read
 * _supplier and _uid when clicked, so they work on the record of the latest fill. Deleting the
 * supplier leaves the page, while deleting a payment from the ledger keeps it open.
 */
#include "screens/people/supplier_detail_screen.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/fmt.h"
#include "core/lang.h"
#include "screens/shared/sales_common.h"
#include "screens/people/party_parts.h"
#include "screens/shared/pay_sheet.h"
#include "screens/nav/pages.h"
#include "screens/shared/record_sheet.h"
#include "services/api_client.h"
#include "services/session.h"
#include "widgets/dialogs/confirm_dialog.h"
#include "widgets/feedback/live_view.h"
#include "widgets/feedback/toast_host.h"
#include "widgets/layout/constrained.h"
#include "widgets/stock_kit.h"
#include "widgets/theme/app_theme.h"

using namespace PartyParts;

// _live is nullptr when the user lacks the suppliers right, and then build() and fill() are never
// reached.
SupplierDetailScreen::SupplierDetailScreen(const QString& uid, QWidget* parent) : QWidget(parent), _uid(uid) {
  setObjectName(QStringLiteral("supplierDetail"));
  _live = detailFrame(this, QStringLiteral("suppliers"), QStringLiteral("Supplier"), QStringLiteral("Suppliers"),
                      QStringLiteral("/suppliers/") + uid + QStringLiteral("/ledger"),
                      [this](const QVariant& reply, QWidget* under) { return build(reply, under); });
}

// The reply is copied into the fill function; detailScroll() makes the holder, stores it in
// _holder and runs that function at once.
QWidget* SupplierDetailScreen::build(const QVariant& reply, QWidget* under) {
  return detailScroll(_holder, [this, reply](QWidget* holder) { fill(holder, reply); }, QStringLiteral("supplierScroll"),
                      under);
}

void SupplierDetailScreen::fill(QWidget* holder, const QVariant& reply) {
  QVBoxLayout* column = emptiedColumn(holder);
  const Row data = asMap(reply);
  // Stored before any button is made, because the pay, edit and delete handlers all take the
  // supplier from this member.
  _supplier = asMap(data.value(QStringLiteral("supplier")));
  const Session& s = Session::instance();
  // Picks the wording, as the card drops the sign: 500 reads "You owe" 500, and -300 reads "Paid
  // in advance" 300. A settled balance also falls under "You owe", with its near-zero amount.
  const double balance = asDouble(_supplier.value(QStringLiteral("balance")));
  auto add = [column](QWidget* w) { column->addWidget(new Constrained(w)); };
  add(summaryCard(_supplier, QStringLiteral("truck"),
                  {{QStringLiteral("Email"), asStr(_supplier.value(QStringLiteral("email")))},
                   {QStringLiteral("Address"), asStr(_supplier.value(QStringLiteral("address")))},
                   {QStringLiteral("Note"), asStr(_supplier.value(QStringLiteral("note")))}},
                  balance >= -kOwed ? QStringLiteral("You owe") : QStringLiteral("Paid in advance")));

  // Two rows: `first` for paying and adding stock, `second` for editing and deleting. Each right
  // adds its own button, and a row that stays empty is not added at all.
  QList<QPushButton*> first, second;
  if (s.can(QStringLiteral("suppliers.add"))) {
    QPushButton* pay = actionButton(QStringLiteral("Pay"), QStringLiteral("cash"), Look::filled, QStringLiteral("paySupplier"));
    connect(pay, &QPushButton::clicked, this, [this] { paySupplierSheet(this, _supplier); });
    first << pay;
  }
  if (s.can(QStringLiteral("purchases.add"))) {
    QPushButton* stock =
        actionButton(QStringLiteral("Add stock"), QStringLiteral("box"), Look::tonal, QStringLiteral("addStock"));
    // Passes this supplier's uid along as the record for the new purchase page.
    connect(stock, &QPushButton::clicked, this, [this] { Pages::open(this, PageId::newPurchase, PageArgs::record(_uid)); });
    first << stock;
  }
  if (s.can(QStringLiteral("suppliers.edit"))) {
    QPushButton* edit =
        actionButton(QStringLiteral("Edit"), QStringLiteral("edit"), Look::outline, QStringLiteral("editSupplier"));
    connect(edit, &QPushButton::clicked, this, [this] {
      editRecordSheet(this, QStringLiteral("/suppliers"), supplierFields(), QStringLiteral("Edit supplier"), _supplier,
                      QStringLiteral("A supplier with purchases or payments is hidden instead."));
    });
    second << edit;
  }
  if (s.can(QStringLiteral("suppliers.delete"))) {
    QPushButton* del =
        actionButton(QStringLiteral("Delete"), QStringLiteral("delete"), Look::danger, QStringLiteral("deleteSupplier"));
    connect(del, &QPushButton::clicked, this, &SupplierDetailScreen::remove);
    second << del;
  }
  if (!first.isEmpty()) add(buttonRow(first));
  if (!second.isEmpty()) add(buttonRow(second));

  // Read once per fill and copied into the tap function, so a change of rights shows in the ledger
  // only after the next fill.
  const bool seePurchases = s.can(QStringLiteral("purchases"));
  const bool deletePayments = s.can(QStringLiteral("suppliers.delete"));
  // Gets the bare column and not the add() helper, since ledgerSection() wraps and adds its
  // section itself.
  ledgerSection(column, asList(data.value(QStringLiteral("entries"))),
                    [this, seePurchases, deletePayments](const Row& entry) -> std::function<void()> {
                      const QString kind = asStr(entry.value(QStringLiteral("kind")));
                      const QString uid = asStr(entry.value(QStringLiteral("uid")));
                      // An entry without a uid has nothing to open or delete. Returning an empty
                      // function makes its tile ignore taps.
                      if (uid.isEmpty()) return {};
                      if (kind == QLatin1String("purchase") && seePurchases)
                        return [this, uid] { Pages::open(this, PageId::purchase, PageArgs::record(uid)); };
                      // Tapping a payment starts its deletion, so it takes both the delete right
                      // and the standalone flag. A payment without the flag falls through to the
                      // empty function.
                      if (kind == QLatin1String("payment") && deletePayments &&
                          asBool(entry.value(QStringLiteral("standalone"))))
                        return [this, entry] { deletePayment(entry); };
                      return {};
                    });
  column->addStretch(1);
}

// The shared flow asks, deletes and leaves the page; only the path and the words are the
// supplier's own.
void SupplierDetailScreen::remove() {
  deleteParty(this, QStringLiteral("/suppliers/") + _uid, asStr(_supplier.value(QStringLiteral("name"))),
              QStringLiteral("A supplier with purchases or payments is hidden instead, so the records stay correct."),
              QStringLiteral("Supplier deleted."));
}

// Uses the same two guarded steps as deleteParty(), but for one ledger payment, and does not leave
// the page afterwards. The uid is copied out first, so the later steps do not need the entry.
void SupplierDetailScreen::deletePayment(const Row& entry) {
  const QString currency = Session::instance().currency();
  const QString uid = asStr(entry.value(QStringLiteral("uid")));
  QPointer<SupplierDetailScreen> self(this);
  // The day as a date, so that the question names its month in a language switched to meanwhile.
  confirmDialog(this, QStringLiteral("Delete this payment?"), {}, QStringLiteral("{amount} paid on {date} will be removed."),
                {{QStringLiteral("amount"), Fmt::money(entry.value(QStringLiteral("credit")), currency)},
                 {QStringLiteral("date"), Fmt::parse(entry.value(QStringLiteral("date")))}},
                QStringLiteral("Delete"), ConfirmKind::danger)
      .then(this, [self, uid](bool yes) {
        if (!yes || !self || !self->isVisible()) return;
        apiCall(self, [uid] { return ApiClient::instance().del(QStringLiteral("/supplier-payments/") + uid); })
            .then(self, [self](std::optional<QVariant> reply) {
              // A failed deletion gives no reply, so it must not reach the success toast.
              if (!reply || !self || !self->isVisible()) return;
              showToast(self, QStringLiteral("Payment deleted."));
            });
      });
}

void SupplierDetailScreen::changeEvent(QEvent* e) {
  // The holder exists only after a first reply. The refill waits in the event queue because it
  // deletes the very widgets this event may still be travelling to, and it uses the view's present
  // data without asking the service again.
  if (e->type() == QEvent::LanguageChange && _holder && _live)
    QMetaObject::invokeMethod(
        this,
        [this] {
          if (_holder) fill(_holder, _live->view()->data());
        },
        Qt::QueuedConnection);
  QWidget::changeEvent(e);
}
