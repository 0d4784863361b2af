#include "screens/root/startup_error_screen.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/lang.h"
#include "services/links.h"
#include "services/session.h"
#include "widgets/theme/app_theme.h"
#include "widgets/theme/brand_mark.h"
#include "widgets/buttons/busy_button.h"
#include "widgets/badges/icon_badge.h"
#include "widgets/layout/screen_kit.h"

namespace {
QLabel* plainLabel(const char* name) {
  auto* l = new QLabel();
  l->setObjectName(QLatin1String(name));
  l->setTextFormat(Qt::PlainText);
  l->setWordWrap(true);
  l->setAlignment(Qt::AlignHCenter);
  return l;
}
}  // namespace

StartupErrorScreen::StartupErrorScreen(const QString& error, QWidget* parent) : QWidget(parent), _error(error) {
  setObjectName(QStringLiteral("startupErrorScreen"));
  auto* column = new QWidget();
  column->setMaximumWidth(440);
  auto* col = new QVBoxLayout(column);
  col->setSpacing(12);
  col->addWidget(new BrandMark(48), 0, Qt::AlignHCenter);
  col->addSpacing(8);
  col->addWidget(new IconBadge(QStringLiteral("error"), Tone::bad, 60), 0, Qt::AlignHCenter);
  _title = plainLabel("startupErrorTitle");
  scaleFont(_title, 1.35, QFont::DemiBold);
  _advice = plainLabel("startupErrorAdvice");
  _errorText = plainLabel("startupErrorText");
  scaleFont(_errorText, 0.85);
  QPalette mp = _advice->palette();
  mp.setColor(QPalette::WindowText, QColor::fromRgba(AppTheme::muted));
  _advice->setPalette(mp);
  _errorText->setPalette(mp);
  col->addWidget(_title);
  col->addWidget(_advice);
  col->addWidget(_errorText);
  _retryButton = new BusyButton(QStringLiteral("Try again"), [this] { _retry(); }, QStringLiteral("refresh"));
  _retryButton->setObjectName(QStringLiteral("tryAgainButton"));
  col->addWidget(_retryButton);
  _support = new QPushButton();
  _support->setObjectName(QStringLiteral("whatsAppSupportButton"));
  _support->setFlat(true);
  connect(_support, &QPushButton::clicked, this, [this] { openWhatsApp(this); });
  col->addWidget(_support, 0, Qt::AlignHCenter);

  centreColumn(this, column);
  retranslate();
}

void StartupErrorScreen::setError(const QString& error) {
  _error = error;
  retranslate();
}

void StartupErrorScreen::retranslate() {
  _title->setText(tr("Could not open your data"));
  _advice->setText(tr("Close other copies of Calvora, make sure the device has free space, then try again. "
                      "Your records are not deleted."));
  _errorText->setText(::tr(_error));
  _support->setText(tr("WhatsApp support"));
}

void StartupErrorScreen::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(e);
}

void StartupErrorScreen::_retry() {
  if (_busy) return;
  _busy = true;
  _retryButton->setBusy(true);
  QPointer<StartupErrorScreen> self(this);
  auto done = [self] {
    if (!self) return;
    self->_busy = false;
    self->_retryButton->setBusy(false);
  };
  Session::instance().retryStartup().then(this, done).onFailed(this, done);
}
