#include "data/book_postings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QMap>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <functional>
#include <tuple>
#include <vector>

#include "core/money.h"
#include "data/books.h"
#include "data/db.h"
#include "data/repo/frame.h"

namespace {

QString S(const char* latin) { return QString::fromLatin1(latin); }

// The id of a built-in account, looked up once per statement.
QString acct(const char* code) { return QStringLiteral("(SELECT id FROM acc_accounts WHERE code = '%1')").arg(S(code)); }

// The money account of a payment: its own code when that names a money account, else cash for
// cash (or no method) and bank for every other method.
QString moneyBy(const QString& code, const QString& isCash) {
  return QStringLiteral("(CASE WHEN %1 IN (SELECT code FROM acc_accounts WHERE is_money = 1) "
                        "THEN (SELECT id FROM acc_accounts WHERE code = %1) "
                        "WHEN %2 THEN %3 ELSE %4 END)")
      .arg(code, isCash, acct("1001"), acct("1002"));
}
QString cashOf(const QString& t) { return QStringLiteral("IFNULL(%1.method, '') IN ('', 'cash')").arg(t); }
QString moneyOf(const QString& t) { return moneyBy(t + QStringLiteral(".account_code"), cashOf(t)); }

struct Posting {
  QString drCode;  // a built-in code when the side is always that account, else empty
  QString crCode;
  QString dr;      // SQL of the account id
  QString cr;
  QString amount;  // SQL of the amount, before rounding
  QString join;    // a further FROM part that the amount needs
  // The side that varies by row names a money account only (else any account).
  bool moneySide = false;
  // A side may name an account that no longer exists (the line is then left out).
  bool mayMiss = false;
  // When not empty: the built-in codes that the side that varies by row can name.
  QStringList varyCodes = {};
  // When not empty: the amount read for one row at a time, without the join (a page's few rows;
  // the join serves a pass over every row).
  QString each = {};
  // The table of the lines that `each` reads, the column that links them to the row and the
  // columns whose change moves the amount.
  QString lines = {}, link = {}, moves = {};
  // When not empty: the columns of the row that hold the ids the sides read their accounts by; a
  // side names an account only where its column holds that account's id, which is quicker to ask.
  QString drHeld = {}, crHeld = {};
  bool fixed() const { return !drCode.isEmpty() && !crCode.isEmpty(); }
};

Posting fixedPosting(const char* dr, const char* cr, const QString& amount, const QString& join = {}) {
  return Posting{S(dr), S(cr), acct(dr), acct(cr), amount, join};
}

using Describe = std::function<QString(const Row& row, int posting, const QHash<qint64, QString>& names)>;

// One way that a posting's descriptions begin: the fixed words in lower case, '#' standing for a
// run of digits and a '$' at the end when nothing follows them; `when`, when not empty, is the
// condition on a record (never NULL) under which its description begins so.
struct Lead {
  QString words;
  QString when = {};
};

struct Source {
  QString refType;
  QString from;
  QString where;
  QString date;    // SQL of the stored date
  QString rid;     // SQL of the row's key
  QString rank;    // SQL of the row's place in built order
  QString refUid;  // SQL of the source's key as the lines carry it
  QString fields;  // the columns that the descriptions read
  QList<Posting> postings;
  Describe describe;
  // For a search: every description reads its fixed words (and document numbers) first and its
  // free text (a name) last, after a dot. `frames` are the texts that can stand before the dot,
  // or in place of a blank name, in lower case, '#' standing for a run of digits; `holds` is the
  // condition on a row that its free text can hold the text (bound at the given parameter without
  // a leading space, given whole beside it), empty when every row can. A source without them is
  // read whole.
  QStringList frames = {};
  std::function<QString(const QString& param, const QString& text)> holds = {};
  // For a search: by posting, the ways its every description begins (none: not known).
  QList<QList<Lead>> leads = {};
  // SQL of a dated row's time, when it is not the stored date itself: a text that starts with the
  // row's day and sorts in time.
  QString at = {};
};

bool canHold(const QString& frame, const QString& text, bool goesOn = false);

// The condition that a stored text, read as the descriptions read it, can hold the lower-case
// text bound at p: SQLite lowers only ASCII letters, so any other text (or a value that is no
// text) is left for the descriptions to decide.
QString mayHold(const QString& sql, const QString& p) {
  return QStringLiteral("(typeof(%1) NOT IN ('text', 'null') OR instr(lower(%1), %2) > 0 OR %1 GLOB '*[^ -~]*')")
      .arg(sql, p);
}

QString str(const Row& r, const char* key) { return asStr(r.value(S(key))); }

QString orElse(const QString& text, const char* fallback) {
  const QString t = text.trimmed();
  return t.isEmpty() ? S(fallback) : t;
}

// The document number text, or empty for a record that has none.
QString numbered(const char* prefix, const QVariant& no) {
  if (!no.isValid() || no.isNull()) return {};
  const QString n = Repo::docNo(S(prefix), no);
  return n.endsWith(QLatin1String("-new")) ? QString() : n;
}

const QString dot = QStringLiteral(" \u00b7 ");

const QString kDayPattern = S("'[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*'");

QString wellFormed(const QString& col) { return QStringLiteral("IFNULL(%1 GLOB %2, 0)").arg(col, kDayPattern); }

// What a stock move changed its batch's worth by, as it was written with the move at the batch's
// cost of that moment: valued at the cost of today, a top-up since would value it again.
// A move written before moves kept it has none and is valued as it always was, at the batch's
// cost of today: a count, the batch's worth (its stock at its cost, to the paisa) after it less
// its worth before it, its stock before it being its earlier moves'; the other moves at their
// units at the cost.
const QString kCountBefore = QStringLiteral(
    "IFNULL((SELECT SUM(x.qty_delta) FROM stock_moves x WHERE x.batch_uid = m.batch_uid AND x.rowid < m.rowid), 0)");
const QString kMoveWorth =
    QStringLiteral("(CASE WHEN m.worth IS NOT NULL THEN m.worth WHEN m.reason = 'adjust' THEN (round(round((%1 + IFNULL(m.qty_delta, 0)) * 100) / 100.0 * "
                   "IFNULL(b.cost, 0) * 100) - round(round(%1 * 100) / 100.0 * IFNULL(b.cost, 0) * 100)) / 100.0 "
                   "ELSE IFNULL(m.qty_delta, 0) * IFNULL(b.cost, 0) END)")
        .arg(kCountBefore);

const QList<Source>& sources() {
  static const QList<Source> list = [] {
    QList<Source> l;
    l << Source{S("sale"), S("sales s"), S("1"), S("s.date"), S("s.rowid"), S("s.rowid"), S("s.uid"),
                S("s.no AS no, s.customer_name AS customer_name, "
                  "(SELECT c.name FROM customers c WHERE c.uid = s.customer_uid) AS cust"),
                {fixedPosting("1003", "3001", S("IFNULL(s.subtotal, 0)")),
                 fixedPosting("4005", "1003", S("IFNULL(s.discount, 0)")),
                 fixedPosting("1003", "2002", S("IFNULL(s.tax, 0)")),
                 [] {
                   Posting p = fixedPosting("4001", "1004", S("IFNULL(g.cogs, 0)"),
                                            S("LEFT JOIN (SELECT sale_uid, SUM(qty * cost) AS cogs FROM sale_items "
                                              "GROUP BY sale_uid) g ON g.sale_uid = s.uid"));
                   p.each = S("IFNULL((SELECT SUM(i.qty * i.cost) FROM sale_items i WHERE i.sale_uid = s.uid), 0)");
                   p.lines = S("sale_items");
                   p.link = S("sale_uid");
                   p.moves = S("sale_uid, qty, cost");
                   return p;
                 }()},
                [](const Row& r, int k, const QHash<qint64, QString>&) {
                  const QString n = Repo::docNo(S("S"), r.value(S("no")));
                  switch (k) {
                    case 0: {
                      const QVariant given = r.value(S("customer_name"));
                      const QString name = asStr(given).isEmpty() ? str(r, "cust") : asStr(given);
                      return S("Sale ") + n + dot + orElse(name, "Walk-in");
                    }
                    case 1: return S("Discount on ") + n;
                    case 2: return S("Sales tax on ") + n;
                    default: return S("Cost of medicines sold, ") + n;
                  }
                }};
    l.last().leads = {{{S("sale s-# \u00b7 ")}, {S("sale s-new \u00b7 ")}},
                      {{S("discount on s-#$")}, {S("discount on s-new$")}},
                      {{S("sales tax on s-#$")}, {S("sales tax on s-new$")}},
                      {{S("cost of medicines sold, s-#$")}, {S("cost of medicines sold, s-new$")}}};
    l.last().frames = {S("sale s-# "), S("sale s-new "), S("discount on s-#"), S("discount on s-new"),
                       S("sales tax on s-#"), S("sales tax on s-new"), S("cost of medicines sold, s-#"),
                       S("cost of medicines sold, s-new"), S(" walk-in")};
    // The names typed on bills are few beside the bills: each is looked at once, stepping through
    // their index from one name to the next.
    l.last().holds = [](const QString& p, const QString&) {
      return QStringLiteral("(s.customer_name IN (WITH RECURSIVE n(v) AS (SELECT MIN(customer_name) FROM sales UNION "
                            "ALL SELECT (SELECT MIN(customer_name) FROM sales WHERE customer_name > n.v) FROM n WHERE "
                            "n.v IS NOT NULL) SELECT v FROM n WHERE %1) OR (IFNULL(s.customer_name, '') = '' AND "
                            "s.customer_uid IN (SELECT x.uid FROM customers x WHERE %2)))")
          .arg(mayHold(S("v"), p), mayHold(S("x.name"), p));
    };
    l << Source{S("payment"), S("payments p"), S("1"), S("p.date"), S("p.rowid"), S("p.rowid"), S("p.uid"),
                S("p.no AS no, (SELECT x.no FROM sales x WHERE x.uid = p.sale_uid) AS sale_no, "
                  "(SELECT c.name FROM customers c WHERE c.uid = p.customer_uid) AS cust"),
                {Posting{{}, S("1003"), moneyOf(S("p")), acct("1003"), S("IFNULL(p.amount, 0)"), {}, true}},
                [](const Row& r, int, const QHash<qint64, QString>&) {
                  const QString sale = numbered("S", r.value(S("sale_no")));
                  const QString ref = sale.isEmpty() ? S("receipt ") + Repo::docNo(S("R"), r.value(S("no")))
                                                     : S("for ") + sale;
                  return S("Payment received ") + ref + dot + orElse(str(r, "cust"), "Walk-in");
                }};
    {
      // Nearly every payment is of a bill: those that name one with a number are known without
      // describing them. The bill is looked up in its key's index alone, and the few bills
      // without a number as a document shows it (none, below 1, too large, or text, which SQL
      // orders above every number) are found through the number's index.
      const QString ofBill = S("(EXISTS (SELECT 1 FROM sales x WHERE x.uid = p.sale_uid) AND p.sale_uid NOT IN (SELECT "
                               "x.uid FROM sales x WHERE x.no IS NULL OR x.no < 1 OR x.no >= 9.2e18))");
      l.last().leads = {{{S("payment received for s-# \u00b7 "), ofBill},
                         {S("payment received receipt r-# \u00b7 "),
                          QStringLiteral("(NOT %1 AND typeof(p.no) = 'integer' AND p.no >= 1 AND p.no < 9.2e18)").arg(ofBill)},
                         {S("payment received receipt r-new \u00b7 "),
                          QStringLiteral("(NOT %1 AND p.no IS NULL)").arg(ofBill)}}};
    }
    l.last().frames = {S("payment received for s-# "), S("payment received receipt r-# "),
                       S("payment received receipt r-new "), S(" walk-in")};
    l.last().holds = [](const QString& p, const QString&) {
      return QStringLiteral("p.customer_uid IN (SELECT x.uid FROM customers x WHERE %1)").arg(mayHold(S("x.name"), p));
    };
    l << Source{S("purchase"), S("purchases pu"), S("1"), S("pu.date"), S("pu.rowid"), S("pu.rowid"), S("pu.uid"),
                S("pu.no AS no, pu.invoice_no AS invoice_no, "
                  "(SELECT x.name FROM suppliers x WHERE x.uid = pu.supplier_uid) AS sup"),
                {fixedPosting("1004", "2001", S("IFNULL(pu.total, 0)"))},
                [](const Row& r, int, const QHash<qint64, QString>&) {
                  const QString bill = str(r, "invoice_no");
                  return S("Purchase ") + Repo::docNo(S("P"), r.value(S("no"))) +
                         (bill.isEmpty() ? QString() : S(" (bill ") + bill + S(")")) + dot +
                         orElse(str(r, "sup"), "No supplier");
                }};
    l.last().leads = {{{S("purchase p-#")}, {S("purchase p-new")}}};
    l.last().frames = {S("purchase p-# "), S("purchase p-new "), S(" no supplier")};
    // The bill's number stands inside the fixed words: a text that can start in the words before
    // it or reach past it is looked for on every row.
    l.last().holds = [](const QString& p, const QString& text) {
      if (text.contains(QLatin1Char(')')) || canHold(S("purchase p-# (bill "), text, true) ||
          canHold(S("purchase p-new (bill "), text, true))
        return QString();
      return QStringLiteral("(%1 OR pu.supplier_uid IN (SELECT x.uid FROM suppliers x WHERE %2))")
          .arg(mayHold(S("pu.invoice_no"), p), mayHold(S("x.name"), p));
    };
    l << Source{S("sup_payment"), S("supplier_payments sp"), S("1"), S("sp.date"), S("sp.rowid"), S("sp.rowid"),
                S("sp.uid"),
                S("sp.purchase_uid AS purchase_uid, (SELECT x.no FROM purchases x WHERE x.uid = sp.purchase_uid) "
                  "AS pur_no, (SELECT x.name FROM suppliers x WHERE x.uid = sp.supplier_uid) AS sup"),
                {Posting{S("2001"), {}, acct("2001"), moneyOf(S("sp")), S("IFNULL(sp.amount, 0)"), {}, true}},
                [](const Row& r, int, const QHash<qint64, QString>&) {
                  const QString pur = str(r, "purchase_uid").isEmpty() ? QString() : numbered("P", r.value(S("pur_no")));
                  return S("Paid to supplier") + (pur.isEmpty() ? QString() : S(" for ") + pur) + dot +
                         orElse(str(r, "sup"), "Supplier");
                }};
    l.last().leads = {{{S("paid to supplier")}}};
    l.last().frames = {S("paid to supplier "), S("paid to supplier for p-# "), S(" supplier")};
    l.last().holds = [](const QString& p, const QString&) {
      return QStringLiteral("sp.supplier_uid IN (SELECT x.uid FROM suppliers x WHERE %1)").arg(mayHold(S("x.name"), p));
    };
    l << Source{S("cust_opening"), S("customers c"), S("IFNULL(c.opening_balance, 0) <> 0"), S("c.created_at"),
                S("c.rowid"), S("c.rowid"), S("c.uid"), S("c.name AS name"),
                {fixedPosting("1003", "9001", S("IFNULL(c.opening_balance, 0)"))},
                [](const Row& r, int, const QHash<qint64, QString>&) { return S("Opening udhaar") + dot + str(r, "name"); }};
    l.last().leads = {{{S("opening udhaar \u00b7 ")}}};
    l.last().frames = {S("opening udhaar ")};
    l.last().holds = [](const QString& p, const QString&) { return mayHold(S("c.name"), p); };
    l << Source{S("sup_opening"), S("suppliers su"), S("IFNULL(su.opening_balance, 0) <> 0"), S("su.created_at"),
                S("su.rowid"), S("su.rowid"), S("su.uid"), S("su.name AS name"),
                {fixedPosting("9001", "2001", S("IFNULL(su.opening_balance, 0)"))},
                [](const Row& r, int, const QHash<qint64, QString>&) {
                  return S("Opening balance owed") + dot + str(r, "name");
                }};
    l.last().leads = {{{S("opening balance owed \u00b7 ")}}};
    l.last().frames = {S("opening balance owed ")};
    l.last().holds = [](const QString& p, const QString&) { return mayHold(S("su.name"), p); };
    l << Source{S("stock"), S("stock_moves m LEFT JOIN batches b ON b.uid = m.batch_uid"),
                S("m.reason IN ('opening', 'adjust', 'expired', 'damaged', 'return')"), S("m.date"), S("m.rowid"),
                S("m.rowid"), S("m.uid"),
                S("m.reason AS reason, (SELECT x.name FROM medicines x WHERE x.uid = m.medicine_uid) AS med, "
                  "b.batch_no AS batch_no"),
                {Posting{S("1004"), {}, acct("1004"),
                         QStringLiteral("(CASE m.reason WHEN 'opening' THEN %1 ELSE %2 END)").arg(acct("9001"), acct("4006")),
                         kMoveWorth, {}, false, false, {S("9001"), S("4006")}}},
                [](const Row& r, int, const QHash<qint64, QString>&) {
                  static const QHash<QString, QString> labels = {{S("opening"), S("Opening stock")},
                                                                 {S("adjust"), S("Stock count")},
                                                                 {S("expired"), S("Expired stock written off")},
                                                                 {S("damaged"), S("Damaged stock written off")},
                                                                 {S("return"), S("Returned to supplier")}};
                  const QVariant med = r.value(S("med"));
                  const QString batch = str(r, "batch_no");
                  const QString item = (med.isValid() && !med.isNull() ? asStr(med) : S("Medicine")) +
                                       (batch.isEmpty() ? QString() : S(" (batch ") + batch + S(")"));
                  return labels.value(str(r, "reason")) + dot + item;
                }};
    l.last().leads = {{{S("opening stock \u00b7 "), S("m.reason = 'opening'")},
                       {S("stock count \u00b7 "), S("m.reason = 'adjust'")},
                       {S("expired stock written off \u00b7 "), S("m.reason = 'expired'")},
                       {S("damaged stock written off \u00b7 "), S("m.reason = 'damaged'")},
                       {S("returned to supplier \u00b7 "), S("m.reason = 'return'")}}};
    l.last().frames = {S("opening stock "), S("stock count "), S("expired stock written off "),
                       S("damaged stock written off "), S("returned to supplier "), S(" medicine")};
    // The free text is the medicine's name and then its batch's " (batch ...)": a text within one
    // of them is looked for in the medicines and the batches; one that reaches from the name into
    // the batch, on every row.
    l.last().holds = [](const QString& p, const QString& text) {
      if (text.indexOf(S(" ("), 1) > 0 || text.endsWith(QLatin1Char(' ')))
        return QStringLiteral("(typeof(%1) NOT IN ('text', 'null') OR typeof(b.batch_no) NOT IN ('text', 'null') OR %2)")
            .arg(S("(SELECT x.name FROM medicines x WHERE x.uid = m.medicine_uid)"),
                 mayHold(S("(IFNULL((SELECT x.name FROM medicines x WHERE x.uid = m.medicine_uid), 'Medicine') || ' "
                           "(batch ' || IFNULL(b.batch_no, '') || ')')"),
                         p));
      // Within the batch's words, the batch's number alone holds a text that starts after " (batch ".
      const QString rest = text.startsWith(QLatin1Char(' ')) ? text.mid(1) : text;
      const QString batch = rest.contains(QLatin1Char(')')) || canHold(S(" (batch "), rest, true)
                                ? S("(' (batch ' || y.batch_no || ')')")
                                : S("y.batch_no");
      // The moves are read through the small index of the reasons that post (the unary plus keeps
      // the medicine's and the batch's indexes out): through those, every sale of the medicines
      // named was read first.
      return QStringLiteral("(+m.medicine_uid IN (SELECT x.uid FROM medicines x WHERE %1) OR +m.batch_uid IN (SELECT y.uid "
                            "FROM batches y WHERE %2))")
          .arg(mayHold(S("x.name"), p), mayHold(batch, p) + S(" OR typeof(y.batch_no) NOT IN ('text', 'null')"));
    };
    const QString derived = QStringLiteral("'") + BookPostings::derivedCodes().join(QStringLiteral("', '")) + QStringLiteral("'");
    const QString debitNature = S("a.account_type IN ('asset', 'expense')");
    l << Source{S("acct_opening"), S("acc_accounts a"),
                QStringLiteral("a.code NOT IN (%1) AND IFNULL(a.opening_balance, 0) <> 0").arg(derived),
                S("IFNULL(a.opening_date, a.created_at)"), S("a.id"),
                S("(SELECT COUNT(*) FROM acc_accounts a2 WHERE a2.code < a.code)"), S("CAST(a.id AS TEXT)"),
                S("a.name AS name"),
                {Posting{{}, {}, QStringLiteral("(CASE WHEN %1 THEN a.id ELSE %2 END)").arg(debitNature, acct("9001")),
                         QStringLiteral("(CASE WHEN %1 THEN %2 ELSE a.id END)").arg(debitNature, acct("9001")),
                         S("IFNULL(a.opening_balance, 0)"), {}}},
                [](const Row& r, int, const QHash<qint64, QString>&) { return S("Opening balance") + dot + str(r, "name"); }};
    l.last().leads = {{{S("opening balance \u00b7 ")}}};
    l << Source{S("voucher"), S("acc_vouchers v"), S("v.deleted = 0"), S("v.date"), S("v.id"), S("v.id"),
                S("CAST(v.id AS TEXT)"),
                S("v.kind AS kind, v.no AS no, v.party AS party, v.note AS note, v.debit_account_id AS dra, "
                  "v.credit_account_id AS cra"),
                {Posting{{}, {}, S("(SELECT x.id FROM acc_accounts x WHERE x.id = v.debit_account_id)"),
                         S("(SELECT x.id FROM acc_accounts x WHERE x.id = v.credit_account_id)"),
                         S("IFNULL(v.amount, 0)"), {}, false, true, {}, {}, {}, {}, {},
                         S("v.debit_account_id"), S("v.credit_account_id")}},
                [](const Row& r, int, const QHash<qint64, QString>& names) {
                  static const QHash<QString, QString> loanWords = {{S("loan_taken"), S("Loan taken from")},
                                                                    {S("loan_repay"), S("Loan paid back to")},
                                                                    {S("loan_given"), S("Loan given to")},
                                                                    {S("loan_back"), S("Loan received back from")}};
                  const QString kind = str(r, "kind");
                  const QString debit = names.value(asInt(r.value(S("dra"))));
                  const QString credit = names.value(asInt(r.value(S("cra"))));
                  QString label;
                  if (loanWords.contains(kind)) label = loanWords.value(kind) + S(" ") + str(r, "party");
                  else if (kind == QLatin1String("expense")) label = debit;
                  else if (kind == QLatin1String("income")) label = credit;
                  else if (kind == QLatin1String("transfer")) label = S("Transfer ") + credit + S(" to ") + debit;
                  else label = S("Journal entry");
                  const QString note = str(r, "note");
                  if (!note.isEmpty()) label += S(": ") + note;
                  return Books::vno(kind, r.value(S("no"))) + dot + label;
                }};
    // An entry is dated by its day alone; within it, it stands at the time it was written.
    l.last().at = QStringLiteral("(substr(v.date, 1, 10) || (CASE WHEN length(v.date) > 10 THEN substr(v.date, 11) "
                                 "WHEN %1 THEN substr(v.created_at, 11) ELSE '' END))")
                      .arg(wellFormed(S("v.created_at")));
    return l;
  }();
  return list;
}

// Whether text can stand anywhere in a text that the frame gives, its '#' read as any run of
// digits; with goesOn, also where it starts in the frame and goes on past its end.
bool canHold(const QString& frame, const QString& text, bool goesOn) {
  const std::function<bool(qsizetype, qsizetype)> from = [&](qsizetype fi, qsizetype ti) {
    if (ti == text.size()) return true;
    if (fi == frame.size()) return goesOn;
    const QChar t = text.at(ti);
    if (frame.at(fi) != QLatin1Char('#')) return frame.at(fi) == t && from(fi + 1, ti + 1);
    // A digit of the run: more of it, or the run ends here.
    return t >= QLatin1Char('0') && t <= QLatin1Char('9') && (from(fi, ti + 1) || from(fi + 1, ti + 1));
  };
  for (qsizetype fi = 0; fi < frame.size(); ++fi)
    if (from(fi, 0)) return true;
  return false;
}

// Whether every description that begins with the lead holds the text: it stands in the lead's
// words between their digits.
bool leadHolds(const Lead& l, const QString& text) {
  const QString words = l.words.endsWith(QLatin1Char('$')) ? l.words.chopped(1) : l.words;
  for (const QString& part : words.split(QLatin1Char('#')))
    if (part.contains(text)) return true;
  return false;
}

// Whether no description that begins with the lead can hold the text: nothing follows its words,
// and they cannot.
bool leadBars(const Lead& l, const QString& text) {
  return l.words.endsWith(QLatin1Char('$')) && !canHold(l.words.chopped(1), text);
}

// Numbered parameters, each value bound once however often the text names it.
struct Binder {
  QVariantList args;
  QHash<QString, QString> named;
  QString operator()(const QString& key, const QVariant& value) {
    if (named.contains(key)) return named.value(key);
    args << value;
    const QString p = QStringLiteral("?%1").arg(args.size());
    named.insert(key, p);
    return p;
  }
};

// The sources whose stored date has an index (and a small one of the rows whose date is no day):
// their newest rows are found without reading all, in the order of their times where the time
// is the stored date (the index holds the rows of one date in the order of their keys).
struct IndexedSource {
  QString refType, table, column;
};

const QList<IndexedSource>& indexedSources() {
  static const QList<IndexedSource> l = {{S("sale"), S("sales"), S("date")},
                                         {S("payment"), S("payments"), S("date")},
                                         {S("purchase"), S("purchases"), S("date")},
                                         {S("sup_payment"), S("supplier_payments"), S("date")},
                                         {S("voucher"), S("acc_vouchers"), S("date")},
                                         {S("stock"), S("stock_moves"), S("date")},
                                         {S("cust_opening"), S("customers"), S("created_at")},
                                         {S("sup_opening"), S("suppliers"), S("created_at")}};
  return l;
}

const IndexedSource* indexOf(const Source& s) {
  for (const IndexedSource& i : indexedSources())
    if (i.refType == s.refType) return &i;
  return nullptr;
}

bool dateIndexed(const Source& s) { return indexOf(s) != nullptr; }

QString dayExpr(const QString& col, Binder& b) {
  return QStringLiteral("(CASE WHEN %1 THEN substr(%2, 1, 10) ELSE %3 END)")
      .arg(wellFormed(col), col, b(S("today"), BookPostings::today()));
}

// A dated row's time, as BookLine::at holds it.
QString atOf(const Source& s) { return s.at.isEmpty() ? s.date : s.at; }

// A row's time: a row without a day counts as today, its time the day alone.
QString timeExpr(const Source& s, Binder& b) {
  return QStringLiteral("(CASE WHEN %1 THEN %2 ELSE %3 END)")
      .arg(wellFormed(s.date), atOf(s), b(S("today"), BookPostings::today()));
}

// The first text above every stored date whose day is `day` or earlier.
QString after(const QString& day) {
  QString s = day;
  s[9] = QChar(s[9].unicode() + 1);
  return s;
}

bool inBounds(const QString& day, const QString& lo, const QString& hi) {
  return (lo.isEmpty() || day >= lo) && (hi.isEmpty() || day <= hi);
}

// The condition that a row's date lies within lo..hi. Undated rows count as today; dated rows
// compare their stored text, so that an index on the date can serve.
QString rangeCond(const QString& col, const QString& lo, const QString& hi, Binder& b) {
  if (lo.isEmpty() && hi.isEmpty()) return S("1");
  QStringList parts;
  if (!lo.isEmpty()) parts << QStringLiteral("%1 >= %2").arg(col, b(S("lo"), lo));
  if (!hi.isEmpty()) parts << QStringLiteral("%1 < %2").arg(col, b(S("hi"), after(hi)));
  parts << wellFormed(col);
  const QString dated = parts.join(S(" AND "));
  if (!inBounds(BookPostings::today(), lo, hi)) return QStringLiteral("(%1)").arg(dated);
  return QStringLiteral("((%1) OR NOT %2)").arg(dated, wellFormed(col));
}

// The same bounds as conditions that an index can serve each: the dated rows within them and,
// when today is within them, the undated rows apart (one condition "1" when both are open). Read
// under rangeCond's one condition, every row of the table was gone through, whatever the days.
QStringList rangeParts(const QString& col, const QString& lo, const QString& hi, Binder& b) {
  if (lo.isEmpty() && hi.isEmpty()) return {S("1")};
  QStringList dated;
  if (!lo.isEmpty()) dated << QStringLiteral("%1 >= %2").arg(col, b(S("lo"), lo));
  if (!hi.isEmpty()) dated << QStringLiteral("%1 < %2").arg(col, b(S("hi"), after(hi)));
  dated << wellFormed(col);
  QStringList out{QStringLiteral("(%1)").arg(dated.join(S(" AND ")))};
  if (inBounds(BookPostings::today(), lo, hi)) out << QStringLiteral("NOT %1").arg(wellFormed(col));
  return out;
}

QString splitCond(const QString& col, const QString& split, Binder& b) {
  return QStringLiteral("(CASE WHEN %1 THEN %2 >= %3 ELSE %4 END)")
      .arg(wellFormed(col), col, b(S("split"), split), BookPostings::today() >= split ? S("1") : S("0"));
}

QString cents(const Posting& p) { return QStringLiteral("round((%1) * 100)").arg(p.amount); }
// As cents, read for a few rows at a time.
QString centsEach(const Posting& p) {
  return p.each.isEmpty() ? cents(p) : QStringLiteral("round((%1) * 100)").arg(p.each);
}
QString joinOf(const Posting& p, bool few) { return few && !p.each.isEmpty() ? QString() : p.join; }

constexpr qint64 kRankSpan = qint64(1) << 36;

QString seqExpr(int src, const Source& s, int k, int side) {
  return QStringLiteral("(((%1 * %2 + %3) * 8 + %4) * 2 + %5)").arg(src).arg(kRankSpan).arg(s.rank).arg(k).arg(side);
}

void addSums(BookPostings::Sums& to, double net, double pos, double neg, qint64 count, bool asDebit) {
  // pos and neg are the positive and negative amounts of pairs whose debit side is `to` when
  // asDebit; a negative amount changes sides.
  to.net += asDebit ? net : -net;
  if (asDebit) {
    to.debit += pos;
    to.credit += -neg;
  } else {
    to.credit += pos;
    to.debit += -neg;
  }
  to.count += count;
}


// The account a ledger or a filtered sum is about.
struct Target {
  qint64 id = 0;
  QString code;
  bool money = false;
};

Target targetOf(Db& db, qint64 id) {
  const Row a = db.one(QStringLiteral("SELECT code, is_money FROM acc_accounts WHERE id = ?"), {id});
  return Target{id, asStr(a.value(QStringLiteral("code"))), asInt(a.value(QStringLiteral("is_money"))) != 0};
}

// Whether the side can name the account: a fixed side is known without reading a row, a money
// side names money accounts only.
bool sideCan(const QString& code, const Posting& p, const Target& t) {
  if (!code.isEmpty()) return code == t.code;
  if (!p.varyCodes.isEmpty()) return p.varyCodes.contains(t.code);
  return !p.moneySide || t.money;
}

bool touches(const Posting& p, const Target& t) {
  return sideCan(p.drCode, p, t) || sideCan(p.crCode, p, t);
}

// --- kept sums ----------------------------------------------------------------------------------
// The records that grow with the shop's trade keep their postings' sums by day in a table of the
// file's own, changed by triggers in the same transaction as the record, so a read adds up a few
// rows per day instead of rounding every record of all history again. Only postings whose
// accounts come from the record's own row are kept, and whose amounts come from it or from its
// own lines (a sale's cost of medicines sold: a change to a line takes the sale's whole cost
// out before it and puts it back after it, so the sums hold each sale's cost rounded once).
// The table holds what picks a payment's money account, never the account: a change to the chart
// then needs no change here.

const QString kKeptTable = S("book_sums");
const QString kKeptColumns = S("src, k, day, coded, code, cash, net, pos, cnt");

struct KeptSource {
  int index = 0;  // in sources()
  QString table;
  QString alias;
  QList<int> postings;
  QStringList watched;  // the columns whose change moves the sums
};

bool isMoneySide(const QString& side, const QString& alias) { return side == moneyOf(alias); }

bool keepable(const Posting& p, const QString& alias) {
  if ((!p.join.isEmpty() && p.lines.isEmpty()) || p.mayMiss || !p.varyCodes.isEmpty()) return false;
  return p.fixed() || (p.moneySide && (isMoneySide(p.dr, alias) || isMoneySide(p.cr, alias)));
}

bool isMoneyPosting(const Posting& p, const QString& alias) { return !p.fixed() && keepable(p, alias); }

const QList<KeptSource>& keptSources() {
  static const QList<KeptSource> list = [] {
    const QStringList tables{S("sales"), S("payments"), S("purchases"), S("supplier_payments")};
    QList<KeptSource> out;
    const QList<Source>& all = sources();
    for (int si = 0; si < all.size(); ++si) {
      const Source& s = all[si];
      const QStringList from = s.from.split(QLatin1Char(' '));
      if (from.size() != 2 || !tables.contains(from[0]) || s.where != QLatin1String("1")) continue;
      KeptSource k{si, from[0], from[1], {}, {}};
      const QRegularExpression column(QStringLiteral("\\b%1\\.(\\w+)").arg(k.alias));
      QString read = s.date;
      for (int pk = 0; pk < s.postings.size(); ++pk) {
        const Posting& p = s.postings[pk];
        if (!keepable(p, k.alias)) continue;
        k.postings << pk;
        read += S(" ") + (p.lines.isEmpty() ? p.amount : p.each) + S(" ") + p.dr + S(" ") + p.cr;
      }
      if (k.postings.isEmpty()) continue;
      for (const QRegularExpressionMatch& m : column.globalMatch(read))
        if (!k.watched.contains(m.captured(1))) k.watched << m.captured(1);
      out << k;
    }
    return out;
  }();
  return list;
}

const KeptSource* keptOf(int si) {
  for (const KeptSource& k : keptSources())
    if (k.index == si) return &k;
  return nullptr;
}

// A piece of the source's SQL about its row, made about the trigger's OLD or NEW row instead.
QString aboutRow(const QString& sql, const KeptSource& k, const QString& row) {
  QString out = sql;
  return out.replace(QRegularExpression(QStringLiteral("\\b%1\\.").arg(k.alias)), row + S("."));
}

// One posting of a row as the kept table keys it: src, k, day, coded, code, cash and the amount
// in cents, about `row` (the trigger's OLD or NEW, or the source's own alias).
QStringList keptKey(const KeptSource& k, int pk, const QString& row) {
  const Source& s = sources()[k.index];
  const Posting& p = s.postings[pk];
  const QString date = aboutRow(s.date, k, row);
  const bool money = isMoneyPosting(p, k.alias);
  return {QStringLiteral("'%1'").arg(s.refType),
          QString::number(pk),
          QStringLiteral("(CASE WHEN %1 THEN substr(%2, 1, 10) ELSE '' END)").arg(wellFormed(date), date),
          money ? QStringLiteral("(%1.account_code IS NOT NULL)").arg(row) : S("0"),
          money ? QStringLiteral("IFNULL(%1.account_code, '')").arg(row) : S("''"),
          money ? QStringLiteral("(%1)").arg(cashOf(row)) : S("0"),
          aboutRow(centsEach(p), k, row)};
}

// What one row adds to the kept sums (sign -1: what it takes away), one VALUES tuple per posting.
QStringList keptValues(const KeptSource& k, const QString& row, int sign) {
  const QString sg = sign < 0 ? S("-") : QString();
  QStringList out;
  for (int pk : k.postings) {
    const QStringList key = keptKey(k, pk, row);
    const QString& c = key[6];
    out << QStringLiteral("(%1, %2%3, %2max(%3, 0), %2(%3 <> 0))").arg(key.mid(0, 6).join(S(", ")), sg, c);
  }
  return out;
}

QString keptUpsert(const QStringList& values) {
  return QStringLiteral("INSERT INTO %1 (%2) VALUES %3 ON CONFLICT (src, k, day, coded, code, cash) DO UPDATE SET "
                        "net = net + excluded.net, pos = pos + excluded.pos, cnt = cnt + excluded.cnt;")
      .arg(kKeptTable, kKeptColumns, values.join(S(", ")));
}

// What the rows of the source that `where` picks give through one posting (sign -1: what they
// take away), read afresh from the rows as they are now.
QString keptRowsUpsert(const KeptSource& k, int pk, const QString& where, int sign) {
  const QStringList key = keptKey(k, pk, k.alias);
  const QString sg = sign < 0 ? S("-") : QString();
  return QStringLiteral("INSERT INTO %1 (%2) SELECT src, k, day, coded, code, cash, %3c, %3max(c, 0), %3(c <> 0) FROM "
                        "(SELECT %4 AS src, %5 AS k, %6 AS day, %7 AS coded, %8 AS code, %9 AS cash, %10 AS c FROM "
                        "%11 %12 WHERE %13) WHERE 1 ON CONFLICT (src, k, day, coded, code, cash) DO UPDATE SET "
                        "net = net + excluded.net, pos = pos + excluded.pos, cnt = cnt + excluded.cnt;")
      .arg(kKeptTable, kKeptColumns, sg, key[0], key[1], key[2], key[3], key[4], key[5])
      .arg(key[6], k.table, k.alias, where);
}

// The kept table and its triggers: (type, name, SQL as the file stores it).
struct KeptObject {
  QString type, name, sql;
};

const QList<KeptObject>& keptObjects() {
  static const QList<KeptObject> list = [] {
    QList<KeptObject> out;
    // Written on one line each and without IF NOT EXISTS, so that the text SQLite keeps is
    // exactly this and a changed or missing piece shows by comparison.
    out << KeptObject{S("table"), kKeptTable,
                      QStringLiteral("CREATE TABLE %1 (src TEXT NOT NULL, k INTEGER NOT NULL, day TEXT NOT NULL, "
                                     "coded INTEGER NOT NULL, code TEXT NOT NULL, cash INTEGER NOT NULL, "
                                     "net REAL NOT NULL DEFAULT 0, pos REAL NOT NULL DEFAULT 0, "
                                     "cnt INTEGER NOT NULL DEFAULT 0, "
                                     "PRIMARY KEY (src, k, day, coded, code, cash)) WITHOUT ROWID")
                          .arg(kKeptTable)};
    // No sync guard: pulled records are in the books like the shop's own.
    for (const KeptSource& k : keptSources()) {
      const QString name = kKeptTable + S("_") + k.table;
      out << KeptObject{S("trigger"), name + S("_ins"),
                        QStringLiteral("CREATE TRIGGER %1_ins AFTER INSERT ON %2 BEGIN %3 END")
                            .arg(name, k.table, keptUpsert(keptValues(k, S("NEW"), 1)))};
      out << KeptObject{S("trigger"), name + S("_del"),
                        QStringLiteral("CREATE TRIGGER %1_del AFTER DELETE ON %2 BEGIN %3 END")
                            .arg(name, k.table, keptUpsert(keptValues(k, S("OLD"), -1)))};
      out << KeptObject{S("trigger"), name + S("_upd"),
                        QStringLiteral("CREATE TRIGGER %1_upd AFTER UPDATE OF %2 ON %3 BEGIN %4 END")
                            .arg(name, k.watched.join(S(", ")), k.table,
                                 keptUpsert(keptValues(k, S("OLD"), -1) + keptValues(k, S("NEW"), 1)))};
      // A posting read from the row's lines: a change to a line takes its row's amount out
      // before it and puts it back after it.
      for (int pk : k.postings) {
        const Posting& p = sources()[k.index].postings[pk];
        if (p.lines.isEmpty()) continue;
        const QString lname = kKeptTable + S("_") + p.lines;
        const QString key = k.alias + S(".uid");
        const QString one = QStringLiteral("%1 = %2.%3").arg(key, S("%1"), p.link);
        const QString both = QStringLiteral("%1 IN (OLD.%2, NEW.%2)").arg(key, p.link);
        const QList<std::tuple<const char*, const char*, QString, int>> steps = {
            {"bi", "BEFORE INSERT", one.arg(S("NEW")), -1}, {"ai", "AFTER INSERT", one.arg(S("NEW")), 1},
            {"bd", "BEFORE DELETE", one.arg(S("OLD")), -1}, {"ad", "AFTER DELETE", one.arg(S("OLD")), 1},
            {"bu", "BEFORE UPDATE OF", both, -1},           {"au", "AFTER UPDATE OF", both, 1}};
        for (const auto& [suffix, when, where, sign] : steps) {
          const QString on = QString::fromLatin1(when).endsWith(QLatin1String(" OF")) ? QStringLiteral("%1 %2 ON %3").arg(S(when), p.moves, p.lines)
                                                                                      : QStringLiteral("%1 ON %2").arg(S(when), p.lines);
          out << KeptObject{S("trigger"), lname + S("_") + S(suffix),
                            QStringLiteral("CREATE TRIGGER %1_%2 %3 BEGIN %4 END")
                                .arg(lname, S(suffix), on, keptRowsUpsert(k, pk, where, sign))};
        }
      }
    }
    return out;
  }();
  return list;
}

// The kept sums' day bounds, as rangeCond and splitCond give them for the records' stored dates
// (a stored date compares as its day does, the bounds being days); '' is an undated row's day.
QString keptRange(const QString& lo, const QString& hi, Binder& b) {
  if (lo.isEmpty() && hi.isEmpty()) return S("1");
  QStringList parts{S("x.day <> ''")};
  if (!lo.isEmpty()) parts << QStringLiteral("x.day >= %1").arg(b(S("lo"), lo));
  if (!hi.isEmpty()) parts << QStringLiteral("x.day <= %1").arg(b(S("hi"), hi));
  const QString dated = parts.join(S(" AND "));
  if (!inBounds(BookPostings::today(), lo, hi)) return QStringLiteral("(%1)").arg(dated);
  return QStringLiteral("((%1) OR x.day = '')").arg(dated);
}

QString keptSplit(const QString& split, Binder& b) {
  return QStringLiteral("(CASE WHEN x.day <> '' THEN x.day >= %1 ELSE %2 END)")
      .arg(b(S("split"), split), BookPostings::today() >= split ? S("1") : S("0"));
}

// A posting's side read from a kept row.
QString keptSide(const QString& side, const KeptSource& k) {
  return isMoneySide(side, k.alias) ? moneyBy(S("(CASE WHEN x.coded = 1 THEN x.code END)"), S("x.cash = 1")) : side;
}

}  // namespace

