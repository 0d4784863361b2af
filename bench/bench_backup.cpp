// The backup file of a busy shop (100,000 sales): the program's save, run as the data page runs
// it (beside the user-interface thread, which keeps ticking), with its time, its peak memory and
// how late the user-interface thread's ticks came; beside the least work, the same records read
// with SQLite's C API and written as compact JSON straight to the file, with no read back.
// Each is measured in a process of its own, so that one's peak memory is not the other's.
//
// Build in Release (scripts/build.sh) and run build/bench/bench_backup [runs] [folder]. The
// folder keeps the seeded file for later runs; bench_repo's <folder>/100000 holds one already.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <sqlite3.h>
#include <vector>

#include "bench_shop.h"
#include "data/app_db.h"
#include "data/backup.h"
#include "data/data_snapshot.h"
#include "data/sync_tables.h"

namespace {

using namespace benchshop;

struct Run {
  double ms = 0;
  double peakMb = 0;
  double lateMs = 0;  // the longest wait of the user-interface thread past a tick's time
  double idleLateMs = 0;  // the same with nothing being saved: what the machine itself adds
  double fileMb = 0;
};

// Runs fn in a child process and reads back what it reports.
Run inChild(const std::function<Run()>& fn) {
  int pipeFd[2];
  if (::pipe(pipeFd) != 0) std::exit(1);
  const pid_t pid = fork();
  if (pid == 0) {
    ::close(pipeFd[0]);
    const Run r = fn();
    if (::write(pipeFd[1], &r, sizeof r) != ssize_t(sizeof r)) std::_Exit(1);
    std::_Exit(0);
  }
  ::close(pipeFd[1]);
  Run r;
  const bool read = ::read(pipeFd[0], &r, sizeof r) == ssize_t(sizeof r);
  ::close(pipeFd[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!read || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "a measuring process failed\n");
    std::exit(1);
  }
  return r;
}

// The program's save, asked from the user-interface thread as the data page asks it.
Run programSave(const QString& folder, const QString& docs, int argc, char** argv) {
  QCoreApplication app(argc, argv);
  AppDb::setFolder(folder);
  // The program has its file open and its pages read before anyone saves.
  AppDb::call([] { AppDb::db(); });
  Run r;
  QElapsedTimer clock, since;
  QTimer tick;
  tick.setInterval(5);
  double* late = &r.idleLateMs;
  bool ticked = false;
  QObject::connect(&tick, &QTimer::timeout, [&] {
    if (ticked) *late = std::max(*late, double(since.nsecsElapsed()) / 1e6 - 5.0);
    ticked = true;
    since.start();
  });
  // A second of ticks with nothing saved: a busy machine delays them too.
  tick.start();
  QTimer::singleShot(1000, &app, &QCoreApplication::quit);
  app.exec();
  late = &r.lateMs;
  clock.start();
  QString path;
  bool done = false;
  QFuture<QString> saved = AppDb::readUnless([docs] { return Backup::_saveIn(docs); }, {});
  saved.then(&app, [&](const QString& p) {
    path = p;
    done = true;
    app.quit();
  });
  if (!done) app.exec();
  r.ms = double(clock.nsecsElapsed()) / 1e6;
  r.peakMb = peakMb();
  r.fileMb = double(QFileInfo(path).size()) / (1024.0 * 1024.0);
  QFile::remove(path);
  return r;
}

// Compact JSON of text from SQLite, escaped as JSON needs.
void text(std::vector<char>& out, const unsigned char* s, int n) {
  out.push_back('"');
  for (int i = 0; i < n; ++i) {
    const unsigned char c = s[i];
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(char(c));
    } else if (c < 0x20) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\u%04x", c);
      out.insert(out.end(), esc, esc + 6);
    } else {
      out.push_back(char(c));
    }
  }
  out.push_back('"');
}

