// Stock batches and moves: a batch holds the sum of its moves, kept per batch by the stock table.
#include <QDate>
#include <QHash>
#include <QMutex>
#include <QVarLengthArray>
#include <algorithm>
#include <cmath>
#include <vector>

#include "data/repo/detail.h"
#include "data/repo/medicines.h"
#include "data/repo/sell_support.h"
#include "data/repo/sql_like.h"
#include "data/repo/stock.h"

using namespace Repo::detail;

namespace {

const QString kBatchStock = QStringLiteral("IFNULL(") + _batchStock(QStringLiteral("b.uid")) + QStringLiteral(", 0)");

// SQL's ROUND(x, 2) of each figure, in their order: fifty to a statement, as one a step costs
// more than its rounding.
std::vector<double> sqlRounded(Db& db, const std::vector<double>& figures) {
  constexpr int kAtOnce = 50;
  static const QString sql = [] {
    QStringList each;
    for (int i = 1; i <= kAtOnce; ++i) each << QStringLiteral("ROUND(?%1, 2)").arg(i);
    return QStringLiteral("SELECT ") + each.join(QStringLiteral(", "));
  }();
  std::vector<double> out;
  out.reserve(figures.size());
  for (size_t i = 0; i < figures.size(); i += kAtOnce) {
    QVariantList args;
    for (size_t k = i; k < i + kAtOnce; ++k) args << (k < figures.size() ? figures[k] : 0.0);
    DbRows r = db.rows(sql, args);
    if (!r.next()) throw DbError(QStringLiteral("no rounding was answered"));
    for (size_t k = i; k < std::min(figures.size(), i + kAtOnce); ++k) out.push_back(r.real(int(k - i)));
  }
  return out;
}

// The expiry flags of one batch against today. Reads thousands of rows a load, so the day is
// taken apart by hand; the rule is _expiryKey's and _daysLeft's: a YYYY-MM-DD start, a real day.
struct ExpiryFlags {
  explicit ExpiryFlags(const QString& today, int alertDays)
      : _today(today), _todayDate(QDate::fromString(today, QStringLiteral("yyyy-MM-dd"))), _alertDays(alertDays) {}

  void into(Row& r, const QVariant& expiry) const {
    const QString key = keyOf(expiry);
    QVariant left;
    if (!key.isEmpty() && _todayDate.isValid()) {
      const QDate e(key.left(4).toInt(), key.mid(5, 2).toInt(), key.mid(8, 2).toInt());
      if (e.isValid()) left = qint64(_todayDate.daysTo(e));
    }
    r.insert(QStringLiteral("expired"), !key.isEmpty() && key < _today);
    r.insert(QStringLiteral("days_left"), left);
    r.insert(QStringLiteral("expiring"),
             !key.isEmpty() && key >= _today && left.isValid() && left.toLongLong() <= _alertDays);
  }

private:
  static QString keyOf(const QVariant& v) {
    QString s = asStr(v).trimmed();
    if (s.size() > 10) s.truncate(10);
    if (s.size() != 10 || s[4] != QLatin1Char('-') || s[7] != QLatin1Char('-')) return {};
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
      if (s[i] < QLatin1Char('0') || s[i] > QLatin1Char('9')) return {};
    return s;
  }

