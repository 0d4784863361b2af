/*
 * Tests the double-entry books that are derived from a shop's sales, payments, purchases, stock
 * moves and vouchers. Records are written into a temporary database, mostly through the shop's own
 * write functions, and the answers are checked against figures worked out by hand, against the
 * same answer made from the built lines, or against sums made afresh from the records. Static
 * switches on Books and BookPostings choose which way a read goes, so the helpers set them, read,
 * and put them back. The clock is pinned before anything is written, because dates decide the
 * order of lines and a record without a day counts as today. The last test runs seeded random
 * histories and checks accounting identities on what they leave behind.
 */
#include <QRandomGenerator>
#include <QtTest>
#include <cmath>
#include <functional>

#include "core/api_exception.h"
#include "core/clock.h"
#include "data/app_db.h"
#include "data/books.h"
#include "data/repo/frame.h"
#include "data/repo/medicines.h"
#include "data/repo/parties.h"
#include "data/repo/purchases.h"
#include "data/repo/sales.h"
#include "data/repo/settings.h"
#include "data/repo/stock.h"
#include "support/api_failure.h"
#include "support/seed.h"
#include "support/temp_db.h"

namespace {

// Hands fn to AppDb::call and returns its result. Calls nest: accountId goes through here itself
// and is used inside lambdas that are already running this way. An ApiException thrown by fn
// reaches the caller, which is what refusal and the write helpers of the tests rely on.
template <typename F>
auto onWorker(F fn) {
  return AppDb::call(std::move(fn));
}

// Both ways of answering: the sums over the records, and the built lines.
template <typename F>
QPair<QVariant, QVariant> bothWays(F fn) {
  // The flag is static, so it is set before each run and cleared at the end; a read made
  // afterwards would otherwise come from the built lines without any sign of it. The same fn runs
  // twice, so it must be a pure read: a write in it would happen twice, and the second answer
  // would see the first one's record.
  Books::_reference = false;
  const QVariant fast = onWorker([&] { return QVariant(fn()); });
  Books::_reference = true;
  const QVariant built = onWorker([&] { return QVariant(fn()); });
  Books::_reference = false;
  return {fast, built};
}

// Bool is left out on purpose of the comparison: a flag such as "balanced" must be equal, not
// merely close. Integers and doubles count alike, so a 0 from SQL as a whole number agrees with a
// computed 0.0.
bool isNum(const QVariant& v) {
  switch (v.typeId()) {
    case QMetaType::Double: case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt:
    case QMetaType::ULongLong: return true;
    default: return false;
  }
}

// Where two answers differ ("" when they agree); amounts agree within half a paisa.
QString differs(const QVariant& a, const QVariant& b, const QString& at = QStringLiteral("$")) {
  // The bound is strict: 10.001 and 10.004 agree, while 10.00 and 10.01 are reported. The returned
  // text is the path to the first difference, such as "$.lines[2].balance", so a failure names the
  // field and not just the call.
  if (isNum(a) && isNum(b)) return std::fabs(a.toDouble() - b.toDouble()) < 0.005 ? QString() : at;
  if (a.typeId() == QMetaType::QVariantMap && b.typeId() == QMetaType::QVariantMap) {
    const QVariantMap x = a.toMap(), y = b.toMap();
    // QVariantMap keeps its keys sorted, so the two key lists compare without regard to the order
    // of insertion. Once they are equal, walking x alone covers y as well.
    if (x.keys() != y.keys()) return at + QStringLiteral(" keys");
    for (auto it = x.begin(); it != x.end(); ++it) {
      const QString d = differs(it.value(), y.value(it.key()), at + QLatin1Char('.') + it.key());
      if (!d.isEmpty()) return d;
    }
    return {};
  }
  if (a.typeId() == QMetaType::QVariantList && b.typeId() == QMetaType::QVariantList) {
    const QVariantList x = a.toList(), y = b.toList();
    // Sizes are compared before the elements, so the loop can index y with x's positions.
    if (x.size() != y.size()) return at + QStringLiteral(" size %1/%2").arg(x.size()).arg(y.size());
    for (qsizetype i = 0; i < x.size(); ++i) {
      const QString d = differs(x[i], y[i], at + QStringLiteral("[%1]").arg(i));
      if (!d.isEmpty()) return d;
    }
    return {};
  }
  // A null and an empty or zero value mean different things in the answers, for example a gross
  // margin that does not exist against one of 0. The null check comes before the plain comparison
  // so that such a pair is reported as what it is.
  if (a.isNull() != b.isNull()) return at + QStringLiteral(" null");
  return a == b ? QString() : at + QStringLiteral(" %1/%2").arg(a.toString(), b.toString());
}

double num(const QVariant& v) { return v.toDouble(); }
Row mapOf(const QVariant& v) { return v.toMap(); }

// A payment body with the money account its method goes by, unless it names one.
Row paidFrom(Row body) {
  // A missing method reads as "", so it falls to 1001 together with "cash"; any other word, such
  // as "jazzcash" or "cheque", gives 1002. An account_code already in the body wins over both.
  if (!body.contains("account_code"))
    body.insert("account_code", QStringList{"", "cash"}.contains(body.value("method").toString()) ? "1001" : "1002");
  return body;
}

// Turns an account code into its row id in the open database. ensureChart runs first, so a
// built-in account that has been deleted is there again by the time its code is looked up;
// builtInAccountRules depends on this for 4010. Ids belong to one database and must not be kept
// across a new TempDb.
qint64 accountId(const QString& code) {
  return onWorker([&] {
    Books::ensureChart();
    return AppDb::db().scalar("SELECT id FROM acc_accounts WHERE code = ?", {code}).toLongLong();
  });
}

// The lines that one record gave, as "Dr code amount"/"Cr code amount".
QStringList linesOf(const QString& refUid) {
  // BookLine holds an account id, while the expectations are written with codes, so the chart is
  // read once into a map. The chart still lists archived accounts: paymentAccountAndDescriptions
  // expects code 1100 after that account has been archived.
  QHash<qint64, QString> codes;
  for (const QVariant& v : onWorker([] { return Books::chart(); })) codes.insert(v.toMap().value("id").toLongLong(), v.toMap().value("code").toString());
  const QList<BookLine> all = onWorker([] { return Books::_build(); });
  // Lines stay in the order _build gives them, so an expected list fixes the order of a record's
  // postings too, debit before credit within a pair. Amounts print without trailing zeros: 20, not
  // 20.00.
  QStringList out;
  for (const BookLine& l : all)
    if (l.refUid == refUid)
      out << QStringLiteral("%1 %2 %3").arg(l.isDebit ? "Dr" : "Cr", codes.value(l.accountId)).arg(l.amount);
  return out;
}

// Rows where the books' kept sums by day and the same sums made afresh from the records
// disagree (rows that add nothing left out): none while the kept table is right. The fresh sums
// are made inside a transaction that is rolled back, so the file's own table stays as it was.
qint64 keptDrift() {
  return AppDb::call([] {
    Db& db = AppDb::db();
    // One text serves both for the copy and for the fresh side of the comparison, so the same
    // columns and the same filter apply to both. It names main.book_sums, the file's own table,
    // while the copy lives in temp.
    const QString rows = QStringLiteral(
        "SELECT src, k, day, coded, code, cash, net, pos, cnt FROM main.book_sums WHERE net <> 0 OR pos <> 0 OR cnt <> 0");
    // Clears a copy left on this connection by an earlier run that stopped before its own DROP.
    // The copy is taken before the transaction starts, so it holds the sums as the writes left
    // them and outlives the rollback.
    db.exec(QStringLiteral("DROP TABLE IF EXISTS temp.kept_held"));
    db.exec(QStringLiteral("CREATE TEMP TABLE kept_held AS ") + rows);
    qint64 drift = 0;
    {
      // The transaction is never committed. makeKept therefore replaces the sums just long enough
      // for the count, and a drift that is found stays in the file instead of being mended by the
      // act of looking for it.
      Transaction tx(db);
      BookPostings::makeKept(db);
      // EXCEPT works one way, so it is taken in both directions: the first count finds kept rows
      // that should not be there, the second finds fresh rows that are not kept. A row whose net
      // is off by a paisa counts twice, once on each side; a result of 0 means the two sets are
      // equal.
      drift = db.scalar(QStringLiteral("SELECT (SELECT COUNT(*) FROM (SELECT * FROM temp.kept_held EXCEPT %1)) + "
                                       "(SELECT COUNT(*) FROM (%1 EXCEPT SELECT * FROM temp.kept_held))")
                            .arg(rows))
                  .toLongLong();
    }
    db.exec(QStringLiteral("DROP TABLE temp.kept_held"));
    return drift;
  });
}

// Where two sets of sums by account differ, exactly ("" when they agree).
QString netsDiffer(const BookPostings::Nets& a, const BookPostings::Nets& b) {
  // The keys are sorted first so that two containers with the same accounts in different orders
  // compare equal.
  QList<qint64> ka = a.keys(), kb = b.keys();
  std::sort(ka.begin(), ka.end());
  std::sort(kb.begin(), kb.end());
  if (ka != kb) return QStringLiteral("accounts %1 / %2").arg(ka.size()).arg(kb.size());
  for (qint64 id : ka) {
    const BookPostings::Pair& x = a.value(id);
    const BookPostings::Pair& y = b.value(id);
    // Plain == on the sums is meant: both sides are expected to add the same rounded amounts, so
    // there is no tolerance to hide a paisa. The count is compared too, since two lines that
    // cancel out leave net untouched but not the number of lines.
    const auto same = [](const BookPostings::Sums& u, const BookPostings::Sums& v) {
      return u.net == v.net && u.debit == v.debit && u.credit == v.credit && u.count == v.count;
    };
    if (!same(x.all, y.all)) return QStringLiteral("account %1: %2 / %3").arg(id).arg(x.all.net).arg(y.all.net);
    if (!same(x.part, y.part)) return QStringLiteral("account %1 part: %2 / %3").arg(id).arg(x.part.net).arg(y.part.net);
  }
  return {};
}

// Every sum that the statements and ledgers ask for, read from the kept sums and from the
// records: where they differ ("" when they agree everywhere).
QString keptReadsDiffer() {
  return onWorker([] {
    Db& db = AppDb::db();
    Books::ensureChart(db);
    // Without sound kept sums there is nothing to compare the records with, so this is reported as
    // a failure instead of letting the two reads agree for want of a second source.
    if (!BookPostings::keptSound(db)) return QStringLiteral("the file keeps no sums");
    // The fields run lower day, upper day, split day, account. Beside the unbounded read the cases
    // cover a closed range, an open start, an open end, and a split day both inside the range
    // (06-10 in a range up to 06-15) and one day past its end (06-16), where one side of the split
    // should get nothing.
    QList<BookPostings::Bounds> all = {{},
                                       {"2024-06-01", "2024-06-15", {}, 0, true},
                                       {{}, "2024-06-14", {}, 0, true},
                                       {{}, "2024-06-15", "2024-06-10", 0, true},
                                       {{}, "2024-06-15", "2024-06-16", 0, true},
                                       {"2024-06-16", {}, {}, 0, true}};
    // Code 1100 exists just in tests that open a money account; elsewhere the IN list finds no
    // such row and the case drops out. Each account found adds two reads, one over everything and
    // one with an upper day and a split.
    for (const QVariant& v : db.query("SELECT id FROM acc_accounts WHERE code IN ('1001', '1002', '1003', '2001', '1100')")) {
      const qint64 id = v.toMap().value("id").toLongLong();
      all << BookPostings::Bounds{{}, {}, {}, id, true} << BookPostings::Bounds{{}, "2024-06-15", "2024-06-10", id, true};
    }
    for (const BookPostings::Bounds& b : all) {
      // The switch is static like Books::_reference, so it goes back to false after each pair of
      // reads. Left on, later reads would come from the records and the kept sums would no longer
      // be under test.
      BookPostings::_fromRecords = false;
      const BookPostings::Nets kept = BookPostings::scan(db, b);
      BookPostings::_fromRecords = true;
      const BookPostings::Nets records = BookPostings::scan(db, b);
      BookPostings::_fromRecords = false;
      // Guards against an empty comparison: if the widest read finds nothing in the records,
      // agreement on all the other bounds would prove nothing.
      if (b.lo.isEmpty() && b.hi.isEmpty() && b.account == 0 && records.isEmpty()) return QStringLiteral("no sums at all");
      const QString d = netsDiffer(kept, records);
      if (!d.isEmpty()) return QStringLiteral("%1..%2 split %3 account %4: %5").arg(b.lo, b.hi, b.split).arg(b.account).arg(d);
    }
    return QString();
  });
}

// Runs a write and returns the message of the refusal, or "accepted" when nothing was thrown, so
// one QCOMPARE can cover both outcomes. Just ApiException is caught; another exception means
// something broke and goes on up to fail the test.
QString refusal(const std::function<void()>& fn) {
  try {
    onWorker(fn);
  } catch (const ApiException& e) {
    return e.message();
  }
  return QStringLiteral("accepted");
}

}  // namespace

// Holds the tests as private slots, which QtTest finds and runs by itself, each "_data" slot
// feeding rows to the slot of the same name. The one member is the temporary database; it is new
// for each test function and data row, so tests can rely on first numbers such as EXP-0001 and on
// small row ids.
class TestBooks : public QObject {
  Q_OBJECT
  std::unique_ptr<TempDb> _db;

private slots:
  // QtTest calls this before each test function and again for each data row. The database comes
  // first and the day is pinned to 2024-06-15 before any record is written; literal dates across
  // the tests, and what "today" means for a record without a day, depend on that date. Clearing
  // _reference covers a run in which bothWays was left by an exception.
  void init() {
    _db = std::make_unique<TempDb>();
    Seed::fixToday(QDate(2024, 6, 15));
    Books::_reference = false;
  }
  // The clock is static and would outlive the database, so the set time is taken away again here.
  void cleanup() {
    _db.reset();
    Clock::setNow(QDateTime());
  }

  // --- the posting table ---------------------------------------------------------------------

  void plainSaleGivesSaleAndCostLines() {
    // Two tablets at 10 with nothing paid put 20 on the customers' account 1003 against sales
    // 3001. The same two at cost 4 move 8 from stock 1004 to cost of sales 4001. With paid at 0 no
    // line touches a money account.
    const QString med = Seed::savedMedicine("Panadol", 10, {{"opening", Row{{"qty", 10}, {"cost", 4}}}});
    const QString cust = Seed::customer("Ali", "0300");
    const Row sale = onWorker([&] {
      return Repo::createSale(Row{{"customer_uid", cust}, {"paid", 0}, {"lines", QVariantList{Seed::line(med, 2)}}},
                              SaleRights::all());
    });
    QCOMPARE(linesOf(sale.value("uid").toString()),
             (QStringList{"Dr 1003 20", "Cr 3001 20", "Dr 4001 8", "Cr 1004 8"}));
  }

  void stockCountAndOpenings() {
    const QString med = Seed::savedMedicine("Brufen", 20, {{"opening", Row{{"qty", 10}, {"cost", 10}}}});
    const QString batch = onWorker([&] {
      return AppDb::db().scalar("SELECT uid FROM batches WHERE medicine_uid = ?", {med}).toString();
    });
    // The count finds 7 where the records hold 10, so 3 are short; at cost 10 that is 30 moved
    // from stock 1004 to the stock adjustment account 4006.
    onWorker([&] { Repo::adjustBatch(batch, 7, QString()); });
    // The opening stock has a move of its own, so the count's move is picked by its reason.
    const QString move = onWorker([&] {
      return AppDb::db().scalar("SELECT uid FROM stock_moves WHERE reason = 'adjust'").toString();
    });
    QCOMPARE(linesOf(move), (QStringList{"Dr 4006 30", "Cr 1004 30"}));

    // A negative opening balance is an advance the customer has paid, so the pair is turned round:
    // 9001 is debited and 1003 credited. The amount itself stays positive, as it does on all built
    // lines.
    const QString advance = Seed::customer("Bilal", "0301", -100);
    QCOMPARE(linesOf(advance), (QStringList{"Dr 9001 100", "Cr 1003 100"}));
  }

