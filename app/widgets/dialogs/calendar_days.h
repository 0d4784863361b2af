#pragma once

class QCalendarWidget;

// A calendar's pages of its first and last month also show days it does not let be picked (before
// the first, after the last, with the weeks around them): they are drawn in the disabled colour,
// so they do not look like a choice. Called again after the owner clears the day formats.
void greyDaysOutOfRange(QCalendarWidget* calendar);

// The calendar's own row of day names comes from the system's locale, in English whatever the
// program's language: it is replaced by a row of the day names in the user's language, over the
// same columns, that follows a switch of the language.
void dayNamesInTheUsersLanguage(QCalendarWidget* calendar);
