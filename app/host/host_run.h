#pragma once
class QApplication;
class QWidget;

// Opens the top-level window around the root content and runs the event loop until the window
// closes: 0 then, 1 when the window could not be opened.
int runHost(QApplication& app, QWidget* content);
