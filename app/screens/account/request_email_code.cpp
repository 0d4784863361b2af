/*
 * Trims the address but not the purpose, and drops the reply in a continuation that failures skip
 * on their way to the caller.
 */
#include "screens/account/request_email_code.h"

#include <QVariantMap>

#include "net/remote_api.h"

QFuture<void> requestEmailCode(const QString& email, const QString& purpose) {
  const QVariantMap body{{QStringLiteral("email"), email.trimmed()}, {QStringLiteral("purpose"), purpose}};
  return RemoteApi::instance().remotePost(QStringLiteral("/auth/email-code"), body).then([](const QVariant&) {});
}
