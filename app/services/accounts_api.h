#pragma once
#include <QFuture>
#include <QString>
#include <QVariant>

#include "net/remote_api.h"

// The accounts router: the paths of the shop's books ("accounts", "money-accounts").
class AccountsApi {
public:
  static bool handles(const QString& path);
  static QFuture<QVariant> get(const QString& path, const Query& query);
  static QFuture<QVariant> post(const QString& path, const QVariant& body);
  static QFuture<QVariant> put(const QString& path, const QVariant& body);
  static QFuture<QVariant> del(const QString& path);
};