  void amountsRoundToPaisa_data() {
    QTest::addColumn<double>("opening");
    QTest::addColumn<QStringList>("lines");
    // These two values stand on either side of half a paisa. 0.004 rounds to 0.00 and must give no
    // lines at all, not a pair of zero amounts; 0.005 rounds up to 0.01.
    QTest::newRow("0.004 gives none") << 0.004 << QStringList{};
    QTest::newRow("0.005 gives 0.01") << 0.005 << QStringList{"Dr 1003 0.01", "Cr 9001 0.01"};
  }
  void amountsRoundToPaisa() {
    QFETCH(double, opening);
    QFETCH(QStringList, lines);
    const QString c = Seed::customer("Tiny", "0302", opening);
    QCOMPARE(linesOf(c), lines);
    // The sums over the records round each amount the same way.
    const QPair<QVariant, QVariant> tb = bothWays([] { return Books::trialBalance(); });
    QCOMPARE(differs(tb.first, tb.second), QString());
  }

  void paymentAccountAndDescriptions() {
    // The spaces round the name are part of the test: the description at the end is expected to
    // carry "Sara" without them.
    const QString cust = Seed::customer("  Sara  ", "0303");
    // The first asset account added gets code 1100, which is why the payment below can name that
    // code while the account is handled by its id.
    const qint64 wallet = onWorker([] {
      return Books::saveAccount(Row{{"name", "JazzCash Wallet"}, {"account_type", "asset"}, {"is_money", true}})
          .value("id")
          .toLongLong();
    });
    const Row pay = onWorker([&] {
      return Repo::addPayment(Row{{"customer_uid", cust}, {"amount", 50}, {"method", "jazzcash"}, {"account_code", "1100"}});
    });
    QCOMPARE(linesOf(pay.value("uid").toString()), (QStringList{"Dr 1100 50", "Cr 1003 50"}));
    // An account that holds money stays active: archived, it would drop out of the money totals
    // while the statements keep it.
    QCOMPARE(refusal([=] { Books::deleteAccount(wallet); }),
             QString("This account holds money, so it cannot be archived. Move the money to another account with a "
                     "transfer first."));
    // Moves the 50 out again: a transfer debits the account that receives, here cash, and credits
    // the one that gives. With the wallet back at 0 the archiving refused above goes through.
    onWorker([&] {
      return Books::saveVoucher(Row{{"kind", "transfer"}, {"amount", 50}, {"debit_account_id", accountId("1001")},
                                    {"credit_account_id", wallet}});
    });
    // Archived once empty, the wallet still takes its payments; a payment without an account goes by method.
    QCOMPARE(onWorker([&] { return Books::deleteAccount(wallet); }).value("archived").toBool(), true);
    QCOMPARE(linesOf(pay.value("uid").toString()), (QStringList{"Dr 1100 50", "Cr 1003 50"}));
    // A receipt from a device of before payments named their account.
    const Row bank = onWorker([&] {
      const Row r = Repo::addPayment(paidFrom(Row{{"customer_uid", cust}, {"amount", 5}, {"method", "cheque"}}));
      // Blanks the account the payment was saved with, so the posting has to be worked out from
      // the method. "cheque" is not cash, so the debit must still land on 1002.
      AppDb::db().run("UPDATE payments SET account_code = '' WHERE uid = ?", {r.value("uid")});
      return r;
    });
    QCOMPARE(linesOf(bank.value("uid").toString()), (QStringList{"Dr 1002 5", "Cr 1003 5"}));
    const QList<BookLine> all = onWorker([] { return Books::_build(); });
    QStringList texts;
    for (const BookLine& l : all)
      if (l.refUid == bank.value("uid").toString()) texts << l.description;
    QCOMPARE(texts.value(0), QString::fromUtf8("Payment received receipt %1 \u00b7 Sara").arg(bank.value("no").toString()));
  }

  void voucherNoteIsClippedAndSavedVoucherPostsAtOnce() {
    // The prefix "EXP-0001 · Shop Rent: " is 22 characters long, so with the 250 of the note the
    // text would come to 272. It is expected to stop at 255, which leaves 233 of the x's.
    const Row v = onWorker([] {
      return Books::saveVoucher(Row{{"kind", "expense"}, {"amount", 100}, {"debit_account_id", accountId("4003")},
                                    {"credit_account_id", accountId("1001")}, {"note", QString(250, 'x')}});
    });
    QCOMPARE(v.value("no").toString(), QString("EXP-0001"));
    // The two lines are the whole book, as nothing else has been written. Reading them straight
    // after the save shows that a voucher needs no further step to be posted.
    const QList<BookLine> all = onWorker([] { return Books::lines(); });
    QCOMPARE(all.size(), 2);
    QCOMPARE(all[0].description.size(), 255);
    QVERIFY(all[0].description.startsWith(QString::fromUtf8("EXP-0001 \u00b7 Shop Rent: xxx")));
  }

  // --- statements ----------------------------------------------------------------------------

  void balanceSheetOfASmallShop() {
    // Opening stock is worth 100 x 10 = 1000. Selling 50 at 10 brings in 500 cash and takes out
    // 500 of stock, so assets stay at 1000. Cost equals price, so the profit and the margin are 0
    // while sales are 500.
    const QString med = Seed::savedMedicine("Flagyl", 5, {{"opening", Row{{"qty", 100}, {"cost", 10}}}});
    onWorker([&] {
      Repo::createSale(Row{{"paid", 500}, {"lines", QVariantList{Seed::line(med, 50, 10)}}}, SaleRights::all());
    });
    const Row bs = onWorker([] { return Books::balanceSheet(); });
    QVERIFY(bs.value("balanced").toBool());
    QCOMPARE(num(mapOf(bs.value("totals")).value("assets")), 1000.0);
    QCOMPARE(num(bs.value("retained_earnings")), 0.0);
    const Row pl = onWorker([] { return Books::profitLoss(); });
    QCOMPARE(num(pl.value("sales")), 500.0);
    QCOMPARE(num(pl.value("gross_margin")), 0.0);
    const QPair<QVariant, QVariant> both = bothWays([] { return Books::balanceSheet(); });
    QCOMPARE(differs(both.first, both.second), QString());
  }

  void grossMarginAndEmptyPeriods() {
    const Row empty = onWorker([] { return Books::profitLoss(); });
    // With no sales there is nothing to divide by, so the margin is expected to be null and not 0.
    // The test asks for isNull because num would turn a null into 0.0 and let either pass;
    // balanceSheetOfASmallShop has the other case, real sales with a margin of 0.
    QVERIFY2(empty.value("gross_margin").isNull(), qPrintable(empty.value("gross_margin").toString()));
    // A day before the first record must give an empty list that still counts as balanced, not an
    // error.
    const Row tb = onWorker([] { return Books::trialBalance(QString("2000-01-01")); });
    QVERIFY(tb.value("lines").toList().isEmpty());
    QVERIFY(tb.value("balanced").toBool());
    const Row check = onWorker([] { return Books::check(); });
    QVERIFY(check.value("balanced").toBool());
    QVERIFY(mapOf(check.value("receivable")).value("matches").toBool());
    QVERIFY(mapOf(check.value("payable")).value("matches").toBool());
  }

  void walkInUdhaarIsUnassigned() {
    // Written as an older version or another device could have stored it: the sale screen
    // itself asks for a customer before it leaves anything unpaid.
    const QString med = Seed::savedMedicine("Amoxil", 100);
    // A bill of 300 with 100 paid and no customer leaves 200 owed by nobody in particular. That
    // 200 is in the ledger and in the records but in no customer's balance, so the check has to
    // show it as unassigned and still report a match.
    Seed::sale(QString(), "2024-06-15 09:00:00", 300, 100, {{med, 3, 100, 1, QString()}});
    const Row r = mapOf(onWorker([] { return Books::check(); }).value("receivable"));
    QCOMPARE(num(r.value("ledger")), 200.0);
    QCOMPARE(num(r.value("records")), 200.0);
    QCOMPARE(num(r.value("customers")), 0.0);
    QCOMPARE(num(r.value("unassigned")), 200.0);
    QVERIFY(r.value("matches").toBool());
  }

  // The books' stock is what the batches are worth, to the paisa, after every kind of write that
  // moves stock: boxes bought whole and sold a tablet or a strip at a time, a purchase that tops
  // the batch up at another cost, a count, an expired batch sold from before it expired and
  // written off. A unit's cost rounded to four places and each bill's cost rounded once left the
  // books' stock paise apart from the batches at each box bought and each tablet sold.
  void theBooksHoldWhatTheBatchesAreWorth() {
    const QString boxed = Seed::medicine("Boxed", 5, {{"pack_size", 30}, {"pack_unit", "Box"}, {"strip_size", 10},
                                                      {"strip_unit", "Strip"}, {"buy_unit", "pack"}});
    // Differences are gathered here instead of failing at the first one, so a single run shows at
    // which step the books went apart and whether later steps widened the gap.
    QStringList apart;
    const auto check = [&](const QString& after) {
      // The same worth is read three ways: from the books' stock account, from the total of the
      // batch list, and from the inventory summary. The summary keeps expired stock apart, so its
      // two figures are added; otherwise the step where the batch expires would look like a loss.
      const double books = num(onWorker([] { return Books::summary(); }).value("stock"));
      const double batches =
          num(mapOf(onWorker([] { return Repo::batchesPage(Repo::BatchQuery{}); }).value("sum")).value("value"));
      const Row held = onWorker([] { return Repo::inventorySummary(); });
      const double summary = Repo::round2(num(held.value("stock_value")) + num(held.value("expired_value")));
      const Row checked = mapOf(onWorker([] { return Books::check(); }).value("stock"));
      // The tolerance is a tenth of a paisa, far below the smallest real difference of 0.01 and
      // far above the noise of adding doubles.
      if (std::fabs(books - batches) > 0.001 || std::fabs(summary - batches) > 0.001 ||
          !checked.value("matches").toBool())
        apart << QStringLiteral("after %1: books %2, batches %3, summary %4").arg(after).arg(books).arg(batches).arg(summary);
    };
    const auto buy = [&](double boxes, double perBox, const QVariant& batch = {}) {
      // Boxes are turned into tablets: 7 boxes are 210 tablets at 100 / 30 = 3.333..., a cost with
      // no exact value in paisa, which is what makes rounding show. Without a batch the purchase
      // opens a new one; with one it tops that batch up and its cost is blended.
      Row l{{"medicine_uid", boxed}, {"qty", boxes * 30}, {"cost", perBox / 30}, {"pack_size", 30}, {"price", 5},
            {"expiry", "2030-01-01"}};
      if (batch.isValid()) l.insert("batch_uid", batch);
      onWorker([&] { Repo::createPurchase(Row{{"lines", QVariantList{l}}}); });
    };
    // The quantity is in tablets whatever the pack: a sale of 20 with pack 10 is two strips.
    const auto sell = [&](const QString& med, double qty, int pack = 1) {
      onWorker([&] { Repo::createSale(Row{{"lines", QVariantList{Seed::line(med, qty, QVariant(), QVariant(), pack)}}},
                                      SaleRights::all()); });
    };
    buy(7, 100);
    check("7 boxes at Rs 100");
    const QString batch =
        onWorker([&] { return AppDb::db().scalar("SELECT uid FROM batches WHERE medicine_uid = ?", {boxed}).toString(); });
    // Thirteen bills of one tablet round thirteen times, where one bill of thirteen would round
    // once. This is the case in which the paise would pile up.
    for (int i = 0; i < 13; ++i) sell(boxed, 1);
    check("13 tablets sold one at a time");
    sell(boxed, 20, 10);
    check("2 strips sold");
    buy(3, 105, batch);
    check("3 boxes at Rs 105 topping the batch up");
    for (int i = 0; i < 4; ++i) sell(boxed, 1);
    check("4 more tablets");
    // After 210 bought, 13 and 20 sold, 90 more bought and 4 sold, the batch holds 263. Counting
    // it at two fewer gives a loss of two tablets at the blended cost.
    const double left = Seed::stockOf(batch);
    onWorker([&] { Repo::adjustBatch(batch, left - 2, QString()); });
    check("a count 2 tablets short");
    sell(boxed, 1);
    check("a tablet after the count");

    // A batch valued at an odd cost, sold from while it could be, then left to expire.
    const QString loose = Seed::medicine("Loose", 3);
    // The batch is good until three days after the pinned 06-15, so the seven sales can still draw
    // on it. Moving the clock to 06-20 below then expires it without any write, and the worth must
    // stay the same while it moves from good to expired stock.
    const QString old = Seed::batch(loose, 45, Seed::day(3), 0, 2.22225, "OLD");
    for (int i = 0; i < 7; ++i) sell(loose, 1);
    check("7 tablets of an odd cost");
    Seed::fixToday(QDate(2024, 6, 20));
    check("the batch expired");
    onWorker([&] { Repo::writeOffBatch(old, "expired", QString()); });
    check("the expired batch written off");
    QVERIFY2(apart.isEmpty(), qPrintable(apart.join(QStringLiteral("; "))));
  }

