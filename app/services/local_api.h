#pragma once
#include <QFuture>
#include <QString>
#include <QVariant>

#include "core/values.h"

class RouteTable;

// The in-process server of the shop's business paths ("/medicines", "/sales/<uid>", ...): one
// table of the rows that each area of the repository registers, answered by RouteTable (rights
// from Session on the user-interface thread, the work on the database worker).
class LocalApi {
public:
  // The first segment is one of the local ones.
  static bool handles(const QString& path);

  static QFuture<QVariant> get(const QString& path, const Query& query = {});
  static QFuture<QVariant> post(const QString& path, const QVariant& body = {});
  static QFuture<QVariant> put(const QString& path, const QVariant& body);
  static QFuture<QVariant> del(const QString& path);

  static const RouteTable& table();
};
