/*
 * Drives the accounts pages the way a person would: a test signs in, writes entries to the books,
 * opens a page in the real window, presses its buttons and reads what the labels show. Books are
 * filled directly through the data layer, so a page under test has to pick the entries up by its
 * own loading. Pages load asynchronously, so a check waits for the views to settle before it reads
 * them. The window lives in one member that a sign-in helper fills and cleanup() empties, so a
 * test signs in before it touches a page.
 */
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <memory>

#include "core/fmt.h"
#include "core/lang.h"
#include "data/app_db.h"
#include "data/books.h"
#include "data/repo/parties.h"
#include "data/repo/purchases.h"
#include "screens/accounts/account_picker.h"
#include "screens/accounts/accounts_kit.h"
#include "screens/accounts/accounts_screen.h"
#include "screens/accounts/chart_view.h"
#include "screens/accounts/entries_view.h"
#include "screens/accounts/journal_view.h"
#include "screens/accounts/ledger_screen.h"
#include "screens/accounts/loan_dialog.h"
#include "screens/accounts/loans_view.h"
#include "screens/accounts/screen_parts.h"
#include "screens/accounts/statements_view.h"
#include "screens/accounts/voucher_dialog.h"
#include "screens/shared/money_account_field.h"
#include "services/accounts_api.h"
#include "services/api_client.h"
#include "services/session.h"
#include "support/app_window.h"
#include "widgets/theme/app_theme.h"
#include "support/clip_check.h"
#include "support/future_wait.h"
#include "support/look_check.h"
#include "support/seed.h"
#include "widgets/badges/pill.h"
#include "widgets/dialogs/confirm_dialog.h"
#include "widgets/dialogs/form_dialog.h"
#include "widgets/feedback/empty_state.h"
#include "widgets/feedback/error_view.h"
#include "widgets/feedback/notice_box.h"
#include "widgets/feedback/live_view.h"
#include "widgets/forms/date_field.h"
#include "widgets/forms/filter_chips_row.h"
#include "widgets/forms/range_chips.h"
#include "widgets/forms/search_field.h"
#include "widgets/paging/page_ctrl.h"
#include "widgets/paging/paged_list.h"
#include "widgets/text/clamp_label.h"
#include "widgets/text/elide_label.h"
#include "widgets/text/one_line.h"
#include "widgets/text/two_line.h"
#include "widgets/tiles/info_row.h"
#include "widgets/tiles/stat_tile.h"
#include "widgets/tiles/total_bar.h"

namespace {
QString S(const char* s) { return QString::fromUtf8(s); }

// Finds the account by its code in a fresh read of the chart, or gives an empty row when no
// account has that code. Since nothing is kept between calls, a test can poll it until a change
// made on the page has reached the books, as chartSearchAndArchive() does after a restore.
Row chartRow(const QString& code) {
  for (const QVariant& v : onDb([](Db&) { return Books::chart(); }))
    if (asStr(asMap(v).value("code")) == code) return asMap(v);
  return {};
}
// Tests name accounts by code and turn the code into an id here, because vouchers refer to
// accounts by id.
qint64 idOf(const QString& code) { return asInt(chartRow(code).value("id")); }

// Writes an entry to the books as a person of the shop did, whoever is signed in now.
Row voucher(const Row& body) {
  // This goes straight to Books, past the forms and past the rights of the signed-in person. That
  // is how a manager without the right to add still gets a full shop in
  // withoutAddThereAreNoAddButtons().
  return onDb([body](Db&) { return Books::saveVoucher(body, std::nullopt, S("Ali Raza")); });
}

// Reads the texts of the labels in sight under root, in the order shown() gives them. Tests
// compare these texts rather than the data behind them, so a wrong format or a missed translation
// fails as well.
QStringList labelsOf(QWidget* root, const QString& name) {
  QStringList out;
  for (QLabel* l : shown<QLabel>(root, name)) out << l->text();
  return out;
}

// Presses the first chip whose text begins with the given words, so a chip may carry more text
// after them. The words must be in the language on screen, which is why tests in Roman Urdu pass
// them through ::tr().
void pickChip(QList<QPushButton*> chips, const QString& text) {
  for (QPushButton* b : chips)
    if (b->text().startsWith(text)) {
      QTest::mouseClick(b, Qt::LeftButton);
      return;
    }
  // QFAIL marks the test as failed and returns from this helper, not from the test, which runs on
  // with the old chip still chosen. Later failures in the same test may therefore follow from this
  // one.
  QFAIL(qPrintable(S("no chip ") + text));
}


// A view counts as settled when it has stopped loading and has something to show. A load that
// ended in an error leaves a view without a first result unsettled, so the waiting test times out
// instead of reading an empty page.
bool settled(PagedView* v) { return v && !v->loading() && v->result(); }
bool settled(LiveView* v) { return v && !v->view()->loading() && v->view()->hasData(); }

// Maps a section's key to the page the side menu opens for it. A key that is not in the table
// falls back to the overview, so a section added to AccountsScreen::sections() needs a line here
// or its tests would open the wrong page.
PageId pageOf(const QString& section) {
  static const QHash<QString, PageId> ids{{"overview", PageId::overview}, {"entries", PageId::entries},
                                          {"loans", PageId::loans},       {"chart", PageId::chartOfAccounts},
                                          {"journal", PageId::journal},   {"statements", PageId::statements}};
  return ids.value(section, PageId::overview);
}
}  // namespace

// The accounts pages, the ledgers and the loan history in the program's window over a seeded
// shop.
class TstAccountsScreens : public QObject {
  Q_OBJECT
  std::unique_ptr<AppWindow> app;

  // The program on 20 March 2026 with the owner signed in, or a staff member of this role with
  // these rights.
  void signInAs(const QString& role, const QStringList& rights = {}) {
    // Size and date are fixed because tests depend on both: several compare dates written out for
    // 20 March 2026, and the layout checks take 1366 pixels as the wide window. cleanup() has
    // emptied app by now, so two windows never stand side by side here.
    app = std::make_unique<AppWindow>(QSize(1366, 820), S("offline"), QDate(2026, 3, 20));
    if (role == QLatin1String("owner")) {
      QVERIFY2(app->signIn(), qPrintable(app->lastMiss()));
    } else {
      // The staff member has to exist before the sign-in that uses the same address. With the
      // default empty list of rights, the role is added with no rights named.
      app->addStaff(S("sana@shifa.pk"), role, rights);
      QVERIFY2(app->signIn(S("sana@shifa.pk")), qPrintable(app->lastMiss()));
    }
    // Confirms that the session took the role asked for. Without this, a test about missing rights
    // could pass or fail for the wrong reason, with somebody else signed in.
    QCOMPARE(Session::instance().role(), role);
  }

  // The program on 20 March 2026, the owner of an online shop signed in, whose books the online
  // service keeps from the built-in chart.
  void onlineShop() {
    app = std::make_unique<AppWindow>(QSize(1366, 820), S("online"), QDate(2026, 3, 20));
    // The service needs its books before the sign-in, since waitForSync() below waits for the
    // exchange with the service that follows it. A test that starts from here finds the built-in
    // chart on the service and no entries.
    app->service().seedBooks();
    QVERIFY2(app->signIn(), qPrintable(app->lastMiss()));
    QVERIFY(app->waitForSync());
  }
  // The error view shown in the program's window or in a dialog open over it, or none.
  static ErrorView* shownError() {
    // A form opened over the page is a top-level widget of its own, so searching the main window
    // alone could miss an error shown in it. Windows that are not visible are passed over, and the
    // first error view found is returned.
    for (QWidget* top : QApplication::topLevelWidgets())
      if (top->isVisible())
        if (const QList<ErrorView*> found = shown<ErrorView>(top); !found.isEmpty()) return found.first();
    return nullptr;
  }

  // The accounts page of a section, opened as the side menu opens it, once loaded.
  AccountsScreen* section(const QString& key) {
    // Opens a section and waits until its views have data. It is unsuited to a page that is meant
    // to fail to load, because settle() would wait for data that does not come;
    // aFailingServiceSaysWhyAndTriesAgain() opens those pages through app->open() instead.
    auto* s = app->open<AccountsScreen>(pageOf(key));
    // QVERIFY2 returns without a value when it fails, which does not compile in a function that
    // returns a pointer, so it sits in a small lambda. The failure is recorded but section()
    // carries on and may return null, hence the QVERIFY(s) that callers put after it.
    [&] { QVERIFY2(s, qPrintable(app->lastMiss())); }();
    settle(s);
    return s;
  }
  // Waits until the live and paged views under a page have loaded. Queued work runs first, so that
  // a reload already on its way starts before the views are looked at; otherwise a view could be
  // taken as settled on its old data. The last runQueued() lets the widgets catch up with the data
  // that came in.
  void settle(QWidget* page) {
    if (!page) return;
    runQueued();
    // A view that does not settle within ten seconds marks the test as failed and ends settle()
    // early, but the calling test still goes on.
    for (LiveView* l : page->findChildren<LiveView*>()) QTRY_VERIFY_WITH_TIMEOUT(settled(l), 10000);
    for (PagedView* p : page->findChildren<PagedView*>()) QTRY_VERIFY_WITH_TIMEOUT(settled(p), 10000);
    runQueued();
  }

  // A shop with a sale (discount and tax), its payment, a purchase, an expense, a transfer,
  // a wallet account, loans and an archived account.
  void seedShop() {
    // The order matters: customer and medicine come before the sale that names them, and money
    // accounts before the entries that use them. Cash ends at 400 - 300 - 150 - 100 + 1000 - 200 -
    // 40 = 610, and bank plus wallet at 100 + 250 = 350, the figure overviewFigures() waits for.
    const QString cust = Seed::customer(S("Bilal"), S("0300"));
    const QString med = Seed::medicine(S("Panadol"), 10, {{"cost", 6}});
    // Ten at 100 make 1000, less the discount of 50 and plus the tax of 20 gives the 970 charged.
    // Of that 400 is paid, so Bilal still owes 570. The cost of 60 on the line gives the 600 that
    // lessLinesShowWhatTheyTakeAway() expects.
    Seed::sale(cust, Seed::day(-2), 970, 400, {{med, 10, 100, 60, QString()}}, 50, 20);
    AppDb::call([&] {
      // The purchase of 50 at 6 comes to 300 and is paid in full in cash, so the supplier is owed
      // nothing. Both writes go in one call because the purchase needs the uid that saveSupplier()
      // hands back.
      const QString sup = Repo::saveSupplier(Row{{"name", "Medi Traders"}}).value("uid").toString();
      Repo::createPurchase(Row{{"supplier_uid", sup}, {"date", Seed::day(-1)}, {"paid", 300}, {"method", "cash"},
                               {"lines", QVariantList{Row{{"medicine_uid", med}, {"qty", 50}, {"cost", 6}, {"price", 10}}}}});
    });
    // These ids are read once and reused below, since adding accounts and entries does not change
    // the id of an account already there.
    const qint64 cash = idOf(S("1001")), bank = idOf(S("1002"));
    voucher({{"kind", "expense"}, {"amount", 150}, {"debit_account_id", idOf(S("4003"))}, {"credit_account_id", cash}});
    voucher({{"kind", "transfer"}, {"amount", 100}, {"debit_account_id", bank}, {"credit_account_id", cash}});
    onDb([&](Db&) {
      // The wallet gets its 250 as an opening balance, not by a transfer, so cash is untouched.
      // Marking it is_money is what lets it count with the bank in the overview's bank tile.
      return Books::saveAccount(Row{{"name", "JazzCash"}, {"account_type", "asset"}, {"is_money", true},
                                    {"opening_balance", 250}, {"opening_date", Seed::day(-5)}});
    });
    voucher({{"kind", "loan_taken"}, {"party", "Ali"}, {"money_account_id", cash}, {"amount", 1000}});
    voucher({{"kind", "loan_given"}, {"party", "Sara"}, {"money_account_id", cash}, {"amount", 200}});
    // The id is kept from the saved row because the account is made without a code of its own
    // choosing. It takes one expense of 40, which gives the archived account a history as well as
    // a name.
    const qint64 fuel = asInt(onDb([](Db&) { return Books::saveAccount(Row{{"name", "Generator fuel"}, {"account_type", "expense"}}); })
                                  .value("id"));
    voucher({{"kind", "expense"}, {"amount", 40}, {"debit_account_id", fuel}, {"credit_account_id", cash}});
    // Its balance moved first: an account with a balance is never archived.
    voucher({{"kind", "journal"}, {"amount", 40}, {"debit_account_id", idOf(S("4003"))}, {"credit_account_id", fuel}});
    // The journal entry above moved the 40 from fuel to 4003, so fuel stands at nothing when this
    // call comes. It is archived rather than gone: chartSearchAndArchive() finds it under the
    // Archived chip and restores it.
    onDb([fuel](Db&) { return Books::deleteAccount(fuel); });
  }

private slots:
  // These are static calls on the classes, not on the window that cleanup() destroys, so what they
  // reset is shared by the tests of one process. A test, or one data row of it, would otherwise
  // start with what the one before it left there.
  void init() {
    MoneyAccountField::_drop();
    PagedView::forgetSizes();
  }
  void cleanup() {
    // The window goes first, so that the switch back to English has no pages left to redraw. Qt
    // Test runs cleanup() after a failed test too, so a test that stops while in Roman Urdu does
    // not hand that language to the next one.
    app.reset();
    Lang::instance().set(S("en")).waitForFinished();
  }

