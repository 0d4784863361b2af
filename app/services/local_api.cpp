/*
 * Forwards each request to one shared RouteTable, which picks the row, checks the rights and
 * answers through a future.
 */
#include "services/local_api.h"

#include "services/route_table.h"

const RouteTable& LocalApi::table() {
  // Built on the first call and then kept. The order of the areas matters only between equally
  // specific rows that both match, where the earlier one wins.
  static const RouteTable t(Routes::medicines() + Routes::stock() + Routes::parties() + Routes::sales() +
                            Routes::quotations() + Routes::purchases() + Routes::reports());
  return t;
}

bool LocalApi::handles(const QString& path) { return table().handles(path); }

QFuture<QVariant> LocalApi::get(const QString& path, const Query& query) {
  return table().answer(Route::Get, path, query);
}

QFuture<QVariant> LocalApi::post(const QString& path, const QVariant& body) {
  return table().answer(Route::Post, path, {}, body);
}

QFuture<QVariant> LocalApi::put(const QString& path, const QVariant& body) {
  return table().answer(Route::Put, path, {}, body);
}

QFuture<QVariant> LocalApi::del(const QString& path) { return table().answer(Route::Delete, path); }
