// The program itself, started twice on one data folder: the second start is turned away while
// the first runs, and a first copy killed outright never keeps the next start out.
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <memory>

#include "core/lang.h"
#include "data/app_db.h"
#include "data/repo/settings.h"
#include "host/one_copy.h"
#include "host/second_copy_notice.h"

namespace {
const QString kRefused = QStringLiteral("Not started: ");
}  // namespace

class TstOneCopy : public QObject {
  Q_OBJECT
  QTemporaryDir _home;
  QList<QProcess*> _started;

  QString dataFolder() const { return _home.filePath(QStringLiteral("share/Calvora/data")); }

  // The program as a person starts it, with this test's home for its data and nothing that
  // reaches outside: no password store, no online service.
  QProcess* startProgram() {
    auto* p = new QProcess(this);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), _home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), _home.filePath(QStringLiteral("share")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), _home.filePath(QStringLiteral("config")));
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

  static void end(QProcess* p) {
    if (p->state() == QProcess::NotRunning) return;
    p->terminate();
    if (!p->waitForFinished(10000)) {
      p->kill();
      p->waitForFinished(10000);
    }
  }

private slots:
  void cleanup() {
    for (QProcess* p : _started) {
      end(p);
      delete p;
    }
    _started.clear();
    Lang::instance().set(QStringLiteral("en")).waitForFinished();
  }

  void secondCopyIsTurnedAwayAndAKilledOneNeverBlocks_data() {
    QTest::addColumn<QString>("language");
    QTest::newRow("English") << QStringLiteral("en");
    QTest::newRow("Roman Urdu") << QStringLiteral("ur");
  }
  void secondCopyIsTurnedAwayAndAKilledOneNeverBlocks() {
    QFETCH(QString, language);
    QVERIFY(QDir().mkpath(dataFolder()));
    AppDb::setFolder(dataFolder());
    AppDb::call([language] { Repo::saveSettings({{QStringLiteral("app_lang"), language}}); });
    AppDb::setFolder(QString());

    QProcess* first = startProgram();
    QVERIFY(firstCopyAnswers(language));

    QProcess* second = startProgram();
    QByteArray said;
    QTest::qWaitFor([&] {
      said += second->readAllStandardError();
      return said.contains(kRefused.toUtf8()) || second->state() == QProcess::NotRunning;
    }, 20000);
    Lang::instance().set(language).waitForFinished();
    QVERIFY2(QString::fromLocal8Bit(said).contains(kRefused + SecondCopyNotice::bodyText()), said.constData());
    Lang::instance().set(QStringLiteral("en")).waitForFinished();
    QCOMPARE(first->state(), QProcess::Running);

    ::kill(pid_t(first->processId()), SIGKILL);
    QVERIFY(first->waitForFinished(10000));
    end(second);

    QProcess* next = startProgram();
    QVERIFY(firstCopyAnswers(language));
    QVERIFY(!next->readAllStandardError().contains(kRefused.toUtf8()));
    QCOMPARE(next->state(), QProcess::Running);
  }

  // Another data folder is another shop's: a copy there runs beside the first.
  void anotherFolderRunsBeside() {
    OneCopy a(_home.filePath(QStringLiteral("a")));
    OneCopy b(_home.filePath(QStringLiteral("b")));
    QVERIFY(a.claim());
    QVERIFY(b.claim());
    OneCopy again(_home.filePath(QStringLiteral("a")));
    QVERIFY(!again.claim());
    QVERIFY(OneCopy::serverName(_home.filePath(QStringLiteral("a"))) !=
            OneCopy::serverName(_home.filePath(QStringLiteral("b"))));
    QCOMPARE(OneCopy::serverName(_home.filePath(QStringLiteral("a"))),
             OneCopy::serverName(_home.filePath(QStringLiteral("b/../a"))));
  }
};

QTEST_MAIN(TstOneCopy)
#include "tst_one_copy.moc"
