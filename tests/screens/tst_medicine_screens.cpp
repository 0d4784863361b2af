// The catalogue's screens as the shop's people use them in the program's window: the medicine
// form, the medicines list and its barcode lookup, a medicine's page and the categories.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "barcode/beep.h"
#include "core/data_bus.h"
#include "core/lang.h"
#include "screens/nav/pages.h"
#include "screens/root/navigator.h"
#include "screens/shared/record_sheet.h"
#include "screens/stock/batches_view.h"
#include "screens/stock/categories_screen.h"
#include "screens/stock/medicine_detail_screen.h"
#include "screens/stock/medicine_form_screen.h"
#include "screens/stock/medicine_packing_card.h"
#include "screens/stock/medicine_price_row.h"
#include "screens/stock/medicines_view.h"
#include "screens/stock/stock_screen.h"
#include "services/api_client.h"
#include "services/native_services.h"
#include "support/future_wait.h"
#include "support/seed.h"
#include "support/app_window.h"
#include "support/look_check.h"
#include "support/recording_sounds.h"
#include "support/screen_checks.h"
#include "support/shown_texts.h"
#include "widgets/badges/pill.h"
#include "widgets/buttons/busy_button.h"
#include "widgets/dialogs/confirm_dialog.h"
#include "widgets/dialogs/sheet_dialog.h"
#include "widgets/feedback/empty_state.h"
#include "widgets/forms/field_box.h"
#include "widgets/layout/app_card.h"
#include "widgets/paging/live_list.h"
#include "widgets/text/clamp_label.h"
#include "widgets/text/elide_label.h"
#include "widgets/text/two_line.h"
#include "widgets/feedback/live_view.h"
#include "widgets/forms/field_box.h"
#include "widgets/forms/filter_chips_row.h"
#include "widgets/forms/search_field.h"
#include "widgets/paging/page_result.h"
#include "widgets/paging/paged_view.h"
#include "widgets/theme/app_theme.h"

namespace {

// Replaces a field's text the way a person would. clear() comes first because some fields open
// with text in them, such as the reorder level's 10, and the keys would otherwise be added to it.
// The keys are sent straight to the widget, so the field needs no focus. An empty text sends no
// keys and leaves the field empty.
void type(QLineEdit* e, const QString& text) {
  e->clear();
  QTest::keyClicks(e, text);
}

// Picks the chip of that level key in a chips row.
void pick(FilterChipsRow* row, const QString& key) {
  for (QPushButton* chip : row->chips())
    if (chip->objectName() == QStringLiteral("chip_") + key) {
      QTest::mouseClick(chip, Qt::LeftButton);
      return;
    }
  // QFAIL marks the running test as failed but returns from this helper alone, so the caller's
  // next lines still run after a key that has no chip.
  QFAIL(qPrintable(QStringLiteral("no chip ") + key));
}

// A new medicine's packing of 10 tablets a strip and 10 strips a box.
void boxOfStrips(PackingCard* p) {
  // The strip goes in before the box, so the box is counted in strips: 10 strips of 10 tablets
  // make a pack of 100. Many sums below rest on these two tens.
  QTest::mouseClick(p->addStripTile(), Qt::LeftButton);
  type(p->stripSizeEdit(), QStringLiteral("10"));
  QTest::mouseClick(p->addBoxTile(), Qt::LeftButton);
  type(p->boxCountEdit(), QStringLiteral("10"));
}

// Every text the window shows now, joined.
QString shownInWindow(QWidget* window) {
  runQueued();
  QStringList out;
  for (const ShownText& t : shownTexts(window)) out << t.full;
  return out.join(QStringLiteral(" | "));
}

// Keys as a person types them: each goes to whichever field has the focus at that moment.
void typeAtFocus(const QString& text) {
  // The focus is looked up again for each character. If the form moved it after the first key, the
  // rest would land in another field and the caller's comparison of texts would show it. The keys
  // go out as Latin-1, so the text has to stay within that set.
  for (const QChar c : text) {
    QWidget* at = QApplication::focusWidget();
    QVERIFY(at);
    QTest::keyClick(at, c.toLatin1());
  }
}

}  // namespace

// Drives the real screens in an AppWindow. init() signs the owner in before a test, or before each
// row of a test with data, and cleanup() takes the window down. A test seeds rows, opens a page
// through the helpers, clicks and types with QTest, then checks the widgets, the toast or the
// database. A test that needs another role or window size calls signInAs() again before it seeds.
// Tests that count rows in the medicines table expect it to start empty.
class TstMedicineScreens : public QObject {
  Q_OBJECT
  std::unique_ptr<AppWindow> app;

  // The program in a window of this size with this person signed in: the owner, or a staff
  // member of this role with these rights.
  void signInAs(const QString& role, const QStringList& rights = {}, QSize size = QSize(1366, 820)) {
    // The old window goes before the new one is built. Assigning make_unique alone would build the
    // second AppWindow while the first still lived.
    app.reset();
    app = std::make_unique<AppWindow>(size);
    if (role == QLatin1String("owner")) {
      // A failed check here returns from signInAs() alone. When init() made the call, Qt Test then
      // skips the test function; when a test made the call itself, its next lines still run.
      QVERIFY2(app->signIn(), qPrintable(app->lastMiss()));
    } else {
      // The account has to exist, with its role and rights, before that person can sign in.
      app->addStaff(QStringLiteral("sana@shifa.pk"), role, rights);
      QVERIFY2(app->signIn(QStringLiteral("sana@shifa.pk")), qPrintable(app->lastMiss()));
    }
    QVERIFY(app->waitForSync());
  }

  // Opens a page by its id and gives it as type T. When it does not open, the test is marked as
  // failed and null comes back, so callers that go on to use the page check the pointer first.
  template <typename T>
  T* openPage(PageId id, const PageArgs& args = {}) {
    auto* page = app->open<T>(id, args);
    // QVERIFY2 holds a bare return, which does not compile in a function that returns a pointer.
    // The lambda called on the spot returns void and takes that return, and the helper goes on to
    // its own.
    [&] { QVERIFY2(page, qPrintable(app->lastMiss())); }();
    return page;
  }
  // The page shown over the shell now, of type T (or holding one), once it shows.
  template <typename T>
  T* pageNow() {
    // Set anew at each poll, since the page over the shell can change while waiting. The page
    // itself is tried as T first, then its children. The result of the wait is dropped on purpose:
    // callers judge by the pointer, which is null when no T was found at the last poll.
    T* found = nullptr;
    (void)QTest::qWaitFor(
        [&] {
          QWidget* top = app->pageOverShell();
          found = qobject_cast<T*>(top);
          if (!found && top) found = top->findChild<T*>();
          return found && found->isVisible();
        },
        15000);
    return found;
  }

  // The form of a new medicine, opened as "Add medicine" opens it, once its categories loaded.
  MedicineFormScreen* form() {
    // Waits for the categories too, because their arrival changes the form's category box, and a
    // test that typed or clicked earlier would be working on a form still being filled.
    auto* f = openPage<MedicineFormScreen>(PageId::newMedicine);
    if (f) [&] { QVERIFY(finish(f->loadCategories())); }();
    return f;
  }
  // The form of a stored medicine, opened with Edit on the medicine's page.
  MedicineFormScreen* editForm(const QString& uid) {
    // Goes the way a person does: the medicine's page, its Edit button, then the form that opens
    // over the shell. A null result may come without a failed check of its own, so callers test
    // the pointer and print lastMiss().
    auto* detail = openPage<MedicineDetailScreen>(PageId::medicine, PageArgs::record(uid));
    if (!detail) return nullptr;
    // The edit action is not there until the page has its medicine, so the button is polled for up
    // to 15 seconds before it is clicked.
    if (!QTest::qWaitFor([detail] { return detail->action(QStringLiteral("edit")); }, 15000)) return nullptr;
    QTest::mouseClick(detail->action(QStringLiteral("edit")), Qt::LeftButton);
    MedicineFormScreen* f = pageNow<MedicineFormScreen>();
    if (f) [&] { QVERIFY(finish(f->loadCategories())); }();
    return f;
  }
  // Waits for the categories to load, so a test's clicks meet a settled form.
  void categoriesLoaded(MedicineFormScreen* f) { QVERIFY(finish(f->loadCategories())); }

  // The medicines list of the Medicines page.
  MedicinesView* medicines() {
    // Null has two causes: the page did not open, which has already failed the test, or the page
    // was built without a medicines list, as it is for a person with the inventory right alone.
    auto* stock = openPage<StockScreen>(PageId::medicines);
    return stock ? stock->medicines() : nullptr;
  }

private slots:
  // Qt Test runs this before each data row as well as before each plain test, so what one row
  // stored does not meet the next.
  void init() { signInAs(QStringLiteral("owner")); }

  void cleanup() {
    MedicineFormScreen::_send = {};
    app.reset();
  }

  // --- packing and opening stock --------------------------------------------------------------

