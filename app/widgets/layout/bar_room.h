#pragma once

class QScrollArea;

// Keeps the room of the scroll bar at the right of what `area` scrolls, whether the bar shows or
// not: the content is as wide without a bar as with one, so a filter chip, a search or a button
// near its right edge stays where it is as a list grows past the window or shrinks back. For an
// area that fits its content to its width and shows the bar as needed; others are left alone.
// The theme keeps it for every such area of the program.
void keepBarRoom(QScrollArea* area);

// The width the vertical bar of `area` takes from its viewport now: its own while it shows, else
// none. What `area` scrolls is as wide at its viewport's width less this, bar or no bar.
int barWidthNow(const QScrollArea* area);
