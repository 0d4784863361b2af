/*
 * Builds a one-row title bar in which the title takes the spare width and actions added later line
 * up to its right. The untranslated title is kept, so a language change can look it up again.
 */
#include "screens/shared/stock_page_bar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

#include "core/lang.h"
#include "widgets/buttons/menu_button.h"
#include "widgets/text/elide_label.h"
#include "widgets/theme/app_theme.h"

StockPageBar::StockPageBar(const QString& title, QWidget* parent)
    : QFrame(parent), _titleSrc(title), _menu(MenuButton::maybe(this)), _title(new ElideLabel(this)) {
  setObjectName(QStringLiteral("pageBar"));
  setProperty("look", QStringLiteral("appBar"));
  _row = new QHBoxLayout(this);
  _row->setContentsMargins(AppTheme::spaceS, AppTheme::spaceXs, AppTheme::spaceL, AppTheme::spaceXs);
  _row->setSpacing(AppTheme::spaceS);
  _row->addWidget(_menu);
  _title->setObjectName(QStringLiteral("pageTitle"));
  _title->setProperty("look", QStringLiteral("title"));
  // Ignored lets the row give the title less than its text needs, so a long title does not force
  // the bar wider.
  _title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  _row->addWidget(_title, 1);
  setMinimumHeight(52);
  _title->setText(::tr(_titleSrc));
}

void StockPageBar::addAction(QWidget* action) { _row->addWidget(action, 0, Qt::AlignVCenter); }

void StockPageBar::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) _title->setText(::tr(_titleSrc));
  QFrame::changeEvent(e);
}
