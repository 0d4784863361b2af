#pragma once
#include <QList>
#include <QPointer>
#include <QScrollArea>
#include <functional>

#include "selling/date_range_choice.h"
#include "widgets/dialogs/date_range_dialog.h"

class QHBoxLayout;
class QPushButton;

// The period row of the sales, reports and accounts screens: a chip per choice, then a
// "Custom" chip with a calendar mark that opens the range picker and, while a picked range is
// selected, shows that range's own text. Chips that do not fit the row's width start a new line.
class RangeChips : public QScrollArea {
  Q_OBJECT
public:
  using OnChanged = std::function<void(const DateRangeChoice&)>;
  RangeChips(const DateRangeChoice& selected, const QList<DateRangeChoice>& choices, OnChanged onChanged,
             QWidget* parent = nullptr);

  // A press selects its choice, then tells onChanged; setSelected changes it without telling.
  void setSelected(const DateRangeChoice& selected);
  const DateRangeChoice& selected() const { return _selected; }
  QList<QPushButton*> chips() const { return _chips; }
  QPushButton* customChip() const { return _customChip; }
  // How far back the range picker reaches: to 1 January of the year this many years ago.
  void setPickerYears(int years) { _pickerYears = years; }
  int pickerYears() const { return _pickerYears; }
  // Opens the range picker: from 1 January pickerYears back (five unless set) to today, showing
  // the selected range unless All is selected. A picked range is handed to onChanged.
  void _custom();
  DateRangeDialog* picker() const { return _picker; }

protected:
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void choose(const DateRangeChoice& choice);
  void refresh();
  void fitRow();
  bool selectedIsListed() const;
  DateRangeChoice _selected;
  QList<DateRangeChoice> _choices;
  OnChanged _onChanged;
  QList<QPushButton*> _chips;
  QPushButton* _customChip;
  QPointer<DateRangeDialog> _picker;
  int _pickerYears = 5;
};