const QStringList& BookPostings::derivedCodes() {
  static const QStringList codes = {S("1003"), S("1004"), S("2001"), S("2002"), S("3001"), S("4001"),
                                    S("4005"), S("4006"), S("9001"), S("1005"), S("2003")};
  return codes;
}

QStringList BookPostings::indexes() {
  // The other sources' dates have indexes of the schema's or of the busy reads' own.
  QStringList out{S("CREATE INDEX IF NOT EXISTS ix_supplier_payments_date ON supplier_payments(date)"),
                  // An account's ledger asks which vouchers hold it.
                  S("CREATE INDEX IF NOT EXISTS ix_acc_vouchers_debit ON acc_vouchers(debit_account_id)"),
                  S("CREATE INDEX IF NOT EXISTS ix_acc_vouchers_credit ON acc_vouchers(credit_account_id)"),
                  // A search steps through the names typed on the bills.
                  S("CREATE INDEX IF NOT EXISTS ix_sales_customer_name ON sales(customer_name)"),
                  // The openings of the people stand at the times they were added.
                  S("CREATE INDEX IF NOT EXISTS ix_customers_created_at ON customers(created_at)"),
                  S("CREATE INDEX IF NOT EXISTS ix_suppliers_created_at ON suppliers(created_at)")};
  // Most stock moves are the sales' own, which the books read through the sales: the few that
  // post lines of their own have an index of their own.
  for (const Source& s : sources())
    if (s.refType == QLatin1String("stock"))
      out << QStringLiteral("CREATE INDEX IF NOT EXISTS ix_stock_moves_books_date ON stock_moves(date) WHERE %1")
                 .arg(QString(s.where).remove(S("m.")));
  for (const IndexedSource& i : indexedSources()) {
    out << QStringLiteral("CREATE INDEX IF NOT EXISTS ix_%1_undated ON %1(%2) WHERE NOT %3")
               .arg(i.table, i.column, wellFormed(i.column));
  }
  return out;
}

