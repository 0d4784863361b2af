#pragma once
#include <QDateTime>
#include <QMap>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <optional>
#include <vector>

#include "core/values.h"

class Db;
class DbRows;
class QIODevice;
struct SyncTable;

// The whole shop in one document: every row of the fourteen synced tables and the shop's
// profile. It is the backup file's content and the body of a device's data upload.
//
// {"format": "calvora-data", "schema": 1, "exported_at": UTC time, "shop": {...},
//  "tables": {table: [row, ...], ...}} with the tables in the synced-table order, each row's keys
// "uid", "updated_at" and then the table's wire columns, rows in storage order.
//
// The backup's "shop" starts with "id", the shop's id on the online service (empty before any
// sign-in), so that files of two shops of one name are never taken for one shop's.
//
// The backup adds what only this device keeps, so that a file holds every record a shop switch
// removes: "books": {table: [row, ...]} with the books' accounts, vouchers (expenses, incomes,
// transfers, journal entries, loans) and the online ids of sent vouchers, and "device": {table:
// [row, ...]} with the hidden shared-catalogue marks and the deletions still to be sent online.
// Their rows carry every stored column under its own name, in storage order. "device" ends with
// "open_bills": the counter's open bills of this shop that hold anything, each as the counter
// keeps it. The upload leaves both sections out: the online service takes the books by their
// own route, and open bills are no records of its.
//
// Every read of one document runs in one read transaction, so the document is one moment of
// the shop even when other work shares the connection. Worker thread only.
class DataSnapshot {
public:
  static const QString format;
  static constexpr int schema = 1;
  // Rows by "section/table" ("tables/sales", "books/acc_vouchers").
  using Counts = QMap<QString, qint64>;

  // The tables of the "books" and of the "device" section, in document order.
  static const QStringList& bookTables();
  static const QStringList& deviceTables();
  // The open bills kept for the shop this device holds, without the blank ones (no line, no
  // customer, no note, no discount), in the counter's order; none when the kept bills name
  // another shop or cannot be read.
  static QVariantList openBills(Db& db);

  // The shop's profile as the session shows it, read from the settings table: "name",
  // "owner_name", "phone", "address", "currency", "receipt_note" (texts), "tax_percent" (real),
  // "expiry_alert_days" and "reorder_default" (integers).
  static Row shop(Db& db);
  static const QStringList& shopKeys();
  // The id of the shop this device holds (the setting "shop_id"); empty when none.
  static QString shopId(Db& db);
  // The shop id a backup file names, read from its first bytes; none for a file that names none
  // (one of an earlier version, or not a backup file).
  static std::optional<QString> shopIdOf(const QString& path);
  // "uid", "updated_at", then the table's wire columns.
  static QStringList rowKeys(const SyncTable& table);
  // UTC, ISO-8601 with milliseconds and a "Z".
  static QString exportedAt(const QDateTime& time);

  // The backup's document as a map.
  static Row toMap(Db& db);
  // The upload's document as compact JSON with its keys in document order, written piece by
  // piece so that a large shop never sits in memory whole. A failure of the database or of the
  // device is thrown; what was written by then is incomplete. `shopExtra` adds keys to the shop's
  // profile (the upload's "profile_updated_at"). Answers the rows written.
  static Counts writeJson(Db& db, QIODevice& out, const Row& shopExtra = {});
  // The backup's document, written as writeJson writes; `written` hears the rows written so
  // far now and then.
  static Counts writeBackup(Db& db, QIODevice& out, const std::function<void(qint64 rows)>& written = {});
  // Reads a written document back without building it in memory: it must be whole JSON, and
  // the answer is its rows by section and table. A file that is not is thrown as an
  // ApiException.
  static Counts countRows(const QString& path);
  // What a written document holds: its rows by section and table, and one mark for each row
  // (sorted), the same for the same record in any two files: a synced row's marks its table and
  // uid, so a later edit of it is the same record; any other row is marked whole.
  struct Contents {
    Counts counts;
    std::vector<quint64> marks;
  };
  static Contents readBack(const QString& path, bool marks);

private:
  // Runs fn inside one read transaction (or the caller's open one).
  static void _reading(Db& db, const std::function<void()>& fn);
  static Counts _write(Db& db, QIODevice& out, const Row& shopExtra, bool backup,
                       const std::function<void(qint64 rows)>& written = {});
  // Steps fn over every row of a table in storage order, the reader's columns being `selected`.
  static void _eachRow(Db& db, const QString& table, const QStringList& selected,
                       const std::function<void(const DbRows&)>& fn);
  // The stored columns of a table outside the synced list; none for a table not made yet.
  static QStringList _localColumns(Db& db, const QString& table);
};
