/*
 * Drives Notify through a recording backend and checks what is shown, how often initialisation is
 * tried and where a click ends up. Most cases call install(), which hands Notify a new backend and
 * keeps a raw pointer in rec to read the calls back. Notify's backend and tap hook are static
 * state that outlives a case, so cleanup() resets both.
 */
#include <QtTest>

#include "services/notify.h"
#include "core/test_run.h"
#include "support/recording_notify_backend.h"

namespace {
template <typename T>
bool settled(const QFuture<T>& f) {
  // Polls while the event loop runs, so work that finishes on this thread can still complete;
  // false after three seconds.
  return QTest::qWaitFor([&] { return f.isFinished(); }, 3000);
}
}  // namespace

class TestNotify : public QObject {
  Q_OBJECT
  RecordingNotifyBackend* rec = nullptr;

  void install(bool available = true) {
    auto b = std::make_unique<RecordingNotifyBackend>(available);
    // Taken before the move, which leaves b empty; rec does not own the backend.
    rec = b.get();
    Notify::setBackend(std::move(b));
  }

private slots:
  void cleanup() {
    // A hook may capture locals of its case by reference, as with the list taps, so it must not
    // outlive the case.
    Notify::onTap = nullptr;
    Notify::setBackend(nullptr);
  }

  void offUnderTestRunnerWithoutABackend() {
    qputenv("CALVORA_TEST_RUN", "1");
    Notify::setBackend(nullptr);
    QVERIFY(isTestRun());
    QVERIFY(!Notify::supported());
    QFuture<bool> on = Notify::enabled();
    QVERIFY(settled(on));
    QVERIFY(!on.result());
  }

  void showsThroughTheBackend() {
    install();
    QVERIFY(Notify::supported());
    QFuture<void> f = Notify::show(2, "Running low", "3 medicines are running low.", "low");
    QVERIFY(settled(f));
    QCOMPARE(rec->shown.size(), 1);
    QCOMPARE(rec->shown[0].id, 2);
    QCOMPARE(rec->shown[0].title, QString("Running low"));
    QCOMPARE(rec->shown[0].body, QString("3 medicines are running low."));
    QCOMPARE(rec->shown[0].payload, QString("low"));
    QVERIFY(Notify::ready());

    // Initialised once.
    QVERIFY(settled(Notify::show(3, "Expiring", "2 batches expire soon.")));
    QCOMPARE(rec->initCalls, 1);
    QCOMPARE(rec->shown.size(), 2);
    QCOMPARE(rec->shown[1].payload, QString());
  }

  void clickReachesTheTapHook() {
    install();
    QStringList taps;
    QVERIFY(settled(Notify::show(1, "Out of stock", "Panadol is out of stock.", "out")));
    rec->click("out");  // no hook yet: nothing happens
    Notify::onTap = [&](const QString& p) { taps << p; };
    rec->click("out");
    // An empty payload still reaches the hook.
    rec->click("");
    QCOMPARE(taps, (QStringList{"out", ""}));
  }

  void unavailableServiceTriedAgain() {
    install(false);
    QFuture<bool> on = Notify::enabled();
    QVERIFY(settled(on));
    QVERIFY(!on.result());
    QVERIFY(settled(Notify::show(1, "t", "b")));
    QVERIFY(rec->shown.isEmpty());
    // enabled() made the first attempt and show() the second.
    QCOMPARE(rec->initCalls, 2);  // every call tries again after a failure

    rec->available = true;
    QFuture<bool> later = Notify::enabled();
    QVERIFY(settled(later));
    QVERIFY(later.result());
    QVERIFY(settled(Notify::show(1, "t", "b")));
    QCOMPARE(rec->shown.size(), 1);
  }
};

QTEST_GUILESS_MAIN(TestNotify)
#include "tst_notify.moc"
