/*
 * Maps the dashboard and report requests to the repository calls that answer them, with cost
 * figures stripped for users who may not see costs.
 */
#include "data/repo/reports.h"
#include "data/repo/route.h"

QList<Route> Routes::reports() {
  return {
      {Route::Get, "/dashboard", {}, Route::Strip,
       [](const RouteCall& c) {
         const qint64 asked = c.number("days").value_or(30);
         // Compared before narrowing, so a huge number gives 30 and cannot wrap into another int.
         return Repo::dashboard(asked == 7 || asked == 90 ? int(asked) : 30);
       }},
      // The summary answers every path under "/reports".
      {Route::Get, "/reports/*", {"reports"}, Route::Strip,
       [](const RouteCall& c) { return Repo::report(c.textOrNull("from"), c.textOrNull("to")); }, Route::Reader},
  };
}
