#include "widgets/buttons/button_keys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>

#include "widgets/layout/reading_order.h"

namespace {
// The focus policy a chip was made with, kept once the row's rule took it over.
const char* const kOwnPolicy = "chipOwnPolicy";
// Set on a row's parent while its chips wait to be put in their place of the Tab order.
const char* const kPlacing = "chipRowPlacing";
// Set on a chip that an arrow walks over without choosing it.
const char* const kPressOnly = "chipChosenByPressOnly";

bool isChip(const QObject* o) {
  const auto* b = qobject_cast<const QAbstractButton*>(o);
  return b && b->isCheckable() && b->property("kind").toString() == QLatin1String("chip");
}

// Whether w has the keys of its window: the focus, or, in a window not active just now (a sheet
// the platform did not activate), the place the focus is in there.
bool holdsKeys(const QWidget* w) { return w->hasFocus() || (w->window() && w->window()->focusWidget() == w); }

Qt::FocusPolicy ownPolicy(const QAbstractButton* b) {
  const QVariant own = b->property(kOwnPolicy);
  return own.isValid() ? Qt::FocusPolicy(own.toInt()) : b->focusPolicy();
}

// The chips of `parent` that take part in a row's Tab stop (a chip made to take no Tab stays
// out), in the order they read (a row of chips may wrap onto further lines); with `shownOnly`
// only those that can take the focus now.
QList<QAbstractButton*> chipsOf(QWidget* parent, bool shownOnly) {
  QList<QWidget*> row;
  for (QAbstractButton* b : parent->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly)) {
    if (!isChip(b) || !(ownPolicy(b) & Qt::TabFocus)) continue;
    if (shownOnly && (b->isHidden() || !b->isEnabled())) continue;
    row << b;
  }
  sortInReadingOrder(row, parent);
  QList<QAbstractButton*> out;
  for (QWidget* w : row) out << static_cast<QAbstractButton*>(w);
  return out;
}

void settle(QWidget* parent);
void place(QWidget* parent);

// A chip seen for the first time joins its row: the row hears of its choices and finds its
// place in the Tab order once its chips are all made.
void adopt(QAbstractButton* chip) {
  if (chip->property(kOwnPolicy).isValid()) return;
  chip->setProperty(kOwnPolicy, int(chip->focusPolicy()));
  if (!(chip->focusPolicy() & Qt::TabFocus)) return;
  QObject::connect(chip, &QAbstractButton::toggled, chip, [chip] { settle(chip->parentWidget()); });
  QPointer<QWidget> parent = chip->parentWidget();
  if (!parent) return;
  // A chip that goes may have been the row's stop: another takes its place.
  QObject::connect(chip, &QObject::destroyed, parent, [parent] {
    QTimer::singleShot(0, parent, [parent] { settle(parent); });
  });
  if (parent->property(kPlacing).toBool()) return;
  parent->setProperty(kPlacing, true);
  QTimer::singleShot(0, parent, [parent] {
    if (!parent) return;
    parent->setProperty(kPlacing, false);
    place(parent);
    settle(parent);
  });
}

// One Tab stop for the row: the chip with the focus, else the chosen one, else the first; the
// others keep their click and lose their Tab.
void settle(QWidget* parent) {
  if (!parent) return;
  // Every chip is taken in with the policy it was made with before the rule changes any.
  for (QAbstractButton* b : parent->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly))
    if (isChip(b)) adopt(b);
  const QList<QAbstractButton*> shown = chipsOf(parent, true);
  QAbstractButton* stop = nullptr;
  for (QAbstractButton* b : shown)
    if (holdsKeys(b)) stop = b;
  for (QAbstractButton* b : shown)
    if (!stop && b->isChecked()) stop = b;
  if (!stop && !shown.isEmpty()) stop = shown.first();
  for (QAbstractButton* b : chipsOf(parent, false)) {
    const Qt::FocusPolicy own = ownPolicy(b);
    const auto want = b == stop ? own : Qt::FocusPolicy(own & ~Qt::TabFocus);
    if (b->focusPolicy() != want) b->setFocusPolicy(want);
  }
}

// Puts the row's chips together in the window's Tab order, in the order they read, where the
// row stands: after the last control before the row. A chip made once its form was built (the
// accounts that came in later) is otherwise last of the whole window.
void place(QWidget* parent) {
  if (!parent || parent->isWindow()) return;
  QWidget* before = nullptr;
  for (QWidget* w = parent->previousInFocusChain(); w && w != parent && !w->isWindow(); w = w->previousInFocusChain()) {
    // The row's own chips, and an area around it that scrolls, are no place to follow.
    if (parent->isAncestorOf(w) || w->isAncestorOf(parent) || w->focusPolicy() == Qt::NoFocus) continue;
    before = w;
    break;
  }
  if (!before) return;
  for (QAbstractButton* b : chipsOf(parent, false)) {
    QWidget::setTabOrder(before, b);
    before = b;
  }
}

class Rule : public QObject {
public:
  using QObject::QObject;

protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    switch (e->type()) {
      case QEvent::Show:
      case QEvent::Hide:
      case QEvent::EnabledChange:
      case QEvent::FocusIn:
      case QEvent::FocusOut:
        if (isChip(watched)) {
          auto* chip = static_cast<QAbstractButton*>(watched);
          adopt(chip);
          settle(chip->parentWidget());
        }
        return false;
      case QEvent::KeyPress: break;
      default: return false;
    }
    auto* key = static_cast<QKeyEvent*>(e);
    auto* button = qobject_cast<QAbstractButton*>(watched);
    if (!button || !holdsKeys(button) || !button->isEnabled() || !button->isVisible()) return false;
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
        if (!isChip(button) || !button->parentWidget()) return false;
        const QList<QAbstractButton*> row = chipsOf(button->parentWidget(), true);
        const qsizetype at = row.indexOf(button);
        if (at < 0) return false;
        const bool rtl = button->layoutDirection() == Qt::RightToLeft;
        const bool back = key->key() == Qt::Key_Up || key->key() == (rtl ? Qt::Key_Right : Qt::Key_Left);
        const qsizetype to = back ? at - 1 : at + 1;
        // At either end the key stays with the row: it never wanders off into the window.
        if (to >= 0 && to < row.size()) {
          QPointer<QWidget> parent = button->parentWidget();
          QPointer<QAbstractButton> next = row[to];
          const Qt::FocusReason reason = back ? Qt::BacktabFocusReason : Qt::TabFocusReason;
          next->setFocus(reason);
          qsizetype chosen = 0;
          for (QAbstractButton* b : row)
            if (b->isChecked()) ++chosen;
          if (chosen <= 1 && !next->isChecked() && !next->property(kPressOnly).toBool()) {
            next->click();
            // The owner may have sent the focus on to what the choice shows, or built its row
            // anew: the arrows stay in the row, on the chip chosen.
            if (next && next->isVisible() && next->isEnabled() && !next->hasFocus()) next->setFocus(reason);
          }
          if (parent) settle(parent);
        }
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

void ButtonKeys::chooseByPressOnly(QAbstractButton* chip) { chip->setProperty(kPressOnly, true); }

void ButtonKeys::install() {
  if (installed || !qApp) return;
  installed = true;
  qApp->installEventFilter(new Rule(qApp));
}
