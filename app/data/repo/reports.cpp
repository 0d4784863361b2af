#include "data/app_db.h"
#include "data/db.h"
#include "data/repo/medicines.h"
#include "data/repo/reports.h"
#include "data/repo/sales.h"
#include "data/repo/stock.h"
#include "data/sync_tables.h"

namespace {
// Sums of money are rounded like every other amount, so that float noise never shows.
double money(const QVariant& v) { return Repo::round2(Repo::num(v)); }

struct Owed {
  double sum = 0;
  qint64 customers = 0;
};

Owed customersOwing(Db& db) {
  const Row r = db.one(QStringLiteral(
      "SELECT SUM(CASE WHEN balance > 0.009 THEN balance ELSE 0 END) AS owed, "
      "SUM(CASE WHEN balance > 0.009 THEN 1 ELSE 0 END) AS n FROM (SELECT c.opening_balance + "
      "IFNULL((SELECT SUM(s.total) FROM sales s WHERE s.customer_uid = c.uid), 0) - "
      "IFNULL((SELECT SUM(p.amount) FROM payments p WHERE p.customer_uid = c.uid), 0) AS balance "
      "FROM customers c WHERE c.active = 1)"));
  return {money(r.value(QStringLiteral("owed"))), qint64(Repo::num(r.value(QStringLiteral("n"))))};
}
}  // namespace

namespace Repo {
namespace {

// Sales figures of the dates in [first, end): invoices, revenue, discount, tax, cogs, profit,
// margin (null without revenue) and avg_bill.
Row periodTotals(const QString& first, const QString& end) {
  const Row r = AppDb::db().one(
      QStringLiteral("SELECT COUNT(*) AS invoices, SUM(total) AS revenue, SUM(discount) AS discount, SUM(tax) AS tax, "
                     "(SELECT SUM(si.qty * si.cost) FROM sale_items si JOIN sales s2 ON s2.uid = si.sale_uid "
                     "WHERE s2.date >= ?1 AND s2.date < ?2) AS cogs "
                     "FROM sales WHERE date >= ?1 AND date < ?2"),
      {first, end});
  const qint64 invoices = qint64(num(r.value(QStringLiteral("invoices"))));
  const double revenue = money(r.value(QStringLiteral("revenue")));
  const double tax = money(r.value(QStringLiteral("tax")));
  const double cogs = money(r.value(QStringLiteral("cogs")));
  const double profit = round2(revenue - tax - cogs);
  return Row{{QStringLiteral("invoices"), invoices},
             {QStringLiteral("revenue"), revenue},
             {QStringLiteral("discount"), money(r.value(QStringLiteral("discount")))},
             {QStringLiteral("tax"), tax},
             {QStringLiteral("cogs"), cogs},
             {QStringLiteral("profit"), profit},
             {QStringLiteral("margin"), revenue > 0 ? QVariant(round2(profit / revenue * 100)) : QVariant()},
             {QStringLiteral("avg_bill"), invoices > 0 ? round2(revenue / invoices) : 0.0}};
}

// The n medicines that brought the most revenue in [first, end).
QVariantList topMedicines(const QString& first, const QString& end, int n) {
  QVariantList out;
  for (const QVariant& v : AppDb::db().query(
           QStringLiteral("SELECT si.medicine_uid AS medicine_uid, m.name AS name, m.unit AS unit, "
                          "m.pack_unit AS pack_unit, m.pack_size AS pack_size, m.strip_size AS strip_size, "
                          "m.strip_unit AS strip_unit, SUM(si.qty) AS qty, SUM(si.amount) AS revenue, "
                          "SUM(si.amount - si.qty * si.cost) AS profit "
                          "FROM sale_items si JOIN sales s ON s.uid = si.sale_uid "
                          "JOIN medicines m ON m.uid = si.medicine_uid WHERE s.date >= ? AND s.date < ? "
                          "GROUP BY si.medicine_uid ORDER BY revenue DESC, m.name COLLATE NOCASE LIMIT ?"),
           {first, end, n})) {
    const Row r = v.toMap();
    out << Row{{QStringLiteral("medicine_uid"), r.value(QStringLiteral("medicine_uid"))},
               {QStringLiteral("name"), r.value(QStringLiteral("name"))},
               {QStringLiteral("unit"), r.value(QStringLiteral("unit"))},
               {QStringLiteral("pack_unit"), asStr(r.value(QStringLiteral("pack_unit")))},
               {QStringLiteral("pack_size"), packOf(r.value(QStringLiteral("pack_size")))},
               {QStringLiteral("strip_size"), packOf(r.value(QStringLiteral("strip_size")))},
               {QStringLiteral("strip_unit"), asStr(r.value(QStringLiteral("strip_unit")))},
               {QStringLiteral("qty"), money(r.value(QStringLiteral("qty")))},
               {QStringLiteral("revenue"), money(r.value(QStringLiteral("revenue")))},
               {QStringLiteral("profit"), money(r.value(QStringLiteral("profit")))}};
  }
  return out;
}

}  // namespace
}  // namespace Repo

