/*
 * Submits carts against a temporary database and checks which bills are refused, what is stored
 * and what the caller gets back. Each test builds a cart, passes it to submit(), and reads a
 * Result that holds either the saved bill or the error text. Before each data row, init() makes a
 * new database, signs in an owner and seeds one medicine, one batch and one customer; tests about
 * rights then sign in again with a narrower role. Session and SyncService are single instances
 * shared by all tests, so they are reset on both sides of each one.
 */
#include <QJsonDocument>
#include <QTest>
#include <memory>

#include "data/app_db.h"
#include "selling/bill_book.h"
#include "selling/cart_model.h"
#include "selling/submit_bill.h"
#include "services/session.h"
#include "services/token_store.h"
#include "support/future_wait.h"
#include "support/seed.h"
#include "support/temp_db.h"
#include "sync/sync_service.h"

namespace {
// How a submission ended: what it saved, or the text a screen would show.
struct Result {
  // Set only when the future delivered a result; on the other paths it stays empty and error is
  // filled.
  std::optional<BillSaved> saved;
  QString error;
};

Result submit(const BillPtr& bill) {
  QFuture<BillSaved> f = submitBill(bill);
  Result r;
  // This check has to come before result(), which would block until the future finished.
  if (!finish(f)) {
    r.error = "(no answer)";
    return r;
  }
  try {
    // result() rethrows the exception the future holds, so a refused bill ends in the catch below
    // and is turned into its text there.
    r.saved = f.result();
  } catch (...) {
    r.error = billErrorText(std::current_exception());
  }
  return r;
}

qint64 count(const QString& sql) { return Seed::count(sql); }
}  // namespace

class TstSubmitBill : public QObject {
  Q_OBJECT
  std::unique_ptr<TempDb> _db;
  // Uids of the rows init() seeds. They fit only the current database, so they must not be kept
  // from one data row to the next.
  QString _med;
  QString _batch;
  QString _customer;

  // Signs in by handing the session a ready-made reply, and may be called again within a test to
  // replace the user. An owner's reply carries no perms, and the owner still passes the checks on
  // rights; for other roles the list decides.
  void signInAs(const QString& role, const QStringList& perms = {}) {
    QVariantMap user{{"name", "Ali"}, {"email", "ali@example.com"}, {"role", role}};
    if (role != "owner") user.insert("perms", perms);
    const Row reply{{"token", "tok"},
                    {"user", user},
                    {"shop", QVariantMap{{"id", "shop-1"}, {"name", "Shifa"}, {"mode", "offline"}}}};
    QFuture<void> f = Session::instance().acceptSignIn(reply);
    QVERIFY(finish(f));
    QVERIFY(!failed(f));
  }

  // A bill of 12 tablets of the seeded medicine from its batch.
  BillPtr bill(double qty = 12) {
    auto b = std::make_shared<CartModel>();
    const Row product{{"uid", _med},    {"name", "Panadol"}, {"stock", 50},
                      {"price", 10.0},  {"unit", "Tablet"},
                      {"batches", QVariantList{Row{{"uid", _batch}, {"qty", 50}, {"price", 10.0}}}}};
    b->add(product);
    // add() must come first, as setQty() finds the line by its key. For a product with batches the
    // key is the medicine uid and the batch uid joined by "@"; without batches it is the uid
    // alone, like "m1" further down. At a price of 10 the default 12 tablets come to 120.
    b->setQty(_med + "@" + _batch, qty);
    return b;
  }

private slots:
  // Set once, before the first init() touches the session or sync, so that API calls go to the
  // local machine and not to a real server.
  void initTestCase() { qputenv("CALVORA_API_BASE", "http://127.0.0.1:9"); }

  // The order matters: the database and the token store are in place before signInAs(), and the
  // medicine exists before the batch that refers to it. The batch holds 50 tablets at a price of
  // 10 and a cost of 6, the figures the later totals and stock checks count from.
  void init() {
    _db = std::make_unique<TempDb>();
    Session::instance()._resetForTest();
    Session::instance().setTokenStore(std::make_unique<MemoryTokenStore>());
    SyncService::instance()._resetForTest();
    signInAs("owner");
    _med = Seed::medicine("Panadol", 10, {{"cost", 6}});
    _batch = Seed::batch(_med, 50, "2031-01-01", 10, 6);
    _customer = Seed::customer("Ayesha", "03001234567");
  }

  void cleanup() {
    // Waits up to ten seconds, with the event loop running, for both kinds of sync run to end. The
    // database goes last, since a run still under way could otherwise lose it in the middle of its
    // work.
    QTRY_VERIFY_WITH_TIMEOUT(!SyncService::instance().running() && !SyncService::instance().catalogRunning(), 10000);
    SyncService::instance()._resetForTest();
    Session::instance()._resetForTest();
    _db.reset();
  }

