#include "data/repo/sales.h"
#include "data/repo/route.h"

QList<Route> Routes::sales() {
  return {
      {Route::Get, "/sales", {"sales"}, Route::Keep,
       [](const RouteCall& c) -> QVariant {
         Repo::SaleQuery q;
         q.from = c.textOrNull("from");
         q.to = c.textOrNull("to");
         q.q = c.text("q");
         q.customer = c.text("customer");
         q.limit = c.number("limit");
         q.offset = c.number("offset");
         if (c.paged()) return Repo::salesPage(q);
         return Repo::sales(q.limit, q);
       }, Route::Reader},
      // A customer's history opens its sales for a user who may not list them. The counter reads
      // a sale back as soon as it is saved, before the reloads that the save sets off.
      {Route::Get, "/sales/:uid", {"sales", "customers"}, Route::Keep,
       [](const RouteCall& c) { return Repo::sale(c.param("uid")); }, Route::Prompt},
      {Route::Post, "/sales/*", {"sales.add"}, Route::Keep,
       [](const RouteCall& c) { return Repo::createSale(c.body, c.rights); }},
      {Route::Delete, "/sales/:uid", {"sales.delete"}, Route::Keep,
       [](const RouteCall& c) { return Repo::deleteSale(c.param("uid")); }},
      {Route::Delete, "/sales/*", {"sales.delete"}},
  };
}
