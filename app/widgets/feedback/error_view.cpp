/*
 * Builds a centred column of badge, title, message and retry button whose words and icon depend on
 * whether the failure was an offline one. The constructor makes the parts empty and hands over to
 * setMessage(), which stores the state, picks the icon and calls retranslate() for the words. A
 * language change runs retranslate() alone, from the stored state.
 */
#include "widgets/feedback/error_view.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/lang.h"
#include "widgets/theme/app_icons.h"
#include "widgets/theme/app_theme.h"
#include "widgets/badges/icon_badge.h"

ErrorView::ErrorView(const QString& message, std::function<void()> onRetry, bool offline, QWidget* parent)
    : QWidget(parent), _messageSrc(message), _offline(offline), _onRetry(std::move(onRetry)) {
  setObjectName(QStringLiteral("errorView"));
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(AppTheme::spaceXl, AppTheme::spaceXl, AppTheme::spaceXl, AppTheme::spaceXl);
  col->setSpacing(AppTheme::spaceS);
  col->addStretch(1);
  // No icon yet: setMessage() at the end of the constructor chooses it.
  _badge = new IconBadge(QString(), Tone::bad, 64, this);
  col->addWidget(_badge, 0, Qt::AlignHCenter);
  col->addSpacing(AppTheme::spaceS);
  _title = new QLabel(this);
  _title->setObjectName(QStringLiteral("errorTitle"));
  _title->setTextFormat(Qt::PlainText);
  _title->setWordWrap(true);
  _title->setAlignment(Qt::AlignCenter);
  _title->setProperty("look", QStringLiteral("titleMedium"));
  col->addWidget(_title);
  _message = new QLabel(this);
  _message->setObjectName(QStringLiteral("errorMessage"));
  _message->setTextFormat(Qt::PlainText);
  _message->setWordWrap(true);
  _message->setAlignment(Qt::AlignCenter);
  _message->setProperty("look", QStringLiteral("muted"));
  col->addWidget(_message);
  col->addSpacing(AppTheme::spaceS);
  _retry = new QPushButton(this);
  _retry->setObjectName(QStringLiteral("errorRetry"));
  _retry->setProperty("kind", QStringLiteral("outline"));
  _retry->setIcon(AppIcons::icon(QStringLiteral("refresh"), AppTheme::color(AppTheme::darkGreen),
                                 AppTheme::color(AppTheme::hint)));
  _retry->setIconSize(QSize(18, 18));
  connect(_retry, &QPushButton::clicked, this, [this] {
    // An empty onRetry is allowed; the button then shows but a click does nothing.
    if (_onRetry) _onRetry();
  });
  col->addWidget(_retry, 0, Qt::AlignHCenter);
  col->addStretch(1);
  // Has to come last, as it writes to the badge, both labels and the button.
  setMessage(message, offline);
}

// Lets a view already on screen show another failure; the retry callback stays the one given at
// construction.
void ErrorView::setMessage(const QString& message, bool offline) {
  _messageSrc = message;
  _offline = offline;
  _badge->setIcon(offline ? QStringLiteral("no_network") : QStringLiteral("error"));
  retranslate();
}

void ErrorView::retranslate() {
  _title->setText(_offline ? tr("You are offline") : tr("Could not load"));
  _message->setText(::tr(_messageSrc));
  _retry->setText(tr("Try again"));
}

void ErrorView::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(e);
}