QStringList BookPostings::retiredIndexes() {
  // A ledger runs a day by its records' times, which the dates' own indexes hold: the indexes of
  // their days alone, which every sale and payment kept up, are read no more.
  QStringList out;
  for (const IndexedSource& i : indexedSources()) out << QStringLiteral("ix_%1_day").arg(i.table);
  return out;
}

bool BookPostings::_fromRecords = false;

bool BookPostings::keptSound(Db& db) {
  // Asked before every sum from the records, so one read of the schema answers for all pieces.
  QHash<QString, QString> held;
  for (const QVariant& v : db.query(QStringLiteral("SELECT type, name, sql FROM main.sqlite_master WHERE name = ?1 OR "
                                                   "name LIKE ?1 || '\\_%' ESCAPE '\\'"),
                                    {kKeptTable})) {
    const Row r = v.toMap();
    held.insert(asStr(r.value(S("type"))) + S(" ") + asStr(r.value(S("name"))), asStr(r.value(S("sql"))));
  }
  for (const KeptObject& o : keptObjects()) {
    const auto it = held.constFind(o.type + S(" ") + o.name);
    if (it == held.constEnd() || *it != o.sql) return false;
  }
  return true;
}

void BookPostings::makeKept(Db& db) {
  for (const KeptObject& o : keptObjects())
    if (o.type == QLatin1String("trigger")) db.exec(QStringLiteral("DROP TRIGGER IF EXISTS main.%1").arg(o.name));
  db.exec(QStringLiteral("DROP TABLE IF EXISTS main.%1").arg(kKeptTable));
  db.exec(keptObjects().first().sql);
  for (const KeptSource& k : keptSources()) {
    QStringList parts;
    for (int pk : k.postings) {
      const QStringList key = keptKey(k, pk, k.alias);
      parts << QStringLiteral("SELECT %1 AS src, %2 AS k, %3 AS day, %4 AS coded, %5 AS code, %6 AS cash, %7 AS c "
                              "FROM %8 %9")
                   .arg(key[0], key[1], key[2], key[3], key[4], key[5], key[6], k.table, k.alias);
    }
    db.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT src, k, day, coded, code, cash, SUM(c), SUM(max(c, 0)), "
                           "SUM(c <> 0) FROM (%3) GROUP BY src, k, day, coded, code, cash")
                .arg(kKeptTable, kKeptColumns, parts.join(S(" UNION ALL "))));
  }
  for (const KeptObject& o : keptObjects())
    if (o.type == QLatin1String("trigger")) db.exec(o.sql);
}