  // --- frame ------------------------------------------------------------------------------------

  void withoutTheRightNothingIsAsked() {
    // This manager has rights to customers and none to accounts. The page must then show its
    // notice and build no view at all, since it is the views that would ask for data; an empty
    // list of views stands for nothing having been asked.
    signInAs(S("manager"), QStringList{"customers", "customers.add"});
    auto* s = app->open<AccountsScreen>(PageId::overview);
    QVERIFY2(s, qPrintable(app->lastMiss()));
    QVERIFY(!s->body());
    QVERIFY(s->findChild<EmptyState*>(S("noAccess")));
    QCOMPARE(s->findChild<EmptyState*>(S("noAccess"))->titleLabel()->text(), S("No access"));
    QVERIFY(s->findChildren<AsyncView*>().isEmpty());
    QVERIFY(s->findChildren<PagedView*>().isEmpty());
  }

  void withoutAddThereAreNoAddButtons_data() {
    QTest::addColumn<QString>("key");
    // The rows come from the screen's own list of sections, so a section added there is tested
    // here without a change to this table.
    for (const AccountsSection& sec : AccountsScreen::sections()) QTest::newRow(qPrintable(sec.key)) << sec.key;
  }
  void withoutAddThereAreNoAddButtons() {
    QFETCH(QString, key);
    // The manager may see and edit accounts but not add to them. The edit right is given on
    // purpose, so the test tells apart buttons hidden for lack of the add right from a page that
    // is closed altogether.
    signInAs(S("manager"), QStringList{"accounts", "accounts.edit"});
    seedShop();
    AccountsScreen* s = section(key);
    QVERIFY(s);
    // The check below is for things that are absent, and it would pass on a page that had not been
    // built yet. So the test first waits for a view to exist and then for it to load.
    QTRY_VERIFY(!s->findChildren<AsyncView*>().isEmpty() || !s->findChildren<PagedView*>().isEmpty());
    settle(s);
    // The loans page is set to show everybody, so that cards outside its first choice of people
    // are searched for buttons too.
    if (auto* loans = qobject_cast<LoansView*>(s->body())) pickChip(loans->findChild<FilterChipsRow*>(S("loanChips"))->chips(), S("All"));
    runQueued();
    // These names cover the add buttons of the different sections, and a name that does not belong
    // to the section in hand is simply not found. The name is the failure message, so a failed run
    // says which button was there.
    for (const char* name : {"addButtons", "addEntry", "addEntryFab", "addAccount", "loanGiven", "loanTaken", "payBack",
                             "receiveBack"})
      QVERIFY2(shown<QWidget>(s, S(name)).isEmpty(), name);
    if (auto* chart = qobject_cast<ChartView*>(s->body())) {
      // The row menus must still be there, as the manager may edit. For account 4010 the owner is
      // also offered Delete in chartSearchAndArchive(), so its absence here shows that editing
      // alone does not bring it.
      QTRY_VERIFY(!shown<QToolButton>(chart, S("accountMenu")).isEmpty());
      QCOMPARE(ChartView::menuEntries(chartRow(S("4010"))), (QStringList{S("Ledger"), S("Edit")}));
    }
  }

  // --- overview ---------------------------------------------------------------------------------

  void overviewFigures() {
    // The overview is opened while the shop is empty and seeded afterwards, so the later figures
    // prove that the open page follows writes to the books without being opened again.
    signInAs(S("owner"));
    AccountsScreen* s = section(S("overview"));
    QVERIFY(s);
    // An empty shop breaks even: a profit of 0 in green.
    auto* net = s->findChild<StatTile*>(S("tileNet"));
    QVERIFY(net);
    QCOMPARE(net->labelLabel()->text(), S("Net profit"));
    QCOMPARE(net->valueLabel()->palette().color(QPalette::WindowText), QColor::fromRgba(0xFF2E7D32));
    QCOMPARE(shown<QWidget>(s, S("add_expense")).size(), 1);

    seedShop();
    // Bank and the wallet, never cash: 100 moved into the bank plus the wallet's 250. The page
    // follows each of the seed's writes, so it may show a part of them on its way there.
    QTRY_VERIFY(s->findChild<StatTile*>(S("tileBank")));
    // The tile is looked up again on each attempt, because QTRY_COMPARE evaluates its expression
    // anew until it matches or time runs out. A pointer kept from before could belong to a tile
    // that a reload has since replaced.
    QTRY_COMPARE_WITH_TIMEOUT(s->findChild<StatTile*>(S("tileBank"))->valueLabel()->text(), S("Rs 350"), 10000);
    QCOMPARE(s->findChild<InfoRow*>(S("totalMoney"))->findChildren<QLabel*>().last()->text().isEmpty(), false);

    // The net tile shows the statements in the same page.
    QWidget* page = app->pageOverShell();
    QTest::mouseClick(s->findChild<StatTile*>(S("tileNet")), Qt::LeftButton);
    QTRY_VERIFY(qobject_cast<StatementsView*>(s->body()));
    QCOMPARE(s->section(), S("statements"));
    QCOMPARE(app->pageOverShell(), page);
  }

  // --- an online shop ---------------------------------------------------------------------------

  // An online shop signed in against the online service works on the books kept there: its
  // chart, its bank and wallets, an expense saved there and read back in the cash ledger and
  // the statements.
  void anOnlineShopWorksOnItsOnlineBooks() {
    onlineShop();
    FakeService& service = app->service();
    AccountsScreen* s = section(S("chart"));
    QVERIFY(s);
    QTRY_VERIFY(!shown<QWidget>(s, S("account_1002")).isEmpty());
    QVERIFY(!shown<QWidget>(s, S("account_4003")).isEmpty());
    QVERIFY(!service.requestsTo(S("/accounts/chart")).isEmpty());

    // The page is asked for by its menu entry, with no account named. Getting id 2 for its ledger
    // below shows that it found the bank in the chart the service keeps.
    auto* bank = app->open<MoneyLedgerScreen>(PageId::bankAndWallets);
    QVERIFY2(bank, qPrintable(app->lastMiss()));
    QTRY_VERIFY(bank->ledger() && settled(bank->ledger()->list()));
    QCOMPARE(bank->ledger()->id(), 2);  // the bank account of the online chart
    QCOMPARE(bank->ledger()->findChild<TwoLine*>(S("ledgerTitle"))->titleLabel()->text(), S("Bank and Wallets"));

    s = section(S("overview"));
    QVERIFY(s);
    QVERIFY2(app->click(S("add_expense")), qPrintable(app->lastMiss()));
    QTRY_VERIFY(app->dialog<VoucherDialog>());
    VoucherDialog* d = app->dialog<VoucherDialog>();
    // A chart with money accounts in it must not raise the notice about having none. It would show
    // here if the form had looked at this computer's books instead of the service's chart.
    QVERIFY(!d->noMoneyNotice()->isVisible());
    // findText() gives -1 when no such account is listed. The account id checked further down
    // shows which one was really chosen.
    pickInList(d->debitPicker()->combo(), d->debitPicker()->combo()->findText(S("Shop Rent")));
    QTest::keyClicks(d->amountEdit(), S("275"));
    QTest::mouseClick(d->saveButton(), Qt::LeftButton);
    QTRY_VERIFY(app->dialog<ConfirmDialog>());  // cash holds nothing yet
    QTest::mouseClick(app->dialog<ConfirmDialog>()->confirmButton(), Qt::LeftButton);
    QTRY_VERIFY(!app->dialog<VoucherDialog>());
    QTRY_COMPARE(app->toastText(), S("Saved EXP-0001"));
    // The service holds the entry; this computer's books have none.
    QCOMPARE(service.booksVouchers().size(), 1);
    // The ids are those of the service's chart: 13 is Shop Rent, debited, and 1 is Cash in Hand,
    // credited. Swapped sides would leave the amount right and both accounts wrong, so the two are
    // compared as well as the 275.
    const QVariantMap held = service.booksVouchers().first();
    QCOMPARE(held.value("amount").toDouble(), 275.0);
    QCOMPARE(held.value("debit_account_id").toLongLong(), 13);
    QCOMPARE(held.value("credit_account_id").toLongLong(), 1);
    // The local table of vouchers must stay empty. An entry written to both places would be in the
    // books twice as soon as the two were put together.
    QCOMPARE(onDb([](Db& db) { return db.scalar(S("SELECT COUNT(*) FROM acc_vouchers")).toLongLong(); }), 0);

    auto* cash = app->open<MoneyLedgerScreen>(PageId::cashInHand);
    QVERIFY2(cash, qPrintable(app->lastMiss()));
    QTRY_VERIFY(cash->ledger() && settled(cash->ledger()->list()));
    QTRY_COMPARE(cash->ledger()->list()->rows().size(), 1);
    QVERIFY(cash->ledger()->list()->rows().first().value("description").toString().startsWith(S("EXP-0001")));
    // Nothing stood in cash before, so paying 275 leaves it at 0 - 275 = -275. The form asked for
    // a confirmation for just this reason.
    QCOMPARE(cash->ledger()->findChild<InfoRow*>(S("closingRow"))->findChildren<QLabel*>().last()->text(), S("Rs -275"));

    auto* st = qobject_cast<StatementsView*>(section(S("statements"))->body());
    QVERIFY(st);
    QTRY_VERIFY(settled(st->live()));
    QWidget* expenses = st->findChild<QWidget*>(S("operatingCard"));
    QVERIFY(expenses);
    // The expense must appear as a line for account 4003 in the card of running expenses, not
    // merely in the total. Finding the account and its amount in the same card ties the two
    // together.
    QVERIFY(expenses->findChild<QWidget*>(S("statementAccount_4003")));
    QVERIFY(labelsOf(expenses, S("rowAmount")).contains(S("Rs 275")));
    QVERIFY(!service.requestsTo(S("/accounts/profit-loss")).isEmpty());
    // The figures read above must be the service's own. If the pages had fallen back on this
    // computer's books, this flag would be set.
    QVERIFY(!AccountsApi::showingLocal().value());
  }

