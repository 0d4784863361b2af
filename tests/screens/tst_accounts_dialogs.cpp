/*
 * Runs the accounts forms the way a user would, inside a real program window, and checks what they
 * show and what they store. A case signs someone in, which builds and starts the window, then
 * opens a page, clicks that page's button, waits for the dialog, types and saves. The outcome is
 * read from the field complaints, the toast and the question dialogs, and from the database
 * through the counting helpers. The window is held by the test object, while the language, the
 * session and the local-figures flag live outside it, so cases put them back. What an online shop
 * answers has to be set before sign-in, because sign-in installs it between building the window
 * and starting it.
 */
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QtMath>
#include <QScrollArea>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <memory>

#include "core/lang.h"
#include "data/books.h"
#include "screens/accounts/account_dialog.h"
#include "screens/accounts/account_picker.h"
#include "screens/accounts/accounts_kit.h"
#include "screens/accounts/books_check.h"
#include "screens/accounts/loan_dialog.h"
#include "screens/accounts/local_note.h"
#include "screens/accounts/section_list.h"
#include "screens/accounts/voucher_dialog.h"
#include "screens/shared/money_account_field.h"
#include "services/accounts_api.h"
#include "services/api_client.h"
#include "services/session.h"
#include "support/app_window.h"
#include "support/look_check.h"
#include "support/clip_check.h"
#include "support/future_wait.h"
#include "support/seed.h"
#include "widgets/dialogs/confirm_dialog.h"
#include "widgets/dialogs/form_dialog.h"
#include "widgets/feedback/live_view.h"
#include "widgets/forms/field_box.h"
#include "widgets/forms/filter_chips_row.h"
#include "widgets/layout/app_card.h"
#include "widgets/paging/paged_view.h"

namespace {
// Literals are read as UTF-8 and go through no translation, so an expected text stays as written
// whatever language the program is in.
QString S(const char* s) { return QString::fromUtf8(s); }

// Waits for the reply with the free settle() of the support code. Inside the class that name is
// hidden by the member that settles a page, so cases wait for a request by calling this function.
QVariant request(QFuture<QVariant> f) {
  const Outcome o = settle(f);
  // A failed request is logged and does not fail the case here; the case goes on with the value it
  // got and has to notice at a later check.
  if (!o.ok) qWarning() << "request failed:" << o.message;
  return o.value;
}

// Asks for the whole chart at each call and takes the first row with this code, so a balance read
// from it is the one at the moment of the call. An unknown code gives an empty row, whose values
// are all invalid.
Row chartRowOf(const QString& code) {
  for (const QVariant& v : asList(request(ApiClient::instance().get(S("/accounts/chart")))))
    if (asStr(asMap(v).value("code")) == code) return asMap(v);
  return {};
}
qint64 idOf(const QString& code) { return asInt(chartRowOf(code).value("id")); }

// Entries marked deleted are left out, so a case that deletes its one entry expects 0 here even if
// the row is still in the table.
qint64 voucherCount() { return Seed::count(S("SELECT COUNT(*) FROM acc_vouchers WHERE deleted = 0")); }


// The text must equal a list entry exactly, capitals included, as findText matches by default. A
// journal's list puts the code first, so there it is "1001 Cash in Hand" and not "Cash in Hand".
void choose(AccountPicker* picker, const QString& text) {
  const int at = picker->combo()->findText(text);
  // A miss leaves just this helper: the failure is recorded, the list stays as it was, and the
  // calling case goes on to its next line.
  QVERIFY2(at >= 0, qPrintable(text));
  pickInList(picker->combo(), at);
}

// The first key replaces the selected old text. An empty text presses no key, so it leaves the old
// text in place and does not clear the field.
void typeInto(QLineEdit* e, const QString& text) {
  e->selectAll();
  QTest::keyClicks(e, text);
}

// Clicks the first chip whose text starts with these words, so words that begin two chips pick the
// earlier one. The failure at the end is reached when no chip matched. The row must not be null.
void pickChip(FilterChipsRow* row, const QString& text) {
  for (QPushButton* b : row->chips())
    if (b->text().startsWith(text)) {
      QTest::mouseClick(b, Qt::LeftButton);
      return;
    }
  QFAIL(qPrintable(S("no chip ") + text));
}
}  // namespace

// The accounts dialogs in the program's window: voucher, loan and account forms opened from the
// accounts pages' own buttons, and the overview's books-check card.
class TstAccountsDialogs : public QObject {
  Q_OBJECT
  std::unique_ptr<AppWindow> app;

  // The program with this person signed in on 2 March 2026: the owner, or a staff member of this
  // role with these rights; the shop's data on this computer unless `mode` says "online".
  void signInAs(const QString& role, const QStringList& rights = {}, const QString& mode = S("offline"),
                QDate today = QDate(2026, 3, 2)) {
    // The window is built but held back from starting, so that the hook below can reach
    // app->service() and set answers before the program asks for anything.
    app = std::make_unique<AppWindow>(QSize(1366, 820), mode, today, AppWindow::Start::later);
    // Needs `app` already assigned, since the hooks set by onlineBooks() go through it, and has to
    // come before start(), or the first requests would find no prepared answer.
    prepareService();
    app->start();
    // The owner signs in with the defaults of signIn(). Another role has no account yet, so a
    // staff member with that role and those rights is added first and then signs in by email.
    if (role == QLatin1String("owner")) {
      QVERIFY2(app->signIn(), qPrintable(app->lastMiss()));
    } else {
      app->addStaff(S("sana@shifa.pk"), role, rights);
      QVERIFY2(app->signIn(S("sana@shifa.pk")), qPrintable(app->lastMiss()));
    }
    // Confirms that the session took the role asked for; without this a case about rights could
    // pass while a different role is signed in.
    QCOMPARE(Session::instance().role(), role);
  }
  // What an online shop's books answer, set by a case before the program starts.
  std::function<void()> prepareService = [] {};

  // Returns null when the page did not open, with the failure already recorded. settle() accepts
  // that null, so the two can be nested.
  QWidget* openPage(PageId id) {
    QWidget* page = app->open(id);
    // QVERIFY2 leaves its function with a bare return, which does not compile in a function that
    // gives back a value. The small lambda takes that return, so the failure is recorded and the
    // pointer is still handed back. The helpers below do the same.
    [&] { QVERIFY2(page, qPrintable(app->lastMiss())); }();
    return page;
  }
  // Waits till the page's live parts have loaded.
  void settle(QWidget* page) {
    // A null page comes from an openPage() that has already recorded its failure, so there is
    // nothing to wait for.
    if (!page) return;
    // findChildren sees the children that exist at this moment, so queued work is run first to let
    // the page finish putting its views in place.
    runQueued();
    // Each view gets up to ten seconds. The first one that times out ends this function, and the
    // views after it are not waited for.
    for (LiveView* l : page->findChildren<LiveView*>())
      QTRY_VERIFY_WITH_TIMEOUT(!l->view()->loading(), 10000);
    // A paged view must also have a result: one that has not begun loading yet is not loading
    // either, and would pass for a finished one.
    for (PagedView* p : page->findChildren<PagedView*>())
      QTRY_VERIFY_WITH_TIMEOUT(!p->loading() && p->result(), 10000);
    runQueued();
  }

  // A new entry of `kind` from the overview's add buttons.
  VoucherDialog* addVoucher(const QString& kind) {
    // The page is settled before the click, so the button pressed belongs to a loaded page. `kind`
    // completes the button's name: "expense" clicks "add_expense".
    settle(openPage(PageId::overview));
    [&] { QVERIFY2(app->click(S("add_") + kind), qPrintable(app->lastMiss())); }();
    // Gives null if no such dialog came in ten seconds, so a case checks the pointer before it
    // uses it.
    VoucherDialog* d = app->waitForDialog<VoucherDialog>(10000);
    [&] { QVERIFY2(d, qPrintable(app->lastMiss())); }();
    return d;
  }
  // The loans page's "Loan taken" or "Loan given".
  LoanDialog* addLoan(const QString& kind) {
    settle(openPage(PageId::loans));
    // Any kind other than "loan_given" takes the "Loan taken" button, so a misspelt kind opens the
    // wrong form without a complaint from here.
    [&] { QVERIFY2(app->click(kind == QLatin1String("loan_given") ? S("loanGiven") : S("loanTaken")), qPrintable(app->lastMiss())); }();
    LoanDialog* d = app->waitForDialog<LoanDialog>(10000);
    [&] { QVERIFY2(d, qPrintable(app->lastMiss())); }();
    return d;
  }
  // Taps the first entry's card on the entries page.
  void openEntry() {
    QWidget* tile = app->find(S("voucherTile"));
    QVERIFY2(tile, qPrintable(app->lastMiss()));
    // The click has to land on the card inside the tile, so the card is looked up instead of
    // clicking the tile itself.
    auto* card = tile->findChild<AppCard*>();
    QVERIFY(card);
    QTest::mouseClick(card, Qt::LeftButton);
  }
  // The chart's "Add account".
  AccountDialog* addAccount() {
    settle(openPage(PageId::chartOfAccounts));
    [&] { QVERIFY2(app->click(S("addAccount")), qPrintable(app->lastMiss())); }();
    AccountDialog* d = app->waitForDialog<AccountDialog>(10000);
    [&] { QVERIFY2(d, qPrintable(app->lastMiss())); }();
    return d;
  }
  // "Edit" from the menu of the chart's row of the account with this code.
  AccountDialog* editAccount(const QString& code) {
    QWidget* chart = openPage(PageId::chartOfAccounts);
    settle(chart);
    QWidget* row = app->find(S("account_") + code);
    [&] { QVERIFY2(row, qPrintable(app->lastMiss())); }();
    // The lambda above records the failure but cannot leave this function, and the next line looks
    // inside the row, so a missing row has to end it here.
    if (!row) return nullptr;
    // The menu item is asked for by its English text, so the program has to be in English when
    // this is called.
    chooseFromMenu(row->findChild<QToolButton*>(S("accountMenu")), S("Edit"));
    AccountDialog* d = app->waitForDialog<AccountDialog>(10000);
    [&] { QVERIFY2(d, "the account's menu gave no form"); }();
    return d;
  }
  // The overview's books-check card.
  BooksCheck* booksCheck() {
    settle(openPage(PageId::overview));
    // Finds the card on the page that is open now. After a reload the card is another object, so a
    // case calls this again instead of keeping the old pointer.
    auto* card = app->find<BooksCheck>(S("booksCheck"));
    [&] { QVERIFY2(card, qPrintable(app->lastMiss())); }();
    return card;
  }
  // An online shop whose books answer an empty summary and, when one is given, this check.
  void onlineBooks(const QVariant& check) {
    // Stores the hook and does nothing else, so it has to be called before signInAs(), and with
    // mode "online" there. `check` is copied into the lambda, because the hook runs after this
    // function has returned.
    prepareService = [this, check] {
      app->service().on(S("GET"), S("/accounts/summary"), [](const FakeService::Request&) {
        // The summary holds no figures but has the parts period, money and as_at, and its date is
        // the day signInAs() uses unless told otherwise.
        return FakeService::Reply::json(QVariantMap{{"period", QVariantMap{}}, {"money", QVariantList{}}, {"as_at", "2026-03-02"}});
      });
      // With an invalid QVariant no answer is set for the check at all, which is different from
      // answering with an empty one.
      if (check.isValid())
        app->service().on(S("GET"), S("/accounts/check"), [check](const FakeService::Request&) { return FakeService::Reply::json(check); });
    };
  }

