/*
 * Fetches the release manifest, turns it into an offer, and carries an accepted offer through
 * download, verification and the start of the installer. One stage value gates the work: a check
 * begins only from idle, while an installation is refused during another one but may take over
 * from a check. A check stores the manifest first and sets the offer only after the settings have
 * been read. An installation is handed to a Download object, which writes stage and progress back
 * into the service and reports its end through a future. Skipping a version is saved in the
 * settings; putting it off lives only in memory.
 */
#include "updates/updates.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QPromise>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrlQuery>
#include <QtConcurrent/QtConcurrentRun>

#include "core/build_config.h"
#include "core/clock.h"
#include "core/futures.h"
#include "core/test_run.h"
#include "data/app_db.h"
#include "data/repo/settings.h"
#include "net/remote_api.h"
#include "services/links.h"
#include "services/native_services.h"

namespace {
// Read at the moment each timer starts, so a change does not reach timers already running.
Updates::Timing gTiming;
bool gChecksInTestRun = false;

const QString kAuto = QStringLiteral("update_auto");
// Holds a single version: skipping another one replaces it.
const QString kSkip = QStringLiteral("update_skip");

// A settings read that fails counts as empty settings: checks on, nothing skipped.
QFuture<Settings> readSettings(QObject* ctx) {
  return Futures::valueOr(AppDb::run([] { return Repo::getSettings(); }), ctx, Settings());
}

QFuture<void> saveSetting(QObject* ctx, const QString& key, const QString& value) {
  return Futures::whenDone(AppDb::run([key, value] { Repo::saveSettings({{key, value}}); }), ctx,
                           [](QFuture<void>) {});
}

// The site may be asked only over https; plain http only on this computer (tests, development).
bool safeAddress(const QUrl& url) {
  // An address without a host is refused whatever its scheme.
  if (!url.isValid() || url.host().isEmpty()) return false;
  const QString scheme = url.scheme().toLower();
  if (scheme == QLatin1String("https")) return true;
  return scheme == QLatin1String("http") && RemoteApi::isLoopbackHost(url.host());
}

QNetworkRequest plainRequest(const QUrl& url) {
  QNetworkRequest request(url);
  // A cached answer could hide a newer release, so the client's cache is passed over.
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  return request;
}

// The proxy belongs to the whole client, not to one request, so this must run before each get(). A
// loopback address goes direct, because a proxy would take it to mean its own computer.
void avoidProxyOnLoopback(QNetworkAccessManager* nam, const QUrl& url) {
  nam->setProxy(RemoteApi::isLoopbackHost(url.host()) ? QNetworkProxy(QNetworkProxy::NoProxy)
                                                      : QNetworkProxy(QNetworkProxy::DefaultProxy));
}
}  // namespace

// Leaves the event loop, so main() still runs to its end.
std::function<void()> Updates::quitProgram = [] { QCoreApplication::exit(0); };

Updates::Timing Updates::timing() { return gTiming; }
void Updates::setTiming(const Timing& t) { gTiming = t; }
bool Updates::supported() { return !isTestRun() || gChecksInTestRun; }
void Updates::setChecksInTestRun(bool on) { gChecksInTestRun = on; }

QString Updates::siteBase() {
  QString base = qEnvironmentVariable("CALVORA_SITE_BASE").trimmed();
  // A variable holding only spaces counts as not set. Every trailing slash goes, because
  // manifestPath() brings its own leading one.
  if (base.isEmpty()) base = QStringLiteral(CALVORA_SITE_BASE_DEFAULT);
  while (base.endsWith(QLatin1Char('/'))) base.chop(1);
  return base;
}

QStringList Updates::installerArguments() {
  return {QStringLiteral("/SILENT"), QStringLiteral("/SP-"), QStringLiteral("/NOCANCEL"),
          QStringLiteral("/CLOSEAPPLICATIONS")};
}

QString Updates::installerName(const QString& version) {
  return QStringLiteral("Calvora-Setup-") + version + QStringLiteral(".exe");
}

bool Updates::installableVersion(const QString& version) {
  // The version becomes part of a file name: a separator or ":" (a Windows file stream) would
  // write somewhere else.
  static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9._-]+$"));
  // An empty version fails too, and so does "1.4+7": compareVersions() ignores what follows "+",
  // but the character is not allowed here.
  return allowed.match(version).hasMatch();
}

