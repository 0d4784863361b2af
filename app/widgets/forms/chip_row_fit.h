#pragma once

class QScrollArea;

// How a row of chips in a scroll area (its widget holds the chips) takes its room: a chip that
// does not fit starts a new line, so every chip reads whole and unsqueezed with no sideways
// scroll bar, however narrow the area.
namespace ChipRowFit {
// Moves the row's chips into lines that wrap (once); the row never scrolls.
void wrap(QScrollArea* area);
// Sizes the row and the area to the chips' lines at the area's width.
void fit(QScrollArea* area);
}  // namespace ChipRowFit
