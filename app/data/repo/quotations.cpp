/*
 * Stores priced offers, lists and shows them, and turns them into sales. Creating, converting and
 * deleting each run inside _write on one Txn, so their checks see the same data as their writes.
 * Reads shape the stored row through quotationOut, which adds the printed reference and a customer
 * label. A quotation starts as "open"; conversion rebuilds a sale body from the stored rows, hands
 * it to _saleIn, then marks the quotation "converted" and links the sale, which the detail view
 * reads back.
 */
#include "data/repo/detail.h"
#include "data/repo/medicines.h"
#include "data/repo/quotations.h"
#include "data/repo/sell_support.h"
#include "data/repo/settings.h"
#include "data/repo/sql_like.h"

using namespace Repo::detail;

namespace {
// The document number a search text spells: its digits as a whole number, -1 without digits
// (or with too many to be a stored number), which matches nothing.
qint64 searchNumber(const QString& q) {
  // Digits are collected wherever they stand, so "Q-0012" becomes "0012" and then 12. Leading
  // zeros go before the length check, so that padding does not count towards it; the last digit
  // stays, so "000" gives 0.
  QString digits;
  for (const QChar c : q)
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits += c;
  while (digits.size() > 1 && digits.startsWith(QLatin1Char('0'))) digits.remove(0, 1);
  // Any 18 digits fit in a qint64, so the conversion below cannot overflow.
  if (digits.isEmpty() || digits.size() > 18) return -1;
  return digits.toLongLong();
}

// Adds "ref" and "customer" beside the stored columns, so customer_name stays as it was saved
// while "customer" falls back to "Walk-in". The list and the detail view both go through here and
// so show the same values.
Row quotationOut(const Row& dbRow) {
  Row r = _row(dbRow);
  _saleNums(r);
  r.insert(QStringLiteral("ref"), Repo::docNo(QStringLiteral("Q"), r.value(QStringLiteral("no"))));
  r.insert(QStringLiteral("customer"), asStr(r.value(QStringLiteral("customer_name")), QStringLiteral("Walk-in")));
  return r;
}

// Tells a value that was sent from a missing or null one. A 0 counts as present, which matters for
// "paid": paying nothing now is different from not saying.
bool present(const Row& m, const QString& key) {
  const QVariant v = m.value(key);
  return v.isValid() && !v.isNull();
}
}  // namespace

