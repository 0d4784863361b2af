/*
 * Drives the inventory page, the batch sheet with its write-off and count dialogs, and the near
 * expiry page, and compares what they show and store with literal texts and figures. Some tests
 * build a card straight from a hand-made Row; the others seed medicines and batches, open a page
 * or sheet, press its buttons and then read the toast, the widgets and the stock_moves table. A
 * test signs in first, since that creates the window held in app, then seeds, then opens the page,
 * so that the page loads the seeded rows. Session, Lang and ApiClient are shared instances that
 * the helpers reach directly. Expected dates are fixed texts, with 15 June 2025 as the day the
 * tests run on.
 */
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QScrollBar>
#include <QScrollArea>

#include "core/lang.h"
#include "data/repo/stock.h"
#include "screens/stock/batch_actions.h"
#include "screens/stock/batch_tile.h"
#include "screens/stock/batches_view.h"
#include "screens/stock/inventory_screen.h"
#include "screens/stock/medicine_rows.h"
#include "screens/stock/move_tile.h"
#include "screens/stock/near_expiry_screen.h"
#include "services/api_client.h"
#include "services/session.h"
#include "support/clip_check.h"
#include "support/look_check.h"
#include "support/shown_texts.h"
#include "support/future_wait.h"
#include "support/app_window.h"
#include "support/seed.h"
#include "widgets/badges/icon_badge.h"
#include "widgets/badges/pill.h"
#include "widgets/dialogs/sheet_dialog.h"
#include "widgets/feedback/empty_state.h"
#include "widgets/feedback/error_view.h"
#include "widgets/feedback/live_view.h"
#include "widgets/forms/filter_chips_row.h"
#include "widgets/forms/search_field.h"
#include "widgets/layout/app_card.h"
#include "widgets/paging/paged_list.h"
#include "widgets/text/clamp_label.h"
#include "widgets/text/drawn_text.h"
#include "widgets/text/elide_label.h"
#include "widgets/text/two_line.h"
#include "widgets/theme/app_theme.h"
#include "widgets/tiles/total_bar.h"

// moveCards and medicineRows carry a Tone in their data tables, and addColumn and QFETCH work
// through Qt's meta type system. The macro specialises a Qt template, so it has to stand at global
// scope, outside the unnamed namespace below, and before the first use.
Q_DECLARE_METATYPE(Tone)

namespace {
// A manager who may see stock and nothing of its cost, and may not correct it.
const QStringList kViewer{"inventory", "sales.add"};

// Asks the service for the batch, so the sheets under test get a row of the shape the service
// gives. The search may return other batches too, so only an exact batch number is taken; with
// none the Row is empty. The result is a snapshot: stock moved afterwards does not change it,
// which writeOffOfAnEmptyBatchKeepsTheSheet relies on.
Row batchRow(const QString& batchNo) {
  const Outcome o = settle(ApiClient::instance().get(QStringLiteral("/inventory/batches"), {{"q", batchNo}}));
  for (const QVariant& v : asList(o.value))
    if (asMap(v).value("batch_no").toString() == batchNo) return asMap(v);
  return {};
}

// Finds a dialog by its type among the top-level windows. The cast also accepts classes derived
// from T, and a hidden window is passed over, so a dialog that has closed but is not yet deleted
// counts as gone. Callers use a null result as the sign that the dialogs have closed.
template <typename T>
T* openWindow() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* t = qobject_cast<T*>(w); t && t->isVisible()) return t;
  return nullptr;
}

// isVisibleTo asks whether the widget would show if root did, so the titles can be read on a tab
// page whether or not it is the current one, while an empty state hidden behind a filled list is
// left out.
QStringList emptyTitles(QWidget* root) {
  QStringList out;
  for (EmptyState* e : root->findChildren<EmptyState*>())
    if (e->isVisibleTo(root)) out << e->titleLabel()->text();
  return out;
}

// Keeps the order of the cells and of the pills inside them, because medicineRows compares the
// whole list. findChildren looks at descendants only, so a cell that was itself a pill would not
// be counted.
QStringList tinyPills(const QList<QWidget*>& cells) {
  QStringList out;
  for (QWidget* c : cells)
    for (TinyPill* p : c->findChildren<TinyPill*>()) out << p->text();
  return out;
}

// A medicine of Box (100) > Strip (10) > Tablet.
QString boxed(const QString& name) {
  // The price is for one tablet and both sizes are counted in tablets, so a box sells at Rs 100
  // and a strip at Rs 10, and 234 tablets split into 2 boxes, 3 strips and 4 tablets. sheetFacts
  // expects exactly these figures.
  return Seed::medicine(name, 1, {{"pack_unit", "Box"}, {"pack_size", 100}, {"strip_unit", "Strip"}, {"strip_size", 10}});
}
}  // namespace

// QTest runs the private slots as tests, each fed by the slot of the same name ending in _data
// where there is one. The helpers above them are plain methods, so they are not run by themselves.
// A failed QVERIFY inside a helper marks the test as failed but returns from that helper alone.
class TstStockScreens : public QObject {
  Q_OBJECT
  std::unique_ptr<AppWindow> app;

  // Stores the alert period the near expiry page groups by. It goes through the session, so a
  // person must be signed in, and it comes before the page is opened so that the first load
  // already uses the new number.
  void alertDays(int n) {
    QVERIFY(finish(Session::instance().saveSettings({{"expiry_alert_days", QString::number(n)}})));
  }

