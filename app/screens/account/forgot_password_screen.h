#pragma once
#include <QWidget>
#include <functional>

class BusyButton;
class NoticeBox;
class QPushButton;
class QLineEdit;
class TextField;

// Asks for a password-reset code for an e-mail address.
class ForgotPasswordScreen : public QWidget {
  Q_OBJECT
public:
  explicit ForgotPasswordScreen(const QString& email, QWidget* parent = nullptr);
  QLineEdit* emailEdit() const;
  TextField* emailField() const { return _email; }
  // The service's refusal shown at the top of the form; empty while there is none.
  QString errorText() const { return _error; }
  // The check's message under the e-mail field; empty while there is none.
  QString fieldError() const;
  QPushButton* backButton() const { return _back; }
  // Told the address once its password was changed on the page that follows this one, so the
  // sign-in can start from it.
  void setOnPasswordChanged(std::function<void(const QString&)> fn) { _onChanged = std::move(fn); }

protected:
  void changeEvent(QEvent* e) override;

private:
  void retranslate();
  void _submit();
  bool _busy = false;
  QString _error;
  TextField* _email;
  NoticeBox* _message;
  BusyButton* _send;
  QPushButton* _back;
  std::function<void(const QString&)> _onChanged;
};
