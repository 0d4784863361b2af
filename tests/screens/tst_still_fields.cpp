// The forms in the program's window keep every field, drop-down and button where it stands while
// their messages come and go: a wrong figure typed, a save refused, a hint or a line that follows
// the figures, and each mended again. The look check records the place of every control a person
// points at before, and names each that stands elsewhere after, at 1366 x 820 and 420 x 600.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <functional>
#include <memory>

#include "screens/account/register_screen.h"
#include "screens/account/reset_password_screen.h"
#include "screens/accounts/account_dialog.h"
#include "screens/accounts/account_picker.h"
#include "screens/accounts/loan_dialog.h"
#include "screens/accounts/voucher_dialog.h"
#include "screens/purchases/purchase_details.h"
#include "screens/purchases/purchase_form_screen.h"
#include "screens/purchases/purchase_row.h"
#include "screens/settings/settings_screen.h"
#include "screens/settings/staff_screen.h"
#include "screens/shared/password_form.h"
#include "screens/stock/batch_actions.h"
#include "screens/settings/staff_sheet.h"
#include "screens/shared/customer_sheet.h"
#include "screens/shared/record_sheet.h"
#include "screens/stock/medicine_form_screen.h"
#include "screens/stock/medicine_price_row.h"
#include "support/app_window.h"
#include "support/future_wait.h"
#include "support/look_check.h"
#include "support/seed.h"
#include "widgets/buttons/busy_button.h"
#include "widgets/feedback/live_view.h"
#include "widgets/forms/code_field.h"
#include "widgets/forms/field_box.h"
#include "widgets/forms/field_error.h"
#include "widgets/forms/password_field.h"
#include "widgets/forms/search_field.h"
#include "widgets/paging/paged_view.h"

namespace {
// The document's literals hold names, messages and object names; reading them as UTF-8 lets the
// messages be compared exactly with what the forms show.
QString S(const char* s) { return QString::fromUtf8(s); }

// Types text into a field as a person does: the field clicked into view first, what it held
// selected, then the keys.
void typeInto(QLineEdit* e, const QString& text) {
  // QVERIFY returns from this helper only, so a field that is null or hidden marks the test as
  // failed while the caller runs on. stayStill looks for that mark after each step.
  QVERIFY(e && e->isVisible());
  e->setFocus(Qt::MouseFocusReason);
  e->selectAll();
  // With the old text selected, the first key typed replaces it. An empty text would send no keys
  // and leave the old figure standing, so Backspace deletes the selection instead.
  if (text.isEmpty()) QTest::keyClick(e, Qt::Key_Backspace);
  else QTest::keyClicks(e, text);
}

void press(QAbstractButton* b) {
  // A click on a disabled button does nothing and would let a step pass without its save, so the
  // button must be shown and enabled before it is pressed.
  QVERIFY(b && b->isVisible() && b->isEnabled());
  QTest::mouseClick(b, Qt::LeftButton);
}

// One thing a person does to a form, named for the failure message.
struct Step {
  QString name;
  // The steps below capture the test's locals by reference. That holds because stayStill runs them
  // all before it returns; a Step must not be kept longer than the method that made it.
  std::function<void()> act;
};
}  // namespace

// Each test method builds its own AppWindow in `app`, brings one form or list to a steady state,
// and hands stayStill a list of steps to take on it. The `_data` methods supply the form and
// window size for each run, and cleanup closes what is left open and drops the window, so no run
// sees another's state. Controls must have finished loading before stayStill is called, since it
// takes the places it finds then as the right ones.
class TstStillFields : public QObject {
  Q_OBJECT
  std::unique_ptr<AppWindow> app;

  // Records every control's place, then takes the steps one by one: after each, every control
  // still shown stands where it stood at the start.
  void stayStill(const QList<Step>& steps) {
    // The places are recorded once and every step is compared with them, not with the step before.
    // A control pushed down by a message in step 2 and still down in step 3 is therefore named
    // under both.
    const ControlPlaces before = controlPlaces(app->window());
    // With no controls recorded there would be nothing to compare, and the test would pass without
    // having checked a thing.
    QVERIFY(!before.keys.isEmpty());
    QStringList faults;
    for (const Step& s : steps) {
      s.act();
      // A failed check inside a step leaves only that step's lambda. Without this return the later
      // steps would run on a form that is not in the state they expect, and bury the first failure
      // under others.
      if (QTest::currentTestFailed()) return;
      for (const QString& f : movedControls(before, app->window())) faults << s.name + S(": ") + f;
    }
    // Every place named, not only as much as a failure's message holds.
    for (const QString& f : faults) qWarning().noquote() << f;
    // The count is of entries, not of different controls: one button out of place after three
    // steps counts as three. With no faults, value(0) gives an empty string rather than reading
    // past the list.
    QVERIFY2(faults.isEmpty(), qPrintable(S("%1 controls moved, the first: %2").arg(faults.size()).arg(faults.value(0))));
  }


