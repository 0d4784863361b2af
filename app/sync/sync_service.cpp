#include "sync/sync_service.h"

#include <cmath>

#include <QDir>
#include <QFile>
#include <QTimer>
#include <QUuid>

#include "net/remote_api.h"
#include "core/api_exception.h"
#include "core/clock.h"
#include "core/data_bus.h"
#include "core/delays.h"
#include "core/futures.h"
#include "data/app_db.h"
#include "data/backup.h"
#include "data/books.h"
#include "data/repo/frame.h"
#include "data/repo/medicines.h"
#include "data/repo/settings.h"
#include "data/repo/write_failure.h"
#include "data/sync_tables.h"
#include "sync/sync_rows.h"

namespace {
QString S(const char* latin) { return QString::fromLatin1(latin); }

// "sync_last": local time, date "T" time with milliseconds, no zone.
QString isoLocal(const QDateTime& t) { return t.toString(S("yyyy-MM-ddTHH:mm:ss.zzz")); }

ApiException malformedReply() {
  return ApiException(S("The online service sent a reply that could not be read. Please try again."), S("error"), 0);
}

bool isNone(const QVariant& v) { return !v.isValid() || v.isNull(); }

// The page's place in the service's history ("version", "cursor"): a reply without one did not
// come from the service, and storing 0 for it would fetch everything again next time.
bool isPlace(const QVariant& v) {
  if (isNumber(v)) return std::isfinite(v.toDouble());
  if (v.typeId() != QMetaType::QString) return false;
  bool ok = false;
  v.toString().trimmed().toLongLong(&ok);
  return ok;
}

// The reply of a pull as the service gives it, or the failure that stores nothing.
QVariantMap pulledPage(const QVariant& reply, const char* place) {
  if (reply.typeId() != QMetaType::QVariantMap) throw malformedReply();
  QVariantMap r = reply.toMap();
  if (!isPlace(r.value(S(place)))) throw malformedReply();
  return r;
}

// The upload's whole time: never under 90 s, and 10 s more for every megabyte of the body, so
// that a large shop on a slow line can finish.
int uploadTimeoutMs(qint64 bytes) {
  const qint64 ms = 90000 + bytes / (1024 * 1024) * 10000;
  return int(std::min<qint64>(ms, std::numeric_limits<int>::max()));
}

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
  _retryAt = QDateTime();
  _quiet = false;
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
  _retryAt = QDateTime();
  _periodicTimer->start(Delays::scaled(periodicMs));
  emit stateChanged();
  return sync();
}

QFuture<void> SyncService::stop(bool flush, int waitMs) {
  const bool flushing = flush && _started;
  QFuture<void> last = flushing ? sync(true) : Futures::done();
  auto stopped = std::make_shared<QPromise<void>>();
  stopped->start();
  auto ended = std::make_shared<bool>(false);
  const auto end = [this, stopped, ended] {
    if (*ended) return;
    *ended = true;
    // The last run's failure is already the service's state; stopping goes on regardless.
    _started = false;
    Repo::onlineNumbering = false;
    _stopTimers();
    _state = SyncState::offline;
    emit stateChanged();
    stopped->finish();
  };
  Futures::whenDone(last, this, [end](QFuture<void>) { end(); });
  if (flushing && waitMs > 0 && !last.isFinished())
    QTimer::singleShot(Delays::scaled(waitMs), this, [this, end, ended] {
      if (*ended) return;
      // As when the shop leaves the device: the run that is still out writes nothing after this,
      // so what it had not sent is still marked to go.
      ++_shopTurn;
      end();
    });
  return stopped->future();
}

bool SyncService::_failed() const { return _state == SyncState::error || _state == SyncState::signedOut; }

