/*
 * Checks the chips that choose a money account and the questions asked before a payment takes more
 * than an account holds. A test signs in, queues the reply that the next list request is to get,
 * and then makes chips or starts a check, so the reply has to be queued first. It then compares
 * what the chips show, what their owner was told and how many requests reached the fake server.
 * The account list is kept by MoneyAccountField outside any one control, so init and cleanup drop
 * it, and a pinned clock decides how old it is.
 */
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

#include "core/clock.h"
#include "core/lang.h"
#include "screens/shared/money_account_field.h"
#include "screens/shared/pay_account_chips.h"
#include "support/clip_check.h"
#include "support/fake_service.h"
#include "support/future_wait.h"
#include "support/sign_in.h"
#include "support/temp_db.h"
#include "widgets/dialogs/confirm_dialog.h"
#include "widgets/theme/app_theme.h"

namespace {
QString S(const char* s) { return QString::fromUtf8(s); }

// Looks once and does not wait: null means no dialog is visible at this moment. Tests that expect
// one poll it with QTRY_VERIFY.
ConfirmDialog* openConfirm() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<ConfirmDialog*>(w); d && d->isVisible()) return d;
  return nullptr;
}

QVariantMap account(const char* code, const char* name, const QVariant& balance = {}) {
  QVariantMap a{{"code", S(code)}, {"name", S(name)}};
  // An account without a balance has no "balance" key at all, which is not the same as a balance
  // of 0. The "no balance" row of enoughInAsksOnlyWhenShort depends on this.
  if (balance.isValid()) a.insert("balance", balance);
  return a;
}

// What the owner of a chips control was told, as "code method".
struct Picks {
  QStringList got;
  PayAccountChips::OnPick fn() {
    // The callback keeps a pointer to this Picks, so it may be called only while the Picks is
    // alive.
    return [this](const QString& code, const QString& method) { got << code + ' ' + method; };
  }
};
}  // namespace

// The money-account chips and the balance checks that every payment form shares.
class TstMoneyAccounts : public QObject {
  Q_OBJECT
  FakeService fake;
  std::unique_ptr<TempDb> _db;
  // Parent of the chips a test makes, so resetting it deletes them too.
  std::unique_ptr<QWidget> window;
  const QDateTime t0 = QDateTime(QDate(2026, 3, 2), QTime(10, 0));

  void signInOnline() {
    // The fake server lives through the whole run, so the number in the address keeps the owners
    // of different tests apart.
    const FakeService::User u = fake.addOwner(S("owner%1@example.com").arg(fake.count()), "pw-123456", "Ali", "Shifa", "online");
    const Row reply{{"token", fake.issueToken(u.email)},
                    {"user", QVariantMap{{"name", "Ali"}, {"email", u.email}, {"role", "owner"}}},
                    {"shop", QVariantMap{{"id", u.shopId}, {"name", "Shifa"}, {"mode", "online"}}}};
    QFuture<void> f = Session::instance().acceptSignIn(reply);
    QVERIFY(finish(f));
    QVERIFY(!failed(f));
    // Signing in starts background work with requests of its own. It has to end before the
    // requests are cleared, or listRequests would not start from zero.
    QTRY_VERIFY(!SyncService::instance().catalogRunning() && !SyncService::instance().running());
    fake.clearRequests();
  }
  int listRequests() const { return int(fake.requestsTo("/money-accounts").size()); }
  PayAccountChips* chips(const QString& selected, Picks& picks) {
    auto* c = new PayAccountChips(selected, picks.fn(), S("Received into"), window.get());
    window->layout()->addWidget(c);
    c->show();
    return c;
  }
  // Finds a chip by its "code" property, not by its text, which changes with balance and language.
  // Null when no chip has the code.
  QPushButton* chip(PayAccountChips* c, const QString& code) {
    for (QPushButton* b : c->chips())
      if (b->property("code").toString() == code) return b;
    return nullptr;
  }
  // Waits until the shared list has come in and its answer reached every control.
  void listSettled() {
    QVERIFY(finish(MoneyAccountField::_load()));
    runQueued();
  }

private slots:
  void initTestCase() {
    AppTheme::apply(*qApp);
    QVERIFY(fake.start());
    // Set after start(), because the address is asked of the running server.
    qputenv("CALVORA_API_BASE", fake.base().toUtf8());
  }
  void init() {
    _db = std::make_unique<TempDb>();
    startSignedOut();
    fake.seedBooks();
    fake.clearRequests();
    fake.clearQueued();
    // Each test goes back to the same t0, so a list kept from the test before would still count as
    // fresh and the expected request would never be sent.
    MoneyAccountField::_drop();
    Clock::setNow(t0);
    window = std::make_unique<QWidget>();
    new QVBoxLayout(window.get());
    window->resize(700, 500);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
  }
  void cleanup() {
    // A test that failed midway can leave its question open. It is answered with a refusal while
    // the window it was asked over still exists.
    if (ConfirmDialog* d = openConfirm()) d->reject();
    // The chips go with the window before the session ends and the database is removed, so no
    // control outlives what it reads from.
    window.reset();
    endSession();
    MoneyAccountField::_drop();
    Clock::setNow({});
    // One test switches to Urdu while the others compare English texts.
    QVERIFY(finish(Lang::instance().set(S("en"))));
    _db.reset();
  }

