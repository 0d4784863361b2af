#include "screens/shell/shell_nav.h"

#include <QPromise>
#include <QWidget>

#include "screens/root/navigator.h"
#include "screens/shell/home_shell.h"
#include "screens/shell/menu_pages.h"

ShellNav::ShellNav(HomeShell* shell) : QObject(shell), _shell(shell) { setObjectName(QStringLiteral("shellNav")); }

HomeShell* ShellNav::shell() const { return _shell.data(); }

ShellNav* ShellNav::of(const QWidget* w) {
  for (const QWidget* p = w; p; p = p->parentWidget()) {
    if (p->property("shellNav").toBool()) {
      if (auto* nav = p->findChild<ShellNav*>(QString(), Qt::FindDirectChildrenOnly)) return nav;
    }
  }
  return nullptr;
}

void ShellNav::goTo(const QString& tab) {
  if (_shell) _shell->goTo(tab);
}

void ShellNav::openMenu() {
  if (_shell) _shell->openMenu();
}

QFuture<void> ShellNav::openPage(const QString& title, QWidget* page) {
  if (_shell) return _shell->openPage(title, page);
  delete page;
  return QtFuture::makeReadyFuture();
}

void ShellNav::bumpSellFocus() {
  ++_sellFocus;
  emit sellFocusChanged(_sellFocus);
}

void ShellNav::setShape(bool dockedSell, bool wide) {
  if (dockedSell == _dockedSell && wide == _wide) return;
  _dockedSell = dockedSell;
  _wide = wide;
  emit changed();
}

QFuture<void> whenGone(QWidget* page) {
  auto done = std::make_shared<QPromise<void>>();
  done->start();
  // A popped page is deleted, so its end is the one sign that covers every way it closes.
  QObject::connect(page, &QObject::destroyed, [done] { done->finish(); });
  return done->future();
}

QFuture<void> pushUntilClosed(Navigator* nav, QWidget* page) {
  QFuture<void> gone = whenGone(page);
  nav->push(page);
  return gone;
}

QFuture<void> openMenuPage(QWidget* context, const QString& title, QWidget* page) {
  if (ShellNav* nav = ShellNav::of(context)) return nav->openPage(title, page);
  Navigator* nav = Navigator::of(context);
  if (!nav) {
    delete page;
    return QtFuture::makeReadyFuture();
  }
  return pushUntilClosed(nav, page);
}

QFuture<void> openMenuPage(QWidget* context, const QString& title) {
  QWidget* page = MenuPages::make(title, context);
  if (!page) return QtFuture::makeReadyFuture();
  return openMenuPage(context, title, page);
}
