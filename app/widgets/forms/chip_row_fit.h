#pragma once

class QScrollArea;

// How a row of chips in a scroll area (its widget holds the chips) takes its room. In one line
// the row scrolls sideways when its chips are wider than the area, with the scroll bar below
// them. Wrapped, a chip that does not fit starts a new line, so every chip reads whole and
// unsqueezed with no scroll bar, however narrow the area.
namespace ChipRowFit {
// Moves the row's chips into lines that wrap (once); the row no longer scrolls.
void wrap(QScrollArea* area);
bool wraps(const QScrollArea* area);
// Sizes the row and the area to the chips: their one line, or their lines at the area's width.
void fit(QScrollArea* area);
}  // namespace ChipRowFit
