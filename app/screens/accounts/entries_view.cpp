/*
 * Lists vouchers of one kind for a period and a search, loading them page by page. The kind, range
 * and query setters each store their value and end in showList, which turns the three into a key
 * and either gives the list on screen a new query or places a new PagedList in _box. Each row
 * becomes a VoucherTile that opens the voucher form when tapped. The add buttons open the same
 * form for the kind chosen at that moment.
 */
#include "screens/accounts/entries_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "core/lang.h"
#include "screens/accounts/accounts_kit.h"
#include "screens/accounts/local_note.h"
#include "screens/accounts/screen_parts.h"
#include "screens/accounts/voucher_dialog.h"
#include "services/session.h"
#include "widgets/buttons/floating_button.h"
#include "widgets/forms/filter_chips_row.h"
#include "widgets/dialogs/date_range_dialog.h"
#include "widgets/forms/range_chips.h"
#include "widgets/forms/search_field.h"
#include "widgets/layout/app_card.h"
#include "widgets/layout/constrained.h"
#include "widgets/layout/wide_watch.h"
#include "widgets/paging/page_result.h"
#include "widgets/paging/paged_list.h"
#include "widgets/stock_kit.h"
#include "widgets/text/two_line.h"
#include "widgets/theme/app_icons.h"
#include "widgets/theme/app_theme.h"
#include "widgets/tiles/total_bar.h"

namespace {
QString S(const char* s) { return QString::fromUtf8(s); }

// A kind that AccountsKit does not know is drawn as a journal entry, so "journal" must stay among
// its kinds for this fallback to hold.
const VoucherKind& styleOf(const QString& kind) {
  const VoucherKind* k = AccountsKit::kind(kind);
  return k ? *k : *AccountsKit::kind(S("journal"));
}

// The square badge of a kind: its icon in its colour on a tenth of that colour.
QLabel* kindBadge(const VoucherKind& k) {
  auto* badge = new QLabel();
  badge->setObjectName(S("kindBadge"));
  badge->setFixedSize(40, 40);
  badge->setAlignment(Qt::AlignCenter);
  QColor fill = QColor::fromRgba(k.colour);
  fill.setAlphaF(0.10);
  // HexArgb writes the alpha into the colour's name; the plain form would drop it and paint the
  // badge in the full colour, hiding the icon.
  badge->setStyleSheet(S("background: %1; border-radius: 8px;").arg(fill.name(QColor::HexArgb)));
  badge->setPixmap(AppIcons::pixmap(k.icon, QColor::fromRgba(k.colour), 22));
  return badge;
}

}  // namespace

// Words the two sides by the way the money moves: an expense names the debit first and then where
// it was paid from, income the credit and then where it went. A transfer that debits Bank and
// credits Cash reads "Cash to Bank". Any other kind falls to the journal wording, in line with
// styleOf. The names go in as placeholders, so a translation may put them in another order.
QString VoucherTile::titleOf(const Row& v) {
  const QString kind = asStr(v.value(S("kind")));
  const QString debit = AccountsKit::sideName(v, S("debit")), credit = AccountsKit::sideName(v, S("credit"));
  QString text;
  if (kind == QLatin1String("expense"))
    text = S("{no} · {debit} · from {credit}");
  else if (kind == QLatin1String("income"))
    text = S("{no} · {credit} · into {debit}");
  else if (kind == QLatin1String("transfer"))
    text = S("{no} · {credit} to {debit}");
  else
    text = S("{no} · Debit {debit} · Credit {credit}");
  return ::tr(text, {{S("no"), asStr(v.value(S("no")))}, {S("debit"), debit}, {S("credit"), credit}});
}

VoucherTile::VoucherTile(const Row& voucher, QWidget* parent) : QWidget(parent) {
  setObjectName(S("voucherTile"));
  const VoucherKind& k = styleOf(asStr(voucher.value(S("kind"))));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* body = new QWidget();
  auto* row = new QHBoxLayout(body);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(AppTheme::spaceM);
  row->addWidget(kindBadge(k));
  QString second = dayText(voucher.value(S("date")));
  const QString note = asStr(voucher.value(S("note")));
  // Without a note the second line is the day alone, with no separator left hanging.
  if (!note.isEmpty()) second += S(" · ") + note;
  auto* text = new TwoLine(titleOf(voucher), second);
  text->setObjectName(S("voucherText"));
  row->addWidget(text, 1);
  auto* amount = AccountsParts::label(AccountsKit::money(voucher.value(S("amount"))), nullptr, false);
  amount->setObjectName(S("voucherAmount"));
  AccountsParts::paint(amount, QColor(), true);
  row->addWidget(amount);
  auto* card = new AppCard(body);
  QPointer<VoucherTile> self(this);
  const QString kind = asStr(voucher.value(S("kind")));
  // The tile keeps its own copy of the voucher and hands that to the form, so the tap needs
  // neither the list's data nor a request to find it.
  card->setOnTap([self, kind, voucher] {
    if (self) showVoucherForm(self, kind, voucher);
  });
  outer->addWidget(card);
}

