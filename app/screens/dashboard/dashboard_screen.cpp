#include "screens/dashboard/dashboard_screen.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

#include "core/data_bus.h"
#include "core/fmt.h"
#include "core/lang.h"
#include "core/level_words.h"
#include "screens/shell/alert_bell.h"
#include "screens/dashboard/stock_alert_box.h"
#include "screens/dashboard/figure_grid.h"
#include "screens/shared/click_row.h"
#include "screens/root/navigator.h"
#include "screens/shared/sales_common.h"
#include "screens/shared/seg_buttons.h"
#include "screens/nav/pages.h"
#include "screens/shell/menu_pages.h"
#include "screens/shell/shell_nav.h"
#include "screens/shell/user_menu.h"
#include "services/api_client.h"
#include "selling/bill_book.h"
#include "services/session.h"
#include "services/stock_alerts.h"
#include "widgets/buttons/menu_button.h"
#include "widgets/buttons/web_button.h"
#include "widgets/charts/bar_list.h"
#include "widgets/charts/sales_chart.h"
#include "widgets/feedback/async_view.h"
#include "widgets/feedback/live_view.h"
#include "widgets/layout/app_card.h"
#include "widgets/layout/constrained.h"
#include "widgets/layout/layout_kit.h"
#include "widgets/layout/page_head.h"
#include "widgets/layout/section_header.h"
#include "widgets/layout/wide_watch.h"
#include "widgets/tables/web_table.h"
#include "widgets/text/elide_label.h"
#include "widgets/text/one_line.h"
#include "widgets/theme/app_icons.h"
#include "widgets/theme/app_theme.h"
#include "widgets/tiles/kpi_tile.h"
#include "widgets/tiles/stat_tile.h"
#include "widgets/tiles/tile_row.h"

#include "screens/shared/payment_sheet.h"

namespace {
QString S(const char* s) { return QString::fromLatin1(s); }

const QColor kLightTeal(0x7F, 0xD8, 0xC6);
const QColor kDarkTeal(0x0B, 0x6E, 0x63);
const QColor kTeal(0x0E, 0x8A, 0x7B);
const QColor kAmber(0xF5, 0xB8, 0x3D);
const QColor kDarkAmber(0xD9, 0x9A, 0x1E);
const QColor kUdhaarRed(0xA1, 0x27, 0x1D);

// The name a person is greeted by: the first word of their name, past a title such as "Dr." or
// "Prof." (a word ending in a full stop) when more of the name follows.
QString firstWord(const QString& name) {
  const QStringList words = name.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
  for (const QString& w : words)
    if (!w.endsWith(QLatin1Char('.'))) return w;
  return words.isEmpty() ? QString() : words.first();
}

// "{n} bill" for one, "{n} bills" otherwise, translated whole; n grouped in thousands like every
// other figure.
QString billCount(qint64 n) { return ::tr(n == 1 ? S("{n} bill") : S("{n} bills"), {{S("n"), Fmt::number(double(n))}}); }
QString customerCount(qint64 n) {
  return ::tr(n == 1 ? S("{n} customer") : S("{n} customers"), {{S("n"), Fmt::number(double(n))}});
}

struct Rights {
  bool reports, cost, stock, salesList, customers, inventory;
  static Rights now() {
    const Session& s = Session::instance();
    const bool reports = s.can(S("reports"));
    return Rights{reports,
                  reports && s.can(S("cost.view")),
                  s.can(S("inventory")) || s.can(S("medicines")),
                  s.can(S("sales")),
                  s.can(S("customers")),
                  s.can(S("inventory"))};
  }
};

QLabel* plain(const QString& text, const char* look = nullptr) {
  auto* l = new QLabel(text);
  l->setTextFormat(Qt::PlainText);
  if (look) l->setProperty("look", S(look));
  return l;
}

// The quick actions both arrangements offer, in order, for this user.
struct Action {
  QString label, icon, objectName;
  bool primary;
  std::function<void(QWidget* from)> run;
};

void receivePaymentFrom(QWidget* from) { receivePayment(from); }

QList<Action> quickActions(bool desktop) {
  const Session& s = Session::instance();
  QList<Action> out;
  if (s.can(S("sales.add")))
    out << Action{desktop ? S("New Sale") : S("New sale"), desktop ? S("plus") : S("cart"), S("actionNewSale"), true,
                  [](QWidget* from) {
                    if (ShellNav* nav = ShellNav::of(from)) nav->goTo(S("sell"));
                  }};
  if (s.can(S("purchases.add")))
    out << Action{S("Add stock"), S("box"), S("actionAddStock"), false, [](QWidget* from) {
                    if (Navigator* nav = Navigator::of(from))
                      if (QWidget* form = Pages::make(PageId::newPurchase, {}, from)) pushUntilClosed(nav, form);
                  }};
  if (s.can(S("quotations.add")) && s.can(S("sales")))
    out << Action{S("Quotation"), S("quote"), S("actionQuotation"), false, [](QWidget* from) {
                    BillBook::instance().startQuote();
                    if (ShellNav* nav = ShellNav::of(from)) nav->goTo(S("sell"));
                  }};
  if (s.can(S("customers.add")))
    out << Action{S("Receive payment"), S("cash"), S("actionReceivePayment"), false, &receivePaymentFrom};
  return out;
}

}  // namespace

// --- DashboardScreen ------------------------------------------------------------------------

void DashboardScreen::openSale(QWidget* from, const QString& uid) {
  if (!uid.isEmpty() && Navigator::of(from)) Pages::open(from, PageId::sale, PageArgs::record(uid));
}

DashboardScreen::DashboardScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(S("dashboardScreen"));
  _col = new QVBoxLayout(this);
  _col->setContentsMargins(0, 0, 0, 0);
  _col->setSpacing(0);
  buildTopBar();
  makeView();
  // The figures are asked for as the page is made, not when it is first shown: the frame around
  // it is still being built then, and the read goes on meanwhile.
  _view->reload();
  _watch = new WideWatch(this, [this](bool wide) { _topBar->setVisible(!wide); });
  _topBar->setVisible(!isWideLayout(this));
  _reload = std::make_unique<DataBusReload>(this, [this] { onDataChanged(); });
  connect(&Session::instance(), &Session::changed, this, &DashboardScreen::retranslate);
}

