#include "widgets/paging/paged_view.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCoreApplication>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "core/data_bus.h"
#include "core/read_scope.h"
#include "core/futures.h"
#include "widgets/feedback/busy_line.h"
#include "widgets/feedback/error_view.h"
#include "widgets/paging/lazy_rows.h"
#include "widgets/paging/load_more_button.h"
#include "widgets/feedback/loading_view.h"
#include "widgets/feedback/pull_refresh.h"
#include "widgets/paging/page_ctrl.h"
#include "widgets/paging/pager.h"
#include "widgets/tables/row_serial.h"
#include "widgets/feedback/toast_host.h"
#include "widgets/layout/wide_watch.h"

namespace {
const char* const kGeneric = "Something went wrong. Please try again.";

ApiException asApiException(const std::exception_ptr& e) {
  try {
    std::rethrow_exception(e);
  } catch (const ApiException& api) {
    return api;
  } catch (...) {
    return ApiException(QString::fromLatin1(kGeneric), QStringLiteral("error"), 0);
  }
}
}  // namespace

QHash<QString, int>& PagedView::_sizes() {
  static QHash<QString, int> sizes;
  return sizes;
}

std::optional<int> PagedView::rememberedSize(const QString& listKey) {
  auto it = _sizes().constFind(listKey);
  if (it == _sizes().constEnd()) return std::nullopt;
  return it.value();
}

void PagedView::forgetSizes() { _sizes().clear(); }

PagedView::PagedView(Fetch fetch, Builder builder, int pageSize, const QString& listKey, bool refreshable,
                     QWidget* parent)
    : QWidget(parent), _fetch(std::move(fetch)), _builder(std::move(builder)), _pageSize(std::max(pageSize, 1)),
      _listKey(listKey), _refreshable(refreshable),
      _ctrl(new PageCtrl(rememberedSize(listKey).value_or(_pageSize), this)), _layout(new QVBoxLayout(this)) {
  setObjectName(QStringLiteral("pagedView"));
  _layout->setContentsMargins(0, 0, 0, 0);
  connect(_ctrl, &PageCtrl::changed, this, &PagedView::ctrlChanged);
  // Every change of the shop's data reloads a shown list; the newest load wins.
  DataBus::instance().listen([this] { dataChanged(); }, this);
  // The first report comes when the view is first shown: that is its first look at its layout.
  new WideWatch(this, [this](bool wide) { layoutChanged(wide); });
  showState();
}

PagedView::~PagedView() = default;

Pager* PagedView::pager() const { return qobject_cast<Pager*>(_footer); }
LoadMoreButton* PagedView::loadMoreButton() const { return qobject_cast<LoadMoreButton*>(_footer); }

QFuture<PageResult> PagedView::fetch(int limit, int offset) {
  try {
    return _fetch(limit, offset);
  } catch (...) {
    return QtFuture::makeExceptionalFuture<PageResult>(std::current_exception());
  }
}

void PagedView::layoutChanged(bool wide) {
  const bool first = !_wide.has_value();
  _wide = wide;
  if (!wide) {
    // The narrow layout always grows by the list's own page size; nothing is remembered.
    _silenced = true;
    _ctrl->setSize(_pageSize);
    _silenced = false;
  }
  if (first) {
    // A list not in sight (a tab behind another, a layout about to be replaced) reads and makes
    // its rows once it is shown.
    if (isVisible()) _load();
    else _stale = true;
    return;
  }
  QTimer::singleShot(0, this, [this] {
    // A hidden view (another tab) switches when it is shown again, so it never comes back
    // with the other layout's footer.
    if (!isVisible()) {
      _switchPending = true;
      return;
    }
    switchLayout();
  });
}

void PagedView::switchLayout() {
  _switchPending = false;
  _stale = false;
  _rows.clear();
  _silenced = true;
  _ctrl->reset();
  _silenced = false;
  _load(true);
}

void PagedView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (_switchPending) {
    switchLayout();
  } else if (_stale) {
    _stale = false;
    _load();
  }
}

void PagedView::ctrlChanged() {
  if (_silenced) return;
  if (wide()) _sizes().insert(_listKey, _ctrl->size());
  _load(true);
}

void PagedView::dataChanged() {
  // A hidden view reloads once when it is shown again instead of showing old rows.
  if (isVisible()) _load();
  else if (_result || _loading) _stale = true;
}

QFuture<void> PagedView::reload() { return _load(); }

QFuture<void> PagedView::refilter(Fetch fetch) {
  if (fetch) _fetch = std::move(fetch);
  _silenced = true;
  _ctrl->reset();
  _silenced = false;
  // The narrow list reads one page of the new filters, not as many rows as the old one showed.
  _rows.clear();
  if (_result) _refiltering = true;
  // Not yet shown, or out of sight: the new filters are read once it is shown.
  if (!_wide.has_value()) return Futures::done();
  if (!isVisible()) {
    _stale = true;
    return Futures::done();
  }
  return _load(true);
}

QWidget* PagedView::busySign() const { return _busy; }