  // Deleting a purchase that topped a batch up puts the batch back as it stood before the
  // purchase, and where anything has moved the batch since, refuses and changes nothing.
  void deletingATopUpPutsTheBatchBack_data() {
    QTest::addColumn<QString>("since");
    QTest::addColumn<double>("perBox");
    // At Rs 90 a box a tablet costs exactly 3, so the old cost must come back unchanged. At Rs 100
    // it costs 3.333..., and the cost may come back a hair different. The remaining rows each put
    // one kind of later move on the batch, and the deletion must then be refused.
    QTest::newRow("nothing since") << QString() << 90.0;
    QTest::newRow("nothing since, at a cost of a part of a paisa a tablet") << QString() << 100.0;
    QTest::newRow("a sale since") << QStringLiteral("sale") << 90.0;
    QTest::newRow("a count since") << QStringLiteral("count") << 90.0;
    QTest::newRow("a write-off since") << QStringLiteral("write-off") << 90.0;
    QTest::newRow("topped up again since") << QStringLiteral("top-up") << 90.0;
  }
  void deletingATopUpPutsTheBatchBack() {
    QFETCH(QString, since);
    QFETCH(double, perBox);
    const QString boxed = Seed::medicine("Boxed", 5, {{"pack_size", 30}, {"pack_unit", "Box"}, {"buy_unit", "pack"}});
    const auto buy = [&](double boxes, double perBox, const QVariant& batch = {}) {
      Row l{{"medicine_uid", boxed}, {"qty", boxes * 30}, {"cost", perBox / 30}, {"pack_size", 30}, {"price", 5},
            {"expiry", "2030-01-01"}};
      if (batch.isValid()) l.insert("batch_uid", batch);
      return onWorker([&] { return Repo::createPurchase(Row{{"lines", QVariantList{l}}}); }).value("uid").toString();
    };
    const auto batchRow = [&](const QString& uid) {
      return onWorker([&] { return AppDb::db().one("SELECT cost FROM batches WHERE uid = ?", {uid}); });
    };
    // Asks the books' own check whether the stock account agrees with the batches; it is run
    // before and after the deletion, so a mismatch can be laid to the right step.
    const auto stockMatches = [] { return mapOf(onWorker([] { return Books::check(); }).value("stock")).value("matches").toBool(); };

    buy(7, perBox);  // Rs 90 a box is Rs 3 a tablet
    const QString batch =
        onWorker([&] { return AppDb::db().scalar("SELECT uid FROM batches WHERE medicine_uid = ?", {boxed}).toString(); });
    // The sale comes before the top-up: the batch goes from 210 to 197 tablets, so what has to be
    // restored is a batch partly sold, not the purchase as it was bought.
    onWorker([&] { Repo::createSale(Row{{"lines", QVariantList{Seed::line(boxed, 13)}}}, SaleRights::all()); });
    const double costBefore = num(batchRow(batch).value("cost"));
    const double worthBefore = Repo::batchWorth(197, costBefore);
    QCOMPARE(costBefore, perBox / 30);
    QCOMPARE(Seed::stockOf(batch), 197.0);

    // At Rs 90 a box the batch holds 197 x 3 = 591; the 90 new tablets add 315, so 287 tablets are
    // worth 906 and the cost rises to about 3.157. Taking 315 off again leaves 591 for 197, which
    // is 3 once more.
    const QString topUp = buy(3, 105, batch);  // Rs 3.50 a tablet, blended into the batch
    QVERIFY(num(batchRow(batch).value("cost")) > costBefore);
    if (since == "sale")
      onWorker([&] { Repo::createSale(Row{{"lines", QVariantList{Seed::line(boxed, 1)}}}, SaleRights::all()); });
    else if (since == "count")
      onWorker([&] { Repo::adjustBatch(batch, Seed::stockOf(batch) - 2, QString()); });
    else if (since == "write-off")
      onWorker([&] { Repo::writeOffBatch(batch, "damaged", QString()); });
    else if (since == "top-up")
      buy(1, 120, batch);
    QVERIFY(stockMatches());

    if (since.isEmpty()) {
      onWorker([&] { Repo::deletePurchase(topUp); });
      QCOMPARE(Seed::stockOf(batch), 197.0);
      // Worth what it was to the paisa; its cost the same, or within the part of a paisa the
      // batch's worth was rounded by.
      const double cost = num(batchRow(batch).value("cost"));
      QCOMPARE(Repo::batchWorth(197, cost), worthBefore);
      // At Rs 100 a box the 197 tablets come to 656.6667, or 656.67 to the paisa. A cost worked
      // back from that is 3.33335 against 3.33333; times 197 the difference is about 0.0033,
      // inside the half paisa allowed. A cost that strays further would change the worth at the
      // next rounding.
      QVERIFY2(std::fabs(cost - costBefore) * 197 <= 0.005, qPrintable(QString::number(cost, 'g', 17)));
      // With whole rupees a tablet nothing was rounded away, so here the cost has to be the same
      // number again.
      if (perBox == 90) QCOMPARE(cost, costBefore);
      QVERIFY(stockMatches());
      return;
    }
    // Quantity, cost and the books' stock are taken just before the refused deletion and must be
    // equal afterwards. Together with the purchase still being there, this shows that the refusal
    // left no half-done change behind.
    const double stock = Seed::stockOf(batch);
    const double cost = num(batchRow(batch).value("cost"));
    const double books = num(onWorker([] { return Books::summary(); }).value("stock"));
    EXPECT_REFUSAL(Repo::deletePurchase(topUp),
                   "A batch this purchase topped up has been sold from, counted, written off or topped up again "
                   "since, so the purchase cannot be deleted",
                   "bad_request");
    QCOMPARE(Seed::stockOf(batch), stock);
    QCOMPARE(num(batchRow(batch).value("cost")), cost);
    QCOMPARE(num(onWorker([] { return Books::summary(); }).value("stock")), books);
    QCOMPARE(Seed::count("SELECT COUNT(*) FROM purchases WHERE uid = ?", {topUp}), 1);
    QVERIFY(stockMatches());
  }

  // Every stock move is valued at what it changed its batch's worth by when it was made, so the
  // books' stock is what the batches are worth after each step of any history: a top-up changes
  // its batch's cost and quantity and values none of the batch's earlier moves again. A step the
  // shop refuses (a write-off of an empty batch, a top-up deleted after the batch moved) changes
  // nothing and is checked all the same.
  void everyStockMoveKeepsItsWorth_data() {
    // A row is a list of commands read by the loop of the test: "top-up qty cost" goes into the
    // current batch, "purchase qty cost" opens a new one and makes it current, "batch n" goes back
    // to an earlier one, and "delete ..." takes the latest top-up or sale. A single "random seed
    // steps" draws its commands as it goes.
    QTest::addColumn<QStringList>("steps");
    QTest::newRow("top-ups after an opening stock") << QStringList{"top-up 10 20", "top-up 10 40"};
    QTest::newRow("a count after a top-up")
        << QStringList{"top-up 10 20", "count 13", "sale 4", "top-up 7 31.37", "count 0", "top-up 3 9.99"};
    QTest::newRow("a write-off after a top-up") << QStringList{"sale 3", "top-up 10 20", "write-off expired"};
    QTest::newRow("a top-up after a write-off emptied the batch")
        << QStringList{"write-off damaged", "top-up 10 20", "sale 2", "count 9", "write-off return", "top-up 1 3.3333"};
    // The first deletion follows its top-up directly and can go through. Before the second, a sale
    // is written after the top-up, so that deletion meets a batch that may have moved since; the
    // worth has to hold in either case.
    QTest::newRow("a top-up deleted")
        << QStringList{"top-up 10 20", "delete top-up", "count 7", "top-up 3 11", "sale 1", "delete top-up"};
    QTest::newRow("a sale deleted after a top-up")
        << QStringList{"sale 4", "sale 3", "top-up 10 20", "delete sale", "count 11", "delete sale"};
    QTest::newRow("a bought batch of an odd cost topped up")
        << QStringList{"purchase 30 3.3333", "sale 7", "top-up 9 2.2222", "sale 1", "count 20", "top-up 30 3.3333"};
    QTest::newRow("a seeded random walk") << QStringList{"random 20261218 140"};
  }
  void everyStockMoveKeepsItsWorth() {
    QFETCH(QStringList, steps);
    const QString med = Seed::savedMedicine("Panadol", 50, {{"opening", Row{{"qty", 10}, {"cost", 10}}}});
    QStringList batches{
        onWorker([&] { return AppDb::db().scalar("SELECT uid FROM batches WHERE medicine_uid = ?", {med}).toString(); })};
    QString batch = batches.first();
    QStringList topUps, sales;
    QRandomGenerator r;
    int randomSteps = 0;
    // "random 20261218 140" seeds the generator with the second word and asks for 140 steps. The
    // list is then emptied, as the loop appends each drawn step just before it runs it, and
    // messages can name a random step like a written one.
    if (steps.size() == 1 && steps.first().startsWith("random ")) {
      r.seed(steps.first().section(' ', 1, 1).toUInt());
      randomSteps = steps.first().section(' ', 2, 2).toInt();
      steps.clear();
    }
    // Swallows the shop's refusals so the history goes on and the state is checked all the same.
    // buy does not go through here: a refused purchase would escape and fail the test, since every
    // purchase drawn is meant to be a valid one.
    const auto write = [](const std::function<void()>& fn) {
      try {
        onWorker(fn);
      } catch (const ApiException&) {
        // refused: nothing of it is written
      }
    };
    const auto buy = [&](double qty, double cost, const QString& into) {
      Row l{{"medicine_uid", med}, {"qty", qty}, {"cost", cost}, {"price", 50}, {"expiry", "2030-01-01"}};
      if (!into.isEmpty()) l.insert("batch_uid", into);
      return onWorker([&] { return Repo::createPurchase(Row{{"lines", QVariantList{l}}}); }).value("uid").toString();
    };
    // A random step, drawn from what the shop holds at that moment.
    const auto drawn = [&] {
      const double stock = Seed::stockOf(batch);
      switch (r.bounded(9)) {
        case 0: case 1:
          // The cost runs from 1.00 to 49.99, plus nothing, a third or two thirds of a thousandth,
          // so many top-ups carry a cost that does not end at the paisa.
          return QStringLiteral("top-up %1 %2").arg(1 + r.bounded(30)).arg(r.bounded(100, 5000) / 100.0 + r.bounded(3) / 3000.0);
        // Up to the whole stock can be sold. With an empty batch std::max keeps the bound at 1, as
        // a bound of 0 would leave nothing to draw from; the sale of 1 that comes out can then be
        // refused.
        case 2: return QStringLiteral("sale %1").arg(1 + r.bounded(std::max(1, int(stock))));
        // Runs from 0 to five more than the stock, so a count can empty the batch, confirm it, or
        // find more than the records hold.
        case 3: return QStringLiteral("count %1").arg(r.bounded(int(stock) + 6));
        case 4: return QString(r.bounded(3) == 0 ? "write-off return" : r.bounded(2) ? "write-off damaged" : "write-off expired");
        case 5: return QString(r.bounded(2) ? "delete top-up" : "delete sale");
        case 6: return QStringLiteral("purchase %1 %2").arg(1 + r.bounded(40)).arg(r.bounded(100, 3000) / 100.0);
        case 7: return QStringLiteral("batch %1").arg(r.bounded(int(batches.size())));
        default: return QStringLiteral("sale %1").arg(1 + r.bounded(3));
      }
    };
    QStringList apart;
    // For a written row the size of steps decides, for a random one randomSteps, as steps starts
    // empty there and grows by one each time round. steps[i] therefore exists in both cases.
    for (int i = 0; i < std::max(int(steps.size()), randomSteps); ++i) {
      if (randomSteps > 0) steps << drawn();
      const QStringList w = steps[i].split(' ');
      if (w[0] == "top-up") {
        topUps << buy(w[1].toDouble(), w[2].toDouble(), batch);
      } else if (w[0] == "purchase") {
        buy(w[1].toDouble(), w[2].toDouble(), {});
        // The purchase named no batch, so the newest row of the medicine is taken as the one it
        // made. It becomes the current batch for the steps that follow and is kept so that "batch
        // n" can return to it.
        batch = onWorker([&] {
          return AppDb::db().scalar("SELECT uid FROM batches WHERE medicine_uid = ? ORDER BY rowid DESC", {med}).toString();
        });
        batches << batch;
      } else if (w[0] == "batch") {
        batch = batches.value(w[1].toInt());
      } else if (w[0] == "sale") {
        write([&] {
          sales << Repo::createSale(Row{{"lines", QVariantList{Seed::line(med, w[1].toDouble(), QVariant(), batch)}}},
                                    SaleRights::all())
                       .value("uid")
                       .toString();
        });
      } else if (w[0] == "count") {
        write([&] { Repo::adjustBatch(batch, w[1].toDouble(), QString()); });
      } else if (w[0] == "write-off") {
        write([&] { Repo::writeOffBatch(batch, w[1], QString()); });
      } else if (w[0] == "delete" && w[1] == "top-up") {
        // takeLast runs as part of the write, so the uid leaves the list even when the deletion is
        // refused. The next "delete top-up" then tries an older purchase instead of meeting the
        // same refusal again. Sales below work the same way.
        if (!topUps.isEmpty()) write([&] { Repo::deletePurchase(topUps.takeLast()); });
      } else if (w[0] == "delete" && w[1] == "sale") {
        if (!sales.isEmpty()) write([&] { Repo::deleteSale(sales.takeLast()); });
      } else {
        QFAIL(qPrintable("unknown step " + steps[i]));
      }
      const Row held = onWorker([] { return Repo::inventorySummary(); });
      const double batchesWorth = Repo::round2(num(held.value("stock_value")) + num(held.value("expired_value")));
      // The check is read both ways after each step, not just at the end, so a difference is
      // pinned to the command that caused it. "older" must stay 0: each move here is written with
      // a worth of its own.
      const QPair<QVariant, QVariant> check = bothWays([] { return Books::check(); });
      const Row stock = mapOf(mapOf(check.first).value("stock"));
      const double books = num(onWorker([] { return Books::summary(); }).value("stock"));
      if (std::fabs(books - batchesWorth) > 0.001 || !stock.value("matches").toBool() ||
          stock.value("older").toLongLong() != 0 || !differs(check.first, check.second).isEmpty())
        apart << QStringLiteral("step %1 (%2): books %3, batches %4").arg(i + 1).arg(steps[i]).arg(books).arg(batchesWorth);
    }
    QVERIFY2(apart.isEmpty(), qPrintable(apart.join("; ")));
  }

  // Moves written before a move kept its worth are valued at their batch's cost of today: where
  // a batch's cost has changed since, the check counts them instead of a mismatch nothing mends.
  void movesOfAnOlderVersionAreCounted() {
    const QString med = Seed::savedMedicine("Panadol", 50, {{"opening", Row{{"qty", 10}, {"cost", 10}}}});
    const QString batch =
        onWorker([&] { return AppDb::db().scalar("SELECT uid FROM batches WHERE medicine_uid = ?", {med}).toString(); });
    // Takes the stored worth from the one move there is, the opening. Its value then falls back to
    // quantity times the batch's cost, still 10 x 10 = 100, so the check matches although the move
    // is counted as older.
    onWorker([] { AppDb::db().run("UPDATE stock_moves SET worth = NULL"); });
    const auto stock = [] { return mapOf(onWorker([] { return Books::check(); }).value("stock")); };
    QCOMPARE(stock().value("older").toLongLong(), 1);
    QVERIFY(stock().value("matches").toBool());
    onWorker([&] {
      Repo::createPurchase(Row{{"lines", QVariantList{Row{{"medicine_uid", med}, {"batch_uid", batch}, {"qty", 10},
                                                          {"cost", 20}, {"expiry", "2030-01-01"}}}}});
    });
    // The opening's 10 at the blended Rs 15 and the top-up's Rs 200, where the batch holds Rs 300.
    const Row apart = stock();
    QCOMPARE(num(apart.value("ledger")), 350.0);
    QCOMPARE(num(apart.value("records")), 300.0);
    QVERIFY(!apart.value("matches").toBool());
    QCOMPARE(apart.value("older").toLongLong(), 1);
    // A count of this version keeps its own worth: the older move alone stays apart.
    onWorker([&] { Repo::adjustBatch(batch, 12, QString()); });
    QCOMPARE(num(stock().value("ledger")) - num(stock().value("records")), 50.0);
    QCOMPARE(stock().value("older").toLongLong(), 1);
  }

  // --- lists ---------------------------------------------------------------------------------

  void ledgerPagesAndBounds() {
    const QString cust = Seed::customer("Hina", "0304");
    // Amounts equal the day of the month, so each sum tells which days are in it: 1 + 2 = 3 before
    // the range from the 3rd to the 8th, six lines inside that add 33, closing at 36, and 45 over
    // all nine.
    for (int d = 1; d <= 9; ++d)
      onWorker([&] { Repo::addPayment(paidFrom(Row{{"customer_uid", cust}, {"amount", d}, {"date", QString("2024-06-0%1").arg(d)}})); });
    const qint64 cash = accountId("1001");
    // The pages include one of no lines, one that runs past the last line (4 from 7), one that
    // starts beyond it, and one larger than the list. Total, opening and closing belong to the
    // range, so they must not change with the page.
    for (const auto& [limit, offset] : QList<QPair<int, int>>{{0, 0}, {3, 2}, {4, 7}, {5, 40}, {100000, 0}}) {
      const Books::Paging p{limit, offset, true};
      const QPair<QVariant, QVariant> both =
          bothWays([&] { return Books::ledger(cash, QString("2024-06-03"), QString("2024-06-08"), p); });
      QCOMPARE(differs(both.first, both.second), QString());
      const Row l = mapOf(both.first);
      QCOMPARE(l.value("total").toLongLong(), 6);
      QCOMPARE(num(l.value("opening")), 3.0);
      QCOMPARE(num(l.value("closing")), 36.0);
    }
    // With the last field false a limit of 0 is not taken as it stands: one line comes back. It is
    // the newest, and its balance is that of the whole account, 45.
    const Row page = onWorker([&] { return Books::ledger(cash, QVariant(), QVariant(), Books::Paging{0, 0, false}); });
    QCOMPARE(page.value("lines").toList().size(), 1);
    QCOMPARE(num(mapOf(page.value("lines").toList().first()).value("balance")), 45.0);
    // Past the last payment the range is empty, but the opening must carry what came before it and
    // the closing must repeat it.
    const Row after = onWorker([&] { return Books::ledger(cash, QString("2024-06-10")); });
    QVERIFY(after.value("lines").toList().isEmpty());
    QCOMPARE(num(after.value("opening")), 45.0);
    QCOMPARE(num(after.value("closing")), 45.0);
    QCOMPARE(refusal([] { Books::ledger(999); }), QString("Account not found"));
  }

