#pragma once
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

#include "support/fake_books.h"

class QHttpServer;
class QHttpServerRequest;
class QHttpServerResponder;

// A stand-in for the online service on 127.0.0.1 and a free port, speaking its protocol:
// the sign-in and account paths with an in-memory user store, switches for every kind of
// failure, and a record of every request. Uses QtCore, QtNetwork and QtHttpServer only, so
// developer tools can run it as well as tests.
class FakeService : public QObject {
  Q_OBJECT
public:
  // One request as it arrived.
  struct Request {
    QString method;                      // "GET", "POST", ...
    QString path;                        // the URL path, "/api/auth/login"
    QString query;                       // the raw query text, without "?"
    bool hasQuery = false;               // the URL had a "?"
    QMap<QByteArray, QByteArray> headers;  // names in lower case
    QByteArray body;
    QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
    bool hasHeader(const QByteArray& name) const { return headers.contains(name.toLower()); }
    // The body read as JSON (an invalid QVariant when it is none).
    QVariant json() const;
    QVariantMap jsonMap() const { return json().toMap(); }
    QMap<QString, QString> queryItems() const;
  };

  // One reply: status, body and content type; `delayMs` holds it back (the client may give up
  // first); `drop` closes the connection without any reply.
  struct Reply {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    QList<QPair<QByteArray, QByteArray>> headers;  // further headers ("Location", ...)
    int delayMs = 0;
    bool drop = false;

    static Reply json(const QVariant& value, int status = 200);
    static Reply empty(int status);
    static Reply text(const QByteArray& body, int status);  // a body that is not JSON
    static Reply error(int status, const QVariant& message, const QVariant& code = {});
    static Reply slow(int delayMs, const Reply& then = Reply::json(QVariantMap{}));
    static Reply dropped();
    static Reply redirect(const QString& location, int status = 302);
  };

  using Handler = std::function<Reply(const Request&)>;

  struct Shop {
    QString id;
    QString name;
    QString mode = QStringLiteral("online");  // "online" or "offline"
    QVariantMap profile;                      // owner_name, phone, address, currency, ...
  };

  struct User {
    qint64 id = 0;
    QString email;
    QString password;
    QString name;
    QString role = QStringLiteral("owner");
    QStringList perms;
    bool isSuper = false;
    QString shopId;
    bool active = true;      // false: the owner turned the login off
    QString lastSeenAt;      // "YYYY-MM-DD HH:MM:SS" or empty
    int devices = 0;
  };

  explicit FakeService(QObject* parent = nullptr);
  ~FakeService() override;

  // Listens on 127.0.0.1; port 0 picks a free one. False when it cannot listen.
  bool start(quint16 port = 0);
  quint16 port() const { return _port; }
  // "http://127.0.0.1:<port>": the value for CALVORA_API_BASE.
  QString base() const;

  // --- the user store ------------------------------------------------------------------------
  void addShop(const Shop& shop);
  Shop* shop(const QString& id);
  // Adds the user (id given when 0) and returns it.
  User addUser(User user);
  // A shop with its owner in one step.
  User addOwner(const QString& email, const QString& password, const QString& name, const QString& shopName,
                const QString& mode = QStringLiteral("online"));
  User* user(const QString& email);
  // A valid token for the user, as a sign-in would give.
  QString issueToken(const QString& email);
  bool tokenValid(const QString& token) const { return _tokens.contains(token); }
  QStringList revokedTokens() const { return _revoked; }

  // The reply of GET /api/public/config.
  void setPublicConfig(const QVariantMap& config) { _publicConfig = config; }
  QVariantMap publicConfig() const { return _publicConfig; }
  // The last e-mail code sent to an address ("" when none).
  QString emailCode(const QString& email) const { return _emailCodes.value(email.trimmed().toLower()); }
  // A second code for the same address is refused with "CODE_WAIT" while this is on.
  void setEmailCodeWait(bool on) { _codeWait = on; }

