// The counter as the shell's Sell tab: it reloads quietly whenever the shell says the tab came
// back into view, and pages the counter cannot make yet open as the shell's own pages.
#include <QPointer>

#include "core/futures.h"
#include "screens/selling/pos_screen.h"
#include "screens/nav/pages.h"
#include "screens/shell/menu_pages.h"
#include "screens/shell/shell_nav.h"

namespace {

QWidget* makeSellTab(const PageArgs&, QWidget* from) {
  // Made inside the shell, where it stays: a page made apart is styled again as it moves in.
  // The tab is made to be shown: its list reads while it is built.
  auto* pos = new PosScreen(from, true);
  pos->loadAhead();
  // Queued: the shell counts the focus before it shows the tab, and the counter only reloads
  // while it is on screen.
  if (ShellNav* nav = ShellNav::of(from)) {
    QObject::connect(nav, &ShellNav::sellFocusChanged, pos, [pos](int) { pos->sellFocused(); }, Qt::QueuedConnection);
    QObject::connect(nav, &ShellNav::sellSearchAsked, pos, [pos] { pos->takeSearchKeys(); }, Qt::QueuedConnection);
  }
  return pos;
}

const Pages::Registration sellTab(PageId::sell, "Sell", Pages::menu,
    makeSellTab);

}  // namespace
