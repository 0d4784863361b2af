#include "services/accounts_api.h"

#include "services/route_table.h"

namespace {
const RouteTable& table() {
  static const RouteTable t(Routes::accounts());
  return t;
}
}  // namespace

// "accounts" is the books' own segment: answered here, never sent online, even where no row
// answers it yet.
bool AccountsApi::handles(const QString& path) {
  return table().handles(path) || RemoteApi::firstSegment(path) == QLatin1String("accounts");
}

QFuture<QVariant> AccountsApi::get(const QString& path, const Query& query) {
  return table().answer(Route::Get, path, query);
}

QFuture<QVariant> AccountsApi::post(const QString& path, const QVariant& body) {
  return table().answer(Route::Post, path, {}, body);
}

QFuture<QVariant> AccountsApi::put(const QString& path, const QVariant& body) {
  return table().answer(Route::Put, path, {}, body);
}

QFuture<QVariant> AccountsApi::del(const QString& path) { return table().answer(Route::Delete, path); }
