// The stock forms as a person meets them in the program's own window: a refused save goes to the
// field at fault, in view and with the focus, whatever the width and wherever the form was read.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "screens/purchases/purchase_details.h"
#include "screens/purchases/purchase_form_screen.h"
#include "screens/purchases/purchase_row.h"
#include "screens/shared/record_sheet.h"
#include "screens/stock/medicine_form_screen.h"
#include "screens/stock/medicine_packing_card.h"
#include "screens/stock/medicine_price_row.h"
#include "support/app_window.h"
#include "support/future_wait.h"
#include "support/seed.h"
#include "widgets/buttons/busy_button.h"
#include "widgets/forms/field_box.h"
#include "widgets/forms/filter_chips_row.h"

namespace {
QString S(const char* s) { return QString::fromUtf8(s); }

void typeInto(QLineEdit* e, const QString& text) {
  e->setFocus(Qt::OtherFocusReason);
  e->selectAll();
  QTest::keyClick(e, Qt::Key_Backspace);
  QTest::keyClicks(e, text);
}
}  // namespace

class TstStockForms : public QObject {
  Q_OBJECT
  std::unique_ptr<AppWindow> app;

  void start(QSize size) {
    app = std::make_unique<AppWindow>(size);
    QVERIFY2(app->signIn(), qPrintable(app->lastMiss()));
  }

private slots:
  void cleanup() { app.reset(); }

