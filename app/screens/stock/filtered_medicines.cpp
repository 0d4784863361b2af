/*
 * Stacks a page bar over a MedicinesView that takes the remaining height; the view's second
 * argument differs by filter, so "low" gives "alertMedslow" and "out" gives "alertMedsout".
 */
#include "screens/stock/filtered_medicines.h"

#include <QVBoxLayout>

#include "screens/shell/menu_pages.h"
#include "screens/stock/medicines_view.h"

FilteredMedicines::FilteredMedicines(const QString& filter, const QString& title, QWidget* parent)
    : QWidget(parent), _filter(filter), _title(title) {
  setObjectName(QStringLiteral("filteredMedicines"));
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
  col->addWidget(new MenuPageBar(title));
  col->addWidget(new MedicinesView(filter, QStringLiteral("alertMeds") + filter), 1);
}
