#include "widgets/buttons/menu_button.h"

#include <QEvent>
#include <QStackedWidget>

#include "widgets/theme/app_icons.h"
#include "widgets/theme/app_theme.h"
#include "widgets/layout/layout_kit.h"
#include "widgets/layout/wide_watch.h"

namespace {
// Where a press leads: the page stack when the button's page lies above that stack's first page,
// else the shell whose tabs hold it, else neither.
struct Place {
  QWidget* stack = nullptr;
  QWidget* shell = nullptr;
};
Place placeOf(const QWidget* w) {
  const QWidget* child = w;
  for (QWidget* p = w ? w->parentWidget() : nullptr; p; child = p, p = p->parentWidget()) {
    if (p->property("navigator").toBool()) {
      auto* stack = qobject_cast<QStackedWidget*>(p);
      if (stack && stack->indexOf(const_cast<QWidget*>(child)) > 0) return {p, nullptr};
    }
    if (p->property("shellNav").toBool()) return {nullptr, p};
  }
  return {};
}
}  // namespace

MenuButton::MenuButton(QWidget* parent) : QPushButton(parent) {
  setObjectName(QStringLiteral("menuButton"));
  setProperty("kind", QStringLiteral("icon"));
  setIconSize(QSize(22, 22));
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  connect(this, &QPushButton::clicked, this, &MenuButton::press);
  // Made with its bar, it gets no change of parent: its bar's show must still tell it where it
  // stands, as a page made in its stack before it is pushed looks, until then, like the shell's.
  if (parent) {
    _watchedParent = parent;
    parent->installEventFilter(this);
  }
  refresh();
}

MenuButton* MenuButton::maybe(QWidget* parent) {
  auto* b = new MenuButton(parent);
  b->_hideWhenWide = true;
  b->_watch = new WideWatch(b, [b](bool) { b->refresh(); });
  b->_watch->check();
  return b;
}

int MenuButton::spacing(const QWidget* w) { return isWideLayout(w) ? AppTheme::spaceL : 0; }

bool MenuButton::inShell() const { return placeOf(this).shell != nullptr; }

void MenuButton::refresh() {
  const bool shell = inShell();
  const QColor ink = AppTheme::color(AppTheme::ink);
  setIcon(AppIcons::icon(shell ? QStringLiteral("menu") : QStringLiteral("back"), ink, AppTheme::color(AppTheme::hint), 22));
  setProperty("mode", shell ? QStringLiteral("menu") : QStringLiteral("back"));
  setToolTip(shell ? tr("Menu") : tr("Back"));
  if (_hideWhenWide) {
    const bool show = !(shell && isWideLayout(this));
    // A button not yet placed in a bar is its own window: showing it would open that window
    // and hand it the keyboard focus, which dies with it once the bar takes the button. It
    // shows with its bar anyway, so only hiding is done before it has a parent.
    if (!show || parentWidget()) setVisible(show);
  }
}

void MenuButton::press() {
  const Place place = placeOf(this);
  if (place.stack) {
    QMetaObject::invokeMethod(place.stack, "requestPop");
    return;
  }
  if (place.shell) {
    QMetaObject::invokeMethod(place.shell, "openMenu");
    return;
  }
  emit backRequested();
}

bool MenuButton::event(QEvent* e) {
  if (e->type() == QEvent::ParentChange) {
    // A hidden button gets no show of its own when its page is pushed; its bar's show tells it
    // where it now stands.
    if (_watchedParent) _watchedParent->removeEventFilter(this);
    _watchedParent = parentWidget();
    if (_watchedParent) _watchedParent->installEventFilter(this);
    refresh();
  } else if (e->type() == QEvent::Show) {
    refresh();
  }
  return QPushButton::event(e);
}

bool MenuButton::eventFilter(QObject* watched, QEvent* e) {
  if (watched == _watchedParent && e->type() == QEvent::Show) refresh();
  return QPushButton::eventFilter(watched, e);
}

void MenuButton::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) refresh();
  QPushButton::changeEvent(e);
}
