/*
 * Builds a settings page of cards once and then keeps it current by reading shared state again.
 * refresh() turns the session, the sync service and the page's own busy flags into what is shown;
 * each long action sets its flag, calls refresh(), and clears the flag when its future ends. The
 * record counts take a separate path: loadCounts() reads them through the database layer and
 * showCounts() rebuilds the rows. Some callbacks hang on objects that outlive the page, so they
 * hold it through a QPointer and check that before touching it.
 */
#include "screens/settings/data_sync_screen.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/api_exception.h"
#include "core/data_bus.h"
#include "core/fmt.h"
#include "core/futures.h"
#include "core/lang.h"
#include "data/app_db.h"
#include "data/backup.h"
#include "data/repo/reports.h"
#include "screens/shared/device_upload.h"
#include "screens/nav/pages.h"
#include "screens/shell/menu_pages.h"
#include "screens/shell/sync_status.h"
#include "services/links.h"
#include "services/session.h"
#include "sync/sync_service.h"
#include "widgets/badges/icon_badge.h"
#include "widgets/buttons/busy_button.h"
#include "widgets/dialogs/confirm_dialog.h"
#include "widgets/feedback/notice_box.h"
#include "widgets/feedback/pull_refresh.h"
#include "widgets/feedback/spinner.h"
#include "widgets/feedback/toast_host.h"
#include "widgets/layout/app_card.h"
#include "widgets/layout/desk_columns.h"
#include "widgets/layout/layout_kit.h"
#include "widgets/layout/section_header.h"
#include "widgets/theme/app_theme.h"
#include "widgets/tiles/info_row.h"

namespace {
// Reads the bytes as Latin-1, so literals passed here must keep to that set: a UTF-8 character of
// several bytes would come out as several wrong ones.
QString S(const char* latin) { return QString::fromLatin1(latin); }

// The ten kinds of records the card shows, in its order.
const QList<QPair<const char*, const char*>>& recordKinds() {
  // The first of each pair is the key looked up in the loaded counts, the second the English
  // label. The list is static, so the reference handed out stays valid.
  static const QList<QPair<const char*, const char*>> kinds{
      {"medicines", "Medicines"},  {"categories", "Categories"},     {"batches", "Stock batches"},
      {"sales", "Sales"},          {"quotations", "Quotations"},     {"purchases", "Purchases"},
      {"customers", "Customers"},  {"suppliers", "Suppliers"},       {"payments", "Customer payments"},
      {"supplier_payments", "Supplier payments"}};
  return kinds;
}

QLabel* plain(const QString& name, const char* look = nullptr) {
  auto* l = new QLabel();
  l->setObjectName(name);
  // Paths and status texts are shown as they are; with Qt's automatic format, text that looks like
  // markup would be rendered as such.
  l->setTextFormat(Qt::PlainText);
  l->setWordWrap(true);
  if (look) l->setProperty("look", S(look));
  return l;
}

// Built during static initialisation, so the page is registered without a call from elsewhere in
// this code. The lambda makes a new screen each time it is run.
const Pages::Registration page(PageId::dataSync, "Data & sync", Pages::menu,
    [](const PageArgs&, QWidget*) { return new DataSyncScreen(); });
}  // namespace

