#pragma once
#include <QComboBox>
#include <QFrame>
#include <QHash>
#include <QList>
#include <functional>
#include <memory>

#include "core/values.h"
#include "screens/purchases/purchase_entry.h"
#include "widgets/forms/elide_combo.h"

class ElideLabel;
class FieldError;
class QGridLayout;
class QLabel;
class QLineEdit;
class QKeyEvent;
class QStackedWidget;
class QToolButton;
class Pill;

// A drop-down that tells its owner when it is about to open, so the choices can be fetched, and
// ends a chosen text too long for it in an ellipsis (a previous batch's label at a phone's
// width). It asks the room of its least number of characters, whatever its choices say, as
// AdjustToMinimumContentsLengthWithIcon does, without that setting's cost: the setting makes
// the list's popup at once, a window of its own styled anew, where this one makes it when it
// first opens.
class OpeningCombo : public ElideCombo {
  Q_OBJECT
public:
  explicit OpeningCombo(int minimumCharacters, QWidget* parent = nullptr);
  // Runs as the list is asked to open; false holds it closed until openWhenAsked() (its choices
  // are on their way, and rows coming in under the pointer would take a click meant for another).
  std::function<bool()> onOpen;
  // Text typed on the box, closed or open, which a drop-down would spend looking for a choice
  // that starts with it. Given, the list closes and the key goes here, every key kept.
  std::function<void(QKeyEvent*)> onTyped;
  void showPopup() override;
  // Opens the list held closed by onOpen, when the box still has the keys.
  void openWhenAsked();
  bool held() const { return _held; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

protected:
  void keyPressEvent(QKeyEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

private:
  bool takesTyped(const QKeyEvent* e) const;
  bool _held = false;
  bool _watching = false;
};

// One medicine on the purchase form: what the shop holds of it, and the fields of its line
// (quantity, level, cost, sale price, batch, expiry) with the line's total. The card keeps nothing
// of its own: every value lives in the line, so a card built anew shows what was typed.
class PurchaseRow : public QFrame {
  Q_OBJECT
public:
  struct Hooks {
    // A value of the line changed: the form's totals follow.
    std::function<void()> changed;
    std::function<void()> clear;
    // The focus entered the card, or its batch or expiry box is opening.
    std::function<void()> wantBatches;
    std::function<void()> pickExpiry;
  };
  PurchaseRow(const Row& medicine, PurchaseLines::Line line, Hooks hooks, QWidget* parent = nullptr);

  const Row& medicine() const { return _medicine; }
  PurchaseLines::Line line() const { return _line; }
  void setWide(bool wide);
  void setCurrency(const QString& currency);
  // Shows the line's values again (after a scan, a level switch, a picked batch or expiry).
  void sync();

  // "Previous: 004 · exp 30 Jun 2026 · 1 Box + 20 Tablet · Rs 600 per Box".
  static QString batchLabel(const Row& batch, const Row& medicine, const QString& currency);

  QLineEdit* qtyField() const { return _qty; }
  QLineEdit* costField() const { return _cost; }
  QLineEdit* priceField() const { return _price; }
  QLineEdit* batchNoField() const { return _batchNo; }
  QLineEdit* expiryBox() const { return _expiry; }
  // The words under the line's figures for the first one its rule refuses.
  FieldError* figureWords() const { return _figureWords; }
  // The field of "qty", "cost" or "price".
  QLineEdit* figureField(const QString& key) const;
  OpeningCombo* batchBox() const { return _batch; }
  QComboBox* unitBox() const { return _unit; }
  QToolButton* clearButton() const { return _clear; }
  QLabel* totalLabel() const { return _total; }
  QLabel* stockLabel() const { return _stock; }
  QLabel* summaryLabel() const { return _summary; }
  QLabel* noteLabel() const { return _note; }

  // The line Enter in the form's search goes to: tinted and ringed as a focused control is.
  void setMarked(bool marked);
  bool marked() const { return _marked; }

  // The width the card can be given: its cells go onto more lines where fewer would not fit.
  QSize minimumSizeHint() const override;
  // The card's controls in the order Tab walks them: the way back from a typed batch number
  // stands before its field, so Tab from the number goes on to the quantity.
  QList<QWidget*> tabChain() const;

protected:
  void changeEvent(QEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  // A cell of the grid: its caption over its control.
  QWidget* cell();
  // Puts the caption, made here, and the control into the cell; the caption.
  static QLabel* fill(QWidget* cell, QWidget* control);
  void arrange();
  // The cells shown, in the order batch, quantity, unit, cost, sale price, expiry, each with the
  // least width its caption and its control need to show whole.
  QList<QPair<QWidget*, int>> shownCells() const;
  // The cells a grid line holds at this width (all of them, or three), with each grid column's
  // least width; none for the narrow look of two columns.
  QList<int> columnsFor(int width, const QList<QPair<QWidget*, int>>& cells) const;
  // Arranges the cells again when the width or their texts call for other grid columns.
  void refit();
  void retranslate();
  void typed();
  bool multi() const;
  bool expired() const;
  QString unitWord() const;

  Row _medicine;
  PurchaseLines::Line _line;
  Hooks _hooks;
  QString _currency;
  bool _wide = true;
  bool _syncing = false;
  bool _marked = false;
  // Whether the cost field's rule asks for a cost now (the line takes part).
  bool _costAsked = false;
  QList<int> _columnWidths;

  QLabel* _icon;
  QLabel* _name;
  QLabel* _stock;
  Pill* _included;
  QLabel* _total;
  QToolButton* _clear;
  QGridLayout* _grid;
  QLabel* _batchCap;
  QLabel* _qtyCap;
  QLabel* _unitCap;
  QLabel* _costCap;
  QLabel* _priceCap;
  QLabel* _expiryCap;
  QWidget* _batchCell;
  QWidget* _qtyCell;
  QWidget* _unitCell;
  QWidget* _costCell;
  QWidget* _priceCell;
  QWidget* _expiryCell;
  QStackedWidget* _batchStack;
  OpeningCombo* _batch;
  QWidget* _custom;
  QLineEdit* _batchNo;
  QToolButton* _backToNew;
  QLineEdit* _qty;
  QComboBox* _unit;
  QLineEdit* _cost;
  QLineEdit* _price;
  QLabel* _costPrefix;
  QLabel* _pricePrefix;
  QLineEdit* _expiry;
  QLabel* _summary;
  QLabel* _note;
  FieldError* _figureWords;
  // What each figure's rule says now, by field.
  QHash<QLineEdit*, QString> _refused;
};
