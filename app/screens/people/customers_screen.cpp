/*
 * Lists the customers in a wide or a narrow layout, with a search field, a filter and, with the
 * right, an add button. build() makes the whole content for the current width and calls
 * rebuildList(), which creates a PagedView or a PagedList. Both draw through callbacks: wideBody()
 * and wideRow(), or narrowHeader() and narrowRow(). The search text and filter live in _q and
 * _filter, so they outlast a layout change; setQuery() and setFilter() change them and call
 * refilterList(), which gives the existing list a new fetch. Without the customers or sales right,
 * a no-access page is made instead.
 */
#include "screens/people/customers_screen.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/fmt.h"
#include "core/lang.h"
#include "screens/people/customer_detail_screen.h"
#include "screens/shared/no_access_page.h"
#include "screens/people/party_parts.h"
#include "screens/shared/record_sheet.h"
#include "screens/nav/pages.h"
#include "screens/shell/menu_pages.h"
#include "services/session.h"
#include "widgets/badges/icon_badge.h"
#include "widgets/badges/initials_box.h"
#include "widgets/badges/pill.h"
#include "widgets/buttons/floating_button.h"
#include "widgets/buttons/web_button.h"
#include "widgets/feedback/empty_state.h"
#include "widgets/forms/filter_chips_row.h"
#include "widgets/forms/search_field.h"
#include "widgets/paging/lazy_rows.h"
#include "widgets/layout/app_card.h"
#include "widgets/layout/layout_kit.h"
#include "widgets/layout/page_head.h"
#include "widgets/layout/wide_watch.h"
#include "widgets/paging/page_result.h"
#include "widgets/paging/paged_list.h"
#include "widgets/tables/serial_text.h"
#include "widgets/tables/web_list_row.h"
#include "widgets/text/clamp_label.h"
#include "widgets/text/two_line.h"
#include "widgets/theme/app_icons.h"
#include "widgets/theme/app_theme.h"
#include "widgets/tiles/total_bar.h"

using namespace PartyParts;

namespace {
// Both ids open the same class and differ only in the filter it starts with; the objects register
// themselves when the program's statics are constructed.
const Pages::Registration allCustomers(PageId::customers, "Customers", Pages::menu,
    [](const PageArgs&, QWidget*) { return new CustomersScreen(QStringLiteral("all")); });
const Pages::Registration udhaar(PageId::udhaar, "Udhaar & payments", Pages::menu,
    [](const PageArgs&, QWidget*) { return new CustomersScreen(QStringLiteral("udhaar")); });

const FilterChipsRow::Options kFilters{{QStringLiteral("all"), QStringLiteral("All")},
                                       {QStringLiteral("udhaar"), QStringLiteral("Udhaar")}};

QLabel* plainLabel(const QString& text, const QString& name) {
  auto* l = new QLabel(text);
  l->setObjectName(name);
  // Left to its default, QLabel would read text that looks like markup as rich text; these labels
  // show it as typed.
  l->setTextFormat(Qt::PlainText);
  return l;
}
}  // namespace

// Anything other than udhaar becomes all, so _filter holds one of the two chip keys from the
// start.
CustomersScreen::CustomersScreen(const QString& filter, QWidget* parent)
    : QWidget(parent), _filter(filter == QLatin1String("udhaar") ? filter : QStringLiteral("all")) {
  setObjectName(QStringLiteral("customersScreen"));
  _layout = new QVBoxLayout(this);
  _layout->setContentsMargins(0, 0, 0, 0);
  _layout->setSpacing(0);
  const Session& s = Session::instance();
  // Leaving here skips build() and the width watch, so this screen has no list; changeEvent()
  // tests for one before it uses it.
  if (!s.can(QStringLiteral("customers")) && !s.can(QStringLiteral("sales"))) {
    _layout->addWidget(new NoAccessPage(QStringLiteral("Customers"), QStringLiteral("Customers")));
    return;
  }
  // The sales right alone shows the list without opening a customer, while sales.add is enough to
  // add one.
  _canOpen = s.can(QStringLiteral("customers"));
  _canAdd = s.can(QStringLiteral("customers.add")) || s.can(QStringLiteral("sales.add"));
  _wide = isWideLayout(this);
  _watch = new WideWatch(this, [this](bool wide) {
    if (wide == _wide && _content) return;
    _wide = wide;
    build();
  });
  build();
}

