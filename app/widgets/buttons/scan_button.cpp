/*
 * A click calls the installed opener, hands its future to Futures::whenDone and emits scanned()
 * with the trimmed code; an empty or failed scan emits nothing.
 */
#include "widgets/buttons/scan_button.h"

#include <QEvent>

#include "core/futures.h"
#include "widgets/theme/app_icons.h"
#include "widgets/theme/app_theme.h"

std::function<QFuture<QString>(QWidget*)> ScanButton::opener;

ScanButton::ScanButton(QWidget* parent) : QToolButton(parent) {
  setObjectName(QStringLiteral("scanButton"));
  setIcon(AppIcons::icon(QStringLiteral("scan"), AppTheme::color(AppTheme::primary), AppTheme::color(AppTheme::hint), 22));
  setAutoRaise(true);
  setCursor(Qt::PointingHandCursor);
  connect(this, &QToolButton::clicked, this, [this] {
    // Calling an empty std::function would throw, so a click does nothing until an opener is set.
    if (!opener) return;
    Futures::whenDone(opener(this), this, [this](QFuture<QString> f) {
      QString code;
      try {
        Futures::rethrow(f);
        // A future can finish without a result, and result() needs one to exist.
        if (f.resultCount() > 0) code = f.result().trimmed();
      } catch (...) {
      }
      if (!code.isEmpty()) emit scanned(code);
    });
  });
  retranslate();
}

void ScanButton::retranslate() { setToolTip(tr("Scan barcode")); }

void ScanButton::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QToolButton::changeEvent(event);
}
