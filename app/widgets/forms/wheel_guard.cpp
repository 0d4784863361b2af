#include "widgets/forms/wheel_guard.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QScrollBar>
#include <QWheelEvent>

namespace {
// The field whose value a wheel turn at `w` would change: `w` itself or the field that owns it
// (the line edit inside a spin box or an editable drop-down).
QWidget* valueField(QWidget* w) {
  for (int i = 0; w && i < 2; ++i, w = w->parentWidget()) {
    if (qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w)) return w;
    // Scroll bars are scrolling, not values.
    if (qobject_cast<QAbstractSlider*>(w) && !qobject_cast<QScrollBar*>(w)) return w;
  }
  return nullptr;
}

class Guard : public QObject {
public:
  using QObject::QObject;

protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::Polish && watched->isWidgetType()) {
      auto* w = static_cast<QWidget*>(watched);
      if (valueField(w) == w && w->focusPolicy() == Qt::WheelFocus) w->setFocusPolicy(Qt::StrongFocus);
      return false;
    }
    if (e->type() != QEvent::Wheel || !watched->isWidgetType()) return false;
    QWidget* field = valueField(static_cast<QWidget*>(watched));
    if (!field || field->hasFocus() || field->isAncestorOf(QApplication::focusWidget())) return false;
    auto* wheel = static_cast<QWheelEvent*>(e);
    // The nearest scrolling area around the field takes the turn, as if the field were not there.
    for (QWidget* p = field->parentWidget(); p; p = p->parentWidget()) {
      auto* area = qobject_cast<QAbstractScrollArea*>(p);
      if (!area) continue;
      QWidget* port = area->viewport();
      const QPointF at = port->mapFromGlobal(wheel->globalPosition());
      QWheelEvent passed(at, wheel->globalPosition(), wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(),
                         wheel->modifiers(), wheel->phase(), wheel->inverted(), wheel->source());
      QCoreApplication::sendEvent(port, &passed);
      break;
    }
    wheel->accept();
    return true;
  }
};

bool installed = false;
}  // namespace

void WheelGuard::install() {
  if (installed || !qApp) return;
  installed = true;
  qApp->installEventFilter(new Guard(qApp));
}
