/*
 * Shows a number between two round buttons and leaves every change of it to the owner. A press
 * only calls the function the owner gave; the owner works out the new quantity and hands it back
 * through setValue(), which rewrites the number and the tooltips. Nothing here limits the value or
 * disables a button, so the bounds are the owner's to keep.
 */
#include "screens/selling/qty_stepper.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>

#include "core/fmt.h"
#include "core/lang.h"
#include "widgets/theme/app_icons.h"
#include "widgets/theme/app_theme.h"

namespace {
QToolButton* roundButton(const QString& icon, const QString& name, std::function<void()> action, QWidget* parent) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setIcon(AppIcons::icon(icon, AppTheme::color(AppTheme::darkGreen), AppTheme::color(AppTheme::hint), 18));
  b->setIconSize(QSize(18, 18));
  b->setFixedSize(36, 36);
  // The radius is half the 36 side, which makes the square button a circle.
  b->setStyleSheet(QStringLiteral("QToolButton { border-radius: 18px; }"));
  QObject::connect(b, &QToolButton::clicked, parent, [action = std::move(action)] {
    // Calling an empty std::function throws, so a button without an action does nothing.
    if (action) action();
  });
  return b;
}
}  // namespace

QtyStepper::QtyStepper(double value, std::function<void()> onMinus, std::function<void()> onPlus,
                       std::function<void()> onTap, QWidget* parent)
    : QFrame(parent), _onTap(std::move(onTap)) {
  setObjectName(QStringLiteral("qtyStepper"));
  setFixedHeight(38);
  setStyleSheet(QStringLiteral("QFrame#qtyStepper { background: %1; border: 1px solid %2; border-radius: 19px; }")
                    .arg(AppTheme::color(AppTheme::white).name(), AppTheme::color(AppTheme::border).name()));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  _minus = roundButton(QStringLiteral("minus"), QStringLiteral("less"), std::move(onMinus), this);
  _plus = roundButton(QStringLiteral("plus"), QStringLiteral("more"), std::move(onPlus), this);
  _number = new QPushButton(this);
  _number->setObjectName(QStringLiteral("count"));
  _number->setFlat(true);
  _number->setMinimumWidth(28);
  _number->setFixedHeight(36);
  _number->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; padding: 0 4px; font-weight: bold; color: %1; }")
                             .arg(AppTheme::color(AppTheme::ink).name()));
  // Without an action the number takes no focus, and the next line lets the mouse pass through it
  // to the frame.
  _number->setFocusPolicy(_onTap ? Qt::StrongFocus : Qt::NoFocus);
  _number->setAttribute(Qt::WA_TransparentForMouseEvents, !_onTap);
  connect(_number, &QPushButton::clicked, this, [this] {
    if (_onTap) _onTap();
  });
  row->addWidget(_minus);
  row->addWidget(_number);
  row->addWidget(_plus);
  // Comes last because it writes to all three buttons.
  setValue(value);
}

void QtyStepper::setValue(double value) {
  _value = value;
  _number->setText(Fmt::qty(value));
  // The minus's tooltip depends on the value: going from 2 to 1 turns "Less" into "Remove".
  retranslate();
}

void QtyStepper::retranslate() {
  _minus->setToolTip(_value > 1 ? ::tr("Less") : ::tr("Remove"));
  _plus->setToolTip(::tr("More"));
}

void QtyStepper::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) retranslate();
  QFrame::changeEvent(e);
}
