/*
 * Shows a bill's amounts as a two-column grid of captions and figures. The labels are made once
 * and then rewritten from the bill and the session's tax rate at each change of the bill, change
 * of language or call of keepPaymentRoom. Rows are tied together by their key alone: build names
 * the labels after it and refresh finds them by that name. A figure that can't be worked out yet
 * shows as a dash.
 */
#include "screens/selling/bill_totals.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <algorithm>
#include <cmath>

#include "core/fmt.h"
#include "core/lang.h"
#include "core/money.h"
#include "screens/selling/sale_payment.h"
#include "screens/selling/bill_text.h"
#include "selling/cart_model.h"
#include "services/session.h"
#include "widgets/feedback/notice_box.h"
#include "widgets/theme/app_theme.h"

BillTotals::BillTotals(CartModel* model, QWidget* parent)
    : QWidget(parent), _model(model), _grid(SalePayment::amountGrid(this)) {
  setObjectName(QStringLiteral("billTotals"));
  // Must come before the first refresh, which writes to the labels and the notice without checking
  // that they exist.
  build();
  if (model) connect(model, &CartModel::changed, this, &BillTotals::refresh);
  refresh();
}

// The typed text is first read by the paid field's own rule, then weighed with the pay choice
// against the total, so the figure here follows the same rule as the field.
std::optional<double> BillTotals::paidNow(const CartModel& bill, double total) {
  return SalePayment::paidNow(bill.pay(), SalePayment::paidRule().read(bill.paid()), total);
}

// Searches by the object name given in build, hidden labels included, which lets refresh show a
// row again. An unknown key gives null.
QLabel* BillTotals::amount(const QString& row) const { return findChild<QLabel*>(QStringLiteral("amount_") + row); }
QLabel* BillTotals::caption(const QString& row) const { return findChild<QLabel*>(QStringLiteral("caption_") + row); }

void BillTotals::build() {
  // Order here is the order on screen. A key changed here must change in refresh too, or its
  // lookup there gives null.
  const QList<std::pair<QString, const char*>> rows{{QStringLiteral("subtotal"), nullptr}, {QStringLiteral("discount"), "bad"},
                                                    {QStringLiteral("tax"), nullptr},      {QStringLiteral("total"), "ok"},
                                                    {QStringLiteral("paid"), nullptr},     {QStringLiteral("udhaar"), "warn"}};
  int r = 0;
  for (const auto& [key, tone] : rows) {
    if (key == QLatin1String("total")) {
      auto* line = new QFrame(this);
      line->setObjectName(QStringLiteral("totalsDivider"));
      line->setProperty("look", QStringLiteral("divider"));
      line->setFixedHeight(1);
      // The divider uses up a grid row of its own: subtotal, discount and tax take 0 to 2, the
      // divider 3, total 4, paid 5, udhaar 6 and the notice 7.
      _grid->addWidget(line, r++, 0, 1, 2);
    }
    const auto [c, v] = SalePayment::amountRow(_grid, r, tone);
    c->setObjectName(QStringLiteral("caption_") + key);
    v->setObjectName(QStringLiteral("amount_") + key);
    if (key == QLatin1String("total")) {
      for (QLabel* l : {c, v}) {
        QFont f = l->font();
        f.setBold(true);
        f.setPixelSize(AppTheme::fontTitleMedium);
        l->setFont(f);
      }
    }
    ++r;
  }
  _setBack = new NoticeBox(QString(), Tone::warn, QString(), QString(), nullptr, QMargins(), this);
  _setBack->setObjectName(QStringLiteral("pricesSetBack"));
  // The text it gets in refresh has already been through ::tr.
  _setBack->setTranslated(false);
  _setBack->hide();
  _grid->addWidget(_setBack, r, 0, 1, 2);
}

