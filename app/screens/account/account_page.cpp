#include "screens/account/account_page.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/lang.h"
#include "widgets/theme/app_icons.h"
#include "widgets/theme/app_theme.h"
#include "widgets/theme/brand_mark.h"
#include "widgets/badges/icon_badge.h"

AccountPage::AccountPage(int maxWidth, const QString& title, const QString& subtitle, const QList<QWidget*>& children,
                         const QString& icon, QWidget* parent)
    : QWidget(parent), _titleSrc(title), _subtitleSrc(subtitle), _back(new QToolButton(this)), _title(new QLabel()),
      _subtitle(new QLabel()), _column(new QWidget()) {
  setObjectName(QStringLiteral("accountPage"));
  setProperty("look", QStringLiteral("surface"));
  setAttribute(Qt::WA_StyledBackground);
  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(0, 0, 0, 0);
  page->setSpacing(0);

  auto* bar = new QHBoxLayout();
  bar->setContentsMargins(AppTheme::spaceS, AppTheme::spaceS, AppTheme::spaceS, 0);
  _back->setObjectName(QStringLiteral("back"));
  _back->setAutoRaise(true);
  _back->setIcon(AppIcons::icon(QStringLiteral("back"), AppTheme::color(AppTheme::ink), AppTheme::color(AppTheme::hint), 22));
  _back->setIconSize(QSize(22, 22));
  _back->setFixedSize(40, 40);
  connect(_back, &QToolButton::clicked, this, &AccountPage::back);
  bar->addWidget(_back);
  bar->addStretch(1);
  page->addLayout(bar);

  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("accountScroll"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* holder = new QWidget();
  auto* centre = new QHBoxLayout(holder);
  centre->setContentsMargins(0, 0, 0, 0);
  _column->setObjectName(QStringLiteral("accountColumn"));
  _column->setMaximumWidth(maxWidth);
  centre->addWidget(_column, 1, Qt::AlignTop | Qt::AlignHCenter);
  scroll->setWidget(holder);
  // The area paints the content's background by default; the surface behind shows instead.
  holder->setAutoFillBackground(false);
  page->addWidget(scroll, 1);

  auto* column = new QVBoxLayout(_column);
  column->setContentsMargins(AppTheme::spaceXl, 0, AppTheme::spaceXl, AppTheme::spaceXl);
  column->setSpacing(0);
  if (icon.isEmpty()) column->addWidget(new BrandMark(46), 0, Qt::AlignHCenter);
  else column->addWidget(new IconBadge(icon, Tone::ok, 58), 0, Qt::AlignHCenter);
  column->addSpacing(AppTheme::spaceL);
  _title->setObjectName(QStringLiteral("accountTitle"));
  _title->setProperty("look", QStringLiteral("headline"));
  _title->setTextFormat(Qt::PlainText);
  _title->setAlignment(Qt::AlignHCenter);
  _title->setWordWrap(true);
  column->addWidget(_title);
  column->addSpacing(6);
  _subtitle->setObjectName(QStringLiteral("accountSubtitle"));
  _subtitle->setProperty("look", QStringLiteral("muted"));
  _subtitle->setTextFormat(Qt::PlainText);
  _subtitle->setAlignment(Qt::AlignHCenter);
  _subtitle->setWordWrap(true);
  column->addWidget(_subtitle);
  column->addSpacing(AppTheme::spaceXl);
  for (QWidget* child : children) column->addWidget(child);
  column->addStretch(1);
  retranslate();
}

void AccountPage::retranslate() {
  _title->setText(::tr(_titleSrc));
  _subtitle->setText(::tr(_subtitleSrc));
  _back->setToolTip(tr("Back"));
}

void AccountPage::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(event);
}
