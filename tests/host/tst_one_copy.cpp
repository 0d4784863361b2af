// The program itself, started twice on one data folder: the second start is turned away while
// the first runs, whatever became of the lock file meanwhile, and a first copy killed outright
// never keeps the next start out. Where no lock can be taken the program does not start.
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <memory>

#include "core/lang.h"
#include "data/app_db.h"
#include "data/repo/settings.h"
#include "host/one_copy.h"
#include "host/second_copy_notice.h"
#include "support/locked_path.h"

namespace {
const QString kRefused = QStringLiteral("Not started: ");
}  // namespace

class TstOneCopy : public QObject {
  Q_OBJECT
  // A home of its own for each case: what one case left in the data folder is not the next one's.
  std::unique_ptr<QTemporaryDir> _home;
  QList<QProcess*> _started;

  // The data folder of the program started with this home (the test's own when none is given).
  QString dataFolder(const QString& home = {}) const {
    return QDir(home.isEmpty() ? _home->path() : home).filePath(QStringLiteral("share/Calvora/data"));
  }

  // The program as a person starts it, with this test's home (or the one given) for its data and
  // nothing that reaches outside: no password store, no online service.
  QProcess* startProgram(const QString& homeGiven = {}) {
    const QDir home(homeGiven.isEmpty() ? _home->path() : homeGiven);
    auto* p = new QProcess(this);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("share")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent"));
    env.insert(QStringLiteral("CALVORA_API_BASE"), QStringLiteral("http://127.0.0.1:9"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("CALVORA_TEST_RUN"), QStringLiteral("1"));
    p->setProcessEnvironment(env);
    p->start(QStringLiteral(CALVORA_PROGRAM), {});
    _started << p;
    return p;
  }

  // Whether a copy answers on the data folder's socket, in this language, within a while.
  bool firstCopyAnswers(const QString& language) {
    const OneCopy probe(dataFolder());
    return QTest::qWaitFor([&] { return probe.askFirstCopy(200) == language; }, 20000);
  }

  // What a copy said until it said it did not start, or ended, or a while passed.
  static QString refusal(QProcess* p) {
    QByteArray said;
    const auto done = [&] {
      said += p->readAllStandardError();
      return said.contains(kRefused.toUtf8()) || p->state() == QProcess::NotRunning;
    };
    if (!QTest::qWaitFor(done, 20000)) said += "(said nothing more within 20 s)";
    return QString::fromLocal8Bit(said);
  }

  // The files of the data folder that a running copy holds open: none of the database's for a
  // copy that did not start.
  QStringList dataFilesOpen(QProcess* p, const QString& folder = {}) const {
    QStringList open;
    const QString data =
        QFileInfo(folder.isEmpty() ? dataFolder() : folder).canonicalFilePath() + QStringLiteral("/calvora.db");
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(p->processId()));
    for (const QFileInfo& fd : fds.entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot))
      if (fd.symLinkTarget().startsWith(data)) open << fd.symLinkTarget();
    return open;
  }

  static void end(QProcess* p) {
    if (p->state() == QProcess::NotRunning) return;
    p->terminate();
    if (!p->waitForFinished(10000)) {
      p->kill();
      p->waitForFinished(10000);
    }
  }

