// The confirmations and refusals that sheets, dialogs and closing pages hand to their window
// show in the program's own window, where the person who asked can read them.
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <functional>
#include <memory>

#include "core/data_bus.h"
#include "core/lang.h"
#include "host/host_window.h"
#include "screens/shell/home_shell.h"
#include "services/session.h"
#include "support/app_window.h"
#include "support/future_wait.h"
#include "support/seed.h"
#include "support/short_delays.h"
#include "widgets/feedback/toast.h"

namespace {
using Flow = std::function<bool(AppWindow&)>;

// Opens the first customer of the list.
bool openCustomer(AppWindow& app) {
  return app.openMenuEntry(QStringLiteral("Customers")) && app.clickOn(QStringLiteral("customerRow")) &&
         app.find(QStringLiteral("receivePayment"));
}

bool deleteCustomer(AppWindow& app) {
  return openCustomer(app) && app.click(QStringLiteral("deleteCustomer")) && app.click(QStringLiteral("confirm"));
}

bool addCategory(AppWindow& app, const QString& name) {
  return app.openMenuEntry(QStringLiteral("Categories")) && app.click(QStringLiteral("addCategory")) &&
         app.fill(QStringLiteral("field_name"), name) && app.click(QStringLiteral("saveRecord"));
}

// The first category of the list, which a new shop has from the start, opened for editing.
bool openCategory(AppWindow& app) {
  return app.openMenuEntry(QStringLiteral("Categories")) && app.clickOn(QStringLiteral("categoryRow")) &&
         app.find(QStringLiteral("deleteRecord"));
}

// A medicine of 50 tablets in one batch, low below 10: a count of 3 makes it low, a write-off
// makes it out of stock, so the stock alert comes right after the confirmation.
bool openBatch(AppWindow& app) {
  const QString med = Seed::medicine(QStringLiteral("Brufen 400mg"), 4);
  Seed::batch(med, 50, Seed::day(200), 4, 2, QStringLiteral("B7"));
  DataBus::instance().bump();
  return app.openMenuEntry(QStringLiteral("Inventory")) && app.click(QStringLiteral("chip_3")) &&
         app.clickOn(QStringLiteral("batchTile")) && app.find(QStringLiteral("batchSheet"));
}

// The staff tile of the person named name on the team page.
bool openStaff(AppWindow& app, const QString& name) {
  if (!app.openMenuEntry(QStringLiteral("Team")) || !app.find(QStringLiteral("staffTile"))) return false;
  QWidget* tile = nullptr;
  (void)QTest::qWaitFor(
      [&] {
        for (QWidget* t : app.window()->findChildren<QWidget*>(QStringLiteral("staffTile"))) {
          auto* label = t->findChild<QLabel*>(QStringLiteral("staffName"));
          if (t->isVisible() && label && label->text() == name) tile = t;
        }
        return tile != nullptr;
      },
      15000);
  if (!tile) return false;
  QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(20, tile->height() / 2));
  return app.find(QStringLiteral("staffSheet"));
}

// Picks the entry of the combo box named name (inside the widget named within) that reads text,
// with the keyboard as a person does: the box takes the focus, the arrows walk it.
bool pickInCombo(AppWindow& app, const QString& within, const QString& text) {
  QWidget* holder = app.find(within);
  auto* combo = holder ? holder->findChild<QComboBox*>() : nullptr;
  if (!combo || combo->findText(text) < 0) return false;
  combo->setFocus(Qt::TabFocusReason);
  QTest::keyClick(combo, Qt::Key_Home);
  for (int i = 0; i < combo->count() && combo->currentText() != text; ++i) QTest::keyClick(combo, Qt::Key_Down);
  return combo->currentText() == text;
}

// The expense dialog filled in: shop rent paid from cash.
bool fillExpense(AppWindow& app, const QString& amount) {
  // The narrow page has its corner button in place of the one beside the kinds.
  return app.openMenuEntry(QStringLiteral("Expenses and entries")) && app.find(QStringLiteral("kindChips")) &&
         app.click(app.shell()->wide() ? QStringLiteral("addEntry") : QStringLiteral("addEntryFab")) &&
         app.find(QStringLiteral("voucherDialog")) &&
         pickInCombo(app, QStringLiteral("debitAccount"), QStringLiteral("Shop Rent")) &&
         app.fill(QStringLiteral("amount"), amount);
}

