/*
 * Answers the list requests of the books: an account's ledger, the journal, the vouchers and the
 * loans by person. Ledger and journal take their counts and totals from the sums first, then read
 * just the lines of the page asked for and fill in their descriptions last. Pages without a search
 * go through pageOf, which remembers lines of earlier pages in a table shared between calls and
 * guarded by a mutex. With _reference on, both instead filter and sort the full list of built
 * lines. Vouchers and loans query acc_vouchers directly. Each request runs ensureChart before it
 * looks at accounts.
 */
#include <QHash>
#include <QMutex>
#include <QSet>
#include <algorithm>
#include <cmath>

#include "core/money.h"
#include "data/app_db.h"
#include "data/books.h"
#include "data/db.h"
#include "data/repo/frame.h"

namespace {
QString S(const char* latin) { return QString::fromLatin1(latin); }
double r2(double v) { return Money::round2(v); }

// A missing limit takes the fallback, and the result is then held to 1..50000: a limit of 0 gives
// one row, 60000 gives 50000.
qint64 cap(std::optional<qint64> v, qint64 fallback) { return std::clamp<qint64>(v.value_or(fallback), 1, 50000); }
qint64 skip(std::optional<qint64> v) { return std::max<qint64>(v.value_or(0), 0); }

// The caller passes the balance because it depends on the neighbouring lines; the amount goes to
// one side and the other side shows 0.
Row ledgerLine(const BookLine& l, double balance) {
  return Row{{S("id"), l.seq},
             {S("date"), l.date},
             {S("description"), l.description},
             {S("debit"), l.isDebit ? l.amount : 0.0},
             {S("credit"), l.isDebit ? 0.0 : l.amount},
             {S("balance"), balance},
             {S("ref_type"), l.refType},
             {S("ref_uid"), l.refUid}};
}

// An account id absent from the map yields an empty row here, so the line is still shown.
Row journalRow(const BookLine& l, const QHash<qint64, Row>& accounts) {
  const Row a = accounts.value(l.accountId);
  return Row{{S("id"), l.seq},
             {S("date"), l.date},
             {S("account_id"), l.accountId},
             {S("code"), asStr(a.value(S("code")))},
             {S("account"), asStr(a.value(S("name")))},
             {S("debit"), l.isDebit ? l.amount : 0.0},
             {S("credit"), l.isDebit ? 0.0 : l.amount},
             {S("description"), l.description},
             {S("ref_type"), l.refType},
             {S("ref_uid"), l.refUid}};
}

// --- pages deep in a list ------------------------------------------------------------------------

// Lines of earlier pages of a list (first and last of each), each with its place in the list's
// order as of a change count: a later page is read on from the nearest of them, not by stepping
// over every line before it.
struct Mark {
  // Zero-based and counted in the list's own order: the first line of a page at offset 200 is at
  // 200.
  qint64 at = 0;
  BookLine line;
};
struct Marks {
  // The records' change count and the books' revision.
  std::pair<qint64, qint64> change{-1, -1};
  // New marks go to the end, and the front is dropped once there are more than eight.
  QList<Mark> marks;
};
// Guards marksByList. It is held just to copy marks out and to write them back, not while the
// database is read.
QMutex marksLock;
QHash<QString, Marks> marksByList;

// Limit and offset stay out of the key so that all pages of one list share their marks. The record
// filter (only) is not in it either, so a search must not go through pageOf.
QString listOf(const BookPostings::LineQuery& q) {
  return QStringLiteral("%1|%2|%3|%4|%5").arg(q.account).arg(q.from, q.to, q.refType).arg(int(q.order));
}

// How many of the query's lines come before `line` in its order, and their signed sum (debit
// positive, cents): the days after its day from the sums, its own day's lines read.
struct Before {
  // This is also the line's zero-based place in the list, which is how pageOf places a mark again.
  qint64 count = 0;
  double net = 0;
};
// Relies on the list running from the newest day to the oldest. With 40 lines on later days and 3
// ahead of it on its own day, the count is 43. The line need not exist any more: the result is
// then the place where it would stand.
Before before(Db& db, const BookPostings::LineQuery& q, const BookLine& line) {
  Before out;
  const QString next = Repo::addDays(line.date, 1);
  // When the list ends on the line's own day there are no later days, and the bounds would be
  // upside down.
  if (q.to.isEmpty() || next <= q.to) {
    BookPostings::Bounds b;
    // Day keys are "YYYY-MM-DD", so comparing them as text compares the days.
    b.lo = q.from.isEmpty() || next > q.from ? next : q.from;
    b.hi = q.to;
    b.account = q.account;
    b.refType = q.refType;
    const BookPostings::Nets n = Books::_sums(b);
    for (auto it = n.begin(); it != n.end(); ++it) {
      // Account 0 stands for all accounts; otherwise just the named one is added up.
      if (q.account != 0 && it.key() != q.account) continue;
      out.count += it->all.count;
      out.net += it->all.net;
    }
  }
  // The copy keeps the account, type and order but drops paging, direction and seek. Otherwise
  // part of the day could be missing, or its lines could arrive in an order that the early break
  // below does not allow.
  BookPostings::LineQuery day = q;
  day.from = day.to = line.date;
  day.limit.reset();
  day.offset = 0;
  day.backwards = false;
  day.seek.reset();
  for (const BookLine& l : BookPostings::lines(db, day)) {
    if (!BookPostings::comesBefore(l, line, q.order)) break;
    out.count += 1;
    // Each amount is rounded to whole cents before adding, to match the sums: 12.34 counts as
    // 1234.
    out.net += std::round(l.amount * 100.0) * (l.isDebit ? 1 : -1);
  }
  return out;
}

// The lines of the page at q's offset and limit of a list of `total` lines, without their
// descriptions: near an end read from that end, else on from the nearest line of a page read
// before.
QList<BookLine> pageOf(Db& db, const BookPostings::LineQuery& q, qint64 total) {
  const qint64 limit = q.limit.value_or(total), offset = q.offset;
  if (offset >= total || limit <= 0) return {};
  // The lines to read from the nearer end, the page included. With 10000 lines, offset 9000 and
  // limit 100 it is 9100 from the front or 1000 from the back, so 1000.
  const qint64 direct = std::min(offset + limit, total - offset);
  const QString list = listOf(q);
  // Noted before any line is read: if a write comes in between, the marks are filed under the
  // older counts and are placed again at the next use.
  const std::pair<qint64, qint64> change{Repo::changeCount(), Books::revision()};
  Marks kept;
  if (direct > Books::_nearLines) {
    QMutexLocker lock(&marksLock);
    kept = marksByList.value(list);
  }
  // Where the marks stand now: after a change the two that stood nearest are placed again by the
  // sums (a change moves the lines by a few places at most), the others let go.
  if (!kept.marks.isEmpty() && kept.change != change) {
    std::sort(kept.marks.begin(), kept.marks.end(), [offset](const Mark& a, const Mark& b) {
      return std::abs(a.at - offset) < std::abs(b.at - offset);
    });
    // Each mark placed again costs a sum and the reading of a day, so just two are kept.
    kept.marks = kept.marks.mid(0, 2);
    for (Mark& m : kept.marks) m.at = before(db, q, m.line).count;
    kept.change = change;
  }
  // The mark from which the fewest lines are read, if fewer than from the nearer end.
  const Mark* best = nullptr;
  qint64 fewest = direct;
  for (const Mark& m : kept.marks) {
    // The lines to step over between mark and page. For offset 5000 and limit 100, a mark at 4950
    // leaves 49, one at 5300 leaves 200, and one inside the page leaves none.
    const qint64 between = m.at < offset ? offset - m.at - 1 : m.at >= offset + limit ? m.at - offset - limit : 0;
    if (between + limit < fewest) {
      best = &m;
      fewest = between + limit;
    }
  }
  QList<BookLine> page;
  if (!best) {
    BookPostings::LineQuery e = q;
    BookPostings::fromNearerEnd(e, total);
    page = BookPostings::lines(db, e);
  } else {
    const qint64 at = best->at;
    BookPostings::LineQuery after = q, ahead = q;
    // Both queries start from the same line: one reads on from it, the other back towards the
    // start of the list.
    after.seek = ahead.seek = best->line;
    ahead.backwards = true;
    if (at < offset) {
      after.offset = offset - at - 1;
      page = BookPostings::lines(db, after);
    } else if (at >= offset + limit) {
      ahead.offset = at - offset - limit;
      page = BookPostings::lines(db, ahead);
    } else {
      // The mark lies in the page: the lines before it, then it and those after it.
      ahead.offset = 0;
      // With the mark at 5030 in the page 5000 to 5099, 30 lines come from before it and 70 from
      // the mark on.
      ahead.limit = at - offset;
      // A mark on the page's first line has nothing before it within the page, so that read is
      // left out.
      if (at > offset) page = BookPostings::lines(db, ahead);
      after.offset = 0;
      after.limit = offset + limit - at;
      // Without this the mark's own line would be missing from the joined page, as neither query
      // would return it.
      after.seekIncluded = true;
      page += BookPostings::lines(db, after);
    }
  }
  if (!page.isEmpty()) {
    QMutexLocker lock(&marksLock);
    Marks& m = marksByList[list];
    // Places stored under other counts cannot be mixed with those of this call, so the set this
    // call worked with replaces them.
    if (m.change != change) m = kept;
    m.change = change;
    // The last place comes from the page's real size, since the final page of a list may be
    // shorter than the limit.
    for (const Mark& fresh : {Mark{offset, page.first()}, Mark{offset + page.size() - 1, page.last()}}) {
      // One mark per line: a line met again moves to the end with its new place, and a page of a
      // single line leaves one mark, not two.
      m.marks.removeIf([&](const Mark& old) { return old.line.seq == fresh.line.seq; });
      m.marks << fresh;
    }
    while (m.marks.size() > 8) m.marks.removeFirst();
    if (marksByList.size() > 16) {
      // A copy is needed because m refers into the table that is cleared next. At the 17th list
      // all the others are forgotten, which costs them speed but no correctness.
      const Marks mine = m;
      marksByList.clear();
      marksByList.insert(list, mine);
    }
  }
  return page;
}

Row accountRow(Db& db, qint64 id) {
  const Row a = db.one(S("SELECT * FROM acc_accounts WHERE id = ?"), {id});
  if (a.isEmpty()) throw Repo::notFound(S("Account not found"));
  return a;
}

}  // namespace

