/*
 * Tests the stock side of the repository against a temporary database: batch lists, the inventory
 * summary, write-offs, stock counts, the move history and the batch_stock table kept from the
 * moves. Before a case or data row runs, init makes a fresh database and fixes today at 15 June
 * 2025, and expiry dates are mostly given as offsets from that day. Stock is the sum of the
 * stock_moves rows, so a case seeds batches, acts through Repo and then checks the figures, the
 * moves written, or both. The clock and Repo::_nearMoves live outside the database, so a case that
 * changes them must not leave the change to the next one.
 */
#include <QtTest>
#include <memory>

#include "data/backup.h"
#include "data/derived.h"
#include "data/repo/detail.h"
#include "data/repo/frame.h"
#include "data/repo/medicines.h"
#include "data/repo/purchases.h"
#include "data/repo/sales.h"
#include "data/repo/stock.h"
#include "data/sync_tables.h"
#include "support/seed.h"
#include "support/temp_db.h"

using namespace Seed;

// Queries are written with designated initializers that name only the fields a case sets.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

class TestRepoStock : public QObject {
  Q_OBJECT
  std::unique_ptr<TempDb> _db;

  // Reduces a batch query to its batch numbers in the order returned, so one comparison checks
  // both which batches a filter lets through and how they are sorted.
  static QStringList batchNos(const Repo::BatchQuery& q) {
    QStringList out;
    for (const QVariant& v : AppDb::call([&] { return Repo::batches(q); })) out << v.toMap().value("batch_no").toString();
    return out;
  }
  // Takes the row inserted last, by rowid and not by date, so it finds the move just written even
  // when several moves carry the same time.
  static Row lastMove() {
    return AppDb::call([] { return AppDb::db().one("SELECT * FROM stock_moves ORDER BY rowid DESC LIMIT 1"); });
  }

private slots:
  // Qt Test runs this before each test function and again before each data row, so rows never see
  // one another's stock. The fixed day keeps expiry boundaries such as day 60 and day 61 from
  // shifting with the real date.
  void init() {
    _db = std::make_unique<TempDb>();
    fixToday(QDate(2025, 6, 15));
  }
  void cleanup() {
    _db.reset();
    // A null QDateTime takes the place of the day the case ran under, since the clock outlives the
    // database.
    Clock::setNow(QDateTime());
  }

