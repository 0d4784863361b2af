#pragma once
#include <QCoreApplication>
#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QString>
#include <QStringList>
#include <QThread>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "core/api_exception.h"
#include "core/read_scope.h"
#include "data/db.h"

struct SyncTable;

// The shop database: one file, one connection, one worker thread that runs every write and most
// reads, one call at a time. Repository code is plain synchronous C++ that runs on the worker and
// is reached from the user-interface thread only through run(). Long reads that a page may leave
// before their answer come through read(): two readers beside the worker, each a read-only
// connection on a thread of its own, so a page's two reads run side by side.
class AppDb {
public:
  static constexpr int schemaVersion = 7;

  // The folder that holds the database file. Setting it closes an open connection (tests use
  // this for a fresh database); the next use opens the file in the new folder.
  static void setFolder(const QString& folder);
  static QString folder();
  static QString filePath();

  // The shared connection; opens it on first use. Worker thread only.
  static Db& db();
  static bool onWorker();

  // Queues fn on the worker and returns a future of its result; an exception thrown by fn
  // fails the future with it.
  template <typename F>
  static auto run(F fn) -> QFuture<std::invoke_result_t<F>> {
    using R = std::invoke_result_t<F>;
    auto p = std::make_shared<QPromise<R>>();
    QFuture<R> f = p->future();
    p->start();
    auto job = [p, fn = std::move(fn)]() mutable {
      try {
        if constexpr (std::is_void_v<R>) fn();
        else p->addResult(fn());
      } catch (...) {
        p->setException(_refusalOf(std::current_exception()));
      }
      p->finish();
    };
    if (onWorker()) job();
    else _post(std::move(job));
    return f;
  }

  // As run(), but the future finishes on the calling thread's event loop (the user-interface
  // thread's), never on the worker. Qt 6.4 may run a continuation twice, and crash, when it is
  // attached while another thread is finishing the future; a chain of steps on the
  // user-interface thread (the request paths, sync) asks this way. Never wait on such a future
  // with waitForFinished() on the calling thread: its finish waits for that thread's loop.
  // A read nobody waits for any more (givenUp set before its turn: the page that asked is gone
  // or asked again) never runs and its future ends cancelled; a write never passes one.
  // A call in the Read turn waits while writes are queued: a sale saved while a page's reads
  // are queued on the worker runs before them. Reads keep their order among themselves, and so
  // do writes.
  enum class Turn { Write, Read };
  // Whether nobody waits for a read any more; asked from the thread that runs it.
  using GivenUp = std::function<bool()>;
  template <typename F>
  static auto ask(F fn, ReadScope::Flag givenUp = {}, Turn turn = Turn::Write) -> QFuture<std::invoke_result_t<F>> {
    return askUnless(std::move(fn), givenUp ? GivenUp([givenUp] { return givenUp->load(); }) : GivenUp(), turn);
  }
  template <typename F>
  static auto askUnless(F fn, GivenUp givenUp, Turn turn = Turn::Write) -> QFuture<std::invoke_result_t<F>> {
    using R = std::invoke_result_t<F>;
    QObject* home = QCoreApplication::instance();
    if (onWorker() || !home || QThread::currentThread() != home->thread()) return run(std::move(fn));
    auto p = std::make_shared<QPromise<R>>();
    QFuture<R> f = p->future();
    p->start();
    auto job = [p, home, givenUp, fn = std::move(fn)]() mutable {
      if (givenUp && givenUp()) {
        QMetaObject::invokeMethod(
            home,
            [p] {
              p->future().cancel();
              p->finish();
            },
            Qt::QueuedConnection);
        return;
      }
      std::exception_ptr error;
      if constexpr (std::is_void_v<R>) {
        try {
          fn();
        } catch (...) {
          error = _refusalOf(std::current_exception());
        }
        QMetaObject::invokeMethod(
            home,
            [p, error] {
              if (error) p->setException(error);
              p->finish();
            },
            Qt::QueuedConnection);
      } else {
        std::optional<R> value;
        try {
          value.emplace(fn());
        } catch (...) {
          error = _refusalOf(std::current_exception());
        }
        QMetaObject::invokeMethod(
            home,
            [p, error, value = std::move(value)]() mutable {
              if (error) p->setException(error);
              else p->addResult(std::move(*value));
              p->finish();
            },
            Qt::QueuedConnection);
      }
    };
    _post(std::move(job), turn);
    return f;
  }

