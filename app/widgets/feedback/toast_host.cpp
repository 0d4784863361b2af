#include "widgets/feedback/toast_host.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "widgets/theme/app_theme.h"
#include "widgets/layout/layout_kit.h"
#include "widgets/feedback/program_toasts.h"
#include "widgets/feedback/toast.h"

ToastHost::ToastHost(QWidget* window) : QObject(window), _window(window), _follow(new QTimer(this)) {
  setObjectName(QStringLiteral("toastHost"));
  window->installEventFilter(this);
  // A page that comes under a shown toast (the checkout opened after the counter's message) may
  // bring its bar of main buttons: the toast keeps clear of it while it shows.
  _follow->setInterval(200);
  connect(_follow, &QTimer::timeout, this, [this] {
    if (_toast) place();
    else _follow->stop();
  });
}

ToastHost* ToastHost::install(QWidget* window) {
  if (auto* existing = window->findChild<ToastHost*>(QString(), Qt::FindDirectChildrenOnly)) return existing;
  return new ToastHost(window);
}

namespace {
QPointer<ToastHost> theProgramHost;
}

ToastHost* ProgramToasts::install(QWidget* root) {
  theProgramHost = ToastHost::install(root);
  return theProgramHost;
}

ToastHost* ProgramToasts::host() { return theProgramHost.data(); }

ToastHost* ProgramToasts::on(const QWidget* window) {
  return window ? window->findChild<ToastHost*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

// The nearest host at or above `context` whose window is shown, else the program's: a host over
// a window nobody sees any more would swallow the message.
ToastHost* ToastHost::of(const QWidget* context) {
  for (const QWidget* w = context; w; w = w->parentWidget()) {
    if (ToastHost* host = ProgramToasts::on(w); host && host->_window->isVisible()) return host;
  }
  return theProgramHost.data();
}

Toast* ToastHost::show(const QString& text, bool error, const QString& actionLabel, std::function<void()> onAction) {
  if (_toast) {
    _toast->hide();
    _toast->deleteLater();
  }
  auto* toast = new Toast(text, error, actionLabel, std::move(onAction), _window);
  _toast = toast;
  // A longer text after a language switch changes the toast's height.
  toast->installEventFilter(this);
  connect(toast, &Toast::done, this, [this, toast] {
    toast->hide();
    toast->deleteLater();
    if (_toast == toast) _toast = nullptr;
  });
  place();
  toast->show();
  toast->raise();
  _follow->start();
  return toast;
}

void ToastHost::place() {
  if (!_toast) return;
  const int margin = AppTheme::spaceL;
  const int available = std::max(_window->width() - 2 * margin, 0);
  const int width = isWideLayout(_window) ? std::min(kWideWidth, available) : available;
  const int height = _toast->heightForWidth(width) > 0 ? _toast->heightForWidth(width) : _toast->sizeHint().height();
  const int left = (_window->width() - width) / 2;
  // A page's bar at the foot holds its main button ("Save sale", "New sale", "Checkout"): the
  // message stands above the bar rather than over the button, which stays free to press.
  int bottom = _window->height() - margin;
  for (const QWidget* bar : _window->findChildren<QWidget*>()) {
    if (bar == _toast || !bar->isVisible() || bar->property("look").toString() != QLatin1String("bottomBar")) continue;
    const QRect at(bar->mapTo(_window, QPoint(0, 0)), bar->size());
    if (at.intersects(QRect(left, bottom - height, width, height)) && at.top() - AppTheme::spaceS - height >= 0)
      bottom = at.top() - AppTheme::spaceS;
  }
  if (_toast->geometry() != QRect(left, bottom - height, width, height)) _toast->setGeometry(left, bottom - height, width, height);
}

bool ToastHost::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == _window && event->type() == QEvent::Resize) ||
      (watched == _toast && event->type() == QEvent::LayoutRequest))
    place();
  return false;
}

void showToast(QWidget* context, const QString& text, bool error, const QString& actionLabel,
               std::function<void()> onAction) {
  ToastHost* host = ToastHost::of(context);
  if (!host) return;
  Toast* toast = host->show(text, error, actionLabel, std::move(onAction));
  // A message that waits for its action speaks for the page that asked: it leaves with it, and
  // never follows the person to other pages or past signing out.
  if (!actionLabel.isEmpty() && context && context->isVisible()) toast->setOwner(context);
}

void showToast(QWidget* context, const QString& text, const TrArgs& args, bool error) {
  ToastHost* host = ToastHost::of(context);
  if (!host) return;
  host->show(filled(text, args), error, {}, {})->setTextMaker([text, args] { return ::tr(text, args); });
}

void showToast(QWidget* context, const ApiException& refusal) {
  ToastHost* host = ToastHost::of(context);
  if (!host) return;
  host->show(refusal.message(), true, {}, {})->setTextMaker([refusal] { return refusal.shown(); });
}
