#pragma once
#include <QFuture>
#include <QHash>
#include <QList>
#include <QWidget>
#include <optional>

#include "core/values.h"
#include "widgets/forms/form_rules.h"

class BusyButton;
class FieldBox;
class QPushButton;
class SheetBody;
struct Refusal;

// The one add-and-edit form of simple records (customers, suppliers, categories): one field per
// FieldSpec, then the save button and, for an edit by someone who may delete, "Delete". It adds
// with POST to its path and saves an edit with PUT to the path and the record's uid. It closes
// with the record as saved (the existing record overwritten by what was sent, plus "uid"), with
// true after a delete, or with nothing when dismissed.
class RecordSheet : public QWidget {
  Q_OBJECT
public:
  // title and deleteMessage are English and shown through tr; an edit titled "New ..." reads
  // "Edit".
  RecordSheet(const QString& title, const QString& path, const QList<FieldSpec>& fields,
              const std::optional<Row>& existing = std::nullopt, const QString& deleteMessage = {},
              QWidget* parent = nullptr);

  bool isEdit() const { return !_uid.isEmpty(); }
  // The path a save or delete goes to: the path, and "/" and the uid when editing.
  QString targetPath() const;
  // The input of a field (a QLineEdit, or a QPlainTextEdit for multi-line fields) and its frame.
  QWidget* input(const QString& key) const { return _inputs.value(key); }
  FieldBox* box(const QString& key) const { return _boxes.value(key); }
  QString textOf(const QString& key) const;
  BusyButton* saveButton() const { return _save; }
  // None when the sheet offers no delete.
  QPushButton* deleteButton() const { return _delete; }
  SheetBody* body() const { return _body; }
  bool busy() const { return _busy; }

  void save();
  void remove();

protected:
  void changeEvent(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* e) override;

private:
  void retranslate();
  // Puts the field of `key` in view with the focus in it.
  void showField(const QString& key);
  // After the service refused a save: a name or phone another record has is told at its field.
  void showRefusal(const Refusal& refusal);
  void setBusy(bool busy);
  bool shown() const;

  QString _path;
  QList<FieldSpec> _fields;
  Row _existing;
  QString _deleteMessage;
  QString _uid;
  QHash<QString, QWidget*> _inputs;
  QHash<QString, FieldBox*> _boxes;
  SheetBody* _body;
  BusyButton* _save;
  QPushButton* _delete = nullptr;
  bool _busy = false;
  bool _focused = false;
};

// The fields of a customer and of a supplier, in form order.
const QList<FieldSpec>& customerFields();
const QList<FieldSpec>& supplierFields();

// Opens the record sheet over the window of `context`: true once a record was saved or deleted,
// false when the sheet was dismissed.
QFuture<bool> editRecordSheet(QWidget* context, const QString& path, const QList<FieldSpec>& fields,
                              const QString& title, const std::optional<Row>& existing = std::nullopt,
                              const QString& deleteMessage = {});
// The same sheet, answering what it closed with: the saved record, true after a delete, or none.
QFuture<std::optional<QVariant>> recordSheet(QWidget* context, const QString& path, const QList<FieldSpec>& fields,
                                             const QString& title, const std::optional<Row>& existing = std::nullopt,
                                             const QString& deleteMessage = {});

// Adds a customer and answers the stored customer (with its "balance"), read back after the save;
// when that read fails, the record as the sheet sent it. None when the sheet was dismissed.
QFuture<std::optional<Row>> addCustomerSheet(QWidget* context);
// Adds a supplier and answers the record as sent, with its "uid"; none when dismissed.
QFuture<std::optional<Row>> addSupplierSheet(QWidget* context);
