#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

#include "core/futures.h"
#include "core/lang.h"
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
#include "support/clip_check.h"
#include "support/fake_service.h"
#include "support/future_wait.h"
#include "support/sign_in.h"
#include "support/temp_db.h"
#include "sync/sync_service.h"
#include "widgets/buttons/busy_button.h"
#include "widgets/dialogs/confirm_dialog.h"
#include "widgets/feedback/notice_box.h"
#include "widgets/feedback/toast_host.h"
#include "widgets/forms/code_field.h"
#include "widgets/forms/field_box.h"
#include "widgets/forms/password_field.h"
#include "widgets/forms/text_field.h"
#include "widgets/theme/app_theme.h"

namespace {
QString S(const char* s) { return QString::fromLatin1(s); }

ConfirmDialog* openConfirm() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<ConfirmDialog*>(w); d && d->isVisible()) return d;
  return nullptr;
}

QString toastText(QWidget* w) {
  ToastHost* host = ToastHost::of(w);
  return host && host->current() ? host->current()->text() : QString();
}

QStringList labelTexts(const QWidget* w) {
  QStringList out;
  for (const QLabel* l : w->findChildren<QLabel*>())
    if (l->isVisibleTo(w) && !l->text().isEmpty()) out << l->text();
  return out;
}

qint64 customers() {
  return onDb([](Db& db) { return db.scalar("SELECT COUNT(*) FROM customers").toLongLong(); });
}

const QString kOnlineMessage =
    S("This device has records of another shop. They will be removed from this device. Records already sent online "
      "are safe.");
const QString kOfflineMessage =
    S("This device has records of another shop that works offline. They were never sent online and exist only here. "
      "A backup file of them is saved in Documents > Calvora Backups first, then they are removed from this device.");
}  // namespace

class TstAccountScreens : public QObject {
  Q_OBJECT
  std::unique_ptr<FakeService> fake;
  std::unique_ptr<TempDb> db;
  std::unique_ptr<QTemporaryDir> home;
  std::unique_ptr<QWidget> window;
  Navigator* nav = nullptr;
  Session& session = Session::instance();

  void showPage(QWidget* page, int width = 1000, int height = 800) {
    window = std::make_unique<QWidget>();
    auto* lay = new QVBoxLayout(window.get());
    lay->setContentsMargins(0, 0, 0, 0);
    nav = new Navigator();
    lay->addWidget(nav);
    nav->push(new QLabel(S("sign-in")));
    nav->push(page);
    ToastHost::install(window.get());
    window->resize(width, height);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
  }

  RegisterScreen* openRegister(bool verify) {
    fake->setPublicConfig({{"email_verify", verify}});
    auto* page = new RegisterScreen();
    showPage(page);
    [&] { QTRY_VERIFY(page->codeStep() != RegisterScreen::CodeStep::undecided); }();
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
    QVERIFY(finish(session.restore()));
    QCOMPARE(session.setting(S("shop_mode")), mode);
  }

  QString backupFolder() const { return QDir(home->path()).filePath(S("Documents/Calvora Backups")); }

private slots:
  void initTestCase() {
    AppTheme::apply(*qApp);
    RemoteApi::setTimeouts({2000, 2000, 2000, 50});
  }

  void init() {
    fake = std::make_unique<FakeService>();
    QVERIFY(fake->start());
    qputenv("CALVORA_API_BASE", fake->base().toUtf8());
    // Backup files go to a folder of this test.
    home = std::make_unique<QTemporaryDir>();
    qputenv("HOME", home->path().toUtf8());
    qputenv("XDG_CONFIG_HOME", QDir(home->path()).filePath(S(".config")).toUtf8());
    db = std::make_unique<TempDb>();
    startSignedOut();
    SyncService::instance()._runOverride = [] { return Futures::done(); };
    SyncService::instance()._catalogOverride = [] { return Futures::done(); };
  }

