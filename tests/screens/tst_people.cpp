// The customer and supplier pages as their user meets them in the program's window: the lists, a
// customer's and a supplier's ledger, a payment's page, the add-and-edit sheet and the payment
// sheets, reached through the side menu, the rows and the buttons.
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMenu>
#include <QToolTip>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSemaphore>
#include <QTest>

#include "core/lang.h"
#include "data/app_db.h"
#include "data/repo/frame.h"
#include "data/repo/parties.h"
#include "screens/people/customer_detail_screen.h"
#include "screens/people/customers_screen.h"
#include "screens/people/ledger_tile.h"
#include "screens/people/payment_detail_screen.h"
#include "screens/people/supplier_detail_screen.h"
#include "screens/people/suppliers_screen.h"
#include "screens/shared/no_access_page.h"
#include "screens/shared/money_account_field.h"
#include "screens/shared/pay_account_chips.h"
#include "screens/shared/pay_sheet.h"
#include "screens/shared/record_sheet.h"
#include "services/api_client.h"
#include "support/app_window.h"
#include "widgets/paging/lazy_rows.h"
#include "support/clip_check.h"
#include "support/future_wait.h"
#include "support/look_check.h"
#include "support/seed.h"
#include "widgets/badges/pill.h"
#include "widgets/buttons/busy_button.h"
#include "widgets/dialogs/confirm_dialog.h"
#include "widgets/feedback/empty_state.h"
#include "widgets/forms/field_box.h"
#include "widgets/forms/search_field.h"
#include "widgets/layout/app_card.h"
#include "widgets/layout/sheet_body.h"
#include "widgets/paging/paged_view.h"
#include "widgets/tables/serial_text.h"
#include "widgets/tables/web_list_row.h"
#include "widgets/text/clamp_label.h"
#include "widgets/text/elide_label.h"
#include "widgets/text/two_line.h"
#include "widgets/tiles/info_row.h"
#include "widgets/tiles/total_bar.h"

namespace {
#define S QStringLiteral
constexpr int kWait = 15000;

const QSize kWide(1366, 820);
const QSize kNarrow(420, 600);

void type(RecordSheet* sheet, const QString& key, const QString& text) {
  QWidget* input = sheet->input(key);
  if (auto* line = qobject_cast<QLineEdit*>(input)) {
    line->clear();
    QTest::keyClicks(line, text);
  } else if (auto* plain = qobject_cast<QPlainTextEdit*>(input)) {
    plain->clear();
    QTest::keyClicks(plain, text);
  }
}

QString errorOf(RecordSheet* sheet, const QString& key) { return sheet->box(key)->error(); }

// What a row's balance shows: a pill's text, or the texts of its labels.
QString balanceText(QWidget* row) {
  QWidget* b = row->findChild<QWidget*>("balance");
  if (!b) return {};
  if (auto* pill = qobject_cast<Pill*>(b)) return pill->shownText();
  if (auto* label = qobject_cast<QLabel*>(b)) return label->text();
  QString out;
  for (QLabel* l : b->findChildren<QLabel*>()) out += l->text();
  return out;
}

// The rows a customers or suppliers list shows now, by their names.
// Every row of the lists on the screen: a long list makes its rows as they come into sight, so
// the rows not in sight yet are made first.
QList<QWidget*> listRows(QWidget* screen, const QString& name) {
  if (!screen) return {};
  for (LazyRows* lazy : screen->findChildren<LazyRows*>()) lazy->makeAll();
  // Rows added to a shown list show at the next turn of the event loop.
  QCoreApplication::processEvents();
  return shown<QWidget>(screen, name);
}

QString rowTitle(QWidget* row) {
  if (auto* web = qobject_cast<WebListRow*>(row)) return web->titleLabel()->text();
  auto* two = row->findChild<TwoLine*>();
  return two ? two->titleLabel()->text() : QString();
}

QStringList rowTitles(QWidget* screen, const QString& name) {
  QStringList out;
  for (QWidget* r : listRows(screen, name)) out << rowTitle(r);
  return out;
}

QStringList emptyTexts(QWidget* root) {
  QStringList out;
  for (EmptyState* e : shown<EmptyState>(root)) out << e->titleLabel()->text() << e->textLabel()->text();
  return out;
}

// The ledger's tiles on screen, newest first.
QList<LedgerTile*> tiles(QWidget* page) { return page ? shown<LedgerTile>(page) : QList<LedgerTile*>(); }

// Texts of the ledger tile at `i` (newest first): title, amount and balance; empty while the
// page shows no such tile (a reload swaps the page's content).
QStringList tileTexts(QWidget* page, int i) {
  const QList<LedgerTile*> all = tiles(page);
  if (i >= all.size()) return {};
  LedgerTile* t = all.at(i);
  return {t->title(), t->amountLabel()->text(), t->balanceLabel()->text()};
}

void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2)); }

// The confirmation dialog that is open, if any.
ConfirmDialog* openConfirm() {
  ConfirmDialog* found = nullptr;
  (void)QTest::qWaitFor(
      [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
          if (auto* d = qobject_cast<ConfirmDialog*>(w); d && d->isVisible()) found = d;
        return found != nullptr;
      },
      kWait);
  return found;
}
}  // namespace

class TstPeople : public QObject {
  Q_OBJECT
  std::unique_ptr<AppWindow> app;

  // The program at this size with its owner signed in, or a cashier with these rights (each list
  // holds a dotted key, so it is taken as it is and not as a cashier's defaults).
  void start(QSize size = kWide, const QStringList& rights = {}) {
    app = std::make_unique<AppWindow>(size);
    QVERIFY2(app->signInWithRights(rights), qPrintable(app->lastMiss()));
  }

  // A page of the side menu, shown as the shell shows it.
  template <typename T>
  T* openPage(PageId id) {
    auto* page = app->open<T>(id);
    [&] { QVERIFY2(page, qPrintable(app->lastMiss())); }();
    return page;
  }
  CustomersScreen* customers(PageId id = PageId::customers) { return openPage<CustomersScreen>(id); }
  SuppliersScreen* suppliers() { return openPage<SuppliersScreen>(PageId::suppliers); }

  // The record sheet open now, once it shows.
  RecordSheet* sheet() {
    RecordSheet* s = nullptr;
    (void)QTest::qWaitFor([&] { return (s = app->sheetContent<RecordSheet>()) != nullptr && s->isVisible(); }, kWait);
    return s;
  }
  PaySheet* paySheet() {
    PaySheet* s = nullptr;
    (void)QTest::qWaitFor([&] { return (s = app->sheetContent<PaySheet>()) != nullptr && s->isVisible(); }, kWait);
    return s;
  }
  bool sheetOpen() const { return app->sheetContent<QWidget>() != nullptr; }

  // The add sheets, opened with the list's add button.
  RecordSheet* addCustomer() {
    if (!customers() || !app->click(S("addCustomer"))) return nullptr;
    return sheet();
  }
  RecordSheet* addSupplier() {
    if (!suppliers()) return nullptr;
    if (!app->click(app->button(S("addSupplier")) ? S("addSupplier") : S("addSupplierFloating"))) return nullptr;
    return sheet();
  }

  // The page a list's row titled `title` opens, once its ledger shows.
  template <typename T>
  T* openRow(QWidget* list, const QString& rowName, const QString& title) {
    QWidget* row = nullptr;
    (void)QTest::qWaitFor(
        [&] {
          for (QWidget* r : listRows(list, rowName))
            if (rowTitle(r) == title) row = r;
          return row != nullptr;
        },
        kWait);
    if (!row) return nullptr;
    click(row);
    T* page = nullptr;
    (void)QTest::qWaitFor([&] { return (page = app->page<T>()) != nullptr && !tiles(page).isEmpty(); }, kWait);
    return page;
  }
  CustomerDetailScreen* openCustomer(const QString& name) {
    return openRow<CustomerDetailScreen>(customers(), S("customerRow"), name);
  }
  SupplierDetailScreen* openSupplier(const QString& name) {
    return openRow<SupplierDetailScreen>(suppliers(), S("supplierRow"), name);
  }

  // Leaves the sheet open now with Esc, as a person dismisses it.
  bool dismissSheet() {
    app->key(Qt::Key_Escape);
    return QTest::qWaitFor([this] { return !sheetOpen(); }, kWait);
  }

private slots:
  void cleanup() { app.reset(); }

  // --- record sheet ---------------------------------------------------------------------------

