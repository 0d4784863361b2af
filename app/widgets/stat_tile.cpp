/*
 * Lays out a card with the icon badge and value side by side, the label under them and the note
 * last, then keeps label and note in the user's language. Their untranslated texts are stored, so
 * a language change can look them up afresh; the value is shown as given.
 */
#include "widgets/stat_tile.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/lang.h"
#include "widgets/app_theme.h"
#include "widgets/elide_label.h"
#include "widgets/icon_badge.h"
#include "widgets/one_line.h"

StatTile::StatTile(const QString& icon, const QString& value, const QString& label, const QString& note, Tone tone,
                   const QColor& valueColor, std::function<void()> onTap, QWidget* parent)
    : AppCard(nullptr, parent), _labelText(label), _noteText(note) {
  setPadding(QMargins(AppTheme::spaceM, AppTheme::spaceM, AppTheme::spaceM, AppTheme::spaceM));
  bodyLayout()->setSpacing(AppTheme::spaceXs);
  auto* head = new QHBoxLayout;
  head->setSpacing(AppTheme::spaceS);
  _badge = new IconBadge(icon, tone, 30);
  _value = new OneLine(value);
  _value->setObjectName(QStringLiteral("statValue"));
  _value->setProperty("look", QStringLiteral("value"));
  // The default colour is invalid and leaves the value's palette untouched.
  if (valueColor.isValid()) {
    QPalette pal = _value->palette();
    pal.setColor(QPalette::WindowText, valueColor);
    _value->setPalette(pal);
  }
  head->addWidget(_badge);
  head->addWidget(_value, 1);
  bodyLayout()->addLayout(head);
  _label = new ElideLabel;
  _label->setObjectName(QStringLiteral("statLabel"));
  bodyLayout()->addWidget(_label);
  _note = new ElideLabel;
  _note->setObjectName(QStringLiteral("statNote"));
  _note->setProperty("look", QStringLiteral("muted"));
  // A hidden widget takes no room in the layout, so an empty note leaves no blank row.
  _note->setVisible(!note.isEmpty());
  bodyLayout()->addWidget(_note);
  // Takes up spare height, so the rows stay at the top of a tile stretched taller than its
  // content.
  bodyLayout()->addStretch(1);
  if (onTap) setOnTap(std::move(onTap));
  // Both labels were created without text and get it here, so this has to follow their creation.
  retranslate();
}

void StatTile::setValue(const QString& value) { _value->setText(value); }

void StatTile::retranslate() {
  _label->setText(::tr(_labelText));
  _note->setText(::tr(_noteText));
}

void StatTile::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) retranslate();
  AppCard::changeEvent(e);
}
