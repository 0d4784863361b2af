/*
 * Loads expired and soon expiring batches, sorts them into four urgency groups and shows count
 * tiles above a paged list of cards. The screen's loader sends two requests one after the other,
 * orders the joined rows and gives them to a new NearExpiryBody. From then on typing only reaches
 * setQuery(), which filters the kept rows, counts them again and calls rebuild() for the tiles and
 * the list. Rows and their groups sit in parallel lists, so both must be changed together to keep
 * one index valid for both.
 */
#include "screens/stock/near_expiry_screen.h"

#include <QAction>
#include <algorithm>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/fmt.h"
#include "core/lang.h"
#include "screens/nav/pages.h"
#include "screens/shell/menu_pages.h"
#include "screens/stock/batch_actions.h"
#include "screens/stock/batch_tile.h"
#include "screens/shared/stock_page_bar.h"
#include "services/api_client.h"
#include "services/session.h"
#include "widgets/feedback/empty_state.h"
#include "widgets/feedback/live_view.h"
#include "widgets/forms/search_field.h"
#include "widgets/paging/local_pager.h"
#include "widgets/text/elide_label.h"
#include "widgets/theme/app_icons.h"
#include "widgets/theme/app_theme.h"

namespace {
// groupOf() answers 0 to 3 and that number indexes every list of this length, so a further group
// also needs a label, a heading range and a place in the sums.
constexpr int kGroups = 4;
constexpr int kTileWidth = 150;

bool urgent(int group) { return group < 2; }

QFuture<QVariant> batchesOf(const QString& filter) {
  return ApiClient::instance().get(QStringLiteral("/inventory/batches"),
                                   Query{{"q", ""}, {"limit", "50000"}, {"filter", filter}});
}
}  // namespace

// --- the body -----------------------------------------------------------------------------------

int NearExpiryBody::groupOf(const Row& b) {
  // The expired flag wins before the days are read. Otherwise 7 days gives group 1, 8 gives group
  // 2 and 31 gives group 3. Nothing here checks the alert days: a batch further away would also
  // land in group 3.
  if (asBool(b.value(QStringLiteral("expired")))) return 0;
  const qint64 days = asInt(b.value(QStringLiteral("days_left")));
  if (days <= 7) return 1;
  if (days <= 30) return 2;
  return 3;
}

bool NearExpiryBody::matches(const Row& b, const QString& q) {
  if (q.isEmpty()) return true;
  return asStr(b.value(QStringLiteral("name"))).contains(q, Qt::CaseInsensitive) ||
         asStr(b.value(QStringLiteral("batch_no"))).contains(q, Qt::CaseInsensitive);
}

// A counting sort in two passes, which keeps rows of one group in the order they came. Rows of
// groups 2, 0, 2, 1 give sizes 1, 1, 2, 0 and first slots 0, 1, 2, 4, so they land in slots 2, 0,
// 3, 1.
NearExpiryRows NearExpiryBody::order(const QVariantList& rows) {
  // Rows in group order, each group in the service's order (expiry, then name).
  QList<int> group;
  group.reserve(rows.size());
  QList<int> sizes(kGroups, 0);
  for (const QVariant& r : rows) {
    group << groupOf(asMap(r));
    ++sizes[group.last()];
  }
  QList<int> at(kGroups, 0);
  for (int g = 1; g < kGroups; ++g) at[g] = at[g - 1] + sizes[g - 1];
  NearExpiryRows out;
  out.rows.resize(rows.size());
  out.groups.resize(rows.size());
  for (qsizetype i = 0; i < rows.size(); ++i) {
    // Taking the slot and moving it on by one puts the group's next row right behind this one.
    const int slot = at[group[i]]++;
    out.rows[slot] = asMap(rows[i]);
    out.groups[slot] = group[i];
  }
  return out;
}

