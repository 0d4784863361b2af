#include "screens/shell/menu_pages.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QVBoxLayout>

#include "core/lang.h"
#include "screens/root/navigator.h"
#include "widgets/buttons/menu_button.h"
#include "widgets/theme/app_theme.h"

namespace {
QHash<QString, MenuPages::Factory>& table() {
  static QHash<QString, MenuPages::Factory> t;
  return t;
}
}  // namespace

void MenuPages::add(const QString& title, Factory make) { table().insert(title, std::move(make)); }

bool MenuPages::has(const QString& title) { return table().contains(title); }

QStringList MenuPages::titles() {
  QStringList out = table().keys();
  out.sort();
  return out;
}

QWidget* MenuPages::make(const QString& title, QWidget* from) {
  QWidget* page = nullptr;
  const auto it = table().constFind(title);
  if (it != table().constEnd() && *it) page = (*it)(from);
  if (!page) {
    qWarning("No page is registered under the title \"%s\"", qPrintable(title));
    return nullptr;
  }
  page->setProperty(titleProperty, title);
  return page;
}

MenuPageBar::MenuPageBar(const QString& title, const QList<QWidget*>& trailing, QWidget* parent)
    : QWidget(parent), _titleSrc(title) {
  setObjectName(QStringLiteral("menuPageBar"));
  auto* bar = new QHBoxLayout(this);
  bar->setContentsMargins(AppTheme::spaceS, AppTheme::spaceS, AppTheme::spaceL, AppTheme::spaceXs);
  bar->setSpacing(AppTheme::spaceS);
  // Made with its parent: shown without one it would open as a window of its own.
  auto* back = MenuButton::maybe(this);
  connect(back, &MenuButton::backRequested, this, [this] {
    if (Navigator* nav = Navigator::of(this)) nav->requestPop();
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