  // The program with this person signed in: the owner, or a staff member of this role with these
  // rights (the role's own when none are given).
  void signInAs(const QString& role, const QVariant& perms = {}) {
    // Replaces whatever window was there. The window has to exist before a staff member can be
    // added through it or anybody can sign in.
    app = std::make_unique<AppWindow>();
    // The owner's branch ignores perms, so batchCards can pass the viewer's rights for both of its
    // rows without narrowing the owner.
    if (role == QLatin1String("owner")) {
      QVERIFY2(app->signIn(), qPrintable(app->lastMiss()));
    } else {
      // The staff member must be added before the sign-in that uses the address. A null QVariant
      // turns into an empty list here, which stands for the role's own rights.
      app->addStaff(QStringLiteral("sana@shifa.pk"), role, perms.toStringList());
      QVERIFY2(app->signIn(QStringLiteral("sana@shifa.pk")), qPrintable(app->lastMiss()));
    }
    // Without this check, a sign-in that ended in another role could let the rows about rights
    // pass for the wrong reason.
    QCOMPARE(Session::instance().role(), role);
  }

  // The batch's sheet, opened over the inventory page as its tiles open it.
  BatchSheet* openSheet(const Row& batch) {
    // Opens the page on its batches tab first, because the sheet needs a page to stand over. Null
    // comes back when the page does not open or no sheet appears within 15 seconds; the tests
    // check for it before they touch the sheet.
    QWidget* inventory = app->open(PageId::inventory, PageArgs::at(QStringLiteral("batches")));
    if (!inventory) return nullptr;
    showBatchSheet(inventory, batch);
    // The wait's own result is dropped on purpose: the lambda assigns sheet at every try, so after
    // a timeout it is simply still null.
    BatchSheet* sheet = nullptr;
    (void)QTest::qWaitFor([&] { return (sheet = app->sheetContent<BatchSheet>()) != nullptr; }, 15000);
    return sheet;
  }

  // Opens a page and hands it back as its own class, so that a test can use its accessors without
  // a cast. The page belongs to the window, and the pointer is good only until cleanup drops that
  // window.
  template <typename T>
  T* openPage(PageId id, const PageArgs& args = {}) {
    auto* page = app->open<T>(id, args);
    // QVERIFY2 leaves the function with a bare return, which does not compile in one that returns
    // a pointer. The lambda returns nothing and so can hold the check; a failure is recorded with
    // the window's last miss.
    [&] { QVERIFY2(page, qPrintable(app->lastMiss())); }();
    return page;
  }

private slots:
  // Runs after each test row, also one that failed, so the next row never meets the pages, dialogs
  // or toast of the one before.
  void cleanup() { app.reset(); }

  // --- cards ----------------------------------------------------------------------------------

  void moveCards_data() {
    QTest::addColumn<QString>("reason");
    QTest::addColumn<double>("delta");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("qty");
    QTest::addColumn<Tone>("tone");
    // A reason the tile has no wording for is shown as it is stored. The other two rows pin the
    // wording, and all three pin the sign: a quantity that goes down is written with a minus in
    // the bad tone, one that goes up with a plus in the ok tone.
    QTest::newRow("unknown reason as stored") << "recall" << -1.0 << "recall" << "-1" << Tone::bad;
    QTest::newRow("count up") << "adjust" << 2.0 << "Stock count" << "+2" << Tone::ok;
    QTest::newRow("sale") << "sale" << -3.0 << "Sale" << "-3" << Tone::bad;
  }
  void moveCards() {
    signInAs(QStringLiteral("owner"));
    QFETCH(QString, reason);
    QFETCH(double, delta);
    QFETCH(QString, title);
    QFETCH(QString, qty);
    QFETCH(Tone, tone);
    // ref is given the same text as reason, so the description should end after the batch number;
    // a different ref is not covered here.
    const Row move{{"reason", reason}, {"qty_delta", delta}, {"date", "2025-06-14 09:00:00"}, {"batch_no", "B7"},
                   {"ref", reason}, {"name", "Panadol"}};
    // With false the tile stands in a list of one medicine, so the reason is its title. With true,
    // further down, the list mixes medicines: the name takes the title and the reason moves to the
    // front of the description.
    MoveTile own(move, false);
    QCOMPARE(own.text()->titleLabel()->text(), title);
    QCOMPARE(own.text()->descriptionLabel()->text(), QStringLiteral("14 Jun 2025 · Batch B7"));  // ref = reason: not repeated
    QCOMPARE(own.qtyLabel()->text(), qty);
    // The tone is read back through the label's style sheet, which must hold the ink colour the
    // theme gives for that tone.
    QVERIFY(own.qtyLabel()->styleSheet().contains(AppTheme::toneInk(tone).name()));
    MoveTile listed(move, true);
    QCOMPARE(listed.text()->titleLabel()->text(), QStringLiteral("Panadol"));
    QVERIFY(listed.text()->descriptionLabel()->text().startsWith(title + QStringLiteral(" · ")));
  }

  void batchCards_data() {
    QTest::addColumn<bool>("cost");
    QTest::newRow("sees cost") << true;
    QTest::newRow("no cost") << false;
  }
  void batchCards() {
    QFETCH(bool, cost);
    signInAs(cost ? QStringLiteral("owner") : QStringLiteral("manager"), QVariant(kViewer));
    // Price and cost are per tablet, so the card multiplies by the pack size: 1.0 x 100 gives Rs
    // 100 per Box. The value is ready in the row, 234 x 0.5 = 117. The null days_left is what
    // makes this a batch without an expiry date.
    const Row batch{{"name", "Brufen"}, {"batch_no", "B9"}, {"qty", 234}, {"price", 1.0}, {"cost", 0.5},
                    {"value", 117.0}, {"supplier", "Zafar Traders"}, {"unit", "Tablet"}, {"pack_unit", "Box"},
                    {"pack_size", 100}, {"strip_unit", "Strip"}, {"strip_size", 10}, {"days_left", QVariant()}};
    const QString value = QStringLiteral("Rs 117");
    const QStringList parts = BatchTile::details(batch, Session::instance().seeCost(), Session::instance().currency());
    // The order counts, since the lists are compared whole: the value stands between the selling
    // price and the supplier, and for a person who may not see cost it is left out with no gap or
    // dash in its place.
    QStringList expected{"Batch B9", "2 Box + 3 Strip + 4 Tablet left", "Sells at Rs 100 per Box"};
    if (cost) expected << value;
    expected << "Zafar Traders";
    QCOMPARE(parts, expected);

    // A tile titled by its batch number must not say the number again in the description, so the
    // plain "B9" is searched for there.
    BatchTile byBatch(batch, false, {});
    QCOMPARE(byBatch.text()->titleLabel()->text(), QStringLiteral("Batch B9"));
    QVERIFY(!byBatch.text()->descriptionLabel()->text().contains(QStringLiteral("B9")));
    QCOMPARE(byBatch.pill()->shownText(), QStringLiteral("No expiry"));
    QCOMPARE(byBatch.pill()->tone(), Tone::neutral);
    // The tile is never shown, so isVisible would be false whatever it did. isHidden tells whether
    // the label itself is kept hidden.
    QVERIFY(byBatch.dayLabel()->isHidden());
  }