  // Rows mostly break more than one rule, so the text shows which check comes first: empty bill,
  // right to sell or quote, readable amount, right to udhaar, saved customer.
  void problemsComeInOrder_data() {
    QTest::addColumn<QString>("role");
    QTest::addColumn<QStringList>("perms");
    QTest::addColumn<bool>("empty");
    QTest::addColumn<bool>("quote");
    QTest::addColumn<QString>("pay");
    QTest::addColumn<QString>("paid");
    QTest::addColumn<bool>("saved");  // a saved customer on the bill
    QTest::addColumn<QString>("problem");
    const QStringList none;
    const QStringList sell{"sales.add"};
    QTest::newRow("an empty bill beats every right")
        << "cashier" << none << true << false << "full" << "" << false << "Add medicines first.";
    QTest::newRow("a quotation without its right")
        << "cashier" << sell << false << true << "full" << "" << false << "You cannot make quotations.";
    QTest::newRow("a sale without its right") << "cashier" << QStringList{"quotations.add"} << false << false
                                              << "full" << "" << false << "You cannot make sales.";
    // Owner and saved customer are given, so only the amount can be refused. It must be a finite
    // number of zero or more; "1e999" is too large for a double and is refused like "inf".
    for (const char* typed : {"abc", "", "-5", "nan", "inf", "1e999"})
      QTest::newRow(qPrintable(QString("partial \"%1\"").arg(typed)))
          << "owner" << none << false << false << "partial" << typed << true << "Enter the amount paid.";
    // Zero is a valid amount, but it leaves the whole 120 unpaid, so the bill is then held to the
    // udhaar rules.
    QTest::newRow("partial 0 needs the udhaar right") << "cashier" << sell << false << false << "partial" << "0"
                                                      << true << "The full amount must be paid. You cannot sell on udhaar.";
    QTest::newRow("partial 0 then needs a saved customer")
        << "owner" << none << false << false << "partial" << "0" << false
        << "Udhaar needs a saved customer. Choose or add one.";
    QTest::newRow("udhaar for a typed name") << "owner" << none << false << false << "udhaar" << "" << false
                                             << "Udhaar needs a saved customer. Choose or add one.";
    QTest::newRow("udhaar: the right before the customer")
        << "cashier" << sell << false << false << "udhaar" << "" << false
        << "The full amount must be paid. You cannot sell on udhaar.";
  }
  void problemsComeInOrder() {
    QFETCH(QString, role);
    QFETCH(QStringList, perms);
    QFETCH(bool, empty);
    QFETCH(bool, quote);
    QFETCH(QString, pay);
    QFETCH(QString, paid);
    QFETCH(bool, saved);
    signInAs(role, perms);
    BillPtr b = empty ? std::make_shared<CartModel>() : bill();
    if (saved) b->setCustomer(_customer, "Ayesha", "03001234567");
    else b->setWalkIn("Bilal", "");
    b->setPayMode(pay);
    b->setPaidText(paid);
    b->setQuote(quote);
    const Result r = submit(b);
    QVERIFY(!r.saved);
    QTEST(r.error, "problem");
    // A refused bill gets no reference and leaves no row, so it can be corrected and submitted as
    // a first attempt.
    QVERIFY(b->ref().isEmpty());
    QCOMPARE(count("SELECT COUNT(*) FROM sales"), 0);
  }

  // A null value means that nothing is left unpaid. Udhaar sends 0, and a partial amount is sent
  // only if it is below the total of 1200, so 1200 and 5000 both give the same null as "full".
  void paidFollowsThePayMode_data() {
    QTest::addColumn<QString>("pay");
    QTest::addColumn<QString>("paid");
    QTest::addColumn<QVariant>("sent");
    QTest::newRow("full") << "full" << "" << QVariant();
    QTest::newRow("udhaar") << "udhaar" << "" << QVariant(0.0);
    QTest::newRow("partial between blanks") << "partial" << " 250 " << QVariant(250.0);
    QTest::newRow("partial of the whole total") << "partial" << "1200" << QVariant();
    QTest::newRow("partial above the total") << "partial" << "5000" << QVariant();
  }
  void paidFollowsThePayMode() {
    QFETCH(QString, pay);
    QFETCH(QString, paid);
    QFETCH(QVariant, sent);
    // 100 tablets at 12: a total of 1200.
    BillPtr b = std::make_shared<CartModel>();
    // This medicine is not in the database; that does no harm, because the test only asks
    // billPaid() and submits nothing.
    b->add(Row{{"uid", "m1"}, {"name", "X"}, {"stock", 500}, {"price", 12.0}});
    b->setQty("m1", 100);
    b->setCustomer(_customer, "Ayesha", "0300");
    b->setPayMode(pay);
    b->setPaidText(paid);
    QCOMPARE(billPaid(*b), sent);
    if (!sent.isValid()) {
      // Nothing left unpaid: neither the udhaar right nor a saved customer is asked for.
      signInAs("cashier", {"sales.add"});
      b->setCustomer();
      // Set again after the customer is cleared, so the second check surely runs in the pay mode
      // of the row.
      b->setPayMode(pay);
      QCOMPARE(billPaid(*b), sent);
    }
  }

