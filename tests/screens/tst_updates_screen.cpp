/*
 * Drives the update dialog and the updates page of a signed-in window, with a fake site serving
 * manifests and setup files and a recording installer standing in for the real one. Before each
 * test init() points the program at a new site and resets the shared Updates object; cleanup()
 * takes the window down before the site it may still talk to. Tests then open the dialog with
 * showUpdatePopup() or the page with openUpdates(), and click or press keys as a user would. Work
 * that finishes later is awaited with the QTRY macros or finish(), while plain checks right after
 * an action demand an immediate effect.
 */
#include <QApplication>
#include <QCheckBox>
#include <QCryptographicHash>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QPushButton>
#include <QTest>

#include "core/lang.h"
#include "data/app_db.h"
#include "data/repo/settings.h"
#include "screens/shared/update_dialog.h"
#include "screens/settings/updates_screen.h"
#include "screens/shell/home_shell.h"
#include "screens/shell/menu_pages.h"
#include "services/native_services.h"
#include "services/session.h"
#include "support/app_window.h"
#include "support/look_check.h"
#include "support/fake_site.h"
#include "support/future_wait.h"
#include "support/recording_installer.h"
#include "support/temp_db.h"
#include "updates/updates.h"
#include "widgets/badges/icon_badge.h"
#include "widgets/buttons/busy_button.h"
#include "widgets/feedback/notice_box.h"
#include "widgets/feedback/toast.h"
#include "widgets/tiles/info_row.h"

namespace {
// Reads the bytes as Latin-1, so only text within that range may be passed.
QString S(const char* s) { return QString::fromLatin1(s); }

// A key that was never stored comes back as an empty string, which is how the tests recognise a
// setting that is absent or cleared.
QString setting(const QString& key) {
  return AppDb::call([key] { return Repo::getSettings().value(key); });
}
// The key and value are captured by copy, so the job given to AppDb holds no reference to the
// caller's arguments.
void putSetting(const QString& key, const QString& value) {
  AppDb::call([key, value] { Repo::saveSettings({{key, value}}); });
}

// Searches the top-level widgets because the dialog is a window of its own. Hidden ones are passed
// over, so a dialog that is closed but not yet deleted counts as gone. The result is null when
// none is showing, so callers wait for it before using it.
UpdateDialog* openDialog() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<UpdateDialog*>(w); d && d->isVisible()) return d;
  return nullptr;
}

// A missing label gives an empty string instead of a crash, so a wrong name shows up as a failed
// comparison. Comparing against an empty string would therefore not prove that the label exists.
QString text(QWidget* root, const char* name) {
  auto* l = root->findChild<QLabel*>(S(name));
  return l ? l->text() : QString();
}
QString rowValue(QWidget* root, const char* name) {
  auto* row = root->findChild<InfoRow*>(S(name));
  return row ? row->valueLabel()->text() : QString();
}

}  // namespace

class TstUpdatesScreen : public QObject {
  Q_OBJECT
  FakeSite* site = nullptr;
  // Not owned here: init() hands the object to NativeServices and keeps this pointer only to read
  // the recorded calls. It must not be deleted by the test.
  RecordingInstaller* launcher = nullptr;
  // Kept alive for the whole test, since the directory is removed when this object is destroyed or
  // replaced.
  std::unique_ptr<QTemporaryDir> tmp;
  // Empty until signedIn() runs, so tests that never need a window pay nothing for one;
  // openUpdates() relies on this to tell whether to sign in.
  std::unique_ptr<AppWindow> app;
  // The one shared instance, which outlives each test; whatever a test leaves in it has to be
  // cleared by _reset().
  Updates& u = Updates::instance();

  // Builds a release through the same JSON parsing a manifest uses. The relative url goes in
  // together with the site base, so init() must have set the base first. A minBuild of 0 leaves
  // the release optional, while 28 forces it on the installed build 27.
  UpdateInfo release(const QString& version, int build, int minBuild = 0, const QString& notes = QString()) {
    return UpdateInfo::fromJson({{"version", version}, {"build", build}, {"min_build", minBuild}, {"notes", notes},
                                 {"url", "files/setup.exe"}},
                                Updates::siteBase());
  }

