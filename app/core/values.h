#pragma once
#include <QMap>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

// A record crosses every border as a string-keyed map.
using Row = QVariantMap;
// A request's query: name to value.
using Query = QMap<QString, QString>;

// Reading values out of rows and replies: a value of the wrong kind gives an empty map or list,
// the fallback text, 0 or false instead of an error.
Row asMap(const QVariant& v);
QVariantList asList(const QVariant& v);
QString asStr(const QVariant& v, const QString& fallback = QString());
QVariant asStrOrNull(const QVariant& v);
double asNum(const QVariant& v);
qint64 asInt(const QVariant& v);
double asDouble(const QVariant& v);
bool asBool(const QVariant& v);

// True when v holds a number type (not text).
bool isNumber(const QVariant& v);
// Parses a decimal or integer text; non-finite values ("nan", "inf", "1e999") and anything
// else that is not a plain number give false.
bool parseNumber(const QString& text, double* out);