  // Pages read each record's newest rows through the date index; stored dates with times, no
  // date or a text that is no day (counted as today) must still give the built lines' pages.
  void ledgerPagesWithOddStoredDates() {
    const QString cust = Seed::customer("Hina", "0304");
    const QStringList dates = {"2024-06-15 09:00:00", "2024-06-15T08:00", "2024-06-15", "", "soon", "2024-6-15",
                               "2024-06-14 23:59:59", "2024-06-14", "2024-06-16 10:00:00", "2024-06-01 12:00:00",
                               "2024-06-15 07:00:00", "2024-06-14 10:00:00"};
    // The payments are saved with a plain day, and the odd texts are put in afterwards by SQL.
    // Amounts run from 1 to 12, all different, so two lines in the wrong order show up in the
    // comparison as different amounts and balances.
    for (int i = 0; i < dates.size(); ++i)
      onWorker([&] { Repo::addPayment(paidFrom(Row{{"customer_uid", cust}, {"amount", i + 1}, {"date", "2024-06-10"}})); });
    onWorker([&] {
      // Read in rowid order, so dates[i] lands on the payment of amount i + 1. The empty text in
      // the list stands for no date and is stored as NULL; "soon" and "2024-6-15" are stored as
      // they are.
      const QVariantList uids = AppDb::db().query("SELECT uid FROM payments ORDER BY rowid");
      for (int i = 0; i < dates.size(); ++i)
        AppDb::db().run("UPDATE payments SET date = ? WHERE uid = ?",
                        {dates[i].isEmpty() ? QVariant() : QVariant(dates[i]), uids[i].toMap().value("uid")});
    });
    const qint64 cash = accountId("1001");
    // The ranges are everything, two days that include today and so the records without a proper
    // day, and from tomorrow on, where just the payment dated 06-16 belongs.
    for (const auto& [from, to] : QList<QPair<QString, QString>>{{{}, {}}, {"2024-06-14", "2024-06-15"}, {"2024-06-16", {}}})
      for (const auto& [limit, offset] : QList<QPair<int, int>>{{1, 0}, {3, 0}, {2, 3}, {4, 5}, {50, 0}}) {
        const Books::Paging p{limit, offset, true};
        const QPair<QVariant, QVariant> both = bothWays([&] { return Books::ledger(cash, from, to, p); });
        QVERIFY2(differs(both.first, both.second).isEmpty(),
                 qPrintable(QStringLiteral("%1..%2 page %3+%4 differs at %5")
                                .arg(from, to)
                                .arg(offset)
                                .arg(limit)
                                .arg(differs(both.first, both.second))));
        const QPair<QVariant, QVariant> journal =
            bothWays([&] { return Books::journal(cash, from, to, {}, {}, p); });
        QVERIFY2(differs(journal.first, journal.second).isEmpty(), qPrintable("journal " + from + ".." + to));
      }
  }

  // A ledger's page is read from each kind of record's newest rows, not from every line: it must
  // be the built ledger's page, balances and all, where several kinds share a day and a time,
  // later records carry earlier times, some records have no day and a page ends inside a day.
  void ledgerPagesAreTheBuiltLedgersPages_data() {
    QTest::addColumn<QString>("account");  // a code
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::newRow("receivable") << "1003" << "" << "";
    QTest::newRow("receivable, in a range") << "1003" << "2024-06-12" << "2024-06-14";
    QTest::newRow("receivable, from a day on") << "1003" << "2024-06-14" << "";
    QTest::newRow("receivable, up to a day") << "1003" << "" << "2024-06-13";
    QTest::newRow("cash, up to today") << "1001" << "2024-06-11" << "2024-06-15";
    QTest::newRow("stock") << "1004" << "" << "";
    QTest::newRow("openings") << "9001" << "" << "";
  }
  void ledgerPagesAreTheBuiltLedgersPages() {
    QFETCH(QString, account);
    QFETCH(QString, from);
    QFETCH(QString, to);
    const QString med = Seed::medicine("Med", 20);
    const QString batch = Seed::batch(med, 500, {}, 0, 4, "B1");
    for (int day = 11; day <= 15; ++day) {
      // The clock moves with the loop, so the customers' and suppliers' opening balances fall on
      // different days beside the sales, which name their dates themselves.
      Seed::fixToday(QDate(2024, 6, day));
      // Everything of a day at the clock's one time.
      const QString date = QStringLiteral("2024-06-%1 10:00:00").arg(day);
      const QString cust = Seed::customer(QStringLiteral("Cust %1").arg(day), QStringLiteral("03%1").arg(day), day);
      Seed::supplier(QStringLiteral("Sup %1").arg(day), {}, 2 * day);
      // Three sales a day, with 30, 31 and 42 left unpaid; the middle one has no customer. All
      // carry one time of day, so the order among them must come from something other than the
      // time.
      for (int i = 0; i < 3; ++i)
        Seed::sale(i == 1 ? QString() : cust, date, 40 + i, i == 2 ? 0 : 10, {{med, 2.0 + i, 20, 4, batch}}, i, i == 0 ? 1 : 0);
      onWorker([&] {
        Repo::addPayment(paidFrom(Row{{"customer_uid", cust}, {"amount", day}, {"date", date}}));
        Books::saveVoucher(Row{{"kind", "expense"}, {"amount", 7 + day}, {"date", date.left(10)},
                               {"debit_account_id", accountId("4003")}, {"credit_account_id", accountId("1001")}});
      });
    }
    onWorker([] {
      Db& db = AppDb::db();
      // Every third sale is set an hour earlier, so a later row has an earlier time than its
      // neighbours and reading by rowid alone would give the wrong order. The other updates make
      // one sale and one payment undated, leave a customer without a day of creation and give a
      // supplier a day without a time.
      db.run("UPDATE sales SET date = substr(date, 1, 10) || ' 09:00:00' WHERE rowid % 3 = 0");
      db.run("UPDATE sales SET date = 'soon' WHERE rowid = 2");
      db.run("UPDATE payments SET date = NULL WHERE rowid = 3");
      db.run("UPDATE customers SET created_at = NULL WHERE rowid = 2");
      db.run("UPDATE suppliers SET created_at = '2024-06-13' WHERE rowid = 4");
    });
    const qint64 id = accountId(account);
    const QVariant lo = from.isEmpty() ? QVariant() : from, hi = to.isEmpty() ? QVariant() : to;
    // A page of one line still reports the total of the whole range, which is needed to place the
    // pages below at the end of the list. Fewer than six lines would make pages such as 7 from 3
    // pointless, so that fails at once.
    const qint64 total = mapOf(onWorker([&] { return Books::ledger(id, lo, hi, Books::Paging{1, 0, true}); }))
                             .value("total")
                             .toLongLong();
    QVERIFY2(total >= 6, qPrintable(QString::number(total)));
    // Every page at two sizes too: those nearer the oldest line are read from that end.
    QList<QPair<qint64, qint64>> pages{{1, 0}, {4, 0}, {7, 3}, {50, 0}, {5, 9}, {3, total - 2}, {total, 0}};
    for (const qint64 size : {4, 7})
      for (qint64 offset = 0; offset < total; offset += size) pages << qMakePair(size, offset);
    // Read from an end, and (none near enough) on from the lines of the pages read before.
    const qint64 near = Books::_nearLines;
    // Runs all pages twice, with the normal distance and with 0. The value is static and outlives
    // the test, so it is kept in near and put back after the loops.
    for (const qint64 nearLines : {near, qint64(0)}) {
      Books::_nearLines = nearLines;
      for (const auto& [limit, offset] : pages) {
        const QPair<QVariant, QVariant> both =
            bothWays([&] { return Books::ledger(id, lo, hi, Books::Paging{limit, offset, true}); });
        QVERIFY2(differs(both.first, both.second).isEmpty(),
                 qPrintable(QStringLiteral("page %1+%2 differs at %3").arg(offset).arg(limit).arg(differs(both.first, both.second))));
      }
    }
    Books::_nearLines = near;
  }

