#include "host/one_copy.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QWidget>
#include <cstdio>

#include "core/lang.h"
#include "data/app_db.h"
#include "host/second_copy_notice.h"
#include "widgets/theme/app_theme.h"

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
constexpr QByteArrayView kAsk = "forward\n";

// The folder as the system resolves it, so that two spellings of one folder meet.
QString canonical(const QString& folder) {
  const QString c = QFileInfo(folder).canonicalFilePath();
  return c.isEmpty() ? QDir::cleanPath(QDir(folder).absolutePath()) : c;
}

#ifndef Q_OS_WIN
enum class FileLock { Taken, Held, None };
// Locks a data file for as long as the program runs (the descriptor is never closed); Held when
// another copy holds it, None when the file is not there or cannot be opened.
FileLock lockDataFile(const QString& path) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return FileLock::None;
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return FileLock::Taken;
  const int error = errno;
  ::close(fd);
  return error == EWOULDBLOCK ? FileLock::Held : FileLock::None;
}
#endif

void printLine(const QString& line) {
  std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
  std::fflush(stderr);
}

// The program's top window with what is open over it, brought in front of the person.
void bringForward() {
  QWidget* top = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QLatin1String("hostWindow")) top = w;
  if (!top) return;
  if (top->isMinimized()) top->showNormal();
  top->raise();
  top->activateWindow();
  if (QWidget* modal = QApplication::activeModalWidget()) {
    modal->raise();
    modal->activateWindow();
  }
}
}  // namespace

OneCopy::OneCopy(const QString& dataFolder, QObject* parent) : QObject(parent), _folder(dataFolder) {}

// The lock is not let go here: the database closes after main returns, when the application
// object goes, and the lock must outlast it. The system drops it when the process ends.
OneCopy::~OneCopy() = default;

QString OneCopy::serverName(const QString& dataFolder) {
  QString key = canonical(dataFolder);
#ifdef Q_OS_WIN
  key = key.toLower();
#endif
  const QByteArray hash = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex().left(24);
  return QStringLiteral("calvora-") + QString::fromLatin1(hash);
}

OneCopy::Claim OneCopy::claim() {
  if (_claimed) return Claimed;
  // The folder is made here, before the database would make it, to hold the lock; it is the
  // shop's, so it is private from the start.
  if (!QFileInfo(_folder).isDir()) {
    if (!QDir().mkpath(_folder)) return NoLock;
    QFile::setPermissions(_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                       QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
  }
  const QString path = QDir(_folder).filePath(lockFileName());
#ifdef Q_OS_WIN
  // A file opened for nobody else to share is the system's lock, dropped when the process ends;
  // while it is held nobody can open, delete or rename the file.
  HANDLE h = CreateFileW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(path).utf16()),
                         GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_SHARING_VIOLATION ? OtherCopy : NoLock;
  if (_foundLinked()) {
    CloseHandle(h);
    return LinkedFile;
  }
  _claimed = true;
  return Claimed;
#else
  // The folder itself is locked: it cannot be deleted while the database is in it, and whatever
  // is deleted or made in it leaves the lock where it is. The database file cannot carry it alone:
  // a first start has none yet, and makes it under another name before moving it in place. Closed
  // on exec, so a program started from here (a viewer, a browser) never keeps the lock after this
  // copy has ended.
  const int folderFd = ::open(QFile::encodeName(_folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd < 0) return NoLock;
  if (::flock(folderFd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    ::close(folderFd);
    return error == EWOULDBLOCK ? OtherCopy : NoLock;
  }
  // A copy of an older version locks only the lock file; it must find it locked too, and this
  // copy must not start beside one. A lock file that cannot be opened changes nothing here: the
  // folder's lock holds.
  int fileFd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fileFd >= 0 && ::flock(fileFd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    ::close(fileFd);
    fileFd = -1;
    if (error == EWOULDBLOCK) {
      ::close(folderFd);
      return OtherCopy;
    }
  }
  const auto letGo = [&] {
    if (fileFd >= 0) ::close(fileFd);
    ::close(folderFd);
  };
  if (_foundLinked()) {
    letGo();
    return LinkedFile;
  }
  // The database file is locked as well, whatever path leads to it (a folder mounted twice): a
  // copy on another folder that reaches the same file finds it taken. This descriptor is never
  // closed while the program runs: closing any descriptor of the file would drop the locks SQLite
  // holds on it.
  switch (lockDataFile(QDir(_folder).filePath(dataFileName()))) {
    case FileLock::Taken:
    case FileLock::None:
      break;
    case FileLock::Held:
      letGo();
      return OtherCopy;
  }
  // A first start has no file yet: the one it makes is locked the moment it exists, before the
  // database writes a byte of it, and held so from then on.
  const QString home = canonical(_folder);
  AppDb::setMadeFileLock([home](const QString& file) {
    if (canonical(QFileInfo(file).absolutePath()) != home) return true;
    return lockDataFile(file) != FileLock::Held;
  });
  _claimed = true;
  return Claimed;
#endif
}

bool OneCopy::_foundLinked() {
  const QString data = QDir(_folder).filePath(dataFileName());
  for (const char* side : {"", "-wal", "-shm"}) {
    const QString path = data + QLatin1String(side);
    const QFileInfo f(path);
    if (f.isSymbolicLink()) {
      _linked = QDir::toNativeSeparators(path);
      _linkTarget = QDir::toNativeSeparators(f.symLinkTarget());
      return true;
    }
#ifdef Q_OS_WIN
    HANDLE h = CreateFileW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(path).utf16()), 0,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) continue;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool named = GetFileInformationByHandle(h, &info) && info.nNumberOfLinks > 1;
    CloseHandle(h);
#else
    struct stat st {};
    const bool named =
        ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink > 1;
#endif
    if (named) {
      _linked = QDir::toNativeSeparators(path);
      _linkTarget.clear();
      return true;
    }
  }
  return false;
}

