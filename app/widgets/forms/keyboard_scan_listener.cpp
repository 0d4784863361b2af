#include "widgets/forms/keyboard_scan_listener.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVBoxLayout>

#include "barcode/beep.h"

KeyboardScanListener::KeyboardScanListener(QWidget* child, QWidget* parent) : QWidget(parent), _child(child) {
  auto* box = new QVBoxLayout(this);
  box->setContentsMargins(0, 0, 0, 0);
  box->setSpacing(0);
  if (child) box->addWidget(child);
}

void KeyboardScanListener::hold(QWidget* child) {
  _child = child;
  if (child) layout()->addWidget(child);
}

void KeyboardScanListener::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!_filtering) {
    qApp->installEventFilter(this);
    _filtering = true;
  }
  Beep::preload();
}

void KeyboardScanListener::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  if (_filtering) {
    qApp->removeEventFilter(this);
    _filtering = false;
  }
  _burst.reset();
}

// Only the listener of the visible page acts: not under a modal dialog, not in another window,
// not under a page laid over this one.
bool KeyboardScanListener::onTop() const {
  if (!isVisible()) return false;
  QWidget* modal = QApplication::activeModalWidget();
  if (modal && modal != window()) return false;
  QWidget* popup = QApplication::activePopupWidget();
  if (popup) return false;
  QWidget* active = QApplication::activeWindow();
  if (active && active != window()) return false;
  const QPoint centre = mapTo(window(), rect().center());
  QWidget* hit = window()->childAt(centre);
  return !hit || hit == this || isAncestorOf(hit);
}

bool KeyboardScanListener::typingInField() {
  for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget()) {
    if (qobject_cast<QLineEdit*>(w) || qobject_cast<QTextEdit*>(w) ||
        qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w))
      return true;
    if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->isEditable()) return true;
    if (w->isWindow()) break;
  }
  return false;
}

bool KeyboardScanListener::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride) return false;
  // A key event travels from the focused widget up through its parents, and the application's
  // filters see every step: act on the first receiver only.
  auto* receiver = qobject_cast<QWidget*>(watched);
  if (!receiver) return false;
  QWidget* focus = QApplication::focusWidget();
  if (focus ? receiver != focus : !receiver->isWindow()) return false;
  if (!onTop()) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  if (typingInField()) {
    if (type == QEvent::KeyPress) _burst.reset();
    return false;
  }
  const bool isEnter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
  const qint64 time = qint64(key->timestamp());
  if (type == QEvent::ShortcutOverride) {
    // Claim the burst's Enter before any shortcut sees it; the key press that follows ends it.
    if (isEnter && _burst.peek(time)) {
      event->accept();
      return true;
    }
    return false;
  }
  if (isEnter) {
    const std::optional<QString> code = _burst.enter(time);
    if (!code) return false;
    emit scanned(*code);
    return true;
  }
  const QString text = key->text();
  if (text.size() == 1 && text.at(0).unicode() >= 32) _burst.character(text.at(0), time);
  return false;
}