  // Waits till the page's live parts have loaded.
  void settle(QWidget* page) {
    // Work already queued is let through first, so a load it starts is under way by the time the
    // views are asked whether they are loading.
    runQueued();
    for (LiveView* l : page->findChildren<LiveView*>()) QTRY_VERIFY_WITH_TIMEOUT(!l->view()->loading(), 10000);
    // A paged view that has not yet asked for its first page is not loading either, so a result is
    // required as well.
    for (PagedView* p : page->findChildren<PagedView*>())
      QTRY_VERIFY_WITH_TIMEOUT(!p->loading() && p->result(), 10000);
    // What the finished loads queued in their turn is run too, so the page is laid out before
    // anyone records places on it.
    runQueued();
  }

  // The dialog of type T that the button named `button` opens on the page of `id`, once the
  // page's lists are in; none when the page, the button or the dialog does not come.
  template <typename T>
  T* dialogFrom(PageId id, const QString& button) {
    // Each miss gives back nullptr and no failure of its own. The callers check the pointer and
    // print the window's lastMiss, which tells which part was not found.
    QWidget* page = app->open(id);
    if (!page) return nullptr;
    settle(page);
    if (!app->click(button)) return nullptr;
    return app->waitForDialog<T>();
  }

private slots:
  void cleanup() {
    // Runs after every data row, failed ones included. Most steps end with their dialog still
    // open, so it is rejected here, before the window under it goes.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) d->done(QDialog::Rejected);
    // Closing a dialog may leave work in the queue; it is run while the window still exists, and
    // only then is the window destroyed.
    runQueued();
    app.reset();
  }

