#include "data/db.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numeric>
#include <vector>

DbError::DbError(QString message, int code, bool mayBeKept)
    : _message(std::move(message)), _code(code), _mayBeKept(mayBeKept), _utf8(_message.toUtf8()) {}

Db::~Db() { close(); }

void Db::open(const QString& path, bool readOnly) {
  close();
  sqlite3* h = nullptr;
  const int flags =
      (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) | SQLITE_OPEN_NOMUTEX;
  const int rc = sqlite3_open_v2(path.toUtf8().constData(), &h, flags, nullptr);
  if (rc != SQLITE_OK) {
    const QString msg = h ? QString::fromUtf8(sqlite3_errmsg(h)) : QStringLiteral("out of memory");
    sqlite3_close(h);
    throw DbError(msg, rc);
  }
  static std::atomic<quint64> openings{0};
  _h = h;
  _readOnly = readOnly;
  _opening = ++openings;
  sqlite3_busy_timeout(_h, 5000);
  sqlite3_extended_result_codes(_h, 1);
}

void Db::close() {
  for (sqlite3_stmt* st : std::as_const(_stmts)) sqlite3_finalize(st);
  _stmts.clear();
  _shapes.clear();
  _columns.clear();
  if (_h) sqlite3_close_v2(_h);
  _h = nullptr;
  _readOnly = false;
  _onDamage = nullptr;
  _onDiskFailure = nullptr;
}

Db::Mark Db::mark() {
  if (!_h) return {};
  return Mark{_opening, sqlite3_total_changes64(_h), scalar(QStringLiteral("PRAGMA data_version")).toLongLong()};
}

void Db::fail(const QString& what) {
  const int code = _h ? sqlite3_extended_errcode(_h) : 0;
  const QString msg = _h ? QString::fromUtf8(sqlite3_errmsg(_h)) : QStringLiteral("database not open");
  failWith(DbError(what.isEmpty() ? msg : what + QStringLiteral(": ") + msg, code));
}

void Db::failWith(const DbError& e) {
  const int primary = e.code() & 0xff;
  if ((primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB) && _onDamage) {
    // A copy: the listener may close this connection, and with it the listener itself.
    const std::function<void(const DbError&)> told = _onDamage;
    told(e);
  }
  throw e;
}

Db::Writing Db::writing(sqlite3_stmt* st) const {
  const bool changes = !_readOnly && !sqlite3_stmt_readonly(st);
  return {changes, changes && sqlite3_get_autocommit(_h) != 0};
}

void Db::failStep(const Writing& w) {
  failWrite(QString::fromUtf8(sqlite3_errmsg(_h)), sqlite3_extended_errcode(_h), w);
}

void Db::failWrite(const QString& message, int code, const Writing& w) {
  // A disk that failed under a write leaves the file as SQLite could not tell: at the commit,
  // with the log written but its sync failed, the next opening may find the commit whole in it.
  const bool diskFailed = (code & 0xff) == SQLITE_IOERR && w.changes;
  const DbError e(message, code, diskFailed && w.commits);
  if (diskFailed && _onDiskFailure) {
    // A copy, as with damage: the listener may close this connection.
    const std::function<void(const DbError&)> told = _onDiskFailure;
    told(e);
  }
  failWith(e);
}

void Db::exec(const QString& sql) {
  if (!_h) fail(QString());
  // What the statements do is not known here: on a connection that writes, any of them may.
  const Writing w{!_readOnly, !_readOnly && sqlite3_get_autocommit(_h) != 0};
  char* err = nullptr;
  const int rc = sqlite3_exec(_h, sql.toUtf8().constData(), nullptr, nullptr, &err);
  if (rc != SQLITE_OK) {
    const QString msg = err ? QString::fromUtf8(err) : QStringLiteral("error");
    sqlite3_free(err);
    failWrite(msg, rc, w);
  }
}

