/*
 * The common ground of the repository's areas: running a write and telling of it, reading numbers
 * and dates from forms and rows, paging a query, and the SQL for balances. A write goes through
 * runWrite, which refuses a stopped file, commits, turns database errors into answers for people,
 * and then calls notifyChanged. Two strictnesses run side by side: num() and docNo() make the best
 * of stored values, while _numberIn, dateIn and _expiryIn refuse what they cannot read.
 */
#include "data/repo/frame.h"
#include "data/repo/write_failure.h"

#include <QCoreApplication>
#include <QDate>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <sqlite3.h>

#include "core/clock.h"
#include "core/money.h"
#include "data/books.h"
#include "data/repo/detail.h"

using namespace Repo::detail;

namespace {
// Atomic because writes may be committed on one thread while another reads the count.
std::atomic<qint64> changes{0};

// SQLite's extended codes carry the primary code in their low byte, so the mask makes them compare
// equal to it.
bool diskFull(int code) { return (code & 0xff) == SQLITE_FULL; }
}

std::function<void()> Repo::onChange;
std::atomic<bool> Repo::onlineNumbering{false};

qint64 Repo::changeCount() { return changes.load(); }

void Repo::notifyChanged() {
  // Raised at once so that the books, which read it on the worker, follow every committed write;
  // listeners hear of it on the user-interface thread, never inside the transaction.
  changes.fetch_add(1);
  QCoreApplication* app = QCoreApplication::instance();
  // Without an application object there is no thread to tell; the count above has gone up all the
  // same.
  if (!app) return;
  if (QThread::currentThread() == app->thread()) {
    if (onChange) onChange();
  } else {
    // onChange is tested again when the call runs, as it may have been cleared while the call was
    // queued.
    QMetaObject::invokeMethod(app, [] { if (Repo::onChange) Repo::onChange(); }, Qt::QueuedConnection);
  }
}

// The transaction lives inside the try block, so it is over before listeners are told and may read
// the database. Only a DbError is translated: a refusal thrown by the body, such as a bad request,
// passes through as it is, skipping both the commit and the notification.
void Repo::detail::runWrite(const std::function<void(Txn&)>& body) {
  refuseStoppedWrites();
  Db& db = AppDb::db();
  try {
    Transaction tx(db);
    Txn txn(db);
    body(txn);
    tx.commit();
  } catch (const DbError& e) {
    rethrowWriteFailure(e);
  }
  notifyChanged();
}

void Repo::rethrowWriteFailure(const DbError& e) { detail::rethrowWriteFailure(e); }

namespace {
[[noreturn]] void damagedFile() {
  throw ApiException(AppDb::damagedWriteText(), QStringLiteral("damaged_file"), 0);
}
}  // namespace

// Asked before a transaction is opened. Damage is tested first, so a file with both troubles is
// reported as damaged.
void Repo::detail::refuseStoppedWrites() {
  if (AppDb::damaged()) damagedFile();
  if (AppDb::diskFailed()) throw AppDb::diskFailedRefusal(false);
}

// Must be called from within a catch block, since its last line throws the current exception on.
// The order of the tests matters: a commit that may have been kept comes before all else, and the
// disk being full, which a person can mend, comes last.
void Repo::detail::rethrowWriteFailure(const DbError& e) {
  // A commit that met a disk that failed is never told as a refusal that changed nothing: the
  // file may hold it, and a person who tries again may save it twice.
  if (e.mayBeKept()) throw AppDb::diskFailedRefusal(true);
  // Damage met by this very write, or found meanwhile by another read, is told as the damage it
  // is: the file takes no more writes, and trying again would not help.
  if (AppDb::isDamageCode(e.code()) || AppDb::damaged()) damagedFile();
  // So is a disk that failed under this write before its commit, or under another one meanwhile.
  if (AppDb::diskFailed()) throw AppDb::diskFailedRefusal(false);
  // SQLite's own words ("database or disk is full") tell a shop nothing it can act on.
  if (diskFull(e.code()))
    throw ApiException(QStringLiteral("The computer's disk is full, so this was not saved. Free some space on the "
                                      "disk (empty the recycle bin or delete files you do not need), then try again."),
                       QStringLiteral("disk_full"), 0);
  // Any other database error goes on unchanged, with its type and code.
  throw;
}