// Replaces everything for the layout in _wide. The old content is hidden at once but deleted
// later, so a build started from an event does not destroy widgets still handling it.
void CustomersScreen::build() {
  if (_content) {
    _layout->removeWidget(_content);
    _content->hide();
    _content->deleteLater();
  }
  if (_floating) {
    _floating->hide();
    _floating->deleteLater();
  }
  // The old list was a child of the content now on its way out, so the pointer is cleared before
  // rebuildList() would treat it as part of the new layout.
  _list = nullptr;
  _add = nullptr;
  _content = new QWidget();
  _contentLayout = new QVBoxLayout(_content);
  _contentLayout->setContentsMargins(0, 0, 0, 0);
  _contentLayout->setSpacing(AppTheme::spaceS);
  _chips = new FilterChipsRow(kFilters, _filter, [this](const QString& key) { setFilter(key); });
  _chips->setObjectName(QStringLiteral("customerFilter"));
  if (_wide) {
    AppTheme::desktop(_content);
    QList<QWidget*> actions;
    if (_canAdd) {
      auto* add = new WebButton(QStringLiteral("Add customer"), QStringLiteral("plus"), WebButtonKind::primary,
                                [this] { this->add(); });
      add->setObjectName(QStringLiteral("addCustomer"));
      _add = add;
      actions << add;
    }
    _contentLayout->addWidget(new PageHead(QStringLiteral("Customers"), QStringLiteral("Who buys from you and who owes you"),
                                           actions, QMargins(AppTheme::spaceL, AppTheme::spaceL, AppTheme::spaceL, 0)));
    _search = new SearchField(QStringLiteral("Search name, phone, address"), 350);
    _search->setFixedWidth(300);
    auto* row = new QHBoxLayout();
    row->setContentsMargins(AppTheme::spaceL, 0, AppTheme::spaceL, 0);
    row->setSpacing(AppTheme::spaceM);
    row->addWidget(_chips, 1);
    row->addWidget(_search);
    _contentLayout->addLayout(row);
  } else {
    _contentLayout->addWidget(new MenuPageBar(QStringLiteral("Customers")));
    _search = new SearchField(QStringLiteral("Search name, phone or address"), 350);
    auto* top = new QVBoxLayout();
    top->setContentsMargins(AppTheme::spaceL, 0, AppTheme::spaceL, 0);
    top->setSpacing(AppTheme::spaceS);
    top->addWidget(_search);
    top->addWidget(_chips);
    _contentLayout->addLayout(top);
    if (_canAdd) {
      // The button belongs to the screen itself, not to _content, so it floats outside the layout
      // and is not removed with the content.
      _floating = new FloatingButton(QStringLiteral("Customer"), QStringLiteral("plus"), this);
      _floating->setObjectName(QStringLiteral("addCustomer"));
      connect(_floating, &QPushButton::clicked, this, &CustomersScreen::add);
      _add = _floating;
    }
  }
  _search->setObjectName(QStringLiteral("customerSearch"));
  // The search is put back before the signal is connected, so restoring it does not count as
  // typing.
  _search->setText(_q);
  connect(_search, &SearchField::changed, this, &CustomersScreen::setQuery);
  _layout->addWidget(_content, 1);
  // Comes after the floating button is decided, because the narrow list takes its bottom margin
  // from it.
  rebuildList();
  if (_floating) _floating->show();
}

void CustomersScreen::setFilter(const QString& filter) {
  _chips->setSelected(filter);
  if (filter == _filter) return;
  _filter = filter;
  refilterList();
}

void CustomersScreen::setQuery(const QString& q) {
  // Compared trimmed: with ali in _q, typing a space after it asks for nothing new.
  if (q.trimmed() == _q) return;
  _q = q.trimmed();
  refilterList();
}

// Under the udhaar filter the title is the same with or without a search; only emptyText()
// differs, as it returns nothing once something is typed.
QString CustomersScreen::emptyTitle() const {
  if (_filter == QLatin1String("udhaar")) return QStringLiteral("No udhaar");
  return _q.isEmpty() ? QStringLiteral("No customers yet") : QStringLiteral("No match");
}