  void formsKeepTheirFields_data() {
    QTest::addColumn<QString>("form");
    QTest::addColumn<QSize>("size");
    // Thirteen forms at two sizes make 26 rows. The names are also the keys the test branches on:
    // expense, transfer and journal have no branch of their own and fall to the last one, so a new
    // name without a branch would be taken for a voucher.
    for (const char* form : {"add stock", "medicine", "staff", "expense", "transfer", "journal", "new customer",
                             "supplier", "account", "loan", "loan pay back", "count", "password"})
      for (const QSize size : {QSize(1366, 820), QSize(420, 600)})
        QTest::addRow("%s, %dpx", form, size.width()) << S(form) << size;
  }
  void formsKeepTheirFields() {
    QFETCH(QString, form);
    QFETCH(QSize, size);
    // These eight forms run in online mode on seeded books and wait for a sync; the other five run
    // offline on what Seed puts in. A new form that needs the books has to be named here.
    const bool online = form == QLatin1String("staff") || form == QLatin1String("expense") ||
                        form == QLatin1String("transfer") || form == QLatin1String("journal") ||
                        form == QLatin1String("account") || form == QLatin1String("loan") ||
                        form == QLatin1String("loan pay back") || form == QLatin1String("password");
    app = std::make_unique<AppWindow>(size, online ? S("online") : S("offline"), QDate(2026, 3, 2));
    // The books are put in the service before the sign-in, so the sync waited for below can bring
    // them.
    if (online) app->service().seedBooks();
    QVERIFY2(app->signIn(), qPrintable(app->lastMiss()));
    if (online) QVERIFY(app->waitForSync());

    if (form == QLatin1String("add stock")) {
      // Two kinds of row are wanted: Panadol, with a pack of 100 and a strip of 10, and Cough
      // Syrup, with the one unit Bottle. The steps type into both.
      Seed::medicine(S("Panadol"), 0.32,
                     {{"pack_unit", "Box"}, {"pack_size", 100}, {"strip_unit", "Strip"}, {"strip_size", 10},
                      {"buy_unit", "pack"}, {"cost", 0.25}});
      Seed::medicine(S("Cough Syrup"), 120, {{"unit", "Bottle"}, {"cost", 90}});
      auto* f = app->open<PurchaseFormScreen>(PageId::newPurchase);
      QVERIFY2(f, qPrintable(app->lastMiss()));
      // The list is waited for before the rows are counted, and both rows must stand before any
      // place is recorded.
      QTRY_VERIFY(f->medicines().has_value());
      QTRY_COMPARE(f->shownRows().size(), 2);
      PurchaseRow *syrup = nullptr, *boxed = nullptr;
      // The rows are told apart by medicine name, so the order the form shows them in does not
      // matter. Had both carried the same name, one pointer would stay null and the check below
      // would stop the test.
      for (PurchaseRow* r : f->shownRows())
        if (asStr(r->medicine().value("name")) == QLatin1String("Panadol")) boxed = r;
        else syrup = r;
      QVERIFY(boxed && syrup);
      stayStill({
          {S("a quantity refused"), [&] {
             typeInto(syrup->qtyField(), S("2,5"));
             // Waiting for the words proves that the message did come. Otherwise the step could
             // pass simply because nothing had appeared that could move a control.
             QTRY_VERIFY(!syrup->figureWords()->message().isEmpty());
           }},
          {S("the quantity mended, the line included"), [&] { typeInto(syrup->qtyField(), S("5")); }},
          {S("a cost refused"), [&] { typeInto(syrup->costField(), S("9x")); }},
          {S("the cost mended"), [&] { typeInto(syrup->costField(), S("90")); }},
          {S("boxes counted"), [&] { typeInto(boxed->qtyField(), S("2")); }},
          {S("boxes refused"), [&] { typeInto(boxed->qtyField(), S("-2")); }},
          {S("boxes taken away"), [&] { typeInto(boxed->qtyField(), QString()); }},
          {S("a first supplier added"), [&] {
             // On a narrow window the details are in a sheet of their own, not on the page.
             auto* note = app->find<QLabel>(S("purchaseNoSuppliers"));
             // This leaves the step, not the test: where the note is not on the page no supplier
             // is added, and the places are compared all the same.
             if (!note || !note->isVisible()) return;
             QVERIFY2(app->click(S("purchaseNewSupplier")), qPrintable(app->lastMiss()));
             RecordSheet* sheet = nullptr;
             QTRY_VERIFY((sheet = app->sheetContent<RecordSheet>()));
             typeInto(qobject_cast<QLineEdit*>(sheet->input(S("name"))), S("Karachi Traders"));
             typeInto(qobject_cast<QLineEdit*>(sheet->input(S("phone"))), S("0300-7654321"));
             press(sheet->saveButton());
             // The save ends some time after the press, and the sheet's closing is the sign that
             // it was accepted. If it stays open, the toast's text goes into the failure message.
             QTRY_VERIFY2(!app->sheetContent<RecordSheet>(), qPrintable(app->toastText()));
             // The supplier is in only once the page has taken it up. Comparing before the note
             // goes would miss the very change this step is about.
             QTRY_VERIFY(!note->isVisible());
           }},
      });
    } else if (form == QLatin1String("medicine")) {
      auto* f = app->open<MedicineFormScreen>(PageId::newMedicine);
      QVERIFY2(f, qPrintable(app->lastMiss()));
      // The categories are loaded to the end before the places are recorded, so a late arrival
      // cannot be mistaken for a control moved by a message.
      QVERIFY(finish(f->loadCategories()));
      QLineEdit* opening = f->openQty(S("unit"));
      QVERIFY(opening);
      stayStill({
          {S("a price above the cap"), [&] {
             // Twenty thousand million lies above the cap and brings the error on while typing,
             // with no save pressed; the next step's 20 lies below it.
             typeInto(f->prices()->priceEdit(), S("20000000000"));
             QTRY_VERIFY(!f->prices()->priceBox()->error().isEmpty());
           }},
          {S("the price mended"), [&] { typeInto(f->prices()->priceEdit(), S("20")); }},
          {S("an opening count refused"), [&] {
             typeInto(opening, S("2,5"));
             QTRY_VERIFY(!f->openQtyBox(S("unit"))->error().isEmpty());
           }},
          {S("the count mended"), [&] { typeInto(opening, S("25")); }},
          {S("a save refused"), [&] { press(f->saveButton()); }},
          {S("the name typed"), [&] { typeInto(f->nameEdit(), S("Brufen")); }},
      });
    } else if (form == QLatin1String("staff")) {
      auto* page = app->open<StaffScreen>(PageId::team);
      QVERIFY2(page, qPrintable(app->lastMiss()));
      QTRY_VERIFY(page->view()->hasData());
      // The page offers one of two buttons for the same sheet: addPerson is used when it is there,
      // staffFab otherwise.
      QVERIFY2(app->click(app->button(S("addPerson")) ? S("addPerson") : S("staffFab")), qPrintable(app->lastMiss()));
      StaffSheet* sheet = nullptr;
      QTRY_VERIFY((sheet = app->sheetContent<StaffSheet>()));
      stayStill({
          {S("a save refused"), [&] {
             press(app->button(S("staffSave")));
             QTRY_VERIFY(!sheet->nameBox()->error().isEmpty());
           }},
          {S("a name typed"), [&] { typeInto(sheet->nameEdit(), S("Hina Ali")); }},
          {S("a wrong address"), [&] {
             typeInto(sheet->emailEdit(), S("hina@"));
             press(app->button(S("staffSave")));
           }},
          {S("the address mended"), [&] { typeInto(sheet->emailEdit(), S("hina@shifa.pk")); }},
          {S("a short password"), [&] {
             typeInto(sheet->passwordField()->edit(), S("abc"));
             press(app->button(S("staffSave")));
           }},
      });
    } else if (form == QLatin1String("new customer")) {
      // This customer holds the number that a later step types for Sana, which is what gets that
      // save refused as a duplicate.
      Seed::customer(S("Bilal"), S("0300 1234567"));
      (void)addCustomerQuick(app->topPage());
      auto* d = app->waitForDialog<NewCustomerDialog>();
      QVERIFY(d);
      stayStill({
          {S("a save refused"), [&] {
             press(d->saveButton());
             // A missing name is refused at once, so the message is compared straight after the
             // press, without a wait.
             QCOMPARE(d->error(), S("Enter a name"));
           }},
          {S("a name typed"), [&] { typeInto(d->nameEdit(), S("Sana")); }},
          {S("a phone typed"), [&] { typeInto(d->phoneEdit(), S("0300 1234567")); }},
          {S("a taken phone refused"), [&] {
             press(d->saveButton());
             // Unlike the missing name, a taken number is found only after some work. The dialog
             // is busy till then, and its error is read once that is over.
             QTRY_VERIFY(!d->busy());
             QCOMPARE(d->error(), S("A customer with this phone number already exists"));
           }},
          {S("the phone mended"), [&] { typeInto(d->phoneEdit(), S("0300 7654321")); }},
      });
    } else if (form == QLatin1String("supplier")) {
      QVERIFY2(app->open(PageId::suppliers), qPrintable(app->lastMiss()));
      QVERIFY2(app->click(app->button(S("addSupplier")) ? S("addSupplier") : S("addSupplierFloating")),
               qPrintable(app->lastMiss()));
      RecordSheet* sheet = nullptr;
      QTRY_VERIFY((sheet = app->sheetContent<RecordSheet>()));
      // A key whose input is missing or is not a line edit gives a null pointer here, which
      // typeInto then reports as a failure.
      const auto line = [sheet](const char* key) { return qobject_cast<QLineEdit*>(sheet->input(S(key))); };
      stayStill({
          {S("a save refused"), [&] {
             press(sheet->saveButton());
             QTRY_VERIFY(!sheet->box(S("name"))->error().isEmpty());
           }},
          {S("a name typed"), [&] { typeInto(line("name"), S("Karachi Traders")); }},
          {S("an opening balance refused"), [&] { typeInto(line("opening_balance"), S("12x")); }},
          {S("the balance mended"), [&] { typeInto(line("opening_balance"), S("1200")); }},
      });
    } else if (form == QLatin1String("account")) {
      auto* d = dialogFrom<AccountDialog>(PageId::chartOfAccounts, S("addAccount"));
      QVERIFY2(d, qPrintable(app->lastMiss()));
      stayStill({
          {S("a save refused"), [&] {
             press(d->saveButton());
             QTRY_VERIFY(!d->nameBox()->error().isEmpty());
           }},
          {S("a name typed"), [&] { typeInto(d->nameEdit(), S("Shop rent")); }},
          {S("an opening balance refused"), [&] {
             // The balance's error is looked for only after a save is pressed. Once 1200 is typed
             // in the next step it has to go without another press.
             typeInto(d->openingEdit(), S("12x"));
             press(d->saveButton());
             QTRY_VERIFY(!d->openingBox()->error().isEmpty());
           }},
          {S("the balance mended"), [&] {
             typeInto(d->openingEdit(), S("1200"));
             QTRY_VERIFY(d->openingBox()->error().isEmpty());
           }},
      });
    } else if (form == QLatin1String("loan pay back")) {
      // A loan taken as a person takes one, to be paid back.
      auto* taken = dialogFrom<LoanDialog>(PageId::loans, S("loanTaken"));
      QVERIFY2(taken, qPrintable(app->lastMiss()));
      QTest::keyClicks(taken->partyEdit(), S("Haji Rashid"));
      typeInto(taken->amountEdit(), S("1000"));
      press(taken->saveButton());
      // The first dialog must be gone before pay back is clicked. Both are of type LoanDialog, so
      // the wait below could otherwise hand back the old one.
      QTRY_VERIFY_WITH_TIMEOUT(!app->dialog<LoanDialog>(), 10000);
      QVERIFY2(app->click(S("payBack")), qPrintable(app->lastMiss()));
      auto* d = app->waitForDialog<LoanDialog>();
      QVERIFY(d);
      stayStill({
          {S("more than is left refused"), [&] {
             // The loan above was for 1000, so 250000 is more than can be paid back, while the 400
             // typed next is within it.
             typeInto(d->amountEdit(), S("250000"));
             press(d->saveButton());
             QTRY_VERIFY(!d->amountBox()->error().isEmpty());
           }},
          {S("the amount mended"), [&] {
             typeInto(d->amountEdit(), S("400"));
             QTRY_VERIFY(d->amountBox()->error().isEmpty());
           }},
          {S("an amount refused"), [&] { typeInto(d->amountEdit(), S("-5")); }},
          {S("the amount mended again"), [&] { typeInto(d->amountEdit(), S("400")); }},
      });
    } else if (form == QLatin1String("count")) {
      // The count dialog is opened from a batch's tile, so a medicine with one batch is put in
      // stock first.
      const QString med = Seed::medicine(S("Brufen 400mg"), 4);
      Seed::batch(med, 50, Seed::day(200), 4, 2, S("B7"));
      QWidget* inventory = app->open(PageId::inventory, PageArgs::at(S("batches")));
      QVERIFY2(inventory, qPrintable(app->lastMiss()));
      QVERIFY2(app->clickOn(S("batchTile")), qPrintable(app->lastMiss()));
      QVERIFY2(app->click(S("countBatch")), qPrintable(app->lastMiss()));
      auto* d = app->waitForDialog<CountDialog>();
      QVERIFY(d);
      stayStill({
          {S("a count refused"), [&] {
             typeInto(d->qtyField(), S("2,5"));
             QTRY_VERIFY(d->errorLabel()->isVisible());
           }},
          {S("the count mended"), [&] {
             typeInto(d->qtyField(), S("25"));
             QTRY_VERIFY(!d->errorLabel()->isVisible());
           }},
          {S("no count"), [&] { typeInto(d->qtyField(), QString()); }},
          {S("a note typed"), [&] { typeInto(d->noteField(), S("Shelf counted")); }},
      });
    } else if (form == QLatin1String("password")) {
      auto* page = app->open<SettingsScreen>(PageId::settings);
      QVERIFY2(page, qPrintable(app->lastMiss()));
      PasswordForm* f = page->passwordForm();
      QVERIFY(f);
      stayStill({
          {S("a change refused"), [&] {
             press(f->saveButton());
             QTRY_VERIFY(!f->currentField()->error().isEmpty() && !f->newField()->error().isEmpty());
           }},
          {S("the current password typed"), [&] {
             // The error from the refused change has to go as soon as the field is filled, so it
             // is compared at once, with no save and no wait.
             typeInto(f->currentField()->edit(), AppWindow::kPassword);
             QCOMPARE(f->currentField()->error(), QString());
           }},
          {S("the new one mended"), [&] {
             typeInto(f->newField()->edit(), S("better12"));
             QCOMPARE(f->newField()->error(), QString());
           }},
          {S("another typed again"), [&] {
             // The new password is better12 by now, so other12 differs from it and the save brings
             // up the mismatch.
             typeInto(f->confirmField()->edit(), S("other12"));
             press(f->saveButton());
             QTRY_COMPARE(f->confirmField()->error(), S("Passwords do not match"));
           }},
          {S("both cleared"), [&] {
             // After the first line the new password is empty while the other still holds other12.
             // Only when both are empty do they agree again, so the error is checked after the
             // second.
             typeInto(f->newField()->edit(), QString());
             typeInto(f->confirmField()->edit(), QString());
             QCOMPARE(f->confirmField()->error(), QString());
           }},
      });
    } else if (form == QLatin1String("loan")) {
      auto* d = dialogFrom<LoanDialog>(PageId::loans, S("loanTaken"));
      QVERIFY2(d, qPrintable(app->lastMiss()));
      stayStill({
          {S("a save refused"), [&] {
             press(d->saveButton());
             QTRY_VERIFY(!d->amountBox()->error().isEmpty());
           }},
          {S("an amount refused"), [&] { typeInto(d->amountEdit(), S("-5")); }},
          {S("the amount mended"), [&] { typeInto(d->amountEdit(), S("5000")); }},
          {S("a lender named"), [&] { typeInto(d->partyEdit(), S("Bank Alfalah")); }},
      });
    } else {
      // The button's name is built from the form's, as in add_expense, add_transfer and
      // add_journal, so the three vouchers share this branch.
      auto* d = dialogFrom<VoucherDialog>(PageId::overview, S("add_") + form);
      QVERIFY2(d, qPrintable(app->lastMiss()));
      // The k-th account the drop-down offers (its headings left out), or its last.
      const auto pick = [](AccountPicker* p, int k) {
        QComboBox* c = p->combo();
        QList<int> accounts;
        // An entry counts as an account when its data is a number above zero; a heading without
        // data reads as 0. With a heading at 0, accounts at 1 and 2, a heading at 3 and an account
        // at 4, the list becomes 1, 2, 4.
        for (int i = 0; i < c->count(); ++i)
          if (c->itemData(i).toLongLong() > 0) accounts << i;
        QVERIFY(!accounts.isEmpty());
        // With those three accounts, k = 1 picks entry 2. With a single account k = 1 is cut to 0,
        // so that account is picked rather than an index past the end.
        pickInList(c, accounts.at(qMin(k, int(accounts.size()) - 1)));
      };
      stayStill({
          {S("a save refused"), [&] {
             press(d->saveButton());
             QTRY_VERIFY(!d->amountBox()->error().isEmpty());
           }},
          {S("an amount refused"), [&] { typeInto(d->amountEdit(), S("12x")); }},
          {S("the amount mended"), [&] { typeInto(d->amountEdit(), S("1200")); }},
          {S("the first account chosen"), [&] { pick(d->debitPicker(), 0); }},
          {S("the second account chosen"), [&] { pick(d->creditPicker(), 1); }},
          {S("a note typed"), [&] {
             // typeInto takes only a QLineEdit and replaces what is there. Here the keys go
             // straight to the focused note, at its cursor.
             d->noteEdit()->setFocus();
             QTest::keyClicks(d->noteEdit(), S("For the shop's rent"));
           }},
      });
    }
  }