  // The program signed in as the owner, on the page the dialog is asked from.
  QWidget* signedIn() {
    app = std::make_unique<AppWindow>();
    // QVERIFY2 leaves its function with a bare return, which a function returning a value can't
    // compile. Inside a void lambda it records the failure, and the code after it still runs.
    [&] { QVERIFY2(app->signIn(), qPrintable(app->lastMiss())); }();
    // Falls back to the shell itself when no page lies over it, so the dialog has a widget to be
    // asked from.
    QWidget* page = app->pageOverShell();
    return page ? page : static_cast<QWidget*>(app->shell());
  }

  // The updates page, opened from the side menu's page id.
  UpdatesScreen* openUpdates() {
    // Signs in only once per test, so a test may prepare its window first or open the page a
    // second time in the same window.
    if (!app) signedIn();
    auto* screen = app->open<UpdatesScreen>(PageId::updates);
    [&] { QVERIFY2(screen, qPrintable(app->lastMiss())); }();
    return screen;
  }

  // Finds the cover by object name whether or not it is visible, so a null result means it has
  // left the window and is not merely hidden. Needs an open window.
  QWidget* beside() const { return app->window()->findChild<QWidget*>(S("besideUpdateDialog")); }

private slots:
  void initTestCase() {
    // An update that reaches the installer would otherwise end the test program along with it.
    Updates::quitProgram = [] {};
    // The program's own checks wait for the test's: the first automatic one never comes.
    Updates::Timing t = Updates::timing();
    // One day is 86,400,000 ms, far longer than a run and well within an int.
    t.firstCheckMs = t.periodMs = 24 * 60 * 60 * 1000;
    Updates::setTiming(t);
  }
  void init() {
    tmp = std::make_unique<QTemporaryDir>();
    // On Unix, Qt takes its temporary path from TMPDIR, so temporary files land in a directory
    // that belongs to this test.
    qputenv("TMPDIR", tmp->path().toUtf8());
    site = new FakeSite(this);
    QVERIFY(site->start());
    // The address is known only once the site has started, hence the order.
    qputenv("CALVORA_SITE_BASE", site->base().toUtf8());
    launcher = new RecordingInstaller;
    // Ownership passes to NativeServices here; the raw pointer stays good until another installer
    // is set.
    NativeServices::setInstaller(std::unique_ptr<InstallerService>(launcher));
    // Set back for every test, so those that need the check button switch it on themselves before
    // opening the page.
    Updates::setChecksInTestRun(false);
    // Comes last, when the site address and installer are in place, so no state from an earlier
    // test is carried over.
    u._reset();
  }
  void cleanup() {
    // The window goes first, while the site and the Updates state its widgets use still exist.
    app.reset();
    delete site;
    u._reset();
    qunsetenv("TMPDIR");
  }

  // --- the dialog -----------------------------------------------------------------------------