Updates& Updates::instance() {
  // Lives as long as the process; never destroyed, so nothing depends on exit order.
  static Updates* u = new Updates();
  return *u;
}

Updates::Updates(QObject* parent) : QObject(parent) {}
Updates::~Updates() = default;

QNetworkAccessManager* Updates::_network() {
  if (!_nam) {
    // Its own client: the online service's bearer token and cookies never go to the maker's site.
    _nam = new QNetworkAccessManager(this);
    _nam->setCookieJar(nullptr);
  }
  return _nam;
}

// Clears only what lives in memory. The choices saved in the settings stay, and so does the
// network client.
void Updates::_reset() {
  delete _timer;
  delete _firstTimer;
  _timer = _firstTimer = nullptr;
  _info.reset();
  _available.reset();
  _lastChecked = {};
  _error.clear();
  _stage = UpdateStage::idle;
  _progress = 0;
  _putOff.clear();
  emit changed();
  emit availableChanged();
}

// --- automatic checks ------------------------------------------------------------------------

void Updates::start() {
  // _timer doubles as the mark that the checks were started.
  if (!supported() || _timer) return;
  _firstTimer = new QTimer(this);
  _firstTimer->setSingleShot(true);
  connect(_firstTimer, &QTimer::timeout, this, &Updates::_autoFire);
  _firstTimer->start(gTiming.firstCheckMs);
  // Both timers count from this call: with the default lengths the checks fall at 5 s, 6 h, 12 h
  // and so on.
  _timer = new QTimer(this);
  connect(_timer, &QTimer::timeout, this, &Updates::_autoFire);
  _timer->start(gTiming.periodMs);
}

void Updates::_autoFire() {
  // Each firing reads the choice again, so turning the checks off needs no timer change.
  autoCheck().then(this, [this](bool on) {
    // The returned future is dropped; the outcome reaches listeners through the signals.
    if (on) check();
  });
}

// --- the check -------------------------------------------------------------------------------

QFuture<std::optional<UpdateInfo>> Updates::check() {
  using Answer = std::optional<UpdateInfo>;
  // A caller during a running check does not wait for it. It gets what _info holds at that moment,
  // which is none until a first manifest has arrived.
  if (_stage != UpdateStage::idle) return QtFuture::makeReadyFuture(Answer(_info));
  _stage = UpdateStage::checking;
  _error.clear();
  emit changed();

  // Shared because a QPromise cannot be copied and the callbacks that finish it run after this
  // call has returned.
  auto promise = std::make_shared<QPromise<Answer>>();
  promise->start();
  QFuture<Answer> answer = promise->future();

  QUrl url(siteBase() + manifestPath());
  if (!safeAddress(url)) {
    // Deferred, so the caller sees the same order of notifications as for any failed check.
    QTimer::singleShot(0, this, [this, promise] {
      _finishCheck(std::nullopt);
      promise->addResult(std::nullopt);
      promise->finish();
    });
    return answer;
  }
  QUrlQuery query;
  // The time makes each address different, so a cache between this computer and the site cannot
  // answer with an older manifest.
  query.addQueryItem(QStringLiteral("t"), QString::number(QDateTime::currentMSecsSinceEpoch()));
  url.setQuery(query);
  QNetworkAccessManager* nam = _network();
  avoidProxyOnLoopback(nam, url);
  QNetworkReply* reply = nam->get(plainRequest(url));
  // A child of the reply, so it goes away with it. On timeout abort() makes the reply finish with
  // an error, and the handler below treats that like any failed check.
  auto* limit = new QTimer(reply);
  limit->setSingleShot(true);
  connect(limit, &QTimer::timeout, reply, &QNetworkReply::abort);
  limit->start(gTiming.checkTimeoutMs);

  connect(reply, &QNetworkReply::finished, this, [this, reply, promise] {
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Without an HTTP answer the attribute is missing and the status reads 0, which fails here as
    // well.
    const bool arrived = reply->error() == QNetworkReply::NoError && status == 200;
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(arrived ? reply->readAll() : QByteArray(), &parseError);
    // Valid JSON that is not an object, such as a list, also counts as a failed check.
    if (!arrived || parseError.error != QJsonParseError::NoError || !doc.isObject()) {
      _finishCheck(std::nullopt);
      promise->addResult(std::nullopt);
      promise->finish();
      return;
    }
    const UpdateInfo manifest = UpdateInfo::fromJson(doc.object().toVariantMap(), siteBase());
    // Kept even when the release is not offered. The stage stays at checking until the settings
    // have been read.
    _info = manifest;
    _lastChecked = Clock::now();
    readSettings(this).then(this, [this, manifest, promise](const Settings& settings) {
      // A skipped "1.4" stays hidden while the manifest names "1.4", and "1.5" is offered again. A
      // forced release ignores the skip.
      const bool offer = manifest.isNewer() && (manifest.isForced() || manifest.version != settings.value(kSkip));
      // The offer is set before the stage and the promise change, so whoever hears that the check
      // ended already finds it in place.
      _setAvailable(offer ? std::optional<UpdateInfo>(manifest) : std::nullopt);
      _finishCheck(manifest);
      promise->addResult(manifest);
      promise->finish();
    });
  });
  return answer;
}

