/*
 * Stacks a label, a value and a note in a padded card. The label and note are kept untranslated
 * and shown through retranslate, at construction, on a new note and on a language change; the
 * value is set directly.
 */
#include "widgets/tiles/web_total.h"

#include <QEvent>
#include <QVBoxLayout>

#include "core/lang.h"
#include "widgets/theme/app_theme.h"
#include "widgets/text/elide_label.h"
#include "widgets/text/one_line.h"

WebTotal::WebTotal(const QString& label, const QString& value, const QString& note, const QColor& valueColor,
                   QWidget* parent)
    : AppCard(nullptr, parent), _labelText(label), _noteText(note) {
  setPadding(QMargins(AppTheme::spaceL, AppTheme::spaceM, AppTheme::spaceL, AppTheme::spaceM));
  bodyLayout()->setSpacing(AppTheme::spaceXs);
  _label = new ElideLabel;
  _label->setObjectName(QStringLiteral("totalLabel"));
  _label->setProperty("look", QStringLiteral("muted"));
  _value = new OneLine(value);
  _value->setObjectName(QStringLiteral("totalValue"));
  _value->setProperty("look", QStringLiteral("value"));
  if (valueColor.isValid()) {
    QPalette pal = _value->palette();
    pal.setColor(QPalette::WindowText, valueColor);
    _value->setPalette(pal);
  }
  _note = new ElideLabel;
  _note->setObjectName(QStringLiteral("totalNote"));
  _note->setProperty("look", QStringLiteral("muted"));
  bodyLayout()->addWidget(_label);
  bodyLayout()->addWidget(_value);
  bodyLayout()->addWidget(_note);
  // The stretch takes spare height, keeping the three lines together at the top of a taller card.
  bodyLayout()->addStretch(1);
  retranslate();
}

// Turning these pointers into QLabel pointers needs the full label types, which the header only
// declares.
QLabel* WebTotal::labelLabel() const { return _label; }
QLabel* WebTotal::valueLabel() const { return _value; }
QLabel* WebTotal::noteLabel() const { return _note; }

void WebTotal::setValue(const QString& value) { _value->setText(value); }

void WebTotal::setNote(const QString& note) {
  _noteText = note;
  retranslate();
}

// Starts from the kept source texts, since text already translated could not be looked up again in
// another language.
void WebTotal::retranslate() {
  _label->setText(::tr(_labelText));
  _note->setText(::tr(_noteText));
}

void WebTotal::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) retranslate();
  AppCard::changeEvent(e);
}
