/*
 * Runs hand-written SQL and hands each result row to a small callback, which either adds to a set
 * of stock figures or passes the row to a fold. A full report reads the sales by day, the
 * medicines and categories, the payments and the purchases of one period, then the stock as of a
 * given day. Periods include their first day and exclude their end. The read of top medicines
 * alone stands apart and is not a step of the full report.
 */
#pragma once
// The least work of the report's and the stock figures' reads against SQLite's C API, shared by
// the repository's benchmark and the screens' benchmark, which prints a report over all history
// beside the time of these reads alone.
#include <QDate>
#include <algorithm>
#include <cmath>
#include <string_view>

#include "data/repo/frame.h"
#include "raw_sqlite.h"

namespace rawsql {

// Rounds to two decimals, halves away from zero: 1.125 becomes 1.13 and -1.125 becomes -1.13.
inline double r2(double v) { return std::round(v * 100.0) / 100.0; }

// The values and batch counts come from the walk over the batches, the last three counts before
// alertDays from the walk over the medicines. alertDays stays 60 when the setting has no row.
struct RawStock {
  double stockValue = 0, retailValue = 0, expiredValue = 0;
  qint64 batches = 0, expiring = 0, expiredBatches = 0, medicines = 0, low = 0, out = 0, alertDays = 60;
};

// The shop's stock figures: one walk over the stock table for the batches, one over the active
// medicines for their counts.
inline void rawStock(Statements& s, const QByteArray& today, RawStock& out) {
  // The figures are built by adding, so a reused struct must start from zero.
  out = RawStock();
  s("SELECT value FROM settings WHERE key = 'expiry_alert_days'").each([&](sqlite3_stmt* st) {
    // A stored 3 counts as 7 days and a stored 500 as 365.
    out.alertDays = std::clamp<qint64>(integer(st, 0), 7, 365);
  });
  // With today 2024-05-01 and 60 days this is 2024-06-30. The views below point into this array
  // and into today, so both must outlive the walk.
  const QByteArray alertEnd =
      QDate::fromString(QString::fromLatin1(today), Qt::ISODate).addDays(out.alertDays).toString(Qt::ISODate).toLatin1();
  const std::string_view t(today.constData(), size_t(today.size())), end(alertEnd.constData(), size_t(alertEnd.size()));
  // A batch without a price above zero is valued at its medicine's price. The left join keeps a
  // batch whose medicine has no row.
  s("SELECT b.expiry, b.cost, CASE WHEN b.price > 0 THEN b.price ELSE m.price END, SUM(bs.qty) FROM batch_stock bs "
    "JOIN batches b ON b.uid = bs.batch_uid LEFT JOIN medicines m ON m.uid = b.medicine_uid GROUP BY bs.batch_uid")
      .each([&](sqlite3_stmt* st) {
        // Rounded before the test, so a remainder such as 0.004 counts as no stock.
        const double q = r2(real(st, 3));
        if (q <= 0) return;
        // A NULL expiry gives a view of length zero, the same as an empty one. The text belongs to
        // SQLite and holds for this row only, so it is not kept.
        const std::string_view e(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                                 size_t(sqlite3_column_bytes(st, 0)));
        if (e.empty() || e >= t) {
          out.stockValue += q * real(st, 1);
          out.retailValue += q * real(st, 2);
          ++out.batches;
          // The end day is included and undated batches are not. In the example above, 2024-06-30
          // counts here and 2024-07-01 does not.
          if (!e.empty() && e <= end) ++out.expiring;
        } else {
          ++out.expiredBatches;
          out.expiredValue += q * real(st, 1);
        }
      });
  // Expired batches are left out of the quantity. A medicine with no other batches still yields a
  // row, with a NULL sum, so it is counted too.
  s("SELECT m.reorder_level, (SELECT SUM(bs.qty) FROM batches b JOIN batch_stock bs ON bs.batch_uid = b.uid "
    "WHERE b.medicine_uid = m.uid AND (b.expiry IS NULL OR b.expiry = '' OR b.expiry >= ?)) "
    "FROM medicines m WHERE m.active = 1")
      .bind(1, QString::fromLatin1(today))
      .each([&](sqlite3_stmt* st) {
        const double q = r2(real(st, 1));
        ++out.medicines;
        // A quantity equal to the reorder level is already low. A medicine with none left and a
        // level of 10 counts as both low and out.
        if (q <= real(st, 0)) ++out.low;
        if (q <= 0) ++out.out;
      });
  // Rounded once, after the adding, so the rounding of single batches does not pile up.
  out.stockValue = r2(out.stockValue);
  out.retailValue = r2(out.retailValue);
  out.expiredValue = r2(out.expiredValue);
}

// Sales by day over [first, end), with the cost of what they sold.
inline void rawDays(Statements& s, const QString& first, const QString& end, rawsql::Fold& f) {
  // The cost comes from a subquery for each sale. Joining the lines instead would count a sale of
  // three lines three times, in its totals as well.
  s("SELECT substr(s.date, 1, 10), COUNT(*), SUM(s.total), SUM(s.discount), SUM(s.tax), "
    "SUM((SELECT SUM(qty * cost) FROM sale_items WHERE sale_uid = s.uid)) FROM sales s "
    "WHERE s.date >= ? AND s.date < ? GROUP BY 1")
      .bind(1, first)
      .bind(2, end)
      .each([&](sqlite3_stmt* st) { f.row(st); });
}

// The limit applies before the join, so names are looked up for at most n medicines.
inline void rawTop(Statements& s, const QString& first, const QString& end, int n, rawsql::Fold& f) {
  s("SELECT m.name, m.unit, m.pack_unit, m.pack_size, m.strip_size, m.strip_unit, x.* FROM "
    "(SELECT si.medicine_uid AS mu, SUM(si.qty), SUM(si.amount) AS revenue, SUM(si.amount - si.qty * "
    "si.cost) FROM sales s JOIN sale_items si ON si.sale_uid = s.uid WHERE s.date >= ? AND s.date < ? "
    "GROUP BY si.medicine_uid ORDER BY revenue DESC LIMIT ?) x JOIN medicines m ON m.uid = x.mu")
      .bind(1, first)
      .bind(2, end)
      .bind(3, n)
      .each([&](sqlite3_stmt* st) { f.row(st); });
}

inline void rawReport(Statements& s, const QString& first, const QString& end, const QByteArray& todayKey) {
  rawsql::Fold f;
  rawDays(s, first, end, f);
  // The top medicines and the sales by category from one grouping of the lines by medicine.
  s("WITH x AS MATERIALIZED (SELECT si.medicine_uid AS mu, SUM(si.qty) AS q, SUM(si.amount) AS r, "
    "SUM(si.amount - si.qty * si.cost) AS p FROM sales s JOIN sale_items si ON si.sale_uid = s.uid "
    "WHERE s.date >= ? AND s.date < ? GROUP BY 1), "
    "y AS (SELECT x.*, m.name, m.unit, m.pack_unit, m.pack_size, m.strip_size, m.strip_unit, m.category_uid AS cu "
    "FROM x JOIN medicines m ON m.uid = x.mu) "
    "SELECT * FROM (SELECT 0, c.name, NULL, NULL, NULL, NULL, NULL, SUM(y.q), SUM(y.r) AS revenue, SUM(y.p) "
    "FROM y LEFT JOIN categories c ON c.uid = y.cu GROUP BY c.name ORDER BY revenue DESC) "
    "UNION ALL SELECT * FROM (SELECT 1, name, unit, pack_unit, pack_size, strip_size, strip_unit, q, r, p FROM y "
    "ORDER BY r DESC LIMIT ?)")
      .bind(1, first)
      .bind(2, end)
      .bind(3, 15)
      .each([&](sqlite3_stmt* st) { f.row(st); });
  s("SELECT method, COUNT(*), SUM(amount) FROM payments WHERE date >= ? AND date < ? GROUP BY method")
      .bind(1, first)
      .bind(2, end)
      .each([&](sqlite3_stmt* st) { f.row(st); });
  // An aggregate without grouping returns one row even for a period with no purchases, with a
  // count of 0 and NULL sums.
  s("SELECT COUNT(*), SUM(total), SUM(paid) FROM purchases WHERE date >= ? AND date < ?")
      .bind(1, first)
      .bind(2, end)
      .each([&](sqlite3_stmt* st) { f.row(st); });
  s("SELECT SUM(amount) FROM supplier_payments WHERE date >= ? AND date < ?")
      .bind(1, first)
      .bind(2, end)
      .each([&](sqlite3_stmt* st) { f.row(st); });
  RawStock stock;
  rawStock(s, todayKey, stock);
}

}  // namespace rawsql
