#include <algorithm>
#include <optional>
#include <vector>

#include "data/app_db.h"
#include "data/db.h"
#include "data/repo/medicines.h"
#include "data/repo/reports.h"
#include "data/repo/sales.h"
#include "data/repo/sell_support.h"
#include "data/repo/stock.h"
#include "data/sync_tables.h"

namespace {
// Sums of money are rounded like every other amount, so that float noise never shows.
double money(const QVariant& v) { return Repo::round2(Repo::num(v)); }

struct Owed {
  double sum = 0;
  qint64 customers = 0;
};

// What every active customer owes, from one pass over the sales and one over the payments of
// customers, each grouped before it meets the customers.
Owed customersOwing(Db& db) {
  const Row r = db.one(QStringLiteral(
      "SELECT SUM(CASE WHEN balance > 0.009 THEN balance ELSE 0 END) AS owed, "
      "SUM(CASE WHEN balance > 0.009 THEN 1 ELSE 0 END) AS n FROM (SELECT c.opening_balance + IFNULL(s.total, 0) - "
      "IFNULL(p.amount, 0) AS balance FROM customers c "
      "LEFT JOIN (SELECT customer_uid AS cu, SUM(total) AS total FROM sales WHERE customer_uid IS NOT NULL "
      "GROUP BY customer_uid) s ON s.cu = c.uid "
      "LEFT JOIN (SELECT customer_uid AS cu, SUM(amount) AS amount FROM payments WHERE customer_uid IS NOT NULL "
      "GROUP BY customer_uid) p ON p.cu = c.uid "
      "WHERE c.active = 1)"));
  return {money(r.value(QStringLiteral("owed"))), qint64(Repo::num(r.value(QStringLiteral("n"))))};
}

// The sales figures of one day, or of several added up.
struct DaySums {
  qint64 invoices = 0;
  double revenue = 0, discount = 0, tax = 0, cogs = 0;
  DaySums& operator+=(const DaySums& o) {
    invoices += o.invoices;
    revenue += o.revenue;
    discount += o.discount;
    tax += o.tax;
    cogs += o.cogs;
    return *this;
  }
};

// Every day of [first, end) that had sales, in day order, from one pass over those sales and
// their lines.
QList<std::pair<QString, DaySums>> salesByDay(Db& db, const QString& first, const QString& end) {
  QList<std::pair<QString, DaySums>> out;
  for (const QVariant& v : db.query(
           QStringLiteral("SELECT substr(s.date, 1, 10) AS day, COUNT(*) AS n, SUM(s.total) AS revenue, "
                          "SUM(s.discount) AS discount, SUM(s.tax) AS tax, "
                          "SUM((SELECT SUM(si.qty * si.cost) FROM sale_items si WHERE si.sale_uid = s.uid)) AS cogs "
                          "FROM sales s WHERE s.date >= ? AND s.date < ? GROUP BY day ORDER BY day"),
           {first, end})) {
    const Row r = v.toMap();
    DaySums d;
    d.invoices = qint64(Repo::num(r.value(QStringLiteral("n"))));
    d.revenue = Repo::num(r.value(QStringLiteral("revenue")));
    d.discount = Repo::num(r.value(QStringLiteral("discount")));
    d.tax = Repo::num(r.value(QStringLiteral("tax")));
    d.cogs = Repo::num(r.value(QStringLiteral("cogs")));
    out.append({r.value(QStringLiteral("day")).toString(), d});
  }
  return out;
}

// The days of [first, end) added up.
DaySums within(const QList<std::pair<QString, DaySums>>& days, const QString& first, const QString& end) {
  DaySums sum;
  for (const auto& [day, d] : days)
    if (day >= first && day < end) sum += d;
  return sum;
}

// Sales figures of a period: invoices, revenue, discount, tax, cogs, profit, margin (null
// without revenue) and avg_bill.
Row totalsOf(const DaySums& d) {
  const double revenue = Repo::round2(d.revenue);
  const double tax = Repo::round2(d.tax);
  const double cogs = Repo::round2(d.cogs);
  const double profit = Repo::round2(revenue - tax - cogs);
  return Row{{QStringLiteral("invoices"), d.invoices},
             {QStringLiteral("revenue"), revenue},
             {QStringLiteral("discount"), Repo::round2(d.discount)},
             {QStringLiteral("tax"), tax},
             {QStringLiteral("cogs"), cogs},
             {QStringLiteral("profit"), profit},
             {QStringLiteral("margin"), revenue > 0 ? QVariant(Repo::round2(profit / revenue * 100)) : QVariant()},
             {QStringLiteral("avg_bill"), d.invoices > 0 ? Repo::round2(revenue / d.invoices) : 0.0}};
}

// What the lines of one medicine brought in a period.
struct LineSums {
  double qty = 0, revenue = 0, profit = 0;
};

// The dashboard's sales of [first, end) by day, and the lines of those from `from` on by
// medicine (its uid's bytes), from one pass over those sales and their lines: the figures by
// day and the best sellers each walked the same lines, which is most of the dashboard's read.
// Every sum is added up in the order SQL's own sums over the same index took.
struct SalesWalk {
  QList<std::pair<QString, DaySums>> days;
  QHash<QByteArray, LineSums> medicines;
};

SalesWalk walkSales(Db& db, const QString& first, const QString& end, const QString& from) {
  SalesWalk out;
  // A sale without lines comes once with null lines; a sale's lines come together, in the
  // order of the lines' index, and the sales in the order of their dates' index.
  // Each column costs on every line, so the few that are asked for are worked out here: a line
  // is there when its quantity is (never null in a stored line), and a sale is from `from` on
  // when its day is (a day key compares with a date as the date's first ten characters do).
  DbRows rows = db.rows(QStringLiteral("SELECT s.rowid, substr(s.date, 1, 10), s.total, s.discount, s.tax, "
                                       "si.medicine_uid, si.qty, si.cost, si.amount FROM sales s "
                                       "LEFT JOIN sale_items si ON si.sale_uid = s.uid WHERE s.date >= ? AND s.date < ?"),
                        {first, end});
  const QByteArray fromDay = from.toUtf8();
  QByteArray day;
  bool inDay = false, inSale = false, hasLines = false, inPeriod = false;
  DaySums sums;
  qint64 sale = 0;
  double saleCogs = 0;
  // A sale's cost of goods counts only when it has lines, as SQL's sum of none is null.
  const auto closeSale = [&] {
    if (inSale && hasLines) sums.cogs += saleCogs;
    inSale = false;
  };
  const auto closeDay = [&] {
    closeSale();
    if (inDay) out.days.append({QString::fromUtf8(day), sums});
    inDay = false;
  };
  while (rows.next()) {
    const qint64 rowid = rows.integer(0);
    if (!inSale || rowid != sale) {
      closeSale();
      // The dates' order keeps each day's sales together.
      if (!inDay || rows.bytes(1) != QByteArrayView(day)) {
        closeDay();
        day = rows.bytes(1).toByteArray();
        inPeriod = day >= fromDay;
        inDay = true;
        sums = DaySums();
      }
      sale = rowid;
      inSale = true;
      hasLines = false;
      saleCogs = 0;
      sums.invoices += 1;
      sums.revenue += rows.real(2);
      sums.discount += rows.real(3);
      sums.tax += rows.real(4);
    }
    if (rows.isNull(6)) continue;
    const double qty = rows.real(6), cost = rows.real(7), amount = rows.real(8);
    const double lineCost = qty * cost;
    hasLines = true;
    saleCogs += lineCost;
    if (!inPeriod || rows.isNull(5)) continue;
    // Looked up over the row's own bytes: a key is copied only for a medicine not met before.
    const QByteArrayView uid = rows.bytes(5);
    auto it = out.medicines.find(QByteArray::fromRawData(uid.data(), uid.size()));
    if (it == out.medicines.end()) it = out.medicines.insert(uid.toByteArray(), LineSums());
    LineSums& m = *it;
    m.qty += qty;
    m.revenue += amount;
    m.profit += amount - lineCost;
  }
  closeDay();
  return out;
}

}  // namespace