  QString _today;
  QDate _todayDate;
  int _alertDays;
};

Row readBatches(const Repo::BatchQuery& a) {
  Db& db = AppDb::db();
  const int days = Repo::alertDays(db);
  const QString today = Repo::todayKey();
  QString where;
  QVariantList args;
  if (a.filter == QLatin1String("expiring")) {
    where += QStringLiteral(" AND b.expiry >= ? AND b.expiry <= ?");
    args << today << Repo::addDays(today, days);
  } else if (a.filter == QLatin1String("expired")) {
    where += QStringLiteral(" AND b.expiry <> '' AND b.expiry < ?");
    args << today;
  }
  if (!a.medicine.isEmpty()) {
    where += QStringLiteral(" AND b.medicine_uid = ?");
    args << a.medicine;
  }
  const QString q = a.q.trimmed();
  if (!q.isEmpty()) {
    where += QStringLiteral(" AND (m.name LIKE ? ESCAPE '\\' OR b.batch_no LIKE ? ESCAPE '\\')");
    const QString pat = SqlLike::contains(q);
    args << pat << pat;
  }
  const QString inner = QStringLiteral(
                            "SELECT b.*, m.name AS name, m.unit AS unit, m.pack_unit AS pack_unit, m.strip_unit AS strip_unit, "
                            "m.pack_size AS pack_size, m.strip_size AS strip_size, s.name AS supplier, ROUND(") +
                        kBatchStock +
                        QStringLiteral(", 2) AS qty FROM batches b JOIN medicines m ON m.uid = b.medicine_uid "
                                       "LEFT JOIN suppliers s ON s.uid = b.supplier_uid WHERE 1 = 1") +
                        where;
  // The sort leads with ix_batches_expiry_order's, so a page stops after its own rows; the uid
  // last puts batches of one medicine and day in the same order on every page.
  const QString sql = QStringLiteral("SELECT * FROM (") + inner +
                      QStringLiteral(") z WHERE z.qty > 0 ORDER BY (z.expiry IS NULL OR z.expiry = ''), z.expiry, "
                                     "z.name COLLATE NOCASE, z.uid");
  // Counted first, apart from the page, over the figures alone and unsorted, so that a page
  // nearer the end is read from there; LIMIT -1 keeps the stock of each batch from being summed
  // twice (once to filter, once to add up).
  Row r;
  if (a.count) {
    r = db.one(QStringLiteral("SELECT COUNT(*) AS n, IFNULL(SUM(qty), 0) AS qty, IFNULL(SUM(round(qty * cost "
                                        "* 100) / 100.0), 0) AS value FROM (SELECT b.cost AS cost, ROUND(") +
                             kBatchStock +
                             QStringLiteral(", 2) AS qty FROM batches b JOIN medicines m ON m.uid = b.medicine_uid "
                                            "WHERE 1 = 1") +
                             where + QStringLiteral(" LIMIT -1) z WHERE z.qty > 0"),
                         args);
  }
  Repo::Page page = Repo::readPage(db, sql, args, false, 1000, a.limit, a.offset, {},
                                   a.count ? std::optional<qint64>(r.value(QStringLiteral("n")).toLongLong()) : std::nullopt);
  if (a.count) {
    for (const char* key : {"qty", "value"})
      page.sums.insert(QLatin1String(key), Repo::round2(Repo::num(r.value(QLatin1String(key)))));
  }
  const ExpiryFlags flags(today, days);
  QVariantList rows;
  rows.reserve(page.rows.size());
  for (const QVariant& v : page.rows) {
    Row r = _row(v.toMap());
    const double qty = Repo::round2(Repo::num(r.value(QStringLiteral("qty"))));
    const double cost = Repo::num(r.value(QStringLiteral("cost")));
    r.insert(QStringLiteral("pack_unit"), asStr(r.value(QStringLiteral("pack_unit"))));
    r.insert(QStringLiteral("strip_unit"), asStr(r.value(QStringLiteral("strip_unit"))));
    r.insert(QStringLiteral("pack_size"), Repo::packOf(r.value(QStringLiteral("pack_size"))));
    r.insert(QStringLiteral("strip_size"), Repo::packOf(r.value(QStringLiteral("strip_size"))));
    r.insert(QStringLiteral("qty"), qty);
    r.insert(QStringLiteral("cost"), cost);
    r.insert(QStringLiteral("price"), Repo::num(r.value(QStringLiteral("price"))));
    r.insert(QStringLiteral("value"), Repo::batchWorth(qty, cost));
    flags.into(r, r.value(QStringLiteral("expiry")));
    rows << std::move(r);
  }
  return Repo::paged(rows, page.total, page.sums);
}

// Moves of pages read before (first and last of each) with their places in the history as of a
// change count, so that a page deep in it is read on from the nearest, by the date index.
struct MoveMark {
  qint64 at = 0;
  QString date;
  qint64 rowid = 0;
};
struct MoveMarks {
  qint64 change = -1;
  QList<MoveMark> marks;
};
QMutex moveMarksLock;
QHash<QString, MoveMarks> moveMarks;

Row readMoves(const Repo::MoveQuery& a) {
  const QString from = QStringLiteral(
      " FROM stock_moves sm JOIN medicines m ON m.uid = sm.medicine_uid LEFT JOIN batches b ON b.uid = sm.batch_uid");
  QString base = QStringLiteral("SELECT sm.rowid AS _at, sm.*, m.name AS name, b.batch_no AS batch_no, b.expiry AS expiry") + from;
  QString where;
  QVariantList args;
  if (!a.medicine.isEmpty()) {
    where = QStringLiteral(" WHERE sm.medicine_uid = ?");
    args << a.medicine;
  }
  base += where;
  // Read from the end of the date index (whose entries end in the rowid): a page stops after its
  // own rows instead of sorting every move of the shop.
  const QString sql = base + QStringLiteral(" ORDER BY sm.date DESC, sm.rowid DESC");
  Db& db = AppDb::db();
  // Every move but those of no medicine the shop has: the medicines the moves name are stepped
  // through on their index from one to the next, and only the moves of one that is gone are
  // counted. Matching every move to its medicine took longer than the page.
  const auto countAll = [&]() -> qint64 {
    if (!a.medicine.isEmpty())
      return db.scalar(QStringLiteral("SELECT COUNT(*) FROM stock_moves WHERE medicine_uid = ? AND EXISTS "
                                      "(SELECT 1 FROM medicines m WHERE m.uid = ?)"),
                       {a.medicine, a.medicine})
          .toLongLong();
    return db.scalar(QStringLiteral(
                         "WITH RECURSIVE n(v) AS (SELECT MIN(medicine_uid) FROM stock_moves UNION ALL SELECT (SELECT "
                         "MIN(medicine_uid) FROM stock_moves WHERE medicine_uid > n.v) FROM n WHERE n.v IS NOT NULL) "
                         "SELECT (SELECT COUNT(*) FROM stock_moves) - (SELECT COUNT(*) FROM stock_moves WHERE "
                         "medicine_uid IS NULL) - IFNULL((SELECT SUM((SELECT COUNT(*) FROM stock_moves WHERE "
                         "medicine_uid = n.v)) FROM n WHERE n.v IS NOT NULL AND n.v NOT IN (SELECT uid FROM medicines)), 0)"))
        .toLongLong();
  };
  // Past the first page counted first, so that a page nearer the oldest move is read from there.
  std::optional<qint64> total;
  if (a.count && a.offset.value_or(0) > 0) total = countAll();
  const qint64 limit = std::clamp<qint64>(a.limit.value_or(300), 1, 50000), offset = std::max<qint64>(a.offset.value_or(0), 0);
  const QString list = a.medicine;
  const qint64 change = Repo::changeCount();
  // Where a mark stands: the moves of the list before it.
  const auto place = [&](const MoveMark& k) {
    QVariantList placeArgs = args;
    placeArgs << k.date << k.date << k.rowid;
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM stock_moves sm JOIN medicines m ON m.uid = sm.medicine_uid") +
                         (where.isEmpty() ? QStringLiteral(" WHERE ") : where + QStringLiteral(" AND ")) +
                         QStringLiteral("sm.date >= ? AND (sm.date > ? OR sm.rowid > ?)"),
                     placeArgs)
        .toLongLong();
  };
  // The moves after a mark (before it, read from the oldest end), it too when included.
  const auto on = [&](const MoveMark& k, bool backwards, bool included, qint64 skip, qint64 take) {
    QVariantList pageArgs = args;
    pageArgs << k.date << k.date << k.rowid << take << skip;
    const QString cmp = backwards ? QStringLiteral(">") : QStringLiteral("<");
    QVariantList rows = db.query(
        base + (where.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ")) +
            QStringLiteral("sm.date %1= ? AND (sm.date %1 ? OR sm.rowid %1%2 ?)").arg(cmp, included ? QStringLiteral("=") : QString()) +
            (backwards ? QStringLiteral(" ORDER BY sm.date, sm.rowid") : QStringLiteral(" ORDER BY sm.date DESC, sm.rowid DESC")) +
            QStringLiteral(" LIMIT ? OFFSET ?"),
        pageArgs);
    if (backwards) std::reverse(rows.begin(), rows.end());
    return rows;
  };
  Repo::Page page;
  bool marked = false;
  if (total && offset < *total) {
    const qint64 direct = std::min(offset + limit, *total - offset);
    MoveMarks kept;
    if (direct > Repo::_nearMoves) {
      QMutexLocker lock(&moveMarksLock);
      kept = moveMarks.value(list);
    }
    // After a change the two marks that stood nearest are placed again, the others let go.
    if (!kept.marks.isEmpty() && kept.change != change) {
      std::sort(kept.marks.begin(), kept.marks.end(), [offset](const MoveMark& x, const MoveMark& y) {
        return std::abs(x.at - offset) < std::abs(y.at - offset);
      });
      kept.marks = kept.marks.mid(0, 2);
      for (MoveMark& k : kept.marks) k.at = place(k);
    }
    const MoveMark* best = nullptr;
    qint64 fewest = direct;
    for (const MoveMark& k : kept.marks) {
      const qint64 between = k.at < offset ? offset - k.at - 1 : k.at >= offset + limit ? k.at - offset - limit : 0;
      if (between + limit < fewest) {
        best = &k;
        fewest = between + limit;
      }
    }
    if (best) {
      marked = true;
      page.total = *total;
      if (best->at < offset) {
        page.rows = on(*best, false, false, offset - best->at - 1, limit);
      } else if (best->at >= offset + limit) {
        page.rows = on(*best, true, false, best->at - offset - limit, limit);
      } else {
        // The mark lies in the page: the moves before it, then it and those after it.
        if (best->at > offset) page.rows = on(*best, true, false, 0, best->at - offset);
        page.rows += on(*best, false, true, 0, offset + limit - best->at);
      }
    }
    {
      QMutexLocker lock(&moveMarksLock);
      MoveMarks& m = moveMarks[list];
      if (m.change != change) m = kept;
      m.change = change;
    }
  }
  if (!marked) page = Repo::readPage(db, sql, args, false, 300, a.limit, a.offset, {}, total);
  if (total && !page.rows.isEmpty()) {
    QMutexLocker lock(&moveMarksLock);
    MoveMarks& m = moveMarks[list];
    if (m.change == change) {
      const Row first = page.rows.first().toMap(), last = page.rows.last().toMap();
      for (const MoveMark& fresh :
           {MoveMark{offset, first.value(QStringLiteral("date")).toString(), first.value(QStringLiteral("_at")).toLongLong()},
            MoveMark{offset + page.rows.size() - 1, last.value(QStringLiteral("date")).toString(),
                     last.value(QStringLiteral("_at")).toLongLong()}}) {
        m.marks.removeIf([&](const MoveMark& old) { return old.rowid == fresh.rowid; });
        m.marks << fresh;
      }
      while (m.marks.size() > 8) m.marks.removeFirst();
      if (moveMarks.size() > 16) {
        const MoveMarks mine = m;
        moveMarks.clear();
        moveMarks.insert(list, mine);
      }
    }
  }
  if (a.count && !total) {
    const qint64 lim = std::clamp<qint64>(a.limit.value_or(300), 1, 50000);
    if (page.rows.size() < lim) {
      page.total = page.rows.size();
    } else {
      page.total = countAll();
    }
  }
  QVariantList rows;
  rows.reserve(page.rows.size());
  for (const QVariant& v : page.rows) {
    Row r = _row(v.toMap());
    r.remove(QStringLiteral("_at"));
    r.insert(QStringLiteral("qty_delta"), Repo::round2(Repo::num(r.value(QStringLiteral("qty_delta")))));
    rows << r;
  }
  return Repo::paged(rows, page.total, page.sums);
}

}  // namespace

