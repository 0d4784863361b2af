#include "screens/dashboard/reports_screen.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/fmt.h"
#include "core/lang.h"
#include "screens/dashboard/figure_grid.h"
#include "screens/root/navigator.h"
#include "screens/shell/menu_pages.h"
#include "screens/shell/shell_nav.h"
#include "selling/pay_method.h"
#include "services/api_client.h"
#include "services/session.h"
#include "widgets/charts/bar_list.h"
#include "widgets/charts/sales_chart.h"
#include "widgets/feedback/async_view.h"
#include "widgets/feedback/empty_state.h"
#include "widgets/feedback/live_view.h"
#include "widgets/dialogs/date_range_dialog.h"
#include "widgets/forms/range_chips.h"
#include "widgets/layout/app_card.h"
#include "widgets/layout/constrained.h"
#include "widgets/layout/section_header.h"
#include "widgets/text/elide_label.h"
#include "widgets/theme/app_theme.h"
#include "widgets/tiles/info_row.h"
#include "widgets/tiles/kpi_tile.h"

namespace {
QString S(const char* s) { return QString::fromLatin1(s); }

const QColor kLightTeal(0x7F, 0xD8, 0xC6);
const QColor kDarkTeal(0x0B, 0x6E, 0x63);
const QColor kTeal(0x0E, 0x8A, 0x7B);
const QColor kAmber(0xF5, 0xB8, 0x3D);
const QColor kTotalGreen(0x0A, 0x52, 0x49);

QLabel* plain(const QString& text, const char* look = nullptr) {
  auto* l = new QLabel(text);
  l->setTextFormat(Qt::PlainText);
  if (look) l->setProperty("look", S(look));
  return l;
}

QFrame* divider() {
  auto* line = new QFrame();
  line->setProperty("look", S("divider"));
  line->setFixedHeight(1);
  return line;
}

QWidget* card(QWidget* child) {
  auto* c = new AppCard(child);
  c->setPadding(QMargins(12, 10, 12, 10));
  return c;
}

QWidget* column(const QList<QWidget*>& widgets, int spacing = 0) {
  auto* w = new QWidget();
  auto* l = new QVBoxLayout(w);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(spacing);
  for (QWidget* c : widgets) l->addWidget(c);
  return w;
}

QWidget* tiles(const QList<QWidget*>& items, const char* name) {
  auto* grid = new FigureGrid(items, &ReportsScreen::tilesPerRow);
  grid->setObjectName(S(name));
  return grid;
}

QString bills(qint64 n) { return ::tr(n == 1 ? S("{n} bill") : S("{n} bills"), {{S("n"), n}}); }
}  // namespace

int ReportsScreen::tilesPerRow(int w) { return w >= 1000 ? 4 : (w >= 640 ? 3 : 2); }

ReportsScreen::ReportsScreen(QWidget* parent)
    : QWidget(parent), _choices(DateRangeChoice::standard()), _range(_choices.at(2)) {
  setObjectName(S("reportsScreen"));
  _col = new QVBoxLayout(this);
  _col->setContentsMargins(0, 0, 0, 0);
  _col->setSpacing(0);
  _col->addWidget(new MenuPageBar(S("Reports")));
  if (!Session::instance().can(S("reports"))) {
    auto* none = new EmptyState(S("lock"), S("No access"), S("Ask the owner to give you the Reports permission."));
    none->setObjectName(S("reportsNoAccess"));
    _col->addWidget(none, 1);
    return;
  }
  _chips = new RangeChips(_range, _choices, [this](const DateRangeChoice& c) { _setRange(c); });
  _chips->setObjectName(S("reportsRange"));
  auto* chipRow = new QHBoxLayout();
  chipRow->setContentsMargins(AppTheme::spaceM, 0, AppTheme::spaceM, AppTheme::spaceS);
  chipRow->addWidget(_chips, 1);
  _col->addLayout(chipRow);
  makeView();
  _reload = std::make_unique<DataBusReload>(this, [this] {
    if (_view) _view->reload(false);
  });
}

ReportsScreen::~ReportsScreen() = default;

void ReportsScreen::changeEvent(QEvent* e) {
  // The report's words are built with its figures: a quiet reload builds them again.
  if (e->type() == QEvent::LanguageChange && _view && _view->hasData()) _view->reload(false);
  QWidget::changeEvent(e);
}

QFuture<QVariant> ReportsScreen::_load() {
  return ApiClient::instance().get(S("/reports/summary"), {{S("from"), _range.fromYmd()}, {S("to"), _range.toYmd()}});
}

