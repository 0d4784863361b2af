#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTest>
#include <functional>
#include <memory>

#include "core/futures.h"
#include "core/lang.h"
#include "data/app_db.h"
#include "data/data_snapshot.h"
#include "data/repo/frame.h"
#include "data/db.h"
#include "data/repo/settings.h"
#include "net/remote_api.h"
#include "screens/shared/choice_card.h"
#include "screens/account/forgot_password_screen.h"
#include "screens/account/register_screen.h"
#include "screens/account/reset_password_screen.h"
#include "screens/account/sign_in_prompts.h"
#include "screens/account/login_screen.h"
#include "screens/root/navigator.h"
#include "services/session.h"
#include "support/app_window.h"
#include "support/backup_files.h"
#include "support/fake_service.h"
#include "support/future_wait.h"
#include "support/look_check.h"
#include "support/private_home.h"
#include "support/seed.h"
#include "support/small_disk.h"
#include "support/temp_db.h"
#include "screens/root/calvora_app.h"
#include "screens/root/root_gate.h"
#include "screens/settings/data_sync_screen.h"
#include "screens/shell/home_shell.h"
#include "sync/sync_service.h"
#include "widgets/buttons/busy_button.h"
#include "widgets/dialogs/confirm_dialog.h"
#include "widgets/feedback/notice_box.h"
#include "widgets/forms/code_field.h"
#include "widgets/forms/field_box.h"
#include "widgets/forms/password_field.h"
#include "widgets/forms/text_field.h"

namespace {
QString S(const char* s) { return QString::fromLatin1(s); }

qint64 customers() {
  return onDb([](Db& db) { return db.scalar("SELECT COUNT(*) FROM customers").toLongLong(); });
}

// The file a shop's backup goes to, as the question names it: the day's first name of the shop
// (the held shop is "Old Shop" unless named).
QString backupFile(const QString& shop = S("Old Shop")) { return firstBackupFile(shop); }

// The question about an online shop with `n` changes not sent yet.
QString unsentMessage(int n, const QString& file = backupFile()) {
  return S("This device has records of another shop. They will be removed from this device. Records already sent "
           "online are safe. %1 change(s) are not sent yet: they are saved first in the backup file %2.")
      .arg(n)
      .arg(file);
}

QString offlineMessage(const QString& file = backupFile()) {
  return S("This device has records of another shop that works offline. They were never sent online and exist only "
           "here. They are saved first in the backup file %1, then they are removed from this device.")
      .arg(file);
}

// The backup files in the folder, read back.
QList<QJsonObject> backupsIn(const QString& folder) {
  QList<QJsonObject> out;
  for (const QString& name : QDir(folder).entryList({S("*.json")}, QDir::Files)) {
    QFile f(QDir(folder).filePath(name));
    if (f.open(QIODevice::ReadOnly)) out << QJsonDocument::fromJson(f.readAll()).object();
  }
  return out;
}

// The names of the customers a backup file holds.
QStringList customersIn(const QJsonObject& backup) {
  QStringList out;
  for (const QJsonValue& c : backup.value(S("tables")).toObject().value(S("customers")).toArray())
    out << c.toObject().value(S("name")).toString();
  return out;
}
}  // namespace

class TstAccountScreens : public QObject {
  Q_OBJECT
  std::unique_ptr<PrivateHome> home;
  std::unique_ptr<AppWindow> app;
  Session& session = Session::instance();

  FakeService& fake() { return app->service(); }
  Navigator* nav() const { return app->app()->navigator(); }
  LoginScreen* login() const { return qobject_cast<LoginScreen*>(app->app()->gate()->current()); }

  // The program on its sign-in page; a device that holds a shop of oldShopMode (none when null)
  // has that shop's records before the program starts.
  void start(const QString& oldShopMode = QString(), QSize size = QSize(1366, 820)) {
    app = std::make_unique<AppWindow>(size, S("offline"), QDate(2025, 6, 15), AppWindow::Start::later);
    if (!oldShopMode.isNull()) holdOldShop(oldShopMode);
    app->start();
    QTRY_VERIFY_WITH_TIMEOUT(login() && login()->isVisible(), 15000);
    if (!oldShopMode.isNull()) QCOMPARE(session.setting(S("shop_mode")), oldShopMode);
  }

  // The sign-up page, opened from the sign-in page's button.
  RegisterScreen* openRegister(bool verify) {
    fake().setPublicConfig({{"email_verify", verify}});
    RegisterScreen* page = nullptr;
    [&] {
      QVERIFY2(app->click(S("createShopButton")), qPrintable(app->lastMiss()));
      QTRY_VERIFY((page = qobject_cast<RegisterScreen*>(nav()->top())));
      QTRY_VERIFY_WITH_TIMEOUT(page->codeStep() != RegisterScreen::CodeStep::undecided, 10000);
    }();
    return page;
  }

  // The forgotten-password page, opened from the sign-in page with this address typed there.
  ForgotPasswordScreen* openForgot(const QString& email) {
    ForgotPasswordScreen* page = nullptr;
    [&] {
      QVERIFY2(app->fill(S("emailField"), email), qPrintable(app->lastMiss()));
      QVERIFY2(app->click(S("forgotPasswordButton")), qPrintable(app->lastMiss()));
      QTRY_VERIFY((page = qobject_cast<ForgotPasswordScreen*>(nav()->top())));
    }();
    return page;
  }

  // The reset page the forgotten-password page leads to once the code is sent.
  ResetPasswordScreen* openReset(const QString& email) {
    ResetPasswordScreen* page = nullptr;
    [&] {
      QVERIFY(openForgot(email));
      QVERIFY2(app->click(S("sendCodeButton")), qPrintable(app->lastMiss()));
      QTRY_VERIFY((page = qobject_cast<ResetPasswordScreen*>(nav()->top())));
    }();
    return page;
  }

  void fill(RegisterScreen* page, const QString& email) {
    QTest::keyClicks(page->shopNameEdit(), S("Al Shifa Pharmacy"));
    QTest::keyClicks(page->ownerEdit(), S("Sara Khan"));
    QTest::keyClicks(page->phoneEdit(), S("0300 1234567"));
    page->emailEdit()->setText(email);
    QTest::keyClicks(page->passwordField()->edit(), S("secret1"));
    QTest::keyClicks(page->againField()->edit(), S("secret1"));
  }

