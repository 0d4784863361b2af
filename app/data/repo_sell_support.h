#pragma once
#include <QJsonArray>
#include <QJsonDocument>
#include <QString>
#include <QStringList>

// Small helpers shared by several parts of the repository.
namespace RepoSell {

// A list of keys bound as one parameter, read back in SQL with json_each(?): one statement
// text whatever the number of keys.
inline QString jsonList(const QStringList& keys) {
  return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(keys)).toJson(QJsonDocument::Compact));
}

}  // namespace RepoSell
