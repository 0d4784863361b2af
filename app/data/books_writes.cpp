/*
 * Saves and deletes vouchers, and creates, edits, restores, archives or removes the accounts they
 * point at. The body is read and checked on its own first; what needs stored rows is checked next,
 * and a refusal is thrown before anything of the entry is written. A loan voucher gets its two
 * accounts from loanSides, while for the other kinds checkVoucher tests the pair that was given.
 * _loanLeft adds up the loan book so that a save or delete cannot push paybacks past the loan
 * itself. Each successful write ends with _changed().
 */
#include <QRegularExpression>
#include <cmath>

#include "core/fmt.h"
#include "core/money.h"
#include "data/app_db.h"
#include "data/books.h"
#include "data/db.h"
#include "data/repo/frame.h"

namespace {
QString S(const char* latin) { return QString::fromLatin1(latin); }
double r2(double v) { return Money::round2(v); }

// Trims the ends and turns each inner run of white space into one space, so "  Ali \t Khan "
// becomes "Ali Khan". The lookups by name and party ignore case but not inner spacing, so the text
// has to be made even here.
QString oneSpaced(const QString& text) {
  static const QRegularExpression runs(QStringLiteral("\\s+"));
  return text.trimmed().replace(runs, S(" "));
}

// Archived accounts are returned too; a caller that needs an active one tests isActive itself.
Row accountOrThrow(Db& db, qint64 id) {
  const Row a = db.one(S("SELECT * FROM acc_accounts WHERE id = ?"), {id});
  if (a.isEmpty()) throw Repo::notFound(S("Account not found"));
  return a;
}

// A code that is not in the chart gives 0, not an error, so ensureChart must have run before this
// is called.
qint64 idOfCode(Db& db, const char* code) {
  return db.scalar(S("SELECT id FROM acc_accounts WHERE code = ?"), {S(code)}).toLongLong();
}

bool isMoney(const Row& a) { return asInt(a.value(S("is_money"))) != 0; }
bool isActive(const Row& a) { return asInt(a.value(S("status"))) != 0; }
QString nameOf(const Row& a) { return asStr(a.value(S("name"))); }
// These accounts can be used by hand in a journal voucher only, and saveAccount stores their
// opening balance as 0.
bool isDerived(const Row& a) { return BookPostings::derivedCodes().contains(asStr(a.value(S("code")))); }

// The day given under key: today when none is given, else a real calendar day read as sales and
// payments read theirs, or a 400; never after today.
QString givenDay(const Row& body, const QString& key) {
  const QVariant given = Repo::dateIn(body, key);
  const QString out = given.isValid() ? given.toString().left(10) : Repo::todayKey();
  // Both sides are text, and comparing text puts days in order only because year, month and day
  // stand in that order with fixed widths.
  if (out > Repo::todayKey()) throw Repo::badRequest(S("The date cannot be in the future"));
  return out;
}

// The debit and credit accounts of a loan voucher.
std::pair<qint64, qint64> loanSides(Db& db, const QString& kind, qint64 moneyId) {
  // Money borrowed and its repayment post to account 2003; money lent and its return post to
  // account 1005.
  const bool taken = kind == QLatin1String("loan_taken") || kind == QLatin1String("loan_repay");
  const qint64 loanAccount = idOfCode(db, taken ? "2003" : "1005");
  qint64 money = 0;
  // With no money account named, a new loan is posted against account 9001, so an old loan can be
  // entered without touching cash. A payback moves real money and must name the account.
  if (moneyId < 1) {
    if (kind == QLatin1String("loan_repay") || kind == QLatin1String("loan_back"))
      throw Repo::badRequest(S("Choose the cash or bank account"));
    money = idOfCode(db, "9001");
  } else {
    const Row a = accountOrThrow(db, moneyId);
    if (!isMoney(a)) throw Repo::badRequest(S("Choose a cash or bank account"));
    if (!isActive(a)) throw Repo::badRequest(S("{name} is archived. Restore it first."), {{S("name"), nameOf(a)}});
    money = moneyId;
  }
  // Where money comes in, the money account is debited: loan_taken with money account 7 gives {7,
  // id of 2003}. Where it goes out the pair is reversed: loan_repay gives {id of 2003, 7}.
  if (kind == QLatin1String("loan_taken") || kind == QLatin1String("loan_back")) return {money, loanAccount};
  return {loanAccount, money};
}

// Checks the two accounts of a voucher that is not a loan. Both must exist, differ and be active;
// then each kind has its own rule for which side holds money. A journal has no rule of its own, so
// it may join any two active accounts.
void checkVoucher(Db& db, const QString& kind, qint64 debit, qint64 credit) {
  if (debit == credit) throw Repo::badRequest(S("Choose two different accounts"));
  const Row d = accountOrThrow(db, debit);
  const Row c = accountOrThrow(db, credit);
  for (const Row* a : {&d, &c}) {
    if (!isActive(*a)) throw Repo::badRequest(S("{name} is archived. Restore it first."), {{S("name"), nameOf(*a)}});
    if (isDerived(*a) && kind != QLatin1String("journal"))
      throw Repo::badRequest(S("{name} is kept by the records and cannot be used here"), {{S("name"), nameOf(*a)}});
  }
  const QString dType = asStr(d.value(S("account_type"))), cType = asStr(c.value(S("account_type")));
  // Debit is where the value goes and credit is where it comes from: an expense debits the expense
  // account and credits the money account, and other income is the reverse.
  if (kind == QLatin1String("expense") && !(dType == QLatin1String("expense") && isMoney(c)))
    throw Repo::badRequest(S("An expense is paid from a cash or bank account into an expense account"));
  if (kind == QLatin1String("income") && !(isMoney(d) && cType == QLatin1String("income")))
    throw Repo::badRequest(S("Other income goes from an income account into a cash or bank account"));
  if (kind == QLatin1String("transfer") && !(isMoney(d) && isMoney(c)))
    throw Repo::badRequest(S("A transfer moves money between two cash or bank accounts"));
}

// The side of the loan book a kind adds to, and the kind that pays it back.
QString loanSide(const QString& kind) {
  // Both kinds of one side map to the same word, which _loanLeft takes as its `which`. Kinds that
  // are not loans give an empty string.
  if (kind == QLatin1String("loan_taken") || kind == QLatin1String("loan_repay")) return S("taken");
  if (kind == QLatin1String("loan_given") || kind == QLatin1String("loan_back")) return S("given");
  return {};
}

// Builds the exception and leaves the throw to the caller.
ApiException overRepaid(const QString& side, const QString& party) {
  return Repo::badRequest(side == QLatin1String("taken") ? S("This would leave more paid back to {party} than was borrowed")
                                                         : S("This would leave more received back from {party} than was lent"),
                          {{S("party"), party}});
}

}  // namespace