QStringList BookPostings::keptSchema() {
  QStringList out;
  for (const KeptObject& o : keptObjects()) out << o.sql;
  return out;
}

QString BookPostings::moneyCode(const QString& method) {
  return method.isEmpty() || method == QLatin1String("cash") ? S("1001") : S("1002");
}

QString BookPostings::today() { return Repo::todayKey(); }

QString BookPostings::dayOf(const QVariant& v) {
  static const QRegularExpression re(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
  const QString t = v.isValid() && !v.isNull() ? v.toString() : QString();
  if (t.size() < 10) return {};
  const QString head = t.left(10);
  return re.match(head).hasMatch() ? head : QString();
}

// --- sums ---------------------------------------------------------------------------------------

BookPostings::Nets BookPostings::scan(Db& db, const Bounds& bounds) {
  Nets out;
  Target target;
  if (bounds.account > 0) target = targetOf(db, bounds.account);
  // A posting whose fixed side is the account and whose other side can never be it: its rows
  // need no grouping by the side that varies, which is then not even read.
  const auto oneSided = [&](const Posting& p) {
    if (bounds.account <= 0 || p.fixed() || p.mayMiss) return false;
    return (p.drCode == target.code && !sideCan(p.crCode, p, target)) ||
           (p.crCode == target.code && !sideCan(p.drCode, p, target));
  };
  const bool split = !bounds.split.isEmpty();
  const bool kept = !_fromRecords && keptSound(db);
  const QList<Source>& all = sources();
  for (int si = 0; si < all.size(); ++si) {
    const Source& s = all[si];
    if (!bounds.refType.isEmpty() && s.refType != bounds.refType) continue;
    const KeptSource* ks = kept ? keptOf(si) : nullptr;
    // One query per group of postings that read the same tables: the fixed postings of a source
    // together, every other posting alone (its accounts vary by row, so it groups by them).
    QList<QList<int>> groups;
    QHash<QString, int> fixedGroup;
    for (int k = 0; k < s.postings.size(); ++k) {
      const Posting& p = s.postings[k];
      if (bounds.account > 0 && !touches(p, target)) continue;
      if (bounds.postings && !bounds.postings->contains(si * 8 + k)) continue;
      if (p.fixed() || oneSided(p)) {
        if (!fixedGroup.contains(p.join)) {
          fixedGroup.insert(p.join, int(groups.size()));
          groups << QList<int>{};
        }
        groups[fixedGroup.value(p.join)] << k;
      } else {
        groups << QList<int>{k};
      }
    }
    for (const QList<int>& g : groups) {
      Binder b;
      // From the kept sums when the file keeps every posting of the group, else from the records.
      bool fromKept = ks != nullptr;
      for (int k : g) fromKept = fromKept && ks->postings.contains(k);
      const auto side = [&](const QString& sql) { return fromKept ? keptSide(sql, *ks) : sql; };
      // Each row's amounts are rounded once, in a sub-select that the LIMIT keeps from being
      // folded into the sums (which would round every amount once per sum). A kept row holds a
      // day's sums of rounded amounts, their count and their positive part.
      QStringList inner, sel;
      const Posting& first = s.postings[g.first()];
      const bool grouped = !first.fixed() && !oneSided(first);
      if (split) inner << (fromKept ? keptSplit(bounds.split, b) : splitCond(s.date, bounds.split, b)) + S(" AS i");
      for (int k : g) {
        const Posting& p = s.postings[k];
        QString dr = side(p.dr), cr = side(p.cr);
        if (oneSided(p)) {
          if (p.drCode.isEmpty()) dr = S("-1");
          if (p.crCode.isEmpty()) cr = S("-1");
        }
        if (grouped) {
          inner << QStringLiteral("%1 AS dr%2, %3 AS cr%2").arg(dr).arg(k).arg(cr);
          sel << QStringLiteral("dr%1, cr%1").arg(k);
        } else {
          sel << QStringLiteral("%1 AS dr%2, %3 AS cr%2").arg(dr).arg(k).arg(cr);
        }
        QString count = QStringLiteral("a%1 <> 0").arg(k), positive = QStringLiteral("max(a%1, 0)").arg(k);
        if (fromKept) {
          inner << QStringLiteral("(CASE WHEN x.k = %1 THEN x.net END) AS a%1, (CASE WHEN x.k = %1 THEN x.cnt END) AS "
                                  "m%1, (CASE WHEN x.k = %1 THEN x.pos END) AS q%1")
                       .arg(k);
          count = QStringLiteral("m%1").arg(k);
          positive = QStringLiteral("q%1").arg(k);
        } else {
          inner << QStringLiteral("%1 AS a%2").arg(cents(p)).arg(k);
        }
        sel << QStringLiteral("SUM(a%1) AS n%1, SUM(%2) AS c%1").arg(k).arg(count);
        if (bounds.sides) sel << QStringLiteral("SUM(%2) AS p%1").arg(k).arg(positive);
        if (split) {
          sel << QStringLiteral("SUM(CASE WHEN i THEN a%1 END) AS sn%1, SUM(CASE WHEN i THEN %2 END) AS sc%1").arg(k).arg(count);
          if (bounds.sides) sel << QStringLiteral("SUM(CASE WHEN i THEN %2 END) AS sp%1").arg(k).arg(positive);
        }
      }
      QString from = s.from, join = first.join, where;
      if (fromKept) {
        QStringList ks2;
        for (int k : g) ks2 << QString::number(k);
        from = kKeptTable + S(" x");
        join.clear();
        where = QStringLiteral("x.src = '%1' AND x.k IN (%2) AND %3")
                    .arg(s.refType, ks2.join(S(", ")), keptRange(bounds.lo, bounds.hi, b));
      } else {
        where = QStringLiteral("%1 AND %2").arg(s.where, rangeCond(s.date, bounds.lo, bounds.hi, b));
      }
      if (grouped && bounds.account > 0) {
        where += QStringLiteral(" AND (%1 = %3 OR %2 = %3)").arg(side(first.dr), side(first.cr), b(S("acct"), bounds.account));
        // The held ids first: their indexes find the few rows that can name the account.
        if (!fromKept && !first.drHeld.isEmpty() && !first.crHeld.isEmpty())
          where += QStringLiteral(" AND (%1 = %3 OR %2 = %3)").arg(first.drHeld, first.crHeld, b(S("acct"), bounds.account));
      }
      QString sql = QStringLiteral("SELECT %1 FROM (SELECT %2 FROM %3 %4 WHERE %5 LIMIT -1)")
                        .arg(sel.join(S(", ")), inner.join(S(", ")), from, join, where);
      if (grouped) sql += QStringLiteral(" GROUP BY dr%1, cr%1").arg(g.first());
      for (const QVariant& v : db.query(sql, b.args)) {
        const Row r = v.toMap();
        for (int k : g) {
          const QString ks = QString::number(k);
          const QVariant dr = r.value(S("dr") + ks), cr = r.value(S("cr") + ks);
          if (dr.isNull() || cr.isNull() || !dr.isValid() || !cr.isValid()) continue;
          const double n = Repo::num(r.value(S("n") + ks));
          const qint64 c = asInt(r.value(S("c") + ks));
          if (c == 0) continue;
          // The negative amounts' sum is what the positive ones leave of the whole.
          const double pp = Repo::num(r.value(S("p") + ks)), qq = bounds.sides ? n - pp : 0;
          const qint64 d = dr.toLongLong(), cc = cr.toLongLong();
          if (bounds.account <= 0 || d == bounds.account) addSums(out[d].all, n, pp, qq, c, true);
          if (bounds.account <= 0 || cc == bounds.account) addSums(out[cc].all, n, pp, qq, c, false);
          if (split) {
            const double sn = Repo::num(r.value(S("sn") + ks));
            const qint64 sc = asInt(r.value(S("sc") + ks));
            const double sp = Repo::num(r.value(S("sp") + ks)), sq = bounds.sides ? sn - sp : 0;
            if (bounds.account <= 0 || d == bounds.account) addSums(out[d].part, sn, sp, sq, sc, true);
            if (bounds.account <= 0 || cc == bounds.account) addSums(out[cc].part, sn, sp, sq, sc, false);
          }
        }
      }
    }
  }
  if (!split)
    for (auto it = out.begin(); it != out.end(); ++it) it->part = it->all;
  return out;
}

BookPostings::Nets BookPostings::netsOf(const QList<BookLine>& lines, const Bounds& bounds) {
  Nets out;
  for (const BookLine& l : lines) {
    if (!inBounds(l.date, bounds.lo, bounds.hi)) continue;
    if (bounds.account > 0 && l.accountId != bounds.account) continue;
    if (!bounds.refType.isEmpty() && l.refType != bounds.refType) continue;
    if (bounds.postings && !bounds.postings->contains(int(l.seq / 16 / kRankSpan) * 8 + int((l.seq / 2) % 8))) continue;
    const double c = std::round(l.amount * 100.0);
    Pair& p = out[l.accountId];
    for (Sums* s : {&p.all, &p.part}) {
      if (s == &p.part && !bounds.split.isEmpty() && l.date < bounds.split) continue;
      s->net += l.isDebit ? c : -c;
      (l.isDebit ? s->debit : s->credit) += c;
      s->count += 1;
    }
  }
  return out;
}

// --- lines --------------------------------------------------------------------------------------

QList<BookLine> BookPostings::build(Db& db) {
  QHash<qint64, QString> names;
  for (const QVariant& v : db.query(S("SELECT id, name FROM acc_accounts")))
    names.insert(v.toMap().value(S("id")).toLongLong(), asStr(v.toMap().value(S("name"))));
  const QString today = BookPostings::today();
  QList<BookLine> out;
  const QList<Source>& all = sources();
  for (int si = 0; si < all.size(); ++si) {
    const Source& s = all[si];
    QStringList sel{s.rid + S(" AS rid"), s.rank + S(" AS rnk"), s.date + S(" AS dt"), atOf(s) + S(" AS at"),
                    s.refUid + S(" AS ru"), s.fields};
    QStringList joins;
    for (int k = 0; k < s.postings.size(); ++k) {
      const Posting& p = s.postings[k];
      sel << QStringLiteral("%1 AS dr%4, %2 AS cr%4, %3 AS a%4").arg(p.dr, p.cr, p.amount).arg(k);
      if (!p.join.isEmpty() && !joins.contains(p.join)) joins << p.join;
    }
    const QString sql = QStringLiteral("SELECT %1 FROM %2 %3 WHERE %4 ORDER BY rnk")
                            .arg(sel.join(S(", ")), s.from, joins.join(S(" ")), s.where);
    for (const QVariant& v : db.query(sql)) {
      const Row r = v.toMap();
      QString date = dayOf(r.value(S("dt")));
      const QString at = date.isEmpty() ? today : asStr(r.value(S("at")));
      if (date.isEmpty()) date = today;
      const qint64 rank = asInt(r.value(S("rnk")));
      for (int k = 0; k < s.postings.size(); ++k) {
        const QString ks = QString::number(k);
        double amount = Money::round2(Repo::num(r.value(S("a") + ks)));
        if (amount == 0) continue;
        QVariant dr = r.value(S("dr") + ks), cr = r.value(S("cr") + ks);
        if (amount < 0) {
          amount = -amount;
          std::swap(dr, cr);
        }
        if (!dr.isValid() || dr.isNull() || !cr.isValid() || cr.isNull()) continue;
        const QString text = s.describe(r, k, names).left(255);
        const qint64 seq0 = ((qint64(si) * kRankSpan + rank) * 8 + k) * 2;
        out << BookLine{date, dr.toLongLong(), true, amount, text, s.refType, asStr(r.value(S("ru"))), seq0, at};
        out << BookLine{date, cr.toLongLong(), false, amount, text, s.refType, asStr(r.value(S("ru"))), seq0 + 1, at};
      }
    }
  }
  return out;
}

namespace {

struct LineSql {
  QString sql;
  Binder binder;
};

// The union of every line the query can match, with the columns src, k, side, rid, seq, d,
// acct, c (cents, positive), rt, ru, t (the record's time).

// The keys of a source's rows whose date is no day (they count as today), as a JSON list; most
// files have none, and then no part needs to look for them.
QString undatedKeys(Db& db, const Source& s) {
  QJsonArray keys;
  for (const QVariant& v : db.query(QStringLiteral("SELECT %1 AS rid FROM %2 WHERE NOT %3")
                                        .arg(s.rid, s.from, wellFormed(s.date))))
    keys << double(v.toMap().value(S("rid")).toLongLong());
  return keys.isEmpty() ? QString() : QString::fromUtf8(QJsonDocument(keys).toJson(QJsonDocument::Compact));
}

// A source's lines that the query can match: each part's SELECT with its condition, and the
// joins that any of them needs. `few`: the amounts read for a few rows at a time.
struct SourceParts {
  QList<QPair<QString, QString>> mine;
  QStringList joins;
  // Whether a part reads from the row which account a side names: its records then seldom all
  // give a line.
  bool byRow = false;
  // When not empty: conditions one of which every record giving a line meets, each on a column
  // of its own, quicker to ask than the parts' own (each side reads its account by a held id).
  QStringList held = {};
};

SourceParts partsOf(const BookPostings::LineQuery& q, int si, const Target& target, Binder& b, bool few) {
  SourceParts out;
  const Source& s = sources()[si];
  QStringList held;
  bool allHeld = q.account > 0;
  for (int k = 0; k < s.postings.size(); ++k) {
    const Posting& p = s.postings[k];
    if (q.account > 0 && !touches(p, target)) continue;
    QString only;
    if (q.only) {
      const auto listed = q.only->constFind(si * 8 + k);
      if (listed == q.only->constEnd()) continue;
      const bool except = listed->startsWith(QLatin1Char('!'));
      const QString list = except ? listed->mid(1) : *listed;
      if (!list.isEmpty())
        only = QStringLiteral(" AND %1 %2IN (SELECT value FROM json_each(%3))")
                   .arg(s.rank, except ? S("NOT ") : QString(), b(QStringLiteral("only%1").arg(si * 8 + k), list));
    }
    const QString c = few ? centsEach(p) : cents(p);
    const QString join = joinOf(p, few);
    // Whether a side is the account: known at once for a fixed side or a money side that the
    // account cannot be, else read from the row.
    const auto sideIs = [&](const QString& code, const QString& sql, const QString& held) {
      if (!sideCan(code, p, target)) return S("0");
      if (!code.isEmpty()) return S("1");
      const QString acct = b(S("acct"), q.account);
      const QString is = QStringLiteral("(%1) = %2").arg(sql, acct);
      return held.isEmpty() ? is : QStringLiteral("(%1 = %2 AND %3)").arg(held, acct, is);
    };
    for (int side = 0; side < 2; ++side) {
      const QString first = side == 0 ? p.dr : p.cr, second = side == 0 ? p.cr : p.dr;
      const QString firstCode = side == 0 ? p.drCode : p.crCode, secondCode = side == 0 ? p.crCode : p.drCode;
      QString account, cond;
      if (q.account > 0) {
        const QString a = sideIs(firstCode, first, side == 0 ? p.drHeld : p.crHeld),
                      z = sideIs(secondCode, second, side == 0 ? p.crHeld : p.drHeld);
        if (a == QLatin1String("0") && z == QLatin1String("0")) continue;
        const auto constant = [](const QString& x) { return x == QLatin1String("0") || x == QLatin1String("1"); };
        out.byRow = out.byRow || !constant(a) || !constant(z);
        for (const auto& [is, column] : {std::pair{a, side == 0 ? p.drHeld : p.crHeld},
                                         std::pair{z, side == 0 ? p.crHeld : p.drHeld}}) {
          if (is == QLatin1String("0")) continue;
          if (constant(is) || column.isEmpty()) allHeld = false;
          else if (!held.contains(column)) held << column;
        }
        account = b(S("acct"), q.account);
        cond = QStringLiteral("((%1 > 0 AND %2) OR (%1 < 0 AND %3))").arg(c, a, z);
      } else {
        account = QStringLiteral("(CASE WHEN %1 > 0 THEN %2 ELSE %3 END)").arg(c, first, second);
        cond = QStringLiteral("%1 <> 0").arg(c);
      }
      if (p.mayMiss) cond += QStringLiteral(" AND %1 IS NOT NULL AND %2 IS NOT NULL").arg(p.dr, p.cr);
      cond += only;
      if (!join.isEmpty() && !out.joins.contains(join)) out.joins << join;
      out.mine << qMakePair(QStringLiteral("SELECT %1 AS src, %2 AS k, %3 AS side, %4 AS rid, %5 AS seq, %6 AS d, "
                                           "%7 AS acct, abs(%8) AS c, '%9' AS rt, %10 AS ru, %11 AS t FROM %12 %13 "
                                           "WHERE %14 AND %15")
                                .arg(si)
                                .arg(k)
                                .arg(side)
                                .arg(s.rid, seqExpr(si, s, k, side), dayExpr(s.date, b), account, c, s.refType,
                                     s.refUid, timeExpr(s, b), s.from, join, s.where, cond),
                            cond);
    }
  }
  if (allHeld && !held.isEmpty()) {
    const QString acct = b(S("acct"), q.account);
    for (const QString& column : held) out.held << column + S(" = ") + acct;
  }
  return out;
}

// A statement over some of the binder's values: only those up to the highest that its text names.
QVariantList argsFor(const QString& sql, const Binder& b) {
  static const QRegularExpression named(QStringLiteral("\\?(\\d+)"));
  int top = 0;
  for (const QRegularExpressionMatch& m : named.globalMatch(sql)) top = std::max(top, m.captured(1).toInt());
  return b.args.mid(0, top);
}

QString emptyUnion() {
  return S("SELECT 0 AS src, 0 AS k, 0 AS side, 0 AS rid, 0 AS seq, '' AS d, 0 AS acct, 0 AS c, '' AS rt, '' AS ru, "
           "'' AS t WHERE 0");
}

// The ledger's order (day newest first, then the record's time newest first, then seq newest
// first) keeps a record's lines together and a source's records in their own order by time and
// rank: the first n lines are among each source's first n records that give a line. Those are
// found a source at a time (through the date index, where the source has one, reading only the
// keys of the times or days that it passes and the rows of the records it takes), and only their
// lines are made.
LineSql ledgerUnion(Db& db, const BookPostings::LineQuery& q, qint64 n) {
  LineSql out;
  Binder& b = out.binder;
  Target target;
  if (q.account > 0) target = targetOf(db, q.account);
  const QString today = BookPostings::today();
  const bool todayIn = inBounds(today, q.from, q.to);
  QStringList parts;
  const QList<Source>& all = sources();
  struct Found {
    QByteArray at;
    int si;
    qint64 rank;
  };
  std::vector<Found> found;
  QHash<int, QList<QPair<QString, QString>>> mine;
  for (int si = 0; si < all.size() && n > 0; ++si) {
    const Source& s = all[si];
    if (!q.refType.isEmpty() && s.refType != q.refType) continue;
    const SourceParts sp = partsOf(q, si, target, b, true);
    if (sp.mine.isEmpty()) continue;
    QStringList conds;
    for (const auto& part : sp.mine) conds << part.second;
    QString giving = QStringLiteral("((%1))").arg(conds.join(S(") OR (")));
    // The held ids are indexed: few records that hold the account's are read through those
    // indexes, many through the date's, the held ids then only asked first.
    bool fewHeld = false;
    if (!sp.held.isEmpty()) {
      QStringList counts;
      for (const QString& h : sp.held) counts << QStringLiteral("(SELECT COUNT(*) FROM %1 WHERE %2)").arg(s.from, h);
      const QString sql = S("SELECT ") + counts.join(S(" + "));
      const qint64 holding = db.scalar(sql, argsFor(sql, b)).toLongLong();
      if (holding == 0) continue;
      fewHeld = holding <= 4 * n;
      giving = QStringLiteral("(%1%2) AND %3")
                   .arg(fewHeld ? QString() : S("+"), sp.held.join(fewHeld ? S(" OR ") : S(" OR +")), giving);
    }
    const QString joins = sp.joins.join(S(" "));
    // The records taken, in their order, with their times.
    QList<qint64> taken;
    QList<QByteArray> times;
    // The values that finding the records binds, apart from those of the lines.
    Binder kb = b;
    const IndexedSource* index = indexOf(s);
    if (!index) {
      const QString sql = QStringLiteral("SELECT %1 AS rnk, %2 AS t FROM %3 %4 WHERE %5 AND %6 AND %7 ORDER BY t DESC, "
                                         "rnk DESC LIMIT %8")
                              .arg(s.rank, timeExpr(s, kb), s.from, joins, s.where,
                                   rangeCond(s.date, q.from, q.to, kb), giving, kb(S("n"), n));
      DbRows rows = db.rows(sql, argsFor(sql, kb));
      while (rows.next()) {
        taken << rows.integer(0);
        times << rows.bytes(1).toByteArray();
      }
    } else {
      // A record's time and rank.
      using Record = std::pair<QByteArray, qint64>;
      // Of the records given in their order, those that give a line, in that order.
      const QString keysParam = kb(S("keys"), QString());
      const QString givingSql = QStringLiteral("SELECT %1 FROM %2 %3 WHERE %4 AND %1 IN (SELECT value FROM json_each(%5)) "
                                               "AND %6")
                                    .arg(s.rank, s.from, joins, s.where, keysParam, giving);
      const auto take = [&](const std::vector<Record>& group) {
        if (sp.byRow) {
          for (size_t i = 0; i < group.size() && qint64(taken.size()) < n; ++i) {
            taken << group[i].second;
            times << group[i].first;
          }
          return;
        }
        for (size_t at = 0; at < group.size() && qint64(taken.size()) < n;) {
          const size_t upto = std::min(group.size(), at + size_t(n - qint64(taken.size())));
          QJsonArray keys;
          for (size_t i = at; i < upto; ++i) keys << double(group[i].second);
          QVariantList args = argsFor(givingSql, kb);
          args[keysParam.mid(1).toInt() - 1] = QString::fromUtf8(QJsonDocument(keys).toJson(QJsonDocument::Compact));
          QSet<qint64> gives;
          DbRows rows = db.rows(givingSql, args);
          while (rows.next()) gives.insert(rows.integer(0));
          for (size_t i = at; i < upto; ++i)
            if (gives.contains(group[i].second)) {
              taken << group[i].second;
              times << group[i].first;
            }
          at = upto;
        }
      };
      // The undated records that give a line count as today, at the day alone.
      std::vector<qint64> undated;
      if (todayIn) {
        const QString sql = QStringLiteral("SELECT %1 FROM %2 %3 WHERE %4 AND NOT %5 AND %6")
                                .arg(s.rank, s.from, joins, s.where, wellFormed(s.date), giving);
        DbRows rows = db.rows(sql, argsFor(sql, kb));
        while (rows.next()) undated.push_back(rows.integer(0));
      }
      QStringList dated;
      if (!q.from.isEmpty()) dated << QStringLiteral("%1 >= %2").arg(s.date, kb(S("lo"), q.from));
      if (!q.to.isEmpty()) dated << QStringLiteral("%1 < %2").arg(s.date, kb(S("hi"), after(q.to)));
      dated << wellFormed(s.date);
      // Where few records give a line, those that do are picked as the index is read.
      if (sp.byRow) dated << giving;
      // Where the time is the stored date, the date's index gives the records in their order;
      // else a day's records are gathered whole and put in order.
      const bool byTime = s.at.isEmpty();
      const QString keysSql = QStringLiteral("SELECT %1, %2, %3 FROM %4 %5 WHERE %6 AND %7 ORDER BY %8")
                                  .arg(s.rank, byTime ? s.date : QStringLiteral("substr(%1, 1, 10)").arg(s.date),
                                       atOf(s), s.from, sp.byRow ? joins : QString(), s.where, dated.join(S(" AND ")),
                                       byTime ? QStringLiteral("%1 DESC, %2 DESC").arg(s.date, s.rank) : s.date + S(" DESC"));
      DbRows rows = db.rows(keysSql, argsFor(keysSql, kb));
      // The records in their order are taken as many at a time as are still wanted.
      std::vector<Record> ordered;
      const auto wanted = [&] { return n - qint64(taken.size()); };
      const auto add = [&](Record r) {
        ordered.push_back(std::move(r));
        if (qint64(ordered.size()) < wanted()) return;
        take(ordered);
        ordered.clear();
      };
      const QByteArray todayKey = today.toUtf8();
      std::sort(undated.begin(), undated.end(), std::greater<qint64>());
      size_t nextUndated = 0;
      if (byTime) {
        // Today's undated records, at the day alone, go in among the dated ones by that time.
        bool more = true, held = false;
        Record row;
        while (wanted() > 0) {
          if (!held && more && (more = rows.next())) {
            row = Record{rows.bytes(1).toByteArray(), rows.integer(0)};
            held = true;
          }
          const bool undatedFirst = nextUndated < undated.size() &&
                                    (!held || row.first < todayKey ||
                                     (row.first == todayKey && row.second < undated[nextUndated]));
          if (undatedFirst) {
            add(Record{todayKey, undated[nextUndated++]});
          } else if (held) {
            add(std::move(row));
            held = false;
          } else {
            break;
          }
        }
      } else {
        // A day's keys are gathered whole and put in order by time; today's undated ones join
        // today's, or stand as a day of their own where no dated record is of today.
        std::vector<Record> day;
        QByteArray current;
        const auto flush = [&] {
          if (nextUndated < undated.size() && current == todayKey)
            for (; nextUndated < undated.size(); ++nextUndated) day.push_back(Record{todayKey, undated[nextUndated]});
          std::sort(day.begin(), day.end(), [](const Record& x, const Record& y) {
            return x.first != y.first ? x.first > y.first : x.second > y.second;
          });
          for (Record& r : day)
            if (wanted() > 0) add(std::move(r));
          day.clear();
        };
        while (wanted() > 0) {
          const bool more = rows.next();
          const QByteArrayView d = more ? rows.bytes(1) : QByteArrayView();
          if (!day.empty() && (!more || d != current)) flush();
          if (wanted() > 0 && nextUndated < undated.size() && (!more || d < todayKey)) {
            current = todayKey;
            flush();
          }
          if (!more || wanted() <= 0) break;
          if (day.empty()) current = d.toByteArray();
          day.push_back(Record{rows.bytes(2).toByteArray(), rows.integer(0)});
        }
      }
      if (wanted() > 0) take(ordered);
    }
    for (qsizetype i = 0; i < taken.size(); ++i) found.push_back(Found{times[i], si, taken[i]});
    mine.insert(si, sp.mine);
  }
  // Each record gives a line at least: the first n records of all, in the order, hold the first n
  // lines.
  std::sort(found.begin(), found.end(), [](const Found& x, const Found& y) {
    return x.at != y.at ? x.at > y.at : x.si != y.si ? x.si > y.si : x.rank > y.rank;
  });
  if (qint64(found.size()) > n) found.resize(size_t(n));
  QMap<int, QJsonArray> keys;
  for (const Found& f : found) keys[f.si] << double(f.rank);
  for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
    const QString list = b(QStringLiteral("taken%1").arg(it.key()),
                           QString::fromUtf8(QJsonDocument(it.value()).toJson(QJsonDocument::Compact)));
    for (const auto& part : mine.value(it.key()))
      parts << part.first + QStringLiteral(" AND %1 IN (SELECT value FROM json_each(%2))").arg(all[it.key()].rank, list);
  }
  if (parts.isEmpty()) parts << emptyUnion();
  out.sql = S("SELECT * FROM (") + parts.join(S(" UNION ALL ")) + S(") ORDER BY t || '' DESC, seq + 0 DESC");
  return out;
}

// `newest`: when set, each part gives only the rows that can be among the first `newest` of the
// order. Every order starts with the day, newest first, so a part's first `newest` rows by stored
// date end on a day from which on all the rows it needs are: rows on that day or later, read
// through the date index, plus the undated rows, which count as today.
LineSql lineUnion(Db& db, const BookPostings::LineQuery& q, std::optional<qint64> newest = std::nullopt) {
  LineSql out;
  Binder& b = out.binder;
  Target target;
  if (q.account > 0) target = targetOf(db, q.account);
  QStringList parts;
  const QList<Source>& all = sources();
  // The sources read from their newest rows, their parts kept until every source's bound is known.
  struct Pending {
    int si;
    QList<QPair<QString, QString>> mine;
    QString giving;
    QString range;
    QString undated;
  };
  QList<Pending> pending;
  for (int si = 0; si < all.size(); ++si) {
    const Source& s = all[si];
    if (!q.refType.isEmpty() && s.refType != q.refType) continue;
    const SourceParts sp = partsOf(q, si, target, b, newest.has_value());
    const QList<QPair<QString, QString>>& mine = sp.mine;
    const QStringList& joins = sp.joins;
    if (mine.isEmpty()) continue;
    if (!newest || !dateIndexed(s)) {
      for (const auto& part : mine) parts << part.first + S(" AND ") + rangeCond(s.date, q.from, q.to, b);
      continue;
    }
    QStringList dated, conds;
    if (!q.from.isEmpty()) dated << QStringLiteral("%1 >= %2").arg(s.date, b(S("lo"), q.from));
    if (!q.to.isEmpty()) dated << QStringLiteral("%1 < %2").arg(s.date, b(S("hi"), after(q.to)));
    dated << wellFormed(s.date);
    for (const auto& part : mine) conds << part.second;
    // Its rows that give any line, within the range.
    const QString giving = QStringLiteral("FROM %1 %2 WHERE %3 AND ((%4)) AND %5")
                               .arg(s.from, joins.join(S(" ")), s.where, conds.join(S(") OR (")), dated.join(S(" AND ")));
    const bool undatedIn = inBounds(BookPostings::today(), q.from, q.to);
    pending << Pending{si, mine, giving, dated.join(S(" AND ")), undatedIn ? undatedKeys(db, s) : QString()};
  }
  if (!pending.isEmpty()) {
    // Each row gives at least one line, so a source's newest-th row that gives any ends on a
    // day from which on the first `newest` lines all are: the newest of those days bounds every
    // source. Within that day the journal takes the sources one after another in its own turn, so
    // a source behind enough lines (of later days, and of that day from the sources before it)
    // needs none of its rows of that day; a ledger runs a day by its records' times, across the
    // sources.
    const auto read = [&](const QString& sql) { return db.scalar(sql, argsFor(sql, b)); };
    const qint64 n = *newest;
    QString bound;
    // On from a line: the rows of the days past its day bound the rest; its own day is read whole.
    const QString seekDay = q.seek ? q.seek->date : QString();
    const QString past = seekDay.isEmpty() ? QString()
                         : q.backwards    ? QStringLiteral(" AND %2 >= %1").arg(b(S("seekAfter"), after(seekDay)))
                                          : QStringLiteral(" AND %2 < %1").arg(b(S("seekDay"), seekDay));
    for (const Pending& p : pending) {
      const Source& s = all[p.si];
      const QVariant day = read(QStringLiteral("SELECT substr(%1, 1, 10) %2%3 ORDER BY %1 %4 LIMIT 1 OFFSET %5")
                                    .arg(s.date, p.giving, QString(past).replace(S("%2"), s.date),
                                         q.backwards ? S("ASC") : S("DESC"))
                                    .arg(std::max<qint64>(n - 1, 0)));
      if (day.isNull()) continue;
      // Read from the oldest end, the lines wanted lie on or before the oldest of those days.
      if (q.backwards ? (bound.isEmpty() || day.toString() < bound) : day.toString() > bound) bound = day.toString();
    }
    if (q.backwards || q.seek) {
      // Read from the oldest end, or on from a line: the lines wanted lie within that line's day
      // and the days from it on to the bound.
      for (const Pending& p : pending) {
        const Source& s = all[p.si];
        QString to;
        if (q.backwards) {
          if (!bound.isEmpty()) to += QStringLiteral(" AND %1 < %2").arg(s.date, b(S("upto"), after(bound)));
          if (q.seek) to += QStringLiteral(" AND %1 >= %2").arg(s.date, b(S("seekDay"), seekDay));
        } else {
          if (!bound.isEmpty()) to += QStringLiteral(" AND %1 >= %2").arg(s.date, b(S("bound"), bound));
          if (q.seek) to += QStringLiteral(" AND %1 < %2").arg(s.date, b(S("seekAfter"), after(seekDay)));
        }
        for (const auto& part : p.mine) {
          parts << part.first + to + S(" AND ") + p.range;
          if (!p.undated.isEmpty())
            parts << part.first + QStringLiteral(" AND %1 IN (SELECT value FROM json_each(%2)) AND NOT %3")
                                      .arg(s.rid, b(S("undated") + QString::number(p.si), p.undated), wellFormed(s.date));
        }
      }
      pending.clear();
    }
    const bool inTurn = q.order == BookPostings::LineQuery::Journal;
    QList<Pending> turn = pending;
    std::sort(turn.begin(), turn.end(), [&](const Pending& x, const Pending& y) { return all[x.si].refType < all[y.si].refType; });
    const QString later = bound.isEmpty() ? QString() : after(bound);
    const auto count = [&](const Pending& p, const QString& cond) {
      return read(QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 %1 AND %2 LIMIT %3)").arg(p.giving, cond).arg(n)).toLongLong();
    };
    qint64 ahead = 0;
    QHash<int, qint64> onDay;
    if (!bound.isEmpty() && inTurn) {
      for (const Pending& p : turn) {
        const QString date = all[p.si].date;
        ahead += count(p, QStringLiteral("%1 >= %2").arg(date, b(S("later"), later)));
        onDay.insert(p.si, count(p, QStringLiteral("%1 >= %2 AND %1 < %3").arg(date, b(S("bound"), bound), b(S("later"), later))));
      }
    }
    for (const Pending& p : turn) {
      const Source& s = all[p.si];
      QString from;
      if (!bound.isEmpty()) {
        from = ahead >= n ? QStringLiteral(" AND %1 >= %2").arg(s.date, b(S("later"), later))
                          : QStringLiteral(" AND %1 >= %2").arg(s.date, b(S("bound"), bound));
        ahead += onDay.value(p.si);
      }
      for (const auto& part : p.mine) {
        parts << part.first + from + S(" AND ") + p.range;
        if (!p.undated.isEmpty())
          parts << part.first + QStringLiteral(" AND %1 IN (SELECT value FROM json_each(%2)) AND NOT %3")
                                    .arg(s.rid, b(S("undated") + QString::number(p.si), p.undated), wellFormed(s.date));
      }
    }
  }
  if (parts.isEmpty()) parts << emptyUnion();
  // Ordered as one list (the sort keys are expressions, so the parts are not each sorted in full
  // and merged): a LIMIT then keeps only the rows it needs while sorting.
  out.sql = S("SELECT * FROM (") + parts.join(S(" UNION ALL ")) + S(")");
  if (q.seek) {
    // After the line in the order read: a later day (an earlier one, read from the oldest end),
    // or the same day and after it within the day.
    const BookLine& k = *q.seek;
    const bool back = q.backwards;
    const QString cmp = back ? S("<") : S(">");
    // Compared as the order compares them: a record's key may be a number in one source and text
    // in another.
    if (q.order == BookPostings::LineQuery::Journal)
      out.sql += QStringLiteral(" WHERE (d || '' %1 %2 OR (d || '' = %2 AND (rt || '', ru || '', seq + 0) %3%4 (%5, %6, %7)))")
                     .arg(back ? S(">") : S("<"), b(S("kd"), k.date), cmp, q.seekIncluded ? S("=") : QString(),
                          b(S("krt"), k.refType), b(S("kru"), k.refUid), b(S("kseq"), k.seq));
    else
      out.sql += QStringLiteral(" WHERE (t || '' %1 %2 OR (t || '' = %2 AND seq + 0 %1%3 %4))")
                     .arg(back ? S(">") : S("<"), b(S("kt"), k.at), q.seekIncluded ? S("=") : QString(), b(S("kseq"), k.seq));
  }
  if (q.backwards)
    out.sql += q.order == BookPostings::LineQuery::Ledger ? S(" ORDER BY t || '' ASC, seq + 0 ASC")
                                                          : S(" ORDER BY d || '' ASC, rt || '' DESC, ru || '' DESC, seq + 0 DESC");
  else
    out.sql += q.order == BookPostings::LineQuery::Ledger ? S(" ORDER BY t || '' DESC, seq + 0 DESC")
                                                          : S(" ORDER BY d || '' DESC, rt || '' ASC, ru || '' ASC, seq + 0 ASC");
  return out;
}

// The lines that can be among the query's first n.
LineSql pageUnion(Db& db, const BookPostings::LineQuery& q, qint64 n) {
  return q.order == BookPostings::LineQuery::Ledger && !q.only && !q.backwards && !q.seek ? ledgerUnion(db, q, n)
                                                                                           : lineUnion(db, q, n);
}

}  // namespace

