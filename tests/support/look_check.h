#pragma once
#include <QList>
#include <QPointer>
#include <QRect>
#include <QStringList>

class QWidget;

// Judges what is drawn in root's window and its open dialogs, sheets and menus, as a person sees
// it, and names each fault with the widget's path:
// - a text cut: narrower or lower than its text, hidden by padding, or ending in an ellipsis where
//   its owner does not allow one (the widget's "mayElide" property), or shortened though the
//   whole text fits;
// - a text shrunk until it is hard to read;
// - two texts drawn over each other, or a text under another widget (a widget with "mayOverlap"
//   may lie over others: toasts, floating buttons, the side menu's overlay);
// - a text drawn outside the visible part of its parents (beyond a scroll area's edge it is
//   scrolled away, which is no fault);
// - a money figure shown in part, even where its text may end in an ellipsis;
// - a list squeezed lower than two of its rows (or its one row), or an area that scrolls lower
//   than two rows of two lines;
// - an open drop-down's list that shows a row cut, fewer than five rows (or all), or a row whose
//   text its row is too narrow or too low for (see openListFaults).
// Widgets that elide or paint their own text report what they drew (widgets/text/drawn_text.h).
// It lets the layout settle first, and a fault must still be there at a second look.
QStringList lookFaults(QWidget* root);

// Of the texts in root's window that end in an ellipsis where their owner allows it, names each
// that does not give its whole text as the tooltip a person gets by resting the pointer on it.
QStringList elisionFaults(QWidget* root);

// Of the lists in root's window that make their rows as they come into sight, names each whose
// page a person cannot see whole: a row never made though the list was scrolled to its end, a
// row made but never shown, or one that no scrolling brings into view (it lies past the end of
// what its scrolling area reaches, or a widget round it cuts it off). Each list is scrolled to its
// end as a person scrolls, a page at a time, the window working between, and put back after.
QStringList unreachableRows(QWidget* root);

// Of the floating buttons in root's window (a button that "mayOverlap" and stands outside its
// page's layout), names each text in sight that lies under one: as the page stands (its lists at
// the top, as it opens) and with the lists that reach under the button scrolled to their end.
// Each list is put back where it stood after.
QStringList underFloatingButtons(QWidget* root);

class QComboBox;
// Opens the list of `combo` with a click on it, as a person opens it, and names what is wrong
// with the list as it shows: standing partly outside the program's window, laid over its field,
// showing fewer than five rows (or all, when it has fewer) in sight, a row in sight cut by the
// list's edge, or a row whose text the list is too narrow for and does not wrap. Closes it again.
QStringList openListFaults(QComboBox* combo);

// Where each control a person points at (a field, a drop-down, a button, a chip) stands in root's
// window and its open dialogs and sheets: its place on the screen and its size, taken once the
// windows settled. Scrolling moves nothing in this record: a control inside a scrolling area is
// placed as if the area stood at its start. Each control is known by its path and its count among
// those of the same path, so one that a list or bar made anew in its place is compared too.
struct ControlPlaces {
  QStringList keys;
  QList<QRect> rects;
};
ControlPlaces controlPlaces(QWidget* root);

// Of the controls in `before` that still show, names each that stands elsewhere now or has
// another size, with both places: what a message coming or going, a note or a scroll bar moved
// under the pointer. A window or dialog that moved names each control in it.
QStringList movedControls(const ControlPlaces& before, QWidget* root);
