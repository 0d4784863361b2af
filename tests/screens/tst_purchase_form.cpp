/*
 * Drives the add-stock form inside the running program window, with typed keys, clicks and scanner
 * bursts, and checks what the user sees, what is sent and what ends up in the database. Before
 * each test a fresh window is started with two medicines and one supplier, and the form's send
 * hook is replaced by one that records each request and passes it on to the real client. Tests
 * open the form through one helper that waits until its medicines are loaded and no recorded
 * request is pending, then reach rows, details and the narrow sheet from there. Work finishes
 * asynchronously, so checks either wait for a state or run the queued events first. Dates are
 * fixed around 15 June 2025, the day the saved purchase carries.
 */
#include <QAbstractScrollArea>
#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include "barcode/beep.h"
#include "core/futures.h"
#include "core/lang.h"
#include "data/repo/purchases.h"
#include "screens/shared/money_account_field.h"
#include "screens/shared/pay_account_chips.h"
#include "screens/purchases/purchase_details.h"
#include "screens/purchases/purchase_form_screen.h"
#include "screens/purchases/purchase_row.h"
#include "screens/shared/record_sheet.h"
#include "screens/stock/medicine_form_screen.h"
#include "screens/stock/medicine_price_row.h"
#include "screens/nav/pages.h"
#include "services/api_client.h"
#include "support/clip_check.h"
#include "support/future_wait.h"
#include "support/app_window.h"
#include "widgets/forms/field_error.h"
#include "support/recording_sounds.h"
#include "support/scanner_keys.h"
#include "support/seed.h"
#include "widgets/buttons/busy_button.h"
#include "widgets/dialogs/confirm_dialog.h"
#include "widgets/dialogs/sheet_dialog.h"
#include "widgets/feedback/empty_state.h"
#include "widgets/feedback/toast.h"
#include "widgets/forms/elide_combo.h"
#include "widgets/forms/filter_chips_row.h"
#include "widgets/forms/search_field.h"
#include "widgets/text/elide_label.h"
#include "widgets/theme/app_theme.h"

namespace {
// Meant for plain ASCII text. A character such as the middle dot takes two bytes in UTF-8 source
// and would come out as two characters here, so strings with one use QStringLiteral.
QString S(const char* s) { return QString::fromLatin1(s); }

// One request as the form handed it over: for a POST the value is the body, for a GET it is the
// row of query parameters.
struct Sent {
  QString method;
  QString path;
  QVariant value;
};

using ScannerKeys::burst;

// Replaces a field's text with real key events, so the handlers that react to typing run as they
// do for a user. Everything is selected first so that the new text takes the place of the old.
void typeInto(QLineEdit* e, const QString& text) {
  e->setFocus(Qt::OtherFocusReason);
  e->selectAll();
  // Typing an empty string would send no key at all, so the selection is deleted with Backspace.
  if (text.isEmpty()) QTest::keyClick(e, Qt::Key_Backspace);
  else QTest::keyClicks(e, text);
}

// Finds a chip by its object name, "chip_" and the key, so the lookup does not depend on the
// language shown. Gives null when the row has no such chip.
QPushButton* chip(FilterChipsRow* row, const QString& key) {
  for (QPushButton* c : row->chips())
    if (c->objectName() == S("chip_") + key) return c;
  return nullptr;
}

// Keeps the order of the rows, so a comparison with a list of names checks the sorting as well as
// the contents.
QStringList names(const QList<PurchaseRow*>& rows) {
  QStringList out;
  for (PurchaseRow* r : rows) out << asStr(r->medicine().value("name"));
  return out;
}
}  // namespace

class TstPurchaseForm : public QObject {
  Q_OBJECT
  std::unique_ptr<AppWindow> app;
  // Requests in the order they were made since the test began.
  QList<Sent> _sent;
  // Requests passed on that have not yet finished. Opening the form waits for this to reach zero,
  // so a late answer cannot change the lines while a test is typing.
  int _pending = 0;
  // The uids of the seeded medicines and supplier, set anew by each start.
  QString _boxed, _syrup, _supplier;

  // The program at 1366 x 820 with its owner signed in, or a manager with these rights, and the
  // shop's medicines and supplier.
  void start(const QStringList& managerRights = {}) {
    // A failed check in here leaves this helper but not the test that called it, so the steps
    // after it still run in the test.
    app = std::make_unique<AppWindow>();
    if (managerRights.isEmpty()) {
      QVERIFY2(app->signIn(), qPrintable(app->lastMiss()));
    } else {
      app->addStaff(S("sana@shifa.pk"), S("manager"), managerRights);
      QVERIFY2(app->signIn(S("sana@shifa.pk")), qPrintable(app->lastMiss()));
    }
    // The rates are per tablet: a cost of 0.25 opens as 25 for a box of 100. Each level has its
    // own barcode, which the scan tests use to tell tablet, strip and box apart.
    _boxed = Seed::medicine(S("Panadol"), 0.32,
                            {{"pack_unit", "Box"}, {"pack_size", 100}, {"strip_unit", "Strip"}, {"strip_size", 10},
                             {"buy_unit", "pack"}, {"cost", 0.25}, {"sku", "8960001"}, {"strip_barcode", "8960010"},
                             {"pack_barcode", "8960100"}});
    _syrup = Seed::medicine(S("Cough Syrup"), 120, {{"unit", "Bottle"}, {"cost", 90}, {"generic", "Dextromethorphan"}});
    // 500 tablets are shown as 5 Box. The 0 is this batch's own price, meaning it has none, unlike
    // the syrup batch below with 125 against the medicine's 120.
    Seed::batch(_boxed, 500, Seed::day(200), 0, 0.25, S("B1"));
    Seed::batch(_syrup, 40, Seed::day(300), 125, 90, S("S1"));
    _supplier = Seed::supplier(S("Karachi Traders"));
  }

  QString toast() const { return app->toastText(); }
  // Null both when no toast is showing and when the toast offers no action, so a click on it needs
  // a check of the action's text first.
  QPushButton* toastButton() const {
    Toast* t = app->toast();
    return t ? t->findChild<QPushButton*>() : nullptr;
  }
  QString toastAction() const {
    QPushButton* b = toastButton();
    return b ? b->text() : QString();
  }
  // Without a path part all requests of that method match, because an empty string is contained in
  // any path.
  QList<Sent> sent(const QString& method, const QString& pathPart = {}) const {
    QList<Sent> out;
    for (const Sent& s : _sent)
      if (s.method == method && s.path.contains(pathPart)) out << s;
    return out;
  }
  // Read from the database and not from the screen, so it proves that the purchase was stored.
  qint64 purchases() const { return Seed::count(S("SELECT COUNT(*) FROM purchases")); }
  ConfirmDialog* openConfirm() const { return app->dialog<ConfirmDialog>(); }