Row Repo::batchesPage(const BatchQuery& query) { return readBatches(query); }

QVariantList Repo::batches(BatchQuery query) {
  query.count = false;
  return rowsOf(readBatches(query));
}

Row Repo::stockMovesPage(const MoveQuery& query) { return readMoves(query); }

QVariantList Repo::stockMoves(MoveQuery query) {
  query.count = false;
  return rowsOf(readMoves(query));
}

Row Repo::inventorySummary() {
  Db& db = AppDb::db();
  const int days = alertDays(db);
  const QString today = todayKey();
  // One walk over the stock table's batches, folded as they are stepped: a batch without a row
  // there holds nothing. Its text compares as SQL compares it (bytes), and only text is a day.
  struct Sums {
    double stockValue = 0, retailValue = 0, expiredValue = 0;
    qint64 batches = 0, expiring = 0, expiredBatches = 0;
  } s;
  // The uids of the medicines and of the batches are kept end to end in one block each and
  // looked up there: a copy of each of them took as many allocations as there are batches.
  struct Keys {
    QByteArray bytes;
    QList<std::pair<qsizetype, qsizetype>> at;  // offset and length of each, in reading order
    void add(QByteArrayView key) {
      at.append({bytes.size(), key.size()});
      bytes.append(key);
    }
    QByteArrayView operator[](qsizetype i) const { return QByteArrayView(bytes).sliced(at[i].first, at[i].second); }
  };
  // The medicines, for their prices and their stock against their reorder levels.
  struct Medicine {
    DbRows::Type uidType;
    bool active;
    DbRows::Type levelType;
    double level;
    double price;
    double stock = 0;  // the unexpired batches' stock, added up in SQL's order
  };
  std::vector<Medicine> medicines;
  Keys medicineUids;
  QHash<QByteArrayView, qsizetype> medicineAt, priceAt;
  {
    DbRows rows = db.rows(QStringLiteral("SELECT uid, price, active = 1, reorder_level FROM medicines"));
    while (rows.next()) {
      medicineUids.add(rows.bytes(0));
      medicines.push_back(Medicine{rows.type(0), rows.integer(2) != 0, rows.type(3), rows.real(3), rows.real(1)});
    }
    medicineAt.reserve(qsizetype(medicines.size()));
    priceAt.reserve(qsizetype(medicines.size()));
    for (qsizetype i = 0; i < qsizetype(medicines.size()); ++i) {
      priceAt.insert(medicineUids[i], i);
      if (medicines[size_t(i)].uidType != DbRows::Null) medicineAt.insert(medicineUids[i], i);
    }
  }
  // The batches in their table's order, each with its medicine and its rows of the stock table.
  // Their columns are read as stored and their expiry told here, byte by byte as SQL compares
  // text: the same tests written in the query cost the file's engine several times the read.
  struct Batch {
    bool live, expiring;
    double cost, price;
    qsizetype medicine;  // -1: none on file
    bool unexpired;      // as SQL tells it, so that its stock counts for its medicine
    QVarLengthArray<double, 1> stock;  // its rows of the stock table in their key's order
  };
  std::vector<Batch> batches;
  Keys batchUids;
  QHash<QByteArrayView, qsizetype> batchAt;
  {
    // The medicines' prices and the batches are read whole in their tables' order into memory,
    // and the stock table is stepped in its key order, each batch's stock found there: looking
    // each batch and its medicine up in the file by its key took most of the walk. A batch
    // without a price of its own sells at its medicine's price, and is worth that.
    const QByteArray from = today.toUtf8(), until = addDays(today, days).toUtf8();
    DbRows rows = db.rows(QStringLiteral("SELECT uid, medicine_uid, expiry, cost, price FROM batches ORDER BY rowid"));
    while (rows.next()) {
      // Only text is a day; no expiry never ends. Any other value is below every text, which
      // leaves it expired, but a blob is above every text, so its stock still counts as not
      // expired for its medicine, as SQL's own comparisons have it.
      const DbRows::Type expiryType = rows.type(2);
      bool live = expiryType == DbRows::Null, expiring = false;
      if (expiryType == DbRows::Text) {
        const QByteArrayView expiry = rows.bytes(2);
        live = expiry.isEmpty() || expiry >= QByteArrayView(from);
        expiring = !expiry.isEmpty() && expiry >= QByteArrayView(from) && expiry <= QByteArrayView(until);
      }
      const bool unexpired = live || expiryType == DbRows::Blob;
      // "price > 0" as SQL answers it: a text or blob is above any number, no price is not.
      const DbRows::Type priceType = rows.type(4);
      const bool ownPrice = priceType == DbRows::Text || priceType == DbRows::Blob ||
                            ((priceType == DbRows::Integer || priceType == DbRows::Real) && rows.real(4) > 0);
      const QByteArrayView medicineUid = rows.bytes(1);
      double price = ownPrice ? rows.real(4) : 0.0;
      if (!ownPrice) {
        const auto m = priceAt.constFind(medicineUid);
        price = m == priceAt.constEnd() ? 0.0 : medicines[size_t(*m)].price;
      }
      qsizetype medicine = -1;
      if (const auto m = medicineAt.constFind(medicineUid);
          m != medicineAt.constEnd() && medicines[size_t(*m)].uidType == rows.type(1))
        medicine = *m;
      batchUids.add(rows.bytes(0));
      batches.push_back(Batch{live, expiring, rows.real(3), price, medicine, unexpired, {}});
    }
    batchAt.reserve(qsizetype(batches.size()));
    for (qsizetype i = 0; i < qsizetype(batches.size()); ++i) batchAt.insert(batchUids[i], i);
  }
  {
    // The stock table's rows in its key's order, each batch's rows together: a batch's stock is
    // their sum rounded to cents. Grouped and rounded by SQL row by row this took ten times the
    // read. Here a row alone is its own sum and a whole number its own rounding; any other
    // figure is rounded by SQL, many in one statement, and a batch of several rows (one per
    // medicine it was booked under) is summed and rounded by SQL: every figure is SQL's own.
    enum class Rounding { whole, bySql, several };
    struct Held {
      qsizetype batch;  // -1: no batch on file
      double qty;       // its one row's
      Rounding rounding;
    };
    std::vector<Held> held;
    std::vector<double> toRound;
    QStringList several;
    DbRows rows = db.rows(QStringLiteral("SELECT batch_uid, qty FROM batch_stock ORDER BY batch_uid, medicine_uid"));
    // The key of the group being read, copied into the same block each time.
    QByteArray last;
    while (rows.next()) {
      const QByteArrayView uid = rows.bytes(0);
      const double qty = rows.real(1);
      if (!held.empty() && uid == QByteArrayView(last)) {
        Held& h = held.back();
        if (h.batch < 0) continue;
        if (h.rounding != Rounding::several) {
          if (h.rounding == Rounding::bySql) toRound.pop_back();
          h.rounding = Rounding::several;
          several << QString::fromUtf8(last);
        }
        batches[size_t(h.batch)].stock.append(qty);
        continue;
      }
      last.truncate(0);
      last.append(uid.data(), uid.size());
      const auto found = batchAt.constFind(uid);
      const qsizetype at = found == batchAt.constEnd() ? -1 : *found;
      Rounding rounding = Rounding::whole;
      if (at >= 0) {
        batches[size_t(at)].stock.append(qty);
        // SQL writes a whole number out with two zero cents and reads it back unchanged, and it
        // leaves an endless figure as it is (bound to a statement, one would be taken for none).
        if (std::isfinite(qty) && !(qty == std::floor(qty) && std::fabs(qty) < 1e13)) {
          rounding = Rounding::bySql;
          toRound.push_back(qty);
        }
      }
      held.push_back(Held{at, qty, rounding});
    }
    const std::vector<double> rounded = sqlRounded(db, toRound);
    QHash<QString, double> summed;
    if (!several.isEmpty()) {
      DbRows sums = db.rows(QStringLiteral("SELECT batch_uid, ROUND(SUM(qty), 2) FROM batch_stock WHERE batch_uid IN "
                                           "(SELECT value FROM json_each(?)) GROUP BY batch_uid"),
                            {jsonList(several)});
      while (sums.next()) summed.insert(sums.text(0), sums.real(1));
    }
    size_t nextRounded = 0;
    qsizetype nextSeveral = 0;
    for (const Held& h : held) {
      if (h.batch < 0) continue;
      const Batch& b = batches[size_t(h.batch)];
      const double q = h.rounding == Rounding::whole   ? h.qty
                       : h.rounding == Rounding::bySql ? rounded[nextRounded++]
                                                       : summed.value(several.at(nextSeveral++));
      if (!(q > 0)) continue;
      if (b.expiring) ++s.expiring;
      // A batch is worth its stock at its cost to the paisa, as the books take its stock in and
      // out (Repo::batchWorth): the figures add up the batches as each is shown.
      if (b.live) {
        s.stockValue += batchWorth(q, b.cost);
        s.retailValue += q * b.price;
        ++s.batches;
      } else {
        ++s.expiredBatches;
        s.expiredValue += batchWorth(q, b.cost);
      }
    }
  }
  // Counted as the medicine list marks its rows: stock is the unexpired batches' sum, rounded,
  // low at or below the reorder level, out at or below 0. Each medicine's sum is added up from
  // the batches read above, in the order SQL's sum over the batches' index of their medicine
  // took, where a sum of its own per medicine looked every batch and its stock up in the file
  // again. Each stock figure is compared as SQL compares it with the stored level (no level is
  // never low, a level that is no number is above every stock).
  for (const Batch& b : batches)
    if (b.medicine >= 0 && b.unexpired)
      for (const double q : b.stock) medicines[size_t(b.medicine)].stock += q;
  // SQL's ROUND(x, 2) is within half a cent of x: only a sum that close to what it is compared
  // with is rounded by SQL itself to tell.
  const auto atMost = [&db](double sum, double limit) {
    if (sum <= limit - 0.01) return true;
    if (sum > limit + 0.01) return false;
    return db.scalar(QStringLiteral("SELECT ROUND(?, 2) <= ?"), {sum, limit}).toLongLong() != 0;
  };
  // A medicine is out of stock at or below 0, and running low at or below its level while some is
  // left: each is counted once, so the words of every screen and alert count the same medicines.
  // Their uids let the alerts name only the medicines that are newly low or out.
  qint64 active = 0, low = 0, out = 0;
  QVariantList lowUids, outUids;
  for (size_t i = 0; i < medicines.size(); ++i) {
    const Medicine& m = medicines[i];
    if (!m.active) continue;
    ++active;
    const auto uid = [&] { return QString::fromUtf8(medicineUids[qsizetype(i)]); };
    if (atMost(m.stock, 0)) {
      ++out;
      outUids << uid();
      continue;
    }
    bool atLevel = false;
    switch (m.levelType) {
      case DbRows::Null: break;
      case DbRows::Integer: case DbRows::Real: atLevel = atMost(m.stock, m.level); break;
      default: atLevel = true; break;
    }
    if (atLevel) {
      ++low;
      lowUids << uid();
    }
  }
  return Row{{QStringLiteral("stock_value"), round2(s.stockValue)},
             {QStringLiteral("retail_value"), round2(s.retailValue)},
             {QStringLiteral("batches"), s.batches},
             {QStringLiteral("medicines"), active},
             {QStringLiteral("low"), low},
             {QStringLiteral("out"), out},
             {QStringLiteral("low_uids"), lowUids},
             {QStringLiteral("out_uids"), outUids},
             {QStringLiteral("expiring"), s.expiring},
             {QStringLiteral("alert_days"), days},
             {QStringLiteral("expired_batches"), s.expiredBatches},
             {QStringLiteral("expired_value"), round2(s.expiredValue)}};
}

