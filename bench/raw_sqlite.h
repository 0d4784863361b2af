#pragma once
// The least work of a read written against SQLite's C API itself, for the benchmarks to measure
// the project beside: statements prepared once on the connection, columns read by index and
// type, rows folded into plain structures as they are stepped. Nothing of the project's data
// layer is used here, so its costs never hide in both columns of a comparison.
#include <sqlite3.h>

#include <QByteArray>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unordered_map>

namespace rawsql {

// One prepared statement, kept for the life of the measuring process.
class Stmt {
public:
  Stmt(sqlite3* h, const char* sql) : _h(h) {
    if (sqlite3_prepare_v3(h, sql, -1, SQLITE_PREPARE_PERSISTENT, &_st, nullptr) != SQLITE_OK) die(sql);
  }
  ~Stmt() { sqlite3_finalize(_st); }
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;

  Stmt& bind(int i, const QString& s) {
    const QByteArray u = s.toUtf8();
    sqlite3_bind_text(_st, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Stmt& bind(int i, double d) {
    sqlite3_bind_double(_st, i, d);
    return *this;
  }
  Stmt& bind(int i, qint64 n) {
    sqlite3_bind_int64(_st, i, n);
    return *this;
  }
  Stmt& bind(int i, int n) { return bind(i, qint64(n)); }

  // Steps every row through fn(stmt), then resets for the next use.
  template <typename F>
  void each(F&& fn) {
    int rc;
    while ((rc = sqlite3_step(_st)) == SQLITE_ROW) fn(_st);
    if (rc != SQLITE_DONE) die(sqlite3_sql(_st));
    sqlite3_reset(_st);
  }

private:
  [[noreturn]] void die(const char* sql) {
    std::fprintf(stderr, "raw read failed: %s\n%s\n", sqlite3_errmsg(_h), sql);
    std::abort();
  }
  sqlite3* _h;
  sqlite3_stmt* _st = nullptr;
};

inline QString text(sqlite3_stmt* st, int i) {
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
  return p ? QString::fromUtf8(p, sqlite3_column_bytes(st, i)) : QString();
}
inline double real(sqlite3_stmt* st, int i) { return sqlite3_column_double(st, i); }
inline qint64 integer(sqlite3_stmt* st, int i) { return sqlite3_column_int64(st, i); }
inline bool isNull(sqlite3_stmt* st, int i) { return sqlite3_column_type(st, i) == SQLITE_NULL; }

// The statements of one connection, each prepared at its first use. Keyed by the address of the
// constant text, which is what names a statement here.
class Statements {
public:
  explicit Statements(sqlite3* h) : _h(h) {}
  Stmt& operator()(const char* sql) {
    auto it = _stmts.find(sql);
    if (it == _stmts.end()) it = _stmts.emplace(sql, std::make_unique<Stmt>(_h, sql)).first;
    return *it->second;
  }
  sqlite3* handle() const { return _h; }

private:
  sqlite3* _h;
  std::unordered_map<const char*, std::unique_ptr<Stmt>> _stmts;
};

// Folds a row of any shape as a reader of it would: numbers as numbers, text as strings. For
// reads whose rows are figures to show (sums by day, by method), where no structure is built.
struct Fold {
  double numbers = 0;
  qsizetype chars = 0;
  void row(sqlite3_stmt* st) {
    const int n = sqlite3_column_count(st);
    for (int i = 0; i < n; ++i) {
      switch (sqlite3_column_type(st, i)) {
        case SQLITE_INTEGER: case SQLITE_FLOAT: numbers += sqlite3_column_double(st, i); break;
        case SQLITE_TEXT: chars += text(st, i).size(); break;
        default: break;
      }
    }
  }
};

}  // namespace rawsql
