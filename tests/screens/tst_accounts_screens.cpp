#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>
#include <memory>

#include "core/clock.h"
#include "core/lang.h"
#include "data/app_db.h"
#include "data/repo/purchases.h"
#include "data/repo/parties.h"
#include "screens/accounts/account_picker.h"
#include "screens/accounts/accounts_screen.h"
#include "screens/accounts/chart_view.h"
#include "screens/accounts/entries_view.h"
#include "screens/accounts/journal_view.h"
#include "screens/accounts/ledger_screen.h"
#include "screens/accounts/loans_view.h"
#include "screens/shared/money_account_field.h"
#include "screens/accounts/screen_parts.h"
#include "screens/accounts/statements_view.h"
#include "screens/accounts/voucher_dialog.h"
#include "screens/root/navigator.h"
#include "services/api_client.h"
#include "support/clip_check.h"
#include "support/fake_service.h"
#include "support/future_wait.h"
#include "support/look_check.h"
#include "support/seed.h"
#include "support/sign_in.h"
#include "support/temp_db.h"
#include "widgets/badges/pill.h"
#include "widgets/dialogs/confirm_dialog.h"
#include "widgets/feedback/empty_state.h"
#include "widgets/feedback/error_view.h"
#include "widgets/feedback/live_view.h"
#include "widgets/forms/date_field.h"
#include "widgets/forms/filter_chips_row.h"
#include "widgets/dialogs/date_range_dialog.h"
#include "widgets/forms/range_chips.h"
#include "widgets/forms/search_field.h"
#include "widgets/paging/page_ctrl.h"
#include "widgets/paging/paged_list.h"
#include "widgets/text/one_line.h"
#include "widgets/text/clamp_label.h"
#include "widgets/text/two_line.h"
#include "widgets/text/elide_label.h"
#include "widgets/feedback/toast_host.h"
#include "widgets/theme/app_theme.h"
#include "widgets/tiles/stat_tile.h"
#include "widgets/tiles/info_row.h"
#include "widgets/tiles/total_bar.h"

namespace {
QString S(const char* s) { return QString::fromUtf8(s); }

QVariant request(QFuture<QVariant> f) {
  const Outcome o = settle(f);
  if (!o.ok) qWarning() << "request failed:" << o.message;
  return o.value;
}

Row chartRow(const QString& code) {
  for (const QVariant& v : asList(request(ApiClient::instance().get(S("/accounts/chart")))))
    if (asStr(asMap(v).value("code")) == code) return asMap(v);
  return {};
}
qint64 idOf(const QString& code) { return asInt(chartRow(code).value("id")); }

QVariant voucher(const Row& body) { return request(ApiClient::instance().post(S("/accounts/vouchers"), body)); }

template <typename T>
T* shownDialog() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<T*>(w); d && d->isVisible()) return d;
  return nullptr;
}

// Every widget named `name` that is on screen under `root`.
template <typename T = QWidget>
QList<T*> shown(QWidget* root, const QString& name = {}) {
  QList<T*> out;
  for (T* w : root->findChildren<T*>(name))
    if (w->isVisible()) out << w;
  return out;
}

QStringList labelsOf(QWidget* root, const QString& name) {
  QStringList out;
  for (QLabel* l : shown<QLabel>(root, name)) out << l->text();
  return out;
}

void pickChip(QList<QPushButton*> chips, const QString& text) {
  for (QPushButton* b : chips)
    if (b->text().startsWith(text)) {
      QTest::mouseClick(b, Qt::LeftButton);
      return;
    }
  QFAIL(qPrintable(S("no chip ") + text));
}

// Waits until the list (or live view) has something on screen and is not loading.
bool settled(PagedView* v) { return v && !v->loading() && v->result(); }
bool settled(LiveView* v) { return v && !v->view()->loading() && v->view()->hasData(); }
}  // namespace

// The accounts screen's sections, the ledgers and the loan history over a seeded shop.
class TstAccountsScreens : public QObject {
  Q_OBJECT
  std::unique_ptr<TempDb> _db;
  std::unique_ptr<Navigator> nav;
  FakeService fake;

  template <typename T>
  T* open(QWidget* page) {
    nav->push(page);
    runQueued();
    return qobject_cast<T*>(page);
  }
  QString toastText() {
    ToastHost* host = ToastHost::of(nav.get());
    return host && host->current() ? host->current()->text() : QString();
  }
  AccountsScreen* section(const QString& key) { return open<AccountsScreen>(new AccountsScreen(key)); }

