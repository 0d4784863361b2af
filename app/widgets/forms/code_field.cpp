/*
 * Filters each text change down to at most six digits and keeps the field's Enter mark in step
 * with the length. Both handlers hang on textChanged, so typing, pasting and setText go the same
 * way.
 */
#include "widgets/forms/code_field.h"

#include "widgets/forms/enter_moves_focus.h"

CodeField::CodeField(QWidget* parent) : QLineEdit(parent) {
  setObjectName(QStringLiteral("codeField"));
  setPlaceholderText(QStringLiteral("000000"));
  setAlignment(Qt::AlignCenter);
  setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhNoPredictiveText | Qt::ImhSensitiveData);
  QFont f = font();
  f.setPixelSize(28);
  f.setWeight(QFont::Black);
  f.setLetterSpacing(QFont::AbsoluteSpacing, 12);
  setFont(f);
  connect(this, &QLineEdit::textChanged, this, &CodeField::sanitize);
  // Enter on a code not yet whole is this field's own: it stays, and says so through incomplete().
  const auto mark = [this] { EnterMovesFocus::setSubmits(this, text().size() < kLength); };
  connect(this, &QLineEdit::textChanged, this, mark);
  // textChanged has not fired yet, so the empty field is marked here.
  mark();
  connect(this, &QLineEdit::returnPressed, this, [this] {
    if (text().size() < kLength) emit incomplete();
  });
}

void CodeField::sanitize(const QString& text) {
  QString digits;
  for (QChar c : text)
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits.append(c);
  digits.truncate(kLength);
  if (digits == text) return;
  // Keep the cursor after the same digits it followed.
  int cursor = 0;
  const int pos = cursorPosition();
  for (int i = 0; i < pos && i < text.size(); ++i)
    if (text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9')) ++cursor;
  // setText emits textChanged again; the nested call finds only digits and returns at the
  // comparison above. "12a3" with the cursor after "a" becomes "123" with the cursor at 2.
  setText(digits);
  setCursorPosition(std::min<int>(cursor, int(digits.size())));
}

void CodeField::showEvent(QShowEvent* event) {
  QLineEdit::showEvent(event);
  if (!_shownOnce) {
    _shownOnce = true;
    if (_focusWhenShown) setFocus(Qt::OtherFocusReason);
  }
}