sqlite3_stmt* Db::prepare(const QString& sql, bool& owned) {
  if (!_h) fail(QString());
  owned = false;
  auto it = _stmts.constFind(sql);
  if (it != _stmts.constEnd() && !_reading.contains(it.value())) return it.value();
  sqlite3_stmt* st = nullptr;
  const QByteArray utf8 = sql.toUtf8();
  if (it != _stmts.constEnd()) {
    // A reader is stepping through the cached one: this use gets a statement of its own.
    if (sqlite3_prepare_v2(_h, utf8.constData(), int(utf8.size()), &st, nullptr) != SQLITE_OK) fail(QString());
    owned = true;
    return st;
  }
  if (sqlite3_prepare_v3(_h, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK)
    fail(QString());
  // A small cache: statements built from varying text (long IN lists) would otherwise pile up.
  // Never emptied while a reader steps through one of them.
  if (_stmts.size() > 400 && _reading.isEmpty()) {
    for (sqlite3_stmt* old : std::as_const(_stmts)) sqlite3_finalize(old);
    _stmts.clear();
    _shapes.clear();
  }
  _stmts.insert(sql, st);
  return st;
}

void Db::bind(sqlite3_stmt* st, const QVariantList& args) {
  const int n = sqlite3_bind_parameter_count(st);
  if (n != args.size()) throw DbError(QStringLiteral("expected %1 parameters, got %2").arg(n).arg(args.size()));
  for (int i = 0; i < n; ++i) {
    const QVariant& v = args.at(i);
    int rc = SQLITE_OK;
    if (!v.isValid() || v.isNull()) {
      rc = sqlite3_bind_null(st, i + 1);
    } else {
      switch (v.typeId()) {
        case QMetaType::Bool:
          rc = sqlite3_bind_int64(st, i + 1, v.toBool() ? 1 : 0);
          break;
        case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
        case QMetaType::Long: case QMetaType::ULong: case QMetaType::Short: case QMetaType::UShort:
          rc = sqlite3_bind_int64(st, i + 1, v.toLongLong());
          break;
        case QMetaType::Double: case QMetaType::Float: {
          const double d = v.toDouble();
          rc = std::isfinite(d) ? sqlite3_bind_double(st, i + 1, d) : sqlite3_bind_null(st, i + 1);
          break;
        }
        case QMetaType::QByteArray: {
          const QByteArray b = v.toByteArray();
          rc = sqlite3_bind_blob(st, i + 1, b.constData(), int(b.size()), SQLITE_TRANSIENT);
          break;
        }
        default: {
          const QByteArray s = v.toString().toUtf8();
          rc = sqlite3_bind_text(st, i + 1, s.constData(), int(s.size()), SQLITE_TRANSIENT);
        }
      }
    }
    if (rc != SQLITE_OK) fail(QStringLiteral("bind"));
  }
}

namespace {
// Readies a statement for its next use, or finalizes one prepared for a single use.
struct Reset {
  sqlite3_stmt* st;
  bool owned;
  ~Reset() {
    if (owned) {
      sqlite3_finalize(st);
      return;
    }
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
  }
};

QVariant columnValue(sqlite3_stmt* st, int i) {
  switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER: return QVariant(qint64(sqlite3_column_int64(st, i)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(st, i));
    case SQLITE_TEXT:
      return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                                        sqlite3_column_bytes(st, i)));
    case SQLITE_BLOB:
      return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(st, i)), sqlite3_column_bytes(st, i)));
    default: return QVariant();
  }
}

}  // namespace

// A statement's column names in key order, each with its column, so a row map is built by
// appending at its end instead of searching the tree for every column. Equal names keep their
// column order: the last one's value stands, as with one insert after another.
struct Db::Columns {
  QStringList names;
  std::vector<int> order;
  // Where SQLite keeps the first name: a statement prepared afresh keeps its names elsewhere.
  const char* first = nullptr;
  explicit Columns(sqlite3_stmt* st) {
    const int cols = sqlite3_column_count(st);
    if (cols > 0) first = sqlite3_column_name(st, 0);
    names.reserve(cols);
    for (int i = 0; i < cols; ++i) names << QString::fromUtf8(sqlite3_column_name(st, i));
    order.resize(size_t(cols));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return names.at(a) < names.at(b); });
  }
  Row row(sqlite3_stmt* st) const {
    Row r;
    for (const int i : order) r.insert(r.cend(), names.at(i), columnValue(st, i));
    return r;
  }
};

// Worked out once per cached statement: a read that runs again and again (a sale by its uid)
// would otherwise pay for its column names at every call. A statement that SQLite prepared
// afresh after a change of the schema may have other columns: its names are read again.
std::shared_ptr<const Db::Columns> Db::columnsFor(sqlite3_stmt* st, bool owned) {
  if (owned) return std::make_shared<const Columns>(st);
  std::shared_ptr<const Columns>& c = _shapes[st];
  const int cols = sqlite3_column_count(st);
  if (!c || c->names.size() != cols || (cols > 0 && c->first != sqlite3_column_name(st, 0)))
    c = std::make_shared<const Columns>(st);
  return c;
}

QVariantList Db::query(const QString& sql, const QVariantList& args) {
  bool owned = false;
  sqlite3_stmt* st = prepare(sql, owned);
  Reset guard{st, owned};
  bind(st, args);
  QVariantList rows;
  const std::shared_ptr<const Columns> columns = columnsFor(st, owned);
  const Writing w = writing(st);
  for (;;) {
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) failStep(w);
    rows.append(QVariant(columns->row(st)));
  }
  return rows;
}

Row Db::one(const QString& sql, const QVariantList& args) {
  bool owned = false;
  sqlite3_stmt* st = prepare(sql, owned);
  Reset guard{st, owned};
  bind(st, args);
  const Writing w = writing(st);
  const int rc = sqlite3_step(st);
  if (rc == SQLITE_DONE) return {};
  if (rc != SQLITE_ROW) failStep(w);
  return columnsFor(st, owned)->row(st);
}

