/*
 * Records stock bought in, lists and reads purchases back, and takes a purchase out again.
 * createPurchase checks all its lines first, then hands writeDocument the parts together with a
 * prepare step that, line by line, makes a new batch or tops up a chosen one and brings the
 * medicine's cost and price up to date. deletePurchase works that arithmetic backwards, so a
 * change to how a top-up is averaged has to be made in both. A batch's quantity is computed by the
 * _batchStock expression wherever it is needed here, and both writes run inside _write.
 */
#include <QLocale>
#include <cmath>

#include "core/fmt.h"
#include "core/money.h"
#include "data/repo/detail.h"
#include "data/repo/document.h"
#include "data/repo/medicines.h"
#include "data/repo/purchases.h"
#include "data/repo/sales.h"
#include "data/repo/sell_support.h"
#include "data/repo/sql_like.h"

using namespace Repo::detail;

namespace {

// One batch with its stock on hand as "qty"; IFNULL makes that 0 where the stock expression gives
// null. createPurchase keeps the row and moves its "qty" on as lines are added.
const QString kBatchWithStock = QStringLiteral("SELECT b.*, IFNULL(") + _batchStock(QStringLiteral("b.uid")) +
                                QStringLiteral(", 0) AS qty FROM batches b WHERE b.uid = ?");

// Absorbs the noise of doubles, so a cost or price that is the same in practice causes no write.
// The tolerance is far finer than the four decimals the compared figures are rounded to.
bool differs(double a, double b) { return std::fabs(a - b) > 1e-9; }

// Shared by the list and the single purchase, so both show the same reference and debt. The debt
// is rounded after the subtraction because doubles leave a residue: 100.10 less 100 comes out a
// hair under 0.10.
Row purchaseRowOut(const Row& dbRow) {
  Row r = _row(dbRow);
  const double total = Repo::num(r.value(QStringLiteral("total")));
  const double paid = Repo::num(r.value(QStringLiteral("paid")));
  r.insert(QStringLiteral("total"), total);
  r.insert(QStringLiteral("paid"), paid);
  r.insert(QStringLiteral("ref"), Repo::docNo(QStringLiteral("P"), r.value(QStringLiteral("no"))));
  r.insert(QStringLiteral("due"), Repo::round2(total - paid));
  return r;
}
}  // namespace

// Whole quantities lose their decimals: 12.00 reads "12" and 2.50 reads "2.5". The 1e15 bound
// keeps the cast to qint64 in range, and the shortest form prints only the digits needed to read
// the same double back.
QString Repo::detail::_qtyText(double x) {
  const double r = round2(x);
  if (r == std::floor(r) && std::fabs(r) < 1e15) return QString::number(qint64(r));
  return QString::number(r, 'g', QLocale::FloatingPointShortest);
}
// One text per purchase, naming its medicines by name and then in the order they were entered. A
// purchase without lines gets no entry, so callers read an empty text for it.
QHash<QString, QString> Repo::detail::_purItemsText(const QStringList& purchaseUids, Db& db) {
  QHash<QString, QString> out;
  // The uids travel as one bound JSON array, so the statement text never varies.
  for (qsizetype at = 0; at < purchaseUids.size(); at += 500) {
    // One query for each 500 uids: 1200 of them take three, with 500, 500 and 200. The line's own
    // pack size is named "entered" so that it does not clash with the medicine's present pack_size
    // in the same row.
    const QVariantList rows = db.query(
        QStringLiteral("SELECT pi.purchase_uid AS purchase_uid, m.name AS name, pi.qty AS qty, pi.pack_size AS entered, "
                       "m.unit AS unit, m.pack_size AS pack_size, m.pack_unit AS pack_unit, m.strip_size AS strip_size, "
                       "m.strip_unit AS strip_unit FROM purchase_items pi "
                       "JOIN medicines m ON m.uid = pi.medicine_uid "
                       "WHERE pi.purchase_uid IN (SELECT value FROM json_each(?)) "
                       "ORDER BY m.name COLLATE NOCASE, pi.rowid"),
        {jsonList(purchaseUids.mid(at, 500))});
    for (const QVariant& v : rows) {
      const Row r = v.toMap();
      // The quantity as the purchase's own page reads it, its level always named.
      const QString qty = Fmt::levelLine(round2(num(r.value(QStringLiteral("qty")))), 0, Fmt::levelsOf(r),
                                         packOf(r.value(QStringLiteral("entered"))))
                              .qty;
      const QString piece = qty + QStringLiteral(" x ") + r.value(QStringLiteral("name")).toString();
      // Rows come sorted by medicine, so those of different purchases are mixed. Each piece is
      // therefore added to the text found by its uid, which starts empty at first use.
      QString& text = out[r.value(QStringLiteral("purchase_uid")).toString()];
      text = text.isEmpty() ? piece : text + QStringLiteral(", ") + piece;
    }
  }
  return out;
}