DashboardScreen::~DashboardScreen() = default;

QWidget* DashboardScreen::body() const {
  return _view ? _view->findChild<DashboardBody*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void DashboardScreen::buildTopBar() {
  _topBar = new QFrame();
  _topBar->setObjectName(S("dashboardTopBar"));
  _topBar->setProperty("look", S("appBar"));
  _topBar->setFixedHeight(62);
  auto* row = new QHBoxLayout(_topBar);
  row->setContentsMargins(4, 4, 8, 4);
  row->setSpacing(6);
  row->addWidget(MenuButton::maybe(_topBar));
  auto* titles = new QVBoxLayout();
  titles->setSpacing(0);
  auto* shop = new ElideLabel();
  shop->setObjectName(S("dashboardShop"));
  shop->setProperty("look", S("titleMedium"));
  auto* hi = new ElideLabel();
  hi->setObjectName(S("dashboardHi"));
  hi->setProperty("look", S("muted"));
  titles->addStretch(1);
  titles->addWidget(shop);
  titles->addWidget(hi);
  titles->addStretch(1);
  row->addLayout(titles, 1);
  row->addWidget(new AlertBell(true));
  row->addWidget(new UserMenuButton(false));
  _col->addWidget(_topBar);
  retranslate();
}

void DashboardScreen::retranslate() {
  const Session& s = Session::instance();
  if (auto* shop = _topBar->findChild<ElideLabel*>(S("dashboardShop"))) shop->setText(s.shopName());
  if (auto* hi = _topBar->findChild<ElideLabel*>(S("dashboardHi")))
    hi->setText(::tr(S("Hi {name}"), {{S("name"), firstWord(s.userName())}}));
}

namespace {
// Puts the shown page of `body` at `keep` once its content is tall enough, unless the user
// scrolls first.
void holdScroll(QWidget* body, int keep) {
  QTimer::singleShot(0, body, [body, keep] {
    for (QScrollArea* s : body->findChildren<QScrollArea*>(S("dashboardScroll"))) {
      if (!s->isVisible()) continue;
      QScrollBar* bar = s->verticalScrollBar();
      auto held = std::make_shared<QMetaObject::Connection>();
      *held = QObject::connect(bar, &QScrollBar::rangeChanged, bar, [bar, keep, held](int, int max) {
        bar->setValue(keep);
        if (max >= keep) QObject::disconnect(*held);
      });
      QObject::connect(bar, &QScrollBar::actionTriggered, bar, [held] { QObject::disconnect(*held); });
      bar->setValue(keep);
      if (bar->maximum() >= keep) QObject::disconnect(*held);
    }
  });
}
}  // namespace

void DashboardScreen::makeView() {
  if (_view) {
    _col->removeWidget(_view);
    _view->deleteLater();
  }
  _view = new AsyncView([this] { return _load(); },
                        [this](const QVariant& v, AsyncView* view) -> QWidget* {
                          auto* shown = qobject_cast<DashboardBody*>(body());
                          if (shown) shown->setReply(asMap(v));
                          else shown = new DashboardBody(this, asMap(v), view);
                          if (_keepScroll > 0) holdScroll(shown, std::exchange(_keepScroll, 0));
                          return shown;
                        },
                        S("Loading..."));
  _view->setObjectName(S("dashboardView"));
  _col->addWidget(_view, 1);
}

QFuture<QVariant> DashboardScreen::_load() {
  const qint64 changes = DataBus::instance().count();
  QFuture<QVariant> reply = ApiClient::instance().get(S("/dashboard"), {{S("days"), QString::number(_days)}});
  // Its stock summary also serves the stock alerts' first check after signing in.
  return StockAlerts::instance().shareRead(reply, changes);
}

void DashboardScreen::_setDays(int n) {
  _days = n;
  // The page of the new period opens where the user was reading, not back at its top.
  _keepScroll = 0;
  if (QWidget* shown = body())
    for (QScrollArea* s : shown->findChildren<QScrollArea*>(S("dashboardScroll")))
      if (s->isVisible()) _keepScroll = s->verticalScrollBar()->value();
  // The page stands with a busy sign while the new period loads, and the new period's figures go
  // into the widgets already made: only the figures and the period's words change.
  _view->renew();
}


void DashboardScreen::onDataChanged() {
  if (!_view) return;
  // A view that has not loaded yet loads when first shown anyway.
  if (!isVisible()) {
    _changedWhileHidden = _view->generation() > 0;
    return;
  }
  _view->reload(false);
}

void DashboardScreen::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  if (_changedWhileHidden && _view) _view->reload(false);
  _changedWhileHidden = false;
}

void DashboardScreen::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(e);
}

// --- DashboardBody --------------------------------------------------------------------------

DashboardBody::DashboardBody(DashboardScreen* screen, const Row& reply, QWidget* parent)
    : QWidget(parent), _screen(screen), _reply(reply) {
  setObjectName(S("dashboardBody"));
  _col = new QVBoxLayout(this);
  _col->setContentsMargins(0, 0, 0, 0);
  _watch = new WideWatch(this, [this](bool wide) {
    if (wide != _wide || !content()) arrange(wide);
  });
  arrange(screen ? isWideLayout(screen) : false);
}

void DashboardBody::setReply(const Row& reply) {
  _reply = reply;
  for (Arrangement& a : _arr) a.stale = true;
  arrange(_wide);
}

void DashboardBody::changeEvent(QEvent* e) {
  // Built again after the switch has reached every widget, not in the middle of it.
  if (e->type() == QEvent::LanguageChange && !_pending) {
    _pending = true;
    QTimer::singleShot(0, this, [this] {
      _pending = false;
      for (Arrangement& a : _arr) drop(a);
      arrange(_wide);
    });
  }
  QWidget::changeEvent(e);
}