  // Add stock as the program opens it: for a medicine, from a supplier, or empty.
  PurchaseFormScreen* open(const QString& medicineUid = {}, const QString& supplierUid = {}) {
    // The supplier goes in as the page's record and the medicine as a row with its uid. With
    // neither, the form opens empty.
    PageArgs args = PageArgs::record(supplierUid);
    if (!medicineUid.isEmpty()) args.row = Row{{"uid", medicineUid}};
    auto* form = app->open<PurchaseFormScreen>(PageId::newPurchase, args);
    // The check macros return without a value, which does not compile in a function that returns a
    // pointer, so they sit in a lambda. A failure ends the lambda only, and the form is still
    // returned, possibly null.
    [&] {
      QVERIFY2(form, qPrintable(app->lastMiss()));
      QTRY_VERIFY(form->medicines().has_value() && _pending == 0);
    }();
    return form;
  }
  // Scrolls the list down until every row is built: the list builds the rows in view.
  static void showAll(PurchaseFormScreen* form) {
    // The maximum grows as rows are added, so the bar is pushed to its new end on each attempt
    // until the loading sign is gone.
    QScrollBar* bar = form->listScroll()->verticalScrollBar();
    QTRY_VERIFY_WITH_TIMEOUT(([&] {
                               bar->setValue(bar->maximum());
                               return !form->loadingMore()->isVisible();
                             }()),
                             10000);
  }
  // Whether the form has left the program's window, as a saved purchase's form does.
  bool gone(const QPointer<PurchaseFormScreen>& form) const { return !form || app->pageOverShell() != form; }
  // The row of that medicine, waited for: a long list makes its rows a few at a time.
  PurchaseRow* row(PurchaseFormScreen* form, const QString& name) {
    // Gives null when no such row appears within 10 seconds, so callers check the result before
    // using it. A row cleared or rebuilt later is a different object and has to be looked up
    // again.
    PurchaseRow* found = nullptr;
    (void)QTest::qWaitFor([&] {
      for (PurchaseRow* r : form->shownRows())
        if (asStr(r->medicine().value("name")) == name) found = r;
      return found != nullptr;
    }, 10000);
    return found;
  }
  // Chooses the level of that size on the row's Unit box, as a click on its item does.
  static void chooseLevel(PurchaseRow* r, int size) {
    // The boxes' items carry the level's size as data, so a level is found by its number and not
    // by its text.
    const int i = r->unitBox()->findData(size);
    QVERIFY(i >= 0);
    // Setting the index from code does not emit activated, the signal that stands for a user's
    // choice, so it is emitted by hand.
    r->unitBox()->setCurrentIndex(i);
    emit r->unitBox()->activated(i);
  }
  static void chooseBatch(PurchaseRow* r, const QString& value) {
    // The item data is a previous batch's uid, or "custom" for a number typed by hand.
    const int i = r->batchBox()->findData(value);
    QVERIFY(i >= 0);
    r->batchBox()->setCurrentIndex(i);
    emit r->batchBox()->activated(i);
  }
  // Payment on credit from the chosen supplier, so no money account is asked about.
  static void onCredit(PurchaseFormScreen* form) {
    // Credit sends nothing paid and no account, so the save goes through without the question
    // about a short balance.
    QTest::mouseClick(chip(form->details()->paymentChips(), S("credit")), Qt::LeftButton);
    QCOMPARE(form->draft().payment, S("credit"));
  }
  // One line of Syrup: quantity, cost per bottle, and an expiry.
  void fillSyrup(PurchaseFormScreen* form, const QString& qty, const QString& cost = S("50")) {
    PurchaseRow* r = row(form, S("Cough Syrup"));
    QVERIFY(r);
    typeInto(r->qtyField(), qty);
    typeInto(r->costField(), cost);
  }

private slots:
  // Runs before each test, and for a data-driven test before each of its rows, so no row sees
  // another row's requests or purchases.
  void init() {
    _sent.clear();
    _pending = 0;
    // The hook is static and shared by all forms, so it is put in place before a window exists
    // that could open one.
    PurchaseFormScreen::_send = [this](const QString& method, const QString& path, const QVariant& value) {
      _sent << Sent{method, path, value};
      QFuture<QVariant> f;
      if (method == QLatin1String("POST")) {
        f = ApiClient::instance().post(path, value);
      } else {
        // The client takes GET parameters as text, so each value of the row is converted before
        // the request is made.
        Query q;
        const Row m = asMap(value);
        for (auto it = m.cbegin(); it != m.cend(); ++it) q.insert(it.key(), asStr(it.value()));
        f = ApiClient::instance().get(path, q);
      }
      // Counted before the callback is attached, so the count cannot drop below zero even if the
      // request has already finished.
      ++_pending;
      Futures::whenDone(f, qApp, [this](QFuture<QVariant>) { --_pending; });
      return f;
    };
    start();
  }

  // The window goes first, so that no form is left to call the hook, which refers to this test
  // object, when the hook is emptied.
  void cleanup() {
    app.reset();
    PurchaseFormScreen::_send = {};
    MoneyAccountField::_drop();
  }

  // The purchases page's "Add stock" opens the form.
  void theProgramOpensTheForm() {
    // Goes through the menu and the page's own button, while the other tests open the form
    // directly through the helper.
    QVERIFY2(app->openMenuEntry(S("Purchases")), qPrintable(app->lastMiss()));
    QVERIFY2(app->click(S("addStockWide")), qPrintable(app->lastMiss()));
    QTRY_VERIFY(qobject_cast<PurchaseFormScreen*>(app->pageOverShell()));
  }

  // Follows one line from the typed strips to the stored purchase: the text on the row, the total
  // in the details, the body that is sent, and the form closing afterwards.
  void workedExampleIsSentPerSmallestUnit() {
    PurchaseFormScreen* form = open(QString(), _supplier);
    PurchaseRow* r = row(form, S("Panadol"));
    QVERIFY(r);
    QCOMPARE(r->costField()->text(), S("25"));  // 0.25 a tablet, shown per box
    // Changing the level converts the cost that was filled in: 25 for 100 tablets becomes 2.5 for
    // 10.
    chooseLevel(r, 10);
    QCOMPARE(r->costField()->text(), S("2.5"));
    typeInto(r->qtyField(), S("3"));
    typeInto(r->costField(), S("25"));
    typeInto(r->priceField(), S("30"));
    // The expiry is written straight into the line, not through the date picker, so the row has to
    // be synced to show it and to work out its texts again.
    r->line()->expiry = QDate(2026, 6, 30);
    r->sync();
    // 3 strips of 10 are 30 tablets, and the rates typed per strip are divided by 10: 25 gives
    // 2.50 and 30 gives 3.
    QCOMPARE(r->summaryLabel()->text(), S("= 30 Tablet, cost Rs 2.50 per Tablet, sells at Rs 3 per Tablet"));
    QCOMPARE(form->details()->totalLabel()->text(), S("Rs 75"));
    onCredit(form);
    QTest::mouseClick(form->details()->saveButton(), Qt::LeftButton);
    // The form leaves the window after a save and may be deleted. The guarded pointer turns null
    // then, so the check at the end never touches a dead object.
    QPointer<PurchaseFormScreen> shownForm(form);
    QTRY_COMPARE(toast(), S("Stock added (P-00001)."));
    const QList<Sent> posts = sent(S("POST"));
    QCOMPARE(posts.size(), 1);
    const Row body = asMap(posts.first().value);
    QCOMPARE(asStr(body.value("supplier_uid")), _supplier);
    QCOMPARE(asStr(body.value("date")), S("2025-06-15"));
    // Credit means nothing is paid now and no money account is named, while the supplier still has
    // to be in the body.
    QCOMPARE(asNum(body.value("paid")), 0.0);
    QCOMPARE(asStr(body.value("account_code")), QString());
    const QVariantList lines = asList(body.value("lines"));
    QCOMPARE(lines.size(), 1);
    const Row line = asMap(lines.first());
    QCOMPARE(asStr(line.value("medicine_uid")), _boxed);
    // The level bought in goes along as the pack size, but the quantity, cost and price are all
    // per tablet.
    QCOMPARE(asInt(line.value("pack_size")), 10);
    QCOMPARE(asNum(line.value("qty")), 30.0);
    QCOMPARE(asNum(line.value("cost")), 2.5);
    QCOMPARE(asNum(line.value("price")), 3.0);
    QCOMPARE(asStr(line.value("batch_no")), QString());
    QCOMPARE(asStr(line.value("expiry")), S("2026-06-30"));
    QVERIFY(line.contains("batch_uid") && line.value("batch_uid").isNull());
    QTRY_VERIFY(gone(shownForm));
    QCOMPARE(purchases(), 1);
  }