void Updates::_finishCheck(const std::optional<UpdateInfo>& manifest) {
  // Only the error is set: the manifest, the offer and the time of the last good check stay as
  // they were.
  if (!manifest) _error = checkFailedText();
  // An installation may have begun meanwhile; its stage stays.
  if (_stage == UpdateStage::checking) _stage = UpdateStage::idle;
  emit changed();
}

void Updates::_setAvailable(const std::optional<UpdateInfo>& value) {
  // None after none stays quiet; setting the same release again still tells.
  const bool tell = value.has_value() || _available.has_value();
  _available = value;
  if (tell) emit availableChanged();
}

// --- the person's choices --------------------------------------------------------------------

QFuture<bool> Updates::shouldPrompt(const UpdateInfo& info) {
  if (!info.isNewer()) return QtFuture::makeReadyFuture(false);
  // Asked before the put-off and skipped versions, so neither can silence a forced release.
  if (info.isForced()) return QtFuture::makeReadyFuture(true);
  if (_putOff.contains(info.version)) return QtFuture::makeReadyFuture(false);
  return readSettings(this).then(this, [version = info.version](const Settings& s) { return s.value(kSkip) != version; });
}

QFuture<void> Updates::skip(const UpdateInfo& info) {
  // Keeps shouldPrompt() quiet about an optional release at once, without waiting for the setting
  // to be saved.
  _putOff.insert(info.version);
  _setAvailable(std::nullopt);
  emit changed();
  return saveSetting(this, kSkip, info.version);
}

// Unlike dismiss(), this leaves available() as it is. Putting off a forced release has no effect,
// since shouldPrompt() answers for it first.
void Updates::later(const UpdateInfo& info) {
  _putOff.insert(info.version);
  emit changed();
}

void Updates::dismiss() {
  if (_available && !_available->isForced()) {
    // Must come before the offer is cleared, as the version is read from it. A later check may
    // offer the release again; shouldPrompt() then still answers no.
    _putOff.insert(_available->version);
    _setAvailable(std::nullopt);
  }
  emit changed();
}

QFuture<bool> Updates::autoCheck() {
  // A setting never saved reads as empty, which counts as on.
  return readSettings(this).then(this, [](const Settings& s) { return s.value(kAuto) != QLatin1String("0"); });
}

QFuture<void> Updates::setAutoCheck(bool on) {
  QFuture<void> saved = saveSetting(this, kAuto, on ? QStringLiteral("1") : QStringLiteral("0"));
  // Told only after the write has ended, so that a listener calling autoCheck() does not read the
  // settings too early.
  return saved.then(this, [this] { emit changed(); });
}

QFuture<QString> Updates::skipped() {
  return readSettings(this).then(this, [](const Settings& s) { return s.value(kSkip); });
}

// --- download and install --------------------------------------------------------------------