// --- ledger -------------------------------------------------------------------------------------

Row Books::ledger(qint64 id, const QVariant& fromValue, const QVariant& toValue, const Paging& paging) {
  Db& db = AppDb::db();
  // Must come before the account is looked up, or a built-in account not inserted yet would be
  // reported as not found.
  ensureChart(db);
  const Row account = accountRow(db, id);
  const QString type = asStr(account.value(S("account_type")));
  const QVariant from = day(fromValue), to = day(toValue);
  // A missing or unreadable date becomes an empty string, which below means no bound on that side.
  const QString lo = from.toString(), hi = to.toString();
  const bool debitNature = isDebitNature(type);
  // What a line does to the balance in the account's own sense: a debit of 50 adds 50 to an
  // account of debit nature and takes 50 from the others.
  const auto change = [debitNature](const BookLine& l) {
    const double signedAmount = l.isDebit ? l.amount : -l.amount;
    return debitNature ? signedAmount : -signedAmount;
  };
  const qint64 limit = cap(paging.limit, 50000), offset = skip(paging.offset);

  double opening = 0, closing = 0, debit = 0, credit = 0;
  qint64 count = 0;
  QVariantList page;
  if (_reference) {
    QList<BookLine> range;
    double openingSum = 0;
    for (const BookLine& l : lines()) {
      if (l.accountId != id) continue;
      // Lines before the first day are not listed, but they make up the opening balance.
      if (!lo.isEmpty() && l.date < lo) {
        openingSum += l.isDebit ? l.amount : -l.amount;
        continue;
      }
      if (!hi.isEmpty() && l.date > hi) continue;
      range << l;
    }
    // A day's lines in the order its records were made, each record's lines as built: a balance
    // is what the account held after the line.
    std::sort(range.begin(), range.end(), [](const BookLine& a, const BookLine& b) {
      if (a.date != b.date) return a.date < b.date;
      return a.at != b.at ? a.at < b.at : a.seq < b.seq;
    });
    opening = _natural(type, openingSum);
    double balance = opening;
    QList<double> balances;
    for (const BookLine& l : range) {
      // Rounding at each step keeps tiny floating-point errors from building up over a long
      // ledger.
      balance = r2(balance + change(l));
      balances << balance;
      (l.isDebit ? debit : credit) += l.amount;
    }
    closing = balance;
    count = range.size();
    for (qint64 i = offset; i < std::min<qint64>(count, offset + limit); ++i) {
      // The range runs oldest first for the balances while the page shows the newest first, so
      // places count from the end: of 10 lines, offset 0 is index 9.
      const qint64 at = count - 1 - i;
      page << ledgerLine(range[at], balances[at]);
    }
  } else {
    BookPostings::Bounds b;
    b.hi = hi;
    // One query serves both parts: "all" runs from the start of the books, "part" from this day
    // on. If all is 50000 cents and part 20000, the opening net is 300.00.
    b.split = lo;
    b.account = id;
    b.sides = true;
    const BookPostings::Pair sums = _sums(b).value(id);
    opening = _natural(type, (sums.all.net - sums.part.net) / 100.0);
    const double rangeNet = sums.part.net / 100.0;
    // The net is debit less credit, so its sign is turned for an account of credit nature, as
    // _natural does for the opening.
    closing = r2(opening + (debitNature ? rangeNet : -rangeNet));
    debit = sums.part.debit / 100.0;
    credit = sums.part.credit / 100.0;
    count = sums.part.count;
    if (offset < count) {
      BookPostings::LineQuery q;
      q.account = id;
      q.from = lo;
      q.to = hi;
      q.limit = limit;
      q.offset = offset;
      QList<BookLine> shown = pageOf(db, q, count);
      BookPostings::describe(db, shown);
      // The running balance after the newest shown line: the closing balance less what the
      // newer lines changed. The first page starts at the newest line, so none is newer; reading
      // its day would be a scan of every record, as today's day holds the undated ones too.
      const double newer = shown.isEmpty() || offset == 0 ? 0 : before(db, q, shown.first()).net / 100.0;
      // With a closing balance of 500 and newer lines of net 80 on a debit-nature account, the
      // first shown line stands at 420.
      double balance = closing - (debitNature ? newer : -newer);
      for (const BookLine& l : shown) {
        page << ledgerLine(l, r2(balance));
        // The page goes back in time, so each line's effect is undone for the next, older one:
        // after a debit of 20 shown at 420, the next line shows 400. Only the shown value is
        // rounded.
        balance -= change(l);
      }
    }
  }
  Row out{{S("account"), _accOut(account, 0, count)},
          {S("from"), from},
          {S("to"), to},
          {S("opening"), opening},
          {S("closing"), closing},
          {S("totals"), Row{{S("debit"), r2(debit)}, {S("credit"), r2(credit)}}},
          {S("lines"), page}};
  if (paging.paged) {
    out.insert(S("rows"), page);
    out.insert(S("total"), count);
  }
  return out;
}

