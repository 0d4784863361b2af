#pragma once
#include <QTemporaryDir>

#include "data/app_db.h"

// A fresh, empty database folder for one test case; the shared connection opens there.
class TempDb {
public:
  TempDb() { AppDb::setFolder(dir.path()); }
  ~TempDb() { AppDb::setFolder(QString()); }
  QString path() const { return dir.path(); }
  QString file() const { return AppDb::filePath(); }
  QTemporaryDir dir;
};

// Runs fn on the database worker with the shared connection and waits for it.
template <typename F>
auto onDb(F fn) {
  return AppDb::call([fn = std::move(fn)]() mutable { return fn(AppDb::db()); });
}
