#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

#include "core/data_bus.h"
#include "core/futures.h"
#include "core/lang.h"
#include "screens/shell/alert_bell.h"
#include "screens/shell/alerts_center.h"
#include "screens/nav/pages.h"
#include "screens/dashboard/dashboard_screen.h"
#include "screens/dashboard/reports_screen.h"
#include "screens/dashboard/stock_alert_box.h"
#include "screens/root/navigator.h"
#include "screens/shell/header_chip.h"
#include "screens/shell/menu_pages.h"
#include "screens/stock/medicines_view.h"
#include "services/notify.h"
#include "services/session.h"
#include "services/stock_alerts.h"
#include "support/clip_check.h"
#include "support/future_wait.h"
#include "support/moved_figures.h"
#include "support/recording_notify_backend.h"
#include "support/seed.h"
#include "support/sign_in.h"
#include "support/temp_db.h"
#include "sync/sync_service.h"
#include "widgets/charts/sales_chart.h"
#include "widgets/feedback/async_view.h"
#include "widgets/feedback/toast_host.h"
#include "widgets/text/elide_label.h"
#include "widgets/text/one_line.h"
#include "widgets/theme/app_theme.h"

namespace {
QString S(const char* s) { return QString::fromLatin1(s); }

// Every text shown below `root`: labels (whole texts of eliding ones) and buttons.
QStringList shownTexts(QWidget* root) {
  QStringList out;
  for (QLabel* l : root->findChildren<QLabel*>())
    if (l->isVisibleTo(root) && !l->text().isEmpty()) out << l->text();
  for (QPushButton* b : root->findChildren<QPushButton*>())
    if (b->isVisibleTo(root) && !b->text().isEmpty()) out << b->text();
  return out;
}

// A notification service whose start-up answers only when the test says so.
class SlowNotifyBackend : public NotifyBackend {
public:
  QFuture<bool> init(std::function<void(const QString&)>) override {
    promise = std::make_shared<QPromise<bool>>();
    promise->start();
    return promise->future();
  }
  void show(const Notification& n) override { shown << n; }
  void answer(bool on) {
    promise->addResult(on);
    promise->finish();
  }
  std::shared_ptr<QPromise<bool>> promise;
  QList<Notification> shown;
};

// Two shown widgets draw the same picture.
bool samePicture(QWidget* a, QWidget* b) {
  return a->size() == b->size() && a->grab().toImage() == b->grab().toImage();
}

const QStringList kCashier{"sales", "sales.add", "customers"};
const QStringList kReportsNoCost{"reports", "inventory"};
}  // namespace

class TstDashboard : public QObject {
  Q_OBJECT
  std::unique_ptr<TempDb> db;
  std::unique_ptr<QWidget> window;
  Navigator* root = nullptr;

  void signIn(const QString& role, const QVariant& perms = {}) {
    SyncService::instance()._runOverride = [] { return Futures::done(); };
    SyncService::instance()._catalogOverride = [] { return Futures::done(); };
    signInAs(role, perms);
  }

  // Shows `page` on a navigator in a window of this size.
  template <typename P>
  P* show(P* page, int width, int height = 820) {
    window = std::make_unique<QWidget>();
    auto* lay = new QVBoxLayout(window.get());
    lay->setContentsMargins(0, 0, 0, 0);
    root = new Navigator();
    lay->addWidget(root);
    root->push(page);
    ToastHost::install(window.get());
    window->resize(width, height);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get())) return nullptr;
    return page;
  }

  // A medicine out of stock, one in stock, and today's sale of 1000 that cost 765.40.
  void seedShop() {
    Seed::medicine(S("Brufen"));
    const QString m = Seed::medicine(S("Panadol"), 1000);
    const QString b = Seed::batch(m, 100, Seed::day(400), 0, 765.4);
    Seed::sale({}, Seed::day(0) + S(" 09:00:00"), 1000, 1000, {{m, 1, 1000, 765.4, b}});
  }