Row Repo::createQuotation(const Row& body, const SaleRights& rights) {
  return _write([&](Txn& t) {
    const QString bodyUid = asStr(body.value(QStringLiteral("uid")));
    // A quotation sent again after a lost answer is the same quotation.
    const Row again =
        storedAgain(t, QStringLiteral("SELECT uid, no FROM quotations WHERE uid = ?"), QStringLiteral("Q"), bodyUid);
    // Returning before anything else runs means a repeated request takes no new number and is not
    // checked against the rights again.
    if (!again.isEmpty()) return again;

    const auto [customerUid, customerName, customerPhone] = formCustomer(t, body);

    // A negative discount would quote more than the lines are worth.
    const double discount = _numberOr0(body, QStringLiteral("discount"), QStringLiteral("Discount"), Sign::Any);
    if (discount < 0) throw badRequest(QStringLiteral("The discount cannot be below 0"));
    // Only a discount above 0 needs the right, so a body that sends 0 passes without it.
    if (discount > 0 && !rights.giveDiscount) throw noRight(QStringLiteral("give a discount"));

    QVariantList entries;
    for (const QVariant& v : body.value(QStringLiteral("lines")).toList()) {
      // With the price right, entries go on exactly as sent. Without it only map entries are kept,
      // since a price can be overwritten only in a map.
      if (rights.changePrice) {
        entries << v;
      } else if (v.typeId() == QMetaType::QVariantMap || v.typeId() == QMetaType::QVariantHash) {
        // Without the price right a quotation quietly takes the stored prices.
        Row line = asMap(v);
        // Replaces whatever price the body carried, so a price sent without the right never
        // reaches _cleanLines.
        line.insert(QStringLiteral("price"), -1);
        entries << line;
      }
    }
    const QVariantList lines = _cleanLines(t, entries, true);

    const QString type = asStr(body.value(QStringLiteral("discount_type")), QStringLiteral("amount"));
    // The totals come from the cleaned lines and the tax setting; sums sent in the body are not
    // read. The discount type is not stored: conversion later reads the stored discount as an
    // amount.
    const Row tot = totals(lines, type, discount, _taxPercent(t));
    // When no number is handed out, the row is stored with a null "no" and the answer's reference
    // is built from that null.
    const std::optional<qint64> no = t.nextNo(QStringLiteral("quotations"));
    const QVariant noValue = no ? QVariant(*no) : QVariant();
    const QVariant date = _dateIn(body, QStringLiteral("date"));
    const QString now = toDb();
    // The returned uid, not bodyUid, ties the items to the quotation, because the body may have
    // come without one. An empty customer uid is stored as null, and a missing date becomes the
    // moment of saving.
    const QString uid = t.insert(QStringLiteral("quotations"),
                                 Row{{QStringLiteral("uid"), bodyUid},
                                     {QStringLiteral("no"), noValue},
                                     {QStringLiteral("customer_uid"), customerUid.isEmpty() ? QVariant() : QVariant(customerUid)},
                                     {QStringLiteral("customer_name"), customerName},
                                     {QStringLiteral("customer_phone"), customerPhone},
                                     {QStringLiteral("date"), date.isValid() ? date : QVariant(now)},
                                     {QStringLiteral("subtotal"), tot.value(QStringLiteral("subtotal"))},
                                     {QStringLiteral("discount"), tot.value(QStringLiteral("discount"))},
                                     {QStringLiteral("tax"), tot.value(QStringLiteral("tax"))},
                                     {QStringLiteral("total"), tot.value(QStringLiteral("total"))},
                                     {QStringLiteral("note"), asStr(body.value(QStringLiteral("note")))},
                                     {QStringLiteral("status"), QStringLiteral("open")},
                                     {QStringLiteral("sale_uid"), QVariant()},
                                     {QStringLiteral("created_at"), now}});
    // Each line keeps its own price and pack size, so a later change to the medicine does not
    // alter what was quoted. The amount is worked out here from quantity, price and pack size.
    for (const QVariant& v : lines) {
      const Row l = v.toMap();
      const double qty = num(l.value(QStringLiteral("qty")));
      const double price = num(l.value(QStringLiteral("price")));
      const int pack = packOf(l.value(QStringLiteral("pack_size")));
      t.insert(QStringLiteral("quotation_items"), Row{{QStringLiteral("quotation_uid"), uid},
                                                      {QStringLiteral("medicine_uid"), l.value(QStringLiteral("medicine_uid"))},
                                                      {QStringLiteral("qty"), qty},
                                                      {QStringLiteral("price"), price},
                                                      {QStringLiteral("amount"), lineAmount(qty, price, pack)},
                                                      {QStringLiteral("pack_size"), pack}});
    }
    return Row{{QStringLiteral("uid"), uid},
               {QStringLiteral("no"), docNo(QStringLiteral("Q"), noValue)},
               {QStringLiteral("duplicate"), false}};
  });
}

Row Repo::quotationsPage(std::optional<qint64> limit, std::optional<qint64> offset, const QString& q,
                         const QString& status, bool count) {
  // Each filter is switched off by an empty text, which is why the status and the search text are
  // bound once for that test and again for the match. The rowid settles the order of quotations
  // with equal dates, so pages do not shuffle them.
  static const QString sql = QStringLiteral(
      "SELECT q.*, (SELECT COUNT(*) FROM quotation_items i WHERE i.quotation_uid = q.uid) AS items FROM quotations q "
      "WHERE (? = '' OR q.status = ?) AND (? = '' OR q.customer_name LIKE ? ESCAPE '\\' "
      "OR q.customer_phone LIKE ? ESCAPE '\\' OR q.no = ?) ORDER BY q.date DESC, q.rowid DESC");
  const QString only =
      (status == QLatin1String("open") || status == QLatin1String("converted")) ? status : QString();
  // Trimmed first, so that a search of blanks alone counts as no search.
  const QString text = q.trimmed();
  const QString pattern = SqlLike::contains(text);
  // The values follow the order of the question marks in the SQL. A search for "0300" looks for
  // that text in names and phones and also for quotation number 300.
  const Page p = readPage(AppDb::db(), sql, {only, only, text, pattern, pattern, searchNumber(text)}, count, 500, limit,
                          offset, {{QStringLiteral("total"), QStringLiteral("SUM(total)")}});
  QVariantList rows;
  rows.reserve(p.rows.size());
  for (const QVariant& v : p.rows) {
    Row r = quotationOut(v.toMap());
    r.insert(QStringLiteral("items"), qint64(num(r.value(QStringLiteral("items")))));
    rows << r;
  }
  return paged(rows, p.total, p.sums);
}

