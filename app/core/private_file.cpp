/*
 * Makes private folders and writes files through a temporary one that takes the final name last.
 * Both save() forms end in saveBeside(), which creates the temporary file in the folder of
 * `beside`, lets fill write it, flushes it, calls place (where save() runs its check) and renames
 * it. An exception before the rename removes the temporary file and leaves the target untouched.
 * The folder must exist already, as saveBeside() does not make it. Unix works on a file
 * descriptor, other systems on a QFile.
 */
#include "core/private_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "core/api_exception.h"

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
ApiException failure(const QString& message) { return ApiException(message, QStringLiteral("error"), 0); }

constexpr QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                             QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                             QFileDevice::WriteOther | QFileDevice::ExeOther;
constexpr QFileDevice::Permissions kOwnerDir = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ExeOwner | QFileDevice::ReadUser |
                                               QFileDevice::WriteUser | QFileDevice::ExeUser;

#ifdef Q_OS_UNIX
// Writes straight to the file, so that a refusal of the disk is seen at the write that met it,
// with the disk's own reason, instead of in a buffer flushed later.
class FdDevice : public QIODevice {
public:
  // The descriptor is only borrowed; saveBeside() or Unfinished closes it.
  explicit FdDevice(int fd) : _fd(fd) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
  int error() const { return _error; }
  qint64 written() const { return _written; }

protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char* data, qint64 len) override {
    qint64 done = 0;
    while (done < len) {
      // The system may take fewer bytes than offered: if 6 of 10 are taken, the next turn offers
      // the last 4 from data + 6.
      const ssize_t n = ::write(_fd, data + done, size_t(len - done));
      if (n < 0) {
        if (errno == EINTR) continue;
        // Kept so that saveBeside() notices the failure even when fill ignores the result of its
        // write.
        _error = errno;
        setErrorString(PrivateFile::reason(_error));
        return -1;
      }
      done += n;
    }
    _written += done;
    return done;
  }

private:
  int _fd;
  int _error = 0;
  qint64 _written = 0;
};

// Removes the unfinished file unless it was handed on.
struct Unfinished {
  QByteArray path;
  int fd = -1;
  // Each field is given up separately: fd becomes -1 before the explicit close, and path is
  // emptied after the rename.
  ~Unfinished() {
    if (fd >= 0) ::close(fd);
    if (!path.isEmpty()) ::unlink(path.constData());
  }
};
#endif
}  // namespace

QString PrivateFile::reason(int error) {
  switch (error) {
    case ENOSPC: return QStringLiteral("There is no space left on the disk");
#ifdef EDQUOT
    case EDQUOT: return QStringLiteral("This user's share of the disk is used up");
#endif
    case EACCES:
    case EPERM: return QStringLiteral("This user may not write in that folder");
    case EROFS: return QStringLiteral("The disk can only be read, not written");
    case EIO: return QStringLiteral("The disk failed to write");
    case ENAMETOOLONG: return QStringLiteral("The folder's path is too long");
    case ENOTDIR: return QStringLiteral("A file stands where a folder belongs");
    default: return QString::fromLocal8Bit(std::strerror(error));
  }
}

void PrivateFile::makeFolder(const QString& path) {
  // The path is made absolute and clean first, since a trailing slash or ".." would upset the
  // climb through the parents below.
  const QString target = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
  QStringList missing;
  QString at = target;
  while (!QFileInfo::exists(at)) {
    // Prepending puts parents first: with only /a present, /a/b/c gives /a/b, then /a/b/c.
    missing.prepend(at);
    const QString up = QFileInfo(at).absolutePath();
    // A root is its own parent, so the climb ends here even when the root itself does not exist.
    if (up == at) break;
    at = up;
  }
  for (const QString& dir : missing) {
#ifdef Q_OS_UNIX
    // The mode is given at creation, so the folder is never open to others, even briefly. EEXIST
    // is accepted because another process may have made the folder meanwhile; the isDir() test
    // below catches a plain file of that name.
    if (::mkdir(QFile::encodeName(dir).constData(), 0700) != 0 && errno != EEXIST)
      throw failure(QStringLiteral("The folder %1 could not be made: %2").arg(QDir::toNativeSeparators(dir), reason(errno)));
#else
    if (!QDir().mkdir(dir) && !QFileInfo(dir).isDir())
      throw failure(QStringLiteral("The folder %1 could not be made").arg(QDir::toNativeSeparators(dir)));
    QFile::setPermissions(dir, kOwnerDir);
#endif
  }
  const QFileInfo made(target);
  if (!made.isDir())
    throw failure(QStringLiteral("The folder %1 could not be made: %2")
                      .arg(QDir::toNativeSeparators(target), reason(ENOTDIR)));
  // A folder left open to others by an earlier version is closed; one of another user stays.
#ifdef Q_OS_UNIX
  if ((made.permissions() & kOthers) && made.ownerId() == ::geteuid()) QFile::setPermissions(target, kOwnerDir);
#endif
}

