#pragma once

class QWidget;
class ToastHost;

// The program's toast host: the one a toast reaches when no shown window at or above the widget
// that hands it over has a host of its own (a sheet that has just closed, a dialog over the
// program's window, a page already replaced). The program's root installs it.
namespace ProgramToasts {
ToastHost* install(QWidget* root);
// None before the program has one, or once its root is gone.
ToastHost* host();
// The host installed on `window` itself, or none.
ToastHost* on(const QWidget* window);
}  // namespace ProgramToasts
