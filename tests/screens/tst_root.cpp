/*
 * Drives the whole application window through start, sign-in, change of shop and sign-out, with a
 * fake service and a temporary data folder in place of the real ones. A test first puts accounts,
 * queued replies or a spoilt data file in place, then shows the window, waits for
 * session.restore() and reads the outcome from the root gate, the navigator and the labels on
 * screen. Session, SyncService, AppDb and Lang are shared by the whole process, so init() and
 * cleanup() bring them back to a known state around each test row. Because screens change from the
 * event loop, most outcomes are polled with QTRY macros, while plain checks mark what has to hold
 * at once. Tests that damage or replace the data file point AppDb away from its folder first,
 * unless damage under an open file is the very case.
 */
#include <QApplication>
#include <QCryptographicHash>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <memory>
#ifdef Q_OS_LINUX
#include <sys/mount.h>
#endif

#include "net/remote_api.h"
#include "core/futures.h"
#include "core/lang.h"
#include "services/session.h"
#include "services/token_store.h"
#include "data/app_db.h"
#include "data/backup.h"
#include "data/db.h"
#include "data/repo/quotations.h"
#include "data/repo/settings.h"
#include "screens/account/forgot_password_screen.h"
#include "screens/root/calvora_app.h"
#include "screens/shell/home_shell.h"
#include "screens/account/login_screen.h"
#include "screens/root/navigator.h"
#include "screens/root/root_gate.h"
#include "screens/root/startup_error_screen.h"
#include "support/app_window.h"
#include "support/clip_check.h"
#include "support/disk_faults.h"
#include "support/fake_service.h"
#include "support/future_wait.h"
#include "support/locked_path.h"
#include "support/small_disk.h"
#include "support/temp_db.h"
#include "sync/sync_service.h"
#include "widgets/buttons/busy_button.h"
#include "widgets/dialogs/confirm_dialog.h"
#include "widgets/feedback/notice_box.h"
#include "widgets/forms/password_field.h"
#include "widgets/forms/text_field.h"
#include "widgets/forms/field_error.h"
#include "widgets/theme/app_theme.h"
#include "widgets/theme/focus_ring.h"

using Screen = RootGate::Screen;

namespace {
// Used both for the accounts added to the fake service and for the keys typed by
// signInThroughScreen(), so the two agree without being passed around.
const QString kPassword = QStringLiteral("secret1");

// What a test puts where the data file belongs.
enum Found { folder, notADatabase, empty, emptyWithLog };

// What cannot be opened gives "(none)" and not an empty array, so a file that went missing differs
// from one of 0 bytes. A folder at that path gives "(none)" as well.
QByteArray bytesOf(const QString& file) {
  QFile f(file);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
}

// Writes over one page of the file where the program does not see it: below SQLite, in place,
// the file's size kept.
void damagePage(const QString& file, qint64 page, qint64 pageSize) {
  // ReadWrite matters: opening with WriteOnly alone would cut the file to 0 bytes before the page
  // is written.
  QFile f(file);
  QVERIFY(f.open(QIODevice::ReadWrite));
  // SQLite counts pages from 1. Page 7 with pages of 4096 bytes therefore starts at byte 6 * 4096
  // = 24576.
  QVERIFY(f.seek((page - 1) * pageSize));
  QCOMPARE(f.write(QByteArray(int(pageSize), '\x5a')), pageSize);
}

// Finds the dialog among the application's top-level windows, so callers need no pointer from the
// code that opened it. Hidden dialogs are passed over and null means that none is showing, which
// lets the tests poll it both for the opening and for the closing.
ConfirmDialog* openConfirm() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<ConfirmDialog*>(w); d && d->isVisible()) return d;
  return nullptr;
}
}  // namespace

// Qt Test calls init() and cleanup() around each data row as well as each plain test, so a row
// starts with its own service, data folder and session. The window is built by the tests
// themselves, since many have to prepare the data first.
class TstRoot : public QObject {
  Q_OBJECT
  std::unique_ptr<FakeService> _fake;
  std::unique_ptr<TempDb> _db;
  std::unique_ptr<CalvoraApp> _app;
  // A reference to the one Session of the process, the same object that the window works with.
  // What a test leaves in it would reach the next one without the resets.
  Session& session = Session::instance();

  // Brings the session and the sync back to where a new process would have them, with an empty
  // token store in memory and a sync run that returns a finished future. Used by init(), and again
  // in the middle of a test that plays a second start in the same process.
  void freshSession() {
    session._resetForTest();
    session.setTokenStore(std::make_unique<MemoryTokenStore>());
    SyncService::instance()._resetForTest();
    SyncService::instance()._runOverride = [] { return Futures::done(); };
  }

  // The data file, the token store and the service's accounts have to be in place before this call
  // when the start is meant to meet them. The new window takes the place of the one held in _app.
  CalvoraApp* showApp() {
    _app = std::make_unique<CalvoraApp>();
    _app->resize(1000, 800);
    _app->show();
    return _app.get();
  }

  // Gives null while the gate shows another screen, so QTRY_VERIFY(login()) is the wait for the
  // sign-in screen. Tests ask again after a switch instead of keeping the pointer, as the gate may
  // then hold another widget.
  LoginScreen* login() { return qobject_cast<LoginScreen*>(_app->gate()->current()); }

  // Types with key events, which add to what the fields already hold, so it expects an empty form.
  // It returns right after the press, with the attempt still under way: callers wait for the gate
  // to switch or for busy() to end.
  void signInThroughScreen(const QString& email) {
    LoginScreen* l = login();
    // A failed check here returns from this helper, not from the test that called it.
    QVERIFY(l);
    QTest::keyClicks(l->emailEdit(), email);
    QTest::keyClicks(l->passwordField()->edit(), kPassword);
    QTest::mouseClick(l->findChild<BusyButton*>("signInButton"), Qt::LeftButton);
  }

private slots:
  void initTestCase() {
    AppTheme::apply(*qApp);
    RemoteApi::setTimeouts({2000, 2000, 2000, 50});
  }

  // The order counts: the service has to be listening before its address can be read, and the
  // address and the data folder are ready before the session is reset.
  void init() {
    _fake = std::make_unique<FakeService>();
    QVERIFY(_fake->start());
    // Set again for each test, since each one starts a service of its own and the address comes
    // from that service.
    qputenv("CALVORA_API_BASE", _fake->base().toUtf8());
    _db = std::make_unique<TempDb>();
    freshSession();
  }

  // Runs after failed tests too, so it has to cope with a window, a dialog or a language left in
  // any state. It goes from the outside in: dialogs, window, background work, shared state, and
  // last the folder and the service that the work was using.
  void cleanup() {
    // Rejecting an open dialog answers the code that waits for it, before the window which that
    // code belongs to is destroyed.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
    _app.reset();
    // Sync and profile refresh can outlive the window. They have to end before the data folder and
    // the service are taken away below.
    QTRY_VERIFY_WITH_TIMEOUT(!SyncService::instance().running() && !session.refreshing(), 10000);
    runQueued();
    SyncService::instance()._resetForTest();
    session._resetForTest();
    // A test that failed between its switch to "ur" and its switch back would otherwise hand that
    // language to the next one, whose English texts would not match.
    Lang::instance().set(QStringLiteral("en")).waitForFinished();
    _db.reset();
    _fake.reset();
  }

