/*
 * Shows the suppliers in a paged list under a search field and a totals bar, with an add action
 * that changes shape with the window's width. The constructor builds the frame once; from then on
 * rebuildList() turns the search text into a fetch function, which the list calls with a limit and
 * an offset. The list hands each supplier to row() and each loaded result to header(). A tap on a
 * row pushes the detail screen, and a change of language makes the list load again.
 */
#include "screens/people/suppliers_screen.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/fmt.h"
#include "core/lang.h"
#include "screens/shared/no_access_page.h"
#include "screens/people/party_parts.h"
#include "screens/shared/record_sheet.h"
#include "screens/people/supplier_detail_screen.h"
#include "screens/nav/pages.h"
#include "screens/shell/menu_pages.h"
#include "services/session.h"
#include "widgets/badges/icon_badge.h"
#include "widgets/badges/pill.h"
#include "widgets/forms/search_field.h"
#include "widgets/layout/app_card.h"
#include "widgets/layout/layout_kit.h"
#include "widgets/layout/wide_watch.h"
#include "widgets/paging/page_result.h"
#include "widgets/paging/paged_list.h"
#include "widgets/text/two_line.h"
#include "widgets/theme/app_icons.h"
#include "widgets/theme/app_theme.h"
#include "widgets/tiles/total_bar.h"

using namespace PartyParts;

namespace {
// The page arguments and the parent offered are both ignored: the screen is made without a parent
// and starts with an empty search.
const Pages::Registration suppliers(PageId::suppliers, "Suppliers", Pages::menu,
    [](const PageArgs&, QWidget*) { return new SuppliersScreen(); });

// The button leaves here without words: retranslate() sets them, at the start and again when the
// language changes. With autoDefault off, Enter pressed elsewhere in a dialog does not press it.
QPushButton* addButtonOf(QWidget* parent, const QString& name) {
  auto* b = new QPushButton(parent);
  b->setObjectName(name);
  b->setProperty("kind", QStringLiteral("primary"));
  b->setIcon(AppIcons::icon(QStringLiteral("plus"), AppTheme::color(AppTheme::white), AppTheme::color(AppTheme::hint)));
  b->setAutoDefault(false);
  return b;
}
}  // namespace

SuppliersScreen::SuppliersScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("suppliersScreen"));
  _layout = new QVBoxLayout(this);
  _layout->setContentsMargins(0, 0, 0, 0);
  _layout->setSpacing(AppTheme::spaceS);
  const Session& s = Session::instance();
  // Without the right only the no-access page goes into the layout. The list, the search field and
  // both buttons keep their null defaults, which is why retranslate() and changeEvent() test
  // before they use them.
  if (!s.can(QStringLiteral("suppliers"))) {
    _layout->addWidget(new NoAccessPage(QStringLiteral("Suppliers"), QStringLiteral("Suppliers")));
    return;
  }
  QList<QWidget*> trailing;
  if (s.can(QStringLiteral("suppliers.add"))) {
    // Both shapes of the add action are made here or neither is, so a null _barAdd also means a
    // null _floating. The bar button goes to the MenuPageBar through the trailing list; the
    // floating one is a child of the screen and is put in no layout.
    _barAdd = addButtonOf(nullptr, QStringLiteral("addSupplier"));
    _barAdd->setMinimumHeight(AppTheme::desktopButtonHeight);
    connect(_barAdd, &QPushButton::clicked, this, [this] { addSupplierSheet(this); });
    trailing << _barAdd;
    _floating = new FloatingButton(QStringLiteral("Supplier"), QStringLiteral("plus"), this);
    _floating->setObjectName(QStringLiteral("addSupplierFloating"));
    connect(_floating, &QPushButton::clicked, this, [this] { addSupplierSheet(this); });
  }
  _layout->addWidget(new MenuPageBar(QStringLiteral("Suppliers"), trailing));
  _search = new SearchField(QStringLiteral("Search name, phone or email"), 350);
  _search->setObjectName(QStringLiteral("supplierSearch"));
  auto* top = new QVBoxLayout();
  top->setContentsMargins(AppTheme::spaceL, 0, AppTheme::spaceL, 0);
  top->addWidget(_search);
  _layout->addLayout(top);
  connect(_search, &SearchField::changed, this, &SuppliersScreen::setQuery);
  // The width is read once here and the buttons are set by hand below, so the first state does not
  // wait for the watch to call back. After that the callback keeps _wide and the two buttons in
  // step, with one of them shown at a time.
  _wide = isWideLayout(this);
  _watch = new WideWatch(this, [this](bool wide) {
    _wide = wide;
    if (_barAdd) _barAdd->setVisible(wide);
    if (_floating) _floating->setVisible(!wide);
  });
  if (_barAdd) _barAdd->setVisible(_wide);
  if (_floating) _floating->setVisible(!_wide);
  // The list comes last: it is appended to the layout under the bar and the search, and its bottom
  // margin depends on whether _floating was made.
  retranslate();
  rebuildList();
}

// Testing _barAdd alone is enough, since the two buttons are created together.
QPushButton* SuppliersScreen::addButton() const {
  if (!_barAdd) return nullptr;
  return _wide ? _barAdd : _floating;
}

// The text is compared after trimming, so "ali" followed by a space asks for nothing new.
void SuppliersScreen::setQuery(const QString& q) {
  if (q.trimmed() == _q) return;
  _q = q.trimmed();
  rebuildList();
}

