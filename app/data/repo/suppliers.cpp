/*
 * Reads and changes suppliers, the money owed to them and the payments made to them. The balance
 * is not read from a stored column: one SQL expression is spliced into the list, the single read
 * and the delete check, so all three agree on it. Reads go straight to the database and shape rows
 * for the caller, while saving, paying and deleting run inside _write, with their checks on the
 * same transaction as the change. A payment made here stands alone, tied to no purchase, and that
 * decides both how the ledger shows it and whether it can be deleted by itself.
 */
#include "data/repo/detail.h"
#include "data/repo/ledger.h"
#include "data/repo/parties.h"
#include "data/repo/party_support.h"
#include "data/repo/sql_like.h"

using namespace Repo::detail;

namespace {
// Must stay above kList and kOne: constants in one source file are initialised in the order they
// are written, and both build their text from this one. Statements that splice it in name the
// suppliers table s.
const QString kBalance = Repo::supplierBalanceSql();

// Takes four values: the search text, then its pattern for name, phone and email. An empty text
// makes the first test true, so all active suppliers are listed. Subqueries keep one row per
// supplier: purchases of 100 and 50 give purchases 2 and spent 150, and IFNULL turns the missing
// sum of a supplier without purchases into 0. The uid at the end of the sort gives equal names a
// fixed order, so pages do not repeat or skip them.
const QString kList =
    QStringLiteral(
        "SELECT s.*, %1 AS balance, "
        "(SELECT COUNT(*) FROM purchases p WHERE p.supplier_uid = s.uid) AS purchases, "
        "IFNULL((SELECT SUM(p.total) FROM purchases p WHERE p.supplier_uid = s.uid), 0) AS spent "
        "FROM suppliers s WHERE s.active = 1 AND (? = '' OR s.name LIKE ? ESCAPE '\\' OR s.phone LIKE ? ESCAPE '\\' "
        "OR s.email LIKE ? ESCAPE '\\') ORDER BY s.name COLLATE NOCASE, s.uid")
        .arg(kBalance);

// Has no test on active, so a supplier gone from the list can still be opened by uid, along with
// its ledger.
const QString kOne = QStringLiteral("SELECT s.*, %1 AS balance FROM suppliers s WHERE s.uid = ?").arg(kBalance);

const QString kMiddleDot = QStringLiteral(" \u00B7 ");
}  // namespace

Row Repo::suppliersPage(const SupplierQuery& query) {
  const QString text = query.q.trimmed();
  const QString pattern = SqlLike::contains(text);
  // The owed and advances sums are asked for together with the page and handed back beside its
  // rows and total.
  const Page p =
      readPage(AppDb::db(), kList, {text, pattern, pattern, pattern}, query.count, 50000, query.limit, query.offset,
               {{QStringLiteral("owed"), owedSumSql()}, {QStringLiteral("advances"), advancesSumSql()}});
  QVariantList rows;
  rows.reserve(p.rows.size());
  for (const QVariant& v : p.rows) rows << partyOut(v.toMap(), QStringLiteral("purchases"));
  return paged(rows, p.total, p.sums);
}

// Only the rows are returned, so the count is switched off. The query is taken by value, which
// leaves the caller's own copy unchanged.
QVariantList Repo::suppliers(SupplierQuery query) {
  query.count = false;
  return rowsOf(suppliersPage(query));
}

Row Repo::supplier(const QString& uid) {
  const Row r = AppDb::db().one(kOne, {uid});
  if (r.isEmpty()) throw notFound(QStringLiteral("Supplier not found"));
  return partyOut(r);
}

