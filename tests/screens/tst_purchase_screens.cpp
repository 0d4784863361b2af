/*
 * Drives the purchases list, its period chips and the purchase detail page inside a running
 * program window, and compares the texts, requests and rows they show with fixed expectations.
 * Every test calls start() first, which builds the window and signs in; records then go in through
 * Seed, and the page under test is opened from the menu, by its record id or straight over the
 * shell. Tests about periods and rights hand the list a fake source, so they can read what was
 * asked without any stored rows. After each test cleanup() drops the window, empties the fake and
 * puts English back, because the language setting is shared by the whole run.
 */
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "core/data_bus.h"
#include "core/fmt.h"
#include "core/lang.h"
#include "screens/accounts/ledger_screen.h"
#include "screens/shared/no_access_page.h"
#include "screens/nav/pages.h"
#include "screens/purchases/day_range.h"
#include "screens/purchases/purchase_detail_screen.h"
#include "screens/purchases/purchases_screen.h"
#include "screens/purchases/purchase_form_screen.h"
#include "services/api_client.h"
#include "support/clip_check.h"
#include "support/future_wait.h"
#include "support/app_window.h"
#include "support/seed.h"
#include "widgets/badges/pill.h"
#include "widgets/badges/web_tag.h"
#include "widgets/dialogs/confirm_dialog.h"
#include "widgets/dialogs/date_range_dialog.h"
#include "widgets/feedback/async_view.h"
#include "widgets/feedback/empty_state.h"
#include "widgets/layout/app_card.h"
#include "widgets/paging/paged_view.h"
#include "widgets/tables/web_list_row.h"
#include "widgets/text/clamp_label.h"
#include "widgets/text/elide_label.h"
#include "widgets/text/two_line.h"
#include "widgets/theme/app_theme.h"
#include "widgets/tiles/info_row.h"
#include "widgets/tiles/total_bar.h"
#include "widgets/tiles/web_total.h"

#include <QCalendarWidget>

namespace {
// The macro takes no parameters, so S("x") turns into QStringLiteral("x"). Its argument has to be
// a literal; a QString variable or a joined text will not compile.
#define S QStringLiteral

// A page source that answers every request with no rows and keeps what was asked.
struct FakePurchases {
  // Kept in the order asked, so last() is the newest request and a grown size is the proof that
  // another one was made.
  QList<Query> queries;
  // The returned function holds a pointer to this object, not a copy of it. It ignores both ints
  // and hands back a future that is already finished, so an answer never waits for a server.
  PurchasesScreen::Source source() {
    return [this](const Query& q, int, int) {
      queries << q;
      return QtFuture::makeReadyFuture(PageResult::from(Row{{"rows", QVariantList()}, {"total", 0}}, 0));
    };
  }
};

// The medicines of the examples: Panadol by the tablet only, Augmentin in boxes of 10 strips of
// 10 tablets.
QString tablets() { return Seed::medicine(S("Panadol")); }
// Both sizes count tablets, not the next smaller pack: a box is 100 tablets and a strip 10, which
// makes 100 / 10 = 10 strips to the box.
QString boxed() {
  return Seed::medicine(S("Augmentin"), 3.2,
                        {{"pack_unit", "Box"}, {"pack_size", 100}, {"strip_unit", "Strip"}, {"strip_size", 10}});
}
}  // namespace

// Qt Test runs each private slot as a test, once for every row its partner ending in _data adds,
// and cleanup() after each of these runs. The helpers stand outside the slots section so that they
// are not taken for tests.
class TstPurchaseScreens : public QObject {
  Q_OBJECT
  std::unique_ptr<AppWindow> app;
  // Lives past the program's window: a page the window still holds may ask it for rows while
  // the window closes.
  FakePurchases fake;

