/*
 * Lets the user choose how a bill is paid, which account receives the money and how much is paid
 * now. Presses and typing go straight into the bill, and refresh then sets buttons, field, hints
 * and warnings from what the bill holds. The session decides which pay modes are offered, so a
 * change there builds the mode buttons anew before the refresh. The dense form uses segments with
 * no frame of its own; the other uses chips inside a card.
 */
#include "screens/selling/bill_payment_card.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/lang.h"
#include "screens/selling/sale_payment.h"
#include "screens/shared/pay_account_chips.h"
#include "screens/shared/seg_buttons.h"
#include "selling/cart_model.h"
#include "selling/submit_bill.h"
#include "services/session.h"
#include "widgets/feedback/notice_box.h"
#include "widgets/forms/field_box.h"
#include "widgets/forms/number_input.h"
#include "widgets/stock_kit.h"
#include "widgets/theme/app_icons.h"
#include "widgets/theme/app_theme.h"

namespace {
// Reads one byte as one character, so it suits plain Latin-1 literals only.
QString S(const char* s) { return QString::fromLatin1(s); }
}  // namespace

BillPaymentCard::BillPaymentCard(CartModel* bill, bool dense, QWidget* parent)
    : QWidget(parent), _bill(bill), _dense(dense) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  QWidget* frame = this;
  if (!dense) {
    frame = new QFrame(this);
    frame->setObjectName(S("paymentCardFrame"));
    frame->setProperty("look", S("card"));
    outer->addWidget(frame);
  }
  // The dense form puts its parts straight into the outer layout and so adds no margins; only the
  // framed form needs a second layout inside the card.
  auto* col = dense ? outer : new QVBoxLayout(frame);
  if (!dense) col->setContentsMargins(AppTheme::spaceM, AppTheme::spaceM, AppTheme::spaceM, AppTheme::spaceM);
  col->setSpacing(AppTheme::spaceS);

  _modeBox = new QWidget(frame);
  new QHBoxLayout(_modeBox);
  _modeBox->layout()->setContentsMargins(0, 0, 0, 0);
  _modeBox->layout()->setSpacing(AppTheme::spaceS);
  col->addWidget(_modeBox);
  buildModes();

  _rightsNote = new QLabel(frame);
  _rightsNote->setObjectName(S("udhaarRightNote"));
  _rightsNote->setTextFormat(Qt::PlainText);
  _rightsNote->setProperty("look", S("muted"));
  _rightsNote->setWordWrap(true);
  col->addWidget(_rightsNote);

  // What a pay choice brings (the amount paid now, the warning) comes below the account chips,
  // so choosing Partial or Udhaar never moves a chip from under the pointer; only udhaar, which
  // takes no money in, takes the chips away.
  _chips = new PayAccountChips(
      bill ? bill->account() : QString(),
      [this](const QString& code, const QString& method) {
        if (!_bill) return;
        _bill->setAccount(code);
        _bill->setMethod(method);
      },
      S("Received into"), frame);
  col->addWidget(_chips);

  // Made without a parent; adding it to the column further down gives it one.
  _warning = new NoticeBox(S("Udhaar needs a saved customer."), Tone::warn);
  _warning->setObjectName(S("udhaarWarning"));

  _paid = new QLineEdit(frame);
  _paid->setObjectName(S("paidField"));
  // A part payment with nothing typed is no payment the bill can be saved with: said under the
  // field on saving, which then takes the keys, while the totals count the blank as nothing yet.
  NumberRule typedPaid = SalePayment::paidRule();
  typedPaid.required = true;
  typedPaid.blank = S("Enter the amount paid.");
  NumberInput::attach(_paid, typedPaid);
  // Filled only here. Later changes of the bill do not rewrite the field, so the cursor and a
  // half-typed figure are left alone.
  _paid->setText(bill ? bill->paid() : QString());
  connect(_paid, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (_bill) _bill->setPaidText(text);
  });
  _paidBox = new FieldBox(QString(), _paid, frame);
  _paidBox->setPrefixPixmap(AppIcons::pixmap(S("cash"), AppTheme::color(AppTheme::muted), 18));
  col->addWidget(_paidBox);
  col->addWidget(_warning);

  if (bill) connect(bill, &CartModel::changed, this, &BillPaymentCard::refresh);
  // The order matters: refresh marks the chosen mode on the buttons that exist, so the new ones
  // must be there first.
  connect(&Session::instance(), &Session::changed, this, [this] {
    buildModes();
    refresh();
  });
  // Writes the texts that depend on language and currency, and ends in refresh, so it has to wait
  // until every part is made.
  retranslate();
}

