// A working day at the counter in the program's own window, with the keyboard alone: sign in,
// sell a bill of three medicines with one line by the strip, save it with Ctrl+Enter, sell
// another with a discount into the bank with a note, take a customer's payment into the bank, add
// a category, sign out.
#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <algorithm>
#include <functional>

#include "core/data_bus.h"
#include "screens/root/calvora_app.h"
#include "screens/root/root_gate.h"
#include "screens/selling/pos_screen.h"
#include "screens/shell/app_drawer.h"
#include "screens/shell/home_shell.h"
#include "selling/cart_model.h"
#include "support/app_window.h"
#include "support/seed.h"
#include "widgets/forms/search_field.h"

namespace {
// Whether w is, or lies inside, a widget named name.
bool within(const QWidget* w, const QString& name) {
  for (; w; w = w->parentWidget())
    if (w->objectName() == name) return true;
  return false;
}

bool named(const QWidget* w, const QString& name) { return w && w->objectName() == name; }
}  // namespace

class TstJourney : public QObject {
  Q_OBJECT

  // Presses Tab until the focus is where `is` wants it, as a person tabs through the window.
  static bool tabTo(AppWindow& app, const std::function<bool(QWidget*)>& is, int most = 300) {
    QStringList trail;
    for (int i = 0; i < most; ++i) {
      QWidget* f = app.focus();
      if (is(f)) return true;
      const QString name = f->objectName().isEmpty() ? QString::fromLatin1(f->metaObject()->className()) : f->objectName();
      if (!trail.contains(name)) trail << name;
      app.key(Qt::Key_Tab);
    }
    qWarning("Tab went through: %s", qPrintable(trail.join(QStringLiteral(", "))));
    return is(app.focus());
  }

  // Presses Tab until the focus is where `is` wants it, every stop on the way a part of the
  // counter's bill: false when the focus wanders off into the rest of the window first.
  static bool tabInBill(AppWindow& app, const std::function<bool(QWidget*)>& is) {
    for (int i = 0; i < 30; ++i) {
      QWidget* f = app.focus();
      if (is(f)) return true;
      app.key(Qt::Key_Tab);
      if (!within(app.focus(), QStringLiteral("billColumn"))) {
        qWarning("Tab went out of the bill to %s", qPrintable(app.focus()->objectName()));
        return false;
      }
    }
    return is(app.focus());
  }

