/*
 * Keeps a small set of double-entry books in memory and answers HTTP-style requests on accounts,
 * vouchers and statements from it. A request enters through answer, which splits the path and
 * picks a read or a write. Writes change the stored accounts and vouchers; reads turn these into
 * debit and credit lines afresh, add them up by account and shape the sums into a statement, so a
 * change shows in the next answer with no posting step. The built-in accounts must be seeded
 * first, since loans, opening balances and several figures find theirs by code.
 */
#include "support/fake_books.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace {
QString S(const char* latin) { return QString::fromLatin1(latin); }
// Rounds to two decimals: 1.239 becomes 123.9, then 124, then 1.24. It also removes the tiny
// binary remainders of sums, which the tests against 0 further down rely on.
double r2(double v) { return std::round(v * 100.0) / 100.0; }

// Accounts that may not carry an opening balance of their own: saveAccount stores 0 for them,
// lines skips them and accountOut marks them as derived. 9001 has to be here, because it is the
// other side of the opening entries and would otherwise post against itself.
const QStringList& derivedCodes() {
  static const QStringList codes = {S("1003"), S("1004"), S("2001"), S("2002"), S("3001"), S("4001"),
                                    S("4005"), S("4006"), S("9001"), S("1005"), S("2003")};
  return codes;
}
const QStringList& types() {
  static const QStringList t = {S("asset"), S("liability"), S("equity"), S("income"), S("expense")};
  return t;
}
bool isLoan(const QString& kind) {
  return kind == QLatin1String("loan_taken") || kind == QLatin1String("loan_repay") ||
         kind == QLatin1String("loan_given") || kind == QLatin1String("loan_back");
}
bool isKind(const QString& kind) {
  return isLoan(kind) || kind == QLatin1String("expense") || kind == QLatin1String("income") ||
         kind == QLatin1String("transfer") || kind == QLatin1String("journal");
}
bool debitNature(const QString& type) { return type == QLatin1String("asset") || type == QLatin1String("expense"); }
// Turns debit less credit into the sign a reader expects for the type. An income account credited
// with 500 has a net of -500 and shows 500; an asset with a net of 500 stays 500.
double natural(const QString& type, double net) { return r2(debitNature(type) ? net : -net); }
// Pads to at least four digits: the seventh expense is EXP-0007, while 12345 keeps its five
// digits.
QString vno(const QString& kind, qint64 no) {
  static const QHash<QString, QString> prefixes = {{"expense", "EXP"},   {"income", "INC"},    {"transfer", "TRF"},
                                                   {"journal", "JV"},    {"loan_taken", "LT"}, {"loan_repay", "LR"},
                                                   {"loan_given", "LG"}, {"loan_back", "LB"}};
  return prefixes.value(kind, S("V")) + S("-") + QStringLiteral("%1").arg(no, 4, 10, QLatin1Char('0'));
}
QString str(const QVariantMap& m, const char* key) { return m.value(QLatin1String(key)).toString(); }
// Goes through double, so a number and a numeric string both work, and a fraction is cut off. A
// missing or unreadable value gives 0, which matches no account or voucher because ids start at 1.
qint64 idIn(const QVariantMap& m, const char* key) { return qint64(std::trunc(m.value(QLatin1String(key)).toDouble())); }
// A day "YYYY-MM-DD" of a date value; empty for none.
QString dayOf(const QVariant& v) { return v.toString().trimmed().left(10); }
// Text counts as true for "1" and "true" alone. QVariant's own toBool would take nearly any other
// non-empty text as true as well.
bool flag(const QVariant& v) {
  if (v.typeId() == QMetaType::QString) return v.toString() == QLatin1String("1") || v.toString() == QLatin1String("true");
  return v.toBool();
}

FakeBooks::Answer refusal(int status, const QString& message, const char* code) {
  return {status, QVariantMap{{S("message"), message}, {S("code"), S(code)}}};
}
FakeBooks::Answer notFound(const QString& message = S("Not found.")) { return refusal(404, message, "not_found"); }
FakeBooks::Answer badRequest(const QString& message) { return refusal(400, message, "bad_request"); }

// The zero defaults matter: looking up an account without lines yields a Net of zeros, so the
// statements need no separate test for a missing entry.
struct Net {
  double net = 0;  // debit less credit
  double debit = 0, credit = 0;
  qint64 count = 0;
};

struct Paging {
  qint64 limit;
  qint64 offset;
  bool paged;
};
// A missing or unreadable limit takes the fallback, then the range is forced: 0 becomes 1 and
// 90000 becomes 50000. A negative or unreadable offset becomes 0. paged does not change which rows
// are chosen, just the shape of the answer.
Paging pagingOf(const QMap<QString, QString>& q, qint64 fallback) {
  bool ok = false;
  qint64 limit = q.value(S("limit")).toLongLong(&ok);
  if (!ok) limit = fallback;
  return {std::clamp<qint64>(limit, 1, 50000), std::max<qint64>(q.value(S("offset")).toLongLong(), 0),
          q.value(S("paged")) == QLatin1String("1")};
}
}  // namespace

