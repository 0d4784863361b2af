// What the data and sync page tells an owner about the sync and the backup, and what a sign-in the
// service no longer accepts leads to, in the program's own window at both widths and in both
// languages.
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <memory>

#include "core/clock.h"
#include "core/fmt.h"
#include "core/lang.h"
#include "screens/account/login_screen.h"
#include "screens/root/calvora_app.h"
#include "screens/root/root_gate.h"
#include "screens/settings/data_sync_screen.h"
#include "screens/shell/app_drawer.h"
#include "screens/shell/desktop_header.h"
#include "screens/shell/header_chip.h"
#include "screens/shell/home_shell.h"
#include "screens/shell/user_menu.h"
#include "services/links.h"
#include "support/app_window.h"
#include "support/look_check.h"
#include "support/seed.h"
#include "support/future_wait.h"
#include "support/language_check.h"
#include "support/shown_texts.h"
#include "sync/sync_service.h"
#include "widgets/tiles/info_row.h"

namespace {
QString S(const char* latin) { return QString::fromLatin1(latin); }

// Whether a text shown in the window reads exactly `text`.
bool showsText(QWidget* window, const QString& text) {
  for (const ShownText& t : shownTexts(window))
    if (t.full == text) return true;
  return false;
}

QString label(QWidget* w, const char* name) {
  auto* l = w ? w->findChild<QLabel*>(S(name)) : nullptr;
  return l ? l->text() : QString();
}
}  // namespace

class TstDataSync : public QObject {
  Q_OBJECT
  std::unique_ptr<AppWindow> app;
  QByteArray home;

  // The program at this width in this language, signed in as the owner of a shop of this mode,
  // its first sync over.
  void start(int width, const QString& lang, const QString& mode) {
    app = std::make_unique<AppWindow>(QSize(width, width < 900 ? 600 : 820), mode, QDate(2026, 6, 1));
    QVERIFY2(app->signIn(), qPrintable(app->lastMiss()));
    QVERIFY(app->waitForSync());
    Lang::instance().set(lang).waitForFinished();
    runQueued();
  }

  DataSyncScreen* openPage() {
    auto* page = qobject_cast<DataSyncScreen*>(app->openMenuEntry(S("Data & sync")));
    if (!page) qWarning("%s", qPrintable(app->lastMiss()));
    return page;
  }

  // Faults of the window as it shows now: cut texts, and English left in Roman Urdu.
  QStringList faults(const QString& lang) {
    runQueued();
    QStringList out = lookFaults(app->window());
    if (lang == QLatin1String("ur")) out << languageFaults(app->window());
    return out;
  }

  static void sizesAndLanguages() {
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("lang");
    QTest::newRow("wide") << 1366 << "en";
    QTest::newRow("wide roman urdu") << 1366 << "ur";
    QTest::newRow("narrow") << 420 << "en";
    QTest::newRow("narrow roman urdu") << 420 << "ur";
  }

private slots:
  void init() { home = qgetenv("HOME"); }
  void cleanup() {
    app.reset();
    qputenv("HOME", home);
  }

  // Syncs that fail leave the time of the last good one in place as the clock moves on, and the
  // page, the header chip and the drawer say that the last try failed.
  void theLastGoodSyncStaysWhileSyncsFail_data() { sizesAndLanguages(); }
  void theLastGoodSyncStaysWhileSyncsFail() {
    QFETCH(int, width);
    QFETCH(QString, lang);
    start(width, lang, S("online"));
    QVERIFY(SyncService::instance().lastSync().isValid());
    DataSyncScreen* page = openPage();
    QVERIFY(page);
    InfoRow* lastSync = page->findChild<InfoRow*>(S("lastSyncRow"));
    QVERIFY(lastSync);
    QCOMPARE(lastSync->valueLabel()->text(), ::tr(S("just now")));

    // Five minutes on, the internet is gone and "Sync now" fails.
    Clock::setNow(Clock::now().addSecs(5 * 60));
    app->stopService();
    QVERIFY2(app->click(S("syncNowButton")), qPrintable(app->lastMiss()));
    QTRY_VERIFY_WITH_TIMEOUT(app->toastIsError(), 10000);
    QTRY_VERIFY(!SyncService::instance().running());
    const QString why = app->toastText();
    QVERIFY(!why.isEmpty());

    QTRY_COMPARE(lastSync->valueLabel()->text(), ::tr(S("{n} min ago"), {{S("n"), 5}}));
    QCOMPARE(label(page, "syncShort"), ::tr(S("Not synced")));
    // The failure stays with the time the service tries again by itself.
    const QString line =
        why + QLatin1Char(' ') +
        ::tr(S("Trying again at {time}."), {{S("time"), SyncService::instance().retryAt().toString(S("HH:mm"))}});
    QVERIFY(SyncService::instance().retryAt().isValid());
    QCOMPARE(label(page, "syncLine"), line);
    if (lang == QLatin1String("ur")) QVERIFY(lastSync->valueLabel()->text() != S("5 min ago"));
    HomeShell* shell = app->shell();
    if (shell->wide()) {
      HeaderChip* chip = shell->header()->syncChip();
      QCOMPARE(chip->shownText(), ::tr(S("Not synced")));
    } else {
      // The narrow drawer opens from the frame, once the page is left.
      app->key(Qt::Key_Escape);
      QTRY_VERIFY_WITH_TIMEOUT(!app->pageOverShell(), 10000);
      shell->openMenu();
      QTRY_VERIFY(shell->drawerOpen());
      QWidget* tile = app->find(S("drawerSyncTile"));
      QVERIFY(tile);
      QCOMPARE(label(tile, "drawerSyncTitle"), ::tr(S("Not synced")));
      QCOMPARE(label(tile, "drawerSyncNote"), line);
      shell->closeMenu();
      QTRY_VERIFY(!shell->drawerOpen());
    }
    const QStringList wrong = faults(lang);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
  }

