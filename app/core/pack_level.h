#pragma once
#include <QList>
#include <QString>

// One packing level of a medicine: "pack", "strip" or "unit", the word shown for one of it
// and how many smallest units it holds (the unit holds 1).
struct PackLevel {
  QString key;
  QString name;
  int size = 1;

  // "Strip of 10"; the bare name for a level of one unit.
  QString label() const;
  bool operator==(const PackLevel&) const = default;
};

// A medicine's levels, largest first, always ending with the unit.
using PackLevels = QList<PackLevel>;

// How a stored bill or purchase line is shown: in the level it was entered in, or in mixed
// levels with the unit's price.
struct LevelLine {
  QString per;
  QString qty;
  double rate = 0;
};
