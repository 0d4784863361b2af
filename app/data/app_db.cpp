#include "data/app_db.h"

#include "data/book_postings.h"
#include "data/books.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>
#include <algorithm>
#include <deque>
#include <memory>
#include <sqlite3.h>
#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#endif

#include "core/api_exception.h"
#include "core/private_file.h"
#include "data/derived.h"
#include "data/sync_tables.h"

namespace {
QMutex stateLock;
QString dbFolder;
QThread* workerThread = nullptr;
QObject* workerObject = nullptr;
Db* connection = nullptr;  // lives on the worker
QString damagedFile;       // the file a check found damaged; guarded by stateLock
QString damagedDetail;     // what that check reported; guarded by stateLock
QString diskFailedFile;    // the file a write met a disk that failed on, in this opening; guarded by stateLock
AppDb::FileCheck lastCheck;  // the check of the last open; guarded by stateLock
std::function<void(const AppDb::FileCheck&)> damageListener;  // guarded by stateLock
std::function<bool(const QString&)> madeFileLock;            // guarded by stateLock

// The readers: their threads, and each one's connection, which lives on its thread. Two, so that
// a page's short read runs beside its long one; each more holds a connection and its cache.
constexpr int kReaders = AppDb::readers;
QThread* readerThreads[kReaders] = {};
QObject* readerObjects[kReaders] = {};
thread_local Db* readerConnection = nullptr;
thread_local int readerFolder = -1;  // the folder generation this reader's connection was opened in
std::atomic<int> folderGeneration{0};
// The reads asked beside the worker, oldest first; whichever reader is free takes the next.
QMutex besideLock;
std::deque<std::function<void()>> queuedBeside;  // guarded by besideLock
thread_local bool isReader = false;
// The connection a read is reading on: it stays that read's to its end, even when the folder
// changes meanwhile.
thread_local Db* readingOn = nullptr;

// The worker's queued calls, writes before reads, and how many writes were queued and are done:
// a read beside the worker waits for the writes queued before it. Writes run in the order they
// were queued, so the count done says which.
QMutex queueLock;
std::deque<std::function<void()>> queuedWrites;  // guarded by queueLock
std::deque<std::function<void()>> queuedReads;   // guarded by queueLock
quint64 writesQueued = 0;                        // guarded by queueLock
QMutex doneLock;
QWaitCondition doneMoved;
quint64 writesDone = 0;  // guarded by doneLock

// One turn of the worker: the oldest write, else the oldest read. Each call queued posts one turn.
void runNextCall() {
  std::function<void()> job;
  bool write = false;
  {
    QMutexLocker lock(&queueLock);
    std::deque<std::function<void()>>& from = queuedWrites.empty() ? queuedReads : queuedWrites;
    if (from.empty()) return;
    write = &from == &queuedWrites;
    job = std::move(from.front());
    from.pop_front();
  }
  job();
  if (!write) return;
  QMutexLocker lock(&doneLock);
  ++writesDone;
  doneMoved.wakeAll();
}

const char* nowMsSql = "CAST((julianday('now') - 2440587.5) * 86400000 AS INTEGER)";
const char* guardSql = "WHEN (SELECT applying FROM sync_flag LIMIT 1) = 0";

// Stock still reads right from a file that may not be written; when even the moves cannot be
// read, the reads that need them fail on their own.
void standInStock(Db& db) {
  try {
    Derived::standIn(db);
  } catch (const DbError&) {
  }
}

void closeConnection() {
  if (connection) {
    delete connection;
    connection = nullptr;
  }
}

void closeReader() {
  delete readerConnection;
  readerConnection = nullptr;
}

// Defined with the file check below.
void markSound();

int givenUpStep(void* check) { return (*static_cast<const std::function<bool()>*>(check))() ? 1 : 0; }

// One turn of a reader: it runs the queued reads until none is left, so a read never waits for
// a reader that is busy while another is free. Each read queued wakes every reader.
void runBeside() {
  for (;;) {
    std::function<void()> job;
    {
      QMutexLocker lock(&besideLock);
      if (queuedBeside.empty()) return;
      job = std::move(queuedBeside.front());
      queuedBeside.pop_front();
    }
    job();
  }
}
}  // namespace

void AppDb::_beside(std::function<void()> job) {
  QObject* to[kReaders] = {};
  {
    QMutexLocker lock(&stateLock);
    if (!readerObjects[0]) {
      for (int i = 0; i < kReaders; ++i) {
        auto* thread = new QThread();
        thread->setObjectName(QStringLiteral("calvora-db-read"));
        auto* object = new QObject();
        object->moveToThread(thread);
        QObject::connect(thread, &QThread::finished, object, &QObject::deleteLater);
        thread->start();
        QMetaObject::invokeMethod(object, [] { isReader = true; }, Qt::QueuedConnection);
        readerThreads[i] = thread;
        readerObjects[i] = object;
      }
      if (QCoreApplication::instance() && !workerObject) qAddPostRoutine(&AppDb::shutdown);
    }
    std::copy(std::begin(readerObjects), std::end(readerObjects), to);
  }
  {
    QMutexLocker lock(&besideLock);
    queuedBeside.push_back(std::move(job));
  }
  for (QObject* r : to) QMetaObject::invokeMethod(r, &runBeside, Qt::QueuedConnection);
}

