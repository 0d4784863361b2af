#include "sync/sync_rows.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

#include "core/api_exception.h"
#include "core/private_file.h"
#include "data/app_db.h"
#include "data/data_snapshot.h"
#include "data/db.h"
#include "data/sync_tables.h"

namespace {
QString S(const char* latin) { return QString::fromLatin1(latin); }

ApiException malformed() {
  return ApiException(S("The online service sent a reply that could not be read. Please try again."), S("error"), 0);
}

bool isNone(const QVariant& v) { return !v.isValid() || v.isNull(); }

// One transaction of service data with the change triggers silenced. The flag is raised by the
// transaction's first statement and lowered by its last; a rollback undoes both.
class Applying {
public:
  explicit Applying(Db& db) : _db(db), _tx(db) { _db.run(S("UPDATE sync_flag SET applying = 1")); }
  void commit() {
    _db.run(S("UPDATE sync_flag SET applying = 0"));
    _tx.commit();
  }

private:
  Db& _db;
  Transaction _tx;
};

// Columns that may not hold null: a null from the service leaves them as they are (or at their
// default for a new row) instead of failing the whole page on every later run.
bool notNull(const SyncTable& t, const QString& column) {
  return t.realColumns.contains(column) || t.intColumns.contains(column);
}

// A reply value as SQLite takes it: booleans as 1 and 0; objects and lists, which no column
// holds, as null.
QVariant storable(const QVariant& v) {
  if (isNone(v)) return {};
  switch (v.typeId()) {
    case QMetaType::Bool: return v.toBool() ? 1 : 0;
    case QMetaType::QVariantMap: case QMetaType::QVariantHash: case QMetaType::QVariantList:
    case QMetaType::QStringList:
      return {};
    default: return v;
  }
}
}  // namespace

