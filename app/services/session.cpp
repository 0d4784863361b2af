#include "services/session.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSysInfo>
#include <algorithm>

#include "net/remote_api.h"
#include "core/clock.h"
#include "core/futures.h"
#include "core/perms.h"
#include "core/program_version.h"
#include "services/token_store.h"
#include "services/unsure_switch.h"
#include "data/app_db.h"
#include "data/backup.h"
#include "data/repo/frame.h"
#include "data/repo/settings.h"
#include "sync/books_upload.h"
#include "sync/sync_rows.h"
#include "sync/sync_service.h"
#include "data/books.h"

namespace {
const QString kAccountJson = QStringLiteral("account_json");
// By shop id, the backup files that hold an offline shop's records this device gave up at a switch.
const QString kLeftBackups = QStringLiteral("left_backups");

QString S(const char* latin) { return QString::fromLatin1(latin); }

// The stored profile: none when empty or not JSON; a JSON value that is not an object gives an
// empty profile.
std::optional<Row> parseProfile(const QString& text) {
  if (text.isEmpty()) return std::nullopt;
  QJsonParseError err;
  const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &err);
  if (err.error != QJsonParseError::NoError || doc.isNull()) return std::nullopt;
  if (!doc.isObject()) return Row();
  return doc.object().toVariantMap();
}

QString jsonText(const Row& map) {
  return QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(map)).toJson(QJsonDocument::Compact));
}

Settings merged(const Settings& base, const Settings& over) {
  Settings out = base;
  for (auto it = over.begin(); it != over.end(); ++it) out.insert(it.key(), it.value());
  return out;
}

// What a sign-in or profile reply makes of the account: the profile kept in memory, the
// settings to store with it, and whether the shop has just turned from offline to online.
struct Account {
  Row profile;
  Settings settings;
  bool turnedOnline = false;
};

// `known`: the settings as they will stand once stored (a shop switch's reset among them);
// `wiping`: the device's records are being removed for this shop, so none of them wait to be
// sent for it.
Account readAccount(const Row& reply, bool keepKnownMode, const Settings& known, const std::optional<Row>& profile,
                    bool wiping) {
  const auto setting = [&known](const char* key) { return known.value(QString::fromLatin1(key)); };
  const Row shop = asMap(reply.value(S("shop")));
  Account a;
  a.profile = Row{{S("user"), asMap(reply.value(S("user")))}};
  // The working mode is a fact of the shop account; a profile reply without it keeps the one
  // known for this account.
  QString m = asStr(shop.value(S("mode")));
  if (m.isEmpty() && keepKnownMode && profile) m = asStr(profile->value(S("mode")));
  // The mode this device last knew of the shop, kept across sign-outs, tells when the shop has
  // turned from offline to online.
  QString before = setting("shop_mode");
  if (before.isEmpty() && profile) before = asStr(profile->value(S("mode")));
  a.turnedOnline = !wiping && before == QLatin1String("offline") && m == QLatin1String("online");
  if (!m.isEmpty()) a.profile.insert(S("mode"), m);
  const bool online = m != QLatin1String("offline");

  Settings& out = a.settings;
  out.insert(kAccountJson, jsonText(a.profile));
  if (!m.isEmpty()) out.insert(S("shop_mode"), m);
  if (!shop.isEmpty() && (setting("shop_name").isEmpty() || !online)) {
    static const char* const copies[][3] = {
        {"shop_name", "name", ""},         {"owner_name", "owner_name", ""},
        {"phone", "phone", ""},            {"address", "address", ""},
        {"currency", "currency", "Rs"},    {"receipt_note", "receipt_note", ""},
        {"tax_percent", "tax_percent", "0"}, {"expiry_alert_days", "expiry_alert_days", "60"},
    };
    for (const auto& c : copies) {
      if (setting(c[0]).isEmpty()) out.insert(S(c[0]), asStr(shop.value(S(c[1])), S(c[2])));
    }
  }
  if (shop.contains(S("reorder_default")) && (online || setting("reorder_default").isEmpty()))
    out.insert(S("reorder_default"), asStr(shop.value(S("reorder_default")), S("10")));
  return a;
}

// SQLite's primary result code of a disk that failed to read or write (SQLITE_IOERR).
constexpr int kDiskFailed = 10;

// Reads a whole number; nothing when the text is empty or not an integer.
std::optional<int> intSetting(const QString& text) {
  bool ok = false;
  const int v = text.trimmed().toInt(&ok);
  return ok ? std::optional<int>(v) : std::nullopt;
}
}  // namespace