QString CustomersScreen::emptyText() const {
  return _filter == QLatin1String("udhaar") && _q.isEmpty() ? QStringLiteral("No customer owes you money.") : QString();
}

void CustomersScreen::refilterList() {
  if (!_list) return rebuildList();
  const Query query{{"q", _q}, {"filter", _filter}};
  // The narrow list was given its empty texts when it was made, so they must be renewed for the
  // new filter; wideBody() asks for them afresh whenever it draws an empty page.
  if (auto* narrow = qobject_cast<PagedList*>(_list))
    narrow->setEmpty(PagedList::Empty{QStringLiteral("person"), emptyTitle(), emptyText()});
  // The list on screen asks again; its rows stay in sight until the new ones come.
  _list->refilter([query](int limit, int offset) {
    return PageResult::get(QStringLiteral("/customers"), query, limit, offset);
  });
}

void CustomersScreen::rebuildList() {
  if (_list) {
    _contentLayout->removeWidget(_list);
    _list->hide();
    _list->deleteLater();
    _list = nullptr;
  }
  // The query is copied into fetch, so later pages keep asking with the same search and filter
  // even if _q changes; a new search needs a new fetch.
  const Query query{{"q", _q}, {"filter", _filter}};
  auto fetch = [query](int limit, int offset) {
    return PageResult::get(QStringLiteral("/customers"), query, limit, offset);
  };
  if (_wide) {
    _list = new PagedView(fetch, [this](const PagedData& d) { return wideBody(d); }, 50, QStringLiteral("customers"));
  } else {
    _list = new PagedList(fetch, [this](const Row& r) { return narrowRow(r); },
                          [this](const PagedData& d) { return narrowHeader(d); },
                          PagedList::Empty{QStringLiteral("person"), emptyTitle(), emptyText()},
                          QMargins(AppTheme::spaceL, AppTheme::spaceS, AppTheme::spaceL,
                                   _floating ? FloatingButton::listEnd() : AppTheme::spaceL),
                          50,
                          QStringLiteral("customers"));
  }
  _list->setObjectName(QStringLiteral("customerList"));
  _contentLayout->addWidget(_list, 1);
}

// The reload is queued on the list itself, so it is dropped if the list is deleted before it runs.
void CustomersScreen::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) {
    // The rows hold texts joined with their figures; the list redraws them on its page.
    if (_list) QMetaObject::invokeMethod(_list, [list = _list] { list->reload(); }, Qt::QueuedConnection);
  }
  QWidget::changeEvent(e);
}

void CustomersScreen::add() { addCustomerSheet(this); }

void CustomersScreen::open(const QString& uid) {
  if (_canOpen) Pages::push(this, new CustomerDetailScreen(uid));
}

// Returns nothing when there are no rows. A missing sum counts as 0: with owed 4500 and no
// advances, the bar shows the Udhaar amount on the warning background and no second line follows;
// with owed 0 the amount is left out and the background is totalGreen.
QWidget* CustomersScreen::narrowHeader(const PagedData& d) {
  if (d.rows.isEmpty()) return nullptr;
  const double owedSum = d.result.sum(QStringLiteral("owed")).value_or(0);
  const double advances = d.result.sum(QStringLiteral("advances")).value_or(0);
  const bool someOwe = owedSum > 0;
  const QString currency = Session::instance().currency();
  const QString count = d.total == 1 ? ::tr(QStringLiteral("1 customer"))
                                      : ::tr(QStringLiteral("{n} customers"), {{QStringLiteral("n"), Fmt::number(double(d.total))}});
  auto* bar = new TotalBar(count,
                           someOwe ? ::tr(QStringLiteral("Udhaar {amount}"), {{QStringLiteral("amount"), Fmt::money(owedSum, currency)}})
                                   : QString(),
                           someOwe ? AppTheme::toneBackground(Tone::warn) : AppTheme::color(AppTheme::totalGreen),
                           AppTheme::toneInk(Tone::warn));
  bar->setObjectName(QStringLiteral("customerTotals"));
  auto* holder = new QWidget();
  auto* column = new QVBoxLayout(holder);
  column->setContentsMargins(0, 0, 0, AppTheme::spaceS);
  column->addWidget(bar);
  // Udhaar is what is owed: what customers paid ahead is no udhaar, and is said apart under it.
  if (advances > 0) column->addWidget(advancesLine(advances, currency, QStringLiteral("customerAdvances")));
  return holder;
}

