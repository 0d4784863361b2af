/*
 * Keeps a button at the lower right of its page, in a strip reserved by enlarging the page's
 * bottom margin. keepStrip() reserves or frees that strip as the button is shown or hidden, and
 * place() works out the geometry. An event filter on the page calls place() again when the page is
 * resized or its layout needs redoing.
 */
#include "widgets/buttons/floating_button.h"

#include <QEvent>

#include "core/lang.h"
#include "widgets/theme/app_icons.h"
#include "widgets/theme/app_theme.h"

// The page must not be null. Its margins are read before the strip is added, so they can be given
// back unchanged later.
FloatingButton::FloatingButton(const QString& label, const QString& icon, QWidget* page)
    : QPushButton(page), _label(label), _pageMargins(page->contentsMargins()) {
  setProperty("kind", QStringLiteral("primary"));
  // Placed by hand in its strip, outside the page's layout.
  setProperty("mayOverlap", true);
  setAutoDefault(false);
  setIcon(AppIcons::icon(icon, AppTheme::color(AppTheme::white), AppTheme::color(AppTheme::white), 18));
  setText(::tr(_label));
  page->installEventFilter(this);
  keepStrip();
  place();
}

void FloatingButton::setLabel(const QString& label) {
  _label = label;
  setText(::tr(_label));
  place();
}

int FloatingButton::listEnd() { return AppTheme::spaceL; }

int FloatingButton::stripHeight() { return AppTheme::buttonHeight + 2 * AppTheme::spaceS; }

void FloatingButton::keepStrip() {
  QWidget* page = parentWidget();
  if (!page) return;
  // isVisibleTo() asks whether the button would show if its page did, so a page not yet on screen
  // already gets its strip.
  const bool strip = isVisibleTo(page);
  // Showing the button can lead here more than once; the margins, and with them the page's layout,
  // are touched only on a real change.
  if (strip == _strip) return;
  _strip = strip;
  page->setContentsMargins(strip ? _pageMargins + QMargins(0, 0, 0, stripHeight()) : _pageMargins);
}

void FloatingButton::place() {
  const QWidget* page = parentWidget();
  if (!page) return;
  const QSize size = sizeHint().expandedTo(QSize(0, AppTheme::buttonHeight));
  // In the middle of its strip, at the page's right end.
  const int top = page->height() - stripHeight() + (stripHeight() - size.height()) / 2;
  setGeometry(page->width() - size.width() - AppTheme::spaceL, top, size.width(), size.height());
  raise();
}

bool FloatingButton::event(QEvent* event) {
  // Shown or hidden by its page (a narrow or wide layout, a right given or taken).
  if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent) keepStrip();
  return QPushButton::event(event);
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
  keepStrip();
  place();
}