// Four words of 32 bits from the system's random source make 128 bits, written as 32 hex digits.
QString Repo::newUid() {
  quint32 words[4];
  QRandomGenerator::system()->fillRange(words, 4);
  const QByteArray bytes(reinterpret_cast<const char*>(words), sizeof(words));
  return QString::fromLatin1(bytes.toHex());
}

// Takes the number as a number or as text: 42, 42.9 and " 42 " all give "S-00042" for the prefix
// "S". Null, 0, a negative value or unreadable text gives "S-new", the mark of a document not
// numbered yet.
QString Repo::docNo(const QString& prefix, const QVariant& value) {
  qint64 n = 0;
  if (isNumber(value)) {
    const double d = value.toDouble();
    // Beyond the integer range the conversion is undefined: such a value is no number either.
    n = (std::isfinite(d) && std::fabs(d) < 9.2e18) ? qint64(std::trunc(d)) : 0;
  } else if (value.typeId() == QMetaType::QString) {
    bool ok = false;
    n = value.toString().trimmed().toLongLong(&ok);
    if (!ok) n = 0;
  }
  if (n < 1) return prefix + QStringLiteral("-new");
  // Five digits are the least and not the most: 123456 is written in full as "S-123456".
  return prefix + QStringLiteral("-") + QStringLiteral("%1").arg(n, 5, 10, QLatin1Char('0'));
}

double Repo::round2(double v) { return Money::round2(v); }
double Repo::batchWorth(double qty, double cost) { return Money::round2(qty * cost); }

// For values already stored: what is null, unreadable or not finite counts as 0, so that one bad
// row does not stop a list or a sum. What a person enters goes through _numberIn, which refuses it
// instead.
double Repo::num(const QVariant& v) {
  if (isNumber(v)) {
    const double d = v.toDouble();
    return std::isfinite(d) ? d : 0.0;
  }
  double d = 0;
  return parseNumber(v.isValid() ? v.toString() : QString(), &d) ? d : 0.0;
}

Repo::detail::RowShape::RowShape(std::initializer_list<QString> keys) {
  // operator() hands out its values by the map's order and does not look at keys. Keys listed out
  // of order would put values under the wrong names, and a key given twice would leave fewer
  // places than values; the two asserts catch these in debug builds.
  Q_ASSERT(std::is_sorted(keys.begin(), keys.end()));
  for (const QString& key : keys) _keys.insert(key, QVariant());
  Q_ASSERT(_keys.size() == qsizetype(keys.size()));
}

QString Repo::detail::_pad(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

// Tells "not given" from "given but wrong": absent, null and blank text answer none, while "abc"
// or a value of another type, such as a list, is refused. The bounds themselves are allowed, so
// 1,000,000,000 passes.
std::optional<double> Repo::detail::_numberIn(const Row& form, const QString& key, const QString& field, Sign sign) {
  const QVariant v = form.value(key);
  if (!v.isValid() || v.isNull()) return std::nullopt;
  double d = 0;
  if (isNumber(v)) {
    d = v.toDouble();
    if (!std::isfinite(d)) throw badRequest(field + QStringLiteral(" must be a number"));
  } else if (v.typeId() == QMetaType::QString) {
    const QString text = v.toString().trimmed();
    if (text.isEmpty()) return std::nullopt;
    if (!parseNumber(text, &d)) throw badRequest(field + QStringLiteral(" must be a number"));
  } else {
    throw badRequest(field + QStringLiteral(" must be a number"));
  }
  // Tested before the size, so that a large negative figure in a field that takes none is told
  // about its sign.
  if (d < 0 && sign == Sign::NotNegative) throw badRequest(field + QStringLiteral(" cannot be negative"));
  if (d > kLargestFigure) throw badRequest(field + QStringLiteral(" cannot be more than 1,000,000,000"));
  if (d < -kLargestFigure) throw badRequest(field + QStringLiteral(" cannot be less than -1,000,000,000"));
  return d;
}

double Repo::detail::_numberOr0(const Row& form, const QString& key, const QString& field, Sign sign) {
  return _numberIn(form, key, field, sign).value_or(0.0);
}

namespace {
// What forms send for a field left empty: nothing, null, or text of spaces alone.
bool blank(const QVariant& v) {
  return !v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty());
}
}  // namespace

