#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

#include "core/lang.h"
#include "screens/selling/batch_sheet.h"
#include "screens/selling/bill_cards.h"
#include "screens/selling/bill_form.h"
#include "screens/selling/bill_line_list.h"
#include "screens/selling/bill_line_tile.h"
#include "screens/selling/bill_mode_switch.h"
#include "screens/selling/bill_tabs.h"
#include "screens/selling/bill_text.h"
#include "screens/selling/bill_totals.h"
#include "screens/selling/desk_bill_line.h"
#include "screens/selling/number_dialog.h"
#include "screens/selling/qty_stepper.h"
#include "screens/selling/save_bill_button.h"
#include "screens/shared/seg_buttons.h"
#include "selling/bill_book.h"
#include "selling/cart_model.h"
#include "services/session.h"
#include "support/clip_check.h"
#include "support/future_wait.h"
#include "support/sign_in.h"
#include "support/temp_db.h"
#include "widgets/feedback/toast_host.h"
#include "widgets/text/elide_label.h"
#include "widgets/theme/app_theme.h"

namespace {
// A medicine as the sell list gives it: tablets in strips of 10 at 5.5 a tablet, with batches.
Row strips(double stock = 100, const QVariantList& batches = {}) {
  QVariantList b = batches;
  if (b.isEmpty()) b << Row{{"uid", "b1"}, {"batch_no", "A12"}, {"expiry", "2027-03-05"}, {"qty", stock}, {"price", 5.5}};
  return Row{{"uid", "m1"},     {"name", "Panadol"},     {"unit", "Tablet"}, {"strip_size", 10}, {"strip_unit", "Strip"},
             {"pack_size", 1},  {"pack_unit", ""},       {"sell_unit", "strip"}, {"stock", stock}, {"price", 5.5},
             {"batches", b}};
}

Row syrup() {
  return Row{{"uid", "m2"},  {"name", "Cough Syrup"}, {"unit", "Bottle"}, {"stock", 12}, {"price", 120},
             {"sell_unit", "unit"}, {"batches", QVariantList{Row{{"uid", "s1"}, {"batch_no", ""}, {"expiry", ""}, {"qty", 12}, {"price", 120}}}}};
}

// A window with a toast area, as the program's root gives every screen.
struct Window {
  QWidget window;
  QVBoxLayout* layout;
  Window() : layout(new QVBoxLayout(&window)) {
    ToastHost::install(&window);
    window.resize(1366, 820);
  }
  template <typename W>
  W* add(W* w) {
    layout->addWidget(w);
    window.show();
    return w;
  }
  QString toast() const {
    Toast* t = ToastHost::of(&window)->current();
    return t && t->isVisible() ? t->text() : QString();
  }
};

// The dialog of that name open over the program, once it shows.
template <typename D>
D* waitDialog(const char* name) {
  D* found = nullptr;
  auto look = [&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<D*>(w); d && d->objectName() == QLatin1String(name) && d->isVisible()) found = d;
    return found != nullptr;
  };
  [&] { QTRY_VERIFY(look()); }();
  return found;
}
}  // namespace

