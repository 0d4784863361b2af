#pragma once

// The one place that knows every screen area. The areas never include each other: each registers
// its own pages by id, and what one area lends the others at start is handed over here.
namespace Areas {
// Once, before the first screen shows.
void install();
}  // namespace Areas
