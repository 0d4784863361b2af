#include "support/fake_service.h"

#include <QDateTime>
#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>
#include <algorithm>

namespace {

// QJsonDocument takes an object or an array at the top, so a plain value is put in a one-element
// array and the two brackets are cut off again: true is written as [true] and leaves as true. An
// invalid variant comes out as null.
QByteArray toJson(const QVariant& v) {
  const QJsonValue j = QJsonValue::fromVariant(v);
  if (j.isObject()) return QJsonDocument(j.toObject()).toJson(QJsonDocument::Compact);
  if (j.isArray()) return QJsonDocument(j.toArray()).toJson(QJsonDocument::Compact);
  const QByteArray wrapped = QJsonDocument(QJsonArray{j}).toJson(QJsonDocument::Compact);
  return wrapped.mid(1, wrapped.size() - 2);
}

// Handler keys and the route table are compared with these upper-case names, so the spelling has
// to stay the same in all three.
QString methodName(QHttpServerRequest::Method m) {
  switch (m) {
    case QHttpServerRequest::Method::Get: return QStringLiteral("GET");
    case QHttpServerRequest::Method::Put: return QStringLiteral("PUT");
    case QHttpServerRequest::Method::Delete: return QStringLiteral("DELETE");
    case QHttpServerRequest::Method::Post: return QStringLiteral("POST");
    case QHttpServerRequest::Method::Head: return QStringLiteral("HEAD");
    case QHttpServerRequest::Method::Options: return QStringLiteral("OPTIONS");
    case QHttpServerRequest::Method::Patch: return QStringLiteral("PATCH");
    default: return QStringLiteral("OTHER");
  }
}

QString str(const QVariantMap& m, const char* key) { return m.value(QLatin1String(key)).toString(); }

// The head is written piece by piece, so the length must be given here and the headers must come
// before the body. An empty content type leaves that header out, which is what Reply::empty relies
// on.
void send(QHttpServerResponder& responder, const FakeService::Reply& reply) {
  responder.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(reply.status));
  if (!reply.contentType.isEmpty()) responder.writeHeader("Content-Type", reply.contentType);
  for (const auto& [name, value] : reply.headers) responder.writeHeader(name, value);
  responder.writeHeader("Content-Length", QByteArray::number(reply.body.size()));
  responder.writeBody(reply.body);
}

}  // namespace

// --- requests and replies ------------------------------------------------------------------------

QVariant FakeService::Request::json() const {
  // An empty body, broken JSON and a bare value all end as an invalid variant, so the caller gets
  // no parse error to handle.
  if (body.isEmpty()) return {};
  const QJsonDocument doc = QJsonDocument::fromJson(body);
  if (doc.isObject()) return doc.object().toVariantMap();
  if (doc.isArray()) return doc.array().toVariantList();
  return {};
}

// When a key is repeated in the query, the later value replaces the earlier one.
QMap<QString, QString> FakeService::Request::queryItems() const {
  QMap<QString, QString> out;
  for (const auto& [k, v] : QUrlQuery(query).queryItems(QUrl::FullyDecoded)) out.insert(k, v);
  return out;
}

FakeService::Reply FakeService::Reply::json(const QVariant& value, int status) {
  Reply r;
  r.status = status;
  r.body = toJson(value);
  return r;
}

FakeService::Reply FakeService::Reply::empty(int status) {
  Reply r;
  r.status = status;
  r.contentType.clear();
  return r;
}

FakeService::Reply FakeService::Reply::text(const QByteArray& body, int status) {
  Reply r;
  r.status = status;
  r.body = body;
  r.contentType = "text/html";
  return r;
}

// The message is a variant so that a list can go out as well as a single text; _signup sends its
// list of problems this way. An invalid message or code is left out of the object instead of being
// sent as null.
FakeService::Reply FakeService::Reply::error(int status, const QVariant& message, const QVariant& code) {
  QVariantMap m;
  if (message.isValid()) m.insert(QStringLiteral("message"), message);
  if (code.isValid()) m.insert(QStringLiteral("code"), code);
  return json(m, status);
}

// Copies the given reply whole, so its status, headers and body stay; the wait itself is done by
// _dispatch.
FakeService::Reply FakeService::Reply::slow(int delayMs, const Reply& then) {
  Reply r = then;
  r.delayMs = delayMs;
  return r;
}

FakeService::Reply FakeService::Reply::redirect(const QString& location, int status) {
  Reply r = empty(status);
  r.headers.append({"Location", location.toUtf8()});
  return r;
}

// Only the flag counts: _dispatch looks at it before the delay and before anything is sent.
FakeService::Reply FakeService::Reply::dropped() {
  Reply r;
  r.drop = true;
  return r;
}

// --- the server --------------------------------------------------------------------------------

FakeService::FakeService(QObject* parent) : QObject(parent), _server(std::make_unique<QHttpServer>()) {
  _publicConfig = {{QStringLiteral("email_verify"), false}};
  // No routes are registered on the server here, so the missing handler acts as the catch-all. It
  // hands over the responder itself, which lets _dispatch answer later or not at all instead of
  // returning a response at once.
  _server->setMissingHandler([this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
    _dispatch(request, std::move(responder));
  });
}