bool AppDb::onReader() { return isReader; }

void AppDb::_enqueue(std::function<void()> job, Turn turn) {
  QObject* to = worker();
  {
    QMutexLocker lock(&queueLock);
    if (turn == Turn::Read) {
      queuedReads.push_back(std::move(job));
    } else {
      queuedWrites.push_back(std::move(job));
      ++writesQueued;
    }
  }
  QMetaObject::invokeMethod(to, &runNextCall, Qt::QueuedConnection);
}

quint64 AppDb::_writesQueued() {
  QMutexLocker lock(&queueLock);
  return writesQueued;
}

void AppDb::_read(quint64 seen, const std::function<bool()>& givenUp, const std::function<void()>& body) {
  {
    QMutexLocker lock(&doneLock);
    while (writesDone < seen) doneMoved.wait(&doneLock);
  }
  if (givenUp()) return;
  Db& d = db();
  // Noted before the snapshot begins: what the books keep from it goes by these counters.
  Books::_pinMarks(true);
  readingOn = &d;
  struct Unpin {
    ~Unpin() {
      Books::_pinMarks(false);
      readingOn = nullptr;
    }
  } unpin;
  sqlite3_progress_handler(d.handle(), 1000, &givenUpStep, const_cast<std::function<bool()>*>(&givenUp));
  try {
    Transaction tx(d, Transaction::Deferred);
    body();
    tx.commit();
  } catch (const DbError& e) {
    sqlite3_progress_handler(d.handle(), 0, nullptr, nullptr);
    // Only the step above stops a read, and only when nobody waited for it at that moment; a
    // waiter that joined since must see it given up and ask again, never "interrupted".
    if ((e.code() & 0xff) == SQLITE_INTERRUPT) return;
    // A read that has to write after all (the built-in chart) is the worker's.
    if ((e.code() & 0xff) != SQLITE_READONLY || givenUp()) throw;
    Books::_pinMarks(false);
    readingOn = nullptr;
    call(body);
    return;
  } catch (...) {
    sqlite3_progress_handler(d.handle(), 0, nullptr, nullptr);
    throw;
  }
  sqlite3_progress_handler(d.handle(), 0, nullptr, nullptr);
}

QObject* AppDb::worker() {
  QMutexLocker lock(&stateLock);
  if (!workerObject) {
    workerThread = new QThread();
    workerThread->setObjectName(QStringLiteral("calvora-db"));
    workerObject = new QObject();
    workerObject->moveToThread(workerThread);
    QObject::connect(workerThread, &QThread::finished, workerObject, &QObject::deleteLater);
    workerThread->start();
    if (QCoreApplication::instance()) qAddPostRoutine(&AppDb::shutdown);
  }
  return workerObject;
}

bool AppDb::onWorker() {
  QMutexLocker lock(&stateLock);
  return workerThread && QThread::currentThread() == workerThread;
}

void AppDb::shutdown() {
  for (int i = 0; i < kReaders; ++i) {
    QThread* r = nullptr;
    QObject* o = nullptr;
    {
      QMutexLocker lock(&stateLock);
      r = readerThreads[i];
      o = readerObjects[i];
    }
    if (!r || QThread::currentThread() == r) continue;
    QMetaObject::invokeMethod(o, [] { closeReader(); }, Qt::BlockingQueuedConnection);
    r->quit();
    r->wait();
    QMutexLocker lock(&stateLock);
    delete readerThreads[i];
    readerThreads[i] = nullptr;
    readerObjects[i] = nullptr;
  }
  // Reads still queued when the readers stop never run: their futures end given up, as they did
  // when they were dropped with a reader's queue.
  std::deque<std::function<void()>> dropped;
  {
    QMutexLocker lock(&besideLock);
    dropped.swap(queuedBeside);
  }
  QThread* t = nullptr;
  {
    QMutexLocker lock(&stateLock);
    t = workerThread;
  }
  if (!t) return;
  if (QThread::currentThread() != t) {
    QMetaObject::invokeMethod(
        workerObject,
        [] {
          const bool open = connection != nullptr;
          closeConnection();
          if (open) markSound();
        },
        Qt::BlockingQueuedConnection);
    t->quit();
    t->wait();
    QMutexLocker lock(&stateLock);
    delete workerThread;
    workerThread = nullptr;
    workerObject = nullptr;
  }
}

void AppDb::setFolder(const QString& folder) {
  call([folder] {
    closeConnection();
    QMutexLocker lock(&stateLock);
    dbFolder = folder;
    ++folderGeneration;
    // Opened afresh, the file is checked whole (its mark went at the failure) and its log taken
    // in, as at the next start.
    diskFailedFile.clear();
    // Each reader lets go of the old file at its next turn, or opens the new one at its next read.
    for (QObject* r : readerObjects)
      if (r) QMetaObject::invokeMethod(r, [] { closeReader(); }, Qt::QueuedConnection);
  });
}