// One download of an installer into a folder of its own: written as it arrives, verified, then
// started. Deletes itself when it ends.
class Updates::Download : public QObject {
public:
  // The initialisers rely on the order of the members: _dir must own the folder before _file asks
  // it for a path.
  Download(Updates* owner, const UpdateInfo& info, std::unique_ptr<QTemporaryDir> dir)
      : QObject(owner), _owner(owner), _info(info), _dir(std::move(dir)),
        _file(_dir->filePath(installerName(info.version))) {
    _promise.start();
  }

  QFuture<void> future() { return _promise.future(); }

  void begin() {
    const QUrl url(_info.url);
    // A client of its own, so the proxy chosen for this address does not disturb the one check()
    // uses. It is deleted with this object.
    _nam = new QNetworkAccessManager(this);
    _nam->setCookieJar(nullptr);
    avoidProxyOnLoopback(_nam, url);
    _reply = _nam->get(plainRequest(url));
    _firstByte.setSingleShot(true);
    connect(&_firstByte, &QTimer::timeout, this, [this] {
      // Set before abort(), which ends the reply: _ended() needs the mark to tell a slow server
      // from a lost network.
      _timedOut = true;
      _reply->abort();
    });
    _firstByte.start(gTiming.firstByteMs);
    // The limit covers only the wait for the server's first answer; a long download is not cut off
    // by it.
    connect(_reply, &QNetworkReply::metaDataChanged, this, [this] { _firstByte.stop(); });
    connect(_reply, &QNetworkReply::readyRead, this, &Download::_take);
    connect(_reply, &QNetworkReply::finished, this, &Download::_ended);
  }

private:
  int _status() const { return _reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(); }

  // A redirect is followed by the client; anything else but 200 is a failure.
  bool _judged() {
    const int status = _status();
    // 0 means no HTTP status came, which _ended() reports as a network failure. A 3xx passes
    // because the answer of its target is still to come.
    if (status == 200 || status == 0 || (status >= 300 && status < 400)) return true;
    _fail(statusFailText(), {{QStringLiteral("code"), QString::number(status)}});
    return false;
  }

  bool _open() {
    // Opened with the first data rather than in begin(): by then the length header is known, and a
    // refused request creates no file.
    if (_file.isOpen()) return true;
    if (_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
      const QVariant length = _reply->header(QNetworkRequest::ContentLengthHeader);
      _total = length.isValid() ? length.toLongLong() : _info.size;
      return true;
    }
    _fail(_file.errorString());
    return false;
  }

  void _take() {
    _firstByte.stop();
    // The order matters: a failure sets _reply to null, and _done or a false _judged() stops the
    // line before _status() would read it. The body of a redirect is not written.
    if (_done || !_judged() || _status() != 200 || !_open()) return;
    const QByteArray chunk = _reply->readAll();
    if (chunk.isEmpty()) return;
    // A short write, as on a full disk, ends the download.
    if (_file.write(chunk) != chunk.size()) {
      _fail(_file.errorString());
      return;
    }
    _received += chunk.size();
    if (_total > 0) {
      // 30 of 120 bytes give 0.25. The cap matters when the total came from the manifest and is
      // too small: 120 of 100 still gives 1.0.
      _owner->_progress = qMin(1.0, double(_received) / double(_total));
      emit _owner->changed();
    }
  }

  void _ended() {
    _firstByte.stop();
    if (_done) return;
    // Asked first, because the aborted reply also carries an error and would otherwise read as a
    // missing network.
    if (_timedOut) return _fail(tooSlowText());
    if (!_judged()) return;
    const int status = _status();
    if (status != 200 && status != 0)
      return _fail(statusFailText(), {{QStringLiteral("code"), QString::number(status)}});
    // A connection lost in the middle of the body still has status 200; the error keeps the
    // partial file from going further.
    if (_reply->error() != QNetworkReply::NoError || status != 200) return _fail(noNetworkText());
    _take();
    // The last bytes may have failed to write. An empty body never opened the file, so it is
    // created here and left to the digest check.
    if (_done || !_open()) return;
    // Closing writes out buffered bytes, which the hash below must see because it reads the file
    // by its path.
    _file.close();
    _closeClient();
    const QString path = _file.fileName();
    // Hashing a large file would freeze the interface, so a worker thread does it with its own
    // copy of the path. The digest comes back on this object's thread; an empty one means the file
    // could not be opened.
    QtConcurrent::run([path] {
      QFile f(path);
      if (!f.open(QIODevice::ReadOnly)) return QString();
      QCryptographicHash hash(QCryptographicHash::Sha256);
      hash.addData(&f);
      return QString::fromLatin1(hash.result().toHex());
    }).then(this, [this](const QString& digest) { _verified(digest); });
  }

