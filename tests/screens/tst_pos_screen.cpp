#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPromise>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <stdexcept>

#include "core/data_bus.h"
#include "data/app_db.h"
#include "data/db.h"
#include "data/backup.h"
#include "data/repo/settings.h"
#include "core/lang.h"
#include "screens/root/calvora_app.h"
#include "screens/root/root_gate.h"
#include "screens/selling/bill_discount_card.h"
#include "screens/selling/bill_line_list.h"
#include "screens/selling/bill_note_field.h"
#include "screens/selling/bill_payment_card.h"
#include "screens/selling/checkout_screen.h"
#include "screens/selling/bill_tabs.h"
#include "screens/selling/bill_totals.h"
#include "screens/selling/batch_sheet.h"
#include "screens/selling/pos_screen.h"
#include "screens/shell/home_shell.h"
#include "screens/selling/product_delegate.h"
#include "screens/selling/product_list_model.h"
#include "screens/selling/sale_done_bar.h"
#include "screens/selling/sale_receipt_screen.h"
#include "screens/selling/save_bill_button.h"
#include "screens/shared/pay_account_chips.h"
#include "screens/stock/medicine_form_screen.h"
#include "screens/shared/seg_buttons.h"
#include "selling/bill_book.h"
#include "selling/cart_model.h"
#include "selling/pos_full_screen.h"
#include "services/session.h"
#include "support/clip_check.h"
#include "support/future_wait.h"
#include "support/look_check.h"
#include "support/scanner_keys.h"
#include "support/seed.h"
#include "support/shown_texts.h"
#include "support/small_disk.h"
#include "support/app_window.h"
#include "support/private_home.h"
#include "services/token_store.h"
#include "widgets/dialogs/confirm_dialog.h"
#include "widgets/feedback/error_view.h"
#include "widgets/feedback/notice_box.h"
#include "widgets/forms/field_box.h"
#include "widgets/forms/search_field.h"
#include "widgets/text/elide_label.h"
#include "widgets/theme/app_theme.h"
#include "widgets/theme/focus_ring.h"
#include "widgets/text/drawn_text.h"

namespace {
using ScannerKeys::burst;

QString S(const char* s) { return QString::fromLatin1(s); }
// What w draws when painted now.
QList<DrawnText::Piece> drawnNow(QWidget* w) {
  DrawnText::setRecording(true);
  w->repaint();
  const QList<DrawnText::Piece> drawn = DrawnText::of(w);
  DrawnText::setRecording(false);
  return drawn;
}
}  // namespace

class TstPosScreen : public QObject {
  Q_OBJECT
  std::unique_ptr<AppWindow> app;
  QString panadol, brufen, syrup;
  PosScreen* pos = nullptr;

  BillBook& book() { return BillBook::instance(); }
  CartModel* bill() { return book().current().get(); }
  QString toast() const { return app->toastText(); }

  // The program at this size, signed in as the owner or as a cashier with these rights, with the
  // shop's three medicines in stock.
  void start(QSize size = QSize(1366, 820), const QStringList& rights = {}) {
    app = std::make_unique<AppWindow>(size, S("offline"), QDate(2026, 6, 1));
    QVERIFY2(app->signInWithRights(rights), qPrintable(app->lastMiss()));
    seedMedicines();
  }
  void seedMedicines() {
    panadol = Seed::medicine("Panadol 500", 5.5,
                             {{"generic", "Paracetamol"}, {"strip_unit", "Strip"}, {"strip_size", 10}, {"sell_unit", "strip"},
                              {"strip_barcode", "8961000111"}, {"sku", "8961000112"}});
    Seed::batch(panadol, 100, Seed::day(300), 5.5, 3, "A12");
    brufen = Seed::medicine("Brufen 400", 4,
                            {{"pack_unit", "Box"}, {"pack_size", 10}, {"pack_barcode", "8961000222"}, {"sku", "8961000223"}});
    Seed::batch(brufen, 15, Seed::day(200), 4, 2, "BR1");
    syrup = Seed::medicine("Cough Syrup", 120, {{"unit", "Bottle"}, {"generic", "Dextromethorphan"}});
    Seed::batch(syrup, 12, Seed::day(100), 120, 80, "CS1");
    DataBus::instance().bump();
  }
  // The sell tab as F2 brings it forward, once its medicines are in.
  void counter() {
    pos = app->openCounter(3);
    QVERIFY2(pos, qPrintable(app->lastMiss()));
  }
  void open(QSize size = QSize(1366, 820), const QStringList& rights = {}) {
    start(size, rights);
    counter();
  }
  // The person at the counter signs out, and a cashier with these rights (the owner when none)
  // signs in; the open bills stay with the shop.
  void signInAgain(const QStringList& rights) {
    QVERIFY2(app->signInAgain(rights), qPrintable(app->lastMiss()));
    counter();
  }
  void typeSearch(const QString& text) {
    pos->searchField()->edit()->setFocus();
    QTest::keyClicks(pos->searchField()->edit(), text);
    QTRY_COMPARE(pos->query(), text.trimmed());
  }
  // The counter itself takes the keys, as after a press on its list.
  void focusCounter() {
    pos->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(pos));
  }
  SaleReceiptScreen* savedView() const { return qobject_cast<SaleReceiptScreen*>(app->pageOverShell()); }
  Row medicine(const QString& uid) const {
    for (const QVariant& p : pos->products())
      if (p.toMap().value("uid").toString() == uid) return p.toMap();
    return {};
  }
  // The bill column's scrolling part.
  QScrollArea* billScroll() const { return pos->findChild<QScrollArea*>("billScroll"); }
  // The widget with the keys now, and its name (or its class) for a failed check's message.
  static QWidget* focused() { return QApplication::focusWidget(); }
  static QString nameOf(const QWidget* w) {
    if (!w) return S("nothing");
    return w->objectName().isEmpty() ? S(w->metaObject()->className()) : w->objectName();
  }

