#include "data/repo/settings.h"

#include "data/app_db.h"
#include "data/db.h"
#include "data/sync_tables.h"

Settings Repo::getSettings() {
  Settings s;
  for (const QVariant& v : AppDb::db().query(QStringLiteral("SELECT key, value FROM settings"))) {
    const Row r = v.toMap();
    s.insert(r.value(QStringLiteral("key")).toString(), r.value(QStringLiteral("value")).toString());
  }
  return s;
}

void Repo::saveSettings(const Settings& values) {
  if (values.isEmpty()) return;
  Db& db = AppDb::db();
  Transaction tx(db);
  for (auto it = values.begin(); it != values.end(); ++it)
    db.run(QStringLiteral("INSERT OR REPLACE INTO settings (key, value) VALUES (?, ?)"), {it.key(), it.value()});
  tx.commit();
}

Row Repo::shopInfo(Db& db) {
  QHash<QString, QString> s;
  DbRows rows = db.rows(QStringLiteral("SELECT key, value FROM settings"));
  while (rows.next()) s.insert(rows.value(0).toString(), rows.value(1).toString());
  const QString currency = s.value(QStringLiteral("currency"));
  return Row{{QStringLiteral("name"), s.value(QStringLiteral("shop_name"))},
             {QStringLiteral("address"), s.value(QStringLiteral("address"))},
             {QStringLiteral("phone"), s.value(QStringLiteral("phone"))},
             {QStringLiteral("currency"), currency.isEmpty() ? QStringLiteral("Rs") : currency},
             {QStringLiteral("receipt_note"), s.value(QStringLiteral("receipt_note"))}};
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
