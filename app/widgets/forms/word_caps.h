#pragma once

class QLineEdit;

// A name field (a person's, a shop's, a bank's) whose words start with a capital as they are
// typed: a lower-case letter at the start of the text or after a space is raised, the cursor
// stays where it was. Letters typed in capitals and text set by the program are left as they are.
void capitaliseWords(QLineEdit* field);
