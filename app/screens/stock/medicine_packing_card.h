#pragma once
#include <QFrame>
#include <functional>

#include "core/pack_level.h"
#include "core/values.h"
#include "widgets/forms/number_input.h"
#include "widgets/layout/app_card.h"

class BarcodeBox;
class FieldBox;
class FilterChipsRow;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class Pill;
class LevelBlock;

// The "Units and packing" card of the medicine form: the smallest unit with its barcode, an
// optional strip level and an optional box level, each with its name, size and barcode, and the
// levels the medicine is bought and sold in. Everything shown is worked out afresh from the typed
// texts and switches, so a level switched off and on again comes back as it was chosen.
class PackingCard : public AppCard {
  Q_OBJECT
public:
  // medicine: the stored row (empty for a new medicine); initialBarcode fills the unit barcode
  // of a medicine that has none.
  PackingCard(const Row& medicine, const QString& initialBarcode, QWidget* parent = nullptr);

  static const QStringList& unitChoices();

  QString unit() const { return _unit; }
  void setUnit(const QString& unit);
  bool hasStrip() const { return _hasStrip; }
  bool hasBox() const { return _hasBox; }
  // Smallest units in one strip and in one box; 1 where that level does not count.
  int strip() const;
  int pack() const;
  QString stripName() const;
  QString packName() const;
  PackLevels levels() const;
  // The level of that key, or the one a medicine of this packing starts at for `field`
  // ("buy_unit" or "sell_unit") while that level is off.
  PackLevel levelOf(const QString& key, const QString& field) const;
  PackLevel buyLevel() const { return levelOf(_buy, QStringLiteral("buy_unit")); }
  PackLevel sellLevel() const { return levelOf(_sell, QStringLiteral("sell_unit")); }
  QString buyKey() const { return _buy; }
  QString sellKey() const { return _sell; }
  // Only stores the key; the price row rewrites its amount around these.
  void setBuyKey(const QString& key);
  void setSellKey(const QString& key);

  // A strip or box named like a level below it; empty when the names are fine.
  QString stripNameErr() const;
  QString boxNameErr() const;
  // The size checks, shown under their fields; true when both pass.
  bool check();
  // A size is a whole count of units, typed as it is.
  static NumberRule sizeRule();
  QString stripCountError() const;
  QString boxCountError() const;

  void toggleLevel(const QString& which, bool on);

  // The chips' choice goes through the form, which keeps the price and cost per smallest unit.
  std::function<void(const QString& key)> onBuy;
  std::function<void(const QString& key)> onSell;

  QComboBox* unitBox() const { return _unitBox; }
  QLineEdit* skuEdit() const { return _sku; }
  QLineEdit* stripUnitEdit() const { return _stripUnit; }
  QLineEdit* stripSizeEdit() const { return _stripSize; }
  QLineEdit* stripBarcodeEdit() const { return _stripBarcode; }
  QLineEdit* packUnitEdit() const { return _packUnit; }
  QLineEdit* boxCountEdit() const { return _boxCount; }
  QLineEdit* packBarcodeEdit() const { return _packBarcode; }
  FieldBox* stripSizeBox() const { return _stripSizeBox; }
  FieldBox* boxCountBox() const { return _boxCountBox; }
  FieldBox* stripNameBox() const { return _stripNameBox; }
  FieldBox* boxNameBox() const { return _boxNameBox; }
  // The barcode field a refusal of the service is about ("Barcode ... is already on ...", or
  // two levels with one code), among the levels shown; none when it names no field of this card.
  FieldBox* barcodeFieldFor(const QString& refusal) const;
  QPushButton* addStripTile() const { return _addStrip; }
  QPushButton* addBoxTile() const { return _addBox; }
  FilterChipsRow* buyChips() const { return _buyChips; }
  FilterChipsRow* sellChips() const { return _sellChips; }
  Pill* packingPill() const { return _pill; }

signals:
  void changed();

protected:
  void changeEvent(QEvent* e) override;

private:
  QWidget* nameField(QLineEdit* edit, FieldBox** box, const QStringList& words);
  void refresh();
  void edited();
  Row packingMap() const;
  FilterChipsRow* remakeChips(FilterChipsRow* old, const QString& name, std::function<void(const QString&)> onPick);

  QString _unit;
  QString _buy, _sell;
  bool _hasStrip = false, _hasBox = false;
  bool _refreshing = false;
  QComboBox* _unitBox;
  QLineEdit* _sku;
  QLineEdit* _stripUnit;
  QLineEdit* _stripSize;
  QLineEdit* _stripBarcode;
  QLineEdit* _packUnit;
  QLineEdit* _boxCount;
  QLineEdit* _packBarcode;
  BarcodeBox* _skuBox;
  BarcodeBox* _stripBarcodeBox;
  BarcodeBox* _packBarcodeBox;
  FieldBox* _skuField;
  FieldBox* _stripBarcodeField;
  FieldBox* _packBarcodeField;
  FieldBox* _unitField;
  FieldBox* _stripNameBox = nullptr;
  FieldBox* _stripSizeBox;
  FieldBox* _boxNameBox = nullptr;
  FieldBox* _boxCountBox;
  LevelBlock* _unitBlock;
  LevelBlock* _stripBlock;
  LevelBlock* _boxBlock;
  QPushButton* _addStrip;
  QPushButton* _addBox;
  QLabel* _heading;
  QLabel* _subheading;
  Pill* _pill;
  QWidget* _chipsArea;
  QLabel* _buyLabel;
  QLabel* _sellLabel;
  FilterChipsRow* _buyChips;
  FilterChipsRow* _sellChips;
  QList<QPair<QLineEdit*, QList<QPushButton*>>> _suggestions;
  QList<QPair<QString, QString>> _chipOptions;
};

// One numbered packing level: a badge with its number, the title, an optional "Remove", then its
// fields beside the barcode field on a block 560 wide or more, else the barcode under them.
class LevelBlock : public QFrame {
  Q_OBJECT
public:
  LevelBlock(int number, const QString& title, QWidget* fields, QWidget* barcode, std::function<void()> onRemove,
             QWidget* parent = nullptr);
  void setNumber(int number);
  QPushButton* removeButton() const { return _remove; }
  bool sideBySide() const { return _side; }

protected:
  void resizeEvent(QResizeEvent* e) override;
  void changeEvent(QEvent* e) override;

private:
  void arrange(bool side);
  QString _title;
  QLabel* _number;
  QLabel* _titleLabel;
  QPushButton* _remove = nullptr;
  QWidget* _fields;
  QWidget* _barcode;
  class QBoxLayout* _row;
  bool _side = true;
};
