#include "support/app_window.h"
#include <functional>

#include <QAbstractItemView>
#include <QComboBox>
#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTimer>
#include <QToolButton>

#include "core/clock.h"
#include "core/data_bus.h"
#include "core/lang.h"
#include "data/app_db.h"
#include "data/repo/frame.h"
#include "host/host_window.h"
#include "screens/root/calvora_app.h"
#include "screens/dashboard/dashboard_screen.h"
#include "widgets/feedback/async_view.h"
#include "screens/account/login_screen.h"
#include "screens/nav/pages.h"
#include "screens/root/navigator.h"
#include "screens/selling/pos_screen.h"
#include "screens/root/root_gate.h"
#include "screens/shell/app_drawer.h"
#include "screens/shell/home_shell.h"
#include "selling/bill_book.h"
#include "services/session.h"
#include "services/token_store.h"
#include "support/future_wait.h"
#include "support/seed.h"
#include "support/look_check.h"
#include "sync/sync_service.h"
#include "widgets/dialogs/confirm_dialog.h"
#include "widgets/feedback/toast_host.h"
#include "widgets/forms/password_field.h"
#include "widgets/layout/layout_kit.h"

namespace {
constexpr int kWaitMs = 15000;

// The windows a person sees now: the program's window, then what is open over it, the one that
// takes the keys last (the list of top-level widgets has no order of its own).
QList<QWidget*> shownWindows() {
  QList<QWidget*> out;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && !w->isModal()) out << w;
  QWidget* top = QApplication::activeModalWidget();
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->isModal() && w != top) out << w;
  if (top && top->isVisible()) out << top;
  return out;
}
}  // namespace

AppWindow::AppWindow(QSize size, const QString& shopMode, QDate today, Start start) : _size(size) {
  // Files the program writes outside its data folder (backups, exports) go to the test's places.
  QStandardPaths::setTestModeEnabled(true);
  _db = std::make_unique<TempDb>();
  _service = std::make_unique<FakeService>();
  if (!_service->start()) qFatal("the fake service could not listen on 127.0.0.1");
  qputenv("CALVORA_API_BASE", _service->base().toUtf8());
  const FakeService::User owner =
      _service->addOwner(kOwnerEmail, kPassword, QStringLiteral("Ali Raza"), QStringLiteral("Shifa"), shopMode);
  _shopId = owner.shopId;
  Session::instance()._resetForTest();
  Session::instance().setTokenStore(std::make_unique<MemoryTokenStore>());
  SyncService::instance()._resetForTest();
  if (today.isValid()) Seed::fixToday(today);
  if (start == Start::now) this->start();
}

void AppWindow::start(QSize size) {
  if (_window) return;
  if (size.isValid()) _size = size;
  // The program's own start: its look, language, hooks and session, as its entry makes them.
  _app = startApplication(*qApp);
  _window = std::make_unique<HostWindow>(_app);
  _window->open(QStringLiteral("Calvora"), HostWindow::defaultOrigin, _size);
  (void)QTest::qWaitFor([this] { return _window->isVisible(); }, kWaitMs);
  (void)QTest::qWaitForWindowExposed(_window.get());
  // A desktop makes the window it opens the active one, where the keys go.
  _window->activateWindow();
  (void)QTest::qWaitForWindowActive(_window.get(), kWaitMs);
}

AppWindow::~AppWindow() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) d->reject();
  // The open bills live as long as the program; the next test starts with none.
  BillBook& book = BillBook::instance();
  while (book.bills().size() > 1) book.close(book.bills().last().get());
  if (!book.bills().isEmpty()) book.close(book.current().get());
  // Writes still under way answer before the window goes, and their answers are taken after.
  (void)AppDb::call([] { return 0; });
  runQueued();
  // The window goes before queued events run: a language switch on its way would otherwise
  // reach screens whose data is already gone.
  _window.reset();
  _app = nullptr;
  (void)AppDb::call([] { return 0; });
  runQueued();
  Lang::instance().set(QStringLiteral("en")).waitForFinished();
  (void)QTest::qWaitFor(
      [] { return !SyncService::instance().running() && !SyncService::instance().catalogRunning() &&
                  !Session::instance().refreshing(); },
      10000);
  SyncService::instance()._resetForTest();
  Session::instance()._resetForTest();
  Clock::setNow({});
  Repo::onChange = nullptr;
  runQueued();
  _db.reset();
  _service.reset();
}

