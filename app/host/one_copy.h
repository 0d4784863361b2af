#pragma once
#include <QObject>
#include <QString>

class QLocalServer;
class QWidget;

// One running copy of the program per data folder. Two copies on one folder would each keep
// their own open bills and numbers and save the same bill twice, so the first copy holds a lock
// for as long as it runs and a later copy is turned away. The lock is the system's own (released
// when the process ends, however it ends), so a copy that crashed or was killed never keeps the
// next one out. It is held on something nobody can take away while the shop's data is there: the
// data folder itself, which cannot be deleted while it holds the database (on Windows the lock
// file in it, which cannot be deleted or renamed while this copy holds it open). A lock file that
// anyone may delete would let the next copy make a new one and lock that. A copy that cannot take
// the lock at all does not start either: running unlocked it could be the second copy. The first
// copy also listens on a local socket named after the folder: a later copy asks it there to bring
// its window forward and learns its language. A data file can be reached by other paths than its
// folder, too: the database file itself is locked as well, and a data file that is a link, or has
// another name elsewhere (a hard link), is not used at all, since a copy on another folder could
// write it through that path while this one does.
class OneCopy : public QObject {
  Q_OBJECT
public:
  explicit OneCopy(const QString& dataFolder, QObject* parent = nullptr);
  ~OneCopy() override;

  enum Claim {
    Claimed,    // the lock is this copy's
    OtherCopy,  // another running copy holds it
    NoLock,     // no lock can be taken here: the folder cannot be made or opened, or it has no locks
    LinkedFile,  // the data file or a side file of it is a link or has another name (linkedFile())
  };
  // Takes the folder's lock, making the folder when it is missing.
  Claim claim();
  // Once claimed: answers later copies, bringing the program's top window forward.
  void listen();
  // In a copy that was turned away: asks the first copy to come forward. Its language ("en",
  // "ur"), or nothing when it did not answer within waitMs.
  QString askFirstCopy(int waitMs) const;

  // The socket's name for a data folder: the same for every spelling of one folder's path.
  static QString serverName(const QString& dataFolder);
  // The lock file's name inside the data folder. On Windows it is the lock; elsewhere it is
  // locked too, for a copy of an older version, which locks only that file.
  static QString lockFileName() { return QStringLiteral("calvora.lock"); }
  const QString& folder() const { return _folder; }
  // The database file's name in the data folder, as the database names it.
  static QString dataFileName() { return QStringLiteral("calvora.db"); }
  // After a LinkedFile claim: the file found so, and where it leads when it is a symbolic link
  // (empty for a hard link).
  const QString& linkedFile() const { return _linked; }
  const QString& linkTarget() const { return _linkTarget; }

private:
  // Whether the data file or one of its side files is a link or has another name; sets
  // linkedFile() and linkTarget() when it is.
  bool _foundLinked();
  void _answer();
  QString _folder;
  QLocalServer* _server = nullptr;
  bool _claimed = false;
  QString _linked;
  QString _linkTarget;
};

// Shows the words for a copy that does not start, and runs until the person closes them. Turned
// away by another copy, they are in its language and its window comes forward first, where the
// system allows.
int refuseStart(const OneCopy& copy, OneCopy::Claim why);
