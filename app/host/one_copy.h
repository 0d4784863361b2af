#pragma once
#include <QObject>
#include <QString>

class QLocalServer;
class QWidget;

// One running copy of the program per data folder. Two copies on one folder would each keep
// their own open bills and numbers and save the same bill twice, so the first copy holds a lock
// in the folder for as long as it runs and a later copy is turned away. The lock is the
// system's own (released when the process ends, however it ends), so a copy that crashed or was
// killed never keeps the next one out. The first copy also listens on a local socket named after
// the folder: a later copy asks it there to bring its window forward and learns its language.
class OneCopy : public QObject {
  Q_OBJECT
public:
  explicit OneCopy(const QString& dataFolder, QObject* parent = nullptr);
  ~OneCopy() override;

  // Takes the folder's lock; false when another running copy holds it. A folder where no lock
  // can be taken at all (it cannot be made, or its file system has no locks) lets the program
  // start, and the database reports what is wrong with the folder.
  bool claim();
  // Once claimed: answers later copies, bringing the program's top window forward.
  void listen();
  // In a copy that was turned away: asks the first copy to come forward. Its language ("en",
  // "ur"), or nothing when it did not answer within waitMs.
  QString askFirstCopy(int waitMs) const;

  // The socket's name for a data folder: the same for every spelling of one folder's path.
  static QString serverName(const QString& dataFolder);
  // The lock file's name inside the data folder.
  static QString lockFileName() { return QStringLiteral("calvora.lock"); }

private:
  void _answer();
  QString _folder;
  QLocalServer* _server = nullptr;
#ifdef Q_OS_WIN
  void* _handle = nullptr;
#else
  int _fd = -1;
#endif
};

// Shows the words for a copy that was turned away, in the first copy's language, and runs until
// the person closes them. The first copy's window comes forward first, where the system allows.
int refuseSecondCopy(const OneCopy& copy);
