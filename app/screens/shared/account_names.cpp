#include "screens/shared/account_names.h"

#include "core/lang.h"
#include "core/values.h"
#include "data/books.h"

QString accountName(const QString& code, const QString& storedName) {
  const QString builtIn = Books::builtInName(code.trimmed());
  // Known by its code, never by its words: a person's own account that happens to be called
  // like a dictionary entry keeps the words it was given.
  if (!builtIn.isEmpty() && storedName.simplified() == builtIn) return ::tr(builtIn);
  return storedName;
}

QString accountName(const QVariant& account) {
  const QVariantMap a = asMap(account);
  return accountName(asStr(a.value(QStringLiteral("code"))), asStr(a.value(QStringLiteral("name"))));
}
