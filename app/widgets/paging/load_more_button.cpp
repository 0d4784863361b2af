#include "widgets/paging/load_more_button.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "core/lang.h"
#include "widgets/theme/app_theme.h"
#include "widgets/theme/app_icons.h"
#include "widgets/paging/page_ctrl.h"
#include "widgets/feedback/spinner.h"

LoadMoreButton::LoadMoreButton(qint64 shown, qint64 total, std::function<void()> action, bool busy, QWidget* parent)
    : QWidget(parent), _shown(shown), _total(total), _busy(busy), _count(new QLabel(this)),
      _button(new QPushButton(this)), _spinnerBox(new QWidget(this)) {
  setObjectName(QStringLiteral("loadMoreFooter"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, AppTheme::spaceS, 0, AppTheme::spaceS);
  column->setSpacing(AppTheme::spaceS);
  _count->setObjectName(QStringLiteral("shownCount"));
  _count->setProperty("look", QStringLiteral("muted"));
  _count->setTextFormat(Qt::PlainText);
  _count->setAlignment(Qt::AlignHCenter);
  column->addWidget(_count);
  _button->setObjectName(QStringLiteral("loadMore"));
  _button->setProperty("kind", QStringLiteral("outline"));
  _button->setIcon(AppIcons::icon(QStringLiteral("chevron_down"), AppTheme::color(AppTheme::darkGreen), AppTheme::color(AppTheme::hint)));
  auto* spinRow = new QHBoxLayout(_spinnerBox);
  spinRow->setContentsMargins(0, 0, 0, 0);
  spinRow->addWidget(new Spinner(20, _spinnerBox), 0, Qt::AlignCenter);
  _spinnerBox->setFixedHeight(40);
  // The button and the spinner take turns in one place as tall as the taller: the footer keeps
  // its height, so a list scrolled to its end does not move when the press turns it busy.
  auto* swap = new QWidget(this);
  _turns = new QStackedLayout(swap);
  _turns->addWidget(_button);
  _turns->addWidget(_spinnerBox);
  column->addWidget(swap);
  connect(_button, &QPushButton::clicked, this, [this, action = std::move(action)] {
    if (!_busy && action) action();
  });
  _turns->setCurrentWidget(_busy ? _spinnerBox : static_cast<QWidget*>(_button));
  retranslate();
}

void LoadMoreButton::setBusy(bool busy) {
  _busy = busy;
  // The keys stay in the footer while the button and the spinner take turns: handed on along the
  // window's chain from a button that hides, they went to whatever came next, and the list's
  // area scrolled to it.
  const bool focused = holdsFocus();
  if (focused) setFocus(Qt::OtherFocusReason);
  _turns->setCurrentWidget(busy ? _spinnerBox : static_cast<QWidget*>(_button));
  if (focused) takeFocus();
}

bool LoadMoreButton::holdsFocus() const {
  const QWidget* f = QApplication::focusWidget();
  return f && (f == this || isAncestorOf(f));
}

void LoadMoreButton::takeFocus() {
  if (_busy) setFocus(Qt::OtherFocusReason);
  else _button->setFocus(Qt::OtherFocusReason);
}

void LoadMoreButton::retranslate() {
  _count->setText(::tr(QStringLiteral("{shown} of {total} shown"),
                       {{QStringLiteral("shown"), PageCtrl::number(_shown)},
                        {QStringLiteral("total"), PageCtrl::number(_total)}}));
  _button->setText(tr("Load more"));
}

void LoadMoreButton::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(event);
}
