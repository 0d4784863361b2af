/*
 * Answers and changes the shop's customers and the money received from them. A balance is worked
 * out by the SQL in kBalance from the opening balance, the sales and the payments each time one is
 * read. The lists go through readPage and come back as rows, a total and sums; a ledger gathers
 * the opening balance, sales and payments as lines and hands them to Ledger::walk. Writes run
 * inside _write and check what they were given before they touch a row, so that a refusal leaves
 * as an exception with nothing of it done.
 */
#include "data/repo/detail.h"
#include "data/repo/ledger.h"
#include "data/repo/parties.h"
#include "data/repo/party_support.h"
#include "data/repo/sql_like.h"

using namespace Repo::detail;

namespace {
// The expression names the customer's columns through the alias c, so a statement that embeds it
// must read "FROM customers c". It stands first because the statements below are built from it
// when the program starts, in the order they are written here.
const QString kBalance = Repo::customerBalanceSql();

// The customer list before paging; "?" is the search pattern (twice).
const QString kListBase = QStringLiteral(
    "SELECT c.*, %1 AS balance, "
    "(SELECT COUNT(*) FROM sales s WHERE s.customer_uid = c.uid) AS visits, "
    "IFNULL((SELECT SUM(s.total) FROM sales s WHERE s.customer_uid = c.uid), 0) AS spent, "
    "(SELECT MAX(s.date) FROM sales s WHERE s.customer_uid = c.uid) AS last_visit "
    "FROM customers c WHERE c.active = 1 AND (? = '' OR c.name LIKE ? ESCAPE '\\' OR c.phone LIKE ? ESCAPE '\\' "
    "OR c.address LIKE ? ESCAPE '\\')")
                               .arg(kBalance);
// The uid settles the order of customers with the same name; without it two pages could repeat one
// of them and miss the other. The ORDER BY stands outside the brackets, where reversedOrder looks
// for it.
const QString kListAll = QStringLiteral("SELECT * FROM (%1) ORDER BY name COLLATE NOCASE, uid").arg(kListBase);
// The wrapping SELECT lets the WHERE use the balance by its name. A remainder under a hundredth,
// such as 0.004 left over from adding fractions, does not count as owed; kCount is given the same
// limit in customersPage, so that total and rows agree.
const QString kListOwing =
    QStringLiteral("SELECT * FROM (%1) WHERE balance > 0.009 ORDER BY balance DESC, name COLLATE NOCASE, uid")
        .arg(kListBase);

// The count and the udhaar of every customer the list holds, from the balances alone: counted
// through the list itself, each customer's visits, spending and last visit were read too (the
// last visit from the sales' rows, not their index) and the rows put in order, which made every
// search typed wait a tenth of a second for its count.
const QString kCountBase = QStringLiteral(
    "SELECT %1 AS balance FROM customers c WHERE c.active = 1 AND (? = '' OR c.name LIKE ? ESCAPE '\\' OR c.phone "
    "LIKE ? ESCAPE '\\' OR c.address LIKE ? ESCAPE '\\')")
                                .arg(kBalance);
// Udhaar is what the customers owe; what some have paid ahead is summed apart, never netted.
const QString kCount = QStringLiteral("SELECT COUNT(*) AS n, IFNULL(%1, 0) AS owed, IFNULL(%2, 0) AS advances FROM (%3)%4")
                           .arg(Repo::owedSumSql(), Repo::advancesSumSql(), QStringLiteral("%1"), QStringLiteral("%2"));

// There is no test of active here, so a customer taken off the list can still be opened, and a
// payment of theirs still shows its balance.
const QString kOne = QStringLiteral("SELECT c.*, %1 AS balance FROM customers c WHERE c.uid = ?").arg(kBalance);

// The LEFT JOINs keep a payment that has no sale, or whose customer or sale row is not found; the
// joined columns are null then. Callers append their WHERE straight to this text, hence the space
// at its end.
const QString kPaymentBase = QStringLiteral(
    "SELECT p.*, c.name AS customer_name, c.phone AS customer_phone, s.no AS sale_no FROM payments p "
    "LEFT JOIN customers c ON c.uid = p.customer_uid LEFT JOIN sales s ON s.uid = p.sale_uid ");

const QString kMiddleDot = QStringLiteral(" \u00B7 ");

// Turns a row of kPaymentBase into what is answered: the amount as a number, and the numbers as
// people read them. Payment 42 made with sale 7 gets the ref "R-00042" and the sale_ref "S-00007";
// one without a sale gets a null sale_ref.
Row paymentOut(const Row& dbRow) {
  Row r = _row(dbRow);
  r.insert(QStringLiteral("amount"), Repo::num(r.value(QStringLiteral("amount"))));
  r.insert(QStringLiteral("ref"), Repo::docNo(QStringLiteral("R"), r.value(QStringLiteral("no"))));
  // Decided by the link on the payment itself and not by the joined sale_no, which is also null
  // when the sale has no number yet; such a sale shows as "S-new".
  const bool withSale = !asStr(r.value(QStringLiteral("sale_uid"))).isEmpty();
  r.insert(QStringLiteral("sale_ref"),
           withSale ? QVariant(Repo::docNo(QStringLiteral("S"), r.value(QStringLiteral("sale_no")))) : QVariant());
  return r;
}

// The values for the four "?" of kListBase and of kCountBase, in their order: the bare text for
// the test against '', then the pattern for name, phone and address. Both statements take the same
// list, so a column added to the search must be added to both and here.
QVariantList searchArgs(const QString& q) {
  const QString pattern = SqlLike::contains(q);
  return {q, pattern, pattern, pattern};
}
}  // namespace

