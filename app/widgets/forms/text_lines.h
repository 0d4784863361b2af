#pragma once

class QPlainTextEdit;

// Sizes a text box to show `lines` whole lines of its text, measured in the look it is drawn in
// (its font, and the padding and border the theme gives it) and measured again whenever that look
// changes, as on the narrow and the desktop layouts.
namespace TextLines {
void fit(QPlainTextEdit* edit, int lines);
// The height that shows that many whole lines in the look the box has now.
int heightFor(const QPlainTextEdit* edit, int lines);
}  // namespace TextLines
