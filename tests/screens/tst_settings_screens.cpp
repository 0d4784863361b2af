#include <QApplication>
#include <QCheckBox>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QScrollBar>
#include <QScrollArea>
#include <QVBoxLayout>
#include <memory>

#include "core/futures.h"
#include "core/lang.h"
#include "core/perms.h"
#include "data/repo/settings.h"
#include "net/remote_api.h"
#include "screens/shared/choice_card.h"
#include "screens/shared/delete_account_dialog.h"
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
#include "screens/shell/shell_nav.h"
#include "services/session.h"
#include "support/clip_check.h"
#include "support/fake_service.h"
#include "support/future_wait.h"
#include "support/seed.h"
#include "support/sign_in.h"
#include "support/temp_db.h"
#include "sync/sync_service.h"
#include "widgets/buttons/busy_button.h"
#include "widgets/buttons/menu_button.h"
#include "widgets/dialogs/confirm_dialog.h"
#include "widgets/dialogs/sheet_dialog.h"
#include "widgets/feedback/async_view.h"
#include "widgets/feedback/empty_state.h"
#include "widgets/feedback/notice_box.h"
#include "widgets/feedback/toast_host.h"
#include "widgets/forms/field_box.h"
#include "widgets/forms/password_field.h"
#include "widgets/text/elide_label.h"
#include "widgets/theme/app_theme.h"
#include "widgets/tiles/info_row.h"

namespace {
QString S(const char* s) { return QString::fromLatin1(s); }

template <typename T>
T* openDialog() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<T*>(w); d && d->isVisible()) return d;
  return nullptr;
}

QString toastText(QWidget* w) {
  ToastHost* host = ToastHost::of(w);
  return host && host->current() ? host->current()->text() : QString();
}

qint64 count(const char* table) {
  return onDb([table](Db& db) { return db.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + S(table)).toLongLong(); });
}

QStringList sorted(const QSet<QString>& set) {
  QStringList l(set.begin(), set.end());
  l.sort();
  return l;
}
}  // namespace

class TstSettingsScreens : public QObject {
  Q_OBJECT
  std::unique_ptr<FakeService> fake;
  std::unique_ptr<TempDb> db;
  std::unique_ptr<QWidget> window;
  Navigator* nav = nullptr;
  Session& session = Session::instance();
  QString shopId;

  void show(QWidget* page, int width = 1366, int height = 820) {
    window = std::make_unique<QWidget>();
    auto* lay = new QVBoxLayout(window.get());
    lay->setContentsMargins(0, 0, 0, 0);
    nav = new Navigator();
    lay->addWidget(nav);
    nav->push(new QLabel(S("below")));
    nav->push(page);
    ToastHost::install(window.get());
    window->resize(width, height);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
  }

  // An account of a shop at the fake service, signed in on this device.
  void signInAt(const QString& role, const QString& mode = S("online")) {
    const FakeService::User owner = fake->addOwner(S("owner@shop.pk"), S("secret1"), S("Sara Khan"), S("Shifa"), mode);
    shopId = owner.shopId;
    QString email = owner.email;
    if (role != QLatin1String("owner")) {
      FakeService::User u;
      u.email = role + S("@shop.pk");
      u.password = S("secret1");
      u.name = S("Ali Raza");
      u.role = role;
      u.shopId = shopId;
      email = fake->addUser(u).email;
    }
    QFuture<void> f = session.signIn(email, S("secret1"));
    QVERIFY(finish(f));
    QVERIFY(!failed(f));
    QCOMPARE(session.role(), role);
    QTRY_VERIFY(!SyncService::instance().running());
  }

  void addStaff(const QString& name, const QString& role, bool active = true) {
    FakeService::User u;
    u.email = name.toLower() + S("@shop.pk");
    u.password = S("secret1");
    u.name = name;
    u.role = role;
    u.shopId = shopId;
    u.active = active;
    fake->addUser(u);
  }

private slots:
  void initTestCase() {
    AppTheme::apply(*qApp);
    RemoteApi::setTimeouts({2000, 2000, 2000, 50});
  }