Session& Session::instance() {
  // Lives as long as the process; never destroyed, so nothing depends on exit order.
  static Session* s = new Session();
  return *s;
}

Lang::Store Session::languageStore() {
  return {[] {
            return AppDb::run([] { return Repo::getSettings().value(QStringLiteral("app_lang")); });
          },
          [](const QString& code) {
            return AppDb::run([code] { Repo::saveSettings({{QStringLiteral("app_lang"), code}}); });
          }};
}

Session::Session(QObject* parent) : QObject(parent) {
  // The sync service sits below the session and learns of it through these.
  SyncService::instance().setHost({[this](const QString& key) { return setting(key); },
                                   [this] { return signedIn() && isOnlineMode(); },
                                   [this](const Settings& values) { return saveSettings(values); },
                                   [this] { return role(); },
                                   [this](const Settings& values) {
                                     // Already stored by the sync in its own transaction.
                                     for (auto it = values.begin(); it != values.end(); ++it)
                                       _settings.insert(it.key(), it.value());
                                   }});
  // The books kept on this device go up with the owner's sync runs.
  SyncService::instance().setBooksUpload(
      {[] { return AppDb::run([] { return Books::hasPendingUpload(); }); },
       [] { return BooksUpload::uploadTo(RemoteApi::instance()).then([](int) {}); }});
}
Session::~Session() = default;

TokenStore& Session::tokenStore() {
  if (!_store) _store = std::make_unique<KeychainTokenStore>();
  return *_store;
}

void Session::setTokenStore(std::unique_ptr<TokenStore> store) { _store = std::move(store); }

void Session::_resetForTest() {
  _settings.clear();
  _profile.reset();
  _ready = false;
  _refreshing = false;
  _startupError.clear();
  _startupCause.clear();
  _startupDamaged = false;
  _startupCode = 0;
  _signInNotKept = false;
  _signedOutNote.clear();
  _unsureSwitch.reset();
  RemoteApi::instance().setToken(QString());
  RemoteApi::instance().onAuthLost = nullptr;
}

// --- getters -----------------------------------------------------------------------------------

Row Session::user() const { return asMap(profile().value(S("user"))); }
QString Session::role() const { return Perms::roleOf(user().value(S("role"))); }
bool Session::isOwner() const { return role() == QLatin1String("owner"); }
bool Session::isManager() const { return isOwner() || role() == QLatin1String("manager"); }
QString Session::userName() const { return asStr(user().value(S("name")), S("User")); }
QString Session::userEmail() const { return asStr(user().value(S("email"))); }

QString Session::currency() const {
  const QString c = setting(S("currency"));
  return c.isEmpty() ? S("Rs") : c;
}

double Session::taxPercent() const {
  double v = 0;
  return parseNumber(setting(S("tax_percent")), &v) ? v : 0.0;
}

int Session::expiryAlertDays() const {
  return std::clamp(intSetting(setting(S("expiry_alert_days"))).value_or(60), 7, 365);
}

int Session::reorderDefault() const { return std::max(intSetting(setting(S("reorder_default"))).value_or(10), 0); }

QString Session::shopName() const {
  const QString n = setting(S("shop_name"));
  return n.isEmpty() ? S("My pharmacy") : n;
}

Row Session::shop() const {
  return Row{{S("name"), setting(S("shop_name"))},
             {S("owner_name"), setting(S("owner_name"))},
             {S("phone"), setting(S("phone"))},
             {S("address"), setting(S("address"))},
             {S("currency"), currency()},
             {S("receipt_note"), setting(S("receipt_note"))},
             {S("tax_percent"), taxPercent()},
             {S("expiry_alert_days"), expiryAlertDays()},
             {S("reorder_default"), reorderDefault()}};
}

QString Session::mode() const {
  return asStr(profile().value(S("mode"))) == QLatin1String("offline") ? S("offline") : S("online");
}

bool Session::hasToken() const { return RemoteApi::instance().hasToken(); }

QString Session::deviceName() {
#ifdef Q_OS_WIN
  const QString text = S("Windows ") + QSysInfo::productVersion() + QLatin1Char(' ') + QSysInfo::kernelVersion();
#else
  const QString text = QSysInfo::prettyProductName();
#endif
  return text.simplified();
}

// --- rights ------------------------------------------------------------------------------------

