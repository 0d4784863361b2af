/*
 * Runs the whole program in an AppWindow against a fake service and checks the settings page,
 * account deletion, the roles matrix, the team list with its sheet, and the low-stock level. A
 * test signs in with signInAs, which builds the window and waits for the first sync, prepares the
 * service or the local database, opens a page and then works it with clicks and keys. Results are
 * read from three sides: the widgets, the requests the service received, and the database or
 * stored settings. Session and language are shared by the whole process, so tests that switch the
 * language set it back.
 */
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QTemporaryDir>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTest>
#include <QScrollBar>
#include <QScrollArea>
#include <memory>

#include "core/clock.h"
#include "core/fmt.h"
#include "core/futures.h"
#include "core/lang.h"
#include "core/perms.h"
#include "data/repo/settings.h"
#include "net/remote_api.h"
#include "screens/shared/choice_card.h"
#include "screens/shared/delete_account_dialog.h"
#include "widgets/feedback/toast.h"
#include "screens/shared/password_form.h"
#include "screens/root/navigator.h"
#include "screens/settings/low_stock_level.h"
#include "screens/settings/roles_screen.h"
#include "screens/settings/settings_screen.h"
#include "screens/settings/shop_form.h"
#include "screens/settings/staff_screen.h"
#include "screens/settings/staff_sheet.h"
#include "screens/shell/app_drawer.h"
#include "screens/shell/home_shell.h"
#include "services/api_client.h"
#include "services/session.h"
#include "support/app_window.h"
#include "support/fake_service.h"
#include "support/future_wait.h"
#include "support/language_check.h"
#include "support/look_check.h"
#include "support/shown_texts.h"
#include "support/seed.h"
#include "sync/sync_service.h"
#include "widgets/buttons/busy_button.h"
#include "widgets/buttons/menu_button.h"
#include "widgets/dialogs/confirm_dialog.h"
#include "widgets/dialogs/sheet_dialog.h"
#include "widgets/feedback/async_view.h"
#include "widgets/feedback/empty_state.h"
#include "widgets/feedback/notice_box.h"
#include "widgets/forms/field_box.h"
#include "widgets/forms/password_field.h"
#include "widgets/text/elide_label.h"
#include "widgets/theme/app_theme.h"
#include "widgets/tiles/info_row.h"

namespace {
// Latin-1 only: text with other characters, such as the direction mark U+202E, is built with
// fromUtf16 or fromUtf8 instead.
QString S(const char* s) { return QString::fromLatin1(s); }

// The table name is joined into the SQL as it stands, because a table cannot be a bound parameter.
// Pass a literal name.
qint64 count(const char* table) {
  return onDb([table](Db& db) { return db.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + S(table)).toLongLong(); });
}

// A QSet has no fixed order, so sets are sorted before they are compared with a list. A dot sorts
// before a letter, which puts "sale.price" ahead of "sales" in the expected lists.
QStringList sorted(const QSet<QString>& set) {
  QStringList l(set.begin(), set.end());
  l.sort();
  return l;
}

const QString kPassword = AppWindow::kPassword;
}  // namespace

class TstSettingsScreens : public QObject {
  Q_OBJECT
  std::unique_ptr<AppWindow> app;
  // Stands in for the user's home, so backup files land in a folder that goes away with the test.
  std::unique_ptr<QTemporaryDir> home;
  Session& session = Session::instance();

  FakeService& fake() { return app->service(); }
  QString shopId() const { return app->shopId(); }

  // The program signed in as the owner of a shop of this working mode, or as a staff member of
  // this role (with these rights in place of the role's own, when given).
  void signInAs(const QString& role, const QString& mode = S("offline"), const QStringList& rights = {}) {
    // The QVERIFY macros return from this helper only, not from the test that called it: a failed
    // sign-in is recorded while the test runs on. Nothing that goes through app, such as fake() or
    // shopId(), works before this line.
    app = std::make_unique<AppWindow>(QSize(1366, 820), mode);
    QString email = AppWindow::kOwnerEmail;
    if (role != QLatin1String("owner")) {
      email = role + S("@shifa.pk");
      app->addStaff(email, role, rights);
    }
    QVERIFY2(app->signIn(email), qPrintable(app->lastMiss()));
    QCOMPARE(session.role(), role);
    // Waits for the sync that follows the sign-in, so it does not run into what the test does
    // next.
    QVERIFY(app->waitForSync());
  }

  // Puts the person straight into the fake service, without a request. Call it after signInAs,
  // which makes the service, and before the team page opens, since the page shows the list it
  // fetched. The email's first part is the name in small letters, which later lookups rely on.
  void addStaff(const QString& name, const QString& role, bool active = true) {
    FakeService::User u;
    u.email = name.toLower() + S("@shifa.pk");
    u.password = kPassword;
    u.name = name;
    u.role = role;
    u.shopId = shopId();
    u.active = active;
    fake().addUser(u);
  }

  template <typename T>
  T* openPage(PageId id) {
    // The check sits in a lambda because QVERIFY2 contains a plain return, which does not compile
    // in a function that returns a pointer. On failure the test is marked failed and null is
    // returned.
    auto* page = app->open<T>(id);
    [&] { QVERIFY2(page, qPrintable(app->lastMiss())); }();
    return page;
  }

  // Null when no dialog comes up, so callers check the pointer before using it.
  DeleteAccountDialog* openDeletion(SettingsScreen* page) {
    QTest::mouseClick(page->deleteButton(), Qt::LeftButton);
    return app->waitForDialog<DeleteAccountDialog>();
  }

  // The sheet the team page opened, once it shows.
  StaffSheet* staffSheet() {
    // Polls for up to 15 seconds. The result of the wait is dropped because the pointer says the
    // same: it is still null when no sheet came.
    StaffSheet* sheet = nullptr;
    (void)QTest::qWaitFor([&] { return (sheet = app->sheetContent<StaffSheet>()) != nullptr; }, 15000);
    return sheet;
  }

  // Built from the temporary home. The folder need not exist: listing it then gives no files,
  // which is what a staff member's deletion expects.
  QString backupFolder() const { return QDir(home->path()).filePath(S("Documents/Calvora Backups")); }

  // The backup files saved, each whole.
  QStringList backups() const {
    // Holds the text of each file that can be opened, so the length of the list is also the number
    // of backups.
    QStringList texts;
    const QDir folder(backupFolder());
    for (const QString& name : folder.entryList({S("*.json")}, QDir::Files)) {
      QFile f(folder.filePath(name));
      if (f.open(QIODevice::ReadOnly)) texts << QString::fromUtf8(f.readAll());
    }
    return texts;
  }

  // Asks the owner's deletion with the right password and word.
  void askDeletion(DeleteAccountDialog* d) {
    QTest::keyClicks(d->passwordField()->edit(), kPassword);
    QTest::keyClicks(d->confirmEdit(), S("DELETE"));
    QTest::mouseClick(d->deleteButton(), Qt::LeftButton);
  }

private slots:
  void init() {
    // Backup files go to a folder of this test.
    home = std::make_unique<QTemporaryDir>();
    // Set before any window exists, since signInAs runs in the test body after init. A window made
    // earlier could have looked up the real home.
    qputenv("HOME", home->path().toUtf8());
    // On Linux, QStandardPaths takes the Documents folder from user-dirs.dirs in this directory.
    // An empty one leaves the default, Documents under HOME.
    qputenv("XDG_CONFIG_HOME", QDir(home->path()).filePath(S(".config")).toUtf8());
  }

  void cleanup() {
    // The window goes first, while the home folder still exists. Left to the destructor it would
    // be the other way round, as members are destroyed in reverse order of declaration.
    app.reset();
    home.reset();
  }

  // --- the settings page ------------------------------------------------------------------------

  void pageFollowsTheRole_data() {
    // A manager edits the shop's profile as the owner does, but deletes only the own login; that
    // is why the two columns do not go together.
    QTest::addColumn<QString>("role");
    QTest::addColumn<bool>("manages");
    QTest::addColumn<QString>("deleteLabel");
    QTest::newRow("owner") << "owner" << true << "Delete shop account";
    QTest::newRow("manager") << "manager" << true << "Delete my login";
    QTest::newRow("cashier") << "cashier" << false << "Delete my login";
  }
  void pageFollowsTheRole() {
    QFETCH(QString, role);
    QFETCH(bool, manages);
    QFETCH(QString, deleteLabel);
    signInAs(role);
    auto* page = openPage<SettingsScreen>(PageId::settings);
    // The form may be null for a role that only reads, so the pointer is tested before its
    // visibility.
    QCOMPARE(page->shopForm() && page->shopForm()->isVisible(), manages);
    QCOMPARE(page->shopView()->isVisible(), !manages);
    QCOMPARE(page->lowStockSection()->isVisible(), manages);
    QCOMPARE(page->deleteButton()->text(), deleteLabel);
    QCOMPARE(page->row(S("Working mode"))->valueLabel()->text(), S("Offline (this device only)"));
  }

  // A cashier sees the profile as plain rows, with a dash for a value that is not filled in. The
  // test then changes the role on the service and refreshes the profile, to see that the page
  // already open swaps its rows for the form.
  void readOnlyViewShowsBlanks() {
    signInAs(S("cashier"));
    auto* page = openPage<SettingsScreen>(PageId::settings);
    QCOMPARE(page->row(S("Shop name"))->valueLabel()->text(), S("Shifa"));
    QCOMPARE(page->row(S("Phone"))->valueLabel()->text(), S("-"));
    QCOMPARE(page->row(S("Address"))->valueLabel()->text(), S("-"));
    QCOMPARE(page->row(S("Currency"))->valueLabel()->text(), S("Rs"));
    QCOMPARE(page->row(S("Sales tax"))->valueLabel()->text(), S("0.0%"));
    QCOMPARE(page->row(S("Expiry alert"))->valueLabel()->text(), S("60 days before expiry"));
    QCOMPARE(page->row(S("Role"))->valueLabel()->text(), S("Cashier"));
    // One decimal place is shown even for whole numbers, as the 0.0% above, and 7.5 reads 7.5%.
    QCOMPARE(SettingsScreen::taxShown(7.5), S("7.5%"));
    // The alert's words are the program's, in the shop's language.
    Lang::instance().set(S("ur")).waitForFinished();
    QTRY_COMPARE(page->row(S("Expiry alert"))->valueLabel()->text(), S("Expiry se 60 din pehle"));
    Lang::instance().set(S("en")).waitForFinished();
    // A role changed by the owner reaches the page with the next profile refresh, which swaps
    // the view for the form at once.
    fake().user(S("cashier@shifa.pk"))->role = S("manager");
    QVERIFY(finish(session.refreshProfile()));
    QTRY_VERIFY(page->shopForm() && page->shopForm()->isVisible());
    QVERIFY(!page->shopView()->isVisible());
  }

