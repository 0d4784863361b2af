#pragma once

// The keys of a focused button, in every window:
// - Enter presses it, as Space does: a push button outside a dialog, a flat text button that
//   reads as a link, a chip and a tool button would otherwise let it pass by. With the focus
//   elsewhere Enter goes on to the field or dialog that has it (a dialog's default button takes
//   it there).
// - The arrow keys on a choice chip (a checkable button of the "chip" kind) move the focus to
//   the chip before or after it in its row, in the order the row shows them; the choice itself
//   is made with Space or Enter. Without this an arrow walked the whole window's focus chain.
// Once per application; the theme installs it.
namespace ButtonKeys {
void install();
}