  // The name is matched without regard to case or the space inside it: "Easy Paisa" and "easypaisa
  // shop" both give easypaisa, and "Checking" counts as cheque.
  void methodFollowsCodeThenName_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("method");
    QTest::newRow("wallet") << "1101" << "JazzCash Wallet" << "jazzcash";
    QTest::newRow("easy paisa") << "1102" << "Easy Paisa" << "easypaisa";
    QTest::newRow("easypaisa") << "1103" << "easypaisa shop" << "easypaisa";
    QTest::newRow("cheque book") << "1104" << "Cheque Book" << "cheque";
    QTest::newRow("checking") << "1105" << "Checking account" << "cheque";
    QTest::newRow("plain bank") << "1106" << "City Bank" << "bank";
    // The code is looked at before the name: 1001 is cash although its name says JazzCash, and
    // 1002 is bank although its name speaks of wallets.
    QTest::newRow("cash by code") << "1001" << "JazzCash Drawer" << "cash";
    QTest::newRow("bank and wallets") << "1002" << "Bank and Wallets" << "bank";
  }
  void methodFollowsCodeThenName() {
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QString, method);
    QCOMPARE(PayAccountChips::methodFor(Row{{"code", code}, {"name", name}}), method);
  }

  void controlsShareOneListForAMinute() {
    signInOnline();
    fake.queueReply("/money-accounts", FakeService::Reply::json(QVariantList{
                                           account("1001", "Cash in Hand", 1250.5), account("1002", "Bank and Wallets", 0)}));
    Picks a, b;
    // Both controls are made before the reply is in, so the second has to join the request of the
    // first: the count below stays at 1.
    PayAccountChips* first = chips(QString(), a);
    PayAccountChips* second = chips(QString(), b);
    // Before the list is in, the empty choice marks cash among the stand-in accounts.
    QVERIFY(chip(first, "1001")->isChecked());
    QTRY_COMPARE(first->accounts().size(), 2);
    QTRY_COMPARE(second->accounts().size(), 2);
    QCOMPARE(listRequests(), 1);
    QCOMPARE(chip(first, "1001")->text(), S("Cash in Hand  Rs 1,250.50"));
    QCOMPARE(chip(first, "1002")->text(), S("Bank and Wallets  Rs 0"));
    QVERIFY(chip(first, "1001")->isChecked());
    // An empty choice becomes a real one when the list arrives: cash is picked, and each owner is
    // told exactly once.
    QTRY_COMPARE(a.got, QStringList{"1001 cash"});
    QCOMPARE(b.got, QStringList{"1001 cash"});

    // At exactly 60 seconds the list still counts as fresh, so the third control fills without a
    // request.
    Clock::setNow(t0.addSecs(60));
    Picks c;
    PayAccountChips* third = chips(S("1002"), c);
    QTRY_COMPARE(third->accounts().size(), 2);
    QCOMPARE(listRequests(), 1);
    QVERIFY(chip(third, "1002")->isChecked());

    // One second later the list is too old and a second request goes out.
    Clock::setNow(t0.addSecs(61));
    Picks d;
    PayAccountChips* fourth = chips(S("1002"), d);
    QTRY_COMPARE(fourth->accounts().size(), 2);
    QCOMPARE(listRequests(), 2);
    // Late notices are let through before checking that there were none: 1002 is in the list, so
    // there is nothing to correct.
    runQueued();
    QVERIFY(c.got.isEmpty() && d.got.isEmpty());
  }

  void aFailedListIsAskedForAgain() {
    signInOnline();
    fake.queueReply("/money-accounts", FakeService::Reply::error(500, "Server error"));
    Picks p;
    PayAccountChips* c = chips(S("1001"), p);
    listSettled();
    QCOMPARE(listRequests(), 1);
    QVERIFY(c->accounts().isEmpty());
    QCOMPARE(c->chips().size(), 2);
    // A failure is not kept as an answer. The clock has not moved, yet this load sends a second
    // request.
    QVERIFY(finish(MoneyAccountField::_load()));
    QCOMPARE(listRequests(), 2);
  }

  void aChoiceNotListedMovesToCashOrTheFirst_data() {
    QTest::addColumn<QVariantList>("list");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QStringList>("told");
    // 1099 is in neither list. With cash listed the choice moves to 1001; without it, to the first
    // account, 1002. A choice that is listed, 1100, stays and nobody is told.
    const QVariantList withCash{account("1001", "Cash in Hand", 10), account("1100", "City Bank", 5)};
    const QVariantList noCash{account("1002", "Bank and Wallets", 10), account("1100", "JazzCash Wallet", 5)};
    QTest::newRow("archived account") << withCash << "1099" << QStringList{"1001 cash"};
    QTest::newRow("no cash account") << noCash << "1099" << QStringList{"1002 bank"};
    QTest::newRow("listed account") << noCash << "1100" << QStringList{};
  }
  void aChoiceNotListedMovesToCashOrTheFirst() {
    QFETCH(QVariantList, list);
    QFETCH(QString, selected);
    QFETCH(QStringList, told);
    signInOnline();
    fake.queueReply("/money-accounts", FakeService::Reply::json(list));
    Picks p;
    PayAccountChips* c = chips(selected, p);
    // With an empty `told` the comparison below passes at once, so queued notices must have run by
    // now for a wrong one to be seen.
    listSettled();
    QTRY_COMPARE(p.got, told);
    if (!told.isEmpty()) QCOMPARE(c->selectedCode(), told.first().section(' ', 0, 0));
    // A parent that moves to an account the list lacks is corrected as well.
    p.got.clear();
    c->setSelectedCode(S("1999"));
    QTRY_COMPARE(p.got.size(), 1);
  }

  void withoutTheRightTheStandInsShowAndNothingIsTold() {
    signInAs(S("cashier"), QStringList{"reports"});
    Picks p;
    PayAccountChips* c = chips(QString(), p);
    listSettled();
    QCOMPARE(c->chips().size(), 2);
    QCOMPARE(chip(c, "1001")->text(), S("Cash in Hand"));
    QCOMPARE(chip(c, "1002")->text(), S("Bank and Wallets"));
    QVERIFY(chip(c, "1001")->isChecked());
    QVERIFY(!chip(c, "1002")->isChecked());
    // Cash is only marked here. No list came in, so the empty choice is not turned into a pick as
    // it is in controlsShareOneListForAMinute.
    QVERIFY(p.got.isEmpty());
    QTest::mouseClick(chip(c, "1002"), Qt::LeftButton);
    QCOMPARE(p.got, QStringList{"1002 bank"});
    QVERIFY(chip(c, "1002")->isChecked());
    // A tap on the chosen chip tells again and keeps it chosen.
    QTest::mouseClick(chip(c, "1002"), Qt::LeftButton);
    QCOMPARE(p.got.size(), 2);
    QVERIFY(chip(c, "1002")->isChecked());

    QVERIFY(finish(Lang::instance().set(S("ur"))));
    runQueued();
    QCOMPARE(c->label()->text(), Lang::dictionary().value("Received into"));
    QCOMPARE(chip(c, "1001")->text(), Lang::dictionary().value("Cash in Hand"));
    CHECK_NO_CLIPPED_TEXT(window.get());
  }

  void enoughInAsksOnlyWhenShort_data() {
    QTest::addColumn<QVariant>("balance");
    QTest::addColumn<double>("amount");
    QTest::addColumn<bool>("asks");
    // Half a paisa over the balance, 100.005 against 100, is let through, while 100.02 is asked
    // about. An account whose balance is not known never asks, whatever the amount.
    QTest::newRow("within a paisa") << QVariant(100) << 100.005 << false;
    QTest::newRow("short") << QVariant(100) << 100.02 << true;
    QTest::newRow("no balance") << QVariant() << 5000.0 << false;
  }
  void enoughInAsksOnlyWhenShort() {
    QFETCH(QVariant, balance);
    QFETCH(double, amount);
    QFETCH(bool, asks);
    signInAs(S("owner"));
    const Row cash = account("1001", "Cash in Hand", balance);
    // The first round cancels and the second confirms, and the future's result has to follow the
    // button pressed.
    for (bool confirm : {false, true}) {
      QFuture<bool> go = MoneyAccountField::enoughIn(window.get(), cash, amount);
      if (!asks) {
        // With enough money the answer is there on return, without a turn of the event loop.
        QVERIFY(go.isFinished());
        QVERIFY(go.result());
        QVERIFY(!openConfirm());
        return;
      }
      QTRY_VERIFY(openConfirm());
      ConfirmDialog* d = openConfirm();
      QCOMPARE(d->findChild<QLabel*>("confirmTitle")->text(), S("Not enough in Cash in Hand"));
      QCOMPARE(d->findChild<QLabel*>("confirmMessage")->text(),
               S("Cash in Hand has Rs 100. Paying Rs 100.02 from it leaves Rs -0.02.\n"
                 "If the cash is really there, enter the opening cash in Accounts first."));
      QCOMPARE(d->confirmButton()->text(), S("Save anyway"));
      QTest::mouseClick(confirm ? d->confirmButton() : d->cancelButton(), Qt::LeftButton);
      QVERIFY(finish(go));
      QCOMPARE(go.result(), confirm);
    }
  }

  void enoughForAsksAfreshAndLeavesTheListForLaterControls() {
    signInOnline();
    QVERIFY(finish(MoneyAccountField::_load()));
    QCOMPARE(listRequests(), 1);
    // An amount of 0 or an empty account code is answered yes at once and sends no request.
    for (QFuture<bool> go : {MoneyAccountField::enoughFor(window.get(), S("1001"), 0),
                             MoneyAccountField::enoughFor(window.get(), QString(), 500)}) {
      QVERIFY(go.isFinished());
      QVERIFY(go.result());
    }
    QCOMPARE(listRequests(), 1);

    fake.queueReply("/money-accounts", FakeService::Reply::json(QVariantList{
                                           account("1001", "Cash in Hand", 20), account("1002", "Bank and Wallets", 900)}));
    // The list loaded above is still fresh, yet a payment check asks the server again, so the
    // count goes to 2. Its new balance of 20 is short of 50.
    QFuture<bool> short50 = MoneyAccountField::enoughFor(window.get(), S("1001"), 50);
    QTRY_VERIFY(openConfirm());
    QCOMPARE(listRequests(), 2);
    QTest::mouseClick(openConfirm()->cancelButton(), Qt::LeftButton);
    QVERIFY(finish(short50));
    QVERIFY(!short50.result());

    // An account the list does not hold lets the payment go on.
    fake.queueReply("/money-accounts", FakeService::Reply::json(QVariantList{account("1001", "Cash in Hand", 20)}));
    QFuture<bool> unknown = MoneyAccountField::enoughFor(window.get(), S("1234"), 50);
    QVERIFY(finish(unknown));
    QVERIFY(unknown.result());
    QCOMPARE(listRequests(), 3);

    Picks p;
    // The chips take the list that the last check fetched: one account with Rs 20, and no fourth
    // request.
    PayAccountChips* later = chips(S("1001"), p);
    QTRY_COMPARE(later->accounts().size(), 1);
    QCOMPARE(chip(later, "1001")->text(), S("Cash in Hand  Rs 20"));
    QCOMPARE(listRequests(), 3);
  }
};

// QTEST_MAIN makes the QApplication that widgets need. The .moc is included below because the
// Q_OBJECT class is declared in this source file.
QTEST_MAIN(TstMoneyAccounts)
#include "tst_money_accounts.moc"
