#include "screens/dashboard/alerts_center.h"

#include "core/lang.h"
#include "screens/root/calvora_app.h"
#include "screens/root/navigator.h"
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
  if (kind == QLatin1String("out") || kind == QLatin1String("low")) return {PageId::medicines, PageArgs::at(kind)};
  return {PageId::nearExpiry, {}};
}
