/*
 * Shows a bill's customer in one of two views: a walk-in form with name and phone fields, or a
 * panel for a saved customer. The bill holds the state, and an empty customer uid there means
 * walk-in. Choosing, adding and typing write to the bill, and its changed signal runs refresh,
 * which shows the view that fits. Text flows from the fields to the bill; refresh writes it back
 * only at the step from a saved customer to a walk-in.
 */
#include "screens/selling/bill_customer_card.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/fmt.h"
#include "core/lang.h"
#include "screens/shared/customer_sheet.h"
#include "selling/cart_model.h"
#include "selling/submit_bill.h"
#include "services/session.h"
#include "widgets/badges/icon_badge.h"
#include "widgets/forms/field_box.h"
#include "widgets/forms/field_error.h"
#include "widgets/layout/layout_kit.h"
#include "widgets/text/elide_label.h"
#include "widgets/theme/app_icons.h"
#include "widgets/theme/app_theme.h"

namespace {
// The hint below the field names this figure.
constexpr int kWalkInNameMost = 150;
QString S(const char* s) { return QString::fromLatin1(s); }

QPushButton* outlineButton(const char* name, const char* icon, QWidget* parent) {
  auto* b = new QPushButton(parent);
  b->setObjectName(S(name));
  b->setProperty("kind", S("outline"));
  // Keeps Enter in a field from pressing this button when the card sits in a dialog.
  b->setAutoDefault(false);
  b->setIcon(AppIcons::icon(S(icon), AppTheme::color(AppTheme::darkGreen), AppTheme::color(AppTheme::hint), 18));
  return b;
}
}  // namespace

