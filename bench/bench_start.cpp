// The open of the shop's file at start-up, on a busy shop's file (100,000 sales): the open of a
// file changed since the program last closed it, which reads every page through SQLite's quick
// check, beside the open of a file left exactly as the program closed it after a sound check,
// which needs no check; and the least work, SQLite opening the file and reading its schema.
//
// Build in Release (scripts/build.sh) and run build/bench/bench_start [runs] [folder]. The
// folder keeps the seeded file for later runs; bench_repo's <folder>/100000 holds one already.
#include <sys/stat.h>
#include <sys/time.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <memory>
#include <sqlite3.h>
#include <vector>

#include "bench_shop.h"
#include "data/app_db.h"

namespace {

using namespace benchshop;

// One open through the program's own first use of the database, the close at exit not timed.
double programOpen(bool checked) {
  QElapsedTimer t;
  t.start();
  const AppDb::FileCheck check = AppDb::call([] {
    AppDb::db();
    QFuture<AppDb::FileCheck> f = AppDb::checkFile();
    return f.result();
  });
  const double ms = double(t.nsecsElapsed()) / 1e6;
  // A file taken as sound without a new check says so in the check's report.
  const bool read = check.detail == QLatin1String("ok");
  if (check.damaged || read != checked) {
    std::fprintf(stderr, "the open reported \"%s\" where it should %s the file\n", qPrintable(check.detail),
                 checked ? "check" : "not check");
    std::exit(1);
  }
  AppDb::shutdown();
  return ms;
}

// SQLite opening the file and reading its schema, as any first statement does.
double leastOpen(const QString& file) {
  QElapsedTimer t;
  t.start();
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "could not open %s\n", qPrintable(file));
    std::exit(1);
  }
  sqlite3_exec(db, "SELECT COUNT(*) FROM sqlite_master", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  return double(t.nsecsElapsed()) / 1e6;
}

// A change of the file's details only: its change time moves, its contents stay.
void touch(const QString& file) { ::utimes(QFile::encodeName(file).constData(), nullptr); }

}  // namespace

int main(int argc, char** argv) {
  const int runs = std::max(5, argc > 1 ? QByteArray(argv[1]).toInt() : 15);
  const ShopFolder shopFolder(argc, argv, 2);
  const QString& folder = shopFolder.path();
  if (!seedOnce(folder, kSales, argc, argv)) return 1;
  QCoreApplication app(argc, argv);
  const QString file = QDir(folder).filePath(QStringLiteral("calvora.db"));
  AppDb::setFolder(folder);
  std::vector<double> changed, unchanged, least;
  for (int i = 0; i < runs; ++i) {
    touch(file);
    changed.push_back(programOpen(true));
    // The close after that sound check left the mark this open finds.
    unchanged.push_back(programOpen(false));
    least.push_back(leastOpen(file));
  }
  AppDb::setFolder(QString());
  const Figures c = figuresOf(changed), u = figuresOf(unchanged), l = figuresOf(least);
  std::printf("file %.0f MB, %d runs each\n", double(QFileInfo(file).size()) / (1024.0 * 1024.0), runs);
  std::printf("%-44s %9s %9s\n", "open at start-up (ms)", "median", "p95");
  std::printf("%-44s %9.1f %9.1f\n", "changed since the last close: checked", c.median, c.p95);
  std::printf("%-44s %9.1f %9.1f\n", "unchanged since a sound close: not checked", u.median, u.p95);
  std::printf("%-44s %9.1f %9.1f\n", "least work: SQLite opens, reads its schema", l.median, l.p95);
  return 0;
}
