#pragma once

// Enter in a dialog or sheet presses the button that has the keyboard focus, as Space does;
// with the focus elsewhere it goes to the dialog, whose default button takes it. Once per
// application; the theme installs it.
namespace DialogEnter {
void install();
}
