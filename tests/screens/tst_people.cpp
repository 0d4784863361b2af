#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "core/data_bus.h"
#include "core/lang.h"
#include "screens/people/customer_detail_screen.h"
#include "screens/people/customers_screen.h"
#include "screens/people/ledger_tile.h"
#include "screens/shared/no_access_page.h"
#include "screens/shared/pay_sheet.h"
#include "screens/people/payment_detail_screen.h"
#include "screens/shared/record_sheet.h"
#include "screens/people/supplier_detail_screen.h"
#include "screens/people/suppliers_screen.h"
#include "screens/root/navigator.h"
#include "services/api_client.h"
#include "support/clip_check.h"
#include "support/future_wait.h"
#include "support/look_check.h"
#include "support/screen_fixture.h"
#include "support/seed.h"
#include "support/sign_in.h"
#include "support/temp_db.h"
#include "data/app_db.h"
#include "data/repo/frame.h"
#include "widgets/buttons/busy_button.h"
#include "widgets/badges/pill.h"
#include "widgets/dialogs/confirm_dialog.h"
#include "widgets/feedback/empty_state.h"
#include "widgets/feedback/live_view.h"
#include "widgets/dialogs/sheet_dialog.h"
#include "widgets/feedback/toast_host.h"
#include "widgets/forms/field_box.h"
#include "widgets/forms/search_field.h"
#include "widgets/layout/app_card.h"
#include "widgets/layout/sheet_body.h"
#include "widgets/paging/paged_view.h"
#include "widgets/tables/web_list_row.h"
#include "widgets/text/elide_label.h"
#include "widgets/text/two_line.h"
#include "widgets/tiles/info_row.h"
#include "widgets/tiles/total_bar.h"
#include "widgets/theme/app_theme.h"

namespace {
template <typename T>
T* openWindow() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* t = qobject_cast<T*>(w); t && t->isVisible()) return t;
  return nullptr;
}

// The record sheet shown now, or none.
RecordSheet* openSheet() {
  auto* sheet = openWindow<SheetDialog>();
  return sheet ? sheet->findChild<RecordSheet*>() : nullptr;
}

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
QList<QWidget*> listRows(QWidget* screen, const QString& name) {
  QList<QWidget*> out;
  for (QWidget* w : screen->findChildren<QWidget*>(name))
    if (w->isVisibleTo(screen)) out << w;
  return out;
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
  for (EmptyState* e : root->findChildren<EmptyState*>())
    if (e->isVisibleTo(root)) out << e->titleLabel()->text() << e->textLabel()->text();
  return out;
}

// The ledger's tiles on screen, newest first.
QList<LedgerTile*> tiles(QWidget* page) {
  QList<LedgerTile*> out;
  for (LedgerTile* t : page->findChildren<LedgerTile*>())
    if (t->isVisibleTo(page)) out << t;
  return out;
}

// Texts of the ledger tile at `i` (newest first): title, amount and balance; empty while the
// page shows no such tile (a reload swaps the page's content).
QStringList tileTexts(QWidget* page, int i) {
  const QList<LedgerTile*> shown = tiles(page);
  if (i >= shown.size()) return {};
  LedgerTile* t = shown.at(i);
  return {t->title(), t->amountLabel()->text(), t->balanceLabel()->text()};
}

void click(QWidget* w) {
  QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2));
}
}  // namespace

class TstPeople : public QObject, ScreenFixture {
  Q_OBJECT

  // Shows `page` as the first page of a stack in the test window, as the shell does.
  template <typename T>
  T* host(T* page) {
    _nav = new Navigator(_window.get());
    _nav->resize(_window->size());
    _nav->push(page);
    _nav->show();
    return page;
  }
  void narrow() {
    _window->resize(420, 600);
    if (_nav) _nav->resize(_window->size());
  }
  // The page on top of the stack once the list opened it.
  template <typename T>
  T* topPage() {
    return _nav ? qobject_cast<T*>(_nav->top()) : nullptr;
  }

private slots:
  void initTestCase() { AppTheme::apply(*qApp); }

