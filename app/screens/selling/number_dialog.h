#pragma once
#include <QDialog>
#include <QFuture>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

// A small dialog that asks for one decimal number: a title, one field that takes only digits
// and points (starting with the given value, focused), a hint under it, "Cancel" and "Save".
// Enter or "Save" answer the field read as a number, nothing when it is not one.
class NumberDialog : public QDialog {
  Q_OBJECT
public:
  NumberDialog(const QString& title, const QString& hint, double start, QWidget* parent);
  QLineEdit* field() const { return _field; }
  QPushButton* saveButton() const { return _save; }
  QPushButton* cancelButton() const { return _cancel; }
  // The field read as a number; none when it is not one.
  std::optional<double> value() const;
  // What a number may not be: a refusal text for it, empty when it is taken.
  using Check = std::function<QString(double)>;
  void setCheck(Check check) { _check = std::move(check); }
  QLabel* hintLabel() const { return _hint; }
  void accept() override;

protected:
  void changeEvent(QEvent* e) override;

private:
  void retranslate();
  QLabel* _title;
  QLineEdit* _field;
  QLabel* _hint;
  QPushButton* _cancel;
  QPushButton* _save;
  QString _hintText;
  Check _check;
};

// Opens the dialog over the window of `context` (texts already in the language of the moment)
// and completes with the number, or none for Cancel, any other way out, or a text that is no
// number. A number that check refuses keeps the dialog open with the refusal in place of the hint.
QFuture<std::optional<double>> numberDialog(QWidget* context, const QString& title, const QString& hint, double start,
                                            NumberDialog::Check check = {});
