#include "widgets/buttons/menu_button.h"

#include <QEvent>

#include "widgets/theme/app_icons.h"
#include "widgets/theme/app_theme.h"
#include "widgets/layout/layout_kit.h"
#include "widgets/layout/wide_watch.h"

namespace {
QWidget* ancestorWith(const QWidget* w, const char* prop) {
  for (QWidget* p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget())
    if (p->property(prop).toBool()) return p;
  return nullptr;
}
}  // namespace

MenuButton::MenuButton(QWidget* parent) : QPushButton(parent) {
  setObjectName(QStringLiteral("menuButton"));
  setProperty("kind", QStringLiteral("icon"));
  setIconSize(QSize(22, 22));
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  connect(this, &QPushButton::clicked, this, &MenuButton::press);
  refresh();
}

MenuButton* MenuButton::maybe(QWidget* parent) {
  auto* b = new MenuButton(parent);
  b->_hideWhenWide = true;
  b->_watch = new WideWatch(b, [b](bool wide) {
    // A button not yet placed in a bar is its own window: showing it would open that window
    // and hand it the keyboard focus, which dies with it once the bar takes the button. It
    // shows with its bar anyway, so only hiding is done before it has a parent.
    if (wide || b->parentWidget()) b->setVisible(!wide);
  });
  b->_watch->check();
  return b;
}

int MenuButton::spacing(const QWidget* w) { return isWideLayout(w) ? AppTheme::spaceL : 0; }

bool MenuButton::inShell() const { return ancestorWith(this, "shellNav") != nullptr; }

void MenuButton::refresh() {
  const bool shell = inShell();
  const QColor ink = AppTheme::color(AppTheme::ink);
  setIcon(AppIcons::icon(shell ? QStringLiteral("menu") : QStringLiteral("back"), ink, AppTheme::color(AppTheme::hint), 22));
  setProperty("mode", shell ? QStringLiteral("menu") : QStringLiteral("back"));
  setToolTip(shell ? tr("Menu") : tr("Back"));
}

void MenuButton::press() {
  if (QWidget* shell = ancestorWith(this, "shellNav")) {
    QMetaObject::invokeMethod(shell, "openMenu");
    return;
  }
  if (QWidget* nav = ancestorWith(this, "navigator")) {
    QMetaObject::invokeMethod(nav, "pop");
    return;
  }
  emit backRequested();
}

bool MenuButton::event(QEvent* e) {
  if (e->type() == QEvent::ParentChange || e->type() == QEvent::Show) refresh();
  return QPushButton::event(e);
}

void MenuButton::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) refresh();
  QPushButton::changeEvent(e);
}
