#pragma once
#include <QFuture>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>

#include "core/api_exception.h"

class QNetworkAccessManager;
class QNetworkRequest;

using Query = QMap<QString, QString>;

// The single request client: every screen asks it with a request path; the first path segment
// decides whether the local service, the accounts router or the online service answers.
// User-interface thread only. Every future fails with ApiException for a refusal.
class ApiClient : public QObject {
  Q_OBJECT
public:
  static ApiClient& instance();

  QFuture<QVariant> get(const QString& path, const Query& query = {});
  QFuture<QVariant> post(const QString& path, const QVariant& body = {});
  QFuture<QVariant> put(const QString& path, const QVariant& body);
  QFuture<QVariant> del(const QString& path);

  // The online service, whatever the first segment.
  QFuture<QVariant> remoteGet(const QString& path, const Query& query = {});
  QFuture<QVariant> remotePost(const QString& path, const QVariant& body = {});
  QFuture<QVariant> remotePut(const QString& path, const QVariant& body);
  QFuture<QVariant> remoteDelete(const QString& path);
  QFuture<QVariant> postMultipart(const QString& path, const QMap<QString, QString>& fields,
                                  const QByteArray& fileBytes = {}, const QString& fileName = {});
  // Never fails; completes when the answer came or the attempt failed.
  QFuture<void> revoke(const QString& token);

  QString token() const { return _token; }
  void setToken(const QString& token) { _token = token; }
  bool hasToken() const { return !_token.isEmpty(); }

  // Called with the refusal when the online service answers 401 while a token is held.
  std::function<void(const ApiException&)> onAuthLost;

  // Base address of the online service (build setting CALVORA_API_BASE, overridable by the
  // environment variable of the same name), without "/api".
  static QString baseAddress();
  // Splits a "?query" off a path and merges it under the given query (the given map wins).
  static QPair<QString, Query> _split(const QString& path, const Query& query);
  static QString firstSegment(const QString& path);

  QNetworkAccessManager* network();

private:
  explicit ApiClient(QObject* parent = nullptr);
  QString _token;
  QNetworkAccessManager* _nam = nullptr;
};
