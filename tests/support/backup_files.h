#pragma once
#include <QDir>
#include <QString>

#include "data/backup.h"
#include "data/repo/frame.h"

// The day's first backup file of a shop, as the program names it to a person: in the backups'
// folder, named for the shop and today.
inline QString firstBackupFile(const QString& shop) {
  return QDir::toNativeSeparators(QDir(Backup::folder()).filePath(
      QStringLiteral("calvora-") + Backup::_slug(shop) + QStringLiteral("-") + Repo::todayKey() + QStringLiteral(".json")));
}
