#include "host/win_frame.h"

#include <QWidget>

#ifdef Q_OS_WIN
#include <windows.h>
#include <dwmapi.h>

#include <cstdio>
#include <iostream>

namespace WinFrame {
void attachConsole() {
  if (AttachConsole(ATTACH_PARENT_PROCESS) || (IsDebuggerPresent() && AllocConsole())) {
    FILE* f = nullptr;
    freopen_s(&f, "CONOUT$", "w", stdout);
    freopen_s(&f, "CONOUT$", "w", stderr);
    std::ios::sync_with_stdio();
  }
}

void applySystemTheme(QWidget* window) {
  DWORD light = 1;
  DWORD size = sizeof(light);
  if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                   L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &light, &size) != ERROR_SUCCESS)
    return;
  BOOL dark = light == 0 ? TRUE : FALSE;
  DwmSetWindowAttribute(reinterpret_cast<HWND>(window->winId()), 20, &dark, sizeof(dark));
}
}  // namespace WinFrame
#else
namespace WinFrame {
void attachConsole() {}
void applySystemTheme(QWidget*) {}
}  // namespace WinFrame
#endif
