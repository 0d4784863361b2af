#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <functional>
#include <memory>

#include "core/data_bus.h"
#include "data/app_db.h"
#include "data/db.h"
#include "data/repo/quotations.h"
#include "screens/account/login_screen.h"
#include "screens/root/calvora_app.h"
#include "screens/root/root_gate.h"
#include "screens/shared/pay_sheet.h"
#include "screens/shared/payment_sheet.h"
#include "screens/shared/record_sheet.h"
#include "screens/shell/desktop_header.h"
#include "screens/shell/user_menu.h"
#include "services/session.h"
#include "services/token_store.h"
#include "widgets/forms/field_box.h"
#include "widgets/forms/field_error.h"
#include "widgets/forms/password_field.h"
#include "screens/purchases/purchase_form_screen.h"
#include "screens/purchases/purchase_row.h"
#include "screens/selling/bill_payment_card.h"
#include "screens/shared/customer_sheet.h"
#include "screens/selling/pos_screen.h"
#include "screens/shell/app_drawer.h"
#include "screens/nav/pages.h"
#include "screens/shell/home_shell.h"
#include "screens/shell/shell_nav.h"
#include "selling/bill_book.h"
#include "selling/cart_model.h"
#include "support/app_window.h"
#include "support/future_wait.h"
#include "support/look_check.h"
#include "support/seed.h"
#include "widgets/buttons/menu_button.h"
#include "widgets/dialogs/confirm_dialog.h"
#include "widgets/dialogs/sheet_dialog.h"
#include "widgets/dialogs/shortcuts_dialog.h"
#include "widgets/forms/search_field.h"

namespace {
QString S(const char* s) { return QString::fromLatin1(s); }

// The control on `page` that goes back, when one shows.
QAbstractButton* backControl(QWidget* page) {
  for (QAbstractButton* b : page->findChildren<QAbstractButton*>()) {
    if (!b->isVisibleTo(page)) continue;
    if (auto* m = qobject_cast<MenuButton*>(b); m && m->isBack()) return b;
    if (b->toolTip() == QLatin1String("Back")) return b;
  }
  return nullptr;
}

ConfirmDialog* openConfirm() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<ConfirmDialog*>(w); d && d->isVisible()) return d;
  return nullptr;
}

QString titleOf(const QWidget* page) { return page ? page->property(Pages::titleProperty).toString() : QString(); }

bool isTab(PageId id) { return id == PageId::home || id == PageId::sell || id == PageId::sales; }

// The page a page of one record or task is opened over, as the person reaches it.
std::optional<PageId> openedOver(PageId id) {
  switch (id) {
    case PageId::medicine:
    case PageId::newMedicine: return PageId::medicines;
    case PageId::newPurchase:
    case PageId::purchase: return PageId::purchases;
    case PageId::sale: return PageId::sales;
    case PageId::quotation: return PageId::quotations;
    default: return std::nullopt;
  }
}
}  // namespace

class TstProgramKeys : public QObject {
  Q_OBJECT
  std::unique_ptr<AppWindow> p;
  QString medicineUid;

  // Presses a key where a desktop sends it and lets what it started run.
  void press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    p->key(key, mods);
    runQueued();
  }

  // Starts the program at this size and signs the owner in.
  void open(int width, int height = 700) {
    p->start(QSize(width, height));
    QVERIFY2(p->signIn(), qPrintable(p->lastMiss()));
  }

  QString purchaseUid, saleUid, quotationUid;

  // Opens `id` from where the person finds it: a menu page from the shell, a page of one record or
  // task over the page that lists them (a sale over the sales tab). Returns the page under it.
  QWidget* openPage(PageId id) {
    const std::optional<PageId> over = openedOver(id);
    if (Pages::place(id) == Pages::menu) {
      Pages::open(p->shell(), id);
      runQueued();
      return nullptr;
    }
    if (!over) return nullptr;
    QWidget* under = nullptr;
    if (isTab(*over)) {
      press(*over == PageId::sales ? Qt::Key_F3 : Qt::Key_F1);
      under = p->shell()->tabPage(*over == PageId::sales ? S("sales") : S("home"));
    } else {
      Pages::open(p->shell(), *over);
      runQueued();
      under = p->pageOverShell();
    }
    if (id == PageId::newMedicine) {
      QTest::mouseClick(under->findChild<QAbstractButton*>(S("addMedicine")), Qt::LeftButton);
    } else if (const QString row = listRow(id); !row.isEmpty()) {
      // A record in a list opens with a click on its row, as a person opens it.
      if (!p->clickOn(row)) qWarning("%s", qPrintable(p->lastMiss()));
    } else {
      const QString uid = id == PageId::medicine   ? medicineUid
                          : id == PageId::purchase ? purchaseUid
                          : id == PageId::quotation ? quotationUid
                                                    : saleUid;
      Pages::open(under, id, PageArgs::record(uid));
    }
    runQueued();
    return isTab(*over) ? nullptr : under;
  }

  // The row that opens a record of `id` in the list it is opened from, at the width shown now;
  // empty where the walk opens the record another way.
  QString listRow(PageId id) const {
    const bool wide = p->shell()->wide();
    switch (id) {
      case PageId::sale: return wide ? S("saleLine") : S("saleCard");
      case PageId::purchase: return wide ? S("purchaseRow") : S("purchaseCard");
      case PageId::quotation: return S("quoteCard");
      default: return {};
    }
  }

  // The counter on the wide layout, its medicines loaded.
  PosScreen* openCounter(int width = 1366) {
    open(width);
    press(Qt::Key_F2);
    PosScreen* pos = p->shell()->tabPage(S("sell")) ? p->shell()->tabPage(S("sell"))->findChild<PosScreen*>() : nullptr;
    if (!pos) pos = qobject_cast<PosScreen*>(p->shell()->tabPage(S("sell")));
    if (pos) (void)QTest::qWaitFor([pos] { return !pos->products().isEmpty(); }, 10000);
    return pos;
  }

  // The rows of a test that crosses 900 px from either side and comes back.
  static void acrossTheLayoutsBothWays() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::newRow("wide to narrow and back") << 1366 << 420;
    QTest::newRow("narrow to wide and back") << 420 << 1366;
  }