DataSyncScreen::DataSyncScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(S("dataSyncScreen"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  outer->addWidget(new MenuPageBar(S("Data & sync")));

  // Working mode.
  auto* modeBody = new QWidget();
  auto* modeRow = new QHBoxLayout(modeBody);
  modeRow->setContentsMargins(0, 0, 0, 0);
  modeRow->setSpacing(AppTheme::spaceM);
  _modeBadge = new IconBadge(S("cloud_check"), Tone::ok, 40);
  modeRow->addWidget(_modeBadge, 0, Qt::AlignTop);
  auto* modeCol = new QVBoxLayout();
  modeCol->setSpacing(2);
  _modeTitle = plain(S("modeTitle"), "titleMedium");
  _modeText = plain(S("modeText"), "muted");
  modeCol->addWidget(_modeTitle);
  modeCol->addWidget(_modeText);
  modeRow->addLayout(modeCol, 1);
  _mode = new AppCard(modeBody);
  _mode->setObjectName(S("modeCard"));

  // The upload still waiting (owner).
  _sendOnline = new QPushButton();
  _sendOnline->setObjectName(S("sendDataOnline"));
  _sendOnline->setProperty("kind", S("primary"));
  connect(_sendOnline, &QPushButton::clicked, this, [this] { sendDeviceDataOnline(this); });
  _uploadNotice = new NoticeBox(S("Your shop is Online now. Send the records on this device to your online account."),
                                Tone::info, S("Data not sent yet"), S("cloud_up"), _sendOnline);
  _uploadNotice->setObjectName(S("uploadNotice"));

  // Sync.
  _syncSection = new QWidget();
  _syncSection->setObjectName(S("syncSection"));
  auto* syncCol = new QVBoxLayout(_syncSection);
  syncCol->setContentsMargins(0, 0, 0, 0);
  syncCol->setSpacing(AppTheme::spaceS);
  _syncHead = new SectionHeader(S("Sync"));
  syncCol->addWidget(_syncHead);
  auto* syncBody = new QWidget();
  auto* sb = new QVBoxLayout(syncBody);
  sb->setContentsMargins(0, 0, 0, 0);
  sb->setSpacing(AppTheme::spaceS);
  auto* statusRow = new QHBoxLayout();
  statusRow->setSpacing(AppTheme::spaceM);
  _statusBadge = new IconBadge(S("cloud_check"), Tone::ok, 40);
  statusRow->addWidget(_statusBadge, 0, Qt::AlignTop);
  auto* statusCol = new QVBoxLayout();
  statusCol->setSpacing(2);
  _statusShort = plain(S("syncShort"), "strong");
  _statusLine = plain(S("syncLine"), "muted");
  statusCol->addWidget(_statusShort);
  statusCol->addWidget(_statusLine);
  statusRow->addLayout(statusCol, 1);
  sb->addLayout(statusRow);
  _lastSync = new InfoRow(S("Last sync"), QString());
  _lastSync->setObjectName(S("lastSyncRow"));
  _waiting = new InfoRow(S("Changes waiting to send"), QString());
  _waiting->setObjectName(S("waitingRow"));
  sb->addWidget(_lastSync);
  sb->addWidget(_waiting);
  _syncNowBtn = new BusyButton(S("Sync now"), [this] { _syncNow(); }, S("refresh"));
  _syncNowBtn->setObjectName(S("syncNowButton"));
  sb->addWidget(_syncNowBtn);
  _uploadAllBtn = new BusyButton(S("Send all records again"), [this] { _uploadAll(); }, S("cloud_up"));
  _uploadAllBtn->setObjectName(S("uploadAllButton"));
  _uploadAllBtn->setProperty("kind", S("outline"));
  sb->addWidget(_uploadAllBtn);
  auto* syncCard = new AppCard(syncBody);
  syncCard->setObjectName(S("syncCard"));
  syncCol->addWidget(syncCard);

  // Records.
  _recordsHead = new SectionHeader(S("Records on this device"));
  auto* recordsBody = new QWidget();
  auto* rb = new QVBoxLayout(recordsBody);
  rb->setContentsMargins(0, 0, 0, 0);
  rb->setSpacing(AppTheme::spaceS);
  _countsLoading = new Spinner(24);
  _countsLoading->setObjectName(S("countsLoading"));
  rb->addWidget(_countsLoading, 0, Qt::AlignHCenter);
  auto* listHost = new QWidget();
  _countsList = new QVBoxLayout(listHost);
  _countsList->setContentsMargins(0, 0, 0, 0);
  _countsList->setSpacing(AppTheme::spaceS);
  rb->addWidget(listHost);
  _records = new AppCard(recordsBody);
  _records->setObjectName(S("recordsCard"));

  // Backup.
  _backupSection = new QWidget();
  _backupSection->setObjectName(S("backupSection"));
  auto* bc = new QVBoxLayout(_backupSection);
  bc->setContentsMargins(0, 0, 0, 0);
  bc->setSpacing(AppTheme::spaceS);
  bc->addWidget(new SectionHeader(S("Backup file")));
  auto* backupBody = new QWidget();
  auto* bb = new QVBoxLayout(backupBody);
  bb->setContentsMargins(0, 0, 0, 0);
  bb->setSpacing(AppTheme::spaceS);
  _backupText = plain(S("backupText"), "muted");
  bb->addWidget(_backupText);
  _saveBackupBtn = new BusyButton(S("Save backup file"), [this] { _saveBackup(); }, S("tray_download"));
  _saveBackupBtn->setObjectName(S("saveBackupButton"));
  // Progress overwrites this label during a save, so _saveBackup() puts the same words back when
  // it ends.
  _saveBackupBtn->setBusyLabel(S("Saving..."));
  bb->addWidget(_saveBackupBtn);
  _pathLabel = plain(S("backupPath"));
  // Lets the path be selected with the mouse and copied.
  _pathLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
  _pathLabel->hide();
  bb->addWidget(_pathLabel);
  _openFolder = new QPushButton();
  _openFolder->setObjectName(S("openFolderButton"));
  _openFolder->hide();
  connect(_openFolder, &QPushButton::clicked, this, [this] {
    if (!_backupFolder.isEmpty()) openLink(this, _backupFolder);
  });
  bb->addWidget(_openFolder, 0, Qt::AlignLeft);
  _backupNote = plain(S("backupNote"), "caption");
  bb->addWidget(_backupNote);
  auto* backupCard = new AppCard(backupBody);
  backupCard->setObjectName(S("backupCard"));
  bc->addWidget(backupCard);

  auto* columns = new DeskColumns({_mode, _uploadNotice, _syncSection}, {_recordsHead, _records, _backupSection},
                                  AppTheme::spaceL);
  auto* body = new QWidget();
  auto* bodyLay = new QVBoxLayout(body);
  bodyLay->setContentsMargins(AppTheme::spaceL, AppTheme::spaceS, AppTheme::spaceL, AppTheme::spaceL);
  bodyLay->addWidget(columns);
  bodyLay->addStretch(1);
  auto* scroll = new QScrollArea();
  scroll->setObjectName(S("dataSyncScroll"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidget(body);
  outer->addWidget(scroll, 1);
  // A pull reloads just the counts; the mode and sync parts follow the signals connected below.
  new PullRefresh(scroll, [this] { loadCounts(); });

  connect(&Session::instance(), &Session::changed, this, &DataSyncScreen::refresh);
  connect(&SyncService::instance(), &SyncService::stateChanged, this, &DataSyncScreen::refresh);
  // The "Last sync" value is worded relative to now, so it goes stale with no signal being sent.
  refreshAsTimePasses(this, [this] { refresh(); });
  // The id is kept because the destructor needs it to take this listener off the bus.
  _busListener = DataBus::instance().listen([this] { loadCounts(); }, this);
  // This has to come after the building: it ends in showCounts() and refresh(), which use widgets
  // from all the cards, and those pointers have no value until set above. No counts are loaded
  // yet, so the spinner shows first.
  retranslate();
  loadCounts();
}

// The listener holds a bare pointer to this page, so it must not stay on the bus after the page is
// gone.
DataSyncScreen::~DataSyncScreen() { DataBus::instance().unlisten(_busListener); }

QWidget* DataSyncScreen::modeCard() const { return _mode; }

void DataSyncScreen::loadCounts() {
  // Each load takes a new number, and an answer counts only if its number is still the latest.
  // With loads 4 and 5 under way, the answer to 4 is dropped even when it comes in last, so older
  // figures cannot replace newer ones.
  const int generation = ++_loadGeneration;
  // Both reads go in one job and come back as a pair, so the totals and the set-aside figures are
  // replaced together. Having the page as context brings the answer to its thread and drops it if
  // the page is destroyed first.
  AppDb::run([] { return std::pair{Repo::counts(), Repo::setAsideCounts()}; })
      .then(this,
            [this, generation](const std::pair<Row, Row>& rows) {
              if (generation != _loadGeneration) return;
              QMap<QString, qint64> counts, setAside;
              for (auto it = rows.first.cbegin(); it != rows.first.cend(); ++it) counts.insert(it.key(), asInt(it.value()));
              for (auto it = rows.second.cbegin(); it != rows.second.cend(); ++it)
                setAside.insert(it.key(), asInt(it.value()));
              // Both maps are set before showCounts() runs, because countText() combines them.
              _counts = counts;
              _setAside = setAside;
              showCounts();
            })
      .onFailed(this, [] {
        // The spinner stays until a later load succeeds.
      });
}

void DataSyncScreen::showCounts() {
  // Taking an item out of the layout leaves its widget a child of the host, so the widget needs
  // its own removal. It is hidden at once so that old rows do not show among the new ones while
  // deleteLater() waits for the event loop.
  while (QLayoutItem* item = _countsList->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      w->hide();
      w->deleteLater();
    }
    // takeAt() hands the layout item to the caller, and deleting it does not delete the widget.
    delete item;
  }
  // Nothing empties _counts again after a first success, so the spinner belongs to the time before
  // it; a failed reload leaves the earlier rows in place.
  _countsLoading->setVisible(!_counts);
  if (!_counts) return;
  for (const auto& [table, label] : recordKinds()) {
    // A kind absent from the answer gets no row, while one present with a count of 0 does.
    if (!_counts->contains(S(table))) continue;
    auto* row = new InfoRow(S(label), countText(S(table)));
    row->setObjectName(S("count_") + S(table));
    row->setProperty("label", S(label));
    _countsList->addWidget(row);
  }
}

// Applies the same order and the same filter as showCounts(), so a change to one must be made in
// the other. The labels come out in English, but the figures may hold translated words.
QList<QPair<QString, QString>> DataSyncScreen::countRows() const {
  QList<QPair<QString, QString>> out;
  if (!_counts) return out;
  for (const auto& [table, label] : recordKinds())
    if (_counts->contains(S(table))) out << qMakePair(S(label), countText(S(table)));
  return out;
}

// Every record on the device counts, the ones its lists leave out too; they are said apart, so
// the figure is not taken for the list's.
QString DataSyncScreen::countText(const QString& table) const {
  // Callers must have checked that _counts holds a value.
  const QString all = Fmt::number(double(_counts->value(table)));
  // A table without an entry gives 0, which leads to the bare total below.
  const qint64 aside = _setAside.value(table);
  if (aside <= 0) return all;
  // The set-aside records are part of the total and are not added to it: 120 medicines with 5 of
  // them set aside fill {all} with 120 and {n} with 5.
  const char* words = table == QLatin1String("medicines") ? "{all} ({n} turned off)" : "{all} ({n} hidden)";
  return ::tr(S(words), {{"all", all}, {"n", Fmt::number(double(aside))}});
}

// Reads everything afresh and changes no state of its own, so it can be called after any change,
// in any order and as often as needed.
void DataSyncScreen::refresh() {
  const Session& session = Session::instance();
  const SyncService& sync = SyncService::instance();
  const bool online = session.isOnlineMode();
  const bool waiting = deviceDataWaitingUpload();
  _modeBadge->setIcon(online ? S("cloud_check") : S("phone"));
  _modeBadge->setTone(online ? Tone::ok : Tone::neutral);
  _modeTitle->setText(online ? ::tr(S("Online")) : ::tr(S("Offline")));
  _modeText->setText(online ? ::tr(S("Records are saved on this device first, then sent to Calvora Online. You can "
                                     "keep working without internet."))
                            : ::tr(S("Records are kept on this device only. Nothing is sent online.")));
  _mode->setColor(online ? AppTheme::color(AppTheme::totalGreen) : AppTheme::color(AppTheme::white));
  _uploadNotice->setVisible(waiting && session.isOwner());
  // Syncing is hidden until the device's first upload is done. While that waits, an owner sees the
  // notice above in its place, and a user who is not the owner sees neither.
  _syncSection->setVisible(online && !waiting);
  _statusBadge->setIcon(syncIcon());
  _statusBadge->setTone(syncTone());
  _statusShort->setText(syncShortShown());
  _statusLine->setText(syncLine());
  _lastSync->setValue(Fmt::agoShown(sync.lastSync()));
  _waiting->setValue(QString::number(sync.pending()));
  // Busy for a press on this page, whose flag covers the whole wait, and also for a sync that was
  // started elsewhere.
  _syncNowBtn->setBusy(_syncingNow || sync.state() == SyncState::syncing);
  _uploadAllBtn->setVisible(session.isOwner());
  // Busy buttons ignore presses and keep the keyboard; disabled, they would hand it on.
  _uploadAllBtn->setBusy(_uploading);
  _backupSection->setVisible(session.isManager());
  _saveBackupBtn->setBusy(_saving);
  // The path is held in this object alone, so a newly made page shows none until a backup is saved
  // from it.
  _pathLabel->setVisible(!_backupPath.isEmpty());
  _pathLabel->setText(_backupPath);
  // Where nothing on the system shows folders the path above stays the only word of the file.
  _openFolder->setVisible(!_backupFolder.isEmpty());
}

// Runs at the end of the constructor and on each language change. The count rows are rebuilt, not
// just updated, because countText() puts finished translations into them.
void DataSyncScreen::retranslate() {
  _sendOnline->setText(tr("Send data online"));
  _backupText->setText(tr("Save every record on this device in one file, in Documents. Copy it to a USB or Drive to "
                          "keep it safe."));
  _backupNote->setText(tr("The web app can bring this file back in (Data and sync, Import)."));
  _openFolder->setText(tr("Open folder"));
  showCounts();
  refresh();
}

void DataSyncScreen::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(e);
}

void DataSyncScreen::_syncNow() {
  // Set before the sync is asked for, so the button is busy from the press on.
  _syncingNow = true;
  refresh();
  QPointer<DataSyncScreen> self(this);
  // The callback hangs on the sync service and not on the page, so it may run after the page has
  // closed. It does not read the outcome: the flag is cleared whether the sync worked or failed.
  Futures::whenDone(syncNowWithToast(this), &SyncService::instance(), [self](QFuture<void>) {
    if (!self) return;
    self->_syncingNow = false;
    self->refresh();
  });
}

void DataSyncScreen::_uploadAll() {
  QPointer<DataSyncScreen> self(this);
  confirmDialog(this, S("Send all records again?"),
                S("Every record on this device is sent to Calvora Online and joined with the records already there. "
                  "Nothing online is removed."),
                S("Send"))
      .then(this, [self](bool yes) {
        // The busy flag is set after the yes, so a refused dialog leaves nothing to undo.
        if (!yes || !self) return;
        self->_uploading = true;
        self->refresh();
        Futures::whenDone(SyncService::instance().uploadAll(), &SyncService::instance(), [self](QFuture<void> f) {
          QString text = S("All records were sent online.");
          bool error = false;
          try {
            // Rethrowing comes first so that a real error keeps its own message. A future that was
            // cancelled without one is then turned into an exception, and would otherwise be
            // reported as a success.
            Futures::rethrow(f);
            if (f.isCanceled()) throw ApiException(S("Something went wrong. Please try again."));
          } catch (const ApiException& e) {
            text = e.message();
            error = true;
          } catch (...) {
            // A failed upload is an outcome to report, not a fault of the program.
            text = S("Something went wrong. Please try again.");
            error = true;
          }
          if (!self) return;
          self->_uploading = false;
          self->refresh();
          // The flag is cleared in any case, but a page that is out of view does not raise a
          // toast.
          if (self->isVisible()) showToast(self, text, error);
        });
      });
}

// Writes the file through a database reader, with progress posted back to the button, and ends in
// one callback that records the path or reports the error. The flag, the label and the paths are
// changed on the page's side, not by the job.
void DataSyncScreen::_saveBackup() {
  _saving = true;
  refresh();
  QPointer<DataSyncScreen> self(this);
  using Saved = QPair<QString, bool>;
  // The share done shows on the button while a large shop's file is written.
  const auto shown = [self](int percent) {
    // Progress is reported from where the file is being written, and widgets may be touched only
    // on the GUI thread, so the update is posted there. The application object is the context
    // because it outlives the page.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self, percent] {
          // A queued percentage can arrive after the save has ended; the _saving check keeps it
          // from overwriting the label that was put back.
          if (self && self->_saving)
            self->_saveBackupBtn->setBusyLabel(::tr(S("Saving... {percent}%"), {{S("percent"), QString::number(percent)}}));
        },
        Qt::QueuedConnection);
  };
  const auto save = [shown] {
    // A file of the day is replaced only by one that holds every record it holds, and says so.
    bool replaced = false;
    const QString path = Backup::save(&replaced, shown);
    return Saved(path, replaced);
  };
  // On a reader beside the worker: a large shop's file takes seconds, and the counter's sales
  // are not to wait behind it.
  Futures::whenDone(AppDb::readUnless(save, {}), &SyncService::instance(), [self](QFuture<Saved> f) {
    if (!self) return;
    // Cleared before either refresh() below, which would otherwise keep the button busy.
    self->_saving = false;
    self->_saveBackupBtn->setBusyLabel(S("Saving..."));
    try {
      Futures::rethrow(f);
      // A future that ended without a result has no path to read, so it is sent down the same way
      // as a failed write.
      if (f.isCanceled() || f.resultCount() == 0) throw ApiException(S("The file could not be written."));
      // Path and folder are set on success alone, so after a failed save the page still shows the
      // file saved before it. An empty folder link makes refresh() hide the button.
      self->_backupPath = f.result().first;
      self->_backupFolder = folderLinkOf(self->_backupPath);
      self->refresh();
      showToast(self, f.result().second ? S("Backup file saved. It replaced the file saved earlier today.")
                                        : S("Backup file saved"));
    } catch (...) {
      // An exception skips the refresh() in the try block, so it is needed here too or the button
      // would stay busy.
      self->refresh();
      showToast(self, ::tr(S("Could not save the backup file: {error}"),
                           {{S("error"), ::tr(Futures::errorText(std::current_exception()))}}),
                true);
    }
  });
}