  // Each size and language: what the open dialog clips.
  QStringList dialogFaults(QDialog* dialog) {
    // Collects the faults of all four combinations instead of stopping at the first, and ends with
    // the program in English at 1366 by 820, whatever it was before. A caller that goes on in Urdu
    // has to set it again.
    QStringList out;
    for (const char* lang : {"en", "ur"}) {
      // The switch is finished before anything is measured, otherwise the widths would be those of
      // the language before.
      Lang::instance().set(S(lang)).waitForFinished();
      for (const QSize size : {QSize(1366, 820), QSize(420, 600)}) {
        app->resize(size);
        runQueued();
        // A fault reads like "[420x600 ur] ...". The language and the fault go in by one arg()
        // call, so a percent sign with a digit inside the fault's own text is not taken for a
        // place to fill.
        for (const QString& f : clippedTextFaults(dialog))
          out << S("[%1x%2 %3] %4").arg(size.width()).arg(size.height()).arg(S(lang), f);
        // Pictures are saved when this variable names a folder that exists or can be made. The
        // file name is made from the dialog's object name, the size and the language, so the four
        // pictures of a dialog do not overwrite one another.
        const QString shots = qEnvironmentVariable("CALVORA_SHOTS_DIR");
        if (!shots.isEmpty() && QDir().mkpath(shots))
          dialog->grab().save(QDir(shots).filePath(S("%1-%2x%3-%4.png").arg(dialog->objectName()).arg(size.width()).arg(size.height()).arg(S(lang))));
      }
    }
    // Back to English and the wide window, because the caller compares English texts and opens
    // further pages after this.
    Lang::instance().set(S("en")).waitForFinished();
    app->resize(QSize(1366, 820));
    return out;
  }

private slots:
  // Qt Test runs this before each case and before each data row. The hook lives on the test object
  // that the cases share, so one left by an online case would otherwise answer in the case after
  // it.
  void init() {
    MoneyAccountField::_drop();
    prepareService = [] {};
  }
  // The flag belongs to AccountsApi and outlives the window, so a case that failed between
  // switching it on and off would leave the note showing in the next one. Destroying the window
  // here gives each case a fresh program.
  void cleanup() {
    AccountsApi::showingLocal().set(false);
    app.reset();
  }

  // --- shared pieces ---------------------------------------------------------------------------

  void sharedPieces() {
    // An amount that rounds to 0.00 is not red: -0.004 gives no colour, while -0.005 does. The
    // second is passed as text, so a figure that arrives as a string counts too. value_or turns a
    // missing colour into an invalid one, which fails the comparison instead of throwing.
    QVERIFY(!AccountsKit::redIfNegative(-0.004));
    QCOMPARE(AccountsKit::redIfNegative(S("-0.005")).value_or(QColor()), QColor::fromRgba(0xFFA1271D));
    QCOMPARE(typeLabel(S("liability")), S("Liabilities"));
    // A type with no label of its own comes back as it was given.
    QCOMPARE(typeLabel(S("bank")), S("bank"));
    // Relies on the order of the kinds: the transfer is the third, at index 2.
    QCOMPARE(AccountsKit::kinds().at(2).addLabel, S("Transfer money"));
    // A chart reply keeps only its account maps.
    const QVariantList chart = AccountsKit::chartRows(QVariantList{Row{{"id", 1}}, 5, S("x"), QVariantList{}, Row{{"id", 2}}});
    // Five items go in; the number, the text and the empty list are dropped, which leaves the maps
    // with ids 1 and 2 in their order.
    QCOMPARE(chart.size(), 2);
    QCOMPARE(asInt(asMap(chart.at(1)).value("id")), 2);
    // A reply that is a single map and not a list gives no rows, even though that map looks like
    // an account.
    QVERIFY(AccountsKit::chartRows(Row{{"id", 1}}).isEmpty());
    // The overview's note that the figures are this computer's shows while they are.
    signInAs(S("owner"));
    settle(openPage(PageId::overview));
    auto* list = app->find<SectionList>(S("sectionList"));
    QVERIFY(list);
    // The note is there from the start but hidden, so the two waits below test that it follows the
    // flag in both directions.
    QVERIFY(!list->note()->isVisible());
    AccountsApi::showingLocal().set(true);
    QTRY_VERIFY(list->note()->isVisible());
    AccountsApi::showingLocal().set(false);
    QTRY_VERIFY(!list->note()->isVisible());
  }

  // --- voucher dialog ---------------------------------------------------------------------------

  // The question before paying more than an account holds names the account as the form shows it.
  void shortBalanceNamesTheAccountAsShown_data() {
    // Nothing has been entered, so cash stands at Rs 0 and an expense of 250 is more than it
    // holds. The Urdu row expects the account's Urdu name inside the sentence, not the stored
    // English one.
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");
    QTest::newRow("en") << S("en") << S("Not enough in Cash in Hand") << S("Cash in Hand has Rs 0.");
    QTest::newRow("ur") << S("ur") << S("Haath mein cash mein kaafi nahin") << S("Haath mein cash mein Rs 0 hai.");
  }
  void shortBalanceNamesTheAccountAsShown() {
    QFETCH(QString, lang);
    QFETCH(QString, title);
    QFETCH(QString, message);
    signInAs(S("owner"));
    // The language is switched before the dialog opens, so the form and the question are both
    // built in it.
    Lang::instance().set(lang).waitForFinished();
    runQueued();
    VoucherDialog* d = addVoucher(S("expense"));
    QVERIFY(d);
    QVERIFY(d->debitPicker()->combo()->count() > 1);
    // Which expense account is taken does not matter here, so the pick is by position, which works
    // in both languages. The account that falls short is the one paid from, and that is cash
    // already.
    pickInList(d->debitPicker()->combo(), 1);
    QTest::keyClicks(d->amountEdit(), S("250"));
    QTest::mouseClick(d->saveButton(), Qt::LeftButton);
    QTRY_VERIFY(app->dialog<ConfirmDialog>());
    ConfirmDialog* ask = app->dialog<ConfirmDialog>();
    // The labels are found by object name because their text changes with the language.
    QCOMPARE(ask->findChild<QLabel*>("confirmTitle")->text(), title);
    const QString said = ask->findChild<QLabel*>("confirmMessage")->text();
    // Compares just the opening words, so whatever the question says after naming the balance is
    // left open.
    QVERIFY2(said.startsWith(message), qPrintable(said));
    // Closes the question without saving, so the case stores nothing.
    QTest::mouseClick(ask->cancelButton(), Qt::LeftButton);
    Lang::instance().set(S("en")).waitForFinished();
  }

  void newExpenseIsStoredAndNamed() {
    signInAs(S("owner"));
    VoucherDialog* d = addVoucher(S("expense"));
    QVERIFY(d);
    QCOMPARE(d->titleLabel()->text(), S("Add expense"));
    // Paid from cash unless told otherwise; the expense itself is the user's to choose.
    QCOMPARE(d->creditId(), std::optional<qint64>(idOf(S("1001"))));
    QVERIFY(!d->debitId());
    // focusWidget() names the child that has or would get the focus inside this dialog, so the
    // check does not depend on the window being the active one.
    QTRY_VERIFY(d->focusWidget() == d->amountEdit());
    choose(d->debitPicker(), S("Shop Rent"));
    QTest::keyClicks(d->amountEdit(), S("250"));
    QTest::mouseClick(d->saveButton(), Qt::LeftButton);
    // Cash holds nothing yet, so the short-balance question comes first.
    QTRY_VERIFY(app->dialog<ConfirmDialog>());
    QCOMPARE(app->dialog<ConfirmDialog>()->findChild<QLabel*>("confirmTitle")->text(), S("Not enough in Cash in Hand"));
    // Answering yes lets the save go on, after which the form closes and the toast appears.
    QTest::mouseClick(app->dialog<ConfirmDialog>()->confirmButton(), Qt::LeftButton);
    QTRY_VERIFY(!app->dialog<VoucherDialog>());
    // A first expense is number 1, shown as EXP- with four digits. The row read below holds the
    // plain number 1 in `no`.
    QTRY_COMPARE(app->toastText(), S("Saved EXP-0001"));
    QVERIFY(!app->toastIsError());
    const Row stored = onDb([](Db& db) { return db.one(S("SELECT kind, no, amount, debit_account_id FROM acc_vouchers")); });
    QCOMPARE(stored.value("kind").toString(), S("expense"));
    QCOMPARE(stored.value("no").toInt(), 1);
    QCOMPARE(stored.value("amount").toDouble(), 250.0);
    // 4003 is the code of Shop Rent, so this ties the name picked in the list to the account
    // stored as the debit side.
    QCOMPARE(stored.value("debit_account_id").toLongLong(), idOf(S("4003")));
  }

  void editingGivesBackWhatTheEntryTook() {
    signInAs(S("owner"));
    const qint64 cash = idOf(S("1001"));
    // Income puts 700 into cash and the expense then takes 500 out, which leaves the 200 checked
    // below. Cash is the debit side of the first entry and the credit side of the second.
    request(ApiClient::instance().post(S("/accounts/vouchers"), Row{{"kind", "income"}, {"amount", 700}, {"debit_account_id", cash}, {"credit_account_id", idOf(S("3002"))}}));
    request(ApiClient::instance().post(
        S("/accounts/vouchers"), Row{{"kind", "expense"}, {"amount", 500}, {"debit_account_id", idOf(S("4003"))}, {"credit_account_id", cash}}));
    QCOMPARE(asNum(chartRowOf(S("1001")).value("balance")), 200.0);

    // The expense's tile on the entries page.
    settle(openPage(PageId::entries));
    openEntry();
    QTRY_VERIFY(app->dialog<VoucherDialog>());
    VoucherDialog* d = app->dialog<VoucherDialog>();
    // The number in the title shows that the tile clicked was the expense and not the income
    // entry.
    QCOMPARE(d->titleLabel()->text(), S("Expense EXP-0001"));
    QCOMPARE(d->staffLabel()->text(), S("Added by Ali Raza"));
    QCOMPARE(d->amountEdit()->text(), S("500"));
    // 600 is more than the 200 cash holds now but less than the 700 it held before this entry, so
    // a comparison with the present balance alone would raise the question.
    typeInto(d->amountEdit(), S("600"));
    QTest::mouseClick(d->saveButton(), Qt::LeftButton);
    // 200 in cash plus the 500 the entry took covers 600: no question.
    QTRY_VERIFY(!app->dialog<VoucherDialog>());
    // Looked at after the form has closed, when the save has gone through, so a question that came
    // late would have kept the form open.
    QVERIFY(!app->dialog<ConfirmDialog>());
    // An edited entry says just "Saved", while a new one also names its number.
    QTRY_COMPARE(app->toastText(), S("Saved"));
    // The value read is the amount itself and not a number of rows: the query gives one row, cast
    // to a whole number because the helper returns an integer.
    QCOMPARE(Seed::count(S("SELECT CAST(amount AS INTEGER) FROM acc_vouchers WHERE kind = 'expense'")), 600);
  }

