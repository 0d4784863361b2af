/*
 * Passes requests from widgets inside the shell on to its HomeShell, and keeps the reload counter
 * and layout flags they read. With the shell gone, the requests do nothing.
 */
#include "screens/shell/shell_nav.h"

#include <QWidget>

#include "screens/root/navigator.h"
#include "screens/shell/home_shell.h"

ShellNav::ShellNav(HomeShell* shell) : QObject(shell), _shell(shell) { setObjectName(QStringLiteral("shellNav")); }

HomeShell* ShellNav::shell() const { return _shell.data(); }

ShellNav* ShellNav::of(const QWidget* w) {
  for (const QWidget* p = w; p; p = p->parentWidget()) {
    // Only a marked widget has its direct children searched; if none is a ShellNav, the climb goes
    // on.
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
  // This call owns the page, so without a shell it must delete it; the ready future keeps callers
  // from waiting.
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
