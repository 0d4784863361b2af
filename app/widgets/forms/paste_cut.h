#pragma once

class QWidget;

// A text pasted (by its keys, the field's right-click menu or the middle button) or dropped into
// a field that holds fewer characters is cut at the field's length, as the field always does,
// and the person is told so: nothing they gave is left out
// without a word. Once per application; the theme installs it for every one-line field with a
// length; a field that cuts its own text (a note of a set length) calls tell().
namespace PasteCut {
void install();
// Tells the person that what went into `field` was cut to fit it.
void tell(QWidget* field);
}  // namespace PasteCut
