/*
 * Takes a customer's payment in a form and posts it to "/payments". Choosing a customer seeds the
 * amount from their balance, and changing the amount or the customer renews the hint about an
 * advance. save() is a chain of gates (busy, customer, amount, accounts loaded, account chosen); a
 * press that comes before the accounts are loaded is parked in _waiting and run again from the top
 * once they are. _busy covers both that wait and the request. Closing with true travels through
 * the sheet's future to receivePayment(), which turns other endings into false.
 */
#include "screens/shared/payment_sheet.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPromise>
#include <QVBoxLayout>
#include <memory>
#include <stdexcept>

#include "core/fmt.h"
#include "core/futures.h"
#include "core/lang.h"
#include "screens/shared/pay_account_chips.h"
#include "screens/shared/pay_sheet.h"
#include "screens/shared/customer_sheet.h"
#include "services/api_client.h"
#include "services/session.h"
#include "widgets/badges/icon_badge.h"
#include "widgets/buttons/busy_button.h"
#include "widgets/dialogs/sheet_dialog.h"
#include "widgets/feedback/error_box.h"
#include "widgets/feedback/toast_host.h"
#include "widgets/forms/field_box.h"
#include "widgets/forms/number_input.h"
#include "widgets/layout/app_card.h"
#include "widgets/layout/sheet_body.h"
#include "widgets/stock_kit.h"
#include "widgets/text/elide_label.h"
#include "widgets/theme/app_icons.h"
#include "widgets/theme/app_theme.h"

namespace {
// Reads the literal as Latin-1, so it suits plain ASCII words; UTF-8 text beyond that would come
// out garbled.
QString S(const char* s) { return QString::fromLatin1(s); }

// Rethrows the stored exception to sort it by type: an ApiException speaks for itself, and
// anything else, such as the "no answer" thrown in save(), gets the general sentence.
QString failureText(const std::exception_ptr& e) {
  try {
    std::rethrow_exception(e);
  } catch (const ApiException& a) {
    return a.message();
  } catch (...) {
  }
  return S("Something went wrong. Please try again.");
}

QPixmap fieldIcon(const char* name) { return AppIcons::pixmap(S(name), AppTheme::color(AppTheme::muted), 18); }
}  // namespace