// The description joins the parts that exist: phone 0300, 3 visits and no last visit give 0300 · 3
// visits. The visits are named even at 0.
QWidget* CustomersScreen::narrowRow(const Row& r) {
  const QString currency = Session::instance().currency();
  const double balance = asDouble(r.value(QStringLiteral("balance")));
  QStringList parts;
  const QString phone = asStr(r.value(QStringLiteral("phone"))).trimmed();
  if (!phone.isEmpty()) parts << phone;
  const qint64 visits = asInt(r.value(QStringLiteral("visits")));
  parts << (visits == 1 ? ::tr(QStringLiteral("1 visit"))
                        : ::tr(QStringLiteral("{n} visits"), {{QStringLiteral("n"), QString::number(visits)}}));
  const QString last = asStr(r.value(QStringLiteral("last_visit"))).trimmed();
  if (!last.isEmpty()) parts << ::tr(QStringLiteral("last {date}"), {{QStringLiteral("date"), Fmt::shortDate(last)}});
  QWidget* trailing = nullptr;
  // Debt is tested first, then advance; when neither applies, the spent figure stands in their
  // place. An advance is a negative balance, so it is negated for display: -250 shows as 250.
  if (owed(balance)) {
    trailing = new Pill(::tr(QStringLiteral("Owes {amount}"), {{QStringLiteral("amount"), Fmt::money(balance, currency)}}),
                        Tone::warn);
  } else if (advance(balance)) {
    trailing = new Pill(::tr(QStringLiteral("Advance {amount}"), {{QStringLiteral("amount"), Fmt::money(-balance, currency)}}),
                        Tone::info);
  } else {
    auto* spent = plainLabel(Fmt::moneyWhole(r.value(QStringLiteral("spent")), currency), QStringLiteral("spent"));
    spent->setProperty("look", QStringLiteral("strong"));
    trailing = spent;
  }
  // Renames whichever widget was chosen, the spent label included, so the figure is found under
  // one name in all three cases.
  trailing->setObjectName(QStringLiteral("balance"));
  auto* card = new AppCard();
  card->setObjectName(QStringLiteral("customerRow"));
  auto* body = new QWidget();
  auto* line = new QHBoxLayout(body);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(AppTheme::spaceM);
  line->addWidget(new IconBadge(QStringLiteral("person"), Tone::ok, 38), 0, Qt::AlignVCenter);
  auto* text = new TwoLine(asStr(r.value(QStringLiteral("name"))), parts.join(QStringLiteral(" · ")), trailing);
  // The phone, the visits and the last day read whole: on a narrow window they take a third line.
  text->descriptionLabel()->setMaxLines(3);
  line->addWidget(text, 1);
  card->setChild(body);
  if (_canOpen) {
    const QString uid = asStr(r.value(QStringLiteral("uid")));
    card->setOnTap([this, uid] { open(uid); });
  }
  return card;
}

