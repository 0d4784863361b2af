// Reading sales back (history list, detail for the receipt) and deleting a sale.
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/fmt.h"
#include "data/repo/detail.h"
#include "data/repo/medicines.h"
#include "data/repo/sales.h"
#include "data/repo/sell_support.h"
#include "data/repo/settings.h"
#include "data/repo/sql_like.h"

using namespace Repo::detail;

namespace {

struct ItemsSummary {
  QHash<QString, QString> text;
  QHash<QString, qint64> count;  // different medicines per sale
};

// One query per 500 sales; pieces come in medicine-name order. A medicine's quantity reads as the
// receipt reads it (Fmt::levelLine): in the level it was sold in ("1 Box", "2 Strip") when all its
// lines of the sale were sold in that level, else over its levels ("1 Box + 3 Strip", "24 Tablet");
// its level is always named, so "24" never stands beside "1 Strip" as if both were strips.
ItemsSummary summarise(const QStringList& uids, Db& db) {
  ItemsSummary out;
  struct Piece {
    QString medicine, name;
    double qty = 0;
    int size = 0;  // the level all its lines were sold in; -1 when they differ
    PackLevels levels;
  };
  const auto flush = [&out](const QString& sale, const Piece& p) {
    if (p.name.isEmpty()) return;
    const QString qty = Fmt::levelLine(Repo::num(p.qty), 0, p.levels, std::max(p.size, 1)).qty;
    QString& text = out.text[sale];
    if (!text.isEmpty()) text += QStringLiteral(", ");
    text += qty + QStringLiteral(" x ") + p.name;
  };
  for (qsizetype i = 0; i < uids.size(); i += 500) {
    const QStringList slice = uids.mid(i, 500);
    DbRows rows = db.rows(
        QStringLiteral("SELECT si.sale_uid AS su, si.medicine_uid AS mu, m.name AS name, si.qty AS q, "
                       "si.pack_size AS ps, m.unit, m.pack_size, m.pack_unit, m.strip_size, m.strip_unit "
                       "FROM sale_items si LEFT JOIN medicines m ON m.uid = si.medicine_uid "
                       "WHERE si.sale_uid IN (SELECT value FROM json_each(?)) "
                       "ORDER BY si.sale_uid, m.name COLLATE NOCASE, si.medicine_uid, si.rowid"),
        {jsonList(slice)});
    QString sale;
    Piece piece;
    while (rows.next()) {
      const QString su = rows.text(0), mu = rows.text(1);
      if (su != sale || mu != piece.medicine) {
        if (!sale.isEmpty()) flush(sale, piece);
        out.count[su] += 1;  // different medicines per sale
        sale = su;
        piece = Piece{mu, rows.isNull(2) ? QString() : rows.text(2), 0, 0,
                      Fmt::levels(rows.value(5), rows.value(6), rows.value(7), rows.value(8), rows.value(9))};
      }
      piece.qty += Repo::num(rows.value(3));
      const int size = std::max(1, int(Repo::num(rows.value(4))));
      piece.size = piece.size == 0 || piece.size == size ? size : -1;
    }
    if (!sale.isEmpty()) flush(sale, piece);
  }
  return out;
}

// The sale number that a search text spells: its digits as a whole number, -1 when it has none.
// Digit strings too long for a number cannot be a stored sale number.
qint64 searchNumber(const QString& q) {
  QString digits;
  for (const QChar c : q)
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits += c;
  if (digits.isEmpty()) return -1;
  int lead = 0;
  while (lead < digits.size() - 1 && digits.at(lead) == QLatin1Char('0')) ++lead;
  digits = digits.mid(lead);
  if (digits.size() > 18) return -1;
  return digits.toLongLong();
}

// Who a sale was made to, as shown: the name typed on the bill, else the saved customer's.
QString customerText(const QVariant& ownName, const QVariant& savedName) {
  QString name = asStr(ownName);
  if (name.isEmpty()) name = asStr(savedName);
  return name.isEmpty() ? QStringLiteral("Walk-in") : name;
}

Row readSales(const Repo::SaleQuery& a) {
  Db& db = AppDb::db();
  const auto [from, to] = Repo::range(a.from, a.to);
  // An open end adds no condition at all, so a list without a period reads every sale and the
  // count needs no index walk.
  QString where = QStringLiteral(" WHERE 1 = 1");
  QVariantList args;
  if (from != QLatin1String("0000-00-00")) {
    where += QStringLiteral(" AND s.date >= ?");
    args << from;
  }
  if (to != QLatin1String("9999-12-31")) {
    where += QStringLiteral(" AND s.date < ?");
    args << to;
  }
  const QString q = a.q.trimmed();
  if (!q.isEmpty()) {
    where += QStringLiteral(" AND (s.customer_name LIKE ? ESCAPE '\\' OR s.customer_phone LIKE ? ESCAPE '\\' "
                            "OR c.name LIKE ? ESCAPE '\\' OR s.no = ?)");
    const QString pat = SqlLike::contains(q);
    args << pat << pat << pat << searchNumber(q);
  }
  if (!a.customer.isEmpty()) {
    where += QStringLiteral(" AND s.customer_uid = ?");
    args << a.customer;
  }
  const QString join = QStringLiteral(" LEFT JOIN customers c ON c.uid = s.customer_uid");
  // The page's rows are read by type, each sale's columns kept until its medicines are known.
  struct Sale {
    QVariant createdAt, ownName, phone, customerUid, date, no, note, uid, updatedAt, savedName;
    double subtotal = 0, discount = 0, tax = 0, total = 0, paid = 0;
  };
  std::vector<Sale> sales;
  const qint64 limit = std::clamp<qint64>(a.limit.value_or(500), 1, 50000);
  const qint64 offset = std::max<qint64>(a.offset.value_or(0), 0);
  Row sums;
  std::optional<qint64> counted;
  const auto countAll = [&] {
    // The count and the sums read the sales alone; the customers join only when the search
    // looks at their names.
    const Row c = db.one(QStringLiteral("SELECT COUNT(*) AS n, IFNULL(SUM(s.total), 0) AS total, "
                                        "IFNULL(SUM(s.discount), 0) AS discount, IFNULL(SUM(s.total - s.paid), 0) AS due "
                                        "FROM sales s") +
                             (q.isEmpty() ? QString() : join) + where,
                         args);
    counted = c.value(QStringLiteral("n")).toLongLong();
    for (const char* key : {"total", "discount", "due"})
      sums.insert(QLatin1String(key), Repo::round2(Repo::num(c.value(QLatin1String(key)))));
  };
  // Past the first page counted first, so that a page nearer the oldest sale is read from there.
  if (a.count && offset > 0) countAll();
  {
    const Repo::PageSpan span = Repo::spanOf(limit, offset, counted);
    QVariantList pageArgs = args;
    pageArgs << span.take << span.skip;
    DbRows rows = db.rows(QStringLiteral("SELECT s.created_at, s.customer_name, s.customer_phone, s.customer_uid, "
                                         "s.date, s.discount, s.no, s.note, s.paid, s.subtotal, s.tax, s.total, s.uid, "
                                         "s.updated_at, c.name FROM sales s") +
                              join + where +
                              (span.backwards ? QStringLiteral(" ORDER BY s.date, s.rowid LIMIT ? OFFSET ?")
                                              : QStringLiteral(" ORDER BY s.date DESC, s.rowid DESC LIMIT ? OFFSET ?")),
                          pageArgs);
    while (rows.next())
      sales.push_back(Sale{rows.value(0), rows.value(1), rows.value(2), rows.value(3), rows.value(4), rows.value(6),
                           rows.value(7), rows.value(12), rows.value(13), rows.value(14), _numAt(rows, 9),
                           _numAt(rows, 5), _numAt(rows, 10), _numAt(rows, 11), _numAt(rows, 8)});
    if (span.backwards) std::reverse(sales.begin(), sales.end());
  }
  qint64 count = counted.value_or(qint64(sales.size()));
  if (a.count && !counted && count < limit) {
    // The page holds the whole list: its count and sums are the page's own.
    double total = 0, discount = 0, due = 0;
    for (const Sale& s : sales) {
      total += s.total;
      discount += s.discount;
      due += s.total - s.paid;
    }
    sums.insert(QStringLiteral("total"), Repo::round2(total));
    sums.insert(QStringLiteral("discount"), Repo::round2(discount));
    sums.insert(QStringLiteral("due"), Repo::round2(due));
  } else if (a.count && !counted) {
    countAll();
    count = *counted;
  }
  QStringList uids;
  uids.reserve(qsizetype(sales.size()));
  for (const Sale& s : sales) uids << s.uid.toString();
  const ItemsSummary items = summarise(uids, db);
  static const RowShape shape{
      QStringLiteral("created_at"), QStringLiteral("customer"),   QStringLiteral("customer_name"),
      QStringLiteral("customer_phone"), QStringLiteral("customer_uid"), QStringLiteral("date"),
      QStringLiteral("discount"),   QStringLiteral("due"),        QStringLiteral("items"),
      QStringLiteral("items_text"), QStringLiteral("no"),         QStringLiteral("note"),
      QStringLiteral("paid"),       QStringLiteral("ref"),        QStringLiteral("staff"),
      QStringLiteral("subtotal"),   QStringLiteral("tax"),        QStringLiteral("total"),
      QStringLiteral("uid"),        QStringLiteral("updated_at")};
  QVariantList rows;
  rows.reserve(qsizetype(sales.size()));
  for (qsizetype i = 0; i < qsizetype(sales.size()); ++i) {
    Sale& s = sales[size_t(i)];
    const QString& uid = uids.at(i);
    const QString ref = Repo::docNo(QStringLiteral("S"), s.no);
    rows << shape(std::move(s.createdAt), customerText(s.ownName, s.savedName),
                  std::move(s.ownName), std::move(s.phone), std::move(s.customerUid), std::move(s.date), s.discount,
                  Repo::round2(s.total - s.paid), items.count.value(uid), items.text.value(uid), std::move(s.no),
                  std::move(s.note), s.paid, ref, QVariant(), s.subtotal, s.tax, s.total, std::move(s.uid),
                  std::move(s.updatedAt));
  }
  return Repo::paged(rows, count, sums);
}

}  // namespace