void SyncService::changed() {
  if (!_started) return;
  // After a failure the change waits for the try already set: a counter that keeps selling
  // while the service is down would otherwise start a run with each sale.
  if (!(_failed() && _retryAt.isValid())) _debounceTimer->start(Delays::scaled(debounceMs));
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
  _runTurn = _shopTurn;
  // A run the program starts by itself after a failure leaves the failure in view until a run
  // succeeds; one the person asks for shows that it runs.
  _quiet = !throwErrors && _failed();
  if (!_quiet) _state = SyncState::syncing;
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
                       _stopIfShopLeft();
                       _lastSync = Clock::now();
                       const QMap<QString, QString> last{{S("sync_last"), isoLocal(_lastSync)}};
                       return _host.saveSettings ? _host.saveSettings(last) : Futures::done();
                     })
               .unwrap()
               .then(this, [this] {
                 _errorText.clear();
                 _retryAt = QDateTime();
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
    // The run of a shop that left says nothing of the shop that came: its end is no failure of
    // this one, whose own run follows.
    if (_runTurn != _shopTurn) {
      failure = nullptr;
      if (_state == SyncState::syncing) _state = _started ? SyncState::idle : SyncState::offline;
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
    // The next try is a whole period after this failure, whatever asked for runs meanwhile.
    if (_started) {
      _debounceTimer->stop();
      _periodicTimer->start(Delays::scaled(periodicMs));
      _retryAt = Clock::now().addMSecs(Delays::scaled(periodicMs));
    }
  }
  _running = false;
  _quiet = false;
  countPending().then(this, [this, failure, throwErrors, p] {
    emit stateChanged();
    if (failure && throwErrors) {
      p->setException(failure);
      p->finish();
      return;
    }
    p->finish();
    // A failed run is not followed at once: the next run would put "Syncing" over the failure
    // before anyone could read it, and against a service that takes connections and never
    // answers, runs would follow each other without end. The minute's timer or the next change
    // tries again; the asked run waits for the next run that completes.
    if (_rerun && !failure) {
      _rerun = false;
      sync();
    }
  });
}

QFuture<void> SyncService::_runOnce() {
  if (_runOverride) return _runOverride();
  return _push()
      .then(this, [this] { return _pull(); })
      .unwrap()
      .then(this, [this] { return syncCatalog(); })
      .unwrap()
      .then(this, [this] { _startBooksUpload(); });
}

void SyncService::_stopIfShopLeft() const {
  if (_runTurn != _shopTurn) throw ApiException(S("Sync was interrupted. Please try again."), S("cancelled"), 0);
}

void SyncService::_startBooksUpload() {
  if (_booksRunning || !_host.role || _host.role() != QLatin1String("owner")) return;
  if (_setting(S("upload_pending")) == QLatin1String("1")) return;
  if (!_books.hasPendingUpload || !_books.upload) return;
  _booksRunning = true;
  QFuture<void> work = _books.hasPendingUpload()
                           .then(this, [this](bool pending) { return pending ? _books.upload() : Futures::done(); })
                           .unwrap();
  // The books follow with a later run; their failure never fails this one.
  Futures::whenDone(work, this, [this](QFuture<void>) { _booksRunning = false; });
}

QString SyncService::_setting(const QString& key) const { return _host.setting ? _host.setting(key) : QString(); }

QFuture<void> SyncService::_save(const QMap<QString, QString>& values) {
  if (_host.saveSettings) return _host.saveSettings(values);
  return AppDb::ask([values] { Repo::saveSettings(values); });
}

QFuture<QString> SyncService::_storedSetting(const QString& key) {
  return AppDb::ask([key] {
    return AppDb::db().scalar(S("SELECT value FROM settings WHERE key = ?"), {key}).toString();
  });
}

void SyncService::_takeServerTime(const QVariantMap& reply) {
  const QVariant t = reply.value(S("server_time"));
  if (isNumber(t)) _clockOffset = asInt(t) - Clock::nowMs();
}

QVariantMap SyncService::_profile() const {
  const QString currency = _setting(S("currency"));
  double tax = 0;
  if (!parseNumber(_setting(S("tax_percent")), &tax)) tax = 0;
  bool ok = false;
  qint64 days = _setting(S("expiry_alert_days")).trimmed().toLongLong(&ok);
  if (!ok) days = 60;
  return QVariantMap{{S("name"), _setting(S("shop_name"))},
                     {S("owner_name"), _setting(S("owner_name"))},
                     {S("phone"), _setting(S("phone"))},
                     {S("address"), _setting(S("address"))},
                     {S("currency"), currency.isEmpty() ? S("Rs") : currency},
                     {S("receipt_note"), _setting(S("receipt_note"))},
                     {S("tax_percent"), tax},
                     {S("expiry_alert_days"), std::clamp<qint64>(days, 7, 365)}};
}

// --- push --------------------------------------------------------------------------------------

QFuture<void> SyncService::_push() { return _pushBatch(0); }

QFuture<void> SyncService::_pushBatch(int batch) {
  if (batch >= pushBatchesPerRun) return Futures::done();  // the rest goes with the next run
  const QString profileAt = _setting(S("profile_at"));
  const qint64 at = SyncRows::wholeNumber(profileAt);
  const qint64 pushed = SyncRows::wholeNumber(_setting(S("profile_pushed")));
  const QString role = _host.role ? _host.role() : QString();
  const bool profileGoes = at > pushed && (role == QLatin1String("owner") || role == QLatin1String("manager"));
  const qint64 offset = _clockOffset;

  return AppDb::ask([] { return SyncRows::readBatch(AppDb::db(), pushBatchRows); })
      .then(this,
            [this, batch, profileGoes, at, offset](SyncRows::Changes changes) -> QFuture<void> {
              if (changes.isEmpty() && !profileGoes) return Futures::done();
              QVariantMap body{{S("client_now"), Clock::nowMs()}, {S("changes"), changes}};
              if (profileGoes) {
                Row profile = _profile();
                profile.insert(S("updated_at"), at);
                body.insert(S("profile"), profile);
              }
              return RemoteApi::instance()
                  .remotePost(S("/sync/push"), body)
                  .then(this,
                        [this, changes, offset](QVariant reply) {
                          // A reply that is not an object may mean nothing was stored: nothing is
                          // marked sent, so the rows go again rather than being lost.
                          if (reply.typeId() != QMetaType::QVariantMap) throw malformedReply();
                          const QVariantMap r = reply.toMap();
                          const QVariant rejected = r.value(S("rejected"));
                          if (!isNone(rejected) && rejected.typeId() != QMetaType::QVariantList) throw malformedReply();
                          _stopIfShopLeft();
                          return AppDb::ask([changes, rejected, offset] {
                                   SyncRows::markSent(AppDb::db(), changes, rejected, offset);
                                 })
                              .then(this, [this, r] { _takeServerTime(r); });
                        })
                  .unwrap()
                  .then(this,
                        [this, profileGoes, at] {
                          _stopIfShopLeft();
                          return profileGoes ? _save({{S("profile_pushed"), QString::number(at)}}) : Futures::done();
                        })
                  .unwrap()
                  .then(this, [this, batch] { return _pushBatch(batch + 1); })
                  .unwrap();
            })
      .unwrap();
}

// --- pull --------------------------------------------------------------------------------------

QFuture<void> SyncService::_pull() {
  auto applied = std::make_shared<bool>(false);
  QFuture<void> pages = _storedSetting(S("sync_cursor"))
                            .then(this, [this, applied](QString cursor) {
                              return _pullPage(SyncRows::wholeNumber(cursor), 0, applied);
                            })
                            .unwrap();
  return Futures::whenDone(pages, this, [applied](QFuture<void> f) {
    // Pages applied before a failure are announced too, so no list hides them until the next
    // change.
    if (*applied) Repo::notifyChanged();
    Futures::rethrow(f);
  });
}

QFuture<void> SyncService::_pullPage(qint64 since, int page, std::shared_ptr<bool> applied) {
  const Query query{{S("since"), QString::number(since)}, {S("limit"), QString::number(pullPageRows)}};
  return RemoteApi::instance()
      .remoteGet(S("/sync/pull"), query)
      .then(this,
            [this, page, applied](QVariant reply) {
              _stopIfShopLeft();
              const QVariantMap r = pulledPage(reply, "version");
              const qint64 version = SyncRows::wholeNumber(r.value(S("version")));
              const QVariant changes = r.value(S("changes"));
              const qint64 offset = _clockOffset;
              return AppDb::ask([changes, version, offset] {
                       return SyncRows::applyPage(AppDb::db(), changes, version, offset);
                     })
                  .then(this,
                        [this, r, version, applied](bool named) {
                          if (named) *applied = true;
                          _stopIfShopLeft();
                          if (_host.adopt) _host.adopt({{S("sync_cursor"), QString::number(version)}});
                          return _applyShop(r);
                        })
                  .unwrap()
                  .then(this, [this, r, version, page, applied] {
                    _takeServerTime(r);
                    const QVariant more = r.value(S("more"));
                    const bool next = more.typeId() == QMetaType::Bool && more.toBool();
                    if (!next || page + 1 >= pullPagesPerRun) return Futures::done();
                    return _pullPage(version, page + 1, applied);
                  })
                  .unwrap();
            })
      .unwrap();
}

QFuture<void> SyncService::_applyShop(const QVariantMap& reply) {
  const Row shop = asMap(reply.value(S("shop")));
  if (shop.isEmpty()) return Futures::done();
  QMap<QString, QString> out;
  const QString level = asStr(shop.value(S("reorder_default"))).trimmed();
  if (!level.isEmpty() && level != _setting(S("reorder_default"))) out.insert(S("reorder_default"), level);
  const qint64 updated = SyncRows::wholeNumber(shop.value(S("profile_updated_at")));
  if (SyncRows::wholeNumber(_setting(S("profile_at"))) < updated) {
    for (const char* k : {"owner_name", "phone", "address", "receipt_note"}) out.insert(S(k), asStr(shop.value(S(k))));
    out.insert(S("shop_name"), asStr(shop.value(S("name"))));
    out.insert(S("currency"), asStr(shop.value(S("currency")), S("Rs")));
    out.insert(S("tax_percent"), asStr(shop.value(S("tax_percent")), S("0")));
    out.insert(S("expiry_alert_days"), asStr(shop.value(S("expiry_alert_days")), S("60")));
    out.insert(S("profile_at"), QString::number(updated));
    out.insert(S("profile_pushed"), QString::number(updated));
  }
  return out.isEmpty() ? Futures::done() : _save(out);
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
  auto arrived = std::make_shared<bool>(false);
  QFuture<void> pages = _storedSetting(S("catalog_cursor"))
                            .then(this, [this, arrived](QString cursor) {
                              return _catalogPage(SyncRows::wholeNumber(cursor), 0, arrived);
                            })
                            .unwrap();
  return Futures::whenDone(pages, this, [arrived](QFuture<void> f) {
    if (*arrived) DataBus::instance().bump();
    Futures::rethrow(f);
  });
}

QFuture<void> SyncService::_catalogPage(qint64 since, int page, std::shared_ptr<bool> arrived) {
  const Query query{{S("since"), QString::number(since)}, {S("limit"), QString::number(pullPageRows)}};
  return RemoteApi::instance()
      .remoteGet(S("/catalog/pull"), query)
      .then(this,
            [this, since, page, arrived](QVariant reply) {
              const QVariantMap r = pulledPage(reply, "cursor");
              const QVariantList categories = asList(r.value(S("categories")));
              const QVariantList medicines = asList(r.value(S("medicines")));
              QFuture<void> stored = Futures::done();
              if (!categories.isEmpty() || !medicines.isEmpty()) {
                stored = AppDb::ask([categories, medicines] { Repo::applyCatalog(categories, medicines); })
                             .then(this, [arrived] { *arrived = true; });
              }
              return stored
                  .then(this,
                        [this, r, since, page, arrived] {
                          const qint64 next = SyncRows::wholeNumber(r.value(S("cursor")));
                          if (next == since) return Futures::done();
                          const QVariant more = r.value(S("more"));
                          const bool again = more.typeId() == QMetaType::Bool && more.toBool();
                          return _save({{S("catalog_cursor"), QString::number(next)}})
                              .then(this,
                                    [this, next, again, page, arrived] {
                                      if (!again || page + 1 >= catalogPagesPerPull) return Futures::done();
                                      return _catalogPage(next, page + 1, arrived);
                                    })
                              .unwrap();
                        })
                  .unwrap();
            })
      .unwrap();
}

// --- device upload -----------------------------------------------------------------------------

QFuture<void> SyncService::uploadAll() {
  // It holds every record of the shop: in the program's own folder, and removed at the next
  // start when a kill leaves it.
  const QString path = SyncRows::uploadPath();
  const qint64 now = Clock::nowMs();
  QFuture<void> work =
      AppDb::ask([path, now] { return SyncRows::writeUpload(AppDb::db(), path, now); })
          .then(this,
                [this, path](qint64 bytes) {
                  emit uploadProgress(0, bytes);
                  return RemoteApi::instance().postJsonFile(
                      S("/sync/import"), path, uploadTimeoutMs(bytes),
                      [this](qint64 sent, qint64 total) { emit uploadProgress(sent, total); });
                })
          .unwrap()
          .then(this,
                [this](QVariant reply) {
                  const QVariantMap r = asMap(reply);
                  return AppDb::ask([] { SyncRows::clearUploaded(AppDb::db()); }).then(this, [this, r] {
                    _takeServerTime(r);
                    if (_host.adopt) _host.adopt({{S("sync_cursor"), S("0")}});
                  });
                })
          .unwrap()
          .then(this,
                [this] {
                  // The books follow the records; their failure leaves the upload done.
                  if (!_books.upload) return Futures::done();
                  return Futures::whenDone(_books.upload(), this, [](QFuture<void>) {});
                })
          .unwrap()
          .then(this, [this] { return _started ? sync() : Futures::done(); })
          .unwrap();
  return Futures::whenDone(work, this, [this, path](QFuture<void> f) {
    QFile::remove(path);
    countPending().then(this, [this] { emit stateChanged(); });
    Futures::rethrow(f);
  });
}

// --- local rows --------------------------------------------------------------------------------

QFuture<void> SyncService::countPending() {
  // A walk over every synced table: on the reader, beside the worker, so that a page's reads and
  // a sale's save never queue behind it. It still sees every write asked before it. No page's
  // scope gives it up: the count is the service's, whichever page was loading when it was asked.
  QFuture<qint64> count = AppDb::readUnless([] { return Repo::unsentChanges(AppDb::db()); }, {});
  return Futures::whenDone(count, this, [this](QFuture<qint64> f) {
    if (f.isCanceled()) return;
    try {
      if (f.resultCount() > 0) _pending = f.result();
    } catch (...) {
      // a failed count keeps the last number
    }
  });
}

QFuture<void> SyncService::wipeLocal(bool backedUp, const QMap<QString, QString>& settings) {
  // Counted when asked, not when done: what a run queued before this the emptying removes, and
  // a run checks the count before each write it queues after.
  ++_shopTurn;
  return AppDb::ask([backedUp, settings] {
           Db& db = AppDb::db();
           try {
             Transaction tx(db);
             // Checked inside the transaction that removes: nothing can come in between.
             if (backedUp) Backup::requireHeld(db);
             // Silences the change triggers: the emptied rows must not come back as deletions
             // to push to the other shop.
             db.run(S("UPDATE sync_flag SET applying = 1"));
             const QList<SyncTable>& tables = syncTables();
             for (auto it = tables.crbegin(); it != tables.crend(); ++it)
               db.run(QStringLiteral("DELETE FROM %1").arg(it->name));
             db.run(S("DELETE FROM sync_tombstones"));
             db.run(S("DELETE FROM catalog_hidden"));
             Books::wipe(db);
             // The open bills are the shop's too: they never wait here for its return.
             db.run(S("DELETE FROM settings WHERE key = ?"), {Repo::openBillsSetting()});
             db.run(S("UPDATE sync_flag SET applying = 0"));
             Repo::saveSettings(settings);
             tx.commit();
           } catch (...) {
             // The guard's rollback already undid the flag; this covers a rollback that failed.
             try {
               db.run(S("UPDATE sync_flag SET applying = 0"));
             } catch (...) {
             }
             try {
               throw;
             } catch (const DbError& e) {
               Repo::rethrowWriteFailure(e);
             }
           }
           Repo::notifyChanged();
         })
      .then(this, [this] {
        _pending = 0;
        // Screens that show the waiting changes must not keep showing ones that are gone.
        emit stateChanged();
      });
}
