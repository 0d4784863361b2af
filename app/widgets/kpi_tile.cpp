/*
 * Fills a card's body with a head line, a value and a note, using the body layout directly instead
 * of a card child. The label and note are kept untranslated, so a language change can set them
 * again; the value is replaced only through setValue().
 */
#include "widgets/kpi_tile.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/lang.h"
#include "widgets/app_theme.h"
#include "widgets/change_badge.h"
#include "widgets/elide_label.h"
#include "widgets/icon_badge.h"
#include "widgets/one_line.h"

KpiTile::KpiTile(const QString& label, const QString& value, const QString& note, std::optional<double> change,
                 const QString& icon, Tone tone, QWidget* parent)
    : AppCard(nullptr, parent), _labelText(label), _noteText(note) {
  setPadding(QMargins(AppTheme::spaceL, AppTheme::spaceM, AppTheme::spaceL, AppTheme::spaceM));
  bodyLayout()->setSpacing(AppTheme::spaceS);
  auto* head = new QHBoxLayout;
  head->setSpacing(AppTheme::spaceS);
  _badge = new IconBadge(icon, tone, 32);
  _label = new ElideLabel;
  _label->setObjectName(QStringLiteral("kpiLabel"));
  _label->setProperty("look", QStringLiteral("caption"));
  head->addWidget(_badge);
  head->addWidget(_label, 1);
  // This tests whether a change was given, not its size: 0.0 still gets a badge. Without one
  // _change stays null, so callers of changeBadge() must check it.
  if (change) {
    _change = new ChangeBadge(*change);
    _change->setObjectName(QStringLiteral("kpiChange"));
    head->addWidget(_change);
  }
  // The head's widgets were made without a parent; joining the body's layout gives them one.
  bodyLayout()->addLayout(head);
  _value = new OneLine(value);
  _value->setObjectName(QStringLiteral("kpiValue"));
  _value->setProperty("look", QStringLiteral("value"));
  bodyLayout()->addWidget(_value);
  _note = new ElideLabel;
  _note->setObjectName(QStringLiteral("kpiNote"));
  _note->setProperty("look", QStringLiteral("muted"));
  _note->setVisible(!note.isEmpty());
  bodyLayout()->addWidget(_note);
  bodyLayout()->addStretch(1);
  retranslate();
}

void KpiTile::setValue(const QString& value) { _value->setText(value); }

void KpiTile::retranslate() {
  // Capitals come after the translation, since the lookup needs the label as it was written.
  _label->setText(::tr(_labelText).toUpper());
  _note->setText(::tr(_noteText));
}

void KpiTile::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) retranslate();
  AppCard::changeEvent(e);
}