  void _verified(const QString& digest) {
    if (digest.isEmpty() || digest != _info.sha256) {
      QFile::remove(_file.fileName());
      return _fail(damagedText());
    }
    InstallerService& installer = NativeServices::installer();
    const QString path = _file.fileName();
    if (!installer.runsInstallers()) {
      // The person starts it: the verified file stays in its folder, which opens.
      _dir->setAutoRemove(false);
      Links::addOwnFolder(_dir->path());
      NativeServices::sharing().share(_owner, path);
      _owner->_stage = UpdateStage::idle;
      _owner->_progress = 0;
      emit _owner->changed();
      _promise.finish();
      deleteLater();
      return;
    }
    // Stays until the program ends or the start fails, so a second install() is refused meanwhile.
    _owner->_stage = UpdateStage::installing;
    emit _owner->changed();
    QString error;
    if (!installer.start(path, installerArguments(), &error)) return _fail(error);
    // The installer replaces the program's files, including this one's folder's contents.
    _dir->setAutoRemove(false);
    // This object and its promise are left alive on purpose: destroying an unfinished QPromise
    // cancels its future, and the caller would see an end.
    _done = true;
    QTimer::singleShot(gTiming.quitDelayMs, _owner, [] { if (quitProgram) quitProgram(); });
  }

  void _closeClient() {
    if (_reply) {
      // Disconnected before abort(), whose finished signal would otherwise call _ended() again.
      // The reply is deleted later because this may run inside one of its own signals.
      _reply->disconnect(this);
      _reply->abort();
      _reply->deleteLater();
      _reply = nullptr;
    }
  }

  void _fail(const QString& text, const TrArgs& args = {}) {
    // The first failure counts; later ones are dropped.
    if (_done) return;
    _done = true;
    _closeClient();
    if (_file.isOpen()) _file.close();
    // The service is idle again before the promise fails, so a handler of the failure can call
    // install() at once.
    _owner->_stage = UpdateStage::idle;
    _owner->_progress = 0;
    emit _owner->changed();
    _promise.setException(UpdateFailure(text, args));
    _promise.finish();
    deleteLater();
  }

  Updates* _owner;
  UpdateInfo _info;
  // Declared before _file and so destroyed after it: the file is closed by the time the folder is
  // removed, which Windows needs.
  std::unique_ptr<QTemporaryDir> _dir;
  QFile _file;
  QPromise<void> _promise;
  QNetworkAccessManager* _nam = nullptr;
  QNetworkReply* _reply = nullptr;
  QTimer _firstByte;
  bool _timedOut = false;
  // Set by the first failure or once the installer has started; late signals then do nothing.
  bool _done = false;
  qint64 _received = 0;
  // 0 while the size is unknown; no progress is told then.
  qint64 _total = 0;
};

QFuture<void> Updates::install(const UpdateInfo& info) {
  // A running check does not block: the download takes the stage over and _finishCheck() leaves it
  // alone.
  if (_stage == UpdateStage::downloading || _stage == UpdateStage::installing)
    return Futures::failed<void>(UpdateFailure(busyText()));
  // Without a digest there is nothing to verify the file against.
  if (info.sha256.isEmpty() || !installableVersion(info.version))
    return Futures::failed<void>(UpdateFailure(cannotInstallText()));
  // A private folder: in the shared temporary folder another program could swap the file
  // between its check and its start.
  auto dir = std::make_unique<QTemporaryDir>(QDir(QDir::tempPath()).filePath(QStringLiteral("calvora-update-XXXXXX")));
  if (!dir->isValid()) return Futures::failed<void>(UpdateFailure(dir->errorString()));
  // Set only after every refusal above, so a refused call leaves the stage untouched.
  _stage = UpdateStage::downloading;
  _progress = 0;
  emit changed();
  auto* download = new Download(this, info, std::move(dir));
  QFuture<void> result = download->future();
  download->begin();
  return result;
}