  void cleanup() {
    if (ConfirmDialog* d = openConfirm()) d->reject();
    window.reset();
    nav = nullptr;
    // A profile refresh of this test's shop still under way would answer into the next test's
    // settings (its shop's working mode among them).
    QTRY_VERIFY_WITH_TIMEOUT(!session.refreshing(), 10000);
    endSession();
    runQueued();
    Lang::instance().set(S("en")).waitForFinished();
    db.reset();
    fake.reset();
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
    RegisterScreen* page = openRegister(true);
    page->emailEdit()->setText(S("sara@shop.pk"));
    fake->queueReply(S("/auth/email-code"), FakeService::Reply::error(429, message, S("CODE_WAIT")));
    QTest::mouseClick(page->codeButton(), Qt::LeftButton);
    QTRY_COMPARE(page->codeButton()->text(), S("Resend in %1s").arg(seconds));
    QVERIFY(!page->codeButton()->isEnabled());
    QCOMPARE(page->formMessage(), message);
    QTRY_COMPARE(page->codeButton()->text(), S("Resend in %1s").arg(seconds - 1));
    // The same address in capitals is still the address the code went to.
    page->emailEdit()->setText(S("SARA@Shop.PK "));
    QCOMPARE(page->secondsLeft(), seconds - 1);
    QCOMPARE(page->codeButton()->text(), S("Resend in %1s").arg(seconds - 1));
    // Another address may have a code at once.
    page->emailEdit()->setText(S("sara2@shop.pk"));
    QCOMPARE(page->codeButton()->text(), S("Get code"));
    QVERIFY(page->codeButton()->isEnabled());
  }

  void codeStepGuardsTheSubmit() {
    RegisterScreen* page = openRegister(true);
    fill(page, S("sara@shop.pk"));
    QVERIFY(page->codeRow()->isVisible());
    QVERIFY(!page->submitButton()->isEnabled());
    QTest::mouseClick(page->codeButton(), Qt::LeftButton);
    QTRY_COMPARE(page->sentTo(), S("sara@shop.pk"));
    QCOMPARE(page->codeButton()->text(), S("Resend in 60s"));
    QCOMPARE(toastText(page), S("Code sent. Check your inbox and spam folder."));
    QTest::keyClicks(page->codeEdit(), fake->emailCode(S("sara@shop.pk")).left(5));
    QVERIFY(!page->submitButton()->isEnabled());
    QVERIFY(page->codeNeededLine()->isVisible());
    QTest::keyClicks(page->codeEdit(), fake->emailCode(S("sara@shop.pk")).right(1));
    QVERIFY(page->submitButton()->isEnabled());
    QVERIFY(!page->codeNeededLine()->isVisible());
  }

  void registersAnOfflineShop() {
    RegisterScreen* page = openRegister(false);
    QVERIFY(!page->codeRow()->isVisible());
    QCOMPARE(page->emailBox()->hintLabel()->text(), S("You sign in with this email"));
    fill(page, S("Sara@Shop.pk"));
    QTest::mouseClick(page->offlineCard(), Qt::LeftButton);
    QCOMPARE(page->mode(), S("offline"));
    QTest::mouseClick(page->submitButton(), Qt::LeftButton);
    QTRY_VERIFY(session.signedIn());
    const QVariantMap body = fake->requestsTo(S("/auth/signup")).last().jsonMap();
    QVERIFY(!body.contains(S("email_code")));
    QCOMPARE(body.value(S("email")).toString(), S("Sara@Shop.pk"));
    QCOMPARE(session.mode(), S("offline"));
    QTRY_COMPARE(session.setting(S("shop_mode")), S("offline"));
    QCOMPARE(session.shopName(), S("Al Shifa Pharmacy"));
    // Signing out keeps the shop's mode; signing in again opens the same shop.
    QVERIFY(finish(session.signOut()));
    QCOMPARE(session.setting(S("shop_mode")), S("offline"));
    QVERIFY(finish(session.signIn(S("sara@shop.pk"), S("secret1"))));
    QVERIFY(session.signedIn());
  }

