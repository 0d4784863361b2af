#include "data/backup.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QStandardPaths>
#include <algorithm>

#include "core/api_exception.h"
#include "core/private_file.h"
#include "data/app_db.h"
#include "data/data_snapshot.h"
#include "data/repo/frame.h"
#include "data/repo/settings.h"
#include "data/sync_tables.h"

namespace {
ApiException failure(const QString& message) { return ApiException(message, QStringLiteral("error"), 0); }

// What the last file checked whole held, and of which database file.
struct Held {
  QMutex lock;
  QString database;
  QStringList marks;
  QString file;
  bool records = false;
};
Held& held() {
  static Held h;
  return h;
}

bool tableMade(Db& db, const QString& name) {
  return db.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = ?"), {name})
             .toLongLong() > 0;
}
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

QString Backup::save(bool* replaced, const Progress& progress) {
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (documents.isEmpty()) throw failure(QStringLiteral("The documents folder could not be found"));
  return _saveIn(documents, replaced, false, QString(), progress);
}

QString Backup::saveApart(const QString& wanted) {
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (documents.isEmpty()) throw failure(QStringLiteral("The documents folder could not be found"));
  return _saveIn(documents, nullptr, true, wanted);
}

QString Backup::freeName() {
  const QString dir = folder();
  return dir.isEmpty() ? QString() : QDir::toNativeSeparators(_freeIn(dir));
}

namespace {
// The file names of the day in `folder`: _fileName() first, then its numbered names, without end.
QString nthName(const QDir& dir, const QString& first, int n) {
  return dir.filePath(n == 1 ? first : first.chopped(5) + QLatin1Char('-') + QString::number(n) + QStringLiteral(".json"));
}

// Saves of one program are placed one at a time: a name found free stays free until it is taken.
QMutex& placing() {
  static QMutex m;
  return m;
}
}  // namespace

qint64 Backup::_records(const DataSnapshot::Counts& counts) {
  qint64 n = 0;
  // A new database already holds the seed categories: they alone are no shop's records.
  for (auto it = counts.begin(); it != counts.end(); ++it)
    if (it.key() != QLatin1String("tables/categories")) n += it.value();
  return n;
}

QString Backup::_freeIn(const QString& folder) {
  const QDir dir(folder);
  const QString first = _fileName();
  for (int n = 1;; ++n) {
    const QString path = nthName(dir, first, n);
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink()) return path;
  }
}

QString Backup::_place(const QString& folder, const QString& shopId, const std::vector<quint64>& marks,
                       bool mayReplace) {
  const QDir dir(folder);
  const QString first = _fileName();
  for (int n = 1;; ++n) {
    const QString path = nthName(dir, first, n);
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink()) return path;
    // A file of another shop, or one that names no shop, is never replaced; nor one of this
    // shop that holds a record the new file does not (a record deleted since, or a shop that
    // left this device and came back without its records).
    if (!mayReplace || DataSnapshot::shopIdOf(path) != shopId) continue;
    try {
      const std::vector<quint64> held = DataSnapshot::readBack(path, true).marks;
      if (std::includes(marks.begin(), marks.end(), held.begin(), held.end())) return path;
    } catch (const ApiException&) {
      // A file that does not read back whole is kept as it is, beside the new one.
    }
  }
}

void Backup::removeLeftovers() {
  const QString dir = folder();
  if (!dir.isEmpty()) _removeLeftoversIn(dir);
}

void Backup::_removeLeftoversIn(const QString& folder) {
  // A file is written under a hidden name beside its own and renamed once whole; a save cut off
  // by a kill or a power cut leaves that hidden copy with all the shop's records in it.
  const QDir dir(folder);
  for (const QString& name : dir.entryList({QStringLiteral(".calvora-*.json.*")}, QDir::Files | QDir::Hidden | QDir::System))
    QFile::remove(dir.filePath(name));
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
      const bool made = tableMade(db, name);
      counts.insert(section + name,
                    made ? db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(name)).toLongLong() : 0);
    }
  counts.insert(QStringLiteral("device/open_bills"), DataSnapshot::openBills(db).size());
  return counts;
}

QStringList Backup::_marks(Db& db) {
  QStringList names;
  for (const SyncTable& t : syncTables()) names << t.name;
  names << DataSnapshot::bookTables() << DataSnapshot::deviceTables();
  QStringList marks;
  for (const QString& name : names) {
    if (!tableMade(db, name)) {
      marks << name;
      continue;
    }
    bool changeTimes = false;
    for (const QVariant& c : db.query(QStringLiteral("PRAGMA table_info(%1)").arg(name)))
      changeTimes = changeTimes || c.toMap().value(QStringLiteral("name")).toString() == QLatin1String("updated_at");
    // An edit moves a row's change time; an added or removed row moves the number or the rowid.
    const Row r = db.query(QStringLiteral("SELECT COUNT(*) AS n, IFNULL(MAX(rowid), 0) AS top%1 FROM %2")
                               .arg(changeTimes ? QStringLiteral(", TOTAL(updated_at) AS total, "
                                                                 "IFNULL(MAX(updated_at), '') AS latest")
                                                : QString(),
                                    name))
                      .value(0)
                      .toMap();
    marks << QStringList{name, r.value(QStringLiteral("n")).toString(), r.value(QStringLiteral("top")).toString(),
                         r.value(QStringLiteral("total")).toString(), r.value(QStringLiteral("latest")).toString()}
                 .join(QLatin1Char(' '));
  }
  // The open bills are one text: any change to them is a change of it.
  marks << QStringLiteral("open_bills ") +
               QString::fromUtf8(QJsonDocument(QJsonArray::fromVariantList(DataSnapshot::openBills(db)))
                                     .toJson(QJsonDocument::Compact));
  return marks;
}

