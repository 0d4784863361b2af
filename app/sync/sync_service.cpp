#include "sync/sync_service.h"

#include <QTimer>

#include "net/remote_api.h"
#include "core/api_exception.h"
#include "core/clock.h"
#include "core/delays.h"
#include "core/futures.h"
#include "data/app_db.h"
#include "data/books.h"
#include "data/repo/frame.h"
#include "data/sync_tables.h"

namespace {
QString S(const char* latin) { return QString::fromLatin1(latin); }

// "sync_last": local time, date "T" time with milliseconds, no zone.
QString isoLocal(const QDateTime& t) { return t.toString(S("yyyy-MM-ddTHH:mm:ss.zzz")); }

QDateTime parseIsoLocal(const QString& text) {
  if (text.isEmpty()) return {};
  QDateTime t = QDateTime::fromString(text, Qt::ISODateWithMs);
  if (!t.isValid()) t = QDateTime::fromString(text, Qt::ISODate);
  return t;
}
}  // namespace

SyncService& SyncService::instance() {
  // Lives as long as the process.
  static SyncService* s = new SyncService();
  return *s;
}

SyncService::SyncService(QObject* parent) : QObject(parent) {
  _debounceTimer = new QTimer(this);
  _debounceTimer->setSingleShot(true);
  _debounceTimer->setInterval(debounceMs);
  connect(_debounceTimer, &QTimer::timeout, this, [this] { sync(); });
  _periodicTimer = new QTimer(this);
  _periodicTimer->setInterval(periodicMs);
  connect(_periodicTimer, &QTimer::timeout, this, [this] { sync(); });
}

void SyncService::_resetForTest() {
  _stopTimers();
  _state = SyncState::offline;
  _errorText.clear();
  _lastSync = QDateTime();
  _pending = 0;
  _clockOffset = 0;
  _running = _rerun = _started = _catalogRunning = _booksRunning = false;
  _lastCatalogPull = QDateTime();
  _runOverride = nullptr;
  _catalogOverride = nullptr;
  Repo::onlineNumbering = false;
}

void SyncService::_stopTimers() {
  _periodicTimer->stop();
  _debounceTimer->stop();
}

// --- life cycle --------------------------------------------------------------------------------

QFuture<void> SyncService::init() {
  const auto setting = [this](const char* key) { return _host.setting ? _host.setting(S(key)) : QString(); };
  _lastSync = parseIsoLocal(setting("sync_last"));
  if (_host.signedInOnline && _host.signedInOnline() && setting("upload_pending") != QLatin1String("1")) return start();
  _state = SyncState::offline;
  return countPending().then(this, [this] {
    emit stateChanged();
    syncCatalog();
  });
}

QFuture<void> SyncService::start() {
  _started = true;
  Repo::onlineNumbering = true;
  _state = SyncState::idle;
  _periodicTimer->start(Delays::scaled(periodicMs));
  emit stateChanged();
  return sync();
}

QFuture<void> SyncService::stop(bool flush) {
  QFuture<void> last = (flush && _started) ? sync(true) : Futures::done();
  return Futures::whenDone(last, this, [this](QFuture<void>) {
    // The last run's failure is already the service's state; stopping goes on regardless.
    _started = false;
    Repo::onlineNumbering = false;
    _stopTimers();
    _state = SyncState::offline;
    emit stateChanged();
  });
}

void SyncService::changed() {
  if (!_started) return;
  _debounceTimer->start(Delays::scaled(debounceMs));
  countPending().then(this, [this] { emit stateChanged(); });
}

void SyncService::resumed() {
  if (_started) {
    sync();
    return;
  }
  if (_lastCatalogPull.isValid() && Clock::nowMs() - _lastCatalogPull.toMSecsSinceEpoch() <= catalogRestMs) return;
  syncCatalog();
}

// --- a run -------------------------------------------------------------------------------------

