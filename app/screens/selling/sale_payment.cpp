/*
 * Holds the rules and small widgets for taking a payment, as free functions that keep no state:
 * the mode string and the amounts come from the caller on every call.
 */
#include "screens/selling/sale_payment.h"

#include <QGridLayout>
#include <QKeySequence>
#include <QLabel>
#include <QShortcut>
#include <algorithm>

#include "core/lang.h"
#include "screens/selling/bill_text.h"
#include "widgets/theme/app_theme.h"

namespace SalePayment {

// An unknown mode counts as paid in full, just as paidNow takes the whole total for it.
const char* label(const QString& mode) {
  if (mode == QLatin1String("partial")) return "Partial";
  if (mode == QLatin1String("udhaar")) return "Udhaar";
  return "Paid in full";
}

NumberRule paidRule() {
  NumberRule paid;
  paid.name = QStringLiteral("Amount paid");
  return paid;
}

// For a part payment on a total of 500, a typed 200 gives 200, 700 gives 500 and -5 gives 0. No
// figure typed gives none, which is not the same as paying 0.
std::optional<double> paidNow(const QString& mode, const std::optional<double>& typed, double total) {
  if (mode == QLatin1String("udhaar")) return 0.0;
  if (mode != QLatin1String("partial")) return total;
  if (!typed) return std::nullopt;
  // The inner max keeps the upper bound from falling below 0 on a negative total, as clamp is
  // undefined when its bounds cross.
  return std::clamp(*typed, 0.0, std::max(total, 0.0));
}

// The margin absorbs tiny differences of floating point: on a total of 100, 100.003 is not above
// it, while 100.01 is. Nothing typed is never above.
bool above(std::optional<double> typed, double total) { return typed && *typed > total + 0.004; }

QString keptWords(double total) {
  return ::tr("More than the bill: {money} is kept, paid in full", {{"money", billMoney(total)}});
}

// Becomes the owner's layout, so the owner must not have one already.
QGridLayout* amountGrid(QWidget* owner) {
  auto* grid = new QGridLayout(owner);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(AppTheme::spaceM);
  grid->setVerticalSpacing(6);
  grid->setColumnStretch(0, 1);
  return grid;
}

// The labels come back empty for the caller to fill.
std::pair<QLabel*, QLabel*> amountRow(QGridLayout* grid, int row, const char* tone) {
  auto* caption = new QLabel(grid->parentWidget());
  auto* amount = new QLabel(grid->parentWidget());
  for (QLabel* l : {caption, amount}) {
    l->setTextFormat(Qt::PlainText);
    if (tone && *tone) l->setProperty("tone", QString::fromLatin1(tone));
  }
  amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  grid->addWidget(caption, row, 0);
  grid->addWidget(amount, row, 1);
  return {caption, amount};
}

// Qt tells the main Return key from the keypad's Enter, so each gets its own shortcut. Both belong
// to owner and go with it, and each connection holds its own copy of save.
void saveOnCtrlEnter(QWidget* owner, Qt::ShortcutContext context, const std::function<void()>& save) {
  for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
    auto* shortcut = new QShortcut(keys, owner);
    shortcut->setContext(context);
    QObject::connect(shortcut, &QShortcut::activated, owner, save);
  }
}

}  // namespace SalePayment