HomeShell* AppWindow::shell() const {
  return _app && _app->gate() ? qobject_cast<HomeShell*>(_app->gate()->current()) : nullptr;
}

QWidget* AppWindow::focus() const {
  // An open menu or drop-down list takes the keys while it is up, in the part of it that has them.
  if (QWidget* popup = QApplication::activePopupWidget()) {
    QWidget* f = popup->focusWidget();
    return f && popup->isAncestorOf(f) ? f : popup;
  }
  // A sheet or dialog open over the window takes the keys, as a desktop gives them to it; the
  // offscreen platform does not always make it the active window.
  if (QWidget* modal = QApplication::activeModalWidget()) {
    QWidget* f = modal->focusWidget();
    return f ? f : modal;
  }
  // A desktop gives the window the keys back once a sheet, dialog or menu over it closes; the
  // offscreen platform leaves no window active then, or leaves the closed menu the active window,
  // hidden, taking every key after it.
  const QWidget* keys = QApplication::activeWindow();
  if (keys && !keys->isVisible() && _window && _window->isVisible()) {
    // The window's own system window kept the focus meanwhile: asking for it again changes nothing.
    QApplication::setActiveWindow(_window.get());
  } else if (!keys && _window && _window->isVisible()) {
    _window->activateWindow();
    (void)QTest::qWaitForWindowActive(_window.get());
  }
  // Keys go to the active window, where nothing may have the focus yet.
  if (QWidget* f = QApplication::focusWidget()) return f;
  if (QWidget* active = QApplication::activeWindow()) return active;
  return _window.get();
}

bool AppWindow::signIn(const QString& email, const QString& password) {
  if (!_app) {
    _miss = QStringLiteral("the program was not started");
    return false;
  }
  if (!QTest::qWaitFor([this] { return _app->gate()->screen() == RootGate::Screen::login; }, kWaitMs)) return false;
  auto* login = qobject_cast<LoginScreen*>(_app->gate()->current());
  if (!login) return false;
  QLineEdit* mail = login->emailEdit();
  QLineEdit* pass = login->passwordField()->edit();
  mail->clear();
  QTest::keyClicks(mail, email);
  pass->clear();
  QTest::keyClicks(pass, password);
  QTest::keyClick(pass, Qt::Key_Return);
  if (!QTest::qWaitFor([this] { return shell() != nullptr && shell()->isVisible(); }, kWaitMs)) return false;
  // The frame shows itself once the fade to it is over (until then its picture does).
  if (!QTest::qWaitFor([this] { return !_app->gate()->fading(); }, kWaitMs)) return false;
  // The shell's first pages load on the database worker.
  runQueued();
  return true;
}

bool AppWindow::waitForSync() {
  return QTest::qWaitFor(
      [] { return !SyncService::instance().running() && !SyncService::instance().catalogRunning(); }, kWaitMs);
}

void AppWindow::addStaff(const QString& email, const QString& role, const QStringList& rights) {
  FakeService::User u;
  u.perms = rights;
  u.email = email;
  u.password = kPassword;
  u.name = QStringLiteral("Sana");
  u.role = role;
  u.shopId = _shopId;
  _service->addUser(u);
}

bool AppWindow::signInWithRights(const QStringList& rights) {
  if (rights.isEmpty()) return signIn();
  const QString cashier = QStringLiteral("sana@shifa.pk");
  addStaff(cashier, QStringLiteral("cashier"), rights);
  return signIn(cashier);
}