  void forcedReleaseOffersOnlyUpdateNowAndStays() {
    QWidget* page = signedIn();
    QVERIFY(page);
    // Build 28 with a minimum of 28 is above the installed build 27, which makes the release
    // required.
    auto closed = showUpdatePopup(page, release("2.1.8", 28, 28, "Faster bills."));
    QTRY_VERIFY(openDialog());
    UpdateDialog* d = openDialog();
    QCOMPARE(text(d, "updateTitle"), S("Update required"));
    QCOMPARE(text(d, "updateHeadline"), S("Calvora 2.1.8 is ready. You have 2.1.7."));
    QCOMPARE(text(d, "updateNotes"), S("Faster bills."));
    QVERIFY(!d->skipButton()->isVisible());
    QVERIFY(!d->laterButton()->isVisible());
    QVERIFY(d->updateButton()->isVisible() && d->updateButton()->isEnabled());
    QTest::keyClick(d, Qt::Key_Escape);
    d->close();
    // Nothing lies beside a forced release's dialog to close it with a click.
    QVERIFY(!beside());
    // Lets any close that was only queued take effect, so the checks below can't pass merely
    // because they came too early.
    runQueued();
    QVERIFY(d->isVisible());
    QVERIFY(!closed.isFinished());
    for (const char* lang : {"en", "ur"}) {
      Lang::instance().set(S(lang)).waitForFinished();
      runQueued();
      const QStringList faults = lookFaults(app->window());
      // The picture is saved before the faults are judged, so a failing look still leaves one
      // behind. Without the variable nothing is written.
      if (const QString dir = qEnvironmentVariable("CALVORA_SHOTS_DIR"); !dir.isEmpty())
        d->grab().save(QDir(dir).filePath(S("update_dialog_%1.png").arg(S(lang))));
      QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    }
    // Lang is shared by the whole run, so English is put back for the tests that compare English
    // texts; the title check shows that the open dialog follows the change.
    Lang::instance().set(S("en")).waitForFinished();
    runQueued();
    QCOMPARE(text(d, "updateTitle"), S("Update required"));
  }

  void optionalReleaseClosesWithEscapeAndLaterPutsItOff() {
    site->putManifest({{"version", "2.1.8"}, {"build", 28}});
    QVERIFY(finish(u.check()));
    QVERIFY(u.available());
    QWidget* page = signedIn();
    QVERIFY(page);
    auto closed = showUpdatePopup(page, *u.available());
    QTRY_VERIFY(openDialog());
    QCOMPARE(text(openDialog(), "updateTitle"), S("Update available"));
    QVERIFY(!openDialog()->findChild<QLabel*>("updateNotes")->isVisible());
    QTest::keyClick(openDialog(), Qt::Key_Escape);
    QVERIFY(finish(closed));
    // Escape only closes the dialog: the release is still on offer, which also lets the next lines
    // ask with it again.
    QVERIFY(u.available());
    // The closed dialog leaves nothing over the window.
    QVERIFY(!beside());

    // A click beside the dialog, anywhere on the window behind it, closes it as Escape does.
    closed = showUpdatePopup(page, *u.available());
    QTRY_VERIFY(openDialog());
    QWidget* cover = beside();
    QVERIFY(cover && cover->isVisible());
    // Together with the size check this proves the cover fills the window: its top left corner
    // maps to (0, 0) of the window.
    QCOMPARE(cover->mapTo(app->window(), QPoint()), QPoint());
    QCOMPARE(cover->size(), app->window()->size());
    QTest::mouseClick(cover, Qt::LeftButton, {}, QPoint(10, 10));
    QVERIFY(finish(closed));
    QTRY_VERIFY(!openDialog());
    QTRY_VERIFY(!beside());
    QVERIFY(u.available());

    closed = showUpdatePopup(page, *u.available());
    QTRY_VERIFY(openDialog());
    QTest::mouseClick(openDialog()->laterButton(), Qt::LeftButton);
    QVERIFY(finish(closed));
    // Later withdraws the offer for now but stores no skipped version, unlike Skip below.
    QVERIFY(!u.available());
    QCOMPARE(setting("update_skip"), QString());

    // The release is built by hand because Later has just emptied available(), which may no longer
    // be dereferenced.
    closed = showUpdatePopup(page, release("2.1.8", 28));
    QTRY_VERIFY(openDialog());
    QTest::mouseClick(openDialog()->skipButton(), Qt::LeftButton);
    QVERIFY(finish(closed));
    QTRY_COMPARE(setting("update_skip"), S("2.1.8"));
  }

