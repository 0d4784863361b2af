#pragma once
#include <QString>
#include <QVariant>
#include <optional>

#include "core/values.h"

class Db;

// One open transaction of a repository write. Write bodies read and write through it only.
class Txn {
public:
  explicit Txn(Db& db) : _db(db) {}

  Db& db() { return _db; }

  // Inserts a copy of row with "uid" set (the row's own uid when it holds text, else a new one);
  // returns the uid. Only columns of the table are accepted.
  QString insert(const QString& table, const Row& row);
  // Updates the named columns of the row with that uid; an empty map does nothing.
  void update(const QString& table, const QString& uid, const Row& row);
  void remove(const QString& table, const QString& uid);
  void removeWhere(const QString& table, const QString& column, const QVariant& value);
  // The next document number of a numbered table; none while online numbering is on.
  std::optional<qint64> nextNo(const QString& table);

  QVariantList query(const QString& sql, const QVariantList& args = {});
  Row one(const QString& sql, const QVariantList& args = {});
  QVariant scalar(const QString& sql, const QVariantList& args = {});
  int run(const QString& sql, const QVariantList& args = {});

private:
  void checkColumns(const QString& table, const Row& row);
  Db& _db;
};
