#pragma once
#include <QSet>
#include <QWidget>

#include "core/values.h"

class BusyButton;
class ChoiceCard;
class FieldBox;
class NoticeBox;
class PasswordField;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class WholeScroll;

// Adds a manager or a cashier to the shop's team, or changes or removes one, at the online
// service. Shown in a bottom sheet that closes with true after a save or a removal.
class StaffSheet : public QWidget {
  Q_OBJECT
public:
  // account: the staff account to edit; an empty row adds a new one.
  explicit StaffSheet(const Row& account, QWidget* parent = nullptr);

  bool isEdit() const { return _isEdit; }
  QString role() const { return _role; }
  bool busy() const { return _busy; }
  QString errorText() const { return _error; }
  QLineEdit* nameEdit() const { return _name; }
  QLineEdit* emailEdit() const { return _email; }
  FieldBox* nameBox() const { return _nameBox; }
  FieldBox* emailBox() const { return _emailBox; }
  PasswordField* passwordField() const { return _password; }
  ChoiceCard* managerCard() const { return _manager; }
  ChoiceCard* cashierCard() const { return _cashier; }
  QCheckBox* activeSwitch() const { return _active; }
  BusyButton* saveButton() const { return _save; }
  QPushButton* removeButton() const { return _remove; }

  // The rule of the password field: required when adding, else only when something is typed.
  static QString passwordCheck(const QString& text, bool editing);
  // A role card's line for the role's rights: "Never deletes" only while none of them is a
  // delete. A manager who holds every right is told "Everything except Team".
  static QString roleLine(const QString& role, const QSet<QString>& rights);

protected:
  void changeEvent(QEvent* e) override;

private:
  void retranslate();
  void refresh();
  void setRole(const QString& role);
  void _save_();
  // A refused or failed request: its message shows, the sheet takes input again.
  void _fail(const QString& error);
  void _remove_();
  void close(bool done);
  Row _u;
  bool _isEdit;
  QString _role;
  bool _busy = false;
  QString _error;
  WholeScroll* _scroll;
  QLabel* _title;
  NoticeBox* _notice;
  QLineEdit* _name;
  QLineEdit* _email;
  FieldBox* _nameBox;
  FieldBox* _emailBox;
  PasswordField* _password;
  QLabel* _roleHead;
  ChoiceCard* _manager;
  ChoiceCard* _cashier;
  QCheckBox* _active;
  QLabel* _activeLine;
  QLabel* _editNote;
  BusyButton* _save;
  QPushButton* _remove;
};