  void downloadShowsARunningBarThenItsFailure() {
    FakeSite::File file;
    file.body = QByteArray(5000, 'x');
    file.withLength = false;
    // The site stops after 100 of the 5000 bytes until release() is called, which holds the
    // download open for the checks in between. With no length sent, no share can be worked out.
    file.holdAfter = 100;
    site->put("/files/setup.exe", file);
    UpdateInfo info = release("2.1.8", 28);
    info.sha256 = QString(64, QLatin1Char('0'));
    QWidget* page = signedIn();
    QVERIFY(page);
    auto closed = showUpdatePopup(page, info);
    QTRY_VERIFY(openDialog());
    UpdateDialog* d = openDialog();
    QTest::mouseClick(d->updateButton(), Qt::LeftButton);
    QCOMPARE(u.stage(), UpdateStage::downloading);
    QVERIFY(!d->skipButton()->isVisible());
    QVERIFY(!d->laterButton()->isVisible());
    QVERIFY(!d->updateButton()->isEnabled());
    QVERIFY(d->bar()->isVisible());
    // A QProgressBar whose minimum and maximum are both 0 shows a running bar instead of a share.
    QCOMPARE(d->bar()->maximum(), 0);
    QCOMPARE(d->barText()->text(), S("Downloading 0%"));
    // Waits until the request has reached the site, so Escape is tried against a download truly
    // under way.
    QTRY_COMPARE(site->requestsTo("/files/setup.exe").size(), 1);
    QTest::keyClick(d, Qt::Key_Escape);
    runQueued();
    QVERIFY(d->isVisible());

    site->release();
    QTRY_VERIFY(d->failureBox()->isVisible());
    QCOMPARE(d->failureBox()->textLabel()->text(), S("The downloaded file is damaged. Please try again."));
    QVERIFY(d->updateButton()->isEnabled());
    QVERIFY(d->skipButton()->isVisible());
    QVERIFY(!d->bar()->isVisible());
    // A download that failed its check must never reach the installer, and the dialog stays open
    // so the user can try again.
    QVERIFY(launcher->calls.isEmpty());
    QVERIFY(!closed.isFinished());
  }

  void measuredDownloadShowsItsShare() {
    const QByteArray bytes(4000, 'y');
    FakeSite::File file;
    file.body = bytes;
    file.holdAfter = 1000;
    site->put("/files/setup.exe", file);
    UpdateInfo info = release("2.1.8", 28);
    // The checksum is taken from the very bytes served, so this download passes and goes on to the
    // installer.
    info.sha256 = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    QWidget* page = signedIn();
    QVERIFY(page);
    showUpdatePopup(page, info);
    QTRY_VERIFY(openDialog());
    UpdateDialog* d = openDialog();
    QTest::mouseClick(d->updateButton(), Qt::LeftButton);
    // The site holds after 1000 of 4000 bytes, so the text rests at 25% and can't run past it
    // before it is read.
    QTRY_COMPARE(d->barText()->text(), S("Downloading 25%"));
    // The bar counts in thousandths: 1000 of 4000 bytes gives 250 of 1000.
    QCOMPARE(d->bar()->maximum(), 1000);
    QCOMPARE(d->bar()->value(), 250);
    site->release();
    QTRY_COMPARE(launcher->calls.size(), 1);
    QCOMPARE(d->barText()->text(), S("Installing..."));
  }

  // --- the screen -----------------------------------------------------------------------------

  void firstOpenBeforeAnyCheck() {
    UpdatesScreen* screen = openUpdates();
    QVERIFY(screen);
    QCOMPARE(screen->findChild<MenuPageBar*>()->titleLabel()->text(), S("App updates"));
    QVERIFY(screen->findChild<MenuPageBar*>()->isVisible());
    QCOMPARE(text(screen, "updateHeadline"), S("Calvora 2.1.7"));
    QCOMPARE(text(screen, "updateLine"), S("Not checked yet."));
    QCOMPARE(rowValue(screen, "thisVersion"), S("2.1.7 (build 27)"));
    QCOMPARE(rowValue(screen, "latestVersion"), S("-"));
    QCOMPARE(rowValue(screen, "lastChecked"), S("Not yet"));
    // init() left checks switched off, so the button is disabled and the label explaining it
    // shows.
    QVERIFY(!screen->checkButton()->isEnabled());
    QVERIFY(screen->findChild<QLabel*>("updatesUnsupported")->isVisible());
    QVERIFY(!screen->updateButton()->isVisible());
    const QStringList faults = app->lookFaultsEverywhere();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
  }

