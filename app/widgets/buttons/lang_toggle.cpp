/*
 * A click only changes the shared Lang; the button's own text is rewritten by follow(), which runs
 * once at construction, on Lang's changed signal and on a LanguageChange event.
 */
#include "widgets/buttons/lang_toggle.h"

#include <QEvent>

#include "core/lang.h"
#include "widgets/theme/app_icons.h"
#include "widgets/theme/app_theme.h"

LangToggle::LangToggle(QWidget* parent) : QPushButton(parent) {
  setObjectName(QStringLiteral("langToggle"));
  setProperty("kind", QStringLiteral("langToggle"));
  const QColor white = AppTheme::color(AppTheme::white);
  setIcon(AppIcons::icon(QStringLiteral("translate"), white, white, 16));
  setIconSize(QSize(16, 16));
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  connect(this, &QPushButton::clicked, this, [] {
    Lang& lang = Lang::instance();
    lang.set(lang.isUrdu() ? QStringLiteral("en") : QStringLiteral("ur"));
  });
  // Passing this as the context ends the connection when the button is destroyed, so Lang cannot
  // call follow() on a dead button.
  connect(&Lang::instance(), &Lang::changed, this, [this] { follow(); });
  follow();
}

void LangToggle::follow() {
  setText(Lang::instance().isUrdu() ? QStringLiteral("Roman Urdu") : QStringLiteral("English"));
  setToolTip(tr("Language"));
}

void LangToggle::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) follow();
  QPushButton::changeEvent(e);
}