namespace SyncRows {

qint64 wholeNumber(const QVariant& v) { return asInt(v); }

bool isDeletion(const QVariant& v) {
  if (v.typeId() == QMetaType::Bool) return v.toBool();
  return isNumber(v) && v.toDouble() == 1.0;
}

Changes readBatch(Db& db, int budget) {
  Changes out;
  // One moment of the shop: a write queued meanwhile lands wholly before or after the read.
  Transaction tx(db, Transaction::Deferred, Transaction::JoinOpen);
  for (const SyncTable& t : syncTables()) {
    if (budget < 1) break;
    // Table and column names come from the fixed synced-table list.
    const QString sql = S("SELECT uid, updated_at, %1 FROM %2 WHERE dirty = 1 ORDER BY rowid LIMIT ?")
                            .arg(t.wireCols().join(S(", ")), t.name);
    QVariantList rows = db.query(sql, {budget});
    if (rows.isEmpty()) continue;
    for (QVariant& r : rows) {
      Row m = r.toMap();
      m.insert(S("deleted"), 0);
      r = m;
    }
    budget -= int(rows.size());
    out.insert(t.name, rows);
  }
  if (budget > 0) {
    const QVariantList tombs = db.query(S("SELECT tbl, uid, deleted_at FROM sync_tombstones LIMIT ?"), {budget});
    for (const QVariant& v : tombs) {
      const Row r = v.toMap();
      const QString tbl = r.value(S("tbl")).toString();
      QVariantList list = out.value(tbl).toList();
      list.append(Row{{S("uid"), r.value(S("uid"))}, {S("updated_at"), r.value(S("deleted_at"))}, {S("deleted"), 1}});
      out.insert(tbl, list);
    }
  }
  tx.commit();
  return out;
}

void markSent(Db& db, const Changes& sent, const QVariant& rejected, qint64 clockOffset) {
  if (!isNone(rejected) && rejected.typeId() != QMetaType::QVariantList) throw malformed();
  Applying apply(db);
  for (auto it = sent.constBegin(); it != sent.constEnd(); ++it) {
    const SyncTable* t = syncTable(it.key());
    for (const QVariant& v : it.value().toList()) {
      const Row r = v.toMap();
      const QVariant uid = r.value(S("uid"));
      const QVariant at = r.value(S("updated_at"));
      if (isDeletion(r.value(S("deleted")))) {
        db.run(S("DELETE FROM sync_tombstones WHERE tbl = ? AND uid = ? AND deleted_at = ?"), {it.key(), uid, at});
      } else if (t) {
        db.run(S("UPDATE %1 SET dirty = 0 WHERE uid = ? AND updated_at = ?").arg(t->name), {uid, at});
      }
    }
  }
  for (const QVariant& e : rejected.toList()) {
    const Row entry = asMap(e);
    const SyncTable* t = syncTable(asStr(entry.value(S("table"))));
    if (!t) continue;
    const QVariant copy = entry.value(S("row"));
    if (isNone(copy)) {
      // The service keeps its own version: stop offering this one.
      db.run(S("UPDATE %1 SET dirty = 0 WHERE uid = ?").arg(t->name), {asStr(entry.value(S("uid")))});
      continue;
    }
    applyRow(db, *t, asMap(copy), true, clockOffset);
  }
  apply.commit();
}

bool applyPage(Db& db, const QVariant& changes, qint64 version, qint64 clockOffset) {
  const Row byTable = asMap(changes);
  Applying apply(db);
  for (const SyncTable& t : syncTables()) {
    const auto found = byTable.constFind(t.name);
    if (found == byTable.constEnd() || isNone(found.value())) continue;
    if (found.value().typeId() != QMetaType::QVariantList) throw malformed();
    for (const QVariant& e : found.value().toList()) applyRow(db, t, asMap(e), false, clockOffset);
  }
  // The cursor moves with its page: a page is either wholly applied and counted, or neither.
  db.run(S("INSERT OR REPLACE INTO settings (key, value) VALUES ('sync_cursor', ?)"), {QString::number(version)});
  apply.commit();
  return !byTable.isEmpty();
}

void applyRow(Db& db, const SyncTable& t, const Row& row, bool force, qint64 clockOffset) {
  const QString uid = asStr(row.value(S("uid")));
  if (uid.isEmpty()) return;
  const qint64 serverTime = wholeNumber(row.value(S("updated_at")));

  if (isDeletion(row.value(S("deleted")))) {
    db.run(S("DELETE FROM %1 WHERE uid = ?").arg(t.name), {uid});
    db.run(S("DELETE FROM sync_tombstones WHERE tbl = ? AND uid = ?"), {t.name, uid});
    if (t.name == QLatin1String("medicines") || t.name == QLatin1String("categories"))
      db.run(S("INSERT OR IGNORE INTO catalog_hidden (tbl, uid) VALUES (?, ?)"), {t.name, uid});
    return;
  }

  const Row local = db.one(S("SELECT dirty, updated_at FROM %1 WHERE uid = ?").arg(t.name), {uid});
  const bool exists = !local.isEmpty();
  if (!force && exists && local.value(S("dirty")).toLongLong() == 1) {
    qint64 localTime = local.value(S("updated_at")).toLongLong();
    // Times of 0 and 1 mark rows that never had a real clock time; they are not moved.
    if (localTime > 1) localTime += clockOffset;
    if (localTime > serverTime) return;  // this device's edit is newer: it goes with a later push
  }

  QStringList cols;
  QVariantList values;
  for (const QString& c : t.wireCols()) {
    const auto found = row.constFind(c);
    if (found == row.constEnd()) continue;
    const QVariant v = storable(found.value());
    if (isNone(v) && notNull(t, c)) continue;
    cols << c;
    values << v;
  }
  if (exists) {
    QStringList sets;
    for (const QString& c : cols) sets << c + S(" = ?");
    sets << S("updated_at = ?") << S("dirty = 0");
    values << serverTime << uid;
    db.run(S("UPDATE %1 SET %2 WHERE uid = ?").arg(t.name, sets.join(S(", "))), values);
  } else {
    QStringList names{S("uid")};
    names << cols << S("updated_at") << S("dirty");
    QVariantList all{uid};
    all << values << serverTime << 0;
    const QString marks = QStringList(names.size(), S("?")).join(S(", "));
    db.run(S("INSERT OR REPLACE INTO %1 (%2) VALUES (%3)").arg(t.name, names.join(S(", ")), marks), all);
  }
}

// --- device upload -------------------------------------------------------------------------------

QString uploadPath() {
  return QDir(AppDb::folder())
      .filePath(QStringLiteral("calvora-upload-%1.json").arg(QUuid::createUuid().toString(QUuid::Id128)));
}

void removeUploadLeftovers(const QString& folder) {
  // The written file and the hidden one it is written as before it is whole.
  const QStringList names{QStringLiteral("calvora-upload-*.json"), QStringLiteral(".calvora-upload-*.json.*")};
  const QDir own(folder);
  for (const QString& name : own.entryList(names, QDir::Files | QDir::Hidden | QDir::System))
    QFile::remove(own.filePath(name));
  // Another copy of the program, on another data folder, may be sending one of these now: only
  // those long left are taken.
  const QDir shared(QDir::tempPath());
  const QDateTime dayAgo = QDateTime::currentDateTimeUtc().addDays(-1);
  for (const QFileInfo& f : shared.entryInfoList(names, QDir::Files | QDir::Hidden | QDir::System)) {
#ifdef Q_OS_UNIX
    if (f.ownerId() != ::geteuid()) continue;
#endif
    if (f.isFile() && f.lastModified().toUTC() < dayAgo) QFile::remove(f.filePath());
  }
}

qint64 writeUpload(Db& db, const QString& path, qint64 profileUpdatedAt) {
  // The marks live in this connection's temporary tables: they need no file of their own and are
  // gone when the connection closes, which leaves the rows merely waiting for the next push.
  db.exec(S("DROP TABLE IF EXISTS temp.upload_rows"));
  db.exec(S("DROP TABLE IF EXISTS temp.upload_tombs"));
  db.exec(S("CREATE TEMP TABLE upload_rows (tbl TEXT NOT NULL, uid TEXT NOT NULL, updated_at INTEGER, "
            "PRIMARY KEY (tbl, uid))"));
  db.exec(S("CREATE TEMP TABLE upload_tombs (tbl TEXT NOT NULL, uid TEXT NOT NULL, deleted_at INTEGER, "
            "PRIMARY KEY (tbl, uid))"));

  // The body holds every record of the shop: it is this user's alone while it waits to be sent.
  try {
    PrivateFile::save(path, [&](QIODevice& file) {
      // The marks and the document are one moment of the shop.
      Transaction tx(db, Transaction::Deferred);
      for (const SyncTable& t : syncTables())
        db.run(S("INSERT INTO temp.upload_rows (tbl, uid, updated_at) SELECT ?, uid, updated_at FROM %1 "
                 "WHERE dirty = 1")
                   .arg(t.name),
               {t.name});
      db.run(S("INSERT INTO temp.upload_tombs (tbl, uid, deleted_at) SELECT tbl, uid, deleted_at FROM sync_tombstones"));
      if (file.write("{\"mode\":\"merge\",\"data\":") < 0) throw ApiException(file.errorString(), S("error"), 0);
      DataSnapshot::writeJson(db, file, Row{{S("profile_updated_at"), profileUpdatedAt}});
      if (file.write("}") < 0) throw ApiException(file.errorString(), S("error"), 0);
      tx.commit();
    });
  } catch (const ApiException& e) {
    throw ApiException(S("Could not prepare the data to send: ") + e.message(), S("error"), 0);
  }
  return QFile(path).size();
}

void clearUploaded(Db& db) {
  // A connection opened since the upload was written has no marks: nothing is cleared and the
  // rows simply go with the next push.
  db.exec(S("CREATE TEMP TABLE IF NOT EXISTS upload_rows (tbl TEXT NOT NULL, uid TEXT NOT NULL, updated_at INTEGER, "
            "PRIMARY KEY (tbl, uid))"));
  db.exec(S("CREATE TEMP TABLE IF NOT EXISTS upload_tombs (tbl TEXT NOT NULL, uid TEXT NOT NULL, "
            "deleted_at INTEGER, PRIMARY KEY (tbl, uid))"));
  {
    Applying apply(db);
    for (const SyncTable& t : syncTables())
      db.run(S("UPDATE %1 SET dirty = 0 WHERE dirty = 1 AND EXISTS (SELECT 1 FROM temp.upload_rows m "
               "WHERE m.tbl = ? AND m.uid = %1.uid AND m.updated_at = %1.updated_at)")
                 .arg(t.name),
             {t.name});
    db.run(S("DELETE FROM sync_tombstones WHERE EXISTS (SELECT 1 FROM temp.upload_tombs m WHERE "
             "m.tbl = sync_tombstones.tbl AND m.uid = sync_tombstones.uid AND "
             "m.deleted_at = sync_tombstones.deleted_at)"));
    db.run(S("INSERT OR REPLACE INTO settings (key, value) VALUES ('sync_cursor', '0')"));
    apply.commit();
  }
  db.exec(S("DROP TABLE IF EXISTS temp.upload_rows"));
  db.exec(S("DROP TABLE IF EXISTS temp.upload_tombs"));
}

}  // namespace SyncRows
