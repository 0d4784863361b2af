#include "screens/dashboard/dashboard_screen.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "core/fmt.h"
#include "core/lang.h"
#include "screens/dashboard/alert_bell.h"
#include "screens/dashboard/stock_alert_box.h"
#include "screens/dashboard/figure_grid.h"
#include "screens/help/click_row.h"
#include "screens/root/navigator.h"
#include "screens/selling/pos_screen.h"
#include "screens/selling/sale_receipt_view.h"
#include "screens/selling/seg_buttons.h"
#include "screens/shell/menu_pages.h"
#include "screens/shell/shell_nav.h"
#include "screens/shell/user_menu.h"
#include "screens/stock/inventory_screen.h"
#include "screens/stock/near_expiry_screen.h"
#include "services/api_client.h"
#include "services/session.h"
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

#include "screens/selling/payment_sheet.h"

namespace {
QString S(const char* s) { return QString::fromLatin1(s); }

const QColor kLightTeal(0x7F, 0xD8, 0xC6);
const QColor kDarkTeal(0x0B, 0x6E, 0x63);
const QColor kTeal(0x0E, 0x8A, 0x7B);
const QColor kAmber(0xF5, 0xB8, 0x3D);
const QColor kDarkAmber(0xD9, 0x9A, 0x1E);
const QColor kUdhaarRed(0xA1, 0x27, 0x1D);

DashboardScreen::SalePage& salePage() {
  static DashboardScreen::SalePage make;
  return make;
}

QString firstWord(const QString& name) { return name.trimmed().section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty); }

// "{n} bill" for one, "{n} bills" otherwise, translated whole.
QString billCount(qint64 n) { return ::tr(n == 1 ? S("{n} bill") : S("{n} bills"), {{S("n"), n}}); }
QString customerCount(qint64 n) { return ::tr(n == 1 ? S("{n} customer") : S("{n} customers"), {{S("n"), n}}); }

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
                    if (Navigator* nav = Navigator::of(from)) pushUntilClosed(nav, MenuPages::make(S("New purchase"), from));
                  }};
  if (s.can(S("quotations.add")) && s.can(S("sales")))
    out << Action{S("Quotation"), S("quote"), S("actionQuotation"), false, [](QWidget* from) {
                    PosScreen::startQuote();
                    if (ShellNav* nav = ShellNav::of(from)) nav->goTo(S("sell"));
                  }};
  if (s.can(S("customers.add")))
    out << Action{S("Receive payment"), S("cash"), S("actionReceivePayment"), false, &receivePaymentFrom};
  return out;
}

// A page of one sale until the sales screens install theirs: its receipt and actions.
class SaleFallbackPage : public QWidget {
public:
  SaleFallbackPage(const QString& uid, const QString& ref) {
    setObjectName(S("saleDetail"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->addWidget(new MenuPageBar(ref.isEmpty() ? S("Sale") : ref));
    auto* view = new AsyncView([uid] { return ApiClient::instance().get(S("/sales/") + uid); },
                               [ref](const QVariant& v, AsyncView*) -> QWidget* {
                                 auto* scroll = new QScrollArea();
                                 scroll->setWidgetResizable(true);
                                 scroll->setFrameShape(QFrame::NoFrame);
                                 scroll->setWidget(new Constrained(new SaleReceiptView(asMap(v), ref)));
                                 return scroll;
                               },
                               S("Loading..."));
    col->addWidget(view, 1);
  }
};
}  // namespace

// --- DashboardScreen ------------------------------------------------------------------------

void DashboardScreen::setSalePage(SalePage make) { salePage() = std::move(make); }

void DashboardScreen::openSale(QWidget* from, const QString& uid, const QString& ref) {
  Navigator* nav = Navigator::of(from);
  if (!nav || uid.isEmpty()) return;
  QWidget* page = salePage() ? salePage()(uid) : nullptr;
  pushUntilClosed(nav, page ? page : new SaleFallbackPage(uid, ref));
}

DashboardScreen::DashboardScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(S("dashboardScreen"));
  _col = new QVBoxLayout(this);
  _col->setContentsMargins(0, 0, 0, 0);
  _col->setSpacing(0);
  buildTopBar();
  makeView();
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

void DashboardScreen::makeView() {
  if (_view) {
    _col->removeWidget(_view);
    _view->deleteLater();
  }
  _view = new AsyncView([this] { return _load(); },
                        [this](const QVariant& v, AsyncView* view) -> QWidget* {
                          return new DashboardBody(this, asMap(v), view);
                        },
                        S("Loading..."));
  _view->setObjectName(S("dashboardView"));
  _col->addWidget(_view, 1);
}

QFuture<QVariant> DashboardScreen::_load() {
  return ApiClient::instance().get(S("/dashboard"), {{S("days"), QString::number(_days)}});
}

void DashboardScreen::_setDays(int n) {
  _days = n;
  makeView();
}

void DashboardScreen::onDataChanged() {
  if (_view) _view->reload(false);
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
    if (wide != _wide || !_content) rebuild(wide);
  });
  rebuild(screen ? isWideLayout(screen) : false);
}

