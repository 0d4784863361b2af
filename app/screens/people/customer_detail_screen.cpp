/*
 * Shows one customer's page from the reply of the customer's ledger path. detailFrame() is given
 * build() as its callback; build() passes fill() to detailScroll(), and fill() starts from an
 * emptied column and puts in the summary, the buttons the session's rights allow, and the ledger.
 * Each fill also replaces _customer, the row that the payment and edit sheets and remove() read
 * later. A language change runs fill() again on the same holder with the data already loaded.
 */
#include "screens/people/customer_detail_screen.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/lang.h"
#include "screens/nav/pages.h"
#include "screens/shared/sales_common.h"
#include "screens/people/party_parts.h"
#include "screens/shared/pay_sheet.h"
#include "screens/people/payment_detail_screen.h"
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

CustomerDetailScreen::CustomerDetailScreen(const QString& uid, QWidget* parent) : QWidget(parent), _uid(uid) {
  setObjectName(QStringLiteral("customerDetail"));
  _live = detailFrame(this, QStringLiteral("customers"), QStringLiteral("Customer"), QStringLiteral("Customers"),
                      QStringLiteral("/customers/") + uid + QStringLiteral("/ledger"),
                      [this](const QVariant& reply, QWidget* under) { return build(reply, under); });
}

QWidget* CustomerDetailScreen::build(const QVariant& reply, QWidget* under) {
  // The reply is captured by value, so the callback does not depend on the reference build() was
  // given.
  return detailScroll(_holder, [this, reply](QWidget* holder) { fill(holder, reply); }, QStringLiteral("customerScroll"),
                      under);
}

void CustomerDetailScreen::fill(QWidget* holder, const QVariant& reply) {
  QVBoxLayout* column = emptiedColumn(holder);
  const Row data = asMap(reply);
  _customer = asMap(data.value(QStringLiteral("customer")));
  const Session& s = Session::instance();
  const double balance = asDouble(_customer.value(QStringLiteral("balance")));
  auto add = [column](QWidget* w) { column->addWidget(new Constrained(w)); };
  // A balance above zero is owed by the customer, one below zero is paid ahead. The label turns to
  // Advance paid only below minus kOwed, so an overpayment of up to kOwed still reads as Udhaar.
  add(summaryCard(_customer, QStringLiteral("person"),
                  {{QStringLiteral("Address"), asStr(_customer.value(QStringLiteral("address")))},
                   {QStringLiteral("Note"), asStr(_customer.value(QStringLiteral("note")))}},
                  balance >= -kOwed ? QStringLiteral("Udhaar (owes you)") : QStringLiteral("Advance paid")));

  if (s.can(QStringLiteral("customers.add"))) {
    QPushButton* receive = actionButton(QStringLiteral("Receive payment"), QStringLiteral("cash"), Look::filled,
                                        QStringLiteral("receivePayment"));
    // The sheet gets _customer as it stands at the click, not a copy from when the button was
    // made.
    connect(receive, &QPushButton::clicked, this, [this] { receivePaymentSheet(this, _customer); });
    add(receive);
  }
  const bool canEdit = s.can(QStringLiteral("customers.edit"));
  const bool canDelete = s.can(QStringLiteral("customers.delete"));
  if (canEdit || canDelete) {
    QList<QPushButton*> buttons;
    if (canEdit) {
      QPushButton* edit =
          actionButton(QStringLiteral("Edit"), QStringLiteral("edit"), Look::outline, QStringLiteral("editCustomer"));
      connect(edit, &QPushButton::clicked, this, [this] {
        editRecordSheet(this, QStringLiteral("/customers"), customerFields(), QStringLiteral("Edit customer"),
                        _customer, QStringLiteral("A customer with sales or payments is hidden instead."));
      });
      buttons << edit;
    }
    if (canDelete) {
      QPushButton* del = actionButton(QStringLiteral("Delete"), QStringLiteral("delete"), Look::danger,
                                      QStringLiteral("deleteCustomer"));
      connect(del, &QPushButton::clicked, this, &CustomerDetailScreen::remove);
      buttons << del;
    }
    add(buttonRow(buttons));
  }

  ledgerSection(column, asList(data.value(QStringLiteral("entries"))), [this](const Row& entry) -> std::function<void()> {
    const QString uid = asStr(entry.value(QStringLiteral("uid")));
    // An empty function is returned for an entry that is no payment or has no uid. A payment with
    // uid p9 opens PaymentDetailScreen for p9.
    if (asStr(entry.value(QStringLiteral("kind"))) != QLatin1String("payment") || uid.isEmpty()) return {};
    return [this, uid] { Pages::push(this, new PaymentDetailScreen(uid)); };
  });
  column->addStretch(1);
}

void CustomerDetailScreen::remove() {
  // The path uses the uid the page was opened with; the name comes from the last reply.
  deleteParty(this, QStringLiteral("/customers/") + _uid, asStr(_customer.value(QStringLiteral("name"))),
              QStringLiteral("A customer with sales or payments is hidden instead, so the records stay correct."),
              QStringLiteral("Customer deleted."));
}

void CustomerDetailScreen::changeEvent(QEvent* e) {
  // The page is rebuilt after the event has reached every widget of the old one.
  if (e->type() == QEvent::LanguageChange && _holder && _live)
    QMetaObject::invokeMethod(
        this,
        [this] {
          // The holder may have been deleted between the event and this queued call; the QPointer
          // is then null and nothing is filled.
          if (_holder) fill(_holder, _live->view()->data());
        },
        Qt::QueuedConnection);
  QWidget::changeEvent(e);
}