// The arrangement of a width is built once and kept: a resize back and forth across 900 px only
// shows the other one, and a newer reply of the same shape only changes texts and figures (a
// built tree costs the user-interface thread far more than its texts do).
void DashboardBody::arrange(bool wide) {
  Arrangement& a = _arr[wide ? 1 : 0];
  const QString shape = shapeOf(wide);
  if (a.content && a.shape != shape) drop(a);
  if (!a.content) {
    a.content = wide ? _desktop(a) : _narrow(a);
    a.shape = shape;
    a.stale = true;
    _col->addWidget(a.content);
  }
  if (a.stale) {
    for (const Fill& fill : a.fills) fill(_reply);
    a.stale = false;
  }
  if (QWidget* other = _arr[wide ? 0 : 1].content) other->hide();
  a.content->show();
  _wide = wide;
}

void DashboardBody::drop(Arrangement& a) {
  if (a.content) {
    _col->removeWidget(a.content);
    a.content->hide();
    a.content->deleteLater();
  }
  a.content = nullptr;
  a.fills.clear();
  a.later.clear();
}

void DashboardBody::part(Arrangement& a, QVBoxLayout* col, std::function<void()> make) {
  const int sight = window()->height() > 0 ? window()->height() : 900;
  if (a.later.isEmpty() && col->sizeHint().height() < sight) {
    make();
    return;
  }
  later(a, col->parentWidget(), std::move(make));
}

void DashboardBody::later(Arrangement& a, QWidget* page, std::function<void()> make) {
  QList<Fill>* fills = &a.fills;
  a.later << [this, fills, page, make = std::move(make)] {
    const qsizetype made = fills->size();
    make();
    for (qsizetype i = made; i < fills->size(); ++i) (*fills)[i](_reply);
    // Shown in this turn, as the layout would only in a later one.
    if (page->isVisible())
      for (QWidget* w : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w->isHidden() && !w->testAttribute(Qt::WA_WState_ExplicitShowHide)) w->show();
  };
  if (!_more) {
    // On a timer of its own, not a queued call: queued calls run in the same pass of the event
    // loop as the event that queued them, before the window's painting.
    _more = new QTimer(this);
    _more->setSingleShot(true);
    _more->setInterval(0);
    connect(_more, &QTimer::timeout, this, &DashboardBody::makeSome);
  }
  _more->start();
}

void DashboardBody::makeSome() {
  QElapsedTimer spent;
  spent.start();
  for (Arrangement& a : _arr)
    while (!a.later.isEmpty() && spent.elapsed() < 8) a.later.takeFirst()();
  if (!_arr[0].later.isEmpty() || !_arr[1].later.isEmpty()) _more->start();
}

// What decides which widgets an arrangement has: an equal shape can take a reply in place.
QString DashboardBody::shapeOf(bool wide) const {
  const Rights r = Rights::now();
  const Session& s = Session::instance();
  QStringList parts{s.currency(), firstWord(s.userName())};
  for (bool b : {r.reports, r.cost, r.stock, r.salesList, r.customers, r.inventory}) parts << QString::number(b);
  for (const Action& a : quickActions(wide)) parts << a.objectName;
  const qsizetype top = asList(_reply.value(S("top_medicines"))).size();
  const qsizetype recent = asList(_reply.value(S("recent"))).size();
  if (wide)
    parts << QString::number(top) << QString::number(recent)
          << QString::number(asDouble(_reply.value(S("udhaar"))) > 0);
  else
    parts << QString::number(asList(_reply.value(S("series"))).isEmpty()) << QString::number(top == 0)
          << QString::number(recent);
  return parts.join(QLatin1Char('|'));
}

namespace {
// A scrolling page around `column`.
// Made before `inner` is filled and under its final parent: a widget tree moved under a new
// parent is restyled widget by widget, which took most of the dashboard's redraw.
QScrollArea* scrolling(QWidget* inner, const char* name, QWidget* parent = nullptr) {
  auto* scroll = new QScrollArea(parent);
  scroll->setObjectName(S(name));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidget(inner);
  return scroll;
}

QWidget* card(QWidget* child, const QMargins& pad = QMargins(12, 12, 12, 12)) {
  auto* c = new AppCard(child);
  c->setPadding(pad);
  return c;
}

// A key figure whose value, note and change a reply fills in.
KpiTile* kpi(const char* label, const char* icon, Tone tone) {
  return new KpiTile(S(label), {}, {}, std::nullopt, S(icon), tone);
}

void setKpi(KpiTile* t, const QString& value, const QString& note, std::optional<double> change) {
  t->setValue(value);
  t->setNote(note);
  t->setChange(change);
}

// The series of the reply as chart labels and values.
void series(const Row& reply, bool dayNumbers, QStringList* labels, QList<double>* values) {
  for (const QVariant& v : asList(reply.value(S("series")))) {
    const Row e = asMap(v);
    if (dayNumbers) {
      const QDate d = Fmt::parse(e.value(S("day")));
      *labels << (d.isValid() ? QString::number(d.day()) : QString());
    } else {
      // The day and its month's name in the user's language, as the calendars name the month.
      const QDate d = Fmt::parse(e.value(S("day")));
      *labels << (d.isValid() ? QStringLiteral("%1 %2").arg(d.day(), 2, 10, QLatin1Char('0')).arg(::tr(Fmt::month(d.month())))
                              : QString());
    }
    *values << asDouble(e.value(S("total")));
  }
}
}  // namespace