// Defined where QHttpServer is a complete type, which unique_ptr needs in order to delete it.
FakeService::~FakeService() = default;

// Port 0 asks the system for a free port. listen gives back the port really bound, or 0 on
// failure, and base builds its address from that value.
bool FakeService::start(quint16 port) {
  _port = _server->listen(QHostAddress::LocalHost, port);
  return _port != 0;
}

QString FakeService::base() const { return QStringLiteral("http://127.0.0.1:%1").arg(_port); }

// A queued reply serves one request and is then gone. The path is written without "/api", and "*"
// matches whatever is asked next.
void FakeService::queueReply(const QString& path, const Reply& reply) { _queued.append({path, reply}); }

// The key is method and path together, such as "GET /auth/me", with the path written without
// "/api". Setting a handler again replaces the old one, and an empty handler removes it so that
// the built-in answer is back.
void FakeService::on(const QString& method, const QString& path, Handler handler) {
  if (!handler) {
    _handlers.remove(method.toUpper() + QLatin1Char(' ') + path);
    return;
  }
  _handlers.insert(method.toUpper() + QLatin1Char(' ') + path, std::move(handler));
}

// Requests are recorded with their full path, so the "/api" that callers leave out is put back for
// the comparison. The copies come in order of arrival.
QList<FakeService::Request> FakeService::requestsTo(const QString& path) const {
  QList<Request> out;
  for (const Request& r : _requests)
    if (r.path == QStringLiteral("/api") + path) out.append(r);
  return out;
}

void FakeService::_dispatch(const QHttpServerRequest& request, QHttpServerResponder&& responder) {
  Request r;
  r.method = methodName(request.method());
  r.path = request.url().path();
  r.query = request.url().query(QUrl::FullyEncoded);
  r.hasQuery = request.url().hasQuery();
  // Names are stored in lower case because header names ignore case and the lookups here ask for
  // "authorization".
  for (const auto& [name, value] : request.headers()) r.headers.insert(name.toLower(), value);
  r.body = request.body();
  // Recorded and announced before a reply is chosen, so dropped and refused requests are in the
  // list too, and a directly connected slot can still queue the reply to this very request.
  _requests.append(r);
  emit requestArrived(r.method, r.path);

  // Dropping four characters keeps the slash: "/api/auth/me" becomes "/auth/me". A path outside
  // "/api/" stays whole and can still be matched by a queued reply.
  const QString servicePath = r.path.startsWith(QLatin1String("/api/")) ? r.path.mid(4) : r.path;
  Reply reply;
  bool queued = false;
  // The oldest matching entry wins and is taken out, so replies queued for one path are used in
  // the order they were added. Entries for other paths stay where they are. This comes before
  // _answer, so a queued reply beats a custom handler.
  for (qsizetype i = 0; i < _queued.size(); ++i) {
    if (_queued[i].first == servicePath || _queued[i].first == QLatin1String("*")) {
      reply = _queued.takeAt(i).second;
      queued = true;
      break;
    }
  }
  if (!queued) reply = _answer(r);

  // The guarded pointer turns null when the socket is destroyed, so the timers below can tell that
  // the connection is gone. It is taken now because the delayed branch moves the responder away.
  QPointer<QTcpSocket> socket(responder.socket());
  if (reply.drop) {
    // The abort waits for the next turn of the event loop, so the server's own handling of this
    // request has returned before its socket is torn down.
    QTimer::singleShot(0, this, [socket] {
      if (socket) socket->abort();
    });
    return;
  }
  if (reply.delayMs > 0) {
    // The client may give up and close the connection before the delay is over.
    auto held = std::make_shared<QHttpServerResponder>(std::move(responder));
    // The shared pointer keeps the move-only responder alive until the timer fires. With this
    // object as the context, the timer does nothing once the service has been destroyed.
    QTimer::singleShot(reply.delayMs, this, [held, socket, reply] {
      if (socket && socket->isOpen() && socket->state() == QAbstractSocket::ConnectedState) send(*held, reply);
    });
    return;
  }
  send(responder, reply);
}

