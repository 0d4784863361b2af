#include "core/data_bus.h"

DataBus& DataBus::instance() {
  static DataBus* bus = new DataBus();
  return *bus;
}

void DataBus::bump() {
  ++_count;
  // A listener may add or remove listeners; this round tells those present at its start that
  // are still there when their turn comes.
  const QList<int> order = _order;
  for (int id : order) {
    const auto it = _listeners.constFind(id);
    if (it == _listeners.constEnd()) continue;
    const Listener fn = it.value();
    fn();
  }
  emit bumped(_count);
}

int DataBus::listen(Listener listener, QObject* owner) {
  const int id = _nextId++;
  _order.append(id);
  _listeners.insert(id, std::move(listener));
  if (owner) connect(owner, &QObject::destroyed, this, [this, id] { unlisten(id); });
  return id;
}

void DataBus::unlisten(int id) {
  if (_listeners.remove(id) > 0) _order.removeOne(id);
}