// What is still open with one party on one side of the loan book: loans add, paybacks subtract.
// Borrowed 500 and 200 with 300 repaid gives 400; a negative result means more was paid back than
// lent. The party is matched without regard to case or outer spaces. `leaveOut` drops one voucher
// from the sum, and -1 stands for none.
double Books::_loanLeft(Db& db, const QString& which, const QString& party, std::optional<qint64> leaveOut) {
  const bool taken = which == QLatin1String("taken");
  // The loan kind is bound twice, first for the CASE and then for the IN list, so the order of the
  // values must follow the question marks.
  const Row r = db.one(
      S("SELECT IFNULL(SUM(CASE WHEN kind = ? THEN amount ELSE -amount END), 0) AS left FROM acc_vouchers "
        "WHERE deleted = 0 AND kind IN (?, ?) AND lower(trim(party)) = lower(trim(?)) AND id <> ?"),
      {taken ? S("loan_taken") : S("loan_given"), taken ? S("loan_taken") : S("loan_given"),
       taken ? S("loan_repay") : S("loan_back"), party, leaveOut.value_or(-1)});
  return r2(Repo::num(r.value(S("left"))));
}

// --- vouchers -----------------------------------------------------------------------------------

Row Books::saveVoucher(const Row& body, std::optional<qint64> id, const QString& staff) {
  // Without an id a new voucher is inserted; with one, the stored voucher is changed. Both ways
  // share the checks below and return the id with the number as vno shows it.
  const QString kind = asStr(body.value(S("kind")));
  if (!isKind(kind)) throw Repo::badRequest(S("Choose what kind of entry this is"));
  const double amount = r2(_n(body.value(S("amount"))));
  // Tested after rounding, so an amount that rounds to zero is refused. The negated form also
  // refuses NaN, which `amount <= 0` would let through.
  if (!(amount > 0)) throw Repo::badRequest(S("Enter an amount"));
  if (amount > 1000000000.0) throw Repo::badRequest(S("The amount is too large"));
  const QString date = givenDay(body, S("date"));
  // Fractions are cut off, so 7.9 reads as 7. For a loan both values are replaced further down by
  // what loanSides returns.
  qint64 debit = qint64(std::trunc(_n(body.value(S("debit_account_id")))));
  qint64 credit = qint64(std::trunc(_n(body.value(S("credit_account_id")))));
  QString party = oneSpaced(asStr(body.value(S("party")))).left(120);
  const bool loan = isLoan(kind);
  if (!loan && (debit <= 0 || credit <= 0)) throw Repo::badRequest(S("Choose an account"));
  if (loan && party.isEmpty()) throw Repo::badRequest(S("Enter who the loan is with"));
  const QString note = asStr(body.value(S("note"))).trimmed().left(255);

  Db& db = AppDb::db();
  // The chart has to be in place before loanSides looks accounts up by code.
  ensureChart(db);
  Transaction tx(db);
  Row old;
  if (id) {
    old = db.one(S("SELECT * FROM acc_vouchers WHERE id = ? AND deleted = 0"), {*id});
    if (old.isEmpty()) throw Repo::notFound(S("Entry not found"));
    // The number was drawn from the series of the voucher's kind, and the update below does not
    // write the kind.
    if (asStr(old.value(S("kind"))) != kind) throw Repo::badRequest(S("The kind of an entry cannot change"));
  }
  if (loan) {
    // The spelling of the party's earliest live voucher is reused: if that says "Ali Khan", a new
    // entry for "ali khan" is stored as "Ali Khan", so one party keeps one name.
    const QVariant earliest = db.scalar(
        S("SELECT party FROM acc_vouchers WHERE deleted = 0 AND lower(trim(party)) = lower(?) ORDER BY id LIMIT 1"),
        {party});
    if (!asStr(earliest).trimmed().isEmpty()) party = asStr(earliest).trimmed();
    const auto sides = loanSides(db, kind, qint64(std::trunc(_n(body.value(S("money_account_id"))))));
    debit = sides.first;
    credit = sides.second;
    const QString side = loanSide(kind);
    if (kind == QLatin1String("loan_repay") || kind == QLatin1String("loan_back")) {
      // The voucher being edited is left out of the sum. With 500 borrowed and one repayment of
      // 200, editing that repayment allows up to 500, not 300. The 0.009 margin absorbs floating
      // point error while still catching a whole hundredth.
      const double left = _loanLeft(db, side, party, id);
      if (amount > left + 0.009)
        throw left > 0 ? Repo::badRequest(S("Only {amount} is left on loans with {party}"),
                                          {{S("amount"), Fmt::number(left)}, {S("party"), party}})
                       : Repo::badRequest(S("There is no open loan with {party}"), {{S("party"), party}});
    } else if (id) {
      // Lowering or moving a loan must not leave more paid back than was borrowed with the
      // party it was with, nor with the party it moves to.
      const QString oldParty = asStr(old.value(S("party"))).trimmed();
      for (const QString& p : QStringList{oldParty, party}) {
        // The balance as stored now, compared with the balance once this edit is in place. The new
        // amount counts only for the party the loan will be with, so a party it moves away from
        // just loses it.
        const double before = _loanLeft(db, side, p, std::nullopt);
        const double after = _loanLeft(db, side, p, id) + (p.compare(party, Qt::CaseInsensitive) == 0 ? amount : 0);
        // With 500 borrowed and 300 repaid, lowering the loan to 250 gives before 200 and after
        // -50, which is refused. The second test lets an edit through when the balance was already
        // below zero and does not get worse.
        if (after < -0.009 && after < before - 0.009) throw overRepaid(side, p);
      }
    }
  } else {
    checkVoucher(db, kind, debit, credit);
  }
  const QString now = Repo::toDb();
  qint64 voucherId = 0;
  QVariant no;
  if (!id) {
    // Deleted vouchers are counted too, so a number is not given out twice within its kind. The
    // first voucher of a kind gets 1. The number is read in the same transaction as the insert.
    no = db.scalar(S("SELECT IFNULL(MAX(no), 0) + 1 FROM acc_vouchers WHERE kind = ?"), {kind}).toLongLong();
    db.run(S("INSERT INTO acc_vouchers (kind, no, date, debit_account_id, credit_account_id, amount, note, party, "
             "staff, created_at, updated_at, deleted, uploaded) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0)"),
           {kind, no, date, debit, credit, amount, note, party, staff, now, now});
    voucherId = db.scalar(S("SELECT last_insert_rowid()")).toLongLong();
  } else {
    voucherId = *id;
    no = old.value(S("no"));
    // Staff, creation time, kind and number stay as first saved; uploaded goes back to 0 because
    // the row's content is new.
    db.run(S("UPDATE acc_vouchers SET date = ?, debit_account_id = ?, credit_account_id = ?, amount = ?, note = ?, "
             "party = ?, updated_at = ?, uploaded = 0 WHERE id = ?"),
           {date, debit, credit, amount, note, party, now, voucherId});
  }
  tx.commit();
  // Comes after the commit, so a refused save never gets here.
  _changed();
  return Row{{S("id"), voucherId}, {S("no"), vno(kind, no)}};
}