  // A save the form or the service refuses brings the field it is about into view with the focus,
  // while the refusal's own message shows as before; the form keeps what was typed.
  void medicineFormGoesToTheFieldAtFault_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("stripName");
    // Further fields typed, as "field=text".
    QTest::addColumn<QStringList>("typed");
    // The form stays open past midnight before the save.
    QTest::addColumn<bool>("overnight");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("message");
    const QSize wide(1366, 820), narrow(420, 600);
    const QString taken = S("A medicine with this name already exists");
    const QStringList none;
    QTest::newRow("a taken name, wide") << wide << "panadol" << "" << none << false << "name" << taken;
    QTest::newRow("a taken name, narrow") << narrow << "PANADOL" << "" << none << false << "name" << taken;
    QTest::newRow("a shared medicine's name") << narrow << "Augmentin 625"
                                              << "" << none << false
                                              << "name"
                                              << "This medicine is already in the shared medicine list. Search for "
                                                 "it and buy stock instead of adding it again.";
    QTest::newRow("a strip named as the unit") << narrow << "Brufen" << "Tablet" << none << false << "stripUnit"
                                               << "Use a different name from Tablet";
    QTest::newRow("a unit barcode on another medicine, wide")
        << wide << "Brufen" << "" << QStringList{S("sku=8964000111111")} << false << "sku"
        << "Barcode 8964000111111 is already on Panadol";
    QTest::newRow("a strip barcode on another medicine, narrow")
        << narrow << "Brufen" << "Strip" << QStringList{S("stripBarcode=8964000222222")} << false << "stripBarcode"
        << "Barcode 8964000222222 is already on Panadol";
    const QString expired = S("The opening stock has already expired");
    QTest::newRow("an opening batch expired overnight, wide")
        << wide << "Brufen" << "" << QStringList{S("open_unit=20")} << true << "dateBox" << expired;
    QTest::newRow("an opening batch expired overnight, narrow")
        << narrow << "Brufen" << "" << QStringList{S("open_unit=20")} << true << "dateBox" << expired;
  }
  void medicineFormGoesToTheFieldAtFault() {
    QFETCH(QSize, size);
    QFETCH(QString, name);
    QFETCH(QString, stripName);
    QFETCH(QStringList, typed);
    QFETCH(bool, overnight);
    QFETCH(QString, field);
    QFETCH(QString, message);
    start(size);
    Seed::medicine(S("Panadol"), 5, {{"sku", "8964000111111"}, {"strip_barcode", "8964000222222"}});
    Seed::catalogMedicine(S("cm1"), S("Augmentin 625"));
    auto* form = app->open<MedicineFormScreen>(PageId::newMedicine);
    QVERIFY2(form, qPrintable(app->lastMiss()));
    typeInto(form->nameEdit(), name);
    typeInto(form->prices()->priceEdit(), S("5"));
    if (!stripName.isEmpty()) {
      QTest::mouseClick(form->packing()->addStripTile(), Qt::LeftButton);
      typeInto(form->findChild<QLineEdit*>(S("stripSize")), S("10"));
      typeInto(form->findChild<QLineEdit*>(S("stripUnit")), stripName);
    }
    for (const QString& entry : typed) {
      auto* edit = form->findChild<QLineEdit*>(entry.section(QLatin1Char('='), 0, 0));
      QVERIFY2(edit && edit->isVisible(), qPrintable(entry));
      typeInto(edit, entry.section(QLatin1Char('='), 1));
    }
    if (overnight) {
      // Today's date chosen as the expiry, as the picker gives it; the save comes the day after.
      const QDate today = QDate::fromString(Seed::day(0), Qt::ISODate);
      form->setExpiry(today);
      Seed::fixToday(today.addDays(1));
    }
    // The press scrolls down to "Add medicine" first, as a person reads down to it.
    QVERIFY2(app->click(S("saveMedicine")), qPrintable(app->lastMiss()));
    QTRY_COMPARE(app->toastText(), message);
    auto* at = form->findChild<QLineEdit*>(field);
    QVERIFY(at);
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(at), 10000);
    // The message stands under the field: in the frame round it, whatever the field is made of.
    FieldBox* box = nullptr;
    for (QWidget* w = at->parentWidget(); w && !box; w = w->parentWidget()) box = qobject_cast<FieldBox*>(w);
    QVERIFY(box);
    QCOMPARE(box->error(), message);
    QTRY_VERIFY(wholeInSight(box));
    QCOMPARE(form->nameEdit()->text(), name);
    QCOMPARE(Seed::count(S("SELECT COUNT(*) FROM medicines")), 1);
    QCOMPARE(app->pageOverShell(), static_cast<QWidget*>(form));
  }

  // A category or supplier sheet refused for a name another one has keeps the sheet and what was
  // typed, and takes the person to the name with the message under it.
  void recordSheetGoesToTheTakenName_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    const QString category = S("A category with this name already exists");
    QTest::newRow("a shared category, other case, wide") << QSize(1366, 820) << "category" << "antibiotics" << category;
    QTest::newRow("a shared category, narrow") << QSize(420, 600) << "category" << "ANTIBIOTICS" << category;
    QTest::newRow("a supplier from Add stock") << QSize(1366, 820) << "supplier" << "karachi traders"
                                               << "A supplier with this name already exists";
  }
  void recordSheetGoesToTheTakenName() {
    QFETCH(QSize, size);
    QFETCH(QString, kind);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    start(size);
    Seed::catalogCategory(S("cc1"), S("Antibiotics"));
    Seed::supplier(S("Karachi Traders"), S("0300-7654321"));
    if (kind == QLatin1String("category")) {
      QVERIFY2(app->open(PageId::categories), qPrintable(app->lastMiss()));
      QVERIFY2(app->click(size.width() >= 900 ? S("addCategory") : S("addCategoryFab")), qPrintable(app->lastMiss()));
    } else {
      QVERIFY2(app->open(PageId::newPurchase), qPrintable(app->lastMiss()));
      QVERIFY2(app->click(S("purchaseNewSupplier")), qPrintable(app->lastMiss()));
    }
    RecordSheet* sheet = nullptr;
    QTRY_VERIFY((sheet = app->sheetContent<RecordSheet>()));
    auto* name = qobject_cast<QLineEdit*>(sheet->input(S("name")));
    QVERIFY(name);
    QTest::keyClicks(name, typed);
    if (auto* phone = qobject_cast<QLineEdit*>(sheet->input(S("phone")))) QTest::keyClicks(phone, S("0300-1234567"));
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    QTRY_COMPARE(app->toastText(), message);
    QCOMPARE(app->sheetContent<RecordSheet>(), sheet);
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(name), 10000);
    QCOMPARE(sheet->box(S("name"))->error(), message);
    QTRY_VERIFY(wholeInSight(sheet->box(S("name"))));
    QCOMPARE(name->text(), typed);
    // Typing mends it: the message goes with the first key.
    QTest::keyClick(name, Qt::Key_Backspace);
    QCOMPARE(sheet->box(S("name"))->error(), QString());
  }

  // A payable without a supplier is refused with the supplier choice in view and focused, in the
  // details column of a wide window and in the sheet of a narrow one.
  void addStockPayableGoesToTheSupplier_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("wide") << QSize(1366, 820);
    QTest::newRow("narrow") << QSize(420, 600);
  }
  void addStockPayableGoesToTheSupplier() {
    QFETCH(QSize, size);
    start(size);
    const QString syrup = Seed::medicine(S("Cough Syrup"), 120, {{"unit", "Bottle"}, {"cost", 90}});
    auto* form = app->open<PurchaseFormScreen>(PageId::newPurchase, PageArgs::startingWith(Row{{"uid", syrup}}));
    QVERIFY2(form, qPrintable(app->lastMiss()));
    PurchaseRow* row = nullptr;
    QTRY_VERIFY((row = form->rowOf(syrup)) && row->isVisible());
    typeInto(row->qtyField(), S("5"));
    PurchaseDetails* details = form->details();
    if (!form->wide()) {
      QTest::mouseClick(form->barSave(), Qt::LeftButton);
      QTRY_VERIFY(form->sheetDetails() && form->sheetDetails()->isVisible());
      details = form->sheetDetails();
    }
    QPushButton* credit = nullptr;
    for (QPushButton* c : details->paymentChips()->chips())
      if (c->objectName() == S("chip_credit")) credit = c;
    QVERIFY(credit);
    QTest::mouseClick(credit, Qt::LeftButton);
    QTest::mouseClick(details->saveButton(), Qt::LeftButton);
    QTRY_COMPARE(app->toastText(), S("To keep a payable, pick the supplier."));
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(details->supplierBox()), 10000);
    QTRY_VERIFY(wholeInSight(details->supplierBox()));
    QCOMPARE(row->qtyField()->text(), S("5"));
    QCOMPARE(Seed::count(S("SELECT COUNT(*) FROM purchases")), 0);
  }
};

QTEST_MAIN(TstStockForms)
#include "tst_stock_forms.moc"
