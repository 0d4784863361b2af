#pragma once
class QWidget;

// Windows-only touches of the host: the console of a parent process or debugger, and the
// light or dark window frame from the user's app setting. Elsewhere they do nothing.
namespace WinFrame {
void attachConsole();
void applySystemTheme(QWidget* window);
}  // namespace WinFrame
