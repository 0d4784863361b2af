// One shop's figures as every screen that names them shows them, read against each other in the
// program's window: the stock at cost, the udhaar, the payable, the medicines running low and
// those out of stock. A shop with an expired batch, a customer and a supplier paid ahead and
// opening balances: each word counts the same thing on every screen, or says what it leaves out
// or nets.
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <algorithm>
#include <memory>
#include <type_traits>

#include "core/fmt.h"
#include "data/app_db.h"
#include "data/repo/parties.h"
#include "data/repo/purchases.h"
#include "data/repo/sales.h"
#include "data/repo/stock.h"
#include "screens/accounts/accounts_screen.h"
#include "screens/accounts/books_check.h"
#include "screens/dashboard/dashboard_screen.h"
#include "screens/dashboard/reports_screen.h"
#include "screens/people/customers_screen.h"
#include "screens/people/suppliers_screen.h"
#include "screens/shell/alert_bell.h"
#include "screens/shell/home_shell.h"
#include "screens/stock/inventory_screen.h"
#include "services/stock_alerts.h"
#include "support/app_window.h"
#include "support/future_wait.h"
#include "support/look_check.h"
#include "support/seed.h"
#include "widgets/badges/icon_badge.h"
#include "widgets/badges/pill.h"
#include "widgets/feedback/async_view.h"
#include "widgets/feedback/live_view.h"
#include "widgets/layout/app_card.h"
#include "widgets/paging/paged_list.h"
#include "widgets/text/elide_label.h"
#include "widgets/text/one_line.h"
#include "widgets/text/two_line.h"
#include "widgets/tiles/figure_tile.h"
#include "widgets/tiles/stat_tile.h"
#include "widgets/tiles/total_bar.h"

namespace {
QString S(const char* s) { return QString::fromLatin1(s); }

// The figure tile labelled `label` below root (key figures show their labels in capitals).
FigureTile* tile(QWidget* root, const QString& label) {
  for (FigureTile* t : shown<FigureTile>(root))
    if (t->labelLabel()->text().compare(label, Qt::CaseInsensitive) == 0) return t;
  return nullptr;
}
QString value(QWidget* root, const QString& label) {
  FigureTile* t = tile(root, label);
  return t ? t->valueLabel()->text() : S("(no tile %1)").arg(label);
}
QString note(QWidget* root, const QString& label) {
  FigureTile* t = tile(root, label);
  return t ? t->noteLabel()->text() : S("(no tile %1)").arg(label);
}

QStringList texts(QWidget* root, const QString& name) {
  QStringList out;
  for (QLabel* l : shown<QLabel>(root, name)) out << l->text();
  return out;
}

QString shownAs(const QString& s) { return s; }
QString shownAs(const QStringList& l) { return l.join(QStringLiteral(" | ")); }
template <typename T>
std::enable_if_t<std::is_arithmetic_v<T>, QString> shownAs(T v) {
  return QString::number(double(v), 'f', 2);
}

bool settled(PagedView* v) { return v && !v->loading() && v->result(); }
bool settled(LiveView* v) { return v && !v->view()->loading() && v->view()->hasData(); }
}  // namespace

// Each figure is read against the one it must be; every one that differs is told at the end, so
// that a run names all the screens that disagree at once.
#define SAME(actual, expected) agree(#actual, __LINE__, shownAs(actual), shownAs(expected))

class TstShopFigures : public QObject {
  Q_OBJECT
  std::unique_ptr<AppWindow> app;
  QStringList faults;

  void agree(const char* what, int line, const QString& actual, const QString& expected) {
    if (actual != expected)
      faults << QStringLiteral("line %1, %2: \"%3\" where \"%4\"").arg(line).arg(QLatin1String(what), actual, expected);
  }

  void settle(QWidget* page) {
    if (!page) return;
    runQueued();
    for (LiveView* l : page->findChildren<LiveView*>()) QTRY_VERIFY_WITH_TIMEOUT(settled(l), 15000);
    for (PagedView* p : page->findChildren<PagedView*>())
      if (p->isVisibleTo(page)) QTRY_VERIFY_WITH_TIMEOUT(settled(p), 15000);
    runQueued();
  }

