/*
 * Runs the program's window around the content, which becomes the window's child and is deleted
 * with it.
 */
#include "host/host_run.h"

#include <QApplication>

#include "host/host_window.h"

int runHost(QApplication& app, QWidget* content) {
  HostWindow window(content);
  if (!window.open(QStringLiteral("Calvora"), HostWindow::defaultOrigin, HostWindow::defaultSize)) return 1;
  app.setQuitOnLastWindowClosed(true);
  return app.exec();
}
