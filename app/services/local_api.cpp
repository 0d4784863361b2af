#include "services/local_api.h"

#include <QUrlQuery>

#include "core/futures.h"
#include "core/perms.h"
#include "data/repo/medicines.h"
#include "data/repo/parties.h"
#include "data/repo/purchases.h"
#include "data/repo/quotations.h"
#include "data/repo/reports.h"
#include "data/repo/sales.h"
#include "data/repo/stock.h"
#include "services/session.h"
#include "data/app_db.h"

namespace {
QString S(const char* latin) { return QString::fromLatin1(latin); }

// The "?query" part of a path, decoded.
Query queryOf(const QString& path) {
  Query out;
  const int at = path.indexOf(QLatin1Char('?'));
  if (at < 0) return out;
  const QUrlQuery uq(path.mid(at + 1));
  for (const auto& [k, v] : uq.queryItems(QUrl::FullyDecoded)) out.insert(k, v);
  return out;
}

QVariant stringOrNone(const Query& query, const char* key) {
  const QString k = S(key);
  return query.contains(k) ? QVariant(query.value(k)) : QVariant();
}
}  // namespace

const QStringList& LocalApi::segments() {
  static const QStringList s{S("dashboard"), S("reports"),   S("categories"), S("products"),          S("top-sellers"),
                             S("medicines"), S("inventory"), S("customers"),  S("sales"),             S("payments"),
                             S("quotations"), S("suppliers"), S("supplier-payments"), S("purchases")};
  return s;
}