// A new shop's cash holds nothing, so paying from it asks first; the answer is yes.
bool passShortCash(AppWindow& app) { return app.click(QStringLiteral("confirm")); }

const QHash<QString, Flow>& flows() {
  static const QHash<QString, Flow> all{
      {QStringLiteral("customer added"),
       [](AppWindow& app) {
         return app.openMenuEntry(QStringLiteral("Customers")) && app.click(QStringLiteral("addCustomer")) &&
                app.fill(QStringLiteral("field_name"), QStringLiteral("Bilal Ahmed")) &&
                app.fill(QStringLiteral("field_phone"), QStringLiteral("0300-1234567")) &&
                app.click(QStringLiteral("saveRecord"));
       }},
      {QStringLiteral("customer saved"),
       [](AppWindow& app) {
         Seed::customer(QStringLiteral("Bilal Ahmed"), QStringLiteral("0300-1234567"));
         return openCustomer(app) && app.click(QStringLiteral("editCustomer")) &&
                app.fill(QStringLiteral("field_name"), QStringLiteral("Bilal Khan")) &&
                app.click(QStringLiteral("saveRecord"));
       }},
      {QStringLiteral("customer deleted"),
       [](AppWindow& app) {
         Seed::customer(QStringLiteral("Bilal Ahmed"), QStringLiteral("0300-1234567"));
         return deleteCustomer(app);
       }},
      {QStringLiteral("customer with history hidden"),
       [](AppWindow& app) {
         const QString uid = Seed::customer(QStringLiteral("Bilal Ahmed"), QStringLiteral("0300-1234567"));
         Seed::sale(uid, Seed::day(-3), 500, 500);
         return deleteCustomer(app);
       }},
      // Deleted from the edit sheet, which stays open with what the refusal says.
      {QStringLiteral("customer who owes kept"),
       [](AppWindow& app) {
         Seed::customer(QStringLiteral("Bilal Ahmed"), QStringLiteral("0300-1234567"), 500);
         return openCustomer(app) && app.click(QStringLiteral("editCustomer")) &&
                app.click(QStringLiteral("deleteRecord")) && app.click(QStringLiteral("confirm"));
       }},
      {QStringLiteral("customer payment"),
       [](AppWindow& app) {
         Seed::customer(QStringLiteral("Bilal Ahmed"), QStringLiteral("0300-1234567"), 800);
         return openCustomer(app) && app.click(QStringLiteral("receivePayment")) &&
                app.fill(QStringLiteral("payAmount"), QStringLiteral("300")) && app.click(QStringLiteral("savePayment"));
       }},
      {QStringLiteral("supplier added"),
       [](AppWindow& app) {
         return app.openMenuEntry(QStringLiteral("Suppliers")) && app.click(QStringLiteral("addSupplier")) &&
                app.fill(QStringLiteral("field_name"), QStringLiteral("Karachi Pharma")) &&
                app.fill(QStringLiteral("field_phone"), QStringLiteral("021-3456789")) &&
                app.click(QStringLiteral("saveRecord"));
       }},
      {QStringLiteral("category added"), [](AppWindow& app) { return addCategory(app, QStringLiteral("Herbal")); }},
      // A new shop starts with Syrups among its categories.
      {QStringLiteral("category name taken"),
       [](AppWindow& app) { return addCategory(app, QStringLiteral("syrups")); }},
      {QStringLiteral("category saved"),
       [](AppWindow& app) {
         return openCategory(app) && app.fill(QStringLiteral("field_name"), QStringLiteral("Herbal")) &&
                app.click(QStringLiteral("saveRecord"));
       }},
      {QStringLiteral("category deleted"),
       [](AppWindow& app) {
         return openCategory(app) && app.click(QStringLiteral("deleteRecord")) && app.click(QStringLiteral("confirm"));
       }},
      {QStringLiteral("stock counted"),
       [](AppWindow& app) {
         return openBatch(app) && app.click(QStringLiteral("countBatch")) &&
                app.fill(QStringLiteral("unitsOnShelf"), QStringLiteral("3")) && app.click(QStringLiteral("confirm"));
       }},
      {QStringLiteral("batch written off"),
       [](AppWindow& app) {
         return openBatch(app) && app.click(QStringLiteral("writeOffBatch")) && app.click(QStringLiteral("confirm"));
       }},
      {QStringLiteral("staff added"),
       [](AppWindow& app) {
         return app.openMenuEntry(QStringLiteral("Team")) && app.click(QStringLiteral("addPerson")) &&
                app.fill(QStringLiteral("staffName"), QStringLiteral("Sana Iqbal")) &&
                app.fill(QStringLiteral("staffEmail"), QStringLiteral("sana@shifa.pk")) &&
                app.fill(QStringLiteral("staffPassword"), QStringLiteral("sana-pass-1")) &&
                app.click(QStringLiteral("staffSave"));
       }},
      {QStringLiteral("staff saved"),
       [](AppWindow& app) {
         app.addStaff(QStringLiteral("sana@shifa.pk"), QStringLiteral("cashier"));
         return openStaff(app, QStringLiteral("Sana")) &&
                app.fill(QStringLiteral("staffName"), QStringLiteral("Sana Iqbal")) && app.click(QStringLiteral("staffSave"));
       }},
      {QStringLiteral("staff removed"),
       [](AppWindow& app) {
         app.addStaff(QStringLiteral("sana@shifa.pk"), QStringLiteral("cashier"));
         return openStaff(app, QStringLiteral("Sana")) && app.click(QStringLiteral("staffRemove")) &&
                app.click(QStringLiteral("confirm"));
       }},
      {QStringLiteral("expense saved"),
       [](AppWindow& app) {
         return fillExpense(app, QStringLiteral("250")) && app.click(QStringLiteral("save")) && passShortCash(app);
       }},
      // The account is archived on another device while the dialog is open.
      {QStringLiteral("expense refused"),
       [](AppWindow& app) {
         if (!fillExpense(app, QStringLiteral("250"))) return false;
         AppDb::call([] { AppDb::db().run(QStringLiteral("UPDATE acc_accounts SET status = 0 WHERE code = '4003'")); });
         return app.click(QStringLiteral("save")) && passShortCash(app);
       }},
      {QStringLiteral("loan saved"),
       [](AppWindow& app) {
         return app.openMenuEntry(QStringLiteral("Loans")) && app.click(QStringLiteral("loanTaken")) &&
                app.find(QStringLiteral("loanDialog")) &&
                app.fill(QStringLiteral("party"), QStringLiteral("Meezan Bank")) &&
                app.fill(QStringLiteral("amount"), QStringLiteral("5000")) && app.click(QStringLiteral("save"));
       }},
      {QStringLiteral("account saved"),
       [](AppWindow& app) {
         return app.openMenuEntry(QStringLiteral("Chart of accounts")) && app.click(QStringLiteral("addAccount")) &&
                app.find(QStringLiteral("accountDialog")) &&
                app.fill(QStringLiteral("accountName"), QStringLiteral("Generator Fuel")) &&
                app.click(QStringLiteral("save"));
       }},
      // The shop turned online with records made on this device: the banner sends them.
      {QStringLiteral("device data sent"),
       [](AppWindow& app) {
         Seed::customer(QStringLiteral("Bilal Ahmed"), QStringLiteral("0300-1234567"));
         FakeService::Shop* shop = app.service().shop(app.service().user(AppWindow::kOwnerEmail)->shopId);
         if (!shop) return false;
         shop->mode = QStringLiteral("online");
         if (!finish(Session::instance().refreshProfile())) return false;
         return app.find(QStringLiteral("uploadBanner")) && app.click(QStringLiteral("bannerButton")) &&
                app.click(QStringLiteral("confirm"));
       }},
      {QStringLiteral("supplier saved"),
       [](AppWindow& app) {
         Seed::supplier(QStringLiteral("Karachi Pharma"), QStringLiteral("021-3456789"));
         return app.openMenuEntry(QStringLiteral("Suppliers")) && app.clickOn(QStringLiteral("supplierRow")) &&
                app.click(QStringLiteral("editSupplier")) &&
                app.fill(QStringLiteral("field_name"), QStringLiteral("Lahore Pharma")) &&
                app.click(QStringLiteral("saveRecord"));
       }},
      // Signed out: the new password is set from the sign-in page.
      {QStringLiteral("password reset"),
       [](AppWindow& app) {
         if (!app.clickOn(QStringLiteral("forgotPasswordButton")) ||
             !app.fill(QStringLiteral("forgotEmailField"), AppWindow::kOwnerEmail) ||
             !app.click(QStringLiteral("sendCodeButton")) || !app.find(QStringLiteral("resetCodeField")))
           return false;
         const QString code = app.service().emailCode(AppWindow::kOwnerEmail);
         return !code.isEmpty() && app.fill(QStringLiteral("resetCodeField"), code) &&
                app.fill(QStringLiteral("resetNewPassword"), QStringLiteral("new-pass-22")) &&
                app.fill(QStringLiteral("resetConfirmPassword"), QStringLiteral("new-pass-22")) &&
                app.click(QStringLiteral("saveNewPassword"));
       }},
  };
  return all;
}
}  // namespace

