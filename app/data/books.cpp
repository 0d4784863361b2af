/*
 * Turns the posting rules' sums by account into the chart, profit and loss, balance sheet, trial
 * balance and a comparison with the records. A statement reads the account rows, asks for the nets
 * within its day bounds, and turns those debit-minus-credit cents into rounded balances by account
 * type. Sums and built lines are cached per thread under three marks: the open connection, the
 * records' change count and the books' revision. A write to the books therefore has to raise the
 * revision, or readers keep getting the old figures. The built-in accounts have to exist before
 * postings are read, so the reading paths make sure of the chart first.
 */
#include "data/books.h"

#include <QCoreApplication>
#include <QHash>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "core/data_bus.h"
#include "core/money.h"
#include "data/app_db.h"
#include "data/db.h"
#include "data/repo/frame.h"
#include "data/repo/stock.h"

namespace {
// Each byte becomes one character, so the literals passed here have to stay plain ASCII; a
// multi-byte character would come out as several wrong ones.
QString S(const char* latin) { return QString::fromLatin1(latin); }

struct BuiltIn {
  const char* code;
  const char* name;
  const char* type;
  int system;
  int money;
};
// The statements look accounts up by these codes as literals, so a code cannot be changed here
// alone. Each code may stand only once: the completeness test compares a count of distinct rows
// with this table's length, and a repeated code would keep it from ever matching. A row added here
// reaches an existing file at the next chart check.
const BuiltIn chartRows[] = {
    {"1001", "Cash in Hand", "asset", 1, 1},
    {"1002", "Bank and Wallets", "asset", 1, 1},
    {"1003", "Customers Udhaar (Receivable)", "asset", 1, 0},
    {"1004", "Medicine Stock (Inventory)", "asset", 1, 0},
    {"1005", "Loans Given (to receive)", "asset", 1, 0},
    {"2001", "Suppliers Payable", "liability", 1, 0},
    {"2002", "Sales Tax Payable", "liability", 1, 0},
    {"2003", "Loans Taken (to pay back)", "liability", 1, 0},
    {"3001", "Medicine Sales", "income", 1, 0},
    {"3002", "Other Income", "income", 0, 0},
    {"4001", "Cost of Medicines Sold", "expense", 1, 0},
    {"4002", "Salaries and Wages", "expense", 0, 0},
    {"4003", "Shop Rent", "expense", 0, 0},
    {"4004", "Electricity and Utilities", "expense", 0, 0},
    {"4005", "Discounts Given", "expense", 1, 0},
    {"4006", "Stock Loss and Adjustments", "expense", 1, 0},
    {"4010", "Miscellaneous Expenses", "expense", 0, 0},
    {"5001", "Owner Capital", "equity", 1, 0},
    {"5002", "Owner Drawings", "equity", 1, 0},
    {"9001", "Opening Balance Equity", "equity", 1, 0},
};

double r2(double v) { return Money::round2(v); }

// What the caches were made at: the records' and the books' change counters.
struct Cache {
  // Connection numbers are handed out from 1, so the starting -1 matches none of them and a fresh
  // cache is filled at first use.
  qint64 file = -1;
  qint64 bus = -1;
  qint64 rev = -1;
  QHash<QString, BookPostings::Nets> sums;
  QList<BookLine> lines;
  // Tells books with no lines at all from lines that were not built yet; an empty list alone could
  // mean either.
  bool hasLines = false;
};
// The reader's counters while it reads one snapshot.
thread_local std::optional<std::pair<qint64, qint64>> pinned;

// While a pin is set, every read on this thread gets the same pair, so the reads of one snapshot
// share their cached sums even if another thread writes meanwhile.
std::pair<qint64, qint64> marks() {
  if (pinned) return *pinned;
  return {Repo::changeCount(), Books::revision()};
}

// One per database thread: the worker and the reader each keep what their own reads made.
Cache& cache() {
  // Being thread local it needs no lock, but a reference to it must not be handed to another
  // thread.
  thread_local Cache c;
  return c;
}

// Every field of the bounds that changes the sums has to be part of this key; one left out would
// let the sums of one question answer another.
QString boundsKey(const BookPostings::Bounds& b) {
  // An unset filter gives "all" and an empty set gives an empty text, so no filter and a filter
  // that lets nothing through stay apart.
  QString postings = S("all");
  if (b.postings) {
    QList<int> keys = b.postings->values();
    // A set has no fixed order, so the keys are sorted first: 17 and 9 give "9,17" whichever way
    // they were added.
    std::sort(keys.begin(), keys.end());
    QStringList parts;
    for (int k : keys) parts << QString::number(k);
    postings = parts.join(QLatin1Char(','));
  }
  // The reference flag is in the key because the two ways of summing are kept apart, and one must
  // not be answered from the other's cache. The four texts go in by one call, and the later calls
  // fill the lowest number left, so their order matters.
  return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
      .arg(b.lo, b.hi, b.split, b.refType)
      .arg(b.account)
      .arg(b.sides ? 1 : 0)
      .arg(Books::_reference ? 1 : 0)
      .arg(postings);
}

// The order by code is what the statements list their accounts in, since they walk these rows as
// they come.
QVariantList accountRows(Db& db) {
  Books::ensureChart(db);
  return db.query(S("SELECT * FROM acc_accounts ORDER BY code"));
}

QString dayText(const QVariant& v) { return BookPostings::dayOf(v); }

// A number for the open connection: a cache of what one database held must not answer for
// another one opened later (a new connection has no temporary tables).
qint64 connectionMark(Db& db) {
  // Shared by all threads, so that no two connections get the same number, while the current
  // number belongs to the thread whose connection it marks.
  static std::atomic<qint64> next{0};
  thread_local qint64 current = -1;
  // SQLite drops a temporary table when its connection closes. Finding it means the same
  // connection is still open; not finding it means a new one, which then takes the next number.
  if (!db.scalar(QStringLiteral("SELECT 1 FROM sqlite_temp_master WHERE name = 'books_seen'")).isValid()) {
    db.exec(QStringLiteral("CREATE TEMP TABLE books_seen (n INTEGER)"));
    current = ++next;
  }
  return current;
}

}  // namespace