// The same records through SQLite's C API, written as they are stepped, in one read transaction.
Run leastSave(const QString& folder, const QString& docs) {
  QElapsedTimer clock;
  clock.start();
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(QFile::encodeName(QDir(folder).filePath("calvora.db")).constData(), &db, SQLITE_OPEN_READONLY,
                      nullptr) != SQLITE_OK)
    std::exit(1);
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  const QByteArray path = QFile::encodeName(QDir(docs).filePath("least.json"));
  const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<char> out;
  out.reserve(1 << 21);
  const auto spill = [&](bool all) {
    if (!all && out.size() < (1 << 20)) return;
    if (::write(fd, out.data(), out.size()) != ssize_t(out.size())) std::exit(1);
    out.clear();
  };
  const auto put = [&](const char* s) { out.insert(out.end(), s, s + std::strlen(s)); };
  const auto table = [&](const QString& name, const QStringList& columns) {
    put("\"");
    put(name.toUtf8().constData());
    put("\":[");
    const QByteArray sql = "SELECT " + columns.join(", ").toUtf8() + " FROM " + name.toUtf8() + " ORDER BY rowid";
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK) std::exit(1);
    std::vector<QByteArray> keys;
    for (const QString& c : columns) keys.push_back("\"" + c.toUtf8() + "\":");
    bool first = true;
    while (sqlite3_step(st) == SQLITE_ROW) {
      put(first ? "{" : ",{");
      first = false;
      for (int i = 0; i < int(keys.size()); ++i) {
        if (i) out.push_back(',');
        out.insert(out.end(), keys[i].begin(), keys[i].end());
        switch (sqlite3_column_type(st, i)) {
          case SQLITE_INTEGER: put(QByteArray::number(sqlite3_column_int64(st, i)).constData()); break;
          case SQLITE_FLOAT:
            put(QByteArray::number(sqlite3_column_double(st, i), 'g', QLocale::FloatingPointShortest).constData());
            break;
          case SQLITE_NULL: put("null"); break;
          default: text(out, sqlite3_column_text(st, i), sqlite3_column_bytes(st, i));
        }
      }
      out.push_back('}');
      spill(false);
    }
    sqlite3_finalize(st);
    put("]");
  };
  put("{\"format\":\"calvora-data\",\"schema\":1,\"tables\":{");
  bool first = true;
  for (const SyncTable& t : syncTables()) {
    if (!first) put(",");
    first = false;
    table(t.name, DataSnapshot::rowKeys(t));
  }
  put("}}");
  spill(true);
  ::fsync(fd);
  ::close(fd);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  Run r;
  r.ms = double(clock.nsecsElapsed()) / 1e6;
  r.peakMb = peakMb();
  r.fileMb = double(QFileInfo(QString::fromLocal8Bit(path)).size()) / (1024.0 * 1024.0);
  QFile::remove(QString::fromLocal8Bit(path));
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = std::max(1, argc > 1 ? QByteArray(argv[1]).toInt() : 3);
  const ShopFolder shopFolder(argc, argv, 2);
  const QString& folder = shopFolder.path();
  if (!seedOnce(folder, kSales, argc, argv)) return 1;
  const QString docs = QDir(folder).filePath("documents");
  QDir().mkpath(docs);
  std::vector<double> programMs, leastMs, programPeak, leastPeak, late, idleLate;
  double fileMb = 0, leastFileMb = 0;
  for (int i = 0; i < runs; ++i) {
    const Run p = inChild([&] { return programSave(folder, docs, argc, argv); });
    const Run l = inChild([&] { return leastSave(folder, docs); });
    programMs.push_back(p.ms);
    programPeak.push_back(p.peakMb);
    late.push_back(p.lateMs);
    idleLate.push_back(p.idleLateMs);
    leastMs.push_back(l.ms);
    leastPeak.push_back(l.peakMb);
    fileMb = p.fileMb;
    leastFileMb = l.fileMb;
  }
  const auto worst = [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); };
  const Figures pm = figuresOf(programMs), lm = figuresOf(leastMs);
  std::printf("backup file of %d sales: %.0f MB (least work's synced tables alone: %.0f MB), %d runs each\n", kSales,
              fileMb, leastFileMb, runs);
  std::printf("%-52s %9s %9s %12s\n", "", "median ms", "p95 ms", "peak MB max");
  std::printf("%-52s %9.0f %9.0f %12.0f\n", "program: Save backup file (written, read back, placed)", pm.median, pm.p95,
              worst(programPeak));
  std::printf("%-52s %9.0f %9.0f %12.0f\n", "least work: SQLite C API straight to the file", lm.median, lm.p95,
              worst(leastPeak));
  std::printf("user-interface thread late by at most %.1f ms while saving (target 50 ms); %.1f ms with nothing saved\n",
              worst(late), worst(idleLate));
  std::printf("peak memory target 200 MB: %s\n", worst(programPeak) <= 200 ? "met" : "MISSED");
  return 0;
}
