#include "screens/dashboard/alerts_center.h"

#include <QVBoxLayout>

#include "core/lang.h"
#include "screens/root/calvora_app.h"
#include "screens/root/navigator.h"
#include "screens/shell/menu_pages.h"
#include "screens/stock/medicines_view.h"
#include "screens/stock/near_expiry_screen.h"
#include "services/stock_alerts.h"
#include "widgets/feedback/toast_host.h"

namespace {
QString S(const char* s) { return QString::fromLatin1(s); }
}  // namespace

std::function<void(const QString&)> AlertsCenter::openKind;

QPointer<QWidget>& AlertsCenter::_messenger() {
  static QPointer<QWidget> area;
  return area;
}

void AlertsCenter::setMessenger(QWidget* area) { _messenger() = area; }

QWidget* AlertsCenter::messenger() {
  if (_messenger()) return _messenger();
  return rootNavigator();
}

void AlertsCenter::toast(const QString& text) {
  QWidget* area = messenger();
  if (!area || !ToastHost::of(area)) return;
  showToast(area, ::tr(text), true);
}

void AlertsCenter::install() { StockAlerts::setToast(&AlertsCenter::toast); }

AlertsCenter::Page AlertsCenter::pageFor(const QString& kind) {
  if (kind == QLatin1String("out")) return {S("Medicines"), new FilteredMedicines(S("out"), S("Out of stock"))};
  if (kind == QLatin1String("low")) return {S("Medicines"), new FilteredMedicines(S("low"), S("Low stock"))};
  return {S("Near expiry"), new NearExpiryScreen()};
}

FilteredMedicines::FilteredMedicines(const QString& filter, const QString& title, QWidget* parent)
    : QWidget(parent), _filter(filter), _title(title) {
  setObjectName(S("filteredMedicines"));
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
  col->addWidget(new MenuPageBar(title));
  col->addWidget(new MedicinesView(filter, S("alertMeds") + filter), 1);
}
