/*
 * Points the process's home and settings variables at a temporary folder until destruction.
 */
#include "support/private_home.h"

#include <QDir>

PrivateHome::PrivateHome() : _oldHome(qgetenv("HOME")), _oldConfig(qgetenv("XDG_CONFIG_HOME")) {
  qputenv("HOME", _dir.path().toUtf8());
  qputenv("XDG_CONFIG_HOME", QDir(_dir.path()).filePath(QStringLiteral(".config")).toUtf8());
}

PrivateHome::~PrivateHome() {
  qputenv("HOME", _oldHome);
  // Null means the variable was unset before, so it is removed, not left empty.
  if (_oldConfig.isNull()) qunsetenv("XDG_CONFIG_HOME");
  else qputenv("XDG_CONFIG_HOME", _oldConfig);
}