QString Repo::nextBatchNo(const QString& medicineUid) { return nextBatchNo(medicineUid, AppDb::db()); }

// The highest all-digit batch number of the medicine plus one, padded to the widest one seen and
// to at least three digits. With "007", "0012" and "A12" the highest is 12 and the width 4, which
// gives "0013". Inside a write, pass the transaction's own connection: createPurchase does, so two
// new batches of one medicine in the same purchase get different numbers.
QString Repo::nextBatchNo(const QString& medicineUid, Db& db) {
  qint64 highest = 0;
  qsizetype width = 0;
  bool any = false;
  for (const QVariant& v : db.query(QStringLiteral("SELECT batch_no FROM batches WHERE medicine_uid = ?"), {medicineUid})) {
    const QString no = asStr(v.toMap().value(QStringLiteral("batch_no")));
    // Nine digits fit a qint64 with room for the plus one, and a long numeric code does not take
    // over the sequence.
    if (no.isEmpty() || no.size() > 9) continue;
    bool digits = true;
    // Compared with the plain digits 0 to 9, because QChar::isDigit would also accept the digits
    // of other scripts.
    for (const QChar c : no) digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    if (!digits) continue;
    any = true;
    highest = std::max(highest, no.toLongLong());
    width = std::max(width, no.size());
  }
  if (!any) return QStringLiteral("001");
  // Padding never cuts: after "999" comes "1000".
  return QString::number(highest + 1).rightJustified(std::max<qsizetype>(width, 3), QLatin1Char('0'));
}