// Starts on this month's expenses. The controls are all made first; refreshAdd, arrange and
// showList then fill in labels, places and entries, and they rely on the pointers set before them.
EntriesView::EntriesView(QWidget* parent)
    : QWidget(parent), _kind(S("expense")), _range(DateRangeChoice::thisMonth()), _box(new KeyedBox()) {
  setObjectName(S("entriesView"));
  const bool canAdd = Session::instance().can(S("accounts.add"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* top = new QWidget();
  auto* topColumn = new QVBoxLayout(top);
  topColumn->setContentsMargins(0, 0, 0, 0);
  topColumn->setSpacing(AppTheme::spaceM);
  topColumn->addWidget(new LocalNote());
  auto* kindRow = new QWidget();
  auto* kindLine = new QHBoxLayout(kindRow);
  kindLine->setContentsMargins(0, 0, 0, 0);
  kindLine->setSpacing(AppTheme::spaceM);
  // The chips come from AccountsKit::kinds, so a kind added there appears here without a change.
  FilterChipsRow::Options options;
  for (const VoucherKind& k : AccountsKit::kinds()) options << qMakePair(k.key, k.plural);
  _chips = new FilterChipsRow(options, _kind, [this](const QString& key) { setKind(key); });
  _chips->setObjectName(S("kindChips"));
  kindLine->addWidget(_chips, 1);
  // With the right to add, two buttons are made, this one and the floating one further down, and
  // arrange shows one of them at a time. Without it both stay null and are tested for wherever
  // they are used.
  if (canAdd) {
    _add = new QPushButton();
    _add->setObjectName(S("addEntry"));
    _add->setAutoDefault(false);
    _add->setProperty("kind", S("primary"));
    _add->setIcon(AppIcons::icon(S("plus"), AppTheme::color(AppTheme::white), AppTheme::color(AppTheme::white), 18));
    connect(_add, &QPushButton::clicked, this, [this] { showVoucherForm(this, _kind); });
    kindLine->addWidget(_add);
  }
  topColumn->addWidget(kindRow);
  _rangeChips = new RangeChips(_range, DateRangeChoice::standard(), [this](const DateRangeChoice& r) { setRange(r); });
  _rangeChips->setObjectName(S("entriesRange"));
  _search = new SearchField(S("Search note or account"));
  _search->setObjectName(S("entriesSearch"));
  connect(_search, &SearchField::changed, this, [this](const QString& q) { setQuery(q); });
  _filterRow = new QWidget();
  // A plain QBoxLayout is used because its direction can be changed later. It stays empty here;
  // arrange puts the search and range chips in.
  new QBoxLayout(QBoxLayout::LeftToRight, _filterRow);
  _filterRow->layout()->setContentsMargins(0, 0, 0, 0);
  _filterRow->layout()->setSpacing(AppTheme::spaceM);
  topColumn->addWidget(_filterRow);
  auto* topBox = new QWidget();
  auto* topBoxLayout = new QVBoxLayout(topBox);
  topBoxLayout->setContentsMargins(AppTheme::spaceL, AppTheme::spaceL, AppTheme::spaceL, AppTheme::spaceS);
  topBoxLayout->addWidget(new Constrained(top));
  column->addWidget(topBox);
  column->addWidget(_box, 1);
  if (canAdd) {
    _fab = new FloatingButton(styleOf(_kind).addLabel, S("plus"), this);
    _fab->setObjectName(S("addEntryFab"));
    connect(_fab, &QPushButton::clicked, this, [this] { showVoucherForm(this, _kind); });
  }
  refreshAdd();
  _watch = new WideWatch(this, [this](bool wide) { arrange(wide); });
  // Gives the search and the range chips their first place in the row; until this call they belong
  // to no layout.
  arrange(false);
  _watch->check();
  showList();
  // The tiles translate their text when they are made, so the list is asked to load again and its
  // rows are made anew in the new language.
  AccountsParts::onLanguage(this, [this] {
    refreshAdd();
    if (PagedList* l = list()) l->reload();
  });
}

// Null while the box holds nothing or something other than a PagedList, so callers have to test
// the result.
PagedList* EntriesView::list() const { return qobject_cast<PagedList*>(_box->current()); }

// Follows _kind, and so has to run after each change of it as well as on a change of language.
void EntriesView::refreshAdd() {
  const QString label = ::tr(styleOf(_kind).addLabel);
  if (_add) _add->setText(label);
  if (_fab) _fab->setLabel(styleOf(_kind).addLabel);
}

// The order changes along with the direction: range chips first on a wide window, search first on
// a narrow one. Turning the layout alone would not do that, so both widgets are taken out and
// added again.
void EntriesView::arrange(bool wide) {
  auto* row = static_cast<QBoxLayout*>(_filterRow->layout());
  row->removeWidget(_rangeChips);
  row->removeWidget(_search);
  if (wide) {
    row->setDirection(QBoxLayout::LeftToRight);
    row->addWidget(_rangeChips, 1);
    row->addWidget(_search);
    _search->setFixedWidth(300);
  } else {
    row->setDirection(QBoxLayout::TopToBottom);
    row->addWidget(_search);
    row->addWidget(_rangeChips);
    // Releases both bounds that setFixedWidth set in the wide layout, so the search fills the
    // line.
    _search->setMinimumWidth(0);
    _search->setMaximumWidth(QWIDGETSIZE_MAX);
  }
  if (_add) _add->setVisible(wide);
  if (_fab) _fab->setVisible(!wide);
}

// The range and the search are kept when the kind changes. The chips are set here too, so a call
// from outside leaves them in step.
void EntriesView::setKind(const QString& kind) {
  _kind = kind;
  _chips->setSelected(kind);
  refreshAdd();
  showList();
}

void EntriesView::setRange(const DateRangeChoice& range) {
  _range = range;
  _rangeChips->setSelected(range);
  showList();
}

void EntriesView::setQuery(const QString& q) {
  // Trimming first means that "rent" and "rent " give the same key in showList.
  _q = q.trimmed();
  showList();
}

void EntriesView::showList() {
  const QString from = _range.fromYmd(), to = _range.toYmd();
  // For expenses searched by "rent" the key begins "v|expense|rent|", followed by the range's
  // label and its two days. Label and days are both in it, so ranges that share only one of them
  // count as different.
  const QString key = S("v|") + _kind + QLatin1Char('|') + _q + QLatin1Char('|') + _range.label() + QLatin1Char('|') +
                      from + QLatin1Char('|') + to;
  // Room at the foot for the floating button of the narrow layout.
  const int foot = Session::instance().can(S("accounts.add")) ? FloatingButton::listEnd() : AppTheme::spaceL;
  // Another search or period of the same kind: the list on screen asks again, its entries in
  // sight until the new ones come.
  auto* shown = qobject_cast<PagedList*>(_box->current());
  // The separator after the kind makes the prefix match the whole kind and not just its beginning.
  // Another kind needs a new list, because the icon, the empty text and the wording of the total
  // are fixed when the list is built.
  if (shown && _box->key() != key && _box->key().startsWith(S("v|") + _kind + QLatin1Char('|'))) {
    // The query is a value copied into the loader, so pages fetched later on still ask for the
    // period and search they began with.
    const Query query{{S("kind"), _kind}, {S("from"), from}, {S("to"), to}, {S("q"), _q}};
    // The box must carry the new key from now on, since the next showList compares against it to
    // tell what is on screen.
    _box->rekey(key);
    shown->refilter([query](int limit, int offset) {
      return AccountsKit::withAccountCodes(PageResult::get(S("/accounts/vouchers"), query, limit, offset));
    });
    return;
  }
  _box->place(key, [this, from, to, foot] {
    const Query query{{S("kind"), _kind}, {S("from"), from}, {S("to"), to}, {S("q"), _q}};
    const VoucherKind& k = styleOf(_kind);
    std::function<QString()> empty;
    // Only users who may add entries get the hint; for others the function stays empty. The label
    // is kept untranslated and put through ::tr when the hint is asked for, so it follows the
    // language.
    if (Session::instance().can(S("accounts.add")))
      empty = [label = k.addLabel] { return ::tr(S("Add one with \"{label}\"."), {{S("label"), ::tr(label)}}); };
    auto* list = new PagedList(
        [query](int limit, int offset) {
          return AccountsKit::withAccountCodes(PageResult::get(S("/accounts/vouchers"), query, limit, offset));
        },
        [](const Row& v) { return new VoucherTile(v); },
        [k](const PagedData& d) -> QWidget* {
          // An empty result has no total bar; the empty state speaks for it.
          if (d.rows.isEmpty()) return nullptr;
          const QVariant sum = d.result.raw.value(S("sum"));
          double total = 0;
          // The sum sent with the reply is preferred, as the rows at hand may be only some of the
          // pages. If it is not a number, the loaded rows are added up instead: amounts of 500 and
          // 250 give 750. The count in the label comes from d.total and not from the number of
          // loaded rows.
          if (isNumber(sum)) {
            total = asNum(sum);
          } else {
            for (const Row& r : d.rows) total += asNum(r.value(S("amount")));
          }
          const QString label = ::tr(S("Total {kind} ({n})"),
                                     {{S("kind"), ::tr(k.plural).toLower()}, {S("n"), QString::number(d.total)}});
          auto* bar = new TotalBar(label, AccountsKit::money(total));
          bar->setObjectName(S("entriesTotal"));
          auto* box = new QWidget();
          auto* l = new QVBoxLayout(box);
          l->setContentsMargins(0, 0, 0, AppTheme::spaceS);
          l->addWidget(bar);
          return box;
        },
        PagedList::Empty{k.icon, S("No entries in this period"), QString(), empty},
        QMargins(AppTheme::spaceL, AppTheme::spaceS, AppTheme::spaceL, foot), kPageSize,
        S("acc_vouchers"));
    return list;
  });
}