  void splashFirstThenLogin() {
    showApp();
    // Compared without a wait: the event loop has not had a turn since show(), so the gate cannot
    // have moved on yet.
    QCOMPARE(_app->gate()->screen(), Screen::splash);  // even when the data opens quickly
    QVERIFY(finish(session.restore()));
    QTRY_COMPARE(_app->gate()->screen(), Screen::login);
  }

  // What stands where the data file belongs is said as it is and left exactly as it was found.
  void unopenableData_data() {
    // The enum travels as an int, which needs no metatype declared for it.
    QTest::addColumn<int>("found");
    QTest::newRow("a folder where the file belongs") << int(folder);
    QTest::newRow("a file that is not a database") << int(notADatabase);
    QTest::newRow("an empty file") << int(empty);
    QTest::newRow("an empty file with a log beside it") << int(emptyWithLog);
  }
  // Each row puts one obstacle at the data file's path, starts the program on it, checks the words
  // and that nothing was touched, then clears the obstacle and tries again in the same window.
  void unopenableData() {
    QFETCH(int, found);
    const QString path = _db->file();
    // AppDb stays away from the folder while the obstacle is laid, and is pointed back only after
    // the bytes have been recorded, just before the start.
    AppDb::setFolder(QString());
    // The lambda has to return nothing, because a failing QVERIFY leaves it with a bare return.
    const auto write = [](const QString& file, const QByteArray& bytes) {
      QFile f(file);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(bytes);
    };
    using P = QFileDevice;
    // Amounts to mode 0755. The User flags stand beside the Owner flags because Qt reports both
    // for a folder that the current user owns, and the check further down compares the whole set.
    const P::Permissions folderMode = P::ReadOwner | P::WriteOwner | P::ExeOwner | P::ReadUser | P::WriteUser |
                                      P::ExeUser | P::ReadGroup | P::ExeGroup | P::ReadOther | P::ExeOther;
    if (found == folder) {
      QVERIFY(QDir().mkpath(path));
      QVERIFY(QFile::setPermissions(path, folderMode));
      // Gives the folder content of its own, so the later listing shows both that the note
      // survived and that nothing was added next to it.
      write(path + QStringLiteral("/note.txt"), "not the program's");
    } else {
      // 8192 bytes of 'z' lack the header that SQLite looks for, so SQLite itself refuses the
      // file. A file of 0 bytes is different: SQLite takes it for a new database and reports no
      // error, so the program has to notice the emptiness on its own.
      write(path, found == notADatabase ? QByteArray(8192, 'z') : QByteArray());
      if (found == emptyWithLog) write(path + QStringLiteral("-wal"), QByteArray(4096, 'w'));
    }
    // Without a log, logBefore is "(none)", so the comparison after the start also catches a log
    // that the program created.
    const QByteArray before = bytesOf(path), logBefore = bytesOf(path + QStringLiteral("-wal"));
    AppDb::setFolder(_db->path());
    showApp();
    QVERIFY(finish(session.restore()));
    QTRY_COMPARE(_app->gate()->screen(), Screen::startupError);
    auto* err = qobject_cast<StartupErrorScreen*>(_app->gate()->current());
    QVERIFY(err);
    const QStringList texts = labelTexts(err);
    QVERIFY2(texts.contains(QStringLiteral("Could not open your data")), qPrintable(texts.join('|')));
    // A damaged file gets its own advice, naming the file; the cause stands alone on its line.
    const QString advice = err->adviceLabel()->text();
    // Advice to free space belongs to a full disk and would send the user the wrong way here.
    QVERIFY(!advice.contains(QStringLiteral("free space")));
    if (found == folder) {
      QCOMPARE(advice, QStringLiteral("There is a folder at ") + QDir::toNativeSeparators(path) +
                           QStringLiteral(", where Calvora keeps its data file, so Calvora cannot open your data. "
                                          "Calvora did not change that folder. Move or rename it, then try again."));
      QVERIFY(err->detailsLabel()->text().startsWith(QStringLiteral("Details: ")));
      QVERIFY(!err->detailsLabel()->text().contains(QStringLiteral("could not open its data")));
      QCOMPARE(QFileInfo(path).permissions(), folderMode);
      QCOMPARE(QDir(path).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"note.txt"});
      // The error screen is already up, so it has to put its own text into the new language. The
      // path comes first in this wording, unlike in the English one.
      Lang::instance().set(QStringLiteral("ur")).waitForFinished();
      QTRY_VERIFY(err->adviceLabel()->text().startsWith(QDir::toNativeSeparators(path) +
                                                        QStringLiteral(" par ek folder hai")));
      Lang::instance().set(QStringLiteral("en")).waitForFinished();
    } else {
      QVERIFY2(advice.startsWith(QStringLiteral("Your data file ") + QDir::toNativeSeparators(path) +
                                 QStringLiteral(" is damaged")),
               qPrintable(advice));
      // SQLite's own wording belongs on the details line; the advice speaks of the file as
      // damaged.
      QVERIFY(!advice.contains(QStringLiteral("not a database")));
      QCOMPARE(err->detailsLabel()->text(), found == notADatabase ? QStringLiteral("Details: file is not a database")
                                                                  : QStringLiteral("Details: the file is empty (0 bytes)"));
      // Tables written into the empty file, or a log removed or replayed, would show in these two
      // comparisons.
      QVERIFY(bytesOf(path) == before);
      QVERIFY(bytesOf(path + QStringLiteral("-wal")) == logBefore);
    }
    QVERIFY(err->detailsLabel()->isVisible());
    CHECK_NO_CLIPPED_TEXT(_app.get());