  // The program at this size, its owner signed in, or a cashier with these rights.
  void start(QSize size = QSize(420, 600), const QVariantList& cashierRights = {}) {
    app = std::make_unique<AppWindow>(size);
    // The list stays empty when a test names no rights, and the empty list is what asks for the
    // owner. Any entry, such as "sales", makes it a cashier with just those rights.
    QStringList rights;
    for (const QVariant& r : cashierRights) rights << r.toString();
    QVERIFY2(app->signInWithRights(rights), qPrintable(app->lastMiss()));
  }

  // The purchases page, as the side menu opens it.
  PurchasesScreen* openList() {
    auto* list = app->open<PurchasesScreen>(PageId::purchases);
    // QVERIFY2 leaves its function with a plain return, which does not compile in one that returns
    // a value. The lambda returns nothing, so the check can stand here; when it fails, the lambda
    // ends and the test is marked as failed.
    [&] { QVERIFY2(list, qPrintable(app->lastMiss())); }();
    return list;
  }

  // Opens the detail page by record id and comes back once its view holds data, so callers may
  // read line texts, rows and buttons without a wait of their own.
  PurchaseDetailScreen* openDetail(const QString& uid) {
    auto* page = app->open<PurchaseDetailScreen>(PageId::purchase, PageArgs::record(uid));
    [&] {
      QVERIFY2(page, qPrintable(app->lastMiss()));
      QTRY_VERIFY(page->view()->hasData());
    }();
    return page;
  }

  // Karachi Traders' purchase still owing 0.01, and a fully paid one without supplier.
  void seedTwo() {
    // The order of seeding fixes the numbers the tests expect: the supplier's purchase becomes
    // P-00001 and the other P-00002. The second is also an hour later, so it stands first in the
    // list.
    const QString med = tablets();
    const QString karachi = Seed::supplier(S("Karachi Traders"), S("0300-1234567"));
    // One tablet at 10.01 with 10 paid leaves 0.01 owing. The purchase below is 10 x 2.5 = 25 with
    // 25 paid, so nothing is left, and it has no invoice number of its own.
    Seed::purchase(karachi, Seed::day(0) + S(" 09:00:00"), 10, {{med, 1, 10.01}}, S("INV-7"));
    Seed::purchase({}, Seed::day(0) + S(" 10:00:00"), 25, {{med, 10, 2.5}});
  }

private slots:
  void cleanup() {
    // Members are destroyed in reverse order of declaration, which would take fake before app.
    // Resetting app here, after every test, is what makes the window go first.
    app.reset();
    fake = {};
    // Lang is one object for the whole run and outlives the window. Without this a test that ended
    // in Roman Urdu would leave the next one comparing English texts with translated ones; the
    // wait makes sure the change is complete.
    Lang::instance().set(S("en")).waitForFinished();
  }

  // --- periods --------------------------------------------------------------------------------