  // --- medicine rows --------------------------------------------------------------------------

  void medicineRows_data() {
    QTest::addColumn<Row>("medicine");
    QTest::addColumn<QString>("cardPill");
    QTest::addColumn<Tone>("cardTone");
    QTest::addColumn<QStringList>("marks");
    QTest::addColumn<QString>("cost");
    const Row base{{"name", "Panadol"}, {"unit", "Tablet"}, {"price", 10.0}, {"cost", 6.0}, {"active", 1},
                   {"stock", 0.0}, {"is_low", true}, {"reorder_level", 0}};
    // A medicine of the shared list is given here without is_low and with a cost of 6. The card
    // still says "0 in stock" in the info tone rather than "Out", and the table puts a dash for
    // the cost.
    Row catalog = base;
    catalog.insert("catalog", true);
    catalog.remove("is_low");
    // Turned off with a stock of 0: the table marks only that it is off and not that it is out,
    // while the card's pill still says "Out".
    Row off = base;
    off.insert("active", 0);
    Row empty = base;  // stock 0 with reorder level 0: out, not low
    // Both marks together, in this order: the is_low flag from the base row gives "Low stock", and
    // the expired 3 adds its own pill. The 4 in the card's pill is the stock figure alone, with
    // the expired tablets not added.
    Row lowAndExpired = base;
    lowAndExpired.insert("stock", 4.0);
    lowAndExpired.insert("expired", 3.0);
    QTest::newRow("catalogue") << catalog << "0 in stock" << Tone::info << QStringList{"Shared list"} << "-";
    QTest::newRow("turned off") << off << "Out" << Tone::bad << QStringList{"Turned off"} << "Rs 6";
    QTest::newRow("out not low") << empty << "Out" << Tone::bad << QStringList{"Out of stock"} << "Rs 6";
    QTest::newRow("low with expired") << lowAndExpired << "4 Tablet" << Tone::warn
                                      << QStringList{"Low stock", "3 Tablet expired"} << "Rs 6";
  }
  void medicineRows() {
    signInAs(QStringLiteral("owner"));
    QFETCH(Row, medicine);
    QFETCH(QString, cardPill);
    QFETCH(Tone, cardTone);
    QFETCH(QStringList, marks);
    QFETCH(QString, cost);
    MedicineTile tile(medicine, QStringLiteral("Rs"), {});
    QCOMPARE(tile.stockPill()->shownText(), cardPill);
    QCOMPARE(tile.stockPill()->tone(), cardTone);
    // Only one row of the data has an expired figure. In the others the key is missing, reads as
    // 0, and the tile must have no such pill at all.
    QCOMPARE(bool(tile.expiredPill()), asDouble(medicine.value("expired")) > 0);
    // The last argument says whether the person sees cost: six cells with it, four without. The
    // cost is the fifth cell, which is why index 4 is read below; a new column before it would
    // move that index.
    const QList<QWidget*> cells = medicineRowCells(medicine, QStringLiteral("Rs"), true);
    QCOMPARE(cells.size(), 6);
    QCOMPARE(tinyPills(cells), marks);
    QCOMPARE(qobject_cast<QLabel*>(cells[4])->text(), cost);
    QCOMPARE(medicineRowCells(medicine, QStringLiteral("Rs"), false).size(), 4);
    qDeleteAll(cells);
  }

  // --- batch sheet ----------------------------------------------------------------------------

  void sheetFacts_data() {
    QTest::addColumn<QString>("role");
    QTest::addColumn<QVariant>("perms");
    QTest::newRow("owner") << "owner" << QVariant();
    QTest::newRow("viewer") << "manager" << QVariant(kViewer);
  }
  void sheetFacts() {
    QFETCH(QString, role);
    QFETCH(QVariant, perms);
    signInAs(role, perms);
    Seed::batch(boxed("Brufen"), 234, Seed::day(20), 1, 0.5, QStringLiteral("B9"));
    const bool owner = role == QLatin1String("owner");
    // The second argument is what to do when the medicine is to be opened. Given one, the sheet
    // offers the button; the sheet built without it at the end must not have the button.
    BatchSheet sheet(batchRow("B9"), [] {});
    // The expiry follows from the fixed day: 15 June plus 20 days is 5 July 2025. The facts are
    // compared as an ordered list, so a line added to the sheet has to be added here at the same
    // place.
    QList<QPair<QString, QString>> expected{{"Batch no", "B9"},
                                            {"Expiry", "05 Jul 2025"},
                                            {"Left", "2 Box + 3 Strip + 4 Tablet"},
                                            {"In Tablet", "234"}};
    // Cost is worked out for each level from the 0.50 of one tablet: x 10 is Rs 5 a strip and x
    // 100 is Rs 50 a box. The viewer's sheet goes straight from the quantity to the sale prices.
    if (owner)
      expected += {{"Cost per Box", "Rs 50"}, {"Cost per Strip", "Rs 5"}, {"Cost per Tablet", "Rs 0.50"}};
    expected += {{"Sale price per Box", "Rs 100"}, {"Sale price per Strip", "Rs 10"}, {"Sale price per Tablet", "Rs 1"},
                 {"Received", "15 Jun 2025"}};
    QCOMPARE(sheet.facts(), expected);
    // For a person who may not correct stock the two buttons are not made at all, so the accessors
    // give null rather than a disabled button.
    QCOMPARE(bool(sheet.countButton()), owner);
    QCOMPARE(bool(sheet.writeOffButton()), owner);
    QVERIFY(sheet.openMedicineButton());
    QVERIFY(!BatchSheet(batchRow("B9")).openMedicineButton());
  }