QString AppDb::folder() {
  QMutexLocker lock(&stateLock);
  return dbFolder;
}

QString AppDb::filePath() { return QDir(folder()).filePath(QStringLiteral("calvora.db")); }

Db& AppDb::db() {
  if (isReader) {
    if (readingOn) return *readingOn;
    if (readerConnection && readerFolder == folderGeneration.load()) return *readerConnection;
    closeReader();
    const int generation = folderGeneration.load();
    // The worker makes or brings up the file before anyone reads it.
    call([] { db(); });
    auto d = std::make_unique<Db>();
    const QString file = filePath();
    d->open(file, true);
    d->onDamage([file](const DbError& e) { _metDamage(file, e); });
    // The reader's long reads (a report over all history, the journal) step through far more
    // pages than any cache holds, most of them once: a report over all history reads as fast
    // with 8 MB, and a larger cache only stays filled, its memory held for the program's life.
    d->exec(QStringLiteral("PRAGMA cache_size = -8192"));
    // A file that may not be written may lack a sound stock table; this connection reads stock
    // from a stand-in of its own, as the worker's does.
    standInStock(*d);
    readerConnection = d.release();
    readerFolder = generation;
    return *readerConnection;
  }
  if (!connection) {
    auto* d = new Db();
    try {
      _open(*d);
    } catch (...) {
      delete d;  // a later use tries again
      throw;
    }
    connection = d;
  }
  return *connection;
}

bool AppDb::damaged() {
  const QString file = filePath();
  QMutexLocker lock(&stateLock);
  return !damagedFile.isEmpty() && damagedFile == file;
}

QString AppDb::damagedWriteText() {
  return QStringLiteral("The data file is damaged, so nothing can be saved. See the notice at the top of the window.");
}

bool AppDb::diskFailed() {
  const QString file = filePath();
  QMutexLocker lock(&stateLock);
  return !diskFailedFile.isEmpty() && diskFailedFile == file;
}

QString AppDb::diskFailedWriteText() {
  return QStringLiteral("The disk failed while Calvora was saving, so nothing more can be saved. See the notice at the "
                        "top of the window.");
}

QString AppDb::unsureWriteText() {
  return QStringLiteral("The disk failed while this was being saved, so it may or may not have been kept. Nothing more "
                        "can be saved now. See the notice at the top of the window.");
}

ApiException AppDb::diskFailedRefusal(bool mayBeKept) {
  return mayBeKept ? ApiException(unsureWriteText(), QStringLiteral("disk_failed_unsure"), 0)
                   : ApiException(diskFailedWriteText(), QStringLiteral("disk_failed"), 0);
}

std::exception_ptr AppDb::_refusalOf(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const DbError& e) {
    // A write outside the repository's own (the books, the catalogue) is told as the repository
    // tells it: never as a refusal that changed nothing, nor as SQLite's words.
    if (e.mayBeKept()) return std::make_exception_ptr(diskFailedRefusal(true));
    // Only the worker writes: a reader's failure stays its own.
    const int primary = e.code() & 0xff;
    if (!onReader() && diskFailed() && (primary == SQLITE_IOERR || primary == SQLITE_READONLY))
      return std::make_exception_ptr(diskFailedRefusal(false));
  } catch (...) {
  }
  return error;
}

namespace {
// The shop's records are for this user alone: the folder is 0700 and the file with its side
// files 0600. Only a folder or file that this user owns is changed.
constexpr QFileDevice::Permissions kOwnerDir =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadUser |
    QFileDevice::WriteUser | QFileDevice::ExeUser;
constexpr QFileDevice::Permissions kOwnerFile =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;
constexpr QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                             QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                             QFileDevice::WriteOther | QFileDevice::ExeOther;

void keepPrivate(const QString& path, QFileDevice::Permissions owner) {
  const QFileInfo f(path);
  if (!f.exists() || !f.isWritable() || !(f.permissions() & kOthers)) return;
  QFile::setPermissions(path, owner);
}

// Makes the folder and the missing folders above it; the data folder itself is private.
bool makeFolder(const QString& where) {
  if (QFileInfo(where).isDir()) return true;
  if (!QDir().mkpath(where)) return false;
  QFile::setPermissions(where, kOwnerDir);
  return true;
}
}  // namespace

AppDb::Unwritable AppDb::unwritable(const QString& dir, const QString& file) {
  const QString where = dir.isEmpty() ? QDir::currentPath() : dir;
  const auto shown = [](const QString& path) { return QDir::toNativeSeparators(path); };
  // The folder, or while it is not made yet the nearest folder above it, in which it would be.
  QString existing = QFileInfo(where).absoluteFilePath();
  while (!QFileInfo::exists(existing)) {
    const QString up = QFileInfo(existing).absolutePath();
    if (up == existing) break;
    existing = up;
  }
#ifdef Q_OS_UNIX
  struct statvfs disk {};
  if (::statvfs(QFile::encodeName(existing).constData(), &disk) == 0 && (disk.f_flag & ST_RDONLY))
    return {Unwritable::Disk, shown(where)};
#endif
  if (!QFileInfo(existing).isWritable()) return {Unwritable::Folder, shown(where)};
  for (const char* side : {"", "-wal", "-shm", "-journal"}) {
    const QFileInfo f(file + QLatin1String(side));
    if (f.exists() && !f.isWritable()) return {Unwritable::File, shown(f.filePath())};
  }
  return {};
}