private slots:
  void init() {
    p = std::make_unique<AppWindow>(QSize(1366, 700), S("offline"), QDate(2025, 6, 15), AppWindow::Start::later);
    medicineUid = Seed::medicine(S("Panadol"), 30);
  }
  void cleanup() { p.reset(); }

  // Every page the shell opens can be left by its back control, by Esc and by Alt+Left, at both
  // widths, back to where it was opened; F1 then shows Home.
  void everyWayBackLeavesThePage_data() {
    QTest::addColumn<PageId>("page");
    QTest::addColumn<int>("width");
    for (PageId id : Pages::ids()) {
      // The tabs are no pages above the shell, and the sign-in page shows only signed out.
      if (isTab(id) || id == PageId::signIn) continue;
      for (int width : {420, 1366}) QTest::addRow("%s, %d", qPrintable(Pages::name(id)), width) << id << width;
    }
  }
  void everyWayBackLeavesThePage() {
    QFETCH(PageId, page);
    QFETCH(int, width);
    QVERIFY2(Pages::place(page) == Pages::menu || openedOver(page), "the walk knows no way to this page");
    purchaseUid = Seed::purchase({}, Seed::day(0) + S(" 09:00:00"), 0, {{medicineUid, 1, 2.5}});
    saleUid = Seed::sale({}, Seed::day(0) + S(" 10:00:00"), 100, 100);
    quotationUid = AppDb::call([this] {
      return asStr(Repo::createQuotation(Row{{"lines", QVariantList{Seed::line(medicineUid, 2)}}}, SaleRights::all())
                       .value(S("uid")));
    });
    open(width);
    for (const char* way : {"back control", "Esc", "Alt+Left"}) {
      QWidget* under = openPage(page);
      const QString tab = p->shell()->currentTab();
      QWidget* opened = p->pageOverShell();
      QVERIFY(opened);
      QVERIFY(opened != under);
      PageId shown{};
      QVERIFY2(Pages::idOf(opened, &shown), "the page carries no id");
      QCOMPARE(shown, page);
      if (way == QLatin1String("back control")) {
        // A page that loads shows its bar once its data is in.
        QAbstractButton* back = nullptr;
        QTRY_VERIFY2((back = backControl(opened)), "the page shows no back control");
        QTest::mouseClick(back, Qt::LeftButton);
      } else if (way == QLatin1String("Esc")) {
        press(Qt::Key_Escape);
      } else {
        press(Qt::Key_Left, Qt::AltModifier);
      }
      runQueued();
      // Back where it was opened: the page under it, or the tab with no page above it.
      QVERIFY2(QTest::qWaitFor([&] { return p->pageOverShell() == under; }, 5000), way);
      QCOMPARE(p->shell()->currentTab(), tab);
      press(Qt::Key_F1);
      QTRY_COMPARE(p->pageOverShell(), nullptr);
      QCOMPARE(p->shell()->currentTab(), S("home"));
      QVERIFY(p->shell()->isVisible());
    }
  }

  // Every page id the program names has its page: an id nobody registered would open nothing.
  void everyPageIdIsRegistered() {
    for (int i = 0; i <= int(kLastPageId); ++i) {
      const auto id = static_cast<PageId>(i);
      QVERIFY2(Pages::has(id), qPrintable(Pages::name(id)));
      QVERIFY2(!Pages::title(id).isEmpty(), qPrintable(Pages::name(id)));
    }
  }

  // Crossing 900 px keeps the open page and what is typed in it, and a page that lay over the whole
  // narrow window moves into the page area beside the side menu.
  void aResizeKeepsThePage_data() { acrossTheLayoutsBothWays(); }
  void aResizeKeepsThePage() {
    QFETCH(int, from);
    QFETCH(int, to);
    open(from);
    openPage(PageId::newMedicine);
    QWidget* form = p->pageOverShell();
    QCOMPARE(form->objectName(), S("medicineForm"));
    auto* name = form->findChild<QLineEdit*>(S("name"));
    QVERIFY(name);
    name->setFocus();
    QTest::keyClicks(name, S("Calpol syrup"));
    for (int width : {to, from}) {
      p->resize(QSize(width, 700));
      QTRY_COMPARE(p->pageOverShell(), form);
      QCOMPARE(name->text(), S("Calpol syrup"));
      QVERIFY(form->isVisible());
      QCOMPARE(p->shell()->sideMenu()->isVisible(), width >= 900);
    }
    // The way back asks before the typed name goes, then leads to the list it came from.
    press(Qt::Key_Escape);
    QCOMPARE(p->answerQuestion(false), S("Discard changes?"));
    QCOMPARE(p->pageOverShell(), form);
    press(Qt::Key_Escape);
    QCOMPARE(p->answerQuestion(true), S("Discard changes?"));
    QTRY_COMPARE(titleOf(p->pageOverShell()), S("Medicines"));
    press(Qt::Key_Escape);
    QTRY_COMPARE(p->pageOverShell(), nullptr);
    QVERIFY(p->shell()->isVisible());
  }

  // Lines typed into Add stock outlive the switch across 900 px both ways, and leaving the page
  // then asks first.
  void addStockLinesOutliveTheLayoutSwitch_data() { acrossTheLayoutsBothWays(); }
  void addStockLinesOutliveTheLayoutSwitch() {
    QFETCH(int, from);
    QFETCH(int, to);
    open(from);
    press(Qt::Key_F4);
    PurchaseFormScreen* form = nullptr;
    QTRY_VERIFY((form = qobject_cast<PurchaseFormScreen*>(p->pageOverShell())));
    QTRY_VERIFY_WITH_TIMEOUT(!form->shownRows().isEmpty() && form->shownRows().first()->isVisible(), 10000);
    QLineEdit* qty = form->shownRows().first()->qtyField();
    qty->setFocus();
    QTRY_VERIFY(qty->hasFocus());
    QTest::keyClicks(qty, S("5"));
    runQueued();
    for (int width : {to, from}) {
      p->resize(QSize(width, 700));
      QTRY_COMPARE(p->pageOverShell(), form);
      QVERIFY(form->isVisible());
      QCOMPARE(qty->text(), S("5"));
    }
    press(Qt::Key_Escape);
    QCOMPARE(p->answerQuestion(false), S("Discard changes?"));
    QCOMPARE(p->pageOverShell(), form);
  }

  // Every entry of the side menu names a registered page (or a tab), at both widths: an entry
  // that names none would open nothing.
  void everyMenuEntryIsRegistered_data() {
    QTest::addColumn<int>("width");
    QTest::newRow("wide") << 1366;
    QTest::newRow("narrow") << 420;
  }
  void everyMenuEntryIsRegistered() {
    QFETCH(int, width);
    open(width);
    AppDrawer* menu = width >= 900 ? p->shell()->sideMenu() : p->shell()->drawer();
    const QList<PageId> pages = menu->pages();
    QVERIFY(!pages.isEmpty());
    for (PageId id : pages) QVERIFY2(Pages::has(id), qPrintable(Pages::name(id)));
  }

  // The shell's keys work wherever the focus is: after a page opened by a key, on a page over the
  // whole window, with the focus in a field or nowhere.
  void shellKeysWorkWhateverHasFocus_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("focus");
    for (int width : {420, 1366})
      for (const char* focus : {"as the page leaves it", "a field", "nothing"})
        QTest::addRow("%d, %s", width, focus) << width << S(focus);
  }
  void shellKeysWorkWhateverHasFocus() {
    QFETCH(int, width);
    QFETCH(QString, focus);
    open(width);
    // Pages with a field get the focus put there; the row checks that some page had one.
    int fields = 0;
    const auto focusAs = [&] {
      if (focus == QLatin1String("a field")) {
        QLineEdit* field = nullptr;
        const auto find = [&] {
          for (QLineEdit* e : p->pageOverShell()->findChildren<QLineEdit*>())
            if (e->isVisible() && e->isEnabled() && !e->isReadOnly() && !field) field = e;
          return field != nullptr;
        };
        if (!QTest::qWaitFor(find, 1000)) return;
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        ++fields;
      } else if (focus == QLatin1String("nothing")) {
        if (QWidget* f = QApplication::focusWidget()) f->clearFocus();
        QTRY_VERIFY(!QApplication::focusWidget());
      }
    };
    press(Qt::Key_F6);
    QTRY_COMPARE(titleOf(p->pageOverShell()), S("Customers"));
    focusAs();
    press(Qt::Key_F5);
    QTRY_COMPARE(titleOf(p->pageOverShell()), S("Medicines"));
    Pages::open(p->pageOverShell(), PageId::medicine, PageArgs::record(medicineUid));
    runQueued();
    QTRY_COMPARE(p->pageOverShell()->objectName(), S("medicineDetail"));
    focusAs();
    press(Qt::Key_F7);
    QTRY_COMPARE(titleOf(p->pageOverShell()), S("Inventory"));
    focusAs();
    press(Qt::Key_F3);
    QTRY_COMPARE(p->pageOverShell(), nullptr);
    QCOMPARE(p->shell()->currentTab(), S("sales"));
    press(Qt::Key_F1);
    QCOMPARE(p->shell()->currentTab(), S("home"));
    QVERIFY(p->shell()->isVisible());
    if (focus == QLatin1String("a field")) QVERIFY(fields > 0);
  }

  // Enter in the bill's note moves the focus on, and Ctrl+Enter still saves the bill: beside the
  // counter on the wide layout, on the checkout page (which Ctrl+Enter opens) on the narrow one.
  void ctrlEnterSavesAfterEnterInTheNote_data() {
    QTest::addColumn<int>("width");
    QTest::newRow("wide") << 1366;
    QTest::newRow("narrow") << 420;
  }
  void ctrlEnterSavesAfterEnterInTheNote() {
    QFETCH(int, width);
    Seed::batch(medicineUid, 100, Seed::day(300));
    PosScreen* pos = openCounter(width);
    QVERIFY(pos);
    pos->add(pos->products().at(0).toMap());
    runQueued();
    if (width < 900) {
      press(Qt::Key_Return, Qt::ControlModifier);
      QTRY_VERIFY(p->pageOverShell() && p->pageOverShell()->findChild<QLineEdit*>(S("noteField")));
    }
    QWidget* where = width < 900 ? p->pageOverShell() : static_cast<QWidget*>(pos);
    QLineEdit* note = nullptr;
    QTRY_VERIFY((note = where->findChild<QLineEdit*>(S("noteField"))) && note->isVisible());
    note->setFocus();
    QTRY_VERIFY(note->hasFocus());
    QTest::keyClicks(note, S("after lunch"));
    press(Qt::Key_Return);
    QVERIFY(!note->hasFocus());
    press(Qt::Key_Return, Qt::ControlModifier);
    QTRY_COMPARE(Seed::count("SELECT COUNT(*) FROM sales"), 1);
  }

  // The shortcuts sheet stands inside the window at either size: its list scrolls inside it where
  // the window is low, its column narrows where it is narrow, and its Close is in sight. It tells
  // what Ctrl+Enter does at that size.
  void theShortcutsSheetFitsTheWindow_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("wide") << QSize(1366, 820);
    QTest::newRow("narrow") << QSize(420, 600);
  }
  void theShortcutsSheetFitsTheWindow() {
    QFETCH(QSize, size);
    p->start(size);
    QVERIFY2(p->signIn(), qPrintable(p->lastMiss()));
    press(Qt::Key_Slash, Qt::ControlModifier);
    ShortcutsDialog* d = nullptr;
    QTRY_VERIFY((d = p->dialog<ShortcutsDialog>()));
    QTRY_VERIFY2(p->window()->geometry().contains(d->frameGeometry()),
                 qPrintable(QString("%1,%2 %3x%4").arg(d->x()).arg(d->y()).arg(d->width()).arg(d->height())));
    QTRY_VERIFY(wholeInSight(d->findChild<QPushButton*>(S("close"))));
    auto* scroll = d->findChild<QScrollArea*>(S("shortcutsScroll"));
    QVERIFY(scroll->viewport()->width() >= scroll->widget()->width());
    if (size.height() < 700) QVERIFY(scroll->verticalScrollBar()->maximum() > 0);
    const QStringList faults = lookFaults(d);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    // Ctrl+Enter is told as it works at this width: it saves beside the bill on a wide window and
    // opens the checkout on a narrow one.
    QStringList told;
    for (QLabel* l : d->findChildren<QLabel*>(S("shortcutDescription"))) told << l->text();
    const bool narrow = size.width() < 900;
    QCOMPARE(told.contains(S("Open the checkout, where it saves the bill")), narrow);
    QCOMPARE(told.contains(S("Save the bill")), !narrow);
  }

  // Enter presses the focused button of a question: on Cancel it keeps the page, on the confirm
  // button it goes on.
  void enterPressesTheFocusedButton() {
    open(1366);
    openPage(PageId::newMedicine);
    QWidget* form = p->pageOverShell();
    auto* name = form->findChild<QLineEdit*>(S("name"));
    QVERIFY(name);
    name->setFocus();
    QTest::keyClicks(name, S("Calpol"));
    for (const bool confirm : {false, true}) {
      press(Qt::Key_Escape);
      ConfirmDialog* d = nullptr;
      QTRY_VERIFY((d = openConfirm()));
      QTRY_VERIFY(d->cancelButton()->hasFocus() || d->confirmButton()->hasFocus());
      if (confirm != d->confirmButton()->hasFocus()) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QTRY_VERIFY((confirm ? d->confirmButton() : d->cancelButton())->hasFocus());
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
      QTRY_VERIFY(!openConfirm());
      runQueued();
      QCOMPARE(p->pageOverShell() == form, !confirm);
    }
  }

  // Enter on a question about what cannot be undone answers Cancel, its default, whether it was
  // meant or came from a scanner: each such question in the program's window is opened, Enter is
  // pressed, and the record is still there.
  void enterKeepsWhatCannotBeUndone_data() {
    QTest::addColumn<QString>("question");
    for (const char* q : {"Delete S-...", "Delete P-...", "Close bill", "Clear the bill", "Sign out", "Discard changes",
                          "Save anyway", "Delete a customer", "Continue on a shop wipe"})
      QTest::newRow(q) << S(q);
  }
  void enterKeepsWhatCannotBeUndone() {
    QFETCH(QString, question);
    Seed::batch(medicineUid, 100, Seed::day(300));
    const QString customerUid = Seed::customer(S("Bilal Ahmed"), S("0300-1234567"));
    const QString supplierUid = Seed::supplier(S("Karachi Traders"));
    saleUid = Seed::sale({}, Seed::day(0) + S(" 10:00:00"), 100, 100);
    purchaseUid = Seed::purchase({}, Seed::day(0) + S(" 09:00:00"), 0, {{medicineUid, 1, 2.5}});
    PosScreen* pos = nullptr;
    QWidget* form = nullptr;
    // What the question guards, as a figure that Enter must leave as it is.
    std::function<qint64()> kept;
    if (question == QLatin1String("Delete S-...")) {
      open(1366);
      openPage(PageId::sale);
      QVERIFY2(p->click(S("deleteSaleButton")), qPrintable(p->lastMiss()));
      kept = [] { return Seed::count("SELECT COUNT(*) FROM sales"); };
    } else if (question == QLatin1String("Delete P-...")) {
      open(1366);
      openPage(PageId::purchase);
      QVERIFY2(p->click(S("deletePurchaseButton")), qPrintable(p->lastMiss()));
      kept = [] { return Seed::count("SELECT COUNT(*) FROM purchases"); };
    } else if (question == QLatin1String("Close bill") || question == QLatin1String("Clear the bill")) {
      QVERIFY((pos = openCounter()));
      pos->add(pos->products().at(0).toMap());
      runQueued();
      if (question == QLatin1String("Close bill")) press(Qt::Key_W, Qt::ControlModifier);
      else QVERIFY2(p->click(S("clearBill")), qPrintable(p->lastMiss()));
      kept = [pos] { return qint64(pos->bill() ? pos->bill()->lines().size() : 0); };
    } else if (question == QLatin1String("Sign out")) {
      open(1366);
      UserMenuButton* button = p->shell()->header()->userMenu();
      QTest::mouseClick(button, Qt::LeftButton);
      QTRY_VERIFY(button->menu());
      button->menu()->findChild<QAction*>(S("signout"))->trigger();
      kept = [this] { return qint64(p->shell() && p->shell()->isVisible()); };
    } else if (question == QLatin1String("Discard changes")) {
      open(1366);
      openPage(PageId::newMedicine);
      form = p->pageOverShell();
      auto* name = form->findChild<QLineEdit*>(S("name"));
      name->setFocus();
      QTest::keyClicks(name, S("Calpol"));
      press(Qt::Key_Escape);
      kept = [this, form] { return qint64(p->pageOverShell() == form); };
    } else if (question == QLatin1String("Save anyway")) {
      open(1366);
      // The cash in hand holds nothing: paying a supplier from it asks first.
      (void)paySupplierSheet(p->shell(), Row{{"uid", supplierUid}, {"name", S("Karachi Traders")}, {"balance", 0}});
      QLineEdit* amount = nullptr;
      QTRY_VERIFY((amount = qobject_cast<QLineEdit*>(p->find(S("payAmount")))));
      QTest::keyClicks(amount, S("500"));
      // The accounts and their balances are in, and cash in hand is the one chosen.
      QTRY_VERIFY_WITH_TIMEOUT(p->button(S("payAccount_1001")) && p->button(S("payAccount_1001"))->text().contains(S("Rs")),
                               10000);
      runQueued();
      QVERIFY2(p->click(S("savePayment")), qPrintable(p->lastMiss()));
      kept = [] { return 1 - Seed::count("SELECT COUNT(*) FROM supplier_payments"); };
    } else if (question == QLatin1String("Delete a customer")) {
      open(1366);
      (void)editRecordSheet(p->shell(), S("/customers"), customerFields(), S("Edit customer"),
                            Row{{"uid", customerUid}, {"name", S("Bilal Ahmed")}, {"phone", S("0300-1234567")}},
                            S("This cannot be undone."));
      QTRY_VERIFY(p->button(S("deleteRecord")));
      QVERIFY2(p->click(S("deleteRecord")), qPrintable(p->lastMiss()));
      kept = [] { return Seed::count("SELECT COUNT(*) FROM customers WHERE active = 1"); };
    } else {
      // Another shop signing in on this device would empty it of this shop's records.
      open(1366);
      QVERIFY(finish(Session::instance().signOut()));
      QTRY_VERIFY_WITH_TIMEOUT(p->app()->gate()->screen() == RootGate::Screen::login, 10000);
      auto* login = qobject_cast<LoginScreen*>(p->app()->gate()->current());
      QVERIFY(login);
      p->service().addOwner(S("noor@shop.pk"), AppWindow::kPassword, S("Noor"), S("Noor Medicos"), S("online"));
      QTest::keyClicks(login->emailEdit(), S("noor@shop.pk"));
      QTest::keyClicks(login->passwordField()->edit(), AppWindow::kPassword);
      QTest::keyClick(login->passwordField()->edit(), Qt::Key_Return);
      kept = [] { return Seed::count("SELECT COUNT(*) FROM customers"); };
    }
    ConfirmDialog* ask = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((ask = openConfirm()), 15000);
    const qint64 before = kept();
    QVERIFY(before > 0);
    // The question opens with the keys on Cancel, drawn as its default.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(ask->cancelButton()));
    QVERIFY(ask->cancelButton()->isDefault());
    press(Qt::Key_Return);
    QTRY_VERIFY(!openConfirm());
    runQueued();
    QCOMPARE(kept(), before);
    if (question == QLatin1String("Continue on a shop wipe")) QVERIFY(!p->shell());
  }

  // Every sheet that takes money takes it with the keys alone, into the bank: the sheet opens from
  // its button, Tab from the amount comes to the account chips (one stop, at the chosen account),
  // an arrow walks them and chooses as it goes, Tab goes on to the note and Shift+Tab comes back
  // to the account chosen, and Tab on to Save, which Enter presses. Once it is gone the keys are back on the button that opened it, on a
  // machine whose sign-in banner offers its own button first, even when the page built its
  // buttons anew for the payment.
  void aPaymentSheetByTheKeysAlone_data() {
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("stored");
    const QList<std::pair<const char*, const char*>> sheets{
        {"customer", "SELECT COUNT(*) FROM payments WHERE account_code = '1002'"},
        {"supplier", "SELECT COUNT(*) FROM supplier_payments WHERE account_code = '1002'"},
        {"receive", "SELECT COUNT(*) FROM payments WHERE account_code = '1002'"},
        {"convert", "SELECT COUNT(*) FROM payments WHERE account_code = '1002' AND method = 'bank'"}};
    for (const auto& [sheet, stored] : sheets) QTest::addRow("%s", sheet) << S(sheet) << S(stored);
  }
  void aPaymentSheetByTheKeysAlone() {
    QFETCH(QString, sheet);
    QFETCH(QString, stored);
    Seed::batch(medicineUid, 100, Seed::day(300));
    const QString customerUid = Seed::customer(S("Bilal Ahmed"), S("0300-1234567"), 200);
    const QString supplierUid = Seed::supplier(S("Karachi Traders"), {}, 200);
    const Row customer{{"uid", customerUid}, {"name", S("Bilal Ahmed")}, {"balance", 200}};
    const QString quote = AppDb::call([&] {
      return asStr(Repo::createQuotation(Row{{"lines", QVariantList{Seed::line(medicineUid, 2)}}, {"customer_uid", customerUid}},
                                         SaleRights::all())
                       .value(S("uid")));
    });
    // No password store: the banner that says so stands over every page with its OK first.
    auto store = std::make_unique<MemoryTokenStore>();
    store->unavailable = true;
    Session::instance().setTokenStore(std::move(store));
    open(1366);
    QTRY_VERIFY(p->find(S("signInNotKeptNotice")));
    const auto focusName = [] { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(); };
    // The button that opens the sheet, given the keys and pressed with Enter.
    const auto openFrom = [&](const QString& name) {
      QAbstractButton* opener = nullptr;
      if (!QTest::qWaitFor([&] { return (opener = p->button(name)) != nullptr; }, 10000)) return false;
      opener->setFocus(Qt::TabFocusReason);
      press(Qt::Key_Return);
      return true;
    };
    QString amount = S("payAmount"), note = S("payNote"), save = S("savePayment"), opener;
    if (sheet == QLatin1String("customer") || sheet == QLatin1String("supplier")) {
      const bool ofCustomer = sheet == QLatin1String("customer");
      Pages::open(p->shell(), ofCustomer ? PageId::customers : PageId::suppliers);
      runQueued();
      QVERIFY2(p->clickOn(ofCustomer ? S("customerRow") : S("supplierRow")), qPrintable(p->lastMiss()));
      opener = ofCustomer ? S("receivePayment") : S("paySupplier");
      QVERIFY(openFrom(opener));
    } else if (sheet == QLatin1String("receive")) {
      // Home's own button asks for the customer first; the sale's page gives it.
      opener = S("actionReceivePayment");
      QAbstractButton* from = nullptr;
      QTRY_VERIFY((from = p->button(opener)));
      from->setFocus(Qt::TabFocusReason);
      QTRY_COMPARE(focusName(), opener);
      (void)receivePayment(from, customer);
      amount = S("paymentAmount");
      note = S("paymentNote");
    } else {
      Pages::open(p->shell(), PageId::quotation, PageArgs::record(quote));
      opener = S("convertButton");
      QVERIFY(openFrom(opener));
      amount = S("amountField");
      note.clear();
      save = S("convertSave");
    }
    const auto tab = [&](bool back = false) {
      press(back ? Qt::Key_Backtab : Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
      return focusName();
    };
    // The accounts and their balances come in after the sheet opens.
    QTRY_VERIFY_WITH_TIMEOUT(p->button(S("payAccount_1002")) && p->button(S("payAccount_1002"))->text().contains(S("Rs")),
                             10000);
    runQueued();
    if (sheet == QLatin1String("convert")) {
      // The pay modes are one stop, at "Paid in full"; the arrow takes Part paid, which shows the
      // amount, and stays on the modes.
      for (int i = 0; i < 10 && focusName() != QLatin1String("mode_full"); ++i) tab();
      QCOMPARE(focusName(), S("mode_full"));
      press(Qt::Key_Right);
      QCOMPARE(focusName(), S("mode_partial"));
      QVERIFY(p->button(S("mode_partial"))->isChecked());
      QTRY_VERIFY(p->find(amount));
      tab();
    }
    QLineEdit* typed = nullptr;
    QTRY_VERIFY((typed = qobject_cast<QLineEdit*>(QApplication::focusWidget())) &&
                (typed->objectName() == amount || typed->parentWidget()->objectName() == amount));
    typed->selectAll();
    p->type(S("50"));
    QCOMPARE(tab(), S("payAccount_1001"));
    press(Qt::Key_Right);
    QCOMPARE(focusName(), S("payAccount_1002"));
    QVERIFY(p->button(S("payAccount_1002"))->isChecked());
    QVERIFY(!p->button(S("payAccount_1001"))->isChecked());
    if (!note.isEmpty()) {
      QCOMPARE(tab(), note);
      // Back from the note to the account chosen, and on again.
      QCOMPARE(tab(true), S("payAccount_1002"));
      QCOMPARE(tab(), note);
      p->type(S("by card"));
    }
    for (int i = 0; i < 3 && focusName() != save; ++i) tab();
    QCOMPARE(focusName(), save);
    press(Qt::Key_Return);
    // The bank may hold too little for the supplier: "Save anyway" takes Tab, then Enter.
    QTRY_VERIFY_WITH_TIMEOUT(openConfirm() || Seed::count(stored) == 1, 15000);
    if (openConfirm()) {
      QCOMPARE(sheet, S("supplier"));
      press(Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(openConfirm()->confirmButton()));
      press(Qt::Key_Return);
    }
    QTRY_COMPARE_WITH_TIMEOUT(Seed::count(stored), 1, 15000);
    // The keys are back where the sheet was opened from (a sale made of the quotation opens its
    // own page), never on the banner, and stay there once the page has its new figures.
    const auto inBanner = [] {
      for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (w->objectName() == QLatin1String("signInNotKeptNotice")) return true;
      return false;
    };
    if (sheet == QLatin1String("convert")) {
      QTRY_VERIFY_WITH_TIMEOUT(p->find(S("saleDetailScreen")), 15000);
      QTRY_VERIFY(QApplication::focusWidget() && !inBanner());
    } else {
      QTRY_COMPARE(focusName(), opener);
    }
    QTest::qWait(300);
    runQueued();
    QVERIFY2(!inBanner(), qPrintable(focusName()));
    if (sheet != QLatin1String("convert")) QCOMPARE(focusName(), opener);
    if (sheet != QLatin1String("customer") && sheet != QLatin1String("supplier")) return;
    // The page is built anew while the sheet is open (the shop's data changed): once the sheet is
    // gone the keys are on the new button in the old one's place.
    QPointer<QWidget> was = QApplication::focusWidget();
    press(Qt::Key_Return);
    QTRY_VERIFY(p->dialog<SheetDialog>());
    DataBus::instance().bump();
    QTRY_VERIFY_WITH_TIMEOUT(!was, 10000);
    press(Qt::Key_Escape);
    QTRY_VERIFY(!p->dialog<SheetDialog>());
    runQueued();
    QVERIFY2(!inBanner(), qPrintable(focusName()));
    QCOMPARE(focusName(), opener);
  }

  // A refused save says why under the field at fault, brings it into view with its words and gives
  // it the keys; the words go once their cause is mended.
  void aRefusedSaveFocusesItsField_data() {
    QTest::addColumn<QString>("form");
    QTest::addColumn<int>("width");
    QTest::newRow("checkout at 420, udhaar for a walk-in") << "udhaar" << 420;
    QTest::newRow("counter, udhaar for a walk-in") << "udhaar" << 1366;
    QTest::newRow("settings, a blank name and phone") << "settings" << 1366;
    QTest::newRow("settings at 420, a blank name and phone") << "settings" << 420;
  }
  void aRefusedSaveFocusesItsField() {
    QFETCH(QString, form);
    QFETCH(int, width);
    Seed::batch(medicineUid, 100, Seed::day(300));
    const auto fieldBoxOf = [](QWidget* w) {
      FieldBox* box = nullptr;
      for (; w && !box; w = w->parentWidget()) box = qobject_cast<FieldBox*>(w);
      return box;
    };
    if (form == QLatin1String("settings")) {
      p->start(QSize(width, 600));
      QVERIFY2(p->signIn(), qPrintable(p->lastMiss()));
      Pages::open(p->shell(), PageId::settings);
      runQueued();
      QLineEdit *name = nullptr, *phone = nullptr;
      QTRY_VERIFY((name = qobject_cast<QLineEdit*>(p->find(S("shopNameField")))) &&
                  (phone = qobject_cast<QLineEdit*>(p->find(S("shopPhoneField")))));
      name->clear();
      phone->clear();
      // Save stands at the form's end: the page is scrolled down to it, away from the name.
      QAbstractButton* save = p->button(S("saveShopButton"));
      QVERIFY(save);
      for (QWidget* w = save->parentWidget(); w; w = w->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(w)) area->ensureWidgetVisible(save);
      QTest::mouseClick(save, Qt::LeftButton);
      QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(name));
      QVERIFY(!fieldBoxOf(name)->error().isEmpty());
      QVERIFY(!fieldBoxOf(phone)->error().isEmpty());
      QTRY_VERIFY2(wholeInSight(fieldBoxOf(name)), "the name and its words are out of sight");
      QTest::keyClicks(name, S("Shifa Pharmacy"));
      QCOMPARE(fieldBoxOf(name)->error(), QString());
      QVERIFY(!fieldBoxOf(phone)->error().isEmpty());
      QTest::keyClicks(phone, S("0300 1234567"));
      QCOMPARE(fieldBoxOf(phone)->error(), QString());
      return;
    }
    PosScreen* pos = openCounter(width);
    QVERIFY(pos);
    pos->add(pos->products().at(0).toMap());
    pos->bill()->setPayMode(S("udhaar"));
    runQueued();
    // Ctrl+Enter opens the checkout at 420, where a second one saves.
    press(Qt::Key_Return, Qt::ControlModifier);
    QWidget* page = width < 900 ? nullptr : static_cast<QWidget*>(pos);
    if (!page) QTRY_VERIFY((page = p->find(S("checkoutScreen"))));
    runQueued();
    if (width < 900) press(Qt::Key_Return, Qt::ControlModifier);
    runQueued();
    QCOMPARE(Seed::count("SELECT COUNT(*) FROM sales"), 0);
    FieldError* words = nullptr;
    for (FieldError* w : page->findChildren<FieldError*>(S("customerWords")))
      if (w->isVisible()) words = w;
    QVERIFY2(words, "no words at the customer");
    QCOMPARE(words->message(), S("Udhaar needs a saved customer. Choose or add one."));
    QTRY_COMPARE(QApplication::focusWidget(), words->buddy());
    QTRY_VERIFY2(wholeInSight(words) && wholeInSight(words->buddy()), "the customer and the words are out of sight");
    pos->bill()->setCustomer(Seed::customer(S("Bilal Ahmed"), S("0300-1234567")), S("Bilal Ahmed"), S("0300-1234567"), 0);
    QTRY_VERIFY(!words->isVisible());
  }

  // A key that opens a page of the menu hands the keys to that page, not to the menu it came from:
  // Tab then walks the page.
  void aMenuKeyGivesThePageTheKeys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("title");
    QTest::newRow("F9") << int(Qt::Key_F9) << "Overview";
    QTest::newRow("F5") << int(Qt::Key_F5) << "Medicines";
    QTest::newRow("F10") << int(Qt::Key_F10) << "Purchases";
  }
  void aMenuKeyGivesThePageTheKeys() {
    QFETCH(int, key);
    QFETCH(QString, title);
    open(1366);
    // The keys are in the side menu, as after a click on one of its entries.
    DrawerTile* tile = p->shell()->sideMenu()->tile(S("Customers"));
    QVERIFY(tile);
    tile->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(tile->hasFocus());
    press(Qt::Key(key));
    QWidget* page = nullptr;
    QTRY_VERIFY((page = p->pageOverShell()) && titleOf(page) == title);
    QTRY_VERIFY2(QApplication::focusWidget() && (QApplication::focusWidget() == page || page->isAncestorOf(QApplication::focusWidget())),
                 qPrintable(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : S("nothing")));
  }

  // Enter on a focused button presses it, as Space does, whatever its kind and wherever it
  // stands: the links and the outlined button of the sign-in page, and on the counter a desktop
  // button, a flat text button, a choice chip and a tool button.
  void enterPressesAFocusedButtonOfEveryKind_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("then");
    QTest::newRow("a link: Forgot password?") << "forgotPasswordButton" << "forgotPasswordScreen";
    QTest::newRow("an outlined button: Create a shop account") << "createShopButton" << "registerScreen";
    QTest::newRow("a desktop button: Barcode Scanner") << "scanWide" << "scannerPage";
    QTest::newRow("a flat text button: New bill") << "newBill" << "two bills";
    QTest::newRow("a choice chip: the bank") << "payAccount_1002" << "into the bank";
    QTest::newRow("a tool button: the way back") << "posBack" << "home";
  }
  void enterPressesAFocusedButtonOfEveryKind() {
    QFETCH(QString, button);
    QFETCH(QString, then);
    PosScreen* pos = nullptr;
    if (button == QLatin1String("forgotPasswordButton") || button == QLatin1String("createShopButton")) {
      p->start(QSize(1366, 700));
    } else {
      Seed::batch(medicineUid, 100, Seed::day(300));
      QVERIFY((pos = openCounter()));
      pos->add(pos->products().at(0).toMap());
    }
    QAbstractButton* b = nullptr;
    QTRY_VERIFY((b = p->button(button)));
    b->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(b->hasFocus());
    press(Qt::Key_Return);
    if (then == QLatin1String("two bills")) QTRY_COMPARE(pos->book().bills().size(), 2);
    else if (then == QLatin1String("into the bank")) QTRY_COMPARE(pos->bill()->account(), S("1002"));
    else if (then == QLatin1String("home")) QTRY_VERIFY(!pos->isVisible());
    else QVERIFY2(p->find(then), qPrintable(p->lastMiss()));
  }

  // The customer chooser is used by the keyboard alone: Enter in the search takes the first
  // customer found, Down then Enter the one under the focus, Tab then Space likewise.
  void customerChosenByKeyboard_data() {
    QTest::addColumn<QString>("keys");
    QTest::newRow("Enter") << "Enter";
    QTest::newRow("Down, Enter") << "Down, Enter";
    QTest::newRow("Tab, Space") << "Tab, Space";
  }
  void customerChosenByKeyboard() {
    QFETCH(QString, keys);
    Seed::batch(medicineUid, 100, Seed::day(300));
    const QString uid = Seed::customer(S("Bilal Ahmed"), S("03001234567"));
    Seed::customer(S("Zainab Noor"), S("03007654321"));
    PosScreen* pos = openCounter();
    QVERIFY(pos);
    pos->add(pos->products().at(0).toMap());
    runQueued();
    QWidget* choose = nullptr;
    QTRY_VERIFY((choose = pos->findChild<QWidget*>(S("customerCard"))) && choose->isVisible());
    choose->setFocus();
    press(Qt::Key_Space);
    QLineEdit* search = nullptr;
    QTRY_VERIFY((search = qobject_cast<QLineEdit*>(QApplication::focusWidget())) && search->window() != p->window());
    QTest::keyClicks(search, S("Bil"));
    auto* sheet = search->window()->findChild<CustomerSheet*>();
    QVERIFY(sheet);
    // Each way takes a row of the list that shows the search's answer: the only row found is
    // marked as it comes, so Enter takes it.
    QTRY_VERIFY(sheet->query() == QLatin1String("Bil") && sheet->rows().size() == 1 && sheet->markedRow() == 0);
    for (const QString& key : keys.split(S(", "))) {
      const Qt::Key k = key == QLatin1String("Enter") ? Qt::Key_Return
                        : key == QLatin1String("Down") ? Qt::Key_Down
                        : key == QLatin1String("Tab")  ? Qt::Key_Tab
                                                       : Qt::Key_Space;
      QTest::keyClick(QApplication::focusWidget(), k);
    }
    QTRY_COMPARE(pos->bill()->customerUid(), uid);
  }

  // In Add stock, Enter in the search goes to the quantity of the line found and Tab from the
  // search reaches a line first; with a quantity typed, every way back asks first.
  void addStockByKeyboard_data() {
    QTest::addColumn<int>("width");
    QTest::newRow("narrow") << 420;
    QTest::newRow("wide") << 1366;
  }
  void addStockByKeyboard() {
    QFETCH(int, width);
    Seed::medicine(S("Brufen 400"), 12);
    open(width);
    press(Qt::Key_F4);
    PurchaseFormScreen* form = nullptr;
    QTRY_VERIFY((form = qobject_cast<PurchaseFormScreen*>(p->pageOverShell())));
    QLineEdit* search = form->searchField()->edit();
    QTRY_VERIFY(search->isVisible());
    // The lines come from the data file after the form shows; Tab can only reach one once it is there.
    QTRY_VERIFY_WITH_TIMEOUT(!form->shownRows().isEmpty() && form->shownRows().first()->isVisible(), 10000);
    search->setFocus();
    QTRY_VERIFY(search->hasFocus());
    QTest::keyClick(search, Qt::Key_Tab);
    QVERIFY(QApplication::focusWidget() && QApplication::focusWidget()->parentWidget());
    bool inLine = false;
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget()) inLine = inLine || qobject_cast<PurchaseRow*>(w);
    QVERIFY2(inLine, qPrintable(QApplication::focusWidget()->objectName()));
    search->setFocus();
    QTest::keyClicks(search, S("Panad"));
    QTest::keyClick(search, Qt::Key_Return);
    // The focus lands on the quantity of the line found.
    const auto rowOfFocus = [] {
      PurchaseRow* row = nullptr;
      for (QWidget* w = QApplication::focusWidget(); w && !row; w = w->parentWidget()) row = qobject_cast<PurchaseRow*>(w);
      return row;
    };
    QTRY_VERIFY(rowOfFocus());
    QLineEdit* qty = rowOfFocus()->qtyField();
    QCOMPARE(QApplication::focusWidget(), qty);
    QTest::keyClicks(qty, S("5"));
    runQueued();
    QAbstractButton* back = backControl(form);
    QVERIFY(back);
    QTest::mouseClick(back, Qt::LeftButton);
    QCOMPARE(p->answerQuestion(false), S("Discard changes?"));
    QCOMPARE(p->pageOverShell(), form);
    QCOMPARE(qty->text(), S("5"));
  }

  // A sale for a chosen customer, with an amount off and part paid, made with the keys alone.
  void aSaleByKeyboardAlone() {
    Seed::batch(medicineUid, 100, Seed::day(300));
    const QString uid = Seed::customer(S("Bilal Ahmed"), S("03001234567"));
    PosScreen* pos = openCounter();
    QVERIFY(pos);
    // Walks the focus with Tab, as a person would, until it reaches the named control.
    const auto tabToWidget = [&](const QWidget* target) {
      for (int i = 0; i < 80; ++i) {
        QWidget* f = QApplication::focusWidget();
        if (f && f == target) return true;
        QTest::keyClick(p->focus(), Qt::Key_Tab);
      }
      return false;
    };
    const auto tabTo = [&](const QString& name) { return tabToWidget(pos->findChild<QWidget*>(name)); };
    QTRY_VERIFY(pos->searchField()->edit()->hasFocus());
    QTest::keyClicks(p->focus(), S("Panadol"));
    QTest::keyClick(p->focus(), Qt::Key_Return);
    QTRY_COMPARE(pos->bill() ? pos->bill()->lines().size() : 0, 1);
    QVERIFY(tabTo(S("customerCard")));
    QTest::keyClick(p->focus(), Qt::Key_Space);
    QLineEdit* search = nullptr;
    QTRY_VERIFY((search = qobject_cast<QLineEdit*>(QApplication::focusWidget())) && search->window() != p->window());
    QTest::keyClicks(search, S("Bilal"));
    // The one customer found is marked as the list shows it; Enter takes the row marked.
    auto* chooser = search->window()->findChild<CustomerSheet*>();
    QVERIFY(chooser);
    QTRY_VERIFY(chooser->query() == S("Bilal") && chooser->markedRow() == 0);
    QTest::keyClick(search, Qt::Key_Return);
    QTRY_COMPARE(pos->bill()->customerUid(), uid);
    QTRY_COMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->window() : nullptr, p->window());
    QVERIFY(tabTo(S("discountField")));
    QTest::keyClicks(p->focus(), S("5"));
    auto* payment = pos->findChild<BillPaymentCard*>();
    QVERIFY(payment);
    // The pay modes are one stop, at "Paid in full"; the arrow takes "Partial".
    QVERIFY(tabToWidget(payment->modeButton(S("full"))));
    QTest::keyClick(p->focus(), Qt::Key_Right);
    QCOMPARE(p->focus(), static_cast<QWidget*>(payment->modeButton(S("partial"))));
    QTest::keyClick(p->focus(), Qt::Key_Space);
    QCOMPARE(pos->bill()->pay(), S("partial"));
    QVERIFY(tabTo(S("paidField")));
    QTest::keyClicks(p->focus(), S("20"));
    QTest::keyClick(p->focus(), Qt::Key_Return, Qt::ControlModifier);
    QTRY_COMPARE(Seed::count("SELECT COUNT(*) FROM sales"), 1);
    const Row sale = AppDb::call([] { return AppDb::db().query(S("SELECT * FROM sales")).value(0).toMap(); });
    QCOMPARE(sale.value(S("customer_uid")).toString(), uid);
    QCOMPARE(sale.value(S("discount")).toDouble(), 5.0);
    QCOMPARE(sale.value(S("total")).toDouble(), 25.0);
    QCOMPARE(sale.value(S("paid")).toDouble(), 20.0);
  }

  // On the narrow dashboard the stock section's "Open" opens the medicines list.
  void dashboardStockOpenOpensMedicines() {
    open(420);
    QWidget* home = p->shell()->tabPage(S("home"));
    QTRY_VERIFY(home->findChild<QAbstractButton*>(S("stockOpen")));
    auto* open = home->findChild<QAbstractButton*>(S("stockOpen"));
    QTRY_VERIFY(open->isVisible());
    QTest::mouseClick(open, Qt::LeftButton);
    runQueued();
    QTRY_VERIFY(p->pageOverShell());
    QCOMPARE(titleOf(p->pageOverShell()), S("Medicines"));
    QCOMPARE(p->pageOverShell()->objectName(), S("stockScreen"));
  }

  // A turn of the wheel over a drop-down that has no focus scrolls the form and leaves the
  // choice; with the focus, the wheel is the drop-down's.
  void wheelLeavesUnfocusedChoices() {
    open(420, 600);
    openPage(PageId::newMedicine);
    QWidget* form = p->pageOverShell();
    auto* choice = form->findChild<QComboBox*>(S("categoryChoice"));
    QVERIFY(choice);
    choice->addItems({S("Tablets"), S("Syrups"), S("Drops")});
    choice->setCurrentIndex(1);
    auto* scroll = form->findChild<QScrollArea*>(S("formScroll"));
    QVERIFY(scroll);
    QTRY_VERIFY(scroll->verticalScrollBar()->maximum() > 0);
    scroll->verticalScrollBar()->setValue(0);
    if (choice->hasFocus()) choice->clearFocus();
    QVERIFY(!choice->hasFocus());
    const QPoint at = choice->rect().center();
    const auto turn = [&] {
      QWheelEvent wheel(at, choice->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                        Qt::NoScrollPhase, false);
      QApplication::sendEvent(choice, &wheel);
      runQueued();
    };
    turn();
    QCOMPARE(choice->currentIndex(), 1);
    QVERIFY(scroll->verticalScrollBar()->value() > 0);
    choice->setFocus();
    QTRY_VERIFY(choice->hasFocus());
    turn();
    QCOMPARE(choice->currentIndex(), 2);
  }
};

QTEST_MAIN(TstProgramKeys)
#include "tst_program_keys.moc"
