#pragma once

// The wheel scrolls the page: a drop-down, a number field or a slider under the pointer changes
// its value by the wheel only while it has the keyboard focus; otherwise the turn goes to the
// scrolling area around it. Nor does a turn of the wheel give such a field the focus. Once per
// application; the theme installs it.
namespace WheelGuard {
void install();
}
