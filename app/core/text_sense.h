#pragma once
#include <QChar>
#include <QString>

// Joins a text to its sense in a dictionary key: "Open" + kSenseMark + "status".
inline constexpr QChar kSenseMark = QChar(0x4);

// A text in one of its senses, for an English word that Roman Urdu says two ways: an open
// quotation is "Khula", the command "Open" is "Kholein". tr() shows it as the plain text in
// English, and in Roman Urdu as the dictionary's row for that sense (else the plain text's row).
inline QString inSense(const QString& text, const char* sense) {
  return text + kSenseMark + QLatin1String(sense);
}