Row Repo::salesPage(const SaleQuery& query) { return readSales(query); }

QVariantList Repo::sales(std::optional<qint64> limit, SaleQuery query) {
  query.limit = limit;
  query.count = false;
  return rowsOf(readSales(query));
}

QVariantList Repo::sales(std::optional<qint64> limit) { return sales(limit, SaleQuery()); }

QHash<QString, QString> Repo::detail::_itemsText(const QStringList& saleUids, Db& db) {
  if (saleUids.isEmpty()) return {};
  return summarise(saleUids, db).text;
}

QHash<QString, QString> Repo::detail::_itemsText(const QStringList& saleUids) {
  if (saleUids.isEmpty()) return {};
  return _itemsText(saleUids, AppDb::db());
}

Row& Repo::detail::_saleNums(Row& row) {
  static const QString keys[] = {QStringLiteral("subtotal"), QStringLiteral("discount"), QStringLiteral("tax"),
                                 QStringLiteral("total"), QStringLiteral("paid")};
  for (const QString& key : keys) {
    const auto it = row.find(key);
    if (it != row.end()) *it = num(*it);
  }
  return row;
}

QHash<QString, QString> Repo::storedSales(const QStringList& uids) {
  QHash<QString, QString> out;
  if (uids.isEmpty()) return out;
  DbRows rows = AppDb::db().rows(
      QStringLiteral("SELECT uid, no FROM sales WHERE uid IN (SELECT value FROM json_each(?))"), {jsonList(uids)});
  while (rows.next()) out.insert(rows.text(0), docNo(QStringLiteral("S"), rows.value(1)));
  return out;
}

