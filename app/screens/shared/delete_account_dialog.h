#pragma once
#include "core/lang.h"
#include "widgets/dialogs/form_dialog.h"

class BusyButton;
class NoticeBox;
class PasswordField;
class QLabel;
class QLineEdit;
class QPushButton;

// Deletes the signed-in login at the online service, or the whole shop for its owner, then
// signs out. The owner's deletion also empties this device's records and books, once a backup
// file checked whole holds them, and then says where that file is; anyone else's leaves them.
class DeleteAccountDialog : public FormDialog {
  Q_OBJECT
public:
  explicit DeleteAccountDialog(QWidget* parent);
  PasswordField* passwordField() const { return _password; }
  QLineEdit* confirmEdit() const { return _confirm; }
  BusyButton* deleteButton() const { return _delete; }
  QPushButton* cancelButton() const { return _cancel; }
  QLabel* messageLabel() const { return _message; }
  // The error shown, in the language shown.
  QString errorText() const;
  bool busy() const { return _busy; }

private:
  void refresh();
  void _delete_();
  void _finish(bool owner);
  bool _owner;
  bool _busy = false;
  QString _error;
  TrArgs _errorArgs;
  // The backup file saved for the owner's deletion.
  QString _backupPath;
  QLabel* _message;
  NoticeBox* _notice;
  PasswordField* _password;
  QLineEdit* _confirm;
  QPushButton* _cancel;
  BusyButton* _delete;
};
