/*
 * Checks how a BillBook opens, closes, restores and saves its bills, with an in-memory store in
 * place of the real setting. The book reaches that store only through the four callbacks it is
 * built with, so a test steers it through the store's fields and then looks at the text that
 * landed and the writes that were asked for. A test loads the book first unless the time before
 * the load is its subject. Taking a second book from the same store stands for a restart: it sees
 * only what really landed.
 */
#include <QCoreApplication>
#include <QJsonDocument>
#include <QPromise>
#include <QHash>
#include <QSignalSpy>
#include <QTest>
#include <memory>
#include <optional>

#include "selling/bill_book.h"
#include "selling/cart_model.h"
#include "support/short_delays.h"

namespace {
// The stored setting as the book sees it: reads and writes counted, either answered at once or
// held until the test lets them land.
struct Store {
  // Changes only when a write lands, so a failed or held write leaves the former text for the next
  // book to read.
  QString text;
  QString shop = QStringLiteral("shop-1");
  QStringList written;  // what each write carried, in the order the book asked
  bool holdWrites = false;
  // Every write fails so while set, as on a full disk.
  std::optional<ApiException> fail;
  bool holdRead = false;
  // Writes waiting to land, oldest first, each with the text it will store.
  QList<std::pair<QString, std::shared_ptr<QPromise<void>>>> held;
  std::shared_ptr<QPromise<QString>> read;
  // The sales stored under a retry reference, by reference: their number texts.
  QHash<QString, QString> sales;
  QStringList askedAbout;

  // The callbacks capture this Store, so it has to outlive every book made here; the tests declare
  // it first for that reason.
  std::unique_ptr<BillBook> book() {
    return std::make_unique<BillBook>(
        [this] {
          // Each read replaces the promise, so answerRead answers the latest read and needs one to
          // have been asked for.
          read = std::make_shared<QPromise<QString>>();
          read->start();
          if (!holdRead) answerRead();
          return read->future();
        },
        [this](const QString& t) {
          // Noted before the outcome is known, so failed and held attempts count as well.
          written << t;
          auto p = std::make_shared<QPromise<void>>();
          p->start();
          // A set failure wins over holdWrites: the write is then answered at once and text stays
          // as it was.
          if (fail) {
            p->setException(*fail);
            p->finish();
          } else if (holdWrites) {
            held.append({t, p});
          } else {
            land(t, p);
          }
          return p->future();
        },
        [this] { return shop; },
        [this](const QStringList& refs) {
          askedAbout << refs;
          QHash<QString, QString> found;
          // A reference without a sale is left out of the answer rather than given an empty
          // number.
          for (const QString& r : refs)
            if (sales.contains(r)) found.insert(r, sales.value(r));
          return QtFuture::makeReadyFuture(found);
        });
  }
  void answerRead() {
    read->addResult(text);
    read->finish();
  }
  void land(const QString& t, const std::shared_ptr<QPromise<void>>& p) {
    // The text is set before the promise finishes, so whoever waits on the write already finds the
    // new text.
    text = t;
    p->finish();
  }
  void landOldest() {
    // takeFirst needs a held write; a test calls this only after the book has asked for one.
    auto [t, p] = held.takeFirst();
    land(t, p);
  }
};

Row product(const QString& uid = "m1") {
  return Row{{"uid", uid}, {"name", "Panadol"}, {"stock", 100}, {"price", 2.0}, {"unit", "Tablet"}};
}

// A stored book of n bills numbered 1..n, each with one line.
QString storedBook(int n, int index, const QString& shop = "shop-1") {
  QVariantList bills;
  for (int i = 1; i <= n; ++i) {
    CartModel b(QString(), i);
    b.add(product());
    bills << b.toJson();
  }
  return QString::fromUtf8(
      QJsonDocument::fromVariant(QVariantMap{{"shop", shop}, {"index", index}, {"bills", bills}}).toJson());
}

QList<int> numbers(const BillBook& book) {
  QList<int> out;
  for (const BillPtr& b : book.bills()) out << b->number();
  return out;
}

// Waiting runs the event loop, which lets the book's queued steps go on; false means five seconds
// passed or the book does not count itself loaded.
bool load(BillBook& book) {
  QFuture<void> f = book.load();
  return QTest::qWaitFor([&] { return f.isFinished(); }, 5000) && book.loaded();
}
}  // namespace

