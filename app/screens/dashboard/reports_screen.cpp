#include "screens/dashboard/reports_screen.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "core/fmt.h"
#include "core/lang.h"
#include "core/level_words.h"
#include "screens/dashboard/figure_grid.h"
#include "screens/root/navigator.h"
#include "screens/nav/pages.h"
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
// The most days the sales chart and the day-by-day list hold: the newest days with sales.
constexpr qsizetype kChartDays = 31;
constexpr qsizetype kListDays = 62;

// What a part that holds only the newest `held` of `days` shows, in words; empty when it holds
// them all.
QString shownDaysText(const QVariantList& days, qsizetype held) {
  if (days.size() <= held) return {};
  return ::tr(QStringLiteral("The last {n} days with sales, {from} to {to}"),
              {{QStringLiteral("n"), QString::number(held)},
               {QStringLiteral("from"), Fmt::date(asMap(days.value(days.size() - held)).value(QStringLiteral("day")))},
               {QStringLiteral("to"), Fmt::date(asMap(days.last()).value(QStringLiteral("day")))}});
}

QLabel* plain(const QString& text, const char* look = nullptr, QWidget* parent = nullptr) {
  auto* l = new QLabel(text, parent);
  l->setTextFormat(Qt::PlainText);
  if (look) l->setProperty("look", S(look));
  return l;
}

QFrame* divider(QWidget* parent = nullptr) {
  auto* line = new QFrame(parent);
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

// One bill is said in the singular, in the day rows and the figures' captions alike.
QString bills(qint64 n) { return ::tr(n == 1 ? S("{n} bill") : S("{n} bills"), {{S("n"), Fmt::number(double(n))}}); }
// A tile's count of batches: one batch is said in the singular.
QString batches(qint64 n) {
  return ::tr(n == 1 ? S("{n} batch") : S("{n} batches"), {{S("n"), Fmt::number(double(n))}});
}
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
  // The report shown stands, with a busy sign, until the new period's figures are in: a period
  // over all history takes a while to read.
  if (_view) _view->renew();
}

void ReportsScreen::makeView() {
  _view = new AsyncView([this] { return _load(); },
                        [this](const QVariant& v, AsyncView* view) -> QWidget* {
                          const Row reply = asMap(v);
                          // The period the answer was asked for: a newer one is asked for anew.
                          const DateRangeChoice range = _range;
                          if (auto* shown = qobject_cast<QScrollArea*>(view->shown()))
                            if (auto* body = shown->findChild<ReportBody*>(); body && body->shape() == ReportBody::shapeOf(reply)) {
                              body->setPeriod(range);
                              body->setReply(reply);
                              return shown;
                            }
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
                          auto* body = new ReportBody(reply, range, wrap);
                          wl->addWidget(new Constrained(body, std::nullopt, wrap));
                          wl->addStretch(1);
                          return scroll;
                        },
                        S("Loading..."));
  _view->setObjectName(S("reportView"));
  _col->addWidget(_view, 1);
}

// A row of a long list: two lines and an amount.
struct ReportBody::Line {
  ElideLabel *first, *second;
  QLabel* amount;
};

QString ReportBody::shapeOf(const Row& reply) {
  const Session& s = Session::instance();
  const qsizetype byDay = asList(reply.value(S("by_day"))).size();
  QStringList parts{Lang::instance().code(), s.currency(), QString::number(s.can(S("cost.view"))),
                    QString::number(s.can(S("accounts"))),
                    QString::number(std::min<qsizetype>(kListDays, byDay)),
                    QString::number(asList(reply.value(S("top_medicines"))).size()),
                    QString::number(asList(reply.value(S("money_in"))).isEmpty()),
                    QString::number(asList(reply.value(S("categories"))).isEmpty()),
                    QString::number(asList(reply.value(S("staff"))).size() >= 2),
                    QString::number(asInt(asMap(reply.value(S("totals"))).value(S("invoices"))) == 0)};
  return parts.join(QLatin1Char('|'));
}

void ReportBody::setPeriod(const DateRangeChoice& range) {
  _period->setText(range.all() ? tr("All dates")
                               : ::tr(S("{from} to {to}"), {{S("from"), Fmt::date(range.fromYmd())},
                                                            {S("to"), Fmt::date(range.toYmd())}}));
}

void ReportBody::setReply(const Row& reply) {
  _reply = reply;
  _replied = true;
  for (const auto& fill : _fills) fill(reply);
}

void ReportBody::makeSome() {
  // About a frame's worth of rows per turn: the window paints and answers in between.
  QElapsedTimer spent;
  spent.start();
  while (!_pending.isEmpty() && spent.elapsed() < 16) _pending.takeFirst()();
  if (!_pending.isEmpty()) makeLater();
}

