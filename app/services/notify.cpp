/*
 * Puts one replaceable backend behind static calls and starts it on demand. Both show and enabled
 * go through init first, so callers need no set-up call, and a notification asked for before the
 * service is ready waits for that start. Clicks travel back from the backend through _tapped to
 * onTap. The ready flag, the pending start and the generation counter belong together and are
 * reset whenever the backend changes.
 */
#include "services/notify.h"

#include <QCoreApplication>
#include <QPointer>
#include <QPromise>

#include "core/test_run.h"
#ifdef CALVORA_HAS_DBUS
#include "services/dbus_notify_backend.h"
#endif

bool Notify::_ready = false;
std::function<void(const QString&)> Notify::onTap;

namespace {

// A platform without a notification service this build can talk to.
class UnavailableBackend : public NotifyBackend {
public:
  QFuture<bool> init(std::function<void(const QString&)>) override { return QtFuture::makeReadyFuture(false); }
  void show(const Notification&) override {}
};

std::unique_ptr<NotifyBackend> gBackend;
bool gInstalled = false;
QFuture<void> gPending;
bool gPendingSet = false;
int gGeneration = 0;  // a late answer of a replaced backend is ignored

// Receiver for the continuations: they run on the thread that first called this, and since it is
// never deleted they are not dropped for want of a receiver.
QObject* context() {
  static QObject* ctx = new QObject();
  return ctx;
}

std::unique_ptr<NotifyBackend> platformBackend() {
#ifdef CALVORA_HAS_DBUS
  return std::make_unique<DbusNotifyBackend>();
#else
  return std::make_unique<UnavailableBackend>();
#endif
}

}  // namespace

NotifyBackend* Notify::backend() {
  if (!gBackend) gBackend = platformBackend();
  return gBackend.get();
}

void Notify::setBackend(std::unique_ptr<NotifyBackend> backend) {
  // Only a backend passed in counts as installed, which is what lets a test run show
  // notifications; nullptr clears that again.
  gInstalled = backend != nullptr;
  gBackend = backend ? std::move(backend) : platformBackend();
  _ready = false;
  gPendingSet = false;
  ++gGeneration;
}

bool Notify::supported() { return gInstalled || !isTestRun(); }

QFuture<void> Notify::init() {
  if (_ready || !supported()) return QtFuture::makeReadyFuture();
  // One initialisation at a time; callers during it wait for the same one.
  if (gPendingSet && !gPending.isFinished()) return gPending;
  NotifyBackend* b = backend();
  QFuture<bool> started;
  try {
    // A backend that throws leaves the service not ready; no pending start is recorded, so the
    // next call tries again.
    started = b->init([](const QString& payload) { Notify::_tapped(payload); });
  } catch (...) {
    _ready = false;
    return QtFuture::makeReadyFuture();
  }
  // Remembers which backend was asked: if setBackend raises the counter from 0 to 1 before the
  // answer, a late yes cannot mark the new backend ready.
  const int generation = gGeneration;
  gPending = started.then(context(), [generation](bool ok) { _ready = ok && generation == gGeneration; })
                 .onFailed(context(), [] { _ready = false; });
  gPendingSet = true;
  return gPending;
}

QFuture<bool> Notify::enabled() {
  return init().then(context(), [] { return _ready; });
}

QFuture<void> Notify::show(int id, const QString& title, const QString& body, const QString& payload) {
  const Notification n{id, title, body, payload};
  // Captures the notification by value because this may run after show has returned. The backend
  // is looked up at that moment, so one replaced meanwhile is not used.
  return init().then(context(), [n] {
    if (!_ready) return;
    try {
      backend()->show(n);
    } catch (...) {
      // A notification that cannot be shown is dropped.
    }
  });
}

void Notify::_tapped(const QString& payload) {
  if (onTap) onTap(payload);
}