QVariant Db::scalar(const QString& sql, const QVariantList& args) {
  bool owned = false;
  sqlite3_stmt* st = prepare(sql, owned);
  Reset guard{st, owned};
  bind(st, args);
  const Writing w = writing(st);
  const int rc = sqlite3_step(st);
  if (rc == SQLITE_DONE) return {};
  if (rc != SQLITE_ROW) failStep(w);
  return sqlite3_column_count(st) > 0 ? columnValue(st, 0) : QVariant();
}

int Db::run(const QString& sql, const QVariantList& args) {
  bool owned = false;
  sqlite3_stmt* st = prepare(sql, owned);
  Reset guard{st, owned};
  bind(st, args);
  const Writing w = writing(st);
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
  }
  if (rc != SQLITE_DONE) failStep(w);
  return sqlite3_changes(_h);
}

void Db::commitOpen() {
  // A commit of a transaction that wrote nothing changes nothing in the file, whatever befalls it.
  const bool wrote = sqlite3_txn_state(_h, nullptr) == SQLITE_TXN_WRITE;
  bool owned = false;
  sqlite3_stmt* st = prepare(QStringLiteral("COMMIT"), owned);
  Reset guard{st, owned};
  if (sqlite3_step(st) != SQLITE_DONE) failStep({wrote, wrote});
}

DbRows Db::rows(const QString& sql, const QVariantList& args) {
  bool owned = false;
  sqlite3_stmt* st = prepare(sql, owned);
  DbRows r(this, st, owned);
  if (!owned) _reading.insert(st);
  bind(st, args);  // a refusal leaves r to reset (or finalize) the statement
  return r;
}

DbRows::DbRows(DbRows&& o) noexcept : _db(o._db), _st(o._st), _owned(o._owned) {
  o._st = nullptr;
  o._db = nullptr;
}

DbRows::~DbRows() {
  if (!_st) return;
  if (_owned) {
    sqlite3_finalize(_st);
    return;
  }
  sqlite3_reset(_st);
  sqlite3_clear_bindings(_st);
  _db->_reading.remove(_st);
}

bool DbRows::next() {
  const Db::Writing w = _db->writing(_st);
  const int rc = sqlite3_step(_st);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  _db->failStep(w);
}

int DbRows::columns() const { return sqlite3_column_count(_st); }
QString DbRows::name(int i) const { return QString::fromUtf8(sqlite3_column_name(_st, i)); }
DbRows::Type DbRows::type(int i) const { return Type(sqlite3_column_type(_st, i)); }
bool DbRows::isNull(int i) const { return sqlite3_column_type(_st, i) == SQLITE_NULL; }

QString DbRows::text(int i) const {
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(_st, i));
  return p ? QString::fromUtf8(p, sqlite3_column_bytes(_st, i)) : QString();
}

double DbRows::real(int i) const { return sqlite3_column_double(_st, i); }
qint64 DbRows::integer(int i) const { return sqlite3_column_int64(_st, i); }
QVariant DbRows::value(int i) const { return columnValue(_st, i); }

QByteArrayView DbRows::bytes(int i) const {
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(_st, i));
  return p ? QByteArrayView(p, sqlite3_column_bytes(_st, i)) : QByteArrayView();
}

bool Db::inTransaction() const { return _h && !sqlite3_get_autocommit(_h); }

Transaction::Transaction(Db& db, Mode mode, Nesting nesting) : _db(db) {
  if (db.readOnly() && mode != Deferred)
    throw DbError(QStringLiteral("This connection only reads; the write goes to the writer"), SQLITE_READONLY);
  if (db.inTransaction()) {
    if (nesting == JoinOpen) {
      _joined = true;
      return;
    }
    throw DbError(QStringLiteral("A transaction is already open on this connection, and SQLite cannot nest them"));
  }
  static const char* const begins[] = {"BEGIN DEFERRED", "BEGIN IMMEDIATE", "BEGIN EXCLUSIVE"};
  db.run(QLatin1String(begins[mode]));
  _owns = true;
}

Transaction::~Transaction() {
  // Runs while an exception unwinds, so it never throws.
  sqlite3* h = _db.handle();
  if (_owns && h && !sqlite3_get_autocommit(h)) sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit() {
  if (!_owns) {
    if (_joined) return;
    throw DbError(QStringLiteral("This transaction has already ended"));
  }
  _db.commitOpen();
  _owns = false;
}

const QStringList& Db::columnsOf(const QString& table) {
  auto it = _columns.find(table);
  if (it != _columns.end()) return it.value();
  // PRAGMA arguments cannot be bound; the table function form can.
  QStringList cols;
  for (const QVariant& r : query(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table}))
    cols << r.toMap().value(QStringLiteral("name")).toString();
  return _columns.insert(table, cols).value();
}