bool AppWindow::signInAgain(const QStringList& rights) {
  if (!finish(Session::instance().signOut()) ||
      !QTest::qWaitFor([this] { return _app->gate()->screen() == RootGate::Screen::login; }, kWaitMs)) {
    _miss = QStringLiteral("the sign-out did not come back to the sign-in page");
    return false;
  }
  QString email = kOwnerEmail;
  if (!rights.isEmpty()) {
    // A new person each time: the shop's list of users keeps the earlier ones.
    email = QStringLiteral("cashier%1@shifa.pk").arg(++_staff);
    addStaff(email, QStringLiteral("cashier"), rights);
  }
  return signIn(email);
}

QStringList AppWindow::lookFaultsEverywhere(const std::function<void()>& prepare, const QList<QSize>& sizes) {
  const QSize was = _window->size();
  QStringList out;
  for (const QSize size : sizes)
    for (const char* lang : {"en", "ur"}) {
      resize(size);
      Lang::instance().set(QString::fromLatin1(lang)).waitForFinished();
      runQueued();
      if (prepare) prepare();
      for (const QString& f : lookFaults(_window.get()) + unreachableRows(_window.get()))
        out << QStringLiteral("%1x%2 %3: %4").arg(size.width()).arg(size.height()).arg(QString::fromLatin1(lang), f);
    }
  Lang::instance().set(QStringLiteral("en")).waitForFinished();
  resize(was);
  return out;
}

QString AppWindow::answerQuestion(bool confirm) {
  ConfirmDialog* ask = nullptr;
  const auto open = [&ask] {
    ask = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<ConfirmDialog*>(w); d && d->isVisible()) ask = d;
    return ask != nullptr;
  };
  if (!QTest::qWaitFor(open, kWaitMs)) {
    _miss = QStringLiteral("no question showed");
    return {};
  }
  const QString title = ask->windowTitle();
  QTest::mouseClick(confirm ? ask->confirmButton() : ask->cancelButton(), Qt::LeftButton);
  if (!QTest::qWaitFor([&open] { return !open(); }, kWaitMs)) {
    _miss = QStringLiteral("the question \"%1\" stayed").arg(title);
    return {};
  }
  runQueued();
  return title;
}

void AppWindow::resize(QSize size) {
  _size = size;
  _window->resize(size);
  (void)QTest::qWaitFor([this, size] { return _window->size() == size; }, kWaitMs);
  if (HomeShell* s = shell())
    (void)QTest::qWaitFor([s, size] { return s->wide() == (size.width() >= kWideFrom); }, kWaitMs);
  runQueued();
}

namespace {
// Clicks w at `at` once a press there reaches it: a sheet that is still being laid out, or a
// page still loading, would otherwise take the press somewhere else.
// The widget is asked for afresh on every look: a menu or list made again while we wait
// deletes the one found before, and a held pointer would then be clicked after its death.
bool clickWhenReachable(const std::function<QWidget*()>& find, const std::function<QPoint(QWidget*)>& at) {
  QWidget* found = nullptr;
  const bool reachable = QTest::qWaitFor(
      [&] {
        QWidget* w = find();
        found = w;
        if (!w) return false;
        // Scrolled to first, as a person scrolls a long sheet or page to its button.
        for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
          if (auto* area = qobject_cast<QScrollArea*>(p)) area->ensureWidgetVisible(w, 0, 0);
        QWidget* top = w->window();
        QWidget* hit = top->childAt(w->mapTo(top, at(w)));
        return w->isVisible() && w->isEnabled() && (hit == w || w->isAncestorOf(hit));
      },
      kWaitMs);
  if (!reachable || !found) return false;
  QTest::mouseClick(found, Qt::LeftButton, {}, at(found));
  return true;
}

bool clickWhenReachable(QWidget* w, QPoint at) {
  QPointer<QWidget> held(w);
  return clickWhenReachable([held] { return held.data(); }, [at](QWidget*) { return at; });
}
}  // namespace

