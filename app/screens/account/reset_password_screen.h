#pragma once
#include <QWidget>
#include <functional>

class BusyButton;
class CodeField;
class FieldBox;
class NoticeBox;
class PasswordField;
class QPushButton;

// Takes the code sent to an e-mail address and the new password; on success goes back to the
// sign-in screen. Another code can be asked for; how often is the online service's to decide.
class ResetPasswordScreen : public QWidget {
  Q_OBJECT
public:
  explicit ResetPasswordScreen(const QString& email, QWidget* parent = nullptr);
  CodeField* codeEdit() const { return _code; }
  PasswordField* passwordField() const { return _password; }
  PasswordField* confirmField() const { return _confirm; }
  BusyButton* saveButton() const { return _save; }
  BusyButton* resendButton() const { return _resendBtn; }
  NoticeBox* notice() const { return _notice; }
  QString errorText() const { return _error; }
  // The information notice's text as shown.
  QString infoText() const;
  // Told the address once the new password is saved, before the sign-in screen shows again.
  void setOnPasswordChanged(std::function<void(const QString&)> fn) { _onChanged = std::move(fn); }

protected:
  void changeEvent(QEvent* e) override;

private:
  bool eventFilter(QObject* watched, QEvent* e) override;
  void retranslate();
  void refresh();
  // Keeps the notice's room at the height of the tallest words it may show.
  void holdNoticeRoom();
  void _submit();
  void _resend();
  QString _email;
  bool _busy = false;
  bool _resending = false;
  QString _error;
  QString _info;
  NoticeBox* _notice;
  CodeField* _code;
  PasswordField* _password;
  PasswordField* _confirm;
  BusyButton* _save;
  BusyButton* _resendBtn;
  QWidget* _noticeHost;
  std::function<void(const QString&)> _onChanged;
};
