#pragma once
#include <QString>
#include <functional>

#include "widgets/forms/number_input.h"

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

// A phone number that a Pakistani shop can call: 10 to 13 digits once everything but the digits
// is dropped, starting with "0" or "92", not all one digit and without a run of seven equal
// digits (numbers typed to get past a form).
bool phoneLooksReal(const QString& text);

// One field of the add-and-edit form of simple records (customers, suppliers, categories).
struct FieldSpec {
  enum Keyboard { Text, Phone, Email };

  QString key;    // the record key it edits and sends
  QString label;  // English, shown through tr
  QString icon;   // an AppIcons name
  bool required = false;
  Keyboard keyboard = Text;
  int maxLength = 150;
  int lines = 1;  // 2 or more: a multi-line field
  bool phone = false;
  bool money = false;

  // The rule of a money field: any sign, within the service's limits, and "Enter an amount" for
  // a text that is no figure, because sending 0 in its place would overwrite a stored balance.
  NumberRule numberRule() const;

  // The message to show under the field for this text on saving, translated; empty when the
  // text is acceptable. Blank text is refused only for a required field; a phone has to look
  // real; a money text that is not blank is judged by the field's number rule.
  static QString _check(const FieldSpec& field, const QString& text);
};
