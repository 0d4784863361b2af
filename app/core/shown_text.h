#pragma once
#include <QString>
#include <QTextDocument>

// Text a person typed, as the screens may draw it. The characters that steer the writing
// direction (embeddings, overrides, isolates and marks) are left out, so a name cannot be made
// to read backwards or as another name; the stored text keeps them as typed.
namespace ShownText {

inline bool steersDirection(char16_t c) {
  return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x200E || c == 0x200F || c == 0x061C;
}

inline QString neutral(const QString& text) {
  qsizetype i = 0;
  while (i < text.size() && !steersDirection(text.at(i).unicode())) ++i;
  if (i == text.size()) return text;  // the usual case costs one look at each character
  QString out = text.left(i);
  out.reserve(text.size());
  for (; i < text.size(); ++i)
    if (!steersDirection(text.at(i).unicode())) out += text.at(i);
  return out;
}

// The whole of a text for a tooltip: neutral, and never read as markup.
inline QString tip(const QString& text) {
  const QString plain = neutral(text);
  return Qt::mightBeRichText(plain) ? QStringLiteral("<p>") + plain.toHtmlEscaped() + QStringLiteral("</p>") : plain;
}

}  // namespace ShownText
