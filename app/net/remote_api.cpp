#include "net/remote_api.h"

#include <QFile>
#include <QHostAddress>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include "core/build_config.h"
#include "core/values.h"

namespace {

RemoteApi::Timeouts gTimeouts;

const QString kTooSlow = QStringLiteral("The server is taking too long to answer. Please try again.");
const QString kNoNetwork = QStringLiteral("No internet connection. Check your network and try again.");
const QString kUnsafeBase = QStringLiteral(
    "The online service address is not secure, so nothing was sent. Please contact support.");
const QString kTooLarge =
    QStringLiteral("The server sent more data than this program can take. Please try again or contact support.");
const QString kUnreadable = QStringLiteral("The server's answer could not be read. Please try again.");
const QString kBadPath = QStringLiteral("This request cannot be sent. Please contact support.");

ApiException networkFailure(const QString& message) { return ApiException(message, QStringLiteral("network"), 0); }

QVariant fromJson(const QJsonValue& v) {
  switch (v.type()) {
    case QJsonValue::Object: {
      QVariantMap m;
      const QJsonObject o = v.toObject();
      for (auto it = o.begin(); it != o.end(); ++it) m.insert(it.key(), fromJson(it.value()));
      return m;
    }
    case QJsonValue::Array: {
      QVariantList l;
      for (const QJsonValue& e : v.toArray()) l.append(fromJson(e));
      return l;
    }
    case QJsonValue::Null:
    case QJsonValue::Undefined:
      return {};
    default:
      return v.toVariant();
  }
}

// Decodes a %XX / "+" encoded query component.
QString queryDecode(const QString& part) {
  QByteArray bytes = part.toUtf8();
  bytes.replace('+', ' ');
  return QString::fromUtf8(QByteArray::fromPercentEncoding(bytes));
}

}  // namespace

RemoteApi& RemoteApi::instance() {
  // Lives as long as the process; never destroyed, so no late teardown after the application.
  static RemoteApi* client = new RemoteApi();
  return *client;
}

RemoteApi::RemoteApi(QObject* parent) : QObject(parent) {}

QNetworkAccessManager* RemoteApi::network() {
  if (!_nam) {
    _nam = new QNetworkAccessManager(this);
    // A redirect to another host would carry the bearer token there.
    _nam->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
    _nam->setCookieJar(nullptr);
  }
  return _nam;
}

RemoteApi::Timeouts RemoteApi::timeouts() { return gTimeouts; }
void RemoteApi::setTimeouts(const Timeouts& t) { gTimeouts = t; }

// --- paths -----------------------------------------------------------------------------------

QString RemoteApi::baseAddress() {
  QString base = qEnvironmentVariable("CALVORA_API_BASE").trimmed();
  if (base.isEmpty()) base = QStringLiteral(CALVORA_API_BASE_DEFAULT);
  while (base.endsWith(QLatin1Char('/'))) base.chop(1);
  return base;
}

QPair<QString, Query> RemoteApi::_split(const QString& path, const Query& query) {
  const qsizetype q = path.indexOf(QLatin1Char('?'));
  if (q < 0) return {path, query};
  Query merged;
  const QStringList pairs = path.mid(q + 1).split(QLatin1Char('&'), Qt::SkipEmptyParts);
  for (const QString& pair : pairs) {
    const qsizetype eq = pair.indexOf(QLatin1Char('='));
    if (eq < 0) merged.insert(queryDecode(pair), QString());
    else merged.insert(queryDecode(pair.left(eq)), queryDecode(pair.mid(eq + 1)));
  }
  for (auto it = query.begin(); it != query.end(); ++it) merged.insert(it.key(), it.value());
  return {path.left(q), merged};
}

QString RemoteApi::firstSegment(const QString& path) {
  const QStringList parts = path.section(QLatin1Char('?'), 0, 0).split(QLatin1Char('/'), Qt::SkipEmptyParts);
  return parts.isEmpty() ? QString() : parts.first();
}

// --- the online service ------------------------------------------------------------------------