  // The whole quantity goes, with the reason preset by the batch's expiry.
  void writeOff_data() {
    QTest::addColumn<int>("expiresIn");
    QTest::addColumn<QString>("preset");
    // Seeded 3 days past its date, the batch presets "expired"; with 90 days left there is no such
    // reason, and "damaged" is preset instead.
    QTest::newRow("expired") << -3 << "expired";
    QTest::newRow("good") << 90 << "damaged";
  }
  void writeOff() {
    QFETCH(int, expiresIn);
    QFETCH(QString, preset);
    signInAs(QStringLiteral("owner"));
    const QString med = Seed::medicine(QStringLiteral("Panadol"));
    const QString b = Seed::batch(med, 12, Seed::day(expiresIn), 0, 5, QStringLiteral("B1"));
    BatchSheet* sheet = openSheet(batchRow("B1"));
    QVERIFY2(sheet, qPrintable(app->lastMiss()));
    QTest::mouseClick(sheet->writeOffButton(), Qt::LeftButton);
    auto* dialog = openWindow<WriteOffDialog>();
    QVERIFY(dialog);
    QCOMPARE(dialog->reason(), preset);
    QCOMPARE(dialog->messageLabel()->text(),
             QStringLiteral("All 12 Tablet left in batch B1 will be removed from stock."));
    // The third chip is "return", which neither row presets, so the choice really changes. The
    // second press then shows that the chips cannot be left with no reason chosen.
    QTest::mouseClick(dialog->reasonChips()[2], Qt::LeftButton);
    QTest::mouseClick(dialog->reasonChips()[2], Qt::LeftButton);  // the chosen one stays chosen
    QCOMPARE(dialog->reason(), QStringLiteral("return"));
    // Goes back to the preset reason: the comparison gives 1, the "damaged" chip, or 0, the
    // "expired" chip. This ties the test to the order of the chips.
    QTest::mouseClick(dialog->reasonChips()[static_cast<int>(preset == "damaged")], Qt::LeftButton);
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    // The batch sheet must go together with the dialog over it, so the wait is for no sheet dialog
    // at all, not only for the write-off's own.
    QTRY_VERIFY(!openWindow<SheetDialog>());
    QCOMPARE(app->toastText(), QStringLiteral("Batch written off."));
    QCOMPARE(Seed::stockOf(b), 0.0);
    // One move carries the whole quantity, with the reason stored both as reason and as ref. A
    // count of 1 also rules out a second move from the repeated presses.
    QCOMPARE(Seed::count(QStringLiteral("SELECT COUNT(*) FROM stock_moves WHERE batch_uid = ? AND reason = ? AND ref = ?"),
                         {b, preset, preset}),
             1);
  }

  // A sheet that fits the window shows whole, its buttons in sight without scrolling.
  void batchSheetShowsWholeWhereItFits() {
    signInAs(QStringLiteral("owner"));
    const QString med = boxed(QStringLiteral("Augmentin"));
    Seed::batch(med, 240, Seed::day(200), 0, 5, QStringLiteral("B1"));
    BatchSheet* sheet = openSheet(batchRow("B1"));
    QVERIFY2(sheet, qPrintable(app->lastMiss()));
    runQueued();
    auto* scroll = sheet->findChild<QScrollArea*>(QStringLiteral("sheetScroll"));
    QVERIFY(scroll);
    // Tried repeatedly because the sheet may still be settling its size. The message gives the
    // bar's maximum, which is by how many pixels the content is taller than its view.
    QTRY_VERIFY2(!scroll->verticalScrollBar()->isVisible(),
                 qPrintable(QStringLiteral("the sheet scrolls %1 px in a window of %2")
                                .arg(scroll->verticalScrollBar()->maximum())
                                .arg(app->window()->height())));
    QWidget* button = sheet->writeOffButton();
    // The button's place is turned into the viewport's coordinates, so containment means all of it
    // is in sight and not merely a part.
    const QRect seen = QRect(button->mapTo(scroll->viewport(), QPoint(0, 0)), button->size());
    QVERIFY(scroll->viewport()->rect().contains(seen));
  }

  void writeOffOfAnEmptyBatchKeepsTheSheet() {
    signInAs(QStringLiteral("owner"));
    const QString med = Seed::medicine(QStringLiteral("Panadol"));
    const QString b = Seed::batch(med, 5, Seed::day(30), 0, 5, QStringLiteral("B1"));
    // The row is read while 5 tablets are left and the sale is seeded after it, so the sheet opens
    // on an outdated figure. That is how a write-off reaches the service for a batch that is empty
    // by then.
    const Row row = batchRow("B1");
    Seed::move(med, b, -5, QStringLiteral("sale"));
    BatchSheet* sheet = openSheet(row);
    QVERIFY2(sheet, qPrintable(app->lastMiss()));
    QTest::mouseClick(sheet->writeOffButton(), Qt::LeftButton);
    QTest::mouseClick(openWindow<WriteOffDialog>()->confirmButton(), Qt::LeftButton);
    QTRY_COMPARE(app->toastText(), QStringLiteral("Nothing left in this batch"));
    // Lets anything still queued run first, so that a close that was only delayed would be noticed
    // by the check below.
    runQueued();
    QVERIFY(openWindow<SheetDialog>());
    QVERIFY(app->toastIsError());
  }

