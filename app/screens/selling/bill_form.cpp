/*
 * Stacks a bill's form from a mode switch and the installed customer, discount, payment and note
 * cards. setBill changes the bill and rebuilds the whole stack, while refresh runs at each change
 * of the bill and only shows or hides parts by the user's rights and the kind of bill. Refresh
 * also checks for discounts, payments and prices the user has no right to, and fixRights takes
 * them back in a later event.
 */
#include "screens/selling/bill_form.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "core/lang.h"
#include "screens/selling/bill_cards.h"
#include "screens/selling/bill_mode_switch.h"
#include "selling/cart_model.h"
#include "services/session.h"
#include "widgets/theme/app_theme.h"

namespace {
bool can(const char* key) { return Session::instance().can(QString::fromLatin1(key)); }
}  // namespace

BillForm::BillForm(CartModel* bill, QWidget* parent) : QWidget(parent), _layout(new QVBoxLayout(this)) {
  setObjectName(QStringLiteral("billForm"));
  _layout->setContentsMargins(0, 0, 0, 0);
  _layout->setSpacing(AppTheme::spaceS);
  setBill(bill);
}

// A key other than the three named gives the note card. isHidden is asked rather than isVisible,
// so a card still counts while the form itself is off screen.
QWidget* BillForm::card(const QString& key) const {
  QWidget* w = key == QLatin1String("cust")   ? _cust.data()
               : key == QLatin1String("disc") ? _disc.data()
               : key == QLatin1String("pay")  ? _pay.data()
                                              : _note.data();
  return w && !w->isHidden() ? w : nullptr;
}

void BillForm::setBill(CartModel* bill) {
  // The count lets an empty form through, so the first call builds even if the pointer is the
  // same.
  if (_bill == bill && _layout->count()) return;
  disconnect(_listen);
  _bill = bill;
  if (bill) _listen = connect(bill, &CartModel::changed, this, &BillForm::refresh);
  rebuild();
}

void BillForm::rebuild() {
  // The old bill's cards go after the current event: one of them may be what called us.
  while (QLayoutItem* item = _layout->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      // Hidden at once, since deleteLater would leave the old card on screen until the event loop
      // runs.
      w->hide();
      w->deleteLater();
    }
    // takeAt hands over the layout item, and deleting it does not delete its widget.
    delete item;
  }
  _switch = nullptr;
  _cust = _disc = _pay = _note = nullptr;
  if (!_bill) return;
  const QString id = _bill->id();
  auto title = [this] {
    auto* l = new QLabel(this);
    l->setProperty("look", QStringLiteral("section"));
    l->setTextFormat(Qt::PlainText);
    _layout->addWidget(l);
    return l;
  };
  auto place = [&](const BillCards::Card& make, const QString& key) -> QWidget* {
    QWidget* w = make ? make(_bill, false, this) : nullptr;
    if (!w) return nullptr;
    // The name joins key and bill id, so "cust" with an id of 7 gives "cust7".
    w->setObjectName(key + id);
    _layout->addWidget(w);
    return w;
  };
  const BillCards& cards = BillCards::installed();
  _switch = new BillModeSwitch(_bill, 40, true, this);
  _layout->addWidget(_switch);
  _custTitle = title();
  _cust = place(cards.customer, QStringLiteral("cust"));
  _discTitle = title();
  _disc = place(cards.discount, QStringLiteral("disc"));
  _payTitle = title();
  _pay = place(cards.payment, QStringLiteral("pay"));
  _note = place(cards.note, QStringLiteral("note"));
  retranslate();
  refresh();
}

void BillForm::refresh() {
  if (!_bill) return;
  // A user with just one of the two rights has nothing to switch between.
  const bool both = can("sales.add") && can("quotations.add");
  const bool discount = can("sale.discount");
  const bool payment = !_bill->quote();
  if (_switch) _switch->setVisible(both);
  // A title without its card is hidden, so a maker that is not installed leaves no lone heading.
  _custTitle->setVisible(bool(_cust));
  _discTitle->setVisible(discount && _disc);
  if (_disc) _disc->setVisible(discount);
  _payTitle->setVisible(payment && _pay);
  if (_pay) _pay->setVisible(payment);
  checkRights();
}

// True as soon as one thing on the bill needs a right the user lacks. A bill with no repriced
// line, no discount and full payment passes whatever the rights are.
bool BillForm::holdsWithheldRights(const CartModel* bill) {
  if (!bill) return false;
  if (!can("sale.price"))
    for (const CartLine& l : bill->lines())
      if (l.repriced()) return true;
  return (!can("sale.discount") && bill->discount() > 0) ||
         (!can("sale.udhaar") && bill->pay() != QLatin1String("full"));
}

void BillForm::dropWithheldRights(CartModel* bill) {
  if (!bill) return;
  if (!can("sale.discount")) bill->setDiscountBack();
  if (!can("sale.udhaar")) bill->setPayBack();
  if (!can("sale.price")) bill->setPricesBack();
}

// The fix is queued because this can run inside the bill's changed signal, where altering the bill
// would re-enter its listeners. The flag keeps a burst of changes to one pending fix.
void BillForm::checkRights() {
  if (!_bill || _fixQueued || !holdsWithheldRights(_bill)) return;
  _fixQueued = true;
  QMetaObject::invokeMethod(this, &BillForm::fixRights, Qt::QueuedConnection);
}

void BillForm::fixRights() {
  // Cleared first, so that a change made by the fix itself can queue another check.
  _fixQueued = false;
  dropWithheldRights(_bill);
}

void BillForm::retranslate() {
  if (_custTitle) _custTitle->setText(::tr("Customer"));
  if (_discTitle) _discTitle->setText(::tr("Discount"));
  if (_payTitle) _payTitle->setText(::tr("Payment"));
}

// Rights can change while the form is hidden without any signal from the bill, so they are read
// again here.
void BillForm::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  refresh();
}

void BillForm::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(e);
}
CartModel* BillForm::bill() const { return _bill; }