  // The shop, written through its own writes before anyone signs in, on 20 March 2026:
  // - Panadol bought on credit from Shifa Traders, 30 boxes of 30 at Rs 100 a box (Rs 3.33... a
  //   tablet), sold two strips on udhaar to Bilal (Rs 748) and seven tablets one at a time;
  // - Calpol running low (5 left, reorder at 10), Disprin never bought, Brufen only in a batch
  //   that expired (120 at Rs 7, Rs 840): both out of stock;
  // - Ali owing an opening Rs 1,500, Chand Rs 355 paid ahead; Shifa Traders owed an opening
  //   Rs 9,060, Medico paid Rs 300 ahead.
  // Udhaar is Rs 2,248 (Rs 1,893 in the books, after the advance); the payable Rs 12,060 (Rs
  // 11,760 in the books).
  void seedShop() {
    const QString panadol = Seed::medicine(S("Panadol"), 40, {{"pack_size", 30}, {"pack_unit", "Box"}, {"strip_size", 10},
                                                               {"strip_unit", "Strip"}, {"buy_unit", "pack"}});
    Seed::batch(Seed::medicine(S("Calpol"), 8, {{"cost", 4}}), 5, Seed::day(300), 0, 4, S("C1"));
    Seed::medicine(S("Disprin"), 6);
    Seed::batch(Seed::medicine(S("Brufen"), 12, {{"cost", 7}}), 120, Seed::day(-10), 0, 7, S("BR1"));
    const QString ali = Seed::customer(S("Ali"), S("0300 1111111"), 1500);
    const QString bilal = Seed::customer(S("Bilal"), S("0300 2222222"));
    const QString chand = Seed::customer(S("Chand"), S("0300 3333333"));
    AppDb::call([&] {
      const QString shifa =
          Repo::saveSupplier(Row{{"name", "Shifa Traders"}, {"opening_balance", 9060}}).value("uid").toString();
      const QString medico = Repo::saveSupplier(Row{{"name", "Medico"}}).value("uid").toString();
      Repo::createPurchase(Row{{"supplier_uid", shifa}, {"paid", 0},
                               {"lines", QVariantList{Row{{"medicine_uid", panadol}, {"qty", 900}, {"cost", 100.0 / 30},
                                                          {"pack_size", 30}, {"price", 40}, {"expiry", "2027-06-30"}}}}});
      Repo::addSupplierPayment(Row{{"supplier_uid", medico}, {"amount", 300}, {"method", "cash"}, {"account_code", "1001"}});
      Repo::createSale(Row{{"customer_uid", bilal}, {"paid", 0},
                           {"lines", QVariantList{Seed::line(panadol, 20, 37.4, QVariant(), 10)}}},
                       SaleRights::all());
      for (int i = 0; i < 7; ++i)
        Repo::createSale(Row{{"lines", QVariantList{Seed::line(panadol, 1)}}}, SaleRights::all());
      Repo::addPayment(Row{{"customer_uid", chand}, {"amount", 355}, {"method", "cash"}, {"account_code", "1001"}});
      return ali;
    });
  }

  void signIn(QSize size) {
    app = std::make_unique<AppWindow>(size, S("offline"), QDate(2026, 3, 20), AppWindow::Start::later);
    seedShop();
    app->start();
    QVERIFY2(app->signInWithRights({}), qPrintable(app->lastMiss()));
    QVERIFY(app->waitForSync());
  }

  DashboardScreen* home() { return app->home(); }

private slots:
  void cleanup() {
    faults.clear();
    app.reset();
    StockAlerts::instance()._resetForTest();
  }