// The filter "udhaar" keeps the customers who owe; any other text gives the whole active list.
// With count the answer also carries the total and the two sums over the whole filtered list, not
// just over the page.
Row Repo::customersPage(const QString& filter, std::optional<qint64> limit, std::optional<qint64> offset,
                        const QString& q, bool count) {
  Db& db = AppDb::db();
  const bool owing = filter == QLatin1String("udhaar");
  // Trimmed, so that a search of spaces alone becomes the empty text and lists everyone.
  const QVariantList args = searchArgs(q.trimmed());
  // Counted first, so that a page nearer the end is read from there.
  Row counted;
  // Fills the two places that kCount left open: the rows to count and the filter on them. With the
  // udhaar filter no balance below zero is left, so the advances come out as 0.
  if (count) counted = db.one(kCount.arg(kCountBase, owing ? QStringLiteral(" WHERE balance > 0.009") : QString()), args);
  // readPage is told not to count, as the total is handed to it. With 120 customers, offset 100
  // and limit 20, it can then read the last 20 rows from the end instead of stepping over the
  // first 100. Without count no total is known, and the page is read from the front.
  Page p = readPage(db, owing ? kListOwing : kListAll, args, false, 50000, limit, offset, {},
                    count ? std::optional<qint64>(counted.value(QStringLiteral("n")).toLongLong()) : std::nullopt);
  // readPage adds up sums only when it counts by itself, so those of the separate count are put in
  // here.
  if (count) {
    p.sums.insert(QStringLiteral("owed"), round2(num(counted.value(QStringLiteral("owed")))));
    p.sums.insert(QStringLiteral("advances"), round2(num(counted.value(QStringLiteral("advances")))));
  }
  QVariantList rows;
  rows.reserve(p.rows.size());
  for (const QVariant& v : p.rows) rows << partyOut(v.toMap(), QStringLiteral("visits"));
  return paged(rows, p.total, p.sums);
}

// The rows alone, without the cost of the count; a caller that needs the total or the sums uses
// customersPage.
QVariantList Repo::customers(const QString& filter, std::optional<qint64> limit, std::optional<qint64> offset,
                             const QString& q) {
  return rowsOf(customersPage(filter, limit, offset, q, false));
}

// An unknown uid is refused with an exception, so callers such as ledger() need not test for an
// empty row.
Row Repo::customer(const QString& uid) {
  const Row r = AppDb::db().one(kOne, {uid});
  if (r.isEmpty()) throw notFound(QStringLiteral("Customer not found"));
  return partyOut(r);
}