// Throws away whatever the books held and starts them again. Ids follow the order of the table, so
// 1001 gets id 1 and 9001 gets id 20.
void FakeBooks::seed() {
  struct Builtin {
    const char* code;
    const char* name;
    const char* type;
    bool system;
    bool money;
  };
  static const Builtin rows[] = {
      {"1001", "Cash in Hand", "asset", true, true},
      {"1002", "Bank and Wallets", "asset", true, true},
      {"1003", "Customers Udhaar (Receivable)", "asset", true, false},
      {"1004", "Medicine Stock (Inventory)", "asset", true, false},
      {"1005", "Loans Given (to receive)", "asset", true, false},
      {"2001", "Suppliers Payable", "liability", true, false},
      {"2002", "Sales Tax Payable", "liability", true, false},
      {"2003", "Loans Taken (to pay back)", "liability", true, false},
      {"3001", "Medicine Sales", "income", true, false},
      {"3002", "Other Income", "income", false, false},
      {"4001", "Cost of Medicines Sold", "expense", true, false},
      {"4002", "Salaries and Wages", "expense", false, false},
      {"4003", "Shop Rent", "expense", false, false},
      {"4004", "Electricity and Utilities", "expense", false, false},
      {"4005", "Discounts Given", "expense", true, false},
      {"4006", "Stock Loss and Adjustments", "expense", true, false},
      {"4010", "Miscellaneous Expenses", "expense", false, false},
      {"5001", "Owner Capital", "equity", true, false},
      {"5002", "Owner Drawings", "equity", true, false},
      {"9001", "Opening Balance Equity", "equity", true, false},
  };
  _accounts.clear();
  _vouchers.clear();
  // The voucher numbers and both id counters restart too, so the same steps after a reseed give
  // the same ids and numbers.
  _lastNo.clear();
  _nextAccount = 1;
  _nextVoucher = 1;
  for (const Builtin& b : rows)
    _accounts << QVariantMap{{"id", _nextAccount++},    {"code", b.code},         {"name", b.name},
                             {"account_type", b.type},  {"is_system", b.system},  {"is_money", b.money},
                             {"active", true},          {"opening_balance", 0.0}, {"opening_date", QVariant()},
                             {"note", ""}};
}

// Gives the position in _accounts, not the id, and -1 for none. The position holds until an
// account is removed, because a removal shifts the later ones.
qint64 FakeBooks::find(qint64 id) const {
  for (qsizetype i = 0; i < _accounts.size(); ++i)
    if (_accounts[i].toMap().value("id").toLongLong() == id) return i;
  return -1;
}

// Gives 0 when no account has the code; no account has that id.
qint64 FakeBooks::idOfCode(const QString& code) const {
  for (const QVariant& v : _accounts)
    if (str(v.toMap(), "code") == code) return v.toMap().value("id").toLongLong();
  return 0;
}

// --- postings ------------------------------------------------------------------------------------

QList<FakeBooks::Line> FakeBooks::lines(const QString& today) const {
  // Builds the whole ledger from the accounts and vouchers at each call. seq is the place of a
  // line in this list, so the line ids that journal and ledger give out can shift after a change
  // to the books.
  QList<Line> out;
  qint64 seq = 0;
  const qint64 equity = idOfCode(S("9001"));
  QHash<qint64, QString> names;
  for (const QVariant& v : _accounts) names.insert(v.toMap().value("id").toLongLong(), str(v.toMap(), "name"));
  const auto pair = [&](const QString& date, qint64 debit, qint64 credit, double amount, const QString& description,
                        const QString& refType, const QString& refUid) {
    // A negative amount is posted as a positive one with the sides swapped. An opening of -200 on
    // an asset becomes a debit of 200 on 9001 and a credit of 200 on the asset, so no line carries
    // a negative amount.
    if (amount < 0) {
      std::swap(debit, credit);
      amount = -amount;
    }
    // Both lines get the same rounded amount. This is what keeps total debits equal to total
    // credits in the statements.
    out << Line{seq++, date, debit, true, r2(amount), description, refType, refUid};
    out << Line{seq++, date, credit, false, r2(amount), description, refType, refUid};
  };
  for (const QVariant& v : _accounts) {
    const QVariantMap a = v.toMap();
    const double opening = r2(a.value("opening_balance").toDouble());
    if (derivedCodes().contains(str(a, "code")) || opening == 0) continue;
    const qint64 id = a.value("id").toLongLong();
    // An opening balance without a date counts as of today, so a statement that ends earlier does
    // not include it.
    const QString date = dayOf(a.value("opening_date")).isEmpty() ? today : dayOf(a.value("opening_date"));
    const bool debit = debitNature(str(a, "account_type"));
    // Openings post against 9001. An asset opening of 500 debits the asset and credits 9001; a
    // liability opening of 500 debits 9001 and credits the liability.
    pair(date, debit ? id : equity, debit ? equity : id, opening, S("Opening balance \u00B7 ") + str(a, "name"),
         S("acct_opening"), QString::number(id));
  }
  static const QHash<QString, QString> loanWords = {{S("loan_taken"), S("Loan taken from")},
                                                    {S("loan_repay"), S("Loan paid back to")},
                                                    {S("loan_given"), S("Loan given to")},
                                                    {S("loan_back"), S("Loan received back from")}};
  for (const QVariantMap& v : _vouchers) {
    const QString kind = str(v, "kind");
    const qint64 debit = idIn(v, "debit_account_id"), credit = idIn(v, "credit_account_id");
    QString label;
    // Loans name the person, an expense names the account debited and an income the account
    // credited. Names are read at this point, so renaming an account also changes the text of its
    // older lines.
    if (loanWords.contains(kind)) label = loanWords.value(kind) + S(" ") + str(v, "party");
    else if (kind == QLatin1String("expense")) label = names.value(debit);
    else if (kind == QLatin1String("income")) label = names.value(credit);
    else if (kind == QLatin1String("transfer")) label = S("Transfer ") + names.value(credit) + S(" to ") + names.value(debit);
    else label = S("Journal entry");
    if (!str(v, "note").isEmpty()) label += S(": ") + str(v, "note");
    // The reference is the voucher's id, shared by both of its lines, so journal can keep the two
    // together when it sorts.
    pair(str(v, "date"), debit, credit, v.value("amount").toDouble(), str(v, "no") + S(" \u00B7 ") + label, S("voucher"),
         QString::number(idIn(v, "id")));
  }
  return out;
}

namespace {
// The sums by account of the lines dated from lo to hi (either may be empty: no bound).
template <typename LineList>
QHash<qint64, Net> sums(const LineList& lines, const QString& lo, const QString& hi) {
  QHash<qint64, Net> n;
  for (const auto& l : lines) {
    // Days in the form YYYY-MM-DD sort as text in date order, so plain string comparison is
    // enough. Both bounds are inclusive.
    if ((!lo.isEmpty() && l.date < lo) || (!hi.isEmpty() && l.date > hi)) continue;
    // The first line of an account creates its zeroed entry. An account whose lines cancel out
    // therefore has net 0 but a count above 0, which profitLoss and balanceSheet use to tell it
    // from an unused one.
    Net& s = n[l.account];
    (l.debit ? s.debit : s.credit) += l.amount;
    s.net += l.debit ? l.amount : -l.amount;
    s.count += 1;
  }
  return n;
}
}  // namespace

