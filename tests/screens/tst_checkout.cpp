#include <QApplication>
#include <QCompleter>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPromise>
#include <QPushButton>
#include <QScrollBar>
#include <QScrollArea>
#include <QToolButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

#include "core/data_bus.h"
#include "data/app_db.h"
#include "data/db.h"
#include "data/repo/frame.h"
#include "data/txn.h"
#include "core/lang.h"
#include "screens/shared/money_account_field.h"
#include "screens/shared/pay_account_chips.h"
#include "screens/selling/bill_cards.h"
#include "screens/selling/bill_customer_card.h"
#include "screens/selling/bill_discount_card.h"
#include "screens/selling/bill_form.h"
#include "screens/selling/bill_mode_switch.h"
#include "screens/selling/bill_line_list.h"
#include "screens/selling/bill_line_tile.h"
#include "screens/selling/bill_note_field.h"
#include "screens/selling/bill_payment_card.h"
#include "screens/selling/bill_totals.h"
#include "screens/selling/checkout_screen.h"
#include "screens/shared/customer_sheet.h"
#include "screens/selling/number_dialog.h"
#include "screens/shared/payment_sheet.h"
#include "screens/selling/pos_screen.h"
#include "screens/selling/sale_done_bar.h"
#include "screens/selling/sale_receipt_screen.h"
#include "screens/selling/sale_receipt_view.h"
#include "screens/selling/save_bill_button.h"
#include "screens/selling/quotation_detail_screen.h"
#include "screens/selling/sale_detail_screen.h"
#include "screens/accounts/ledger_screen.h"
#include "screens/nav/page_id.h"
#include "data/books.h"
#include "screens/accounts/account_picker.h"
#include "screens/accounts/loan_dialog.h"
#include "screens/accounts/voucher_dialog.h"
#include "screens/purchases/purchase_row.h"
#include "screens/purchases/purchase_details.h"
#include "screens/purchases/purchase_form_screen.h"
#include "selling/bill_book.h"
#include "selling/cart_model.h"
#include "widgets/feedback/empty_state.h"
#include "widgets/feedback/error_box.h"
#include "widgets/feedback/notice_box.h"
#include "services/session.h"
#include "support/clip_check.h"
#include "support/language_check.h"
#include "support/look_check.h"
#include "support/future_wait.h"
#include "support/seed.h"
#include "support/short_delays.h"
#include "support/app_window.h"
#include "widgets/buttons/busy_button.h"
#include "widgets/dialogs/sheet_dialog.h"
#include "widgets/forms/field_box.h"
#include "widgets/forms/field_error.h"
#include "widgets/forms/search_field.h"
#include "widgets/layout/app_card.h"

namespace {
QString S(const char* s) { return QString::fromUtf8(s); }

template <typename T>
T* shownDialog() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<T*>(w); d && d->isVisible()) return d;
  return nullptr;
}

template <typename T>
T* inSheet() {
  auto* sheet = shownDialog<SheetDialog>();
  return sheet ? sheet->findChild<T*>() : nullptr;
}

void press(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center()); }

// A row that has just been made is pressed once it is laid out: a press needs a place to land.
bool laidOut(const QWidget* w) { return w && w->isVisible() && !w->rect().isEmpty(); }

qint64 count(const char* sql) { return Seed::count(S(sql)); }

// The payment sheet's customer changed to the first of the chooser's list.
bool chooseFirstCustomer(PaymentSheet* sheet) {
  press(sheet->customerCard());
  CustomerSheet* chooser = nullptr;
  if (!QTest::qWaitFor([&] {
        return (chooser = inSheet<CustomerSheet>()) && chooser->state() == QLatin1String("list") &&
               laidOut(chooser->rowCard(0));
      }, 10000))
    return false;
  press(chooser->rowCard(0));
  return true;
}
}  // namespace

// The checkout page, the bill's cards, the customer chooser, the quick new customer and the
// customer payment sheet, in the program's window.
class TstCheckout : public QObject {
  Q_OBJECT
  std::unique_ptr<AppWindow> app;
  PosScreen* pos = nullptr;
  QString panadol;

  BillBook& book() { return BillBook::instance(); }
  CartModel* bill() { return book().current().get(); }
  // The program at this size, signed in as the owner or a cashier with these rights, with one
  // medicine in stock: Panadol at Rs 20 a tablet, sold by the strip of 10.
  void start(QSize size = QSize(1366, 820), const QStringList& rights = {}) {
    app = std::make_unique<AppWindow>(size, S("offline"), QDate(2026, 6, 1));
    QVERIFY2(app->signInWithRights(rights), qPrintable(app->lastMiss()));
    panadol = Seed::medicine("Panadol 500", 20, {{"strip_unit", "Strip"}, {"strip_size", 10}, {"sell_unit", "strip"}});
    Seed::batch(panadol, 100, Seed::day(300), 20, 12, "A12");
    DataBus::instance().bump();
  }
  // The counter as F2 shows it, with one strip of Panadol on the current bill.
  void openPos(QSize size, const QStringList& rights = {}) {
    start(size, rights);
    pos = app->openCounter(1);
    QVERIFY2(pos, qPrintable(app->lastMiss()));
    pos->add(pos->products().first().toMap());
    QCOMPARE(bill()->lines().size(), 1);
  }
  // The checkout of the current bill, opened with the narrow counter's cart bar.
  CheckoutScreen* openCheckoutPage() {
    if (!app->click(S("checkout"))) return nullptr;
    CheckoutScreen* page = nullptr;
    (void)QTest::qWaitFor([&] { return (page = checkoutShown()) && page->isVisible(); }, 15000);
    return page;
  }
  CheckoutScreen* checkoutShown() const { return qobject_cast<CheckoutScreen*>(app->pageOverShell()); }
  template <typename Card>
  Card* card(const CheckoutScreen* page, const char* key) {
    return qobject_cast<Card*>(page->form()->card(S(key)));
  }
  // Where a sheet of the counter opens from: the page shown in the program's window.
  QWidget* here() const { return app->topPage(); }

