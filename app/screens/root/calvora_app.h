#pragma once
#include <QApplication>
#include <QWidget>

class Navigator;
class RootGate;

// The root application: the root navigator with RootGate as its first page, the place for
// toasts, and the program's theme.
class CalvoraApp : public QWidget {
  Q_OBJECT
public:
  explicit CalvoraApp(QWidget* parent = nullptr);
  ~CalvoraApp() override;
  Navigator* navigator() const { return _nav; }
  RootGate* gate() const { return _gate; }

private:
  Navigator* _nav;
  RootGate* _gate;
};

// The root navigator of the running program, or none before the root application exists.
Navigator* rootNavigator();

// The application object: an error that escapes an event handler prints "Uncaught error: "
// and its text and counts as handled.
class CalvoraApplication : public QApplication {
  Q_OBJECT
public:
  CalvoraApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

// The system's text scale held within 0.85 to 1.3.
double clampTextScale(double systemScale);

// The start-up steps: error hooks, theme, the database folder, change wiring, notifications,
// language, the root application, and the session restore (not waited for). Returns the root
// application for the host window.
CalvoraApp* startApplication(QApplication& app);
