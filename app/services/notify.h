#pragma once
#include <QFuture>
#include <QString>
#include <functional>
#include <memory>

// One desktop notification. Texts are plain text on every platform.
struct Notification {
  int id = 0;
  QString title;
  QString body;
  QString payload;  // comes back through Notify::onTap when the user clicks it
};

// The platform's notification service behind Notify.
class NotifyBackend {
public:
  virtual ~NotifyBackend() = default;
  // Connects to the service; completes with whether notifications can be shown. onClick gets
  // the payload of a clicked notification.
  virtual QFuture<bool> init(std::function<void(const QString& payload)> onClick) = 0;
  // Shows (or replaces, for the same id) one notification; failures are dropped.
  virtual void show(const Notification& n) = 0;
};

// Desktop notifications of the stock alerts. User-interface thread only; never reports a failure.
class Notify {
public:
  static constexpr const char* appName = "Calvora";

  // False under the test runner, unless a test installed its own backend.
  static bool supported();
  // Initialises the service once; after a failure the next call tries again.
  static QFuture<void> init();
  // init(), then whether the service is ready.
  static QFuture<bool> enabled();
  static QFuture<void> show(int id, const QString& title, const QString& body, const QString& payload = QString());
  static bool ready() { return _ready; }

  // Called with the payload of a clicked notification ("" when it had none); set by the shell.
  static std::function<void(const QString& payload)> onTap;

  // Replaces the platform backend (tests install a recording one); nullptr returns to the
  // platform's. Resets the ready state.
  static void setBackend(std::unique_ptr<NotifyBackend> backend);
  static NotifyBackend* backend();

  static void _tapped(const QString& payload);

private:
  static bool _ready;
};
