#pragma once
#include <QDateTime>
#include <QFuture>
#include <QMap>
#include <QObject>
#include <QPromise>
#include <QString>
#include <QVariantMap>
#include <exception>
#include <functional>
#include <memory>

class QTimer;

// What the sync service is doing, or how its last run ended.
enum class SyncState { offline, idle, syncing, error, signedOut };

// Keeps the device's synced tables in step with the online service while the shop works
// online: a run every 60 s, 3 s after a local change and when the program is shown again.
// While it is not started it only pulls the shared catalogue. Publishes its state to the
// header chip, the side menu and the data screen through stateChanged().
// User-interface thread only.
class SyncService : public QObject {
  Q_OBJECT
public:
  static SyncService& instance();

  static constexpr int periodicMs = 60 * 1000;
  static constexpr int debounceMs = 3 * 1000;
  static constexpr qint64 catalogRestMs = 30 * 60 * 1000;

  SyncState state() const { return _state; }
  QString errorText() const { return _errorText; }
  QDateTime lastSync() const { return _lastSync; }
  qint64 pending() const { return _pending; }
  qint64 clockOffset() const { return _clockOffset; }
  bool started() const { return _started; }
  bool running() const { return _running; }
  bool catalogRunning() const { return _catalogRunning; }
  QDateTime lastCatalogPull() const { return _lastCatalogPull; }
  // After a failed run: when the service tries again by itself (invalid once a run succeeded),
  // and whether such a try is under way now. Until a run succeeds the state stays the failure's.
  QDateTime retryAt() const { return _retryAt; }
  bool retrying() const { return _running && _quiet; }

  // At program start: starts the service when signed in, online and no upload waits; else
  // counts the waiting changes and pulls the catalogue.
  QFuture<void> init();
  // Starts the service and completes after its first run.
  QFuture<void> start();
  // Stops the service; with flush, one last run first (its failure is ignored). A last run that
  // outlives waitMs (when above 0) is left to end by itself, writing nothing more, and the
  // service stops then: what it had not sent stays waiting on this device.
  QFuture<void> stop(bool flush = false, int waitMs = 0);
  // One run. Does nothing while stopped; a call during a run makes one more run follow.
  QFuture<void> sync(bool throwErrors = false);
  // A local record changed: a run 3 s after the last change; after a failed run, the try
  // already set for later takes it along.
  void changed();
  // The program is shown again.
  void resumed();
  // Pulls the shared catalogue; never fails.
  QFuture<void> syncCatalog();
  // Empties the synced tables, the tombstones, the hidden-catalogue marks, the books and the
  // open bills in one transaction whose change triggers stay silent. With `backedUp`, only when
  // the last backup file checked whole holds all of it (Backup::requireHeld); otherwise nothing
  // is removed and the future fails with why. `settings` are saved in the same transaction: a
  // shop switch's new shop stands or falls with the removal of the old one's records. A full
  // disk fails it with the shop's words of it.
  QFuture<void> wipeLocal(bool backedUp = false, const QMap<QString, QString>& settings = {});
  // Counts the rows waiting to be pushed (dirty rows and tombstones). A failed count keeps the
  // old number.
  QFuture<void> countPending();
  // Sends every record of this device to the online account in one request, then clears the
  // change marks that the upload covered and starts the next pull from the beginning. Fails
  // with ApiException or a database failure; uploadProgress() reports the bytes sent.
  QFuture<void> uploadAll();

  static constexpr int pushBatchRows = 800;
  static constexpr int pushBatchesPerRun = 200;
  static constexpr int pullPageRows = 2000;
  static constexpr int pullPagesPerRun = 500;
  static constexpr int catalogPagesPerPull = 200;

  // What the service needs of the signed-in session, installed by Session when it is made:
  // a stored setting, whether a user of an online shop is signed in, and a settings write that
  // the session's copy follows.
  // `role` is the signed-in user's role ("owner", "manager", "cashier"); `adopt` tells the
  // session of settings that the sync already wrote in its own transaction.
  struct Host {
    std::function<QString(const QString&)> setting;
    std::function<bool()> signedInOnline;
    std::function<QFuture<void>(const QMap<QString, QString>&)> saveSettings;
    std::function<QString()> role;
    std::function<void(const QMap<QString, QString>&)> adopt;
  };
  void setHost(Host host) { _host = std::move(host); }
  // Grows each time the device is emptied for another shop (see wipeLocal): work begun before
  // that belongs to the shop that left and must write nothing after it.
  quint64 shopTurn() const { return _shopTurn; }

  // The upload of the local books that a run starts for the owner; the books engine installs
  // it. Without it a run sends no books.
  struct BooksUpload {
    std::function<QFuture<bool>()> hasPendingUpload;
    std::function<QFuture<void>()> upload;
  };
  void setBooksUpload(BooksUpload books) { _books = std::move(books); }

  // Tests: the timers that drive runs.
  const QTimer* periodicTimer() const { return _periodicTimer; }
  const QTimer* debounceTimer() const { return _debounceTimer; }
  // Tests only: replaces the body of a run and of a catalogue pull.
  std::function<QFuture<void>()> _runOverride;
  std::function<QFuture<void>()> _catalogOverride;
  // Tests only: back to the state at creation.
  void _resetForTest();

signals:
  void stateChanged();
  // Bytes of the device upload sent so far, of the whole.
  void uploadProgress(qint64 sent, qint64 total);

private:
  explicit SyncService(QObject* parent = nullptr);

  // The work of one run: push, pull, catalogue pull, then the books upload started without
  // waiting.
  QFuture<void> _runOnce();
  // The work of one catalogue pull.
  QFuture<void> _catalogOnce();
  QFuture<void> _catalogPage(qint64 since, int page, std::shared_ptr<bool> arrived);
  QFuture<void> _push();
  QFuture<void> _pushBatch(int batch);
  QFuture<void> _pull();
  QFuture<void> _pullPage(qint64 since, int page, std::shared_ptr<bool> applied);
  QFuture<void> _applyShop(const QVariantMap& reply);
  void _startBooksUpload();
  void _takeServerTime(const QVariantMap& reply);
  // The shop's profile as it travels to the service, from the session's settings.
  QVariantMap _profile() const;
  QString _setting(const QString& key) const;
  QFuture<void> _save(const QMap<QString, QString>& values);
  // A setting as the database holds it now (the cursors, which the session may not have yet).
  static QFuture<QString> _storedSetting(const QString& key);
  void _finishRun(const std::exception_ptr& failure, bool throwErrors, const std::shared_ptr<QPromise<void>>& p);
  void _stopTimers();
  // The last run failed (and none has succeeded since).
  bool _failed() const;

  Host _host;
  BooksUpload _books;
  SyncState _state = SyncState::offline;
  QString _errorText;
  QDateTime _lastSync;
  qint64 _pending = 0;
  qint64 _clockOffset = 0;
  QTimer* _debounceTimer = nullptr;
  QTimer* _periodicTimer = nullptr;
  bool _running = false;
  bool _rerun = false;
  // Counts the emptyings of the device for another shop. A run started before one belongs to
  // the shop that left: what it still brings back must not be written into the next shop.
  quint64 _shopTurn = 0;
  quint64 _runTurn = 0;
  void _stopIfShopLeft() const;
  bool _started = false;
  bool _catalogRunning = false;
  QDateTime _lastCatalogPull;
  bool _booksRunning = false;
  QDateTime _retryAt;
  // The run under way keeps the last failure in view.
  bool _quiet = false;
};