PaymentSheet::PaymentSheet(const std::optional<Row>& customer, QWidget* parent) : QWidget(parent) {
  setObjectName(S("paymentSheet"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  _body = new SheetBody(S("Receive payment"));
  outer->addWidget(_body);

  auto* errors = new QWidget();
  _errorHolder = new QVBoxLayout(errors);
  _errorHolder->setContentsMargins(0, 0, 0, 0);
  _body->addWidget(errors);

  auto* cardBody = new QWidget();
  auto* row = new QHBoxLayout(cardBody);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(AppTheme::spaceM);
  _badge = new IconBadge(S("person"), Tone::ok, 40, cardBody);
  row->addWidget(_badge);
  auto* texts = new QVBoxLayout();
  texts->setSpacing(2);
  _name = new ElideLabel(cardBody);
  _name->setObjectName(S("paymentCustomerName"));
  _name->setProperty("look", S("strong"));
  _balance = new QLabel(cardBody);
  _balance->setObjectName(S("paymentCustomerBalance"));
  _balance->setTextFormat(Qt::PlainText);
  _balance->setProperty("look", S("muted"));
  texts->addWidget(_name);
  texts->addWidget(_balance);
  row->addLayout(texts, 1);
  auto* chevron = new QLabel(cardBody);
  chevron->setPixmap(AppIcons::pixmap(S("chevron_right"), AppTheme::color(AppTheme::muted), 20));
  row->addWidget(chevron);
  auto* card = new AppCard(cardBody);
  card->setObjectName(S("paymentCustomer"));
  card->setOnTap([this] { pick(); });
  _card = card;
  _body->addWidget(card);

  _amount = new QLineEdit();
  _amount->setObjectName(S("paymentAmount"));
  // Nothing typed, or 0, is no payment: told under the amount, as the vouchers tell it.
  NumberInput::attach(_amount, NumberRule::payment());
  _amountBox = new FieldBox(QString(), _amount);
  _amountBox->setPrefixPixmap(fieldIcon("cash"));
  _body->addWidget(_amountBox);
  connect(_amount, &QLineEdit::textChanged, this, &PaymentSheet::sayAdvance);

  _chips = new PayAccountChips(
      _account,
      [this](const QString& code, const QString& method) {
        // The account and its method go together, whether picked or reported as the default.
        _account = code;
        _method = method;
      },
      S("Received into"));
  _body->addWidget(_chips);

  _note = new QLineEdit();
  _note->setObjectName(S("paymentNote"));
  _note->setMaxLength(200);
  _noteBox = new FieldBox(QString(), _note);
  _noteBox->setPrefixPixmap(fieldIcon("note_edit"));
  _body->addWidget(_noteBox);

  _save = new BusyButton(S("Save payment"), [this] { save(); }, S("check"));
  _save->setObjectName(S("savePayment"));
  _save->setFixedHeight(50);
  // Out of the scrolling part: one press saves, at any window height.
  _body->setFooter(_save);
  // A press made before the money accounts were in goes on once they are.
  connect(_chips, &PayAccountChips::choiceSettled, this, [this] {
    if (!_waiting) return;
    _waiting = false;
    // save() returns at once while _busy is set, so the flag has to fall before the parked press
    // is run again.
    _busy = false;
    _save->setBusy(false);
    save();
  });

  // Both calls write into the widgets made above, so they come last. The amount and note boxes
  // have no label until retranslate() gives them one.
  setCustomer(customer);
  retranslate();
}

// Defined here because the header only declares ElideLabel by name, and turning it into a QLabel
// needs the full type.
QLabel* PaymentSheet::customerName() const { return _name; }

void PaymentSheet::setCustomer(const std::optional<Row>& customer) {
  _customer = customer;
  const double balance = customer ? asNum(customer->value(S("balance"))) : 0.0;
  // Only a real debt fills the amount: a balance of 0.01 does, while 0.005 or an advance of -50
  // leaves it blank.
  _amount->setText(balance > 0.009 ? Fmt::qty(balance) : QString());
  refreshCustomer();
  // Needed besides the textChanged connection: if 500 was typed for someone owing 200 and the next
  // customer owes 500, the text may stay the same and send no signal, yet the advance falls from
  // 300 to nothing.
  sayAdvance();
}

void PaymentSheet::pick() {
  QPointer<PaymentSheet> self(this);
  pickSaleCustomer(this).then(this, [self](std::optional<Row> chosen) {
    // A chooser closed without a choice keeps the present customer, and a choice that comes after
    // the sheet has gone is dropped.
    if (chosen && self && self->isVisible()) self->setCustomer(chosen);
  });
}

void PaymentSheet::save() {
  if (_busy) return;
  double amount = 0;
  // Text that does not parse counts as 0; the figure is used only after the check further down has
  // passed.
  if (!parseNumber(_amount->text().trimmed(), &amount)) amount = 0;
  if (!_customer) {
    showError(S("Choose a customer"));
    return;
  }
  // What is wrong with the figure typed is told under it, and the figure stays as typed.
  if (!NumberInput::of(_amount)->check()) {
    showError(NumberInput::of(_amount)->said());
    return;
  }
  // No payment goes without its account: until the accounts are in, the account shown is a
  // stand-in and none is chosen.
  if (!_chips->settled()) {
    // _busy keeps further presses out while this one waits. Nothing is stored of the press itself,
    // so the customer and amount are checked afresh when it resumes.
    _waiting = true;
    _busy = true;
    _save->setBusy(true);
    return;
  }
  if (_account.isEmpty()) {
    _chips->askForChoice();
    return;
  }
  _busy = true;
  _save->setBusy(true);
  showError(QString());
  const Row body{{S("customer_uid"), asStr(_customer->value(S("uid")))},
                 {S("amount"), amount},
                 {S("method"), _method},
                 {S("account_code"), _account},
                 {S("note"), _note->text().trimmed()}};
  // The callback runs for a failed request too, so the result is read only inside the try.
  Futures::whenDone(ApiClient::instance().post(S("/payments"), body), this, [this](QFuture<QVariant> f) {
    bool stored = false;
    QString no;
    try {
      Futures::rethrow(f);
      // A canceled or empty future has no result to read; throwing here sends it down the same
      // path as a refused request.
      if (f.isCanceled() || f.resultCount() == 0) throw std::runtime_error("no answer");
      no = asStr(asMap(f.result()).value(S("no")));
      stored = true;
    } catch (...) {
      showError(failureText(std::current_exception()));
    }
    _busy = false;
    _save->setBusy(false);
    // After a failure the sheet stays open, free again and with its entries kept, so the payment
    // can be retried.
    if (!stored || !isVisible()) return;
    showToast(this, ::tr("Payment {no} saved.", {{"no", no}}));
    closeSheet(this, true);
  });
}

void PaymentSheet::refreshCustomer() {
  if (!_customer) {
    _name->setText(::tr("Choose customer"));
    _balance->hide();
    return;
  }
  _name->setText(asStr(_customer->value(S("name"))));
  _balance->setText(::tr("Udhaar {amount}", {{"amount", Fmt::money(asNum(_customer->value(S("balance"))),
                                                                     Session::instance().currency())}}));
  // Undoes the hide() from a time when no customer was chosen.
  _balance->show();
}

void PaymentSheet::sayAdvance() {
  const double balance = _customer ? asNum(_customer->value(S("balance"))) : 0.0;
  // Without a customer there is no balance to compare with. With 500 owed and 700 typed, the hint
  // speaks of 200; a negative balance counts as 0, so the whole amount is then an advance.
  _amountBox->setHint(_customer ? advanceWords(NumberInput::of(_amount)->value(), balance, Session::instance().currency())
                                : QString());
}

void PaymentSheet::showError(const QString& text) {
  _errorText = text;
  // Only when a box was put in place is there one to name and scroll to.
  if (!ErrorBox::replace(_errorBox, _errorHolder, text)) return;
  _errorBox->setObjectName(S("paymentError"));
  _body->reveal(_errorBox);
}

void PaymentSheet::retranslate() {
  _amountBox->setLabel(::tr("Amount ({currency})", {{"currency", Session::instance().currency()}}));
  _noteBox->setLabel(S("Note (optional)"));
  // The customer card holds translated words as well, so it is written again along with the
  // labels.
  refreshCustomer();
  sayAdvance();
}

void PaymentSheet::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(e);
}

QFuture<bool> receivePayment(QWidget* context, const std::optional<Row>& customer) {
  auto promise = std::make_shared<QPromise<bool>>();
  promise->start();
  QFuture<bool> answer = promise->future();
  // Tied to the application and not to `context`, so the caller gets an answer even if its widget
  // is gone by then.
  Futures::whenDone(showSheet(context, new PaymentSheet(customer)), QCoreApplication::instance(),
                    [promise](QFuture<std::optional<QVariant>> f) {
                      bool saved = false;
                      try {
                        // The order of the tests matters: the result is read only if there is one,
                        // and its value only if the sheet closed with one. A dismissed sheet thus
                        // gives false.
                        saved = f.resultCount() > 0 && f.result() && f.result()->toBool();
                      } catch (...) {
                      }
                      promise->addResult(saved);
                      promise->finish();
                    });
  return answer;
}