class TstAppToasts : public QObject {
  Q_OBJECT
private slots:
  void confirmationShowsInTheProgramsWindow_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("signIn");
    QTest::addColumn<QString>("flow");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("error");
    QTest::addColumn<QString>("then");  // a message that must follow, once this one has been read
    const QString offline = QStringLiteral("offline");
    const struct {
      const char* flow;
      const char* message;  // "…" at the end: the message starts so and goes on with a number
      const char* mode = "offline";
      bool signIn = true;
      bool error = false;
      const char* then = "";
    } rows[] = {
        {"customer added", "Added."},
        {"customer saved", "Saved."},
        {"customer deleted", "Customer deleted."},
        {"customer with history hidden", "It has history, so it was hidden instead."},
        {"customer who owes kept",
         "This customer still owes you the opening balance, so it cannot be deleted. Receive the payment, or edit "
         "the opening balance if it was entered by mistake, first.",
         "offline", true, true},
        {"customer payment", "Payment saved (…"},
        {"supplier added", "Added."},
        {"category added", "Added."},
        {"category name taken", "A category with this name already exists", "offline", true, true},
        {"category saved", "Saved."},
        {"category deleted", "Deleted."},
        {"supplier saved", "Saved."},
        {"stock counted", "Stock count saved.", "offline", true, false, "A medicine is now running low: Brufen 400mg"},
        {"batch written off", "Batch written off.", "offline", true, false, "A medicine is now out of stock: Brufen 400mg"},
        {"staff added", "Sana Iqbal can now sign in with sana@shifa.pk.", "online"},
        {"staff saved", "Saved.", "online"},
        {"staff removed", "Removed.", "online"},
        {"expense saved", "Saved EXP-…"},
        {"expense refused", "Shop Rent is archived. Restore it first.", "offline", true, true},
        {"loan saved", "Saved …"},
        {"account saved", "Saved"},
        {"device data sent", "Done. Your data is online and syncs from now on."},
        {"password reset", "Password changed. Please sign in.", "online", false},
    };
    for (const auto& r : rows) {
      QTest::addRow("%s, wide", r.flow) << QSize(1366, 820) << QString::fromLatin1(r.mode) << r.signIn
                                        << QString::fromLatin1(r.flow) << QString::fromUtf8(r.message) << r.error
                                        << QString::fromLatin1(r.then);
    }
    // The narrow layout opens pages over the whole window, on the root stack.
    QTest::addRow("customer deleted, narrow") << QSize(420, 600) << offline << true << QStringLiteral("customer deleted")
                                              << QStringLiteral("Customer deleted.") << false << QString();
    QTest::addRow("customer payment, narrow") << QSize(420, 600) << offline << true << QStringLiteral("customer payment")
                                              << QStringLiteral("Payment saved (…") << false << QString();
    QTest::addRow("batch written off, narrow") << QSize(420, 600) << offline << true
                                               << QStringLiteral("batch written off")
                                               << QStringLiteral("Batch written off.") << false
                                               << QStringLiteral("A medicine is now out of stock: Brufen 400mg");
    QTest::addRow("expense refused, narrow") << QSize(420, 600) << offline << true << QStringLiteral("expense refused")
                                             << QStringLiteral("Shop Rent is archived. Restore it first.") << true
                                             << QString();
  }
  void confirmationShowsInTheProgramsWindow() {
    QFETCH(QSize, size);
    QFETCH(QString, mode);
    QFETCH(bool, signIn);
    QFETCH(QString, flow);
    QFETCH(QString, message);
    QFETCH(bool, error);
    QFETCH(QString, then);
    // Each confirmation is watched to its end: the program's pauses run at a quarter of their length.
    ShortDelays quick(25);
    AppWindow app(size, mode);
    if (signIn) QVERIFY(app.signIn());
    QVERIFY2(flows().value(flow)(app), qPrintable(QStringLiteral("the flow stopped: ") + app.lastMiss()));
    // The message is waited for by its text: another (a stock alert) may come from the same change.
    const auto reads = [&message](const QString& shown) {
      if (!message.endsWith(QChar(0x2026))) return shown == message;
      return shown.startsWith(message.chopped(1)) && shown.size() > message.size();
    };
    QVERIFY2(QTest::qWaitFor([&] { return reads(app.toastText()); }, 15000),
             qPrintable(QStringLiteral("\"%1\" does not show: ").arg(message) + app.lastMiss()));
    QCOMPARE(app.toastIsError(), error);
    if (!error) {
      // A confirmation is there to be read: it stays its time in the program's window, and nothing
      // that comes from the same change (a stock alert) cuts it short.
      QPointer<Toast> shown;
      bool tracked = false;
      auto ranOut = std::make_shared<bool>(false);
      QVERIFY2(QTest::qWaitFor(
                   [&] {
                     Toast* t = app.toast();
                     if (t && t != shown && t->window() == app.window() && reads(t->text())) {
                       shown = t;
                       tracked = true;
                       *ranOut = false;
                       connect(t, &Toast::done, t, [ranOut] { *ranOut = true; });
                     }
                     return tracked && (*ranOut || shown.isNull() || !shown->isVisible());
                   },
                   15000),
               qPrintable(app.lastMiss()));
      QVERIFY2(*ranOut, qPrintable(QStringLiteral("\"%1\" was replaced by \"%2\"").arg(message, app.toastText())));
    }
    if (!then.isEmpty()) QTRY_COMPARE_WITH_TIMEOUT(app.toastText(), then, 15000);
    // A confirmation tells of something done: what asked for it has closed. A refusal leaves it open.
    if (!error) QTRY_VERIFY2(!app.dialog<QDialog>(), qPrintable(app.lastMiss()));
    else QVERIFY2(app.dialog<QDialog>(), qPrintable(app.lastMiss()));
  }

  // A stock alert is filled from its parts, which the dictionary cannot look up whole: shown when
  // the language switches, it is made again in the new language.
  void stockAlertFollowsALanguageSwitch() {
    AppWindow app(QSize(1366, 820), QStringLiteral("offline"));
    QVERIFY(app.signIn());
    QVERIFY2(flows().value(QStringLiteral("batch written off"))(app), qPrintable(app.lastMiss()));
    QTRY_COMPARE_WITH_TIMEOUT(app.toastText(), QStringLiteral("A medicine is now out of stock: Brufen 400mg"), 15000);
    Lang::instance().set(QStringLiteral("ur")).waitForFinished();
    QTRY_COMPARE(app.toastText(), QStringLiteral("Ek dawai ab stock mein khatam hai: Brufen 400mg"));
  }

  void cleanup() { Lang::instance().set(QStringLiteral("en")).waitForFinished(); }
};

QTEST_MAIN(TstAppToasts)
#include "tst_app_toasts.moc"