// --- journal ------------------------------------------------------------------------------------

QVariant Books::journal(std::optional<qint64> account, const QVariant& fromValue, const QVariant& toValue,
                        const QVariant& refTypeValue, const QString& qText, const Paging& paging) {
  Db& db = AppDb::db();
  ensureChart(db);
  QHash<qint64, Row> accounts;
  for (const QVariant& v : db.query(S("SELECT id, code, name FROM acc_accounts")))
    accounts.insert(v.toMap().value(S("id")).toLongLong(), v.toMap());
  const QString lo = day(fromValue).toString(), hi = day(toValue).toString();
  // A missing, zero or negative account means the journal of all accounts.
  const qint64 acct = account.value_or(0) > 0 ? *account : 0;
  const QString refType = asStr(refTypeValue);
  const QString q = qText.trimmed().toLower();
  const qint64 limit = cap(paging.limit, 500), offset = skip(paging.offset);

  QList<BookLine> page;
  qint64 total = 0;
  double debit = 0, credit = 0;
  // An empty criterion lets every line pass. The search below also uses this, once a line has its
  // description.
  const auto keep = [&](const BookLine& l) {
    return (lo.isEmpty() || l.date >= lo) && (hi.isEmpty() || l.date <= hi) && (acct == 0 || l.accountId == acct) &&
           (refType.isEmpty() || l.refType == refType) && (q.isEmpty() || l.description.toLower().contains(q));
  };
  // The totals cover all matching lines, not just the page; an offset past the end gives an empty
  // page with the totals intact.
  const auto takePage = [&](const QList<BookLine>& kept) {
    total = kept.size();
    for (const BookLine& l : kept) (l.isDebit ? debit : credit) += l.amount;
    page = kept.mid(qsizetype(std::min<qint64>(offset, total)), qsizetype(limit));
  };
  if (_reference) {
    QList<BookLine> kept;
    for (const BookLine& l : lines())
      if (keep(l)) kept << l;
    std::sort(kept.begin(), kept.end(), [](const BookLine& a, const BookLine& b) {
      if (a.date != b.date) return a.date > b.date;
      if (a.refType != b.refType) return a.refType < b.refType;
      if (a.refUid != b.refUid) return a.refUid < b.refUid;
      // The sequence number settles the last ties, so that lines keep their places from page to
      // page.
      return a.seq < b.seq;
    });
    takePage(kept);
  } else {
    BookPostings::LineQuery lq;
    lq.account = acct;
    lq.from = lo;
    lq.to = hi;
    lq.refType = refType;
    lq.order = BookPostings::LineQuery::Journal;
    // The count and the totals of every line of the query's postings, from the sums.
    const auto addSums = [&](const std::optional<QSet<int>>& postings) {
      BookPostings::Bounds b;
      b.lo = lo;
      b.hi = hi;
      b.account = acct;
      b.sides = true;
      b.refType = refType;
      b.postings = postings;
      const BookPostings::Nets n = _sums(b);
      for (auto it = n.begin(); it != n.end(); ++it) {
        if (acct != 0 && it.key() != acct) continue;
        debit += it->all.debit / 100.0;
        credit += it->all.credit / 100.0;
        total += it->all.count;
      }
    };
    if (!q.isEmpty()) {
      // A search reads the descriptions record by record first, and then only the lines whose
      // description holds the text; the postings whose first words hold it are taken whole (but
      // for the records left out), counted from the sums, and only their page's lines are read.
      const QHash<qint64, QString> found = BookPostings::describeMatching(db, lq, q);
      // The call also narrows lq itself: the loop below reads lq.only, and the page query later
      // runs with it.
      QHash<int, QString> listed, leftOut;
      QSet<int> whole;
      for (auto it = lq.only->cbegin(); it != lq.only->cend(); ++it) {
        // An entry without a leading "!" lists the records to read. One with it takes the whole
        // posting, and text after the "!" names the records to leave out.
        if (!it->startsWith(QLatin1Char('!'))) {
          listed.insert(it.key(), *it);
          continue;
        }
        whole.insert(it.key());
        if (it->size() > 1) leftOut.insert(it.key(), it->mid(1));
      }
      QList<BookLine> kept;
      if (!listed.isEmpty()) {
        BookPostings::LineQuery some = lq;
        some.only = listed;
        QList<BookLine> all = BookPostings::lines(db, some);
        for (BookLine& l : all) {
          // Two neighbouring sequence numbers share one description: 14 and 15 both look up 7. A
          // line with none found stays empty and is then dropped by keep.
          l.description = found.value(l.seq / 2);
          if (keep(l)) kept << l;
        }
      }
      // All matching lines are in hand here, so they can be counted and cut directly.
      if (whole.isEmpty()) {
        takePage(kept);
      } else {
        // The count is put together in three steps: 12 lines found by text, plus 300 in whole
        // postings, less 8 left out, gives 304. The debit and credit totals follow the same steps.
        total = kept.size();
        for (const BookLine& l : kept) (l.isDebit ? debit : credit) += l.amount;
        addSums(whole);
        if (!leftOut.isEmpty()) {
          BookPostings::LineQuery out = lq;
          out.only = leftOut;
          // The sums cover postings as a whole, so the lines left out have to be read and taken
          // off one by one.
          for (const BookLine& l : BookPostings::lines(db, out)) {
            (l.isDebit ? debit : credit) -= l.amount;
            --total;
          }
        }
        lq.limit = limit;
        lq.offset = offset;
        // Needs the finished total, since it decides from which end the page is read.
        BookPostings::fromNearerEnd(lq, total);
        page = BookPostings::lines(db, lq);
        BookPostings::describe(db, page);
      }
    } else {
      // Counted first, so that a page nearer the oldest end is read from there.
      addSums(std::nullopt);
      lq.limit = limit;
      lq.offset = offset;
      page = pageOf(db, lq, total);
      BookPostings::describe(db, page);
    }
  }
  QVariantList rows;
  for (const BookLine& l : page) rows << journalRow(l, accounts);
  if (!paging.paged) return rows;
  return Row{{S("rows"), rows},
             {S("total"), total},
             {S("totals"), Row{{S("debit"), r2(debit)}, {S("credit"), r2(credit)}}}};
}

