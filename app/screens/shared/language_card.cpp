/*
 * Builds a settings card with an explanation and two language chips, and keeps both in step with
 * Lang. A click passes the wanted language to Lang; the chips are then marked from what Lang
 * reports, through its changed signal or a language change event. The event also renews the
 * explanation.
 */
#include "screens/shared/language_card.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "core/lang.h"
#include "widgets/theme/app_theme.h"
#include "widgets/badges/icon_badge.h"

LanguageCard::LanguageCard(QWidget* parent) : AppCard(nullptr, parent) {
  setObjectName(QStringLiteral("languageCard"));
  setPadding(QMargins(AppTheme::spaceL, AppTheme::spaceM + 2, AppTheme::spaceL, AppTheme::spaceM + 2));
  bodyLayout()->setSpacing(AppTheme::spaceM);
  auto* head = new QHBoxLayout;
  head->setSpacing(AppTheme::spaceM);
  head->addWidget(new IconBadge(QStringLiteral("translate"), Tone::ok, 36));
  _text = new QLabel;
  _text->setObjectName(QStringLiteral("languageText"));
  _text->setTextFormat(Qt::PlainText);
  _text->setWordWrap(true);
  _text->setProperty("look", QStringLiteral("muted"));
  head->addWidget(_text, 1);
  bodyLayout()->addLayout(head);

  auto* chips = new QHBoxLayout;
  chips->setSpacing(AppTheme::spaceS);
  _en = new QPushButton(QStringLiteral("English"));
  _en->setObjectName(QStringLiteral("langEnglish"));
  _ur = new QPushButton(QStringLiteral("Roman Urdu"));
  _ur->setObjectName(QStringLiteral("langUrdu"));
  for (QPushButton* b : {_en, _ur}) {
    b->setProperty("kind", QStringLiteral("chip"));
    b->setCheckable(true);
    chips->addWidget(b);
  }
  chips->addStretch(1);
  bodyLayout()->addLayout(chips);

  // The chips show the language in force: a click asks Lang to switch (the same language changes
  // nothing) and the selection follows Lang, not the click.
  connect(_en, &QPushButton::clicked, this, [this] {
    // A click has already toggled the checkable chip. Clicking "English" while English is in force
    // unchecks it, and as Lang then has nothing to change, only this call puts the mark back.
    follow();
    Lang::instance().set(QStringLiteral("en"));
  });
  connect(_ur, &QPushButton::clicked, this, [this] {
    follow();
    Lang::instance().set(QStringLiteral("ur"));
  });
  connect(&Lang::instance(), &Lang::changed, this, [this] { follow(); });
  follow();
  // The constructor fills the text itself, since a language change event comes only with a later
  // switch.
  retranslate();
}

// Sets both chips from one flag, so exactly one is checked. setChecked does not emit clicked, so
// this cannot set off another switch.
void LanguageCard::follow() {
  const bool ur = Lang::instance().isUrdu();
  _en->setChecked(!ur);
  _ur->setChecked(ur);
}

void LanguageCard::retranslate() { _text->setText(tr("Choose the language of the app on this device.")); }

void LanguageCard::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) {
    retranslate();
    follow();
  }
  AppCard::changeEvent(e);
}