void PagedView::attachScroll(QAbstractScrollArea* area) {
  _scroll = area;
  // The list's own area: a pull down (or the wheel past the top) reloads what is shown.
  if (area && _refreshable && !area->findChild<PullRefresh*>(QString(), Qt::FindDirectChildrenOnly))
    new PullRefresh(area, [view = QPointer<PagedView>(this)] {
      if (view) view->reload();
    });
}

QFuture<void> PagedView::_load(bool top) {
  const int generation = ++_generation;
  const bool isWide = wide();
  _stale = false;
  // Only the newest load's rows show: those of an older one still being made are let go.
  dropPending();
  setLoading(true);
  _error.reset();
  if (!_result) showState();
  const int size = _ctrl->size();
  const int limit = isWide ? size : std::max<int>(size, int(_rows.size()));
  const int offset = isWide ? _ctrl->page() * size : 0;

  QFuture<PageResult> first;
  {
    // A newer load, or the list gone, gives this load's read up.
    ReadScope scope(this);
    first = fetch(limit, offset);
  }
  QFuture<PageResult> answer = first.then(this, [this, generation, isWide, size](const PageResult& r) {
    // An older load's answer must not move the page of the newer one.
    if (generation != _generation || !isWide) return QtFuture::makeReadyFuture(r);
    if (_ctrl->setTotal(r.total)) {
      // The list shrank past this page: the page moved back without a notice; fetch it.
      return fetch(size, _ctrl->page() * size);
    }
    return QtFuture::makeReadyFuture(r);
  }).unwrap();

  return answer
      .then(this,
            [this, generation, top](const PageResult& r) {
              if (generation != _generation) return;
              _result = r;
              _ctrl->setTotal(r.total);
              _rows = r.items;
              // The rows of new filters open at their top. Loading goes off as they show.
              const bool fresh = std::exchange(_refiltering, false);
              rebuild(top || fresh);
            })
      .onFailed(this, [this, generation] {
        if (generation != _generation) return;
        // A failed reload leaves the slice on screen; only a first load shows the error, and a
        // load for new filters, whose old rows would pass for an answer to them.
        _error = asApiException(std::current_exception());
        if (std::exchange(_refiltering, false)) {
          _result.reset();
          _rows.clear();
        }
        setLoading(false);
        if (!_result) showState();
      });
}

void PagedView::_more() {
  if (loading()) return;
  const int generation = ++_generation;
  setLoading(true);
  const int loaded = int(_rows.size());
  QFuture<PageResult> more;
  {
    ReadScope scope(this);
    more = fetch(_ctrl->size(), loaded);
  }
  more.then(this,
            [this, generation](const PageResult& r) {
              if (generation != _generation) return;
              _result = r;
              _ctrl->setTotal(r.total);
              const int loaded = int(_rows.size());
              _rows.append(r.items);
              _loading = false;
              if (!appendFrom(loaded)) rebuild(false);
            })
      .onFailed(this, [this, generation] {
        if (generation != _generation) return;
        setLoading(false);
        const ApiException e = asApiException(std::current_exception());
        // The toast puts the message through the language itself.
        showToast(this, e);
      });
}

void PagedView::setLoading(bool loading) {
  _loading = loading;
  if (auto* p = pager()) p->setBusy(loading);
  if (auto* m = loadMoreButton()) m->setBusy(loading);
  const bool rowsStand = _content && !qobject_cast<LoadingView*>(_content) && !qobject_cast<ErrorView*>(_content);
  if (loading && _refiltering && rowsStand) {
    if (!_busy) _busy = new BusyLine(this);
    _busy->show();
    _busy->raise();
  } else if (_busy) {
    _busy->hide();
  }
}

void PagedView::showState() {
  // Nothing loaded yet: the loading panel, or the error panel after a failure.
  if (_error) {
    const bool offline = _error->code() == QLatin1String("network");
    auto* view = new ErrorView(_error->message(), [this] { _load(); }, offline);
    view->setObjectName(QStringLiteral("pagedError"));
    place(view);
  } else if (!qobject_cast<LoadingView*>(_content)) {
    place(new LoadingView());
  }
}

PagedData PagedView::data() const {
  PagedData d;
  d.result = *_result;
  d.rows = _rows;
  d.offset = wide() ? qint64(_ctrl->page()) * _ctrl->size() : 0;
  d.total = _ctrl->total();
  d.view = const_cast<PagedView*>(this);
  d.serialW = serialWidth(d.offset + d.rows.size());
  return d;
}