  // Fills each field with stray spaces and compares what is stored. The names lose spaces at the
  // ends and repeated ones inside, so "  Al   Shifa  Pharmacy " becomes "Al Shifa Pharmacy". The
  // address is only trimmed and keeps the two spaces in "Main  Road". The tax 7.50 is stored as
  // 7.5.
  void shopProfileIsStoredClean() {
    signInAs(S("owner"));
    auto* page = openPage<SettingsScreen>(PageId::settings);
    ShopForm* form = page->shopForm();
    form->nameEdit()->setText(S("  Al   Shifa  Pharmacy "));
    form->ownerEdit()->setText(S(" Sara   Khan "));
    form->phoneEdit()->setText(S(" 0300 1234567 "));
    form->addressEdit()->setPlainText(S("  Main  Road  "));
    form->currencyEdit()->setText(S(" PKR "));
    form->taxEdit()->setText(S("7.50"));
    form->alertEdit()->setText(S("30"));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    QTRY_COMPARE(app->toastText(), S("Shop profile saved on this device."));
    // Read from the database itself, so the check does not rest on what the form or the session
    // holds in memory.
    const Settings stored = onDb([](Db&) { return Repo::getSettings(); });
    QCOMPARE(stored.value(S("shop_name")), S("Al Shifa Pharmacy"));
    QCOMPARE(stored.value(S("owner_name")), S("Sara Khan"));
    QCOMPARE(stored.value(S("phone")), S("0300 1234567"));
    QCOMPARE(stored.value(S("address")), S("Main  Road"));
    QCOMPARE(stored.value(S("currency")), S("PKR"));
    QCOMPARE(stored.value(S("tax_percent")), S("7.5"));
    QCOMPARE(stored.value(S("expiry_alert_days")), S("30"));
    // The time of the change is stored along with the profile.
    QVERIFY(!stored.value(S("profile_at")).isEmpty());
    // The fields show what was saved, not what was typed before it was cleaned.
    QCOMPARE(form->nameEdit()->text(), S("Al Shifa Pharmacy"));
    QCOMPARE(form->ownerEdit()->text(), S("Sara Khan"));
    QCOMPARE(form->phoneEdit()->text(), S("0300 1234567"));
    QCOMPARE(form->addressEdit()->toPlainText(), S("Main  Road"));
    QCOMPARE(form->currencyEdit()->text(), S("PKR"));
    QCOMPARE(form->taxEdit()->text(), S("7.5"));
    // Zeros at the end of the tax are dropped: 5.0 gives "5", not "5.0", while 12.25 keeps both
    // decimals.
    QCOMPARE(ShopForm::_taxText(5.0), S("5"));
    QCOMPARE(ShopForm::_taxText(12.25), S("12.25"));
  }

  // Every field the profile cannot be saved without says so in its label, as on every form; the
  // address and the receipt note may stay empty. The same after a switch to Roman Urdu.
  void requiredFieldsAreMarked() {
    signInAs(S("owner"));
    auto* page = openPage<SettingsScreen>(PageId::settings);
    ShopForm* form = page->shopForm();
    // A lambda rather than a list, so the labels are read anew after the language changes.
    const auto labels = [form] {
      QStringList out;
      for (const char* key : {"shop_name", "owner_name", "phone", "address", "currency", "tax_percent",
                              "expiry_alert_days", "receipt_note"})
        out << form->box(S(key))->labelLabel()->text();
      return out;
    };
    QCOMPARE(labels(), (QStringList{"Shop name *", "Owner name *", "Phone (on receipts) *", "Address (on receipts)",
                                    "Currency *", "Sales tax % *", "Expiry alert (days) *", "Receipt note"}));
    Lang::instance().set(S("ur")).waitForFinished();
    // Sets the language back when the test function ends, also when a failed check returns early.
    struct English {
      ~English() { Lang::instance().set(S("en")).waitForFinished(); }
    } back;
    QTRY_COMPARE(labels().at(2), ::tr("Phone (on receipts)") + S(" *"));
    // Needed beside the line above: if the text had no translation, both sides there would be the
    // same English words and the comparison would pass.
    QVERIFY(labels().at(2) != S("Phone (on receipts) *"));
    QVERIFY(!labels().at(3).endsWith(S("*")));
  }

  // A shop name with characters that steer the writing direction shows without them in its
  // field, and a save that leaves it as shown keeps it as stored.
  void aStoredNameShowsWithoutDirectionControls() {
    signInAs(S("owner"));
    // U+202E, the right-to-left override, has no width but turns the direction of the text after
    // it.
    const QString name = QString::fromUtf16(u"Shifa \u202Ekhana");
    // Stored through the session and not through the form, as a name that came from elsewhere
    // would be.
    QVERIFY(finish(session.saveSettings({{S("shop_name"), name}})));
    auto* page = openPage<SettingsScreen>(PageId::settings);
    ShopForm* form = page->shopForm();
    QCOMPARE(form->nameEdit()->text(), S("Shifa khana"));
    // Only the phone is edited. The name field shows the text without the control character, and
    // writing that back would change the stored name although nobody touched it.
    form->phoneEdit()->setText(S("0300 1234567"));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    QTRY_COMPARE(app->toastText(), S("Shop profile saved on this device."));
    const Settings stored = onDb([](Db&) { return Repo::getSettings(); });
    QCOMPARE(stored.value(S("shop_name")), name);
    QCOMPARE(stored.value(S("phone")), S("0300 1234567"));
  }