bool RemoteApi::isLoopbackHost(const QString& host) {
  if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
  const QHostAddress address(host);
  return !address.isNull() && address.isLoopback();
}

QUrl RemoteApi::_uri(const QString& path, const Query& query) {
  const QString base = baseAddress();
  // A "." or ".." segment, written plainly or percent-encoded, would climb out of "/api" with
  // the bearer token.
  for (const QString& segment : path.split(QLatin1Char('/'))) {
    const QString plain = QUrl::fromPercentEncoding(segment.toUtf8()).trimmed();
    if (plain == QLatin1String(".") || plain == QLatin1String(".."))
      throw ApiException(kBadPath, QStringLiteral("bad_request"), 0);
  }
  QString p = path;
  if (!p.startsWith(QLatin1Char('/'))) p.prepend(QLatin1Char('/'));
  QUrl url(base + QStringLiteral("/api") + p);
  const QUrl baseUrl(base);
  // The path must not lead anywhere but the service itself.
  if (!url.isValid() || !baseUrl.isValid() || url.host() != baseUrl.host() || url.port() != baseUrl.port() ||
      url.scheme() != baseUrl.scheme())
    throw networkFailure(kUnsafeBase);
  QStringList parts;
  for (auto it = query.begin(); it != query.end(); ++it) {
    if (it.value().isEmpty()) continue;
    parts << QString::fromLatin1(QUrl::toPercentEncoding(it.key()) + '=' + QUrl::toPercentEncoding(it.value()));
  }
  if (!parts.isEmpty()) url.setQuery(parts.join(QLatin1Char('&')), QUrl::StrictMode);
  return url;
}

QList<QPair<QByteArray, QByteArray>> RemoteApi::_headers(bool jsonBody) const {
  QList<QPair<QByteArray, QByteArray>> h{{"Accept", "application/json"}, {"X-Client", "clv-mobile/2"}};
  if (hasToken()) h.append(qMakePair(QByteArray("Authorization"), "Bearer " + _token.toUtf8()));
  if (jsonBody) h.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
  return h;
}

static void checkSafe(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  const bool ok = url.isValid() && !url.host().isEmpty() &&
                  (scheme == QLatin1String("https") ||
                   (scheme == QLatin1String("http") && RemoteApi::isLoopbackHost(url.host())));
  if (!ok) throw networkFailure(kUnsafeBase);
}

static QNetworkRequest bareRequest(const QUrl& url) {
  checkSafe(url);
  QNetworkRequest r(url);
  // No cookies: the protocol keeps no state between requests.
  r.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
  r.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
  r.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  r.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
  // Qt's own check of a compressed reply's ratio starts where the reply limit ends; below it the
  // bytes are counted as they are read.
  r.setDecompressedSafetyCheckThreshold(RemoteApi::maxReplyBytes);
  return r;
}

QNetworkRequest RemoteApi::_request(const QUrl& url, bool jsonBody) const {
  QNetworkRequest r = bareRequest(url);
  for (const auto& [name, value] : _headers(jsonBody)) r.setRawHeader(name, value);
  return r;
}

// Loopback addresses (tests, local development) never go through a proxy.
static QNetworkAccessManager& managerFor(QNetworkAccessManager& nam, const QUrl& url) {
  const auto type = RemoteApi::isLoopbackHost(url.host()) ? QNetworkProxy::NoProxy : QNetworkProxy::DefaultProxy;
  if (nam.proxy().type() != type) nam.setProxy(QNetworkProxy(type));
  return nam;
}

QFuture<QVariant> RemoteApi::remoteGet(const QString& path, const Query& query) {
  return _send(
      [this, path, query](QNetworkAccessManager& nam) {
        const auto [p, q] = _split(path, query);
        const QNetworkRequest r = _request(_uri(p, q), false);
        return managerFor(nam, r.url()).get(r);
      },
      1);
}

QFuture<QVariant> RemoteApi::remotePost(const QString& path, const QVariant& body) {
  return _send([this, path, body](QNetworkAccessManager& nam) {
    const QNetworkRequest r = _request(_uri(path), true);
    return managerFor(nam, r.url()).post(r, _encode(body));
  });
}