std::atomic<qint64> Books::_revision{0};

// Pins the counters as they stand at this call, for this thread only. Until it is switched off,
// later changes do not make the thread's caches stale, so the pin must not outlive the snapshot it
// belongs to.
void Books::_pinMarks(bool on) {
  if (on) pinned = std::pair<qint64, qint64>(Repo::changeCount(), revision());
  else pinned.reset();
}
// When set, sums are added up from the built lines instead of the aggregate queries, so the two
// ways can be compared.
bool Books::_reference = false;

// --- chart and shared rules ---------------------------------------------------------------------

void Books::ensureChart(Db& db) {
  // Nearly every call finds the chart complete: a read settles it without taking the write lock.
  QStringList codes;
  for (const BuiltIn& a : chartRows) codes << S(a.code);
  // The codes travel as one JSON list in a single parameter, such as ["1001","1002"]. They are
  // joined without escaping, so a code must hold no quote or backslash.
  const qint64 present =
      db.scalar(S("SELECT COUNT(*) FROM acc_accounts WHERE code IN (SELECT value FROM json_each(?))"),
                {QStringLiteral("[\"%1\"]").arg(codes.join(S("\",\"")))})
          .toLongLong();
  // Equality is enough only because a code stands once among the accounts; other accounts are not
  // counted, as the query asks for the built-in codes alone.
  if (present == qint64(std::size(chartRows))) return;
  const QString today = Repo::todayKey();
  const QString now = Repo::toDb();
  // Inside a caller's write it is part of that write; alone it is a write of its own.
  Transaction tx(db, Transaction::Immediate, Transaction::JoinOpen);
  for (const BuiltIn& a : chartRows) {
    // An account already there is ignored rather than overwritten, so a changed name or opening
    // balance survives and only the missing accounts are added. They are written as uploaded, so
    // making the chart does not by itself leave an upload pending.
    db.run(S("INSERT OR IGNORE INTO acc_accounts (code, name, account_type, is_system, is_money, "
             "status, opening_balance, opening_date, note, created_at, uploaded) "
             "VALUES (?, ?, ?, ?, ?, 1, 0, ?, '', ?, 1)"),
           {S(a.code), S(a.name), S(a.type), a.system, a.money, today, now});
  }
  tx.commit();
}

void Books::ensureChart() { ensureChart(AppDb::db()); }

// Gives the name in the table above, not one the stored account may have been given since; empty
// for a code that is not built in.
QString Books::builtInName(const QString& code) {
  for (const BuiltIn& b : chartRows)
    if (code == QLatin1String(b.code)) return S(b.name);
  return {};
}

