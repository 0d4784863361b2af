#pragma once
#include <QList>

#include "selling/date_range_choice.h"
#include "widgets/forms/range_chips.h"

// The periods of the purchases list are the sales periods with two differences: All carries no
// days (the request leaves both ends open and the picker opens on nothing), and the picker
// reaches back ten years, since stock bought long ago is still looked up.
using DayRange = DateRangeChoice;

// Today, This week, This month and the dateless All, made now.
QList<DayRange> dayRangePresets();

// The period chips of the purchases list.
class DayRangeChips : public RangeChips {
  Q_OBJECT
public:
  static constexpr int kPickerYears = 10;
  DayRangeChips(const DayRange& selected, const QList<DayRange>& ranges, OnChanged onChanged,
                QWidget* parent = nullptr);
};