QWidget* DashboardBody::alertSlot(bool compact, QList<Fill>& fills) {
  // The box is made again only when the kinds of problem change; it takes no space with
  // nothing to say.
  auto* slot = new QWidget();
  slot->setObjectName(S("stockAlertSlot"));
  auto* sl = new QVBoxLayout(slot);
  sl->setContentsMargins(0, 0, 0, 0);
  fills << [slot, sl, compact](const Row& reply) {
    const Row inv = asMap(reply.value(S("inventory")));
    auto* old = slot->findChild<StockAlertBox*>(QString(), Qt::FindDirectChildrenOnly);
    if (old && old->setFigures(inv)) return;
    if (old) {
      sl->removeWidget(old);
      delete old;
    }
    const bool any = !StockAlertBox::rowsFor(inv).isEmpty();
    slot->setVisible(any);
    if (any) sl->addWidget(new StockAlertBox(inv, compact, slot));
  };
  return slot;
}

void DashboardBody::openRecent(int i) {
  const Row e = asMap(asList(_reply.value(S("recent"))).value(i));
  DashboardScreen::openSale(this, asStr(e.value(S("uid"))));
}

QWidget* DashboardBody::_narrow(Arrangement& a) {
  QList<Fill>& fills = a.fills;
  const Rights r = Rights::now();
  const Session& s = Session::instance();
  const QString cur = s.currency();
  const int days = _screen ? _screen->days() : 7;

  auto* wrap = new QWidget();
  auto* wl = new QVBoxLayout(wrap);
  wl->setContentsMargins(0, 0, 0, 0);
  QScrollArea* scroll = scrolling(wrap, "dashboardScroll", this);
  auto* column = new QWidget();
  column->setObjectName(S("dashboardNarrow"));
  wl->addWidget(new Constrained(column, Constrained::narrowMax));
  wl->addStretch(1);
  auto* col = new QVBoxLayout(column);
  col->setContentsMargins(12, 12, 12, 24);
  col->setSpacing(12);

  if (r.stock) col->addWidget(alertSlot(false, fills));

  // Today card.
  auto* today = new QFrame();
  today->setObjectName(S("todayCard"));
  today->setStyleSheet(S("QFrame#todayCard { background: %1; border-radius: %2px; }")
                           .arg(AppTheme::color(AppTheme::deepestGreen).name())
                           .arg(AppTheme::radius));
  auto* tcol = new QVBoxLayout(today);
  tcol->setContentsMargins(16, 14, 16, 14);
  tcol->setSpacing(4);
  auto* caption = plain(tr("TODAY'S SALES"));
  caption->setStyleSheet(S("color: rgba(255,255,255,170); font-weight: 600; font-size: 11px;"));
  tcol->addWidget(caption);
  auto* big = new OneLine();
  big->setObjectName(S("todayFigure"));
  big->setStyleSheet(S("color: white; font-size: 30px; font-weight: bold;"));
  tcol->addWidget(big);
  QLabel* count = nullptr;
  if (r.reports) {
    count = plain(QString());
    count->setObjectName(S("todayBills"));
    count->setStyleSheet(S("color: rgba(255,255,255,200);"));
    tcol->addWidget(count);
  }
  col->addWidget(today);
  fills << [big, count, r, cur](const Row& reply) {
    const qint64 bills = asInt(reply.value(S("today_invoices")));
    big->setText(r.reports ? Fmt::money(reply.value(S("today_sales")), cur) : billCount(bills));
    if (count) count->setText(billCount(bills));
  };

  // Quick actions.
  const QList<Action> acts = quickActions(false);
  if (!acts.isEmpty()) part(a, col, [col, column, acts] {
    QList<QWidget*> buttons;
    for (const Action& a : acts) {
      // The label shrinks to fit on one line, whatever the language.
      auto* b = new QPushButton();
      b->setObjectName(a.objectName);
      b->setAccessibleName(::tr(a.label));
      b->setMinimumHeight(btnSize(column, 0, 56).height());
      if (a.primary) amberButtonStyle(b, QSize(0, btnSize(column, 0, 56).height()));
      else b->setProperty("kind", S("outline"));
      auto* inner = new QHBoxLayout(b);
      inner->setContentsMargins(10, 0, 10, 0);
      inner->setSpacing(8);
      inner->addStretch(1);
      auto* icon = new QLabel();
      icon->setPixmap(AppIcons::pixmap(a.icon, a.primary ? AppTheme::color(AppTheme::amberInk) : AppTheme::color(AppTheme::darkGreen), 20));
      icon->setAttribute(Qt::WA_TransparentForMouseEvents);
      inner->addWidget(icon);
      auto* text = new OneLine(::tr(a.label));
      text->setObjectName(S("actionLabel"));
      text->setAttribute(Qt::WA_TransparentForMouseEvents);
      text->setStyleSheet(S("font-weight: 600; color: %1;").arg(
          (a.primary ? AppTheme::color(AppTheme::amberInk) : AppTheme::color(AppTheme::darkGreen)).name()));
      inner->addWidget(text, 0);
      inner->addStretch(1);
      const auto run = a.run;
      QObject::connect(b, &QPushButton::clicked, b, [run, b] { run(b); });
      buttons << b;
    }
    const int n = int(buttons.size());
    auto* grid = new FigureGrid(buttons, [n](int w) { return w >= 640 ? n : 2; });
    grid->setObjectName(S("quickActions"));
    col->addWidget(grid);
  });

  const auto tileColumns = [](int w) { return w >= 640 ? 3 : 2; };
  if (r.reports) part(a, col, [this, col, days, cur, r, tileColumns, &fills] {
    auto* head = new QHBoxLayout();
    auto* title = plain(QString(), "section");
    title->setObjectName(S("periodTitle"));
    head->addWidget(title, 1);
    QPointer<DashboardScreen> screen = _screen;
    // The chosen period alone looks chosen from the press on, while its figures load.
    auto made = std::make_shared<QPointer<SegButtons>>();
    auto* picker = new SegButtons({{7, S("7 days")}, {30, S("30 days")}}, days,
                                  [screen, made](const QVariant& v) {
                                    if (*made) (*made)->setSelected(v);
                                    if (screen && v.toInt() != screen->days()) screen->_setDays(v.toInt());
                                  },
                                  false, 34);
    *made = picker;
    picker->setObjectName(S("daysPicker"));
    head->addWidget(picker);
    col->addLayout(head);
    QPointer<DashboardScreen> shownFor = _screen;
    fills << [title, picker, shownFor](const Row&) {
      const int n = shownFor ? shownFor->days() : 7;
      title->setText(::tr(S("Last {n} days"), {{S("n"), n}}));
      picker->setSelected(n);
    };

    KpiTile* sales = kpi("Sales", "cash", Tone::ok);
    KpiTile* profit = r.cost ? kpi("Profit", "trend_up", Tone::warn) : nullptr;
    KpiTile* avg = kpi("Average bill", "basket", Tone::neutral);
    KpiTile* udhaar = kpi("Udhaar", "wallet", Tone::neutral);
    QList<QWidget*> tiles{sales};
    if (profit) tiles << profit;
    tiles << avg << udhaar;
    auto* grid = new FigureGrid(tiles, tileColumns);
    grid->setObjectName(S("kpiTiles"));
    col->addWidget(grid);
    fills << [sales, profit, avg, udhaar, cur](const Row& reply) {
      const Row period = asMap(reply.value(S("period")));
      const Row previous = asMap(reply.value(S("previous")));
      const double rev = asDouble(period.value(S("revenue"))), prevRev = asDouble(previous.value(S("revenue")));
      // One bill and one customer are said in the singular, as everywhere else.
      const int invoices = asInt(period.value(S("invoices")));
      setKpi(sales, Fmt::moneyWhole(rev, cur), billCount(invoices),
             Fmt::change(rev, prevRev));
      if (profit) {
        const QVariant margin = period.value(S("margin"));
        const QString note = !margin.isValid() || margin.isNull()
                                 ? tr("No sales")
                                 : ::tr(S("{n}% margin"), {{S("n"), Fmt::percent(margin)}});
        const double p = asDouble(period.value(S("profit")));
        setKpi(profit, Fmt::moneyWhole(p, cur), note, Fmt::change(p, asDouble(previous.value(S("profit")))));
      }
      const double a = asDouble(period.value(S("avg_bill")));
      setKpi(avg, Fmt::moneyWhole(a, cur), tr("per bill"), Fmt::change(a, asDouble(previous.value(S("avg_bill")))));
      const double owed = asDouble(reply.value(S("udhaar")));
      setKpi(udhaar, Fmt::moneyWhole(owed, cur),
             customerCount(asInt(reply.value(S("udhaar_customers")))),
             std::nullopt);
      udhaar->setTone(owed > 0 ? Tone::bad : Tone::neutral);
    };
  });
  if (r.reports && !asList(_reply.value(S("series"))).isEmpty()) part(a, col, [col, cur, &fills] {
    auto* chart = new SalesChart({}, {}, 190, cur, kLightTeal, kDarkTeal);
    col->addWidget(new SectionHeader(S("Sales by day")));
    col->addWidget(card(chart));
    fills << [chart](const Row& reply) {
      QStringList labels;
      QList<double> values;
      series(reply, false, &labels, &values);
      chart->setData(labels, values);
    };
  });
  if (r.reports && !asList(_reply.value(S("top_medicines"))).isEmpty()) part(a, col, [col, cur, r, &fills] {
    auto* bars = new BarList({}, cur, kTeal);
    col->addWidget(new SectionHeader(S("Top medicines")));
    col->addWidget(card(bars));
    fills << [bars, r, cur](const Row& reply) {
      QList<BarItem> items;
      for (const QVariant& v : asList(reply.value(S("top_medicines")))) {
        const Row m = asMap(v);
        const QString qty = shownStockOf(m, S("qty"));
        const QString caption =
            r.cost ? ::tr(S("{qty} sold, profit {profit}"),
                          {{S("qty"), qty}, {S("profit"), Fmt::moneyWhole(m.value(S("profit")), cur)}})
                   : ::tr(S("{qty} sold"), {{S("qty"), qty}});
        items << BarItem{asStr(m.value(S("name"))), asDouble(m.value(S("revenue"))), caption};
      }
      bars->setItems(items);
    };
  });

  if (r.stock) part(a, col, [col, cur, r, tileColumns, &fills] {
    auto* open = new QPushButton(tr("Open"));
    open->setObjectName(S("stockOpen"));
    open->setProperty("kind", S("text"));
    QObject::connect(open, &QPushButton::clicked, open, [open] { Pages::open(open, PageId::medicines); });
    col->addWidget(new SectionHeader(S("Stock"), open));
    KpiTile* value = r.cost ? kpi("Stock value", "warehouse", Tone::ok) : nullptr;
    KpiTile* low = kpi("Low stock", "warning", Tone::neutral);
    KpiTile* expiring = kpi("Expiring soon", "hourglass", Tone::neutral);
    KpiTile* expired = kpi("Expired", "block", Tone::neutral);
    QList<QWidget*> tiles;
    if (value) tiles << value;
    tiles << low << expiring << expired;
    auto* grid = new FigureGrid(tiles, tileColumns);
    grid->setObjectName(S("stockTiles"));
    col->addWidget(grid);
    // The stock value is of the stock that can still be sold, where the books hold the expired
    // stock too: a line under the tiles says what it leaves out, whole at any width.
    QLabel* leavesOut = nullptr;
    if (value) {
      leavesOut = plain(QString(), "muted");
      leavesOut->setObjectName(S("stockLeavesOut"));
      leavesOut->setWordWrap(true);
      col->addWidget(leavesOut);
    }
    fills << [value, low, expiring, expired, leavesOut, r, cur](const Row& reply) {
      const Row inv = asMap(reply.value(S("inventory")));
      const qint64 alertDays = inv.contains(S("alert_days")) ? asInt(inv.value(S("alert_days")))
                                                             : Session::instance().expiryAlertDays();
      if (value)
        setKpi(value, Fmt::moneyWhole(inv.value(S("stock_value")), cur),
               ::tr(S("{n} medicines"), {{S("n"), Fmt::number(double(asInt(inv.value(S("medicines")))))}}), std::nullopt);
      if (leavesOut) {
        const double expiredWorth = asDouble(inv.value(S("expired_value")));
        leavesOut->setText(expiredWorth > 0 ? ::tr(S("Stock value leaves out the expired stock: {amount}."),
                                                   {{S("amount"), Fmt::moneyWhole(expiredWorth, cur)}})
                                            : QString());
        leavesOut->setVisible(expiredWorth > 0);
      }
      const qint64 nLow = asInt(inv.value(S("low"))), nExpiring = asInt(inv.value(S("expiring"))),
                   nExpired = asInt(inv.value(S("expired_batches")));
      setKpi(low, QString::number(nLow), ::tr(S("{n} out of stock"), {{S("n"), asInt(inv.value(S("out")))}}),
             std::nullopt);
      low->setTone(nLow >= 1 ? Tone::warn : Tone::neutral);
      setKpi(expiring, QString::number(nExpiring), ::tr(S("batches in {n} days"), {{S("n"), alertDays}}), std::nullopt);
      expiring->setTone(nExpiring >= 1 ? Tone::warn : Tone::neutral);
      setKpi(expired, QString::number(nExpired),
             r.cost ? ::tr(S("worth {amount}"), {{S("amount"), Fmt::moneyWhole(inv.value(S("expired_value")), cur)}})
                    : tr("batches to remove"),
             std::nullopt);
      expired->setTone(nExpired >= 1 ? Tone::bad : Tone::neutral);
    };
  });

  const qsizetype recent = asList(_reply.value(S("recent"))).size();
  if (r.salesList && recent > 0) part(a, col, [this, col, cur, recent, &fills] {
    col->addWidget(new SectionHeader(S("Recent sales")));
    auto* list = new QWidget();
    list->setObjectName(S("recentSales"));
    auto* lcol = new QVBoxLayout(list);
    lcol->setContentsMargins(0, 0, 0, 0);
    lcol->setSpacing(0);
    struct Line {
      ElideLabel *first, *second;
      QLabel* total;
    };
    QList<Line> lines;
    for (int i = 0; i < recent; ++i) {
      if (i > 0) {
        auto* line = new QFrame();
        line->setProperty("look", S("divider"));
        line->setFixedHeight(1);
        lcol->addWidget(line);
      }
      auto* row = new ClickRow([this, i] { openRecent(i); });
      row->setObjectName(S("recentSale"));
      auto* rl = new QHBoxLayout(row);
      rl->setContentsMargins(12, 8, 12, 8);
      auto* texts = new QVBoxLayout();
      texts->setSpacing(2);
      auto* first = new ElideLabel();
      first->setProperty("look", S("strong"));
      texts->addWidget(first);
      auto* second = new ElideLabel();
      second->setProperty("look", S("muted"));
      texts->addWidget(second);
      rl->addLayout(texts, 1);
      auto* total = plain(QString(), "strong");
      rl->addWidget(total);
      lcol->addWidget(row);
      lines << Line{first, second, total};
    }
    col->addWidget(card(list, QMargins(0, 4, 0, 4)));
    fills << [lines, cur](const Row& reply) {
      const QVariantList rows = asList(reply.value(S("recent")));
      for (int i = 0; i < lines.size(); ++i) {
        const Row e = asMap(rows.value(i));
        lines[i].first->setText(asStr(e.value(S("ref"))) + S("  ") + customerOf(e));
        lines[i].second->setText(shownItemsText(asStr(e.value(S("items_text")))));
        lines[i].total->setText(cur + S(" ") + Fmt::number(asDouble(e.value(S("total")))));
      }
    };
  });
  part(a, col, [col] { col->addStretch(1); });
  return scroll;
}