// The match is exact, letter case included, and empty means the name is no built-in one.
QString Books::builtInCode(const QString& name) {
  for (const BuiltIn& b : chartRows)
    if (name == QLatin1String(b.name)) return S(b.code);
  return {};
}

// Any other type, an unknown one included, counts as credit-natured and has its sign turned in the
// statements.
bool Books::isDebitNature(const QString& type) {
  return type == QLatin1String("asset") || type == QLatin1String("expense");
}

// Pads to four digits and lets longer numbers run on: an expense 7 gives EXP-0007 and 12345 gives
// EXP-12345. A fraction is cut off, not rounded, and an unknown kind gets the prefix V.
QString Books::vno(const QString& kind, const QVariant& no) {
  static const QHash<QString, QString> prefixes = {{"expense", "EXP"},   {"income", "INC"},    {"transfer", "TRF"},
                                                   {"journal", "JV"},    {"loan_taken", "LT"}, {"loan_repay", "LR"},
                                                   {"loan_given", "LG"}, {"loan_back", "LB"}};
  const qint64 n = qint64(std::trunc(Repo::num(no)));
  return prefixes.value(kind, S("V")) + S("-") + QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0'));
}

bool Books::isLoan(const QString& kind) {
  return kind == QLatin1String("loan_taken") || kind == QLatin1String("loan_repay") ||
         kind == QLatin1String("loan_given") || kind == QLatin1String("loan_back");
}

bool Books::isKind(const QString& kind) {
  return isLoan(kind) || kind == QLatin1String("expense") || kind == QLatin1String("income") ||
         kind == QLatin1String("transfer") || kind == QLatin1String("journal");
}

// Gives a null value instead of an empty text when there is no valid day, so a reader of the
// result can test for null.
QVariant Books::day(const QVariant& value) {
  const QString d = dayText(value);
  return d.isEmpty() ? QVariant() : QVariant(d);
}

double Books::_n(const QVariant& value) { return Repo::num(value); }

// The revision rises before anyone is told, so a listener that reads at once finds its cache
// stale. Without an application object only the counter moves.
void Books::_changed() {
  _revision.fetch_add(1);
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return;
  // The bus is bumped on the application's thread only: directly when already there, otherwise
  // queued, so a worker goes on without waiting for the listeners.
  if (QThread::currentThread() == app->thread()) DataBus::instance().bump();
  else QMetaObject::invokeMethod(app, [] { DataBus::instance().bump(); }, Qt::QueuedConnection);
}

// Takes debit minus credit in whole currency, not cents, and makes the account's usual side
// positive: a liability with a net of -250 shows 250, an asset with -250 stays -250.
double Books::_natural(const QString& type, double net) { return r2(isDebitNature(type) ? net : -net); }

// The net has to be in currency units already, as netOf gives it; passing the raw cents would show
// a balance a hundred times too large.
Row Books::_accOut(const Row& a, double net, qint64 count) {
  const QVariant opening = a.value(S("opening_date"));
  return Row{{S("id"), a.value(S("id")).toLongLong()},
             {S("code"), asStr(a.value(S("code")))},
             {S("name"), asStr(a.value(S("name")))},
             {S("account_type"), asStr(a.value(S("account_type")))},
             {S("is_system"), asInt(a.value(S("is_system"))) != 0},
             {S("is_money"), asInt(a.value(S("is_money"))) != 0},
             {S("active"), asInt(a.value(S("status"))) != 0},
             {S("opening_balance"), Repo::num(a.value(S("opening_balance")))},
             {S("opening_date"), day(opening)},
             {S("note"), asStr(a.value(S("note")))},
             {S("balance"), _natural(asStr(a.value(S("account_type"))), net)},
             {S("lines"), count},
             {S("derived"), BookPostings::derivedCodes().contains(asStr(a.value(S("code"))))}};
}

// --- postings -----------------------------------------------------------------------------------

QList<BookLine> Books::_build() {
  // Goes past the cache and builds anew at each call.
  Db& db = AppDb::db();
  ensureChart(db);
  return BookPostings::build(db);
}