  // Where the online books fail (the server's own failure, or an answer that is not the books'),
  // every accounts page and form says it could not load and why, and "Try again" loads it again
  // once the service answers: never an empty page, zeros or a bare "Not found".
  void aFailingServiceSaysWhyAndTriesAgain_data() {
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("unreadable");
    // Pairs a place with the request that is made to fail for it. The bank page appears twice
    // because it needs two answers, the chart to find its account and then that account's ledger,
    // and either can fail. Both forms depend on the chart for their pickers. Eleven places with
    // two kinds of failure make 22 rows.
    const QList<std::pair<const char*, const char*>> places{
        {"overview", "/accounts/summary"},    {"chart", "/accounts/chart"},      {"bank and wallets", "/accounts/chart"},
        {"bank ledger", "/accounts/ledger/2"}, {"entries", "/accounts/vouchers"}, {"journal", "/accounts/journal"},
        {"statements", "/accounts/profit-loss"}, {"loans", "/accounts/loans"},   {"ledger", "/accounts/ledger/13"},
        {"expense form", "/accounts/chart"},  {"loan form", "/accounts/chart"}};
    for (const auto& [where, path] : places)
      for (const bool unreadable : {false, true})
        QTest::newRow(qPrintable(S(where) + (unreadable ? S(", unreadable answer") : S(", server failure"))))
            << S(where) << S(path) << unreadable;
  }
  void aFailingServiceSaysWhyAndTriesAgain() {
    QFETCH(QString, where);
    QFETCH(QString, path);
    QFETCH(bool, unreadable);
    onlineShop();
    FakeService& service = app->service();
    // The failing answer is set after the sign-in and its sync, so those go through as usual. The
    // unreadable answer is valid JSON that lacks what the books would send, so it tests the
    // reading of the answer, while the other kind is a plain status 500.
    service.on(S("GET"), path, [unreadable](const FakeService::Request& r) {
      // The development stand-in once answered every read of the books with this.
      return unreadable ? FakeService::Reply::json(QVariantMap{{"online", true}, {"path", r.path}})
                        : FakeService::Reply::error(500, QVariant());
    });
    // The overview takes its figures from another request, so it loads as usual here and its
    // button can be pressed. What fails is the chart that the expense form needs.
    if (where == QLatin1String("expense form")) {
      QVERIFY(section(S("overview")));
      QVERIFY2(app->click(S("add_expense")), qPrintable(app->lastMiss()));
    } else if (where == QLatin1String("loan form")) {
      // The failure is lifted while the loans page loads and put back before the button is
      // pressed. section() needs a page that loads, and the error under test belongs to the form.
      service.off(S("GET"), path);
      AccountsScreen* s = section(S("loans"));
      QVERIFY(s);
      service.on(S("GET"), path, [unreadable](const FakeService::Request&) {
        return unreadable ? FakeService::Reply::json(QVariantMap{{"online", true}}) : FakeService::Reply::error(500, QVariant());
      });
      QVERIFY2(app->click(S("loanTaken")), qPrintable(app->lastMiss()));
    } else if (where == QLatin1String("bank and wallets") || where == QLatin1String("bank ledger")) {
      // The page is opened without settle(), which would wait in vain for data. The same call
      // serves both bank rows, and the path chosen above decides which of the page's requests
      // fails.
      QVERIFY2(app->open(PageId::bankAndWallets), qPrintable(app->lastMiss()));
    } else if (where == QLatin1String("ledger")) {
      // Account 13 is Shop Rent in the service's chart. Its ledger is made by hand and put over
      // the shell, as a press on its row in the chart would have needed the chart first.
      app->showOver(new LedgerScreen(13));
    } else {
      QVERIFY2(app->open(pageOf(where)), qPrintable(app->lastMiss()));
    }
    ErrorView* error = nullptr;
    // The assignment is part of the polled condition, so error holds the view found by the last
    // attempt and is not null once this line has passed.
    QTRY_VERIFY_WITH_TIMEOUT((error = shownError()) != nullptr, 15000);
    QCOMPARE(error->titleLabel()->text(), S("Could not load"));
    // The two failures have different wording, which tells a person whether the server broke down
    // or sent something that made no sense. Comparing the whole sentence also rules out a bare
    // status number on screen.
    QCOMPARE(error->messageLabel()->text(), unreadable ? S("The server's answer could not be read. Please try again.")
                                                       : S("The server had a problem. Please try again shortly."));
    QVERIFY(error->retryButton()->isVisible());
    // A page that could not load shows no figures and no empty list in place of the books.
    if (!where.endsWith(QLatin1String(" form")))
      for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible()) {
          QVERIFY(shown<StatTile>(top).isEmpty());
          QVERIFY(shown<EmptyState>(top).isEmpty());
        }
    // A form that cannot load its accounts must not open half filled: the error stands in its
    // place until a retry succeeds.
    QVERIFY(!app->dialog<VoucherDialog>() && !app->dialog<LoanDialog>());

    // The service answers again: "Try again" asks once more and shows what it answers.
    service.off(S("GET"), path);
    // The count is taken after the failure is lifted and before the press, so a later increase can
    // come only from requests made from then on. This separates a real retry from a page that
    // merely hides its error.
    const qsizetype asked = service.requestsTo(path).size();
    QTest::mouseClick(error->retryButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(service.requestsTo(path).size() > asked, 15000);
    QTRY_VERIFY_WITH_TIMEOUT(!shownError(), 15000);
    // The error going away is not enough, so the place must also show something of its own: the
    // form, a tile, the cash row or the ledger's title. The remaining list pages are checked by
    // the presence of a view.
    if (where == QLatin1String("expense form")) QTRY_VERIFY(app->dialog<VoucherDialog>());
    else if (where == QLatin1String("loan form")) QTRY_VERIFY(app->dialog<LoanDialog>());
    else if (where == QLatin1String("overview")) QTRY_VERIFY(!shown<StatTile>(app->window()).isEmpty());
    else if (where == QLatin1String("chart")) QTRY_VERIFY(!shown<QWidget>(app->window(), S("account_1001")).isEmpty());
    else if (where.startsWith(QLatin1String("bank"))) QTRY_VERIFY(app->find(S("ledgerTitle")));
    else if (where == QLatin1String("ledger")) QTRY_VERIFY(app->find(S("ledgerTitle")));
    else QTRY_VERIFY(app->window()->findChildren<LiveView*>().size() + app->window()->findChildren<PagedView*>().size() > 0);
  }

  // --- entries ----------------------------------------------------------------------------------

  void entriesTotalCountsEveryPage() {
    // Fifty-five expenses of 10 make 550 and fill a page of 50 and one of 5. The single income of
    // 70 is there to be left out: had it been counted, the bar would read 56 entries.
    signInAs(S("owner"));
    const qint64 cash = idOf(S("1001")), rent = idOf(S("4003")), income = idOf(S("3002"));
    for (int i = 0; i < 55; ++i)
      voucher({{"kind", "expense"}, {"amount", 10}, {"date", Seed::day(-(i % 10))}, {"debit_account_id", rent}, {"credit_account_id", cash}});
    voucher({{"kind", "income"}, {"amount", 70}, {"debit_account_id", cash}, {"credit_account_id", income}});
    AccountsScreen* s = section(S("entries"));
    QVERIFY(s);
    auto* view = qobject_cast<EntriesView*>(s->body());
    QTRY_VERIFY(settled(view->list()));
    QCOMPARE(view->list()->rows().size(), 50);
    auto* bar = view->findChild<TotalBar*>(S("entriesTotal"));
    QVERIFY(bar);
    QCOMPARE(bar->labelLabel()->text(), S("Total expenses (55)"));
    QCOMPARE(bar->valueLabel()->text(), S("Rs 550"));
    QVERIFY2(app->click(S("nextPage")), qPrintable(app->lastMiss()));
    // Pages are counted from 0, so page() == 1 is the second one, and it holds 55 - 50 = 5 rows.
    // The three conditions are polled together because a view may still be settled on the first
    // page just after the click.
    QTRY_VERIFY(settled(view->list()) && view->list()->ctrl()->page() == 1 && view->list()->rows().size() == 5);
    // The bar still counts all 55 on the second page.
    QTRY_COMPARE(view->findChild<TotalBar*>(S("entriesTotal"))->labelLabel()->text(), S("Total expenses (55)"));

    pickChip(view->kindChips()->chips(), S("Other income"));
    QTRY_VERIFY(settled(view->list()) && view->list()->rows().size() == 1);
    // Choosing another kind must go back to the first page. Left on the second, the list would ask
    // for rows 51 onward of a single entry and come back empty.
    QCOMPARE(view->list()->ctrl()->page(), 0);
    QCOMPARE(view->findChild<TotalBar*>(S("entriesTotal"))->labelLabel()->text(), S("Total other income (1)"));
    QTRY_VERIFY(!shown<VoucherTile>(view).isEmpty());
    // The title is built from the number, the other account and the money account. An income reads
    // "into" where an expense reads "from".
    QCOMPARE(shown<VoucherTile>(view).first()->findChild<TwoLine*>()->titleLabel()->text(),
             S("INC-0001 · Other Income · into Cash in Hand"));
  }