    // Try again: the splash during the new attempt, then the new outcome.
    if (found == folder) QVERIFY(QDir(path).removeRecursively());
    else QVERIFY(QFile::remove(path));
    // Only one row has a log, so the result is not checked. Left behind, the old log would stand
    // beside the data file that the retry creates.
    QFile::remove(path + QStringLiteral("-wal"));
    // Made before the click, so that the splash, which may be gone quickly, is recorded as well.
    QSignalSpy spy(_app->gate(), &RootGate::switched);
    QTest::mouseClick(err->findChild<BusyButton*>("tryAgainButton"), Qt::LeftButton);
    QTRY_COMPARE(spy.size(), 2);
    QCOMPARE(spy.at(0).at(0).value<Screen>(), Screen::splash);
    QCOMPARE(spy.at(1).at(0).value<Screen>(), Screen::login);
  }

  // A file damaged in its middle still opens; it is checked before anything is written to it,
  // the notice names the file, and the file is left exactly as it was, also when a signed-in
  // start would write at once (the sync's time, the profile's refresh).
  void damagedFileNotice_data() {
    QTest::addColumn<bool>("signedIn");
    QTest::newRow("signed out") << false;
    QTest::newRow("signed in") << true;
  }
  // Damages a block that the start does not need, so the program opens normally and has to find
  // the fault by checking the file. The checksum is taken after the damage and again once
  // everything is closed.
  void damagedFileNotice() {
    QFETCH(bool, signedIn);
    QString token;
    if (signedIn) {
      const FakeService::User owner = _fake->addOwner(QStringLiteral("owner@shifa.pk"), kPassword,
                                                      QStringLiteral("Ali Raza"), QStringLiteral("Shifa"));
      token = _fake->issueToken(owner.email);
      onDb([owner](Db&) {
        // The settings hold the shop and account of the same owner whose token was issued, so the
        // signed-in row starts as a device on which that owner had signed in before.
        Repo::saveSettings({{QStringLiteral("shop_id"), owner.shopId},
                            {QStringLiteral("account_json"),
                             QStringLiteral(R"({"user":{"name":"Ali Raza","role":"owner"},"mode":"online"})")}});
      });
    }
    onDb([](Db& db) {
      db.exec("CREATE TABLE t_fill (x INTEGER, v TEXT)");
      // 3000 rows of 200 characters each (100 random bytes in hex) add about 600,000 bytes at the
      // end of the file. As long as the other tables take less than that, the middle of the file
      // lies inside t_fill.
      db.run("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 3000) "
             "INSERT INTO t_fill SELECT x, hex(randomblob(100)) FROM c");
    });
    const QString path = _db->file();
    // The file is about to be changed from outside, so AppDb must not be working on it.
    AppDb::setFolder(QString());
    {
      QFile f(path);
      QVERIFY(f.open(QIODevice::ReadWrite));
      // Rounds the middle down to a multiple of 4096, so the write covers one whole block. In a
      // file of 700416 bytes the middle is 350208, and the write starts at 348160, which is 85 *
      // 4096.
      QVERIFY(f.seek((f.size() / 2) & ~qint64(4095)));
      f.write(QByteArray(4096, '\x5a'));
    }
    const auto checksum = [path] {
      QFile f(path);
      return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex()
                                         : QByteArray();
    };
    const QByteArray before = checksum();
    // The token has to be in the store before session.restore() looks for it. It is set before the
    // store is moved into the session, which owns it from then on.
    if (signedIn) {
      auto store = std::make_unique<MemoryTokenStore>();
      store->value = token;
      session.setTokenStore(std::move(store));
    }
    AppDb::setFolder(_db->path());
    showApp();
    QVERIFY(finish(session.restore()));
    QTRY_COMPARE(_app->gate()->screen(), signedIn ? Screen::home : Screen::login);
    // Polled apart from the screen, as the notice waits for the outcome of the file check and need
    // not come up together with the screen.
    QTRY_VERIFY(_app->damagedNotice());
    NoticeBox* notice = _app->findChild<NoticeBox*>("damagedFileNotice");
    QCOMPARE(notice, _app->damagedNotice());
    QVERIFY(notice->isVisible());
    QCOMPARE(notice->titleLabel()->text(), QStringLiteral("Your data file is damaged"));
    QVERIFY2(notice->textLabel()->text().contains(QDir::toNativeSeparators(path)), qPrintable(notice->textLabel()->text()));
    Lang::instance().set(QStringLiteral("ur")).waitForFinished();
    QTRY_VERIFY(notice->textLabel()->text().startsWith(QStringLiteral("Calvora ko apni data file")));
    QVERIFY(notice->textLabel()->text().contains(QDir::toNativeSeparators(path)));
    Lang::instance().set(QStringLiteral("en")).waitForFinished();
    // The writes that must not reach the file would come from this background work. A checksum
    // taken before it ended could match simply because nothing had been tried yet.
    QTRY_VERIFY_WITH_TIMEOUT(!SyncService::instance().running() && !session.refreshing(), 10000);
    // Shows that the profile's refresh really reached the service. Without that, the unchanged
    // file would say nothing about a signed-in start.
    if (signedIn) QVERIFY(!_fake->requestsTo(QStringLiteral("/auth/me")).isEmpty());
    // Window first, then the data: whatever closing them might still write is then in the file
    // when the checksum is taken.
    _app.reset();
    AppDb::setFolder(QString());
    QCOMPARE(checksum(), before);
  }

  // Damage found at the start, or met by a read while the program runs (a page gone bad after a
  // start that took the file as sound by its mark): the notice goes up at once, and a sign-in,
  // which must save the account, says why it cannot.
  void damagedFileSaysSoAtSignIn_data() {
    QTest::addColumn<bool>("whileRunning");
    QTest::newRow("found at the start") << false;
    QTest::newRow("met while running") << true;
  }
  // Spoils the root page of the quotations table, either before the start or under the running
  // program. From the notice on, both rows expect the same: the sign-in stays on its screen with
  // the text for damaged data, and no mark of a good check is left.
  void damagedFileSaysSoAtSignIn() {
    QFETCH(bool, whileRunning);
    _fake->addOwner(QStringLiteral("sara@shop.pk"), kPassword, QStringLiteral("Sara"), QStringLiteral("Shifa"),
                    QStringLiteral("offline"));
    const QString path = _db->file();
    // sqlite_master names the first page of each table, and the page size turns that number into a
    // place in the file for damagePage().
    const auto [page, pageSize] = onDb([](Db& db) {
      return std::make_pair(db.scalar("SELECT rootpage FROM sqlite_master WHERE name = 'quotations'").toLongLong(),
                            db.scalar("PRAGMA page_size").toLongLong());
    });
    // A check that passed, followed by an orderly shutdown, leaves the "-checked" file. The start
    // below then goes by that mark, which lets the damage come later and be met by a read.
    if (whileRunning) {
      QVERIFY(!AppDb::checkFile().result().damaged);
      AppDb::shutdown();
      QVERIFY(QFileInfo::exists(path + QStringLiteral("-checked")));
    } else {
      AppDb::setFolder(QString());
    }
    if (!whileRunning) {
      damagePage(path, page, pageSize);
      AppDb::setFolder(_db->path());
    }
    showApp();
    QVERIFY(finish(session.restore()));
    QTRY_VERIFY(login());
    if (whileRunning) {
      QFuture<AppDb::FileCheck> check = AppDb::checkFile();
      QVERIFY(finish(check));
      // Confirms that the file was accepted by its mark. Had it been read through again here, the
      // row would no longer stand for a fault that the start did not look for.
      QCOMPARE(check.result().detail, QStringLiteral("ok, unchanged since its last check"));
      damagePage(path, page, pageSize);
      // Lets queued events run before the check that no notice is up, so that one already on its
      // way would be seen. Nothing has read the damaged page so far.
      runQueued();
      QVERIFY(!_app->damagedNotice());
      // The list of quotations, which nothing at the sign-in has read yet: its page is read from
      // the disk.
      bool failed = false;
      try {
        AppDb::call([] { Repo::quotations(20); });
      } catch (const DbError&) {
        failed = true;
      }
      // The read has to fail with DbError and also bring up the notice awaited below; the test
      // does not report the damage in any other way.
      QVERIFY(failed);
    }
    QTRY_VERIFY(_app->damagedNotice() && _app->damagedNotice()->isVisible());
    QVERIFY(_app->damagedNotice()->textLabel()->text().contains(QDir::toNativeSeparators(path)));
    signInThroughScreen(QStringLiteral("sara@shop.pk"));
    QTRY_VERIFY_WITH_TIMEOUT(!login()->busy(), 10000);
    QCOMPARE(login()->errorText(), AppDb::damagedWriteText());
    QCOMPARE(_app->gate()->screen(), Screen::login);
    _app.reset();
    AppDb::shutdown();
    // A mark surviving this shutdown would let the next start accept the damaged file without
    // checking it.
    QVERIFY(!QFileInfo::exists(path + QStringLiteral("-checked")));
  }

  // Data that this user may not change here, or that a newer version of the program made, is
  // said as it is, before any advice; the file is left as it was; once the cause is gone, "Try
  // again" goes on to the sign-in.
  void unusableDataSaysTheCauseFirst_data() {
    // "cause" picks how the data is made unusable. "advice" holds just the start of the sentence,
    // since the path that follows it is known only once the test runs.
    QTest::addColumn<QString>("cause");
    QTest::addColumn<QString>("advice");
    QTest::newRow("read-only data file") << "file" << "This user may not change Calvora's data file ";
    QTest::newRow("read-only data folder") << "folder" << "This user may not change Calvora's data folder ";
    QTest::newRow("read-only disk") << "disk" << "The disk that holds Calvora's data folder ";
    QTest::newRow("file of a newer version") << "newer" << "Your data file ";
  }
  // Creates a good data file, makes it unusable in the row's way, starts on it, then undoes the
  // cause and presses "Try again".
  void unusableDataSaysTheCauseFirst() {
    QFETCH(QString, cause);
    QFETCH(QString, advice);
    QString disk;
    // Only the disk row asks for a small disk, and it ends here when none can be had. In the other
    // rows the path stays empty and the test's own folder is used.
    if (cause == QLatin1String("disk") && !SmallDisk::enter(&disk, 4096)) return;
    const QString folder = disk.isEmpty() ? _db->path() : disk + QStringLiteral("/data");
    const QString file = QDir(folder).filePath(QStringLiteral("calvora.db"));
    AppDb::setFolder(folder);
    // Creates the file and leaves a value that is read back at the end, which shows that the retry
    // opened this same file and not a fresh one.
    onDb([](Db& db) { db.run("INSERT INTO settings (key, value) VALUES ('shop_name', 'Shifa')"); });
    AppDb::setFolder(QString());
    // Made so, and made right again for the next attempt.
    std::function<void()> undo;
    if (cause == QLatin1String("newer")) {
      Db db;
      db.open(file);
      // user_version is a number in the database header that SQLite leaves to the application. 9
      // has to stay above the version this program knows, and the 6 put back by undo has to be one
      // that it opens.
      db.exec(QStringLiteral("PRAGMA user_version = 9"));
      undo = [file] {
        Db db;
        db.open(file);
        db.exec(QStringLiteral("PRAGMA user_version = 6"));
      };
    } else if (cause == QLatin1String("disk")) {
#ifdef Q_OS_LINUX
      // A remount changes the flags in place, so the files on the disk stay. The system refuses to
      // make a mount read-only while a file on it is open for writing, which is one more reason
      // for AppDb to have let go of the folder.
      QVERIFY(::mount("tmpfs", qPrintable(disk), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0);
      undo = [disk] { ::mount("tmpfs", qPrintable(disk), "tmpfs", MS_REMOUNT, nullptr); };
#endif
    } else {
      const QString locked = cause == QLatin1String("file") ? file : folder;
      // Some users can write in spite of the permissions, and then the row has nothing to show.
      // The path is unlocked before the skip, so the temporary folder can still be removed.
      if (!LockedPath::lock(locked, cause == QLatin1String("folder"))) {
        LockedPath::unlock(locked);
        QSKIP("this user can write to any file here");
      }
      undo = [locked] { LockedPath::unlock(locked); };
    }
    const QByteArray before = bytesOf(file);
    AppDb::setFolder(folder);
    showApp();
    QVERIFY(finish(session.restore()));
    QTRY_COMPARE(_app->gate()->screen(), Screen::startupError);
    auto* err = qobject_cast<StartupErrorScreen*>(_app->gate()->current());
    QVERIFY(err);
    // The read-only folder and the read-only disk are told by the folder's path, the other two
    // causes by the file's.
    const QString named = QDir::toNativeSeparators(cause == QLatin1String("folder") || !disk.isEmpty() ? folder : file);
    const QString shown = err->adviceLabel()->text();
    // startsWith puts the cause and the path at the very beginning, ahead of any advice.
    QVERIFY2(shown.startsWith(advice + named), qPrintable(shown));
    QVERIFY2(!shown.contains(QStringLiteral("free space")), qPrintable(shown));
    QVERIFY(err->detailsLabel()->isVisible());
    CHECK_NO_CLIPPED_TEXT(_app.get());
    Lang::instance().set(QStringLiteral("ur")).waitForFinished();
    QTRY_VERIFY(err->adviceLabel()->text() != shown);
    QVERIFY(err->adviceLabel()->text().contains(named));
    Lang::instance().set(QStringLiteral("en")).waitForFinished();
    // Taken after the cause was set up and compared after the failed start, so an attempt to
    // migrate or repair the file would show.
    QVERIFY(bytesOf(file) == before);

    // The cause has to be gone before the button is pressed. undo is empty only where the disk
    // branch is compiled without its Linux part.
    if (undo) undo();
    QSignalSpy spy(_app->gate(), &RootGate::switched);
    QTest::mouseClick(err->findChild<BusyButton*>("tryAgainButton"), Qt::LeftButton);
    QTRY_COMPARE(spy.size(), 2);
    QCOMPARE(spy.at(1).at(0).value<Screen>(), Screen::login);
    QCOMPARE(onDb([](Db& db) { return db.scalar("SELECT value FROM settings WHERE key = 'shop_name'").toString(); }),
             QStringLiteral("Shifa"));
    // Closes the window and lets go of the folder, which in the disk row is not the one that
    // init() made.
    _app.reset();
    AppDb::setFolder(QString());
  }

  // Calls the notice directly with long paths, which need not exist, to see that its text wraps
  // without being cut. The second call, with no backup to name, has to replace the text of the
  // first.
  void damagedFileNoticeFits() {
    showApp();
    QVERIFY(finish(session.restore()));
    QTRY_COMPARE(_app->gate()->screen(), Screen::login);
    _app->_showDamaged(QStringLiteral("/home/shop/.local/share/Calvora/data/calvora.db"),
                       QStringLiteral("/home/shop/Documents/Calvora Backups/calvora-shifa-2025-06-14.json"),
                       QStringLiteral("/home/shop/Documents/Calvora Backups"));
    QVERIFY(_app->damagedNotice()->textLabel()->text().contains("calvora-shifa-2025-06-14.json"));
    CHECK_NO_CLIPPED_TEXT(_app.get());
    _app->_showDamaged(QStringLiteral("/home/shop/.local/share/Calvora/data/calvora.db"), QString(),
                       QStringLiteral("/home/shop/Documents/Calvora Backups"));
    QVERIFY(_app->damagedNotice()->textLabel()->text().contains("No backup file was found in /home/shop/Documents/Calvora Backups"));
    CHECK_NO_CLIPPED_TEXT(_app.get());
  }

  // The folder at the data file's path is left there, so the retry meets the same obstacle.
  void retryFailingAgainShowsNewError() {
    const QString path = _db->file();
    AppDb::setFolder(QString());
    QVERIFY(QDir().mkpath(path));
    AppDb::setFolder(_db->path());
    showApp();
    QVERIFY(finish(session.restore()));
    QTRY_COMPARE(_app->gate()->screen(), Screen::startupError);
    auto* retry = _app->gate()->current()->findChild<BusyButton*>("tryAgainButton");
    // mouseClick aims at the middle of the button, so the button has to be laid out first.
    QTRY_VERIFY(retry->isVisible() && retry->width() > 0);
    QSignalSpy spy(_app->gate(), &RootGate::switched);
    QTest::mouseClick(retry, Qt::LeftButton);
    QTRY_COMPARE(spy.size(), 2);
    QCOMPARE(spy.at(0).at(0).value<Screen>(), Screen::splash);
    // The second failure has to be announced as a switch of its own, although the same kind of
    // screen was up before the splash.
    QCOMPARE(spy.at(1).at(0).value<Screen>(), Screen::startupError);
    // Asks the gate again, as the screen after the retry may be a new one. A screen left busy
    // would not take another attempt.
    QVERIFY(!qobject_cast<StartupErrorScreen*>(_app->gate()->current())->busy());
  }

  void formChecks_data() {
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("emailError");
    QTest::addColumn<QString>("passwordError");
    QTest::newRow("empty") << "" << "" << "Enter your email" << "Enter your password";
    QTest::newRow("blanks only") << "   " << "x" << "Enter your email" << "";
    QTest::newRow("no dot") << "a@b" << "x" << "Enter a valid email" << "";
    QTest::newRow("no at") << "a.b" << "x" << "Enter a valid email" << "";
    // Together with the two rows above, this fixes how loose the check is: an at sign and a dot
    // both have to be there, in whatever order.
    QTest::newRow("dot before at passes") << "a.b@c" << "" << "" << "Enter your password";
  }
  void formChecks() {
    QFETCH(QString, email);
    QFETCH(QString, password);
    QFETCH(QString, emailError);
    QFETCH(QString, passwordError);
    showApp();
    QVERIFY(finish(session.restore()));
    QTRY_VERIFY(login());
    QTest::keyClicks(login()->emailEdit(), email);
    QTest::keyClicks(login()->passwordField()->edit(), password);
    // Called directly, and the errors are read on the next lines without a wait: the checks run
    // inside submit(), before anything is sent.
    login()->submit();
    QCOMPARE(login()->emailError(), emailError);
    QCOMPARE(login()->passwordField()->error(), passwordError);
    // Each failed field is marked the same way, and the first of them takes the focus.
    QCOMPARE(login()->emailEdit()->property("error").toBool(), !emailError.isEmpty());
    QCOMPARE(login()->passwordField()->edit()->property("error").toBool(), !passwordError.isEmpty());
    // Each row has at least one error, so one of the two fields has to take the focus: the e-mail
    // if it failed, otherwise the password.
    QTRY_VERIFY((emailError.isEmpty() ? login()->passwordField()->edit() : login()->emailEdit())->hasFocus());
    QVERIFY(!login()->busy());
    QCOMPARE(_fake->requestsTo(QStringLiteral("/auth/login")).size(), 0);
  }

  void signInReachesShellOnce() {
    _fake->addOwner(QStringLiteral("sara@shop.pk"), kPassword, QStringLiteral("Sara"), QStringLiteral("Shifa"),
                    QStringLiteral("offline"));
    showApp();
    QVERIFY(finish(session.restore()));
    QTRY_VERIFY(login());
    // Blanks around the e-mail pass the check; a double press makes one attempt.
    QTest::keyClicks(login()->emailEdit(), QStringLiteral("  sara@shop.pk  "));
    QTest::keyClicks(login()->passwordField()->edit(), kPassword);
    auto* button = login()->findChild<BusyButton*>("signInButton");
    QTest::mouseClick(button, Qt::LeftButton);
    // No wait stands between the two clicks and submit(), so the later ones arrive while the first
    // attempt is still out and have to be ignored. The count of requests below proves it.
    QTest::mouseClick(button, Qt::LeftButton);
    login()->submit();
    QTRY_COMPARE(_app->gate()->screen(), Screen::home);
    QCOMPARE(_fake->requestsTo(QStringLiteral("/auth/login")).size(), 1);
    // The blanks typed around the address are gone from the request.
    QCOMPARE(_fake->requestsTo(QStringLiteral("/auth/login")).first().jsonMap().value("login").toString(),
             QStringLiteral("sara@shop.pk"));
    auto* shell = qobject_cast<HomeShell*>(_app->gate()->current());
    QCOMPARE(shell->shopText(), QStringLiteral("Shifa"));
    QCOMPARE(shell->userText(), QStringLiteral("Sara"));
    QCOMPARE(_app->navigator()->depth(), 1);
  }

  void failedSignInShowsMessageUntilNextGoodSubmit() {
    showApp();
    QVERIFY(finish(session.restore()));
    QTRY_VERIFY(login());
    // The queued reply answers the request itself, so no account is needed.
    _fake->queueReply(QStringLiteral("/auth/login"),
                      FakeService::Reply::error(401, QStringLiteral("Wrong email or password.")));
    signInThroughScreen(QStringLiteral("nobody@shop.pk"));
    QTRY_VERIFY(!login()->busy());
    QCOMPARE(login()->errorText(), QStringLiteral("Wrong email or password."));
    login()->passwordField()->edit()->clear();
    login()->submit();  // fails the field checks: the message stays
    QCOMPARE(login()->errorText(), QStringLiteral("Wrong email or password."));
    // The password goes out exactly as typed, unlike the e-mail, which loses its blanks. Three
    // spaces therefore count as filled in, and the request checked at the end holds all three.
    QTest::keyClicks(login()->passwordField()->edit(), QStringLiteral("   "));  // blanks pass
    _fake->queueReply(QStringLiteral("/auth/login"), FakeService::Reply::slow(300, FakeService::Reply::error(401, "No")));
    login()->submit();
    // A submit that passes the field checks clears the old message at once. The reply is held back
    // for 300 ms, so the new message cannot be there yet.
    QCOMPARE(login()->errorText(), QString());
    QTRY_COMPARE(login()->errorText(), QStringLiteral("No"));
    QCOMPARE(_fake->requestsTo(QStringLiteral("/auth/login")).last().jsonMap().value("password").toString(),
             QStringLiteral("   "));
  }

  // A disk full at the sign-in's save says so in the program's words and keeps the sign-in
  // screen; with room again the same sign-in goes through.
  void signInOnAFullDiskSaysSo() {
    _fake->addOwner(QStringLiteral("sara@shop.pk"), kPassword, QStringLiteral("Sara"), QStringLiteral("Shifa"),
                    QStringLiteral("offline"));
    showApp();
    QVERIFY(finish(session.restore()));
    QTRY_VERIFY(login());
    // The file may grow by a few pages only, and each setting saved asks for many more.
    AppDb::call([] {
      Db& db = AppDb::db();
      db.exec(QStringLiteral("CREATE TABLE disk_filler (b BLOB)"));
      db.exec(QStringLiteral("CREATE TRIGGER disk_filler_grows AFTER INSERT ON settings "
                             "BEGIN INSERT INTO disk_filler VALUES (zeroblob(400000)); END"));
      // Counted after the table and the trigger exist, so their pages are included. With 4096-byte
      // pages the 8 spare ones hold 32768 bytes, far less than the 400000 that one insert into
      // settings now asks for.
      const qint64 pages = db.scalar(QStringLiteral("PRAGMA page_count")).toLongLong();
      // SQLite keeps this limit with the connection, not in the file, so it has to be set on the
      // connection that the program saves through.
      db.exec(QStringLiteral("PRAGMA max_page_count = %1").arg(pages + 8));
    });
    signInThroughScreen(QStringLiteral("sara@shop.pk"));
    QTRY_VERIFY_WITH_TIMEOUT(!login()->busy(), 10000);
    QCOMPARE(login()->errorText(),
             QStringLiteral("The computer's disk is full, so this was not saved. Free some space on the disk (empty "
                            "the recycle bin or delete files you do not need), then try again."));
    QCOMPARE(_app->gate()->screen(), Screen::login);
    // The limit stays, but without the trigger the settings of a sign-in fit into the spare pages.
    // The form still holds what was typed, so submit() is enough.
    AppDb::call([] { AppDb::db().exec(QStringLiteral("DROP TRIGGER disk_filler_grows")); });
    login()->submit();
    QTRY_COMPARE_WITH_TIMEOUT(_app->gate()->screen(), Screen::home, 10000);
  }

  void signOutClosesDialogs() {
    _fake->addOwner(QStringLiteral("sara@shop.pk"), kPassword, QStringLiteral("Sara"), QStringLiteral("Shifa"),
                    QStringLiteral("offline"));
    showApp();
    QVERIFY(finish(session.restore()));
    QTRY_VERIFY(login());
    signInThroughScreen(QStringLiteral("sara@shop.pk"));
    QTRY_COMPARE(_app->gate()->screen(), Screen::home);

    // A settings save keeps the signed-in state: nothing is closed, the shell stays.
    QWidget* shell = _app->gate()->current();
    QFuture<bool> answer = confirmDialog(shell, QStringLiteral("Delete?"), QStringLiteral("Sure?"), QStringLiteral("Delete"), ConfirmKind::danger);
    QTRY_VERIFY(openConfirm());
    // Saving settings changes the session's data but not who is signed in. Queued events run
    // before the dialog is checked, so a late reaction to the save would be caught.
    QVERIFY(finish(session.saveSettings({{QStringLiteral("receipt_note"), QStringLiteral("Thanks")}})));
    runQueued();
    QVERIFY(openConfirm());
    QCOMPARE(_app->gate()->current(), shell);

    QVERIFY(finish(session.signOut()));
    QTRY_COMPARE(_app->gate()->screen(), Screen::login);
    QTRY_VERIFY(!openConfirm());
    QTRY_VERIFY(answer.isFinished());
    // A dialog closed by the sign-out answers like one that was cancelled, so the code waiting for
    // it does not go on with the deletion.
    QCOMPARE(answer.result(), false);
  }

  // A sign-in the service no longer accepts ends the session with a word of why on the sign-in
  // screen; a sign-out of the user's own says nothing.
  void refusedTokenSaysWhy() {
    _fake->addOwner(QStringLiteral("sara@shop.pk"), kPassword, QStringLiteral("Sara"), QStringLiteral("Shifa"),
                    QStringLiteral("offline"));
    showApp();
    QVERIFY(finish(session.restore()));
    QTRY_VERIFY(login());
    signInThroughScreen(QStringLiteral("sara@shop.pk"));
    QTRY_COMPARE(_app->gate()->screen(), Screen::home);
    // Queued only once the shell is up, so that the refusal meets a session already signed in, at
    // the refresh on the next line.
    _fake->queueReply(QStringLiteral("/auth/me"), FakeService::Reply::error(401, QStringLiteral("Unauthorized.")));
    session.refreshProfile();
    QTRY_COMPARE(_app->gate()->screen(), Screen::login);
    QTRY_VERIFY(login());
    const QString why = QStringLiteral(
        "You were signed out: this sign-in is no longer accepted (it was ended here or on another device, or the "
        "password changed). Please sign in again.");
    QCOMPARE(login()->errorText(), why);
    // errorText() alone would not prove that the user can read it, so the labels on the screen are
    // searched too.
    QVERIFY(labelTexts(login()).contains(why));

    signInThroughScreen(QStringLiteral("sara@shop.pk"));
    QTRY_COMPARE(_app->gate()->screen(), Screen::home);
    QVERIFY(finish(session.signOut()));
    QTRY_COMPARE(_app->gate()->screen(), Screen::login);
    QTRY_VERIFY(login());
    // The earlier explanation must not come back after a sign-out that the user asked for.
    QCOMPARE(login()->errorText(), QString());
  }

  void signInClosesPagesAbove() {
    _fake->addOwner(QStringLiteral("sara@shop.pk"), kPassword, QStringLiteral("Sara"), QStringLiteral("Shifa"),
                    QStringLiteral("offline"));
    showApp();
    QVERIFY(finish(session.restore()));
    QTRY_VERIFY(login());
    QTest::mouseClick(login()->findChild<QPushButton*>("forgotPasswordButton"), Qt::LeftButton);
    QCOMPARE(_app->navigator()->depth(), 2);
    auto* forgot = qobject_cast<ForgotPasswordScreen*>(_app->navigator()->top());
    QVERIFY(forgot);
    QCOMPARE(forgot->emailEdit()->text(), QString());  // an empty field opens an empty page
    // Signs in through the session because the reset page covers the form. The window has to react
    // to the change of state and close what lies above the gate.
    QVERIFY(finish(session.signIn(QStringLiteral("sara@shop.pk"), kPassword)));
    QTRY_COMPARE(_app->gate()->screen(), Screen::home);
    QCOMPARE(_app->navigator()->depth(), 1);
  }

  void shopSwitchPrompt_data() {
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QString>("shopName");
    QTest::newRow("cancel") << false << "Shifa";
    QTest::newRow("continue") << true << "Shifa";
    // An account without a shop name: the question then says "this shop" where the name would
    // stand.
    QTest::newRow("no shop name") << false << "";
  }
  // The device holds the records of "old-shop" while the account belongs to another shop, which is
  // what brings up the question. The customer row tells afterwards whether the records were kept.
  void shopSwitchPrompt() {
    QFETCH(bool, accept);
    QFETCH(QString, shopName);
    // Continue saves a backup file first: into this test's folder.
    qputenv("HOME", _db->path().toUtf8());
    onDb([](Db& db) {
      Repo::saveSettings({{QStringLiteral("shop_id"), QStringLiteral("old-shop")}});
      db.run(QStringLiteral("INSERT INTO customers (uid, name) VALUES ('c1', 'Kept')"));
      return 0;
    });
    _fake->addOwner(QStringLiteral("sara@shop.pk"), kPassword, QStringLiteral("Sara"), shopName, QStringLiteral("offline"));
    showApp();
    QVERIFY(finish(session.restore()));
    QTRY_VERIFY(login());
    signInThroughScreen(QStringLiteral("sara@shop.pk"));
    QTRY_VERIFY(openConfirm());
    ConfirmDialog* d = openConfirm();
    const QString name = shopName.isEmpty() ? QStringLiteral("this shop") : shopName;
    QVERIFY(labelTexts(d).contains(QStringLiteral("Use ") + name + QStringLiteral(" on this device?")));
    QTest::mouseClick(accept ? d->confirmButton() : d->cancelButton(), Qt::LeftButton);
    const qint64 customers = [] { return onDb([](Db& db) { return db.scalar("SELECT COUNT(*) FROM customers").toLongLong(); }); }();
    if (accept) {
      QTRY_COMPARE(_app->gate()->screen(), Screen::home);
    } else {
      QTRY_VERIFY(!login()->busy());
      QCOMPARE(login()->errorText(), QStringLiteral("Sign-in cancelled. The records on this device were kept."));
      QCOMPARE(customers, 1);
      QCOMPARE(session.setting(QStringLiteral("shop_id")), QStringLiteral("old-shop"));
    }
  }

  // "Continue" of a switch whose commit meets a disk that fails to sync its log: the sign-in says
  // that the change may or may not have been kept, never that nothing changed, and the notice
  // that nothing more is saved goes up. The next start says which shop the device holds, in the
  // language shown, until its OK.
  void aSwitchTheDiskFailsIsToldThenAndAtTheNextStart() {
    // HOME belongs to the whole process, so the old value is kept and put back at the end.
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", _db->path().toUtf8());  // the backup of the switch goes into this test's folder
    DiskFaults::install();
    AppDb::setFolder(_db->path());  // opened again, through the failing layer
    onDb([](Db& db) {
      Repo::saveSettings({{QStringLiteral("shop_id"), QStringLiteral("old-shop")},
                          {QStringLiteral("shop_name"), QStringLiteral("Old")}});
      db.run(QStringLiteral("INSERT INTO customers (uid, name) VALUES ('c1', 'Kept')"));
      return 0;
    });
    const FakeService::User sara = _fake->addOwner(QStringLiteral("sara@shop.pk"), kPassword, QStringLiteral("Sara"),
                                                   QStringLiteral("Noor Pharmacy"), QStringLiteral("offline"));
    showApp();
    QVERIFY(finish(session.restore()));
    QTRY_VERIFY(login());
    signInThroughScreen(QStringLiteral("sara@shop.pk"));
    QTRY_VERIFY(openConfirm());
    // Set only now, with the question already open, so that a commit made by the start or by the
    // sign-in before it cannot use up the one failure.
    DiskFaults::failLogSync(1);  // the backup only reads; the next sync is the switch's commit
    QTest::mouseClick(openConfirm()->confirmButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!login()->busy(), 10000);
    // A higher count would mean that the failed commit was tried again or that another write
    // followed it, though nothing more may be saved after the failure.
    QCOMPARE(DiskFaults::logSyncs(), 1);
    DiskFaults::clear();
    // Looked up under the test's own HOME, so it is the file that this switch wrote. Its path is
    // part of the message expected below.
    const QString backup = Backup::latest();
    QVERIFY(!backup.isEmpty());
    QCOMPARE(login()->errorText(),
             QStringLiteral("The disk failed while this device was being changed to Noor Pharmacy, so the change may "
                            "or may not have been kept. Nothing more can be saved now. Close Calvora and open it "
                            "again: it will then say which shop this device holds. The backup file %1 keeps the "
                            "records of Old.")
                 .arg(backup));
    QCOMPARE(_app->gate()->screen(), Screen::login);
    QTRY_VERIFY(_app->diskFailedNotice() && _app->diskFailedNotice()->isVisible());
    QCOMPARE(_app->diskFailedNotice()->titleLabel()->text(), QStringLiteral("The disk failed"));
    QVERIFY(_app->diskFailedNotice()->textLabel()->text().contains(QDir::toNativeSeparators(_db->file())));
    CHECK_NO_CLIPPED_TEXT(_app.get());

    // The next start.
    _app.reset();
    // Together with the reset of the window and the session, this stands for closing the program
    // and opening it again within one process.
    AppDb::shutdown();
    AppDb::setFolder(_db->path());
    freshSession();
    showApp();
    QVERIFY(finish(session.restore()));
    QTRY_VERIFY(login());
    // Both outcomes are allowed, as a failed sync leaves open whether the commit reached the disk.
    // The test reads which one came about and then asks the notice to say the same.
    const bool kept = session.setting(QStringLiteral("shop_id")) == sara.shopId;
    QTRY_VERIFY(_app->unsureSwitchNotice() && _app->unsureSwitchNotice()->isVisible());
    NoticeBox* notice = _app->unsureSwitchNotice();
    QCOMPARE(notice->titleLabel()->text(), QStringLiteral("The disk failed during the last change of shop"));
    QVERIFY2(notice->textLabel()->text().contains(kept ? QStringLiteral("The change was kept: this device now holds "
                                                                        "the records of Noor Pharmacy.")
                                                       : QStringLiteral("The change was not kept: this device still "
                                                                        "holds the records of Old")),
             qPrintable(notice->textLabel()->text()));
    QVERIFY(notice->textLabel()->text().contains(backup));
    // That notice belongs to the run in which the disk failed; the new start works on a sound one.
    QVERIFY(!_app->diskFailedNotice());
    CHECK_NO_CLIPPED_TEXT(_app.get());
    Lang::instance().set(QStringLiteral("ur")).waitForFinished();
    QTRY_VERIFY(notice->textLabel()->text().startsWith(QStringLiteral("Pichhli baar jab yeh device Old se Noor Pharmacy")));
    Lang::instance().set(QStringLiteral("en")).waitForFinished();
    QTest::mouseClick(notice->findChild<QPushButton*>(QStringLiteral("unsureSwitchOk")), Qt::LeftButton);
    // Polled because the widget may be destroyed a little after the click. It is looked up by
    // name, since the old pointer may no longer be used.
    QTRY_VERIFY(_app->findChildren<NoticeBox*>(QStringLiteral("unsureSwitchNotice")).isEmpty());
    QVERIFY(!_app->unsureSwitchNotice());
    // The notice is to be told once, so the "-switch" file beside the data file has to be gone
    // after the OK.
    QVERIFY(!QFileInfo::exists(_db->file() + QStringLiteral("-switch")));
    qputenv("HOME", oldHome);
  }

  void languageSwitchKeepsScreen() {
    showApp();
    QVERIFY(finish(session.restore()));
    QTRY_VERIFY(login());
    LoginScreen* before = login();
    QTest::keyClicks(before->emailEdit(), QStringLiteral("typed@shop.pk"));
    Lang::instance().set(QStringLiteral("ur")).waitForFinished();
    QTRY_VERIFY(labelTexts(before).contains(QStringLiteral("Khush aamdeed")));
    // The same widget with the typed address still in it: the language is changed in place,
    // without building the screen again.
    QCOMPARE(login(), before);
    QCOMPARE(before->emailEdit()->text(), QStringLiteral("typed@shop.pk"));
  }

  void emailFieldFocusedOnOpen() {
    showApp();
    QVERIFY(finish(session.restore()));
    QTRY_VERIFY(login());
    QTRY_VERIFY(login()->emailEdit()->hasFocus());
  }

  // Tab goes through every control of the sign-in screen and back to the e-mail field; each
  // stop shows its focus: a field its border, anything else the theme's ring.
  void tabStopsShowFocus() {
    showApp();
    // Qt reports a focus widget only while one of its windows is active, so the key presses below
    // would have nowhere to go without this.
    _app->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(_app.get()));
    QVERIFY(finish(session.restore()));
    QTRY_VERIFY(login());
    QTRY_VERIFY(login()->emailEdit()->hasFocus());
    QStringList stops;
    // Five stops and the way back to the e-mail field take six presses. The bound of 12 ends a
    // round that does not come back, and the list of stops then fails to match.
    for (int i = 0; i < 12; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QWidget* f = QApplication::focusWidget();
      QVERIFY(f);
      if (f == login()->emailEdit()) break;
      QVERIFY2(f->isVisible() && login()->isAncestorOf(f), qPrintable(f->objectName()));
      // Text fields show the focus by their own border, so the ring is asked for on the other
      // controls only.
      if (!qobject_cast<QLineEdit*>(f)) {
        QVERIFY2(FocusRing::shown() && FocusRing::shown()->target() == f, qPrintable(f->objectName()));
        QVERIFY(FocusRing::shown()->isVisible());
      }
      stops << f->objectName();
    }
    QCOMPARE(stops, (QStringList{"passwordEdit", "forgotPasswordButton", "signInButton", "createShopButton",
                                 "whatsAppHelpButton"}));
  }

  // The reset page's e-mail check fails under the field, in the field's own error style, and
  // the focus goes back into the field; nothing is sent.
  void forgotPasswordFieldError() {
    showApp();
    QVERIFY(finish(session.restore()));
    QTRY_VERIFY(login());
    // Has an at sign but no dot, so it fails the check, and being non-empty it also shows that the
    // address is carried over to the reset page.
    QTest::keyClicks(login()->emailEdit(), QStringLiteral("sara@shop"));
    QTest::mouseClick(login()->findChild<QPushButton*>("forgotPasswordButton"), Qt::LeftButton);
    auto* forgot = qobject_cast<ForgotPasswordScreen*>(_app->navigator()->top());
    QVERIFY(forgot);
    QCOMPARE(forgot->emailEdit()->text(), QStringLiteral("sara@shop"));
    QTest::mouseClick(forgot->findChild<BusyButton*>("sendCodeButton"), Qt::LeftButton);
    QCOMPARE(forgot->fieldError(), QStringLiteral("Enter a valid email"));
    auto* error = forgot->emailField()->errorLabel();
    QVERIFY(error->isVisible());
    QCOMPARE(error->text(), QStringLiteral("Enter a valid email"));
    // The label and the field may have different parents, so both are mapped into the page before
    // their heights are compared.
    QVERIFY(error->mapTo(forgot, QPoint()).y() > forgot->emailEdit()->mapTo(forgot, QPoint()).y());
    QVERIFY(forgot->emailEdit()->property("error").toBool());
    QTRY_VERIFY(forgot->emailEdit()->hasFocus());
    // The error stands at the field and is not repeated as the page's general message.
    QCOMPARE(forgot->errorText(), QString());
    QCOMPARE(_fake->requestsTo(QStringLiteral("/auth/email-code")).size(), 0);
  }

  void backKeysLeaveSubPages_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    // Two pages with two ways back each make four rows, such as "createShopButton Alt+Left".
    for (const char* b : {"forgotPasswordButton", "createShopButton"}) {
      QTest::addRow("%s Esc", b) << QString::fromLatin1(b) << int(Qt::Key_Escape) << int(Qt::NoModifier);
      QTest::addRow("%s Alt+Left", b) << QString::fromLatin1(b) << int(Qt::Key_Left) << int(Qt::AltModifier);
    }
  }
  void backKeysLeaveSubPages() {
    QFETCH(QString, button);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    showApp();
    _app->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(_app.get()));
    QVERIFY(finish(session.restore()));
    QTRY_VERIFY(login());
    QTest::mouseClick(login()->findChild<QPushButton*>(button), Qt::LeftButton);
    QCOMPARE(_app->navigator()->depth(), 2);
    QWidget* page = _app->navigator()->top();
    // The key goes to the focused widget and travels up through its parents. Sent before the focus
    // had moved, it would reach the sign-in screen below and not the page.
    QTRY_VERIFY(QApplication::focusWidget() && page->isAncestorOf(QApplication::focusWidget()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(_app->navigator()->depth(), 1);
  }

  // Every screen of the way in, whole at both window sizes and in both languages.
  void screensFit_data() {
    QTest::addColumn<QString>("screen");
    for (const char* s : {"sign-in", "forgot password", "register", "signed in"}) QTest::newRow(s) << QString::fromLatin1(s);
  }
  void screensFit() {
    QFETCH(QString, screen);
    // Long names for the person and the shop, so the signed-in shell is measured with more text
    // than the short names of the other tests would give it.
    _fake->addOwner(QStringLiteral("sara@shop.pk"), kPassword, QStringLiteral("Sara Abdullah Siddiqui"),
                    QStringLiteral("Shifa Medical and General Store"), QStringLiteral("offline"));
    showApp();
    QVERIFY(finish(session.restore()));
    QTRY_VERIFY(login());
    // The "sign-in" row matches none of the three conditions and is checked as it stands.
    if (screen == QLatin1String("forgot password"))
      QTest::mouseClick(login()->findChild<QPushButton*>("forgotPasswordButton"), Qt::LeftButton);
    if (screen == QLatin1String("register"))
      QTest::mouseClick(login()->findChild<QPushButton*>("createShopButton"), Qt::LeftButton);
    if (screen == QLatin1String("signed in")) {
      QVERIFY(finish(session.signIn(QStringLiteral("sara@shop.pk"), kPassword)));
      QTRY_COMPARE(_app->gate()->screen(), Screen::home);
    }
    CHECK_NO_CLIPPED_TEXT(_app.get());
  }

  // With no password store the sign-in still goes through; a notice says once that the next
  // start will ask again, and goes with its OK.
  void signInNotKeptNotice_data() {
    QTest::addColumn<bool>("storeAnswers");
    QTest::newRow("no password store") << false;
    QTest::newRow("password store") << true;
  }
  // The store is replaced before the start, with or without the ability to keep a token. Both rows
  // have to reach the shell; they differ only in the notice.
  void signInNotKeptNotice() {
    QFETCH(bool, storeAnswers);
    auto store = std::make_unique<MemoryTokenStore>();
    store->unavailable = !storeAnswers;
    session.setTokenStore(std::move(store));
    _fake->addOwner(QStringLiteral("sara@shop.pk"), kPassword, QStringLiteral("Sara"), QStringLiteral("Shifa"),
                    QStringLiteral("offline"));
    showApp();
    QVERIFY(finish(session.restore()));
    QTRY_VERIFY(login());
    signInThroughScreen(QStringLiteral("sara@shop.pk"));
    QTRY_COMPARE(_app->gate()->screen(), Screen::home);
    // Gives a queued notice its turn, so that its absence in the row with a working store means
    // something.
    runQueued();
    if (storeAnswers) {
      QVERIFY(!_app->signInNotice());
      return;
    }
    NoticeBox* notice = _app->signInNotice();
    QVERIFY(notice);
    QVERIFY(notice->isVisible());
    QCOMPARE(notice->titleLabel()->text(), QStringLiteral("This device cannot keep your sign-in"));
    QVERIFY(notice->textLabel()->text().contains(QStringLiteral("sign in again")));
    CHECK_NO_CLIPPED_TEXT(_app.get());
    QTest::mouseClick(notice->findChild<QPushButton*>("signInNoticeOk"), Qt::LeftButton);
    // The window forgets the notice within the click, while the widget itself may go later, hence
    // one plain check and one that polls.
    QVERIFY(!_app->signInNotice());
    QTRY_VERIFY(_app->findChildren<NoticeBox*>(QStringLiteral("signInNotKeptNotice")).isEmpty());
  }

  // One row above the range, one below it and one inside it: 2.0 is cut to 1.3, 0.5 is raised to
  // 0.85 and 1.1 passes unchanged.
  void textScaleIsClamped_data() {
    QTest::addColumn<double>("system");
    QTest::addColumn<double>("used");
    QTest::newRow("2.0") << 2.0 << 1.3;
    QTest::newRow("0.5") << 0.5 << 0.85;
    QTest::newRow("1.1") << 1.1 << 1.1;
  }
  void textScaleIsClamped() {
    QFETCH(double, system);
    QFETCH(double, used);
    QCOMPARE(clampTextScale(system), used);
  }
};

// Written by hand instead of using QTEST_MAIN, because SmallDisk::prepare() has to run with the
// raw arguments before QApplication exists.
int main(int argc, char** argv) {
  SmallDisk::prepare(argc, argv);
  QApplication app(argc, argv);
  // Fixes the font resolution at 96 dots per inch, so the checks for clipped text do not depend on
  // the screen of the machine.
  app.setAttribute(Qt::AA_Use96Dpi, true);
  TstRoot test;
  // QTEST_MAIN would do this by itself; a main of one's own has to, so that Qt Test knows the
  // source folder when it looks for test data.
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&test, argc, argv);
}
#include "tst_root.moc"
