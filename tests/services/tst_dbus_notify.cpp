/*
 * Runs the D-Bus notification backend against a fake notification service on a bus daemon started
 * for this test. Notify::show travels over that bus to the fake, which records the call and
 * returns an id; signals sent back play the user's clicks and must reach Notify::onTap. Both ends
 * share one process and one session connection, so the checks wait through the event loop instead
 * of reading results at once. Without D-Bus in the build, or without a dbus-daemon on the machine,
 * everything is skipped.
 */
#include <QtTest>

#include "services/notify.h"

#ifdef CALVORA_HAS_DBUS
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>

#include "services/dbus_notify_backend.h"

// A notification service on a private session bus, as a desktop would run it.
class FakeNotificationServer : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
  struct Call {
    QString app;
    uint replaces;
    QString summary;
    QString body;
    QStringList actions;
  };
  QList<Call> calls;
  // A start other than 1 keeps the service's ids apart from the ids passed to Notify::show, so
  // mixing up the two shows in the checks.
  uint nextId = 40;

public slots:
  // Qt derives the D-Bus signature from the slot's name and parameter types, so unused parameters
  // must stay or callers would no longer find the method. A replacing call returns the id it was
  // given and uses up no new one.
  uint Notify(const QString& app, uint replaces, const QString&, const QString& summary, const QString& body,
              const QStringList& actions, const QVariantMap&, int) {
    calls.append({app, replaces, summary, body, actions});
    return replaces ? replaces : nextId++;
  }
  // Qt sends the return value as the first output and each non-const reference as a further one,
  // giving the four strings of the reply in this order.
  QString GetServerInformation(QString& vendor, QString& version, QString& specVersion) {
    vendor = "test";
    version = "1";
    specVersion = "1.2";
    return "fake";
  }
};

// Hears a signal that the test sends itself after another one. The bus delivers in order, so
// once it is heard, the one sent before it has been handled too.
class BusMarker : public QObject {
  Q_OBJECT
public:
  int heard = 0;
  void send() { QDBusConnection::sessionBus().send(QDBusMessage::createSignal(kPath, kInterface, "Mark")); }
  static constexpr const char* kPath = "/test/marker";
  static constexpr const char* kInterface = "test.Marker";

public slots:
  void mark() { ++heard; }
};
#endif

class TestDbusNotify : public QObject {
  Q_OBJECT
#ifdef CALVORA_HAS_DBUS
  QProcess daemon;
  FakeNotificationServer server;
  BusMarker marker;
#endif

private slots:
  void initTestCase() {
#ifndef CALVORA_HAS_DBUS
    QSKIP("built without D-Bus");
#else
    const QString exe = QStandardPaths::findExecutable("dbus-daemon");
    // A skip in initTestCase skips the tests of the class as well, so they never run without a
    // bus.
    if (exe.isEmpty()) QSKIP("no dbus-daemon on this machine");
    // Without --nofork the daemon would detach, and cleanupTestCase could no longer stop it
    // through this QProcess. The printed address arrives on its standard output.
    daemon.start(exe, {"--session", "--nofork", "--print-address"});
    QVERIFY(daemon.waitForStarted());
    QVERIFY(QTest::qWaitFor([&] { return daemon.canReadLine(); }, 5000));
    const QByteArray address = daemon.readLine().trimmed();
    // Must come before the first use of sessionBus(), which connects once and keeps that
    // connection; set later, it would leave the test on the desktop's own bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    QDBusConnection bus = QDBusConnection::sessionBus();
    QVERIFY(bus.isConnected());
    QVERIFY(bus.registerService("org.freedesktop.Notifications"));
    QVERIFY(bus.registerObject("/org/freedesktop/Notifications", &server, QDBusConnection::ExportAllSlots));
    // The empty service name accepts the signal from any sender, here the test's own connection.
    QVERIFY(bus.connect(QString(), BusMarker::kPath, BusMarker::kInterface, "Mark", &marker, SLOT(mark())));
#endif
  }

  void cleanupTestCase() {
#ifdef CALVORA_HAS_DBUS
    if (daemon.state() != QProcess::NotRunning) {
      daemon.terminate();
      daemon.waitForFinished(3000);
    }
#endif
  }

#ifdef CALVORA_HAS_DBUS
  void showReplaceAndClick() {
    auto owned = std::make_unique<DbusNotifyBackend>();
    // Ownership moves to Notify on the next line; the plain pointer is kept only to look at the
    // backend's pending calls.
    DbusNotifyBackend* backend = owned.get();
    Notify::setBackend(std::move(owned));
    // The service's id for a notification reaches the backend with the answer to its call.
    auto answered = [backend] { return backend->findChildren<QDBusPendingCallWatcher*>().isEmpty(); };
    QStringList taps;
    Notify::onTap = [&](const QString& p) { taps << p; };

    QFuture<bool> on = Notify::enabled();
    QVERIFY(QTest::qWaitFor([&] { return on.isFinished(); }, 5000));
    QVERIFY(on.result());

    Notify::show(1, "Out of stock", "2 medicines <b>out</b> & gone", "out");
    QTRY_COMPARE_WITH_TIMEOUT(server.calls.size(), 1, 5000);
    const auto first = server.calls.first();
    QCOMPARE(first.app, QString("Calvora"));
    QCOMPARE(first.replaces, 0u);
    QCOMPARE(first.summary, QString("Out of stock"));
    // The body may be read as markup, so angle brackets and the ampersand must arrive escaped and
    // be shown as typed.
    QCOMPARE(first.body, QString("2 medicines &lt;b&gt;out&lt;/b&gt; &amp; gone"));
    // Actions are sent as pairs of key and label: "default" is the key that comes back with a
    // click, "Open" the text.
    QCOMPARE(first.actions, (QStringList{"default", "Open"}));

    // The same id replaces the notification the service gave it.
    QTRY_VERIFY(answered());
    Notify::show(1, "Out of stock", "3 medicines", "out");
    QTRY_COMPARE_WITH_TIMEOUT(server.calls.size(), 2, 5000);
    QCOMPARE(server.calls[1].replaces, 40u);

    // Another id gets its own notification, numbered 41 because the replacement did not advance
    // the counter. Its payload is empty on purpose, for the second click below.
    Notify::show(3, "Expiring", "Soon", "");
    QTRY_COMPARE_WITH_TIMEOUT(server.calls.size(), 3, 5000);
    QTRY_VERIFY(answered());

    auto click = [](uint id, const QString& action) {
      QDBusMessage signal = QDBusMessage::createSignal("/org/freedesktop/Notifications",
                                                       "org.freedesktop.Notifications", "ActionInvoked");
      signal << id << action;
      QDBusConnection::sessionBus().send(signal);
    };
    click(40, "default");
    QTRY_COMPARE_WITH_TIMEOUT(taps, QStringList{"out"}, 5000);
    click(41, "default");
    // An empty payload still counts as a tap and must be passed on, not dropped.
    QTRY_COMPARE_WITH_TIMEOUT(taps, (QStringList{"out", ""}), 5000);
    click(999, "default");  // another program's notification
    marker.send();
    // Waiting for the marker gives an unwanted tap the time to show up; checking the size straight
    // after the click would prove nothing.
    QTRY_COMPARE_WITH_TIMEOUT(marker.heard, 1, 5000);
    QCOMPARE(taps.size(), 2);
    // The handler refers to the local list taps, so it must be removed before this function
    // returns.
    Notify::onTap = nullptr;
  }
#endif
};

QTEST_GUILESS_MAIN(TestDbusNotify)
#include "tst_dbus_notify.moc"
