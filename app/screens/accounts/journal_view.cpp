/*
 * Shows the journal page: a column of filters above a paged list of posting lines. Each filter
 * control calls a setter, which stores the choice in a member, and showList() then turns the
 * stored choices into one key and one server query. KeyedBox holds the list under that key, and
 * the list draws its rows as LineTile and its totals card from the raw reply. The account
 * drop-down fills later, when the chart arrives, so the list never waits for it. A language change
 * relabels the filters in place and reloads the list, because rows and totals fix their words when
 * they are built.
 */
#include "screens/accounts/journal_view.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <cmath>

#include "core/lang.h"
#include "screens/accounts/accounts_kit.h"
#include "screens/accounts/ledger_screen.h"
#include "screens/accounts/local_note.h"
#include "screens/accounts/screen_parts.h"
#include "screens/shared/account_names.h"
#include "widgets/badges/pill.h"
#include "widgets/dialogs/date_range_dialog.h"
#include "widgets/forms/range_chips.h"
#include "widgets/forms/search_field.h"
#include "widgets/layout/app_card.h"
#include "widgets/layout/constrained.h"
#include "widgets/layout/wide_watch.h"
#include "widgets/paging/page_result.h"
#include "widgets/paging/paged_list.h"
#include "widgets/theme/app_theme.h"
#include "widgets/tiles/info_row.h"

namespace {
QString S(const char* s) { return QString::fromUtf8(s); }

// A drop-down with its small label above it.
QWidget* labelled(const char* label, QComboBox* box) {
  auto* w = new QWidget();
  auto* column = new QVBoxLayout(w);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  auto* l = AccountsParts::label(::tr(S(label)), "muted", false);
  // The untranslated text stays on the label, since the shown text can't be translated a second
  // time. The language handler in the constructor finds these labels by this property.
  l->setProperty("source", S(label));
  column->addWidget(l);
  column->addWidget(box);
  return w;
}
}  // namespace