  // A device that holds a shop with one customer.
  void holdOldShop(const QString& mode) {
    onDb([mode](Db& d) {
      Repo::saveSettings({{S("shop_id"), S("old-shop")}, {S("shop_mode"), mode}, {S("shop_name"), S("Old Shop")}});
      d.run(S("INSERT INTO customers (uid, name) VALUES ('c1', 'Kept Customer')"));
      return 0;
    });
  }

  QString backupFolder() const { return QDir(qEnvironmentVariable("HOME")).filePath(S("Documents/Calvora Backups")); }

  // The question shown over the program's window, once it shows.
  ConfirmDialog* question() {
    return app->waitForDialog<ConfirmDialog>();
  }

private slots:
  void init() {
    // Backup files go to a folder of this test.
    home = std::make_unique<PrivateHome>();
  }

  void cleanup() {
    if (app) {
      // A profile refresh of this test's shop still under way would answer into the next test's
      // settings (its shop's working mode among them).
      QTRY_VERIFY_WITH_TIMEOUT(!session.refreshing(), 10000);
    }
    app.reset();
    home.reset();
  }

  void codeWaitCountsDown_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("seconds");
    QTest::newRow("names 42") << "Please wait 42 seconds before asking for a new code." << 42;
    QTest::newRow("no digits") << "Please wait a little before asking again." << 60;
  }
  void codeWaitCountsDown() {
    QFETCH(QString, message);
    QFETCH(int, seconds);
    start();
    RegisterScreen* page = openRegister(true);
    QVERIFY(page);
    page->emailEdit()->setText(S("sara@shop.pk"));
    fake().queueReply(S("/auth/email-code"), FakeService::Reply::error(429, message, S("CODE_WAIT")));
    QTest::mouseClick(page->codeButton(), Qt::LeftButton);
    QTRY_COMPARE(page->codeButton()->text(), S("Resend in %1s").arg(seconds));
    QVERIFY(!page->codeButton()->isEnabled());
    QCOMPARE(page->formMessage(), message);
    QTRY_COMPARE_WITH_TIMEOUT(page->codeButton()->text(), S("Resend in %1s").arg(seconds - 1), 10000);
    // The same address in capitals is still the address the code went to.
    page->emailEdit()->setText(S("SARA@Shop.PK "));
    QCOMPARE(page->codeButton()->text(), S("Resend in %1s").arg(page->secondsLeft()));
    QVERIFY(page->secondsLeft() < seconds);
    QVERIFY(!page->codeButton()->isEnabled());
    // Another address may have a code at once.
    page->emailEdit()->setText(S("sara2@shop.pk"));
    QCOMPARE(page->codeButton()->text(), S("Get code"));
    QVERIFY(page->codeButton()->isEnabled());
  }

  void codeStepGuardsTheSubmit() {
    start();
    RegisterScreen* page = openRegister(true);
    QVERIFY(page);
    fill(page, S("sara@shop.pk"));
    QVERIFY(page->codeRow()->isVisible());
    QVERIFY(!page->submitButton()->isEnabled());
    QTest::mouseClick(page->codeButton(), Qt::LeftButton);
    QTRY_COMPARE(page->sentTo(), S("sara@shop.pk"));
    QCOMPARE(page->codeButton()->text(), S("Resend in 60s"));
    QTRY_COMPARE(app->toastText(), S("Code sent. Check your inbox and spam folder."));
    QTest::keyClicks(page->codeEdit(), fake().emailCode(S("sara@shop.pk")).left(5));
    QVERIFY(!page->submitButton()->isEnabled());
    QVERIFY(page->codeNeededLine()->isVisible());
    QTest::keyClicks(page->codeEdit(), fake().emailCode(S("sara@shop.pk")).right(1));
    QVERIFY(page->submitButton()->isEnabled());
    QVERIFY(!page->codeNeededLine()->isVisible());
  }

  void registersAnOfflineShop() {
    start();
    RegisterScreen* page = openRegister(false);
    QVERIFY(page);
    QVERIFY(!page->codeRow()->isVisible());
    QCOMPARE(page->emailBox()->hintLabel()->text(), S("You sign in with this email"));
    fill(page, S("Sara@Shop.pk"));
    QTest::mouseClick(page->offlineCard(), Qt::LeftButton);
    QCOMPARE(page->mode(), S("offline"));
    QTest::mouseClick(page->submitButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(app->shell() && app->shell()->isVisible(), 15000);
    QVERIFY(session.signedIn());
    const QVariantMap body = fake().requestsTo(S("/auth/signup")).last().jsonMap();
    QVERIFY(!body.contains(S("email_code")));
    QCOMPARE(body.value(S("email")).toString(), S("Sara@Shop.pk"));
    QCOMPARE(session.mode(), S("offline"));
    QTRY_COMPARE(session.setting(S("shop_mode")), S("offline"));
    QCOMPARE(session.shopName(), S("Al Shifa Pharmacy"));
    QVERIFY(app->waitForSync());
    QTRY_VERIFY_WITH_TIMEOUT(!session.refreshing(), 10000);
    // Signing out keeps the shop's mode; signing in again opens the same shop.
    QVERIFY(finish(session.signOut()));
    QCOMPARE(session.setting(S("shop_mode")), S("offline"));
    QVERIFY2(app->signIn(S("sara@shop.pk"), S("secret1")), qPrintable(app->lastMiss()));
    QCOMPARE(session.shopName(), S("Al Shifa Pharmacy"));
  }

  void refusedCodeGoesUnderTheField() {
    start();
    RegisterScreen* page = openRegister(true);
    QVERIFY(page);
    fill(page, S("sara@shop.pk"));
    QTest::mouseClick(page->codeButton(), Qt::LeftButton);
    QTRY_COMPARE(page->sentTo(), S("sara@shop.pk"));
    QTest::keyClicks(page->codeEdit(), S("000000") == fake().emailCode(S("sara@shop.pk")) ? S("111111") : S("000000"));
    QTest::mouseClick(page->submitButton(), Qt::LeftButton);
    QTRY_COMPARE(page->codeError(), S("The email code is wrong or has expired."));
    QVERIFY(!page->busy());
    QVERIFY(!session.signedIn());
    QCOMPARE(page->formMessage(), QString());
  }

  // The question before another shop replaces this device's records names how that shop works;
  // Continue saves a backup file with the records before they are removed.
  void newShopHereFollowsTheMode_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("message");
    // The online shop's customer was never sent.
    QTest::newRow("online") << "online" << "unsent";
    QTest::newRow("offline") << "offline" << "offline";
    QTest::newRow("unknown counts as offline") << "" << "offline";
  }
  void newShopHereFollowsTheMode() {
    QFETCH(QString, mode);
    QFETCH(QString, message);
    start(mode);
    message = message == QLatin1String("unsent") ? unsentMessage(1) : offlineMessage();
    RegisterScreen* page = openRegister(false);
    QVERIFY(page);
    fill(page, S("new@shop.pk"));
    QTest::mouseClick(page->submitButton(), Qt::LeftButton);
    ConfirmDialog* ask = question();
    QVERIFY(ask);
    QVERIFY(labelTexts(ask).contains(S("Start a new shop here?")));
    QVERIFY2(labelTexts(ask).contains(message), qPrintable(labelTexts(ask).join(S(" | "))));
    QTest::mouseClick(ask->confirmButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(app->shell() && app->shell()->isVisible(), 15000);
    QCOMPARE(customers(), 0);
    // The backup file holds the records that were removed.
    const QStringList files = QDir(backupFolder()).entryList({S("*.json")}, QDir::Files);
    QCOMPARE(files.size(), 1);
    QFile f(QDir(backupFolder()).filePath(files.first()));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.readAll().contains("Kept Customer"));
  }

  // An online shop whose changes the service did not take (the push refused, or the connection
  // lost) signs out with them still here. Another shop taking the device first says how many are
  // not sent and where their backup goes; Continue leaves them in that file, and only there.
  void unsentChangesGoToTheNamedBackup_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("lost");
    QTest::newRow("sign-in, the push refused") << "sign in" << false;
    QTest::newRow("new shop, the connection lost") << "new shop" << true;
  }
  void unsentChangesGoToTheNamedBackup() {
    QFETCH(QString, entry);
    QFETCH(bool, lost);
    app = std::make_unique<AppWindow>(QSize(1366, 820), S("online"), QDate(2025, 6, 15));
    QVERIFY2(app->signIn(), qPrintable(app->lastMiss()));
    QVERIFY(app->waitForSync());
    fake().on(S("POST"), S("/sync/push"), [lost](const FakeService::Request&) {
      return lost ? FakeService::Reply::dropped() : FakeService::Reply::error(500, S("Server error"));
    });
    Seed::customer(S("Unsent Customer"), S("0300-7654321"));
    Seed::customer(S("Second Unsent"), S("0300-7654322"));
    // The sign-out's last run tries them once more, in vain.
    const qsizetype pushes = fake().requestsTo(S("/sync/push")).size();
    QVERIFY(finish(session.signOut()));
    QTRY_VERIFY_WITH_TIMEOUT(login() && login()->isVisible(), 15000);
    QVERIFY(fake().requestsTo(S("/sync/push")).size() > pushes);
    QVERIFY(fake().syncRows(app->shopId(), S("customers")).isEmpty());
    if (entry == QLatin1String("sign in")) {
      fake().addOwner(S("new@shop.pk"), S("secret1"), S("Sara"), S("New Shop"), S("online"));
      QVERIFY(app->fill(S("emailField"), S("new@shop.pk")));
      QVERIFY(app->fill(S("passwordField"), S("secret1")));
      app->key(Qt::Key_Return);
    } else {
      RegisterScreen* page = openRegister(false);
      QVERIFY(page);
      fill(page, S("new@shop.pk"));
      QTest::mouseClick(page->submitButton(), Qt::LeftButton);
    }
    ConfirmDialog* ask = question();
    QVERIFY(ask);
    const QString file = backupFile(session.shopName());
    QCOMPARE(QFileInfo(file).absolutePath(), QFileInfo(backupFolder()).absoluteFilePath());
    QVERIFY2(labelTexts(ask).contains(unsentMessage(2, file)), qPrintable(labelTexts(ask).join(S(" | "))));
    // It follows a switch of the language while it is open, with its count and place.
    Lang::instance().set(S("ur")).waitForFinished();
    QTRY_VERIFY2(labelTexts(ask).contains(
                     S("Is device par kisi aur dukaan ke records hain. Woh is device se hata diye jayenge. Jo records "
                       "pehle online ja chuke hain woh mehfooz hain. 2 tabdeeli(yan) abhi nahin bheji gayin: pehle woh "
                       "backup file %1 mein save hoti hain.")
                         .arg(file)),
                 qPrintable(labelTexts(ask).join(S(" | "))));
    Lang::instance().set(S("en")).waitForFinished();
    QTest::mouseClick(ask->confirmButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(app->shell() && app->shell()->isVisible(), 15000);
    QCOMPARE(customers(), 0);
    const QList<QJsonObject> files = backupsIn(backupFolder());
    QCOMPARE(files.size(), 1);
    QVERIFY(QFileInfo::exists(file));
    QCOMPARE(files.first().value(S("shop")).toObject().value(S("id")).toString(), app->shopId());
    QCOMPARE(customersIn(files.first()), (QStringList{S("Unsent Customer"), S("Second Unsent")}));
  }

  // An offline shop's records leave this device at a switch in a file of their own, which the
  // question names. However often the shop comes back and is left again that day, and however
  // many backups are saved meanwhile, that file stays whole: a later file of the shop that
  // lacks its records gets a name of its own. Each return says which files hold the records.
  void aSwitchsBackupStaysWholeThroughTheDay() {
    app = std::make_unique<AppWindow>(QSize(1366, 820), S("offline"), QDate(2025, 6, 15));
    QVERIFY2(app->signIn(), qPrintable(app->lastMiss()));
    const QString shopA = session.shopName();
    // The shop's history: customers, sales with their stock, purchases.
    const QString med = Seed::medicine(S("Panadol"), 20);
    const QString batch = Seed::batch(med, 500, S("2027-01-31"));
    QStringList customersA;
    for (int i = 0; i < 4; ++i) customersA << Seed::customer(S("Customer %1").arg(i), S("0300-100000%1").arg(i));
    for (int i = 0; i < 29; ++i)
      Seed::sale(i % 2 ? customersA.at(i % 4) : QString(), Seed::day(0) + S(" 10:00:00"), 40, 40,
                 {{med, 2, 20, 8, batch}});
    const QString supplier = Seed::supplier(S("Ali Traders"));
    for (int i = 0; i < 5; ++i) Seed::purchase(supplier, Seed::day(0), 0, {{med, 100, 8}});
    fake().addOwner(S("c@shop.pk"), S("secret1"), S("Sara"), S("Shop C"), S("offline"));

    // Signs in by the sign-in page and answers the question to go on; answers what it said.
    const auto switchTo = [&](const QString& email, const QString& password) {
      QString said;
      [&] {
        QVERIFY(finish(session.signOut()));
        QTRY_VERIFY_WITH_TIMEOUT(login() && login()->isVisible(), 15000);
        QVERIFY(app->fill(S("emailField"), email));
        QVERIFY(app->fill(S("passwordField"), password));
        app->key(Qt::Key_Return);
        ConfirmDialog* ask = question();
        QVERIFY(ask);
        said = labelTexts(ask).join(S(" | "));
        QTest::mouseClick(ask->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(app->shell() && app->shell()->isVisible(), 15000);
      }();
      return said;
    };
    const QString first = backupFile(shopA);
    const QString said = switchTo(S("c@shop.pk"), S("secret1"));
    QVERIFY2(said.contains(offlineMessage(first)), qPrintable(said));
    const DataSnapshot::Counts held = DataSnapshot::countRows(first);
    QCOMPARE(held.value(S("tables/sales")), qint64(29));
    QCOMPARE(held.value(S("tables/customers")), qint64(4));
    QCOMPARE(held.value(S("tables/purchases")), qint64(5));
    QFile file(first);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    const auto stillWhole = [&] {
      QFile again(first);
      return again.open(QIODevice::ReadOnly) && again.readAll() == bytes && DataSnapshot::countRows(first) == held;
    };

    // Back to A: the device holds nothing of it, and says where its records are.
    switchTo(AppWindow::kOwnerEmail, AppWindow::kPassword);
    QCOMPARE(session.shopName(), shopA);
    QCOMPARE(customers(), 0);
    QTRY_VERIFY(app->app()->returnedShopNotice() && app->app()->returnedShopNotice()->isVisible());
    QCOMPARE(app->app()->returnedShopNotice()->textLabel()->text(),
             S("This device held records of %1 before another shop took its place, and saved them in the backup "
               "file(s) %2. %1 starts on this device without them. The web app can bring this file back in (Data and "
               "sync, Import).")
                 .arg(shopA, first));

    // A customer added, then two backups saved from the data page: the first gets a name of its
    // own, the second takes its place, since it holds every record of it.
    Seed::customer(S("Later Customer"), S("0300-2000000"));
    auto* page = qobject_cast<DataSyncScreen*>(app->openMenuEntry(S("Data & sync")));
    QVERIFY2(page, qPrintable(app->lastMiss()));
    QVERIFY2(app->click(S("saveBackupButton")), qPrintable(app->lastMiss()));
    QTRY_COMPARE_WITH_TIMEOUT(app->toastText(), S("Backup file saved"), 15000);
    const QString second = page->backupPath();
    QCOMPARE(QFileInfo(second).fileName(), QFileInfo(first).completeBaseName() + S("-2.json"));
    QCOMPARE(DataSnapshot::countRows(second).value(S("tables/customers")), qint64(1));
    QVERIFY(stillWhole());
    QVERIFY2(app->click(S("saveBackupButton")), qPrintable(app->lastMiss()));
    QTRY_COMPARE_WITH_TIMEOUT(app->toastText(), S("Backup file saved. It replaced the file saved earlier today."), 15000);
    QCOMPARE(page->backupPath(), second);
    QVERIFY(stillWhole());

    // A is left and comes back once more: this switch's file is one more of its own, and the
    // return names both that hold A's records.
    const QString third = QFileInfo(first).absolutePath() + QLatin1Char('/') + QFileInfo(first).completeBaseName() +
                          S("-3.json");
    QVERIFY2(switchTo(S("c@shop.pk"), S("secret1")).contains(offlineMessage(QDir::toNativeSeparators(third))),
             "the question names the next free file");
    QCOMPARE(DataSnapshot::countRows(third).value(S("tables/customers")), qint64(1));
    switchTo(AppWindow::kOwnerEmail, AppWindow::kPassword);
    QTRY_VERIFY(app->app()->returnedShopNotice() && app->app()->returnedShopNotice()->isVisible());
    QVERIFY2(app->app()->returnedShopNotice()->textLabel()->text().contains(first + S(", ") + QDir::toNativeSeparators(third)),
             qPrintable(app->app()->returnedShopNotice()->textLabel()->text()));
    QVERIFY(stillWhole());
    // Read, it goes.
    QVERIFY2(app->click(S("returnedShopOk")), qPrintable(app->lastMiss()));
    QTRY_VERIFY(!app->app()->returnedShopNotice());
  }

  // Signing in to another shop on a device that holds an offline shop asks first; a backup that
  // cannot be saved keeps the records and says why.
  void failedBackupKeepsTheRecords() {
    start(S("offline"));
    // A file where the documents folder belongs: no backup can be made there.
    QFile blocker(QDir(home->path()).filePath(S("Documents")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    fake().addOwner(S("new@shop.pk"), S("secret1"), S("Sara"), S("New Shop"), S("online"));
    QVERIFY(app->fill(S("emailField"), S("new@shop.pk")));
    QVERIFY(app->fill(S("passwordField"), S("secret1")));
    app->key(Qt::Key_Return);
    ConfirmDialog* ask = question();
    QVERIFY(ask);
    QVERIFY(labelTexts(ask).contains(S("Use New Shop on this device?")));
    QTest::mouseClick(ask->confirmButton(), Qt::LeftButton);
    QTRY_VERIFY(app->toastText().startsWith(S("Could not save the backup file: ")));
    QTRY_VERIFY(!login()->busy());
    QVERIFY(!session.signedIn());
    QCOMPARE(customers(), 1);
  }

  // A disk fills up just as the device is to change shop, by a sign-in or a new shop made here:
  // the one the data is on, so the switch's write finds no room, or the one the backups go to.
  // The old shop stays whole, the page or the toast says the disk is full in the words every
  // save uses, and once there is room a sign-in to the new shop goes through, with the old
  // shop's records, those not sent online among them, in its backup.
  void aFullDiskAtTheSwitchKeepsTheOldShop_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("backupsFull");
    QTest::addColumn<bool>("newShop");
    QTest::newRow("offline shop, the data's disk") << "offline" << false << false;
    QTest::newRow("online shop with a change not sent, the data's disk") << "online" << false << false;
    QTest::newRow("online shop with a change not sent, the backups' disk") << "online" << true << false;
    QTest::newRow("new shop here, online shop with a change not sent, the data's disk") << "online" << false << true;
    QTest::newRow("new shop here, online shop with a change not sent, the backups' disk") << "online" << true << true;
  }
  void aFullDiskAtTheSwitchKeepsTheOldShop() {
    QFETCH(QString, mode);
    QFETCH(bool, backupsFull);
    QFETCH(bool, newShop);
    QString disk;
    if (!SmallDisk::enter(&disk, 8192)) return;
    if (backupsFull) {
      // The documents folder is on the small disk too.
      const QString onDisk = QDir(disk).filePath(S("home"));
      QVERIFY(QDir().mkpath(onDisk));
      qputenv("HOME", onDisk.toUtf8());
    }
    app = std::make_unique<AppWindow>(QSize(1366, 820), S("offline"), QDate(2025, 6, 15), AppWindow::Start::later);
    AppDb::setFolder(disk);
    holdOldShop(mode);
    app->start();
    QTRY_VERIFY_WITH_TIMEOUT(login() && login()->isVisible(), 15000);
    // The shop made here is made online before the question, whatever becomes of the switch.
    const QString newShopName = newShop ? S("Al Shifa Pharmacy") : S("New Shop");
    if (!newShop) fake().addOwner(S("new@shop.pk"), S("secret1"), S("Sara"), newShopName, S("offline"));
    const auto signIn = [&] {
      QVERIFY(app->fill(S("emailField"), S("new@shop.pk")));
      QVERIFY(app->fill(S("passwordField"), S("secret1")));
      app->key(Qt::Key_Return);
    };
    const auto backups = [&] {
      QStringList held;
      for (const QJsonObject& b : backupsIn(backupFolder())) held << customersIn(b);
      return held;
    };
    RegisterScreen* page = nullptr;
    if (newShop) {
      page = openRegister(false);
      QVERIFY(page);
      fill(page, S("new@shop.pk"));
      QTest::mouseClick(page->submitButton(), Qt::LeftButton);
    } else {
      signIn();
    }
    const auto busy = [&] { return newShop ? page->busy() : login()->busy(); };
    ConfirmDialog* ask = question();
    QVERIFY(ask);
    const QString message = mode == QLatin1String("online") ? unsentMessage(1) : offlineMessage();
    QVERIFY2(labelTexts(ask).contains(message), qPrintable(labelTexts(ask).join(S(" | "))));
    // The log emptied into the file, then the disk filled to its last byte: the switch's write
    // or the backup finds no room.
    AppDb::call([] { AppDb::db().exec(S("PRAGMA wal_checkpoint(TRUNCATE)")); });
    const QString filler = SmallDisk::fill(disk);
    QVERIFY(!filler.isEmpty());
    QTest::mouseClick(ask->confirmButton(), Qt::LeftButton);
    if (backupsFull) {
      QTRY_COMPARE_WITH_TIMEOUT(app->toastText(), S("Could not save the backup file: There is no space left on the disk"),
                                15000);
      QTRY_VERIFY(!busy());
      QCOMPARE(QDir(backupFolder()).entryList(QDir::Files | QDir::Hidden), QStringList());
    } else {
      const auto said = [&] { return newShop ? page->formMessage() : login()->errorText(); };
      QTRY_VERIFY_WITH_TIMEOUT(!said().isEmpty() && !busy(), 15000);
      QCOMPARE(said(),
               S("The computer's disk is full, so this was not saved. Free some space on the disk (empty the recycle "
                 "bin or delete files you do not need), then try again."));
      QCOMPARE(backups(), QStringList{S("Kept Customer")});
    }
    QVERIFY(!session.signedIn());
    QCOMPARE(customers(), 1);
    QCOMPARE(onDb([](Db& d) { return d.scalar(S("SELECT COUNT(*) FROM customers WHERE dirty = 1")).toLongLong(); }),
             1);
    QCOMPARE(session.setting(S("shop_id")), S("old-shop"));
    QCOMPARE(onDb([](Db& d) { return d.scalar(S("SELECT value FROM settings WHERE key = 'shop_name'")).toString(); }),
             S("Old Shop"));

    QVERIFY(QFile::remove(filler));
    if (newShop) {
      app->key(Qt::Key_Escape);
      QTRY_VERIFY(login() && login()->isVisible() && nav()->top() != page);
    }
    signIn();
    ask = question();
    QVERIFY(ask);
    // A file the refused attempt saved whole stays: this one takes a name of its own.
    const QString file = backupsFull ? backupFile() : backupFile().chopped(5) + S("-2.json");
    QVERIFY2(labelTexts(ask).contains(mode == QLatin1String("online") ? unsentMessage(1, file) : offlineMessage(file)),
             qPrintable(labelTexts(ask).join(S(" | "))));
    QTest::mouseClick(ask->confirmButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(app->shell() && app->shell()->isVisible(), 15000);
    QCOMPARE(customers(), 0);
    QCOMPARE(session.shopName(), newShopName);
    const QStringList kept = backupsFull ? QStringList{S("Kept Customer")} : QStringList{S("Kept Customer"), S("Kept Customer")};
    QCOMPARE(backups(), kept);
    QVERIFY(QFileInfo::exists(file));
  }

  // With a code step the service has checked the address before the question; without one, only
  // the sign-up can, so the question follows it.
  void cancelKeepsTheRecords_data() {
    QTest::addColumn<bool>("codeStep");
    QTest::addColumn<bool>("signUpSent");
    QTest::addColumn<QString>("message");
    QTest::newRow("code step") << true << false << QString();
    QTest::newRow("no code step") << false << true
                                  << S("The new shop is ready online. This device kept its records; sign in to the "
                                       "new shop when you want it here.");
  }
  void cancelKeepsTheRecords() {
    QFETCH(bool, codeStep);
    QFETCH(bool, signUpSent);
    QFETCH(QString, message);
    start(S("online"));
    RegisterScreen* page = openRegister(codeStep);
    QVERIFY(page);
    fill(page, S("new@shop.pk"));
    if (codeStep) {
      QTest::mouseClick(page->codeButton(), Qt::LeftButton);
      QTRY_COMPARE(page->sentTo(), S("new@shop.pk"));
      QTest::keyClicks(page->codeEdit(), fake().emailCode(S("new@shop.pk")));
    }
    QTest::mouseClick(page->submitButton(), Qt::LeftButton);
    ConfirmDialog* ask = question();
    QVERIFY(ask);
    QTest::mouseClick(ask->cancelButton(), Qt::LeftButton);
    QTRY_VERIFY(!page->busy());
    runQueued();
    QCOMPARE(fake().requestsTo(S("/auth/signup")).isEmpty(), !signUpSent);
    QCOMPARE(page->formMessage(), message);
    QVERIFY(!session.signedIn());
    QCOMPARE(customers(), 1);
    QCOMPARE(session.setting(S("shop_id")), S("old-shop"));
    QVERIFY(!QDir(backupFolder()).exists());
  }

  // An address the service refuses never reaches the question about this device's records.
  void takenAddressAsksNothing() {
    start(S("offline"));
    fake().addOwner(S("taken@shop.pk"), S("secret1"), S("Sara"), S("Shifa"));
    RegisterScreen* page = openRegister(false);
    QVERIFY(page);
    fill(page, S("taken@shop.pk"));
    bool asked = false;
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&asked] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<ConfirmDialog*>(w); d && d->isVisible()) {
          asked = true;
          d->reject();
        }
    });
    watch.start(5);
    QTest::mouseClick(page->submitButton(), Qt::LeftButton);
    QTRY_COMPARE(page->formMessage(), S("An account with this email already exists."));
    QVERIFY(!asked);
    QCOMPARE(customers(), 1);
    QVERIFY(!QDir(backupFolder()).exists());
  }

  // A code typed without one sent to the address is caught here, before the question.
  void codeNotSentIsCaughtFirst() {
    start(S("online"));
    RegisterScreen* page = openRegister(true);
    QVERIFY(page);
    fill(page, S("new@shop.pk"));
    QTest::keyClicks(page->codeEdit(), S("123456"));
    QTest::mouseClick(page->submitButton(), Qt::LeftButton);
    QCOMPARE(page->codeError(), S("Click Get code, then enter the 6 digits from the email"));
    runQueued();
    QVERIFY(!app->dialog<ConfirmDialog>());
    QVERIFY(fake().requestsTo(S("/auth/signup")).isEmpty());
  }

  void resetSetsANewPassword() {
    start();
    fake().addOwner(S("sara@shop.pk"), S("oldpass1"), S("Sara"), S("Shifa"));
    ResetPasswordScreen* reset = openReset(S("sara@shop.pk"));
    QVERIFY(reset);
    QCOMPARE(nav()->depth(), 2);  // in place of the forgot page
    QCOMPARE(reset->infoText(), S("If sara@shop.pk has an account, we sent a 6-digit code to it."));
    const QString code = fake().emailCode(S("sara@shop.pk"));
    QCOMPARE(code.size(), 6);

    // Five digits: the code's message comes before any password message, and nothing is sent.
    QTest::keyClicks(reset->codeEdit(), code.left(5));
    QTest::mouseClick(reset->saveButton(), Qt::LeftButton);
    QCOMPARE(reset->errorText(), S("Enter the 6-digit code from the email."));
    QCOMPARE(reset->notice()->tone(), Tone::bad);
    QCOMPARE(reset->passwordField()->error(), QString());
    QVERIFY(fake().requestsTo(S("/auth/reset-password")).isEmpty());

    QTest::keyClicks(reset->codeEdit(), code.right(1));
    QTest::keyClicks(reset->passwordField()->edit(), S("newpass1"));
    QTest::keyClicks(reset->confirmField()->edit(), S("newpass1"));
    QTest::keyClick(reset->confirmField()->edit(), Qt::Key_Return);
    QTRY_COMPARE(nav()->depth(), 1);
    QTRY_COMPARE(app->toastText(), S("Password changed. Please sign in."));
    QVERIFY2(app->signIn(S("sara@shop.pk"), S("newpass1")), qPrintable(app->lastMiss()));
  }

  // A refused request leaves the focus in the address, so a correction goes straight in; the
  // page has its way back to the sign-in.
  void forgotKeepsTheAddressFocusedAndGoesBack() {
    start();
    ForgotPasswordScreen* forgot = openForgot(S("sara@shop.pk"));
    QVERIFY(forgot);
    fake().queueReply(S("/auth/email-code"), FakeService::Reply::error(500, S("The server had a problem."), S("error")));
    QVERIFY(app->click(S("sendCodeButton")));
    QTRY_VERIFY(!forgot->errorText().isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(app->focus(), static_cast<QWidget*>(forgot->emailEdit()), 10000);
    app->type(S("x"));
    QCOMPARE(forgot->emailEdit()->text(), S("sara@shop.pkx"));
    QCOMPARE(forgot->backButton()->text(), S("Back to sign in"));
    QVERIFY(forgot->backButton()->isVisible());
    QTest::mouseClick(forgot->backButton(), Qt::LeftButton);
    QTRY_COMPARE(nav()->depth(), 1);
    QVERIFY(login()->isVisible());
  }

  // The shop's and the owner's names start each word with a capital as they are typed.
  void newShopNamesTakeCapitals() {
    start();
    RegisterScreen* page = openRegister(false);
    QVERIFY(page);
    QTest::keyClicks(page->shopNameEdit(), S("shifa medical store"));
    QCOMPARE(page->shopNameEdit()->text(), S("Shifa Medical Store"));
    QTest::keyClicks(page->ownerEdit(), S("usman ali"));
    QCOMPARE(page->ownerEdit()->text(), S("Usman Ali"));
  }

  // A new shop's form opens in its first field, with or without the e-mail code step.
  void newShopFormStartsAtTheShopName_data() {
    QTest::addColumn<bool>("verify");
    QTest::newRow("with a code") << true;
    QTest::newRow("without a code") << false;
  }
  void newShopFormStartsAtTheShopName() {
    QFETCH(bool, verify);
    start();
    RegisterScreen* page = openRegister(verify);
    QVERIFY(page);
    runQueued();
    QTRY_COMPARE(app->focus(), static_cast<QWidget*>(page->shopNameEdit()));
    app->type(S("Shifa"));
    QCOMPARE(page->shopNameEdit()->text(), S("Shifa"));
  }

  // An address refused by its rule keeps the next keys in the address, whether Enter or the
  // button sent it.
  void refusedAddressKeepsTheKeys() {
    start();
    ForgotPasswordScreen* forgot = openForgot(S("sara@shop"));
    QVERIFY(forgot);
    QTRY_COMPARE(app->focus(), static_cast<QWidget*>(forgot->emailEdit()));
    app->key(Qt::Key_Return);
    QCOMPARE(forgot->fieldError(), S("Enter a valid email"));
    QCOMPARE(app->focus(), static_cast<QWidget*>(forgot->emailEdit()));
    QVERIFY(app->click(S("sendCodeButton")));
    QCOMPARE(forgot->fieldError(), S("Enter a valid email"));
    QCOMPARE(app->focus(), static_cast<QWidget*>(forgot->emailEdit()));
    app->type(S(".pk"));
    QCOMPARE(forgot->emailEdit()->text(), S("sara@shop.pk"));
    QVERIFY(fake().requestsTo(S("/auth/email-code")).isEmpty());
  }

  // A code too short, found when Enter in the last field sends the form, takes the next keys in
  // the code field, not in the password.
  void shortCodeKeepsTheKeys() {
    start();
    fake().addOwner(S("sara@shop.pk"), S("oldpass1"), S("Sara"), S("Shifa"));
    ResetPasswordScreen* reset = openReset(S("sara@shop.pk"));
    QVERIFY(reset);
    const QString code = fake().emailCode(S("sara@shop.pk"));
    QTRY_COMPARE(app->focus(), static_cast<QWidget*>(reset->codeEdit()));
    app->type(code.left(5));
    app->key(Qt::Key_Tab);
    QCOMPARE(app->focus(), static_cast<QWidget*>(reset->passwordField()->edit()));
    app->type(S("newpass1"));
    app->key(Qt::Key_Return);
    QCOMPARE(app->focus(), static_cast<QWidget*>(reset->confirmField()->edit()));
    app->type(S("newpass1"));
    app->key(Qt::Key_Return);
    QCOMPARE(reset->errorText(), S("Enter the 6-digit code from the email."));
    QCOMPARE(app->focus(), static_cast<QWidget*>(reset->codeEdit()));
    app->type(code.right(1));
    QCOMPARE(reset->codeEdit()->text(), code);
    QCOMPARE(reset->passwordField()->text(), S("newpass1"));
  }

  // Enter on a code not yet whole stays in it and says the code needs its digits, rather than
  // moving on in silence and taking the digits still to come into the password; the words go
  // once the digits are in, and Enter then goes on. The same on the new shop's code.
  void enterOnAShortCodeSaysSo_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<QSize>("size");
    QTest::newRow("reset, wide") << "reset" << QSize(1366, 820);
    QTest::newRow("reset, narrow") << "reset" << QSize(420, 600);
    QTest::newRow("new shop") << "register" << QSize(1366, 820);
  }
  void enterOnAShortCodeSaysSo() {
    QFETCH(QString, page);
    QFETCH(QSize, size);
    start(QString(), size);
    const QString words = S("Enter the 6-digit code from the email.");
    QLineEdit* code = nullptr;
    QLineEdit* next = nullptr;
    std::function<QString()> said;
    if (page == QLatin1String("reset")) {
      fake().addOwner(S("sara@shop.pk"), S("oldpass1"), S("Sara"), S("Shifa"));
      ResetPasswordScreen* reset = openReset(S("sara@shop.pk"));
      QVERIFY(reset);
      code = reset->codeEdit();
      next = reset->passwordField()->edit();
      said = [reset] { return reset->errorText(); };
    } else {
      RegisterScreen* reg = openRegister(true);
      QVERIFY(reg);
      fill(reg, S("sara@shop.pk"));
      QTest::mouseClick(reg->codeButton(), Qt::LeftButton);
      QTRY_COMPARE(reg->sentTo(), S("sara@shop.pk"));
      code = reg->codeEdit();
      next = reg->passwordField()->edit();
      said = [reg] { return reg->codeError(); };
    }
    const QString sent = fake().emailCode(S("sara@shop.pk"));
    code->setFocus(Qt::OtherFocusReason);
    QTRY_COMPARE(app->focus(), static_cast<QWidget*>(code));
    app->type(sent.left(3));
    app->key(Qt::Key_Return);
    QCOMPARE(app->focus(), static_cast<QWidget*>(code));
    QCOMPARE(said(), words);
    app->type(sent.mid(3));
    QCOMPARE(code->text(), sent);
    QCOMPARE(said(), QString());
    app->key(Qt::Key_Return);
    QCOMPARE(app->focus(), static_cast<QWidget*>(next));
    QVERIFY(fake().requestsTo(S("/auth/reset-password")).isEmpty());
  }

  // Words under an e-mail address go once it is corrected, not only at the next send.
  void aCorrectedAddressLosesItsWords_data() {
    QTest::addColumn<QString>("page");
    QTest::newRow("forgotten password") << "forgot";
    QTest::newRow("sign-in") << "login";
    QTest::newRow("new shop") << "register";
  }
  void aCorrectedAddressLosesItsWords() {
    QFETCH(QString, page);
    start();
    QLineEdit* email = nullptr;
    std::function<QString()> said;
    if (page == QLatin1String("forgot")) {
      ForgotPasswordScreen* forgot = openForgot(S("sara@shop"));
      QVERIFY(forgot);
      QVERIFY(app->click(S("sendCodeButton")));
      email = forgot->emailEdit();
      said = [forgot] { return forgot->fieldError(); };
    } else if (page == QLatin1String("login")) {
      QVERIFY2(app->fill(S("emailField"), S("sara@shop")), qPrintable(app->lastMiss()));
      QVERIFY2(app->fill(S("passwordField"), S("secret1")), qPrintable(app->lastMiss()));
      QVERIFY(app->click(S("signInButton")));
      email = login()->emailField()->edit();
      said = [this] { return login()->emailError(); };
    } else {
      RegisterScreen* reg = openRegister(false);
      QVERIFY(reg);
      fill(reg, S("sara@shop"));
      QTest::mouseClick(reg->submitButton(), Qt::LeftButton);
      email = reg->emailEdit();
      said = [reg] { return reg->emailError(); };
    }
    QTRY_COMPARE(said(), S("Enter a valid email"));
    email->setFocus(Qt::OtherFocusReason);
    email->end(false);
    QTest::keyClicks(email, S(".p"));
    QCOMPARE(said(), QString());
    // Roman Urdu's words go the same way.
    Lang::instance().set(S("ur")).waitForFinished();
    struct English {
      ~English() { Lang::instance().set(S("en")).waitForFinished(); }
    } back;
    email->setText(S("sara"));
    if (page == QLatin1String("forgot")) QVERIFY(app->click(S("sendCodeButton")));
    else if (page == QLatin1String("login")) QVERIFY(app->click(S("signInButton")));
    else QVERIFY(app->click(S("createShopSubmit")));
    QTRY_VERIFY(!said().isEmpty());
    email->end(false);
    QTest::keyClicks(email, S("@shop.pk"));
    QCOMPARE(said(), QString());
  }

  // A refused code takes the next keys in the code field, not in a button.
  void refusedResetKeepsTheCodeFocused() {
    start();
    ResetPasswordScreen* reset = openReset(S("sara@shop.pk"));
    QVERIFY(reset);
    QTest::keyClicks(reset->codeEdit(), S("123456"));
    QTest::keyClicks(reset->passwordField()->edit(), S("newpass1"));
    QTest::keyClicks(reset->confirmField()->edit(), S("newpass1"));
    QTest::mouseClick(reset->saveButton(), Qt::LeftButton);
    QTRY_VERIFY(!reset->errorText().isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(app->focus(), static_cast<QWidget*>(reset->codeEdit()), 10000);
  }

  // After a reset the sign-in screen holds the address, and only the new password is left to type.
  void resetLeadsBackToSignInWithTheAddress() {
    start();
    fake().addOwner(S("sara@shop.pk"), S("oldpass1"), S("Sara"), S("Shifa"));
    ForgotPasswordScreen* forgot = openForgot(QString());
    QVERIFY(forgot);
    QTest::keyClicks(forgot->emailEdit(), S("sara@shop.pk"));
    QTest::keyClick(forgot->emailEdit(), Qt::Key_Return);
    QTRY_VERIFY(qobject_cast<ResetPasswordScreen*>(nav()->top()));
    auto* reset = qobject_cast<ResetPasswordScreen*>(nav()->top());
    QTest::keyClicks(reset->codeEdit(), fake().emailCode(S("sara@shop.pk")));
    QTest::keyClicks(reset->passwordField()->edit(), S("newpass1"));
    QTest::keyClicks(reset->confirmField()->edit(), S("newpass1"));
    QTest::keyClick(reset->confirmField()->edit(), Qt::Key_Return);
    QTRY_COMPARE(nav()->depth(), 1);
    QCOMPARE(login()->emailField()->text(), S("sara@shop.pk"));
    QTRY_COMPARE_WITH_TIMEOUT(app->focus(), static_cast<QWidget*>(login()->passwordField()->edit()), 10000);
    app->type(S("newpass1"));
    app->key(Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(app->shell() && app->shell()->isVisible(), 15000);
  }

  void resendShowsTheOutcome() {
    start();
    ResetPasswordScreen* reset = openReset(S("sara@shop.pk"));
    QVERIFY(reset);
    QTest::mouseClick(reset->resendButton(), Qt::LeftButton);
    QTRY_COMPARE(reset->infoText(), S("A new code is on its way."));
    QCOMPARE(reset->notice()->tone(), Tone::ok);
    fake().queueReply(S("/auth/email-code"),
                      FakeService::Reply::error(429, S("Please wait before asking again."), S("CODE_WAIT")));
    QTRY_VERIFY(!reset->resendButton()->busy());
    QTest::mouseClick(reset->resendButton(), Qt::LeftButton);
    QTRY_COMPARE(reset->errorText(), S("Please wait before asking again."));
    QCOMPARE(reset->notice()->tone(), Tone::bad);
    QVERIFY(!reset->resendButton()->busy());
  }

  void pairsFollowTheFormWidth_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("sideBySide");
    QTest::newRow("500") << 500 << true;
    QTest::newRow("499") << 499 << false;
  }
  void pairsFollowTheFormWidth() {
    QFETCH(int, width);
    QFETCH(bool, sideBySide);
    start();
    RegisterScreen* page = openRegister(true);
    QVERIFY(page);
    for (QBoxLayout* lay : page->pairLayouts()) {
      QWidget* row = lay->parentWidget();
      row->resize(width, row->height());
      QCOMPARE(lay->direction() == QBoxLayout::LeftToRight, sideBySide);
    }
  }

  void nothingIsClipped() {
    start();
    QVERIFY(openRegister(true));
    QStringList faults = app->lookFaultsEverywhere();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    app->key(Qt::Key_Escape);
    QTRY_COMPARE(nav()->depth(), 1);
    QVERIFY(openReset(S("a.long.address.for.the.shop@example.com")));
    faults = app->lookFaultsEverywhere();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
  }
};

int main(int argc, char** argv) {
  SmallDisk::prepare(argc, argv);
  QApplication app(argc, argv);
  app.setAttribute(Qt::AA_Use96Dpi, true);
  TstAccountScreens test;
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&test, argc, argv);
}
#include "tst_account_screens.moc"