QFuture<void> SyncService::sync(bool throwErrors) {
  if (!_started) return Futures::done();
  if (_running) {
    _rerun = true;
    return Futures::done();
  }
  _running = true;
  _state = SyncState::syncing;
  emit stateChanged();

  auto p = std::make_shared<QPromise<void>>();
  p->start();
  QFuture<void> work;
  if (!RemoteApi::instance().hasToken()) {
    work = Futures::failed<void>(ApiException(S("Please sign in again."), S("error"), 401));
  } else {
    work = _runOnce()
               .then(this,
                     [this] {
                       _lastSync = Clock::now();
                       const QMap<QString, QString> last{{S("sync_last"), isoLocal(_lastSync)}};
                       return _host.saveSettings ? _host.saveSettings(last) : Futures::done();
                     })
               .unwrap()
               .then(this, [this] {
                 _errorText.clear();
                 // A run that outlived a stop ends in the stopped state, not idle.
                 _state = _started ? SyncState::idle : SyncState::offline;
               });
  }
  Futures::whenDone(work, this, [this, p, throwErrors](QFuture<void> f) {
    std::exception_ptr failure;
    try {
      Futures::rethrow(f);
      if (f.isCanceled())
        failure = std::make_exception_ptr(ApiException(S("Sync was interrupted. Please try again."), S("error"), 0));
    } catch (...) {
      failure = std::current_exception();
    }
    _finishRun(failure, throwErrors, p);
  });
  return p->future();
}

void SyncService::_finishRun(const std::exception_ptr& failure, bool throwErrors,
                             const std::shared_ptr<QPromise<void>>& p) {
  if (failure) {
    try {
      std::rethrow_exception(failure);
    } catch (const ApiException& e) {
      _errorText = e.message();
      _state = e.status() == 401 ? SyncState::signedOut : SyncState::error;
    } catch (...) {
      _errorText = Futures::errorText(failure);
      _state = SyncState::error;
    }
  }
  _running = false;
  countPending().then(this, [this, failure, throwErrors, p] {
    emit stateChanged();
    if (failure && throwErrors) {
      p->setException(failure);
      p->finish();
      return;
    }
    p->finish();
    if (_rerun) {
      _rerun = false;
      sync();
    }
  });
}

QFuture<void> SyncService::_runOnce() {
  if (_runOverride) return _runOverride();
  return Futures::done();
}

// --- catalogue ---------------------------------------------------------------------------------

QFuture<void> SyncService::syncCatalog() {
  if (!RemoteApi::instance().hasToken() || _catalogRunning) return Futures::done();
  _catalogRunning = true;
  return Futures::whenDone(_catalogOnce(), this, [this](QFuture<void> f) {
    _catalogRunning = false;
    bool ok = !f.isCanceled();
    try {
      Futures::rethrow(f);
    } catch (...) {
      ok = false;  // a catalogue pull never fails its caller
    }
    if (ok) _lastCatalogPull = Clock::now();
  });
}

QFuture<void> SyncService::_catalogOnce() {
  if (_catalogOverride) return _catalogOverride();
  return Futures::done();
}

// --- local rows --------------------------------------------------------------------------------

QFuture<void> SyncService::countPending() {
  QFuture<qint64> count = AppDb::run([] {
    Db& db = AppDb::db();
    qint64 n = db.scalar(S("SELECT COUNT(*) FROM sync_tombstones")).toLongLong();
    for (const SyncTable& t : syncTables())
      n += db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE dirty = 1").arg(t.name)).toLongLong();
    return n;
  });
  return Futures::whenDone(count, this, [this](QFuture<qint64> f) {
    if (f.isCanceled()) return;
    try {
      if (f.resultCount() > 0) _pending = f.result();
    } catch (...) {
      // a failed count keeps the last number
    }
  });
}

QFuture<void> SyncService::wipeLocal() {
  return AppDb::run([] {
           Db& db = AppDb::db();
           try {
             Transaction tx(db);
             // Silences the change triggers: the emptied rows must not come back as deletions
             // to push to the other shop.
             db.run(S("UPDATE sync_flag SET applying = 1"));
             const QList<SyncTable>& tables = syncTables();
             for (auto it = tables.crbegin(); it != tables.crend(); ++it)
               db.run(QStringLiteral("DELETE FROM %1").arg(it->name));
             db.run(S("DELETE FROM sync_tombstones"));
             db.run(S("DELETE FROM catalog_hidden"));
             Books::wipe(db);
             db.run(S("UPDATE sync_flag SET applying = 0"));
             tx.commit();
           } catch (...) {
             // The guard's rollback already undid the flag; this covers a rollback that failed.
             try {
               db.run(S("UPDATE sync_flag SET applying = 0"));
             } catch (...) {
             }
             throw;
           }
           Repo::notifyChanged();
         })
      .then(this, [this] { _pending = 0; });
}
