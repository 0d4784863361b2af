#pragma once

class QCalendarWidget;

// A calendar's pages of its first and last month also show days it does not let be picked (before
// the first, after the last, with the weeks around them): they are drawn in the disabled colour,
// so they do not look like a choice. Called again after the owner clears the day formats.
void greyDaysOutOfRange(QCalendarWidget* calendar);