BillCustomerCard::BillCustomerCard(CartModel* bill, QWidget* parent) : QWidget(parent), _bill(bill) {
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);

  // A walk-in bill.
  _walkIn = new QWidget(this);
  _walkIn->setObjectName(S("walkInForm"));
  auto* wc = new QVBoxLayout(_walkIn);
  wc->setContentsMargins(0, 0, 0, 0);
  wc->setSpacing(AppTheme::spaceS);
  auto* buttons = new QHBoxLayout();
  buttons->setSpacing(AppTheme::spaceS);
  _choose = outlineButton("chooseCustomer", "search", _walkIn);
  _new = outlineButton("newCustomer", "plus", _walkIn);
  connect(_choose, &QPushButton::clicked, this, &BillCustomerCard::pick);
  connect(_new, &QPushButton::clicked, this, &BillCustomerCard::add);
  buttons->addWidget(_choose, 1);
  buttons->addWidget(_new, 1);
  wc->addLayout(buttons);
  // Why a save was refused for want of a saved customer, under the buttons that mend it.
  _words = new FieldError(_walkIn);
  _words->setObjectName(S("customerWords"));
  _words->setBuddy(_choose);
  wc->addWidget(_words);
  _or = new QLabel(_walkIn);
  _or->setObjectName(S("walkInCaption"));
  _or->setTextFormat(Qt::PlainText);
  _or->setProperty("look", S("muted"));
  _or->setWordWrap(true);
  wc->addWidget(_or);
  _name = new QLineEdit(_walkIn);
  _name->setObjectName(S("walkInName"));
  _name->setMaxLength(kWalkInNameMost);
  // Filled only for a walk-in bill: a saved customer's name put here would pass for walk-in text.
  _name->setText(bill && bill->customerUid().isEmpty() ? bill->customerName() : QString());
  _nameBox = new FieldBox(S("Name (optional)"), _name, _walkIn);
  _nameBox->setPrefixPixmap(AppIcons::pixmap(S("person"), AppTheme::color(AppTheme::muted), 18));
  _phone = new QLineEdit(_walkIn);
  _phone->setObjectName(S("walkInPhone"));
  phoneInput(_phone);
  _phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  _phone->setText(bill && bill->customerUid().isEmpty() ? bill->customerPhone() : QString());
  _phoneBox = new FieldBox(S("Phone (optional)"), _phone, _walkIn);
  _phoneBox->setPrefixPixmap(AppIcons::pixmap(S("phone"), AppTheme::color(AppTheme::muted), 18));
  wc->addWidget(_nameBox);
  wc->addWidget(_phoneBox);
  // Only the cashier's own typing goes to the bill: a text set here must not echo back.
  connect(_name, &QLineEdit::textEdited, this, &BillCustomerCard::typed);
  // The field keeps no more than its length, pasted or typed: at the length it says so, so a
  // name cut there is never cut in silence.
  const auto sayCut = [this](const QString& text) {
    // With 149 characters there is no hint; with 150 it shows.
    _nameBox->setHint(text.size() >= kWalkInNameMost ? S("A name holds at most 150 characters; the rest was not kept.")
                                                     : QString());
  };
  // textChanged, unlike textEdited, also fires for setText and clear, so the hint goes away when
  // code empties the field.
  connect(_name, &QLineEdit::textChanged, this, sayCut);
  // Run once by hand, because the first text was set before the connection was made.
  sayCut(_name->text());
  connect(_phone, &QLineEdit::textEdited, this, &BillCustomerCard::typed);
  col->addWidget(_walkIn);

  // A saved customer.
  _saved = new QFrame(this);
  _saved->setObjectName(S("savedCustomer"));
  _saved->setProperty("look", S("card"));
  auto* row = new QHBoxLayout(_saved);
  row->setContentsMargins(AppTheme::spaceM, AppTheme::spaceS, AppTheme::spaceS, AppTheme::spaceS);
  row->setSpacing(AppTheme::spaceM);
  _badge = new IconBadge(S("person"), Tone::ok, 40, _saved);
  row->addWidget(_badge);
  auto* texts = new QVBoxLayout();
  texts->setSpacing(2);
  _savedName = new ElideLabel(_saved);
  _savedName->setObjectName(S("savedCustomerName"));
  _savedName->setProperty("look", S("strong"));
  // The phone and what the customer owes wrap rather than lose the amount on a narrow window.
  _line = new QLabel(_saved);
  _line->setWordWrap(true);
  _line->setObjectName(S("savedCustomerLine"));
  _line->setProperty("look", S("muted"));
  texts->addWidget(_savedName);
  texts->addWidget(_line);
  row->addLayout(texts, 1);
  _change = new QPushButton(_saved);
  _change->setObjectName(S("changeCustomer"));
  _change->setProperty("kind", S("text"));
  _change->setAutoDefault(false);
  connect(_change, &QPushButton::clicked, this, &BillCustomerCard::pick);
  row->addWidget(_change);
  _clear = new QToolButton(_saved);
  _clear->setObjectName(S("walkInCustomer"));
  _clear->setAutoRaise(true);
  _clear->setIcon(AppIcons::icon(S("close"), AppTheme::color(AppTheme::muted), AppTheme::color(AppTheme::hint), 18));
  connect(_clear, &QToolButton::clicked, this, &BillCustomerCard::walkIn);
  row->addWidget(_clear);
  col->addWidget(_saved);

  if (bill) connect(bill, &CartModel::changed, this, &BillCustomerCard::refresh);
  // Records the state at the start, so that refresh can tell a step from saved to walk-in from a
  // bill that was walk-in all along.
  _wasSaved = bill && !bill->customerUid().isEmpty();
  retranslate();
  refresh();
}

// Defined here because the header only declares ElideLabel, and turning its pointer into a QLabel
// pointer needs the full type.
QLabel* BillCustomerCard::savedName() const { return _savedName; }

// Serves both Choose and Change. It returns before the answer is there; the continuation runs
// later, on the card's thread. A closed chooser leaves the bill's customer as it was, and so does
// an answer that arrives when the card is gone or hidden.
void BillCustomerCard::pick() {
  QPointer<BillCustomerCard> self(this);
  pickSaleCustomer(this).then(this, [self](std::optional<Row> customer) {
    if (customer && self && self->isVisible()) self->use(*customer);
  });
}

