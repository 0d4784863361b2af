#pragma once
#include <QString>
#include <QStringList>

class QWidget;

// With Roman Urdu on: names every text shown in root's window and its open dialogs, sheets and
// menus (labels, buttons, placeholders, tooltips, drop-down and menu entries, painted texts,
// toasts, window titles) that is left in English:
// - a whole text that the dictionary translates, or one made from such a text with "{...}"
//   filled in;
// - a phrase of two or more words that the dictionary translates, inside a longer text (a
//   sentence built from untranslated pieces);
// - an English word of the dictionary that no Roman Urdu text uses, or the English name of a month
//   or a day as the system's locale writes it;
// - a day written with the short English month ("18 Dec").
// Texts that stay English on purpose are listed in stayEnglish().
QStringList languageFaults(QWidget* root);

// With English on: names every text shown in root's window and its open dialogs, sheets and menus
// that is a Roman Urdu row of the dictionary (and no English text of it), as a text left behind
// by a switch back to English.
QStringList leftInRomanUrdu(QWidget* root);

// The faults of one text, as languageFaults judges each (empty when it reads as Roman Urdu).
QStringList languageFaultsOf(const QString& text);

// Texts, phrases and words that are shown in English in Roman Urdu too, each with the words
// that say so. An entry with a place (a widget's object name) holds only there; one with a place
// and no text holds for every text shown in that place.
struct StayEnglish {
  QString text;
  QString why;
  QString where = {};
};
const QList<StayEnglish>& stayEnglish();