// Builds the account of one customer from three sources: the opening balance, the sales as debits
// and the payments as credits. They are the same figures that customerBalanceSql adds up, so an
// opening 500, a sale of 300 and a payment of 200 come to 600 in both. A source added to one must
// be added to the other.
Row Repo::ledger(const QString& customerUid) {
  // Read first, so that an unknown customer ends here and does not get an empty ledger.
  const Row c = customer(customerUid);
  Db& db = AppDb::db();
  QList<Ledger::Line> lines;

  const double opening = num(c.value(QStringLiteral("opening_balance")));
  // The opening balance is dated by the day the customer was entered. Without one it takes "0000",
  // which as text comes before any real date.
  lines << Ledger::opening(asStr(c.value(QStringLiteral("created_at")), QStringLiteral("0000")), opening);

  const QVariantList sales = db.query(
      QStringLiteral("SELECT uid, no, date, total FROM sales WHERE customer_uid = ? ORDER BY rowid"), {customerUid});
  QStringList saleUids;
  for (const QVariant& v : sales) saleUids << v.toMap().value(QStringLiteral("uid")).toString();
  // The summaries of all the sales are fetched in one call, and the loop below looks them up by
  // uid, instead of asking the database again for each sale.
  const QHash<QString, QString> items = _itemsText(saleUids, db);
  for (const QVariant& v : sales) {
    const Row s = v.toMap();
    const QString uid = s.value(QStringLiteral("uid")).toString();
    // A sale raises what the customer owes, so its total is the debit. The number goes in a second
    // time as an integer beside the readable ref; a sale without one gives 0.
    lines << Ledger::Line{Row{{QStringLiteral("date"), s.value(QStringLiteral("date"))},
                              {QStringLiteral("kind"), QStringLiteral("sale")},
                              {QStringLiteral("ref"), docNo(QStringLiteral("S"), s.value(QStringLiteral("no")))},
                              {QStringLiteral("detail"), items.value(uid)},
                              {QStringLiteral("debit"), num(s.value(QStringLiteral("total")))},
                              {QStringLiteral("credit"), 0.0},
                              {QStringLiteral("uid"), uid}},
                          Ledger::Document, qint64(num(s.value(QStringLiteral("no"))))};
  }

  const QVariantList pays = db.query(
      QStringLiteral("SELECT p.uid, p.no, p.date, p.amount, p.method, p.sale_uid, s.no AS sale_no FROM payments p "
                     "LEFT JOIN sales s ON s.uid = p.sale_uid WHERE p.customer_uid = ? ORDER BY p.rowid"),
      {customerUid});
  for (const QVariant& v : pays) {
    const Row p = v.toMap();
    const QString method = asStr(p.value(QStringLiteral("method")), QStringLiteral("cash"));
    // The method comes first, then the sale the payment was made with, if there is one: "cash ·
    // S-00042".
    QStringList detail{method};
    if (!asStr(p.value(QStringLiteral("sale_uid"))).isEmpty())
      detail << docNo(QStringLiteral("S"), p.value(QStringLiteral("sale_no")));
    // The mirror of a sale's line: the amount stands as credit, which lowers what the customer
    // owes.
    lines << Ledger::Line{Row{{QStringLiteral("date"), p.value(QStringLiteral("date"))},
                              {QStringLiteral("kind"), QStringLiteral("payment")},
                              {QStringLiteral("ref"), docNo(QStringLiteral("R"), p.value(QStringLiteral("no")))},
                              {QStringLiteral("detail"), detail.join(kMiddleDot)},
                              {QStringLiteral("method"), method},
                              {QStringLiteral("debit"), 0.0},
                              {QStringLiteral("credit"), num(p.value(QStringLiteral("amount")))},
                              {QStringLiteral("uid"), p.value(QStringLiteral("uid"))}},
                          Ledger::Payment, qint64(num(p.value(QStringLiteral("no"))))};
  }
  return Row{{QStringLiteral("customer"), c}, {QStringLiteral("entries"), Ledger::walk(lines)}};
}

// An empty customer lists the payments of everyone. The dates are a half-open span, from first up
// to but not including end, because stored dates carry a time of day: "2025-01-31 18:00:00" is
// later as text than "2025-01-31", and would be lost by a comparison with the last day itself.
Row Repo::paymentsPage(const QString& customer, const QVariant& from, std::optional<qint64> limit,
                       std::optional<qint64> offset, const QVariant& to, bool count) {
  const auto [first, end] = range(from, to);
  // Payments with the same date and time are put in order by rowid, the later written first, which
  // keeps the pages from overlapping.
  static const QString sql =
      kPaymentBase + QStringLiteral("WHERE p.date >= ? AND p.date < ? AND (? = '' OR p.customer_uid = ?) "
                                    "ORDER BY p.date DESC, p.rowid DESC");
  // The sum runs over all payments of the span and not just the page. It is worked out together
  // with the count, so without count there is no sum.
  const Page p = readPage(AppDb::db(), sql, {first, end, customer, customer}, count, 500, limit, offset,
                          {{QStringLiteral("amount"), QStringLiteral("SUM(amount)")}});
  QVariantList rows;
  rows.reserve(p.rows.size());
  for (const QVariant& v : p.rows) rows << paymentOut(v.toMap());
  return paged(rows, p.total, p.sums);
}