  // The forms before anyone signs in: a new shop's and a new password's. Each refused field's words
  // go as soon as what is typed passes, and no message moves what stands below it.
  void signedOutFormsKeepTheirFields_data() {
    QTest::addColumn<QString>("form");
    QTest::addColumn<QSize>("size");
    for (const char* form : {"register", "reset"})
      for (const QSize size : {QSize(1366, 820), QSize(420, 600)})
        QTest::addRow("%s, %dpx", form, size.width()) << S(form) << size;
  }
  void signedOutFormsKeepTheirFields() {
    QFETCH(QString, form);
    QFETCH(QSize, size);
    // The window is only made here and started on the next line, and no one is signed in: these
    // forms are reached from the first screen.
    app = std::make_unique<AppWindow>(size, S("offline"), QDate(2026, 3, 2), AppWindow::Start::later);
    app->start();
    app->service().setPublicConfig({{"email_verify", false}});
    QTRY_VERIFY_WITH_TIMEOUT(app->find(S("createShopButton")), 15000);
    if (form == QLatin1String("register")) {
      QVERIFY2(app->click(S("createShopButton")), qPrintable(app->lastMiss()));
      RegisterScreen* page = nullptr;
      QTRY_VERIFY((page = app->find<RegisterScreen>(S("registerScreen"))) && page->isVisible());
      // Whether a code is asked for is undecided at first. The places are recorded only after the
      // page has settled it, so that the decision itself is not taken for a fault.
      QTRY_VERIFY_WITH_TIMEOUT(page->codeStep() != RegisterScreen::CodeStep::undecided, 10000);
      // Finds the box around a given input by asking each box on the page which input it holds,
      // and gives null when none does. The phone's error is read from that box.
      const auto boxOf = [page](QWidget* input) -> FieldBox* {
        for (FieldBox* b : page->findChildren<FieldBox*>())
          if (b->input() == input) return b;
        return nullptr;
      };
      FieldBox* phone = boxOf(page->phoneEdit());
      QVERIFY(phone);
      stayStill({
          {S("a save refused"), [&] {
             press(page->submitButton());
             QTRY_VERIFY(!phone->error().isEmpty() && !page->passwordField()->error().isEmpty());
           }},
          {S("the shop named"), [&] { typeInto(page->shopNameEdit(), S("Al Shifa Pharmacy")); }},
          {S("the owner named"), [&] { typeInto(page->ownerEdit(), S("Sara Khan")); }},
          {S("the phone filled"), [&] {
             typeInto(page->phoneEdit(), S("0300 1234567"));
             QCOMPARE(phone->error(), QString());
           }},
          {S("a short password"), [&] {
             // The empty password was refused in the first step. Typing three letters changes the
             // words to the length rule at once, with no second save.
             typeInto(page->passwordField()->edit(), S("abc"));
             QCOMPARE(page->passwordField()->error(), S("At least 6 characters"));
           }},
          {S("the password made longer"), [&] {
             typeInto(page->passwordField()->edit(), S("secret123"));
             QCOMPARE(page->passwordField()->error(), QString());
           }},
          {S("the password typed again"), [&] {
             typeInto(page->againField()->edit(), S("secret123"));
             QCOMPARE(page->againField()->error(), QString());
           }},
      });
    } else {
      // The address is filled in before the forgotten password is clicked, and the reset page
      // comes only after the code has been sent for.
      QVERIFY2(app->fill(S("emailField"), S("sara@shop.pk")), qPrintable(app->lastMiss()));
      QVERIFY2(app->click(S("forgotPasswordButton")), qPrintable(app->lastMiss()));
      QVERIFY2(app->click(S("sendCodeButton")), qPrintable(app->lastMiss()));
      ResetPasswordScreen* page = nullptr;
      QTRY_VERIFY((page = app->find<ResetPasswordScreen>(S("resetPasswordScreen"))) && page->isVisible());
      stayStill({
          {S("a save without the code"), [&] {
             press(page->saveButton());
             QTRY_VERIFY(!page->errorText().isEmpty());
           }},
          {S("the code typed"), [&] {
             // The code need not be a true one: the only save after it is made with the password
             // abc, which is refused for its length.
             typeInto(page->codeEdit(), S("123456"));
             QTRY_VERIFY(page->errorText().isEmpty());
           }},
          {S("a short password refused"), [&] {
             typeInto(page->passwordField()->edit(), S("abc"));
             press(page->saveButton());
             QTRY_COMPARE(page->passwordField()->error(), S("At least 6 characters"));
           }},
          {S("the password mended"), [&] {
             typeInto(page->passwordField()->edit(), S("secret123"));
             QCOMPARE(page->passwordField()->error(), QString());
           }},
          {S("a new code asked for"), [&] {
             // The answer appears in the page's info text, not its error text, so this is a second
             // kind of message that must leave the controls in place.
             press(page->resendButton());
             QTRY_COMPARE(page->infoText(), S("A new code is on its way."));
           }},
      });
    }
  }

