#include <algorithm>
#include <cmath>
// The signed-in frame as its user meets it in the program's window: the tabs, the side menu and
// its drawer, the function keys, the header's sync chip and user menu, the banners, and the data
// and sync page, for each role, at 1366 x 820 and 420 x 600.
#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QElapsedTimer>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <memory>
#include <stdexcept>

#include "core/clock.h"
#include "core/data_bus.h"
#include "core/lang.h"
#include "data/app_db.h"
#include "data/db.h"
#include "screens/account/login_screen.h"
#include "screens/nav/pages.h"
#include "screens/root/calvora_app.h"
#include "screens/root/navigator.h"
#include "screens/root/root_gate.h"
#include "screens/selling/pos_screen.h"
#include "screens/settings/data_sync_screen.h"
#include "screens/shared/update_dialog.h"
#include "screens/shell/alert_bell.h"
#include "screens/shell/alerts_center.h"
#include "screens/shell/app_drawer.h"
#include "screens/shell/desktop_header.h"
#include "screens/shell/header_chip.h"
#include "screens/shell/home_shell.h"
#include "screens/shell/shell_banners.h"
#include "services/links.h"
#include "screens/shell/shell_nav.h"
#include "screens/shell/sync_status.h"
#include "screens/shell/user_menu.h"
#include "screens/stock/filtered_medicines.h"
#include "selling/pos_full_screen.h"
#include "services/notify.h"
#include "services/session.h"
#include "services/stock_alerts.h"
#include "support/app_window.h"
#include "support/fake_site.h"
#include "support/future_wait.h"
#include "support/language_check.h"
#include "support/look_check.h"
#include "support/seed.h"
#include "support/short_delays.h"
#include "sync/sync_service.h"
#include "updates/updates.h"
#include "widgets/buttons/busy_button.h"
#include "widgets/buttons/menu_button.h"
#include "widgets/forms/password_field.h"
#include "widgets/dialogs/confirm_dialog.h"
#include "widgets/feedback/notice_box.h"
#include "widgets/text/elide_label.h"
#include "widgets/theme/focus_ring.h"
#include "widgets/tiles/info_row.h"

namespace {
QString S(const char* s) { return QString::fromLatin1(s); }

const QStringList kEveryRight{"sales",     "sales.add", "quotations",    "customers", "medicines", "inventory",
                              "purchases", "purchases.add", "suppliers", "reports",   "accounts"};

const QSize kWide(1366, 820);
const QSize kNarrow(420, 600);

// Rows the sync has not sent yet, as records made on this device since its last run.
void recordsMadeHere(int n) {
  QVERIFY(finish(AppDb::run([n] {
    for (int i = 0; i < n; ++i)
      AppDb::db().run(S("INSERT INTO customers (uid, name) VALUES (?, 'C')"), {S("made-here-%1").arg(i)});
  })));
  QVERIFY(finish(SyncService::instance().countPending()));
  runQueued();
}

QString titleOf(const QWidget* page) { return page ? page->property(Pages::titleProperty).toString() : QString(); }

// The paints of each widget of the screen a fade goes to, and of the fade itself, while the
// gate's fade runs.
class FadePaints : public QObject {
public:
  explicit FadePaints(RootGate* gate) : _gate(gate) {
    connect(gate, &RootGate::switched, this, [this] {
      to = _gate->current();
      fadedAtSwitch = _gate->fading();
    });
    qApp->installEventFilter(this);
  }
  ~FadePaints() override { qApp->removeEventFilter(this); }
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() != QEvent::Paint || !o->isWidgetType() || !to || !_gate->fading()) return false;
    auto* w = static_cast<QWidget*>(o);
    if (w->objectName() == QLatin1String("screenFade")) ++steps;
    else if (w == to || to->isAncestorOf(w)) most = std::max(most, ++paints[o]);
    return false;
  }
  QPointer<QWidget> to;
  bool fadedAtSwitch = false;
  int steps = 0;
  int most = 0;

private:
  RootGate* _gate;
  QHash<const QObject*, int> paints;
};
}  // namespace

class TstShell : public QObject {
  Q_OBJECT
  std::unique_ptr<AppWindow> p;
  SyncService& sync = SyncService::instance();

  HomeShell* shell() const { return p->shell(); }
  Navigator* root() const { return p->app()->navigator(); }

  // Starts the program at this size for a shop of this mode, with what `before` puts in its data
  // folder, and signs in a user of `role`: the owner, or a staff user with these rights (the
  // role's own when none are given). True once the shell shows and the sign-in's sync is over.
  bool start(const QString& role, const QString& mode = S("offline"), const QStringList& rights = {},
             QSize size = kWide, const std::function<void()>& before = {}) {
    p = std::make_unique<AppWindow>(size, mode, QDate(2025, 6, 15), AppWindow::Start::later);
    if (before) before();
    p->start();
    bool in = false;
    if (role == QLatin1String("owner")) {
      in = p->signIn();
    } else {
      const QString email = S("staff@shifa.pk");
      p->addStaff(email, role, rights);
      in = p->signIn(email);
    }
    return in && p->waitForSync();
  }

  void press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    p->key(key, mods);
    runQueued();
  }

  // The title of the page shown over the shell or inside its page area, or empty.
  QString openPageTitle() const {
    QWidget* page = p->pageOverShell();
    if (!page) return {};
    const QString title = titleOf(page);
    return title.isEmpty() ? S("?") : title;
  }

  // Slides out the narrow layout's menu with the menu button of the tab shown, as a person does.
  bool openDrawer() {
    MenuButton* button = nullptr;
    if (QWidget* tab = shell()->tabPage(shell()->currentTab()))
      for (MenuButton* b : shown<MenuButton>(tab))
        if (b->inShell()) button = b;
    if (!button) return false;
    QTest::mouseClick(button, Qt::LeftButton);
    return QTest::qWaitFor([this] { return shell()->drawerOpen(); }, 10000);
  }

  DataSyncScreen* openDataSync() {
    return p->open<DataSyncScreen>(PageId::dataSync);
  }

