/*
 * Lays out the whole page once, in the constructor, around form widgets that the caller has
 * already built. The arrow button and the shortcut keys all end in one signal, back(), and leaving
 * is up to whoever listens to it. Title and subtitle are kept as source text and turned into shown
 * text by retranslate(), which runs at the end of construction, when the subtitle's arguments
 * change and on a language change.
 */
#include "screens/account/account_page.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QKeySequence>
#include <QScrollArea>
#include <QShortcut>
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
  // A subclass of plain QWidget does not paint a style sheet background by itself; this attribute
  // makes it do so.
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
  _back->setFocusPolicy(Qt::TabFocus);
  connect(_back, &QToolButton::clicked, this, &AccountPage::back);
  // The keys of going back, as on every page opened over another.
  // (Two shortcuts on one key would make it ambiguous, and neither would run.)
  QList<QKeySequence> keys = {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::ALT | Qt::Key_Left)};
  // The platform's own list may repeat a key set above, for example Alt+Left, so a key already
  // present is skipped.
  for (const QKeySequence& k : QKeySequence::keyBindings(QKeySequence::Back))
    if (!keys.contains(k)) keys << k;
  for (const QKeySequence& key : keys) {
    auto* sc = new QShortcut(key, this);
    // The keys act only while the focus is on this page or inside it, so they don't fire for
    // another page in the same window.
    sc->setContext(Qt::WidgetWithChildrenShortcut);
    connect(sc, &QShortcut::activated, this, &AccountPage::back);
  }
  bar->addWidget(_back);
  bar->addStretch(1);
  page->addLayout(bar);

  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("accountScroll"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The frame scrolls; it is no stop of the focus order.
  scroll->setFocusPolicy(Qt::NoFocus);
  auto* holder = new QWidget();
  auto* centre = new QHBoxLayout(holder);
  centre->setContentsMargins(0, 0, 0, 0);
  centre->setSpacing(0);
  _column->setObjectName(QStringLiteral("accountColumn"));
  // The column takes its whole width when the window has it, and the window's width below that.
  _column->setMaximumWidth(maxWidth);
  _column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  // The column has stretch 1 against 0 on both sides, so it grows first and the sides share what
  // its maximum leaves over. With a maximum of 440 in a holder 1000 wide, 560 remain, 280 on
  // either side; in a holder 400 wide the sides get nothing.
  centre->addStretch(0);
  centre->addWidget(_column, 1, Qt::AlignTop);
  centre->addStretch(0);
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
  _title->setProperty("weight", QStringLiteral("heavy"));
  _title->setTextFormat(Qt::PlainText);
  _title->setAlignment(Qt::AlignHCenter);
  _title->setWordWrap(true);
  column->addWidget(_title);
  column->addSpacing(6);
  _subtitle->setObjectName(QStringLiteral("accountSubtitle"));
  _subtitle->setProperty("look", QStringLiteral("lead"));
  // Values from setSubtitleArgs() end up in this text, and as plain text any markup characters in
  // them are shown as typed.
  _subtitle->setTextFormat(Qt::PlainText);
  _subtitle->setAlignment(Qt::AlignHCenter);
  _subtitle->setWordWrap(true);
  column->addWidget(_subtitle);
  column->addSpacing(AppTheme::spaceXl);
  // The form's parts keep the space of a form between them; a hidden part takes none.
  auto* form = new QVBoxLayout();
  form->setSpacing(AppTheme::spaceL);
  // The order of the list is the order on the page. The widgets get their parent when the form
  // joins the column's layout below, and from then on the page's widget tree owns them.
  for (QWidget* child : children) form->addWidget(child);
  column->addLayout(form);
  column->addStretch(1);
  retranslate();
}

// Starts from the kept source strings, not from what the labels show, so the language can change
// any number of times. Inside a QObject a plain tr is the class's own, hence the :: for the global
// one that takes run-time strings and arguments.
void AccountPage::retranslate() {
  _title->setText(::tr(_titleSrc));
  _subtitle->setText(::tr(_subtitleSrc, _subtitleArgs));
  _back->setToolTip(tr("Back"));
}

// Replaces the earlier arguments as a whole and refreshes the text at once, so it can be called at
// any time after construction.
void AccountPage::setSubtitleArgs(const TrArgs& args) {
  _subtitleArgs = args;
  retranslate();
}

void AccountPage::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(event);
}