QStringList Session::permissions() const { return Perms::permissions(role(), user().value(S("perms"))); }

bool Session::can(const QString& key) const {
  const QString r = role();
  if (r == QLatin1String("owner")) return true;
  return Perms::can(r, permissions(), key);
}

bool Session::canAny(const QStringList& keys) const {
  const QString r = role();
  if (r == QLatin1String("owner")) return true;
  const QStringList granted = permissions();
  return std::any_of(keys.begin(), keys.end(), [&](const QString& k) { return Perms::can(r, granted, k); });
}

// --- settings ----------------------------------------------------------------------------------

QFuture<void> Session::saveSettings(const Settings& values) {
  return AppDb::run([values] { Repo::saveSettings(values); }).then(this, [this, values] {
    _settings = merged(_settings, values);
    emit changed();
  });
}

QFuture<void> Session::saveShop(const Settings& values) {
  Settings v = values;
  v.insert(S("profile_at"), QString::number(Clock::nowMs()));
  return saveSettings(v).then(this, [] { SyncService::instance().changed(); });
}

Settings Session::shopResetSettings() {
  Settings s;
  for (const char* k : {"shop_name", "owner_name", "phone", "address", "receipt_note", "tax_percent", "currency",
                        "sync_last", "upload_pending"})
    s.insert(S(k), QString());
  for (const char* k : {"sync_cursor", "profile_at", "profile_pushed"}) s.insert(S(k), S("0"));
  return s;
}

// --- start-up ----------------------------------------------------------------------------------

QFuture<void> Session::restore() {
  RemoteApi::instance().onAuthLost = [this](const ApiException&) { _onAuthLost(); };
  QFuture<void> body = AppDb::run([] {
                         // A backup cut off by a kill left a hidden copy of every record; the
                         // one copy of the program that runs has none under way.
                         Backup::removeLeftovers();
                         // So did an upload cut off while it was written or sent.
                         SyncRows::removeUploadLeftovers(AppDb::folder());
                         return Repo::getSettings();
                       })
                           .then(this,
                                 [this](Settings s) {
                                   _settings = s;
                                   _readUnsureSwitch();
                                   Repo::onlineNumbering = false;
                                   _profile = parseProfile(s.value(kAccountJson));
                                   return tokenStore().read();
                                 })
                           .unwrap()
                           .then(this,
                                 [](QString token) {
                                   if (!token.isEmpty()) RemoteApi::instance().setToken(token);
                                   return SyncService::instance().init();
                                 })
                           .unwrap()
                           .then(this, [this] {
                             if (signedIn()) refreshProfile();
                           });
  return Futures::whenDone(body, this, [this](QFuture<void> f) {
    _startupCause.clear();
    _startupDamaged = false;
    _startupCode = 0;
    bool failed = true;
    try {
      Futures::rethrow(f);
      failed = false;
    } catch (const DbError& e) {
      _startupCause = e.message();
      _startupDamaged = AppDb::isDamageCode(e.code());
      _startupCode = e.code();
    } catch (...) {
      _startupCause = Futures::errorText(std::current_exception());
    }
    if (failed) _startupError = S("The app could not open its data on this device. ") + _startupCause;
    _ready = true;
    emit changed();
  });
}

void Session::_readUnsureSwitch() {
  _unsureSwitch.reset();
  const std::optional<UnsureSwitch> note = UnsureSwitch::kept();
  if (!note) return;
  _unsureSwitch = note->outcome(setting(S("shop_id")));
  // A device that holds neither shop has been changed since: the note says nothing of it.
  if (!_unsureSwitch) UnsureSwitch::drop();
}

QString Session::unsureSwitchText() const {
  return _unsureSwitch ? ::tr(_unsureSwitch->first, _unsureSwitch->second) : QString();
}

void Session::dropUnsureSwitch() {
  if (!_unsureSwitch) return;
  UnsureSwitch::drop();
  _unsureSwitch.reset();
  emit changed();
}

QString Session::returnedShopText() const {
  return _returnedShop ? ::tr(_returnedShop->first, _returnedShop->second) : QString();
}

void Session::dropReturnedShop() {
  if (!_returnedShop) return;
  _returnedShop.reset();
  emit changed();
}

QFuture<void> Session::retryStartup() {
  _startupError.clear();
  _ready = false;
  emit changed();
  return restore();
}

// --- profile -----------------------------------------------------------------------------------