private slots:
  void cleanup() {
    PosFullScreen::exit();
    p.reset();
  }

  // The narrow layout's side menu goes with Esc, and when the window is widened past the narrow
  // layout, whose menu then stands at the side.
  void sideMenuGoesWithEscAndWidening() {
    QVERIFY2(start(S("owner"), S("offline"), {}, kNarrow), qPrintable(p->lastMiss()));
    QVERIFY(openDrawer());
    press(Qt::Key_Escape);
    QTRY_VERIFY(!shell()->drawerOpen());
    QCOMPARE(openPageTitle(), QString());
    QVERIFY(openDrawer());
    p->resize(QSize(1366, 820));
    QVERIFY(shell()->wide());
    QVERIFY(!shell()->drawerOpen());
    QVERIFY(shell()->sideMenu()->isVisible());
    p->resize(kNarrow);
    QVERIFY(!shell()->wide());
    QVERIFY(!shell()->drawerOpen());
  }

  // A narrow window never shows the wide layout's menu column and header, and does not make
  // them; widened, it shows them as they would have been: the tab in use, the stock counts, the
  // shop.
  void wideMenuAndHeaderAreMadeWhenTheWindowFirstTurnsWide() {
    QVERIFY2(start(S("owner"), S("offline"), {}, kNarrow, [] { Seed::medicine(S("Brufen")); }),
             qPrintable(p->lastMiss()));
    QTRY_VERIFY(!StockAlerts::instance().summary().isEmpty());
    press(Qt::Key_F3);
    QCOMPARE(shell()->currentTab(), S("sales"));
    QVERIFY(!shell()->findChild<DesktopHeader*>());
    for (AppDrawer* menu : shell()->findChildren<AppDrawer*>()) QVERIFY(!menu->permanent());
    p->resize(kWide);
    auto* header = shell()->findChild<DesktopHeader*>();
    QVERIFY(header && header->isVisible());
    QVERIFY(!header->shopText().isEmpty());
    QCOMPARE(header->shopText(), Session::instance().shopName());
    QCOMPARE(header->findChild<AlertBell*>()->count(), 1);
    AppDrawer* menu = nullptr;
    for (AppDrawer* m : shell()->findChildren<AppDrawer*>())
      if (m->permanent()) menu = m;
    QVERIFY(menu && menu->isVisible());
    QCOMPARE(shell()->sideMenu(), menu);
    QVERIFY(menu->tile(S("Sales"))->highlighted());
    QCOMPARE(menu->tile(S("Inventory"))->count(), 1);
  }

  void aScreenFadesInAsPictures_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("signOut");
    QTest::newRow("sign-in, 1366px") << kWide << false;
    QTest::newRow("sign-in, 420px") << kNarrow << false;
    QTest::newRow("sign-out, 1366px") << kWide << true;
    QTest::newRow("sign-out, 420px") << kNarrow << true;
  }

  // A change of screen (sign-in to the signed-in frame, a sign-out back to sign-in) fades from
  // the old screen's picture to the new one's, in steps, and ends on the new screen itself. The
  // new screen's widgets are drawn for its picture alone (once for each band of it, three at the
  // most at these heights), never again at every step of the fade: drawn at every step, a frame
  // held the window's thread for most of the fade.
  void aScreenFadesInAsPictures() {
    QFETCH(QSize, size);
    QFETCH(bool, signOut);
    p = std::make_unique<AppWindow>(size, S("offline"), QDate(2025, 6, 15), AppWindow::Start::later);
    p->start();
    RootGate* gate = p->app()->gate();
    QTRY_COMPARE(gate->screen(), RootGate::Screen::login);
    QTRY_VERIFY(!gate->fading());
    if (signOut) {
      QVERIFY(p->signIn());
      QVERIFY(p->waitForSync());
      QTRY_VERIFY(!gate->fading());
    }
    FadePaints fade(gate);
    if (signOut) {
      QVERIFY(finish(Session::instance().signOut()));
    } else {
      auto* login = qobject_cast<LoginScreen*>(gate->current());
      QVERIFY(login);
      QTest::keyClicks(login->emailEdit(), AppWindow::kOwnerEmail);
      QTest::keyClicks(login->passwordField()->edit(), AppWindow::kPassword);
      QTest::keyClick(login->passwordField()->edit(), Qt::Key_Return);
    }
    QTRY_VERIFY_WITH_TIMEOUT(fade.to, 10000);
    QVERIFY(fade.fadedAtSwitch);
    QCOMPARE(gate->screen(), signOut ? RootGate::Screen::login : RootGate::Screen::home);
    QTRY_VERIFY_WITH_TIMEOUT(!gate->fading(), 10000);
    QVERIFY2(fade.most <= 3, qPrintable(QString::number(fade.most)));
    QVERIFY2(fade.steps >= 2, qPrintable(QString::number(fade.steps)));
    QVERIFY(!gate->findChild<QWidget*>(S("screenFade")) || !gate->findChild<QWidget*>(S("screenFade"))->isVisible());
    QVERIFY(fade.to->isVisible());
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
    QTest::addColumn<QStringList>("rights");
    QTest::addColumn<QStringList>("tabs");
    QTest::newRow("owner") << "owner" << QStringList() << QStringList{"home", "sell", "sales"};
    QTest::newRow("cashier without sales") << "cashier" << QStringList{"customers"} << QStringList{"home"};
  }
  void tabsFollowTheSalesRight() {
    QFETCH(QString, role);
    QFETCH(QStringList, rights);
    QFETCH(QStringList, tabs);
    QVERIFY2(start(role, S("offline"), rights, kNarrow), qPrintable(p->lastMiss()));
    const bool sells = tabs.size() == 3;
    QCOMPARE(shell()->tabs(), tabs);
    QCOMPARE(shell()->bottomBar()->isVisible(), sells);
    QCOMPARE(shell()->sellButton()->isVisible(), sells);
    QCOMPARE(shell()->nav()->dockedSell(), sells);
    QVERIFY(!shell()->nav()->wide());
    press(Qt::Key_F2);
    QCOMPARE(shell()->currentTab(), sells ? S("sell") : S("home"));
    press(Qt::Key_F3);
    QCOMPARE(shell()->currentTab(), sells ? S("sales") : S("home"));
    press(Qt::Key_F1);
    QCOMPARE(shell()->currentTab(), S("home"));
    // Choosing sell tells the point-of-sale screen to reload.
    const int focus = shell()->nav()->sellFocus();
    press(Qt::Key_F2);
    QCOMPARE(shell()->nav()->sellFocus(), focus + (sells ? 1 : 0));
    QCOMPARE(p->toastText(), QString());
    if (!sells) return;
    // The sell tab is the counter, and coming back to it after a change of the shop's data
    // reloads the counter's medicines.
    auto* pos = shell()->findChild<PosScreen*>();
    QVERIFY(pos);
    QTRY_VERIFY(!pos->loadingFlag());
    // The docked Sell button has a strip of its own: the counter ends above it, so the button
    // covers none of its list wherever the list is scrolled.
    const int sellTop = shell()->sellButton()->mapTo(shell(), QPoint(0, 0)).y();
    const int posEnd = pos->mapTo(shell(), QPoint(0, pos->height())).y();
    QVERIFY2(posEnd <= sellTop + 1, qPrintable(S("the counter ends at %1, the Sell button starts at %2").arg(posEnd).arg(sellTop)));
    press(Qt::Key_F1);
    QSignalSpy loads(pos, &PosScreen::loadEnded);
    DataBus::instance().bump();
    QTest::mouseClick(shell()->sellButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!loads.isEmpty(), 10000);
  }

  // The pages other parts of the program register open as themselves, under their titles.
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
    QVERIFY2(start(S("owner")), qPrintable(p->lastMiss()));
    QWidget* shown = nullptr;
    if (page == PageId::sell || page == PageId::sales) {
      // The tabs show in the shell itself, under their side menu entries.
      press(page == PageId::sell ? Qt::Key_F2 : Qt::Key_F3);
      shown = shell()->tabPage(page == PageId::sell ? S("sell") : S("sales"));
      QVERIFY(shown);
      QCOMPARE(Pages::title(page), title);
    } else {
      shown = p->open(page);
      QVERIFY2(shown, qPrintable(p->lastMiss()));
      QCOMPARE(titleOf(shown), title);
      QCOMPARE(shell()->pageTitle(), title);
    }
    const auto isOrHolds = [&screen](QWidget* w) {
      if (QString::fromLatin1(w->metaObject()->className()) == screen) return true;
      for (QWidget* c : w->findChildren<QWidget*>())
        if (QString::fromLatin1(c->metaObject()->className()) == screen) return true;
      return false;
    };
    QVERIFY2(isOrHolds(shown), shown->metaObject()->className());
  }

  // A page whose making fails (an error, or nothing made) shows the fallback view in its place,
  // under the page's heading, and says why on the program's error output; its back control
  // leaves it, and the program goes on.
  void aPageThatFailsToBuildShowsTheFallback_data() {
    QTest::addColumn<PageId>("page");
    QTest::addColumn<bool>("throws");
    QTest::addColumn<QSize>("size");
    QTest::newRow("menu page, error, wide") << PageId::suppliers << true << kWide;
    QTest::newRow("menu page, nothing made, narrow") << PageId::suppliers << false << kNarrow;
    QTest::newRow("record page, error, narrow") << PageId::purchase << true << kNarrow;
    QTest::newRow("record page, nothing made, wide") << PageId::purchase << false << kWide;
  }
  void aPageThatFailsToBuildShowsTheFallback() {
    QFETCH(PageId, page);
    QFETCH(bool, throws);
    QFETCH(QSize, size);
    QVERIFY2(start(S("owner"), S("offline"), {}, size), qPrintable(p->lastMiss()));
    const QByteArray title = Pages::title(page).toUtf8();
    const Pages::Place place = Pages::place(page);
    const Pages::Make real = Pages::add(page, title.constData(), place, [throws](const PageArgs&, QWidget*) -> QWidget* {
      if (throws) throw std::runtime_error("the page's data is not there");
      return nullptr;
    });
    const auto putBack = qScopeGuard([&] { Pages::add(page, title.constData(), place, real); });
    const QString why = throws ? S("could not be built: the page's data is not there") : S("was built as nothing");
    QTest::ignoreMessage(QtWarningMsg, qPrintable(S("Widgets error: the page %1 %2").arg(Pages::name(page), why)));
    QPointer<QWidget> fallback = p->open(page, PageArgs::record(S("p-1")));
    QVERIFY2(fallback, qPrintable(p->lastMiss()));
    QCOMPARE(fallback->objectName(), S("fallbackView"));
    auto* text = fallback->findChild<QLabel*>(S("fallbackText"));
    QVERIFY(text && text->isVisible());
    QCOMPARE(text->text(), S("This part could not be shown. Please go back and try again."));
    auto* heading = fallback->findChild<ElideLabel*>(S("pageTitle"));
    QVERIFY(heading && heading->isVisible());
    QCOMPARE(heading->text(), Pages::title(page));
    // It reads right at both widths and in both languages.
    const QStringList faults = p->lookFaultsEverywhere();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    MenuButton* back = nullptr;
    for (MenuButton* b : shown<MenuButton>(fallback.data()))
      if (b->isBack()) back = b;
    QVERIFY2(back, "the fallback has no way back");
    QTest::mouseClick(back, Qt::LeftButton);
    QTRY_VERIFY(!fallback);
    QCOMPARE(openPageTitle(), QString());
  }

  void functionKeysOpenTheirPages_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("right");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("allowed");
    const struct {
      const char* name;
      Qt::Key key;
      const char* right;
      const char* title;
    } keys[] = {{"F4", Qt::Key_F4, "purchases.add", "New purchase"}, {"F5", Qt::Key_F5, "medicines", "Medicines"},
                {"F6", Qt::Key_F6, "customers", "Customers"},        {"F7", Qt::Key_F7, "inventory", "Inventory"},
                {"F8", Qt::Key_F8, "reports", "Reports"},            {"F9", Qt::Key_F9, "accounts", "Overview"},
                {"F10", Qt::Key_F10, "purchases", "Purchases"}};
    for (const auto& k : keys)
      for (const bool allowed : {false, true})
        QTest::addRow("%s, %s", k.name, allowed ? "the owner" : "a cashier without its right")
            << int(k.key) << S(k.right) << S(k.title) << allowed;
  }
  void functionKeysOpenTheirPages() {
    QFETCH(int, key);
    QFETCH(QString, right);
    QFETCH(QString, title);
    QFETCH(bool, allowed);
    if (!allowed) {
      // A cashier with every right but this one is refused.
      QStringList others = kEveryRight;
      others.removeAll(right);
      if (right == QLatin1String("purchases")) others.removeAll(S("purchases.add"));
      QVERIFY2(start(S("cashier"), S("offline"), others), qPrintable(p->lastMiss()));
      press(Qt::Key(key));
      QCOMPARE(openPageTitle(), QString());
      QTRY_COMPARE(p->toastText(), S("You do not have permission for this."));
      return;
    }
    QVERIFY2(start(S("owner")), qPrintable(p->lastMiss()));
    press(Qt::Key(key));
    QTRY_COMPARE(openPageTitle(), title);
    // The purchase form takes the whole window; the others open inside the page area.
    const bool whole = key == Qt::Key_F4;
    QCOMPARE(root()->depth(), whole ? 2 : 1);
    QCOMPARE(shell()->pageTitle(), whole ? QString() : title);
    if (!whole) QCOMPARE(shell()->sideMenu()->tile(title)->highlighted(), true);
    QCOMPARE(p->toastText(), QString());
  }

  void menuGroupsFollowRights_data() {
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QStringList>("rights");
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<QStringList>("entries");
    const QStringList business{"Settings", "App updates", "User manual", "Support"};
    QTest::newRow("sales only") << "cashier" << "offline" << QStringList{"sales"} << QStringList{"DAILY WORK", "BUSINESS"}
                                << (QStringList{"Home", "Sales"} + business);
    QTest::newRow("sales only, online") << "cashier" << "online" << QStringList{"sales"}
                                        << QStringList{"DAILY WORK", "BUSINESS"}
                                        << (QStringList{"Home", "Sales"} + business + QStringList{"Open web app"});
    QTest::newRow("medicines brings categories")
        << "cashier" << "offline" << QStringList{"medicines"} << QStringList{"STOCK", "BUSINESS"}
        << (QStringList{"Home", "Medicines", "Categories"} + business);
    QTest::newRow("manager") << "manager" << "offline" << QStringList{"reports", "sales.add"}
                             << QStringList{"DAILY WORK", "BUSINESS"}
                             << (QStringList{"Home", "Sales", "Reports", "Roles & permissions", "Data & sync"} + business);
    QTest::newRow("owner") << "owner" << "offline" << QStringList() << QStringList{"DAILY WORK", "STOCK", "ACCOUNTS", "BUSINESS"}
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
    QFETCH(QStringList, rights);
    QFETCH(QStringList, groups);
    QFETCH(QStringList, entries);
    QVERIFY2(start(role, mode, rights), qPrintable(p->lastMiss()));
    QCOMPARE(shell()->sideMenu()->groups(), groups);
    QCOMPARE(shell()->sideMenu()->entries(), entries);
    QCOMPARE(shell()->drawer()->entries(), entries);
  }

  // On the narrow layout a page entry of the drawer opens over the whole window; an id nobody
  // registered opens nothing and says so.
  void drawerPagesOpenOverTheWindow() {
    QVERIFY2(start(S("owner"), S("offline"), {}, kNarrow), qPrintable(p->lastMiss()));
    QWidget* reports = p->openMenuEntry(S("Reports"));
    QVERIFY2(reports, qPrintable(p->lastMiss()));
    QCOMPARE(root()->depth(), 2);
    QCOMPARE(root()->top(), reports);
    QCOMPARE(titleOf(reports), S("Reports"));
    const auto unknown = static_cast<PageId>(999);
    QTest::ignoreMessage(QtWarningMsg, "No page is registered under the id 999");
    QCOMPARE(Pages::make(unknown), nullptr);
    QTest::ignoreMessage(QtWarningMsg, "No page is registered under the id 999");
    QCOMPARE(Pages::open(reports, unknown).isFinished(), true);
    QCOMPARE(root()->depth(), 2);
    QCOMPARE(root()->top(), reports);
  }

  // A page opened with a click on its side-menu entry draws no keyboard ring, on its back arrow
  // or anywhere, though the menu made afresh as the page comes hands the focus on as Tab does:
  // the mouse brought it there. The keys still draw the ring where they take the focus.
  void aClickedPageDrawsNoKeyboardRing_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("entry");
    for (const QSize size : {kWide, kNarrow})
      for (const char* entry : {"Roles & permissions", "Settings"})
        QTest::addRow("%dpx, %s", size.width(), entry) << size << S(entry);
  }
  void aClickedPageDrawsNoKeyboardRing() {
    QFETCH(QSize, size);
    QFETCH(QString, entry);
    QVERIFY2(start(S("owner"), S("online"), {}, size), qPrintable(p->lastMiss()));
    const auto ringed = [] {
      FocusRing* ring = FocusRing::shown();
      return ring ? ring->target()->metaObject()->className() + S(" ") + ring->target()->objectName() : S("none");
    };
    // Opened from the data and sync page, as a person goes from one menu page to the next.
    for (const QString& label : {S("Data & sync"), entry}) {
      if (QWidget* open = shell()->wide() ? nullptr : p->pageOverShell()) {
        // The narrow window's page goes back by a click on its arrow first.
        MenuButton* back = nullptr;
        for (MenuButton* b : shown<MenuButton>(open))
          if (b->isBack()) back = b;
        QVERIFY(back);
        QTest::mouseClick(back, Qt::LeftButton);
        QTRY_VERIFY(!p->pageOverShell());
        runQueued();
        QVERIFY2(!FocusRing::shown(), qPrintable(S("back: ") + ringed()));
      }
      if (!shell()->wide()) QVERIFY(openDrawer());
      AppDrawer* menu = shell()->wide() ? shell()->sideMenu() : shell()->drawer();
      DrawerTile* tile = menu->tile(label);
      QVERIFY(tile);
      QTest::mouseClick(tile, Qt::LeftButton);
      QTRY_COMPARE(openPageTitle(), label);
      // The page's list comes from the service, and the menu follows what it tells.
      QTest::qWait(300);
      runQueued();
      QVERIFY2(!FocusRing::shown(), qPrintable(label + S(": ") + ringed()));
    }
    // Tab takes the focus on to the page's first button, ringed.
    QAbstractButton* button = nullptr;
    for (int i = 0; i < 6 && !button; ++i) {
      press(Qt::Key_Tab);
      button = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
    }
    QVERIFY(button);
    QTRY_VERIFY2(FocusRing::shown() && FocusRing::shown()->target() == button, qPrintable(ringed()));
  }

  void stockCountsShowBadgesOrKeys() {
    QVERIFY2(start(S("owner")), qPrintable(p->lastMiss()));
    AppDrawer* menu = shell()->sideMenu();
    // The shell's first stock check has answered (its counts would replace these).
    QTRY_VERIFY(!StockAlerts::instance().summary().isEmpty());
    QCOMPARE(menu->tile(S("Inventory"))->shownHint(), S("F7"));
    menu->setCounts(3, 125);
    QCOMPARE(menu->tile(S("Inventory"))->count(), 3);
    QCOMPARE(menu->tile(S("Inventory"))->shownHint(), QString());
    QCOMPARE(menu->tile(S("Near expiry"))->count(), 125);
    p->resize(kNarrow);
    QCOMPARE(shell()->drawer()->tile(S("Medicines"))->shownHint(), QString());
  }

  // A change of the session that leaves the menu's entries as they were (a setting saved) keeps
  // its tiles: the one with the keyboard's focus keeps it, with its badge and highlight.
  void menuTilesOutliveASessionChangeThatKeepsThem() {
    QVERIFY2(start(S("owner")), qPrintable(p->lastMiss()));
    AppDrawer* menu = shell()->sideMenu();
    QPointer<DrawerTile> tile = menu->tile(S("Inventory"));
    QVERIFY(tile);
    menu->setCounts(4, 0);
    tile->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), tile.data());
    QVERIFY(finish(Session::instance().saveSettings({{S("receipt_note"), S("Thank you")}})));
    runQueued();
    QVERIFY(tile);
    QCOMPARE(menu->tile(S("Inventory")), tile.data());
    QCOMPARE(QApplication::focusWidget(), tile.data());
    QCOMPARE(tile->count(), 4);
    QCOMPARE(menu->tile(S("Home"))->highlighted(), true);
  }

  void stockAlertsReachTheMenuTheBellAndNotificationClicks() {
    QVERIFY2(start(S("owner"), S("offline"), {}, kWide, [] { Seed::medicine(S("Brufen")); }), qPrintable(p->lastMiss()));
    QTRY_COMPARE(shell()->sideMenu()->tile(S("Inventory"))->count(), 1);
    QVERIFY(StockAlerts::instance().started());
    auto* bell = shell()->header()->findChild<AlertBell*>();
    QVERIFY(bell);
    QCOMPARE(bell->count(), 1);
    QCOMPARE(bell->tone(), Tone::bad);
    p->resize(kNarrow);
    QCOMPARE(shell()->drawer()->tile(S("Inventory"))->count(), 1);
    // Made only now, the narrow menu still marks the tab in use.
    QCOMPARE(shell()->drawer()->current(), S("home"));
    p->resize(kWide);
    // A click on a stock notification opens its page; one without a payload the near-expiry page.
    Notify::_tapped(QString());
    QTRY_COMPARE(shell()->pageTitle(), S("Near expiry"));
    Notify::_tapped(S("out"));
    QTRY_COMPARE(shell()->pageTitle(), S("Medicines"));
    auto* medicines = qobject_cast<FilteredMedicines*>(p->pageOverShell());
    QVERIFY(medicines);
    QCOMPARE(medicines->title(), S("Out of stock"));
    // The program's end takes its hooks away.
    p.reset();
    QVERIFY(!Notify::onTap);
    QVERIFY(!StockAlerts::instance().started());
  }

  void aSecondPageKeepsItsHighlight() {
    QVERIFY2(start(S("owner")), qPrintable(p->lastMiss()));
    QPointer<QWidget> first = p->openMenuEntry(S("Profit and loss"));
    QVERIFY2(first, qPrintable(p->lastMiss()));
    QCOMPARE(shell()->pageTitle(), S("Profit and loss"));
    // Both entries open the statements; only the chosen one lights up.
    QVERIFY(shell()->sideMenu()->tile(S("Profit and loss"))->highlighted());
    QVERIFY(!shell()->sideMenu()->tile(S("Statements"))->highlighted());
    QVERIFY2(p->openMenuEntry(S("Customers")), qPrintable(p->lastMiss()));
    // The page it replaced is gone.
    QTRY_VERIFY(!first);
    QCOMPARE(shell()->pageTitle(), S("Customers"));
    QVERIFY(shell()->sideMenu()->tile(S("Customers"))->highlighted());
    QCOMPARE(shell()->pageNavigator()->depth(), 2);
    // Going to the tab already shown still closes the page.
    p->openMenuEntry(S("Home"));
    QTRY_COMPARE(shell()->pageNavigator()->depth(), 1);
    QCOMPARE(shell()->pageTitle(), QString());
    QVERIFY(shell()->sideMenu()->tile(S("Home"))->highlighted());
    // A page that closes tells the point-of-sale screen to reload.
    runQueued();
    const int focus = shell()->nav()->sellFocus();
    QPointer<QWidget> third = p->openMenuEntry(S("Reports"));
    QVERIFY2(third, qPrintable(p->lastMiss()));
    press(Qt::Key_Escape);
    QTRY_VERIFY(!third);
    QTRY_COMPARE(shell()->nav()->sellFocus(), focus + 1);
    QCOMPARE(shell()->pageTitle(), QString());
  }

  void narrowingKeepsThePageAndTheTabs() {
    QVERIFY2(start(S("owner")), qPrintable(p->lastMiss()));
    press(Qt::Key_F3);
    QWidget* sales = shell()->tabPage(S("sales"));
    QVERIFY(sales);
    QPointer<QWidget> reports = p->openMenuEntry(S("Reports"));
    QVERIFY2(reports, qPrintable(p->lastMiss()));
    const int generation = shell()->pageGeneration();
    QSignalSpy told(shell()->nav(), &ShellNav::changed);
    p->resize(kNarrow);
    // The page goes over the whole window as it is; the tabs stay below it.
    QVERIFY(reports);
    QCOMPARE(root()->top(), reports.data());
    QVERIFY(reports->isVisible());
    QCOMPARE(shell()->pageTitle(), QString());
    QVERIFY(shell()->pageGeneration() > generation);
    QCOMPARE(told.size(), 1);
    QVERIFY(shell()->nav()->dockedSell());
    QCOMPARE(shell()->tabPage(S("sales")), sales);
    press(Qt::Key_Escape);
    QTRY_VERIFY(!reports);
    QTRY_VERIFY(sales->isVisible());
    // The narrow menu is a drawer; its page entries open over the whole window.
    QPointer<QWidget> again = p->openMenuEntry(S("Reports"));
    QVERIFY2(again, qPrintable(p->lastMiss()));
    QVERIFY(!shell()->drawerOpen());
    QCOMPARE(root()->depth(), 2);
    press(Qt::Key_Escape);
    QTRY_VERIFY(!again);
    p->resize(kWide);
    QCOMPARE(shell()->currentTab(), S("sales"));
    QCOMPARE(shell()->tabPage(S("sales")), sales);
    QVERIFY(sales->isVisible());
    shell()->nav()->openMenu();
    QVERIFY(!shell()->drawerOpen());
  }

  void fullScreenSaleHidesTheFrame() {
    QVERIFY2(start(S("owner")), qPrintable(p->lastMiss()));
    QTest::mouseClick(shell()->header()->fullScreenButton(), Qt::LeftButton);
    QCOMPARE(shell()->currentTab(), S("sell"));
    QVERIFY(PosFullScreen::active());
    QTRY_VERIFY(!shell()->sideMenu()->isVisible());
    QVERIFY(!shell()->header()->isVisible());
    // Opening a page ends it.
    press(Qt::Key_F8);
    QTRY_COMPARE(openPageTitle(), S("Reports"));
    QVERIFY(!PosFullScreen::active());
    QTRY_VERIFY(shell()->sideMenu()->isVisible());
  }

  void syncChipTellsTheState_data() {
    QTest::addColumn<QString>("outcome");  // "ok", "fail"
    QTest::addColumn<int>("waiting");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("tone");
    QTest::addColumn<QString>("tip");
    const QString last = S("Last sync just now"), why = S("The server had a problem.");
    QTest::newRow("synced") << "ok" << 0 << "Online" << int(Tone::ok) << last;
    QTest::newRow("waiting") << "ok" << 3 << "3 waiting" << int(Tone::info) << last;
    QTest::newRow("not sent") << "fail" << 3 << "3 not sent" << int(Tone::bad) << why;
    QTest::newRow("not synced") << "fail" << 0 << "Not synced" << int(Tone::bad) << why;
  }
  void syncChipTellsTheState() {
    QFETCH(QString, outcome);
    QFETCH(int, waiting);
    QFETCH(QString, label);
    QFETCH(int, tone);
    QFETCH(QString, tip);
    QVERIFY2(start(S("owner"), S("online")), qPrintable(p->lastMiss()));
    if (outcome == QLatin1String("ok")) {
      QVERIFY(finish(sync.sync()));
      // Records made after the last run wait for the next one, which a write puts off a moment.
      if (waiting) {
        recordsMadeHere(waiting);
        sync.changed();
      }
    } else {
      if (waiting) recordsMadeHere(waiting);
      p->service().queueReply(S("*"), FakeService::Reply::error(500, S("The server had a problem.")));
      finish(sync.sync());
      QTRY_VERIFY(!sync.running());
    }
    HeaderChip* chip = shell()->header()->syncChip();
    QTRY_COMPARE(chip->label(), label);
    QCOMPARE(int(chip->tone()), tone);
    // The chip's tip says why a run failed and when the next try is, else when the last one went
    // through.
    if (outcome != QLatin1String("ok")) tip += S(" Trying again at ") + sync.retryAt().toString(S("HH:mm")) + S(".");
    QCOMPARE(chip->toolTip(), tip);
    // In Roman Urdu the chip shows the label translated, its count filled in.
    Lang::instance().set(S("ur")).waitForFinished();
    runQueued();
    QCOMPARE(languageFaultsOf(chip->shownText()), QStringList());
    Lang::instance().set(S("en")).waitForFinished();
  }

  // A sync the service answers with a refusal of the sign-in ends the session: no chip is left
  // saying "Sign in again" over pages that can no longer reach the service; the sign-in page
  // says why the user is there.
  void refusedSignInOnASyncSaysWhy() {
    QVERIFY2(start(S("owner"), S("online")), qPrintable(p->lastMiss()));
    p->service().queueReply(S("*"), FakeService::Reply::error(401, S("Please sign in again.")));
    sync.sync();
    QTRY_VERIFY_WITH_TIMEOUT(!p->shell(), 10000);
    LoginScreen* login = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((login = qobject_cast<LoginScreen*>(p->app()->gate()->current())), 10000);
    QTRY_VERIFY(login->isVisible());
    QCOMPARE(login->errorText(),
             S("You were signed out: this sign-in is no longer accepted (it was ended here or on another device, or "
               "the password changed). Please sign in again."));
    QTRY_VERIFY(!sync.running());
    QVERIFY(!sync.started());
  }

  void syncChipTapFollowsTheRole_data() {
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("busy");     // a run is going when the chip is tapped
    QTest::addColumn<QString>("does");  // "page", "sync", "nothing"
    QTest::addColumn<QString>("toast");
    QTest::newRow("owner offline") << "owner" << "offline" << false << "page" << "";
    QTest::newRow("manager online") << "manager" << "online" << false << "page" << "";
    QTest::newRow("cashier online") << "cashier" << "online" << false << "sync" << "Synced.";
    QTest::newRow("cashier online, a run going") << "cashier" << "online" << true << "nothing"
                                                 << "A sync is already running.";
    QTest::newRow("cashier offline") << "cashier" << "offline" << false << "nothing" << "";
  }
  void syncChipTapFollowsTheRole() {
    QFETCH(QString, role);
    QFETCH(QString, mode);
    QFETCH(bool, busy);
    QFETCH(QString, does);
    QFETCH(QString, toast);
    QVERIFY2(start(role, mode, {S("sales")}), qPrintable(p->lastMiss()));
    HeaderChip* chip = shell()->header()->syncChip();
    // The sign-in's own runs may still be ending.
    QTRY_COMPARE_WITH_TIMEOUT(chip->label(), mode == QLatin1String("online") ? S("Online") : S("Offline"), 10000);
    QCOMPARE(chip->tappable(), mode == QLatin1String("online") || role != QLatin1String("cashier"));
    if (busy) {
      p->service().queueReply(S("*"), FakeService::Reply::slow(3000));
      sync.sync();
      QTRY_COMPARE_WITH_TIMEOUT(chip->label(), S("Syncing"), 10000);
    }
    p->service().clearRequests();
    QTest::mouseClick(chip, Qt::LeftButton);
    runQueued();
    if (!toast.isEmpty()) QTRY_COMPARE(p->toastText(), toast);
    QTRY_VERIFY_WITH_TIMEOUT(!sync.running(), 15000);
    QCOMPARE(shell()->pageTitle(), does == QLatin1String("page") ? S("Data & sync") : QString());
    // A tap during a run starts no second one: the one going sends its own requests.
    if (!busy) QCOMPARE(p->service().requestsTo(S("/sync/pull")).isEmpty(), does != QLatin1String("sync"));
    if (does == QLatin1String("page")) QVERIFY(qobject_cast<DataSyncScreen*>(p->pageOverShell()));
    if (toast.isEmpty()) QCOMPARE(p->toastText(), QString());
  }

  // The narrow menu's "Sync now" says what came of it.
  void syncNowSaysWhatHappened_data() {
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<bool>("error");
    QTest::newRow("done") << "ok" << "Synced." << false;
    QTest::newRow("refused") << "api" << "The server had a problem." << true;
    QTest::newRow("other failure") << "other" << "Could not sync. Please try again." << true;
  }
  void syncNowSaysWhatHappened() {
    QFETCH(QString, situation);
    QFETCH(QString, toast);
    QFETCH(bool, error);
    QVERIFY2(start(S("owner"), S("online"), {}, kNarrow), qPrintable(p->lastMiss()));
    QTRY_VERIFY_WITH_TIMEOUT(!sync.running(), 10000);
    if (situation == QLatin1String("api"))
      p->service().queueReply(S("*"), FakeService::Reply::error(500, S("The server had a problem.")));
    if (situation == QLatin1String("other")) {
      // A fault of this device's own data, not a refusal of the service.
      recordsMadeHere(1);
      QVERIFY(finish(AppDb::run([] { AppDb::db().exec(S("DROP TABLE customers")); })));
    }
    QVERIFY(openDrawer());
    QTRY_VERIFY_WITH_TIMEOUT(p->button(S("drawerSyncNow")), 10000);
    QVERIFY2(p->click(S("drawerSyncNow")), qPrintable(p->lastMiss()));
    QTRY_COMPARE(p->toastText(), toast);
    QCOMPARE(p->toastIsError(), error);
    QTRY_VERIFY(!sync.running());
  }

  // Where nothing can be sent, or a run is going, no control offers to sync now: neither the
  // narrow menu nor the data and sync page.
  void syncNowOnlyWhenItCanRun_data() {
    QTest::addColumn<QString>("situation");
    QTest::newRow("offline shop") << "off";
    QTest::newRow("a run going") << "running";
  }
  void syncNowOnlyWhenItCanRun() {
    QFETCH(QString, situation);
    const bool off = situation == QLatin1String("off");
    QVERIFY2(start(S("owner"), off ? S("offline") : S("online"), {}, kNarrow), qPrintable(p->lastMiss()));
    QVERIFY(openDrawer());
    // The menu's sync line is there, with its button while a run can start.
    QVERIFY(p->find(S("drawerSyncTile")));
    QTRY_COMPARE_WITH_TIMEOUT(bool(p->button(S("drawerSyncNow"))), !off, 10000);
    if (!off) {
      p->service().queueReply(S("*"), FakeService::Reply::slow(3000));
      sync.sync();
      QTRY_VERIFY(sync.running());
      QTRY_VERIFY(!p->button(S("drawerSyncNow")));
    }
    shell()->closeMenu();
    QTRY_VERIFY(!shell()->drawerOpen());
    DataSyncScreen* screen = openDataSync();
    QVERIFY2(screen, qPrintable(p->lastMiss()));
    runQueued();
    if (off) QVERIFY(!screen->syncSection()->isVisible());
    else QVERIFY(screen->syncNowButton()->busy());
    QTRY_VERIFY_WITH_TIMEOUT(!sync.running(), 15000);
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
    QVERIFY2(start(role, S("online")), qPrintable(p->lastMiss()));
    QVERIFY(!shell()->banner());
    QVERIFY(finish(Session::instance().saveSettings({{S("upload_pending"), S("1")}})));
    runQueued();
    QCOMPARE(bool(qobject_cast<UploadBanner*>(shell()->banner())), banner);
    QCOMPARE(shell()->header()->syncChip()->label(), S("Data not sent"));
    if (banner) {
      QCOMPARE(shell()->banner()->message(), S("Your shop is Online now. Send this device's data online."));
      // Full-screen selling hides it.
      QTest::mouseClick(shell()->header()->fullScreenButton(), Qt::LeftButton);
      QTRY_VERIFY(PosFullScreen::active());
      runQueued();
      QVERIFY(!shell()->banner()->isVisible());
      PosFullScreen::exit();
      runQueued();
      QTRY_VERIFY(shell()->banner()->isVisible());
    }
    QVERIFY(finish(Session::instance().saveSettings({{S("upload_pending"), QString()}})));
    runQueued();
    QVERIFY(!shell()->banner());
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
    struct Back {
      ~Back() {
        Updates::setChecksInTestRun(false);
        Updates::instance()._reset();
      }
    } back;
    QVERIFY2(start(S("owner"), S("online")), qPrintable(p->lastMiss()));
    QVERIFY(finish(Updates::instance().check()));
    const auto offers = [] {
      int n = 0;
      for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<UpdateDialog*>(w) && w->isVisible()) ++n;
      return n;
    };
    QTRY_COMPARE(offers(), 1);
    QVERIFY(shell()->updatePromptOpen());
    QCOMPARE(bool(qobject_cast<UpdateBanner*>(shell()->banner())), banner);
    if (banner)
      QCOMPARE(shell()->banner()->message(), S("Please update to version 2.1.8 to keep using the app."));
    // While the dialog is open another offer opens no second one.
    QVERIFY(finish(Updates::instance().check()));
    runQueued();
    QCOMPARE(offers(), 1);
    // The device upload waiting comes first.
    QVERIFY(finish(Session::instance().saveSettings({{S("upload_pending"), S("1")}})));
    runQueued();
    QVERIFY(qobject_cast<UploadBanner*>(shell()->banner()));
    if (!banner) {
      // An optional release is put off; the shell knows its dialog closed.
      UpdateDialog* offer = p->dialog<UpdateDialog>();
      QVERIFY(offer);
      QTest::mouseClick(offer->laterButton(), Qt::LeftButton);
      QTRY_COMPARE(offers(), 0);
      QTRY_VERIFY(!shell()->updatePromptOpen());
    }
  }

  // With the online service taking the connection and never answering, and changes not sent,
  // signing out says at once what it waits for, how long at most and that the changes stay here,
  // and is done within that time with the changes still waiting on this device.
  void signOutSaysWhatItWaitsFor() {
    QVERIFY2(start(S("owner"), S("online")), qPrintable(p->lastMiss()));
    QVERIFY(p->waitForSync());
    const ShortDelays quick(10);
    p->service().on(S("POST"), S("/sync/push"),
                    [](const FakeService::Request&) { return FakeService::Reply::slow(120000); });
    recordsMadeHere(2);
    UserMenuButton* button = shell()->header()->userMenu();
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_VERIFY(button->menu());
    button->menu()->findChild<QAction*>(S("signout"))->trigger();
    ConfirmDialog* ask = nullptr;
    QTRY_VERIFY((ask = p->dialog<ConfirmDialog>()));
    QElapsedTimer took;
    took.start();
    QTest::mouseClick(ask->confirmButton(), Qt::LeftButton);
    QProgressDialog* waiting = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((waiting = p->dialog<QProgressDialog>()), 500);
    QCOMPARE(waiting->labelText(), S("Sending 2 changes to the online service before signing out, for 15 seconds at "
                                     "most. What cannot be sent stays on this device."));
    // The wait is a tenth of its length here; the push alone would wait 25 s for its answer.
    QTRY_VERIFY_WITH_TIMEOUT(p->app()->gate()->screen() == RootGate::Screen::login, 10000);
    QVERIFY2(took.elapsed() < 6000, qPrintable(QString::number(took.elapsed())));
    QTRY_VERIFY(!p->dialog<QProgressDialog>());
    QVERIFY(!Session::instance().signedIn());
    QVERIFY(finish(SyncService::instance().countPending()));
    QCOMPARE(SyncService::instance().pending(), 2);
  }

  void signOutSaysWhatStaysBehind_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("waiting");
    QTest::addColumn<QString>("message");
    QTest::newRow("online, two waiting")
        << "online" << 2
        << "2 changes are not sent yet. The app tries to send them now. If there is no internet they stay on this device.";
    QTest::newRow("online, one waiting")
        << "online" << 1
        << "1 change is not sent yet. The app tries to send it now. If there is no internet it stays on this device.";
    QTest::newRow("online, all sent") << "online" << 0
                                      << "Your records are kept online and on this device. Sign in again to keep working.";
    QTest::newRow("offline") << "offline" << 0
                             << "Your records stay on this device. Sign in again to use them. The first sign in needs the internet.";
  }
  void signOutSaysWhatStaysBehind() {
    QFETCH(QString, mode);
    QFETCH(int, waiting);
    QFETCH(QString, message);
    QVERIFY2(start(S("owner"), mode), qPrintable(p->lastMiss()));
    if (waiting) recordsMadeHere(waiting);
    UserMenuButton* button = shell()->header()->userMenu();
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_VERIFY(button->menu());
    QCOMPARE(button->entries(), (QStringList{"sync", "settings", "keys", "signout"}));
    button->menu()->findChild<QAction*>(S("signout"))->trigger();
    ConfirmDialog* ask = nullptr;
    QTRY_VERIFY((ask = p->dialog<ConfirmDialog>()));
    bool found = false;
    for (QLabel* l : ask->findChildren<QLabel*>()) found = found || l->text() == message;
    QVERIFY2(found, qPrintable(message));
    QTest::mouseClick(ask->cancelButton(), Qt::LeftButton);
    QTRY_VERIFY(!p->dialog<ConfirmDialog>());
    runQueued();
    QVERIFY(Session::instance().signedIn());
    QVERIFY(shell() && shell()->isVisible());
  }

  // The menu's head names who is signed in in the page's ink, not in the grey of a disabled
  // entry: each of its lines reads at 4.5:1 or better on the menu's white.
  void theMenuHeadReadsWhole() {
    QVERIFY2(start(S("owner")), qPrintable(p->lastMiss()));
    UserMenuButton* button = shell()->header()->userMenu();
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_VERIFY(button->menu() && button->menu()->isVisible());
    QMenu* menu = button->menu();
    const QImage shot = menu->grab().toImage();
    const auto lum = [](QColor c) {
      const auto lin = [](qreal v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
      return 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
    };
    for (const char* name : {"userMenuName", "userMenuEmail", "userMenuShop"}) {
      auto* label = menu->findChild<QLabel*>(S(name));
      QVERIFY2(label, name);
      const QRect at(label->mapTo(menu, QPoint()), label->size());
      qreal ink = 1;
      for (int y = at.top(); y <= at.bottom(); ++y)
        for (int x = at.left(); x <= at.right(); ++x) ink = qMin(ink, lum(shot.pixelColor(x, y)));
      const qreal ratio = 1.05 / (ink + 0.05);
      QVERIFY2(ratio >= 4.5, qPrintable(S("%1 reads at %2:1").arg(S(name)).arg(ratio, 0, 'f', 1)));
    }
    menu->close();
  }

  // "Sign out" is the one entry written in red: its label, not only its icon.
  void signOutIsWrittenInRed() {
    QVERIFY2(start(S("owner")), qPrintable(p->lastMiss()));
    UserMenuButton* button = shell()->header()->userMenu();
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
    QVERIFY2(start(S("owner"), S("offline"), {}, kNarrow), qPrintable(p->lastMiss()));
    QWidget* window = p->window();
    const QPoint from(startX, 300);
    QWidget* under = window->childAt(from);
    QVERIFY(under);
    const QPoint at = under->mapFrom(window, from);
    QTest::mousePress(under, Qt::LeftButton, {}, at);
    QTest::mouseMove(under, at + drag / 2);
    QTest::mouseMove(under, at + drag);
    QTest::mouseRelease(under, Qt::LeftButton, {}, at + drag);
    QTRY_COMPARE(shell()->drawerOpen(), opens);
  }

  // On the narrow layout the user's round button on the page's bar offers what the role has; the
  // desktop header is not shown.
  void userMenuFollowsRoleAndWidth() {
    QVERIFY2(start(S("cashier"), S("offline"), {S("sales")}, kNarrow), qPrintable(p->lastMiss()));
    UserMenuButton* round = nullptr;
    for (UserMenuButton* b : shown<UserMenuButton>(shell()))
      if (!b->desktop()) round = b;
    QVERIFY(round);
    QCOMPARE(round->entries(), (QStringList{"settings", "signout"}));
    QVERIFY(!shell()->header()->isVisible());
  }

  void dataSyncScreenForAManager() {
    QVERIFY2(start(S("manager"), S("online")), qPrintable(p->lastMiss()));
    DataSyncScreen* screen = openDataSync();
    QVERIFY2(screen, qPrintable(p->lastMiss()));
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
    QVERIFY2(start(S("owner"), S("online")), qPrintable(p->lastMiss()));
    DataSyncScreen* screen = openDataSync();
    QVERIFY2(screen, qPrintable(p->lastMiss()));
    QVERIFY(screen->uploadAllButton()->isVisible());
    // A run of the timer makes "Sync now" busy.
    p->service().queueReply(S("*"), FakeService::Reply::slow(1500));
    sync.sync();
    QTRY_VERIFY(screen->syncNowButton()->busy());
    QTRY_VERIFY_WITH_TIMEOUT(!screen->syncNowButton()->busy(), 15000);
    QTRY_VERIFY(!sync.running());
    QVERIFY(finish(Session::instance().saveSettings({{S("upload_pending"), S("1")}})));
    runQueued();
    QVERIFY(screen->uploadNotice()->isVisible());
    QVERIFY(!screen->syncSection()->isVisible());
  }

  void sendAllAgainReportsAFailureAndClearsBusy() {
    QVERIFY2(start(S("owner"), S("online")), qPrintable(p->lastMiss()));
    DataSyncScreen* screen = openDataSync();
    QVERIFY2(screen, qPrintable(p->lastMiss()));
    // A database fault, not a refusal of the service.
    QVERIFY(finish(AppDb::run([] { AppDb::db().exec(S("DROP TABLE customers")); })));
    QVERIFY2(p->click(S("uploadAllButton")), qPrintable(p->lastMiss()));
    ConfirmDialog* ask = nullptr;
    QTRY_VERIFY((ask = p->dialog<ConfirmDialog>()));
    QCOMPARE(ask->confirmButton()->text(), S("Send"));
    QTest::mouseClick(ask->confirmButton(), Qt::LeftButton);
    QTRY_COMPARE(p->toastText(), S("Something went wrong. Please try again."));
    QVERIFY(p->toastIsError());
    QTRY_VERIFY(!screen->uploadAllButton()->busy());
    QVERIFY(screen->uploadAllButton()->isEnabled());
  }

  // "Last sync" follows the last run that succeeded as the clock moves on, also while later runs
  // fail, on the data and sync page, the side menu's sync tile and the header chip alike.
  void lastSyncKeepsUpWithTheClock() {
    const ShortDelays quick(2);
    QVERIFY2(start(S("owner"), S("online")), qPrintable(p->lastMiss()));
    const QDateTime start(QDate(2026, 5, 4), QTime(10, 0));
    Clock::setNow(start);
    QVERIFY(finish(sync.sync()));
    DataSyncScreen* screen = openDataSync();
    QVERIFY2(screen, qPrintable(p->lastMiss()));
    QLabel* lastSync = screen->findChild<InfoRow*>(S("lastSyncRow"))->valueLabel();
    QTRY_COMPARE(lastSync->text(), S("just now"));

    Clock::setNow(start.addSecs(60));
    p->service().queueReply(S("*"), FakeService::Reply::error(500, S("The server had a problem.")));
    finish(sync.sync());
    QTRY_VERIFY(!sync.running());
    QTRY_COMPARE(lastSync->text(), S("1 min ago"));
    // A try the program makes by itself after the failure keeps the failure in view while it
    // runs, and "Last sync" the last success.
    // It ends in a failure, so the last success stays the one at 10:00 however long the checks take.
    p->service().queueReply(S("*"), FakeService::Reply::slow(8000, FakeService::Reply::error(500, S("The server had a problem."))));
    sync.sync();
    QTRY_VERIFY(sync.running());
    Clock::setNow(start.addSecs(5 * 60));
    QTRY_COMPARE(lastSync->text(), S("5 min ago"));
    const QString failing = S("The server had a problem. Trying again now.");
    QTRY_COMPARE(shell()->header()->syncChip()->toolTip(), failing);
    // The narrow menu's sync line says the same.
    p->resize(kNarrow);
    press(Qt::Key_Escape);
    QTRY_VERIFY(!p->pageOverShell());
    QVERIFY(openDrawer());
    auto* note = p->find<ElideLabel>(S("drawerSyncNote"));
    QVERIFY2(note, qPrintable(p->lastMiss()));
    QTRY_COMPARE(note->text(), failing);
    QTRY_VERIFY_WITH_TIMEOUT(!sync.running(), 15000);
  }

  void backupFileIsSavedAndShown() {
    QVERIFY2(start(S("owner")), qPrintable(p->lastMiss()));
    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", p->dataFolder().toUtf8());
    struct HomeBack {
      QByteArray home;
      ~HomeBack() { qputenv("HOME", home); }
    } homeBack{home};
    // Whether this machine can show folders is not what is tried here.
    const auto shows = Links::showsFolders;
    Links::showsFolders = [] { return true; };
    const auto showsBack = qScopeGuard([shows] { Links::showsFolders = shows; });
    DataSyncScreen* screen = openDataSync();
    QVERIFY2(screen, qPrintable(p->lastMiss()));
    {
      // The database is busy with other work a moment, so the save is seen while it waits.
      auto gate = std::make_shared<QSemaphore>();
      struct Open {
        std::shared_ptr<QSemaphore> gate;
        ~Open() { gate->release(); }
      } open{gate};
      AppDb::run([gate] { gate->acquire(); });
      QVERIFY2(p->click(S("saveBackupButton")), qPrintable(p->lastMiss()));
      QCOMPARE(screen->saveBackupButton()->shownText(), S("Saving..."));
      QVERIFY(screen->saveBackupButton()->busy());
    }
    QTRY_COMPARE(p->toastText(), S("Backup file saved"));
    const QString first = screen->backupPath();
    QVERIFY(QFileInfo::exists(first));
    QCOMPARE(screen->backupPathLabel()->text(), first);
    QVERIFY(screen->openFolderButton()->isVisible());
    QVERIFY(!screen->saveBackupButton()->busy());
    // The same day's second file takes the first one's place, and the owner is told.
    QVERIFY2(p->click(S("saveBackupButton")), qPrintable(p->lastMiss()));
    QTRY_COMPARE(p->toastText(), S("Backup file saved. It replaced the file saved earlier today."));
    QCOMPARE(screen->backupPath(), first);
  }

  // The frame reads whole at both sizes in both languages: with the upload banner, on the sales
  // tab, with the menu slid out, and on the data and sync page.
  void nothingIsCut_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("lang");
    for (const QSize size : {kWide, kNarrow})
      for (const char* lang : {"en", "ur"}) QTest::addRow("%dpx, %s", size.width(), lang) << size << S(lang);
  }
  void nothingIsCut() {
    QFETCH(QSize, size);
    QFETCH(QString, lang);
    QVERIFY2(start(S("owner"), S("online"), {}, size), qPrintable(p->lastMiss()));
    Lang::instance().set(lang).waitForFinished();
    runQueued();
    QStringList faults;
    const auto look = [&](const QString& place) {
      runQueued();
      for (const QString& f : lookFaults(p->window())) faults << place + S(": ") + f;
    };
    QVERIFY(finish(Session::instance().saveSettings({{S("upload_pending"), S("1")}})));
    QTRY_VERIFY(shell()->banner());
    look(S("banner"));
    QVERIFY(finish(Session::instance().saveSettings({{S("upload_pending"), QString()}})));
    QTRY_VERIFY(!shell()->banner());
    press(Qt::Key_F3);
    QTRY_VERIFY(shell()->tabPage(S("sales")) && shell()->tabPage(S("sales"))->isVisible());
    look(S("sales tab"));
    press(Qt::Key_F1);
    if (!shell()->wide()) {
      shell()->openMenu();
      QTRY_VERIFY(shell()->drawerOpen());
      look(S("menu"));
      shell()->closeMenu();
      QTRY_VERIFY(!shell()->drawerOpen());
    } else {
      look(S("menu"));
    }
    QVERIFY2(openDataSync(), qPrintable(p->lastMiss()));
    look(S("data and sync"));
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
  }
};

QTEST_MAIN(TstShell)
#include "tst_shell.moc"
