/*
 * Builds a page that takes the place of a screen the user may not open: a title bar, a lock and
 * two centred texts. The constructor lays out the widgets and leaves the texts to retranslate,
 * which runs again at each language change.
 */
#include "screens/shared/no_access_page.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "core/lang.h"
#include "screens/shell/menu_pages.h"
#include "widgets/badges/icon_badge.h"
#include "widgets/theme/app_theme.h"

NoAccessPage::NoAccessPage(const QString& title, const QString& module, QWidget* parent)
    : QWidget(parent), _module(module) {
  setObjectName(QStringLiteral("noAccessPage"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(new MenuPageBar(title));
  // The stretches of 1 above and 2 below share out the spare height: of 300 spare pixels, 100 go
  // above the lock and 200 below the text.
  column->addStretch(1);
  auto* badge = new IconBadge(QStringLiteral("lock"), Tone::neutral, 64);
  column->addWidget(badge, 0, Qt::AlignHCenter);
  _heading = new QLabel();
  _heading->setObjectName(QStringLiteral("noAccessTitle"));
  _heading->setProperty("look", QStringLiteral("titleMedium"));
  _heading->setAlignment(Qt::AlignCenter);
  _heading->setWordWrap(true);
  column->addWidget(_heading);
  _text = new QLabel();
  _text->setObjectName(QStringLiteral("noAccessText"));
  _text->setProperty("look", QStringLiteral("muted"));
  _text->setAlignment(Qt::AlignCenter);
  _text->setWordWrap(true);
  _text->setContentsMargins(AppTheme::spaceXl, 0, AppTheme::spaceXl, 0);
  column->addWidget(_text);
  column->addStretch(2);
  retranslate();
}

// The sentence is joined first and looked up whole, so _module must stay in English: "Stock" looks
// up "Ask the owner for Stock access."
void NoAccessPage::retranslate() {
  _heading->setText(::tr("No access"));
  // One dictionary row per module, as the other screens have them.
  _text->setText(::tr(QStringLiteral("Ask the owner for ") + _module + QStringLiteral(" access.")));
}

void NoAccessPage::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(e);
}
