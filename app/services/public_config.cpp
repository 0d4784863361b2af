/*
 * Fetches the public settings from the online service as a map and reads the e-mail verification
 * switch from it.
 */
#include "services/public_config.h"

#include "net/remote_api.h"

QFuture<Row> PublicConfig::load() {
  return RemoteApi::instance().remoteGet(QStringLiteral("/public/config")).then(&RemoteApi::instance(), [](const QVariant& v) {
    return asMap(v);
  });
}

bool PublicConfig::emailVerify(const Row& config) { return asBool(config.value(QStringLiteral("email_verify"))); }