  // --- shop rights and the team ------------------------------------------------------------
  // The rights of the staff roles of a shop as GET "/shop/permissions" sends them. With
  // setOldPermissions the reply takes the older form: {"perms": [{key, on}]} of the modules
  // cashiers may open, without "roles".
  void setShopRoles(const QString& shopId, const QStringList& manager, const QStringList& cashier);
  // The rights a shop's staff roles start with: every right for managers; for cashiers sales,
  // quotations, customers and inventory with add and edit, the price, discount and udhaar, no
  // deletes and no costs. A shop the service makes starts with them.
  static QStringList newShopManager();
  static QStringList newShopCashier();
  QVariantMap shopRoles(const QString& shopId) const { return _shopRoles.value(shopId); }
  void setOldPermissions(const QString& shopId, const QVariantList& perms) { _oldPerms.insert(shopId, perms); }
  // Users of a shop, in the order they were added.
  QList<User> shopUsers(const QString& shopId) const;
  // The medicines' default low-stock level that PUT "/shop/reorder" last set.
  int shopReorder(const QString& shopId) const;

  // --- the sync store -------------------------------------------------------------------------
  // Each shop keeps its synced rows under one change counter (the version): every stored row
  // carries the version of its last change; a pull sends the rows above "since" in version
  // order. Rows keep the keys of every write; a deletion stays as a row with "deleted": 1.
  // The store's clock (for "updated_at" of pushed rows and "server_time"): fixed when set,
  // else the real time.
  void setNowMs(qint64 ms) { _nowMs = ms; }
  qint64 nowMs() const;
  qint64 syncVersion(const QString& shopId) const;
  // The stored row with "deleted" and "version", or an empty map.
  QVariantMap syncRow(const QString& shopId, const QString& table, const QString& uid) const;
  // The stored rows of a table (deletions included) in version order; up to `version` when given.
  QList<QVariantMap> syncRows(const QString& shopId, const QString& table, qint64 upToVersion = -1) const;
  // A change made elsewhere (another device, the web app): merges the row's keys into the stored
  // row under a new version; a document without a number gets the next one.
  void putSyncRow(const QString& shopId, const QString& table, const QVariantMap& row);
  void deleteSyncRow(const QString& shopId, const QString& table, const QString& uid, qint64 at);
  // Pulls send only "uid", "updated_at", "deleted" and the keys of each row's last write.
  void setPartialRows(bool on) { _partialRows = on; }
  // The next push that carries this row answers it under "rejected", with the stored copy as
  // "row" when withRow (the pushed row is then not stored), else without one.
  void rejectNext(const QString& table, const QString& uid, bool withRow);
  // The most rows one pull page sends, whatever the "limit" asked (0: the limit).
  void setPageCap(int rows) { _pageCap = rows; }
  // The shared catalogue: kind "categories" or "medicines"; each row gets the next version.
  void addCatalogRow(const QString& kind, const QVariantMap& row);
  qint64 catalogVersion() const { return _catalogVersion; }
  // The few categories and medicines the development stand-in offers, stamped nowMs.
  void addDevCatalog(qint64 nowMs);
  // Empties the catalogue and starts its versions again from 0.
  void clearCatalog() {
    _catalogRows.clear();
    _catalogIndex.clear();
    _catalogVersion = 0;
  }

  // --- the online books ----------------------------------------------------------------------
  // One set of books for every shop of the service, answered at "/accounts/..." and
  // "/money-accounts" (FakeBooks). Its chart is empty until seedBooks gives it the built-in
  // chart of a new shop, twenty accounts with ids 1 to 20, and no entries.
  void seedBooks() { _onlineBooks.seed(); }
  // The online chart: id, code, name, account_type, is_system, is_money, active,
  // opening_balance, opening_date, note.
  QVariantList booksChart() const { return _onlineBooks.accounts(); }
  // The online vouchers by id.
  QMap<qint64, QVariantMap> booksVouchers() const { return _onlineBooks.vouchers(); }

  // --- support requests ----------------------------------------------------------------------
  // Each shop's requests to the support team, answered at "/support/requests" and its threads.
  // The support team's side: a reply marks the request "answered"; a closed one takes no reply.
  void replySupportRequest(qint64 id, const QString& body, int files = 0);
  void closeSupportRequest(qint64 id);
  // The stored request with its "thread"; an empty map when there is none.
  QVariantMap supportRequest(qint64 id) const { return _supportRequests.value(id); }
  // The text fields and the number of file parts of a multipart/form-data body; false when the
  // body is not one.
  static bool readMultipart(const QByteArray& contentType, const QByteArray& body, QMap<QString, QString>* fields,
                            int* files);

