/*
 * Sets up the shared date choices and chips for purchases, with a dateless All and a longer picker
 * reach.
 */
#include "screens/purchases/day_range.h"

QList<DayRange> dayRangePresets() { return DateRangeChoice::standard(DateRangeChoice::AllDays::none); }

DayRangeChips::DayRangeChips(const DayRange& selected, const QList<DayRange>& ranges, OnChanged onChanged,
                             QWidget* parent)
    : RangeChips(selected, ranges, std::move(onChanged), parent) {
  setPickerYears(kPickerYears);
}
