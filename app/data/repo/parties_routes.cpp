/*
 * Maps HTTP-style paths for customers, suppliers and their payments to Repo calls, each row
 * pairing a method and path with the rights it asks for and a handler. A handler takes the path's
 * uid, the query values or the body from the RouteCall, passes them on and returns the Repo result
 * unchanged, so balances and refusals are decided in Repo. Creating and editing share one save
 * function: the POST rows leave out the uid, which makes a new record, and the PUT rows pass the
 * one in the path.
 */
#include "data/repo/parties.h"
#include "data/repo/route.h"

// Rows that hold only a path ending in * and a right have no handler; they keep that right
// attached to paths that the :uid row beside them does not match. A new payment or delete path
// needs its rights stated in the same way.
QList<Route> Routes::parties() {
  // Shared by the three GET rows for payments, so that reading the list, one payment or any other
  // path below it asks for the same rights.
  const QStringList payments{"customers", "sales"};
  return {
      {Route::Get, "/customers", {}, Route::Keep,
       [](const RouteCall& c) -> QVariant {
         // The default applies only when the key is absent: "filter=" passes an empty string,
         // which customersPage treats like "all", since only "udhaar" narrows the list.
         const QString filter = c.query.value(QStringLiteral("filter"), QStringLiteral("all"));
         // The two calls return different types, a Row with the count and a plain list, hence the
         // lambda's declared QVariant result. Limit and offset apply to both.
         if (c.paged()) return Repo::customersPage(filter, c.number("limit"), c.number("offset"), c.text("q"));
         return Repo::customers(filter, c.number("limit"), c.number("offset"), c.text("q"));
       },
       // Every customer's figures are summed for a search's count: beside the worker, so that a
       // sale saved meanwhile does not wait behind a search typed.
       Route::Reader},
      {Route::Get, "/customers/:uid", {}, Route::Keep,
       [](const RouteCall& c) { return Repo::customer(c.param("uid")); }},
      {Route::Get, "/customers/:uid/ledger", {"customers"}, Route::Keep,
       [](const RouteCall& c) { return Repo::ledger(c.param("uid")); }, Route::Reader},
      {Route::Get, "/payments", payments, Route::Keep,
       [](const RouteCall& c) -> QVariant {
         const QString customer = c.text("customer");
         // A missing day stays null instead of becoming empty text, which leaves that end of the
         // range open.
         const QVariant from = c.textOrNull("from");
         const QVariant to = c.textOrNull("to");
         // The end day comes after limit and offset, not next to the start day. Both are
         // QVariants, so exchanging them would still compile.
         if (c.paged()) return Repo::paymentsPage(customer, from, c.number("limit"), c.number("offset"), to);
         return Repo::payments(customer, from, c.number("limit"), c.number("offset"), to);
       }},
      {Route::Get, "/payments/:uid", payments, Route::Keep,
       [](const RouteCall& c) { return Repo::payment(c.param("uid")); }},
      // A user without the right learns nothing of the paths under it.
      {Route::Get, "/payments/*", payments},
      {Route::Get, "/suppliers", {"suppliers", "purchases"}, Route::Keep,
       [](const RouteCall& c) -> QVariant {
         // The count flag keeps its default of true for suppliersPage; suppliers takes its own
         // copy of the query and returns the rows uncounted.
         Repo::SupplierQuery q;
         q.limit = c.number("limit");
         q.offset = c.number("offset");
         q.q = c.text("q");
         if (c.paged()) return Repo::suppliersPage(q);
         return Repo::suppliers(q);
       }},
      {Route::Get, "/suppliers/:uid", {"suppliers"}, Route::Keep,
       [](const RouteCall& c) { return Repo::supplier(c.param("uid")); }},
      {Route::Get, "/suppliers/:uid/ledger", {"suppliers"}, Route::Keep,
       [](const RouteCall& c) { return Repo::supplierLedger(c.param("uid")); }, Route::Reader},

      // Writes read no segment after the first. A seller adds a customer at the till, a buyer a
      // supplier while receiving stock.
      {Route::Post, "/customers/*", {"customers.add", "sales.add"}, Route::Keep,
       [](const RouteCall& c) { return Repo::saveCustomer(c.body); }},
      {Route::Post, "/payments/*", {"customers.add"}, Route::Keep,
       [](const RouteCall& c) { return Repo::addPayment(c.body); }},
      {Route::Post, "/suppliers/*", {"suppliers.add", "purchases.add"}, Route::Keep,
       [](const RouteCall& c) { return Repo::saveSupplier(c.body); }},
      {Route::Post, "/supplier-payments/*", {"suppliers.add"}, Route::Keep,
       [](const RouteCall& c) { return Repo::addSupplierPayment(c.body); }},
      {Route::Put, "/customers/:uid", {"customers.edit"}, Route::Keep,
       [](const RouteCall& c) { return Repo::saveCustomer(c.body, c.param("uid")); }},
      {Route::Put, "/suppliers/:uid", {"suppliers.edit"}, Route::Keep,
       [](const RouteCall& c) { return Repo::saveSupplier(c.body, c.param("uid")); }},

      // A delete's right is tested before the rest of its path is looked at.
      {Route::Delete, "/customers/:uid", {"customers.delete"}, Route::Keep,
       [](const RouteCall& c) { return Repo::deleteCustomer(c.param("uid")); }},
      {Route::Delete, "/customers/*", {"customers.delete"}},
      {Route::Delete, "/payments/:uid", {"customers.delete"}, Route::Keep,
       [](const RouteCall& c) { return Repo::deletePayment(c.param("uid")); }},
      {Route::Delete, "/payments/*", {"customers.delete"}},
      {Route::Delete, "/suppliers/:uid", {"suppliers.delete"}, Route::Keep,
       [](const RouteCall& c) { return Repo::deleteSupplier(c.param("uid")); }},
      {Route::Delete, "/suppliers/*", {"suppliers.delete"}},
      {Route::Delete, "/supplier-payments/:uid", {"suppliers.delete"}, Route::Keep,
       [](const RouteCall& c) { return Repo::deleteSupplierPayment(c.param("uid")); }},
      {Route::Delete, "/supplier-payments/*", {"suppliers.delete"}},
  };
}
