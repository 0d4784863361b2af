#pragma once
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

#include "core/values.h"

struct SaleRights;

// One request as a route's handler sees it, on the database worker.
struct RouteCall {
  // The ":name" segments of the row's pattern, by name.
  QMap<QString, QString> params;
  // The path's "?query" with the query the caller gave over it.
  Query query;
  // The posted map; any other body is an empty map.
  Row body;
  // The caller's selling rights at the moment of the request.
  const SaleRights& rights;
  // The signed-in user's name at the moment of the request.
  QString userName = {};

  QString param(const QString& name) const { return params.value(name); }
  QString text(const QString& key) const { return query.value(key); }
  // The query's text, or null when the key is absent.
  QVariant textOrNull(const QString& key) const;
  std::optional<qint64> number(const QString& key) const { return _int(query, key); }
  std::optional<bool> flag(const QString& key) const { return _flag(query.value(key)); }
  // A list asked for as one page with its total ("paged=1").
  bool paged() const { return query.value(QStringLiteral("paged")) == QLatin1String("1"); }

  // A whole number from the query; none when absent or not a whole number.
  static std::optional<qint64> _int(const Query& query, const QString& key);
  // "1"/"true" true, "0"/"false" false, anything else none.
  static std::optional<bool> _flag(const QString& text);
  // A copy of a posted map; anything else is an empty map.
  static Row _body(const QVariant& body);
};

// One row of a request table: the requests it answers, who may make them, and the work that
// answers them. The table's engine applies the rights and strips costs, so a handler holds only
// the work.
struct Route {
  enum Method { Get, Post, Put, Delete };
  enum Costs { Keep, Strip };
  // Worker: on the database worker, in turn with every write. Reader: a long read that a page
  // may leave before it answers, beside the worker (AppDb::read). Prompt: on the worker in the
  // writes' turn, ahead of the reads queued there: the short read of a record just saved, which
  // the person saving it waits for.
  enum Lane { Worker, Reader, Prompt };
  using Handler = std::function<QVariant(const RouteCall&)>;

  Method method;
  // Segments after "/": a word, ":name" for any one segment (handed to the handler), or a last
  // "*" for any further segments, none included. The first segment is always a word. Where
  // several rows match, one without "*" wins, then the one with more words.
  QString pattern;
  // Any one of them suffices; an entry that joins rights with '+' needs all of them. Empty:
  // none is needed.
  QStringList rights;
  // Strip: the answer loses its cost figures for a user who may not see costs.
  Costs costs = Keep;
  // None: the row only guards the paths it matches, which are refused to a user without its
  // rights and not found for the others.
  Handler handler = {};
  Lane lane = Worker;
};

// The rows of each area of the local request service, kept beside that area's repository code.
namespace Routes {
QList<Route> accounts();
QList<Route> medicines();
QList<Route> parties();
QList<Route> purchases();
QList<Route> quotations();
QList<Route> reports();
QList<Route> sales();
QList<Route> stock();
}  // namespace Routes
