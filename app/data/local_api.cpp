/*
 * Sorts request paths by their first segment and answers the four request verbs with one shared
 * failure. That failure travels inside the returned future, so a caller meets it when it takes the
 * result and not as a throw from the call itself.
 */
#include "data/local_api.h"

#include <QSet>

bool LocalApi::handles(const QString& path) {
  // Built once, on the first call. Entries match whole segments, so "supplier-payments" needs its
  // own beside "suppliers".
  static const QSet<QString> first{
      QStringLiteral("dashboard"), QStringLiteral("reports"),     QStringLiteral("categories"),
      QStringLiteral("products"),  QStringLiteral("top-sellers"), QStringLiteral("medicines"),
      QStringLiteral("inventory"), QStringLiteral("customers"),   QStringLiteral("sales"),
      QStringLiteral("payments"),  QStringLiteral("quotations"),  QStringLiteral("suppliers"),
      QStringLiteral("supplier-payments"), QStringLiteral("purchases")};
  return first.contains(ApiClient::firstSegment(path));
}

static QFuture<QVariant> notFound() {
  return QtFuture::makeExceptionalFuture<QVariant>(ApiException::notFound(QStringLiteral("Not found.")));
}

QFuture<QVariant> LocalApi::get(const QString&, const Query&) { return notFound(); }
QFuture<QVariant> LocalApi::post(const QString&, const QVariant&) { return notFound(); }
QFuture<QVariant> LocalApi::put(const QString&, const QVariant&) { return notFound(); }
QFuture<QVariant> LocalApi::del(const QString&) { return notFound(); }