  static PosScreen* counter(AppWindow& app) {
    QWidget* tab = app.shell() ? app.shell()->tabPage(QStringLiteral("sell")) : nullptr;
    if (auto* pos = qobject_cast<PosScreen*>(tab)) return pos;
    return tab ? tab->findChild<PosScreen*>() : nullptr;
  }

private slots:
  void aDayAtTheCounterByKeyboard() {
    AppWindow app;

    // Sign in: the address field has the focus, Enter moves on to the password, Enter signs in.
    QTRY_VERIFY_WITH_TIMEOUT(app.app()->gate()->screen() == RootGate::Screen::login, 15000);
    QTRY_VERIFY(qobject_cast<QLineEdit*>(app.focus()) && within(app.focus(), QStringLiteral("emailField")));
    app.type(AppWindow::kOwnerEmail);
    app.key(Qt::Key_Return);
    app.type(AppWindow::kPassword);
    app.key(Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(app.shell() && app.shell()->isVisible(), 15000);

    // The shop's stock: one medicine sold by the tablet or by the strip of ten.
    const QString panadol =
        Seed::medicine(QStringLiteral("Panadol 500mg"), 2.5, {{"strip_unit", "Strip"}, {"strip_size", 10}});
    Seed::batch(panadol, 200, Seed::day(300), 2.5, 1.5, QStringLiteral("P1"));
    const QString brufen = Seed::medicine(QStringLiteral("Brufen 400mg"), 4);
    Seed::batch(brufen, 50, Seed::day(200), 4, 2, QStringLiteral("B1"));
    const QString risek = Seed::medicine(QStringLiteral("Risek 20mg"), 12);
    Seed::batch(risek, 30, Seed::day(250), 12, 8, QStringLiteral("R1"));
    Seed::customer(QStringLiteral("Bilal Ahmed"), QStringLiteral("0300-1234567"), 800);
    DataBus::instance().bump();

    // F2 opens the counter with the search field ready.
    app.key(Qt::Key_F2);
    PosScreen* pos = nullptr;
    QTRY_VERIFY((pos = counter(app)) && pos->isVisible());
    QTRY_VERIFY(!pos->loadingFlag() && pos->products().size() == 3);
    QTRY_COMPARE(app.focus(), static_cast<QWidget*>(pos->searchField()->edit()));
    for (const QString& name : {QStringLiteral("Panadol"), QStringLiteral("Brufen"), QStringLiteral("Risek")}) {
      app.type(name);
      QTRY_COMPARE(pos->query(), name);
      QTRY_COMPARE(pos->visible().size(), 1);
      app.key(Qt::Key_Return);
    }
    CartModel* bill = pos->bill();
    QVERIFY(bill);
    QTRY_COMPARE(bill->lines().size(), 3);
    // The Panadol line goes by the strip: Tab reaches the line's levels, one stop at the tablet it
    // sells in now; the arrow takes "Strip of 10", Space picks it.
    QVERIFY(tabTo(app, [](QWidget* w) {
      return w && w->objectName().startsWith(QStringLiteral("seg_")) && within(w, QStringLiteral("deskBillLine"));
    }));
    QCOMPARE(app.focus()->objectName(), QStringLiteral("seg_1"));
    app.key(Qt::Key_Left);
    QVERIFY(named(app.focus(), QStringLiteral("seg_10")));
    app.key(Qt::Key_Space);
    QTRY_VERIFY(std::any_of(bill->lines().cbegin(), bill->lines().cend(),
                            [](const auto& l) { return l.lineSize == 10; }));

    // Ctrl+Enter saves the bill, and the sale-saved view has "New sale" under the focus.
    app.key(Qt::Key_Return, Qt::ControlModifier);
    QTRY_VERIFY_WITH_TIMEOUT(app.find(QStringLiteral("saleReceiptScreen")), 15000);
    QCOMPARE(Seed::count("SELECT COUNT(*) FROM sales"), 1);
    QCOMPARE(Seed::count("SELECT COUNT(*) FROM sale_items"), 3);
    QTRY_VERIFY(qobject_cast<QAbstractButton*>(app.focus()) && within(app.focus(), QStringLiteral("saleDoneBar")));
    app.key(Qt::Key_Return);
    // Enter on "New sale" goes back to the counter.
    QTRY_VERIFY(pos->isVisible());

    // A second sale with the keys alone, the wide counter's Tab walking only the bill's own
    // fields: Brufen by Enter, 10 % off, the money into the bank, a note, and Enter on Save.
    QTRY_COMPARE(app.focus(), static_cast<QWidget*>(pos->searchField()->edit()));
    app.type(QStringLiteral("Brufen"));
    QTRY_COMPARE(pos->visible().size(), 1);
    app.key(Qt::Key_Return);
    QTRY_COMPARE(pos->bill()->lines().size(), 1);
    QTRY_VERIFY(pos->findChild<QWidget*>(QStringLiteral("payAccount_1002")));
    QVERIFY(tabInBill(app, [](QWidget* w) { return named(w, QStringLiteral("discountField")); }));
    app.type(QStringLiteral("10"));
    QVERIFY(tabInBill(app, [](QWidget* w) { return within(w, QStringLiteral("discountKind")); }));
    app.key(Qt::Key_Right);  // from the currency to "%"
    app.key(Qt::Key_Space);
    QVERIFY(tabInBill(app, [](QWidget* w) { return named(w, QStringLiteral("payAccount_1001")); }));
    app.key(Qt::Key_Right);  // from cash in hand to the bank
    QVERIFY(named(app.focus(), QStringLiteral("payAccount_1002")));
    app.key(Qt::Key_Space);
    QVERIFY(tabInBill(app, [](QWidget* w) { return named(w, QStringLiteral("noteField")); }));
    app.type(QStringLiteral("Paid by card"));
    QVERIFY(tabInBill(app, [](QWidget* w) { return named(w, QStringLiteral("saveBill")); }));
    app.key(Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(app.find(QStringLiteral("saleReceiptScreen")), 15000);
    QCOMPARE(Seed::count("SELECT COUNT(*) FROM sales WHERE discount = 0.4 AND total = 3.6 AND note = 'Paid by card'"), 1);
    QCOMPARE(Seed::count("SELECT COUNT(*) FROM payments WHERE amount = 3.6 AND account_code = '1002' AND method = 'bank'"), 1);
    QTRY_VERIFY(qobject_cast<QAbstractButton*>(app.focus()) && within(app.focus(), QStringLiteral("saleDoneBar")));
    app.key(Qt::Key_Return);
    QTRY_VERIFY(pos->isVisible());

    // F6 opens the customers; the customer's row, then "Receive payment", then the amount.
    app.key(Qt::Key_F6);
    QVERIFY(app.find(QStringLiteral("customerRow")));
    QVERIFY(tabTo(app, [](QWidget* w) { return named(w, QStringLiteral("customerRow")); }));
    app.key(Qt::Key_Return);
    QVERIFY(app.find(QStringLiteral("receivePayment")));
    QVERIFY(tabTo(app, [](QWidget* w) { return named(w, QStringLiteral("receivePayment")); }));
    app.key(Qt::Key_Space);
    QTRY_VERIFY(within(app.focus(), QStringLiteral("payAmount")));
    app.type(QStringLiteral("300"));
    // Tab from the amount comes to the money accounts, one stop at cash in hand; the arrow takes
    // the bank.
    QVERIFY(app.find(QStringLiteral("payAccount_1002")));
    app.key(Qt::Key_Tab);
    QVERIFY2(named(app.focus(), QStringLiteral("payAccount_1001")), qPrintable(app.focus()->objectName()));
    app.key(Qt::Key_Right);
    app.key(Qt::Key_Space);
    QVERIFY(tabTo(app, [](QWidget* w) { return named(w, QStringLiteral("savePayment")); }));
    app.key(Qt::Key_Space);
    QTRY_VERIFY_WITH_TIMEOUT(app.toastText().startsWith(QStringLiteral("Payment saved (")), 15000);
    QCOMPARE(Seed::count("SELECT COUNT(*) FROM payments WHERE amount = 300 AND account_code = '1002'"), 1);

    // The side menu's "Categories", its "Add category", the name, then save.
    QVERIFY(tabTo(app, [](QWidget* w) {
      auto* tile = qobject_cast<DrawerTile*>(w);
      return tile && tile->label() == QLatin1String("Categories");
    }));
    app.key(Qt::Key_Space);
    QVERIFY(app.find(QStringLiteral("categoriesScreen")));
    QVERIFY(tabTo(app, [](QWidget* w) { return named(w, QStringLiteral("addCategory")); }));
    app.key(Qt::Key_Space);
    QVERIFY(app.find(QStringLiteral("recordSheet")));
    QVERIFY(tabTo(app, [](QWidget* w) { return within(w, QStringLiteral("field_name")); }));
    // A new shop starts with common categories such as Syrups; this one is the shop's own.
    app.type(QStringLiteral("Herbal"));
    QVERIFY(tabTo(app, [](QWidget* w) { return named(w, QStringLiteral("saveRecord")); }));
    app.key(Qt::Key_Space);
    QTRY_VERIFY2_WITH_TIMEOUT(app.toastText() == QLatin1String("Added.") && !app.toastIsError(),
                              qPrintable(app.lastMiss()), 15000);
    QTRY_VERIFY(!app.sheetContent<QWidget>());
    QCOMPARE(Seed::count("SELECT COUNT(*) FROM categories WHERE name = 'Herbal'"), 1);

    // The user menu's "Sign out", and the question's answer.
    QVERIFY(tabTo(app, [](QWidget* w) { return named(w, QStringLiteral("userMenuButton")); }));
    app.key(Qt::Key_Space);
    QMenu* menu = nullptr;
    QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())));
    for (int i = 0; i < 20 && !(menu->activeAction() && menu->activeAction()->objectName() == QLatin1String("signout"));
         ++i)
      app.key(Qt::Key_Down);
    QCOMPARE(menu->activeAction()->objectName(), QStringLiteral("signout"));
    app.key(Qt::Key_Return);
    QVERIFY(app.find(QStringLiteral("confirmDialog")));
    QVERIFY(tabTo(app, [](QWidget* w) { return named(w, QStringLiteral("confirm")); }));
    app.key(Qt::Key_Space);
    QTRY_VERIFY_WITH_TIMEOUT(app.app()->gate()->screen() == RootGate::Screen::login, 15000);
  }
};

QTEST_MAIN(TstJourney)
#include "tst_journey.moc"