  // One row per way a save can be refused, with the complaint expected at each of the three
  // fields. An empty text means that field must have no complaint.
  void fieldErrorsStopTheSave_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("debit");
    QTest::addColumn<QString>("credit");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("debitError");
    QTest::addColumn<QString>("creditError");
    QTest::addColumn<QString>("amountError");
    // The same account on both sides is told under the credit side alone, so the debit column
    // stays empty.
    QTest::newRow("same account transfer") << "transfer" << "Cash in Hand" << "Cash in Hand" << "10" << ""
                                           << "Choose two different accounts" << "";
    QTest::newRow("amount of two points") << "expense" << "Shop Rent" << "Cash in Hand" << "1.2.3" << "" << ""
                                          << "Enter an amount";
    // With nothing chosen, the three fields complain together at one press of Save. The single
    // point is typed text that is not a number, so it asks for an amount like an empty field does.
    QTest::newRow("nothing chosen") << "journal" << "" << "" << "." << "Choose an account" << "Choose an account"
                                    << "Enter an amount";
    // What was typed is what is read: a minus or a letter is never dropped to leave another amount.
    QTest::newRow("minus before the amount") << "expense" << "Shop Rent" << "Cash in Hand" << "-250" << "" << ""
                                             << "The amount cannot be negative";
    QTest::newRow("letters in the amount") << "expense" << "Shop Rent" << "Cash in Hand" << "-5a0b" << "" << ""
                                           << "Enter an amount";
    // Sixteen digits form a proper number, so this row reaches the check on size and not the one
    // on form.
    QTest::newRow("above the books' limit") << "income" << "Cash in Hand" << "Other Income" << "9999999999999999" << ""
                                            << "" << "The amount is too large";
  }
  // The two account complaints are not fetched here: QTEST below reads those columns by their
  // names.
  void fieldErrorsStopTheSave() {
    QFETCH(QString, kind);
    QFETCH(QString, debit);
    QFETCH(QString, credit);
    QFETCH(QString, amount);
    QFETCH(QString, amountError);
    signInAs(S("owner"));
    VoucherDialog* d = addVoucher(kind);
    QVERIFY(d);
    const bool grouped = kind == QLatin1String("journal");
    if (!debit.isEmpty()) choose(d->debitPicker(), grouped ? S("1001 ") + debit : debit);
    if (!credit.isEmpty()) choose(d->creditPicker(), credit);
    QTest::keyClicks(d->amountEdit(), amount);
    // The field must still show what was typed, bad characters included, because the complaint is
    // about that text.
    QCOMPARE(d->amountEdit()->text(), amount);
    QTest::mouseClick(d->saveButton(), Qt::LeftButton);
    // Waits for the amount's complaint. In the rows where it is empty this passes at once, and the
    // account complaints are then read straight after the click.
    QTRY_COMPARE(d->amountBox()->error(), amountError);
    QTEST(d->debitPicker()->box()->error(), "debitError");
    QTEST(d->creditPicker()->box()->error(), "creditError");
    // Each complaint shows where the user looks, in the dialog still open.
    for (FieldBox* box : {d->debitPicker()->box(), d->creditPicker()->box(), d->amountBox()})
      QCOMPARE(box->errorLabel()->isVisible(), !box->error().isEmpty());
    QVERIFY(d->isVisible());
    // No entry may be stored by a refused save, so the count stays at 0 in each row.
    QCOMPARE(voucherCount(), 0);
    if (kind == QLatin1String("transfer")) {
      // Money leaves the credit side of a transfer, so that picker is the one labelled "From
      // account". The sentence that says where the money goes stays hidden while both sides are
      // the same account.
      QCOMPARE(d->creditPicker()->box()->labelLabel()->text(), S("From account"));
      QVERIFY(!d->transferLabel()->isVisible());
    }
  }

  // A complaint about the amount leaves as soon as a good amount is typed; the other fields'
  // complaints stay while their causes do.
  void anAmountComplaintGoesWithAGoodAmount_data() {
    // The same two mistakes are tried in both forms, and the rest of the case works on whichever
    // form the row names.
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("complaint");
    QTest::newRow("voucher, blank") << "voucher" << "" << "Enter an amount";
    QTest::newRow("voucher, minus") << "voucher" << "-40" << "The amount cannot be negative";
    QTest::newRow("loan, blank") << "loan" << "" << "Enter an amount";
    QTest::newRow("loan, minus") << "loan" << "-40" << "The amount cannot be negative";
  }
  void anAmountComplaintGoesWithAGoodAmount() {
    QFETCH(QString, dialog);
    QFETCH(QString, typed);
    QFETCH(QString, complaint);
    signInAs(S("owner"));
    QLineEdit* amount = nullptr;
    FieldBox* amountBox = nullptr;
    // A second required field that is left empty on purpose, so that it has a complaint of its own
    // to keep.
    FieldBox* other = nullptr;
    QPushButton* save = nullptr;
    if (dialog == QLatin1String("voucher")) {
      VoucherDialog* d = addVoucher(S("expense"));
      QVERIFY(d);
      // The pointers are taken from whichever dialog is open, and the steps after this no longer
      // need to know which one it is.
      amount = d->amountEdit(), amountBox = d->amountBox(), other = d->debitPicker()->box(), save = d->saveButton();
    } else {
      LoanDialog* d = addLoan(S("loan_taken"));
      QVERIFY(d);
      amount = d->amountEdit(), amountBox = d->amountBox(), other = d->partyBox(), save = d->saveButton();
    }
    // A blank row types nothing here, so the save meets an empty field.
    QTest::keyClicks(amount, typed);
    QTest::mouseClick(save, Qt::LeftButton);
    QTRY_COMPARE(amountBox->error(), complaint);
    QVERIFY(amountBox->errorLabel()->isVisible());
    // Kept now and compared again after the amount is mended, so the text that stays must be the
    // same one.
    const QString otherComplaint = other->error();
    QVERIFY(!otherComplaint.isEmpty());
    // The old text is selected first, so "-40" turns into "4" and not into "-404".
    typeInto(amount, S("4"));
    // Read straight after the key, with no wait and no second save: the complaint has to go while
    // typing.
    QCOMPARE(amountBox->error(), QString());
    QVERIFY(!amountBox->errorLabel()->isVisible());
    QCOMPARE(other->error(), otherComplaint);
    QCOMPARE(voucherCount(), 0);
  }

  // A complaint leaves as soon as its cause is mended, by its own field or by the field it is
  // about, and the mended form saves.
  void aComplaintLeavesWhenItsCauseIsMended_data() {
    // `form` is more than a label: the case branches on how it ends ("name") or begins
    // ("transfer"), so a new row's words decide which dialog it opens.
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("complaint");
    QTest::newRow("a taken account name changed") << "taken name" << "An account with this name already exists";
    QTest::newRow("a short account name made longer") << "short name" << "Enter at least 2 letters";
    QTest::newRow("a transfer's from account changed") << "transfer from" << "Choose two different accounts";
    QTest::newRow("a transfer's to account changed") << "transfer to" << "Choose two different accounts";
    QTest::newRow("an expense account chosen") << "expense account" << "Choose an account";
    QTest::newRow("a loan's person typed") << "loan person" << "Enter who the loan is with";
  }
  void aComplaintLeavesWhenItsCauseIsMended() {
    QFETCH(QString, form);
    QFETCH(QString, complaint);
    signInAs(S("owner"));
    // A QPointer turns null when the dialog is destroyed, which a good save may do while the case
    // still asks about it.
    QPointer<QDialog> dialog;
    FieldBox* box = nullptr;
    QPushButton* save = nullptr;
    // Set by the branch for its form and run after the first save has been refused, so the steps
    // between are written once.
    std::function<void()> mend;
    if (form.endsWith(QLatin1String("name"))) {
      AccountDialog* d = addAccount();
      QVERIFY(d);
      // "Cash in hand" differs from the built-in "Cash in Hand" by one capital and still counts as
      // taken. "T" is one letter, under the least of two.
      QTest::keyClicks(d->nameEdit(), form == QLatin1String("taken name") ? S("Cash in hand") : S("T"));
      dialog = d, box = d->nameBox(), save = d->saveButton();
      // One key more or less makes the name another one.
      mend = [d, form] {
        // Backspace leaves "Cash in han", which no account has; the other row adds "ea" to "T" and
        // gets "Tea".
        if (form == QLatin1String("taken name")) QTest::keyClick(d->nameEdit(), Qt::Key_Backspace);
        else QTest::keyClicks(d->nameEdit(), S("ea"));
      };
    } else if (form.startsWith(QLatin1String("transfer"))) {
      VoucherDialog* d = addVoucher(S("transfer"));
      QVERIFY(d);
      // Both sides are set to cash to raise the complaint. It stands under the credit side in both
      // transfer rows, so `box` is the same even when the debit side is the one that gets mended.
      choose(d->creditPicker(), S("Cash in Hand"));
      choose(d->debitPicker(), S("Cash in Hand"));
      QTest::keyClicks(d->amountEdit(), S("10"));
      dialog = d, box = d->creditPicker()->box(), save = d->saveButton();
      // In the "transfer to" row the mended field is not the one that shows the complaint, which
      // tests that a change on one side clears the other side's text.
      AccountPicker* mended = form == QLatin1String("transfer from") ? d->creditPicker() : d->debitPicker();
      mend = [mended] { choose(mended, S("Bank and Wallets")); };
    } else if (form == QLatin1String("expense account")) {
      VoucherDialog* d = addVoucher(S("expense"));
      QVERIFY(d);
      QTest::keyClicks(d->amountEdit(), S("10"));
      dialog = d, box = d->debitPicker()->box(), save = d->saveButton();
      mend = [d] { choose(d->debitPicker(), S("Shop Rent")); };
    } else {
      LoanDialog* d = addLoan(S("loan_taken"));
      QVERIFY(d);
      QTest::keyClicks(d->amountEdit(), S("10"));
      dialog = d, box = d->partyBox(), save = d->saveButton();
      mend = [d] { QTest::keyClicks(d->partyEdit(), S("Bilal")); };
    }
    QTest::mouseClick(save, Qt::LeftButton);
    QTRY_COMPARE(box->error(), complaint);
    QVERIFY(box->errorLabel()->isVisible());
    mend();
    // Compared at once after mending, before Save is pressed again, so the change itself must have
    // cleared it.
    QCOMPARE(box->error(), QString());
    QVERIFY(!box->errorLabel()->isVisible());
    QVERIFY(dialog->isVisible());
    // The mended form goes through (past the question about an account short of the amount).
    QTest::mouseClick(save, Qt::LeftButton);
    // Waits for whichever comes first: the dialog destroyed, the dialog hidden, or the question
    // about a short account. The null test stands first, so isVisible() is not called on a dialog
    // that is gone.
    QTRY_VERIFY_WITH_TIMEOUT(!dialog || !dialog->isVisible() || app->dialog<ConfirmDialog>(), 10000);
    // Not every row brings the question, so it is answered when it is there, and an empty result
    // counts as a failure.
    if (app->dialog<ConfirmDialog>()) QVERIFY(!app->answerQuestion(true).isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(!dialog || !dialog->isVisible(), 10000);
  }

  // An account list opens as a list of many rows with every entry whole, at both widths: as many
  // as the window holds beside the field, the list standing inside the window.
  void accountListsOpenTallWithWholeEntries_data() {
    // `rows` is the least number of whole entries that must be in sight, so a list that shows more
    // also passes.
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("rows");
    QTest::newRow("wide") << QSize(1366, 820) << 8;
    QTest::newRow("narrow") << QSize(420, 600) << 7;
  }
  void accountListsOpenTallWithWholeEntries() {
    QFETCH(QSize, size);
    QFETCH(int, rows);
    signInAs(S("owner"));
    app->resize(size);
    VoucherDialog* d = addVoucher(S("journal"));
    QVERIFY(d);
    QComboBox* c = d->creditPicker()->combo();
    // The list must be longer than the 8 or 7 rows asked for, or a short list could be whole in
    // sight and prove nothing.
    QVERIFY(c->count() > 12);
    c->showPopup();
    QAbstractItemView* view = c->view();
    QTRY_VERIFY(view->isVisible());
    // visualRect gives places inside the viewport, so they are compared with the viewport's own
    // rectangle and need no mapping.
    const QRect area = view->viewport()->rect();
    int whole = 0;
    const QFontMetrics metrics(view->font());
    for (int i = 0; i < c->count(); ++i) {
      const QRect row = view->visualRect(view->model()->index(i, 0));
      // Entries scrolled out or cut at an edge are skipped and not counted. An entry in sight must
      // also fit by its text, with at least 8 pixels to spare.
      if (!area.contains(row)) continue;
      ++whole;
      QVERIFY2(metrics.horizontalAdvance(c->itemText(i)) < area.width() - 8, qPrintable(c->itemText(i)));
    }
    QVERIFY2(whole >= rows, qPrintable(QString::number(whole)));
    // The list is in a window of its own, so both rectangles are put into screen coordinates
    // before one is tested against the other.
    const QRect window(app->window()->mapToGlobal(QPoint(0, 0)), app->window()->size());
    QVERIFY(window.contains(QRect(view->window()->mapToGlobal(QPoint(0, 0)), view->window()->size())));
    c->hidePopup();
  }

  // On a phone-wide window the question about an account short of the amount stands inside the
  // window, in both languages.
  // The dialogs over the books' pages read whole at both sizes in both languages, with a date in
  // the month of the longest name: an entry opened again (its Delete, Cancel and Save), a new
  // loan, and a person's loan history whose details take three lines.
  void dialogsOverTheBooksReadWhole_data() {
    // Three dialogs, two sizes and two languages make twelve rows, named like "loan, 420px, ur".
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("lang");
    for (const char* dialog : {"entry", "loan", "history"})
      for (const QSize& size : {QSize(1366, 820), QSize(420, 600)})
        for (const char* lang : {"en", "ur"})
          QTest::addRow("%s, %dpx, %s", dialog, size.width(), lang) << S(dialog) << size << S(lang);
  }
  void dialogsOverTheBooksReadWhole() {
    QFETCH(QString, dialog);
    QFETCH(QSize, size);
    QFETCH(QString, lang);
    signInAs(S("owner"), {}, S("offline"), QDate(2026, 12, 18));
    // The entries are made before the dialogs are opened. Cash gets 700, gives 500 and then lends
    // 150, so it ends at 50 and does not go below zero. The long note is there to give the history
    // its extra lines.
    const qint64 cash = idOf(S("1001"));
    request(ApiClient::instance().post(S("/accounts/vouchers"), Row{{"kind", "income"}, {"amount", 700}, {"debit_account_id", cash}, {"credit_account_id", idOf(S("3002"))}}));
    request(ApiClient::instance().post(
        S("/accounts/vouchers"), Row{{"kind", "expense"}, {"amount", 500}, {"debit_account_id", idOf(S("4003"))}, {"credit_account_id", cash}}));
    request(ApiClient::instance().post(
        S("/accounts/vouchers"),
        Row{{"kind", "loan_given"}, {"party", "Rashid"}, {"money_account_id", cash}, {"amount", 150},
            {"note", "Salary advance for the family's wedding in the village, cut from the January and February pay"}}));
    // The language and size are set after the entries are stored and before the page is opened, so
    // what is measured is laid out for this row.
    Lang::instance().set(lang).waitForFinished();
    app->resize(size);
    runQueued();
    if (dialog == QLatin1String("entry")) {
      settle(openPage(PageId::entries));
      openEntry();
      QTRY_VERIFY(app->dialog<VoucherDialog>());
      // The Delete button in sight shows that a stored entry was opened and that its full row of
      // buttons is being measured.
      QVERIFY(app->dialog<VoucherDialog>()->findChild<QPushButton*>(S("delete"))->isVisible());
    } else if (dialog == QLatin1String("loan")) {
      QVERIFY(addLoan(S("loan_taken")));
    } else {
      settle(openPage(PageId::loans));
      QVERIFY2(app->click(S("historyButton")), qPrintable(app->lastMiss()));
      // Waits for a line of the history itself, so that the measuring does not happen before its
      // entries are there.
      QTRY_VERIFY(app->find(S("entrySubtitle")));
    }
    runQueued();
    // The whole window is looked over, with the dialog on it. The faults are kept and reported
    // after the language is back, because a failing QVERIFY2 leaves the function at once.
    const QStringList faults = lookFaults(app->window());
    // With this variable set, a picture is saved of each visible dialog that is a window of its
    // own.
    if (qEnvironmentVariableIsSet("SHOT")) for (QWidget* t : QApplication::topLevelWidgets()) if (t->isVisible() && qobject_cast<QDialog*>(t)) t->grab().save(S("/tmp/fit-%1-%2-%3.png").arg(dialog).arg(size.width()).arg(lang));
    Lang::instance().set(S("en")).waitForFinished();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
  }

  void theShortCashQuestionFitsAPhoneWideWindow_data() {
    QTest::addColumn<QString>("lang");
    QTest::newRow("en") << "en";
    QTest::newRow("ur") << "ur";
  }
  void theShortCashQuestionFitsAPhoneWideWindow() {
    QFETCH(QString, lang);
    signInAs(S("owner"));
    Lang::instance().set(lang).waitForFinished();
    app->resize(QSize(420, 600));
    VoucherDialog* d = addVoucher(S("expense"));
    QVERIFY(d);
    // The account is picked by its id, because the names in the list change with the language.
    pickInList(d->debitPicker()->combo(), d->debitPicker()->combo()->findData(idOf(S("4003"))));
    // Cash is empty, so this amount brings the question, and it is long enough to make the
    // sentence wide.
    QTest::keyClicks(d->amountEdit(), S("125000"));
    QTest::mouseClick(d->saveButton(), Qt::LeftButton);
    ConfirmDialog* question = nullptr;
    // The assignment is part of the tested expression, so each try looks again, and the pointer
    // holds the question once the wait succeeds.
    QTRY_VERIFY((question = app->dialog<ConfirmDialog>()) != nullptr);
    runQueued();
    const QRect window(app->window()->mapToGlobal(QPoint(0, 0)), app->window()->size());
    const QRect asked(question->mapToGlobal(QPoint(0, 0)), question->size());
    // Both rectangles are in screen coordinates. The message gives widths and left edges, which
    // tells a question that is too wide from one that is merely placed too far to a side.
    QVERIFY2(question->width() <= window.width() && window.contains(asked),
             qPrintable(S("%1 wide at x %2 in a window %3 wide at x %4")
                            .arg(question->width()).arg(asked.x()).arg(window.width()).arg(window.x())));
    const QStringList faults = clippedTextFaults(question);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    // Answers no, so the question is closed and nothing is stored before the window goes away.
    QVERIFY(!app->answerQuestion(false).isEmpty());
    Lang::instance().set(S("en")).waitForFinished();
  }

  // The account dialog's Type list opens under the field with all five types in sight, not as a
  // short scrolling list laid over the name.
  void theTypeListOpensWholeUnderItsField_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("wide") << QSize(1366, 820);
    QTest::newRow("narrow") << QSize(420, 600);
  }
  void theTypeListOpensWholeUnderItsField() {
    QFETCH(QSize, size);
    signInAs(S("owner"));
    app->resize(size);
    AccountDialog* d = addAccount();
    QVERIFY(d);
    QComboBox* c = d->typeBox();
    // A fixed number, so adding an account type means changing this line and making sure the
    // longer list still fits the narrow window.
    QCOMPARE(c->count(), 5);
    c->showPopup();
    QAbstractItemView* view = c->view();
    QTRY_VERIFY(view->isVisible());
    runQueued();
    const QRect area = view->viewport()->rect();
    // Every type must lie wholly inside the viewport, which is stricter than being able to scroll
    // to it.
    for (int i = 0; i < c->count(); ++i)
      QVERIFY2(area.contains(view->visualRect(view->model()->index(i, 0))), qPrintable(c->itemText(i)));
    // Compares heights on the screen: the top of the list must be at or below the bottom edge of
    // the name field.
    const int listTop = view->mapToGlobal(QPoint(0, 0)).y();
    const int nameBottom = d->nameEdit()->mapToGlobal(QPoint(0, d->nameEdit()->height())).y();
    QVERIFY2(listTop >= nameBottom, qPrintable(S("the list starts at %1, over the name ending at %2").arg(listTop).arg(nameBottom)));
    c->hidePopup();
  }

  // A note box shows two lines of its text: a voucher's, a loan's, and an account's, the account
  // dialog opened from a voucher standing whole over the window with its note in sight and
  // nothing to scroll, at both sizes in both languages.
  void notesShowTwoLines_data() {
    // The account row opens two dialogs, one above the other, and measures the upper one.
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("form");
    for (const char* form : {"voucher", "loan", "account from a voucher"})
      for (const QSize& size : {QSize(1366, 820), QSize(420, 600)})
        for (const char* lang : {"en", "ur"})
          QTest::addRow("%s, %dpx, %s", form, size.width(), lang) << size << S(lang) << S(form);
  }
  void notesShowTwoLines() {
    QFETCH(QSize, size);
    QFETCH(QString, lang);
    QFETCH(QString, form);
    signInAs(S("owner"));
    app->resize(size);
    Lang::instance().set(lang).waitForFinished();
    // Runs when the function is left by any way, so the language is put back even when a check in
    // the middle fails and returns early.
    const auto english = qScopeGuard([] { Lang::instance().set(S("en")).waitForFinished(); });
    FormDialog* dialog = nullptr;
    QPlainTextEdit* note = nullptr;
    if (form == QLatin1String("loan")) {
      LoanDialog* d = addLoan(S("loan_taken"));
      QVERIFY(d);
      dialog = d;
      note = d->findChild<QPlainTextEdit*>(S("note"));
    } else {
      VoucherDialog* d = addVoucher(S("expense"));
      QVERIFY(d);
      dialog = d;
      note = d->noteEdit();
      // The voucher stays open underneath; from here on the dialog and the note under test are
      // those of the account form above it.
      if (form != QLatin1String("voucher")) {
        QVERIFY2(app->click(S("newAccount")), qPrintable(app->lastMiss()));
        AccountDialog* account = nullptr;
        QTRY_VERIFY((account = app->dialog<AccountDialog>()) != nullptr);
        dialog = account;
        note = account->noteEdit();
      }
    }
    QVERIFY(note);
    QTRY_VERIFY(note->isVisible());
    runQueued();
    // Two line heights plus the document's margin above and below, rounded up. With a line spacing
    // of 17 and a margin of 4 that is 34 + 8 = 42 pixels.
    const int twoLines = 2 * note->fontMetrics().lineSpacing() + qCeil(2 * note->document()->documentMargin());
    QVERIFY2(note->viewport()->height() >= twoLines,
             qPrintable(S("the note shows %1 px, two lines take %2").arg(note->viewport()->height()).arg(twoLines)));
    if (form == QLatin1String("account from a voucher")) {
      const QRect window(app->window()->mapToGlobal(QPoint(0, 0)), app->window()->size());
      QVERIFY(window.contains(QRect(dialog->mapToGlobal(QPoint(0, 0)), dialog->size())));
      // A scroll bar whose maximum is 0 has nowhere to go, so the whole form fits without
      // scrolling.
      QCOMPARE(dialog->scroller()->verticalScrollBar()->maximum(), 0);
      QTRY_VERIFY(wholeInSight(note));
    }
  }

  void journalShowsItsEffectAndGroupsTheChart() {
    signInAs(S("owner"));
    VoucherDialog* d = addVoucher(S("journal"));
    QVERIFY(d);
    QComboBox* c = d->debitPicker()->combo();
    // The first row is a group heading, not an account. Its data is -1, so it cannot be mistaken
    // for an account's id.
    QCOMPARE(c->itemText(0), S("ASSETS"));
    QCOMPARE(c->itemData(0).toInt(), -1);
    // Accounts the records feed may be used in a journal entry.
    QVERIFY(c->findText(S("1003 Customers Udhaar (Receivable)")) >= 0);
  }

  // The journal's effect line reads in the user's language, the books' own accounts under the
  // names the pickers show, and stops after "up" or "down" until there is an amount.
  void theJournalEffectSpeaksTheUsersLanguage_data() {
    // Both sides go up in the full rows because a debit raises an asset like cash and a credit
    // raises income. The last row gives neither a credit account nor an amount, so one side is
    // told, without a figure.
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("credit");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("effect");
    QTest::newRow("English") << "en" << "3002 Other Income" << "100"
                             << "Cash in Hand goes up Rs 100 · Other Income goes up Rs 100";
    QTest::newRow("Roman Urdu") << "ur" << "3002 Other Income" << "100"
                                << "Haath mein cash Rs 100 barhega · Deegar aamdani Rs 100 barhega";
    QTest::newRow("Roman Urdu, no amount yet") << "ur" << "" << "" << "Haath mein cash barhega";
  }
  void theJournalEffectSpeaksTheUsersLanguage() {
    QFETCH(QString, lang);
    QFETCH(QString, credit);
    QFETCH(QString, amount);
    signInAs(S("owner"));
    VoucherDialog* d = addVoucher(S("journal"));
    QVERIFY(d);
    // The accounts are picked by their English texts, so this has to happen before the language
    // changes.
    choose(d->debitPicker(), S("1001 Cash in Hand"));
    if (!credit.isEmpty()) choose(d->creditPicker(), credit);
    QTest::keyClicks(d->amountEdit(), amount);
    // The dialog is already open and filled in when the language changes, so the effect line has
    // to be written again and not just once when the amount is typed.
    Lang::instance().set(lang).waitForFinished();
    runQueued();
    QTRY_VERIFY(d->effectLabel()->isVisible());
    QTEST(d->effectLabel()->text(), "effect");
  }

  void readOnlyEntryOffersDeleteAndClose() {
    // The rights given are for the accounts and for deleting in them, and the case expects a form
    // that can be read and deleted but not changed.
    signInAs(S("manager"), QStringList{"accounts", "accounts.delete"});
    (void)onDb([](Db&) {
      const Row body{{"kind", "transfer"}, {"amount", 5}, {"date", "2026-03-01"}, {"debit_account_id", idOf(S("1002"))},
                     {"credit_account_id", idOf(S("1001"))}};
      // Saved straight into the books under another person's name, instead of by a request from
      // the manager who is signed in.
      return QVariant(Books::saveVoucher(body, std::nullopt, S("Sara")));
    });
    auto* entries = openPage(PageId::entries);
    QVERIFY(entries);
    settle(entries);
    // Narrows the page to transfers, so that the first tile openEntry() finds is the one made
    // above.
    pickChip(app->find<FilterChipsRow>(S("kindChips")), S("Transfers"));
    openEntry();
    QTRY_VERIFY(app->dialog<VoucherDialog>());
    VoucherDialog* d = app->dialog<VoucherDialog>();
    QCOMPARE(d->titleLabel()->text(), S("Transfer TRF-0001"));
    // The fields are switched off and Save is hidden, and the remaining button says "Close"
    // because there is nothing to cancel.
    QVERIFY(!d->amountEdit()->isEnabled());
    QVERIFY(!d->debitPicker()->combo()->isEnabled());
    QVERIFY(!d->saveButton()->isVisible());
    QCOMPARE(d->cancelButton()->text(), S("Close"));
    // Credit is where money leaves and debit where it goes: account 1001 is the credit side of
    // this entry and 1002 the debit side.
    QCOMPARE(d->transferLabel()->text(), S("Money leaves Cash in Hand and goes into Bank and Wallets."));
    QTest::mouseClick(d->deleteButton(), Qt::LeftButton);
    QTRY_VERIFY(app->dialog<ConfirmDialog>());
    QCOMPARE(app->dialog<ConfirmDialog>()->findChild<QLabel*>("confirmMessage")->text(),
             S("TRF-0001 will be removed from your books."));
    QTest::mouseClick(app->dialog<ConfirmDialog>()->confirmButton(), Qt::LeftButton);
    // Confirming the question closes the entry's own form as well, with no further click.
    QTRY_VERIFY(!app->dialog<VoucherDialog>());
    QTRY_COMPARE(app->toastText(), S("Entry deleted"));
    QCOMPARE(voucherCount(), 0);
  }

  void newAccountFromTheVoucherIsChosen() {
    signInAs(S("owner"));
    VoucherDialog* d = addVoucher(S("expense"));
    QVERIFY(d);
    QCOMPARE(d->newAccountButton()->text(), S("New expense account"));
    QTest::mouseClick(d->newAccountButton(), Qt::LeftButton);
    QTRY_VERIFY(app->dialog<AccountDialog>());
    AccountDialog* a = app->dialog<AccountDialog>();
    // The account is being made for the expense field, so its type is set to expense and locked;
    // another type could not be chosen in that field.
    QCOMPARE(a->typeBox()->currentData().toString(), S("expense"));
    QVERIFY(!a->typeBox()->isEnabled());
    // The two spaces before "Snacks" are typed on purpose: the name comes back with one.
    QTest::keyClicks(a->nameEdit(), S("Tea and  Snacks"));
    QTest::mouseClick(a->saveButton(), Qt::LeftButton);
    QTRY_VERIFY(!app->dialog<AccountDialog>());
    // The voucher's list is filled again and the new account is chosen in it, so this waits until
    // the choice shows.
    QTRY_COMPARE(d->debitPicker()->combo()->currentText(), S("Tea and Snacks"));
    QVERIFY(d->debitId());
  }

  // --- loan dialog ------------------------------------------------------------------------------

  void payBackIsHeldToWhatIsLeft() {
    signInAs(S("owner"));
    // The loan puts 1,500.25 into cash and leaves the same sum owed, so the limit on the loan and
    // the balance of the account are equal in this case.
    request(ApiClient::instance().post(S("/accounts/vouchers"), Row{{"kind", "loan_taken"}, {"party", "Ali Traders"}, {"money_account_id", idOf(S("1001"))}, {"amount", 1500.25}}));
    const qint64 before = voucherCount();
    // The person's card on the loans page.
    settle(openPage(PageId::loans));
    QVERIFY2(app->click(S("payBack")), qPrintable(app->lastMiss()));
    QTRY_VERIFY(app->dialog<LoanDialog>());
    LoanDialog* d = app->dialog<LoanDialog>();
    QCOMPARE(d->titleLabel()->text(), S("Pay back a loan"));
    // A payment belongs to a loan that exists, so there is no choice of kind and the person's name
    // is filled in and locked.
    QVERIFY(!d->kindChips());
    QCOMPARE(d->partyEdit()->text(), S("Ali Traders"));
    QVERIFY(!d->partyEdit()->isEnabled());
    // The form starts with the whole sum that is left, and the focus goes to the amount so that it
    // can be lowered.
    QCOMPARE(d->amountEdit()->text(), S("1500.25"));
    QTRY_VERIFY(d->focusWidget() == d->amountEdit());
    QCOMPARE(d->accountField()->labelLabel()->text(), S("Paid from"));
    // findData gives -1 when the entry is missing: the choice for a loan from before the books is
    // not offered when paying back.
    QCOMPARE(d->accountBox()->findData(LoanDialog::kOldLoan), -1);
    QCOMPARE(d->accountBox()->currentText(), S("Cash in Hand (Rs 1,500.25)"));

    // One hundredth above what is left. Cash is short by the same hundredth, so the check below
    // that no question came shows that the loan's own limit is tested first.
    typeInto(d->amountEdit(), S("1500.26"));
    QTest::mouseClick(d->saveButton(), Qt::LeftButton);
    QTRY_COMPARE(d->amountBox()->error(), S("Only Rs 1,500.25 is left on this loan"));
    QVERIFY(d->amountBox()->errorLabel()->isVisible());
    QVERIFY(!app->dialog<ConfirmDialog>());
    QCOMPARE(voucherCount(), before);

    // Paying the exact sum is allowed on both counts: it does not pass what is left, and it brings
    // cash to zero without a question.
    typeInto(d->amountEdit(), S("1500.25"));
    QTest::mouseClick(d->saveButton(), Qt::LeftButton);
    QTRY_VERIFY(!app->dialog<LoanDialog>());
    // The loan itself is already stored, yet this is number 1: payments are numbered apart from
    // the loans.
    QTRY_COMPARE(app->toastText(), S("Saved LR-0001"));
    QCOMPARE(voucherCount(), before + 1);
  }

  void oldLoanMovesNoCash() {
    signInAs(S("owner"));
    // Two people the shop already had loans with, from before its books.
    for (const char* party : {"Ali Traders", "Khalid Ali"})
      request(ApiClient::instance().post(S("/accounts/vouchers"),
                                         Row{{"kind", "loan_taken"}, {"party", party}, {"money_account_id", LoanDialog::kOldLoan}, {"amount", 100}}));
    // Kept as the balance to compare with at the end. The two loans above name no money account,
    // so they are stored before it is read.
    const double cash = asNum(chartRowOf(S("1001")).value("balance"));
    LoanDialog* d = addLoan(S("loan_taken"));
    QVERIFY(d);
    // The spaces around the words are dropped, capitals do not matter, and the match may stand at
    // the end of a name as well as at the start. Blank text suggests nobody, not everybody.
    QCOMPARE(d->suggestions(S(" ali ")), (QStringList{"Ali Traders", "Khalid Ali"}));
    QVERIFY(d->suggestions(S("  ")).isEmpty());
    // A new loan starts at the person, whereas paying back starts at the amount.
    QTRY_VERIFY(d->focusWidget() == d->partyEdit());
    // Empty person and amount: both errors at once.
    QTest::mouseClick(d->saveButton(), Qt::LeftButton);
    QTRY_COMPARE(d->partyBox()->error(), S("Enter who the loan is with"));
    QCOMPARE(d->amountBox()->error(), S("Enter an amount"));
    // Switching the kind keeps the old-loan choice and relabels the form.
    QTest::mouseClick(d->kindChips()->chips().at(1), Qt::LeftButton);
    QCOMPARE(d->kind(), S("loan_given"));
    QCOMPARE(d->titleLabel()->text(), S("Record a loan given"));
    QCOMPARE(d->partyBox()->labelLabel()->text(), S("Given to"));
    QCOMPARE(d->accountField()->labelLabel()->text(), S("Paid from"));
    pickInList(d->accountBox(), d->accountBox()->findData(LoanDialog::kOldLoan));
    QVERIFY(d->oldLoanHint()->isVisible());
    QTest::keyClicks(d->partyEdit(), S("Bilal"));
    QTest::keyClicks(d->amountEdit(), S("300"));
    // The choice for an old loan reads as account 0 in the request, which is how the entry says
    // that no account was touched.
    QCOMPARE(d->requestBody().value("money_account_id").toLongLong(), 0);
    QTest::mouseClick(d->saveButton(), Qt::LeftButton);
    // Paid out of no account: nothing to ask.
    QTRY_VERIFY(!app->dialog<LoanDialog>());
    QTRY_COMPARE(app->toastText(), S("Saved LG-0001"));
    // The balance is the one read before the form was opened, so the 300 lent did not leave cash.
    QCOMPARE(asNum(chartRowOf(S("1001")).value("balance")), cash);
  }

  // The person field takes a name as a name: each word starts with a capital as it is typed, and
  // its icon stands before the field, as on the other fields, not inside the typing.
  void theLoanPersonIsTypedAsAName() {
    signInAs(S("owner"));
    LoanDialog* d = addLoan(S("loan_taken"));
    QVERIFY(d);
    // The double space is typed on purpose. It is kept as it is while the first letters change,
    // also in a small word like "of".
    QTest::keyClicks(d->partyEdit(), S("ali  traders of lahore"));
    QCOMPARE(d->partyEdit()->text(), S("Ali  Traders Of Lahore"));
    QCOMPARE(d->requestBody().value("party").toString(), S("Ali  Traders Of Lahore"));
    // An icon inside a QLineEdit would be one of its actions, so an empty list shows there is
    // none. The icon is looked for in the label before the field instead.
    QVERIFY(d->partyEdit()->actions().isEmpty());
    auto* prefix = d->partyBox()->findChild<QLabel*>(S("fieldPrefix"));
    QVERIFY(prefix && prefix->isVisible());
    QVERIFY(!prefix->pixmap().isNull());
  }

  void shortAccountAsksBeforeALoanIsGiven() {
    signInAs(S("owner"));
    LoanDialog* d = addLoan(S("loan_given"));
    QVERIFY(d);
    QTest::keyClicks(d->partyEdit(), S("Bilal"));
    // Cash holds nothing, so lending 500 from it has to be asked about first.
    QTest::keyClicks(d->amountEdit(), S("500"));
    QTest::mouseClick(d->saveButton(), Qt::LeftButton);
    QTRY_VERIFY(app->dialog<ConfirmDialog>());
    QTest::mouseClick(app->dialog<ConfirmDialog>()->cancelButton(), Qt::LeftButton);
    QTRY_VERIFY(!app->dialog<ConfirmDialog>());
    // Lets queued work run before looking, so a save that went on after the no would be seen here.
    runQueued();
    QVERIFY(d->isVisible());
    QCOMPARE(voucherCount(), 0);
  }

  // --- account dialog ---------------------------------------------------------------------------

  // A name another account has is told under the name, whatever its case and spacing; the form
  // stays open with what was typed.
  void aTakenNameIsToldUnderTheName() {
    signInAs(S("owner"));
    // Makes sure the chart answers and has the cash account before the accounts are counted, so
    // the count below has something to clash with.
    QVERIFY(idOf(S("1001")) > 0);
    const qint64 before = Seed::count(S("SELECT COUNT(*) FROM acc_accounts"));
    AccountDialog* d = addAccount();
    QVERIFY(d);
    // Differs from "Cash in Hand" in its capitals and by one extra space, so neither may be enough
    // to make it a new name.
    QTest::keyClicks(d->nameEdit(), S("cash  in HAND"));
    QTest::mouseClick(d->saveButton(), Qt::LeftButton);
    QTRY_COMPARE(d->nameBox()->error(), S("An account with this name already exists"));
    QVERIFY(d->nameBox()->errorLabel()->isVisible());
    QVERIFY(d->isVisible());
    // Save must be usable again after the refusal, so that the user can change the name and try
    // once more.
    QVERIFY(d->saveButton()->isEnabled());
    QCOMPARE(d->nameEdit()->text(), S("cash  in HAND"));
    QCOMPARE(Seed::count(S("SELECT COUNT(*) FROM acc_accounts")), before);
  }

  void negativeOpeningKeepsItsSign() {
    signInAs(S("owner"));
    const QVariant made = request(ApiClient::instance().post(
        S("/accounts/chart"), Row{{"name", "Old Debts"}, {"account_type", "liability"}, {"opening_balance", -250}, {"opening_date", "2026-01-01"}}));
    // The reply to the request is matched by id to find the account's code, because editAccount()
    // looks up the row by code.
    QString code;
    for (const QVariant& v : asList(request(ApiClient::instance().get(S("/accounts/chart")))))
      if (asInt(asMap(v).value("id")) == asInt(asMap(made).value("id"))) code = asStr(asMap(v).value("code"));
    QVERIFY(!code.isEmpty());
    AccountDialog* d = editAccount(code);
    QVERIFY(d);
    QCOMPARE(d->titleLabel()->text(), S("Edit account"));
    // The field shows the minus sign, and the request built from the form carries it too. Both are
    // checked because the sign could be lost on the way in or on the way out.
    QCOMPARE(d->openingEdit()->text(), S("-250"));
    QTest::keyClicks(d->noteEdit(), S("from last year"));
    QCOMPARE(d->requestBody().value("opening_balance").toDouble(), -250.0);
    QTest::mouseClick(d->saveButton(), Qt::LeftButton);
    QTRY_VERIFY(!app->dialog<AccountDialog>());
    // Read back from the table after an edit of the note alone, so the opening balance must have
    // come through the form unchanged.
    const Row saved = onDb([](Db& db) { return db.one(S("SELECT opening_balance, note FROM acc_accounts WHERE name = 'Old Debts'")); });
    QCOMPARE(saved.value("opening_balance").toDouble(), -250.0);
    QCOMPARE(saved.value("note").toString(), S("from last year"));
  }

  void nameIsCheckedAndTidied_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("sent");
    // Spaces at the ends do not count towards the two letters, so five typed characters are still
    // one letter.
    QTest::newRow("one letter") << "  a  " << "Enter at least 2 letters" << "";
    QTest::newRow("spaces inside") << "Petty   cash" << "" << "Petty cash";
  }
  void nameIsCheckedAndTidied() {
    QFETCH(QString, typed);
    QFETCH(QString, error);
    QFETCH(QString, sent);
    signInAs(S("owner"));
    AccountDialog* d = addAccount();
    QVERIFY(d);
    // The form starts on the expense type when it is opened from the chart.
    QCOMPARE(d->type(), S("expense"));
    QTest::keyClicks(d->nameEdit(), typed);
    QTest::mouseClick(d->saveButton(), Qt::LeftButton);
    if (!error.isEmpty()) {
      QTRY_COMPARE(d->nameBox()->error(), error);
      QVERIFY(d->nameBox()->errorLabel()->isVisible());
      QVERIFY(d->isVisible());
      // Looks for the name as it would be stored, without the spaces, since "  a  " would hardly
      // be found as typed.
      QCOMPARE(Seed::count(S("SELECT COUNT(*) FROM acc_accounts WHERE name = ?"), {typed.simplified()}), 0);
      // Rows with a complaint end here; the lines after this expect the form to close and the
      // tidied name to be stored once.
      return;
    }
    QTRY_VERIFY(!app->dialog<AccountDialog>());
    QCOMPARE(Seed::count(S("SELECT COUNT(*) FROM acc_accounts WHERE name = ?"), {sent}), 1);
  }

  void typeChoiceTurnsMoneyOff() {
    signInAs(S("owner"));
    AccountDialog* d = addAccount();
    QVERIFY(d);
    // Hides the file's own choose() inside this case. It picks by the type's key and not by the
    // label in the list.
    const auto choose = [d](const char* type) { pickInList(d->typeBox(), d->typeBox()->findData(S(type))); };
    choose("asset");
    QVERIFY(d->moneySwitch()->isVisible());
    // The switch is turned on under "asset", then the type goes to "expense" and back. It must
    // come back off: hiding it is not enough, or the account would return as a money account
    // without being asked.
    QTest::mouseClick(d->moneySwitch(), Qt::LeftButton);
    QVERIFY(d->moneySwitch()->isChecked());
    choose("expense");
    QVERIFY(!d->moneySwitch()->isVisible());
    choose("asset");
    QVERIFY(!d->moneySwitch()->isChecked());
    QCOMPARE(d->requestBody().value("is_money").toBool(), false);
  }

  void builtInAndDerivedAccountsAreLocked() {
    signInAs(S("owner"));
    // Read before the form opens; it decides below which checks apply.
    const Row cash = chartRowOf(S("1001"));
    AccountDialog* d = editAccount(S("1001"));
    QVERIFY(d);
    QVERIFY(!d->typeBox()->isEnabled());
    QVERIFY(!d->moneySwitch()->isEnabled());
    QCOMPARE(d->helpLabel()->text(), S("A built-in account keeps its type."));
    // The locked switch still has to send its value, or saving a built-in account would turn it
    // into one that holds no money.
    QCOMPARE(d->requestBody().value("is_money").toBool(), true);
    // An account whose balance comes from records has a notice in place of the opening field. That
    // field is then null, and the request sends 0 for it.
    if (asBool(cash.value("derived"))) {
      QVERIFY(d->derivedNotice());
      QVERIFY(!d->openingEdit());
      QCOMPARE(d->requestBody().value("opening_balance").toDouble(), 0.0);
    }
  }

  // --- keys -------------------------------------------------------------------------------------

  // Enter in a one-line field of these forms goes on to the next field, as the shortcuts sheet
  // says ("Enter: Next field"), and saves nothing on its way.
  void enterGoesToTheNextField_data() {
    // One row per form, each on a one-line field that is followed by another field.
    QTest::addColumn<QString>("dialog");
    QTest::newRow("voucher amount") << "voucher";
    QTest::newRow("loan person") << "loan";
    QTest::newRow("account name") << "account";
  }
  void enterGoesToTheNextField() {
    QFETCH(QString, dialog);
    signInAs(S("owner"));
    QDialog* d = nullptr;
    QLineEdit* field = nullptr;
    QString text;
    if (dialog == QLatin1String("voucher")) {
      auto* v = addVoucher(S("expense"));
      // A dialog that did not open gives a null field too, so the check below reports it before
      // anything is used.
      d = v, field = v ? v->amountEdit() : nullptr, text = S("250");
    } else if (dialog == QLatin1String("loan")) {
      auto* l = addLoan(S("loan_taken"));
      d = l, field = l ? l->partyEdit() : nullptr, text = S("Bilal");
    } else {
      auto* a = addAccount();
      d = a, field = a ? a->nameEdit() : nullptr, text = S("Tea and snacks");
    }
    QVERIFY(d && field);
    // Counted before the key press and compared after it, because the account form would add an
    // account, which voucherCount() does not see.
    const qint64 accounts = Seed::count(S("SELECT COUNT(*) FROM acc_accounts"));
    // Clicked first so that the field has the real focus, whichever one the form started on.
    QTest::mouseClick(field, Qt::LeftButton);
    QTRY_VERIFY(field->hasFocus());
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
    // Waits until some other part of the dialog has the focus; which one it is does not matter
    // here.
    QTRY_VERIFY(d->focusWidget() && d->focusWidget() != field);
    // Gives a save or a question started by the key time to appear, so that the checks after it do
    // not pass too early.
    runQueued();
    QVERIFY(d->isVisible());
    QVERIFY(!app->dialog<ConfirmDialog>());
    QCOMPARE(voucherCount(), 0);
    QCOMPARE(Seed::count(S("SELECT COUNT(*) FROM acc_accounts")), accounts);
    QCOMPARE(field->text(), text);
  }

  // Tab walks a voucher's fields in the order the dialog shows them: the account shown first
  // (where the money comes from, for income and transfers), the button under it, the other
  // account, the note, then the buttons.
  void tabWalksTheVoucherAsShown_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("walk");
    // These are object names, not labels. Each kind differs just in the middle part, so the start
    // and the end are written once.
    const QStringList head{"voucherDate", "amount"};
    const QStringList foot{"note", "cancel", "save"};
    QTest::newRow("expense") << "expense" << head + QStringList{"debitAccount", "newAccount", "creditAccount"} + foot;
    QTest::newRow("income") << "income" << head + QStringList{"creditAccount", "newAccount", "debitAccount"} + foot;
    // Transfers and journal entries have no stop for a new account, so their walk is seven names
    // long where the other two have eight.
    QTest::newRow("transfer") << "transfer" << head + QStringList{"creditAccount", "debitAccount"} + foot;
    QTest::newRow("journal") << "journal" << head + QStringList{"debitAccount", "creditAccount"} + foot;
  }
  void tabWalksTheVoucherAsShown() {
    QFETCH(QString, kind);
    QFETCH(QStringList, walk);
    signInAs(S("owner"));
    VoucherDialog* d = addVoucher(kind);
    QVERIFY(d);
    const QStringList stops = walk;
    // The part of the dialog a stop belongs to, by the name the dialog gives it.
    const auto stopOf = [d, stops](QWidget* w) {
      // Focus may sit on a widget inside a named part, so this climbs to the nearest parent whose
      // name is in the walk. It gives null at the dialog itself or when the parents run out.
      for (; w && w != d; w = w->parentWidget())
        if (stops.contains(w->objectName())) return w;
      return static_cast<QWidget*>(nullptr);
    };
    const auto nameOf = [&stopOf](QWidget* w) {
      QWidget* stop = stopOf(w);
      return stop ? stop->objectName() : (w ? S("<") + w->metaObject()->className() + S(">") : S("<none>"));
    };
    // The form opens on the amount, the second stop. One Shift+Tab goes back to the date, where
    // the walk begins.
    QTRY_VERIFY(d->amountEdit()->hasFocus());
    app->key(Qt::Key_Tab, Qt::ShiftModifier);
    QStringList walked{nameOf(app->focus())};
    QList<QPoint> places{app->focus()->mapToGlobal(QPoint())};
    // Ends at Save or after two stops more than expected: at most ten for an expense, whose walk
    // has eight. Without that limit an order that misses Save would go round for ever.
    while (walked.size() < walk.size() + 2 && walked.last() != QLatin1String("save")) {
      app->key(Qt::Key_Tab);
      walked << nameOf(app->focus());
      places << app->focus()->mapToGlobal(QPoint());
    }
    QCOMPARE(walked, walk);
    // The order read on the screen: each stop below the last, or beside it to the right.
    for (qsizetype i = 1; i < places.size(); ++i) {
      const QPoint a = places.at(i - 1), b = places.at(i);
      // Tops less than 12 pixels apart count as one row, and there the later stop must be further
      // right. A field at (200, 104) is beside one at (20, 100); in other cases it must be lower.
      const bool besideIt = std::abs(b.y() - a.y()) < 12 && b.x() > a.x();
      QVERIFY2(besideIt || b.y() > a.y(), qPrintable(walked.at(i) + S(" is read before ") + walked.at(i - 1)));
    }
  }

  // A note typed after Tab from the account paid from goes into the note, and no key of it
  // presses a button on its way.
  void aNoteTypedAfterTheAccountsGoesIntoTheNote() {
    signInAs(S("owner"));
    VoucherDialog* d = addVoucher(S("expense"));
    QVERIFY(d);
    // Given with the reason of a Tab, so the list takes the focus as it would when the user walks
    // to it.
    d->creditPicker()->combo()->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(d->creditPicker()->combo()->hasFocus());
    app->key(Qt::Key_Tab);
    // The space in the text matters: it would press a button if one had the focus, and the form
    // for a new account would open.
    app->type(S("car repair"));
    runQueued();
    QVERIFY(!app->dialog<AccountDialog>());
    QCOMPARE(d->noteEdit()->toPlainText(), S("car repair"));
    QVERIFY(d->isVisible());
  }

  // --- books-check card -------------------------------------------------------------------------

  void rebuildIsTheOwnersAlone_data() {
    // The manager and the cashier can both open the page, so what hides the button from them is
    // the role and not a closed page.
    QTest::addColumn<QString>("role");
    QTest::addColumn<bool>("shown");
    QTest::newRow("owner") << "owner" << true;
    QTest::newRow("manager") << "manager" << false;
    QTest::newRow("cashier") << "cashier" << false;
  }
  void rebuildIsTheOwnersAlone() {
    QFETCH(QString, role);
    QFETCH(bool, shown);
    // The online books answer the check with a placeholder that is no check.
    onlineBooks(QVariantMap{{"online", true}, {"path", "/accounts/check"}});
    // The owner needs no list of rights; the others are given the accounts so that the overview
    // opens for them.
    signInAs(role, role == QLatin1String("owner") ? QStringList() : QStringList{"accounts"}, S("online"));
    BooksCheck* card = booksCheck();
    QVERIFY(card);
    QCOMPARE(card->rebuildButton()->isVisible(), shown);
    // The first text on the card, the same for every role: a reply without figures must not be
    // shown as books that do not balance.
    QCOMPARE(card->shownTexts().first(), S("The books check could not be loaded."));
  }

  void unlinkedShowsAboveAPaisa_data() {
    // The line shows from one hundredth upwards, whichever the sign: 0.009 and -0.009 stay hidden,
    // 0.01 and -0.01 show.
    QTest::addColumn<double>("unassigned");
    QTest::addColumn<bool>("shown");
    QTest::newRow("0.009") << 0.009 << false;
    QTest::newRow("-0.009") << -0.009 << false;
    QTest::newRow("0.01") << 0.01 << true;
    QTest::newRow("-0.01") << -0.01 << true;
  }
  void unlinkedShowsAboveAPaisa() {
    QFETCH(double, unassigned);
    QFETCH(bool, shown);
    // Just the receivable part carries the tested figure; the payable part has 0, so the line can
    // appear once at most. Payable stands at 10 against 12, which gives the "Does not match"
    // looked for below.
    onlineBooks(QVariantMap{{"balanced", false}, {"total_debit", 100}, {"total_credit", 90},
                            {"receivable", Row{{"ledger", 50}, {"records", 50}, {"suppliers", "x"}, {"unassigned", unassigned}, {"matches", true}}},
                            {"payable", Row{{"ledger", 10}, {"records", 12}, {"suppliers", 12}, {"unassigned", 0}, {"matches", false}}}});
    signInAs(S("owner"), {}, S("online"));
    BooksCheck* card = booksCheck();
    QVERIFY(card);
    const QStringList texts = card->shownTexts();
    QCOMPARE(texts.count(S("Not linked to anyone")), shown ? 1 : 0);
    QVERIFY(texts.contains(S("Not balanced")));
    QVERIFY(texts.contains(S("Debits Rs 100, credits Rs 90")));
    QVERIFY(texts.contains(S("Does not match")));
    // A part without "customers" shows its "suppliers" figure; a figure that is no number is 0.
    const int saved = int(texts.indexOf(S("Saved customers")));
    QCOMPARE(texts.value(saved + 1), S("Rs 0"));
  }

  // A reply that is no check says it could not be loaded, and figures that agree match: neither
  // raises the alarm.
  void aCheckRaisesTheAlarmOnlyOnItsFigures_data() {
    QTest::addColumn<QVariantMap>("check");
    QTest::addColumn<QStringList>("wanted");
    // The flag says these parts do not match although 0 equals 0. The row that uses them expects
    // "Matches", so the flag alone must not raise the alarm.
    const Row zeros{{"ledger", 0}, {"records", 0}, {"customers", 0}, {"suppliers", 0}, {"unassigned", 0}, {"matches", false}};
    QTest::newRow("a stand-in's placeholder") << QVariantMap{{"online", true}, {"path", "/accounts/check"}}
                                              << QStringList{"The books check could not be loaded."};
    // Says the books are not balanced but has neither a receivable nor a payable part, so it is
    // treated as no check at all.
    QTest::newRow("a balance without its parts") << QVariantMap{{"balanced", false}, {"total_debit", 1}}
                                                 << QStringList{"The books check could not be loaded."};
    QTest::newRow("zero against zero")
        << QVariantMap{{"balanced", true}, {"total_debit", 0}, {"total_credit", 0}, {"receivable", zeros}, {"payable", zeros}}
        << QStringList{"Balanced", "Matches", "Matches"};
  }
  void aCheckRaisesTheAlarmOnlyOnItsFigures() {
    QFETCH(QVariantMap, check);
    QFETCH(QStringList, wanted);
    onlineBooks(check);
    signInAs(S("owner"), {}, S("online"));
    BooksCheck* card = booksCheck();
    QVERIFY(card);
    QStringList seen;
    // The first letters are left off so that "Balanced" and "Not balanced", or "Matches" and "Does
    // not match", are caught alike. Other texts on the card are passed over, and the order is
    // kept.
    for (const QString& t : card->shownTexts())
      if (t.contains(S("could not be loaded")) || t.contains(S("alanced")) || t.contains(S("atch"))) seen << t;
    QCOMPARE(seen, wanted);
  }

  void rebuildAsksThenReloads() {
    signInAs(S("owner"));
    // Held in a QPointer because the reload after the rebuild may destroy the card.
    QPointer<BooksCheck> card = booksCheck();
    QVERIFY(card);
    QTest::mouseClick(card->rebuildButton(), Qt::LeftButton);
    QTRY_VERIFY(app->dialog<ConfirmDialog>());
    ConfirmDialog* ask = app->dialog<ConfirmDialog>();
    QCOMPARE(ask->findChild<QLabel*>("confirmTitle")->text(), S("Rebuild the books?"));
    QCOMPARE(ask->confirmButton()->text(), S("Rebuild"));
    // The button has the ordinary look for a main action.
    QCOMPARE(ask->confirmButton()->property("kind").toString(), S("primary"));
    QTest::mouseClick(ask->confirmButton(), Qt::LeftButton);
    QTRY_COMPARE(app->toastText(), S("Books rebuilt and balanced"));
    // The overview loads again: a new card stands where the old one was.
    QTRY_VERIFY(!card || !card->isVisible());
    BooksCheck* again = booksCheck();
    // Compares with the old card, or with null if that one has been destroyed, so the same object
    // coming back fails.
    QVERIFY(again && again != card);
    // The new card must not take over the working state of the old one, or the button would stay
    // switched off.
    QVERIFY(!again->busy());
    QVERIFY(again->rebuildButton()->isEnabled());
  }

  // A rebuild's words are what the check it answers with says, part by part: never "balanced"
  // over a card that shows a part apart. Stock that moves of an older version may put apart
  // reads as what the check cannot be sure of, with its reason under it.
  void rebuildSaysWhatTheCheckSays_data() {
    QTest::addColumn<QVariantMap>("check");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<QStringList>("pills");
    // The parts agree at 40 against 40 in the first and stand apart at 40 against 45 in the
    // second. The rows below combine them, so each differs from the first row in one thing.
    const Row same{{"ledger", 40}, {"records", 40}, {"customers", 40}, {"suppliers", 40}, {"unassigned", 0}, {"matches", true}};
    const Row apart{{"ledger", 40}, {"records", 45}, {"customers", 45}, {"suppliers", 45}, {"unassigned", 0}, {"matches", false}};
    const Row stock{{"ledger", 300}, {"records", 300}, {"expired", 0}, {"older", 0}, {"matches", true}};
    Row stockApart = stock;
    // Changed on a copy: 350 in the ledger against 300 in the records. The two "older" versions
    // add 3 old moves, once to the stock that is apart and once to the stock that agrees.
    stockApart.insert("ledger", 350);
    stockApart.insert("matches", false);
    Row olderApart = stockApart;
    olderApart.insert("older", 3);
    Row olderSame = stock;
    olderSame.insert("older", 3);
    // An unbalanced check has debits of 500 against credits of 490. An invalid `stock` leaves the
    // part out altogether, and then two pills are expected in place of three.
    const auto check = [](bool balanced, const Row& rec, const Row& pay, const QVariant& stock) {
      QVariantMap c{{"balanced", balanced}, {"total_debit", 500}, {"total_credit", balanced ? 500 : 490},
                    {"receivable", rec}, {"payable", pay}};
      if (stock.isValid()) c.insert("stock", stock);
      return c;
    };
    QTest::newRow("everything agrees") << check(true, same, same, stock) << S("Books rebuilt and balanced")
                                       << QStringList{"Matches", "Matches", "Matches"};
    QTest::newRow("a check without the stock") << check(true, same, same, {}) << S("Books rebuilt and balanced")
                                               << QStringList{"Matches", "Matches"};
    QTest::newRow("older moves that agree") << check(true, same, same, olderSame) << S("Books rebuilt and balanced")
                                            << QStringList{"Matches", "Matches", "Matches"};
    // The balance is not one of the pills, so all three say "Matches" while the toast tells that
    // the sides are not equal.
    QTest::newRow("not balanced") << check(false, same, same, stock)
                                  << S("Books rebuilt, but debits and credits are not equal.")
                                  << QStringList{"Matches", "Matches", "Matches"};
    QTest::newRow("udhaar apart") << check(true, apart, same, stock)
                                  << S("Books rebuilt, but the customers udhaar does not match the records.")
                                  << QStringList{"Does not match", "Matches", "Matches"};
    QTest::newRow("payable apart") << check(true, same, apart, stock)
                                   << S("Books rebuilt, but the suppliers payable does not match the records.")
                                   << QStringList{"Matches", "Does not match", "Matches"};
    QTest::newRow("stock apart") << check(true, same, same, stockApart)
                                 << S("Books rebuilt, but the stock at cost does not match the batches.")
                                 << QStringList{"Matches", "Matches", "Does not match"};
    // The same difference as in the row above, but with old moves it is put as something that
    // cannot be checked, not as a mismatch. Old moves beside equal figures change nothing.
    QTest::newRow("stock apart with older moves")
        << check(true, same, same, olderApart) << S("Books rebuilt. Stock changes saved by an older version cannot be checked.")
        << QStringList{"Matches", "Matches", "Cannot be sure"};
  }
  void rebuildSaysWhatTheCheckSays() {
    QFETCH(QVariantMap, check);
    QFETCH(QString, toast);
    QFETCH(QStringList, pills);
    onlineBooks(check);
    // A copy of the hook onlineBooks() has just set. The new hook calls this copy; calling
    // prepareService itself would run the new hook again without end.
    const auto books = prepareService;
    prepareService = [this, books, check] {
      books();
      // The rebuild answers with the same check the card was loaded from, so the toast and the
      // pills are tested on equal figures.
      app->service().on(S("POST"), S("/accounts/rebuild"), [check](const FakeService::Request&) { return FakeService::Reply::json(check); });
    };
    signInAs(S("owner"), {}, S("online"));
    // Keeps just the three verdicts, in the order the card shows them, so other texts may change
    // without touching this case.
    const auto pillsOf = [](BooksCheck* card) {
      QStringList out;
      for (const QString& t : card->shownTexts())
        if (t == S("Matches") || t == S("Does not match") || t == S("Cannot be sure")) out << t;
      return out;
    };
    BooksCheck* card = booksCheck();
    QVERIFY(card);
    QCOMPARE(pillsOf(card), pills);
    const bool older = pills.contains(S("Cannot be sure"));
    // The note exists only together with "Cannot be sure", so the two are compared as true or
    // false and a note without its reason fails as well.
    QCOMPARE(card->findChild<QLabel*>(S("olderNote")) != nullptr, older);
    if (older)
      QVERIFY(card->findChild<QLabel*>(S("olderNote"))->text().startsWith(S("3 stock change(s) were saved by an older version")));
    QTest::mouseClick(card->rebuildButton(), Qt::LeftButton);
    QTRY_VERIFY(app->dialog<ConfirmDialog>());
    QTest::mouseClick(app->dialog<ConfirmDialog>()->confirmButton(), Qt::LeftButton);
    // The toast is made from the rebuild's answer, so it shows up after the confirmed request has
    // come back.
    QTRY_COMPARE(app->toastText(), toast);
  }

  // --- languages and sizes ----------------------------------------------------------------------

  void dialogsSpeakRomanUrduAndFitBothWidths() {
    signInAs(S("owner"));
    // Looked up by the English text. The expected words come from the program's own dictionary, so
    // this tests that the labels are translated, not how they are worded.
    const auto& ur = Lang::dictionary();
    LoanDialog* loan = addLoan(S("loan_taken"));
    QVERIFY(loan);
    // The dialog is already open, so its labels have to change in place.
    Lang::instance().set(S("ur")).waitForFinished();
    runQueued();
    QCOMPARE(loan->titleLabel()->text(), ur.value("Record a loan taken"));
    QCOMPARE(loan->partyBox()->labelLabel()->text(), ur.value("Taken from (person or bank)"));
    QCOMPARE(loan->saveButton()->text(), ur.value("Save"));
    QTest::keyClicks(loan->partyEdit(), S("Bilal"));
    // Ends in English at the wide size, which is why Urdu is set again for each of the next two
    // dialogs.
    QStringList faults = dialogFaults(loan);
    QCOMPARE(loan->partyEdit()->text(), S("Bilal"));  // a language switch keeps what was typed
    // The dialog is closed before the next page is opened, so its buttons can be reached.
    QTest::mouseClick(loan->cancelButton(), Qt::LeftButton);
    QTRY_VERIFY(!app->dialog<LoanDialog>());

    VoucherDialog* voucher = addVoucher(S("expense"));
    QVERIFY(voucher);
    Lang::instance().set(S("ur")).waitForFinished();
    runQueued();
    QCOMPARE(voucher->debitPicker()->box()->labelLabel()->text(), ur.value("Expense account"));
    QCOMPARE(voucher->newAccountButton()->text(), ur.value("New expense account"));
    // Faults from the dialogs are gathered and reported together at the end, so one that clips
    // does not hide those of the others.
    faults << dialogFaults(voucher);
    QTest::mouseClick(voucher->cancelButton(), Qt::LeftButton);
    QTRY_VERIFY(!app->dialog<VoucherDialog>());

    AccountDialog* account = addAccount();
    QVERIFY(account);
    Lang::instance().set(S("ur")).waitForFinished();
    runQueued();
    QCOMPARE(account->titleLabel()->text(), ur.value("Add account"));
    QCOMPARE(account->nameBox()->labelLabel()->text(), ur.value("Account name"));
    faults << dialogFaults(account);
    QTest::mouseClick(account->cancelButton(), Qt::LeftButton);
    QTRY_VERIFY(!app->dialog<AccountDialog>());

    // The overview with its books-check card.
    QVERIFY(booksCheck());
    // The page is settled by the callback, because a change of size or language may load its parts
    // again.
    faults << clippedTextFaultsAtSizes(app->window(), [this] { settle(app->topPage()); });
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
  }
};

// Makes the QApplication that widgets need and runs the slots above. The class is declared in a
// .cpp file, so its generated code has to be included here, after it.
QTEST_MAIN(TstAccountsDialogs)
#include "tst_accounts_dialogs.moc"