QList<BookLine> Books::lines() {
  // Noted before the work, so that a change during it leaves the result stale.
  const auto [bus, rev] = marks();
  Db& db = AppDb::db();
  const qint64 file = connectionMark(db);
  Cache& c = cache();
  // The list is implicitly shared, so returning it copies no lines until a caller changes its own.
  if (c.hasLines && c.file == file && c.bus == bus && c.rev == rev) return c.lines;
  ensureChart(db);
  QList<BookLine> built = BookPostings::build(db);
  // With unchanged marks only the lines are added and the sums already cached stay. With any other
  // mark the whole cache is replaced, since old sums must not stand beside newer lines.
  if (c.file != file || c.bus != bus || c.rev != rev) c = Cache{file, bus, rev, {}, {}, false};
  c.lines = built;
  c.hasLines = true;
  return built;
}

// All statements get their figures here. The marks are taken before reading, so a change during
// the work leaves the stored result stale instead of passing it off as current.
BookPostings::Nets Books::_sums(const BookPostings::Bounds& bounds) {
  const auto [bus, rev] = marks();
  Db& db = AppDb::db();
  const qint64 file = connectionMark(db);
  Cache& c = cache();
  if (c.file != file || c.bus != bus || c.rev != rev) c = Cache{file, bus, rev, {}, {}, false};
  const QString key = boundsKey(bounds);
  const auto hit = c.sums.constFind(key);
  // An account without lines may be absent from the result, so callers read it through netOf and
  // countOf or with a default.
  if (hit != c.sums.constEnd()) return *hit;
  ensureChart(db);
  BookPostings::Nets n = _reference ? BookPostings::netsOf(lines(), bounds) : BookPostings::scan(db, bounds);
  // The reference way calls lines(), which may have replaced this thread's cache under newer
  // marks. The sums are stored only if the marks are still those noted at the start; otherwise
  // they are returned without being kept.
  Cache& after = cache();
  if (after.file == file && after.bus == bus && after.rev == rev) after.sums.insert(key, n);
  return n;
}

// Counts the lines an account has beyond its own opening balance. With an opening of 500 and three
// voucher lines the count is 4 and the result 3.
qint64 Books::_used(Db& db, qint64 id) {
  BookPostings::Bounds b;
  b.account = id;
  const qint64 all = _sums(b).value(id).all.count;
  const Row a = db.one(S("SELECT code, opening_balance FROM acc_accounts WHERE id = ?"), {id});
  // Only an account whose code is not derived has its opening taken off, and only when it does not
  // round to zero, as one line is subtracted for it.
  const bool ownOpening = !BookPostings::derivedCodes().contains(asStr(a.value(S("code")))) &&
                          r2(Repo::num(a.value(S("opening_balance")))) != 0;
  return all - (ownOpening ? 1 : 0);
}

// --- statements ---------------------------------------------------------------------------------

