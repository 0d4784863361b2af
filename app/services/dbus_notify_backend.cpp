/*
 * Shows notifications by calling the freedesktop service over the session bus, without blocking
 * the caller. Each reply to a Notify call supplies the service's id, which links our id to the
 * payload kept for a click. The service's signals then come back by that id: a click looks up the
 * payload and a close forgets both entries. Everything here depends on init having subscribed to
 * those signals first.
 */
#ifdef CALVORA_HAS_DBUS
#include "services/dbus_notify_backend.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPromise>

namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
}  // namespace

QString DbusNotifyBackend::plainBody(const QString& text) { return text.toHtmlEscaped(); }

QFuture<bool> DbusNotifyBackend::init(std::function<void(const QString&)> onClick) {
  _onClick = std::move(onClick);
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return QtFuture::makeReadyFuture(false);
  // Notify calls init again after a failed start; the flag keeps the subscriptions to one set per
  // object.
  if (!_connected) {
    bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                SLOT(_actionInvoked(uint, QString)));
    bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this, SLOT(_closed(uint, uint)));
    _connected = true;
  }
  auto promise = std::make_shared<QPromise<bool>>();
  QFuture<bool> future = promise->future();
  promise->start();
  const QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("GetServerInformation"));
  // Any answer within 5 seconds counts as a working service; its content is not read. An error or
  // a timeout completes the future with false.
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [promise](QDBusPendingCallWatcher* w) {
    promise->addResult(!w->isError());
    promise->finish();
    w->deleteLater();
  });
  return future;
}

void DbusNotifyBackend::show(const Notification& n) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return;
  // The second argument is the service's id to replace, where 0 asks for a new notification; the
  // final -1 leaves the display time to the service.
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
  // The "default" action is a click on the notification itself, not a button.
  call << QString::fromLatin1(Notify::appName) << _serverIds.value(n.id, 0u) << QString() << n.title
       << plainBody(n.body) << QStringList{QStringLiteral("default"), QStringLiteral("Open")} << QVariantMap{}
       << int(-1);
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000), this);
  // Copied because n is only a reference and may be gone when the reply arrives.
  const int id = n.id;
  const QString payload = n.payload;
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, id, payload](QDBusPendingCallWatcher* w) {
    const QDBusPendingReply<uint> reply = *w;
    if (!reply.isError()) {
      const uint serverId = reply.value();
      // Remove before insert: when the service replaces 7 with 7, the other order would delete the
      // new payload. For a first notification this removes key 0, which changes nothing.
      _payloads.remove(_serverIds.value(id, 0u));
      _serverIds.insert(id, serverId);
      _payloads.insert(serverId, payload);
    }
    w->deleteLater();
  });
}

void DbusNotifyBackend::_actionInvoked(uint serverId, const QString& action) {
  // The service also signals for other programs' notifications, so an id without a stored payload
  // is ignored.
  if (action != QLatin1String("default") || !_payloads.contains(serverId)) return;
  if (_onClick) _onClick(_payloads.value(serverId));
}

void DbusNotifyBackend::_closed(uint serverId, uint) {
  // The hash is keyed by our id, hence the search by value. Once erased, the next show with that
  // id sends 0 and opens a new notification.
  for (auto it = _serverIds.begin(); it != _serverIds.end(); ++it) {
    if (it.value() == serverId) {
      _serverIds.erase(it);
      break;
    }
  }
  _payloads.remove(serverId);
}
#endif