  // An empty message means the value is saved. The rows stand on both sides of the limits: tax 50
  // passes and 50.01 does not, 7 and 365 days pass while 6 and 366 do not. A lone point can be
  // typed but is no number, and a currency of spaces counts as none.
  void shopProfileRefuses_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::newRow("tax 50.01") << "tax_percent" << "50.01" << "Enter 0 to 50";
    QTest::newRow("tax point") << "tax_percent" << "." << "Enter 0 to 50";
    QTest::newRow("tax 50") << "tax_percent" << "50" << "";
    QTest::newRow("6 days") << "expiry_alert_days" << "6" << "Enter 7 to 365";
    QTest::newRow("366 days") << "expiry_alert_days" << "366" << "Enter 7 to 365";
    QTest::newRow("7 days") << "expiry_alert_days" << "7" << "";
    QTest::newRow("365 days") << "expiry_alert_days" << "365" << "";
    QTest::newRow("no currency") << "currency" << "  " << "Enter a currency, like Rs";
  }
  void shopProfileRefuses() {
    QFETCH(QString, key);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    signInAs(S("owner"));
    // The owner's name and the phone are required too. With them filled in, the field under test
    // is the only one that can stop the save.
    QVERIFY(finish(session.saveSettings({{S("owner_name"), S("Sara Khan")}, {S("phone"), S("0300 1234567")}})));
    auto* page = openPage<SettingsScreen>(PageId::settings);
    ShopForm* form = page->shopForm();
    // Works for the keys in the table, whose inputs are single-line. The address is a multi-line
    // field, for which this cast gives null.
    auto* edit = qobject_cast<QLineEdit*>(form->box(key)->input());
    edit->setText(typed);
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    QCOMPARE(form->box(key)->error(), message);
    if (message.isEmpty()) QTRY_COMPARE(app->toastText(), S("Shop profile saved on this device."));
    else QCOMPARE(app->toastText(), QString());
  }

  // Goes through the form's refusals in turn: nothing filled in, then a new password of 5
  // characters with a different repeat. These are found on the device, so no request has gone out
  // by then. A valid change sent with Return empties the form, and this device stays signed in
  // although others are signed out.
  void passwordChanges() {
    signInAs(S("cashier"), S("online"));
    auto* page = openPage<SettingsScreen>(PageId::settings);
    PasswordForm* form = page->passwordForm();
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    QCOMPARE(form->currentField()->error(), S("Enter your current password"));
    QTest::keyClicks(form->currentField()->edit(), kPassword);
    QTest::keyClicks(form->newField()->edit(), S("short"));
    QTest::keyClicks(form->confirmField()->edit(), S("other"));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    QCOMPARE(form->newField()->error(), S("At least 6 characters"));
    QCOMPARE(form->confirmField()->error(), S("Passwords do not match"));
    QVERIFY(fake().requestsTo(S("/auth/password")).isEmpty());
    // setText replaces the refused text; keyClicks would add to the end of it.
    form->newField()->edit()->setText(S("better1"));
    form->confirmField()->edit()->setText(S("better1"));
    QTest::keyClick(form->confirmField()->edit(), Qt::Key_Return);
    QTRY_COMPARE(app->toastText(), S("Password changed. Other devices are signed out."));
    QCOMPARE(form->currentField()->text(), QString());
    QCOMPARE(fake().user(S("cashier@shifa.pk"))->password, S("better1"));
    QVERIFY(session.signedIn());
  }

  // The form itself finds nothing wrong here, so the refusal comes from the service. The new
  // password stays in its field and the button is free again, so only the current one has to be
  // typed anew.
  void wrongPasswordIsShown() {
    signInAs(S("cashier"), S("online"));
    auto* page = openPage<SettingsScreen>(PageId::settings);
    PasswordForm* form = page->passwordForm();
    QTest::keyClicks(form->currentField()->edit(), S("wrong12"));
    QTest::keyClicks(form->newField()->edit(), S("better1"));
    QTest::keyClicks(form->confirmField()->edit(), S("better1"));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    QTRY_COMPARE(app->toastText(), S("Your current password is wrong."));
    QCOMPARE(form->newField()->text(), S("better1"));
    QVERIFY(!form->saveButton()->busy());
  }

  // --- deletion ---------------------------------------------------------------------------------

  void deleteAsksForTheWord_data() {
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("error");
    QTest::newRow("no password") << "" << "DELETE" << "Enter your password.";
    QTest::newRow("lower case") << kPassword << "delete" << "Type DELETE to confirm.";
    QTest::newRow("letter missing") << kPassword << "DELET" << "Type DELETE to confirm.";
    QTest::newRow("wrong password") << "nope123" << "DELETE" << "Wrong password.";
    QTest::newRow("spaces around") << kPassword << " DELETE " << "";
  }
  void deleteAsksForTheWord() {
    QFETCH(QString, password);
    QFETCH(QString, word);
    QFETCH(QString, error);
    signInAs(S("cashier"), S("online"));
    auto* page = openPage<SettingsScreen>(PageId::settings);
    DeleteAccountDialog* d = openDeletion(page);
    QVERIFY(d);
    QCOMPARE(d->messageLabel()->text(), S("You will not be able to sign in again."));
    QTest::keyClicks(d->passwordField()->edit(), password);
    QTest::keyClicks(d->confirmEdit(), word);
    QTest::mouseClick(d->deleteButton(), Qt::LeftButton);
    if (error.isEmpty()) {
      QTRY_VERIFY(!session.signedIn());
      // Typed as " DELETE ", sent without the spaces.
      QCOMPARE(fake().requestsTo(S("/auth/delete-account")).last().jsonMap().value(S("confirm")).toString(), S("DELETE"));
      QVERIFY(!fake().user(S("cashier@shifa.pk")));
      // The program is back on its sign-in page.
      QTRY_VERIFY(!app->shell());
    } else {
      QTRY_COMPARE(d->errorText(), error);
      QVERIFY(!d->busy());
      QVERIFY(session.signedIn());
      // Of the refused rows only the wrong password gets as far as the service. There the list of
      // requests is not empty and the right side is false; in the other rows the dialog stops
      // first and both sides are true.
      QCOMPARE(fake().requestsTo(S("/auth/delete-account")).isEmpty(), error != S("Wrong password."));
    }
  }

  void onlyTheOwnersDeletionEmptiesTheDevice_data() {
    QTest::addColumn<QString>("role");
    QTest::newRow("owner") << "owner";
    QTest::newRow("manager") << "manager";
  }
  // Deletes the account as owner and as manager of an online shop, each with one customer in the
  // local database. For the owner the count falls from 1 to 0 and one backup file appears; for the
  // manager the customer stays and no file is written.
  void onlyTheOwnersDeletionEmptiesTheDevice() {
    QFETCH(QString, role);
    signInAs(role, S("online"));
    onDb([](Db& d) {
      d.run(S("INSERT INTO customers (uid, name) VALUES ('c1', 'Kept')"));
      return 0;
    });
    auto* page = openPage<SettingsScreen>(PageId::settings);
    DeleteAccountDialog* d = openDeletion(page);
    QVERIFY(d);
    if (role == QLatin1String("owner"))
      QCOMPARE(d->messageLabel()->text(), S("Every record of Shifa is deleted for good."));
    askDeletion(d);
    QTRY_VERIFY(!session.signedIn());
    QTRY_VERIFY(!app->dialog<DeleteAccountDialog>());
    // A sync still running could touch the customers, so the count waits for it.
    QVERIFY(app->waitForSync());
    QCOMPARE(count("customers"), role == QLatin1String("owner") ? 0 : 1);
    // The owner's records went only into a backup file first; a staff login's stay and need none.
    const QStringList files = backups();
    QCOMPARE(files.size(), role == QLatin1String("owner") ? 1 : 0);
    if (!files.isEmpty()) QVERIFY(files.first().contains(S("Kept")));
    // The owner is told where that file is, and the note stays on the sign-in page till read.
    if (role == QLatin1String("owner")) {
      // Takes the first file of the folder; the size check above has made sure there is exactly
      // one. The toast is compared with its full path in the platform's own form.
      const QString file = QDir(backupFolder()).filePath(QDir(backupFolder()).entryList({S("*.json")}).value(0));
      QTRY_COMPARE(app->toastText(),
                   S("The shop account was deleted. Its records are kept in a backup file on this computer: ") +
                       QDir::toNativeSeparators(file));
      QVERIFY(app->toast());
      QCOMPARE(app->toast()->duration(), 0);  // it waits for its button or a click
    }
    // A staff login of an online shop sent what it held before it went.
    QCOMPARE(fake().requestsTo(S("/auth/delete-account")).size(), 1);
  }

  // The owner's deletion removes the shop's records from this device for good, so it needs a
  // backup file that holds them: where none can be saved, nothing is sent or removed and the
  // dialog says why.
  void theOwnersDeletionWithoutABackupRemovesNothing() {
    signInAs(S("owner"));
    onDb([](Db& d) {
      d.run(S("INSERT INTO customers (uid, name) VALUES ('c1', 'Kept')"));
      return 0;
    });
    // A file where the documents folder belongs: no backup can be made there.
    QFile blocker(QDir(home->path()).filePath(S("Documents")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto* page = openPage<SettingsScreen>(PageId::settings);
    DeleteAccountDialog* d = openDeletion(page);
    QVERIFY(d);
    askDeletion(d);
    // The dialog is busy while the backup is tried, and its error is final only after that.
    QTRY_VERIFY(!d->busy());
    QVERIFY2(d->errorText().startsWith(S("Could not save the backup file: ")), qPrintable(d->errorText()));
    QVERIFY(d->findChild<NoticeBox*>(S("deleteError"))->isVisible());
    QVERIFY(fake().requestsTo(S("/auth/delete-account")).isEmpty());
    QVERIFY(fake().user(AppWindow::kOwnerEmail));
    QVERIFY(session.signedIn());
    QCOMPARE(count("customers"), 1);
  }

  // A record that comes in between the backup and the removal (a sync's pull while the service
  // deletes the shop) is saved into the file too before anything is removed.
  void aRecordComingInDuringTheDeletionIsBackedUp() {
    signInAs(S("owner"), S("online"));
    // Replaces the service's own answer to this request. The row is inserted while the dialog
    // waits for the reply, which is after the first backup was written and before the local
    // records go.
    fake().on(S("POST"), S("/auth/delete-account"), [](const FakeService::Request&) {
      onDb([](Db& d) {
        d.run(S("INSERT INTO customers (uid, name) VALUES ('late', 'Came Late')"));
        return 0;
      });
      return FakeService::Reply::json(QVariantMap{{S("ok"), true}});
    });
    auto* page = openPage<SettingsScreen>(PageId::settings);
    DeleteAccountDialog* d = openDeletion(page);
    QVERIFY(d);
    askDeletion(d);
    QTRY_VERIFY(!session.signedIn());
    QVERIFY(app->waitForSync());
    QCOMPARE(count("customers"), 0);
    const QStringList files = backups();
    // Still a single file at the end, and it holds the late record.
    QCOMPARE(files.size(), 1);
    QVERIFY(files.first().contains(S("Came Late")));
  }

  // --- roles and permissions --------------------------------------------------------------------

  void olderReplyGivesTheCashierTheDefaults() {
    // The older reply lists only modules, each with an on mark that may be true or the text "1",
    // and only for the cashier. The cashier's set is filled up from it: sales brings sales.add,
    // and the three counter rights are given as well, while customers is off and adds nothing. The
    // manager gets every right.
    signInAs(S("owner"), S("online"));
    fake().setOldPermissions(shopId(), {QVariantMap{{"key", "sales"}, {"on", true}},
                                        QVariantMap{{"key", "reports"}, {"on", "1"}},
                                        QVariantMap{{"key", "customers"}, {"on", false}}});
    auto* page = openPage<RolesScreen>(PageId::roles);
    QTRY_VERIFY(page->sets().has_value());
    QCOMPARE(sorted(page->sets()->value(S("cashier"))),
             (QStringList{"reports", "sale.discount", "sale.price", "sale.udhaar", "sales", "sales.add"}));
    QCOMPARE(page->sets()->value(S("manager")).size(), Perms::all().size());
    QVERIFY(page->box(S("sales"))->isChecked());
    QVERIFY(page->box(S("sales"))->isEnabled());
    // Rights filled in from the older reply are not edits, so there is nothing to save yet.
    QVERIFY(!page->saveBar()->isVisible());
  }

  // Checks how a module and its dotted rights pull each other along. Ticking medicines.edit ticks
  // medicines; unticking medicines clears both medicines.add and medicines.edit. After that and a
  // tick on sale.price the cashier holds just sales and sale.price. The manager's set, loaded
  // beside it, is untouched by these clicks.
  void ticksFollowTheirModule() {
    signInAs(S("owner"), S("online"));
    fake().setShopRoles(shopId(), {S("sales"), S("categories"), S("medicines.edit")}, {S("sales")});
    auto* page = openPage<RolesScreen>(PageId::roles);
    QTRY_VERIFY(page->sets().has_value());
    // Unknown keys go, a dotted key brings its module.
    QCOMPARE(sorted(page->sets()->value(S("manager"))), (QStringList{"medicines", "medicines.edit", "sales"}));
    // The page offers no tick for a right that does not exist, and box gives null for it.
    QVERIFY(page->box(S("reports.add")) == nullptr);
    QTest::mouseClick(page->box(S("medicines.edit")), Qt::LeftButton);
    QVERIFY(page->box(S("medicines"))->isChecked());
    QTest::mouseClick(page->box(S("medicines.add")), Qt::LeftButton);
    QVERIFY(page->saveBar()->isVisible());
    QTest::mouseClick(page->box(S("medicines")), Qt::LeftButton);
    QVERIFY(!page->box(S("medicines.add"))->isChecked());
    QVERIFY(!page->box(S("medicines.edit"))->isChecked());
    QTest::mouseClick(page->box(S("sale.price")), Qt::LeftButton);
    QCOMPARE(sorted(page->sets()->value(S("cashier"))), (QStringList{"sale.price", "sales"}));
    // The other role keeps its own ticks; one save sends both.
    QTest::mouseClick(page->roleButton(S("manager")), Qt::LeftButton);
    QVERIFY(page->box(S("medicines.edit"))->isChecked());
    QTest::mouseClick(page->box(S("sales.add")), Qt::LeftButton);
    // Built from the ticks before the click, so it can be held against what the service really
    // received.
    const QVariantMap expected = RolesScreen::saveBody(*page->sets());
    QTest::mouseClick(page->saveButton(), Qt::LeftButton);
    QTRY_VERIFY(!page->saveBar()->isVisible());
    const QVariantMap sent = fake().requestsTo(S("/shop/permissions")).last().jsonMap();
    // The lists are sent in the order of the rights on the page, not by letter: sales comes before
    // medicines.
    QCOMPARE(sent.value(S("roles")).toMap().value(S("manager")).toStringList(),
             (QStringList{"sales", "sales.add", "medicines", "medicines.edit"}));
    QCOMPARE(sent.value(S("roles")).toMap().value(S("cashier")).toStringList(), (QStringList{"sales", "sale.price"}));
    // Compared as JSON text, which also tells a number or a flag from a string with the same
    // value.
    QCOMPARE(QJsonDocument::fromVariant(sent).toJson(), QJsonDocument::fromVariant(expected).toJson());
    QTRY_COMPARE(app->toastText(), S("Saved. Staff see the change the next time their app checks in."));
    // The saved matrix is kept in the settings too; the page falls back on this copy when the
    // service cannot be reached.
    QTRY_VERIFY(!session.setting(S("roles_matrix_json")).isEmpty());
  }

  void storedCopyIsReadOnlyOffline() {
    signInAs(S("owner"), S("online"));
    fake().setShopRoles(shopId(), {S("sales")}, {S("reports")});
    auto* first = openPage<RolesScreen>(PageId::roles);
    QTRY_VERIFY(first->sets().has_value());
    // The copy has to be stored before the service stops, or the second opening would have nothing
    // to show.
    QTRY_VERIFY(!session.setting(S("roles_matrix_json")).isEmpty());
    // Closing the page makes the next openPage build a new one, which must then fill itself from
    // the stored copy.
    app->key(Qt::Key_Escape);
    QTRY_VERIFY(!app->window()->findChild<RolesScreen*>());
    app->stopService();  // the internet is gone
    auto* page = openPage<RolesScreen>(PageId::roles);
    QTRY_VERIFY(page->sets().has_value());
    QTRY_VERIFY(page->findChild<NoticeBox*>(S("rolesCachedNotice")));
    QVERIFY(page->box(S("reports"))->isChecked());
    // The ticks show but cannot be changed, since there is no service to save them to.
    QVERIFY(!page->box(S("reports"))->isEnabled());
    QVERIFY(!page->saveBar()->isVisible());
  }

  // Unsaved ticks are asked about before every way out of the page: the shell's menu, tab and
  // page keys on the wide layout as much as the narrow layout's back button.
  void unsavedRolesAskBeforeLeaving_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("then");
    QTest::newRow("wide, another menu entry") << 1366 << "Settings" << "Settings";
    QTest::newRow("wide, F1 to the home tab") << 1366 << "F1" << "";
    QTest::newRow("wide, F6 to a page") << 1366 << "F6" << "Customers";
    QTest::newRow("narrow, back") << 420 << "back" << "";
  }
  void unsavedRolesAskBeforeLeaving() {
    QFETCH(int, width);
    QFETCH(QString, way);
    QFETCH(QString, then);
    signInAs(S("owner"), S("online"));
    fake().setShopRoles(shopId(), {S("sales")}, {S("sales")});
    // The layout is chosen before the page opens: from 900 px the page stands inside the shell,
    // below that it covers it.
    app->resize(QSize(width, 820));
    HomeShell* shell = app->shell();
    auto* page = openPage<RolesScreen>(PageId::roles);
    QTRY_VERIFY(page->sets().has_value());
    QTest::mouseClick(page->box(S("sales.add")), Qt::LeftButton);
    QVERIFY(page->dirty());
    // One way out per row: the back button, a page key or an entry of the side menu. It is called
    // twice, so the widgets are looked up again at each call.
    const auto leave = [&] {
      if (way == QLatin1String("back")) {
        QTest::mouseClick(page->findChild<MenuButton*>(), Qt::LeftButton);
      } else if (way.startsWith(QLatin1Char('F'))) {
        QWidget* focus = nullptr;
        // A key goes to the widget with the focus, and the shell sees it only when that widget is
        // inside the shell. After a dialog closes the focus needs a moment to come back.
        QTRY_VERIFY_WITH_TIMEOUT((focus = app->focus()) && shell->isAncestorOf(focus), 10000);
        // The key codes follow one another, so F6 becomes Key_F1 + 6 - 1, which is Key_F6.
        app->key(Qt::Key(Qt::Key_F1 + way.mid(1).toInt() - 1));
      } else {
        QTest::mouseClick(shell->sideMenu()->tile(way), Qt::LeftButton);
      }
    };
    // The same way out is tried twice. Cancel must leave the very same page open with its ticks
    // unsaved; Discard must then carry out the move that was asked for.
    for (const bool discard : {false, true}) {
      leave();
      ConfirmDialog* ask = nullptr;
      QTRY_VERIFY((ask = app->dialog<ConfirmDialog>()));
      QCOMPARE(ask->confirmButton()->text(), S("Discard"));
      discard ? ask->confirmButton()->click() : ask->cancelButton()->click();
      runQueued();
      if (!discard) {
        QTRY_VERIFY(!app->dialog<ConfirmDialog>());
        QCOMPARE(app->window()->findChild<RolesScreen*>(), page);
        QVERIFY(page->isVisible());
        QVERIFY(page->dirty());
        // On the narrow layout the shell's own title stays empty, as the page is not inside it.
        QCOMPARE(shell->pageTitle(), width >= 900 ? S("Roles & permissions") : QString());
      }
    }
    QTRY_VERIFY(!app->window()->findChild<RolesScreen*>());
    QCOMPARE(shell->pageTitle(), then);
    QCOMPARE(shell->currentTab(), S("home"));
  }

  // Ticks not saved yet outlive a switch of the layout across 900 px, either way: the same ticks
  // show, the page still asks before it is left, and a save then sends them.
  void unsavedRolesOutliveAResize_data() {
    QTest::addColumn<QList<int>>("widths");
    QTest::newRow("wide, narrowed and widened") << QList<int>{1366, 420, 1366};
    QTest::newRow("narrow, widened and narrowed") << QList<int>{420, 1366, 420};
  }
  // Ticks sales.add for the cashier and reports for the manager, then crosses 900 px twice. No
  // page pointer is kept: widgets are found by name each time, because another layout may have
  // built them anew. At the end the service must receive both roles' ticks.
  void unsavedRolesOutliveAResize() {
    QFETCH(QList<int>, widths);
    signInAs(S("owner"), S("online"));
    fake().setShopRoles(shopId(), {S("sales")}, {S("sales")});
    app->resize(QSize(widths.first(), 820));
    QVERIFY(openPage<RolesScreen>(PageId::roles));
    QVERIFY2(app->click(S("tick_sales.add")), qPrintable(app->lastMiss()));
    QVERIFY2(app->click(S("roleSwitchManager")), qPrintable(app->lastMiss()));
    QVERIFY2(app->click(S("tick_reports")), qPrintable(app->lastMiss()));
    // The first width was set before the page opened, so the loop takes the others.
    for (const int width : widths.mid(1)) {
      app->resize(QSize(width, 820));
      // Found without choosing a role again, so the manager is still the role that shows after the
      // resize.
      auto* tick = app->find<QCheckBox>(S("tick_reports"));
      QVERIFY2(tick, qPrintable(app->lastMiss()));
      QVERIFY(tick->isChecked());
      QVERIFY(app->find(S("rolesSaveBar")));
      QVERIFY2(app->click(S("roleSwitchCashier")), qPrintable(app->lastMiss()));
      QVERIFY(app->find<QCheckBox>(S("tick_sales.add"))->isChecked());
      // Back to the manager, which is where the next round expects to start.
      QVERIFY2(app->click(S("roleSwitchManager")), qPrintable(app->lastMiss()));
    }
    // Esc asks first; staying keeps the work.
    app->key(Qt::Key_Escape);
    ConfirmDialog* ask = nullptr;
    QTRY_VERIFY((ask = app->dialog<ConfirmDialog>()));
    QCOMPARE(ask->confirmButton()->text(), S("Discard"));
    ask->cancelButton()->click();
    QTRY_VERIFY(!app->dialog<ConfirmDialog>());
    QVERIFY2(app->click(S("rolesSave")), qPrintable(app->lastMiss()));
    QTRY_COMPARE(app->toastText(), S("Saved. Staff see the change the next time their app checks in."));
    const QVariantMap roles = fake().requestsTo(S("/shop/permissions")).last().jsonMap().value(S("roles")).toMap();
    QCOMPARE(roles.value(S("manager")).toStringList(), (QStringList{"sales", "reports"}));
    QCOMPARE(roles.value(S("cashier")).toStringList(), (QStringList{"sales", "sales.add"}));
  }

  // A switch to Roman Urdu while the matrix shows writes its texts again in the new language,
  // keeping the ticks not saved yet.
  void rolesReadInTheChosenLanguage() {
    signInAs(S("owner"), S("online"));
    fake().setShopRoles(shopId(), {S("sales")}, {S("sales")});
    auto* page = openPage<RolesScreen>(PageId::roles);
    // The cashier starts with sales only, so this one click adds customers.add and, through it,
    // customers. Both are unsaved when the language changes.
    QVERIFY2(app->click(S("tick_customers.add")), qPrintable(app->lastMiss()));
    Lang::instance().set(S("ur")).waitForFinished();
    struct English {
      ~English() { Lang::instance().set(S("en")).waitForFinished(); }
    } back;
    // Retried because the texts are written again after the switch, not all at the moment it is
    // set.
    QTRY_COMPARE_WITH_TIMEOUT(languageFaults(app->window()), QStringList(), 10000);
    QVERIFY(page->box(S("customers.add"))->isChecked());
    QVERIFY(page->box(S("customers"))->isChecked());
    QVERIFY(page->dirty());
    QVERIFY(app->find(S("rolesSaveBar")));
  }

  // A shop made on the service starts with the rights the staff roles are given: managers every
  // right, cashiers selling, quotations, customers and inventory with add and edit, the price,
  // discount and udhaar, no deletes and no costs. A cashier added then can work.
  void aNewShopsRolesStartWithTheirRights() {
    // Leaves the shop's roles as the fake service made them, so the page shows the starting
    // rights. A cashier is then added through the real client, to see that a new login carries the
    // same rights and not just the page.
    signInAs(S("owner"), S("online"));
    auto* page = openPage<RolesScreen>(PageId::roles);
    QTRY_VERIFY(page->sets().has_value());
    QCOMPARE(page->sets()->value(S("manager")).size(), Perms::all().size());
    QCOMPARE(sorted(page->sets()->value(S("cashier"))),
             sorted(QSet<QString>{"sales", "sales.add", "quotations", "quotations.add", "customers", "customers.add",
                                  "customers.edit", "inventory", "inventory.edit", "sale.price", "sale.discount",
                                  "sale.udhaar"}));
    QVERIFY(page->box(S("sales"))->isChecked());
    QVERIFY(!page->box(S("sales.delete"))->isChecked());
    QVERIFY(!page->box(S("cost.view"))->isChecked());
    QVERIFY(!page->findChild<NoticeBox*>(S("rolesNoRightsNotice"))->isVisible());
    // A cashier added to the team takes the cashier's rights, and can sell.
    const Outcome added = settle(ApiClient::instance().post(
        S("/team"),
        QVariantMap{{"name", "Zara"}, {"email", "zara@shifa.pk"}, {"password", kPassword}, {"role", "cashier"}}));
    QVERIFY2(added.ok, qPrintable(added.message));
    const FakeService::User* zara = fake().user(S("zara@shifa.pk"));
    QVERIFY(zara);
    // The stored list is put through the program's own rule for a role's rights, which is what
    // decides when that person signs in.
    QVERIFY(Perms::effective(S("cashier"), zara->perms).contains(S("sales.add")));
    QVERIFY(!Perms::effective(S("cashier"), zara->perms).contains(S("cost.view")));
  }

  // A role whose staff can open nothing is said so on the page, as saved, in either language and
  // at either width; ticking a module and saving takes the words away.
  void aRoleWithNoRightIsSaidSo_data() {
    // Rights such as sale.price or cost.view belong to no module that can be opened, so a role
    // with only these counts as empty. When both roles are empty the manager's sentence comes
    // first, with a line break between the two.
    QTest::addColumn<QStringList>("manager");
    QTest::addColumn<QStringList>("cashier");
    QTest::addColumn<QString>("words");
    QTest::newRow("cashier with nothing")
        << FakeService::newShopManager() << QStringList{}
        << "A cashier who signs in can open nothing: no module is ticked for cashiers.";
    QTest::newRow("cashier with counter rights only")
        << FakeService::newShopManager() << QStringList{"sale.price", "sale.discount"}
        << "A cashier who signs in can open nothing: no module is ticked for cashiers.";
    QTest::newRow("manager with a counter right only")
        << QStringList{"cost.view"} << QStringList{"sales"}
        << "A manager who signs in can open nothing: no module is ticked for managers.";
    QTest::newRow("both") << QStringList{"cost.view"} << QStringList{}
                          << "A manager who signs in can open nothing: no module is ticked for managers.\n"
                             "A cashier who signs in can open nothing: no module is ticked for cashiers.";
  }
  void aRoleWithNoRightIsSaidSo() {
    QFETCH(QStringList, manager);
    QFETCH(QStringList, cashier);
    QFETCH(QString, words);
    signInAs(S("owner"), S("online"));
    fake().setShopRoles(shopId(), manager, cashier);
    auto* page = openPage<RolesScreen>(PageId::roles);
    QTRY_VERIFY(page->sets().has_value());
    NoticeBox* notice = nullptr;
    QTRY_VERIFY((notice = page->findChild<NoticeBox*>(S("rolesNoRightsNotice"))));
    QVERIFY(notice->isVisible());
    QCOMPARE(notice->textLabel()->text(), words);
    for (const QSize size : {QSize(420, 600), QSize(1366, 820)}) {
      app->resize(size);
      Lang::instance().set(S("ur")).waitForFinished();
      QTRY_COMPARE_WITH_TIMEOUT(languageFaults(app->window()), QStringList(), 10000);
      // Looked up again after each switch, since the notice may have been built anew with the new
      // texts.
      QTRY_VERIFY((notice = page->findChild<NoticeBox*>(S("rolesNoRightsNotice"))) && notice->isVisible());
      Lang::instance().set(S("en")).waitForFinished();
    }
    // Ticked and saved, each role can open something: the words go.
    for (const char* role : {"manager", "cashier"}) {
      QTest::mouseClick(page->roleButton(S(role)), Qt::LeftButton);
      // A click on a ticked box would untick it. A manager who starts with the new shop's rights
      // holds reports already and is left alone.
      if (!page->box(S("reports"))->isChecked()) QTest::mouseClick(page->box(S("reports")), Qt::LeftButton);
    }
    QTest::mouseClick(page->saveButton(), Qt::LeftButton);
    QTRY_COMPARE(app->toastText(), S("Saved. Staff see the change the next time their app checks in."));
    QTRY_VERIFY(!page->findChild<NoticeBox*>(S("rolesNoRightsNotice"))->isVisible());
  }

  // A manager may look at either role, and the role buttons work, but the ticks are locked and a
  // notice stands on the page.
  void managerReadsOnly() {
    signInAs(S("manager"), S("online"));
    auto* page = openPage<RolesScreen>(PageId::roles);
    QTRY_VERIFY(page->sets().has_value());
    QVERIFY(page->findChild<NoticeBox*>(S("rolesOwnerNotice")));
    QVERIFY(!page->box(S("sales"))->isEnabled());
    QTest::mouseClick(page->roleButton(S("manager")), Qt::LeftButton);
    QCOMPARE(page->selectedRole(), S("manager"));
  }

  // --- the team -------------------------------------------------------------------------------

  void teamListsTheStaff() {
    // Three people, one of them switched off: three cards, two active users and one mark for the
    // person who is off. The owner's card comes first and the manager's second, which the indexes
    // below depend on.
    signInAs(S("owner"), S("online"));
    addStaff(S("Bilal"), S("manager"));
    addStaff(S("Zara"), S("cashier"), false);
    auto* page = openPage<StaffScreen>(PageId::team);
    QTRY_VERIFY(page->view()->hasData());
    const QList<AppCard*> tiles = page->findChildren<AppCard*>(S("staffTile"));
    QCOMPARE(tiles.size(), 3);
    QVERIFY(page->findChild<NoticeBox*>(S("staffNotice"))->textLabel()->text().startsWith(S("2 active users. ")));
    QCOMPARE(page->findChildren<QWidget*>(S("staffOff")).size(), 1);
    // The owner reading the list is signed in now; the others have not signed in yet.
    const auto seen = [&tiles](int i) { return tiles[i]->findChild<QLabel*>(S("staffSeen"))->text(); };
    QCOMPARE(seen(0), S("Signed in on this device"));
    QCOMPARE(seen(1), S("Not signed in yet"));
    // The owner's card opens nothing; a manager's opens the sheet with the manager's role.
    QVERIFY(!tiles[0]->tappable());
    QVERIFY(tiles[1]->tappable());
    QTest::mouseClick(tiles[1], Qt::LeftButton, {}, QPoint(20, tiles[1]->height() / 2));
    StaffSheet* sheet = staffSheet();
    QVERIFY(sheet);
    QVERIFY(sheet->managerCard()->chosen());
    QCOMPARE(sheet->nameEdit()->text(), S("Bilal"));
    QVERIFY(sheet->activeSwitch()->isChecked());
    // The question before the person is removed is one sentence with the name in its place, in
    // the word order of each language.
    QTest::mouseClick(sheet->findChild<QPushButton*>(S("staffRemove")), Qt::LeftButton);
    ConfirmDialog* ask = nullptr;
    QTRY_VERIFY((ask = app->dialog<ConfirmDialog>()));
    // The title is read at each call, so the same question can be compared before and after the
    // language changes.
    const auto asked = [&ask] { return ask->findChild<QLabel*>(S("confirmTitle"))->text(); };
    QCOMPARE(asked(), S("Remove Bilal?"));
    Lang::instance().set(S("ur")).waitForFinished();
    QTRY_COMPARE(asked(), S("Bilal hatayein?"));
    Lang::instance().set(S("en")).waitForFinished();
    // Turned down, so nobody is removed and the sheet below is still open for Esc to close.
    ask->reject();
    QTRY_VERIFY(!app->dialog<ConfirmDialog>());
    app->key(Qt::Key_Escape);
    QTRY_VERIFY(!app->sheetContent<StaffSheet>());

    // A language chosen while the list is open reaches the cards made from the reply.
    Lang::instance().set(S("ur")).waitForFinished();
    QTRY_VERIFY(page->findChild<NoticeBox*>(S("staffNotice"))->textLabel()->text().startsWith(S("2 faal users. ")));
  }

  // The owner alone is one active user, said in the singular in both languages.
  void teamOfOneSaysOneUser_data() {
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("starts");
    QTest::newRow("english") << S("en") << S("1 active user. Everyone signs in");
    QTest::newRow("roman urdu") << S("ur") << S("1 faal user. Har koi");
  }
  void teamOfOneSaysOneUser() {
    QFETCH(QString, lang);
    QFETCH(QString, starts);
    signInAs(S("owner"), S("online"));
    // A second person who is switched off: two cards on the page, yet the notice counts one user.
    addStaff(S("Zara"), S("cashier"), false);
    Lang::instance().set(lang).waitForFinished();
    // Restores English however the test function ends, also through a failed check.
    const auto english = qScopeGuard([] { Lang::instance().set(S("en")).waitForFinished(); });
    auto* page = openPage<StaffScreen>(PageId::team);
    QTRY_VERIFY(page->view()->hasData());
    QCOMPARE(page->findChildren<AppCard*>(S("staffTile")).size(), 2);
    const QString text = page->findChild<NoticeBox*>(S("staffNotice"))->textLabel()->text();
    QVERIFY2(text.startsWith(starts), qPrintable(text));
    // A plural form like "user(s)" would mean the singular sentence was not used.
    QVERIFY2(!text.contains(S("(s)")), qPrintable(text));
  }

  // A person seen lately is told when and on how many devices, the dot between the two as
  // written; each line of a team that runs past the window reads whole, in either language at
  // either size.
  void seenLineReadsWhole_data() {
    // Four rows, each size with each language.
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("lang");
    for (const QSize& size : {QSize(420, 600), QSize(1366, 820)})
      for (const char* lang : {"en", "ur"}) QTest::addRow("%dpx, %s", size.width(), lang) << size << S(lang);
  }
  void seenLineReadsWhole() {
    QFETCH(QSize, size);
    QFETCH(QString, lang);
    signInAs(S("owner"), S("online"));
    // Two hours ago, written in UTC and without a zone. The same text goes through Fmt for the
    // expected line, so the test does not spell out the words itself.
    const QString seen = Clock::now().toUTC().addSecs(-2 * 3600).toString(S("yyyy-MM-dd HH:mm:ss"));
    const QStringList staff{S("Bilal"), S("Sana"), S("Hina"), S("Usman"), S("Zara")};
    for (const QString& name : staff) {
      addStaff(name, name == staff.first() ? S("manager") : S("cashier"));
      // The pointer leads to the service's own record, so these changes are in the list that the
      // page fetches later.
      FakeService::User* u = fake().user(name.toLower() + S("@shifa.pk"));
      QVERIFY(u);
      u->lastSeenAt = seen;
      u->devices = 2;
    }
    app->resize(size);
    Lang::instance().set(lang).waitForFinished();
    const auto english = qScopeGuard([] { Lang::instance().set(S("en")).waitForFinished(); });
    auto* page = openPage<StaffScreen>(PageId::team);
    QTRY_VERIFY(page->view()->hasData());
    // The owner's card and the five staff members make six.
    QTRY_COMPARE(page->findChildren<AppCard*>(S("staffTile")).size(), 1 + int(staff.size()));
    runQueued();
    // The owner's card is at 0, so 1 is the first person added.
    const QLabel* line = page->findChildren<AppCard*>(S("staffTile")).at(1)->findChild<QLabel*>(S("staffSeen"));
    QVERIFY(line);
    QCOMPARE(line->text(), S("Last seen ") + Fmt::agoShown(Fmt::parseTime(QVariant(seen))) +
                               QString::fromUtf8(" \u00b7 2 device(s)"));
    QStringList faults;
    auto* scroll = page->findChild<QScrollArea*>(S("staffScroll"));
    QVERIFY(scroll);
    // Each card where a person scrolls the list to it.
    for (AppCard* tile : page->findChildren<AppCard*>(S("staffTile"))) {
      scroll->ensureWidgetVisible(tile, 0, 0);
      // Scrolling is followed by queued layout and paint work, which has to be done before the
      // window is looked at.
      runQueued();
      for (const QString& f : lookFaults(app->window()))
        if (f.contains(S("/staffScreen/"))) faults << f;
    }
    // One fault can show at several scroll positions; it is reported once.
    faults.removeDuplicates();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
  }

  // Saves the empty form first to see the refusal, then a filled one. Only the list request has
  // gone to the service after the refusal. The spaces around the typed email are removed, and the
  // role is cashier because that card is chosen from the start. The list then shows two cards
  // without being opened again.
  void addingAPersonSignsThemIn() {
    signInAs(S("owner"), S("online"));
    auto* page = openPage<StaffScreen>(PageId::team);
    QTRY_VERIFY(page->view()->hasData());
    QVERIFY2(app->click(S("addPerson")), qPrintable(app->lastMiss()));
    StaffSheet* sheet = staffSheet();
    QVERIFY(sheet);
    QVERIFY(sheet->cashierCard()->chosen());
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    QCOMPARE(sheet->passwordField()->error(), S("At least 6 characters"));
    QCOMPARE(fake().requestsTo(S("/team")).size(), 1);  // only the list
    QTest::keyClicks(sheet->nameEdit(), S("Hina Ali"));
    QTest::keyClicks(sheet->emailEdit(), S(" hina@shifa.pk "));
    QTest::keyClicks(sheet->passwordField()->edit(), S("123456"));
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    QTRY_VERIFY(!app->sheetContent<StaffSheet>());
    QTRY_COMPARE(app->toastText(), S("Hina Ali can now sign in with hina@shifa.pk."));
    QVERIFY(fake().user(S("hina@shifa.pk")));
    QCOMPARE(fake().user(S("hina@shifa.pk"))->role, S("cashier"));
    QTRY_COMPARE(page->findChildren<AppCard*>(S("staffTile")).size(), 2);
  }

  // The sheet opened to add a person, once the team list has come.
  StaffSheet* openAddPerson(StaffScreen* page) {
    // Gives null when a step fails. The checks sit in a lambda, as their macros return without a
    // value.
    StaffSheet* sheet = nullptr;
    [&] {
      QTRY_VERIFY(page->view()->hasData());
      // The page's button on a wide window, its floating one on a narrow one.
      QVERIFY2(app->click(app->button(S("addPerson")) ? S("addPerson") : S("staffFab")), qPrintable(app->lastMiss()));
      QVERIFY((sheet = staffSheet()));
    }();
    return sheet;
  }

  // Names typed in small letters start each word with a capital, as they are typed: a staff
  // member's, and the shop's and its owner's in the profile.
  void namesTakeCapitals() {
    // Types in small letters and reads the field straight away, before any save. Real key events
    // are needed, as the capitals are made while typing.
    signInAs(S("owner"), S("online"));
    StaffSheet* sheet = openAddPerson(openPage<StaffScreen>(PageId::team));
    QVERIFY(sheet);
    QTest::keyClicks(sheet->nameEdit(), S("usman ali"));
    QCOMPARE(sheet->nameEdit()->text(), S("Usman Ali"));
    app->key(Qt::Key_Escape);
    runQueued();
    // The sheet holds a typed name, so leaving it may ask first. The question is answered only if
    // it comes.
    if (app->dialog<ConfirmDialog>()) app->answerQuestion(true);
    QTRY_VERIFY(!app->sheetContent<StaffSheet>());

    auto* settings = openPage<SettingsScreen>(PageId::settings);
    ShopForm* form = settings->shopForm();
    // The field already holds the shop's name; typed text would be added to it.
    form->nameEdit()->clear();
    QTest::keyClicks(form->nameEdit(), S("shifa medical store"));
    QCOMPARE(form->nameEdit()->text(), S("Shifa Medical Store"));
    form->ownerEdit()->clear();
    QTest::keyClicks(form->ownerEdit(), S("usman ali"));
    QCOMPARE(form->ownerEdit()->text(), S("Usman Ali"));
    // A capital typed inside a word, and the cursor, stay where they were.
    form->ownerEdit()->setCursorPosition(0);
    // Nine characters typed at the front of "Usman Ali". The first letters become capitals, the K
    // inside the word stays as typed, and the cursor ends at 9, right before the old text, instead
    // of jumping to the end.
    QTest::keyClicks(form->ownerEdit(), S("dr mcKay "));
    QCOMPARE(form->ownerEdit()->text(), S("Dr McKay Usman Ali"));
    QCOMPARE(form->ownerEdit()->cursorPosition(), 9);
  }

  // A sheet opened to be filled in takes what is typed into its first field at once.
  void aSheetTakesTypingInItsFirstField() {
    signInAs(S("owner"), S("online"));
    StaffSheet* sheet = openAddPerson(openPage<StaffScreen>(PageId::team));
    QVERIFY(sheet);
    QTRY_VERIFY(sheet->window()->isActiveWindow());
    QVERIFY(QApplication::focusWidget());
    // Typed into whatever has the focus, not into the name field by name. The text turning up
    // there proves that the focus was set when the sheet opened.
    QTest::keyClicks(QApplication::focusWidget(), S("hina ali"));
    QCOMPARE(sheet->nameEdit()->text(), S("Hina Ali"));
  }

  // Each role card says what the role's ticks let it do: "Never deletes" only while no Delete is
  // ticked for the role, and "Everything except Team" only for a manager who holds every right.
  void roleCardsFollowTheTicks_data() {
    QTest::addColumn<QStringList>("manager");
    QTest::addColumn<QStringList>("cashier");
    QTest::addColumn<QString>("managerLine");
    QTest::addColumn<QString>("cashierLine");
    QTest::newRow("cashier without delete") << Perms::all() << QStringList{"sales", "sales.add"}
                                            << "Everything except Team" << "Only ticked modules. Never deletes.";
    QTest::newRow("cashier with delete") << Perms::all() << QStringList{"sales", "sales.delete"}
                                         << "Everything except Team" << "Only ticked modules. Deletes where ticked.";
    QTest::newRow("manager without delete") << QStringList{"sales", "sales.add"} << QStringList{"sales"}
                                            << "Only ticked modules. Never deletes." << "Only ticked modules. Never deletes.";
    // Lacks just the one delete right. The manager is then no longer described as having
    // everything, but other delete rights remain, so the card says deletes where ticked.
    QStringList allButOne = Perms::all();
    allButOne.removeAll(S("sales.delete"));
    QTest::newRow("manager short of one right") << allButOne << QStringList{"sales"}
                                                << "Only ticked modules. Deletes where ticked."
                                                << "Only ticked modules. Never deletes.";
  }
  void roleCardsFollowTheTicks() {
    QFETCH(QStringList, manager);
    QFETCH(QStringList, cashier);
    QFETCH(QString, managerLine);
    QFETCH(QString, cashierLine);
    signInAs(S("owner"), S("online"));
    // Set before the team page opens, so the cards are filled from these rights when the sheet
    // asks for them.
    fake().setShopRoles(shopId(), manager, cashier);
    StaffSheet* sheet = openAddPerson(openPage<StaffScreen>(PageId::team));
    QVERIFY(sheet);
    QTRY_COMPARE(sheet->cashierCard()->lineLabel()->text(), cashierLine);
    QTRY_COMPARE(sheet->managerCard()->lineLabel()->text(), managerLine);
  }

  // The staff sheet: its role cards' titles stand on one line at 420, a staff member's missing
  // address is asked for as theirs, a refused field's words go once it is mended, and on a wide
  // window the form stands in the sheet's middle.
  void staffSheetReadsRight() {
    signInAs(S("owner"), S("online"));
    auto* page = openPage<StaffScreen>(PageId::team);
    QVERIFY(page);
    StaffSheet* sheet = openAddPerson(page);
    QVERIFY(sheet);
    runQueued();
    // Taken in the window's coordinates, so the field's middle can be held against that of the
    // sheet's panel.
    const QRect name = QRect(sheet->nameEdit()->mapTo(sheet->window(), QPoint(0, 0)), sheet->nameEdit()->size());
    const QRect panel = sheet->window()->findChild<QWidget*>(S("sheetPanel"))->geometry();
    QVERIFY2(qAbs(name.center().x() - panel.center().x()) <= AppTheme::spaceS,
             qPrintable(S("field centre %1, sheet centre %2").arg(name.center().x()).arg(panel.center().x())));
    // Each refused field says why, and its words go once it is mended.
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    // An empty form is refused at its name. With a name typed that error goes at once, without
    // another save, and the next save stops at the email.
    QVERIFY(!sheet->nameBox()->error().isEmpty());
    QTest::keyClicks(sheet->nameEdit(), S("Hina Ali"));
    QCOMPARE(sheet->nameBox()->error(), QString());
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    QCOMPARE(sheet->emailBox()->error(), S("Enter the person's email"));
    QTest::keyClicks(sheet->emailEdit(), S("hina@shop.pk"));
    QCOMPARE(sheet->emailBox()->error(), QString());
    app->key(Qt::Key_Escape);
    QTRY_VERIFY(!app->sheetContent<StaffSheet>());

    app->resize(QSize(420, 600));
    // A new sheet is opened for the narrow window. The lambda below copies this pointer, so it
    // must come after the assignment.
    sheet = openAddPerson(page);
    QVERIFY(sheet);
    runQueued();
    const auto top = [sheet](ChoiceCard* card) {
      return card->titleLabel()->mapTo(sheet, QPoint(0, 0)).y();
    };
    // Titles that start at the same height stand on one line, also when one card's text below is
    // longer.
    QCOMPARE(top(sheet->managerCard()), top(sheet->cashierCard()));
    Lang::instance().set(S("ur")).waitForFinished();
    struct English {
      ~English() { Lang::instance().set(S("en")).waitForFinished(); }
    } back;
    runQueued();
    QCOMPARE(top(sheet->managerCard()), top(sheet->cashierCard()));
    Lang::instance().set(S("en")).waitForFinished();
    const QStringList faults = app->lookFaultsEverywhere({}, {QSize(420, 600), QSize(1366, 820)});
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
  }

  // A staff member's sheet, to add one or to change one, stands inside the window with every text
  // whole (the name field, the password's label, each role card's lines, Save), opened in either
  // language at either size; the two role cards' titles stand on one line.
  void staffSheetFitsTheWindow_data() {
    // Eight rows: two sizes, two languages, and the sheet for adding or for changing a person.
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("lang");
    QTest::addColumn<bool>("edit");
    for (const QSize& size : {QSize(420, 600), QSize(1366, 820)})
      for (const char* lang : {"en", "ur"})
        for (const bool edit : {false, true})
          QTest::addRow("%s, %dpx, %s", edit ? "change" : "add", size.width(), lang) << size << S(lang) << edit;
  }
  void staffSheetFitsTheWindow() {
    QFETCH(QSize, size);
    QFETCH(QString, lang);
    QFETCH(bool, edit);
    signInAs(S("owner"), S("online"));
    addStaff(S("Bilal"), S("manager"));
    app->resize(size);
    Lang::instance().set(lang).waitForFinished();
    // Puts English back at the end of the test, whichever check ends it.
    const auto english = qScopeGuard([] { Lang::instance().set(S("en")).waitForFinished(); });
    auto* page = openPage<StaffScreen>(PageId::team);
    QVERIFY(page);
    StaffSheet* sheet = nullptr;
    if (edit) {
      QTRY_COMPARE(page->findChildren<AppCard*>(S("staffTile")).size(), 2);
      // The card after the owner's, which is the manager added above.
      AppCard* tile = page->findChildren<AppCard*>(S("staffTile")).at(1);
      QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(20, tile->height() / 2));
      sheet = staffSheet();
    } else {
      sheet = openAddPerson(page);
    }
    QVERIFY(sheet);
    // The role cards' lines follow the rights the shop's roles hold, once they come.
    QTRY_VERIFY(!fake().requestsTo(S("/shop/permissions")).isEmpty());
    runQueued();
    QWidget* panel = sheet->window()->findChild<QWidget*>(S("sheetPanel"));
    QVERIFY(panel);
    // The sheet and the main window are compared in screen coordinates, as widgets of different
    // windows have no other common origin.
    const QRect window(app->window()->mapToGlobal(QPoint(0, 0)), app->window()->size());
    const auto onScreen = [](const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); };
    // Faults are collected and reported together, so one run shows all that is wrong in a row.
    QStringList faults;
    if (!window.contains(onScreen(panel))) faults << S("the sheet stands past the window's edge");
    // Each part where a person scrolls the sheet to it.
    for (QWidget* w : QList<QWidget*>{sheet->nameEdit(), sheet->passwordField(), sheet->cashierCard(),
                                       sheet->managerCard(), sheet->saveButton()}) {
      // Scrolls each scroll area around the part, from the inner to the outer, since any of them
      // could hide it.
      for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(p)) area->ensureWidgetVisible(w, 0, 0);
      runQueued();
      // What still lies outside the panel after scrolling cannot be reached by a person at all.
      if (!onScreen(panel).contains(onScreen(w))) faults << S("%1 stands past the sheet's edge").arg(widgetPath(w));
      for (const QString& f : lookFaults(app->window()))
        if (f.contains(S("/staffSheet/"))) faults << f;
    }
    faults.removeDuplicates();
    const auto top = [sheet](ChoiceCard* card) { return card->titleLabel()->mapTo(sheet, QPoint(0, 0)).y(); };
    if (top(sheet->managerCard()) != top(sheet->cashierCard()))
      faults << S("the role titles stand at %1 and %2").arg(top(sheet->managerCard())).arg(top(sheet->cashierCard()));
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
  }

  // Changes only the role of an existing person. The password field stays empty, and the request
  // must then not hold a password at all, which would otherwise overwrite the person's own.
  void editingKeepsAnEmptyPassword() {
    signInAs(S("owner"), S("online"));
    addStaff(S("Bilal"), S("manager"));
    // The service's id for the person is part of the path the change is sent to.
    const qint64 bilal = fake().user(S("bilal@shifa.pk"))->id;
    auto* page = openPage<StaffScreen>(PageId::team);
    QTRY_VERIFY(page->view()->hasData());
    QTRY_COMPARE(page->findChildren<AppCard*>(S("staffTile")).size(), 2);
    AppCard* tile = page->findChildren<AppCard*>(S("staffTile")).at(1);
    QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(20, tile->height() / 2));
    StaffSheet* sheet = staffSheet();
    QVERIFY(sheet);
    QVERIFY(sheet->managerCard()->chosen());
    QTest::mouseClick(sheet->cashierCard(), Qt::LeftButton);
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    QTRY_VERIFY(!app->sheetContent<StaffSheet>());
    const QVariantMap sent = fake().requestsTo(S("/team/") + QString::number(bilal)).last().jsonMap();
    QVERIFY(!sent.contains(S("password")));
    QCOMPARE(sent.value(S("role")).toString(), S("cashier"));
    // The upper limit holds for a changed password too: 101 characters are refused. Six spaces
    // pass, as spaces count like other characters.
    QCOMPARE(StaffSheet::passwordCheck(QString(101, QLatin1Char('x')), true), S("At most 100 characters"));
    QCOMPARE(StaffSheet::passwordCheck(S("      "), true), QString());
  }

  // Two reasons to show a panel instead of the list: the role may not manage the team, or the shop
  // works offline and has no service to hold one. The title tells the two apart.
  void teamIsForTheOwnerOfAnOnlineShop_data() {
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("title");
    QTest::newRow("manager") << "manager" << "online" << "No access";
    QTest::newRow("offline owner") << "owner" << "offline" << "Team";
  }
  void teamIsForTheOwnerOfAnOnlineShop() {
    QFETCH(QString, role);
    QFETCH(QString, mode);
    QFETCH(QString, title);
    signInAs(role, mode);
    // Forgets the requests made while signing in, so that a later one to the team's address can
    // only come from this page.
    fake().clearRequests();
    auto* page = openPage<StaffScreen>(PageId::team);
    runQueued();
    // The view that loads the list is not even made, so nothing can ask the service.
    QVERIFY(!page->view());
    QVERIFY(fake().requestsTo(S("/team")).isEmpty());
    auto* panel = page->findChild<EmptyState*>(S("staffPanel"));
    QVERIFY(panel);
    QCOMPARE(panel->titleLabel()->text(), title);
  }

  // --- the low-stock level --------------------------------------------------------------------------

  LowStockLevel* lowStockCard() {
    // The card reads its counts after the page is open. Waiting for info means a caller does not
    // compare labels that are still empty. Null comes back when the page or the card is missing.
    auto* page = openPage<SettingsScreen>(PageId::settings);
    auto* card = page ? page->findChild<LowStockLevel*>() : nullptr;
    [&] {
      QVERIFY(card);
      QTRY_VERIFY(card->info().has_value());
    }();
    return card;
  }

  // One medicine follows the shop's level of 10 and one has its own level of 4. First the field's
  // limits are tried, then a save that changes only the follower, then one that changes both. The
  // two numbers in the counts line always add up to the medicines seeded.
  void lowStockOfflineChangesTheMedicines() {
    signInAs(S("owner"));
    Seed::medicine(S("Panadol"));
    Seed::medicine(S("Brufen"), 10, {{"reorder_level", 4}});
    LowStockLevel* card = lowStockCard();
    QVERIFY(card);
    QCOMPARE(card->levelEdit()->text(), S("10"));
    QCOMPARE(card->countsLine()->text(), S("1 medicine uses 10; 1 has its own level."));
    // The choice of which medicines to change shows only once the level differs from the one in
    // use.
    QVERIFY(!card->defaultChoice()->isVisible());
    QVERIFY(!card->saveButton()->isEnabled());
    // One above the highest level allowed.
    card->levelEdit()->setText(S("100001"));
    QCOMPARE(card->levelBox()->error(), S("Enter a number from 0 to 100000"));
    QVERIFY(!card->saveButton()->isEnabled());
    // An empty field gives no error, but there is nothing to save either.
    card->levelEdit()->setText(QString());
    QCOMPARE(card->levelBox()->error(), QString());
    QVERIFY(!card->saveButton()->isEnabled());
    card->levelEdit()->setText(S("15"));
    QVERIFY(card->defaultChoice()->isVisible());
    QCOMPARE(card->defaultChoice()->text(), S("Change the 1 medicine on 10, keep the ones with their own level"));
    QCOMPARE(card->allChoice()->text(), S("Set it for all 2 medicines"));
    // Saves with the first choice: the medicine on 10 goes to 15 and the one on 4 keeps its own
    // level.
    QTest::mouseClick(card->saveButton(), Qt::LeftButton);
    QTRY_COMPARE(app->toastText(), S("Low stock level is now 15; 1 medicine updated"));
    QTRY_COMPARE(card->countsLine()->text(), S("1 medicine uses 15; 1 has its own level."));
    QCOMPARE(session.setting(S("reorder_default")), S("15"));
    QCOMPARE(Seed::count(S("SELECT COUNT(*) FROM medicines WHERE reorder_level = 4")), 1);
    // The scope "all" with the current level still saves: every medicine gets it.
    QTRY_VERIFY(!card->saveButton()->busy());
    // The choices show only for a changed level, so 16 is typed to reach them and 15 typed back.
    // They hide again, but "all" stays chosen, and for that scope saving the same level is real
    // work: the medicine on 4 still has to move.
    card->levelEdit()->setText(S("16"));
    card->allChoice()->click();
    card->levelEdit()->setText(S("15"));
    QVERIFY(!card->allChoice()->isVisible());
    QVERIFY(card->saveButton()->isEnabled());
    QTest::mouseClick(card->saveButton(), Qt::LeftButton);
    // Checked before the toast, whose words are the same as after the first save and might still
    // be the old ones.
    QTRY_COMPARE(Seed::count(S("SELECT COUNT(*) FROM medicines WHERE reorder_level = 15")), 2);
    QTRY_COMPARE(app->toastText(), S("Low stock level is now 15; 1 medicine updated"));
  }

  // Saving keeps the page where it is and the focus in the card, in the level's field.
  void lowStockSaveKeepsThePlace() {
    signInAs(S("owner"));
    Seed::medicine(S("Panadol"));
    // A low window, so the settings page has to scroll and a jump would show.
    app->resize(QSize(1366, 520));
    LowStockLevel* card = lowStockCard();
    QVERIFY(card);
    QScrollArea* scroll = nullptr;
    // Climbs from the card to the nearest scroll area around it.
    for (QWidget* w = card; w && !scroll; w = w->parentWidget()) scroll = qobject_cast<QScrollArea*>(w);
    QVERIFY(scroll);
    scroll->ensureWidgetVisible(card->saveButton());
    runQueued();
    // The position to compare with, taken after the scrolling has settled.
    const int top = scroll->verticalScrollBar()->value();
    QTest::mouseClick(card->levelEdit(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(app->focus(), static_cast<QWidget*>(card->levelEdit()), 10000);
    // With the old level selected, the typed 15 replaces it.
    card->levelEdit()->selectAll();
    app->type(S("15"));
    QTest::mouseClick(card->saveButton(), Qt::LeftButton);
    QTRY_COMPARE(app->toastText(), S("Low stock level is now 15; 1 medicine updated"));
    QTRY_VERIFY(!card->saveButton()->busy());
    runQueued();
    QTRY_COMPARE_WITH_TIMEOUT(app->focus(), static_cast<QWidget*>(card->levelEdit()), 10000);
    // The choices fold away below, so the page may settle a little; the field stays in view.
    QVERIFY(qAbs(scroll->verticalScrollBar()->value() - top) < card->height());
    const QRect field(card->levelEdit()->mapTo(scroll->viewport(), QPoint()), card->levelEdit()->size());
    QVERIFY(scroll->viewport()->rect().contains(field));
    // Typed without a click: 15 becomes 150, so the field still has the focus, with its cursor at
    // the end and nothing selected that the key would replace.
    app->type(S("0"));
    QCOMPARE(card->levelEdit()->text(), S("150"));
  }

  // Only a user who may edit medicines changes the level; an older-form list (modules only)
  // still gives a manager every right.
  void lowStockFollowsTheEditRight_data() {
    // The first two rows hold dotted rights, so the list is taken as it stands and medicines.edit
    // decides. The last has module names only, which is read as the older form, and the manager
    // may edit.
    QTest::addColumn<QStringList>("perms");
    QTest::addColumn<bool>("edits");
    QTest::newRow("without medicines.edit") << QStringList{"sales", "medicines", "medicines.add"} << false;
    QTest::newRow("with medicines.edit") << QStringList{"medicines", "medicines.edit"} << true;
    QTest::newRow("older form") << QStringList{"sales", "medicines"} << true;
  }
  void lowStockFollowsTheEditRight() {
    QFETCH(QStringList, perms);
    QFETCH(bool, edits);
    signInAs(S("manager"), S("offline"), perms);
    Seed::medicine(S("Panadol"));
    LowStockLevel* card = lowStockCard();
    QVERIFY(card);
    QCOMPARE(card->countsLine()->text(), S("1 medicine uses 10; 0 have their own level."));
    // Without the right the field is locked, the save button is hidden and a note takes its place;
    // the count of medicines still shows.
    QCOMPARE(card->levelEdit()->isEnabled(), edits);
    QCOMPARE(card->saveButton()->isVisible(), edits);
    QCOMPARE(card->rightNote()->isVisible(), !edits);
  }

  // For an online shop the level goes to the service, and the medicines follow with the next sync.
  // The sync is replaced by a counter here, so the request, the stored setting and the start of a
  // sync can be checked while the local medicine stays on 10.
  void lowStockOnlineAsksTheService() {
    signInAs(S("owner"), S("online"));
    // The sync after the change is counted, not run: it outlives the test's own variables.
    auto runs = std::make_shared<int>(0);
    SyncService::instance()._runOverride = [runs] {
      ++*runs;
      return Futures::done();
    };
    Seed::medicine(S("Panadol"));
    LowStockLevel* card = lowStockCard();
    QVERIFY(card);
    card->levelEdit()->setText(S("20"));
    card->allChoice()->click();
    QTest::mouseClick(card->saveButton(), Qt::LeftButton);
    // The medicine was seeded only in the local database and not on the service, so the count is 0
    // although the scope is "all".
    QTRY_COMPARE(app->toastText(), S("Low stock level is now 20; 0 medicines updated"));
    const QVariantMap sent = fake().requestsTo(S("/shop/reorder")).last().jsonMap();
    QCOMPARE(sent.value(S("level")).toInt(), 20);
    QCOMPARE(sent.value(S("scope")).toString(), S("all"));
    QCOMPARE(session.setting(S("reorder_default")), S("20"));
    QCOMPARE(fake().shopReorder(shopId()), 20);
    // At least one, as other events may ask for a sync as well.
    QVERIFY(*runs >= 1);
    // The medicines here change only through the sync's pull.
    QCOMPARE(Seed::count(S("SELECT COUNT(*) FROM medicines WHERE reorder_level = 10")), 1);
  }

  void lowStockOnlineWithoutTheService() {
    signInAs(S("owner"), S("online"));
    LowStockLevel* card = lowStockCard();
    QVERIFY(card);
    // Stopped only after the card has loaded, so the save is the step that fails.
    app->stopService();
    card->levelEdit()->setText(S("25"));
    QTest::mouseClick(card->saveButton(), Qt::LeftButton);
    QTRY_COMPARE(app->toastText(), S("Connect to the internet to change the low stock level of an Online shop."));
    // A failed save must not leave the device on a level that the shop does not have. The setting
    // stays at 10, while the typed 25 stays in the field for another try.
    QCOMPARE(session.setting(S("reorder_default")), S("10"));
    QCOMPARE(card->levelEdit()->text(), S("25"));
    QVERIFY(!card->busy());
  }

  // --- every page at both widths ------------------------------------------------------------------

  void nothingIsClipped() {
    signInAs(S("owner"), S("online"));
    addStaff(S("Bilal"), S("manager"));
    QVERIFY(openPage<SettingsScreen>(PageId::settings));
    QStringList faults = app->lookFaultsEverywhere();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    auto* team = openPage<StaffScreen>(PageId::team);
    // The team and roles pages get a function that waits for their data, because a page still
    // loading would have no cards or ticks to look at. The settings page above needs no such wait.
    faults = app->lookFaultsEverywhere(
        [team] { QTRY_VERIFY_WITH_TIMEOUT(team->view() && team->view()->hasData(), 10000); });
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    auto* roles = openPage<RolesScreen>(PageId::roles);
    faults = app->lookFaultsEverywhere([roles] { QTRY_VERIFY_WITH_TIMEOUT(roles->sets().has_value(), 10000); });
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
  }
};

// The moc output is included after the class because a Q_OBJECT class in a .cpp file is not
// compiled into any other unit.
QTEST_MAIN(TstSettingsScreens)
#include "tst_settings_screens.moc"
