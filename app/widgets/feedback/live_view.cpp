#include "widgets/feedback/live_view.h"

#include <QVBoxLayout>

#include "core/data_bus.h"

DataBusReload::DataBusReload(QObject* owner, std::function<void()> onDataChanged) {
  // The owner guard covers a bump that arrives while the owner is being taken down: its
  // QObject part outlives the derived parts, so the pointer alone would not tell.
  QPointer<QObject> guard(owner);
  _id = DataBus::instance().listen(
      [guard, onDataChanged = std::move(onDataChanged)] {
        if (guard) onDataChanged();
      },
      owner);
}

DataBusReload::~DataBusReload() { DataBus::instance().unlisten(_id); }

LiveView::LiveView(AsyncView::Load load, AsyncView::Builder builder, QWidget* parent)
    : QWidget(parent),
      _view(new AsyncView(std::move(load), std::move(builder), QString(), this)),
      _listener(this, [this] { reload(); }) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(_view);
}

QFuture<void> LiveView::reload() { return _view->reload(false); }

void LiveView::setLoad(AsyncView::Load load) { _view->setLoad(std::move(load)); }