void DashboardBody::changeEvent(QEvent* e) {
  // Built again after the switch has reached every widget, not in the middle of it.
  if (e->type() == QEvent::LanguageChange && !_pending) {
    _pending = true;
    QTimer::singleShot(0, this, [this] {
      _pending = false;
      rebuild(_wide);
    });
  }
  QWidget::changeEvent(e);
}

void DashboardBody::rebuild(bool wide) {
  _wide = wide;
  if (_content) {
    _col->removeWidget(_content);
    _content->hide();
    _content->deleteLater();
  }
  _content = wide ? _desktop() : _narrow();
  _col->addWidget(_content);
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

KpiTile* kpi(const char* label, const QString& value, const QString& note, std::optional<double> change,
             const char* icon, Tone tone) {
  auto* t = new KpiTile(S(label), value, note, change, S(icon), tone);
  return t;
}

// The series of the reply as chart labels and values.
void series(const Row& reply, bool dayNumbers, QStringList* labels, QList<double>* values) {
  for (const QVariant& v : asList(reply.value(S("series")))) {
    const Row e = asMap(v);
    if (dayNumbers) {
      const QDate d = Fmt::parse(e.value(S("day")));
      *labels << (d.isValid() ? QString::number(d.day()) : QString());
    } else {
      *labels << Fmt::shortDate(e.value(S("day")));
    }
    *values << asDouble(e.value(S("total")));
  }
}
}  // namespace

