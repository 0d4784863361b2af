#include "widgets/buttons/button_keys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>

#include "widgets/layout/reading_order.h"

namespace {
bool isChip(const QAbstractButton* b) {
  return b->isCheckable() && b->property("kind").toString() == QLatin1String("chip");
}

// The chips beside `chip` that take the focus now, in the order they read (a row of chips may
// wrap onto further lines).
QList<QAbstractButton*> rowOf(QAbstractButton* chip) {
  QWidget* parent = chip->parentWidget();
  if (!parent) return {};
  QList<QWidget*> row;
  for (QAbstractButton* b : parent->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly))
    if (isChip(b) && b->isVisible() && b->isEnabled() && (b->focusPolicy() & Qt::TabFocus)) row << b;
  sortInReadingOrder(row, parent);
  QList<QAbstractButton*> out;
  for (QWidget* w : row) out << static_cast<QAbstractButton*>(w);
  return out;
}

class Rule : public QObject {
public:
  using QObject::QObject;

protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(e);
    auto* button = qobject_cast<QAbstractButton*>(watched);
    if (!button || !button->hasFocus() || !button->isEnabled() || !button->isVisible()) return false;
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    switch (key->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter:
        // A key held down presses once.
        if (key->isAutoRepeat()) return false;
        key->accept();
        button->click();
        return true;
      case Qt::Key_Left:
      case Qt::Key_Right:
      case Qt::Key_Up:
      case Qt::Key_Down: {
        if (!isChip(button)) return false;
        const QList<QAbstractButton*> row = rowOf(button);
        const qsizetype at = row.indexOf(button);
        if (at < 0) return false;
        const bool rtl = button->layoutDirection() == Qt::RightToLeft;
        const bool back = key->key() == Qt::Key_Up || key->key() == (rtl ? Qt::Key_Right : Qt::Key_Left);
        const qsizetype to = back ? at - 1 : at + 1;
        // At either end the key stays with the row: it never wanders off into the window.
        if (to >= 0 && to < row.size()) row[to]->setFocus(back ? Qt::BacktabFocusReason : Qt::TabFocusReason);
        key->accept();
        return true;
      }
      default:
        return false;
    }
  }
};

bool installed = false;
}  // namespace

void ButtonKeys::install() {
  if (installed || !qApp) return;
  installed = true;
  qApp->installEventFilter(new Rule(qApp));
}
