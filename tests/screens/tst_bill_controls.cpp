#include <QApplication>
#include <QFrame>
#include <QHash>
#include <algorithm>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QPointer>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

#include "core/data_bus.h"
#include "core/lang.h"
#include "screens/root/calvora_app.h"
#include "screens/root/root_gate.h"
#include "screens/selling/checkout_screen.h"
#include "screens/selling/pos_screen.h"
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
#include "widgets/forms/field_box.h"
#include "support/app_window.h"
#include "support/clip_check.h"
#include "support/future_wait.h"
#include "support/seed.h"
#include "widgets/text/elide_label.h"

namespace {
QString S(const char* s) { return QString::fromUtf8(s); }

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

// Counts the resizes of the widgets it watches.
class Resizes : public QObject {
public:
  QHash<QObject*, int> count;
  void watch(QWidget* w) {
    count.insert(w, 0);
    w->installEventFilter(this);
  }

protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Resize && count.contains(o)) ++count[o];
    return false;
  }
};

// What is wrong with how the list shows its rows, or nothing when each row shows at its own
// height for the list's width, across the whole width, one under the other from the top with
// one shown divider filling each gap, and the list holds them all.
QString stackFault(BillLineList* list) {
  QList<QFrame*> dividers;
  for (QFrame* f : list->findChildren<QFrame*>(Qt::FindDirectChildrenOnly))
    if (f->property("look").toString() == QLatin1String("divider") && f->isVisible()) dividers << f;
  std::sort(dividers.begin(), dividers.end(), [](QFrame* a, QFrame* b) { return a->y() < b->y(); });
  const QList<QWidget*> rows = list->rows();
  if (dividers.size() != std::max<qsizetype>(0, rows.size() - 1))
    return QStringLiteral("%1 dividers between %2 rows").arg(dividers.size()).arg(rows.size());
  int y = 0;
  for (int i = 0; i < rows.size(); ++i) {
    if (i > 0) {
      const QRect d = dividers.at(i - 1)->geometry();
      if (d.top() != y || d.left() != 0 || d.width() != list->width())
        return QStringLiteral("divider %1 at %2,%3 %4 wide").arg(i).arg(d.x()).arg(d.y()).arg(d.width());
      y += d.height();
    }
    QWidget* r = rows.at(i);
    const int h = r->hasHeightForWidth() ? r->heightForWidth(list->width()) : r->sizeHint().height();
    const QRect want(0, y, list->width(), h);
    if (!r->isVisible() || r->geometry() != want)
      return QStringLiteral("row %1 shown %2 at %3,%4 %5x%6, not at %7,%8 %9x%10")
          .arg(i).arg(r->isVisible()).arg(r->x()).arg(r->y()).arg(r->width()).arg(r->height())
          .arg(want.x()).arg(want.y()).arg(want.width()).arg(want.height());
    y += h;
  }
  if (list->height() < y) return QStringLiteral("the list is %1 high, its rows %2").arg(list->height()).arg(y);
  return {};
}
}  // namespace

// The bill's pieces as the counter shows them in the program's window: the totals, tabs, lines,
// level buttons, stepper, save button, mode switch and the form's cards.
class TstBillControls : public QObject {
  Q_OBJECT
  std::unique_ptr<AppWindow> app;
  PosScreen* pos = nullptr;
  // Tablets in strips of 10 at 5.5 a tablet, sold by the strip; bottles of syrup at 120.
  QString panadol, syrup;