void ReportBody::makeLater() {
  // On a timer of its own, not a queued call: queued calls run in the same pass of the event
  // loop as the event that queued them, before the window's other timers and its painting.
  if (!_more) {
    _more = new QTimer(this);
    _more->setSingleShot(true);
    _more->setInterval(0);
    connect(_more, &QTimer::timeout, this, &ReportBody::makeSome);
  }
  if (!_pending.isEmpty() && !_more->isActive()) _more->start();
}

ReportBody::ReportBody(const Row& reply, const DateRangeChoice& range, QWidget* parent)
    : QWidget(parent), _shape(shapeOf(reply)) {
  setObjectName(S("reportBody"));
  const Session& s = Session::instance();
  const bool cost = s.can(S("cost.view"));
  const QString cur = s.currency();
  const qsizetype byDay = std::min<qsizetype>(kListDays, asList(reply.value(S("by_day"))).size());
  const qsizetype top = asList(reply.value(S("top_medicines"))).size();
  const auto whole = [cur](const QVariant& v) { return Fmt::moneyWhole(v, cur); };
  // Which parts the report has is settled by its first reply (its shape).
  const bool accounts = s.can(S("accounts"));
  const bool moneyIn = !asList(reply.value(S("money_in"))).isEmpty();
  const bool categories = !asList(reply.value(S("categories"))).isEmpty();
  const bool staff = asList(reply.value(S("staff"))).size() >= 2;
  const bool noSales = asInt(asMap(reply.value(S("totals"))).value(S("invoices"))) == 0;
  // A part made after the reply came is filled from it at once.
  const auto fills = [this](std::function<void(const Row& reply)> fill) {
    _fills << fill;
    if (_replied) fill(_reply);
  };

  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(12, 4, 12, 24);
  col->setSpacing(10);
  // Parts added once the report shows are shown as they are added, styled in that turn.
  const auto add = [this, col](QWidget* w) {
    col->addWidget(w);
    if (isVisible()) w->show();
  };
  const auto section = [add](const char* title, QWidget* body, const char* name) {
    add(new SectionHeader(S(title), nullptr, QMargins(0, 8, 0, 0)));
    body->setObjectName(S(name));
    add(body);
  };
  const auto bars = [fills, cur](const QColor& color, std::function<QList<BarItem>(const Row& reply)> items) {
    auto* list = new BarList({}, cur, color);
    fills([list, items](const Row& reply) { list->setItems(items(reply)); });
    return list;
  };
  // The parts below the key figures, in order: made now while those made stand less than the
  // window is tall, the rest in the turns after (makeSome) with the rows of the long lists.
  const int sight = window()->height() > 0 ? window()->height() : 900;
  const auto part = [this, col, sight](std::function<void()> make) {
    if (_pending.isEmpty() && col->sizeHint().height() < sight) make();
    else _pending << std::move(make);
  };

  _period = plain(QString(), "muted");
  _period->setObjectName(S("reportPeriod"));
  setPeriod(range);
  col->addWidget(_period);

  // Key figures.
  const auto kpi = [](const char* label, const char* note, const char* icon, Tone tone) {
    return new KpiTile(S(label), {}, S(note), std::nullopt, S(icon), tone);
  };
  KpiTile* sales = kpi("Sales", "", "cash", Tone::ok);
  KpiTile* profit = cost ? kpi("Profit", "", "trend_up", Tone::warn) : nullptr;
  KpiTile* cogs = cost ? kpi("Cost of goods", "what the sold stock cost", "box", Tone::info) : nullptr;
  KpiTile* avg = kpi("Average bill", "per bill", "basket", Tone::neutral);
  KpiTile* discount = kpi("Discounts", "given on bills", "tag", Tone::neutral);
  KpiTile* tax = kpi("Tax", "collected", "receipt", Tone::neutral);
  QList<QWidget*> key{sales};
  if (cost) key << profit << cogs;
  key << avg << discount << tax;
  col->addWidget(tiles(key, "reportTiles"));
  fills([=](const Row& reply) {
    const Row totals = asMap(reply.value(S("totals")));
    sales->setValue(whole(totals.value(S("revenue"))));
    sales->setNote(bills(asInt(totals.value(S("invoices")))));
    if (profit) {
      const QVariant margin = totals.value(S("margin"));
      const double p = asDouble(totals.value(S("profit")));
      profit->setValue(whole(p));
      profit->setNote(!margin.isValid() || margin.isNull()
                          ? tr("No sales")
                          : ::tr(S("{n}% margin"), {{S("n"), Fmt::percent(margin)}}));
      profit->setTone(p >= 0 ? Tone::warn : Tone::bad);
      cogs->setValue(whole(totals.value(S("cogs"))));
    }
    avg->setValue(whole(totals.value(S("avg_bill"))));
    discount->setValue(whole(totals.value(S("discount"))));
    tax->setValue(whole(totals.value(S("tax"))));
  });

  if (byDay > 0) part([=] {
    auto* chart = new SalesChart({}, {}, 190, cur, kLightTeal, kDarkTeal);
    // The chart holds the last 31 days with sales; when the dates hold more, its caption says
    // which days it shows.
    QLabel* shownDays = plain(QString(), "caption");
    shownDays->setObjectName(S("reportChartDays"));
    shownDays->setWordWrap(true);
    section("Sales by day", card(column({chart, shownDays}, 6)), "reportChart");
    fills([chart, shownDays](const Row& reply) {
      const QVariantList days = asList(reply.value(S("by_day")));
      QStringList labels;
      QList<double> values;
      const qsizetype first = std::max<qsizetype>(0, days.size() - kChartDays);
      for (qsizetype i = first; i < days.size(); ++i) {
        const Row d = asMap(days[i]);
        labels << Fmt::date(d.value(S("day"))).section(QLatin1Char(' '), 0, 0);
        values << asDouble(d.value(S("total")));
      }
      chart->setData(labels, values);
      shownDays->setText(shownDaysText(days, kChartDays));
      shownDays->setVisible(!shownDays->text().isEmpty());
    });
  });

  if (accounts) part([this, add] {
    auto* pl = new QPushButton(tr("Full profit and loss statement"));
    pl->setObjectName(S("fullProfitAndLoss"));
    pl->setProperty("kind", S("outline"));
    connect(pl, &QPushButton::clicked, this, [this] {
      if (Navigator* nav = Navigator::of(this))
        if (QWidget* page = Pages::make(PageId::statements, {}, this)) pushUntilClosed(nav, page);
    });
    add(pl);
  });

  if (top > 0) part([=] {
    section("Best selling medicines", card(bars(kTeal, [](const Row& reply) {
              const QVariantList top = asList(reply.value(S("top_medicines")));
              QList<BarItem> items;
              for (qsizetype i = 0; i < std::min<qsizetype>(8, top.size()); ++i) {
                const Row m = asMap(top[i]);
                items << BarItem{asStr(m.value(S("name"))), asDouble(m.value(S("revenue"))),
                                 ::tr(S("{qty} sold"), {{S("qty"), Fmt::qty(m.value(S("qty")))}})};
              }
              return items;
            })),
            "bestSellers");
  });

  if (moneyIn) part([=] {
    auto* total = new InfoRow(S("Total"), {}, true, kTotalGreen);
    total->setObjectName(S("moneyInTotal"));
    total->labelLabel()->setStyleSheet(S("font-weight: bold; color: %1;").arg(kTotalGreen.name()));
    auto* list = bars(kAmber, [](const Row& reply) {
      QList<BarItem> items;
      for (const QVariant& v : asList(reply.value(S("money_in")))) {
        const Row m = asMap(v);
        items << BarItem{::tr(payMethodLabel(m.value(S("method")))), asDouble(m.value(S("amount"))),
                         bills(asInt(m.value(S("count"))))};
      }
      return items;
    });
    fills([total, cur](const Row& reply) {
      double sum = 0;
      for (const QVariant& v : asList(reply.value(S("money_in")))) sum += asDouble(asMap(v).value(S("amount")));
      total->setValue(Fmt::money(sum, cur));
    });
    auto* twoLines = column({divider(), divider()}, 2);
    section("Money received", card(column({list, twoLines, total}, 6)), "moneyIn");
  });

  part([=] {
    auto* count = new InfoRow({}, {});
    auto* paid = new InfoRow(S("Paid at purchase"), {});
    auto* suppliers = new InfoRow(S("All paid to suppliers"), {}, true);
    section("Purchases", card(column({count, paid, suppliers}, 6)), "purchases");
    fills([count, paid, suppliers, cur](const Row& reply) {
      const Row purchases = asMap(reply.value(S("purchases")));
      count->setLabel(::tr(S("Purchases ({n})"), {{S("n"), asInt(purchases.value(S("count")))}}));
      count->setValue(Fmt::money(purchases.value(S("total")), cur));
      paid->setValue(Fmt::money(purchases.value(S("paid_at_purchase")), cur));
      suppliers->setValue(Fmt::money(reply.value(S("supplier_paid")), cur));
    });
  });

  if (categories) part([=] {
    section("Sales by category", card(bars(kTeal, [cost, whole](const Row& reply) {
              QList<BarItem> items;
              for (const QVariant& v : asList(reply.value(S("categories")))) {
                const Row m = asMap(v);
                QString name = asStr(m.value(S("category")));
                if (name.isEmpty()) name = tr("No category");
                const QString qty = Fmt::qty(m.value(S("qty")));
                items << BarItem{name, asDouble(m.value(S("revenue"))),
                                 cost ? ::tr(S("{qty} sold, profit {profit}"),
                                             {{S("qty"), qty}, {S("profit"), whole(m.value(S("profit")))}})
                                      : ::tr(S("{qty} sold"), {{S("qty"), qty}})};
              }
              return items;
            })),
            "categories");
  });

  // Rows of two lines and an amount, `n` of them under thin dividers, made after the parts
  // before them a few at a time (makeSome): made at once they held the window for as long as the
  // rest of the report together. Each row is filled from the newest reply as it is made, and
  // again with every reply after.
  const auto lines = [this, fills](qsizetype n, const char* rowName, bool ranked,
                                    std::function<void(const Line&, int i, const Row& reply)> fill) {
    auto* list = new QWidget();
    auto* ll = new QVBoxLayout(list);
    ll->setContentsMargins(0, 0, 0, 0);
    ll->setSpacing(0);
    // Hidden until its last row is made: a list growing in sight was laid out and painted again
    // with every few rows.
    list->hide();
    auto made = std::make_shared<QList<Line>>();
    for (int i = 0; i < int(n); ++i)
      _pending << [this, list, ll, made, i, n, rowName, ranked, fill] {
        // Made in their place under the list and styled in this turn, not all as the list shows.
        QList<QWidget*> parts;
        if (i > 0) {
          parts << divider(list);
          ll->addWidget(parts.last());
        }
        auto* row = new QWidget(list);
        row->setObjectName(S(rowName));
        auto* rl = new QHBoxLayout(row);
        rl->setContentsMargins(0, 6, 0, 6);
        if (ranked) {
          rl->setSpacing(10);
          // Its look from the window's sheet: a sheet of its own would be parsed and the label
          // restyled once per row as the list is made.
          auto* rank = plain(QString::number(i + 1), "rank", row);
          rank->setFixedSize(26, 26);
          rank->setAlignment(Qt::AlignCenter);
          if (i < 3) rank->setProperty("podium", true);
          rl->addWidget(rank);
        }
        auto* texts = new QVBoxLayout();
        texts->setSpacing(1);
        auto* first = new ElideLabel(row);
        texts->addWidget(first);
        auto* second = new ElideLabel(row);
        second->setProperty("look", S("muted"));
        texts->addWidget(second);
        rl->addLayout(texts, 1);
        auto* amount = plain(QString(), "strong", row);
        rl->addWidget(amount);
        ll->addWidget(row);
        made->append(Line{first, second, amount});
        fill(made->last(), i, _reply);
        parts << row;
        for (QWidget* w : parts) w->ensurePolished();
        if (i == int(n) - 1) list->show();
      };
    fills([made, fill](const Row& reply) {
      for (int i = 0; i < made->size(); ++i) fill(made->at(i), i, reply);
    });
    return list;
  };

  if (top > 0) part([=] {
    auto* list = lines(top, "topMedicineRow", true, [cost, cur](const Line& line, int i, const Row& reply) {
      const Row m = asMap(asList(reply.value(S("top_medicines"))).value(i));
      const QString qty = shownStockOf(m, S("qty"));
      line.first->setText(asStr(m.value(S("name"))));
      line.second->setText(
          cost ? ::tr(S("{qty} sold, profit {profit}"),
                      {{S("qty"), qty}, {S("profit"), cur + S(" ") + Fmt::number(asDouble(m.value(S("profit"))), 0)}})
               : ::tr(S("{qty} sold"), {{S("qty"), qty}}));
      line.amount->setText(cur + S(" ") + Fmt::number(asDouble(m.value(S("revenue"))), 0));
    });
    section("Top medicines", card(list), "topMedicines");
  });

  if (staff) part([=] {
    section("Sales by staff", card(bars(kAmber, [](const Row& reply) {
              QList<BarItem> items;
              for (const QVariant& v : asList(reply.value(S("staff")))) {
                const Row m = asMap(v);
                QString name = asStr(m.value(S("staff")));
                if (name.isEmpty()) name = asStr(m.value(S("name")));
                if (name.isEmpty()) name = tr("Staff");
                items << BarItem{name, asDouble(m.value(S("total"))), bills(asInt(m.value(S("invoices"))))};
              }
              return items;
            })),
            "staff");
  });

  if (byDay > 0) part([=] {
    // The newest days, as the chart holds them; its caption says which when there are more.
    auto* list = lines(byDay, "dayRow", false, [cur, byDay](const Line& line, int i, const Row& reply) {
      const QVariantList days = asList(reply.value(S("by_day")));
      const Row d = asMap(days.value(days.size() - byDay + i));
      const QString weekday = ::tr(Fmt::weekday(d.value(S("day"))));
      line.first->setText((weekday.isEmpty() ? QString() : weekday + S(", ")) + Fmt::date(d.value(S("day"))));
      line.second->setText(bills(asInt(d.value(S("count")))));
      line.amount->setText(cur + S(" ") + Fmt::number(asDouble(d.value(S("total")))));
    });
    QLabel* shownDays = plain(QString(), "caption");
    shownDays->setObjectName(S("dayByDayDays"));
    shownDays->setWordWrap(true);
    section("Day by day", card(column({list, shownDays}, 6)), "dayByDay");
    fills([shownDays](const Row& reply) {
      shownDays->setText(shownDaysText(asList(reply.value(S("by_day"))), kListDays));
      shownDays->setVisible(!shownDays->text().isEmpty());
    });
  });

  part([=] {
    KpiTile* atCost = cost ? kpi("Stock at cost", "", "warehouse", Tone::ok) : nullptr;
    KpiTile* retail = kpi("Stock at sale price", "", "tag", Tone::info);
    KpiTile* low = kpi("Low stock", "", "warning", Tone::warn);
    KpiTile* expired = kpi("Expired", "", "block", Tone::neutral);
    QList<QWidget*> st;
    if (atCost) st << atCost;
    st << retail << low << expired;
    add(new SectionHeader(S("Stock now"), nullptr, QMargins(0, 8, 0, 0)));
    add(tiles(st, "stockNow"));
    // The stock of both figures is the stock that can still be sold, where the books and the list
    // of all batches hold the expired stock too: a line under them says what they leave out,
    // whole at any width.
    QLabel* leavesOut = plain(QString(), "muted");
    leavesOut->setObjectName(S("stockLeavesOut"));
    leavesOut->setWordWrap(true);
    add(leavesOut);
    fills([=](const Row& reply) {
      const Row stock = asMap(reply.value(S("stock")));
      const qint64 expiredBatches = asInt(stock.value(S("expired_batches")));
      const double expiredWorth = asDouble(stock.value(S("expired_value")));
      if (atCost) {
        atCost->setValue(whole(stock.value(S("stock_value"))));
        atCost->setNote(::tr(S("{n} medicines"), {{S("n"), Fmt::number(double(asInt(stock.value(S("medicines")))))}}));
      }
      retail->setValue(whole(stock.value(S("retail_value"))));
      retail->setNote(batches(asInt(stock.value(S("batches")))));
      const QString expiredCount = ::tr(expiredBatches == 1 ? S("1 batch") : S("{n} batches"),
                                        {{S("n"), Fmt::number(double(expiredBatches))}});
      leavesOut->setText(expiredBatches < 1 ? QString()
                         : cost ? ::tr(S("Stock at cost and at sale price leave out the expired stock: {amount} in {batches}."),
                                       {{S("amount"), whole(expiredWorth)}, {S("batches"), expiredCount}})
                                : ::tr(S("Stock at sale price leaves out the expired stock: {batches}."),
                                       {{S("batches"), expiredCount}}));
      leavesOut->setVisible(expiredBatches > 0);
      low->setValue(QString::number(asInt(stock.value(S("low")))));
      low->setNote(::tr(S("{n} out of stock"), {{S("n"), asInt(stock.value(S("out")))}}));
      const qint64 n = expiredBatches;
      expired->setValue(cost ? whole(stock.value(S("expired_value"))) : QString::number(n));
      expired->setNote(cost ? batches(n) : S("batches"));
      expired->setTone(n > 0 ? Tone::bad : Tone::neutral);
    });
  });

  if (noSales) part([add] {
    auto* none = new EmptyState(S("bar_chart"), S("No sales in these dates"));
    none->setObjectName(S("noSales"));
    add(none);
  });
  setReply(reply);
  makeLater();
}

static const Pages::Registration reportsPage(PageId::reports, "Reports", Pages::menu,
    [](const PageArgs&, QWidget*) { return new ReportsScreen(); });