void BillTotals::refresh() {
  if (!_model) return;
  const CartModel& bill = *_model;
  const double taxPercent = Session::instance().taxPercent();
  // A hidden row keeps its words: where its room is kept, the room is as tall as the row.
  auto set = [this](const QString& key, bool shown, const QString& text = {}, const QString& value = {}) {
    caption(key)->setText(text);
    amount(key)->setText(value);
    caption(key)->setVisible(shown);
    amount(key)->setVisible(shown);
  };
  const QString none = QStringLiteral("-");
  // A refused discount or paid amount is no figure to work the rest from: they wait for it.
  const std::optional<double> known = bill.knownTotal(taxPercent);
  set(QStringLiteral("subtotal"), true, ::tr("Subtotal"), billMoney(bill.subtotal()));
  set(QStringLiteral("discount"), bill.discountAmount() > 0, ::tr("Discount"),
      known ? QStringLiteral("- ") + billMoney(bill.discountAmount()) : none);
  set(QStringLiteral("tax"), taxPercent > 0, ::tr("Tax ({percent}%)", {{"percent", Fmt::qty(taxPercent)}}),
      known ? billMoney(bill.tax(taxPercent)) : none);
  // The 0 is only a filler: each use below is guarded by known, or by paid, which is set only when
  // known is.
  const double total = known.value_or(0.0);
  set(QStringLiteral("total"), true, ::tr("Total"), known ? billMoney(total) : none);
  // A quotation takes no payment, so its paid and udhaar rows stay hidden whatever its pay choice.
  const bool owing = !bill.quote() && bill.pay() != QLatin1String("full");
  // Stays empty when the total is unknown or the typed amount is refused, and both rows then show
  // a dash. With a total of 150 and 100 paid now, udhaar shows 50.
  std::optional<double> paid;
  if (known) paid = paidNow(bill, total);
  // Rows that come and go as the discount or the pay choice is set keep their room, so the
  // choices below them never move from under the pointer.
  const bool keep = _keepPaymentRoom && !bill.quote();
  // Tax is left out, as its row depends on the session's rate and not on a choice made in the
  // bill.
  for (const auto& [key, kept] : {std::pair{QStringLiteral("paid"), keep}, std::pair{QStringLiteral("udhaar"), keep},
                                  std::pair{QStringLiteral("discount"), true}})
    for (QLabel* l : {caption(key), amount(key)}) {
      QSizePolicy p = l->sizePolicy();
      p.setRetainSizeWhenHidden(kept);
      l->setSizePolicy(p);
    }
  set(QStringLiteral("paid"), owing, ::tr("Paid now"), paid ? billMoney(*paid) : none);
  set(QStringLiteral("udhaar"), owing, ::tr("Udhaar"), paid ? billMoney(Money::round2(total - *paid)) : none);
  // What someone with the right gave (a price, a discount, udhaar), undone when a user without
  // it took the bill over: each thing set back is named, as each moved the total.
  QStringList told;
  if (const QStringList prices = bill.pricesSetBack(); !prices.isEmpty())
    told << ::tr("Back at the list price, as you may not change prices: {names}",
                 {{"names", prices.join(QStringLiteral(", "))}});
  if (bill.discountSetBack() > 0)
    told << ::tr("Discount of {money} removed, as you may not give discounts",
                 {{"money", billMoney(bill.discountSetBack())}});
  if (bill.paySetBack()) told << ::tr("Set to paid in full, as you may not sell on udhaar");
  // One line for each thing set back. With nothing to tell, the notice is hidden and its old text
  // left in place.
  _setBack->setVisible(!told.isEmpty());
  if (!told.isEmpty()) _setBack->setText(told.join(QLatin1Char('\n')));
}

// Refreshes at once, since the labels' size policies are set there and would otherwise wait for
// the bill's next change.
void BillTotals::keepPaymentRoom(bool keep) {
  _keepPaymentRoom = keep;
  refresh();
}

void BillTotals::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) refresh();
  QWidget::changeEvent(e);
}
