/*
 * Checks which links openLink lets through and what it reports when it turns one away. Nothing is
 * really launched: initTestCase replaces Links::opener and Links::onFailure with lambdas that
 * record into opened and failures, and the tests read those two lists. init empties both before
 * each test function and data row, so a count of 1 belongs to the link just tried. The folder
 * probe and the chat link are checked here too, the probe against a made-up xdg-mime.
 */
#include <QtTest>

#include "services/links.h"

class TestLinks : public QObject {
  Q_OBJECT
  QList<QUrl> opened;
  QList<QPair<QObject*, QString>> failures;
  // What the recording opener answers; false plays a launcher that was given the url but could not
  // open it.
  bool openerAnswer = true;
  // A real folder outside the app's own ones, so a refusal of it cannot be put down to a missing
  // path.
  QTemporaryDir outside;

private slots:
  void initTestCase() {
    // Must come before a standard path is asked for: test mode moves the writable locations away
    // from the user's own data.
    QStandardPaths::setTestModeEnabled(true);
    Links::opener = [this](const QUrl& url) {
      opened << url;
      return openerAnswer;
    };
    Links::onFailure = [this](QObject* ctx, const QString& message) { failures << qMakePair(ctx, message); };
    // Both folders have to exist on disk, since a link to a missing folder is refused even inside
    // an own one.
    QVERIFY(QDir().mkpath(Links::ownFolders().first()));  // the backup folder
    QVERIFY(QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/receipts"));
    QVERIFY(outside.isValid());
  }
  void init() {
    opened.clear();
    failures.clear();
    // launcherFailureReported leaves this false; without the reset the tests after it would see a
    // failing launcher.
    openerAnswer = true;
  }

  void allowedLinks_data() {
    QTest::addColumn<QString>("link");
    const QString backups = Links::ownFolders().first();
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QTest::newRow("https") << "https://web.calvora.app/shop/12";
    QTest::newRow("http") << "http://example.com";
    QTest::newRow("tel") << "tel:+923001234567";
    QTest::newRow("tel local") << "tel:0300-1234567";
    QTest::newRow("chat") << Links::whatsAppLink().toString();
    QTest::newRow("backup folder") << QUrl::fromLocalFile(backups).toString();
    QTest::newRow("data subfolder") << QUrl::fromLocalFile(data + "/receipts").toString();
  }
  void allowedLinks() {
    QFETCH(QString, link);
    QObject screen;
    QVERIFY(openLink(&screen, link));
    QCOMPARE(opened.size(), 1);
    QVERIFY(failures.isEmpty());
  }

  void refusedLinks_data() {
    QTest::addColumn<QString>("link");
    const QString backups = Links::ownFolders().first();
    QTest::newRow("not a link") << "not a link";
    QTest::newRow("empty") << "";
    QTest::newRow("no host") << "https://";
    QTest::newRow("script") << "javascript:alert(1)";
    QTest::newRow("mail") << "mailto:a@b.pk";
    QTest::newRow("ftp") << "ftp://example.com/x";
    QTest::newRow("tel words") << "tel:call-me";
    QTest::newRow("system folder") << "file:///etc";
    QTest::newRow("other folder") << QUrl::fromLocalFile(outside.path()).toString();
    // The text still begins with the backup path, yet it leads two levels above it, so comparing
    // prefixes without resolving the dots would let it through.
    QTest::newRow("escape by ..") << QUrl::fromLocalFile(backups + "/../..").toString();
    QTest::newRow("missing folder") << QUrl::fromLocalFile(backups + "/nothing-here").toString();
    QTest::newRow("file not folder") << QUrl::fromLocalFile(QCoreApplication::applicationFilePath()).toString();
    QTest::newRow("remote file") << "file://server/share";
  }
  void refusedLinks() {
    QFETCH(QString, link);
    QObject screen;
    QVERIFY(!openLink(&screen, link));
    QVERIFY(opened.isEmpty());
    QCOMPARE(failures.size(), 1);
    QCOMPARE(failures.first().first, &screen);
    QCOMPARE(failures.first().second, QString("Could not open the link."));
  }

  void folderLinkedOutsideRefused() {
    const QString link = Links::ownFolders().first() + "/elsewhere";
    QFile::remove(link);
    QVERIFY(QFile::link(outside.path(), link));
    // The link's own path lies in the backup folder while its target does not, so the target has
    // to decide. Without a screen no message is recorded, and the empty opened list is the proof.
    QVERIFY(!openLink(nullptr, QUrl::fromLocalFile(link).toString()));
    QVERIFY(opened.isEmpty());
    QFile::remove(link);
  }

  void addedFolderAllowed() {
    QTemporaryDir extra;
    // Refused first, so the success below can come only from addOwnFolder.
    QVERIFY(!openLink(nullptr, QUrl::fromLocalFile(extra.path()).toString()));
    Links::addOwnFolder(extra.path());
    QVERIFY(openLink(nullptr, QUrl::fromLocalFile(extra.path()).toString()));
  }

  void launcherFailureReported() {
    openerAnswer = false;
    QObject screen;
    QVERIFY(!openLink(&screen, "https://example.com"));
    // Unlike a refused link, this one did reach the opener; the message is the same in both cases.
    QCOMPARE(opened.size(), 1);
    QCOMPARE(failures.size(), 1);
    QCOMPARE(failures.first().second, QString("Could not open the link."));
  }

  void noMessageWithoutScreen() {
    QVERIFY(!openLink(nullptr, "not a link"));
    QVERIFY(failures.isEmpty());
  }

  // Whether the system has something that shows folders, as the system's own xdg-mime answers:
  // only an answer that names nothing says no; no xdg-mime, or one that fails, tells nothing.
  void showsFoldersAsTheSystemSays_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("shows");
    QTest::newRow("a file manager named") << "echo org.example.Files.desktop" << true;
    QTest::newRow("nothing named") << "exit 0" << false;
    QTest::newRow("only blanks") << "echo; echo '  '" << false;
    QTest::newRow("xdg-mime fails") << "echo 'xdg-mime: no method available' >&2; exit 3" << true;
    QTest::newRow("no xdg-mime") << QString() << true;
  }
  void showsFoldersAsTheSystemSays() {
    QFETCH(QString, script);
    QFETCH(bool, shows);
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    QSKIP("the system's own file manager shows folders");
#endif
    QTemporaryDir bin;
    QVERIFY(bin.isValid());
    // A null script writes no tool at all, which is the row without xdg-mime.
    if (!script.isNull()) {
      QFile tool(bin.filePath("xdg-mime"));
      QVERIFY(tool.open(QIODevice::WriteOnly));
      // Any other arguments end in exit 9, and a failing tool counts as showing folders, so the
      // two rows that expect false also prove the exact query.
      tool.write(("#!/bin/sh\n"
                  "[ \"$1 $2 $3\" = \"query default inode/directory\" ] || exit 9\n" + script + "\n").toUtf8());
      tool.close();
      QVERIFY(tool.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    const QByteArray path = qgetenv("PATH");
    // With this folder as the whole PATH the system's own xdg-mime cannot be found. The script
    // still runs, as its shell is named by full path and it uses shell built-ins.
    qputenv("PATH", bin.path().toLocal8Bit());
    const bool answer = Links::showsFolders();
    // Restored before the comparison, because a failed QCOMPARE leaves the function at once.
    qputenv("PATH", path);
    QCOMPARE(answer, shows);
  }

  void whatsApp() {
    QObject screen;
    QVERIFY(openWhatsApp(&screen));
    QCOMPARE(opened.size(), 1);
    // The default form would show %20 as a space again; the fully encoded one is what the check on
    // the text needs.
    const QString url = opened.first().toString(QUrl::FullyEncoded);
    QVERIFY2(url.startsWith("https://wa.me/"), qPrintable(url));
    QVERIFY(QRegularExpression("^https://wa\\.me/[0-9]+\\?text=").match(url).hasMatch());
    QVERIFY2(url.endsWith("?text=Assalam%20o%20Alaikum%2C%20I%20need%20help%20with%20Calvora."), qPrintable(url));
  }
};

QTEST_GUILESS_MAIN(TestLinks)
#include "tst_links.moc"