QVariant Repo::detail::_dateIn(const Row& form, const QString& key) { return dateIn(form, key); }

// A null answer means that no date was given, and the caller chooses its own; addPayment takes the
// present moment. A date that was given but cannot be read is refused and not replaced.
QVariant Repo::dateIn(const Row& form, const QString& key) {
  const QVariant v = form.value(key);
  if (blank(v)) return {};
  const QVariant d = normDate(v);
  if (!d.isValid()) throw badRequest(QStringLiteral("Enter a real date, like 2025-01-31 or 2025-01-31 14:30"));
  return d;
}

QString Repo::detail::_expiryIn(const Row& form, const QString& key) {
  const QVariant v = form.value(key);
  if (blank(v)) return QString();
  // A day, or a day with a time after it as date pickers send it; the time says nothing here.
  static const QRegularExpression shape(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}([T ].*)?$"));
  // A value that is not text becomes empty here and so fails the shape below, with the same
  // refusal as a wrong date.
  const QString text = v.typeId() == QMetaType::QString ? v.toString().trimmed() : QString();
  const QString day = text.left(10);
  // The shape alone would let "2027-02-30" through; the calendar does not. The day cut off above
  // is what is checked and answered.
  if (!shape.match(text).hasMatch() || !QDate::fromString(day, QStringLiteral("yyyy-MM-dd")).isValid())
    throw badRequest(QStringLiteral("Enter the expiry as a real date, like 2027-06-30"));
  return day;
}

// The form in which times are stored, as "2025-01-31 14:30:05". The parts have a fixed width and
// run from year to second, so comparing two as text compares them in time, and the first ten
// characters are the day.
QString Repo::toDb() {
  const QDateTime t = Clock::now();
  const QDate d = t.date();
  const QTime h = t.time();
  return QStringLiteral("%1-%2-%3 %4:%5:%6")
      .arg(d.year())
      .arg(_pad(d.month()), _pad(d.day()), _pad(h.hour()), _pad(h.minute()), _pad(h.second()));
}

QString Repo::todayKey() { return toDb().left(10); }