bool PagedView::appendFrom(int from) {
  if (!_append || !_content || !_result || wide() || from <= 0) return false;
  PagedData d = data();
  QPointer<QWidget> old = _footer;
  const int oldFooterHeight = old ? old->height() : 0;
  auto* more = qobject_cast<LoadMoreButton*>(old);
  // The keys leave a footer that goes for the list's area first, and come to the new footer once
  // it stands: handed on along the window's chain, they went to whatever came next, and the area
  // scrolled to it.
  const bool focused = more && more->holdsFocus();
  if (focused) (_scroll ? static_cast<QWidget*>(_scroll) : this)->setFocus(Qt::OtherFocusReason);
  if (_rows.size() < _ctrl->total())
    d.footer = new LoadMoreButton(_rows.size(), _ctrl->total(), [this] { _more(); }, _loading);
  if (!_append(_content, d, from)) {
    delete d.footer;
    if (focused) more->takeFocus();
    return false;
  }
  // The old footer went with the page it ended; one the appender left is taken away here.
  if (old && old != d.footer) {
    old->hide();
    old->deleteLater();
  }
  _footer = d.footer;
  if (LazyRows* lazy = LazyRows::of(_content)) {
    // The last footer's room is taken by new rows at once: a list scrolled to its end, cut back
    // by the footer while no row stood in its place, would move the rows in sight.
    if (!d.footer) lazy->makeHeight(lazy->madeHeight() + oldFooterHeight + 1);
    lazy->settle();
  }
  if (auto* next = qobject_cast<LoadMoreButton*>(d.footer); next && focused) next->takeFocus();
  return true;
}

void PagedView::rebuild(bool top) {
  // Where the list shown was scrolled; not a list still being made in its place.
  QPointer<QAbstractScrollArea> shownArea =
      _scroll && _content && (_scroll == _content || _content->isAncestorOf(_scroll)) ? _scroll : nullptr;
  const int keep = (!top && shownArea) ? shownArea->verticalScrollBar()->value() : 0;
  dropPending();
  PagedData d = data();
  QWidget* footer = nullptr;
  if (wide()) {
    if (_ctrl->total() != 0) footer = new Pager(_ctrl, {25, 50, 100}, _loading);
  } else if (_rows.size() < _ctrl->total()) {
    footer = new LoadMoreButton(_rows.size(), _ctrl->total(), [this] { _more(); }, _loading);
  }
  d.footer = footer;
  _scroll = nullptr;
  QWidget* content = _builder ? _builder(d) : new QWidget();
  // A footer that the builder did not place still belongs to this slice.
  if (footer && !footer->parentWidget()) {
    footer->setParent(content);
    footer->hide();
  }
  if (!_scroll && _refreshable && d.rows.isEmpty()) {
    // An empty list still comes up to date by a pull: its empty state scrolls for that.
    auto* area = new QScrollArea();
    area->setObjectName(QStringLiteral("pagedEmptyScroll"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidget(content);
    attachScroll(area);
    content = area;
  }
  QPointer<QAbstractScrollArea> area = _scroll;
  LazyRows* lazy = LazyRows::of(area ? area.data() : content);
  // The rows down to where the list was scrolled are made first, so that it can stay there.
  if (lazy && keep > 0) lazy->readyAt(keep + 2 * std::max(height(), 600));
  QPointer<QWidget> ownFooter = footer;
  if (!lazy || lazy->ready()) {
    showContent(content, area, ownFooter, keep);
    return;
  }
  // The new rows show together, once a screenful of them is made (a turn at a time, the window
  // answering meanwhile): until then what was shown stays, its page bar where it stood, busy.
  content->hide();
  _pending = content;
  _scroll = shownArea;
  connect(lazy, &LazyRows::madeReady, this, [this, content = QPointer<QWidget>(content), area, ownFooter, keep] {
    if (!content || content != _pending) return;
    _pending = nullptr;
    showContent(content, area, ownFooter, keep);
  });
}

void PagedView::dropPending() {
  if (!_pending) return;
  _pending->deleteLater();
  _pending = nullptr;
}

void PagedView::showContent(QWidget* content, QAbstractScrollArea* area, QWidget* footer, int keep) {
  // The keys in what goes wait on the view, then go to their like in what comes ("Load more",
  // "Next"), else to the list's area: handed on along the window's chain from what hides, they
  // went to whatever came next, and an area round it scrolled to it.
  QWidget* had = QApplication::focusWidget();
  const bool focused = had && _content && _content->isAncestorOf(had);
  const QString name = focused ? had->objectName() : QString();
  if (focused) setFocus(Qt::OtherFocusReason);
  _scroll = area;
  _footer = footer;
  place(content);
  if (_loading) setLoading(false);
  if (area) {
    // Laid out at once, so that the range is known and the list stands where it was scrolled
    // from its first frame: never a frame at its top, nor one of rows squashed into the area.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    area->verticalScrollBar()->setValue(keep);
  }
  if (focused) {
    QWidget* heir = name.isEmpty() ? nullptr : content->findChild<QWidget*>(name);
    if (!heir || !heir->isVisible() || !heir->isEnabled()) heir = area ? static_cast<QWidget*>(area) : content;
    heir->setFocus(Qt::OtherFocusReason);
  }
}

void PagedView::place(QWidget* w) {
  if (_content) {
    _layout->removeWidget(_content);
    // Detached at once, deleted later: the old content may be running the handler that
    // replaced it (a "Try again" or "Load more" press).
    _content->hide();
    _content->setParent(nullptr);
    _content->deleteLater();
  }
  _content = w;
  if (w->parentWidget() != this) w->setParent(this);
  _layout->addWidget(w);
  w->show();
}