// The controls are made first, then filled, then arranged, and only then does showList() ask for
// lines. The filter cells belong to no layout until arrange() puts them in the grid, so it has to
// run once here whatever the width.
JournalView::JournalView(QWidget* parent)
    : QWidget(parent), _range(DateRangeChoice::thisMonth()), _box(new KeyedBox(this)) {
  setObjectName(S("journalView"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* top = new QWidget();
  auto* topColumn = new QVBoxLayout(top);
  topColumn->setContentsMargins(0, 0, 0, 0);
  topColumn->setSpacing(AppTheme::spaceM);
  topColumn->addWidget(new LocalNote());
  _rangeChips = new RangeChips(_range, DateRangeChoice::standard(), [this](const DateRangeChoice& r) { setRange(r); });
  _rangeChips->setObjectName(S("journalRange"));
  topColumn->addWidget(_rangeChips);
  _account = new QComboBox();
  _account->setObjectName(S("journalAccount"));
  _account->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  _account->setMinimumContentsLength(8);
  // Long account names are cut rather than widening the filter row.
  _account->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  // activated comes from the user's choice alone, so the setCurrentIndex() calls in fillAccounts()
  // don't lead back into setAccount().
  connect(_account, &QComboBox::activated, this, [this](int at) { setAccount(_account->itemData(at).toLongLong()); });
  _source = new QComboBox();
  _source->setObjectName(S("journalSource"));
  _source->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  _source->setMinimumContentsLength(8);
  _source->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  connect(_source, &QComboBox::activated, this, [this](int at) { setSource(_source->itemData(at).toString()); });
  _search = new SearchField(S("Search description"));
  _search->setObjectName(S("journalSearch"));
  connect(_search, &SearchField::changed, this, [this](const QString& q) { setQuery(q); });
  _filters = new QWidget();
  _filters->setObjectName(S("journalFilters"));
  auto* grid = new QGridLayout(_filters);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(AppTheme::spaceM);
  // Each cell pairs a drop-down with its label. They are kept as properties of _filters so that
  // arrange() can move the whole cell and not just the box inside it.
  _filters->setProperty("accountCell", QVariant::fromValue<QWidget*>(labelled("Account", _account)));
  _filters->setProperty("sourceCell", QVariant::fromValue<QWidget*>(labelled("Source", _source)));
  topColumn->addWidget(_filters);
  auto* topBox = new QWidget();
  auto* topBoxLayout = new QVBoxLayout(topBox);
  topBoxLayout->setContentsMargins(AppTheme::spaceL, AppTheme::spaceL, AppTheme::spaceL, AppTheme::spaceS);
  topBoxLayout->addWidget(new Constrained(top));
  column->addWidget(topBox);
  column->addWidget(_box, 1);
  fillAccounts();
  fillSources();
  auto* watch = new WideWatch(this, [this](bool wide) { arrange(wide); });
  // The narrow arrangement gives the cells and the search field a place and a parent; the watch is
  // then asked to check the width.
  arrange(false);
  watch->check();
  showList();
  QPointer<JournalView> self(this);
  // Until the chart comes, the drop-down holds only "All accounts". If loading fails it stays that
  // way, and the list still works with the other filters.
  AccountsKit::loadChart().then(this, [this](const QVariantList& chart) {
    _chart = chart;
    fillAccounts();
  }).onFailed(this, [] {});
  AccountsParts::onLanguage(this, [this] {
    for (QLabel* l : _filters->findChildren<QLabel*>())
      if (l->property("source").isValid()) l->setText(::tr(l->property("source").toString()));
    // Refilling gives the entries their new words; both fill methods pick the current choice again
    // from _accountId and _refType.
    fillAccounts();
    fillSources();
    if (PagedList* l = list()) l->reload();
  });
}

// Null when the box holds nothing or something other than a PagedList, so callers test it.
PagedList* JournalView::list() const { return qobject_cast<PagedList*>(_box->current()); }

// These three filters can hide one side of an event, after which debit and credit need not agree.
// showList() uses the answer to choose between the balance pill and the explaining note.
bool JournalView::narrowing() const { return _accountId > 0 || !_refType.isEmpty() || !_q.isEmpty(); }

// Moves the same three widgets between one row (wide) and two rows with the search on top
// (narrow), so typed text and choices survive a resize.
void JournalView::arrange(bool wide) {
  auto* grid = static_cast<QGridLayout*>(_filters->layout());
  auto* accountCell = _filters->property("accountCell").value<QWidget*>();
  auto* sourceCell = _filters->property("sourceCell").value<QWidget*>();
  // Takes the widgets out of their old cells before they are placed again. On the first call none
  // is in the grid yet, and removeWidget() then does nothing.
  for (QWidget* w : {accountCell, sourceCell, static_cast<QWidget*>(_search)}) grid->removeWidget(w);
  // Clears the stretch of the other arrangement. Otherwise column 2 would keep its 60 in the
  // narrow form and hold space with nothing in it.
  for (int c = 0; c < 3; ++c) grid->setColumnStretch(c, 0);
  if (wide) {
    // Widths the row keeps while it can, never a floor: the window may be narrowed past them
    // before the narrow arrangement takes over.
    accountCell->setMinimumWidth(0);
    accountCell->setMaximumWidth(260);
    sourceCell->setMinimumWidth(0);
    sourceCell->setMaximumWidth(190);
    grid->addWidget(accountCell, 0, 0);
    grid->addWidget(sourceCell, 0, 1);
    // The search field has no label above it, so it is aligned to the bottom to stand level with
    // the drop-downs.
    grid->addWidget(_search, 0, 2, Qt::AlignBottom);
    // The shares match the maximum widths above: of 1050 pixels to divide, 26:19:60 gives 260, 190
    // and 600.
    grid->setColumnStretch(0, 26);
    grid->setColumnStretch(1, 19);
    grid->setColumnStretch(2, 60);
  } else {
    // Lifts the 260 and 190 limits left by the wide arrangement, so each cell can fill its half of
    // the row.
    for (QWidget* w : {accountCell, sourceCell}) {
      w->setMinimumWidth(0);
      w->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    grid->addWidget(_search, 0, 0, 1, 2);
    grid->addWidget(accountCell, 1, 0);
    grid->addWidget(sourceCell, 1, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
  }
}

void JournalView::fillAccounts() {
  _account->clear();
  // The id 0 means no account filter, the same value _accountId has at the start, so findData()
  // lands on this entry.
  _account->addItem(::tr(S("All accounts")), qint64(0));
  for (const QVariant& v : _chart) {
    const Row row = asMap(v);
    _account->addItem(asStr(row.value(S("code"))) + QLatin1Char(' ') + accountName(row),
                      asInt(row.value(S("id"))));
  }
  // An id the chart doesn't hold, or doesn't hold yet, shows as "All accounts" while _accountId
  // keeps filtering. The fill after the chart loads then selects the right entry.
  const int at = _account->findData(_accountId);
  _account->setCurrentIndex(at < 0 ? 0 : at);
}

void JournalView::fillSources() {
  _source->clear();
  _source->addItem(::tr(S("All sources")), QString());
  // The entry shows the translated label but carries the raw ref_type, which is what the query
  // sends.
  for (const QString& t : sourceTypes()) _source->addItem(::tr(sourceLabel(t)), t);
  const int at = _source->findData(_refType);
  _source->setCurrentIndex(at < 0 ? 0 : at);
}

// Also called from code, so the chips are told of the range as well as the list.
void JournalView::setRange(const DateRangeChoice& range) {
  _range = range;
  _rangeChips->setSelected(range);
  showList();
}

void JournalView::setAccount(qint64 id) {
  // Zero and negative ids both become 0, the one value for no account.
  _accountId = id > 0 ? id : 0;
  fillAccounts();
  showList();
}

void JournalView::setSource(const QString& refType) {
  _refType = refType;
  fillSources();
  showList();
}

void JournalView::setQuery(const QString& q) {
  // Spaces at the ends don't count: " rent " searches for "rent", and a search of spaces alone is
  // no search.
  _q = q.trimmed();
  showList();
}

// Every filter change ends here. The values are read into locals first, so the key, the query and
// the totals card all describe the same choices.
void JournalView::showList() {
  const QString from = _range.fromYmd(), to = _range.toYmd();
  const QString account = _accountId > 0 ? QString::number(_accountId) : QString();
  // Everything the query depends on is in the key, such as "j|rent|12|sale|" followed by the
  // range's label and two dates. A new filter has to be added here as well as to the query. The
  // label is included so that two named ranges with the same dates stay apart.
  const QString key = S("j|") + _q + QLatin1Char('|') + account + QLatin1Char('|') + _refType + QLatin1Char('|') +
                      _range.label() + QLatin1Char('|') + from + QLatin1Char('|') + to;
  const bool narrow = narrowing();
  // Captures by value: the list asks for later pages long after this method has returned, and they
  // must use the filters it was made with.
  _box->place(key, [=, this](QWidget* under) {
    const Query query{{S("from"), from}, {S("to"), to}, {S("q"), _q}, {S("account"), account}, {S("ref_type"), _refType}};
    return new PagedList(
        [query](int limit, int offset) {
          return AccountsKit::withAccountCodes(PageResult::get(S("/accounts/journal"), query, limit, offset));
        },
        [](const Row& line) { return new LineTile(line, false, true); },
        [narrow](const PagedData& d) -> QWidget* {
          // The totals come from the server's reply and are not summed from the rows, since only
          // some of the pages may be loaded.
          const Row totals = asMap(d.result.raw.value(S("totals")));
          const double debit = asNum(totals.value(S("debit"))), credit = asNum(totals.value(S("credit")));
          auto* body = new QWidget();
          auto* rows = new QVBoxLayout(body);
          rows->setContentsMargins(0, 0, 0, 0);
          rows->setSpacing(AppTheme::spaceS);
          auto* head = new QWidget();
          auto* headLine = new QHBoxLayout(head);
          headLine->setContentsMargins(0, 0, 0, 0);
          auto* title = AccountsParts::label(::tr(S("Totals")), nullptr, false);
          AccountsParts::paint(title, QColor(), true);
          headLine->addWidget(title, 1);
          if (!narrow) {
            // The sums are doubles, so they are compared with a tolerance: a difference of 0.004
            // counts as equal, one of 0.02 does not.
            const bool equal = std::fabs(debit - credit) < 0.01;
            auto* pill = new Pill(equal ? S("Equal") : S("Not equal"), equal ? Tone::ok : Tone::bad);
            pill->setObjectName(S("balancePill"));
            headLine->addWidget(pill);
          }
          rows->addWidget(head);
          rows->addWidget(new InfoRow(S("Total debit"), AccountsKit::money(debit)));
          rows->addWidget(new InfoRow(S("Total credit"), AccountsKit::money(credit)));
          if (narrow) {
            auto* note = AccountsParts::label(
                ::tr(S("With an account, source or search filter only some lines of each event show, so the two "
                       "totals can differ.")),
                "muted");
            note->setObjectName(S("partialNote"));
            rows->addWidget(note);
          }
          auto* card = new AppCard(body);
          card->setObjectName(S("journalTotals"));
          auto* box = new QWidget();
          auto* l = new QVBoxLayout(box);
          l->setContentsMargins(0, 0, 0, AppTheme::spaceS);
          l->addWidget(card);
          return box;
        },
        PagedList::Empty{S("book"), S("No entries in this period"),
                         S("Sales, payments, purchases, supplier payments, opening balances and stock changes post "
                           "here by themselves. Your own entries come from Expenses and entries.")},
        QMargins(AppTheme::spaceL, AppTheme::spaceS, AppTheme::spaceL, AppTheme::spaceL), kPageSize, S("acc_journal"),
        under);
  });
}
