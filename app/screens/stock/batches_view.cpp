#include "screens/stock/batches_view.h"

#include <QEvent>
#include <QVBoxLayout>

#include "core/fmt.h"
#include "core/lang.h"
#include "screens/stock/batch_actions.h"
#include "screens/stock/batch_tile.h"
#include "screens/nav/pages.h"
#include "services/session.h"
#include "widgets/feedback/empty_state.h"
#include "widgets/forms/filter_chips_row.h"
#include "widgets/forms/search_field.h"
#include "widgets/paging/page_result.h"
#include "widgets/paging/paged_list.h"
#include "widgets/theme/app_theme.h"
#include "widgets/tiles/total_bar.h"

namespace {

// The expiring chip's label is filled with the days, so it is given in the language of the moment
// (the chips translate a label as given, which finds no row for a filled one) and given again at a
// switch.
FilterChipsRow::Options filterOptions() {
  return {{QString(), QStringLiteral("All in stock")},
          {QStringLiteral("expiring"),
           ::tr("Expiring in {n} days", {{"n", QString::number(Session::instance().expiryAlertDays())}})},
          {QStringLiteral("expired"), QStringLiteral("Expired")}};
}

// The count and worth of every batch the list matches, in the filter's colours; it rewrites its
// texts when the language changes.
class BatchTotal : public TotalBar {
public:
  BatchTotal(const QString& filter, const PageResult& page)
      : TotalBar(QString(), QString(), background(filter),
                 AppTheme::toneInk(filter == QLatin1String("expired") ? Tone::bad : Tone::ok)),
        _page(page) {
    setObjectName(QStringLiteral("batchTotal"));
    refresh();
  }

protected:
  void changeEvent(QEvent* e) override {
    if (e->type() == QEvent::LanguageChange) refresh();
    TotalBar::changeEvent(e);
  }

private:
  static QColor background(const QString& filter) {
    if (filter == QLatin1String("expired")) return AppTheme::toneBackground(Tone::bad);
    if (filter == QLatin1String("expiring")) return AppTheme::toneBackground(Tone::warn);
    return AppTheme::color(AppTheme::totalGreen);
  }
  void refresh() {
    const Session& s = Session::instance();
    labelLabel()->setText(_page.total == 1 ? ::tr("1 batch")
                                           : ::tr("{n} batches", {{"n", Fmt::number(double(_page.total))}}));
    if (s.seeCost())
      setValue(::tr("{amount} at cost", {{"amount", Fmt::money(_page.sum(QStringLiteral("value")).value_or(0), s.currency())}}));
    else
      setValue(::tr("{qty} units", {{"qty", Fmt::qty(_page.sum(QStringLiteral("qty")).value_or(0))}}));
  }
  PageResult _page;
};

}  // namespace

BatchesView::BatchesView(const QString& filter, bool showChips, QWidget* parent) : QWidget(parent), _filter(filter) {
  setObjectName(QStringLiteral("batchesView"));
  _layout = new QVBoxLayout(this);
  _layout->setContentsMargins(0, 0, 0, 0);
  _layout->setSpacing(AppTheme::spaceS);
  if (!Session::instance().can(QStringLiteral("inventory"))) {
    _layout->addSpacing(40);
    _layout->addWidget(new EmptyState(QStringLiteral("lock"), QStringLiteral("No access"),
                                      QStringLiteral("Ask the owner for Inventory access.")));
    _layout->addStretch(1);
    return;
  }
  auto* top = new QWidget();
  auto* topColumn = new QVBoxLayout(top);
  topColumn->setContentsMargins(AppTheme::spaceL, AppTheme::spaceM, AppTheme::spaceL, 0);
  topColumn->setSpacing(AppTheme::spaceS);
  _search = new SearchField(QStringLiteral("Search medicine or batch no"), 350);
  _search->setObjectName(QStringLiteral("batchSearch"));
  connect(_search, &SearchField::changed, this, &BatchesView::setQuery);
  topColumn->addWidget(_search);
  if (showChips) {
    _chips = new FilterChipsRow(filterOptions(), _filter, [this](const QString& key) { setFilter(key); });
    topColumn->addWidget(_chips);
    // The chip names the alert days, which the settings may change while the view lives.
    connect(&Session::instance(), &Session::changed, _chips, [chips = _chips] { chips->setOptions(filterOptions()); });
  }
  _layout->addWidget(top);
  rebuildList();
}

void BatchesView::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange && _chips) _chips->setOptions(filterOptions());
  QWidget::changeEvent(e);
}

void BatchesView::setFilter(const QString& filter) {
  if (_chips) _chips->setSelected(filter);
  if (filter == _filter) return;
  _filter = filter;
  rebuildList();
}

void BatchesView::setQuery(const QString& q) {
  const QString t = q.trimmed();
  if (t == _q) return;
  _q = t;
  rebuildList();
}

void BatchesView::rebuildList() {
  const QString filter = _filter;
  const QString q = _q;
  auto fetch = [filter, q](int limit, int offset) {
    return PageResult::get(QStringLiteral("/inventory/batches"), Query{{"filter", filter}, {"q", q}}, limit, offset);
  };
  auto row = [this](const Row& r) -> QWidget* { return new BatchTile(r, true, [this, r] { openBatch(r); }); };
  // The filter read as the answer is built: an answer built is always of the filter in force.
  auto header = [this](const PagedData& d) -> QWidget* {
    if (d.rows.isEmpty()) return nullptr;
    return new BatchTotal(_filter, d.result);
  };
  // Batches the search leaves out are still in stock: only an unsearched list may say there are none.
  const QString emptyTitle = !q.isEmpty()                          ? QStringLiteral("No match")
                             : filter == QLatin1String("expired")  ? QStringLiteral("No expired stock")
                             : filter == QLatin1String("expiring") ? QStringLiteral("Nothing expires soon")
                                                                   : QStringLiteral("No stock yet");
  const QString emptyIcon = q.isEmpty() ? QStringLiteral("layers") : QStringLiteral("search_off");
  // Another search or filter: the list on screen asks again, its rows in sight until the new ones.
  if (_list) {
    _list->setEmpty(PagedList::Empty{emptyIcon, emptyTitle, QString()});
    _list->refilter(fetch);
    return;
  }
  _list = new PagedList(fetch, row, header, PagedList::Empty{emptyIcon, emptyTitle, QString()},
                        QMargins(AppTheme::spaceL, AppTheme::spaceS, AppTheme::spaceL, AppTheme::spaceL), 50,
                        QStringLiteral("batches"));
  _list->setObjectName(QStringLiteral("batchList"));
  _layout->addWidget(_list, 1);
}

void BatchesView::openBatch(const Row& row) {
  const QString medicine = asStr(row.value(QStringLiteral("medicine_uid")));
  QPointer<BatchesView> self(this);
  showBatchSheet(this, row, [self, medicine] {
    if (self) Pages::open(self, PageId::medicine, PageArgs::record(medicine));
  });
}
