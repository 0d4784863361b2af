#pragma once
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariant>
#include <optional>

#include "core/values.h"

class Db;

// One posting line: one side of a double entry.
struct BookLine {
  QString date;  // day key
  qint64 accountId = 0;
  bool isDebit = true;
  double amount = 0;
  QString description;
  QString refType;
  QString refUid;
  // Unique and rising in built order (source, source row, posting, side); ties in sorting go by it.
  qint64 seq = 0;
  // When its record was made, as a text that sorts in time and starts with the day key: the stored
  // date, or for an entry (whose date is a day) the day and the time it was written; the day key
  // alone for a record without a day. A day's lines run in this order.
  QString at = {};
};

// The posting rules: which lines every record and voucher gives, written once as one table of
// SQL pieces and descriptions. The same table feeds the line-by-line build, the sums by account
// (no line is made for them) and the few lines that a page shows.
class BookPostings {
public:
  // What an account's lines add up to: amounts in cents.
  struct Sums {
    double net = 0;     // debit minus credit
    double debit = 0;   // only when asked for sides
    double credit = 0;  // only when asked for sides
    qint64 count = 0;
  };
  struct Pair {
    Sums all;   // the lines within the bounds
    Sums part;  // of those, the lines on or after the split day (all of them when there is none)
  };
  using Nets = QHash<qint64, Pair>;

  // Day bounds (day keys; empty: open), both included.
  struct Bounds {
    QString lo;
    QString hi;
    QString split;
    // Only the lines of this account (0: every account).
    qint64 account = 0;
    // Also the debit and credit sums, apart.
    bool sides = false;
    // Only the lines of this kind of record (empty: every kind).
    QString refType = {};
    // When set: only the lines of these postings, each keyed source * 8 + posting.
    std::optional<QSet<int>> postings = {};
  };

  // The sums by account from aggregate queries over the records.
  static Nets scan(Db& db, const Bounds& bounds);
  // The same sums from built lines.
  static Nets netsOf(const QList<BookLine>& lines, const Bounds& bounds);

  // Every line, built row by row.
  static QList<BookLine> build(Db& db);

  // Lines without their descriptions, filtered and in a page, straight from the records.
  struct LineQuery {
    qint64 account = 0;  // 0: every account
    QString from, to;    // day keys, both included; empty: open
    QString refType;     // empty: every kind
    enum Order { Ledger, Journal } order = Ledger;  // Ledger: newest first (date, the record's time,
                                                     // seq); Journal: date newest first, then kind,
                                                     // source key, seq
    std::optional<qint64> limit;  // none: every line
    qint64 offset = 0;
    // The order read from its other end (the oldest line first), so that a page near the end
    // reads only the lines behind it; limit and offset count from that end.
    bool backwards = false;
    // When set: only the lines after this one in the order read (from either end), and this one
    // too when seekIncluded. Its day, time, kind, record and seq are what place it.
    std::optional<BookLine> seek = {};
    bool seekIncluded = false;
    // When set: only the lines of these postings (keyed source * 8 + posting), of the records
    // listed as a JSON list of their ranks; a list after a '!' names the records left out of
    // all the posting's records (a '!' alone: every record), as describeMatching leaves it.
    std::optional<QHash<int, QString>> only = {};
  };
  // In the query's own order (newest first) even when read backwards.
  static QList<BookLine> lines(Db& db, const LineQuery& query);
  // Turns a page of a query of `total` lines to be read from the other end when fewer lines lie
  // behind it than before it; true when it did.
  static bool fromNearerEnd(LineQuery& query, qint64 total);
  // Whether line a comes before line b in the order.
  static bool comesBefore(const BookLine& a, const BookLine& b, LineQuery::Order order);
  // The descriptions of the postings, of the records within the query's days and kind, that
  // hold the text (in lower case), keyed by their lines' seq / 2; the query is narrowed to
  // those postings' lines. Each record is read once for all its postings, without its amounts;
  // where the text cannot stand in a kind's fixed words, only the records whose names can hold
  // it are read. A posting whose fixed first words hold the text is taken whole, without
  // reading its records (or only those that may begin otherwise: the ones of them that do not
  // hold it are left out by a '!' list), and gives no descriptions here.
  static QHash<qint64, QString> describeMatching(Db& db, LineQuery& query, const QString& lowerText);
  // Sum of the signed amounts (debit positive) of the first `count` lines of the query's order,
  // in cents.
  static double headSum(Db& db, const LineQuery& query, qint64 count);
  // Fills in the descriptions of the given lines.
  static void describe(Db& db, QList<BookLine>& lines);

  // The indexes that the line pages read through, made at every open (they change no row).
  static QStringList indexes();
  // The names of the indexes that earlier pages read through and these no more, dropped at open.
  static QStringList retiredIndexes();

  // The records that grow with the shop's trade keep their postings' sums by day in a table of
  // the file's own, changed by triggers in the same transaction as the record. As made here: the
  // table first, then its triggers.
  static QStringList keptSchema();
  // True when the file holds that table and its triggers exactly as made here; the sums are
  // read from the records otherwise.
  static bool keptSound(Db& db);
  // Makes the table and its triggers afresh, the sums from the records.
  static void makeKept(Db& db);
  // Tests: every sum read from the records, as for a file that keeps none.
  static bool _fromRecords;

  // The codes of the accounts that the records keep.
  static const QStringList& derivedCodes();
  // The money account of a payment without a chosen one.
  static QString moneyCode(const QString& method);
  // Today, as the rules read it (a date that is no day key means today).
  static QString today();
  // A stored date's day key, or empty when it is none.
  static QString dayOf(const QVariant& v);
};
