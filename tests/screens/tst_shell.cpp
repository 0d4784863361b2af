#include <QAction>
#include <QFileInfo>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

#include "core/api_exception.h"
#include "core/clock.h"
#include "core/data_bus.h"
#include "core/futures.h"
#include "core/lang.h"
#include "data/app_db.h"
#include "data/db.h"
#include "screens/shell/alert_bell.h"
#include "screens/shell/alerts_center.h"
#include "screens/root/navigator.h"
#include "screens/selling/pos_screen.h"
#include "screens/settings/data_sync_screen.h"
#include "screens/shell/app_drawer.h"
#include "screens/shell/desktop_header.h"
#include "screens/shell/header_chip.h"
#include "screens/shell/home_shell.h"
#include "screens/nav/pages.h"
#include "screens/shell/menu_pages.h"
#include "screens/shell/shell_banners.h"
#include "screens/shell/shell_nav.h"
#include "screens/shell/sync_status.h"
#include "screens/shell/user_menu.h"
#include "screens/stock/filtered_medicines.h"
#include "selling/pos_full_screen.h"
#include "services/notify.h"
#include "services/session.h"
#include "services/stock_alerts.h"
#include "support/clip_check.h"
#include "support/fake_site.h"
#include "support/future_wait.h"
#include "support/language_check.h"
#include "support/seed.h"
#include "support/short_delays.h"
#include "support/sign_in.h"
#include "support/temp_db.h"
#include "sync/sync_service.h"
#include "updates/updates.h"
#include "widgets/buttons/busy_button.h"
#include "widgets/dialogs/confirm_dialog.h"
#include "widgets/feedback/notice_box.h"
#include "widgets/feedback/toast_host.h"
#include "widgets/text/elide_label.h"
#include "widgets/theme/app_theme.h"
#include "widgets/tiles/info_row.h"

namespace {
QString S(const char* s) { return QString::fromLatin1(s); }

ConfirmDialog* openConfirm() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<ConfirmDialog*>(w); d && d->isVisible()) return d;
  return nullptr;
}

QString toastText(QWidget* w) {
  ToastHost* host = ToastHost::of(w);
  return host && host->current() ? host->current()->text() : QString();
}

const QStringList kEveryRight{"sales",     "sales.add",  "quotations", "customers", "medicines",
                              "inventory", "purchases",  "purchases.add", "suppliers", "reports",
                              "accounts"};
}  // namespace

class TstShell : public QObject {
  Q_OBJECT
  std::unique_ptr<TempDb> db;
  std::unique_ptr<QWidget> window;
  Navigator* root = nullptr;
  HomeShell* shell = nullptr;
  SyncService& sync = SyncService::instance();

  // Signs a user in; the sync runs succeed at once unless a test says otherwise.
  void signIn(const QString& role, const QString& mode = S("offline"), const QVariant& perms = {}) {
    sync._runOverride = [] { return Futures::done(); };
    sync._catalogOverride = [] { return Futures::done(); };
    QVariantMap user{{"name", "Ali Raza"}, {"email", "ali@example.com"}, {"role", role}};
    if (perms.isValid()) user.insert("perms", perms);
    const Row reply{{"token", "tok"}, {"user", user}, {"shop", QVariantMap{{"id", "shop-1"}, {"name", "Shifa"}, {"mode", mode}}}};
    QVERIFY(finish(Session::instance().acceptSignIn(reply)));
    QCOMPARE(Session::instance().role(), role);
    QTRY_VERIFY(!sync.running());
  }

  void showShell(int width = 1366, int height = 820) {
    window = std::make_unique<QWidget>();
    auto* lay = new QVBoxLayout(window.get());
    lay->setContentsMargins(0, 0, 0, 0);
    root = new Navigator();
    lay->addWidget(root);
    shell = new HomeShell();
    root->push(shell);
    ToastHost::install(window.get());
    window->resize(width, height);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    runQueued();
  }

  void resize(int width, int height) {
    window->resize(width, height);
    QTRY_COMPARE(window->size(), QSize(width, height));
    QTRY_COMPARE(shell->wide(), width >= 900);
    runQueued();
  }

  void press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : shell;
    QTest::keyClick(target, key, mods);
    runQueued();
  }

  // The title of the page shown over the shell or inside its page area, or empty.
  QString openPageTitle() const {
    const auto titleOf = [](QWidget* page) {
      const QString title = page ? page->property(Pages::titleProperty).toString() : QString();
      return title.isEmpty() ? S("?") : title;
    };
    if (root->depth() > 1) return titleOf(root->top());
    if (shell->pageNavigator()->depth() > 1) return titleOf(shell->pageNavigator()->top());
    return {};
  }