// --- vouchers -----------------------------------------------------------------------------------

QVariant Books::vouchers(std::optional<qint64> account, const QVariant& from, const QVariant& to,
                         const QVariant& kindValue, const QVariant& partyValue, const QString& qText,
                         const Paging& paging) {
  Db& db = AppDb::db();
  ensureChart(db);
  // Conditions and arguments grow in step: the values are bound by position, so each condition
  // must add its arguments in the same order.
  QStringList where{S("v.deleted = 0")};
  QVariantList args;
  const QString kind = asStr(kindValue);
  // "loans" is a group of four kinds, not a stored kind. A kind that isKind does not know adds no
  // condition, so vouchers of all kinds are listed.
  if (kind == QLatin1String("loans")) {
    where << S("v.kind IN ('loan_taken', 'loan_repay', 'loan_given', 'loan_back')");
  } else if (isKind(kind)) {
    where << S("v.kind = ?");
    args << kind;
  }
  const QString party = asStr(partyValue).trimmed();
  if (!party.isEmpty()) {
    where << S("lower(trim(v.party)) = lower(?)");
    args << party;
  }
  const QVariant lo = day(from), hi = day(to);
  // Just the first ten characters of the stored date are compared, so a time after the day does
  // not push a voucher out of the last day of the range.
  if (lo.isValid()) {
    where << S("substr(v.date, 1, 10) >= ?");
    args << lo;
  }
  if (hi.isValid()) {
    where << S("substr(v.date, 1, 10) <= ?");
    args << hi;
  }
  if (account.value_or(0) > 0) {
    where << S("(v.debit_account_id = ? OR v.credit_account_id = ?)");
    // Added twice, once for the debit side and once for the credit side.
    args << *account << *account;
  }
  const QString q = qText.trimmed();
  if (!q.isEmpty()) {
    where << S("(v.note LIKE ? OR d.name LIKE ? OR c.name LIKE ?)");
    const QString pat = S("%") + q + S("%");
    args << pat << pat << pat;
  }
  // The joins give the account names that the search and the rows need. The column aliases let the
  // counting query wrap this one and refer to amount.
  const QString sql = S("SELECT v.id AS id, v.kind AS kind, v.no AS no, v.date AS date, v.debit_account_id AS "
                        "debit_account_id, d.name AS debit_name, v.credit_account_id AS credit_account_id, c.name AS "
                        "credit_name, v.amount AS amount, v.note AS note, v.party AS party, v.staff AS staff, "
                        "v.created_at AS created_at FROM acc_vouchers v JOIN acc_accounts d ON d.id = "
                        "v.debit_account_id JOIN acc_accounts c ON c.id = v.credit_account_id WHERE ") +
                      where.join(S(" AND "));
  // Runs without limit and offset, so the count and sum cover all matching vouchers; with none,
  // IFNULL makes the sum 0.
  const Row counted = db.one(S("SELECT COUNT(*) AS n, IFNULL(SUM(amount), 0) AS s FROM (") + sql + S(")"), args);
  QVariantList pageArgs = args;
  pageArgs << cap(paging.limit, 500) << skip(paging.offset);
  QVariantList rows;
  // The id orders vouchers of the same date, so that a voucher does not show on two pages or on
  // none.
  for (const QVariant& v : db.query(sql + S(" ORDER BY v.date DESC, v.id DESC LIMIT ? OFFSET ?"), pageArgs)) {
    const Row r = v.toMap();
    const QString staff = asStr(r.value(S("staff")));
    rows << Row{{S("id"), r.value(S("id")).toLongLong()},
                {S("kind"), asStr(r.value(S("kind")))},
                {S("no"), vno(asStr(r.value(S("kind"))), r.value(S("no")))},
                {S("date"), day(r.value(S("date")))},
                {S("debit_account_id"), r.value(S("debit_account_id")).toLongLong()},
                {S("debit_name"), asStr(r.value(S("debit_name")))},
                {S("credit_account_id"), r.value(S("credit_account_id")).toLongLong()},
                {S("credit_name"), asStr(r.value(S("credit_name")))},
                {S("amount"), Repo::num(r.value(S("amount")))},
                {S("note"), asStr(r.value(S("note")))},
                {S("party"), asStr(r.value(S("party")))},
                {S("staff"), staff.isEmpty() ? QVariant() : QVariant(staff)},
                {S("created_at"), r.value(S("created_at"))}};
  }
  if (!paging.paged) return rows;
  return Row{{S("rows"), rows}, {S("total"), counted.value(S("n")).toLongLong()}, {S("sum"), r2(Repo::num(counted.value(S("s"))))}};
}