  void newMedicineOpensBare() {
    MedicineFormScreen* f = form();
    PackingCard* p = f->packing();
    QCOMPARE(f->titleLabel()->text(), QStringLiteral("New medicine"));
    QCOMPARE(p->unit(), QStringLiteral("Tablet"));
    // One level means the tablet alone. With no strip or box there is nothing to convert, so the
    // packing pill stays hidden.
    QCOMPARE(p->levels().size(), 1);
    QVERIFY(p->packingPill()->isHidden());
    // Levels are told apart by the fixed keys unit, strip and pack. The names shown for them, such
    // as Tablet, Strip and Box, are text the user can change, so tests compare keys for logic and
    // names for labels.
    QCOMPARE(p->buyLevel().key, QStringLiteral("unit"));
    QCOMPARE(p->sellLevel().key, QStringLiteral("unit"));
    QCOMPARE(f->reorderEdit()->text(), QStringLiteral("10"));
    QCOMPARE(f->openQtyBox("unit")->labelLabel()->text(), QStringLiteral("Quantity (Tablet)"));
    QVERIFY(f->stockButton());
    // The focus may arrive after the page has opened, so it is polled and not read once.
    QTRY_COMPARE(QApplication::focusWidget(), f->nameEdit());
  }

  void openingQuantities() {
    MedicineFormScreen* f = form();
    PackingCard* p = f->packing();
    boxOfStrips(p);
    QCOMPARE(p->packingPill()->shownText(), QStringLiteral("1 Box = 10 Strip = 100 Tablet"));
    // Adding levels moves the defaults: the shop now buys by the box and sells by the strip,
    // though nobody picked a chip. The amounts typed further down are therefore a price per strip
    // and a cost per box.
    QCOMPARE(p->buyLevel().key, QStringLiteral("pack"));
    QCOMPARE(p->sellLevel().key, QStringLiteral("strip"));
    // Zeros, even with a batch number, send no opening stock.
    type(f->openQty("pack"), QStringLiteral("0"));
    type(f->batchNoEdit(), QStringLiteral("B-7"));
    // The key is left out altogether, not sent with a quantity of 0, although a batch number was
    // typed.
    QVERIFY(!f->body().contains(QStringLiteral("opening")));
    QVERIFY(f->openingTotalLabel()->isHidden());
    type(f->openQty("pack"), QStringLiteral("2"));
    type(f->openQty("strip"), QStringLiteral("3"));
    type(f->openQty("unit"), QStringLiteral("4"));
    // Each count is turned into tablets and added up: 2 boxes of 100, 3 strips of 10 and 4 loose
    // tablets give 200 + 30 + 4 = 234.
    QCOMPARE(f->openingTotalLabel()->text(), QStringLiteral("= 234 Tablet"));
    type(f->nameEdit(), QStringLiteral("Brufen 400"));
    type(f->prices()->priceEdit(), QStringLiteral("120"));
    type(f->prices()->costEdit(), QStringLiteral("1000"));
    // The body is read before saving, because the form is destroyed after a successful save and f
    // must not be used from then on.
    const Row opening = asMap(f->body().value(QStringLiteral("opening")));
    QCOMPARE(opening.value("qty").toDouble(), 234.0);
    QCOMPARE(opening.value("batch_no").toString(), QStringLiteral("B-7"));
    QCOMPARE(opening.value("expiry").toString(), QString());
    // The cost was typed per box and is sent per tablet: 1000 / 100 = 10.
    QCOMPARE(opening.value("cost").toDouble(), 10.0);

    // Saved for real: the medicine and its first batch are stored.
    QSignalSpy gone(f, &QObject::destroyed);
    QTest::mouseClick(f->saveButton(), Qt::LeftButton);
    QVERIFY(gone.wait());
    QTRY_COMPARE(app->toastText(), QStringLiteral("Medicine added."));
    // Read back through the API and not from the form, to show what was stored. Everything is held
    // in tablets: stock 234, and a price of 120 per strip of 10 stored as 12.
    const Row stored = asMap(settle(ApiClient::instance().get(QStringLiteral("/medicines"), {{"q", "Brufen"}})).value.toList().value(0));
    QCOMPARE(stored.value("stock").toDouble(), 234.0);
    QCOMPARE(stored.value("pack_size").toInt(), 100);
    QCOMPARE(stored.value("strip_size").toInt(), 10);
    QCOMPARE(stored.value("price").toDouble(), 12.0);
  }