// Qt Test runs each private slot as a test; a slot ending in _data fills the table, and its
// partner then runs once per row.
class TstBillBook : public QObject {
  Q_OBJECT
private slots:
  void newBillTakesTheSmallestFreeNumber() {
    Store store;
    auto book = store.book();
    QVERIFY(load(*book));
    for (int i = 0; i < 3; ++i) QVERIFY(book->open());
    // Position 2 holds bill 3, so closing it leaves a gap in 1, 2, 3, 4 that the next open has to
    // fill before 5 is used.
    book->close(book->bills()[2].get());
    QCOMPARE(numbers(*book), (QList<int>{1, 2, 4}));
    QCOMPARE(book->open()->number(), 3);
    while (book->bills().size() < BillBook::maxBills) QVERIFY(book->open());
    book->select(4);
    // Watched only after the select, so the count covers the refused open alone.
    QSignalSpy changed(book.get(), &BillBook::changed);
    // With the book full, open gives back nothing, and neither the current bill nor the list may
    // move.
    QVERIFY(!book->open(true));
    QCOMPARE(book->bills().size(), BillBook::maxBills);
    QCOMPARE(book->index(), 4);
    QCOMPARE(changed.count(), 0);
    // Stepping wraps around both ways.
    book->select(9);
    book->step(1);
    QCOMPARE(book->index(), 0);
    book->step(-1);
    QCOMPARE(book->index(), 9);
  }

  // The bills are numbered 1 to 4 at positions 0 to 3; current and closed are positions, number is
  // a bill number. In the third row bill 3 is current at position 2, and closing position 0 has to
  // move the index to 1 for bill 3 to stay current.
  void closeMovesTheCurrentBill_data() {
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("closed");
    QTest::addColumn<int>("number");  // of the bill current afterwards
    QTest::newRow("the current one in the middle: the next") << 1 << 1 << 3;
    QTest::newRow("the current last one: the one before") << 3 << 3 << 3;
    QTest::newRow("one before the current: the same") << 2 << 0 << 3;
    QTest::newRow("one after the current: the same") << 1 << 3 << 2;
  }
  void closeMovesTheCurrentBill() {
    QFETCH(int, current);
    QFETCH(int, closed);
    Store store;
    auto book = store.book();
    QVERIFY(load(*book));
    for (int i = 0; i < 3; ++i) book->open();
    book->select(current);
    book->close(book->bills()[closed].get());
    QCOMPARE(book->bills().size(), 3);
    QTEST(book->current()->number(), "number");
  }

  void closingTheOnlyBillEmptiesIt() {
    Store store;
    auto book = store.book();
    QVERIFY(load(*book));
    // This quotation gets number 2, and closing the first bill leaves it alone in the book, so the
    // second close has a number, a quote mark and a line to reset.
    book->open(true);
    book->close(book->bills()[0].get());
    BillPtr only = book->current();
    const QString id = only->id();
    only->add(product());
    book->close(only.get());
    QCOMPARE(book->bills().size(), 1);
    // The bill is emptied in place: the same object stays current, under a new id and back at
    // number 1.
    QCOMPARE(book->current(), only);
    QCOMPARE(only->number(), 1);
    QVERIFY(only->isEmpty());
    QVERIFY(!only->quote());
    QVERIFY(only->id() != id);
  }