  // A read that may run beside the worker: on a reader's own read-only connection (WAL lets
  // it read while the worker writes), so the counter's writes never queue behind a long report.
  // Reads start in the order asked, each on the first reader that is free: a short read asked
  // with a long one runs beside it, not after it.
  // It starts once every call queued on the worker before it is done, so it sees every write
  // asked before it, and it reads one snapshot from start to end. It is given up when its
  // future is cancelled or the page that asked for it (ReadScope) asks again or is gone: still
  // queued, it never starts; running, SQLite stops it at its next step; its future ends
  // cancelled. A read that turns out to need a write (the chart's built-in accounts still
  // missing) runs again on the worker. Asked from the user-interface thread, the future
  // finishes on its event loop, as with ask(); on the worker it runs there at once.
  template <typename F>
  static auto read(F fn) -> QFuture<std::invoke_result_t<F>> {
    const ReadScope::Flag flag = ReadScope::current();
    return readUnless(std::move(fn), flag ? GivenUp([flag] { return flag->load(); }) : GivenUp());
  }
  // As read(), given up when its future is cancelled or askedOff answers true.
  template <typename F>
  static auto readUnless(F fn, GivenUp askedOff) -> QFuture<std::invoke_result_t<F>> {
    using R = std::invoke_result_t<F>;
    if (onWorker() || onReader()) return run(std::move(fn));
    auto p = std::make_shared<QPromise<R>>();
    QFuture<R> f = p->future();
    p->start();
    QObject* home = QCoreApplication::instance();
    const bool toHome = home && QThread::currentThread() == home->thread();
    auto job = [p, home, toHome, seen = _writesQueued(), askedOff, fn = std::move(fn)]() mutable {
      const std::function<bool()> givenUp = [p, askedOff] { return p->isCanceled() || (askedOff && askedOff()); };
      std::exception_ptr error;
      std::optional<std::conditional_t<std::is_void_v<R>, bool, R>> value;
      if (!givenUp()) {
        try {
          _read(seen, givenUp, [&fn, &value] {
            if constexpr (std::is_void_v<R>) {
              fn();
              value.emplace(true);
            } else {
              value.emplace(fn());
            }
          });
        } catch (...) {
          error = _refusalOf(std::current_exception());
        }
      }
      const bool dropped = givenUp() || (!value && !error);
      auto deliver = [p, dropped, error, value = std::move(value)]() mutable {
        if (dropped) {
          p->future().cancel();
        } else if (error) {
          p->setException(error);
        } else {
          if constexpr (!std::is_void_v<R>) p->addResult(std::move(*value));
        }
        p->finish();
      };
      if (toHome) QMetaObject::invokeMethod(home, std::move(deliver), Qt::QueuedConnection);
      else deliver();
    };
    auto held = std::make_shared<decltype(job)>(std::move(job));
    _beside([held] { (*held)(); });
    return f;
  }
  // True on a reader's thread.
  static bool onReader();
  // How many reads run beside the worker at once, each reader with a connection and its cache.
  static constexpr int readers = 2;

  // Runs fn on the worker and waits for it (tests, benchmarks, shut-down); rethrows its failure.
  template <typename F>
  static auto call(F fn) -> std::invoke_result_t<F> {
    using R = std::invoke_result_t<F>;
    if (onWorker()) return fn();
    QFuture<R> f = run(std::move(fn));
    f.waitForFinished();
    if constexpr (!std::is_void_v<R>) return f.result();
  }

  // Closes the connection and stops the worker (at exit).
  static void shutdown();