QFuture<void> Session::refreshProfile() {
  if (_refreshing || !hasToken()) return Futures::done();
  _refreshing = true;
  const QString token = RemoteApi::instance().token();
  QFuture<void> run = RemoteApi::instance()
      .remoteGet(S("/auth/me"))
      .then(this,
            [this, token](QVariant reply) {
              const Row r = asMap(reply);
              // An answer for a token that is gone (signed out or another sign-in meanwhile) is
              // stale; a reply without a user would read as the owner's role.
              if (RemoteApi::instance().token() != token || asMap(r.value(S("user"))).isEmpty())
                return Futures::done();
              return _keepAccount(r, true).then(this, [this] {
                // A shop that turned online with nothing to send starts its sync now.
                SyncService& sync = SyncService::instance();
                if (signedIn() && isOnlineMode() && !sync.started() &&
                    setting(S("upload_pending")) != QLatin1String("1"))
                  sync.start();
                emit changed();
              });
            })
      .unwrap();
  // Failures of a refresh are swallowed: the profile stays as it was.
  return Futures::whenDone(run, this, [this](QFuture<void>) { _refreshing = false; });
}

QFuture<void> Session::_keepAccount(const Row& reply, bool keepKnownMode, const Settings& alongWith) {
  const Account a = readAccount(reply, keepKnownMode, merged(_settings, alongWith), _profile, false);
  Settings out = merged(alongWith, a.settings);
  const bool turnedOnline = a.turnedOnline;
  // The profile is taken only once it is stored: a save that fails leaves the session as it was.
  return AppDb::run([out, turnedOnline]() mutable {
           // Records made while the shop worked offline exist only here: they go online once, as
           // a whole, before the regular sync may start.
           if (turnedOnline && Repo::hasLocalChanges()) out.insert(S("upload_pending"), S("1"));
           Repo::saveSettings(out);
           return out;
         })
      .then(this, [this, profile = a.profile, signOuts = _signOuts](Settings saved) {
        // A sign-out while the account was being stored wins: a profile answered just before it
        // must not sign the signed-out device's memory back in.
        if (signOuts == _signOuts)
          _profile = profile;
        else
          saved.remove(kAccountJson);
        _settings = merged(_settings, saved);
        emit changed();
      });
}

// --- signing in and out ------------------------------------------------------------------------

QFuture<void> Session::signIn(const QString& login, const QString& password, ConfirmSwitchShop confirmSwitchShop) {
  const QVariantMap body{{S("login"), login.trimmed()},
                         {S("password"), password},
                         {S("client"), S("mobile")},
                         {S("device"), deviceName()}};
  return RemoteApi::instance()
      .remotePost(S("/auth/login"), body)
      .then(this, [this, confirmSwitchShop](QVariant reply) { return acceptSignIn(asMap(reply), confirmSwitchShop); })
      .unwrap();
}

QFuture<void> Session::signUp(const QString& email, const QString& emailCode, const QString& mode,
                              const QString& ownerName, const QString& password, const QString& phone,
                              const QString& shopName, ConfirmSwitchShop confirmSwitchShop) {
  QVariantMap body{{S("shop_name"), shopName.trimmed()},
                   {S("owner_name"), ownerName.trimmed()},
                   {S("phone"), phone.trimmed()},
                   {S("email"), email.trimmed()},
                   {S("password"), password},
                   {S("mode"), mode},
                   {S("client"), S("mobile")},
                   {S("app_build"), ProgramVersion::build()},
                   {S("device"), deviceName()}};
  if (!emailCode.trimmed().isEmpty()) body.insert(S("email_code"), emailCode.trimmed());
  return RemoteApi::instance()
      .remotePost(S("/auth/signup"), body)
      .then(this, [this, confirmSwitchShop](QVariant reply) { return _accept(asMap(reply), confirmSwitchShop, true); })
      .unwrap();
}

QFuture<void> Session::acceptSignIn(const AuthReply& reply, ConfirmSwitchShop confirmSwitchShop) {
  return _accept(reply, std::move(confirmSwitchShop), false);
}

