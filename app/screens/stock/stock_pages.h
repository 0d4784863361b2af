#pragma once
#include <QString>
#include <functional>

#include "core/values.h"

class QWidget;

// How the stock screens open pages that belong to other areas: the medicine's own page and the
// purchase form. The catalogue and purchasing screens install their page makers at start; until
// they do, asking for one says the page is not ready.
namespace StockPages {

using MedicinePage = std::function<QWidget*(const QString& medicineUid)>;
// The medicine row to start the purchase with; an empty row starts an empty purchase.
using PurchasePage = std::function<QWidget*(const Row& medicine)>;

void setMedicinePage(MedicinePage make);
void setPurchasePage(PurchasePage make);

// The purchase page for a medicine, for a page that hands over to it; none until installed.
QWidget* makePurchase(const Row& medicine);

// Push the page on the navigator that holds `from` (or show it as a window where none does).
void openMedicine(QWidget* from, const QString& medicineUid);
void openPurchase(QWidget* from, const Row& medicine = {});

}  // namespace StockPages
