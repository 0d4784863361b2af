#pragma once

// The keys of a focused button, in every window:
// - Enter presses it, as Space does: a push button outside a dialog, a flat text button that
//   reads as a link, a chip and a tool button would otherwise let it pass by. With the focus
//   elsewhere Enter goes on to the field or dialog that has it (a dialog's default button takes
//   it there).
// - A row of choice chips (the checkable buttons of the "chip" kind that share a parent) is one
//   stop of the Tab order, where the row shows among the fields around it: Tab comes to its
//   chosen chip (the first when none is chosen) and goes on past the row. The arrow keys move the
//   focus to the chip before or after in the order the row shows them; the choice itself is made
//   with Space or Enter. Without this every chip was a stop of its own, an arrow walked the whole
//   window's focus chain, and chips made after their form (a list of accounts that came in
//   later) were reached only after everything else.
// Once per application; the theme installs it.
namespace ButtonKeys {
void install();
}