Backup::Leaving Backup::leaving() {
  Db& db = AppDb::db();
  Transaction reading(db, Transaction::Deferred, Transaction::JoinOpen);
  Leaving out;
  out.unsent = Repo::unsentChanges(db);
  out.openBills = DataSnapshot::openBills(db).size();
  out.file = freeName();
  const auto any = [&db](const QString& sql) { return db.scalar(sql).isValid(); };
  bool records = out.unsent > 0 || out.openBills > 0 ||
                 any(QStringLiteral("SELECT 1 FROM sync_tombstones LIMIT 1")) ||
                 any(QStringLiteral("SELECT 1 FROM catalog_hidden LIMIT 1"));
  // A new database holds the seed categories as they came; a shop's own or changed one counts.
  for (const SyncTable& t : syncTables()) {
    if (records) break;
    records = any(t.name == QLatin1String("categories")
                      ? QStringLiteral("SELECT 1 FROM categories WHERE uid NOT LIKE 'seedcat%' OR updated_at <> 1 LIMIT 1")
                      : QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(t.name));
  }
  // The built-in chart comes to every shop that opens its books; only what the shop made or
  // changed there is its own.
  if (!records && tableMade(db, QStringLiteral("acc_vouchers")))
    records = any(QStringLiteral("SELECT 1 FROM acc_vouchers LIMIT 1"));
  if (!records && tableMade(db, QStringLiteral("acc_accounts")))
    records = any(QStringLiteral("SELECT 1 FROM acc_accounts WHERE uploaded = 0 LIMIT 1"));
  out.records = records;
  reading.commit();
  return out;
}

void Backup::requireHeld(Db& db) {
  const QStringList now = _marks(db);
  Held& h = held();
  QMutexLocker locked(&h.lock);
  if (h.database.isEmpty() || h.database != AppDb::filePath() || h.marks != now)
    throw failure(QStringLiteral("The records on this device were kept: the backup file does not hold all of them. "
                                 "Please try again."));
}

QString Backup::heldFile() {
  Held& h = held();
  QMutexLocker locked(&h.lock);
  return h.database == AppDb::filePath() ? h.file : QString();
}

bool Backup::heldRecords() {
  Held& h = held();
  QMutexLocker locked(&h.lock);
  return h.database == AppDb::filePath() && h.records;
}

QString Backup::_saveIn(const QString& documents, bool* replaced, bool apart, const QString& wanted,
                        const Progress& progress) {
  const QString folder = QDir(documents).filePath(QStringLiteral("Calvora Backups"));
  PrivateFile::makeFolder(folder);
  QMutexLocker one(&placing());
  _removeLeftoversIn(folder);
  Db& db = AppDb::db();
  DataSnapshot::Counts counted;
  QStringList marks;
  QString path;
  bool replacing = false;
  // The new file takes a place only once it is on the disk and reads back with every row counted
  // here: a full disk or a failure half-way leaves an earlier backup of the day as it was. The
  // counts and the file are of one moment of the shop.
  try {
    Transaction reading(db, Transaction::Deferred, Transaction::JoinOpen);
    counted = _count(db);
    marks = _marks(db);
    const QString shop = DataSnapshot::shopId(db);
    const QString beside = QDir(folder).filePath(_fileName());
    path = PrivateFile::saveBeside(
        beside,
        [&](QIODevice& out) {
          // Writing is most of the work; reading it back and placing it, the rest.
          qint64 total = 0;
          for (const qint64 n : counted) total += n;
          int told = -1;
          DataSnapshot::writeBackup(db, out, [&](qint64 rows) {
            const int percent = int(rows * 80 / std::max<qint64>(total, 1));
            if (progress && percent != told) progress(told = percent);
          });
          if (progress) progress(80);
        },
        [&](const QString& written) {
          DataSnapshot::Contents back = DataSnapshot::readBack(written, !apart);
          if (back.counts != counted)
            throw failure(QStringLiteral("The file read back from the disk does not hold every record"));
          if (apart) {
            const QString named = QDir::fromNativeSeparators(wanted);
            const bool free = !named.isEmpty() && QFileInfo(named).absolutePath() == QFileInfo(beside).absolutePath() &&
                              !QFileInfo::exists(named) && !QFileInfo(named).isSymLink();
            return free ? named : _freeIn(folder);
          }
          const QString at = _place(folder, shop, back.marks, true);
          replacing = QFileInfo::exists(at);
          return at;
        });
    reading.commit();
  } catch (const DbError& e) {
    throw failure(e.message());
  }
  if (replaced) *replaced = replacing;
  Held& h = held();
  QMutexLocker locked(&h.lock);
  h.database = AppDb::filePath();
  h.marks = marks;
  h.file = QDir::toNativeSeparators(path);
  h.records = _records(counted) > 0;
  return path;
}