double Repo::detail::_worthAt(double qty, double cost) {
  const double q = round2(qty);
  return q > 0 ? batchWorth(q, cost) : 0.0;
}

void Repo::detail::_move(Txn& t, const QString& medicineUid, const QString& batchUid, const QString& reason,
                 const QString& date, const QString& ref, double qty, const QString& srcUid,
                 std::optional<double> worth) {
  const double q = round2(qty);
  if (q == 0) return;
  if (!worth) {
    const Row b = t.one(QStringLiteral("SELECT b.cost AS cost, ") + kBatchStock +
                            QStringLiteral(" AS qty FROM batches b WHERE b.uid = ?"),
                        {batchUid});
    const double cost = num(b.value(QStringLiteral("cost"))), before = num(b.value(QStringLiteral("qty")));
    worth = _worthAt(before + q, cost) - _worthAt(before, cost);
  }
  t.insert(QStringLiteral("stock_moves"), Row{{QStringLiteral("medicine_uid"), medicineUid},
                                              {QStringLiteral("batch_uid"), batchUid},
                                              {QStringLiteral("date"), date},
                                              {QStringLiteral("qty_delta"), q},
                                              {QStringLiteral("reason"), reason},
                                              {QStringLiteral("ref"), ref.left(60)},
                                              {QStringLiteral("src_uid"), srcUid},
                                              {QStringLiteral("worth"), round2(*worth)}});
}