QWidget* DashboardBody::_narrow() {
  const Rights r = Rights::now();
  const Session& s = Session::instance();
  const QString cur = s.currency();
  const Row period = asMap(_reply.value(S("period")));
  const Row previous = asMap(_reply.value(S("previous")));
  const Row inv = asMap(_reply.value(S("inventory")));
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

  if (r.stock) {
    auto* box = new StockAlertBox(inv, false);
    if (!box->rows().isEmpty()) col->addWidget(box);
    else delete box;
  }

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
  const qint64 bills = asInt(_reply.value(S("today_invoices")));
  auto* big = new OneLine(r.reports ? Fmt::money(_reply.value(S("today_sales")), cur) : billCount(bills));
  big->setObjectName(S("todayFigure"));
  big->setStyleSheet(S("color: white; font-size: 30px; font-weight: bold;"));
  tcol->addWidget(big);
  if (r.reports) {
    auto* count = plain(billCount(bills));
    count->setObjectName(S("todayBills"));
    count->setStyleSheet(S("color: rgba(255,255,255,200);"));
    tcol->addWidget(count);
  }
  col->addWidget(today);

  // Quick actions.
  const QList<Action> acts = quickActions(false);
  if (!acts.isEmpty()) {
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
  }

  const auto tileColumns = [](int w) { return w >= 640 ? 3 : 2; };
  if (r.reports) {
    auto* head = new QHBoxLayout();
    auto* title = plain(::tr(S("Last {n} days"), {{S("n"), days}}), "section");
    title->setObjectName(S("periodTitle"));
    head->addWidget(title, 1);
    QPointer<DashboardScreen> screen = _screen;
    auto* picker = new SegButtons({{7, S("7 days")}, {30, S("30 days")}}, days,
                                  [screen](const QVariant& v) {
                                    if (screen && v.toInt() != screen->days()) screen->_setDays(v.toInt());
                                  },
                                  false, 34);
    picker->setObjectName(S("daysPicker"));
    head->addWidget(picker);
    col->addLayout(head);

    QList<QWidget*> tiles;
    const double rev = asDouble(period.value(S("revenue"))), prevRev = asDouble(previous.value(S("revenue")));
    tiles << kpi("Sales", Fmt::moneyWhole(rev, cur), billCount(asInt(period.value(S("invoices")))),
                 Fmt::change(rev, prevRev), "cash", Tone::ok);
    if (r.cost) {
      const QVariant margin = period.value(S("margin"));
      const QString note = !margin.isValid() || margin.isNull()
                               ? tr("No sales")
                               : ::tr(S("{n}% margin"), {{S("n"), QString::number(asDouble(margin), 'f', 1)}});
      const double profit = asDouble(period.value(S("profit")));
      tiles << kpi("Profit", Fmt::moneyWhole(profit, cur), note, Fmt::change(profit, asDouble(previous.value(S("profit")))),
                   "trend_up", Tone::warn);
    }
    const double avg = asDouble(period.value(S("avg_bill")));
    tiles << kpi("Average bill", Fmt::moneyWhole(avg, cur), tr("per bill"),
                 Fmt::change(avg, asDouble(previous.value(S("avg_bill")))), "basket", Tone::neutral);
    const double udhaar = asDouble(_reply.value(S("udhaar")));
    tiles << kpi("Udhaar", Fmt::moneyWhole(udhaar, cur),
                 ::tr(S("{n} customers"), {{S("n"), asInt(_reply.value(S("udhaar_customers")))}}), std::nullopt, "wallet",
                 udhaar > 0 ? Tone::bad : Tone::neutral);
    auto* grid = new FigureGrid(tiles, tileColumns);
    grid->setObjectName(S("kpiTiles"));
    col->addWidget(grid);

    QStringList labels;
    QList<double> values;
    series(_reply, false, &labels, &values);
    if (!values.isEmpty()) {
      col->addWidget(new SectionHeader(S("Sales by day")));
      col->addWidget(card(new SalesChart(labels, values, 190, cur, kLightTeal, kDarkTeal)));
    }
    const QVariantList top = asList(_reply.value(S("top_medicines")));
    if (!top.isEmpty()) {
      QList<BarItem> items;
      for (const QVariant& v : top) {
        const Row m = asMap(v);
        const QString qty = Fmt::stockOf(m, S("qty"));
        const QString caption = r.cost ? ::tr(S("{qty} sold, profit {profit}"),
                                              {{S("qty"), qty}, {S("profit"), Fmt::moneyWhole(m.value(S("profit")), cur)}})
                                       : ::tr(S("{qty} sold"), {{S("qty"), qty}});
        items << BarItem{asStr(m.value(S("name"))), asDouble(m.value(S("revenue"))), caption};
      }
      col->addWidget(new SectionHeader(S("Top medicines")));
      col->addWidget(card(new BarList(items, cur, kTeal)));
    }
  }

  if (r.stock) {
    auto* open = new QPushButton(tr("Open"));
    open->setObjectName(S("stockOpen"));
    open->setProperty("kind", S("text"));
    QObject::connect(open, &QPushButton::clicked, open, [open] { openMenuPage(open, S("Stock")); });
    col->addWidget(new SectionHeader(S("Stock"), open));
    QList<QWidget*> tiles;
    const qint64 alertDays =
        inv.contains(S("alert_days")) ? asInt(inv.value(S("alert_days"))) : s.expiryAlertDays();
    if (r.cost)
      tiles << kpi("Stock value", Fmt::moneyWhole(inv.value(S("stock_value")), cur),
                   ::tr(S("{n} medicines"), {{S("n"), asInt(inv.value(S("medicines")))}}), std::nullopt, "warehouse",
                   Tone::ok);
    const qint64 low = asInt(inv.value(S("low"))), expiring = asInt(inv.value(S("expiring"))),
                 expired = asInt(inv.value(S("expired_batches")));
    tiles << kpi("Low stock", QString::number(low), ::tr(S("{n} out of stock"), {{S("n"), asInt(inv.value(S("out")))}}),
                 std::nullopt, "warning", low >= 1 ? Tone::warn : Tone::neutral);
    tiles << kpi("Expiring soon", QString::number(expiring),
                 ::tr(S("batches in {n} days"), {{S("n"), alertDays}}), std::nullopt, "hourglass",
                 expiring >= 1 ? Tone::warn : Tone::neutral);
    tiles << kpi("Expired", QString::number(expired),
                 r.cost ? ::tr(S("worth {amount}"), {{S("amount"), Fmt::moneyWhole(inv.value(S("expired_value")), cur)}})
                        : tr("batches to remove"),
                 std::nullopt, "block", expired >= 1 ? Tone::bad : Tone::neutral);
    auto* grid = new FigureGrid(tiles, tileColumns);
    grid->setObjectName(S("stockTiles"));
    col->addWidget(grid);
  }

  const QVariantList recent = asList(_reply.value(S("recent")));
  if (r.salesList && !recent.isEmpty()) {
    col->addWidget(new SectionHeader(S("Recent sales")));
    auto* list = new QWidget();
    list->setObjectName(S("recentSales"));
    auto* lcol = new QVBoxLayout(list);
    lcol->setContentsMargins(0, 0, 0, 0);
    lcol->setSpacing(0);
    for (int i = 0; i < recent.size(); ++i) {
      const Row e = asMap(recent[i]);
      if (i > 0) {
        auto* line = new QFrame();
        line->setProperty("look", S("divider"));
        line->setFixedHeight(1);
        lcol->addWidget(line);
      }
      const QString uid = asStr(e.value(S("uid"))), ref = asStr(e.value(S("ref")));
      auto* row = new ClickRow([uid, ref, list] { DashboardScreen::openSale(list, uid, ref); });
      row->setObjectName(S("recentSale"));
      auto* rl = new QHBoxLayout(row);
      rl->setContentsMargins(12, 8, 12, 8);
      auto* texts = new QVBoxLayout();
      texts->setSpacing(2);
      QString customer = asStr(e.value(S("customer")));
      if (customer.isEmpty()) customer = S("Walk-in");
      auto* first = new ElideLabel(ref + S("  ") + customer);
      first->setProperty("look", S("strong"));
      texts->addWidget(first);
      auto* second = new ElideLabel(asStr(e.value(S("items_text"))));
      second->setProperty("look", S("muted"));
      texts->addWidget(second);
      rl->addLayout(texts, 1);
      auto* total = plain(cur + S(" ") + Fmt::number(asDouble(e.value(S("total")))), "strong");
      rl->addWidget(total);
      lcol->addWidget(row);
    }
    col->addWidget(card(list, QMargins(0, 4, 0, 4)));
  }
  col->addStretch(1);
  return scroll;
}

