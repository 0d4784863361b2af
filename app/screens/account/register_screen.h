#pragma once
#include <QWidget>

class BusyButton;
class ChoiceCard;
class CodeField;
class FieldBox;
class NoticeBox;
class PasswordField;
class QBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

// The page that creates a shop account and signs its owner in: how the shop will work (online
// or offline), the shop's and the owner's details, the e-mail with its code when the online
// service asks for one, and the password.
class RegisterScreen : public QWidget {
  Q_OBJECT
public:
  explicit RegisterScreen(QWidget* parent = nullptr);

  // Whether the e-mail code is needed: unknown until the service's settings arrived.
  enum class CodeStep { undecided, needed, notNeeded };
  CodeStep codeStep() const { return _codeStep; }
  QString mode() const { return _mode; }
  int secondsLeft() const { return _secondsLeft; }
  QString sentTo() const { return _sentTo; }
  QString formMessage() const { return _formMessage; }
  QString emailError() const { return _emailError; }
  QString codeError() const { return _codeError; }
  bool busy() const { return _busy; }

  ChoiceCard* onlineCard() const { return _online; }
  ChoiceCard* offlineCard() const { return _offline; }
  QLineEdit* shopNameEdit() const { return _shopName; }
  QLineEdit* ownerEdit() const { return _owner; }
  QLineEdit* phoneEdit() const { return _phone; }
  QLineEdit* emailEdit() const { return _email; }
  FieldBox* emailBox() const { return _emailBox; }
  CodeField* codeEdit() const { return _code; }
  QWidget* codeRow() const { return _codeRow; }
  QPushButton* codeButton() const;
  PasswordField* passwordField() const { return _password; }
  PasswordField* againField() const { return _again; }
  BusyButton* submitButton() const { return _createBtn; }
  QLabel* codeLine() const { return _codeLine; }
  QLabel* codeNeededLine() const { return _codeNeeded; }
  // The two field pairs' layouts: side by side or one below the other.
  QList<QBoxLayout*> pairLayouts() const { return _pairs; }

protected:
  void changeEvent(QEvent* e) override;

private:
  bool _codeApplies() const { return _codeStep != CodeStep::notNeeded; }
  bool _codeReady() const;
  void _getCode();
  void _startWait(int seconds);
  void _emailChanged();
  void _refresh();
  void _submit();
  void _setMode(const QString& mode);
  QWidget* _pair(QWidget* a, QWidget* b);
  void retranslate();

  QString _mode = QStringLiteral("online");
  CodeStep _codeStep = CodeStep::undecided;
  bool _busy = false;
  bool _sending = false;
  QString _sentTo;
  int _secondsLeft = 0;
  QString _formMessage, _emailError, _codeError;
  QTimer* _wait;

  NoticeBox* _message;
  QLabel* _modeLabel;
  ChoiceCard* _online;
  ChoiceCard* _offline;
  QLineEdit* _shopName;
  QLineEdit* _owner;
  QLineEdit* _phone;
  QLineEdit* _email;
  FieldBox* _shopBox;
  FieldBox* _ownerBox;
  FieldBox* _phoneBox;
  FieldBox* _emailBox;
  QWidget* _codeRow;
  QLabel* _codeLabel;
  CodeField* _code;
  FieldBox* _codeBox;
  QPushButton* _codeBtn;
  QWidget* _codeSpin;
  QLabel* _codeLine;
  PasswordField* _password;
  PasswordField* _again;
  BusyButton* _createBtn;
  QLabel* _codeNeeded;
  QLabel* _terms;
  QPushButton* _signIn;
  QList<QBoxLayout*> _pairs;
};