// Reads the form into clean lines before the transaction starts. Inside it come the checks, then
// the totals, then the document. The result is whatever writeDocument answers.
Row Repo::createPurchase(const Row& body) {
  const QVariant given = _dateIn(body, QStringLiteral("date"));
  const QString date = given.isValid() ? given.toString() : toDb();
  const QString today = todayKey();

  QList<Row> lines;
  for (const QVariant& v : asList(body.value(QStringLiteral("lines")))) {
    Row line = v.toMap();
    line.insert(QStringLiteral("pack_size"), _packIn(line.value(QStringLiteral("pack_size"))));
    // A negative figure is a typing slip, never a return: stock going back out has its own write.
    // The line keeps the figures as read, so nothing later reads the posted text again.
    line.insert(QStringLiteral("qty"), round2(_numberOr0(line, QStringLiteral("qty"), QStringLiteral("Quantity"))));
    line.insert(QStringLiteral("cost"), _numberOr0(line, QStringLiteral("cost"), QStringLiteral("Cost")));
    line.insert(QStringLiteral("price"), _numberOr0(line, QStringLiteral("price"), QStringLiteral("Selling price")));
    line.insert(QStringLiteral("expiry"), _expiryIn(line, QStringLiteral("expiry")));
    lines << line;
  }
  const double paidAsked = _numberOr0(body, QStringLiteral("paid"), QStringLiteral("Amount paid"));
  // Runs after the rounding above, so a quantity of 0.004 has become 0 and its line goes. It must
  // also run before the items are built, because prepare finds its line by position in this list.
  // The negated test drops a NaN too.
  lines.removeIf([](const Row& l) { return !(l.value(QStringLiteral("qty")).toDouble() > 0); });
  if (lines.isEmpty()) throw badRequest(QStringLiteral("Add at least one medicine with a quantity"));
  // Only a real boolean false turns this off; a missing value, a null or the text "false" leaves
  // the prices to be updated.
  const bool updatePrices = !(body.value(QStringLiteral("update_prices")).typeId() == QMetaType::Bool &&
                              !body.value(QStringLiteral("update_prices")).toBool());

  return _write([&](Txn& t) {
    const QString supplierUid = asStr(body.value(QStringLiteral("supplier_uid")));
    // A supplier is optional, but one that is given must exist. The query selects the constant 1,
    // so an invalid result can only mean that no row was found.
    if (!supplierUid.isEmpty() &&
        !t.scalar(QStringLiteral("SELECT 1 FROM suppliers WHERE uid = ?"), {supplierUid}).isValid())
      throw notFound(QStringLiteral("Supplier not found"));

    // First pass: every check before anything of the purchase is written.
    QHash<QString, Row> medicines;
    QHash<QString, Row> batches;  // shared by the lines that top up the same batch
    for (const Row& line : lines) {
      const QString medUid = asStr(line.value(QStringLiteral("medicine_uid")));
      // Lines of the same medicine share one cached row. prepare later writes the new cost and
      // price into it, so a later line sees what an earlier one changed.
      Row med = medicines.contains(medUid) ? medicines.value(medUid) : _shopMedicine(t, medUid);
      if (med.isEmpty()) throw badRequest(QStringLiteral("One of the medicines was not found"));
      const QString name = med.value(QStringLiteral("name")).toString();
      QString expiry = _expiryKey(line.value(QStringLiteral("expiry")));
      const QString batchUid = asStr(line.value(QStringLiteral("batch_uid")));
      if (!batchUid.isEmpty()) {
        if (!batches.contains(batchUid)) {
          const Row b = t.one(kBatchWithStock, {batchUid});
          // The batch must belong to the line's own medicine, or the stock received would be
          // counted under another one.
          if (b.isEmpty() || b.value(QStringLiteral("medicine_uid")).toString() != medUid)
            throw badRequest(QStringLiteral("The previous batch of ") + name +
                             QStringLiteral(" was not found. Pick it again or start a new batch."));
          batches.insert(batchUid, b);
        }
        // A top-up line without an expiry is judged by the batch's own, so an expired batch cannot
        // be topped up by leaving the field blank.
        if (expiry.isEmpty()) expiry = _expiryKey(batches.value(batchUid).value(QStringLiteral("expiry")));
      }
      // Compared as texts, which needs keys whose text order is their date order. Stock that
      // expires today is still accepted, and so is stock with no expiry. The measure is today and
      // not the purchase's date, so a back-dated purchase gets no exception.
      if (!expiry.isEmpty() && expiry < today)
        throw badRequest(QStringLiteral("Cannot receive expired stock: ") + name + QStringLiteral(" expired on ") + expiry);
      medicines.insert(medUid, med);
    }

    // Worked out from the same rounded cost, quantity and pack size that the items below carry.
    // Change one and the other must follow, or the header's total would no longer match its lines.
    double total = 0;
    for (const Row& line : lines)
      total += lineAmount(line.value(QStringLiteral("qty")).toDouble(),
                          Money::round4(num(line.value(QStringLiteral("cost")))),
                          line.value(QStringLiteral("pack_size")).toDouble());
    total = round2(total);
    // Capped at the total: 800 given against a purchase of 500 is recorded as 500, so this step
    // never leaves a purchase paid beyond its total.
    const double paid = round2(std::min(paidAsked, total));

    // No supplier is stored as null, not as an empty text; deletePurchase and the lists then join
    // on nothing rather than on a blank uid.
    const QVariant supplier = supplierUid.isEmpty() ? QVariant() : QVariant(supplierUid);
    DocumentParts doc;
    doc.date = date;
    doc.party = supplier;
    doc.header = Row{{QStringLiteral("invoice_no"), asStr(body.value(QStringLiteral("invoice_no"))).trimmed()},
                     {QStringLiteral("total"), total},
                     {QStringLiteral("note"), asStr(body.value(QStringLiteral("note")))}};
    for (const Row& line : lines) {
      const double cost = Money::round4(num(line.value(QStringLiteral("cost"))));
      // Items keep the order of the lines, as prepare pairs the two by index. The batch uid stays
      // empty for a new batch until prepare has inserted it, and the selling price is settled
      // there as well.
      doc.items << DocumentItem{asStr(line.value(QStringLiteral("medicine_uid"))),
                                asStr(line.value(QStringLiteral("batch_uid"))),
                                line.value(QStringLiteral("qty")).toDouble(),
                                cost,
                                0.0,
                                line.value(QStringLiteral("pack_size")).toInt()};
    }
    doc.paid = paid;
    doc.method = body.value(QStringLiteral("method"));
    doc.accountCode = body.value(QStringLiteral("account_code"));
    // Each line's price, and its batch: a new one, or the chosen one topped up at the weighted
    // cost. The medicine takes the new cost, and the new price unless the form said not to.
    doc.prepare = [&](DocumentItem& item, int index, const QString& purchaseUid) {
      const Row& line = lines.at(index);
      const QString& medUid = item.medicine;
      // A reference into the cache, not a copy: the changes made to it at the end of this step
      // must reach the next line of the same medicine.
      Row& med = medicines[medUid];
      const double qty = item.qty;
      const double cost = item.cost;
      const double linePrice = num(line.value(QStringLiteral("price")));
      const QString batchUid = item.batch;
      const QString lineNo = asStr(line.value(QStringLiteral("batch_no"))).trimmed();
      const QString lineExpiry = _expiryKey(line.value(QStringLiteral("expiry")));

      double price = Money::round4(linePrice);
      // With no price on the line, the chosen batch's price is kept, and failing that the
      // medicine's. With the batch at 12 and the medicine at 15, a top-up gets 12 and a new batch
      // 15. The medicine's price may already be the one an earlier line of this purchase set.
      if (!(linePrice > 0)) {
        const double batchPrice = batchUid.isEmpty() ? 0 : num(batches.value(batchUid).value(QStringLiteral("price")));
        price = batchPrice > 0 ? batchPrice : num(med.value(QStringLiteral("price")));
      }
      item.price = price;

      // The batch is worth what its line costs, to the paisa: its cost a unit is the line's amount
      // over its units, not rounded (a box of 30 for Rs 100 is Rs 3.3333... a unit), where a
      // unit's cost rounded to four places left each box worth a part of a paisa less than the
      // books took in for it. Topped up, it is worth what it was plus the line.
      const double amount = lineAmount(qty, cost, item.pack);
      if (batchUid.isEmpty()) {
        // Worth and stored cost both use the same unrounded cost a unit, so the item and its batch
        // agree.
        item.worth = _worthAt(qty, qty > 0 ? amount / qty : cost);
        // The new uid goes back into the item, so that the item points at its batch. The batch's
        // purchase_uid marks it as this purchase's own, which is how deletePurchase tells a batch
        // to delete from one to restore.
        item.batch = t.insert(QStringLiteral("batches"),
                              Row{{QStringLiteral("medicine_uid"), medUid},
                                  {QStringLiteral("supplier_uid"), supplier},
                                  {QStringLiteral("purchase_uid"), purchaseUid},
                                  {QStringLiteral("batch_no"), lineNo.isEmpty() ? nextBatchNo(medUid, t.db()) : lineNo},
                                  {QStringLiteral("expiry"), lineExpiry},
                                  {QStringLiteral("cost"), qty > 0 ? amount / qty : cost},
                                  {QStringLiteral("price"), price},
                                  {QStringLiteral("received_at"), date}});
      } else {
        Row& b = batches[batchUid];
        const double held = num(b.value(QStringLiteral("qty")));
        // Stock below zero counts as none in the average, or it would distort the new cost. With
        // -5 held and 20 units received for 60, the cost is 60 / 20 = 3, while the stock becomes
        // 15.
        const double oldStock = std::max(0.0, held);
        const double newStock = oldStock + qty;
        const double oldCost = num(b.value(QStringLiteral("cost")));
        // Weighted by worth: 10 units at 2.00 are worth 20, and 30 more for 100 make 120 over 40
        // units, so 3.00 a unit.
        const double weighted = newStock > 0 ? (batchWorth(oldStock, oldCost) + amount) / newStock : cost;
        // The top-up's own change of the batch's worth, its cost and stock both moved.
        item.worth = _worthAt(held + qty, weighted) - _worthAt(held, oldCost);
        // A blank expiry or batch number on the line keeps what the batch has. The price needs no
        // such test, as its fallback was settled above.
        const Row changes{{QStringLiteral("cost"), weighted},
                          {QStringLiteral("price"), price},
                          {QStringLiteral("expiry"), lineExpiry.isEmpty() ? asStr(b.value(QStringLiteral("expiry"))) : lineExpiry},
                          {QStringLiteral("batch_no"), lineNo.isEmpty() ? asStr(b.value(QStringLiteral("batch_no"))) : lineNo}};
        t.update(QStringLiteral("batches"), batchUid, changes);
        // The cached row takes the same changes as the stored one, so a second line for this batch
        // averages on top of the first. After 40 units at 3.00, 20 more for 90 give 210 / 60 =
        // 3.50.
        for (auto it = changes.begin(); it != changes.end(); ++it) b.insert(it.key(), it.value());
        // Only the cached row gets the new quantity; it is not among the columns updated above,
        // since the stock is computed.
        b.insert(QStringLiteral("qty"), held + qty);
      }

      Row medChanges;
      // A line with cost 0, such as free goods, leaves the medicine's last cost standing. A cost
      // above 0 is taken even when the form said not to update prices.
      if (cost > 0 && differs(cost, num(med.value(QStringLiteral("cost"))))) medChanges.insert(QStringLiteral("cost"), cost);
      // Tests the price typed on the line, not the one settled above, so a price borrowed from an
      // old batch never becomes the medicine's.
      if (updatePrices && linePrice > 0 && differs(Money::round4(linePrice), num(med.value(QStringLiteral("price")))))
        medChanges.insert(QStringLiteral("price"), Money::round4(linePrice));
      if (!medChanges.isEmpty()) {
        t.update(QStringLiteral("medicines"), medUid, medChanges);
        for (auto it = medChanges.begin(); it != medChanges.end(); ++it) med.insert(it.key(), it.value());
      }
    };
    // Must be called in this scope, because prepare holds references to the lines and to both
    // caches.
    return writeDocument(t, kPurchaseDocument, doc);
  });
}