  // The list starts on This month; a chip's period goes into the request, All with open ends.
  void periodsReachTheRequest_data() {
    QTest::addColumn<QDate>("today");
    // An index into dayRangePresets(), which the chips follow in the same order: 1 is This week, 2
    // is This month and 3 is All.
    QTest::addColumn<int>("chip");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    // A week begins on Monday and runs up to today, not to its end. On Monday 10 March it is that
    // single day; on Sunday 16 March it still begins on the 10th, so Sunday closes a week and does
    // not open one.
    QTest::newRow("this week on a Monday") << QDate(2025, 3, 10) << 1 << "2025-03-10" << "2025-03-10";
    QTest::newRow("this week on a Sunday") << QDate(2025, 3, 16) << 1 << "2025-03-10" << "2025-03-16";
    QTest::newRow("this month on the 1st") << QDate(2025, 6, 1) << 2 << "2025-06-01" << "2025-06-01";
    QTest::newRow("all") << QDate(2025, 6, 15) << 3 << "" << "";
  }
  void periodsReachTheRequest() {
    QFETCH(QDate, today);
    QFETCH(int, chip);
    start();
    // The day has to be fixed before the page is built, because the page works out its first
    // period, This month, from today and sends it off by itself.
    Seed::fixToday(today);
    auto* screen = app->show(new PurchasesScreen(fake.source()), PageId::purchases);
    QTRY_VERIFY(!fake.queries.isEmpty());
    QCOMPARE(screen->range().label(), S("This month"));
    const QString day = today.toString(S("yyyy-MM-dd"));
    // The 01 in the format is plain text, not a field, so 2025-03-16 gives 2025-03-01, the first
    // of the same month.
    QCOMPARE(fake.queries.last().value(S("from")), today.toString(S("yyyy-MM-01")));
    QCOMPARE(fake.queries.last().value(S("to")), day);
    // Away from the start first, so that pressing This month is a change of period.
    screen->setRange(DayRange::today());
    QTRY_COMPARE(fake.queries.last().value(S("from")), day);
    // Only the count tells that the click made a request, since the dates may be the same as
    // before. On Monday 10 March both Today and This week begin on 2025-03-10, so waiting for a
    // new "from" would prove nothing.
    const qsizetype before = fake.queries.size();
    QTest::mouseClick(screen->rangeChips()->chips().at(chip), Qt::LeftButton);
    QTRY_VERIFY(fake.queries.size() > before);
    QCOMPARE(screen->range().label(), dayRangePresets().at(chip).label());
    const Query q = fake.queries.last();
    // The whole list of keys is compared, not only the two dates, so a filter added to or dropped
    // from the request fails here until the expectation is changed with it.
    QCOMPARE(q.keys(), (QStringList{"from", "q", "supplier", "to"}));
    QTEST(q.value(S("from")), "from");
    QTEST(q.value(S("to")), "to");
    QCOMPARE(q.value(S("supplier")), QString());
  }

  // All carries no days, so the picker opens on nothing; it reaches back ten years to today.
  void pickerReachesTenYearsBack() {
    start();
    Seed::fixToday(QDate(2025, 6, 15));
    QList<DayRange> seen;
    const QList<DayRange> presets = dayRangePresets();
    // An open end is an invalid QDate, and its text form is empty. That empty text is what the
    // request carries for All.
    QVERIFY(!presets.last().from().isValid() && !presets.last().to().isValid());
    QCOMPARE(presets.last().fromYmd(), QString());
    QWidget window;
    // The chips are a child of the window on the stack and are deleted with it. The callback
    // writes into `seen`, which is declared earlier and so outlives both.
    auto* chips = new DayRangeChips(presets.last(), presets, [&seen](const DayRange& r) { seen << r; }, &window);
    window.show();
    // Opens the picker and returns while it is still up, which is why picker() can be read on the
    // next line.
    chips->_custom();
    DateRangeDialog* picker = chips->picker();
    QVERIFY(picker);
    // Ten years back means the first of January of that year: 2025 - 10 = 2015, so 1 January 2015
    // and not 15 June 2015. No day after today can be chosen.
    QCOMPARE(picker->calendar()->minimumDate(), QDate(2015, 1, 1));
    QCOMPARE(picker->calendar()->maximumDate(), QDate(2025, 6, 15));
    QVERIFY(!picker->from().isValid());
    // The first pick sets the start and the second the end. Neither reports anything; the callback
    // runs once, when OK is pressed.
    picker->pick(QDate(2024, 12, 20));
    picker->pick(QDate(2025, 1, 5));
    QTest::mouseClick(picker->okButton(), Qt::LeftButton);
    QCOMPARE(seen.size(), 1);
    // Last year's day with its year, this year's without.
    QCOMPARE(seen.last().label(), S("20 Dec 2024 to 05 Jan"));
    QCOMPARE(seen.last().fromYmd(), S("2024-12-20"));
    // The sales chips keep their five years.
    RangeChips sales(DateRangeChoice::allTime(), DateRangeChoice::standard(), {});
    sales._custom();
    QCOMPARE(sales.picker()->calendar()->minimumDate(), QDate(2020, 1, 1));
    sales.picker()->reject();
  }