  BillBook& book() { return BillBook::instance(); }
  CartModel* bill() { return book().current().get(); }
  Row product(const QString& uid) {
    for (const QVariant& p : pos->products())
      if (p.toMap().value(S("uid")).toString() == uid) return p.toMap();
    return {};
  }
  // The program at this size, signed in as the owner or a cashier with these rights, on the
  // counter with Panadol in stock (these batches, or one of 100 tablets) and 12 bottles of syrup.
  void start(QSize size = QSize(1366, 820), const QStringList& rights = {},
             const std::function<void(const QString&)>& batches = {}) {
    app = std::make_unique<AppWindow>(size);
    QVERIFY2(app->signInWithRights(rights), qPrintable(app->lastMiss()));
    QVERIFY(finish(Session::instance().saveSettings({{"tax_percent", "0"}, {"currency", "Rs"}})));
    panadol = Seed::medicine("Panadol", 5.5, {{"strip_unit", "Strip"}, {"strip_size", 10}, {"sell_unit", "strip"}});
    if (batches) batches(panadol);
    else Seed::batch(panadol, 100, "2027-03-05", 5.5, 3, "A12");
    syrup = Seed::medicine("Cough Syrup", 120, {{"unit", "Bottle"}});
    Seed::batch(syrup, 12, QString(), 120, 80, QString());
    DataBus::instance().bump();
    counter();
  }
  // The sell tab, as F2 brings it forward, once its medicines are in.
  void counter() {
    pos = app->openCounter(2);
    QVERIFY2(pos, qPrintable(app->lastMiss()));
  }
  // The person at the counter signs out, and a cashier with these rights (the owner when none)
  // signs in; the open bills stay with the shop.
  void signInAgain(const QStringList& rights) {
    QVERIFY2(app->signInAgain(rights), qPrintable(app->lastMiss()));
    counter();
  }
  // The checkout of the current bill, from the narrow counter's cart bar.
  CheckoutScreen* checkout() {
    if (!app->click(S("checkout"))) return nullptr;
    CheckoutScreen* page = nullptr;
    (void)QTest::qWaitFor([&] { return (page = qobject_cast<CheckoutScreen*>(app->pageOverShell())) && page->isVisible(); }, 15000);
    return page;
  }
  // The wide column's row of the bill's first line, once it is laid out; none before.
  DeskBillLine* deskLine() {
    const QList<DeskBillLine*> rows = shown<DeskBillLine>(pos);
    DeskBillLine* row = rows.isEmpty() ? nullptr : rows.first();
    return row && !row->rect().isEmpty() ? row : nullptr;
  }
  BillTotals* totals() {
    const QList<BillTotals*> all = shown<BillTotals>(pos);
    return all.isEmpty() ? nullptr : all.first();
  }

private slots:
  void init() { app.reset(); }
  void cleanup() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<QDialog*>(w)) w->close();
    runQueued();
    pos = nullptr;
    app.reset();
  }
  void totalsFollowPayAndMode_data() {
    QTest::addColumn<bool>("quote");
    QTest::addColumn<QString>("pay");
    QTest::addColumn<QString>("paid");
    QTest::addColumn<QString>("shownPaid");
    QTest::addColumn<QString>("shownUdhaar");
    // An amount the field refuses is no figure: the udhaar is not worked out from it.
    QTest::newRow("partial, not a number") << false << "partial" << "abc" << "-" << "-";
    QTest::newRow("partial, two points") << false << "partial" << "1.2.3" << "-" << "-";
    QTest::newRow("partial, a minus") << false << "partial" << "-5" << "-" << "-";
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
    start();
    pos->add(product(panadol));  // one strip, Rs 55
    bill()->setCustomer("c1", "Ahmed", "", 0);
    bill()->setPayMode(pay);
    bill()->setPaidText(paid);
    bill()->setQuote(quote);
    BillTotals* sums = nullptr;
    QTRY_VERIFY((sums = totals()));
    QTRY_COMPARE(sums->amount("total")->text(), QStringLiteral("Rs 55"));
    QTRY_COMPARE(sums->amount("paid")->isVisible(), !shownPaid.isEmpty());
    QTRY_COMPARE(sums->amount("udhaar")->isVisible(), !shownUdhaar.isEmpty());
    if (!shownPaid.isEmpty()) {
      QCOMPARE(sums->amount("paid")->text(), shownPaid);
      QCOMPARE(sums->amount("udhaar")->text(), shownUdhaar);
    }
  }

  void totalsShowTaxAndDiscountOnlyWhenThere() {
    start();
    bill()->setDiscount(false, 5);
    BillTotals* sums = nullptr;
    QTRY_VERIFY((sums = totals()));
    QVERIFY(!sums->amount("discount")->isVisible());  // cut to 0 on an empty bill
    QVERIFY(!sums->amount("tax")->isVisible());
    QVERIFY(finish(Session::instance().saveSettings({{"tax_percent", "17.5"}})));
    pos->add(product(panadol));  // the change redraws
    QTRY_VERIFY((sums = totals()));
    QTRY_COMPARE(sums->caption("tax")->text(), QStringLiteral("Tax (17.5%)"));
    QCOMPARE(sums->amount("discount")->text(), QStringLiteral("- Rs 5"));
  }

  void tabsShowEachBillAndCloseTheirOwn() {
    start();
    auto* tabs = qobject_cast<BillTabs*>(app->find(S("deskTabs")));
    QVERIFY2(tabs, qPrintable(app->lastMiss()));
    QCOMPARE(tabs->tabs().first()->lineText(), QStringLiteral("Empty"));
    bill()->setQuote(true);
    QTRY_COMPARE(tabs->tabs().first()->lineText(), QStringLiteral("Quotation"));
    bill()->setQuote(false);
    pos->add(product(syrup));
    QTRY_COMPARE(tabs->tabs().first()->lineText(), QString::fromUtf8("1 item · Rs 120"));
    pos->add(product(panadol));
    QTRY_COMPARE(tabs->tabs().first()->lineText(), QString::fromUtf8("2 items · Rs 175"));
    while (book().bills().size() < BillBook::maxBills) QTest::mouseClick(tabs->newButton(), Qt::LeftButton);
    QTRY_VERIFY(!tabs->newButton()->isEnabled());
    QCOMPARE(tabs->newButton()->toolTip(), QStringLiteral("Up to 10 bills can be open"));
    QTRY_COMPARE(tabs->tabs().size(), BillBook::maxBills);
    QVERIFY(tabs->tabs().last()->isCurrent());
    // The strip scrolled to the new, last tab.
    QTRY_VERIFY(tabs->scrollArea()->horizontalScrollBar()->value() > 0);
    // An empty bill's close mark closes that bill, not the current one.
    CartModel* second = book().bills().at(1).get();
    QPointer<CartModel> gone(second);
    tabs->tabs().at(1)->closeButton()->click();
    QTRY_COMPARE(book().bills().size(), BillBook::maxBills - 1);
    for (const auto& b : book().bills()) QVERIFY(b.get() != second);
    QCOMPARE(book().index(), BillBook::maxBills - 2);
    QTRY_COMPARE(tabs->tabs().size(), BillBook::maxBills - 1);
    BillTab* tab = tabs->tabs().at(1);
    tabs->scrollArea()->ensureWidgetVisible(tab);
    QTest::mouseClick(tab, Qt::LeftButton, {}, QPoint(20, 10));
    QTRY_COMPARE(book().index(), 1);
  }

  // A level press reaches the bill, and the buttons show the level the line holds.
  void segButtonsReportEveryPress() {
    start();
    pos->add(product(panadol));  // one strip
    DeskBillLine* row = nullptr;
    QTRY_VERIFY((row = deskLine()));
    auto* seg = row->findChild<SegButtons*>();
    QVERIFY(seg);
    QVERIFY(seg->buttonFor(10)->isChecked());
    QTest::mouseClick(seg->buttonFor(1), Qt::LeftButton);
    QTRY_COMPARE(bill()->lines().first().lineSize, 1);
    QTRY_VERIFY((row = deskLine()) && (seg = row->findChild<SegButtons*>()) && seg->buttonFor(1)->isChecked());
    QVERIFY(!seg->buttonFor(10)->isChecked());
    QTest::mouseClick(seg->buttonFor(10), Qt::LeftButton);
    QTRY_COMPARE(bill()->lines().first().lineSize, 10);
    QTRY_VERIFY((row = deskLine()) && (seg = row->findChild<SegButtons*>()) && seg->buttonFor(10)->isChecked());
    QVERIFY(!seg->buttonFor(1)->isChecked());
  }

  void stepperAndSaveButton() {
    start(QSize(420, 600));
    pos->add(product(syrup));
    pos->add(product(syrup));  // two bottles
    CheckoutScreen* page = checkout();
    QVERIFY2(page, qPrintable(app->lastMiss()));
    QtyStepper* stepper = nullptr;
    QTRY_VERIFY((stepper = page->lineList()->findChild<QtyStepper*>()) && stepper->isVisible());
    QCOMPARE(stepper->numberButton()->text(), QStringLiteral("2"));
    QCOMPARE(stepper->minusButton()->toolTip(), QStringLiteral("Less"));
    QTest::mouseClick(stepper->minusButton(), Qt::LeftButton);
    QTRY_COMPARE(bill()->lines().first().qty, 1.0);
    QTRY_COMPARE(stepper->numberButton()->text(), QStringLiteral("1"));
    QCOMPARE(stepper->minusButton()->toolTip(), QStringLiteral("Remove"));
    // The save button takes no press while it is busy.
    SaveBillButton* save = page->saveButton();
    QVERIFY(save->label().startsWith(QStringLiteral("Save sale")));
    save->setBusy(true);
    QTest::mouseClick(save, Qt::LeftButton);
    QVERIFY(save->isEnabled());
    QVERIFY(save->text().isEmpty());
    runQueued();
    QCOMPARE(Seed::count("SELECT COUNT(*) FROM sales"), 0);
    save->setBusy(false);
    bill()->setQuote(true);
    QTRY_VERIFY(save->label().startsWith(QStringLiteral("Save quotation")));
    bill()->setQuote(false);
    QTRY_VERIFY(save->label().startsWith(QStringLiteral("Save sale")));
    QTest::mouseClick(save, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(page->sale().has_value(), 15000);
    QCOMPARE(Seed::count("SELECT COUNT(*) FROM sales"), 1);
  }

  void modeSwitchSetsTheFlag() {
    start(QSize(420, 600));
    pos->add(product(syrup));
    CheckoutScreen* page = checkout();
    QVERIFY2(page, qPrintable(app->lastMiss()));
    BillModeSwitch* sw = page->form()->modeSwitch();
    QVERIFY(sw && sw->isVisible());
    QTest::mouseClick(sw->segments()->buttonFor(true), Qt::LeftButton);
    QTRY_VERIFY(bill()->quote());
    QVERIFY(sw->segments()->buttonFor(true)->isChecked());
    bill()->setQuote(false);
    QTRY_VERIFY(sw->segments()->buttonFor(false)->isChecked());
  }

  // A bill kept from the owner shows a cashier only the cards the cashier's rights give, and
  // drops the discount and pay mode the cashier may not give.
  void formDropsWhatTheUserMayNotGive() {
    start(QSize(420, 600));
    pos->add(product(syrup));
    bill()->setCustomer("c1", "Ahmed", "", 0);
    bill()->setDiscount(false, 5);
    bill()->setPayMode("partial");
    signInAgain({S("sales.add")});
    CheckoutScreen* page = checkout();
    QVERIFY2(page, qPrintable(app->lastMiss()));
    BillForm* form = page->form();
    QTRY_COMPARE(bill()->discount(), 0.0);
    QCOMPARE(bill()->pay(), QStringLiteral("full"));
    QVERIFY(!bill()->discountPercent());
    QVERIFY(!form->modeSwitch() || !form->modeSwitch()->isVisible());
    QVERIFY(!form->card("disc"));
    QVERIFY(form->card("pay"));
    app->key(Qt::Key_Escape);
    QTRY_VERIFY(pos->isVisible());
    signInAgain({S("sales"), S("quotations.add")});
    QTRY_VERIFY(bill()->quote());
    page = checkout();
    QVERIFY2(page, qPrintable(app->lastMiss()));
    form = page->form();
    QVERIFY(!form->modeSwitch() || !form->modeSwitch()->isVisible());
    QVERIFY(!form->card("pay"));
    app->key(Qt::Key_Escape);
    QTRY_VERIFY(pos->isVisible());
    // The owner, on another bill, has every card back.
    signInAgain({});
    book().open();
    pos->add(product(syrup));
    page = checkout();
    QVERIFY2(page, qPrintable(app->lastMiss()));
    form = page->form();
    QTRY_VERIFY(form->modeSwitch() && form->modeSwitch()->isVisible());
    QVERIFY(form->card("disc"));
    QCOMPARE(form->card("disc")->objectName(), QStringLiteral("disc") + bill()->id());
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
    start();
    pos->add(product(panadol));
    DeskBillLine* row = nullptr;
    QTRY_VERIFY((row = deskLine()));
    auto* box = row->findChild<QPushButton*>("priceBox");
    QCOMPARE(box->text(), QStringLiteral("Rs 55 a Strip"));
    QTest::mouseClick(box, Qt::LeftButton);
    auto* dialog = waitDialog<NumberDialog>("numberDialog");
    QVERIFY(dialog);
    QVERIFY(dialog->findChild<QLabel*>("numberHint")->text().startsWith("Batch price Rs 55 per Strip"));
    dialog->field()->clear();
    QTest::keyClicks(dialog->field(), typed);
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    runQueued();
    QTRY_COMPARE(bill()->lines().first().price, price);
    QCOMPARE(BillLineTile::edited(bill()->lines().first()), amber);
  }

  // The price dialog keeps every key: letters are told under the field, and the price is taken
  // once they are gone.
  void numberDialogKeepsWhatIsTyped() {
    start();
    pos->add(product(panadol));
    DeskBillLine* row = nullptr;
    QTRY_VERIFY((row = deskLine()));
    QTest::mouseClick(row->findChild<QPushButton*>("priceBox"), Qt::LeftButton);
    auto* dialog = waitDialog<NumberDialog>("numberDialog");
    QVERIFY(dialog);
    QCOMPARE(dialog->field()->text(), QStringLiteral("55"));
    dialog->field()->clear();
    QTest::keyClicks(dialog->field(), "3a.b5");
    QCOMPARE(dialog->field()->text(), QStringLiteral("3a.b5"));
    QTest::keyClick(dialog->field(), Qt::Key_Return);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->hintLabel()->text(), QStringLiteral("Enter a number, like 35.50"));
    dialog->field()->clear();
    QTest::keyClicks(dialog->field(), "3.5");
    QTest::keyClick(dialog->field(), Qt::Key_Return);
    QTRY_VERIFY(!dialog->isVisible());
    QTRY_COMPARE(bill()->lines().first().price, 0.35);  // Rs 3.5 a strip of 10
  }

  void quantityDialogCountsInTheLineLevel() {
    start(QSize(1366, 820), {}, [](const QString& med) { Seed::batch(med, 25, "2027-03-05", 5.5, 3, "A12"); });
    pos->add(product(panadol));  // one strip of 10
    DeskBillLine* row = nullptr;
    QTRY_VERIFY((row = deskLine()));
    QTest::mouseClick(row->findChild<QPushButton*>("count"), Qt::LeftButton);
    auto* dialog = waitDialog<NumberDialog>("numberDialog");
    QVERIFY(dialog);
    QCOMPARE(dialog->findChild<QLabel*>("numberTitle")->text(), QStringLiteral("Quantity (Strip): Panadol"));
    QCOMPARE(dialog->findChild<QLabel*>("numberHint")->text(), QStringLiteral("Only 2 Strip + 5 Tablet in stock"));
    dialog->field()->setText("2");
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    QTRY_COMPARE(bill()->lines().first().qty, 20.0);
    QTRY_VERIFY((row = deskLine()));
    QTest::mouseClick(row->findChild<QPushButton*>("count"), Qt::LeftButton);
    dialog = waitDialog<NumberDialog>("numberDialog");
    QVERIFY(dialog);
    dialog->field()->setText("3");
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    QTRY_COMPARE(app->toastText(), QStringLiteral("Only 2 Strip + 5 Tablet in stock."));
    QCOMPARE(bill()->lines().first().qty, 20.0);
  }

  // A quantity of 0, or none, is no quantity to sell: the dialog stays open with the words under
  // the field and the line stays as it was (it goes by its own delete button) until a quantity
  // is typed.
  void quantityDialogRefusesNoQuantity_data() {
    QTest::addColumn<QString>("typed");
    QTest::newRow("0") << "0";
    QTest::newRow("0.00") << "0.00";
    QTest::newRow("blank") << "";
  }
  void quantityDialogRefusesNoQuantity() {
    QFETCH(QString, typed);
    start();
    pos->add(product(panadol));  // one strip of 10
    DeskBillLine* row = nullptr;
    QTRY_VERIFY((row = deskLine()));
    QTest::mouseClick(row->findChild<QPushButton*>("count"), Qt::LeftButton);
    auto* dialog = waitDialog<NumberDialog>("numberDialog");
    QVERIFY(dialog);
    dialog->field()->clear();
    QTest::keyClicks(dialog->field(), typed);
    QTest::keyClick(dialog->field(), Qt::Key_Return);
    runQueued();
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->hintLabel()->text(), QStringLiteral("Enter a quantity above 0"));
    QCOMPARE(bill()->lines().size(), 1);
    QCOMPARE(bill()->lines().first().qty, 10.0);
    dialog->field()->clear();
    QTest::keyClicks(dialog->field(), "2");
    QTest::keyClick(dialog->field(), Qt::Key_Return);
    QTRY_VERIFY(!dialog->isVisible());
    QTRY_COMPARE(bill()->lines().first().qty, 20.0);
  }

  // Lines come, go and grow on a long bill, in the wide bill column and on the narrow checkout:
  // the rows of the other lines keep their size all along (none stretched into the room a row
  // left or squeezed while a new one comes), the rows lie one under the other a divider apart,
  // and a new line's row lies whole under the last.
  void aLongBillLaysOutOnlyTheRowThatChanged_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("at");  // the line that changes
    const QSize wide(1366, 820), narrow(420, 600);
    QTest::newRow("wide, a line added") << wide << "add" << 12;
    QTest::newRow("wide, a middle line removed") << wide << "remove" << 4;
    QTest::newRow("wide, the last line removed") << wide << "remove" << 11;
    QTest::newRow("wide, a middle line grows") << wide << "grow" << 4;
    QTest::newRow("narrow checkout, a line added") << narrow << "add" << 12;
    QTest::newRow("narrow checkout, a middle line removed") << narrow << "remove" << 4;
    QTest::newRow("narrow checkout, a middle line grows") << narrow << "grow" << 4;
  }
  void aLongBillLaysOutOnlyTheRowThatChanged() {
    QFETCH(QSize, size);
    QFETCH(QString, change);
    QFETCH(int, at);
    app = std::make_unique<AppWindow>(size);
    QVERIFY2(app->signInWithRights({}), qPrintable(app->lastMiss()));
    // Rows of different heights: every third medicine is sold in strips and shows its levels.
    QStringList uids;
    for (int i = 0; i < 13; ++i) {
      const Row strips{{"strip_unit", "Strip"}, {"strip_size", 10}, {"sell_unit", "strip"}};
      uids << Seed::medicine(QStringLiteral("Medicine %1").arg(i, 2, 10, QLatin1Char('0')), 5 + i, i % 3 ? Row() : strips);
      Seed::batch(uids.last(), 60, "2027-03-05", 5 + i, 3, QStringLiteral("B%1").arg(i));
    }
    // Sold beyond its first batch, a line says so in a line of its own.
    Seed::batch(uids.at(4), 40, "2028-01-01", 9, 3, QStringLiteral("C4"));
    DataBus::instance().bump();
    pos = app->openCounter(13);
    QVERIFY2(pos, qPrintable(app->lastMiss()));
    for (int i = 0; i < 12; ++i) pos->add(product(uids.at(i)));
    BillLineList* list = pos->findChild<BillLineList*>();
    if (size.width() < 1000) {
      CheckoutScreen* page = checkout();
      QVERIFY2(page, qPrintable(app->lastMiss()));
      list = page->lineList();
    }
    QVERIFY(list);
    QTRY_COMPARE(list->rows().size(), 12);
    QTRY_VERIFY2_WITH_TIMEOUT(stackFault(list).isEmpty(), qPrintable(stackFault(list)), 10000);

    Resizes resizes;
    QHash<QWidget*, QRect> before;
    QWidget* changed = change == QLatin1String("add") ? nullptr : list->rows().at(at);
    const int grownFrom = changed ? changed->height() : 0;
    for (QWidget* row : list->rows())
      if (row != changed) {
        resizes.watch(row);
        before.insert(row, row->geometry());
      }
    if (change == QLatin1String("add")) pos->add(product(uids.at(at)));
    else if (change == QLatin1String("remove")) bill()->remove(bill()->lines().at(at).key());
    else QVERIFY(bill()->setQty(bill()->lines().at(at).key(), 70).isEmpty());
    QTRY_COMPARE(list->rows().size(), change == QLatin1String("remove") ? 11 : change == QLatin1String("add") ? 13 : 12);
    if (change == QLatin1String("grow")) QTRY_VERIFY(changed->height() > grownFrom);
    QTRY_VERIFY2_WITH_TIMEOUT(stackFault(list).isEmpty(), qPrintable(stackFault(list)), 10000);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QVERIFY2(stackFault(list).isEmpty(), qPrintable(stackFault(list)));
    const QList<QWidget*> rows = list->rows();
    if (change == QLatin1String("add")) QVERIFY(!before.contains(rows.last()));
    for (int i = 0; i < rows.size(); ++i) {
      QWidget* row = rows.at(i);
      if (!before.contains(row)) continue;
      QVERIFY2(resizes.count.value(row) == 0,
               qPrintable(QStringLiteral("row %1 was resized %2 times").arg(i).arg(resizes.count.value(row))));
      QCOMPARE(row->size(), before.value(row).size());
      // Rows above the line that changed stay where they were; those below move by its room.
      if (i < at) QCOMPARE(row->pos(), before.value(row).topLeft());
    }
  }

  void deskRowShowsLevelsAndBatches() {
    QString second;
    start(QSize(1366, 820), {}, [&second](const QString& med) {
      Seed::batch(med, 5, "2027-03-05", 5.5, 3, "A12");
      second = Seed::batch(med, 40, QString(), 6, 3, QString());
    });
    pos->add(product(panadol));
    pos->add(product(panadol));  // 2 strips, 15 beyond batch A12
    auto* list = pos->findChild<BillLineList*>();
    QVERIFY(list);
    DeskBillLine* row = nullptr;
    QTRY_VERIFY((row = deskLine()));
    QTRY_COMPARE(row->infoText(), QStringLiteral("Batch A12, exp 05 Mar 2027 · 4 Strip + 5 Tablet left · Rs 5.50 a Tablet  (change batch)"));
    QCOMPARE(row->findChild<QLabel*>("inUnits")->text(), QStringLiteral("= 20 Tablet"));
    QCOMPARE(row->findChild<QLabel*>("lineOverflow")->text(), QStringLiteral("1 Strip + 5 Tablet more will come from the next batch"));
    QTest::mouseClick(row->infoLabel(), Qt::LeftButton);
    auto* sheet = waitDialog<LineBatchSheet>("batchSheet");
    QVERIFY(sheet);
    const QStringList names{sheet->findChildren<QLabel*>("batchName")[0]->text(), sheet->findChildren<QLabel*>("batchName")[1]->text()};
    QCOMPARE(names, (QStringList{"Batch A12, exp 05 Mar 2027", "No batch no, no expiry"}));
    sheet->choose(second, true);  // as the plus of the second row
    QTRY_COMPARE(bill()->lines().size(), 2);
    QCOMPARE(bill()->lines().at(1).batch, second);
    QTRY_COMPARE(list->rows().size(), 2);
    QCOMPARE(list->rows().first(), static_cast<QWidget*>(row));  // the first row stayed
    // Minus at a count of 1 removes the line.
    auto* other = static_cast<DeskBillLine*>(list->rows().at(1));
    QCOMPARE(other->findChild<QToolButton*>("less")->toolTip(), QStringLiteral("Less"));
    QTest::mouseClick(other->findChild<QToolButton*>("less"), Qt::LeftButton);
    QTRY_COMPARE(bill()->lines().size(), 1);
    QTRY_COMPARE(list->rows().size(), 1);
    // A level from the "Sell in" row: back to tablets, 20 of them.
    QTest::mouseClick(row->findChild<SegButtons*>()->buttonFor(1), Qt::LeftButton);
    QTRY_COMPARE(bill()->lines().first().lineSize, 1);
    QCOMPARE(bill()->lines().first().qty, 20.0);
  }

  // The counter's discount field says under it what it cannot take, and the Rs / % switch beside
  // it stays where the pointer found it.
  void discountMessageLeavesTheSwitchInPlace() {
    start();
    pos->add(product(panadol));
    QLineEdit* field = nullptr;
    QTRY_VERIFY((field = app->find<QLineEdit>(S("discountField"))));
    QWidget* kind = app->find(S("discountKind"));
    QVERIFY(kind);
    runQueued();
    const QRect before(kind->mapTo(app->window(), QPoint(0, 0)), kind->size());
    QVERIFY(app->fill(S("discountField"), S("1.2.3")));
    auto* box = qobject_cast<FieldBox*>(field->parentWidget());
    QVERIFY(box);
    QTRY_VERIFY(box->errorLabel()->isVisible());
    runQueued();
    QCOMPARE(QRect(kind->mapTo(app->window(), QPoint(0, 0)), kind->size()), before);
    // Beside the figure, at its height.
    const QRect f(field->mapTo(app->window(), QPoint(0, 0)), field->size());
    QVERIFY2(std::abs(f.center().y() - before.center().y()) <= 2, qPrintable(QStringLiteral("the switch at %1, the field at %2").arg(before.center().y()).arg(f.center().y())));
  }

  // A narrow line reads as a line of a bill: the name with its amount at the right on one row, the
  // price and the count under them, the level and batch choosers on a row of their own.
  void narrowLinesAreCompactWithAmountsOnTheRight() {
    start(QSize(420, 600), {}, [](const QString& med) {
      Seed::batch(med, 30, "2027-03-05", 5.5, 3, "A12");
      Seed::batch(med, 40, "2028-01-01", 5.5, 3, "B7");
    });
    pos->add(product(panadol));
    pos->add(product(syrup));
    CheckoutScreen* page = checkout();
    QVERIFY2(page, qPrintable(app->lastMiss()));
    QTRY_COMPARE(page->lineList()->rows().size(), 2);
    QTRY_VERIFY(page->lineList()->rows().at(0)->findChild<QPushButton*>("lineBatch")->isVisible());
    runQueued();
    for (QWidget* tile : page->lineList()->rows()) {
      const auto in = [tile](const char* name) {
        QWidget* w = tile->findChild<QWidget*>(name);
        return QRect(w->mapTo(tile, QPoint(0, 0)), w->size());
      };
      const QRect name = in("lineName"), total = in("lineTotal"), price = in("linePrice"), remove = in("removeLine");
      // Two rows and, where the line offers them, the level and batch choosers.
      const int most = tile->findChild<QWidget*>("lineChoosers") && tile->findChild<QWidget*>("lineChoosers")->isVisible() ? 160 : 90;
      QVERIFY2(tile->height() <= most, qPrintable(QStringLiteral("a line %1 px high").arg(tile->height())));
      // The amount stands at the right edge, on the name's row.
      QVERIFY2(total.right() >= tile->width() - 2 && total.left() > name.right(),
               qPrintable(QStringLiteral("the amount at %1..%2 of %3, the name to %4").arg(total.left()).arg(total.right()).arg(tile->width()).arg(name.right())));
      QVERIFY(total.top() < name.bottom() && name.top() < total.bottom());
      // The price and the count come under the name, the remove button at the right.
      QVERIFY(price.top() >= name.bottom());
      QVERIFY(remove.right() >= tile->width() - 2 && remove.top() >= total.bottom());
    }
  }

  void tileShowsPricePerLevelAndOnlyUsefulControls() {
    start(QSize(420, 600));
    pos->add(product(panadol));
    pos->add(product(syrup));
    CheckoutScreen* page = checkout();
    QVERIFY2(page, qPrintable(app->lastMiss()));
    QTRY_COMPARE(page->lineList()->rows().size(), 2);
    auto* strip = page->lineList()->rows().at(0);
    auto* bottle = page->lineList()->rows().at(1);
    QCOMPARE(strip->findChild<QPushButton*>("linePrice")->text(), QStringLiteral("Rs 55 per Strip"));
    QCOMPARE(bottle->findChild<QPushButton*>("linePrice")->text(), QStringLiteral("Rs 120 each"));
    QVERIFY(strip->findChild<QToolButton*>("lineLevel")->isVisible());
    QVERIFY(!bottle->findChild<QToolButton*>("lineLevel")->isVisible());
    // The level chooser reads as a drop-down: a frame round it, its arrow beside the text at the
    // text's height, nothing drawn under the text.
    {
      QToolButton* level = strip->findChild<QToolButton*>("lineLevel");
      QTRY_VERIFY(!level->rect().isEmpty());
      // Drawn on the white of the line's card, as it shows there.
      QImage look(level->size(), QImage::Format_ARGB32);
      look.fill(Qt::white);
      level->render(&look);
      const int w = look.width(), h = look.height();
      auto ink = [&look](int x, int y) { return QColor(look.pixel(x, y)).lightness() < 140; };
      QVERIFY2(QColor(look.pixel(0, h / 2)).lightness() < 245, "no frame round the level chooser");
      int arrowTop = h, arrowBottom = -1, low = 0;
      for (int y = 2; y < h - 2; ++y)
        for (int x = 2; x < w - 2; ++x) {
          if (!ink(x, y)) continue;
          if (y > h * 3 / 4) ++low;
          if (x >= w - 30) {
            arrowTop = std::min(arrowTop, y);
            arrowBottom = std::max(arrowBottom, y);
          }
        }
      QVERIFY2(arrowBottom >= 0, "no arrow at the chooser's right end");
      QVERIFY2(std::abs((arrowTop + arrowBottom) / 2 - h / 2) <= h / 6, "the chooser's arrow is not beside its text");
      QCOMPARE(low, 0);
    }
    QVERIFY(!strip->findChild<QPushButton*>("lineBatch")->isVisible());  // one batch
    QCOMPARE(bottle->findChild<QtyStepper*>()->minusButton()->toolTip(), QStringLiteral("Remove"));
    QTest::mouseClick(bottle->findChild<QtyStepper*>()->minusButton(), Qt::LeftButton);
    QTRY_COMPARE(bill()->lines().size(), 1);
    app->key(Qt::Key_Escape);
    QTRY_VERIFY(pos->isVisible());
    // A cashier without the price right sees the price but cannot change it.
    signInAgain({S("sales.add")});
    page = checkout();
    QVERIFY2(page, qPrintable(app->lastMiss()));
    QTRY_COMPARE(page->lineList()->rows().size(), 1);
    QVERIFY(!page->lineList()->rows().first()->findChild<QPushButton*>("linePrice")->isEnabled());
  }

  void noClippedText() {
    start();
    pos->add(product(panadol));
    pos->add(product(syrup));
    bill()->setCustomer("c1", "Ahmed Khan", "0300", 250);
    bill()->setPayMode("udhaar");
    book().open(true);
    book().select(0);
    QTRY_VERIFY(deskLine());
    CHECK_NO_CLIPPED_TEXT(app->window());
    // The narrow bill: its tabs, tiles, form, totals and save button.
    app->resize(QSize(420, 600));
    QVERIFY2(checkout(), qPrintable(app->lastMiss()));
    CHECK_NO_CLIPPED_TEXT(app->window());
  }
};

QTEST_MAIN(TstBillControls)
#include "tst_bill_controls.moc"