  // A sign-in the service no longer takes ends on the sign-in page, which says why.
  void aRefusedSignInSaysWhyOnTheSignInPage_data() { sizesAndLanguages(); }
  void aRefusedSignInSaysWhyOnTheSignInPage() {
    QFETCH(int, width);
    QFETCH(QString, lang);
    start(width, lang, S("online"));
    QVERIFY(openPage());
    // The password was changed on another device: the service refuses this device's sign-in.
    app->service().queueReply(S("*"), FakeService::Reply::error(401, S("Please sign in again."), S("UNAUTHORIZED")));
    QVERIFY2(app->click(S("syncNowButton")), qPrintable(app->lastMiss()));
    QTRY_VERIFY_WITH_TIMEOUT(app->app()->gate()->screen() == RootGate::Screen::login, 10000);
    auto* login = qobject_cast<LoginScreen*>(app->app()->gate()->current());
    QVERIFY(login);
    const QString why = ::tr(S("You were signed out: this sign-in is no longer accepted (it was ended here or on "
                               "another device, or the password changed). Please sign in again."));
    QTRY_VERIFY_WITH_TIMEOUT(login->isVisible() && showsText(app->window(), why), 10000);
    const QStringList wrong = faults(lang);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
    // The person can sign in again from there.
    QVERIFY2(app->signIn(), qPrintable(app->lastMiss()));
  }

  // The backup's button keeps the keyboard while it saves and after: the next key goes where the
  // person pressed, not to the page's back arrow.
  void savingABackupKeepsTheKeyboard() {
    QTemporaryDir documents;
    QVERIFY(documents.isValid());
    qputenv("HOME", documents.path().toUtf8());
    start(1366, S("en"), S("offline"));
    DataSyncScreen* page = openPage();
    QVERIFY(page);
    QWidget* save = app->find(S("saveBackupButton"));
    QVERIFY2(save, qPrintable(app->lastMiss()));
    save->setFocus(Qt::TabFocusReason);
    QCOMPARE(app->focus(), save);
    app->key(Qt::Key_Space);
    QTRY_COMPARE_WITH_TIMEOUT(app->toastText(), ::tr(S("Backup file saved")), 10000);
    QCOMPARE(app->focus(), save);
    app->key(Qt::Key_Space);
    QTRY_COMPARE_WITH_TIMEOUT(app->toastText(), ::tr(S("Backup file saved. It replaced the file saved earlier today.")),
                              10000);
    QCOMPARE(app->focus(), save);
    QCOMPARE(app->topPage(), static_cast<QWidget*>(page));
  }

  // The day's second backup takes the first one's place, and the owner is told so.
  void aSecondBackupOfTheDaySaysItReplacedTheFirst_data() { sizesAndLanguages(); }
  void aSecondBackupOfTheDaySaysItReplacedTheFirst() {
    QFETCH(int, width);
    QFETCH(QString, lang);
    // The backups go to this test's own Documents folder.
    QTemporaryDir documents;
    QVERIFY(documents.isValid());
    qputenv("HOME", documents.path().toUtf8());
    start(width, lang, S("offline"));
    DataSyncScreen* page = openPage();
    QVERIFY(page);
    QVERIFY2(app->click(S("saveBackupButton")), qPrintable(app->lastMiss()));
    QTRY_COMPARE_WITH_TIMEOUT(app->toastText(), ::tr(S("Backup file saved")), 10000);
    const QString first = page->backupPath();
    QVERIFY(QFileInfo::exists(first));
    QVERIFY(first.startsWith(documents.path()));
    QTRY_VERIFY(page->backupPathLabel()->isVisible());
    QVERIFY2(app->click(S("saveBackupButton")), qPrintable(app->lastMiss()));
    QTRY_COMPARE_WITH_TIMEOUT(app->toastText(), ::tr(S("Backup file saved. It replaced the file saved earlier today.")),
                              10000);
    QCOMPARE(page->backupPath(), first);
    QCOMPARE(QDir(QFileInfo(first).absolutePath()).entryList(QDir::Files).size(), 1);
    const QStringList wrong = faults(lang);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
  }