  // A quantity above what the service takes, counted in smallest units, stays as typed and is
  // told under the line.
  void quantityAboveTheLargestFigureIsTold_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("words");
    // The limit is 1,000,000,000 smallest units, and the words give it in the chosen level: for
    // boxes of 100 it is 1,000,000,000 / 100 = 10,000,000.
    QTest::newRow("tablets") << 1 << "Quantity cannot be more than 1,000,000,000";
    QTest::newRow("boxes of 100") << 100 << "Quantity cannot be more than 10,000,000";
  }
  void quantityAboveTheLargestFigureIsTold() {
    QFETCH(int, size);
    QFETCH(QString, words);
    PurchaseFormScreen* form = open(QString(), _supplier);
    PurchaseRow* r = row(form, S("Panadol"));
    QVERIFY(r);
    chooseLevel(r, size);
    typeInto(r->qtyField(), S("99999999999999"));
    // The refused figure is not cut or emptied, so the user can see what was typed and correct it.
    QCOMPARE(r->qtyField()->text(), S("99999999999999"));
    QTRY_COMPARE(r->figureWords()->message(), words);
    // A second refused figure on the line is told too, and no total is worked out of figures
    // that were not taken.
    typeInto(r->costField(), S("-5"));
    QTRY_COMPARE(r->figureWords()->message(), words + S("\nCost cannot be negative"));
    // A dash stands for a total that cannot be worked out, while the purchase's total simply
    // counts nothing for this line.
    QCOMPARE(r->totalLabel()->text(), S("-"));
    QCOMPARE(form->details()->totalLabel()->text(), S("Rs 0"));
    typeInto(r->qtyField(), S("2"));
    // Each figure is judged on its own: mending the quantity removes its words and leaves those
    // about the cost.
    QTRY_COMPARE(r->figureWords()->message(), S("Cost cannot be negative"));
    QCOMPARE(r->totalLabel()->text(), S("-"));
    typeInto(r->costField(), S("5"));
    QTRY_VERIFY(r->figureWords()->message().isEmpty());
    // 2 x 5, whichever level the row of data chose, because quantity and cost are both counted in
    // that level.
    QCOMPARE(r->totalLabel()->text(), S("Rs 10"));
    QCOMPARE(form->details()->totalLabel()->text(), r->totalLabel()->text());
  }

  // A line with no cost is told under its cost before anything is saved, at either width: stock
  // stored at no cost would make its sales all profit without a word. A cost of 0 typed on
  // purpose is taken, and the purchase's figures say so.
  void aLineWithNoCostIsToldUnderItsCost_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("wide") << QSize(1366, 820);
    QTest::newRow("narrow") << QSize(420, 600);
  }
  void aLineWithNoCostIsToldUnderItsCost() {
    QFETCH(QSize, size);
    // Resized before the form opens, so the form is built at this width from the start.
    app->resize(size);
    PurchaseFormScreen* form = open(QString(), _supplier);
    PurchaseRow* r = row(form, S("Cough Syrup"));
    QVERIFY(r);
    typeInto(r->qtyField(), S("1000"));
    // The field opened with the stored cost of 90, so it has to be emptied to make the line lack
    // one.
    typeInto(r->costField(), QString());
    runQueued();
    // Nothing is said while the line is being typed.
    QCOMPARE(r->figureWords()->message(), QString());
    const QString words = S("Enter the cost. Type 0 if it came free.");
    // The wide form saves from its details column and the narrow one from the bar at the bottom.
    // The cast gives both branches of the choice the same type.
    QTest::mouseClick(form->wide() ? static_cast<QWidget*>(form->details()->saveButton()) : form->barSave(),
                      Qt::LeftButton);
    QTRY_COMPARE(toast(), S("Cough Syrup: ") + words);
    QCOMPARE(r->figureWords()->message(), words);
    // The focus moves to the field at fault, so the cost can be typed straight away.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(r->costField()));
    QCOMPARE(r->totalLabel()->text(), S("-"));
    runQueued();
    QVERIFY(sent(S("POST")).isEmpty());
    // On the narrow window a line at fault stops the bar's button before the sheet with the
    // details opens.
    QVERIFY(!form->sheetDetails());
    // The words stay while the rest of the line is typed, and go once a cost is.
    typeInto(r->priceField(), S("130"));
    runQueued();
    QCOMPARE(r->figureWords()->message(), words);
    typeInto(r->costField(), S("0"));
    QTRY_COMPARE(r->figureWords()->message(), QString());
    // "Rs 0" is a worked-out total and differs from the dash shown while the cost was missing.
    QCOMPARE(r->totalLabel()->text(), S("Rs 0"));
    PurchaseDetails* details = form->details();
    // With the line mended, the same button now opens the sheet, and the rest of the test reads
    // the sheet's details in place of the form's own.
    if (!form->wide()) {
      QTest::mouseClick(form->barSave(), Qt::LeftButton);
      QTRY_VERIFY(form->sheetDetails() && form->sheetDetails()->isVisible());
      details = form->sheetDetails();
    }
    // One item in the purchase, and one of them at no cost, so free stock stays visible right up
    // to the save.
    QCOMPARE(details->itemsLabel()->text(), QStringLiteral("1 · 1 at no cost"));
    QTest::mouseClick(details->saveButton(), Qt::LeftButton);
    QTRY_COMPARE(purchases(), 1);
    QCOMPARE(Seed::count(S("SELECT COUNT(*) FROM purchase_items WHERE cost = 0 AND qty = 1000")), 1);
  }

  // The line's words in smallest units are worked out only of figures their rules take: none of
  // a refused cost, price or quantity.
  void theLineWorksOutOnlyTakenFigures_data() {
    QTest::addColumn<QString>("qty");
    QTest::addColumn<QString>("cost");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("summary");
    QTest::newRow("all taken") << "3" << "25" << "30"
                               << "= 30 Tablet, cost Rs 2.50 per Tablet, sells at Rs 3 per Tablet";
    // A refused cost drops only its own part of the sentence; the quantity and the price are still
    // worked out.
    QTest::newRow("a refused cost") << "3" << "-5" << "30" << "= 30 Tablet, sells at Rs 3 per Tablet";
    QTest::newRow("a refused price") << "3" << "25" << "3x" << "= 30 Tablet, cost Rs 2.50 per Tablet";
    // The words start from the quantity in tablets, so without a valid quantity there is nothing
    // to say at all.
    QTest::newRow("a refused quantity") << "-3" << "25" << "30" << "";
    // 2.55 strips of 10 are 25.5 tablets, which is not a whole number of the smallest unit.
    QTest::newRow("a quantity that splits a tablet") << "2.55" << "25" << "30" << "";
  }
  void theLineWorksOutOnlyTakenFigures() {
    QFETCH(QString, qty);
    QFETCH(QString, cost);
    QFETCH(QString, price);
    QFETCH(QString, summary);
    PurchaseFormScreen* form = open(QString(), _supplier);
    PurchaseRow* r = row(form, S("Panadol"));
    QVERIFY(r);
    chooseLevel(r, 10);
    typeInto(r->qtyField(), qty);
    typeInto(r->costField(), cost);
    typeInto(r->priceField(), price);
    runQueued();
    QCOMPARE(r->summaryLabel()->text(), summary);
    // An empty text also hides the label, so it takes no part in the row's layout.
    QCOMPARE(r->summaryLabel()->isVisible(), !summary.isEmpty());
  }

  // A quantity of a medicine bought only whole, not a number, asks for a whole number; one
  // bought in packs that may be part opened asks for a number.
  void aWholeQuantityIsAskedForWhole_data() {
    QTest::addColumn<QString>("medicine");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("words");
    QTest::newRow("bottles") << "Cough Syrup" << 1 << "Enter a whole number";
    QTest::newRow("tablets") << "Panadol" << 1 << "Enter a whole number";
    // Part of a box can still be whole tablets, 1.5 boxes being 150, so a decimal figure is
    // allowed here and the hint shows one.
    QTest::newRow("boxes of 100") << "Panadol" << 100 << "Enter a number, like 35.50";
  }
  void aWholeQuantityIsAskedForWhole() {
    QFETCH(QString, medicine);
    QFETCH(int, size);
    QFETCH(QString, words);
    PurchaseFormScreen* form = open(QString(), _supplier);
    PurchaseRow* r = row(form, medicine);
    QVERIFY(r);
    // The syrup comes in one level, so there is nothing to choose for it.
    if (r->unitBox()->count() > 1) chooseLevel(r, size);
    // The comma makes the text no number at any level, so the three rows differ only in the words
    // that ask for a better one.
    typeInto(r->qtyField(), S("2,5"));
    QTRY_COMPARE(r->figureWords()->message(), words);
  }

  // The rows that come as the figures are typed ("Paid from", "Payable to supplier" and its
  // hint) keep their places, so "Save stock" stays where the pointer is, on the wide column and
  // in the narrow sheet.
  void saveStaysPutAsRowsComeAndGo_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("payment");
    QTest::newRow("wide, paid in full") << QSize(1366, 820) << "full";
    QTest::newRow("wide, part paid") << QSize(1366, 820) << "partial";
    QTest::newRow("wide, on credit") << QSize(1366, 820) << "credit";
    QTest::newRow("narrow, part paid") << QSize(420, 600) << "partial";
  }
  void saveStaysPutAsRowsComeAndGo() {
    QFETCH(QSize, size);
    QFETCH(QString, payment);
    app->resize(size);
    PurchaseFormScreen* form = open();
    // The only supplier is filled in by itself after the form opens. Waiting for that first keeps
    // it from arriving later and undoing the choice made next.
    QTRY_COMPARE(form->draft().supplierUid, _supplier);
    // Item 0 is "No supplier", which leaves room for the payable's hint to appear once money is
    // owed.
    emit form->details()->supplierBox()->activated(0);
    PurchaseRow* r = row(form, S("Cough Syrup"));
    PurchaseDetails* details = form->details();
    // The narrow bar's button stays disabled until a line has a quantity, so one is typed before
    // the sheet can be opened.
    if (!form->wide()) {
      typeInto(r->qtyField(), S("1"));
      QTest::mouseClick(form->barSave(), Qt::LeftButton);
      QTRY_VERIFY(form->sheetDetails() && form->sheetDetails()->isVisible());
      details = form->sheetDetails();
    }
    QTest::mouseClick(chip(details->paymentChips(), payment), Qt::LeftButton);
    QCOMPARE(form->draft().payment, payment);
    runQueued();
    // Where the button stands in the details, however far they are scrolled.
    QWidget* save = details->saveButton();
    const auto at = [save, details] { return save->mapTo(details, QPoint(0, 0)); };
    // Taken after the payment is chosen, since choosing one may change the layout; from here on
    // the button may not move.
    const QPoint was = at();
    // Runs the queued layout work before measuring, otherwise a move that is still pending would
    // be missed. The step's name goes into the message, so a failure tells which change caused it.
    const auto still = [&](const char* step) {
      runQueued();
      QVERIFY2(at() == was, qPrintable(S("after %1 Save stock moved from %2 to %3")
                                           .arg(S(step)).arg(was.y()).arg(at().y())));
    };
    // The quantity is changed in the wide layout alone, where the rows and the details stand side
    // by side. In the narrow one the sheet is already open over the rows.
    if (form->wide()) {
      typeInto(r->qtyField(), S("5"));
      still("a quantity");
    }
    // On the wide form 5 bottles at 90 make a bill of 450, so 100 leaves a payable of 350, 100000
    // leaves none and 0 leaves the whole bill. Each step makes rows come or go above or below the
    // button.
    if (payment == QLatin1String("partial")) {
      typeInto(details->paidField(), S("100"));
      still("a part paid");
      typeInto(details->paidField(), S("100000"));
      still("all paid");
      typeInto(details->paidField(), S("0"));
      still("nothing paid");
    }
    // Item 1 is the first real supplier, so the hint asking for one is no longer needed.
    emit details->supplierBox()->activated(1);
    still("a supplier chosen");
    if (form->wide()) {
      typeInto(r->qtyField(), QString());
      still("the quantity taken away");
    }
  }

  void clearStartsTheLineAfresh() {
    PurchaseFormScreen* form = open();
    PurchaseRow* r = row(form, S("Cough Syrup"));
    // A line that nobody has touched has nothing to clear, even though its cost is already filled
    // in from the medicine.
    QVERIFY(!r->clearButton()->isEnabled());
    QCOMPARE(r->costField()->text(), S("90"));
    // The batch is put into the line by hand, with a cost of 0, so the test can show that choosing
    // it does not wipe the cost that was typed.
    r->line()->batches = {Row{{"uid", "old"}, {"batch_no", "S1"}, {"expiry", "2026-01-31"}, {"qty", 40}, {"cost", 0}}};
    r->sync();
    typeInto(r->qtyField(), S("4"));
    typeInto(r->costField(), S("95"));
    chooseBatch(r, S("old"));
    QCOMPARE(r->costField()->text(), S("95"));  // a batch without a cost keeps the typed one
    QCOMPARE(r->expiryBox()->text(), S("31 Jan 2026"));
    QVERIFY(r->clearButton()->isEnabled());
    QTest::mouseClick(r->clearButton(), Qt::LeftButton);
    PurchaseRow* fresh = nullptr;
    // Clearing builds a new row for the medicine, so the test waits for a row that is not the old
    // one and does not use the old pointer again.
    QTRY_VERIFY((fresh = row(form, S("Cough Syrup"))) && fresh != r);
    QCOMPARE(fresh->qtyField()->text(), QString());
    // Back to the medicine's stored cost of 90, not to the typed 95 and not to an empty field.
    QCOMPARE(fresh->costField()->text(), S("90"));
    QCOMPARE(fresh->expiryBox()->text(), QString());
    QCOMPARE(fresh->line()->batchMode, S("new"));
    QVERIFY(!fresh->clearButton()->isEnabled());
    QCOMPARE(form->barCount()->text(), S("0 items"));
  }

  // Shows how a scan picks the level: the strip and box codes switch the line to their own level,
  // and the tablet's code keeps the level the medicine is bought in.
  void scansAddOneOfTheScannedLevel_data() {
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("qty");
    QTest::newRow("a strip of a medicine bought by the box") << QStringList{"8960010"} << 10 << "1";
    QTest::newRow("a second strip") << QStringList{"8960010", "8960010"} << 10 << "2";
    // Two strips are 20 tablets, less than a box of 100. Switching to the box level raises them to
    // 1 box, and the scan adds another, which gives 2.
    QTest::newRow("then a box: 20 tablets make 1 box, plus 1")
        << QStringList{"8960010", "8960010", "8960100"} << 100 << "2";
    // Purchases are not made by the single tablet here, so its code counts as one box, the
    // medicine's buying level.
    QTest::newRow("a tablet adds one of the buying level") << QStringList{"8960001"} << 100 << "1";
  }
  void scansAddOneOfTheScannedLevel() {
    QFETCH(QStringList, codes);
    QFETCH(int, size);
    QFETCH(QString, qty);
    PurchaseFormScreen* form = open();
    // With the focus on the form and not in a field, the burst arrives as a scan and is not typed
    // into some text.
    form->setFocus(Qt::OtherFocusReason);
    for (const QString& code : codes) burst(code);
    PurchaseRow* r = row(form, S("Panadol"));
    QVERIFY(r);
    QCOMPARE(r->line()->size, size);
    QCOMPARE(r->qtyField()->text(), qty);
    // A scan also narrows the list to the medicine found, which puts its line in front of the
    // user.
    QCOMPARE(form->searchField()->text(), S("Panadol"));
    QCOMPARE(names(form->shownRows()), QStringList{S("Panadol")});
    QCOMPARE(toast(), QString());
    // The scan asks for the line's batches once.
    QTRY_COMPARE(sent(S("GET"), S("/next-batch")).size(), 1);
    // However many codes were scanned, the line's batches are fetched a single time.
    QCOMPARE(sent(S("GET"), S("/batches")).size(), 1);
  }

  // A code that matches no barcode: the search box's text, then a scanner's code or Enter in the
  // box. While the list shows medicines (unfiltered, or found by name) nothing sounds or shows.
  void unmatchedCodes_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("scanned");  // empty: Enter in the search box
    QTest::addColumn<bool>("mayAdd");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("action");
    const QString none = S("No medicine with barcode 8961234");
    // The list still shows medicines, so a code that matches nothing passes without a sound or a
    // toast.
    QTest::newRow("scanner, list unfiltered") << "" << "8961234" << true << "" << "";
    QTest::newRow("scanner, list filtered to nothing") << "zzzz" << "8961234" << true << none << "Add";
    // The same message, but without "Add", because this user is not allowed to make a medicine.
    QTest::newRow("scanner, may not add medicines") << "zzzz" << "8961234" << false << none << "";
    QTest::newRow("Enter on a barcode that matches nothing") << "8961234" << "" << true << none << "Add";
    QTest::newRow("Enter on a name that lists medicines") << "pana" << "" << true << "" << "";
    // Entered words that do not look like a barcode give no message, though the list is empty as
    // well.
    QTest::newRow("Enter on words that are no barcode") << "zz q" << "" << true << "" << "";
  }
  void unmatchedCodes() {
    QFETCH(QString, typed);
    QFETCH(QString, scanned);
    QFETCH(bool, mayAdd);
    QFETCH(QString, message);
    QFETCH(QString, action);
    // The window made before the test belongs to the owner. It is dropped and the program started
    // again for a manager whose rights do not include adding medicines.
    if (!mayAdd) {
      app.reset();
      start(QStringList{"purchases", "purchases.add", "inventory", "suppliers"});
    }
    QStringList played;
    // The recorder replaces the real sounds and notes what would have been played, so the test can
    // compare it without making noise.
    NativeServices::setSounds(std::make_unique<RecordingSounds>(&played));
    Beep::setEnabled(true);
    // The guard turns sounds off again however the test ends, as a failed check returns early and
    // the setting would otherwise stay on for later tests.
    const auto quiet = qScopeGuard([] { Beep::setEnabled(false); });
    PurchaseFormScreen* form = open();
    if (!typed.isEmpty()) typeInto(form->searchField()->edit(), typed);
    if (!scanned.isEmpty()) {
      // The scanner's rows type only what finds nothing.
      QTRY_COMPARE(form->listed().isEmpty(), !typed.isEmpty());
      // Takes the focus out of the search box, where the scanner's characters could land in the
      // typed text.
      form->setFocus(Qt::OtherFocusReason);
      burst(scanned);
    } else {
      QTest::keyClick(form->searchField()->edit(), Qt::Key_Return);
    }
    runQueued();
    QCOMPARE(toast(), message);
    QCOMPARE(toastAction(), action);
    // The sound and the message belong together: exactly one bad beep when a message shows, and
    // silence when none does.
    QCOMPARE(played, message.isEmpty() ? QStringList() : QStringList{Beep::badSound});
    QVERIFY(sent(S("POST")).isEmpty());
  }

  // Two lines are expired at once, to show which one the refusal names: the first in the list and
  // not the first one typed.
  void expiredLinesAreNamedInListOrder() {
    const QString alpha = Seed::medicine(S("Alpha Drops"), 50, {{"unit", "Bottle"}});
    Seed::batch(alpha, 50, Seed::day(90));
    PurchaseFormScreen* form = open(QString(), _supplier);
    onCredit(form);
    // The syrup is filled first on purpose, the opposite of the list's order.
    for (const char* name : {"Cough Syrup", "Alpha Drops"}) {
      PurchaseRow* r = row(form, S(name));
      typeInto(r->qtyField(), S("2"));
      // One day before the program's day of 15 June 2025, so the stock has just expired.
      r->line()->expiry = QDate(2025, 6, 14);
      r->sync();
    }
    QCOMPARE(row(form, S("Alpha Drops"))->noteLabel()->text(), S("Already expired. Expired stock cannot be received."));
    QTest::mouseClick(form->details()->saveButton(), Qt::LeftButton);
    // Both are in stock and not low: by name, Alpha Drops comes first.
    QCOMPARE(toast(), S("Alpha Drops has already expired. Expired stock cannot be received."));
    QVERIFY(sent(S("POST")).isEmpty());
    for (const char* name : {"Cough Syrup", "Alpha Drops"}) {
      // An expiry on the day itself is still accepted, so the same two lines can now be saved.
      row(form, S(name))->line()->expiry = QDate(2025, 6, 15);
      row(form, S(name))->sync();
    }
    QTest::mouseClick(form->details()->saveButton(), Qt::LeftButton);
    QTRY_COMPARE(purchases(), 1);
  }

  // Tab goes from the way back to the search, through every shown line in the order shown (also
  // after a search has narrowed the list and been cleared again), then on to the supplier; no
  // stop is a frame the user cannot see. Qt
  // refuses, with a warning, to order a window's Tab chain through another window (a drop-down's
  // list is one), and the lines then keep only the order they were made in.
  void tabWalksTheFormInItsOrder() {
    // Turns Qt's warning into a test failure. Without this the warning would be printed while the
    // test could still pass by luck of the order the rows were made in.
    QTest::failOnWarning(QRegularExpression(S("setTabOrder")));
    for (const char* name : {"Beta Drops", "Alpha Drops", "Zinc Syrup"})
      Seed::medicine(S(name), 50, {{"unit", "Bottle"}});
    // The focus follows key presses only in an active window, so the test waits for that before
    // relying on the focus widget.
    QTRY_VERIFY_WITH_TIMEOUT(app->window()->isActiveWindow(), 10000);
    PurchaseFormScreen* form = open(QString(), _supplier);
    QLineEdit* search = form->searchField()->edit();
    // Narrows the list to two rows and then shows all five again, which takes lines out of the Tab
    // chain and puts them back. The order has to survive that.
    typeInto(search, S("Syrup"));
    QTRY_COMPARE(form->shownRows().size(), 2);
    typeInto(search, QString());
    QTRY_COMPARE(form->shownRows().size(), 5);
    const QList<PurchaseRow*> rows = form->shownRows();
    QWidget* back = form->findChild<QWidget*>(S("purchaseBack"));
    // The walk starts at the way back, so the first Tab must land in the search box.
    back->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), back);
    QTest::keyClick(back, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), search);
    QWidget* supplier = form->details()->supplierBox();
    // The highest line reached so far. A later stop may be on the same line or further down, never
    // above it.
    int at = 0;
    QList<int> visited;
    // The limit of 200 steps ends the walk if Tab goes round in a circle without reaching the
    // supplier; the check after the loop then fails.
    for (int step = 0; step < 200 && QApplication::focusWidget() != supplier; ++step) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QWidget* now = QApplication::focusWidget();
      QVERIFY(now);
      // A scroll area that takes the focus would be a stop where the user sees nothing selected.
      QVERIFY2(!qobject_cast<QAbstractScrollArea*>(now) && now->isVisible(), qPrintable(now->objectName()));
      for (int i = 0; i < rows.size(); ++i)
        if (rows[i]->isAncestorOf(now)) {
          QVERIFY2(i >= at,
                   qPrintable(S("Tab went back from line %1 to line %2 (%3)").arg(at).arg(i).arg(now->objectName())));
          at = i;
          if (!visited.contains(i)) visited << i;
        }
    }
    QCOMPARE(QApplication::focusWidget(), supplier);
    // Line order alone would also hold if some lines were skipped, so it is checked that each of
    // the five was visited.
    QCOMPARE(visited, QList<int>({0, 1, 2, 3, 4}));
  }

  // A refused save brings the line at fault into view with the focus in the field to mend.
  void refusedSaveShowsTheLineAtFault() {
    // Twelve more medicines, named "Zeta 00" to "Zeta 11", make the list longer than the view, so
    // its last row lies out of sight.
    for (int i = 0; i < 12; ++i) Seed::medicine(S("Zeta %1").arg(i, 2, 10, QLatin1Char('0')), 10);
    QTRY_VERIFY_WITH_TIMEOUT(app->window()->isActiveWindow(), 10000);
    PurchaseFormScreen* form = open(QString(), _supplier);
    onCredit(form);
    // Rows are built while scrolling, so the last row exists only after the list has been run to
    // its end.
    showAll(form);
    const QList<PurchaseRow*> rows = form->shownRows();
    QVERIFY(rows.size() > 10);
    PurchaseRow* faulty = rows.last();
    typeInto(faulty->qtyField(), S("2"));
    faulty->line()->expiry = QDate(2025, 6, 14);
    faulty->sync();
    // Back to the top, so that the faulty row is out of view and the refused save has to scroll to
    // it.
    form->listScroll()->verticalScrollBar()->setValue(0);
    QTest::mouseClick(form->details()->saveButton(), Qt::LeftButton);
    QVERIFY(toast().endsWith(S("has already expired. Expired stock cannot be received.")));
    QTRY_COMPARE(QApplication::focusWidget(), faulty->expiryBox());
    QWidget* viewport = form->listScroll()->viewport();
    const QRect at(faulty->mapTo(viewport, QPoint(0, 0)), faulty->size());
    // The whole row must lie inside the view, not just its top edge. On failure the message gives
    // its position and height.
    QVERIFY2(viewport->rect().contains(at), qPrintable(QStringLiteral("row at y %1, h %2").arg(at.y()).arg(at.height())));
    QVERIFY(sent(S("POST")).isEmpty());
  }

  void aPayableNeedsTheSupplier() {
    PurchaseFormScreen* form = open();
    // Waits for the default supplier, so that the choice of none on the next line is the last
    // word.
    QTRY_COMPARE(form->draft().supplierUid, _supplier);  // the only supplier
    emit form->details()->supplierBox()->activated(0);
    QCOMPARE(form->draft().supplierUid, QString());
    fillSyrup(form, S("5"), S("100"));
    QTest::mouseClick(chip(form->details()->paymentChips(), S("partial")), Qt::LeftButton);
    QVERIFY(form->details()->payableHint()->isVisible());
    // A part payment with no figure typed yet counts as nothing paid, so the whole 5 x 100 is
    // owed.
    QCOMPARE(form->details()->payableLabel()->text(), S("Rs 500"));
    QTest::mouseClick(form->details()->saveButton(), Qt::LeftButton);
    QCOMPARE(toast(), S("To keep a payable, pick the supplier."));
    // The supplier choice takes the focus, so the next keys choose one.
    QCOMPARE(QApplication::focusWidget(), form->details()->supplierBox());
    runQueued();
    QVERIFY(sent(S("POST")).isEmpty());
    // A refused save must not leave the form marked as saving, or the next press would be turned
    // away.
    QVERIFY(!form->draft().saving);
  }

  // On a narrow window the details are saved from a sheet: the arrow along its account chips
  // chooses the bank, and Tab on to "Save stock" and Enter save the stock, paid from the bank.
  void theNarrowSaveSheetByTheKeys() {
    PurchaseFormScreen* form = open(QString(), _supplier);
    // Typed while the window is wide. The resize after it shows that the line carries over to the
    // narrow form.
    fillSyrup(form, S("2"), S("100"));
    app->resize(QSize(420, 800));
    QVERIFY2(app->click(S("purchaseBarSave")), qPrintable(app->lastMiss()));
    PurchaseDetails* sheet = nullptr;
    QTRY_VERIFY((sheet = app->sheetContent<PurchaseDetails>()));
    QPushButton* cash = nullptr;
    // The accounts are loaded after the sheet opens, so the cash chip is looked up again on each
    // try until it exists, is visible and the row has settled.
    QTRY_VERIFY_WITH_TIMEOUT(sheet->accountChips()->settled() &&
                                 (cash = sheet->accountChips()->findChild<QPushButton*>(S("payAccount_1001"))) &&
                                 cash->isVisible(),
                             10000);
    cash->setFocus(Qt::TabFocusReason);
    // The arrow key both moves the focus to the bank's chip and chooses that account, without a
    // press of Space.
    QTest::keyClick(cash, Qt::Key_Right);
    QCOMPARE(QApplication::focusWidget()->objectName(), S("payAccount_1002"));
    QTRY_COMPARE(form->draft().accountCode, S("1002"));
    // At most 12 Tabs, so a chain that never reaches the button ends in a failed check and not in
    // an endless loop.
    for (int i = 0; i < 12 && QApplication::focusWidget()->objectName() != S("purchaseSave"); ++i)
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->objectName(), S("purchaseSave"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // The bank holds too little: the question comes first.
    QTRY_VERIFY_WITH_TIMEOUT(openConfirm() || purchases() == 1, 10000);
    // The save continues only after the question is answered. If the purchase is already stored
    // there is nothing to confirm.
    if (openConfirm()) QTest::mouseClick(openConfirm()->confirmButton(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(purchases(), 1, 10000);
    QCOMPARE(asStr(asMap(sent(S("POST")).first().value).value("account_code")), S("1002"));
  }

  void partPaymentAboveTheTotalCountsAsTheTotal() {
    PurchaseFormScreen* form = open();
    fillSyrup(form, S("5"), S("50"));
    QTest::mouseClick(chip(form->details()->paymentChips(), S("partial")), Qt::LeftButton);
    // The bill is 5 x 50 = 250, so 300 is 50 too much.
    typeInto(form->details()->paidField(), S("300"));
    QVERIFY(!form->details()->payableLabel()->isVisible());
    // The figure stays as typed, and the words under it say what is kept of it.
    QCOMPARE(form->details()->paidField()->text(), S("300"));
    QVERIFY(form->details()->paidKeptLabel()->isVisible());
    QCOMPARE(form->details()->paidKeptLabel()->text(), S("More than the bill: Rs 250 is kept, paid in full"));
    QVERIFY(form->details()->accountChips()->isVisible());
    // Cash is chosen by itself once the accounts have loaded. The save is pressed after that,
    // because it sends the account along.
    QTRY_COMPARE(form->draft().accountCode, S("1001"));
    QTest::mouseClick(form->details()->saveButton(), Qt::LeftButton);
    // Cash holds nothing yet: the question comes, and "Save anyway" saves.
    QTRY_VERIFY(openConfirm());
    QCOMPARE(openConfirm()->confirmButton()->text(), S("Save anyway"));
    QTest::mouseClick(openConfirm()->confirmButton(), Qt::LeftButton);
    QTRY_COMPARE(sent(S("POST")).size(), 1);
    const Row body = asMap(sent(S("POST")).first().value);
    // What is sent is the bill, not the 300 that was typed, so the purchase is never recorded as
    // paid above its total.
    QCOMPARE(asNum(body.value("paid")), 250.0);
    QCOMPARE(asStr(body.value("account_code")), S("1001"));
    QCOMPARE(asStr(body.value("method")), S("cash"));
    QTRY_COMPARE(purchases(), 1);
  }

  void aTypedBatchNumberIsTrimmed() {
    PurchaseFormScreen* form = open(QString(), _supplier);
    onCredit(form);
    fillSyrup(form, S("1"));
    PurchaseRow* r = row(form, S("Cough Syrup"));
    // Choosing a number of one's own brings up the field to type it in.
    chooseBatch(r, S("custom"));
    QVERIFY(r->batchNoField()->isVisible());
    typeInto(r->batchNoField(), S(" A-17 "));
    QTest::mouseClick(form->details()->saveButton(), Qt::LeftButton);
    QTRY_COMPARE(sent(S("POST")).size(), 1);
    const Row line = asMap(asList(asMap(sent(S("POST")).first().value).value("lines")).first());
    QCOMPARE(asStr(line.value("batch_no")), S("A-17"));
    // The trimmed number is also what the new batch is stored under, so a later search for it is
    // not defeated by a space.
    QTRY_COMPARE(Seed::count(S("SELECT COUNT(*) FROM batches WHERE batch_no = 'A-17'")), 1);
  }

  void twoQuickPressesStoreOnePurchase_data() {
    QTest::addColumn<bool>("question");
    QTest::newRow("on credit") << false;
    QTest::newRow("with the short-balance question open") << true;
  }
  void twoQuickPressesStoreOnePurchase() {
    QFETCH(bool, question);
    PurchaseFormScreen* form = open(QString(), _supplier);
    if (!question) onCredit(form);
    fillSyrup(form, S("2"));
    // Money is paid from an account here, so the test waits until one is chosen before it saves.
    if (question) QTRY_COMPARE(form->draft().accountCode, S("1001"));
    // The first save stays unfinished while the second is asked for, which is the situation of a
    // double press.
    QFuture<bool> first = form->save();
    QFuture<bool> second = form->save();
    // The second call is turned away at once: its result is already there and is false, while the
    // first goes on undisturbed.
    QVERIFY(second.isFinished() && !second.result());
    if (question) {
      QTRY_VERIFY(openConfirm());
      // A third press, made while the question is open, must not start another save or ask again.
      QTest::mouseClick(form->details()->saveButton(), Qt::LeftButton);
      QTest::mouseClick(openConfirm()->confirmButton(), Qt::LeftButton);
    }
    QVERIFY(finish(first));
    QVERIFY(first.result());
    runQueued();
    // One request and one stored purchase: the first count shows the form sent nothing twice, the
    // second that the database holds a single record.
    QCOMPARE(sent(S("POST")).size(), 1);
    QCOMPARE(purchases(), 1);
  }

  // Answering no ends the save with false, clears the saving state and the busy button, keeps the
  // typed quantity and sends nothing, so the user can change the purchase and try again.
  void declinedQuestionLeavesTheFormAsItWas() {
    PurchaseFormScreen* form = open(QString(), _supplier);
    fillSyrup(form, S("2"));
    QTRY_COMPARE(form->draft().accountCode, S("1001"));
    QFuture<bool> saving = form->save();
    QTRY_VERIFY(openConfirm());
    QTest::mouseClick(openConfirm()->cancelButton(), Qt::LeftButton);
    QVERIFY(finish(saving));
    QVERIFY(!saving.result());
    QVERIFY(!form->draft().saving);
    QVERIFY(!form->details()->saveButton()->busy());
    QCOMPARE(row(form, S("Cough Syrup"))->qtyField()->text(), S("2"));
    QVERIFY(sent(S("POST")).isEmpty());
  }

  // The order is by need: out of stock first, then low, then enough in stock, and the shared list
  // last. Names sort within each group without regard to case, so "alpha" comes before "Beta", and
  // the letters a to e in the names work against a plain sort by name.
  void rankOrder() {
    Seed::medicine(S("d out"), 5);
    const QString low = Seed::medicine(S("c low"), 5);
    // 3 in stock counts as low, while the 50 of "b normal" does not.
    Seed::batch(low, 3, Seed::day(100));
    const QString normal = Seed::medicine(S("b normal"), 5);
    Seed::batch(normal, 50, Seed::day(100));
    // A medicine known from the shared list alone, not one the shop keeps itself. Its name would
    // come first by the alphabet, yet it stands last.
    Seed::catalogMedicine(S("cat1"), S("a shared"));
    Seed::medicine(S("Beta"), 5);
    Seed::medicine(S("alpha"), 5);
    // Stock past its expiry is no stock to buy against.
    const QString lapsed = Seed::medicine(S("e lapsed"), 5);
    Seed::batch(lapsed, 30, Seed::day(-10));
    PurchaseFormScreen* form = open();
    // Nine rows may not fit in the view, and rows out of view are not built, so the list is
    // scrolled to its end first.
    showAll(form);
    QCOMPARE(names(form->shownRows()), (QStringList{"alpha", "Beta", "d out", "e lapsed", "c low", "b normal",
                                                    "Cough Syrup", "Panadol", "a shared"}));
    QCOMPARE(row(form, S("e lapsed"))->stockLabel()->text(), S("Out of stock"));
    QCOMPARE(row(form, S("a shared"))->stockLabel()->text(), S("Shared list"));
    QCOMPARE(row(form, S("d out"))->stockLabel()->text(), S("Out of stock"));
    // The 500 tablets are shown in the buying level, 500 / 100 = 5. The syrup has one level and
    // shows the bare count, followed by its generic name.
    QCOMPARE(row(form, S("Panadol"))->stockLabel()->text(), S("5 Box in stock"));
    QCOMPARE(row(form, S("Cough Syrup"))->stockLabel()->text(), QStringLiteral("40 in stock · Dextromethorphan"));
  }

  void defaultSupplier_data() {
    QTest::addColumn<int>("suppliers");
    QTest::addColumn<bool>("given");
    QTest::addColumn<QString>("chosen");
    // With a single supplier there is nothing to choose between, so no earlier purchase is needed.
    QTest::newRow("the only supplier") << 1 << false << "Karachi Traders";
    QTest::newRow("the newest purchase's supplier") << 3 << false << "Lahore Pharma";
    // A purchase from Lahore Pharma exists in this row too, and the supplier handed to the form
    // still wins over it.
    QTest::newRow("the caller's supplier stays") << 3 << true << "Karachi Traders";
  }
  void defaultSupplier() {
    QFETCH(int, suppliers);
    QFETCH(bool, given);
    QFETCH(QString, chosen);
    if (suppliers > 1) {
      const QString lahore = Seed::supplier(S("Lahore Pharma"));
      Seed::supplier(S("Quetta Medical"));
      // The purchase is stored directly through the repository, so it is there before the form
      // opens and looks for the newest one.
      AppDb::call([&] {
        return Repo::createPurchase(Row{{"supplier_uid", lahore},
                                        {"paid", 0},
                                        {"lines", QVariantList{Row{{"medicine_uid", _syrup}, {"qty", 1}, {"cost", 1}}}}});
      });
    }
    PurchaseFormScreen* form = open(QString(), given ? _supplier : QString());
    // The default is filled in after the form has opened, so the test waits for the box to show
    // it.
    QTRY_COMPARE(form->details()->supplierBox()->currentText(), chosen);
  }

  void aNewSupplierJoinsInNameOrderAndIsChosen() {
    Seed::supplier(S("gamma"));
    Seed::supplier(S("Beta"));
    PurchaseFormScreen* form = open();
    QTest::mouseClick(form->details()->newSupplierButton(), Qt::LeftButton);
    RecordSheet* sheet = nullptr;
    // The sheet opens after the click has been handled, so it is looked for until it is there.
    QTRY_VERIFY((sheet = app->sheetContent<RecordSheet>()));
    auto* name = qobject_cast<QLineEdit*>(sheet->input(S("name")));
    QVERIFY(name);
    QTest::keyClicks(name, S("alpha"));
    QTest::keyClicks(qobject_cast<QLineEdit*>(sheet->input(S("phone"))), S("0300-1234567"));
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    QTRY_COMPARE(form->details()->supplierBox()->currentText(), S("alpha"));
    QStringList shown;
    for (int i = 0; i < form->details()->supplierBox()->count(); ++i) shown << form->details()->supplierBox()->itemText(i);
    // "alpha" is placed among the others without regard to case, and "No supplier" keeps the first
    // place whatever the names are.
    QCOMPARE(shown, (QStringList{"No supplier", "alpha", "Beta", "gamma", "Karachi Traders"}));
  }

  void batchDataIsAskedOncePerLine() {
    PurchaseFormScreen* form = open();
    PurchaseRow* r = row(form, S("Cough Syrup"));
    // The line is entered twice and its batch box opened as well. Each of these could ask for the
    // batches, and together they may ask only once.
    for (int i = 0; i < 2; ++i) {
      form->searchField()->edit()->setFocus(Qt::OtherFocusReason);
      r->qtyField()->setFocus(Qt::OtherFocusReason);
    }
    r->batchBox()->showPopup();
    r->batchBox()->hidePopup();
    QTRY_COMPARE(r->batchBox()->itemText(0), S("New batch 001"));
    // The two paths are counted apart, since a line makes one request for the next batch number
    // and one for the previous batches.
    QCOMPARE(sent(S("GET"), S("/next-batch")).size(), 1);
    QCOMPARE(sent(S("GET"), S("/batches")).size(), 1);
    // Three entries: the new batch, the previous one and the choice to type a number.
    QTRY_COMPARE(r->batchBox()->count(), 3);
    QCOMPARE(r->batchBox()->itemText(1), QStringLiteral("Previous: S1 · exp 11 Apr 2026 · 40 left · Rs 125"));
  }

  // A previous batch is offered with the price it sells at itself, none when it has none: never
  // the medicine's own price standing in for it, before the line is chosen or after.
  void previousBatchesShowTheirOwnPrice_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("label");
    // 125 is the batch's price; the medicine's own is 120, so a mix-up would show.
    QTest::newRow("a price of its own") << "Cough Syrup" << "Previous: S1 · exp 11 Apr 2026 · 40 left · Rs 125";
    // This batch was seeded with a price of 0, so the label ends after the quantity, although the
    // medicine itself sells at 0.32.
    QTest::newRow("none of its own") << "Panadol" << "Previous: B1 · exp 01 Jan 2026 · 5 Box left";
  }
  void previousBatchesShowTheirOwnPrice() {
    QFETCH(QString, name);
    QFETCH(QString, label);
    PurchaseFormScreen* form = open();
    PurchaseRow* r = row(form, name);
    QVERIFY(r);
    const auto previous = [r] {
      QStringList out;
      for (int i = 0; i < r->batchBox()->count(); ++i)
        if (r->batchBox()->itemText(i).startsWith(S("Previous"))) out << r->batchBox()->itemText(i);
      return out;
    };
    // Before the line is chosen the box may hold no previous batch at all. If it does show one,
    // its label must already be right.
    for (const QString& shown : previous()) QCOMPARE(shown, label);
    // Entering the quantity field makes the line ask for its batches, and the label must read the
    // same once they have arrived.
    r->qtyField()->setFocus(Qt::OtherFocusReason);
    QTRY_COMPARE(previous(), QStringList{label});
  }

  // The layout switches from wide to narrow and back twice, and the typed line has to survive each
  // switch, since the rows may be built anew for the new width.
  void narrowSavesFromTheSheetAndKeepsValuesAcrossResizes() {
    PurchaseFormScreen* form = open(QString(), _supplier);
    QVERIFY(form->wide());
    fillSyrup(form, S("3"), S("40"));
    app->resize(QSize(420, 600));
    QTRY_VERIFY(!form->wide());
    QCOMPARE(row(form, S("Cough Syrup"))->qtyField()->text(), S("3"));
    QCOMPARE(form->barCount()->text(), S("1 item"));
    // 3 x 40. The bar sums up the purchase because the details column is not shown at this width.
    QCOMPARE(form->barTotal()->text(), S("Rs 120"));
    QVERIFY(form->barSave()->isEnabled());
    app->resize(QSize(1366, 820));
    QTRY_VERIFY(form->wide());
    QCOMPARE(row(form, S("Cough Syrup"))->costField()->text(), S("40"));
    app->resize(QSize(420, 600));
    QTRY_VERIFY(!form->wide());
    QPointer<PurchaseFormScreen> shownForm(form);
    QTest::mouseClick(form->barSave(), Qt::LeftButton);
    QTRY_VERIFY(form->sheetDetails() && form->sheetDetails()->isVisible());
    PurchaseDetails* sheet = form->sheetDetails();
    // From here on the sheet's own chips and button are used, not those of the wide column.
    QTest::mouseClick(chip(sheet->paymentChips(), S("credit")), Qt::LeftButton);
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    QTRY_COMPARE(purchases(), 1);
    QTRY_VERIFY(gone(shownForm));
  }

  // The narrow save sheet keeps every way of paying inside its edges and cuts a long supplier's
  // name with an ellipsis, in both languages.
  void narrowSheetShowsItsChoicesWhole_data() {
    QTest::addColumn<QString>("lang");
    QTest::newRow("English") << "en";
    QTest::newRow("Roman Urdu") << "ur";
  }
  void narrowSheetShowsItsChoicesWhole() {
    QFETCH(QString, lang);
    // Longer than the sheet is wide, so that it has to be cut.
    const QString name = S("Karachi Medical Traders and Distributors (Private) Limited, Saddar");
    const QString supplier = Seed::supplier(name);
    app->resize(QSize(420, 600));
    // The language is set and waited for before the form opens, so the texts are in that language
    // when the sheet is measured.
    Lang::instance().set(lang).waitForFinished();
    PurchaseFormScreen* form = open(QString(), supplier);
    QTRY_VERIFY(!form->wide());
    fillSyrup(form, S("3"), S("40"));
    QTest::mouseClick(form->barSave(), Qt::LeftButton);
    QTRY_VERIFY(form->sheetDetails() && form->sheetDetails()->isVisible());
    PurchaseDetails* sheet = form->sheetDetails();
    runQueued();
    // The box still holds the whole name. Only the text it draws is shortened, and the next check
    // looks for the ellipsis at its end.
    QCOMPARE(sheet->supplierBox()->currentText(), name);
    auto* box = qobject_cast<ElideCombo*>(sheet->supplierBox());
    QVERIFY(box);
    QVERIFY2(box->shownText().endsWith(QChar(0x2026)), qPrintable(box->shownText()));
    // Both rectangles are brought to window coordinates, as positions inside different parents
    // cannot be compared.
    const QRect sheetRect(sheet->mapTo(sheet->window(), QPoint()), sheet->size());
    const QRect boxRect(box->mapTo(box->window(), QPoint()), box->size());
    QVERIFY(sheetRect.left() <= boxRect.left() && boxRect.right() <= sheetRect.right());
    FilterChipsRow* chips = sheet->paymentChips();
    // The chips must not need sideways scrolling to be seen; they go on to a second line when they
    // do not fit on one.
    QVERIFY(!chips->horizontalScrollBar()->isVisible());
    for (QPushButton* c : chips->chips()) {
      // Each chip is measured twice: against its own row's view, which could cut it, and against
      // the edges of the sheet.
      const QRect inRow(c->mapTo(chips->viewport(), QPoint()), c->size());
      QVERIFY2(chips->viewport()->rect().contains(inRow), qPrintable(c->text()));
      const QRect inWindow(c->mapTo(c->window(), QPoint()), c->size());
      QVERIFY2(sheetRect.left() <= inWindow.left() && inWindow.right() <= sheetRect.right(), qPrintable(c->text()));
    }
    // The chips on two lines still choose.
    QTest::mouseClick(chip(chips, S("credit")), Qt::LeftButton);
    QCOMPARE(form->draft().payment, S("credit"));
  }

  void searchFilters_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("part of a name in any case") << "PANA" << QStringList{"Panadol"};
    QTest::newRow("a whole strip barcode") << "8960010" << QStringList{"Panadol"};
    // A barcode has to match as a whole. "8960" begins all three of Panadol's codes and still
    // finds nothing.
    QTest::newRow("half a barcode") << "8960" << QStringList{};
    QTest::newRow("nothing typed") << "" << QStringList{"Cough Syrup", "Panadol"};
  }
  void searchFilters() {
    QFETCH(QString, text);
    QFETCH(QStringList, shown);
    PurchaseFormScreen* form = open();
    typeInto(form->searchField()->edit(), text);
    QTRY_COMPARE(names(form->shownRows()), shown);
    // A search without a result shows the empty state and not a blank list.
    if (shown.isEmpty()) QTRY_VERIFY(form->emptyAll()->isVisible());
  }

  // Typed quickly, the search lists what the last text finds and nothing an older text found,
  // however its answers come back; Enter straight after the keys goes on at the first line the
  // last text finds.
  void typedQuicklyTheLastTextIsListed() {
    PurchaseFormScreen* form = open();
    QLineEdit* search = form->searchField()->edit();
    typeInto(search, S("Cough"));
    QTRY_COMPARE(names(form->shownRows()), QStringList{S("Cough Syrup")});
    // The second text is typed without waiting for the first one's result, so an answer for "Syr"
    // may still be on its way when "Pana" is looked up.
    typeInto(search, S("Syr"));
    typeInto(search, S("Pana"));
    QTRY_COMPARE(names(form->shownRows()), QStringList{S("Panadol")});
    // Waits longer than the search box holds back its typing, so an outdated answer would have had
    // time to replace the list.
    QTest::qWait(form->searchField()->debounceMs() + 100);
    runQueued();
    QCOMPARE(names(form->shownRows()), QStringList{S("Panadol")});

    typeInto(search, S("cough"));
    QTest::keyClick(search, Qt::Key_Return);
    // Compared without waiting: Enter must bring the list up to date at once and not leave it to
    // the delay, or it would act on the previous result.
    QCOMPARE(names(form->shownRows()), QStringList{S("Cough Syrup")});
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(row(form, S("Cough Syrup"))->qtyField()));
    runQueued();
    QCOMPARE(names(form->shownRows()), QStringList{S("Cough Syrup")});
  }

  void openedForAMedicine() {
    // An inactive medicine is not part of the list the form loads.
    const QString hidden = Seed::medicine(S("Old Tonic"), 80, {{"active", 0}});
    PurchaseFormScreen* form = open(_syrup);
    QCOMPARE(form->searchField()->text(), S("Cough Syrup"));
    QCOMPARE(names(form->shownRows()), QStringList{S("Cough Syrup")});
    // Back, as Alt+Left goes back from a form with nothing typed.
    QPointer<PurchaseFormScreen> first(form);
    // Nothing has been typed in the lines, so the form closes without a question and the second
    // one can be opened.
    app->key(Qt::Key_Left, Qt::AltModifier);
    QTRY_VERIFY(gone(first));
    // A medicine the list does not offer is asked for on its own and comes first.
    form = open(hidden);
    QCOMPARE(asStr(asMap(form->medicines()->value(0)).value("uid")), hidden);
    // The medicine is fetched by its uid with a single request and then put at the front of the
    // list.
    QCOMPARE(sent(S("GET"), S("/medicines/") + hidden).size(), 1);
    QCOMPARE(form->searchField()->text(), S("Old Tonic"));
    QCOMPARE(names(form->shownRows()), QStringList{S("Old Tonic")});
  }

  // The list builds the rows in view and a little beyond, and more as the person scrolls down,
  // at both widths.
  void rowsAreBuiltAsTheyComeIntoView_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("wide") << QSize(1366, 820);
    QTest::newRow("narrow") << QSize(420, 600);
  }
  void rowsAreBuiltAsTheyComeIntoView() {
    QFETCH(QSize, size);
    app->resize(size);
    // Thirty medicines and the two seeded ones make 32 rows, far more than fit at either width.
    for (int i = 0; i < 30; ++i) Seed::medicine(S("Med %1").arg(i, 2, 10, QLatin1Char('0')), 5);
    PurchaseFormScreen* form = open();
    QWidget* viewport = form->listScroll()->viewport();
    // The view is filled, and no more is built while nothing moves.
    QTRY_VERIFY(!form->shownRows().isEmpty() &&
                form->shownRows().last()->mapTo(viewport, QPoint(0, form->shownRows().last()->height())).y() >=
                    viewport->height());
    // A short pause with no scrolling gives the list the chance to go on building, which it must
    // not do.
    QTest::qWait(100);
    const qsizetype built = form->shownRows().size();
    // Fewer than half of the 32 rows. The exact number depends on the row height, so only a limit
    // is checked.
    QVERIFY2(built < 16, qPrintable(QString::number(built)));
    QVERIFY(form->loadingMore()->isVisible());
    showAll(form);
    QCOMPARE(form->shownRows().size(), 32);
  }

  // Goes the whole way round: a code that matches nothing, "Add" on the toast, the medicine form
  // with the code filled in, and back to the same purchase form with the new medicine found.
  void addingAnUnknownCodeMakesTheMedicine() {
    PurchaseFormScreen* form = open();
    typeInto(form->searchField()->edit(), S("8965555"));
    QTest::keyClick(form->searchField()->edit(), Qt::Key_Return);
    QCOMPARE(toastAction(), S("Add"));
    QTest::mouseClick(toastButton(), Qt::LeftButton);
    MedicineFormScreen* medicine = nullptr;
    QTRY_VERIFY((medicine = qobject_cast<MedicineFormScreen*>(app->pageOverShell())));
    // The code arrives as the barcode and the name stays empty, so a number does not become a
    // medicine's name by mistake.
    QCOMPARE(asStr(medicine->body().value("sku")), S("8965555"));
    QCOMPARE(medicine->nameEdit()->text(), QString());
    typeInto(medicine->nameEdit(), S("Zinc Drops"));
    typeInto(medicine->prices()->priceEdit(), S("45"));
    medicine->save();
    // The same form object must come back, since a new one would have lost lines already typed.
    QTRY_COMPARE(app->pageOverShell(), static_cast<QWidget*>(form));
    QTRY_COMPARE(names(form->shownRows()), QStringList{S("Zinc Drops")});
    // The new medicine is first in the form's own list as well, not merely the one row the search
    // shows.
    QCOMPARE(asStr(asMap(form->medicines()->first()).value("name")), S("Zinc Drops"));
    QCOMPARE(form->searchField()->text(), S("Zinc Drops"));
  }

  // 'Add "<code>" as new medicine' under a search that found nothing takes a code entered that
  // matched nothing, or a text of digits alone, as the new medicine's barcode; any other text
  // as its name.
  void addAsNewTakesACodeAsTheBarcode_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("enter");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("barcode");
    QTest::newRow("a scanned code") << "1234567890128" << true << "" << "1234567890128";
    // Letters look like a name while typing; it is Enter, as a scanner sends it, that makes this
    // text a code.
    QTest::newRow("a code of letters entered") << "AB-44017" << true << "" << "AB-44017";
    // Digits alone are taken as a barcode even without Enter.
    QTest::newRow("digits typed") << "8965555" << false << "" << "8965555";
    QTest::newRow("a name typed") << "Zinc Drops" << false << "Zinc Drops" << "";
  }
  void addAsNewTakesACodeAsTheBarcode() {
    QFETCH(QString, typed);
    QFETCH(bool, enter);
    QFETCH(QString, name);
    QFETCH(QString, barcode);
    PurchaseFormScreen* form = open();
    typeInto(form->searchField()->edit(), typed);
    if (enter) QTest::keyClick(form->searchField()->edit(), Qt::Key_Return);
    // The choice to add belongs to an empty result, so the test waits for the list to be empty
    // before it clicks.
    QTRY_COMPARE(form->shownRows().size(), 0);
    QVERIFY2(app->click(S("purchaseAddAsNew")), qPrintable(app->lastMiss()));
    MedicineFormScreen* medicine = nullptr;
    QTRY_VERIFY((medicine = qobject_cast<MedicineFormScreen*>(app->pageOverShell())));
    QCOMPARE(medicine->nameEdit()->text(), name);
    QCOMPARE(asStr(medicine->body().value("sku")), barcode);
  }

  // With no quantity typed there is nothing to save, so the bar counts no items, its button is
  // disabled and the form can name the reason.
  void narrowBarWaitsForAQuantity() {
    app->resize(QSize(420, 600));
    PurchaseFormScreen* form = open();
    QTRY_VERIFY(!form->wide());
    QCOMPARE(form->barCount()->text(), S("0 items"));
    QVERIFY(!form->barSave()->isEnabled());
    QCOMPARE(form->problem(), S("Type the quantity on the medicines you received."));
  }

  void noTextIsCut() {
    PurchaseFormScreen* form = open(QString(), _supplier);
    PurchaseRow* r = row(form, S("Panadol"));
    typeInto(r->qtyField(), S("2"));
    // The batch has a number, an expiry, a quantity and a price, which gives the batch box a long
    // label to fit.
    r->line()->batches = {Row{{"uid", "b"}, {"batch_no", "004"}, {"expiry", "2026-06-30"}, {"qty", 120}, {"price", 6}}};
    r->sync();
    chooseBatch(r, S("b"));
    fillSyrup(form, S("1"));
    // Looks through the whole window, so the rows, the details and the frame around them are
    // checked together with both lines filled in.
    CHECK_NO_CLIPPED_TEXT(app->window());
  }
};

// Widgets need a full application object, so this runner starts one, unlike the runner for the
// line's arithmetic.
QTEST_MAIN(TstPurchaseForm)
#include "tst_purchase_form.moc"