// --- loans --------------------------------------------------------------------------------------

Row Books::loans() {
  Db& db = AppDb::db();
  ensureChart(db);
  struct Person {
    QString party;
    double taken = 0, repaid = 0, given = 0, received = 0;
    qint64 entries = 0;
    QString last;
  };
  QList<Person> people;
  // Holds places in the list rather than pointers, because the list may move its elements as it
  // grows.
  QHash<QString, int> at;
  // The id order makes the spelling in a party's first loan voucher the one shown.
  for (const QVariant& v : db.query(S("SELECT kind, party, amount, date FROM acc_vouchers WHERE deleted = 0 AND kind IN "
                                      "('loan_taken', 'loan_repay', 'loan_given', 'loan_back') ORDER BY id"))) {
    const Row r = v.toMap();
    const QString party = asStr(r.value(S("party"))).trimmed();
    // Spelling is matched without regard to case or outer spaces: "ABC" and " abc " are one party.
    // Vouchers without a party share one entry.
    const QString key = party.toLower();
    if (!at.contains(key)) {
      at.insert(key, int(people.size()));
      Person fresh;
      fresh.party = party;
      people << fresh;
    }
    // Taken only after a possible append, which could leave an earlier reference dangling.
    Person& p = people[at.value(key)];
    const QString kind = asStr(r.value(S("kind")));
    const double amount = Repo::num(r.value(S("amount")));
    // The query admits just four kinds, so the last branch can only be loan_back.
    if (kind == QLatin1String("loan_taken")) p.taken += amount;
    else if (kind == QLatin1String("loan_repay")) p.repaid += amount;
    else if (kind == QLatin1String("loan_given")) p.given += amount;
    else p.received += amount;
    p.entries += 1;
    const QString d = day(r.value(S("date"))).toString();
    if (!d.isEmpty() && d > p.last) p.last = d;
  }
  // Rounded before any difference is taken, so that leftovers of floating-point adding do not show
  // as an open amount.
  for (Person& p : people) {
    p.taken = r2(p.taken);
    p.repaid = r2(p.repaid);
    p.given = r2(p.given);
    p.received = r2(p.received);
  }
  // Negative when more was repaid than taken: 100 taken and 120 repaid gives -20.
  const auto toPay = [](const Person& p) { return r2(p.taken - p.repaid); };
  const auto toReceive = [](const Person& p) { return r2(p.given - p.received); };
  std::stable_sort(people.begin(), people.end(), [&](const Person& a, const Person& b) {
    // Sizes are compared without sign, so an overpaid loan ranks as high as an open one of the
    // same amount; equal sizes go by name.
    const double wa = std::fabs(toPay(a)) + std::fabs(toReceive(a)), wb = std::fabs(toPay(b)) + std::fabs(toReceive(b));
    if (wa != wb) return wa > wb;
    return a.party < b.party;
  });
  QVariantList list;
  double pay = 0, receive = 0, taken = 0, given = 0;
  for (const Person& p : people) {
    list << Row{{S("party"), p.party},
                {S("taken"), p.taken},
                {S("repaid"), p.repaid},
                {S("given"), p.given},
                {S("received"), p.received},
                {S("entries"), p.entries},
                {S("last_date"), p.last.isEmpty() ? QVariant() : QVariant(p.last)},
                {S("to_pay"), toPay(p)},
                {S("to_receive"), toReceive(p)}};
    // Negative amounts are added as they are, so one party's overpayment lowers the total.
    pay += toPay(p);
    receive += toReceive(p);
    taken += p.taken;
    given += p.given;
  }
  return Row{{S("people"), list},
             {S("totals"), Row{{S("to_pay"), r2(pay)}, {S("to_receive"), r2(receive)}, {S("taken"), r2(taken)}, {S("given"), r2(given)}}}};
}

// The comparison in pageOf is strict: a page exactly 1000 lines from an end is still read from
// that end.
qint64 Books::_nearLines = 1000;