  // The count is a form of two fields: Enter in the count goes on to the note, and Enter in the
  // note, the last field, saves, as the buttons do, at either width.
  void countGoesOnWithEnter_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("wide") << QSize(1366, 820);
    QTest::newRow("narrow") << QSize(420, 600);
  }
  void countGoesOnWithEnter() {
    QFETCH(QSize, size);
    signInAs(QStringLiteral("owner"));
    app->resize(size);
    const QString med = Seed::medicine(QStringLiteral("Panadol"));
    const QString b = Seed::batch(med, 12, Seed::day(30), 0, 5, QStringLiteral("B1"));
    BatchSheet* sheet = openSheet(batchRow("B1"));
    QVERIFY2(sheet, qPrintable(app->lastMiss()));
    QTest::mouseClick(sheet->countButton(), Qt::LeftButton);
    CountDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = openWindow<CountDialog>()));
    // The dialog takes the keys, as a desktop gives them to a window that opens over another.
    dialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    // Keys go to the widget with the focus, so the test waits for the count field to have it
    // before typing.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(dialog->qtyField()));
    // The field opens holding the 12 in stock. The 10 has to replace it, not follow it, and the
    // comparison after Enter would show 1210 or the like if the old figure were not selected.
    app->type(QStringLiteral("10"));
    app->key(Qt::Key_Return);
    QCOMPARE(app->focus(), static_cast<QWidget*>(dialog->noteField()));
    QCOMPARE(dialog->qtyField()->text(), QStringLiteral("10"));
    app->type(QStringLiteral("Two broken"));
    app->key(Qt::Key_Return);
    QTRY_COMPARE(app->toastText(), QStringLiteral("Stock count saved."));
    QCOMPARE(Seed::stockOf(b), 10.0);
    // The note typed in the second field is kept as the move's ref, which is how the move is found
    // here.
    QCOMPARE(
        Seed::count(QStringLiteral("SELECT COUNT(*) FROM stock_moves WHERE batch_uid = ? AND ref = 'Two broken'"), {b}), 1);
  }

  void count_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<int>("adjustMoves");
    QTest::addColumn<double>("left");
    QTest::addColumn<bool>("closes");
    // A count equal to the stock is accepted and thanked for like the others, but changes nothing
    // and so writes no move. An empty shelf is different: 0 is a valid count and takes all 12 out.
    QTest::newRow("same as held") << "12" << "Stock count saved." << 0 << 12.0 << true;
    QTest::newRow("empty shelf") << "0" << "Stock count saved." << 1 << 0.0 << true;
    QTest::newRow("more found") << "14.5" << "Stock count saved." << 1 << 14.5 << true;
    // The field lets these characters be typed, since they are compared with its text afterwards;
    // it is the saving that refuses them as no number. No move is written and the 12 stay.
    QTest::newRow("no number") << "." << "Enter the units on the shelf." << 0 << 12.0 << false;
    QTest::newRow("two points") << "1.2.3" << "Enter the units on the shelf." << 0 << 12.0 << false;
  }
  void count() {
    QFETCH(QString, typed);
    QFETCH(QString, toast);
    QFETCH(int, adjustMoves);
    QFETCH(double, left);
    QFETCH(bool, closes);
    signInAs(QStringLiteral("owner"));
    const QString med = Seed::medicine(QStringLiteral("Panadol"));
    const QString b = Seed::batch(med, 12, Seed::day(30), 0, 5, QStringLiteral("B1"));
    BatchSheet* sheet = openSheet(batchRow("B1"));
    QVERIFY2(sheet, qPrintable(app->lastMiss()));
    QTest::mouseClick(sheet->countButton(), Qt::LeftButton);
    auto* dialog = openWindow<CountDialog>();
    QVERIFY(dialog);
    QCOMPARE(dialog->qtyField()->text(), QStringLiteral("12"));
    QCOMPARE(dialog->messageLabel()->text(), QStringLiteral("How many Tablet of batch B1 are on the shelf?"));
    dialog->qtyField()->selectAll();
    QTest::keyClicks(dialog->qtyField(), typed);
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    // The two outcomes wait for different things. A saved count is over when the windows are gone,
    // and the toast is read then; a refused one leaves them open, so there the toast is what to
    // wait for.
    if (closes) {
      QTRY_VERIFY(!openWindow<SheetDialog>());
      QCOMPARE(app->toastText(), toast);
    } else {
      QTRY_COMPARE(app->toastText(), toast);
      QVERIFY(openWindow<SheetDialog>());
      // The count stays open with what was typed, the trouble written under the field.
      QCOMPARE(openWindow<CountDialog>(), dialog);
      QCOMPARE(dialog->qtyField()->text(), typed);
      QVERIFY(dialog->errorLabel()->isVisible());
      QCOMPARE(dialog->errorLabel()->text(), toast);
    }
    QCOMPARE(Seed::stockOf(b), left);
    // The note is left alone in this test, and the move's ref is then "Stock count". The query
    // asks for that text, so it also pins the default.
    QCOMPARE(Seed::count(QStringLiteral("SELECT COUNT(*) FROM stock_moves WHERE batch_uid = ? AND reason = 'adjust' "
                                        "AND ref = 'Stock count'"),
                         {b}),
             adjustMoves);
  }

  // --- inventory ------------------------------------------------------------------------------

  void inventorySummary_data() {
    QTest::addColumn<QString>("role");
    QTest::addColumn<QVariant>("perms");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QString>("expired");
    // The last figure depends on the right to see cost: the owner reads the expired stock's worth,
    // 5 tablets x Rs 5 = Rs 25, while the viewer reads the number of expired batches, 1, and has
    // no stock value tile.
    QTest::newRow("owner") << "owner" << QVariant()
                           << QStringList{"Stock value", "Retail value", "Low stock", "Out of stock", "Expiring soon", "Expired"}
                           << "Rs 25";
    QTest::newRow("without cost") << "manager" << QVariant(kViewer)
                                  << QStringList{"Retail value", "Low stock", "Out of stock", "Expiring soon", "Expired"}
                                  << "1";
  }
  void inventorySummary() {
    QFETCH(QString, role);
    QFETCH(QVariant, perms);
    QFETCH(QStringList, labels);
    QFETCH(QString, expired);
    signInAs(role, perms);
    const QString med = Seed::medicine(QStringLiteral("Panadol"));
    Seed::batch(med, 50, Seed::day(200), 0, 5, QStringLiteral("B1"));
    Seed::batch(med, 5, Seed::day(-1), 0, 5, QStringLiteral("B0"));
    auto* screen = openPage<InventoryScreen>(PageId::inventory);
    StockSummaryStrip* strip = nullptr;
    // The strip is made only once the summary has loaded, so it is looked up again until it is
    // there.
    QTRY_VERIFY((strip = screen->summary()->findChild<StockSummaryStrip*>()));
    QStringList shown;
    for (const auto& c : strip->cards()) shown << c.first;
    QCOMPARE(shown, labels);
    QCOMPARE(strip->cards().last().second, expired);
    // Found by its label because the position differs: third for the owner, second for the viewer,
    // whose strip lacks the stock value.
    QCOMPARE(strip->cards()[labels.indexOf("Low stock")].second, QStringLiteral("0"));
    QTRY_COMPARE(emptyTitles(screen->tabs()->widget(0)), QStringList{"All good"});
    QCOMPARE(bool(screen->addStockButton()), role == QLatin1String("owner"));
    // The stock value is of the stock that can be sold: it says so, with the expired part, whole
    // at both widths.
    if (role != QLatin1String("owner")) return;
    for (const QSize& size : {QSize(1366, 820), QSize(420, 600)}) {
      app->resize(size);
      auto* card = app->find<QWidget>(QStringLiteral("figure_stockValue"));
      QVERIFY2(card, qPrintable(app->lastMiss()));
      auto* line = card->findChild<ElideLabel*>(QStringLiteral("figureLine"));
      QCOMPARE(line->text(), QStringLiteral("at cost, leaves out Rs 25 expired"));
      // text is the whole sentence and shownText what is left after eliding. The label works that
      // out again after the resize, hence the repeated try.
      QTRY_COMPARE(line->shownText(), line->text());
    }
  }

  // A busy shop's worth in the billions is shown with every digit, smaller where the tile is
  // too narrow for it, never cut; on a wide window every tile stands in sight, on more rows where
  // one row cannot hold them, with no bar to scroll them sideways.
  void inventoryFiguresShowWhole() {
    signInAs(QStringLiteral("owner"));
    // Cost times quantity gives the figure below: 14,463 x 1,000,000 = 14,463,000,000. The expired
    // 500 are worth 7,231,500 at cost and are not in it.
    const QString panadol = Seed::medicine(QStringLiteral("Panadol"), 14459);
    Seed::batch(panadol, 1000000, Seed::day(200), 14459, 14463);
    // Expired stock in the millions: the stock value's line says what it leaves out, whole.
    Seed::batch(panadol, 500, Seed::day(-30), 14459, 14463, QStringLiteral("X-1"));
    auto* screen = openPage<InventoryScreen>(PageId::inventory);
    StockSummaryStrip* strip = nullptr;
    QTRY_VERIFY((strip = screen->summary()->findChild<StockSummaryStrip*>()));
    QCOMPARE(strip->cards().first().second, QStringLiteral("Rs 14,463,000,000"));
    for (QSize size : {QSize(1366, 820), QSize(420, 600)}) {
      app->resize(size);
      for (const char* key : {"figure_stockValue", "figure_retailValue"}) {
        QWidget* card = strip->findChild<QWidget*>(QLatin1String(key));
        QVERIFY(card);
        auto* value = card->findChild<QLabel*>(QStringLiteral("figureValue"));
        QVERIFY(value);
        // Recording is on only round this one repaint, which paints at once, so the pieces read
        // afterwards are those of the value label and not of some earlier or later drawing.
        DrawnText::setRecording(true);
        value->repaint();
        const QList<DrawnText::Piece> drawn = DrawnText::of(value);
        DrawnText::setRecording(false);
        QVERIFY2(!drawn.isEmpty(), qPrintable(card->objectName()));
        QCOMPARE(drawn.first().shown, value->text());
        // Measured with the font that was really used for drawing, since a narrow tile may draw
        // the figure smaller than the label's own font would.
        QVERIFY2(QFontMetrics(drawn.first().font).horizontalAdvance(value->text()) <= drawn.first().box.width(),
                 qPrintable(value->text()));
      }
      // What follows, all tiles in sight and no bar, is asked of the wide window only.
      if (size.width() < 1000) continue;
      runQueued();
      for (QScrollBar* bar : strip->findChildren<QScrollBar*>()) QVERIFY2(!bar->isVisible(), qPrintable(widgetPath(bar)));
      // Page and tiles are both taken to the window's coordinates so that the rectangles can be
      // compared. A tile that reaches past the page by one pixel fails.
      const QRect page(screen->mapTo(app->window(), QPoint(0, 0)), screen->size());
      const QList<AppCard*> cards = strip->findChildren<AppCard*>();
      QCOMPARE(cards.size(), 6);
      for (AppCard* card : cards) {
        const QRect at(card->mapTo(app->window(), QPoint(0, 0)), card->size());
        QVERIFY2(card->isVisible() && page.contains(at),
                 qPrintable(QStringLiteral("%1 at %2,%3 %4x%5")
                                .arg(card->objectName())
                                .arg(at.x())
                                .arg(at.y())
                                .arg(at.width())
                                .arg(at.height())));
      }
      QStringList faults;
      for (const QString& f : lookFaults(app->window()))
        if (f.contains(QStringLiteral("/summaryStrip/"))) faults << f;
      QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }
  }

  void inventoryOpensOnItsTab() {
    signInAs(QStringLiteral("owner"));
    const QString med = Seed::medicine(QStringLiteral("Panadol"));
    Seed::batch(med, 50, Seed::day(200), 0, 5, QStringLiteral("FRESH"));
    Seed::batch(med, 5, Seed::day(-1), 0, 5, QStringLiteral("OLD"));
    // The page argument has to reach three places: the tab shown, the chip that is checked, and
    // the filter of the view, which then lists OLD and leaves FRESH out. The total below counts
    // the filtered rows, hence "1 batch".
    auto* screen = openPage<InventoryScreen>(PageId::inventory, PageArgs::at(QStringLiteral("expired")));
    QCOMPARE(screen->tabs()->currentIndex(), int(InventoryScreen::expired));
    QCOMPARE(screen->tabBar()->chips()[2]->text(), QStringLiteral("Expired"));
    QVERIFY(screen->tabBar()->chips()[2]->isChecked());
    auto* view = qobject_cast<BatchesView*>(screen->tabs()->currentWidget());
    QVERIFY(view && view->filter() == QLatin1String("expired"));
    QTRY_COMPARE(view->findChildren<BatchTile*>().size(), 1);
    QCOMPARE(view->findChild<BatchTile*>()->batch().value("batch_no").toString(), QStringLiteral("OLD"));
    QCOMPARE(view->findChild<TotalBar*>()->labelLabel()->text(), QStringLiteral("1 batch"));
  }

  // A search of every batch that finds none says nothing matched, never that the shop has no
  // stock, in either language.
  void allBatchesSearchMatchingNothing_data() {
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("title");
    QTest::newRow("English") << "en" << "No match";
    QTest::newRow("Roman Urdu") << "ur" << "Koi match nahin";
  }
  void allBatchesSearchMatchingNothing() {
    QFETCH(QString, lang);
    QFETCH(QString, title);
    signInAs(QStringLiteral("owner"));
    const QString med = Seed::medicine(QStringLiteral("Panadol"));
    Seed::batch(med, 50, Seed::day(200), 0, 5, QStringLiteral("FRESH"));
    Seed::batch(med, 20, Seed::day(90), 0, 5, QStringLiteral("NEXT"));
    // Set before the page is opened, so its texts are made in that language from the start. Lang
    // outlives the window that cleanup drops, so the test sets English again at its end for the
    // tests that compare English texts.
    Lang::instance().set(lang).waitForFinished();
    auto* screen = openPage<InventoryScreen>(PageId::inventory, PageArgs::at(QStringLiteral("batches")));
    auto* view = qobject_cast<BatchesView*>(screen->tabs()->currentWidget());
    QVERIFY(view && view->filter().isEmpty());
    // Both batches must be listed before the search is typed; otherwise an empty list could come
    // from a page still loading.
    QTRY_COMPARE(view->findChildren<BatchTile*>().size(), 2);
    QVERIFY(app->clickOn(view->search()->edit()));
    app->type(QStringLiteral("zzz"));
    app->key(Qt::Key_Return);
    QTRY_COMPARE(emptyTitles(view), QStringList{title});
    QVERIFY(view->findChildren<BatchTile*>().isEmpty());
    Lang::instance().set(QStringLiteral("en")).waitForFinished();
  }

  // A failed summary shows the failure and a retry, never zeros; the retry recovers.
  void failedSummaryRecovers() {
    signInAs(QStringLiteral("owner"));
    // With the table renamed, the summary's query fails as a real database error would. It is done
    // after the sign-in and before the page opens, so the very first load is the one that fails.
    onDb([](Db& db) { db.exec(QStringLiteral("ALTER TABLE batches RENAME TO batches_away")); });
    auto* screen = openPage<InventoryScreen>(PageId::inventory);
    ErrorView* error = nullptr;
    QTRY_VERIFY((error = qobject_cast<ErrorView*>(screen->summary()->view()->shown())));
    QVERIFY(!error->messageLabel()->text().isEmpty());
    QVERIFY(!screen->findChild<StockSummaryStrip*>());
    // The table has its name back before the retry is pressed, and the press alone must bring the
    // strip, without opening the page again.
    onDb([](Db& db) { db.exec(QStringLiteral("ALTER TABLE batches_away RENAME TO batches")); });
    QTest::mouseClick(error->retryButton(), Qt::LeftButton);
    QTRY_VERIFY(screen->findChild<StockSummaryStrip*>());
  }

  // --- near expiry ----------------------------------------------------------------------------

  void nearExpiryGroups_data() {
    QTest::addColumn<int>("days");
    QTest::addColumn<QList<int>>("counts");
    QTest::addColumn<QString>("lastLabel");
    QTest::addColumn<QStringList>("groupHeadings");
    // Each "Within d days" tile counts every batch with at most d days left, as Home counts them.
    QTest::newRow("60 days") << 60 << QList<int>{1, 2, 5, 7} << "Within 60 days"
                             << QStringList{"Expired (1)", "Within 7 days (2)", "8 to 30 days (3)", "31 to 60 days (2)"};
    // An alert period under 30 days cuts the third tile too: it counts 0, 7, 8 and 14, the same 4
    // as the last tile, and the third heading ends at 14 days with no fourth one after it.
    QTest::newRow("14 days") << 14 << QList<int>{1, 2, 4, 4} << "Within 14 days"
                             << QStringList{"Expired (1)", "Within 7 days (2)", "8 to 14 days (2)"};
  }
  void nearExpiryGroups() {
    QFETCH(int, days);
    QFETCH(QList<int>, counts);
    QFETCH(QString, lastLabel);
    QFETCH(QStringList, groupHeadings);
    signInAs(QStringLiteral("owner"));
    alertDays(days);
    const QString med = Seed::medicine(QStringLiteral("Panadol"));
    // The days lie on both sides of each limit. For 60 days the tiles add up: 0 and 7 make 2, with
    // 8, 14 and 30 it is 5, with 31 and 60 it is 7. The batch with 61 days left is in none, and
    // the expired one is counted only in the first tile. The headings count each batch once
    // instead: 1, 2, 3 and 2.
    for (int d : {-2, 0, 7, 8, 14, 30, 31, 60, 61}) Seed::batch(med, 5, Seed::day(d), 0, 5, QStringLiteral("D%1").arg(d));
    auto* screen = openPage<NearExpiryScreen>(PageId::nearExpiry);
    NearExpiryBody* body = nullptr;
    QTRY_VERIFY((body = screen->body()));
    QCOMPARE(body->counts(), counts);
    QCOMPARE(body->tile(3)->findChild<QLabel*>(QStringLiteral("tileLabel"))->text(), lastLabel);
    QCOMPARE(body->tile(3)->findChild<QLabel*>(QStringLiteral("tileCount"))->text(), QString::number(counts[3]));
    // Home's "expiring within the alert days" is the same figure.
    QCOMPARE(asInt(onDb([](Db&) { return Repo::inventorySummary(); }).value(QStringLiteral("expiring"))), qint64(counts[3]));
    // Today's batch is urgent.
    QCOMPARE(NearExpiryBody::groupOf(batchRow("D0")), 1);
    // A heading stands over its own group's rows: it names their days and counts them.
    QStringList headings;
    for (QLabel* h : body->findChildren<QLabel*>(QStringLiteral("groupHeading"))) headings << h->text();
    QCOMPARE(headings, groupHeadings);
  }

  // Typing narrows both lists from the rows already loaded.
  void nearExpirySearchStaysInMemory() {
    signInAs(QStringLiteral("owner"));
    const QString med = Seed::medicine(QStringLiteral("Panadol"));
    const QString other = Seed::medicine(QStringLiteral("Brufen"));
    Seed::batch(med, 5, Seed::day(-2), 0, 5, QStringLiteral("LOT-77A"));
    Seed::batch(other, 5, Seed::day(10), 0, 5, QStringLiteral("lot-77b"));
    Seed::batch(med, 5, Seed::day(20), 0, 5, QStringLiteral("X1"));
    auto* screen = openPage<NearExpiryScreen>(PageId::nearExpiry);
    QTRY_VERIFY(screen->body());
    QCOMPARE(screen->body()->shown().size(), 3);
    // The generation is the view's count of loads. It must be the same after the typing and
    // clearing, which shows that the lists were narrowed without asking the service again.
    const int loads = screen->view()->view()->generation();
    QTest::keyClicks(screen->search(), QStringLiteral("lot-77"));
    // The search ignores case: it keeps LOT-77A, which is expired, and lot-77b with 10 days left.
    // That gives one expired, none within 7 days, and one in each of the two wider tiles. The A
    // typed next leaves only the first.
    QCOMPARE(screen->body()->counts(), (QList<int>{1, 0, 1, 1}));
    QTest::keyClick(screen->search(), Qt::Key_A);
    QCOMPARE(screen->body()->shown().size(), 1);
    screen->search()->clear();
    QCOMPARE(screen->body()->shown().size(), 3);
    runQueued();
    QCOMPARE(screen->view()->view()->generation(), loads);
    // A search that finds none of them does not claim that nothing expires.
    QTest::keyClicks(screen->search(), QStringLiteral("zzz"));
    runQueued();
    auto* empty = screen->findChild<EmptyState*>(QStringLiteral("nearExpiryEmpty"));
    QVERIFY(empty && empty->isVisibleTo(screen));
    QCOMPARE(empty->titleLabel()->text(), QStringLiteral("No match"));
  }

  // --- looks ----------------------------------------------------------------------------------

  void screensFit() {
    signInAs(QStringLiteral("owner"));
    const QString med = boxed(QStringLiteral("Amoxicillin 500mg capsules"));
    Seed::batch(med, 234, Seed::day(-2), 1.5, 0.8, QStringLiteral("AMX-2024-118"));
    Seed::batch(med, 40, Seed::day(5), 1.5, 0.8, QStringLiteral("AMX-2025-007"));
    Seed::batch(Seed::medicine(QStringLiteral("Panadol")), 3, Seed::day(45), 0, 5, QStringLiteral("P1"));
    for (int tab : {0, 1, 4}) {
      InventoryScreen inventory(tab);
      // The function handed over waits for the summary, so that the texts are measured on the
      // loaded page and not on its loading state.
      const QStringList faults = clippedTextFaultsAtSizes(&inventory, [&] {
        QTRY_VERIFY(inventory.findChild<StockSummaryStrip*>());
        runQueued();
      });
      QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    }
    NearExpiryScreen near;
    const QStringList faults = clippedTextFaultsAtSizes(&near, [&] {
      QTRY_VERIFY(near.body());
      runQueued();
    });
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    const Row row = batchRow("AMX-2024-118");
    // The sheet and both dialogs are built directly from the row, without a page under them.
    // Nothing is pressed, so an empty callback and null are enough.
    BatchSheet sheet(row, [] {});
    CHECK_NO_CLIPPED_TEXT(&sheet);
    WriteOffDialog writeOff(row, nullptr);
    CHECK_NO_CLIPPED_TEXT(&writeOff);
    CountDialog count(row, nullptr);
    CHECK_NO_CLIPPED_TEXT(&count);
  }
};

// Gives the program its main with a QApplication, which the widgets need. The moc file is included
// after it because a class with Q_OBJECT that is declared in a .cpp file has its generated code
// compiled in that same file.
QTEST_MAIN(TstStockScreens)
#include "tst_stock_screens.moc"