  void checkByHand_data() {
    QTest::addColumn<QString>("version");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<QString>("line");
    QTest::newRow("nothing newer") << "2.1.7" << 200 << "You have the latest version." << "This is the latest version.";
    // A check that failed is not one that never ran.
    QTest::newRow("failed") << "2.1.7" << 500 << Updates::checkFailedText() << Updates::checkFailedText();
  }
  void checkByHand() {
    QFETCH(QString, version);
    QFETCH(int, status);
    Updates::setChecksInTestRun(true);
    site->putManifest({{"version", version}, {"build", 27}}, status);
    UpdatesScreen* screen = openUpdates();
    QVERIFY(screen);
    QVERIFY(screen->checkButton()->isEnabled());
    QVERIFY(!screen->findChild<QLabel*>("updatesUnsupported")->isVisible());
    QTest::mouseClick(screen->checkButton(), Qt::LeftButton);
    // Checked without waiting: the click itself must turn the button busy.
    QVERIFY(screen->checkButton()->busy());
    QFETCH(QString, toast);
    QTRY_COMPARE(app->toastText(), toast);
    // Only the toast is awaited, so the line must already be up to date when the toast appears.
    QTEST(text(screen, "updateLine"), "line");
    QVERIFY(screen->checkButton()->isEnabled());
    QVERIFY(!openDialog());
  }

  // The check's button keeps the keyboard while it checks and after: a second Space checks again
  // and never turns the automatic checks off.
  void checkKeepsTheKeyboard() {
    Updates::setChecksInTestRun(true);
    site->putManifest({{"version", "2.1.7"}, {"build", 27}});
    UpdatesScreen* screen = openUpdates();
    QVERIFY(screen);
    screen->checkButton()->setFocus(Qt::TabFocusReason);
    QCOMPARE(app->focus(), static_cast<QWidget*>(screen->checkButton()));
    app->key(Qt::Key_Space);
    QVERIFY(screen->checkButton()->busy());
    // Qt moves the focus on when a focused widget is disabled, so a button disabled during the
    // check would lose the keyboard here and the next Space would go elsewhere.
    QCOMPARE(app->focus(), static_cast<QWidget*>(screen->checkButton()));
    QTRY_COMPARE(app->toastText(), S("You have the latest version."));
    QCOMPARE(app->focus(), static_cast<QWidget*>(screen->checkButton()));
    app->key(Qt::Key_Space);
    QVERIFY(screen->autoSwitch()->isChecked());
    QTRY_VERIFY(!screen->checkButton()->busy());
    // Still empty, so neither Space reached the switch and stored a choice.
    QCOMPARE(setting("update_auto"), QString());
    QCOMPARE(app->focus(), static_cast<QWidget*>(screen->checkButton()));
  }

  // A check that failed shows no shield that says all is well.
  void aFailedCheckShowsNoVerifiedShield() {
    Updates::setChecksInTestRun(true);
    site->putManifest({{"version", "2.1.7"}, {"build", 27}}, 500);
    UpdatesScreen* screen = openUpdates();
    QVERIFY(screen);
    auto* badge = screen->findChild<IconBadge*>(S("updateBadge"));
    QVERIFY(badge);
    QTest::mouseClick(screen->checkButton(), Qt::LeftButton);
    QTRY_COMPARE(text(screen, "updateLine"), Updates::checkFailedText());
    QVERIFY(badge->icon() != S("verified"));
    QVERIFY(badge->tone() != Tone::ok);
    // A check that then succeeds shows the shield again.
    site->putManifest({{"version", "2.1.7"}, {"build", 27}});
    QTest::mouseClick(screen->checkButton(), Qt::LeftButton);
    QTRY_COMPARE(text(screen, "updateLine"), S("This is the latest version."));
    QCOMPARE(badge->icon(), S("verified"));
    QCOMPARE(badge->tone(), Tone::ok);
  }