PosScreen* AppWindow::openCounter(int medicines) {
  key(Qt::Key_F2);
  auto* pos = qobject_cast<PosScreen*>(find(QStringLiteral("posScreen")));
  if (!pos) return nullptr;
  if (!QTest::qWaitFor(
          [pos, medicines] { return pos->isVisible() && !pos->loadingFlag() && pos->products().size() == medicines; },
          kWaitMs)) {
    _miss = QStringLiteral("the counter lists %1 medicines, not %2").arg(pos->products().size()).arg(medicines);
    return nullptr;
  }
  return pos;
}

QWidget* AppWindow::openMenuEntry(const QString& label) {
  HomeShell* s = shell();
  if (!s) return nullptr;
  if (!s->wide()) {
    s->openMenu();
    if (!QTest::qWaitFor([s] { return s->drawerOpen(); }, kWaitMs)) return nullptr;
  }
  AppDrawer* menu = s->wide() ? s->sideMenu() : s->drawer();
  DrawerTile* tile = menu ? menu->tile(label) : nullptr;
  if (!tile) {
    _miss = QStringLiteral("the side menu has no \"%1\"").arg(label);
    return nullptr;
  }
  const QWidget* before = topPage();
  // An entry low in the menu is scrolled to first, as a person scrolls to it.
  const auto tileNow = [s, label]() -> QWidget* {
    AppDrawer* m = s->wide() ? s->sideMenu() : s->drawer();
    return m ? m->tile(label) : nullptr;
  };
  if (!clickWhenReachable(tileNow, [](QWidget* w) { return w->rect().center(); })) {
    _miss = QStringLiteral("the side menu's \"%1\" cannot be pressed").arg(label);
    return nullptr;
  }
  (void)QTest::qWaitFor([this, before] { return topPage() != before; }, kWaitMs);
  runQueued();
  return topPage();
}

QWidget* AppWindow::topPage() const {
  Navigator* root = _app ? _app->navigator() : nullptr;
  if (root && root->depth() > 1) return root->top();
  HomeShell* s = shell();
  if (!s) return root ? root->top() : nullptr;
  Navigator* inner = s->pageNavigator();
  if (s->wide() && inner && inner->depth() > 1) return inner->top();
  return s->tabPage(s->currentTab());
}

DashboardScreen* AppWindow::home() {
  DashboardScreen* dash = nullptr;
  (void)QTest::qWaitFor(
      [&] {
        QWidget* page = shell() ? shell()->tabPage(QStringLiteral("home")) : nullptr;
        dash = qobject_cast<DashboardScreen*>(page);
        if (!dash && page) dash = page->findChild<DashboardScreen*>();
        return dash && dash->isVisible() && dash->body() && !dash->view()->loading();
      },
      kWaitMs);
  runQueued();
  return dash && dash->body() ? dash : nullptr;
}

QWidget* AppWindow::pageOverShell() const {
  Navigator* nav = _window ? Navigator::topmost(_window.get()) : nullptr;
  return nav ? nav->top() : nullptr;
}

QWidget* AppWindow::open(PageId id, const PageArgs& args) {
  HomeShell* s = shell();
  QWidget* from = pageOverShell();
  if (!from && s) from = s->tabPage(s->currentTab());
  if (!from) from = s ? static_cast<QWidget*>(s) : _window.get();
  const QWidget* before = pageOverShell();
  Pages::open(from, id, args);
  QWidget* shown = nullptr;
  (void)QTest::qWaitFor(
      [&] {
        shown = pageOverShell();
        PageId at{};
        return shown && shown != before && shown->isVisible() && Pages::idOf(shown, &at) && at == id;
      },
      kWaitMs);
  runQueued();
  if (!shown || shown == before) {
    _miss = QStringLiteral("the page %1 does not show").arg(Pages::name(id));
    return nullptr;
  }
  return shown;
}