namespace {

// Sums are held in cents, so 12345 becomes 123.45. An account missing from the sums has no lines
// and gives 0.
double netOf(const BookPostings::Nets& n, qint64 id, bool part = false) {
  const auto it = n.constFind(id);
  if (it == n.constEnd()) return 0;
  return (part ? it->part.net : it->all.net) / 100.0;
}

// Needed beside the net because lines that cancel out also net to zero, while the statements still
// list such an account.
qint64 countOf(const BookPostings::Nets& n, qint64 id, bool part = false) {
  const auto it = n.constFind(id);
  if (it == n.constEnd()) return 0;
  return part ? it->part.count : it->all.count;
}

qint64 idOf(const Row& a) { return a.value(S("id")).toLongLong(); }
QString typeOf(const Row& a) { return asStr(a.value(S("account_type"))); }
QString codeOf(const Row& a) { return asStr(a.value(S("code"))); }

// The P&L over sums where `part` picks the sums' part.
Row profitLossOf(const QVariantList& accounts, const BookPostings::Nets& n, bool part, const QVariant& from,
                 const QVariant& to) {
  QVariantList income, expenses;
  double totalIncome = 0, totalExpense = 0, sales = 0, discounts = 0, cogs = 0;
  bool seenSales = false, seenDiscounts = false, seenCogs = false;
  for (const QVariant& v : accounts) {
    const Row a = v.toMap();
    const QString type = typeOf(a);
    if (type != QLatin1String("income") && type != QLatin1String("expense")) continue;
    const qint64 id = idOf(a);
    // An account without lines in the period is left out; one whose lines cancel out stays, with
    // the amount 0.
    if (countOf(n, id, part) == 0) continue;
    const double amount = Books::_natural(type, netOf(n, id, part));
    const Row item{{S("id"), id}, {S("code"), codeOf(a)}, {S("name"), asStr(a.value(S("name")))}, {S("amount"), amount}};
    const QString code = codeOf(a);
    if (type == QLatin1String("income")) {
      income << item;
      totalIncome += amount;
      // Should a code occur twice, the first row gives the figure, as firstWithCode does for the
      // other statements; the totals still take in both.
      if (code == QLatin1String("3001") && !seenSales) {
        sales = amount;
        seenSales = true;
      }
    } else {
      expenses << item;
      totalExpense += amount;
      if (code == QLatin1String("4005") && !seenDiscounts) {
        discounts = amount;
        seenDiscounts = true;
      }
      if (code == QLatin1String("4001") && !seenCogs) {
        cogs = amount;
        seenCogs = true;
      }
    }
  }
  // With sales 1000, discounts 50 and cost 600 the gross profit is 350 and the margin 350 / 950,
  // or 36.84 percent. If all expenses come to 800, operating expenses are 800 - 600 - 50 = 150,
  // and gross less operating gives the net profit of 200, there being no other income.
  const double gross = r2(sales - discounts - cogs);
  // The margin is measured on sales after discounts; when that is zero or less the margin is null,
  // which also avoids dividing by zero.
  const double net = sales - discounts;
  totalIncome = r2(totalIncome);
  totalExpense = r2(totalExpense);
  return Row{{S("from"), from},
             {S("to"), to},
             {S("income"), income},
             {S("expenses"), expenses},
             {S("sales"), sales},
             {S("discounts"), discounts},
             {S("cogs"), cogs},
             {S("gross_profit"), gross},
             {S("gross_margin"), net > 0 ? QVariant(r2(gross / net * 100.0)) : QVariant()},
             {S("operating_expenses"), r2(totalExpense - cogs - discounts)},
             {S("total_income"), totalIncome},
             {S("total_expense"), totalExpense},
             {S("net_profit"), r2(totalIncome - totalExpense)}};
}

// The pointer leads into the caller's holder, so it is good only while the holder lives and is not
// used for another search. Without a match the holder still contains the last row looked at, so
// the null has to be tested.
const Row* firstWithCode(const QVariantList& accounts, const QString& code, Row& holder) {
  for (const QVariant& v : accounts) {
    holder = v.toMap();
    if (codeOf(holder) == code) return &holder;
  }
  return nullptr;
}

// A missing or unreadable day means today, so a statement as at a day always has an upper bound.
QString asAtOf(const QVariant& v) {
  const QString d = dayText(v);
  return d.isEmpty() ? Repo::todayKey() : d;
}

}  // namespace

QVariantList Books::chart() {
  const QVariantList accounts = accountRows(AppDb::db());
  const BookPostings::Nets n = _sums({});
  QVariantList out;
  for (const QVariant& v : accounts) {
    const Row a = v.toMap();
    const qint64 id = idOf(a);
    // The sales tax account is shown only once it has a line; every other account is listed even
    // when empty.
    if (codeOf(a) == QLatin1String("2002") && countOf(n, id) == 0) continue;
    out << _accOut(a, netOf(n, id), countOf(n, id));
  }
  return out;
}

// A side without a valid day is open, and the result then gives null for that side.
Row Books::profitLoss(const QVariant& from, const QVariant& to) {
  const QVariantList accounts = accountRows(AppDb::db());
  BookPostings::Bounds b;
  b.lo = dayText(from);
  b.hi = dayText(to);
  return profitLossOf(accounts, _sums(b), false, day(from), day(to));
}

