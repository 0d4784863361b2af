#pragma once
#include <QFuture>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

#include "core/api_exception.h"
#include "core/values.h"

struct SaleRights;

// The in-process server of the shop's business paths ("/medicines", "/sales/<uid>", ...): it
// tests the user's rights from Session on the user-interface thread, then queues the repository
// operation on the database worker and answers what the repository answers, without cost
// figures for a user who may not see them. Every refusal is an ApiException.
class LocalApi {
public:
  // The first segment is one of the local ones.
  static bool handles(const QString& path);

  static QFuture<QVariant> get(const QString& path, const Query& query = {});
  static QFuture<QVariant> post(const QString& path, const QVariant& body = {});
  static QFuture<QVariant> put(const QString& path, const QVariant& body);
  static QFuture<QVariant> del(const QString& path);

  // --- pieces, public for tests --------------------------------------------------------------
  static const QStringList& segments();
  // True when the user has at least one of the rights (the owner has every right).
  static bool _perm(const QStringList& rights);
  static ApiException _forbidden();
  static ApiException _notFound();
  // The answer without cost figures unless the user may see costs.
  static QVariant _costs(const QVariant& result);
  static bool _paged(const Query& query);
  // A whole number from the query; none when absent or not a whole number.
  static std::optional<qint64> _int(const Query& query, const QString& key);
  // "1"/"true" true, "0"/"false" false, anything else none.
  static std::optional<bool> _flag(const QString& text);
  // A copy of a posted map; anything else is an empty map.
  static Row _body(const QVariant& body);
  // The user's selling rights at this moment.
  static SaleRights _rights();
  // The path's segments without empty parts and without a "?query".
  static QStringList _split(const QString& path);

private:
  using Op = std::function<QVariant()>;
  // Tests the rights (any one passes), then runs op on the worker; costs: strip cost figures.
  static QFuture<QVariant> _run(const QStringList& rights, Op op, bool costs = false);
  static QFuture<QVariant> _fail(const ApiException& e);
};
