#include "screens/shared/pay_sheet.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include "core/fmt.h"
#include "core/lang.h"
#include "core/money.h"
#include "screens/shared/money_account_field.h"
#include "screens/shared/pay_account_chips.h"
#include "services/api_client.h"
#include "services/session.h"
#include "widgets/buttons/busy_button.h"
#include "widgets/dialogs/sheet_dialog.h"
#include "widgets/feedback/toast_host.h"
#include "widgets/forms/field_box.h"
#include "widgets/forms/number_input.h"
#include "widgets/layout/sheet_body.h"
#include "widgets/stock_kit.h"
#include "widgets/theme/app_icons.h"
#include "widgets/theme/app_theme.h"

namespace {
constexpr double kOwed = 0.009;
}

QString advanceWords(std::optional<double> amount, double balance, const QString& currency) {
  if (!amount) return {};
  const double advance = Money::round2(*amount - std::max(balance, 0.0));
  if (advance < 0.005) return {};
  return ::tr(QStringLiteral("{amount} will be kept as advance"), {{QStringLiteral("amount"), Fmt::money(advance, currency)}});
}

PaySheet::PaySheet(const Row& party, bool isSupplier, QWidget* parent)
    : QWidget(parent), _party(party), _supplier(isSupplier) {
  setObjectName(QStringLiteral("paySheet"));
  const QString name = asStr(party.value(QStringLiteral("name")));
  _body = new SheetBody(QString());
  _body->setTitle(isSupplier ? QStringLiteral("Pay {name}") : QStringLiteral("Receive from {name}"),
                  {{QStringLiteral("name"), name}});
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(_body);

  const double balance = asDouble(party.value(QStringLiteral("balance")));
  if (balance > kOwed) {
    _owes = new QLabel();
    _owes->setObjectName(QStringLiteral("owesLine"));
    _owes->setTextFormat(Qt::PlainText);
    _owes->setWordWrap(true);
    _owes->setStyleSheet(
        QStringLiteral("color: %1; font-weight: 700;").arg(AppTheme::toneInk(Tone::warn).name()));
    _body->addWidget(_owes);
  }

  const QColor iconInk = AppTheme::color(AppTheme::muted);
  _amount = new QLineEdit();
  _amount->setObjectName(QStringLiteral("payAmount"));
  // Nothing typed, or 0, is no payment: told under the amount, as the vouchers tell it.
  NumberInput::attach(_amount, NumberRule::payment());
  if (balance > 0) _amount->setText(numText(balance));
  _amountBox = new FieldBox(QString(), _amount);
  _amountBox->setPrefixPixmap(AppIcons::pixmap(QStringLiteral("cash"), iconInk, 20));
  _body->addWidget(_amountBox);
  // More than is owed is taken, and the rest stays with the other side as an advance: said under
  // the amount as it is typed, before anything is saved.
  connect(_amount, &QLineEdit::textChanged, this, &PaySheet::sayAdvance);

  _chips = new PayAccountChips(
      _account,
      [this](const QString& code, const QString& method) {
        _account = code;
        _method = method;
      },
      isSupplier ? QStringLiteral("Paid from") : QStringLiteral("Received into"));
  _chips->setObjectName(QStringLiteral("payAccounts"));
  _body->addWidget(_chips);

  _note = new QLineEdit();
  _note->setObjectName(QStringLiteral("payNote"));
  _noteBox = new FieldBox(QStringLiteral("Note (optional)"), _note);
  _noteBox->setPrefixPixmap(AppIcons::pixmap(QStringLiteral("note_edit"), iconInk, 20));
  _noteBox->setCounter(255, false);
  _note->setMaxLength(255);
  _body->addWidget(_noteBox);

  _save = new BusyButton(QStringLiteral("Save payment"), [this] { save(); }, QStringLiteral("check"));
  _save->setObjectName(QStringLiteral("savePayment"));
  _body->addWidget(_save);
  // A press made before the money accounts were in goes on once they are.
  connect(_chips, &PayAccountChips::choiceSettled, this, [this] {
    if (!_waiting) return;
    _waiting = false;
    setBusy(false);
    save();
  });
  retranslate();
}

