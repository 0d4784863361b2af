#pragma once
// A screen test's shop: a fresh file with a signed-in user, the shop's writes wired to the data
// bus as the program's entry wires them, and a window whose page stack hosts the screen under test.
#include <QApplication>
#include <QDate>
#include <QDialog>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

#include "core/data_bus.h"
#include "core/lang.h"
#include "screens/root/navigator.h"
#include "support/future_wait.h"
#include "support/seed.h"
#include "support/sign_in.h"
#include "support/temp_db.h"
#include "widgets/dialogs/confirm_dialog.h"
#include "widgets/feedback/toast_host.h"

// The text of the toast shown over w's window, empty when none is.
inline QString toastOn(QWidget* w) {
  ToastHost* host = ToastHost::of(w);
  return host && host->current() ? host->current()->text() : QString();
}

inline bool toastIsError(QWidget* w) {
  ToastHost* host = ToastHost::of(w);
  return host && host->current() && host->current()->isError();
}

// root's children of type T (named name, when given) that are shown.
template <typename T>
QList<T*> shown(QWidget* root, const QString& name = {}) {
  QList<T*> out;
  for (T* w : root->findChildren<T*>(name))
    if (w->isVisibleTo(root)) out << w;
  return out;
}

// The confirmation dialog that is open, if any.
inline ConfirmDialog* openConfirm() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<ConfirmDialog*>(w); d && d->isVisible()) return d;
  return nullptr;
}

class ScreenFixture {
protected:
  std::unique_ptr<TempDb> _db;
  std::unique_ptr<QWidget> _window;
  Navigator* _nav = nullptr;

  void startShop(const QString& role = QStringLiteral("owner"), QDate today = QDate(2025, 6, 15)) {
    _db = std::make_unique<TempDb>();
    startSignedOut();
    Seed::fixToday(today);
    signInAs(role);
    Repo::onChange = [] { DataBus::instance().bump(); };
    windowOf(420, 600);
  }

  void stopShop() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) d->reject();
    // The window goes before queued events run: a language switch still on its way would
    // otherwise reload a screen whose test-local fake source is already gone.
    _window.reset();
    _nav = nullptr;
    runQueued();
    Lang::instance().set(QStringLiteral("en")).waitForFinished();
    endSession();
    Clock::setNow({});
    Repo::onChange = nullptr;
    _db.reset();
  }

  void windowOf(int w, int h) {
    _window = std::make_unique<QWidget>();
    auto* col = new QVBoxLayout(_window.get());
    col->setContentsMargins(0, 0, 0, 0);
    _nav = new Navigator();
    col->addWidget(_nav);
    _window->resize(w, h);
    ToastHost::install(_window.get());
    _window->show();
  }

  template <typename T>
  T* host(T* screen) {
    _nav->push(screen);
    (void)QTest::qWaitForWindowExposed(_window.get());
    return screen;
  }
};
