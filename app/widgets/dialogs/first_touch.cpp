/*
 * Watches the whole application's events until a press, key or wheel turn reaches a widget of the
 * dialog's window, then stops and calls back once.
 */
#include "widgets/dialogs/first_touch.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

FirstTouch::FirstTouch(QWidget* dialog, std::function<void()> touched)
    : QObject(dialog), _dialog(dialog), _onTouch(std::move(touched)) {
  qApp->installEventFilter(this);
}

void FirstTouch::rearm() {
  if (!_touched) return;
  _touched = false;
  qApp->installEventFilter(this);
}

bool FirstTouch::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  const bool touch = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick ||
                     type == QEvent::KeyPress || type == QEvent::Wheel;
  if (touch && watched->isWidgetType() && _dialog && static_cast<QWidget*>(watched)->window() == _dialog) {
    _touched = true;
    // Taken off before the callback runs, so that a rearm() called from it leaves the filter
    // installed.
    qApp->removeEventFilter(this);
    if (_onTouch) _onTouch();
  }
  return false;
}