QVariantList Repo::quotations(std::optional<qint64> limit, std::optional<qint64> offset, const QString& q,
                              const QString& status) {
  return rowsOf(quotationsPage(limit, offset, q, status, false));
}

Row Repo::quotation(const QString& uid) {
  Db& db = AppDb::db();
  const Row found = db.one(QStringLiteral("SELECT * FROM quotations WHERE uid = ?"), {uid});
  if (found.isEmpty()) throw notFound(QStringLiteral("Quotation not found"));
  Row r = quotationOut(found);

  // Stays null while the quotation is open, and also when sale_uid points to a sale that is no
  // longer stored.
  QVariant sale;
  const QString saleUid = asStr(r.value(QStringLiteral("sale_uid")));
  if (!saleUid.isEmpty()) {
    const Row s = db.one(QStringLiteral("SELECT uid, no FROM sales WHERE uid = ?"), {saleUid});
    if (!s.isEmpty())
      sale = Row{{QStringLiteral("uid"), s.value(QStringLiteral("uid"))},
                 {QStringLiteral("ref"), docNo(QStringLiteral("S"), s.value(QStringLiteral("no")))}};
  }
  r.insert(QStringLiteral("sale"), sale);

  QVariantList items;
  // Stock is summed over batches that have not expired: a batch with a null or empty expiry
  // counts, and so does one that expires today. Today's key is bound first because its question
  // mark stands in the subquery, ahead of the quotation's uid.
  for (const QVariant& v : db.query(
           QStringLiteral("SELECT i.*, m.name AS name, m.unit AS unit, m.pack_unit AS pack_unit, "
                          "m.strip_unit AS strip_unit, m.strip_size AS strip_size, m.pack_size AS med_pack_size, "
                          "IFNULL((SELECT SUM(bs.qty) FROM batches b JOIN batch_stock bs ON bs.batch_uid = b.uid "
                          "WHERE b.medicine_uid = i.medicine_uid AND (b.expiry IS NULL OR b.expiry = '' "
                          "OR b.expiry >= ?)), 0) AS stock "
                          "FROM quotation_items i JOIN medicines m ON m.uid = i.medicine_uid "
                          "WHERE i.quotation_uid = ? ORDER BY i.rowid"),
           {todayKey(), uid})) {
    Row item = _row(v.toMap());
    // Both numbers are taken before the rounded values replace them, so "short" compares the
    // unrounded ones. Stock 10 against quantity 12 is short; 12 against 12 is not. Each line is
    // measured alone against the medicine's whole stock.
    const double stock = num(item.value(QStringLiteral("stock")));
    const double qty = num(item.value(QStringLiteral("qty")));
    item.insert(QStringLiteral("pack_unit"), asStr(item.value(QStringLiteral("pack_unit"))));
    item.insert(QStringLiteral("strip_unit"), asStr(item.value(QStringLiteral("strip_unit"))));
    item.insert(QStringLiteral("strip_size"), packOf(item.value(QStringLiteral("strip_size"))));
    // The medicine's pack size as it is now, beside "pack_size", which is the one the line was
    // quoted with.
    item.insert(QStringLiteral("med_pack_size"), packOf(item.value(QStringLiteral("med_pack_size"))));
    item.insert(QStringLiteral("qty"), round2(qty));
    item.insert(QStringLiteral("pack_size"), packOf(item.value(QStringLiteral("pack_size"))));
    item.insert(QStringLiteral("price"), num(item.value(QStringLiteral("price"))));
    item.insert(QStringLiteral("amount"), num(item.value(QStringLiteral("amount"))));
    item.insert(QStringLiteral("stock"), round2(stock));
    item.insert(QStringLiteral("short"), stock < qty);
    items << item;
  }
  r.insert(QStringLiteral("items"), items);
  r.insert(QStringLiteral("shop"), shopInfo(db));
  return r;
}

