// The Home page, the Reports page and the alert bell as the shop's people meet them in the
// program's window: signed in, at the widths of a small and a large window.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

#include "core/data_bus.h"
#include "core/lang.h"
#include "data/app_db.h"
#include "data/repo/settings.h"
#include "screens/dashboard/dashboard_screen.h"
#include "screens/dashboard/reports_screen.h"
#include "screens/dashboard/stock_alert_box.h"
#include "screens/shared/seg_buttons.h"
#include "screens/nav/pages.h"
#include "screens/selling/sale_detail_screen.h"
#include "screens/shared/sales_common.h"
#include "screens/shell/alert_bell.h"
#include "screens/shell/header_chip.h"
#include "screens/shell/home_shell.h"
#include "screens/stock/batch_tile.h"
#include "screens/stock/inventory_screen.h"
#include "screens/stock/medicines_view.h"
#include "services/notify.h"
#include "services/session.h"
#include "services/stock_alerts.h"
#include "support/app_window.h"
#include "support/future_wait.h"
#include "support/look_check.h"
#include "support/moved_figures.h"
#include "support/recording_notify_backend.h"
#include "support/seed.h"
#include "support/short_delays.h"
#include "widgets/charts/sales_chart.h"
#include "widgets/feedback/async_view.h"
#include "widgets/feedback/toast.h"
#include "widgets/forms/range_chips.h"
#include "widgets/layout/app_card.h"
#include "widgets/text/elide_label.h"
#include "widgets/text/one_line.h"
#include "widgets/text/two_line.h"
#include "widgets/tiles/figure_tile.h"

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
    if (!promise) return;
    promise->addResult(on);
    promise->finish();
  }
  std::shared_ptr<QPromise<bool>> promise;
  QList<Notification> shown;
};

// The value of the figure tile labelled `label` below root (labels of key figures show in capitals).
QString figure(QWidget* root, const QString& label) {
  for (FigureTile* t : root->findChildren<FigureTile*>())
    if (t->labelLabel()->text().compare(label, Qt::CaseInsensitive) == 0) return t->valueLabel()->text();
  return QStringLiteral("(no tile %1)").arg(label);
}

const QStringList kCashier{"sales", "sales.add", "customers"};
const QStringList kReportsNoCost{"reports", "inventory"};
}  // namespace

class TstDashboard : public QObject {
  Q_OBJECT
  std::unique_ptr<AppWindow> app;

  // The program in a window of this size on 20 March 2026, not started yet: the test puts the
  // shop's records in first, as they are there before anyone signs in.
  void prepare(int width, int height = 820) {
    app = std::make_unique<AppWindow>(QSize(width, height), S("offline"), QDate(2026, 3, 20), AppWindow::Start::later);
  }

  // Starts the program and signs in as the owner (no rights given) or as a cashier with these.
  void signIn(const QStringList& rights = {}) {
    app->start();
    QVERIFY2(app->signInWithRights(rights), qPrintable(app->lastMiss()));
    QVERIFY(app->waitForSync());
  }

  DashboardScreen* home() { return app->home(); }

  // The Reports page, opened as its menu entry opens it, once its figures show with every row of
  // its lists (or, without the right to see them, once it shows).
  ReportsScreen* reports() {
    auto* page = app->open<ReportsScreen>(PageId::reports);
    if (!page) return nullptr;
    if (page->view() && !QTest::qWaitFor([page] { return page->view()->hasData() && reportMade(page); }, 15000))
      return nullptr;
    runQueued();
    return page;
  }

  static bool reportMade(QWidget* page) {
    auto* body = page->findChild<ReportBody*>();
    return body && body->complete();
  }

  // The alert bell the window shows now: the header's chip on the wide layout, the Home page's
  // round button on the narrow one.
  AlertBell* bell() { return app->find<AlertBell>(S("alertBell")); }

  // A medicine out of stock, one in stock, and today's sale of 1000 that cost 765.40.
  void seedShop() {
    Seed::medicine(S("Brufen"));
    const QString m = Seed::medicine(S("Panadol"), 1000);
    const QString b = Seed::batch(m, 100, Seed::day(400), 0, 765.4);
    Seed::sale({}, Seed::day(0) + S(" 09:00:00"), 1000, 1000, {{m, 1, 1000, 765.4, b}});
  }

  // The body as it stands looks as one built afresh from that reply, as large, on a page over
  // Home: compared from the alerts down, as over Home the greeting's head shows a back arrow.
  void looksAsBuiltAfresh(DashboardScreen* dash, DashboardBody* body, const Row& reply) {
    runQueued();
    auto* alerts = body->findChild<StockAlertBox*>();
    QVERIFY(alerts && alerts->isVisible());
    const int top = alerts->mapTo(body, QPoint(0, 0)).y();
    const QImage inPlace = body->grab(QRect(0, top, body->width(), body->height() - top)).toImage();
    auto* page = new QWidget();
    auto* lay = new QVBoxLayout(page);
    lay->setContentsMargins(0, 0, 0, 0);
    auto* fresh = new DashboardBody(dash, reply);
    fresh->setFixedSize(body->size());
    lay->addWidget(fresh, 0, Qt::AlignLeft | Qt::AlignTop);
    app->showOver(page);
    QTRY_VERIFY(fresh->isVisible());
    runQueued();
    QCOMPARE(fresh->grab(QRect(0, top, fresh->width(), fresh->height() - top)).toImage(), inPlace);
  }

private slots:
  void cleanup() {
    app.reset();
    Notify::setBackend(nullptr);
    // The next window's shop has the same id over other records: it starts with no counts seen.
    StockAlerts::instance()._resetForTest();
  }