  // A page of the wide list makes the rows in sight, the rest as it is scrolled to them; typed
  // quickly, the search lists what the last text finds, and only that.
  void theWideListMakesItsRowsAsTheyComeIntoSight() {
    start(kWide);
    for (int i = 0; i < 60; ++i) Seed::customer(S("Customer %1").arg(i, 2, 10, QLatin1Char('0')), "");
    CustomersScreen* list = customers();
    QVERIFY(list);
    auto* view = list->findChild<PagedView*>();
    QVERIFY(view);
    QTRY_VERIFY(!view->loading() && view->rows().size() == 50);
    runQueued();
    const qsizetype made = shown<QWidget>(list, "customerRow").size();
    QVERIFY2(made > 0 && made < 50, qPrintable(QString::number(made)));
    auto* area = view->findChild<QScrollArea*>();
    QVERIFY(area);
    // Scrolled to the end, every row of the page is made and the last one shows its number.
    QTRY_VERIFY([&] {
      area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
      return shown<QWidget>(list, "customerRow").size() == 50;
    }());
    QCOMPARE(rowTitle(shown<QWidget>(list, "customerRow").last()), S("Customer 49"));

    auto* search = list->findChild<SearchField*>("customerSearch");
    QVERIFY(search);
    search->edit()->setFocus();
    QTest::keyClicks(search->edit(), S("Customer 58"));
    QTest::keyClick(search->edit(), Qt::Key_Backspace);
    QTest::keyClicks(search->edit(), S("7"));
    QTRY_COMPARE(rowTitles(list, "customerRow"), QStringList{S("Customer 57")});
    runQueued();
    QCOMPARE(rowTitles(list, "customerRow"), QStringList{S("Customer 57")});
  }