FakeService::Reply FakeService::_answer(const Request& r) {
  if (!r.path.startsWith(QLatin1String("/api/"))) return Reply::error(404, QStringLiteral("Not found."), QStringLiteral("not_found"));
  const QString path = r.path.mid(4);
  // Custom handlers are looked up first, so a test can replace any path below "/api/", including
  // the built-in ones.
  const auto custom = _handlers.constFind(r.method + QLatin1Char(' ') + path);
  if (custom != _handlers.constEnd()) return (*custom)(r);

  struct Route {
    const char* method;
    const char* path;
    Reply (FakeService::*fn)(const Request&);
  };
  static const Route routes[] = {
      {"POST", "/auth/login", &FakeService::_login},       {"POST", "/auth/signup", &FakeService::_signup},
      {"GET", "/auth/me", &FakeService::_me},              {"POST", "/auth/logout", &FakeService::_logout},
      {"POST", "/auth/email-code", &FakeService::_emailCode},
      {"POST", "/sync/push", &FakeService::_push},         {"GET", "/sync/pull", &FakeService::_pull},
      {"POST", "/sync/import", &FakeService::_import},     {"GET", "/catalog/pull", &FakeService::_catalog},
  };
  // Each of these three gives no value for a request that is not its own, and the search then goes
  // on. Their order matters only where they would answer the same path.
  if (const std::optional<Reply> books = _books(r, path)) return *books;
  if (const std::optional<Reply> support = _support(r, path)) return *support;
  if (const std::optional<Reply> account = _account(r, path)) return *account;
  // Tells a wrong method from an unknown path: PUT on "/auth/login" finds the path but no matching
  // method and gets 405, while a path found nowhere gets 404.
  bool pathKnown = false;
  for (const Route& route : routes) {
    if (path != QLatin1String(route.path)) continue;
    pathKnown = true;
    if (r.method == QLatin1String(route.method)) return (this->*route.fn)(r);
  }
  if (path == QLatin1String("/public/config")) {
    if (r.method == QLatin1String("GET")) return Reply::json(_publicConfig);
    pathKnown = true;
  }
  if (pathKnown) return Reply::error(405, QStringLiteral("Method not allowed."), QStringLiteral("method_not_allowed"));
  return Reply::error(404, QStringLiteral("Not found."), QStringLiteral("not_found"));
}

// --- the user store ------------------------------------------------------------------------------

void FakeService::addShop(const Shop& shop) { _shops.insert(shop.id, shop); }

// Gives null for an unknown id. The pointer leads into _shops, so changes through it are kept, but
// it should not be held across a change to the map itself.
FakeService::Shop* FakeService::shop(const QString& id) {
  auto it = _shops.find(id);
  return it == _shops.end() ? nullptr : &it.value();
}

// An id of 0 means "give me one". The email is stored trimmed and in lower case because user and
// _bearer compare against that form. What comes back is a copy, so changing it does not change the
// stored user.
FakeService::User FakeService::addUser(User user) {
  if (user.id == 0) user.id = _nextId++;
  user.email = user.email.trimmed().toLower();
  _users.append(user);
  return user;
}

FakeService::User FakeService::addOwner(const QString& email, const QString& password, const QString& name,
                                        const QString& shopName, const QString& mode) {
  Shop s;
  // Shop and user ids draw on the same counter: with _nextId at 5 the shop becomes "105", and the
  // user added below gets a later number.
  s.id = QString::number(100 + _nextId++);
  s.name = shopName;
  s.mode = mode;
  s.profile = {{QStringLiteral("owner_name"), name},        {QStringLiteral("phone"), QString()},
               {QStringLiteral("address"), QString()},      {QStringLiteral("currency"), QStringLiteral("Rs")},
               {QStringLiteral("receipt_note"), QString()}, {QStringLiteral("tax_percent"), 0},
               {QStringLiteral("expiry_alert_days"), 60},   {QStringLiteral("reorder_default"), 10}};
  addShop(s);
  setShopRoles(s.id, newShopManager(), newShopCashier());
  User u;
  u.email = email;
  u.password = password;
  u.name = name;
  u.role = QStringLiteral("owner");
  u.shopId = s.id;
  return addUser(u);
}

// Points into _users, so adding another user can move the list and leave the pointer dangling;
// look the user up again after that.
FakeService::User* FakeService::user(const QString& email) {
  const QString key = email.trimmed().toLower();
  for (User& u : _users)
    if (u.email == key) return &u;
  return nullptr;
}

// The 24 bytes are filled as six 32-bit values and give 48 hex digits after "tok_". The token
// leads to the email and not to a user object, so later changes to the user show at the next
// request. Earlier tokens of the same user stay valid.
QString FakeService::issueToken(const QString& email) {
  QByteArray bytes(24, Qt::Uninitialized);
  QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
  const QString token = QStringLiteral("tok_") + QString::fromLatin1(bytes.toHex());
  _tokens.insert(token, email.trimmed().toLower());
  return token;
}

// Sign-in and sign-up ask for a new token, while _me leaves it out and the client keeps the one it
// has. A user without a known shop gets an empty shop object, so the key is present either way.
QVariantMap FakeService::_authReply(const User& u, bool withToken) {
  QVariantMap reply;
  if (withToken) reply.insert(QStringLiteral("token"), issueToken(u.email));
  reply.insert(QStringLiteral("user"), QVariantMap{{QStringLiteral("id"), u.id},
                                                   {QStringLiteral("name"), u.name},
                                                   {QStringLiteral("email"), u.email},
                                                   {QStringLiteral("role"), u.role},
                                                   {QStringLiteral("perms"), QVariant(u.perms)},
                                                   {QStringLiteral("is_super"), u.isSuper}});
  if (const Shop* s = shop(u.shopId)) {
    // The profile is the base, and the shop's own id, name and mode are laid over it, so they win
    // over profile keys of the same name.
    QVariantMap m = s->profile;
    m.insert(QStringLiteral("id"), s->id);
    m.insert(QStringLiteral("name"), s->name);
    m.insert(QStringLiteral("mode"), s->mode);
    reply.insert(QStringLiteral("shop"), m);
  } else {
    reply.insert(QStringLiteral("shop"), QVariantMap{});
  }
  return reply;
}