QVariantList Repo::payments(const QString& customer, const QVariant& from, std::optional<qint64> limit,
                            std::optional<qint64> offset, const QVariant& to) {
  return rowsOf(paymentsPage(customer, from, limit, offset, to, false));
}

// One payment as in the list, with the customer's balance as it stands now, not as it was on the
// day of the payment.
Row Repo::payment(const QString& uid) {
  Db& db = AppDb::db();
  const Row found = db.one(kPaymentBase + QStringLiteral("WHERE p.uid = ?"), {uid});
  if (found.isEmpty()) throw notFound(QStringLiteral("Payment not found"));
  Row r = paymentOut(found);
  const QString customerUid = asStr(r.value(QStringLiteral("customer_uid")));
  // Null says that there is no customer to have a balance; 0 is given when the payment names one
  // whose row is not found.
  if (customerUid.isEmpty()) {
    r.insert(QStringLiteral("customer_balance"), QVariant());
  } else {
    const Row c = db.one(kOne, {customerUid});
    r.insert(QStringLiteral("customer_balance"), c.isEmpty() ? 0.0 : round2(num(c.value(QStringLiteral("balance")))));
  }
  return r;
}

// Records money received apart from any sale. The checks of customer, amount, date and account
// come before the number is drawn and the row is written.
Row Repo::addPayment(const Row& body) {
  return _write([&](Txn& t) {
    const QString customerUid = asStr(body.value(QStringLiteral("customer_uid")));
    if (customerUid.isEmpty() ||
        !t.scalar(QStringLiteral("SELECT 1 FROM customers WHERE uid = ?"), {customerUid}).isValid())
      throw notFound(QStringLiteral("Customer not found"));
    // Sign::Any lets a negative figure through to the test below, so that it gets the same plain
    // answer as a missing one. Rounding comes before that test: 0.004 becomes 0 and is refused,
    // instead of being stored as a payment of nothing.
    const double amount = round2(_numberOr0(body, QStringLiteral("amount"), QStringLiteral("Amount"), Sign::Any));
    if (!(amount > 0)) throw badRequest(QStringLiteral("Enter an amount"));
    const QVariant date = _dateIn(body, QStringLiteral("date"));
    const QString account = paymentAccount(t, body.value(QStringLiteral("account_code")));
    // There may be no number to give yet. The payment is then stored with a null one and answered
    // as "R-new".
    const std::optional<qint64> no = t.nextNo(QStringLiteral("payments"));
    const QString now = toDb();
    // The null sale_uid marks a payment that stands by itself, which is what deletePayment asks
    // for before it removes one.
    Row row{{QStringLiteral("no"), no ? QVariant(*no) : QVariant()},
            {QStringLiteral("customer_uid"), customerUid},
            {QStringLiteral("sale_uid"), QVariant()},
            {QStringLiteral("date"), date.isValid() ? date : QVariant(now)},
            {QStringLiteral("amount"), amount},
            {QStringLiteral("method"), asStr(body.value(QStringLiteral("method")), QStringLiteral("cash"))},
            {QStringLiteral("note"), asStr(body.value(QStringLiteral("note")))},
            {QStringLiteral("created_at"), now},
            {QStringLiteral("account_code"), account}};
    const QString uid = t.insert(QStringLiteral("payments"), row);
    return Row{{QStringLiteral("uid"), uid},
               {QStringLiteral("no"), docNo(QStringLiteral("R"), no ? QVariant(*no) : QVariant())}};
  });
}

// Reads the fields that the parties' forms share into a row ready to be written; email is put in
// only where asked for, as the column must exist in the table written to. The opening balance may
// be negative, for a party who had paid ahead.
Row Repo::detail::_party(const Row& form, bool email) {
  const QString name = asStr(form.value(QStringLiteral("name"))).trimmed();
  if (name.isEmpty()) throw badRequest(QStringLiteral("Enter a name"));
  Row r{{QStringLiteral("name"), name}, {QStringLiteral("phone"), asStr(form.value(QStringLiteral("phone"))).trimmed()}};
  if (email) r.insert(QStringLiteral("email"), asStr(form.value(QStringLiteral("email"))).trimmed());
  r.insert(QStringLiteral("address"), asStr(form.value(QStringLiteral("address"))).trimmed());
  r.insert(QStringLiteral("opening_balance"),
           round2(_numberOr0(form, QStringLiteral("opening_balance"), QStringLiteral("Opening balance"), Sign::Any)));
  r.insert(QStringLiteral("note"), asStr(form.value(QStringLiteral("note"))).trimmed());
  // Saving sets this on an update too, so a customer who was taken off the list comes back to it
  // when saved again.
  r.insert(QStringLiteral("active"), 1);
  return r;
}

