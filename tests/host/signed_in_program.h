#pragma once
// The program as it starts, in its own window, against the fake online service, signed in by
// typing into its sign-in page.
#include <QDateTime>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTest>
#include <memory>

#include "host/host_window.h"
#include "screens/root/calvora_app.h"
#include "screens/root/root_gate.h"
#include "screens/shell/home_shell.h"
#include "services/session.h"
#include "services/token_store.h"
#include "support/fake_service.h"
#include "support/temp_db.h"
#include "sync/sync_service.h"

class SignedInProgram {
public:
  const QString email = QStringLiteral("amina@example.com");
  const QString password = QStringLiteral("demo-password-1");
  std::unique_ptr<FakeService> service;
  std::unique_ptr<TempDb> db;
  std::unique_ptr<HostWindow> window;
  CalvoraApp* root = nullptr;

  HomeShell* shell() const { return root && root->gate() ? qobject_cast<HomeShell*>(root->gate()->current()) : nullptr; }

  // A fresh database and a service with one owner of a shop in this mode and the development
  // stand-in's shared catalogue.
  void prepare(const QString& mode = QStringLiteral("offline")) {
    QStandardPaths::setTestModeEnabled(true);
    service = std::make_unique<FakeService>();
    QVERIFY(service->start());
    service->addOwner(email, password, QStringLiteral("Amina Shah"), QStringLiteral("Al-Shifa Dawakhana"), mode);
    service->addDevCatalog(QDateTime::currentMSecsSinceEpoch());
    qputenv("CALVORA_API_BASE", service->base().toUtf8());
    db = std::make_unique<TempDb>();
  }

  // Starts the program in its window, on the sign-in page.
  void start() {
    Session::instance()._resetForTest();
    Session::instance().setTokenStore(std::make_unique<MemoryTokenStore>());
    SyncService::instance()._resetForTest();
    root = startApplication(*qApp);
    window = std::make_unique<HostWindow>(root);
    QVERIFY(window->open(QStringLiteral("Calvora"), HostWindow::defaultOrigin, HostWindow::defaultSize));
    QTRY_VERIFY_WITH_TIMEOUT(window->isVisible(), 10000);
  }

  // Types the owner's e-mail and password and presses Enter; waits for the signed-in frame and
  // for the sync work the sign-in started.
  void signIn() {
    QLineEdit* mail = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((mail = window->findChild<QLineEdit*>(QStringLiteral("emailField"))), 10000);
    auto* passBlock = window->findChild<QWidget*>(QStringLiteral("passwordField"));
    QVERIFY(passBlock);
    auto* pass = passBlock->findChild<QLineEdit*>();
    QVERIFY(pass);
    mail->setFocus();
    QTest::keyClicks(mail, email);
    pass->setFocus();
    QTest::keyClicks(pass, password);
    QTest::keyClick(pass, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(shell(), 15000);
    QTRY_VERIFY_WITH_TIMEOUT(!SyncService::instance().running() && !SyncService::instance().catalogRunning(), 15000);
  }

  void stop() {
    window.reset();
    root = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT(!SyncService::instance().running() && !SyncService::instance().catalogRunning(), 10000);
    SyncService::instance()._resetForTest();
    Session::instance()._resetForTest();
    db.reset();
    service.reset();
  }
};