private slots:
  void init() { app.reset(); }
  void cleanup() {
    PosScreen::_getOverride = nullptr;
    PosFullScreen::exit();
    pos = nullptr;
    app.reset();
  }
  // A name too long for its row keeps its end, which tells it from the shop's other strengths
  // and packs, and shows whole while pointed at.
  void longNamesKeepTheirEnd_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("wide") << QSize(1366, 820);
    QTest::newRow("narrow") << QSize(420, 600);
  }
  void longNamesKeepTheirEnd() {
    QFETCH(QSize, size);
    start(size);
    const QString name = S("Amoxicillin Clavulanate Potassium Capsules Extended Release 325mg #33");
    Seed::batch(Seed::medicine(name, 9, {{"generic", "Co-amoxiclav"}}), 40, Seed::day(300), 9, 6, "AX1");
    DataBus::instance().bump();
    pos = app->openCounter(4);
    QVERIFY2(pos, qPrintable(app->lastMiss()));
    auto* list = pos->findChild<QListView*>(S("productList"));
    QVERIFY(list);
    QModelIndex at;
    for (int r = 0; r < list->model()->rowCount(); ++r)
      if (list->model()->index(r, 0).data().toString() == name) at = list->model()->index(r, 0);
    QVERIFY(at.isValid());
    const QList<DrawnText::Piece> drawn = drawnNow(list->viewport());
    QString shown;
    for (const DrawnText::Piece& p : drawn)
      if (p.full == name) shown = p.shown;
    QVERIFY2(!shown.isEmpty() && shown != name, qPrintable(shown));
    QVERIFY2(shown.startsWith(S("Amox")) && shown.endsWith(S("325mg #33")), qPrintable(shown));
    QCOMPARE(at.data(Qt::ToolTipRole).toString(), name);
  }


  // A busy shop's medicine of thousands of boxes: its stock and its price are drawn whole in the
  // counter's list at both widths and in both languages, and its name on the bill, cut where it
  // must be, keeps its end and shows whole while pointed at.
  void aBusyShopsFiguresReadWhole_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("lang");
    for (const QSize size : {QSize(1366, 820), QSize(420, 600)})
      for (const char* lang : {"en", "ur"}) QTest::addRow("%dpx, %s", size.width(), lang) << size << S(lang);
  }
  void aBusyShopsFiguresReadWhole() {
    QFETCH(QSize, size);
    QFETCH(QString, lang);
    start(size);
    const QString name = S("Cetacin Capsules 100mg Extended Release #12");
    const QString uid = Seed::medicine(name, 10.28,
                                       {{"generic", "Cetirizine"}, {"strip_unit", "Strip"}, {"strip_size", 10},
                                        {"pack_unit", "Box"}, {"pack_size", 100}, {"sell_unit", "strip"}});
    // 6655 boxes, 2 strips and 7 capsules.
    Seed::batch(uid, 665527, Seed::day(300), 10.28, 7, "CT1");
    DataBus::instance().bump();
    Lang::instance().set(lang).waitForFinished();
    pos = app->openCounter(4);
    QVERIFY2(pos, qPrintable(app->lastMiss()));
    typeSearch(S("Cetacin"));
    QTest::keyClick(pos->searchField()->edit(), Qt::Key_Return);
    QTRY_COMPARE(bill()->lines().size(), 1);
    typeSearch(S("Cetacin"));
    runQueued();
    auto* list = pos->findChild<QListView*>(S("productList"));
    QVERIFY(list);
    const QList<DrawnText::Piece> drawn = drawnNow(list->viewport());
    QStringList figures;
    for (const DrawnText::Piece& p : drawn) {
      if (p.mayElide) continue;
      QVERIFY2(p.shown == p.full, qPrintable(p.full + S(" drawn as ") + p.shown));
      QVERIFY2(p.rect.width() <= p.box.width() + 1, qPrintable(p.full));
      if (p.full.contains(S("6655")) || p.full.contains(S("102.80"))) figures << p.full;
    }
    // The stock (on one line or two) and the price were among them.
    QVERIFY2(figures.join(QLatin1Char(' ')).contains(S("6655")) && figures.join(QLatin1Char(' ')).contains(S("102.80")),
             qPrintable(figures.join(S(" | "))));
    QStringList faults;
    for (const QString& f : elisionFaults(app->window()))
      if (f.contains(S("lineName"))) faults << f;
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    for (ElideLabel* line : shown<ElideLabel>(app->window(), S("lineName")))
      QVERIFY2(line->shownText().endsWith(S("#12")), qPrintable(line->shownText()));
    Lang::instance().set(S("en")).waitForFinished();
  }

  // A medicine's name with characters that steer the writing direction is drawn in the counter's
  // list without them, as every other list draws names.
  void namesAreDrawnWithoutDirectionControls() {
    start(QSize(1366, 820));
    const QString name = QString::fromUtf16(u"Panadol \u202Eforte");
    Seed::batch(Seed::medicine(name, 9), 40, Seed::day(300), 9, 6, "PF1");
    DataBus::instance().bump();
    pos = app->openCounter(4);
    QVERIFY2(pos, qPrintable(app->lastMiss()));
    auto* list = pos->findChild<QListView*>(S("productList"));
    QVERIFY(list);
    const QList<DrawnText::Piece> drawn = drawnNow(list->viewport());
    QStringList shown;
    for (const DrawnText::Piece& p : drawn)
      if (p.full.contains(S("forte"))) shown << p.shown;
    QCOMPARE(shown, QStringList{S("Panadol forte")});
  }

  void typingFiltersAndEnterAddsTheFirstMatch() {
    open();
    QCOMPARE(pos->listState(), S("list"));
    typeSearch("dextro");
    QCOMPARE(pos->visible().size(), 1);
    QCOMPARE(pos->listModel()->index(0).data().toString(), S("Cough Syrup"));
    QTest::keyClick(pos->searchField()->edit(), Qt::Key_Return);
    QCOMPARE(bill()->lines().size(), 1);
    QCOMPARE(bill()->lines().first().name, S("Cough Syrup"));
    QCOMPARE(pos->searchField()->text(), QString());
    QCOMPARE(pos->query(), QString());
    QCOMPARE(QApplication::focusWidget(), pos->searchField()->edit());
    // The row shows what the bill holds.
    const QModelIndex syrupRow = pos->listModel()->index(1);  // by name: Brufen, Cough Syrup, Panadol
    QCOMPARE(syrupRow.data(ProductListModel::PillRole).toString(), S("1 Bottle"));
    QCOMPARE(syrupRow.data(ProductListModel::StockRole).toString(), S("12 Bottle in stock"));
    typeSearch("zzz qq");
    QCOMPARE(pos->listState(), S("nomatch"));
    QTest::keyClick(pos->searchField()->edit(), Qt::Key_Return);
    // The list's panel says it; no message says it a second time.
    QCOMPARE(pos->findChild<QLabel*>(S("noMatchText"))->text(), S("Nothing found for \"zzz qq\"."));
    QTest::qWait(200);
    QCOMPARE(toast(), QString());
    QCOMPARE(pos->searchField()->text(), S("zzz qq"));
    QCOMPARE(bill()->lines().size(), 1);
  }

  void scannerBurstsAddAtTheScannedLevel() {
    open();
    focusCounter();
    burst("8961000111");  // a strip
    QCOMPARE(bill()->lines().size(), 1);
    QCOMPARE(bill()->lines().first().lineSize, 10);
    burst("8961000111");
    QCOMPARE(bill()->lines().first().qty, 20.0);
    QCOMPARE(toast(), QString());  // a good scan only beeps
    burst("8961000112");  // a tablet: a second line
    QCOMPARE(bill()->lines().size(), 2);
    burst("4006381333931");
    QTRY_COMPARE(toast(), S("No medicine with barcode 4006381333931"));
    QCOMPARE(bill()->lines().size(), 2);
  }

  void scansStandAsideInFieldsAndUnderPages() {
    open();
    auto* noteCard = pos->findChild<BillNoteField*>("note" + bill()->id());
    QVERIFY(noteCard);
    QLineEdit* note = noteCard->field();
    QTest::mouseClick(note, Qt::LeftButton);
    QTRY_COMPARE(QApplication::focusWidget(), note);
    burst("8961000111");
    QVERIFY(bill()->isEmpty());
    QCOMPARE(note->text(), S("8961000111"));
    // A page opened over the counter takes the scan into its own field.
    QVERIFY2(app->open(PageId::customers), qPrintable(app->lastMiss()));
    QTRY_VERIFY(!pos->isVisible());
    auto* search = app->find<SearchField>(S("customerSearch"));
    QVERIFY2(search, qPrintable(app->lastMiss()));
    QTest::mouseClick(search->edit(), Qt::LeftButton);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(search->edit()));
    burst("8961000111");
    QVERIFY(bill()->isEmpty());
    app->key(Qt::Key_Escape);
    QTRY_VERIFY(pos->isVisible());
    focusCounter();
    burst("8961000111");
    QCOMPARE(bill()->lines().size(), 1);
  }

  void aBoxScanBeyondTheStockAddsNothing() {
    open();
    QVERIFY(bill()->addLevel(pos->products().at(0).toMap(), 1).isEmpty());  // Brufen, by name order
    QCOMPARE(bill()->lines().first().name, S("Brufen 400"));
    QVERIFY(bill()->setQty(bill()->lines().first().key(), 6).isEmpty());
    pos->setFocus();
    burst("8961000222");
    QTRY_COMPARE(toast(), S("Only 1 Box + 5 Tablet of Brufen 400 in stock."));
    QCOMPARE(bill()->lines().size(), 1);
    QCOMPARE(bill()->lines().first().qty, 6.0);
    burst("8961000223");
    QCOMPARE(bill()->lines().first().qty, 7.0);
  }

  void ctrlEnterSavesIntoTheReceiptAndLeavesBillOne() {
    open();
    pos->add(pos->products().at(2).toMap());  // Panadol: one strip
    pos->add(pos->products().at(1).toMap());
    QTest::keyClick(pos->searchField()->edit(), Qt::Key_Return, Qt::ControlModifier);
    QTRY_VERIFY_WITH_TIMEOUT(savedView(), 15000);
    QCOMPARE(book().bills().size(), 1);
    QVERIFY(bill()->isEmpty());
    QCOMPARE(bill()->number(), 1);
    QCOMPARE(Seed::count("SELECT COUNT(*) FROM sales"), 1);
    // The stock shown follows the sale.
    QTRY_COMPARE(pos->products().at(2).toMap().value("stock").toDouble(), 90.0);
    // "New sale" brings the counter back with its search field ready.
    QTest::mouseClick(savedView()->doneBar()->button(), Qt::LeftButton);
    QTRY_VERIFY(pos->isVisible());
    QTRY_COMPARE(QApplication::focusWidget(), pos->searchField()->edit());
  }

  void aFailedSaveShowsOnItsOwnBill() {
    open(QSize(1366, 820), {S("sales"), S("quotations.add")});  // may not sell: the bill turns quotation
    QTRY_VERIFY(bill()->quote());
    signInAgain({S("sales.add"), S("quotations.add"), S("sale.udhaar")});
    bill()->setQuote(false);
    pos->add(pos->products().at(1).toMap());
    // Udhaar for a customer with no phone number: the sale's write refuses it.
    const QString sana = Seed::customer(S("Sana"), QString());
    bill()->setCustomer(sana, S("Sana"), QString(), 0);
    bill()->setPayMode("udhaar");
    pos->save(bill());
    auto* err = pos->findChild<QWidget*>("billError");
    QTRY_VERIFY((err = pos->findChild<QWidget*>("billError")) && err->isVisible());
    QVERIFY(!pos->billError(bill()).isEmpty());
    CartModel* failed = bill();
    QTest::keyClick(pos->searchField()->edit(), Qt::Key_T, Qt::ControlModifier);
    QCOMPARE(book().bills().size(), 2);
    QTRY_VERIFY(!pos->findChild<QWidget*>("billError") || !pos->findChild<QWidget*>("billError")->isVisible());
    book().select(0);
    QCOMPARE(bill(), failed);
    QTRY_VERIFY((err = pos->findChild<QWidget*>("billError")) && err->isVisible());
  }

  // A bill kept from a user who could give a discount, credit or a price shows, and stores, what
  // the signed-in user may give; the bill names everything set back, as each moved the total.
  void theBillColumnDropsWhatTheUserMayNotGive_data() {
    QTest::addColumn<QStringList>("perms");
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("notice");
    const QString price = S("Back at the list price, as you may not change prices: Cough Syrup");
    const QString discount = S("Discount of Rs 50 removed, as you may not give discounts");
    QTest::newRow("no discount right") << QStringList{"sales.add", "sale.udhaar", "sale.price"} << "discount" << "Rs 70"
                                       << discount;
    QTest::newRow("no udhaar right") << QStringList{"sales.add", "sale.discount", "sale.price"} << "udhaar" << "Rs 120"
                                     << "Set to paid in full, as you may not sell on udhaar";
    QTest::newRow("no price right") << QStringList{"sales.add", "sale.discount", "sale.udhaar"} << "price" << "Rs 150" << price;
    QTest::newRow("neither price nor discount") << QStringList{"sales.add", "sale.udhaar"} << "price discount" << "Rs 100"
                                                << price + S("\n") + discount;
  }
  void theBillColumnDropsWhatTheUserMayNotGive() {
    QFETCH(QStringList, perms);
    QFETCH(QString, given);
    QFETCH(QString, total);
    QFETCH(QString, notice);
    open();
    pos->add(pos->products().at(1).toMap());  // Cough Syrup, Rs 120
    if (given.contains("price")) bill()->setPrice(bill()->lines().first().key(), 150);
    if (given.contains("discount")) bill()->setDiscount(false, 50);
    if (given == "udhaar") {
      bill()->setPayMode("partial");
      bill()->setPaidText("20");
    }
    auto* totals = pos->findChild<BillTotals*>();
    QVERIFY(totals);
    QCOMPARE(totals->findChild<QLabel*>("amount_total")->text(), total);
    signInAgain(perms);
    QTRY_COMPARE(bill()->discount(), 0.0);
    QCOMPARE(bill()->pay(), S("full"));
    QTRY_COMPARE(bill()->lines().first().price, 120.0);
    totals = pos->findChild<BillTotals*>();
    for (const char* hidden : {"amount_discount", "amount_paid", "amount_udhaar"})
      QVERIFY2(!totals->findChild<QLabel*>(hidden)->isVisibleTo(pos), hidden);
    QCOMPARE(totals->findChild<QLabel*>("amount_total")->text(), S("Rs 120"));
    auto* setBack = totals->findChild<NoticeBox*>("pricesSetBack");
    QVERIFY(setBack);
    QVERIFY(setBack->isVisibleTo(pos));
    QCOMPARE(setBack->textLabel()->text(), notice);
    auto* save = pos->findChild<SaveBillButton*>();
    QVERIFY(save->label().endsWith(S("Rs 120")));
    const char* stored = "SELECT COUNT(*) FROM sales WHERE total = 120 AND discount = 0 AND paid = 120";
    const qint64 before = Seed::count(stored);
    QTest::mouseClick(save, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(savedView(), 15000);
    QCOMPARE(Seed::count(stored), before + 1);
  }

  // "New medicine" takes the search text as the new medicine's name, but a code entered that
  // matched nothing, or a text of digits alone, is its barcode.
  void newMedicineTakesACodeAsTheBarcode_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("enter");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("barcode");
    QTest::newRow("an unknown code entered") << "AB-44017" << true << "" << "AB-44017";
    QTest::newRow("digits typed") << "4006381333931" << false << "" << "4006381333931";
    QTest::newRow("a name typed") << "Zinc Drops" << false << "Zinc Drops" << "";
  }
  void newMedicineTakesACodeAsTheBarcode() {
    QFETCH(QString, typed);
    QFETCH(bool, enter);
    QFETCH(QString, name);
    QFETCH(QString, barcode);
    open();
    typeSearch(typed);
    if (enter) {
      QTest::keyClick(pos->searchField()->edit(), Qt::Key_Return);
      QTRY_COMPARE(toast(), S("No medicine with barcode ") + typed);
    }
    QVERIFY2(app->click(S("newMedicine")), qPrintable(app->lastMiss()));
    MedicineFormScreen* medicine = nullptr;
    QTRY_VERIFY((medicine = qobject_cast<MedicineFormScreen*>(app->pageOverShell())));
    QCOMPARE(medicine->nameEdit()->text(), name);
    QCOMPARE(asStr(medicine->body().value("sku")), barcode);
  }

  // The unknown code's "Add" waits for an answer only while the code is the counter's last word.
  void theUnknownCodeToastLeavesWithTheQuestion() {
    open();
    focusCounter();
    burst("4006381333931");
    QTRY_COMPARE(toast(), S("No medicine with barcode 4006381333931"));
    burst("8961000111");  // the next scan finds its strip
    QCOMPARE(bill()->lines().size(), 1);
    QTRY_COMPARE(toast(), QString());
    burst("4006381333931");
    QTRY_COMPARE(toast(), S("No medicine with barcode 4006381333931"));
    QTest::keyClick(pos->searchField()->edit(), Qt::Key_Return, Qt::ControlModifier);
    QTRY_VERIFY_WITH_TIMEOUT(savedView(), 15000);
    QTRY_COMPARE(toast(), QString());
  }

  // The narrow card's stepper counts in the level the medicine is sold in.
  void theNarrowStepperCountsSoldLevels() {
    open(QSize(420, 700));
    focusCounter();
    burst("8961000111");  // one strip of 10 Panadol
    QCOMPARE(bill()->lines().first().qty, 10.0);
    QTRY_VERIFY(pos->listModel()->index(2).data(ProductListModel::InBillRole).toDouble() > 0);
    auto stepperText = [&] {
      for (const ShownText& t : shownTexts(app->window()))
        if (t.kind == S("painted") && QRegularExpression(S("^\\d+$")).match(t.full).hasMatch()) return t.full;
      return QString();
    };
    QTRY_COMPARE(stepperText(), S("1"));
    burst("8961000112");  // and one tablet: counted in tablets
    QTRY_COMPARE(stepperText(), S("11"));
  }

  void tenBillsAndCtrlTabWraps() {
    open();
    for (int i = 1; i < BillBook::maxBills; ++i) QTest::keyClick(pos->searchField()->edit(), Qt::Key_T, Qt::ControlModifier);
    QCOMPARE(book().bills().size(), BillBook::maxBills);
    auto* tabs = pos->findChild<BillTabs*>("deskTabs");
    QVERIFY(!tabs->newButton()->isEnabled());
    QTest::keyClick(pos->searchField()->edit(), Qt::Key_T, Qt::ControlModifier);
    QTRY_COMPARE(toast(), S("Up to 10 bills can be open. Save or close one first."));
    QCOMPARE(book().bills().size(), BillBook::maxBills);
    QCOMPARE(book().index(), BillBook::maxBills - 1);
    QTest::keyClick(pos->searchField()->edit(), Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(book().index(), 0);
    QTest::keyClick(pos->searchField()->edit(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(book().index(), BillBook::maxBills - 1);
    QCOMPARE(QApplication::focusWidget(), pos->searchField()->edit());
    // Ctrl+W closes an empty bill at once; "New bill" comes back.
    QTest::keyClick(pos->searchField()->edit(), Qt::Key_W, Qt::ControlModifier);
    QCOMPARE(book().bills().size(), BillBook::maxBills - 1);
    QVERIFY(tabs->newButton()->isEnabled());
  }

  // The open bills are the shop's: when another shop takes the device they leave with the
  // shop's records, into its backup, and a return to the first shop on the emptied device
  // reopens none of them, whose medicines are no longer here.
  void openBillsLeaveWithTheirShop() {
    const PrivateHome home;
    open();
    typeSearch("dextro");
    QTest::keyClick(pos->searchField()->edit(), Qt::Key_Return);
    QCOMPARE(bill()->lines().size(), 1);
    const auto kept = [] { return AppDb::call([] { return Repo::getSettings().value(S("pos_bills")); }); };
    QTRY_VERIFY(kept().contains(S("Cough Syrup")) && !book().savePending());
    const QString first = app->shopId();
    app->service().addOwner(S("noor@shop.pk"), AppWindow::kPassword, S("Noor"), S("Noor Medicos"), S("offline"));
    const auto switchTo = [&](const QString& email) {
      QVERIFY(finish(Session::instance().signOut()));
      QTRY_VERIFY_WITH_TIMEOUT(app->app()->gate()->screen() == RootGate::Screen::login, 10000);
      QVERIFY(app->fill(S("emailField"), email));
      QVERIFY(app->fill(S("passwordField"), AppWindow::kPassword));
      app->key(Qt::Key_Return);
      QVERIFY2(!app->answerQuestion(true).isEmpty(), qPrintable(app->lastMiss()));
      QTRY_VERIFY_WITH_TIMEOUT(app->shell() && app->shell()->isVisible(), 15000);
    };
    switchTo(S("noor@shop.pk"));
    QVERIFY(!kept().contains(S("Cough Syrup")));
    switchTo(AppWindow::kOwnerEmail);
    pos = app->openCounter(0);
    QVERIFY2(pos, qPrintable(app->lastMiss()));
    QCOMPARE(book().bills().size(), 1);
    QVERIFY(bill()->isBlank());
    QVERIFY(!kept().contains(S("Cough Syrup")));

    // The first shop's backup holds its open bill beside its records.
    QJsonObject backup;
    const QDir folder(AppDb::call([] { return Backup::folder(); }));
    for (const QString& name : folder.entryList({S("*.json")}, QDir::Files)) {
      QFile f(folder.filePath(name));
      QVERIFY(f.open(QIODevice::ReadOnly));
      const QJsonObject doc = QJsonDocument::fromJson(f.readAll()).object();
      if (doc.value(S("shop")).toObject().value(S("id")).toString() == first) backup = doc;
    }
    QStringList medicines;
    for (const QJsonValue& m : backup.value(S("tables")).toObject().value(S("medicines")).toArray())
      medicines << m.toObject().value(S("name")).toString();
    QVERIFY2(medicines.contains(S("Cough Syrup")), qPrintable(medicines.join(S(", "))));
    const QJsonArray bills = backup.value(S("device")).toObject().value(S("open_bills")).toArray();
    QCOMPARE(bills.size(), 1);
    const QJsonArray lines = bills.first().toObject().value(S("lines")).toArray();
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines.first().toObject().value(S("uid")).toString(), syrup);
  }

  // On a full disk the open bills cannot be kept: the counter says so at once and keeps the bill
  // on screen; once there is room they are written by themselves, and the data file holds every
  // line for the next start.
  void aFullDiskKeepsTheOpenBillAndWritesItOnceThereIsRoom_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("wide") << QSize(1366, 820);
    QTest::newRow("narrow, with its checkout page") << QSize(420, 600);
  }
  void aFullDiskKeepsTheOpenBillAndWritesItOnceThereIsRoom() {
    QFETCH(QSize, size);
    QString disk;
    if (!SmallDisk::enter(&disk, 8192)) return;
    app = std::make_unique<AppWindow>(size, S("offline"), QDate(2026, 6, 1), AppWindow::Start::later);
    AppDb::setFolder(disk);
    app->start();
    QVERIFY2(app->signIn(), qPrintable(app->lastMiss()));
    seedMedicines();
    counter();
    const auto noticeShown = [this] {
      auto* n = pos->findChild<NoticeBox*>(S("openBillsUnsaved"));
      return n && n->isVisible() ? n : nullptr;
    };
    QVERIFY(!noticeShown());
    // The log emptied into the file, then the disk filled to its last byte.
    AppDb::call([] { AppDb::db().exec(S("PRAGMA wal_checkpoint(TRUNCATE)")); });
    const QString filler = SmallDisk::fill(disk);
    QVERIFY(!filler.isEmpty());

    typeSearch("panadol");
    QTest::keyClick(pos->searchField()->edit(), Qt::Key_Return);
    typeSearch("dextro");
    QTest::keyClick(pos->searchField()->edit(), Qt::Key_Return);
    QCOMPARE(bill()->lines().size(), 2);
    QTRY_VERIFY_WITH_TIMEOUT(noticeShown(), 5000);
    NoticeBox* notice = noticeShown();
    QVERIFY2(notice->textLabel()->text().startsWith(S("The computer's disk is full, so the open bills could not be saved.")),
             qPrintable(notice->textLabel()->text()));
    QVERIFY(wholeInSight(notice));
    QCOMPARE(bill()->lines().size(), 2);
    const auto stored = [] { return AppDb::call([] { return Repo::getSettings().value(S("pos_bills")); }); };
    QVERIFY(!stored().contains(S("Cough Syrup")));
    CHECK_NO_CLIPPED_TEXT(app->window());
    Lang::instance().set(S("ur")).waitForFinished();
    QTRY_VERIFY(!notice->textLabel()->text().startsWith(S("The computer's")));
    Lang::instance().set(S("en")).waitForFinished();
    QTRY_VERIFY(notice->textLabel()->text().startsWith(S("The computer's")));
    if (!pos->wide()) {
      // The bill finished on its own page says it there too.
      QTest::keyClick(pos->searchField()->edit(), Qt::Key_Return, Qt::ControlModifier);
      CheckoutScreen* checkout = nullptr;
      QTRY_VERIFY_WITH_TIMEOUT((checkout = qobject_cast<CheckoutScreen*>(app->pageOverShell())), 15000);
      QTRY_VERIFY(checkout->isVisible());
      auto* there = checkout->findChild<NoticeBox*>(S("openBillsUnsaved"));
      QVERIFY(there && there->isVisible());
      QVERIFY(wholeInSight(there));
      QCOMPARE(there->textLabel()->text(), notice->textLabel()->text());
      app->key(Qt::Key_Escape);
      QTRY_VERIFY(pos->isVisible());
    }

    // Room again: nothing more is asked of the cashier.
    QVERIFY(QFile::remove(filler));
    QTRY_VERIFY_WITH_TIMEOUT(!noticeShown(), 15000);
    QTRY_VERIFY(!book().savePending());
    QCOMPARE(bill()->lines().size(), 2);

    // What the next start reads from the data file.
    Db file;
    file.open(QDir(disk).filePath(S("calvora.db")), true);
    const QString kept = file.scalar(S("SELECT value FROM settings WHERE key = 'pos_bills'")).toString();
    file.close();
    BillBook next([kept] { return QtFuture::makeReadyFuture(kept); },
                  [](const QString&) { return QtFuture::makeReadyFuture(); }, [this] { return app->shopId(); });
    QVERIFY(finish(next.load()));
    QStringList names;
    for (const CartLine& l : next.current()->lines()) names << l.name;
    QCOMPARE(names, (QStringList{S("Panadol 500"), S("Cough Syrup")}));
    QCOMPARE(next.current()->qtyOf(panadol), bill()->qtyOf(panadol));
  }

  void closingABillWithLinesAsksFirst() {
    open();
    pos->add(pos->products().at(1).toMap());
    book().open();
    book().select(0);
    pos->closeBill(bill());
    ConfirmDialog* ask = nullptr;
    QTRY_VERIFY((ask = qApp->activeModalWidget() ? qobject_cast<ConfirmDialog*>(qApp->activeModalWidget()) : nullptr));
    QCOMPARE(ask->findChild<QLabel*>("confirmMessage")->text(), S("1 item on this bill will be removed."));
    ask->confirmButton()->click();
    QTRY_COMPARE(book().bills().size(), 1);
    QVERIFY(bill()->isEmpty());
  }

  void aLoadFailingWithAPlainErrorLetsTheNextOneRun() {
    open();
    int calls = 0;
    PosScreen::_getOverride = [&](const QString& path) -> QFuture<QVariant> {
      if (path == QLatin1String("/products")) ++calls;
      return QtFuture::makeExceptionalFuture<QVariant>(std::make_exception_ptr(std::runtime_error("disk")));
    };
    QVERIFY(finish(pos->load(true)));
    QVERIFY(!pos->loadingFlag());
    QCOMPARE(pos->products().size(), 3);  // the loaded list stays
    QTRY_COMPARE(toast(), S("Something went wrong. Please try again."));
    QVERIFY(finish(pos->load(false)));
    QCOMPARE(calls, 2);
    QVERIFY(!pos->loadingFlag());
    PosScreen::_getOverride = nullptr;
    pos->onDataChanged();  // a data change loads again, since no flag was left set
    QTRY_COMPARE(pos->loadError().has_value(), false);
  }

  // A change of the shop's data while the list is loading is read at once in place of the load
  // on its way: the earlier read is given up and its late answer never shown, and no load follows.
  void aChangeWhileLoadingTakesTheLoadsPlace() {
    open();
    const QVariantList rows = pos->products();
    QList<std::shared_ptr<QPromise<QVariant>>> asked;
    PosScreen::_getOverride = [&](const QString& path) -> QFuture<QVariant> {
      if (path != QLatin1String("/products")) return QtFuture::makeReadyFuture(QVariant(QVariantList()));
      asked << std::make_shared<QPromise<QVariant>>();
      asked.last()->start();
      return asked.last()->future();
    };
    QFuture<void> first = pos->load(true);
    QCOMPARE(asked.size(), 1);
    DataBus::instance().bump();
    QCOMPARE(asked.size(), 2);
    QVERIFY(asked.first()->future().isCanceled());
    asked.first()->addResult(QVariant(rows.mid(0, 1)));
    asked.first()->finish();
    QTest::qWait(50);
    QVERIFY(!first.isFinished());
    asked.last()->addResult(QVariant(rows));
    asked.last()->finish();
    QVERIFY(finish(first));
    QCOMPARE(pos->products().size(), 3);
    QTest::qWait(100);
    QCOMPARE(asked.size(), 2);
  }

  // A medicine given another name, generic name, code or barcode elsewhere is found by the new
  // words once the counter has read the change, and no longer by the old ones; the others are
  // found as before.
  void aChangedMedicineIsFoundByItsNewWords_data() {
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("oldWord");
    QTest::addColumn<bool>("box");  // Brufen, sold by the box, rather than Panadol
    QTest::newRow("name") << "name" << "Panamax 500" << "panadol" << false;
    QTest::newRow("generic") << "generic" << "Acetaminophen" << "paracetamol" << false;
    QTest::newRow("code") << "sku" << "7770001" << "8961000112" << false;
    QTest::newRow("strip barcode") << "strip_barcode" << "7770002" << "8961000111" << false;
    QTest::newRow("pack barcode") << "pack_barcode" << "7770003" << "8961000222" << true;
  }
  void aChangedMedicineIsFoundByItsNewWords() {
    QFETCH(QString, column);
    QFETCH(QString, value);
    QFETCH(QString, oldWord);
    QFETCH(bool, box);
    open();
    const QString changed = box ? brufen : panadol;
    AppDb::call([&] {
      AppDb::db().run(QStringLiteral("UPDATE medicines SET %1 = ? WHERE uid = ?").arg(column), {value, changed});
    });
    QVERIFY(finish(pos->load(true)));
    typeSearch(value.toLower());
    QCOMPARE(pos->visible().size(), 1);
    QCOMPARE(asStr(asMap(pos->visible().first()).value(S("uid"))), changed);
    pos->clearSearch();
    typeSearch(oldWord);
    QCOMPARE(pos->listState(), S("nomatch"));
    pos->clearSearch();
    typeSearch("dextro");
    QCOMPARE(pos->visible().size(), 1);
  }

  void theTopSellersFollowTheQueryAndTheBill() {
    start();
    Seed::sale(QString(), Seed::day(-1) + " 10:00:00", 120, 120, {{syrup, 1, 120, 80, QString()}});
    Seed::sale(QString(), Seed::day(-1) + " 11:00:00", 4, 4, {{brufen, 1, 4, 2, QString()}});
    DataBus::instance().bump();
    counter();
    QTRY_VERIFY(pos->topSellers().contains(syrup) && pos->topSellers().contains(brufen));
    auto* strip = pos->findChild<QScrollArea*>("topSellers");
    QVERIFY(strip->isVisible());
    auto* chip = pos->findChild<QPushButton*>(S("top_") + syrup);
    QVERIFY(chip);
    chip->click();
    QCOMPARE(bill()->lines().first().name, S("Cough Syrup"));
    typeSearch("p");
    QVERIFY(!strip->isVisible());
  }

  void theNarrowLayoutChecksOutFromItsCartBar() {
    open(QSize(420, 600));
    QVERIFY(!pos->wide());
    auto* bar = pos->findChild<QWidget*>("cartBar");
    QVERIFY(!bar->isVisible());
    // A press on the card of Panadol adds a strip; its stepper's minus takes it off again.
    const QRect card = pos->listView()->visualRect(pos->listModel()->index(2));
    QTest::mouseClick(pos->listView()->viewport(), Qt::LeftButton, {}, card.center() - QPoint(80, 0));
    QCOMPARE(bill()->qtyOf(panadol), 10.0);
    QVERIFY(bar->isVisible());
    QCOMPARE(pos->findChild<QLabel*>("cartItems")->text(), S("1 item"));
    QTest::mouseClick(pos->listView()->viewport(), Qt::LeftButton, {}, ProductDelegate::minusRect(card).center());
    QVERIFY(bill()->isEmpty());
    pos->add(pos->products().at(1).toMap());
    QTest::keyClick(pos->searchField()->edit(), Qt::Key_Return, Qt::ControlModifier);
    // The narrow counter checks the bill out on its own page; Esc comes back with the bill.
    CheckoutScreen* checkout = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((checkout = qobject_cast<CheckoutScreen*>(app->pageOverShell())), 15000);
    QCOMPARE(checkout->bill(), bill());
    QTRY_VERIFY(checkout->isVisible());
    app->key(Qt::Key_Escape);
    QTRY_VERIFY(pos->isVisible());
    // Back to the wide window: the same state, no new load.
    app->resize(QSize(1366, 820));
    QTRY_VERIFY(pos->wide());
    QCOMPARE(pos->products().size(), 3);
    QCOMPARE(bill()->lines().size(), 1);
  }

  // The counter holds the parts of the width it shows, and of the list's states only those it has
  // shown; the other width's parts come when the window changes width, holding the open bill and
  // their words.
  void eachWidthHoldsItsOwnParts_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QStringList>("own");
    QTest::addColumn<QStringList>("other");
    const QStringList wide{S("posHeader"), S("scanWide"), S("deskTabs"), S("billScroll"), S("posHint")};
    const QStringList narrow{S("posAppBar"), S("scanNarrow"), S("narrowTabs"), S("cartBar"), S("checkout")};
    QTest::newRow("wide") << QSize(1366, 820) << wide << narrow;
    QTest::newRow("narrow") << QSize(420, 600) << narrow << wide;
  }
  void eachWidthHoldsItsOwnParts() {
    QFETCH(QSize, size);
    QFETCH(QStringList, own);
    QFETCH(QStringList, other);
    open(size);
    for (const QString& name : own) QVERIFY2(pos->findChild<QWidget*>(name), qPrintable(name));
    for (const QString& name : other) QVERIFY2(!pos->findChild<QWidget*>(name), qPrintable(name));
    for (const char* unseen : {"emptyReload", "noMatchTitle"}) QVERIFY2(!pos->findChild<QWidget*>(unseen), unseen);
    QVERIFY(!pos->findChild<ErrorView*>());
    pos->add(pos->products().at(1).toMap());  // Cough Syrup, Rs 120
    app->resize(size.width() < 900 ? QSize(1366, 820) : QSize(420, 600));
    QTRY_COMPARE(pos->wide(), size.width() < 900);
    for (const QString& name : other) QTRY_VERIFY2(pos->findChild<QWidget*>(name), qPrintable(name));
    if (pos->wide()) {
      QTRY_VERIFY(pos->findChild<SaveBillButton*>()->isVisible());
      QVERIFY(pos->findChild<SaveBillButton*>()->label().endsWith(S("Rs 120")));
      QCOMPARE(pos->findChild<QLabel*>(S("posHint"))->text(),
               S("Enter adds the first match. Ctrl+Enter saves. Ctrl+T opens a new bill."));
    } else {
      QTRY_VERIFY(pos->findChild<QWidget*>(S("cartBar"))->isVisible());
      QCOMPARE(pos->findChild<QLabel*>(S("cartItems"))->text(), S("1 item"));
      QCOMPARE(pos->findChild<QPushButton*>(S("checkout"))->text(), S("Checkout"));
    }
  }

  // At 420 a card pressed twice at one point, wherever on the card, adds its medicine twice: the
  // first press moves no card and brings no control under the pointer (the cart bar comes in a
  // place held for it from the start, the stepper's buttons take the second press as the card's),
  // and no press opens the checkout; the bar's own button does.
  void twoPressesAtOnePointAddTwice_data() {
    QTest::addColumn<QString>("where");
    for (const char* where : {"the middle", "the add mark", "where the minus comes", "where the count comes", "the list's foot"})
      QTest::newRow(where) << S(where);
  }
  void twoPressesAtOnePointAddTwice() {
    QFETCH(QString, where);
    start(QSize(420, 600));
    for (int i = 0; i < 8; ++i) Seed::batch(Seed::medicine(QString("Zinc %1").arg(i), 10), 20, Seed::day(300), 10, 6, "Z1");
    DataBus::instance().bump();
    pos = app->openCounter(11);
    QVERIFY2(pos, qPrintable(app->lastMiss()));
    QListView* list = pos->listView();
    QWidget* view = list->viewport();
    QWidget* top = pos->window();
    // The last card whole in sight, just above where the cart bar once came.
    int row = 0;
    while (view->rect().contains(list->visualRect(pos->listModel()->index(row + 1))))
      ++row;
    const QRect card = list->visualRect(pos->listModel()->index(row));
    QPoint at = card.center();
    if (where == "the add mark") at = ProductDelegate::plusRect(card).center();
    if (where == "where the minus comes") at = ProductDelegate::minusRect(card).center();
    if (where == "where the count comes")
      at = QPoint(ProductDelegate::minusRect(card).right() + 17, ProductDelegate::minusRect(card).center().y());
    if (where == "the list's foot") at = QPoint(view->width() / 3, view->height() - 3);
    QVERIFY(view->rect().contains(at));
    const QString uid = pos->listModel()->visibleAt(list->indexAt(at).row()).value("uid").toString();
    QVERIFY(!uid.isEmpty());
    const auto placed = [&] {
      QStringList out{S("list %1 at %2").arg(list->verticalScrollBar()->value()).arg(view->mapTo(top, QPoint(0, 0)).y())};
      for (int r = 0; r < pos->listModel()->visibleCount(); ++r)
        out << S("%1,%2").arg(list->visualRect(pos->listModel()->index(r)).top()).arg(list->visualRect(pos->listModel()->index(r)).height());
      return out;
    };
    const QStringList before = placed();
    QTest::mouseClick(view, Qt::LeftButton, {}, at);
    const double one = bill()->qtyOf(uid);
    QVERIFY(one > 0);
    QTRY_VERIFY(pos->findChild<QWidget*>(S("cartBar"))->isVisible());
    QCOMPARE(placed(), before);
    QWidget* under = top->childAt(top->mapFromGlobal(view->mapToGlobal(at)));
    QCOMPARE(under, view);
    QTest::mouseClick(view, Qt::LeftButton, {}, at);
    QCOMPARE(bill()->qtyOf(uid), 2 * one);
    QCOMPARE(bill()->lines().size(), qsizetype(1));
    QTest::qWait(300);
    QVERIFY(!qobject_cast<CheckoutScreen*>(app->pageOverShell()));
    QVERIFY(app->click(S("checkout")));
    QTRY_VERIFY(qobject_cast<CheckoutScreen*>(app->pageOverShell()));
  }

  // The narrow counter gives its list all the room between the search (or the top sellers) and
  // the cart bar's place, which stands at the foot of the page whether the bill has lines or not:
  // the first line and a quotation move nothing. Under a banner the strip of top sellers gives way
  // where the list would show less than two cards.
  void theNarrowListTakesAllTheRoom_data() {
    QTest::addColumn<bool>("banner");
    QTest::addColumn<bool>("sellers");
    QTest::addColumn<bool>("strip");
    QTest::newRow("plain") << false << false << false;
    QTest::newRow("with top sellers") << false << true << true;
    QTest::newRow("under the sign-in banner") << true << false << false;
    QTest::newRow("under the banner, with top sellers") << true << true << false;
  }
  void theNarrowListTakesAllTheRoom() {
    QFETCH(bool, banner);
    QFETCH(bool, sellers);
    QFETCH(bool, strip);
    app = std::make_unique<AppWindow>(QSize(420, 600), S("offline"), QDate(2026, 6, 1));
    if (banner) {
      auto store = std::make_unique<MemoryTokenStore>();
      store->unavailable = true;
      Session::instance().setTokenStore(std::move(store));
    }
    QVERIFY2(app->signIn(), qPrintable(app->lastMiss()));
    seedMedicines();
    for (int i = 0; i < 8; ++i) Seed::batch(Seed::medicine(QString("Zinc %1").arg(i), 10), 20, Seed::day(300), 10, 6, "Z1");
    if (sellers) Seed::sale(QString(), Seed::day(-1) + " 10:00:00", 120, 120, {{syrup, 1, 120, 80, QString()}});
    DataBus::instance().bump();
    pos = app->openCounter(11);
    QVERIFY2(pos, qPrintable(app->lastMiss()));
    if (banner) QVERIFY2(app->find(S("signInNotKeptNotice")), qPrintable(app->lastMiss()));
    if (sellers) QTRY_VERIFY(!pos->topSellers().isEmpty());
    QListView* list = pos->listView();
    QWidget* top = pos->window();
    const auto inWindow = [top](const QWidget* w) { return QRect(w->mapTo(top, QPoint(0, 0)), w->size()); };
    auto* place = pos->findChild<QWidget*>(S("cartPlace"));
    auto* hint = pos->findChild<QLabel*>(S("cartHint"));
    auto* bar = pos->findChild<QWidget*>(S("cartBar"));
    auto* topRow = pos->findChild<QWidget*>(S("topSellers"));
    const auto layout = [&] {
      runQueued();
      const QRect l = inWindow(list), p = inWindow(place), page = inWindow(pos);
      const bool chips = topRow && topRow->isVisible();
      const QRect above = inWindow(chips ? topRow : static_cast<QWidget*>(pos->searchField()));
      QStringList out;
      if (chips != strip) out << S("the top sellers %1").arg(chips ? "show" : "are gone");
      if (l.bottom() + 1 != p.top()) out << S("the list ends at %1, the bar's place begins at %2").arg(l.bottom()).arg(p.top());
      if (p.bottom() != page.bottom()) out << S("the bar's place ends at %1, the page at %2").arg(p.bottom()).arg(page.bottom());
      // The row above keeps its own room below it, then the line over the list.
      if (l.top() - above.bottom() - 1 > (chips ? 1 : AppTheme::spaceS + 1))
        out << S("%1 px between the row above and the list").arg(l.top() - above.bottom() - 1);
      if (list->viewport()->height() < 2 * list->visualRect(pos->listModel()->index(0)).height())
        out << S("the list shows %1 px").arg(list->viewport()->height());
      out << S("list %1 to %2, place %3 high").arg(l.top()).arg(l.bottom()).arg(p.height());
      return out.join(S("; "));
    };
    QTRY_VERIFY(place->isVisible());
    const QString empty = layout();
    QVERIFY2(empty.startsWith(S("list ")), qPrintable(empty));
    // An empty bill's place holds words, and nothing to press.
    QVERIFY(hint->isVisible() && !bar->isVisible());
    QCOMPARE(hint->text(), S("Tap a medicine to add it."));
    QVERIFY(shown<QAbstractButton>(place).isEmpty());
    pos->add(medicine(syrup));
    QTRY_VERIFY(bar->isVisible());
    QVERIFY(!hint->isVisible());
    QCOMPARE(pos->findChild<QLabel*>(S("cartItems"))->text(), S("1 item"));
    QCOMPARE(layout(), empty);
    bill()->setQuote(true);
    QTRY_COMPARE(pos->findChild<QLabel*>(S("cartItems"))->text(), S("Quotation, 1 item"));
    QCOMPARE(layout(), empty);
  }

  // Coming back to the counter, the bill shows from its top, its customer card whole, and not at
  // the offset where it was left.
  void theBillShowsFromItsTopWhenTheCounterComesBack() {
    open(QSize(1000, 640));
    for (const QVariant& v : pos->products()) pos->add(v.toMap());
    auto* scroll = pos->findChild<QScrollArea*>(S("billScroll"));
    QVERIFY(scroll);
    QScrollBar* bar = scroll->verticalScrollBar();
    QTRY_VERIFY(bar->maximum() > 0);
    bar->setValue(bar->maximum());
    QWidget* customer = pos->findChild<QWidget*>(S("customerCard"));
    QVERIFY(customer && !wholeInSight(customer));
    app->key(Qt::Key_F3);
    QTRY_VERIFY(!pos->isVisible());
    app->key(Qt::Key_F2);
    QTRY_VERIFY(pos->isVisible());
    QTRY_VERIFY(wholeInSight(customer));
    QCOMPARE(bar->value(), 0);
  }

  // At the smallest window, with a bill on the way, the narrow counter's list holds at least four
  // medicines whole once it is scrolled: the bars above it fold away, and come back at its top.
  void theNarrowListHoldsFourMedicines() {
    start(QSize(420, 600));
    for (int i = 0; i < 12; ++i) Seed::batch(Seed::medicine(QString("Zinc %1").arg(i), 10), 20, Seed::day(300), 10, 6, "Z1");
    DataBus::instance().bump();
    pos = app->openCounter(15);
    QVERIFY2(pos, qPrintable(app->lastMiss()));
    pos->add(pos->products().at(0).toMap());
    QTRY_VERIFY(pos->findChild<QWidget*>(S("cartBar"))->isVisible());
    QListView* list = pos->listView();
    const int row = list->visualRect(pos->listModel()->index(0)).height();
    QVERIFY(row > 0);
    QScrollBar* bar = list->verticalScrollBar();
    // The person turns the wheel down over the list, a notch at a time.
    for (int notch = 0; notch < 3; ++notch) {
      const QPoint at = list->viewport()->rect().center();
      QWheelEvent wheel(at, list->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                        Qt::NoScrollPhase, false);
      QApplication::sendEvent(list->viewport(), &wheel);
      runQueued();
    }
    QTRY_VERIFY(bar->value() > 0);
    QTRY_VERIFY2(list->viewport()->height() >= 4 * row,
                 qPrintable(QString("room %1 for rows of %2").arg(list->viewport()->height()).arg(row)));
    QTRY_VERIFY(wholeInSight(list->viewport()));
    for (const char* folded : {"posAppBar", "narrowTabs", "posSearch"})
      QVERIFY2(!pos->findChild<QWidget*>(folded) || !pos->findChild<QWidget*>(folded)->isVisible(), folded);
    // Back at the top of the list, the tabs and the top sellers are there again.
    bar->setValue(0);
    QTRY_VERIFY(pos->findChild<QWidget*>(S("narrowTabs"))->isVisible());
    QVERIFY(pos->searchField()->isVisible());
  }

  // Many open bills, each with a line, some named after their customer: every tab reads whole, and
  // so does the new-bill button while it can still be pressed, at both widths and in both languages.
  void tenBillsReadWhole_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("bills");
    QTest::newRow("wide, ten") << QSize(1366, 820) << BillBook::maxBills;
    QTest::newRow("wide, nine") << QSize(1366, 820) << 9;
    QTest::newRow("narrow, ten") << QSize(420, 600) << BillBook::maxBills;
  }
  void tenBillsReadWhole() {
    QFETCH(QSize, size);
    QFETCH(int, bills);
    open(size);
    for (int i = 0; i < bills; ++i) {
      if (i) pos->newBill();
      pos->add(pos->products().at(i % 3).toMap());
      if (i % 4 == 1) bill()->setCustomer(QString("c%1").arg(i), "Kamran Ahmed", "0300", 0);
    }
    QCOMPARE(book().bills().size(), qsizetype(bills));
    for (const char* lang : {"en", "ur"}) {
      Lang::instance().set(S(lang)).waitForFinished();
      for (int at : {0, bills - 1}) {
        book().select(at);
        runQueued();
        QTest::qWait(50);
        for (BillTabs* strip : shown<BillTabs>(pos)) {
          for (BillTab* tab : strip->tabs())
            for (ElideLabel* l : tab->findChildren<ElideLabel*>())
              QVERIFY2(l->shownText() == l->text(), qPrintable(QString("%1: %2 reads %3").arg(lang, l->text(), l->shownText())));
          // Scrolled out of sight it is not drawn, and so not looked at: its width is asked.
          QPushButton* add = strip->newButton();
          if (add->isEnabled())
            QVERIFY2(add->width() >= add->sizeHint().width(),
                     qPrintable(QString("%1: new bill is %2 px of %3").arg(lang).arg(add->width()).arg(add->sizeHint().width())));
          QStringList faults;
          for (const QString& f : lookFaults(strip))
            if (f.contains(S("billTab")) || f.contains(S("newBill"))) faults << f;
          QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
        }
      }
    }
    Lang::instance().set(S("en")).waitForFinished();
  }

  // Clearing a bill cannot be undone: its question opens with Cancel as the default, whose ring
  // says it has the keyboard, so Enter keeps the bill; Tab takes ring and Enter to the red button.
  void enterOnAQuestionPressesTheButtonShownAsItsAnswer() {
    open();
    pos->add(pos->products().at(2).toMap());
    QVERIFY(app->click(S("clearBill")));
    ConfirmDialog* ask = nullptr;
    QTRY_VERIFY((ask = app->dialog<ConfirmDialog>()));
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(ask->cancelButton()));
    QVERIFY(ask->cancelButton()->isDefault());
    QVERIFY(!ask->confirmButton()->isDefault());
    QTRY_VERIFY(FocusRing::shown() && FocusRing::shown()->target() == ask->cancelButton());
    app->key(Qt::Key_Return);
    QTRY_VERIFY(!app->dialog<ConfirmDialog>());
    QCOMPARE(bill()->lines().size(), 1);
    QVERIFY(app->click(S("clearBill")));
    QTRY_VERIFY((ask = app->dialog<ConfirmDialog>()));
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(ask->cancelButton()));
    app->key(Qt::Key_Tab);
    QTRY_VERIFY(FocusRing::shown() && FocusRing::shown()->target() == ask->confirmButton());
    app->key(Qt::Key_Return);
    QTRY_VERIFY(!app->dialog<ConfirmDialog>());
    QVERIFY(bill()->isEmpty());
  }

  // The camera page goes as every page goes: by Esc and by Alt+Left, also while its code field has
  // the keys; the counter is there again.
  void cameraPageClosesWithTheBackKeys_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("mods");
    QTest::newRow("wide, Esc") << QSize(1366, 820) << int(Qt::Key_Escape) << int(Qt::NoModifier);
    QTest::newRow("narrow, Esc") << QSize(420, 600) << int(Qt::Key_Escape) << int(Qt::NoModifier);
    QTest::newRow("wide, Alt+Left") << QSize(1366, 820) << int(Qt::Key_Left) << int(Qt::AltModifier);
  }
  void cameraPageClosesWithTheBackKeys() {
    QFETCH(QSize, size);
    QFETCH(int, key);
    QFETCH(int, mods);
    open(size);
    QVERIFY(app->click(size.width() < 900 ? S("scanNarrow") : S("scanWide")));
    QWidget* page = nullptr;
    QTRY_VERIFY((page = app->find(S("scannerPage"))));
    runQueued();
    app->key(Qt::Key(key), Qt::KeyboardModifiers(mods));
    QTRY_VERIFY(!app->window()->findChild<QWidget*>(S("scannerPage")));
    QVERIFY(pos->isVisible());
  }

  void fullScreenFollowsTheKeysAndEnds() {
    open();
    QTest::keyClick(pos->searchField()->edit(), Qt::Key_F11);
    QVERIFY(PosFullScreen::active());
    QTest::keyClick(pos->searchField()->edit(), Qt::Key_Escape);
    QVERIFY(!PosFullScreen::active());
    QTest::keyClick(pos->searchField()->edit(), Qt::Key_F11);
    QVERIFY(PosFullScreen::active());
    // The screen stops being shown.
    QVERIFY2(app->open(PageId::customers), qPrintable(app->lastMiss()));
    QTRY_VERIFY(!PosFullScreen::active());
  }

  // A figure the field refuses, or a discount beyond the bill, keeps the bill from being saved
  // by Save or by Ctrl+Enter: the field comes into view with its words and takes the keys, the
  // totals show nothing worked from a refused amount, and once the figure is mended the bill saves.
  void aRefusedFigureStopsTheSave_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("percent");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("words");
    QTest::addColumn<bool>("byKeys");
    QTest::newRow("a percent above 100, Save pressed")
        << "discountField" << true << "5000" << "More than 100%: lower it to save" << false;
    QTest::newRow("an amount above the subtotal, Ctrl+Enter")
        << "discountField" << false << "900" << "More than the bill (Rs 175): lower it to save" << true;
    QTest::newRow("a discount with two points") << "discountField" << false << "1.2.3" << "Enter a number, like 35.50" << true;
    QTest::newRow("paid now with two points") << "paidField" << false << "1.2.3" << "Enter a number, like 35.50" << true;
    QTest::newRow("paid now in letters, Save pressed") << "paidField" << false << "abc" << "Enter a number, like 35.50" << false;
  }
  void aRefusedFigureStopsTheSave() {
    QFETCH(QString, field);
    QFETCH(bool, percent);
    QFETCH(QString, typed);
    QFETCH(QString, words);
    QFETCH(bool, byKeys);
    // A window as low as a laptop's, with a bill longer than its column.
    open(QSize(1366, 700));
    const QString bilal = Seed::customer(S("Bilal Ahmed"), S("0300-1234567"), 0);
    pos->add(medicine(syrup));  // Rs 120
    pos->add(medicine(panadol));  // a strip, Rs 55
    bill()->setCustomer(bilal, S("Bilal Ahmed"), S("0300-1234567"), 0);
    auto* discount = pos->findChild<BillDiscountCard*>();
    auto* payment = pos->findChild<BillPaymentCard*>();
    QTRY_VERIFY(discount && payment && discount->isVisible());
    QLineEdit* edit = nullptr;
    if (field == "paidField") {
      QTest::mouseClick(payment->modeButton(S("partial")), Qt::LeftButton);
      QTRY_VERIFY(payment->paidField()->isVisible());
      edit = payment->paidField();
    } else {
      if (percent) QTest::mouseClick(discount->segments()->buttonFor(true), Qt::LeftButton);
      edit = discount->field();
    }
    billScroll()->ensureWidgetVisible(edit);
    QTest::mouseClick(edit, Qt::LeftButton);
    QTest::keyClicks(edit, typed);
    // Nothing is worked out of a refused figure: a refused discount leaves the total, the save
    // button's and the bill tab's amounts unknown; a refused paid amount the udhaar.
    if (words.startsWith(S("Enter")) || field == "discountField") {
      const QList<BillTotals*> totals = shown<BillTotals>(pos);
      QCOMPARE(totals.size(), 1);
      QStringList rows{S("paid"), S("udhaar")};
      if (field == "discountField") rows << S("total") << S("discount");
      for (const QString& row : rows) QTRY_COMPARE(totals.first()->amount(row)->text(), S("-"));
      if (field == "discountField") {
        QTRY_VERIFY2(!pos->findChild<SaveBillButton*>()->text().contains(S("Rs")), qPrintable(pos->findChild<SaveBillButton*>()->text()));
        // The tab's line follows the bill after the event loop has turned, later on a busy machine.
        const auto tabs = [this] {
          QStringList lines;
          for (BillTab* tab : shown<BillTab>(pos)) lines << tab->lineText();
          return lines;
        };
        QTRY_COMPARE(tabs(), QStringList{QStringLiteral("2 items · -")});
      }
    }
    // The person goes back to the search and the column is scrolled back up, as after more adds.
    typeSearch(S("Pan"));
    billScroll()->verticalScrollBar()->setValue(0);
    runQueued();
    if (byKeys) QTest::keyClick(pos->searchField()->edit(), Qt::Key_Return, Qt::ControlModifier);
    else QTest::mouseClick(pos->findChild<SaveBillButton*>(), Qt::LeftButton);
    runQueued();
    QVERIFY(!pos->saving(bill()));
    QCOMPARE(Seed::count("SELECT COUNT(*) FROM sales"), 0);
    FieldBox* box = nullptr;
    for (QWidget* w = edit; w && !box; w = w->parentWidget()) box = qobject_cast<FieldBox*>(w);
    QVERIFY(box);
    QCOMPARE(box->error(), words);
    QTRY_COMPARE(focused(), static_cast<QWidget*>(edit));
    QTRY_VERIFY2(wholeInSight(edit) && wholeInSight(box->errorLabel()), "the field and its words are not in sight");
    // Mended, the bill saves.
    edit->selectAll();
    QTest::keyClicks(edit, S("20"));
    QTest::keyClick(edit, Qt::Key_Return, Qt::ControlModifier);
    QTRY_VERIFY_WITH_TIMEOUT(savedView(), 15000);
    QCOMPARE(Seed::count("SELECT COUNT(*) FROM sales"), 1);
  }

  // Enter in the search adds the medicine marked on the list: the first found is marked as the
  // list comes, Up and Down in the search move the mark with the keys staying there, and Enter
  // adds the marked one, at both widths and on a quotation.
  void theSearchsEnterAddsTheMarkedMedicine_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("quote");
    QTest::newRow("wide") << QSize(1366, 820) << false;
    QTest::newRow("narrow") << QSize(420, 600) << false;
    QTest::newRow("a quotation") << QSize(1366, 820) << true;
  }
  void theSearchsEnterAddsTheMarkedMedicine() {
    QFETCH(QSize, size);
    QFETCH(bool, quote);
    open(size);
    bill()->setQuote(quote);
    QCOMPARE(pos->markedRow(), -1);
    typeSearch(S("0"));
    QVERIFY2(pos->visible().size() >= 2, "the search should find two medicines");
    QCOMPARE(pos->markedRow(), 0);
    const QString second = pos->visible().at(1).toMap().value("uid").toString();
    QLineEdit* search = pos->searchField()->edit();
    QTest::keyClick(search, Qt::Key_Down);
    QCOMPARE(pos->markedRow(), 1);
    QTest::keyClick(search, Qt::Key_Up);
    QTest::keyClick(search, Qt::Key_Up);
    QCOMPARE(pos->markedRow(), 0);
    QTest::keyClick(search, Qt::Key_Down);
    QCOMPARE(focused(), static_cast<QWidget*>(search));
    QTest::keyClick(search, Qt::Key_Return);
    QTRY_COMPARE(bill()->lines().size(), 1);
    QCOMPARE(bill()->lines().first().uid, second);
    QCOMPARE(pos->markedRow(), -1);
  }

  // F2 hands the keys to the counter's search from wherever they were on the counter, so what is
  // typed next finds a medicine and no key lands on a button of the bill.
  void f2GivesTheSearchTheKeys_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("from");
    QTest::newRow("a line's minus") << QSize(1366, 768) << "less";
    QTest::newRow("the discount") << QSize(1366, 768) << "discountField";
    QTest::newRow("after the batch sheet") << QSize(1366, 768) << "batchSheet";
    QTest::newRow("narrow, the checkout button") << QSize(420, 600) << "checkout";
  }
  void f2GivesTheSearchTheKeys() {
    QFETCH(QSize, size);
    QFETCH(QString, from);
    start(size);
    Seed::batch(panadol, 50, Seed::day(400), 5.5, 3, "A13");
    DataBus::instance().bump();
    counter();
    pos->add(medicine(syrup));
    pos->add(medicine(panadol));
    QWidget* origin = nullptr;
    // The batch sheet opens from the line of the medicine in two batches.
    const auto pick = [&]() -> QWidget* {
      if (from != "batchSheet") return shown<QWidget>(pos, from).value(0);
      for (QLabel* info : shown<QLabel>(pos, S("lineInfo")))
        if (info->text().contains(S("(change batch)"))) return info;
      return nullptr;
    };
    QTRY_VERIFY((origin = pick()));
    origin->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(focused(), origin);
    if (from == "batchSheet") {
      QTest::keyClick(origin, Qt::Key_Return);
      LineBatchSheet* sheet = nullptr;
      QTRY_VERIFY((sheet = app->dialog<LineBatchSheet>()));
      QTest::keyClick(sheet, Qt::Key_Escape);
      QTRY_VERIFY(!app->dialog<LineBatchSheet>());
      runQueued();
    }
    app->key(Qt::Key_F2);
    QTRY_COMPARE(nameOf(focused()), nameOf(pos->searchField()->edit()));
    QCOMPARE(focused(), static_cast<QWidget*>(pos->searchField()->edit()));
    app->type(S("Bru"));
    QTRY_COMPARE(pos->query(), S("Bru"));
    QCOMPARE(bill()->lines().size(), 2);
  }

  // Tab walks the wide counter's own fields in the order they show: from the search to the
  // customer, the bill's lines, the discount and its kind, the pay modes, the accounts, the note
  // and Save, never out into the menu or the headers; Shift+Tab walks the same way back. A row of
  // chips is one stop; a line's "(change batch)" is one too.
  void tabWalksTheCountersFieldsInTheOrderShown() {
    start(QSize(1366, 768));
    Seed::batch(panadol, 50, Seed::day(400), 5.5, 3, "A13");
    DataBus::instance().bump();
    counter();
    pos->add(medicine(syrup));
    pos->add(medicine(panadol));
    auto* payment = pos->findChild<BillPaymentCard*>();
    QTRY_VERIFY(payment && payment->isVisible() && payment->chips()->findChild<QPushButton*>("payAccount_1002"));
    auto* save = pos->findChild<SaveBillButton*>();
    // The column has laid out its lines, as it has before a person's next key.
    auto* lines = pos->findChild<BillLineList*>();
    QTRY_COMPARE(lines->height(), lines->heightForWidth(lines->width()));
    pos->searchField()->edit()->setFocus();
    QTRY_COMPARE(focused(), static_cast<QWidget*>(pos->searchField()->edit()));
    QList<QWidget*> walked{focused()};
    auto* column = pos->findChild<QWidget*>("billColumn");
    for (int i = 0; i < 60 && focused() != save; ++i) {
      QTest::keyClick(focused(), Qt::Key_Tab);
      QWidget* f = focused();
      QVERIFY2(f && column->isAncestorOf(f), qPrintable(S("Tab went out to ") + nameOf(f)));
      QVERIFY2(!walked.contains(f), qPrintable(S("Tab came back to ") + nameOf(f)));
      QTRY_VERIFY2(wholeInSight(f), qPrintable(nameOf(f) + S(" took the keys out of sight")));
      walked << f;
    }
    QCOMPARE(focused(), static_cast<QWidget*>(save));
    // The parts of the bill, each where it shows.
    const auto firstIn = [&](const std::function<bool(QWidget*)>& is) {
      for (int i = 0; i < walked.size(); ++i)
        if (is(walked[i])) return i;
      return -1;
    };
    const auto inside = [](const char* name) {
      return [name](QWidget* w) {
        for (; w; w = w->parentWidget())
          if (w->objectName() == QLatin1String(name)) return true;
        return false;
      };
    };
    const QList<std::pair<const char*, int>> parts{
        {"customer", firstIn(inside("customerCard"))},
        {"lines", firstIn(inside("deskBillLine"))},
        {"discount", firstIn(inside("discountField"))},
        {"discount kind", firstIn(inside("discountKind"))},
        {"pay modes", firstIn(inside("payModes"))},
        {"received into", firstIn(inside("payAccountChips"))},
        {"note", firstIn(inside("noteField"))},
        {"save", int(walked.size()) - 1}};
    QStringList names;
    for (QWidget* w : walked) names << nameOf(w);
    for (int i = 0; i < parts.size(); ++i) {
      QVERIFY2(parts[i].second > 0, qPrintable(S(parts[i].first) + S(" missing from ") + names.join(',')));
      if (i > 0) QVERIFY2(parts[i - 1].second < parts[i].second, parts[i].first);
    }
    // Within a line, its controls as they read: "(change batch)" of a medicine in two batches, its
    // level buttons as one stop at the level it is sold in, then less, the count, more and the price.
    QStringList panadolLine;
    for (QWidget* w : walked)
      if (inside("deskBillLine")(w)) panadolLine << w->objectName();
    QVERIFY2(panadolLine.join(',').contains(S("seg_10,less,count,more,priceBox")), qPrintable(panadolLine.join(',')));
    QCOMPARE(panadolLine.filter(QRegularExpression(S("^seg_"))).size(), 1);
    QVERIFY2(panadolLine.contains(S("lineInfo")), qPrintable(panadolLine.join(',')));
    // And back.
    for (int i = int(walked.size()) - 2; i >= 0; --i) {
      QTest::keyClick(focused(), Qt::Key_Tab, Qt::ShiftModifier);
      QCOMPARE(nameOf(focused()), nameOf(walked[i]));
      QCOMPARE(focused(), walked[i]);
    }
    // Enter on "(change batch)" opens the batches to choose from.
    for (QWidget* w : walked)
      if (w->objectName() == QLatin1String("lineInfo")) w->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(nameOf(focused()), S("lineInfo"));
    QTest::keyClick(focused(), Qt::Key_Return);
    QTRY_VERIFY2(app->find(S("batchSheet")), qPrintable(app->lastMiss()));
  }

  // The arrow keys walk a row of chips and choose as they go, as in a group of radio buttons: the
  // money goes into the bank with the keys alone, and back into the cash.
  void arrowsWalkTheChipsOfTheBill() {
    open(QSize(1366, 768));
    pos->add(medicine(syrup));
    auto* payment = pos->findChild<BillPaymentCard*>();
    QPushButton* cash = nullptr;
    QTRY_VERIFY(payment && (cash = payment->chips()->findChild<QPushButton*>("payAccount_1001")) && cash->isVisible());
    cash->setFocus(Qt::TabFocusReason);
    QTest::keyClick(cash, Qt::Key_Right);
    QCOMPARE(nameOf(focused()), S("payAccount_1002"));
    QTRY_COMPARE(bill()->account(), S("1002"));
    QCOMPARE(bill()->method(), S("bank"));
    QVERIFY(!cash->isChecked());
    QTest::keyClick(focused(), Qt::Key_Left);
    QCOMPARE(focused(), static_cast<QWidget*>(cash));
    QTRY_COMPARE(bill()->account(), S("1001"));
    QCOMPARE(bill()->method(), S("cash"));
    // At the row's end the key stays in the row, on the chip chosen.
    QTest::keyClick(focused(), Qt::Key_Left);
    QCOMPARE(focused(), static_cast<QWidget*>(cash));
    QVERIFY(cash->isChecked());
    auto* kind = pos->findChild<BillDiscountCard*>()->segments();
    kind->buttonFor(false)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(focused(), Qt::Key_Right);
    QCOMPARE(focused(), static_cast<QWidget*>(kind->buttonFor(true)));
    QTRY_VERIFY(bill()->discountPercent());
    // Enter on the chip chosen keeps it.
    QTest::keyClick(focused(), Qt::Key_Return);
    QTRY_VERIFY(bill()->discountPercent());
    // Ctrl+Enter on the account chips saves the bill, into the account the arrow chose.
    cash->setFocus(Qt::TabFocusReason);
    QTest::keyClick(cash, Qt::Key_Right);
    QTRY_COMPARE(bill()->account(), S("1002"));
    QTest::keyClick(focused(), Qt::Key_Return, Qt::ControlModifier);
    QTRY_COMPARE_WITH_TIMEOUT(Seed::count("SELECT COUNT(*) FROM payments WHERE account_code = '1002' AND method = 'bank'"),
                              1, 15000);
  }

  // A line added by a scan or by Enter in the search comes into view on a bill longer than the
  // bill column.
  void anAddedLineComesIntoView_data() {
    QTest::addColumn<QString>("by");
    QTest::newRow("scan") << "scan";
    QTest::newRow("Enter in the search") << "enter";
  }
  void anAddedLineComesIntoView() {
    QFETCH(QString, by);
    start(QSize(1366, 700));
    QStringList more;
    for (const char* name : {"Amoxil 250", "Augmentin 625", "Calpol Syrup", "Disprin", "Flagyl 400", "Gravinate",
                             "Imodium", "Ponstan 250"}) {
      more << Seed::medicine(S(name), 10);
      Seed::batch(more.last(), 50, Seed::day(300), 10, 5, "M1");
    }
    DataBus::instance().bump();
    pos = app->openCounter(11);
    QVERIFY2(pos, qPrintable(app->lastMiss()));
    pos->add(medicine(brufen));
    for (const QString& uid : more) pos->add(medicine(uid));
    QTRY_COMPARE(bill()->lines().size(), 9);
    runQueued();
    QTRY_VERIFY(billScroll()->verticalScrollBar()->maximum() > 0);
    billScroll()->verticalScrollBar()->setValue(0);
    if (by == "scan") {
      focusCounter();
      burst("8961000111");  // a strip of Panadol
    } else {
      typeSearch(S("Cough"));
      QTest::keyClick(pos->searchField()->edit(), Qt::Key_Return);
    }
    QTRY_COMPARE(bill()->lines().size(), 10);
    QWidget* row = pos->findChild<BillLineList*>()->rowOf(bill()->lines().last().key());
    QVERIFY(row);
    QTRY_VERIFY2(wholeInSight(row), "the line added is out of sight");
  }

  // The tab of the bill being worked on stays in sight in its strip: after the window is made
  // narrow with a later bill current, at once or in the steps of a window edge dragged (the
  // strip made while it still holds every tab, then narrowed under them), and after the camera
  // page over the counter closes.
  void theCurrentBillsTabStaysInSight_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QList<int>>("widths");
    QTest::addColumn<int>("bills");
    QTest::addColumn<bool>("camera");
    QTest::newRow("the window made narrow at once") << QSize(1366, 820) << QList<int>{420} << 10 << false;
    QTest::newRow("the window made narrow in steps") << QSize(1366, 820) << QList<int>{880, 700, 560, 420} << 6 << false;
    QTest::newRow("the camera page closed, narrow") << QSize(420, 600) << QList<int>{} << 10 << true;
    QTest::newRow("the camera page closed, wide") << QSize(1366, 820) << QList<int>{} << 10 << true;
  }
  void theCurrentBillsTabStaysInSight() {
    QFETCH(QSize, size);
    QFETCH(QList<int>, widths);
    QFETCH(int, bills);
    QFETCH(bool, camera);
    open(size);
    for (int i = 1; i < bills; ++i) app->key(Qt::Key_T, Qt::ControlModifier);
    QCOMPARE(book().bills().size(), bills);
    book().select(bills - 2);
    runQueued();
    for (int width : widths) {
      app->resize(QSize(width, 600));
      runQueued();
    }
    if (camera) {
      QVERIFY(app->click(size.width() < 900 ? S("scanNarrow") : S("scanWide")));
      QTRY_VERIFY(app->find(S("scannerPage")));
      runQueued();
      app->key(Qt::Key_Escape);
      QTRY_VERIFY(!app->window()->findChild<QWidget*>(S("scannerPage")));
    }
    QTRY_VERIFY(pos->isVisible());
    BillTabs* tabs = nullptr;
    for (BillTabs* t : pos->findChildren<BillTabs*>())
      if (t->isVisible()) tabs = t;
    QVERIFY(tabs);
    QTRY_VERIFY2(wholeInSight(tabs->tabOf(bill())), "the current bill's tab is out of sight");
    QCOMPARE(tabs->tabOf(bill())->labelText(), S("Bill %1").arg(bills - 1));
  }

  void noClippedText() {
    open();
    pos->add(pos->products().at(2).toMap());
    pos->add(pos->products().at(1).toMap());
    bill()->setCustomer("c1", "Ahmed Khan", "0300", 250);
    CHECK_NO_CLIPPED_TEXT(app->window());
  }
};

int main(int argc, char** argv) {
  SmallDisk::prepare(argc, argv);
  QApplication app(argc, argv);
  app.setAttribute(Qt::AA_Use96Dpi, true);
  TstPosScreen test;
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&test, argc, argv);
}
#include "tst_pos_screen.moc"