private slots:
  void initTestCase() {
    AppTheme::apply(*qApp);
    qputenv("CALVORA_API_BASE", "http://127.0.0.1:9");
  }

  void init() {
    db = std::make_unique<TempDb>();
    startSignedOut();
  }

  void cleanup() {
    PosFullScreen::exit();
    if (ConfirmDialog* d = openConfirm()) d->reject();
    window.reset();
    shell = nullptr;
    endSession();
    runQueued();
    db.reset();
  }

  void helpers_data() {
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("label");
    QTest::newRow("owner") << "owner" << "Owner";
    QTest::newRow("manager") << "manager" << "Manager";
    QTest::newRow("cashier") << "cashier" << "Cashier";
    QTest::newRow("none") << "" << "User";
    QTest::newRow("other") << "pharmacist" << "Pharmacist";
  }
  void helpers() {
    QFETCH(QString, role);
    QFETCH(QString, label);
    QCOMPARE(roleLabel(role), label);
    QCOMPARE(CountBadge::textFor(99), S("99"));
    QCOMPARE(CountBadge::textFor(100), S("99+"));
    QCOMPARE(CountBadge::textFor(250), S("99+"));
    QCOMPARE(headerDate(QDate(2026, 1, 5)), S("Mon, 5 Jan 2026"));
    QCOMPARE(headerDate(QDate(2026, 1, 15)), S("Thu, 15 Jan 2026"));
  }

  void tabsFollowTheSalesRight_data() {
    QTest::addColumn<QString>("role");
    QTest::addColumn<QVariant>("perms");
    QTest::addColumn<QStringList>("tabs");
    QTest::newRow("owner") << "owner" << QVariant() << QStringList{"home", "sell", "sales"};
    QTest::newRow("cashier without sales") << "cashier" << QVariant(QVariantList{"customers"}) << QStringList{"home"};
  }
  void tabsFollowTheSalesRight() {
    QFETCH(QString, role);
    QFETCH(QVariant, perms);
    QFETCH(QStringList, tabs);
    signIn(role, S("offline"), perms);
    showShell(420, 600);
    const bool sells = tabs.size() == 3;
    QCOMPARE(shell->tabs(), tabs);
    QCOMPARE(shell->bottomBar()->isVisible(), sells);
    QCOMPARE(shell->sellButton()->isVisible(), sells);
    QCOMPARE(shell->nav()->dockedSell(), sells);
    QVERIFY(!shell->nav()->wide());
    press(Qt::Key_F2);
    QCOMPARE(shell->currentTab(), sells ? S("sell") : S("home"));
    press(Qt::Key_F3);
    QCOMPARE(shell->currentTab(), sells ? S("sales") : S("home"));
    press(Qt::Key_F1);
    QCOMPARE(shell->currentTab(), S("home"));
    // Choosing sell tells the point-of-sale screen to reload.
    const int focus = shell->nav()->sellFocus();
    shell->nav()->goTo(S("sell"));
    QCOMPARE(shell->nav()->sellFocus(), focus + (sells ? 1 : 0));
    QCOMPARE(toastText(shell), QString());
    if (!sells) return;
    // The sell tab is the counter, and coming back to it reloads the counter's medicines.
    auto* pos = shell->findChild<PosScreen*>();
    QVERIFY(pos);
    QTRY_VERIFY(!pos->loadingFlag());
    // The docked Sell button stands over the bottom of the empty counter: the list keeps room.
    QCOMPARE(pos->findChild<QWidget*>(S("listRoom"))->height(), 44);
    shell->nav()->goTo(S("home"));
    QSignalSpy loads(pos, &PosScreen::loadEnded);
    shell->nav()->goTo(S("sell"));
    QVERIFY(loads.wait(5000));
  }

  // The pages other parts of the program add to the shell's table open as themselves.
  void pagesOpenAsTheirScreens_data() {
    QTest::addColumn<PageId>("page");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("screen");
    QTest::newRow("sell") << PageId::sell << "Sell" << "PosScreen";
    QTest::newRow("sales") << PageId::sales << "Sales" << "SalesScreen";
    QTest::newRow("inventory") << PageId::inventory << "Inventory" << "InventoryScreen";
    QTest::newRow("near expiry") << PageId::nearExpiry << "Near expiry" << "NearExpiryScreen";
    QTest::newRow("updates") << PageId::updates << "App updates" << "UpdatesScreen";
    QTest::newRow("support") << PageId::support << "Support" << "SupportScreen";
    QTest::newRow("manual") << PageId::manual << "User manual" << "ManualScreen";
    QTest::newRow("customers") << PageId::customers << "Customers" << "CustomersScreen";
    QTest::newRow("udhaar") << PageId::udhaar << "Udhaar & payments" << "CustomersScreen";
    QTest::newRow("suppliers") << PageId::suppliers << "Suppliers" << "SuppliersScreen";
    QTest::newRow("data and sync") << PageId::dataSync << "Data & sync" << "DataSyncScreen";
  }
  void pagesOpenAsTheirScreens() {
    QFETCH(PageId, page);
    QFETCH(QString, title);
    QFETCH(QString, screen);
    signIn(S("owner"));
    std::unique_ptr<QWidget> made(Pages::make(page));
    QCOMPARE(QString::fromLatin1(made->metaObject()->className()), screen);
    QCOMPARE(made->property(Pages::titleProperty).toString(), title);
  }

  void functionKeysOpenTheirPages_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("right");
    QTest::addColumn<QString>("title");
    QTest::newRow("F4") << int(Qt::Key_F4) << "purchases.add" << "New purchase";
    QTest::newRow("F5") << int(Qt::Key_F5) << "medicines" << "Medicines";
    QTest::newRow("F6") << int(Qt::Key_F6) << "customers" << "Customers";
    QTest::newRow("F7") << int(Qt::Key_F7) << "inventory" << "Inventory";
    QTest::newRow("F8") << int(Qt::Key_F8) << "reports" << "Reports";
    QTest::newRow("F9") << int(Qt::Key_F9) << "accounts" << "Overview";
    QTest::newRow("F10") << int(Qt::Key_F10) << "purchases" << "Purchases";
  }
  void functionKeysOpenTheirPages() {
    QFETCH(int, key);
    QFETCH(QString, right);
    QFETCH(QString, title);
    // A cashier with every right but this one is refused.
    QStringList others = kEveryRight;
    others.removeAll(right);
    if (right == QLatin1String("purchases")) others.removeAll(S("purchases.add"));
    signIn(S("cashier"), S("offline"), QVariant(QVariantList(others.begin(), others.end())));
    showShell();
    press(Qt::Key(key));
    QCOMPARE(openPageTitle(), QString());
    QCOMPARE(toastText(shell), S("You do not have permission for this."));
    window.reset();
    endSession();
    startSignedOut();

    signIn(S("owner"));
    showShell();
    press(Qt::Key(key));
    QCOMPARE(openPageTitle(), title);
    // The purchase form takes the whole window; the others open inside the page area.
    const bool whole = key == Qt::Key_F4;
    QCOMPARE(root->depth(), whole ? 2 : 1);
    QCOMPARE(shell->pageTitle(), whole ? QString() : title);
    if (!whole) QCOMPARE(shell->sideMenu()->tile(title)->highlighted(), true);
    QCOMPARE(toastText(shell), QString());
  }

  void menuGroupsFollowRights_data() {
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QVariant>("perms");
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<QStringList>("entries");
    const QStringList business{"Settings", "App updates", "User manual", "Support"};
    QTest::newRow("sales only") << "cashier" << "offline" << QVariant(QVariantList{"sales"})
                                << QStringList{"DAILY WORK", "BUSINESS"}
                                << (QStringList{"Home", "Sales"} + business);
    QTest::newRow("sales only, online") << "cashier" << "online" << QVariant(QVariantList{"sales"})
                                        << QStringList{"DAILY WORK", "BUSINESS"}
                                        << (QStringList{"Home", "Sales"} + business + QStringList{"Open web app"});
    QTest::newRow("medicines brings categories")
        << "cashier" << "offline" << QVariant(QVariantList{"medicines"}) << QStringList{"STOCK", "BUSINESS"}
        << (QStringList{"Home", "Medicines", "Categories"} + business);
    QTest::newRow("manager") << "manager" << "offline" << QVariant(QVariantList{"reports", "sales.add"})
                             << QStringList{"DAILY WORK", "BUSINESS"}
                             << (QStringList{"Home", "Sales", "Reports", "Roles & permissions", "Data & sync"} + business);
    QTest::newRow("owner") << "owner" << "offline" << QVariant() << QStringList{"DAILY WORK", "STOCK", "ACCOUNTS", "BUSINESS"}
                           << QStringList{"Home", "Sales", "Quotations", "Customers", "Udhaar & payments", "Medicines",
                                          "Inventory", "Near expiry", "Purchases", "Suppliers", "Categories",
                                          "Overview", "Cash in hand", "Bank and wallets", "Expenses and entries",
                                          "Loans", "Chart of accounts", "Journal", "Statements", "Reports",
                                          "Profit and loss", "Team", "Roles & permissions", "Data & sync",
                                          "Settings", "App updates", "User manual", "Support"};
  }
  void menuGroupsFollowRights() {
    QFETCH(QString, role);
    QFETCH(QString, mode);
    QFETCH(QVariant, perms);
    QFETCH(QStringList, groups);
    QFETCH(QStringList, entries);
    signIn(role, mode, perms);
    showShell();
    QCOMPARE(shell->sideMenu()->groups(), groups);
    QCOMPARE(shell->sideMenu()->entries(), entries);
    QCOMPARE(shell->drawer()->entries(), entries);
  }

  void menuOutsideTheShellPushesPages() {
    signIn(S("owner"));
    window = std::make_unique<QWidget>();
    auto* lay = new QVBoxLayout(window.get());
    root = new Navigator();
    lay->addWidget(root);
    auto* page = new QWidget();
    auto* pl = new QVBoxLayout(page);
    auto* menu = new AppDrawer(false);
    pl->addWidget(menu);
    root->push(page);
    window->resize(420, 700);
    window->show();
    runQueued();
    QVERIFY(!menu->entries().contains(S("Home")));
    QVERIFY(!menu->entries().contains(S("Sales")));
    menu->activate(S("Reports"));
    QCOMPARE(root->depth(), 2);
    QCOMPARE(root->top()->property(Pages::titleProperty).toString(), S("Reports"));
    // A title nobody offers a page for opens nothing.
    const auto unknown = static_cast<PageId>(999);
    QTest::ignoreMessage(QtWarningMsg, "No page is registered under the id 999");
    QCOMPARE(Pages::make(unknown), nullptr);
    QTest::ignoreMessage(QtWarningMsg, "No page is registered under the id 999");
    QCOMPARE(Pages::open(menu, unknown).isFinished(), true);
    QCOMPARE(root->depth(), 2);
  }

  void stockCountsShowBadgesOrKeys() {
    signIn(S("owner"));
    showShell();
    AppDrawer* menu = shell->sideMenu();
    QCOMPARE(menu->tile(S("Inventory"))->shownHint(), S("F7"));
    // The shell's first stock check has answered (its counts would replace these).
    QTRY_VERIFY(!StockAlerts::instance().summary().isEmpty());
    menu->setCounts(3, 125);
    QCOMPARE(menu->tile(S("Inventory"))->count(), 3);
    QCOMPARE(menu->tile(S("Inventory"))->shownHint(), QString());
    QCOMPARE(menu->tile(S("Near expiry"))->count(), 125);
    resize(420, 600);
    QCOMPARE(shell->drawer()->tile(S("Medicines"))->shownHint(), QString());
  }

  void stockAlertsReachTheMenuTheBellAndNotificationClicks() {
    signIn(S("owner"));
    Seed::medicine(S("Brufen"));
    showShell();
    QTRY_COMPARE(shell->sideMenu()->tile(S("Inventory"))->count(), 1);
    QVERIFY(StockAlerts::instance().started());
    auto* bell = shell->header()->findChild<AlertBell*>();
    QVERIFY(bell);
    QCOMPARE(bell->count(), 1);
    QCOMPARE(bell->tone(), Tone::bad);
    resize(420, 600);
    QCOMPARE(shell->drawer()->tile(S("Inventory"))->count(), 1);
    resize(1366, 820);
    // A click on a stock notification opens its page; one without a payload the near-expiry page.
    Notify::_tapped(QString());
    QCOMPARE(shell->pageTitle(), S("Near expiry"));
    Notify::_tapped(S("out"));
    QCOMPARE(shell->pageTitle(), S("Medicines"));
    auto* medicines = qobject_cast<FilteredMedicines*>(shell->pageNavigator()->top());
    QVERIFY(medicines);
    QCOMPARE(medicines->title(), S("Out of stock"));
    window.reset();
    shell = nullptr;
    QVERIFY(!Notify::onTap);
    QVERIFY(!StockAlerts::instance().started());
  }

  void aSecondPageKeepsItsHighlight() {
    signIn(S("owner"));
    showShell();
    QFuture<void> first = Pages::open(shell->sideMenu(), PageId::profitAndLoss);
    QCOMPARE(shell->pageTitle(), S("Profit and loss"));
    // Both entries open the statements; only the chosen one lights up.
    QVERIFY(shell->sideMenu()->tile(S("Profit and loss"))->highlighted());
    QVERIFY(!shell->sideMenu()->tile(S("Statements"))->highlighted());
    shell->sideMenu()->activate(S("Customers"));
    QVERIFY(finish(first));
    runQueued();
    QCOMPARE(shell->pageTitle(), S("Customers"));
    QVERIFY(shell->sideMenu()->tile(S("Customers"))->highlighted());
    QCOMPARE(shell->pageNavigator()->depth(), 2);
    // Going to the tab already shown still closes the page.
    shell->goTo(S("home"));
    QCOMPARE(shell->pageNavigator()->depth(), 1);
    QCOMPARE(shell->pageTitle(), QString());
    QVERIFY(shell->sideMenu()->tile(S("Home"))->highlighted());
    // A page that closes tells the point-of-sale screen to reload.
    runQueued();
    const int focus = shell->nav()->sellFocus();
    QFuture<void> third = Pages::open(shell, PageId::reports);
    QVERIFY(shell->pageNavigator()->pop());
    QVERIFY(finish(third));
    QTRY_COMPARE(shell->nav()->sellFocus(), focus + 1);
    QCOMPARE(shell->pageTitle(), QString());
  }

  void narrowingKeepsThePageAndTheTabs() {
    signIn(S("owner"));
    showShell();
    shell->goTo(S("sales"));
    QWidget* sales = shell->tabPage(S("sales"));
    QVERIFY(sales);
    QFuture<void> page = Pages::open(shell, PageId::reports);
    QWidget* reports = shell->pageNavigator()->top();
    const int generation = shell->pageGeneration();
    QSignalSpy told(shell->nav(), &ShellNav::changed);
    resize(420, 600);
    // The page goes over the whole window as it is; the tabs stay below it.
    QVERIFY(!page.isFinished());
    QCOMPARE(root->top(), reports);
    QVERIFY(reports->isVisible());
    QCOMPARE(shell->pageTitle(), QString());
    QVERIFY(shell->pageGeneration() > generation);
    QCOMPARE(told.size(), 1);
    QVERIFY(shell->nav()->dockedSell());
    QCOMPARE(shell->tabPage(S("sales")), sales);
    QVERIFY(root->pop());
    QVERIFY(finish(page));
    runQueued();
    QVERIFY(sales->isVisible());
    // The narrow menu is a drawer; its page entries open over the whole window.
    shell->nav()->openMenu();
    QVERIFY(shell->drawerOpen());
    shell->drawer()->activate(S("Reports"));
    QVERIFY(!shell->drawerOpen());
    QCOMPARE(root->depth(), 2);
    QVERIFY(root->pop());
    runQueued();
    resize(1366, 820);
    QCOMPARE(shell->currentTab(), S("sales"));
    QCOMPARE(shell->tabPage(S("sales")), sales);
    QVERIFY(sales->isVisible());
    shell->nav()->openMenu();
    QVERIFY(!shell->drawerOpen());
  }

  void fullScreenSaleHidesTheFrame() {
    signIn(S("owner"));
    showShell();
    QTest::mouseClick(shell->header()->fullScreenButton(), Qt::LeftButton);
    QCOMPARE(shell->currentTab(), S("sell"));
    QVERIFY(PosFullScreen::active());
    QTRY_VERIFY(!shell->sideMenu()->isVisible());
    QVERIFY(!shell->header()->isVisible());
    // Opening a page ends it.
    Pages::open(shell, PageId::reports);
    QVERIFY(!PosFullScreen::active());
    QVERIFY(shell->sideMenu()->isVisible());
  }

  void syncChipTellsTheState_data() {
    QTest::addColumn<QString>("outcome");  // "ok", "fail", "signedOut"
    QTest::addColumn<int>("waiting");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("tone");
    QTest::newRow("synced") << "ok" << 0 << "Online" << int(Tone::ok);
    QTest::newRow("waiting") << "ok" << 3 << "3 waiting" << int(Tone::info);
    QTest::newRow("not sent") << "fail" << 3 << "3 not sent" << int(Tone::bad);
    QTest::newRow("not synced") << "fail" << 0 << "Not synced" << int(Tone::bad);
    QTest::newRow("signed out") << "signedOut" << 0 << "Sign in again" << int(Tone::bad);
  }
  void syncChipTellsTheState() {
    QFETCH(QString, outcome);
    QFETCH(int, waiting);
    QFETCH(QString, label);
    QFETCH(int, tone);
    signIn(S("owner"), S("online"));
    showShell();
    if (waiting) {
      sync._runOverride = [] { return Futures::done(); };
      QVERIFY(finish(AppDb::run([waiting] {
        for (int i = 0; i < waiting; ++i)
          AppDb::db().run(S("INSERT INTO customers (uid, name) VALUES (?, 'C')"), {S("c%1").arg(i)});
      })));
    }
    if (outcome == QLatin1String("fail"))
      sync._runOverride = [] { return Futures::failed<void>(ApiException(S(""), S("network"), 0)); };
    if (outcome == QLatin1String("signedOut"))
      sync._runOverride = [] { return Futures::failed<void>(ApiException(S("Please sign in again."), S("error"), 401)); };
    finish(sync.sync());
    QTRY_VERIFY(!sync.running());
    runQueued();
    HeaderChip* chip = shell->header()->syncChip();
    QCOMPARE(chip->label(), label);
    QCOMPARE(int(chip->tone()), tone);
    // In Roman Urdu the chip shows the label translated, its count filled in.
    Lang::instance().set(S("ur")).waitForFinished();
    QCOMPARE(languageFaultsOf(chip->shownText()), QStringList());
    Lang::instance().set(S("en")).waitForFinished();
    // An empty error text falls back to the last-sync line.
    if (label == QLatin1String("Not synced")) QVERIFY(chip->toolTip().startsWith(S("Last sync ")));
  }

  void syncChipTapFollowsTheRole_data() {
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("does");  // "page", "sync", "nothing"
    QTest::newRow("owner offline") << "owner" << "offline" << "page";
    QTest::newRow("manager online") << "manager" << "online" << "page";
    QTest::newRow("cashier online") << "cashier" << "online" << "sync";
    QTest::newRow("cashier offline") << "cashier" << "offline" << "nothing";
  }
  void syncChipTapFollowsTheRole() {
    QFETCH(QString, role);
    QFETCH(QString, mode);
    QFETCH(QString, does);
    signIn(role, mode, QVariant(QVariantList{"sales"}));
    showShell();
    int runs = 0;
    sync._runOverride = [&runs] {
      ++runs;
      return Futures::done();
    };
    HeaderChip* chip = shell->header()->syncChip();
    QCOMPARE(chip->label(), mode == QLatin1String("online") ? S("Online") : S("Offline"));
    QCOMPARE(chip->tappable(), does != QLatin1String("nothing"));
    QTest::mouseClick(chip, Qt::LeftButton);
    runQueued();
    QTRY_VERIFY(!sync.running());
    QCOMPARE(shell->pageTitle(), does == QLatin1String("page") ? S("Data & sync") : QString());
    QCOMPARE(runs, does == QLatin1String("sync") ? 1 : 0);
    if (does == QLatin1String("page")) QVERIFY(qobject_cast<DataSyncScreen*>(shell->pageNavigator()->top()));
    if (does == QLatin1String("sync")) QTRY_COMPARE(toastText(shell), S("Synced."));
  }

  void syncNowSaysWhatHappened_data() {
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<bool>("error");
    QTest::newRow("off") << "off" << "Sync is off. Nothing was sent." << false;
    QTest::newRow("running") << "running" << "A sync is already running." << false;
    QTest::newRow("done") << "ok" << "Synced." << false;
    QTest::newRow("refused") << "api" << "The server had a problem." << true;
    QTest::newRow("other failure") << "other" << "Could not sync. Please try again." << true;
  }
  void syncNowSaysWhatHappened() {
    QFETCH(QString, situation);
    QFETCH(QString, toast);
    QFETCH(bool, error);
    signIn(S("owner"), situation == QLatin1String("off") ? S("offline") : S("online"));
    showShell();
    auto gate = std::make_shared<QPromise<void>>();
    gate->start();
    int runs = 0;
    sync._runOverride = [&runs, situation, gate]() -> QFuture<void> {
      ++runs;
      if (situation == QLatin1String("running")) return gate->future();
      if (situation == QLatin1String("api"))
        return Futures::failed<void>(ApiException(S("The server had a problem."), S("http_500"), 500));
      if (situation == QLatin1String("other")) return QtFuture::makeExceptionalFuture<void>(std::make_exception_ptr(std::runtime_error("disk")));
      return Futures::done();
    };
    if (situation == QLatin1String("running")) sync.sync();
    QVERIFY(finish(syncNowWithToast(shell)));
    QTRY_COMPARE(toastText(shell), toast);
    QCOMPARE(ToastHost::of(shell)->current()->isError(), error);
    QCOMPARE(runs, situation == QLatin1String("off") ? 0 : 1);
    gate->finish();
    QTRY_VERIFY(!sync.running());
  }

  void uploadBannerIsTheOwnersOnly_data() {
    QTest::addColumn<QString>("role");
    QTest::addColumn<bool>("banner");
    QTest::newRow("owner") << "owner" << true;
    QTest::newRow("manager") << "manager" << false;
    QTest::newRow("cashier") << "cashier" << false;
  }
  void uploadBannerIsTheOwnersOnly() {
    QFETCH(QString, role);
    QFETCH(bool, banner);
    signIn(role, S("online"));
    showShell();
    QVERIFY(!shell->banner());
    QVERIFY(finish(Session::instance().saveSettings({{S("upload_pending"), S("1")}})));
    runQueued();
    QCOMPARE(bool(qobject_cast<UploadBanner*>(shell->banner())), banner);
    QCOMPARE(shell->header()->syncChip()->label(), S("Data not sent"));
    if (banner) {
      QCOMPARE(shell->banner()->message(), S("Your shop is Online now. Send this device's data online."));
      // Full-screen selling hides it.
      shell->goTo(S("sell"));
      PosFullScreen::toggle();
      runQueued();
      QVERIFY(!shell->banner()->isVisible());
      PosFullScreen::exit();
      runQueued();
      QVERIFY(shell->banner()->isVisible());
    }
    QVERIFY(finish(Session::instance().saveSettings({{S("upload_pending"), QString()}})));
    runQueued();
    QVERIFY(!shell->banner());
  }

  void updateBannerOnlyForARequiredUpdate_data() {
    QTest::addColumn<int>("minBuild");
    QTest::addColumn<bool>("banner");
    QTest::newRow("optional") << 27 << false;
    QTest::newRow("required") << 28 << true;
  }
  void updateBannerOnlyForARequiredUpdate() {
    QFETCH(int, minBuild);
    QFETCH(bool, banner);
    FakeSite site;
    QVERIFY(site.start());
    qputenv("CALVORA_SITE_BASE", site.base().toUtf8());
    site.putManifest({{"version", "2.1.8"}, {"build", 28}, {"min_build", minBuild}, {"url", "files/setup.exe"}});
    Updates::setChecksInTestRun(true);
    int prompts = 0;
    auto dialog = std::make_shared<QPromise<void>>();
    dialog->start();
    HomeShell::showUpdatePopup = [&prompts, dialog](QWidget*, const UpdateInfo&) {
      ++prompts;
      return dialog->future();
    };
    signIn(S("owner"), S("online"));
    showShell();
    QVERIFY(finish(Updates::instance().check()));
    QTRY_COMPARE(prompts, 1);
    QVERIFY(shell->updatePromptOpen());
    QCOMPARE(bool(qobject_cast<UpdateBanner*>(shell->banner())), banner);
    if (banner)
      QCOMPARE(shell->banner()->message(), S("Please update to version 2.1.8 to keep using the app."));
    // While the dialog is open another offer opens no second one.
    QVERIFY(finish(Updates::instance().check()));
    runQueued();
    QCOMPARE(prompts, 1);
    // The device upload waiting comes first.
    QVERIFY(finish(Session::instance().saveSettings({{S("upload_pending"), S("1")}})));
    runQueued();
    QVERIFY(qobject_cast<UploadBanner*>(shell->banner()));
    dialog->finish();
    QTRY_VERIFY(!shell->updatePromptOpen());
    HomeShell::showUpdatePopup = nullptr;
    Updates::setChecksInTestRun(false);
    Updates::instance()._reset();
  }

  void signOutSaysWhatStaysBehind_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("waiting");
    QTest::addColumn<QString>("message");
    QTest::newRow("online, two waiting")
        << "online" << 2
        << "2 change(s) are not sent yet. The app tries to send them now. If there is no internet they stay on this device.";
    QTest::newRow("online, all sent") << "online" << 0
                                      << "Your records are kept online and on this device. Sign in again to keep working.";
    QTest::newRow("offline") << "offline" << 0
                             << "Your records stay on this device. Sign in again to use them. The first sign in needs the internet.";
  }
  void signOutSaysWhatStaysBehind() {
    QFETCH(QString, mode);
    QFETCH(int, waiting);
    QFETCH(QString, message);
    signIn(S("owner"), mode);
    showShell();
    if (waiting) {
      QVERIFY(finish(AppDb::run([waiting] {
        for (int i = 0; i < waiting; ++i)
          AppDb::db().run(S("INSERT INTO customers (uid, name) VALUES (?, 'C')"), {S("c%1").arg(i)});
      })));
      QVERIFY(finish(sync.countPending()));
    }
    UserMenuButton* button = shell->header()->userMenu();
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_VERIFY(button->menu());
    QCOMPARE(button->entries(), (QStringList{"sync", "settings", "keys", "signout"}));
    button->menu()->findChild<QAction*>(S("signout"))->trigger();
    QTRY_VERIFY(openConfirm());
    QCOMPARE(openConfirm()->findChildren<QLabel*>().size() > 0, true);
    bool found = false;
    for (QLabel* l : openConfirm()->findChildren<QLabel*>()) found = found || l->text() == message;
    QVERIFY2(found, qPrintable(message));
    QTest::mouseClick(openConfirm()->cancelButton(), Qt::LeftButton);
    runQueued();
    QVERIFY(Session::instance().signedIn());
  }

  // "Sign out" is the one entry written in red: its label, not only its icon.
  void signOutIsWrittenInRed() {
    signIn(S("owner"));
    showShell();
    UserMenuButton* button = shell->header()->userMenu();
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_VERIFY(button->menu() && button->menu()->isVisible());
    QMenu* menu = button->menu();
    const QImage shot = menu->grab().toImage();
    // Red ink in the part of an entry's line where its label is written (the icon left out).
    const auto redInLabel = [&](const char* entry) {
      const QRect line = menu->actionGeometry(menu->findChild<QAction*>(S(entry)));
      int red = 0;
      for (int y = line.top(); y <= line.bottom(); ++y)
        for (int x = line.left() + 56; x <= line.right(); ++x) {
          const QColor c = shot.pixelColor(x, y);
          if (c.red() > 120 && c.red() > c.green() + 60 && c.red() > c.blue() + 60) ++red;
        }
      return red;
    };
    QVERIFY(redInLabel("signout") > 20);
    QCOMPARE(redInLabel("settings"), 0);
    // The "&" of "Data & sync" is read as itself, not as the mark of a shortcut letter.
    QCOMPARE(menu->findChild<QAction*>(S("sync"))->iconText(), S("Data & sync"));
    menu->close();
  }

  // On the narrow layout a drag from the window's left edge slides out the menu, wherever it
  // lands; a drag that starts further in, or goes down, does not.
  void edgeSwipeOpensTheMenu_data() {
    QTest::addColumn<int>("startX");
    QTest::addColumn<QPoint>("drag");
    QTest::addColumn<bool>("opens");
    QTest::newRow("from the edge") << 4 << QPoint(120, 10) << true;
    QTest::newRow("from further in") << 60 << QPoint(120, 10) << false;
    QTest::newRow("too short") << 4 << QPoint(30, 0) << false;
    QTest::newRow("mostly down") << 4 << QPoint(60, 90) << false;
  }
  void edgeSwipeOpensTheMenu() {
    QFETCH(int, startX);
    QFETCH(QPoint, drag);
    QFETCH(bool, opens);
    signIn(S("owner"));
    showShell(420, 600);
    const QPoint from(startX, 300);
    QWidget* under = window->childAt(from);
    QVERIFY(under);
    const QPoint at = under->mapFrom(window.get(), from);
    QTest::mousePress(under, Qt::LeftButton, {}, at);
    QTest::mouseMove(under, at + drag / 2);
    QTest::mouseMove(under, at + drag);
    QTest::mouseRelease(under, Qt::LeftButton, {}, at + drag);
    QCOMPARE(shell->drawerOpen(), opens);
  }

  void userMenuFollowsRoleAndWidth() {
    signIn(S("cashier"), S("offline"), QVariant(QVariantList{"sales"}));
    showShell(420, 600);
    UserMenuButton round(false);
    QCOMPARE(round.entries(), (QStringList{"settings", "signout"}));
    QVERIFY(!shell->header()->isVisible());
  }

  void dataSyncScreenForAManager() {
    signIn(S("manager"), S("online"));
    showShell();
    Pages::open(shell, PageId::dataSync);
    auto* screen = qobject_cast<DataSyncScreen*>(shell->pageNavigator()->top());
    QVERIFY(screen);
    QTRY_VERIFY(screen->counts().has_value());
    QVERIFY(screen->modeCard()->isVisible());
    QVERIFY(screen->syncSection()->isVisible());
    QVERIFY(!screen->uploadAllButton()->isVisible());
    QVERIFY(!screen->uploadNotice()->isVisible());
    QVERIFY(screen->backupSection()->isVisible());
    QCOMPARE(screen->countRows().size(), 10);
    QCOMPARE(screen->countRows().first(), qMakePair(S("Medicines"), S("0")));
    // The counts follow the data.
    QVERIFY(finish(AppDb::run([] { AppDb::db().run(S("INSERT INTO customers (uid, name) VALUES ('k1', 'Bilal')")); })));
    DataBus::instance().bump();
    QTRY_COMPARE(screen->countRows().at(6), qMakePair(S("Customers"), S("1")));
    // A pull down from the top reads them again, also when nothing told the page of a change.
    QVERIFY(finish(AppDb::run([] { AppDb::db().run(S("INSERT INTO customers (uid, name) VALUES ('k2', 'Sana')")); })));
    auto* scroll = screen->findChild<QScrollArea*>(S("dataSyncScroll"));
    QWidget* viewport = scroll->viewport();
    const QPoint top(viewport->width() / 2, 20);
    QTest::mousePress(viewport, Qt::LeftButton, {}, top);
    QTest::mouseMove(viewport, top + QPoint(0, 40));
    QTest::mouseMove(viewport, top + QPoint(0, 90));
    QVERIFY(scroll->findChild<QLabel*>(S("pullRefreshHint"))->isVisible());
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, top + QPoint(0, 90));
    QTRY_COMPARE(screen->countRows().at(6), qMakePair(S("Customers"), S("2")));
    // The upload notice is the owner's, and the sync waits for the upload.
    QVERIFY(finish(Session::instance().saveSettings({{S("upload_pending"), S("1")}})));
    runQueued();
    QVERIFY(!screen->uploadNotice()->isVisible());
    QVERIFY(!screen->syncSection()->isVisible());
    QCOMPARE(syncShort(), S("Data not sent"));
    QCOMPARE(syncLine(), S("Your shop is Online now. Send this device's data online."));
  }

  void dataSyncScreenForTheOwner() {
    signIn(S("owner"), S("online"));
    showShell();
    Pages::open(shell, PageId::dataSync);
    auto* screen = qobject_cast<DataSyncScreen*>(shell->pageNavigator()->top());
    QVERIFY(screen->uploadAllButton()->isVisible());
    // A run of the timer makes "Sync now" busy.
    auto gate = std::make_shared<QPromise<void>>();
    gate->start();
    sync._runOverride = [gate] { return gate->future(); };
    sync.sync();
    QTRY_VERIFY(screen->syncNowButton()->busy());
    gate->finish();
    QTRY_VERIFY(!screen->syncNowButton()->busy());
    QVERIFY(finish(Session::instance().saveSettings({{S("upload_pending"), S("1")}})));
    runQueued();
    QVERIFY(screen->uploadNotice()->isVisible());
    QVERIFY(!screen->syncSection()->isVisible());
  }

  void sendAllAgainReportsAFailureAndClearsBusy() {
    signIn(S("owner"), S("online"));
    showShell();
    Pages::open(shell, PageId::dataSync);
    auto* screen = qobject_cast<DataSyncScreen*>(shell->pageNavigator()->top());
    // A database fault, not a refusal of the service.
    QVERIFY(finish(AppDb::run([] { AppDb::db().exec(S("DROP TABLE customers")); })));
    QTest::mouseClick(screen->uploadAllButton(), Qt::LeftButton);
    QTRY_VERIFY(openConfirm());
    QCOMPARE(openConfirm()->confirmButton()->text(), S("Send"));
    QTest::mouseClick(openConfirm()->confirmButton(), Qt::LeftButton);
    QTRY_COMPARE(toastText(screen), S("Something went wrong. Please try again."));
    QVERIFY(!screen->uploadAllButton()->busy());
    QVERIFY(screen->uploadAllButton()->isEnabled());
  }

  // "Last sync" follows the last run that succeeded as the clock moves on, also while later runs
  // fail, on the data and sync page, the side menu's sync tile and the header chip alike.
  void lastSyncKeepsUpWithTheClock() {
    const ShortDelays quick(2);
    struct ClockBack {
      ~ClockBack() { Clock::setNow({}); }
    } clockBack;
    const QDateTime start(QDate(2026, 5, 4), QTime(10, 0));
    Clock::setNow(start);
    signIn(S("owner"), S("online"));
    showShell();
    sync._runOverride = [] { return Futures::done(); };
    QVERIFY(finish(sync.sync()));
    Pages::open(shell, PageId::dataSync);
    auto* screen = qobject_cast<DataSyncScreen*>(shell->pageNavigator()->top());
    QVERIFY(screen);
    QLabel* lastSync = screen->findChild<InfoRow*>(S("lastSyncRow"))->valueLabel();
    QCOMPARE(lastSync->text(), S("just now"));

    Clock::setNow(start.addSecs(60));
    sync._runOverride = [] { return Futures::failed<void>(ApiException(S("No internet."), S("network"), 0)); };
    finish(sync.sync());
    QTRY_VERIFY(!sync.running());
    QCOMPARE(lastSync->text(), S("1 min ago"));
    // A run that is still going shows the last success on every line.
    auto gate = std::make_shared<QPromise<void>>();
    gate->start();
    sync._runOverride = [gate] { return gate->future(); };
    sync.sync();
    Clock::setNow(start.addSecs(5 * 60));
    QTRY_COMPARE(lastSync->text(), S("5 min ago"));
    QTRY_COMPARE(shell->header()->syncChip()->toolTip(), S("Last sync 5 min ago"));
    auto* note = window->findChild<ElideLabel*>(S("drawerSyncNote"));
    QVERIFY(note);
    QTRY_COMPARE(note->text(), S("Last sync 5 min ago"));
    gate->finish();
    QTRY_VERIFY(!sync.running());
  }

  void backupFileIsSavedAndShown() {
    signIn(S("owner"));
    showShell();
    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", db->path().toUtf8());
    Pages::open(shell, PageId::dataSync);
    auto* screen = qobject_cast<DataSyncScreen*>(shell->pageNavigator()->top());
    QTest::mouseClick(screen->saveBackupButton(), Qt::LeftButton);
    QCOMPARE(screen->saveBackupButton()->shownText(), S("Saving..."));
    QTRY_COMPARE(toastText(screen), S("Backup file saved"));
    const QString first = screen->backupPath();
    QVERIFY(QFileInfo::exists(first));
    QCOMPARE(screen->backupPathLabel()->text(), first);
    QVERIFY(screen->openFolderButton()->isVisible());
    QVERIFY(!screen->saveBackupButton()->busy());
    // The same day's second file takes the first one's place, and the owner is told.
    QTest::mouseClick(screen->saveBackupButton(), Qt::LeftButton);
    QTRY_COMPARE(toastText(screen), S("Backup file saved. It replaced the file saved earlier today."));
    QCOMPARE(screen->backupPath(), first);
    qputenv("HOME", home);
  }

  void nothingIsClipped() {
    signIn(S("owner"), S("online"));
    showShell();
    QVERIFY(finish(Session::instance().saveSettings({{S("upload_pending"), S("1")}})));
    window->setObjectName(S("shell"));
    CHECK_NO_CLIPPED_TEXT(window.get());
    QVERIFY(finish(Session::instance().saveSettings({{S("upload_pending"), QString()}})));
    shell->goTo(S("sales"));
    window->setObjectName(S("salesTab"));
    CHECK_NO_CLIPPED_TEXT(window.get());
    shell->goTo(S("home"));
    window->setObjectName(S("drawer"));
    const QStringList drawerFaults = clippedTextFaultsAtSizes(window.get(), [this] { shell->nav()->openMenu(); });
    QVERIFY2(drawerFaults.isEmpty(), qPrintable(drawerFaults.join(QLatin1Char('\n'))));
    shell->closeMenu();
    Pages::open(shell, PageId::dataSync);
    window->setObjectName(S("dataSync"));
    CHECK_NO_CLIPPED_TEXT(window.get());
  }
};

QTEST_MAIN(TstShell)
#include "tst_shell.moc"
