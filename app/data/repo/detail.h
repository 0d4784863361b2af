#pragma once
#include <QHash>
#include <QString>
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
void _move(Txn& txn, const QString& medicineUid, const QString& batchUid, const QString& reason, const QString& date,
           const QString& ref, double qty, const QString& srcUid = QString());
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
