#pragma once
#include <QWidget>

class BusyButton;
class QLabel;
class QLineEdit;

// Asks for a password-reset code for an e-mail address.
class ForgotPasswordScreen : public QWidget {
  Q_OBJECT
public:
  explicit ForgotPasswordScreen(const QString& email, QWidget* parent = nullptr);
  QLineEdit* emailEdit() const { return _email; }
  QString errorText() const { return _error; }

protected:
  void changeEvent(QEvent* e) override;

private:
  void retranslate();
  void _submit();
  bool _busy = false;
  QString _error;
  QString _fieldError;
  QLabel* _emailLabel;
  QLineEdit* _email;
  QLabel* _message;
  BusyButton* _send;
};
