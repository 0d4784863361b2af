#pragma once
#include <QJsonArray>
#include <QJsonDocument>
#include <QString>
#include <QStringList>

#include "data/repo/frame.h"
#include "data/txn.h"

// Small helpers shared by the selling parts of the repository.
namespace Repo::detail {

// A list of keys bound as one parameter, read back in SQL with json_each(?): one statement
// text whatever the number of keys.
inline QString jsonList(const QStringList& keys) {
  return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(keys)).toJson(QJsonDocument::Compact));
}

// A sale or quotation sent again after a lost answer is the document stored the first time:
// that one, marked as a duplicate, so the caller answers as before instead of storing it twice.
// Empty when the uid is new. findSql selects uid and no by uid.
inline Row storedAgain(Txn& t, const QString& findSql, const QString& prefix, const QString& uid) {
  if (uid.isEmpty()) return {};
  const Row stored = t.one(findSql, {uid});
  if (stored.isEmpty()) return {};
  return Row{{QStringLiteral("uid"), stored.value(QStringLiteral("uid"))},
             {QStringLiteral("no"), docNo(prefix, stored.value(QStringLiteral("no")))},
             {QStringLiteral("duplicate"), true}};
}

// The customer a sale or quotation form names. One named by uid must exist; its stored name
// and phone fill whatever the form left blank, so the document keeps them even if the
// customer changes later.
struct FormCustomer {
  QString uid;
  QString name;
  QString phone;
};
inline FormCustomer formCustomer(Txn& t, const Row& body) {
  FormCustomer c{asStr(body.value(QStringLiteral("customer_uid"))),
                 asStr(body.value(QStringLiteral("customer_name"))).trimmed(),
                 asStr(body.value(QStringLiteral("customer_phone"))).trimmed()};
  if (c.uid.isEmpty()) return c;
  const Row stored = t.one(QStringLiteral("SELECT name, phone FROM customers WHERE uid = ?"), {c.uid});
  if (stored.isEmpty()) throw notFound(QStringLiteral("Customer not found"));
  if (c.name.isEmpty()) c.name = asStr(stored.value(QStringLiteral("name")));
  if (c.phone.isEmpty()) c.phone = asStr(stored.value(QStringLiteral("phone")));
  return c;
}

}  // namespace Repo::detail