  // --- the list -------------------------------------------------------------------------------

  void countsSayOneAtBothWidths_data() {
    QTest::addColumn<int>("width");
    QTest::newRow("narrow") << 420;
    QTest::newRow("wide") << 1366;
  }
  void countsSayOneAtBothWidths() {
    QFETCH(int, width);
    start(QSize(width, 820));
    // Four tablets at 2.5 with nothing paid make 10, so the narrow bar's total and the wide page's
    // payable tile both read Rs 10.
    Seed::purchase({}, Seed::day(0) + S(" 09:00:00"), 0, {{tablets(), 4, 2.5}});
    PurchasesScreen* screen = openList();
    QTRY_VERIFY(screen->list()->result().has_value());
    // The page has two layouts, and the test's widths of 420 and 1366 fall one into each. The
    // narrow one sums up in a single TotalBar, the wide one in WebTotal tiles found by object
    // name.
    if (width < 900) {
      QCOMPARE(shown<TotalBar>(screen).size(), 1);
      QCOMPARE(shown<TotalBar>(screen).first()->labelLabel()->text(), S("1 purchase"));
      QCOMPARE(shown<TotalBar>(screen).first()->valueLabel()->text(), S("Rs 10"));
    } else {
      auto* tile = screen->findChild<WebTotal*>(S("tilePurchases"));
      QVERIFY(tile);
      QCOMPARE(tile->noteLabel()->text(), S("1 bill"));
      QCOMPARE(screen->findChild<WebTotal*>(S("tilePayable"))->valueLabel()->text(), S("Rs 10"));
    }
  }

  // The payable tile counts what is still to pay on the bills listed, and says so: what the
  // suppliers page says the shop owes them holds their opening balances too.
  void thePayableSaysWhatItCounts() {
    start(QSize(1366, 820));
    // The supplier starts with 500 already owed, and the purchase below adds 4 x 2.5 = 10. The
    // tile must read 10, the bills alone, while the suppliers page reads 500 + 10 = 510.
    const QString karachi = Seed::supplier(S("Karachi Traders"), S("0300-1234567"), 500);
    Seed::purchase(karachi, Seed::day(0) + S(" 09:00:00"), 0, {{tablets(), 4, 2.5}});
    PurchasesScreen* screen = openList();
    QTRY_VERIFY(screen->list()->result().has_value());
    auto* payable = screen->findChild<WebTotal*>(S("tilePayable"));
    QVERIFY(payable);
    QCOMPARE(payable->valueLabel()->text(), S("Rs 10"));
    QCOMPARE(payable->noteLabel()->text(), S("still to pay on these bills"));
    QVERIFY2(app->openMenuEntry(S("Suppliers")), qPrintable(app->lastMiss()));
    auto* owed = app->find<TotalBar>(S("supplierTotals"));
    QVERIFY2(owed, qPrintable(app->lastMiss()));
    QCOMPARE(owed->valueLabel()->text(), S("You owe Rs 510"));
  }