Row Repo::dashboard(int days) {
  const int n = (days == 7 || days == 30 || days == 90) ? days : 30;
  Db& db = AppDb::db();
  const QString today = todayKey();
  const QString tomorrow = addDays(today, 1);
  const QString first = addDays(today, 1 - n);

  const Row todayRow =
      db.one(QStringLiteral("SELECT COUNT(*) AS n, SUM(total) AS total FROM sales WHERE date >= ? AND date < ?"),
             {today, tomorrow});

  QHash<QString, Row> byDay;
  for (const QVariant& v : db.query(
           QStringLiteral("SELECT substr(date, 1, 10) AS day, COUNT(*) AS n, SUM(total) AS total FROM sales "
                          "WHERE date >= ? AND date < ? GROUP BY day"),
           {first, tomorrow})) {
    const Row r = v.toMap();
    byDay.insert(r.value(QStringLiteral("day")).toString(), r);
  }
  QVariantList series;
  series.reserve(n);
  for (int i = 0; i < n; ++i) {
    const QString day = addDays(first, i);
    const Row r = byDay.value(day);
    series << Row{{QStringLiteral("day"), day},
                  {QStringLiteral("total"), money(r.value(QStringLiteral("total")))},
                  {QStringLiteral("count"), qint64(num(r.value(QStringLiteral("n"))))}};
  }

  const Owed owed = customersOwing(db);
  return Row{{QStringLiteral("today_sales"), money(todayRow.value(QStringLiteral("total")))},
             {QStringLiteral("today_invoices"), qint64(num(todayRow.value(QStringLiteral("n"))))},
             {QStringLiteral("period_days"), n},
             {QStringLiteral("period"), periodTotals(first, tomorrow)},
             {QStringLiteral("previous"), periodTotals(addDays(first, -n), first)},
             {QStringLiteral("udhaar"), owed.sum},
             {QStringLiteral("udhaar_customers"), owed.customers},
             {QStringLiteral("inventory"), inventorySummary()},
             {QStringLiteral("top_medicines"), topMedicines(first, tomorrow, 5)},
             {QStringLiteral("series"), series},
             {QStringLiteral("recent"), sales(6)}};
}

