#pragma once
#include <QWidget>

class BusyButton;
class NoticeBox;
class PasswordField;
class QLabel;
class QLineEdit;
class QPushButton;
class TextField;

// Sign-in with the e-mail and password of a shop account of the online service. It hands both
// to signInWithPrompts; the root switch shows the signed-in frame once the session is signed in.
class LoginScreen : public QWidget {
  Q_OBJECT
public:
  explicit LoginScreen(QWidget* parent = nullptr);

  QLineEdit* emailEdit() const;
  TextField* emailField() const { return _email; }
  PasswordField* passwordField() const { return _password; }
  bool busy() const { return _busy; }
  QString errorText() const { return _error; }
  QString emailError() const;

  void submit();

protected:
  void changeEvent(QEvent* e) override;
  void showEvent(QShowEvent* e) override;

private:
  void retranslate();
  bool checkEmail();
  void setBusy(bool busy);
  void setError(const QString& error);

  bool _busy = false;
  QString _error;
  QString _emailErrorKey;
  QLabel* _heading;
  QLabel* _lead;
  bool _focusedOnce = false;
  NoticeBox* _errorBox;
  TextField* _email;
  PasswordField* _password;
  QPushButton* _forgot;
  BusyButton* _signIn;
  QLabel* _newTo;
  QPushButton* _create;
  QPushButton* _help;
};