private slots:
  void initTestCase() {
    AppTheme::apply(*qApp);
    qputenv("CALVORA_API_BASE", "http://127.0.0.1:9");
  }

  void init() {
    db = std::make_unique<TempDb>();
    Seed::fixToday(QDate(2026, 3, 20));
    startSignedOut();
    StockAlerts::instance()._resetForTest();
  }

  void cleanup() {
    window.reset();
    root = nullptr;
    runQueued();
    Notify::setBackend(nullptr);
    StockAlerts::instance()._resetForTest();
    AlertsCenter::setMessenger(nullptr);
    if (Lang::instance().isUrdu()) finish(Lang::instance().set(S("en")));
    endSession();
    runQueued();
    db.reset();
  }

  void dashboardShowsWhatRightsAllow_data() {
    QTest::addColumn<QString>("role");
    QTest::addColumn<QVariant>("perms");
    QTest::addColumn<int>("width");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("hidden");
    QTest::newRow("owner narrow") << "owner" << QVariant() << 700
                                  << QStringList{"Rs 1,000", "1 bill", "1 bills", "23.5% margin",
                                                 "1 medicine is out of stock", "Sales by day", "Top medicines",
                                                 "Recent sales", "Last 7 days", "New sale", "Add stock", "Quotation",
                                                 "Receive payment"}
                                  << QStringList{"Margin 23.46%"};
    QTest::newRow("owner wide") << "owner" << QVariant() << 1280
                                << QStringList{"Hello, Ali", "Rs 1,000", "Margin 23.46%", "Sales, last 7 days",
                                               "Udhaar to receive", "Stock alerts", "Top medicines", "Recent sales",
                                               "New Sale", "1 medicine is out of stock"}
                                << QStringList{"23.5% margin"};
    QTest::newRow("cashier narrow") << "cashier" << QVariant(kCashier) << 700
                                    << QStringList{"1 bill", "Recent sales", "New sale"}
                                    << QStringList{"Last 7 days", "Sales by day", "Top medicines", "Needs attention",
                                                   "Stock", "Quotation", "Add stock"};
    QTest::newRow("cashier wide") << "cashier" << QVariant(kCashier) << 1280
                                  << QStringList{"Today's sales", "1", "Udhaar to receive", "Recent sales", "New Sale"}
                                  << QStringList{"Sales, last 7 days", "Sales by day", "Stock alerts"};
    QTest::newRow("reports without cost narrow")
        << "cashier" << QVariant(kReportsNoCost) << 700
        << QStringList{"Rs 1,000", "Last 7 days", "batches to remove", "1 medicine is out of stock"}
        << QStringList{"23.5% margin", "STOCK VALUE", "PROFIT", "New sale"};
    QTest::newRow("reports without cost wide")
        << "cashier" << QVariant(kReportsNoCost) << 1280 << QStringList{"Sales, last 7 days", "Udhaar to receive"}
        << QStringList{"Margin 23.46%", "Profit, last 7 days", "Recent sales"};
  }
  void dashboardShowsWhatRightsAllow() {
    QFETCH(QString, role);
    QFETCH(QVariant, perms);
    QFETCH(int, width);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, hidden);
    signIn(role, perms);
    seedShop();
    auto* dash = show(new DashboardScreen(), width);
    QVERIFY(dash);
    QTRY_VERIFY(dash->body());
    const QStringList texts = shownTexts(dash);
    for (const QString& t : shown) QVERIFY2(texts.contains(t), qPrintable(t + S(" missing in: ") + texts.join(S(" | "))));
    for (const QString& t : hidden) QVERIFY2(!texts.contains(t), qPrintable(t + S(" shown")));
  }

  // A title before the name is not what a person is greeted by.
  void greetingTakesTheFirstName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("greeting");
    QTest::newRow("title") << "Dr. Amina Shah" << "Hello, Amina";
    QTest::newRow("two titles") << "Prof. Dr. Amina" << "Hello, Amina";
    QTest::newRow("plain") << "  Amina   Shah " << "Hello, Amina";
    QTest::newRow("title alone") << "Dr." << "Hello, Dr.";
  }
  void greetingTakesTheFirstName() {
    QFETCH(QString, name);
    QFETCH(QString, greeting);
    SyncService::instance()._runOverride = [] { return Futures::done(); };
    SyncService::instance()._catalogOverride = [] { return Futures::done(); };
    const Row reply{{"token", "tok"},
                    {"user", QVariantMap{{"name", name}, {"email", "amina@example.com"}, {"role", "owner"}}},
                    {"shop", QVariantMap{{"id", "shop-1"}, {"name", "Shifa"}, {"mode", "offline"}}}};
    QVERIFY(finish(Session::instance().acceptSignIn(reply)));
    auto* dash = show(new DashboardScreen(), 1280);
    QTRY_VERIFY(dash->body());
    QVERIFY2(shownTexts(dash).contains(greeting), qPrintable(shownTexts(dash).join(S(" | "))));
  }

  void anEmptyShopShowsZeros() {
    signIn(S("owner"));
    auto* dash = show(new DashboardScreen(), 700);
    QTRY_VERIFY(dash->body());
    const QStringList texts = shownTexts(dash);
    QVERIFY(texts.contains(S("0 bills")));
    QVERIFY(texts.contains(S("No sales")));
    QVERIFY(!dash->findChild<StockAlertBox*>());
    // The chart still has one empty day per day of the period.
    auto* chart = dash->findChild<SalesChart*>();
    QVERIFY(chart);
    QCOMPARE(chart->values(), QList<double>(7, 0.0));

    auto* reports = show(new ReportsScreen(), 1280);
    QTRY_VERIFY(reports->view()->hasData());
    const QStringList rt = shownTexts(reports);
    QVERIFY(rt.contains(S("No sales in these dates")));
    QVERIFY(rt.contains(S("All paid to suppliers")));
    QVERIFY(!reports->findChild<SalesChart*>());
  }

  void periodAndResizeKeepTheReply() {
    signIn(S("owner"));
    seedShop();
    auto* dash = show(new DashboardScreen(), 700);
    QTRY_VERIFY(dash->body());
    AsyncView* view = dash->view();
    const int generation = view->generation();
    QVERIFY(dash->topBar()->isVisible());
    window->resize(1280, 820);
    QTRY_VERIFY(static_cast<DashboardBody*>(dash->body())->wideArrangement());
    QVERIFY(!dash->topBar()->isVisible());
    QCOMPARE(dash->view(), view);
    QCOMPARE(view->generation(), generation);
    // The selected chip loads the period again; the other changes it.
    auto* chip30 = dash->findChild<QPushButton*>(S("daysChip30"));
    QTest::mouseClick(chip30, Qt::LeftButton);
    QCOMPARE(dash->days(), 30);
    QTRY_VERIFY(dash->body());
    QCOMPARE(dash->findChild<SalesChart*>()->values().size(), 30);
    QCOMPARE(dash->findChild<SalesChart*>()->labels().value(0), S("19 Feb"));
    window->resize(700, 820);
    QTRY_VERIFY(!static_cast<DashboardBody*>(dash->body())->wideArrangement());
    QTRY_VERIFY(shownTexts(dash).contains(S("Last 30 days")));
  }

  // Changing the period keeps the page where the user was reading: the chart's chips sit well
  // down the desktop arrangement.
  void periodChangeKeepsTheScroll() {
    signIn(S("owner"));
    seedShop();
    auto* dash = show(new DashboardScreen(), 1280, 600);
    QTRY_VERIFY(dash->body());
    QScrollArea* scroll = nullptr;
    for (QScrollArea* s : dash->body()->findChildren<QScrollArea*>(S("dashboardScroll")))
      if (s->isVisible()) scroll = s;
    QVERIFY(scroll);
    auto* chip30 = dash->findChild<QPushButton*>(S("daysChip30"));
    QVERIFY(chip30 && chip30->isVisible());
    QTRY_VERIFY(scroll->verticalScrollBar()->maximum() > 0);
    // Scrolled so far that the chip stands at the top of the page.
    scroll->verticalScrollBar()->setValue(chip30->mapTo(scroll->widget(), QPoint(0, 0)).y());
    const int kept = scroll->verticalScrollBar()->value();
    QVERIFY(kept > 0);
    QTest::mouseClick(chip30, Qt::LeftButton);
    QCOMPARE(dash->days(), 30);
    QTRY_VERIFY(dash->body() && dash->findChild<SalesChart*>() && dash->findChild<SalesChart*>()->values().size() == 30);
    QScrollArea* now = nullptr;
    for (QScrollArea* s : dash->body()->findChildren<QScrollArea*>(S("dashboardScroll")))
      if (s->isVisible()) now = s;
    QVERIFY(now);
    QTRY_COMPARE(now->verticalScrollBar()->value(), kept);
  }

  void changesWhileHiddenLoadOnceShownIntoTheSameWidgets() {
    signIn(S("owner"));
    const QString brufen = Seed::medicine(S("Brufen"));
    const QString m = Seed::medicine(S("Panadol"), 1000);
    const QString b = Seed::batch(m, 100, Seed::day(400), 0, 765.4);
    Seed::sale({}, Seed::day(0) + S(" 09:00:00"), 1000, 1000, {{m, 1, 1000, 765.4, b}});
    auto* dash = show(new DashboardScreen(), 1280);
    QTRY_VERIFY(dash->body());
    QTRY_VERIFY(!dash->view()->loading());
    auto* body = static_cast<DashboardBody*>(dash->body());
    QWidget* content = body->content();
    const int generation = dash->view()->generation();
    QVERIFY(shownTexts(dash).contains(S("1 medicine is out of stock")));
    // Another tab in front: the changes meanwhile load nothing until the dashboard is back.
    dash->hide();
    Seed::batch(brufen, 50, Seed::day(400));
    DataBus::instance().bump();
    DataBus::instance().bump();
    QCOMPARE(dash->view()->generation(), generation);
    dash->show();
    QCOMPARE(dash->view()->generation(), generation + 1);
    QTRY_VERIFY(!shownTexts(dash).contains(S("1 medicine is out of stock")));
    QVERIFY(shownTexts(dash).contains(S("Rs 1,000")));
    QCOMPARE(dash->body(), body);
    QCOMPARE(body->content(), content);
  }

  void aNewerReplyInPlaceLooksAsBuiltAfresh_data() {
    QTest::addColumn<bool>("reports");
    QTest::addColumn<int>("width");
    QTest::newRow("dashboard narrow") << false << 700;
    QTest::newRow("dashboard wide") << false << 1280;
    QTest::newRow("reports") << true << 1280;
  }
  void aNewerReplyInPlaceLooksAsBuiltAfresh() {
    QFETCH(bool, reports);
    QFETCH(int, width);
    signIn(S("owner"));
    seedShop();
    Seed::medicine(S("Disprin"));  // two out of stock: the alert's figure moves too
    QWidget other;
    auto* lay = new QVBoxLayout(&other);
    lay->setContentsMargins(0, 0, 0, 0);
    if (reports) {
      auto* page = show(new ReportsScreen(), width);
      QTRY_VERIFY(page->view()->hasData());
      auto* body = page->findChild<ReportBody*>();
      const Row moved = asMap(movedFigures(page->view()->data()));
      QCOMPARE(ReportBody::shapeOf(moved), body->shape());
      body->setReply(moved);
      QVERIFY(shownTexts(page).contains(S("Rs 1,001")));
      // The same screen whose first reply is the newer one.
      auto* fresh = new ReportsScreen();
      fresh->view()->setLoad([moved] { return QtFuture::makeReadyFuture(QVariant(moved)); });
      lay->addWidget(fresh);
      other.resize(window->size());
      other.show();
      QTRY_VERIFY(fresh->view()->hasData());
      runQueued();
      QVERIFY(samePicture(body, fresh->findChild<ReportBody*>()));
      return;
    }
    auto* dash = show(new DashboardScreen(), width);
    QTRY_VERIFY(dash->body());
    auto* body = static_cast<DashboardBody*>(dash->body());
    QWidget* content = body->content();
    const Row moved = asMap(movedFigures(body->reply()));
    body->setReply(moved);
    QCOMPARE(body->content(), content);
    QVERIFY(shownTexts(dash).contains(S("Rs 1,001")));
    QVERIFY(shownTexts(dash).contains(S("3 medicines are out of stock")));
    auto* fresh = new DashboardBody(dash, moved);
    lay->addWidget(fresh);
    other.resize(body->size());
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    runQueued();
    QVERIFY(samePicture(body, fresh));
  }

  void reportsFollowRights_data() {
    QTest::addColumn<QString>("role");
    QTest::addColumn<QVariant>("perms");
    QTest::addColumn<int>("width");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("hidden");
    QTest::newRow("owner narrow") << "owner" << QVariant() << 700
                                  << QStringList{"23.5% margin", "what the sold stock cost", "Best selling medicines",
                                                 "Day by day", "Stock now", "Full profit and loss statement",
                                                 "1 bills", "1 bill"}
                                  << QStringList{"No sales in these dates", "Sales by staff"};
    QTest::newRow("owner wide") << "owner" << QVariant() << 1280 << QStringList{"23.5% margin", "Money received"}
                                << QStringList{};
    QTest::newRow("cashier") << "cashier" << QVariant(kCashier) << 700 << QStringList{"No access"}
                             << QStringList{"Day by day"};
    QTest::newRow("reports without cost") << "cashier" << QVariant(kReportsNoCost) << 1280
                                          << QStringList{"Day by day", "batches"}
                                          << QStringList{"23.5% margin", "what the sold stock cost",
                                                         "Full profit and loss statement"};
  }
  void reportsFollowRights() {
    QFETCH(QString, role);
    QFETCH(QVariant, perms);
    QFETCH(int, width);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, hidden);
    signIn(role, perms);
    seedShop();
    auto* reports = show(new ReportsScreen(), width);
    if (reports->view()) QTRY_VERIFY(reports->view()->hasData());
    runQueued();
    const QStringList texts = shownTexts(reports);
    for (const QString& t : shown) QVERIFY2(texts.contains(t), qPrintable(t + S(" missing in: ") + texts.join(S(" | "))));
    for (const QString& t : hidden) QVERIFY2(!texts.contains(t), qPrintable(t + S(" shown")));
  }

  void seventyDaysOfSales() {
    signIn(S("owner"));
    const QString m = Seed::medicine(S("Panadol"));
    const QString b = Seed::batch(m, 1000, Seed::day(400));
    for (int d = 0; d < 70; ++d) Seed::sale({}, Seed::day(-d) + S(" 10:00:00"), 10 + d, 10 + d, {{m, 1, 10.0 + d, 5, b}});
    auto* reports = show(new ReportsScreen(), 1280);
    reports->_setRange(DateRangeChoice::allTime());
    QTRY_VERIFY(reports->view()->hasData());
    auto* chart = reports->findChild<SalesChart*>();
    QVERIFY(chart);
    QCOMPARE(chart->values().size(), 31);
    QCOMPARE(chart->values().last(), 10.0);
    QCOMPARE(reports->findChildren<QWidget*>(S("dayRow")).size(), 62);
  }

  void bellCountsKindsOfAlert_data() {
    QTest::addColumn<Row>("summary");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("tone");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("out and expiring") << Row{{"out", 3}, {"low", 3}, {"expiring", 5}} << 2 << int(Tone::bad)
                                      << QStringList{"3 medicines out of stock", "5 batches expire within 60 days"};
    QTest::newRow("low alone") << Row{{"low", 4}} << 1 << int(Tone::warn) << QStringList{"4 medicines running low"};
    QTest::newRow("nothing") << Row{} << 0 << int(Tone::ok) << QStringList{};
  }
  void bellCountsKindsOfAlert() {
    QFETCH(Row, summary);
    QFETCH(int, count);
    QFETCH(int, tone);
    QFETCH(QStringList, items);
    signIn(S("owner"));
    StockAlerts::instance()._setSummaryForTest(summary);
    AlertBell chipBell(false), iconBell(true);
    QCOMPARE(chipBell.count(), count);
    QCOMPARE(int(chipBell.tone()), tone);
    QCOMPARE(chipBell.chip()->count(), count);
    QCOMPARE(iconBell.count(), count);
    QStringList titles;
    for (const AlertItem& i : alertItems()) titles << i.title;
    QCOMPARE(titles, items);
  }

  void panelClosedWhileTurnOnWaitsShowsNothing() {
    signIn(S("owner"));
    auto backend = std::make_unique<SlowNotifyBackend>();
    SlowNotifyBackend* slow = backend.get();
    Notify::setBackend(std::move(backend));
    auto* page = show(new QWidget(), 1280);
    showAlertsPanel(page);
    QTRY_VERIFY(openAlertsPanel());
    AlertsPanel* panel = openAlertsPanel();
    QVERIFY(panel->allGoodLabel()->isVisible());
    slow->answer(false);
    QTRY_VERIFY(panel->notifyRow()->turnOnButton()->isVisible());
    // Asked again; the panel closes before the service answers.
    panel->notifyRow()->turnOn();
    QTest::mouseClick(panel->closeButton(), Qt::LeftButton);
    QTRY_VERIFY(!openAlertsPanel());
    slow->answer(true);
    runQueued();
    QVERIFY(slow->shown.isEmpty());
    ToastHost* host = ToastHost::of(page);
    QVERIFY(!host->current() || host->current()->isHidden());
  }

  void anAlertOpensItsPage() {
    signIn(S("owner"));
    StockAlerts::instance()._setSummaryForTest(Row{{"expired_batches", 1}});
    auto* page = show(new QWidget(), 700);
    showAlertsPanel(page);
    QTRY_VERIFY(openAlertsPanel());
    QCOMPARE(openAlertsPanel()->itemRows().size(), 1);
    openAlertsPanel()->openItem(S("expiry"));
    QTRY_COMPARE(root->depth(), 2);
    QCOMPARE(root->top()->objectName(), S("nearExpiryScreen"));
    const AlertsCenter::Page out = AlertsCenter::pageFor(S("out"));
    QCOMPARE(out.id, PageId::medicines);
    std::unique_ptr<QWidget> owned(Pages::make(out.id, out.args));
    // The alert opens the catalogue's own list, filtered to what the alert is about.
    auto* meds = owned->findChild<MedicinesView*>();
    QVERIFY(meds);
    QCOMPARE(meds->filter(), S("out"));
  }

  void nothingIsClipped() {
    signIn(S("owner"));
    seedShop();
    auto* dash = show(new DashboardScreen(), 1366);
    QTRY_VERIFY(dash->body());
    window->setObjectName(S("dashboard"));
    CHECK_NO_CLIPPED_TEXT(window.get());
    auto* reports = show(new ReportsScreen(), 1366);
    QTRY_VERIFY(reports->view()->hasData());
    window->setObjectName(S("reports"));
    CHECK_NO_CLIPPED_TEXT(window.get());
  }
};

QTEST_MAIN(TstDashboard)
#include "tst_dashboard.moc"