  // The saved backup's place stays on the page; "Open folder" beside it opens that folder, and is
  // not offered where nothing on the system shows folders, as it would do nothing there.
  void theBackupsFolderOpensWhereSomethingShowsFolders_data() {
    QTest::addColumn<bool>("showsFolders");
    QTest::newRow("a file manager") << true;
    QTest::newRow("nothing shows folders") << false;
  }
  void theBackupsFolderOpensWhereSomethingShowsFolders() {
    QFETCH(bool, showsFolders);
    QTemporaryDir documents;
    QVERIFY(documents.isValid());
    qputenv("HOME", documents.path().toUtf8());
    QStringList opened;
    const auto opener = Links::opener;
    const auto shows = Links::showsFolders;
    Links::opener = [&opened](const QUrl& url) {
      opened << url.toString();
      return true;
    };
    Links::showsFolders = [showsFolders] { return showsFolders; };
    const auto putBack = qScopeGuard([opener, shows] {
      Links::opener = opener;
      Links::showsFolders = shows;
    });
    start(1366, S("en"), S("offline"));
    DataSyncScreen* page = openPage();
    QVERIFY(page);
    QVERIFY2(app->click(S("saveBackupButton")), qPrintable(app->lastMiss()));
    QTRY_COMPARE_WITH_TIMEOUT(app->toastText(), S("Backup file saved"), 10000);
    const QString path = page->backupPath();
    QVERIFY(QFileInfo::exists(path));
    QTRY_VERIFY(page->backupPathLabel()->isVisible());
    QCOMPARE(page->backupPathLabel()->text(), path);
    QCOMPARE(page->openFolderButton()->isVisible(), showsFolders);
    if (showsFolders) {
      QVERIFY2(app->click(S("openFolderButton")), qPrintable(app->lastMiss()));
      QCOMPARE(opened, QStringList{QUrl::fromLocalFile(QFileInfo(path).absolutePath()).toString()});
    }
    // The place is still there once the message has gone.
    QTRY_VERIFY_WITH_TIMEOUT(app->toastText().isEmpty(), 15000);
    QVERIFY(page->backupPathLabel()->isVisible());
    QCOMPARE(page->openFolderButton()->isVisible(), showsFolders);
  }

  // The records card counts every record on the device and says how many of them the lists
  // leave out: a customer hidden, a medicine turned off.
  void theRecordsSayWhatTheListsLeaveOut_data() { sizesAndLanguages(); }
  void theRecordsSayWhatTheListsLeaveOut() {
    QFETCH(int, width);
    QFETCH(QString, lang);
    start(width, lang, S("offline"));
    Seed::customer(S("Bilal Ahmed"), S("0300-1234567"));
    Seed::customer(S("Hina Khan"), S("0301-7654321"));
    const QString gone = Seed::customer(S("Imran Ali"), S("0302-1111111"));
    AppDb::call([&] { Repo::_write([&](Txn& t) { t.update(S("customers"), gone, Row{{"active", 0}}); }); });
    Seed::medicine(S("Panadol"));
    Seed::medicine(S("Brufen"), 10, {{"active", 0}});
    Seed::supplier(S("Karachi Traders"));
    DataSyncScreen* page = openPage();
    QVERIFY(page);
    QTRY_VERIFY(page->counts());
    const QList<QPair<QString, QString>> rows = page->countRows();
    QVERIFY2(rows.contains(qMakePair(S("Customers"), ::tr(S("{all} ({n} hidden)"), {{"all", "3"}, {"n", "1"}}))),
             qPrintable(rows.value(6).second));
    QVERIFY(rows.contains(qMakePair(S("Medicines"), ::tr(S("{all} ({n} turned off)"), {{"all", "2"}, {"n", "1"}}))));
    QVERIFY(rows.contains(qMakePair(S("Suppliers"), S("1"))));
    const QStringList found = faults(lang);
    QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
  }
};

QTEST_MAIN(TstDataSync)
#include "tst_data_sync.moc"
