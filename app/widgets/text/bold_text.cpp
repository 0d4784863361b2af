/*
 * Turns text with "**" marks into rich text: pieces() splits it and flags the bold parts, html()
 * escapes and tags them, and the marked original is kept beside the result.
 */
#include "widgets/text/bold_text.h"

BoldText::BoldText(const QString& text, int lineHeight, QWidget* parent) : QLabel(parent), _lineHeight(lineHeight) {
  setTextFormat(Qt::RichText);
  setWordWrap(true);
  setTextInteractionFlags(Qt::NoTextInteraction);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
  setMarkedText(text);
}

void BoldText::setMarkedText(const QString& text) {
  _marked = text;
  setText(html(text, _lineHeight));
}

QList<QPair<QString, bool>> BoldText::pieces(const QString& text) {
  QList<QPair<QString, bool>> out;
  const QStringList parts = text.split(QStringLiteral("**"));
  for (qsizetype i = 0; i < parts.size(); ++i)
    if (!parts[i].isEmpty()) out.append({parts[i], i % 2 == 1});
  return out;
}

QString BoldText::html(const QString& text, int lineHeight) {
  QString body;
  for (const auto& [piece, bold] : pieces(text)) {
    const QString safe = piece.toHtmlEscaped();
    body += bold ? QStringLiteral("<b>") + safe + QStringLiteral("</b>") : safe;
  }
  if (lineHeight == 100) return body;
  return QStringLiteral("<p style=\"line-height:%1%; margin:0\">").arg(lineHeight) + body + QStringLiteral("</p>");
}