QWidget* DashboardBody::_desktop(Arrangement& a) {
  QList<Fill>& fills = a.fills;
  const Rights r = Rights::now();
  const Session& s = Session::instance();
  const QString cur = s.currency();
  const int days = _screen ? _screen->days() : 7;
  QPointer<DashboardScreen> screen = _screen;

  auto* page = new QWidget();
  page->setObjectName(S("dashboardDesktop"));
  QScrollArea* scroll = scrolling(page, "dashboardScroll", this);
  auto* col = new QVBoxLayout(page);
  col->setContentsMargins(12, 20, 12, 20);
  col->setSpacing(12);

  QList<QWidget*> buttons;
  for (const Action& a : quickActions(true)) {
    auto* b = new WebButton(a.label, a.icon, a.primary ? WebButtonKind::amber : WebButtonKind::outline);
    b->setObjectName(a.objectName);
    const auto run = a.run;
    b->setOnPressed([run, b] { run(b); });
    buttons << b;
  }
  auto* head = new PageHead(::tr(S("Hello, {name}"), {{S("name"), firstWord(s.userName())}}),
                            S("Today's sales, stock alerts and udhaar at a glance"), buttons);
  head->setObjectName(S("dashboardHead"));
  col->addWidget(head);

  if (r.stock) col->addWidget(alertSlot(true, fills));

  QList<QWidget*> first;
  auto* today = new StatTile(S("receipt"), {}, S("Today's sales"), {}, Tone::ok);
  first << today;
  StatTile* sales = nullptr;
  if (r.reports) first << (sales = new StatTile(S("trend_up"), {}, {}, {}, Tone::info));
  StatTile* profit = nullptr;
  if (r.cost) first << (profit = new StatTile(S("wallet"), {}, {}, {}, Tone::ok));
  StatTile* udhaar = nullptr;
  if (r.customers || r.reports) {
    // Whether anything is owed is part of the arrangement: it colours the figure.
    const bool owed = asDouble(_reply.value(S("udhaar"))) > 0;
    std::function<void()> tap;
    if (r.customers) tap = [page] { Pages::open(page, PageId::udhaar); };
    udhaar = new StatTile(S("handshake"), {}, S("Udhaar to receive"), {}, owed ? Tone::bad : Tone::neutral,
                          owed ? kUdhaarRed : QColor(), tap);
    udhaar->setObjectName(S("udhaarTile"));
    first << udhaar;
  }
  auto* firstRow = new TileRow(first, 12);
  firstRow->setObjectName(S("firstTiles"));
  col->addWidget(firstRow);
  fills << [today, sales, profit, udhaar, r, cur, screen](const Row& reply) {
    const int days = screen ? screen->days() : 7;
    const Row period = asMap(reply.value(S("period")));
    const qint64 todayBills = asInt(reply.value(S("today_invoices")));
    today->setValue(r.reports ? Fmt::money(reply.value(S("today_sales")), cur) : QString::number(todayBills));
    today->setNote(billCount(todayBills));
    if (sales) {
      sales->setLabel(::tr(S("Sales, last {n} days"), {{S("n"), days}}));
      sales->setValue(Fmt::money(period.value(S("revenue")), cur));
      sales->setNote(billCount(asInt(period.value(S("invoices")))));
    }
    if (profit) {
      const QVariant margin = period.value(S("margin"));
      profit->setLabel(::tr(S("Profit, last {n} days"), {{S("n"), days}}));
      profit->setValue(Fmt::money(period.value(S("profit")), cur));
      profit->setNote(!margin.isValid() || margin.isNull()
                          ? tr("No sales")
                          : ::tr(S("Margin {n}%"), {{S("n"), Fmt::percent(margin)}}));
    }
    if (udhaar) {
      udhaar->setValue(Fmt::money(asDouble(reply.value(S("udhaar"))), cur));
      udhaar->setNote(customerCount(asInt(reply.value(S("udhaar_customers")))));
    }
  };

  if (r.stock) part(a, col, [page, col, r, cur, &fills] {
    col->addWidget(new SectionHeader(S("Stock alerts"), nullptr, QMargins(0, 6, 0, 0)));
    const auto inventoryAt = [page, r](const char* tab) -> std::function<void()> {
      if (!r.inventory) return {};
      return [page, tab] { Pages::open(page, PageId::inventory, PageArgs::at(S(tab))); };
    };
    std::function<void()> nearExpiry;
    if (r.inventory) nearExpiry = [page] { Pages::open(page, PageId::nearExpiry); };
    auto* low = new StatTile(S("warning"), {}, S("Low stock"), {}, Tone::warn, {}, inventoryAt("low"));
    std::function<void()> outList;
    if (r.inventory) outList = [page] { Pages::open(page, PageId::medicines, PageArgs::at(S("out"))); };
    auto* out = new StatTile(S("block"), {}, S("Out of stock"), {}, Tone::bad, {}, outList);
    auto* expiring = new StatTile(S("alarm"), {}, {}, S("Batches"), Tone::info, {}, nearExpiry);
    auto* expired =
        new StatTile(S("layers_off"), {}, S("Expired stock"), {}, Tone::neutral, {}, inventoryAt("expired"));
    auto* row = new TileRow({low, out, expiring, expired}, 12);
    row->setObjectName(S("stockTiles"));
    col->addWidget(row);
    fills << [low, out, expiring, expired, r, cur](const Row& reply) {
      const Row inv = asMap(reply.value(S("inventory")));
      const qint64 alertDays = inv.contains(S("alert_days")) ? asInt(inv.value(S("alert_days")))
                                                             : Session::instance().expiryAlertDays();
      const double expiredValue = asDouble(inv.value(S("expired_value")));
      low->setValue(QString::number(asInt(inv.value(S("low")))));
      out->setValue(QString::number(asInt(inv.value(S("out")))));
      expiring->setValue(QString::number(asInt(inv.value(S("expiring")))));
      expiring->setLabel(::tr(S("Expiring in {n} days"), {{S("n"), alertDays}}));
      expired->setValue(QString::number(asInt(inv.value(S("expired_batches")))));
      expired->setNote(r.cost && expiredValue > 0
                           ? ::tr(S("Batches, {amount}"), {{S("amount"), Fmt::moneyWhole(expiredValue, cur)}})
                           : S("Batches"));
    };
  });

  const qsizetype top = asList(_reply.value(S("top_medicines"))).size();
  if (r.reports) part(a, col, [this, &a, col, cur, days, screen, top, &fills] {
    col->addSpacing(4);
    auto* band = new QWidget();
    band->setObjectName(S("chartBand"));
    band->setFixedHeight(318);
    col->addWidget(band);
    // Its cards come in a later turn, into a band already as tall as they are: nothing moves.
    later(a, band, [band, cur, days, screen, top, &fills] {
      auto* bl = new QHBoxLayout(band);
      bl->setContentsMargins(0, 0, 0, 0);
      bl->setSpacing(12);

      auto* chartBody = new QWidget();
      auto* cl = new QVBoxLayout(chartBody);
      cl->setContentsMargins(0, 0, 0, 0);
      cl->setSpacing(8);
      auto* ch = new QHBoxLayout();
      ch->addWidget(plain(tr("Sales by day"), "section"), 1);
      QList<std::pair<int, QPushButton*>> chips;
      for (int n : {7, 30}) {
        auto* chip = new QPushButton(::tr(S("{n} days"), {{S("n"), n}}));
        chip->setObjectName(S("daysChip%1").arg(n));
        chip->setProperty("kind", S("chip"));
        chip->setCheckable(true);
        chip->setChecked(n == days);
        ch->addWidget(chip);
        chips.append({n, chip});
      }
      for (const auto& [n, chip] : chips)
        // The chosen chip alone looks chosen from the press on, while its period loads.
        QObject::connect(chip, &QPushButton::clicked, chip, [screen, n = n, chips] {
          for (const auto& [m, other] : chips) other->setChecked(m == n);
          if (screen) screen->_setDays(n);
        });
      fills << [chips, screen](const Row&) {
        const int days = screen ? screen->days() : 7;
        for (const auto& [n, chip] : chips) chip->setChecked(n == days);
      };
      cl->addLayout(ch);
      auto* chart = new SalesChart({}, {}, 220, cur, kAmber, kDarkAmber);
      cl->addWidget(chart);
      cl->addStretch(1);
      fills << [chart, screen](const Row& reply) {
        QStringList labels;
        QList<double> values;
        series(reply, (screen ? screen->days() : 7) <= 7, &labels, &values);
        chart->setData(labels, values);
      };
      auto* chartCard = card(chartBody, QMargins(14, 12, 14, 12));
      chartCard->setObjectName(S("chartCard"));
      bl->addWidget(chartCard, 3);

      auto* topBody = new QWidget();
      auto* tl = new QVBoxLayout(topBody);
      tl->setContentsMargins(0, 0, 0, 0);
      tl->setSpacing(6);
      tl->addWidget(plain(tr("Top medicines"), "section"));
      if (top == 0) {
        auto* none = plain(tr("No sales in these days yet."), "muted");
        none->setObjectName(S("noTopMedicines"));
        none->setWordWrap(true);
        tl->addWidget(none);
      }
      auto* list = new QWidget();
      list->setObjectName(S("topMedicines"));
      auto* ll = new QVBoxLayout(list);
      ll->setContentsMargins(0, 0, 0, 0);
      ll->setSpacing(0);
      struct Line {
        ElideLabel *name, *sold;
        QLabel* revenue;
      };
      QList<Line> lines;
      for (int i = 0; i < top; ++i) {
        auto* line = new QFrame();
        line->setProperty("look", S("divider"));
        line->setFixedHeight(1);
        ll->addWidget(line);
        auto* row = new QWidget();
        auto* rl = new QHBoxLayout(row);
        rl->setContentsMargins(0, 6, 0, 6);
        rl->setSpacing(8);
        auto* rank = plain(QString::number(i + 1));
        rank->setFixedSize(24, 24);
        rank->setAlignment(Qt::AlignCenter);
        rank->setProperty("look", S("rank"));
        rl->addWidget(rank);
        auto* texts = new QVBoxLayout();
        texts->setSpacing(0);
        auto* name = new ElideLabel();
        name->setProperty("weight", S("semibold"));
        texts->addWidget(name);
        auto* sold = new ElideLabel();
        sold->setProperty("look", S("muted"));
        texts->addWidget(sold);
        rl->addLayout(texts, 1);
        auto* revenue = plain(QString(), "strong");
        rl->addWidget(revenue);
        ll->addWidget(row);
        lines << Line{name, sold, revenue};
      }
      ll->addStretch(1);
      fills << [lines, cur](const Row& reply) {
        const QVariantList rows = asList(reply.value(S("top_medicines")));
        for (int i = 0; i < lines.size(); ++i) {
          const Row m = asMap(rows.value(i));
          lines[i].name->setText(asStr(m.value(S("name"))));
          lines[i].sold->setText(::tr(S("{n} sold"), {{S("n"), shownStockOf(m, S("qty"))}}));
          lines[i].revenue->setText(cur + S(" ") + Fmt::number(asDouble(m.value(S("revenue"))), 0));
        }
      };
      // The list shows the card through it, as the program's sheet leaves every scrolling area
      // (a sheet of its own here would style each of the list's widgets apart).
      auto* inner = scrolling(list, "topMedicinesScroll");
      list->setAutoFillBackground(false);
      tl->addWidget(inner, 1);
      auto* topCard = card(topBody, QMargins(14, 12, 14, 12));
      topCard->setObjectName(S("topCard"));
      bl->addWidget(topCard, 2);
    });
  });

  const qsizetype recent = asList(_reply.value(S("recent"))).size();
  if (r.salesList && recent > 0) part(a, col, [this, col, cur, recent, &fills] {
    auto* all = new QPushButton(tr("All sales"));
    all->setObjectName(S("allSales"));
    all->setProperty("kind", S("text"));
    QObject::connect(all, &QPushButton::clicked, all, [all] {
      if (ShellNav* nav = ShellNav::of(all)) nav->goTo(S("sales"));
    });
    col->addWidget(new SectionHeader(S("Recent sales"), all, QMargins(0, 6, 0, 0)));
    QList<WebTable::Cells> rows;
    QList<QList<QLabel*>> cells;
    for (int i = 0; i < recent; ++i) {
      auto* bill = static_cast<QLabel*>(WebTable::textCell({}));
      bill->setProperty("weight", S("semibold"));
      auto* customer = static_cast<QLabel*>(WebTable::textCell({}));
      auto* items = static_cast<QLabel*>(WebTable::textCell({}));
      AppTheme::setProp(items, "look", S("muted"));
      auto* total = static_cast<QLabel*>(WebTable::textCell({}, true));
      total->setProperty("look", S("strong"));
      rows << WebTable::Cells{bill, customer, items, total};
      cells << QList<QLabel*>{bill, customer, items, total};
    }
    auto* table = new WebTable({WebCol{S("Bill"), 2, false, {}}, WebCol{S("Customer"), 3, false, {}}, WebCol{S("Items"), 6, false, {}}, WebCol{S("Total"), 2, true, {}}},
                               rows, [this](int i) { openRecent(i); });
    table->setObjectName(S("recentTable"));
    col->addWidget(table);
    fills << [cells, cur](const Row& reply) {
      const QVariantList recent = asList(reply.value(S("recent")));
      for (int i = 0; i < cells.size(); ++i) {
        const Row e = asMap(recent.value(i));
        cells[i][0]->setText(asStr(e.value(S("ref"))));
        cells[i][1]->setText(customerOf(e));
        cells[i][2]->setText(shownItemsText(asStr(e.value(S("items_text")))));
        cells[i][3]->setText(cur + S(" ") + Fmt::number(asDouble(e.value(S("total")))));
      }
    };
  });
  part(a, col, [col] { col->addStretch(1); });
  return scroll;
}

static const Pages::Registration homePage(PageId::home, "Home", Pages::menu,
    [](const PageArgs&, QWidget*) { return new DashboardScreen(); });