// The query is copied into the fetch function, so a later page is asked for with the same search
// text as the first, even if _q has changed meanwhile.
void SuppliersScreen::rebuildList() {
  const Query query{{"q", _q}};
  auto fetch = [query](int limit, int offset) {
    return PageResult::get(QStringLiteral("/suppliers"), query, limit, offset);
  };
  const PagedList::Empty empty{QStringLiteral("truck"),
                               _q.isEmpty() ? QStringLiteral("No suppliers yet") : QStringLiteral("No match"), QString()};
  // Another search: the list on screen asks again, its rows in sight until the new ones come.
  if (_list) {
    _list->setEmpty(empty);
    _list->refilter(fetch);
    return;
  }
  // Made once and refiltered afterwards. The bottom margin is fixed here: a user who may add gets
  // room for the floating button at either width.
  _list = new PagedList(fetch, [this](const Row& r) { return row(r); }, [this](const PagedData& d) { return header(d); },
                        empty,
                        QMargins(AppTheme::spaceL, AppTheme::spaceS, AppTheme::spaceL,
                                 _floating ? FloatingButton::listEnd() : AppTheme::spaceL),
                        50,
                        QStringLiteral("suppliers"));
  _list->setObjectName(QStringLiteral("supplierList"));
  _layout->addWidget(_list, 1);
}

// No rows means no header. The count and the sums come from the reply and not from adding up
// d.rows, which may hold only the pages loaded so far. A sum missing from the reply counts as 0.
QWidget* SuppliersScreen::header(const PagedData& d) {
  if (d.rows.isEmpty()) return nullptr;
  const double owedSum = d.result.sum(QStringLiteral("owed")).value_or(0);
  const double advances = d.result.sum(QStringLiteral("advances")).value_or(0);
  const bool someOwed = owedSum > 0;
  const QString currency = Session::instance().currency();
  const QString count = d.total == 1 ? ::tr(QStringLiteral("1 supplier"))
                                      : ::tr(QStringLiteral("{n} suppliers"), {{QStringLiteral("n"), Fmt::number(double(d.total))}});
  auto* bar = new TotalBar(count,
                           someOwed ? ::tr(QStringLiteral("You owe {amount}"), {{QStringLiteral("amount"), Fmt::money(owedSum, currency)}})
                                    : QString(),
                           someOwed ? AppTheme::toneBackground(Tone::warn) : AppTheme::color(AppTheme::totalGreen),
                           AppTheme::toneInk(Tone::warn));
  bar->setObjectName(QStringLiteral("supplierTotals"));
  auto* holder = new QWidget();
  auto* column = new QVBoxLayout(holder);
  column->setContentsMargins(0, 0, 0, AppTheme::spaceS);
  column->addWidget(bar);
  // What the shop paid suppliers ahead is no payable: it is said apart under what is owed.
  if (advances > 0) column->addWidget(advancesLine(advances, currency, QStringLiteral("supplierAdvances")));
  return holder;
}

// The sign of the balance picks what stands at the right: owed when positive, an advance when
// negative, and otherwise the total spent. A balance of -500 is negated and shown as an advance of
// 500.
QWidget* SuppliersScreen::row(const Row& r) {
  const QString currency = Session::instance().currency();
  const double balance = asDouble(r.value(QStringLiteral("balance")));
  QStringList parts;
  // A blank phone is left out, while the purchase count is always added, so the second line is
  // never empty.
  const QString phone = asStr(r.value(QStringLiteral("phone"))).trimmed();
  if (!phone.isEmpty()) parts << phone;
  const qint64 purchases = asInt(r.value(QStringLiteral("purchases")));
  parts << (purchases == 1 ? ::tr(QStringLiteral("1 purchase"))
                           : ::tr(QStringLiteral("{n} purchases"), {{QStringLiteral("n"), QString::number(purchases)}}));
  QWidget* trailing;
  if (owed(balance)) {
    trailing = new Pill(::tr(QStringLiteral("Owe {amount}"), {{QStringLiteral("amount"), Fmt::money(balance, currency)}}),
                        Tone::warn);
  } else if (advance(balance)) {
    // Paid ahead: the advance the supplier holds, not what was bought from it.
    trailing = new Pill(::tr(QStringLiteral("Advance {amount}"), {{QStringLiteral("amount"), Fmt::money(-balance, currency)}}),
                        Tone::info);
  } else {
    auto* spent = new QLabel(Fmt::moneyWhole(r.value(QStringLiteral("spent")), currency));
    spent->setTextFormat(Qt::PlainText);
    spent->setProperty("look", QStringLiteral("strong"));
    trailing = spent;
  }
  trailing->setObjectName(QStringLiteral("balance"));
  auto* card = new AppCard();
  card->setObjectName(QStringLiteral("supplierRow"));
  auto* body = new QWidget();
  auto* line = new QHBoxLayout(body);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(AppTheme::spaceM);
  line->addWidget(new IconBadge(QStringLiteral("truck"), Tone::ok, 38), 0, Qt::AlignVCenter);
  line->addWidget(new TwoLine(asStr(r.value(QStringLiteral("name"))), parts.join(QStringLiteral(" · ")), trailing), 1);
  card->setChild(body);
  // The handler keeps its own copy of the uid, as the row it came from is only borrowed for this
  // call.
  const QString uid = asStr(r.value(QStringLiteral("uid")));
  card->setOnTap([this, uid] { Pages::push(this, new SupplierDetailScreen(uid)); });
  return card;
}

void SuppliersScreen::retranslate() {
  if (_barAdd) _barAdd->setText(::tr("Add supplier"));
}

// The reload is queued, so it runs from the event loop after this handler has returned. It is
// bound to the list, and Qt drops the call if the list is destroyed first.
void SuppliersScreen::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) {
    retranslate();
    // The rows and the total hold texts filled with their figures; the list makes them again.
    if (_list) QMetaObject::invokeMethod(_list, [list = _list] { list->reload(); }, Qt::QueuedConnection);
  }
  QWidget::changeEvent(e);
}
