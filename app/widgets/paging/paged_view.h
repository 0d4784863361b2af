#pragma once
#include <QFuture>
#include <QHash>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "core/api_exception.h"
#include "widgets/paging/paged_data.h"

class BusyLine;
class LoadMoreButton;
class PageCtrl;
class Pager;
class QAbstractScrollArea;
class QVBoxLayout;
class WideWatch;

// A long list read one slice at a time. On the wide layout it shows one page with a page
// bar; on the narrow layout a growing list with "Load more". It reloads on a data change,
// keeps the slice on screen when a reload fails, and drops answers of older loads.
class PagedView : public QWidget {
  Q_OBJECT
public:
  // One slice: (limit, offset) → PageResult; as a rule a call of PageResult::get.
  using Fetch = std::function<QFuture<PageResult>(int limit, int offset)>;
  using Builder = std::function<QWidget*(const PagedData& data)>;
  // Puts the rows that "Load more" brought into content the builder made: the rows from `from`
  // on are new, data.footer is the new footer (none once every row is loaded) and data.serialW
  // the number column's width for all of them. False: the content is built again whole.
  using Append = std::function<bool(QWidget* content, const PagedData& data, int from)>;

  // listKey: the list's name ("sales", "customers"...) under which a page size chosen on the
  // wide layout is remembered for views created later in this run.
  PagedView(Fetch fetch, Builder builder, int pageSize, const QString& listKey, bool refreshable = true,
            QWidget* parent = nullptr);
  ~PagedView() override;

  // Loads the same page again (or the same number of rows on the narrow layout).
  QFuture<void> reload();
  // The same list asked for again with other filters (a search typed, a chip chosen), through
  // `fetch` when one is given: from its first page, while the rows on screen stay, under a busy
  // line along their top, until the new ones replace them. A failure takes them away, as they
  // are not of the filters asked for, and shows the error.
  QFuture<void> refilter(Fetch fetch = {});
  // The busy line of a refilter, while one loads.
  QWidget* busySign() const;
  // The shop's data changed: reload while shown.
  void dataChanged();
  // The scrolling area that the builder's content uses, so the view can keep its position
  // across reloads and jump to the top on a new page. A refreshable list is reloaded by a pull
  // down in that area (or the wheel turned past its top).
  void attachScroll(QAbstractScrollArea* area);
  // A narrow list with an appender adds each "Load more" page to the rows on screen instead of
  // building every row again.
  void setAppend(Append append) { _append = std::move(append); }

  PageCtrl* ctrl() const { return _ctrl; }
  int pageSize() const { return _pageSize; }
  QString listKey() const { return _listKey; }
  // A load under way, or its rows still being made before they show.
  bool loading() const { return _loading || _pending; }
  // Whether a pull in the list's area reloads it.
  bool refreshable() const { return _refreshable; }
  bool wide() const { return _wide.value_or(false); }
  const QList<Row>& rows() const { return _rows; }
  const std::optional<PageResult>& result() const { return _result; }
  const std::optional<ApiException>& error() const { return _error; }
  int generation() const { return _generation; }
  QWidget* content() const { return _content; }
  Pager* pager() const;
  LoadMoreButton* loadMoreButton() const;

  // The page size remembered for a list key in this run, or none.
  static std::optional<int> rememberedSize(const QString& listKey);
  static void forgetSizes();

protected:
  void showEvent(QShowEvent* event) override;

private:
  void switchLayout();
  QFuture<void> _load(bool top = false);
  void _more();
  void layoutChanged(bool wide);
  void ctrlChanged();
  void setLoading(bool loading);
  void rebuild(bool top);
  // Puts built content in place of what was shown, with its footer, its scrolling area (if any)
  // at `keep`.
  void showContent(QWidget* content, QAbstractScrollArea* area, QWidget* footer, int keep);
  // Lets go of content whose rows are still being made.
  void dropPending();
  PagedData data() const;
  bool appendFrom(int from);
  void showState();
  void place(QWidget* w);
  QFuture<PageResult> fetch(int limit, int offset);

  static QHash<QString, int>& _sizes();

  Fetch _fetch;
  Builder _builder;
  Append _append;
  int _pageSize;
  QString _listKey;
  bool _refreshable;
  PageCtrl* _ctrl;
  QPointer<QAbstractScrollArea> _scroll;
  QList<Row> _rows;
  std::optional<PageResult> _result;
  std::optional<ApiException> _error;
  bool _loading = false;
  std::optional<bool> _wide;
  bool _silenced = false;
  bool _switchPending = false;
  bool _stale = false;
  // The rows on screen are of other filters than the load under way.
  bool _refiltering = false;
  int _generation = 0;
  QVBoxLayout* _layout;
  QPointer<QWidget> _content;
  // Content built whose first rows are still being made, shown in place of _content once they are.
  QPointer<QWidget> _pending;
  QPointer<QWidget> _footer;
  QPointer<BusyLine> _busy;
};
