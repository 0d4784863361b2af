#pragma once
#include <QWidget>

#include "widgets/forms/form_rules.h"

class FieldError;
class QLabel;
class QLineEdit;

// A labelled one-line entry of the forms: the icon and the translated label above the field,
// then the field, then its FieldError. validate() runs the rule and marks the field; a message
// can also be set from outside (a check of the screen's own). Once the text is edited into one
// the rule takes, the message goes.
class TextField : public QWidget {
  Q_OBJECT
public:
  TextField(const QString& label, const QString& icon = QString(), FormRule rule = {}, QWidget* parent = nullptr);

  QLineEdit* edit() const { return _edit; }
  QLabel* labelText() const { return _labelText; }
  FieldError* errorLabel() const { return _error; }
  QString text() const;
  void setText(const QString& text);

  // Runs the rule, shows its message (or clears it) and returns whether the text passed.
  bool validate();
  // Shows a message under the field and marks it (empty: clears both).
  void setError(const QString& message);
  QString error() const;

  // The label row of a form field (icon and label), shared with the password field so every
  // field of a form reads alike.
  static QWidget* makeHead(const QString& icon, QLabel* label, QWidget* parent);

protected:
  void changeEvent(QEvent* event) override;

private:
  void retranslate();
  QString _label;
  FormRule _rule;
  QLabel* _labelText;
  QLineEdit* _edit;
  FieldError* _error;
};
