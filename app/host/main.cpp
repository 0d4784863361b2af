#include <QApplication>
#include <QWidget>

#include "host/host_run.h"
#include "host/win_frame.h"

int main(int argc, char** argv) {
  WinFrame::attachConsole();
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Calvora"));
  return runHost(app, new QWidget());
}
