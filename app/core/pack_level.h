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

// How a stored bill, quotation or purchase line reads beside its rate: the count just before
// " x " is always of the level the rate is for, so that the count times the rate gives the line's
// amount. A line charged at a level's rate reads in that level ("2 Strip" at the strip's rate);
// any other reads in the levels it fills, then as the count of smallest units that the unit's
// rate multiplies ("1 Box + 2 Strip", then "120 Tablet").
struct LevelLine {
  QString per;      // the level the rate is for
  int size = 1;     // and that level's size
  QString qty;      // the quantity as it reads over the levels: "2 Strip", "1 Box + 2 Strip", "7 Tablet"
  double rate = 0;  // per one `per`
  QString counted;  // "120 Tablet" when `qty` reads in other levels than `per`; else empty

  // "2 Strip x Rs 40", "1 Box + 2 Strip, 120 Tablet x 5.50"; the rate as Fmt::rate writes it,
  // after the currency when one is given.
  QString text(const QString& currency = {}) const;
};
