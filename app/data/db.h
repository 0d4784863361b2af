#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QException>
#include <QHash>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>

#include "core/values.h"

struct sqlite3;
struct sqlite3_stmt;

// A failure of SQLite itself (not a business refusal).
class DbError : public QException {
public:
  explicit DbError(QString message, int code = 0, bool mayBeKept = false);
  const QString& message() const { return _message; }
  int code() const { return _code; }
  // The failure struck a commit on a disk that failed (SQLite's I/O error at a COMMIT, or at a
  // write that was its own commit): what the commit wrote may or may not be in the file, and the
  // file may hold it once it is opened again even where this connection reads it without.
  bool mayBeKept() const { return _mayBeKept; }
  void raise() const override { throw *this; }
  DbError* clone() const override { return new DbError(*this); }
  const char* what() const noexcept override { return _utf8.constData(); }

private:
  QString _message;
  int _code;
  bool _mayBeKept;
  QByteArray _utf8;
};

class Db;

// The rows of one statement, read one at a time by column index and type, without a map per
// row: for reads whose rows are many and whose columns are known. Made by Db::rows; the
// statement is reset when the reader goes. A reader must not outlive its Db.
class DbRows {
public:
  DbRows(DbRows&& other) noexcept;
  DbRows& operator=(DbRows&&) = delete;
  DbRows(const DbRows&) = delete;
  DbRows& operator=(const DbRows&) = delete;
  ~DbRows();

  // Steps to the next row; false after the last one.
  bool next();

  // SQLite's own storage classes of a value.
  enum Type { Integer = 1, Real = 2, Text = 3, Blob = 4, Null = 5 };

  int columns() const;
  QString name(int i) const;
  Type type(int i) const;
  bool isNull(int i) const;
  // Text of the column; empty for null. Numbers are given as SQLite writes them.
  QString text(int i) const;
  // The column as a number; 0 for null or text that is none.
  double real(int i) const;
  qint64 integer(int i) const;
  // The column as Db::query gives it.
  QVariant value(int i) const;
  // The column's UTF-8 bytes, valid until the next step; for comparing without a copy.
  QByteArrayView bytes(int i) const;

private:
  friend class Db;
  DbRows(Db* db, sqlite3_stmt* st, bool owned) : _db(db), _st(st), _owned(owned) {}
  Db* _db;
  sqlite3_stmt* _st;
  bool _owned;  // prepared for this reader alone: the cached one was being read already
};

// The project's small wrapper over one SQLite connection. Not thread-safe: the database worker
// is its only user. SQL text comes from constants only; every value is a bound parameter.
class Db {
public:
  Db() = default;
  ~Db();
  Db(const Db&) = delete;
  Db& operator=(const Db&) = delete;

  // A connection opened only to read never writes the file (its temporary tables it may).
  void open(const QString& path, bool readOnly = false);
  void close();
  bool isOpen() const { return _h != nullptr; }
  bool readOnly() const { return _readOnly; }

  // Runs one or more statements without parameters.
  void exec(const QString& sql);
  // Runs one statement with bound parameters; returns its rows.
  QVariantList query(const QString& sql, const QVariantList& args = {});
  // The first row, or an empty map.
  Row one(const QString& sql, const QVariantList& args = {});
  // The first column of the first row, or an invalid variant.
  QVariant scalar(const QString& sql, const QVariantList& args = {});
  // Runs one statement and returns the number of changed rows.
  int run(const QString& sql, const QVariantList& args = {});

  // Runs one statement with bound parameters and reads its rows one by one (DbRows). The
  // statement is prepared once per connection, like every other.
  DbRows rows(const QString& sql, const QVariantList& args = {});

  // Transactions are begun and ended only through Transaction (below).
  bool inTransaction() const;

  // Column names of a table in table order (cached; call forgetSchema after DDL).
  const QStringList& columnsOf(const QString& table);
  void forgetSchema() {
    _columns.clear();
    _shapes.clear();
  }

  sqlite3* handle() const { return _h; }

