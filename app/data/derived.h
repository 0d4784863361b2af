#pragma once
#include <QString>
#include <QStringList>

class Db;

// Data the file keeps beside the synced tables only to answer quickly: the stock of every batch
// and the indexes the busy reads need. None of it is synced, backed up or exported; all of it
// can be made again from the synced rows.
namespace Derived {

// The per-batch stock table: one row per (batch uid, medicine uid) of the moves, holding the
// sum of their qty_delta. A move without a batch or medicine is kept under ''. Triggers on
// stock_moves keep it in the same transaction as the move.
inline const QString kStockTable = QStringLiteral("batch_stock");

// The statements that make the stock table, its index and its triggers, as the file stores them.
QStringList stockSchema();
// The indexes beyond the schema's own; each is made IF NOT EXISTS, so a file that has them is
// left untouched.
QStringList extraIndexes();

// Brings a writable file's derived data up to date at open, inside the open transaction: the
// extra indexes (and those no read uses any more dropped), the books' kept sums (BookPostings::keptSchema) made afresh from the records
// when their table or a trigger is missing or changed, and the stock table made afresh from the
// moves when it, its index or one of its triggers is missing or not as stockSchema() makes it.
void ensure(Db& db);
// For a file that may not be written: when its stock table is not sound, a temporary one made
// from the moves stands in for it on this connection, so that stock still reads right.
void standIn(Db& db);
// True when the file holds the stock table, its index and its triggers exactly as made here.
bool stockSound(Db& db);

}  // namespace Derived