Row Repo::purchasesPage(const PurchaseQuery& query) {
  // An empty supplier or search text switches its own condition off, so one fixed statement serves
  // every mix of filters. The end date is exclusive, and rowid settles the order of purchases with
  // the same date, which keeps pages stable.
  static const QString sql = QStringLiteral(
      "SELECT p.*, s.name AS supplier_name, "
      "(SELECT COUNT(*) FROM purchase_items i WHERE i.purchase_uid = p.uid) AS items "
      "FROM purchases p LEFT JOIN suppliers s ON s.uid = p.supplier_uid "
      "WHERE p.date >= ? AND p.date < ? AND (? = '' OR p.supplier_uid = ?) "
      "AND (? = '' OR p.invoice_no LIKE ? ESCAPE '\\' OR s.name LIKE ? ESCAPE '\\') "
      "ORDER BY p.date DESC, p.rowid DESC");
  const auto [first, end] = range(query.from, query.to);
  const QString text = query.q.trimmed();
  // Matched against the invoice number and the supplier's name. A purchase without a supplier has
  // a null name there, so only its invoice number can match.
  const QString pattern = SqlLike::contains(text);
  Db& db = AppDb::db();
  // The values follow the question marks in order: two dates, the supplier twice, the text once
  // and the pattern twice. A condition added to the statement needs its value at the same place
  // here.
  const Page p = readPage(db, sql, {first, end, query.supplier, query.supplier, text, pattern, pattern}, query.count,
                          500, query.limit, query.offset,
                          {{QStringLiteral("total"), QStringLiteral("SUM(total)")},
                           {QStringLiteral("paid"), QStringLiteral("SUM(paid)")},
                           {QStringLiteral("due"), QStringLiteral("SUM(total - paid)")}});
  // The texts are fetched for the whole page together, instead of with a query for each row.
  QStringList uids;
  for (const QVariant& v : p.rows) uids << v.toMap().value(QStringLiteral("uid")).toString();
  const QHash<QString, QString> texts = _purItemsText(uids, db);
  QVariantList rows;
  rows.reserve(p.rows.size());
  for (const QVariant& v : p.rows) {
    Row r = purchaseRowOut(v.toMap());
    r.insert(QStringLiteral("items"), qint64(num(r.value(QStringLiteral("items")))));
    r.insert(QStringLiteral("items_text"), texts.value(r.value(QStringLiteral("uid")).toString()));
    rows << r;
  }
  return paged(rows, p.total, p.sums);
}

