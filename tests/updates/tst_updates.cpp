/*
 * Exercises Updates against a local fake web site, from manifest parsing and version comparison
 * through the check and its timers to download and installation. Before a test, init() builds a
 * new database, temporary folder, site and recording installer, and resets the static timing and
 * test-run switches that an earlier test may have changed. Installer starts, opened links and
 * quits land in fields the tests read back. The exception is the last test, which starts this
 * executable again with --install-child, because there the normal quit has to end a real process;
 * main() picks between the two roles.
 */
#include <QCryptographicHash>
#include <QDirIterator>
#include <QProcess>
#include <QTcpServer>
#include <QThread>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdio>

#include "core/program_version.h"
#include "data/app_db.h"
#include "data/repo/settings.h"
#include "net/remote_api.h"
#include "selling/bill_book.h"
#include "selling/cart_model.h"
#include "services/links.h"
#include "services/native_services.h"
#include "support/fake_site.h"
#include "support/future_wait.h"
#include "support/recording_installer.h"
#include "support/temp_db.h"
#include "updates/updates.h"

namespace {
const QString kManifest = QStringLiteral("/downloads/latest-windows.json");
// Must agree with the relative url that manifest() writes, since the tests expect the parsed
// address to be the site's base followed by this path.
const QString kSetup = QStringLiteral("/files/setup.exe");

// toHex() writes lower-case digits, the same form fromJson gives a digest, so results can be
// compared as plain text.
QString sha(const QByteArray& bytes) { return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()); }

QByteArray bytesOf(qint64 n) {
  QByteArray b(n, Qt::Uninitialized);
  // The pattern starts 3, 10, 17 and wraps at a byte: index 37 gives 262, stored as 6. It repeats
  // only every 256 bytes, so most lost or shifted pieces of a download change the content.
  for (qint64 i = 0; i < n; ++i) b[i] = char((i * 7 + 3) & 0xff);
  return b;
}

// The url has no leading slash and the notes carry outer blanks, so parsing has to join and trim.
// The default minBuild of 0 leaves the release optional.
QVariantMap manifest(const QString& version, int build, int minBuild = 0) {
  return {{"version", version}, {"build", build}, {"min_build", minBuild}, {"url", "files/setup.exe"}, {"notes", " New things. "}};
}

QString setting(const QString& key) {
  return AppDb::call([key] { return Repo::getSettings().value(key); });
}
void putSetting(const QString& key, const QString& value) {
  AppDb::call([key, value] { Repo::saveSettings({{key, value}}); });
}

std::optional<UpdateInfo> checked(Updates& u) {
  // An empty result covers two cases, a check that did not succeed and one that had nothing to
  // return. Tests that care about the difference also look at error().
  auto f = u.check();
  if (!finish(f)) return std::nullopt;
  return f.result();
}

// The failure an installation ended with; empty when it did not fail.
QString failureOf(QFuture<void> f) {
  try {
    // This blocks the thread and rethrows the exception stored in the future. A download needs the
    // event loop, so tests that download call finish() first; only an immediate refusal is passed
    // in directly.
    f.waitForFinished();
  } catch (const UpdateFailure& e) {
    return e.english();
  }
  return {};
}

