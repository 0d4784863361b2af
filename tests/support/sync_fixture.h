#pragma once
#include <QTest>
#include <QVariant>
#include <memory>

#include "core/clock.h"
#include "core/values.h"
#include "data/app_db.h"
#include "net/remote_api.h"
#include "services/session.h"
#include "services/token_store.h"
#include "support/fake_service.h"
#include "support/future_wait.h"
#include "support/temp_db.h"
#include "sync/sync_service.h"

// A device of an online shop signed in to the fake service, with the sync service at rest: the
// test starts the runs itself (start() is the first run, sync() the next ones).
struct SyncDevice {
  FakeService& service;
  QString email;
  QString shopId;
  std::unique_ptr<TempDb> db = std::make_unique<TempDb>();

  SyncDevice(FakeService& svc, const QString& ownerEmail) : service(svc), email(ownerEmail) {
    shopId = service.user(email)->shopId;
  }

  // Signs in with this role; the account is kept as offline so that the sign-in itself starts
  // no run.
  void signIn(const QString& role = QStringLiteral("owner")) {
    Session::instance()._resetForTest();
    Session::instance().setTokenStore(std::make_unique<MemoryTokenStore>());
    SyncService::instance()._resetForTest();
    const Row reply{{"token", service.issueToken(email)},
                    {"user", QVariantMap{{"name", "Ali"}, {"email", email}, {"role", role}}},
                    {"shop", QVariantMap{{"id", shopId}, {"name", "Shifa"}, {"mode", "offline"}}}};
    QFuture<void> f = Session::instance().acceptSignIn(reply);
    QVERIFY(finish(f));
    QVERIFY(!failed(f));
    QTRY_VERIFY(!SyncService::instance().catalogRunning());
  }

  // Makes this device the one the program works on (its own database folder).
  void use() { AppDb::setFolder(db->path()); }
};

// Waits until the service has no run or catalogue pull in progress.
inline void syncSettled() {
  QTRY_VERIFY_WITH_TIMEOUT(!SyncService::instance().running() && !SyncService::instance().catalogRunning(), 15000);
}

// Runs fn on the database worker and returns its number.
inline qint64 dbCount(const QString& sql, const QVariantList& args = {}) {
  return onDb([sql, args](Db& db) { return db.scalar(sql, args).toLongLong(); });
}
