/*
 * Rewrites the text after an edit by the person; setText() sends no textEdited, so the handler
 * does not call itself.
 */
#include "widgets/forms/word_caps.h"

#include <QLineEdit>

void capitaliseWords(QLineEdit* field) {
  QObject::connect(field, &QLineEdit::textEdited, field, [field](const QString& text) {
    QString capitalised = text;
    for (qsizetype i = 0; i < capitalised.size(); ++i)
      if (capitalised.at(i).isLower() && (i == 0 || capitalised.at(i - 1).isSpace()))
        capitalised[i] = capitalised.at(i).toUpper();
    if (capitalised == text) return;
    // setText() moves the cursor to the end.
    const int at = field->cursorPosition();
    field->setText(capitalised);
    field->setCursorPosition(at);
  });
}
