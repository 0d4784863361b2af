#include "widgets/forms/enter_moves_focus.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>

namespace {
const char* const kSubmits = "calvoraSubmitsOnEnter";
const char* const kEnterAction = "calvoraEnterAction";

// The one-line text field that owns the focus: the focused control or its nearest enclosing
// editable text. Multi-line editors consume Enter themselves, so they never get here.
QWidget* editableOwner(QWidget* w) {
  for (; w; w = w->parentWidget()) {
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
      if (e->isReadOnly()) return nullptr;
      // A combo box or spin box owns its inner line edit; its marks count.
      QWidget* p = e->parentWidget();
      if (qobject_cast<QComboBox*>(p) || qobject_cast<QAbstractSpinBox*>(p)) return p;
      return e;
    }
    if (auto* s = qobject_cast<QAbstractSpinBox*>(w)) return s->isReadOnly() ? nullptr : s;
    if (auto* c = qobject_cast<QComboBox*>(w)) return c->isEditable() ? c : nullptr;
    if (w->isWindow()) break;
  }
  return nullptr;
}

bool marked(const QWidget* field, const QWidget* inner, const char* name) {
  return field->property(name).isValid() || (inner && inner->property(name).isValid());
}

// The control a key press went to first, before anything handled it. A field's own Enter may
// move the focus (a refusal sends it to the field at fault); by the time that Enter reaches a
// wrapper it has been used, and a Tab from the new focus would carry the next keys away.
class KeyOrigin : public QObject {
public:
  static KeyOrigin& instance() {
    static KeyOrigin* origin = [] {
      auto* o = new KeyOrigin(QCoreApplication::instance());
      QCoreApplication::instance()->installEventFilter(o);
      return o;
    }();
    return *origin;
  }
  // The widget that had the focus when this event first arrived, or none when it is not known.
  QWidget* of(const QEvent* event) const { return event == _event ? _widget.data() : nullptr; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        watched == QApplication::focusWidget()) {
      _event = event;
      _widget = static_cast<QWidget*>(watched);
    }
    return false;
  }

private:
  using QObject::QObject;
  const QEvent* _event = nullptr;
  QPointer<QWidget> _widget;
};
}  // namespace

EnterMovesFocus::EnterMovesFocus(QWidget* child) : QObject(child) {
  KeyOrigin::instance();
  child->installEventFilter(this);
}

QWidget* EnterMovesFocus::child() const { return static_cast<QWidget*>(parent()); }

void EnterMovesFocus::setSubmits(QWidget* field, bool submits) {
  field->setProperty(kSubmits, submits ? QVariant(true) : QVariant());
}

void EnterMovesFocus::setEnterAction(QWidget* field, const QString& action) {
  field->setProperty(kEnterAction, action);
}

bool EnterMovesFocus::handles(QWidget* focus) const {
  if (!focus || !focus->isVisible()) return false;
  QWidget* field = editableOwner(focus);
  if (!field) return false;
  if (marked(field, focus, kSubmits)) return false;
  const QString action = field->property(kEnterAction).toString().isEmpty()
                             ? focus->property(kEnterAction).toString()
                             : field->property(kEnterAction).toString();
  if (action == QLatin1String("search") || action == QLatin1String("go") || action == QLatin1String("send"))
    return false;
  return true;
}

bool EnterMovesFocus::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  if (key->isAutoRepeat()) return false;
  if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
  if (key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier)) return false;
  QWidget* focus = QApplication::focusWidget();
  if (!focus || (focus != child() && !child()->isAncestorOf(focus))) return false;
  // The field's own Enter moved the focus: it was used there.
  if (QWidget* first = KeyOrigin::instance().of(event); first && first != focus) return false;
  if (!handles(focus)) return false;
  // Exactly what Tab does from here, focus chain and window boundaries included.
  QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
  QCoreApplication::sendEvent(focus, &tab);
  return true;
}
