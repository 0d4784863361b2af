#pragma once
#include <QDialog>
#include <QFuture>
#include <QPointer>
#include <QVariantList>
#include <QWidget>
#include <functional>
#include <optional>

#include "core/values.h"
#include "widgets/dialogs/form_dialog.h"

class EmptyState;
class BusyButton;
class ErrorBox;
class ErrorView;
class ChooserMark;
class FieldBox;
class LoadingView;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class SearchField;

// The chooser of a bill's customer: the shop's customers found by name or phone, each with the
// udhaar they owe, and a way to add one on the spot. A press on a row closes the sheet with that
// customer's row; Enter takes the row marked, by the chooser's rule (ChooserMark). Searches go out
// a moment after the last key; an answer to an older search never replaces the rows of a newer one.
class CustomerSheet : public QWidget {
  Q_OBJECT
public:
  explicit CustomerSheet(QWidget* parent = nullptr);

  // Asks for the customers matching the current search.
  void load();
  // "New" and "Add customer": the quick new-customer dialog with the search as the name.
  void add();

  QString query() const { return _query; }
  QVariantList rows() const { return _rows; }
  bool loading() const { return _loading; }
  QString error() const { return _error; }
  int loadNumber() const { return _loadNo; }
  SearchField* search() const { return _search; }
  QPushButton* newButton() const { return _new; }
  // The card of the customer at `index` of the shown rows; none when there is no such row.
  QWidget* rowCard(int index) const;
  // The row Enter takes, by the chooser's rule: its index among the shown rows, -1 when none.
  int markedRow() const;
  // Which view shows: "loading", "error", "empty" or "list".
  QString state() const;

  // Tests only: answers the sheet's reads in place of the request client while set.
  static std::function<QFuture<QVariant>(const QString& path, const Query& query)> _getOverride;

signals:
  // A load's answer or failure was taken (a dropped late answer says nothing).
  void loaded();

protected:
  void changeEvent(QEvent* e) override;
  void showEvent(QShowEvent* e) override;

private:
  void retranslate();
  void refresh();
  void fillRows();
  QString _query;
  QVariantList _rows;
  bool _loading = true;
  QString _error;
  int _loadNo = 0;
  QLabel* _title;
  QPushButton* _new;
  SearchField* _search;
  QStackedWidget* _states;
  LoadingView* _loadingView;
  ErrorView* _errorView;
  EmptyState* _empty;
  QPushButton* _emptyAdd;
  QWidget* _list;
  QVBoxLayout* _listLayout;
  QList<QPointer<QWidget>> _cards;
  ChooserMark* _mark;
};

// The quick new customer: name, phone and address, saved at once and handed back as the stored
// customer row. A refusal (a phone that another customer has) stays in the dialog with the
// typed values.
class NewCustomerDialog : public FormDialog {
  Q_OBJECT
public:
  NewCustomerDialog(const QString& name, const QString& phone, QWidget* parent);

  void save();
  // The saved customer once the dialog closed after a save.
  std::optional<Row> saved() const { return _saved; }
  bool busy() const { return _busy; }
  QString error() const { return _errorText; }
  QLineEdit* nameEdit() const { return _name; }
  FieldBox* nameBox() const { return _nameBox; }
  QLineEdit* phoneEdit() const { return _phone; }
  QLineEdit* addressEdit() const { return _address; }
  BusyButton* saveButton() const { return _save; }
  QPushButton* cancelButton() const { return _cancel; }

protected:
  void changeEvent(QEvent* e) override;
  void reject() override;

private:
  void retranslate();
  void setBusy(bool busy);
  void showError(const QString& text);
  bool _busy = false;
  QString _errorText;
  std::optional<Row> _saved;
  QVBoxLayout* _errorHolder;
  QPointer<ErrorBox> _errorBox;
  FieldBox* _nameBox;
  FieldBox* _phoneBox;
  FieldBox* _addressBox;
  QLineEdit* _name;
  QLineEdit* _phone;
  QLineEdit* _address;
  QPushButton* _cancel;
  BusyButton* _save;
};

// The chooser over the window of `context`: the chosen customer ("uid", "name", "phone",
// "balance" among others), or none when it was closed without a choice.
QFuture<std::optional<Row>> pickSaleCustomer(QWidget* context);
// The quick new customer with these starting values: the saved customer, or none. A user who may
// neither add customers nor sell is told so and no dialog opens.
QFuture<std::optional<Row>> addCustomerQuick(QWidget* context, const QString& name = {}, const QString& phone = {});

// Input filters of the customer fields: a phone keeps digits, "+" and blanks, at most 20.
void phoneInput(QLineEdit* field);