QList<BookLine> BookPostings::lines(Db& db, const LineQuery& q) {
  LineSql u = !q.limit ? lineUnion(db, q) : pageUnion(db, q, q.offset + *q.limit);
  QString sql = u.sql;
  if (q.limit) sql += QStringLiteral(" LIMIT %1 OFFSET %2").arg(u.binder(S("limit"), *q.limit), u.binder(S("offset"), q.offset));
  QList<BookLine> out;
  // Read by column (src, k, side, rid, seq, d, acct, c, rt, ru, t): a search may read every line.
  DbRows rows = db.rows(sql, u.binder.args);
  while (rows.next()) {
    out << BookLine{rows.text(5), rows.integer(6), rows.integer(2) == 0, rows.real(7) / 100.0, QString(),
                    rows.text(8), rows.text(9), rows.integer(4), rows.text(10)};
  }
  if (q.backwards) std::reverse(out.begin(), out.end());
  return out;
}

bool BookPostings::comesBefore(const BookLine& a, const BookLine& b, LineQuery::Order order) {
  if (order == LineQuery::Ledger) return a.at != b.at ? a.at > b.at : a.seq > b.seq;
  if (a.date != b.date) return a.date > b.date;
  if (a.refType != b.refType) return a.refType < b.refType;
  if (a.refUid != b.refUid) return a.refUid < b.refUid;
  return a.seq < b.seq;
}