  void dashboardShowsWhatRightsAllow_data() {
    QTest::addColumn<QStringList>("rights");
    QTest::addColumn<int>("width");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("hidden");
    QTest::newRow("owner narrow") << QStringList() << 700
                                  << QStringList{"Rs 1,000", "1 bill", "23.5% margin",
                                                 "1 medicine is out of stock", "Sales by day", "Top medicines",
                                                 "Recent sales", "Last 7 days", "New sale", "Add stock", "Quotation",
                                                 "Receive payment"}
                                  << QStringList{"Margin 23.5%", "1 bills"};
    // The margin is rounded as on the narrow page and in Reports.
    QTest::newRow("owner wide") << QStringList() << 1280
                                << QStringList{"Hello, Ali", "Rs 1,000", "Margin 23.5%", "Sales, last 7 days",
                                               "Udhaar to receive", "Stock alerts", "Top medicines", "Recent sales",
                                               "New Sale", "1 medicine is out of stock"}
                                << QStringList{"23.5% margin"};
    QTest::newRow("cashier narrow") << kCashier << 700 << QStringList{"1 bill", "Recent sales", "New sale"}
                                    << QStringList{"Last 7 days", "Sales by day", "Top medicines", "Needs attention",
                                                   "Stock", "Quotation", "Add stock"};
    QTest::newRow("cashier wide") << kCashier << 1280
                                  << QStringList{"Today's sales", "1", "Udhaar to receive", "Recent sales", "New Sale"}
                                  << QStringList{"Sales, last 7 days", "Sales by day", "Stock alerts"};
    QTest::newRow("reports without cost narrow")
        << kReportsNoCost << 700
        << QStringList{"Rs 1,000", "Last 7 days", "batches to remove", "1 medicine is out of stock"}
        << QStringList{"23.5% margin", "STOCK VALUE", "PROFIT", "New sale"};
    QTest::newRow("reports without cost wide")
        << kReportsNoCost << 1280 << QStringList{"Sales, last 7 days", "Udhaar to receive"}
        << QStringList{"Margin 23.5%", "Profit, last 7 days", "Recent sales"};
  }
  void dashboardShowsWhatRightsAllow() {
    QFETCH(QStringList, rights);
    QFETCH(int, width);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, hidden);
    prepare(width);
    seedShop();
    signIn(rights);
    DashboardScreen* dash = home();
    QVERIFY2(dash, qPrintable(app->lastMiss()));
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
    prepare(1280);
    app->service().user(AppWindow::kOwnerEmail)->name = name;
    signIn();
    DashboardScreen* dash = home();
    QVERIFY2(dash, qPrintable(app->lastMiss()));
    QVERIFY2(shownTexts(dash).contains(greeting), qPrintable(shownTexts(dash).join(S(" | "))));
  }

  void anEmptyShopShowsZeros() {
    prepare(700);
    signIn();
    DashboardScreen* dash = home();
    QVERIFY2(dash, qPrintable(app->lastMiss()));
    const QStringList texts = shownTexts(dash);
    QVERIFY(texts.contains(S("0 bills")));
    QVERIFY(texts.contains(S("No sales")));
    QVERIFY(shown<StockAlertBox>(dash).isEmpty());
    // The chart still has one empty day per day of the period.
    auto* chart = dash->findChild<SalesChart*>();
    QVERIFY(chart);
    QCOMPARE(chart->values(), QList<double>(7, 0.0));

    app->resize(QSize(1280, 820));
    ReportsScreen* page = reports();
    QVERIFY2(page, qPrintable(app->lastMiss()));
    const QStringList rt = shownTexts(page);
    QVERIFY(rt.contains(S("No sales in these dates")));
    QVERIFY(rt.contains(S("All paid to suppliers")));
    QVERIFY(shown<SalesChart>(page).isEmpty());
  }

  // In Roman Urdu the purchases' figure is named for what it is, the whole paid to suppliers,
  // not as if nothing were owed to them.
  void thePaidToSuppliersFigureSaysWhatItIs() {
    prepare(1280);
    signIn();
    Lang::instance().set(S("ur")).waitForFinished();
    ReportsScreen* page = reports();
    QVERIFY2(page, qPrintable(app->lastMiss()));
    const QStringList texts = shownTexts(page);
    Lang::instance().set(S("en")).waitForFinished();
    QVERIFY2(texts.contains(S("Suppliers ko kul adaigi")), qPrintable(texts.join(S(" | "))));
  }

  void periodAndResizeKeepTheReply() {
    prepare(700);
    seedShop();
    signIn();
    DashboardScreen* dash = home();
    QVERIFY2(dash, qPrintable(app->lastMiss()));
    AsyncView* view = dash->view();
    const int generation = view->generation();
    QVERIFY(dash->topBar()->isVisible());
    app->resize(QSize(1280, 820));
    QTRY_VERIFY(static_cast<DashboardBody*>(dash->body())->wideArrangement());
    QVERIFY(!dash->topBar()->isVisible());
    QCOMPARE(dash->view(), view);
    QCOMPARE(view->generation(), generation);
    // The selected chip loads the period again; the other changes it.
    QVERIFY2(app->click(S("daysChip30")), qPrintable(app->lastMiss()));
    QCOMPARE(dash->days(), 30);
    // The chart in sight: the narrow arrangement keeps its own, filled when it shows again.
    QTRY_VERIFY(!dash->view()->loading() && shown<SalesChart>(dash).size() == 1 &&
                shown<SalesChart>(dash).first()->values().size() == 30);
    QCOMPARE(shown<SalesChart>(dash).first()->labels().value(0), S("19 Feb"));
    app->resize(QSize(700, 820));
    QTRY_VERIFY(!static_cast<DashboardBody*>(dash->body())->wideArrangement());
    QTRY_VERIFY(shownTexts(dash).contains(S("Last 30 days")));
  }

  // Changing the period keeps the page where the user was reading: the chart's chips sit well
  // down the desktop arrangement.
  void periodChangeKeepsTheScroll() {
    prepare(1280, 600);
    seedShop();
    signIn();
    DashboardScreen* dash = home();
    QVERIFY2(dash, qPrintable(app->lastMiss()));
    QList<QScrollArea*> scrolls = shown<QScrollArea>(dash->body(), S("dashboardScroll"));
    QCOMPARE(scrolls.size(), 1);
    QScrollArea* scroll = scrolls.first();
    auto* chip30 = app->find<QPushButton>(S("daysChip30"));
    QVERIFY2(chip30, qPrintable(app->lastMiss()));
    QTRY_VERIFY(scroll->verticalScrollBar()->maximum() > 0);
    // Scrolled so far that the chip stands at the top of the page.
    scroll->verticalScrollBar()->setValue(chip30->mapTo(scroll->widget(), QPoint(0, 0)).y());
    const int kept = scroll->verticalScrollBar()->value();
    QVERIFY(kept > 0);
    QTest::mouseClick(chip30, Qt::LeftButton);
    QCOMPARE(dash->days(), 30);
    QTRY_VERIFY(dash->body() && dash->findChild<SalesChart*>() && dash->findChild<SalesChart*>()->values().size() == 30);
    QTRY_VERIFY(!dash->view()->loading());
    scrolls = shown<QScrollArea>(dash->body(), S("dashboardScroll"));
    QCOMPARE(scrolls.size(), 1);
    QTRY_COMPARE(scrolls.first()->verticalScrollBar()->value(), kept);
  }

  // A new period loads while the page stands with the busy sign over it, and its figures and
  // words then show in the widgets already made, looking as a page built for that period.
  void aNewPeriodFillsTheSameWidgets_data() {
    QTest::addColumn<int>("width");
    QTest::newRow("narrow") << 700;
    QTest::newRow("wide") << 1280;
  }
  void aNewPeriodFillsTheSameWidgets() {
    QFETCH(int, width);
    prepare(width);
    seedShop();
    signIn();
    DashboardScreen* dash = home();
    QVERIFY2(dash, qPrintable(app->lastMiss()));
    auto* body = static_cast<DashboardBody*>(dash->body());
    QWidget* content = body->content();
    if (body->wideArrangement()) {
      QVERIFY2(app->click(S("daysChip30")), qPrintable(app->lastMiss()));
    } else {
      auto* picker = app->find<SegButtons>(S("daysPicker"));
      QVERIFY2(picker && picker->buttonFor(30), qPrintable(app->lastMiss()));
      QTest::mouseClick(picker->buttonFor(30), Qt::LeftButton);
    }
    QCOMPARE(dash->days(), 30);
    QVERIFY(dash->view()->loading() && body->isVisible());
    QVERIFY(dash->view()->busySign() && dash->view()->busySign()->isVisible());
    QTRY_VERIFY(!dash->view()->loading() && body->isVisible());
    QVERIFY(!dash->view()->busySign()->isVisible());
    QCOMPARE(dash->body(), body);
    QCOMPARE(body->content(), content);
    QVERIFY(shownTexts(dash).contains(body->wideArrangement() ? S("Sales, last 30 days") : S("Last 30 days")));
    QCOMPARE(dash->findChild<SalesChart*>()->values().size(), 30);
    looksAsBuiltAfresh(dash, body, body->reply());
  }

  void changesWhileHiddenLoadOnceShownIntoTheSameWidgets() {
    prepare(1280);
    const QString brufen = Seed::medicine(S("Brufen"));
    const QString m = Seed::medicine(S("Panadol"), 1000);
    const QString b = Seed::batch(m, 100, Seed::day(400), 0, 765.4);
    Seed::sale({}, Seed::day(0) + S(" 09:00:00"), 1000, 1000, {{m, 1, 1000, 765.4, b}});
    signIn();
    DashboardScreen* dash = home();
    QVERIFY2(dash, qPrintable(app->lastMiss()));
    auto* body = static_cast<DashboardBody*>(dash->body());
    QWidget* content = body->content();
    const int generation = dash->view()->generation();
    QVERIFY(shownTexts(dash).contains(S("1 medicine is out of stock")));
    // The sales tab in front: the changes meanwhile load nothing until Home is back.
    app->key(Qt::Key_F3);
    QTRY_VERIFY(!dash->isVisible());
    Seed::batch(brufen, 50, Seed::day(400));
    DataBus::instance().bump();
    runQueued();
    QCOMPARE(dash->view()->generation(), generation);
    app->key(Qt::Key_F1);
    QTRY_VERIFY(dash->isVisible());
    QTRY_COMPARE(dash->view()->generation(), generation + 1);
    QTRY_VERIFY(!shownTexts(dash).contains(S("1 medicine is out of stock")));
    QVERIFY(shownTexts(dash).contains(S("Rs 1,000")));
    QCOMPARE(dash->body(), body);
    QCOMPARE(body->content(), content);
  }

  void aNewerReplyInPlaceLooksAsBuiltAfresh_data() {
    QTest::addColumn<bool>("onReports");
    QTest::addColumn<int>("width");
    QTest::newRow("dashboard narrow") << false << 700;
    QTest::newRow("dashboard wide") << false << 1280;
    QTest::newRow("reports") << true << 1280;
  }
  void aNewerReplyInPlaceLooksAsBuiltAfresh() {
    QFETCH(bool, onReports);
    QFETCH(int, width);
    prepare(width);
    seedShop();
    Seed::medicine(S("Disprin"));  // two out of stock: the alert's figure moves too
    signIn();
    if (onReports) {
      ReportsScreen* page = reports();
      QVERIFY2(page, qPrintable(app->lastMiss()));
      auto* body = page->findChild<ReportBody*>();
      const Row moved = asMap(movedFigures(page->view()->data()));
      QCOMPARE(ReportBody::shapeOf(moved), body->shape());
      body->setReply(moved);
      QVERIFY(shownTexts(page).contains(S("Rs 1,001")));
      runQueued();
      const QImage inPlace = body->grab().toImage();
      // The same page whose first reply is the newer one, where the menu shows the page.
      auto* fresh = new ReportsScreen();
      fresh->view()->setLoad([moved] { return QtFuture::makeReadyFuture(QVariant(moved)); });
      app->show(fresh, PageId::reports);
      QTRY_VERIFY(fresh->view()->hasData() && reportMade(fresh));
      runQueued();
      QCOMPARE(fresh->findChild<ReportBody*>()->grab().toImage(), inPlace);
      return;
    }
    DashboardScreen* dash = home();
    QVERIFY2(dash, qPrintable(app->lastMiss()));
    auto* body = static_cast<DashboardBody*>(dash->body());
    QWidget* content = body->content();
    const Row moved = asMap(movedFigures(body->reply()));
    body->setReply(moved);
    QCOMPARE(body->content(), content);
    QVERIFY(shownTexts(dash).contains(S("Rs 1,001")));
    QVERIFY(shownTexts(dash).contains(S("3 medicines are out of stock")));
    looksAsBuiltAfresh(dash, body, moved);
  }

  // Home's parts below the window, and the wide chart band's cards, come in the turns after the
  // rest, so the turn its figures arrive in stays short; made after a newer reply, they show the
  // newer figures, and the band holds its height from the start.
  void laterPartsComeWithTheNewestFigures_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("part");
    QTest::newRow("narrow, recent sales") << QSize(420, 600) << "recentSales";
    QTest::newRow("wide, best sellers") << QSize(1366, 820) << "topMedicines";
  }
  void laterPartsComeWithTheNewestFigures() {
    QFETCH(QSize, size);
    QFETCH(QString, part);
    prepare(size.width(), size.height());
    seedShop();
    signIn();
    DashboardScreen* dash = home();
    QVERIFY2(dash, qPrintable(app->lastMiss()));
    const Row first = static_cast<DashboardBody*>(dash->body())->reply();
    auto* page = new QWidget();
    auto* lay = new QVBoxLayout(page);
    lay->setContentsMargins(0, 0, 0, 0);
    auto* body = new DashboardBody(dash, first, page);
    lay->addWidget(body);
    QVERIFY(!body->findChild<QWidget*>(part));
    const QWidget* band = body->findChild<QWidget*>(S("chartBand"));
    const int bandHeight = band ? band->maximumHeight() : 0;
    body->setReply(asMap(movedFigures(first)));
    app->showOver(page);
    QWidget* made = nullptr;
    QTRY_VERIFY((made = body->findChild<QWidget*>(part)) && made->isVisible());
    const QStringList texts = shownTexts(made);
    QVERIFY2(texts.contains(S("Rs 1,001")), qPrintable(texts.join(S(" | "))));
    if (band) QCOMPARE(band->height(), bandHeight);
  }

  // A busy day's count of bills is grouped in thousands like every other figure, on Home and in
  // Reports.
  void billCountsAreGroupedInThousands() {
    prepare(700);
    onDb([](Db& db) {
      db.run(S("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 1234) "
               "INSERT INTO sales (uid, no, date, subtotal, discount, tax, total, paid, customer_name, customer_phone, "
               "note, created_at) SELECT 'bulk' || x, x, ? || ' 09:00:00', 1, 0, 0, 1, 1, '', '', '', ? FROM c"),
             {Seed::day(0), Seed::day(0) + S(" 09:00:00")});
    });
    signIn();
    DashboardScreen* dash = home();
    QVERIFY2(dash, qPrintable(app->lastMiss()));
    QVERIFY2(shownTexts(dash).contains(S("1,234 bills")), qPrintable(shownTexts(dash).join(S(" | "))));
    ReportsScreen* page = reports();
    QVERIFY2(page, qPrintable(app->lastMiss()));
    QVERIFY2(shownTexts(page).contains(S("1,234 bills")), qPrintable(shownTexts(page).join(S(" | "))));
  }

  void reportsFollowRights_data() {
    QTest::addColumn<QStringList>("rights");
    QTest::addColumn<int>("width");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("hidden");
    QTest::newRow("owner narrow") << QStringList() << 700
                                  << QStringList{"23.5% margin", "what the sold stock cost", "Best selling medicines",
                                                 "Day by day", "Stock now", "Full profit and loss statement",
                                                 "1 bill"}
                                  << QStringList{"No sales in these dates", "Sales by staff", "1 bills"};
    QTest::newRow("owner wide") << QStringList() << 1280 << QStringList{"23.5% margin", "Money received"}
                                << QStringList{};
    QTest::newRow("cashier") << kCashier << 700 << QStringList{"No access"} << QStringList{"Day by day"};
    QTest::newRow("reports without cost") << kReportsNoCost << 1280 << QStringList{"Day by day", "batches"}
                                          << QStringList{"23.5% margin", "what the sold stock cost",
                                                         "Full profit and loss statement"};
  }
  void reportsFollowRights() {
    QFETCH(QStringList, rights);
    QFETCH(int, width);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, hidden);
    prepare(width);
    seedShop();
    signIn(rights);
    ReportsScreen* page = reports();
    QVERIFY2(page, qPrintable(app->lastMiss()));
    const QStringList texts = shownTexts(page);
    for (const QString& t : shown) QVERIFY2(texts.contains(t), qPrintable(t + S(" missing in: ") + texts.join(S(" | "))));
    for (const QString& t : hidden) QVERIFY2(!texts.contains(t), qPrintable(t + S(" shown")));
  }

  // Under All the chart holds the last 31 days with sales and the day-by-day list the last 62,
  // and each says which.
  void seventyDaysOfSales_data() {
    QTest::addColumn<int>("width");
    QTest::newRow("wide") << 1280;
    QTest::newRow("narrow") << 420;
  }
  void seventyDaysOfSales() {
    QFETCH(int, width);
    prepare(width, width < 900 ? 600 : 820);
    const QString m = Seed::medicine(S("Panadol"));
    const QString b = Seed::batch(m, 1000, Seed::day(400));
    for (int d = 0; d < 70; ++d) Seed::sale({}, Seed::day(-d) + S(" 10:00:00"), 10 + d, 10 + d, {{m, 1, 10.0 + d, 5, b}});
    signIn();
    ReportsScreen* page = reports();
    QVERIFY2(page, qPrintable(app->lastMiss()));
    // The period chips' "All" choice, as the owner picks it.
    QPushButton* all = nullptr;
    for (QPushButton* chip : page->chips()->chips())
      if (chip->text() == S("All")) all = chip;
    QVERIFY(all);
    QTest::mouseClick(all, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(shown<QWidget>(page, S("dayRow")).size(), 62, 15000);
    QList<SalesChart*> charts = shown<SalesChart>(page);
    QCOMPARE(charts.size(), 1);
    QCOMPARE(charts.first()->values().size(), 31);
    QCOMPARE(charts.first()->values().last(), 10.0);
    auto* caption = page->findChild<QLabel*>(S("reportChartDays"));
    QVERIFY(caption && caption->isVisibleTo(page));
    QCOMPARE(caption->text(), S("The last 31 days with sales, 18 Feb 2026 to 20 Mar 2026"));
    // The day-by-day list holds the newest 62 days too, and says so.
    auto* listed = page->findChild<QLabel*>(S("dayByDayDays"));
    QVERIFY(listed && listed->isVisibleTo(page));
    QCOMPARE(listed->text(), S("The last 62 days with sales, 18 Jan 2026 to 20 Mar 2026"));
    QStringList rowTexts;
    for (QLabel* l : shown<QWidget>(page, S("dayRow")).first()->findChildren<QLabel*>()) rowTexts << l->text();
    QVERIFY2(rowTexts.join(S(" ")).contains(S("18 Jan 2026")), qPrintable(rowTexts.join(S(" | "))));
  }

  // Another period keeps the report standing, with the busy sign over it, until the new figures
  // are in; then its period line says which they are.
  void aNewPeriodKeepsTheReportStanding_data() {
    QTest::addColumn<int>("width");
    QTest::newRow("narrow") << 420;
    QTest::newRow("wide") << 1280;
  }
  void aNewPeriodKeepsTheReportStanding() {
    QFETCH(int, width);
    prepare(width);
    seedShop();
    signIn();
    ReportsScreen* page = reports();
    QVERIFY2(page, qPrintable(app->lastMiss()));
    auto* body = page->findChild<ReportBody*>(S("reportBody"));
    QVERIFY(body && body->isVisible());
    QPushButton* all = nullptr;
    for (QPushButton* chip : page->chips()->chips())
      if (chip->text() == S("All")) all = chip;
    QVERIFY(all);
    QTest::mouseClick(all, Qt::LeftButton);
    QVERIFY(page->view()->loading());
    QVERIFY(body->isVisible());
    QVERIFY(page->view()->busySign() && page->view()->busySign()->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!page->view()->loading(), 15000);
    QVERIFY(!page->view()->busySign()->isVisible());
    QTRY_VERIFY(shownTexts(page).contains(S("All dates")));
  }

  // The bell counts the kinds of alert the shop's stock has, on the header's chip and on the
  // narrow Home page's button alike.
  void bellCountsKindsOfAlert_data() {
    QTest::addColumn<int>("out");
    QTest::addColumn<int>("low");
    QTest::addColumn<int>("expiring");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("tone");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("out and expiring") << 3 << 0 << 5 << 2 << int(Tone::bad)
                                      << QStringList{"3 medicines out of stock", "5 batches expire within 60 days"};
    QTest::newRow("low alone") << 0 << 4 << 0 << 1 << int(Tone::warn) << QStringList{"4 medicines running low"};
    QTest::newRow("nothing") << 0 << 0 << 0 << 0 << int(Tone::ok) << QStringList{};
  }
  void bellCountsKindsOfAlert() {
    QFETCH(int, out);
    QFETCH(int, low);
    QFETCH(int, expiring);
    QFETCH(int, count);
    QFETCH(int, tone);
    QFETCH(QStringList, items);
    prepare(1280);
    for (int i = 0; i < out; ++i) Seed::medicine(S("Out %1").arg(i));
    for (int i = 0; i < low; ++i) Seed::batch(Seed::medicine(S("Low %1").arg(i)), 5, Seed::day(400));
    const QString plenty = Seed::medicine(S("Plenty"));
    Seed::batch(plenty, 500, Seed::day(400), 0, 0, S("P0"));
    for (int i = 0; i < expiring; ++i) Seed::batch(plenty, 100, Seed::day(20), 0, 0, S("E%1").arg(i));
    signIn();
    AlertBell* chipBell = bell();
    QVERIFY2(chipBell && chipBell->chip(), qPrintable(app->lastMiss()));
    QTRY_COMPARE(chipBell->count(), count);
    QCOMPARE(int(chipBell->tone()), tone);
    QCOMPARE(chipBell->chip()->count(), count);
    app->resize(QSize(700, 820));
    QVERIFY2(home(), qPrintable(app->lastMiss()));
    AlertBell* iconBell = bell();
    QVERIFY2(iconBell && iconBell->button(), qPrintable(app->lastMiss()));
    QCOMPARE(iconBell->count(), count);
    QCOMPARE(int(iconBell->tone()), tone);
    QVERIFY2(app->click(S("alertBellButton")), qPrintable(app->lastMiss()));
    QTRY_VERIFY(openAlertsPanel());
    QStringList titles;
    if (items.isEmpty()) QTRY_VERIFY(openAlertsPanel()->allGoodLabel()->isVisible());
    for (QLabel* l : shown<QLabel>(openAlertsPanel(), S("alertItemTitle"))) titles << l->text();
    QCOMPARE(titles, items);
  }

  // A medicine out of stock is not running low as well: Home's box and tiles, the bell's panel,
  // Inventory's tiles and the headings of its low-stock list, and Reports count the two kinds
  // apart, the same medicines under the same words; Home's out-of-stock row opens the list of those.
  void outOfStockAndRunningLowAreCountedApart_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("wide") << QSize(1366, 820);
    QTest::newRow("narrow") << QSize(420, 600);
  }
  void outOfStockAndRunningLowAreCountedApart() {
    QFETCH(QSize, size);
    app = std::make_unique<AppWindow>(size, S("offline"), QDate(2026, 3, 20), AppWindow::Start::later);
    Seed::medicine(S("Brufen"));
    Seed::batch(Seed::medicine(S("Calpol")), 5, Seed::day(400));
    Seed::batch(Seed::medicine(S("Panadol")), 100, Seed::day(400));
    signIn();
    DashboardScreen* dash = home();
    QVERIFY2(dash, qPrintable(app->lastMiss()));
    QStringList box;
    for (QLabel* l : shown<QLabel>(dash, S("stockAlertText"))) box << l->text();
    QCOMPARE(box, (QStringList{S("1 medicine is out of stock"), S("1 medicine is running low")}));
    QCOMPARE(figure(dash, S("Low stock")), S("1"));

    QVERIFY2(size.width() < 900 ? app->click(S("alertBellButton")) : app->clickOn(S("alertBellChip")),
             qPrintable(app->lastMiss()));
    QTRY_VERIFY(openAlertsPanel());
    QStringList titles;
    QTRY_COMPARE(openAlertsPanel()->itemRows().size(), 2);
    for (QLabel* l : shown<QLabel>(openAlertsPanel(), S("alertItemTitle"))) titles << l->text();
    QCOMPARE(titles, (QStringList{S("1 medicine out of stock"), S("1 medicine running low")}));
    QTest::mouseClick(openAlertsPanel()->closeButton(), Qt::LeftButton);
    QTRY_VERIFY(!openAlertsPanel());

    QList<QWidget*> rows = shown<QWidget>(dash, S("stockAlertRow"));
    QCOMPARE(rows.size(), 2);
    QVERIFY2(app->clickOn(rows.first()), qPrintable(app->lastMiss()));
    QTRY_VERIFY(app->pageOverShell() && app->pageOverShell()->findChild<MedicinesView*>());
    QCOMPARE(app->pageOverShell()->findChild<MedicinesView*>()->filter(), S("out"));

    auto* inventory = app->open<InventoryScreen>(PageId::inventory);
    QVERIFY2(inventory, qPrintable(app->lastMiss()));
    StockSummaryStrip* strip = nullptr;
    QTRY_VERIFY((strip = inventory->findChild<StockSummaryStrip*>()));
    QList<QPair<QString, QString>> cards = strip->cards();
    QVERIFY(cards.contains(qMakePair(S("Low stock"), S("1"))));
    QVERIFY(cards.contains(qMakePair(S("Out of stock"), S("1"))));
    // Its low-stock tab lists both to reorder, each under its own heading and count.
    QStringList low;
    QTRY_COMPARE(shown<AppCard>(inventory, S("lowRow")).size(), 2);
    for (AppCard* row : shown<AppCard>(inventory, S("lowRow"))) low << row->findChild<TwoLine*>()->titleLabel()->text();
    QCOMPARE(low, (QStringList{S("Brufen"), S("Calpol")}));
    QCOMPARE(shown<QLabel>(inventory, S("outHeading")).value(0)->text(), S("Out of stock (1)"));
    QCOMPARE(shown<QLabel>(inventory, S("lowHeading")).value(0)->text(), S("Low stock (1)"));

    ReportsScreen* page = reports();
    QVERIFY2(page, qPrintable(app->lastMiss()));
    QCOMPARE(figure(page, S("Low stock")), S("1"));
  }

  // A stock alert counts the medicines that have just come among the running low or the out of
  // stock and names those, not the ones that were there before.
  void aStockAlertNamesWhatItCounts_data() {
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("alert");
    QTest::newRow("running low") << "3" << "A medicine is now running low";
    QTest::newRow("out of stock") << "0" << "A medicine is now out of stock";
  }
  void aStockAlertNamesWhatItCounts() {
    QFETCH(QString, left);
    QFETCH(QString, alert);
    ShortDelays quick(25);
    auto backend = std::make_unique<RecordingNotifyBackend>();
    RecordingNotifyBackend* rec = backend.get();
    Notify::setBackend(std::move(backend));
    prepare(1366);
    Seed::medicine(S("Brufen"));
    Seed::batch(Seed::medicine(S("Calpol")), 5, Seed::day(400), 0, 0, S("C1"));
    Seed::batch(Seed::medicine(S("Amoxil")), 50, Seed::day(400), 0, 0, S("A1"));
    signIn();
    // The first check after signing in only records what it sees.
    QTRY_VERIFY_WITH_TIMEOUT(!AppDb::call([] {
                               return Repo::getSettings().value(
                                   StockAlerts::settingKey(Session::instance().setting(S("shop_id"))));
                             }).isEmpty(),
                             15000);
    QVERIFY2(app->openMenuEntry(S("Inventory")) && app->click(S("chip_3")), qPrintable(app->lastMiss()));
    BatchTile* amoxil = nullptr;
    QTRY_VERIFY([&] {
      for (BatchTile* t : shown<BatchTile>(app->window()))
        if (t->batch().value(S("name")).toString() == S("Amoxil")) amoxil = t;
      return amoxil != nullptr;
    }());
    QVERIFY2(app->clickOn(amoxil) && app->click(S("countBatch")) && app->fill(S("unitsOnShelf"), left) &&
                 app->click(S("confirm")),
             qPrintable(app->lastMiss()));
    QTRY_COMPARE_WITH_TIMEOUT(app->toastText(), alert + S(": Amoxil"), 15000);
    QTRY_COMPARE(rec->shown.size(), 1);
    QCOMPARE(rec->shown[0].title, alert);
    QCOMPARE(rec->shown[0].body, S("Amoxil"));
  }

  void panelClosedWhileTurnOnWaitsShowsNothing() {
    auto backend = std::make_unique<SlowNotifyBackend>();
    SlowNotifyBackend* slow = backend.get();
    Notify::setBackend(std::move(backend));
    prepare(1280);
    signIn();
    QVERIFY2(app->clickOn(S("alertBellChip")), qPrintable(app->lastMiss()));
    QTRY_VERIFY(openAlertsPanel());
    AlertsPanel* panel = openAlertsPanel();
    QVERIFY(panel->allGoodLabel()->isVisible());
    slow->answer(false);
    QTRY_VERIFY(panel->notifyRow()->turnOnButton()->isVisible());
    // Asked again; the panel closes before the service answers.
    QTest::mouseClick(panel->notifyRow()->turnOnButton(), Qt::LeftButton);
    QTest::mouseClick(panel->closeButton(), Qt::LeftButton);
    QTRY_VERIFY(!openAlertsPanel());
    slow->answer(true);
    runQueued();
    QVERIFY(slow->shown.isEmpty());
    QCOMPARE(app->toastText(), QString());
  }

  // An alert of the panel opens the page it is about, from the narrow Home page's bell.
  void anAlertOpensItsPage_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("page");
    QTest::newRow("expired batch") << "expiry" << "nearExpiryScreen";
    QTest::newRow("out of stock") << "out" << "filteredMedicines";
  }
  void anAlertOpensItsPage() {
    QFETCH(QString, kind);
    QFETCH(QString, page);
    prepare(700);
    const QString m = Seed::medicine(S("Panadol"));
    // An expired batch beside a good one: the expiry is the only alert.
    if (kind == QLatin1String("expiry")) {
      Seed::batch(m, 100, Seed::day(-3), 0, 0, S("X1"));
      Seed::batch(m, 100, Seed::day(400), 0, 0, S("G1"));
    }
    signIn();
    QVERIFY2(home(), qPrintable(app->lastMiss()));
    QVERIFY2(app->click(S("alertBellButton")), qPrintable(app->lastMiss()));
    QTRY_VERIFY(openAlertsPanel());
    QTRY_COMPARE(openAlertsPanel()->itemRows().size(), 1);
    QVERIFY2(app->clickOn(S("alertItem_") + kind), qPrintable(app->lastMiss()));
    QTRY_VERIFY(!openAlertsPanel());
    QTRY_VERIFY(app->pageOverShell() && app->pageOverShell()->isVisible());
    QWidget* opened = app->pageOverShell();
    QWidget* named = opened->objectName() == page ? opened : opened->findChild<QWidget*>(page);
    QVERIFY2(named, qPrintable(opened->objectName()));
    // The out-of-stock alert opens the catalogue's own list, filtered to what the alert is about.
    if (kind == QLatin1String("out")) {
      auto* meds = opened->findChild<MedicinesView*>();
      QVERIFY(meds);
      QCOMPARE(meds->filter(), S("out"));
    }
  }

  // Home's recent sales come newest first, each telling what it sold in the level it was sold
  // in (a box, a strip), and a press on one opens that sale, whose way back leads Home again.
  void recentSalesReadAsSoldAndOpen_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("row");  // the name of a sale's row on that layout
    QTest::addColumn<QString>("back");
    QTest::newRow("narrow, Esc") << QSize(420, 600) << "recentSale" << "Esc";
    QTest::newRow("wide, back control") << QSize(1366, 820) << "tableRow" << "back control";
  }
  void recentSalesReadAsSoldAndOpen() {
    QFETCH(QSize, size);
    QFETCH(QString, row);
    QFETCH(QString, back);
    prepare(size.width(), size.height());
    const QString brufen = Seed::medicine(S("Brufen 400"), 2,
                                          {{"pack_unit", "Box"}, {"pack_size", 100}, {"strip_unit", "Strip"}, {"strip_size", 10}});
    const QString disprin = Seed::medicine(S("Disprin"), 2.5, {{"strip_unit", "Strip"}, {"strip_size", 10}});
    const QString b1 = Seed::batch(brufen, 500, Seed::day(400));
    const QString b2 = Seed::batch(disprin, 500, Seed::day(400));
    const QString boxSale = Seed::sale({}, Seed::day(0) + S(" 09:00:00"), 200, 200, {{brufen, 100, 2, 1, b1, 100}});
    Seed::sale({}, Seed::day(0) + S(" 11:30:00"), 25, 25, {{disprin, 10, 2.5, 1, b2, 10}});
    signIn();
    DashboardScreen* dash = home();
    QVERIFY2(dash, qPrintable(app->lastMiss()));
    QList<QWidget*> rows;
    QTRY_COMPARE((rows = shown<QWidget>(dash, row)).size(), 2);
    const auto textsOf = [](QWidget* w) {
      QStringList out;
      for (QLabel* l : w->findChildren<QLabel*>())
        if (l->isVisibleTo(w) && !l->text().isEmpty()) out << l->text();
      return out;
    };
    const QStringList newest = textsOf(rows.at(0)), older = textsOf(rows.at(1));
    QVERIFY2(newest.contains(S("1 Strip x Disprin")), qPrintable(newest.join(S(" | "))));
    QVERIFY2(older.contains(S("1 Box x Brufen 400")), qPrintable(older.join(S(" | "))));

    // The older sale, pressed, opens as its page; the way back leads Home.
    QVERIFY2(app->clickOn(rows.at(1)), qPrintable(app->lastMiss()));
    SaleDetailScreen* detail = nullptr;
    QTRY_VERIFY((detail = qobject_cast<SaleDetailScreen*>(app->pageOverShell())) && detail->isVisible());
    QCOMPARE(detail->uid(), boxSale);
    if (back == QLatin1String("Esc")) {
      app->key(Qt::Key_Escape);
    } else {
      auto* bar = detail->findChild<BackBar*>();
      QVERIFY(bar);
      QTRY_VERIFY(bar->backButton()->isVisible());
      QVERIFY2(app->clickOn(bar->backButton()), qPrintable(app->lastMiss()));
    }
    QTRY_COMPARE(app->pageOverShell(), static_cast<QWidget*>(nullptr));
    QCOMPARE(app->shell()->currentTab(), S("home"));
    QVERIFY(dash->isVisible());
  }

  // A busy shop's days of a million and more: the charts on Home and on Reports label their value
  // axis on round steps, each label whole beside the plot, at both window sizes.
  void aBusyShopsChartReadsWhole_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("1366") << QSize(1366, 820);
    QTest::newRow("420") << QSize(420, 600);
  }
  void aBusyShopsChartReadsWhole() {
    QFETCH(QSize, size);
    prepare(size.width(), size.height());
    const QString m = Seed::medicine(S("Panadol"), 1000);
    const QString b = Seed::batch(m, 5000, Seed::day(400), 0, 700);
    Seed::sale({}, Seed::day(0) + S(" 09:00:00"), 1333000, 1333000, {{m, 1333, 1000, 700, b}});
    Seed::sale({}, Seed::day(-1) + S(" 09:00:00"), 402000, 402000, {{m, 402, 1000, 700, b}});
    signIn();
    const auto checkCharts = [&](QWidget* page) {
      QList<SalesChart*> charts;
      QTRY_VERIFY_WITH_TIMEOUT(!(charts = shown<SalesChart>(page)).isEmpty(), 10000);
      for (SalesChart* chart : charts) {
        for (QWidget* p = chart->parentWidget(); p; p = p->parentWidget())
          if (auto* area = qobject_cast<QScrollArea*>(p); area && area->widget() && area->widget()->isAncestorOf(chart))
            area->ensureWidgetVisible(chart, 0, 0);
        runQueued();
        QWidget* area = chart->area();
        QCOMPARE(SalesChart::layoutFor(chart->values(), int(chart->labels().size()), std::nullopt, area->width(),
                                       area->height(), area->font())
                     .valueLabels,
                 (QStringList{S("0"), S("500k"), S("1M"), S("1.5M")}));
      }
      QStringList faults;
      for (const QString& f : lookFaults(app->window()))
        if (f.contains(S("salesChart"))) faults << f;
      QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    };
    DashboardScreen* dash = home();
    QVERIFY2(dash, qPrintable(app->lastMiss()));
    checkCharts(dash);
    if (QTest::currentTestFailed()) return;
    ReportsScreen* page = reports();
    QVERIFY2(page, qPrintable(app->lastMiss()));
    checkCharts(page);
  }

  void nothingIsClipped() {
    prepare(1366);
    seedShop();
    signIn();
    QVERIFY2(home(), qPrintable(app->lastMiss()));
    QStringList faults = lookFaults(app->window());
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    QVERIFY2(reports(), qPrintable(app->lastMiss()));
    faults = lookFaults(app->window());
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
  }
};

QTEST_MAIN(TstDashboard)
#include "tst_dashboard.moc"
