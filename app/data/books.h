#pragma once
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <atomic>
#include <optional>

#include "core/values.h"
#include "data/book_postings.h"

class Db;

// One page of a list: limit and offset as asked (none: the list's defaults) and whether the
// answer comes with its total.
struct BooksPaging {
  std::optional<qint64> limit;
  std::optional<qint64> offset;
  bool paged = false;
};

// The shop's double-entry books over acc_accounts and acc_vouchers. The postings follow from the
// business records and the vouchers; balances, statements and the check come from sums over the
// records, and lines are made only for the rows a ledger or journal page shows. Every operation
// is synchronous and runs on the database worker.
class Books {
public:
  // --- chart and shared rules ----------------------------------------------------------------
  // Inserts the built-in accounts whose codes are missing; existing accounts stay as they are.
  static void ensureChart(Db& db);
  static void ensureChart();
  static bool isDebitNature(const QString& type);
  // The name the books gave the built-in account of that code; empty for any other code.
  static QString builtInName(const QString& code);
  // The code of the built-in account that the books gave this name; empty for any other name.
  static QString builtInCode(const QString& name);
  static QString vno(const QString& kind, const QVariant& no);
  static bool isLoan(const QString& kind);
  static bool isKind(const QString& kind);
  // A stored date's day key "YYYY-MM-DD", or null when it is none.
  static QVariant day(const QVariant& value);
  // A number from a stored or posted value; 0 when it is none.
  static double _n(const QVariant& value);
  // The money account of a payment that names none.
  static QString moneyCode(const QString& method) { return BookPostings::moneyCode(method); }

  // The books' own change counter: raised by every books write and by wipe.
  static qint64 revision() { return _revision.load(); }
  // A books write is done: raises the revision and tells the open lists (on the user-interface
  // thread).
  static void _changed();
  // The reader notes the change counters before its snapshot begins, and the caches of its
  // thread go by those until it unpins them: a sum read from an older snapshot never stands for
  // a newer count.
  static void _pinMarks(bool on);

  // --- postings ------------------------------------------------------------------------------
  // Every posting line, kept until the records or the books change.
  static QList<BookLine> lines();
  // Every posting line, built afresh row by row.
  static QList<BookLine> _build();

  // --- statements ----------------------------------------------------------------------------
  static QVariantList chart();
  static Row summary(const QVariant& from = {}, const QVariant& to = {});
  static Row profitLoss(const QVariant& from = {}, const QVariant& to = {});
  static Row balanceSheet(const QVariant& asAt = {});
  static Row trialBalance(const QVariant& asAt = {});
  // Whether the books balance, and whether their udhaar, payable and stock agree with the records
  // (the stock with what the batches are worth, the expired ones included); the udhaar and the
  // payable also give the owed and the advances they net.
  static Row check();

  // --- lists ---------------------------------------------------------------------------------
  using Paging = BooksPaging;
  static Row ledger(qint64 id, const QVariant& from = {}, const QVariant& to = {}, const Paging& paging = {});
  static QVariant journal(std::optional<qint64> account = {}, const QVariant& from = {}, const QVariant& to = {},
                          const QVariant& refType = {}, const QString& q = {}, const Paging& paging = {});
  static QVariant vouchers(std::optional<qint64> account = {}, const QVariant& from = {}, const QVariant& to = {},
                           const QVariant& kind = {}, const QVariant& party = {}, const QString& q = {},
                           const Paging& paging = {});
  static Row loans();

  // --- writes --------------------------------------------------------------------------------
  static Row saveVoucher(const Row& body, std::optional<qint64> id = {}, const QString& staff = {});
  static Row deleteVoucher(qint64 id);
  static Row saveAccount(const Row& body, std::optional<qint64> id = {});
  static Row restoreAccount(qint64 id);
  static Row deleteAccount(qint64 id);
  // Why an account with a balance stays active, and what to do first: a money account's money is
  // moved with a transfer, any other balance with a journal entry.
  static QString archiveRefusal(bool money);

  // --- upload --------------------------------------------------------------------------------
  // Something of the local books has not reached the online books yet.
  static bool hasPendingUpload();
  // Empties the local books inside the caller's open transaction; the built-in chart comes back
  // at the next use. The caller announces the change.
  static void wipe(Db& db);
  // The small local table of the online ids of sent vouchers (made when missing).
  static void _sentTable(Db& db);

  // --- pieces, public for tests --------------------------------------------------------------
  static Row _accOut(const Row& account, double net, qint64 count);
  static double _natural(const QString& type, double net);
  // Tests: answer every read from the built lines instead of the sums over the records.
  static bool _reference;
  // A page of the journal or a ledger within this many lines of an end of the list is read from
  // that end; one further in, on from a line of a page read before, found again by the sums.
  // Tests lower it.
  static qint64 _nearLines;
  // The sums by account (cents) for bounds, cached until the records or the books change.
  static BookPostings::Nets _sums(const BookPostings::Bounds& bounds);
  // The number of an account's lines other than its own opening line.
  static qint64 _used(Db& db, qint64 id);
  // The open amount on a party's loans ("taken" or "given"), leaving one voucher out.
  static double _loanLeft(Db& db, const QString& which, const QString& party, std::optional<qint64> leaveOut);

private:
  static std::atomic<qint64> _revision;
};