  // A note of two lines reads whole on its entry's tile, each of its lines on a line of its own.
  void aTwoLineNoteReadsWholeOnItsTile() {
    signInAs(S("owner"));
    voucher({{"kind", "expense"},
             {"amount", 10},
             {"debit_account_id", idOf(S("4003"))},
             {"credit_account_id", idOf(S("1001"))},
             {"note", "Rent for March\nPaid to Mr Aslam"}});
    AccountsScreen* s = section(S("entries"));
    QVERIFY(s);
    // Waits for exactly one tile, then reads the lines as they were laid out rather than the text
    // they were given. A line break turned into a space would leave the text complete and still
    // give a single line here.
    QTRY_COMPARE(shown<VoucherTile>(s).size(), 1);
    ClampLabel* note = shown<VoucherTile>(s).first()->findChild<TwoLine*>()->descriptionLabel();
    const QStringList lines = note->shownLines();
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines.first().endsWith(S(" · Rent for March")), qPrintable(lines.first()));
    QCOMPARE(lines.last(), S("Paid to Mr Aslam"));
    // The label must also have the height for two lines. Without this check, the second line could
    // be in the layout and yet lie outside the label.
    QVERIFY(note->height() >= 2 * note->fontMetrics().lineSpacing());
  }

  // The books' own accounts read in the user's language on the entries' tiles and in a loan's
  // history, known by their codes; an account a person named keeps its name.
  void builtInAccountsReadInTheUsersLanguage_data() {
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("own");
    QTest::addColumn<QString>("loan");
    // Shop Rent and Cash in Hand change with the language, while Generator fuel is the same in
    // both rows because a person typed it. Word order changes too: "from" stands before the
    // account in English and "se" after it in Roman Urdu.
    QTest::newRow("English") << "en" << "EXP-0001 · Shop Rent · from Cash in Hand"
                             << "EXP-0002 · Generator fuel · from Cash in Hand" << "Cash in Hand";
    QTest::newRow("Roman Urdu") << "ur" << "EXP-0001 · Dukaan ka kiraya · Haath mein cash se"
                                << "EXP-0002 · Generator fuel · Haath mein cash se" << "Haath mein cash";
  }
  void builtInAccountsReadInTheUsersLanguage() {
    QFETCH(QString, lang);
    QFETCH(QString, loan);
    signInAs(S("owner"));
    const qint64 cash = idOf(S("1001"));
    voucher({{"kind", "expense"}, {"amount", 10}, {"debit_account_id", idOf(S("4003"))}, {"credit_account_id", cash}});
    const qint64 fuel = asInt(onDb([](Db&) { return Books::saveAccount(Row{{"name", "Generator fuel"}, {"account_type", "expense"}}); })
                                  .value("id"));
    voucher({{"kind", "expense"}, {"amount", 20}, {"debit_account_id", fuel}, {"credit_account_id", cash}});
    voucher({{"kind", "loan_taken"}, {"party", "Ali"}, {"money_account_id", cash}, {"amount", 1000}});
    // The language is switched after the entries are saved. If a name were translated when it is
    // written to the books, the Roman Urdu row would find English names stored and fail.
    Lang::instance().set(lang).waitForFinished();

    AccountsScreen* s = section(S("entries"));
    QVERIFY(s);
    // The three entries give two tiles, because the list opens on expenses and the loan is not one
    // of them.
    QTRY_COMPARE(shown<VoucherTile>(s).size(), 2);
    QStringList titles;
    for (VoucherTile* t : shown<VoucherTile>(s)) titles << t->findChild<TwoLine*>()->titleLabel()->text();
    QFETCH(QString, entry);
    QFETCH(QString, own);
    QVERIFY2(titles.contains(entry), qPrintable(titles.join(S(" | "))));
    QVERIFY2(titles.contains(own), qPrintable(titles.join(S(" | "))));

    s = section(S("loans"));
    QVERIFY(s);
    QVERIFY2(app->click(S("historyButton")), qPrintable(app->lastMiss()));
    // dialog<QDialog>() matches dialogs of other kinds too, so the object name settles that this
    // one is the loan history.
    QTRY_VERIFY(app->dialog<QDialog>() && app->dialog<QDialog>()->objectName() == S("loanHistory"));
    QDialog* history = app->dialog<QDialog>();
    QTRY_VERIFY(!shown<QWidget>(history, S("loanEntry")).isEmpty());
    const QString subtitle = history->findChild<QLabel*>(S("entrySubtitle"))->text();
    // The subtitle is compared by its ending, since the date in front of it has a test of its own
    // elsewhere. The ending holds the loan's number and the money account in the user's language.
    QVERIFY2(subtitle.endsWith(S(" · LT-0001 · ") + loan), qPrintable(subtitle));
  }

  // --- chart ------------------------------------------------------------------------------------

  void chartSearchAndArchive() {
    signInAs(S("owner"));
    seedShop();
    AccountsScreen* s = section(S("chart"));
    QVERIFY(s);
    auto* chart = qobject_cast<ChartView*>(s->body());
    QVERIFY(chart);
    QTRY_VERIFY(settled(chart->live()));
    // Reads which accounts are in sight from the names of their row widgets. A row is named
    // "account_" and its code, and mid(8) drops those eight characters: "account_1001" gives 1001.
    auto codesShown = [&] {
      QStringList out;
      for (QWidget* w : shown<QWidget>(chart))
        if (w->objectName().startsWith(S("account_"))) out << w->objectName().mid(8);
      return out;
    };
    QVERIFY(codesShown().contains(S("1001")));
    QVERIFY(!codesShown().contains(S("4011")));  // the archived fuel account
    // The blanks around 10 must not count as part of the search. The digits may stand anywhere in
    // the code: 1001, 1002 and 4010 contain 10 and stay, while 2001 does not and goes.
    QVERIFY2(app->fill(S("chartSearch"), S(" 10 ")), qPrintable(app->lastMiss()));
    const auto narrowed = [&] {
      const QStringList f = codesShown();
      return f.contains(S("1001")) && f.contains(S("1002")) && f.contains(S("4010")) && !f.contains(S("2001"));
    };
    QTRY_VERIFY2(narrowed(), qPrintable(codesShown().join(QLatin1Char(' '))));
    QVERIFY2(app->fill(S("chartSearch"), QString()), qPrintable(app->lastMiss()));
    QTRY_VERIFY(codesShown().contains(S("2001")));
    pickChip(chart->chips()->chips(), S("Archived"));
    // The seed archives one account, so one row is expected. Its code is read from the row and its
    // state from the books, which checks that the page and the books mean the same account.
    QTRY_COMPARE(codesShown().size(), 1);
    const QStringList found = codesShown();
    QCOMPARE(chartRow(found.first()).value("active").toBool(), false);
    const Row fuel = chartRow(found.first());
    QCOMPARE(fuel.value("name").toString(), S("Generator fuel"));
    QCOMPARE(ChartView::menuEntries(fuel), (QStringList{S("Ledger"), S("Edit"), S("Restore")}));
    // Built-in accounts never offer removal; a plain default one does.
    QCOMPARE(ChartView::menuEntries(chartRow(S("1001"))), (QStringList{S("Ledger"), S("Edit")}));
    QCOMPARE(ChartView::menuEntries(chartRow(S("4010"))), (QStringList{S("Ledger"), S("Edit"), S("Delete")}));

    // Restoring from the row's menu goes through the books and the list follows.
    QWidget* row = app->find(S("account_") + found.first());
    QVERIFY2(row, qPrintable(app->lastMiss()));
    // The row was found while the Archived chip was on. Restoring it takes it out of that list,
    // which is why the test ends by waiting for the notice that nothing is archived.
    QVERIFY(chooseFromMenu(row->findChild<QToolButton*>(S("accountMenu")), S("Restore")));
    QTRY_VERIFY(chartRow(found.first()).value("active").toBool());
    // The chart stays (the press on the row's menu button opens no ledger) and says so.
    QTRY_COMPARE(app->toastText(), S("Account restored"));
    QCOMPARE(app->topPage(), static_cast<QWidget*>(s));
    QTRY_VERIFY(chart->findChild<EmptyState*>(S("noArchived")));
  }

  // On a phone-high window the chart is mostly its accounts: with the built-in chart at least
  // eight rows stand wholly in sight as it opens, in both languages, where the chips, the
  // search, "Add account" and the hint left room for three. The type is still chosen there, and
  // the hint still reads whole under the accounts.
  void aNarrowChartShowsItsAccounts_data() {
    QTest::addColumn<QString>("lang");
    for (const char* lang : {"en", "ur"}) QTest::newRow(lang) << S(lang);
  }
  void aNarrowChartShowsItsAccounts() {
    QFETCH(QString, lang);
    signInAs(S("owner"));
    Lang::instance().set(lang).waitForFinished();
    // The window is made narrow before the section is opened, so the chart is laid out for this
    // size from the start. Resizing it afterwards would test something else.
    app->resize(QSize(420, 600));
    AccountsScreen* s = section(S("chart"));
    QVERIFY(s);
    auto* chart = qobject_cast<ChartView*>(s->body());
    QVERIFY(chart);
    runQueued();
    // Counts rows that wholeInSight() accepts, which is stricter than being visible: a row half
    // under the edge of the window is visible to Qt and does not count here.
    const auto rowsInSight = [&] {
      QStringList codes;
      for (QWidget* w : shown<QWidget>(chart))
        if (w->objectName().startsWith(S("account_")) && wholeInSight(w)) codes << w->objectName().mid(8);
      return codes;
    };
    QVERIFY2(rowsInSight().size() >= 8, qPrintable(rowsInSight().join(QLatin1Char(' '))));
    for (const char* name : {"chartSearch", "chartType", "addAccount"})
      QVERIFY2(wholeInSight(chart->findChild<QWidget*>(S(name))), name);
    QVERIFY(chart->findChild<QLabel*>(S("chartHint"))->isVisible());
    QVERIFY2(lookFaults(app->window()).isEmpty(), qPrintable(lookFaults(app->window()).join(QLatin1Char('\n'))));
    // The type, chosen with the keyboard from the drop-down, narrows the chart.
    auto* type = chart->findChild<QComboBox*>(S("chartType"));
    QVERIFY(type);
    // The box needs the focus to get the keys. Each Down moves it on by one entry, and the second
    // press lands on liabilities, so 2001 comes into sight and 1001 goes.
    type->setFocus();
    QTest::keyClick(type, Qt::Key_Down);
    QTest::keyClick(type, Qt::Key_Down);
    QTRY_COMPARE(chart->filter(), S("liability"));
    QTRY_VERIFY(rowsInSight().contains(S("2001")) && !rowsInSight().contains(S("1001")));
  }

  // An account that holds money, or any other balance, is not archived: archived, it would drop
  // out of the money and chart totals while the statements kept it. The row's menu says why and
  // what to do, asks nothing, and the account stays.
  void anAccountWithABalanceIsNotArchived_data() {
    QTest::addColumn<bool>("money");
    QTest::addColumn<QString>("words");
    QTest::newRow("a wallet") << true
                              << "This account holds money, so it cannot be archived. Move the money to another "
                                 "account with a transfer first.";
    QTest::newRow("an income account") << false
                                       << "This account has a balance, so it cannot be archived. Move the balance "
                                          "to another account with a journal entry first.";
  }
  void anAccountWithABalanceIsNotArchived() {
    QFETCH(bool, money);
    QFETCH(QString, words);
    signInAs(S("owner"));
    // Only the name and the type are given, with the money flag for the wallet, so the books
    // choose the code. It is looked up by id further down, because the row widgets on the page are
    // named by code.
    const qint64 id = asInt(onDb([money](Db&) {
                              return Books::saveAccount(money ? Row{{"name", "Wallet"}, {"account_type", "asset"},
                                                                    {"is_money", true}}
                                                              : Row{{"name", "Rent received"}, {"account_type", "income"}});
                            }).value("id"));
    const qint64 cash = idOf(S("1001"));
    // Both entries leave a balance but on opposite sides: the wallet is debited with 5500 and the
    // income account is credited with 2000. A check that looked for balances above nothing on one
    // side alone would let one of the two through.
    voucher(money ? Row{{"kind", "transfer"}, {"amount", 5500}, {"debit_account_id", id}, {"credit_account_id", cash}}
                  : Row{{"kind", "income"}, {"amount", 2000}, {"debit_account_id", cash}, {"credit_account_id", id}});
    QString code;
    for (const QVariant& v : onDb([](Db&) { return Books::chart(); }))
      if (asInt(asMap(v).value("id")) == id) code = asStr(asMap(v).value("code"));
    AccountsScreen* s = section(S("chart"));
    QVERIFY(s);
    auto* chart = qobject_cast<ChartView*>(s->body());
    QTRY_VERIFY(settled(chart->live()));
    QTRY_VERIFY(app->find(S("account_") + code));
    QWidget* row = app->find(S("account_") + code);
    QCOMPARE(ChartView::menuEntries(chartRow(code)).last(), S("Archive"));
    QVERIFY(chooseFromMenu(row->findChild<QToolButton*>(S("accountMenu")), S("Archive")));
    QTRY_COMPARE(app->toastText(), words);
    QVERIFY(app->toastIsError());
    // The refusal has to come before any question. A dialog asking to confirm something that is
    // then refused would still be open here as the active modal widget.
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(chartRow(code).value("active").toBool());
    // The books refuse it too, whoever asks.
    bool refused = false;
    // The books are asked directly, past the page. Merely throwing is not enough: the message must
    // be the sentence the page showed, so refused stays false if the call goes through or gives
    // another reason.
    try {
      onDb([id](Db&) { return Books::deleteAccount(id); });
    } catch (const ApiException& e) {
      refused = e.message() == words;
    }
    QVERIFY(refused);
    QVERIFY(chartRow(code).value("active").toBool());
  }

  void accountRowOpensItsLedgerAndComesBack() {
    signInAs(S("owner"));
    AccountsScreen* s = section(S("chart"));
    QVERIFY(s);
    auto* chart = qobject_cast<ChartView*>(s->body());
    QTRY_VERIFY(settled(chart->live()));
    // A reload queued by the sign-in's own writes may still rebuild the rows: click one that stays.
    runQueued();
    QTRY_VERIFY(settled(chart->live()));
    QVERIFY2(app->clickOn(S("account_1001")), qPrintable(app->lastMiss()));
    // The page on top is polled, since the ledger opens after the click has been handled. The same
    // pointer is then used for the ledger's own list, which loads separately.
    QTRY_VERIFY(qobject_cast<LedgerScreen*>(app->topPage()));
    auto* ledger = qobject_cast<LedgerScreen*>(app->topPage());
    QTRY_VERIFY(settled(ledger->list()));
    QCOMPARE(ledger->findChild<TwoLine*>(S("ledgerTitle"))->titleLabel()->text(), S("Cash in Hand"));
    // Its bar has the way back, though the page was made in its stack before it was pushed.
    auto* back = ledger->findChild<QPushButton*>(S("menuButton"));
    QVERIFY(back);
    QTRY_VERIFY(back->isVisible());
    // The button is the one that opens the menu on other pages, so its being visible proves
    // little. Its mode property tells whether it goes back or opens the menu.
    QCOMPARE(back->property("mode").toString(), S("back"));
    // Alt+Left leaves it, as every page is left.
    app->key(Qt::Key_Left, Qt::AltModifier);
    QTRY_COMPARE(app->topPage(), static_cast<QWidget*>(s));
  }

  // --- ledgers ----------------------------------------------------------------------------------

  void moneyLedgerOfAMissingCode() {
    signInAs(S("owner"));
    // No menu entry leads to a money account the chart lacks: the page is made for it.
    auto* page = app->showOver(new MoneyLedgerScreen(S("9999"), S("Bank and wallets")));
    // A code missing from the chart must end in a plain notice that names the code, and no ledger
    // may be built, since there is no account id to load one with.
    QTRY_VERIFY(page->findChild<QWidget*>(S("ledgerNotFound")));
    QCOMPARE(page->findChild<EmptyState*>()->titleLabel()->text(), S("Not found"));
    QCOMPARE(page->findChild<EmptyState*>()->textLabel()->text(), S("The chart of accounts has no account with the code 9999."));
    QVERIFY(!page->ledger());
  }

  void ledgerPagesByFifty() {
    signInAs(S("owner"));
    const qint64 cash = idOf(S("1001")), rent = idOf(S("4003")), income = idOf(S("3002"));
    // Even numbers are incomes and odd ones expenses, so 0 to 60 gives 31 incomes and 30 expenses
    // of 5. Cash closes at 155 - 150 = 5. Swapping the accounts by the same test keeps cash as the
    // debit side of an income and the credit side of an expense.
    for (int i = 0; i < 61; ++i)
      voucher({{"kind", i % 2 ? "expense" : "income"}, {"amount", 5}, {"debit_account_id", i % 2 ? rent : cash},
               {"credit_account_id", i % 2 ? cash : income}});
    auto* page = app->open<MoneyLedgerScreen>(PageId::cashInHand);
    QVERIFY2(page, qPrintable(app->lastMiss()));
    QTRY_VERIFY(page->ledger() && settled(page->ledger()->list()));
    PagedList* list = page->ledger()->list();
    // The total counts the 61 lines of the whole ledger while rows() holds the page in hand. The
    // two together show that paging limits the rows and not the count, and 61 - 50 leaves the 11
    // awaited on the second page.
    QCOMPARE(list->result()->total, 61);
    QCOMPARE(list->rows().size(), 50);
    QCOMPARE(page->findChild<InfoRow*>(S("openingRow"))->valueLabel()->text(), S("Rs 0 (from the start)"));
    QCOMPARE(page->findChild<InfoRow*>(S("closingRow"))->valueLabel()->text(), S("Rs 5"));
    QVERIFY2(app->click(S("nextPage")), qPrintable(app->lastMiss()));
    QTRY_VERIFY(settled(list) && list->rows().size() == 11);
    // The oldest line comes last with the first running balance.
    QCOMPARE(list->rows().last().value("balance").toDouble(), 5.0);
  }

  void lineTileWording() {
    signInAs(S("owner"));
    // Made in the program's window, so they are drawn with its sheet as a ledger's rows are.
    std::unique_ptr<LineTile> zero(new LineTile(Row{{"date", "2026-03-01"}, {"description", "x"}, {"debit", 0}, {"credit", 0},
                                                    {"ref_type", "stock"}, {"balance", -0.004}},
                                                true, false, app->window()));
    // The tiles have the window as parent for its style, and the unique_ptr still owns them. They
    // are deleted at the end of the test, before cleanup() destroys the window, and a child widget
    // deleted first takes itself off its parent's list.
    std::unique_ptr<LineTile> in(new LineTile(Row{{"description", "EXP-0001 · Rent"}, {"debit", 12.5}, {"credit", 0},
                                                  {"ref_type", "voucher"}, {"ref_uid", "3"}, {"balance", -0.005}},
                                              true, false, app->window()));
    // Qt applies a style sheet's fonts and colours when a widget is polished, which usually
    // happens as it is first shown. These tiles are not shown, so without this call the checks
    // below would read the unstyled values.
    zero->ensurePolished();
    in->ensurePolished();
    const auto ink = [](QLabel* l) { return l->palette().color(l->foregroundRole()); };
    // A line with nothing on either side is worded as a credit of Rs 0. It comes from a stock
    // entry, which has no voucher to open, so its card must not respond to a press.
    QCOMPARE(zero->amountLabel()->text(), S("Credit (out) Rs 0"));
    QVERIFY(!zero->card()->tappable());
    QCOMPARE(ink(zero->amountLabel()), AppTheme::toneInk(Tone::warn));
    // The balance of -0.004 rounds to 0.00 and is drawn muted like a plain zero. The other tile's
    // -0.005 is half a cent, and there the balance takes the colour of a negative one. The two
    // values stand on either side of that limit.
    QCOMPARE(ink(zero->balanceLabel()), AppTheme::color(AppTheme::muted));
    QCOMPARE(zero->balanceLabel()->font().pixelSize(), int(AppTheme::fontSmall));
    QCOMPARE(in->amountLabel()->text(), S("Debit (in) Rs 12.50"));
    QVERIFY(in->card()->tappable());
    QCOMPARE(ink(in->amountLabel()), AppTheme::toneInk(Tone::info));
    QCOMPARE(in->amountLabel()->font().weight(), QFont::Bold);
    QCOMPARE(in->findChild<QLabel*>(S("lineDescription"))->font().weight(), QFont::DemiBold);
    QCOMPARE(ink(in->balanceLabel()), AppTheme::toneInk(Tone::bad));
  }

  // A loan's line in a ledger is the books' sentence in the user's language with the person in its
  // place, and the note after the whole sentence, never inside it.
  void loanLinesKeepTheirNoteAfterTheSentence_data() {
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("urdu");
    QTest::newRow("given, with a note")
        << "LG-00001 · Loan given to Rashid (counter Staff): Salary advance, cut from January pay"
        << "LG-00001 · Loan given to Rashid (counter Staff): Salary advance, cut from January pay"
        << "LG-00001 · Rashid (counter Staff) ko diya gaya qarz: Salary advance, cut from January pay";
    QTest::newRow("taken, without a note") << "LT-00002 · Loan taken from Bank Alfalah"
                                           << "LT-00002 · Loan taken from Bank Alfalah"
                                           << "LT-00002 · Bank Alfalah se liya gaya qarz";
    // The person's name ends at the first colon and the rest is the note: "Ali: part 2: March"
    // gives Ali and "part 2: March". In Roman Urdu the sentence goes on after the name, so a split
    // at the last colon would put part of the note inside it.
    QTest::newRow("paid back, a note with a colon")
        << "LR-00003 · Loan paid back to Ali: part 2: March" << "LR-00003 · Loan paid back to Ali: part 2: March"
        << "LR-00003 · Ali ko qarz wapas kiya: part 2: March";
  }
  void loanLinesKeepTheirNoteAfterTheSentence() {
    QFETCH(QString, description);
    QFETCH(QString, english);
    QFETCH(QString, urdu);
    const Row line{{"description", description}, {"ref_type", "voucher"}};
    // The same stored line is read twice, first in the English that cleanup() restores between
    // tests and then in Roman Urdu. The books keep one English sentence, and the translation
    // happens when the line is shown.
    QCOMPARE(AccountsKit::postingText(line), english);
    Lang::instance().set(S("ur")).waitForFinished();
    QCOMPARE(AccountsKit::postingText(line), urdu);
  }

  // --- journal ----------------------------------------------------------------------------------

  void journalPillOnlyWithoutNarrowing() {
    signInAs(S("owner"));
    seedShop();
    AccountsScreen* s = section(S("journal"));
    QVERIFY(s);
    auto* journal = qobject_cast<JournalView*>(s->body());
    QTRY_VERIFY(settled(journal->list()));
    // Looks the pill up afresh on each call and gives null when it is not in sight. The journal
    // reloads with each filter, so a pointer held across a change might refer to a pill that is
    // gone.
    auto pill = [&]() -> Pill* {
      const QList<Pill*> p = shown<Pill>(journal, S("balancePill"));
      return p.isEmpty() ? nullptr : p.first();
    };
    QTRY_VERIFY(pill());
    QCOMPARE(pill()->shownText(), S("Equal"));
    // A range of dates keeps both sides of each entry, so debits and credits still match and the
    // pill stays. Filtering by account, source or words can leave one side of an entry out, and
    // then the two totals need not agree.
    pickChip(journal->findChild<RangeChips*>()->chips(), S("Today"));
    QTRY_VERIFY(settled(journal->list()) && pill());
    // Each narrowing filter hides the pill; clearing them brings it back.
    QTRY_VERIFY(journal->accountBox()->count() > 1);
    // The wait above is for the accounts to arrive in the box, since choosing entry 1 needs more
    // than the first entry to be there. Entry 0 stands for no filter, so choosing it again undoes
    // the narrowing.
    pickInList(journal->accountBox(), 1);
    QTRY_VERIFY(settled(journal->list()) && !pill() && !shown<QWidget>(journal, S("partialNote")).isEmpty());
    pickInList(journal->accountBox(), 0);
    QTRY_VERIFY(settled(journal->list()) && pill());
    pickInList(journal->sourceBox(), 1);
    QTRY_VERIFY(settled(journal->list()) && !pill());
    pickInList(journal->sourceBox(), 0);
    QTRY_VERIFY(settled(journal->list()) && pill());
    // The words are typed last and not cleared again. The other two filters are back at entry 0 by
    // now, so the search alone must be what hides the pill.
    QTest::keyClicks(journal->search()->edit(), S("Sale"));
    QTRY_VERIFY(settled(journal->list()) && !pill());
  }

  // --- statements -------------------------------------------------------------------------------

  // No word of the books stands over a figure below nothing: a loss is a "Net loss" of what was
  // lost, udhaar below nothing is what customers paid ahead, named so and put with what the shop
  // owes, and the balance sheet's totals still agree.
  void noWordStandsOverItsNegative() {
    signInAs(S("owner"));
    seedShop();
    // Bilal owes 570 from the seeded sale and Chand has paid 2500 ahead, so customers together
    // stand at 570 - 2500 = -1930. That turns the receivable tile into net advances. The expense
    // of 50000 does the same to the profit.
    Seed::customer(S("Chand"), S("0311"), -2500);
    voucher({{"kind", "expense"}, {"amount", 50000}, {"debit_account_id", idOf(S("4003"))},
             {"credit_account_id", idOf(S("1001"))}});
    // Gives the first text that holds a minus, or an empty one when there is none. Comparing it
    // with an empty string makes a failed test print the offending text, where a plain yes or no
    // would not.
    const auto noMinus = [](const QStringList& texts) {
      for (const QString& t : texts)
        if (t.contains(S("-"))) return t;
      return QString();
    };
    AccountsScreen* o = section(S("overview"));
    QVERIFY(o);
    QTRY_VERIFY(o->findChild<StatTile*>(S("tileNet")));
    auto* net = o->findChild<StatTile*>(S("tileNet"));
    auto* owed = o->findChild<StatTile*>(S("tileReceivable"));
    QCOMPARE(net->labelLabel()->text(), S("Net loss"));
    QCOMPARE(owed->labelLabel()->text(), S("Customer advances, net"));
    QCOMPARE(noMinus({net->valueLabel()->text(), owed->valueLabel()->text(),
                      o->findChild<InfoRow*>(S("periodNet"))->valueLabel()->text()}),
             QString());
    AccountsScreen* s = section(S("statements"));
    auto* st = qobject_cast<StatementsView*>(s->body());
    QTRY_VERIFY(settled(st->live()) && st->findChild<QWidget*>(S("netRow")));
    QCOMPARE(noMinus(labelsOf(st->findChild<QWidget*>(S("netRow")), {})), QString());
    pickChip(st->chips()->chips(), S("Balance sheet"));
    QTRY_VERIFY(settled(st->live()) && !shown<QWidget>(st, S("balanceSheet")).isEmpty());
    QWidget* sheet = shown<QWidget>(st, S("balanceSheet")).first();
    // The advances must appear among what the shop owes, since money paid ahead is a debt to the
    // customer. Showing them there as a positive amount is what keeps the sheet in balance without
    // a minus on the other side.
    const QStringList owes = labelsOf(sheet->findChild<QWidget*>(S("liabilitiesCard")), {});
    QVERIFY2(owes.contains(S("Customer advances, net")), qPrintable(owes.join(S(" | "))));
    for (const char* code : {"1003", "2001"})
      for (QWidget* row : shown<QWidget>(sheet, S("statementAccount_") + S(code)))
        QCOMPARE(noMinus(labelsOf(row, S("rowAmount"))), QString());
    const QStringList check = labelsOf(sheet->findChild<QWidget*>(S("checkCard")), S("rowAmount"));
    // The card has two amounts, one for each side of the sheet. Moving a negative amount across
    // must raise both by the same sum, so a sheet that changed one side alone would differ here.
    QCOMPARE(check.size(), 2);
    QCOMPARE(check.first(), check.last());
  }

  void statementsTrialBalanceAndAsAt() {
    signInAs(S("owner"));
    seedShop();
    AccountsScreen* s = section(S("statements"));
    QVERIFY(s);
    auto* st = qobject_cast<StatementsView*>(s->body());
    QTRY_VERIFY(settled(st->live()));
    QVERIFY(st->findChild<QWidget*>(S("profitLoss")));
    pickChip(st->chips()->chips(), S("Balance sheet"));
    QTRY_VERIFY(settled(st->live()) && st->findChild<QWidget*>(S("balanceSheet")));
    QVERIFY(st->asAtField()->isVisible());
    // The date is set to a day before today while the balance sheet is open, and the chip then
    // changes to the trial balance. The check on asAt() shows that the date belongs to the page
    // and is not lost between statements.
    st->setAsAt(QDate(2026, 3, 19));
    QTRY_VERIFY(settled(st->live()));
    pickChip(st->chips()->chips(), S("Trial balance"));
    QTRY_VERIFY(settled(st->live()) && st->findChild<QWidget*>(S("trialBalance")));
    QCOMPARE(st->asAt(), QDate(2026, 3, 19));
    QCOMPARE(st->asAtField()->shownText(), S("19 Mar 2026"));
    // Cash holds a debit balance: only its Debit cell is filled.
    QWidget* cash = st->findChild<QWidget*>(S("tbRow_1001"));
    QVERIFY(cash);
    QVERIFY(!cash->findChild<QLabel*>(S("tbDebit"))->text().isEmpty());
    QVERIFY(cash->findChild<QLabel*>(S("tbCredit"))->text().isEmpty());
  }

  // A "less" line of the profit and loss shows the amount it takes away, with no minus before it.
  void lessLinesShowWhatTheyTakeAway() {
    signInAs(S("owner"));
    seedShop();
    AccountsScreen* s = section(S("statements"));
    QVERIFY(s);
    auto* st = qobject_cast<StatementsView*>(s->body());
    QTRY_VERIFY(settled(st->live()) && st->findChild<QWidget*>(S("tradingCard")));
    // Amounts are collected by their row's label, so the test does not depend on the order of the
    // lines. A line that is missing gives an empty string from value() and fails the comparison.
    QHash<QString, QString> amounts;
    for (QWidget* row : shown<QWidget>(st->findChild<QWidget*>(S("tradingCard")), S("statementRow")))
      amounts.insert(row->findChild<QLabel*>(S("rowLabel"))->text(), row->findChild<QLabel*>(S("rowAmount"))->text());
    // Both figures come from the seeded sale: the discount of 50, and ten sold at a cost of 60
    // each for 600. They are taken away in the sum, yet the word "Less" says so already.
    QCOMPARE(amounts.value(S("Less discounts")), S("Rs 50"));
    QCOMPARE(amounts.value(S("Less cost of medicines sold")), S("Rs 600"));
  }

  // The trial balance keeps its Debit and Credit columns on screen at both widths and in both
  // languages, with no sideways scrolling to reach them, and shows every digit and both decimals
  // of a busy shop's figures in the table's own font.
  void trialBalanceFiguresStayInView_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("lang");
    QTest::addColumn<bool>("busy");
    // Narrow and wide are tried in both languages with the plain seed, and the large figures are
    // tried at narrow in both languages and at wide in English.
    for (const char* lang : {"en", "ur"}) {
      QTest::newRow(qPrintable(S("narrow ") + S(lang))) << QSize(420, 600) << S(lang) << false;
      QTest::newRow(qPrintable(S("wide ") + S(lang))) << QSize(1366, 820) << S(lang) << false;
      QTest::newRow(qPrintable(S("narrow, a busy shop's billions, ") + S(lang))) << QSize(420, 600) << S(lang) << true;
    }
    QTest::newRow("wide, a busy shop's billions") << QSize(1366, 820) << S("en") << true;
  }
  void trialBalanceFiguresStayInView() {
    QFETCH(QSize, size);
    QFETCH(QString, lang);
    QFETCH(bool, busy);
    signInAs(S("owner"));
    seedShop();
    // Cash in hand of 15,183,... billion, taken in amounts the books accept one at a time.
    if (busy)
      for (double amount : {15 * 1e9, 183620000.28})
        for (double left = amount; left > 0.001; left -= std::min(left, 1e9))
          voucher({{"kind", "loan_taken"}, {"party", "Ali"}, {"money_account_id", idOf(S("1001"))}, {"amount", std::min(left, 1e9)}});
    Lang::instance().set(lang).waitForFinished();
    app->resize(size);
    AccountsScreen* s = section(S("statements"));
    QVERIFY(s);
    auto* st = qobject_cast<StatementsView*>(s->body());
    QTRY_VERIFY(settled(st->live()));
    // The chips are in the chosen language by now, so the words are translated before the search.
    // The leading colons pick the global tr(), because inside a QObject class a plain tr() would
    // mean the one Qt gives the class.
    pickChip(st->chips()->chips(), ::tr(S("Trial balance")));
    QTRY_VERIFY(settled(st->live()) && st->findChild<QWidget*>(S("trialBalance")));
    runQueued();
    auto* scroll = st->findChild<QScrollArea*>(S("trialScroll"));
    QVERIFY(scroll);
    // A maximum of 0 means that there is nothing to scroll sideways to. It is polled because the
    // layout may take a moment to follow the new size and language.
    QTRY_COMPARE(scroll->horizontalScrollBar()->maximum(), 0);
    const QRect seen = scroll->viewport()->rect();
    for (const char* row : {"tbRow_1001", "tbTotal"}) {
      QWidget* line = st->findChild<QWidget*>(S(row));
      QVERIFY2(line, row);
      for (const char* cell : {"tbDebit", "tbCredit"}) {
        auto* label = line->findChild<QLabel*>(S(cell));
        // The label's rectangle is moved into the viewport's coordinates, so it can be compared
        // with the part that is really seen. A label's own geometry is relative to its parent and
        // would say nothing about that.
        const QRect at(label->mapTo(scroll->viewport(), QPoint(0, 0)), label->size());
        QVERIFY2(seen.contains(at), qPrintable(S(row) + S(" ") + S(cell)));
        // Whole in its column at the table's own size, not drawn smaller to fit.
        if (auto* line = qobject_cast<OneLine*>(label))
          QVERIFY2(line->shownPixelSize() >= QFontInfo(label->font()).pixelSize(), qPrintable(label->text()));
        // Compares the width of the full text in the label's own font with the space inside the
        // label. A cell can lie wholly within the view and still be too narrow for its digits,
        // which the check on position would miss.
        QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width(),
                 qPrintable(label->text()));
        // A sum with nothing after the point still shows its ".00", as every figure beside it does.
        if (!label->text().isEmpty())
          QVERIFY2(QRegularExpression(S("^[0-9,]+\\.[0-9]{2}$")).match(label->text()).hasMatch(), qPrintable(label->text()));
      }
    }
    // Each account's name keeps room to be read beside its code.
    auto* name = st->findChild<QWidget*>(S("tbRow_1001"))->findChild<QLabel*>(S("tbName"));
    // The columns of figures must not win their room by squeezing the name away, so at least 80
    // pixels are kept for it, in the narrow window too.
    QVERIFY2(name->width() >= 80, qPrintable(QString::number(name->width())));
  }

  // In Roman Urdu the balance sheet calls assets, liabilities and equity one way each: every
  // total on it spells the word as its heading does.
  void theBalanceSheetSpellsEachWordOneWay() {
    signInAs(S("owner"));
    seedShop();
    AccountsScreen* s = section(S("statements"));
    QVERIFY(s);
    auto* st = qobject_cast<StatementsView*>(s->body());
    QTRY_VERIFY(settled(st->live()));
    pickChip(st->chips()->chips(), S("Balance sheet"));
    QTRY_VERIFY(settled(st->live()) && st->findChild<QWidget*>(S("balanceSheet")));
    // The sheet is opened in English and switched while it stands open, so the test also covers
    // the redrawing of a statement already on screen.
    Lang::instance().set(S("ur")).waitForFinished();
    runQueued();
    // The new language draws the statement again, so the sheet is looked up each time: one
    // held from before may be gone.
    const auto sheetTexts = [st] {
      const QList<QWidget*> sheets = shown<QWidget>(st, S("balanceSheet"));
      return sheets.isEmpty() ? QStringList() : labelsOf(sheets.first(), {});
    };
    // The translated word for liabilities is the sign that the new language has reached the sheet.
    // Without waiting for it, sheetTexts() could still return the English labels.
    QTRY_VERIFY(settled(st->live()) && sheetTexts().contains(::tr(S("Liabilities"))));
    const QStringList texts = sheetTexts();
    // Pairs a total with the words its heading uses. The last sentence must hold all three, so a
    // dictionary that spells one of them differently in that sentence is caught as well.
    const QList<QPair<QString, QStringList>> totals{{S("Total assets"), {S("Assets")}},
                                                    {S("Total liabilities"), {S("Liabilities")}},
                                                    {S("Total equity"), {S("Equity")}},
                                                    {S("Liabilities plus equity"), {S("Liabilities"), S("Equity")}},
                                                    {S("Balanced: assets equal liabilities plus equity."),
                                                     {S("Assets"), S("Liabilities"), S("Equity")}}};
    for (const auto& [total, words] : totals) {
      const QString shownTotal = ::tr(total);
      QVERIFY2(texts.contains(shownTotal), qPrintable(shownTotal));
      for (const QString& word : words) {
        QVERIFY2(texts.contains(::tr(word)), qPrintable(::tr(word)));
        // Case is ignored, because a word that opens a heading with a capital may stand in the
        // middle of a total. The spelling itself must agree.
        QVERIFY2(shownTotal.toLower().contains(::tr(word).toLower()), qPrintable(shownTotal + S(" / ") + ::tr(word)));
      }
    }
  }

  // --- loans ------------------------------------------------------------------------------------

  void settledBelowOneCent_data() {
    QTest::addColumn<double>("left");
    QTest::addColumn<bool>("open");
    // The limit is one cent in either direction: 0.009 and -0.009 count as settled and 0.01 is
    // still open. The small amounts are what sums of decimal fractions can leave behind, and
    // nobody could pay them.
    QTest::newRow("0.009") << 0.009 << false;
    QTest::newRow("-0.009") << -0.009 << false;
    QTest::newRow("0.01") << 0.01 << true;
  }
  void settledBelowOneCent() {
    QFETCH(double, left);
    QFETCH(bool, open);
    // The amount is tried on both sides in turn with the other at 0, since a person can owe and be
    // owed. LoanSide, which draws one side, must agree with the page's own rule, or a card could
    // be listed as open with nothing left to press.
    QCOMPARE(LoansView::open(Row{{"to_pay", left}, {"to_receive", 0}}), open);
    QCOMPARE(LoansView::open(Row{{"to_pay", 0}, {"to_receive", left}}), open);
    LoanSide side(S("Left to pay back"), left, S("x"), true, S("Pay back"), [] {});
    QCOMPARE(side.settled(), !open);
  }

  void loansCardsAndHistory() {
    signInAs(S("owner"));
    const qint64 cash = idOf(S("1001"));
    voucher({{"kind", "loan_taken"}, {"party", "Ali"}, {"money_account_id", cash}, {"amount", 100}});
    // The name is typed as "ali " on purpose. It must land on Ali's account despite the small
    // letter and the blank, so two cards are expected below and not three. Of the 100 borrowed
    // 99.99 goes back, which leaves the 0.01 that still counts as open.
    voucher({{"kind", "loan_repay"}, {"party", "ali "}, {"money_account_id", cash}, {"amount", 99.99}});
    voucher({{"kind", "loan_given"}, {"party", "Sara"}, {"money_account_id", cash}, {"amount", 50}});
    AccountsScreen* s = section(S("loans"));
    QVERIFY(s);
    auto* loans = qobject_cast<LoansView*>(s->body());
    QTRY_VERIFY(settled(loans->live()));
    // One cent left is not settled and can still be paid back.
    QCOMPARE(shown<QWidget>(loans, S("personCard")).size(), 2);
    QCOMPARE(shown<QWidget>(loans, S("payBack")).size(), 1);
    QCOMPARE(shown<QWidget>(loans, S("receiveBack")).size(), 1);

    // The card is found by its party property and not by its place in the list, so the test holds
    // whatever order the cards come in.
    QWidget* sara = nullptr;
    for (QWidget* c : shown<QWidget>(loans, S("personCard")))
      if (c->property("party").toString() == S("Sara")) sara = c;
    QVERIFY(sara);
    // One entry is one entry; two are entries.
    QCOMPARE(sara->findChild<TwoLine*>(S("personHead"))->descriptionLabel()->text(),
             S("Last entry %1 · 1 entry").arg(QDate(2026, 3, 20).toString(S("dd MMM yyyy"))));
    for (QWidget* c : shown<QWidget>(loans, S("personCard")))
      if (c->property("party").toString() == S("Ali"))
        QVERIFY(c->findChild<TwoLine*>(S("personHead"))->descriptionLabel()->text().endsWith(S(" · 2 entries")));
    QTest::mouseClick(sara->findChild<QPushButton*>(S("historyButton")), Qt::LeftButton);
    QTRY_VERIFY(app->dialog<QDialog>() && app->dialog<QDialog>()->objectName() == S("loanHistory"));
    QDialog* history = app->dialog<QDialog>();
    QTRY_VERIFY(!shown<QWidget>(history, S("loanEntry")).isEmpty());
    // Money lent leaves the shop, so the entry carries a minus before its amount. It is the one
    // entry Sara has, and deleting it leaves her history empty while the dialog stays open.
    QCOMPARE(history->findChild<QLabel*>(S("entryAmount"))->text(), S("- Rs 50"));
    QTest::mouseClick(history->findChild<QPushButton*>(S("deleteEntry")), Qt::LeftButton);
    QTRY_VERIFY(app->dialog<ConfirmDialog>());
    QTest::mouseClick(app->dialog<ConfirmDialog>()->confirmButton(), Qt::LeftButton);
    QTRY_VERIFY(history->findChild<EmptyState*>());
    QCOMPARE(history->findChild<EmptyState*>()->titleLabel()->text(), S("No loans yet"));
    // The cards behind follow: only Ali is left.
    QTRY_COMPARE(shown<QWidget>(loans, S("personCard")).size(), 1);
    QTest::mouseClick(history->findChild<QPushButton*>(S("closeHistory")), Qt::LeftButton);
    // Another dialog in front would also be found here, so the wait ends when there is none or
    // when the one found is not the history.
    QTRY_VERIFY(!app->dialog<QDialog>() || app->dialog<QDialog>()->objectName() != S("loanHistory"));
  }

  // A deletion the books refuse says why in the user's language, the person's name in its place,
  // and follows a switch while it shows.
  void aRefusedLoanDeletionSaysWhyInTheUsersLanguage() {
    signInAs(S("owner"));
    const qint64 cash = idOf(S("1001"));
    // Ali borrows 100 and gets 60 back. Deleting the loan would leave 60 paid back against nothing
    // borrowed, which is what the books refuse; deleting the repayment would have been allowed by
    // that rule.
    voucher({{"kind", "loan_taken"}, {"party", "Ali"}, {"money_account_id", cash}, {"amount", 100}});
    voucher({{"kind", "loan_repay"}, {"party", "Ali"}, {"money_account_id", cash}, {"amount", 60}});
    Lang::instance().set(S("ur")).waitForFinished();
    AccountsScreen* s = section(S("loans"));
    QVERIFY(s);
    auto* loans = qobject_cast<LoansView*>(s->body());
    QTRY_VERIFY(settled(loans->live()));
    // value(0) gives null for an empty list, where first() must not be called on one, so a page
    // without a card fails at the next line instead of crashing.
    QWidget* ali = shown<QWidget>(loans, S("personCard")).value(0);
    QVERIFY(ali);
    QTest::mouseClick(ali->findChild<QPushButton*>(S("historyButton")), Qt::LeftButton);
    QTRY_VERIFY(app->dialog<QDialog>() && app->dialog<QDialog>()->objectName() == S("loanHistory"));
    QDialog* history = app->dialog<QDialog>();
    QTRY_COMPARE(shown<QWidget>(history, S("loanEntry")).size(), 2);
    // The loan itself, which the repayment leans on.
    QPushButton* remove = nullptr;
    // The loan is picked by its number, LT-0001, among the labels of the two entries. Taking the
    // first or last entry would tie the test to the order of the history, and the wrong one might
    // be deleted without complaint.
    for (QWidget* entry : shown<QWidget>(history, S("loanEntry")))
      for (QLabel* l : entry->findChildren<QLabel*>())
        if (l->text().contains(S("LT-0001"))) remove = entry->findChild<QPushButton*>(S("deleteEntry"));
    QVERIFY(remove);
    QTest::mouseClick(remove, Qt::LeftButton);
    QTRY_VERIFY(app->dialog<ConfirmDialog>());
    QTest::mouseClick(app->dialog<ConfirmDialog>()->confirmButton(), Qt::LeftButton);
    QTRY_COMPARE(app->toastText(), S("Is se Ali ko liye gaye qarz se zyada wapas dena ho jaye ga"));
    QVERIFY(app->toastIsError());
    Lang::instance().set(S("en")).waitForFinished();
    // The message changes language without a new attempt to delete, so the toast has to keep the
    // sentence and the name apart instead of one finished text. The toast must still be in sight
    // when the switch is made.
    QTRY_COMPARE(app->toastText(), S("This would leave more paid back to Ali than was borrowed"));
    // Both entries are still listed after the refusal, so the dialog did not take the row away
    // ahead of the books' answer.
    QCOMPARE(shown<QWidget>(history, S("loanEntry")).size(), 2);
  }

  // --- language and sizes -----------------------------------------------------------------------

  // On a phone-wide window the two loan tiles stand one above the other, so their labels read
  // whole in both languages; side by side where the window is wide.
  void loanTilesReadWholeAtBothWidths_data() {
    QTest::addColumn<QString>("lang");
    QTest::newRow("en") << "en";
    QTest::newRow("ur") << "ur";
  }
  void loanTilesReadWholeAtBothWidths() {
    QFETCH(QString, lang);
    signInAs(S("owner"));
    Lang::instance().set(lang).waitForFinished();
    AccountsScreen* s = section(S("loans"));
    QVERIFY(s);
    // The page stays open while the window goes from narrow to wide, so the tiles have to
    // rearrange themselves. A page built anew at each size would not show that.
    for (const QSize size : {QSize(420, 600), QSize(1366, 820)}) {
      app->resize(size);
      auto* loans = qobject_cast<LoansView*>(s->body());
      QTRY_VERIFY(settled(loans->live()));
      QTRY_VERIFY(s->findChild<StatTile*>(S("tileOwed")) && s->findChild<StatTile*>(S("tileOwed"))->isVisible());
      runQueued();
      auto* owe = s->findChild<StatTile*>(S("tileOwe"));
      auto* owed = s->findChild<StatTile*>(S("tileOwed"));
      // Equal tops mean side by side. At 420 the two must differ and at 1366 they must agree; the
      // limit of 900 in the test separates the two sizes. It is polled because the layout follows
      // the resize a little later.
      QTRY_COMPARE(owe->y() == owed->y(), size.width() >= 900);
      for (StatTile* t : {owe, owed})
        QTRY_VERIFY2(!t->labelLabel()->isCut(), qPrintable(t->labelLabel()->shownLines().join(QLatin1Char('|'))));
    }
  }

  void languageSwitchRewritesInPlace() {
    signInAs(S("owner"));
    AccountsScreen* s = section(S("overview"));
    QVERIFY(s);
    // The body is kept to compare the pointer after the switch. A rebuilt body would show the
    // right words too, but it would lose whatever the person had set on the page.
    QWidget* body = s->body();
    Lang::instance().set(S("ur")).waitForFinished();
    runQueued();
    QCOMPARE(s->body(), body);
    const QString cash = ::tr(S("Cash in hand"));
    // Makes sure that the dictionary has this entry. If it had none, ::tr() would give back the
    // English and the next comparison could pass without anything having been translated.
    QVERIFY(cash != S("Cash in hand"));
    QTRY_COMPARE(s->findChild<StatTile*>(S("tileCash"))->labelLabel()->text(), cash);
    QTRY_COMPARE(s->findChild<StatTile*>(S("tileCash"))->noteLabel()->text(),
                 ::tr(S("As at {x}"), {{S("x"), Fmt::date(S("2026-03-20"))}}));
  }

  // In Roman Urdu the accounts pages, the reports' period and the narrow customer rows speak
  // it whole: words put together from the dictionary's own patterns, none left in English.
  void romanUrduIsWholeInEveryLine_data() {
    QTest::addColumn<QString>("where");
    QTest::newRow("the overview's as-at notes") << "as at";
    QTest::newRow("the books check's totals") << "books check";
    QTest::newRow("the loans footnote") << "loans";
    QTest::newRow("a loss kept so far") << "retained loss";
    QTest::newRow("the reports' period") << "reports";
    QTest::newRow("a narrow customer row") << "customers";
  }
  void romanUrduIsWholeInEveryLine() {
    QFETCH(QString, where);
    signInAs(S("owner"));
    seedShop();
    // Forty days before 20 March is 8 February, so this loss lies in an earlier month than the one
    // on the clock. At 50000 it outweighs the seeded sale, which turns the profit kept so far into
    // a loss.
    if (where == QLatin1String("retained loss"))
      voucher({{"kind", "expense"}, {"amount", 50000}, {"debit_account_id", idOf(S("4003"))},
               {"credit_account_id", idOf(S("1001"))}, {"date", Seed::day(-40).left(10)}});
    Lang::instance().set(S("ur")).waitForFinished();
    // The branches below do no checking of the words themselves. They collect what is on screen in
    // texts and what must be found in wanted, and the loops at the end judge every place by the
    // same rules.
    QStringList texts;
    QStringList wanted;
    if (where == QLatin1String("as at") || where == QLatin1String("books check")) {
      AccountsScreen* s = section(S("overview"));
      QVERIFY(s);
      if (where == QLatin1String("as at")) {
        auto* cash = s->findChild<StatTile*>(S("tileCash"));
        QVERIFY(cash);
        texts << cash->noteLabel()->text();
        wanted << ::tr(S("As at {x}"), {{S("x"), Fmt::date(S("2026-03-20"))}});
      } else {
        QTRY_VERIFY(!shown<QLabel>(s, S("balanceText")).isEmpty());
        texts << shown<QLabel>(s, S("balanceText")).first()->text();
        wanted << S("Kul debits ");
      }
    } else if (where == QLatin1String("loans")) {
      AccountsScreen* s = section(S("loans"));
      QVERIFY(s);
      // The whole page's labels are gathered for the loans, so a leftover English word in a tile
      // or card is caught as well as one in the footnote.
      for (QLabel* l : shown<QLabel>(s)) texts << l->text();
      wanted << ::tr(S("Each entry is posted to the books: Loans taken or Loans given on one side, cash or bank on the other."));
    } else if (where == QLatin1String("retained loss")) {
      AccountsScreen* s = section(S("statements"));
      QVERIFY(s);
      auto* st = qobject_cast<StatementsView*>(s->body());
      pickChip(st->chips()->chips(), ::tr(S("Balance sheet")));
      QTRY_VERIFY(settled(st->live()) && !shown<QWidget>(st, S("balanceSheet")).isEmpty());
      runQueued();
      texts = labelsOf(shown<QWidget>(st, S("balanceSheet")).first(), {});
      wanted << S("Ab tak ka nuqsan (jama shuda)");
      // The line must change its name and not just its sign: the words for a profit kept so far
      // may not stand on the sheet beside or instead of those for a loss.
      QVERIFY(!texts.contains(S("Ab tak ka munafa (jama shuda)")));
    } else if (where == QLatin1String("reports")) {
      QWidget* page = app->open(PageId::reports);
      QVERIFY2(page, qPrintable(app->lastMiss()));
      QLabel* period = nullptr;
      QTRY_VERIFY((period = page->findChild<QLabel*>(S("reportPeriod"))) != nullptr);
      texts << period->text();
      // The reports open on the month so far, from 1 to 20 March 2026. The expected text is put
      // together from the same pattern and date format, so it follows the dictionary if the
      // wording is changed.
      wanted << ::tr(S("{from} to {to}"), {{S("from"), Fmt::date(S("2026-03-01"))}, {S("to"), Fmt::date(S("2026-03-20"))}});
    } else {
      app->resize(QSize(420, 600));
      QWidget* page = app->open(PageId::customers);
      QVERIFY2(page, qPrintable(app->lastMiss()));
      QTRY_VERIFY(!shown<TwoLine>(page).isEmpty());
      for (TwoLine* row : shown<TwoLine>(page)) texts << row->descriptionLabel()->text();
      // These are pieces of a sentence around figures and dates that vary from row to row, so they
      // are looked for as parts of the text.
      wanted << S("dafa aaye") << S("aakhri dafa ");
    }
    // The texts are joined with line breaks, so a phrase from one label does not run together with
    // the next. The message of a failure prints the whole of it.
    const QString all = texts.join(QLatin1Char('\n'));
    for (const QString& w : wanted) QVERIFY2(all.contains(w), qPrintable(S("wanted \"") + w + S("\" in:\n") + all));
    // Pieces of English that must be gone. They are tried for each place, since none of them
    // belongs on a page in Roman Urdu; the blanks around some keep them from matching inside a
    // longer word.
    for (const char* english : {"Loans taken", "Loans given", "Debits ", " last ", "visit(s)", "(jama shuda)\nAb tak ka munafa"})
      QVERIFY2(!all.contains(S(english)), qPrintable(all));
    if (where == QLatin1String("as at")) QVERIFY2(!all.startsWith(S("Tak ")), qPrintable(all));
  }

  void sectionsFitBothWidths_data() {
    QTest::addColumn<QString>("key");
    for (const AccountsSection& sec : AccountsScreen::sections()) QTest::newRow(qPrintable(sec.key)) << sec.key;
  }
  void sectionsFitBothWidths() {
    QFETCH(QString, key);
    signInAs(S("owner"));
    seedShop();
    AccountsScreen* s = section(key);
    QVERIFY(s);
    for (const QSize size : {QSize(1366, 820), QSize(600, 760)}) {
      app->resize(size);
      settle(s);
      // The heading shows at 1366 and is hidden at 600. As the same page is resized, this checks
      // that it comes and goes with the width and is not decided once when the page is made.
      QCOMPARE(s->findChild<QWidget*>(S("accountsHead"))->isVisible(), size.width() >= 900);
    }
    // A language switch reloads the section on the next turn of the event loop.
    const QStringList faults = clippedTextFaultsAtSizes(app->window(), [&] { settle(s); });
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
  }

  // What each section draws shows whole in both languages at both widths, as a person sees it.
  void sectionsDrawWhole_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("lang");
    for (const AccountsSection& sec : AccountsScreen::sections())
      for (const char* lang : {"en", "ur"}) QTest::newRow(qPrintable(sec.key + S(" ") + S(lang))) << sec.key << S(lang);
  }
  void sectionsDrawWhole() {
    QFETCH(QString, key);
    QFETCH(QString, lang);
    signInAs(S("owner"));
    seedShop();
    Lang::instance().set(lang).waitForFinished();
    AccountsScreen* s = section(key);
    QVERIFY(s);
    QStringList faults;
    for (const QSize size : {QSize(1366, 820), QSize(420, 600)}) {
      app->resize(size);
      settle(s);
      // Faults are gathered over both sizes with the width in front, and the test fails once at
      // the end. Stopping at the first would hide what is wrong at the other size.
      for (const QString& f : lookFaults(app->window())) faults << S("%1 px: ").arg(size.width()) + f;
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
  }

  // On a phone-wide window each row of chips shows every chip whole and unsqueezed, with no
  // scroll bar over it, and the chart's chips are not squeezed beside "Add account".
  void aPhoneWideChipRowShowsEveryChipWhole_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("lang");
    for (const AccountsSection& sec : AccountsScreen::sections())
      for (const char* lang : {"en", "ur"}) QTest::newRow(qPrintable(sec.key + S(" ") + S(lang))) << sec.key << S(lang);
  }
  void aPhoneWideChipRowShowsEveryChipWhole() {
    QFETCH(QString, key);
    QFETCH(QString, lang);
    signInAs(S("owner"));
    seedShop();
    Lang::instance().set(lang).waitForFinished();
    AccountsScreen* s = section(key);
    QVERIFY(s);
    app->resize(QSize(420, 600));
    settle(s);
    QStringList faults;
    // The two kinds of chip row are different classes, and the scroll area beneath both is enough
    // for the checks that follow.
    QList<QAbstractScrollArea*> rows;
    for (auto* r : s->findChildren<FilterChipsRow*>()) rows << r;
    for (auto* r : s->findChildren<RangeChips*>()) rows << r;
    for (QAbstractScrollArea* row : rows) {
      if (!row->isVisible()) continue;
      // Brings the row into view in each scroll area around it, going outward. A row below the
      // fold would otherwise be reported as cut, although a person need only scroll to it.
      for (QWidget* p = row->parentWidget(); p; p = p->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(p)) area->ensureWidgetVisible(row, 0, 0);
      runQueued();
      if (row->horizontalScrollBar()->isVisible()) faults << row->objectName() + S(" shows a scroll bar");
      for (QPushButton* chip : row->findChildren<QPushButton*>()) {
        // Asks whether the chip is hidden within its own row, whatever is going on outside it. A
        // chip the row has put away is not a fault.
        if (!chip->isVisibleTo(row)) continue;
        if (!wholeInSight(chip)) faults << chip->text() + S(" is cut");
        // A chip can be wholly in sight and still be narrower than its text needs, so its width is
        // compared with the size it asks for. Being cut and being squeezed are reported apart.
        if (chip->width() < chip->sizeHint().width()) faults << chip->text() + S(" is squeezed");
      }
    }
    // The button exists on the chart alone of the sections, and it may be hidden, so a page
    // without it is not a fault. It is held to the same two rules as the chips.
    if (auto* add = s->findChild<QWidget*>(S("addAccount")); add && add->isVisible()) {
      if (!wholeInSight(add)) faults << S("Add account is cut");
      if (add->width() < add->sizeHint().width()) faults << S("Add account is squeezed");
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
  }

  // A loan's card tells whole what was paid back of what, at a phone's width in both languages.
  void aLoanCardTellsItsFiguresWhole_data() {
    QTest::addColumn<QString>("lang");
    QTest::newRow("en") << "en";
    QTest::newRow("ur") << "ur";
  }
  void aLoanCardTellsItsFiguresWhole() {
    QFETCH(QString, lang);
    signInAs(S("owner"));
    const qint64 cash = idOf(S("1001"));
    // Large sums with cents and a long name make the lines as wide as a real card may get. On one
    // side 250,000.25 of 1,250,000.50 is paid back and 1,000,000.25 is left; on the other 2,500 of
    // 10,000 came back and 7,500 is left.
    voucher({{"kind", "loan_taken"}, {"party", "Muhammad Ali Khan"}, {"money_account_id", cash}, {"amount", 1250000.5}});
    voucher({{"kind", "loan_repay"}, {"party", "Muhammad Ali Khan"}, {"money_account_id", cash}, {"amount", 250000.25}});
    voucher({{"kind", "loan_given"}, {"party", "Muhammad Ali Khan"}, {"money_account_id", cash}, {"amount", 10000}});
    voucher({{"kind", "loan_back"}, {"party", "Muhammad Ali Khan"}, {"money_account_id", cash}, {"amount", 2500}});
    Lang::instance().set(lang).waitForFinished();
    AccountsScreen* s = section(S("loans"));
    QVERIFY(s);
    app->resize(QSize(420, 600));
    auto* loans = qobject_cast<LoansView*>(s->body());
    QTRY_VERIFY(settled(loans->live()));
    runQueued();
    QStringList faults;
    for (QWidget* side : s->findChildren<LoanSide*>()) {
      if (!side->isVisible()) continue;
      for (QLabel* l : side->findChildren<QLabel*>()) {
        if (!l->isVisible() || l->text().isEmpty()) continue;
        // An ElideLabel keeps its full text and draws a shortened one when room is short, so a
        // difference between the two means that the card hid part of a figure. The general check
        // for clipped text follows for the other labels.
        auto* elide = qobject_cast<ElideLabel*>(l);
        if (elide && elide->shownText() != elide->text()) faults << elide->shownText();
      }
      for (const QString& f : clippedTextFaults(side)) faults << f;
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
  }

  void ledgerFitsBothWidths() {
    signInAs(S("owner"));
    seedShop();
    auto* page = app->open<MoneyLedgerScreen>(PageId::cashInHand);
    QVERIFY2(page, qPrintable(app->lastMiss()));
    // The wait is a function of its own because the check at different sizes has to repeat it
    // after each change. page->ledger() is asked for anew, so it works before the ledger exists
    // and after a reload.
    auto settleLedger = [&] {
      runQueued();
      QTRY_VERIFY(page->ledger() && settled(page->ledger()->list()));
      runQueued();
    };
    settleLedger();
    const QStringList faults = clippedTextFaultsAtSizes(app->window(), settleLedger);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
  }

  // --- an owner's expense, end to end -----------------------------------------------------------

  void expenseFromTheOverviewReachesLedgerAndProfitLoss() {
    // The same path as in anOnlineShopWorksOnItsOnlineBooks(), here on the books of this computer:
    // form, confirmation, toast, cash ledger and statements. A difference between the two tests
    // points at the place where the books are kept and not at the pages.
    signInAs(S("owner"));
    AccountsScreen* s = section(S("overview"));
    QVERIFY(s);
    QVERIFY2(app->click(S("add_expense")), qPrintable(app->lastMiss()));
    QTRY_VERIFY(app->dialog<VoucherDialog>());
    VoucherDialog* d = app->dialog<VoucherDialog>();
    pickInList(d->debitPicker()->combo(), d->debitPicker()->combo()->findText(S("Shop Rent")));
    QTest::keyClicks(d->amountEdit(), S("275"));
    QTest::mouseClick(d->saveButton(), Qt::LeftButton);
    QTRY_VERIFY(app->dialog<ConfirmDialog>());  // cash holds nothing yet
    QTest::mouseClick(app->dialog<ConfirmDialog>()->confirmButton(), Qt::LeftButton);
    QTRY_VERIFY(!app->dialog<VoucherDialog>());
    QTRY_COMPARE(app->toastText(), S("Saved EXP-0001"));

    auto* cash = app->open<MoneyLedgerScreen>(PageId::cashInHand);
    QVERIFY2(cash, qPrintable(app->lastMiss()));
    QTRY_VERIFY(cash->ledger() && settled(cash->ledger()->list()));
    QCOMPARE(cash->ledger()->list()->rows().size(), 1);
    // The ledger's line opens with the number the toast gave, so it is the entry just saved. With
    // one row in the ledger, a double save would have shown up in the count.
    QVERIFY(cash->ledger()->list()->rows().first().value("description").toString().startsWith(S("EXP-0001")));

    auto* st = qobject_cast<StatementsView*>(section(S("statements"))->body());
    QVERIFY(st);
    QTRY_VERIFY(settled(st->live()));
    QWidget* expenses = st->findChild<QWidget*>(S("operatingCard"));
    QVERIFY(expenses);
    QVERIFY(expenses->findChild<QWidget*>(S("statementAccount_4003")));
    // Looks for the amount among the rows of the card that also holds account 4003. The shop has
    // no other entry, so 275 can come from nothing but this expense.
    QVERIFY(labelsOf(expenses, S("rowAmount")).contains(S("Rs 275")));
  }
};

// Makes the application object and runs the private slots as tests, with init() and cleanup()
// around each one and each data row. The class is defined in a .cpp file, so the moc output is
// included below it.
QTEST_MAIN(TstAccountsScreens)
#include "tst_accounts_screens.moc"