namespace {
QVariantList listOf(const QList<Row>& rows) {
  QVariantList out;
  out.reserve(rows.size());
  for (const Row& r : rows) out << QVariant(r);
  return out;
}
}  // namespace

// Goes through order() as well, so the body holds rows grouped whichever constructor made it.
NearExpiryBody::NearExpiryBody(const QList<Row>& rows, const QString& q, QWidget* parent)
    : NearExpiryBody(order(listOf(rows)), q, parent) {}

NearExpiryBody::NearExpiryBody(NearExpiryRows ordered, const QString& q, QWidget* parent)
    : QWidget(parent), _all(std::move(ordered.rows)), _allGroups(std::move(ordered.groups)), _q(q),
      _intro(new QLabel(this)), _grid(new QGridLayout()), _listArea(new QWidget(this)) {
  setObjectName(QStringLiteral("nearExpiryBody"));
  auto* column = new QVBoxLayout(this);
  // The layout puts no minimum size on the body, which may then become narrower than the tiles
  // placed now; placeTiles() answers that with fewer columns.
  column->setSizeConstraint(QLayout::SetNoConstraint);
  column->setContentsMargins(AppTheme::spaceL, AppTheme::spaceM, AppTheme::spaceL, AppTheme::spaceL);
  column->setSpacing(AppTheme::spaceM);
  _intro->setObjectName(QStringLiteral("nearExpiryIntro"));
  _intro->setProperty("look", QStringLiteral("muted"));
  _intro->setWordWrap(true);
  column->addWidget(_intro);
  _grid->setSpacing(AppTheme::spaceS);
  column->addLayout(_grid);
  auto* list = new QVBoxLayout(_listArea);
  list->setContentsMargins(0, 0, 0, 0);
  column->addWidget(_listArea);
  column->addStretch(1);
  // Comes last because it builds the first tiles and list, for which the intro, the grid and the
  // list area must be there.
  setQuery(q);
}

namespace {
// Each "Within d days" holds the nearer groups too: a batch with 3 days left is within 30 days.
template <typename T>
QList<T> withinEach(QList<T> perGroup) {
  // Starts at 2 so that expired stock in group 0 is never added to a "Within" figure. Own counts
  // 3, 2, 4, 1 become 3, 2, 6, 7.
  for (int g = 2; g < perGroup.size(); ++g) perGroup[g] += perGroup[g - 1];
  return perGroup;
}
}  // namespace

QList<int> NearExpiryBody::counts() const { return _counts; }

QString NearExpiryBody::groupLabel(int group) const {
  switch (group) {
    case 0: return ::tr("Expired");
    case 1: return ::tr("Within 7 days");
    case 2: return ::tr("Within 30 days");
    default:
      return ::tr("Within {n} days", {{"n", QString::number(Session::instance().expiryAlertDays())}});
  }
}

// Filters from the full rows each time, so a shortened text brings rows back. Matches keep their
// order, which leaves each group in one run as headingOf() needs. The plain counts go to the
// headings and the summed ones to the tiles, and all of it must be set before rebuild() reads it.
void NearExpiryBody::setQuery(const QString& q) {
  _q = q;
  if (q.isEmpty()) {
    _shown = _all;
    _shownGroups = _allGroups;
  } else {
    _shown.clear();
    _shownGroups.clear();
    for (qsizetype i = 0; i < _all.size(); ++i)
      if (matches(_all.at(i), q)) {
        _shown << _all.at(i);
        _shownGroups << _allGroups.at(i);
      }
  }
  QList<int> c(kGroups, 0);
  for (int g : _shownGroups) ++c[g];
  _own = c;
  _counts = withinEach(c);
  rebuild();
}