  void init() {
    _db = std::make_unique<TempDb>();
    startSignedOut();
    signInAs(QStringLiteral("owner"));
    // Open lists and pages reload on a data change, as in the program.
    Repo::onChange = [] { DataBus::instance().bump(); };
    _window = std::make_unique<QWidget>();
    _window->resize(1366, 820);
    ToastHost::install(_window.get());
    _window->show();
  }

  void cleanup() {
    stopShop();
  }

  // --- record sheet ---------------------------------------------------------------------------

  void addingACustomerSendsOnceAndAnswersTheStoredOne() {
    QFuture<std::optional<Row>> added = addCustomerSheet(_window.get());
    RecordSheet* sheet = openSheet();
    QVERIFY(sheet);
    QVERIFY(!sheet->deleteButton());
    QCOMPARE(sheet->body()->titleLabel()->text(), QStringLiteral("New customer"));
    QCOMPARE(sheet->box("name")->labelLabel()->text(), QStringLiteral("Name *"));
    QCOMPARE(sheet->box("address")->labelLabel()->text(), QStringLiteral("Address (optional)"));
    QCOMPARE(sheet->saveButton()->shownText(), QStringLiteral("Add"));
    type(sheet, "name", "Bilal Ahmed");
    type(sheet, "phone", "0300-1234567");
    type(sheet, "opening_balance", "1200");
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    QVERIFY(sheet->busy());
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);  // a second press while the first runs
    QVERIFY(finish(added));
    const std::optional<Row> customer = added.result();
    QVERIFY(customer);
    QCOMPARE(customer->value("name").toString(), QStringLiteral("Bilal Ahmed"));
    QCOMPARE(asDouble(customer->value("balance")), 1200.0);
    QCOMPARE(toastOn(_window.get()), QStringLiteral("Added."));
    QCOMPARE(Seed::count("SELECT COUNT(*) FROM customers"), 1);
    QCOMPARE(Seed::count("SELECT COUNT(*) FROM customers WHERE opening_balance = 1200 AND phone = '0300-1234567'"), 1);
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
    QFuture<bool> done = editRecordSheet(_window.get(), "/customers", customerFields(), "New customer");
    RecordSheet* sheet = openSheet();
    type(sheet, "name", name);
    type(sheet, "phone", phone);
    type(sheet, "opening_balance", opening);
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    QCOMPARE(errorOf(sheet, field), error);
    QVERIFY(!sheet->busy());
    runQueued();
    QVERIFY(openSheet());
    QCOMPARE(Seed::count("SELECT COUNT(*) FROM customers"), 0);
    openWindow<SheetDialog>()->reject();
    QVERIFY(finish(done));
    QCOMPARE(done.result(), false);
  }

  // Enter goes to the next field and saves from the last one; a field of several lines takes
  // Enter the same way, and Shift+Enter for a new line.
  void enterGoesOnAndSavesFromTheLastField() {
    QFuture<std::optional<Row>> added = addCustomerSheet(_window.get());
    RecordSheet* sheet = openSheet();
    QVERIFY(sheet);
    const auto focused = [sheet] { return sheet->window()->focusWidget(); };
    sheet->input("name")->setFocus();
    const QList<QPair<QString, QString>> typed{{"name", "Bilal Ahmed"}, {"phone", "0300 1234567"}, {"address", "Street 5"},
                                               {"opening_balance", "200"}};
    for (int i = 0; i < typed.size(); ++i) {
      QWidget* input = sheet->input(typed.at(i).first);
      QTRY_COMPARE(focused(), input);
      QTest::keyClicks(input, typed.at(i).second);
      QTest::keyClick(input, Qt::Key_Return);
      QVERIFY(openSheet());
      QCOMPARE(Seed::count("SELECT COUNT(*) FROM customers"), 0);
    }
    QCOMPARE(sheet->textOf("address"), QStringLiteral("Street 5"));
    QWidget* note = sheet->input("note");
    QTRY_COMPARE(focused(), note);
    QTest::keyClicks(note, "regular");
    QTest::keyClick(note, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(note, "on Fridays");
    QCOMPARE(Seed::count("SELECT COUNT(*) FROM customers"), 0);
    QTest::keyClick(note, Qt::Key_Return);
    QVERIFY(finish(added));
    QVERIFY(added.result());
    QCOMPARE(Seed::count("SELECT COUNT(*) FROM customers WHERE name = 'Bilal Ahmed' AND address = 'Street 5' AND "
                         "opening_balance = 200 AND note = ?",
                         {QStringLiteral("regular\non Fridays")}),
             1);
  }

  // A refused save on a sheet scrolled to its foot goes up to the first complaint and puts the
  // focus in that field.
  void aRefusedSaveGoesToItsFirstComplaint() {
    narrow();
    editRecordSheet(_window.get(), "/suppliers", supplierFields(), "New supplier");
    RecordSheet* sheet = openSheet();
    QVERIFY(sheet);
    QScrollBar* bar = sheet->body()->scrollArea()->verticalScrollBar();
    QTRY_VERIFY(bar->maximum() > 0);
    type(sheet, "phone", "042 35761234");
    bar->setValue(bar->maximum());
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    QCOMPARE(errorOf(sheet, "name"), QStringLiteral("Enter the supplier name"));
    QTRY_COMPARE(sheet->window()->focusWidget(), sheet->input("name"));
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
    editRecordSheet(_window.get(), "/suppliers", supplierFields(), "New supplier");
    RecordSheet* sheet = openSheet();
    type(sheet, "name", "Medi Traders");
    type(sheet, "phone", "042 35761234");
    type(sheet, "opening_balance", typed);
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    QTRY_VERIFY(!openSheet());
    QCOMPARE(Seed::count("SELECT COUNT(*) FROM suppliers WHERE opening_balance = ?", {stored}), 1);
  }

  void anEditShowsTheStoredValuesAndSavesThem() {
    const QString c = Seed::customer("Bilal", "0300 1234567", 1500.5);
    Row existing{{"uid", c}, {"name", "Bilal"}, {"phone", "0300 1234567"}, {"opening_balance", 1500.5}};
    QFuture<std::optional<QVariant>> done =
        recordSheet(_window.get(), "/customers", customerFields(), "New customer", existing);
    RecordSheet* sheet = openSheet();
    QCOMPARE(sheet->body()->titleLabel()->text(), QStringLiteral("Edit"));
    QCOMPARE(sheet->textOf("opening_balance"), QStringLiteral("1500.5"));
    QCOMPARE(sheet->textOf("address"), QString());
    QCOMPARE(sheet->saveButton()->shownText(), QStringLiteral("Save changes"));
    QVERIFY(sheet->deleteButton());
    type(sheet, "address", "Saddar, Karachi");
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    QVERIFY(finish(done));
    const Row saved = done.result()->toMap();
    QCOMPARE(saved.value("uid").toString(), c);
    QCOMPARE(saved.value("address").toString(), QStringLiteral("Saddar, Karachi"));
    QCOMPARE(toastOn(_window.get()), QStringLiteral("Saved."));
    QCOMPARE(Seed::count("SELECT COUNT(*) FROM customers WHERE address = 'Saddar, Karachi' AND opening_balance = 1500.5"),
             1);

    // A zero balance starts empty; the title the screens pass is kept.
    existing.insert("opening_balance", 0);
    editRecordSheet(_window.get(), "/customers", customerFields(), "Edit customer", existing);
    QTRY_VERIFY(openSheet());
    QCOMPARE(openSheet()->textOf("opening_balance"), QString());
    QCOMPARE(openSheet()->body()->titleLabel()->text(), QStringLiteral("Edit customer"));
  }

  void deleteIsOfferedOnlyWithTheRightOfThePath() {
    signInAs(QStringLiteral("cashier"), QVariantList{"customers", "customers.edit", "suppliers.delete"});
    const Row existing{{"uid", Seed::customer("Bilal", "0300 1234567")}, {"name", "Bilal"}};
    editRecordSheet(_window.get(), "/customers", customerFields(), "Edit customer", existing);
    QVERIFY(!openSheet()->deleteButton());
    openWindow<SheetDialog>()->reject();
    QTRY_VERIFY(!openSheet());
    editRecordSheet(_window.get(), "/suppliers", supplierFields(), "Edit supplier", existing);
    QVERIFY(openSheet()->deleteButton());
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
    const QString c = Seed::customer("Bilal", "0300 1234567");
    if (withSale) Seed::sale(c, Repo::toDb(), 100, 0);
    QFuture<bool> done = editRecordSheet(_window.get(), "/customers", customerFields(), "Edit customer",
                                         Row{{"uid", c}, {"name", "Bilal"}},
                                         "A customer with sales or payments is hidden instead.");
    QTest::mouseClick(openSheet()->deleteButton(), Qt::LeftButton);
    auto* confirm = openWindow<ConfirmDialog>();
    QVERIFY(confirm);
    QVERIFY(confirm->findChildren<QLabel*>().size() >= 2);
    QTest::mouseClick(confirm->confirmButton(), Qt::LeftButton);
    QVERIFY(finish(done));
    QCOMPARE(done.result(), true);
    QCOMPARE(toastOn(_window.get()), toast);
    QCOMPARE(Seed::count("SELECT COUNT(*) FROM customers"), left);
    QCOMPARE(Seed::count("SELECT COUNT(*) FROM customers WHERE active = 1"), 0);
  }

  void aFailedSaveKeepsTheSheetAndItsText() {
    Seed::customer("Asad", "0300 1234567");
    editRecordSheet(_window.get(), "/customers", customerFields(), "New customer");
    RecordSheet* sheet = openSheet();
    type(sheet, "name", "Bilal");
    type(sheet, "phone", "0300 1234567");
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    // The message shows over the sheet, which stays open.
    QTRY_COMPARE(toastOn(sheet), QStringLiteral("A customer with this phone number already exists"));
    QTRY_VERIFY(!sheet->busy());
    QCOMPARE(Seed::count("SELECT COUNT(*) FROM customers"), 1);
    QCOMPARE(openSheet(), sheet);
    QCOMPARE(sheet->textOf("name"), QStringLiteral("Bilal"));
  }

  // --- lists, ledgers and payments -------------------------------------------------------------

  void aCustomerFromAddingToAPaidLedger() {
    auto* screen = host(new CustomersScreen());
    QTRY_VERIFY(screen->list() && !screen->list()->loading());
    QVERIFY(screen->wide());
    click(screen->addButton());
    RecordSheet* sheet = openSheet();
    QVERIFY(sheet);
    type(sheet, "name", "Bilal Ahmed");
    type(sheet, "phone", "0300 1234567");
    type(sheet, "opening_balance", "1200");
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    QTRY_VERIFY(!openSheet());
    QCOMPARE(Seed::count("SELECT COUNT(*) FROM customers"), 1);
    QTRY_COMPARE(rowTitles(screen, "customerRow"), QStringList{"Bilal Ahmed"});
    QCOMPARE(balanceText(listRows(screen, "customerRow").first()), QStringLiteral("Rs 1,200  To receive"));

    click(listRows(screen, "customerRow").first());
    auto* page = topPage<CustomerDetailScreen>();
    QVERIFY(page);
    QTRY_VERIFY(page->findChild<QPushButton*>("receivePayment"));
    QCOMPARE(tiles(page).size(), 1);
    click(page->findChild<QPushButton*>("receivePayment"));
    auto* pay = openWindow<SheetDialog>()->findChild<PaySheet*>();
    QVERIFY(pay);
    QCOMPARE(pay->amountField()->text(), QStringLiteral("1200"));
    QCOMPARE(pay->owesLabel()->text(), QStringLiteral("Owes you Rs 1,200"));
    QTRY_COMPARE(pay->accountCode(), QStringLiteral("1001"));
    QTest::mouseClick(pay->saveButton(), Qt::LeftButton);
    QTRY_VERIFY(!openWindow<SheetDialog>());
    QCOMPARE(toastOn(_window.get()), QStringLiteral("Payment saved (R-00001)."));
    QTRY_COMPARE(tileTexts(page, 0), (QStringList{"Payment R-00001", "- Rs 1,200", "Balance Rs 0"}));
    QTRY_COMPARE(tileTexts(page, 1), (QStringList{"Opening balance", "+ Rs 1,200", "Balance Rs 1,200"}));
    LedgerTile* paid = tiles(page).first();
    QVERIFY(paid->tappable());
    QVERIFY(!tiles(page).last()->tappable());

    // The payment page of that receipt, which was taken on its own, offers its delete.
    click(paid->findChild<AppCard*>());
    auto* payment = topPage<PaymentDetailScreen>();
    QVERIFY(payment);
    QTRY_VERIFY(payment->findChild<QPushButton*>("deletePayment"));
    QVERIFY(!payment->findChild<QLabel*>("takenWithSale"));
  }

  // The amount is read as it was typed: a minus or a letter is never dropped to leave another
  // amount, and the sheet says what is wrong with it.
  void aPaymentAmountIsReadAsTyped_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<qint64>("saved");
    QTest::newRow("minus") << "-100" << "The amount cannot be negative." << qint64(0);
    QTest::newRow("letters") << "1a00" << "Enter an amount." << qint64(0);
    QTest::newRow("plain") << "150" << "Payment saved (R-00001)." << qint64(150);
  }
  void aPaymentAmountIsReadAsTyped() {
    QFETCH(QString, typed);
    QFETCH(QString, toast);
    QFETCH(qint64, saved);
    const QString c = Seed::customer("Bilal", "0300 1234567");
    QFuture<bool> done = receivePaymentSheet(_window.get(), Row{{"uid", c}, {"name", "Bilal"}, {"balance", 0}});
    QTRY_VERIFY(openWindow<SheetDialog>());
    auto* pay = openWindow<SheetDialog>()->findChild<PaySheet*>();
    QVERIFY(pay);
    QTest::keyClicks(pay->amountField(), typed);
    QCOMPARE(pay->amountField()->text(), typed);
    QTest::mouseClick(pay->saveButton(), Qt::LeftButton);
    if (saved > 0) {
      QVERIFY(finish(done));
      QVERIFY(done.result());
      QCOMPARE(toastOn(_window.get()), toast);
    } else {
      QTRY_COMPARE(toastOn(pay), toast);
      QVERIFY(toastIsError(pay));
      QVERIFY(openWindow<SheetDialog>());
    }
    QCOMPARE(Seed::count("SELECT CAST(IFNULL(SUM(amount), 0) AS INTEGER) FROM payments"), saved);
  }

  void aPaymentTakenWithASaleOffersNoDelete() {
    const QString c = Seed::customer("Bilal", "0300 1234567");
    const QString sale = Seed::sale(c, Repo::toDb(), 500, 200);
    const QString uid =
        AppDb::call([&] { return AppDb::db().scalar("SELECT uid FROM payments WHERE sale_uid = ?", {sale}).toString(); });
    auto* page = host(new PaymentDetailScreen(uid));
    QTRY_VERIFY(page->findChild<QLabel*>("takenWithSale"));
    QVERIFY(!page->findChild<QPushButton*>("deletePayment"));
    QCOMPARE(page->findChild<InfoRow*>("pay_sale")->valueLabel()->text(), QStringLiteral("S-00001"));
  }

  void deletingAPartyWithHistoryHidesIt_data() {
    QTest::addColumn<bool>("supplier");
    QTest::addColumn<bool>("history");
    QTest::addColumn<QString>("toast");
    QTest::newRow("customer with a sale") << false << true << "It has history, so it was hidden instead.";
    QTest::newRow("customer without history") << false << false << "Customer deleted.";
    QTest::newRow("supplier with a payment") << true << true << "It has history, so it was hidden instead.";
    QTest::newRow("supplier without history") << true << false << "Supplier deleted.";
  }
  void deletingAPartyWithHistoryHidesIt() {
    QFETCH(bool, supplier);
    QFETCH(bool, history);
    QFETCH(QString, toast);
    QString uid;
    if (supplier) {
      uid = Seed::supplier("Medi Traders", "042 35761234");
      if (history)
        QVERIFY(finish(ApiClient::instance().post("/supplier-payments", Row{{"supplier_uid", uid}, {"amount", 300}})));
    } else {
      uid = Seed::customer("Medi Traders", "0300 1234567");
      if (history) Seed::sale(uid, Repo::toDb(), 100, 0);
    }
    const QString rowName = supplier ? "supplierRow" : "customerRow";
    QWidget* list = supplier ? static_cast<QWidget*>(host(new SuppliersScreen())) : host(new CustomersScreen());
    QTRY_COMPARE(rowTitles(list, rowName).size(), 1);
    click(listRows(list, rowName).first());
    QWidget* page = _nav->top();
    QTRY_VERIFY(page->findChild<QPushButton*>(supplier ? "deleteSupplier" : "deleteCustomer"));
    click(page->findChild<QPushButton*>(supplier ? "deleteSupplier" : "deleteCustomer"));
    auto* confirm = openWindow<ConfirmDialog>();
    QVERIFY(confirm);
    QTest::mouseClick(confirm->confirmButton(), Qt::LeftButton);
    QTRY_COMPARE(_nav->top(), list);
    QCOMPARE(toastOn(_window.get()), toast);
    QTRY_VERIFY(rowTitles(list, rowName).isEmpty());
    // Hidden, not only unlisted: a search that matches it finds nothing either.
    auto* search = list->findChild<SearchField*>();
    QTest::keyClicks(search->edit(), "Medi");
    QTest::keyClick(search->edit(), Qt::Key_Return);
    QTRY_COMPARE(emptyTexts(list).value(0), QStringLiteral("No match"));
    QCOMPARE(Seed::count(supplier ? "SELECT COUNT(*) FROM suppliers" : "SELECT COUNT(*) FROM customers"),
             history ? 1 : 0);
  }

  void aStandalonePaymentReactsOnlyForTheDeleteRight_data() {
    QTest::addColumn<QVariantList>("perms");
    QTest::addColumn<bool>("reacts");
    QTest::newRow("may delete") << QVariantList{"suppliers", "suppliers.delete"} << true;
    QTest::newRow("may only pay") << QVariantList{"suppliers", "suppliers.add"} << false;
  }
  void aStandalonePaymentReactsOnlyForTheDeleteRight() {
    QFETCH(QVariantList, perms);
    QFETCH(bool, reacts);
    const QString s = Seed::supplier("Medi Traders", "042 35761234", 1000);
    QVERIFY(finish(ApiClient::instance().post("/supplier-payments", Row{{"supplier_uid", s}, {"amount", 400}})));
    signInAs("cashier", perms);
    auto* page = host(new SupplierDetailScreen(s));
    QTRY_COMPARE(tiles(page).size(), 2);
    LedgerTile* payment = tiles(page).first();
    QCOMPARE(payment->title(), QStringLiteral("Payment"));
    QCOMPARE(payment->balanceLabel()->text(), QStringLiteral("Balance Rs 600"));
    QCOMPARE(payment->tappable(), reacts);
    QVERIFY(!tiles(page).last()->tappable());
    if (!reacts) return;
    click(payment->findChild<AppCard*>());
    auto* confirm = openWindow<ConfirmDialog>();
    QVERIFY(confirm);
    QTest::mouseClick(confirm->confirmButton(), Qt::LeftButton);
    QTRY_COMPARE(toastOn(_window.get()), QStringLiteral("Payment deleted."));
    QTRY_COMPARE(tiles(page).size(), 1);
    QCOMPARE(_nav->top(), page);
    QCOMPARE(Seed::count("SELECT COUNT(*) FROM supplier_payments"), 0);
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
    const QString c = Seed::customer("Bilal", "0300 1234567", opening);
    if (sale > 0) Seed::sale(c, Repo::toDb(), sale, 0);
    auto* screen = host(new CustomersScreen());
    QTRY_COMPARE(rowTitles(screen, "customerRow").size(), 1);
    QCOMPARE(balanceText(listRows(screen, "customerRow").first()), wide);
    narrow();
    QTRY_VERIFY(!screen->wide());
    QTRY_COMPARE(rowTitles(screen, "customerRow").size(), 1);
    QCOMPARE(balanceText(listRows(screen, "customerRow").first()), narrowText);
  }

  void udhaarWithNobodyOwing() {
    Seed::customer("Bilal", "0300 1234567");
    auto* screen = host(new CustomersScreen("udhaar"));
    QTRY_COMPARE(emptyTexts(screen), (QStringList{"No udhaar", "No customer owes you money."}));
    narrow();
    QTRY_COMPARE(emptyTexts(screen), (QStringList{"No udhaar", "No customer owes you money."}));
    // With a search the extra line goes.
    QTest::keyClicks(screen->searchField()->edit(), "zz");
    QTest::keyClick(screen->searchField()->edit(), Qt::Key_Return);
    QTRY_COMPARE(emptyTexts(screen).value(0), QStringLiteral("No udhaar"));
    QCOMPARE(emptyTexts(screen).value(1), QString());
  }

  void theSummaryCountsEveryMatch() {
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
    narrow();
    auto* screen = host(new CustomersScreen());
    QTRY_VERIFY(screen->findChild<TotalBar*>("customerTotals"));
    auto* bar = screen->findChild<TotalBar*>("customerTotals");
    QCOMPARE(bar->labelLabel()->text(), QStringLiteral("1,250 customers"));
    QCOMPARE(bar->valueLabel()->text(), QStringLiteral("Udhaar Rs 300"));
    QCOMPARE(listRows(screen, "customerRow").size(), 50);
  }

  void rightsDecideWhatTheListOffers_data() {
    QTest::addColumn<QVariantList>("perms");
    QTest::addColumn<bool>("listed");
    QTest::addColumn<bool>("adds");
    QTest::addColumn<bool>("opens");
    // Each list holds a dotted key, so it is taken as it is and not as a cashier's defaults.
    QTest::newRow("seller") << QVariantList{"sales", "quotations.add"} << true << false << false;
    QTest::newRow("seller who adds") << QVariantList{"sales", "sales.add"} << true << true << false;
    QTest::newRow("customers") << QVariantList{"customers", "quotations.add"} << true << false << true;
    QTest::newRow("neither") << QVariantList{"suppliers", "purchases.add"} << false << false << false;
  }
  void rightsDecideWhatTheListOffers() {
    QFETCH(QVariantList, perms);
    QFETCH(bool, listed);
    QFETCH(bool, adds);
    QFETCH(bool, opens);
    Seed::customer("Bilal", "0300 1234567");
    signInAs("cashier", perms);
    auto* screen = host(new CustomersScreen());
    if (!listed) {
      auto* denied = screen->findChild<NoAccessPage*>();
      QVERIFY(denied);
      QCOMPARE(denied->headingLabel()->text(), QStringLiteral("No access"));
      QCOMPARE(denied->textLabel()->text(), QStringLiteral("Ask the owner for Customers access."));
      return;
    }
    QCOMPARE(bool(screen->addButton()), adds);
    QTRY_COMPARE(rowTitles(screen, "customerRow").size(), 1);
    click(listRows(screen, "customerRow").first());
    runQueued();
    QCOMPARE(bool(topPage<CustomerDetailScreen>()), opens);
  }

  void noSupplierRightNoSupplierList() {
    signInAs("cashier", QVariantList{"purchases", "customers", "customers.add"});
    auto* screen = host(new SuppliersScreen());
    QVERIFY(!screen->list());
    QCOMPARE(screen->findChild<NoAccessPage*>()->textLabel()->text(), QStringLiteral("Ask the owner for Suppliers access."));
  }

  void aLanguageSwitchRewritesTheCustomerPage() {
    const QString c = Seed::customer("Bilal", "0300 1234567", 500);
    auto* page = host(new CustomerDetailScreen(c));
    QTRY_VERIFY(page->findChild<QPushButton*>("receivePayment"));
    QCOMPARE(page->findChild<QPushButton*>("receivePayment")->text(), QStringLiteral("Receive payment"));
    Lang::instance().set(QStringLiteral("ur")).waitForFinished();
    const auto shownText = [page](const char* name) {
      for (QPushButton* b : page->findChildren<QPushButton*>(name))
        if (b->isVisibleTo(page)) return b->text();
      return QString();
    };
    QTRY_COMPARE(shownText("receivePayment"), QStringLiteral("Payment wasool karein"));
    QTRY_COMPARE(tileTexts(page, 0).value(2), QStringLiteral("Baqaya Rs 500"));
    const auto balanceLabel = [page] {
      for (InfoRow* r : page->findChildren<InfoRow*>("balanceRow"))
        if (r->isVisibleTo(page)) return r->labelLabel()->text();
      return QString();
    };
    QTRY_COMPARE(balanceLabel(), QStringLiteral("Udhaar (aap ko lena hai)"));
    QCOMPARE(_nav->top(), page);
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
    const QString c = Seed::customer("Muhammad Bilal Ahmed Khan", "0300 1234567", 1250.5);
    Seed::sale(c, Repo::toDb(), 2300, 500);
    const QString s = Seed::supplier("Karachi Medical Distributors", "042 35761234", 80000);
    Lang::instance().set(lang).waitForFinished();
    QStringList faults;
    for (const QSize size : {QSize(1366, 820), QSize(420, 600)}) {
      _window->resize(size);
      auto look = [&](const QString& page) {
        runQueued();
        for (const QString& f : lookFaults(_window.get())) faults << QStringLiteral("%1 %2 px: ").arg(page).arg(size.width()) + f;
      };
      auto* customers = host(new CustomersScreen());
      QTRY_VERIFY(!customers->list()->loading() && !rowTitles(customers, "customerRow").isEmpty());
      look("customers");
      _nav->push(new CustomerDetailScreen(c));
      QTRY_VERIFY(!tiles(_nav->top()).isEmpty());
      look("customer");
      click(_nav->top()->findChild<QPushButton*>("receivePayment"));
      QTRY_VERIFY(openWindow<SheetDialog>());
      look("receive payment");
      openWindow<SheetDialog>()->reject();
      QTRY_VERIFY(!openWindow<SheetDialog>());
      _nav->push(new SuppliersScreen());
      QTRY_VERIFY(!rowTitles(_nav->top(), "supplierRow").isEmpty());
      look("suppliers");
      _nav->push(new SupplierDetailScreen(s));
      QTRY_VERIFY(!tiles(_nav->top()).isEmpty());
      look("supplier");
      click(_nav->top()->findChild<QPushButton*>("paySupplier"));
      QTRY_VERIFY(openWindow<SheetDialog>());
      look("pay supplier");
      openWindow<SheetDialog>()->reject();
      QTRY_VERIFY(!openWindow<SheetDialog>());
      delete _nav;
      _nav = nullptr;
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
  }

  void peopleScreensFit() {
    const QString c = Seed::customer("Muhammad Bilal Ahmed Khan", "0300 1234567", 1250.5);
    Seed::sale(c, Repo::toDb(), 2300, 500);
    const QString s = Seed::supplier("Karachi Medical Distributors", "042 35761234", 80000);
    auto* customers = host(new CustomersScreen());
    QStringList faults = clippedTextFaultsAtSizes(_window.get(), [&] {
      _nav->resize(_window->size());
      QTRY_VERIFY(!customers->list()->loading() && !rowTitles(customers, "customerRow").isEmpty());
    });
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    _nav->push(new CustomerDetailScreen(c));
    faults = clippedTextFaultsAtSizes(_window.get(), [&] {
      _nav->resize(_window->size());
      QTRY_VERIFY(!tiles(_nav->top()).isEmpty());
    });
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    _nav->push(new SuppliersScreen());
    faults = clippedTextFaultsAtSizes(_window.get(), [&] {
      _nav->resize(_window->size());
      QTRY_VERIFY(!rowTitles(_nav->top(), "supplierRow").isEmpty());
    });
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    _nav->push(new SupplierDetailScreen(s));
    faults = clippedTextFaultsAtSizes(_window.get(), [&] {
      _nav->resize(_window->size());
      QTRY_VERIFY(!tiles(_nav->top()).isEmpty());
    });
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    auto pay = std::make_unique<PaySheet>(Row{{"uid", c}, {"name", "Muhammad Bilal Ahmed Khan"}, {"balance", 3050.5}}, false);
    faults = clippedTextFaultsAtSizes(pay.get());
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
  }

  void recordSheetTextsFit() {
    auto sheet = std::make_unique<RecordSheet>("New supplier", "/suppliers", supplierFields(),
                                               Row{{"uid", "x"}, {"name", "Medi Traders"}});
    const QStringList faults = clippedTextFaultsAtSizes(sheet.get());
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
  }
};

QTEST_MAIN(TstPeople)
#include "tst_people.moc"
