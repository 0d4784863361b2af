#include "data/repo/medicines.h"
#include "data/repo/route.h"

#include <algorithm>
#include <cmath>

namespace {
// A level that is not a whole number reads as -1, which the repository refuses.
qint64 levelIn(const Row& body) {
  bool ok = false;
  const double v = asStr(body.value(QStringLiteral("level"))).trimmed().toDouble(&ok);
  if (!ok || v != std::floor(v)) return -1;
  return qint64(std::clamp(v, -1.0, 1e9));
}
}  // namespace

QList<Route> Routes::medicines() {
  return {
      {Route::Get, "/categories", {}, Route::Keep, [](const RouteCall&) { return Repo::categories(); }},
      // The counter's reads, asked again after every change, read beside the worker: a sale saved
      // meanwhile never waits for them.
      {Route::Get, "/top-sellers", {}, Route::Keep, [](const RouteCall&) { return Repo::topSellers(); }, Route::Reader},
      // The counter asks for its list in fields ("counter=1"): no map per medicine, and no costs,
      // so there is nothing to strip. The Add stock form asks for what its lines show
      // ("purchase=1"), without every batch.
      {Route::Get, "/products", {}, Route::Strip,
       [](const RouteCall& c) -> QVariant {
         if (c.flag("counter").value_or(false)) return QVariant::fromValue(Repo::counterProducts());
         if (c.flag("purchase").value_or(false)) return Repo::purchaseProducts(c.flag("catalog").value_or(false));
         return Repo::products(c.flag("catalog").value_or(false));
       }, Route::Reader},
      {Route::Get, "/medicines", {}, Route::Strip,
       [](const RouteCall& c) -> QVariant {
         Repo::MedicineQuery q;
         q.catalog = c.flag("catalog");
         q.category = c.text("category");
         q.filter = c.text("filter");
         q.limit = c.number("limit");
         q.offset = c.number("offset");
         q.q = c.text("q");
         if (c.paged()) return Repo::medicinesPage(q);
         return Repo::medicines(q);
       },
       // A search typed over the whole list is read beside the worker, where a sale saved meanwhile
       // does not wait behind it.
       Route::Reader},
      // The shop-wide low-stock level; these words come before any medicine uid.
      {Route::Get, "/medicines/reorder", {}, Route::Keep, [](const RouteCall&) { return Repo::reorderInfo(); }},
      // Segments after the uid that no other row reads are ignored.
      {Route::Get, "/medicines/:uid/*", {}, Route::Strip,
       [](const RouteCall& c) { return Repo::medicine(c.param("uid")); }},

      // Writes read no segment after the first, except for adopting.
      {Route::Post, "/categories/*", {"medicines.add"}, Route::Keep,
       [](const RouteCall& c) { return Repo::saveCategory(c.body); }},
      {Route::Post, "/medicines/*", {"medicines.add"}, Route::Keep,
       [](const RouteCall& c) { return Repo::saveMedicine(c.body); }},
      {Route::Post, "/medicines/:uid/adopt", {"medicines.add", "purchases.add"}, Route::Keep,
       [](const RouteCall& c) { return Repo::adoptMedicine(c.param("uid")); }},
      {Route::Put, "/categories/:uid", {"medicines.edit"}, Route::Keep,
       [](const RouteCall& c) { return Repo::saveCategory(c.body, c.param("uid")); }},
      // Resetting the level reaches every medicine, so it needs the same right as editing one.
      {Route::Put, "/medicines/reorder", {"medicines.edit"}, Route::Keep,
       [](const RouteCall& c) {
         return Repo::setReorder(levelIn(c.body), asStr(c.body.value(QStringLiteral("scope"))));
       }},
      {Route::Put, "/medicines/:uid", {"medicines.edit"}, Route::Keep,
       [](const RouteCall& c) { return Repo::saveMedicine(c.body, c.param("uid")); }},

      // A delete's right is tested before the rest of its path is looked at.
      {Route::Delete, "/categories/:uid", {"medicines.delete"}, Route::Keep,
       [](const RouteCall& c) { return Repo::deleteCategory(c.param("uid")); }},
      {Route::Delete, "/categories/*", {"medicines.delete"}},
      {Route::Delete, "/medicines/:uid", {"medicines.delete"}, Route::Keep,
       [](const RouteCall& c) { return Repo::deleteMedicine(c.param("uid")); }},
      {Route::Delete, "/medicines/*", {"medicines.delete"}},
  };
}
