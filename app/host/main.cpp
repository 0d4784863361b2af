#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Calvora"));
  QWidget window;
  window.setWindowTitle(QStringLiteral("Calvora"));
  window.setMinimumSize(420, 600);
  window.setGeometry(60, 40, 1366, 820);
  window.show();
  return app.exec();
}
