#pragma once

class QComboBox;

// The list a drop-down opens stands inside the program's window, whatever the screen around it:
// as wide as its longest choice where the window allows, else as wide as the window with a long
// choice wrapped onto more lines; under the field, or over it where there is more room there;
// and as tall as a whole number of rows, so no row shows cut in half. Once per application; the
// theme installs it.
namespace DropDownFit {
void install();
// Places the open list of `combo` as above (the filter does it as the list shows).
void fit(QComboBox* combo);
}  // namespace DropDownFit