// One set of sums serves both halves: everything up to the closing day gives the balances, and the
// part from the split day on gives the period's profit and loss.
Row Books::summary(const QVariant& from, const QVariant& to) {
  const QVariantList accounts = accountRows(AppDb::db());
  const QString asAt = asAtOf(to);
  BookPostings::Bounds b;
  b.hi = asAt;
  // Without a valid first day there is no split, and the period then covers everything up to the
  // closing day.
  b.split = dayText(from);
  const BookPostings::Nets n = _sums(b);
  QVariantList money;
  for (const QVariant& v : accounts) {
    const Row a = v.toMap();
    // Inactive money accounts are left out of this list, while the cash and bank figures below are
    // looked up by code whatever their status.
    if (asInt(a.value(S("is_money"))) == 0 || asInt(a.value(S("status"))) == 0) continue;
    // The net is shown without turning its sign, money being debit-natured, so an overdrawn
    // account comes out negative.
    money << Row{{S("id"), idOf(a)},
                 {S("code"), codeOf(a)},
                 {S("name"), asStr(a.value(S("name")))},
                 {S("balance"), r2(netOf(n, idOf(a)))}};
  }
  // A code that is not among the accounts gives 0 instead of failing.
  const auto bal = [&](const char* code) {
    Row holder;
    const Row* a = firstWithCode(accounts, S(code), holder);
    return a ? _natural(typeOf(*a), netOf(n, idOf(*a))) : 0.0;
  };
  const Row pl = profitLossOf(accounts, n, true, day(from), QVariant(asAt));
  return Row{{S("as_at"), asAt},
             {S("money"), money},
             {S("cash"), bal("1001")},
             {S("bank"), bal("1002")},
             {S("receivable"), bal("1003")},
             {S("payable"), bal("2001")},
             {S("stock"), bal("1004")},
             {S("tax_payable"), bal("2002")},
             {S("period"), Row{{S("from"), pl.value(S("from"))},
                               {S("to"), pl.value(S("to"))},
                               {S("income"), pl.value(S("total_income"))},
                               {S("expense"), pl.value(S("total_expense"))},
                               {S("net_profit"), pl.value(S("net_profit"))},
                               {S("gross_profit"), pl.value(S("gross_profit"))},
                               {S("sales"), pl.value(S("sales"))}}}};
}

// Takes all lines up to the day, with no lower bound, since balances carry over from the first
// record.
Row Books::balanceSheet(const QVariant& asAtValue) {
  const QVariantList accounts = accountRows(AppDb::db());
  const QString asAt = asAtOf(asAtValue);
  BookPostings::Bounds b;
  b.hi = asAt;
  const BookPostings::Nets n = _sums(b);
  QVariantList assets, liabilities, equity;
  double sumA = 0, sumL = 0, sumE = 0, income = 0, expense = 0;
  for (const QVariant& v : accounts) {
    const Row a = v.toMap();
    const QString type = typeOf(a);
    const qint64 id = idOf(a);
    const double balance = _natural(type, netOf(n, id));
    // Income and expense accounts are only added up here and appear in none of the three lists;
    // their difference enters equity as one figure.
    if (type == QLatin1String("income")) income += balance;
    else if (type == QLatin1String("expense")) expense += balance;
    // Drops accounts never used up to the day; a zero balance that comes from lines cancelling out
    // is still listed.
    if (balance == 0 && countOf(n, id) == 0) continue;
    const Row item{{S("id"), id}, {S("code"), codeOf(a)}, {S("name"), asStr(a.value(S("name")))}, {S("balance"), balance}};
    if (type == QLatin1String("asset")) {
      assets << item;
      sumA += balance;
    } else if (type == QLatin1String("liability")) {
      liabilities << item;
      sumL += balance;
    } else if (type == QLatin1String("equity")) {
      equity << item;
      sumE += balance;
    }
  }
  // Profit not yet moved to equity has to be counted there for the sides to agree. With assets
  // 1500, liabilities 400, equity 900, income 700 and expenses 500, retained is 200 and equity
  // 1100, so 400 + 1100 meets 1500.
  const double retained = r2(income - expense);
  const double tA = r2(sumA), tL = r2(sumL), tE = r2(r2(sumE) + retained);
  // The sides are compared with a tolerance of a cent because sums of doubles may differ in their
  // last digits.
  return Row{{S("as_at"), asAt},
             {S("assets"), assets},
             {S("liabilities"), liabilities},
             {S("equity"), equity},
             {S("retained_earnings"), retained},
             {S("totals"), Row{{S("assets"), tA}, {S("liabilities"), tL}, {S("equity"), tE}, {S("liabilities_equity"), r2(tL + tE)}}},
             {S("balanced"), std::fabs(tA - tL - tE) < 0.01}};
}