namespace Repo {
namespace {

// The batch with its stock; refused when there is none of that uid.
Row batchRow(Txn& t, const QString& uid) {
  Row r = t.one(QStringLiteral("SELECT b.*, ") + kBatchStock + QStringLiteral(" AS qty FROM batches b WHERE b.uid = ?"),
                {uid});
  if (r.isEmpty()) throw notFound(QStringLiteral("Batch not found"));
  r.insert(QStringLiteral("qty"), num(r.value(QStringLiteral("qty"))));
  return r;
}

}  // namespace
}  // namespace Repo

Row Repo::writeOffBatch(const QString& uid, const QString& reason, const QString& note) {
  return _write([&](Txn& t) {
    if (reason != QLatin1String("expired") && reason != QLatin1String("damaged") && reason != QLatin1String("return"))
      throw badRequest(QStringLiteral("Choose a reason"));
    const Row b = batchRow(t, uid);
    const double stock = round2(num(b.value(QStringLiteral("qty"))));
    if (stock <= 0) throw badRequest(QStringLiteral("Nothing left in this batch"));
    _move(t, asStr(b.value(QStringLiteral("medicine_uid"))), uid, reason, toDb(), note.isEmpty() ? reason : note,
          -stock, uid);
    return Row{{QStringLiteral("ok"), true}, {QStringLiteral("removed"), stock}};
  });
}