  // Index 7 of three bills falls back to the last position, 2, and -2 rises to 0.
  void restoreClampsAndKeepsTen_data() {
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("storedIndex");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("index");
    QTest::newRow("index 7 of three") << 3 << 7 << 3 << 2;
    QTest::newRow("a negative index") << 3 << -2 << 3 << 0;
    QTest::newRow("twelve bills: the first ten") << 12 << 1 << 10 << 1;
  }
  void restoreClampsAndKeepsTen() {
    QFETCH(int, stored);
    QFETCH(int, storedIndex);
    Store store;
    store.text = storedBook(stored, storedIndex);
    auto book = store.book();
    QVERIFY(load(*book));
    QTEST(int(book->bills().size()), "count");
    QTEST(book->index(), "index");
    // Bills are stored as 1 to n, so a last number equal to the count shows that the first ten
    // were kept; keeping the last ten would end at 12.
    QCOMPARE(book->bills().last()->number(), book->bills().size());
    QCOMPARE(book->current()->qtyOf("m1"), 1.0);
  }

  void billFilledBeforeTheLoadIsKept() {
    Store store;
    store.text = storedBook(2, 0);
    store.holdRead = true;
    auto book = store.book();
    QFuture<void> loading = book->load();
    BillPtr early = book->current();
    early->add(product("m9"));
    book->startQuote();  // waits for the load
    // The bill being filled must not turn into the quotation while the request waits.
    QVERIFY(!early->quote());
    store.answerRead();
    QTRY_VERIFY(loading.isFinished());
    // The stored bills keep 1 and 2, the early bill follows as 3, and the waiting quotation is
    // opened last as 4.
    QCOMPARE(numbers(*book), (QList<int>{1, 2, 3, 4}));
    QCOMPARE(book->bills()[2], early);
    // The quotation asked for meanwhile is a bill of its own, made after the load.
    QCOMPARE(book->index(), 3);
    QVERIFY(book->current()->quote());
    QVERIFY(book->current()->isEmpty());
    // Asking for the load again once it is done gives a future that is already finished.
    QCOMPARE(book->load().isFinished(), true);

    // A blank bill from before the load is dropped.
    Store blank;
    blank.text = storedBook(2, 1);
    auto other = blank.book();
    QVERIFY(load(*other));
    QCOMPARE(numbers(*other), (QList<int>{1, 2}));
    QCOMPARE(other->index(), 1);
  }

  // A bill kept with a retry reference that is already a stored sale was saved after the book
  // was last kept: it leaves the book at the load, is said once, and the book is kept without
  // it. A bill whose first save never arrived stays, reference and all.
  void billsStoredAsSalesAreClosedAtTheLoad_data() {
    QTest::addColumn<QList<int>>("stored");  // which of bills 1..3 were stored as sales
    QTest::addColumn<int>("storedIndex");
    QTest::addColumn<QList<int>>("left");
    QTest::addColumn<int>("index");
    // Position 1 is bill 2, which closes, so the bill that moves into position 1, bill 3, becomes
    // current.
    QTest::newRow("the current bill of three") << QList<int>{2} << 1 << QList<int>{1, 3} << 1;
    // Bill 3 stays current, but its position drops from 2 to 1 because a bill before it closed.
    QTest::newRow("the first, another current") << QList<int>{1} << 2 << QList<int>{2, 3} << 1;
    QTest::newRow("two of three") << QList<int>{1, 3} << 0 << QList<int>{2} << 0;
    // A book is never left without a bill, so a blank one numbered 1 takes their place.
    QTest::newRow("every bill") << QList<int>{1, 2, 3} << 2 << QList<int>{1} << 0;
    QTest::newRow("none") << QList<int>{} << 2 << QList<int>{1, 2, 3} << 2;
  }
  void billsStoredAsSalesAreClosedAtTheLoad() {
    QFETCH(QList<int>, stored);
    QFETCH(int, storedIndex);
    QFETCH(QList<int>, left);
    const ShortDelays fast;
    Store store;
    QVariantList bills;
    QStringList refs;
    QStringList said;
    for (int i = 1; i <= 3; ++i) {
      CartModel b(QString(), i);
      b.add(product());
      // saleRef gives the bill a reference if it has none, so it has to run before toJson for the
      // stored bill to carry one.
      refs << b.saleRef();
      if (stored.contains(i)) {
        store.sales.insert(b.ref(), QStringLiteral("S-0000%1").arg(i));
        said << QStringLiteral("S-0000%1").arg(i);
      }
      bills << b.toJson();
    }
    store.text = QString::fromUtf8(
        QJsonDocument::fromVariant(QVariantMap{{"shop", "shop-1"}, {"index", storedIndex}, {"bills", bills}}).toJson());
    auto book = store.book();
    QVERIFY(load(*book));
    // Each kept reference is asked about once, in the order of the bills.
    QCOMPARE(store.askedAbout, refs);
    QCOMPARE(numbers(*book), left);
    QTEST(book->index(), "index");
    for (const BillPtr& b : book->bills()) QVERIFY(!store.sales.contains(b->ref()));
    if (stored.size() == 3) QVERIFY(book->current()->isBlank());
    QCOMPARE(book->takeClosedAsSaved(), said);
    // Taking the numbers also empties the list, so the same sales are not announced twice.
    QVERIFY(book->takeClosedAsSaved().isEmpty());
    // With nothing closed the book is unchanged, so there is no write to wait for.
    if (stored.isEmpty()) return;
    QTRY_COMPARE(store.written.size(), 1);
    for (const QString& ref : store.sales.keys()) QVERIFY(!store.written.first().contains(ref));
    auto again = store.book();
    QVERIFY(load(*again));
    QVERIFY(again->takeClosedAsSaved().isEmpty());
    QCOMPARE(numbers(*again), left);
  }

