#pragma once
#include <QWidget>

class BusyButton;
class QLabel;
class QPushButton;

// Shown when the shop's data could not be opened at start: the advice (for a damaged file, the
// file and the latest backup), the cause on its own "Details" line, and "Try again", which
// restores the session anew.
class StartupErrorScreen : public QWidget {
  Q_OBJECT
public:
  explicit StartupErrorScreen(const QString& error, QWidget* parent = nullptr);
  void setError(const QString& error);
  QString error() const { return _error; }
  bool busy() const { return _busy; }
  QLabel* adviceLabel() const { return _advice; }
  QLabel* detailsLabel() const { return _errorText; }

protected:
  void changeEvent(QEvent* e) override;

private:
  void retranslate();
  void _retry();
  void _readCause();
  QString _error;
  QString _cause, _file, _backup, _backupFolder;
  bool _damaged = false;
  // The file was made by a newer version of the program.
  bool _newer = false;
  // What may not be changed here, when that is why the data could not be opened.
  int _unwritable = 0;
  QString _unwritablePath;
  // What stands where the data file belongs when it is no file, and whether it is a folder.
  QString _notAFile;
  bool _folderInPlace = false;
  bool _busy = false;
  QLabel* _title;
  QLabel* _advice;
  QLabel* _errorText;
  BusyButton* _retryButton;
  QPushButton* _support;
};
