#pragma once
#include <QString>
#include <functional>

class QWidget;

// How the supplier page opens the purchase pages, which belong to the purchasing screens: they
// install their page makers at start. Until they do, asking for one says the page is not ready.
namespace PeoplePages {

// The add-stock page with the supplier chosen (an empty uid: none chosen).
using PurchaseFormPage = std::function<QWidget*(const QString& supplierUid)>;
// The page of one purchase.
using PurchaseDetailPage = std::function<QWidget*(const QString& purchaseUid)>;

void setPurchaseFormPage(PurchaseFormPage make);
void setPurchaseDetailPage(PurchaseDetailPage make);

void openPurchaseForm(QWidget* from, const QString& supplierUid);
void openPurchaseDetail(QWidget* from, const QString& purchaseUid);

}  // namespace PeoplePages
