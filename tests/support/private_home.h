#pragma once
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A home folder of the test's own while this lives: the documents folder the backups go to and
// the settings folder are the test's, and HOME and XDG_CONFIG_HOME are as they were after it.
class PrivateHome {
public:
  PrivateHome();
  ~PrivateHome();
  PrivateHome(const PrivateHome&) = delete;
  PrivateHome& operator=(const PrivateHome&) = delete;

  QString path() const { return _dir.path(); }

private:
  QTemporaryDir _dir;
  QByteArray _oldHome;
  QByteArray _oldConfig;
};
