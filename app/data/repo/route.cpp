/*
 * Turns request text into typed values; absent or malformed numbers and flags come back as none,
 * leaving the default to the handler.
 */
#include "data/repo/route.h"

QVariant RouteCall::textOrNull(const QString& key) const {
  return query.contains(key) ? QVariant(query.value(key)) : QVariant();
}

std::optional<qint64> RouteCall::_int(const Query& query, const QString& key) {
  if (!query.contains(key)) return std::nullopt;
  bool ok = false;
  // " 30 " gives 30; "7.5", empty text or a number beyond 64 bits clears ok.
  const qint64 v = query.value(key).trimmed().toLongLong(&ok);
  return ok ? std::optional<qint64>(v) : std::nullopt;
}

std::optional<bool> RouteCall::_flag(const QString& text) {
  // Case matters: "TRUE" gives none, as an absent key does.
  if (text == QLatin1String("1") || text == QLatin1String("true")) return true;
  if (text == QLatin1String("0") || text == QLatin1String("false")) return false;
  return std::nullopt;
}

Row RouteCall::_body(const QVariant& body) { return asMap(body); }