class TstBillControls : public QObject {
  Q_OBJECT
  TempDb* _db = nullptr;

private slots:
  void initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    _db = new TempDb;
    Lang::setStore(Session::languageStore());
    AppTheme::apply(*qApp);
    startSignedOut();
    signInAs("owner");
  }
  void cleanupTestCase() {
    endSession();
    delete _db;
  }
  void init() { QVERIFY(finish(Session::instance().saveSettings({{"tax_percent", "0"}, {"currency", "Rs"}}))); }
  void cleanup() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<QDialog*>(w)) w->close();
    runQueued();
    signInAs("owner");
  }

  void totalsFollowPayAndMode_data() {
    QTest::addColumn<bool>("quote");
    QTest::addColumn<QString>("pay");
    QTest::addColumn<QString>("paid");
    QTest::addColumn<QString>("shownPaid");
    QTest::addColumn<QString>("shownUdhaar");
    QTest::newRow("partial, not a number") << false << "partial" << "abc" << "Rs 0" << "Rs 55";
    QTest::newRow("partial above the total") << false << "partial" << "900" << "Rs 55" << "Rs 0";
    QTest::newRow("partial 20") << false << "partial" << " 20 " << "Rs 20" << "Rs 35";
    QTest::newRow("udhaar") << false << "udhaar" << "" << "Rs 0" << "Rs 55";
    QTest::newRow("full") << false << "full" << "" << "" << "";
    QTest::newRow("quotation never owes") << true << "partial" << "10" << "" << "";
  }
  void totalsFollowPayAndMode() {
    QFETCH(bool, quote);
    QFETCH(QString, pay);
    QFETCH(QString, paid);
    QFETCH(QString, shownPaid);
    QFETCH(QString, shownUdhaar);
    CartModel bill;
    QVERIFY(bill.add(strips()).isEmpty());
    bill.setCustomer("c1", "Ahmed", "", 0);
    bill.setPayMode(pay);
    bill.setPaidText(paid);
    bill.setQuote(quote);
    BillTotals totals(&bill);
    totals.show();
    QCOMPARE(totals.amount("total")->text(), QStringLiteral("Rs 55"));
    QCOMPARE(totals.amount("paid")->isVisible(), !shownPaid.isEmpty());
    QCOMPARE(totals.amount("udhaar")->isVisible(), !shownUdhaar.isEmpty());
    if (!shownPaid.isEmpty()) {
      QCOMPARE(totals.amount("paid")->text(), shownPaid);
      QCOMPARE(totals.amount("udhaar")->text(), shownUdhaar);
    }
  }

  void totalsShowTaxAndDiscountOnlyWhenThere() {
    CartModel bill;
    bill.setDiscount(false, 5);
    BillTotals totals(&bill);
    totals.show();
    QVERIFY(!totals.amount("discount")->isVisible());  // cut to 0 on an empty bill
    QVERIFY(!totals.amount("tax")->isVisible());
    QVERIFY(finish(Session::instance().saveSettings({{"tax_percent", "17.5"}})));
    QVERIFY(bill.add(strips()).isEmpty());  // the change redraws
    QCOMPARE(totals.caption("tax")->text(), QStringLiteral("Tax (17.5%)"));
    QCOMPARE(totals.amount("discount")->text(), QStringLiteral("- Rs 5"));
  }

  void tabsShowEachBillAndCloseTheirOwn() {
    BillBook book([] { return QtFuture::makeReadyFuture(QString()); },
                  [](const QString&) { return QtFuture::makeReadyFuture(); }, [] { return QStringLiteral("shop-1"); });
    QVERIFY(finish(book.load()));
    QList<CartModel*> closed;
    Window w;
    w.window.resize(700, 400);
    auto* tabs = w.add(new BillTabs(&book, [&] { book.open(); }, [&](CartModel* b) { closed << b; }, false));
    QCOMPARE(tabs->tabs().first()->lineText(), QStringLiteral("Empty"));
    book.current()->setQuote(true);
    QCOMPARE(tabs->tabs().first()->lineText(), QStringLiteral("Quotation"));
    QVERIFY(book.current()->add(syrup()).isEmpty());
    QCOMPARE(tabs->tabs().first()->lineText(), QStringLiteral("1 item, Rs 120"));
    QVERIFY(book.current()->add(strips()).isEmpty());
    QCOMPARE(tabs->tabs().first()->lineText(), QStringLiteral("2 items, Rs 175"));
    while (book.bills().size() < BillBook::maxBills) tabs->newButton()->click();
    QVERIFY(!tabs->newButton()->isEnabled());
    QCOMPARE(tabs->newButton()->toolTip(), QStringLiteral("Up to 10 bills can be open"));
    QCOMPARE(tabs->tabs().size(), BillBook::maxBills);
    QVERIFY(tabs->tabs().last()->isCurrent());
    // The strip scrolled to the new, last tab.
    QTRY_VERIFY(tabs->scrollArea()->horizontalScrollBar()->value() > 0);
    BillTab* second = tabs->tabs().at(1);
    second->closeButton()->click();
    QCOMPARE(closed, QList<CartModel*>{book.bills().at(1).get()});
    QTest::mouseClick(second, Qt::LeftButton, {}, QPoint(20, 10));
    QCOMPARE(book.index(), 1);
  }

  void segButtonsReportEveryPress() {
    QVariantList got;
    SegButtons seg({{1, "Tablet"}, {10, "Strip of 10"}}, 10, [&](const QVariant& v) { got << v; }, false, 28);
    seg.show();
    seg.buttonFor(10)->click();
    seg.buttonFor(1)->click();
    QCOMPARE(got, (QVariantList{10, 1}));
    QVERIFY(seg.buttonFor(10)->isChecked());  // the owner moves the selection, not the press
    QVERIFY(!seg.buttonFor(1)->isChecked());
  }

  void stepperAndSaveButton() {
    int minus = 0, saves = 0;
    QtyStepper stepper(1.5, [&] { ++minus; }, [] {});
    QCOMPARE(stepper.minusButton()->toolTip(), QStringLiteral("Less"));
    stepper.setValue(1);
    QCOMPARE(stepper.minusButton()->toolTip(), QStringLiteral("Remove"));
    QCOMPARE(stepper.numberButton()->text(), QStringLiteral("1"));
    stepper.minusButton()->click();
    QCOMPARE(minus, 1);
    SaveBillButton save(false, true, [&] { ++saves; }, 50);
    save.resize(190, 50);
    save.show();
    save.click();
    QCOMPARE(saves, 0);
    QVERIFY(save.isEnabled());
    QVERIFY(save.text().isEmpty());
    save.setBusy(false);
    save.click();
    QCOMPARE(saves, 1);
    QCOMPARE(save.text(), QStringLiteral("Save sale"));
    save.setQuote(true);
    QCOMPARE(save.text(), QStringLiteral("Save quotation"));
  }

  void modeSwitchSetsTheFlag() {
    CartModel bill;
    BillModeSwitch sw(&bill);
    sw.segments()->buttonFor(true)->click();
    QVERIFY(bill.quote());
    QVERIFY(sw.segments()->buttonFor(true)->isChecked());
    bill.setQuote(false);
    QVERIFY(sw.segments()->buttonFor(false)->isChecked());
  }

  void formDropsWhatTheUserMayNotGive() {
    BillCards::installed().discount = [](CartModel*, bool, QWidget* p) { return new QLabel("discount card", p); };
    BillCards::installed().payment = [](CartModel*, bool, QWidget* p) { return new QLabel("payment card", p); };
    signInAs("cashier", QVariantList{"sales.add"});
    CartModel bill;
    QVERIFY(bill.add(syrup()).isEmpty());
    bill.setCustomer("c1", "Ahmed", "", 0);
    bill.setDiscount(false, 5);
    bill.setPayMode("partial");
    Window w;
    auto* form = w.add(new BillForm(&bill));
    // Not while it is drawn: one step later.
    QCOMPARE(bill.discount(), 5.0);
    QTRY_COMPARE(bill.discount(), 0.0);
    QCOMPARE(bill.pay(), QStringLiteral("full"));
    QVERIFY(!bill.discountPercent());
    QVERIFY(!form->modeSwitch()->isVisible());
    QVERIFY(!form->card("disc"));
    QVERIFY(form->card("pay"));
    signInAs("cashier", QVariantList{"quotations.add"});
    bill.setQuote(true);
    QVERIFY(!form->modeSwitch()->isVisible());
    QVERIFY(!form->card("pay"));
    signInAs("owner");
    CartModel other;
    form->setBill(&other);
    QVERIFY(form->modeSwitch()->isVisible());
    QVERIFY(form->card("disc"));
    QCOMPARE(form->card("disc")->objectName(), QStringLiteral("disc") + other.id());
    BillCards::installed() = BillCards();
  }

  void priceEditsChangeOnlyRealDifferences_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("price");
    QTest::addColumn<bool>("amber");
    QTest::newRow("55.004 changes nothing") << "55.004" << 5.5 << false;
    QTest::newRow("55.01 gives 5.501 a unit") << "55.01" << 5.501 << true;
    QTest::newRow("two points give nothing") << "55.0.1" << 5.5 << false;
  }
  void priceEditsChangeOnlyRealDifferences() {
    QFETCH(QString, typed);
    QFETCH(double, price);
    QFETCH(bool, amber);
    CartModel bill;
    QVERIFY(bill.add(strips()).isEmpty());
    Window w;
    auto* row = w.add(new DeskBillLine(&bill, bill.lines().first()));
    auto* box = row->findChild<QPushButton*>("priceBox");
    QCOMPARE(box->text(), QStringLiteral("Rs 55 a Strip"));
    box->click();
    auto* dialog = waitDialog<NumberDialog>("numberDialog");
    QVERIFY(dialog);
    QVERIFY(dialog->findChild<QLabel*>("numberHint")->text().startsWith("Batch price Rs 55 per Strip"));
    dialog->field()->clear();
    QTest::keyClicks(dialog->field(), typed);
    dialog->saveButton()->click();
    runQueued();
    QCOMPARE(bill.lines().first().price, price);
    QCOMPARE(BillLineTile::edited(bill.lines().first()), amber);
  }

  void numberDialogTakesOnlyDigitsAndPoints() {
    auto answer = numberDialog(nullptr, "Quantity: Panadol", "", 2);
    auto* dialog = waitDialog<NumberDialog>("numberDialog");
    QVERIFY(dialog);
    QCOMPARE(dialog->field()->text(), QStringLiteral("2"));
    dialog->field()->clear();
    QTest::keyClicks(dialog->field(), "3a.b5");
    QCOMPARE(dialog->field()->text(), QStringLiteral("3.5"));
    QTest::keyClick(dialog->field(), Qt::Key_Return);
    QVERIFY(finish(answer));
    QCOMPARE(answer.result(), std::optional<double>(3.5));
  }

  void quantityDialogCountsInTheLineLevel() {
    CartModel bill;
    QVERIFY(bill.add(strips(25)).isEmpty());  // one strip of 10
    Window w;
    auto* row = w.add(new DeskBillLine(&bill, bill.lines().first()));
    row->findChild<QPushButton*>("count")->click();
    auto* dialog = waitDialog<NumberDialog>("numberDialog");
    QVERIFY(dialog);
    QCOMPARE(dialog->findChild<QLabel*>("numberTitle")->text(), QStringLiteral("Quantity (Strip): Panadol"));
    QCOMPARE(dialog->findChild<QLabel*>("numberHint")->text(), QStringLiteral("Only 2 Strip + 5 Tablet in stock"));
    dialog->field()->setText("2");
    dialog->saveButton()->click();
    QTRY_COMPARE(bill.lines().first().qty, 20.0);
    row->findChild<QPushButton*>("count")->click();
    dialog = waitDialog<NumberDialog>("numberDialog");
    dialog->field()->setText("3");
    dialog->saveButton()->click();
    QTRY_COMPARE(w.toast(), QStringLiteral("Only 2 Strip + 5 Tablet in stock."));
    QCOMPARE(bill.lines().first().qty, 20.0);
  }

  void deskRowShowsLevelsAndBatches() {
    const QVariantList two{Row{{"uid", "b1"}, {"batch_no", "A12"}, {"expiry", "2027-03-05"}, {"qty", 5}, {"price", 5.5}},
                           Row{{"uid", "b2"}, {"batch_no", ""}, {"expiry", ""}, {"qty", 40}, {"price", 6}}};
    CartModel bill;
    QVERIFY(bill.add(strips(45, two)).isEmpty());
    QVERIFY(bill.add(strips(45, two)).isEmpty());  // 2 strips, 15 beyond batch A12
    Window w;
    auto* list = w.add(new BillLineList(&bill, [](CartModel* b, const CartLine& l, QWidget* p) { return new DeskBillLine(b, l, p); },
                                        [](QWidget* r, const CartLine& l) { static_cast<DeskBillLine*>(r)->setLine(l); }));
    auto* row = static_cast<DeskBillLine*>(list->rows().first());
    QCOMPARE(row->infoText(), QStringLiteral("Batch A12, exp 05 Mar 2027 · 4 Strip + 5 Tablet left · Rs 5.50 a Tablet  (change batch)"));
    QCOMPARE(row->findChild<QLabel*>("inUnits")->text(), QStringLiteral("= 20 Tablet"));
    QCOMPARE(row->findChild<QLabel*>("lineOverflow")->text(), QStringLiteral("1 Strip + 5 Tablet more will come from the next batch"));
    QTest::mouseClick(row->infoLabel(), Qt::LeftButton);
    auto* sheet = waitDialog<LineBatchSheet>("batchSheet");
    QVERIFY(sheet);
    const QStringList names{sheet->findChildren<QLabel*>("batchName")[0]->text(), sheet->findChildren<QLabel*>("batchName")[1]->text()};
    QCOMPARE(names, (QStringList{"Batch A12, exp 05 Mar 2027", "No batch no, no expiry"}));
    sheet->choose("b2", true);  // as the plus of the second row
    QTRY_COMPARE(bill.lines().size(), 2);
    QCOMPARE(bill.lines().at(1).batch, QStringLiteral("b2"));
    QCOMPARE(list->rows().size(), 2);
    QCOMPARE(list->rows().first(), row);  // the first row stayed
    // Minus at a count of 1 removes the line.
    auto* second = static_cast<DeskBillLine*>(list->rows().at(1));
    QCOMPARE(second->findChild<QToolButton*>("less")->toolTip(), QStringLiteral("Less"));
    second->findChild<QToolButton*>("less")->click();
    QCOMPARE(bill.lines().size(), 1);
    QTRY_COMPARE(list->rows().size(), 1);
    // A level from the "Sell in" row: back to tablets, 20 of them.
    row->findChild<SegButtons*>()->buttonFor(1)->click();
    QTRY_COMPARE(bill.lines().first().lineSize, 1);
    QCOMPARE(bill.lines().first().qty, 20.0);
  }

  void tileShowsPricePerLevelAndOnlyUsefulControls() {
    CartModel bill;
    QVERIFY(bill.add(strips()).isEmpty());
    QVERIFY(bill.add(syrup()).isEmpty());
    Window w;
    auto* strip = w.add(new BillLineTile(&bill, bill.lines().at(0)));
    auto* bottle = w.add(new BillLineTile(&bill, bill.lines().at(1)));
    QCOMPARE(strip->findChild<QPushButton*>("linePrice")->text(), QStringLiteral("Rs 55 per Strip"));
    QCOMPARE(bottle->findChild<QPushButton*>("linePrice")->text(), QStringLiteral("Rs 120 each"));
    QVERIFY(strip->findChild<QToolButton*>("lineLevel")->isVisible());
    QVERIFY(!bottle->findChild<QToolButton*>("lineLevel")->isVisible());
    QVERIFY(!strip->findChild<QPushButton*>("lineBatch")->isVisible());  // one batch
    QCOMPARE(bottle->findChild<QtyStepper*>()->minusButton()->toolTip(), QStringLiteral("Remove"));
    bottle->findChild<QtyStepper*>()->minusButton()->click();
    QCOMPARE(bill.lines().size(), 1);
    signInAs("cashier", QVariantList{"sales.add"});
    BillLineTile plain(&bill, bill.lines().first());
    QVERIFY(!plain.findChild<QPushButton*>("linePrice")->isEnabled());
  }

  void noClippedText() {
    BillBook book([] { return QtFuture::makeReadyFuture(QString()); },
                  [](const QString&) { return QtFuture::makeReadyFuture(); }, [] { return QStringLiteral("shop-1"); });
    QVERIFY(finish(book.load()));
    QVERIFY(book.current()->add(strips()).isEmpty());
    QVERIFY(book.current()->add(syrup()).isEmpty());
    book.current()->setPayMode("udhaar");
    book.open(true);
    book.select(0);
    // The pieces stand in a column that scrolls, as the bill column and the checkout hold them.
    QWidget root;
    auto* outer = new QVBoxLayout(&root);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* area = new QScrollArea();
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(area);
    auto* content = new QWidget();
    area->setWidget(content);
    auto* col = new QVBoxLayout(content);
    col->addWidget(new BillTabs(&book, [] {}, [](CartModel*) {}, true));
    col->addWidget(new BillTabs(&book, [] {}, [](CartModel*) {}, false));
    CartModel* bill = book.current().get();
    col->addWidget(new DeskBillLine(bill, bill->lines().at(0)));
    col->addWidget(new BillLineTile(bill, bill->lines().at(1)));
    col->addWidget(new BillForm(bill));
    col->addWidget(new BillTotals(bill));
    col->addWidget(new SaveBillButton(false, false, [] {}, 48));
    col->addStretch(1);
    CHECK_NO_CLIPPED_TEXT(&root);
  }
};

QTEST_MAIN(TstBillControls)
#include "tst_bill_controls.moc"
