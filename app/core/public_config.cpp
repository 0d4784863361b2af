/*
 * Fetches the server's public configuration as a Row, converted on the ApiClient's thread, and
 * reads the email verification flag from it.
 */
#include "core/public_config.h"

#include "core/api_client.h"

QFuture<Row> PublicConfig::load() {
  return ApiClient::instance().remoteGet(QStringLiteral("/public/config")).then(&ApiClient::instance(), [](const QVariant& v) {
    return asMap(v);
  });
}

bool PublicConfig::emailVerify(const Row& config) { return asBool(config.value(QStringLiteral("email_verify"))); }
