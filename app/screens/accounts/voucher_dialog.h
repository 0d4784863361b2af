#pragma once
#include <QDate>
#include <QFuture>
#include <QMap>
#include <QPair>
#include <QVariantList>
#include <optional>

#include "core/values.h"
#include "widgets/dialogs/form_dialog.h"
#include "widgets/forms/field_checks.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class AccountPicker;
class DateField;
class FieldBox;
class NoticeBox;

// The accounts each side of a voucher of `kind` may use: (debit side, credit side).
QPair<QVariantList, QVariantList> voucherSides(const QString& kind, const QVariantList& chart);

// Adds, shows, changes and deletes one voucher entered by hand: an expense, other income, a
// transfer between money accounts or a journal entry. Each side offers only the accounts that
// suit it; money paid out of an account that does not hold it is asked about first.
class VoucherDialog : public FormDialog {
  Q_OBJECT
public:
  VoucherDialog(const QString& kind, const std::optional<Row>& voucher, const QVariantList& chart, QWidget* parent);

  bool editable() const { return _canEdit; }
  std::optional<qint64> debitId() const { return _debit; }
  std::optional<qint64> creditId() const { return _credit; }
  void setDebit(std::optional<qint64> id);
  void setCredit(std::optional<qint64> id);
  QDate date() const { return _date; }
  void setDate(const QDate& day);
  // The request body as the fields stand.
  Row requestBody() const;
  void save();
  void remove();
  void newAccount();
  void pickDate();

  AccountPicker* debitPicker() const { return _debitPicker; }
  AccountPicker* creditPicker() const { return _creditPicker; }
  QLineEdit* amountEdit() const { return _amount; }
  FieldBox* amountBox() const { return _amountBox; }
  QPlainTextEdit* noteEdit() const { return _note; }
  DateField* dateField() const { return _dateField; }
  QLabel* staffLabel() const { return _staff; }
  NoticeBox* noMoneyNotice() const { return _noMoney; }
  QLabel* effectLabel() const { return _effect; }
  QLabel* transferLabel() const { return _transferLine; }
  QPushButton* newAccountButton() const { return _newAccount; }
  QPushButton* deleteButton() const { return _delete; }
  QPushButton* cancelButton() const { return _cancel; }
  QPushButton* saveButton() const { return _save; }

protected:
  void changeEvent(QEvent* event) override;

private:
  void redraw();
  void retranslate();
  void setBusy(bool on);
  void send();
  std::optional<Row> chartRow(std::optional<qint64> id) const;
  QVariantList withCurrent(QVariantList list, std::optional<qint64> id) const;
  double amountValue() const;

  QString _kind;
  std::optional<Row> _voucher;
  QVariantList _chart;
  QDate _date;
  std::optional<qint64> _debit;
  std::optional<qint64> _credit;
  FieldChecks _checks;
  bool _busy = false;
  bool _canEdit = false;

  QLabel* _staff;
  NoticeBox* _noMoney;
  DateField* _dateField;
  QLineEdit* _amount;
  FieldBox* _amountBox;
  AccountPicker* _debitPicker;
  AccountPicker* _creditPicker;
  QPushButton* _newAccount;
  QFrame* _journalBox;
  QLabel* _journalHelp;
  QLabel* _effect;
  QLabel* _transferLine;
  QPlainTextEdit* _note;
  FieldBox* _noteBox;
  QPushButton* _delete;
  QPushButton* _cancel;
  QPushButton* _save;
};

// Loads the chart and opens the voucher dialog for a new entry of `kind`, or for `voucher`.
// While the chart cannot be loaded, a dialog in its place says why and tries again on request
// (AccountsKit::openWithChart). Completes when the dialog, or the one in its place, has closed.
QFuture<void> showVoucherForm(QWidget* context, const QString& kind, const std::optional<Row>& voucher = std::nullopt);
