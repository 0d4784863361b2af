/*
 * Keeps pages in a stack whose last index is the top page, and turns back keys into pops. A change
 * to the stack ends with the last index current, and going back leaves the first page in place. A
 * back key reaches the application-wide filter, which finds the deepest shown stack with something
 * to pop; the top page's leave guard is asked before that page is removed.
 */
#include "screens/root/navigator.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPointer>

#include "screens/root/leave_guard.h"

#include "widgets/forms/enter_moves_focus.h"

Navigator::Navigator(QWidget* parent) : QStackedWidget(parent) {
  setObjectName(QStringLiteral("navigator"));
  // MenuButton finds its way back by this mark.
  setProperty("navigator", true);
}

namespace {
// Enter moves to the next field on every page.
void enterMovesFocus(QWidget* page) {
  // A page taken from one stack may be inserted into another, so a helper it already has is not
  // doubled.
  if (!page->findChild<EnterMovesFocus*>(QString(), Qt::FindDirectChildrenOnly)) new EnterMovesFocus(page);
}
}  // namespace

void Navigator::push(QWidget* page) {
  enterMovesFocus(page);
  addWidget(page);
  setCurrentWidget(page);
}

void Navigator::insert(int index, QWidget* page) {
  enterMovesFocus(page);
  insertWidget(index, page);
  // Shows the last page again, whatever the insertion did to the current index: with three pages
  // and `index` 1, the new page sits second and index 3 is shown.
  setCurrentIndex(count() - 1);
}

QWidget* Navigator::take(int index) {
  QWidget* page = widget(index);
  if (!page) return nullptr;
  removeWidget(page);
  // removeWidget leaves the page a child of this stack. Without this line the stack would still
  // delete it on destruction.
  page->setParent(nullptr);
  if (count() > 0) setCurrentIndex(count() - 1);
  return page;
}

void Navigator::replaceTop(QWidget* page) {
  // With only the first page present nothing is removed, and this is a plain push.
  QWidget* old = count() > 1 ? currentWidget() : nullptr;
  push(page);
  if (old) {
    removeWidget(old);
    old->deleteLater();
  }
}

bool Navigator::pop() {
  if (count() <= 1) return false;
  QWidget* w = currentWidget();
  removeWidget(w);
  // Deleted later because the pop may have been started by a handler of this very page.
  w->deleteLater();
  setCurrentIndex(count() - 1);
  return true;
}

void Navigator::requestPop() {
  if (count() <= 1) return;
  QPointer<QWidget> page = currentWidget();
  afterLeaving(page, this, [this, page] {
    // Only the page that was asked goes: another may have come or gone meanwhile.
    if (page && currentWidget() == page) pop();
  });
}

// Pops directly, without asking the leave guard as requestPop does.
void Navigator::popToFirst() {
  const QWidget* top = window();
  for (QWidget* w : QApplication::topLevelWidgets()) {
    auto* d = qobject_cast<QDialog*>(w);
    if (d && d->isVisible() && d->parentWidget() && d->parentWidget()->window() == top) d->reject();
  }
  while (count() > 1) pop();
}

Navigator* Navigator::of(const QWidget* w) {
  for (const QWidget* p = w; p; p = p->parentWidget()) {
    if (auto* n = qobject_cast<Navigator*>(const_cast<QWidget*>(p))) return n;
  }
  return nullptr;
}

Navigator* Navigator::topmost(const QWidget* window) {
  Navigator* best = nullptr;
  int bestDepth = -1;
  for (Navigator* n : window->findChildren<Navigator*>()) {
    if (n->depth() <= 1 || !n->isVisible()) continue;
    int depth = 0;
    // Depth counts the widgets from the navigator up to its root: one at 9 wins over one at 4.
    for (const QWidget* p = n; p; p = p->parentWidget()) ++depth;
    if (depth > bestDepth) {
      best = n;
      bestDepth = depth;
    }
  }
  return best;
}

BackKeys::BackKeys(QWidget* inside) : QObject(inside), _inside(inside) { qApp->installEventFilter(this); }

bool BackKeys::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() != QEvent::KeyPress || !watched->isWidgetType() || !_inside) return false;
  auto* key = static_cast<QKeyEvent*>(e);
  // Arrow keys can carry the keypad modifier, as on macOS, so it is dropped before the comparison.
  const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
  const bool esc = key->key() == Qt::Key_Escape && mods == Qt::NoModifier;
  const bool altLeft = key->key() == Qt::Key_Left && mods == Qt::AltModifier;
  if (!esc && !altLeft) return false;
  auto* w = static_cast<QWidget*>(watched);
  QWidget* window = _inside->window();
  if (w->window() != window || QApplication::activePopupWidget() || QApplication::activeModalWidget()) return false;
  // Esc is the focused control's first (a search field that clears, a list that closes): it
  // comes here only once it has passed up to the window unused. Alt+Left means nothing else.
  if (esc && w != window) return false;
  Navigator* nav = Navigator::topmost(window);
  if (!nav) return false;
  nav->requestPop();
  // The key is used up even when the leave guard keeps the page.
  key->accept();
  return true;
}