// Purchases go in as debits and payments as credits: a purchase of 500 with 200 paid gives one
// line of debit 500 and one of credit 200. Lines are gathered by kind, not by date, and
// Ledger::walk gets them all at once at the end.
Row Repo::supplierLedger(const QString& supplierUid) {
  // Read first because it throws for an unknown uid, which would otherwise look like a supplier
  // with an empty history.
  const Row s = supplier(supplierUid);
  Db& db = AppDb::db();
  QList<Ledger::Line> lines;

  const double opening = num(s.value(QStringLiteral("opening_balance")));
  lines << Ledger::opening(QStringLiteral("0000"), opening);

  const QVariantList purchases = db.query(
      QStringLiteral("SELECT uid, no, date, total, invoice_no FROM purchases WHERE supplier_uid = ? ORDER BY rowid"),
      {supplierUid});
  // The item texts are fetched in one call for all the purchases, then looked up by uid, instead
  // of one query per purchase.
  QStringList uids;
  for (const QVariant& v : purchases) uids << v.toMap().value(QStringLiteral("uid")).toString();
  const QHash<QString, QString> items = _purItemsText(uids, db);
  for (const QVariant& v : purchases) {
    const Row p = v.toMap();
    const QString uid = p.value(QStringLiteral("uid")).toString();
    QStringList detail;
    const QString invoice = asStr(p.value(QStringLiteral("invoice_no")));
    // Empty parts are left out before joining, so the dot appears only between an invoice number
    // and an item text that are both there.
    if (!invoice.isEmpty()) detail << invoice;
    if (!items.value(uid).isEmpty()) detail << items.value(uid);
    lines << Ledger::Line{Row{{QStringLiteral("date"), p.value(QStringLiteral("date"))},
                              {QStringLiteral("kind"), QStringLiteral("purchase")},
                              {QStringLiteral("ref"), docNo(QStringLiteral("P"), p.value(QStringLiteral("no")))},
                              {QStringLiteral("detail"), detail.join(kMiddleDot)},
                              {QStringLiteral("debit"), num(p.value(QStringLiteral("total")))},
                              {QStringLiteral("credit"), 0.0},
                              {QStringLiteral("uid"), uid}},
                          Ledger::Document, qint64(num(p.value(QStringLiteral("no"))))};
  }

  // The LEFT JOIN keeps payments that have no purchase; a plain join would drop them from the
  // ledger.
  const QVariantList pays = db.query(
      QStringLiteral("SELECT sp.uid, sp.date, sp.amount, sp.method, sp.purchase_uid, p.no AS purchase_no "
                     "FROM supplier_payments sp LEFT JOIN purchases p ON p.uid = sp.purchase_uid "
                     "WHERE sp.supplier_uid = ? ORDER BY sp.rowid"),
      {supplierUid});
  for (const QVariant& v : pays) {
    const Row p = v.toMap();
    const QString method = asStr(p.value(QStringLiteral("method")), QStringLiteral("cash"));
    // A standalone payment gets an empty ref, since there is no purchase number to show. The flag
    // matches the test in deleteSupplierPayment.
    const bool standalone = asStr(p.value(QStringLiteral("purchase_uid"))).isEmpty();
    lines << Ledger::Line{
        Row{{QStringLiteral("date"), p.value(QStringLiteral("date"))},
            {QStringLiteral("kind"), QStringLiteral("payment")},
            {QStringLiteral("ref"),
             standalone ? QString() : docNo(QStringLiteral("P"), p.value(QStringLiteral("purchase_no")))},
            {QStringLiteral("detail"), method},
            {QStringLiteral("method"), method},
            {QStringLiteral("standalone"), standalone},
            {QStringLiteral("debit"), 0.0},
            {QStringLiteral("credit"), num(p.value(QStringLiteral("amount")))},
            {QStringLiteral("uid"), p.value(QStringLiteral("uid"))}},
        Ledger::Payment, 0};
  }
  return Row{{QStringLiteral("supplier"), s}, {QStringLiteral("entries"), Ledger::walk(lines)}};
}

// An empty uid adds a supplier, any other uid updates that one. Both return the uid.
Row Repo::saveSupplier(const Row& body, const QString& uid) {
  return _write([&](Txn& t) {
    if (!uid.isEmpty() && !t.scalar(QStringLiteral("SELECT 1 FROM suppliers WHERE uid = ?"), {uid}).isValid())
      throw notFound(QStringLiteral("Not found."));
    Row row = _party(body, true);
    // The supplier being edited is left out of the search, so saving it under its own name is no
    // conflict. Inactive suppliers are searched too, so their names stay taken. NOCASE treats
    // "Acme" and "ACME" as the same name.
    if (t.scalar(QStringLiteral("SELECT 1 FROM suppliers WHERE name = ? COLLATE NOCASE AND uid <> ?"),
                 {row.value(QStringLiteral("name")), uid})
            .isValid())
      throw conflict(QStringLiteral("A supplier with this name already exists"));
    if (uid.isEmpty()) {
      // Set only on insert, so an edit does not touch the creation time.
      row.insert(QStringLiteral("created_at"), toDb());
      return Row{{QStringLiteral("uid"), t.insert(QStringLiteral("suppliers"), row)}};
    }
    t.update(QStringLiteral("suppliers"), uid, row);
    return Row{{QStringLiteral("uid"), uid}};
  });
}

