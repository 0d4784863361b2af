#include "data/backup.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "core/api_exception.h"
#include "core/private_file.h"
#include "data/app_db.h"
#include "data/data_snapshot.h"
#include "data/repo/frame.h"
#include "data/sync_tables.h"

namespace {
ApiException failure(const QString& message) { return ApiException(message, QStringLiteral("error"), 0); }
}  // namespace

QString Backup::_slug(const QString& shopName) {
  QString out;
  bool dash = false;
  for (const QChar c : shopName.toLower()) {
    if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))) {
      if (dash && !out.isEmpty()) out += QLatin1Char('-');
      dash = false;
      out += c;
    } else {
      dash = true;
    }
  }
  return out.isEmpty() ? QStringLiteral("shop") : out;
}

QString Backup::_fileName() {
  QString name = AppDb::db().scalar(QStringLiteral("SELECT value FROM settings WHERE key = 'shop_name'")).toString();
  if (name.isEmpty()) name = QStringLiteral("My pharmacy");
  return QStringLiteral("calvora-") + _slug(name) + QLatin1Char('-') + Repo::todayKey() + QStringLiteral(".json");
}

Row Backup::snapshot() { return DataSnapshot::toMap(AppDb::db()); }

QString Backup::save() {
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (documents.isEmpty()) throw failure(QStringLiteral("The documents folder could not be found"));
  return _saveIn(documents);
}

bool Backup::savedToday() {
  const QString dir = folder();
  return !dir.isEmpty() && QFileInfo::exists(QDir(dir).filePath(_fileName()));
}

QString Backup::folder() {
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  return documents.isEmpty() ? QString() : QDir(documents).filePath(QStringLiteral("Calvora Backups"));
}

QString Backup::latest() {
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  return documents.isEmpty() ? QString() : _latestIn(documents);
}

QString Backup::_latestIn(const QString& documents) {
  const QDir dir(QDir(documents).filePath(QStringLiteral("Calvora Backups")));
  const QFileInfoList files =
      dir.entryInfoList({QStringLiteral("calvora-*.json")}, QDir::Files | QDir::Readable, QDir::Time);
  return files.isEmpty() ? QString() : QDir::toNativeSeparators(files.first().absoluteFilePath());
}

DataSnapshot::Counts Backup::_count(Db& db) {
  DataSnapshot::Counts counts;
  // Table names come from the fixed synced-table list.
  for (const SyncTable& t : syncTables())
    counts.insert(QStringLiteral("tables/") + t.name, db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(t.name)).toLongLong());
  for (const auto& [section, names] : {std::pair{QStringLiteral("books/"), &DataSnapshot::bookTables()},
                                       std::pair{QStringLiteral("device/"), &DataSnapshot::deviceTables()}})
    for (const QString& name : *names) {
      // A table the books make at first use may not be there yet: it holds nothing.
      const bool made = db.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = ?"),
                                  {name}).toLongLong() > 0;
      counts.insert(section + name,
                    made ? db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(name)).toLongLong() : 0);
    }
  return counts;
}

QString Backup::_saveIn(const QString& documents) {
  const QString folder = QDir(documents).filePath(QStringLiteral("Calvora Backups"));
  PrivateFile::makeFolder(folder);
  const QString path = QDir(folder).filePath(_fileName());
  Db& db = AppDb::db();
  DataSnapshot::Counts counted;
  // The new file takes the old one's place only once it is on the disk and reads back with every
  // row counted here: a full disk or a failure half-way leaves an earlier backup of the day as
  // it was.
  try {
    PrivateFile::save(
        path,
        [&](QIODevice& out) {
          Transaction reading(db, Transaction::Deferred, Transaction::JoinOpen);
          counted = _count(db);
          DataSnapshot::writeBackup(db, out);
          reading.commit();
        },
        [&](const QString& written) {
          if (DataSnapshot::countRows(written) != counted)
            throw failure(QStringLiteral("The file read back from the disk does not hold every record"));
        });
  } catch (const DbError& e) {
    throw failure(e.message());
  }
  return path;
}