  // The health of the open file as SQLite's quick check finds it.
  struct FileCheck {
    bool damaged = false;
    // A write through this opening met a disk that failed (diskFailed() below).
    bool diskFailed = false;
    QString file;
    // What the check reported, for the log.
    QString detail;
  };
  // What SQLite's quick check found at the open, run before anything is written to the file. From
  // a damaged result on, nothing writes to that file: the connection is read-only, Repo writes
  // are refused with damagedWriteText(), and a later open of it stays read-only.
  static QFuture<FileCheck> checkFile();
  // The open file was found damaged: by the check at its opening, or by a read or write that
  // met damage since (SQLite's "database disk image is malformed" or "file is not a database").
  // From that moment nothing more is written to the file, and no later start takes it as sound
  // without checking it whole.
  static bool damaged();
  // Told on the user-interface thread, once, when a read or write meets damage that the check at
  // the opening did not find (a page gone bad on the disk since), and once when a write meets a
  // disk that failed (FileCheck::diskFailed); empty to tell no one.
  static void setDamageListener(std::function<void(const FileCheck&)> listener);
  // The running copy's hold on a database file that a first start makes: called on the worker
  // with the file the moment it exists, before anything is written to it, so that the lock the
  // copy holds on a file found at its start holds on this one from its first byte. The lock
  // taken must last while the program runs. False refuses the file: another copy holds it.
  static void setMadeFileLock(std::function<bool(const QString& file)> lock);
  // A write through this opening of the file met a disk that failed to write or sync it
  // (SQLite's I/O error). A commit that met it may or may not be in the file: SQLite undoes it
  // for this run, yet its log may hold it whole for the next opening, and a later write would
  // write over that log. So from that moment nothing more is written to the file until it is
  // opened again (the next start, or a new folder), not even by the close folding the log into
  // it, and no later start takes the file as sound without checking it whole.
  static bool diskFailed();
  static QString diskFailedWriteText();
  // The words of a write whose commit met a disk that failed.
  static QString unsureWriteText();
  // The refusal of a write after a disk failure: one whose own commit met it (mayBeKept), with
  // the code "disk_failed_unsure", else one that nothing more is saved, "disk_failed".
  static ApiException diskFailedRefusal(bool mayBeKept);
  // A failure of a call on the worker as its caller is told of it: a DbError of a disk that
  // failed as diskFailedRefusal(), anything else as it is.
  static std::exception_ptr _refusalOf(std::exception_ptr error);
  // True for SQLite's codes of a damaged file or one that is no database.
  static bool isDamageCode(int code);
  static QString damagedWriteText();
  // The code of the open's refusal of a file that a newer version of the program made: it is
  // left exactly as it is, since this version does not know what that version keeps in it and
  // stamping it down would make that version upgrade it again. Beside SQLite's codes, which all
  // lie below it.
  static constexpr int newerFileCode = 0x10000;
  // True for a refusal because the data may not be changed here (Unwritable below).
  static bool isUnwritableCode(int code);

  // What keeps this user from changing the shop's data where it is kept: a disk that can only
  // be read, the data folder (or, while it is not made yet, the folder it would be made in), or
  // the data file or one of its side files. The path is shown as the system writes it.
  struct Unwritable {
    enum Kind { None, Disk, Folder, File };
    Kind kind = None;
    QString path;
  };
  static Unwritable unwritable(const QString& folder, const QString& file);
  static Unwritable unwritable() { return unwritable(folder(), filePath()); }

  // Refuses a folder or file that this user may not change, before SQLite makes anything beside
  // the file: a failed open would leave a "-shm" that keeps blocking the file after its
  // permission is fixed.
  static void _refuseUnwritable(const QString& folder, const QString& file);

  // Schema steps, public for the upgrade tests.
  static void _create(Db& db);
  static void _upgrade(Db& db, int oldVersion);
  static void _addColumns(Db& db, QStringList& batch, const QList<QPair<QString, QStringList>>& columns);
  static QStringList _triggers(const SyncTable& t);
  static void _catalogTables(QStringList& batch);
  static void _bookTables(QStringList& batch);

private:
  static QObject* worker();
  // Queues a read for the readers beside the worker; the first that is free takes it.
  static void _beside(std::function<void()> job);
  static void _open(Db& db);
  // A read or write of the file met damage; any thread.
  static void _metDamage(const QString& file, const DbError& e);
  // A write through the worker's connection met a disk that failed; on the worker.
  static void _metDiskFailure(const QString& file, const DbError& e);
  // Queues a job on the worker in its turn; a write is counted so that a later read beside the
  // worker waits for it.
  template <typename Job>
  static void _post(Job job, Turn turn = Turn::Write) {
    auto held = std::make_shared<Job>(std::move(job));
    _enqueue([held] { (*held)(); }, turn);
  }
  static void _enqueue(std::function<void()> job, Turn turn);

public:
  // How many calls were queued in the Write turn so far: a read asked when this had a value sees
  // every write asked before then, and an equal value later says no write was asked meanwhile.
  static quint64 _writesQueued();

private:
  // On the reader: waits for the writes queued up to `seen`, then runs body in one read of
  // the reader's connection, stopped by SQLite when givenUp turns true.
  static void _read(quint64 seen, const std::function<bool()>& givenUp, const std::function<void()>& body);
};