QFuture<void> Session::_accept(const AuthReply& reply, ConfirmSwitchShop confirmSwitchShop, bool newShop) {
  const QString token = asStr(reply.value(S("token")));
  if (token.isEmpty())
    return Futures::failed<void>(ApiException(S("Sign-in failed. Please try again."), S("error"), 0));
  const QVariant isSuper = asMap(reply.value(S("user"))).value(S("is_super"));
  if (isSuper.typeId() == QMetaType::Bool && isSuper.toBool()) {
    // The token is of no use here; end it rather than leave it alive on the service.
    RemoteApi::instance().revoke(token);
    return Futures::failed<void>(ApiException(S("Use a shop account in the app."), S("error"), 403));
  }

  const Row shop = asMap(reply.value(S("shop")));
  const QString shopId = asStr(shop.value(S("id")));
  const QString stored = setting(S("shop_id"));
  const bool switching = !stored.isEmpty() && stored != shopId;

  QFuture<bool> answer = QtFuture::makeReadyFuture(true);
  if (switching && confirmSwitchShop) {
    // A question that fails or goes unanswered (its screen closed) keeps the device as it is.
    answer = Futures::valueOr(confirmSwitchShop(asStr(shop.value(S("name")), S("this shop"))), this, false);
  }
  return answer
      .then(this,
            [this, reply, token, shopId, switching, newShop](bool yes) -> QFuture<void> {
              if (!yes) {
                RemoteApi::instance().revoke(token);
                // A refused new shop is already made online; the owner may sign in to it later.
                return Futures::failed<void>(ApiException(
                    newShop ? S("The new shop is ready online. This device kept its records; sign in to the new "
                                "shop when you want it here.")
                            : S("Sign-in cancelled. The records on this device were kept."),
                    S("cancelled"), 0));
              }
              return _takeOver(reply, token, shopId, switching, newShop);
            })
      .unwrap();
}

