/*
 * Shows saved quotations as a paged list of cards under a search box and status chips, and can
 * start a new quotation. Search and chips each set their part of the filter, and a changed key
 * leads to remakeList, which builds the list once and refilters that same list afterwards. A
 * tapped card opens its quotation by uid. The buttons for a new quotation are made only when the
 * page was given a callback to the Sell tab and the user holds the quotations.add right; the
 * factory at the end takes that callback from the surrounding shell.
 */
#include "screens/selling/quotations_screen.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <algorithm>

#include "core/fmt.h"
#include "core/lang.h"
#include "core/text_sense.h"
#include "screens/root/navigator.h"
#include "screens/selling/bill_text.h"
#include "screens/selling/pos_screen.h"
#include "screens/shared/sales_common.h"
#include "screens/nav/pages.h"
#include "screens/shell/menu_pages.h"
#include "screens/shell/shell_nav.h"
#include "screens/shared/stock_page_bar.h"
#include "services/session.h"
#include "widgets/badges/icon_badge.h"
#include "widgets/badges/pill.h"
#include "widgets/buttons/floating_button.h"
#include "widgets/buttons/web_button.h"
#include "widgets/forms/filter_chips_row.h"
#include "widgets/forms/search_field.h"
#include "widgets/layout/app_card.h"
#include "widgets/layout/layout_kit.h"
#include "widgets/layout/wide_watch.h"
#include "widgets/paging/paged_list.h"
#include "widgets/text/elide_label.h"
#include "widgets/theme/app_icons.h"
#include "widgets/theme/app_theme.h"

// Expands to QStringLiteral, so it takes string literals only; text known at run time, such as a
// row's value, goes through asStr instead.
#define S QStringLiteral

QuotationsScreen::QuotationsScreen(std::function<void()> goToSell, QWidget* parent)
    : QWidget(parent), _goToSell(std::move(goToSell)) {
  setObjectName(S("quotationsScreen"));
  _page = new QVBoxLayout(this);
  _page->setContentsMargins(0, 0, 0, 0);
  _page->setSpacing(0);
  _bar = new StockPageBar(S("Quotations"));
  _page->addWidget(_bar);

  auto* controls = new QWidget();
  auto* column = new QVBoxLayout(controls);
  column->setContentsMargins(AppTheme::spaceM, AppTheme::spaceS, AppTheme::spaceM, AppTheme::spaceS);
  column->setSpacing(AppTheme::spaceS);
  _search = new SearchField(S("Quote no, customer or phone"));
  _search->setObjectName(S("quotationsSearch"));
  connect(_search, &SearchField::changed, this, [this](const QString& q) { setSearch(q); });
  column->addWidget(_search);
  // "Open" here is the state of a quotation, not the command.
  _chips = new FilterChipsRow(
      {{S("open"), inSense(S("Open"), "status")}, {S("converted"), S("Sold")}, {QString(), S("All")}}, _status,
      [this](const QString& key) { setStatus(key); });
  _chips->setObjectName(S("quotationsStatus"));
  column->addWidget(_chips);
  _page->addWidget(controls);

  // Decided once, while the page is built. Without the callback or the right both button pointers
  // stay null, and the code that uses them checks for that.
  const bool offer = _goToSell && Session::instance().can(S("quotations.add"));
  if (offer) {
    _barNew = new WebButton(S("New quotation"), S("plus"), WebButtonKind::primary, [this] { startNew(); });
    _barNew->setObjectName(S("newQuotationButton"));
    _bar->addAction(_barNew.data());
    _floatNew = new FloatingButton(S("New quotation"), S("plus"), this);
    _floatNew->setObjectName(S("newQuotationFloat"));
    connect(_floatNew, &QPushButton::clicked, this, [this] { startNew(); });
  }
  // The watcher calls arrange later on, so the first layout is set by hand. Both calls come after
  // the buttons are made, since arrange shows one and hides the other, and remakeList reads
  // _floatNew for its bottom margin.
  new WideWatch(this, [this](bool wide) { arrange(wide); });
  arrange(isWideLayout(this));
  _key = listKey();
  remakeList();
}

QString QuotationsScreen::listKey() const { return S("quotes|") + _q + QLatin1Char('|') + _status; }

// Null when no new quotation is offered, so callers must check the result.
QPushButton* QuotationsScreen::newButton() const { return _wide ? _barNew.data() : _floatNew.data(); }

void QuotationsScreen::setStatus(const QString& status) {
  _status = status;
  _chips->setSelected(status);
  const QString key = listKey();
  // Choosing the status already in force leaves the key as it was, and no new request is made.
  if (key != _key) {
    _key = key;
    remakeList();
  }
}

void QuotationsScreen::setSearch(const QString& q) {
  // Trimming comes before the key is built, so typing a space after "ali" still gives
  // "quotes|ali|open" and does not fetch again.
  _q = q.trimmed();
  const QString key = listKey();
  if (key != _key) {
    _key = key;
    remakeList();
  }
}

void QuotationsScreen::arrange(bool wide) {
  _wide = wide;
  webDensity(this, wide);
  if (_barNew) _barNew->setVisible(wide);
  if (_floatNew) _floatNew->setVisible(!wide);
}

