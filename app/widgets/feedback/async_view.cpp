#include "widgets/feedback/async_view.h"

#include <QAbstractItemView>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

#include "core/lang.h"
#include "core/read_scope.h"
#include "widgets/feedback/busy_line.h"
#include "widgets/feedback/error_view.h"
#include "widgets/feedback/loading_view.h"
#include "widgets/feedback/pull_refresh.h"
#include "widgets/layout/layout_kit.h"
#include "widgets/theme/app_theme.h"

namespace {
const char* const kGeneric = "Something went wrong. Please try again.";
}

AsyncView::AsyncView(Load load, Builder builder, const QString& loadingText, QWidget* parent)
    : QWidget(parent), _load(std::move(load)), _builder(std::move(builder)), _loadingText(loadingText),
      _layout(new QVBoxLayout(this)) {
  _layout->setContentsMargins(0, 0, 0, 0);
  redraw(false);
}

void AsyncView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The first load starts when the view is first shown; loading is already on.
  if (!_started) {
    _started = true;
    reload();
  }
}

QFuture<void> AsyncView::reload(bool showSpinner) {
  _started = true;
  const int generation = ++_generation;
  if (showSpinner && isVisible()) {
    _loading = true;
    _error.reset();
    redraw(false);
  }
  QFuture<QVariant> pending;
  try {
    // A newer load, or the view gone, gives this load's read up.
    ReadScope scope(this);
    pending = _load ? _load() : QtFuture::makeReadyFuture(QVariant());
  } catch (...) {
    pending = QtFuture::makeExceptionalFuture<QVariant>(std::current_exception());
  }
  auto fail = [this, generation](const ApiException& e) {
    if (generation != _generation) return;
    _error = e;
    _loading = false;
    if (std::exchange(_renewing, false)) {
      // The content standing is of the configuration before: it goes, the error shows.
      showBusy(false);
      _data = QVariant();
      _hasData = false;
    }
    redraw(false);
  };
  return pending
      .then(this,
            [this, generation](const QVariant& value) {
              if (generation != _generation) return;  // a newer load has started
              _data = value;
              _hasData = true;
              _error.reset();
              _loading = false;
              redraw(true);
              if (std::exchange(_renewing, false)) showBusy(false);
            })
      .onFailed(this, fail)
      .onFailed(this, [fail] { fail(ApiException(QString::fromLatin1(kGeneric), QStringLiteral("error"), 0)); });
}

QFuture<void> AsyncView::restart() {
  if (_shown && !qobject_cast<LoadingView*>(_shown) && !qobject_cast<ErrorView*>(_shown)) {
    if (_kept && _kept != _shown) _kept->deleteLater();
    _kept = _shown;
    _layout->removeWidget(_kept);
    _kept->hide();
    _shown = nullptr;
  }
  _data = QVariant();
  _hasData = false;
  _error.reset();
  _loading = true;
  redraw(false);
  return reload();
}

QFuture<void> AsyncView::renew() {
  if (!_hasData || !_shown || qobject_cast<LoadingView*>(_shown) || qobject_cast<ErrorView*>(_shown)) {
    _renewing = false;
    showBusy(false);
    return restart();
  }
  _error.reset();
  _renewing = true;
  QFuture<void> done = reload(false);
  // Set after the load is asked for: an answer already at hand has been put in place by now.
  if (_renewing) {
    _loading = true;
    showBusy(true);
  }
  return done;
}

void AsyncView::showBusy(bool on) {
  if (!on) {
    if (_busy) _busy->hide();
    return;
  }
  // A thin running line along the top edge: the content stays usable under it, and no control
  // of a page (its first button, its period chips) is hidden while the new answer comes.
  if (!_busy) _busy = new BusyLine(this);
  _busy->show();
  _busy->raise();
}

void AsyncView::placeBusy() {
  if (auto* line = qobject_cast<BusyLine*>(_busy)) line->place();
}

void AsyncView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeBusy();
}

void AsyncView::redraw(bool newData) {
  if (_loading && !_hasData) {
    if (!qobject_cast<LoadingView*>(_shown)) place(new LoadingView(_loadingText));
    return;
  }
  if (_error && !_hasData) {
    const bool offline = _error->code() == QLatin1String("network");
    auto* view = new ErrorView(_error->message(), [this] { reload(true); }, offline);
    view->setObjectName(QStringLiteral("asyncError"));
    place(view);
    return;
  }
  if (newData || !_shown || qobject_cast<LoadingView*>(_shown) || qobject_cast<ErrorView*>(_shown)) {
    place(_builder ? _builder(_data, this) : new QWidget());
    pullToReload(_shown);
  }
}

void AsyncView::pullToReload(QWidget* content) {
  // The content's own scrolling area (the outermost one) reloads when pulled down or when the
  // wheel turns past its top; content that does not scroll has nothing to pull.
  // A text box scrolls too, but a drag in it selects text; a strip that scrolls only sideways
  // is no page to pull: only a page's scroller or a list that scrolls down.
  const auto pullable = [](QAbstractScrollArea* a) {
    return (qobject_cast<QScrollArea*>(a) || qobject_cast<QAbstractItemView*>(a)) &&
           a->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
  };
  QAbstractScrollArea* area = nullptr;
  if (auto* own = qobject_cast<QAbstractScrollArea*>(content); own && pullable(own)) area = own;
  if (!area && content)
    for (QAbstractScrollArea* a : content->findChildren<QAbstractScrollArea*>())
      if (pullable(a)) {
        area = a;
        break;
      }
  if (!area || area->findChild<PullRefresh*>(QString(), Qt::FindDirectChildrenOnly)) return;
  new PullRefresh(area, [self = QPointer<AsyncView>(this)] {
    if (self) self->reload();
  });
}

void AsyncView::rebuild() {
  if (_hasData) redraw(true);
}

void AsyncView::rebuildSoon() {
  if (_rebuildDue) return;
  _rebuildDue = true;
  QTimer::singleShot(0, this, [this] {
    _rebuildDue = false;
    rebuild();
  });
}

void AsyncView::place(QWidget* w) {
  if (w == _shown) return;
  // Content kept through a restart goes once something else than the loading view takes its
  // place, unless the builder handed it back.
  if (_kept && !qobject_cast<LoadingView*>(w)) {
    if (_kept != w) _kept->deleteLater();
    _kept = nullptr;
  }
  // The keys in the old view stay with the view: hidden with them, it would pass them on to the
  // window's next control (a banner's button over the page).
  QString keysOn;
  bool hadKeys = false;
  if (_shown) {
    if (QWidget* had = _shown->window() ? _shown->window()->focusWidget() : nullptr; had && _shown->isAncestorOf(had)) {
      hadKeys = true;
      keysOn = had->objectName();
      had->clearFocus();
    }
    _layout->removeWidget(_shown);
    // Deleted later: the old view may be running the handler that replaced it (a "Try again"
    // press). It stays under this view until then, hidden: moving a built tree out would
    // restyle every widget in it.
    _shown->hide();
    _shown->deleteLater();
  }
  _shown = w;
  // A builder that made its view under this one saves restyling the whole tree on the move.
  if (w->parentWidget() != this) w->setParent(this);
  _layout->addWidget(w);
  w->show();
  // They go to the control of the same name in the new view (the same button, built anew), else
  // to the view.
  if (hadKeys) {
    QWidget* to = keyTakerNamed(w, keysOn);
    (to ? to : this)->setFocus(Qt::OtherFocusReason);
  }
  // The busy sign floats over whatever content is shown.
  if (_busy && _busy->isVisible()) _busy->raise();
}
