#pragma once
// The program as a person sees it: the host window holding the root application, a fresh data
// file, and an owner of an offline shop signed in through the fake online service.
#include <QApplication>
#include <QDialog>
#include <QTest>
#include <memory>

#include "core/data_bus.h"
#include "core/futures.h"
#include "core/lang.h"
#include "data/app_db.h"
#include "data/repo/frame.h"
#include "host/host_window.h"
#include "net/remote_api.h"
#include "screens/root/calvora_app.h"
#include "screens/root/navigator.h"
#include "screens/root/root_gate.h"
#include "screens/shell/home_shell.h"
#include "selling/bill_book.h"
#include "selling/cart_model.h"
#include "services/session.h"
#include "services/token_store.h"
#include "support/fake_service.h"
#include "support/future_wait.h"
#include "support/temp_db.h"
#include "sync/sync_service.h"

class ProgramWindow {
public:
  std::unique_ptr<FakeService> fake;
  std::unique_ptr<TempDb> db;
  std::unique_ptr<HostWindow> window;
  CalvoraApp* app = nullptr;

  // Starts the service and the data file; the window opens with open().
  void start() {
    fake = std::make_unique<FakeService>();
    QVERIFY(fake->start());
    qputenv("CALVORA_API_BASE", fake->base().toUtf8());
    db = std::make_unique<TempDb>();
    Session::instance()._resetForTest();
    Session::instance().setTokenStore(std::make_unique<MemoryTokenStore>());
    SyncService::instance()._resetForTest();
    SyncService::instance()._runOverride = [] { return Futures::done(); };
    SyncService::instance()._catalogOverride = [] { return Futures::done(); };
    Repo::onChange = [] { DataBus::instance().bump(); };
    fake->addOwner(QStringLiteral("sara@shop.pk"), QStringLiteral("secret1"), QStringLiteral("Sara"),
                   QStringLiteral("Shifa"), QStringLiteral("offline"));
  }

  // Opens the window at this size and signs the owner in; the shell is up and the window active.
  void open(int width, int height = 700) {
    app = new CalvoraApp();
    window = std::make_unique<HostWindow>(app);
    QVERIFY(window->open(QStringLiteral("Calvora"), HostWindow::defaultOrigin, QSize(width, height)));
    QTRY_VERIFY(window->isVisible());
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    QVERIFY(finish(Session::instance().restore()));
    QVERIFY(finish(Session::instance().signIn(QStringLiteral("sara@shop.pk"), QStringLiteral("secret1"))));
    QTRY_COMPARE(app->gate()->screen(), RootGate::Screen::home);
    QTRY_VERIFY(shell() && shell()->isVisible());
    runQueued();
  }

  void stop() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) d->reject();
    // The open bills live as long as the program; the next test starts with none.
    BillBook& book = BillBook::instance();
    while (book.bills().size() > 1) book.close(book.bills().last().get());
    if (!book.bills().isEmpty()) book.close(book.current().get());
    // Writes still under way answer before the window goes, and their answers are taken after.
    (void)AppDb::call([] { return 0; });
    runQueued();
    window.reset();
    app = nullptr;
    (void)AppDb::call([] { return 0; });
    runQueued();
    QTRY_VERIFY_WITH_TIMEOUT(!SyncService::instance().running() && !SyncService::instance().catalogRunning(), 10000);
    SyncService::instance()._resetForTest();
    Session::instance()._resetForTest();
    Lang::instance().set(QStringLiteral("en")).waitForFinished();
    Repo::onChange = nullptr;
    db.reset();
    fake.reset();
  }

  HomeShell* shell() const { return app ? qobject_cast<HomeShell*>(app->gate()->current()) : nullptr; }
  Navigator* root() const { return app->navigator(); }

  void resize(int width, int height = 700) {
    window->resize(width, height);
    QTRY_COMPARE(window->size(), QSize(width, height));
    QTRY_COMPARE(shell()->wide(), width >= 900);
    runQueued();
  }

  // The page the person sees above the shell's tabs, or none.
  QWidget* topPage() const {
    Navigator* nav = Navigator::topmost(window.get());
    return nav ? nav->top() : nullptr;
  }

  // Where the keyboard's keys go now: the focused widget, else the window.
  QWidget* keyTarget() const {
    QWidget* f = QApplication::focusWidget();
    return f && f->window() == window.get() ? f : window.get();
  }
  void press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(keyTarget(), key, mods);
    runQueued();
  }
};
