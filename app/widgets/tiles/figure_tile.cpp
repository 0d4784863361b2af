/*
 * Shows one figure as a card with a badge, a value, a label and an optional note, in one of two
 * arrangements fixed at construction. Label and note are kept as untranslated source text, and
 * both the setters and a language change go through one step that translates them afresh. The
 * value is shown as given and is never translated.
 */
#include "widgets/tiles/figure_tile.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/lang.h"
#include "widgets/badges/icon_badge.h"
#include "widgets/text/clamp_label.h"
#include "widgets/text/one_line.h"
#include "widgets/theme/app_theme.h"

FigureTile::FigureTile(Arrangement arrangement, const QString& icon, Tone tone, const QString& label,
                       const QString& value, const QString& note, const QString& namePrefix, QWidget* parent)
    : AppCard(nullptr, parent), _arrangement(arrangement), _labelText(label), _noteText(note) {
  const bool keyFigure = arrangement == Arrangement::keyFigure;
  const int side = keyFigure ? AppTheme::spaceL : AppTheme::spaceM;
  setPadding(QMargins(side, AppTheme::spaceM, side, AppTheme::spaceM));
  bodyLayout()->setSpacing(keyFigure ? AppTheme::spaceS : AppTheme::spaceXs);
  _head = new QHBoxLayout;
  _head->setSpacing(AppTheme::spaceS);
  _badge = new IconBadge(icon, tone, keyFigure ? 32 : 30);
  // What a figure is and its note wrap onto more lines rather than lose their ends in a narrow
  // tile or a longer language.
  _label = new ClampLabel(3);
  _label->setObjectName(namePrefix + QStringLiteral("Label"));
  if (keyFigure) _label->setProperty("look", QStringLiteral("caption"));
  _value = new OneLine(value);
  _value->setObjectName(namePrefix + QStringLiteral("Value"));
  _value->setProperty("look", QStringLiteral("value"));
  _head->addWidget(_badge);
  // A key figure has its label beside the badge and the value below; otherwise the two swap
  // places. The casts give both branches one pointer type.
  _head->addWidget(keyFigure ? static_cast<QWidget*>(_label) : _value, 1);
  bodyLayout()->addLayout(_head);
  bodyLayout()->addWidget(keyFigure ? static_cast<QWidget*>(_value) : _label);
  _note = new ClampLabel(3);
  _note->setObjectName(namePrefix + QStringLiteral("Note"));
  _note->setProperty("look", QStringLiteral("muted"));
  // Placed before it is shown: a label shown without a parent would open as a window of its own.
  bodyLayout()->addWidget(_note);
  _note->setVisible(!note.isEmpty());
  // Spare height gathers under the note, so the rows stay at the top when the tile is stretched.
  bodyLayout()->addStretch(1);
  // Fills label and note, so both must exist by now.
  retranslate();
}

void FigureTile::setValue(const QString& value) {
  if (_value->text() != value) _value->setText(value);
}

void FigureTile::setLabel(const QString& label) {
  if (label == _labelText) return;
  _labelText = label;
  retranslate();
}

void FigureTile::setNote(const QString& note) {
  if (note == _noteText) return;
  _noteText = note;
  // An empty note is hidden so that it takes no row in the card.
  _note->setVisible(!note.isEmpty());
  retranslate();
}

void FigureTile::setTone(Tone tone) { _badge->setTone(tone); }

void FigureTile::retranslate() {
  // The leading colons pick the global function; a bare tr here would find the one inherited from
  // QObject.
  const QString label = ::tr(_labelText);
  // Capitals are made after translation, so the lookup still sees the source text.
  _label->setText(_arrangement == Arrangement::keyFigure ? label.toUpper() : label);
  _note->setText(::tr(_noteText));
}

void FigureTile::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) retranslate();
  AppCard::changeEvent(e);
}
