#include "widgets/forms/form_actions.h"

#include <QBoxLayout>
#include <QEvent>

#include "widgets/theme/app_theme.h"
#include "widgets/layout/wide_watch.h"

FormActions::FormActions(const QList<QWidget*>& actions, QWidget* parent) : QWidget(parent), _actions(actions) {
  _lay = new QBoxLayout(QBoxLayout::TopToBottom, this);
  _lay->setContentsMargins(0, 0, 0, 0);
  _lay->setSpacing(AppTheme::spaceS + 2);
  // Laid out right to left on the wide layout, so the first action lands at the far right.
  for (QWidget* a : actions) _lay->addWidget(a);
  _lay->addSpacerItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Fixed));
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  _watch = new WideWatch(this, [this](bool) { arrange(); });
  _watch->check();
}

int FormActions::rowWidth() const {
  int width = 0, shown = 0;
  for (const QWidget* a : _actions)
    if (!a->isHidden()) {
      width += a->sizeHint().width();
      ++shown;
    }
  return width + qMax(0, shown - 1) * _lay->spacing();
}

void FormActions::arrange() {
  // A longer label (another language, a busy state) may no longer fit beside the others: the
  // actions then stand one under another, each whole, rather than share a row that cuts them.
  _row = _watch->wide() && width() >= rowWidth();
  const auto direction = _row ? QBoxLayout::RightToLeft : QBoxLayout::TopToBottom;
  if (_lay->direction() != direction) _lay->setDirection(direction);
}

bool FormActions::event(QEvent* e) {
  const bool done = QWidget::event(e);
  if (e->type() == QEvent::LayoutRequest) arrange();
  return done;
}

void FormActions::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  arrange();
}
