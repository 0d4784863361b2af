#include "screens/root/navigator.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>

#include "screens/root/leave_guard.h"

#include "widgets/forms/enter_moves_focus.h"

Navigator::Navigator(QWidget* parent) : QStackedWidget(parent) { setObjectName(QStringLiteral("navigator")); }

void Navigator::push(QWidget* page) {
  // Enter moves to the next field on every page.
  new EnterMovesFocus(page);
  addWidget(page);
  setCurrentWidget(page);
}

void Navigator::replaceTop(QWidget* page) {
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