  // Sets expiry dates on both sides of the two limits that matter, today and 60 days ahead, plus
  // one batch without a date and one sold down to zero. The names of the batches tell which side
  // they are on.
  void batchListFilters() {
    const QString m = medicine("Augmentin", 10, {{"pack_size", 12}, {"strip_size", 6}, {"pack_unit", "Box"}});
    batch(m, 5, day(0), 0, 2, "today");
    batch(m, 5, day(60), 0, 2, "day60");
    batch(m, 5, day(61), 0, 2, "day61");
    batch(m, 5, day(-1), 0, 2, "gone");
    batch(m, 5, "", 0, 2, "undated");
    const QString sold = batch(m, 10, day(5), 0, 2, "empty");
    AppDb::call([&] {
      // Takes all 10 out again through a sale move. The batch row stays, but with a stock of 0 it
      // must be missing from the lists below.
      Repo::_write([&](Txn& t) { Repo::detail::_move(t, m, sold, "sale", Repo::toDb(), "S-00001", -10, "x"); });
    });
    // Sorted by expiry with the earliest first; the undated batch comes last, although an empty
    // text would sort before any date.
    QCOMPARE(batchNos({}), QStringList({"gone", "today", "day60", "day61", "undated"}));
    // Both ends count as expiring: a batch that expires today and one with exactly 60 days left
    // are in, day 61 is out. A batch is expired only from the day after its date, so "today" is
    // not in the next list.
    QCOMPARE(batchNos({.filter = "expiring"}), QStringList({"today", "day60"}));
    QCOMPARE(batchNos({.filter = "expired"}), QStringList({"gone"}));
    // The search ignores case and looks inside the batch number; "augm" on the next line shows
    // that it looks in the medicine's name too.
    QCOMPARE(batchNos({.q = "DAY6"}), QStringList({"day60", "day61"}));
    QCOMPARE(batchNos({.q = "augm"}).size(), 5);
    QCOMPARE(batchNos({.q = "day_"}), QStringList());  // "_" is a plain character

    const Row page = AppDb::call([] { return Repo::batchesPage({.limit = 2}); });
    QCOMPARE(page.value("total").toInt(), 5);
    QCOMPARE(page.value("rows").toList().size(), 2);
    // Total and sums cover the whole filtered list and not just the two rows of the page: 5
    // batches of 5 give 25, and at a cost of 2 each they are worth 50. The expired batch is part
    // of both.
    QCOMPARE(page.value("sum").toMap().value("qty").toDouble(), 25.0);
    QCOMPARE(page.value("sum").toMap().value("value").toDouble(), 50.0);
    const Row first = page.value("rows").toList().first().toMap();
    QCOMPARE(first.value("name").toString(), "Augmentin");
    QCOMPARE(first.value("pack_size").toInt(), 12);
    QCOMPARE(first.value("value").toDouble(), 10.0);
    QCOMPARE(first.value("expired").toBool(), true);
    QCOMPARE(first.value("days_left").toInt(), -1);
    // The row's dirty column must not be handed out with the batch.
    QVERIFY(!first.contains("dirty"));
  }

  // Medicine B holds 4 at cost 2 and price 3, 6 that expired two days ago, and 1 undated at cost
  // 1. Medicine A has no batch at all. The expired batch must stay out of the live figures and
  // show up only in the expired ones.
  void inventorySummary() {
    const QString a = medicine("A", 1, {{"reorder_level", 5}});  // no stock: out, not running low too
    const QString b = medicine("B", 1, {{"reorder_level", 2}});
    batch(b, 4, day(10), 3, 2);
    batch(b, 6, day(-2), 3, 1.5);
    batch(b, 1, "", 0, 1);
    const Row s = AppDb::call([] { return Repo::inventorySummary(); });
    // 4 x 2 + 1 x 1 = 9. The expired 6 x 1.5 happens to be 9 as well, but is checked as
    // expired_value further down.
    QCOMPARE(s.value("stock_value").toDouble(), 9.0);
    // The batch without a price of its own sells at the medicine's price of 1.
    QCOMPARE(s.value("retail_value").toDouble(), 13.0);
    QCOMPARE(s.value("batches").toInt(), 2);
    QCOMPARE(s.value("medicines").toInt(), 2);
    // B has 4 + 1 = 5 left against a level of 2, so it is not low; A is below its level of 5 but
    // has nothing, so it counts as out instead.
    QCOMPARE(s.value("low").toInt(), 0);
    QCOMPARE(s.value("out").toInt(), 1);
    QCOMPARE(s.value("out_uids").toList(), QVariantList{a});
    // Only the batch with 10 days left: the undated one has no date to run out, and the one
    // already past its date is counted under expired_batches.
    QCOMPARE(s.value("expiring").toInt(), 1);
    QCOMPARE(s.value("alert_days").toInt(), 60);
    QCOMPARE(s.value("expired_batches").toInt(), 1);
    QCOMPARE(s.value("expired_value").toDouble(), 9.0);
    Q_UNUSED(a);
  }