void AppWindow::showPage(QWidget* page, std::optional<PageId> id, bool over) {
  HomeShell* s = shell();
  QWidget* from = pageOverShell();
  if (!from && s) from = s->tabPage(s->currentTab());
  if (!from) from = s ? static_cast<QWidget*>(s) : _window.get();
  if (id) page->setProperty(Pages::idProperty, static_cast<int>(*id));
  if (id && !over) {
    page->setProperty(Pages::titleProperty, Pages::title(*id));
    Pages::openMenu(from, Pages::title(*id), page);
  } else {
    Pages::push(from, page);
  }
  (void)QTest::qWaitFor([page] { return page->isVisible(); }, kWaitMs);
  runQueued();
}

QWidget* AppWindow::find(const QString& name) const {
  QWidget* found = nullptr;
  (void)QTest::qWaitFor(
      [&found, &name] {
        // The last shown window is the one on top: a sheet or dialog over the program's window.
        for (QWidget* top : shownWindows()) {
          if (top->objectName() == name) found = top;
          for (QWidget* w : top->findChildren<QWidget*>(name))
            if (w->isVisible()) {
              found = w;
              break;
            }
        }
        return found != nullptr;
      },
      kWaitMs);
  if (!found) _miss = QStringLiteral("nothing named \"%1\" shows").arg(name);
  return found;
}


bool AppWindow::clickOn(const QString& name) {
  QWidget* w = find(name);
  if (!w) return false;
  if (!clickOn(w)) {
    _miss = QStringLiteral("\"%1\" cannot be pressed").arg(name);
    return false;
  }
  return true;
}

bool AppWindow::clickOn(QWidget* w) {
  if (!w || !clickWhenReachable(w, QPoint(qMin(40, w->width() / 2), w->height() / 2))) {
    _miss = QStringLiteral("%1 cannot be pressed").arg(w ? w->objectName() : QStringLiteral("nothing"));
    return false;
  }
  return true;
}

bool AppWindow::fill(const QString& name, const QString& text) {
  QWidget* w = find(name);
  auto* edit = qobject_cast<QLineEdit*>(w);
  if (!edit && w) edit = w->findChild<QLineEdit*>();
  if (!edit) {
    if (w) _miss = QStringLiteral("\"%1\" is no text field").arg(name);
    return false;
  }
  edit->setFocus(Qt::TabFocusReason);
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Backspace);
  QTest::keyClicks(edit, text);
  return true;
}

QAbstractButton* AppWindow::button(const QString& name) const {
  QAbstractButton* found = nullptr;
  // The last shown window is the one on top: a sheet or dialog over the program's window.
  for (QWidget* top : shownWindows())
    for (QAbstractButton* b : top->findChildren<QAbstractButton*>(name))
      if (b->isVisible()) found = b;
  return found;
}

bool AppWindow::click(const QString& name) {
  QAbstractButton* b = nullptr;
  (void)QTest::qWaitFor([&] { return (b = button(name)) && b->isEnabled(); }, kWaitMs);
  if (!b || !b->isEnabled()) {
    _miss = (b ? QStringLiteral("the button \"%1\" stays disabled") : QStringLiteral("no button named \"%1\" shows"))
                .arg(name);
    return false;
  }
  if (!clickWhenReachable(b, QPoint(b->width() / 2, b->height() / 2))) {
    _miss = QStringLiteral("the button \"%1\" cannot be pressed").arg(name);
    return false;
  }
  return true;
}

void AppWindow::type(const QString& text) {
  // Each key goes where the keys are as it is typed: one may close a list or move the focus.
  for (const QChar c : text) QTest::keyClicks(focus(), QString(c));
}