bool BookPostings::fromNearerEnd(LineQuery& q, qint64 total) {
  if (!q.limit || q.backwards) return false;
  const qint64 limit = *q.limit, offset = q.offset;
  // Forward the page reads the lines before it and its own; from the end, those after it.
  if (offset >= total || total - offset >= offset + limit) return false;
  q.backwards = true;
  q.limit = std::min(limit, total - offset);
  q.offset = std::max<qint64>(total - offset - limit, 0);
  return true;
}

QHash<qint64, QString> BookPostings::describeMatching(Db& db, LineQuery& q, const QString& text) {
  QHash<qint64, QString> out;
  QHash<qint64, QString> names;
  for (const QVariant& v : db.query(S("SELECT id, name FROM acc_accounts")))
    names.insert(v.toMap().value(S("id")).toLongLong(), asStr(v.toMap().value(S("name"))));
  // By posting: the ranks of the records whose lines are in, or (`except`) left out.
  QHash<int, QStringList> listed;
  QSet<int> except;
  const QList<Source>& all = sources();
  for (int si = 0; si < all.size(); ++si) {
    const Source& s = all[si];
    if (!q.refType.isEmpty() && s.refType != q.refType) continue;
    // A posting whose every way of beginning holds the text is in whole; one whose every way
    // of beginning bars it is out; where some ways of beginning hold it and say on which records,
    // only the other records are described.
    QList<int> read;
    QHash<int, QString> sure;
    for (int k = 0; k < s.postings.size(); ++k) {
      const QList<Lead> leads = s.leads.value(k);
      if (!leads.isEmpty()) {
        bool whole = true, barred = true;
        QStringList when;
        for (const Lead& l : leads) {
          const bool holds = leadHolds(l, text);
          whole = whole && holds;
          barred = barred && leadBars(l, text);
          if (holds && !l.when.isEmpty()) when << l.when;
        }
        if (whole) {
          listed.insert(si * 8 + k, {});
          except.insert(si * 8 + k);
          continue;
        }
        if (barred) continue;
        if (!when.isEmpty()) {
          sure.insert(k, QStringLiteral("IFNULL((%1), 0)").arg(when.join(S(") OR ("))));
          listed.insert(si * 8 + k, {});
          except.insert(si * 8 + k);
        }
      }
      read << k;
    }
    if (read.isEmpty()) continue;
    Binder b;
    const QStringList ranges = rangeParts(s.date, q.from, q.to, b);
    // A text that no fixed words can hold (nor reach over the dot) lies in the free text: only the
    // rows whose free text can hold it are described.
    QString free = S("1");
    const QString rest = text.startsWith(QLatin1Char(' ')) ? text.mid(1) : text;
    if (s.holds && !rest.isEmpty() && !text.contains(dot.at(1)) &&
        std::none_of(s.frames.begin(), s.frames.end(), [&](const QString& f) { return canHold(f, text); }))
      if (const QString holds = s.holds(S("@text"), text); !holds.isEmpty())
        free = QString(holds).replace(S("@text"), b(S("text"), rest));
    // Within a period its days' records are read through their date's index, the free text's
    // condition kept from the names' indexes (a unary plus): through those, the planner went
    // through every record of all history of each customer or supplier the text might name.
    if (ranges.first() != QLatin1String("1") && free != QLatin1String("1")) free = QStringLiteral("+(%1)").arg(free);
    // The records a posting needs described: for one taken whole but for some, those some.
    QStringList needed, extra;
    for (int k : read) {
      if (sure.contains(k)) {
        needed << QStringLiteral("NOT %1").arg(sure.value(k));
        extra << QStringLiteral("%1 AS sure%2").arg(sure.value(k)).arg(k);
      } else if (!needed.contains(free)) {
        needed << free;
      }
    }
    QStringList arms;
    for (const QString& range : ranges)
      arms << QStringLiteral("SELECT %1 AS rnk, %2%3 FROM %4 WHERE %5 AND %6 AND ((%7))")
                  .arg(s.rank, s.fields, extra.isEmpty() ? QString() : S(", ") + extra.join(S(", ")), s.from, s.where,
                       range, needed.join(S(") OR (")));
    DbRows rows = db.rows(arms.join(S(" UNION ALL ")), b.args);
    // One row map for every record, its values replaced in place: the descriptions only read it.
    Row r;
    const int cols = rows.columns() - int(extra.size());
    for (int c = 1; c < cols; ++c) r.insert(rows.name(c), QVariant());
    std::vector<Row::iterator> slot(static_cast<size_t>(cols));
    for (int c = 1; c < cols; ++c) slot[size_t(c)] = r.find(rows.name(c));
    QHash<int, int> sureAt;
    for (int c = cols; c < rows.columns(); ++c) sureAt.insert(rows.name(c).mid(4).toInt(), c);
    while (rows.next()) {
      const qint64 rank = rows.integer(0);
      for (int c = 1; c < cols; ++c) *slot[size_t(c)] = rows.value(c);
      for (int k : read) {
        const int at = sureAt.value(k, -1);
        // In by its beginning.
        if (at >= 0 && rows.integer(at) != 0) continue;
        const QString d = s.describe(r, k, names).left(255);
        const bool holds = d.toLower().contains(text);
        if (holds) out.insert((qint64(si) * kRankSpan + rank) * 8 + k, d);
        if (holds != (at >= 0)) listed[si * 8 + k] << QString::number(rank);
      }
    }
  }
  QHash<int, QString> only;
  for (auto it = listed.cbegin(); it != listed.cend(); ++it) {
    const bool out = except.contains(it.key());
    if (out && it->isEmpty()) only.insert(it.key(), S("!"));
    else if (!it->isEmpty()) only.insert(it.key(), (out ? S("![") : S("[")) + it->join(QLatin1Char(',')) + S("]"));
  }
  q.only = only;
  return out;
}

