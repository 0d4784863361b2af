#pragma once
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include "core/values.h"

class Db;
struct SyncTable;

// The database side of the sync: what a push sends, what its reply and a pull page write, and
// the marks of a device upload. Plain synchronous code for the database worker.
//
// Every write of the service's data runs in one transaction that raises sync_flag.applying
// first and lowers it last, so the change triggers neither mark the rows dirty nor record
// deletions: rows that came from the service are not sent back as local changes. A failure
// rolls the whole transaction back, the flag with it.
namespace SyncRows {

// Row changes by table name: {"medicines": [row, ...], ...}; a table with nothing has no key.
using Changes = QVariantMap;

// Up to `budget` rows and deletions waiting to be sent: the dirty rows of each table in list
// order (rowid order within a table) while the budget lasts, then the tombstones with what is
// left. Rows carry "uid", "updated_at", the wire columns and "deleted": 0; deletions "uid",
// "updated_at" (the time of the deletion) and "deleted": 1.
Changes readBatch(Db& db, int budget);

// After the service took a batch: marks each sent row sent (dirty = 0) and drops each sent
// tombstone, but only where the stored time is still the one that was sent, so an edit made
// while the batch was away goes with a later one; then applies the reply's "rejected" entries.
// `rejected` must be a list or nothing (an invalid or null value); anything else is refused as
// a malformed reply and nothing is marked.
void markSent(Db& db, const Changes& sent, const QVariant& rejected, qint64 clockOffset);

// One pull page: merges the rows of `changes` (an object of table lists, or nothing) and stores
// `version` as "sync_cursor", in one transaction. Returns whether the page named any table.
// A table's value that is neither a list nor null is refused as malformed.
bool applyPage(Db& db, const QVariant& changes, qint64 version, qint64 clockOffset);

// Merges one row of the service into `table` inside the caller's transaction (under the flag).
// A deletion removes the local row whatever its state. A local row still waiting to be sent
// wins when its time, moved onto the service's clock by clockOffset, is later than the
// service's; `force` (rows the service rejected) skips that test. Only the wire columns present
// in the row are written; the rest stay as they are.
void applyRow(Db& db, const SyncTable& table, const Row& row, bool force, qint64 clockOffset);

// A whole-device upload, written to the file at `path` as the import body
// {"mode": "merge", "data": snapshot}; the shop profile gains "profile_updated_at". Notes the
// rows waiting to be sent and the tombstones as they were at that moment, for clearUploaded.
// Returns the size of the file.
qint64 writeUpload(Db& db, const QString& path, qint64 profileUpdatedAt);
// Where the next whole-device upload is written: a new name in the program's own data folder,
// this user's alone, never the shared temporary folder.
QString uploadPath();
// Removes the upload files a kill or a power cut left in the data folder `folder` while one was
// being written or sent, each holding every record of the shop; and any an earlier version left
// in the shared temporary folder a day or more ago. Run at the start, while no upload is under way.
void removeUploadLeftovers(const QString& folder);
// After the service took the upload: the noted rows and tombstones that did not change since
// are marked sent, and "sync_cursor" goes back to "0" so that the next pull fetches everything.
void clearUploaded(Db& db);

// A whole number from a reply value: numbers and numeric text; anything else gives 0.
qint64 wholeNumber(const QVariant& v);
// The number 1 or the boolean true.
bool isDeletion(const QVariant& v);

}  // namespace SyncRows