QFuture<void> Session::_takeOver(const AuthReply& reply, const QString& token, const QString& shopId,
                                 bool switching, bool newShop) {
  Settings along{{S("shop_id"), shopId}};
  if (switching) {
    Settings reset = shopResetSettings();
    // A shop made just now has nothing of the one before it: its alert days, low-stock level and
    // rights start from the defaults. Another existing shop keeps the device's alert days.
    if (newShop)
      for (const char* k : {"expiry_alert_days", "reorder_default", "roles_matrix_json"}) reset.insert(S(k), QString());
    for (auto it = reset.begin(); it != reset.end(); ++it) along.insert(it.key(), it.value());
  }
  // The shop, its account and, at a switch, the removal of the shop held before go in one
  // write, and the token is kept only after it: a failure or a kill leaves the one shop or the
  // other whole, never the old shop's settings over emptied records, and a kill right after the
  // write leaves a device without a token, which asks for the sign-in again. At a switch the
  // records leave only while the backup saved for it holds them all.
  // A switch whose write may or may not have been kept names the shop it left and the one it went to.
  const UnsureSwitch leaving =
      switching ? UnsureSwitch{setting(S("shop_id")), shopName(), shopId,
                               asStr(asMap(reply.value(S("shop"))).value(S("name")), S("this shop")), QString()}
                : UnsureSwitch{};
  // The backup files that took an offline shop's records off this device at a switch, kept by
  // shop, so that a return of that shop says where its records are. Kept in the switch's own
  // write: a switch that was not kept names no file.
  QStringList returnedFiles;
  if (switching) {
    QJsonObject left = QJsonDocument::fromJson(setting(kLeftBackups).toUtf8()).object();
    const QString fromId = setting(S("shop_id"));
    const QString file = Backup::heldFile();
    if (!fromId.isEmpty() && !file.isEmpty() && Backup::heldRecords() &&
        setting(S("shop_mode")) != QLatin1String("online")) {
      QJsonArray files = left.value(fromId).toArray();
      if (!files.contains(file)) files.append(file);
      left.insert(fromId, files);
    }
    // Files removed since by the user hold nothing to point to.
    for (const QString& id : left.keys()) {
      QJsonArray kept;
      for (const QJsonValue& f : left.value(id).toArray())
        if (QFileInfo::exists(f.toString())) kept.append(f);
      if (kept.isEmpty()) left.remove(id);
      else left.insert(id, kept);
    }
    for (const QJsonValue& f : left.value(shopId).toArray()) returnedFiles << f.toString();
    along.insert(kLeftBackups, left.isEmpty() ? QString()
                                              : QString::fromUtf8(QJsonDocument(left).toJson(QJsonDocument::Compact)));
  }
  const TrArgs returned{{S("shop"), asStr(asMap(reply.value(S("shop"))).value(S("name")), S("this shop"))},
                        {S("files"), returnedFiles.join(S(", "))}};
  QFuture<void> written;
  if (!switching) {
    written = _keepAccount(reply, false, along);
  } else {
    const Account a = readAccount(reply, false, merged(_settings, along), _profile, true);
    const Settings out = merged(along, a.settings);
    written = SyncService::instance().wipeLocal(true, out).then(this, [this, out, profile = a.profile] {
      _profile = profile;
      _settings = merged(_settings, out);
      emit changed();
    });
  }
  QFuture<void> kept = Futures::whenDone(written, this, [token, leaving](QFuture<void> f) {
    try {
      Futures::rethrow(f);
      if (f.isCanceled()) throw ApiException(S("Something went wrong. Please try again."));
    } catch (const DbError& e) {
      RemoteApi::instance().revoke(token);
      // A damaged file is told in the damage notice's own words, where it is found.
      if (AppDb::isDamageCode(e.code())) throw;
      const QString cause = (e.code() & 0xff) == kDiskFailed ? S("The disk failed to write") : e.message();
      throw ApiException(::tr(S("This device could not save the sign-in, so nothing on it was changed. {error}. "
                                "Please try again."),
                              {{S("error"), ::tr(cause)}}),
                         S("error"), 0);
    } catch (const ApiException& e) {
      RemoteApi::instance().revoke(token);
      if (leaving.toId.isEmpty() || e.code() != QLatin1String("disk_failed_unsure")) throw;
      // Which shop the device holds is known only at the next opening of the file: that start
      // says it, from the note kept now.
      UnsureSwitch note = leaving;
      note.backup = Backup::heldFile();
      note.keep();
      throw ApiException(S("The disk failed while this device was being changed to {new}, so the change may or may "
                           "not have been kept. Nothing more can be saved now. Close Calvora and open it again: it "
                           "will then say which shop this device holds. The backup file {backup} keeps the records "
                           "of {old}."),
                         {{S("new"), note.toName}, {S("backup"), note.backup}, {S("old"), note.fromName}},
                         e.code(), 0);
    } catch (...) {
      RemoteApi::instance().revoke(token);
      throw;
    }
  });
  return kept.then(this, [token] { RemoteApi::instance().setToken(token); })
      .then(this, [this, token] { return tokenStore().write(token); })
      .unwrap()
      .then(this, [this] { _signInNotKept = !tokenStore().keeps(); })
      .then(this,
            [this]() -> QFuture<void> {
              _startupError.clear();
              SyncService& sync = SyncService::instance();
              // While this device's offline records wait to be sent, the sync waits for them.
              if (isOnlineMode() && setting(S("upload_pending")) != QLatin1String("1")) return sync.start();
              return sync.stop(false).then(this, [] { SyncService::instance().syncCatalog(); });
            })
      .unwrap()
      .then(this, [this, returnedFiles, returned] {
        _signedOutNote.clear();
        _returnedShop.reset();
        if (!returnedFiles.isEmpty())
          _returnedShop = std::pair{S("This device held records of {shop} before another shop took its place, and "
                                      "saved them in the backup file(s) {files}. {shop} starts on this device "
                                      "without them. The web app can bring this file back in (Data and sync, "
                                      "Import)."),
                                    returned};
        emit changed();
        if (_signInNotKept) emit signInNotKeptHere();
      });
}

QFuture<void> Session::signOut() {
  _signedOutNote.clear();
  return SyncService::instance()
      .stop(true, signOutWaitMs)
      .then(this,
            [this] {
              const QString token = RemoteApi::instance().token();
              if (!token.isEmpty()) RemoteApi::instance().revoke(token);
              return _clear();
            })
      .unwrap();
}

void Session::_onAuthLost() {
  // The sign-in screen that follows says why, or the user is left guessing.
  _signedOutNote = S("You were signed out: this sign-in is no longer accepted (it was ended here or on another "
                     "device, or the password changed). Please sign in again.");
  SyncService::instance().stop(false);
  _clear();
}

QFuture<void> Session::_clear() {
  ++_signOuts;
  RemoteApi::instance().setToken(QString());
  _profile.reset();
  _startupError.clear();
  _signInNotKept = false;
  _returnedShop.reset();
  QFuture<void> saved =
      tokenStore().remove().then(this, [this] { return saveSettings({{kAccountJson, QString()}}); }).unwrap();
  return Futures::whenDone(saved, this, [this](QFuture<void> f) {
    // The root switch follows the state in memory even when the settings could not be saved.
    emit changed();
    Futures::rethrow(f);
  });
}