double BookPostings::headSum(Db& db, const LineQuery& q, qint64 count) {
  if (count <= 0) return 0;
  LineSql u = pageUnion(db, q, count);
  const QString sql = QStringLiteral("SELECT SUM(CASE WHEN side = 0 THEN c ELSE -c END) FROM (%1 LIMIT %2)")
                          .arg(u.sql, u.binder(S("count"), count));
  return Repo::num(db.scalar(sql, u.binder.args));
}

void BookPostings::describe(Db& db, QList<BookLine>& lines) {
  if (lines.isEmpty()) return;
  QHash<qint64, QString> names;
  for (const QVariant& v : db.query(S("SELECT id, name FROM acc_accounts")))
    names.insert(v.toMap().value(S("id")).toLongLong(), asStr(v.toMap().value(S("name"))));
  const QList<Source>& all = sources();
  // seq -> source, row rank, posting; the row is found again by its rank within its source.
  QHash<int, QList<int>> bySource;
  for (int i = 0; i < lines.size(); ++i) bySource[int(lines[i].seq / 16 / kRankSpan)] << i;
  for (auto it = bySource.begin(); it != bySource.end(); ++it) {
    const Source& s = all.value(it.key());
    QJsonArray ranks;
    for (int i : it.value()) ranks << double((lines[i].seq / 16) % kRankSpan);
    // The descriptions read no amount, so none of the amounts' joins.
    const QString sql = QStringLiteral("SELECT * FROM (SELECT %1 AS rnk, %2 FROM %3 WHERE %4) WHERE rnk IN "
                                       "(SELECT value FROM json_each(?))")
                            .arg(s.rank, s.fields, s.from, s.where);
    QHash<qint64, Row> rows;
    for (const QVariant& v : db.query(sql, {QString::fromUtf8(QJsonDocument(ranks).toJson(QJsonDocument::Compact))}))
      rows.insert(v.toMap().value(S("rnk")).toLongLong(), v.toMap());
    for (int i : it.value()) {
      const qint64 rank = (lines[i].seq / 16) % kRankSpan;
      const int k = int((lines[i].seq / 2) % 8);
      lines[i].description = s.describe(rows.value(rank), k, names).left(255);
    }
  }
}
