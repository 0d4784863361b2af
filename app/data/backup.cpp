#include "data/backup.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include "core/api_exception.h"
#include "data/app_db.h"
#include "data/data_snapshot.h"
#include "data/repo/frame.h"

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

QString Backup::_saveIn(const QString& documents) {
  const QString folder = QDir(documents).filePath(QStringLiteral("Calvora Backups"));
  if (!QDir().mkpath(folder)) throw failure(QStringLiteral("The folder %1 could not be made").arg(folder));
  const QString path = QDir(folder).filePath(_fileName());
  // The new file takes the old one's place only once it is whole: a failure half-way leaves an
  // earlier backup of the day as it was.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) throw failure(file.errorString());
  try {
    DataSnapshot::writeJson(AppDb::db(), file);
  } catch (const DbError& e) {
    file.cancelWriting();
    throw failure(e.message());
  } catch (...) {
    file.cancelWriting();
    throw;
  }
  if (!file.commit()) throw failure(file.errorString());
  return path;
}
