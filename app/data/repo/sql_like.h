#pragma once
#include <QString>

// Search text for SQL LIKE: the text's own "%", "_" and "\" match only themselves, so a search
// for "10%" finds "10%" and not every name that starts with 10. Use with " LIKE ? ESCAPE '\'".
class SqlLike {
public:
  // "%" + escaped text + "%".
  static QString contains(const QString& text) {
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