  // --- switches ------------------------------------------------------------------------------
  // The next request to `path` (the service path, "/auth/me"; "*" for any) gets this reply
  // instead of its normal answer; queued replies are used in order, one per request.
  void queueReply(const QString& path, const Reply& reply);
  void clearQueued() { _queued.clear(); }
  // Answers method + path (service path, e.g. "GET", "/team") with a handler of the test's own;
  // an empty handler gives the path back to the service's own answer.
  void on(const QString& method, const QString& path, Handler handler);
  // Back to the normal answer.
  void off(const QString& method, const QString& path) { _handlers.remove(method.toUpper() + QLatin1Char(' ') + path); }

  // --- the record ----------------------------------------------------------------------------
  QList<Request> requests() const { return _requests; }
  // Requests to one service path ("/auth/login").
  QList<Request> requestsTo(const QString& path) const;
  Request last() const { return _requests.isEmpty() ? Request{} : _requests.last(); }
  int count() const { return int(_requests.size()); }
  void clearRequests() { _requests.clear(); }

signals:
  void requestArrived(const QString& method, const QString& path);
  // An e-mail code was made for an address (the development service prints it).
  void emailCodeSent(const QString& email, const QString& code);

private:
  void _dispatch(const QHttpServerRequest& request, QHttpServerResponder&& responder);
  Reply _answer(const Request& r);
  Reply _login(const Request& r);
  Reply _signup(const Request& r);
  Reply _me(const Request& r);
  Reply _logout(const Request& r);
  Reply _emailCode(const Request& r);
  Reply _push(const Request& r);
  Reply _pull(const Request& r);
  Reply _import(const Request& r);
  Reply _catalog(const Request& r);
  QVariantMap _authReply(const User& u, bool withToken);
  // The support paths; none when the path is another one.
  std::optional<Reply> _support(const Request& r, const QString& path);
  // The books paths: "/accounts/..." and "/money-accounts"; none when the path is another one.
  std::optional<Reply> _books(const Request& r, const QString& path);
  const User* _bearer(const Request& r) const;
  // The account paths of a signed-in user (password change, deletion), the reset by code, the
  // team, the shop's rights and its low-stock level; none when the path is another one.
  std::optional<Reply> _account(const Request& r, const QString& path);
  Reply _team(const Request& r, const QString& idText);
  void _dropTokensOf(const QString& email, const QString& keep = QString());
  QHash<QString, QVariantMap> _shopRoles;    // shop id -> {"manager": [...], "cashier": [...]}
  QHash<QString, QVariantList> _oldPerms;    // shop id -> older-form "perms"

  std::unique_ptr<QHttpServer> _server;
  quint16 _port = 0;
  QList<Request> _requests;
  QList<QPair<QString, Reply>> _queued;
  QMap<QString, Handler> _handlers;  // "METHOD path"
  QMap<QString, Shop> _shops;
  QList<User> _users;
  QHash<QString, QString> _tokens;  // token -> e-mail
  QStringList _revoked;
  QVariantMap _publicConfig;
  QHash<QString, QString> _emailCodes;
  bool _codeWait = false;
  qint64 _nextId = 1;

  struct StoredRow {
    QString table;
    QVariantMap row;       // every key ever written, "deleted" included
    QStringList lastKeys;  // the keys of the last write
    qint64 version = 0;
  };
  struct SyncStore {
    qint64 version = 0;
    QHash<QString, StoredRow> rows;     // "table/uid"
    QMap<qint64, QString> byVersion;    // version -> "table/uid"
    QHash<QString, qint64> lastNo;      // per numbered table
  };
  // Stores one write; returns the stored row.
  const StoredRow& _store(SyncStore& store, const QString& table, const QVariantMap& row);
  void _numberIfNeeded(SyncStore& store, const QString& key);
  QVariantMap _shopReply(const Shop& shop) const;
  const User* _syncUser(const Request& r, Reply* refusal) const;
  QHash<QString, SyncStore> _stores;  // per shop id
  qint64 _nowMs = 0;
  bool _partialRows = false;
  int _pageCap = 0;
  QHash<QString, bool> _rejects;  // "table/uid" -> with row
  struct CatalogRow {
    QString kind;
    QVariantMap row;
  };
  QMap<qint64, CatalogRow> _catalogRows;  // version -> row
  QHash<QString, qint64> _catalogIndex;  // "kind/uid" -> version
  qint64 _catalogVersion = 0;

  QMap<qint64, QVariantMap> _supportRequests;  // id -> request with "shop_id" and "thread"
  qint64 _nextSupportId = 1;

  FakeBooks _onlineBooks;
};