// Goes from header to token to email to user, where 7 is the length of "Bearer " with its space. A
// missing header, an unknown or signed-out token and a user no longer in the list all give null.
const FakeService::User* FakeService::_bearer(const Request& r) const {
  const QByteArray auth = r.header("authorization");
  if (!auth.startsWith("Bearer ")) return nullptr;
  const QString email = _tokens.value(QString::fromUtf8(auth.mid(7)));
  if (email.isEmpty()) return nullptr;
  for (const User& u : _users)
    if (u.email == email) return &u;
  return nullptr;
}

// --- sign-in and account paths -------------------------------------------------------------------

FakeService::Reply FakeService::_login(const Request& r) {
  const QVariantMap body = r.jsonMap();
  const QString login = str(body, "login").trimmed();
  const QString password = str(body, "password");
  if (login.isEmpty() || password.isEmpty())
    return Reply::error(400, QStringLiteral("Enter your email and password."), QStringLiteral("bad_request"));
  const User* u = user(login);
  // An unknown email and a wrong password get the same answer. The check for a login that is
  // turned off comes after this, so only someone with the right password is told about it.
  if (!u || u->password != password)
    return Reply::error(401, QStringLiteral("Wrong email or password."), QStringLiteral("INVALID_CREDENTIALS"));
  if (!u->active)
    return Reply::error(403, QStringLiteral("This login is turned off. Ask the shop owner."), QStringLiteral("INACTIVE"));
  return Reply::json(_authReply(*u, true));
}

FakeService::Reply FakeService::_signup(const Request& r) {
  const QVariantMap body = r.jsonMap();
  const QString email = str(body, "email").trimmed().toLower();
  const QString mode = str(body, "mode");
  // Problems are gathered instead of stopping at the first, so one reply lists everything to
  // correct.
  QStringList problems;
  if (str(body, "shop_name").trimmed().isEmpty()) problems << QStringLiteral("Shop name is required.");
  if (str(body, "owner_name").trimmed().isEmpty()) problems << QStringLiteral("Owner name is required.");
  if (!email.contains(QLatin1Char('@'))) problems << QStringLiteral("Enter a valid email.");
  if (str(body, "password").size() < 6) problems << QStringLiteral("Password must be at least 6 characters.");
  if (mode != QLatin1String("online") && mode != QLatin1String("offline"))
    problems << QStringLiteral("Choose online or offline mode.");
  if (!problems.isEmpty()) return Reply::error(400, problems, QStringLiteral("VALIDATION"));
  if (user(email))
    return Reply::error(409, QStringLiteral("An account with this email already exists."), QStringLiteral("EMAIL_TAKEN"));
  if (_publicConfig.value(QStringLiteral("email_verify")).toBool()) {
    const QString code = str(body, "email_code").trimmed();
    // The test for an empty code must stay: value gives an empty text for an email that was never
    // sent a code, and without the test an empty code would match it.
    if (code.isEmpty() || code != _emailCodes.value(email))
      return Reply::error(400, QStringLiteral("The email code is wrong or has expired."), QStringLiteral("CODE_INVALID"));
    // Removed once it has matched, so a code opens one account only.
    _emailCodes.remove(email);
  }
  User u = addOwner(email, str(body, "password"), str(body, "owner_name").trimmed(), str(body, "shop_name").trimmed(), mode);
  // addOwner stores a blank phone. It is filled in through the stored shop before _authReply reads
  // the profile, so the reply carries it.
  if (Shop* s = shop(u.shopId)) s->profile.insert(QStringLiteral("phone"), str(body, "phone").trimmed());
  return Reply::json(_authReply(u, true), 201);
}

FakeService::Reply FakeService::_me(const Request& r) {
  const User* u = _bearer(r);
  if (!u) return Reply::error(401, QStringLiteral("Please sign in again."), QStringLiteral("UNAUTHORIZED"));
  return Reply::json(_authReply(*u, false));
}

FakeService::Reply FakeService::_logout(const Request& r) {
  const QByteArray auth = r.header("authorization");
  if (auth.startsWith("Bearer ")) {
    const QString token = QString::fromUtf8(auth.mid(7));
    // Only a token that was still live is noted as revoked, so signing out twice adds it once. The
    // answer is ok in either case.
    if (_tokens.remove(token) > 0) _revoked.append(token);
  }
  return Reply::json(QVariantMap{{QStringLiteral("ok"), true}});
}

