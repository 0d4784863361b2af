#pragma once
#include <QFuture>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "core/api_exception.h"
#include "data/repo/route.h"

// The engine of a request table. On the user-interface thread it finds the row that answers a
// request, tests the signed-in user's rights from Session and reads the user's selling rights;
// then it queues the row's handler on the database worker and answers what the handler answers,
// without cost figures where the row says so and the user may not see them. Every refusal is
// an ApiException: "Sign in first." (401) for any path while nobody is signed in, "Not found."
// for a path or method that no row answers, "You do not have permission for this." for a user
// without the row's rights.
class RouteTable {
public:
  explicit RouteTable(const QList<Route>& rows);

  // The path's first segment is one that the table's rows start with.
  bool handles(const QString& path) const;
  QFuture<QVariant> answer(Route::Method method, const QString& path, const Query& query = {},
                           const QVariant& body = {}) const;

  // --- pieces, public for tests --------------------------------------------------------------
  static ApiException _signInFirst();
  static ApiException _forbidden();
  static ApiException _notFound();
  // True when rights is empty or the user has one of its entries (an entry "a+b": both).
  static bool _allowed(const QStringList& rights);
  // The user's selling rights at this moment.
  static SaleRights _rights();
  // The path's segments without empty parts and without a "?query".
  static QStringList _split(const QString& path);

private:
  struct Entry {
    Route route;
    QStringList parts;
    bool rest = false;
    int words = 0;
  };
  // The row that answers; null when none does. params takes the ":name" segments.
  const Entry* _match(Route::Method method, const QStringList& segments, QMap<QString, QString>& params) const;

  QList<Entry> _entries;
  QSet<QString> _firsts;
};