QWidget* DashboardBody::_desktop() {
  const Rights r = Rights::now();
  const Session& s = Session::instance();
  const QString cur = s.currency();
  const Row period = asMap(_reply.value(S("period")));
  const Row inv = asMap(_reply.value(S("inventory")));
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

  if (r.stock) {
    auto* box = new StockAlertBox(inv, true);
    if (!box->rows().isEmpty()) col->addWidget(box);
    else delete box;
  }

  QList<QWidget*> first;
  const qint64 todayBills = asInt(_reply.value(S("today_invoices")));
  first << new StatTile(S("receipt"),
                        r.reports ? Fmt::money(_reply.value(S("today_sales")), cur) : QString::number(todayBills),
                        S("Today's sales"), billCount(todayBills), Tone::ok);
  if (r.reports)
    first << new StatTile(S("trend_up"), Fmt::money(period.value(S("revenue")), cur),
                          ::tr(S("Sales, last {n} days"), {{S("n"), days}}),
                          billCount(asInt(period.value(S("invoices")))), Tone::info);
  if (r.cost) {
    const QVariant margin = period.value(S("margin"));
    const QString note = !margin.isValid() || margin.isNull()
                             ? tr("No sales")
                             : ::tr(S("Margin {n}%"), {{S("n"), QString::number(asDouble(margin), 'f', 2)}});
    first << new StatTile(S("wallet"), Fmt::money(period.value(S("profit")), cur),
                          ::tr(S("Profit, last {n} days"), {{S("n"), days}}), note, Tone::ok);
  }
  if (r.customers || r.reports) {
    const double udhaar = asDouble(_reply.value(S("udhaar")));
    std::function<void()> tap;
    if (r.customers) tap = [page] { openMenuPage(page, S("Udhaar & payments")); };
    auto* t = new StatTile(S("handshake"), Fmt::money(udhaar, cur), S("Udhaar to receive"),
                           customerCount(asInt(_reply.value(S("udhaar_customers")))),
                           udhaar > 0 ? Tone::bad : Tone::neutral, udhaar > 0 ? kUdhaarRed : QColor(), tap);
    t->setObjectName(S("udhaarTile"));
    first << t;
  }
  auto* firstRow = new TileRow(first, 12);
  firstRow->setObjectName(S("firstTiles"));
  col->addWidget(firstRow);

  if (r.stock) {
    col->addWidget(new SectionHeader(S("Stock alerts"), nullptr, QMargins(0, 6, 0, 0)));
    const qint64 alertDays =
        inv.contains(S("alert_days")) ? asInt(inv.value(S("alert_days"))) : s.expiryAlertDays();
    const auto inventoryAt = [page, r](int tab) -> std::function<void()> {
      if (!r.inventory) return {};
      return [page, tab] { openMenuPage(page, S("Inventory"), new InventoryScreen(tab)); };
    };
    std::function<void()> nearExpiry;
    if (r.inventory) nearExpiry = [page] { openMenuPage(page, S("Near expiry"), new NearExpiryScreen()); };
    const double expiredValue = asDouble(inv.value(S("expired_value")));
    QList<QWidget*> tiles{
        new StatTile(S("warning"), QString::number(asInt(inv.value(S("low")))), S("Low stock"), {}, Tone::warn, {},
                     inventoryAt(InventoryScreen::lowStock)),
        new StatTile(S("block"), QString::number(asInt(inv.value(S("out")))), S("Out of stock"), {}, Tone::bad, {},
                     inventoryAt(InventoryScreen::lowStock)),
        new StatTile(S("alarm"), QString::number(asInt(inv.value(S("expiring")))),
                     ::tr(S("Expiring in {n} days"), {{S("n"), alertDays}}), S("Batches"), Tone::info, {}, nearExpiry),
        new StatTile(S("layers_off"), QString::number(asInt(inv.value(S("expired_batches")))), S("Expired stock"),
                     r.cost && expiredValue > 0
                         ? ::tr(S("Batches, {amount}"), {{S("amount"), Fmt::moneyWhole(expiredValue, cur)}})
                         : S("Batches"),
                     Tone::neutral, {}, inventoryAt(InventoryScreen::expired))};
    auto* row = new TileRow(tiles, 12);
    row->setObjectName(S("stockTiles"));
    col->addWidget(row);
  }

  if (r.reports) {
    col->addSpacing(4);
    auto* band = new QWidget();
    band->setObjectName(S("chartBand"));
    band->setFixedHeight(318);
    auto* bl = new QHBoxLayout(band);
    bl->setContentsMargins(0, 0, 0, 0);
    bl->setSpacing(12);

    auto* chartBody = new QWidget();
    auto* cl = new QVBoxLayout(chartBody);
    cl->setContentsMargins(0, 0, 0, 0);
    cl->setSpacing(8);
    auto* ch = new QHBoxLayout();
    ch->addWidget(plain(tr("Sales by day"), "section"), 1);
    for (int n : {7, 30}) {
      auto* chip = new QPushButton(::tr(S("{n} days"), {{S("n"), n}}));
      chip->setObjectName(S("daysChip%1").arg(n));
      chip->setProperty("kind", S("chip"));
      chip->setCheckable(true);
      chip->setChecked(n == days);
      QObject::connect(chip, &QPushButton::clicked, chip, [screen, n, chip] {
        chip->setChecked(true);
        if (screen) screen->_setDays(n);
      });
      ch->addWidget(chip);
    }
    cl->addLayout(ch);
    QStringList labels;
    QList<double> values;
    series(_reply, days <= 7, &labels, &values);
    auto* chart = new SalesChart(labels, values, 220, cur, kAmber, kDarkAmber);
    cl->addWidget(chart);
    cl->addStretch(1);
    auto* chartCard = card(chartBody, QMargins(14, 12, 14, 12));
    chartCard->setObjectName(S("chartCard"));
    bl->addWidget(chartCard, 3);

    auto* topBody = new QWidget();
    auto* tl = new QVBoxLayout(topBody);
    tl->setContentsMargins(0, 0, 0, 0);
    tl->setSpacing(6);
    tl->addWidget(plain(tr("Top medicines"), "section"));
    const QVariantList top = asList(_reply.value(S("top_medicines")));
    if (top.isEmpty()) {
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
    for (int i = 0; i < top.size(); ++i) {
      const Row m = asMap(top[i]);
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
      rank->setStyleSheet(S("background: %1; color: %2; border-radius: 12px; font-weight: bold; font-size: 11px;")
                              .arg(AppTheme::color(AppTheme::lightGreen).name(), AppTheme::color(AppTheme::deepestGreen).name()));
      rl->addWidget(rank);
      auto* texts = new QVBoxLayout();
      texts->setSpacing(0);
      auto* name = new ElideLabel(asStr(m.value(S("name"))));
      name->setStyleSheet(S("font-weight: 600;"));
      texts->addWidget(name);
      auto* sold = new ElideLabel(::tr(S("{n} sold"), {{S("n"), Fmt::levelsQty(m.value(S("qty")), Fmt::levelsOf(m))}}));
      sold->setProperty("look", S("muted"));
      texts->addWidget(sold);
      rl->addLayout(texts, 1);
      rl->addWidget(plain(cur + S(" ") + Fmt::number(asDouble(m.value(S("revenue"))), 0), "strong"));
      ll->addWidget(row);
    }
    ll->addStretch(1);
    auto* inner = scrolling(list, "topMedicinesScroll");
    inner->setStyleSheet(S("QScrollArea { background: transparent; } QScrollArea > QWidget > QWidget { background: transparent; }"));
    tl->addWidget(inner, 1);
    auto* topCard = card(topBody, QMargins(14, 12, 14, 12));
    topCard->setObjectName(S("topCard"));
    bl->addWidget(topCard, 2);
    col->addWidget(band);
  }

  const QVariantList recent = asList(_reply.value(S("recent")));
  if (r.salesList && !recent.isEmpty()) {
    auto* all = new QPushButton(tr("All sales"));
    all->setObjectName(S("allSales"));
    all->setProperty("kind", S("text"));
    QObject::connect(all, &QPushButton::clicked, all, [all] {
      if (ShellNav* nav = ShellNav::of(all)) nav->goTo(S("sales"));
    });
    col->addWidget(new SectionHeader(S("Recent sales"), all, QMargins(0, 6, 0, 0)));
    QList<WebTable::Cells> rows;
    QList<QPair<QString, QString>> keys;
    for (const QVariant& v : recent) {
      const Row e = asMap(v);
      QString customer = asStr(e.value(S("customer")));
      if (customer.isEmpty()) customer = S("Walk-in");
      auto* bill = WebTable::textCell(asStr(e.value(S("ref"))));
      bill->setStyleSheet(S("font-weight: 600;"));
      auto* items = WebTable::textCell(asStr(e.value(S("items_text"))));
      AppTheme::setProp(items, "look", S("muted"));
      auto* total = WebTable::textCell(cur + S(" ") + Fmt::number(asDouble(e.value(S("total")))), true);
      total->setStyleSheet(S("font-weight: bold;"));
      rows << WebTable::Cells{bill, WebTable::textCell(customer), items, total};
      keys << qMakePair(asStr(e.value(S("uid"))), asStr(e.value(S("ref"))));
    }
    WebTable* table = nullptr;
    table = new WebTable({WebCol{S("Bill"), 2, false, {}}, WebCol{S("Customer"), 3, false, {}}, WebCol{S("Items"), 6, false, {}}, WebCol{S("Total"), 2, true, {}}},
                         rows, [keys, page](int i) { DashboardScreen::openSale(page, keys.value(i).first, keys.value(i).second); });
    table->setObjectName(S("recentTable"));
    col->addWidget(table);
  }
  col->addStretch(1);
  return scroll;
}

static const MenuPages::Registration homePage(QStringLiteral("Home"), [](QWidget*) { return new DashboardScreen(); });