  // Owing 0.01 is owing; nothing owed reads Paid; a purchase without supplier says so.
  void rowsTellDueAndSupplier_data() {
    QTest::addColumn<int>("width");
    QTest::newRow("narrow") << 420;
    QTest::newRow("wide") << 1366;
  }
  void rowsTellDueAndSupplier() {
    QFETCH(int, width);
    start(QSize(width, 820));
    seedTwo();
    PurchasesScreen* screen = openList();
    QStringList rows;
    if (width < 900) {
      // Waits for both rows before reading, because they arrive after the page is shown. Each row
      // is then joined into one text, so that a failure prints title, description and due mark
      // together.
      QTRY_COMPARE(shown<TwoLine>(screen, S("purchaseText")).size(), 2);
      for (TwoLine* t : shown<TwoLine>(screen, S("purchaseText")))
        rows << t->titleLabel()->text() + S(" | ") + t->descriptionLabel()->text() + S(" | ") +
                    t->findChild<Pill*>(S("purchaseDue"))->shownText();
      // Newest first. A purchase without an invoice number shows its own number in that place,
      // hence "Inv P-00002", while the other shows the supplier's "Inv INV-7".
      QCOMPARE(rows, (QStringList{S("P-00002 · No supplier | 15 Jun 2025 · Inv P-00002 · 10 Tablet x Panadol | Paid"),
                                  S("P-00001 · Karachi Traders | 15 Jun 2025 · Inv INV-7 · 1 Tablet x Panadol | Due Rs 0.01")}));
    } else {
      QTRY_COMPARE(shown<WebListRow>(screen, S("purchaseRow")).size(), 2);
      for (WebListRow* r : shown<WebListRow>(screen, S("purchaseRow")))
        rows << r->titleLabel()->text() + S(" | ") + r->subtitleLabel()->text() + S(" | ") +
                    r->findChild<WebTag*>(S("purchaseDue"))->shownText();
      // Its own number is not said twice on the wide row.
      QCOMPARE(rows, (QStringList{S("No supplier | P-00002 · 15 Jun · 10 Tablet x Panadol | Paid"),
                                  S("Karachi Traders | P-00001 · 15 Jun · Bill INV-7 · 1 Tablet x Panadol | Rs 0.01")}));
      // The tile adds up what is owing on the listed rows, 0.01 + 0, and does not round the
      // hundredth away.
      QCOMPARE(screen->findChild<WebTotal*>(S("tilePayable"))->valueLabel()->text(), S("Rs 0.01"));
    }
  }

  void accessAndAddButton_data() {
    QTest::addColumn<QVariantList>("perms");
    QTest::addColumn<bool>("listed");
    QTest::addColumn<bool>("canAdd");
    QTest::newRow("no purchases") << QVariantList{"sales"} << false << false;
    // The add right of another area is given on purpose: "sales.add" must not bring up the button
    // for adding purchases.
    QTest::newRow("read only") << QVariantList{"purchases", "sales.add"} << true << false;
    QTest::newRow("may add") << QVariantList{"purchases", "purchases.add"} << true << true;
  }
  void accessAndAddButton() {
    QFETCH(QVariantList, perms);
    QFETCH(bool, listed);
    QFETCH(bool, canAdd);
    start(QSize(420, 600), perms);
    auto* screen = app->show(new PurchasesScreen(fake.source()), PageId::purchases);
    // Lets waiting events run before the checks. That no request was made cannot be waited for, so
    // the page first gets its chance to make one.
    runQueued();
    QCOMPARE(shown<NoAccessPage>(screen).size(), listed ? 0 : 1);
    // Without the right the page must not ask for rows at all; showing the no-access page over a
    // list that was fetched anyway would fail here.
    QCOMPARE(fake.queries.isEmpty(), !listed);
    QCOMPARE(screen->addButton() != nullptr, canAdd);
    if (!canAdd) return;
    QVERIFY(screen->addButton()->isVisible());
    QTest::mouseClick(screen->addButton(), Qt::LeftButton);
    QTRY_VERIFY(qobject_cast<PurchaseFormScreen*>(app->pageOverShell()));
  }

  // --- the detail -----------------------------------------------------------------------------

