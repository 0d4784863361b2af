#pragma once
#include <QTest>
#include <QVariant>
#include <memory>

#include "core/values.h"
#include "services/session.h"
#include "services/token_store.h"
#include "support/future_wait.h"
#include "sync/sync_service.h"

// A signed-out session that keeps its token in memory, with the sync service at rest.
inline void startSignedOut() {
  Session::instance()._resetForTest();
  Session::instance().setTokenStore(std::make_unique<MemoryTokenStore>());
  SyncService::instance()._resetForTest();
}

// Waits until the sync work that a sign-in started is over, then signs out.
inline void endSession() {
  QTRY_VERIFY_WITH_TIMEOUT(!SyncService::instance().running() && !SyncService::instance().catalogRunning(), 10000);
  SyncService::instance()._resetForTest();
  Session::instance()._resetForTest();
}

// Signs in a user of this role to an offline shop, with this stored rights list (none when
// perms is invalid).
inline void signInAs(const QString& role, const QVariant& perms = {}) {
  QVariantMap user{{"name", "Ali"}, {"email", "ali@example.com"}, {"role", role}};
  if (perms.isValid()) user.insert("perms", perms);
  const Row reply{{"token", "tok"},
                  {"user", user},
                  {"shop", QVariantMap{{"id", "shop-1"}, {"name", "Shifa"}, {"mode", "offline"}}}};
  QFuture<void> f = Session::instance().acceptSignIn(reply);
  QVERIFY(finish(f));
  QVERIFY(!failed(f));
  QCOMPARE(Session::instance().role(), role);
}
