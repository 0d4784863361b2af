#pragma once
#include <QHash>
#include <QString>
#include <initializer_list>
#include <optional>
#include <QStringList>
#include <QVariant>

#include "data/app_db.h"
#include "data/repo/frame.h"
#include "data/txn.h"

struct SaleRights;

// Helpers that the areas of the repository share among themselves. Nothing outside
// app/data/repo/ uses them (tests excepted); everything else goes through the area headers.
namespace Repo::detail {

// A stored row as answered: without the sync bookkeeping.
Row _row(const Row& dbRow);
// Two digits, zero-padded.
QString _pad(int v);

// --- reading rows ---------------------------------------------------------------------------
// A column of a typed reader as num(), asStr() and packOf() read the column's value, without
// making a variant of it where it holds a number or text.
double _numAt(const DbRows& r, int i);
QString _strAt(const DbRows& r, int i);
int _packAt(const DbRows& r, int i);

// The keys of a row that is made again and again (a sale and its lines), put in a map once. A
// row of the shape is a copy of that map with its values put in by key order: no key is
// compared and the tree is not balanced again, as each insert into a map of its own would.
class RowShape {
public:
  // The keys in their sorted order, each once.
  explicit RowShape(std::initializer_list<QString> keys);
  // A row of the shape: one value for each key, in the keys' order.
  template <typename... V>
  Row operator()(V&&... values) const {
    Q_ASSERT(sizeof...(V) == size_t(_keys.size()));
    Row r = _keys;
    auto it = r.begin();  // the copy of the shared tree
    ((*it++ = QVariant(std::forward<V>(values))), ...);
    return r;
  }

private:
  Row _keys;
};

// --- what a form gives ----------------------------------------------------------------------
// Every write reads its numbers and dates through these, so that no path stores 0 for a number
// it could not read, a figure too large to add up, or a day that is not in the calendar.

// The largest money figure or quantity a form may give, either side of 0.
inline constexpr double kLargestFigure = 1e9;
// How a number field may be signed.
enum class Sign { NotNegative, Any };
// The number of the form under key, or none when it is absent, null or blank text. One that is
// there but is no finite number ("12,5", "abc", "1e400") or lies beyond kLargestFigure either
// side of 0 is refused with a 400 that names the field (field: "Selling price"); so is a
// negative one where sign is NotNegative.
std::optional<double> _numberIn(const Row& form, const QString& key, const QString& field,
                                Sign sign = Sign::NotNegative);
// The same, 0 when not given.
double _numberOr0(const Row& form, const QString& key, const QString& field, Sign sign = Sign::NotNegative);
// The date of the form under key in the stored form (normDate), or null when it is absent, null
// or blank text. Anything else that is not a real calendar date, with a real time of day where
// it has one, is refused with a 400.
QVariant _dateIn(const Row& form, const QString& key);
// The expiry of the form under key as "YYYY-MM-DD"; empty (no expiry) when it is absent, null
// or blank text. Anything else that is not a real calendar day is refused with a 400.
QString _expiryIn(const Row& form, const QString& key);

// --- medicines ------------------------------------------------------------------------------
// Medicine uid to its sellable batches in selling order; all medicines when uid is empty.
QHash<QString, QVariantList> _sellBatches(Db& db, const QString& medicineUid = QString());
// "YYYY-MM-DD" of a stored or posted expiry; empty when it is none.
QString _expiryKey(const QVariant& v);
// Days from today to the expiry key; null without one.
QVariant _daysLeft(const QString& expiryKey, const QString& today);
// The shop's medicine row (adopting a catalogue medicine of that uid); empty when none.
Row _shopMedicine(Txn& txn, const QVariant& uid);

// --- stock ----------------------------------------------------------------------------------
// The stock of the batch whose uid the SQL expression names, from the per-batch stock table;
// null when the batch never had a move.
inline QString _batchStock(const QString& batchUid) {
  return QStringLiteral("(SELECT SUM(bs.qty) FROM batch_stock bs WHERE bs.batch_uid = %1)").arg(batchUid);
}
// A stock move, written with what it changes its batch's worth by (`worth`; none: at the batch's
// cost as it stands, from the stock it holds before the move), so that a later change of the
// batch's cost leaves its value as it was.
void _move(Txn& txn, const QString& medicineUid, const QString& batchUid, const QString& reason, const QString& date,
           const QString& ref, double qty, const QString& srcUid = QString(),
           std::optional<double> worth = std::nullopt);
// What a batch holding this stock is worth at this cost, as the stock's figures add the batches
// up: nothing while it holds none.
double _worthAt(double qty, double cost);
// A posted pack size: a whole number of at least 1.
int _packIn(const QVariant& v);

// --- sales ----------------------------------------------------------------------------------
Row _saleIn(Txn& txn, const Row& body, const SaleRights& rights);
QVariantList _cleanLines(Txn& txn, const QVariantList& lines, bool quotation);
double _taxPercent(Txn& txn);
// Sale uid to a one-line summary of its medicines ("2 x Panadol, 1 x Syrup").
QHash<QString, QString> _itemsText(const QStringList& saleUids, Db& db);
QHash<QString, QString> _itemsText(const QStringList& saleUids);
// The money figures of a sale or quotation row as numbers.
Row& _saleNums(Row& row);
// A quantity as people read it: 2 decimals at most, whole numbers without decimals.
QString _qtyText(double x);

// --- purchases ------------------------------------------------------------------------------
// Purchase uid to a one-line summary of its items ("10 x Panadol, 2.5 x Syrup"), one piece per
// item row, medicines by name ignoring case; items whose medicine is gone are left out.
QHash<QString, QString> _purItemsText(const QStringList& purchaseUids, Db& db);

}  // namespace Repo::detail