void AppWindow::key(Qt::Key k, Qt::KeyboardModifiers mods) { QTest::keyClick(focus(), k, mods); }

Toast* AppWindow::toast() const {
  // A sheet still open shows its own messages over itself (a refusal leaves it open).
  for (QWidget* top : shownWindows()) {
    if (top == _window.get()) continue;
    auto* own = top->findChild<ToastHost*>(QString(), Qt::FindDirectChildrenOnly);
    if (Toast* t = own ? own->current() : nullptr; t && t->isVisible()) return t;
  }
  auto* host = _app ? _app->findChild<ToastHost*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
  Toast* t = host ? host->current() : nullptr;
  return t && t->isVisible() && t->window() == _window.get() ? t : nullptr;
}

QString AppWindow::toastText() const {
  // What the toast reads on screen, in the language in force.
  Toast* t = toast();
  auto* label = t ? t->findChild<QLabel*>(QStringLiteral("toastText")) : nullptr;
  return label ? label->text() : QString();
}

bool AppWindow::toastIsError() const {
  Toast* t = toast();
  return t && t->isError();
}

QString AppWindow::lastMiss() const {
  QStringList open;
  for (QWidget* w : shownWindows()) {
    if (w == _window.get()) continue;
    QString name = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
    // A toast over a sheet or dialog still open says why it stays.
    if (auto* host = w->findChild<ToastHost*>(QString(), Qt::FindDirectChildrenOnly); host && host->current())
      name += QStringLiteral(" (toast \"%1\")").arg(host->current()->text());
    for (QLabel* error : w->findChildren<QLabel*>(QStringLiteral("fieldError")))
      if (error->isVisible() && !error->text().isEmpty()) name += QStringLiteral(" (\"%1\")").arg(error->text());
    open << name;
  }
  const QWidget* page = topPage();
  return QStringLiteral("%1; page: %2; open: %3; toast: \"%4\"")
      .arg(_miss.isEmpty() ? QStringLiteral("-") : _miss,
           page ? (page->objectName().isEmpty() ? QString::fromLatin1(page->metaObject()->className()) : page->objectName())
                : QStringLiteral("none"),
           open.isEmpty() ? QStringLiteral("nothing") : open.join(QStringLiteral(", ")), toastText());
}

QStringList labelTexts(const QWidget* root) {
  QStringList out;
  for (const QLabel* l : root->findChildren<QLabel*>())
    if (l->isVisibleTo(root) && !l->text().isEmpty()) out << l->text();
  return out;
}

bool wholeInSight(QWidget* w) {
  if (!w || !w->isVisible()) return false;
  const QRect at(w->mapTo(w->window(), QPoint(0, 0)), w->size());
  return w->window()->rect().contains(at) && w->visibleRegion().boundingRect() == w->rect();
}

bool chooseFromMenu(QToolButton* button, const QString& entry) {
  for (QWidget* p = button->parentWidget(); p; p = p->parentWidget())
    if (auto* area = qobject_cast<QScrollArea*>(p)) area->ensureWidgetVisible(button);
  bool chosen = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    for (QAction* a : menu->actions())
      if (a->data().toString() == entry) {
        poll.stop();
        menu->setActiveAction(a);
        QTest::keyClick(menu, Qt::Key_Return);
        chosen = true;
      }
  });
  poll.start(20);
  QTest::mouseClick(button, Qt::LeftButton);
  (void)QTest::qWaitFor([&] { return chosen; }, 10000);
  poll.stop();
  return chosen;
}

void pickInList(QComboBox* c, int at) {
  QVERIFY(at >= 0);
  c->showPopup();
  QAbstractItemView* view = c->view();
  QTRY_VERIFY(view->isVisible());
  view->setCurrentIndex(view->model()->index(at, 0));
  QTest::keyClick(view, Qt::Key_Return);
  QTRY_VERIFY(!view->isVisible());
  QCOMPARE(c->currentIndex(), at);
}