void PrivateFile::save(const QString& path, const QByteArray& bytes) {
  save(path, [&bytes](QIODevice& out) {
    if (out.write(bytes) != bytes.size()) throw failure(out.errorString());
  });
}

void PrivateFile::save(const QString& path, const Fill& fill, const Check& check) {
  saveBeside(path, fill, [&](const QString& written) {
    if (check) check(written);
    return path;
  });
}

#ifdef Q_OS_UNIX
QString PrivateFile::saveBeside(const QString& beside, const Fill& fill, const Place& place) {
  const QFileInfo near(beside);
  const QByteArray dir = QFile::encodeName(near.absolutePath());
  // The temporary file sits in the same folder because a rename cannot cross file systems. place
  // should answer a path there too, as only this folder is synced at the end.
  QByteArray pattern = QFile::encodeName(QDir(near.absolutePath()).filePath(QLatin1Char('.') + near.fileName())) +
                       ".XXXXXX";
  Unfinished tmp;
  tmp.fd = ::mkstemp(pattern.data());  // 0600
  if (tmp.fd < 0) throw failure(reason(errno));
  // mkstemp has replaced the Xs in the pattern with the real name; the path is set only now, so a
  // failed creation removes nothing.
  tmp.path = pattern;
  ::fchmod(tmp.fd, 0600);

  FdDevice out(tmp.fd);
  fill(out);
  if (out.error()) throw failure(reason(out.error()));
  // The file is on the disk, not in a cache that a power cut would lose.
  while (::fsync(tmp.fd) != 0) {
    if (errno != EINTR) throw failure(reason(errno));
  }
  struct stat st {};
  if (::fstat(tmp.fd, &st) != 0) throw failure(reason(errno));
  // A size that differs from the bytes accepted is reported as a disk failure, although no call
  // returned an error.
  if (st.st_size != out.written()) throw failure(reason(EIO));
#ifdef POSIX_FADV_DONTNEED
  // The check below then reads what the disk holds rather than the copy in memory.
  ::posix_fadvise(tmp.fd, 0, 0, POSIX_FADV_DONTNEED);
#endif
  const int fd = tmp.fd;
  // Given up before closing, so that the destructor cannot close the same number again after
  // another thread has reused it. An interrupted close is not repeated for the same reason, and
  // fsync has already secured the data.
  tmp.fd = -1;
  if (::close(fd) != 0 && errno != EINTR) throw failure(reason(errno));

  // The file is complete and closed here but still under its temporary name, so a throwing check
  // leaves the earlier file in place.
  const QString finalPath = place(QFile::decodeName(tmp.path));
  const QFileInfo final(finalPath);
  if (::rename(tmp.path.constData(), QFile::encodeName(final.absoluteFilePath()).constData()) != 0)
    throw failure(reason(errno));
  tmp.path.clear();
  // The new name itself lasts through a power cut only once the folder is on the disk too.
  const int dirFd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY);
  // The file already has its final name, so failing to open or sync the folder is not reported as
  // a failed save.
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return finalPath;
}
#else
QString PrivateFile::saveBeside(const QString& beside, const Fill& fill, const Place& place) {
  const QFileInfo near(beside);
  const QString tmpPath = QDir(near.absolutePath()).filePath(QLatin1Char('.') + near.fileName() + QStringLiteral(".part"));
  // Declared before the QFile so that it is destroyed after it: the file is closed by then, and
  // Windows does not remove an open one.
  struct Remove {
    QString path;
    ~Remove() {
      if (!path.isEmpty()) QFile::remove(path);
    }
  } tmp{tmpPath};
  QFile file(tmpPath);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered,
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner))
    throw failure(file.errorString());
  fill(file);
  if (!file.flush() || file.error() != QFileDevice::NoError) throw failure(file.errorString());
  // Closed before place reads it back and before the rename, which Windows can refuse for an open
  // file.
  file.close();
  const QString finalPath = place(tmpPath);
  const QFileInfo final(finalPath);
  std::error_code ec;
  // This rename replaces an existing file, which QFile::rename refuses to do. The error code form
  // keeps the failure an ApiException.
  std::filesystem::rename(std::filesystem::path(tmpPath.toStdWString()),
                          std::filesystem::path(final.absoluteFilePath().toStdWString()), ec);
  if (ec) throw failure(QString::fromLocal8Bit(ec.message()));
  tmp.path.clear();
  return finalPath;
}
#endif