bool AppDb::isUnwritableCode(int code) { return (code & 0xff) == SQLITE_READONLY; }

void AppDb::_refuseUnwritable(const QString& dir, const QString& file) {
  const QString where = dir.isEmpty() ? QDir::currentPath() : dir;
  const auto shown = [](const QString& path) { return QDir::toNativeSeparators(path); };
  // A folder (or anything else) in place of the file is not the program's to change or use.
  for (const char* side : {"", "-wal", "-shm", "-journal"}) {
    const QFileInfo f(file + QLatin1String(side));
    if (f.exists() && !f.isFile())
      throw DbError(QStringLiteral("%1 is not a file").arg(shown(f.filePath())), SQLITE_CANTOPEN);
  }
  if (unwritable(dir, file).kind == Unwritable::Disk)
    throw DbError(QStringLiteral("The disk that holds %1 can only be read, so nothing can be saved there. Make the "
                                 "disk writable, then open Calvora again.")
                      .arg(shown(where)),
                  SQLITE_READONLY);
  if (!makeFolder(where))
    throw DbError(QStringLiteral("The data folder %1 could not be made. Allow this user to write there, then open "
                                 "Calvora again.")
                      .arg(shown(where)),
                  SQLITE_READONLY);
  const Unwritable found = unwritable(dir, file);
  if (found.kind == Unwritable::Folder)
    throw DbError(QStringLiteral("The data folder %1 cannot be changed by this user. Allow this user to change it, "
                                 "then open Calvora again.")
                      .arg(found.path),
                  SQLITE_READONLY);
  if (found.kind == Unwritable::File)
    throw DbError(QStringLiteral("The data file %1 cannot be changed by this user. Allow this user to change it, "
                                 "then open Calvora again.")
                      .arg(found.path),
                  SQLITE_READONLY);
  // A folder made by an older version may still be open to others; the current directory
  // (no folder set) is nobody's data folder and stays as it is.
  if (!dir.isEmpty()) keepPrivate(where, kOwnerDir);
  for (const char* side : {"", "-wal", "-shm", "-journal"}) keepPrivate(file + QLatin1String(side), kOwnerFile);
}