void PaySheet::retranslate() {
  const QString currency = Session::instance().currency();
  if (_owes)
    _owes->setText(::tr(_supplier ? QStringLiteral("You owe {amount}") : QStringLiteral("Owes you {amount}"),
                        {{QStringLiteral("amount"), Fmt::money(asDouble(_party.value(QStringLiteral("balance"))), currency)}}));
  _amountBox->setLabel(::tr(QStringLiteral("Amount ({currency}) *"), {{QStringLiteral("currency"), currency}}));
  sayAdvance();
}

void PaySheet::sayAdvance() {
  _amountBox->setHint(advanceWords(NumberInput::of(_amount)->value(), asDouble(_party.value(QStringLiteral("balance"))),
                                   Session::instance().currency()));
}

void PaySheet::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(e);
}

void PaySheet::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  _amount->setFocus(Qt::OtherFocusReason);
}

bool PaySheet::shown() const {
  SheetDialog* sheet = SheetDialog::of(this);
  return sheet ? sheet->isVisible() : isVisible();
}

void PaySheet::setBusy(bool busy) {
  _busy = busy;
  _save->setBusy(busy);
}

void PaySheet::save() {
  if (_busy) return;
  // A blank amount, 0, a minus, a letter or a figure above the limit is told under the amount,
  // kept as typed: a payment the other way is no payment here.
  if (!NumberInput::of(_amount)->check()) return;
  // No payment goes without its account: until the accounts are in, the account shown is a
  // stand-in and none is chosen, and a short account could not be asked about.
  if (!_chips->settled()) {
    _waiting = true;
    setBusy(true);
    return;
  }
  if (_account.isEmpty()) {
    _chips->askForChoice();
    return;
  }
  const double amount = numOf(_amount);
  if (!_supplier) {
    send(amount);
    return;
  }
  // The question about a short account comes before anything is sent; while it is open a second
  // press must not ask again.
  setBusy(true);
  QPointer<PaySheet> self(this);
  MoneyAccountField::enoughFor(this, _account, amount).then(this, [self, amount](bool go) {
    if (!self) return;
    self->setBusy(false);
    if (go) self->send(amount);
  });
}

void PaySheet::send(double amount) {
  if (!shown()) return;
  setBusy(true);
  const QString path = _supplier ? QStringLiteral("/supplier-payments") : QStringLiteral("/payments");
  const Row body{{_supplier ? QStringLiteral("supplier_uid") : QStringLiteral("customer_uid"),
                  asStr(_party.value(QStringLiteral("uid")))},
                 {QStringLiteral("amount"), amount},
                 {QStringLiteral("method"), _method},
                 {QStringLiteral("account_code"), _account},
                 {QStringLiteral("note"), _note->text().trimmed()}};
  QPointer<PaySheet> self(this);
  apiCall(this, [path, body] { return ApiClient::instance().post(path, body); })
      .then(this, [self](std::optional<QVariant> reply) {
        if (!self || !self->shown()) return;
        self->setBusy(false);
        if (!reply) return;
        const QString no = asStr(asMap(*reply).value(QStringLiteral("no"))).trimmed();
        if (no.isEmpty())
          showToast(self, QStringLiteral("Payment saved."));
        else
          showToast(self, QStringLiteral("Payment saved ({no})."), {{QStringLiteral("no"), no}});
        closeSheet(self, QVariant(true));
      });
}

namespace {
QFuture<bool> paySheet(QWidget* context, const Row& party, bool supplier) {
  return showSheet(context, new PaySheet(party, supplier))
      .then(QCoreApplication::instance(), [](std::optional<QVariant> v) { return v.has_value() && v->toBool(); });
}
}  // namespace

QFuture<bool> receivePaymentSheet(QWidget* context, const Row& customer) { return paySheet(context, customer, false); }

QFuture<bool> paySupplierSheet(QWidget* context, const Row& supplier) { return paySheet(context, supplier, true); }
