#include "widgets/buttons/floating_button.h"

#include <QEvent>

#include "core/lang.h"
#include "widgets/theme/app_icons.h"
#include "widgets/theme/app_theme.h"

FloatingButton::FloatingButton(const QString& label, const QString& icon, QWidget* page)
    : QPushButton(page), _label(label) {
  setProperty("kind", QStringLiteral("primary"));
  // It lies over the page's list on purpose; the list keeps room at its end for it.
  setProperty("mayOverlap", true);
  setAutoDefault(false);
  setIcon(AppIcons::icon(icon, AppTheme::color(AppTheme::white), AppTheme::color(AppTheme::white), 18));
  setText(::tr(_label));
  page->installEventFilter(this);
  place();
}

void FloatingButton::setLabel(const QString& label) {
  _label = label;
  setText(::tr(_label));
  place();
}

int FloatingButton::listEnd() { return AppTheme::buttonHeight + 2 * AppTheme::spaceL + AppTheme::spaceS; }

void FloatingButton::place() {
  const QWidget* page = parentWidget();
  if (!page) return;
  const QSize size = sizeHint().expandedTo(QSize(0, AppTheme::buttonHeight));
  setGeometry(page->width() - size.width() - AppTheme::spaceL, page->height() - size.height() - AppTheme::spaceL,
              size.width(), size.height());
  // Over whatever the page has made since, a list built anew included.
  raise();
}

bool FloatingButton::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
    place();
  return QPushButton::eventFilter(watched, event);
}

void FloatingButton::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) {
    setText(::tr(_label));
    place();
  }
  QPushButton::changeEvent(event);
}

void FloatingButton::showEvent(QShowEvent* event) {
  QPushButton::showEvent(event);
  place();
}