void ReportsScreen::_setRange(const DateRangeChoice& choice) {
  _range = choice;
  makeView();
}

void ReportsScreen::makeView() {
  if (_view) {
    _col->removeWidget(_view);
    _view->deleteLater();
  }
  const DateRangeChoice range = _range;
  _view = new AsyncView([this] { return _load(); },
                        [range](const QVariant& v, AsyncView* view) -> QWidget* {
                          // Made top down under the view: a built tree moved under a new parent
                          // is restyled widget by widget, once per move.
                          auto* scroll = new QScrollArea(view);
                          scroll->setObjectName(S("reportScroll"));
                          scroll->setWidgetResizable(true);
                          scroll->setFrameShape(QFrame::NoFrame);
                          scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
                          auto* wrap = new QWidget();
                          auto* wl = new QVBoxLayout(wrap);
                          wl->setContentsMargins(0, 0, 0, 0);
                          scroll->setWidget(wrap);
                          auto* body = new ReportBody(asMap(v), range, wrap);
                          wl->addWidget(new Constrained(body, std::nullopt, wrap));
                          wl->addStretch(1);
                          return scroll;
                        },
                        S("Loading..."));
  _view->setObjectName(S("reportView"));
  _col->addWidget(_view, 1);
}

ReportBody::ReportBody(const Row& reply, const DateRangeChoice& range, QWidget* parent) : QWidget(parent) {
  setObjectName(S("reportBody"));
  const Session& s = Session::instance();
  const bool cost = s.can(S("cost.view"));
  const QString cur = s.currency();
  const Row totals = asMap(reply.value(S("totals")));
  const QVariantList byDay = asList(reply.value(S("by_day")));
  const QVariantList top = asList(reply.value(S("top_medicines")));
  const QVariantList moneyIn = asList(reply.value(S("money_in")));
  const Row purchases = asMap(reply.value(S("purchases")));
  const QVariantList categories = asList(reply.value(S("categories")));
  const QVariantList staff = asList(reply.value(S("staff")));
  const Row stock = asMap(reply.value(S("stock")));
  const auto whole = [&cur](const QVariant& v) { return Fmt::moneyWhole(v, cur); };

  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(12, 4, 12, 24);
  col->setSpacing(10);
  const auto section = [col](const char* title, QWidget* body, const char* name) {
    col->addWidget(new SectionHeader(S(title), nullptr, QMargins(0, 8, 0, 0)));
    body->setObjectName(S(name));
    col->addWidget(body);
  };

  auto* period = plain(range.all() ? tr("All dates")
                                   : Fmt::date(range.fromYmd()) + S(" ") + tr("to") + S(" ") + Fmt::date(range.toYmd()),
                       "muted");
  period->setObjectName(S("reportPeriod"));
  col->addWidget(period);

  // Key figures.
  QList<QWidget*> key;
  const qint64 invoices = asInt(totals.value(S("invoices")));
  key << new KpiTile(S("Sales"), whole(totals.value(S("revenue"))), bills(invoices), std::nullopt, S("cash"), Tone::ok);
  if (cost) {
    const QVariant margin = totals.value(S("margin"));
    const double profit = asDouble(totals.value(S("profit")));
    key << new KpiTile(S("Profit"), whole(profit),
                       !margin.isValid() || margin.isNull()
                           ? tr("No sales")
                           : ::tr(S("{n}% margin"), {{S("n"), QString::number(asDouble(margin), 'f', 1)}}),
                       std::nullopt, S("trend_up"), profit >= 0 ? Tone::warn : Tone::bad);
    key << new KpiTile(S("Cost of goods"), whole(totals.value(S("cogs"))), S("what the sold stock cost"), std::nullopt,
                       S("box"), Tone::info);
  }
  key << new KpiTile(S("Average bill"), whole(totals.value(S("avg_bill"))), S("per bill"), std::nullopt, S("basket"),
                     Tone::neutral);
  key << new KpiTile(S("Discounts"), whole(totals.value(S("discount"))), S("given on bills"), std::nullopt, S("tag"),
                     Tone::neutral);
  key << new KpiTile(S("Tax"), whole(totals.value(S("tax"))), S("collected"), std::nullopt, S("receipt"), Tone::neutral);
  col->addWidget(tiles(key, "reportTiles"));

  if (!byDay.isEmpty()) {
    QStringList labels;
    QList<double> values;
    for (qsizetype i = std::max<qsizetype>(0, byDay.size() - 31); i < byDay.size(); ++i) {
      const Row d = asMap(byDay[i]);
      labels << Fmt::date(d.value(S("day"))).section(QLatin1Char(' '), 0, 0);
      values << asDouble(d.value(S("total")));
    }
    section("Sales by day", card(new SalesChart(labels, values, 190, cur, kLightTeal, kDarkTeal)), "reportChart");
  }

  if (s.can(S("accounts"))) {
    auto* pl = new QPushButton(tr("Full profit and loss statement"));
    pl->setObjectName(S("fullProfitAndLoss"));
    pl->setProperty("kind", S("outline"));
    connect(pl, &QPushButton::clicked, this, [this] {
      if (Navigator* nav = Navigator::of(this)) pushUntilClosed(nav, MenuPages::make(S("Statements"), this));
    });
    col->addWidget(pl);
  }

  if (!top.isEmpty()) {
    QList<BarItem> items;
    for (qsizetype i = 0; i < std::min<qsizetype>(8, top.size()); ++i) {
      const Row m = asMap(top[i]);
      items << BarItem{asStr(m.value(S("name"))), asDouble(m.value(S("revenue"))),
                       ::tr(S("{qty} sold"), {{S("qty"), Fmt::qty(m.value(S("qty")))}})};
    }
    section("Best selling medicines", card(new BarList(items, cur, kTeal)), "bestSellers");
  }

  if (!moneyIn.isEmpty()) {
    QList<BarItem> items;
    double sum = 0;
    for (const QVariant& v : moneyIn) {
      const Row m = asMap(v);
      const double amount = asDouble(m.value(S("amount")));
      sum += amount;
      items << BarItem{payMethodLabel(m.value(S("method"))), amount, bills(asInt(m.value(S("count"))))};
    }
    auto* total = new InfoRow(S("Total"), Fmt::money(sum, cur), true, kTotalGreen);
    total->setObjectName(S("moneyInTotal"));
    total->labelLabel()->setStyleSheet(S("font-weight: bold; color: %1;").arg(kTotalGreen.name()));
    auto* twoLines = column({divider(), divider()}, 2);
    section("Money received", card(column({new BarList(items, cur, kAmber), twoLines, total}, 6)), "moneyIn");
  }

  {
    auto* c = column({new InfoRow(::tr(S("Purchases ({n})"), {{S("n"), asInt(purchases.value(S("count")))}}),
                                  Fmt::money(purchases.value(S("total")), cur)),
                      new InfoRow(S("Paid at purchase"), Fmt::money(purchases.value(S("paid_at_purchase")), cur)),
                      new InfoRow(S("All paid to suppliers"), Fmt::money(reply.value(S("supplier_paid")), cur), true)},
                     6);
    section("Purchases", card(c), "purchases");
  }

  if (!categories.isEmpty()) {
    QList<BarItem> items;
    for (const QVariant& v : categories) {
      const Row m = asMap(v);
      QString name = asStr(m.value(S("category")));
      if (name.isEmpty()) name = tr("No category");
      const QString qty = Fmt::qty(m.value(S("qty")));
      items << BarItem{name, asDouble(m.value(S("revenue"))),
                       cost ? ::tr(S("{qty} sold, profit {profit}"), {{S("qty"), qty}, {S("profit"), whole(m.value(S("profit")))}})
                            : ::tr(S("{qty} sold"), {{S("qty"), qty}})};
    }
    section("Sales by category", card(new BarList(items, cur, kTeal)), "categories");
  }

  if (!top.isEmpty()) {
    auto* list = new QWidget();
    auto* ll = new QVBoxLayout(list);
    ll->setContentsMargins(0, 0, 0, 0);
    ll->setSpacing(0);
    for (int i = 0; i < top.size(); ++i) {
      const Row m = asMap(top[i]);
      if (i > 0) ll->addWidget(divider());
      auto* row = new QWidget();
      row->setObjectName(S("topMedicineRow"));
      auto* rl = new QHBoxLayout(row);
      rl->setContentsMargins(0, 6, 0, 6);
      rl->setSpacing(10);
      auto* rank = plain(QString::number(i + 1));
      rank->setFixedSize(26, 26);
      rank->setAlignment(Qt::AlignCenter);
      const bool podium = i < 3;
      rank->setStyleSheet(S("background: %1; color: %2; border-radius: 13px; font-weight: bold; font-size: 11px;")
                              .arg(podium ? kDarkTeal.name() : AppTheme::color(AppTheme::line).name(),
                                   podium ? S("white") : AppTheme::color(AppTheme::muted).name()));
      rl->addWidget(rank);
      auto* texts = new QVBoxLayout();
      texts->setSpacing(1);
      texts->addWidget(new ElideLabel(asStr(m.value(S("name")))));
      const QString qty = Fmt::levelsQty(m.value(S("qty")), Fmt::levelsOf(m));
      auto* sub = new ElideLabel(cost ? ::tr(S("{qty} sold, profit {profit}"),
                                             {{S("qty"), qty},
                                              {S("profit"), cur + S(" ") + Fmt::number(asDouble(m.value(S("profit"))), 0)}})
                                      : ::tr(S("{qty} sold"), {{S("qty"), qty}}));
      sub->setProperty("look", S("muted"));
      texts->addWidget(sub);
      rl->addLayout(texts, 1);
      rl->addWidget(plain(cur + S(" ") + Fmt::number(asDouble(m.value(S("revenue"))), 0), "strong"));
      ll->addWidget(row);
    }
    section("Top medicines", card(list), "topMedicines");
  }

  if (staff.size() >= 2) {
    QList<BarItem> items;
    for (const QVariant& v : staff) {
      const Row m = asMap(v);
      QString name = asStr(m.value(S("staff")));
      if (name.isEmpty()) name = asStr(m.value(S("name")));
      if (name.isEmpty()) name = tr("Staff");
      items << BarItem{name, asDouble(m.value(S("total"))), bills(asInt(m.value(S("invoices"))))};
    }
    section("Sales by staff", card(new BarList(items, cur, kAmber)), "staff");
  }

  if (!byDay.isEmpty()) {
    auto* list = new QWidget();
    auto* ll = new QVBoxLayout(list);
    ll->setContentsMargins(0, 0, 0, 0);
    ll->setSpacing(0);
    for (qsizetype i = 0; i < std::min<qsizetype>(62, byDay.size()); ++i) {
      const Row d = asMap(byDay[i]);
      if (i > 0) ll->addWidget(divider());
      auto* row = new QWidget();
      row->setObjectName(S("dayRow"));
      auto* rl = new QHBoxLayout(row);
      rl->setContentsMargins(0, 6, 0, 6);
      auto* texts = new QVBoxLayout();
      texts->setSpacing(1);
      const QString weekday = Fmt::weekday(d.value(S("day")));
      texts->addWidget(new ElideLabel((weekday.isEmpty() ? QString() : weekday + S(", ")) + Fmt::date(d.value(S("day")))));
      const qint64 n = asInt(d.value(S("count")));
      auto* count = new ElideLabel(::tr(n == 1 ? S("{n} bill") : S("{n} bills"), {{S("n"), n}}));
      count->setProperty("look", S("muted"));
      texts->addWidget(count);
      rl->addLayout(texts, 1);
      rl->addWidget(plain(cur + S(" ") + Fmt::number(asDouble(d.value(S("total")))), "strong"));
      ll->addWidget(row);
    }
    section("Day by day", card(list), "dayByDay");
  }

  {
    QList<QWidget*> st;
    if (cost)
      st << new KpiTile(S("Stock at cost"), whole(stock.value(S("stock_value"))),
                        ::tr(S("{n} medicines"), {{S("n"), asInt(stock.value(S("medicines")))}}), std::nullopt,
                        S("warehouse"), Tone::ok);
    st << new KpiTile(S("Stock at sale price"), whole(stock.value(S("retail_value"))),
                      ::tr(S("{n} batches"), {{S("n"), asInt(stock.value(S("batches")))}}), std::nullopt, S("tag"),
                      Tone::info);
    st << new KpiTile(S("Low stock"), QString::number(asInt(stock.value(S("low")))),
                      ::tr(S("{n} out of stock"), {{S("n"), asInt(stock.value(S("out")))}}), std::nullopt, S("warning"),
                      Tone::warn);
    const qint64 expired = asInt(stock.value(S("expired_batches")));
    st << new KpiTile(S("Expired"), cost ? whole(stock.value(S("expired_value"))) : QString::number(expired),
                      cost ? ::tr(S("{n} batches"), {{S("n"), expired}}) : S("batches"), std::nullopt, S("block"),
                      expired > 0 ? Tone::bad : Tone::neutral);
    col->addWidget(new SectionHeader(S("Stock now"), nullptr, QMargins(0, 8, 0, 0)));
    col->addWidget(tiles(st, "stockNow"));
  }

  if (invoices == 0) {
    auto* none = new EmptyState(S("bar_chart"), S("No sales in these dates"));
    none->setObjectName(S("noSales"));
    col->addWidget(none);
  }
}

static const MenuPages::Registration reportsPage(QStringLiteral("Reports"), [](QWidget*) { return new ReportsScreen(); });
