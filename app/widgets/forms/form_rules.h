#pragma once
#include <QString>
#include <functional>

// Rules of the account forms. A rule judges a field's text and returns the message to show
// under the field, or an empty text when the text is acceptable. The messages are fixed
// English texts shown as they are; a rule never changes the text it judges. Lengths are
// counted in UTF-16 code units.
using FormRule = std::function<QString(const QString&)>;

QString emailRule(const QString& text);
QString passwordRule(const QString& text);
QString phoneRule(const QString& text);
QString personNameRule(const QString& text);
QString shopNameRule(const QString& text);
