#pragma once
#include <QSet>
#include <QString>
#include <QStringList>
#include <QList>

// The description of one synced table. The ordered list of fourteen is shared by the schema,
// the repository, the sync engine, the backup file and the books.
struct SyncTable {
  QString name;
  QStringList columns;  // business columns in table order, without uid, no, updated_at, dirty
  QString prefix;       // document prefix of a numbered table, empty for none
  QSet<QString> realColumns;
  QSet<QString> intColumns;
  // Figures that may be missing: a row written before the column was added, or by a device that
  // does not know it yet, holds none.
  QSet<QString> optionalReal = {};

  bool hasPrefix() const { return !prefix.isEmpty(); }
  // Columns a row carries on the wire and in snapshots besides uid and updated_at.
  QStringList wireCols() const;
  // Every column of the table, in table order.
  QStringList allColumns() const;
  // The declaration of one business column.
  QString declaration(const QString& column) const;
};

// The fourteen synced tables in their significant order.
const QList<SyncTable>& syncTables();
// The description by table name, or nullptr for a table that is not synced.
const SyncTable* syncTable(const QString& name);