  void addingACustomerSendsOnceAndListsTheStoredOne() {
    start();
    RecordSheet* sheet = addCustomer();
    QVERIFY2(sheet, qPrintable(app->lastMiss()));
    QVERIFY(!sheet->deleteButton());
    QCOMPARE(sheet->body()->titleLabel()->text(), S("New customer"));
    QCOMPARE(sheet->box("name")->labelLabel()->text(), S("Name *"));
    QCOMPARE(sheet->box("address")->labelLabel()->text(), S("Address (optional)"));
    QCOMPARE(sheet->saveButton()->shownText(), S("Add"));
    type(sheet, "name", "Bilal Ahmed");
    type(sheet, "phone", "0300-1234567");
    type(sheet, "opening_balance", "1200");
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    QVERIFY(sheet->busy());
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);  // a second press while the first runs
    QTRY_VERIFY_WITH_TIMEOUT(!sheetOpen(), kWait);
    QTRY_COMPARE(app->toastText(), S("Added."));
    QCOMPARE(Seed::count("SELECT COUNT(*) FROM customers"), 1);
    QCOMPARE(Seed::count("SELECT COUNT(*) FROM customers WHERE opening_balance = 1200 AND phone = '0300-1234567'"), 1);
    // The list shows the stored customer with the balance the shop keeps for it.
    auto* list = app->page<CustomersScreen>();
    QVERIFY(list);
    QTRY_COMPARE(rowTitles(list, "customerRow"), QStringList{"Bilal Ahmed"});
    QCOMPARE(balanceText(listRows(list, "customerRow").first()), S("Rs 1,200  To receive"));
  }

  // A new record's sheet takes typing in its first field at once.
  void aRecordSheetOpensReadyForTyping() {
    start();
    QTRY_VERIFY_WITH_TIMEOUT(app->window()->isActiveWindow(), kWait);
    RecordSheet* sheet = addCustomer();
    QVERIFY2(sheet, qPrintable(app->lastMiss()));
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), sheet->input(S("name")), kWait);
    app->type(S("Kamran Ali"));
    QCOMPARE(sheet->textOf(S("name")), S("Kamran Ali"));
  }

  void fieldErrorsShowUnderTheFieldsAndSendNothing_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("opening");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("error");
    QTest::newRow("blank name") << "" << "0300 1234567" << "" << "name" << "Enter the name";
    QTest::newRow("blank phone") << "Bilal" << "" << "" << "phone" << "Enter the phone (0300-1234567)";
    QTest::newRow("made-up phone") << "Bilal" << "0300 7777777" << ""
                                   << "phone" << "Enter a real phone number, like 0300 1234567";
    QTest::newRow("two decimal points") << "Bilal" << "0300 1234567" << "1.2.3" << "opening_balance"
                                        << "Enter an amount";
    QTest::newRow("minus alone") << "Bilal" << "0300 1234567" << "-" << "opening_balance" << "Enter an amount";
  }
  void fieldErrorsShowUnderTheFieldsAndSendNothing() {
    QFETCH(QString, name);
    QFETCH(QString, phone);
    QFETCH(QString, opening);
    QFETCH(QString, field);
    QFETCH(QString, error);
    start();
    RecordSheet* sheet = addCustomer();
    QVERIFY2(sheet, qPrintable(app->lastMiss()));
    type(sheet, "name", name);
    type(sheet, "phone", phone);
    type(sheet, "opening_balance", opening);
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    QCOMPARE(errorOf(sheet, field), error);
    QVERIFY(!sheet->busy());
    runQueued();
    QCOMPARE(app->sheetContent<RecordSheet>(), sheet);
    QCOMPARE(Seed::count("SELECT COUNT(*) FROM customers"), 0);
    QVERIFY(dismissSheet());
    QCOMPARE(Seed::count("SELECT COUNT(*) FROM customers"), 0);
  }

  // Enter goes to the next field and saves from the last one; a field of several lines takes
  // Enter the same way, and Shift+Enter for a new line.
  void enterGoesOnAndSavesFromTheLastField() {
    start();
    RecordSheet* sheet = addCustomer();
    QVERIFY2(sheet, qPrintable(app->lastMiss()));
    const auto focused = [sheet] { return sheet->window()->focusWidget(); };
    QTest::mouseClick(sheet->input("name"), Qt::LeftButton);
    const QList<QPair<QString, QString>> typed{{"name", "Bilal Ahmed"}, {"phone", "0300 1234567"}, {"address", "Street 5"},
                                               {"opening_balance", "200"}};
    for (int i = 0; i < typed.size(); ++i) {
      QWidget* input = sheet->input(typed.at(i).first);
      QTRY_COMPARE(focused(), input);
      QTest::keyClicks(input, typed.at(i).second);
      QTest::keyClick(input, Qt::Key_Return);
      QVERIFY(sheetOpen());
      QCOMPARE(Seed::count("SELECT COUNT(*) FROM customers"), 0);
    }
    QCOMPARE(sheet->textOf("address"), S("Street 5"));
    QWidget* note = sheet->input("note");
    QTRY_COMPARE(focused(), note);
    QTest::keyClicks(note, "regular");
    QTest::keyClick(note, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(note, "on Fridays");
    QCOMPARE(Seed::count("SELECT COUNT(*) FROM customers"), 0);
    QTest::keyClick(note, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(!sheetOpen(), kWait);
    QTRY_COMPARE(app->toastText(), S("Added."));
    QCOMPARE(Seed::count("SELECT COUNT(*) FROM customers WHERE name = 'Bilal Ahmed' AND address = 'Street 5' AND "
                         "opening_balance = 200 AND note = ?",
                         {S("regular\non Fridays")}),
             1);
  }

  // A refused save on a sheet scrolled to its foot goes up to the first complaint and puts the
  // focus in that field.
  void aRefusedSaveGoesToItsFirstComplaint() {
    start(kNarrow);
    RecordSheet* sheet = addSupplier();
    QVERIFY2(sheet, qPrintable(app->lastMiss()));
    QScrollBar* bar = sheet->body()->scrollArea()->verticalScrollBar();
    QTRY_VERIFY_WITH_TIMEOUT(bar->maximum() > 0, kWait);
    type(sheet, "phone", "042 35761234");
    bar->setValue(bar->maximum());
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    QCOMPARE(errorOf(sheet, "name"), S("Enter the supplier name"));
    QTRY_COMPARE_WITH_TIMEOUT(sheet->window()->focusWidget(), sheet->input("name"), kWait);
    QWidget* viewport = sheet->body()->scrollArea()->viewport();
    FieldBox* box = sheet->box("name");
    const QRect shownPart = QRect(box->mapTo(viewport, QPoint(0, 0)), box->size()).intersected(viewport->rect());
    QCOMPARE(shownPart.height(), box->height());
    QCOMPARE(Seed::count("SELECT COUNT(*) FROM suppliers"), 0);
  }

  void moneyFieldsSendTheirNumber_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("stored");
    QTest::newRow("blank sends 0") << "" << 0.0;
    QTest::newRow("advance") << "-500" << -500.0;
    QTest::newRow("decimals") << "1500.5" << 1500.5;
  }
  void moneyFieldsSendTheirNumber() {
    QFETCH(QString, typed);
    QFETCH(double, stored);
    start();
    RecordSheet* sheet = addSupplier();
    QVERIFY2(sheet, qPrintable(app->lastMiss()));
    type(sheet, "name", "Medi Traders");
    type(sheet, "phone", "042 35761234");
    type(sheet, "opening_balance", typed);
    QCOMPARE(sheet->textOf("opening_balance"), typed);
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!sheetOpen(), kWait);
    QCOMPARE(Seed::count("SELECT COUNT(*) FROM suppliers WHERE opening_balance = ?", {stored}), 1);
  }

  void anEditShowsTheStoredValuesAndSavesThem() {
    start();
    const QString c = Seed::customer("Bilal", "0300 1234567", 1500.5);
    Seed::customer("Asad", "0300 7654321");
    CustomerDetailScreen* page = openCustomer("Bilal");
    QVERIFY2(page, qPrintable(app->lastMiss()));
    QVERIFY2(app->click("editCustomer"), qPrintable(app->lastMiss()));
    RecordSheet* sheet = this->sheet();
    QVERIFY(sheet);
    QCOMPARE(sheet->body()->titleLabel()->text(), S("Edit customer"));
    QCOMPARE(sheet->textOf("opening_balance"), S("1500.5"));
    QCOMPARE(sheet->textOf("address"), QString());
    QCOMPARE(sheet->saveButton()->shownText(), S("Save changes"));
    QVERIFY(sheet->deleteButton());
    type(sheet, "address", "Saddar, Karachi");
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!sheetOpen(), kWait);
    QTRY_COMPARE(app->toastText(), S("Saved."));
    QCOMPARE(Seed::count("SELECT COUNT(*) FROM customers WHERE uid = ? AND address = 'Saddar, Karachi' AND "
                         "opening_balance = 1500.5",
                         {c}),
             1);

    // A zero balance starts empty.
    app->key(Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(app->page<CustomersScreen>(), kWait);
    QVERIFY(openRow<CustomerDetailScreen>(app->page<CustomersScreen>(), S("customerRow"), S("Asad")));
    QVERIFY2(app->click("editCustomer"), qPrintable(app->lastMiss()));
    QVERIFY(this->sheet());
    QCOMPARE(this->sheet()->textOf("opening_balance"), QString());
    QCOMPARE(this->sheet()->body()->titleLabel()->text(), S("Edit customer"));
  }

  void deleteIsOfferedOnlyWithTheRightOfThePath() {
    start(kWide, {"customers", "customers.edit", "suppliers", "suppliers.edit", "suppliers.delete"});
    Seed::customer("Bilal", "0300 1234567");
    Seed::supplier("Medi Traders", "042 35761234");
    QVERIFY2(openCustomer("Bilal"), qPrintable(app->lastMiss()));
    QVERIFY(!app->button("deleteCustomer"));
    QVERIFY2(app->click("editCustomer"), qPrintable(app->lastMiss()));
    QVERIFY(sheet());
    QVERIFY(!sheet()->deleteButton());
    QVERIFY(dismissSheet());
    QVERIFY2(openSupplier("Medi Traders"), qPrintable(app->lastMiss()));
    QVERIFY2(app->click("editSupplier"), qPrintable(app->lastMiss()));
    QVERIFY(sheet());
    QVERIFY(sheet()->deleteButton());
  }

  void deletingHidesARecordWithHistory_data() {
    QTest::addColumn<bool>("withSale");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<int>("left");
    QTest::newRow("with a sale") << true << "It has history, so it was hidden instead." << 1;
    QTest::newRow("without history") << false << "Deleted." << 0;
  }
  void deletingHidesARecordWithHistory() {
    QFETCH(bool, withSale);
    QFETCH(QString, toast);
    QFETCH(int, left);
    start();
    const QString c = Seed::customer("Bilal", "0300 1234567");
    if (withSale) Seed::sale(c, Repo::toDb(), 100, 100);
    CustomerDetailScreen* page = openCustomer("Bilal");
    QVERIFY2(page, qPrintable(app->lastMiss()));
    QVERIFY2(app->click("editCustomer"), qPrintable(app->lastMiss()));
    RecordSheet* sheet = this->sheet();
    QVERIFY(sheet && sheet->deleteButton());
    QTest::mouseClick(sheet->deleteButton(), Qt::LeftButton);
    ConfirmDialog* confirm = openConfirm();
    QVERIFY(confirm);
    QVERIFY(confirm->findChildren<QLabel*>().size() >= 2);
    QTest::mouseClick(confirm->confirmButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!sheetOpen(), kWait);
    QTRY_COMPARE(app->toastText(), toast);
    // Only the sheet closes: the customer's page stays.
    QCOMPARE(app->topPage(), page);
    QCOMPARE(Seed::count("SELECT COUNT(*) FROM customers"), left);
    QCOMPARE(Seed::count("SELECT COUNT(*) FROM customers WHERE active = 1"), 0);
  }

  void aFailedSaveKeepsTheSheetAndItsText() {
    start();
    Seed::customer("Asad", "0300 1234567");
    RecordSheet* sheet = addCustomer();
    QVERIFY2(sheet, qPrintable(app->lastMiss()));
    type(sheet, "name", "Bilal");
    type(sheet, "phone", "0300 1234567");
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    // The message shows over the sheet, which stays open.
    QTRY_COMPARE_WITH_TIMEOUT(app->toastText(), S("A customer with this phone number already exists"), kWait);
    QVERIFY(app->toastIsError());
    QTRY_VERIFY(!sheet->busy());
    QCOMPARE(Seed::count("SELECT COUNT(*) FROM customers"), 1);
    QCOMPARE(app->sheetContent<RecordSheet>(), sheet);
    QCOMPARE(sheet->textOf("name"), S("Bilal"));
  }

  // --- lists, ledgers and payments -------------------------------------------------------------

  void aCustomerFromAddingToAPaidLedger() {
    start();
    CustomersScreen* screen = customers();
    QVERIFY(screen);
    QTRY_VERIFY(screen->list() && !screen->list()->loading());
    QVERIFY(screen->wide());
    click(screen->addButton());
    RecordSheet* sheet = this->sheet();
    QVERIFY(sheet);
    type(sheet, "name", "Bilal Ahmed");
    type(sheet, "phone", "0300 1234567");
    type(sheet, "opening_balance", "1200");
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!sheetOpen(), kWait);
    QCOMPARE(Seed::count("SELECT COUNT(*) FROM customers"), 1);
    QTRY_COMPARE(rowTitles(screen, "customerRow"), QStringList{"Bilal Ahmed"});
    QCOMPARE(balanceText(listRows(screen, "customerRow").first()), S("Rs 1,200  To receive"));

    auto* page = openRow<CustomerDetailScreen>(screen, S("customerRow"), S("Bilal Ahmed"));
    QVERIFY(page);
    QTRY_VERIFY(shown<QPushButton>(page, "receivePayment").size() == 1);
    QCOMPARE(tiles(page).size(), 1);
    QVERIFY2(app->click("receivePayment"), qPrintable(app->lastMiss()));
    PaySheet* pay = paySheet();
    QVERIFY(pay);
    QCOMPARE(pay->amountField()->text(), S("1200"));
    QCOMPARE(pay->owesLabel()->text(), S("Owes you Rs 1,200"));
    QTRY_COMPARE(pay->accountCode(), S("1001"));
    QTest::mouseClick(pay->saveButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!sheetOpen(), kWait);
    QTRY_COMPARE(app->toastText(), S("Payment saved (R-00001)."));
    QTRY_COMPARE(tileTexts(page, 0), (QStringList{"Payment R-00001", "- Rs 1,200", "Balance Rs 0"}));
    QTRY_COMPARE(tileTexts(page, 1), (QStringList{"Opening balance", "+ Rs 1,200", "Balance Rs 1,200"}));
    LedgerTile* paid = tiles(page).first();
    QVERIFY(paid->tappable());
    QVERIFY(!tiles(page).last()->tappable());

    // The payment page of that receipt, which was taken on its own, offers its delete.
    click(paid->findChild<AppCard*>());
    PaymentDetailScreen* payment = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((payment = app->page<PaymentDetailScreen>()) != nullptr, kWait);
    QTRY_VERIFY_WITH_TIMEOUT(shown<QPushButton>(payment, "deletePayment").size() == 1, kWait);
    QVERIFY(shown<QLabel>(payment, "takenWithSale").isEmpty());
  }

  // The sheet's money accounts are reached by Tab from the amount and walked with the arrows; Space
  // takes the one with the focus, so a payment into the bank needs no mouse.
  void thePaymentSheetsAccountsAreReachedByKeys() {
    start();
    Seed::customer("Bilal", "0300 1234567", 500);
    QVERIFY2(openCustomer("Bilal"), qPrintable(app->lastMiss()));
    QVERIFY2(app->click("receivePayment"), qPrintable(app->lastMiss()));
    PaySheet* pay = paySheet();
    QVERIFY(pay);
    QTRY_COMPARE(pay->accountCode(), S("1001"));
    QTRY_VERIFY(pay->findChild<QPushButton*>("payAccount_1002"));
    pay->amountField()->setFocus();
    QTRY_VERIFY(pay->amountField()->hasFocus());
    const auto focused = [] { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(); };
    for (int i = 0; i < 12 && !focused().startsWith("payAccount_"); ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY2(focused().startsWith("payAccount_"), qPrintable(focused()));
    for (int i = 0; i < 6 && focused() != "payAccount_1002"; ++i)
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QCOMPARE(focused(), S("payAccount_1002"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QTRY_COMPARE(pay->accountCode(), S("1002"));
  }

  // A payment pressed before the sheet's money accounts are in is never sent against no account:
  // the press waits, words under the accounts tell of the wait, and once the list is in the
  // payment goes into the account shown, a supplier's after the question about a short cash
  // account.
  void aPaymentWaitsForItsAccounts_data() {
    QTest::addColumn<bool>("supplier");
    QTest::addColumn<bool>("byKeys");  // Save reached by Tab and pressed with Space
    QTest::newRow("customer") << false << false;
    QTest::newRow("supplier") << true << false;
    QTest::newRow("supplier, by keys") << true << true;
  }
  void aPaymentWaitsForItsAccounts() {
    QFETCH(bool, supplier);
    QFETCH(bool, byKeys);
    start();
    if (supplier) {
      Seed::supplier("Medi Traders", "042 35761234", 700);
      QVERIFY2(openSupplier("Medi Traders"), qPrintable(app->lastMiss()));
    } else {
      Seed::customer("Bilal", "0300 1234567", 700);
      QVERIFY2(openCustomer("Bilal"), qPrintable(app->lastMiss()));
    }
    // The database's worker, which answers the accounts' list, is held while the sheet opens.
    MoneyAccountField::_drop();
    auto held = std::make_shared<QSemaphore>();
    const auto release = qScopeGuard([held] { held->release(); });
    AppDb::run([held] { held->acquire(); });
    QVERIFY2(app->click(supplier ? "paySupplier" : "receivePayment"), qPrintable(app->lastMiss()));
    PaySheet* pay = paySheet();
    QVERIFY(pay);
    QCOMPARE(pay->amountField()->text(), S("700"));
    QVERIFY(!pay->accountChips()->settled());
    QCOMPARE(pay->accountCode(), QString());
    if (byKeys) {
      pay->amountField()->setFocus();
      QTRY_VERIFY(pay->amountField()->hasFocus());
      for (int i = 0; i < 12 && QApplication::focusWidget() != pay->saveButton(); ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), pay->saveButton());
      QTest::keyClick(pay->saveButton(), Qt::Key_Space);
    } else {
      QTest::mouseClick(pay->saveButton(), Qt::LeftButton);
    }
    QVERIFY(pay->busy());
    QTRY_VERIFY(pay->accountChips()->waitLabel()->isVisible());
    QCOMPARE(pay->accountChips()->waitLabel()->text(), S("Loading accounts..."));

    const QString table = supplier ? "supplier_payments" : "payments";
    held->release();
    if (supplier) {
      // Cash in hand holds nothing: paying 700 from it is asked about first, and nothing is
      // written while the question is open.
      ConfirmDialog* confirm = openConfirm();
      QVERIFY(confirm);
      QCOMPARE(confirm->findChild<QLabel*>("confirmTitle")->text(), S("Not enough in Cash in Hand"));
      QCOMPARE(pay->accountCode(), S("1001"));
      QCOMPARE(Seed::count("SELECT COUNT(*) FROM " + table), 0);
      QTest::mouseClick(confirm->confirmButton(), Qt::LeftButton);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!sheetOpen(), kWait);
    QCOMPARE(Seed::count("SELECT COUNT(*) FROM " + table), 1);
    QCOMPARE(Seed::count("SELECT COUNT(*) FROM " + table + " WHERE account_code = '1001' AND amount = 700"), 1);
  }

  // The amount is read as it was typed: a minus or a letter is never dropped to leave another
  // amount, and the sheet says under the amount what is wrong with it, as the vouchers do, never
  // in a toast over the save button.
  void aPaymentAmountIsReadAsTyped_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("said");
    QTest::addColumn<qint64>("saved");
    QTest::newRow("minus") << "-100" << "The amount cannot be negative" << qint64(0);
    QTest::newRow("letters") << "1a00" << "Enter an amount" << qint64(0);
    QTest::newRow("nothing") << "" << "Enter an amount" << qint64(0);
    QTest::newRow("zero") << "0" << "Enter an amount" << qint64(0);
    QTest::newRow("plain") << "150" << "Payment saved (R-00001)." << qint64(150);
  }
  void aPaymentAmountIsReadAsTyped() {
    QFETCH(QString, typed);
    QFETCH(QString, said);
    QFETCH(qint64, saved);
    start();
    Seed::customer("Bilal", "0300 1234567");
    QVERIFY2(openCustomer("Bilal"), qPrintable(app->lastMiss()));
    QVERIFY2(app->click("receivePayment"), qPrintable(app->lastMiss()));
    PaySheet* pay = paySheet();
    QVERIFY(pay);
    pay->amountField()->clear();
    QTest::keyClicks(pay->amountField(), typed);
    QCOMPARE(pay->amountField()->text(), typed);
    QTest::mouseClick(pay->saveButton(), Qt::LeftButton);
    if (saved > 0) {
      QTRY_VERIFY_WITH_TIMEOUT(!sheetOpen(), kWait);
      QTRY_COMPARE(app->toastText(), said);
    } else {
      QTRY_COMPARE(pay->amountBox()->error(), said);
      QVERIFY(pay->amountBox()->errorLabel()->isVisible());
      QVERIFY2(!app->toast(), qPrintable(app->toastText()));
      QCOMPARE(pay->amountField()->text(), typed);
      QCOMPARE(app->sheetContent<PaySheet>(), pay);
    }
    runQueued();
    QCOMPARE(Seed::count("SELECT CAST(IFNULL(SUM(amount), 0) AS INTEGER) FROM payments"), saved);
  }

  // More than is owed is taken as typed, and the rest stays with the other side as an advance:
  // the sheet says how much under the amount before anything is saved, and takes it back when
  // the amount is mended.
  void aPaymentAboveWhatIsOwedSaysTheAdvanceItMakes_data() {
    QTest::addColumn<bool>("supplier");
    QTest::newRow("a customer's") << false;
    QTest::newRow("to a supplier") << true;
  }
  void aPaymentAboveWhatIsOwedSaysTheAdvanceItMakes() {
    QFETCH(bool, supplier);
    start();
    if (supplier) {
      Seed::supplier("Medi Traders", "042 35761234", 2645);
      QVERIFY2(openSupplier("Medi Traders"), qPrintable(app->lastMiss()));
      QVERIFY2(app->click("paySupplier"), qPrintable(app->lastMiss()));
    } else {
      Seed::customer("Bilal", "0300 1234567", 2645);
      QVERIFY2(openCustomer("Bilal"), qPrintable(app->lastMiss()));
      QVERIFY2(app->click("receivePayment"), qPrintable(app->lastMiss()));
    }
    PaySheet* pay = paySheet();
    QVERIFY(pay);
    QCOMPARE(pay->amountField()->text(), S("2645"));
    QVERIFY(!pay->amountBox()->hintLabel()->isVisible());
    pay->amountField()->selectAll();
    QTest::keyClicks(pay->amountField(), "3000");
    QCOMPARE(pay->amountBox()->hintLabel()->text(), S("Rs 355 will be kept as advance"));
    QVERIFY(pay->amountBox()->hintLabel()->isVisible());
    pay->amountField()->selectAll();
    QTest::keyClicks(pay->amountField(), "2000");
    QVERIFY(!pay->amountBox()->hintLabel()->isVisible());
    pay->amountField()->selectAll();
    QTest::keyClicks(pay->amountField(), "3000");
    QTRY_VERIFY(!pay->accountCode().isEmpty());
    QTest::mouseClick(pay->saveButton(), Qt::LeftButton);
    if (supplier) {
      // The shop's cash holds nothing yet: it asks before paying from it.
      ConfirmDialog* confirm = openConfirm();
      QVERIFY(confirm);
      QTest::mouseClick(confirm->confirmButton(), Qt::LeftButton);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!sheetOpen(), kWait);
    runQueued();
    QCOMPARE(Seed::count(supplier ? "SELECT CAST(SUM(amount) AS INTEGER) FROM supplier_payments"
                                  : "SELECT CAST(SUM(amount) AS INTEGER) FROM payments"),
             3000);
  }

  void aPaymentTakenWithASaleOffersNoDelete() {
    start();
    const QString c = Seed::customer("Bilal", "0300 1234567");
    Seed::sale(c, Repo::toDb(), 500, 200);
    CustomerDetailScreen* page = openCustomer("Bilal");
    QVERIFY2(page, qPrintable(app->lastMiss()));
    LedgerTile* payment = nullptr;
    for (LedgerTile* t : tiles(page))
      if (t->title().startsWith(S("Payment"))) payment = t;
    QVERIFY(payment);
    click(payment->findChild<AppCard*>());
    PaymentDetailScreen* detail = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((detail = app->page<PaymentDetailScreen>()) != nullptr, kWait);
    QTRY_VERIFY_WITH_TIMEOUT(shown<QLabel>(detail, "takenWithSale").size() == 1, kWait);
    QVERIFY(shown<QPushButton>(detail, "deletePayment").isEmpty());
    QCOMPARE(shown<InfoRow>(detail, "pay_sale").size(), 1);
    QCOMPARE(shown<InfoRow>(detail, "pay_sale").first()->valueLabel()->text(), S("S-00001"));
  }

  // A party at zero is hidden when it has history, else removed; one with a balance either way
  // stays, and the page says why and what to do first.
  void deletingAPartyKeepsItsDebt_data() {
    QTest::addColumn<bool>("supplier");
    QTest::addColumn<double>("opening");
    QTest::addColumn<QString>("history");  // "", "owing" or "settled"
    QTest::addColumn<QString>("toast");
    const QString hidden = "It has history, so it was hidden instead.";
    // A debt of the records is settled by a payment; only one that is the opening balance may be
    // set right by editing it.
    const QString owes = "This customer still owes you money, so it cannot be deleted. Receive the payment first.";
    const QString owesOpening = "This customer still owes you the opening balance, so it cannot be deleted. Receive the payment, or "
                         "edit the opening balance if it was entered by mistake, first.";
    const QString owed = "You still owe this supplier money, so it cannot be deleted. Pay the supplier first.";
    const QString owedOpening = "You still owe this supplier the opening balance, so it cannot be deleted. Pay the supplier, or edit "
                         "the opening balance if it was entered by mistake, first.";
    QTest::newRow("customer with a settled sale") << false << 0.0 << "settled" << hidden;
    QTest::newRow("customer without history") << false << 0.0 << "" << "Customer deleted.";
    QTest::newRow("customer with an opening udhaar") << false << 500.0 << "" << owesOpening;
    QTest::newRow("customer who owes on a sale") << false << 0.0 << "owing" << owes;
    QTest::newRow("supplier paid off") << true << 300.0 << "settled" << hidden;
    QTest::newRow("supplier without history") << true << 0.0 << "" << "Supplier deleted.";
    QTest::newRow("supplier with an opening balance") << true << 1000.0 << "" << owedOpening;
    QTest::newRow("supplier paid ahead")
        << true << 0.0 << "settled"
        << "This supplier holds money you paid in advance, so it cannot be deleted. Buy against the advance, or "
           "delete the payment that was too much, first.";
  }
  void deletingAPartyKeepsItsDebt() {
    QFETCH(bool, supplier);
    QFETCH(double, opening);
    QFETCH(QString, history);
    QFETCH(QString, toast);
    const bool kept = toast.contains("cannot be deleted");
    start();
    if (supplier) {
      const QString uid = Seed::supplier("Medi Traders", "042 35761234", opening);
      if (history == "settled")
        QVERIFY(finish(ApiClient::instance().post("/supplier-payments", Row{{"supplier_uid", uid}, {"amount", 300}, {"account_code", "1001"}})));
    } else {
      const QString uid = Seed::customer("Medi Traders", "0300 1234567", opening);
      if (history == "settled") Seed::sale(uid, Repo::toDb(), 100, 100);
      if (history == "owing") Seed::sale(uid, Repo::toDb(), 375, 100);
    }
    const QString rowName = supplier ? "supplierRow" : "customerRow";
    QWidget* list = supplier ? static_cast<QWidget*>(suppliers()) : customers();
    QVERIFY(list);
    QWidget* page = supplier ? static_cast<QWidget*>(openRow<SupplierDetailScreen>(list, rowName, "Medi Traders"))
                             : openRow<CustomerDetailScreen>(list, rowName, "Medi Traders");
    QVERIFY2(page, qPrintable(app->lastMiss()));
    QVERIFY2(app->click(supplier ? "deleteSupplier" : "deleteCustomer"), qPrintable(app->lastMiss()));
    ConfirmDialog* confirm = openConfirm();
    QVERIFY(confirm);
    QTest::mouseClick(confirm->confirmButton(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(app->toastText(), toast, kWait);
    const QString table = supplier ? "suppliers" : "customers";
    if (kept) {
      QVERIFY(app->toastIsError());
      QCOMPARE(app->topPage(), page);
      QCOMPARE(Seed::count("SELECT COUNT(*) FROM " + table + " WHERE active = 1"), 1);
      return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(app->topPage(), list, kWait);
    QTRY_VERIFY(rowTitles(list, rowName).isEmpty());
    // Hidden, not only unlisted: a search that matches it finds nothing either.
    auto* search = list->findChild<SearchField*>();
    QTest::keyClicks(search->edit(), "Medi");
    QTest::keyClick(search->edit(), Qt::Key_Return);
    QTRY_COMPARE(emptyTexts(list).value(0), S("No match"));
    QCOMPARE(Seed::count("SELECT COUNT(*) FROM " + table), history.isEmpty() ? 0 : 1);
  }

  void aStandalonePaymentReactsOnlyForTheDeleteRight_data() {
    QTest::addColumn<QStringList>("rights");
    QTest::addColumn<bool>("reacts");
    QTest::newRow("may delete") << QStringList{"suppliers", "suppliers.add", "suppliers.delete"} << true;
    QTest::newRow("may only pay") << QStringList{"suppliers", "suppliers.add"} << false;
  }
  void aStandalonePaymentReactsOnlyForTheDeleteRight() {
    QFETCH(QStringList, rights);
    QFETCH(bool, reacts);
    start(kWide, rights);
    const QString s = Seed::supplier("Medi Traders", "042 35761234", 1000);
    QVERIFY(finish(ApiClient::instance().post("/supplier-payments", Row{{"supplier_uid", s}, {"amount", 400}, {"account_code", "1001"}})));
    SupplierDetailScreen* page = openSupplier("Medi Traders");
    QVERIFY2(page, qPrintable(app->lastMiss()));
    QTRY_COMPARE(tiles(page).size(), 2);
    LedgerTile* payment = tiles(page).first();
    QCOMPARE(payment->title(), S("Payment"));
    QCOMPARE(payment->balanceLabel()->text(), S("Balance Rs 600"));
    QCOMPARE(payment->tappable(), reacts);
    QVERIFY(!tiles(page).last()->tappable());
    if (!reacts) return;
    click(payment->findChild<AppCard*>());
    ConfirmDialog* confirm = openConfirm();
    QVERIFY(confirm);
    QTest::mouseClick(confirm->confirmButton(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(app->toastText(), S("Payment deleted."), kWait);
    QTRY_COMPARE(tiles(page).size(), 1);
    QCOMPARE(app->topPage(), page);
    QCOMPARE(Seed::count("SELECT COUNT(*) FROM supplier_payments"), 0);
  }

  // A name with characters that steer the writing direction is kept as typed, and drawn without
  // them in the list and on the customer's page, so it cannot be made to read as another name.
  void namesAreDrawnWithoutDirectionControls_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("override") << QString::fromUtf16(u"Bilal \u202Ehamda");
    QTest::newRow("isolate") << QString::fromUtf16(u"Bilal \u2067hamda\u2069");
    QTest::newRow("embedding") << QString::fromUtf16(u"Bilal \u202Bhamda\u202C");
    QTest::newRow("marks") << QString::fromUtf16(u"Bilal\u200F\u200E\u061C hamda");
  }
  void namesAreDrawnWithoutDirectionControls() {
    QFETCH(QString, name);
    const QString plain = S("Bilal hamda");
    start();
    Seed::customer(name, "0300 1234567");
    CustomersScreen* list = customers();
    QVERIFY(list);
    QTRY_COMPARE_WITH_TIMEOUT(listRows(list, "customerRow").size(), 1, kWait);
    QWidget* row = listRows(list, "customerRow").first();
    auto* web = qobject_cast<WebListRow*>(row);
    ElideLabel* title = web ? web->titleLabel() : row->findChild<TwoLine*>()->titleLabel();
    QCOMPARE(title->shownText(), plain);
    auto* page = openRow<CustomerDetailScreen>(list, "customerRow", name);
    QVERIFY2(page, qPrintable(app->lastMiss()));
    auto* label = page->findChild<QLabel*>("partyName");
    QCOMPARE(label->text(), name);
    QCOMPARE(Seed::count("SELECT COUNT(*) FROM customers WHERE name = ?", {name}), 1);
    // Drawn as the plain name is drawn.
    const QImage drawn = label->grab().toImage();
    label->setText(plain);
    QCOMPARE(label->grab().toImage(), drawn);

    // The edit sheet shows it the same way, and a save that leaves it as shown keeps it as stored.
    QVERIFY2(app->click("editCustomer"), qPrintable(app->lastMiss()));
    RecordSheet* sheet = this->sheet();
    QVERIFY(sheet);
    QCOMPARE(qobject_cast<QLineEdit*>(sheet->input("name"))->text(), plain);
    type(sheet, "address", "Saddar");
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!sheetOpen(), kWait);
    QCOMPARE(Seed::count("SELECT COUNT(*) FROM customers WHERE name = ? AND address = 'Saddar'", {name}), 1);
  }

  // A note of 255 characters without a space wraps on the customer's page, or ends in an
  // ellipsis with the whole note on hover; the page keeps to the window's width, with the
  // balance and "Receive payment" in it.
  void aLongUnbrokenNoteNeverWidensThePage_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("wide") << kWide;
    QTest::newRow("narrow") << kNarrow;
  }
  void aLongUnbrokenNoteNeverWidensThePage() {
    QFETCH(QSize, size);
    start(size);
    const QString note = S("0123456789").repeated(26).left(255);
    const QString uid = Seed::customer("Bilal", "0300 1234567", 575);
    AppDb::call([&] { AppDb::db().run("UPDATE customers SET note = ? WHERE uid = ?", {note, uid}); });
    CustomerDetailScreen* page = openCustomer("Bilal");
    QVERIFY2(page, qPrintable(app->lastMiss()));
    auto* scroll = page->findChild<QScrollArea*>("customerScroll");
    QVERIFY(scroll);
    QTRY_VERIFY(scroll->widget()->width() <= scroll->viewport()->width());
    const int windowWidth = app->window()->width();
    for (const char* name : {"balanceRow", "receivePayment", "info_Note"}) {
      auto* w = page->findChild<QWidget*>(name);
      QVERIFY2(w && w->isVisible(), name);
      const QRect r(w->mapTo(app->window(), QPoint(0, 0)), w->size());
      QVERIFY2(r.left() >= 0 && r.right() < windowWidth, name);
    }
    auto* value = page->findChild<InfoRow*>("info_Note")->valueLabel();
    auto* clamp = qobject_cast<ClampLabel*>(value);
    QVERIFY(clamp);
    const QStringList lines = clamp->shownLines();
    if (!lines.last().endsWith(QChar(0x2026))) {
      QCOMPARE(lines.join(QString()), note);
      return;
    }
    const QPoint at(clamp->width() / 2, clamp->height() / 2);
    QHelpEvent hover(QEvent::ToolTip, at, clamp->mapToGlobal(at));
    QApplication::sendEvent(clamp, &hover);
    QTRY_COMPARE(QToolTip::text(), note);
  }

  // A paste far longer than a field is cut to the field's length, and the person is told so.
  void aCutPasteSaysSo_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("max");
    QTest::addColumn<bool>("byMenu");  // the field's right-click menu, else Ctrl+V
    QTest::newRow("one-line name") << "name" << 150 << false;
    QTest::newRow("note") << "note" << 255 << false;
    QTest::newRow("one-line name, its menu") << "name" << 150 << true;
    QTest::newRow("note, its menu") << "note" << 255 << true;
  }
  void aCutPasteSaysSo() {
    QFETCH(QString, key);
    QFETCH(int, max);
    QFETCH(bool, byMenu);
    start();
    RecordSheet* sheet = addCustomer();
    QVERIFY(sheet);
    QGuiApplication::clipboard()->setText(S("a").repeated(100000));
    QWidget* input = sheet->input(key);
    input->setFocus();
    if (byMenu) {
      // A right click's menu goes to where the text is drawn: a box of lines draws it in its view.
      auto* plain = qobject_cast<QPlainTextEdit*>(input);
      QWidget* clicked = plain ? plain->viewport() : input;
      const QPoint at(10, clicked->height() / 2);
      QContextMenuEvent ask(QContextMenuEvent::Mouse, at, clicked->mapToGlobal(at));
      QApplication::sendEvent(clicked, &ask);
      QMenu* menu = nullptr;
      QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr);
      QAction* paste = nullptr;
      for (QAction* a : menu->actions())
        if (a->text().startsWith(S("&Paste"))) paste = a;
      QVERIFY(paste && paste->isEnabled());
      QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(paste).center());
    } else {
      QTest::keyClick(input, Qt::Key_V, Qt::ControlModifier);
    }
    auto* line = qobject_cast<QLineEdit*>(input);
    QTRY_COMPARE(line ? line->text().size() : qobject_cast<QPlainTextEdit*>(input)->toPlainText().size(), max);
    QTRY_COMPARE(app->toastText(), S("The text was longer than this field takes, so only its start was kept."));
  }

  void balancesShowWhatIsOwed_data() {
    QTest::addColumn<double>("opening");
    QTest::addColumn<double>("sale");
    QTest::addColumn<QString>("wide");
    QTest::addColumn<QString>("narrowText");
    QTest::newRow("advance") << -250.0 << 0.0 << "Advance Rs 250" << "Advance Rs 250";
    QTest::newRow("a paisa owed") << 0.01 << 0.0 << "Rs 0.01  To receive" << "Owes Rs 0.01";
    QTest::newRow("settled shows spent") << -300.0 << 300.0 << "Rs 300" << "Rs 300";
  }
  void balancesShowWhatIsOwed() {
    QFETCH(double, opening);
    QFETCH(double, sale);
    QFETCH(QString, wide);
    QFETCH(QString, narrowText);
    start();
    const QString c = Seed::customer("Bilal", "0300 1234567", opening);
    if (sale > 0) Seed::sale(c, Repo::toDb(), sale, 0);
    CustomersScreen* screen = customers();
    QVERIFY(screen);
    QTRY_COMPARE(rowTitles(screen, "customerRow").size(), 1);
    QCOMPARE(balanceText(listRows(screen, "customerRow").first()), wide);
    app->resize(kNarrow);
    QTRY_VERIFY_WITH_TIMEOUT((screen = app->page<CustomersScreen>()) && !screen->wide(), kWait);
    QTRY_COMPARE(rowTitles(screen, "customerRow").size(), 1);
    QCOMPARE(balanceText(listRows(screen, "customerRow").first()), narrowText);
  }

  // Each row of the wide list starts its content at the same place: the row number takes the
  // width of the page's largest number, so rows 10 to 12 stand where rows 1 to 9 do.
  void rowNumbersTakeOneWidth_data() {
    QTest::addColumn<bool>("udhaar");
    QTest::newRow("customers") << false;
    QTest::newRow("udhaar") << true;
  }
  void rowNumbersTakeOneWidth() {
    QFETCH(bool, udhaar);
    start();
    for (int i = 1; i <= 12; ++i)
      Seed::customer(S("Customer %1").arg(i, 2, 10, QChar('0')), S("0300 12345%1").arg(i), 100);
    CustomersScreen* screen = customers(udhaar ? PageId::udhaar : PageId::customers);
    QVERIFY(screen);
    QTRY_COMPARE(rowTitles(screen, "customerRow").size(), 12);
    QMap<int, int> startOf;
    for (QWidget* row : listRows(screen, "customerRow")) {
      auto* web = qobject_cast<WebListRow*>(row);
      QVERIFY(web);
      const int number = row->findChild<SerialText*>()->text().toInt();
      startOf.insert(number, web->titleLabel()->mapTo(row, QPoint(0, 0)).x());
    }
    QCOMPARE(startOf.keys().size(), 12);
    for (int n = 2; n <= 12; ++n)
      QVERIFY2(startOf.value(n) == startOf.value(1),
               qPrintable(S("row %1 starts at %2 px, row 1 at %3 px").arg(n).arg(startOf.value(n)).arg(startOf.value(1))));
  }

  void udhaarWithNobodyOwing() {
    start();
    Seed::customer("Bilal", "0300 1234567");
    CustomersScreen* screen = customers(PageId::udhaar);
    QVERIFY(screen);
    QTRY_COMPARE(emptyTexts(screen), (QStringList{"No udhaar", "No customer owes you money."}));
    app->resize(kNarrow);
    QTRY_VERIFY_WITH_TIMEOUT((screen = app->page<CustomersScreen>()) && !screen->wide(), kWait);
    QTRY_COMPARE(emptyTexts(screen), (QStringList{"No udhaar", "No customer owes you money."}));
    // With a search the extra line goes.
    QTest::keyClicks(screen->searchField()->edit(), "zz");
    QTest::keyClick(screen->searchField()->edit(), Qt::Key_Return);
    // The list of before stands until the search's answer is in.
    QTRY_VERIFY(screen->list() && !screen->list()->loading());
    QTRY_COMPARE(emptyTexts(screen).value(0), S("No udhaar"));
    QCOMPARE(emptyTexts(screen).value(1), QString());
  }

  void theSummaryCountsEveryMatch() {
    start(kNarrow);
    AppDb::call([] {
      return Repo::_write([](Txn& t) {
        for (int i = 0; i < 1250; ++i)
          t.insert("customers", Row{{"name", QString("Customer %1").arg(i, 4, 10, QChar('0'))},
                                    {"phone", QString("0300%1").arg(1000000 + i)},
                                    {"opening_balance", i < 3 ? 100.0 : (i == 3 ? -50.0 : 0.0)},
                                    {"active", 1},
                                    {"created_at", Repo::toDb()}});
        return 0;
      });
    });
    CustomersScreen* screen = customers();
    QVERIFY(screen);
    TotalBar* bar = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((bar = shown<TotalBar>(screen, "customerTotals").value(0)) != nullptr, kWait);
    QCOMPARE(bar->labelLabel()->text(), S("1,250 customers"));
    QCOMPARE(bar->valueLabel()->text(), S("Udhaar Rs 300"));
    QCOMPARE(shown<QLabel>(screen, "customerAdvances").value(0)->text(), S("Advances Rs 50"));
    QCOMPARE(listRows(screen, "customerRow").size(), 50);
  }

  void rightsDecideWhatTheListOffers_data() {
    QTest::addColumn<QStringList>("rights");
    QTest::addColumn<bool>("listed");
    QTest::addColumn<bool>("adds");
    QTest::addColumn<bool>("opens");
    QTest::newRow("seller") << QStringList{"sales", "quotations.add"} << true << false << false;
    QTest::newRow("seller who adds") << QStringList{"sales", "sales.add"} << true << true << false;
    QTest::newRow("customers") << QStringList{"customers", "quotations.add"} << true << false << true;
    QTest::newRow("neither") << QStringList{"suppliers", "purchases.add"} << false << false << false;
  }
  void rightsDecideWhatTheListOffers() {
    QFETCH(QStringList, rights);
    QFETCH(bool, listed);
    QFETCH(bool, adds);
    QFETCH(bool, opens);
    start(kWide, rights);
    Seed::customer("Bilal", "0300 1234567");
    CustomersScreen* screen = customers();
    QVERIFY(screen);
    if (!listed) {
      auto* denied = screen->findChild<NoAccessPage*>();
      QVERIFY(denied);
      QCOMPARE(denied->headingLabel()->text(), S("No access"));
      QCOMPARE(denied->textLabel()->text(), S("Ask the owner for Customers access."));
      return;
    }
    QCOMPARE(bool(screen->addButton()), adds);
    QTRY_COMPARE(rowTitles(screen, "customerRow").size(), 1);
    click(listRows(screen, "customerRow").first());
    if (opens) {
      QTRY_VERIFY_WITH_TIMEOUT(app->page<CustomerDetailScreen>(), kWait);
    } else {
      runQueued();
      QCOMPARE(app->topPage(), screen);
    }
  }

  void noSupplierRightNoSupplierList() {
    start(kWide, {"purchases", "customers", "customers.add"});
    SuppliersScreen* screen = suppliers();
    QVERIFY(screen);
    QVERIFY(!screen->list());
    QCOMPARE(screen->findChild<NoAccessPage*>()->textLabel()->text(), S("Ask the owner for Suppliers access."));
  }

  // Who owes whom reads the same in both languages, on the payment sheet, on the person's page and
  // on the newest line of the ledger, for a balance owed, a balance paid ahead and none: the
  // Roman Urdu says the customer owes the shop where the English does, never the other way.
  void whoOwesWhomReadsAlikeInBothLanguages_data() {
    QTest::addColumn<bool>("supplier");
    QTest::addColumn<double>("opening");
    QTest::addColumn<QStringList>("english");  // the sheet's line, the page's balance, the ledger's
    QTest::addColumn<QStringList>("urdu");
    QTest::newRow("a customer who owes")
        << false << 1200.0 << QStringList{"Owes you Rs 1,200", "Udhaar (owes you) Rs 1,200", "Balance Rs 1,200"}
        << QStringList{"Aap ko Rs 1,200 lene hain", "Udhaar (aap ko lena hai) Rs 1,200", "Baqaya Rs 1,200"};
    QTest::newRow("a customer paid ahead")
        << false << -2500.0 << QStringList{"", "Advance paid Rs 2,500", "Advance Rs 2,500"}
        << QStringList{"", "Gahak ne peshgi di Rs 2,500", "Peshgi Rs 2,500"};
    QTest::newRow("a customer settled") << false << 0.0 << QStringList{"", "Udhaar (owes you) Rs 0", "Balance Rs 0"}
                                        << QStringList{"", "Udhaar (aap ko lena hai) Rs 0", "Baqaya Rs 0"};
    QTest::newRow("a supplier owed") << true << 1200.0
                                     << QStringList{"You owe Rs 1,200", "You owe Rs 1,200", "Balance Rs 1,200"}
                                     << QStringList{"Aap ne Rs 1,200 dene hain", "Aap ne dena hai Rs 1,200", "Baqaya Rs 1,200"};
    QTest::newRow("a supplier paid ahead")
        << true << -2500.0 << QStringList{"", "Paid in advance Rs 2,500", "Advance Rs 2,500"}
        << QStringList{"", "Aap ne peshgi di Rs 2,500", "Peshgi Rs 2,500"};
    QTest::newRow("a supplier settled") << true << 0.0 << QStringList{"", "You owe Rs 0", "Balance Rs 0"}
                                        << QStringList{"", "Aap ne dena hai Rs 0", "Baqaya Rs 0"};
  }
  void whoOwesWhomReadsAlikeInBothLanguages() {
    QFETCH(bool, supplier);
    QFETCH(double, opening);
    QFETCH(QStringList, english);
    QFETCH(QStringList, urdu);
    start();
    const auto back = qScopeGuard([] { Lang::instance().set(S("en")).waitForFinished(); });
    QWidget* page = nullptr;
    if (supplier) {
      Seed::supplier(S("Ali Traders"), S("0300 7654321"), opening);
      page = openSupplier(S("Ali Traders"));
    } else {
      Seed::customer(S("Bilal"), S("0300 1234567"), opening);
      page = openCustomer(S("Bilal"));
    }
    QVERIFY2(page, qPrintable(app->lastMiss()));
    const auto pageTexts = [page]() -> QStringList {
      const QList<InfoRow*> rows = shown<InfoRow>(page, S("balanceRow"));
      if (rows.isEmpty()) return {};
      return {rows.first()->labelLabel()->text() + S(" ") + rows.first()->valueLabel()->text(), tileTexts(page, 0).value(2)};
    };
    QVERIFY2(app->click(supplier ? S("paySupplier") : S("receivePayment")), qPrintable(app->lastMiss()));
    PaySheet* pay = paySheet();
    QVERIFY(pay);
    const auto sheetText = [pay] { return pay->owesLabel() ? pay->owesLabel()->text() : QString(); };
    QCOMPARE(QStringList{sheetText()} + pageTexts(), english);
    // The sheet stays open through the switch, as a person may switch with it open.
    Lang::instance().set(S("ur")).waitForFinished();
    QTRY_COMPARE(sheetText(), urdu.value(0));
    QVERIFY(dismissSheet());
    QTRY_COMPARE(pageTexts(), urdu.mid(1));
  }

  // A payment's page tells what the customer owes after it, or what they have paid ahead, each by
  // its own name and above nothing, in both languages.
  void aPaymentSaysWhatIsLeft_data() {
    QTest::addColumn<double>("opening");
    QTest::addColumn<double>("paid");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("urdu");
    QTest::newRow("some still owed") << 1500.0 << 1000.0 << "Udhaar now Rs 500" << "Ab udhaar Rs 500";
    QTest::newRow("paid ahead") << 0.0 << 2500.0 << "Advance now Rs 2,500" << "Ab peshgi Rs 2,500";
    QTest::newRow("settled") << 1000.0 << 1000.0 << "Balance now Rs 0" << "Ab baqaya Rs 0";
  }
  void aPaymentSaysWhatIsLeft() {
    QFETCH(double, opening);
    QFETCH(double, paid);
    QFETCH(QString, english);
    QFETCH(QString, urdu);
    start();
    const auto back = qScopeGuard([] { Lang::instance().set(S("en")).waitForFinished(); });
    const QString bilal = Seed::customer(S("Bilal"), S("0300 1234567"), opening);
    AppDb::call([&] {
      return Repo::addPayment(Row{{"customer_uid", bilal}, {"amount", paid}, {"method", "cash"}, {"account_code", "1001"}});
    });
    CustomerDetailScreen* page = openCustomer(S("Bilal"));
    QVERIFY2(page, qPrintable(app->lastMiss()));
    click(tiles(page).first()->findChild<AppCard*>());
    PaymentDetailScreen* payment = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((payment = app->page<PaymentDetailScreen>()) != nullptr, kWait);
    const auto now = [&payment] {
      const QList<InfoRow*> rows = shown<InfoRow>(payment, S("pay_balance"));
      return rows.isEmpty() ? QString() : rows.first()->labelLabel()->text() + S(" ") + rows.first()->valueLabel()->text();
    };
    QTRY_COMPARE_WITH_TIMEOUT(now(), english, kWait);
    Lang::instance().set(S("ur")).waitForFinished();
    QTRY_COMPARE(now(), urdu);
  }

  void aLanguageSwitchRewritesTheCustomerPage() {
    start();
    Seed::customer("Bilal", "0300 1234567", 500);
    CustomerDetailScreen* page = openCustomer("Bilal");
    QVERIFY2(page, qPrintable(app->lastMiss()));
    QCOMPARE(shown<QPushButton>(page, "receivePayment").value(0)->text(), S("Receive payment"));
    Lang::instance().set(S("ur")).waitForFinished();
    const auto shownText = [page](const char* name) {
      const QList<QPushButton*> buttons = shown<QPushButton>(page, name);
      return buttons.isEmpty() ? QString() : buttons.first()->text();
    };
    QTRY_COMPARE(shownText("receivePayment"), S("Payment wasool karein"));
    QTRY_COMPARE(tileTexts(page, 0).value(2), S("Baqaya Rs 500"));
    const auto balanceLabel = [page] {
      const QList<InfoRow*> rows = shown<InfoRow>(page, "balanceRow");
      return rows.isEmpty() ? QString() : rows.first()->labelLabel()->text();
    };
    QTRY_COMPARE(balanceLabel(), S("Udhaar (aap ko lena hai)"));
    QCOMPARE(app->topPage(), page);
  }

  // What the people pages and their payment sheets draw shows whole, as a person sees it, at both
  // widths in both languages.
  void peoplePagesDrawWhole_data() {
    QTest::addColumn<QString>("lang");
    QTest::newRow("en") << "en";
    QTest::newRow("ur") << "ur";
  }
  void peoplePagesDrawWhole() {
    QFETCH(QString, lang);
    start();
    seedPeople();
    Lang::instance().set(lang).waitForFinished();
    QStringList faults;
    for (const QSize size : {kWide, kNarrow}) {
      app->resize(size);
      walkPeople([&](const QString& where) {
        runQueued();
        for (const QString& f : lookFaults(app->window()))
          faults << S("%1 %2 px: ").arg(where).arg(size.width()) + f;
      });
      if (QTest::currentTestFailed()) return;
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
  }

  // No text of the people pages, their payment sheets and the supplier's edit sheet is narrower
  // than it needs, at both widths in both languages.
  void peopleScreensFit() {
    start();
    seedPeople();
    QStringList faults;
    for (const char* lang : {"en", "ur"}) {
      Lang::instance().set(QString::fromLatin1(lang)).waitForFinished();
      for (const QSize size : {kWide, kNarrow}) {
        app->resize(size);
        walkPeople([&](const QString& where) {
          runQueued();
          QList<QWidget*> windows{app->window()};
          if (QWidget* sheet = app->sheetContent<QWidget>()) windows << sheet->window();
          for (QWidget* w : windows)
            for (const QString& f : clippedTextFaults(w))
              faults << S("[%1 %2 px] %3: ").arg(QLatin1String(lang)).arg(size.width()).arg(where) + f;
        });
        if (QTest::currentTestFailed()) return;
      }
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
  }

private:
  void seedPeople() {
    const QString c = Seed::customer("Muhammad Bilal Ahmed Khan", "0300 1234567", 1250.5);
    Seed::sale(c, Repo::toDb(), 2300, 500);
    Seed::supplier("Karachi Medical Distributors", "042 35761234", 80000);
  }

  // Visits the customers list, a customer, its payment sheet, a supplier, its payment sheet and
  // its edit sheet, and the suppliers list, as a person walks them, and calls `check` at each.
  void walkPeople(const std::function<void(const QString&)>& check) {
    CustomersScreen* list = customers();
    QVERIFY(list);
    QTRY_VERIFY_WITH_TIMEOUT(list->list() && !list->list()->loading() && !rowTitles(list, "customerRow").isEmpty(),
                             kWait);
    check(S("customers"));
    QVERIFY2(openRow<CustomerDetailScreen>(list, S("customerRow"), S("Muhammad Bilal Ahmed Khan")),
             qPrintable(app->lastMiss()));
    check(S("customer"));
    QVERIFY2(app->click("receivePayment"), qPrintable(app->lastMiss()));
    QVERIFY(paySheet());
    check(S("receive payment"));
    QVERIFY(dismissSheet());
    QVERIFY2(openSupplier(S("Karachi Medical Distributors")), qPrintable(app->lastMiss()));
    check(S("supplier"));
    QVERIFY2(app->click("paySupplier"), qPrintable(app->lastMiss()));
    QVERIFY(paySheet());
    check(S("pay supplier"));
    QVERIFY(dismissSheet());
    QVERIFY2(app->click("editSupplier"), qPrintable(app->lastMiss()));
    QVERIFY(sheet());
    check(S("edit supplier"));
    QVERIFY(dismissSheet());
    app->key(Qt::Key_Escape);
    SuppliersScreen* suppliersList = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((suppliersList = app->page<SuppliersScreen>()) != nullptr, kWait);
    QTRY_VERIFY_WITH_TIMEOUT(!rowTitles(suppliersList, "supplierRow").isEmpty(), kWait);
    check(S("suppliers"));
  }
};

QTEST_MAIN(TstPeople)
#include "tst_people.moc"