QWidget* CustomersScreen::wideBody(const PagedData& d) {
  // Each part is made in place under the view, the rows last: a tree made apart and then moved
  // under it is styled again whole, which for a page of rows held the window at every search.
  auto* scroll = new QScrollArea(d.view);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* body = new QWidget();
  body->setAutoFillBackground(false);
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(AppTheme::spaceL, AppTheme::spaceS, AppTheme::spaceL, AppTheme::spaceL);
  column->setSpacing(AppTheme::spaceM);
  // Set while the body is still empty, so that the card and rows added below are already under the
  // view.
  scroll->setWidget(body);
  auto* card = new AppCard();
  card->setObjectName(QStringLiteral("customerCard"));
  card->setPadding(QMargins(0, 0, 0, 0));
  column->addWidget(card);
  auto* rows = new QWidget();
  auto* rowsLayout = new QVBoxLayout(rows);
  rowsLayout->setContentsMargins(0, 0, 0, 0);
  rowsLayout->setSpacing(0);
  card->setChild(rows);
  if (d.rows.isEmpty()) {
    rowsLayout->addSpacing(AppTheme::spaceXl);
    rowsLayout->addWidget(new EmptyState(QStringLiteral("person"), emptyTitle(), emptyText()));
    rowsLayout->addSpacing(AppTheme::spaceXl);
  }
  // Only the rows in sight are made; the others as the list is scrolled to them.
  new LazyRows(rows, int(d.rows.size()), [this, rowsLayout, list = d.rows, offset = d.offset, serialW = d.serialW](int i) {
    // The divider goes above each row but the first. Divider and row are appended at the end of
    // the layout, so the rows come out right only if they are made in ascending order. The list,
    // offset and serial width are captured by value because rows may be made after d has gone.
    if (i > 0) {
      auto* divider = new QFrame();
      divider->setProperty("look", QStringLiteral("divider"));
      divider->setFixedHeight(1);
      rowsLayout->addWidget(divider);
    }
    // Numbers run on across pages: at offset 50 the row with i = 0 gets 51.
    QWidget* row = wideRow(list.at(i), offset + i + 1, serialW);
    rowsLayout->addWidget(row);
    return row;
  });
  if (d.footer) column->addWidget(d.footer);
  column->addStretch(1);
  d.view->attachScroll(scroll);
  return scroll;
}

// Makes one numbered row: name, the parts that exist, and one trailing figure. The trailing cases
// are chosen as in narrowRow(), but the look differs, and the visits count is worded as bills
// here.
QWidget* CustomersScreen::wideRow(const Row& r, qint64 number, qreal serialW) {
  const QString currency = Session::instance().currency();
  const double balance = asDouble(r.value(QStringLiteral("balance")));
  const QString name = asStr(r.value(QStringLiteral("name")));
  QStringList parts;
  // A blank phone or address is skipped, so the joined text has no stray separator.
  for (const char* key : {"phone", "address"}) {
    const QString v = asStr(r.value(QString::fromLatin1(key))).trimmed();
    if (!v.isEmpty()) parts << v;
  }
  const qint64 visits = asInt(r.value(QStringLiteral("visits")));
  parts << (visits == 1 ? ::tr(QStringLiteral("1 bill"))
                        : ::tr(QStringLiteral("{n} bills"), {{QStringLiteral("n"), QString::number(visits)}}));
  QWidget* trailing;
  if (owed(balance)) {
    const QString ink = AppTheme::toneInk(Tone::bad).name();
    // Amount and caption are two labels because they differ in size and weight; the holder makes
    // them one trailing widget.
    trailing = new QWidget();
    auto* line = new QHBoxLayout(trailing);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(0);
    auto* amount = plainLabel(Fmt::money(balance, currency), QStringLiteral("owedAmount"));
    amount->setStyleSheet(QStringLiteral("color: %1; font-weight: 700;").arg(ink));
    auto* toReceive = plainLabel(QStringLiteral("  ") + ::tr("To receive"), QStringLiteral("toReceive"));
    toReceive->setStyleSheet(QStringLiteral("color: %1; font-size: %2px;").arg(ink).arg(AppTheme::fontCaption));
    line->addWidget(amount);
    line->addWidget(toReceive, 0, Qt::AlignBottom);
  } else if (advance(balance)) {
    auto* l = plainLabel(::tr("Advance {amount}", {{"amount", Fmt::money(-balance, currency)}}), QStringLiteral("advance"));
    l->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::toneInk(Tone::info).name()));
    trailing = l;
  } else {
    auto* l = plainLabel(Fmt::money(r.value(QStringLiteral("spent")), currency), QStringLiteral("spent"));
    l->setProperty("look", QStringLiteral("muted"));
    trailing = l;
  }
  trailing->setObjectName(QStringLiteral("balance"));
  const QString uid = asStr(r.value(QStringLiteral("uid")));
  // Without the right to open, the row gets an empty function instead of a handler; the uid is
  // copied because the tap comes after this call has returned.
  auto* row = new WebListRow(new SerialText(number, serialW), new InitialsBox(name, Tone::ok), name,
                             parts.join(QStringLiteral(" · ")), trailing,
                             _canOpen ? std::function<void()>([this, uid] { open(uid); }) : std::function<void()>());
  row->setObjectName(QStringLiteral("customerRow"));
  return row;
}