Row Books::trialBalance(const QVariant& asAtValue) {
  const QVariantList accounts = accountRows(AppDb::db());
  const QString asAt = asAtOf(asAtValue);
  BookPostings::Bounds b;
  b.hi = asAt;
  const BookPostings::Nets n = _sums(b);
  QVariantList lines;
  double debit = 0, credit = 0;
  for (const QVariant& v : accounts) {
    const Row a = v.toMap();
    const double net = r2(netOf(n, idOf(a)));
    if (net == 0) continue;
    // Each account stands in one column by the sign of its net, whatever its type: -250 gives
    // credit 250 and debit 0. Both totals are equal when every posting has its two sides.
    const double d = net > 0 ? net : 0, c = net < 0 ? -net : 0;
    debit += d;
    credit += c;
    lines << Row{{S("id"), idOf(a)},
                 {S("code"), codeOf(a)},
                 {S("name"), asStr(a.value(S("name")))},
                 {S("account_type"), typeOf(a)},
                 {S("debit"), d},
                 {S("credit"), c}};
  }
  return Row{{S("as_at"), asAt},
             {S("lines"), lines},
             {S("total_debit"), r2(debit)},
             {S("total_credit"), r2(credit)},
             {S("balanced"), std::fabs(debit - credit) < 0.01}};
}

// Sets three ledger balances against totals read straight from the records, so a posting rule that
// misses or doubles a record shows up as a mismatch.
Row Books::check() {
  Db& db = AppDb::db();
  const Row tb = trialBalance();
  const QVariantList accounts = accountRows(db);
  // No day bound here, because the record totals below are taken over all days too.
  const BookPostings::Nets n = _sums({});
  const auto ledgerOf = [&](const char* code) {
    Row holder;
    const Row* a = firstWithCode(accounts, S(code), holder);
    return a ? netOf(n, idOf(*a)) : 0.0;
  };
  // The own sums count only sales and payments whose customer is still saved. With opening 100,
  // sales 900 (own 700) and paid 500 (own 400), the records give 500 and the customers 400, so 100
  // is unassigned.
  const Row rec = db.one(S(
      "SELECT (SELECT IFNULL(SUM(opening_balance), 0) FROM customers) AS opening, "
      "(SELECT IFNULL(SUM(total), 0) FROM sales) AS sales, (SELECT IFNULL(SUM(amount), 0) FROM payments) AS paid, "
      "(SELECT IFNULL(SUM(total), 0) FROM sales WHERE customer_uid IN (SELECT uid FROM customers)) AS own_sales, "
      "(SELECT IFNULL(SUM(amount), 0) FROM payments WHERE customer_uid IN (SELECT uid FROM customers)) AS own_paid"));
  const Row pay = db.one(S(
      "SELECT (SELECT IFNULL(SUM(opening_balance), 0) FROM suppliers) AS opening, "
      "(SELECT IFNULL(SUM(total), 0) FROM purchases) AS bought, "
      "(SELECT IFNULL(SUM(amount), 0) FROM supplier_payments) AS paid, "
      "(SELECT IFNULL(SUM(total), 0) FROM purchases WHERE supplier_uid IN (SELECT uid FROM suppliers)) AS own_bought, "
      "(SELECT IFNULL(SUM(amount), 0) FROM supplier_payments WHERE supplier_uid IN (SELECT uid FROM suppliers)) "
      "AS own_paid"));
  // The saved parties' figure nets what some of them owe against what others paid ahead; the
  // two parts are given too, so a screen that shows the net can say what it nets.
  // Every party the books hold, archived ones too, where the lists show the active ones.
  const auto partsOf = [&db](const QString& balance, const char* parties) {
    // All four pieces go in by one call, so a percent sign inside one of them is not taken for a
    // place to fill.
    return db.one(S("SELECT IFNULL(%1, 0) AS owed, IFNULL(%2, 0) AS advances FROM (SELECT %3 AS balance FROM %4)")
                      .arg(Repo::owedSumSql(), Repo::advancesSumSql(), balance, S(parties)));
  };
  const Row custParts = partsOf(Repo::customerBalanceSql(), "customers c");
  const Row supParts = partsOf(Repo::supplierBalanceSql(), "suppliers s");
  // The stock the batches hold at cost, expired stock included, as the books hold it.
  const Row held = Repo::inventorySummary();
  const auto num = [](const Row& r, const char* k) { return Repo::num(r.value(S(k))); };
  const double recLedger = r2(ledgerOf("1003"));
  const double recRecords = r2(num(rec, "opening") + num(rec, "sales") - num(rec, "paid"));
  const double recCustomers = r2(num(rec, "opening") + num(rec, "own_sales") - num(rec, "own_paid"));
  // Payables are credit balances, so the net is turned to make what is owed positive, like the
  // record total it is compared with.
  const double payLedger = r2(-ledgerOf("2001"));
  const double payRecords = r2(num(pay, "opening") + num(pay, "bought") - num(pay, "paid"));
  const double paySuppliers = r2(num(pay, "opening") + num(pay, "own_bought") - num(pay, "own_paid"));
  const double stockLedger = r2(ledgerOf("1004"));
  // Moves of the books' own reasons written before a move kept its worth: valued at their batch's
  // cost of today, they match the batches only while no batch's cost has changed since.
  const qint64 older = asInt(db.scalar(S("SELECT COUNT(*) FROM stock_moves WHERE reason IN ('opening', 'adjust', "
                                         "'expired', 'damaged', 'return') AND worth IS NULL")));
  const double expired = r2(num(held, "expired_value"));
  // Expired stock is added back because the ledger figure includes it; this holds only while
  // stock_value itself leaves it out.
  const double stockBatches = r2(num(held, "stock_value") + expired);
  return Row{{S("balanced"), tb.value(S("balanced"))},
             {S("total_debit"), tb.value(S("total_debit"))},
             {S("total_credit"), tb.value(S("total_credit"))},
             {S("receivable"), Row{{S("ledger"), recLedger},
                                   {S("records"), recRecords},
                                   {S("customers"), recCustomers},
                                   {S("unassigned"), r2(recRecords - recCustomers)},
                                   {S("owed"), r2(num(custParts, "owed"))},
                                   {S("advances"), r2(num(custParts, "advances"))},
                                   {S("matches"), std::fabs(recLedger - recRecords) < 0.01}}},
             {S("payable"), Row{{S("ledger"), payLedger},
                                {S("records"), payRecords},
                                {S("suppliers"), paySuppliers},
                                {S("unassigned"), r2(payRecords - paySuppliers)},
                                {S("owed"), r2(num(supParts, "owed"))},
                                {S("advances"), r2(num(supParts, "advances"))},
                                {S("matches"), std::fabs(payLedger - payRecords) < 0.01}}},
             {S("stock"), Row{{S("ledger"), stockLedger},
                              {S("records"), stockBatches},
                              {S("expired"), expired},
                              {S("older"), older},
                              {S("matches"), std::fabs(stockLedger - stockBatches) < 0.01}}}};
}

