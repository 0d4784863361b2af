#pragma once
#include <QList>
#include <QString>
#include <QStringList>

// The built-in user manual. Texts mark the names of screens, buttons and fields with a pair of
// "**"; the Roman Urdu texts keep those names in English, as the screens show them.
struct ManualText {
  QString title;
  QString intro;
  QStringList steps;
  QStringList tips;  // may be empty
};

struct ManualSection {
  QString id;
  QString icon;
  QStringList roles;  // "owner", "manager", "cashier"
  ManualText en;
  ManualText ur;
};

// The sections in display order.
const QList<ManualSection>& manualSections();

// The section's text in the chosen language.
inline const ManualText& manualText(const ManualSection& s, bool urdu) { return urdu ? s.ur : s.en; }

// The sections to show, in list order: with forMyRole only those meant for the role, and with a
// query only those whose text (title, intro, steps and tips, marks included) holds it, ignoring
// case and the spaces around it.
QList<const ManualSection*> manualSectionsFor(const QString& role, bool forMyRole, const QString& query, bool urdu);
