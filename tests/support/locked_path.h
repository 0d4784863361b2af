#pragma once
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>

// A file or folder that this user really may not change. For a user the permission bits do not
// stop (root), the file system's immutable flag does.
namespace LockedPath {
// Takes write permission away from path; false when neither way works here.
inline bool lock(const QString& path, bool folder) {
  QFile::setPermissions(path, folder ? (QFile::ReadOwner | QFile::ExeOwner) : QFile::ReadOwner);
  if (QFileInfo(path).isWritable()) QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), path});
  return !QFileInfo(path).isWritable();
}

inline void unlock(const QString& path) {
  QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), path});
  QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}
}  // namespace LockedPath