// A heading stands over its own group's rows only, so it names their days and counts them, where
// the tiles count each "Within d days" whole.
QString NearExpiryBody::headingLabel(int group) const {
  if (group < 2) return groupLabel(group);
  const int days = Session::instance().expiryAlertDays();
  // The ranges start where the nearer group ends. With 90 alert days the headings read "8 to 30
  // days" and "31 to 90 days"; with 20 alert days group 2 reads "8 to 20 days".
  const int from = group == 2 ? 8 : 31;
  const int to = group == 2 ? std::min(30, days) : days;
  return ::tr("{from} to {to} days", {{"from", QString::number(from)}, {"to", QString::number(to)}});
}

QString NearExpiryBody::headingOf(int index) const {
  if (index < 0 || index >= _shown.size()) return QString();
  const int g = _shownGroups.at(index);
  // Only the first row of a run carries the heading, so a group split into two runs would get it
  // twice.
  if (index > 0 && _shownGroups.at(index - 1) == g) return QString();
  return headingLabel(g) + QStringLiteral(" (") + QString::number(_own.at(g)) + QLatin1Char(')');
}

// Builds one entry of the pager: the heading, if this row opens its group, and the batch card. The
// index counts in the filtered rows and must be in range.
QWidget* NearExpiryBody::item(int index) {
  const Row row = _shown.at(index);
  const int g = _shownGroups.at(index);
  auto* w = new QWidget();
  auto* column = new QVBoxLayout(w);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(AppTheme::spaceXs);
  const QString heading = headingOf(index);
  if (!heading.isEmpty()) {
    auto* h = new QLabel(heading);
    h->setObjectName(QStringLiteral("groupHeading"));
    h->setStyleSheet(QStringLiteral("font-weight: 800; color: %1;")
                         .arg(AppTheme::toneInk(urgent(g) ? Tone::bad : Tone::warn).name()));
    column->addWidget(h);
  }
  const QString medicine = asStr(row.value(QStringLiteral("medicine_uid")));
  // The card and the sheet may call back after a reload has replaced this body. The guarded
  // pointer then makes the call do nothing, and the copied row and uid do not depend on the body's
  // lists.
  QPointer<NearExpiryBody> self(this);
  column->addWidget(new BatchTile(row, true, [self, row, medicine] {
    if (!self) return;
    showBatchSheet(self, row, [self, medicine] {
      if (self) Pages::open(self, PageId::medicine, PageArgs::record(medicine));
    });
  }));
  return w;
}