Row Repo::convertQuotation(const QString& uid, const Row& body, bool sellUdhaar) {
  return _write([&](Txn& t) {
    const Row quote = t.one(QStringLiteral("SELECT * FROM quotations WHERE uid = ?"), {uid});
    if (quote.isEmpty()) throw notFound(QStringLiteral("Quotation not found"));
    // The status is read in the same transaction that later sets it, so a second conversion finds
    // "converted" and is refused rather than selling twice.
    if (quote.value(QStringLiteral("status")).toString() == QLatin1String("converted"))
      throw conflict(QStringLiteral("This quotation was already turned into a sale"));

    // The lines come from the stored items in their saved order; the request body cannot change
    // medicines, quantities or prices.
    QVariantList lines;
    for (const QVariant& v : t.query(QStringLiteral("SELECT medicine_uid, qty, price, pack_size FROM quotation_items "
                                                    "WHERE quotation_uid = ? ORDER BY rowid"),
                                     {uid})) {
      const Row i = v.toMap();
      lines << Row{{QStringLiteral("medicine_uid"), i.value(QStringLiteral("medicine_uid"))},
                   {QStringLiteral("qty"), num(i.value(QStringLiteral("qty")))},
                   {QStringLiteral("price"), num(i.value(QStringLiteral("price")))},
                   {QStringLiteral("pack_size"), packOf(i.value(QStringLiteral("pack_size")))}};
    }

    const QString ref = docNo(QStringLiteral("Q"), quote.value(QStringLiteral("no")));
    const QString note = asStr(quote.value(QStringLiteral("note")));
    // The stored discount is already worked out, so it goes in as an amount; treating it as a
    // percentage would apply it wrongly. The note starts with the quotation's reference, so the
    // sale shows where it came from.
    Row sale{{QStringLiteral("customer_uid"), asStr(quote.value(QStringLiteral("customer_uid")))},
             {QStringLiteral("customer_name"), asStr(quote.value(QStringLiteral("customer_name")))},
             {QStringLiteral("customer_phone"), asStr(quote.value(QStringLiteral("customer_phone")))},
             {QStringLiteral("lines"), lines},
             {QStringLiteral("discount"), num(quote.value(QStringLiteral("discount")))},
             {QStringLiteral("discount_type"), QStringLiteral("amount")},
             {QStringLiteral("method"), asStr(body.value(QStringLiteral("method")), QStringLiteral("cash"))},
             {QStringLiteral("account_code"), asStr(body.value(QStringLiteral("account_code")))},
             {QStringLiteral("note"), note.isEmpty() ? ref : ref + QStringLiteral(": ") + note}};
    // Copied only when given, so that a missing "paid" stays missing for _saleIn and is not
    // mistaken for 0.
    if (present(body, QStringLiteral("paid"))) sale.insert(QStringLiteral("paid"), body.value(QStringLiteral("paid")));

    // Prices and discount were settled under the rights checked when the quotation was saved, so
    // those two are granted here. Selling on udhaar is decided now and depends on the caller.
    const Row result = _saleIn(t, sale, SaleRights{true, true, sellUdhaar});
    // Runs only after the sale succeeded: if _saleIn throws, the quotation is not marked and can
    // be converted later.
    t.update(QStringLiteral("quotations"), uid,
             Row{{QStringLiteral("status"), QStringLiteral("converted")},
                 {QStringLiteral("sale_uid"), result.value(QStringLiteral("uid"))}});
    return result;
  });
}

Row Repo::deleteQuotation(const QString& uid) {
  return _write([&](Txn& t) {
    // SELECT 1 yields an invalid value when no row matches, which tells an unknown uid from a
    // stored one. The status is not looked at, so a converted quotation can be deleted too.
    if (!t.scalar(QStringLiteral("SELECT 1 FROM quotations WHERE uid = ?"), {uid}).isValid())
      throw notFound(QStringLiteral("Quotation not found"));
    // The items go first, while the quotation they refer to still exists, and none are left behind
    // without it.
    t.removeWhere(QStringLiteral("quotation_items"), QStringLiteral("quotation_uid"), uid);
    t.remove(QStringLiteral("quotations"), uid);
    return Row{{QStringLiteral("ok"), true}};
  });
}
