#pragma once
#include <QDate>
#include <QFuture>
#include <optional>

#include "core/values.h"
#include "widgets/dialogs/form_dialog.h"
#include "widgets/forms/field_checks.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class DateField;
class FieldBox;
class NoticeBox;

// Makes an account of the books or changes one: name, type, whether an asset holds money, the
// opening balance with its day, and a note. Closes with the saved account's reply, or none.
class AccountDialog : public FormDialog {
  Q_OBJECT
public:
  AccountDialog(const std::optional<Row>& account, const QString& fixedType, QWidget* parent);

  QString type() const { return _type; }
  bool holdsMoney() const { return _money; }
  std::optional<Row> result() const { return _result; }
  // The request body as the fields stand; the name cleaned of extra spaces.
  Row requestBody() const;
  void save();
  void pickOpeningDate();

  QLineEdit* nameEdit() const { return _name; }
  FieldBox* nameBox() const { return _nameBox; }
  QComboBox* typeBox() const { return _typeBox; }
  QCheckBox* moneySwitch() const { return _moneySwitch; }
  QLineEdit* openingEdit() const { return _opening; }
  FieldBox* openingBox() const { return _openingBox; }
  DateField* openingDateField() const { return _openingDate; }
  NoticeBox* derivedNotice() const { return _derivedNotice; }
  QPlainTextEdit* noteEdit() const { return _note; }
  QPushButton* saveButton() const { return _save; }
  QPushButton* cancelButton() const { return _cancel; }
  QLabel* helpLabel() const { return _help; }

protected:
  void changeEvent(QEvent* event) override;

private:
  void retranslate();
  void setType(const QString& type);
  void refreshType();
  void setSaving(bool on);
  // Judges again the name's complaint, when one shows, and puts it under the name.
  void showComplaints();

  std::optional<Row> _account;
  QString _fixedType;
  QString _type;
  bool _builtIn = false;
  bool _derived = false;
  bool _money = false;
  bool _saving = false;
  FieldChecks _checks;
  // The name the service last refused as taken (case and spacing set aside), and its words.
  QString _takenName;
  QString _takenWords;
  QDate _openingDay;
  std::optional<Row> _result;

  QLabel* _meta;
  QLineEdit* _name;
  FieldBox* _nameBox;
  QLabel* _typeLabel;
  QComboBox* _typeBox;
  QLabel* _help;
  QWidget* _moneyRow;
  QCheckBox* _moneySwitch;
  QLabel* _moneyLine;
  NoticeBox* _derivedNotice = nullptr;
  QWidget* _openingRow = nullptr;
  QLineEdit* _opening = nullptr;
  FieldBox* _openingBox = nullptr;
  DateField* _openingDate = nullptr;
  QPlainTextEdit* _note;
  FieldBox* _noteBox;
  QPushButton* _cancel;
  QPushButton* _save;
};

// Opens the account dialog over the window of `context`: a new account (of `fixedType` when
// given, which cannot then be changed) or `account` to edit. Completes when it closes: with the
// save's reply (the new account's "id" among it), or none when it was cancelled.
QFuture<std::optional<Row>> showAccountForm(QWidget* context, const std::optional<Row>& account = std::nullopt,
                                            const QString& fixedType = QString());
