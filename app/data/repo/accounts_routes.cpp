#include "data/repo/frame.h"
#include "data/repo/route.h"

QList<Route> Routes::accounts() {
  return {
      {Route::Get, "/money-accounts", {"sales", "customers", "purchases", "suppliers"}, Route::Keep, [](const RouteCall&) { return Repo::moneyAccounts(); }},
  };
}