  // The summary counts low and out of stock medicines as the medicine list filters them: stock
  // rounded to cents, expired batches left out, out at or below 0, running low at or below the
  // level with some left (a medicine out of stock is not counted as low as well).
  void inventorySummaryCountsAsTheListMarks_data() {
    QTest::addColumn<double>("level");
    QTest::addColumn<QList<double>>("live");
    QTest::addColumn<double>("expired");
    QTest::addColumn<bool>("low");
    QTest::addColumn<bool>("out");
    // 2.5 + 2.496 = 4.996, which rounds to 5.00 and so is at the level. Comparing each batch
    // rounded by itself would give the same here, but a level compared with 5.01 in the next row
    // must already be clear of it.
    QTest::newRow("at the level once rounded") << 5.0 << QList<double>{2.5, 2.496} << 0.0 << true << false;
    QTest::newRow("just above") << 5.0 << QList<double>{5.01} << 0.0 << false << false;
    // Only the live 1 is compared with the level of 2. With the expired 10 added, the stock would
    // be 11 and the medicine would not be low.
    QTest::newRow("expired stock is none") << 2.0 << QList<double>{1} << 10.0 << true << false;
    QTest::newRow("nothing at level 0") << 0.0 << QList<double>{} << 0.0 << false << true;
    QTest::newRow("below nothing") << 0.0 << QList<double>{-1} << 0.0 << false << true;
    // 0.01 is above 0, so not out, and above the level of 0, so not low either. The smallest
    // amount that survives rounding is enough to leave both lists.
    QTest::newRow("a cent at level 0") << 0.0 << QList<double>{0.01} << 0.0 << false << false;
    QTest::newRow("plenty") << 10.0 << QList<double>{30, 4} << 3.0 << false << false;
  }
  void inventorySummaryCountsAsTheListMarks() {
    QFETCH(double, level);
    QFETCH(QList<double>, live);
    QFETCH(double, expired);
    QFETCH(bool, low);
    QFETCH(bool, out);
    // Two fixed neighbours for the medicine under test: "Empty" always adds one to the out count,
    // and "Stocked" with 50 against a level of 1 adds to neither. That is why out is expected as 1
    // plus the row's own flag.
    medicine("Empty", 1, {{"reorder_level", 1}});
    batch(medicine("Stocked", 1, {{"reorder_level", 1}}), 50, day(30));
    const QString m = medicine("Asked", 1, {{"reorder_level", level}});
    for (double q : live) batch(m, q, day(30));
    if (expired > 0) batch(m, expired, day(-3));
    const Row s = AppDb::call([] { return Repo::inventorySummary(); });
    // Asks the medicine list for the same filter and takes its total, so the summary is held
    // against the list itself and not only against the numbers in the data table.
    auto listed = [](const QString& filter) {
      return AppDb::call([&] { return Repo::medicinesPage({.filter = filter}); }).value("total").toInt();
    };
    QCOMPARE(s.value("medicines").toInt(), 3);
    QCOMPARE(s.value("low").toInt(), int(low));  // the first has no stock at all: out only
    QCOMPARE(s.value("out").toInt(), 1 + int(out));
    QCOMPARE(s.value("low").toInt(), listed("low"));
    QCOMPARE(s.value("out").toInt(), listed("out"));
    QCOMPARE(s.value("low_uids").toList().size(), listed("low"));
    QCOMPARE(s.value("out_uids").toList().size(), listed("out"));
  }

  // A write-off takes whatever the batch has left in a single move. The cases run on the same
  // batch in turn, so the refusals after the first one meet a batch that is already empty.
  void writeOff() {
    const QString m = medicine("Flagyl", 1);
    const QString b = batch(m, 7.5, day(30));
    const Row r = AppDb::call([&] { return Repo::writeOffBatch(b, "damaged", ""); });
    QCOMPARE(r.value("removed").toDouble(), 7.5);
    const Row mv = lastMove();
    QCOMPARE(mv.value("qty_delta").toDouble(), -7.5);
    // With no note given, the reason stands in as the reference text.
    QCOMPARE(mv.value("ref").toString(), "damaged");
    QCOMPARE(mv.value("reason").toString(), "damaged");
    QCOMPARE(mv.value("src_uid").toString(), b);
    QCOMPARE(refusal([&] { Repo::writeOffBatch(b, "expired", ""); }).message(), "Nothing left in this batch");
    // The batch is empty by now, yet the answer is about the reason: an unknown reason is refused
    // before the quantity left is looked at.
    QCOMPARE(refusal([&] { Repo::writeOffBatch(b, "lost", ""); }).message(), "Choose a reason");
    QCOMPARE(refusal([&] { Repo::writeOffBatch("nope", "expired", ""); }).message(), "Batch not found");
    const QString c = batch(m, 3, day(30));
    AppDb::call([&] { Repo::writeOffBatch(c, "return", QString(80, QLatin1Char('n'))); });
    // A note of 80 characters is cut to 60 and not refused.
    QCOMPARE(lastMove().value("ref").toString().size(), 60);
  }

