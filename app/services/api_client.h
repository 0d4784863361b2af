#pragma once
#include <QFuture>
#include <QString>
#include <QVariant>

#include "net/remote_api.h"

// The single request client of the screens: the first segment of a request path decides
// whether the local service, the accounts router or the online service (RemoteApi) answers.
// User-interface thread only. Every future fails with ApiException for a refusal.
class ApiClient {
public:
  static ApiClient& instance();

  QFuture<QVariant> get(const QString& path, const Query& query = {});
  QFuture<QVariant> post(const QString& path, const QVariant& body = {});
  QFuture<QVariant> put(const QString& path, const QVariant& body);
  QFuture<QVariant> del(const QString& path);
  // Always the online service: text fields and, when bytes are given, one file part.
  QFuture<QVariant> postMultipart(const QString& path, const QMap<QString, QString>& fields,
                                  const QByteArray& fileBytes = {}, const QString& fileName = {});

private:
  ApiClient() = default;
};
