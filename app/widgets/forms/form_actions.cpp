#include "widgets/forms/form_actions.h"

#include <QBoxLayout>

#include "widgets/theme/app_theme.h"
#include "widgets/layout/wide_watch.h"

FormActions::FormActions(const QList<QWidget*>& actions, QWidget* parent) : QWidget(parent) {
  _lay = new QBoxLayout(QBoxLayout::TopToBottom, this);
  _lay->setContentsMargins(0, 0, 0, 0);
  _lay->setSpacing(AppTheme::spaceS + 2);
  // Laid out right to left on the wide layout, so the first action lands at the far right.
  for (QWidget* a : actions) _lay->addWidget(a);
  _lay->addSpacerItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Fixed));
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  _watch = new WideWatch(this, [this](bool wide) { arrange(wide); });
  _watch->check();
}

void FormActions::arrange(bool wide) {
  _row = wide;
  _lay->setDirection(wide ? QBoxLayout::RightToLeft : QBoxLayout::TopToBottom);
}
