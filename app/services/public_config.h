#pragma once
#include <QFuture>

#include "core/values.h"

// The online service's public settings, fetched afresh on every load.
class PublicConfig {
public:
  static QFuture<Row> load();
  // The registration asks for an e-mail code when this is on.
  static bool emailVerify(const Row& config);
};