  void anotherShopsBillsAreIgnored() {
    Store store;
    store.text = storedBook(3, 1, "shop-2");
    auto book = store.book();
    QVERIFY(load(*book));
    QCOMPARE(book->bills().size(), 1);
    QVERIFY(book->current()->isBlank());

    // Moving to another shop later drops every open bill.
    book->checkShop();
    book->current()->add(product());
    book->open();
    // The book learns the shop through the callback that reads this field, so the move takes
    // effect at the checkShop below.
    store.shop = "shop-3";
    book->checkShop();
    QCOMPARE(book->bills().size(), 1);
    QVERIFY(book->current()->isBlank());
    QCOMPARE(book->current()->number(), 1);
  }

  void aBurstOfChangesIsOneWrite() {
    const ShortDelays fast;
    Store store;
    auto book = store.book();
    BillPtr bill = book->current();
    bill->add(product());
    QVERIFY(load(*book));
    QTRY_COMPARE(store.written.size(), 1);  // the bill filled in before the load
    // The first save has to be over before the list is cleared, or it could be counted with the
    // burst.
    QTRY_VERIFY(!book->savePending());
    store.written.clear();
    for (int i = 0; i < 10; ++i) bill->setQty("m1", i + 1);
    // The loop never returns to the event loop, and a change by itself writes nothing on the spot.
    QVERIFY(store.written.isEmpty());
    QTRY_COMPARE(store.written.size(), 1);
    QTRY_VERIFY(!book->savePending());
    QCOMPARE(store.written.size(), 1);
    auto back = store.book();
    QVERIFY(load(*back));
    // The single write carries the last of the ten quantities, not the first.
    QCOMPARE(back->current()->qtyOf("m1"), 10.0);
  }

  void aNewerSaveLandsAfterAnOlderOne() {
    Store store;
    store.holdWrites = true;
    auto book = store.book();
    QVERIFY(load(*book));
    BillPtr bill = book->current();
    bill->add(product());
    // flush asks for the write at once, and holdWrites keeps it open while the next change is
    // made.
    QFuture<void> older = book->flush();
    bill->setQty("m1", 7);
    QFuture<void> newer = book->flush();
    // The newer state waits for the older write instead of racing it.
    QCOMPARE(store.written.size(), 1);
    store.landOldest();
    QTRY_COMPARE(store.written.size(), 2);
    QTRY_VERIFY(older.isFinished());
    // Each flush finishes with the write that carries its own state, so landing the older one must
    // not finish the newer.
    QVERIFY(!newer.isFinished());
    store.landOldest();
    QTRY_VERIFY(newer.isFinished());
    auto back = store.book();
    QVERIFY(load(*back));
    QCOMPARE(back->current()->qtyOf("m1"), 7.0);
  }