Row Repo::addSupplierPayment(const Row& body) {
  return _write([&](Txn& t) {
    const QString supplierUid = asStr(body.value(QStringLiteral("supplier_uid")));
    if (supplierUid.isEmpty() ||
        !t.scalar(QStringLiteral("SELECT 1 FROM suppliers WHERE uid = ?"), {supplierUid}).isValid())
      throw notFound(QStringLiteral("Supplier not found"));
    const double amount = round2(_numberOr0(body, QStringLiteral("amount"), QStringLiteral("Amount"), Sign::Any));
    // Tested after rounding, so an amount that rounds to zero is refused. Sign::Any lets a
    // negative number such as -5 get this far, and it is refused here with the same message.
    if (!(amount > 0)) throw badRequest(QStringLiteral("Enter an amount"));
    const QVariant date = _dateIn(body, QStringLiteral("date"));
    const QString account = paymentAccount(t, body.value(QStringLiteral("account_code")));
    // Taken once, so a payment sent without a date has the same moment in date and created_at.
    const QString now = toDb();
    const QString uid = t.insert(
        QStringLiteral("supplier_payments"),
        Row{{QStringLiteral("supplier_uid"), supplierUid},
            {QStringLiteral("purchase_uid"), QVariant()},
            {QStringLiteral("date"), date.isValid() ? date : QVariant(now)},
            {QStringLiteral("amount"), amount},
            {QStringLiteral("method"), asStr(body.value(QStringLiteral("method")), QStringLiteral("cash"))},
            {QStringLiteral("note"), asStr(body.value(QStringLiteral("note")))},
            {QStringLiteral("created_at"), now},
            {QStringLiteral("account_code"), account}});
    return Row{{QStringLiteral("uid"), uid}};
  });
}

Row Repo::deleteSupplierPayment(const QString& uid) {
  return _write([&](Txn& t) {
    const Row p = t.one(QStringLiteral("SELECT purchase_uid FROM supplier_payments WHERE uid = ?"), {uid});
    if (p.isEmpty()) throw notFound(QStringLiteral("Payment not found"));
    // Only standalone payments, such as those from addSupplierPayment, can be removed here.
    if (!asStr(p.value(QStringLiteral("purchase_uid"))).isEmpty())
      throw badRequest(QStringLiteral("This payment belongs to a purchase. Delete the purchase instead."));
    t.remove(QStringLiteral("supplier_payments"), uid);
    return Row{{QStringLiteral("ok"), true}};
  });
}

Row Repo::deleteSupplier(const QString& uid) {
  return _write([&](Txn& t) {
    // Counts purchases and payments together: 3 purchases and 2 payments give 5 uses. The numbered
    // ?1 lets one bound uid serve both subqueries.
    const qint64 uses = t.scalar(QStringLiteral("SELECT (SELECT COUNT(*) FROM purchases WHERE supplier_uid = ?1) + "
                                                "(SELECT COUNT(*) FROM supplier_payments WHERE supplier_uid = ?1)"),
                                 {uid})
                            .toLongLong();
    const Row s = t.one(QStringLiteral("SELECT ") + kBalance +
                            QStringLiteral(" AS balance, s.opening_balance AS opening FROM suppliers s WHERE s.uid = ?"),
                        {uid});
    // The messages are matched by position, so keep their order: money owed, then an advance,
    // first for a balance settled by paying or buying, then for one that comes from the opening
    // balance.
    return archiveOrDelete(
        t, QStringLiteral("suppliers"), uid, uses, num(s.value(QStringLiteral("balance"))),
        num(s.value(QStringLiteral("opening"))),
        {QStringLiteral("You still owe this supplier money, so it cannot be deleted. Pay the supplier first."),
         QStringLiteral("This supplier holds money you paid in advance, so it cannot be deleted. Buy against the "
                        "advance, or delete the payment that was too much, first."),
         QStringLiteral("You still owe this supplier the opening balance, so it cannot be deleted. Pay the "
                        "supplier, or edit the opening balance if it was entered by mistake, first."),
         QStringLiteral("This supplier holds money you paid in advance, so it cannot be deleted. Edit the opening "
                        "balance to make the balance zero first.")});
  });
}
