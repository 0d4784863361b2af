#pragma once
#include <QApplication>
#include <QWidget>

class Navigator;
class NoticeBox;
class RootGate;

// The root application: the root navigator with RootGate as its first page, the place for
// toasts, and the program's theme. Once the first screen after the splash shows, it asks how the
// check of the data file went and, when the file is damaged, keeps a notice above every screen
// naming the file and the latest backup.
class CalvoraApp : public QWidget {
  Q_OBJECT
public:
  explicit CalvoraApp(QWidget* parent = nullptr);
  ~CalvoraApp() override;
  Navigator* navigator() const { return _nav; }
  RootGate* gate() const { return _gate; }
  // The damaged-file notice; none while the file is sound or not checked yet.
  NoticeBox* damagedNotice() const { return _damagedNotice; }
  // The notice that this device could not keep the sign-in; none while not shown.
  NoticeBox* signInNotice() const { return _signInNotice; }
  // The notice that a write met a disk that failed, so nothing more is saved; none before.
  NoticeBox* diskFailedNotice() const { return _diskFailedNotice; }
  // The notice of which shop the device holds after a switch that met a disk that failed; none
  // while there is nothing to tell.
  NoticeBox* unsureSwitchNotice() const { return _unsureSwitchNotice; }
  // The notice, after a switch to a shop whose records went to backup files here, naming those
  // files; none while there is nothing to tell.
  NoticeBox* returnedShopNotice() const { return _returnedShopNotice; }
  // Shows the damaged-file notice for file, with the latest backup file (empty: none found) and
  // the folder backups go to.
  void _showDamaged(const QString& file, const QString& backup, const QString& backupFolder);

private:
  Navigator* _nav;
  RootGate* _gate;
  QString _damagedText() const;
  NoticeBox* _damagedNotice = nullptr;
  NoticeBox* _signInNotice = nullptr;
  NoticeBox* _diskFailedNotice = nullptr;
  NoticeBox* _unsureSwitchNotice = nullptr;
  NoticeBox* _returnedShopNotice = nullptr;
  void _showSignInNotKept();
  void _showDiskFailed(const QString& file);
  // Shows, updates or takes down the unsure switch's notice as the session has it.
  void _showUnsureSwitch();
  // The same for the returned shop's notice.
  void _showReturnedShop();
  void _dropSignInNotice();
  QString _damagedFile, _latestBackup, _backupFolder;
  bool _checkAsked = false;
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

// The folder of the shop's data on this computer: "data" in the program's application data
// folder.
QString programDataFolder();

// The start-up steps: error hooks, theme, the database folder, change wiring, notifications,
// language, the root application, and the session restore (not waited for). Returns the root
// application for the host window.
CalvoraApp* startApplication(QApplication& app);
