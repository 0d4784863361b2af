#pragma once
#include <QDate>
#include <QFuture>
#include <QHash>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "core/values.h"
#include "screens/root/leave_guard.h"
#include "widgets/forms/number_input.h"

class BusyButton;
class DateField;
class FieldBox;
class PackingCard;
class PriceRow;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// Adds a medicine to the shop's list or edits one: name, generic name, category, packing levels
// with their barcodes, sale price and cost, reorder level, whether it is on, and for a new
// medicine the stock already on the shelf. It closes with true after a save, or with the saved
// row when the opener asked for it (a purchase adding a medicine it has not got yet).
class MedicineFormScreen : public QWidget, public LeaveGuard {
  Q_OBJECT
public:
  struct Options {
    std::optional<Row> medicine;  // none adds a new medicine
    bool returnSaved = false;
    QString initialName;
    QString initialBarcode;
  };

  explicit MedicineFormScreen(const Options& options, QWidget* parent = nullptr);

  // Opens the form as a page above `from` and completes when it has closed: true or the saved row
  // after a save, an invalid value when it was closed without one.
  static QFuture<QVariant> open(QWidget* from, const Options& options);
  static QFuture<QVariant> open(QWidget* from);

  bool isEdit() const { return _isEdit; }
  bool saving() const { return _saving; }
  QVariant result() const { return _result; }
  QString category() const { return _category; }
  QVariantList categories() const { return _categories; }
  void setCategory(const QString& uid);
  QFuture<void> loadCategories();
  void newCategory();
  void save(bool andStock = false);
  // What a save sends, in the order the service reads it.
  Row body() const;
  // The opening stock in smallest units.
  double openingTotal() const;
  // The opening quantity of the level of `key`: a stock count of that level, with all levels
  // together within the service's limit.
  NumberRule openingRule(const QString& key) const;
  QString reorderLine() const;
  QString openingLine() const;
  QDate expiry() const { return _expiry; }
  void setExpiry(const QDate& day);

  PackingCard* packing() const { return _packing; }
  PriceRow* prices() const { return _prices; }
  QLineEdit* nameEdit() const { return _name; }
  FieldBox* nameBox() const { return _nameBox; }
  QLineEdit* genericEdit() const { return _generic; }
  QComboBox* categoryBox() const { return _categoryBox; }
  QToolButton* newCategoryButton() const { return _newCategory; }
  QLineEdit* reorderEdit() const { return _reorder; }
  FieldBox* reorderBox() const { return _reorderBox; }
  QCheckBox* activeSwitch() const { return _activeSwitch; }
  QWidget* openingCard() const { return _openingCard; }
  QLineEdit* openQty(const QString& levelKey) const { return _openQty.value(levelKey); }
  FieldBox* openQtyBox(const QString& levelKey) const { return _openQtyBoxes.value(levelKey); }
  QLabel* openingTotalLabel() const { return _openingTotal; }
  QLineEdit* batchNoEdit() const { return _batchNo; }
  DateField* expiryField() const { return _expiryField; }
  BusyButton* saveButton() const { return _saveButton; }
  QPushButton* stockButton() const { return _stockButton; }
  QLabel* titleLabel() const;
  // Asks "Discard changes?" first when the person has changed anything.
  QFuture<bool> mayLeave() override;

  // Tests stand in for the request client here: method ("GET", "POST", "PUT"), path and body.
  static std::function<QFuture<QVariant>(const QString& method, const QString& path, const QVariant& body)> _send;

protected:
  void changeEvent(QEvent* e) override;
  void showEvent(QShowEvent* e) override;

private:
  void retranslate();
  void refreshCategories();
  void refreshLines();
  void finishWith(const QVariant& result);
  // After the service refused a save with this message: the field it is about, if any, shows it
  // and takes the focus.
  void showRefusal(const QString& message);
  QFuture<QVariant> send(const QString& method, const QString& path, const QVariant& body = {});

  Row _m;
  bool _isEdit;
  bool _returnSaved;
  QString _category;
  QVariantList _categories;
  QDate _expiry;
  bool _saving = false;
  bool _focused = false;
  bool _dirty = false;
  QVariant _result;
  std::shared_ptr<QVariant> _holder = std::make_shared<QVariant>();
  class StockPageBar* _bar;
  QLineEdit* _name;
  FieldBox* _nameBox;
  QLineEdit* _generic;
  FieldBox* _genericBox;
  QComboBox* _categoryBox;
  FieldBox* _categoryField;
  QToolButton* _newCategory = nullptr;
  PackingCard* _packing;
  PriceRow* _prices;
  QLineEdit* _reorder;
  FieldBox* _reorderBox;
  QCheckBox* _activeSwitch = nullptr;
  QWidget* _openingCard = nullptr;
  QLabel* _openingNote = nullptr;
  QHash<QString, QLineEdit*> _openQty;
  QHash<QString, FieldBox*> _openQtyBoxes;
  QLabel* _openingTotal = nullptr;
  QLineEdit* _batchNo = nullptr;
  FieldBox* _batchNoBox = nullptr;
  DateField* _expiryField = nullptr;
  FieldBox* _expiryBox = nullptr;
  BusyButton* _saveButton;
  QPushButton* _stockButton = nullptr;
};
