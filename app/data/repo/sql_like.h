#pragma once
#include <QString>

// Search text for SQL LIKE: the text's own "%", "_" and "\" match only themselves, so a search
// for "10%" finds "10%" and not every name that starts with 10. Use with " LIKE ? ESCAPE '\'".
class SqlLike {
public:
  // Longer search text is cut to this many characters: SQLite refuses a pattern of tens of
  // thousands, and no name or number a shop searches for is that long.
  static constexpr qsizetype kLongest = 200;

  // "%" + escaped text (its first kLongest characters) + "%".
  static QString contains(const QString& whole) {
    const QString text = whole.left(kLongest);
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('%');
    for (const QChar c : text) {
      if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\')) out += QLatin1Char('\\');
      out += c;
    }
    out += QLatin1Char('%');
    return out;
  }
};
