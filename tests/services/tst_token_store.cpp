#include <QRandomGenerator>
#include <QTest>

#include "services/token_store.h"
#include "support/future_wait.h"

// The keyring store answers within its time-out whether or not a keyring runs on this machine,
// and a token written in this run reads back until it is removed.
class TstTokenStore : public QObject {
  Q_OBJECT

private slots:
  void keyringStoreAnswersAndRemembersThisRun() {
    // An entry of its own: a developer's real sign-in is never touched.
    const QString service = QStringLiteral("Calvora-test-%1").arg(QRandomGenerator::system()->generate());
    KeychainTokenStore store(nullptr, 2000, service);
    QFuture<QString> first = store.read();
    QVERIFY(finish(first, 10000));
    QCOMPARE(first.result(), QString());

    QFuture<void> w = store.write(QStringLiteral("tok-123"));
    QVERIFY(finish(w, 10000));
    QVERIFY(!failed(w));
    // Whether the sign-in outlives this run is what the session tells the user.
    QCOMPARE(store.keeps(), store.available());
    QFuture<QString> back = store.read();
    QVERIFY(finish(back, 10000));
    QCOMPARE(back.result(), QStringLiteral("tok-123"));

    QFuture<void> r = store.remove();
    QVERIFY(finish(r, 10000));
    QVERIFY(!failed(r));
    QFuture<QString> gone = store.read();
    QVERIFY(finish(gone, 10000));
    QCOMPARE(gone.result(), QString());
  }

  void memoryStore() {
    MemoryTokenStore store;
    QVERIFY(finish(store.write("t")));
    QCOMPARE(store.read().result(), QStringLiteral("t"));
    QVERIFY(finish(store.remove()));
    QCOMPARE(store.read().result(), QString());
    QCOMPARE(store.writes, 1);
    QCOMPARE(store.removes, 1);
  }
};

QTEST_GUILESS_MAIN(TstTokenStore)
#include "tst_token_store.moc"