// Takes the query by value, so turning the count off does not touch the caller's own.
QVariantList Repo::purchases(PurchaseQuery query) {
  query.count = false;
  return rowsOf(purchasesPage(query));
}

// Throws when the uid is unknown, so a returned row always has its header and its lines under
// "items".
Row Repo::purchase(const QString& uid) {
  Db& db = AppDb::db();
  const Row found = db.one(QStringLiteral("SELECT p.*, s.name AS supplier_name, s.phone AS supplier_phone "
                                          "FROM purchases p LEFT JOIN suppliers s ON s.uid = p.supplier_uid "
                                          "WHERE p.uid = ?"),
                           {uid});
  if (found.isEmpty()) throw notFound(QStringLiteral("Purchase not found"));
  Row r = purchaseRowOut(found);
  QVariantList items;
  // Batches are left-joined, so a line whose batch row is gone still shows, without a batch number
  // or expiry. The medicine's pack size is named med_pack_size to keep it apart from the one the
  // line was entered with.
  for (const QVariant& v : db.query(
           QStringLiteral("SELECT i.*, m.name AS name, m.unit AS unit, m.pack_unit AS pack_unit, "
                          "m.strip_unit AS strip_unit, m.strip_size AS strip_size, m.pack_size AS med_pack_size, "
                          "b.batch_no AS batch_no, b.expiry AS expiry FROM purchase_items i "
                          "JOIN medicines m ON m.uid = i.medicine_uid LEFT JOIN batches b ON b.uid = i.batch_uid "
                          "WHERE i.purchase_uid = ? ORDER BY i.rowid"),
           {uid})) {
    Row item = _row(v.toMap());
    item.insert(QStringLiteral("name"), asStr(item.value(QStringLiteral("name"))));
    item.insert(QStringLiteral("unit"), asStr(item.value(QStringLiteral("unit"))));
    item.insert(QStringLiteral("pack_unit"), asStr(item.value(QStringLiteral("pack_unit"))));
    item.insert(QStringLiteral("strip_unit"), asStr(item.value(QStringLiteral("strip_unit"))));
    item.insert(QStringLiteral("strip_size"), packOf(item.value(QStringLiteral("strip_size"))));
    item.insert(QStringLiteral("med_pack_size"), packOf(item.value(QStringLiteral("med_pack_size"))));
    item.insert(QStringLiteral("qty"), round2(num(item.value(QStringLiteral("qty")))));
    item.insert(QStringLiteral("pack_size"), packOf(item.value(QStringLiteral("pack_size"))));
    for (const char* k : {"cost", "price", "amount"})
      item.insert(QLatin1String(k), num(item.value(QLatin1String(k))));
    items << item;
  }
  r.insert(QStringLiteral("items"), items);
  return r;
}