  void init() {
    fake = std::make_unique<FakeService>();
    QVERIFY(fake->start());
    qputenv("CALVORA_API_BASE", fake->base().toUtf8());
    db = std::make_unique<TempDb>();
    startSignedOut();
    SyncService::instance()._runOverride = [] { return Futures::done(); };
    SyncService::instance()._catalogOverride = [] { return Futures::done(); };
  }

  void cleanup() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) d->reject();
    window.reset();
    nav = nullptr;
    endSession();
    runQueued();
    Lang::instance().set(S("en")).waitForFinished();
    db.reset();
    fake.reset();
  }

  // --- the settings page ------------------------------------------------------------------------

  void pageFollowsTheRole_data() {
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
    auto* page = new SettingsScreen();
    show(page);
    QCOMPARE(page->shopForm() && page->shopForm()->isVisible(), manages);
    QCOMPARE(page->shopView()->isVisible(), !manages);
    QCOMPARE(page->lowStockSection()->isVisible(), manages);
    QCOMPARE(page->deleteButton()->text(), deleteLabel);
    QCOMPARE(page->row(S("Working mode"))->valueLabel()->text(), S("Offline (this device only)"));
  }

  void readOnlyViewShowsBlanks() {
    signInAs(S("cashier"));
    auto* page = new SettingsScreen();
    show(page);
    QCOMPARE(page->row(S("Shop name"))->valueLabel()->text(), S("Shifa"));
    QCOMPARE(page->row(S("Phone"))->valueLabel()->text(), S("-"));
    QCOMPARE(page->row(S("Address"))->valueLabel()->text(), S("-"));
    QCOMPARE(page->row(S("Currency"))->valueLabel()->text(), S("Rs"));
    QCOMPARE(page->row(S("Sales tax"))->valueLabel()->text(), S("0.0%"));
    QCOMPARE(page->row(S("Expiry alert"))->valueLabel()->text(), S("60 days before expiry"));
    QCOMPARE(page->row(S("Role"))->valueLabel()->text(), S("Cashier"));
    QCOMPARE(SettingsScreen::taxShown(7.5), S("7.5%"));
    // A role change after a profile refresh swaps the view for the form at once.
    Row profile = session.profile();
    QVariantMap user = profile.value(S("user")).toMap();
    user.insert(S("role"), S("manager"));
    QVERIFY(finish(session.acceptSignIn(Row{{"token", "tok2"}, {"user", user}, {"shop", QVariantMap{{"id", "shop-1"}, {"mode", "offline"}}}})));
    QTRY_VERIFY(page->shopForm() && page->shopForm()->isVisible());
    QVERIFY(!page->shopView()->isVisible());
  }

  void shopProfileIsStoredClean() {
    signInAs(S("owner"));
    auto* page = new SettingsScreen();
    show(page);
    ShopForm* form = page->shopForm();
    form->nameEdit()->setText(S("  Al   Shifa  Pharmacy "));
    form->ownerEdit()->setText(S(" Sara   Khan "));
    form->phoneEdit()->setText(S(" 0300 1234567 "));
    form->addressEdit()->setPlainText(S("  Main  Road  "));
    form->currencyEdit()->setText(S(" PKR "));
    form->taxEdit()->setText(S("7.50"));
    form->alertEdit()->setText(S("30"));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    QTRY_COMPARE(toastText(form), S("Shop profile saved on this device."));
    const Settings stored = onDb([](Db&) { return Repo::getSettings(); });
    QCOMPARE(stored.value(S("shop_name")), S("Al Shifa Pharmacy"));
    QCOMPARE(stored.value(S("owner_name")), S("Sara Khan"));
    QCOMPARE(stored.value(S("phone")), S("0300 1234567"));
    QCOMPARE(stored.value(S("address")), S("Main  Road"));
    QCOMPARE(stored.value(S("currency")), S("PKR"));
    QCOMPARE(stored.value(S("tax_percent")), S("7.5"));
    QCOMPARE(stored.value(S("expiry_alert_days")), S("30"));
    QVERIFY(!stored.value(S("profile_at")).isEmpty());
    QCOMPARE(ShopForm::_taxText(5.0), S("5"));
    QCOMPARE(ShopForm::_taxText(12.25), S("12.25"));
  }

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
    QVERIFY(finish(session.saveSettings({{S("owner_name"), S("Sara Khan")}, {S("phone"), S("0300 1234567")}})));
    auto* page = new SettingsScreen();
    show(page);
    ShopForm* form = page->shopForm();
    auto* edit = qobject_cast<QLineEdit*>(form->box(key)->input());
    edit->setText(typed);
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    QCOMPARE(form->box(key)->error(), message);
    if (message.isEmpty()) QTRY_COMPARE(toastText(form), S("Shop profile saved on this device."));
    else QCOMPARE(toastText(form), QString());
  }

  void passwordChanges() {
    signInAt(S("cashier"));
    auto* page = new SettingsScreen();
    show(page);
    PasswordForm* form = page->passwordForm();
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    QCOMPARE(form->currentField()->error(), S("Enter your current password"));
    QTest::keyClicks(form->currentField()->edit(), S("secret1"));
    QTest::keyClicks(form->newField()->edit(), S("short"));
    QTest::keyClicks(form->confirmField()->edit(), S("other"));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    QCOMPARE(form->newField()->error(), S("At least 6 characters"));
    QCOMPARE(form->confirmField()->error(), S("Passwords do not match"));
    QVERIFY(fake->requestsTo(S("/auth/password")).isEmpty());
    form->newField()->edit()->setText(S("better1"));
    form->confirmField()->edit()->setText(S("better1"));
    QTest::keyClick(form->confirmField()->edit(), Qt::Key_Return);
    QTRY_COMPARE(toastText(form), S("Password changed. Other devices are signed out."));
    QCOMPARE(form->currentField()->text(), QString());
    QCOMPARE(fake->user(S("cashier@shop.pk"))->password, S("better1"));
    QVERIFY(session.signedIn());
  }

  void wrongPasswordIsShown() {
    signInAt(S("cashier"));
    auto* page = new SettingsScreen();
    show(page);
    PasswordForm* form = page->passwordForm();
    QTest::keyClicks(form->currentField()->edit(), S("wrong12"));
    QTest::keyClicks(form->newField()->edit(), S("better1"));
    QTest::keyClicks(form->confirmField()->edit(), S("better1"));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    QTRY_COMPARE(toastText(form), S("Your current password is wrong."));
    QCOMPARE(form->newField()->text(), S("better1"));
    QVERIFY(!form->saveButton()->busy());
  }

  // --- deletion ---------------------------------------------------------------------------------

  void deleteAsksForTheWord_data() {
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("error");
    QTest::newRow("no password") << "" << "DELETE" << "Enter your password.";
    QTest::newRow("lower case") << "secret1" << "delete" << "Type DELETE to confirm.";
    QTest::newRow("letter missing") << "secret1" << "DELET" << "Type DELETE to confirm.";
    QTest::newRow("wrong password") << "nope123" << "DELETE" << "Wrong password.";
    QTest::newRow("spaces around") << "secret1" << " DELETE " << "";
  }
  void deleteAsksForTheWord() {
    QFETCH(QString, password);
    QFETCH(QString, word);
    QFETCH(QString, error);
    signInAt(S("cashier"));
    auto* page = new SettingsScreen();
    show(page);
    QTest::mouseClick(page->deleteButton(), Qt::LeftButton);
    QTRY_VERIFY(openDialog<DeleteAccountDialog>());
    DeleteAccountDialog* d = openDialog<DeleteAccountDialog>();
    QCOMPARE(d->messageLabel()->text(), S("You will not be able to sign in again."));
    QTest::keyClicks(d->passwordField()->edit(), password);
    QTest::keyClicks(d->confirmEdit(), word);
    QTest::mouseClick(d->deleteButton(), Qt::LeftButton);
    if (error.isEmpty()) {
      QTRY_VERIFY(!session.signedIn());
      QCOMPARE(fake->requestsTo(S("/auth/delete-account")).last().jsonMap().value(S("confirm")).toString(), S("DELETE"));
      QVERIFY(!fake->user(S("cashier@shop.pk")));
    } else {
      QTRY_COMPARE(d->errorText(), error);
      QVERIFY(!d->busy());
      QVERIFY(session.signedIn());
      QCOMPARE(fake->requestsTo(S("/auth/delete-account")).isEmpty(), error != S("Wrong password."));
    }
  }

  void onlyTheOwnersDeletionEmptiesTheDevice_data() {
    QTest::addColumn<QString>("role");
    QTest::newRow("owner") << "owner";
    QTest::newRow("manager") << "manager";
  }
  void onlyTheOwnersDeletionEmptiesTheDevice() {
    QFETCH(QString, role);
    signInAt(role);
    onDb([](Db& d) {
      d.run(S("INSERT INTO customers (uid, name) VALUES ('c1', 'Kept')"));
      return 0;
    });
    auto* page = new SettingsScreen();
    show(page);
    QTest::mouseClick(page->deleteButton(), Qt::LeftButton);
    QTRY_VERIFY(openDialog<DeleteAccountDialog>());
    DeleteAccountDialog* d = openDialog<DeleteAccountDialog>();
    if (role == QLatin1String("owner"))
      QCOMPARE(d->messageLabel()->text(), S("Every record of Shifa is deleted for good."));
    QTest::keyClicks(d->passwordField()->edit(), S("secret1"));
    QTest::keyClicks(d->confirmEdit(), S("DELETE"));
    QTest::mouseClick(d->deleteButton(), Qt::LeftButton);
    QTRY_VERIFY(!session.signedIn());
    QTRY_VERIFY(!openDialog<DeleteAccountDialog>());
    QCOMPARE(count("customers"), role == QLatin1String("owner") ? 0 : 1);
    // A staff login of an online shop sent what it held before it went.
    QCOMPARE(fake->requestsTo(S("/auth/delete-account")).size(), 1);
  }

  // --- roles and permissions --------------------------------------------------------------------

  void olderReplyGivesTheCashierTheDefaults() {
    signInAt(S("owner"));
    fake->setOldPermissions(shopId, {QVariantMap{{"key", "sales"}, {"on", true}},
                                     QVariantMap{{"key", "reports"}, {"on", "1"}},
                                     QVariantMap{{"key", "customers"}, {"on", false}}});
    auto* page = new RolesScreen();
    show(page);
    QTRY_VERIFY(page->sets().has_value());
    QCOMPARE(sorted(page->sets()->value(S("cashier"))),
             (QStringList{"reports", "sale.discount", "sale.price", "sale.udhaar", "sales", "sales.add"}));
    QCOMPARE(page->sets()->value(S("manager")).size(), Perms::all().size());
    QVERIFY(page->box(S("sales"))->isChecked());
    QVERIFY(page->box(S("sales"))->isEnabled());
    QVERIFY(!page->saveBar()->isVisible());
  }

  void ticksFollowTheirModule() {
    signInAt(S("owner"));
    fake->setShopRoles(shopId, {S("sales"), S("categories"), S("medicines.edit")}, {S("sales")});
    auto* page = new RolesScreen();
    show(page);
    QTRY_VERIFY(page->sets().has_value());
    // Unknown keys go, a dotted key brings its module.
    QCOMPARE(sorted(page->sets()->value(S("manager"))), (QStringList{"medicines", "medicines.edit", "sales"}));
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
    const QVariantMap expected = RolesScreen::saveBody(*page->sets());
    QTest::mouseClick(page->saveButton(), Qt::LeftButton);
    QTRY_VERIFY(!page->saveBar()->isVisible());
    const QVariantMap sent = fake->requestsTo(S("/shop/permissions")).last().jsonMap();
    QCOMPARE(sent.value(S("roles")).toMap().value(S("manager")).toStringList(),
             (QStringList{"sales", "sales.add", "medicines", "medicines.edit"}));
    QCOMPARE(sent.value(S("roles")).toMap().value(S("cashier")).toStringList(), (QStringList{"sales", "sale.price"}));
    QCOMPARE(QJsonDocument::fromVariant(sent).toJson(), QJsonDocument::fromVariant(expected).toJson());
    QCOMPARE(toastText(page), S("Saved. Staff see the change the next time their app checks in."));
    QVERIFY(!session.setting(S("roles_matrix_json")).isEmpty());
  }

  void storedCopyIsReadOnlyOffline() {
    signInAt(S("owner"));
    fake->setShopRoles(shopId, {S("sales")}, {S("reports")});
    {
      auto* first = new RolesScreen();
      show(first);
      QTRY_VERIFY(first->sets().has_value());
      QTRY_VERIFY(!session.setting(S("roles_matrix_json")).isEmpty());
    }
    fake.reset();  // the service is gone
    auto* page = new RolesScreen();
    show(page);
    QTRY_VERIFY(page->sets().has_value());
    QVERIFY(page->findChild<NoticeBox*>(S("rolesCachedNotice")));
    QVERIFY(page->box(S("reports"))->isChecked());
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
    signInAt(S("owner"));
    fake->setShopRoles(shopId, {S("sales")}, {S("sales")});
    window = std::make_unique<QWidget>();
    auto* lay = new QVBoxLayout(window.get());
    lay->setContentsMargins(0, 0, 0, 0);
    nav = new Navigator();
    lay->addWidget(nav);
    auto* shell = new HomeShell();
    nav->push(shell);
    ToastHost::install(window.get());
    window->resize(width, 820);
    window->show();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    runQueued();
    Pages::open(shell, PageId::roles);
    auto* page = window->findChild<RolesScreen*>();
    QVERIFY(page);
    QTRY_VERIFY(page->sets().has_value());
    QTest::mouseClick(page->box(S("sales.add")), Qt::LeftButton);
    QVERIFY(page->dirty());
    const auto leave = [&] {
      if (way == QLatin1String("back")) {
        QTest::mouseClick(page->findChild<MenuButton*>(), Qt::LeftButton);
      } else if (way.startsWith(QLatin1Char('F'))) {
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus && shell->isAncestorOf(focus));
        QTest::keyClick(focus, Qt::Key(Qt::Key_F1 + way.mid(1).toInt() - 1));
      } else {
        QTest::mouseClick(shell->sideMenu()->tile(way), Qt::LeftButton);
      }
    };
    for (const bool discard : {false, true}) {
      leave();
      ConfirmDialog* ask = nullptr;
      QTRY_VERIFY((ask = openDialog<ConfirmDialog>()));
      QCOMPARE(ask->confirmButton()->text(), S("Discard"));
      discard ? ask->confirmButton()->click() : ask->cancelButton()->click();
      runQueued();
      if (!discard) {
        // The window manager gives the window back its activation once the question closes.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QCOMPARE(window->findChild<RolesScreen*>(), page);
        QVERIFY(page->isVisible());
        QVERIFY(page->dirty());
        QCOMPARE(shell->pageTitle(), width >= 900 ? S("Roles & permissions") : QString());
      }
    }
    QTRY_VERIFY(!window->findChild<RolesScreen*>());
    QCOMPARE(shell->pageTitle(), then);
    QCOMPARE(shell->currentTab(), S("home"));
  }

  void managerReadsOnly() {
    signInAt(S("manager"));
    auto* page = new RolesScreen();
    show(page);
    QTRY_VERIFY(page->sets().has_value());
    QVERIFY(page->findChild<NoticeBox*>(S("rolesOwnerNotice")));
    QVERIFY(!page->box(S("sales"))->isEnabled());
    QTest::mouseClick(page->roleButton(S("manager")), Qt::LeftButton);
    QCOMPARE(page->selectedRole(), S("manager"));
  }

  // --- the team -------------------------------------------------------------------------------

  void teamListsTheStaff() {
    signInAt(S("owner"));
    addStaff(S("Bilal"), S("manager"));
    addStaff(S("Zara"), S("cashier"), false);
    auto* page = new StaffScreen();
    show(page);
    QTRY_VERIFY(page->view()->hasData());
    const QList<AppCard*> tiles = page->findChildren<AppCard*>(S("staffTile"));
    QCOMPARE(tiles.size(), 3);
    QVERIFY(page->findChild<NoticeBox*>(S("staffNotice"))->textLabel()->text().startsWith(S("2 active user(s).")));
    QCOMPARE(page->findChildren<QWidget*>(S("staffOff")).size(), 1);
    // The owner reading the list is signed in now; the others have not signed in yet.
    const auto seen = [&tiles](int i) { return tiles[i]->findChild<ElideLabel*>(S("staffSeen"))->text(); };
    QCOMPARE(seen(0), S("Signed in on this device"));
    QCOMPARE(seen(1), S("Not signed in yet"));
    // The owner's card opens nothing; a manager's opens the sheet with the manager's role.
    QVERIFY(!tiles[0]->tappable());
    QVERIFY(tiles[1]->tappable());
    QTest::mouseClick(tiles[1], Qt::LeftButton);
    QTRY_VERIFY(openDialog<SheetDialog>());
    auto* sheet = openDialog<SheetDialog>()->findChild<StaffSheet*>();
    QVERIFY(sheet->managerCard()->chosen());
    QCOMPARE(sheet->nameEdit()->text(), S("Bilal"));
    QVERIFY(sheet->activeSwitch()->isChecked());
    openDialog<SheetDialog>()->reject();

    // A language chosen while the list is open reaches the cards made from the reply.
    Lang::instance().set(S("ur")).waitForFinished();
    QTRY_VERIFY(page->findChild<NoticeBox*>(S("staffNotice"))->textLabel()->text().startsWith(S("2 faal user(s).")));
  }

  void addingAPersonSignsThemIn() {
    signInAt(S("owner"));
    auto* page = new StaffScreen();
    show(page);
    QTRY_VERIFY(page->view()->hasData());
    page->_edit();
    QTRY_VERIFY(openDialog<SheetDialog>());
    auto* sheet = openDialog<SheetDialog>()->findChild<StaffSheet*>();
    QVERIFY(sheet->cashierCard()->chosen());
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    QCOMPARE(sheet->passwordField()->error(), S("At least 6 characters"));
    QVERIFY(fake->requestsTo(S("/team")).size() == 1);  // only the list
    QTest::keyClicks(sheet->nameEdit(), S("Hina Ali"));
    QTest::keyClicks(sheet->emailEdit(), S(" hina@shop.pk "));
    QTest::keyClicks(sheet->passwordField()->edit(), S("123456"));
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    QTRY_VERIFY(!openDialog<SheetDialog>());
    QTRY_COMPARE(toastText(page), S("Hina Ali can now sign in with hina@shop.pk."));
    QVERIFY(fake->user(S("hina@shop.pk")));
    QCOMPARE(fake->user(S("hina@shop.pk"))->role, S("cashier"));
    QTRY_COMPARE(page->findChildren<AppCard*>(S("staffTile")).size(), 2);
  }

  void editingKeepsAnEmptyPassword() {
    signInAt(S("owner"));
    addStaff(S("Bilal"), S("manager"));
    const FakeService::User* bilal = fake->user(S("bilal@shop.pk"));
    auto* page = new StaffScreen();
    show(page);
    QTRY_VERIFY(page->view()->hasData());
    page->_edit(Row{{"id", bilal->id}, {"name", "Bilal"}, {"email", "bilal@shop.pk"}, {"role", "manager"}, {"active", true}});
    QTRY_VERIFY(openDialog<SheetDialog>());
    auto* sheet = openDialog<SheetDialog>()->findChild<StaffSheet*>();
    QVERIFY(sheet->managerCard()->chosen());
    QTest::mouseClick(sheet->cashierCard(), Qt::LeftButton);
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    QTRY_VERIFY(!openDialog<SheetDialog>());
    const QVariantMap sent = fake->requestsTo(S("/team/") + QString::number(bilal->id)).last().jsonMap();
    QVERIFY(!sent.contains(S("password")));
    QCOMPARE(sent.value(S("role")).toString(), S("cashier"));
    QCOMPARE(StaffSheet::passwordCheck(QString(101, QLatin1Char('x')), true), S("At most 100 characters"));
    QCOMPARE(StaffSheet::passwordCheck(S("      "), true), QString());
  }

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
    signInAt(role, mode);
    auto* page = new StaffScreen();
    show(page);
    runQueued();
    QVERIFY(!page->view());
    QVERIFY(fake->requestsTo(S("/team")).isEmpty());
    auto* panel = page->findChild<EmptyState*>(S("staffPanel"));
    QVERIFY(panel);
    QCOMPARE(panel->titleLabel()->text(), title);
  }

  // --- the low-stock level --------------------------------------------------------------------------

  LowStockLevel* lowStockCard() {
    auto* page = new SettingsScreen();
    show(page);
    auto* card = page->findChild<LowStockLevel*>();
    [&] { QTRY_VERIFY(card->info().has_value()); }();
    return card;
  }

  void lowStockOfflineChangesTheMedicines() {
    signInAs(S("owner"));
    Seed::medicine(S("Panadol"));
    Seed::medicine(S("Brufen"), 10, {{"reorder_level", 4}});
    LowStockLevel* card = lowStockCard();
    QCOMPARE(card->levelEdit()->text(), S("10"));
    QCOMPARE(card->countsLine()->text(), S("1 medicine uses 10; 1 has its own level."));
    QVERIFY(!card->defaultChoice()->isVisible());
    QVERIFY(!card->saveButton()->isEnabled());
    card->levelEdit()->setText(S("100001"));
    QCOMPARE(card->levelBox()->error(), S("Enter a number from 0 to 100000"));
    QVERIFY(!card->saveButton()->isEnabled());
    card->levelEdit()->setText(QString());
    QCOMPARE(card->levelBox()->error(), QString());
    QVERIFY(!card->saveButton()->isEnabled());
    card->levelEdit()->setText(S("15"));
    QVERIFY(card->defaultChoice()->isVisible());
    QCOMPARE(card->defaultChoice()->text(), S("Change the 1 medicine on 10, keep the ones with their own level"));
    QCOMPARE(card->allChoice()->text(), S("Set it for all 2 medicines"));
    QTest::mouseClick(card->saveButton(), Qt::LeftButton);
    QTRY_COMPARE(toastText(card), S("Low stock level is now 15; 1 medicine updated"));
    QTRY_COMPARE(card->countsLine()->text(), S("1 medicine uses 15; 1 has its own level."));
    QCOMPARE(session.setting(S("reorder_default")), S("15"));
    QCOMPARE(Seed::count(S("SELECT COUNT(*) FROM medicines WHERE reorder_level = 4")), 1);
    // The scope "all" with the current level still saves: every medicine gets it.
    card->levelEdit()->setText(S("16"));
    card->allChoice()->click();
    card->levelEdit()->setText(S("15"));
    QVERIFY(!card->allChoice()->isVisible());
    QVERIFY(card->saveButton()->isEnabled());
    QTest::mouseClick(card->saveButton(), Qt::LeftButton);
    QTRY_COMPARE(toastText(card), S("Low stock level is now 15; 1 medicine updated"));
    QCOMPARE(Seed::count(S("SELECT COUNT(*) FROM medicines WHERE reorder_level = 15")), 2);
  }

  // Saving keeps the page where it is and the focus in the card, in the level's field.
  void lowStockSaveKeepsThePlace() {
    signInAs(S("owner"));
    Seed::medicine(S("Panadol"));
    LowStockLevel* card = lowStockCard();
    window->resize(1366, 520);
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    QScrollArea* scroll = nullptr;
    for (QWidget* w = card; w && !scroll; w = w->parentWidget()) scroll = qobject_cast<QScrollArea*>(w);
    QVERIFY(scroll);
    scroll->ensureWidgetVisible(card->saveButton());
    runQueued();
    const int top = scroll->verticalScrollBar()->value();
    card->levelEdit()->setFocus();
    card->levelEdit()->selectAll();
    QTest::keyClicks(card->levelEdit(), S("15"));
    QTest::mouseClick(card->saveButton(), Qt::LeftButton);
    QTRY_COMPARE(toastText(card), S("Low stock level is now 15; 1 medicine updated"));
    QTRY_VERIFY(!card->saveButton()->busy());
    runQueued();
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(card->levelEdit()));
    // The choices fold away below, so the page may settle a little; the field stays in view.
    QVERIFY(qAbs(scroll->verticalScrollBar()->value() - top) < card->height());
    const QRect field(card->levelEdit()->mapTo(scroll->viewport(), QPoint()), card->levelEdit()->size());
    QVERIFY(scroll->viewport()->rect().contains(field));
    QTest::keyClicks(QApplication::focusWidget(), S("0"));
    QCOMPARE(card->levelEdit()->text(), S("150"));
  }

  // Only a user who may edit medicines changes the level; an older-form list (modules only)
  // still gives a manager every right.
  void lowStockFollowsTheEditRight_data() {
    QTest::addColumn<QVariant>("perms");
    QTest::addColumn<bool>("edits");
    QTest::newRow("without medicines.edit") << QVariant(QVariantList{"sales", "medicines", "medicines.add"}) << false;
    QTest::newRow("with medicines.edit") << QVariant(QVariantList{"medicines", "medicines.edit"}) << true;
    QTest::newRow("older form") << QVariant(QVariantList{"sales", "medicines"}) << true;
  }
  void lowStockFollowsTheEditRight() {
    QFETCH(QVariant, perms);
    QFETCH(bool, edits);
    signInAs(S("manager"), perms);
    Seed::medicine(S("Panadol"));
    LowStockLevel* card = lowStockCard();
    QCOMPARE(card->countsLine()->text(), S("1 medicine uses 10; 0 have their own level."));
    QCOMPARE(card->levelEdit()->isEnabled(), edits);
    QCOMPARE(card->saveButton()->isVisible(), edits);
    QCOMPARE(card->rightNote()->isVisible(), !edits);
  }

  void lowStockOnlineAsksTheService() {
    signInAt(S("owner"));
    int runs = 0;
    SyncService::instance()._runOverride = [&runs] {
      ++runs;
      return Futures::done();
    };
    Seed::medicine(S("Panadol"));
    LowStockLevel* card = lowStockCard();
    card->levelEdit()->setText(S("20"));
    card->allChoice()->click();
    QTest::mouseClick(card->saveButton(), Qt::LeftButton);
    QTRY_COMPARE(toastText(card), S("Low stock level is now 20; 0 medicines updated"));
    const QVariantMap sent = fake->requestsTo(S("/shop/reorder")).last().jsonMap();
    QCOMPARE(sent.value(S("level")).toInt(), 20);
    QCOMPARE(sent.value(S("scope")).toString(), S("all"));
    QCOMPARE(session.setting(S("reorder_default")), S("20"));
    QCOMPARE(fake->shopReorder(shopId), 20);
    QVERIFY(runs >= 1);
    // The medicines here change only through the sync's pull.
    QCOMPARE(Seed::count(S("SELECT COUNT(*) FROM medicines WHERE reorder_level = 10")), 1);
  }

  void lowStockOnlineWithoutTheService() {
    signInAt(S("owner"));
    LowStockLevel* card = lowStockCard();
    fake.reset();
    card->levelEdit()->setText(S("25"));
    QTest::mouseClick(card->saveButton(), Qt::LeftButton);
    QTRY_COMPARE(toastText(card), S("Connect to the internet to change the low stock level of an Online shop."));
    QCOMPARE(session.setting(S("reorder_default")), S("10"));
    QCOMPARE(card->levelEdit()->text(), S("25"));
    QVERIFY(!card->busy());
  }


  // --- every page at both widths ------------------------------------------------------------------

  void nothingIsClipped() {
    signInAt(S("owner"));
    addStaff(S("Bilal"), S("manager"));
    auto* settings = new SettingsScreen();
    show(settings);
    window->setObjectName(S("settings"));
    CHECK_NO_CLIPPED_TEXT(window.get());
    auto* team = new StaffScreen();
    nav->push(team);
    QTRY_VERIFY(team->view()->hasData());
    window->setObjectName(S("team"));
    CHECK_NO_CLIPPED_TEXT(window.get());
    nav->push(new RolesScreen());
    window->setObjectName(S("roles"));
    CHECK_NO_CLIPPED_TEXT(window.get());
  }
};

QTEST_MAIN(TstSettingsScreens)
#include "tst_settings_screens.moc"