// The caller supplies net and count, since a stored account holds neither. The net goes through
// natural, so a liability with more credits than debits shows a positive balance.
QVariantMap FakeBooks::accountOut(const QVariantMap& a, double net, qint64 count) const {
  const QString day = dayOf(a.value("opening_date"));
  return QVariantMap{{"id", a.value("id").toLongLong()},
                     {"code", str(a, "code")},
                     {"name", str(a, "name")},
                     {"account_type", str(a, "account_type")},
                     {"is_system", flag(a.value("is_system"))},
                     {"is_money", flag(a.value("is_money"))},
                     {"active", flag(a.value("active"))},
                     {"opening_balance", r2(a.value("opening_balance").toDouble())},
                     {"opening_date", day.isEmpty() ? QVariant() : QVariant(day)},
                     {"note", str(a, "note")},
                     {"balance", natural(str(a, "account_type"), net)},
                     {"lines", count},
                     {"derived", derivedCodes().contains(str(a, "code"))}};
}

// --- statements ----------------------------------------------------------------------------------

QVariantMap FakeBooks::profitLoss(const QList<Line>& all, const QString& from, const QString& to) const {
  const QHash<qint64, Net> n = sums(all, from, to);
  QVariantList income, expenses;
  double totalIncome = 0, totalExpense = 0, sales = 0, discounts = 0, cogs = 0;
  for (const QVariant& v : _accounts) {
    const QVariantMap a = v.toMap();
    const QString type = str(a, "account_type");
    const qint64 id = a.value("id").toLongLong();
    // An account without a line in the period is left out. One whose lines cancel out stays in,
    // with an amount of 0.
    if ((type != QLatin1String("income") && type != QLatin1String("expense")) || n.value(id).count == 0) continue;
    const double amount = natural(type, n.value(id).net);
    const QVariantMap item{{"id", id}, {"code", str(a, "code")}, {"name", str(a, "name")}, {"amount", amount}};
    if (type == QLatin1String("income")) {
      income << item;
      totalIncome += amount;
      if (str(a, "code") == QLatin1String("3001")) sales = amount;
    } else {
      expenses << item;
      totalExpense += amount;
      if (str(a, "code") == QLatin1String("4005")) discounts = amount;
      if (str(a, "code") == QLatin1String("4001")) cogs = amount;
    }
  }
  // With sales 1000, discounts 50 and cost of goods 600, gross is 350 and net sales are 950, a
  // margin of 36.84 percent. If total expenses are 750, operating expenses are 750 - 600 - 50 =
  // 100 and net profit is 250. The margin is null when net sales are not above 0, which avoids
  // dividing by zero.
  const double gross = r2(sales - discounts - cogs), net = sales - discounts;
  return QVariantMap{{"from", from.isEmpty() ? QVariant() : QVariant(from)},
                     {"to", to.isEmpty() ? QVariant() : QVariant(to)},
                     {"income", income},
                     {"expenses", expenses},
                     {"sales", sales},
                     {"discounts", discounts},
                     {"cogs", cogs},
                     {"gross_profit", gross},
                     {"gross_margin", net > 0 ? QVariant(r2(gross / net * 100.0)) : QVariant()},
                     {"operating_expenses", r2(totalExpense - cogs - discounts)},
                     {"total_income", r2(totalIncome)},
                     {"total_expense", r2(totalExpense)},
                     {"net_profit", r2(totalIncome - totalExpense)}};
}

// Mixes two spans: the balances take in everything up to the end day, while the period part counts
// from the start day to that same end day.
QVariantMap FakeBooks::summary(const QString& from, const QString& to, const QString& today) const {
  const QList<Line> all = lines(today);
  // Without an end day the summary stops at today, so entries dated later are left out of both
  // parts.
  const QString asAt = to.isEmpty() ? today : to;
  const QHash<qint64, Net> n = sums(all, QString(), asAt);
  QVariantList money;
  QHash<QString, double> byCode;
  for (const QVariant& v : _accounts) {
    const QVariantMap a = v.toMap();
    const qint64 id = a.value("id").toLongLong();
    // Recorded before the filter below, so an archived account still feeds the figures taken by
    // code. If two accounts shared a code, the first in the list would win.
    if (!byCode.contains(str(a, "code"))) byCode.insert(str(a, "code"), natural(str(a, "account_type"), n.value(id).net));
    if (!flag(a.value("is_money")) || !flag(a.value("active"))) continue;
    // The net needs no change of sign here: saveAccount lets nothing but an asset hold money, and
    // the seeded money accounts are assets too.
    money << QVariantMap{{"id", id}, {"code", str(a, "code")}, {"name", str(a, "name")}, {"balance", r2(n.value(id).net)}};
  }
  const QVariantMap pl = profitLoss(all, from, asAt);
  return QVariantMap{{"as_at", asAt},
                     {"money", money},
                     {"cash", byCode.value(S("1001"))},
                     {"bank", byCode.value(S("1002"))},
                     {"receivable", byCode.value(S("1003"))},
                     {"payable", byCode.value(S("2001"))},
                     {"stock", byCode.value(S("1004"))},
                     {"tax_payable", byCode.value(S("2002"))},
                     {"period", QVariantMap{{"from", pl.value("from")},
                                            {"to", pl.value("to")},
                                            {"income", pl.value("total_income")},
                                            {"expense", pl.value("total_expense")},
                                            {"net_profit", pl.value("net_profit")},
                                            {"gross_profit", pl.value("gross_profit")},
                                            {"sales", pl.value("sales")}}}};
}

