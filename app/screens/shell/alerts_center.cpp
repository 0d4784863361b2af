#include "screens/shell/alerts_center.h"

#include <QApplication>
#include <QTimer>
#include <utility>

#include "core/lang.h"
#include "screens/root/calvora_app.h"
#include "screens/root/navigator.h"
#include "services/stock_alerts.h"
#include "widgets/feedback/toast.h"
#include "widgets/feedback/toast_host.h"

std::function<void(const QString&)> AlertsCenter::openKind;

QWidget* AlertsCenter::messenger() { return rootNavigator(); }

namespace {
// The alert waiting for the message the person is reading; a newer alert takes its place.
std::function<QString()>& waitingAlert() {
  static std::function<QString()> text;
  return text;
}

bool isAlert(const Toast* t) { return t->property("stockAlert").toBool(); }

// A message in any shown window that tells the outcome of what the person just did, and goes by
// itself: an alert that comes from the same change waits for it, so both are read.
Toast* messageBeingRead() {
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (!top->isVisible()) continue;
    for (Toast* t : top->findChildren<Toast*>())
      if (t->isVisible() && !isAlert(t) && t->duration() > 0) return t;
  }
  return nullptr;
}

void showWaitingAlert() {
  if (!waitingAlert()) return;
  if (Toast* reading = messageBeingRead()) {
    // A sheet that closes hands its message to the window below as a new toast: the next look
    // comes after that, once the event loop has run.
    auto again = [] { QTimer::singleShot(0, qApp, &showWaitingAlert); };
    if (!reading->property("alertWaits").toBool()) {
      reading->setProperty("alertWaits", true);
      QObject::connect(reading, &Toast::done, qApp, again);
      QObject::connect(reading, &QObject::destroyed, qApp, again);
    }
    return;
  }
  const std::function<QString()> text = std::exchange(waitingAlert(), nullptr);
  QWidget* area = AlertsCenter::messenger();
  ToastHost* host = area ? ToastHost::of(area) : nullptr;
  if (!host) return;
  if (Toast* shown = host->show(text(), true, {}, {})) {
    shown->setProperty("stockAlert", true);
    shown->setTextMaker(text);
  }
}
}  // namespace

void AlertsCenter::toast(const std::function<QString()>& text) {
  QWidget* area = messenger();
  if (!area || !ToastHost::of(area)) return;
  waitingAlert() = text;
  showWaitingAlert();
}

void AlertsCenter::install() { StockAlerts::setToast(&AlertsCenter::toast); }

AlertsCenter::Page AlertsCenter::pageFor(const QString& kind) {
  if (kind == QLatin1String("out") || kind == QLatin1String("low")) return {PageId::medicines, PageArgs::at(kind)};
  return {PageId::nearExpiry, {}};
}
