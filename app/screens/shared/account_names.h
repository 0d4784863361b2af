#pragma once
#include <QString>
#include <QVariant>

// The name of an account of the books as the user reads it. A built-in account that still has
// the name the books gave it shows that name in the user's language; any name a person gave an
// account (a renamed built-in one included) shows as it is stored.
QString accountName(const QString& code, const QString& storedName);
// The same for an account map with "code" and "name".
QString accountName(const QVariant& account);