QFuture<QVariant> RemoteApi::remotePut(const QString& path, const QVariant& body) {
  return _send([this, path, body](QNetworkAccessManager& nam) {
    const QNetworkRequest r = _request(_uri(path), true);
    return managerFor(nam, r.url()).put(r, _encode(body));
  });
}

QFuture<QVariant> RemoteApi::remoteDelete(const QString& path) {
  return _send([this, path](QNetworkAccessManager& nam) {
    const QNetworkRequest r = _request(_uri(path), false);
    return managerFor(nam, r.url()).deleteResource(r);
  });
}

// A quote or line break in a name would end the part's header early.
static QString headerSafe(QString name) {
  for (QChar& c : name)
    if (c == QLatin1Char('"') || c == QLatin1Char('\\') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
      c = QLatin1Char('_');
  return name;
}

QFuture<QVariant> RemoteApi::postMultipart(const QString& path, const QMap<QString, QString>& fields,
                                           const QByteArray& fileBytes, const QString& fileName) {
  return _send(
      [this, path, fields, fileBytes, fileName](QNetworkAccessManager& nam) {
        const QNetworkRequest r = _request(_uri(path), false);
        auto* multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        for (auto it = fields.begin(); it != fields.end(); ++it) {
          QHttpPart part;
          part.setHeader(QNetworkRequest::ContentDispositionHeader,
                         QStringLiteral("form-data; name=\"%1\"").arg(headerSafe(it.key())));
          part.setBody(it.value().toUtf8());
          multi->append(part);
        }
        if (!fileBytes.isEmpty()) {
          const QString name = fileName.trimmed().isEmpty() ? QStringLiteral("screenshot.jpg") : headerSafe(fileName);
          QHttpPart file;
          file.setHeader(QNetworkRequest::ContentDispositionHeader,
                         QStringLiteral("form-data; name=\"files\"; filename=\"%1\"").arg(name));
          file.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/octet-stream"));
          file.setBody(fileBytes);
          multi->append(file);
        }
        QNetworkReply* reply = managerFor(nam, r.url()).post(r, multi);
        multi->setParent(reply);
        return reply;
      },
      0, gTimeouts.multipart);
}

QFuture<QVariant> RemoteApi::postJsonFile(const QString& path, const QString& filePath, int timeoutMs,
                                          std::function<void(qint64, qint64)> progress) {
  return _send(
      [this, path, filePath, progress](QNetworkAccessManager& nam) {
        const QNetworkRequest r = _request(_uri(path), true);
        auto file = std::make_unique<QFile>(filePath);
        if (!file->open(QIODevice::ReadOnly))
          throw ApiException(QStringLiteral("Could not read the data to send: %1").arg(file->errorString()),
                             QStringLiteral("error"), 0);
        QNetworkReply* reply = managerFor(nam, r.url()).post(r, file.get());
        file.release()->setParent(reply);
        if (progress) connect(reply, &QNetworkReply::uploadProgress, reply, progress);
        return reply;
      },
      0, timeoutMs);
}

QFuture<void> RemoteApi::revoke(const QString& token) {
  QFuture<QVariant> sent = _send(
      [token](QNetworkAccessManager& nam) {
        QNetworkRequest r = bareRequest(_uri(QStringLiteral("/auth/logout")));
        r.setRawHeader("Accept", "application/json");
        r.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        // A custom verb without data: no body and no content type.
        return managerFor(nam, r.url()).sendCustomRequest(r, "POST");
      },
      0, gTimeouts.revoke, false);
  return sent.then(this, [](QVariant) {}).onFailed(this, [] {});
}

// --- one request -------------------------------------------------------------------------------

QFuture<QVariant> RemoteApi::_send(Starter start, int retries, int timeoutMs, bool authHook) {
  auto promise = std::make_shared<QPromise<QVariant>>();
  QFuture<QVariant> future = promise->future();
  promise->start();
  auto send = [this, promise, start = std::move(start), retries, timeoutMs, authHook] {
    auto plan = std::make_shared<Plan>(Plan{start, retries, timeoutMs > 0 ? timeoutMs : gTimeouts.request, authHook, _token});
    _attempt(promise, plan, 0);
  };
  // A continuation without a context runs on whichever thread finished the work before it: such
  // a request is sent from the client's own thread, where its network, timers and retries live
  // (a network made on a passing thread and then used by a retry here does not survive it).
  if (QThread::currentThread() == thread()) send();
  else QMetaObject::invokeMethod(this, send, Qt::QueuedConnection);
  return future;
}

static bool transportFailure(QNetworkReply::NetworkError e) {
  // A redirect that is not followed (another origin) is a reply: judged by its status.
  if (e == QNetworkReply::InsecureRedirectError || e == QNetworkReply::TooManyRedirectsError) return false;
  // Connection and proxy errors, and replies that are not HTTP at all; the errors Qt makes
  // from an HTTP status are judged by the status instead.
  return (e > QNetworkReply::NoError && e < QNetworkReply::ContentAccessDenied) ||
         e == QNetworkReply::ProtocolUnknownError || e == QNetworkReply::ProtocolFailure;
}

void RemoteApi::_attempt(Promise promise, std::shared_ptr<const Plan> plan, int attempt) {
  QNetworkReply* reply = nullptr;
  try {
    reply = plan->start(*network());
  } catch (const ApiException& e) {
    promise->setException(e);
    promise->finish();
    return;
  } catch (...) {
    promise->setException(std::current_exception());
    promise->finish();
    return;
  }
  // The reply is read as it arrives, so that one longer than the limit stops at the limit
  // instead of growing in memory until the end.
  struct Read {
    bool timedOut = false;
    bool tooLarge = false;
    QByteArray body;
  };
  auto read = std::make_shared<Read>();
  const qint64 limit = maxReplyBytes;
  auto* timer = new QTimer(reply);
  timer->setSingleShot(true);
  connect(timer, &QTimer::timeout, reply, [reply, read] {
    read->timedOut = true;
    reply->abort();
  });
  timer->start(plan->timeoutMs);
  auto refuseLarge = [reply, read] {
    read->tooLarge = true;
    read->body = QByteArray();
    reply->abort();
  };
  connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, limit, refuseLarge] {
    bool known = false;
    const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
    // A compressed reply's length says nothing of its decompressed size; that is counted below.
    if (known && length > limit && reply->rawHeader("Content-Encoding").isEmpty()) refuseLarge();
  });
  connect(reply, &QIODevice::readyRead, reply, [reply, read, limit, refuseLarge] {
    if (read->tooLarge) return;
    if (read->body.size() + reply->bytesAvailable() > limit) return refuseLarge();
    read->body += reply->readAll();
  });

  connect(reply, &QNetworkReply::finished, this, [=, this] {
    timer->stop();
    reply->deleteLater();
    if (read->tooLarge) {
      promise->setException(networkFailure(kTooLarge));
      promise->finish();
      return;
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (read->timedOut || status <= 0 || transportFailure(reply->error())) {
      if (attempt < plan->retries) {
        QTimer::singleShot(gTimeouts.retryWait, this, [=, this] { _attempt(promise, plan, attempt + 1); });
        return;
      }
      promise->setException(networkFailure(read->timedOut ? kTooSlow : kNoNetwork));
      promise->finish();
      return;
    }
    QByteArray body = std::move(read->body);
    body += reply->readAll();
    if (status >= 200 && status <= 299 && reply->error() != QNetworkReply::NoError) {
      // Qt's check of a compressed reply starts at the limit, so a decompression it stopped is
      // one that grew past it; any other error leaves a reply that must not pass for whole.
      const bool decompression =
          reply->error() == QNetworkReply::UnknownContentError && !reply->rawHeader("Content-Encoding").isEmpty();
      promise->setException(networkFailure(decompression || body.size() > limit ? kTooLarge : kUnreadable));
      promise->finish();
      return;
    }
    if (body.size() > limit) {
      promise->setException(networkFailure(kTooLarge));
      promise->finish();
      return;
    }
    if (body.size() < offThreadDecodeBytes) {
      _judge(promise, *plan, status, _decode(body));
      return;
    }
    QtConcurrent::run([body = std::move(body)] { return _decode(body); })
        .then(this, [this, promise, plan, status](const std::optional<QVariant>& decoded) {
          _judge(promise, *plan, status, decoded);
        });
  });
}

