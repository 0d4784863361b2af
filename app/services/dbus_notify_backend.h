#pragma once
#ifdef CALVORA_HAS_DBUS
#include <QHash>
#include <QObject>

#include "services/notify.h"

// Notifications through the freedesktop notification service on the session D-Bus.
class DbusNotifyBackend : public QObject, public NotifyBackend {
  Q_OBJECT
public:
  QFuture<bool> init(std::function<void(const QString& payload)> onClick) override;
  void show(const Notification& n) override;

  // The service may read the body as markup; this keeps it plain text.
  static QString plainBody(const QString& text);

private slots:
  void _actionInvoked(uint serverId, const QString& action);
  void _closed(uint serverId, uint reason);

private:
  std::function<void(const QString&)> _onClick;
  bool _connected = false;
  QHash<int, uint> _serverIds;       // our id -> the service's id, so a new one replaces the old
  QHash<uint, QString> _payloads;    // the service's id -> payload
};
#endif
