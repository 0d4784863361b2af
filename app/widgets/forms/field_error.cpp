/*
 * Keeps the source message apart from the label's translated text, and lets visibility follow
 * whether that message is empty.
 */
#include "widgets/forms/field_error.h"

#include <QEvent>

#include "core/lang.h"
#include "widgets/theme/app_theme.h"

FieldError::FieldError(QWidget* parent) : QLabel(parent) {
  setObjectName(QStringLiteral("fieldError"));
  setProperty("look", QStringLiteral("fieldError"));
  setTextFormat(Qt::PlainText);
  setWordWrap(true);
  // Layouts skip a hidden widget, so the line takes no room before setMessage gives it words.
  hide();
}

void FieldError::setMessage(const QString& message) {
  _message = message;
  setText(message.isEmpty() ? QString() : ::tr(message));
  setVisible(!message.isEmpty());
}

void FieldError::markField(QWidget* field, bool failed) { AppTheme::setProp(field, "error", failed); }

void FieldError::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange && !_message.isEmpty()) setText(::tr(_message));
  QLabel::changeEvent(e);
}