void OneCopy::listen() {
  if (_server) return;
  _server = new QLocalServer(this);
  _server->setSocketOptions(QLocalServer::UserAccessOption);
  const QString name = serverName(_folder);
  if (!_server->listen(name)) {
    // The lock is ours, so a socket left under this name is a dead copy's.
    QLocalServer::removeServer(name);
    if (!_server->listen(name)) {
      printLine(QStringLiteral("Second copies cannot reach this one: ") + _server->errorString());
      return;
    }
  }
  connect(_server, &QLocalServer::newConnection, this, &OneCopy::_answer);
}

void OneCopy::_answer() {
  while (QLocalSocket* s = _server->nextPendingConnection()) {
    connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
    connect(s, &QLocalSocket::readyRead, s, [s] {
      if (!s->canReadLine()) return;
      if (s->readLine(64) == kAsk.toByteArray()) {
        bringForward();
        s->write(Lang::instance().code().toLatin1() + '\n');
        s->flush();
      }
      s->disconnectFromServer();
    });
  }
}

QString OneCopy::askFirstCopy(int waitMs) const {
  QLocalSocket s;
  s.connectToServer(serverName(_folder));
  if (!s.waitForConnected(waitMs)) return {};
#ifdef Q_OS_WIN
  // The system lets a program take the front only when the one in front allows it.
  AllowSetForegroundWindow(ASFW_ANY);
#endif
  s.write(kAsk.data(), kAsk.size());
  if (!s.waitForBytesWritten(waitMs)) return {};
  while (!s.canReadLine())
    if (!s.waitForReadyRead(waitMs)) return {};
  const QString code = QString::fromLatin1(s.readLine(16)).trimmed();
  return code == QLatin1String("ur") || code == QLatin1String("en") ? code : QString();
}

int refuseStart(const OneCopy& copy, OneCopy::Claim why) {
  SecondCopyNotice* notice = nullptr;
  if (why == OneCopy::OtherCopy) {
    const QString code = copy.askFirstCopy(3000);
    if (!code.isEmpty()) Lang::instance().set(code);
    AppTheme::apply(*qApp);
    notice = new SecondCopyNotice();
  } else if (why == OneCopy::LinkedFile) {
    AppTheme::apply(*qApp);
    notice = SecondCopyNotice::linked(copy.linkedFile(), copy.linkTarget());
  } else {
    // No copy to ask for its language, and the data that keeps it is not opened unlocked.
    AppTheme::apply(*qApp);
    notice = new SecondCopyNotice(QDir::toNativeSeparators(copy.folder()));
  }
  notice->setAttribute(Qt::WA_DeleteOnClose);
  printLine(QStringLiteral("Not started: ") + notice->textLabel()->text());
  notice->show();
  notice->activateWindow();
  qApp->setQuitOnLastWindowClosed(true);
  return qApp->exec();
}