QStringList LocalApi::_split(const QString& path) {
  return path.section(QLatin1Char('?'), 0, 0).split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

bool LocalApi::handles(const QString& path) {
  const QStringList seg = _split(path);
  return !seg.isEmpty() && segments().contains(seg.first());
}

// --- pieces --------------------------------------------------------------------------------------

bool LocalApi::_perm(const QStringList& rights) { return Session::instance().canAny(rights); }

ApiException LocalApi::_forbidden() {
  return ApiException(S("You do not have permission for this."), S("NO_PERMISSION"), 403);
}

ApiException LocalApi::_notFound() { return ApiException(S("Not found."), S("not_found"), 404); }

QVariant LocalApi::_costs(const QVariant& result) {
  return Session::instance().seeCost() ? result : Perms::stripCost(result);
}

bool LocalApi::_paged(const Query& query) { return query.value(S("paged")) == QLatin1String("1"); }

std::optional<qint64> LocalApi::_int(const Query& query, const QString& key) {
  if (!query.contains(key)) return std::nullopt;
  bool ok = false;
  const qint64 v = query.value(key).trimmed().toLongLong(&ok);
  return ok ? std::optional<qint64>(v) : std::nullopt;
}

std::optional<bool> LocalApi::_flag(const QString& text) {
  if (text == QLatin1String("1") || text == QLatin1String("true")) return true;
  if (text == QLatin1String("0") || text == QLatin1String("false")) return false;
  return std::nullopt;
}

Row LocalApi::_body(const QVariant& body) { return asMap(body); }

SaleRights LocalApi::_rights() {
  const Session& s = Session::instance();
  return SaleRights{s.can(S("sale.price")), s.can(S("sale.discount")), s.can(S("sale.udhaar"))};
}

QFuture<QVariant> LocalApi::_fail(const ApiException& e) { return Futures::failed<QVariant>(e); }

QFuture<QVariant> LocalApi::_run(const QStringList& rights, Op op, bool costs) {
  if (!rights.isEmpty() && !_perm(rights)) return _fail(_forbidden());
  // The right to see costs is read now, on this thread, like every other right.
  const bool strip = costs && !Session::instance().seeCost();
  return AppDb::run([op = std::move(op), strip]() -> QVariant {
    const QVariant r = op();
    return strip ? Perms::stripCost(r) : r;
  });
}

// --- reads ---------------------------------------------------------------------------------------

QFuture<QVariant> LocalApi::get(const QString& path, const Query& given) {
  const QStringList seg = _split(path);
  if (seg.isEmpty() || !segments().contains(seg.first())) return _fail(_notFound());
  Query query = queryOf(path);
  for (auto it = given.begin(); it != given.end(); ++it) query.insert(it.key(), it.value());

  const QString first = seg.first();
  const qsizetype n = seg.size();
  const QString id = seg.value(1);
  const QString sub = seg.value(2);
  const bool paged = _paged(query);
  const auto limit = _int(query, S("limit"));
  const auto offset = _int(query, S("offset"));
  const QString q = query.value(S("q"));
  const QVariant from = stringOrNone(query, "from");
  const QVariant to = stringOrNone(query, "to");

  if (first == QLatin1String("dashboard") && n == 1) {
    const qint64 asked = _int(query, S("days")).value_or(30);
    const int days = (asked == 7 || asked == 90) ? int(asked) : 30;
    return _run({}, [days] { return Repo::dashboard(days); }, true);
  }
  if (first == QLatin1String("reports")) return _run({S("reports")}, [from, to] { return Repo::report(from, to); }, true);
  if (first == QLatin1String("categories") && n == 1) return _run({}, [] { return Repo::categories(); });
  if (first == QLatin1String("top-sellers") && n == 1) return _run({}, [] { return Repo::topSellers(); });
  if (first == QLatin1String("products") && n == 1) {
    const bool catalog = _flag(query.value(S("catalog"))).value_or(false);
    return _run({}, [catalog] { return Repo::products(catalog); }, true);
  }

  if (first == QLatin1String("medicines")) {
    const QStringList stockRights{S("purchases.add"), S("inventory")};
    if (n == 3 && sub == QLatin1String("next-batch"))
      return _run(stockRights, [id] { return Row{{S("batch_no"), Repo::nextBatchNo(id)}}; });
    if (n == 3 && sub == QLatin1String("batches"))
      return _run(stockRights, [id] { return Repo::purchaseBatches(id); }, true);
    if (n >= 2) return _run({}, [id] { return Repo::medicine(id); }, true);
    Repo::MedicineQuery mq;
    mq.catalog = _flag(query.value(S("catalog")));
    mq.category = query.value(S("category"));
    mq.filter = query.value(S("filter"));
    mq.limit = limit;
    mq.offset = offset;
    mq.q = q;
    if (paged) return _run({}, [mq] { return Repo::medicinesPage(mq); }, true);
    return _run({}, [mq] { return Repo::medicines(mq); }, true);
  }

  if (first == QLatin1String("inventory")) {
    if (!_perm({S("inventory")})) return _fail(_forbidden());
    if (n == 2 && id == QLatin1String("summary")) return _run({}, [] { return Repo::inventorySummary(); }, true);
    if (n == 2 && id == QLatin1String("batches")) {
      Repo::BatchQuery bq;
      bq.filter = query.value(S("filter"));
      bq.limit = limit;
      bq.medicine = query.value(S("medicine"));
      bq.offset = offset;
      bq.q = q;
      if (paged) return _run({}, [bq] { return Repo::batchesPage(bq); }, true);
      return _run({}, [bq] { return Repo::batches(bq); }, true);
    }
    if (n == 2 && id == QLatin1String("moves")) {
      Repo::MoveQuery mq;
      mq.limit = limit;
      mq.medicine = query.value(S("medicine"));
      mq.offset = offset;
      if (paged) return _run({}, [mq] { return Repo::stockMovesPage(mq); });
      return _run({}, [mq] { return Repo::stockMoves(mq); });
    }
    return _fail(_notFound());
  }

  if (first == QLatin1String("customers")) {
    if (n == 3 && sub == QLatin1String("ledger")) return _run({S("customers")}, [id] { return Repo::ledger(id); });
    if (n == 2) return _run({}, [id] { return Repo::customer(id); });
    if (n == 1) {
      const QString filter = query.contains(S("filter")) ? query.value(S("filter")) : S("all");
      if (paged) return _run({}, [=] { return Repo::customersPage(filter, limit, offset, q); });
      return _run({}, [=] { return Repo::customers(filter, limit, offset, q); });
    }
    return _fail(_notFound());
  }

  if (first == QLatin1String("sales")) {
    if (n == 2) return _run({S("sales"), S("customers")}, [id] { return Repo::sale(id); });
    if (n == 1) {
      Repo::SaleQuery sq;
      sq.from = from;
      sq.to = to;
      sq.q = q;
      sq.customer = query.value(S("customer"));
      sq.limit = limit;
      sq.offset = offset;
      if (paged) return _run({S("sales")}, [sq] { return Repo::salesPage(sq); });
      return _run({S("sales")}, [sq] { return Repo::sales(sq.limit, sq); });
    }
    return _fail(_notFound());
  }

  if (first == QLatin1String("payments")) {
    // The right comes first, so a user without it learns nothing of the sub-paths.
    const QStringList rights{S("customers"), S("sales")};
    if (!_perm(rights)) return _fail(_forbidden());
    if (n == 2) return _run({}, [id] { return Repo::payment(id); });
    if (n == 1) {
      const QString customer = query.value(S("customer"));
      if (paged) return _run({}, [=] { return Repo::paymentsPage(customer, from, limit, offset, to); });
      return _run({}, [=] { return Repo::payments(customer, from, limit, offset, to); });
    }
    return _fail(_notFound());
  }

  if (first == QLatin1String("quotations")) {
    if (!_perm({S("quotations")})) return _fail(_forbidden());
    if (n == 2) return _run({}, [id] { return Repo::quotation(id); });
    if (n == 1) {
      const QString status = query.value(S("status"));
      if (paged) return _run({}, [=] { return Repo::quotationsPage(limit, offset, q, status); });
      return _run({}, [=] { return Repo::quotations(limit, offset, q, status); });
    }
    return _fail(_notFound());
  }

  if (first == QLatin1String("suppliers")) {
    if (n == 3 && sub == QLatin1String("ledger"))
      return _run({S("suppliers")}, [id] { return Repo::supplierLedger(id); });
    if (n == 2) return _run({S("suppliers")}, [id] { return Repo::supplier(id); });
    if (n == 1) {
      const QStringList rights{S("suppliers"), S("purchases")};
      Repo::SupplierQuery sq;
      sq.limit = limit;
      sq.offset = offset;
      sq.q = q;
      if (paged) return _run(rights, [sq] { return Repo::suppliersPage(sq); });
      return _run(rights, [sq] { return Repo::suppliers(sq); });
    }
    return _fail(_notFound());
  }

  if (first == QLatin1String("purchases")) {
    if (!_perm({S("purchases")})) return _fail(_forbidden());
    if (n == 2) return _run({}, [id] { return Repo::purchase(id); });
    if (n == 1) {
      Repo::PurchaseQuery pq;
      pq.from = from;
      pq.to = to;
      pq.supplier = query.value(S("supplier"));
      pq.q = q;
      pq.limit = limit;
      pq.offset = offset;
      if (paged) return _run({}, [pq] { return Repo::purchasesPage(pq); });
      return _run({}, [pq] { return Repo::purchases(pq); });
    }
    return _fail(_notFound());
  }

  return _fail(_notFound());
}

// --- writes --------------------------------------------------------------------------------------

QFuture<QVariant> LocalApi::post(const QString& path, const QVariant& posted) {
  const QStringList seg = _split(path);
  if (seg.isEmpty() || !segments().contains(seg.first())) return _fail(_notFound());
  const QString first = seg.first();
  const qsizetype n = seg.size();
  const QString id = seg.value(1);
  const Row body = _body(posted);

  if (first == QLatin1String("categories")) return _run({S("medicines.add")}, [body] { return Repo::saveCategory(body); });
  if (first == QLatin1String("medicines")) {
    if (n == 3 && seg[2] == QLatin1String("adopt"))
      return _run({S("medicines.add"), S("purchases.add")}, [id] { return Repo::adoptMedicine(id); });
    return _run({S("medicines.add")}, [body] { return Repo::saveMedicine(body); });
  }
  if (first == QLatin1String("inventory") && n == 4 && id == QLatin1String("batches")) {
    const QString batch = seg[2];
    const QString note = asStr(body.value(S("note")));
    if (seg[3] == QLatin1String("adjust")) {
      const QVariant qty = body.contains(S("qty")) ? body.value(S("qty")) : QVariant(0);
      return _run({S("inventory.edit")}, [batch, qty, note] { return Repo::adjustBatch(batch, qty, note); });
    }
    if (seg[3] == QLatin1String("write-off")) {
      const QString reason = asStr(body.value(S("reason")), S("expired"));
      return _run({S("inventory.edit")}, [batch, reason, note] { return Repo::writeOffBatch(batch, reason, note); });
    }
    return _fail(_notFound());
  }
  if (first == QLatin1String("sales")) {
    if (!_perm({S("sales.add")})) return _fail(_forbidden());
    // The selling rights are the user's at the moment of this request.
    const SaleRights rights = _rights();
    return _run({}, [body, rights] { return Repo::createSale(body, rights); });
  }
  if (first == QLatin1String("quotations")) {
    if (n == 3 && seg[2] == QLatin1String("convert")) {
      // Two rights, both needed: to open quotations, and to sell.
      if (!_perm({S("quotations")}) || !_perm({S("sales.add")})) return _fail(_forbidden());
      const bool udhaar = _rights().sellUdhaar;
      return _run({}, [id, body, udhaar] { return Repo::convertQuotation(id, body, udhaar); });
    }
    if (!_perm({S("quotations.add")})) return _fail(_forbidden());
    const SaleRights rights = _rights();
    return _run({}, [body, rights] { return Repo::createQuotation(body, rights); });
  }
  if (first == QLatin1String("customers"))
    return _run({S("customers.add"), S("sales.add")}, [body] { return Repo::saveCustomer(body); });
  if (first == QLatin1String("payments")) return _run({S("customers.add")}, [body] { return Repo::addPayment(body); });
  if (first == QLatin1String("suppliers"))
    return _run({S("suppliers.add"), S("purchases.add")}, [body] { return Repo::saveSupplier(body); });
  if (first == QLatin1String("supplier-payments"))
    return _run({S("suppliers.add")}, [body] { return Repo::addSupplierPayment(body); });
  if (first == QLatin1String("purchases"))
    return _run({S("purchases.add")}, [body] { return Repo::createPurchase(body); });

  return _fail(_notFound());
}

QFuture<QVariant> LocalApi::put(const QString& path, const QVariant& posted) {
  const QStringList seg = _split(path);
  if (seg.size() != 2 || !segments().contains(seg.first())) return _fail(_notFound());
  const QString first = seg.first();
  const QString id = seg[1];
  const Row body = _body(posted);

  if (first == QLatin1String("categories"))
    return _run({S("medicines.edit")}, [body, id] { return Repo::saveCategory(body, id); });
  if (first == QLatin1String("medicines"))
    return _run({S("medicines.edit")}, [body, id] { return Repo::saveMedicine(body, id); });
  if (first == QLatin1String("customers"))
    return _run({S("customers.edit")}, [body, id] { return Repo::saveCustomer(body, id); });
  if (first == QLatin1String("suppliers"))
    return _run({S("suppliers.edit")}, [body, id] { return Repo::saveSupplier(body, id); });

  return _fail(_notFound());
}

QFuture<QVariant> LocalApi::del(const QString& path) {
  const QStringList seg = _split(path);
  if (seg.isEmpty() || !segments().contains(seg.first())) return _fail(_notFound());
  const QString first = seg.first();

  using Delete = Row (*)(const QString&);
  struct Target {
    const char* segment;
    const char* right;
    Delete op;
  };
  static const Target targets[] = {
      {"quotations", "quotations.delete", &Repo::deleteQuotation},
      {"categories", "medicines.delete", &Repo::deleteCategory},
      {"medicines", "medicines.delete", &Repo::deleteMedicine},
      {"customers", "customers.delete", &Repo::deleteCustomer},
      {"sales", "sales.delete", &Repo::deleteSale},
      {"payments", "customers.delete", &Repo::deletePayment},
      {"suppliers", "suppliers.delete", &Repo::deleteSupplier},
      {"supplier-payments", "suppliers.delete", &Repo::deleteSupplierPayment},
      {"purchases", "purchases.delete", &Repo::deletePurchase},
  };
  for (const Target& t : targets) {
    if (first != QLatin1String(t.segment)) continue;
    // The right is tested before the id is looked at.
    if (!_perm({S(t.right)})) return _fail(_forbidden());
    if (seg.size() != 2) return _fail(_notFound());
    const QString id = seg[1];
    const Delete op = t.op;
    return _run({}, [op, id] { return op(id); });
  }
  return _fail(_notFound());
}
