#pragma once

#include <QFuture>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QPromise>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

#include "core/api_exception.h"
#include "core/values.h"

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;


// The online service's protocol: base address, bearer token, time-outs, retries, and how a reply
// is decoded and judged. ApiClient routes the paths that the online service answers here.
// User-interface thread only. Every future fails with ApiException for a refusal.
class RemoteApi : public QObject {
  Q_OBJECT
public:
  static RemoteApi& instance();

  // The online service, whatever the first segment.
  QFuture<QVariant> remoteGet(const QString& path, const Query& query = {});
  QFuture<QVariant> remotePost(const QString& path, const QVariant& body = {});
  QFuture<QVariant> remotePut(const QString& path, const QVariant& body);
  QFuture<QVariant> remoteDelete(const QString& path);
  QFuture<QVariant> postMultipart(const QString& path, const QMap<QString, QString>& fields,
                                  const QByteArray& fileBytes = {}, const QString& fileName = {});
  // POSTs the JSON document in the file at filePath, read from the file while it is sent, in one
  // attempt of at most timeoutMs; progress hears of the bytes sent and the whole.
  QFuture<QVariant> postJsonFile(const QString& path, const QString& filePath, int timeoutMs,
                                 std::function<void(qint64, qint64)> progress = {});
  // Never fails; completes when the answer came or the attempt failed.
  QFuture<void> revoke(const QString& token);

  QString token() const { return _token; }
  void setToken(const QString& token) { _token = token; }
  bool hasToken() const { return !_token.isEmpty(); }

  // Called with the refusal when the online service answers 401 to a request that carried the
  // token held now; a late 401 of a token that has since been replaced calls nothing.
  std::function<void(const ApiException&)> onAuthLost;

  // Base address of the online service (build setting CALVORA_API_BASE, overridable by the
  // environment variable of the same name), without "/api".
  static QString baseAddress();
  // Splits a "?query" off a path and merges it under the given query (the given map wins).
  static QPair<QString, Query> _split(const QString& path, const Query& query);
  static QString firstSegment(const QString& path);

  QNetworkAccessManager* network();

  // Time limit of one attempt and the pause before a retry, in milliseconds; tests shorten them.
  struct Timeouts {
    int request = 25000;
    int multipart = 90000;
    int revoke = 8000;
    int retryWait = 600;
  };
  static Timeouts timeouts();
  static void setTimeouts(const Timeouts& t);

  // The most bytes one reply may hold once decompressed; a longer reply fails while it is being
  // read and its bytes are freed. Far above any real page.
  static constexpr qint64 maxReplyBytes = 64LL * 1024 * 1024;
  // Replies at least this long are decoded on a worker thread, so the window keeps answering.
  static constexpr qsizetype offThreadDecodeBytes = 64 * 1024;

  // The pieces the sync engine builds its own requests from.
  // URL of a path under the base and "/api"; entries with an empty value are left out of the
  // query. Throws ApiException ("network") when the base address may not carry requests, and
  // ("bad_request") for a path with "." or ".." segments, which would leave "/api".
  static QUrl _uri(const QString& path, const Query& query = {});
  QList<QPair<QByteArray, QByteArray>> _headers(bool jsonBody) const;
  // A request for url with _headers(jsonBody); throws ApiException ("network") for an address
  // that would expose the token (plain http to anything but this computer, another host).
  QNetworkRequest _request(const QUrl& url, bool jsonBody) const;
  // Starts one attempt; called again for a retry. May throw ApiException.
  using Starter = std::function<QNetworkReply*(QNetworkAccessManager&)>;
  // Runs start with up to `retries` retries after a time-out or transport failure, each attempt
  // limited to timeoutMs (0: the request time-out), then decodes and judges the reply; a 401
  // to the token held now runs onAuthLost unless authHook is false.
  QFuture<QVariant> _send(Starter start, int retries = 0, int timeoutMs = 0, bool authHook = true);

  static QString _statusMessage(int status);
  // The refusal for a reply outside 200..299 with its decoded body.
  static ApiException _refusal(int status, const QVariant& decoded);
  // An empty body or JSON null: an invalid QVariant. Objects become QVariantMap, arrays
  // QVariantList, null inside them an invalid QVariant. A body that is not JSON at all (a sign-in
  // page of the network in between, a cut reply) gives nothing.
  static std::optional<QVariant> _decode(const QByteArray& body);
  // JSON text of a body; nothing gives "{}".
  static QByteArray _encode(const QVariant& body);
  static bool isLoopbackHost(const QString& host);

private:
  explicit RemoteApi(QObject* parent = nullptr);
  using Promise = std::shared_ptr<QPromise<QVariant>>;
  struct Plan {
    Starter start;
    int retries = 0;
    int timeoutMs = 0;
    bool authHook = true;
    // The token the request carries: a 401 speaks of this token only.
    QString token;
  };
  void _attempt(Promise promise, std::shared_ptr<const Plan> plan, int attempt);
  void _judge(const Promise& promise, const Plan& plan, int status, const std::optional<QVariant>& decoded);
  QString _token;
  QNetworkAccessManager* _nam = nullptr;
};
