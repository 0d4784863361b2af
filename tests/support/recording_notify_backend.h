#pragma once
#include <QFuture>
#include <QList>

#include "services/notify.h"

// A notification backend for tests: records what would be shown and lets a test click.
class RecordingNotifyBackend : public NotifyBackend {
public:
  explicit RecordingNotifyBackend(bool available = true) : available(available) {}

  QFuture<bool> init(std::function<void(const QString&)> onClick) override {
    ++initCalls;
    _onClick = std::move(onClick);
    return QtFuture::makeReadyFuture(available);
  }
  void show(const Notification& n) override { shown.append(n); }

  // As if the person clicked the notification with this payload.
  void click(const QString& payload) {
    if (_onClick) _onClick(payload);
  }

  bool available = true;
  int initCalls = 0;
  QList<Notification> shown;

private:
  std::function<void(const QString&)> _onClick;
};
