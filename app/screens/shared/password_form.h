#pragma once
#include "widgets/layout/app_card.h"

class BusyButton;
class PasswordField;
class QLabel;

// Changes the signed-in user's password at the online service, in both working modes. Other
// devices with this login are signed out; this one stays signed in.
class PasswordForm : public AppCard {
  Q_OBJECT
public:
  explicit PasswordForm(QWidget* parent = nullptr);
  PasswordField* currentField() const { return _current; }
  PasswordField* newField() const { return _next; }
  PasswordField* confirmField() const { return _confirm; }
  BusyButton* saveButton() const { return _save; }

protected:
  void changeEvent(QEvent* e) override;

private:
  void retranslate();
  void _save_();
  bool _busy = false;
  PasswordField* _current;
  PasswordField* _next;
  PasswordField* _confirm;
  QLabel* _note;
  BusyButton* _save;
};