// Works like pick, with the same checks on a late answer. The texts are trimmed for the new
// customer only; the fields and the bill keep what was typed.
void BillCustomerCard::add() {
  QPointer<BillCustomerCard> self(this);
  addCustomerQuick(this, _name->text().trimmed(), _phone->text().trimmed()).then(this, [self](std::optional<Row> c) {
    if (c && self && self->isVisible()) self->use(*c);
  });
}

// Writes to the bill alone; the view follows through changed. The balance goes along because
// refresh reads the udhaar amount from the bill.
void BillCustomerCard::use(const QVariantMap& customer) {
  if (!_bill) return;
  _bill->setCustomer(asStr(customer.value(S("uid"))), asStr(customer.value(S("name"))),
                     asStr(customer.value(S("phone"))), asNum(customer.value(S("balance"))));
}

// The fields are cleared here because refresh leaves them alone when the bill was already a
// walk-in one. Clearing does not emit textEdited, so typed is not run and the bill is written just
// once, by setCustomer.
void BillCustomerCard::walkIn() {
  _name->clear();
  _phone->clear();
  if (_bill) _bill->setCustomer();
}

// Sends both texts at each edit, whichever field it was in, so the bill's pair always comes from
// the same moment.
void BillCustomerCard::typed() {
  if (_bill) _bill->setWalkIn(_name->text(), _phone->text());
}

// The words stay until a refresh finds a saved customer or no udhaar left on the bill.
void BillCustomerCard::refuse(const QString& words) { _words->setMessage(words); }

void BillCustomerCard::refresh() {
  if (!_bill) return;
  const bool saved = !_bill->customerUid().isEmpty();
  // A customer chosen, or a payment that leaves no udhaar, mends what the words were about.
  if (saved || !billLeavesUdhaar(*_bill)) _words->setMessage(QString());
  // Limited to this one step on purpose: setText moves the cursor to the end, so doing it at each
  // change would disturb a cashier typing in the middle of a name.
  if (_wasSaved && !saved) {
    // Back to walk-in by whatever road: the fields start from the bill's (empty) values.
    _name->setText(_bill->customerName());
    _phone->setText(_bill->customerPhone());
  }
  // Stored before the early return below, which a walk-in bill takes; otherwise the next refresh
  // would reset the fields again.
  _wasSaved = saved;
  _walkIn->setVisible(!saved);
  _saved->setVisible(saved);
  const QSize button = btnSize(this, 0, 44);
  _choose->setMinimumHeight(button.height());
  _new->setMinimumHeight(button.height());
  if (!saved) return;
  _savedName->setText(_bill->customerName());
  QStringList parts;
  if (!_bill->customerPhone().isEmpty()) parts << _bill->customerPhone();
  // A balance of 0.009 or less counts as settled, so a rounding remainder such as 0.005 shows
  // nothing while 0.01 is shown. A negative balance is left out too.
  if (_bill->customerBalance() > 0.009)
    parts << ::tr("Udhaar {amount}",
                  {{"amount", Fmt::money(_bill->customerBalance(), Session::instance().currency())}});
  _line->setText(parts.join(S(", ")));
  // With neither a phone nor udhaar the empty label is hidden, so it takes no room under the name.
  _line->setVisible(!parts.isEmpty());
}

// Ends with refresh because the saved customer's line contains a translated word and has to be put
// together again.
void BillCustomerCard::retranslate() {
  _choose->setText(::tr("Choose"));
  _new->setText(::tr("New customer"));
  _or->setText(::tr("Or a walk-in customer:"));
  _change->setText(::tr("Change"));
  _clear->setToolTip(::tr("Walk-in"));
  refresh();
}

void BillCustomerCard::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(e);
}
