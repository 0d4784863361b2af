#pragma once
#include <QFuture>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <optional>

#include "core/api_exception.h"

class QVBoxLayout;

// A view over one asynchronously loaded value: the loading view until the first value
// arrives, the error view while a failure left nothing to show, else the content that the
// builder makes from the value. Once a value is shown it stays through later loads, failed or
// not, and is replaced only by newer data. Only the newest load's answer counts. A pull down in
// the content's scrolling area (or the wheel turned past its top) loads again.
class AsyncView : public QWidget {
  Q_OBJECT
public:
  using Load = std::function<QFuture<QVariant>()>;
  // Builds the content from a loaded value; the content may keep `view` to call reload(). A
  // builder may hand back the content already shown, having put the value in it: it stays.
  using Builder = std::function<QWidget*(const QVariant& value, AsyncView* view)>;

  AsyncView(Load load, Builder builder, const QString& loadingText = QString(), QWidget* parent = nullptr);

  // Loads again; completes when the load has finished or was dropped. With showSpinner the
  // loading view comes back while nothing has been loaded yet.
  QFuture<void> reload(bool showSpinner = false);
  // A new configuration for the next loads (filters changed).
  void setLoad(Load load) { _load = std::move(load); }
  // Loads afresh, as a new view would: the loading view shows until the answer. The content
  // shown until now is kept out of sight, and the builder may put the answer in it and hand it
  // back (a period of the same page), which spares making its widgets again.
  QFuture<void> restart();
  // Loads afresh for a new configuration (another period) while the content shown stays standing
  // with a busy sign over its top, until the builder puts the answer in it or replaces it. A
  // failed load takes the content away, which is not of the configuration asked for, and shows
  // the error. Before anything is shown, the same as restart().
  QFuture<void> renew();
  // The busy sign of a renewal, while one loads.
  QWidget* busySign() const { return _busy; }

  bool loading() const { return _loading; }
  bool hasData() const { return _hasData; }
  QVariant data() const { return _data; }
  const std::optional<ApiException>& error() const { return _error; }
  int generation() const { return _generation; }
  // What is shown now: the loading view, the error view or the built content.
  QWidget* shown() const { return _shown; }
  // Builds the content again from the data already loaded (its texts in a newly chosen
  // language); nothing before the first load.
  void rebuild();
  // The same once the events queued now have run, as often as it is asked for before then: a
  // language switch reaches every widget first, and the content is built once after it.
  void rebuildSoon();

protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void place(QWidget* w);
  void redraw(bool newData);
  void pullToReload(QWidget* content);
  void showBusy(bool on);
  void placeBusy();

  Load _load;
  Builder _builder;
  QString _loadingText;
  QVBoxLayout* _layout;
  QPointer<QWidget> _shown;
  QPointer<QWidget> _kept;  // the content of before a restart, until the builder's answer
  QVariant _data;
  bool _hasData = false;
  std::optional<ApiException> _error;
  bool _loading = true;
  int _generation = 0;
  bool _started = false;
  bool _rebuildDue = false;
  bool _renewing = false;  // a renewal's load, or a newer one, has not answered yet
  QPointer<QWidget> _busy;
};
