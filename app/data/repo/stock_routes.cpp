#include "data/repo/stock.h"
#include "data/repo/route.h"

QList<Route> Routes::stock() {
  return {
      // Asked again after every change by the stock alerts: a walk over all stock, beside the
      // worker so that a save never waits for it.
      {Route::Get, "/inventory/summary", {"inventory"}, Route::Strip,
       [](const RouteCall&) { return Repo::inventorySummary(); }, Route::Reader},
      {Route::Get, "/inventory/batches", {"inventory"}, Route::Strip,
       [](const RouteCall& c) -> QVariant {
         Repo::BatchQuery q;
         q.filter = c.text("filter");
         q.limit = c.number("limit");
         q.medicine = c.text("medicine");
         q.offset = c.number("offset");
         q.q = c.text("q");
         if (c.paged()) return Repo::batchesPage(q);
         return Repo::batches(q);
       }},
      {Route::Get, "/inventory/moves", {"inventory"}, Route::Keep,
       [](const RouteCall& c) -> QVariant {
         Repo::MoveQuery q;
         q.limit = c.number("limit");
         q.medicine = c.text("medicine");
         q.offset = c.number("offset");
         if (c.paged()) return Repo::stockMovesPage(q);
         return Repo::stockMoves(q);
       }},
      // A user without the right learns nothing of the paths under it.
      {Route::Get, "/inventory/*", {"inventory"}},

      {Route::Post, "/inventory/batches/:uid/adjust", {"inventory.edit"}, Route::Keep,
       [](const RouteCall& c) {
         return Repo::adjustBatch(c.param("uid"), c.body.value(QStringLiteral("qty"), 0),
                                  asStr(c.body.value(QStringLiteral("note"))));
       }},
      {Route::Post, "/inventory/batches/:uid/write-off", {"inventory.edit"}, Route::Keep,
       [](const RouteCall& c) {
         return Repo::writeOffBatch(c.param("uid"), asStr(c.body.value(QStringLiteral("reason")), QStringLiteral("expired")),
                                    asStr(c.body.value(QStringLiteral("note"))));
       }},
  };
}