  // A day's records come in whatever order its clock brought them, never by their kind: cash
  // borrowed at 8 pays the supplier at 9, the wallet filled at 12:30 pays at 13:30. Written in
  // that order, no money account ever went below zero, and each line's balance is what its
  // account held after that record: the ledgers, the customer's and the supplier's statements
  // say the same, read from the sums and from the built lines, whole and by pages.
  void aDaysBalancesFollowItsClock_data() {
    QTest::addColumn<QString>("ledger");  // an account's code, or "customer" / "supplier"
    QTest::addColumn<QList<double>>("balances");  // after each line, oldest first
    // Cash step by step: 3000 borrowed, 1000 to the bank, 1800 to the supplier, 400 from the
    // counter sale, 600 from Ali, 1000 spent, 100 to the wallet. Ordered by kind of record
    // instead, the same amounts would give other balances on the way to the same 100.
    QTest::newRow("cash") << "1001" << QList<double>{3000, 2000, 200, 600, 1200, 200, 100};
    QTest::newRow("bank") << "1002" << QList<double>{1000, 300};
    QTest::newRow("wallet") << "1100" << QList<double>{100, 0, 200};
    // A sale's own lines keep their order: its subtotal, then its discount.
    QTest::newRow("customers' account") << "1003" << QList<double>{1000, 1400, 1000, 400, 700, 680, 480};
    QTest::newRow("suppliers' account") << "2001" << QList<double>{1800, 0, -700, -800};
    // The customer's own statement has one entry per record: the sale shows as 280 in one go, and
    // the counter sale is not his. The supplier's statement begins with the opening of 0, which
    // gives no line in the books.
    QTest::newRow("customer") << "customer" << QList<double>{1000, 400, 680, 480};
    QTest::newRow("supplier") << "supplier" << QList<double>{0, 1800, 0, -700, -800};
  }
  void aDaysBalancesFollowItsClock() {
    QFETCH(QString, ledger);
    QFETCH(QList<double>, balances);
    // Sets the time of day for the writes that follow. The balances expected depend on these calls
    // running in rising order, each directly before its write.
    const auto at = [](int h, int m) { Clock::setNow(QDateTime(QDate(2024, 6, 15), QTime(h, m))); };
    // Medicine, customer and supplier are made the day before, so their openings come ahead of
    // anything written on the 15th.
    Seed::fixToday(QDate(2024, 6, 14));
    const QString med = Seed::savedMedicine("Panadol", 100, {{"opening", Row{{"qty", 50}, {"cost", 40}}}});
    const QString ali = Seed::customer("Ali", "0300", 1000);
    const QString bashir = Seed::supplier("Bashir");
    onWorker([] { Books::saveAccount(Row{{"name", "JazzCash Wallet"}, {"account_type", "asset"}, {"is_money", true}}); });
    const qint64 cash = accountId("1001"), bank = accountId("1002"), wallet = accountId("1100");
    const auto write = [](const std::function<void()>& fn) { onWorker(fn); };
    at(8, 0);
    write([&] {
      Books::saveVoucher(Row{{"kind", "loan_taken"}, {"amount", 3000}, {"party", "Aslam"}, {"money_account_id", cash}});
    });
    at(8, 30);
    write([&] {
      Books::saveVoucher(Row{{"kind", "transfer"}, {"amount", 1000}, {"debit_account_id", bank}, {"credit_account_id", cash}});
    });
    at(9, 0);
    write([&] {
      Repo::createPurchase(Row{{"supplier_uid", bashir},
                               {"lines", QVariantList{Row{{"medicine_uid", med}, {"qty", 45}, {"cost", 40}, {"price", 100},
                                                          {"expiry", "2030-01-01"}}}},
                               {"paid", 1800},
                               {"method", "cash"}});
    });
    at(9, 30);
    write([&] {
      Repo::addSupplierPayment(Row{{"supplier_uid", bashir}, {"amount", 700}, {"method", "bank"}, {"account_code", "1002"}});
    });
    at(10, 0);
    // Neither customer nor paid is given, so the 4 x 100 counts as paid in full in cash.
    write([&] { Repo::createSale(Row{{"lines", QVariantList{Seed::line(med, 4)}}}, SaleRights::all()); });
    at(11, 0);
    write([&] { Repo::addPayment(Row{{"customer_uid", ali}, {"amount", 600}, {"method", "cash"}, {"account_code", "1001"}}); });
    at(12, 0);
    write([&] {
      Books::saveVoucher(Row{{"kind", "expense"}, {"amount", 1000}, {"debit_account_id", accountId("4003")},
                             {"credit_account_id", cash}});
    });
    at(12, 30);
    write([&] {
      Books::saveVoucher(Row{{"kind", "transfer"}, {"amount", 100}, {"debit_account_id", wallet}, {"credit_account_id", cash}});
    });
    at(13, 0);
    write([&] {
      Repo::createSale(Row{{"customer_uid", ali}, {"paid", 0}, {"discount", 20}, {"lines", QVariantList{Seed::line(med, 3)}}},
                       SaleRights::all());
    });
    at(13, 30);
    write([&] {
      Repo::addSupplierPayment(
          Row{{"supplier_uid", bashir}, {"amount", 100}, {"method", "jazzcash"}, {"account_code", "1100"}});
    });
    at(14, 0);
    write([&] { Repo::addPayment(Row{{"customer_uid", ali}, {"amount", 200}, {"method", "jazzcash"}, {"account_code", "1100"}}); });
    at(18, 0);

    QList<double> shown;
    if (ledger == QLatin1String("customer") || ledger == QLatin1String("supplier")) {
      const Row statement = onWorker([&] {
        return ledger == QLatin1String("customer") ? Repo::ledger(ali) : Repo::supplierLedger(bashir);
      });
      // A statement lists its entries oldest first, as the expected balances do, so it is compared
      // as it comes. The ledger further down lists the newest first and is walked backwards.
      for (const QVariant& e : statement.value("entries").toList()) shown << num(mapOf(e).value("balance"));
      QCOMPARE(shown, balances);
      return;
    }
    const qint64 id = accountId(ledger);
    // An empty limit and offset with the last field true give the whole ledger in one piece.
    const Books::Paging whole{{}, {}, true};
    const QPair<QVariant, QVariant> both = bothWays([&] { return Books::ledger(id, {}, {}, whole); });
    QCOMPARE(differs(both.first, both.second), QString());
    const QVariantList lines = mapOf(both.first).value("lines").toList();
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) shown << num(mapOf(*it).value("balance"));
    QCOMPARE(shown, balances);
    // The pages read the same order from each kind of record's newest rows.
    for (const auto& [limit, offset] : QList<QPair<qint64, qint64>>{{1, 0}, {2, 1}, {3, 2}, {2, 5}}) {
      const Books::Paging p{limit, offset, true};
      const QPair<QVariant, QVariant> page = bothWays([&] { return Books::ledger(id, {}, {}, p); });
      QVERIFY2(differs(page.first, page.second).isEmpty(),
               qPrintable(QStringLiteral("page %1+%2 differs at %3").arg(offset).arg(limit).arg(differs(page.first, page.second))));
      const QVariantList rows = mapOf(page.first).value("lines").toList();
      // The balance of a line on a page is that of the same line in the whole ledger. A page that
      // began its running balance anew would fail here even if both ways made the same mistake.
      for (qsizetype i = 0; i < rows.size(); ++i)
        QCOMPARE(num(mapOf(rows[i]).value("balance")), num(mapOf(lines.value(offset + i)).value("balance")));
    }
  }

  void journalSearchAndKinds() {
    onWorker([] {
      Books::saveVoucher(Row{{"kind", "expense"}, {"amount", 70}, {"debit_account_id", accountId("4003")},
                             {"credit_account_id", accountId("1001")}, {"note", "June RENT"}});
      Books::saveVoucher(Row{{"kind", "journal"}, {"amount", 5}, {"debit_account_id", accountId("4010")},
                             {"credit_account_id", accountId("9001")}});
    });
    // The text is given with spaces and in small letters while the note says "RENT". Both lines of
    // the expense hold it, and the journal entry does not, hence 2.
    const QPair<QVariant, QVariant> both =
        bothWays([] { return Books::journal({}, {}, {}, QString("voucher"), QString("  rent "), Books::Paging{{}, {}, true}); });
    QCOMPARE(differs(both.first, both.second), QString());
    QCOMPARE(mapOf(both.first).value("total").toLongLong(), 2);
    // The kind filter also takes group names: "loans" finds nothing here, and "other" finds both
    // the expense and the journal entry.
    const QVariantList loans = onWorker([] { return Books::vouchers({}, {}, {}, QString("loans")).toList(); });
    QVERIFY(loans.isEmpty());
    QCOMPARE(onWorker([] { return Books::vouchers({}, {}, {}, QString("other")).toList(); }).size(), 2);
  }

  // A search reads each record's descriptions once and then only the lines that hold the text:
  // under every filter it finds what the built lines find, also where only some postings of a
  // record hold it.
  void journalSearchesAreTheBuiltLines_data() {
    QTest::addColumn<QString>("q");
    QTest::addColumn<QString>("account");  // a code; empty: every account
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("kind");
    // Says whether the search should find anything. Two empty answers agree with each other, so
    // without it a search that never finds a thing would pass.
    QTest::addColumn<bool>("found");
    QTest::newRow("a customer's name") << " HINA" << "" << "" << "" << true;
    QTest::newRow("one posting of a sale") << "discount on" << "" << "" << "" << true;
    QTest::newRow("from a day on, one account") << "payment" << "1001" << "2024-06-13" << "" << true;
    QTest::newRow("one kind") << "s-" << "" << "" << "sale" << true;
    QTest::newRow("a voucher's note") << "rent" << "" << "2024-06-12" << "voucher" << true;
    QTest::newRow("nothing holds it") << "no such words" << "" << "" << "" << false;
  }
  void journalSearchesAreTheBuiltLines() {
    QFETCH(QString, q);
    QFETCH(QString, account);
    QFETCH(QString, from);
    QFETCH(QString, kind);
    QFETCH(bool, found);
    const QString cust = Seed::customer("Hina", "0304");
    for (int day = 11; day <= 14; ++day) {
      Seed::fixToday(QDate(2024, 6, day));
      const QString med = Seed::savedMedicine(QStringLiteral("Med %1").arg(day), 20, {{"opening", Row{{"qty", 50}, {"cost", 4}}}});
      // Odd days sell to Hina on credit, even days to a walk-in who pays in full, as a null paid
      // leaves the amount to the sale. The payments change between cash and bank in the same
      // rhythm, so filters by account, day and kind each leave some records out.
      onWorker([&] {
        Repo::createSale(Row{{"lines", QVariantList{Seed::line(med, 2)}}, {"discount", 3},
                             {"customer_uid", day % 2 ? cust : QString()}, {"paid", day % 2 ? QVariant(0.0) : QVariant()}},
                         SaleRights::all());
        Repo::addPayment(paidFrom(Row{{"customer_uid", cust}, {"amount", day}, {"method", day % 2 ? "cash" : "bank"}}));
        Books::saveVoucher(Row{{"kind", "expense"}, {"amount", day}, {"debit_account_id", accountId("4003")},
                               {"credit_account_id", accountId("1001")}, {"note", day % 2 ? "Shop rent" : "Tea"}});
      });
    }
    const std::optional<qint64> id = account.isEmpty() ? std::nullopt : std::optional<qint64>(accountId(account));
    const QPair<QVariant, QVariant> both = bothWays([&] {
      return Books::journal(id, from.isEmpty() ? QVariant() : from, {}, kind.isEmpty() ? QVariant() : kind, q,
                            Books::Paging{{}, {}, true});
    });
    QVERIFY2(differs(both.first, both.second).isEmpty(), qPrintable("differs at " + differs(both.first, both.second)));
    QCOMPARE(mapOf(both.first).value("total").toLongLong() > 0, found);
  }

  // A search looks only at the records whose free text (a name, a medicine with its batch) can
  // hold the text, unless the fixed words or numbers can: whatever part of a description holds
  // it, also across the dot and in letters beyond ASCII, it finds what the built lines find.
  void journalSearchesReadEveryPartOfADescription_data() {
    QTest::addColumn<QString>("q");
    QTest::addColumn<bool>("found");
    // The name is stored in capitals and searched in small letters. SQLite's own case folding
    // covers ASCII letters alone, so a search left to it would miss the first letter here.
    QTest::newRow("a name in other letters") << QString::fromUtf8("\u00fcmran") << true;
    QTest::newRow("inside a name") << "khan" << true;
    // Starts in the document number and ends in the name, so it is in neither part taken alone. A
    // search that looked at names and numbers separately would not find it.
    QTest::newRow("over the dot") << QString::fromUtf8("00001 \u00b7 \u00fcm") << true;
    QTest::newRow("a payment's words into its name") << QString::fromUtf8("received for s-00001 \u00b7 \u00dcMRAN") << true;
    QTest::newRow("a name written on the bill") << "Zara" << true;
    QTest::newRow("a blank name") << "walk-in" << true;
    QTest::newRow("a document number") << "S-00003" << true;
    QTest::newRow("a supplier") << "hamid" << true;
    QTest::newRow("a supplier's bill") << "inv-9" << true;
    QTest::newRow("a medicine") << "med one" << true;
    QTest::newRow("a batch") << "(batch b7)" << true;
    QTest::newRow("a medicine and its batch") << "med one (batch b7" << true;
    QTest::newRow("nothing holds it") << "qqq" << false;
  }
  void journalSearchesReadEveryPartOfADescription() {
    QFETCH(QString, q);
    QFETCH(bool, found);
    const QString umran = Seed::customer(QString::fromUtf8("\u00dcMRAN Khan"), "0306", 30);
    const QString hamid = Seed::supplier("Hamid", {}, 40);
    const QString med = Seed::medicine("Med One", 50);
    const QString batch = Seed::batch(med, 10, {}, 0, 4, "B7");
    Seed::sale(umran, "2024-06-14 10:00:00", 100, 40, {{med, 2, 50, 4, batch}});
    Seed::sale({}, "2024-06-14 11:00:00", 50, 50, {{med, 1, 50, 4, batch}});
    Seed::sale({}, "2024-06-15 09:00:00", 50, 50, {{med, 1, 50, 4, batch}});
    // Changes the second sale alone, leaving the third with no name at all; its description is
    // then the one expected to answer to "walk-in". The spaces round the name are stored on
    // purpose.
    onWorker([] { AppDb::db().run("UPDATE sales SET customer_name = ' Zara Bibi ' WHERE no = 2"); });
    Seed::purchase(hamid, "2024-06-14 12:00:00", 20, {{med, 10, 2.5}}, "INV-9");
    const QPair<QVariant, QVariant> both =
        bothWays([&] { return Books::journal({}, {}, {}, {}, q, Books::Paging{{}, {}, true}); });
    QVERIFY2(differs(both.first, both.second).isEmpty(), qPrintable("differs at " + differs(both.first, both.second)));
    QCOMPARE(mapOf(both.first).value("total").toLongLong() > 0, found);
  }

  // A page of the journal is read from the newest rows of each record, not from every line: it
  // must be the same rows as the whole list from the same place, under every filter.
  void journalPagesAreTheWholeListsRows_data() {
    QTest::addColumn<QString>("account");  // a code; empty: every account
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("q");  // a search; empty: none
    QTest::newRow("every line") << "" << "" << "" << "" << "";
    QTest::newRow("a closed range") << "" << "2024-06-12" << "2024-06-14" << "" << "";
    QTest::newRow("from a day on") << "" << "2024-06-14" << "" << "" << "";
    QTest::newRow("up to a day") << "" << "" << "2024-06-13" << "" << "";
    QTest::newRow("cash") << "1001" << "" << "" << "" << "";
    QTest::newRow("receivable, in a range") << "1003" << "2024-06-12" << "2024-06-15" << "" << "";
    QTest::newRow("stock") << "1004" << "" << "" << "" << "";
    QTest::newRow("stock adjustment") << "4006" << "" << "" << "" << "";
    QTest::newRow("sales") << "" << "" << "" << "sale" << "";
    QTest::newRow("stock moves") << "" << "" << "" << "stock" << "";
    QTest::newRow("vouchers, in a range") << "" << "2024-06-13" << "2024-06-15" << "voucher" << "";
    QTest::newRow("cost of sales, sales only") << "4001" << "" << "" << "sale" << "";
    // Short searches whose words begin most descriptions: those postings are taken whole, but for
    // the records that begin otherwise and do not hold the text.
    QTest::newRow("one letter") << "" << "" << "" << "" << "s";
    QTest::newRow("one letter, cash, in a range") << "1001" << "2024-06-12" << "2024-06-14" << "" << "a";
    // A range up to today also holds the records without a day, read apart from the dated ones.
    QTest::newRow("one letter, in a range to today") << "" << "2024-06-13" << "2024-06-15" << "" << "a";
    QTest::newRow("a name, from a day on") << "" << "2024-06-14" << "" << "" << "sana";
    QTest::newRow("two letters") << "" << "" << "" << "" << "Sa";
    QTest::newRow("a payment's words") << "" << "" << "" << "" << "receipt";
    QTest::newRow("a bill's payment") << "" << "" << "" << "payment" << "for s-";
    QTest::newRow("stock words") << "" << "" << "" << "" << "stock";
    QTest::newRow("a letter of a name") << "1003" << "" << "" << "" << "n";
  }
  void journalPagesAreTheWholeListsRows() {
    QFETCH(QString, account);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, kind);
    QFETCH(QString, q);
    const QString supplier = onWorker([] { return Repo::saveSupplier(Row{{"name", "Hamid"}, {"opening_balance", 40}}).value("uid").toString(); });
    const QString cust = Seed::customer("Sana", "0305", 25);
    QStringList meds;
    // Several records of each kind on most days, so that pages end inside a day.
    for (int day = 11; day <= 15; ++day) {
      Seed::fixToday(QDate(2024, 6, day));
      const QString date = QStringLiteral("2024-06-%1").arg(day);
      // The day's own medicine is added to the list first, so the opening stock of each falls on a
      // different day.
      meds << Seed::savedMedicine(QStringLiteral("Med %1").arg(day), 10 + day,
                                  {{"opening", Row{{"qty", 50}, {"cost", 3.25}}}});
      onWorker([&] {
        // Quantities are 1, 2 and 3, spread over the medicines there are so far: on the first day
        // all three sales draw on one, later each on its own. The middle sale goes to Sana unpaid,
        // the other two are paid in full.
        for (int i = 0; i < 3; ++i)
          Repo::createSale(Row{{"lines", QVariantList{Seed::line(meds.at(i % meds.size()), 1 + i)}},
                               {"customer_uid", i == 1 ? cust : QString()}, {"paid", i == 1 ? 0.0 : QVariant()}},
                           SaleRights::all());
        Repo::addPayment(paidFrom(Row{{"customer_uid", cust}, {"amount", day}, {"date", date}}));
        Books::saveVoucher(Row{{"kind", "expense"}, {"amount", 7 + day}, {"date", date},
                               {"debit_account_id", accountId("4003")}, {"credit_account_id", accountId("1001")}});
        if (day % 2) {
          Repo::createPurchase(Row{{"supplier_uid", supplier}, {"date", date}, {"paid", 5.0},
                                   {"lines", QVariantList{Row{{"medicine_uid", meds.first()}, {"qty", 10}, {"cost", 2.5},
                                                              {"price", 12}, {"expiry", "2031-01-01"}}}}});
          Repo::addSupplierPayment(paidFrom(Row{{"supplier_uid", supplier}, {"amount", 3}, {"date", date}}));
        }
        // Takes the oldest batch of the newest medicine and counts it at 45. On the first day 6 of
        // its 50 have been sold, so the count finds one too many; on the 14th none have, and it
        // finds five too few. Account 4006 thus gets lines on both sides.
        const QString batch =
            AppDb::db().scalar("SELECT uid FROM batches WHERE medicine_uid = ? ORDER BY rowid LIMIT 1", {meds.last()}).toString();
        Repo::adjustBatch(batch, 45, QString());
      });
    }
    // A sale whose stored date is no day counts as today.
    onWorker([] { AppDb::db().run("UPDATE sales SET date = 'soon' WHERE rowid = 2"); });
    const qint64 id = account.isEmpty() ? 0 : accountId(account);
    // Reads one page under the row's filters. Id 0 stands for no account, and the empty texts
    // become null values, which mean no bound and no kind.
    const auto journal = [&](const Books::Paging& p) {
      return mapOf(onWorker([&] {
        return Books::journal(id > 0 ? std::optional<qint64>(id) : std::nullopt, from.isEmpty() ? QVariant() : from,
                              to.isEmpty() ? QVariant() : to, kind.isEmpty() ? QVariant() : kind, q, p);
      }));
    };
    const Row whole = journal(Books::Paging{50000, 0, true});
    const QVariantList rows = whole.value("rows").toList();
    QVERIFY2(rows.size() >= 4, qPrintable(QString::number(rows.size())));
    // The limit of 50000 must not have cut the list, as all pages are measured against these rows.
    QCOMPARE(whole.value("total").toLongLong(), rows.size());
    // Every page at two sizes too: those nearer the oldest line are read from that end.
    QList<QPair<int, int>> pages{{1, 0}, {5, 0}, {7, 3}, {50, 0}, {4, int(rows.size()) - 2}};
    for (const int size : {4, 7})
      for (int offset = 0; offset < rows.size(); offset += size) pages << qMakePair(size, offset);
    // Read from an end, and (none near enough) on from the lines of the pages read before.
    const qint64 near = Books::_nearLines;
    for (const qint64 nearLines : {near, qint64(0)}) {
      Books::_nearLines = nearLines;
      for (const auto& [limit, offset] : pages) {
        const Row page = journal(Books::Paging{limit, offset, true});
        const QString at = QStringLiteral("page %1+%2").arg(offset).arg(limit);
        // QList::mid cuts off at the end of the list, so the expected rows of a last page are as
        // short as the page has to be. The totals are compared with those of the whole list
        // because they belong to the filter, not to the page.
        QVERIFY2(differs(page.value("rows"), QVariant(rows.mid(offset, limit))).isEmpty(),
                 qPrintable(at + " differs at " + differs(page.value("rows"), QVariant(rows.mid(offset, limit)))));
        QVERIFY2(differs(page.value("totals"), whole.value("totals")).isEmpty(), qPrintable(at + " totals"));
        QCOMPARE(page.value("total").toLongLong(), rows.size());
      }
    }
    // A record saved meanwhile moves the lines of the pages read: read again, on from those
    // lines placed anew, a page holds the whole list's lines of its place.
    onWorker([&] {
      Books::saveVoucher(Row{{"kind", "expense"}, {"amount", 3}, {"date", "2024-06-14"},
                             {"debit_account_id", accountId("4003")}, {"credit_account_id", accountId("1001")}});
    });
    const QVariantList moved = journal(Books::Paging{50000, 0, true}).value("rows").toList();
    // With 0 no line counts as near to either end, so these pages are read on from lines
    // remembered before the voucher was saved. Its day, 06-14, lies inside the list, so where the
    // filter lets it in it moves all the older lines down.
    Books::_nearLines = 0;
    for (int offset = 0; offset < moved.size(); offset += 7) {
      const Row page = journal(Books::Paging{7, offset, true});
      QVERIFY2(differs(page.value("rows"), QVariant(moved.mid(offset, 7))).isEmpty(),
               qPrintable(QStringLiteral("after a voucher, page %1+7 differs at %2")
                              .arg(offset)
                              .arg(differs(page.value("rows"), QVariant(moved.mid(offset, 7))))));
    }
    Books::_nearLines = near;
    // And the whole list is the built lines' own.
    const QPair<QVariant, QVariant> both = bothWays([&] { return QVariant(journal(Books::Paging{50000, 0, true})); });
    QVERIFY2(differs(both.first, both.second).isEmpty(), qPrintable("built lines differ at " + differs(both.first, both.second)));
  }

  // --- vouchers and loans --------------------------------------------------------------------

  void loanRepaymentsAreBounded() {
    onWorker([] {
      Books::saveVoucher(Row{{"kind", "loan_taken"}, {"amount", 5000}, {"party", "Haji  Rashid"},
                             {"money_account_id", accountId("1001")}});
    });
    // The default name differs from the stored one in case and spaces, and must still find the
    // loan of "Haji  Rashid". The messages show the name as it was first given, with the double
    // space made one.
    const auto repay = [](double amount, const QString& party = "haji rashid ") {
      return refusal([=] {
        Books::saveVoucher(Row{{"kind", "loan_repay"}, {"amount", amount}, {"party", party}, {"money_account_id", accountId("1001")}});
      });
    };
    // One paisa above the 5,000 borrowed is refused. The accepted 3000 afterwards leaves the 2000
    // checked in the totals.
    QCOMPARE(repay(5000.01), QString("Only 5,000 is left on loans with Haji Rashid"));
    QCOMPARE(repay(10, "Nobody"), QString("There is no open loan with Nobody"));
    QCOMPARE(repay(3000), QString("accepted"));
    const Row loans = onWorker([] { return Books::loans(); });
    QCOMPARE(loans.value("people").toList().size(), 1);
    QCOMPARE(mapOf(loans.value("people").toList().first()).value("party").toString(), QString("Haji Rashid"));
    QCOMPARE(num(mapOf(loans.value("totals")).value("to_pay")), 2000.0);
  }

  void loweringOrMovingALoanBelowItsRepaymentsIsRefused() {
    const qint64 taken = onWorker([] {
      return Books::saveVoucher(Row{{"kind", "loan_taken"}, {"amount", 5000}, {"party", "Ahmed"},
                                    {"money_account_id", accountId("1001")}})
          .value("id")
          .toLongLong();
    });
    const qint64 given = onWorker([] {
      return Books::saveVoucher(Row{{"kind", "loan_given"}, {"amount", 800}, {"party", "Zain"},
                                    {"money_account_id", accountId("1001")}})
          .value("id")
          .toLongLong();
    });
    onWorker([] {
      Books::saveVoucher(Row{{"kind", "loan_repay"}, {"amount", 3000}, {"party", "Ahmed"}, {"money_account_id", accountId("1001")}});
      Books::saveVoucher(Row{{"kind", "loan_back"}, {"amount", 500}, {"party", "Zain"}, {"money_account_id", accountId("1001")}});
    });
    const auto edit = [](qint64 id, const QString& kind, double amount, const QString& party) {
      // The id passed as the second argument makes this an edit of the stored voucher instead of a
      // new one.
      return refusal([=] {
        Books::saveVoucher(Row{{"kind", kind}, {"amount", amount}, {"party", party}, {"money_account_id", accountId("1001")}}, id);
      });
    };
    // Ahmed has been paid back 3000. A loan of 2999.99 would fall short of that by a paisa; moving
    // the loan to Bilal, or deleting it, would leave Ahmed with repayments and no loan at all. The
    // message names the party that would be left wrong, so it says Ahmed even when the new name is
    // Bilal.
    QCOMPARE(edit(taken, "loan_taken", 2999.99, "Ahmed"), QString("This would leave more paid back to Ahmed than was borrowed"));
    QCOMPARE(edit(taken, "loan_taken", 5000, "Bilal"), QString("This would leave more paid back to Ahmed than was borrowed"));
    QCOMPARE(refusal([=] { Books::deleteVoucher(taken); }), QString("This would leave more paid back to Ahmed than was borrowed"));
    QCOMPARE(refusal([=] { Books::deleteVoucher(given); }),
             QString("This would leave more received back from Zain than was lent"));
    // Exactly the 3000 paid back is allowed, and "ahmed" in small letters is the same party, so
    // nothing counts as moved.
    QCOMPARE(edit(taken, "loan_taken", 3000, "ahmed"), QString("accepted"));
  }

  void voucherChecks_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("debit");
    QTest::addColumn<QString>("credit");
    QTest::addColumn<QString>("outcome");
    QTest::newRow("expense") << "expense" << "4003" << "1001" << "accepted";
    // The same two accounts are refused for an expense and accepted for a journal entry in the row
    // below: the limit hangs on the kind of voucher, not on the account alone.
    QTest::newRow("expense from stock") << "expense" << "4003" << "1004"
                                        << "Medicine Stock (Inventory) is kept by the records and cannot be used here";
    QTest::newRow("journal from stock") << "journal" << "4003" << "1004" << "accepted";
    QTest::newRow("same account") << "journal" << "1001" << "1001" << "Choose two different accounts";
    // The debit side is where the money goes, so an income must debit cash or bank and credit
    // 3002. Here the two are swapped.
    QTest::newRow("income wrong way") << "income" << "3002" << "1001"
                                      << "Other income goes from an income account into a cash or bank account";
    QTest::newRow("transfer") << "transfer" << "1002" << "1001" << "accepted";
  }
  void voucherChecks() {
    QFETCH(QString, kind);
    QFETCH(QString, debit);
    QFETCH(QString, credit);
    QFETCH(QString, outcome);
    QCOMPARE(refusal([&] {
               Books::saveVoucher(Row{{"kind", kind}, {"amount", 10}, {"debit_account_id", accountId(debit)},
                                      {"credit_account_id", accountId(credit)}});
             }),
             outcome);
  }

  void numbersAreNeverReused() {
    const auto add = [] {
      return onWorker([] {
        return Books::saveVoucher(Row{{"kind", "expense"}, {"amount", 1}, {"debit_account_id", accountId("4010")},
                                      {"credit_account_id", accountId("1001")}});
      });
    };
    add();
    add();
    const Row third = add();
    onWorker([&] { Books::deleteVoucher(third.value("id").toLongLong()); });
    // The deleted voucher was the highest, EXP-0003. A number taken from the vouchers that are
    // left would give 0003 again, but the next one has to be 0004.
    QCOMPARE(add().value("no").toString(), QString("EXP-0004"));
    QCOMPARE(refusal([&] { Books::deleteVoucher(third.value("id").toLongLong()); }), QString("Entry not found"));
  }

  // --- accounts ------------------------------------------------------------------------------

  void accountCodesAndTheirLimit() {
    const auto add = [](const QString& name, const QString& type) {
      return onWorker([=] { return Books::saveAccount(Row{{"name", name}, {"account_type", type}}).value("id").toLongLong(); });
    };
    const auto codeOf = [](qint64 id) {
      return onWorker([=] { return AppDb::db().scalar("SELECT code FROM acc_accounts WHERE id = ?", {id}).toString(); });
    };
    // Codes for added accounts start at 100 within the thousand of their type: assets from 1100,
    // equity from 5100.
    QCOMPARE(codeOf(add("Petty Cash", "asset")), QString("1100"));
    QCOMPARE(codeOf(add("Locker", "asset")), QString("1101"));
    QCOMPARE(codeOf(add("Capital Two", "equity")), QString("5100"));
    onWorker([] {
      // Puts an account straight on the last asset code. Codes 1102 to 1998 are still free, yet
      // the next account is refused: the search goes on from the highest code and does not fill
      // gaps.
      AppDb::db().run("INSERT INTO acc_accounts (code, name, account_type) VALUES ('1999', 'Last', 'asset')");
    });
    QCOMPARE(refusal([] { Books::saveAccount(Row{{"name", "One More"}, {"account_type", "asset"}}); }),
             QString("No account code is left for this type"));
    // Names are compared without regard to case and to extra spaces, so this counts as "Petty
    // Cash" again.
    QCOMPARE(refusal([] { Books::saveAccount(Row{{"name", " petty   CASH "}, {"account_type", "asset"}}); }),
             QString("An account with this name already exists"));
  }

  void aMoneyAccountThatPaymentsUseStaysOne() {
    const qint64 id = onWorker([] {
      return Books::saveAccount(Row{{"name", "Easypaisa"}, {"account_type", "asset"}, {"is_money", true}}).value("id").toLongLong();
    });
    const QString cust = Seed::customer("Noor", "0305");
    onWorker([&] { Repo::addPayment(Row{{"customer_uid", cust}, {"amount", 10}, {"account_code", "1100"}}); });
    // A payment names this account by its code 1100, so the money flag cannot be taken away; the
    // new name below is accepted because it leaves the flag as it is.
    QCOMPARE(refusal([=] { Books::saveAccount(Row{{"name", "Easypaisa"}, {"account_type", "asset"}, {"is_money", false}}, id); }),
             QString("Payments use this account, so it must stay a money account"));
    QCOMPARE(refusal([=] { Books::saveAccount(Row{{"name", "Easypaisa Shop"}, {"account_type", "asset"}, {"is_money", true}}, id); }),
             QString("accepted"));
  }

  // --- the kept sums ---------------------------------------------------------------------------

  // Sales, payments, purchases and supplier payments keep their postings' sums by day in the
  // file. After every kind of write they equal the sums made afresh from the records, and every
  // sum read from them equals the one read from the records, to the paisa and the line.
  void keptSumsFollowEveryWrite_data() {
    // Steps are short commands, or raw SQL behind one of two words: "sql" runs the statement as it
    // stands, "pulled" runs it with the sync_flag row marked as applying. The kept sums have to
    // follow in both cases.
    QTest::addColumn<QStringList>("steps");
    QTest::newRow("sales, payments and vouchers")
        << QStringList{"sale", "sale paid", "sale bank", "payment", "voucher", "loan", "sale"};
    QTest::newRow("deletions") << QStringList{"sale",        "sale paid",        "payment",
                                              "purchase",    "supplier payment", "delete sale",
                                              "delete payment", "delete supplier payment", "delete purchase",
                                              "delete sale"};
    // The amounts sit near half a paisa, such as 0.004, 0.0051 and 12.345, and some are negative,
    // so sums kept by adding unrounded differences would soon part from sums made line by line.
    // One step changes just a note and a name, which must leave the sums alone.
    QTest::newRow("edits pulled from online")
        << QStringList{"sale", "sale paid", "sale bank",
                       "pulled UPDATE sales SET date = '2024-05-02 10:00:00', subtotal = subtotal + 0.005, "
                       "discount = 0.004, tax = -1.115 WHERE rowid = 1",
                       "pulled UPDATE payments SET method = 'bank', account_code = NULL WHERE rowid = 1",
                       "pulled UPDATE payments SET amount = amount * 3 + 0.0051, account_code = '1002' WHERE rowid = 2",
                       "pulled UPDATE sales SET note = 'seen', customer_name = 'Zara'", "purchase",
                       "pulled UPDATE purchases SET total = 12.345, date = '2024-06-16'",
                       "pulled UPDATE supplier_payments SET method = 'cash', account_code = '', amount = -4.555"};
    // Dates go from good to missing or unreadable and one comes back to a good one, so an amount
    // has to leave its old day and later be found again under the place for undated records.
    QTest::newRow("odd stored dates")
        << QStringList{"sale", "sale paid", "payment", "purchase",
                       "sql UPDATE sales SET date = NULL WHERE rowid = 1",
                       "sql UPDATE sales SET date = '2024-6-15' WHERE rowid = 2",
                       "sql UPDATE payments SET date = 'soon' WHERE rowid = 1",
                       "sql UPDATE payments SET date = '2024-06-14T23:59' WHERE rowid = 2",
                       "sql UPDATE supplier_payments SET date = ''", "sale paid",
                       "sql UPDATE sales SET date = '2024-06-16 00:00:01' WHERE rowid = 1"};
    QTest::newRow("records pulled and removed")
        << QStringList{"sale",
                       "pulled INSERT INTO sales (uid, no, date, subtotal, discount, tax, total, paid) VALUES ('s-x', 90, "
                       "'2024-06-03 09:00:00', 100.005, 0.125, 5, 104.88, 0)",
                       "pulled INSERT INTO payments (uid, no, date, amount, method, account_code) VALUES ('p-x', 90, "
                       "'2024-06-04', 33.335, 'easypaisa', '')",
                       "pulled INSERT INTO payments (uid, no, date, amount, method, account_code) VALUES ('p-y', 91, "
                       "'2024-06-04', 0.004, NULL, NULL)",
                       "pulled DELETE FROM sales WHERE uid = 's-x'", "pulled DELETE FROM payments WHERE uid = 'p-y'",
                       "sale paid"};
    // A sale's cost of medicines sold is kept from its lines: each change to a line moves it.
    QTest::newRow("sale lines changed")
        << QStringList{"sale", "sale paid", "sale bank",
                       "pulled UPDATE sale_items SET qty = qty + 1, cost = 2.675 WHERE rowid = 1",
                       "pulled UPDATE sale_items SET sale_uid = (SELECT uid FROM sales WHERE rowid = 3) WHERE rowid = 2",
                       "pulled INSERT INTO sale_items (uid, sale_uid, qty, cost, amount) SELECT 'i-x', uid, 3, 1.005, "
                       "30 FROM sales WHERE rowid = 1",
                       "pulled DELETE FROM sale_items WHERE rowid = 3",
                       "pulled INSERT INTO sale_items (uid, sale_uid, qty, cost, amount) VALUES ('i-y', 's-later', 2, "
                       "0.125, 10)",
                       "pulled INSERT INTO sales (uid, no, date, subtotal, total, paid) VALUES ('s-later', 90, "
                       "'2024-06-02 09:00:00', 10, 10, 10)",
                       "pulled DELETE FROM sales WHERE rowid = 1", "pulled DELETE FROM sale_items WHERE uid = 'i-x'",
                       "pulled UPDATE sale_items SET cost = 0 WHERE uid = 'i-y'", "sale"};
    // Whether account 1100 holds money decides where payments that name it are posted. Switching
    // the flag touches no payment row, and the sums still have to come out like fresh ones
    // afterwards.
    QTest::newRow("money accounts changed")
        << QStringList{"wallet", "sale paid", "payment", "sql UPDATE payments SET account_code = '1100'",
                       "sql UPDATE acc_accounts SET is_money = 0 WHERE code = '1100'", "payment",
                       "sql UPDATE acc_accounts SET is_money = 1 WHERE code = '1100'",
                       "sql UPDATE payments SET account_code = '1001', method = 'bank' WHERE rowid = 1"};
  }
  void keptSumsFollowEveryWrite() {
    QFETCH(QStringList, steps);
    onWorker([] { Repo::saveSettings({{"tax_percent", "5"}}); });
    // A cost of 3.333 and a price of 10.5 with 5 percent tax give amounts that need rounding on
    // nearly any quantity.
    const QString sold = Seed::savedMedicine("Panadol", 10.5, {{"opening", Row{{"qty", 500}, {"cost", 3.333}}}});
    const QString bought = Seed::savedMedicine("Brufen", 20);
    const QString cust = Seed::customer("Ali", "0300");
    const QString sup = onWorker([] { return Repo::saveSupplier(Row{{"name", "Sami"}}).value("uid").toString(); });
    QStringList sales, payments, purchases, supPayments;
    for (int i = 0; i < steps.size(); ++i) {
      const QString step = steps[i];
      // The day goes back 0, 3, 6 and 9 days in turn, to 06-15, 06-12, 06-09 and 06-06. Records
      // thus lie on both sides of the split day 06-10 that keptReadsDiffer uses.
      const QString date = Seed::day(-(i % 4) * 3);
      if (step.startsWith("sql ") || step.startsWith("pulled ")) {
        const bool pulled = step.startsWith("pulled ");
        onWorker([&] {
          Db& db = AppDb::db();
          // The flag, the statement and the clearing of the flag are one transaction. If the
          // statement throws, nothing is committed and the flag cannot stay set for the steps that
          // follow.
          Transaction tx(db);
          if (pulled) db.run("UPDATE sync_flag SET applying = 1");
          db.exec(step.section(' ', 1));
          if (pulled) db.run("UPDATE sync_flag SET applying = 0");
          tx.commit();
        });
      } else if (step.startsWith("sale")) {
        Row body{{"lines", QVariantList{Seed::line(sold, 1 + i % 3)}}, {"date", date}, {"discount", i % 2 ? 1.5 : 0.0}};
        if (step == "sale") {
          body.insert("customer_uid", cust);
          body.insert("paid", 0.0);
        }
        if (step == "sale bank") body.insert("method", "jazzcash");
        sales << onWorker([&] { return Repo::createSale(body, SaleRights::all()).value("uid").toString(); });
      } else if (step == "payment") {
        payments << onWorker([&] {
          return Repo::addPayment(paidFrom(Row{{"customer_uid", cust}, {"amount", 7.35 + i}, {"date", date}})).value("uid").toString();
        });
      } else if (step == "purchase") {
        purchases << onWorker([&] {
          return Repo::createPurchase(Row{{"lines", QVariantList{Row{{"medicine_uid", bought}, {"qty", 10}, {"cost", 4.125},
                                                                      {"price", 20}, {"expiry", "2031-01-01"}}}},
                                          {"date", date}, {"supplier_uid", sup}, {"paid", 10.0}})
              .value("uid")
              .toString();
        });
      } else if (step == "supplier payment") {
        supPayments << onWorker([&] {
          return Repo::addSupplierPayment(paidFrom(Row{{"supplier_uid", sup}, {"amount", 6.25}, {"date", date}, {"method", "bank"}}))
              .value("uid")
              .toString();
        });
      } else if (step == "voucher") {
        onWorker([&] {
          Books::saveVoucher(Row{{"kind", "expense"}, {"amount", 12.5}, {"date", date}, {"debit_account_id", accountId("4003")},
                                 {"credit_account_id", accountId("1001")}});
        });
      } else if (step == "loan") {
        onWorker([&] {
          Books::saveVoucher(Row{{"kind", "loan_taken"}, {"amount", 1000}, {"party", "Aslam"},
                                 {"money_account_id", accountId("1002")}});
        });
      } else if (step == "wallet") {
        onWorker([] { Books::saveAccount(Row{{"name", "Easypaisa"}, {"account_type", "asset"}, {"is_money", true}}); });
      } else if (step == "delete sale") {
        onWorker([&] { Repo::deleteSale(sales.takeLast()); });
      } else if (step == "delete payment") {
        onWorker([&] { Repo::deletePayment(payments.takeLast()); });
      } else if (step == "delete supplier payment") {
        onWorker([&] { Repo::deleteSupplierPayment(supPayments.takeLast()); });
      } else if (step == "delete purchase") {
        onWorker([&] { Repo::deletePurchase(purchases.takeLast()); });
      } else {
        QFAIL(qPrintable("unknown step " + step));
      }
      // Looking after every step names the write that let the sums drift. Checked at the end
      // alone, a later write could cancel the error out.
      QVERIFY2(keptDrift() == 0, qPrintable("after " + step));
    }
    QCOMPARE(keptReadsDiffer(), QString());
    // Two empty tables would agree as well, so the file must really hold some sums.
    QVERIFY(Seed::count("SELECT COUNT(*) FROM book_sums") > 0);
  }

  // A file whose kept table or one of its triggers is gone or changed reads its sums from the
  // records, and gets them made afresh when it is opened again.
  void keptSumsRebuiltAtOpen_data() {
    QTest::addColumn<QString>("damage");
    // Builds the text that drops three triggers on each of four tables, twelve in all; the row
    // "removed" then drops the table too.
    QString removed;
    for (const char* t : {"sales", "payments", "purchases", "supplier_payments"})
      for (const char* w : {"ins", "del", "upd"}) removed += QStringLiteral("DROP TRIGGER book_sums_%1_%2; ").arg(t, w);
    QTest::newRow("removed") << removed + "DROP TABLE book_sums";
    QTest::newRow("trigger dropped") << "DROP TRIGGER book_sums_payments_del";
    // A trigger of the right name that does nothing is put in place of the real one. Looking for
    // names alone would take it as sound, so the definition has to be compared. The row below does
    // the same for the shape of the table.
    QTest::newRow("trigger changed") << "DROP TRIGGER book_sums_sales_upd; CREATE TRIGGER book_sums_sales_upd AFTER "
                                        "UPDATE OF date ON sales BEGIN SELECT 1; END";
    QTest::newRow("column added") << "ALTER TABLE book_sums ADD COLUMN note TEXT";
  }
  void keptSumsRebuiltAtOpen() {
    QFETCH(QString, damage);
    const QString med = Seed::savedMedicine("Panadol", 10, {{"opening", Row{{"qty", 50}, {"cost", 4}}}});
    const QString cust = Seed::customer("Ali", "0300");
    QStringList payments;
    for (int i = 0; i < 3; ++i) {
      onWorker([&] {
        Repo::createSale(Row{{"lines", QVariantList{Seed::line(med, 1 + i)}}, {"date", Seed::day(-i)}}, SaleRights::all());
        payments << Repo::addPayment(paidFrom(Row{{"customer_uid", cust}, {"amount", 5 + i}})).value("uid").toString();
      });
    }
    onWorker([&] {
      Db& db = AppDb::db();
      // From here on the kept table is gone or no longer to be relied on. The deletion and the
      // update that follow are written in that state, so a rebuild that trusted what was left
      // would miss them.
      db.exec(damage);
      // Written while the table is off: only sums made from the records know of these.
      Repo::deletePayment(payments.first());
      db.run("UPDATE sales SET discount = 2.5, date = '2024-06-01' WHERE rowid = 1");
    });
    QVERIFY(!onWorker([] { return BookPostings::keptSound(AppDb::db()); }));
    // Before the file is opened again the answers must already be right, with the sums taken from
    // the records.
    const QPair<QVariant, QVariant> off = bothWays([] { return Books::trialBalance(); });
    QCOMPARE(differs(off.first, off.second), QString());
    AppDb::setFolder(_db->path());  // opened again
    QVERIFY(onWorker([] { return BookPostings::keptSound(AppDb::db()); }));
    QCOMPARE(keptDrift(), 0);
    // One more write after the rebuild: the table was made right at opening, and this shows that
    // it is also being kept up again.
    onWorker([&] { Repo::deletePayment(payments.last()); });
    QCOMPARE(keptDrift(), 0);
    QCOMPARE(keptReadsDiffer(), QString());
  }

  void builtInAccountRules() {
    const qint64 receivable = accountId("1003"), cash = accountId("1001");
    onWorker([=] {
      // The receivable account gets its openings from the customers, so the 500 given here is not
      // stored. Cash does take an opening of its own, but stays a money account although the edit
      // says otherwise.
      Books::saveAccount(Row{{"name", "Udhaar"}, {"account_type", "asset"}, {"opening_balance", 500}}, receivable);
      Books::saveAccount(Row{{"name", "Cash"}, {"account_type", "asset"}, {"opening_balance", 500}, {"is_money", false}}, cash);
    });
    const Row stored = onWorker([] {
      return AppDb::db().one("SELECT (SELECT opening_balance FROM acc_accounts WHERE code = '1003') AS r, (SELECT "
                             "opening_balance FROM acc_accounts WHERE code = '1001') AS c, (SELECT is_money FROM "
                             "acc_accounts WHERE code = '1001') AS m");
    });
    QCOMPARE(num(stored.value("r")), 0.0);
    QCOMPARE(num(stored.value("c")), 500.0);
    QCOMPARE(stored.value("m").toLongLong(), 1);
    QCOMPARE(refusal([=] { Books::saveAccount(Row{{"name", "Cash"}, {"account_type", "expense"}}, cash); }),
             QString("The type of a built-in account cannot change"));
    QCOMPARE(refusal([=] { Books::deleteAccount(cash); }), QString("Built-in accounts cannot be removed"));
    // A removed built-in account that nothing used comes back with the next read.
    const qint64 misc = accountId("4010");
    // Account 4010 is free to go as nothing has used it, unlike cash. The accountId call in the
    // next line runs ensureChart, which brings it back.
    QCOMPARE(onWorker([=] { return Books::deleteAccount(misc); }).value("deleted").toBool(), true);
    QVERIFY(accountId("4010") > 0);
  }

  // --- random histories ------------------------------------------------------------------------

  void randomHistoriesKeepTheBooksWhole();
};