  // The moves column includes the one move that seeding the batch of 12 writes, so 1 means the
  // count wrote nothing and 2 means it wrote a correction.
  void countAccepted_data() {
    QTest::addColumn<QVariant>("counted");
    QTest::addColumn<double>("stock");
    QTest::addColumn<int>("moves");
    QTest::newRow("fewer") << QVariant(10) << 10.0 << 2;
    QTest::newRow("same writes nothing") << QVariant(12.0) << 12.0 << 1;
    QTest::newRow("text") << QVariant(" 14.5 ") << 14.5 << 2;
    QTest::newRow("zero empties") << QVariant(0) << 0.0 << 2;
    // 12.004 differs from 12 by less than half a cent, so the difference rounds to 0 and no move
    // is written; the stock stays exactly 12.
    QTest::newRow("within rounding") << QVariant(12.004) << 12.0 << 1;
  }
  void countAccepted() {
    QFETCH(QVariant, counted);
    QFETCH(double, stock);
    QFETCH(int, moves);
    const QString m = medicine("Brufen", 1);
    const QString b = batch(m, 12, day(30));
    // A count gives the new stock, not a change: counting 10 in a batch of 12 must write a move of
    // -2. It reports ok also when there was nothing to write.
    QCOMPARE(AppDb::call([&] { return Repo::adjustBatch(b, counted, ""); }).value("ok").toBool(), true);
    QCOMPARE(stockOf(b), stock);
    QCOMPARE(count("SELECT COUNT(*) FROM stock_moves WHERE batch_uid = ?", {b}), moves);
    // Only a correction has a move of its own to look at; otherwise the last move is the seeded
    // one, which says nothing about the count.
    if (moves == 2) {
      QCOMPARE(lastMove().value("ref").toString(), "Stock count");
      QCOMPARE(lastMove().value("reason").toString(), "adjust");
    }
  }

  void countRefused_data() {
    QTest::addColumn<QVariant>("counted");
    QTest::addColumn<QString>("message");
    const QString number = "Enter the counted quantity as a number";
    QTest::newRow("missing") << QVariant() << number;
    QTest::newRow("empty text") << QVariant("") << number;
    QTest::newRow("words") << QVariant("ten") << number;
    // Qt's text conversion reads "nan" and "inf" as numbers, so a count that only checks whether
    // the conversion worked would take them. Such a value in a move would spoil the sum of the
    // batch for good.
    QTest::newRow("nan") << QVariant("nan") << number;
    QTest::newRow("inf") << QVariant("inf") << number;
    QTest::newRow("overflow") << QVariant("1e999") << number;
    // QVariant turns true into 1 without complaint, so a flag has to be refused by its type.
    QTest::newRow("flag") << QVariant(true) << number;
    QTest::newRow("negative") << QVariant(-1) << "The counted quantity cannot be below 0";
  }
  void countRefused() {
    QFETCH(QVariant, counted);
    QFETCH(QString, message);
    const QString m = medicine("Brufen", 1);
    const QString b = batch(m, 12, day(30));
    const ApiException e = refusal([&] { Repo::adjustBatch(b, counted, "note"); });
    QCOMPARE(e.message(), message);
    QCOMPARE(e.code(), "bad_request");
    // A refused count must leave the seeded 12 alone.
    QCOMPARE(stockOf(b), 12.0);
  }

