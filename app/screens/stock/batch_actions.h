#pragma once
#include <QDialog>
#include <QPointer>
#include <QFuture>
#include <functional>

#include "core/values.h"
#include "widgets/forms/number_input.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class SheetBody;

// The one place where a single batch is looked at and corrected: its facts, and for users who
// may edit stock the count and the write-off. It shows the row it was given and never reloads
// it; after a correction it closes and the lists behind it reload on the data change.
class BatchSheet : public QWidget {
  Q_OBJECT
public:
  BatchSheet(const Row& batch, std::function<void()> onOpenMedicine = {}, QWidget* parent = nullptr);

  QPushButton* countButton() const { return _count; }
  QPushButton* writeOffButton() const { return _writeOff; }
  QPushButton* openMedicineButton() const { return _openMedicine; }
  // Label and value of every fact row, as shown.
  QList<QPair<QString, QString>> facts() const;

protected:
  void changeEvent(QEvent* e) override;

private:
  void fill();
  void act(QFuture<bool> done);
  Row _batch;
  std::function<void()> _onOpenMedicine;
  SheetBody* _body;
  QWidget* _card;
  QVBoxLayout* _rows;
  QPushButton* _count = nullptr;
  QPushButton* _writeOff = nullptr;
  QPushButton* _openMedicine = nullptr;
  bool _busy = false;
};

// Opens the batch sheet over the window of `context`; completes when it closes.
QFuture<void> showBatchSheet(QWidget* context, const Row& batch, std::function<void()> onOpenMedicine = {});

// Asks for the reason and a note and writes off everything left in the batch. True when it was
// written off.
QFuture<bool> writeOffBatch(QWidget* context, const Row& batch);
// Asks how many smallest units are on the shelf and saves that as the batch's quantity. True
// when the count was saved.
QFuture<bool> countBatch(QWidget* context, const Row& batch);

// The write-off question: the reason ("expired", "damaged" or "return") and a note.
class WriteOffDialog : public QDialog {
  Q_OBJECT
public:
  WriteOffDialog(const Row& batch, QWidget* parent);
  QString reason() const { return _reason; }
  void choose(const QString& reason);
  QList<QPushButton*> reasonChips() const { return _chips; }
  QLineEdit* noteField() const { return _note; }
  QPushButton* confirmButton() const { return _confirm; }
  QLabel* messageLabel() const { return _message; }

  // Key and label of each reason, in the order offered.
  static const QList<QPair<QString, QString>>& reasons();

protected:
  void changeEvent(QEvent* e) override;

private:
  void retranslate();
  Row _batch;
  QString _reason;
  QLabel* _title;
  QPushButton* _cancel;
  QList<QPushButton*> _chips;
  QLabel* _message;
  QLineEdit* _note;
  QPushButton* _confirm;
};

// The count question: the units on the shelf (smallest units) and a note.
class CountDialog : public QDialog {
  Q_OBJECT
public:
  CountDialog(const Row& batch, QWidget* parent);
  QLineEdit* qtyField() const { return _qty; }
  QLineEdit* noteField() const { return _note; }
  QPushButton* confirmButton() const { return _confirm; }
  QLabel* messageLabel() const { return _message; }
  QLabel* errorLabel() const { return _error; }
  // Where the toast of a count that cannot be read is shown.
  void setToastContext(QWidget* context) { _context = context; }
  // Closes with Save only for a count its rule takes; otherwise it stays open with what was
  // typed and says what is wrong under it.
  void accept() override;
  // Units on the shelf: a figure of 0 or more within the service's limit; blank is no count.
  static NumberRule countRule();

protected:
  void showEvent(QShowEvent* e) override;
  void changeEvent(QEvent* e) override;

private:
  void retranslate();
  Row _batch;
  QPointer<QWidget> _context;
  QLabel* _error;
  QLabel* _title;
  QPushButton* _cancel;
  QLabel* _message;
  QLineEdit* _qty;
  QLineEdit* _note;
  QPushButton* _confirm;
};
