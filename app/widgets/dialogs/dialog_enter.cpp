/*
 * Installs one application-wide event filter that turns a plain Enter on a focused, enabled button
 * in a dialog into a click, and lets other events through.
 */
#include "widgets/dialogs/dialog_enter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>

namespace {
class Rule : public QObject {
public:
  using QObject::QObject;

protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(e);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
    // Enter on the number pad carries KeypadModifier, so that one is let by; the repeats of a held
    // key do not click.
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || key->isAutoRepeat()) return false;
    auto* button = qobject_cast<QAbstractButton*>(watched);
    if (!button || !button->hasFocus() || !button->isEnabled() || !qobject_cast<QDialog*>(button->window()))
      return false;
    key->accept();
    button->click();
    return true;
  }
};

bool installed = false;
}  // namespace

void DialogEnter::install() {
  if (installed || !qApp) return;
  installed = true;
  qApp->installEventFilter(new Rule(qApp));
}