  void quittingWritesAWaitingSave() {
    Store store;
    auto book = store.book();
    QVERIFY(load(*book));
    book->current()->add(product());
    QVERIFY(book->savePending());
    QVERIFY(store.written.isEmpty());
    // The signal is raised by name because the test has to go on running; a direct connection runs
    // it before invokeMethod returns, so the write can be checked on the next line.
    QVERIFY(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
    QCOMPARE(store.written.size(), 1);
    QVERIFY(!book->savePending());
    auto back = store.book();
    QVERIFY(load(*back));
    QCOMPARE(back->current()->qtyOf("m1"), 1.0);
  }

  // A write that fails is said at once and never dropped: the bills stay, and the whole book is
  // written again (by the next change, by itself a while later, or at quit) until a write lands;
  // then the words go, and a later start reads every line back.
  void aFailedWriteIsSaidAndWrittenAgain_data() {
    QTest::addColumn<QString>("then");
    QTest::newRow("the next change") << QStringLiteral("change");
    QTest::newRow("no change") << QStringLiteral("wait");
    QTest::newRow("quitting") << QStringLiteral("quit");
  }
  void aFailedWriteIsSaidAndWrittenAgain() {
    QFETCH(QString, then);
    const ShortDelays fast;
    Store store;
    auto book = store.book();
    QVERIFY(load(*book));
    QSignalSpy said(book.get(), &BillBook::unsavedChanged);
    store.fail = ApiException(QStringLiteral("The computer's disk is full."), QStringLiteral("disk_full"));
    BillPtr bill = book->current();
    bill->add(product("m1"));
    bill->add(product("m2"));
    // Two changes and a failed write give one signal.
    QTRY_COMPARE(said.size(), 1);
    QVERIFY(book->unsaved());
    QCOMPARE(book->unsaved()->code(), QStringLiteral("disk_full"));
    QVERIFY(store.text.isEmpty());
    QCOMPARE(book->current(), bill);
    QCOMPARE(bill->lines().size(), 2);
    // Tried again by itself while the disk stays full, and said only once.
    const qsizetype tries = store.written.size();
    // No bill is touched between the two counts, so a higher one can only come from the book's own
    // retry.
    QTRY_VERIFY(store.written.size() > tries);
    QCOMPARE(said.size(), 1);

    store.fail.reset();
    if (then == QLatin1String("change")) {
      bill->setQty("m1", 3);
    } else if (then == QLatin1String("quit")) {
      QVERIFY(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
      // Checked without waiting: at quit there is no later turn of the event loop in which the
      // write could still land.
      QVERIFY(!store.text.isEmpty());
    }
    QTRY_VERIFY(!store.text.isEmpty() && !book->savePending());
    if (then != QLatin1String("quit")) {
      QTRY_COMPARE(said.size(), 2);
      QVERIFY(!book->unsaved());
    }
    auto back = store.book();
    QVERIFY(load(*back));
    QCOMPARE(back->current()->lines().size(), 2);
    // Each add put one tablet on its line, so 1 is expected unless the change row raised m1 to 3.
    QCOMPARE(back->current()->qtyOf("m1"), then == QLatin1String("change") ? 3.0 : 1.0);
  }

  void nothingIsSavedBeforeTheLoad() {
    Store store;
    // The read is never answered, so the book stays unloaded to the end of the test.
    store.holdRead = true;
    store.text = storedBook(2, 0);
    auto book = store.book();
    book->load();
    book->open();
    book->current()->add(product());
    QVERIFY(!book->savePending());
    QVERIFY(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
    // A write now would replace the two stored bills with a book that has not read them yet, so
    // even quitting must leave the setting alone.
    QVERIFY(store.written.isEmpty());
  }
};

// Supplies a main with a QCoreApplication and no window system, which gives the tests their event
// loop and the aboutToQuit signal. The moc include after it is needed because the Q_OBJECT class
// lives in a .cpp file.
QTEST_GUILESS_MAIN(TstBillBook)
#include "tst_bill_book.moc"