// A shop's history written through the shop's own writes, in random order over a few months,
// then read both ways and checked against the rules the books must keep.
void TestBooks::randomHistoriesKeepTheBooksWhole() {
  // A seed from the environment takes the place of the fixed one when it reads as a number. The
  // histories use seed, seed + 1 and seed + 2; running again with the number a failure prints
  // makes that history the first.
  bool okSeed = false;
  quint32 seed = qEnvironmentVariable("CALVORA_BOOKS_SEED").toUInt(&okSeed);
  if (!okSeed) seed = 20240615;
  for (int history = 0; history < 3; ++history) {
    const quint32 s = seed + quint32(history);
    // init has made one database for this test, and each history needs its own, so the old one is
    // closed before a new one takes its place. The day goes back to 2024-01-01 with it.
    _db.reset();
    _db = std::make_unique<TempDb>();
    const QString why = QStringLiteral("seed %1 (CALVORA_BOOKS_SEED=%1 replays it)").arg(s);
    QRandomGenerator r(s);
    QDate today(2024, 1, 1);
    Seed::fixToday(today);
    onWorker([] { Repo::saveSettings({{"tax_percent", "5"}}); });
    QStringList meds, customers, suppliers, sales, payments, supPayments, parties{"Aslam", "Bano", "Chaudhry"};
    QList<qint64> vouchers;
    QHash<QString, qint64> highest;
    // An empty list gives an empty uid and draws no number. amount(50) gives 0.01 to 49.99, as the
    // upper bound itself is never drawn; the choice of money falls evenly on cash and bank.
    const auto pick = [&](const QStringList& l) { return l.isEmpty() ? QString() : l.at(int(r.bounded(int(l.size())))); };
    const auto money = [&] { return accountId(r.bounded(2) ? "1001" : "1002"); };
    const auto amount = [&](int max) { return double(r.bounded(1, max * 100)) / 100.0; };
    const auto tryIt = [](const std::function<void()>& fn) {
      try {
        onWorker(fn);
      } catch (const ApiException&) {
        // a refused write is part of a real history
      }
    };
    const auto voucher = [&](const Row& body) {
      tryIt([&] {
        const Row v = Books::saveVoucher(body);
        const QString kind = body.value("kind").toString();
        // The number is the part behind the dash: "EXP-0004" gives 4. The highest seen is kept for
        // each kind and not lowered by deletions, so a number given out a second time fails here.
        const qint64 no = v.value("no").toString().section('-', 1).toLongLong();
        QVERIFY2(no > highest.value(kind), qPrintable(why + " voucher number reused"));
        highest.insert(kind, no);
        vouchers << v.value("id").toLongLong();
      });
    };
    for (int i = 0; i < 4; ++i)
      meds << Seed::savedMedicine(QStringLiteral("Med %1").arg(i), 10 + i,
                                 {{"opening", Row{{"qty", 200}, {"cost", 3.333 + i}, {"expiry", "2030-01-01"}}}});
    voucher(Row{{"kind", "loan_taken"}, {"amount", 1000}, {"party", "Aslam"}, {"money_account_id", money()}});
    // The day moves on in about one step out of four, so 160 steps come to some forty days with
    // several records on most of them. All choices come from r, which keeps a history repeatable
    // from its seed.
    for (int step = 0; step < 160; ++step) {
      if (r.bounded(4) == 0) {
        today = today.addDays(1);
        Seed::fixToday(today);
      }
      const QString date = today.toString("yyyy-MM-dd");
      // Of 18 draws three are sales and three are deletions; the others have one each, and the
      // default edits a loan. Steps that need a customer, a supplier or a voucher do nothing while
      // there is none.
      switch (r.bounded(18)) {
        case 0: case 1: case 2: {
          const QString c = r.bounded(3) ? pick(customers) : QString();
          Row body{{"lines", QVariantList{Seed::line(pick(meds), 1 + r.bounded(3))}}, {"date", date},
                   {"method", r.bounded(2) ? "cash" : "jazzcash"}, {"discount", r.bounded(3) == 0 ? 1.5 : 0.0}};
          // A walk-in pays in full; a saved customer may leave some or all of it as udhaar.
          if (!c.isEmpty()) {
            body.insert("customer_uid", c);
            if (r.bounded(3)) body.insert("paid", r.bounded(2) ? 0.0 : 2.0);
          }
          tryIt([&] { sales << Repo::createSale(body, SaleRights::all()).value("uid").toString(); });
          break;
        }
        case 3:
          if (!customers.isEmpty())
            tryIt([&] {
              payments << Repo::addPayment(paidFrom(Row{{"customer_uid", pick(customers)}, {"amount", amount(50)}, {"date", date},
                                               {"method", r.bounded(2) ? "cash" : "bank"}}))
                              .value("uid")
                              .toString();
            });
          break;
        case 4:
          tryIt([&] {
            customers << Repo::saveCustomer(Row{{"name", QStringLiteral("Cust %1").arg(step)},
                                                {"phone", QStringLiteral("0300%1").arg(step, 7, 10, QLatin1Char('0'))},
                                                {"opening_balance",
                                                r.bounded(3) == 0 ? -amount(100) : amount(100)}})
                             .value("uid")
                             .toString();
          });
          break;
        case 5:
          tryIt([&] {
            suppliers << Repo::saveSupplier(Row{{"name", QStringLiteral("Sup %1").arg(step)}, {"opening_balance", amount(300)}})
                             .value("uid")
                             .toString();
          });
          break;
        case 6:
          tryIt([&] {
            Row body{{"lines", QVariantList{Row{{"medicine_uid", pick(meds)}, {"qty", 10 + r.bounded(20)}, {"cost", amount(9)},
                                                 {"price", 12}, {"expiry", "2031-01-01"}}}},
                     {"date", date}, {"paid", r.bounded(2) ? 10.0 : 0.0}};
            if (!suppliers.isEmpty()) body.insert("supplier_uid", pick(suppliers));
            Repo::createPurchase(body);
          });
          break;
        case 7:
          if (!suppliers.isEmpty())
            tryIt([&] {
              supPayments << Repo::addSupplierPayment(paidFrom(Row{{"supplier_uid", pick(suppliers)}, {"amount", amount(40)}, {"date", date}}))
                                 .value("uid")
                                 .toString();
            });
          break;
        case 8:
          tryIt([&] {
            const QString b = AppDb::db()
                                  .scalar("SELECT uid FROM batches WHERE medicine_uid = ? ORDER BY rowid LIMIT 1", {pick(meds)})
                                  .toString();
            if (r.bounded(2)) Repo::adjustBatch(b, 150 + r.bounded(60), QString());
            else Repo::writeOffBatch(b, r.bounded(2) ? "damaged" : "expired", QString());
          });
          break;
        case 9:
          voucher(Row{{"kind", "expense"}, {"amount", amount(80)}, {"date", date},
                      {"debit_account_id", accountId(r.bounded(2) ? "4003" : "4002")}, {"credit_account_id", money()}});
          break;
        case 10:
          voucher(Row{{"kind", r.bounded(2) ? "income" : "transfer"}, {"amount", amount(80)}, {"date", date},
                      {"debit_account_id", accountId("1001")},
                      {"credit_account_id", accountId(r.bounded(2) ? "3002" : "1002")}});
          break;
        case 11: {
          // Leaves out 1003, 2001, 2003 and 1005 on purpose of the checks below: a journal entry
          // on them would have no customer, supplier or loan behind it, and receivable, payable
          // and loans could no longer match the records. Stock 1004 is in the list, so the stock
          // check is not asked to match here. The same code drawn twice is refused.
          static const char* journalCodes[] = {"1001", "1002", "1004", "4006", "9001", "5001", "4010", "3002"};
          voucher(Row{{"kind", "journal"}, {"amount", amount(60)}, {"date", date},
                      {"debit_account_id", accountId(journalCodes[r.bounded(8)])},
                      {"credit_account_id", accountId(journalCodes[r.bounded(8)])}});
          break;
        }
        case 12: {
          static const char* kinds[] = {"loan_taken", "loan_repay", "loan_given", "loan_back"};
          voucher(Row{{"kind", kinds[r.bounded(4)]}, {"amount", amount(400)}, {"date", date}, {"party", pick(parties)},
                      {"money_account_id", r.bounded(4) == 0 ? 0 : money()}});
          break;
        }
        case 13:
          tryIt([&] {
            Books::saveAccount(Row{{"name", QStringLiteral("Account %1").arg(step)},
                                   {"account_type", r.bounded(2) ? "asset" : "liability"},
                                   {"opening_balance", amount(500)}, {"opening_date", date}});
          });
          break;
        case 14: case 15: case 16:
          // takeAt removes the uid before the deletion is known to succeed, so a refused one is
          // not tried again. Deleting a loan voucher can be refused when repayments rest on it.
          switch (r.bounded(4)) {
            case 0:
              if (!sales.isEmpty()) tryIt([&] { Repo::deleteSale(sales.takeAt(r.bounded(int(sales.size())))); });
              break;
            case 1:
              if (!payments.isEmpty()) tryIt([&] { Repo::deletePayment(payments.takeAt(r.bounded(int(payments.size())))); });
              break;
            case 2:
              if (!supPayments.isEmpty())
                tryIt([&] { Repo::deleteSupplierPayment(supPayments.takeAt(r.bounded(int(supPayments.size())))); });
              break;
            default:
              if (!vouchers.isEmpty()) tryIt([&] { Books::deleteVoucher(vouchers.takeAt(r.bounded(int(vouchers.size())))); });
          }
          break;
        default:
          // A loan voucher edited: lowered, moved to another party or raised.
          if (!vouchers.isEmpty())
            tryIt([&] {
              const qint64 id = vouchers.at(r.bounded(int(vouchers.size())));
              const Row v = AppDb::db().one("SELECT * FROM acc_vouchers WHERE id = ?", {id});
              const QString kind = v.value("kind").toString();
              // The voucher was drawn from all of them, so other kinds are passed over. A loan is
              // saved again under its id with its own kind and date but a new amount and party,
              // which is refused where it would leave more paid back than was lent or borrowed.
              if (!Books::isLoan(kind)) return;
              Books::saveVoucher(Row{{"kind", kind}, {"amount", amount(300)}, {"date", v.value("date")},
                                     {"party", pick(parties)}, {"money_account_id", money()}},
                                 id);
            });
      }
      // QVERIFY2 inside the voucher helper returns from its lambda alone, not from this function.
      // Without this line the history would go on after a failure.
      if (QTest::currentTestFailed()) return;
    }

    // The history holds every kind of record, so that the checks below have something to check.
    const Row kinds = onWorker([] {
      return AppDb::db().one(
          "SELECT (SELECT COUNT(*) FROM sales) AS sales, (SELECT COUNT(*) FROM purchases) AS purchases, "
          "(SELECT COUNT(*) FROM supplier_payments) AS sp, (SELECT COUNT(*) FROM stock_moves WHERE reason IN "
          "('adjust', 'expired', 'damaged')) AS counts, (SELECT COUNT(*) FROM acc_vouchers WHERE kind LIKE 'loan%' "
          "AND deleted = 0) AS loans, (SELECT COUNT(*) FROM acc_vouchers WHERE deleted = 1) AS removed, "
          "(SELECT COUNT(*) FROM acc_vouchers WHERE kind = 'journal') AS journal");
    });
    for (auto it = kinds.begin(); it != kinds.end(); ++it)
      QVERIFY2(it.value().toLongLong() > 0, qPrintable(why + " wrote no " + it.key()));
    // The sums the file kept through all of it are those made afresh, and read the same.
    QVERIFY2(keptDrift() == 0, qPrintable(why + " kept sums drifted"));
    QVERIFY2(keptReadsDiffer().isEmpty(), qPrintable(why + " kept sums read " + keptReadsDiffer()));

    // Every answer is the same from the sums as from the built lines.
    const QString first = "2024-01-01", last = today.toString("yyyy-MM-dd");
    // mid lies half way between the first day and today, and before is the day ahead of it, so the
    // two periods touch without sharing a day. With today at 02-10, 40 days have gone by, mid is
    // 01-21 and before is 01-20.
    const QString mid = today.addDays(-int(QDate(2024, 1, 1).daysTo(today) / 2)).toString("yyyy-MM-dd");
    const QString before = QDate::fromString(mid, "yyyy-MM-dd").addDays(-1).toString("yyyy-MM-dd");
    QList<QPair<QString, std::function<QVariant()>>> reads = {
        {"chart", [] { return QVariant(Books::chart()); }},
        {"summary", [&] { return QVariant(Books::summary(mid, last)); }},
        {"summary all", [] { return QVariant(Books::summary()); }},
        {"profit-loss", [&] { return QVariant(Books::profitLoss(mid, last)); }},
        {"balance-sheet", [&] { return QVariant(Books::balanceSheet(mid)); }},
        {"trial-balance", [] { return QVariant(Books::trialBalance()); }},
        {"check", [] { return QVariant(Books::check()); }},
        {"journal", [&] { return Books::journal({}, mid, last, {}, {}, Books::Paging{40, 10, true}); }},
        {"journal sale", [&] { return Books::journal({}, {}, {}, QString("sale"), {}, Books::Paging{{}, {}, true}); }},
        {"journal search", [&] { return Books::journal({}, {}, {}, {}, QString("loan"), Books::Paging{{}, {}, true}); }},
    };
    for (const char* code : {"1001", "1002", "1003", "1004", "2001", "2003", "1005", "9001", "4006"}) {
      const qint64 id = accountId(code);
      // The id belongs to this turn of the loop, so the lambda has to copy it; it runs later, from
      // the list.
      reads.append({QStringLiteral("ledger %1").arg(code), [=] {
                      return QVariant(Books::ledger(id, mid, last, Books::Paging{7, 3, true}));
                    }});
      reads.append({QStringLiteral("journal %1").arg(code), [=] {
                      return Books::journal(id, {}, mid, {}, {}, Books::Paging{25, 0, true});
                    }});
    }
    for (const auto& [name, read] : reads) {
      const QPair<QVariant, QVariant> both = bothWays(read);
      QVERIFY2(differs(both.first, both.second).isEmpty(),
               qPrintable(why + " " + name + " differs at " + differs(both.first, both.second)));
    }

    // Paired lines: every debit has its credit of the same day and amount.
    const QList<BookLine> lines = onWorker([] { return Books::_build(); });
    for (qsizetype i = 0; i + 1 < lines.size(); i += 2) {
      QVERIFY2(lines[i].isDebit && !lines[i + 1].isDebit && lines[i].amount == lines[i + 1].amount &&
                   lines[i].date == lines[i + 1].date && lines[i].amount > 0,
               qPrintable(why + " unpaired line"));
    }
    // The trial balance and the journal balance at every date; the sheet balances.
    for (QDate d(2024, 1, 1); d <= today; d = d.addDays(7)) {
      const QString at = d.toString("yyyy-MM-dd");
      const Row tb = onWorker([&] { return Books::trialBalance(at); });
      QVERIFY2(tb.value("balanced").toBool(), qPrintable(why + " trial balance " + at));
      const Row j = mapOf(onWorker([&] { return Books::journal({}, {}, at, {}, {}, Books::Paging{1, 0, true}); }));
      QVERIFY2(num(mapOf(j.value("totals")).value("debit")) == num(mapOf(j.value("totals")).value("credit")),
               qPrintable(why + " journal " + at));
      const Row bs = onWorker([&] { return Books::balanceSheet(at); });
      const Row t = mapOf(bs.value("totals"));
      QVERIFY2(bs.value("balanced").toBool() &&
                   std::fabs(num(t.value("assets")) - num(t.value("liabilities")) - num(t.value("equity"))) < 0.01,
               qPrintable(why + " sheet " + at));
    }
    // P&L identities and periods that add up.
    const Row whole = onWorker([&] { return Books::profitLoss(first, last); });
    const Row a = onWorker([&] { return Books::profitLoss(first, before); });
    const Row b = onWorker([&] { return Books::profitLoss(mid, last); });
    // Holds the three statements to their own arithmetic: gross profit is sales less discounts
    // less cost, net profit is income less expense. After the loop the two halves must add up to
    // the whole, which fails if a record on the border day is counted twice or not at all.
    for (const Row& pl : {whole, a, b}) {
      QVERIFY2(std::fabs(num(pl.value("gross_profit")) - (num(pl.value("sales")) - num(pl.value("discounts")) - num(pl.value("cogs")))) < 0.01,
               qPrintable(why + " gross profit"));
      QVERIFY2(std::fabs(num(pl.value("net_profit")) - (num(pl.value("total_income")) - num(pl.value("total_expense")))) < 0.01,
               qPrintable(why + " net profit"));
    }
    QVERIFY2(std::fabs(num(whole.value("net_profit")) - num(a.value("net_profit")) - num(b.value("net_profit"))) < 0.01,
             qPrintable(why + " periods do not add up"));
    // Ledger closing = opening + what the range changed.
    for (const char* code : {"1001", "1003", "2001", "4006", "9001"}) {
      const qint64 id = accountId(code);
      const Row l = onWorker([&] { return Books::ledger(id, mid, last); });
      const Row totals = mapOf(l.value("totals"));
      const bool debitNature = Books::isDebitNature(mapOf(l.value("account")).value("account_type").toString());
      // Debits raise an account of debit nature and lower the others. With 50 debited and 20
      // credited a receivable rises by 30, while a supplier's account falls by 30; the sign is
      // turned for the second kind.
      const double change = num(totals.value("debit")) - num(totals.value("credit"));
      QVERIFY2(std::fabs(num(l.value("closing")) - num(l.value("opening")) - (debitNature ? change : -change)) < 0.01,
               qPrintable(why + " ledger " + code));
    }
    // The summary agrees with the sheet and the P&L.
    const Row summary = onWorker([&] { return Books::summary(mid, last); });
    const Row sheet = onWorker([&] { return Books::balanceSheet(last); });
    double cashOnSheet = 0;
    for (const QVariant& v : sheet.value("assets").toList())
      if (mapOf(v).value("code") == "1001") cashOnSheet = num(mapOf(v).value("balance"));
    QVERIFY2(std::fabs(num(summary.value("cash")) - cashOnSheet) < 0.01, qPrintable(why + " summary cash"));
    QVERIFY2(std::fabs(num(mapOf(summary.value("period")).value("net_profit")) - num(b.value("net_profit"))) < 0.01,
             qPrintable(why + " summary profit"));
    // With no journal entry on them, the check matches and the loan book is 2003 and 1005.
    const Row check = onWorker([] { return Books::check(); });
    QVERIFY2(mapOf(check.value("receivable")).value("matches").toBool(), qPrintable(why + " receivable"));
    QVERIFY2(mapOf(check.value("payable")).value("matches").toBool(), qPrintable(why + " payable"));
    const Row loanTotals = mapOf(onWorker([] { return Books::loans(); }).value("totals"));
    const Row all = onWorker([] { return Books::summary(); });
    // The loans page adds up vouchers by person, while the chart has the balances of 2003 and
    // 1005. Both must give the same totals, as no journal entry was allowed on these two accounts.
    double loansTaken = 0, loansGiven = 0;
    for (const QVariant& v : onWorker([] { return Books::chart(); })) {
      if (mapOf(v).value("code") == "2003") loansTaken = num(mapOf(v).value("balance"));
      if (mapOf(v).value("code") == "1005") loansGiven = num(mapOf(v).value("balance"));
    }
    QVERIFY2(std::fabs(num(loanTotals.value("to_pay")) - loansTaken) < 0.01, qPrintable(why + " loans taken"));
    QVERIFY2(std::fabs(num(loanTotals.value("to_receive")) - loansGiven) < 0.01, qPrintable(why + " loans given"));
    // A transfer keeps money; an expense cuts money and profit alike.
    const auto moneyTotal = [] {
      double sum = 0;
      for (const QVariant& v : Books::summary().value("money").toList()) sum += num(mapOf(v).value("balance"));
      return sum;
    };
    // Money and profit are taken before the two vouchers below and serve as the base for both. all
    // was read further up, before any of them was saved, so profit0 is the profit of the history
    // alone.
    const double money0 = onWorker(moneyTotal), profit0 = num(mapOf(all.value("period")).value("net_profit"));
    onWorker([] {
      Books::saveVoucher(Row{{"kind", "transfer"}, {"amount", 1}, {"debit_account_id", accountId("1002")},
                             {"credit_account_id", accountId("1001")}});
    });
    // Moving 1 from cash to bank lowers one money account and raises another, so the sum over all
    // of them stays. That is why money0 can still be the base for the expense after it.
    QVERIFY2(std::fabs(onWorker(moneyTotal) - money0) < 0.01, qPrintable(why + " transfer"));
    onWorker([] {
      Books::saveVoucher(Row{{"kind", "expense"}, {"amount", 12.34}, {"debit_account_id", accountId("4004")},
                             {"credit_account_id", accountId("1001")}});
    });
    const double profit1 = num(mapOf(onWorker([] { return Books::summary(); }).value("period")).value("net_profit"));
    QVERIFY2(std::fabs(onWorker(moneyTotal) - (money0 - 12.34)) < 0.01, qPrintable(why + " expense money"));
    QVERIFY2(std::fabs(profit1 - (profit0 - 12.34)) < 0.01, qPrintable(why + " expense profit"));
  }
}

// Makes a main without a GUI application, so the tests run where there is no display. The class is
// declared in this source file, so the moc output has to be included after it; without that the
// meta-object code for Q_OBJECT would be missing at link time.
QTEST_GUILESS_MAIN(TestBooks)
#include "tst_books.moc"