  // Moves are rounded to cents as they are written. 0.004 becomes 0 and writes no row, 0.005
  // becomes 0.01, so there are two moves with the seeded one and the stock is 1.01. Summing first
  // and rounding later would also give 1.01, which is why the number of rows is checked too.
  void moveRounding() {
    const QString m = medicine("X", 1);
    const QString b = batch(m, 1, "");
    AppDb::call([&] {
      Repo::_write([&](Txn& t) {
        Repo::detail::_move(t, m, b, "adjust", Repo::toDb(), "r", 0.004);
        Repo::detail::_move(t, m, b, "adjust", Repo::toDb(), "r", 0.005);
      });
    });
    QCOMPARE(count("SELECT COUNT(*) FROM stock_moves WHERE batch_uid = ?", {b}), 2);
    QCOMPARE(stockOf(b), 1.01);
  }

  void moveHistory() {
    const QString m = medicine("Keep", 1);
    const QString gone = medicine("Gone", 1);
    const QString b = batch(m, 5, day(9), 0, 0, "K1");
    batch(gone, 2, day(9));
    // The next day gives the count a later time than the seeded moves, so the order newest first
    // can be told from the dates.
    fixToday(QDate(2025, 6, 16));
    AppDb::call([&] { Repo::adjustBatch(b, 4, ""); });
    AppDb::call([&] { Repo::deleteMedicine(gone); });  // has stock: only switched off
    // Removes the row past the repository, which leaves the moves of "Gone" without a medicine.
    // The total below is 2, the seeded move and the count of "Keep", because such moves are not
    // listed.
    AppDb::call([&] { AppDb::db().run("DELETE FROM medicines WHERE uid = ?", {gone}); });
    const Row page = AppDb::call([] { return Repo::stockMovesPage({}); });
    QCOMPARE(page.value("total").toInt(), 2);
    const QVariantList rows = page.value("rows").toList();
    QCOMPARE(rows.first().toMap().value("qty_delta").toDouble(), -1.0);  // newest first
    QCOMPARE(rows.first().toMap().value("batch_no").toString(), "K1");
    QCOMPARE(rows.first().toMap().value("name").toString(), "Keep");
    QCOMPARE(AppDb::call([&] { return Repo::stockMoves({.limit = 1, .medicine = m}); }).size(), 1);
  }

