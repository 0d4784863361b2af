/*
 * A push button whose colours are fixed by its kind at construction, while its action can be
 * replaced later. The stored action also decides whether the button is enabled, and the stored
 * label is translated again on each language change.
 */
#include "widgets/buttons/web_button.h"

#include <QEvent>

#include "core/lang.h"
#include "widgets/theme/app_icons.h"
#include "widgets/theme/app_theme.h"

namespace {
const char* kindName(WebButtonKind k) {
  switch (k) {
    case WebButtonKind::primary: return "primary";
    case WebButtonKind::amber: return "amber";
    case WebButtonKind::outline: break;
  }
  // Outline leaves the switch to reach this return, which also covers a value outside the enum.
  return "outline";
}
}  // namespace

WebButton::WebButton(const QString& label, const QString& icon, WebButtonKind kind, std::function<void()> onPressed,
                     QWidget* parent)
    : QPushButton(parent), _label(label), _kind(kind) {
  setProperty("kind", QString::fromLatin1(kindName(kind)));
  setProperty("web", true);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  if (!icon.isEmpty()) {
    QColor ink, off;
    switch (kind) {
      case WebButtonKind::primary:
        ink = off = AppTheme::color(AppTheme::white);
        break;
      case WebButtonKind::amber:
        ink = AppTheme::color(AppTheme::amberInk);
        off = ink;
        off.setAlphaF(0.5);
        break;
      case WebButtonKind::outline:
        ink = AppTheme::color(AppTheme::chipInk);
        off = AppTheme::color(AppTheme::hint);
        break;
    }
    setIcon(AppIcons::icon(icon, ink, off, 18));
    setIconSize(QSize(18, 18));
  }
  // The lambda reads _onPressed at click time, so setOnPressed() can swap the action without
  // connecting again.
  connect(this, &QPushButton::clicked, this, [this] {
    if (_onPressed) _onPressed();
  });
  setOnPressed(std::move(onPressed));
  retranslate();
}

void WebButton::setOnPressed(std::function<void()> onPressed) {
  _onPressed = std::move(onPressed);
  setEnabled(bool(_onPressed));
}

// _label keeps the text as given, so each translation starts from it and not from an earlier
// translation.
void WebButton::retranslate() { setText(::tr(_label)); }

void WebButton::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) retranslate();
  QPushButton::changeEvent(e);
}
