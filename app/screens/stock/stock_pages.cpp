/*
 * Keeps one page maker for the medicine page and one for the purchase form, and opens what they
 * build. A maker not yet set gives a null page, which open() answers with a toast.
 */
#include "screens/stock/stock_pages.h"

#include <QWidget>

#include "screens/root/navigator.h"
#include "widgets/feedback/toast_host.h"

namespace {
// Made at the first call, so a setter may run even while other files' static objects are being set
// up.
StockPages::MedicinePage& medicinePage() {
  static StockPages::MedicinePage make;
  return make;
}
StockPages::PurchasePage& purchasePage() {
  static StockPages::PurchasePage make;
  return make;
}

void open(QWidget* from, QWidget* page) {
  if (!page) {
    showToast(from, QStringLiteral("This page is not ready yet."));
    return;
  }
  if (Navigator* nav = Navigator::of(from)) {
    nav->push(page);
    return;
  }
  // No navigator takes this window, so it deletes itself when closed.
  page->setAttribute(Qt::WA_DeleteOnClose);
  page->show();
}
}  // namespace

void StockPages::setMedicinePage(MedicinePage make) { medicinePage() = std::move(make); }
void StockPages::setPurchasePage(PurchasePage make) { purchasePage() = std::move(make); }

void StockPages::openMedicine(QWidget* from, const QString& medicineUid) {
  open(from, medicinePage() ? medicinePage()(medicineUid) : nullptr);
}

void StockPages::openPurchase(QWidget* from, const Row& medicine) {
  open(from, purchasePage() ? purchasePage()(medicine) : nullptr);
}

QWidget* StockPages::makePurchase(const Row& medicine) { return purchasePage() ? purchasePage()(medicine) : nullptr; }
