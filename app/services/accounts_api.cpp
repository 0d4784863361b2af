#include "services/accounts_api.h"

#include "data/app_db.h"
#include "data/repo/frame.h"

static QStringList segments(const QString& path) {
  return path.section(QLatin1Char('?'), 0, 0).split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

static QFuture<QVariant> notFound() {
  return QtFuture::makeExceptionalFuture<QVariant>(ApiException::notFound(QStringLiteral("Not found.")));
}

bool AccountsApi::handles(const QString& path) {
  const QString first = RemoteApi::firstSegment(path);
  return first == QLatin1String("accounts") || first == QLatin1String("money-accounts");
}

QFuture<QVariant> AccountsApi::get(const QString& path, const Query&) {
  if (segments(path) == QStringList{QStringLiteral("money-accounts")})
    return AppDb::run([] { return QVariant(Repo::moneyAccounts()); });
  return notFound();
}

QFuture<QVariant> AccountsApi::post(const QString&, const QVariant&) { return notFound(); }
QFuture<QVariant> AccountsApi::put(const QString&, const QVariant&) { return notFound(); }
QFuture<QVariant> AccountsApi::del(const QString&) { return notFound(); }
