/*
 * Event filters on the owner and on its window feed check(), which calls back when the wide state
 * flips. follow() moves the window filter along as the owner changes window.
 */
#include "widgets/layout/wide_watch.h"

#include <QEvent>
#include <QWidget>

#include "widgets/layout/layout_kit.h"

WideWatch::WideWatch(QWidget* owner, std::function<void(bool)> onChange)
    : QObject(owner), _owner(owner), _onChange(std::move(onChange)) {
  owner->installEventFilter(this);
  follow();
  // Only seeds wide(): _known stays false, so the first check() reports even an unchanged state.
  _wide = isWideLayout(owner);
}

void WideWatch::follow() {
  QWidget* win = _owner->window();
  if (win == _window) return;
  // An owner that is its own window needs its one filter kept.
  if (_window && _window != _owner) _window->removeEventFilter(this);
  _window = win;
  if (win != _owner) win->installEventFilter(this);
}

void WideWatch::check() {
  const bool w = isWideLayout(_owner);
  if (_known && w == _wide) return;
  _known = true;
  _wide = w;
  if (_onChange) _onChange(w);
}

bool WideWatch::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::ParentChange:
      if (watched == _owner) {
        follow();
        check();
      }
      break;
    case QEvent::Show:
      if (watched == _owner) {
        follow();
        check();
      }
      break;
    case QEvent::Resize:
      if (watched == _window) check();
      break;
    default:
      break;
  }
  return false;
}
