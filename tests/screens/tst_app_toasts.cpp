// The confirmations and refusals that sheets, dialogs and closing pages hand to their window
// show in the program's own window, where the person who asked can read them.
#include <QTest>
#include <functional>

#include "support/app_window.h"
#include "support/seed.h"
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
         Seed::sale(uid, Seed::day(-3), 500, 200);
         return deleteCustomer(app);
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
      {QStringLiteral("category added"), [](AppWindow& app) { return addCategory(app, QStringLiteral("Syrups")); }},
      {QStringLiteral("category saved"),
       [](AppWindow& app) {
         return addCategory(app, QStringLiteral("Syrups")) && app.clickOn(QStringLiteral("categoryRow")) &&
                app.fill(QStringLiteral("field_name"), QStringLiteral("Drops")) && app.click(QStringLiteral("saveRecord"));
       }},
      {QStringLiteral("category deleted"),
       [](AppWindow& app) {
         return addCategory(app, QStringLiteral("Syrups")) && app.clickOn(QStringLiteral("categoryRow")) &&
                app.click(QStringLiteral("deleteRecord")) && app.click(QStringLiteral("confirm"));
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
    const QString offline = QStringLiteral("offline");
    const struct {
      const char* flow;
      const char* message;  // "…" at the end: the message starts so and goes on with a number
      const char* mode = "offline";
      bool signIn = true;
    } rows[] = {
        {"customer added", "Added."},
        {"customer saved", "Saved."},
        {"customer deleted", "Customer deleted."},
        {"customer with history hidden", "It has history, so it was hidden instead."},
        {"customer payment", "Payment saved (…"},
        {"supplier added", "Added."},
        {"category deleted", "Deleted."},
        {"supplier saved", "Saved."},
        {"password reset", "Password changed. Please sign in.", "online", false},
    };
    for (const auto& r : rows) {
      QTest::addRow("%s, wide", r.flow) << QSize(1366, 820) << QString::fromLatin1(r.mode) << r.signIn
                                        << QString::fromLatin1(r.flow) << QString::fromUtf8(r.message);
    }
    // The narrow layout opens pages over the whole window, on the root stack.
    QTest::addRow("customer deleted, narrow") << QSize(420, 600) << offline << true << QStringLiteral("customer deleted")
                                              << QStringLiteral("Customer deleted.");
    QTest::addRow("customer payment, narrow") << QSize(420, 600) << offline << true << QStringLiteral("customer payment")
                                              << QStringLiteral("Payment saved (…");
  }
  void confirmationShowsInTheProgramsWindow() {
    QFETCH(QSize, size);
    QFETCH(QString, mode);
    QFETCH(bool, signIn);
    QFETCH(QString, flow);
    QFETCH(QString, message);
    AppWindow app(size, mode);
    if (signIn) QVERIFY(app.signIn());
    QVERIFY2(flows().value(flow)(app), qPrintable(QStringLiteral("the flow stopped: ") + app.lastMiss()));
    QVERIFY2(QTest::qWaitFor([&app] { return app.toast() != nullptr; }, 15000),
             qPrintable(QStringLiteral("no toast shows in the window: ") + app.lastMiss()));
    if (message.endsWith(QChar(0x2026)))
      QVERIFY2(app.toastText().startsWith(message.chopped(1)) && app.toastText().size() > message.size(),
               qPrintable(app.toastText()));
    else QCOMPARE(app.toastText(), message);
    QVERIFY(!app.toastIsError());
  }
};

QTEST_MAIN(TstAppToasts)
#include "tst_app_toasts.moc"
