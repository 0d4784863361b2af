/*
 * Builds the route table for the money accounts and the books: each entry ties a verb and path to
 * the rights it asks for and a small handler. A handler turns the call's id, query values or body
 * into typed arguments, hands them to Books or Repo and returns the answer unchanged. The helpers
 * above the table keep id parsing and paging the same for the routes that use them.
 */
#include "data/books.h"
#include "data/repo/frame.h"
#include "data/repo/route.h"

namespace {
QString S(const char* latin) { return QString::fromLatin1(latin); }

// The ":id" segment as a whole number; any other text is a path that does not exist.
qint64 idOf(const RouteCall& c) {
  // toLongLong clears ok for empty text, letters and numbers too big for 64 bits: "12" gives 12,
  // "abc" ends as not found. A negative number such as "-5" still passes and goes on to Books as
  // it is.
  bool ok = false;
  const qint64 id = c.param(S("id")).toLongLong(&ok);
  if (!ok) throw ApiException::notFound(S("Not found."));
  return id;
}

// The values fill Books::Paging by position, so their order must follow that struct's fields:
// limit, offset, then the paged flag.
Books::Paging paging(const RouteCall& c) {
  return Books::Paging{c.number(S("limit")), c.number(S("offset")), c.paged()};
}

const QStringList kSee{S("accounts")};
// One entry with both names joined by "+", unlike /money-accounts, whose four names are separate
// entries; splitting it would hand the route a different list.
const QStringList kAdd{S("accounts+accounts.add")};
const QStringList kEdit{S("accounts+accounts.edit")};
const QStringList kDelete{S("accounts+accounts.delete")};
}  // namespace

// Route::Reader, the last field, takes a handler off the worker, so a new route that writes must
// leave it out as the writes here do. Creating and changing share one Books function: POST passes
// no id, PUT the id from the path. For vouchers only the POST also passes the user's name.
QList<Route> Routes::accounts() {
  return {
      {Route::Get, "/money-accounts", {S("sales"), S("customers"), S("purchases"), S("suppliers")}, Route::Keep,
       [](const RouteCall&) { return Repo::moneyAccounts(); }},

      // The books' reads: beside the worker, given up when the page that asked is gone.
      {Route::Get, "/accounts/chart", kSee, Route::Keep, [](const RouteCall&) { return Books::chart(); },
       Route::Reader},
      {Route::Get, "/accounts/summary", kSee, Route::Keep,
       [](const RouteCall& c) { return Books::summary(c.textOrNull(S("from")), c.textOrNull(S("to"))); },
       Route::Reader},
      {Route::Get, "/accounts/profit-loss", kSee, Route::Keep,
       [](const RouteCall& c) { return Books::profitLoss(c.textOrNull(S("from")), c.textOrNull(S("to"))); },
       Route::Reader},
      {Route::Get, "/accounts/balance-sheet", kSee, Route::Keep,
       [](const RouteCall& c) { return Books::balanceSheet(c.textOrNull(S("as_at"))); }, Route::Reader},
      {Route::Get, "/accounts/trial-balance", kSee, Route::Keep,
       [](const RouteCall& c) { return Books::trialBalance(c.textOrNull(S("as_at"))); }, Route::Reader},
      {Route::Get, "/accounts/check", kSee, Route::Keep, [](const RouteCall&) { return Books::check(); },
       Route::Reader},
      {Route::Get, "/accounts/loans", kSee, Route::Keep, [](const RouteCall&) { return Books::loans(); },
       Route::Reader},
      {Route::Get, "/accounts/vouchers", kSee, Route::Keep,
       [](const RouteCall& c) {
         // from, to, kind and party are read in the same way, so a swapped pair would still
         // compile and filter by the wrong value.
         return Books::vouchers(c.number(S("account")), c.textOrNull(S("from")), c.textOrNull(S("to")),
                                c.textOrNull(S("kind")), c.textOrNull(S("party")), c.text(S("q")), paging(c));
       }, Route::Reader},
      {Route::Get, "/accounts/journal", kSee, Route::Keep,
       [](const RouteCall& c) {
         return Books::journal(c.number(S("account")), c.textOrNull(S("from")), c.textOrNull(S("to")),
                               c.textOrNull(S("ref_type")), c.text(S("q")), paging(c));
       }, Route::Reader},
      {Route::Get, "/accounts/ledger/:id", kSee, Route::Keep,
       [](const RouteCall& c) {
         // An id that is no number throws while the arguments are being made, before Books::ledger
         // runs.
         return Books::ledger(idOf(c), c.textOrNull(S("from")), c.textOrNull(S("to")), paging(c));
       }, Route::Reader},

      // The books' writes. A local rebuild has nothing to rebuild (the postings follow the
      // records on every read): it answers a fresh check. Only the owner reaches it.
      {Route::Post, "/accounts/rebuild", kSee, Route::Keep, [](const RouteCall&) { return Books::check(); }},
      {Route::Post, "/accounts/chart", kAdd, Route::Keep, [](const RouteCall& c) { return Books::saveAccount(c.body); }},
      {Route::Put, "/accounts/chart/:id", kEdit, Route::Keep,
       [](const RouteCall& c) { return Books::saveAccount(c.body, idOf(c)); }},
      {Route::Post, "/accounts/chart/:id/restore", kEdit, Route::Keep,
       [](const RouteCall& c) { return Books::restoreAccount(idOf(c)); }},
      {Route::Delete, "/accounts/chart/:id", kDelete, Route::Keep,
       [](const RouteCall& c) { return Books::deleteAccount(idOf(c)); }},
      {Route::Post, "/accounts/vouchers", kAdd, Route::Keep,
       [](const RouteCall& c) { return Books::saveVoucher(c.body, std::nullopt, c.userName); }},
      {Route::Put, "/accounts/vouchers/:id", kEdit, Route::Keep,
       [](const RouteCall& c) { return Books::saveVoucher(c.body, idOf(c)); }},
      {Route::Delete, "/accounts/vouchers/:id", kDelete, Route::Keep,
       [](const RouteCall& c) { return Books::deleteVoucher(idOf(c)); }},
  };
}
