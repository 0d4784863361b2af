/*
 * Turns row maps into SQL statements for one transaction. Names of tables and columns cannot be
 * bound as parameters, so the write helpers check them against the known ones before placing them
 * in the text, while values travel as bound arguments. The plain query and run calls hand their
 * SQL on without that check. Nothing here begins or commits the transaction.
 */
#include "data/txn.h"

#include "data/db.h"
#include "data/repo/frame.h"
#include "data/sync_tables.h"

namespace {
// Tables a write may name; names never come from a request.
bool knownTable(const QString& t) {
  static const QSet<QString> fixed = {"settings", "sync_flag", "sync_tombstones", "catalog_categories",
                                      "catalog_medicines", "catalog_hidden", "acc_accounts", "acc_vouchers"};
  return syncTable(t) || fixed.contains(t);
}
}  // namespace

void Txn::checkColumns(const QString& table, const Row& row) {
  if (!knownTable(table)) throw DbError(QStringLiteral("unknown table %1").arg(table));
  // Reached only for a known table. The first key that is not a column stops the write before any
  // SQL runs.
  const QStringList& cols = _db.columnsOf(table);
  for (auto it = row.begin(); it != row.end(); ++it) {
    if (!cols.contains(it.key())) throw Repo::badRequest(QStringLiteral("Unknown field: %1").arg(it.key()));
  }
}

QString Txn::insert(const QString& table, const Row& row) {
  Row r = row;
  QString uid = asStr(r.value(QStringLiteral("uid")));
  if (uid.isEmpty()) uid = Repo::newUid();
  // Set before the check, so a table without a uid column is refused here too.
  r.insert(QStringLiteral("uid"), uid);
  checkColumns(table, r);
  QStringList names, marks;
  QVariantList args;
  // One pass fills the three lists, which keeps the nth mark, name and value together.
  for (auto it = r.begin(); it != r.end(); ++it) {
    names << it.key();
    marks << QStringLiteral("?");
    args << it.value();
  }
  _db.run(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
              .arg(table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
          args);
  return uid;
}

void Txn::update(const QString& table, const QString& uid, const Row& row) {
  // Without this the statement would have an empty SET list, which is not valid SQL.
  if (row.isEmpty()) return;
  checkColumns(table, row);
  QStringList sets;
  QVariantList args;
  for (auto it = row.begin(); it != row.end(); ++it) {
    sets << it.key() + QStringLiteral(" = ?");
    args << it.value();
  }
  // The uid goes last because its mark follows those of the SET list.
  args << uid;
  _db.run(QStringLiteral("UPDATE %1 SET %2 WHERE uid = ?").arg(table, sets.join(QStringLiteral(", "))), args);
}

void Txn::remove(const QString& table, const QString& uid) {
  if (!knownTable(table)) throw DbError(QStringLiteral("unknown table %1").arg(table));
  _db.run(QStringLiteral("DELETE FROM %1 WHERE uid = ?").arg(table), {uid});
}

void Txn::removeWhere(const QString& table, const QString& column, const QVariant& value) {
  // The one-entry row only carries the column name through the check. A null value deletes
  // nothing, since = NULL is never true in SQL.
  checkColumns(table, Row{{column, QVariant()}});
  _db.run(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(table, column), {value});
}

std::optional<qint64> Txn::nextNo(const QString& table) {
  // Comes before the table check, so with online numbering on even an unnumbered table gets no
  // number instead of an error.
  if (Repo::onlineNumbering.load()) return std::nullopt;
  const SyncTable* t = syncTable(table);
  if (!t || !t->hasPrefix()) throw DbError(QStringLiteral("%1 has no numbers").arg(table));
  // An empty table gives 1, and a highest number of 41 gives 42. Nothing is reserved: a second
  // call before the insert returns the same number.
  return _db.scalar(QStringLiteral("SELECT IFNULL(MAX(no), 0) + 1 FROM %1").arg(table)).toLongLong();
}

QVariantList Txn::query(const QString& sql, const QVariantList& args) { return _db.query(sql, args); }
Row Txn::one(const QString& sql, const QVariantList& args) { return _db.one(sql, args); }
QVariant Txn::scalar(const QString& sql, const QVariantList& args) { return _db.scalar(sql, args); }
int Txn::run(const QString& sql, const QVariantList& args) { return _db.run(sql, args); }