Row Books::deleteVoucher(qint64 id) {
  Db& db = AppDb::db();
  Transaction tx(db);
  // A voucher that is already deleted is reported as not found.
  const Row v = db.one(S("SELECT * FROM acc_vouchers WHERE id = ? AND deleted = 0"), {id});
  if (v.isEmpty()) throw Repo::notFound(S("Entry not found"));
  const QString kind = asStr(v.value(S("kind")));
  // Only removing a loan can leave too much paid back; removing a payback raises what is left.
  // With 500 borrowed and 300 repaid, deleting the 500 would leave -300 and is refused.
  if (kind == QLatin1String("loan_taken") || kind == QLatin1String("loan_given")) {
    const QString party = asStr(v.value(S("party"))).trimmed();
    if (_loanLeft(db, loanSide(kind), party, id) < -0.009) throw overRepaid(loanSide(kind), party);
  }
  // The row stays in the table with its flag set, which also keeps its number taken.
  db.run(S("UPDATE acc_vouchers SET deleted = 1, updated_at = ? WHERE id = ? AND deleted = 0"), {Repo::toDb(), id});
  tx.commit();
  _changed();
  return Row{{S("ok"), true}};
}

// --- accounts -----------------------------------------------------------------------------------

Row Books::saveAccount(const Row& body, std::optional<qint64> id) {
  const QString name = oneSpaced(asStr(body.value(S("name"))));
  if (name.isEmpty()) throw Repo::badRequest(S("Enter the account name"));
  if (name.size() > 120) throw Repo::badRequest(S("The account name is too long"));
  const QString type = asStr(body.value(S("account_type")));
  static const QStringList types = {S("asset"), S("liability"), S("equity"), S("income"), S("expense")};
  if (!types.contains(type)) throw Repo::badRequest(S("Choose the account type"));
  const QVariant flag = body.value(S("is_money"));
  // Only a true boolean counts: the number 1 or the text "true" leaves the account without the
  // money flag.
  const bool money = flag.typeId() == QMetaType::Bool && flag.toBool();
  const double opening = r2(_n(body.value(S("opening_balance"))));
  const QString openingDate = givenDay(body, S("opening_date"));
  const QString note = asStr(body.value(S("note"))).trimmed().left(255);

  Db& db = AppDb::db();
  ensureChart(db);
  const qint64 used = id ? _used(db, *id) : 0;
  Transaction tx(db);
  // Archived accounts hold on to their names as well. The account's own id is left out, so saving
  // it without a new name is no conflict.
  if (db.scalar(S("SELECT 1 FROM acc_accounts WHERE lower(name) = lower(?) AND id <> ?"), {name, id.value_or(-1)})
          .isValid())
    throw Repo::conflict(S("An account with this name already exists"));
  if (money && type != QLatin1String("asset"))
    throw Repo::badRequest(S("Only an asset account can hold money (cash, bank or wallet)"));
  qint64 out = 0;
  if (!id) {
    // Each type has 900 codes for accounts added by hand, assets from 1100 to 1999 for instance.
    // The codes 1005 and 2003 used for loans lie outside these ranges.
    static const QHash<QString, int> bases = {{S("asset"), 1100}, {S("liability"), 2100}, {S("income"), 3100},
                                              {S("expense"), 4100}, {S("equity"), 5100}};
    const int base = bases.value(type);
    const qint64 highest = db.scalar(S("SELECT MAX(CAST(code AS INTEGER)) FROM acc_accounts WHERE CAST(code AS "
                                       "INTEGER) BETWEEN ? AND ?"),
                                     {base, base + 899})
                               .toLongLong();
    // An empty range gives highest 0 and so the base itself, 1100 for an asset. After 1104 comes
    // 1105, and gaps are not filled. After 1999 the result is 2000, which is past the range and
    // refused.
    const qint64 code = std::max<qint64>(base, highest + 1);
    if (code > base + 899) throw Repo::badRequest(S("No account code is left for this type"));
    db.run(S("INSERT INTO acc_accounts (code, name, account_type, is_system, is_money, status, opening_balance, "
             "opening_date, note, created_at, uploaded) VALUES (?, ?, ?, 0, ?, 1, ?, ?, ?, ?, 0)"),
           {QString::number(code), name, type, money ? 1 : 0, opening, openingDate, note, Repo::toDb()});
    out = db.scalar(S("SELECT last_insert_rowid()")).toLongLong();
  } else {
    const Row a = accountOrThrow(db, *id);
    const bool system = asInt(a.value(S("is_system"))) != 0;
    const QString stored = asStr(a.value(S("account_type")));
    if (type != stored) {
      if (system) throw Repo::badRequest(S("The type of a built-in account cannot change"));
      if (used > 0) throw Repo::badRequest(S("This account already has entries, so its type cannot change"));
    }
    // A built-in account keeps its stored money flag whatever the body says, just as it keeps its
    // type.
    const bool keepMoney = system ? isMoney(a) : money;
    // Payments name their account by code, not by id. The numbered ?1 lets one bound value serve
    // both halves of the query.
    if (isMoney(a) && !keepMoney &&
        db.scalar(S("SELECT 1 FROM payments WHERE account_code = ?1 UNION ALL SELECT 1 FROM supplier_payments WHERE "
                    "account_code = ?1 LIMIT 1"),
                  {asStr(a.value(S("code")))})
            .isValid())
      throw Repo::badRequest(S("Payments use this account, so it must stay a money account"));
    // Code, status and the built-in mark are not touched here.
    db.run(S("UPDATE acc_accounts SET name = ?, account_type = ?, is_money = ?, opening_balance = ?, opening_date = ?, "
             "note = ?, uploaded = 0 WHERE id = ?"),
           {name, system ? stored : type, keepMoney ? 1 : 0, isDerived(a) ? 0.0 : opening, openingDate, note, *id});
    out = *id;
  }
  tx.commit();
  _changed();
  return Row{{S("id"), out}};
}

