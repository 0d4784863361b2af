#pragma once
#include <QMargins>
#include <QSize>

class QPushButton;
class QString;
class QWidget;

// The one rule that tells the two window shapes apart: a window 900 logical pixels wide or more
// is laid out wide (desktop), anything narrower narrow. The whole window's width counts, so every
// component of one window agrees. Components that differ follow it live through WideWatch.
constexpr int kWideFrom = 900;
bool isWideLayout(const QWidget* w);

// Padding of a section heading that opens the second column of a DeskColumns: none above it
// while the columns stand side by side, the usual heading space when the groups stack.
QMargins deskHeadPad(const QWidget* w);

// Denser text inputs (less inner space) for everything below `w`: desktop lists and forms.
void webDensity(QWidget* w, bool on = true);

// A minimum button size: the given width, and 40 high on the wide layout or `height` otherwise.
QSize btnSize(const QWidget* w, int width, int height);

// The filled amber look ("New Sale"): amber with dark-brown text, flat, at least `minimumSize`.
void amberButtonStyle(QPushButton* b, QSize minimumSize = QSize(0, 40));

// Shows `w`, or hides it. A hidden widget whose place is held keeps its room in its layout, so a
// line that comes and goes as a person types does not move the buttons below it under the pointer.
void showOrHold(QWidget* w, bool shown, bool hold);

// Whether `w` can have the keys now: shown, enabled and taking focus.
bool takesKeys(const QWidget* w);
// The first control named `name` under `holder` that takes the keys, or none: where the keys go
// back to once the control that had them was built anew under the same name.
QWidget* keyTakerNamed(const QWidget* holder, const QString& name);
