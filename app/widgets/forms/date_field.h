#pragma once
#include <QDate>
#include <QWidget>
#include <functional>

class QFontMetrics;
class QLabel;
class QLineEdit;
class QToolButton;

// A box that shows a day and cannot be typed in: a tap (or Enter or Space) runs the tap handler,
// which as a rule opens a date picker. Without a day it shows the placeholder, in the chosen
// language, in the hint colour. The clear button shows only while a day is set and a clear handler is given.
class DateField : public QWidget {
  Q_OBJECT
public:
  DateField(const QString& label, const QDate& date, std::function<void()> onTap, std::function<void()> onClear,
            const QString& placeholder, const QString& icon, QWidget* parent = nullptr);

  void setDate(const QDate& date);
  QDate date() const { return _date; }
  // What the box shows: "05 Mar 2024" or the placeholder.
  QString shownText() const;
  QLineEdit* box() const { return _box; }
  QToolButton* clearButton() const { return _clear; }
  QLabel* labelLabel() const { return _label; }
  // The width of the widest day a box shows in the language in force ("28 Disambar 2030"): every
  // month's name is measured, so no day of the year is cut where another fits.
  static int widestDay(const QFontMetrics& fm);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* e) override;

private:
  void refresh();
  // Holds the box at the width of its widest day and its placeholder, in the box's font now.
  void fitWidth();
  QString _labelSrc, _placeholder, _icon;
  QDate _date;
  std::function<void()> _onTap;
  std::function<void()> _onClear;
  QLabel* _label;
  QLineEdit* _box;
  QToolButton* _clear;
};