  void lineTexts_data() {
    QTest::addColumn<bool>("box");
    QTest::addColumn<double>("qty");
    QTest::addColumn<int>("pack");
    QTest::addColumn<QString>("batchNo");
    QTest::addColumn<QString>("expiry");
    QTest::addColumn<QString>("text");
    // With a pack of 1 there are no levels to split into, so the quantity and both prices are
    // given by the tablet.
    QTest::newRow("one level") << false << 100.0 << 1 << "B12" << "2026-03-05"
                               << "100 Tablet x Rs 2.50 · sell Rs 3.20 · Batch B12 · Exp 05 Mar 2026";
    // 300 tablets fill 300 / 100 = 3 boxes with nothing over, so prices are given per box: 2.5 x
    // 100 = 250 and 3.2 x 100 = 320.
    QTest::newRow("whole boxes") << true << 300.0 << 100 << "B12" << "2026-03-05"
                                 << "3 Box x Rs 250 · sell Rs 320 per Box · Batch B12 · Exp 05 Mar 2026";
    // 250 tablets are 2 boxes and 50 over, which make 50 / 10 = 5 strips. As the boxes do not come
    // out even, the total in tablets follows and prices stay per tablet. An empty batch reads "-",
    // an empty expiry "No expiry".
    QTest::newRow("split over levels") << true << 250.0 << 100 << "" << ""
                                       << "2 Box + 5 Strip, 250 Tablet x Rs 2.50 · sell Rs 3.20 per Tablet · Batch - · No expiry";
    // Less than one box, so the box level is left out instead of being written as "0 Box". The
    // total in tablets is still added.
    QTest::newRow("split into one level") << true << 20.0 << 100 << "B3" << ""
                                          << "2 Strip, 20 Tablet x Rs 2.50 · sell Rs 3.20 per Tablet · Batch B3 · No expiry";
  }
  void lineTexts() {
    QFETCH(bool, box);
    QFETCH(double, qty);
    QFETCH(int, pack);
    QFETCH(QString, batchNo);
    QFETCH(QString, expiry);
    start();
    const QString med = box ? boxed() : tablets();
    // A line is medicine, quantity, cost, sell price, pack size, batch and expiry. Quantity and
    // both prices count in tablets, whatever pack the line is shown in.
    const QString p = Seed::purchase({}, Seed::day(0) + S(" 09:00:00"), 0, {{med, qty, 2.5, 3.2, pack, batchNo, expiry}});
    PurchaseDetailScreen* page = openDetail(p);
    QFETCH(QString, text);
    QCOMPARE(page->lineTexts(), QStringList{text});
  }

  void headerCard_data() {
    QTest::addColumn<bool>("supplier");
    QTest::addColumn<double>("paid");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("payableTone");
    // Ten tablets at 2.5 make 25, and 24.99 paid leaves 0.01. That one hundredth is already enough
    // for the warning colour.
    QTest::newRow("supplier, owing 0.01")
        << true << 24.99
        << QStringList{"Purchase=P-00001", "Date=15 Jun 2025", "Supplier=Karachi Traders", "Phone=0300-1234567",
                       "Invoice no=INV-7", "Note=Second shelf", "Total=Rs 25", "Paid=Rs 24.99", "Payable=Rs 0.01"}
        << int(Tone::warn);
    // Without a supplier the Phone row is left out altogether, while the Supplier row stays and
    // says so.
    QTest::newRow("no supplier, paid")
        << false << 25.0
        << QStringList{"Purchase=P-00001", "Date=15 Jun 2025", "Supplier=No supplier", "Invoice no=INV-7",
                       "Note=Second shelf", "Total=Rs 25", "Paid=Rs 25", "Payable=Rs 0"}
        << int(Tone::ok);
  }
  void headerCard() {
    QFETCH(bool, supplier);
    QFETCH(double, paid);
    QFETCH(int, payableTone);
    start();
    const QString karachi = supplier ? Seed::supplier(S("Karachi Traders"), S("0300-1234567")) : QString();
    const QString p = Seed::purchase(karachi, Seed::day(0) + S(" 09:00:00"), paid, {{tablets(), 10, 2.5}}, S("INV-7"),
                                     S("Second shelf"));
    PurchaseDetailScreen* page = openDetail(p);
    QStringList rows;
    for (const auto& [label, value] : page->infoRows()) rows << label + QLatin1Char('=') + value;
    QTEST(rows, "rows");
    // The payable row is found by its place: it is the last InfoRow, as it is the last entry of
    // the expected rows. A row added after it would have its colour checked instead.
    InfoRow* payable = page->findChildren<InfoRow*>(S("infoRow")).last();
    QCOMPARE(payable->valueLabel()->palette().color(QPalette::WindowText), AppTheme::toneInk(Tone(payableTone)));
  }