  // The lines that come as a medicine of levels is typed (the opening stock's "= 84 Capsule",
  // the rates per level under the prices) keep their places, so "Add medicine" stays under the
  // pointer.
  void addMedicineStaysPutAsLinesCome_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("wide") << QSize(1366, 820);
    QTest::newRow("narrow") << QSize(420, 600);
  }
  void addMedicineStaysPutAsLinesCome() {
    QFETCH(QSize, size);
    // The width is set before the form opens, so the form is laid out for it from the start and no
    // layout change mixes with the moves measured below.
    app->resize(size);
    MedicineFormScreen* f = form();
    boxOfStrips(f->packing());
    runQueued();
    // Where the button stands on the form, however far the form is scrolled.
    QWidget* save = f->saveButton();
    // Positions are taken against the scroll area's inner widget, not its viewport, so scrolling
    // does not count as a move.
    QWidget* page = f->findChild<QScrollArea*>(QStringLiteral("formScroll"))->widget();
    const auto at = [save, page] { return save->mapTo(page, QPoint(0, 0)); };
    // The form settles after the packing's change first.
    QPoint was;
    // Repeats until two readings in a row agree. The last one is the baseline that each later step
    // is compared with, so was has to live outside the loop.
    do {
      was = at();
      runQueued();
    } while (at() != was);
    // A failed check ends this lambda alone, and the steps after it still run. The step's name in
    // the message tells which line pushed the button.
    const auto still = [&](const char* step) {
      runQueued();
      QVERIFY2(at() == was, qPrintable(QStringLiteral("after %1 Add medicine moved from %2 to %3")
                                           .arg(QLatin1String(step)).arg(was.y()).arg(at().y())));
    };
    type(f->openQty("strip"), QStringLiteral("8"));
    // 8 strips of 10 tablets are 80; the 4 loose tablets typed next make it 84.
    QCOMPARE(f->openingTotalLabel()->text(), QStringLiteral("= 80 Tablet"));
    QVERIFY(f->openingTotalLabel()->isVisible());
    still("an opening count");
    type(f->openQty("unit"), QStringLiteral("4"));
    QCOMPARE(f->openingTotalLabel()->text(), QStringLiteral("= 84 Tablet"));
    still("a second count");
    // Typing an empty text clears the count. With both counts empty the total is hidden again, and
    // the button must not move up into its place either.
    type(f->openQty("strip"), QString());
    type(f->openQty("unit"), QString());
    QVERIFY(f->openingTotalLabel()->isHidden());
    still("the counts taken away");
    // The rates under the prices keep their line; on a narrow window they may take two.
    if (size.width() < 900) return;
    type(f->prices()->priceEdit(), QStringLiteral("60"));
    type(f->prices()->costEdit(), QStringLiteral("500"));
    still("the prices");
  }

  // An opening count of a medicine of tablets alone, not a number, asks for a whole number; no
  // sum is worked out of a count refused.
  void openingCountsSayWhatIsWrong() {
    MedicineFormScreen* f = form();
    // A comma is not read as a decimal point or as a thousands mark, so 2,5 is refused and not
    // taken as 2.5 or 25.
    type(f->openQty("unit"), QStringLiteral("2,5"));
    QTRY_COMPARE(f->openQtyBox("unit")->error(), QStringLiteral("Enter a whole number"));
    boxOfStrips(f->packing());
    type(f->openQty("strip"), QStringLiteral("3"));
    // The strip count of 3 is good and would give 30 tablets by itself. With -4 beside it no total
    // may show, neither 30 nor the 26 a plain sum would give.
    type(f->openQty("unit"), QStringLiteral("-4"));
    runQueued();
    QCOMPARE(f->openingTotalLabel()->text(), QString());
    QVERIFY(f->openingTotalLabel()->isHidden());
  }

  // Typing a quantity keeps the focus in its field, whatever levels the medicine has.
  void openingQuantityKeepsTheFocus_data() {
    QTest::addColumn<bool>("strips");
    QTest::addColumn<QString>("level");
    QTest::newRow("tablets only") << false << "unit";
    QTest::newRow("box of strips") << true << "strip";
  }
  void openingQuantityKeepsTheFocus() {
    QFETCH(bool, strips);
    QFETCH(QString, level);
    MedicineFormScreen* f = form();
    if (strips) boxOfStrips(f->packing());
    // The focus is put in the batch number first, away from the quantity, so the later click has
    // to bring it over and a stray digit would have a field to land in.
    QTest::mouseClick(f->batchNoEdit(), Qt::LeftButton);
    QTRY_COMPARE(QApplication::focusWidget(), f->batchNoEdit());
    typeAtFocus(QStringLiteral("B-7"));
    QTest::mouseClick(f->openQty(level), Qt::LeftButton);
    QTRY_COMPARE(QApplication::focusWidget(), f->openQty(level));
    // Two digits are needed here. The first may make the total line appear; if that took the
    // focus, the second digit would go elsewhere and the field would hold 2 and not 25.
    typeAtFocus(QStringLiteral("25"));
    QCOMPARE(f->openQty(level)->text(), QStringLiteral("25"));
    QCOMPARE(f->batchNoEdit()->text(), QStringLiteral("B-7"));
    QCOMPARE(QApplication::focusWidget(), f->openQty(level));
  }

  void storedPacking_data() {
    QTest::addColumn<int>("pack");
    QTest::addColumn<int>("strip");
    QTest::addColumn<bool>("hasStrip");
    QTest::addColumn<QString>("stripSize");
    QTest::addColumn<QString>("boxCount");
    QTest::addColumn<QString>("boxLabel");
    // The database keeps both sizes in tablets, while the form shows strips per box: 100 / 10 =
    // 10. In the next row a strip size of 1 stands for no strip level, so the box count of 12 is
    // in tablets and the label names Tablet.
    QTest::newRow("box of strips") << 100 << 10 << true << "10" << "10" << "Strip in 1 Box *";
    QTest::newRow("box of tablets") << 12 << 1 << false << "" << "12" << "Tablet in 1 Box *";
  }
  void storedPacking() {
    QFETCH(int, pack);
    QFETCH(int, strip);
    QFETCH(bool, hasStrip);
    QFETCH(QString, stripSize);
    QFETCH(QString, boxCount);
    QFETCH(QString, boxLabel);
    const QString uid = Seed::medicine(QStringLiteral("Augmentin"), 1,
                                       {{"pack_size", pack}, {"pack_unit", "Box"}, {"strip_size", strip},
                                        {"strip_unit", strip > 1 ? "Strip" : ""}});
    MedicineFormScreen* f = editForm(uid);
    QVERIFY2(f, qPrintable(app->lastMiss()));
    PackingCard* p = f->packing();
    QVERIFY(p->hasBox());
    QCOMPARE(p->hasStrip(), hasStrip);
    QCOMPARE(p->stripSizeEdit()->text(), stripSize);
    QCOMPARE(p->boxCountEdit()->text(), boxCount);
    QCOMPARE(p->boxCountBox()->labelLabel()->text(), boxLabel);
    QCOMPARE(f->titleLabel()->text(), QStringLiteral("Edit medicine"));
    // Opening stock belongs to a new medicine. An edit has no such card and has the active switch
    // in its form.
    QVERIFY(!f->openingCard());
    QVERIFY(f->activeSwitch() && f->activeSwitch()->isChecked());
  }

  // A level switched off stops counting and comes back as the sell level when switched on.
  void levelSwitchesKeepTheChoice() {
    MedicineFormScreen* f = form();
    PackingCard* p = f->packing();
    boxOfStrips(p);
    QCOMPARE(p->sellLevel().key, QStringLiteral("strip"));
    QTest::mouseClick(p->findChild<LevelBlock*>(QStringLiteral("stripBlock"))->removeButton(), Qt::LeftButton);
    // With the strip gone the sell level falls back to the tablet, and no chip had to be clicked
    // for it.
    QCOMPARE(p->sellLevel().key, QStringLiteral("unit"));
    QVERIFY(p->stripUnitEdit()->text().isEmpty());
    QVERIFY(p->stripSizeEdit()->text().isEmpty());
    // The box count of 10 stays in its field but now counts tablets, so the pack shrinks from 100
    // to 10.
    QCOMPARE(p->pack(), 10);
    QTest::mouseClick(p->addStripTile(), Qt::LeftButton);
    QCOMPARE(p->stripUnitEdit()->text(), QStringLiteral("Strip"));
    type(p->stripSizeEdit(), QStringLiteral("10"));
    // The earlier choice of strip returns by itself once the level is back and its size typed; 10
    // strips of 10 make the pack 100 again.
    QCOMPARE(p->sellLevel().key, QStringLiteral("strip"));
    QCOMPARE(p->pack(), 100);
  }

  // --- prices and costs -----------------------------------------------------------------------

  void priceFollowsTheSellLevel() {
    MedicineFormScreen* f = form();
    PackingCard* p = f->packing();
    PriceRow* r = f->prices();
    boxOfStrips(p);
    type(r->priceEdit(), QStringLiteral("120"));
    // unitPrice() is per tablet whatever the sell level is: 120 for a strip of 10 gives 12. The
    // hint works out the other levels from it, 12 x 100 = 1,200 for the box.
    QCOMPARE(r->unitPrice(), 12.0);
    QCOMPARE(r->priceBox()->labelLabel()->text(), QStringLiteral("Sale price per Strip (Rs) *"));
    QCOMPARE(r->priceBox()->hintLabel()->text(), QStringLiteral("= Rs 1,200 per Box, Rs 12 per Tablet"));
    pick(p->sellChips(), QStringLiteral("pack"));
    // Picking another level rewrites the typed amount so that the price of a tablet stays the
    // same.
    QCOMPARE(r->priceEdit()->text(), QStringLiteral("1200"));
    pick(p->sellChips(), QStringLiteral("unit"));
    QCOMPARE(r->priceEdit()->text(), QStringLiteral("12"));
    QCOMPARE(r->unitPrice(), 12.0);
    // An empty cost stays empty when the buy level changes.
    pick(p->buyChips(), QStringLiteral("strip"));
    QVERIFY(r->costEdit()->text().isEmpty());
    // An empty cost is not turned into 0 by the change of level, so there is nothing to work out
    // for the hint either.
    QVERIFY(r->costBox()->hintLabel()->isHidden());
  }

  // Amounts typed before the packing is set keep what they mean as levels come and go.
  void amountsKeepTheirMeaningAcrossLevels() {
    MedicineFormScreen* f = form();
    PackingCard* p = f->packing();
    PriceRow* r = f->prices();
    // Both amounts are typed while the medicine has one level, so they are per tablet: 3.5 to sell
    // and 2 to buy.
    type(r->priceEdit(), QStringLiteral("3.5"));
    type(r->costEdit(), QStringLiteral("2"));
    boxOfStrips(p);
    QCOMPARE(r->priceBox()->labelLabel()->text(), QStringLiteral("Sale price per Strip (Rs) *"));
    // The added levels change what the fields ask for. The price becomes one strip, 3.5 x 10 = 35,
    // and the cost one box, 2 x 100 = 200, while the amounts per tablet do not change.
    QCOMPARE(r->priceEdit()->text(), QStringLiteral("35"));
    QCOMPARE(r->unitPrice(), 3.5);
    QCOMPARE(r->costEdit()->text(), QStringLiteral("200"));
    QCOMPARE(r->unitCost(), 2.0);
    // A price typed per strip stays per strip while the strip's size is typed again.
    type(r->priceEdit(), QStringLiteral("40"));
    // type() clears the size and sends 1 and then 2, so the field passes through an empty text and
    // a strip of 1 on its way to 12. The price must come through these steps untouched.
    type(p->stripSizeEdit(), QStringLiteral("12"));
    QCOMPARE(r->priceEdit()->text(), QStringLiteral("40"));
    QTest::mouseClick(p->findChild<LevelBlock*>(QStringLiteral("stripBlock"))->removeButton(), Qt::LeftButton);
    QCOMPARE(r->priceBox()->labelLabel()->text(), QStringLiteral("Sale price per Tablet (Rs) *"));
    // 40 for a strip of 12 is 3.3333 for a tablet, shown with four decimals.
    QCOMPARE(r->priceEdit()->text(), QStringLiteral("3.3333"));
    // The cost was typed per tablet, so it is that 2 which is kept. The box of 10 now holds 10
    // tablets, and the cost of a box reads 2 x 10 = 20.
    QCOMPARE(r->costEdit()->text(), QStringLiteral("20"));
    QCOMPARE(r->unitCost(), 2.0);
  }

  void storedAmountsOpen_data() {
    QTest::addColumn<double>("price");
    QTest::addColumn<double>("cost");
    QTest::addColumn<QString>("priceText");
    QTest::addColumn<QString>("costText");
    // The cost is stored per tablet but shown per box, as buy_unit says: 33.3333 x 3 = 99.9999,
    // which opens as 100. The price of 1.2004 opens as 1.2.
    QTest::newRow("a third of a box") << 1.2004 << 33.3333 << "1.2" << "100";
    // A small price keeps its four decimals. A stored cost of 0 opens as an empty field and not as
    // 0.
    QTest::newRow("four decimals kept") << 0.1235 << 0.0 << "0.1235" << "";
  }
  void storedAmountsOpen() {
    QFETCH(double, price);
    QFETCH(double, cost);
    QFETCH(QString, priceText);
    QFETCH(QString, costText);
    const QString uid = Seed::medicine(QStringLiteral("Flagyl"), price,
                                       {{"pack_size", 3}, {"pack_unit", "Box"}, {"strip_size", 1}, {"buy_unit", "pack"},
                                        {"sell_unit", "unit"}, {"cost", cost}});
    MedicineFormScreen* f = editForm(uid);
    QVERIFY2(f, qPrintable(app->lastMiss()));
    QCOMPARE(f->prices()->priceEdit()->text(), priceText);
    QCOMPARE(f->prices()->costEdit()->text(), costText);
  }

  // --- checks ---------------------------------------------------------------------------------

  void checks_data() {
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("strip");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("priceError");
    QTest::addColumn<QString>("stripError");
    QTest::addColumn<QString>("boxError");
    QTest::newRow("empty price") << "" << "" << "" << "Enter a price" << "" << "";
    QTest::newRow("two points") << "1.2.3" << "" << "" << "Enter a price" << "" << "";
    // Zero is a price and passes, while an empty field is no price and does not.
    QTest::newRow("price 0 passes") << "0" << "" << "" << "" << "" << "";
    QTest::newRow("box of one") << "5" << "" << "1" << "" << "" << "At least 2";
    QTest::newRow("strip too big") << "5" << "10001" << "" << "" << "At most 10000" << "";
    // The limit is on the tablets in the box, not on the count typed: 1001 strips of 10 are 10,010
    // tablets, over the 10,000 allowed. The error stands under the box count.
    QTest::newRow("box too big") << "5" << "10" << "1001" << "" << "" << "At most 10000 Tablet";
  }
  void checks() {
    QFETCH(QString, price);
    QFETCH(QString, strip);
    QFETCH(QString, box);
    QFETCH(QString, priceError);
    QFETCH(QString, stripError);
    QFETCH(QString, boxError);
    MedicineFormScreen* f = form();
    PackingCard* p = f->packing();
    type(f->nameEdit(), QStringLiteral("Panadol"));
    type(f->prices()->priceEdit(), price);
    // An empty cell in the row means the level is not added at all, which differs from adding it
    // and leaving its size empty.
    if (!strip.isEmpty()) {
      QTest::mouseClick(p->addStripTile(), Qt::LeftButton);
      type(p->stripSizeEdit(), strip);
    }
    if (!box.isEmpty()) {
      QTest::mouseClick(p->addBoxTile(), Qt::LeftButton);
      type(p->boxCountEdit(), box);
    }
    // A save that passes destroys the form, so its life is followed through a QPointer, which
    // turns null by itself. f is used after the click in the refused rows alone.
    QPointer<MedicineFormScreen> open(f);
    QTest::mouseClick(f->saveButton(), Qt::LeftButton);
    const bool passes = priceError.isEmpty() && stripError.isEmpty() && boxError.isEmpty();
    if (passes) {
      // Stored, and the form closes.
      QTRY_VERIFY(!open);
      QCOMPARE(Seed::count(QStringLiteral("SELECT COUNT(*) FROM medicines")), 1);
      return;
    }
    // The three errors are compared in each refused row, the empty ones too, so a wrong field that
    // turns red also fails the test.
    QCOMPARE(f->prices()->priceBox()->error(), priceError);
    QCOMPARE(p->stripSizeBox()->error(), stripError);
    QCOMPARE(p->boxCountBox()->error(), boxError);
    runQueued();
    // A refusal has to leave the form open and store nothing. The count of 0 would catch a form
    // that showed its error and sent the medicine anyway.
    QVERIFY(open && open->isVisible());
    QCOMPARE(Seed::count(QStringLiteral("SELECT COUNT(*) FROM medicines")), 0);
  }

  // A number field that cannot read its text says so under the field while it is typed.
  void unreadableNumbersAreToldAtOnce_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("note");
    QTest::newRow("price with two points") << "price" << "35.5.0" << "35.5.0" << "Enter a price";
    QTest::newRow("strip size with a fraction") << "stripSize" << "1.5" << "1.5" << "Enter a whole number";
  }
  void unreadableNumbersAreToldAtOnce() {
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, note);
    MedicineFormScreen* f = form();
    // The strip's fields have to be on show before its size can be typed; for the price row the
    // extra level does no harm.
    QTest::mouseClick(f->packing()->addStripTile(), Qt::LeftButton);
    auto* edit = f->findChild<QLineEdit*>(field);
    QVERIFY(edit);
    // The error belongs to the FieldBox that directly holds the edit, so the edit's parent must be
    // that box.
    auto* box = qobject_cast<FieldBox*>(edit->parentWidget());
    QVERIFY(box);
    QTest::keyClicks(edit, typed);
    // What was typed stays as it is. The field does not swallow the second point, it explains it.
    QCOMPARE(edit->text(), shown);
    QTRY_COMPARE(box->error(), note);
    QVERIFY(box->errorLabel()->isVisibleTo(f));
    // Two backspaces make both texts readable again: 35.5.0 becomes 35.5, and 1.5 becomes 1. The
    // error has to go without another save.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_Backspace);
    runQueued();
    QCOMPARE(box->error(), QString());
  }

  // A refused save scrolls its first error into view and puts the focus in that field, at the
  // narrow width where the form is one long column and "Add medicine" is at its end.
  void refusedSaveShowsTheFirstError_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("boxCount");
    QTest::addColumn<QString>("field");
    QTest::newRow("box of one") << "Panadol" << "1" << "boxCount";
    // This row has two errors, an empty name and a box of one. The name comes first on the form,
    // so it must get the focus and not the box count.
    QTest::newRow("no name") << "" << "1" << "name";
  }
  void refusedSaveShowsTheFirstError() {
    QFETCH(QString, name);
    QFETCH(QString, boxCount);
    QFETCH(QString, field);
    // init() has already opened a wide window; this replaces it with the narrow one, before the
    // form is opened.
    signInAs(QStringLiteral("owner"), {}, QSize(420, 700));
    MedicineFormScreen* f = form();
    PackingCard* p = f->packing();
    type(f->nameEdit(), name);
    type(f->prices()->priceEdit(), QStringLiteral("5"));
    QTest::mouseClick(p->addStripTile(), Qt::LeftButton);
    type(p->stripSizeEdit(), QStringLiteral("10"));
    QTest::mouseClick(p->addBoxTile(), Qt::LeftButton);
    type(p->boxCountEdit(), boxCount);
    auto* scroll = f->findChild<QScrollArea*>(QStringLiteral("formScroll"));
    QVERIFY(scroll);
    // The scroll range is known once the layout has run, so it is waited for. With a maximum of 0
    // the next line would not scroll and the test would prove nothing.
    QTRY_VERIFY(scroll->verticalScrollBar()->maximum() > 0);
    // Going to the end brings the save button into view, and the fields higher up have to be
    // scrolled back to by the form itself.
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    QTest::mouseClick(f->saveButton(), Qt::LeftButton);
    auto* edit = f->findChild<QLineEdit*>(field);
    auto* box = qobject_cast<FieldBox*>(edit->parentWidget());
    QVERIFY(!box->error().isEmpty());
    QTRY_COMPARE(QApplication::focusWidget(), edit);
    const QRect shownPart = scroll->viewport()->rect();
    // The whole FieldBox is measured in the viewport's coordinates, with its label and error line,
    // so a field that is seen while its message is cut off does not pass.
    const QRect boxAt(box->mapTo(scroll->viewport(), QPoint(0, 0)), box->size());
    QVERIFY2(shownPart.contains(boxAt), qPrintable(QStringLiteral("box at %1,%2 %3x%4")
                                                       .arg(boxAt.x()).arg(boxAt.y()).arg(boxAt.width()).arg(boxAt.height())));
  }

  void nameClashes() {
    MedicineFormScreen* f = form();
    PackingCard* p = f->packing();
    QTest::mouseClick(p->addStripTile(), Qt::LeftButton);
    // The leading space and the small t are on purpose: names are compared without outer spaces
    // and without regard to case, so this is still Tablet.
    type(p->stripUnitEdit(), QStringLiteral(" tablet"));
    QCOMPARE(p->stripNameBox()->error(), QStringLiteral("Use a different name from Tablet"));
    type(p->stripUnitEdit(), QStringLiteral("Strip"));
    QCOMPARE(p->stripNameBox()->error(), QString());
    QTest::mouseClick(p->addBoxTile(), Qt::LeftButton);
    // The box is checked against the strip's name as typed, not just against the tablet's.
    type(p->packUnitEdit(), QStringLiteral("strip"));
    QCOMPARE(p->boxNameBox()->error(), QStringLiteral("Use a different name from Strip"));
    // The rest of the form is filled in properly, so the clash of names is the one thing left that
    // can refuse the save.
    type(p->stripSizeEdit(), QStringLiteral("10"));
    type(p->boxCountEdit(), QStringLiteral("10"));
    type(f->nameEdit(), QStringLiteral("Panadol"));
    type(f->prices()->priceEdit(), QStringLiteral("5"));
    QTest::mouseClick(f->saveButton(), Qt::LeftButton);
    // The reason under the field also comes as a toast, and saving() is back to false so the
    // person can try again.
    QTRY_COMPARE(app->toastText(), QStringLiteral("Use a different name from Strip"));
    QVERIFY(!f->saving());
  }

  void reorderLine_data() {
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("line");
    // 25 tablets split into 2 strips of 10 and 5 left over. Below one full strip, as with 5 in the
    // next row, there is no split to show and the general line stays.
    QTest::newRow("in strips") << "25" << "= 2 Strip + 5 Tablet. Shop level: 10.";
    QTest::newRow("below a strip") << "5" << "Low stock at or below this. Shop level: 10 (Settings).";
  }
  void reorderLine() {
    QFETCH(QString, level);
    QFETCH(QString, line);
    MedicineFormScreen* f = form();
    QTest::mouseClick(f->packing()->addStripTile(), Qt::LeftButton);
    type(f->packing()->stripSizeEdit(), QStringLiteral("10"));
    type(f->reorderEdit(), level);
    QCOMPARE(f->reorderBox()->hintLabel()->text(), line);
    QCOMPARE(f->reorderBox()->labelLabel()->text(), QStringLiteral("Reorder at (Tablet)"));
  }

  // --- saving ---------------------------------------------------------------------------------

  // A category the list does not hold shows as none and is sent back unchanged.
  void unknownCategoryKept() {
    const QString uid = Seed::medicine(QStringLiteral("Flagyl"), 2, {{"category_uid", "gone-uid"}});
    MedicineFormScreen* f = editForm(uid);
    QVERIFY2(f, qPrintable(app->lastMiss()));
    QCOMPARE(f->categoryBox()->currentText(), QStringLiteral("No category"));
    // The box shows no category, yet the body still carries the stored uid. Taking the value from
    // the box alone would wipe the medicine's category on an unrelated edit.
    QCOMPARE(f->body().value("category_uid").toString(), QStringLiteral("gone-uid"));
  }

  void doublePressSendsOnce_data() {
    QTest::addColumn<bool>("andStock");
    QTest::newRow("add medicine") << false;
    QTest::newRow("add and buy stock") << true;
  }
  void doublePressSendsOnce() {
    QFETCH(bool, andStock);
    MedicineFormScreen* f = form();
    type(f->nameEdit(), QStringLiteral("Panadol"));
    type(f->prices()->priceEdit(), QStringLiteral("5"));
    QSignalSpy gone(f, &QObject::destroyed);
    // The two buttons have different types, so one side is cast to the common base class to let
    // the conditional give a single pointer type.
    QAbstractButton* b = andStock ? static_cast<QAbstractButton*>(f->stockButton()) : f->saveButton();
    // Pressed again while the first press is still saving, by mouse and by key.
    QTest::mouseClick(b, Qt::LeftButton);
    QTest::mouseClick(b, Qt::LeftButton);
    if (b->isVisible()) QTest::keyClick(b, Qt::Key_Space);
    QVERIFY(gone.wait());
    runQueued();
    // The table is counted after the form has gone, so a second medicine stored by the extra
    // presses would show as 2.
    QCOMPARE(Seed::count(QStringLiteral("SELECT COUNT(*) FROM medicines")), 1);
  }

  // The medicine is stored even when reading it back fails: the opener still gets it.
  void returnSavedWithFailedReadBack() {
    // The sender replaces the form's calls to the API. A POST goes through, so the medicine is
    // really stored; reading a single medicine back fails as if the network had dropped; other
    // paths are fetched as usual. The slash at the end of /medicines/ keeps the plain list out of
    // the failing case.
    MedicineFormScreen::_send = [](const QString& method, const QString& path, const QVariant& body) {
      if (method == QLatin1String("POST")) return ApiClient::instance().post(path, body);
      if (path.startsWith(QLatin1String("/medicines/")))
        return QtFuture::makeExceptionalFuture<QVariant>(ApiException(QStringLiteral("No connection"), QStringLiteral("network")));
      return ApiClient::instance().get(path);
    };
    MedicineFormScreen::Options o;
    o.returnSaved = true;
    o.initialName = QStringLiteral("Ponstan");
    o.initialBarcode = QStringLiteral("8964000123456");
    // As a purchase opens it for a medicine the shop has not got yet.
    QVERIFY2(app->open(PageId::purchases), qPrintable(app->lastMiss()));
    // The future finishes when the form closes and carries the saved medicine to the opener.
    QFuture<QVariant> closed = MedicineFormScreen::open(app->pageOverShell(), o);
    auto* f = pageNow<MedicineFormScreen>();
    QVERIFY(f);
    // A form that hands its medicine back to an opener has no button for going on to buy stock.
    QVERIFY(!f->stockButton());
    QCOMPARE(f->nameEdit()->text(), QStringLiteral("Ponstan"));
    QCOMPARE(f->packing()->skuEdit()->text(), QStringLiteral("8964000123456"));
    type(f->prices()->priceEdit(), QStringLiteral("3"));
    QTest::mouseClick(f->saveButton(), Qt::LeftButton);
    QVERIFY(finish(closed));
    const Row result = asMap(closed.result());
    // Reading back failed, so the opener must still get the name, barcode and uid without that
    // reply.
    QCOMPARE(result.value("name").toString(), QStringLiteral("Ponstan"));
    QCOMPARE(result.value("sku").toString(), QStringLiteral("8964000123456"));
    QCOMPARE(result.value("uid").toString().size(), 32);
    QTRY_COMPARE(app->toastText(), QStringLiteral("Medicine added."));
  }

  void editWithoutCostRight() {
    signInAs(QStringLiteral("manager"), {"medicines", "medicines.edit"});
    const QString uid = Seed::medicine(QStringLiteral("Flagyl"), 2, {{"cost", 1.5}});
    const Row m = asMap(settle(ApiClient::instance().get(QStringLiteral("/medicines/") + uid)).value);
    // The API itself leaves the cost out for a person without that right, so the form has no cost
    // it could show or send.
    QVERIFY(!m.contains(QStringLiteral("cost")));
    MedicineFormScreen* f = editForm(uid);
    QVERIFY2(f, qPrintable(app->lastMiss()));
    QVERIFY(f->prices()->costBox()->isHidden());
    // What the save sends keeps the cost this person may not see out of it.
    QVERIFY(!f->body().contains(QStringLiteral("cost")));
    QVERIFY(!f->body().contains(QStringLiteral("opening")));
    QSignalSpy gone(f, &QObject::destroyed);
    QTest::mouseClick(f->saveButton(), Qt::LeftButton);
    QVERIFY(gone.wait());
    QTRY_COMPARE(app->toastText(), QStringLiteral("Medicine updated."));
    // A key left out of the body leaves the stored column as it was. Had the form sent an empty or
    // zero cost, this count would be 0.
    QCOMPARE(Seed::count(QStringLiteral("SELECT COUNT(*) FROM medicines WHERE cost = 1.5")), 1);
  }

  void newCategoryIsChosen() {
    MedicineFormScreen* f = form();
    categoriesLoaded(f);
    QTest::mouseClick(f->newCategoryButton(), Qt::LeftButton);
    QTRY_VERIFY(app->dialog<QDialog>());
    auto* field = app->dialog<QDialog>()->findChild<QLineEdit*>(QStringLiteral("categoryName"));
    // The spaces around the name are typed on purpose; the category is stored and chosen without
    // them.
    QTest::keyClicks(field, QStringLiteral("  Eye drops "));
    QTest::keyClick(field, Qt::Key_Return);
    QTRY_COMPARE(f->categoryBox()->currentText(), QStringLiteral("Eye drops"));
    // The new category is not just shown: its uid is what the next save would send.
    QCOMPARE(f->body().value("category_uid").toString(), f->categoryBox()->currentData().toString());
  }

  // A shared category's name is taken, in any case, as a shop category's is. The refusal keeps
  // the dialog open with the typed name and says why under the field; a mended name is added.
  void sharedCategoryNameIsTaken() {
    Seed::catalogCategory(QStringLiteral("cc1"), QStringLiteral("Antibiotics"));
    MedicineFormScreen* f = form();
    categoriesLoaded(f);
    QTest::mouseClick(f->newCategoryButton(), Qt::LeftButton);
    QTRY_VERIFY(app->dialog<QDialog>());
    QDialog* dialog = app->dialog<QDialog>();
    auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("categoryName"));
    QTest::keyClicks(field, QStringLiteral("antibiotics"));
    QTest::keyClick(field, Qt::Key_Return);
    QTRY_COMPARE(app->toastText(), QStringLiteral("A category with this name already exists"));
    // Shared categories live in a table of their own, so the shop's categories must hold no such
    // name, in any case.
    QCOMPARE(Seed::count(QStringLiteral("SELECT COUNT(*) FROM categories WHERE name = 'antibiotics' COLLATE NOCASE")), 0);
    // Compares the pointer with the dialog opened above: it has to be the same one, not one closed
    // and opened again.
    QVERIFY(app->dialog<QDialog>() == dialog);
    QCOMPARE(field->text(), QStringLiteral("antibiotics"));
    auto* box = dialog->findChild<FieldBox*>();
    QVERIFY(box);
    QCOMPARE(box->error(), QStringLiteral("A category with this name already exists"));
    QVERIFY(box->errorLabel()->isVisibleTo(dialog));
    QTRY_VERIFY(wholeInSight(box->errorLabel()));
    // These keys are added to the refused name, giving antibiotics drops. Typing clears the error
    // before the name is sent again.
    QTest::keyClicks(field, QStringLiteral(" drops"));
    QVERIFY(box->error().isEmpty());
    QTest::keyClick(field, Qt::Key_Return);
    QTRY_COMPARE(f->categoryBox()->currentText(), QStringLiteral("antibiotics drops"));
    QVERIFY(!app->dialog<QDialog>());
  }

  // --- the list and barcodes ------------------------------------------------------------------

  void lookupForms_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("scanned");
    QTest::addColumn<bool>("found");
    // A 12-digit UPC-A code is the same number as the 13-digit EAN-13 code with a 0 in front, and
    // scanners report either form. The lookup has to match in both directions.
    QTest::newRow("12 digits find the 13-digit code") << "0123456789012" << "123456789012" << true;
    QTest::newRow("13 digits find the 12-digit code") << "123456789012" << "0123456789012" << true;
    QTest::newRow("other code") << "123456789012" << "999999999999" << false;
  }
  void lookupForms() {
    QFETCH(QString, stored);
    QFETCH(QString, scanned);
    QFETCH(bool, found);
    Seed::medicine(QStringLiteral("Panadol"), 1,
                   {{"pack_barcode", stored}, {"pack_size", 100}, {"pack_unit", "Box"}, {"strip_size", 10},
                    {"strip_unit", "Strip"}});
    // A second medicine without this code, so that a list of one row proves the filter worked.
    Seed::medicine(QStringLiteral("Other"), 1);
    MedicinesView* view = medicines();
    QVERIFY(view);
    // First the lookup by itself, as a scan uses it; further down the same code is typed into the
    // search and sent with Return.
    QFuture<ScanResult> r = view->lookup(scanned);
    QVERIFY(finish(r));
    QCOMPARE(r.result().ok, found);
    QCOMPARE(r.result().message,
             found ? QStringLiteral("Panadol") : QStringLiteral("No medicine with barcode ") + scanned);
    // The code as a keyboard scanner types it into the search.
    QTest::keyClicks(view->search()->edit(), scanned);
    QTest::keyClick(view->search()->edit(), Qt::Key_Return);
    // The list is filtered by the code as stored, so the medicine is listed.
    QTRY_COMPARE(view->query(), found ? stored : scanned);
    // The row count is read once a result is there and no load is running, so rows of the earlier,
    // unfiltered list are not counted.
    QTRY_VERIFY(!view->list()->loading() && view->list()->result());
    QTRY_COMPARE(view->list()->rows().size(), found ? 1 : 0);
  }

  void catalogueBarcodeIsNotFound() {
    Seed::catalogMedicine(QStringLiteral("cat1"), QStringLiteral("Brufen"), 12, QStringLiteral("8961101001234"));
    MedicinesView* view = medicines();
    QVERIFY(view);
    QFuture<ScanResult> r = view->lookup(QStringLiteral("8961101001234"));
    QVERIFY(finish(r));
    // The code belongs to a medicine of the shared list that this shop has not added, and the
    // lookup reports that as not found.
    QVERIFY(!r.result().ok);
  }

  void enterOnAWordBeepsBad() {
    // Declared before the recorder is made, because the recorder is given its address to write the
    // played sounds to.
    QStringList played;
    NativeServices::setSounds(std::make_unique<RecordingSounds>(&played));
    Beep::setEnabled(true);
    Seed::medicine(QStringLiteral("Panadol"), 1, {{"sku", "4000"}});
    MedicinesView* view = medicines();
    QVERIFY(view);
    QTest::keyClicks(view->search()->edit(), QStringLiteral("Panadol"));
    QTest::keyClick(view->search()->edit(), Qt::Key_Return);
    // A single word is tried as a barcode on Return. No medicine has it, so the bad sound plays,
    // yet the word stays as the search text.
    QTRY_COMPARE(played, QStringList{Beep::badSound});
    QCOMPARE(view->query(), QStringLiteral("Panadol"));
    view->search()->edit()->clear();
    QTest::keyClicks(view->search()->edit(), QStringLiteral("4000"));
    QTest::keyClick(view->search()->edit(), Qt::Key_Return);
    // The whole list is compared, so this also shows that the second Return added one sound and no
    // more.
    QTRY_COMPARE(played, (QStringList{Beep::badSound, Beep::okSound}));
    // Two words are no barcode: nothing sounds.
    view->search()->edit()->clear();
    QTest::keyClicks(view->search()->edit(), QStringLiteral("pan dol"));
    QTest::keyClick(view->search()->edit(), Qt::Key_Return);
    runQueued();
    QCOMPARE(played.size(), 2);
    // Beeps are turned off again at the end, since the recorder holds the address of a list that
    // lives no longer than this test.
    Beep::setEnabled(false);
  }

  void countLine_data() {
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("own");
    QTest::addColumn<QString>("text");
    QTest::newRow("one") << qint64(1) << qint64(1) << "1 medicine";
    // The shop's own count is named when it differs from the total, as 12 of 1,250 does. When both
    // are the same, as in the next row, it is left out.
    QTest::newRow("with the shared list") << qint64(1250) << qint64(12) << "1,250 medicines, 12 in your list";
    QTest::newRow("all own") << qint64(3) << qint64(3) << "3 medicines";
  }
  void countLine() {
    QFETCH(qint64, total);
    QFETCH(qint64, own);
    QFETCH(QString, text);
    // The page is made by hand, because countText() needs nothing but the total and the own count
    // that the reply carries in raw.
    PageResult page;
    page.total = total;
    page.raw.insert(QStringLiteral("own"), own);
    QCOMPARE(MedicinesView::countText(page), text);
  }

  void stockPageByRights_data() {
    QTest::addColumn<QStringList>("perms");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("tabs");
    QTest::addColumn<bool>("medicines");
    QTest::addColumn<bool>("batches");
    QTest::newRow("both, narrow") << QStringList{"medicines", "inventory"} << 420 << true << true << true;
    QTest::newRow("medicines only, narrow") << QStringList{"medicines"} << 420 << false << true << false;
    QTest::newRow("inventory only, wide") << QStringList{"inventory"} << 1366 << false << false << true;
    // A person with neither right still gets the medicines list, without tabs and without batches.
    QTest::newRow("neither") << QStringList{"sales"} << 420 << false << true << false;
  }
  void stockPageByRights() {
    QFETCH(QStringList, perms);
    QFETCH(int, width);
    QFETCH(bool, tabs);
    QFETCH(bool, medicines);
    QFETCH(bool, batches);
    signInAs(QStringLiteral("cashier"), perms, QSize(width, 700));
    auto* screen = openPage<StockScreen>(PageId::medicines);
    QVERIFY(screen);
    QCOMPARE(bool(screen->tabs()), tabs);
    if (tabs) {
      // With tabs both views exist, but one shows at a time, and the medicines tab is the chosen
      // one at the start.
      QVERIFY(!screen->batches()->isVisible());
      QCOMPARE(screen->tabs()->selected(), QStringLiteral("0"));
    }
    QCOMPARE(bool(screen->medicines()), medicines);
    QCOMPARE(bool(screen->batches()), batches);
  }

  // Switching the window's width keeps what was typed and chosen.
  void widthSwitchKeepsTheList() {
    Seed::medicine(QStringLiteral("Panadol"));
    auto* screen = openPage<StockScreen>(PageId::medicines);
    QVERIFY(screen);
    MedicinesView* view = screen->medicines();
    QTRY_VERIFY(view->wide());
    pick(view->chips(), QStringLiteral("low"));
    QCOMPARE(view->filter(), QStringLiteral("low"));
    QTest::keyClicks(view->search()->edit(), QStringLiteral("pan"));
    app->resize(QSize(420, 700));
    QTRY_VERIFY(!view->wide());
    // The view has to be the same object after the change of width. A rebuilt one would lose the
    // chip and the typed text checked below.
    QCOMPARE(screen->medicines(), view);
    QCOMPARE(view->filter(), QStringLiteral("low"));
    QCOMPARE(view->search()->text(), QStringLiteral("pan"));
  }

  // A name too long for its cell beside its marks keeps its end, which tells it from the shop's
  // other strengths and packs, and shows whole while pointed at.
  void longNamesKeepTheirEnd() {
    const QString name = QStringLiteral("Amoxicillin Clavulanate Potassium Capsules Extended Release 325mg #33");
    // The stock of 5 and 3 is far below the reorder level of 50, and one batch is past its date.
    // Both give the name marks to share its cell with, which leaves too little room for it.
    const QString m = Seed::medicine(name, 2, {{"reorder_level", 50}});
    Seed::batch(m, 5, Seed::day(200), 2, 1, QStringLiteral("L1"));
    Seed::batch(m, 3, Seed::day(-2), 2, 1, QStringLiteral("X1"));
    auto* screen = openPage<StockScreen>(PageId::medicines);
    QVERIFY(screen);
    QTRY_VERIFY(screen->medicines()->wide());
    ElideLabel* label = nullptr;
    // The label is looked up again at each poll, because the rows are built after the list has
    // loaded.
    QTRY_VERIFY((label = screen->findChild<ElideLabel*>(QStringLiteral("medicineName"))) && label->isVisible());
    QCOMPARE(label->text(), name);
    QVERIFY2(label->shownText() != name, qPrintable(label->shownText()));
    // The cut falls in the middle: the start tells the medicine, and the end holds its strength
    // and pack. text() keeps the full name.
    QVERIFY2(label->shownText().startsWith(QStringLiteral("Amox")) && label->shownText().endsWith(QStringLiteral("325mg #33")),
             qPrintable(label->shownText()));
  }

  // In the wide table the figures keep to the right of their cells, under their right-aligned
  // headings, for a medicine sold in levels and for one sold loose.
  void wideTableFiguresKeepRight() {
    const QString boxed = Seed::medicine(QStringLiteral("Amoxil"), 1.5,
                                         {{"pack_unit", "Box"}, {"pack_size", 100}, {"strip_unit", "Strip"}, {"strip_size", 10}, {"cost", 1.0}});
    const QString loose = Seed::medicine(QStringLiteral("Panadol"), 2, {{"cost", 1.2}});
    Seed::batch(boxed, 250, Seed::day(200), 1.5, 1.0, QStringLiteral("A1"));
    Seed::batch(loose, 40, Seed::day(200), 2, 1.2, QStringLiteral("P1"));
    auto* screen = openPage<StockScreen>(PageId::medicines);
    QVERIFY(screen);
    QTRY_VERIFY(screen->medicines()->wide());
    // Two value cells mean that both medicines have their rows, so the search for labels below
    // misses neither.
    QTRY_COMPARE(screen->findChildren<QWidget*>(QStringLiteral("valueCell")).size(), 2);
    QList<QLabel*> figures;
    // A price cell may be a label itself or a widget holding several, so both kinds are gathered.
    for (QWidget* price : screen->findChildren<QWidget*>(QStringLiteral("priceCell"))) {
      if (auto* l = qobject_cast<QLabel*>(price)) figures << l;
      figures << price->findChildren<QLabel*>();
    }
    for (const char* name : {"costCell", "valueCell"}) figures << screen->findChildren<QLabel*>(QLatin1String(name));
    // Guards the loop below, which would pass on an empty list. With one label for each cost and
    // value, two medicines give 4, and at least 3 more come from the price cells.
    QVERIFY(figures.size() >= 7);
    for (QLabel* l : figures) {
      QVERIFY2(l->isVisibleTo(screen), qPrintable(l->text()));
      QVERIFY2(l->alignment() & Qt::AlignRight, qPrintable(l->text()));
    }
  }

  // A medicine whose batches sell at two prices shows the range in the words of the language.
  void priceRangeReadsInTheLanguage_data() {
    QTest::addColumn<QString>("lang");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("range");
    QTest::newRow("English, wide") << "en" << 1366 << "Rs 12 to 13.50";
    QTest::newRow("Roman Urdu, wide") << "ur" << 1366 << "Rs 12 se 13.50 tak";
    QTest::newRow("Roman Urdu, narrow") << "ur" << 420 << "Rs 12 se 13.50 tak";
  }
  void priceRangeReadsInTheLanguage() {
    QFETCH(QString, lang);
    QFETCH(int, width);
    QFETCH(QString, range);
    signInAs(QStringLiteral("owner"), {}, QSize(width, 820));
    const QString uid = Seed::medicine(QStringLiteral("Panadol"), 12);
    Seed::batch(uid, 10, Seed::day(200), 12, 5, QStringLiteral("P1"));
    Seed::batch(uid, 10, Seed::day(300), 13.5, 5, QStringLiteral("P2"));
    // The language is set and waited for before the page opens, so the page is built in it from
    // the start.
    Lang::instance().set(lang).waitForFinished();
    MedicinesView* view = medicines();
    QVERIFY(view);
    QTRY_VERIFY(view->list() && view->list()->result() && !view->list()->loading());
    // The batches sell at 12 and 13.5. The whole amount shows no decimals and the other shows two,
    // as in Rs 12 to 13.50.
    QTRY_VERIFY2_WITH_TIMEOUT(shownInWindow(app->window()).contains(range), qPrintable(shownInWindow(app->window())),
                              10000);
  }

  // In the narrow list a wrapped price keeps its currency on the line of its amount.
  void narrowPricesKeepTheirCurrency() {
    Seed::medicine(QStringLiteral("Augmentin 625mg"), 45,
                   {{"generic", "Co-amoxiclav (amoxicillin and clavulanic acid)"}, {"pack_unit", "Box"}, {"pack_size", 12},
                    {"sell_unit", "pack"}});
    app->resize(QSize(420, 700));
    auto* screen = openPage<StockScreen>(PageId::medicines);
    QVERIFY(screen);
    QTRY_VERIFY(!screen->medicines()->wide());
    QTRY_VERIFY(screen->findChild<QWidget*>(QStringLiteral("medicineTile")));
    auto* text = screen->findChild<QWidget*>(QStringLiteral("medicineTile"))->findChild<ClampLabel*>();
    QVERIFY(text);
    // The price is stored per tablet but shown per box, the level it is sold at: 45 x 12 = 540.
    QVERIFY(text->text().contains(QStringLiteral("540")));
    bool wrapped = false;
    // Across these widths the wrap falls after every word of the price in turn.
    for (int w = 420; w <= 720; w += 2) {
      app->resize(QSize(w, 700));
      // The new width may reach the window later, and the lines must not be read before it does.
      QTRY_COMPARE(text->window()->width(), w);
      runQueued();
      const QStringList lines = text->shownLines();
      wrapped = wrapped || lines.size() > 1;
      // A line that ends in Rs means the wrap came between the currency and its amount.
      for (const QString& line : lines)
        QVERIFY2(!line.trimmed().endsWith(QStringLiteral("Rs")), qPrintable(QString::number(w) + QStringLiteral(": ") + lines.join(QStringLiteral(" | "))));
    }
    // Proves that the text did wrap at one of the widths; if it fitted on one line throughout, the
    // check in the loop would say nothing.
    QVERIFY(wrapped);
  }

  // --- the detail -----------------------------------------------------------------------------

  void deleteSaysWhatHappened_data() {
    QTest::addColumn<bool>("withStock");
    QTest::addColumn<QString>("toast");
    QTest::newRow("no history") << false << "Medicine deleted.";
    QTest::newRow("has stock") << true << "It has stock or history, so it was turned off instead.";
  }
  void deleteSaysWhatHappened() {
    QFETCH(bool, withStock);
    QFETCH(QString, toast);
    const QString uid = Seed::medicine(QStringLiteral("Panadol"));
    // A batch gives the medicine stock, and that turns a delete into switching it off.
    if (withStock) Seed::batch(uid, 5);
    auto* detail = openPage<MedicineDetailScreen>(PageId::medicine, PageArgs::record(uid));
    QVERIFY(detail);
    QTRY_VERIFY(detail->action(QStringLiteral("delete")));
    QSignalSpy gone(detail, &QObject::destroyed);
    QTest::mouseClick(detail->action(QStringLiteral("delete")), Qt::LeftButton);
    QTRY_VERIFY(app->dialog<ConfirmDialog>());
    QTest::mouseClick(app->dialog<ConfirmDialog>()->confirmButton(), Qt::LeftButton);
    QVERIFY(gone.wait());
    QTRY_COMPARE(app->toastText(), toast);
    // The toast alone could be wrong, so the table is counted too: the medicine with stock is
    // still there and the other one is gone.
    QCOMPARE(Seed::count(QStringLiteral("SELECT COUNT(*) FROM medicines")), withStock ? 1 : 0);
  }

  void catalogueMedicineIsAdopted() {
    Seed::catalogMedicine(QStringLiteral("cat1"), QStringLiteral("Brufen"), 12);
    auto* detail = openPage<MedicineDetailScreen>(PageId::medicine, PageArgs::record(QStringLiteral("cat1")));
    QVERIFY(detail);
    QTRY_VERIFY(detail->action(QStringLiteral("adopt")));
    QCOMPARE(detail->action(QStringLiteral("addStock"))->text(), QStringLiteral("Buy stock"));
    // A medicine of the shared list is not the shop's to change, so it can be neither edited nor
    // deleted until it is adopted.
    QVERIFY(!detail->action(QStringLiteral("edit")));
    QVERIFY(!detail->action(QStringLiteral("delete")));
    QVERIFY(detail->findChild<Pill*>(QStringLiteral("sharedPill")));
    QVERIFY(detail->findChild<QWidget*>(QStringLiteral("noBatches")));
    QTest::mouseClick(detail->action(QStringLiteral("adopt")), Qt::LeftButton);
    QTRY_COMPARE(app->toastText(), QStringLiteral("Brufen added to your medicines."));
    // The same page goes on after adopting and changes its actions in place, so detail stays good
    // to use.
    QTRY_VERIFY(detail->action(QStringLiteral("edit")));
    QVERIFY(!detail->action(QStringLiteral("adopt")));
    QVERIFY(!detail->findChild<Pill*>(QStringLiteral("sharedPill")));
    QCOMPARE(detail->action(QStringLiteral("addStock"))->text(), QStringLiteral("Add stock"));
    QVERIFY(detail->action(QStringLiteral("delete")));
  }

  void detailRows_data() {
    QTest::addColumn<bool>("seeCost");
    QTest::addColumn<bool>("batchesDiffer");
    QTest::addColumn<QStringList>("labels");
    // The second batch sells at 10.001 against 10.003. So small a difference counts as one price,
    // and the row for new stock is not shown.
    QTest::newRow("owner, one price")
        << true << false
        << QStringList{"Sale price", "Cost", "In stock", "Stock value", "Reorder at", "Sold in last 30 days", "Category"};
    QTest::newRow("without cost, prices differ")
        << false << true
        << QStringList{"Sale price", "Price for new stock", "In stock", "Reorder at", "Sold in last 30 days", "Category"};
  }
  void detailRows() {
    QFETCH(bool, seeCost);
    QFETCH(bool, batchesDiffer);
    QFETCH(QStringList, labels);
    if (!seeCost) signInAs(QStringLiteral("manager"), {"medicines", "inventory", "inventory.edit"});
    const QString uid = Seed::medicine(QStringLiteral("Panadol"), 10);
    Seed::batch(uid, 5, {}, 10.003, 4);
    Seed::batch(uid, 5, {}, batchesDiffer ? 11 : 10.001, 4, QStringLiteral("B2"));
    auto* detail = openPage<MedicineDetailScreen>(PageId::medicine, PageArgs::record(uid));
    QVERIFY(detail);
    QTRY_VERIFY(!detail->infoRows().isEmpty());
    QStringList shown;
    for (const auto& [label, value] : detail->infoRows()) shown << label;
    // Joined into one text, so that a failure prints both lists whole and the order of the rows is
    // checked too.
    QCOMPARE(shown.join('|'), labels.join('|'));
    QCOMPARE(bool(detail->findChild<QWidget*>(QStringLiteral("moves|") + uid)), true);
  }

  // --- categories -----------------------------------------------------------------------------

  void categoryRights_data() {
    QTest::addColumn<QStringList>("perms");
    QTest::addColumn<bool>("adds");
    QTest::addColumn<bool>("opens");
    QTest::newRow("add only") << QStringList{"medicines", "medicines.add"} << true << false;
    QTest::newRow("delete only") << QStringList{"medicines", "medicines.delete"} << false << true;
    QTest::newRow("neither") << QStringList{"medicines", "sales.add"} << false << false;
  }
  void categoryRights() {
    QFETCH(QStringList, perms);
    QFETCH(bool, adds);
    QFETCH(bool, opens);
    signInAs(QStringLiteral("manager"), perms);
    // The name starts with Zz so that the shared category sorts last; rows.last() below relies on
    // it, and rows.first() is one of the shop's own.
    Seed::catalogCategory(QStringLiteral("cc1"), QStringLiteral("Zz shared"));
    auto* screen = openPage<CategoriesScreen>(PageId::categories);
    QVERIFY(screen);
    QCOMPARE(bool(screen->addButton()), adds);
    QTRY_VERIFY(!screen->findChildren<AppCard*>(QStringLiteral("categoryRow")).isEmpty());
    const QList<AppCard*> rows = screen->findChildren<AppCard*>(QStringLiteral("categoryRow"));
    // The shared category never opens; the shop's own open for those who may change them.
    QCOMPARE(rows.last()->findChild<TwoLine*>()->descriptionLabel()->text(), QStringLiteral("Shared list"));
    QVERIFY(!rows.last()->tappable());
    QCOMPARE(rows.first()->tappable(), opens);
    if (opens) {
      QTest::mouseClick(rows.first(), Qt::LeftButton);
      QTRY_VERIFY(app->sheetContent<RecordSheet>());
      auto* sheet = app->sheetContent<RecordSheet>();
      // The right to delete opens the sheet, but it is not a right to change. Saving is refused
      // with a toast, and the sheet stays open.
      QVERIFY(sheet->deleteButton());
      QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
      QTRY_COMPARE(app->toastText(), QStringLiteral("You do not have permission for this."));
      QVERIFY(app->sheetContent<RecordSheet>());
    }
    // Without any category the empty state hints at adding one only to those who may.
    AppDb::call([] { AppDb::db().run(QStringLiteral("DELETE FROM categories")); });
    AppDb::call([] { AppDb::db().run(QStringLiteral("DELETE FROM catalog_categories")); });
    // The rows were deleted straight in the database, which the open screen does not hear of, so
    // the bus is told to make it load again.
    DataBus::instance().bump();
    QTRY_VERIFY(screen->findChild<EmptyState*>());
    QCOMPARE(screen->findChild<EmptyState*>()->textLabel()->isVisibleTo(screen), adds);
  }

  void categoryCounts_data() {
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("text");
    QTest::newRow("one") << 1 << "1 medicine";
    // Zero takes the plural, as twelve does; 1 alone takes the singular.
    QTest::newRow("none") << 0 << "0 medicines";
    QTest::newRow("twelve") << 12 << "12 medicines";
  }
  void categoryCounts() {
    QFETCH(int, n);
    QFETCH(QString, text);
    QCOMPARE(CategoriesScreen::countText(n), text);
  }

  // On a desktop the filter chips read whole under the search and the category choice, in both
  // languages, with no sideways scroll bar.
  void filterChipsReadWholeOnTheDesktop_data() {
    QTest::addColumn<QString>("lang");
    QTest::addColumn<int>("width");
    QTest::newRow("English 1366") << "en" << 1366;
    QTest::newRow("Roman Urdu 1366") << "ur" << 1366;
    QTest::newRow("English 1280") << "en" << 1280;
  }
  void filterChipsReadWholeOnTheDesktop() {
    QFETCH(QString, lang);
    QFETCH(int, width);
    Seed::catalogCategory(QStringLiteral("cc1"), QStringLiteral("Antibiotics"));
    app->resize(QSize(width, 820));
    Lang::instance().set(lang).waitForFinished();
    MedicinesView* view = medicines();
    QVERIFY(view);
    QTRY_VERIFY(view->categoryBox() && view->categoryBox()->isVisible());
    runQueued();
    FilterChipsRow* chips = view->chips();
    QVERIFY(!chips->horizontalScrollBar()->isVisible());
    // Each chip is polled by itself, and its text is the message, so a failure names the chip that
    // is cut off.
    for (QPushButton* chip : chips->chips()) QTRY_VERIFY2(wholeInSight(chip), qPrintable(chip->text()));
  }

  void categoryNameClashKeepsTheSheet() {
    auto* screen = openPage<CategoriesScreen>(PageId::categories);
    QVERIFY(screen);
    QTRY_VERIFY(!screen->findChildren<AppCard*>(QStringLiteral("categoryRow")).isEmpty());
    const QList<AppCard*> rows = screen->findChildren<AppCard*>(QStringLiteral("categoryRow"));
    const QString other = rows.last()->findChild<TwoLine*>()->titleLabel()->text();
    QTest::mouseClick(rows.first(), Qt::LeftButton);
    QTRY_VERIFY(app->sheetContent<RecordSheet>());
    auto* sheet = app->sheetContent<RecordSheet>();
    auto* name = qobject_cast<QLineEdit*>(sheet->input(QStringLiteral("name")));
    // The first category is given the last one's name in capitals, which is still the same name
    // because case does not count.
    type(name, other.toUpper());
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    QTRY_COMPARE(app->toastText(), QStringLiteral("A category with this name already exists"));
    QVERIFY(app->sheetContent<RecordSheet>());
    // The refused text stays in the field, so the person can mend it without typing it again.
    QCOMPARE(name->text(), other.toUpper());
  }

  // --- looks ----------------------------------------------------------------------------------

  // The catalogue's pages read whole in the program's window at both sizes and in both languages:
  // no text cut or under another, no English left in Roman Urdu. A long split of stock levels in
  // the wide table may end in an ellipsis, and then gives the whole split when pointed at.
  void screensFit_data() {
    QTest::addColumn<QString>("page");
    for (const char* page : {"medicine form", "medicine form at its end", "medicines", "categories", "medicine"})
      QTest::newRow(page) << QString::fromLatin1(page);
  }
  void screensFit() {
    QFETCH(QString, page);
    const QString uid = Seed::medicine(QStringLiteral("Amoxicillin 500mg capsules"), 1.5,
                                       {{"pack_unit", "Box"}, {"pack_size", 100}, {"strip_unit", "Strip"},
                                        {"strip_size", 10}, {"sku", "8964000123456"}, {"pack_barcode", "12345678"}});
    Seed::batch(uid, 234, Seed::day(40), 1.5, 0.8, QStringLiteral("AMX-2025-007"));
    // What a page needs before it is looked at. It is run inside the callback given to
    // screenFaults(), after the resize, and not once up front.
    std::function<void()> ready;
    // Both form pages start with these words. The words medicines and medicine do not, so they
    // fall to the branches below, the single medicine to the last one.
    if (page.startsWith(QLatin1String("medicine form"))) {
      MedicineFormScreen* f = form();
      QVERIFY(f);
      boxOfStrips(f->packing());
      const bool atEnd = page.endsWith(QLatin1String("end"));
      ready = [f, atEnd] {
        auto* scroll = f->findChild<QScrollArea*>(QStringLiteral("formScroll"));
        // The end of the form depends on the window's size and language, so it is scrolled to anew
        // at each look.
        if (atEnd && scroll) scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
      };
    } else if (page == QLatin1String("medicines")) {
      StockScreen* stock = openPage<StockScreen>(PageId::medicines);
      QVERIFY(stock);
      ready = [stock] {
        QTRY_VERIFY(stock->medicines()->list() && stock->medicines()->list()->result() &&
                    !stock->medicines()->list()->loading());
      };
    } else if (page == QLatin1String("categories")) {
      QVERIFY(openPage<CategoriesScreen>(PageId::categories));
      ready = [this] { QVERIFY(app->find(QStringLiteral("categoryRow"))); };
    } else {
      MedicineDetailScreen* detail = openPage<MedicineDetailScreen>(PageId::medicine, PageArgs::record(uid));
      QVERIFY(detail);
      ready = [detail] { QTRY_VERIFY(!detail->infoRows().isEmpty()); };
    }
    QStringList elided;
    QStringList faults = screenFaults(app->window(), [&] {
      // The shell takes the layout of the new width first.
      app->resize(app->window()->size());
      ready();
      runQueued();
      // Puts the size and the language in front of each fault, since the faults of several looks
      // end up in one message.
      const QString at = QStringLiteral("[%1x%2 %3] ")
                             .arg(app->window()->width())
                             .arg(app->window()->height())
                             .arg(Lang::instance().code());
      for (const QString& f : elisionFaults(app->window())) elided << at + f;
    });
    // Cut texts were gathered during the looks and join the other faults here, so a single failure
    // lists everything that is wrong with the page.
    faults << elided;
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
  }
};

// Makes the QApplication that widgets need and runs the private slots as tests. The class stands
// in this source file, so the moc output is included after it.
QTEST_MAIN(TstMedicineScreens)
#include "tst_medicine_screens.moc"