// An empty uid makes a new customer; any other must exist already and is updated.
Row Repo::saveCustomer(const Row& form, const QString& uid) {
  return _write([&](Txn& t) {
    if (!uid.isEmpty() && !t.scalar(QStringLiteral("SELECT 1 FROM customers WHERE uid = ?"), {uid}).isValid())
      throw notFound(QStringLiteral("Not found."));
    Row row = _party(form, false);
    const QString phone = row.value(QStringLiteral("phone")).toString();
    // The customer's own row is left out, so that an edit which keeps the number passes. Customers
    // off the list still count, as active is not tested. A blank phone is not compared, so many
    // customers may have none.
    if (!phone.isEmpty() &&
        t.scalar(QStringLiteral("SELECT 1 FROM customers WHERE phone = ? AND uid <> ?"), {phone, uid}).isValid())
      throw conflict(QStringLiteral("A customer with this phone number already exists"));
    // Set for a new customer alone: the update below leaves the column as it is, and the ledger
    // dates the opening balance by it.
    if (uid.isEmpty()) {
      row.insert(QStringLiteral("created_at"), toDb());
      return Row{{QStringLiteral("uid"), t.insert(QStringLiteral("customers"), row)}};
    }
    t.update(QStringLiteral("customers"), uid, row);
    return Row{{QStringLiteral("uid"), uid}};
  });
}

Row Repo::deletePayment(const QString& uid) {
  return _write([&](Txn& t) {
    const Row p = t.one(QStringLiteral("SELECT sale_uid FROM payments WHERE uid = ?"), {uid});
    if (p.isEmpty()) throw notFound(QStringLiteral("Payment not found"));
    // A payment made with a sale goes with that sale; removed by itself, it would leave the sale
    // standing as if nothing had been paid on it.
    if (!asStr(p.value(QStringLiteral("sale_uid"))).isEmpty())
      throw badRequest(QStringLiteral("This payment belongs to a sale. Delete the sale instead."));
    t.remove(QStringLiteral("payments"), uid);
    return Row{{QStringLiteral("ok"), true}};
  });
}

Row Repo::deleteCustomer(const QString& uid) {
  return _write([&](Txn& t) {
    // How many sales, payments and quotations name the customer. ?1 is one value used in three
    // places, so the uid is bound once.
    const qint64 uses =
        t.scalar(QStringLiteral("SELECT (SELECT COUNT(*) FROM sales WHERE customer_uid = ?1) + "
                                "(SELECT COUNT(*) FROM payments WHERE customer_uid = ?1) + "
                                "(SELECT COUNT(*) FROM quotations WHERE customer_uid = ?1)"),
                 {uid})
            .toLongLong();
    // Read in the same transaction as the removal, so the balance that decides is the one in force
    // when the customer goes.
    const Row c = t.one(QStringLiteral("SELECT ") + kBalance +
                            QStringLiteral(" AS balance, c.opening_balance AS opening FROM customers c WHERE c.uid = ?"),
                        {uid});
    // The texts are told apart by position: the customer owes, the customer has paid ahead, then
    // the same two for when the opening balance is the cause. Swapping them would give the wrong
    // advice.
    return archiveOrDelete(
        t, QStringLiteral("customers"), uid, uses, num(c.value(QStringLiteral("balance"))),
        num(c.value(QStringLiteral("opening"))),
        {QStringLiteral("This customer still owes you money, so it cannot be deleted. Receive the payment first."),
         QStringLiteral("This customer has paid you in advance, so it cannot be deleted. Sell against the advance, "
                        "or delete the payment that was too much, first."),
         QStringLiteral("This customer still owes you the opening balance, so it cannot be deleted. Receive the "
                        "payment, or edit the opening balance if it was entered by mistake, first."),
         QStringLiteral("This customer has paid you in advance, so it cannot be deleted. Edit the opening balance "
                        "to make the balance zero first.")});
  });
}