Row Repo::sale(const QString& uid) {
  Db& db = AppDb::db();
  // Read with every sale opened, printed or returned: columns are read by their type, and the
  // answer's maps are made in shapes of their keys made once (RowShape).
  QVariant createdAt, ownName, phone, customerUid, date, no, note, saleUid, updatedAt, address, savedName;
  double subtotal = 0, discount = 0, tax = 0, total = 0, paid = 0, opening = 0;
  bool saved = false;
  {
    DbRows h = db.rows(QStringLiteral("SELECT s.created_at, s.customer_name, s.customer_phone, s.customer_uid, s.date, "
                                      "s.discount, s.no, s.note, s.paid, s.subtotal, s.tax, s.total, s.uid, "
                                      "s.updated_at, c.address, c.name, c.uid IS NOT NULL, c.opening_balance "
                                      "FROM sales s LEFT JOIN customers c ON c.uid = s.customer_uid WHERE s.uid = ?"),
                       {uid});
    if (!h.next()) throw notFound(QStringLiteral("Sale not found"));
    createdAt = h.value(0);
    ownName = h.value(1);
    phone = h.value(2);
    customerUid = h.value(3);
    date = h.value(4);
    discount = _numAt(h, 5);
    no = h.value(6);
    note = h.value(7);
    paid = _numAt(h, 8);
    subtotal = _numAt(h, 9);
    tax = _numAt(h, 10);
    total = _numAt(h, 11);
    saleUid = h.value(12);
    updatedAt = h.value(13);
    address = h.value(14);
    savedName = h.value(15);
    saved = h.integer(16) != 0;
    opening = _numAt(h, 17);
  }

  // Lines of one medicine at one price show as one; their figures are folded as the lines are
  // stepped. A sale has a few lines: a line's group is looked for among them, with no key made.
  struct Group {
    QString medicine;  // as the line's group is told apart
    QVariant medicineUid, name, unit;
    QString packUnit, stripUnit, expiry;
    QStringList batchNos;
    double price = 0, qty = 0, amount = 0;
    int pack = 1, stripSize = 1, medPackSize = 1;
  };
  std::vector<Group> groups;
  {
    DbRows it = db.rows(
        QStringLiteral("SELECT si.medicine_uid, si.price, si.qty, si.amount, si.pack_size, m.name, m.unit, "
                       "m.pack_unit, m.strip_unit, m.strip_size, m.pack_size, b.batch_no, b.expiry "
                       "FROM sale_items si JOIN medicines m ON m.uid = si.medicine_uid "
                       "LEFT JOIN batches b ON b.uid = si.batch_uid WHERE si.sale_uid = ? ORDER BY si.rowid"),
        {uid});
    while (it.next()) {
      const QVariant medicineUid = it.value(0);
      const QString medicine = medicineUid.toString();
      const double price = _numAt(it, 1);
      Group* g = nullptr;
      for (Group& seen : groups) {
        // Two prices are one as their printed forms are: 0 and -0 are two.
        if (seen.price == price && std::signbit(seen.price) == std::signbit(price) && seen.medicine == medicine) {
          g = &seen;
          break;
        }
      }
      if (!g) {
        g = &groups.emplace_back();
        g->medicine = medicine;
        g->medicineUid = medicineUid;
        g->name = it.value(5);
        g->unit = it.value(6);
        g->packUnit = _strAt(it, 7);
        g->stripUnit = _strAt(it, 8);
        g->stripSize = _packAt(it, 9);
        g->medPackSize = _packAt(it, 10);
        g->price = price;
      }
      g->pack = std::max(g->pack, _packAt(it, 4));
      g->qty = round2(g->qty + _numAt(it, 2));
      g->amount = round2(g->amount + _numAt(it, 3));
      const QString batchNo = _strAt(it, 11);
      if (!batchNo.isEmpty() && !g->batchNos.contains(batchNo)) g->batchNos << batchNo;
      const QString exp = _expiryKey(it.value(12));
      if (!exp.isEmpty() && (g->expiry.isEmpty() || exp < g->expiry)) g->expiry = exp;
    }
  }
  static const RowShape line{QStringLiteral("amount"),     QStringLiteral("batch_no"),   QStringLiteral("expiry"),
                             QStringLiteral("med_pack_size"), QStringLiteral("medicine_uid"), QStringLiteral("name"),
                             QStringLiteral("pack_size"),  QStringLiteral("pack_unit"),  QStringLiteral("price"),
                             QStringLiteral("qty"),        QStringLiteral("strip_size"), QStringLiteral("strip_unit"),
                             QStringLiteral("unit")};
  QVariantList items;
  items.reserve(qsizetype(groups.size()));
  for (Group& g : groups)
    items << line(g.amount, g.batchNos.isEmpty() ? QVariant() : QVariant(g.batchNos.join(QStringLiteral(", "))),
                  g.expiry.isEmpty() ? QVariant() : QVariant(g.expiry), g.medPackSize, std::move(g.medicineUid),
                  std::move(g.name), g.pack, g.packUnit, g.price, g.qty, g.stripSize, g.stripUnit, std::move(g.unit));

  // A sale to a customer whose record is gone has no balance to add to: it shows 0.
  const QString customer = asStr(customerUid);
  QVariant balance;
  if (!customer.isEmpty()) {
    balance = 0.0;
    if (saved) {
      DbRows b = db.rows(QStringLiteral("SELECT (SELECT IFNULL(SUM(total), 0) FROM sales WHERE customer_uid = ?1), "
                                        "(SELECT IFNULL(SUM(amount), 0) FROM payments WHERE customer_uid = ?1)"),
                         {customer});
      if (b.next()) balance = round2(opening + _numAt(b, 0) - _numAt(b, 1));
    }
  }
  static const RowShape answer{
      QStringLiteral("created_at"), QStringLiteral("customer"),   QStringLiteral("customer_address"),
      QStringLiteral("customer_balance"), QStringLiteral("customer_name"), QStringLiteral("customer_phone"),
      QStringLiteral("customer_uid"), QStringLiteral("date"),     QStringLiteral("discount"),
      QStringLiteral("due"),        QStringLiteral("items"),      QStringLiteral("method"),
      QStringLiteral("no"),         QStringLiteral("note"),       QStringLiteral("paid"),
      QStringLiteral("ref"),        QStringLiteral("shop"),       QStringLiteral("staff"),
      QStringLiteral("subtotal"),   QStringLiteral("tax"),        QStringLiteral("total"),
      QStringLiteral("uid"),        QStringLiteral("updated_at")};
  const QVariant method =
      db.scalar(QStringLiteral("SELECT method FROM payments WHERE sale_uid = ? ORDER BY rowid LIMIT 1"), {uid});
  const QString ref = docNo(QStringLiteral("S"), no);
  return answer(std::move(createdAt), customerText(ownName, savedName),
                std::move(address), std::move(balance), std::move(ownName), std::move(phone), std::move(customerUid),
                std::move(date), discount, round2(total - paid), std::move(items), method, std::move(no),
                std::move(note), paid, ref, shopInfo(db), QVariant(), subtotal, tax, total, std::move(saleUid),
                std::move(updatedAt));
}