namespace {
const QRegularExpression& dayRe() {
  static const QRegularExpression re(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
  return re;
}
}  // namespace

// Brings a date to the stored form, or answers null. A day alone gets the present time of day, so
// "2025-01-31" entered at 14:30:05 becomes "2025-01-31 14:30:05" and falls in among that day's
// other entries. A time without seconds gets ":00".
QVariant Repo::normDate(const QVariant& v) {
  if (v.typeId() != QMetaType::QString) return {};
  QString s = v.toString().trimmed();
  const int t = s.indexOf(QLatin1Char('T'));
  if (t >= 0) s[t] = QLatin1Char(' ');
  static const QRegularExpression hm(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}$"));
  // Left open at its end on purpose of the cut below: a fraction or a zone after the seconds, as
  // in "2025-01-31T14:30:05.123Z", is dropped, and the hour is kept as written without being
  // converted.
  static const QRegularExpression full(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}"));
  QString out;
  if (dayRe().match(s).hasMatch()) out = s + QLatin1Char(' ') + toDb().mid(11);
  else if (hm.match(s).hasMatch()) out = s + QStringLiteral(":00");
  else if (full.match(s).hasMatch()) out = s.left(19);
  else return {};
  // The shape alone lets "2025-02-30 99:99:99" through; the calendar and the clock do not.
  const QDate day(out.mid(0, 4).toInt(), out.mid(5, 2).toInt(), out.mid(8, 2).toInt());
  if (!day.isValid() || !QTime::isValid(out.mid(11, 2).toInt(), out.mid(14, 2).toInt(), out.mid(17, 2).toInt()))
    return {};
  return out;
}

// The span from the first day up to, but not including, the day after the last: to "2025-01-31"
// gives the end "2025-02-01", so the whole of the 31st is in it. A side that is not of the form
// YYYY-MM-DD is left open by a bound at the far end of the calendar, not refused.
std::pair<QString, QString> Repo::range(const QVariant& from, const QVariant& to) {
  const QString f = from.typeId() == QMetaType::QString ? from.toString() : QString();
  const QString t = to.typeId() == QMetaType::QString ? to.toString() : QString();
  return {dayRe().match(f).hasMatch() ? f : QStringLiteral("0000-00-00"),
          dayRe().match(t).hasMatch() ? addDays(t, 1) : QStringLiteral("9999-12-31")};
}

QString Repo::addDays(const QString& day, int n) {
  // Built from the first of the year forward, so that a month or day past its end rolls over
  // (2024-02-30 is 2024-03-01) instead of making an invalid date.
  const int month = day.mid(5, 2).toInt();
  const int dayOfMonth = day.mid(8, 2).toInt();
  // For 2024-02-30 and n = 1: the first of January plus one month is 1 February, and 30 - 1 + 1 =
  // 30 days on is 2 March. range() depends on this, as it checks the shape of a day but not the
  // calendar.
  const QDate r = QDate(day.mid(0, 4).toInt(), 1, 1).addMonths(month - 1).addDays(qint64(dayOfMonth) - 1 + n);
  return QStringLiteral("%1-%2-%3").arg(r.year(), 4, 10, QLatin1Char('0')).arg(_pad(r.month()), _pad(r.day()));
}

Row Repo::detail::_row(const Row& dbRow) {
  Row r = dbRow;
  r.remove(QStringLiteral("dirty"));
  return r;
}

QVariantList Repo::rowsOf(const Row& paged) { return paged.value(QStringLiteral("rows")).toList(); }

// Chooses the end of the list from which fewer rows are stepped through: offset + limit from the
// front, total - offset from the back. Of 1000 rows, offset 900 and limit 50 means 950 against
// 100, so it reads backwards, skipping 50 and taking 50. At offset 980 it skips 0 and takes the 20
// that are left. With no total known, or an offset past the end, it reads forwards.
Repo::PageSpan Repo::spanOf(qint64 limit, qint64 offset, std::optional<qint64> total) {
  if (!total || offset >= *total || *total - offset >= offset + limit) return PageSpan{false, offset, limit};
  return PageSpan{true, std::max<qint64>(*total - offset - limit, 0), std::min(limit, *total - offset)};
}

// Turns each term of the order around: "name COLLATE NOCASE, uid" becomes "name COLLATE NOCASE
// DESC, uid DESC". The order must be the last thing in the SQL, and it must leave no ties, since
// rows that tie may not come back in exactly the opposite order.
QString Repo::reversedOrder(const QString& sql) {
  // The last ORDER BY outside every bracket.
  int depth = 0, at = -1;
  // Each match outside brackets replaces the one before, so the last one stays; those of
  // subqueries are passed over by the depth.
  for (int i = 0; i < sql.size(); ++i) {
    const QChar c = sql.at(i);
    if (c == QLatin1Char('(')) ++depth;
    else if (c == QLatin1Char(')')) --depth;
    else if (depth == 0 && sql.mid(i, 10).compare(QLatin1String(" ORDER BY "), Qt::CaseInsensitive) == 0) at = i;
  }
  Q_ASSERT(at >= 0);
  if (at < 0) return sql;
  const QString head = sql.left(at + 10);
  QStringList terms;
  QString term;
  depth = 0;
  for (const QChar c : sql.mid(at + 10)) {
    if (c == QLatin1Char('(')) ++depth;
    else if (c == QLatin1Char(')')) --depth;
    // A comma inside brackets belongs to a function's arguments, as in IFNULL(a, b), and does not
    // end the term.
    if (depth == 0 && c == QLatin1Char(',')) {
      terms << term.trimmed();
      term.clear();
    } else {
      term += c;
    }
  }
  terms << term.trimmed();
  for (QString& t : terms) {
    if (t.endsWith(QLatin1String(" DESC"), Qt::CaseInsensitive)) t.chop(5);
    else if (t.endsWith(QLatin1String(" ASC"), Qt::CaseInsensitive)) t = t.left(t.size() - 4) + QStringLiteral(" DESC");
    else t += QStringLiteral(" DESC");
  }
  return head + terms.join(QStringLiteral(", "));
}

// Reads one page of a query that ends in its ORDER BY. The total comes from the caller, from a
// count made here, or, with neither, is just the number of rows on this page. The sums are worked
// out along with a count made here and stay empty otherwise.
Repo::Page Repo::readPage(Db& db, const QString& sql, const QVariantList& args, bool count, int defaultLimit,
                          std::optional<qint64> limit, std::optional<qint64> offset, const SumList& sums,
                          std::optional<qint64> total) {
  // A limit of 0 or less becomes 1, and one above 50000 is cut to that; a negative offset starts
  // at the front.
  const qint64 lim = std::clamp<qint64>(limit.value_or(defaultLimit), 1, 50000);
  const qint64 off = std::max<qint64>(offset.value_or(0), 0);
  Page p;
  // Count and sums come from one pass over the whole query, without its page limits. A sum's key
  // is used as the column's name, so it must be a plain SQL name, and its expression can use just
  // the columns that the query answers.
  const auto countAll = [&] {
    QStringList sel{QStringLiteral("COUNT(*) AS n")};
    for (const auto& [key, expr] : sums) sel << QStringLiteral("IFNULL(%1, 0) AS %2").arg(expr, key);
    const Row r = db.one(QStringLiteral("SELECT %1 FROM (%2) z").arg(sel.join(QStringLiteral(", ")), sql), args);
    p.total = r.value(QStringLiteral("n")).toLongLong();
    for (const auto& [key, expr] : sums) p.sums.insert(key, round2(num(r.value(key))));
  };
  // Past the first page the count is read first, so that a page nearer the end is read from there
  // instead of stepping over every row before it.
  const bool countFirst = count && (off > 0 || !sums.isEmpty());
  if (countFirst) {
    countAll();
    total = p.total;
  }
  const PageSpan span = spanOf(lim, off, total);
  // These come after the query's own values, because LIMIT and OFFSET stand at the end of the SQL.
  QVariantList a = args;
  a << span.take << span.skip;
  p.rows = db.query((span.backwards ? reversedOrder(sql) : sql) + QStringLiteral(" LIMIT ? OFFSET ?"), a);
  // A page read from the back arrives last row first; turned around, it is in the order the caller
  // asked for.
  if (span.backwards) std::reverse(p.rows.begin(), p.rows.end());
  if (countFirst) return p;
  // A first page that ends before its limit ends the list: its count is known without a second
  // pass over the rows.
  if (count && qint64(p.rows.size()) < lim) p.total = p.rows.size();
  else if (count) countAll();
  else p.total = total.value_or(p.rows.size());
  return p;
}

// "sum" is left out when there are no sums, so a reader must allow for its absence.
Row Repo::paged(const QVariantList& rows, qint64 total, const Row& sums) {
  Row r{{QStringLiteral("rows"), rows}, {QStringLiteral("total"), total}};
  if (!sums.isEmpty()) r.insert(QStringLiteral("sum"), sums);
  return r;
}

ApiException Repo::badRequest(const QString& m) { return ApiException::badRequest(m); }
ApiException Repo::badRequest(const QString& text, const TrArgs& args) { return ApiException::badRequest(text, args); }
ApiException Repo::notFound(const QString& m) { return ApiException::notFound(m); }
ApiException Repo::conflict(const QString& m) { return ApiException::conflict(m); }
// The action goes into the middle of the sentence, so it has to be worded to follow "has not let
// you".
ApiException Repo::noRight(const QString& action) {
  return ApiException::noPermission(QStringLiteral("The shop owner has not let you ") + action +
                                    QStringLiteral(". Ask them to turn it on under Roles & permissions."));
}

// Above 0 the customer owes, below 0 they have paid ahead: opening 250, sales 900 and payments 400
// give 750. SUM over no rows is null and would make the whole balance null, hence the IFNULL
// around each.
QString Repo::customerBalanceSql() {
  return QStringLiteral(
      "c.opening_balance + IFNULL((SELECT SUM(s.total) FROM sales s WHERE s.customer_uid = c.uid), 0) - "
      "IFNULL((SELECT SUM(p.amount) FROM payments p WHERE p.customer_uid = c.uid), 0)");
}

// Here s is the supplier and p a purchase, while in the customers' SQL they are a sale and a
// payment, so the two expressions cannot share a statement's aliases. Above 0 the shop owes the
// supplier.
QString Repo::supplierBalanceSql() {
  return QStringLiteral(
      "s.opening_balance + IFNULL((SELECT SUM(p.total) FROM purchases p WHERE p.supplier_uid = s.uid), 0) - "
      "IFNULL((SELECT SUM(sp.amount) FROM supplier_payments sp WHERE sp.supplier_uid = s.uid), 0)");
}

// Owed and paid ahead are added up apart: balances of 500, -200 and 0.005 give 500 owed and 200 in
// advances, and the last counts in neither. The text given as balance stands in two places, so it
// must be an expression that can be repeated.
QString Repo::owedSumSql(const QString& balance) {
  return QStringLiteral("SUM(CASE WHEN %1 > 0.009 THEN %1 ELSE 0 END)").arg(balance);
}

QString Repo::advancesSumSql(const QString& balance) {
  return QStringLiteral("SUM(CASE WHEN %1 < -0.009 THEN -%1 ELSE 0 END)").arg(balance);
}

QVariantList Repo::moneyAccounts() {
  Db& db = AppDb::db();
  // Comes before both reads below, which depend on the chart being there.
  Books::ensureChart(db);
  QHash<QString, double> balances;
  for (const QVariant& a : Books::chart()) {
    const Row m = a.toMap();
    balances.insert(asStr(m.value(QStringLiteral("code"))), num(m.value(QStringLiteral("balance"))));
  }
  QVariantList out;
  for (const QVariant& v : db.query(QStringLiteral(
           "SELECT code, name FROM acc_accounts WHERE is_money = 1 AND status = 1 ORDER BY code"))) {
    // Balances are matched by code; an account that the chart gave no balance for is listed with
    // 0.
    const Row r = v.toMap();
    const QString code = asStr(r.value(QStringLiteral("code")));
    out << Row{{QStringLiteral("code"), code},
               {QStringLiteral("name"), r.value(QStringLiteral("name"))},
               {QStringLiteral("balance"), balances.value(code, 0.0)}};
  }
  return out;
}

// An empty code is allowed and answers empty, for a document saved without naming an account. A
// code that is given must be a money account in use, or the write is refused.
QString Repo::moneyAccount(Txn& txn, const QVariant& code) {
  const QString c = asStr(code).trimmed();
  if (c.isEmpty()) return QString();
  Books::ensureChart(txn.db());
  const QVariant found = txn.scalar(
      QStringLiteral("SELECT code FROM acc_accounts WHERE code = ? AND is_money = 1 AND status = 1"), {c});
  if (!found.isValid()) throw badRequest(QStringLiteral("Choose a cash, bank or wallet account from the chart of accounts"));
  return found.toString();
}

// The stricter form, for a payment entered by itself: here an empty code is refused too.
QString Repo::paymentAccount(Txn& txn, const QVariant& code) {
  const QString found = moneyAccount(txn, code);
  if (found.isEmpty()) throw badRequest(QStringLiteral("Choose a cash, bank or wallet account from the chart of accounts"));
  return found;
}
