/*
 * Builds the table of purchase endpoints, where each entry ties a method and path pattern to the
 * rights it asks for and, mostly, a handler. Handlers only unpack the call and pass it to a Repo
 * function, so the rules about stock and payments are not kept here.
 */
#include "data/repo/purchases.h"
#include "data/repo/route.h"

QList<Route> Routes::purchases() {
  // A medicine's batches are read while receiving stock and while keeping it.
  const QStringList receiving{"purchases.add", "inventory"};
  return {
      {Route::Get, "/purchases", {"purchases"}, Route::Keep,
       [](const RouteCall& c) -> QVariant {
         // The lambda names QVariant as its return type because its two branches return different
         // types: a Row for a paged call, a plain list for the rest.
         Repo::PurchaseQuery q;
         q.from = c.textOrNull("from");
         q.to = c.textOrNull("to");
         q.supplier = c.text("supplier");
         q.q = c.text("q");
         q.limit = c.number("limit");
         q.offset = c.number("offset");
         if (c.paged()) return Repo::purchasesPage(q);
         return Repo::purchases(q);
       }},
      {Route::Get, "/purchases/:uid", {"purchases"}, Route::Keep,
       [](const RouteCall& c) { return Repo::purchase(c.param("uid")); }},
      {Route::Get, "/purchases/*", {"purchases"}},
      {Route::Get, "/medicines/:uid/next-batch", receiving, Route::Keep,
       [](const RouteCall& c) { return Row{{QStringLiteral("batch_no"), Repo::nextBatchNo(c.param("uid"))}}; }},
      {Route::Get, "/medicines/:uid/batches", receiving, Route::Strip,
       [](const RouteCall& c) { return Repo::purchaseBatches(c.param("uid")); }},

      {Route::Post, "/purchases/*", {"purchases.add"}, Route::Keep,
       [](const RouteCall& c) { return Repo::createPurchase(c.body); }},
      {Route::Delete, "/purchases/:uid", {"purchases.delete"}, Route::Keep,
       [](const RouteCall& c) { return Repo::deletePurchase(c.param("uid")); }},
      {Route::Delete, "/purchases/*", {"purchases.delete"}},
  };
}