  void refusedCodeGoesUnderTheField() {
    RegisterScreen* page = openRegister(true);
    fill(page, S("sara@shop.pk"));
    QTest::mouseClick(page->codeButton(), Qt::LeftButton);
    QTRY_COMPARE(page->sentTo(), S("sara@shop.pk"));
    QTest::keyClicks(page->codeEdit(), S("000000") == fake->emailCode(S("sara@shop.pk")) ? S("111111") : S("000000"));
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
    QTest::newRow("online") << "online" << kOnlineMessage;
    QTest::newRow("offline") << "offline" << kOfflineMessage;
    QTest::newRow("unknown counts as offline") << "" << kOfflineMessage;
  }
  void newShopHereFollowsTheMode() {
    QFETCH(QString, mode);
    QFETCH(QString, message);
    holdOldShop(mode);
    RegisterScreen* page = openRegister(false);
    fill(page, S("new@shop.pk"));
    QTest::mouseClick(page->submitButton(), Qt::LeftButton);
    QTRY_VERIFY(openConfirm());
    QVERIFY(labelTexts(openConfirm()).contains(S("Start a new shop here?")));
    QVERIFY(labelTexts(openConfirm()).contains(message));
    QTest::mouseClick(openConfirm()->confirmButton(), Qt::LeftButton);
    QTRY_VERIFY(session.signedIn());
    QCOMPARE(customers(), 0);
    // The backup file holds the records that were removed.
    const QStringList files = QDir(backupFolder()).entryList({S("*.json")}, QDir::Files);
    QCOMPARE(files.size(), 1);
    QFile f(QDir(backupFolder()).filePath(files.first()));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.readAll().contains("Kept Customer"));
  }

  void failedBackupKeepsTheRecords() {
    holdOldShop(S("offline"));
    // A file where the documents folder belongs: no backup can be made there.
    QFile blocker(QDir(home->path()).filePath(S("Documents")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    showPage(new QLabel(S("login")));
    QFuture<bool> answer = confirmSwitch(nav->top(), S("New Shop"));
    QTRY_VERIFY(openConfirm());
    QVERIFY(labelTexts(openConfirm()).contains(S("Use New Shop on this device?")));
    QTest::mouseClick(openConfirm()->confirmButton(), Qt::LeftButton);
    QVERIFY(finish(answer));
    QCOMPARE(answer.result(), false);
    QVERIFY(toastText(nav).startsWith(S("Could not save the backup file: ")));
    QCOMPARE(customers(), 1);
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
    holdOldShop(S("online"));
    RegisterScreen* page = openRegister(codeStep);
    fill(page, S("new@shop.pk"));
    if (codeStep) {
      QTest::mouseClick(page->codeButton(), Qt::LeftButton);
      QTRY_COMPARE(page->sentTo(), S("new@shop.pk"));
      QTest::keyClicks(page->codeEdit(), fake->emailCode(S("new@shop.pk")));
    }
    QTest::mouseClick(page->submitButton(), Qt::LeftButton);
    QTRY_VERIFY(openConfirm());
    QTest::mouseClick(openConfirm()->cancelButton(), Qt::LeftButton);
    QTRY_VERIFY(!page->busy());
    runQueued();
    QCOMPARE(fake->requestsTo(S("/auth/signup")).isEmpty(), !signUpSent);
    QCOMPARE(page->formMessage(), message);
    QVERIFY(!session.signedIn());
    QCOMPARE(customers(), 1);
    QCOMPARE(session.setting(S("shop_id")), S("old-shop"));
    QVERIFY(!QDir(backupFolder()).exists());
  }

  // An address the service refuses never reaches the question about this device's records.
  void takenAddressAsksNothing() {
    holdOldShop(S("offline"));
    fake->addOwner(S("taken@shop.pk"), S("secret1"), S("Sara"), S("Shifa"));
    RegisterScreen* page = openRegister(false);
    fill(page, S("taken@shop.pk"));
    bool asked = false;
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&asked] {
      if (ConfirmDialog* d = openConfirm()) {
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
    holdOldShop(S("online"));
    RegisterScreen* page = openRegister(true);
    fill(page, S("new@shop.pk"));
    QTest::keyClicks(page->codeEdit(), S("123456"));
    QTest::mouseClick(page->submitButton(), Qt::LeftButton);
    QCOMPARE(page->codeError(), S("Click Get code, then enter the 6 digits from the email"));
    QVERIFY(!openConfirm());
    QVERIFY(fake->requestsTo(S("/auth/signup")).isEmpty());
  }

  void resetSetsANewPassword() {
    fake->addOwner(S("sara@shop.pk"), S("oldpass1"), S("Sara"), S("Shifa"));
    auto* forgot = new ForgotPasswordScreen(S("sara@shop.pk"));
    showPage(forgot);
    QTest::mouseClick(window->findChild<BusyButton*>(S("sendCodeButton")), Qt::LeftButton);
    QTRY_VERIFY(qobject_cast<ResetPasswordScreen*>(nav->top()));
    QCOMPARE(nav->depth(), 2);  // in place of the forgot page
    auto* reset = qobject_cast<ResetPasswordScreen*>(nav->top());
    QCOMPARE(reset->infoText(), S("If sara@shop.pk has an account, we sent a 6-digit code to it."));
    const QString code = fake->emailCode(S("sara@shop.pk"));
    QCOMPARE(code.size(), 6);

    // Five digits: the code's message comes before any password message, and nothing is sent.
    QTest::keyClicks(reset->codeEdit(), code.left(5));
    QTest::mouseClick(reset->saveButton(), Qt::LeftButton);
    QCOMPARE(reset->errorText(), S("Enter the 6-digit code from the email."));
    QCOMPARE(reset->notice()->tone(), Tone::bad);
    QCOMPARE(reset->passwordField()->error(), QString());
    QVERIFY(fake->requestsTo(S("/auth/reset-password")).isEmpty());

    QTest::keyClicks(reset->codeEdit(), code.right(1));
    QTest::keyClicks(reset->passwordField()->edit(), S("newpass1"));
    QTest::keyClicks(reset->confirmField()->edit(), S("newpass1"));
    QTest::keyClick(reset->confirmField()->edit(), Qt::Key_Return);
    QTRY_COMPARE(nav->depth(), 1);
    QCOMPARE(toastText(nav), S("Password changed. Please sign in."));
    QVERIFY(finish(session.signIn(S("sara@shop.pk"), S("newpass1"))));
    QVERIFY(session.signedIn());
  }

  // A refused request leaves the focus in the address, so a correction goes straight in; the
  // page has its way back to the sign-in.
  void forgotKeepsTheAddressFocusedAndGoesBack() {
    auto* forgot = new ForgotPasswordScreen(S("sara@shop.pk"));
    showPage(forgot);
    fake->queueReply(S("/auth/email-code"), FakeService::Reply::error(500, S("The server had a problem."), S("error")));
    QTest::mouseClick(window->findChild<BusyButton*>(S("sendCodeButton")), Qt::LeftButton);
    QTRY_VERIFY(!forgot->errorText().isEmpty());
    QTRY_COMPARE(QApplication::focusWidget(), forgot->emailEdit());
    QTest::keyClicks(QApplication::focusWidget(), S("x"));
    QCOMPARE(forgot->emailEdit()->text(), S("sara@shop.pkx"));
    QCOMPARE(forgot->backButton()->text(), S("Back to sign in"));
    QVERIFY(forgot->backButton()->isVisible());
    QTest::mouseClick(forgot->backButton(), Qt::LeftButton);
    QCOMPARE(nav->depth(), 1);
  }

  // A refused code takes the next keys in the code field, not in a button.
  void refusedResetKeepsTheCodeFocused() {
    auto* reset = new ResetPasswordScreen(S("sara@shop.pk"));
    showPage(reset);
    QTest::keyClicks(reset->codeEdit(), S("123456"));
    QTest::keyClicks(reset->passwordField()->edit(), S("newpass1"));
    QTest::keyClicks(reset->confirmField()->edit(), S("newpass1"));
    QTest::mouseClick(reset->saveButton(), Qt::LeftButton);
    QTRY_VERIFY(!reset->errorText().isEmpty());
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(reset->codeEdit()));
  }

  // After a reset the sign-in screen holds the address, and only the new password is left to type.
  void resetLeadsBackToSignInWithTheAddress() {
    fake->addOwner(S("sara@shop.pk"), S("oldpass1"), S("Sara"), S("Shifa"));
    window = std::make_unique<QWidget>();
    auto* lay = new QVBoxLayout(window.get());
    lay->setContentsMargins(0, 0, 0, 0);
    nav = new Navigator();
    lay->addWidget(nav);
    auto* login = new LoginScreen();
    nav->push(login);
    ToastHost::install(window.get());
    window->resize(1000, 800);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QTest::mouseClick(window->findChild<QPushButton*>(S("forgotPasswordButton")), Qt::LeftButton);
    auto* forgot = qobject_cast<ForgotPasswordScreen*>(nav->top());
    QVERIFY(forgot);
    QTest::keyClicks(forgot->emailEdit(), S("sara@shop.pk"));
    QTest::keyClick(forgot->emailEdit(), Qt::Key_Return);
    QTRY_VERIFY(qobject_cast<ResetPasswordScreen*>(nav->top()));
    auto* reset = qobject_cast<ResetPasswordScreen*>(nav->top());
    QTest::keyClicks(reset->codeEdit(), fake->emailCode(S("sara@shop.pk")));
    QTest::keyClicks(reset->passwordField()->edit(), S("newpass1"));
    QTest::keyClicks(reset->confirmField()->edit(), S("newpass1"));
    QTest::keyClick(reset->confirmField()->edit(), Qt::Key_Return);
    QTRY_COMPARE(nav->depth(), 1);
    QCOMPARE(login->emailField()->text(), S("sara@shop.pk"));
    QTRY_COMPARE(QApplication::focusWidget(), login->findChild<PasswordField*>(S("passwordField"))->edit());
  }

  void resendShowsTheOutcome() {
    auto* reset = new ResetPasswordScreen(S("sara@shop.pk"));
    showPage(reset);
    QTest::mouseClick(reset->resendButton(), Qt::LeftButton);
    QTRY_COMPARE(reset->infoText(), S("A new code is on its way."));
    QCOMPARE(reset->notice()->tone(), Tone::ok);
    fake->queueReply(S("/auth/email-code"),
                     FakeService::Reply::error(429, S("Please wait before asking again."), S("CODE_WAIT")));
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
    RegisterScreen* page = openRegister(true);
    for (QBoxLayout* lay : page->pairLayouts()) {
      QWidget* row = lay->parentWidget();
      row->resize(width, row->height());
      QCOMPARE(lay->direction() == QBoxLayout::LeftToRight, sideBySide);
    }
  }

  void nothingIsClipped() {
    openRegister(true);
    window->setObjectName(S("register"));
    CHECK_NO_CLIPPED_TEXT(window.get());
    nav->push(new ResetPasswordScreen(S("a.long.address.for.the.shop@example.com")));
    window->setObjectName(S("reset"));
    CHECK_NO_CLIPPED_TEXT(window.get());
  }
};

QTEST_MAIN(TstAccountScreens)
#include "tst_account_screens.moc"
