#pragma once
#include <QWidget>
#include <functional>

#include "widgets/forms/form_rules.h"

class QAction;
class QLabel;
class QLineEdit;

// A password entry with a show/hide button: the label with a lock, the hidden text, and the
// rule's message under the field after validate(). Enter runs onSubmit when one is given;
// otherwise the keyboard action ("next" or "done") applies.
class PasswordField : public QWidget {
  Q_OBJECT
public:
  PasswordField(const QString& label, FormRule rule, const QString& action = QStringLiteral("next"),
                std::function<void()> onSubmit = {}, bool newPassword = false, QWidget* parent = nullptr);

  QLineEdit* edit() const { return _edit; }
  QString text() const;
  bool hidden() const { return _hidden; }
  bool isNewPassword() const { return _newPassword; }
  // Runs the rule, shows its message (or clears it) and returns whether the text passed.
  bool validate();
  // Takes the message away once the text passes the rule, as each change of the text does; a rule
  // that reads another field is asked again when that one changes.
  void recheck();
  QString error() const { return _error; }

protected:
  void changeEvent(QEvent* event) override;

private:
  void retranslate();
  void setHidden(bool hidden);

  QString _label;
  FormRule _rule;
  bool _newPassword;
  bool _hidden = true;
  QString _error;
  QLabel* _labelText;
  QLineEdit* _edit;
  QAction* _eye;
  QLabel* _errorText;
};