// The second process of quitAfterStartKeepsPendingSaves: installs with the normal quit and
// reports the launcher's call on standard output.
int installChild(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // Positions follow the child.start() call in quitAfterStartKeepsPendingSaves: 1 is the switch, 2
  // the data folder, 3 the installer's address, 4 its digest. Change both places together.
  const QStringList args = app.arguments();
  // Has to come before the bill book loads, so that bills and settings are kept in the folder the
  // parent reads afterwards.
  AppDb::setFolder(args.value(2));
  UpdateInfo info;
  info.version = QStringLiteral("2.1.8");
  info.url = args.value(3);
  info.sha256 = args.value(4);
  auto* launcher = new RecordingInstaller;
  launcher->onStart = [](const RecordingInstaller::Call& call) {
    // Saves that are still waiting when the program is asked to end.
    BillBook::instance().current()->setNote(QStringLiteral("kept at quit"));
    // Nobody waits for this job. The sleep keeps it unfinished while the quit begins, so the row
    // is stored only if the ending program lets queued database work complete.
    AppDb::run([] {
      QThread::msleep(300);
      Repo::saveSettings({{QStringLiteral("queued_write"), QStringLiteral("stored")}});
    });
    const QString line = call.path + QLatin1Char('|') + call.arguments.join(QLatin1Char(' '));
    std::printf("%s\n", line.toUtf8().constData());
    // Standard output is a pipe here and therefore buffered; flushing hands the line to the parent
    // without relying on how the process ends.
    std::fflush(stdout);
  };
  // Ownership passes to NativeServices, so the callback is set on the raw pointer before this.
  NativeServices::setInstaller(std::unique_ptr<InstallerService>(launcher));
  Updates::Timing t;
  t.quitDelayMs = 0;
  Updates::setTiming(t);
  // onStart edits the current bill, so the book must be loaded before the installation starts.
  // Exit code 3 marks a failed load, 2 a failed installation, and the parent accepts only 0.
  if (!finish(BillBook::instance().load())) return 3;
  Updates updates;
  updates.install(info).onFailed([](const UpdateFailure& e) {
    std::fprintf(stderr, "%s\n", e.what());
    QCoreApplication::exit(2);
  });
  return app.exec();
}
}  // namespace

// Qt Test calls initTestCase() once, and init() and cleanup() around each test function and each
// of its data rows. The fields therefore hold the state of a single run, while the hooks set in
// initTestCase() stay for the whole program and write into this object.
class TestUpdates : public QObject {
  Q_OBJECT
  FakeSite* site = nullptr;
  // Borrowed: NativeServices owns the object, and the pointer holds until init() installs the next
  // one.
  RecordingInstaller* launcher = nullptr;
  std::unique_ptr<TempDb> db;
  // The system's temporary folder for one test, so every download left behind goes with it.
  std::unique_ptr<QTemporaryDir> tmp;
  QList<QUrl> opened;
  int quits = 0;

  // Serves the installer and returns a manifest that names it.
  UpdateInfo serve(const QByteArray& bytes, bool withLength = true, qint64 holdAfter = -1, int firstByteDelayMs = 0) {
    // With holdAfter at 0 or more the site stops after that many bytes until release(), which
    // freezes a download midway; -1 sends everything. Without a length the client cannot work out
    // progress.
    FakeSite::File file;
    file.body = bytes;
    file.withLength = withLength;
    file.holdAfter = holdAfter;
    file.firstByteDelayMs = firstByteDelayMs;
    site->put(kSetup, file);
    UpdateInfo info = UpdateInfo::fromJson(manifest("2.1.8", 28), Updates::siteBase());
    // manifest() writes no digest, so the real one is added here; tests for damaged or refused
    // downloads overwrite it.
    info.sha256 = sha(bytes);
    return info;
  }

private slots:
  void initTestCase() {
    // Moves Qt's standard paths to test locations, away from the user's own data.
    QStandardPaths::setTestModeEnabled(true);
    Links::opener = [this](const QUrl& url) {
      opened << url;
      return true;
    };
    // Counting takes the place of quitting; otherwise the first successful installation would end
    // the test run.
    Updates::quitProgram = [this] { ++quits; };
  }
  void init() {
    db = std::make_unique<TempDb>();
    tmp = std::make_unique<QTemporaryDir>();
    // Qt reads TMPDIR for the temporary folder on Unix, so downloads land where installersLeft()
    // searches and where cleanup() removes them.
    qputenv("TMPDIR", tmp->path().toUtf8());
    site = new FakeSite(this);
    QVERIFY(site->start());
    // The base can only be read after start(), and has to be set before a test asks Updates for
    // its site.
    qputenv("CALVORA_SITE_BASE", site->base().toUtf8());
    launcher = new RecordingInstaller;
    NativeServices::setInstaller(std::unique_ptr<InstallerService>(launcher));
    Updates::setTiming({});
    Updates::setChecksInTestRun(false);
    opened.clear();
    quits = 0;
  }
  void cleanup() {
    delete site;
    db.reset();
    // Cleared before the folder is deleted, so the variable does not point at a missing directory
    // between tests.
    qunsetenv("TMPDIR");
    tmp.reset();
  }