  // The history is read a page at a time from the end of the date index: every page is the
  // whole list's rows from its place (moves of one time newest made first), and the count
  // leaves out the moves of no medicine the shop has, on pages that end the list and pages
  // that do not.
  void moveHistoryPages_data() {
    QTest::addColumn<bool>("oneMedicine");
    QTest::newRow("every medicine") << false;
    QTest::newRow("one medicine") << true;
  }
  void moveHistoryPages() {
    QFETCH(bool, oneMedicine);
    const QString m = medicine("Keep", 1);
    const QString other = medicine("Other", 1);
    const QString gone = medicine("Gone", 1);
    const QString b = batch(m, 50, day(90), 0, 0, "K1");
    const QString c = batch(other, 50, day(90), 0, 0, "O1");
    const QString g = batch(gone, 2, day(9));
    AppDb::call([&] {
      Repo::_write([&](Txn& t) {
        for (int i = 0; i < 7; ++i) {
          // Three moves at one time, the others at times of their own, some of them earlier.
          const QString at = i < 3 ? QStringLiteral("2025-06-15 10:00:00") : QStringLiteral("2025-06-1%1 09:00:00").arg(i + 1);
          // Even steps go to the first medicine and odd ones to the other, so it gets four of the
          // seven moves, five with its seeded one. Filtering by medicine then has gaps to step
          // over.
          Repo::detail::_move(t, i % 2 ? other : m, i % 2 ? c : b, "adjust", at, "r", -(i + 1));
        }
      });
      AppDb::db().run("DELETE FROM medicines WHERE uid = ?", {gone});
      // A move with no medicine at all, next to the one whose medicine was deleted above. The
      // inner join in the expected query drops both kinds, and the pages and their total have to
      // do the same.
      AppDb::db().run("INSERT INTO stock_moves (uid, medicine_uid, batch_uid, date, qty_delta, reason) "
                      "VALUES ('nomed', NULL, ?, '2025-06-15 11:00:00', -1, 'adjust')", {g});
    });
    // The plain full query is the measure: it sorts by date and then by rowid, both newest first,
    // and every page is compared with a slice of it.
    const QVariantList expected = AppDb::call([&] {
      return AppDb::db().query(QStringLiteral("SELECT sm.uid FROM stock_moves sm JOIN medicines x ON x.uid = sm.medicine_uid ") +
                                   (oneMedicine ? "WHERE sm.medicine_uid = ? " : "") + "ORDER BY sm.date DESC, sm.rowid DESC",
                               oneMedicine ? QVariantList{m} : QVariantList{});
    });
    QVERIFY(expected.size() >= 4);
    const auto uids = [](const QVariantList& rows) {
      QStringList out;
      for (const QVariant& r : rows) out << r.toMap().value("uid").toString();
      return out;
    };
    const QStringList all = uids(expected);
    const qint64 n = all.size();
    // Every page at two sizes too: those nearer the oldest move are read from that end.
    QList<QPair<qint64, qint64>> pages{{1, 0}, {2, 1}, {3, 3}, {2, n - 1}, {n, 0}, {50, 0}};
    for (const qint64 size : {2, 3})
      for (qint64 offset = 0; offset < n; offset += size) pages << qMakePair(size, offset);
    // Read from an end, and (none near enough) on from the moves of the pages read before.
    const qint64 near = Repo::_nearMoves;
    // Repo::_nearMoves decides which way a page is reached. The same pages are read with its usual
    // value and with 0, and must not differ between the two.
    for (const qint64 nearMoves : {near, qint64(0)}) {
      Repo::_nearMoves = nearMoves;
      for (const auto& [limit, offset] : pages) {
        const Row page = AppDb::call([&] {
          return Repo::stockMovesPage({.limit = limit, .medicine = oneMedicine ? m : QString(), .offset = offset});
        });
        const QString at = QStringLiteral("page %1+%2").arg(offset).arg(limit);
        QCOMPARE(uids(page.value("rows").toList()), all.mid(offset, limit));
        QVERIFY2(page.value("total").toLongLong() == n, qPrintable(at));
        // The _at field must not leave the repository. value(0) gives an empty map for an empty
        // page, so this holds there too.
        QVERIFY(!page.value("rows").toList().value(0).toMap().contains("_at"));
      }
    }
    // A move made meanwhile moves those of the pages read: read again, on from them placed anew,
    // a page holds the whole history's moves of its place.
    AppDb::call([&] {
      // It has the same time as three moves already there, so it lands in the middle of the list,
      // ahead of those three, and pushes the older ones one place on. A place remembered from the
      // earlier pages is then off by one.
      Repo::_write([&](Txn& t) { Repo::detail::_move(t, m, b, "adjust", "2025-06-15 10:00:00", "r", -1); });
    });
    const QStringList moved = uids(AppDb::call([&] {
      return AppDb::db().query(QStringLiteral("SELECT sm.uid FROM stock_moves sm JOIN medicines x ON x.uid = sm.medicine_uid ") +
                                   (oneMedicine ? "WHERE sm.medicine_uid = ? " : "") + "ORDER BY sm.date DESC, sm.rowid DESC",
                               oneMedicine ? QVariantList{m} : QVariantList{});
    }));
    Repo::_nearMoves = 0;
    for (qint64 offset = 0; offset < moved.size(); offset += 2) {
      const Row page = AppDb::call([&] {
        return Repo::stockMovesPage({.limit = 2, .medicine = oneMedicine ? m : QString(), .offset = offset});
      });
      QCOMPARE(uids(page.value("rows").toList()), moved.mid(offset, 2));
    }
    // Put back, since the value is shared by the whole process and not part of the temporary
    // database.
    Repo::_nearMoves = near;
  }

