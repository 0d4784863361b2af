/*
 * Builds the table of quotation endpoints, tying each method and path to its rights and, mostly,
 * to a handler that forwards to Repo. Creating passes on all the caller's rights, because discount
 * and price depend on them; converting passes only the udhaar right.
 */
#include "data/repo/quotations.h"
#include "data/repo/route.h"

QList<Route> Routes::quotations() {
  return {
      {Route::Get, "/quotations", {"quotations"}, Route::Keep,
       [](const RouteCall& c) -> QVariant {
         const auto limit = c.number("limit");
         const auto offset = c.number("offset");
         // A paged call gets a Row and any other a bare list, so the lambda has to name QVariant
         // as its return type.
         if (c.paged()) return Repo::quotationsPage(limit, offset, c.text("q"), c.text("status"));
         return Repo::quotations(limit, offset, c.text("q"), c.text("status"));
       }},
      {Route::Get, "/quotations/:uid", {"quotations"}, Route::Keep,
       [](const RouteCall& c) { return Repo::quotation(c.param("uid")); }},
      {Route::Get, "/quotations/*", {"quotations"}},

      {Route::Post, "/quotations/*", {"quotations.add"}, Route::Keep,
       [](const RouteCall& c) { return Repo::createQuotation(c.body, c.rights); }},
      // Converting opens a quotation and sells: both rights are needed.
      {Route::Post, "/quotations/:uid/convert", {"quotations+sales.add"}, Route::Keep,
       [](const RouteCall& c) { return Repo::convertQuotation(c.param("uid"), c.body, c.rights.sellUdhaar); }},
      {Route::Delete, "/quotations/:uid", {"quotations.delete"}, Route::Keep,
       [](const RouteCall& c) { return Repo::deleteQuotation(c.param("uid")); }},
      {Route::Delete, "/quotations/*", {"quotations.delete"}},
  };
}