void QuotationsScreen::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) {
    // Cards take their translated words when they are built, so a language change needs the rows
    // made again. A list that has no result yet is left alone.
    if (_list && _list->result()) _list->reload();
  }
  QWidget::changeEvent(e);
}

void QuotationsScreen::remakeList() {
  // Copies for the fetch callback: the list calls it again for further pages, and limit and offset
  // only fit together while the filter behind them stays the same.
  const QString q = _q;
  const QString status = _status;
  auto fetch = [q, status](int limit, int offset) {
    return PageResult::get(S("/quotations"), Query{{S("q"), q}, {S("status"), status}}, limit, offset);
  };
  // Another search or status: the list on screen asks again, its rows in sight until the new ones.
  if (_list) {
    _list->refilter(fetch);
    return;
  }
  // The row builder is handed to the list, so it watches the page through a QPointer and returns
  // an empty widget once the page is gone, never a null pointer.
  QPointer<QuotationsScreen> self(this);
  auto row = [self](const Row& r) -> QWidget* { return self ? self->card(r) : new QWidget(); };
  // Room under the last card for the floating button.
  const int bottom = _floatNew ? FloatingButton::listEnd() : AppTheme::spaceXl;
  _list = new PagedList(fetch, row, {},
                        PagedList::Empty{S("quote"), S("No quotations"),
                                         S("On Sell, add items, then pick Quotation before you save.")},
                        QMargins(AppTheme::spaceM, AppTheme::spaceXs, AppTheme::spaceM, bottom), 50, S("quotations"));
  _list->setObjectName(S("quotationsList"));
  _page->addWidget(_list, 1);
}

QWidget* QuotationsScreen::card(const Row& row) {
  // Any status other than "open" is drawn as sold, in the badge as well as in the pill.
  const bool open = asStr(row.value(S("status"))) == QLatin1String("open");
  auto* content = new QWidget();
  auto* line = new QHBoxLayout(content);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(AppTheme::spaceM);
  auto* badge = new IconBadge(open ? S("quote") : S("check_circle"), open ? Tone::info : Tone::ok, 38);
  badge->setObjectName(S("quoteBadge"));
  line->addWidget(badge, 0, Qt::AlignVCenter);
  auto* middle = new QVBoxLayout();
  middle->setSpacing(2);
  auto* title = new ElideLabel(asStr(row.value(S("ref"))) + S("  ") + customerOf(row));
  title->setObjectName(S("quoteTitle"));
  title->setProperty("look", S("strong"));
  middle->addWidget(title);
  auto* sub = new ElideLabel(itemsTr(int(asInt(row.value(S("items"))))) + S(", ") + Fmt::shortDate(row.value(S("date"))));
  sub->setObjectName(S("quoteItems"));
  sub->setProperty("look", S("muted"));
  middle->addWidget(sub);
  line->addLayout(middle, 1);
  auto* right = new QVBoxLayout();
  right->setSpacing(2);
  auto* total = new QLabel(Fmt::money(row.value(S("total")), Session::instance().currency()));
  total->setObjectName(S("quoteTotal"));
  total->setTextFormat(Qt::PlainText);
  total->setProperty("look", S("strong"));
  right->addWidget(total, 0, Qt::AlignRight);
  auto* pill = new Pill(open ? inSense(S("Open"), "status") : S("Sold"), open ? Tone::info : Tone::ok);
  pill->setObjectName(S("quoteStatus"));
  right->addWidget(pill, 0, Qt::AlignRight);
  line->addLayout(right);
  auto* card = new AppCard(content);
  card->setObjectName(S("quoteCard"));
  QPointer<QuotationsScreen> self(this);
  // The tap keeps its own copy of the row, so it does not depend on the list's data still being
  // there, and it does nothing once the page is gone.
  card->setOnTap([self, row] {
    if (self) self->open(row);
  });
  return card;
}

void QuotationsScreen::open(const Row& row) {
  Pages::open(this, PageId::quotation, PageArgs::record(asStr(row.value(S("uid")))));
}

void QuotationsScreen::startNew() {
  // Checked before startQuote, so no quotation bill is begun when there is no tab to show it on.
  if (!_goToSell) return;
  PosScreen::startQuote();
  // The page goes away with its stack's other pages; the callback outlives it.
  const std::function<void()> go = _goToSell;
  // Pops down to the bottom page: from depth 3 it pops twice. This page may be among those
  // removed, so nothing after the loop may touch a member.
  if (Navigator* nav = Navigator::of(this)) {
    while (nav->depth() > 1) nav->pop();
  }
  go();
}

namespace {
QWidget* makeQuotations(const PageArgs&, QWidget* from) {
  std::function<void()> goToSell;
  // Outside a shell the callback stays empty, which is what keeps the page from offering a new
  // quotation. Inside one it holds the shell weakly and does nothing after the shell is gone.
  if (ShellNav* nav = ShellNav::of(from)) {
    QPointer<ShellNav> shell(nav);
    goToSell = [shell] {
      if (shell) shell->goTo(QStringLiteral("sell"));
    };
  }
  return new QuotationsScreen(goToSell);
}
// Its constructor runs during static initialisation and hands makeQuotations to Pages; nothing
// else in this file refers to that function.
const Pages::Registration quotationsPage(PageId::quotations, "Quotations", Pages::menu,
    makeQuotations);
}  // namespace
