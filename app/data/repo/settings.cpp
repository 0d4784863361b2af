#include "data/repo/settings.h"

#include <QJsonDocument>

#include "data/app_db.h"
#include "data/db.h"
#include "data/repo/detail.h"
#include "data/sync_tables.h"

Settings Repo::getSettings() {
  Settings s;
  for (const QVariant& v : AppDb::db().query(QStringLiteral("SELECT key, value FROM settings"))) {
    const Row r = v.toMap();
    // A null value reads as empty text, never as the null text of a key that is not there.
    QString value = r.value(QStringLiteral("value")).toString();
    if (value.isNull()) value = QStringLiteral("");
    s.insert(r.value(QStringLiteral("key")).toString(), value);
  }
  return s;
}

void Repo::saveSettings(const Settings& values) {
  if (values.isEmpty()) return;
  detail::refuseStoppedWrites();
  Db& db = AppDb::db();
  try {
    // Inside a transaction already open (a shop switch's), the values stand or fall with it.
    Transaction tx(db, Transaction::Immediate, Transaction::JoinOpen);
    for (auto it = values.begin(); it != values.end(); ++it)
      db.run(QStringLiteral("INSERT OR REPLACE INTO settings (key, value) VALUES (?, ?)"), {it.key(), it.value()});
    tx.commit();
  } catch (const DbError& e) {
    detail::rethrowWriteFailure(e);
  }
}

qint64 Repo::unsentChanges(Db& db) {
  qint64 n = db.scalar(QStringLiteral("SELECT COUNT(*) FROM sync_tombstones")).toLongLong();
  // Table names come from the fixed synced-table list.
  for (const SyncTable& t : syncTables())
    n += db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE dirty = 1").arg(t.name)).toLongLong();
  return n;
}

QString Repo::openBillsSetting() { return QStringLiteral("pos_bills"); }

bool Repo::saveOpenBills(const QString& text) {
  const QString shop =
      asStr(asMap(QJsonDocument::fromJson(text.toUtf8()).toVariant()).value(QStringLiteral("shop")));
  Db& db = AppDb::db();
  bool kept = false;
  try {
    // The shop is read inside the write: a switch cannot come between the check and the save.
    Transaction tx(db, Transaction::Immediate, Transaction::JoinOpen);
    const QString held = db.scalar(QStringLiteral("SELECT value FROM settings WHERE key = 'shop_id'")).toString();
    if (held == shop) {
      saveSettings({{openBillsSetting(), text}});
      kept = true;
    }
    tx.commit();
  } catch (const DbError& e) {
    detail::rethrowWriteFailure(e);
  }
  return kept;
}

Row Repo::shopInfo(Db& db) {
  // Read with every sale and quotation shown: only the five wanted rows (not the open bills' or
  // other long values), each picked out by its key's bytes.
  QString name, address, phone, currency, note;
  DbRows rows = db.rows(QStringLiteral("SELECT key, value FROM settings "
                                       "WHERE key IN ('shop_name', 'address', 'phone', 'currency', 'receipt_note')"));
  while (rows.next()) {
    const QByteArrayView key = rows.bytes(0);
    QString* to = key == "shop_name" ? &name
                  : key == "address" ? &address
                  : key == "phone" ? &phone
                  : key == "currency" ? &currency
                  : key == "receipt_note" ? &note
                  : nullptr;
    if (to) *to = rows.value(1).toString();
  }
  static const Repo::detail::RowShape shop{QStringLiteral("address"), QStringLiteral("currency"),
                                           QStringLiteral("name"), QStringLiteral("phone"),
                                           QStringLiteral("receipt_note")};
  return shop(address, currency.isEmpty() ? QStringLiteral("Rs") : currency, name, phone, note);
}

bool Repo::hasLocalChanges() {
  Db& db = AppDb::db();
  if (db.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM sync_tombstones)")).toLongLong()) return true;
  for (const SyncTable& t : syncTables()) {
    // Table names come from the fixed synced-table list.
    if (db.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1 WHERE dirty = 1)").arg(t.name)).toLongLong())
      return true;
  }
  return false;
}