  // On a wide window the two panels use the page's width between them.
  void panelsUseTheWideWidth() {
    UpdatesScreen* screen = openUpdates();
    QVERIFY(screen);
    runQueued();
    QWidget* first = screen->findChild<QWidget*>(S("versionPanel"));
    QWidget* second = screen->findChild<QWidget*>(S("choicesPanel"));
    QVERIFY(first && second);
    const int page = first->parentWidget()->width();
    // Takes the outer edges of both panels, whichever of them lies first. Geometry counts from a
    // widget's own parent, so the measure holds only while both share one.
    const int right = qMax(first->geometry().right(), second->geometry().right());
    const int left = qMin(first->geometry().left(), second->geometry().left());
    // On a page 1200 wide the panels must span at least 900. One narrow column, or two panels
    // stacked in it, would fall short.
    QVERIFY2(right - left >= page * 3 / 4, qPrintable(QString::number(right - left) + S(" of ") + QString::number(page)));
    const QStringList faults = app->lookFaultsEverywhere();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
  }

  void checkFindingANewerReleaseOpensTheDialog() {
    Updates::setChecksInTestRun(true);
    site->putManifest({{"version", "2.1.9"}, {"build", 29}, {"notes", "Faster search.\nNew reports."}});
    signedIn();
    // Stored before the page opens, so the page finds it on loading. The skipped 2.1.6 must not
    // hold back 2.1.9.
    putSetting("update_skip", "2.1.6");
    UpdatesScreen* screen = openUpdates();
    QVERIFY(screen);
    QTRY_VERIFY(screen->findChild<QWidget*>("skippedRow")->isVisible());
    QCOMPARE(text(screen, "skippedVersion"), S("Skipped version: 2.1.6"));
    QTest::mouseClick(screen->checkButton(), Qt::LeftButton);
    QTRY_VERIFY(openDialog());
    QCOMPARE(openDialog()->info().version, S("2.1.9"));
    QCOMPARE(text(screen, "updateHeadline"), S("Version 2.1.9 is ready"));
    QCOMPARE(text(screen, "updateLine"), S("You have 2.1.7."));
    QCOMPARE(rowValue(screen, "latestVersion"), S("2.1.9 (build 29)"));
    QCOMPARE(rowValue(screen, "lastChecked"), S("just now"));
    QVERIFY(screen->updateButton()->isVisible());
    QTest::mouseClick(openDialog()->laterButton(), Qt::LeftButton);
    QTRY_VERIFY(!openDialog());
    const QStringList faults = app->lookFaultsEverywhere();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));

    // Clears the stored skip as well as hiding the row.
    QTest::mouseClick(screen->showAgainButton(), Qt::LeftButton);
    QTRY_VERIFY(!screen->findChild<QWidget*>("skippedRow")->isVisible());
    QCOMPARE(setting("update_skip"), QString());
  }

  void switchStoresTheChoice() {
    UpdatesScreen* screen = openUpdates();
    QVERIFY(screen);
    QVERIFY(screen->autoSwitch()->isChecked());
    // Clicks 8 pixels from the left edge at half height; without a point QTest would click the
    // centre.
    QTest::mouseClick(screen->autoSwitch(), Qt::LeftButton, {}, QPoint(8, screen->autoSwitch()->height() / 2));
    QVERIFY(!screen->autoSwitch()->isChecked());
    // The switch turns at once but the choice is saved later, hence the wait.
    QTRY_COMPARE(setting("update_auto"), S("0"));
    auto on = u.autoCheck();
    QVERIFY(finish(on));
    QVERIFY(!on.result());

    app->key(Qt::Key_Escape);
    // The old page must be gone first, so the switch read next belongs to a new page that took its
    // state from the stored setting.
    QTRY_VERIFY(!app->window()->findChild<UpdatesScreen*>());
    UpdatesScreen* again = openUpdates();
    QVERIFY(again);
    QTRY_VERIFY(!again->autoSwitch()->isChecked());
  }
};

// Supplies main() with a QApplication, which widgets need. The moc include below is required
// because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(TstUpdatesScreen)
#include "tst_updates_screen.moc"
