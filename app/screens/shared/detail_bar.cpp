/*
 * Builds a page's top bar and moves pages on and off a Navigator stack. The bar finds its own page
 * by climbing its parents, and each time it is shown it asks the Navigator where that page lies to
 * choose between back and menu button. The back button hands the same page to the closing
 * function, which undoes what the opening function did: a pushed page is popped, a separate window
 * is closed.
 */
#include "screens/shared/detail_bar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "core/lang.h"
#include "screens/root/navigator.h"
#include "widgets/buttons/menu_button.h"
#include "widgets/theme/app_icons.h"
#include "widgets/theme/app_theme.h"

namespace {
// The page that holds `w`: the widget right below its stack of pages, or its window.
QWidget* pageOf(QWidget* w) {
  QWidget* page = w;
  // The climb from the bar ends at the widget whose parent is the Navigator; without one it ends
  // at the window or topmost parent.
  while (page->parentWidget() && !qobject_cast<Navigator*>(page->parentWidget()) && !page->isWindow())
    page = page->parentWidget();
  return page;
}
}  // namespace

DetailBar::DetailBar(const QString& title, const QList<QWidget*>& trailing, QWidget* parent)
    : QWidget(parent), _titleSrc(title) {
  setObjectName(QStringLiteral("detailBar"));
  auto* bar = new QHBoxLayout(this);
  bar->setContentsMargins(AppTheme::spaceS, AppTheme::spaceS, AppTheme::spaceL, AppTheme::spaceXs);
  bar->setSpacing(AppTheme::spaceS);
  _back = new QPushButton(this);
  _back->setObjectName(QStringLiteral("pageBack"));
  _back->setProperty("kind", QStringLiteral("icon"));
  _back->setIcon(AppIcons::icon(QStringLiteral("back"), AppTheme::color(AppTheme::ink), AppTheme::color(AppTheme::hint), 22));
  _back->setIconSize(QSize(22, 22));
  _back->setAutoDefault(false);
  _back->hide();
  connect(_back, &QPushButton::clicked, this, [this] { closePeoplePage(pageOf(this)); });
  bar->addWidget(_back);
  _menu = MenuButton::maybe(this);
  bar->addWidget(_menu);
  _title = new QLabel();
  _title->setObjectName(QStringLiteral("pageTitle"));
  _title->setTextFormat(Qt::PlainText);
  _title->setProperty("look", QStringLiteral("title"));
  _title->setWordWrap(true);
  bar->addWidget(_title, 1);
  // The layout makes the bar the parent of these widgets, so they are destroyed with it.
  for (QWidget* w : trailing) bar->addWidget(w);
  _title->setText(::tr(_titleSrc));
  _back->setToolTip(::tr("Back"));
}

void DetailBar::showEvent(QShowEvent* e) {
  // A page above another page on its stack goes back to it; the stack's first page is the
  // shell's, whose menu button serves.
  QWidget* page = pageOf(this);
  Navigator* nav = Navigator::of(page);
  const bool stacked = nav && nav->indexOf(page) > 0;
  // Decided on showing because a page is built before it is pushed, so the constructor cannot know
  // its place yet.
  _back->setVisible(stacked);
  if (stacked && _menu) {
    delete _menu;
    // Cleared so that a later show does not delete it twice; once removed, the menu button does
    // not come back.
    _menu = nullptr;
  }
  QWidget::showEvent(e);
}

void DetailBar::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) {
    // Translated again from the untranslated source text, since the label holds only the previous
    // language's result.
    _title->setText(::tr(_titleSrc));
    _back->setToolTip(::tr("Back"));
  }
  QWidget::changeEvent(e);
}

void closePeoplePage(QWidget* page) {
  if (!page) return;
  // A page covered by another one is not popped, as that would remove the page on top instead.
  if (Navigator* nav = Navigator::of(page); nav && nav->currentWidget() == page) {
    nav->pop();
    return;
  }
  if (page->isWindow()) page->close();
}

void openPeoplePage(QWidget* from, QWidget* page) {
  if (Navigator* nav = Navigator::of(from)) {
    nav->push(page);
    return;
  }
  // With no stack to hold it, the window frees itself when closed.
  page->setAttribute(Qt::WA_DeleteOnClose);
  if (from) page->resize(from->window()->size());
  page->show();
}