  // Every write that moves stock leaves the stock table equal to the sum of the moves, and the
  // figures read from it are the moves' own.
  void stockTableFollowsEveryWrite() {
    const QString m = medicine("Panadol", 2);
    const QString n = medicine("Brufen", 3);
    const QString b = batch(m, 30, day(40));
    // Run after the writes, it names the step that broke the table. The count of one row for the
    // batch also catches a write that adds a second row instead of changing the first.
    auto check = [&](const char* step) {
      QVERIFY2(stockDrift() == 0, step);
      QCOMPARE(count("SELECT COUNT(*) FROM batch_stock WHERE batch_uid = ?", {b}), 1);
    };
    const Row bought = AppDb::call([&] {
      return Repo::createPurchase(Row{{"lines", QVariantList{Row{{"medicine_uid", n}, {"qty", 24}, {"cost", 1},
                                                                  {"expiry", day(90)}},
                                                              Row{{"medicine_uid", m}, {"batch_uid", b}, {"qty", 6},
                                                                  {"cost", 1}}}}});
    });
    check("purchase");
    QCOMPARE(stockOf(b), 36.0);
    // Read while the medicine still has a single batch, the one the purchase made. The later
    // purchase of the same medicine could add another, and the query has no order.
    const QString nb = AppDb::call([&] {
      return AppDb::db().scalar("SELECT uid FROM batches WHERE medicine_uid = ?", {n}).toString();
    });
    auto sell = [&](double qm, double qn) {
      return AppDb::call([&] {
        return Repo::createSale(Row{{"lines", QVariantList{line(m, qm), line(n, qn)}}}, SaleRights::all());
      }).value("uid").toString();
    };
    // b goes from 36 to 31 and then to 30 with the second sale. Deleting the first sale gives its
    // 5 back, hence the 35 below.
    const QString first = sell(5, 4);
    sell(1, 1);
    check("sales");
    AppDb::call([&] { Repo::deleteSale(first); });
    check("sale deleted");
    QCOMPARE(stockOf(b), 35.0);
    AppDb::call([&] { Repo::adjustBatch(b, 11.5, ""); });
    check("count");
    AppDb::call([&] { Repo::writeOffBatch(nb, "damaged", ""); });
    check("write-off");
    const Row again = AppDb::call([&] {
      return Repo::createPurchase(Row{{"lines", QVariantList{Row{{"medicine_uid", n}, {"qty", 10}, {"cost", 1}}}}});
    });
    AppDb::call([&] { Repo::deletePurchase(again.value("uid").toString()); });
    check("purchase deleted");
    const QString k = medicine("Kept briefly", 1);
    const QString kb = batch(k, 3, "");
    // The stock has to be 0 for the delete to be a real one: a medicine with stock is only
    // switched off. A real delete takes its moves along, and the table must follow.
    AppDb::call([&] { Repo::adjustBatch(kb, 0, ""); });
    AppDb::call([&] { Repo::deleteMedicine(k); });
    check("medicine deleted");
    QCOMPARE(count("SELECT COUNT(*) FROM stock_moves WHERE medicine_uid = ?", {k}), 0);

    QCOMPARE(stockOf(b), 11.5);
    QCOMPARE(AppDb::call([&] { return Repo::medicine(m); }).value("stock").toDouble(), 11.5);
    QCOMPARE(AppDb::call([&] { return Repo::medicine(n); }).value("stock").toDouble(), 0.0);
    // Only the medicine whose batch was written off and whose later purchase was deleted is out;
    // the one deleted for real no longer counts.
    QCOMPARE(AppDb::call([] { return Repo::inventorySummary(); }).value("out").toInt(), 1);
    Q_UNUSED(bought);
  }

