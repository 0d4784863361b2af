#include <QCoreApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <cstdio>

#include "data/app_db.h"
#include "data/db.h"
#include "net/remote_api.h"
#include "support/fake_service.h"
#include "support/future_wait.h"
#include "support/temp_db.h"
#include "sync/sync_service.h"

// A device pulling a large shop is killed at random moments; each time its database must be
// whole, hold exactly the service's rows up to the cursor it stored, and go on from there.
// The device runs in a child process: this same program started with CALVORA_PULL_CHILD.

namespace {
QString S(const char* s) { return QString::fromLatin1(s); }

// The child: one sync run of the device in CALVORA_CHILD_FOLDER, then out.
int childMain(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  AppDb::setFolder(qEnvironmentVariable("CALVORA_CHILD_FOLDER"));
  RemoteApi::instance().setToken(qEnvironmentVariable("CALVORA_CHILD_TOKEN"));
  SyncService& sync = SyncService::instance();
  sync.start().then(&app, [&] {
    std::fprintf(stdout, "ended %d %s\n", int(sync.state()), qPrintable(sync.errorText()));
    std::fflush(stdout);
    app.exit(sync.state() == SyncState::idle ? 0 : 2);
  });
  return app.exec();
}

struct Held {
  QSet<QString> rows;  // "table/uid/updated_at"
};
}  // namespace

class TstSyncKill : public QObject {
  Q_OBJECT
  FakeService service;
  QString shopId;
  QString token;
  static constexpr int rowsPerTable = 3000;

  QSet<QString> serviceRows(qint64 upTo) {
    QSet<QString> out;
    for (const char* table : {"customers", "medicines"})
      for (const QVariantMap& r : service.syncRows(shopId, S(table), upTo))
        out.insert(S("%1/%2/%3").arg(S(table), r.value(S("uid")).toString()).arg(r.value(S("updated_at")).toLongLong()));
    return out;
  }

  // What the device's file holds, read by a connection of this process (the child is gone).
  static void readDevice(const QString& folder, QSet<QString>* rows, qint64* cursor, QString* integrity) {
    AppDb::setFolder(folder);
    onDb([&](Db& db) {
      *integrity = db.scalar(S("PRAGMA integrity_check")).toString();
      *cursor = db.scalar(S("SELECT value FROM settings WHERE key = 'sync_cursor'")).toLongLong();
      for (const char* table : {"customers", "medicines"})
        for (const QVariant& v : db.query(S("SELECT uid, updated_at FROM %1").arg(S(table)))) {
          const QVariantMap r = v.toMap();
          rows->insert(S("%1/%2/%3").arg(S(table), r.value(S("uid")).toString()).arg(r.value(S("updated_at")).toLongLong()));
        }
      return 0;
    });
    AppDb::setFolder(QString());  // the next child opens the file alone
  }

  QProcess* startChild(const QString& folder) {
    auto* child = new QProcess(this);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(S("CALVORA_PULL_CHILD"), S("1"));
    env.insert(S("CALVORA_CHILD_FOLDER"), folder);
    env.insert(S("CALVORA_CHILD_TOKEN"), token);
    env.insert(S("CALVORA_API_BASE"), service.base());
    child->setProcessEnvironment(env);
    child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child->start(QCoreApplication::applicationFilePath(), {});
    return child;
  }

private slots:
  void initTestCase() {
    QVERIFY(service.start());
    const auto owner = service.addOwner(S("kill@example.com"), S("secret1"), S("Sara"), S("Shifa"), S("online"));
    shopId = owner.shopId;
    token = service.issueToken(owner.email);
    // Rows of two tables interleaved, so every page touches both.
    for (int i = 0; i < rowsPerTable; ++i) {
      service.putSyncRow(shopId, S("customers"),
                         {{S("uid"), S("c%1").arg(i)}, {S("name"), S("Customer %1").arg(i)}, {S("phone"), S("03%1").arg(i)},
                          {S("opening_balance"), i % 50}, {S("updated_at"), 1000 + i}});
      service.putSyncRow(shopId, S("medicines"),
                         {{S("uid"), S("m%1").arg(i)}, {S("name"), S("Medicine %1").arg(i)}, {S("price"), i % 90 + 1},
                          {S("active"), true}, {S("updated_at"), 2000 + i}});
    }
    service.setPageCap(50);  // many pages, so the kills land in different ones
  }

  void aKilledPullLeavesAWholeDatabaseAndResumes() {
    QTemporaryDir dir;
    const QString folder = dir.path();
    QRandomGenerator* random = QRandomGenerator::global();
    const quint32 seed = quint32(qEnvironmentVariableIntValue("CALVORA_KILL_SEED"));
    QRandomGenerator seeded(seed ? seed : random->generate());
    qint64 lastCursor = 0;
    int kills = 0;
    for (int round = 0; round < 40 && kills < 12; ++round) {
      service.clearRequests();
      QProcess* child = startChild(folder);
      QVERIFY(child->waitForStarted(10000));
      // Kill after a random number of pages, a random moment into the next one.
      const int pages = 1 + int(seeded.bounded(4));
      const int extraMs = int(seeded.bounded(30));
      int seen = 0;
      auto killer = connect(&service, &FakeService::requestArrived, child, [&, child](const QString&, const QString& path) {
        if (path != QLatin1String("/api/sync/pull") || ++seen != pages) return;
        QTimer::singleShot(extraMs, child, [child] {
          if (child->state() != QProcess::NotRunning) ::kill(pid_t(child->processId()), SIGKILL);
        });
      });
      QTRY_VERIFY_WITH_TIMEOUT(child->state() == QProcess::NotRunning, 30000);
      disconnect(killer);
      const bool killed = child->exitStatus() == QProcess::CrashExit;
      const auto pulls = service.requestsTo(S("/sync/pull"));
      child->deleteLater();

      QSet<QString> held;
      qint64 cursor = 0;
      QString integrity;
      readDevice(folder, &held, &cursor, &integrity);
      QCOMPARE(integrity, S("ok"));
      QVERIFY2(held == serviceRows(cursor),
               qPrintable(S("round %1 seed %2: %3 rows held at cursor %4, %5 expected")
                              .arg(round)
                              .arg(seed)
                              .arg(held.size())
                              .arg(cursor)
                              .arg(serviceRows(cursor).size())));
      // It went on from where the previous child left.
      if (!pulls.isEmpty()) QCOMPARE(pulls.first().queryItems().value(S("since")).toLongLong(), lastCursor);
      QVERIFY(cursor >= lastCursor);
      lastCursor = cursor;
      if (killed) ++kills;
      if (!killed) break;  // the child finished the whole pull
    }
    QVERIFY2(kills >= 10, qPrintable(QString::number(kills)));
    // One last child takes the rest.
    QProcess* child = startChild(folder);
    // The service answers from this process: wait with its event loop running.
    QTRY_VERIFY_WITH_TIMEOUT(child->state() == QProcess::NotRunning, 60000);
    QCOMPARE(child->exitStatus(), QProcess::NormalExit);
    QVERIFY2(child->exitCode() == 0, child->readAllStandardOutput().constData());
    QSet<QString> held;
    qint64 cursor = 0;
    QString integrity;
    readDevice(folder, &held, &cursor, &integrity);
    QCOMPARE(integrity, S("ok"));
    QCOMPARE(cursor, service.syncVersion(shopId));
    QCOMPARE(held.size(), 2 * rowsPerTable);
  }
};

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsSet("CALVORA_PULL_CHILD")) return childMain(argc, argv);
  QCoreApplication app(argc, argv);
  TstSyncKill test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_sync_kill.moc"