bool AppDb::isDamageCode(int code) {
  const int primary = code & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

QFuture<AppDb::FileCheck> AppDb::checkFile() {
  return run([] {
    // A file that does not even open is the start-up error's to report; the next open tries it
    // afresh (it may have been replaced meanwhile).
    db();
    QMutexLocker lock(&stateLock);
    return lastCheck;
  });
}

namespace {
// SQLite's quick check of the whole file: the lines it reports, "ok" alone for a sound file. A
// file too damaged to be read at all fails with SQLite's own words.
QStringList quickCheck(Db& db) {
  QStringList lines;
  for (const QVariant& r : db.query(QStringLiteral("PRAGMA quick_check"))) {
    const Row row = r.toMap();
    if (!row.isEmpty()) lines << row.first().toString();
  }
  return lines;
}

// What says that a file is the one a check found sound: its size, where it lies, when it and
// its details last changed (a write or a changed time moves the change time, which no one can
// set back) and its header. Empty where the file cannot be read or the system does not say.
QByteArray fileMark(const QString& file) {
#ifdef Q_OS_UNIX
  struct stat st {};
  if (::stat(QFile::encodeName(file).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QByteArray header = f.read(100);
  if (header.size() < 100) return {};
  QByteArrayList parts;
  for (const qint64 n : {qint64(st.st_size), qint64(st.st_dev), qint64(st.st_ino), qint64(st.st_mtim.tv_sec),
                         qint64(st.st_mtim.tv_nsec), qint64(st.st_ctim.tv_sec), qint64(st.st_ctim.tv_nsec)})
    parts << QByteArray::number(n);
  parts << header.toHex();
  return parts.join(' ');
#else
  Q_UNUSED(file);
  return {};
#endif
}

// The check's report for a file taken as sound without reading it again.
const QString kUnchanged = QStringLiteral("ok, unchanged since its last check");

// Beside the file: its mark from when the program last closed it after a sound check.
QString markPath(const QString& file) { return file + QStringLiteral("-checked"); }

// Whether the file is still exactly as the program left it after a sound check, with nothing
// beside it to recover. The mark is used once: it goes now, before anything is written.
bool stillSound(const QString& file) {
  const QString mark = markPath(file);
  if (!QFileInfo::exists(mark)) return false;
  QByteArray kept;
  {
    QFile m(mark);
    if (m.open(QIODevice::ReadOnly)) kept = m.readAll();
  }
  QFile::remove(mark);
  for (const char* side : {"-wal", "-journal"})
    if (QFileInfo::exists(file + QLatin1String(side))) return false;
  const QByteArray now = fileMark(file);
  return !now.isEmpty() && now == kept;
}

// At a clean close: the mark of a file whose open found it sound, closed whole.
void markSound() {
  const QString file = AppDb::filePath();
  {
    QMutexLocker lock(&stateLock);
    if (lastCheck.damaged || lastCheck.file != QDir::toNativeSeparators(file) || damagedFile == file ||
        diskFailedFile == file)
      return;
  }
  // Closed by its last connection, the file has its log folded in; a log still beside it is
  // another connection's or a close that did not finish.
  for (const char* side : {"-wal", "-journal"})
    if (QFileInfo::exists(file + QLatin1String(side))) return;
#ifdef Q_OS_UNIX
  // File times move in steps of a few milliseconds: the mark waits until a later write could not
  // fall in the same step as the last one and leave the times as they are.
  struct stat st {};
  if (::stat(QFile::encodeName(file).constData(), &st) != 0) return;
  const qint64 changedMs = qint64(st.st_ctim.tv_sec) * 1000 + st.st_ctim.tv_nsec / 1000000;
  const qint64 waitMs = changedMs + 30 - QDateTime::currentMSecsSinceEpoch();
  if (waitMs > 0) QThread::msleep(std::min<qint64>(waitMs, 30));
#endif
  const QByteArray mark = fileMark(file);
  if (mark.isEmpty()) return;
  try {
    PrivateFile::save(markPath(file), mark);
  } catch (const ApiException&) {
    // Without a mark the next start checks the file again, as it always may.
  }
}

void flushToDisk(const QString& path) {
#ifdef Q_OS_UNIX
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
#else
  Q_UNUSED(path);
#endif
}

// Makes the database file whole under another name and then moves it in place, so that a start
// cut short never leaves an empty or half-made file where the shop's data belongs.
void makeNew(const QString& file) {
  const QString making = file + QStringLiteral(".new");
  // What a start cut short left while making the file is the program's own and holds nothing.
  for (const char* side : {"", "-journal", "-wal", "-shm"}) QFile::remove(making + QLatin1String(side));
  {
    // SQLite gives its side files the mode of the database file, so the file starts private.
    QFile f(making);
    if (!f.open(QIODevice::WriteOnly))
      throw DbError(QStringLiteral("The data file %1 could not be made: %2")
                        .arg(QDir::toNativeSeparators(making), f.errorString()));
    f.close();
    QFile::setPermissions(making, kOwnerFile);
  }
  // Locked under its making name: the lock stays with the file when it is moved in place.
  std::function<bool(const QString&)> lock;
  {
    QMutexLocker held(&stateLock);
    lock = madeFileLock;
  }
  if (lock && !lock(making))
    throw DbError(QStringLiteral("The data file %1 is in use by another copy of Calvora.")
                      .arg(QDir::toNativeSeparators(file)));
  try {
    Db d;
    d.open(making);
    d.exec(QStringLiteral("PRAGMA foreign_keys = OFF"));
    d.exec(QStringLiteral("PRAGMA synchronous = FULL"));
    {
      Transaction tx(d, Transaction::Exclusive);
      AppDb::_create(d);
      d.exec(QStringLiteral("PRAGMA user_version = %1").arg(AppDb::schemaVersion));
      tx.commit();
    }
    // The mode is kept in the file; closing the only connection folds the log back into it.
    d.exec(QStringLiteral("PRAGMA journal_mode = WAL"));
    d.close();
    flushToDisk(making);
    if (!QFile::rename(making, file))
      throw DbError(QStringLiteral("The data file %1 could not be put in place").arg(QDir::toNativeSeparators(file)));
    flushToDisk(QFileInfo(file).absolutePath());
  } catch (...) {
    for (const char* side : {"", "-journal", "-wal", "-shm"}) QFile::remove(making + QLatin1String(side));
    throw;
  }
}
}  // namespace

void AppDb::_open(Db& db) {
  const QString dir = folder();
  const QString file = filePath();
  _refuseUnwritable(dir, file);
  const QFileInfo found(file);
  if (!found.exists()) {
    makeNew(file);
  } else if (found.size() == 0) {
    // Only a first start, with no file, makes a new database: an empty file where one was is a
    // shop's data lost, and taking it as a new shop would hide that. A log beside it cannot bring
    // it back either: SQLite takes the log of an empty file for a stale one and deletes it, so
    // the file is not opened at all and the log stays as it was for whoever helps.
    throw DbError(QStringLiteral("the file is empty (0 bytes)"), SQLITE_NOTADB);
  }
  // A file left as it was when a sound check last passed it needs no new check: on a large file
  // the check reads every page, a second or more before the first screen.
  const bool sound = !damaged() && stillSound(file);
  db.open(file);
  // A busy shop's file soon outgrows SQLite's 2 MB page cache; 8 MB keeps what the counter reads
  // over and over (stock, medicines, the recent sales and their indexes) in memory. It is set
  // before the check: the check steps through every page of the file once and runs no faster
  // with more, and a larger cache would keep the memory it filled for the program's life.
  db.exec(QStringLiteral("PRAGMA cache_size = -8192"));
  FileCheck check;
  check.file = QDir::toNativeSeparators(file);
  if (!damaged()) {
    // The whole file is checked before anything at all is written to it.
    try {
      const QStringList lines = sound ? QStringList{QStringLiteral("ok")} : quickCheck(db);
      check.damaged = lines != QStringList{QStringLiteral("ok")};
      check.detail = sound ? kUnchanged : lines.mid(0, 5).join(QStringLiteral("; "));
    } catch (const DbError& e) {
      // A damaged file may still give up much of what it holds; one that is no database at all
      // gives nothing, and the next open tries it afresh (it may have been replaced meanwhile).
      if ((e.code() & 0xff) != SQLITE_CORRUPT) {
        db.close();
        throw;
      }
      check.damaged = true;
      check.detail = e.message();
    }
    QMutexLocker lock(&stateLock);
    if (check.damaged) {
      damagedFile = file;
      damagedDetail = check.detail;
    }
  } else {
    QMutexLocker lock(&stateLock);
    check.damaged = true;
    check.detail = damagedDetail;
  }
  check.diskFailed = diskFailed();
  {
    QMutexLocker lock(&stateLock);
    lastCheck = check;
  }
  if (check.damaged || check.diskFailed) {
    // Reads only: not even the start-up bookkeeping may change a damaged file, nor the close of
    // the connection fold the log back into it; nor, until it is opened afresh, one whose last
    // write met a disk that failed.
    sqlite3_db_config(db.handle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    standInStock(db);
    db.exec(QStringLiteral("PRAGMA query_only = ON"));
    return;
  }
  try {
    // A file of a newer version is refused before anything at all is written to it: even the
    // change of its log mode below writes its header.
    const qint64 stamped = db.scalar(QStringLiteral("PRAGMA user_version")).toLongLong();
    if (stamped > schemaVersion)
      throw DbError(QStringLiteral("The data file %1 was made by a newer version of Calvora (its data version is %2; "
                                   "this version knows up to %3).")
                        .arg(QDir::toNativeSeparators(file))
                        .arg(stamped)
                        .arg(schemaVersion),
                    newerFileCode);
    db.exec(QStringLiteral("PRAGMA foreign_keys = OFF"));
    // Durable at every commit with one sync per commit.
    db.exec(QStringLiteral("PRAGMA journal_mode = WAL"));
    db.exec(QStringLiteral("PRAGMA synchronous = FULL"));
    {
      Transaction tx(db, Transaction::Exclusive);
      const int version = int(db.scalar(QStringLiteral("PRAGMA user_version")).toLongLong());
      if (version == 0) _create(db);
      else if (version < schemaVersion) _upgrade(db, version);
      // Another copy of a newer version may have stamped it meanwhile: then it stays as it is.
      if (version > schemaVersion)
        throw DbError(QStringLiteral("The data file %1 was made by a newer version of Calvora.")
                          .arg(QDir::toNativeSeparators(file)),
                      newerFileCode);
      if (version < schemaVersion) db.exec(QStringLiteral("PRAGMA user_version = %1").arg(schemaVersion));
      Derived::ensure(db);
      tx.commit();
    }
    db.forgetSchema();
    // Written only when it is set, so that opening a sound file changes nothing in it.
    db.run(QStringLiteral("UPDATE sync_flag SET applying = 0 WHERE applying <> 0"));
  } catch (...) {
    // SQLite's own words stay as they are: the start-up screen shows them as the details under
    // its own advice for a damaged file.
    db.close();
    throw;
  }
  // A check passed at the opening says nothing of a page that goes bad later, below the file
  // system: the first read or write that meets it says so.
  db.onDamage([file](const DbError& e) { _metDamage(file, e); });
  db.onDiskFailure([file](const DbError& e) { _metDiskFailure(file, e); });
}

void AppDb::setDamageListener(std::function<void(const FileCheck&)> listener) {
  QMutexLocker lock(&stateLock);
  damageListener = std::move(listener);
}

void AppDb::setMadeFileLock(std::function<bool(const QString& file)> lock) {
  QMutexLocker held(&stateLock);
  madeFileLock = std::move(lock);
}

namespace {
// From a fault met while running on: the next start reads the whole file again, whatever becomes
// of this run; nothing more is written to the file, not even by the close folding the log back
// into it; and whoever listens is told.
void stopWrites(const QString& file, const AppDb::FileCheck& check) {
  QFile::remove(markPath(file));
  const auto stop = [file] {
    if (!connection || AppDb::filePath() != file) return;
    sqlite3_db_config(connection->handle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_exec(connection->handle(), "PRAGMA query_only = ON", nullptr, nullptr, nullptr);
  };
  if (AppDb::onWorker()) stop();
  else AppDb::run(stop);
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return;
  QMetaObject::invokeMethod(
      app,
      [check] {
        std::function<void(const AppDb::FileCheck&)> tell;
        {
          QMutexLocker lock(&stateLock);
          tell = damageListener;
        }
        if (tell) tell(check);
      },
      Qt::QueuedConnection);
}
}  // namespace

void AppDb::_metDamage(const QString& file, const DbError& e) {
  FileCheck check;
  {
    QMutexLocker lock(&stateLock);
    if (damagedFile == file) return;
    damagedFile = file;
    damagedDetail = e.message();
    check.damaged = true;
    check.diskFailed = diskFailedFile == file;
    check.file = QDir::toNativeSeparators(file);
    check.detail = damagedDetail;
    if (lastCheck.file == check.file) lastCheck = check;
  }
  stopWrites(file, check);
}

void AppDb::_metDiskFailure(const QString& file, const DbError& e) {
  FileCheck check;
  {
    QMutexLocker lock(&stateLock);
    if (diskFailedFile == file) return;
    diskFailedFile = file;
    check.damaged = damagedFile == file;
    check.diskFailed = true;
    check.file = QDir::toNativeSeparators(file);
    check.detail = e.message();
    if (lastCheck.file == check.file) lastCheck.diskFailed = true;
  }
  stopWrites(file, check);
}

QStringList AppDb::_triggers(const SyncTable& t) {
  const QString now = QString::fromLatin1(nowMsSql);
  const QString guard = QString::fromLatin1(guardSql);
  QStringList cols;
  if (t.hasPrefix()) cols << QStringLiteral("no");
  cols << t.columns;
  return {
      QStringLiteral("CREATE TRIGGER trg_%1_ins AFTER INSERT ON %1 %2 BEGIN UPDATE %1 SET updated_at = %3, dirty = 1 "
                     "WHERE uid = NEW.uid; END")
          .arg(t.name, guard, now),
      QStringLiteral("CREATE TRIGGER trg_%1_upd AFTER UPDATE OF %4 ON %1 %2 BEGIN UPDATE %1 SET updated_at = %3, "
                     "dirty = 1 WHERE uid = NEW.uid; END")
          .arg(t.name, guard, now, cols.join(QStringLiteral(", "))),
      QStringLiteral("CREATE TRIGGER trg_%1_del AFTER DELETE ON %1 %2 BEGIN INSERT OR REPLACE INTO sync_tombstones "
                     "(tbl, uid, deleted_at) VALUES ('%1', OLD.uid, %3); END")
          .arg(t.name, guard, now),
  };
}

void AppDb::_catalogTables(QStringList& b) {
  b << QStringLiteral("CREATE TABLE IF NOT EXISTS catalog_categories (uid TEXT PRIMARY KEY, name TEXT NOT NULL, "
                      "version INTEGER NOT NULL DEFAULT 0, updated_at INTEGER NOT NULL DEFAULT 0)")
    << QStringLiteral("CREATE TABLE IF NOT EXISTS catalog_medicines (uid TEXT PRIMARY KEY, name TEXT NOT NULL, "
                      "generic TEXT, category_uid TEXT, sku TEXT, unit TEXT, price REAL NOT NULL DEFAULT 0, "
                      "active INTEGER NOT NULL DEFAULT 1, version INTEGER NOT NULL DEFAULT 0, "
                      "updated_at INTEGER NOT NULL DEFAULT 0)")
    << QStringLiteral("CREATE INDEX IF NOT EXISTS ix_catalog_medicines_name ON catalog_medicines(name)")
    << QStringLiteral("CREATE INDEX IF NOT EXISTS ix_catalog_medicines_category_uid ON catalog_medicines(category_uid)")
    << QStringLiteral("CREATE TABLE IF NOT EXISTS catalog_hidden (tbl TEXT NOT NULL, uid TEXT NOT NULL, "
                      "PRIMARY KEY (tbl, uid))");
}

void AppDb::_bookTables(QStringList& b) {
  b << QStringLiteral("CREATE TABLE IF NOT EXISTS acc_accounts (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                      "code TEXT NOT NULL UNIQUE, name TEXT NOT NULL, account_type TEXT NOT NULL, "
                      "is_system INTEGER NOT NULL DEFAULT 0, is_money INTEGER NOT NULL DEFAULT 0, "
                      "status INTEGER NOT NULL DEFAULT 1, opening_balance REAL NOT NULL DEFAULT 0, "
                      "opening_date TEXT, note TEXT NOT NULL DEFAULT '', created_at TEXT, "
                      "uploaded INTEGER NOT NULL DEFAULT 0)")
    << QStringLiteral("CREATE TABLE IF NOT EXISTS acc_vouchers (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                      "kind TEXT NOT NULL, no INTEGER NOT NULL, date TEXT NOT NULL, "
                      "debit_account_id INTEGER NOT NULL, credit_account_id INTEGER NOT NULL, amount REAL NOT NULL, "
                      "note TEXT NOT NULL DEFAULT '', party TEXT NOT NULL DEFAULT '', staff TEXT, created_at TEXT, "
                      "updated_at TEXT, deleted INTEGER NOT NULL DEFAULT 0, uploaded INTEGER NOT NULL DEFAULT 0)")
    << QStringLiteral("CREATE INDEX IF NOT EXISTS ix_acc_vouchers_date ON acc_vouchers(date)");
}

namespace {
void runBatch(Db& db, const QStringList& batch) {
  for (const QString& s : batch) db.exec(s);
}
}  // namespace

void AppDb::_create(Db& db) {
  QStringList b;
  _catalogTables(b);
  _bookTables(b);
  b << QStringLiteral("CREATE TABLE settings (key TEXT PRIMARY KEY, value TEXT)")
    << QStringLiteral("CREATE TABLE sync_flag (applying INTEGER NOT NULL DEFAULT 0)")
    << QStringLiteral("INSERT INTO sync_flag (applying) VALUES (0)")
    << QStringLiteral("CREATE TABLE sync_tombstones (tbl TEXT NOT NULL, uid TEXT NOT NULL, "
                      "deleted_at INTEGER NOT NULL, PRIMARY KEY (tbl, uid))");
  for (const SyncTable& t : syncTables()) {
    QStringList cols{QStringLiteral("uid TEXT PRIMARY KEY")};
    if (t.hasPrefix()) cols << QStringLiteral("no INTEGER");
    for (const QString& c : t.columns) cols << t.declaration(c);
    cols << QStringLiteral("updated_at INTEGER NOT NULL DEFAULT 0") << QStringLiteral("dirty INTEGER NOT NULL DEFAULT 1");
    b << QStringLiteral("CREATE TABLE %1 (%2)").arg(t.name, cols.join(QStringLiteral(", ")));
    b << _triggers(t);
  }
  static const char* indexes[][2] = {
      {"medicines", "name"},          {"medicines", "category_uid"},   {"batches", "medicine_uid"},
      {"batches", "expiry"},          {"stock_moves", "batch_uid"},    {"stock_moves", "medicine_uid"},
      {"stock_moves", "src_uid"},     {"sales", "date"},               {"sales", "customer_uid"},
      {"sale_items", "sale_uid"},     {"sale_items", "medicine_uid"},  {"payments", "customer_uid"},
      {"payments", "sale_uid"},       {"purchases", "date"},           {"purchases", "supplier_uid"},
      {"purchase_items", "purchase_uid"}, {"supplier_payments", "supplier_uid"}, {"quotation_items", "quotation_uid"},
  };
  for (const auto& ix : indexes)
    b << QStringLiteral("CREATE INDEX ix_%1_%2 ON %1(%2)").arg(QLatin1String(ix[0]), QLatin1String(ix[1]));
  static const char* seeds[] = {"Tablets", "Capsules", "Syrups", "Injections", "Drops", "Ointments & creams",
                                "Surgical", "Baby care"};
  runBatch(db, b);
  for (int k = 1; k <= 8; ++k) {
    const QString uid = QStringLiteral("seedcat") + QString(22, QLatin1Char('0')) + QStringLiteral("%1").arg(k, 2, 10, QLatin1Char('0'));
    db.run(QStringLiteral("INSERT INTO categories (uid, name, description, active) VALUES (?, ?, '', 1)"),
           {uid, QString::fromUtf8(seeds[k - 1])});
  }
  // Names neither a business column nor no, so the update trigger stays silent.
  db.run(QStringLiteral("UPDATE categories SET updated_at = 1, dirty = 0 WHERE uid LIKE 'seedcat%'"));
}

void AppDb::_addColumns(Db& db, QStringList& batch, const QList<QPair<QString, QStringList>>& columns) {
  for (const auto& [table, wanted] : columns) {
    const SyncTable* t = syncTable(table);
    if (!t) continue;
    QStringList present;
    for (const QVariant& r : db.query(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table}))
      present << r.toMap().value(QStringLiteral("name")).toString();
    for (const QString& c : wanted) {
      if (!present.contains(c)) batch << QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(table, t->declaration(c));
    }
    batch << QStringLiteral("DROP TRIGGER IF EXISTS trg_%1_upd").arg(table) << _triggers(*t).at(1);
  }
}

void AppDb::_upgrade(Db& db, int v) {
  QStringList b;
  if (v < 2) _catalogTables(b);
  if (v < 3) _bookTables(b);
  if (v < 4)
    _addColumns(db, b,
                {{QStringLiteral("medicines"),
                  {"pack_unit", "pack_size", "strip_unit", "strip_size", "buy_unit", "sell_unit", "strip_barcode",
                   "pack_barcode"}},
                 {QStringLiteral("sale_items"), {"pack_size"}},
                 {QStringLiteral("purchase_items"), {"pack_size"}},
                 {QStringLiteral("quotation_items"), {"pack_size"}}});
  if (v < 5)
    _addColumns(db, b, {{QStringLiteral("payments"), {"account_code"}},
                        {QStringLiteral("supplier_payments"), {"account_code"}}});
  // Moves written before a move kept its worth hold none: the books can only value those at their
  // batch's cost of today.
  if (v < 7) _addColumns(db, b, {{QStringLiteral("stock_moves"), {"worth"}}});
  if (v >= 3 && v <= 5) {
    const QVariantList cols = db.query(QStringLiteral("SELECT name FROM pragma_table_info('acc_vouchers')"));
    bool hasParty = false;
    for (const QVariant& r : cols) hasParty |= r.toMap().value(QStringLiteral("name")).toString() == QLatin1String("party");
    if (!cols.isEmpty() && !hasParty)
      b << QStringLiteral("ALTER TABLE acc_vouchers ADD COLUMN party TEXT NOT NULL DEFAULT ''");
  }
  runBatch(db, b);
}
