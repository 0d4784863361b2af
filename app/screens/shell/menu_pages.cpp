/*
 * Lays out a page's top bar as one row: the back control, a title that takes the spare width, then
 * the caller's trailing widgets. The title's untranslated source is kept beside its label, so each
 * language change translates from the source again and not from a text already translated.
 */
#include "screens/shell/menu_pages.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/lang.h"
#include "screens/root/navigator.h"
#include "widgets/buttons/menu_button.h"
#include "widgets/theme/app_theme.h"

MenuPageBar::MenuPageBar(const QString& title, const QList<QWidget*>& trailing, QWidget* parent)
    : QWidget(parent), _titleSrc(title) {
  setObjectName(QStringLiteral("menuPageBar"));
  auto* bar = new QHBoxLayout(this);
  bar->setContentsMargins(AppTheme::spaceS, AppTheme::spaceS, AppTheme::spaceL, AppTheme::spaceXs);
  bar->setSpacing(AppTheme::spaceS);
  // Made with its parent: shown without one it would open as a window of its own.
  auto* back = MenuButton::maybe(this);
  // The navigator is looked up at the click and not here, so the bar can be built before it is
  // placed in its page.
  connect(back, &MenuButton::backRequested, this, [this] {
    if (Navigator* nav = Navigator::of(this)) nav->requestPop();
    else window()->close();
  });
  bar->addWidget(back);
  _title = new QLabel();
  _title->setObjectName(QStringLiteral("menuPageTitle"));
  _title->setTextFormat(Qt::PlainText);
  _title->setProperty("look", QStringLiteral("title"));
  _title->setWordWrap(true);
  bar->addWidget(_title, 1);
  for (QWidget* w : trailing) bar->addWidget(w);
  _title->setText(::tr(_titleSrc));
}

void MenuPageBar::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) _title->setText(::tr(_titleSrc));
  QWidget::changeEvent(e);
}