  void bodyFollowsTheSellingRights_data() {
    QTest::addColumn<QStringList>("perms");
    QTest::addColumn<QVariantList>("prices");
    QTest::addColumn<double>("discount");
    // A price of -1 in the body means that no edited price is sent. With all rights, 12.5 against
    // a list price of 10 is sent, while 10.00004 differs too little to count as an edit, and the
    // third line has no list price and gives -1 too. Without sale.price the 12.5 becomes -1 as
    // well, and without sale.discount the 5 becomes 0.
    QTest::newRow("all rights: the edited price") << QStringList{"sales.add", "sale.price", "sale.discount"}
                                                  << QVariantList{12.5, -1, -1} << 5.0;
    QTest::newRow("without sale.price and sale.discount")
        << QStringList{"sales.add"} << QVariantList{-1, -1, -1} << 0.0;
  }
  void bodyFollowsTheSellingRights() {
    QFETCH(QStringList, perms);
    QFETCH(QVariantList, prices);
    QFETCH(double, discount);
    signInAs("cashier", perms);
    auto b = CartModel::fromJson(Row{
        {"discount", 5},
        {"discount_percent", true},
        {"customer_name", "  Bilal "},
        {"note", " fragile "},
        {"lines",
         QVariantList{Row{{"uid", "m1"}, {"qty", 3}, {"price", 12.5}, {"list", 10}, {"batch", "b1"}},
                      Row{{"uid", "m2"}, {"qty", 3}, {"price", 10.00004}, {"list", 10}, {"batch", "b2"}},
                      Row{{"uid", "m3"}, {"qty", 20}, {"price", 1}, {"strip_size", 10}, {"line_size", 10}}}}});
    // The body depends on the rights of whoever is signed in at this moment, so signInAs() has to
    // run before it.
    const Row body = _baseBody(*b);
    QCOMPARE(body.value("discount").toDouble(), discount);
    QCOMPARE(body.value("discount_type").toString(), QString("percent"));
    // A typed customer has a name but no uid. The blanks around the name and the note are gone by
    // the time they reach the body.
    QCOMPARE(body.value("customer_uid"), QVariant());
    QCOMPARE(body.value("customer_name").toString(), QString("Bilal"));
    QCOMPARE(body.value("note").toString(), QString("fragile"));
    const QVariantList lines = body.value("lines").toList();
    QCOMPARE(lines.size(), 3);
    for (int i = 0; i < 3; ++i) QCOMPARE(lines[i].toMap().value("price").toDouble(), prices[i].toDouble());
    QCOMPARE(lines[0].toMap().value("batch_uid").toString(), QString("b1"));
    // A line without a batch leaves the key out altogether, rather than sending an empty one.
    QVERIFY(!lines[2].toMap().contains("batch_uid"));
    QCOMPARE(lines[2].toMap().value("pack_size").toInt(), 10);
  }

  // The uid of the sale is kept on the bill as its reference. Submitting the same bill again
  // therefore finds the stored sale and returns its uid and number, without a second row or stock
  // move: 50 less 12 leaves 38, not 26.
  void anUnchangedBillIsStoredOnce() {
    BillPtr b = bill();
    b->setCustomer(_customer, "Ayesha", "03001234567");
    const Result first = submit(b);
    QVERIFY2(first.saved, qPrintable(first.error));
    QCOMPARE(first.saved->uid, b->ref());
    QCOMPARE(first.saved->no, QString("S-00001"));
    QCOMPARE(first.saved->sale->value("total").toDouble(), 120.0);
    QCOMPARE(first.saved->sale->value("ref").toString(), QString("S-00001"));

    const Result again = submit(b);
    QVERIFY(again.saved);
    QCOMPARE(again.saved->uid, first.saved->uid);
    QCOMPARE(again.saved->no, first.saved->no);
    QCOMPARE(count("SELECT COUNT(*) FROM sales"), 1);
    QCOMPARE(count("SELECT COUNT(*) FROM stock_moves WHERE reason = 'sale'"), 1);
    QCOMPARE(Seed::stockOf(_batch), 38.0);

    // Any reference belongs to the contents it was made for. With the quantity changed from 12 to
    // 2, the bill gets a new uid and the next number, and is stored beside the first sale.
    b->setQty(b->lines()[0].key(), 2);
    const Result changed = submit(b);
    QVERIFY(changed.saved);
    QVERIFY(changed.saved->uid != first.saved->uid);
    QCOMPARE(changed.saved->no, QString("S-00002"));
    QCOMPARE(count("SELECT COUNT(*) FROM sales"), 2);
  }

