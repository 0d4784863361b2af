#pragma once
#include <QDialog>
#include <QFuture>
#include <functional>
#include <optional>

#include "widgets/forms/number_input.h"

class QLabel;
class QLineEdit;
class QPushButton;

// A small dialog that asks for one number: a title, one field (starting with the given value,
// focused) that keeps every key typed, a hint under it, "Cancel" and "Save". Enter or "Save"
// answer the field's figure; a text its rule refuses keeps the dialog open with the rule's words
// in place of the hint.
class NumberDialog : public QDialog {
  Q_OBJECT
public:
  NumberDialog(const QString& title, const QString& hint, double start, NumberRule rule, QWidget* parent);
  QLineEdit* field() const { return _field; }
  QPushButton* saveButton() const { return _save; }
  QPushButton* cancelButton() const { return _cancel; }
  // The field's figure; none when its rule refuses the text.
  std::optional<double> value() const;
  QLabel* hintLabel() const { return _hint; }
  void accept() override;

protected:
  void changeEvent(QEvent* e) override;

private:
  void retranslate();
  void say(const QString& words);
  QLabel* _title;
  QLineEdit* _field;
  QLabel* _hint;
  QPushButton* _cancel;
  QPushButton* _save;
  QString _hintText;
  NumberInput* _input;
};

// Opens the dialog over the window of `context` (texts already in the language of the moment)
// and completes with the number, or none for Cancel or any other way out. A text the rule refuses
// keeps the dialog open with the refusal in place of the hint.
QFuture<std::optional<double>> numberDialog(QWidget* context, const QString& title, const QString& hint, double start,
                                            NumberRule rule);