namespace Repo {
namespace {

// A top medicine as the reports give it.
Row topMedicine(const Row& r) {
  return Row{{QStringLiteral("medicine_uid"), r.value(QStringLiteral("medicine_uid"))},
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

// The sales by category and the n top medicines of [first, end), from one pass over the sales'
// lines: each asked apart, the lines were read and grouped twice, the most of a report's reads.
// Categories in order of revenue, then name; a medicine without one (or with one since gone)
// under "No category".
std::pair<QVariantList, QVariantList> categoriesAndTop(const QString& first, const QString& end, int n) {
  QVariantList categories, top;
  for (const QVariant& v : AppDb::db().query(
           QStringLiteral(
               "WITH x AS MATERIALIZED (SELECT si.medicine_uid AS mu, SUM(si.qty) AS qty, SUM(si.amount) AS revenue, "
               "SUM(si.amount - si.qty * si.cost) AS profit FROM sales s JOIN sale_items si ON si.sale_uid = s.uid "
               "WHERE s.date >= ? AND s.date < ? GROUP BY si.medicine_uid), "
               "y AS (SELECT x.*, m.name AS name, m.unit AS unit, m.pack_unit AS pack_unit, m.pack_size AS pack_size, "
               "m.strip_size AS strip_size, m.strip_unit AS strip_unit, m.category_uid AS cu "
               "FROM x JOIN medicines m ON m.uid = x.mu) "
               "SELECT * FROM (SELECT 0 AS part, ROW_NUMBER() OVER (ORDER BY SUM(y.revenue) DESC, "
               "c.name COLLATE NOCASE) AS place, c.name AS category, NULL AS medicine_uid, NULL AS name, NULL AS unit, "
               "NULL AS pack_unit, NULL AS pack_size, NULL AS strip_size, NULL AS strip_unit, SUM(y.qty) AS qty, "
               "SUM(y.revenue) AS revenue, SUM(y.profit) AS profit "
               "FROM y LEFT JOIN categories c ON c.uid = y.cu GROUP BY c.name) "
               "UNION ALL SELECT * FROM (SELECT 1, ROW_NUMBER() OVER (ORDER BY y.revenue DESC, y.name COLLATE NOCASE) "
               "AS place, NULL, y.mu, y.name, y.unit, y.pack_unit, y.pack_size, y.strip_size, y.strip_unit, y.qty, "
               "y.revenue, y.profit FROM y) WHERE place <= ? ORDER BY part, place"),
           {first, end, n})) {
    const Row r = v.toMap();
    if (r.value(QStringLiteral("part")).toInt() == 1) {
      top << topMedicine(r);
      continue;
    }
    categories << Row{{QStringLiteral("category"), asStr(r.value(QStringLiteral("category")), QStringLiteral("No category"))},
                      {QStringLiteral("qty"), money(r.value(QStringLiteral("qty")))},
                      {QStringLiteral("revenue"), money(r.value(QStringLiteral("revenue")))},
                      {QStringLiteral("profit"), money(r.value(QStringLiteral("profit")))}};
  }
  return {categories, top};
}

// How SQL's NOCASE orders two texts: ASCII letters folded, byte by byte, then the shorter first.
int nocaseCompare(QByteArrayView a, QByteArrayView b) {
  const qsizetype n = std::min(a.size(), b.size());
  for (qsizetype i = 0; i < n; ++i) {
    const auto fold = [](char c) { return uchar(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c); };
    const uchar x = fold(a[i]), y = fold(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// The n medicines of `sold` that brought the most revenue, as the report gives its top medicines: the
// most revenue first, then by name; a medicine no longer on file is left out. Only the best
// sellers' rows are looked up, a few at a time from the top, every tie of the last one with
// them.
QVariantList bestSellers(const QHash<QByteArray, LineSums>& sold, int n) {
  struct Seller {
    QByteArray uid;
    LineSums sums;
    Row medicine;
    QVariant name;
  };
  std::vector<Seller> ranked;
  ranked.reserve(size_t(sold.size()));
  for (auto it = sold.cbegin(); it != sold.cend(); ++it) ranked.push_back(Seller{it.key(), it.value(), {}, {}});
  std::sort(ranked.begin(), ranked.end(), [](const Seller& a, const Seller& b) {
    return a.sums.revenue != b.sums.revenue ? a.sums.revenue > b.sums.revenue : a.uid < b.uid;
  });
  std::vector<Seller> found;
  size_t next = 0;
  while (next < ranked.size() && qsizetype(found.size()) < n) {
    size_t until = std::min(ranked.size(), next + size_t(n) * 2);
    while (until < ranked.size() && ranked[until].sums.revenue == ranked[until - 1].sums.revenue) ++until;
    QStringList uids;
    for (size_t i = next; i < until; ++i) uids << QString::fromUtf8(ranked[i].uid);
    QHash<QByteArray, std::pair<Row, QVariant>> rows;
    DbRows r = AppDb::db().rows(
        QStringLiteral("SELECT uid, name, unit, pack_unit, pack_size, strip_size, strip_unit FROM medicines "
                       "WHERE uid IN (SELECT value FROM json_each(?))"),
        {detail::jsonList(uids)});
    while (r.next())
      rows.insert(r.bytes(0).toByteArray(),
                  {Row{{QStringLiteral("name"), r.value(1)},
                       {QStringLiteral("unit"), r.value(2)},
                       {QStringLiteral("pack_unit"), asStr(r.value(3))},
                       {QStringLiteral("pack_size"), packOf(r.value(4))},
                       {QStringLiteral("strip_size"), packOf(r.value(5))},
                       {QStringLiteral("strip_unit"), asStr(r.value(6))}},
                   r.value(1)});
    for (size_t i = next; i < until; ++i) {
      const auto it = rows.constFind(ranked[i].uid);
      if (it == rows.constEnd()) continue;
      ranked[i].medicine = it->first;
      ranked[i].name = it->second;
      found.push_back(std::move(ranked[i]));
    }
    next = until;
  }
  // Within equal revenue by name as SQL orders it: no name first, then NOCASE; the uid last.
  std::stable_sort(found.begin(), found.end(), [](const Seller& a, const Seller& b) {
    if (a.sums.revenue != b.sums.revenue) return a.sums.revenue > b.sums.revenue;
    if (a.name.isNull() != b.name.isNull()) return a.name.isNull();
    return nocaseCompare(a.name.toString().toUtf8(), b.name.toString().toUtf8()) < 0;
  });
  QVariantList out;
  for (qsizetype i = 0; i < qsizetype(found.size()) && i < n; ++i) {
    Row m = found[size_t(i)].medicine;
    m.insert(QStringLiteral("medicine_uid"), QString::fromUtf8(found[size_t(i)].uid));
    m.insert(QStringLiteral("qty"), money(found[size_t(i)].sums.qty));
    m.insert(QStringLiteral("revenue"), money(found[size_t(i)].sums.revenue));
    m.insert(QStringLiteral("profit"), money(found[size_t(i)].sums.profit));
    out << m;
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
  const QString before = addDays(first, -n);

  // One pass over both periods gives today, the two periods, the series and the best sellers.
  const SalesWalk walk = walkSales(db, before, tomorrow, first);
  const QList<std::pair<QString, DaySums>>& byDay = walk.days;
  const DaySums todaySums = within(byDay, today, tomorrow);
  QHash<QString, DaySums> dayOf;
  for (const auto& [day, d] : byDay) dayOf.insert(day, d);
  QVariantList series;
  series.reserve(n);
  for (int i = 0; i < n; ++i) {
    const QString day = addDays(first, i);
    const DaySums d = dayOf.value(day);
    series << Row{{QStringLiteral("day"), day},
                  {QStringLiteral("total"), round2(d.revenue)},
                  {QStringLiteral("count"), d.invoices}};
  }

  // What does not hang on the period (what customers owe, the stock, the latest sales) is read
  // again only once the file has changed or the day has turned: a new period of the same day
  // reads its own sales alone.
  struct Steady {
    Db::Mark mark;
    QString today;
    Owed owed;
    Row inventory;
    QVariantList recent;
  };
  thread_local std::optional<Steady> steady;
  // Marked before reading: a write that lands while these are read leaves a later mark, and the
  // next read reads them again rather than keep what may have missed it.
  const Db::Mark mark = db.mark();
  if (!steady || steady->mark != mark || steady->today != today) {
    steady.reset();
    Owed owed = customersOwing(db);
    Row inventory = inventorySummary();
    QVariantList recent = sales(6);
    steady = Steady{mark, today, owed, std::move(inventory), std::move(recent)};
  }
  const Owed& owed = steady->owed;
  return Row{{QStringLiteral("today_sales"), round2(todaySums.revenue)},
             {QStringLiteral("today_invoices"), todaySums.invoices},
             {QStringLiteral("period_days"), n},
             {QStringLiteral("period"), totalsOf(within(byDay, first, tomorrow))},
             {QStringLiteral("previous"), totalsOf(within(byDay, before, first))},
             {QStringLiteral("udhaar"), owed.sum},
             {QStringLiteral("udhaar_customers"), owed.customers},
             {QStringLiteral("inventory"), steady->inventory},
             {QStringLiteral("top_medicines"), bestSellers(walk.medicines, 5)},
             {QStringLiteral("series"), series},
             {QStringLiteral("recent"), steady->recent}};
}

Row Repo::report(const QVariant& from, const QVariant& to) {
  Db& db = AppDb::db();
  const auto [first, end] = range(from, to);
  const QVariantList span{first, end};

  const auto [categories, top] = categoriesAndTop(first, end, 15);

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

  // One pass by day gives the totals, the days and the counter's figures.
  const QList<std::pair<QString, DaySums>> days = salesByDay(db, first, end);
  QVariantList byDay;
  DaySums sold;
  for (const auto& [day, d] : days) {
    byDay << Row{{QStringLiteral("day"), day},
                 {QStringLiteral("count"), d.invoices},
                 {QStringLiteral("total"), round2(d.revenue)}};
    sold += d;
  }
  QVariantList staff;
  if (sold.invoices > 0)
    staff << Row{{QStringLiteral("staff"), QStringLiteral("This device")},
                 {QStringLiteral("invoices"), sold.invoices},
                 {QStringLiteral("total"), round2(sold.revenue)}};

  return Row{{QStringLiteral("from"), first},
             {QStringLiteral("to"), end},
             {QStringLiteral("totals"), totalsOf(sold)},
             {QStringLiteral("top_medicines"), top},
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

Row Repo::setAsideCounts() {
  Db& db = AppDb::db();
  Row out;
  for (const char* table : {"medicines", "customers", "suppliers"}) {
    qint64 n = 0;
    try {
      n = db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE active IS NOT 1").arg(QLatin1String(table)))
              .toLongLong();
    } catch (const DbError&) {
      n = 0;
    }
    out.insert(QLatin1String(table), n);
  }
  return out;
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