  // A shop with a sale (discount and tax), its payment, a purchase, an expense, a transfer,
  // a wallet account, loans and an archived account.
  void seedShop() {
    const QString cust = Seed::customer(S("Bilal"), S("0300"));
    const QString med = Seed::medicine(S("Panadol"), 10, {{"cost", 6}});
    Seed::sale(cust, Seed::day(-2), 970, 400, {{med, 10, 100, 60, QString()}}, 50, 20);
    AppDb::call([&] {
      const QString sup = Repo::saveSupplier(Row{{"name", "Medi Traders"}}).value("uid").toString();
      Repo::createPurchase(Row{{"supplier_uid", sup}, {"date", Seed::day(-1)}, {"paid", 300}, {"method", "cash"},
                               {"lines", QVariantList{Row{{"medicine_uid", med}, {"qty", 50}, {"cost", 6}, {"price", 10}}}}});
    });
    const qint64 cash = idOf(S("1001")), bank = idOf(S("1002"));
    voucher({{"kind", "expense"}, {"amount", 150}, {"debit_account_id", idOf(S("4003"))}, {"credit_account_id", cash}});
    voucher({{"kind", "transfer"}, {"amount", 100}, {"debit_account_id", bank}, {"credit_account_id", cash}});
    request(ApiClient::instance().post(S("/accounts/chart"),
                                       Row{{"name", "JazzCash"}, {"account_type", "asset"}, {"is_money", true},
                                           {"opening_balance", 250}, {"opening_date", Seed::day(-5)}}));
    voucher({{"kind", "loan_taken"}, {"party", "Ali"}, {"money_account_id", cash}, {"amount", 1000}});
    voucher({{"kind", "loan_given"}, {"party", "Sara"}, {"money_account_id", cash}, {"amount", 200}});
    const QVariant fuel = request(ApiClient::instance().post(S("/accounts/chart"),
                                                             Row{{"name", "Generator fuel"}, {"account_type", "expense"}}));
    voucher({{"kind", "expense"}, {"amount", 40}, {"debit_account_id", asInt(asMap(fuel).value("id"))}, {"credit_account_id", cash}});
    request(ApiClient::instance().del(S("/accounts/chart/") + QString::number(asInt(asMap(fuel).value("id")))));
  }

private slots:
  void initTestCase() {
    AppTheme::apply(*qApp);
    QVERIFY(fake.start());
  }
  void init() {
    _db = std::make_unique<TempDb>();
    startSignedOut();
    Seed::fixToday(QDate(2026, 3, 20));
    MoneyAccountField::_drop();
    PagedView::forgetSizes();
    nav = std::make_unique<Navigator>();
    nav->resize(1000, 760);
    ToastHost::install(nav.get());
    nav->show();
    QVERIFY(QTest::qWaitForWindowExposed(nav.get()));
  }
  void cleanup() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) d->reject();
    runQueued();
    nav.reset();
    endSession();
    Clock::setNow({});
    Lang::instance().set(S("en")).waitForFinished();
    _db.reset();
  }

  // --- frame ------------------------------------------------------------------------------------

  void withoutTheRightNothingIsAsked() {
    signInAs(S("manager"), QStringList{"customers", "customers.add"});
    AccountsScreen* s = section(S("overview"));
    QVERIFY(!s->body());
    QVERIFY(s->findChild<EmptyState*>(S("noAccess")));
    QCOMPARE(s->findChild<EmptyState*>(S("noAccess"))->titleLabel()->text(), S("No access"));
    QVERIFY(s->findChildren<AsyncView*>().isEmpty());
    QVERIFY(s->findChildren<PagedView*>().isEmpty());
  }

  void withoutAddThereAreNoAddButtons_data() {
    QTest::addColumn<QString>("key");
    for (const AccountsSection& sec : AccountsScreen::sections()) QTest::newRow(qPrintable(sec.key)) << sec.key;
  }
  void withoutAddThereAreNoAddButtons() {
    QFETCH(QString, key);
    signInAs(S("owner"));
    seedShop();
    endSession();
    signInAs(S("manager"), QStringList{"accounts", "accounts.edit"});
    AccountsScreen* s = section(key);
    QTRY_VERIFY(!s->findChildren<AsyncView*>().isEmpty() || !s->findChildren<PagedView*>().isEmpty());
    for (LiveView* l : s->findChildren<LiveView*>()) QTRY_VERIFY(settled(l));
    for (PagedView* p : s->findChildren<PagedView*>()) QTRY_VERIFY(settled(p));
    if (auto* loans = qobject_cast<LoansView*>(s->body())) pickChip(loans->findChild<FilterChipsRow*>(S("loanChips"))->chips(), S("All"));
    runQueued();
    for (const char* name : {"addButtons", "addEntry", "addEntryFab", "addAccount", "loanGiven", "loanTaken", "payBack",
                             "receiveBack"})
      QVERIFY2(shown(s, S(name)).isEmpty(), name);
    if (auto* chart = qobject_cast<ChartView*>(s->body())) {
      QTRY_VERIFY(!shown<QToolButton>(chart, S("accountMenu")).isEmpty());
      QCOMPARE(ChartView::menuEntries(chartRow(S("4010"))), (QStringList{S("Ledger"), S("Edit")}));
    }
  }

  // --- overview ---------------------------------------------------------------------------------

  void overviewFigures() {
    signInAs(S("owner"));
    AccountsScreen* s = section(S("overview"));
    auto* ov = qobject_cast<OverviewView*>(s->body());
    QVERIFY(ov);
    QTRY_VERIFY(settled(ov->live()));
    // An empty shop breaks even: a profit of 0 in green.
    auto* net = s->findChild<StatTile*>(S("tileNet"));
    QCOMPARE(net->labelLabel()->text(), S("Net profit"));
    QCOMPARE(net->valueLabel()->palette().color(QPalette::WindowText), QColor::fromRgba(0xFF2E7D32));
    QCOMPARE(shown(s, S("add_expense")).size(), 1);

    seedShop();
    // Bank and the wallet, never cash: 100 moved into the bank plus the wallet's 250. The page
    // follows each of the seed's writes, so it may show a part of them on its way there.
    QTRY_VERIFY(s->findChild<StatTile*>(S("tileBank")));
    QTRY_COMPARE_WITH_TIMEOUT(s->findChild<StatTile*>(S("tileBank"))->valueLabel()->text(), S("Rs 350"), 10000);
    QCOMPARE(s->findChild<InfoRow*>(S("totalMoney"))->findChildren<QLabel*>().last()->text().isEmpty(), false);

    // The net tile shows the statements in the same page.
    const int depth = nav->depth();
    QTest::mouseClick(s->findChild<StatTile*>(S("tileNet")), Qt::LeftButton);
    QTRY_VERIFY(qobject_cast<StatementsView*>(s->body()));
    QCOMPARE(s->section(), S("statements"));
    QCOMPARE(nav->depth(), depth);
  }

  // An online shop whose books answer with no figures (the development stand-in's placeholder):
  // the overview says it could not load them, never zeros under a red "Not balanced".
  void anUnreadableOverviewSaysSo() {
    // Only this case speaks to the stand-in; the others keep their shops on this device.
    struct OnlineBase {
      QByteArray old = qgetenv("CALVORA_API_BASE");
      explicit OnlineBase(const QByteArray& base) { qputenv("CALVORA_API_BASE", base); }
      ~OnlineBase() { old.isEmpty() ? void(qunsetenv("CALVORA_API_BASE")) : void(qputenv("CALVORA_API_BASE", old)); }
    } online(fake.base().toUtf8());
    const FakeService::User owner = fake.addOwner(S("books@example.com"), S("pw-123456"), S("Ali"), S("Shifa"), S("online"));
    const Row reply{{"token", fake.issueToken(owner.email)},
                    {"user", QVariantMap{{"name", "Ali"}, {"email", owner.email}, {"role", "owner"}}},
                    {"shop", QVariantMap{{"id", owner.shopId}, {"name", "Shifa"}, {"mode", "online"}}}};
    QFuture<void> signedIn = Session::instance().acceptSignIn(reply);
    QVERIFY(finish(signedIn));
    AccountsScreen* s = section(S("overview"));
    auto* ov = qobject_cast<OverviewView*>(s->body());
    QVERIFY(ov);
    QTRY_VERIFY(ov->live() && !ov->live()->view()->loading());
    QTRY_VERIFY(!shown<ErrorView>(s).isEmpty());
    QCOMPARE(shown<ErrorView>(s).first()->titleLabel()->text(), S("Could not load"));
    QCOMPARE(shown<ErrorView>(s).first()->messageLabel()->text(), S("The server's answer could not be read. Please try again."));
    QVERIFY(shown<StatTile>(s).isEmpty());
    for (QLabel* l : shown<QLabel>(s)) QVERIFY2(!l->text().contains(S("alance")) && !l->text().contains(S("atch")), qPrintable(l->text()));
  }

  // --- entries ----------------------------------------------------------------------------------

  void entriesTotalCountsEveryPage() {
    signInAs(S("owner"));
    const qint64 cash = idOf(S("1001")), rent = idOf(S("4003")), income = idOf(S("3002"));
    for (int i = 0; i < 55; ++i)
      voucher({{"kind", "expense"}, {"amount", 10}, {"date", Seed::day(-(i % 10))}, {"debit_account_id", rent}, {"credit_account_id", cash}});
    voucher({{"kind", "income"}, {"amount", 70}, {"debit_account_id", cash}, {"credit_account_id", income}});
    AccountsScreen* s = section(S("entries"));
    auto* view = qobject_cast<EntriesView*>(s->body());
    QTRY_VERIFY(settled(view->list()));
    QCOMPARE(view->list()->rows().size(), 50);
    auto* bar = view->findChild<TotalBar*>(S("entriesTotal"));
    QVERIFY(bar);
    QCOMPARE(bar->labelLabel()->text(), S("Total expenses (55)"));
    QCOMPARE(bar->valueLabel()->text(), S("Rs 550"));
    view->list()->ctrl()->go(1);
    QTRY_VERIFY(settled(view->list()) && view->list()->ctrl()->page() == 1 && view->list()->rows().size() == 5);
    // The bar still counts all 55 on the second page.
    QTRY_COMPARE(view->findChild<TotalBar*>(S("entriesTotal"))->labelLabel()->text(), S("Total expenses (55)"));

    pickChip(view->kindChips()->chips(), S("Other income"));
    QTRY_VERIFY(settled(view->list()) && view->list()->rows().size() == 1);
    QCOMPARE(view->list()->ctrl()->page(), 0);
    QCOMPARE(view->findChild<TotalBar*>(S("entriesTotal"))->labelLabel()->text(), S("Total other income (1)"));
    auto* tile = view->findChild<VoucherTile*>();
    QCOMPARE(tile->findChild<TwoLine*>()->titleLabel()->text(), S("INC-0001 · Other Income · into Cash in Hand"));
  }

  // --- chart ------------------------------------------------------------------------------------

  void chartSearchAndArchive() {
    signInAs(S("owner"));
    seedShop();
    AccountsScreen* s = section(S("chart"));
    auto* chart = qobject_cast<ChartView*>(s->body());
    QVERIFY(chart);
    QTRY_VERIFY(settled(chart->live()));
    auto codesShown = [&] {
      QStringList out;
      for (QWidget* w : shown(chart))
        if (w->objectName().startsWith(S("account_"))) out << w->objectName().mid(8);
      return out;
    };
    QVERIFY(codesShown().contains(S("1001")));
    QVERIFY(!codesShown().contains(S("4011")));  // the archived fuel account
    chart->setQuery(S(" 10 "));
    runQueued();
    QStringList found = codesShown();
    for (const char* code : {"1001", "1002", "4010"}) QVERIFY2(found.contains(S(code)), code);
    QVERIFY(!found.contains(S("2001")));
    chart->setQuery(QString());
    pickChip(chart->chips()->chips(), S("Archived"));
    runQueued();
    found = codesShown();
    QCOMPARE(found.size(), 1);
    QCOMPARE(chartRow(found.first()).value("active").toBool(), false);
    const Row fuel = chartRow(found.first());
    QCOMPARE(fuel.value("name").toString(), S("Generator fuel"));
    QCOMPARE(ChartView::menuEntries(fuel), (QStringList{S("Ledger"), S("Edit"), S("Restore")}));
    // Built-in accounts never offer removal; a plain default one does.
    QCOMPARE(ChartView::menuEntries(chartRow(S("1001"))), (QStringList{S("Ledger"), S("Edit")}));
    QCOMPARE(ChartView::menuEntries(chartRow(S("4010"))), (QStringList{S("Ledger"), S("Edit"), S("Delete")}));

    // Restoring goes through the books and the list follows.
    chart->restore(fuel);
    QTRY_COMPARE(toastText(), S("Account restored"));
    QTRY_VERIFY(chart->findChild<EmptyState*>(S("noArchived")));
  }

  void accountRowOpensItsLedgerAndComesBack() {
    signInAs(S("owner"));
    AccountsScreen* s = section(S("chart"));
    auto* chart = qobject_cast<ChartView*>(s->body());
    QTRY_VERIFY(settled(chart->live()));
    // A reload queued by the sign-in's own writes may still rebuild the rows: click one that stays.
    runQueued();
    QTRY_VERIFY(settled(chart->live()));
    QPointer<TapRow> cash = chart->findChild<TapRow*>(S("account_1001"));
    QTRY_VERIFY(cash && cash->isVisible());
    QTest::mouseClick(cash, Qt::LeftButton);
    QTRY_COMPARE(nav->depth(), 2);
    auto* ledger = qobject_cast<LedgerScreen*>(nav->top());
    QVERIFY(ledger);
    QTRY_VERIFY(settled(ledger->list()));
    QCOMPARE(ledger->findChild<TwoLine*>(S("ledgerTitle"))->titleLabel()->text(), S("Cash in Hand"));
    QPushButton* back = ledger->findChild<QPushButton*>(S("pageBack"));
    QVERIFY(back && back->isVisible());
    QTest::mouseClick(back, Qt::LeftButton);
    QCOMPARE(nav->depth(), 1);
  }

  // --- ledgers ----------------------------------------------------------------------------------

  void moneyLedgerOfAMissingCode() {
    signInAs(S("owner"));
    auto* page = open<MoneyLedgerScreen>(new MoneyLedgerScreen(S("9999"), S("Bank and wallets")));
    QTRY_VERIFY(page->findChild<QWidget*>(S("ledgerNotFound")));
    QCOMPARE(page->findChild<EmptyState*>()->titleLabel()->text(), S("Not found"));
    QVERIFY(!page->ledger());
  }

  void ledgerPagesByFifty() {
    signInAs(S("owner"));
    const qint64 cash = idOf(S("1001")), rent = idOf(S("4003")), income = idOf(S("3002"));
    for (int i = 0; i < 61; ++i)
      voucher({{"kind", i % 2 ? "expense" : "income"}, {"amount", 5}, {"debit_account_id", i % 2 ? rent : cash},
               {"credit_account_id", i % 2 ? cash : income}});
    auto* page = open<MoneyLedgerScreen>(new MoneyLedgerScreen(S("1001"), S("Cash in hand")));
    QTRY_VERIFY(page->ledger() && settled(page->ledger()->list()));
    PagedList* list = page->ledger()->list();
    QCOMPARE(list->result()->total, 61);
    QCOMPARE(list->rows().size(), 50);
    QCOMPARE(page->findChild<InfoRow*>(S("openingRow"))->valueLabel()->text(), S("Rs 0 (from the start)"));
    QCOMPARE(page->findChild<InfoRow*>(S("closingRow"))->valueLabel()->text(), S("Rs 5"));
    list->ctrl()->go(1);
    QTRY_VERIFY(settled(list) && list->rows().size() == 11);
    // The oldest line comes last with the first running balance.
    QCOMPARE(list->rows().last().value("balance").toDouble(), 5.0);
  }

  void lineTileWording() {
    signInAs(S("owner"));
    LineTile zero(Row{{"date", "2026-03-01"}, {"description", "x"}, {"debit", 0}, {"credit", 0}, {"ref_type", "stock"},
                      {"balance", -0.004}},
                  true, false);
    QCOMPARE(zero.amountLabel()->text(), S("Credit (out) Rs 0"));
    QVERIFY(!zero.card()->tappable());
    QVERIFY(!zero.balanceLabel()->styleSheet().contains(S("#a1271d")));
    LineTile in(Row{{"description", "EXP-0001 · Rent"}, {"debit", 12.5}, {"credit", 0}, {"ref_type", "voucher"},
                    {"ref_uid", "3"}, {"balance", -0.005}},
                true, false);
    QCOMPARE(in.amountLabel()->text(), S("Debit (in) Rs 12.50"));
    QVERIFY(in.card()->tappable());
    QVERIFY(in.balanceLabel()->styleSheet().contains(S("#a1271d")));
  }

  // --- journal ----------------------------------------------------------------------------------

  void journalPillOnlyWithoutNarrowing() {
    signInAs(S("owner"));
    seedShop();
    AccountsScreen* s = section(S("journal"));
    auto* journal = qobject_cast<JournalView*>(s->body());
    QTRY_VERIFY(settled(journal->list()));
    auto pill = [&]() -> Pill* {
      const QList<Pill*> p = shown<Pill>(journal, S("balancePill"));
      return p.isEmpty() ? nullptr : p.first();
    };
    QTRY_VERIFY(pill());
    QCOMPARE(pill()->shownText(), S("Equal"));
    pickChip(journal->findChild<RangeChips*>()->chips(), S("Today"));
    QTRY_VERIFY(settled(journal->list()) && pill());
    // Each narrowing filter hides the pill; clearing them brings it back.
    QTRY_VERIFY(journal->accountBox()->count() > 1);
    journal->accountBox()->setCurrentIndex(1);
    emit journal->accountBox()->activated(1);
    QTRY_VERIFY(settled(journal->list()) && !pill() && !shown(journal, S("partialNote")).isEmpty());
    emit journal->accountBox()->activated(0);
    QTRY_VERIFY(settled(journal->list()) && pill());
    journal->sourceBox()->setCurrentIndex(1);
    emit journal->sourceBox()->activated(1);
    QTRY_VERIFY(settled(journal->list()) && !pill());
    emit journal->sourceBox()->activated(0);
    QTRY_VERIFY(settled(journal->list()) && pill());
    QTest::keyClicks(journal->search()->edit(), S("Sale"));
    QTRY_VERIFY(settled(journal->list()) && !pill());
  }

  // --- statements -------------------------------------------------------------------------------

  void statementsTrialBalanceAndAsAt() {
    signInAs(S("owner"));
    seedShop();
    AccountsScreen* s = section(S("statements"));
    auto* st = qobject_cast<StatementsView*>(s->body());
    QTRY_VERIFY(settled(st->live()));
    QVERIFY(st->findChild<QWidget*>(S("profitLoss")));
    pickChip(st->chips()->chips(), S("Balance sheet"));
    QTRY_VERIFY(settled(st->live()) && st->findChild<QWidget*>(S("balanceSheet")));
    QVERIFY(st->asAtField()->isVisible());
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

  // The trial balance keeps its Debit and Credit columns on screen beside the names at both
  // widths and in both languages, with no sideways scrolling to reach them.
  void trialBalanceFiguresStayInView_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("lang");
    for (const char* lang : {"en", "ur"}) {
      QTest::newRow(qPrintable(S("narrow ") + S(lang))) << QSize(420, 600) << S(lang);
      QTest::newRow(qPrintable(S("wide ") + S(lang))) << QSize(1000, 760) << S(lang);
    }
  }
  void trialBalanceFiguresStayInView() {
    QFETCH(QSize, size);
    QFETCH(QString, lang);
    signInAs(S("owner"));
    seedShop();
    Lang::instance().set(lang).waitForFinished();
    nav->resize(size);
    AccountsScreen* s = section(S("statements"));
    auto* st = qobject_cast<StatementsView*>(s->body());
    QTRY_VERIFY(settled(st->live()));
    pickChip(st->chips()->chips(), ::tr(S("Trial balance")));
    QTRY_VERIFY(settled(st->live()) && st->findChild<QWidget*>(S("trialBalance")));
    runQueued();
    auto* scroll = st->findChild<QScrollArea*>(S("trialScroll"));
    QVERIFY(scroll);
    QTRY_COMPARE(scroll->horizontalScrollBar()->maximum(), 0);
    const QRect seen = scroll->viewport()->rect();
    for (const char* row : {"tbRow_1001", "tbTotal"}) {
      QWidget* line = st->findChild<QWidget*>(S(row));
      QVERIFY2(line, row);
      for (const char* cell : {"tbDebit", "tbCredit"}) {
        auto* label = line->findChild<QLabel*>(S(cell));
        const QRect at(label->mapTo(scroll->viewport(), QPoint(0, 0)), label->size());
        QVERIFY2(seen.contains(at), qPrintable(S(row) + S(" ") + S(cell)));
        QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->width(), qPrintable(label->text()));
      }
    }
  }

  // In Roman Urdu the balance sheet calls assets, liabilities and equity one way each: every
  // total on it spells the word as its heading does.
  void theBalanceSheetSpellsEachWordOneWay() {
    signInAs(S("owner"));
    seedShop();
    AccountsScreen* s = section(S("statements"));
    auto* st = qobject_cast<StatementsView*>(s->body());
    QTRY_VERIFY(settled(st->live()));
    pickChip(st->chips()->chips(), S("Balance sheet"));
    QTRY_VERIFY(settled(st->live()) && st->findChild<QWidget*>(S("balanceSheet")));
    Lang::instance().set(S("ur")).waitForFinished();
    runQueued();
    // The new language draws the statement again, so the sheet is looked up each time: one
    // held from before may be gone.
    const auto sheetTexts = [st] {
      const QList<QWidget*> sheets = shown<QWidget>(st, S("balanceSheet"));
      return sheets.isEmpty() ? QStringList() : labelsOf(sheets.first(), {});
    };
    QTRY_VERIFY(settled(st->live()) && sheetTexts().contains(::tr(S("Liabilities"))));
    const QStringList texts = sheetTexts();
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
        QVERIFY2(shownTotal.toLower().contains(::tr(word).toLower()), qPrintable(shownTotal + S(" / ") + ::tr(word)));
      }
    }
  }

  // --- loans ------------------------------------------------------------------------------------

  void settledBelowOneCent_data() {
    QTest::addColumn<double>("left");
    QTest::addColumn<bool>("open");
    QTest::newRow("0.009") << 0.009 << false;
    QTest::newRow("-0.009") << -0.009 << false;
    QTest::newRow("0.01") << 0.01 << true;
  }
  void settledBelowOneCent() {
    QFETCH(double, left);
    QFETCH(bool, open);
    QCOMPARE(LoansView::open(Row{{"to_pay", left}, {"to_receive", 0}}), open);
    QCOMPARE(LoansView::open(Row{{"to_pay", 0}, {"to_receive", left}}), open);
    LoanSide side(S("Left to pay back"), left, S("x"), true, S("Pay back"), [] {});
    QCOMPARE(side.settled(), !open);
  }

  void loansCardsAndHistory() {
    signInAs(S("owner"));
    const qint64 cash = idOf(S("1001"));
    voucher({{"kind", "loan_taken"}, {"party", "Ali"}, {"money_account_id", cash}, {"amount", 100}});
    voucher({{"kind", "loan_repay"}, {"party", "ali "}, {"money_account_id", cash}, {"amount", 99.99}});
    voucher({{"kind", "loan_given"}, {"party", "Sara"}, {"money_account_id", cash}, {"amount", 50}});
    AccountsScreen* s = section(S("loans"));
    auto* loans = qobject_cast<LoansView*>(s->body());
    QTRY_VERIFY(settled(loans->live()));
    // One cent left is not settled and can still be paid back.
    QCOMPARE(shown(loans, S("personCard")).size(), 2);
    QCOMPARE(shown(loans, S("payBack")).size(), 1);
    QCOMPARE(shown(loans, S("receiveBack")).size(), 1);

    QWidget* sara = nullptr;
    for (QWidget* c : shown(loans, S("personCard")))
      if (c->property("party").toString() == S("Sara")) sara = c;
    QVERIFY(sara);
    // One entry is one entry; two are entries.
    QCOMPARE(sara->findChild<TwoLine*>(S("personHead"))->descriptionLabel()->text(),
             S("Last entry %1 · 1 entry").arg(QDate(2026, 3, 20).toString(S("dd MMM yyyy"))));
    for (QWidget* c : shown(loans, S("personCard")))
      if (c->property("party").toString() == S("Ali"))
        QVERIFY(c->findChild<TwoLine*>(S("personHead"))->descriptionLabel()->text().endsWith(S(" · 2 entries")));
    QTest::mouseClick(sara->findChild<QPushButton*>(S("historyButton")), Qt::LeftButton);
    QTRY_VERIFY(shownDialog<QDialog>() && shownDialog<QDialog>()->objectName() == S("loanHistory"));
    QDialog* history = shownDialog<QDialog>();
    QTRY_VERIFY(!shown(history, S("loanEntry")).isEmpty());
    QCOMPARE(history->findChild<QLabel*>(S("entryAmount"))->text(), S("- Rs 50"));
    QTest::mouseClick(history->findChild<QPushButton*>(S("deleteEntry")), Qt::LeftButton);
    QTRY_VERIFY(shownDialog<ConfirmDialog>());
    QTest::mouseClick(shownDialog<ConfirmDialog>()->confirmButton(), Qt::LeftButton);
    QTRY_VERIFY(history->findChild<EmptyState*>());
    QCOMPARE(history->findChild<EmptyState*>()->titleLabel()->text(), S("No loans yet"));
    // The cards behind follow: only Ali is left.
    QTRY_COMPARE(shown(loans, S("personCard")).size(), 1);
    QTest::mouseClick(history->findChild<QPushButton*>(S("closeHistory")), Qt::LeftButton);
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
    for (const QSize size : {QSize(420, 600), QSize(1000, 760)}) {
      nav->resize(size);
      AccountsScreen* s = section(S("loans"));
      auto* loans = qobject_cast<LoansView*>(s->body());
      QTRY_VERIFY(settled(loans->live()));
      QTRY_VERIFY(s->findChild<StatTile*>(S("tileOwed")) && s->findChild<StatTile*>(S("tileOwed"))->isVisible());
      runQueued();
      auto* owe = s->findChild<StatTile*>(S("tileOwe"));
      auto* owed = s->findChild<StatTile*>(S("tileOwed"));
      QTRY_COMPARE(owe->y() == owed->y(), size.width() >= 900);
      for (StatTile* t : {owe, owed})
        QTRY_COMPARE(t->labelLabel()->shownText(), t->labelLabel()->text());
      nav->pop();
    }
  }

  void languageSwitchRewritesInPlace() {
    signInAs(S("owner"));
    AccountsScreen* s = section(S("overview"));
    QTRY_VERIFY(settled(qobject_cast<OverviewView*>(s->body())->live()));
    QWidget* body = s->body();
    Lang::instance().set(S("ur")).waitForFinished();
    runQueued();
    QCOMPARE(s->body(), body);
    const QString cash = ::tr(S("Cash in hand"));
    QVERIFY(cash != S("Cash in hand"));
    QTRY_COMPARE(s->findChild<StatTile*>(S("tileCash"))->labelLabel()->text(), cash);
    QTRY_VERIFY(s->findChild<StatTile*>(S("tileCash"))->noteLabel()->text().startsWith(::tr(S("As at"))));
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
    QTRY_VERIFY(!s->findChildren<AsyncView*>().isEmpty() || !s->findChildren<PagedView*>().isEmpty());
    auto settle = [&] {
      // A language switch reloads the section on the next turn of the event loop.
      runQueued();
      for (LiveView* l : s->findChildren<LiveView*>()) QTRY_VERIFY(settled(l));
      for (PagedView* p : s->findChildren<PagedView*>()) QTRY_VERIFY(settled(p));
      runQueued();
    };
    for (const int width : {1000, 600}) {
      nav->resize(width, 760);
      settle();
      QCOMPARE(s->findChild<QWidget*>(S("accountsHead"))->isVisible(), width >= 900);
    }
    const QStringList faults = clippedTextFaultsAtSizes(nav.get(), settle);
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
    QStringList faults;
    for (const QSize size : {QSize(1366, 820), QSize(420, 600)}) {
      nav->resize(size);
      AccountsScreen* s = section(key);
      QTRY_VERIFY(!s->findChildren<AsyncView*>().isEmpty() || !s->findChildren<PagedView*>().isEmpty());
      runQueued();
      for (LiveView* l : s->findChildren<LiveView*>()) QTRY_VERIFY(settled(l));
      for (PagedView* p : s->findChildren<PagedView*>()) QTRY_VERIFY(settled(p));
      runQueued();
      for (const QString& f : lookFaults(nav.get())) faults << S("%1 px: ").arg(size.width()) + f;
      nav->pop();
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
  }

  void ledgerFitsBothWidths() {
    signInAs(S("owner"));
    seedShop();
    auto* page = open<MoneyLedgerScreen>(new MoneyLedgerScreen(S("1001"), S("Cash in hand")));
    auto settle = [&] {
      runQueued();
      QTRY_VERIFY(page->ledger() && settled(page->ledger()->list()));
      runQueued();
    };
    settle();
    const QStringList faults = clippedTextFaultsAtSizes(nav.get(), settle);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
  }

  // --- an owner's expense, end to end -----------------------------------------------------------

  void expenseFromTheOverviewReachesLedgerAndProfitLoss() {
    signInAs(S("owner"));
    AccountsScreen* s = section(S("overview"));
    QTRY_VERIFY(settled(qobject_cast<OverviewView*>(s->body())->live()));
    QTest::mouseClick(s->findChild<QPushButton*>(S("add_expense")), Qt::LeftButton);
    QTRY_VERIFY(shownDialog<VoucherDialog>());
    VoucherDialog* d = shownDialog<VoucherDialog>();
    QComboBox* debit = d->debitPicker()->combo();
    const int at = debit->findText(S("Shop Rent"));
    QVERIFY(at >= 0);
    debit->setCurrentIndex(at);
    emit debit->activated(at);
    QTest::keyClicks(d->amountEdit(), S("275"));
    QTest::mouseClick(d->saveButton(), Qt::LeftButton);
    QTRY_VERIFY(shownDialog<ConfirmDialog>());  // cash holds nothing yet
    QTest::mouseClick(shownDialog<ConfirmDialog>()->confirmButton(), Qt::LeftButton);
    QTRY_VERIFY(!shownDialog<VoucherDialog>());

    auto* cash = open<MoneyLedgerScreen>(new MoneyLedgerScreen(S("1001"), S("Cash in hand")));
    QTRY_VERIFY(cash->ledger() && settled(cash->ledger()->list()));
    QCOMPARE(cash->ledger()->list()->rows().size(), 1);
    QVERIFY(cash->ledger()->list()->rows().first().value("description").toString().startsWith(S("EXP-0001")));
    nav->pop();
    runQueued();
    s->setSection(S("statements"));
    auto* st = qobject_cast<StatementsView*>(s->body());
    QTRY_VERIFY(settled(st->live()));
    QWidget* expenses = st->findChild<QWidget*>(S("operatingCard"));
    QVERIFY(expenses);
    QVERIFY(expenses->findChild<QWidget*>(S("statementAccount_4003")));
    QVERIFY(labelsOf(expenses, S("rowAmount")).contains(S("Rs 275")));
  }
};

QTEST_MAIN(TstAccountsScreens)
#include "tst_accounts_screens.moc"