  void theReferenceIsKeptBeforeTheSaleIsSent() {
    QStringList texts;
    QList<qint64> salesThen;
    // The book gets three functions: one that loads the saved text, here empty, one that saves it,
    // and one that names the shop. The saving one notes how many sales exist at that moment. It
    // refers to the two lists above, which are declared first so that they outlive the book.
    BillBook book([] { return QtFuture::makeReadyFuture(QString()); },
                  [&](const QString& text) {
                    texts << text;
                    salesThen << count("SELECT COUNT(*) FROM sales");
                    return QtFuture::makeReadyFuture();
                  },
                  [] { return QStringLiteral("shop-1"); });
    QFuture<void> loading = book.load();
    QVERIFY(finish(loading));
    BillPtr b = book.current();
    b->add(Row{{"uid", _med}, {"name", "Panadol"}, {"stock", 50}, {"price", 10.0}});
    const Result r = submit(b);
    QVERIFY2(r.saved, qPrintable(r.error));
    QCOMPARE(texts.size(), 1);
    // No sale existed when the text was saved, and that text already held the uid of the later
    // sale. A bill loaded again after a break between the two steps would thus carry the same
    // reference.
    QCOMPARE(salesThen.first(), 0);
    const Row kept = QJsonDocument::fromJson(texts.first().toUtf8()).toVariant().toMap();
    QCOMPARE(kept.value("bills").toList().first().toMap().value("ref").toString(), r.saved->uid);
  }

  void aFailedReadBackGivesTheSmallRecord() {
    // The read of a sale joins its customer: without that table only the read fails.
    AppDb::call([] { AppDb::db().run("ALTER TABLE customers RENAME TO customers_gone"); });
    BillPtr b = bill(3);
    const Result r = submit(b);
    QVERIFY2(r.saved, qPrintable(r.error));
    QCOMPARE(count("SELECT COUNT(*) FROM sales"), 1);
    QVERIFY(!r.saved->uid.isEmpty());
    // The sale is stored, so a failed read must not be reported as a failed bill. The caller gets
    // a record of just these four fields: 3 tablets at 10 make 30, and the items stay empty.
    const Row expected{{"uid", r.saved->uid}, {"ref", "S-00001"}, {"total", 30.0}, {"items", QVariantList()}};
    QCOMPARE(*r.saved->sale, expected);
  }

  // Unlike a sale, a quotation leaves no reference on the bill, so submitting it unchanged stores
  // another one with its own uid. It has its own number series, returns no sale record and moves
  // no stock.
  void aQuotationIsNewEveryTime() {
    BillPtr b = bill(5);
    b->setQuote(true);
    const Result first = submit(b);
    QVERIFY2(first.saved, qPrintable(first.error));
    QVERIFY(first.saved->quote);
    QVERIFY(!first.saved->sale);
    QCOMPARE(first.saved->no, QString("Q-00001"));
    const Result second = submit(b);
    QVERIFY(second.saved);
    QVERIFY(second.saved->uid != first.saved->uid);
    QVERIFY(b->ref().isEmpty());
    QCOMPARE(count("SELECT COUNT(*) FROM quotations"), 2);
    QCOMPARE(count("SELECT COUNT(*) FROM stock_moves WHERE reason = 'sale'"), 0);
  }

  void errorTextsOfTheRoad() {
    QCOMPARE(billErrorText(std::make_exception_ptr(BillProblem("Add medicines first."))),
             QString("Add medicines first."));
    QCOMPARE(billErrorText(std::make_exception_ptr(ApiException("Customer not found", "not_found", 404))),
             QString("Customer not found"));
    // The texts of BillProblem and ApiException are shown as they are; the text of another
    // exception, here "disk", is replaced by a general sentence.
    QCOMPARE(billErrorText(std::make_exception_ptr(std::runtime_error("disk"))),
             QString("Something went wrong. Please try again."));
  }
};

QTEST_GUILESS_MAIN(TstSubmitBill)
#include "tst_submit_bill.moc"