void NearExpiryBody::rebuild() {
  const Session& s = Session::instance();
  const int n = s.expiryAlertDays();
  _intro->setText(::tr("Expired stock and batches expiring within {n} days. Change the days in Settings.",
                       {{"n", QString::number(n)}}));
  // Money shows only to a user who may open reports and also see costs; for others the sums are
  // not even worked out.
  const bool worth = s.can(QStringLiteral("reports")) && s.seeCost();
  const QList<int> c = _counts;
  QList<double> sums(kGroups, 0);
  if (worth) {
    for (qsizetype i = 0; i < _shown.size(); ++i)
      sums[_shownGroups.at(i)] += asDouble(_shown.at(i).value(QStringLiteral("value")));
    // Summed the same way as the counts, so a tile's money covers the same batches as its number.
    sums = withinEach(sums);
  }
  // Deleting a widget also takes it out of its layout, so the grid needs no clean-up here.
  qDeleteAll(_tiles);
  _tiles.clear();
  for (int g = 0; g < kGroups; ++g) {
    auto* tile = new QFrame(this);
    tile->setObjectName(QStringLiteral("groupTile%1").arg(g));
    tile->setFixedWidth(kTileWidth);
    const bool alarm = urgent(g) && c[g] > 0;
    // The selector names this one tile because QLabel is a QFrame too: a plain QFrame rule would
    // draw the border around the labels inside as well.
    tile->setStyleSheet(QStringLiteral("QFrame#%1 { background-color: %2; border: 1px solid %3; border-radius: %4px; }")
                            .arg(tile->objectName(),
                                 alarm ? AppTheme::toneBackground(Tone::bad).name() : AppTheme::color(AppTheme::white).name(),
                                 alarm ? AppTheme::color(AppTheme::error).name() : AppTheme::color(AppTheme::border).name())
                            .arg(AppTheme::radius));
    auto* column = new QVBoxLayout(tile);
    column->setContentsMargins(AppTheme::spaceM, AppTheme::spaceS, AppTheme::spaceM, AppTheme::spaceS);
    column->setSpacing(2);
    auto* label = new ElideLabel(groupLabel(g));
    label->setObjectName(QStringLiteral("tileLabel"));
    label->setProperty("look", QStringLiteral("muted"));
    column->addWidget(label);
    auto* count = new QLabel(QString::number(c[g]));
    count->setObjectName(QStringLiteral("tileCount"));
    const QColor ink = c[g] == 0 ? AppTheme::color(AppTheme::ink)
                                 : AppTheme::toneInk(urgent(g) ? Tone::bad : Tone::warn);
    count->setStyleSheet(QStringLiteral("font-size: %1px; font-weight: 800; color: %2;").arg(AppTheme::fontHeadline).arg(ink.name()));
    column->addWidget(count);
    if (worth) {
      auto* value = new ElideLabel(s.currency() + QLatin1Char(' ') + Fmt::number(sums[g], 0));
      value->setObjectName(QStringLiteral("tileWorth"));
      value->setProperty("look", QStringLiteral("caption"));
      column->addWidget(value);
    }
    _tiles << tile;
  }
  // Zero matches no real column count, so placeTiles() cannot return early and the new tiles get
  // their cells.
  _columns = 0;
  placeTiles();

  QLayout* list = _listArea->layout();
  // The pager asks item() for rows by their index in the filtered list, so a changed list needs a
  // new pager. The pointer is cleared at once, as the old widget itself goes only when control is
  // back in the event loop.
  if (_pager) {
    list->removeWidget(_pager);
    _pager->deleteLater();
    _pager = nullptr;
  }
  if (_empty) {
    list->removeWidget(_empty);
    _empty->deleteLater();
    _empty = nullptr;
  }
  if (_shown.isEmpty()) {
    // Rows the search leaves out still expire: only a shop with none may be told nothing does.
    _empty = _all.isEmpty() ? new EmptyState(QStringLiteral("check_circle"),
                                             ::tr("Nothing expires within {n} days", {{"n", QString::number(n)}}))
                            : new EmptyState(QStringLiteral("search_off"), QStringLiteral("No match"));
    _empty->setObjectName(QStringLiteral("nearExpiryEmpty"));
    list->addWidget(_empty);
  } else {
    // Made in its place, the pager knows the window's width at once and makes its page once,
    // where made apart it made the narrow window's page first and the wide one's again.
    _pager = new LocalPager(int(_shown.size()), [this](int i) { return item(i); }, _listArea);
    _pager->setObjectName(QStringLiteral("nearExpiryPager"));
    list->addWidget(_pager);
  }
}

void NearExpiryBody::placeTiles() {
  // As many tiles a row as fit: four side by side, else two by two, else one under another.
  const int room = qMax(0, width() - 2 * AppTheme::spaceL);
  // Four tiles need 600 pixels plus three gaps, two need 300 plus one gap. Three across is never
  // chosen.
  const int columns = room >= 4 * kTileWidth + 3 * AppTheme::spaceS   ? 4
                      : room >= 2 * kTileWidth + AppTheme::spaceS ? 2
                                                                  : 1;
  if (columns == _columns) return;
  _columns = columns;
  for (QWidget* t : _tiles) _grid->removeWidget(t);
  for (int i = 0; i < _tiles.size(); ++i) _grid->addWidget(_tiles[i], i / columns, i % columns, Qt::AlignLeft);
  // The empty column after the last tile takes all spare width and keeps the tiles packed to the
  // left. With two columns that is column 2; with four it is column 4, hence the loop up to and
  // including kGroups. The others return to 0, or an earlier arrangement's stretch would remain.
  for (int c = 0; c <= kGroups; ++c) _grid->setColumnStretch(c, c == columns ? 1 : 0);
}

