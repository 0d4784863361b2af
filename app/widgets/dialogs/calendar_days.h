#pragma once

class QCalendarWidget;

// A calendar's pages of its first and last month also show days it does not let be picked (before
// the first, after the last, with the weeks around them): they are drawn in the disabled colour,
// so they do not look like a choice. Called again after the owner clears the day formats.
void greyDaysOutOfRange(QCalendarWidget* calendar);

// The calendar's own row of day names and its month's name (on its bar and in the bar's list of
// months) come from the system's locale, in English whatever the program's language: the day
// names are replaced by a row of them in the user's language, over the same columns, each whole
// at its normal size, and the month's names are those of the dates' table in the user's language;
// both follow a switch of the language.
void namesInTheUsersLanguage(QCalendarWidget* calendar);