Row Repo::report(const QVariant& from, const QVariant& to) {
  Db& db = AppDb::db();
  const auto [first, end] = range(from, to);
  const QVariantList span{first, end};

  QVariantList categories;
  for (const QVariant& v : db.query(
           QStringLiteral("SELECT c.name AS category, SUM(si.qty) AS qty, SUM(si.amount) AS revenue, "
                          "SUM(si.amount - si.qty * si.cost) AS profit FROM sale_items si "
                          "JOIN sales s ON s.uid = si.sale_uid JOIN medicines m ON m.uid = si.medicine_uid "
                          "LEFT JOIN categories c ON c.uid = m.category_uid WHERE s.date >= ? AND s.date < ? "
                          "GROUP BY c.name ORDER BY revenue DESC, c.name COLLATE NOCASE"),
           span)) {
    const Row r = v.toMap();
    categories << Row{{QStringLiteral("category"), asStr(r.value(QStringLiteral("category")), QStringLiteral("No category"))},
                      {QStringLiteral("qty"), money(r.value(QStringLiteral("qty")))},
                      {QStringLiteral("revenue"), money(r.value(QStringLiteral("revenue")))},
                      {QStringLiteral("profit"), money(r.value(QStringLiteral("profit")))}};
  }

  QVariantList moneyIn;
  for (const QVariant& v : db.query(
           QStringLiteral("SELECT IFNULL(method, 'cash') AS method, COUNT(*) AS n, SUM(amount) AS amount FROM payments "
                          "WHERE date >= ? AND date < ? GROUP BY IFNULL(method, 'cash') ORDER BY amount DESC, method"),
           span)) {
    const Row r = v.toMap();
    moneyIn << Row{{QStringLiteral("method"), r.value(QStringLiteral("method"))},
                   {QStringLiteral("count"), qint64(num(r.value(QStringLiteral("n"))))},
                   {QStringLiteral("amount"), money(r.value(QStringLiteral("amount")))}};
  }

  const Row bought = db.one(QStringLiteral("SELECT COUNT(*) AS n, SUM(total) AS total, SUM(paid) AS paid FROM purchases "
                                           "WHERE date >= ? AND date < ?"),
                            span);
  const QVariant supplierPaid = db.scalar(
      QStringLiteral("SELECT SUM(amount) FROM supplier_payments WHERE date >= ? AND date < ?"), span);

  QVariantList byDay;
  for (const QVariant& v : db.query(
           QStringLiteral("SELECT substr(date, 1, 10) AS day, COUNT(*) AS n, SUM(total) AS total FROM sales "
                          "WHERE date >= ? AND date < ? GROUP BY day ORDER BY day"),
           span)) {
    const Row r = v.toMap();
    byDay << Row{{QStringLiteral("day"), r.value(QStringLiteral("day"))},
                 {QStringLiteral("count"), qint64(num(r.value(QStringLiteral("n"))))},
                 {QStringLiteral("total"), money(r.value(QStringLiteral("total")))}};
  }

  const Row sold =
      db.one(QStringLiteral("SELECT COUNT(*) AS n, SUM(total) AS total FROM sales WHERE date >= ? AND date < ?"), span);
  QVariantList staff;
  if (num(sold.value(QStringLiteral("n"))) > 0)
    staff << Row{{QStringLiteral("staff"), QStringLiteral("This device")},
                 {QStringLiteral("invoices"), qint64(num(sold.value(QStringLiteral("n"))))},
                 {QStringLiteral("total"), money(sold.value(QStringLiteral("total")))}};

  return Row{{QStringLiteral("from"), first},
             {QStringLiteral("to"), end},
             {QStringLiteral("totals"), periodTotals(first, end)},
             {QStringLiteral("top_medicines"), topMedicines(first, end, 15)},
             {QStringLiteral("categories"), categories},
             {QStringLiteral("staff"), staff},
             {QStringLiteral("money_in"), moneyIn},
             {QStringLiteral("purchases"),
              Row{{QStringLiteral("count"), qint64(num(bought.value(QStringLiteral("n"))))},
                  {QStringLiteral("total"), money(bought.value(QStringLiteral("total")))},
                  {QStringLiteral("paid_at_purchase"), money(bought.value(QStringLiteral("paid")))}}},
             {QStringLiteral("supplier_paid"), money(supplierPaid)},
             {QStringLiteral("by_day"), byDay},
             {QStringLiteral("stock"), inventorySummary()}};
}

Row Repo::counts() {
  Db& db = AppDb::db();
  Row out;
  for (const SyncTable& t : syncTables()) {
    qint64 n = 0;
    try {
      // Table names come from the fixed synced-table list.
      n = db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(t.name)).toLongLong();
    } catch (const DbError&) {
      n = 0;
    }
    out.insert(t.name, n);
  }
  return out;
}
