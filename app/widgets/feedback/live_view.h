#pragma once
#include <QPointer>
#include <QWidget>

#include "widgets/feedback/async_view.h"

// Makes a screen reload whenever the shop's data changes: from construction until the owner
// is destroyed, every bump of the data bus calls onDataChanged while the owner still exists.
// A screen that decides for itself what to load again holds one of these.
class DataBusReload {
public:
  DataBusReload(QObject* owner, std::function<void()> onDataChanged);
  ~DataBusReload();
  DataBusReload(const DataBusReload&) = delete;
  DataBusReload& operator=(const DataBusReload&) = delete;

private:
  int _id = 0;
};

// A view that loads its data, shows it, and loads it again by itself on every data change,
// keeping the old data on screen until the new data arrives. Loading, failures and retry are
// shown as AsyncView shows them.
class LiveView : public QWidget {
  Q_OBJECT
public:
  LiveView(AsyncView::Load load, AsyncView::Builder builder, QWidget* parent = nullptr);

  // Loads again without the loading spinner; the newest answer wins.
  QFuture<void> reload();
  // The next loads, from here on, use this loader (the screen's filters changed).
  void setLoad(AsyncView::Load load);
  AsyncView* view() const { return _view; }

private:
  AsyncView* _view;
  DataBusReload _listener;
};