  // The filters over a list (chips, a search) keep their places as a search leaves the list short
  // enough to do without its scroll bar, or long enough to need one; the page bar's buttons keep
  // theirs as the count of pages goes from two thousand to six and back.
  void listsKeepTheirFilters_data() {
    QTest::addColumn<QString>("list");
    QTest::addColumn<QSize>("size");
    for (const QSize size : {QSize(1366, 820), QSize(420, 600)}) {
      QTest::addRow("chart of accounts, %dpx", size.width()) << S("chart") << size;
    }
    // The page bar is tried at the wide size only, which makes three rows in all.
    QTest::newRow("journal's page bar, 1366px") << S("journal") << QSize(1366, 820);
  }
  void listsKeepTheirFilters() {
    QFETCH(QString, list);
    QFETCH(QSize, size);
    app = std::make_unique<AppWindow>(size, S("online"), QDate(2026, 3, 2));
    app->service().seedBooks();
    // Two thousand pages of fifty lines, till the books keep six.
    auto total = std::make_shared<int>(100000);
    // The handler stays in the service after this method returns, until cleanup drops the window.
    // It therefore shares ownership of the total instead of holding a reference to a local. The
    // chart's run keeps the service's own answers.
    if (list == QLatin1String("journal"))
      app->service().on(S("GET"), S("/accounts/journal"), [total](const FakeService::Request& r) {
        const int lines = *total;
        const int limit = r.queryItems().value(S("limit")).toInt();
        const int offset = r.queryItems().value(S("offset")).toInt();
        QVariantList rows;
        // Gives one page of lines, cut at the total. With 300 lines, limit 50 and offset 250 it
        // gives Entry 251 to Entry 300; an offset at or past the total gives no rows.
        for (int i = offset; i < qMin(lines, offset + limit); ++i)
          rows << QVariantMap{{"date", "2026-03-01"}, {"description", S("Entry %1").arg(i + 1)}, {"code", "1000"},
                              {"account", "Cash in hand"}, {"ref_type", "journal"}, {"debit", 100}, {"credit", 0}};
        // The total is that of all lines, not of this page, and the count of pages follows from
        // it: 100000 lines at fifty a page are 2,000 pages, 300 are 6.
        return FakeService::Reply::json(QVariantMap{{"rows", rows}, {"total", lines}, {"totals", QVariantMap{}}});
      });
    QVERIFY2(app->signIn(), qPrintable(app->lastMiss()));
    QVERIFY(app->waitForSync());
    const PageId id = list == QLatin1String("chart") ? PageId::chartOfAccounts : PageId::journal;
    QWidget* page = app->open(id);
    QVERIFY2(page, qPrintable(app->lastMiss()));
    settle(page);
    const QString search = list == QLatin1String("chart") ? S("chartSearch") : S("journalSearch");
    auto* field = app->find<SearchField>(search);
    QVERIFY2(field, qPrintable(app->lastMiss()));
    const auto searchFor = [&](const QString& text) {
      typeInto(field->edit(), text);
      // The search goes out a moment after the last key.
      QTest::qWait(600);
      // Had it been called straight after the last key, settle could have found nothing loading
      // and returned with the old list still on the page.
      settle(page);
    };
    // What the search changes: the chart's scroll bar, the journal's count of pages.
    const auto changed = [&] {
      if (list == QLatin1String("journal")) {
        auto* label = app->find<QLabel>(S("pageLabel"));
        return label ? label->text() : QString();
      }
      // Only the section list on show is asked. When none is visible the answer is an empty
      // string, which the check on the first state refuses.
      for (QScrollArea* a : page->findChildren<QScrollArea*>(S("sectionList")))
        if (a->isVisible()) return S(a->verticalScrollBar()->isVisible() ? "bar" : "no bar");
      return QString();
    };
    const QString first = changed();
    // The start has to be the long state. If the chart had no scroll bar to begin with, a search
    // that shortens the list would change nothing and the test would prove nothing.
    QVERIFY(first == QLatin1String("bar") || first == QLatin1String("Page 1 / 2,000"));
    if (list == QLatin1String("journal")) {
      // The same lines, the count of pages read again.
      const auto countAgain = [&](int lines) {
        *total = lines;
        // The handler reads the total afresh at each request, so the new number shows only once a
        // visible view has asked again.
        for (PagedView* v : page->findChildren<PagedView*>())
          if (v->isVisible()) (void)v->reload();
        settle(page);
      };
      stayStill({
          {S("six pages"), [&] {
             countAgain(300);
             QTRY_COMPARE(changed(), S("Page 1 / 6"));
           }},
          {S("two thousand again"), [&] {
             // Going back matters as much as going down: the label grows from "Page 1 / 6" to
             // "Page 1 / 2,000", and the buttons must not give way to it.
             countAgain(100000);
             QTRY_COMPARE(changed(), first);
           }},
      });
      // The journal's run ends here; the search steps below are for the chart alone.
      return;
    }
    stayStill({
        {S("a search that finds little"), [&] {
           searchFor(S("zzz"));
           // The scroll bar must really have gone before the places are compared, for its going is
           // what could shift the filters.
           QTRY_VERIFY(changed() != first);
         }},
        {S("the search cleared"), [&] {
           searchFor(QString());
           QTRY_COMPARE(changed(), first);
         }},
    });
  }
};

// Supplies main with a QApplication, which widgets need. The moc file is included below because
// the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TstStillFields)
#include "tst_still_fields.moc"