  // A purchase of which one unit was sold stays, with the shop's reason said.
  void deleteAfterASaleIsRefused() {
    start();
    const QString med = tablets();
    const QString p = Seed::purchase({}, Seed::day(0) + S(" 09:00:00"), 0, {{med, 100, 2.5}});
    // Takes one tablet out of the very batch this purchase brought in, booked as a sale. From then
    // on 99 of the 100 are left and the purchase can no longer be undone.
    Seed::move(med, Seed::purchaseBatch(p), -1, S("sale"));
    PurchaseDetailScreen* page = openDetail(p);
    QVERIFY(page->deleteButton());
    QTest::mouseClick(page->deleteButton(), Qt::LeftButton);
    QTRY_VERIFY(app->dialog<ConfirmDialog>());
    QTest::mouseClick(app->dialog<ConfirmDialog>()->confirmButton(), Qt::LeftButton);
    QTRY_COMPARE(app->toastText(),
                 S("Some of this stock has already been sold or adjusted, so the purchase cannot be deleted"));
    QVERIFY(app->toastIsError());
    // After the refusal the page must be usable as before: still on top, no longer busy deleting
    // and its button enabled. The count below asks the database itself, so a row removed behind
    // the message would be noticed.
    QCOMPARE(app->pageOverShell(), static_cast<QWidget*>(page));
    QVERIFY(!page->deleting());
    QVERIFY(page->deleteButton()->isEnabled());
    QCOMPARE(Seed::count(S("SELECT COUNT(*) FROM purchases")), 1);
    // It follows the shop's data again.
    const int loads = page->view()->generation();
    DataBus::instance().bump();
    QTRY_VERIFY(page->view()->generation() != loads);
  }

  // A deleted purchase leaves its list at once, without being asked for again.
  void deleteFromTheList() {
    start();
    seedTwo();
    PurchasesScreen* list = openList();
    QTRY_COMPARE(shown<AppCard>(list, S("purchaseCard")).size(), 2);
    // The first card is the newest purchase, P-00002, so P-00001 is the one that has to remain at
    // the end.
    QTest::mouseClick(shown<AppCard>(list, S("purchaseCard")).first(), Qt::LeftButton);
    QTRY_VERIFY(qobject_cast<PurchaseDetailScreen*>(app->pageOverShell()));
    auto* page = qobject_cast<PurchaseDetailScreen*>(app->pageOverShell());
    QTRY_VERIFY(page->deleteButton());
    const int loads = page->view()->generation();
    // Starts as true so that the check below also fails when the deleted signal never comes. The
    // slot looks at the view at the moment of the signal, while the page is still there to be
    // read.
    bool reloaded = true;
    connect(page, &PurchaseDetailScreen::deleted, this,
            [&] { reloaded = page->view()->generation() != loads || page->view()->error().has_value(); });
    QTest::mouseClick(page->deleteButton(), Qt::LeftButton);
    QTRY_VERIFY(app->dialog<ConfirmDialog>());
    QTest::mouseClick(app->dialog<ConfirmDialog>()->confirmButton(), Qt::LeftButton);
    QTRY_COMPARE(app->pageOverShell(), static_cast<QWidget*>(list));
    QVERIFY(!reloaded);
    QCOMPARE(app->toastText(), S("Purchase deleted."));
    QTRY_COMPARE(shown<AppCard>(list, S("purchaseCard")).size(), 1);
    QCOMPARE(shown<TwoLine>(list, S("purchaseText")).first()->titleLabel()->text(), S("P-00001 · Karachi Traders"));
  }