Row Repo::adjustBatch(const QString& uid, const QVariant& counted, const QString& note) {
  // A count that is missing or unreadable must not be taken as 0: that would empty the batch.
  double qty = 0;
  const bool readable = isNumber(counted) ? std::isfinite(counted.toDouble())
                        : counted.typeId() == QMetaType::QString ? parseNumber(counted.toString(), &qty)
                                                                  : false;
  if (!readable) throw badRequest(QStringLiteral("Enter the counted quantity as a number"));
  if (isNumber(counted)) qty = counted.toDouble();
  if (qty < 0) throw badRequest(QStringLiteral("The counted quantity cannot be below 0"));
  if (qty > kLargestFigure) throw badRequest(QStringLiteral("Counted quantity cannot be more than 1,000,000,000"));
  return _write([&](Txn& t) {
    const Row b = batchRow(t, uid);
    _move(t, asStr(b.value(QStringLiteral("medicine_uid"))), uid, QStringLiteral("adjust"), toDb(),
          note.isEmpty() ? QStringLiteral("Stock count") : note, qty - num(b.value(QStringLiteral("qty"))), uid);
    return Row{{QStringLiteral("ok"), true}};
  });
}

int Repo::detail::_packIn(const QVariant& v) {
  if (!v.isValid() || v.isNull()) return 1;
  double d = 0;
  bool ok = false;
  if (isNumber(v)) {
    d = v.toDouble();
    ok = std::isfinite(d);
  } else if (v.typeId() == QMetaType::QString) {
    const QString s = v.toString().trimmed();
    if (s.isEmpty()) return 1;
    ok = parseNumber(s, &d);
  }
  if (!ok || d != std::trunc(d)) throw badRequest(QStringLiteral("Units in one pack must be a whole number"));
  if (d < 1) throw badRequest(QStringLiteral("A pack has at least 1 unit"));
  if (d > 10000) throw badRequest(QStringLiteral("A pack has at most 10000 units"));
  return int(d);
}

qint64 Repo::_nearMoves = 1000;
