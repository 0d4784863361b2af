#pragma once
#include <QDate>
#include <QFuture>
#include <QMap>
#include <QVariantList>
#include <optional>

#include "core/values.h"
#include "widgets/dialogs/form_dialog.h"
#include "widgets/forms/field_checks.h"

class QComboBox;
class QCompleter;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class DateField;
class FieldBox;
class FilterChipsRow;

// One kind of loan voucher as the loans view and the loan dialog show it.
struct LoanKind {
  QString key;
  QString icon;
  QRgb colour;
  QString title;
  QString entryLabel;
  bool moneyIn;
};

namespace LoanKinds {
// loan_taken, loan_repay, loan_given, loan_back.
const QList<LoanKind>& all();
const LoanKind* of(const QString& key);
}  // namespace LoanKinds

// Records one loan voucher: taken, paid back, given or received back, with whom, the money
// account the cash moves through (or, for a new loan from before the books, none), the amount,
// the day and a note. Asks before money leaves an account that does not hold it.
class LoanDialog : public FormDialog {
  Q_OBJECT
public:
  LoanDialog(const QString& kind, const std::optional<QString>& party, std::optional<double> max,
             const QVariantList& chart, const QVariantList& people, QWidget* parent);

  static constexpr qint64 kOldLoan = 0;

  QString kind() const { return _kind; }
  void setKind(const QString& kind);
  // The chosen money account id, 0 for an old loan, none when nothing is chosen.
  std::optional<qint64> account() const { return _account; }
  void setAccount(std::optional<qint64> id);
  // The names that the person field suggests for `text`.
  QStringList suggestions(const QString& text) const;
  Row requestBody() const;
  void save();
  void pickDay();

  FilterChipsRow* kindChips() const { return _chips; }
  QLineEdit* partyEdit() const { return _partyEdit; }
  FieldBox* partyBox() const { return _partyBox; }
  QLineEdit* amountEdit() const { return _amountEdit; }
  FieldBox* amountBox() const { return _amountBox; }
  DateField* dayField() const { return _dayField; }
  QComboBox* accountBox() const { return _accountCombo; }
  FieldBox* accountField() const { return _accountBox; }
  QLabel* oldLoanHint() const { return _oldHint; }
  QPlainTextEdit* noteEdit() const { return _note; }
  QPushButton* saveButton() const { return _save; }
  QPushButton* cancelButton() const { return _cancel; }

protected:
  void changeEvent(QEvent* event) override;

private:
  void retranslate();
  void fillAccounts();
  void setSaving(bool on);
  void send();
  bool opening() const;
  QVariantList moneyAccounts() const;
  std::optional<Row> chartRow(qint64 id) const;
  // Judges again the complaints shown and puts them under their fields.
  void showComplaints();

  QString _kind;
  std::optional<QString> _givenParty;
  std::optional<double> _max;
  QVariantList _chart;
  QVariantList _people;
  QDate _day;
  std::optional<qint64> _account;
  FieldChecks _checks;
  bool _saving = false;
  QString _filledFor;  // the kind and item count the account list was filled for

  FilterChipsRow* _chips = nullptr;
  QLineEdit* _partyEdit;
  FieldBox* _partyBox;
  QCompleter* _completer;
  QLineEdit* _amountEdit;
  FieldBox* _amountBox;
  DateField* _dayField;
  QComboBox* _accountCombo;
  FieldBox* _accountBox;
  QLabel* _oldHint;
  QPlainTextEdit* _note;
  FieldBox* _noteBox;
  QPushButton* _cancel;
  QPushButton* _save;
};

// Loads the chart and opens the loan dialog; while the chart cannot be loaded, a dialog in its
// place says why and tries again on request. Completes when either has closed.
QFuture<void> showLoanForm(QWidget* context, const QString& kind, std::optional<double> max = std::nullopt,
                           const std::optional<QString>& party = std::nullopt, const QVariantList& people = {});