  QString toast() const { return app->toastText(); }

private slots:
  void init() { app.reset(); }
  void cleanup() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) {
        if (auto* n = qobject_cast<NewCustomerDialog*>(d)) QTRY_VERIFY(!n->busy());
        d->done(QDialog::Rejected);
      }
    runQueued();
    pos = nullptr;
    CustomerSheet::_getOverride = nullptr;
    app.reset();
    MoneyAccountField::_drop();
  }

  // --- the quick new customer ---------------------------------------------------------------------

  // What the program installs at start also lets the books' sale lines and the dashboard open a
  // saved sale, and the sale page take its customer's udhaar with the counter's sheet.
  void savedSalesOpenAsTheirPage() {
    start();
    QVERIFY(canOpenSource(Row{{"ref_type", "sale"}, {"ref_uid", "s-1"}}));
    QVERIFY(bool(SaleDetailScreen::receivePayment()));
  }

  void phoneFieldKeepsDigitsPlusAndBlanks() {
    start();
    (void)addCustomerQuick(here());
    NewCustomerDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = shownDialog<NewCustomerDialog>()));
    QLineEdit* phone = dialog->phoneEdit();
    QTest::keyClicks(phone, "+92 3ab00-x1");
    QCOMPARE(phone->text(), S("+92 3001"));
    phone->clear();
    QTest::keyClicks(phone, "030012345678901234567");  // 21 characters
    QCOMPARE(phone->text(), S("03001234567890123456"));
  }

  // A blank name is refused before anything is sent, in words under the name that go once a name
  // is typed.
  void aBlankNameIsRefusedBeforeAnythingIsSent() {
    start();
    const qint64 before = count("SELECT COUNT(*) FROM customers");
    auto answer = addCustomerQuick(here(), S("   "));
    NewCustomerDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = shownDialog<NewCustomerDialog>()));
    press(dialog->saveButton());
    // Said under the name, which takes the keys; the words go once a name is typed.
    QCOMPARE(dialog->nameBox()->error(), S("Enter a name"));
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(dialog->nameEdit()));
    QVERIFY(!dialog->busy());
    runQueued();
    QCOMPARE(count("SELECT COUNT(*) FROM customers"), before);
    QVERIFY(dialog->isVisible());
    QTest::keyClicks(dialog->nameEdit(), S("Sana"));
    QCOMPARE(dialog->nameBox()->error(), QString());
    press(dialog->cancelButton());
    QVERIFY(finish(answer));
    QVERIFY(!answer.result().has_value());
  }

  void aTakenPhoneIsToldInTheDialog() {
    start();
    Seed::customer(S("Bilal"), S("0300 1234567"));
    auto answer = addCustomerQuick(here(), S("Sana"), S("0300 1234567"));
    NewCustomerDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = shownDialog<NewCustomerDialog>()));
    QCOMPARE(dialog->nameEdit()->text(), S("Sana"));
    press(dialog->saveButton());
    QTRY_VERIFY(!dialog->busy());
    QCOMPARE(dialog->error(), S("A customer with this phone number already exists"));
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->nameEdit()->text(), S("Sana"));
    QVERIFY(!answer.isFinished());
  }

  void addingNeedsOneOfTwoRights_data() {
    QTest::addColumn<QStringList>("perms");
    QTest::addColumn<bool>("opens");
    QTest::newRow("neither") << QStringList{"customers", "cost.view"} << false;
    QTest::newRow("sales.add only") << QStringList{"sales.add"} << true;
    QTest::newRow("customers.add only") << QStringList{"customers.add"} << true;
  }
  void addingNeedsOneOfTwoRights() {
    QFETCH(QStringList, perms);
    QFETCH(bool, opens);
    start(QSize(1366, 820), perms);
    auto answer = addCustomerQuick(here(), S("Sara"));
    if (!opens) {
      QVERIFY(answer.isFinished());
      QVERIFY(!answer.result().has_value());
      QTRY_COMPARE(toast(), S("The shop owner has not let you add customers. Ask them under Roles & permissions."));
      QVERIFY(!shownDialog<NewCustomerDialog>());
      return;
    }
    NewCustomerDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = shownDialog<NewCustomerDialog>()));
    press(dialog->saveButton());
    QVERIFY(finish(answer));
    QVERIFY(answer.result().has_value());
    QCOMPARE(answer.result()->value("name").toString(), S("Sara"));
  }

  // --- the customer chooser -------------------------------------------------------------------------

  void anOlderSearchNeverReplacesANewerOne() {
    start();
    ShortDelays quick;
    QList<std::shared_ptr<QPromise<QVariant>>> pending;
    QStringList asked;
    CustomerSheet::_getOverride = [&](const QString&, const Query& q) {
      auto p = std::make_shared<QPromise<QVariant>>();
      p->start();
      pending << p;
      asked << q.value("q");
      return p->future();
    };
    (void)pickSaleCustomer(here());
    CustomerSheet* sheet = nullptr;
    QTRY_VERIFY((sheet = inSheet<CustomerSheet>()));
    QCOMPARE(sheet->state(), S("loading"));
    QTest::keyClicks(sheet->search()->edit(), "Sar");
    QTRY_COMPARE(asked, (QStringList{"", "Sar"}));  // one request after the typing pause
    auto answer = [](const std::shared_ptr<QPromise<QVariant>>& p, const char* name) {
      p->addResult(QVariantList{QVariantMap{{"uid", "u-" + S(name)}, {"name", S(name)}, {"balance", 0}}});
      p->finish();
    };
    QSignalSpy loaded(sheet, &CustomerSheet::loaded);
    answer(pending[1], "Sara");
    QTRY_COMPARE(loaded.count(), 1);
    answer(pending[0], "Everyone");  // the first load comes in last
    runQueued();
    QCOMPARE(sheet->rows().size(), 1);
    QCOMPARE(sheet->rows().first().toMap().value("name").toString(), S("Sara"));
    QCOMPARE(sheet->state(), S("list"));
    // A failed search shows its error with a retry.
    sheet->load();
    pending.last()->setException(ApiException(S("You are offline."), S("network"), 0));
    pending.last()->finish();
    QTRY_COMPARE(loaded.count(), 2);
    QCOMPARE(sheet->state(), S("error"));
    QCOMPARE(sheet->error(), S("You are offline."));
  }

  // Every list that typing narrows and Enter takes a row from keeps one rule: the row Enter will
  // take is marked on the list before Enter (a customer chooser's several found mark none, a
  // medicine search marks the first found, a drop-down always shows the one it holds), Enter
  // with no row marked takes nothing, the arrows move the mark while the keys stay where they
  // were, and Enter takes the row marked. The customer chooser's every road, Add stock's
  // medicine search at both widths, the purchase's supplier, an expense's account, and a loan's
  // party (a list of names offered under the field) and money account.
  void enterTakesOnlyTheMarkedRow_data() {
    QTest::addColumn<QString>("road");
    QTest::newRow("the checkout's customer card") << "checkout";
    QTest::newRow("the wide counter's customer") << "counter";
    QTest::newRow("the payment sheet's customer") << "payment";
    QTest::newRow("Add stock's medicine search, wide") << "medicine wide";
    QTest::newRow("Add stock's medicine search, narrow") << "medicine narrow";
    QTest::newRow("the purchase's supplier") << "supplier";
    QTest::newRow("an expense's account") << "expense";
    QTest::newRow("a loan's party") << "party";
    QTest::newRow("a loan's money account") << "loan account";
  }
  void enterTakesOnlyTheMarkedRow() {
    QFETCH(QString, road);
    const bool customers = road == "checkout" || road == "counter" || road == "payment";
    // What the chooser shows, as a person reads it.
    QString query;
    std::function<QWidget*()> typing;    // where the person types: the search, or a list open over it
    std::function<bool()> listed;        // the rows for the query are in place
    std::function<int()> marked;         // the row marked, counted from the first one found; -1 none
    std::function<QString()> second;     // the name of the row after the first one found
    std::function<QString()> taken;      // the name of what is chosen now; empty while nothing is
    std::function<void()> showAgain;     // after an Enter that took nothing: the rows shown again
    // The list open over the window takes the keys, as the system gives them.
    const auto keysAt = [](QWidget* field) -> QWidget* {
      if (QWidget* popup = QApplication::activePopupWidget()) return popup->focusWidget() ? popup->focusWidget() : popup;
      return field;
    };
    const auto names = [](const QVariantList& rows) {
      QStringList out;
      for (const QVariant& v : rows) out << v.toMap().value("name").toString();
      return out;
    };
    // A drop-down opened with a click: typing in its list marks the first item that starts with
    // the text; what it holds is what the form holds (held: the place of the form's value in it).
    QComboBox* dropped = nullptr;
    const auto dropDown = [&](QComboBox* box, const QString& text, std::function<int()> held) {
      query = text;
      press(box);
      dropped = box;
      typing = [box, keysAt] { return keysAt(box); };
      listed = [box] { return box->view()->isVisible(); };
      const auto first = [box, text] { return box->findText(text, Qt::MatchStartsWith); };
      marked = [box, first] {
        const int at = box->view()->isVisible() ? box->view()->currentIndex().row() : box->currentIndex();
        return at < 0 ? -1 : at - first();
      };
      second = [box, first] { return box->itemText(first() + 1); };
      // The closed box shows what the form holds.
      taken = [box, held] {
        const int at = held();
        return at >= 0 && !box->view()->isVisible() && box->currentIndex() == at ? box->itemText(at) : QString();
      };
    };
    CustomerSheet* chooser = nullptr;
    PaymentSheet* payment = nullptr;
    if (customers) {
      openPos(road == "checkout" ? QSize(420, 600) : QSize(1366, 820));
      Seed::customer(S("Rukhsana Bibi"), S("0300 1111111"), 0);
      Seed::customer(S("Sana Tariq"), S("0321 4445556"), 470);
      if (road == "checkout") {
        CheckoutScreen* page = openCheckoutPage();
        QVERIFY2(page, qPrintable(app->lastMiss()));
        press(card<BillCustomerCard>(page, "cust")->chooseButton());
      } else if (road == "counter") {
        press(pos->findChild<QWidget*>("customerCard"));
      } else {
        (void)receivePayment(here());
        QTRY_VERIFY((payment = inSheet<PaymentSheet>()));
        press(payment->customerCard());
      }
      QTRY_VERIFY((chooser = inSheet<CustomerSheet>()));
      QLineEdit* search = chooser->search()->edit();
      QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(search));
      query = S("sana");
      typing = [search] { return search; };
      listed = [&chooser, query] {
        return chooser->query() == query && chooser->rows().size() == 2 && laidOut(chooser->rowCard(1));
      };
      marked = [&chooser] {
        QList<int> on;
        for (int i = 0; chooser->rowCard(i); ++i)
          if (chooser->rowCard(i)->property("marked").toBool()) on << i;
        // What the card shows is what Enter takes.
        return on.size() == 1 && on.first() == chooser->markedRow() ? on.first() : on.isEmpty() && chooser->markedRow() < 0 ? -1 : -2;
      };
      second = [&chooser, names] { return names(chooser->rows()).value(1); };
      taken = [this, &payment] {
        const QString uid = payment ? payment->customer().value_or(Row()).value("uid").toString() : bill()->customerUid();
        if (uid.isEmpty()) return QString();
        return AppDb::call([uid] { return AppDb::db().scalar(S("SELECT name FROM customers WHERE uid = ?"), {uid}).toString(); });
      };
    } else if (road.startsWith("medicine") || road == "supplier") {
      const bool narrow = road == "medicine narrow";
      start(narrow ? QSize(420, 600) : QSize(1366, 820));
      Seed::medicine(S("Rukhsana Syrup"), 30, {{"unit", "Bottle"}});
      Seed::medicine(S("Sana Drops"), 40, {{"unit", "Bottle"}});
      Seed::supplier(S("Sana Pharma"));
      Seed::supplier(S("Sana Traders"));
      Seed::supplier(S("Zafar Medical"));
      auto* form = app->open<PurchaseFormScreen>(PageId::newPurchase);
      QVERIFY2(form, qPrintable(app->lastMiss()));
      QTRY_VERIFY_WITH_TIMEOUT(!form->shownRows().isEmpty(), 10000);
      if (road == "supplier") {
        QComboBox* box = form->details()->supplierBox();
        QTRY_VERIFY(box->count() >= 3);
        dropDown(box, S("Sana"), [form, box] { return box->findData(form->draft().supplierUid); });
      } else {
        QLineEdit* search = form->searchField()->edit();
        search->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(search->hasFocus());
        query = S("sana");
        typing = [search] { return search; };
        // The search is in force: the list shows what it found, not the first lines of all.
        listed = [form] { return form->listed().size() == 2 && form->shownRows().size() == 2 && laidOut(form->shownRows().at(1)); };
        marked = [form] {
          const QList<PurchaseRow*> rows = form->shownRows();
          QList<int> on;
          for (int i = 0; i < rows.size(); ++i)
            if (rows[i]->marked()) on << i;
          return on.size() == 1 && on.first() == form->markedRow() ? on.first() : on.isEmpty() && form->markedRow() < 0 ? -1 : -2;
        };
        second = [form, names] { return names(form->listed()).value(1); };
        // The line whose quantity has the keys.
        taken = [form] {
          for (PurchaseRow* r : form->shownRows())
            if (QApplication::focusWidget() == r->qtyField()) return r->medicine().value("name").toString();
          return QString();
        };
      }
    } else if (road == "expense") {
      start();
      (void)AppDb::call([] {
        for (const char* name : {"Zakat Fund", "Zakat Relief"})
          Books::saveAccount(Row{{"name", S(name)}, {"account_type", "expense"}});
      });
      QVERIFY2(app->open(PageId::overview), qPrintable(app->lastMiss()));
      QTRY_VERIFY2(app->click(S("add_expense")), qPrintable(app->lastMiss()));
      VoucherDialog* d = nullptr;
      QTRY_VERIFY((d = app->dialog<VoucherDialog>()));
      QComboBox* box = d->debitPicker()->combo();
      QTRY_VERIFY(box->findText(S("Zakat Relief")) >= 0);
      dropDown(box, S("Zakat"), [d, box] { return d->debitId() ? box->findData(*d->debitId()) : -1; });
    } else {
      start();
      (void)AppDb::call([] {
        const qint64 cash = AppDb::db().scalar(S("SELECT id FROM acc_accounts WHERE code = '1001'")).toLongLong();
        for (const char* party : {"Rukhsana Bibi", "Sana Tariq"})
          Books::saveVoucher(Row{{"kind", "loan_taken"}, {"party", S(party)}, {"money_account_id", cash},
                                 {"amount", 500}, {"date", "2026-05-01"}, {"note", ""}});
      });
      // The program's window is in front before the dialog opens over it.
      QTRY_VERIFY_WITH_TIMEOUT(app->window()->isActiveWindow(), 10000);
      QWidget* loans = app->open(PageId::loans);
      QVERIFY2(loans, qPrintable(app->lastMiss()));
      // The loans are in, and with them the names a new loan offers.
      QTRY_VERIFY_WITH_TIMEOUT(
          [loans] {
            for (QLabel* l : loans->findChildren<QLabel*>())
              if (l->isVisible() && l->text().contains(S("Sana Tariq"))) return true;
            return false;
          }(),
          10000);
      QTRY_VERIFY2(app->click(S("loanTaken")), qPrintable(app->lastMiss()));
      LoanDialog* d = nullptr;
      QTRY_VERIFY((d = app->dialog<LoanDialog>()));
      if (road == "party") {
        QLineEdit* party = d->partyEdit();
        // The names are offered under the field only while it has the keys: the dialog is the
        // window in front, as the system makes a dialog that opens.
        d->activateWindow();
        QTRY_VERIFY_WITH_TIMEOUT(d->isActiveWindow(), 10000);
        QTRY_VERIFY(laidOut(party));
        press(party);
        QTRY_VERIFY(party->hasFocus());
        QAbstractItemView* offered = party->completer()->popup();
        query = S("sana");
        typing = [party, keysAt] { return keysAt(party); };
        listed = [offered] { return offered->isVisible() && offered->model()->rowCount() == 2; };
        marked = [offered] { return offered->isVisible() ? offered->currentIndex().row() : -1; };
        second = [offered] { return offered->model()->index(1, 0).data().toString(); };
        taken = [party] {
          const QString t = party->text();
          return t == S("Rukhsana Bibi") || t == S("Sana Tariq") ? t : QString();
        };
        // The names are offered again once the person types on.
        showAgain = [party] {
          QTest::keyClick(party, Qt::Key_Backspace);
          QTest::keyClick(party, Qt::Key_A);
        };
      } else {
        QComboBox* box = d->accountBox();
        QTRY_VERIFY(box->count() >= 2);
        dropDown(box, box->itemText(0).left(4), [d, box] { return d->account() ? box->findData(*d->account()) : -1; });
      }
    }
    // A drop-down's list is open before the keys go to it.
    if (dropped) QTRY_VERIFY(dropped->view()->isVisible() && QApplication::activePopupWidget());
    QWidget* keys = typing();
    QTest::keyClicks(keys, qPrintable(query));
    QTRY_VERIFY(listed());
    const QString want = second();
    QVERIFY(!want.isEmpty());
    const int first = marked();
    QVERIFY2(first == -1 || first == 0, qPrintable(QString::number(first)));
    const QString before = taken();
    if (first == -1) {
      QTest::keyClick(typing(), Qt::Key_Return);
      runQueued();
      QCOMPARE(taken(), before);
      if (customers) QCOMPARE(inSheet<CustomerSheet>(), chooser);
      if (showAgain) showAgain();
      QTRY_VERIFY(listed());
      QCOMPARE(marked(), -1);
      // The arrows mark a row and the keys stay where they were.
      QTest::keyClick(typing(), Qt::Key_Down);
      QCOMPARE(marked(), 0);
    }
    keys = typing();
    QTest::keyClick(keys, Qt::Key_Down);
    QCOMPARE(marked(), 1);
    QTest::keyClick(typing(), Qt::Key_Up);
    QCOMPARE(marked(), 0);
    QTest::keyClick(typing(), Qt::Key_Down);
    QCOMPARE(marked(), 1);
    QCOMPARE(typing(), keys);
    if (customers) {
      // Up from the first takes the mark away; a key typed does too; the one customer found is
      // marked as it comes.
      QLineEdit* search = chooser->search()->edit();
      QTest::keyClick(search, Qt::Key_Up);
      QTest::keyClick(search, Qt::Key_Up);
      QCOMPARE(marked(), -1);
      QTest::keyClick(search, Qt::Key_Down);
      QCOMPARE(marked(), 0);
      QTest::keyClicks(search, " t");
      QCOMPARE(marked(), -1);
      QTRY_VERIFY(chooser->query() == S("sana t") && chooser->rows().size() == 1 && marked() == 0);
      QTest::keyClick(search, Qt::Key_Backspace);
      QTest::keyClick(search, Qt::Key_Backspace);
      QTRY_VERIFY(listed());
      QTest::keyClick(search, Qt::Key_Down);
      QTest::keyClick(search, Qt::Key_Down);
      QCOMPARE(marked(), 1);
    }
    QTest::keyClick(typing(), Qt::Key_Return);
    QTRY_COMPARE(taken(), want);
    if (customers) QTRY_VERIFY(!inSheet<CustomerSheet>());
  }

  void aRowShowsPhoneAndUdhaarAndIsChosenByAPress() {
    start();
    const QString ali = Seed::customer(S("Ali Raza"), S("0301 5556667"), 1500);
    Seed::customer(S("Zain"), QString());
    auto answer = pickSaleCustomer(here());
    CustomerSheet* sheet = nullptr;
    QTRY_VERIFY((sheet = inSheet<CustomerSheet>()));
    QTRY_COMPARE(sheet->state(), S("list"));
    QCOMPARE(sheet->rows().size(), 2);
    QWidget* card = sheet->rowCard(0);
    QTRY_VERIFY(laidOut(card));
    QCOMPARE(card->findChild<QLabel*>("customerRowPhone")->text(), S("0301 5556667"));
    QVERIFY(card->findChild<QWidget*>("customerRowUdhaar"));
    QVERIFY(!sheet->rowCard(1)->findChild<QWidget*>("customerRowUdhaar"));
    press(card);
    QVERIFY(finish(answer));
    QCOMPARE(answer.result()->value("uid").toString(), ali);
    QCOMPARE(answer.result()->value("balance").toDouble(), 1500.0);
  }

  void newTakesTheSearchAsTheNameAndClosesBoth() {
    start();
    ShortDelays quick;
    auto answer = pickSaleCustomer(here());
    CustomerSheet* sheet = nullptr;
    QTRY_VERIFY((sheet = inSheet<CustomerSheet>()));
    QTRY_COMPARE(sheet->state(), S("empty"));
    QTest::keyClicks(sheet->search()->edit(), "Sara");
    QTRY_COMPARE(sheet->query(), S("Sara"));
    press(sheet->newButton());
    NewCustomerDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = shownDialog<NewCustomerDialog>()));
    QCOMPARE(dialog->nameEdit()->text(), S("Sara"));
    QTest::keyClicks(dialog->phoneEdit(), "0333 1112223");
    press(dialog->saveButton());
    QVERIFY(finish(answer));
    QVERIFY(answer.result().has_value());
    QCOMPARE(answer.result()->value("name").toString(), S("Sara"));
    QCOMPARE(answer.result()->value("phone").toString(), S("0333 1112223"));
    QVERIFY(!answer.result()->value("uid").toString().isEmpty());
    runQueued();
    QVERIFY(!shownDialog<SheetDialog>());
    QVERIFY(!shownDialog<NewCustomerDialog>());
  }

  // From the counter by the keys alone: the customer chooser, its "New", and in the quick new
  // customer Enter goes from field to field and from the last one to Save; only Enter on Save
  // adds the customer, who is then the bill's.
  void enterGoesOnInTheNewCustomerTillSave() {
    openPos(QSize(1366, 820));
    // Walks the focus with Tab (Shift+Tab going back) until it reaches `target`.
    const auto tabTo = [this](const QWidget* target, bool back = false) {
      for (int i = 0; i < 80; ++i) {
        if (target && QApplication::focusWidget() == target) return true;
        QTest::keyClick(app->focus(), back ? Qt::Key_Backtab : Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
      }
      return false;
    };
    QVERIFY(tabTo(pos->findChild<QWidget*>(S("customerCard"))));
    QTest::keyClick(app->focus(), Qt::Key_Space);
    CustomerSheet* sheet = nullptr;
    QTRY_VERIFY((sheet = inSheet<CustomerSheet>()));
    QTRY_VERIFY(sheet->search()->edit()->hasFocus());
    QTest::keyClicks(app->focus(), S("Sara"));
    QTRY_COMPARE(sheet->query(), S("Sara"));
    QVERIFY(tabTo(sheet->newButton(), true));
    QTest::keyClick(app->focus(), Qt::Key_Space);
    NewCustomerDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = shownDialog<NewCustomerDialog>()));
    QTRY_VERIFY(dialog->nameEdit()->hasFocus());
    QCOMPARE(dialog->nameEdit()->text(), S("Sara"));
    const QList<QPair<QLineEdit*, QString>> typed{{dialog->nameEdit(), QString()},
                                                  {dialog->phoneEdit(), S("0333 1112223")},
                                                  {dialog->addressEdit(), S("Street 5")}};
    QList<QWidget*> next{dialog->phoneEdit(), dialog->addressEdit(), dialog->saveButton()};
    for (int i = 0; i < typed.size(); ++i) {
      QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(typed.at(i).first));
      QTest::keyClicks(app->focus(), typed.at(i).second);
      QTest::keyClick(app->focus(), Qt::Key_Return);
      runQueued();
      QVERIFY2(shownDialog<NewCustomerDialog>() == dialog, "Enter in a field closed the dialog");
      QVERIFY(!dialog->busy());
      QCOMPARE(count("SELECT COUNT(*) FROM customers"), 0);
      QTRY_COMPARE(QApplication::focusWidget(), next.at(i));
    }
    QTest::keyClick(app->focus(), Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(!shownDialog<NewCustomerDialog>() && !shownDialog<SheetDialog>(), 15000);
    QCOMPARE(count("SELECT COUNT(*) FROM customers WHERE name = 'Sara' AND phone = '0333 1112223' AND "
                   "address = 'Street 5'"),
             1);
    QTRY_COMPARE(bill()->customerName(), S("Sara"));
    QCOMPARE(bill()->customerPhone(), S("0333 1112223"));
    QVERIFY(!bill()->customerUid().isEmpty());
  }

  // --- the payment sheet -----------------------------------------------------------------------------

  void theAmountStartsFromTheBalance_data() {
    QTest::addColumn<double>("balance");
    QTest::addColumn<QString>("amount");
    QTest::newRow("owes") << 1500.0 << "1500";
    QTest::newRow("part of a rupee") << 12.5 << "12.5";
    QTest::newRow("a rounding crumb") << 0.005 << "";
    QTest::newRow("owed money") << -40.0 << "";
  }
  void theAmountStartsFromTheBalance() {
    QFETCH(double, balance);
    QFETCH(QString, amount);
    start();
    (void)receivePayment(here(), Row{{"uid", "c1"}, {"name", "Ali"}, {"balance", balance}});
    PaymentSheet* sheet = nullptr;
    QTRY_VERIFY((sheet = inSheet<PaymentSheet>()));
    QCOMPARE(sheet->amountEdit()->text(), amount);
  }

  // More than the customer owes is taken as typed; the rest is said under the amount as the
  // advance it makes, before anything is saved, and follows another customer chosen.
  void anAmountAboveTheBalanceSaysTheAdvance() {
    start();
    Seed::customer(S("Hina"), S("0302 0000001"), 800);
    (void)receivePayment(here(), Row{{"uid", "c1"}, {"name", "Ali"}, {"balance", 2645}});
    PaymentSheet* sheet = nullptr;
    QTRY_VERIFY((sheet = inSheet<PaymentSheet>()));
    auto* box = qobject_cast<FieldBox*>(sheet->amountEdit()->parentWidget());
    QVERIFY(box);
    QVERIFY(!box->hintLabel()->isVisible());
    sheet->amountEdit()->selectAll();
    QTest::keyClicks(sheet->amountEdit(), S("3000"));
    QCOMPARE(box->hintLabel()->text(), S("Rs 355 will be kept as advance"));
    QVERIFY(box->hintLabel()->isVisible());
    Lang::instance().set(S("ur")).waitForFinished();
    QTRY_COMPARE(box->hintLabel()->text(), S("Rs 355 peshgi ke taur par rakha jayega"));
    Lang::instance().set(S("en")).waitForFinished();
    QVERIFY(chooseFirstCustomer(sheet));
    QTRY_COMPARE(sheet->customerName()->text(), S("Hina"));
    QCOMPARE(sheet->amountEdit()->text(), S("800"));
    QVERIFY(!box->hintLabel()->isVisible());
    sheet->amountEdit()->selectAll();
    QTest::keyClicks(sheet->amountEdit(), S("1000"));
    QCOMPARE(box->hintLabel()->text(), S("Rs 200 will be kept as advance"));
  }

  // An amount paid now above the bill makes the bill paid in full, as the counter takes it: the
  // field keeps the figure as typed and says what is kept of it, in the shop's language, and the
  // sale stores the bill's total as paid.
  void aPartialAmountAboveTheBillSaysWhatIsKept() {
    openPos(QSize(420, 600));
    CheckoutScreen* page = openCheckoutPage();
    QVERIFY2(page, qPrintable(app->lastMiss()));
    auto* pay = card<BillPaymentCard>(page, "pay");
    press(pay->modeButton("partial"));
    QTRY_VERIFY(pay->paidField()->isVisible());
    QTest::keyClicks(pay->paidField(), "1000");
    QCOMPARE(pay->paidField()->text(), S("1000"));
    QLabel* hint = pay->paidBox()->hintLabel();
    QCOMPARE(hint->text(), S("More than the bill: Rs 200 is kept, paid in full"));
    QVERIFY(hint->isVisible());
    Lang::instance().set(S("ur")).waitForFinished();
    QTRY_COMPARE(hint->text(), S("Bill se zyada: Rs 200 rakha gaya, poora ada"));
    Lang::instance().set(S("en")).waitForFinished();
    QTRY_COMPARE(hint->text(), S("More than the bill: Rs 200 is kept, paid in full"));
    // The bill's own total is no more than it: nothing to say.
    pay->paidField()->selectAll();
    QTest::keyClicks(pay->paidField(), "200");
    QVERIFY(!hint->isVisible());
    pay->paidField()->selectAll();
    QTest::keyClicks(pay->paidField(), "1000");
    QVERIFY(hint->isVisible());
    press(page->saveButton());
    QTRY_VERIFY(page->sale().has_value());
    QCOMPARE(count("SELECT COUNT(*) FROM sales WHERE total = 200 AND paid = 200"), 1);
    QCOMPARE(count("SELECT COUNT(*) FROM payments WHERE amount = 200"), 1);
  }

  void saveChecksCustomerThenAmount() {
    start();
    (void)receivePayment(here());
    PaymentSheet* sheet = nullptr;
    QTRY_VERIFY((sheet = inSheet<PaymentSheet>()));
    QCOMPARE(sheet->customerName()->text(), S("Choose customer"));
    QCOMPARE(sheet->amountEdit()->text(), QString());
    press(sheet->saveButton());
    QCOMPARE(sheet->error(), S("Choose a customer"));
    sheet->setCustomer(Row{{"uid", "c1"}, {"name", "Ali"}, {"balance", 0}});
    for (const char* typed : {"", "0", ".", "0.00"}) {
      sheet->amountEdit()->setText(S(typed));
      press(sheet->saveButton());
      QCOMPARE(sheet->error(), S("Enter an amount"));
    }
    QVERIFY(!sheet->busy());
    runQueued();
    QCOMPARE(count("SELECT COUNT(*) FROM payments"), 0);
  }

  void anotherCustomerReplacesTheTypedAmount() {
    start();
    Seed::customer(S("Hina"), S("0302 0000001"), 800);
    (void)receivePayment(here(), Row{{"uid", "c1"}, {"name", "Ali"}, {"balance", 1500}});
    PaymentSheet* sheet = nullptr;
    QTRY_VERIFY((sheet = inSheet<PaymentSheet>()));
    sheet->amountEdit()->setText(S("200"));
    QVERIFY(chooseFirstCustomer(sheet));
    QTRY_COMPARE(sheet->customerName()->text(), S("Hina"));
    QCOMPARE(sheet->amountEdit()->text(), S("800"));
  }

  void aSavedPaymentTellsItsReceiptNumber() {
    start();
    const QString ali = Seed::customer(S("Ali"), S("0300 7654321"), 1500);
    auto answer = receivePayment(here(), Row{{"uid", ali}, {"name", "Ali"}, {"balance", 1500}});
    PaymentSheet* sheet = nullptr;
    QTRY_VERIFY((sheet = inSheet<PaymentSheet>()));
    // The default account is taken without a tap once the list is in.
    QTRY_COMPARE(sheet->accountCode(), S("1001"));
    QCOMPARE(sheet->method(), S("cash"));
    sheet->amountEdit()->setText(S("600"));
    QTest::keyClicks(sheet->noteEdit(), " part ");
    press(sheet->saveButton());
    QVERIFY(finish(answer));
    QVERIFY(answer.result());
    QTRY_COMPARE(toast(), S("Payment R-00001 saved."));
    QCOMPARE(count("SELECT COUNT(*) FROM payments WHERE amount = 600 AND account_code = '1001' AND method = 'cash' "
                   "AND note = 'part'"),
             1);
  }

  // Enter in the amount goes on to the next stop of the sheet and saves nothing; from the note it
  // goes on to Save, where Enter saves.
  void enterInThePaymentSheetGoesFromFieldToField() {
    start();
    const QString ali = Seed::customer(S("Ali"), S("0300 7654321"), 1500);
    auto answer = receivePayment(here(), Row{{"uid", ali}, {"name", "Ali"}, {"balance", 1500}});
    PaymentSheet* sheet = nullptr;
    QTRY_VERIFY((sheet = inSheet<PaymentSheet>()));
    QTRY_COMPARE(sheet->accountCode(), S("1001"));
    sheet->amountEdit()->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(sheet->amountEdit()));
    app->key(Qt::Key_Return);
    runQueued();
    QVERIFY(!answer.isFinished());
    QCOMPARE(count("SELECT COUNT(*) FROM payments"), 0);
    QVERIFY(QApplication::focusWidget() != sheet->amountEdit());
    QVERIFY(sheet->isAncestorOf(QApplication::focusWidget()));
    sheet->noteEdit()->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(sheet->noteEdit()));
    app->key(Qt::Key_Return);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(sheet->saveButton()));
    QVERIFY(!answer.isFinished());
    app->key(Qt::Key_Return);
    QVERIFY(finish(answer));
    QVERIFY(answer.result());
    QCOMPARE(count("SELECT COUNT(*) FROM payments WHERE amount = 1500"), 1);
  }

  void aRefusedPaymentStaysWithItsValues() {
    start(QSize(1366, 820), {S("sales.add")});
    const QString ali = Seed::customer(S("Ali"), S("0300 7654321"), 1500);
    auto answer = receivePayment(here(), Row{{"uid", ali}, {"name", "Ali"}, {"balance", 1500}});
    PaymentSheet* sheet = nullptr;
    QTRY_VERIFY((sheet = inSheet<PaymentSheet>()));
    press(sheet->saveButton());
    QTRY_VERIFY(!sheet->error().isEmpty());
    QCOMPARE(sheet->error(), S("You do not have permission for this."));
    QCOMPARE(sheet->amountEdit()->text(), S("1500"));
    QVERIFY(!answer.isFinished());
    shownDialog<SheetDialog>()->reject();
    QVERIFY(finish(answer));
    QVERIFY(!answer.result());
  }

  // The sheet's Save stands whole in the window, so the first press saves.
  void theReceiveSaveIsWholeInView_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("wide") << QSize(1366, 820);
    QTest::newRow("narrow") << QSize(420, 600);
  }
  void theReceiveSaveIsWholeInView() {
    QFETCH(QSize, size);
    start(size);
    const QString ali = Seed::customer(S("Ali"), S("0300 7654321"));
    const QString sale = Seed::sale(ali, Seed::day(0) + S(" 11:40:00"), 2000, 500);
    // A sale with udhaar, opened as its page, takes the payment with its "Receive payment".
    auto* detail = app->open<SaleDetailScreen>(PageId::sale, PageArgs::record(sale));
    QVERIFY2(detail, qPrintable(app->lastMiss()));
    QTRY_VERIFY(detail->receiveButton());
    press(detail->receiveButton());
    PaymentSheet* sheet = nullptr;
    QTRY_VERIFY((sheet = inSheet<PaymentSheet>()));
    QWidget* save = sheet->saveButton();
    QTRY_VERIFY(wholeInSight(save));
    // A refusal shows in view and leaves the button where it was.
    sheet->amountEdit()->clear();
    press(save);
    QCOMPARE(sheet->error(), S("Enter an amount"));
    QWidget* box = sheet->findChild<QWidget*>("paymentError");
    QTRY_VERIFY(wholeInSight(box));
    QTRY_VERIFY(wholeInSight(save));
    sheet->amountEdit()->setText(S("600"));
    press(save);
    QTRY_VERIFY_WITH_TIMEOUT(toast().startsWith(S("Payment ")), 15000);
    QCOMPARE(count("SELECT COUNT(*) FROM payments WHERE amount = 600"), 1);
  }

  // The chooser, the payment sheet and the quick new customer read whole where the program
  // opens them, at both sizes in both languages.
  void sheetsShowWholeTexts_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("wide") << QSize(1366, 820);
    QTest::newRow("narrow") << QSize(420, 600);
  }
  void sheetsShowWholeTexts() {
    QFETCH(QSize, size);
    start(size);
    Seed::customer(S("Muhammad Abdullah Siddiqui"), S("0300 1234567"), 125000);
    auto whole = [](QWidget* window) {
      QStringList faults;
      for (const char* lang : {"en", "ur"}) {
        Lang::instance().set(S(lang)).waitForFinished();
        runQueued();
        for (const QString& f : clippedTextFaults(window)) faults << S("[%1] ").arg(S(lang)) + f;
      }
      Lang::instance().set(S("en")).waitForFinished();
      return faults;
    };
    (void)pickSaleCustomer(here());
    CustomerSheet* chooser = nullptr;
    QTRY_VERIFY((chooser = inSheet<CustomerSheet>()));
    QTRY_COMPARE(chooser->state(), S("list"));
    QStringList faults = whole(chooser->window());
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    shownDialog<SheetDialog>()->reject();
    QTRY_VERIFY(!shownDialog<SheetDialog>());
    (void)receivePayment(here(), Row{{"uid", "c1"}, {"name", "Muhammad Abdullah Siddiqui"}, {"balance", 125000}});
    PaymentSheet* sheet = nullptr;
    QTRY_VERIFY((sheet = inSheet<PaymentSheet>()));
    faults = whole(sheet->window());
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    shownDialog<SheetDialog>()->reject();
    QTRY_VERIFY(!shownDialog<SheetDialog>());
    (void)addCustomerQuick(here(), S("Sara"));
    NewCustomerDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = shownDialog<NewCustomerDialog>()));
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    faults = whole(dialog);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
  }

  // --- the bill's cards --------------------------------------------------------------------------------

  void theSameNumberTurnsIntoAPercent() {
    openPos(QSize(420, 600));
    CheckoutScreen* page = openCheckoutPage();
    auto* disc = card<BillDiscountCard>(page, "disc");
    QVERIFY(disc);
    QVERIFY(disc->amountChip()->isChecked());
    QTest::keyClicks(disc->field(), "10");
    QCOMPARE(disc->field()->text(), S("10"));
    QCOMPARE(bill()->discount(), 10.0);
    QVERIFY(!bill()->discountPercent());
    press(disc->percentChip());
    QVERIFY(bill()->discountPercent());
    QCOMPARE(bill()->discountAmount(), 20.0);  // 10 % of 200
    QCOMPARE(disc->fieldBox()->labelLabel()->text(), S("Discount %"));
    disc->field()->selectAll();
    QTest::keyClick(disc->field(), Qt::Key_Backspace);
    QCOMPARE(bill()->discount(), 0.0);
  }

  // A discount beyond the bill stays typed and is refused, and everything says the same: the
  // words under the field, the totals and Save's amount left unknown, and Save or Ctrl+Enter
  // saving nothing but bringing the field with its words to the keys. Lowered, the bill saves.
  void aDiscountBeyondTheBillIsRefusedAlike_data() {
    QTest::addColumn<bool>("percent");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("said");
    QTest::addColumn<bool>("byKeys");
    QTest::newRow("an amount within") << false << "150" << "" << false;
    QTest::newRow("an amount beyond, Save") << false << "5000" << "More than the bill (Rs 200): lower it to save" << false;
    QTest::newRow("a percent within") << true << "50" << "" << true;
    QTest::newRow("150 %, Ctrl+Enter") << true << "150" << "More than 100%: lower it to save" << true;
  }
  void aDiscountBeyondTheBillIsRefusedAlike() {
    QFETCH(bool, percent);
    QFETCH(QString, typed);
    QFETCH(QString, said);
    QFETCH(bool, byKeys);
    openPos(QSize(420, 600));  // one strip, Rs 200
    CheckoutScreen* page = openCheckoutPage();
    auto* disc = card<BillDiscountCard>(page, "disc");
    if (percent) press(disc->percentChip());
    QTest::mouseClick(disc->field(), Qt::LeftButton);
    QTest::keyClicks(disc->field(), typed);
    QCOMPARE(disc->field()->text(), typed);
    QCOMPARE(disc->fieldBox()->error(), said);
    QCOMPARE(disc->fieldBox()->errorLabel()->isVisible(), !said.isEmpty());
    if (said.isEmpty()) {
      QVERIFY(page->totalLabel()->text().startsWith(S("Rs")));
      return;
    }
    auto* totals = page->findChild<BillTotals*>();
    QVERIFY(totals);
    for (const char* row : {"discount", "total"}) QCOMPARE(totals->amount(S(row))->text(), S("-"));
    QCOMPARE(page->totalLabel()->text(), S("-"));
    // The words follow the bill: ten strips are still less than the discount.
    if (!percent) {
      QVERIFY(bill()->setQty(bill()->lines().first().key(), 100).isEmpty());
      QCOMPARE(disc->fieldBox()->error(), S("More than the bill (Rs 2,000): lower it to save"));
    }
    page->setFocus();
    if (byKeys) QTest::keyClick(page, Qt::Key_Return, Qt::ControlModifier);
    else press(page->saveButton());
    runQueued();
    QVERIFY(!page->busy());
    QCOMPARE(count("SELECT COUNT(*) FROM sales"), 0);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(disc->field()));
    QTRY_VERIFY2(wholeInSight(disc->field()) && wholeInSight(disc->fieldBox()->errorLabel()),
                 "the field and its words are not in sight");
    disc->field()->selectAll();
    QTest::keyClicks(disc->field(), S("20"));
    QCOMPARE(disc->fieldBox()->error(), QString());
    QTest::keyClick(disc->field(), Qt::Key_Return, Qt::ControlModifier);
    QTRY_VERIFY_WITH_TIMEOUT(page->sale().has_value(), 15000);
    QCOMPARE(count("SELECT COUNT(*) FROM sales"), 1);
  }

  // A line's price is refused in its dialog where the shop would not take it.
  void aLinePriceOutsideTheShopsLimitsIsRefused_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("nothing") << "0" << "Enter a price above 0";
    QTest::newRow("too much") << "99999999999" << "Selling price cannot be more than 1,000,000,000";
  }
  void aLinePriceOutsideTheShopsLimitsIsRefused() {
    QFETCH(QString, typed);
    QFETCH(QString, refusal);
    openPos(QSize(420, 600));
    CheckoutScreen* page = openCheckoutPage();
    auto* tile = page->lineList()->rows().first();
    QTRY_VERIFY(laidOut(tile->findChild<QWidget*>("linePrice")));
    press(tile->findChild<QWidget*>("linePrice"));
    NumberDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = shownDialog<NumberDialog>()));
    dialog->field()->selectAll();
    QTest::keyClicks(dialog->field(), typed);
    QTest::keyClick(dialog->field(), Qt::Key_Return);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->hintLabel()->text(), refusal);
    QCOMPARE(bill()->lines().first().price, 20.0);
    // A price within the limits is taken.
    dialog->field()->selectAll();
    QTest::keyClicks(dialog->field(), "250");
    QVERIFY(dialog->hintLabel()->text() != refusal);
    press(dialog->saveButton());
    QTRY_VERIFY(!shownDialog<NumberDialog>());
    QTRY_COMPARE(bill()->lines().first().price, 25.0);
  }

  void payModesFollowTheUdhaarRight_data() {
    QTest::addColumn<QStringList>("perms");
    QTest::addColumn<QStringList>("modes");
    QTest::newRow("may give udhaar") << QStringList{"sales.add", "sale.udhaar"}
                                     << QStringList{"full", "partial", "udhaar"};
    QTest::newRow("may not") << QStringList{"sales.add"} << QStringList{"full"};
  }
  void payModesFollowTheUdhaarRight() {
    QFETCH(QStringList, perms);
    QFETCH(QStringList, modes);
    openPos(QSize(420, 600), perms);
    CheckoutScreen* page = openCheckoutPage();
    auto* pay = card<BillPaymentCard>(page, "pay");
    QVERIFY(pay);
    QCOMPARE(pay->modes(), modes);
    for (const char* m : {"full", "partial", "udhaar"})
      QCOMPARE(bool(pay->modeButton(S(m))), modes.contains(S(m)));
    QCOMPARE(pay->rightsNote()->isVisible(), modes.size() == 1);
    QVERIFY(!card<BillDiscountCard>(page, "disc"));  // no discount right either
  }

  void udhaarOnAWalkInBillWarnsAndHidesTheAccounts() {
    openPos(QSize(420, 600));
    CheckoutScreen* page = openCheckoutPage();
    auto* pay = card<BillPaymentCard>(page, "pay");
    // A new bill takes the cash account the chips show, without a tap.
    QTRY_COMPARE(bill()->account(), S("1001"));
    QCOMPARE(bill()->method(), S("cash"));
    QVERIFY(!pay->warning()->isVisible());
    press(pay->modeButton("udhaar"));
    QCOMPARE(bill()->pay(), S("udhaar"));
    QVERIFY(pay->warning()->isVisible());
    QCOMPARE(pay->warning()->textLabel()->text(), S("Udhaar needs a saved customer."));
    QVERIFY(!pay->chips()->isVisible());
    QVERIFY(!pay->paidBox()->isVisible());
    press(pay->modeButton("partial"));
    QVERIFY(pay->paidBox()->isVisible());
    QVERIFY(pay->chips()->isVisible());
    QVERIFY(pay->warning()->isVisible());
    QTest::keyClicks(pay->paidField(), "50");
    QCOMPARE(bill()->paid(), S("50"));
  }

  // "Udhaar needs a saved customer." stands only while the payment leaves udhaar on a walk-in
  // bill: a part payment that covers the bill takes it away, with the words a refused save put
  // under the customer, and the bill then saves paid in full.
  void theUdhaarWordsGoOnceThePaymentCoversTheBill_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("narrow checkout") << QSize(420, 600);
    QTest::newRow("wide counter") << QSize(1366, 820);
  }
  void theUdhaarWordsGoOnceThePaymentCoversTheBill() {
    QFETCH(QSize, size);
    openPos(size);  // one strip, Rs 200
    QWidget* page = pos;
    QPushButton* save = nullptr;
    if (size.width() < 900) {
      CheckoutScreen* checkout = openCheckoutPage();
      QVERIFY2(checkout, qPrintable(app->lastMiss()));
      page = checkout;
      save = checkout->saveButton();
    } else {
      save = shown<SaveBillButton>(pos).value(0);
    }
    QVERIFY(save);
    BillPaymentCard* pay = shown<BillPaymentCard>(page).value(0);
    QVERIFY(pay);
    press(pay->modeButton("partial"));
    QTRY_VERIFY(pay->paidField()->isVisible());
    QTest::mouseClick(pay->paidField(), Qt::LeftButton);
    QTest::keyClicks(pay->paidField(), "50");
    QVERIFY(pay->warning()->isVisible());
    press(save);
    FieldError* words = nullptr;
    QTRY_VERIFY((words = shown<FieldError>(page, S("customerWords")).value(0)) && !words->message().isEmpty());
    QCOMPARE(count("SELECT COUNT(*) FROM sales"), 0);
    QTest::mouseClick(pay->paidField(), Qt::LeftButton);
    pay->paidField()->selectAll();
    QTest::keyClicks(pay->paidField(), "200");
    QVERIFY(!pay->warning()->isVisible());
    QCOMPARE(words->message(), QString());
    // Below the bill again, the warning is back; above it, the bill is paid in full.
    QTest::keyClick(pay->paidField(), Qt::Key_Backspace);
    QVERIFY(pay->warning()->isVisible());
    QTest::keyClicks(pay->paidField(), "00");
    QVERIFY(!pay->warning()->isVisible());
    press(save);
    QTRY_COMPARE_WITH_TIMEOUT(count("SELECT COUNT(*) FROM sales WHERE paid = total AND customer_uid IS NULL"), 1, 15000);
  }

  void theCustomerCardSwitchesBetweenWalkInAndSaved() {
    openPos(QSize(420, 600));
    CheckoutScreen* page = openCheckoutPage();
    auto* cust = card<BillCustomerCard>(page, "cust");
    QVERIFY(cust);
    QTest::keyClicks(cust->nameEdit(), "Ali");
    QCOMPARE(bill()->label(), S("Ali"));
    QCOMPARE(page->titleLabel()->text(), S("Checkout: Ali"));
    QTest::keyClicks(cust->phoneEdit(), "03ab00");
    QCOMPARE(bill()->customerPhone(), S("0300"));
    // "New customer" carries the walk-in texts.
    press(cust->newButton());
    NewCustomerDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = shownDialog<NewCustomerDialog>()));
    QCOMPARE(dialog->nameEdit()->text(), S("Ali"));
    QCOMPARE(dialog->phoneEdit()->text(), S("0300"));
    press(dialog->cancelButton());
    QTRY_VERIFY(!shownDialog<NewCustomerDialog>());
    QCOMPARE(bill()->customerUid(), QString());

    bill()->setCustomer("c9", "Hina Bibi", "0302 1111111", 12.5);
    bill()->setPayMode("udhaar");
    QVERIFY(cust->savedName()->isVisible());
    QCOMPARE(cust->savedName()->text(), S("Hina Bibi"));
    QCOMPARE(cust->savedLine()->text(), S("0302 1111111, Udhaar Rs 12.50"));
    press(cust->walkInButton());
    QCOMPARE(bill()->customerUid(), QString());
    QCOMPARE(bill()->pay(), S("full"));
    QVERIFY(cust->nameEdit()->isVisible());
    QCOMPARE(cust->nameEdit()->text(), QString());
    QCOMPARE(cust->phoneEdit()->text(), QString());
    QCOMPARE(bill()->label(), S("Bill 1"));
  }

  void theNoteStopsAt200() {
    openPos(QSize(420, 600));
    CheckoutScreen* page = openCheckoutPage();
    QVERIFY2(page, qPrintable(app->lastMiss()));
    auto* note = qobject_cast<BillNoteField*>(page->form()->card("note"));
    QVERIFY(note);
    QTest::keyClicks(note->field(), QString(201, 'n'));
    QCOMPARE(note->field()->text().size(), 200);
    QCOMPARE(bill()->note().size(), 200);
  }

  void theWideBillColumnShowsTheDenseCards() {
    openPos(QSize(1366, 820));
    QVERIFY(pos->findChild<BillDiscountCard*>("disc" + bill()->id()));
    auto* pay = pos->findChild<BillPaymentCard*>("pay" + bill()->id());
    QVERIFY(pay);
    QVERIFY(pay->isVisible());
    QVERIFY(pos->findChild<BillNoteField*>("note" + bill()->id()));
    press(pay->modeButton("partial"));
    QCOMPARE(bill()->pay(), S("partial"));
    bill()->setQuote(true);
    QTRY_VERIFY(!pay->isVisible());
    // The column's customer block opens the same chooser.
    const QString ali = Seed::customer(S("Ali"), S("0300 1234567"), 40);
    press(pos->findChild<QWidget*>("customerCard"));
    CustomerSheet* chooser = nullptr;
    QTRY_VERIFY((chooser = inSheet<CustomerSheet>()));
    QTRY_COMPARE(chooser->state(), S("list"));
    QTRY_VERIFY(laidOut(chooser->rowCard(0)));
    press(chooser->rowCard(0));
    QTRY_COMPARE(bill()->customerUid(), ali);
    QCOMPARE(bill()->customerBalance(), 40.0);
  }

  // Every chip that shows a money account's balance follows the writes of the session.
  void theReceivedIntoBalancesFollowEachWrite() {
    openPos(QSize(1366, 820));
    // The cash chip as it stands now: a list that comes in replaces the chips.
    auto cash = [](QWidget* in) {
      for (QPushButton* b : in->findChildren<QPushButton*>("payAccount_1001"))
        if (!b->isHidden()) return b->text();
      return QString();
    };
    QTRY_VERIFY2(cash(pos).endsWith(S("Rs 0")), qPrintable(cash(pos)));
    // One strip, Rs 200 in cash, saved with the column's button; "New sale" comes back.
    press(pos->findChild<SaveBillButton*>());
    SaleReceiptScreen* saved = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((saved = qobject_cast<SaleReceiptScreen*>(app->pageOverShell())), 15000);
    press(saved->doneBar()->button());
    QTRY_VERIFY(pos->isVisible());
    QTRY_VERIFY2(cash(pos).endsWith(S("Rs 200")), qPrintable(cash(pos)));
    // A sheet opened now shows the same balance, and its payment moves the counter's chip.
    const QString ali = Seed::customer(S("Ali"), S("0300 7654321"), 1500);
    auto answer = receivePayment(pos, Row{{"uid", ali}, {"name", "Ali"}, {"balance", 1500}});
    PaymentSheet* sheet = nullptr;
    QTRY_VERIFY((sheet = inSheet<PaymentSheet>()));
    QTRY_VERIFY2(cash(sheet).endsWith(S("Rs 200")), qPrintable(cash(sheet)));
    sheet->amountEdit()->setText(S("600"));
    press(sheet->saveButton());
    QVERIFY(finish(answer));
    QTRY_VERIFY2(cash(pos).endsWith(S("Rs 800")), qPrintable(cash(pos)));
  }

  // --- the checkout page --------------------------------------------------------------------------------

  // A part payment with no amount is refused before anything is sent: the words stand under the
  // amount, which comes into view with them and takes the keys, however far down the cashier was;
  // the words go once an amount is typed.
  void anEmptyPartialAmountIsRefusedBeforeSending() {
    openPos(QSize(420, 600));
    const QString ali = Seed::customer(S("Ali"), S("0300 1234567"));
    bill()->setCustomer(ali, "Ali", "0300 1234567", 0);
    bill()->setPayMode("partial");
    CheckoutScreen* page = openCheckoutPage();
    // The cashier is at the bottom of the form, by the Save button, when it is refused.
    auto* scroll = page->findChild<QScrollArea*>("checkoutScroll");
    QTRY_VERIFY(scroll->verticalScrollBar()->maximum() > 0);
    auto* pay = card<BillPaymentCard>(page, "pay");
    FieldBox* box = nullptr;
    for (QWidget* w = pay->paidField(); w && !box; w = w->parentWidget()) box = qobject_cast<FieldBox*>(w);
    QVERIFY(box);
    auto inView = [scroll](QWidget* w) {
      const QRect at(w->mapTo(scroll->viewport(), QPoint(0, 0)), w->size());
      return w->isVisible() && scroll->viewport()->rect().contains(at);
    };
    for (int attempt = 0; attempt < 2; ++attempt) {  // a second press shows it again
      scroll->verticalScrollBar()->setValue(attempt == 0 ? scroll->verticalScrollBar()->maximum() : 0);
      page->setFocus();
      press(page->saveButton());
      QTRY_COMPARE(box->error(), S("Enter the amount paid."));
      QTRY_VERIFY2(inView(box), "the amount and its words are out of sight");
      QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(pay->paidField()));
      QVERIFY(page->error().isEmpty());
      QVERIFY(!page->busy());
    }
    QCOMPARE(count("SELECT COUNT(*) FROM sales"), 0);
    // Mending the amount takes the words away.
    QTest::keyClicks(pay->paidField(), "50");
    QTRY_COMPARE(box->error(), QString());
  }

  void aFailedSaveTriedAgainSendsTheSameSale() {
    // The service refuses udhaar to a customer without a phone; the phone is added in between.
    openPos(QSize(420, 600));
    const QString hamza = Seed::customer(S("Hamza"), QString());
    bill()->setCustomer(hamza, "Hamza", "", 0);
    CheckoutScreen* page = openCheckoutPage();
    QTRY_COMPARE(bill()->account(), S("1001"));  // the account the chips show, taken before the save
    bill()->setPayMode("udhaar");
    press(page->saveButton());
    QTRY_VERIFY(!page->busy() && !page->error().isEmpty());
    QCOMPARE(page->error(), S("Add the customer's phone number to give udhaar"));
    const QString ref = bill()->ref();
    QVERIFY(!ref.isEmpty());
    AppDb::call([&] {
      Repo::_write([&](Txn& t) { t.update(QStringLiteral("customers"), hamza, Row{{"phone", "0300 9990001"}}); });
    });
    press(page->saveButton());
    QTRY_VERIFY(page->sale().has_value());
    QCOMPARE(count(qPrintable(QStringLiteral("SELECT COUNT(*) FROM sales WHERE uid = '%1'").arg(ref))), 1);
    QCOMPARE(count("SELECT COUNT(*) FROM sales"), 1);
  }

  // A full disk refuses the sale in words a shop can act on, in the language in force, where the
  // sale was saved from; nothing of the sale is kept and the bill stays, so it saves once there
  // is room again.
  void aFullDiskIsToldInPlainWords_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("lang");
    QTest::newRow("wide") << QSize(1366, 820) << "en";
    QTest::newRow("wide roman urdu") << QSize(1366, 820) << "ur";
    QTest::newRow("narrow") << QSize(420, 600) << "en";
    QTest::newRow("narrow roman urdu") << QSize(420, 600) << "ur";
  }
  void aFullDiskIsToldInPlainWords() {
    QFETCH(QSize, size);
    QFETCH(QString, lang);
    openPos(size);
    Lang::instance().set(lang).waitForFinished();
    const bool wide = size.width() >= 900;
    // The wide counter saves from its bill column, the narrow one from the checkout page.
    CheckoutScreen* page = wide ? nullptr : openCheckoutPage();
    QWidget* save = wide ? static_cast<QWidget*>(pos->findChild<SaveBillButton*>()) : page ? page->saveButton() : nullptr;
    QVERIFY(save);
    QTRY_COMPARE(bill()->account(), S("1001"));
    // The file may grow by a few pages only, and the sale's first row asks for many more.
    AppDb::call([] {
      Db& db = AppDb::db();
      db.exec(QStringLiteral("CREATE TABLE disk_filler (b BLOB)"));
      db.exec(QStringLiteral("CREATE TRIGGER disk_filler_grows AFTER INSERT ON sales "
                             "BEGIN INSERT INTO disk_filler VALUES (zeroblob(400000)); END"));
      const qint64 pages = db.scalar(QStringLiteral("PRAGMA page_count")).toLongLong();
      db.exec(QStringLiteral("PRAGMA max_page_count = %1").arg(pages + 8));
    });
    const QString why = ::tr(S("The computer's disk is full, so this was not saved. Free some space on the disk (empty "
                               "the recycle bin or delete files you do not need), then try again."));
    if (lang == QLatin1String("ur")) QVERIFY(why.startsWith(S("Computer ki disk")));
    press(save);
    ErrorBox* shown = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((shown = app->find<ErrorBox>(wide ? S("billError") : S("checkoutError"))), 15000);
    QTRY_VERIFY(shown->findChild<QLabel*>() && shown->visibleRegion().boundingRect() == shown->rect());
    bool said = false;
    for (QLabel* l : shown->findChildren<QLabel*>()) said = said || l->text() == why;
    QVERIFY2(said, "the full disk is not told in the program's words");
    QStringList faults = lookFaults(app->window());
    if (lang == QLatin1String("ur")) faults << languageFaults(app->window());
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    QCOMPARE(count("SELECT COUNT(*) FROM sales"), 0);
    QCOMPARE(bill()->lines().size(), 1);
    // Room again: the same bill saves as it stood.
    AppDb::call([] { AppDb::db().exec(QStringLiteral("DROP TRIGGER disk_filler_grows")); });
    press(save);
    QTRY_COMPARE_WITH_TIMEOUT(count("SELECT COUNT(*) FROM sales"), 1, 15000);
    QCOMPARE(count("SELECT COUNT(*) FROM sale_items"), 1);
  }

  void ctrlEnterDoesNothingWhileBusyOrAfterTheSale() {
    openPos(QSize(420, 600));
    CheckoutScreen* page = openCheckoutPage();
    QTRY_VERIFY(page->hasFocus());
    QTRY_COMPARE(bill()->account(), S("1001"));
    QTest::keyClick(page, Qt::Key_Return, Qt::ControlModifier);
    QVERIFY(page->busy());
    QTest::keyClick(page, Qt::Key_Return, Qt::ControlModifier);  // while busy
    QTRY_VERIFY(page->sale().has_value());
    // The receipt takes the page's place in the window's next turn.
    QTRY_VERIFY(page->receipt() && page->receipt()->isVisible());
    QCOMPARE(page->titleLabel()->text(), S("Sale saved"));
    QCOMPARE(page->backButton()->toolTip(), S("Close"));
    QCOMPARE(page->number(), S("S-00001"));
    QTest::keyClick(page, Qt::Key_Return, Qt::ControlModifier);  // after the save
    runQueued();
    QCOMPARE(count("SELECT COUNT(*) FROM sales"), 1);
    QVERIFY(book().current()->isEmpty());
  }

  void removingTheLastLineShowsNoItems() {
    openPos(QSize(420, 600));
    CheckoutScreen* page = openCheckoutPage();
    QVERIFY(page->checkoutBar()->isVisible());
    auto* tile = page->lineList()->rows().first();
    press(tile->findChild<QWidget*>("removeLine"));
    QTRY_VERIFY(page->emptyState()->isVisible());
    QCOMPARE(page->emptyState()->titleLabel()->text(), S("No items"));
    QVERIFY(!page->checkoutBar()->isVisible());
    press(page->addItemsButton());
    QTRY_VERIFY(pos->isVisible());
    QCOMPARE(checkoutShown(), nullptr);
  }

  void backToItemsKeepsTheEdits() {
    openPos(QSize(420, 600));
    CheckoutScreen* page = openCheckoutPage();
    QVERIFY2(page, qPrintable(app->lastMiss()));
    auto* note = qobject_cast<BillNoteField*>(page->form()->card("note"));
    QTest::keyClicks(note->field(), "deliver at 5");
    QCOMPARE(page->backButton()->toolTip(), S("Back to items"));
    press(page->backButton());
    QTRY_VERIFY(pos->isVisible());
    QCOMPARE(checkoutShown(), nullptr);
    QCOMPARE(bill()->note(), S("deliver at 5"));
    QCOMPARE(bill()->lines().size(), 1);
    QCOMPARE(Seed::count("SELECT COUNT(*) FROM sales"), 0);
    // Esc leaves the same way, and a new page starts from the bill's values.
    page = openCheckoutPage();
    QVERIFY2(page, qPrintable(app->lastMiss()));
    QCOMPARE(qobject_cast<BillNoteField*>(page->form()->card("note"))->field()->text(), S("deliver at 5"));
    page->setFocus();
    QTRY_VERIFY(page->hasFocus());
    app->key(Qt::Key_Escape);
    QTRY_VERIFY(pos->isVisible());
    QCOMPARE(checkoutShown(), nullptr);
    QCOMPARE(bill()->lines().size(), 1);
  }

  void aSavedQuotationClosesThePageAndOpensIt() {
    openPos(QSize(420, 600));
    bill()->setQuote(true);
    CheckoutScreen* page = openCheckoutPage();
    QVERIFY2(page, qPrintable(app->lastMiss()));
    QCOMPARE(page->titleLabel()->text(), S("Quotation: Bill 1"));
    QVERIFY(!card<BillPaymentCard>(page, "pay"));
    QCOMPARE(page->saveButton()->label(), S("Save quotation"));
    press(page->saveButton());
    QTRY_COMPARE(toast(), S("Quotation Q-00001 saved. No stock was taken."));
    // The saved quotation's page takes the checkout's place.
    QuotationDetailScreen* opened = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((opened = qobject_cast<QuotationDetailScreen*>(app->pageOverShell())), 15000);
    QCOMPARE(count("SELECT COUNT(*) FROM quotations WHERE no = 1"), 1);
    QVERIFY(book().current()->isEmpty());
    QVERIFY(!book().current()->quote());
  }

  void aNarrowSaleForASavedCustomerPaidInPartIntoTheBank() {
    openPos(QSize(420, 600));
    const QString sana = Seed::customer(S("Sana Tariq"), S("0321 4445556"), 300);
    app->key(Qt::Key_Return, Qt::ControlModifier);  // the counter's way to checkout
    QTRY_VERIFY_WITH_TIMEOUT(checkoutShown(), 15000);
    CheckoutScreen* page = checkoutShown();
    press(card<BillCustomerCard>(page, "cust")->chooseButton());
    CustomerSheet* chooser = nullptr;
    QTRY_VERIFY((chooser = inSheet<CustomerSheet>()));
    QTRY_COMPARE(chooser->state(), S("list"));
    QTRY_VERIFY(laidOut(chooser->rowCard(0)));
    press(chooser->rowCard(0));
    QTRY_COMPARE(bill()->customerUid(), sana);
    QCOMPARE(bill()->customerBalance(), 300.0);
    auto* pay = card<BillPaymentCard>(page, "pay");
    press(pay->modeButton("partial"));
    QTest::keyClicks(pay->paidField(), "150");
    QPushButton* bank = nullptr;
    QTRY_VERIFY((bank = pay->chips()->findChild<QPushButton*>("payAccount_1002")));
    press(bank);
    QCOMPARE(bill()->account(), S("1002"));
    QCOMPARE(bill()->method(), S("bank"));
    press(page->saveButton());
    QTRY_VERIFY(page->sale().has_value());
    QTRY_VERIFY(page->receipt());
    QVERIFY(page->receipt()->udhaarLabel());
    QCOMPARE(count(qPrintable(QStringLiteral("SELECT COUNT(*) FROM sales WHERE customer_uid = '%1' AND total = 200 AND "
                                             "paid = 150")
                                  .arg(sana))),
             1);
    QCOMPARE(count("SELECT COUNT(*) FROM payments WHERE amount = 150 AND account_code = '1002' AND method = 'bank'"), 1);
    press(page->doneBar()->button());
    QTRY_VERIFY(pos->isVisible());
    QCOMPARE(checkoutShown(), nullptr);
    QVERIFY(bill()->isEmpty());
  }

  void theCheckoutShowsWholeTexts() {
    openPos(QSize(420, 600));
    bill()->setCustomer("c1", "Muhammad Abdullah Siddiqui", "0300 1234567", 2500);
    bill()->setPayMode("partial");
    QVERIFY2(openCheckoutPage(), qPrintable(app->lastMiss()));
    CHECK_NO_CLIPPED_TEXT(app->window());
  }

  // A long walk-in name keeps the page's title to one line that ends in an ellipsis (the whole
  // name while pointed at), and a name cut at the field's length says so under the field.
  void aLongWalkInNameKeepsTheTitleToOneLine() {
    openPos(QSize(420, 600));
    CheckoutScreen* page = openCheckoutPage();
    QVERIFY2(page, qPrintable(app->lastMiss()));
    auto* name = page->findChild<QLineEdit*>(S("walkInName"));
    QVERIFY(name && name->isVisible());
    name->setFocus();
    const QString words = S("Muhammad Abdullah Siddiqui of the Shah Alam Market ");
    QTest::keyClicks(name, words + words + words + words);  // 204 characters
    QCOMPARE(name->text(), (words + words + words).left(150));
    auto* box = qobject_cast<FieldBox*>(name->parentWidget());
    QVERIFY(box);
    QVERIFY(box->hintLabel()->isVisible());
    QCOMPARE(box->hintLabel()->text(), S("A name holds at most 150 characters; the rest was not kept."));
    auto* title = page->findChild<QLabel*>(S("checkoutTitle"));
    runQueued();
    QVERIFY(title->height() < 2 * title->fontMetrics().lineSpacing());
    QCOMPARE(title->text(), S("Checkout: ") + name->text());
    CHECK_NO_CLIPPED_TEXT(app->window());
    // A shorter name takes the message away.
    QTest::keyClick(name, Qt::Key_Backspace);
    QVERIFY(!box->hintLabel()->isVisible());
  }

  // Choosing Partial, a discount given and its message coming and going, move nothing under the
  // pointer: the pay choice, the account chips and Save keep their places, on the wide counter
  // and on the narrow checkout page.
  void theBillStaysStillUnderThePointer_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("wide counter") << QSize(1366, 820);
    QTest::newRow("narrow checkout") << QSize(420, 600);
  }
  void theBillStaysStillUnderThePointer() {
    QFETCH(QSize, size);
    openPos(size);
    QWidget* page = pos;
    if (size.width() < 900) {
      page = openCheckoutPage();
      QVERIFY2(page, qPrintable(app->lastMiss()));
    }
    BillPaymentCard* pay = nullptr;
    for (BillPaymentCard* c : page->findChildren<BillPaymentCard*>())
      if (c->isVisible()) pay = c;
    QVERIFY(pay);
    QPushButton* partial = pay->modeButton(S("partial"));
    auto* chips = pay->findChild<PayAccountChips*>();
    QWidget* save = nullptr;
    for (SaveBillButton* b : page->findChildren<SaveBillButton*>())
      if (b->isVisible()) save = b;
    QVERIFY(partial && chips && save);
    // The shop's accounts are in, with their own words.
    QTRY_VERIFY(!chips->accounts().isEmpty());
    QWidget* top = app->window();
    const auto places = [&] {
      for (int pass = 0; pass < 4; ++pass) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
      runQueued();
      QList<QRect> out;
      for (QWidget* w : {static_cast<QWidget*>(partial), static_cast<QWidget*>(chips), save})
        out << QRect(w->mapTo(top, QPoint(0, 0)), w->size());
      return out;
    };
    const QList<QRect> before = places();
    QTest::mouseClick(partial, Qt::LeftButton);
    QCOMPARE(bill()->pay(), S("partial"));
    QCOMPARE(places(), before);

    // A discount too large for the bill is held, and says so; mended, the words go and nothing
    // below them moves.
    QLineEdit* discount = nullptr;
    for (QLineEdit* e : page->findChildren<QLineEdit*>(S("discountField")))
      if (e->isVisible()) discount = e;
    QVERIFY(discount);
    discount->setFocus();
    QTest::keyClicks(discount, S("5000"));
    auto* box = qobject_cast<FieldBox*>(discount->parentWidget());
    QVERIFY(box);
    QTRY_VERIFY(!box->error().isEmpty());
    // The totals' discount row that comes with the first discount moves nothing either.
    QCOMPARE(places(), before);
    discount->selectAll();
    QTest::keyClicks(discount, S("50"));
    QTRY_VERIFY(box->error().isEmpty());
    QCOMPARE(places(), before);
  }
};

QTEST_MAIN(TstCheckout)
#include "tst_checkout.moc"