  // Every installer file under the test's temporary folder.
  QStringList installersLeft() const {
    // Although it stands among the slots, Qt Test does not run this as a test, because it returns
    // a value.
    QStringList out;
    QDirIterator it(tmp->path(), {"Calvora-Setup-*"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) out << it.next();
    return out;
  }

  // --- the manifest and the version test -----------------------------------------------------

  void programVersionIsTheBuilt() {
    // The rows below are chosen around version 2.1.7 and build 27. When the program's version
    // rises, they need new numbers too.
    QCOMPARE(ProgramVersion::text(), QStringLiteral("2.1.7"));
    QCOMPARE(ProgramVersion::build(), 27);
  }

  void newerAndForced_data() {
    QTest::addColumn<QString>("version");
    QTest::addColumn<int>("build");
    QTest::addColumn<int>("minBuild");
    QTest::addColumn<bool>("newer");
    QTest::addColumn<bool>("forced");
    // A release is newer only when version and build are both higher: 2.1.8 with build 27 fails on
    // the build, 2.1.7 with build 40 on the version. It is forced when its minimum exceeds the
    // running build, so 27 is still optional and 28 is not.
    QTest::newRow("both higher") << "2.1.8" << 28 << 0 << true << false;
    QTest::newRow("same build") << "2.1.8" << 27 << 0 << false << false;
    QTest::newRow("same version") << "2.1.7" << 40 << 0 << false << false;
    QTest::newRow("two digits") << "2.1.10" << 30 << 0 << true << false;
    QTest::newRow("minimum reached") << "2.1.8" << 28 << 27 << true << false;
    QTest::newRow("minimum above") << "2.1.8" << 28 << 28 << true << true;
  }
  void newerAndForced() {
    QFETCH(QString, version);
    QFETCH(int, build);
    QFETCH(int, minBuild);
    const UpdateInfo info = UpdateInfo::fromJson(manifest(version, build, minBuild), "https://x");
    QTEST(info.isNewer(), "newer");
    QTEST(info.isForced(), "forced");
  }

  void compareVersions_data() {
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("order");
    // Parts compare as numbers; as text, "10" would sort below "7".
    QTest::newRow("ten above seven") << "2.1.10" << "2.1.7" << 1;
    QTest::newRow("padded") << "2.1.7.0" << "2.1.7" << 0;
    // The part "2-beta" is not a number and counts as 0, so this compares 2.0 with 2.0.
    QTest::newRow("beta part") << "2.2-beta" << "2.0" << 0;
    // Everything from the plus sign is dropped. Were "7+99" treated like the beta part, it would
    // count as 0 and the result would be -1.
    QTest::newRow("build metadata") << "2.1.7+99" << "2.1.7" << 0;
    QTest::newRow("below") << "2.1" << "2.1.7" << -1;
    QTest::newRow("spaces") << " 2 . 1 . 8" << "2.1.7" << 1;
  }
  void compareVersions() {
    QFETCH(QString, a);
    QFETCH(QString, b);
    QTEST(UpdateInfo::compareVersions(a, b), "order");
  }

  void manifestFields_data() {
    QTest::addColumn<QVariantMap>("json");
    QTest::addColumn<QString>("url");
    QTest::newRow("relative") << QVariantMap{{"url", "files/setup.exe"}} << "https://site.pk/files/setup.exe";
    // Ordinary URL resolution would read "files" as a host name here; the manifest's leading
    // slashes are taken as a path on the site instead.
    QTest::newRow("rooted") << QVariantMap{{"url", "//files/setup.exe"}} << "https://site.pk/files/setup.exe";
    QTest::newRow("absolute") << QVariantMap{{"url", "http://cdn.pk/a.exe"}} << "http://cdn.pk/a.exe";
  }
  void manifestFields() {
    QFETCH(QVariantMap, json);
    // The build arrives as text and must still become 31. Size, minimum build and version are left
    // out to pin their defaults: 0, 0 and empty.
    json.insert({{"build", "31"}, {"sha256", "ABCDEF"}, {"notes", "  Faster.\n"}});
    const UpdateInfo info = UpdateInfo::fromJson(json, "https://site.pk");
    QTEST(info.url, "url");
    QCOMPARE(info.build, 31);
    QCOMPARE(info.size, 0);
    QCOMPARE(info.minBuild, 0);
    QCOMPARE(info.sha256, QStringLiteral("abcdef"));
    QCOMPARE(info.notes, QStringLiteral("Faster."));
    QCOMPARE(info.version, QString());
  }

  // --- the check ------------------------------------------------------------------------------

  void checkOffersANewerReleaseWithoutTheToken() {
    RemoteApi::instance().setToken("service-secret");
    site->putManifest(manifest("2.1.8", 28));
    Updates u;
    QSignalSpy offered(&u, &Updates::availableChanged);
    const auto info = checked(u);
    // Cleared before the first QVERIFY, because a failed check returns from the function at once
    // and would leave the token set for later tests.
    RemoteApi::instance().setToken({});
    QVERIFY(info);
    QCOMPARE(info->url, site->base() + kSetup);
    QVERIFY(u.available());
    QCOMPARE(u.available()->version, QStringLiteral("2.1.8"));
    QCOMPARE(offered.count(), 1);
    QCOMPARE(u.stage(), UpdateStage::idle);
    QVERIFY(u.lastChecked().isValid());
    const auto requests = site->requestsTo(kManifest);
    QCOMPARE(requests.size(), 1);
    QVERIFY(requests[0].query.startsWith("t="));
    QVERIFY(!requests[0].headers.contains("authorization"));
  }

  void skippedVersionIsOfferedAgainAfterShowItAgain() {
    site->putManifest(manifest("2.1.8", 28));
    putSetting("update_skip", "2.1.8");
    Updates u;
    // The check still returns the release; a skipped version only keeps it out of available().
    QVERIFY(checked(u));
    QVERIFY(!u.available());
    // Skipping an info with an empty version clears the stored skip, so the next check offers
    // 2.1.8 again.
    QVERIFY(finish(u.skip(UpdateInfo{})));
    QCOMPARE(setting("update_skip"), QString());
    QVERIFY(checked(u));
    QVERIFY(u.available());
  }

  void skipLaterAndDismissOfAnOptionalRelease() {
    site->putManifest(manifest("2.1.8", 28));
    Updates u;
    const auto info = checked(u);
    QVERIFY(u.available());
    auto first = u.shouldPrompt(*info);
    QVERIFY(finish(first));
    QVERIFY(first.result());
    u.dismiss();
    QVERIFY(!u.available());
    auto again = u.shouldPrompt(*info);
    QVERIFY(finish(again));
    QVERIFY(!again.result());
    QCOMPARE(setting("update_skip"), QString());  // putting off is not saved

    // Putting off lives in the Updates object alone, so a new one offers the release again.
    // Skipping is what reaches the settings.
    Updates fresh;
    QVERIFY(checked(fresh));
    QVERIFY(finish(fresh.skip(*fresh.available())));
    QCOMPARE(setting("update_skip"), QStringLiteral("2.1.8"));
    QVERIFY(!fresh.available());
  }

  void forcedReleaseIsOfferedDespiteSkipAndLater() {
    site->putManifest(manifest("2.1.8", 28, 28));
    putSetting("update_skip", "2.1.8");
    Updates u;
    const auto info = checked(u);
    QVERIFY(u.available());
    // Neither call may withdraw the offer: the minimum build 28 is above the running 27.
    u.later(*info);
    u.dismiss();
    QVERIFY(u.available());
    auto prompt = u.shouldPrompt(*info);
    QVERIFY(finish(prompt));
    QVERIFY(prompt.result());
  }

  void failedCheckKeepsTheOffer_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("404") << 404 << QByteArray("{}");
    QTest::newRow("not json") << 200 << QByteArray("<html>");
    // Valid JSON, but not an object, so it must fail like a broken body.
    QTest::newRow("json list") << 200 << QByteArray("[1]");
  }
  void failedCheckKeepsTheOffer() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    // A good check comes first, so there is an offer that the failing one could lose.
    site->putManifest(manifest("2.1.8", 28));
    Updates u;
    QVERIFY(checked(u));
    FakeSite::File bad;
    bad.status = status;
    bad.body = body;
    site->put(kManifest, bad);
    QVERIFY(!checked(u));
    QCOMPARE(u.error(), Updates::checkFailedText());
    QCOMPARE(u.stage(), UpdateStage::idle);
    QVERIFY(u.available());
  }

  void checkGivesUpAfterItsTime() {
    Updates::Timing t;
    t.checkTimeoutMs = 200;
    Updates::setTiming(t);
    FakeSite::File slow;
    slow.body = "{}";
    slow.firstByteDelayMs = 5000;
    site->put(kManifest, slow);
    Updates u;
    QVERIFY(!checked(u));
    QCOMPARE(u.error(), Updates::checkFailedText());
  }

  void plainHttpSiteElsewhereIsRefused() {
    qputenv("CALVORA_SITE_BASE", "http://example.com");
    Updates u;
    QVERIFY(!checked(u));
    QCOMPARE(u.error(), Updates::checkFailedText());
    QCOMPARE(u.stage(), UpdateStage::idle);
  }

  void checkDuringADownloadAsksNothing() {
    // The site stops after 10 of 1000 bytes, which keeps the download running while the check is
    // tried.
    const UpdateInfo info = serve(bytesOf(1000), true, 10);
    Updates u;
    auto install = u.install(info);
    QCOMPARE(u.stage(), UpdateStage::downloading);
    auto f = u.check();
    QVERIFY(f.isFinished());
    QVERIFY(!f.result());
    QVERIFY(site->requestsTo(kManifest).isEmpty());
    // Waits until the site has the request before releasing it, then lets the installation run to
    // its end so nothing is left half done.
    QTRY_COMPARE(site->requestsTo(kSetup).size(), 1);
    site->release();
    QTRY_COMPARE(launcher->calls.size(), 1);
  }

  // --- the automatic checks -------------------------------------------------------------------

  void aTestRunStartsNoTimers() {
    Updates u;
    u.start();
    QVERIFY(!u.timersRunning());
    QVERIFY(!Updates::supported());
  }

  void timersCheckOnlyWhileAutomaticChecksAreOn() {
    Updates::setChecksInTestRun(true);
    Updates::Timing t;
    t.firstCheckMs = 10;
    t.periodMs = 40;
    Updates::setTiming(t);
    site->putManifest(manifest("2.1.8", 28));
    putSetting("update_auto", "0");
    Updates u;
    u.start();
    // The second call is deliberate: starting twice must do no harm.
    u.start();
    QVERIFY(u.timersRunning());
    // Long enough for several checks at 10 and 40 ms, so the absence of requests shows that the
    // setting is honoured when a timer fires.
    runEventsFor(300);
    QCOMPARE(site->requests().size(), 0);
    // No new start() follows; the timers already running must pick up the changed setting.
    QVERIFY(finish(u.setAutoCheck(true)));
    QCOMPARE(setting("update_auto"), QStringLiteral("1"));
    QTRY_VERIFY(site->requests().size() > 0);
    QTRY_VERIFY(u.available());
  }

  // --- download and install -------------------------------------------------------------------

  void installsFromAPrivateFolder() {
    RemoteApi::instance().setToken("service-secret");
    const QByteArray bytes = bytesOf(70000);
    const UpdateInfo info = serve(bytes, false);
    Updates u;
    double highest = 0;
    connect(&u, &Updates::changed, this, [&] { highest = qMax(highest, u.progress()); });
    auto f = u.install(info);
    QTRY_COMPARE(quits, 1);
    RemoteApi::instance().setToken({});
    // After a successful start the future stays open, since the program is about to end. Tests of
    // this path wait for the launcher's call or the quit, because finish() would not return
    // success.
    QVERIFY(!f.isFinished());
    QCOMPARE(u.stage(), UpdateStage::installing);
    // Sent without a length, 70000 bytes arrive but the fraction stays at 0.
    QCOMPARE(highest, 0.0);
    QCOMPARE(launcher->calls.size(), 1);
    const auto call = launcher->calls[0];
    QCOMPARE(call.arguments, QStringList({"/SILENT", "/SP-", "/NOCANCEL", "/CLOSEAPPLICATIONS"}));
    const QFileInfo file(call.path);
    QCOMPARE(file.fileName(), QStringLiteral("Calvora-Setup-2.1.8.exe"));
    // The parent of the file's folder is the temporary folder itself, so the installer sits in a
    // folder of its own one level down.
    QCOMPARE(QFileInfo(file.absolutePath()).absolutePath(), QFileInfo(tmp->path()).absoluteFilePath());
    QCOMPARE(QFileInfo(file.absolutePath()).permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup),
             QFile::Permissions());
    QFile written(call.path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), bytes);
    QVERIFY(!site->requestsTo(kSetup)[0].headers.contains("authorization"));
  }

  void progressFollowsTheContentLength() {
    const UpdateInfo info = serve(bytesOf(2000000), true, 500000);
    Updates u;
    auto f = u.install(info);
    // 500000 of 2000000 bytes is exactly 0.25, and the hold keeps the value there until release().
    QTRY_COMPARE(u.progress(), 0.25);
    QCOMPARE(u.stage(), UpdateStage::downloading);
    site->release();
    QTRY_COMPARE(launcher->calls.size(), 1);
    QCOMPARE(u.progress(), 1.0);
  }

  void emptyInstallerWithoutLengthCompletes() {
    // No byte ever arrives, so the file must be created and the digest of empty content accepted
    // without a data event.
    const UpdateInfo info = serve(QByteArray(), false);
    Updates u;
    auto f = u.install(info);
    QTRY_COMPARE(launcher->calls.size(), 1);
    QCOMPARE(u.progress(), 0.0);
    QCOMPARE(QFileInfo(launcher->calls[0].path).size(), 0);
  }

  void upperCaseDigestMatches() {
    const QByteArray bytes = bytesOf(3000);
    serve(bytes);
    QVariantMap json = manifest("2.1.8", 28);
    json.insert("sha256", sha(bytes).toUpper());
    Updates u;
    auto f = u.install(UpdateInfo::fromJson(json, Updates::siteBase()));
    QTRY_COMPARE(launcher->calls.size(), 1);
  }

  void unsafeManifestsAreRefusedBeforeAnyRequest_data() {
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("digest");
    // The version becomes part of the file name, so separators, colons and blanks are refused. The
    // other rows carry a digest, so a missing one is not what stops them.
    QTest::newRow("no digest") << "2.1.8" << "";
    QTest::newRow("climbs") << "../x" << "ab";
    QTest::newRow("stream") << "a:b" << "ab";
    QTest::newRow("space") << "1 2" << "ab";
    QTest::newRow("backslash") << "..\\x" << "ab";
  }
  void unsafeManifestsAreRefusedBeforeAnyRequest() {
    QFETCH(QString, version);
    QFETCH(QString, digest);
    UpdateInfo info = serve(bytesOf(10));
    info.version = version;
    info.sha256 = digest;
    Updates u;
    QSignalSpy changes(&u, &Updates::changed);
    const QString failure = failureOf(u.install(info));
    QCOMPARE(failure, Updates::cannotInstallText());
    QCOMPARE(u.stage(), UpdateStage::idle);
    QCOMPARE(changes.count(), 0);
    // Lets queued events run, so a request sent late would still be seen by the next line.
    runQueued();
    QVERIFY(site->requests().isEmpty());
    QVERIFY(launcher->calls.isEmpty());
  }

  void damagedDownloadIsDeleted() {
    UpdateInfo info = serve(bytesOf(5000));
    info.sha256 = sha("something else");
    Updates u;
    QStringList whileWritten;
    connect(&u, &Updates::changed, this, [&] {
      // Keeps the first listing that finds a file. It proves that the installer was on disk during
      // the download, so the empty listing at the end means it was deleted.
      if (whileWritten.isEmpty()) whileWritten = installersLeft();
    });
    auto f = u.install(info);
    QVERIFY(finish(f));
    QCOMPARE(failureOf(f), Updates::damagedText());
    QCOMPARE(whileWritten.size(), 1);
    QVERIFY(installersLeft().isEmpty());
    QVERIFY(launcher->calls.isEmpty());
    QCOMPARE(u.stage(), UpdateStage::idle);
  }

  void downloadFailures_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::newRow("404") << 0 << "The download failed (error 404). Try again later.";
    QTest::newRow("slow first byte") << 1 << Updates::tooSlowText();
    QTest::newRow("no connection") << 2 << Updates::noNetworkText();
  }
  void downloadFailures() {
    QFETCH(int, kind);
    Updates::Timing t;
    t.firstByteMs = 200;
    Updates::setTiming(t);
    // The first byte comes after 5000 ms against a limit of 200, but only for kind 1.
    UpdateInfo info = serve(bytesOf(100), true, -1, kind == 1 ? 5000 : 0);
    if (kind == 0) info.url = site->base() + "/files/missing.exe";
    if (kind == 2) {
      // Listening on port 0 yields a free port; closing the server again leaves an address where
      // nothing answers.
      QTcpServer closed;
      QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
      info.url = QStringLiteral("http://127.0.0.1:%1/x.exe").arg(closed.serverPort());
      closed.close();
    }
    Updates u;
    auto f = u.install(info);
    QVERIFY(finish(f));
    QTEST(failureOf(f), "text");
    QCOMPARE(u.stage(), UpdateStage::idle);
    QVERIFY(launcher->calls.isEmpty());
    QCOMPARE(quits, 0);
  }

  void launcherFailureIsShownAsTheSystemSaysIt() {
    launcher->refusal = "Access is denied.";
    const UpdateInfo info = serve(bytesOf(100));
    Updates u;
    auto f = u.install(info);
    QVERIFY(finish(f));
    QCOMPARE(failureOf(f), QStringLiteral("Access is denied."));
    QCOMPARE(u.stage(), UpdateStage::idle);
    QCOMPARE(quits, 0);
  }

  void withoutInstallersTheFolderOpensAndTheProgramStays() {
    // Stands for a system that cannot run installers: the future then finishes without a failure,
    // and the download is kept for the user to open.
    launcher->runs = false;
    const UpdateInfo info = serve(bytesOf(100));
    Updates u;
    auto f = u.install(info);
    QVERIFY(finish(f));
    QVERIFY(failureOf(f).isEmpty());
    QVERIFY(launcher->calls.isEmpty());
    QCOMPARE(u.stage(), UpdateStage::idle);
    QCOMPARE(opened.size(), 1);
    const QString folder = opened[0].toLocalFile();
    QVERIFY(QFile::exists(QDir(folder).filePath("Calvora-Setup-2.1.8.exe")));
    runEventsFor(50);
    QCOMPARE(quits, 0);
  }

  void quitAfterStartKeepsPendingSaves() {
    const QByteArray bytes = bytesOf(1000);
    const UpdateInfo info = serve(bytes);
    // Gives up this process's own database first, because AppDb is pointed at the child's folder
    // further down.
    db.reset();
    QTemporaryDir folder;
    QProcess child;
    QSignalSpy ended(&child, &QProcess::finished);
    child.start(QCoreApplication::applicationFilePath(), {"--install-child", folder.path(), info.url, info.sha256});
    // The spy waits in the event loop, which the fake site needs to serve the child's download. A
    // blocking wait on the process would stall both.
    QVERIFY(ended.wait(30000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    const QList<QByteArray> call = child.readAllStandardOutput().trimmed().split('|');
    QCOMPARE(call.value(1), QByteArray("/SILENT /SP- /NOCANCEL /CLOSEAPPLICATIONS"));
    // Read only after the child has ended, so the values come from what it left on disk.
    AppDb::setFolder(folder.path());
    QCOMPARE(setting("queued_write"), QStringLiteral("stored"));
    QVERIFY(setting("pos_bills").contains("kept at quit"));
    // Moves AppDb away before the temporary folder is deleted at the end of the function.
    AppDb::setFolder(QString());
  }
};

int main(int argc, char** argv) {
  // Decided before an application object exists, since installChild() creates its own and a
  // process may hold only one.
  if (argc > 1 && qstrcmp(argv[1], "--install-child") == 0) return installChild(argc, argv);
  QCoreApplication app(argc, argv);
  TestUpdates t;
  return QTest::qExec(&t, argc, argv);
}

#include "tst_updates.moc"