void RemoteApi::_judge(const Promise& promise, const Plan& plan, int status, const std::optional<QVariant>& decoded) {
  if (status >= 200 && status <= 299) {
    // The service answers in JSON only: a page of something else that says 200 (a network's
    // sign-in page, a proxy's notice) is not its answer, and taking it as an empty one would
    // store cursors and marks it never gave.
    if (!decoded) {
      promise->setException(networkFailure(kUnreadable));
    } else {
      promise->addResult(*decoded);
    }
    promise->finish();
    return;
  }
  const ApiException e = _refusal(status, decoded.value_or(QVariant()));
  // A 401 speaks of the token the request carried; the user who signed in since keeps theirs.
  if (status == 401 && plan.authHook && hasToken() && plan.token == _token && onAuthLost) onAuthLost(e);
  promise->setException(e);
  promise->finish();
}

QString RemoteApi::_statusMessage(int status) {
  if (status == 404) return QStringLiteral("Not found.");
  if (status == 429) return QStringLiteral("Too many requests. Please wait a moment.");
  if (status < 500) return QStringLiteral("Something went wrong (error %1). Please try again.").arg(status);
  return QStringLiteral("The server had a problem. Please try again shortly.");
}

ApiException RemoteApi::_refusal(int status, const QVariant& decoded) {
  QString message;
  QString code;
  if (decoded.typeId() == QMetaType::QVariantMap) {
    const QVariantMap m = decoded.toMap();
    const QVariant msg = m.value(QStringLiteral("message"));
    if (msg.typeId() == QMetaType::QVariantList) {
      const QVariantList l = msg.toList();
      if (!l.isEmpty()) message = asStr(l.first());
    } else if (msg.typeId() == QMetaType::QString) {
      message = msg.toString();
    }
    const QVariant c = m.value(QStringLiteral("code"));
    if (c.typeId() == QMetaType::QString) code = c.toString();
  }
  // A blank message would leave the person with an empty error.
  if (message.trimmed().isEmpty()) message = _statusMessage(status);
  if (code.isEmpty()) code = QStringLiteral("http_%1").arg(status);
  return ApiException(message, code, status);
}