QStringList BillPaymentCard::modes() const {
  // A part payment needs the udhaar right as well, since it can leave a rest unpaid.
  if (!Session::instance().can(S("sale.udhaar"))) return {S("full")};
  return {S("full"), S("partial"), S("udhaar")};
}

void BillPaymentCard::buildModes() {
  const QStringList offered = modes();
  const QString current = _bill ? _bill->pay() : S("full");
  auto* row = static_cast<QHBoxLayout*>(_modeBox->layout());
  if (_seg) {
    // Deleted later, not at once, as a signal may still be on its way through the old buttons. The
    // pointer and the chip list are emptied right away, so refresh and modeButton do not meet the
    // old ones.
    _seg->deleteLater();
    _seg = nullptr;
  }
  for (QPushButton* b : _modeChips) b->deleteLater();
  _modeChips.clear();
  auto pickMode = [this](const QString& mode) {
    if (_bill) _bill->setPayMode(mode);
    // A checkable chip flips its own state when pressed, so pressing the chosen one would switch
    // it off; the refresh puts it back to the bill's mode.
    refresh();
  };
  if (_dense) {
    SegButtons::Options options;
    for (const QString& m : offered) options.append({m, S(SalePayment::label(m))});
    _seg = new SegButtons(options, current, [pickMode](const QVariant& v) { pickMode(v.toString()); }, true, 40,
                          _modeBox);
    _seg->setObjectName(S("payModes"));
    row->addWidget(_seg, 1);
    return;
  }
  for (const QString& m : offered) {
    auto* b = new QPushButton(_modeBox);
    b->setObjectName(S("payMode_") + m);
    b->setProperty("kind", S("chip"));
    b->setProperty("mode", m);
    b->setCheckable(true);
    b->setAutoDefault(false);
    b->setText(::tr(SalePayment::label(m)));
    connect(b, &QPushButton::clicked, this, [pickMode, m] { pickMode(m); });
    row->addWidget(b);
    _modeChips.append(b);
  }
  row->addStretch(1);
}

// In the chip form this gives none for a mode that is not offered, such as udhaar without the
// right.
QPushButton* BillPaymentCard::modeButton(const QString& mode) const {
  if (_seg) return _seg->buttonFor(mode);
  for (QPushButton* b : _modeChips)
    if (b->property("mode").toString() == mode) return b;
  return nullptr;
}

void BillPaymentCard::refresh() {
  if (!_bill) return;
  const QString mode = _bill->pay();
  const bool udhaarRight = Session::instance().can(S("sale.udhaar"));
  if (_seg) _seg->setSelected(mode);
  for (QPushButton* b : _modeChips) b->setChecked(b->property("mode").toString() == mode);
  _rightsNote->setVisible(!udhaarRight);
  // Said while the payment leaves udhaar on a walk-in bill; a part payment that covers the bill
  // leaves none, and the words go.
  _warning->setVisible(_bill->customerUid().isEmpty() && billLeavesUdhaar(*_bill));
  _paidBox->setVisible(mode == QLatin1String("partial"));
  // An amount above the bill makes it paid in full: the field says what is kept of the figure.
  QString kept;
  if (mode == QLatin1String("partial") && !_bill->isEmpty()) {
    // The bill keeps the amount as typed text, so it is read here by the same rule the field uses.
    // With 500 typed on a bill of 450 the hint is made from 450; with no known total there is no
    // hint.
    const std::optional<double> typed = SalePayment::paidRule().read(_bill->paid());
    const std::optional<double> total = _bill->knownTotal(Session::instance().taxPercent());
    if (total && SalePayment::above(typed, *total)) kept = SalePayment::keptWords(*total);
  }
  _paidBox->setHint(kept);
  _chips->setVisible(mode != QLatin1String("udhaar"));
  _chips->setSelectedCode(_bill->account());
}

void BillPaymentCard::retranslate() {
  _rightsNote->setText(::tr("The full amount is paid now. Ask the owner if you need to sell on udhaar."));
  _paidBox->setLabel(::tr("Amount paid now ({currency})", {{"currency", Session::instance().currency()}}));
  // Only the chips are given their words here, found again through the mode stored on each button.
  for (QPushButton* b : _modeChips) b->setText(::tr(SalePayment::label(b->property("mode").toString())));
  refresh();
}

void BillPaymentCard::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(e);
}