// --- upload bookkeeping ---------------------------------------------------------------------------

void Books::_sentTable(Db& db) {
  // Made on demand, so whatever reads or clears acc_sent has to call this first. The primary key
  // keeps one online id per voucher.
  db.exec(S("CREATE TABLE IF NOT EXISTS acc_sent (voucher_id INTEGER PRIMARY KEY, online_id INTEGER NOT NULL)"));
}

// Asks three questions and stops at the first yes: a live voucher not uploaded, a deleted voucher
// with a sent entry, or an account not uploaded.
bool Books::hasPendingUpload() {
  Db& db = AppDb::db();
  _sentTable(db);
  if (db.scalar(S("SELECT 1 FROM acc_vouchers WHERE deleted = 0 AND uploaded = 0 LIMIT 1")).isValid()) return true;
  // A deleted voucher counts only when it has an entry in acc_sent; one deleted before it was ever
  // sent leaves nothing to tell the other side.
  if (db.scalar(S("SELECT 1 FROM acc_vouchers v JOIN acc_sent s ON s.voucher_id = v.id WHERE v.deleted = 1 LIMIT 1"))
          .isValid())
    return true;
  return db.scalar(S("SELECT 1 FROM acc_accounts WHERE uploaded = 0 LIMIT 1")).isValid();
}

// Opens no transaction, so a caller that needs the three deletions to stand or fall together has
// to hold one. The built-in accounts come back at the next chart check, with that day as their
// opening date.
void Books::wipe(Db& db) {
  _sentTable(db);
  db.run(S("DELETE FROM acc_sent"));
  db.run(S("DELETE FROM acc_vouchers"));
  db.run(S("DELETE FROM acc_accounts"));
  // Makes cached sums and lines stale but, unlike _changed, does not bump the data bus; telling
  // the screens is left to the caller.
  _revision.fetch_add(1);
}