Row Repo::deleteSale(const QString& uid) {
  return _write([&](Txn& t) {
    const Row s = t.one(QStringLiteral("SELECT uid, no FROM sales WHERE uid = ?"), {uid});
    if (s.isEmpty()) throw notFound(QStringLiteral("Sale not found"));
    const QString now = toDb();
    const QString ref = docNo(QStringLiteral("S"), s.value(QStringLiteral("no")));
    // Stock that earlier "sale_del" moves of this uid already returned (a sale stored again under
    // a uid that was deleted before) is not returned a second time.
    QHash<QString, double> returned;
    for (const QVariant& v : t.query(QStringLiteral("SELECT batch_uid, SUM(qty_delta) AS q FROM stock_moves "
                                                    "WHERE src_uid = ? AND reason = 'sale_del' GROUP BY batch_uid"),
                                     {uid})) {
      const Row m = v.toMap();
      returned.insert(m.value(QStringLiteral("batch_uid")).toString(), num(m.value(QStringLiteral("q"))));
    }
    for (const QVariant& v : t.query(QStringLiteral("SELECT medicine_uid, batch_uid, qty_delta FROM stock_moves "
                                                    "WHERE src_uid = ? AND reason = 'sale' ORDER BY rowid"),
                                     {uid})) {
      const Row m = v.toMap();
      const QString batch = m.value(QStringLiteral("batch_uid")).toString();
      double back = -num(m.value(QStringLiteral("qty_delta")));
      const double already = std::min(back, returned.value(batch));
      if (already > 0) {
        returned[batch] = round2(returned.value(batch) - already);
        back = round2(back - already);
      }
      if (!(back > 0)) continue;
      // The stock comes back at what it cost when it was sold, as the books take that cost back:
      // where the batch's cost has moved since (a top-up) or its worth was rounded at another
      // stock, the batch takes the returned stock in at a blended cost, as a top-up does.
      const Row sold = t.one(QStringLiteral("SELECT SUM(qty * cost) AS worth, SUM(qty) AS qty FROM sale_items "
                                            "WHERE sale_uid = ? AND batch_uid = ?"),
                             {uid, batch});
      const double soldQty = num(sold.value(QStringLiteral("qty")));
      const double soldWorth = num(sold.value(QStringLiteral("worth")));
      std::optional<double> worth;
      const Row b = t.one(QStringLiteral("SELECT b.cost AS cost, IFNULL(") + _batchStock(QStringLiteral("b.uid")) +
                              QStringLiteral(", 0) AS qty FROM batches b WHERE b.uid = ?"),
                          {batch});
      if (!b.isEmpty() && soldQty > 0) {
        const double cost = num(b.value(QStringLiteral("cost"))), before = num(b.value(QStringLiteral("qty")));
        const double worthBefore = _worthAt(before, cost);
        const double after = round2(before + back);
        const double target = round2(worthBefore + (back >= soldQty ? soldWorth : soldWorth * back / soldQty));
        double newCost = cost;
        if (after > 0 && std::fabs(_worthAt(after, cost) - target) >= 0.005) {
          newCost = target / after;
          t.update(QStringLiteral("batches"), batch, Row{{QStringLiteral("cost"), newCost}});
        }
        worth = _worthAt(after, newCost) - worthBefore;
      }
      _move(t, m.value(QStringLiteral("medicine_uid")).toString(), batch, QStringLiteral("sale_del"), now, ref, back,
            uid, worth);
    }
    t.removeWhere(QStringLiteral("sale_items"), QStringLiteral("sale_uid"), uid);
    t.removeWhere(QStringLiteral("payments"), QStringLiteral("sale_uid"), uid);
    t.run(QStringLiteral("UPDATE quotations SET status = 'open', sale_uid = NULL WHERE sale_uid = ?"), {uid});
    t.remove(QStringLiteral("sales"), uid);
    return Row{{QStringLiteral("ok"), true}};
  });
}
