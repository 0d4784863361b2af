/*
 * Keeps two installed page makers and calls them when a purchase page is asked for.
 */
#include "screens/people/people_pages.h"

#include <QWidget>

#include "screens/people/detail_bar.h"
#include "widgets/feedback/toast_host.h"

namespace {
// A static inside a function is built on first use, so a maker can be installed during start-up
// whatever the order of initialisation.
PeoplePages::PurchaseFormPage& formPage() {
  static PeoplePages::PurchaseFormPage make;
  return make;
}
PeoplePages::PurchaseDetailPage& detailPage() {
  static PeoplePages::PurchaseDetailPage make;
  return make;
}

void open(QWidget* from, QWidget* page) {
  if (!page) {
    showToast(from, QStringLiteral("This page is not ready yet."));
    return;
  }
  openPeoplePage(from, page);
}
}  // namespace

void PeoplePages::setPurchaseFormPage(PurchaseFormPage make) { formPage() = std::move(make); }
void PeoplePages::setPurchaseDetailPage(PurchaseDetailPage make) { detailPage() = std::move(make); }

void PeoplePages::openPurchaseForm(QWidget* from, const QString& supplierUid) {
  // The maker is tested first, since calling an empty std::function throws.
  open(from, formPage() ? formPage()(supplierUid) : nullptr);
}

void PeoplePages::openPurchaseDetail(QWidget* from, const QString& purchaseUid) {
  open(from, detailPage() ? detailPage()(purchaseUid) : nullptr);
}