  // Told, on this connection's thread and before the failure is thrown, of every failure with
  // SQLite's code of a damaged file or one that is no database: a read or write may meet damage
  // long after the file was opened. Kept until the connection closes.
  void onDamage(std::function<void(const DbError&)> told) { _onDamage = std::move(told); }
  // Told, on this connection's thread and before the failure is thrown, of every I/O error
  // (SQLite's code of a disk that failed) met by a write through this connection: a statement
  // that changes the file, or the commit of a transaction that did. Kept until the connection
  // closes.
  void onDiskFailure(std::function<void(const DbError&)> told) { _onDiskFailure = std::move(told); }

  // Where the file's content stands as this connection sees it: a later mark equal to an
  // earlier one says that no row was changed through this connection and that no other
  // connection committed anything meanwhile. Two openings never give equal marks.
  struct Mark {
    quint64 opening = 0;
    qint64 changes = 0, version = 0;
    bool operator==(const Mark&) const = default;
  };
  Mark mark();

private:
  friend class DbRows;
  friend class Transaction;
  // What a statement about to run may do to the file: change it, and do so as its own commit
  // (outside a transaction, or the commit itself).
  struct Writing {
    bool changes = false;
    bool commits = false;
  };
  Writing writing(sqlite3_stmt* st) const;
  // Fails with what SQLite said of the step of a statement that was to do what `w` says.
  [[noreturn]] void failStep(const Writing& w);
  [[noreturn]] void failWrite(const QString& message, int code, const Writing& w);
  // Commits the open transaction; Transaction::commit only.
  void commitOpen();
  // The statement of sql from the cache; one of its own (owned: the caller finalizes it) when
  // the cached one is being read.
  sqlite3_stmt* prepare(const QString& sql, bool& owned);
  void bind(sqlite3_stmt* st, const QVariantList& args);
  [[noreturn]] void fail(const QString& what);
  [[noreturn]] void failWith(const DbError& e);
  struct Columns;
  // The row shape of a cached statement (worked out once); of an owned one, made for this use.
  std::shared_ptr<const Columns> columnsFor(sqlite3_stmt* st, bool owned);

  sqlite3* _h = nullptr;
  bool _readOnly = false;
  quint64 _opening = 0;
  QHash<QString, sqlite3_stmt*> _stmts;
  QHash<QString, QStringList> _columns;
  QHash<sqlite3_stmt*, std::shared_ptr<const Columns>> _shapes;
  // Cached statements that open readers step through: no other use resets them, and the cache
  // is not emptied under them.
  QSet<sqlite3_stmt*> _reading;
  std::function<void(const DbError&)> _onDamage;
  std::function<void(const DbError&)> _onDiskFailure;
};

// One SQLite transaction, begun when made and rolled back when it goes out of scope without
// commit(): an exception on the way out undoes everything written in it. SQLite cannot nest
// transactions, so one on a connection that is already inside one is refused, unless it is made
// to join the open one; then the open one's owner alone commits or rolls back.
class Transaction {
public:
  // Deferred takes the locks at the first read or write; Immediate takes the write lock at once,
  // so a write never fails half-way for want of it; Exclusive also keeps readers out (outside
  // WAL mode). A connection that only reads refuses the two that write, with SQLite's code for a
  // read-only file, before it joins or begins anything.
  enum Mode { Deferred, Immediate, Exclusive };
  enum Nesting { Refuse, JoinOpen };

  explicit Transaction(Db& db, Mode mode = Immediate, Nesting nesting = Refuse);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  // Ends the transaction keeping its writes; once only. A commit that fails leaves it open for
  // the destructor to roll back, or SQLite rolled it back already; one that failed on a disk that
  // failed may still be in the file (DbError::mayBeKept). A guard that joined another's
  // transaction leaves it open.
  void commit();
  // True while this guard's own transaction is open.
  bool owns() const { return _owns; }

private:
  Db& _db;
  bool _owns = false;
  bool _joined = false;
};