  // A file whose stock table is gone or not as this program makes it gets it made afresh from
  // the moves when it is opened, triggers included.
  void stockTableRebuiltAtOpen_data() {
    // Each row damages the table in a different way, from removing it altogether to a trigger that
    // is still there by name but does nothing. Looking only at whether the names exist would miss
    // the last one.
    QTest::addColumn<QString>("damage");
    QTest::newRow("removed") << "DROP TRIGGER batch_stock_move_ins; DROP TRIGGER batch_stock_move_del; "
                                "DROP TRIGGER batch_stock_move_upd; DROP TABLE batch_stock";
    QTest::newRow("trigger dropped") << "DROP TRIGGER batch_stock_move_ins";
    QTest::newRow("index dropped") << "DROP INDEX batch_stock_medicine";
    QTest::newRow("column added") << "ALTER TABLE batch_stock ADD COLUMN note TEXT";
    QTest::newRow("trigger changed") << "DROP TRIGGER batch_stock_move_del; CREATE TRIGGER batch_stock_move_del "
                                        "AFTER DELETE ON stock_moves BEGIN SELECT 1; END";
  }
  void stockTableRebuiltAtOpen() {
    QFETCH(QString, damage);
    const QString m = medicine("Panadol", 2);
    const QString b = batch(m, 30, day(40));
    move(m, b, -4, "sale");
    AppDb::call([&] {
      Db& db = AppDb::db();
      db.exec(damage);
      // Written while the table is off: only a rebuild from the moves knows of these.
      db.run("INSERT INTO stock_moves (uid, medicine_uid, batch_uid, qty_delta, reason) VALUES ('m1', ?, ?, -3, 'x')",
             {m, b});
      db.run("DELETE FROM stock_moves WHERE reason = 'sale'");
    });
    // Setting the same folder again opens the file anew, which is when the table is checked and
    // rebuilt.
    AppDb::setFolder(_db->path());  // opened again
    QVERIFY(AppDb::call([] { return Derived::stockSound(AppDb::db()); }));
    QCOMPARE(stockDrift(), 0);
    // The moves left are 30 and -3, so 27. A table kept from before the damage would still have
    // the deleted sale of 4 in it.
    QCOMPARE(AppDb::call([&] { return Repo::medicine(m); }).value("stock").toDouble(), 27.0);
    // One insert and one delete after the rebuild try the new triggers: 27 - 2 = 25, and removing
    // the move of -3 gives 28.
    move(m, b, -2, "sale");
    AppDb::call([] { AppDb::db().run("DELETE FROM stock_moves WHERE uid = 'm1'"); });
    QCOMPARE(stockDrift(), 0);
    QCOMPARE(AppDb::call([&] { return Repo::medicine(m); }).value("stock").toDouble(), 28.0);
  }

  // The stock table is the file's own: the backup holds the moves, never the table.
  void backupLeavesStockTableOut() {
    const QString m = medicine("Panadol", 2);
    batch(m, 30, day(40));
    const Row tables = AppDb::call([] { return Backup::snapshot(); }).value("tables").toMap();
    QStringList names;
    for (const SyncTable& t : syncTables()) names << t.name;
    // A map returns its keys in ascending order, so the table names have to be sorted before the
    // two lists can be equal.
    names.sort();
    QCOMPARE(tables.keys(), names);
    QCOMPARE(tables.value("stock_moves").toList().size(), 1);
  }
};

QTEST_GUILESS_MAIN(TestRepoStock)
#include "tst_repo_stock.moc"