// No closing entries exist in these books, so the income and expense accounts are summed from the
// beginning and shown as retained earnings. With cash 1000, capital 800 and sales 200, assets are
// 1000 and equity is 800 + 200, and the sheet balances.
QVariantMap FakeBooks::balanceSheet(const QList<Line>& all, const QString& asAt) const {
  const QHash<qint64, Net> n = sums(all, QString(), asAt);
  QVariantList assets, liabilities, equity;
  double sumA = 0, sumL = 0, sumE = 0, income = 0, expense = 0;
  for (const QVariant& v : _accounts) {
    const QVariantMap a = v.toMap();
    const QString type = str(a, "account_type");
    const qint64 id = a.value("id").toLongLong();
    const double balance = natural(type, n.value(id).net);
    if (type == QLatin1String("income")) income += balance;
    else if (type == QLatin1String("expense")) expense += balance;
    // Stays in the list when lines exist, even if they cancel out. The trial balance differs:
    // there a net of 0 is enough to drop the account.
    if (balance == 0 && n.value(id).count == 0) continue;
    const QVariantMap item{{"id", id}, {"code", str(a, "code")}, {"name", str(a, "name")}, {"balance", balance}};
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
  const double retained = r2(income - expense);
  // Retained earnings join the equity total here but not the equity list, so the listed items
  // alone need not add up to that total.
  const double tA = r2(sumA), tL = r2(sumL), tE = r2(r2(sumE) + retained);
  return QVariantMap{{"as_at", asAt},
                     {"assets", assets},
                     {"liabilities", liabilities},
                     {"equity", equity},
                     {"retained_earnings", retained},
                     {"totals", QVariantMap{{"assets", tA}, {"liabilities", tL}, {"equity", tE}, {"liabilities_equity", r2(tL + tE)}}},
                     {"balanced", std::fabs(tA - tL - tE) < 0.01}};
}

QVariantMap FakeBooks::trialBalance(const QList<Line>& all, const QString& asAt) const {
  const QHash<qint64, Net> n = sums(all, QString(), asAt);
  QVariantList out;
  double debit = 0, credit = 0;
  for (const QVariant& v : _accounts) {
    const QVariantMap a = v.toMap();
    // Rounding comes before the test for 0; otherwise a remainder such as 0.0000000001 from adding
    // doubles would appear as a row.
    const double net = r2(n.value(a.value("id").toLongLong()).net);
    if (net == 0) continue;
    // An account sits on one side by the sign of its net: 300 goes under debit, and -300 goes
    // under credit as 300.
    const double d = net > 0 ? net : 0, c = net < 0 ? -net : 0;
    debit += d;
    credit += c;
    out << QVariantMap{{"id", a.value("id").toLongLong()}, {"code", str(a, "code")},  {"name", str(a, "name")},
                       {"account_type", str(a, "account_type")}, {"debit", d}, {"credit", c}};
  }
  // The comparison allows for less than 0.01, because the two totals are sums of doubles and may
  // differ by a tiny remainder.
  return QVariantMap{{"as_at", asAt},
                     {"lines", out},
                     {"total_debit", r2(debit)},
                     {"total_credit", r2(credit)},
                     {"balanced", std::fabs(debit - credit) < 0.01}};
}

// Uses no end day, so entries dated after today are checked as well. The payable net is negated
// because a liability normally stands in credit: -300 is reported as 300.
QVariantMap FakeBooks::check(const QString& today) const {
  const QList<Line> all = lines(today);
  const QVariantMap tb = trialBalance(all, QString());
  const QHash<qint64, Net> n = sums(all, QString(), QString());
  // The records of these books are their own postings, so the ledger and the records agree.
  const auto part = [](double ledger, const char* people) {
    return QVariantMap{{"ledger", ledger}, {"records", ledger}, {people, ledger}, {"unassigned", 0.0}, {"matches", true}};
  };
  return QVariantMap{{"balanced", tb.value("balanced")},
                     {"total_debit", tb.value("total_debit")},
                     {"total_credit", tb.value("total_credit")},
                     {"receivable", part(r2(n.value(idOfCode(S("1003"))).net), "customers")},
                     {"payable", part(r2(-n.value(idOfCode(S("2001"))).net), "suppliers")}};
}

// --- lists ---------------------------------------------------------------------------------------

QVariantMap FakeBooks::loans() const {
  // Adds up the loan vouchers by person. The name is matched trimmed and in lower case, so "Ali"
  // and "ali " are one person, shown in the spelling met first.
  struct Person {
    QString party;
    double taken = 0, repaid = 0, given = 0, received = 0;
    qint64 entries = 0;
    QString last;
  };
  QList<Person> people;
  // Holds positions in people rather than pointers, because the list may move its items when it
  // grows.
  QHash<QString, int> at;
  for (const QVariantMap& v : _vouchers) {
    const QString kind = str(v, "kind");
    if (!isLoan(kind)) continue;
    const QString party = str(v, "party").trimmed();
    if (!at.contains(party.toLower())) {
      at.insert(party.toLower(), int(people.size()));
      people << Person{party};
    }
    // Taken after the append above for the same reason: a reference from before it could point at
    // memory the list has left.
    Person& p = people[at.value(party.toLower())];
    const double amount = v.value("amount").toDouble();
    if (kind == QLatin1String("loan_taken")) p.taken += amount;
    else if (kind == QLatin1String("loan_repay")) p.repaid += amount;
    else if (kind == QLatin1String("loan_given")) p.given += amount;
    else p.received += amount;
    p.entries += 1;
    // An empty last sorts before any day, so the first dated entry replaces it.
    if (str(v, "date") > p.last) p.last = str(v, "date");
  }
  // Goes below 0 when more was paid back than taken: 100 taken and 150 repaid gives -50. The
  // totals add such values with their sign.
  const auto toPay = [](const Person& p) { return r2(p.taken - p.repaid); };
  const auto toReceive = [](const Person& p) { return r2(p.given - p.received); };
  // The largest open amounts come first, with both directions counted by size so that they cannot
  // cancel. Someone with 300 to pay and 100 to receive weighs 400 and comes before someone with
  // 350 to pay. Equal weights are ordered by name.
  std::stable_sort(people.begin(), people.end(), [&](const Person& a, const Person& b) {
    const double wa = std::fabs(toPay(a)) + std::fabs(toReceive(a)), wb = std::fabs(toPay(b)) + std::fabs(toReceive(b));
    return wa != wb ? wa > wb : a.party < b.party;
  });
  QVariantList list;
  double pay = 0, receive = 0, taken = 0, given = 0;
  for (const Person& p : people) {
    list << QVariantMap{{"party", p.party},          {"taken", r2(p.taken)},     {"repaid", r2(p.repaid)},
                        {"given", r2(p.given)},      {"received", r2(p.received)}, {"entries", p.entries},
                        {"last_date", p.last.isEmpty() ? QVariant() : QVariant(p.last)},
                        {"to_pay", toPay(p)},        {"to_receive", toReceive(p)}};
    pay += toPay(p);
    receive += toReceive(p);
    taken += p.taken;
    given += p.given;
  }
  return QVariantMap{{"people", list},
                     {"totals", QVariantMap{{"to_pay", r2(pay)}, {"to_receive", r2(receive)}, {"taken", r2(taken)}, {"given", r2(given)}}}};
}

QVariant FakeBooks::voucherList(const QMap<QString, QString>& q) const {
  QHash<qint64, QString> names;
  for (const QVariant& v : _accounts) names.insert(v.toMap().value("id").toLongLong(), str(v.toMap(), "name"));
  const QString kind = q.value(S("kind")), party = q.value(S("party")).trimmed(), text = q.value(S("q")).trimmed();
  const QString lo = q.value(S("from")), hi = q.value(S("to"));
  const qint64 account = q.value(S("account")).toLongLong();
  QList<QVariantMap> kept;
  for (const QVariantMap& v : _vouchers) {
    const qint64 d = idIn(v, "debit_account_id"), c = idIn(v, "credit_account_id");
    // "loans" is a group and keeps the four loan kinds. A known kind keeps just itself, and an
    // empty or unknown kind filters nothing.
    if (kind == QLatin1String("loans") ? !isLoan(str(v, "kind")) : isKind(kind) && str(v, "kind") != kind) continue;
    // The party must match as a whole, ignoring case, whereas the search text may be any part of
    // the note or of either account's name.
    if (!party.isEmpty() && str(v, "party").trimmed().compare(party, Qt::CaseInsensitive) != 0) continue;
    if ((!lo.isEmpty() && str(v, "date") < lo) || (!hi.isEmpty() && str(v, "date") > hi)) continue;
    // A missing or unreadable account reads as 0 and switches this filter off. Otherwise the
    // voucher stays when either side is that account.
    if (account > 0 && d != account && c != account) continue;
    if (!text.isEmpty() && !str(v, "note").contains(text, Qt::CaseInsensitive) &&
        !names.value(d).contains(text, Qt::CaseInsensitive) && !names.value(c).contains(text, Qt::CaseInsensitive))
      continue;
    // Names are added to a copy, so the stored voucher keeps ids alone and a renamed account shows
    // its new name here.
    QVariantMap row = v;
    row.insert("debit_name", names.value(d));
    row.insert("credit_name", names.value(c));
    kept << row;
  }
  // Newest first. The id settles equal days, which gives a fixed order, so consecutive pages
  // neither repeat nor miss a voucher while the books stay unchanged.
  std::sort(kept.begin(), kept.end(), [](const QVariantMap& a, const QVariantMap& b) {
    return str(a, "date") != str(b, "date") ? str(a, "date") > str(b, "date") : idIn(a, "id") > idIn(b, "id");
  });
  const Paging p = pagingOf(q, 500);
  QVariantList rows;
  double sum = 0;
  // Runs over the kept vouchers to the end, not just the page, so sum covers the whole filter.
  // With 12 matches, limit 5 and offset 10, it adds 12 amounts and returns 2 rows.
  for (qsizetype i = 0; i < kept.size(); ++i) {
    sum += kept[i].value("amount").toDouble();
    if (i >= p.offset && i < p.offset + p.limit) rows << kept[i];
  }
  // The bare list is still cut by limit and offset, at 500 rows by default; it just lacks the
  // totals.
  if (!p.paged) return rows;
  return QVariantMap{{"rows", rows}, {"total", qint64(kept.size())}, {"sum", r2(sum)}};
}

QVariant FakeBooks::journal(const QMap<QString, QString>& q, const QString& today) const {
  QHash<qint64, QVariantMap> accounts;
  for (const QVariant& v : _accounts) accounts.insert(v.toMap().value("id").toLongLong(), v.toMap());
  const QString lo = q.value(S("from")), hi = q.value(S("to")), refType = q.value(S("ref_type"));
  const QString text = q.value(S("q")).trimmed();
  const qint64 account = q.value(S("account")).toLongLong();
  QList<Line> kept;
  // Summed after the filters and before paging. With a filter on account or text one line of a
  // pair may drop out, so the two totals need not be equal.
  double debit = 0, credit = 0;
  for (const Line& l : lines(today)) {
    if ((!lo.isEmpty() && l.date < lo) || (!hi.isEmpty() && l.date > hi)) continue;
    if ((account > 0 && l.account != account) || (!refType.isEmpty() && l.refType != refType)) continue;
    if (!text.isEmpty() && !l.description.contains(text, Qt::CaseInsensitive)) continue;
    (l.debit ? debit : credit) += l.amount;
    kept << l;
  }
  // Newest day first, then by reference, so the lines of one entry stay together. refUid is text,
  // so "10" comes before "9". seq comes last; it is unique and puts the debit line before its
  // credit line.
  std::sort(kept.begin(), kept.end(), [](const Line& a, const Line& b) {
    if (a.date != b.date) return a.date > b.date;
    if (a.refType != b.refType) return a.refType < b.refType;
    if (a.refUid != b.refUid) return a.refUid < b.refUid;
    return a.seq < b.seq;
  });
  const Paging p = pagingOf(q, 500);
  QVariantList rows;
  // An offset past the end starts beyond the limit of the loop and gives an empty page.
  for (qsizetype i = p.offset; i < std::min<qint64>(kept.size(), p.offset + p.limit); ++i) {
    const Line& l = kept[i];
    rows << QVariantMap{{"id", l.seq},
                        {"date", l.date},
                        {"account_id", l.account},
                        {"code", str(accounts.value(l.account), "code")},
                        {"account", str(accounts.value(l.account), "name")},
                        {"debit", l.debit ? l.amount : 0.0},
                        {"credit", l.debit ? 0.0 : l.amount},
                        {"description", l.description},
                        {"ref_type", l.refType},
                        {"ref_uid", l.refUid}};
  }
  if (!p.paged) return rows;
  return QVariantMap{{"rows", rows},
                     {"total", qint64(kept.size())},
                     {"totals", QVariantMap{{"debit", r2(debit)}, {"credit", r2(credit)}}}};
}

FakeBooks::Answer FakeBooks::ledger(qint64 id, const QMap<QString, QString>& q, const QString& today) const {
  const qint64 at = find(id);
  if (at < 0) return notFound(S("Account not found"));
  const QVariantMap account = _accounts[at].toMap();
  const QString type = str(account, "account_type");
  const QString lo = q.value(S("from")), hi = q.value(S("to"));
  double openingNet = 0, debit = 0, credit = 0;
  QList<Line> range;
  qint64 count = 0;
  for (const Line& l : lines(today)) {
    if (l.account != id) continue;
    // Counted before the range is looked at, so the account's line count covers its whole history,
    // whatever days were asked for.
    ++count;
    // Lines before the first day are folded into the opening balance. For an asset with 100 in
    // January and 50 in February, a ledger from 1 February opens at 100 and closes at 150.
    if (!lo.isEmpty() && l.date < lo) {
      openingNet += l.debit ? l.amount : -l.amount;
      continue;
    }
    if (!hi.isEmpty() && l.date > hi) continue;
    range << l;
  }
  // Oldest first, because the running balance below has to be built in that order; seq decides
  // within a day.
  std::sort(range.begin(), range.end(), [](const Line& a, const Line& b) {
    return a.date != b.date ? a.date < b.date : a.seq < b.seq;
  });
  const double opening = natural(type, openingNet);
  double balance = opening;
  QList<double> balances;
  for (const Line& l : range) {
    const double change = l.debit ? l.amount : -l.amount;
    // The change is turned to the account's own direction: a credit of 200 raises a liability's
    // balance by 200 and lowers an asset's. Rounding at each step keeps remainders from piling up
    // over a long ledger.
    balance = r2(balance + (debitNature(type) ? change : -change));
    balances << balance;
    (l.debit ? debit : credit) += l.amount;
  }
  const Paging p = pagingOf(q, 50000);
  QVariantList page;
  for (qint64 i = p.offset; i < std::min<qint64>(range.size(), p.offset + p.limit); ++i) {
    // Pages count from the newest line, although range runs oldest first. With 5 lines and offset
    // 0, i = 0 gives k = 4, the last line, and balances[k] is the balance right after it.
    const qint64 k = range.size() - 1 - i;
    const Line& l = range[k];
    page << QVariantMap{{"id", l.seq},
                        {"date", l.date},
                        {"description", l.description},
                        {"debit", l.debit ? l.amount : 0.0},
                        {"credit", l.debit ? 0.0 : l.amount},
                        {"balance", balances[k]},
                        {"ref_type", l.refType},
                        {"ref_uid", l.refUid}};
  }
  QVariantMap out{{"account", accountOut(account, 0, count)},
                  {"from", lo.isEmpty() ? QVariant() : QVariant(lo)},
                  {"to", hi.isEmpty() ? QVariant() : QVariant(hi)},
                  {"opening", opening},
                  {"closing", balance},
                  {"totals", QVariantMap{{"debit", r2(debit)}, {"credit", r2(credit)}}},
                  {"lines", page}};
  // A paged answer gets the same page again under rows, plus the count in range; lines stays for
  // callers that did not ask for pages.
  if (p.paged) {
    out.insert("rows", page);
    out.insert("total", qint64(range.size()));
  }
  return {200, out};
}

// --- writes --------------------------------------------------------------------------------------

FakeBooks::Answer FakeBooks::saveVoucher(const QVariantMap& body, std::optional<qint64> id, const QString& today,
                                         const QString& staff) {
  // Creates a voucher, or changes one when an id is given. The checks come before the first change
  // to the books, so a refused request uses up no number or id and leaves the stored voucher as it
  // was.
  const QString kind = str(body, "kind");
  if (!isKind(kind)) return badRequest(S("Choose what kind of entry this is"));
  const double amount = r2(body.value("amount").toDouble());
  // Tested after rounding, so 0.004 is refused as 0. Written as a negation, it also refuses a
  // value that is not a number.
  if (!(amount > 0)) return badRequest(S("Enter an amount"));
  QVariantMap old;
  if (id) {
    if (!_vouchers.contains(*id)) return notFound(S("Entry not found"));
    old = _vouchers.value(*id);
    // The voucher number carries the prefix of its kind and comes from that kind's own counter, so
    // a changed kind would no longer fit its number.
    if (str(old, "kind") != kind) return badRequest(S("The kind of an entry cannot change"));
  }
  qint64 debit = idIn(body, "debit_account_id"), credit = idIn(body, "credit_account_id");
  // Trims the name and turns inner runs of blanks into one, so that loans finds the same person
  // again.
  const QString party = str(body, "party").simplified();
  if (isLoan(kind)) {
    if (party.isEmpty()) return badRequest(S("Enter who the loan is with"));
    const bool taken = kind == QLatin1String("loan_taken") || kind == QLatin1String("loan_repay");
    const qint64 loanAccount = idOfCode(taken ? S("2003") : S("1005"));
    qint64 money = idIn(body, "money_account_id");
    // A new loan may come without a money account and is then booked against 9001. A repayment in
    // either direction must name the account the money went through.
    if (money < 1) {
      if (kind == QLatin1String("loan_repay") || kind == QLatin1String("loan_back"))
        return badRequest(S("Choose the cash or bank account"));
      money = idOfCode(S("9001"));
    } else if (find(money) < 0 || !flag(_accounts[find(money)].toMap().value("is_money"))) {
      return badRequest(S("Choose a cash or bank account"));
    }
    // For a loan, the sides follow from the kind, and the debit and credit ids in the body are
    // ignored. loan_taken of 500 into cash debits cash and credits 2003; loan_repay does the
    // reverse. Loans given work the same way with 1005.
    const bool moneyIn = kind == QLatin1String("loan_taken") || kind == QLatin1String("loan_back");
    debit = moneyIn ? money : loanAccount;
    credit = moneyIn ? loanAccount : money;
  } else {
    if (debit <= 0 || credit <= 0) return badRequest(S("Choose an account"));
    if (debit == credit) return badRequest(S("Choose two different accounts"));
  }
  // Checked on both sides, for loans as well, and also when an older voucher is edited: a voucher
  // with an archived account cannot be saved until that account is restored.
  for (const qint64 side : {debit, credit}) {
    const qint64 at = find(side);
    if (at < 0) return badRequest(S("Account not found"));
    const QVariantMap a = _accounts[at].toMap();
    if (!flag(a.value("active"))) return badRequest(str(a, "name") + S(" is archived. Restore it first."));
  }
  const QString date = dayOf(body.value("date")).isEmpty() ? today : dayOf(body.value("date"));
  // An edit starts from the stored voucher, so its id, number, staff and creation day survive; the
  // fields set further down replace the old ones.
  QVariantMap v = old;
  if (!id) {
    // The counter of a kind starts at 0, so its first voucher gets number 1. Deleting a voucher
    // does not lower the counter, so its number is not given out again before the next seed.
    const qint64 no = ++_lastNo[kind];
    v = QVariantMap{{"id", _nextVoucher++}, {"kind", kind}, {"no", vno(kind, no)},
                    {"staff", staff.isEmpty() ? QVariant() : QVariant(staff)}, {"created_at", today}};
  }
  v.insert("date", date);
  v.insert("debit_account_id", debit);
  v.insert("credit_account_id", credit);
  v.insert("amount", amount);
  v.insert("note", str(body, "note").trimmed().left(255));
  v.insert("party", party);
  _vouchers.insert(idIn(v, "id"), v);
  return {id ? 200 : 201, QVariantMap{{"id", v.value("id")}, {"no", v.value("no")}}};
}

// Creates an account, or changes one when an id is given. Nothing is stored until the checks have
// passed, and the answer is the stored account without the balance and line count that the chart
// adds.
FakeBooks::Answer FakeBooks::saveAccount(const QVariantMap& body, std::optional<qint64> id, const QString& today) {
  const QString name = str(body, "name").simplified();
  if (name.isEmpty()) return badRequest(S("Enter the account name"));
  const QString type = str(body, "account_type");
  if (!types().contains(type)) return badRequest(S("Choose the account type"));
  const bool money = flag(body.value("is_money"));
  if (money && type != QLatin1String("asset"))
    return badRequest(S("Only an asset account can hold money (cash, bank or wallet)"));
  // Names are unique without regard to case, and archived accounts count too. When editing, the
  // account's own row is passed over, so it can be saved under its present name.
  for (const QVariant& v : _accounts)
    if (str(v.toMap(), "name").compare(name, Qt::CaseInsensitive) == 0 && (!id || v.toMap().value("id").toLongLong() != *id))
      return refusal(409, S("An account with this name already exists"), "conflict");
  const QString day = dayOf(body.value("opening_date")).isEmpty() ? today : dayOf(body.value("opening_date"));
  QVariantMap a;
  qsizetype at = -1;
  if (!id) {
    static const QHash<QString, int> bases = {{S("asset"), 1100}, {S("liability"), 2100}, {S("income"), 3100},
                                              {S("expense"), 4100}, {S("equity"), 5100}};
    int code = bases.value(type);
    // Takes one more than the highest code within the type's range. With assets 1100 and 1101
    // present the next is 1102. Built-in codes such as 1003 lie below the range and do not count,
    // and gaps left by removed accounts are not filled.
    for (const QVariant& v : _accounts) {
      const int c = str(v.toMap(), "code").toInt();
      if (c >= bases.value(type) && c < bases.value(type) + 900) code = std::max(code, c + 1);
    }
    a = QVariantMap{{"id", _nextAccount++}, {"code", QString::number(code)}, {"is_system", false}, {"active", true},
                    {"account_type", type}, {"is_money", money}};
  } else {
    at = find(*id);
    if (at < 0) return notFound(S("Account not found"));
    a = _accounts[at].toMap();
    // A built-in account keeps its type and money mark whatever the body says, since the
    // statements rely on them; its name, note and opening fields can still change.
    if (!flag(a.value("is_system"))) {
      a.insert("account_type", type);
      a.insert("is_money", money);
    }
  }
  a.insert("name", name);
  // Comes after the branches above because it needs the account's code, which the body does not
  // supply. For a derived account the amount sent is replaced by 0.
  a.insert("opening_balance", derivedCodes().contains(str(a, "code")) ? 0.0 : r2(body.value("opening_balance").toDouble()));
  a.insert("opening_date", day);
  a.insert("note", str(body, "note").trimmed().left(255));
  if (at < 0) _accounts << a;
  else _accounts[at] = a;
  return {id ? 200 : 201, a};
}

// --- routing -------------------------------------------------------------------------------------

std::optional<FakeBooks::Answer> FakeBooks::answer(const QString& method, const QString& path,
                                                   const QMap<QString, QString>& query, const QVariantMap& body,
                                                   const QString& today, const QString& staff) {
  // Returns nullopt for a path outside these books, so the caller can tell that from a refusal.
  // Inside them an unknown path or an unfitting method gets a 404 answer.
  const QStringList seg = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
  if (seg.isEmpty()) return std::nullopt;
  const bool get = method == QLatin1String("GET"), post = method == QLatin1String("POST");
  const bool put = method == QLatin1String("PUT"), del = method == QLatin1String("DELETE");
  if (seg.first() == QLatin1String("money-accounts")) {
    if (!get || seg.size() != 1) return notFound();
    // Balances here have no end day, so entries dated in the future count, unlike in the summary.
    const QList<Line> all = lines(today);
    const QHash<qint64, Net> n = sums(all, QString(), QString());
    QList<QVariantMap> money;
    for (const QVariant& v : _accounts) {
      const QVariantMap a = v.toMap();
      if (flag(a.value("is_money")) && flag(a.value("active")))
        money << QVariantMap{{"code", str(a, "code")}, {"name", str(a, "name")},
                             {"balance", r2(n.value(a.value("id").toLongLong()).net)}};
    }
    std::sort(money.begin(), money.end(), [](const QVariantMap& a, const QVariantMap& b) { return str(a, "code") < str(b, "code"); });
    QVariantList out;
    for (const QVariantMap& m : money) out << m;
    return Answer{200, out};
  }
  if (seg.first() != QLatin1String("accounts")) return std::nullopt;
  // value gives an empty text when there is no second part, so a bare "accounts" matches no
  // section and ends as not found.
  const QString section = seg.value(1);
  bool numeric = false;
  const qint64 id = seg.value(2).toLongLong(&numeric);
  // The third part has to be a number wherever it is present. With just two parts id stays 0, and
  // the routes of that length do not use it.
  if (seg.size() > 2 && !numeric) return notFound();

  if (get) {
    const QString from = query.value(S("from")), to = query.value(S("to"));
    const QString asAt = query.value(S("as_at")).isEmpty() ? today : query.value(S("as_at"));
    // Comes before the length test because it is the one read with three parts; the others need
    // exactly two.
    if (seg.size() == 3 && section == QLatin1String("ledger")) return ledger(id, query, today);
    if (seg.size() != 2) return notFound();
    if (section == QLatin1String("chart")) {
      const QHash<qint64, Net> n = sums(lines(today), QString(), QString());
      QList<QVariantMap> rows;
      for (const QVariant& v : _accounts) {
        const QVariantMap a = v.toMap();
        // Every account, the sales tax one too before anything was posted to it: a device that
        // sends its books up finds each built-in account here by its code.
        const Net s = n.value(a.value("id").toLongLong());
        rows << accountOut(a, s.net, s.count);
      }
      // Codes are compared as text, which orders the four-digit codes by number. Accounts with
      // equal codes keep their stored order.
      std::stable_sort(rows.begin(), rows.end(), [](const QVariantMap& a, const QVariantMap& b) { return str(a, "code") < str(b, "code"); });
      QVariantList out;
      for (const QVariantMap& r : rows) out << r;
      return Answer{200, out};
    }
    if (section == QLatin1String("summary")) return Answer{200, summary(from, to, today)};
    // Passes the days on as given: without them the result covers the whole ledger, while the
    // balance sheet and trial balance fall back to today.
    if (section == QLatin1String("profit-loss")) return Answer{200, profitLoss(lines(today), from, to)};
    if (section == QLatin1String("balance-sheet")) return Answer{200, balanceSheet(lines(today), asAt)};
    if (section == QLatin1String("trial-balance")) return Answer{200, trialBalance(lines(today), asAt)};
    if (section == QLatin1String("check")) return Answer{200, check(today)};
    if (section == QLatin1String("loans")) return Answer{200, loans()};
    if (section == QLatin1String("vouchers")) return Answer{200, voucherList(query)};
    if (section == QLatin1String("journal")) return Answer{200, journal(query, today)};
    return notFound();
  }
  // Lines are built anew for each request, so there is nothing stored to rebuild, and the result
  // of the check is the whole answer.
  if (section == QLatin1String("rebuild") && post && seg.size() == 2) return Answer{200, check(today)};
  if (section == QLatin1String("chart")) {
    if (post && seg.size() == 2) return saveAccount(body, std::nullopt, today);
    if (seg.size() < 3) return notFound();
    const qint64 at = find(id);
    if (at < 0) return notFound(S("Account not found"));
    if (put && seg.size() == 3) return saveAccount(body, id, today);
    // Sets the mark without looking at its old value, so restoring an active account succeeds and
    // changes nothing.
    if (post && seg.size() == 4 && seg[3] == QLatin1String("restore")) {
      QVariantMap a = _accounts[at].toMap();
      a.insert("active", true);
      _accounts[at] = a;
      return Answer{200, QVariantMap{{"ok", true}}};
    }
    if (del && seg.size() == 3) {
      QVariantMap a = _accounts[at].toMap();
      if (flag(a.value("is_system"))) return badRequest(S("Built-in accounts cannot be removed"));
      bool used = false;
      // A voucher naming the account on either side makes it used. Removing it then would leave
      // lines pointing to an account that no longer exists, so it is archived instead.
      for (const QVariantMap& v : _vouchers) used = used || idIn(v, "debit_account_id") == id || idIn(v, "credit_account_id") == id;
      if (!used) {
        // An opening balance does not count as use. It goes together with its counter line on
        // 9001, since both come from the account, so the ledger still balances.
        _accounts.removeAt(at);
        return Answer{200, QVariantMap{{"deleted", true}, {"archived", false}}};
      }
      // An archived account stays in the list, so its name and past lines remain in the
      // statements. It leaves the money lists, and saveVoucher refuses it until it is restored.
      a.insert("active", false);
      _accounts[at] = a;
      return Answer{200, QVariantMap{{"deleted", false}, {"archived", true}}};
    }
    return notFound();
  }
  if (section == QLatin1String("vouchers")) {
    if (post && seg.size() == 2) return saveVoucher(body, std::nullopt, today, staff);
    if (seg.size() != 3) return notFound();
    if (put) return saveVoucher(body, id, today, staff);
    if (del) {
      // remove gives the number of entries taken out, so 0 means the id was unknown. Both ledger
      // lines vanish with the voucher, as they are derived from it.
      if (_vouchers.remove(id) == 0) return notFound(S("Entry not found"));
      return Answer{200, QVariantMap{{"ok", true}}};
    }
  }
  return notFound();
}