private slots:
  void init() { _home = std::make_unique<QTemporaryDir>(); }
  void cleanup() {
    for (QProcess* p : _started) {
      end(p);
      delete p;
    }
    _started.clear();
    Lang::instance().set(QStringLiteral("en")).waitForFinished();
  }

  // The lock file deleted under the first copy, or something that cannot be opened put in its
  // place, leaves the first copy's lock where it was.
  void secondCopyIsTurnedAwayAndAKilledOneNeverBlocks_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("lockFileAfter");
    QTest::newRow("English") << QStringLiteral("en") << QStringLiteral("kept");
    QTest::newRow("Roman Urdu") << QStringLiteral("ur") << QStringLiteral("kept");
    QTest::newRow("lock file deleted") << QStringLiteral("ur") << QStringLiteral("deleted");
    QTest::newRow("folder in the lock file's place") << QStringLiteral("en") << QStringLiteral("folder");
  }
  void secondCopyIsTurnedAwayAndAKilledOneNeverBlocks() {
    QFETCH(QString, language);
    QFETCH(QString, lockFileAfter);
    QVERIFY(QDir().mkpath(dataFolder()));
    AppDb::setFolder(dataFolder());
    AppDb::call([language] { Repo::saveSettings({{QStringLiteral("app_lang"), language}}); });
    AppDb::setFolder(QString());

    QProcess* first = startProgram();
    QVERIFY(firstCopyAnswers(language));
    const QString lockFile = QDir(dataFolder()).filePath(OneCopy::lockFileName());
    if (lockFileAfter != QLatin1String("kept")) {
      QFile::remove(lockFile);
      if (lockFileAfter == QLatin1String("folder")) QVERIFY(QDir().mkdir(lockFile));
      QVERIFY(!QFileInfo(lockFile).isFile());
    }

    QProcess* second = startProgram();
    const QString said = refusal(second);
    QCOMPARE(dataFilesOpen(second), QStringList());
    // Said in the first copy's language: the second asked the first, which came forward.
    Lang::instance().set(language).waitForFinished();
    const QString expected = kRefused + SecondCopyNotice::bodyText();
    Lang::instance().set(QStringLiteral("en")).waitForFinished();
    QVERIFY2(said.contains(expected), qPrintable(said));
    QCOMPARE(first->state(), QProcess::Running);

    ::kill(pid_t(first->processId()), SIGKILL);
    QVERIFY(first->waitForFinished(10000));
    end(second);

    QProcess* next = startProgram();
    QVERIFY(firstCopyAnswers(language));
    QVERIFY(!next->readAllStandardError().contains(kRefused.toUtf8()));
    QCOMPARE(next->state(), QProcess::Running);
    QVERIFY(QTest::qWaitFor([&] { return !dataFilesOpen(next).isEmpty(); }, 20000));
  }

  // A copy that cannot lock the data folder could be a second one: it does not start, says so,
  // and makes nothing there.
  void noLockNoStart_data() {
    QTest::addColumn<QString>("fault");
    QTest::newRow("a file where the folder belongs") << QStringLiteral("file");
    QTest::newRow("a folder that cannot be made") << QStringLiteral("unmakeable");
  }
  void noLockNoStart() {
    QFETCH(QString, fault);
    const QString above = QFileInfo(dataFolder()).absolutePath();
    QVERIFY(QDir().mkpath(above));
    if (fault == QLatin1String("file")) {
      QFile f(dataFolder());
      QVERIFY(f.open(QIODevice::WriteOnly));
    } else if (!LockedPath::lock(above, true)) {
      QSKIP("No way to keep this user from making a folder here");
    }
    struct Unlock {
      QString path;
      ~Unlock() { LockedPath::unlock(path); }
    } unlock{above};

    QProcess* copy = startProgram();
    const QString said = refusal(copy);
    QVERIFY2(said.contains(kRefused + SecondCopyNotice::noLockBodyText(QDir::toNativeSeparators(dataFolder()))),
             qPrintable(said));
    QCOMPARE(copy->state(), QProcess::Running);
    QVERIFY(!QFileInfo::exists(QDir(dataFolder()).filePath(QStringLiteral("calvora.db"))));
  }

  // A copy of an older version locks only the lock file, and a copy that reaches the data file by
  // another path (the folder mounted twice) finds only the file itself locked: this one does not
  // start beside either.
  void aCopyHoldingOnlyOneFileKeepsThisOneOut_data() {
    QTest::addColumn<QString>("held");
    QTest::newRow("the lock file") << OneCopy::lockFileName();
    QTest::newRow("the data file") << OneCopy::dataFileName();
  }
  void aCopyHoldingOnlyOneFileKeepsThisOneOut() {
    QFETCH(QString, held);
    const QString folder = _home->filePath(QStringLiteral("older"));
    QVERIFY(QDir().mkpath(folder));
    const QByteArray heldFile = QFile::encodeName(QDir(folder).filePath(held));
    const int other = ::open(heldFile.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    QVERIFY(other >= 0);
    QCOMPARE(::flock(other, LOCK_EX | LOCK_NB), 0);
    OneCopy copy(folder);
    QCOMPARE(copy.claim(), OneCopy::OtherCopy);
    ::close(other);
    QCOMPARE(copy.claim(), OneCopy::Claimed);
  }

  // A first start makes the data file while it runs: the file is locked from the moment it is
  // there, not only from the next start, and the lock goes with the copy however it ends.
  void aFirstStartLocksTheFileItMakes() {
    const QByteArray data = QFile::encodeName(QDir(dataFolder()).filePath(OneCopy::dataFileName()));
    QVERIFY(!QFileInfo::exists(QString::fromLocal8Bit(data)));
    // Whether another process could lock the file now; -1 while there is no file.
    const auto lockable = [&] {
      const int fd = ::open(data.constData(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) return -1;
      const int taken = ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 1 : 0;
      ::close(fd);
      return taken;
    };
    QProcess* first = startProgram();
    int seen = -1;
    QVERIFY(QTest::qWaitFor([&] { return (seen = lockable()) >= 0 || first->state() == QProcess::NotRunning; }, 20000));
    QCOMPARE(seen, 0);
    QVERIFY(firstCopyAnswers(QStringLiteral("en")));
    QVERIFY(QTest::qWaitFor([&] { return !dataFilesOpen(first).isEmpty(); }, 20000));
    QCOMPARE(lockable(), 0);

    ::kill(pid_t(first->processId()), SIGKILL);
    QVERIFY(first->waitForFinished(10000));
    QCOMPARE(lockable(), 1);
  }

  // A second data folder whose data file, or its log, leads to the first's (a symbolic link, or
  // a hard link made while the first copy runs): the copy there does not start and says what is
  // wrong, where, and what to do, opening nothing of the file; the first copy keeps working.
  void aDataFileReachedByAnotherPathIsRefused_data() {
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("side");
    QTest::newRow("symbolic link") << QStringLiteral("symbolic") << QString();
    QTest::newRow("hard link") << QStringLiteral("hard") << QString();
    QTest::newRow("symbolic link of the log") << QStringLiteral("symbolic") << QStringLiteral("-wal");
  }
  void aDataFileReachedByAnotherPathIsRefused() {
    QFETCH(QString, link);
    QFETCH(QString, side);
    QProcess* first = startProgram();
    QVERIFY(firstCopyAnswers(QStringLiteral("en")));
    const QString data = QDir(dataFolder()).filePath(OneCopy::dataFileName());
    // Made under another name first, then put in place.
    QVERIFY(QTest::qWaitFor([&] { return dataFilesOpen(first).contains(QFileInfo(data).canonicalFilePath()); }, 20000));
    const QString file = data + side;
    if (!side.isEmpty()) {
      QFile log(file);
      QVERIFY(log.exists() || log.open(QIODevice::WriteOnly));
    }

    const QString otherHome = _home->filePath(QStringLiteral("other"));
    const QString otherFolder = dataFolder(otherHome);
    QVERIFY(QDir().mkpath(otherFolder));
    const QString linked = QDir(otherFolder).filePath(OneCopy::dataFileName() + side);
    const QByteArray from = QFile::encodeName(file), to = QFile::encodeName(linked);
    const int made = link == QLatin1String("hard") ? ::link(from.constData(), to.constData())
                                                   : ::symlink(from.constData(), to.constData());
    QVERIFY2(made == 0, std::strerror(errno));

    QProcess* second = startProgram(otherHome);
    const QString said = refusal(second);
    const QString expected =
        kRefused + SecondCopyNotice::linkedBodyText(linked, link == QLatin1String("hard") ? QString() : file);
    QVERIFY2(said.contains(expected), qPrintable(said));
    QCOMPARE(dataFilesOpen(second), QStringList());
    QCOMPARE(dataFilesOpen(second, otherFolder), QStringList());
    QCOMPARE(first->state(), QProcess::Running);
    const OneCopy probe(dataFolder());
    QCOMPARE(probe.askFirstCopy(5000), QStringLiteral("en"));
    QVERIFY(!dataFilesOpen(first).isEmpty());
  }

  // Another data folder is another shop's: a copy there runs beside the first.
  void anotherFolderRunsBeside() {
    OneCopy a(_home->filePath(QStringLiteral("a")));
    OneCopy b(_home->filePath(QStringLiteral("b")));
    QCOMPARE(a.claim(), OneCopy::Claimed);
    QCOMPARE(b.claim(), OneCopy::Claimed);
    OneCopy again(_home->filePath(QStringLiteral("a")));
    QCOMPARE(again.claim(), OneCopy::OtherCopy);
    QVERIFY(OneCopy::serverName(_home->filePath(QStringLiteral("a"))) !=
            OneCopy::serverName(_home->filePath(QStringLiteral("b"))));
    QCOMPARE(OneCopy::serverName(_home->filePath(QStringLiteral("a"))),
             OneCopy::serverName(_home->filePath(QStringLiteral("b/../a"))));
  }
};

QTEST_MAIN(TstOneCopy)
#include "tst_one_copy.moc"