  void everyScreenShowsAWordsFigureAlike_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("wide") << QSize(1366, 820);
    QTest::newRow("narrow") << QSize(420, 800);
  }
  void everyScreenShowsAWordsFigureAlike() {
    QFETCH(QSize, size);
    const bool wide = size.width() >= 900;
    signIn(size);
    // A figure, and what it says it leaves out or nets, reads whole: none of them is cut.
    // The figures of a page lie below its fold: it is read at its top and at its end.
    const auto toEnd = [](QWidget* page) {
      for (QScrollArea* a : page->findChildren<QScrollArea*>())
        if (a->isVisibleTo(page)) a->verticalScrollBar()->setValue(a->verticalScrollBar()->maximum());
    };
    const auto readsWhole = [&](const char* screen) {
      static const QStringList figures{S("Value"),     S("Note"),      S("LeavesOut"), S("figureLine"), S("Advances"),
                                       S("Totals"),    S("lowRow"),    S("Heading"),   S("supplierRow"), S("customerRow"),
                                       S("Nets"),      S("Holds"),     S("booksCheck"), S("batchTotal"), S("alertItem"),
                                       S("stockAlert")};
      for (const QString& f : lookFaults(app->window()) + elisionFaults(app->window()))
        if (std::any_of(figures.cbegin(), figures.cend(), [&](const QString& n) { return f.section(S(": "), 0, 0).contains(n); }))
          faults << S("%1: %2").arg(S(screen), f);
    };
    // What the records hold, in the words the screens say it in.
    const Row held = AppDb::call([] { return Repo::inventorySummary(); });
    const double sellable = Repo::num(held.value("stock_value")), expired = Repo::num(held.value("expired_value"));
    SAME(expired, 840.0);

    // --- Home ---------------------------------------------------------------------------------
    DashboardScreen* dash = home();
    QVERIFY2(dash, qPrintable(app->lastMiss()));
    if (wide) {
      SAME(value(dash, S("Udhaar to receive")), S("Rs 2,248"));
      SAME(value(dash, S("Low stock")), S("1"));
      SAME(value(dash, S("Out of stock")), S("2"));
    } else {
      SAME(value(dash, S("Udhaar")), S("Rs 2,248"));
      SAME(value(dash, S("Stock value")), Fmt::moneyWhole(sellable, S("Rs")));
      SAME(texts(dash, S("stockLeavesOut")), QStringList{S("Stock value leaves out the expired stock: Rs 840.")});
      SAME(value(dash, S("Low stock")), S("1"));
      SAME(note(dash, S("Low stock")), S("2 out of stock"));
    }
    SAME(texts(dash, S("stockAlertText")),
             (QStringList{S("1 expired batch: remove it from stock"), S("2 medicines are out of stock"),
                          S("1 medicine is running low")}));

    readsWhole("Home");
    toEnd(dash);
    readsWhole("Home, at its end");
    // --- the bell -----------------------------------------------------------------------------
    QVERIFY2(wide ? app->clickOn(S("alertBellChip")) : app->click(S("alertBellButton")), qPrintable(app->lastMiss()));
    QTRY_VERIFY(openAlertsPanel());
    QTRY_VERIFY(!texts(openAlertsPanel(), S("alertItemTitle")).isEmpty());
    const QStringList bell = texts(openAlertsPanel(), S("alertItemTitle"));
    QVERIFY2(bell.contains(S("2 medicines out of stock")), qPrintable(bell.join(S(" | "))));
    QVERIFY2(bell.contains(S("1 medicine running low")), qPrintable(bell.join(S(" | "))));
    readsWhole("the alerts");
    QTest::mouseClick(openAlertsPanel()->closeButton(), Qt::LeftButton);
    QTRY_VERIFY(!openAlertsPanel());

    // --- Reports ------------------------------------------------------------------------------
    auto* reports = app->open<ReportsScreen>(PageId::reports);
    QVERIFY2(reports, qPrintable(app->lastMiss()));
    QTRY_VERIFY_WITH_TIMEOUT(reports->findChild<ReportBody*>() && reports->findChild<ReportBody*>()->complete(), 15000);
    runQueued();
    readsWhole("Reports");
    toEnd(reports);
    readsWhole("Reports, at its end");
    SAME(value(reports, S("Stock at cost")), Fmt::moneyWhole(sellable, S("Rs")));
    SAME(note(reports, S("Stock at sale price")), S("2 batches"));
    SAME(texts(reports, S("stockLeavesOut")),
         QStringList{S("Stock at cost and at sale price leave out the expired stock: Rs 840 in 1 batch.")});
    SAME(value(reports, S("Low stock")), S("1"));
    SAME(note(reports, S("Low stock")), S("2 out of stock"));

    // --- Inventory ----------------------------------------------------------------------------
    auto* inventory = app->open<InventoryScreen>(PageId::inventory);
    QVERIFY2(inventory, qPrintable(app->lastMiss()));
    settle(inventory);
    StockSummaryStrip* strip = nullptr;
    QTRY_VERIFY((strip = inventory->findChild<StockSummaryStrip*>()));
    const QList<QPair<QString, QString>> cards = strip->cards();
    QVERIFY(cards.contains(qMakePair(S("Stock value"), Fmt::moneyWhole(sellable, S("Rs")))));
    SAME(texts(strip, S("figureLine")).value(0), S("at cost, leaves out Rs 840 expired"));
    QVERIFY(cards.contains(qMakePair(S("Low stock"), S("1"))));
    QVERIFY(cards.contains(qMakePair(S("Out of stock"), S("2"))));
    // The low-stock tab lists the medicines to reorder, each kind under its own count: those out
    // of stock with the crossed-out cart, then those running low.
    QTRY_VERIFY(!shown<AppCard>(inventory, S("lowRow")).isEmpty());
    SAME(shown<AppCard>(inventory, S("lowRow")).size(), 3);
    SAME(texts(inventory, S("outHeading")), QStringList{S("Out of stock (2)")});
    SAME(texts(inventory, S("lowHeading")), QStringList{S("Low stock (1)")});
    readsWhole("Inventory");
    QStringList rows;
    for (AppCard* row : shown<AppCard>(inventory, S("lowRow")))
      rows << row->findChild<TwoLine*>()->titleLabel()->text() + S(" ") + row->findChild<IconBadge*>(S("lowBadge"))->icon() +
                  (row->findChild<QPushButton*>(S("reorder")) ? S(" Reorder") : QString());
    SAME(rows, (QStringList{S("Brufen cart_off Reorder"), S("Disprin cart_off Reorder"), S("Calpol warning Reorder")}));
    // All the batches, the expired one among them, at cost: what the books hold.
    inventory->showTab(InventoryScreen::allBatches);
    settle(inventory);
    TotalBar* batches = nullptr;
    QTRY_VERIFY((batches = shown<TotalBar>(inventory->tabs()->currentWidget(), S("batchTotal")).value(0)));
    SAME(batches->labelLabel()->text(), S("3 batches"));
    const QString allAtCost = batches->valueLabel()->text();
    readsWhole("All batches");
    SAME(allAtCost, Fmt::money(Repo::round2(sellable + expired), S("Rs")) + S(" at cost"));
    // The expired batches' tab holds what the stock value says it leaves out.
    inventory->showTab(InventoryScreen::expired);
    settle(inventory);
    TotalBar* expiredTotal = nullptr;
    QTRY_VERIFY((expiredTotal = shown<TotalBar>(inventory->tabs()->currentWidget(), S("batchTotal")).value(0)));
    SAME(expiredTotal->labelLabel()->text(), S("1 batch"));
    SAME(expiredTotal->valueLabel()->text(), Fmt::money(expired, S("Rs")) + S(" at cost"));
    readsWhole("Expired batches");

    // --- Customers and suppliers --------------------------------------------------------------
    auto* customers = app->open<CustomersScreen>(PageId::customers);
    QVERIFY2(customers, qPrintable(app->lastMiss()));
    settle(customers);
    if (!wide) {
      TotalBar* owed = nullptr;
      QTRY_VERIFY((owed = shown<TotalBar>(customers, S("customerTotals")).value(0)));
      SAME(owed->valueLabel()->text(), S("Udhaar Rs 2,248"));
      SAME(texts(customers, S("customerAdvances")), QStringList{S("Advances Rs 355")});
    }
    readsWhole("Customers");
    auto* suppliers = app->open<SuppliersScreen>(PageId::suppliers);
    QVERIFY2(suppliers, qPrintable(app->lastMiss()));
    settle(suppliers);
    TotalBar* owe = nullptr;
    QTRY_VERIFY((owe = shown<TotalBar>(suppliers, S("supplierTotals")).value(0)));
    SAME(owe->valueLabel()->text(), S("You owe Rs 12,060"));
    SAME(texts(suppliers, S("supplierAdvances")), QStringList{S("Advances Rs 300")});
    readsWhole("Suppliers");
    QStringList supplierRows;
    for (AppCard* row : shown<AppCard>(suppliers, S("supplierRow"))) {
      QWidget* balance = row->findChild<QWidget*>(S("balance"));
      auto* pill = qobject_cast<Pill*>(balance);
      auto* label = qobject_cast<QLabel*>(balance);
      supplierRows << row->findChild<TwoLine*>()->titleLabel()->text() + S(": ") +
                          (pill ? pill->shownText() : label ? label->text() : QString());
    }
    SAME(supplierRows, (QStringList{S("Medico: Advance Rs 300"), S("Shifa Traders: Owe Rs 12,060")}));

    // --- the books ----------------------------------------------------------------------------
    auto* books = app->open<AccountsScreen>(PageId::overview);
    QVERIFY2(books, qPrintable(app->lastMiss()));
    settle(books);
    QTRY_VERIFY(books->findChild<StatTile*>(S("tileStock")));
    const auto stat = [&](const char* name) { return books->findChild<StatTile*>(S(name)); };
    // The books' figures net the advances, and are named as nets: the udhaar is Home's, less them.
    SAME(stat("tileReceivable")->labelLabel()->text(), S("Customers udhaar, net"));
    SAME(stat("tileReceivable")->valueLabel()->text(), S("Rs 1,893"));
    SAME(stat("tilePayable")->labelLabel()->text(), S("Suppliers payable, net"));
    SAME(stat("tileReceivable")->noteLabel()->text(), S("As at ") + Fmt::date(S("2026-03-20")));
    SAME(stat("tilePayable")->valueLabel()->text(), S("Rs 11,760"));
    SAME(stat("tilePayable")->noteLabel()->text(), S("As at ") + Fmt::date(S("2026-03-20")));
    SAME(stat("tileStock")->valueLabel()->text() + S(" at cost"), allAtCost);
    // Each figure of the books says what it nets or holds.
    SAME(texts(books, S("receivableNets")), QStringList{S("Customers: udhaar Rs 2,248 less advances Rs 355.")});
    SAME(texts(books, S("payableNets")), QStringList{S("Suppliers: payable Rs 12,060 less advances Rs 300.")});
    SAME(texts(books, S("stockHolds")), QStringList{S("Stock at cost includes Rs 840 of expired stock.")});
    SAME(stat("tileStock")->noteLabel()->text(), S("As at ") + Fmt::date(S("2026-03-20")));
    readsWhole("the books");
    toEnd(books);
    readsWhole("the books, at their end");
    auto* check = books->findChild<BooksCheck*>();
    QVERIFY(check);
    const QStringList checked = check->shownTexts();
    SAME(checked.count(S("Matches")), 3);
    for (const char* line : {"Stock at cost", "These figures are after Rs 355 of advances.",
                             "These figures are after Rs 300 of advances.", "Both include Rs 840 of expired stock."})
      if (!checked.contains(S(line))) faults << S("the books check: no \"%1\" in %2").arg(S(line), shownAs(checked));
    for (const QString& f : std::as_const(faults)) qWarning("%s", qPrintable(f));
    QVERIFY2(faults.isEmpty(), qPrintable(S("%1 figures disagree (each told above)").arg(faults.size())));
  }
};

QTEST_MAIN(TstShopFigures)
#include "tst_shop_figures.moc"
