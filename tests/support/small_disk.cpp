/*
 * Runs one test function on a small disk by starting the test program again as a child. The
 * parent's enter() passes a flag, a folder, a size and the function's name; the child's prepare()
 * mounts the tmpfs, sets an environment variable and drops the extra arguments before Qt Test
 * reads them. That variable makes enter() answer true in the child, whose exit code and output
 * decide the parent's result.
 */
#include "support/small_disk.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifdef Q_OS_LINUX
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>
#endif

namespace {
const char* kFlag = "--small-disk";
const char* kFolderVariable = "CALVORA_SMALL_DISK";
constexpr int kNoNamespace = 77;
}  // namespace

void SmallDisk::prepare(int& argc, char** argv) {
  if (argc < 4 || std::strcmp(argv[1], kFlag) != 0) return;
  const char* folder = argv[2];
  const char* kib = argv[3];
#ifdef Q_OS_LINUX
  const QByteArray options = QByteArray("size=") + kib + "k,mode=0755";
  // The mounts are made private before the tmpfs is mounted, or it could spread to the namespace
  // the parent runs in.
  if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      ::mount("tmpfs", folder, "tmpfs", 0, options.constData()) != 0) {
    std::fprintf(stderr, "no private tmpfs here: %s\n", std::strerror(errno));
    std::exit(kNoNamespace);
  }
  ::setenv(kFolderVariable, folder, 1);
#else
  Q_UNUSED(folder);
  Q_UNUSED(kib);
  std::fprintf(stderr, "no private tmpfs on this system\n");
  std::exit(kNoNamespace);
#endif
  // Runs up to argc itself so that the closing null moves too: with argc 5, argv[4] becomes
  // argv[1], the null argv[2], and argc 2.
  for (int i = 4; i <= argc; ++i) argv[i - 3] = argv[i];
  argc -= 3;
}

bool SmallDisk::enter(QString* folder, int kib) {
  if (qEnvironmentVariableIsSet(kFolderVariable)) {
    *folder = qEnvironmentVariable(kFolderVariable);
    return true;
  }
#ifdef Q_OS_LINUX
  if (::geteuid() != 0) {
    QTest::qSkip("a real full disk needs root (a tmpfs in a private mount namespace)", __FILE__, __LINE__);
    return false;
  }
#endif
  QTemporaryDir mountPoint;
  QProcess child;
  child.setProcessChannelMode(QProcess::MergedChannels);
  QStringList args{QString::fromLatin1(kFlag), mountPoint.path(), QString::number(kib),
                   QString::fromLatin1(QTest::currentTestFunction())};
  // Limits the child to the current data row, as function:tag.
  if (const char* tag = QTest::currentDataTag()) args.last() += QLatin1Char(':') + QString::fromUtf8(tag);
  child.start(QCoreApplication::applicationFilePath(), args);
  if (!child.waitForFinished(240000)) {
    child.kill();
    child.waitForFinished();
    QTest::qFail("the child on the small disk did not finish", __FILE__, __LINE__);
    return false;
  }
  const QByteArray out = child.readAll();
  if (child.exitStatus() == QProcess::NormalExit && child.exitCode() == kNoNamespace) {
    QTest::qSkip(qPrintable(QStringLiteral("no private mount namespace: %1").arg(QString::fromLocal8Bit(out).trimmed())),
                 __FILE__, __LINE__);
    return false;
  }
  if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
    QTest::qFail(qPrintable(QStringLiteral("on the small disk:\n") + QString::fromLocal8Bit(out)), __FILE__, __LINE__);
    return false;
  }
  // The child passed and has already run the body, so the parent must skip it.
  return false;
}

QString SmallDisk::fill(const QString& folder) {
  QFile filler(QDir(folder).filePath(QStringLiteral("filler")));
  if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return QString();
  const QByteArray block(4096, 'x');
  // Ends at the first write that is short or fails: 256 KiB takes at most 64 of these blocks.
  while (filler.write(block) == block.size()) {
  }
  return filler.fileName();
}
