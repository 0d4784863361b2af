/*
 * Checks that a bump raises the count by one, calls the listeners in the order they were added and
 * emits its signal, all before it returns, also when listeners come or go meanwhile.
 */
#include <QtTest>

#include "core/data_bus.h"

class TestDataBus : public QObject {
  Q_OBJECT
  DataBus& bus = DataBus::instance();

private slots:
  void bumpWithoutListeners() {
    // The bus is one instance shared by all tests, so the count is compared with its earlier
    // value. For the same reason each test removes its listeners.
    const qint64 before = bus.count();
    bus.bump();
    QCOMPARE(bus.count(), before + 1);
  }

  void listenersInOrderBeforeReturn() {
    QStringList calls;
    const int a = bus.listen([&] { calls << "a"; });
    const int b = bus.listen([&] { calls << "b"; });
    QSignalSpy spy(&bus, &DataBus::bumped);
    bus.bump();
    QCOMPARE(calls, (QStringList{"a", "b"}));
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.first().first().toLongLong(), bus.count());
    bus.unlisten(a);
    bus.bump();
    QCOMPARE(calls, (QStringList{"a", "b", "b"}));
    bus.unlisten(b);
    bus.unlisten(b);  // twice is harmless
  }

  void listenersChangingDuringBump() {
    QStringList calls;
    // Captured by reference, since the second listener's id is known only after the first has been
    // added.
    int second = 0;
    int added = 0;
    const int first = bus.listen([&] {
      calls << "first";
      bus.unlisten(second);  // removed before its turn: not told
      if (!added) added = bus.listen([&] { calls << "added"; });  // told from the next bump on
    });
    second = bus.listen([&] { calls << "second"; });
    bus.bump();
    QCOMPARE(calls, QStringList{"first"});
    bus.bump();
    QCOMPARE(calls, (QStringList{"first", "first", "added"}));
    bus.unlisten(first);
    bus.unlisten(added);
    QCOMPARE(bus.listenerCount(), 0);
  }

  void ownerGoneRemovesListener() {
    int calls = 0;
    auto* owner = new QObject();
    // No id is kept: deleting the owner is what removes this listener.
    bus.listen([&] { ++calls; }, owner);
    bus.bump();
    delete owner;
    bus.bump();
    QCOMPARE(calls, 1);
    QCOMPARE(bus.listenerCount(), 0);
  }
};

QTEST_GUILESS_MAIN(TestDataBus)
#include "tst_data_bus.moc"