  // Supplier pages and the books open a purchase as this page.
  void otherAreasOpenThePurchase() {
    start();
    const QString p = Seed::purchase({}, Seed::day(0) + S(" 09:00:00"), 0, {{tablets(), 1, 2.5}});
    QWidget* from = app->open(PageId::suppliers);
    QVERIFY2(from, qPrintable(app->lastMiss()));
    // Goes through the same call another area's page makes, with the suppliers page as the asking
    // widget, instead of building the detail page by hand.
    Pages::open(from, PageId::purchase, PageArgs::record(p));
    QTRY_VERIFY(qobject_cast<PurchaseDetailScreen*>(app->pageOverShell()));
    QCOMPARE(qobject_cast<PurchaseDetailScreen*>(app->pageOverShell())->uid(), p);
    QVERIFY(canOpenSource(Row{{"ref_type", "purchase"}, {"ref_uid", p}}));
  }

  // --- looks ----------------------------------------------------------------------------------

  void listNothingClipped() {
    start();
    seedTwo();
    // Adds what is most likely to be cut: two items in one row, a split pack, a four-digit
    // quantity and a long invoice number.
    Seed::purchase({}, Seed::day(-1) + S(" 18:00:00"), 0, {{boxed(), 250, 2.5, 3.2, 100}, {tablets(), 1000, 1.25}},
                   S("A-17-LONG-INVOICE-NUMBER"));
    PurchasesScreen* list = openList();
    QTRY_VERIFY(list->list()->result().has_value());
    CHECK_NO_CLIPPED_TEXT(list);
  }

  // At a phone's width every period chip reads whole, with no sideways scroll bar under the row.
  void periodChipsReadWholeAtAPhonesWidth_data() {
    QTest::addColumn<QString>("lang");
    QTest::newRow("English") << "en";
    QTest::newRow("Roman Urdu") << "ur";
  }
  void periodChipsReadWholeAtAPhonesWidth() {
    QFETCH(QString, lang);
    start();
    // The language is set before the list is opened, so the chips are laid out with that
    // language's texts from the start.
    Lang::instance().set(lang).waitForFinished();
    PurchasesScreen* list = openList();
    QTRY_VERIFY(list->list()->result().has_value());
    DayRangeChips* chips = list->rangeChips();
    QVERIFY(chips);
    QTRY_VERIFY(chips->isVisible());
    QVERIFY(!chips->horizontalScrollBar()->isVisible());
    QList<QPushButton*> all = chips->chips();
    // The chip for a period of one's own is not part of chips(), so it is added by hand; it must
    // fit the row as well.
    all << chips->customChip();
    for (QPushButton* chip : all) {
      // The chip's rectangle in the coordinates of the row. One that is scrolled or pushed out has
      // an edge beyond the row's rectangle, and contains() is false even if a single pixel is
      // outside.
      const QRect seen(chip->mapTo(chips, QPoint(0, 0)), chip->size());
      QVERIFY2(chips->rect().contains(seen), qPrintable(chip->text()));
    }
  }

  void detailNothingClipped() {
    start();
    const QString karachi = Seed::supplier(S("Karachi Traders and Pharma Distributors"), S("0300-1234567"));
    // A long supplier name, a split pack, a second item and a long note put every part of the page
    // that holds free text under strain at once.
    const QString p = Seed::purchase(karachi, Seed::day(0) + S(" 09:00:00"), 100,
                                     {{boxed(), 250, 2.5, 3.2, 100, S("B12"), S("2026-03-05")}, {tablets(), 100, 2.5, 3.2}},
                                     S("INV-7"), S("Delivered late; two boxes dented but usable"));
    CHECK_NO_CLIPPED_TEXT(openDetail(p));
  }
};

// Supplies main() with an application object and runs the class above. The moc file is included
// after it because a class with Q_OBJECT declared in a source file needs its generated code in the
// same unit.
QTEST_MAIN(TstPurchaseScreens)
#include "tst_purchase_screens.moc"