// One tile with the side margins is the narrowest the body may get.
QSize NearExpiryBody::minimumSizeHint() const { return QSize(kTileWidth + 2 * AppTheme::spaceL, QWidget::minimumSizeHint().height()); }

void NearExpiryBody::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  placeTiles();
}

void NearExpiryBody::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  // Queued because Qt passes a language change on to the child widgets after this handler, and
  // rebuild() deletes some of those children. The call is dropped if the body is gone by then.
  if (e->type() == QEvent::LanguageChange)
    QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection);
}

// --- the screen ---------------------------------------------------------------------------------

NearExpiryScreen::NearExpiryScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("nearExpiryScreen"));
  setProperty("look", QStringLiteral("surface"));
  setAttribute(Qt::WA_StyledBackground);
  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(0, 0, 0, 0);
  page->setSpacing(0);
  page->addWidget(new StockPageBar(QStringLiteral("Near expiry")));
  auto* top = new QWidget();
  auto* topColumn = new QVBoxLayout(top);
  topColumn->setContentsMargins(AppTheme::spaceL, AppTheme::spaceM, AppTheme::spaceL, 0);
  auto* field = new SearchField(QStringLiteral("Search medicine or batch"), 0);
  field->setObjectName(QStringLiteral("nearExpirySearch"));
  _search = field->edit();
  topColumn->addWidget(field);
  page->addWidget(top);
  // Both lists are loaded once per data change; typing narrows the loaded rows at once.
  connect(_search, &QLineEdit::textChanged, this, [this](const QString& text) {
    // Kept on the screen as well, so text typed while no body is shown reaches the next one, and a
    // reload keeps the search.
    _q = text.trimmed();
    if (NearExpiryBody* b = body()) b->setQuery(_q);
  });
  auto load = [this] {
    QFuture<QVariant> expired = batchesOf(QStringLiteral("expired"));
    // The second request leaves from this thread, as every request must.
    return expired.then(this, [](const QVariant& first) {
      // Thousands of batches are put in order beside the window's thread, which goes on answering.
      return batchesOf(QStringLiteral("expiring"))
          .then(QtFuture::Launch::Async, [first](const QVariant& second) {
            QVariantList all = asList(first);
            all.append(asList(second));
            return QVariant::fromValue(NearExpiryBody::order(all));
          });
    }).unwrap();
  };
  _view = new LiveView(load, [this](const QVariant& v, AsyncView* view) -> QWidget* {
    // Rows from the loader arrive already ordered. Any other value is read as a plain list and
    // ordered here, on the window's thread.
    NearExpiryRows rows = v.metaType() == QMetaType::fromType<NearExpiryRows>() ? v.value<NearExpiryRows>()
                                                                                : NearExpiryBody::order(asList(v));
    // Made under the view it goes in: moved there once built, every row would be restyled.
    auto* scroll = new QScrollArea(view);
    scroll->setObjectName(QStringLiteral("nearExpiryScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new NearExpiryBody(std::move(rows), _q, scroll->viewport());
    body->setAutoFillBackground(false);
    scroll->setWidget(body);
    return scroll;
  });
  _view->setObjectName(QStringLiteral("nearExpiryView"));
  page->addWidget(_view, 1);
}

// Ask again each time and do not keep the answer, since each load builds a new body. Both casts
// give null when the view shows something other than the scroll area.
NearExpiryBody* NearExpiryScreen::body() const {
  auto* scroll = qobject_cast<QScrollArea*>(_view->view()->shown());
  return scroll ? qobject_cast<NearExpiryBody*>(scroll->widget()) : nullptr;
}

namespace {
const Pages::Registration page(PageId::nearExpiry, "Near expiry", Pages::menu,
    [](const PageArgs&, QWidget*) { return new NearExpiryScreen(); });
}  // namespace