// Checks first, then restores the batches it topped up, then deletes. The restoring reads this
// purchase's items and the stock that still includes its receipt, so it cannot come after the
// deletes.
Row Repo::deletePurchase(const QString& uid) {
  return _write([&](Txn& t) {
    if (!t.scalar(QStringLiteral("SELECT 1 FROM purchases WHERE uid = ?"), {uid}).isValid())
      throw notFound(QStringLiteral("Purchase not found"));
    const QString moved =
        QStringLiteral("Some of this stock has already been sold or adjusted, so the purchase cannot be deleted");
    // Its own batches must have seen nothing but its own receipt.
    if (t.scalar(QStringLiteral("SELECT 1 FROM stock_moves m JOIN batches b ON b.uid = m.batch_uid "
                                "WHERE b.purchase_uid = ?1 AND NOT (m.reason = 'purchase' AND m.src_uid = ?1) LIMIT 1"),
                 {uid})
            .isValid())
      throw badRequest(moved);
    // A batch it topped up goes back to the stock and worth it had before, which only holds while
    // nothing else has moved that batch since: a sale, count or write-off since took the blended
    // cost, and a later top-up blended this purchase's cost into its own.
    if (t.scalar(QStringLiteral(
                     "SELECT 1 FROM stock_moves m JOIN (SELECT batch_uid, MIN(rowid) AS first FROM stock_moves "
                     "WHERE src_uid = ?1 AND reason = 'purchase' GROUP BY batch_uid) own ON own.batch_uid = m.batch_uid "
                     "JOIN batches b ON b.uid = m.batch_uid "
                     "WHERE (b.purchase_uid IS NULL OR b.purchase_uid <> ?1) AND m.rowid > own.first "
                     "AND IFNULL(m.src_uid, '') <> ?1 LIMIT 1"),
                 {uid})
            .isValid())
      throw badRequest(QStringLiteral("A batch this purchase topped up has been sold from, counted, written off or "
                                      "topped up again since, so the purchase cannot be deleted"));
    // Its worth before was its worth now less what the lines added, to the paisa the books took in;
    // its cost a unit is that over the stock it held. An empty batch was worth nothing either way,
    // so it keeps the cost it has.
    for (const QVariant& v : t.query(
             QStringLiteral("SELECT i.batch_uid AS batch_uid, SUM(i.qty) AS added, SUM(i.amount) AS amount, b.cost AS cost, "
                            "IFNULL(") +
                 _batchStock(QStringLiteral("i.batch_uid")) +
                 QStringLiteral(", 0) AS qty FROM purchase_items i JOIN batches b ON b.uid = i.batch_uid "
                                "WHERE i.purchase_uid = ?1 AND (b.purchase_uid IS NULL OR b.purchase_uid <> ?1) "
                                "GROUP BY i.batch_uid"),
             {uid})) {
      // Undoes the averaging of createPurchase. With 40 units now at 3.00, of which this purchase
      // added 30 for 100, there were 10 units worth 120 - 100 = 20, so 2.00 a unit. Several lines
      // for the same batch arrive summed and are undone together.
      const Row b = v.toMap();
      const double stockNow = num(b.value(QStringLiteral("qty")));
      const double stockBefore = round2(stockNow - num(b.value(QStringLiteral("added"))));
      if (stockBefore < -0.0001) throw badRequest(moved);
      // Also keeps the division below from dividing by zero.
      if (!(stockBefore > 0)) continue;
      const double worthBefore =
          round2(batchWorth(stockNow, num(b.value(QStringLiteral("cost")))) - num(b.value(QStringLiteral("amount"))));
      t.update(QStringLiteral("batches"), asStr(b.value(QStringLiteral("batch_uid"))),
               Row{{QStringLiteral("cost"), worthBefore / stockBefore}});
    }
    // Removing the moves takes the receipt out of the topped-up batches as well. The next delete
    // reaches only batches this purchase created, since a topped-up one carries another purchase's
    // uid or none. Payments tied to the purchase go with it.
    t.run(QStringLiteral("DELETE FROM stock_moves WHERE src_uid = ?"), {uid});
    t.run(QStringLiteral("DELETE FROM batches WHERE purchase_uid = ?"), {uid});
    t.run(QStringLiteral("DELETE FROM purchase_items WHERE purchase_uid = ?"), {uid});
    t.run(QStringLiteral("DELETE FROM supplier_payments WHERE purchase_uid = ?"), {uid});
    t.remove(QStringLiteral("purchases"), uid);
    return Row{{QStringLiteral("ok"), true}};
  });
}

