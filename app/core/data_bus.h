#pragma once
#include <QHash>
#include <QList>
#include <QObject>
#include <functional>

// The process-wide signal that the shop's data changed: open lists, dashboards and alert counts
// reload when it moves, without knowing who changed what. User-interface thread only.
class DataBus : public QObject {
  Q_OBJECT
public:
  using Listener = std::function<void()>;

  static DataBus& instance();

  // The change counter: only grows; its value means no more than that something changed.
  qint64 count() const { return _count; }

  // Raises the counter, then tells every listener in the order they were added, before returning.
  void bump();

  // Adds a listener and returns its id for unlisten(). With an owner, the listener also goes
  // when the owner is destroyed.
  int listen(Listener listener, QObject* owner = nullptr);
  void unlisten(int id);
  int listenerCount() const { return int(_order.size()); }

signals:
  // After the listeners, with the new count.
  void bumped(qint64 count);

private:
  DataBus() = default;
  qint64 _count = 0;
  int _nextId = 1;
  QList<int> _order;
  QHash<int, Listener> _listeners;
};
