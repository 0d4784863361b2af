#pragma once

class QAbstractButton;

// The keys of a focused button, in every window:
// - Enter presses it, as Space does: a push button outside a dialog, a flat text button that
//   reads as a link, a chip and a tool button would otherwise let it pass by. With the focus
//   elsewhere Enter goes on to the field or dialog that has it (a dialog's default button takes
//   it there).
// - A row of choice chips (the checkable buttons of the "chip" kind that share a parent) is one
//   stop of the Tab order, where the row shows among the fields around it: Tab comes to its
//   chosen chip (the first when none is chosen) and goes on past the row. The arrow keys move the
//   focus to the chip before or after in the order the row shows them and choose it, as in a
//   group of radio buttons, so the chosen chip is always the one the focus is on; Space and Enter
//   choose the chip the focus is on too. A row with more than one chip chosen is a set of
//   switches, not one choice: there the arrows only move. The focus stays on the chip an arrow
//   chose, even where the choice shows a field (Partial shows the amount), so the arrows can go
//   on along the row. Without this every chip was a stop of its own, an arrow walked the whole
//   window's focus chain, and chips made after their form (a list of accounts that came in
//   later) were reached only after everything else.
// Once per application; the theme installs it.
namespace ButtonKeys {
void install();
// A chip that an arrow only walks over and never chooses: one whose press opens something (a
// dialog for dates of one's own) or puts a word into a field that may hold one typed.
void chooseByPressOnly(QAbstractButton* chip);
}