// The 20 latest batches of a medicine, by date received and then by rowid. Empty and expired ones
// are listed too, the latter flagged by the same test createPurchase refuses on: an expiry of
// today is not yet expired.
QVariantList Repo::purchaseBatches(const QString& medicineUid) {
  const QString today = todayKey();
  QVariantList out;
  for (const QVariant& v : AppDb::db().query(
           QStringLiteral("SELECT b.uid, b.batch_no, b.expiry, b.cost, b.price, b.received_at, IFNULL(") +
               _batchStock(QStringLiteral("b.uid")) +
               QStringLiteral(", 0) AS qty FROM batches b WHERE b.medicine_uid = ? ORDER BY b.received_at DESC, b.rowid DESC LIMIT 20"),
           {medicineUid})) {
    const Row b = v.toMap();
    const QString expiry = _expiryKey(b.value(QStringLiteral("expiry")));
    out << Row{{QStringLiteral("uid"), b.value(QStringLiteral("uid"))},
               {QStringLiteral("batch_no"), asStr(b.value(QStringLiteral("batch_no")))},
               {QStringLiteral("expiry"), expiry.isEmpty() ? QVariant() : QVariant(expiry)},
               {QStringLiteral("expired"), !expiry.isEmpty() && expiry < today},
               {QStringLiteral("qty"), round2(num(b.value(QStringLiteral("qty"))))},
               {QStringLiteral("cost"), num(b.value(QStringLiteral("cost")))},
               {QStringLiteral("price"), num(b.value(QStringLiteral("price")))},
               {QStringLiteral("received_at"), b.value(QStringLiteral("received_at"))}};
  }
  return out;
}