Row Books::restoreAccount(qint64 id) {
  Db& db = AppDb::db();
  ensureChart(db);
  // Called only for its error when the id is unknown; restoring an active account changes nothing
  // about its status.
  accountOrThrow(db, id);
  db.run(S("UPDATE acc_accounts SET status = 1, uploaded = 0 WHERE id = ?"), {id});
  _changed();
  return Row{{S("ok"), true}};
}

// Money is moved out by a transfer, but a transfer needs money accounts on both sides, so any
// other balance needs a journal entry.
QString Books::archiveRefusal(bool money) {
  return money ? S("This account holds money, so it cannot be archived. Move the money to another account with a "
                   "transfer first.")
               : S("This account has a balance, so it cannot be archived. Move the balance to another account with "
                   "a journal entry first.");
}

// Ends in one of three ways: an unused account is deleted for good, a used one with no balance is
// archived, and a used one with a balance is refused. The two flags returned tell the caller which
// of the first two took place.
Row Books::deleteAccount(qint64 id) {
  Db& db = AppDb::db();
  ensureChart(db);
  const Row a = accountOrThrow(db, id);
  if (asInt(a.value(S("is_system"))) != 0) throw Repo::badRequest(S("Built-in accounts cannot be removed"));
  // Deleted vouchers do not count as a use.
  const qint64 uses =
      db.scalar(S("SELECT COUNT(*) FROM acc_vouchers WHERE deleted = 0 AND (debit_account_id = ?1 OR "
                  "credit_account_id = ?1)"),
                {id})
          .toLongLong() +
      _used(db, id);
  if (uses == 0) {
    db.run(S("DELETE FROM acc_accounts WHERE id = ?"), {id});
    _changed();
    return Row{{S("deleted"), true}, {S("archived"), false}};
  }
  // An archived account drops out of the totals of money and of the chart while the statements
  // keep its balance: the two would no longer agree, and the money would seem gone.
  BookPostings::Bounds all;
  all.account = id;
  // The net is held in hundredths, so it is divided by 100 first: a net of 1 becomes 0.01 and
  // blocks archiving, while 0 lets it through.
  if (std::abs(r2(_sums(all).value(id).all.net / 100.0)) >= 0.01) throw Repo::badRequest(archiveRefusal(isMoney(a)));
  db.run(S("UPDATE acc_accounts SET status = 0, uploaded = 0 WHERE id = ?"), {id});
  _changed();
  return Row{{S("deleted"), false}, {S("archived"), true}};
}
