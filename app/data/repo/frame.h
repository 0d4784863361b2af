#pragma once
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <atomic>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

#include "core/api_exception.h"
#include "core/values.h"

class Db;
class DbError;
class Txn;

// The local data repository: one header per area (sales, quotations, purchases, stock,
// medicines, parties, reports, settings) over this shared frame. Every operation is synchronous
// and runs on the database worker; the user-interface thread reaches it only through AppDb::run
// (normally via LocalApi).
namespace Repo {

// --- writes and change notification ---------------------------------------------------------
qint64 changeCount();
// Runs after every change notification, on the user-interface thread.
extern std::function<void()> onChange;
extern std::atomic<bool> onlineNumbering;
void notifyChanged();

namespace detail {
// Runs body in one write transaction on the worker's connection, commits, then notifies once.
void runWrite(const std::function<void(Txn&)>& body);
// Called in the catch block of a write that failed: a full disk, a damaged file or a disk that
// failed leaves as the shop's words of it, any other failure as it came.
[[noreturn]] void rethrowWriteFailure(const DbError& e);
// Refuses a write to a file found damaged, or after a write met a disk that failed, with the
// words that say so.
void refuseStoppedWrites();
}  // namespace detail

// Runs body in one immediate transaction, commits, then notifies once. A failure rolls
// everything back and reaches the caller unchanged; nothing is notified.
template <typename F>
auto _write(F body) -> std::invoke_result_t<F, Txn&> {
  using R = std::invoke_result_t<F, Txn&>;
  if constexpr (std::is_void_v<R>) {
    detail::runWrite([&body](Txn& t) { body(t); });
  } else {
    R result;
    detail::runWrite([&body, &result](Txn& t) { result = body(t); });
    return result;
  }
}

// --- values ---------------------------------------------------------------------------------
QString newUid();
// "S-00042" from a prefix and a stored number; "S-new" while the number is not known yet.
QString docNo(const QString& prefix, const QVariant& value);
double round2(double v);
// What a batch holding `qty` units at `cost` a unit is worth, to the paisa. The books take every
// batch's stock in and out as changes of this worth, so the batches added up are what the books'
// stock holds.
double batchWorth(double qty, double cost);
// A number from a stored or posted value: numbers as they are, numeric text read, anything
// else (and what is not finite) 0.
double num(const QVariant& v);

// --- dates and ranges -----------------------------------------------------------------------
// The clock's time as stored: "YYYY-MM-DD HH:MM:SS".
QString toDb();
QString todayKey();
// A posted date or date-time in the stored form; null when it is neither, or when it is no real
// calendar date and time of day.
QVariant normDate(const QVariant& v);
// The date a person or a peer gives in form under key, in the stored form (normDate); null when
// it is absent, null or blank text. Anything else that is not a real calendar date, with a real
// time of day where it has one, is refused with a 400.
QVariant dateIn(const Row& form, const QString& key);
// The stored-text range [first, end) of the days from..to; a missing side stays open.
std::pair<QString, QString> range(const QVariant& from, const QVariant& to);
QString addDays(const QString& day, int n);

// --- paging ---------------------------------------------------------------------------------
// One list query's sums: key and SQL expression (constants only).
using SumList = QList<QPair<QString, QString>>;
struct Page {
  QVariantList rows;
  Row sums;
  qint64 total = 0;
};
// One page of sql's rows; with count, also the number of all rows and the sums over them.
// limit/offset: none (std::nullopt) takes the defaults.
// With the number of all rows known (counted here when asked for, else `total`), a page nearer
// the end is read from there.
Page readPage(Db& db, const QString& sql, const QVariantList& args, bool count, int defaultLimit,
              std::optional<qint64> limit, std::optional<qint64> offset, const SumList& sums = {},
              std::optional<qint64> total = std::nullopt);
// The query with the terms of its last ORDER BY each turned the other way. The order must end in
// a unique key, so that turned round it is the same order from the other end.
QString reversedOrder(const QString& sql);
// Where a page of `limit` rows at `offset` of a list of `total` rows is read from: the end that
// fewer rows lie before. backwards: read in the order turned round, `skip` rows after that end,
// `take` rows, then turned back.
struct PageSpan {
  bool backwards = false;
  qint64 skip = 0;
  qint64 take = 0;
};
PageSpan spanOf(qint64 limit, qint64 offset, std::optional<qint64> total);
// The answer of a paged list: {"rows", "total"} and "sum" when there are sums.
Row paged(const QVariantList& rows, qint64 total, const Row& sums = {});
QVariantList rowsOf(const Row& paged);

// --- parties' balances --------------------------------------------------------------------
// What a customer (a row of customers named c) or a supplier (of suppliers named s) owes: its
// opening balance and bills less its payments, as SQL.
QString customerBalanceSql();
QString supplierBalanceSql();
// Sums over rows with a balance column: what is owed, and apart what was paid ahead. Never netted:
// udhaar and the payable are what is owed.
QString owedSumSql(const QString& balance = QStringLiteral("balance"));
QString advancesSumSql(const QString& balance = QStringLiteral("balance"));

// --- refusals -------------------------------------------------------------------------------
ApiException badRequest(const QString& message);
// A refusal with names or figures in it, as one text with "{name}" places (ApiException).
ApiException badRequest(const QString& text, const TrArgs& args);
ApiException notFound(const QString& message);
ApiException conflict(const QString& message);
// action completes "The shop owner has not let you ...".
ApiException noRight(const QString& action);

// --- money accounts -------------------------------------------------------------------------
// The active cash, bank and wallet accounts with their balances.
QVariantList moneyAccounts();
// The money account code a form names, checked; empty when it names none.
QString moneyAccount(Txn& txn, const QVariant& code);
// The same for a payment on its own, which always moves money in or out of an account: naming
// none is refused as naming an unknown one is.
QString paymentAccount(Txn& txn, const QVariant& code);

}  // namespace Repo