FakeService::Reply FakeService::_emailCode(const Request& r) {
  const QVariantMap body = r.jsonMap();
  const QString email = str(body, "email").trimmed().toLower();
  const QString purpose = str(body, "purpose");
  static const QRegularExpression shape(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
  if (!shape.match(email).hasMatch())
    return Reply::error(400, QStringLiteral("Enter a valid email"), QStringLiteral("bad_request"));
  if (purpose != QLatin1String("signup") && purpose != QLatin1String("reset"))
    return Reply::error(400, QStringLiteral("Unknown purpose."), QStringLiteral("bad_request"));
  if (purpose == QLatin1String("signup") && user(email))
    return Reply::error(409, QStringLiteral("An account with this email already exists."), QStringLiteral("EMAIL_TAKEN"));
  // The wait goes by whether a code is still held for the email and not by a clock. Using the code
  // in _signup lifts it.
  if (_codeWait && _emailCodes.contains(email))
    return Reply::error(429, QStringLiteral("Please wait 60 seconds before asking for a new code."),
                        QStringLiteral("CODE_WAIT"));
  // bounded gives 0 to 899999, so the code runs from 100000 to 999999 and has six digits without
  // leading zeros.
  const QString code = QString::number(100000 + QRandomGenerator::system()->bounded(900000));
  _emailCodes.insert(email, code);
  // No mail is sent from here; the signal carries the code to whoever listens.
  emit emailCodeSent(email, code);
  return Reply::json(QVariantMap{{QStringLiteral("ok"), true}});
}

// --- the sync store ------------------------------------------------------------------------------

namespace {
// The synced tables the service knows, with the document prefix of the numbered ones.
const QHash<QString, QString>& syncedTables() {
  // _push and _import pass over tables that are not listed. In _numberIfNeeded an empty prefix
  // marks a table whose rows get no document number.
  static const QHash<QString, QString> t = {
      {"categories", ""},        {"medicines", ""},     {"suppliers", ""},         {"customers", ""},
      {"purchases", "P"},        {"batches", ""},       {"purchase_items", ""},    {"supplier_payments", ""},
      {"sales", "S"},            {"sale_items", ""},    {"payments", "R"},         {"quotations", "Q"},
      {"quotation_items", ""},   {"stock_moves", ""},
  };
  return t;
}

// The row map, the version index and the pending rejects all use this key, so its form must be the
// same for all of them.
QString rowKey(const QString& table, const QString& uid) { return table + QLatin1Char('/') + uid; }

bool isNull(const QVariant& v) { return !v.isValid() || v.isNull(); }

// Boolean true and the number 1 count as deleted. A missing value, any other number and the text
// "1" do not.
bool deletedFlag(const QVariant& v) {
  if (v.typeId() == QMetaType::Bool) return v.toBool();
  bool ok = false;
  const double d = v.toDouble(&ok);
  return ok && v.typeId() != QMetaType::QString && d == 1.0;
}

// A whole number from a JSON value or numeric text.
qint64 whole(const QVariant& v) {
  // Text is read as an integer, so long numbers keep all their digits, but "12.5" gives 0. A JSON
  // number of 12.5 is cut to 12, and a missing value gives 0.
  if (v.typeId() == QMetaType::QString) return v.toString().trimmed().toLongLong();
  return qint64(v.toDouble());
}
}  // namespace

// A value above 0 in _nowMs stops the clock at that time; otherwise the real time is used.
qint64 FakeService::nowMs() const { return _nowMs > 0 ? _nowMs : QDateTime::currentMSecsSinceEpoch(); }

qint64 FakeService::syncVersion(const QString& shopId) const { return _stores.value(shopId).version; }

QVariantMap FakeService::syncRow(const QString& shopId, const QString& table, const QString& uid) const {
  const auto store = _stores.constFind(shopId);
  if (store == _stores.constEnd()) return {};
  const auto it = store->rows.constFind(rowKey(table, uid));
  if (it == store->rows.constEnd()) return {};
  // The version is kept beside the row and not in it, so it is added to the copy that goes out.
  QVariantMap m = it->row;
  m.insert(QStringLiteral("version"), it->version);
  return m;
}

// Rows come in the order they were last changed, and a negative bound means no bound. Only the
// latest state is held: a row written at version 3 and again at 7 is absent when asked up to 5,
// not shown as it was.
QList<QVariantMap> FakeService::syncRows(const QString& shopId, const QString& table, qint64 upToVersion) const {
  QList<QVariantMap> out;
  const auto store = _stores.constFind(shopId);
  if (store == _stores.constEnd()) return out;
  for (auto it = store->byVersion.constBegin(); it != store->byVersion.constEnd(); ++it) {
    if (upToVersion >= 0 && it.key() > upToVersion) break;
    const StoredRow& r = store->rows[it.value()];
    if (r.table != table) continue;
    QVariantMap m = r.row;
    m.insert(QStringLiteral("version"), r.version);
    out.append(m);
  }
  return out;
}

// Merges into the row already held: keys that are not sent keep their old values. lastKeys
// remembers what this write brought, for pulls that send partial rows.
const FakeService::StoredRow& FakeService::_store(SyncStore& store, const QString& table, const QVariantMap& row) {
  const QString uid = row.value(QStringLiteral("uid")).toString();
  const QString key = rowKey(table, uid);
  StoredRow& r = store.rows[key];
  // A version above 0 means the row was held before. Its old index entry must go, or a pull would
  // meet the same row twice.
  if (r.version > 0) store.byVersion.remove(r.version);
  // Read before the merge, which may overwrite the number with a null.
  const QVariant keptNo = r.row.value(QStringLiteral("no"));
  r.table = table;
  r.lastKeys = row.keys();
  for (auto it = row.constBegin(); it != row.constEnd(); ++it) r.row.insert(it.key(), it.value());
  // A document keeps the number the service gave it, whatever a device sends back.
  if (!isNull(keptNo) && r.row.contains(QStringLiteral("no")) && isNull(r.row.value(QStringLiteral("no"))))
    r.row.insert(QStringLiteral("no"), keptNo);
  // Stored as 0 or 1 whatever form it came in. Unlike the other keys it does not carry over: a
  // write without the flag makes a deleted row live again.
  r.row.insert(QStringLiteral("deleted"), deletedFlag(row.value(QStringLiteral("deleted"))) ? 1 : 0);
  r.version = ++store.version;
  store.byVersion.insert(r.version, key);
  _numberIfNeeded(store, key);
  return r;
}

// Gives the next number of its table to a live document that has none. A number that came with the
// row is kept and can only raise the counter: with the last at 4, a row numbered 9 makes the next
// one 10, while a row numbered 3 leaves the counter at 4.
void FakeService::_numberIfNeeded(SyncStore& store, const QString& key) {
  StoredRow& r = store.rows[key];
  if (syncedTables().value(r.table).isEmpty() || r.row.value(QStringLiteral("deleted")).toInt() == 1) return;
  if (!isNull(r.row.value(QStringLiteral("no")))) {
    store.lastNo[r.table] = std::max(store.lastNo.value(r.table), whole(r.row.value(QStringLiteral("no"))));
    return;
  }
  const qint64 no = store.lastNo.value(r.table) + 1;
  store.lastNo[r.table] = no;
  r.row.insert(QStringLiteral("no"), no);
  if (!r.lastKeys.contains(QStringLiteral("no"))) r.lastKeys.append(QStringLiteral("no"));
  // The number is a change of its own: the devices pull it.
  store.byVersion.remove(r.version);
  r.version = ++store.version;
  store.byVersion.insert(r.version, key);
}

void FakeService::putSyncRow(const QString& shopId, const QString& table, const QVariantMap& row) {
  _store(_stores[shopId], table, row);
}

// The row is kept and only marked, under a new version, so that devices learn of the deletion at
// their next pull.
void FakeService::deleteSyncRow(const QString& shopId, const QString& table, const QString& uid, qint64 at) {
  _store(_stores[shopId], table,
         {{QStringLiteral("uid"), uid}, {QStringLiteral("updated_at"), at}, {QStringLiteral("deleted"), 1}});
}

void FakeService::rejectNext(const QString& table, const QString& uid, bool withRow) {
  _rejects.insert(rowKey(table, uid), withRow);
}

// Replaces the whole row, unlike the merge in _store, and moves it to a new version so that it is
// sent again. The version counter is one for all shops.
void FakeService::addCatalogRow(const QString& kind, const QVariantMap& row) {
  const QString key = kind + QLatin1Char('/') + row.value(QStringLiteral("uid")).toString();
  if (_catalogIndex.contains(key)) _catalogRows.remove(_catalogIndex.value(key));
  const qint64 v = ++_catalogVersion;
  QVariantMap stored = row;
  stored.insert(QStringLiteral("version"), v);
  _catalogRows.insert(v, {kind, stored});
  _catalogIndex.insert(key, v);
}

// Categories are added first and so get lower versions than the medicines that refer to them; a
// paged pull delivers them first. Calling this again replaces the rows by uid under new versions.
void FakeService::addDevCatalog(qint64 nowMs) {
  static const char* const categories[][2] = {{"devcat01", "Pain relief"}, {"devcat02", "Antibiotics"}};
  for (const auto& c : categories)
    addCatalogRow(QStringLiteral("categories"), {{QStringLiteral("uid"), QLatin1String(c[0])},
                                                 {QStringLiteral("name"), QLatin1String(c[1])},
                                                 {QStringLiteral("updated_at"), nowMs}});
  static const struct {
    const char* uid;
    const char* name;
    const char* generic;
    const char* category;
    double price;
  } medicines[] = {
      {"devmed01", "Panadol 500mg", "Paracetamol", "devcat01", 35},
      {"devmed02", "Brufen 400mg", "Ibuprofen", "devcat01", 60},
      {"devmed03", "Augmentin 625mg", "Co-amoxiclav", "devcat02", 420},
      {"devmed04", "Flagyl 400mg", "Metronidazole", "devcat02", 55},
  };
  for (const auto& m : medicines)
    addCatalogRow(QStringLiteral("medicines"), {{QStringLiteral("uid"), QLatin1String(m.uid)},
                                                {QStringLiteral("name"), QLatin1String(m.name)},
                                                {QStringLiteral("generic"), QLatin1String(m.generic)},
                                                {QStringLiteral("category_uid"), QLatin1String(m.category)},
                                                {QStringLiteral("unit"), QStringLiteral("Tablet")},
                                                {QStringLiteral("price"), m.price},
                                                {QStringLiteral("active"), true},
                                                {QStringLiteral("updated_at"), nowMs}});
}

// The refusal is written only when null is returned, so callers must return it in that case and
// ignore it otherwise.
const FakeService::User* FakeService::_syncUser(const Request& r, Reply* refusal) const {
  const User* u = _bearer(r);
  if (!u) *refusal = Reply::error(401, QStringLiteral("Please sign in again."), QStringLiteral("UNAUTHORIZED"));
  return u;
}

QVariantMap FakeService::_shopReply(const Shop& shop) const {
  QVariantMap m = shop.profile;
  m.insert(QStringLiteral("name"), shop.name);
  if (!m.contains(QStringLiteral("profile_updated_at"))) m.insert(QStringLiteral("profile_updated_at"), 0);
  return m;
}

FakeService::Reply FakeService::_push(const Request& r) {
  Reply refusal;
  const User* u = _syncUser(r, &refusal);
  if (!u) return refusal;
  const QVariantMap body = r.jsonMap();
  SyncStore& store = _stores[u->shopId];
  // Rows arrive on the device's clock; the service keeps them on its own.
  const qint64 shift = nowMs() - whole(body.value(QStringLiteral("client_now")));
  QVariantList rejected;
  const QVariantMap changes = body.value(QStringLiteral("changes")).toMap();
  for (auto t = changes.constBegin(); t != changes.constEnd(); ++t) {
    if (!syncedTables().contains(t.key())) continue;
    for (const QVariant& v : t.value().toList()) {
      QVariantMap row = v.toMap();
      const QString uid = row.value(QStringLiteral("uid")).toString();
      if (uid.isEmpty()) continue;
      const QString key = rowKey(t.key(), uid);
      // A planned rejection is used up by the first push of that row. With the row asked for, the
      // reply carries the held copy and the sent one is not stored; without it, the uid is
      // reported and the sent row is stored all the same.
      if (_rejects.contains(key)) {
        const bool withRow = _rejects.take(key);
        QVariantMap entry{{QStringLiteral("table"), t.key()}, {QStringLiteral("uid"), uid}};
        if (withRow) entry.insert(QStringLiteral("row"), syncRow(u->shopId, t.key(), uid));
        rejected.append(entry);
        if (withRow) continue;
      }
      // If the service reads 1000000 and the device says 999000, the shift is 1000, and a row
      // changed at 998500 on the device is stored as 999500.
      row.insert(QStringLiteral("updated_at"), whole(row.value(QStringLiteral("updated_at"))) + shift);
      _store(store, t.key(), row);
    }
  }
  const QVariantMap profile = body.value(QStringLiteral("profile")).toMap();
  if (!profile.isEmpty()) {
    if (Shop* s = shop(u->shopId)) {
      const qint64 at = whole(profile.value(QStringLiteral("updated_at")));
      // Only a strictly newer profile is taken, so sending the same one again changes nothing. The
      // name lives on the shop itself, and the time is stored under profile_updated_at, the key
      // compared here.
      if (at > whole(s->profile.value(QStringLiteral("profile_updated_at")))) {
        for (auto it = profile.constBegin(); it != profile.constEnd(); ++it) {
          if (it.key() == QLatin1String("name")) s->name = it.value().toString();
          else if (it.key() != QLatin1String("updated_at")) s->profile.insert(it.key(), it.value());
        }
        s->profile.insert(QStringLiteral("profile_updated_at"), at);
      }
    }
  }
  return Reply::json(QVariantMap{{QStringLiteral("rejected"), rejected}, {QStringLiteral("server_time"), nowMs()}});
}

FakeService::Reply FakeService::_pull(const Request& r) {
  Reply refusal;
  const User* u = _syncUser(r, &refusal);
  if (!u) return refusal;
  const auto q = r.queryItems();
  const qint64 since = q.value(QStringLiteral("since")).toLongLong();
  int limit = q.value(QStringLiteral("limit")).toInt();
  if (limit <= 0) limit = 2000;
  // The cap can only lower the limit, which makes a client go through several pages even with few
  // rows.
  if (_pageCap > 0) limit = std::min(limit, _pageCap);
  const SyncStore& store = _stores[u->shopId];
  // Lists are gathered apart and put into the reply once: appending through the map would copy a
  // table's whole list for every row.
  QMap<QString, QVariantList> byTable;
  qint64 version = since;
  int sent = 0;
  bool more = false;
  // Starts strictly above the version the client already has; a missing "since" reads as 0 and
  // starts from the beginning.
  for (auto it = store.byVersion.upperBound(since); it != store.byVersion.constEnd(); ++it) {
    // Checked before a row is added, so "more" is true only if a further row exists: with a limit
    // of 3, three rows give false and four give true.
    if (sent == limit) {
      more = true;
      break;
    }
    const StoredRow& row = store.rows[it.value()];
    QVariantMap out;
    // Sends only the keys of the last write, so the receiver has to merge. The uid, time and
    // deleted flag are added because a row can't be placed without them.
    if (_partialRows) {
      for (const QString& k : row.lastKeys) out.insert(k, row.row.value(k));
      for (const char* k : {"uid", "updated_at", "deleted"}) out.insert(QLatin1String(k), row.row.value(QLatin1String(k)));
    } else {
      out = row.row;
    }
    byTable[row.table].append(out);
    version = it.key();
    ++sent;
  }
  // With nothing to send, the client is set to the store's own version, even if it asked from a
  // higher one. Otherwise the version is that of the last row sent, from which the next page goes
  // on.
  if (sent == 0) version = store.version;
  QVariantMap changes;
  for (auto t = byTable.begin(); t != byTable.end(); ++t) changes.insert(t.key(), std::move(t.value()));
  QVariantMap reply{{QStringLiteral("changes"), changes},
                    {QStringLiteral("version"), version},
                    {QStringLiteral("more"), more},
                    {QStringLiteral("server_time"), nowMs()}};
  if (const Shop* s = const_cast<FakeService*>(this)->shop(u->shopId)) reply.insert(QStringLiteral("shop"), _shopReply(*s));
  return Reply::json(reply);
}

FakeService::Reply FakeService::_import(const Request& r) {
  Reply refusal;
  const User* u = _syncUser(r, &refusal);
  if (!u) return refusal;
  const QVariantMap body = r.jsonMap();
  if (body.value(QStringLiteral("mode")).toString() != QLatin1String("merge"))
    return Reply::error(400, QStringLiteral("Unknown import mode."), QStringLiteral("bad_request"));
  const QVariantMap data = body.value(QStringLiteral("data")).toMap();
  if (data.value(QStringLiteral("format")).toString() != QLatin1String("calvora-data"))
    return Reply::error(400, QStringLiteral("This is not a data file of the app."), QStringLiteral("bad_request"));
  SyncStore& store = _stores[u->shopId];
  const QVariantMap tables = data.value(QStringLiteral("tables")).toMap();
  for (auto t = tables.constBegin(); t != tables.constEnd(); ++t) {
    if (!syncedTables().contains(t.key())) continue;
    for (const QVariant& v : t.value().toList()) {
      const QVariantMap row = v.toMap();
      const QString uid = row.value(QStringLiteral("uid")).toString();
      if (uid.isEmpty()) continue;
      // Merge: a newer copy already held stays.
      const auto held = store.rows.constFind(rowKey(t.key(), uid));
      // A held row stays only if it is strictly newer: held at 500, a row of 400 from the file is
      // passed over and one of 500 is merged in. Held deletions follow the same rule.
      if (held != store.rows.constEnd() &&
          whole(held->row.value(QStringLiteral("updated_at"))) > whole(row.value(QStringLiteral("updated_at"))))
        continue;
      _store(store, t.key(), row);
    }
  }
  const QVariantMap profile = data.value(QStringLiteral("shop")).toMap();
  if (Shop* s = shop(u->shopId); s && !profile.isEmpty()) {
    const qint64 at = whole(profile.value(QStringLiteral("profile_updated_at")));
    if (at > whole(s->profile.value(QStringLiteral("profile_updated_at")))) {
      // The file's profile carries profile_updated_at itself, so the loop stores the new time with
      // the other keys and needs no separate step as in _push.
      for (auto it = profile.constBegin(); it != profile.constEnd(); ++it) {
        if (it.key() == QLatin1String("name")) s->name = it.value().toString();
        else s->profile.insert(it.key(), it.value());
      }
    }
  }
  return Reply::json(QVariantMap{{QStringLiteral("ok"), true}, {QStringLiteral("server_time"), nowMs()}});
}

FakeService::Reply FakeService::_catalog(const Request& r) {
  Reply refusal;
  if (!_syncUser(r, &refusal)) return refusal;
  const auto q = r.queryItems();
  const qint64 since = q.value(QStringLiteral("since")).toLongLong();
  int limit = q.value(QStringLiteral("limit")).toInt();
  if (limit <= 0) limit = 2000;
  if (_pageCap > 0) limit = std::min(limit, _pageCap);
  // Both lists share one version order, so the limit counts their rows together and a single
  // cursor serves both.
  QVariantList categories, medicines;
  qint64 cursor = since;
  int sent = 0;
  bool more = false;
  for (auto it = _catalogRows.upperBound(since); it != _catalogRows.constEnd(); ++it) {
    if (sent == limit) {
      more = true;
      break;
    }
    (it->kind == QLatin1String("categories") ? categories : medicines).append(it->row);
    cursor = it.key();
    ++sent;
  }
  // An empty page moves the cursor to the catalogue's current version; a page with rows leaves it
  // at the last one sent.
  if (sent == 0) cursor = _catalogVersion;
  return Reply::json(QVariantMap{{QStringLiteral("categories"), categories},
                                 {QStringLiteral("medicines"), medicines},
                                 {QStringLiteral("cursor"), cursor},
                                 {QStringLiteral("more"), more}});
}

// --- the online books ----------------------------------------------------------------------------

std::optional<FakeService::Reply> FakeService::_books(const Request& r, const QString& path) {
  // The user serves only to give the books a staff name, which is empty when no one is signed in.
  const User* u = _bearer(r);
  // The day comes from nowMs, so stopping the service's clock also fixes the date the books use
  // for a missing one.
  const QString today = QDateTime::fromMSecsSinceEpoch(nowMs()).date().toString(Qt::ISODate);
  const std::optional<FakeBooks::Answer> a =
      _onlineBooks.answer(r.method, path, r.queryItems(), r.jsonMap(), today, u ? u->name : QString());
  // No answer means the path is not one of the books', and _answer goes on to the next group.
  if (!a) return std::nullopt;
  return Reply::json(a->body, a->status);
}