std::optional<QVariant> RemoteApi::_decode(const QByteArray& body) {
  // JSON parsing checks the UTF-8 itself; objects and lists are read as they are, and only a bare
  // value (a number, a text, true) is wrapped in a list, so a large reply is not copied.
  qsizetype first = 0;
  while (first < body.size() && QChar::isSpace(uchar(body.at(first)))) ++first;
  if (first == body.size()) return QVariant();
  const bool bare = body.at(first) != '{' && body.at(first) != '[';
  QJsonParseError err;
  const QJsonDocument doc = QJsonDocument::fromJson(bare ? "[" + body + "]" : body, &err);
  if (err.error != QJsonParseError::NoError) return std::nullopt;
  if (bare) {
    if (!doc.isArray() || doc.array().size() != 1) return std::nullopt;
    return fromJson(doc.array().first());
  }
  return doc.isObject() ? fromJson(doc.object()) : fromJson(doc.array());
}

QByteArray RemoteApi::_encode(const QVariant& body) {
  if (!body.isValid() || body.isNull()) return QByteArrayLiteral("{}");
  const QJsonValue v = QJsonValue::fromVariant(body);
  if (v.isObject()) return QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact);
  if (v.isArray()) return QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact);
  // A bare value: write it inside a list and drop the brackets.
  const QByteArray wrapped = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
  return wrapped.mid(1, wrapped.size() - 2);
}
