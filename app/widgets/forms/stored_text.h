#pragma once
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QString>
#include <QVariant>

#include "core/shown_text.h"

// A stored text put in a field to be edited: shown without the characters that steer the writing
// direction, as everywhere else, while the field keeps the text as stored and gives it back
// exactly until the person changes what it shows.
namespace StoredText {

inline constexpr const char* kProperty = "storedText";

inline void show(QLineEdit* field, const QString& stored) {
  field->setText(ShownText::neutral(stored));
  field->setProperty(kProperty, stored);
}

inline void show(QPlainTextEdit* field, const QString& stored) {
  field->setPlainText(ShownText::neutral(stored));
  field->setProperty(kProperty, stored);
}

// What the field holds: the stored text while the field shows it unchanged, else what it shows.
inline QString of(const QWidget* field, const QString& shown) {
  const QVariant stored = field->property(kProperty);
  return stored.isValid() && shown == ShownText::neutral(stored.toString()) ? stored.toString() : shown;
}
inline QString of(const QLineEdit* field) { return of(field, field->text()); }
inline QString of(const QPlainTextEdit* field) { return of(field, field->toPlainText()); }

}  // namespace StoredText
