#pragma once
#include <QFuture>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

#include "core/lang.h"
#include "core/values.h"

class TokenStore;
using Settings = QMap<QString, QString>;

// The online service's reply to sign-in, sign-up and the profile request: "token", "user"
// {name, email, role, perms, is_super} and "shop" {id, name, mode, owner_name, phone, ...}.
using AuthReply = Row;

// The signed-in account and the shop's settings for the whole program: a copy of the settings
// table, the account profile, the start-up state; signs users in, up and out, keeps the access
// token in the secure store and starts or stops the sync service by the shop's working mode.
// User-interface thread only. Listeners hear of every change through changed().
class Session : public QObject {
  Q_OBJECT
public:
  static Session& instance();
  // The language choice kept in the setting "app_lang", for Lang::setStore.
  static Lang::Store languageStore();

  // Asked before a sign-in replaces another shop's records on this device; gets the new
  // shop's name and answers yes or no. A failed or cancelled answer counts as no.
  using ConfirmSwitchShop = std::function<QFuture<bool>(const QString& shopName)>;

  // --- state ---------------------------------------------------------------------------------
  bool ready() const { return _ready; }
  bool refreshing() const { return _refreshing; }
  QString startupError() const { return _startupError; }
  // What failed at start, in the words of the part that failed (SQLite's, the folder check's).
  QString startupCause() const { return _startupCause; }
  // The start failed because the data file is damaged or is no database.
  bool startupDamaged() const { return _startupDamaged; }
  // The code of the database's failure that ended the start (SQLite's, or the open's own
  // refusals: AppDb); 0 for any other failure.
  int startupCode() const { return _startupCode; }
  // The last sign-in could not be kept by the system's password store: the next start asks for
  // it again.
  bool signInNotKept() const { return _signInNotKept; }
  // At a start after a shop switch whose write met a disk that failed: which shop the device
  // holds, in the user's language; empty when there is nothing to tell.
  QString unsureSwitchText() const;
  // The person has read it: no later start tells it again.
  void dropUnsureSwitch();
  // After a switch to a shop whose records this device saved to backup files when another shop
  // took its place: which files hold them and how they are brought back, in the user's
  // language; empty when there is nothing to tell.
  QString returnedShopText() const;
  // The person has read it (or signed out): it is not shown again until the next such switch.
  void dropReturnedShop();

  // --- getters (none waits, none touches the database) ----------------------------------------
  QString setting(const QString& key) const { return _settings.value(key); }
  const Settings& settings() const { return _settings; }
  Row profile() const { return _profile.value_or(Row()); }
  bool hasProfile() const { return _profile.has_value(); }
  Row user() const;
  QString role() const;
  bool isOwner() const;
  bool isManager() const;
  QString userName() const;
  QString userEmail() const;
  QString currency() const;
  double taxPercent() const;
  int expiryAlertDays() const;
  int reorderDefault() const;
  QString shopName() const;
  Row shop() const;
  // The shop account's working mode as the online service reported it: "offline" or "online".
  QString mode() const;
  bool isOnlineMode() const { return mode() == QLatin1String("online"); }
  bool hasToken() const;
  bool signedIn() const { return hasToken() && _profile.has_value(); }
  static QString deviceName();

  // --- rights --------------------------------------------------------------------------------
  QStringList permissions() const;
  bool can(const QString& key) const;
  // True when at least one of the rights passes (the owner passes every test).
  bool canAny(const QStringList& keys) const;
  bool seeCost() const { return can(QStringLiteral("cost.view")); }

  // --- operations ----------------------------------------------------------------------------
  QFuture<void> restore();
  QFuture<void> retryStartup();
  QFuture<void> refreshProfile();
  QFuture<void> signIn(const QString& login, const QString& password, ConfirmSwitchShop confirmSwitchShop = {});
  QFuture<void> signUp(const QString& email, const QString& emailCode, const QString& mode, const QString& ownerName,
                       const QString& password, const QString& phone, const QString& shopName,
                       ConfirmSwitchShop confirmSwitchShop = {});
  QFuture<void> acceptSignIn(const AuthReply& reply, ConfirmSwitchShop confirmSwitchShop = {});
  // Sends what it can first, for signOutWaitMs at most; what is not sent by then stays on this
  // device.
  QFuture<void> signOut();
  static constexpr int signOutWaitMs = 15000;
  QFuture<void> saveSettings(const Settings& values);
  QFuture<void> saveShop(const Settings& values);

  // Why the session ended when the user did not end it (the service refused its token); empty
  // after a sign-out of the user's own or a new sign-in.
  QString signedOutNote() const { return _signedOutNote; }

  // The settings that a shop switch resets: the shop's profile, sync cursors and state.
  static Settings shopResetSettings();

  // The store of the access token; the system keyring unless replaced (tests).
  TokenStore& tokenStore();
  void setTokenStore(std::unique_ptr<TokenStore> store);

  // Tests only: back to the state at creation (no settings, no profile, not ready).
  void _resetForTest();

signals:
  void changed();
  // A sign-in succeeded but no password store kept it (once per sign-in).
  void signInNotKeptHere();

private:
  explicit Session(QObject* parent = nullptr);
  ~Session() override;

  void _onAuthLost();
  QFuture<void> _clear();
  // Reads the note of a shop switch left unsure by a disk that failed, against the settings read.
  void _readUnsureSwitch();
  // Keeps the account of a sign-in or profile reply, saved in one write with `alongWith`.
  QFuture<void> _keepAccount(const Row& reply, bool keepKnownMode, const Settings& alongWith = {});
  QFuture<void> _accept(const AuthReply& reply, ConfirmSwitchShop confirmSwitchShop, bool newShop);
  QFuture<void> _takeOver(const AuthReply& reply, const QString& token, const QString& shopId, bool switching,
                          bool newShop);

  Settings _settings;
  std::optional<Row> _profile;
  bool _ready = false;
  bool _refreshing = false;
  // Counts the sign-outs, so that an account stored across one is not taken back in after it.
  quint64 _signOuts = 0;
  QString _startupError;
  QString _startupCause;
  bool _startupDamaged = false;
  int _startupCode = 0;
  bool _signInNotKept = false;
  QString _signedOutNote;
  // What unsureSwitchText() says, as a text with places and what fills them.
  std::optional<std::pair<QString, TrArgs>> _unsureSwitch;
  // What returnedShopText() says, as a text with places and what fills them.
  std::optional<std::pair<QString, TrArgs>> _returnedShop;
  std::unique_ptr<TokenStore> _store;
};
